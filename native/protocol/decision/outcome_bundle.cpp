// The outcome bundle of a delegation as the committing worker reports it: who
// delegated to whom under which lease, the result and its artifacts, the
// digests the run was bound to, and how complete its record is.
// `result_ref` and `result_digest` are left out when none (22 to 24 entries).
// The four lists may be left out and read as empty (a sequence may therefore
// stop before the observation references); nil is not an empty list.
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_artifacts{K::List, &evolution::t_outcome_artifact_ref};
constexpr Type t_observations{K::List, &assembly::t_langfuse_observation_ref};

constexpr Field kBundleOwnFields[] = {
    {"fence_token", &t_u64},
    {"run_id", &t_str},
    {"result_ref", &t_opt_str, Presence::Optional, Skip::IfAbsent},
    {"result_digest", &t_opt_str, Presence::Optional, Skip::IfAbsent},
    {"artifacts", &t_artifacts, Presence::Default},
    {"trace_ref", &t_str},
    {"tool_call_refs", &t_str_list, Presence::Default},
    {"outcome_ref", &t_str},
};
constexpr Field kBundleTailFields[] = {
    {"outbox_id", &t_str},
    {"langfuse_observation_refs", &t_observations, Presence::Default},
};
constexpr auto kBundleFields = join_fields(assembly::kDelegationRunHeadFields, kBundleOwnFields,
                                           assembly::kDelegationRunBindingFields, kBundleTailFields);

}  // namespace

constinit const Record kCommitOutcomeBundle{"CommitOutcomeBundle", {}, kBundleFields};
constinit const Type t_commit_outcome_bundle{.k = K::Record, .rec = &kCommitOutcomeBundle};

}  // namespace ov::protocol::decision
