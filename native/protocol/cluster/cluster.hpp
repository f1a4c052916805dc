// Cluster control: fleet overrides, sharding and the catalog, Raft membership and
// placement, the audit log, service administration, maintenance and telemetry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::cluster {

// FleetSkillType: skill | workflow | graph | mcp_skill; FleetOverrideField:
// skill_type; FleetOverride: skill_type {skill_type}, tagged by "field".
extern const codec::Enum kFleetSkillType, kFleetOverrideField, kFleetOverride;
extern const codec::Type t_fleet_skill_type, t_fleet_override_field, t_fleet_override;

// ---- audit log, service administration, maintenance and telemetry ----
// Params of the operations, each read from a map only (unknown keys refused)
// and written with every field in declaration order.
// AuditAppend: op, surface, params_sha256, status, request_id (texts, as the
// caller gives them), audit_class (absent: ""); AuditReadEvent: seq (u64);
// AuditProveInclusion: node_id, anchor_seq (optional u64, written as nil).
extern const codec::Record kAuditAppend, kAuditReadEvent, kAuditProveInclusion;
// Backup: destination, label (optional); Restore: source, target_shards (usize);
// CancelRequest: target_req_id (u64); ResourceStatsPage: cursor (optional),
// limit (usize, 128 when absent), summary (false when absent); Reconcile:
// graph_name, msgpack (opaque bytes).
extern const codec::Record kBackup, kRestore, kCancelRequest, kResourceStatsPage, kReconcile;
// Maintain: ids, now_ms, half_life_ms, evict_threshold (f64), delete, all
// required; TelemetryDerive: from_ms, to_ms, streams (absent: empty),
// policy_msgpack (opaque bytes).
extern const codec::Record kMaintain, kTelemetryDerive;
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
