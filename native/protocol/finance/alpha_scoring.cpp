// Parameters of alpha combination and forecast scoring: the information ratio,
// the effective number of independent series, the alpha combination engine, the
// Brier score and the convergence gate. `n_independent` is a float (an integer
// on the wire is written back as a float); `lookback` and `min_agree` are counts
// over the full unsigned range, 0 included. Nothing relates one field to
// another: forecasts and outcomes may differ in length, `min_agree` may exceed
// the number of strengths, a returns matrix may be ragged or empty.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kInformationRatioFields[] = {
    {"ic", &t_f64},
    {"n_independent", &t_f64},
};
constexpr Field kEffectiveIndependentNFields[] = {{"returns_matrix", &t_f64_rows}};
constexpr Field kAlphaCombinationEngineFields[] = {
    {"returns_matrix", &t_f64_rows},
    {"lookback", &t_usize},
};
constexpr Field kBrierScoreFields[] = {
    {"forecasts", &t_f64_list},
    {"outcomes", &t_f64_list},
};
constexpr Field kConvergenceGateFields[] = {
    {"strengths", &t_f64_list},
    {"strong_threshold", &t_f64},
    {"min_agree", &t_usize},
};

}  // namespace

constinit const Record kFinanceInformationRatio{"FinanceInformationRatio", "Method", kInformationRatioFields, kParams};
constinit const Record kFinanceEffectiveIndependentN{"FinanceEffectiveIndependentN", "Method",
                                                     kEffectiveIndependentNFields, kParams};
constinit const Record kFinanceAlphaCombinationEngine{"FinanceAlphaCombinationEngine", "Method",
                                                      kAlphaCombinationEngineFields, kParams};
constinit const Record kFinanceBrierScore{"FinanceBrierScore", "Method", kBrierScoreFields, kParams};
constinit const Record kFinanceConvergenceGate{"FinanceConvergenceGate", "Method", kConvergenceGateFields, kParams};

}  // namespace ov::protocol::finance
