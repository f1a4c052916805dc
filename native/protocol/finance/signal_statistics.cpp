// Parameters of the signal statistics operations. Counts (states, iterations,
// lookback, window) are unsigned over the full range, 0 included; a half-life
// and a tolerance are floats. Lists of rows may be ragged or empty, and no
// length is compared with another (weights with signals, a signal with its
// forward returns, a lookback with its series).
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kDetectRegimesFields[] = {
    {"observations", &t_f64_list},
    {"n_states", &t_usize},
    {"max_iter", &t_usize},
    {"tol", &t_f64},
};
constexpr Field kSignalDecayFields[] = {
    {"signal", &t_f64_list},
    {"half_life", &t_f64},
};
constexpr Field kCombineAlphasFields[] = {
    {"signals", &t_f64_rows},
    {"weights", &t_f64_list},
};
constexpr Field kCrossSectionalRankFields[] = {{"cross_section", &t_f64_rows}};
constexpr Field kMomentumFields[] = {
    {"prices", &t_f64_list},
    {"lookback", &t_usize},
};
constexpr Field kMeanReversionFields[] = {
    {"values", &t_f64_list},
    {"window", &t_usize},
};
constexpr Field kInformationCoefficientFields[] = {
    {"signal", &t_f64_list},
    {"forward_returns", &t_f64_list},
};

}  // namespace

constinit const Record kFinanceDetectRegimes{"FinanceDetectRegimes", "Method", kDetectRegimesFields, kParams};
constinit const Record kFinanceSignalDecay{"FinanceSignalDecay", "Method", kSignalDecayFields, kParams};
constinit const Record kFinanceCombineAlphas{"FinanceCombineAlphas", "Method", kCombineAlphasFields, kParams};
constinit const Record kFinanceCrossSectionalRank{"FinanceCrossSectionalRank", "Method", kCrossSectionalRankFields, kParams};
constinit const Record kFinanceMomentum{"FinanceMomentum", "Method", kMomentumFields, kParams};
constinit const Record kFinanceMeanReversion{"FinanceMeanReversion", "Method", kMeanReversionFields, kParams};
constinit const Record kFinanceInformationCoefficient{"FinanceInformationCoefficient", "Method",
                                                      kInformationCoefficientFields, kParams};

}  // namespace ov::protocol::finance
