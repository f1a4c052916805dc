// The requests of the AgentComponent operation: publish a draft, retire a
// component, ask for a component's status for one kind of change, search a
// tenant's components, fetch a component's content. Publish, retire and status
// open with the library's mutation context; search and content name the tenant.
//
// Every request refuses keys it does not declare and may arrive as the sequence
// of its values; optional fields may be left out (also off the end of a
// sequence) and are always written, nil when absent. The receipt digest is
// carried as plain text, unchecked; the search limit and the entry revision
// are the caller's, carried as given.
#include "protocol/component/component.hpp"

#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {
constexpr Variant kStatusKinds[] = {{"publish"}, {"retire"}, {"withdraw"}, {"republish"}};
}  // namespace

constinit const Enum kAgentComponentStatusKind{"AgentComponentStatusKind", Repr::External, {}, {}, kStatusKinds};
constinit const Type t_agent_component_status_kind{.k = K::Enum, .enm = &kAgentComponentStatusKind};

namespace {

constexpr const Type& t_context = agent_library::t_agent_library_mutation_context;
constexpr Type t_opt_u32{K::Opt, &t_u32};
constexpr Type t_kinds{K::List, &t_template_param_kind};

constexpr Field kPublishFields[] = {
    {"context", &t_context},
    {"component", &t_agent_component_draft},
    {"evaluation_receipt_digest", &t_opt_str, Presence::Default},
};
constexpr Field kRetireFields[] = {
    {"context", &t_context},
    {"component_id", &t_str},
};
constexpr Field kStatusFields[] = {
    {"context", &t_context},
    {"component_id", &t_str},
    {"kind", &t_agent_component_status_kind},
};
constexpr Field kSearchFields[] = {
    {"tenant_id", &t_str},
    {"task", &t_opt_str, Presence::Default},
    {"capabilities", &t_str_list, Presence::Default},
    {"kinds", &t_kinds, Presence::Default},
    {"read_only", &t_bool, Presence::Default},
    {"limit", &t_opt_u32, Presence::Default},
    {"cursor", &t_opt_str, Presence::Default},
};
constexpr Field kContentFields[] = {
    {"tenant_id", &t_str},
    {"component_id", &t_str},
    {"entry_revision", &t_opt_u64, Presence::Default},
};

}  // namespace

constinit const Record kAgentComponentPublishRequest{"AgentComponentPublishRequest", {}, kPublishFields};
constinit const Type t_agent_component_publish_request{.k = K::Record, .rec = &kAgentComponentPublishRequest};
constinit const Record kAgentComponentRetireRequest{"AgentComponentRetireRequest", {}, kRetireFields};
constinit const Type t_agent_component_retire_request{.k = K::Record, .rec = &kAgentComponentRetireRequest};
constinit const Record kAgentComponentStatusRequest{"AgentComponentStatusRequest", {}, kStatusFields};
constinit const Type t_agent_component_status_request{.k = K::Record, .rec = &kAgentComponentStatusRequest};
constinit const Record kAgentComponentSearchRequest{"AgentComponentSearchRequest", {}, kSearchFields};
constinit const Type t_agent_component_search_request{.k = K::Record, .rec = &kAgentComponentSearchRequest};
constinit const Record kAgentComponentContentRequest{"AgentComponentContentRequest", {}, kContentFields};
constinit const Type t_agent_component_content_request{.k = K::Record, .rec = &kAgentComponentContentRequest};

}  // namespace ov::protocol::component
