// Parameters of the mean-reversion and regime-transition operations: pairs
// trading, the augmented Dickey-Fuller test, Ornstein-Uhlenbeck calibration and
// thresholds, the Markov transition matrix and spread reversion. Counts
// (`lookback`, `max_lag`, `n_states`, `window`, each state number) are unsigned
// over the full range, 0 included. Nothing relates one field to another: the
// two price series may differ in length, `max_lag` may exceed the series, and
// a state number is not compared with `n_states`.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kPairsTradingFields[] = {
    {"prices_a", &t_f64_list},
    {"prices_b", &t_f64_list},
    {"lookback", &t_usize},
};
constexpr Field kAdfTestFields[] = {
    {"series", &t_f64_list},
    {"max_lag", &t_usize},
};
constexpr Field kOuCalibrateFields[] = {
    {"spread", &t_f64_list},
    {"dt", &t_f64},
};
// The process's speed, mean, volatility and equilibrium volatility, and the
// cost of a round trip; no sign or range is checked.
constexpr Field kOuOptimalThresholdsFields[] = {
    {"theta", &t_f64},
    {"mu", &t_f64},
    {"sigma", &t_f64},
    {"sigma_eq", &t_f64},
    {"cost", &t_f64},
};
constexpr Field kMarkovTransitionMatrixFields[] = {
    {"states", &t_usize_list},
    {"n_states", &t_usize},
};
constexpr Field kSpreadReversionFields[] = {
    {"bid_px", &t_f64_list},
    {"ask_px", &t_f64_list},
    {"window", &t_usize},
};

}  // namespace

constinit const Record kFinancePairsTrading{"FinancePairsTrading", "Method", kPairsTradingFields, kParams};
constinit const Record kFinanceAdfTest{"FinanceAdfTest", "Method", kAdfTestFields, kParams};
constinit const Record kFinanceOuCalibrate{"FinanceOuCalibrate", "Method", kOuCalibrateFields, kParams};
constinit const Record kFinanceOuOptimalThresholds{"FinanceOuOptimalThresholds", "Method",
                                                   kOuOptimalThresholdsFields, kParams};
constinit const Record kFinanceMarkovTransitionMatrix{"FinanceMarkovTransitionMatrix", "Method",
                                                      kMarkovTransitionMatrixFields, kParams};
constinit const Record kFinanceSpreadReversion{"FinanceSpreadReversion", "Method", kSpreadReversionFields, kParams};

}  // namespace ov::protocol::finance
