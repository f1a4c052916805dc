// What a decision knew of each agent-graph template it considered: the graph,
// the revision and definition digest of its library entry, its shape and, when
// known, its slot topology. The digest is any text (not checked as hex). The
// topology may be left off the end of a sequence; an absent one is left out of
// the output, never written as nil.
#include "protocol/assembly/assembly.hpp"

#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kTemplateFactsFields[] = {
    {"graph_id", &t_str},
    {"entry_revision", &t_u64},
    {"definition_digest", &t_str},
    {"shape", &agent_library::t_agent_graph_shape},
    {"topology", &agent_library::t_opt_topology_facts, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kTemplateFacts{"TemplateFacts", {}, kTemplateFactsFields};
constinit const Type t_template_facts{.k = K::Record, .rec = &kTemplateFacts};
constinit const Type t_template_facts_list{.k = K::List, .sub = &t_template_facts, .n = 8};

}  // namespace ov::protocol::assembly
