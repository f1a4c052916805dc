// The two read-only lane operations: a query about one hold of a tenant, and
// the status of a tenant's lanes, narrowed to a hold, a lane or a work item
// where one is named, a page at a time.
//
// Every key is required. In the status request the narrowing texts and the
// cursor may be nil (absent), which is written back as nil; an empty text is a
// present value. No relation between the fields is checked and `limit` has no
// bound: 0 and the largest value pass.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
constexpr Field kQueryFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"hold_id", &t_str},
    {"now_ms", &t_u64},  // the caller's clock
};
constexpr Field kStatusFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"hold_id", &t_opt_str},
    {"lane_id", &t_opt_str},
    {"work_item_id", &t_opt_str},
    {"limit", &t_u64},
    {"cursor", &t_opt_str},  // opaque: carried as given
    {"now_ms", &t_u64},      // the caller's clock
};
}  // namespace

constinit const Record kDevelopmentLaneQueryRequest{"DevelopmentLaneQueryRequest", {}, kQueryFields};
constinit const Type t_development_lane_query_request{.k = K::Record, .rec = &kDevelopmentLaneQueryRequest};
constinit const Record kDevelopmentLaneStatusRequest{"DevelopmentLaneStatusRequest", {}, kStatusFields};
constinit const Type t_development_lane_status_request{.k = K::Record, .rec = &kDevelopmentLaneStatusRequest};

namespace {
constexpr Field kQueryParams[] = {{"request", &t_development_lane_query_request}};
constexpr Field kStatusParams[] = {{"request", &t_development_lane_status_request}};
}  // namespace

// Params from a map only, unknown keys refused.
constinit const Record kQueryDevelopmentLane{"QueryDevelopmentLane", "Method", kQueryParams, kDenyUnknown};
constinit const Record kDevelopmentLaneStatus{"DevelopmentLaneStatus", "Method", kStatusParams, kDenyUnknown};

}  // namespace ov::protocol::dev_lane
