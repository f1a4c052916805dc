// The `Solve` operation: one model to solve under an optional configuration.
//
// A model is its variables (any texts, repeats and the empty list allowed), its
// labelled constraints and its objective levels. A configuration is carried
// exactly as read: its ranges are checked only where a certificate embeds one.
// A missing or nil `config` is written back as nil under its key.
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr Field kModelFields[] = {
    {"variables", &t_str_list},
    {"constraints", &t_constraint_spec_list},
    {"objective", &t_objective_level_spec_list},
};

constexpr Type t_opt_solver_config{.k = K::Opt, .sub = &t_solver_config_spec};

// A one-element sequence holds the model alone.
constexpr Field kSolveRequestFields[] = {
    {"model", &t_model_spec},
    {"config", &t_opt_solver_config, Presence::Default},
};

constexpr Field kSolveFields[] = {{"request", &t_solve_request}};

}  // namespace

constinit const Record kModelSpec{"ModelSpec", {}, kModelFields};
constinit const Record kSolveRequest{"SolveRequest", {}, kSolveRequestFields};
// Params: a map only, unknown keys refused.
constinit const Record kSolve{"Solve", "Method", kSolveFields, kDenyUnknown};

constinit const Type t_model_spec{.k = K::Record, .rec = &kModelSpec};
constinit const Type t_solve_request{.k = K::Record, .rec = &kSolveRequest};

}  // namespace ov::protocol::solver
