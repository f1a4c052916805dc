// A query about work-item resource reservations: a tenant and, each only when
// given, the work item, reservation, host, owner, fences, fingerprint and
// fairness group to narrow it, with a page limit and cursor. Two operations
// share the record; only the operation name tells them apart.
//
// Every key is required; an optional field's value may be nil (absent).
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Field kStatusFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_opt_str},
    {"reservation_id", &t_opt_str},
    {"host_ref", &t_opt_str},
    {"owner_id", &t_opt_str},
    {"fence", &t_opt_str},
    {"attempt", &t_opt_u64},
    {"lease_epoch", &t_opt_u64},
    {"fencing_token", &t_opt_u64},
    {"input_fingerprint", &t_opt_str},
    {"fairness_group", &t_opt_str},
    {"limit", &t_u64},  // no upper bound here: 0 and the maximum pass
    {"cursor", &t_opt_str},
    {"now_ms", &t_u64},  // the caller's clock
};
}  // namespace

constinit const Record kResourceReservationStatusRequest{"ResourceReservationStatusRequest", {}, kStatusFields};
constinit const Type t_resource_reservation_status_request{.k = K::Record,
                                                           .rec = &kResourceReservationStatusRequest};

namespace {
constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused
constexpr Field kParamsFields[] = {{"request", &t_resource_reservation_status_request}};
}  // namespace

#define OV_PARAMS(Name) constinit const Record k##Name{#Name, "Method", kParamsFields, kParams}

OV_PARAMS(QueryWorkItemReservation);
OV_PARAMS(ResourceReservationStatus);

#undef OV_PARAMS

}  // namespace ov::protocol::capacity
