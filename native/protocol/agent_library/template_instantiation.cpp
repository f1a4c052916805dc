// Making an agent from a template: the instantiate request (tenant, template,
// optionally the revision of the template's library entry, the agent to make and
// the components that fill the bindings) and the reference an entry keeps to the
// template it came from. Identifiers and digests are texts taken as given; no
// binding name is matched against the template's parameters and no revision is
// looked up.
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

// Binding names are kept once each, in ascending byte order; the last of two
// equal names wins. No bound of its own on the number of entries.
constinit const Type t_component_bindings{K::StrMap, &component::t_component_dependency};

namespace {

// `entry_revision` may be missing or nil (none); in the sequence form it keeps
// its place, so a sequence short of `agent_id` is refused at position 3.
// `bindings` missing is the empty map (a sequence of four elements has none).
constexpr Field kInstantiateFields[] = {
    {"tenant_id", &t_str},
    {"template_id", &t_str},
    {"entry_revision", &t_opt_u64, Presence::Default},
    {"agent_id", &t_str},
    {"bindings", &t_component_bindings, Presence::Default},
};

// Every field required: an empty bindings map must still be given.
constexpr Field kInstanceRefFields[] = {
    {"template_id", &t_str},
    {"entry_revision", &t_u64},
    {"definition_digest", &t_str},
    {"bindings", &t_component_bindings},
};

}  // namespace

constinit const Record kAgentTemplateInstantiateRequest{"AgentTemplateInstantiateRequest", {}, kInstantiateFields};
constinit const Type t_agent_template_instantiate_request{.k = K::Record, .rec = &kAgentTemplateInstantiateRequest};

constinit const Record kTemplateInstanceRef{"TemplateInstanceRef", {}, kInstanceRefFields};
constinit const Type t_template_instance_ref{.k = K::Record, .rec = &kTemplateInstanceRef};
constinit const Type t_opt_template_instance_ref{K::Opt, &t_template_instance_ref};

}  // namespace ov::protocol::agent_library
