// What one discovery run found on a server of the fleet: the server's name,
// the authority it ran under, the connector that reached it, whether it
// answered and how many tools, skills, prompts and resources it offered.
//
// The server name is any text; the connector is a canonical resource id. The
// counts are the server's own report, carried as given. The expected revision
// may be left out, also off the end of the sequence form.
#include "protocol/connector/fleet.hpp"
#include "protocol/knowledge/knowledge.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::connector {

using namespace ov::codec;

namespace {

constexpr Field kDiscoveryFields[] = {
    {"server_name", &t_str},
    {"scope", &knowledge::t_discovery_scope},
    {"connector", &sql_source::t_resource_id},
    {"outcome", &knowledge::t_discovery_outcome},
    {"counts", &knowledge::t_discovery_counts},
    {"expected_revision", &t_opt_u64, Presence::Default},
};

}  // namespace

constinit const Record kFleetDiscoveryRecordRequest{"FleetDiscoveryRecordRequest", {}, kDiscoveryFields};
constinit const Type t_fleet_discovery_record_request{.k = K::Record, .rec = &kFleetDiscoveryRecordRequest};

}  // namespace ov::protocol::connector
