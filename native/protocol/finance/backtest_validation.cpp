// Parameters of backtest validation: combinatorial purged cross-validation, the
// deflated Sharpe ratio, the probability of backtest overfitting and the
// Diebold-Mariano test. Counts take the full unsigned range, 0 included, and
// none is compared with another (`n_test_groups` may exceed `n_groups`, the
// groups the samples). The two loss series may differ in length; the in-sample
// and out-of-sample matrices may differ in rows and be ragged or empty. The
// observed Sharpe ratio and the trial count are the caller's, never recomputed.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kPurgedCpcvFields[] = {
    {"n_samples", &t_usize},
    {"n_groups", &t_usize},
    {"n_test_groups", &t_usize},
    {"purge_window", &t_usize},
    {"embargo", &t_usize},
};
constexpr Field kDeflatedSharpeFields[] = {
    {"observed_sr", &t_f64},
    {"n_trials", &t_usize},
    {"sr_returns", &t_f64_list},
};
constexpr Field kProbabilityBacktestOverfitFields[] = {
    {"insample", &t_f64_rows},
    {"oos", &t_f64_rows},
};
// `h`: the forecast horizon.
constexpr Field kDieboldMarianoFields[] = {
    {"losses_a", &t_f64_list},
    {"losses_b", &t_f64_list},
    {"h", &t_usize},
};

}  // namespace

constinit const Record kFinancePurgedCpcv{"FinancePurgedCpcv", "Method", kPurgedCpcvFields, kParams};
constinit const Record kFinanceDeflatedSharpe{"FinanceDeflatedSharpe", "Method", kDeflatedSharpeFields, kParams};
constinit const Record kFinanceProbabilityBacktestOverfit{"FinanceProbabilityBacktestOverfit", "Method",
                                                          kProbabilityBacktestOverfitFields, kParams};
constinit const Record kFinanceDieboldMariano{"FinanceDieboldMariano", "Method", kDieboldMarianoFields, kParams};

}  // namespace ov::protocol::finance
