// The server registry and the fleet catalog: the `RegisterServer`,
// `ListRegisteredServers` and `FleetCatalog` operations with their records.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::connector {

// ---- registered servers (servers.cpp)

// ServerTransport: unspecified | stdio | streamable_http | sse | http;
// DesiredServerState: enabled | disabled. Both written by name.
extern const codec::Enum kServerTransport, kDesiredServerState;
extern const codec::Type t_server_transport, t_desired_server_state;
// RegisteredServerCursor: after_name, registry_revision, registry_digest;
// RegisteredServerListRequest: limit, cursor (both optional).
extern const codec::Record kRegisteredServerCursor, kRegisteredServerListRequest;
extern const codec::Type t_registered_server_cursor, t_registered_server_list_request;
// Params of `RegisterServer` (name, url, resources_json, ttl_secs, transport,
// desired) and of `ListRegisteredServers` (request).
extern const codec::Record kRegisterServer, kListRegisteredServers;

// ---- the fleet catalog (fleet_catalog.cpp, fleet_overrides.cpp, fleet_discovery.cpp,
// fleet_listing.cpp)

// FleetCatalogOp: record_discovery | set_override | clear_override | list | lookup,
// tagged by "op", each payload under "request".
extern const codec::Enum kFleetCatalogOp;
extern const codec::Type t_fleet_catalog_op;
extern const codec::Record kFleetCatalog;  // params of `FleetCatalog`: op

// Setting or clearing a fleet override (the override itself: cluster/cluster.hpp):
// component_id, value | field, expected_revision.
extern const codec::Record kFleetOverrideSetRequest, kFleetOverrideClearRequest;
extern const codec::Type t_fleet_override_set_request, t_fleet_override_clear_request;

// server_name, scope, connector, outcome, counts, expected_revision.
extern const codec::Record kFleetDiscoveryRecordRequest;
extern const codec::Type t_fleet_discovery_record_request;

// FleetCatalogKind: discoveries | tools | prompts | resources | skills.
extern const codec::Enum kFleetCatalogKind;
extern const codec::Type t_fleet_catalog_kind;
// FleetCatalogCursor: after_name, after_id, snapshot_digest;
// FleetCatalogListRequest: kind, query, grant_digests, limit, cursor;
// FleetCatalogLookupRequest: ids, grant_digests.
extern const codec::Record kFleetCatalogCursor, kFleetCatalogListRequest, kFleetCatalogLookupRequest;
extern const codec::Type t_fleet_catalog_cursor, t_fleet_catalog_list_request, t_fleet_catalog_lookup_request;

}  // namespace ov::protocol::connector
