// The thresholds under which a statistical resolution may act: calibration level
// and risk bounds, the least evidence it needs, whether features may be shared
// across tenants, the audit sampling rate, who may commit, and when stored
// records are compacted and their blobs dropped.
//
// Every threshold is the policy author's assertion: only its form is checked
// (unit rationals in [0, 1], integers non-negative). Every field is written,
// absent times as nil and an empty principal list as an empty array.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// The least fidelity of recorded outcomes a policy accepts: the first three
// ways an evaluation may see a run (the degraded ones are never enough).
constexpr Variant kFidelities[] = {{"full_step"}, {"tool_calls"}, {"final_output"}};

constexpr Type t_principals{.k = K::List, .sub = &t_str, .n = 64};

constexpr Field kPolicyFields[] = {
    {"alpha", &solver::t_unit_rational},
    {"epsilon", &solver::t_unit_rational},
    {"delta", &solver::t_unit_rational},
    {"n_min", &t_u64},
    {"min_support", &t_u64},
    {"min_ess", &solver::t_quantised_value},
    {"min_outcome_fidelity", &t_min_outcome_fidelity},
    {"tenant_public_features", &t_bool},
    {"audit_sample", &solver::t_unit_rational},
    {"approved_commit_principals", &t_principals, Presence::Default},
    {"compact_after_ms", &t_opt_u64, Presence::Default},
    {"drop_blob_after_ms", &t_opt_u64, Presence::Default},
};

}  // namespace

constinit const Enum kMinOutcomeFidelity{"MinOutcomeFidelity", Repr::External, {}, {}, kFidelities};
constinit const Type t_min_outcome_fidelity{.k = K::Enum, .enm = &kMinOutcomeFidelity};
constinit const Record kStatisticalPolicy{"StatisticalPolicy", {}, kPolicyFields};
constinit const Type t_statistical_policy{.k = K::Record, .rec = &kStatisticalPolicy};
constinit const Type t_opt_statistical_policy{.k = K::Opt, .sub = &t_statistical_policy};

}  // namespace ov::protocol::decision
