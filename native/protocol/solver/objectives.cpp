// The objective of a solve model: levels in the order given, each a labelled
// list of terms that weight one variable by a coefficient, known or explicitly
// unknown. What an unknown coefficient means is the solver's business.
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

// `known` carries the term's weight; `unknown` says it has none yet.
constexpr Variant kCoefficients[] = {
    {"known", {}, Form::Newtype, &t_i64},
    {"unknown"},
};

constexpr Field kObjectiveTermFields[] = {
    {"var", &t_u32},
    {"coefficient", &t_objective_coefficient},
};

constexpr Field kObjectiveLevelFields[] = {
    {"label", &t_str},
    {"terms", &t_objective_term_list},
};

}  // namespace

constinit const Enum kObjectiveCoefficient{"ObjectiveCoefficient", Repr::External, {}, {}, kCoefficients};
constinit const Record kObjectiveTerm{"ObjectiveTerm", {}, kObjectiveTermFields};
constinit const Record kObjectiveLevelSpec{"ObjectiveLevelSpec", {}, kObjectiveLevelFields};

constinit const Type t_objective_coefficient{.k = K::Enum, .enm = &kObjectiveCoefficient};
constinit const Type t_objective_term{.k = K::Record, .rec = &kObjectiveTerm};
constinit const Type t_objective_term_list{.k = K::List, .sub = &t_objective_term};
constinit const Type t_objective_level_spec{.k = K::Record, .rec = &kObjectiveLevelSpec};
constinit const Type t_objective_level_spec_list{.k = K::List, .sub = &t_objective_level_spec};

}  // namespace ov::protocol::solver
