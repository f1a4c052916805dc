// Reserving a development lane: the tenant, the caller's claim on the work item
// the lane is for (owner, attempt, lease epoch, fencing token, fence), the lane
// wanted, an idempotency key and the caller's clock.
//
// Every key is required and values are checked for their kind only: the fences
// are not compared with each other and `now_ms` is the caller's own clock, both
// the executor's to judge.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kReserveFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_str},
    {"owner_id", &t_str},
    {"attempt", &t_u64},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
    {"work_item_fence", &t_str},
    {"intent", &t_development_lane_intent},
    {"idempotency_key", &t_str},
    {"now_ms", &t_u64},
};
constexpr Field kParamsFields[] = {{"request", &t_development_lane_reserve_request}};
}  // namespace

constinit const Record kDevelopmentLaneReserveRequest{"DevelopmentLaneReserveRequest", {}, kReserveFields};
constinit const Type t_development_lane_reserve_request{.k = K::Record, .rec = &kDevelopmentLaneReserveRequest};

// A map only, unknown keys refused.
constinit const Record kReserveDevelopmentLane{"ReserveDevelopmentLane", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::dev_lane
