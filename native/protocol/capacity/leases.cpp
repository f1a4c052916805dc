// Acquiring capacity leases, and renewing or releasing them. The caller's clock,
// owner digest and fence values are carried unchanged: nothing here compares
// an epoch or a token, or ties a time to live to the operation.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {

// Optional fields take a nil element in the sequence form and are written as nil
// when absent; the owner digest is any text.
constexpr Field kAcquireFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_str},
    {"owner_digest", &t_str},
    {"idempotency_key", &t_str},
    {"priority", &t_capacity_lane},
    {"demands", &t_capacity_demands},
    {"lease_id", &t_opt_str, Presence::Optional},
    {"ttl_ms", &t_u64},
    {"now_ms", &t_u64},
    {"cost_budget_micros", &t_opt_u64, Presence::Optional},
    {"token_budget", &t_opt_u64, Presence::Optional},
};
constexpr Field kFenceFields[] = {
    {"lease_id", &t_str},
    {"lease_epoch", &t_u64},
    {"fence_token", &t_u64},
};
}  // namespace

constinit const Record kCapacityAcquireRequest{"CapacityAcquireRequest", {}, kAcquireFields};
constinit const Type t_capacity_acquire_request{.k = K::Record, .rec = &kCapacityAcquireRequest};
constinit const Record kCapacityLeaseFence{"CapacityLeaseFence", {}, kFenceFields};
constinit const Type t_capacity_lease_fence{.k = K::Record, .rec = &kCapacityLeaseFence};

namespace {
// Unbounded, order kept; two fences on one lease are both kept.
constexpr Type t_fences{K::List, &t_capacity_lease_fence};
constexpr Field kMutationFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"owner_digest", &t_str},
    {"leases", &t_fences},
    {"now_ms", &t_u64},
    {"ttl_ms", &t_opt_u64, Presence::Optional},
    {"idempotency_key", &t_opt_str, Presence::Optional},
};
}  // namespace

constinit const Record kCapacityLeaseMutationRequest{"CapacityLeaseMutationRequest", {}, kMutationFields};
constinit const Type t_capacity_lease_mutation_request{.k = K::Record, .rec = &kCapacityLeaseMutationRequest};

namespace {
// Params: the one field `request`, read from a map only, unknown keys refused.
constexpr Field kAcquireParams[] = {{"request", &t_capacity_acquire_request}};
constexpr Field kMutationParams[] = {{"request", &t_capacity_lease_mutation_request}};
}  // namespace

// Renewal and release share their request; only the operation name tells them apart.
constinit const Record kAcquireCapacity{"AcquireCapacity", "Method", kAcquireParams, kDenyUnknown};
constinit const Record kRenewCapacity{"RenewCapacity", "Method", kMutationParams, kDenyUnknown};
constinit const Record kReleaseCapacity{"ReleaseCapacity", "Method", kMutationParams, kDenyUnknown};

}  // namespace ov::protocol::capacity
