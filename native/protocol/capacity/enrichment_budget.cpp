// An enrichment budget reserved with a batch of work items: the page of the
// source it continues and the units it takes. Every field is required.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Field kBudgetFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"snapshot_digest", &t_str},
    {"source_envelope", &t_str},
    {"page_key", &t_str},
    {"expected_next_index", &t_u32},
    {"end_index", &t_u32},
    {"expected_page_number", &t_u32},
    {"expected_remaining_units", &t_u64},
    {"reserve_units", &t_u64},
    {"total_budget_units", &t_u64},
};
}  // namespace

constinit const Record kEnrichmentBudgetReservation{"EnrichmentBudgetReservation", {}, kBudgetFields};
constinit const Type t_enrichment_budget_reservation{.k = K::Record, .rec = &kEnrichmentBudgetReservation};

}  // namespace ov::protocol::capacity
