// Reserving a development lane: the tenant, the caller's claim on the work item
// the lane is for (owner, attempt, lease epoch, fencing token, fence), the lane
// wanted, an idempotency key and the caller's clock.
//
// Every key is required and values are checked for their kind only: the fences
// are not compared with each other and `now_ms` is the caller's own clock, both
// the executor's to judge.
#include "protocol/dev_lane/claim.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kLane[] = {{"intent", &t_development_lane_intent}};
constexpr auto kReserveFields = join_fields(kClaimFields, kLane, kStampFields);
constexpr Field kParamsFields[] = {{"request", &t_development_lane_reserve_request}};
}  // namespace

constinit const Record kDevelopmentLaneReserveRequest{"DevelopmentLaneReserveRequest", {}, kReserveFields};
constinit const Type t_development_lane_reserve_request{.k = K::Record, .rec = &kDevelopmentLaneReserveRequest};

// A map only, unknown keys refused.
constinit const Record kReserveDevelopmentLane{"ReserveDevelopmentLane", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::dev_lane
