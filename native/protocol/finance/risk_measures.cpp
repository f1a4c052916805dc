// Parameters of the return risk measures. No default exists for a confidence
// level, target, risk-free rate or simulation count, and none is range-checked
// (a confidence of 1.5 or a negative deviation is carried as given). Operations
// of one shape share a field table and keep a record each, so a refusal names
// its own operation while the params bytes are the same.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

// FinanceVar, FinanceCvar.
constexpr Field kReturnsConfidenceFields[] = {
    {"returns", &t_f64_list},
    {"confidence", &t_f64},
};
// FinanceMaxDrawdown, FinanceDrawdownSeries.
constexpr Field kReturnsFields[] = {{"returns", &t_f64_list}};
constexpr Field kDownsideDeviationFields[] = {
    {"returns", &t_f64_list},
    {"target", &t_f64},
};
constexpr Field kRiskMetricsFields[] = {
    {"returns", &t_f64_list},
    {"risk_free_rate", &t_f64},
};
constexpr Field kMonteCarloVarFields[] = {
    {"mean", &t_f64},
    {"std_dev", &t_f64},
    {"n_simulations", &t_usize},
    {"confidence", &t_f64},
};

}  // namespace

constinit const Record kFinanceVar{"FinanceVar", "Method", kReturnsConfidenceFields, kParams};
constinit const Record kFinanceCvar{"FinanceCvar", "Method", kReturnsConfidenceFields, kParams};
constinit const Record kFinanceMaxDrawdown{"FinanceMaxDrawdown", "Method", kReturnsFields, kParams};
constinit const Record kFinanceDrawdownSeries{"FinanceDrawdownSeries", "Method", kReturnsFields, kParams};
constinit const Record kFinanceDownsideDeviation{"FinanceDownsideDeviation", "Method", kDownsideDeviationFields, kParams};
constinit const Record kFinanceRiskMetrics{"FinanceRiskMetrics", "Method", kRiskMetricsFields, kParams};
constinit const Record kFinanceMonteCarloVar{"FinanceMonteCarloVar", "Method", kMonteCarloVarFields, kParams};

}  // namespace ov::protocol::finance
