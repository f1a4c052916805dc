// Parameters of position sizing by the Kelly criterion and by a posterior
// distribution. No float is range-checked (a level outside 0..1, a negative
// `alpha` or a fraction above 1 is carried as given) and the counts
// (`n_quadrature`, `n_simulations`) and the `seed` take the full unsigned range,
// 0 included. `seed` names its type "u64" in refusals, the counts "usize".
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kKellyFractionFields[] = {
    {"q", &t_f64},
    {"c", &t_f64},
    {"fraction", &t_f64},
};
constexpr Field kBayesianKellyFields[] = {
    {"alpha", &t_f64},
    {"beta", &t_f64},
    {"c", &t_f64},
    {"n_quadrature", &t_usize},
};
constexpr Field kPosteriorCredibleIntervalFields[] = {
    {"alpha", &t_f64},
    {"beta", &t_f64},
    {"level", &t_f64},
};
// `p`: the probability of a win, `b`: the net odds.
constexpr Field kEmpiricalKellyFields[] = {
    {"p", &t_f64},
    {"b", &t_f64},
    {"historical_returns", &t_f64_list},
    {"n_simulations", &t_usize},
    {"seed", &t_u64},  // client-chosen, carried as given
};

}  // namespace

constinit const Record kFinanceKellyFraction{"FinanceKellyFraction", "Method", kKellyFractionFields, kParams};
constinit const Record kFinanceBayesianKelly{"FinanceBayesianKelly", "Method", kBayesianKellyFields, kParams};
constinit const Record kFinancePosteriorCredibleInterval{"FinancePosteriorCredibleInterval", "Method",
                                                         kPosteriorCredibleIntervalFields, kParams};
constinit const Record kFinanceEmpiricalKelly{"FinanceEmpiricalKelly", "Method", kEmpiricalKellyFields, kParams};

}  // namespace ov::protocol::finance
