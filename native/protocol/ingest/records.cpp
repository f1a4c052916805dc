// What a batch carries: the records a connector observed, the relationships
// between entities, the entities it withdraws, and where each came from. The
// readers check identifiers, digests and the source-JSON bounds; the free texts
// (record ids, references, provenance texts, reasons) are bounded, and the
// records tied to the batch, by the ingestion rules once the batch is read.
#include "protocol/ingest/source.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;
using sql_source::t_resource_id;

namespace {

constexpr Field kSourceRecordProvenanceFields[] = {
    {"connector", &t_resource_id},
    {"adapter_kind", &t_resource_id},
    {"server", &t_str},
    {"tool", &t_str},
    {"tool_schema_sha256", &t_hex32},
    {"source_uri", &t_str},
};

constexpr Field kSourceRecordFields[] = {
    {"stream", &t_resource_id},
    {"record_id", &t_str},
    {"mapping_reference", &t_str},
    {"payload", &t_source_json},  // nil is the JSON value null (refused later: not an object)
    {"updated_at", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"provenance", &t_source_record_provenance},
};

constexpr Field kSourceRelationshipFields[] = {
    {"source", &t_source_entity_ref},
    {"target", &t_source_entity_ref},
    {"relation_reference", &t_str},
    {"properties", &t_opt_source_json, Presence::Default, Skip::IfAbsent},  // nil is absent
    {"provenance", &t_source_record_provenance},
};

constexpr Field kSourceWithdrawalFields[] = {
    {"entity", &t_source_entity_ref},
    {"reason", &t_str},
};

}  // namespace

constinit const Record kSourceRecordProvenance{"SourceRecordProvenance", {}, kSourceRecordProvenanceFields};
constinit const Type t_source_record_provenance{.k = K::Record, .rec = &kSourceRecordProvenance};

constinit const Record kSourceRecord{"SourceRecord", {}, kSourceRecordFields};
constinit const Type t_source_record{.k = K::Record, .rec = &kSourceRecord};
constinit const Type t_source_records{.k = K::List, .sub = &t_source_record, .n = kSourceRecordLimit};

constinit const Record kSourceRelationship{"SourceRelationship", {}, kSourceRelationshipFields};
constinit const Type t_source_relationship{.k = K::Record, .rec = &kSourceRelationship};
constinit const Type t_source_relationships{.k = K::List, .sub = &t_source_relationship, .n = kSourceRelationshipLimit};

constinit const Record kSourceWithdrawal{"SourceWithdrawal", {}, kSourceWithdrawalFields};
constinit const Type t_source_withdrawal{.k = K::Record, .rec = &kSourceWithdrawal};
constinit const Type t_source_withdrawals{.k = K::List, .sub = &t_source_withdrawal, .n = kSourceWithdrawalLimit};

}  // namespace ov::protocol::ingest
