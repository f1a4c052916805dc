// Resources held for one attempt at a work item: reserved, released and
// reclaimed under one request record. The three operations share it; only the
// operation name tells them apart.
//
// Every key is required, the optional ones included: their value may be nil
// (absent), the key may not be left out. Nothing relates one field to another
// (watermarks, times, fences): the executor checks those.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Field kReservationFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_str},
    {"owner_id", &t_str},
    {"fence", &t_str},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
    {"attempt", &t_u64},
    {"reservation_id", &t_str},
    {"input_fingerprint", &t_str},
    {"profile_name", &t_str},
    {"profile_version", &t_str},
    {"host_ref", &t_str},
    {"requirement", &work::t_resource_requirement},
    {"target_kind", &dev_lane::t_host_target_kind},
    {"target_alias", &t_opt_str},
    {"repository_id", &t_str},
    {"branch", &t_str},
    {"concurrency_key", &t_str},
    {"concurrency_limit", &t_opt_u64},
    {"repository_exclusive", &t_bool},
    {"branch_exclusive", &t_bool},
    {"required_labels", &t_str_list},  // order and repeats kept
    {"anti_affinity", &t_str_list},
    {"fairness_group", &t_str},
    {"fairness_cost", &t_u64},
    {"disk_low_watermark_mib", &t_opt_u64},
    {"disk_high_watermark_mib", &t_opt_u64},
    {"disk_policy_key", &t_str},
    {"reserved_at_ms", &t_u64},
    {"expires_at_ms", &t_u64},
    {"idempotency_key", &t_str},
    {"now_ms", &t_u64},  // the caller's clock
    {"expected_host_revision", &t_opt_u64},
    {"expected_lifecycle_revision", &t_opt_u64},
};
}  // namespace

constinit const Record kResourceReservationRequest{"ResourceReservationRequest", {}, kReservationFields};
constinit const Type t_resource_reservation_request{.k = K::Record, .rec = &kResourceReservationRequest};

namespace {
constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused
constexpr Field kParamsFields[] = {{"request", &t_resource_reservation_request}};
}  // namespace

#define OV_PARAMS(Name) constinit const Record k##Name{#Name, "Method", kParamsFields, kParams}

OV_PARAMS(ReserveWorkItemResources);
OV_PARAMS(ReleaseWorkItemResources);
OV_PARAMS(ReclaimWorkItemResources);

#undef OV_PARAMS

}  // namespace ov::protocol::capacity
