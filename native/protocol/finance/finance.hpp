// Parameters of the finance operations: portfolio construction, return risk
// measures, signal statistics, forensic accounting and the rest of the
// stateless finance requests.
//
// Every params record follows one rule set: it is read from a map only (never
// from the sequence of its values), keys are texts, bytes or field indexes
// (positive fixint, uint 8, uint 64), unknown and repeated keys are refused,
// every field is required unless the record marks it optional, and no value is
// checked beyond its type (no finiteness, sign, range, length or cross-field
// check). Records are written with every field in declaration order; an
// optional field holding nothing is written as nil, never left out. Integers
// read into a float field are written back as 64-bit floats.
#pragma once

#include <cstdint>

#include "codec/schema.hpp"

namespace ov::protocol::finance {

// ---- the field types every finance params record is built from ----
// Scalars come from the codec: `codec::t_f64` (any integer or float kind,
// written 0xcb), `codec::t_usize` and `codec::t_u64` (an unsigned integer, a
// signed one of zero or more; they differ only in the expected text of a
// refusal), `codec::t_str` (text, or bytes of valid UTF-8).
extern const codec::Type t_opt_f64;     // nil or absent: nothing; else a 64-bit float
extern const codec::Type t_f64_list;    // list of 64-bit floats, any length
extern const codec::Type t_f64_rows;    // list of rows of 64-bit floats; rows may differ in length or be empty
extern const codec::Type t_usize_list;  // list of unsigned integers ("usize" in refusals)

// Record flags of a params record: a map only, unknown keys refused.
inline constexpr std::uint8_t kParams = codec::kDenyUnknown;

// ---- portfolio construction ----
extern const codec::Record kFinanceOptimizePortfolio, kFinanceRiskParity, kFinanceBlackLitterman,
    kFinanceEfficientFrontier, kFinanceStressTest;

// ---- return risk measures ----
extern const codec::Record kFinanceVar, kFinanceCvar, kFinanceMaxDrawdown, kFinanceDrawdownSeries,
    kFinanceDownsideDeviation, kFinanceRiskMetrics, kFinanceMonteCarloVar;

// ---- forensic accounting report ----
extern const codec::Record kYearData;  // one year's 17 figures: map or sequence, unknown keys dropped
extern const codec::Type t_year_data;
extern const codec::Record kFinanceForensicReport;

// ---- signal statistics ----
extern const codec::Record kFinanceDetectRegimes, kFinanceSignalDecay, kFinanceCombineAlphas,
    kFinanceCrossSectionalRank, kFinanceMomentum, kFinanceMeanReversion, kFinanceInformationCoefficient;

// ---- alpha combination and forecast scoring ----
extern const codec::Record kFinanceInformationRatio, kFinanceEffectiveIndependentN, kFinanceAlphaCombinationEngine,
    kFinanceBrierScore, kFinanceConvergenceGate;

// ---- mean reversion and regime transitions ----
extern const codec::Record kFinancePairsTrading, kFinanceAdfTest, kFinanceOuCalibrate, kFinanceOuOptimalThresholds,
    kFinanceMarkovTransitionMatrix, kFinanceSpreadReversion;

// ---- Kalman filters ----
extern const codec::Record kFinanceKalmanFilter1d, kFinanceKalmanBeta, kFinanceKalmanVolatility;

// ---- position sizing ----
extern const codec::Record kFinanceKellyFraction, kFinanceBayesianKelly, kFinancePosteriorCredibleInterval,
    kFinanceEmpiricalKelly;

// ---- backtest validation ----
extern const codec::Record kFinancePurgedCpcv, kFinanceDeflatedSharpe, kFinanceProbabilityBacktestOverfit,
    kFinanceDieboldMariano;

}  // namespace ov::protocol::finance
