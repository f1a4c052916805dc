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

}  // namespace ov::protocol::capacity
