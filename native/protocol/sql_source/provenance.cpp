// The written forms of a source relationship, its provenance and the entity
// references it joins (their readers' further checks belong to source
// ingestion). A relationship's properties are a JSON value written natively:
// objects as maps in key order, integers in their smallest forms, other numbers
// as 64-bit floats; absent properties leave out the key.
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Field kEntityRefFields[] = {
    {"stream", &t_str},
    {"record_id", &t_str},
};

constexpr Field kProvenanceFields[] = {
    {"connector", &t_str},
    {"adapter_kind", &t_str},
    {"server", &t_str},
    {"tool", &t_str},
    {"tool_schema_sha256", &t_hex32},  // 64 lowercase hexadecimal characters in a str, never bin
    {"source_uri", &t_str},
};

constexpr Type t_opt_json{.k = K::Opt, .sub = &t_json};

}  // namespace

constinit const Record kSourceEntityRef{"SourceEntityRef", {}, kEntityRefFields};
constinit const Record kSourceRecordProvenance{"SourceRecordProvenance", {}, kProvenanceFields};
constinit const Type t_source_entity_ref{.k = K::Record, .rec = &kSourceEntityRef};
constinit const Type t_source_record_provenance{.k = K::Record, .rec = &kSourceRecordProvenance};

namespace {

constexpr Field kRelationshipFields[] = {
    {"source", &t_source_entity_ref},
    {"target", &t_source_entity_ref},
    {"relation_reference", &t_str},
    {"properties", &t_opt_json, Presence::Optional, Skip::IfAbsent},
    {"provenance", &t_source_record_provenance},
};

}  // namespace

constinit const Record kSourceRelationship{"SourceRelationship", {}, kRelationshipFields};
constinit const Type t_source_relationship{.k = K::Record, .rec = &kSourceRelationship};

}  // namespace ov::protocol::sql_source
