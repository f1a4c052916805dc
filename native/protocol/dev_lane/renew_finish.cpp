// Renewing and finishing the hold on a development lane. Both records carry
// the tenant, the caller's claim on the work item, the hold with the revision
// the caller expects, an idempotency key and the caller's clock; they differ in
// one position: a renewal asks for a time to live (`ttl_ms`), a finish reports
// how the attempt ended (`terminal_state`).
//
// Every key is required and values are checked for their kind only; the fences,
// revisions and `now_ms` are the caller's claims, judged by the executor.
#include "protocol/dev_lane/claim.hpp"
#include "protocol/dev_lane/dev_lane.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kTtl[] = {{"ttl_ms", &t_u64}};
constexpr auto kRenewFields = join_fields(kClaimFields, kHoldFields, kTtl, kStampFields);
constexpr Field kTerminalState[] = {{"terminal_state", &work::t_terminal_state}};
constexpr auto kFinishFields = join_fields(kClaimFields, kHoldFields, kTerminalState, kStampFields);
constexpr Field kRenewParamsFields[] = {{"request", &t_development_lane_renew_request}};
constexpr Field kFinishParamsFields[] = {{"request", &t_development_lane_finish_request}};
}  // namespace

constinit const Record kDevelopmentLaneRenewRequest{"DevelopmentLaneRenewRequest", {}, kRenewFields};
constinit const Type t_development_lane_renew_request{.k = K::Record, .rec = &kDevelopmentLaneRenewRequest};
constinit const Record kDevelopmentLaneFinishRequest{"DevelopmentLaneFinishRequest", {}, kFinishFields};
constinit const Type t_development_lane_finish_request{.k = K::Record, .rec = &kDevelopmentLaneFinishRequest};

// Maps only, unknown keys refused.
constinit const Record kRenewDevelopmentLane{"RenewDevelopmentLane", "Method", kRenewParamsFields, kDenyUnknown};
constinit const Record kFinishDevelopmentLane{"FinishDevelopmentLane", "Method", kFinishParamsFields,
                                              kDenyUnknown};

}  // namespace ov::protocol::dev_lane
