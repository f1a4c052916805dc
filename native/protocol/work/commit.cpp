// The end of a work item as its lease holder reports it, and the terminal and
// run-completion states that outcome records carry.
//
// The commit params are flat, under the lease fence. `outcome` is free text,
// never matched against the terminal states. The optional references and the
// delegation's outcome extension read nil or absence as none and are written as
// nil; `retryable` takes a boolean only (nil refused) and is false when absent.
#include "protocol/evolution/evolution.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

constexpr Variant kTerminalStates[] = {{"succeeded"}, {"failed"}, {"cancelled"}, {"dead_letter"}};
constexpr Variant kCompletionStates[] = {{"complete"}, {"degraded"}, {"reconciling"}};

constexpr Type t_opt_extension{K::Opt, &evolution::t_terminal_outcome_extension};

constexpr Field kCommitFields[] = {
    {"tenant", &t_str},
    {"work_item_id", &t_str},
    {"worker_id", &t_str},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
    {"idempotency_key", &t_str},
    {"outcome", &t_str},
    {"result_ref", &t_opt_str, Presence::Optional},
    {"outcome_extension", &t_opt_extension, Presence::Optional},
    {"error_ref", &t_opt_str, Presence::Optional},
    {"retryable", &t_bool, Presence::Default},
    {"now_ms", &t_u64},
};

}  // namespace

constinit const Enum kTerminalState{"TerminalState", Repr::External, {}, {}, kTerminalStates};
constinit const Type t_terminal_state{.k = K::Enum, .enm = &kTerminalState};
constinit const Enum kRunCompletionState{"RunCompletionState", Repr::External, {}, {}, kCompletionStates};
constinit const Type t_run_completion_state{.k = K::Enum, .enm = &kRunCompletionState};

constinit const Record kCommitWorkItemResult{"CommitWorkItemResult", "Method", kCommitFields, kDenyUnknown};

}  // namespace ov::protocol::work
