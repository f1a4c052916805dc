// What a constraint-resolved decision was computed from, frozen beside it: the
// assembly request, the candidates and what was known of each, the policy, the
// digests of the ontology, policy and catalog in force, the solver and its node
// budget, the candidate templates and, when topology planning took part, its
// inputs. Also the bounded typed-parameter list that decide requests and
// statistical inputs carry.
//
// The digests are plain texts: nothing here recomputes or compares them.
#include "protocol/decision/decision.hpp"

#include "protocol/assembly/assembly.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// The algorithm has one name only; it is always written.
constexpr Field kSolverIdentityFields[] = {
    {"algorithm", &solver::t_solver_algorithm},
    {"node_budget", &t_u64},
};

}  // namespace

constinit const Record kSolverIdentity{"SolverIdentity", {}, kSolverIdentityFields};
constinit const Type t_solver_identity{.k = K::Record, .rec = &kSolverIdentity};
constinit const Type t_typed_param_list{.k = K::List, .sub = &query_lang::t_typed_param, .n = 64};

namespace {

// The first seven are required; a sequence of seven leaves the templates empty
// and the topology none. Templates are always written, the topology only when
// planning took part.
constexpr Field kInputsFields[] = {
    {"request", &assembly::t_assembly_request},
    {"candidates", &assembly::t_candidate_facts_list},
    {"ontology_digest", &t_str},
    {"policy", &t_decision_policy},
    {"policy_digest", &t_str},
    {"catalog_digest", &t_str},
    {"solver", &t_solver_identity},
    {"templates", &assembly::t_template_facts_list, Presence::Default},
    {"topology", &assembly::t_opt_topology_inputs, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kDecisionInputs{"DecisionInputs", {}, kInputsFields};
constinit const Type t_decision_inputs{.k = K::Record, .rec = &kDecisionInputs};

}  // namespace ov::protocol::decision
