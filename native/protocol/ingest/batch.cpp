// The source ingestion batch and the params of `SourceIngest`. A map may leave
// out `relationships` and `withdrawals` (empty) and the three optional fields
// (absent); a sequence may leave off only `withdrawals`, and gives an optional
// field as nil. The batch is always written with all ten entries, absent values
// as nil and empty lists as empty arrays. The ingestion rules run on the batch
// as soon as it is read, before the params' next entry.
#include "protocol/ingest/source.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;
using sql_source::t_resource_id;

namespace {

constexpr Variant kSourceIngestionModeVariants[] = {{"full"}, {"delta"}, {"reconcile"}};

constexpr Field kSourceIngestionBatchFields[] = {
    {"connector", &t_resource_id},
    {"mode", &t_source_ingestion_mode},
    {"strict_schema", &t_bool},
    {"records", &t_source_records},
    {"relationships", &t_source_relationships, Presence::Default},
    {"provider_checkpoint", &t_source_checkpoint},
    {"expected_previous_checkpoint", &t_opt_source_checkpoint, Presence::Optional},
    {"authoritative_live_ids", &t_opt_source_live_ids, Presence::Optional},
    {"empty_authoritative_approval", &t_opt_str, Presence::Optional},
    {"withdrawals", &t_source_withdrawals, Presence::Default},
};

constexpr Field kSourceIngestFields[] = {{"request", &t_source_ingestion_batch}};

}  // namespace

constinit const Enum kSourceIngestionMode{"SourceIngestionMode", Repr::External, {}, {}, kSourceIngestionModeVariants};
constinit const Type t_source_ingestion_mode{.k = K::Enum, .enm = &kSourceIngestionMode};

constinit const Record kSourceIngestionBatch{"SourceIngestionBatch", {}, kSourceIngestionBatchFields};
constinit const Type t_source_ingestion_batch{
    .k = K::Record,
    .rec = &kSourceIngestionBatch,
    .check = &validate_source_ingestion_batch,
};

// A map only, unknown keys refused.
constinit const Record kSourceIngest{"SourceIngest", "Method", kSourceIngestFields, kDenyUnknown};

}  // namespace ov::protocol::ingest
