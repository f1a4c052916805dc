// Cluster control: so far the fleet overrides that the fleet catalog carries.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::cluster {

// FleetSkillType: skill | workflow | graph | mcp_skill; FleetOverrideField:
// skill_type; FleetOverride: skill_type {skill_type}, tagged by "field".
extern const codec::Enum kFleetSkillType, kFleetOverrideField, kFleetOverride;
extern const codec::Type t_fleet_skill_type, t_fleet_override_field, t_fleet_override;

// ---- sharding, catalog, rebalancing, Raft membership and placement ----
// Params records, each read from a map only. Reshard {graph, to_shard};
// CatalogAssign {graph, shard, optional node}; CatalogReassign {graph, shard};
// CatalogRemove {graph} (the trigger listing's shape); RebalancePlan and
// RebalanceExecute share {optional tolerance, optional max_moves}.
extern const codec::Record kReshard, kCatalogAssign, kCatalogReassign, kCatalogRemove, kRebalancePlan,
    kRebalanceExecute;
// RaftAddLearner {optional group, node_id, addr}; RaftChangeMembership
// {optional group, voters}; PlacementRoute {request}; PlacementAdmin {op}.
extern const codec::Record kRaftAddLearner, kRaftChangeMembership, kPlacementRoute, kPlacementAdmin;
// PlacementRouteRequest: schema_version ("1", externally tagged), tenant_ref,
// partition_ref, client_epoch; a map or a sequence. PlacementAdminOp: assign,
// move, abort_move, tagged by "operation" with the fields beside the tag.
extern const codec::Record kPlacementRouteRequest;
extern const codec::Enum kPlacementRouteSchemaVersion, kPlacementAdminOp;
extern const codec::Type t_placement_route_request, t_placement_route_schema_version, t_placement_admin_op;

}  // namespace ov::protocol::cluster
