// The request of AgentAssemble: one tenant's requirements, the library scope to
// draw candidates from, up to eight agent-graph entries as templates, the
// decision policy wanted and an optional budget for the solver.
#include "protocol/assembly/assembly.hpp"

#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kBudgetFields[] = {
    {"node_budget", &t_u64},
    {"max_why_not_per_slot", &t_u8},
};

}  // namespace

constinit const Record kSolverBudget{"SolverBudget", {}, kBudgetFields};
constinit const Type t_solver_budget{.k = K::Record, .rec = &kSolverBudget};

namespace {

constexpr Type t_templates{.k = K::List, .sub = &agent_library::t_agent_graph_entry_ref, .n = 8};
constexpr Type t_opt_solver_budget{.k = K::Opt, .sub = &t_solver_budget};

// A sequence may stop before `templates` only if it also stops before `policy`,
// which is required: a three-element sequence is refused at position 4.
constexpr Field kRequestFields[] = {
    {"tenant_id", &t_str},
    {"requirements", &t_assembly_requirements},
    {"candidates", &t_library_candidate_scope},
    {"templates", &t_templates, Presence::Default},
    {"policy", &t_decision_policy_ref},
    {"solver", &t_opt_solver_budget, Presence::Default},
};

constexpr Field kParamsFields[] = {{"request", &t_assembly_request}};

}  // namespace

constinit const Record kAssemblyRequest{"AssemblyRequest", {}, kRequestFields};
constinit const Type t_assembly_request{.k = K::Record, .rec = &kAssemblyRequest};
constinit const Record kAgentAssemble{"AgentAssemble", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::assembly
