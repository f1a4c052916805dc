// The lane a reservation asks for: repository base and branch, host target,
// resource reservation, workspace and worktree, owner and session, fairness
// group and quota policy, predicted disk use, time to live and the fingerprint
// of its inputs.
//
// Every key is required; `host_target_alias` alone may be nil (no alias), and
// the key is still required then. Kind and alias are not tied to each other,
// and no text is judged here: refs, locators and aliases reach a file system or
// git only through the executor, which checks them there.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kIntentFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"request_id", &t_str},
    {"lane_id", &t_str},
    {"repository_id", &t_str},
    {"base_ref", &t_str},
    {"base_sha", &t_str},  // plain text: neither hexadecimal nor of a fixed length
    {"branch", &t_str},
    {"host_target_kind", &t_host_target_kind},
    {"host_target_alias", &t_opt_str},
    {"host_ref", &t_str},
    {"resource_reservation_id", &t_str},
    {"workspace_ref", &t_str},
    {"worktree_locator", &t_str},
    {"owner_id", &t_str},
    {"session_id", &t_str},
    {"fairness_group", &t_str},
    {"quota_policy_name", &t_str},
    {"quota_policy_version", &t_str},  // text, not a number
    {"predicted_disk_bytes", &t_u64},
    {"ttl_ms", &t_u64},
    {"input_fingerprint", &t_str},
};
}  // namespace

constinit const Record kDevelopmentLaneIntent{"DevelopmentLaneIntent", {}, kIntentFields};
constinit const Type t_development_lane_intent{.k = K::Record, .rec = &kDevelopmentLaneIntent};

}  // namespace ov::protocol::dev_lane
