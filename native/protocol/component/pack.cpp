// The records of a connector pack: an entry of the pack's index (its kind, URI,
// name and media type, the sections holding its body and schemas, its
// annotations and its references to other items), the byte sections, the
// annotations, and the references by which a pack names its head, its archive
// and its producer. Sections and references are strict records that may also
// arrive as the sequence of their values; digests are 32 bytes in lowercase
// hex, except the archive's `blob_digest`, which is carried as plain text.
// Nothing here opens a section or resolves a URI.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {
constexpr Variant kPackEntryKinds[] = {
    {"mcp_server"}, {"tool"}, {"skill"}, {"prompt"}, {"resource"}, {"resource_template"},
    {"ontology"}, {"shapes"}, {"model_profile"}, {"a2a_card"}, {"manifest"}, {"skill_file"},
};
constexpr Variant kToolModes[] = {{"condensed"}, {"verbose"}};
}  // namespace

constinit const Enum kPackEntryKind{"PackEntryKind", Repr::External, {}, {}, kPackEntryKinds};
constinit const Type t_pack_entry_kind{.k = K::Enum, .enm = &kPackEntryKind};
constinit const Enum kToolMode{"ToolMode", Repr::External, {}, {}, kToolModes};
constinit const Type t_tool_mode{.k = K::Enum, .enm = &kToolMode};

// ---- sections and references

namespace {

constexpr Field kSectionFields[] = {
    {"offset", &t_u64},
    {"length", &t_u64},
    {"sha256", &t_hex32},
};
constexpr Field kRefFields[] = {
    {"uri", &t_str},
    {"kind", &t_pack_entry_kind},
};
constexpr Field kHeadRefFields[] = {
    {"binding_revision", &t_u64},
    {"pack_digest", &t_hex32},
};
constexpr Field kArchiveRefFields[] = {
    {"blob_digest", &t_str},
    {"length", &t_u64},
    {"sha256", &t_hex32},
};
constexpr Field kProducerFields[] = {
    {"name", &t_str},
    {"version", &t_str},
};

}  // namespace

constinit const Record kPackSection{"PackSection", {}, kSectionFields};
constinit const Type t_pack_section{.k = K::Record, .rec = &kPackSection};
constinit const Record kPackRef{"PackRef", {}, kRefFields};
constinit const Type t_pack_ref{.k = K::Record, .rec = &kPackRef};
constinit const Record kPackHeadRef{"PackHeadRef", {}, kHeadRefFields};
constinit const Type t_pack_head_ref{.k = K::Record, .rec = &kPackHeadRef};
constinit const Record kPackArchiveRef{"PackArchiveRef", {}, kArchiveRefFields};
constinit const Type t_pack_archive_ref{.k = K::Record, .rec = &kPackArchiveRef};
constinit const Record kPackProducer{"PackProducer", {}, kProducerFields};
constinit const Type t_pack_producer{.k = K::Record, .rec = &kPackProducer};

// ---- declared cost and latency

namespace {

// The amounts may be left out of a map and off the end of a sequence; all
// four fields are always written, nil for an amount not declared.
constexpr Field kDeclaredCostFields[] = {
    {"currency", &t_str},
    {"per_call_micros", &t_opt_u64, Presence::Default},
    {"input_per_mtok_micros", &t_opt_u64, Presence::Default},
    {"output_per_mtok_micros", &t_opt_u64, Presence::Default},
};
constexpr Field kDeclaredLatencyFields[] = {
    {"p50_ms", &t_u32},
    {"p95_ms", &t_u32},
};

}  // namespace

constinit const Record kDeclaredCost{"DeclaredCost", {}, kDeclaredCostFields};
constinit const Type t_declared_cost{.k = K::Record, .rec = &kDeclaredCost};
constinit const Record kDeclaredLatency{"DeclaredLatency", {}, kDeclaredLatencyFields};
constinit const Type t_declared_latency{.k = K::Record, .rec = &kDeclaredLatency};

// ---- annotations

namespace {

constexpr Type t_annotation_list{K::List, &t_str, 64};
constexpr Type t_opt_bool{K::Opt, &t_bool};
constexpr Type t_opt_declared_cost{K::Opt, &t_declared_cost};
constexpr Type t_opt_declared_latency{K::Opt, &t_declared_latency};
constexpr Type t_opt_model_facts{K::Opt, &t_pack_model_facts};
constexpr Type t_opt_tool_mode{K::Opt, &t_tool_mode};

// Every annotation has a default (empty list, none), so an entry without
// annotations carries the empty record; all fifteen are always written.
constexpr Field kAnnotationFields[] = {
    {"provides", &t_annotation_list, Presence::Default},
    {"requires_capabilities", &t_annotation_list, Presence::Default},
    {"modalities_in", &t_annotation_list, Presence::Default},
    {"modalities_out", &t_annotation_list, Presence::Default},
    {"required_scopes", &t_annotation_list, Presence::Default},
    {"read_only_hint", &t_opt_bool, Presence::Default},
    {"destructive_hint", &t_opt_bool, Presence::Default},
    {"idempotent_hint", &t_opt_bool, Presence::Default},
    {"open_world_hint", &t_opt_bool, Presence::Default},
    {"contract_version", &t_opt_str, Presence::Default},
    {"cost", &t_opt_declared_cost, Presence::Default},
    {"latency_declared", &t_opt_declared_latency, Presence::Default},
    {"model", &t_opt_model_facts, Presence::Default},
    {"sdk_contract_pin", &t_opt_str, Presence::Default},
    {"tool_mode", &t_opt_tool_mode, Presence::Default},
};

}  // namespace

constinit const Record kPackAnnotations{"PackAnnotations", {}, kAnnotationFields};
constinit const Type t_pack_annotations{.k = K::Record, .rec = &kPackAnnotations};

// ---- entries

namespace {

constexpr Type t_opt_pack_section{K::Opt, &t_pack_section};
constexpr Type t_pack_refs{K::List, &t_pack_ref, 64};

// The first five fields are required; the schemas, annotations and references
// may be left out (also off the end of a sequence) and are always written.
constexpr Field kEntryFields[] = {
    {"kind", &t_pack_entry_kind},
    {"uri", &t_str},
    {"name", &t_str},
    {"media_type", &t_str},
    {"body", &t_pack_section},
    {"input_schema", &t_opt_pack_section, Presence::Default},
    {"output_schema", &t_opt_pack_section, Presence::Default},
    {"annotations", &t_pack_annotations, Presence::Default},
    {"references", &t_pack_refs, Presence::Default},
};

}  // namespace

constinit const Record kPackEntry{"PackEntry", {}, kEntryFields};
constinit const Type t_pack_entry{.k = K::Record, .rec = &kPackEntry};

}  // namespace ov::protocol::component
