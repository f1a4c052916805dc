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
