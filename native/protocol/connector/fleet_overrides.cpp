// Requests to set or clear the override of one field of a fleet component.
//
// The expected revision is the one the caller believes current; the catalog
// compares it. It may be left out, also off the end of the sequence form.
#include "protocol/cluster/cluster.hpp"
#include "protocol/connector/fleet.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Field kSetFields[] = {
    {"component_id", &t_str},
    {"value", &cluster::t_fleet_override},
    {"expected_revision", &t_opt_u64, Presence::Default},
};
constexpr Field kClearFields[] = {
    {"component_id", &t_str},
    {"field", &cluster::t_fleet_override_field},
    {"expected_revision", &t_opt_u64, Presence::Default},
};

}  // namespace

constinit const Record kFleetOverrideSetRequest{"FleetOverrideSetRequest", {}, kSetFields};
constinit const Type t_fleet_override_set_request{.k = K::Record, .rec = &kFleetOverrideSetRequest};
constinit const Record kFleetOverrideClearRequest{"FleetOverrideClearRequest", {}, kClearFields};
constinit const Type t_fleet_override_clear_request{.k = K::Record, .rec = &kFleetOverrideClearRequest};

}  // namespace ov::protocol::connector
