// The throttle state a capacity cell may carry: its policy, the ceiling in
// force, the times of the last change and of the last evaluated window, and the
// actions taken so far. Carried unchanged: a floor above the ceiling, parts per
// million above a million or more errors than requests read and write as given.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Variant kActions[] = {{"narrowed"}, {"recovered"}, {"held"}};
constexpr Variant kReasons[] = {
    {"error_budget_exceeded"}, {"healthy_window"}, {"insufficient_samples"}, {"within_budget"},
    {"cooling_down"},          {"at_floor"},       {"at_declared_ceiling"},
};
}  // namespace

constinit const Enum kThrottleAction{"ThrottleAction", Repr::External, {}, {}, kActions};
constinit const Type t_throttle_action{.k = K::Enum, .enm = &kThrottleAction};
constinit const Enum kThrottleReason{"ThrottleReason", Repr::External, {}, {}, kReasons};
constinit const Type t_throttle_reason{.k = K::Enum, .enm = &kThrottleReason};

namespace {
constexpr Field kActionRecordFields[] = {
    {"at_ms", &t_u64},
    {"action", &t_throttle_action},
    {"reason", &t_throttle_reason},
    {"from", &t_u64},
    {"to", &t_u64},
    {"requests", &t_u64},
    {"errors", &t_u64},     // may exceed requests
    {"error_ppm", &t_u64},  // as sent, not recomputed from the two counts
    {"window_end_ms", &t_u64},
};
constexpr Field kPolicyFields[] = {
    {"error_budget_ppm", &t_u64},
    {"recovery_ppm", &t_u64},
    {"min_samples", &t_u64},
    {"decrease_per_mille", &t_u64},
    {"increase_step", &t_u64},
    {"floor", &t_u64},  // not compared with the throttle's ceiling
    {"cooldown_ms", &t_u64},
};
}  // namespace

constinit const Record kThrottleActionRecord{"ThrottleActionRecord", {}, kActionRecordFields};
constinit const Type t_throttle_action_record{.k = K::Record, .rec = &kThrottleActionRecord};
constinit const Record kCapacityThrottlePolicy{"CapacityThrottlePolicy", {}, kPolicyFields};
constinit const Type t_capacity_throttle_policy{.k = K::Record, .rec = &kCapacityThrottlePolicy};

namespace {
// The history keeps the input order and has no bound of its own.
constexpr Type t_action_history{.k = K::List, .sub = &t_throttle_action_record};
constexpr Field kThrottleFields[] = {
    {"policy", &t_capacity_throttle_policy},
    {"ceiling", &t_u64},
    {"last_change_at_ms", &t_u64},
    {"last_window_end_ms", &t_u64},
    {"history", &t_action_history},
};
}  // namespace

constinit const Record kCapacityThrottle{"CapacityThrottle", {}, kThrottleFields};
constinit const Type t_capacity_throttle{.k = K::Record, .rec = &kCapacityThrottle};

}  // namespace ov::protocol::capacity
