// The finance params records of alpha scoring, mean reversion, Kalman filters,
// position sizing and backtest validation, read and written as typed request
// operations; and the validation inputs a backtest run carries.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// Each pair given to check_methods holds an input request body and, second, either the body it
// must be written back as or the error it must fail with. A pair whose two sides are equal asserts
// that the input is already in written form and is kept unchanged.
constexpr auto& check = ov::test::check_methods;

// op wraps a method name and its params into a whole request body, so the cases below differ only
// in the params bytes they pass.
std::string op(const std::string& name, const std::string& params) { return method_body(name, params); }

// kOne, kTwo and kZero are encoded doubles used as filler field values. kNaN is the threshold that
// the convergence-gate case expects to be carried through unchanged rather than refused.
const std::string kOne = d(1.0), kTwo = d(2.0), kZero = d(0.0), kNaN = "cb7ff8000000000001";
// Every case that puts kMaxU64 into a usize or u64 field expects it accepted and written back
// unchanged, so none of these fields is narrower than 64 bits.
const std::string kMaxU64 = "cfffffffffffffffff";

// Each Method variant checked here is a struct variant, so params given as an array instead of a
// map fail with this message. The nested backtest record at the end of the file is checked through
// its own type instead.
std::string sequence_refused(const std::string& name) {
  return err("invalid type: sequence, expected struct variant Method::" + name);
}

// ---- alpha combination and forecast scoring ----

TEST(FinanceAlphaScoring, DocumentedBodies) {
  // Each first body gives its fields out of declaration order, or gives whole integers where
  // floats belong. The expected second body lists the keys in declaration order and widens those
  // numbers to eight-byte floats. For example, the integer matrix rows given to
  // FinanceEffectiveIndependentN come back as float rows. The "8100" form shows that the integer
  // key 0 reads as returns_matrix, the only field of that method.
  check({
      {op("FinanceBrierScore", "82" + s("outcomes") + "9101" + s("forecasts") + "91" + d(0.5)),
       op("FinanceBrierScore", "82a9666f72656361737473" "91cb3fe0000000000000" "a86f7574636f6d6573" "91cb3ff0000000000000")},
      {op("FinanceEffectiveIndependentN", "81" + s("returns_matrix") + "9292010291" "03"),
       op("FinanceEffectiveIndependentN",
          "81ae72657475726e735f6d6174726978" "92" "92cb3ff0000000000000cb4000000000000000" "91cb4008000000000000")},
      {op("FinanceEffectiveIndependentN", "8100" "90"), op("FinanceEffectiveIndependentN", "81" + s("returns_matrix") + "90")},
      {op("FinanceInformationRatio", "82" + s("ic") + d(0.05) + s("n_independent") + "32"),
       op("FinanceInformationRatio", "82" + s("ic") + d(0.05) + s("n_independent") + "cb4049000000000000")},
  });
}

