// The lane quota policy of a tenant and the request that installs one.
//
// A policy is named and versioned (the two texts a lane intent names its quota
// policy by) and sets, for each of seven scopes in the fixed order tenant,
// owner, session, workspace, repository, host, global, a count limit and limits
// on predicted, observed and retained disk bytes; then bounds on a lane's time
// to live, the oldest accepted observation, and a drain-only switch. Every key
// is required and no value is optional. The limits are carried, never judged:
// a `min_ttl_ms` above `max_ttl_ms`, zero limits, or a predicted limit above
// the retained one pass as given.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
// Seven scopes per group, in the same order in every group.
constexpr Field kPolicyFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"policy_name", &t_str},
    {"policy_version", &t_str},  // a text, not a number
    {"tenant_count_limit", &t_u64},
    {"owner_count_limit", &t_u64},
    {"session_count_limit", &t_u64},
    {"workspace_count_limit", &t_u64},
    {"repository_count_limit", &t_u64},
    {"host_count_limit", &t_u64},
    {"global_count_limit", &t_u64},
    {"tenant_predicted_disk_bytes", &t_u64},
    {"owner_predicted_disk_bytes", &t_u64},
    {"session_predicted_disk_bytes", &t_u64},
    {"workspace_predicted_disk_bytes", &t_u64},
    {"repository_predicted_disk_bytes", &t_u64},
    {"host_predicted_disk_bytes", &t_u64},
    {"global_predicted_disk_bytes", &t_u64},
    {"tenant_observed_disk_bytes", &t_u64},
    {"owner_observed_disk_bytes", &t_u64},
    {"session_observed_disk_bytes", &t_u64},
    {"workspace_observed_disk_bytes", &t_u64},
    {"repository_observed_disk_bytes", &t_u64},
    {"host_observed_disk_bytes", &t_u64},
    {"global_observed_disk_bytes", &t_u64},
    {"tenant_retained_disk_bytes", &t_u64},
    {"owner_retained_disk_bytes", &t_u64},
    {"session_retained_disk_bytes", &t_u64},
    {"workspace_retained_disk_bytes", &t_u64},
    {"repository_retained_disk_bytes", &t_u64},
    {"host_retained_disk_bytes", &t_u64},
    {"global_retained_disk_bytes", &t_u64},
    {"min_ttl_ms", &t_u64},
    {"max_ttl_ms", &t_u64},
    {"max_observation_staleness_ms", &t_u64},
    {"drain_only", &t_bool},  // true or false only: 0 and 1 are refused
};
}  // namespace

constinit const Record kDevelopmentLaneQuotaPolicy{"DevelopmentLaneQuotaPolicy", {}, kPolicyFields};
constinit const Type t_development_lane_quota_policy{.k = K::Record, .rec = &kDevelopmentLaneQuotaPolicy};

namespace {
// The update is guarded by the revision of the policy in force and, when given,
// its version; `expected_policy_version` takes nil for absent, its key stays required.
constexpr Field kUpdateFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"policy", &t_development_lane_quota_policy},
    {"expected_policy_revision", &t_u64},
    {"expected_policy_version", &t_opt_str},
    {"idempotency_key", &t_str},
    {"now_ms", &t_u64},  // the caller's clock
};
}  // namespace

constinit const Record kDevelopmentLaneQuotaUpdateRequest{"DevelopmentLaneQuotaUpdateRequest", {}, kUpdateFields};
constinit const Type t_development_lane_quota_update_request{.k = K::Record,
                                                             .rec = &kDevelopmentLaneQuotaUpdateRequest};

namespace {
constexpr Field kParamsFields[] = {{"request", &t_development_lane_quota_update_request}};
}  // namespace

// A map only, unknown keys refused.
constinit const Record kUpdateDevelopmentLaneQuota{"UpdateDevelopmentLaneQuota", "Method", kParamsFields,
                                                   kDenyUnknown};

}  // namespace ov::protocol::dev_lane
