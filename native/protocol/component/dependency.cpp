// A reference to a published component: its id, its kind and the digest of its
// definition. The digest is carried as text, unchecked.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {
constexpr Variant kKinds[] = {
    {"model_profile"}, {"system_prompt"}, {"tool"}, {"toolset"}, {"mcp_server"}, {"mcp_prompt"},
    {"mcp_resource"}, {"skill"}, {"ontology"}, {"schema"}, {"output_validator"}, {"predicate"},
    {"shapes"}, {"a2a_agent_card"}, {"decision_record"}, {"decision_policy"}, {"decision_head"},
    {"feature_schema"}, {"rubric"}, {"nl_template"}, {"guardrail_rule"},
};
}  // namespace

constinit const Enum kTemplateParamKind{"TemplateParamKind", Repr::External, {}, {}, kKinds};
constinit const Type t_template_param_kind{.k = K::Enum, .enm = &kTemplateParamKind};

namespace {
constexpr Field kDependencyFields[] = {
    {"component_id", &t_str},
    {"kind", &t_template_param_kind},
    {"definition_digest", &t_str},
};
}  // namespace

constinit const Record kComponentDependency{"ComponentDependency", {}, kDependencyFields};
constinit const Type t_component_dependency{.k = K::Record, .rec = &kComponentDependency};
constinit const Type t_component_dependency_list{K::List, &t_component_dependency};

}  // namespace ov::protocol::component
