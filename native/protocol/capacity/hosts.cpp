// The state of one resource host as its agent reports it: capacity and observed
// use, heartbeat, drain and quarantine flags, labels, target and disk figures;
// and the resource use of a finished run, which training runs carry.
//
// Self-reported figures are carried as given: observed use may exceed capacity
// and disk use may exceed disk capacity.
#include "protocol/capacity/capacity.hpp"
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
// The names and order of a work item's resource requirement.
constexpr Field kCapacityFields[] = {
    {"cpu_weight", &t_u64},
    {"memory_mib", &t_u64},
    {"disk_mib", &t_u64},
    {"process_slots", &t_u64},
};
constexpr Field kObservationFields[] = {
    {"wall_ms", &t_u64},
    {"gpu_seconds", &t_u64},  // whole seconds: a float is refused
    {"peak_memory_bytes", &t_u64},
};
}  // namespace

constinit const Record kResourceCapacity{"ResourceCapacity", {}, kCapacityFields};
constinit const Type t_resource_capacity{.k = K::Record, .rec = &kResourceCapacity};
constinit const Record kResourceObservation{"ResourceObservation", {}, kObservationFields};
constinit const Type t_resource_observation{.k = K::Record, .rec = &kResourceObservation};

namespace {
// Every key is required; `target_alias` may be nil (absent).
constexpr Field kHostUpdateFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"host_ref", &t_str},
    {"revision", &t_u64},
    {"capacity", &t_resource_capacity},
    {"observed", &t_resource_capacity},
    {"heartbeat_at_ms", &t_u64},
    {"heartbeat_ttl_ms", &t_u64},
    {"now_ms", &t_u64},  // the caller's clock
    {"draining", &t_bool},
    {"quarantined", &t_bool},
    {"labels", &t_str_list},  // order and repeats kept
    {"target_kind", &dev_lane::t_host_target_kind},
    {"target_alias", &t_opt_str},
    {"disk_used_mib", &t_u64},
    {"disk_capacity_mib", &t_u64},
};
constexpr Field kParamsFields[] = {{"request", &t_resource_host_update_request}};
}  // namespace

constinit const Record kResourceHostUpdateRequest{"ResourceHostUpdateRequest", {}, kHostUpdateFields};
constinit const Type t_resource_host_update_request{.k = K::Record, .rec = &kResourceHostUpdateRequest};

// A map only, unknown keys refused.
constinit const Record kUpdateResourceHost{"UpdateResourceHost", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::capacity
