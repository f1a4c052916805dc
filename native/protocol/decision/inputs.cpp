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

}  // namespace ov::protocol::decision
