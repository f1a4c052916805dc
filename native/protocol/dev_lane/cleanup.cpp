// The report that the cleanup of a lane hold is complete: the claim on the work
// item the lane was reserved for, the claim on the cleanup work item (which has
// no owner, and whose fence comes right after its id), the hold at the revision
// the caller expects, a reference to the proof of removal, an idempotency key
// and the caller's clock.
//
// Every key is required and no value is optional. Nothing relates the two
// claims: they may name the same work item with the same fences.
#include "protocol/dev_lane/claim.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
// The cleanup work item's claim: no owner, and its fence right after its id.
constexpr Field kCleanupClaim[] = {
    {"cleanup_work_item_id", &t_str},
    {"cleanup_work_item_fence", &t_str},
    {"cleanup_attempt", &t_u64},
    {"cleanup_lease_epoch", &t_u64},
    {"cleanup_fencing_token", &t_u64},
};
constexpr Field kRemovalProof[] = {
    {"removal_proof_ref", &t_str},  // a reference only: the proof is not looked at here
};
constexpr auto kCleanupFields = join_fields(kClaimFields, kCleanupClaim, kHoldFields, kRemovalProof, kStampFields);
}  // namespace

constinit const Record kDevelopmentLaneCleanupCompleteRequest{"DevelopmentLaneCleanupCompleteRequest", {},
                                                              kCleanupFields};
constinit const Type t_development_lane_cleanup_complete_request{.k = K::Record,
                                                                 .rec = &kDevelopmentLaneCleanupCompleteRequest};

namespace {
constexpr Field kParamsFields[] = {{"request", &t_development_lane_cleanup_complete_request}};
}  // namespace

// A map only, unknown keys refused.
constinit const Record kCleanupDevelopmentLane{"CleanupDevelopmentLane", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::dev_lane
