// Parameters of the scalar Kalman filters: a one-dimensional filter over
// observations (transition `f`, process noise `q`, observation coefficient `h`,
// observation noise `r`, initial state `x0` and variance `p0`), a time-varying
// beta of an asset against the market, and a volatility filter. Every float is
// required except the volatility filter's initial log variance `log_var0`: left
// out or nil it holds nothing and is written as nil, its key always present. A
// noise of zero or below and series of different lengths are carried as given.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kKalmanFilter1dFields[] = {
    {"observations", &t_f64_list},
    {"f", &t_f64},
    {"q", &t_f64},
    {"h", &t_f64},
    {"r", &t_f64},
    {"x0", &t_f64},
    {"p0", &t_f64},
};
constexpr Field kKalmanBetaFields[] = {
    {"market_returns", &t_f64_list},
    {"asset_returns", &t_f64_list},
    {"q", &t_f64},
    {"r", &t_f64},
    {"beta0", &t_f64},
    {"p0", &t_f64},
};
constexpr Field kKalmanVolatilityFields[] = {
    {"returns", &t_f64_list},
    {"q", &t_f64},
    {"r", &t_f64},
    {"log_var0", &t_opt_f64, Presence::Optional},  // a repeated key is refused, nil or not
    {"p0", &t_f64},
    {"annualization", &t_f64},
};

}  // namespace

constinit const Record kFinanceKalmanFilter1d{"FinanceKalmanFilter1d", "Method", kKalmanFilter1dFields, kParams};
constinit const Record kFinanceKalmanBeta{"FinanceKalmanBeta", "Method", kKalmanBetaFields, kParams};
constinit const Record kFinanceKalmanVolatility{"FinanceKalmanVolatility", "Method", kKalmanVolatilityFields, kParams};

}  // namespace ov::protocol::finance
