// The cost model of a backtest and the Bayesian fusion request.
//
// Every float takes any number (integers converted, NaN and the infinities
// kept): priors, accuracies, Sharpe ratios and overfitting probabilities are
// the caller's own figures and are not range-checked here. `directions` maps a
// signal name to its direction as a signed 8-bit integer, held and written in
// ascending key order (a repeated key keeps its last value). Only `directions`
// is required: every other field takes its default when left out (also past
// the end of the sequence form), but nil is no stand-in for a default, and the
// canonical form spells all seven fields out.
#include "protocol/signals/signals.hpp"

namespace ov::protocol::signals {

using namespace ov::codec;

namespace {

constexpr Field kCostModelFields[] = {{"fee_bps", &t_u32}, {"slippage_bps", &t_u32}};

constexpr Field kFusionPriorFields[] = {
    {"name", &t_str}, {"directional_accuracy", &t_f64}, {"standalone_sharpe", &t_f64}, {"pbo", &t_f64},
};

constexpr Type t_fusion_prior_list{.k = K::List, .sub = &t_fusion_prior};
constexpr Type t_direction_map{.k = K::StrMap, .sub = &t_i8};

// Canonical 64-bit floats: 0.5 and 0.55 (the nearest double).
constexpr std::string_view kHalf{"\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00", 9};
constexpr std::string_view kAccuracy{"\xcb\x3f\xe1\x99\x99\x99\x99\x99\x9a", 9};
constexpr Presence D = Presence::Default;

// `priors` defaults to the empty list and `min_sharpe` to 0.0 (their types' own defaults).
constexpr Field kBayesFuseFields[] = {
    {.name = "prior", .type = &t_f64, .presence = D, .preset = kHalf},
    {.name = "priors", .type = &t_fusion_prior_list, .presence = D},
    {.name = "directions", .type = &t_direction_map},
    {.name = "min_sharpe", .type = &t_f64, .presence = D},
    {.name = "max_pbo", .type = &t_f64, .presence = D, .preset = kHalf},
    {.name = "default_weight", .type = &t_f64, .presence = D, .preset = kHalf},
    {.name = "default_accuracy", .type = &t_f64, .presence = D, .preset = kAccuracy},
};

}  // namespace

constinit const Record kCostModel{"CostModel", {}, kCostModelFields};
constinit const Type t_cost_model{.k = K::Record, .rec = &kCostModel};
constinit const Record kFusionPrior{"FusionPrior", {}, kFusionPriorFields};
constinit const Type t_fusion_prior{.k = K::Record, .rec = &kFusionPrior};
constinit const Record kBayesFuseRequest{"BayesFuseRequest", {}, kBayesFuseFields};
constinit const Type t_bayes_fuse_request{.k = K::Record, .rec = &kBayesFuseRequest};

}  // namespace ov::protocol::signals
