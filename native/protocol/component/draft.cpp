// The description of one agent component offered for publication: what it is
// (id, kind, version, content digest and reference), what it does and needs
// (facts, capabilities, dependencies, classification, attributes, summary),
// where it comes from (provenance) and under which governance context it is
// published (tenant, actor scope, purpose, policy digest, source revision).
//
// No text of a draft is checked for length, alphabet or form, digests included,
// and no list or map has a cap; the draft's kind and the variant of its facts
// are not compared. Every field is written, the defaults included (nil for no
// content reference, empty lists and map).
//
// The provenance is tagged by "origin"; its variants skip keys they do not
// declare, while the MCP server's dependency refuses them.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

// ---- provenance

namespace {

constexpr Field kSourcePackageFields[] = {
    {"package_id", &t_str},
    {"package_version", &t_str},
};
constexpr Field kMcpServerFields[] = {
    {"server", &t_component_dependency},
    {"upstream_name", &t_str},
};
constexpr Record kSourcePackage{"SourcePackage", "ComponentProvenance", kSourcePackageFields, kSeqForm};
constexpr Record kMcpServer{"McpServer", "ComponentProvenance", kMcpServerFields, kSeqForm};

constexpr Variant kOrigins[] = {
    {"native", "Native"},
    {"source_package", "SourcePackage", Form::Struct, nullptr, &kSourcePackage},
    {"mcp_server", "McpServer", Form::Struct, nullptr, &kMcpServer},
};

}  // namespace

constinit const Enum kComponentProvenance{"ComponentProvenance", Repr::Internal, "origin", {}, kOrigins};
constinit const Type t_component_provenance{.k = K::Enum, .enm = &kComponentProvenance};

// ---- the draft

namespace {

// A sequence may stop before a defaulted field only where no required field
// follows, so in practice it holds all twenty.
constexpr Field kDraftFields[] = {
    {"component_id", &t_str},
    {"kind", &t_template_param_kind},
    {"version", &t_str},
    {"content_digest", &t_str},
    {"content_ref", &t_opt_str, Presence::Default},
    {"facts", &t_agent_component_facts},
    {"provenance", &t_component_provenance},
    {"summary", &t_str},
    {"classification", &t_str_list, Presence::Default},
    {"requires", &t_component_dependency_list, Presence::Default},
    {"declared_capabilities", &t_str_list, Presence::Default},
    {"required_capabilities", &t_str_list, Presence::Default},
    {"declared_required_capabilities", &t_str_list, Presence::Default},
    {"attributes", &t_str_map, Presence::Default},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"source_revision", &t_str},
    {"source_revision_digest", &t_str},
};

}  // namespace

constinit const Record kAgentComponentDraft{"AgentComponentDraft", {}, kDraftFields};
constinit const Type t_agent_component_draft{.k = K::Record, .rec = &kAgentComponentDraft};

}  // namespace ov::protocol::component
