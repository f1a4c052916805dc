// The solver certificate: which model was solved, by which algorithm under
// which configuration, how the search ended, the best assignment found, the
// proven lower bound, the proof of that bound and the nodes expanded.
//
// Inside a certificate the configuration must lie within the solver's ranges
// (see config.cpp); the check runs as soon as `config` is read, before any later key.
#include <string>

#include "codec/node.hpp"
#include "msgpack/digest.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

// The model digest: text (or bytes holding UTF-8) of exactly 64 lowercase hex digits.
bool hex_digest(Node& n, Ctx& c) {
  if (!ov::mp::parse_hex32(n.s)) return c.err.fail(std::string(ov::mp::kHex32Error));
  return true;
}

constexpr Type t_model_digest{.k = K::Str, .check = &hex_digest};
constexpr Type t_u32_list{.k = K::List, .sub = &t_u32};
constexpr Type t_bool_list{.k = K::List, .sub = &t_bool};
constexpr Type t_opt_incumbent{.k = K::Opt, .sub = &t_incumbent};
constexpr Type t_opt_canon_int{.k = K::Opt, .sub = &t_canon_int};

constexpr Variant kAlgorithms[] = {{"depth_first_dual_ascent", "DepthFirstDualAscent"}};

constexpr Field kNodesExpanded[] = {{"nodes_expanded", &t_u64}};
constexpr Field kGap[] = {{"gap", &t_canon_int}};
constexpr Field kCore[] = {{"core", &t_u32_list}};
constexpr Record kOptimalBySearch{"OptimalByDeterministicSearch", "SolveStatus", kNodesExpanded};
constexpr Record kFeasibleWithGap{"FeasibleWithGap", "SolveStatus", kGap};
constexpr Record kInfeasible{"Infeasible", "SolveStatus", kCore};
constexpr Record kInfeasibleBySearch{"InfeasibleByDeterministicSearch", "SolveStatus", kNodesExpanded};

constexpr Variant kStatuses[] = {
    {"optimal", "Optimal"},
    {"optimal_by_deterministic_search", "OptimalByDeterministicSearch", Form::Struct, nullptr, &kOptimalBySearch},
    {"feasible_with_gap", "FeasibleWithGap", Form::Struct, nullptr, &kFeasibleWithGap},
    {"infeasible", "Infeasible", Form::Struct, nullptr, &kInfeasible},
    {"infeasible_by_deterministic_search", "InfeasibleByDeterministicSearch", Form::Struct, nullptr,
     &kInfeasibleBySearch},
    {"budget_exhausted", "BudgetExhausted"},
};

constexpr Field kLevelValueFields[] = {
    {"known", &t_canon_int},
    {"unknown_selected", &t_u32},
};

constexpr Field kObjectiveValueFields[] = {
    {"levels", &t_level_value_list},
    {"scalar", &t_canon_int},
};

constexpr Field kIncumbentFields[] = {
    {"selected", &t_bool_list},
    {"objective", &t_objective_value},
};

// Absent optionals are written as nil under their key, never left out.
constexpr Field kCertificateFields[] = {
    {"model_digest", &t_model_digest},
    {"algorithm", &t_solver_algorithm},
    {"config", &t_certified_solver_config},
    {"status", &t_solve_status},
    {"incumbent", &t_opt_incumbent, Presence::Optional},
    {"lower_bound", &t_opt_canon_int, Presence::Optional},
    {"proof", &t_bound_proof},
    {"nodes_expanded", &t_u64},
};

}  // namespace

// Both also take a bare variant index where the name stands: 0 is the algorithm,
// or `optimal`; the index of a variant with a payload is then refused as unit.
constinit const Enum kSolverAlgorithm{"SolverAlgorithm", Repr::External, {}, {}, kAlgorithms,
                                      kEnumDenyUnknownKeys | kEnumTagIdentifier};
constinit const Enum kSolveStatus{"SolveStatus", Repr::External, {}, {}, kStatuses,
                                  kEnumDenyUnknownKeys | kEnumTagIdentifier};
constinit const Record kLevelValue{"LevelValue", {}, kLevelValueFields};
constinit const Record kObjectiveValue{"ObjectiveValue", {}, kObjectiveValueFields};
constinit const Record kIncumbent{"Incumbent", {}, kIncumbentFields};
constinit const Record kCertificate{"Certificate", {}, kCertificateFields};

constinit const Type t_solver_algorithm{.k = K::Enum, .enm = &kSolverAlgorithm};
constinit const Type t_solve_status{.k = K::Enum, .enm = &kSolveStatus};
constinit const Type t_level_value{.k = K::Record, .rec = &kLevelValue};
constinit const Type t_level_value_list{.k = K::List, .sub = &t_level_value};
constinit const Type t_objective_value{.k = K::Record, .rec = &kObjectiveValue};
constinit const Type t_incumbent{.k = K::Record, .rec = &kIncumbent};
constinit const Type t_certificate{.k = K::Record, .rec = &kCertificate};

}  // namespace ov::protocol::solver
