// Agent graphs: nodes of the seven kinds, edges that may carry a condition, an
// entry node and an iteration bound, proposed for publication as a draft that
// adds the graph's id and version, the tenant, scope, purpose and policy digest
// it is proposed under, and optional synthesis evidence and topology facts.
//
// Nothing relates one field to another: node ids may repeat, the entry node and
// the ends of an edge need name no node, both lists may be empty and have no
// cap, and the draft's tenant is not compared with the request's context.
// Optional values at the end of a sequence may be left off; they are written
// as nil, except the draft's topology, which is left out when absent.
#include "protocol/agent_library/agent_library.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

constexpr Type t_opt_dependency{K::Opt, &component::t_component_dependency};

constexpr Field kEdgeFields[] = {
    {"from", &t_str},
    {"to", &t_str},
    {"condition", &t_opt_dependency, Presence::Default},
};
constexpr Field kNodeFields[] = {
    {"node_id", &t_str},
    {"kind", &t_agent_graph_node_kind},
    {"deps_contract", &t_opt_dependency, Presence::Default},
    {"output_contract", &t_opt_dependency, Presence::Default},
};

}  // namespace

constinit const Record kAgentGraphEdge{"AgentGraphEdge", {}, kEdgeFields};
constinit const Type t_agent_graph_edge{.k = K::Record, .rec = &kAgentGraphEdge};
constinit const Record kAgentGraphNode{"AgentGraphNode", {}, kNodeFields};
constinit const Type t_agent_graph_node{.k = K::Record, .rec = &kAgentGraphNode};

namespace {

constexpr Type t_nodes{K::List, &t_agent_graph_node};
constexpr Type t_edges{K::List, &t_agent_graph_edge};

constexpr Field kShapeFields[] = {
    {"entry_node", &t_str},
    {"nodes", &t_nodes},
    {"edges", &t_edges},
    {"max_iterations", &t_u32},
};

}  // namespace

constinit const Record kAgentGraphShape{"AgentGraphShape", {}, kShapeFields};
constinit const Type t_agent_graph_shape{.k = K::Record, .rec = &kAgentGraphShape};

namespace {

constexpr Field kDraftFields[] = {
    {"graph_id", &t_str},
    {"version", &t_str},
    {"shape", &t_agent_graph_shape},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"synthesis_evidence", &t_opt_dependency, Presence::Default},
    {"topology", &t_opt_topology_facts, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kAgentGraphDraft{"AgentGraphDraft", {}, kDraftFields};
constinit const Type t_agent_graph_draft{.k = K::Record, .rec = &kAgentGraphDraft};

}  // namespace ov::protocol::agent_library
