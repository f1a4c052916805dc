// Foreign sources (ForeignSourceSpec), their nested records, and the parameters
// of RegisterForeignSource. A source description is decoded, checked for shape
// and written back; nothing is contacted. Unknown keys of a description and of its
// nested records are skipped; a field left out takes its default and is written
// back spelled out.
#include "protocol/request_context.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

// This one flag is shared by both nested records and by every one of the twelve source records
// made by OV_SOURCE below.
constexpr std::uint8_t kNested = kSeqForm;  // map or sequence; unknown keys skipped
// A short name for Presence::Default, used in the field tables below.
constexpr Presence D = Presence::Default;

// ---- nested records

constexpr Field kHttpFieldMapFields[] = {
    {"id", &t_str},
    {"score", &t_opt_str, D},
    {"columns", &t_str_map, D, Skip::IfEmpty},  // a later repeated key wins; written in key order
};

// The capabilities record has this one field, so a capabilities value written as an empty map
// reads as all defaults.
constexpr Field kCapabilitiesFields[] = {{"key_filter_pushdown", &t_bool, D}};

// The backend values that a Cypher source's backend field accepts.
constexpr Variant kBackends[] = {{"Neo4j"}, {"Age"}, {"FalkorDb"}};

}  // namespace

// These three are defined outside the anonymous namespace so that the header's extern declarations
// refer to them.
constinit const Record kHttpFieldMap{"HttpFieldMap", {}, kHttpFieldMapFields, kNested};
constinit const Record kForeignOperationCapabilities{"ForeignOperationCapabilities", {}, kCapabilitiesFields, kNested};
constinit const Enum kCypherBackend{"CypherBackend", Repr::External, {}, {}, kBackends};

namespace {

// Local types that let the field tables below refer to the nested records and the backend enum.
constexpr Type t_field_map{.k = K::Record, .rec = &kHttpFieldMap};
constexpr Type t_capabilities{.k = K::Record, .rec = &kForeignOperationCapabilities};
constexpr Type t_backend{.k = K::Enum, .enm = &kCypherBackend};

// ---- the twelve kinds of source

constexpr Field kRemoteEngine[] = {
    {"endpoint", &t_str},
    {"graph", &t_str},
    {"secret", &t_secret, D},  // the credential: written as given, never shown in an error
    {"context", &t_request_context_claims, D},
    {"uql", &t_str, D},
    {"cypher", &t_str, D},
    {"id_field", &t_str, D},
};
// Unlike a capabilities field, field_map carries no D.
constexpr Field kHttpJson[] = {
    {"url", &t_str},
    {"json_path", &t_str, D},
    {"field_map", &t_field_map},
};
constexpr Field kSql[] = {
    {"dsn", &t_str},
    {"query", &t_str},
    {"id_field", &t_str},
    {"score_field", &t_opt_str, D},
    {"columns", &t_str_list, D},
};
// A source given only by its name.
constexpr Field kNamed[] = {{"name", &t_str}};
constexpr Field kTrino[] = {
    {"endpoint", &t_str},
    {"catalog", &t_str},
    {"schema", &t_str},
    {"query", &t_str},
    {"id_field", &t_str},
    {"score_field", &t_opt_str, D},
};
constexpr Field kCypher[] = {
    {"backend", &t_backend},
    {"endpoint", &t_str},
    {"graph", &t_str},
    {"query", &t_str},
    {"id_field", &t_str},
    {"score_field", &t_opt_str, D},
};
constexpr Field kSparkBatch[] = {
    {"artifact_ref", &t_str},
    {"id_field", &t_str},
    {"score_field", &t_opt_str, D},
};
constexpr Field kApi[] = {
    {"operation", &t_str},
    {"capabilities", &t_capabilities, D},
};
constexpr Field kMcp[] = {
    {"server", &t_str},
    {"tool", &t_str},
    {"capabilities", &t_capabilities, D},
};
constexpr Field kA2a[] = {
    {"agent", &t_str},
    {"skill", &t_str},
    {"capabilities", &t_capabilities, D},
};
constexpr Field kGraphQl[] = {
    {"endpoint", &t_str},
    {"operation", &t_str},
    {"capabilities", &t_capabilities, D},
};
constexpr Field kBrainGuarded[] = {
    {"endpoint", &t_str},
    {"guard_policy", &t_str},
    {"query", &t_str},
    {"id_field", &t_str},
    {"score_field", &t_opt_str, D},
};

// For example, OV_SOURCE(Sql) defines kSqlSource, named "Sql" under "ForeignSourceSpec", from the
// kSql table with kNested. Every table name must therefore match its macro argument.
#define OV_SOURCE(Name) constexpr Record k##Name##Source{#Name, "ForeignSourceSpec", k##Name, kNested}
OV_SOURCE(RemoteEngine);
OV_SOURCE(HttpJson);
OV_SOURCE(Sql);
OV_SOURCE(Named);
OV_SOURCE(Trino);
OV_SOURCE(Cypher);
OV_SOURCE(SparkBatch);
OV_SOURCE(Api);
OV_SOURCE(Mcp);
OV_SOURCE(A2a);
OV_SOURCE(GraphQl);
OV_SOURCE(BrainGuarded);
#undef OV_SOURCE

// Each entry pairs a wire name with the record of the same name. Adding a kind of source takes a
// field table, an OV_SOURCE line and an entry here.
constexpr Variant kSources[] = {
    {"RemoteEngine", {}, Form::Struct, nullptr, &kRemoteEngineSource},
    {"HttpJson", {}, Form::Struct, nullptr, &kHttpJsonSource},
    {"Sql", {}, Form::Struct, nullptr, &kSqlSource},
    {"Named", {}, Form::Struct, nullptr, &kNamedSource},
    {"Trino", {}, Form::Struct, nullptr, &kTrinoSource},
    {"Cypher", {}, Form::Struct, nullptr, &kCypherSource},
    {"SparkBatch", {}, Form::Struct, nullptr, &kSparkBatchSource},
    {"Api", {}, Form::Struct, nullptr, &kApiSource},
    {"Mcp", {}, Form::Struct, nullptr, &kMcpSource},
    {"A2a", {}, Form::Struct, nullptr, &kA2aSource},
    {"GraphQl", {}, Form::Struct, nullptr, &kGraphQlSource},
    {"BrainGuarded", {}, Form::Struct, nullptr, &kBrainGuardedSource},
};

// Both fields of the parameters carry no D.
constexpr Field kRegisterFields[] = {
    {"name", &t_str},
    {"source", &t_foreign_source_spec},
};

}  // namespace

// The header declares this as externally tagged with twelve struct variants, matching the twelve
// entries of kSources.
constinit const Enum kForeignSourceSpec{"ForeignSourceSpec", Repr::External, {}, {}, kSources};
constinit const Type t_foreign_source_spec{.k = K::Enum, .enm = &kForeignSourceSpec};
// Uses kDenyUnknown where the source records use kNested, and shares "Method" as its second
// argument with kQueryForeignColumns.
constinit const Record kRegisterForeignSource{"RegisterForeignSource", "Method", kRegisterFields, kDenyUnknown};

}  // namespace ov::protocol::sql_source
