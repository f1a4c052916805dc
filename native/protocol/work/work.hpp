// The work-item queue: the params of its operations, their request records, and
// the records other domains carry (resource requirements among them).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::work {

// ResourceRequirement: cpu_weight, memory_mib, disk_mib, process_slots (u64, all required).
extern const codec::Record kResourceRequirement;
extern const codec::Type t_resource_requirement;

// QueueClass: "fast", "medium", "slow_heavy", written by name (the semantic-index
// records hold it under "queue_class").
extern const codec::Enum kQueueClass;
extern const codec::Type t_queue_class;
// TerminalState: "succeeded", "failed", "cancelled", "dead_letter", written by name.
extern const codec::Enum kTerminalState;
extern const codec::Type t_terminal_state;
// RunCompletionState: "complete", "degraded", "reconciling", written by name.
extern const codec::Enum kRunCompletionState;
extern const codec::Type t_run_completion_state;
// ClaimWorkItemRequest: ten keys, all required; the four optional texts nullable.
extern const codec::Record kClaimWorkItemRequest;
extern const codec::Type t_claim_work_item_request;
// Params: the claim (under `request`); the flat renewal, deferral, cancellation
// and result commit.
extern const codec::Record kClaimWorkItem;
extern const codec::Record kRenewWorkItemLease;
extern const codec::Record kDeferWorkItem;
extern const codec::Record kCancelWorkItem;
extern const codec::Record kCommitWorkItemResult;

}  // namespace ov::protocol::work
