// Causal questions over a model of structural equations (an estimate under
// intervention or observation, a counterfactual given the observed values) and
// the impact of an intervention on a series against a control series.
//
// The model is the list `variables`, one equation per variable: its id, its
// weighted parents, a bias and a noise variance. Nothing relates the equations
// (ids may repeat, a parent need not be defined, cycles are carried). An
// equation is a map (keys that name no field, and indexes past the fourth,
// skipped with their values) or the sequence of its four values.
#include "protocol/analytics/analytics.hpp"
#include "protocol/finance/finance.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;

namespace {

constexpr Field kStructuralEquationFields[] = {
    {"id", &t_str},
    {"parents", &analytics::t_weighted_name_list},  // [name, f64 weight] pairs, order and repeats kept
    {"bias", &t_f64},
    {"noise_var", &t_f64},
};

// Named values of variables: one entry per name, the last of a repeated name
// kept, written in ascending byte order of the names.
constexpr Type t_variable_values{K::StrMap, &t_f64};

// The two modes carry nothing; unlike the algorithm names of the mining
// operations they are capitalised on the wire.
constexpr Variant kCausalModes[] = {{"Intervene"}, {"Observe"}};

}  // namespace

constinit const Record kStructuralEquationWire{"StructuralEquationWire", {}, kStructuralEquationFields, kSeqForm};
constinit const Type t_structural_equation{.k = K::Record, .rec = &kStructuralEquationWire};
constinit const Type t_structural_equations{K::List, &t_structural_equation};
constinit const Enum kCausalMode{"CausalMode", Repr::External, {}, {}, kCausalModes};
constinit const Type t_causal_mode{K::Enum, nullptr, 0, {}, nullptr, &kCausalMode};

namespace {

// Every field of the two causal questions is required.
constexpr Field kCausalEstimateFields[] = {
    {"variables", &t_structural_equations},
    {"do_values", &t_variable_values},
    {"mode", &t_causal_mode},
};
constexpr Field kCausalCounterfactualFields[] = {
    {"variables", &t_structural_equations},
    {"actual", &t_variable_values},
    {"do_values", &t_variable_values},
};
// Every field defaulted: an empty map asks about empty series from position 0.
// The series may differ in length and the index need not fall inside them.
constexpr Field kMineCausalImpactFields[] = {
    defaulted("series", finance::t_f64_list),
    defaulted("control", finance::t_f64_list),
    defaulted("intervention_index", t_usize),
    defaulted("series_id", t_str),
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kCausalEstimate{"CausalEstimate", "Method", kCausalEstimateFields, kParams};
constinit const Record kCausalCounterfactual{"CausalCounterfactual", "Method", kCausalCounterfactualFields, kParams};
constinit const Record kMineCausalImpact{"MineCausalImpact", "Method", kMineCausalImpactFields, kParams};

}  // namespace ov::protocol::mining
