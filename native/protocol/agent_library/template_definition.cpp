// A template: a library entry draft with named parameters, each expecting a
// component of one kind. Only the forms of the fields are checked: parameter
// names may repeat or be empty, `replaces` need not name anything in the base
// draft, the parameter list keeps its order and has no cap, and the draft's
// tenant, scope, purpose and policy digest are not compared with the base's or
// with the mutation context of the request that carries it.
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {
constexpr Field kParamFields[] = {
    {"name", &t_str},
    {"replaces", &t_str},
    {"kind", &component::t_template_param_kind},
    {"required", &t_bool},
    {"summary", &t_str},
};
}  // namespace

constinit const Record kTemplateParam{"TemplateParam", {}, kParamFields};
constinit const Type t_template_param{.k = K::Record, .rec = &kTemplateParam};

namespace {
constexpr Type t_template_params{K::List, &t_template_param};

constexpr Field kDraftFields[] = {
    {"template_id", &t_str},
    {"version", &t_str},
    {"base", &t_agent_library_entry_draft},
    {"params", &t_template_params},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
};
}  // namespace

constinit const Record kAgentTemplateDraft{"AgentTemplateDraft", {}, kDraftFields};
constinit const Type t_agent_template_draft{.k = K::Record, .rec = &kAgentTemplateDraft};

}  // namespace ov::protocol::agent_library
