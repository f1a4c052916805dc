// The params of ThrottleCapacityCell: the cell to throttle, an error-budget
// sample of one of its windows and the caller's clock. Nothing here evaluates
// the sample; the throttle state itself is not carried.
#include "protocol/capacity/capacity.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Field kThrottleRequestFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"cell_id", &t_str},
    {"sample", &decision::t_error_budget_sample},
    {"now_ms", &t_u64},  // the caller's clock
};
}  // namespace

constinit const Record kCapacityThrottleRequest{"CapacityThrottleRequest", {}, kThrottleRequestFields};
constinit const Type t_capacity_throttle_request{.k = K::Record, .rec = &kCapacityThrottleRequest};

namespace {
constexpr Field kThrottleParamsFields[] = {{"request", &t_capacity_throttle_request}};
}  // namespace

// A map only, unknown keys refused.
constinit const Record kThrottleCapacityCell{"ThrottleCapacityCell", "Method", kThrottleParamsFields, kDenyUnknown};

}  // namespace ov::protocol::capacity