// These cases pin what the params layer refuses and what it lets through unchecked. Value checks
// such as lengths, ranges and NaN are left to whatever runs the method.
TEST(FinanceAlphaScoring, FieldsAndRefusals) {
  // forecasts holds three values and outcomes holds two. The first check below shows the mismatch
  // is kept as given.
  const Entries brier{{{"forecasts", "93" + kOne + kZero + d(0.5)}, {"outcomes", "92" + kOne + kZero}}};
  // returns_matrix is declared before lookback. That is why the index-keyed body below, which
  // gives key 1 first and key 0 second, still writes back in this order.
  const Entries engine{{{"returns_matrix", "91" "92" + kOne + kTwo}, {"lookback", "14"}}};
  // gate is the base record for the convergence-gate cases. with replaces or adds a field, without
  // drops one, and keyed puts a raw index key in place of a field's name.
  const Entries gate{{{"strengths", "92" + kOne + kTwo}, {"strong_threshold", d(0.7)}, {"min_agree", "03"}}};
  // Element types are checked one level down. A nested array where outcomes expects floats fails
  // on the inner sequence, and a flat float list for returns_matrix fails because each row must be
  // a sequence. lookback belongs to FinanceAlphaCombinationEngine but is unknown to
  // FinanceEffectiveIndependentN. For FinanceConvergenceGate, keyed index 3 is one past its three
  // fields.
  check({
      // Forecasts and outcomes of different lengths are carried as given.
      {op("FinanceBrierScore", brier.map()), op("FinanceBrierScore", brier.map())},
      {op("FinanceBrierScore", brier.with("outcomes", "91" "91" + kOne).map()),
       err("invalid type: sequence, expected f64")},
      {op("FinanceEffectiveIndependentN", "81" + s("returns_matrix") + "92" + kOne + kTwo),
       err("invalid type: floating point `1.0`, expected a sequence")},
      {op("FinanceEffectiveIndependentN", "810190"), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("FinanceEffectiveIndependentN", "81" + s("lookback") + "01"),
       err("unknown field `lookback`, expected `returns_matrix`")},
      // Keyed by index in reverse order, written in declaration order.
      {op("FinanceAlphaCombinationEngine", "820114" "00" "91" "92" + kOne + kTwo), op("FinanceAlphaCombinationEngine", engine.map())},
      {op("FinanceAlphaCombinationEngine", engine.with("lookback", "ff").map()),
       err("invalid value: integer `-1`, expected usize")},
      {op("FinanceAlphaCombinationEngine", engine.with("lookback", kTwo).map()),
       err("invalid type: floating point `2.0`, expected usize")},
      {op("FinanceAlphaCombinationEngine", engine.with("lookback", kMaxU64).map()),
       op("FinanceAlphaCombinationEngine", engine.with("lookback", kMaxU64).map())},
      {op("FinanceAlphaCombinationEngine", engine.seq()), sequence_refused("FinanceAlphaCombinationEngine")},
      {op("FinanceConvergenceGate", "80"), err("missing field `strengths`")},
      {op("FinanceConvergenceGate", gate.without("strong_threshold").map()), err("missing field `strong_threshold`")},
      // More agreement asked than strengths given, and a NaN threshold, are accepted.
      {op("FinanceConvergenceGate", gate.with("min_agree", "cd03e8").with("strong_threshold", kNaN).map()),
       op("FinanceConvergenceGate", gate.with("min_agree", "cd03e8").with("strong_threshold", kNaN).map())},
      {op("FinanceConvergenceGate", gate.with("min_agree", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinanceConvergenceGate", gate.with("x", "c0").map()),
       err("unknown field `x`, expected one of `strengths`, `strong_threshold`, `min_agree`")},
      {op("FinanceConvergenceGate", gate.keyed("min_agree", "03")),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {op("FinanceInformationRatio", "81" + s("n") + "01"), err("unknown field `n`, expected `ic` or `n_independent`")},
      {op("FinanceInformationRatio", "82" + s("ic") + kOne + s("n_independent") + s("50")),
       err("invalid type: string \"50\", expected f64")},
  });
}

// ---- mean reversion and regime transitions ----

TEST(FinanceMeanReversionParams, DocumentedBodies) {
  // markov is the one written form that the next two Markov inputs must both reach: states first,
  // then n_states.
  const std::string markov = op("FinanceMarkovTransitionMatrix", "82a6737461746573" "94000201ccc8" "a86e5f737461746573" "03");
  // The ADF body gives max_lag before series and has a whole integer inside series. The written
  // form puts series first and stores that integer as a float. The Markov case with an empty
  // states list and a zero n_states is kept, so no count check happens here.
  check({
      {op("FinanceAdfTest", "82" + s("max_lag") + "04" + s("series") + "9201" + d(2.5)),
       op("FinanceAdfTest", "82a673657269657392cb3ff0000000000000cb4004000000000000a76d61785f6c616704")},
      {op("FinanceMarkovTransitionMatrix", "82" + s("states") + "94000201ccc8" + s("n_states") + "03"), markov},
      // The same states given as signed integers read alike.
      {op("FinanceMarkovTransitionMatrix", "82" + s("states") + "94d000d002d001d100c8" + s("n_states") + "d003"), markov},
      {op("FinanceMarkovTransitionMatrix", "82" + s("states") + "90" + s("n_states") + "00"),
       op("FinanceMarkovTransitionMatrix", "82" + s("states") + "90" + s("n_states") + "00")},
  });
}

// Integer fields in these records are usize: negatives and floats are refused even when the float
// is whole. Index keys count fields in declaration order.
TEST(FinanceMeanReversionParams, FieldsAndRefusals) {
  // A single state with n_states of 2 is enough of a base for the element-type checks on states.
  const Entries markov{{{"states", "9100"}, {"n_states", "02"}}};
  // series starts empty so that only max_lag varies in the ADF cases.
  const Entries adf{{{"series", "90"}, {"max_lag", "04"}}};
  // cost is the fifth field, so keyed index 4 reads the same as the name and index 5 is one past
  // the end. A whole integer given for sigma_eq is read and written back as the float one.
  const Entries ou{{{"theta", kOne}, {"mu", kZero}, {"sigma", d(0.2)}, {"sigma_eq", d(0.3)}, {"cost", d(0.01)}}};
  // prices_b is empty while prices_a has three values. The first FinancePairsTrading case shows
  // the lengths are kept as given.
  const Entries pairs{{{"prices_a", "93" + kOne + kTwo + kOne}, {"prices_b", "90"}, {"lookback", "0a"}}};
  // map().substr(2) strips the one-byte map header, written as two hex digits. The duplicate case
  // then adds a header for one more entry and appends a second window, which is refused as a
  // duplicate.
  const Entries spread{{{"bid_px", "91" + kOne}, {"ask_px", "91" + kTwo}, {"window", "05"}}};
  // states must be a sequence of usize: a bare integer, a float element or a negative element
  // fails. The ADF body "900104" mixes a named series key with index key 1 for max_lag and reads
  // like the named form. Index key 2 is refused because the ADF record has two fields.
  check({
      {op("FinanceMarkovTransitionMatrix", markov.with("states", "9201ff").map()),
       err("invalid value: integer `-1`, expected usize")},
      {op("FinanceMarkovTransitionMatrix", markov.with("states", "91" + kOne).map()),
       err("invalid type: floating point `1.0`, expected usize")},
      {op("FinanceMarkovTransitionMatrix", markov.with("states", "05").map()),
       err("invalid type: integer `5`, expected a sequence")},
      {op("FinanceMarkovTransitionMatrix", markov.with("states", "91" + kMaxU64).map()),
       op("FinanceMarkovTransitionMatrix", markov.with("states", "91" + kMaxU64).map())},
      {op("FinanceAdfTest", adf.with("max_lag", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinanceAdfTest", adf.with("max_lag", kTwo).map()), err("invalid type: floating point `2.0`, expected usize")},
      {op("FinanceAdfTest", adf.with("max_lag", kMaxU64).map()), op("FinanceAdfTest", adf.with("max_lag", kMaxU64).map())},
      {op("FinanceAdfTest", "82" + s("series") + "900104"), op("FinanceAdfTest", adf.map())},
      {op("FinanceAdfTest", "82" + s("series") + "900204"),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op("FinanceAdfTest", adf.with("lag", "01").map()), err("unknown field `lag`, expected `series` or `max_lag`")},
      {op("FinanceOuOptimalThresholds", ou.with("sigma_eq", "01").map()),
       op("FinanceOuOptimalThresholds", ou.with("sigma_eq", kOne).map())},
      {op("FinanceOuOptimalThresholds", ou.with("cost", s("x")).map()), err("invalid type: string \"x\", expected f64")},
      {op("FinanceOuOptimalThresholds", ou.without("theta").without("cost").map()), err("missing field `theta`")},
      {op("FinanceOuOptimalThresholds", ou.keyed("cost", "04")), op("FinanceOuOptimalThresholds", ou.map())},
      {op("FinanceOuOptimalThresholds", ou.keyed("cost", "05")),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {op("FinanceOuCalibrate", "82" + s("dt") + "01" + s("spread") + "90"),
       op("FinanceOuCalibrate", "82" + s("spread") + "90" + s("dt") + kOne)},
      {op("FinanceOuCalibrate", "81" + s("theta") + "01"), err("unknown field `theta`, expected `spread` or `dt`")},
      {op("FinancePairsTrading", pairs.map()), op("FinancePairsTrading", pairs.map())},
      {op("FinancePairsTrading", pairs.with("lookback", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinancePairsTrading", pairs.with("x", "c0").map()),
       err("unknown field `x`, expected one of `prices_a`, `prices_b`, `lookback`")},
      {op("FinanceSpreadReversion", "84" + spread.map().substr(2) + s("window") + "06"), err("duplicate field `window`")},
      {op("FinanceSpreadReversion", spread.with("window", kMaxU64).map()),
       op("FinanceSpreadReversion", spread.with("window", kMaxU64).map())},
      {op("FinanceSpreadReversion", spread.with("window", kTwo).map()),
       err("invalid type: floating point `2.0`, expected usize")},
      {op("FinanceSpreadReversion", spread.seq()), sequence_refused("FinanceSpreadReversion")},
  });
}

// ---- Kalman filters ----

TEST(FinanceKalmanParams, OptionalInitialLogVariance) {
  // log_var0 is the optional field here, and the base sets it to nil. Every case below measures
  // omission or other key forms against that.
  const Entries vol{{{"returns", "91" + d(0.01)}, {"q", d(0.1)}, {"r", kOne}, {"log_var0", "c0"}, {"p0", kOne},
                     {"annualization", d(252)}}};
  // none is the written form with log_var0 unset. Omitting log_var0, reversing the field order, or
  // giving log_var0 under index key 3 as the fourth field all reach this same form.
  const std::string none = op("FinanceKalmanVolatility", vol.map());
  // A whole integer for log_var0 or annualization is accepted and written back as an eight-byte
  // float, while a string or boolean is refused. With both log_var0 and p0 removed, only p0 is
  // reported missing, which shows that log_var0 may be absent and p0 may not. Index 6 is refused
  // because there are six fields.
  check({
      {op("FinanceKalmanVolatility", vol.without("log_var0").map()), none},
      {op("FinanceKalmanVolatility", vol.reversed().map()), none},
      {op("FinanceKalmanVolatility", vol.with("log_var0", "fe").map()),
       op("FinanceKalmanVolatility", vol.with("log_var0", "cbc000000000000000").map())},
      {op("FinanceKalmanVolatility", vol.with("log_var0", s("x")).map()), err("invalid type: string \"x\", expected f64")},
      {op("FinanceKalmanVolatility", vol.with("log_var0", "c3").map()), err("invalid type: boolean `true`, expected f64")},
      {op("FinanceKalmanVolatility", "87" + vol.map().substr(2) + s("log_var0") + kOne),
       err("duplicate field `log_var0`")},
      {op("FinanceKalmanVolatility", vol.with("annualization", "ccfc").map()),
       op("FinanceKalmanVolatility", vol.with("annualization", "cb406f800000000000").map())},
      {op("FinanceKalmanVolatility", vol.without("annualization").map()), err("missing field `annualization`")},
      {op("FinanceKalmanVolatility", vol.without("log_var0").without("p0").map()), err("missing field `p0`")},
      {op("FinanceKalmanVolatility", vol.keyed("log_var0", "03")), none},
      {op("FinanceKalmanVolatility", vol.keyed("log_var0", "06")),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {op("FinanceKalmanVolatility", "80"), err("missing field `returns`")},
      {op("FinanceKalmanVolatility", vol.seq()), sequence_refused("FinanceKalmanVolatility")},
  });
}

// The filter cases show field names are case-sensitive and that the written form is reached from
// named keys, index keys or array-free full indexing alike.
TEST(FinanceKalmanParams, FilterAndBeta) {
  // The seven fields appear in declaration order, so keyed index 6 is p0 and index 7 is refused.
  const Entries f1{{{"observations", "90"}, {"f", kOne}, {"q", d(0.01)}, {"h", kOne}, {"r", d(0.1)}, {"x0", kZero},
                    {"p0", kOne}}};
  // market_returns has three values and asset_returns has two, and q is zero. The cases below
  // expect all of this kept as given.
  const Entries beta{{{"market_returns", "93" + kOne + kTwo + kOne}, {"asset_returns", "92" + kOne + kTwo},
                      {"q", kZero}, {"r", kOne}, {"beta0", kOne}, {"p0", kOne}}};
  // filter is the written form that the keyed and by_index inputs must reach.
  const std::string filter = op("FinanceKalmanFilter1d", f1.map());
  // F is refused even though f exists, because names match exactly. With x0 and p0 both removed,
  // x0 is reported first, following declaration order. r given as nil is refused because r is not
  // optional, unlike log_var0 above.
  check({
      {op("FinanceKalmanFilter1d", f1.map()),
       op("FinanceKalmanFilter1d", "87ac6f62736572766174696f6e7390a166" + kOne + s("q") + d(0.01) + s("h") + kOne +
                                       s("r") + d(0.1) + s("x0") + kZero + s("p0") + kOne)},
      {op("FinanceKalmanFilter1d", f1.without("x0").without("p0").map()), err("missing field `x0`")},
      {op("FinanceKalmanFilter1d", f1.with("F", kOne).map()),
       err("unknown field `F`, expected one of `observations`, `f`, `q`, `h`, `r`, `x0`, `p0`")},
      {op("FinanceKalmanFilter1d", f1.keyed("x0", "c4027830")), filter},
      {op("FinanceKalmanFilter1d", f1.keyed("p0", "06")), filter},
      {op("FinanceKalmanFilter1d", f1.keyed("p0", "07")), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {op("FinanceKalmanFilter1d", f1.by_index()), filter},
      // A market series longer than the asset's and a zero or negative noise are accepted.
      {op("FinanceKalmanBeta", beta.map()), op("FinanceKalmanBeta", beta.map())},
      {op("FinanceKalmanBeta", beta.with("q", d(-1)).map()), op("FinanceKalmanBeta", beta.with("q", d(-1)).map())},
      {op("FinanceKalmanBeta", beta.keyed("r", "03")), op("FinanceKalmanBeta", beta.map())},
      {op("FinanceKalmanBeta", beta.with("r", "c0").map()), err("invalid type: unit value, expected f64")},
      {op("FinanceKalmanBeta", beta.without("beta0").map()), err("missing field `beta0`")},
  });
}

// ---- position sizing ----

TEST(FinancePositionSizing, DocumentedBodies) {
  // kelly is the written form, with q, c and fraction in that order. The input gives fraction
  // first and c as a whole integer, which is written back as a float.
  const std::string kelly = op("FinanceKellyFraction", "83a171cb3fe3333333333333a163cb3ff0000000000000a86672616374696f6e"
                                                       "cb3fe0000000000000");
  // n_quadrature is the only integer field of FinanceBayesianKelly, and the cases below vary only
  // its encoding.
  const Entries bk{{{"alpha", kTwo}, {"beta", kTwo}, {"c", kOne}, {"n_quadrature", "40"}}};
  // An n_quadrature given in a signed encoding, or in a wider unsigned encoding than it needs, is
  // written back in the smallest unsigned encoding that holds the value.
  check({
      {op("FinanceKellyFraction", "83" + s("fraction") + d(0.5) + s("c") + "01" + s("q") + d(0.6)), kelly},
      {op("FinanceBayesianKelly", bk.map()), op("FinanceBayesianKelly", bk.map())},
      {op("FinanceBayesianKelly", bk.with("n_quadrature", "d100c8").map()),
       op("FinanceBayesianKelly", bk.with("n_quadrature", "ccc8").map())},
      {op("FinanceBayesianKelly", bk.with("n_quadrature", "ce000003e8").map()),
       op("FinanceBayesianKelly", bk.with("n_quadrature", "cd03e8").map())},
  });
}

// Each record's last field is reached by index keys as well as by name. Array params are refused
// for all four methods.
TEST(FinancePositionSizing, FieldsAndRefusals) {
  // fraction is the third field, so keyed index 2 reads as fraction and index 3 is refused.
  const Entries kelly{{{"q", d(0.6)}, {"c", kOne}, {"fraction", d(0.5)}}};
  // n_quadrature is the fourth field, at index 3.
  const Entries bk{{{"alpha", kTwo}, {"beta", kTwo}, {"c", kOne}, {"n_quadrature", "40"}}};
  // The level of 1.5 and the zero alpha test range acceptance: both are kept, and so is a negative
  // level below.
  const Entries pci{{{"alpha", kZero}, {"beta", kOne}, {"level", d(1.5)}}};
  // seed is declared u64 and n_simulations usize, and their error messages differ to match. seed
  // is the fifth field, at index 4.
  const Entries ek{{{"p", d(0.55)}, {"b", kOne}, {"historical_returns", "90"}, {"n_simulations", "cd2710"},
                    {"seed", "2a"}}};
  // Whole floats such as 32.0 and 42.0 are refused for integer fields, while whole integers are
  // accepted for float fields. historical_returns fails on its first element of the wrong type. A
  // nil body is refused as a whole because a struct variant needs a map.
  check({
      {op("FinanceKellyFraction", kelly.with("fraction", s("half")).map()),
       err("invalid type: string \"half\", expected f64")},
      {op("FinanceKellyFraction", "80"), err("missing field `q`")},
      {op("FinanceKellyFraction", kelly.without("fraction").map()), err("missing field `fraction`")},
      {op("FinanceKellyFraction", kelly.with("Q", kOne).map()), err("unknown field `Q`, expected one of `q`, `c`, `fraction`")},
      {op("FinanceKellyFraction", kelly.keyed("fraction", "02")), op("FinanceKellyFraction", kelly.map())},
      {op("FinanceKellyFraction", kelly.keyed("fraction", "03")),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {op("FinanceBayesianKelly", bk.with("n_quadrature", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinanceBayesianKelly", bk.with("n_quadrature", d(32)).map()),
       err("invalid type: floating point `32.0`, expected usize")},
      {op("FinanceBayesianKelly", bk.without("beta").without("n_quadrature").map()), err("missing field `beta`")},
      {op("FinanceBayesianKelly", bk.keyed("n_quadrature", "03")), op("FinanceBayesianKelly", bk.map())},
      {op("FinanceBayesianKelly", bk.keyed("n_quadrature", "04")),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      // Levels outside 0..1 and a zero alpha are carried as given.
      {op("FinancePosteriorCredibleInterval", pci.map()),
       op("FinancePosteriorCredibleInterval", "83a5616c706861" + kZero + "a462657461" + kOne + "a56c6576656c" + d(1.5))},
      {op("FinancePosteriorCredibleInterval", pci.with("level", d(-0.5)).map()),
       op("FinancePosteriorCredibleInterval", pci.with("level", d(-0.5)).map())},
      {op("FinancePosteriorCredibleInterval", pci.with("n_quadrature", "01").map()),
       err("unknown field `n_quadrature`, expected one of `alpha`, `beta`, `level`")},
      {op("FinanceEmpiricalKelly", ek.map()),
       op("FinanceEmpiricalKelly", "85a170" + d(0.55) + "a162" + kOne +
                                       "b2686973746f726963616c5f72657475726e7390ad6e5f73696d756c6174696f6e73cd2710a4"
                                       "736565642a")},
      {op("FinanceEmpiricalKelly", ek.with("seed", kMaxU64).map()), op("FinanceEmpiricalKelly", ek.with("seed", kMaxU64).map())},
      {op("FinanceEmpiricalKelly", ek.with("seed", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {op("FinanceEmpiricalKelly", ek.with("seed", d(42)).map()), err("invalid type: floating point `42.0`, expected u64")},
      {op("FinanceEmpiricalKelly", ek.with("n_simulations", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinanceEmpiricalKelly", ek.with("historical_returns", d(0.1)).map()),
       err("invalid type: floating point `0.1`, expected a sequence")},
      {op("FinanceEmpiricalKelly", ek.with("historical_returns", "92" + kOne + s("x")).map()),
       err("invalid type: string \"x\", expected f64")},
      {op("FinanceEmpiricalKelly", "86" + ek.map().substr(2) + s("seed") + "01"), err("duplicate field `seed`")},
      {op("FinanceEmpiricalKelly", ek.keyed("seed", "04")), op("FinanceEmpiricalKelly", ek.map())},
      {op("FinanceEmpiricalKelly", ek.keyed("seed", "05")), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {op("FinanceKellyFraction", kelly.seq()), sequence_refused("FinanceKellyFraction")},
      {op("FinanceBayesianKelly", bk.seq()), sequence_refused("FinanceBayesianKelly")},
      {op("FinancePosteriorCredibleInterval", pci.seq()), sequence_refused("FinancePosteriorCredibleInterval")},
      {op("FinanceEmpiricalKelly", ek.seq()), sequence_refused("FinanceEmpiricalKelly")},
      {op("FinanceEmpiricalKelly", "c0"), err("invalid type: unit value, expected struct variant Method::FinanceEmpiricalKelly")},
  });
}

// ---- backtest validation ----

TEST(FinanceBacktestValidation, DocumentedBodies) {
  // The five counts are all usize, and the cases below show no rule tying them together.
  const Entries cpcv{{{"n_samples", "cd03e8"}, {"n_groups", "06"}, {"n_test_groups", "02"}, {"purge_window", "05"},
                      {"embargo", "0a"}}};
  // The reversed CPCV input is written back in declaration order, from n_samples to embargo.
  // Integer rows in insample become float rows. h, given first for FinanceDieboldMariano, is
  // written last.
  check({
      {op("FinancePurgedCpcv", cpcv.reversed().map()),
       op("FinancePurgedCpcv", "85a96e5f73616d706c6573cd03e8a86e5f67726f75707306ad6e5f746573745f67726f75707302ac"
                               "70757267655f77696e646f7705a7656d626172676f0a")},
      {op("FinanceDeflatedSharpe", "83" + s("observed_sr") + d(1.5) + s("n_trials") + "64" + s("sr_returns") + "90"),
       op("FinanceDeflatedSharpe", "83ab6f627365727665645f7372cb3ff8000000000000a86e5f747269616c7364aa73725f7265747572"
                                   "6e7390")},
      {op("FinanceProbabilityBacktestOverfit", "82" + s("oos") + "90" + s("insample") + "91" "920102"),
       op("FinanceProbabilityBacktestOverfit",
          "82a8696e73616d706c6591" "92cb3ff0000000000000cb4000000000000000a36f6f7390")},
      {op("FinanceDieboldMariano", "83" + s("h") + "01" + s("losses_b") + "90" + s("losses_a") + "91" + d(0.5)),
       op("FinanceDieboldMariano", "83a86c6f737365735f6191cb3fe0000000000000a86c6f737365735f6290a16801")},
  });
}

// These cases pin the types and key forms of the four backtest-validation methods, not any rule
// between their values.
TEST(FinanceBacktestValidation, FieldsAndRefusals) {
  // embargo is the fifth field, so keyed index 4 matches the named form and index 5 is refused.
  const Entries cpcv{{{"n_samples", "cd03e8"}, {"n_groups", "06"}, {"n_test_groups", "02"}, {"purge_window", "05"},
                      {"embargo", "0a"}}};
  // All-zero counts are accepted unchanged, as is an n_test_groups larger than n_groups.
  const Entries zeros{{{"n_samples", "00"}, {"n_groups", "00"}, {"n_test_groups", "00"}, {"purge_window", "00"},
                       {"embargo", "00"}}};
  // n_trials is usize, so a whole float such as 100.0 is refused while a whole integer observed_sr
  // is widened to a float.
  const Entries sharpe{{{"observed_sr", d(1.5)}, {"n_trials", "64"}, {"sr_returns", "90"}}};
  // insample holds rows of three values and one value, and oos is empty. Both are kept, and each
  // oos element must itself be a sequence.
  const Entries pbo{{{"insample", "92" "93" + kOne + kTwo + kOne + "91" + kZero}, {"oos", "90"}}};
  // losses_a has two values and losses_b one, and h is zero. All of this is accepted. h is the
  // third field, so index 2 reads as h.
  const Entries dm{{{"losses_a", "92" + kOne + kTwo}, {"losses_b", "91" + kOne}, {"h", "00"}}};
  // Index keys and byte-string field keys can stand in for names: the losses_b case uses a
  // non-string key and still matches the named form.
  check({
      {op("FinancePurgedCpcv", cpcv.with("n_test_groups", "09").map()),
       op("FinancePurgedCpcv", cpcv.with("n_test_groups", "09").map())},
      {op("FinancePurgedCpcv", zeros.map()), op("FinancePurgedCpcv", zeros.map())},
      {op("FinancePurgedCpcv", cpcv.with("embargo", kMaxU64).map()),
       op("FinancePurgedCpcv", cpcv.with("embargo", kMaxU64).map())},
      {op("FinancePurgedCpcv", cpcv.with("embargo", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinancePurgedCpcv", cpcv.with("purge_window", d(5)).map()),
       err("invalid type: floating point `5.0`, expected usize")},
      {op("FinancePurgedCpcv", cpcv.without("n_groups").without("embargo").map()), err("missing field `n_groups`")},
      {op("FinancePurgedCpcv", cpcv.keyed("embargo", "04")), op("FinancePurgedCpcv", cpcv.map())},
      {op("FinancePurgedCpcv", cpcv.keyed("embargo", "05")),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {op("FinancePurgedCpcv", cpcv.with("n_group", "06").map()),
       err("unknown field `n_group`, expected one of `n_samples`, `n_groups`, `n_test_groups`, `purge_window`, "
           "`embargo`")},
      {op("FinanceDeflatedSharpe", sharpe.with("observed_sr", "02").map()),
       op("FinanceDeflatedSharpe", sharpe.with("observed_sr", "cb4000000000000000").map())},
      {op("FinanceDeflatedSharpe", sharpe.with("n_trials", d(100)).map()),
       err("invalid type: floating point `100.0`, expected usize")},
      // Ragged rows and an empty matrix are accepted.
      {op("FinanceProbabilityBacktestOverfit", pbo.map()), op("FinanceProbabilityBacktestOverfit", pbo.map())},
      {op("FinanceProbabilityBacktestOverfit", pbo.with("oos", "92" + kOne + kTwo).map()),
       err("invalid type: floating point `1.0`, expected a sequence")},
      {op("FinanceProbabilityBacktestOverfit", pbo.with("insample", "91" "92" + kOne + s("x")).map()),
       err("invalid type: string \"x\", expected f64")},
      {op("FinanceProbabilityBacktestOverfit", "81" + s("oos") + "90"), err("missing field `insample`")},
      {op("FinanceDieboldMariano", dm.map()), op("FinanceDieboldMariano", dm.map())},
      {op("FinanceDieboldMariano", dm.with("H", "01").map()),
       err("unknown field `H`, expected one of `losses_a`, `losses_b`, `h`")},
      {op("FinanceDieboldMariano", dm.keyed("losses_b", "c4086c6f737365735f62")), op("FinanceDieboldMariano", dm.map())},
      {op("FinanceDieboldMariano", dm.keyed("h", "02")), op("FinanceDieboldMariano", dm.map())},
      {op("FinanceDieboldMariano", dm.keyed("h", "03")), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {op("FinancePurgedCpcv", cpcv.seq()), sequence_refused("FinancePurgedCpcv")},
      {op("FinanceDeflatedSharpe", sharpe.seq()), sequence_refused("FinanceDeflatedSharpe")},
      {op("FinanceProbabilityBacktestOverfit", pbo.seq()), sequence_refused("FinanceProbabilityBacktestOverfit")},
      {op("FinanceDieboldMariano", dm.seq()), sequence_refused("FinanceDieboldMariano")},
  });
}

// ---- the validation inputs of a backtest run ----

TEST(FinanceBacktestValidation, ValidationInputsOfABacktestRun) {
  // v is the validation-input record of a backtest run. It is checked through its own type, so
  // bodies here are bare records with no method wrapper.
  const Entries v{{{"n_groups", "06"}, {"n_test_groups", "02"}, {"purge_window", "05"}, {"embargo", "cd012c"},
                   {"n_trials", "0a"}, {"performance", "90"}}};
  // written is the expected result of the reversed input: the six fields in declaration order,
  // from n_groups to performance, with embargo and n_trials kept as given.
  const std::string written =
      "86a86e5f67726f75707306ad6e5f746573745f67726f75707302ac70757267655f77696e646f7705a7656d626172676fcd012ca86e5f"
      "747269616c730aab706572666f726d616e636590";
  // A four-byte n_trials is kept unchanged. Integer elements in performance rows are widened to
  // floats, while an empty row stays empty.
  ov::test::check(ov::protocol::decision::t_validation_inputs, {
      {v.reversed().map(), written},
      {v.with("n_trials", "ceffffffff").map(), v.with("n_trials", "ceffffffff").map()},
      {v.with("performance", "92" "9101" "90").map(), v.with("performance", "92" "91" + kOne + "90").map()},
  });
}

}  // namespace
