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

}  // namespace ov::protocol::capacity
