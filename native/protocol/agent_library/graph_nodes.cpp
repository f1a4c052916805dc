// What one node of an agent graph stands for, and the reference to a published
// agent graph that delegation and assembly requests carry.
//
// A node kind is externally tagged: the three control nodes (fanout, join, end)
// are bare names, the others a one-entry map from the name to their payload.
// Payload keys that name no field are skipped, unlike everywhere else in the
// library. Identifiers and digests are plain texts, resolved by whoever runs
// the graph.
#include "protocol/agent_library/agent_library.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

// Binding name -> bound component, written in ascending byte order of the
// names; a name given twice keeps its later component.
constexpr Type t_bindings{K::StrMap, &component::t_component_dependency};

constexpr Field kAgentFields[] = {
    {"agent_id", &t_str},
    {"definition_digest", &t_str},
};
constexpr Field kTemplateFields[] = {
    {"template_id", &t_str},
    {"definition_digest", &t_str},
    {"bindings", &t_bindings},
};
constexpr Field kGraphFields[] = {
    {"graph_id", &t_str},
    {"shape_digest", &t_str},
};
constexpr Field kDecisionFields[] = {
    {"decision", &component::t_component_dependency},
};

constexpr Record kAgentNode{"Agent", "AgentGraphNodeKind", kAgentFields, kSeqForm};
constexpr Record kTemplateNode{"Template", "AgentGraphNodeKind", kTemplateFields, kSeqForm};
constexpr Record kGraphNode{"Graph", "AgentGraphNodeKind", kGraphFields, kSeqForm};
constexpr Record kDecisionNode{"Decision", "AgentGraphNodeKind", kDecisionFields, kSeqForm};

constexpr Variant kNodeKinds[] = {
    {"agent", "Agent", Form::Struct, nullptr, &kAgentNode},
    {"template", "Template", Form::Struct, nullptr, &kTemplateNode},
    {"graph", "Graph", Form::Struct, nullptr, &kGraphNode},
    {"decision", "Decision", Form::Struct, nullptr, &kDecisionNode},
    {"fanout", "Fanout"},
    {"join", "Join"},
    {"end", "End"},
};

}  // namespace

constinit const Enum kAgentGraphNodeKind{"AgentGraphNodeKind", Repr::External, {}, {}, kNodeKinds};
constinit const Type t_agent_graph_node_kind{.k = K::Enum, .enm = &kAgentGraphNodeKind};

namespace {

// The revision and the work ceiling are the caller's claim, carried as given.
constexpr Field kEntryRefFields[] = {
    {"tenant_id", &t_str},
    {"graph_id", &t_str},
    {"entry_revision", &t_u64},
    {"definition_digest", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"composed_work_ceiling", &t_u64},
};

}  // namespace

constinit const Record kAgentGraphEntryRef{"AgentGraphEntryRef", {}, kEntryRefFields};
constinit const Type t_agent_graph_entry_ref{.k = K::Record, .rec = &kAgentGraphEntryRef};

}  // namespace ov::protocol::agent_library
