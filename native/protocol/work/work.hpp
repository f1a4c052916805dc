// The work-item queue: the params of its operations, their request records, and
// the records other domains carry (resource requirements among them).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::work {

// ResourceRequirement: cpu_weight, memory_mib, disk_mib, process_slots (u64, all required).
extern const codec::Record kResourceRequirement;
extern const codec::Type t_resource_requirement;

// Submission of one work item (17 fields, `work_item_id` and `deadline_unix`
// optional and written as nil) and of a batch (5 fields, `enrichment_budget`
// left out when none); the params of SubmitWorkItem and SubmitWorkItems.
extern const codec::Record kSubmitWorkItemRequest, kSubmitWorkItemsRequest;
extern const codec::Type t_submit_work_item_request, t_submit_work_items_request;
extern const codec::Record kSubmitWorkItem, kSubmitWorkItems;

// Lookup params (tenant, work_item_id) of GetWorkItem and GetWorkItemOutcome;
// the sweep params (now_ms) of SweepExpired.
extern const codec::Record kGetWorkItem, kGetWorkItemOutcome, kSweepExpired;

// JobResultColumn: name, logical_type, nullable; unknown keys skipped. A column
// list is `t_job_result_columns`.
extern const codec::Record kJobResultColumn;
extern const codec::Type t_job_result_column, t_job_result_columns;

// Claim capabilities: the mint and verify requests and their params.
extern const codec::Record kWorkItemClaimCapabilityMintRequest, kWorkItemClaimCapabilityVerifyRequest;
extern const codec::Record kMintWorkItemClaimCapability, kVerifyWorkItemClaimCapability;

// Metadata compare-and-set: the fence, the request and the params.
extern const codec::Record kCasWorkItemMetadataLeaseFence, kCasWorkItemMetadataRequest;
extern const codec::Record kCasWorkItemMetadata;

// Listing: the flat params of ListWorkItems.
extern const codec::Record kListWorkItems;

// Work offers: the offer, its blast radius, the put request and its params.
extern const codec::Enum kBlastRadius;
extern const codec::Record kWorkOffer, kWorkOfferPutRequest, kWorkOfferPut;

// Claimed task mappings and topology admissions, carried by agent assembly and
// decisions in bounded lists (32 mappings, 64 admissions); a mapping holds at
// most 8 task IRIs, an admission at most 16 axioms.
extern const codec::Record kClaimProvenance, kClaimedTaskMapping, kTopologyAdmission;
extern const codec::Enum kAdmissionAuthority;
extern const codec::Type t_claimed_task_mappings, t_topology_admissions;
// A list of at most 8 strings (task IRIs and the like).
extern const codec::Type t_str_list_8;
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
