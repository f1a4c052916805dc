// Capacity leases, throttling, planning and resource reservations: the params of
// their operations and the records other domains carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::capacity {

// SchemaVersionV1: the version tag "1" of the work-item and capacity request records.
extern const codec::Enum kSchemaVersionV1;
extern const codec::Type t_schema_version_v1;

// EnrichmentBudgetReservation: ten required fields (schema_version ... total_budget_units).
extern const codec::Record kEnrichmentBudgetReservation;
extern const codec::Type t_enrichment_budget_reservation;

// Capacity throttle, cells, throttling request and planning records.
// ThrottleAction (narrowed, recovered, held) and ThrottleReason (seven variants).
extern const codec::Enum kThrottleAction;
extern const codec::Type t_throttle_action;
extern const codec::Enum kThrottleReason;
extern const codec::Type t_throttle_reason;
// ThrottleActionRecord (nine required fields), CapacityThrottlePolicy (seven u64),
// CapacityThrottle (policy, ceiling, two times, unbounded history).
extern const codec::Record kThrottleActionRecord;
extern const codec::Type t_throttle_action_record;
extern const codec::Record kCapacityThrottlePolicy;
extern const codec::Type t_capacity_throttle_policy;
extern const codec::Record kCapacityThrottle;
extern const codec::Type t_capacity_throttle;
// CapacityCell (parent_id and throttle left out when absent) and
// CapacityCellUpdateRequest (expected_epoch written as nil when absent).
extern const codec::Record kCapacityCell;
extern const codec::Type t_capacity_cell;
extern const codec::Record kCapacityCellUpdateRequest;
extern const codec::Type t_capacity_cell_update_request;
// CapacityThrottleRequest: schema_version, cell_id, sample, now_ms.
extern const codec::Record kCapacityThrottleRequest;
extern const codec::Type t_capacity_throttle_request;
// Params (the single field `request`, a map only).
extern const codec::Record kUpdateCapacityCell;
extern const codec::Record kThrottleCapacityCell;
// Planning records; the lists are bounded (demands 6, leases and headroom 8).
extern const codec::Record kLeaseDemand;
extern const codec::Type t_lease_demand;
extern const codec::Type t_lease_demand_list;
extern const codec::Record kCellLease;
extern const codec::Type t_cell_lease;
extern const codec::Type t_cell_lease_list;
extern const codec::Record kLeasePlan;
extern const codec::Type t_lease_plan;
extern const codec::Record kCapacityHeadroom;
extern const codec::Type t_capacity_headroom;
extern const codec::Type t_capacity_headroom_list;
extern const codec::Record kCapacityScope;
extern const codec::Type t_capacity_scope;
extern const codec::Record kCostBudget;
extern const codec::Type t_cost_budget;

// --- Capacity vocabulary, leases and status (declared in vocabulary.cpp, leases.cpp, status.cpp).
// CapacityClass (six unit variants) and CapacityLane (four), written as their names.
extern const codec::Enum kCapacityClass, kCapacityLane;
extern const codec::Type t_capacity_class, t_capacity_lane;
// CapacityDemand: cell_id, resource_class, amount; t_capacity_demands is an unbounded list of them.
extern const codec::Record kCapacityDemand;
extern const codec::Type t_capacity_demand, t_capacity_demands;
// Request records and their fence list element.
extern const codec::Record kCapacityAcquireRequest, kCapacityLeaseFence, kCapacityLeaseMutationRequest,
    kCapacityReclaimRequest, kCapacityStatusRequest;
extern const codec::Type t_capacity_acquire_request, t_capacity_lease_fence, t_capacity_lease_mutation_request,
    t_capacity_reclaim_request, t_capacity_status_request;
// Params of the six lease operations: the single field `request`.
extern const codec::Record kAcquireCapacity, kRenewCapacity, kReleaseCapacity, kReclaimExpiredCapacity,
    kReconcileCapacity, kCapacityStatus;
// Resource reservations and hosts (the params of their operations are the one field `request`).
// ResourceReservationRequest: 35 fields, every key required; the params of
// ReserveWorkItemResources, ReleaseWorkItemResources and ReclaimWorkItemResources.
extern const codec::Record kResourceReservationRequest;
extern const codec::Type t_resource_reservation_request;
extern const codec::Record kReserveWorkItemResources, kReleaseWorkItemResources, kReclaimWorkItemResources;
// ResourceReservationStatusRequest: 15 fields, every key required; the params of
// QueryWorkItemReservation and ResourceReservationStatus.
extern const codec::Record kResourceReservationStatusRequest;
extern const codec::Type t_resource_reservation_status_request;
extern const codec::Record kQueryWorkItemReservation, kResourceReservationStatus;
// ResourceCapacity: cpu_weight, memory_mib, disk_mib, process_slots (u64, all required).
extern const codec::Record kResourceCapacity;
extern const codec::Type t_resource_capacity;
// ResourceObservation: wall_ms, gpu_seconds, peak_memory_bytes (u64, all required).
extern const codec::Record kResourceObservation;
extern const codec::Type t_resource_observation;
// ResourceHostUpdateRequest: 16 fields, every key required; the params of UpdateResourceHost.
extern const codec::Record kResourceHostUpdateRequest;
extern const codec::Type t_resource_host_update_request;
extern const codec::Record kUpdateResourceHost;

}  // namespace ov::protocol::capacity
