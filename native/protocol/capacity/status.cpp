// Reclaiming expired capacity leases, and reconciling or reporting a tenant's
// leases, optionally narrowed to one cell or lease, a page at a time. No relation
// between fields is checked: a cursor or lease without a cell and a zero
// `max_count` are carried as given.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
// Optional texts take a nil element in the sequence form and are written as nil
// when absent; an empty text is present.
constexpr Field kReclaimFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"cell_id", &t_opt_str, Presence::Optional},
    {"max_count", &t_u32},
    {"now_ms", &t_u64},
    {"cursor", &t_opt_str, Presence::Optional},
};
constexpr Field kStatusFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"cell_id", &t_opt_str, Presence::Optional},
    {"lease_id", &t_opt_str, Presence::Optional},
    {"max_count", &t_u32},
    {"cursor", &t_opt_str, Presence::Optional},
};
}  // namespace

constinit const Record kCapacityReclaimRequest{"CapacityReclaimRequest", {}, kReclaimFields};
constinit const Type t_capacity_reclaim_request{.k = K::Record, .rec = &kCapacityReclaimRequest};
constinit const Record kCapacityStatusRequest{"CapacityStatusRequest", {}, kStatusFields};
constinit const Type t_capacity_status_request{.k = K::Record, .rec = &kCapacityStatusRequest};

namespace {
constexpr Field kReclaimParams[] = {{"request", &t_capacity_reclaim_request}};
constexpr Field kStatusParams[] = {{"request", &t_capacity_status_request}};
}  // namespace

// Params from a map only. Reconciliation and status share their request; only
// the operation name tells them apart.
constinit const Record kReclaimExpiredCapacity{"ReclaimExpiredCapacity", "Method", kReclaimParams, kDenyUnknown};
constinit const Record kReconcileCapacity{"ReconcileCapacity", "Method", kStatusParams, kDenyUnknown};
constinit const Record kCapacityStatus{"CapacityStatus", "Method", kStatusParams, kDenyUnknown};

}  // namespace ov::protocol::capacity
