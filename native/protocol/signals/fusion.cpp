// The cost model of a backtest and the Bayesian fusion request.
//
// Every float takes any number (integers converted, NaN and the infinities
// kept): priors, accuracies, Sharpe ratios and overfitting probabilities are
// the caller's own figures and are not range-checked here. `directions` maps a
// signal name to its direction as a signed 8-bit integer, held and written in
// ascending key order (a repeated key keeps its last value).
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

constexpr Field kBayesFuseFields[] = {
    {"prior", &t_f64},      {"priors", &t_fusion_prior_list}, {"directions", &t_direction_map},
    {"min_sharpe", &t_f64}, {"max_pbo", &t_f64},              {"default_weight", &t_f64},
    {"default_accuracy", &t_f64},
};

}  // namespace

constinit const Record kCostModel{"CostModel", {}, kCostModelFields};
constinit const Type t_cost_model{.k = K::Record, .rec = &kCostModel};
constinit const Record kFusionPrior{"FusionPrior", {}, kFusionPriorFields};
constinit const Type t_fusion_prior{.k = K::Record, .rec = &kFusionPrior};
constinit const Record kBayesFuseRequest{"BayesFuseRequest", {}, kBayesFuseFields};
constinit const Type t_bayes_fuse_request{.k = K::Record, .rec = &kBayesFuseRequest};

}  // namespace ov::protocol::signals
