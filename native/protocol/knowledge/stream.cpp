// Knowledge streams: the query whose result is streamed in batches, the
// position a resumed stream starts from, and the `KnowledgeStream` request that
// carries both.
//
// A query is one of seven families, tagged by "family" anywhere in its map (or
// by the first element of its sequence) and written with the tag first; each
// family's record refuses keys it does not declare and fills in its defaults. A
// cursor names its family by the bare family name. The request and the cursor
// skip keys they do not declare, with their values unread. Nothing here checks
// that a cursor fits its request: schema versions, batch sizes and families of
// the two are carried side by side, uncompared, and every text (the cursor's
// eight references included) is taken as given.
#include "protocol/knowledge/knowledge.hpp"
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::knowledge {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kSkipsUnknown = kSeqForm;  // a map or a sequence; undeclared keys dropped unread

// ---- the seven query families

// Every family's record refuses undeclared keys and may arrive as the sequence
// after the tag; a field with a default may be left out of either form.
constexpr Field kGraphFields[] = {
    {"label", &t_str, Presence::Default},
    {"limit", &t_usize, Presence::Default},
};
constexpr Field kSqlFields[] = {
    {"query", &t_str},
    {"params_msgpack", &t_bin, Presence::Default},  // opaque, never decoded
};
constexpr Field kRdfFields[] = {
    {"query", &t_str},
    {"base_iri", &t_str, Presence::Default},
    {"type_convention", &t_str, Presence::Default},
};
constexpr Field kVectorFields[] = {
    {"keywords", &t_str_list, Presence::Default},
    {"query_embedding", &query_lang::t_f32_list, Presence::Default},  // kept and written as 32-bit floats
    {"k", &t_usize},
};
constexpr Field kTimeSeriesFields[] = {
    {"series_id", &t_str},
    {"from", &t_i64},  // no order between the two bounds is checked
    {"to", &t_i64},
};
constexpr Field kJobFields[] = {{"job_id", &t_str}};
constexpr Field kCrossModalFields[] = {{"text", &t_str}};

constexpr Record kGraph{"Graph", "KnowledgeStreamQuery", kGraphFields};
constexpr Record kSql{"Sql", "KnowledgeStreamQuery", kSqlFields};
constexpr Record kRdf{"Rdf", "KnowledgeStreamQuery", kRdfFields};
constexpr Record kVector{"Vector", "KnowledgeStreamQuery", kVectorFields};
constexpr Record kTimeSeries{"TimeSeries", "KnowledgeStreamQuery", kTimeSeriesFields};
constexpr Record kJob{"Job", "KnowledgeStreamQuery", kJobFields};
constexpr Record kCrossModal{"CrossModal", "KnowledgeStreamQuery", kCrossModalFields};

// The query's variants and the family names stand in the same order: variant i
// belongs to family i.
constexpr Variant kQueries[] = {
    {"graph", "Graph", Form::Struct, nullptr, &kGraph},
    {"sql", "Sql", Form::Struct, nullptr, &kSql},
    {"rdf", "Rdf", Form::Struct, nullptr, &kRdf},
    {"vector", "Vector", Form::Struct, nullptr, &kVector},
    {"time_series", "TimeSeries", Form::Struct, nullptr, &kTimeSeries},
    {"job", "Job", Form::Struct, nullptr, &kJob},
    {"cross_modal", "CrossModal", Form::Struct, nullptr, &kCrossModal},
};
constexpr Variant kFamilies[] = {
    {"graph", "Graph"},
    {"sql", "Sql"},
    {"rdf", "Rdf"},
    {"vector", "Vector"},
    {"time_series", "TimeSeries"},
    {"job", "Job"},
    {"cross_modal", "CrossModal"},
};

constexpr Variant kProjections[] = {{"arrow_ipc", "ArrowIpc"}};

// ---- the cursor and the request

constexpr Field kCursorFields[] = {
    {"schema_version", &t_u16},
    {"family", &t_knowledge_stream_family},
    {"integrity_ref", &t_str},
    {"tenant_ref", &t_str},
    {"access_policy_ref", &t_str},
    {"placement_ref", &t_str},
    {"snapshot_ref", &t_str},
    {"query_ref", &t_str},
    {"derivation_ref", &t_str},
    {"evidence_set_ref", &t_str},
    {"batch_size", &t_u32},
    {"row_offset", &t_u64},
    {"batch_index", &t_u64},
    {"exhausted", &t_bool},
};

constexpr Type t_opt_cursor{K::Opt, &t_knowledge_stream_cursor};

// A missing or nil cursor is none and leaves its key out; a missing projection
// is "arrow_ipc" and is always written.
constexpr Field kRequestFields[] = {
    {"schema_version", &t_u16},
    {"query", &t_knowledge_stream_query},
    {"batch_size", &t_u32},
    {.name = "cursor", .type = &t_opt_cursor, .presence = Presence::Default, .skip = Skip::IfAbsent},
    {.name = "projection", .type = &t_knowledge_stream_projection, .presence = Presence::Default,
     .preset = "\xa9" "arrow_ipc"},
};

constexpr Field kStreamParamsFields[] = {{"request", &t_knowledge_stream_request}};

}  // namespace

constinit const Enum kKnowledgeStreamFamily{"KnowledgeStreamFamily", Repr::External, {}, {}, kFamilies};
constinit const Type t_knowledge_stream_family{.k = K::Enum, .enm = &kKnowledgeStreamFamily};
constinit const Enum kKnowledgeStreamQuery{"KnowledgeStreamQuery", Repr::Internal, "family", {}, kQueries};
constinit const Type t_knowledge_stream_query{.k = K::Enum, .enm = &kKnowledgeStreamQuery};
constinit const Enum kKnowledgeStreamProjection{"KnowledgeStreamProjection", Repr::External, {}, {}, kProjections};
constinit const Type t_knowledge_stream_projection{.k = K::Enum, .enm = &kKnowledgeStreamProjection};
constinit const Record kKnowledgeStreamCursor{"KnowledgeStreamCursor", {}, kCursorFields, kSkipsUnknown};
constinit const Type t_knowledge_stream_cursor{.k = K::Record, .rec = &kKnowledgeStreamCursor};
constinit const Record kKnowledgeStreamRequest{"KnowledgeStreamRequest", {}, kRequestFields, kSkipsUnknown};
constinit const Type t_knowledge_stream_request{.k = K::Record, .rec = &kKnowledgeStreamRequest};
// Params: a map only; a key other than "request" is refused.
constinit const Record kKnowledgeStream{"KnowledgeStream", "Method", kStreamParamsFields, kDenyUnknown};

}  // namespace ov::protocol::knowledge
