// Which source a binding indexes: a SQL column, a graph text property, a
// canonical text asset, an agent-library composite, a media asset, a time-series
// window or a lakehouse vector projection. The selector is adjacently tagged:
// "kind" names the variant (a name or a one-entry map naming it, by name or
// index; the sequence form also takes the bare index) and "selector" holds the
// variant's record, which may come before the kind and is then read once the
// kind is known; any third key is refused. Every field of the seven records is
// a plain text (revisions, window bounds and digests included): nothing is
// parsed, compared or resolved.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kSqlColumnFields[] = {
    {"catalog_id", &t_str}, {"schema_id", &t_str}, {"table_id", &t_str}, {"column_id", &t_str}};
constexpr Field kGraphTextPropertyFields[] = {{"graph_id", &t_str}, {"type_id", &t_str}, {"property_id", &t_str}};
constexpr Field kCanonicalTextAssetFields[] = {
    {"asset_id", &t_str}, {"asset_revision", &t_str}, {"content_digest", &t_str}};
constexpr Field kAgentLibraryCompositeFields[] = {
    {"agent_id", &t_str},         {"role_digest", &t_str},          {"system_prompt_digest", &t_str},
    {"tool_set_digest", &t_str},  {"skill_set_digest", &t_str},     {"model_profile_digest", &t_str},
    {"ontology_set_digest", &t_str},
};
constexpr Field kMultimodalAssetFields[] = {
    {"asset_id", &t_str}, {"media_kind", &t_str}, {"asset_revision", &t_str}, {"content_digest", &t_str}};
constexpr Field kTimeSeriesWindowFields[] = {
    {"series_id", &t_str}, {"window_start", &t_str}, {"window_end", &t_str}, {"source_revision", &t_str}};
constexpr Field kLakehouseVectorProjectionFields[] = {
    {"catalog_id", &t_str}, {"namespace_id", &t_str}, {"table_id", &t_str},
    {"projection_id", &t_str}, {"source_revision", &t_str},
};

// The records stand on their own (refusals say "struct SqlColumnRef"), so the
// variants carry them as newtype payloads rather than struct variants.
constexpr Record kSqlColumnRef{"SqlColumnRef", {}, kSqlColumnFields};
constexpr Record kGraphTextPropertyRef{"GraphTextPropertyRef", {}, kGraphTextPropertyFields};
constexpr Record kCanonicalTextAssetRef{"CanonicalTextAssetRef", {}, kCanonicalTextAssetFields};
constexpr Record kAgentLibraryCompositeRef{"AgentLibraryCompositeRef", {}, kAgentLibraryCompositeFields};
constexpr Record kMultimodalAssetRef{"MultimodalAssetRef", {}, kMultimodalAssetFields};
constexpr Record kTimeSeriesWindowRef{"TimeSeriesWindowRef", {}, kTimeSeriesWindowFields};
constexpr Record kLakehouseVectorProjectionRef{"LakehouseVectorProjectionRef", {}, kLakehouseVectorProjectionFields};

constexpr Type t_sql_column_ref{.k = K::Record, .rec = &kSqlColumnRef};
constexpr Type t_graph_text_property_ref{.k = K::Record, .rec = &kGraphTextPropertyRef};
constexpr Type t_canonical_text_asset_ref{.k = K::Record, .rec = &kCanonicalTextAssetRef};
constexpr Type t_agent_library_composite_ref{.k = K::Record, .rec = &kAgentLibraryCompositeRef};
constexpr Type t_multimodal_asset_ref{.k = K::Record, .rec = &kMultimodalAssetRef};
constexpr Type t_time_series_window_ref{.k = K::Record, .rec = &kTimeSeriesWindowRef};
constexpr Type t_lakehouse_vector_projection_ref{.k = K::Record, .rec = &kLakehouseVectorProjectionRef};

// Variants 2 and 3 have no "_ref" ending on the wire.
constexpr Variant kSelectors[] = {
    {"sql_column_ref", "SqlColumnRef", Form::Newtype, &t_sql_column_ref},
    {"graph_text_property_ref", "GraphTextPropertyRef", Form::Newtype, &t_graph_text_property_ref},
    {"canonical_text_asset", "CanonicalTextAsset", Form::Newtype, &t_canonical_text_asset_ref},
    {"agent_library_composite", "AgentLibraryComposite", Form::Newtype, &t_agent_library_composite_ref},
    {"multimodal_asset_ref", "MultimodalAssetRef", Form::Newtype, &t_multimodal_asset_ref},
    {"time_series_window_ref", "TimeSeriesWindowRef", Form::Newtype, &t_time_series_window_ref},
    {"lakehouse_vector_projection_ref", "LakehouseVectorProjectionRef", Form::Newtype,
     &t_lakehouse_vector_projection_ref},
};

}  // namespace

constinit const Enum kSemanticSourceSelector{"SemanticSourceSelector", Repr::Adjacent, "kind", "selector", kSelectors};
constinit const Type t_semantic_source_selector{.k = K::Enum, .enm = &kSemanticSourceSelector};

}  // namespace ov::protocol::semantic
