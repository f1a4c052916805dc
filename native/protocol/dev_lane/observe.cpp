// Observing a development lane: under the tenant and the caller's claim on the
// work item, the disk bytes observed on the lane's hold and the revision of the
// observation, with the hold revision the caller expects.
//
// Every key is required and values are checked for their kind only: the disk
// figure is self-reported, and the revisions and `now_ms` are the caller's
// claims, all judged by the executor.
#include "protocol/dev_lane/claim.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kObservation[] = {
    {"observed_disk_bytes", &t_u64},  // self-reported
    {"observation_revision", &t_u64},
};
constexpr auto kObserveFields = join_fields(kClaimFields, kHoldFields, kObservation, kStampFields);
constexpr Field kParamsFields[] = {{"request", &t_development_lane_observe_request}};
}  // namespace

constinit const Record kDevelopmentLaneObserveRequest{"DevelopmentLaneObserveRequest", {}, kObserveFields};
constinit const Type t_development_lane_observe_request{.k = K::Record, .rec = &kDevelopmentLaneObserveRequest};

// A map only, unknown keys refused.
constinit const Record kObserveDevelopmentLane{"ObserveDevelopmentLane", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::dev_lane
