// The finance params records read and written as typed request operations:
// portfolio construction, return risk measures, the forensic accounting report
// and signal statistics.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// These cases compare whole request bodies, with method and params together, rather than a single
// record type.
constexpr auto& check = ov::test::check_methods;

// 64-bit float encodings. Integers and 32-bit floats given for f64 fields come back in this 64-bit
// form.
const std::string kOne = d(1.0), kZero = d(0.0);

// ---- the shared reading rule, shown on FinanceVar ----

TEST(FinanceParams, VarBodyIsTheDocumentedBytes) {
  // The one body expected back from every input form in this test.
  const std::string body =
      "82a66d6574686f64aa46696e616e6365566172a6706172616d7382a772657475726e7392cb3f847ae147ae147bcbbf947ae147ae14"
      "7baa636f6e666964656e6365cb3fee666666666666";
  // A two-element array of 64-bit floats, shared by every case here.
  const std::string returns = "92" + d(0.01) + d(-0.02);
  // "8201" keys confidence by its field index 1. "cc00" keys returns by index 0 as a uint8, and
  // "cf…01" uses a uint64 index. "c407" gives the key name as a byte string. All of these must
  // write back the named body.
  check({
      {method_body("FinanceVar", "82" + s("returns") + returns + s("confidence") + d(0.95)), body},
      // Key order, key forms, integer and float widths do not change the bytes.
      {method_body("FinanceVar", "82" + s("confidence") + d(0.95) + s("returns") + returns), body},
      {method_body("FinanceVar", "8201" + d(0.95) + "c407" + ov::test::compact_hex("returns") + returns), body},
      {method_body("FinanceVar", "82cf0000000000000001" + d(0.95) + "cc00" + returns), body},
  });
}

// params must be a map. Nil, a sequence, a string or a byte string are each refused with an error
// naming the method's struct variant.
TEST(FinanceParams, ParamsAreAMapOnly) {
  const std::string returns = "92" + d(0.01) + d(-0.02);
  check({
      {method_body("FinanceVar", "c0"), err("invalid type: unit value, expected struct variant Method::FinanceVar")},
      {method_body("FinanceVar", "92" + returns + d(0.95)),
       err("invalid type: sequence, expected struct variant Method::FinanceVar")},
      {method_body("FinanceVar", s("x")), err("invalid type: string \"x\", expected struct variant Method::FinanceVar")},
      {method_body("FinanceCvar", "c40178"), err("invalid type: byte array, expected struct variant Method::FinanceCvar")},
  });
}

TEST(FinanceParams, KeysAndTheirRefusals) {
  // Empty returns with confidence 1.0. This is also what "9001" reads as: an empty list, then the
  // key index 1.
  const std::string ok = method_body("FinanceVar", "82" + s("returns") + "90" + s("confidence") + kOne);
  // Field indexes are accepted here only as uint8 or uint64; uint16, uint32 and int8 are refused
  // as identifiers. A byte-string key that is not valid UTF-8 is reported with a replacement
  // character. A duplicate key is refused even when its value, as with "x", would itself fail.
  check({
      {method_body("FinanceVar", "80"), err("missing field `returns`")},
      {method_body("FinanceVar", "81" + s("confidence") + kOne), err("missing field `returns`")},
      {method_body("FinanceVar", "81" + s("returns") + "90"), err("missing field `confidence`")},
      {method_body("FinanceVar", "82" + s("returns") + "9001" + kOne), ok},
      {method_body("FinanceVar", "820290" + s("confidence") + kOne),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("FinanceVar", "82" + s("returns") + "90cd0001" + kOne),
       err("invalid type: integer `1`, expected field identifier")},
      {method_body("FinanceVar", "82" + s("returns") + "90ce00000001" + kOne),
       err("invalid type: integer `1`, expected field identifier")},
      {method_body("FinanceVar", "82" + s("returns") + "90d001" + kOne),
       err("invalid type: integer `1`, expected field identifier")},
      {method_body("FinanceVar", "82" + s("returns") + "90c3" + kOne),
       err("invalid type: boolean `true`, expected field identifier")},
      {method_body("FinanceVar", "82" + s("returns") + "90" + d(1.5) + kOne),
       err("invalid type: floating point `1.5`, expected field identifier")},
      {method_body("FinanceVar", "81" + s("Returns") + "90"),
       err("unknown field `Returns`, expected `returns` or `confidence`")},
      {method_body("FinanceVar", "81c402ff6190"),
       err("unknown field `\xEF\xBF\xBD" "a`, expected `returns` or `confidence`")},
      {method_body("FinanceMaxDrawdown", "81" + s("x") + "90"), err("unknown field `x`, expected `returns`")},
      {method_body("FinanceEfficientFrontier", "81" + s("x") + "90"),
       err("unknown field `x`, expected one of `expected_returns`, `cov_matrix`, `target_return`")},
      // A repeated field is refused before its value is read, whatever key forms name it.
      {method_body("FinanceVar", "82" + s("returns") + "900090"), err("duplicate field `returns`")},
      {method_body("FinanceVar", "82" + s("confidence") + kOne + s("confidence") + s("x")),
       err("duplicate field `confidence`")},
      // The first failing entry in input order decides.
      {method_body("FinanceVar", "82" + s("confidence") + s("x") + s("extra") + "c0"),
       err("invalid type: string \"x\", expected f64")},
      {method_body("FinanceVar", "82" + s("extra") + "c0" + s("confidence") + s("x")),
       err("unknown field `extra`, expected `returns` or `confidence`")},
  });
}

// Coercions into f64 fields and f64 lists, and the payloads kept through them.
TEST(FinanceParams, FloatsAndLists) {
  // Builds a FinanceVar body from raw hex for returns and confidence.
  const auto var = [](const std::string& returns, const std::string& confidence) {
    return method_body("FinanceVar", "82" + s("returns") + returns + s("confidence") + confidence);
  };
  // A MessagePack fixarray holds at most 15 elements, so the 16-element list needs the array16
  // header "dc0010" on both sides.
  std::string sixteen = "dc0010", sixteen_in = "dc0010";
  // "0"+digit is the right fixint hex only for 0 to 9, so the input switches to floats from 10 on.
  // The expected list is all floats.
  for (int k = 0; k < 16; ++k) { sixteen += d(k); sixteen_in += k < 10 ? "0" + std::to_string(k) : d(k); }
  // A float32 0.1 widens to the double nearest 0.1f, not to 0.1. The uint64 2^53+1 rounds to 2^53
  // as a double. NaN payloads and negative infinity are written back unchanged.
  check({
      {var("90", "01"), var("90", kOne)},
      {var("90", "c3"), err("invalid type: boolean `true`, expected f64")},
      {var("90", "c0"), err("invalid type: unit value, expected f64")},
      {var("90", "cb7ff8000000000001"), var("90", "cb7ff8000000000001")},  // NaN payload kept
      {var("90", "cbfff0000000000000"), var("90", "cbfff0000000000000")},
      {var("90", "ca3dcccccd"), var("90", d(static_cast<double>(0.1f)))},
      {var("90", "caffc00001"), var("90", "cbfff8000020000000")},  // a 32-bit NaN widened, sign kept
      // 2^53 + 1 read into a float is 2^53.
      {var("90", "cf0020000000000001"), var("90", d(9007199254740992.0))},
      {var(d(0.5), kOne), err("invalid type: floating point `0.5`, expected a sequence")},
      {var("92" + d(1) + s("x"), kOne), err("invalid type: string \"x\", expected f64")},
      {var("c403010203", kOne), err("invalid type: byte array, expected a sequence")},
      {var(sixteen_in, kOne), var(sixteen, kOne)},
      {var("90", "ca3fc00000"), var("90", d(1.5))},
  });
}

// ---- portfolio construction ----

TEST(FinancePortfolio, DocumentedBodies) {
  // Four given keys come back as a five-key body, with the absent min_weight filled in as nil. In
  // the risk parity matrix, integer entries are written as 64-bit floats.
  check({
      // Optional bounds: absent and nil are both written as nil.
      {method_body("FinanceOptimizePortfolio", "84" + s("max_weight") + d(0.5) + s("risk_free_rate") + d(0.02) +
                                                   s("cov_matrix") + "9191" + d(0.04) + s("expected_returns") + "91" +
                                                   d(0.1)),
       method_body("FinanceOptimizePortfolio",
                   "85b065787065637465645f72657475726e7391cb3fb999999999999aaa636f765f6d617472697891"
                   "91cb3fa47ae147ae147bae7269736b5f667265655f72617465cb3f947ae147ae147baa6d696e5f"
                   "776569676874c0aa6d61785f776569676874cb3fe0000000000000")},
      {method_body("FinanceRiskParity", "81" + s("cov_matrix") + "92920100920001"),
       "82a66d6574686f64b146696e616e63655269736b506172697479a6706172616d7381aa636f765f6d617472697892"
           "92cb3ff0000000000000cb000000000000000092cb0000000000000000cb3ff0000000000000"},
  });
}

// Optional bounds, field indexes and nested list shapes across the portfolio methods.
TEST(FinancePortfolio, OptionalBoundsAndShapes) {
  // The full optimize record, with both bounds nil. Its declared order puts min_weight at index 3.
  const Entries opt{{{"expected_returns", "90"}, {"cov_matrix", "90"}, {"risk_free_rate", kZero},
                     {"min_weight", "c0"}, {"max_weight", "c0"}}};
  // The complete Black-Litterman record; its six names are the ones listed in the unknown-field
  // error.
  const Entries bl{{{"market_weights", "90"}, {"cov_matrix", "90"}, {"views", "90"}, {"pick_matrix", "90"},
                    {"tau", kOne}, {"risk_aversion", kOne}}};
  // The complete efficient frontier record.
  const Entries ef{{{"expected_returns", "90"}, {"cov_matrix", "90"}, {"target_return", kOne}}};
  // The complete stress test record.
  const Entries st{{{"weights", "92" + kOne + kOne}, {"expected_returns", "91" + kOne}, {"cov_matrix", "90"},
                    {"shock_factors", "90"}}};
  // Shorthand for building a method body from a method name and params hex.
  const auto op = [](const char* name, const std::string& params) { return method_body(name, params); };
  // Leaving out one or both bounds equals giving them as nil, and a nil bound still counts as
  // given when a duplicate is checked. Index 3 with the integer 0 sets min_weight to 0.0, while
  // index 5 is past the five fields. A cov_matrix must be a list of lists, and its integer entries
  // become floats.
  check({
      {op("FinanceOptimizePortfolio", opt.without("min_weight").map()), op("FinanceOptimizePortfolio", opt.map())},
      {op("FinanceOptimizePortfolio", opt.without("min_weight").without("max_weight").map()),
       op("FinanceOptimizePortfolio", opt.map())},
      {op("FinanceOptimizePortfolio", opt.without("risk_free_rate").map()), err("missing field `risk_free_rate`")},
      {op("FinanceOptimizePortfolio", "82" + s("min_weight") + "c0" + s("max_weight") + "c0"),
       err("missing field `expected_returns`")},
      {op("FinanceOptimizePortfolio", "80"), err("missing field `expected_returns`")},
      {op("FinanceOptimizePortfolio", opt.with("min_weight", "00").keyed("min_weight", "03")),
       op("FinanceOptimizePortfolio", opt.with("min_weight", kZero).map())},
      {op("FinanceOptimizePortfolio", opt.keyed("min_weight", "05")),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {op("FinanceOptimizePortfolio", opt.with("min_weight", s("0.1")).map()),
       err("invalid type: string \"0.1\", expected f64")},
      // A bound given as nil counts as given.
      {op("FinanceOptimizePortfolio", "82" + s("max_weight") + "c0" + s("max_weight") + kOne),
       err("duplicate field `max_weight`")},
      {op("FinanceRiskParity", "81" + s("x") + "90"), err("unknown field `x`, expected `cov_matrix`")},
      {op("FinanceRiskParity", "810190"), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("FinanceRiskParity", "9190"), err("invalid type: sequence, expected struct variant Method::FinanceRiskParity")},
      {op("FinanceBlackLitterman", bl.with("omega", "90").map()),
       err("unknown field `omega`, expected one of `market_weights`, `cov_matrix`, `views`, `pick_matrix`, `tau`, "
           "`risk_aversion`")},
      {op("FinanceBlackLitterman", bl.without("risk_aversion").map()), err("missing field `risk_aversion`")},
      {op("FinanceBlackLitterman", bl.reversed().map()), op("FinanceBlackLitterman", bl.map())},
      {op("FinanceEfficientFrontier", ef.with("cov_matrix", "920102").map()),
       err("invalid type: integer `1`, expected a sequence")},
      {op("FinanceEfficientFrontier", ef.map()), op("FinanceEfficientFrontier", ef.map())},
      {op("FinanceEfficientFrontier", ef.with("cov_matrix", "929201029103").map()),
       op("FinanceEfficientFrontier", ef.with("cov_matrix", "9292" + kOne + d(2) + "91" + d(3)).map())},
      {op("FinanceStressTest", st.map()), op("FinanceStressTest", st.map())},
      {op("FinanceStressTest", "82" + s("cov_matrix") + "90" + s("cov_matrix") + "90"),
       err("duplicate field `cov_matrix`")},
  });
}

// ---- return risk measures ----

TEST(FinanceRiskMeasures, MonteCarloVarAndItsFields) {
  // The expected params bytes for the Monte Carlo record.
  const std::string params =
      "84a46d65616ecb0000000000000000a77374645f646576cb3f947ae147ae147bad6e5f73696d756c6174696f6e73cd2710aa636f6e66"
      "6964656e6365cb3fefae147ae147ae";
  // n_simulations is "cd2710", a uint16 holding 10000; mean is given as the integer 0.
  const Entries mc{{{"mean", "00"}, {"std_dev", d(0.02)}, {"n_simulations", "cd2710"}, {"confidence", d(0.99)}}};
  // Shorthand for building a method body from a method name and params hex.
  const auto op = [](const char* name, const std::string& p) { return method_body(name, p); };
  // Unlike a field identifier, this usize field accepts the int16 "d12710". It refuses -5 and any
  // float, even 10000.0, and accepts the u64 maximum. std_dev takes the negative fixint "ff" as
  // -1.0. No range rule is applied: a confidence of 1.5 round-trips.
  check({
      {op("FinanceMonteCarloVar", mc.map()), op("FinanceMonteCarloVar", params)},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", "d12710").map()), op("FinanceMonteCarloVar", params)},
      {op("FinanceMonteCarloVar", mc.by_index()), op("FinanceMonteCarloVar", params)},
      {op("FinanceMonteCarloVar", mc.with("std_dev", "ff").with("n_simulations", "00").map()),
       op("FinanceMonteCarloVar", mc.with("mean", kZero).with("std_dev", d(-1)).with("n_simulations", "00").map())},
      {op("FinanceMonteCarloVar", "80"), err("missing field `mean`")},
      {op("FinanceMonteCarloVar", mc.without("n_simulations").map()), err("missing field `n_simulations`")},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", "fb").map()),
       err("invalid value: integer `-5`, expected usize")},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", d(2.5)).map()),
       err("invalid type: floating point `2.5`, expected usize")},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", d(10000)).map()),
       err("invalid type: floating point `10000.0`, expected usize")},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", "cfffffffffffffffff").map()),
       op("FinanceMonteCarloVar", mc.with("mean", kZero).with("n_simulations", "cfffffffffffffffff").map())},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", "cc05").map()),
       op("FinanceMonteCarloVar", mc.with("mean", kZero).with("n_simulations", "05").map())},
      {op("FinanceMonteCarloVar", mc.with("n_simulations", "ccc8").map()),
       op("FinanceMonteCarloVar", mc.with("mean", kZero).with("n_simulations", "ccc8").map())},
      {op("FinanceVar", "82" + s("returns") + "90" + s("confidence") + d(1.5)),
       op("FinanceVar", "82" + s("returns") + "90" + s("confidence") + d(1.5))},
      {op("FinanceMaxDrawdown", "810190"), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("FinanceMaxDrawdown", "81" + s("confidence") + "90"), err("unknown field `confidence`, expected `returns`")},
      {op("FinanceDrawdownSeries", "8100910a"), op("FinanceDrawdownSeries", "81" + s("returns") + "91" + d(10))},
      {op("FinanceRiskMetrics", "82" + s("risk_free_rate") + "00" + s("returns") + "90"),
       op("FinanceRiskMetrics", "82" + s("returns") + "90" + s("risk_free_rate") + kZero)},
      {op("FinanceDownsideDeviation", "820090" + s("target") + "00"),
       op("FinanceDownsideDeviation", "82" + s("returns") + "90" + s("target") + kZero)},
      {op("FinanceDownsideDeviation", "81" + s("confidence") + "00"),
       err("unknown field `confidence`, expected `returns` or `target`")},
  });
}

// FinanceCvar reads params of the same shape as FinanceVar, with the same key names and refusals.
TEST(FinanceRiskMeasures, SameShapeSameParamsBytes) {
  // The named params in FinanceVar's order; CVaR given in reverse key order must write back to
  // these bytes.
  const std::string params = "82" + s("returns") + "92" + d(0.01) + d(-0.02) + s("confidence") + d(0.95);
  // Runs the CVaR and drawdown cases through the method checker.
  check({
      {method_body("FinanceCvar", "82" + s("confidence") + d(0.95) + s("returns") + "92" + d(0.01) + d(-0.02)),
       method_body("FinanceCvar", params)},
      {method_body("FinanceCvar", "9190"), err("invalid type: sequence, expected struct variant Method::FinanceCvar")},
      {method_body("FinanceMaxDrawdown", "9190"),
       err("invalid type: sequence, expected struct variant Method::FinanceMaxDrawdown")},
      {method_body("FinanceDrawdownSeries", "80"), err("missing field `returns`")},
  });
}

// ---- the forensic accounting report ----

const char* const kYearFields[] = {"sales", "cogs", "sga", "net_income", "cfo", "receivables", "current_assets",
                                   "current_liabilities", "ppe_net", "depreciation", "total_assets",
                                   "total_liabilities", "long_term_debt", "retained_earnings", "ebit", "market_cap",
                                   "shares"};

// The year whose field k holds `base + k`, as a map keyed by name (integers on input, floats written).
std::string year_map(int base, bool written) {
  // A MessagePack fixmap holds at most 15 entries, so 17 fields need the map16 header "de0011".
  std::string out = "de0011";
  // On input, the value base+k is one positive fixint byte, which is valid only while it stays at
  // or under 127. On output it is a 64-bit float.
  for (int k = 0; k < 17; ++k) out += s(kYearFields[k]) + (written ? d(base + k) : ov::test::compact_hex(std::string(1, char(base + k))));
  return out;
}
// A sequence of n fixint values from base. It uses a fixarray header below 16 and an array16
// header with a one-byte count otherwise.
std::string year_seq(int base, int n) {
  std::string out = n < 16 ? ov::test::header(false, n) : "dc00" + ov::test::compact_hex(std::string(1, char(n)));
  for (int k = 0; k < n; ++k) out += ov::test::compact_hex(std::string(1, char(base + k)));
  return out;
}
// The year keyed by field index 0 to 16 instead of by name.
std::string year_indexed(int base) {
  std::string out = "de0011";
  for (int k = 0; k < 17; ++k) out += ov::test::compact_hex(std::string(1, char(k))) + d(base + k);
  return out;
}

// Builds the report params with this_year before prior_year.
std::string report(const std::string& this_year, const std::string& prior_year) {
  return method_body("FinanceForensicReport", "82" + s("this_year") + this_year + s("prior_year") + prior_year);
}

// Year records ignore unknown keys, unlike the other records here, yet still refuse bad key types,
// duplicates and wrong lengths.
TEST(FinanceForensicReport, YearsInMapAndSequenceForm) {
  // Both years in map form; the expected output for every accepted input.
  const std::string written = report(year_map(1, true), year_map(40, true));
  // 711 bytes from the key "params" on.
  EXPECT_EQ(written.size() / 2 - written.find(s("params")) / 2, 711u);
  // Raises the entry count from 17 to 19 by replacing the first 6 hex characters, the 3-byte
  // header. It then appends another record's name and the index 17, both of which are ignored.
  std::string with_extra = year_map(1, false);
  with_extra.replace(0, 6, "de0013");
  with_extra += s("this_year") + "c3" + "11" + s("x");  // a name of another record, and index 17
  // Adds an 18th entry keyed 200 ("ccc8") with nil; an index past the fields is skipped.
  std::string with_index_200 = year_indexed(1);
  with_index_200.replace(0, 6, "de0012");
  with_index_200 += "ccc8c0";
  // An 18-element sequence: 17 values plus one extra 0, which is refused as too long.
  std::string seq_18 = year_seq(1, 17);
  seq_18.replace(0, 6, "dc0012");
  seq_18 += "00";
  // The body's own keys may come in any order, with params before method. A 16-element sequence is
  // reported against the struct, and 18 as a sequence overrun. A uint16 key is refused even though
  // unknown keys are ignored.
  check({
      {report(year_map(1, false), year_map(40, false)), written},
      {report(year_seq(1, 17), year_seq(40, 17)), written},
      {"82" + s("params") + "82" + s("prior_year") + year_indexed(40) + s("this_year") + year_indexed(1) + s("method") +
           s("FinanceForensicReport"),
       written},
      {report(with_extra, year_seq(40, 17)), written},
      {report(with_index_200, year_seq(40, 17)), written},
      {report("81c405" + ov::test::compact_hex("sales") + "64", year_seq(40, 17)), err("missing field `cogs`")},
      {report("81cd0005" + d(1), year_seq(40, 17)), err("invalid type: integer `5`, expected field identifier")},
      {report("82" + s("sales") + "01" + s("sales") + s("x"), year_seq(40, 17)), err("duplicate field `sales`")},
      {report(year_seq(1, 16), year_seq(40, 17)),
       err("invalid length 16, expected struct YearData with 17 elements")},
      {report(seq_18, year_seq(40, 17)), err("invalid length 18, expected 17 elements in sequence")},
      {report("90", year_seq(40, 17)), err("invalid length 0, expected struct YearData with 17 elements")},
      {report("c0", year_seq(40, 17)), err("invalid type: unit value, expected struct YearData")},
      {report("01", year_seq(40, 17)), err("invalid type: integer `1`, expected struct YearData")},
      {report(s("y"), year_seq(40, 17)), err("invalid type: string \"y\", expected struct YearData")},
      {method_body("FinanceForensicReport", "82" + s("this_year") + year_seq(1, 17) + s("this_year") + "c0"),
       err("duplicate field `this_year`")},
      {method_body("FinanceForensicReport", "81" + s("prior_year") + year_seq(1, 17)), err("missing field `this_year`")},
      {method_body("FinanceForensicReport", "81" + s("sales") + "00"),
       err("unknown field `sales`, expected `this_year` or `prior_year`")},
      {method_body("FinanceForensicReport", "810290"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
}

// ---- signal statistics ----

TEST(FinanceSignalStatistics, DocumentedBodies) {
  // Shorthand for building a method body from a method name and params hex.
  const auto op = [](const char* name, const std::string& p) { return method_body(name, p); };
  // The regime record, given in reverse key order in the first case below.
  const Entries regimes{{{"observations", "92" + d(0.5) + d(-1.0)}, {"n_states", "02"}, {"max_iter", "64"},
                         {"tol", "cb3f1a36e2eb1c432d"}}};
  // Key order on input does not change the written bytes. An index key 0 stands for cross_section.
  // Integers nested in lists of lists become floats, and an empty inner list stays empty.
  check({
      {op("FinanceDetectRegimes", regimes.reversed().map()),
       op("FinanceDetectRegimes",
          "84ac6f62736572766174696f6e7392cb3fe0000000000000cbbff0000000000000a86e5f737461746573"
          "02a86d61785f6974657264a3746f6ccb3f1a36e2eb1c432d")},
      {op("FinanceCombineAlphas", "82" + s("weights") + "91" + d(0.5) + s("signals") + "9292010290"),
       op("FinanceCombineAlphas",
          "82a77369676e616c739292cb3ff0000000000000cb400000000000000090a77765696768747391cb3fe0000000000000")},
      {op("FinanceCrossSectionalRank", "810090"), op("FinanceCrossSectionalRank", "81ad63726f73735f73656374696f6e90")},
      {op("FinanceCrossSectionalRank", "81" + s("cross_section") + "9393010203909104"),
       op("FinanceCrossSectionalRank", "81" + s("cross_section") + "9393" + d(1) + d(2) + d(3) + "9091" + d(4))},
  });
}

// Per-field coercions and refusals across the signal methods.
TEST(FinanceSignalStatistics, FieldsAndRefusals) {
  const auto op = [](const char* name, const std::string& p) { return method_body(name, p); };
  // A complete regime record with an empty observations list.
  const Entries regimes{{{"observations", "90"}, {"n_states", "02"}, {"max_iter", "64"}, {"tol", kOne}}};
  // half_life is an f64 field, given here as 2.5.
  const Entries decay{{{"signal", "90"}, {"half_life", d(2.5)}}};
  // lookback is given as the uint16 "cd012c".
  const Entries momentum{{{"prices", "90"}, {"lookback", "cd012c"}}};
  // window is a usize field, given here as 0.
  const Entries reversion{{{"values", "90"}, {"window", "00"}}};
  // signal and forward_returns differ in length; the round-trip shows no rule ties the two lengths
  // together.
  const Entries ic{{{"signal", "93" + kOne + kOne + kOne}, {"forward_returns", "92" + kOne + kOne}}};
  // An integer half_life of 5 is written as 5.0, while window refuses both -1 and 2.0. n_states at
  // the u64 maximum with max_iter 0 round-trips unchanged. tol answers to index 3, and index 4 is
  // past the four fields. A sequence in place of the params map is refused.
  check({
      {op("FinanceCrossSectionalRank", "81" + s("cross_section") + "92" + kOne + d(2)),
       err("invalid type: floating point `1.0`, expected a sequence")},
      {op("FinanceCrossSectionalRank", "81" + s("cross_section") + "9191" + s("x")),
       err("invalid type: string \"x\", expected f64")},
      {op("FinanceCrossSectionalRank", "81" + s("cross_section") + d(1)),
       err("invalid type: floating point `1.0`, expected a sequence")},
      {op("FinanceSignalDecay", decay.with("half_life", "05").map()), op("FinanceSignalDecay", decay.with("half_life", d(5)).map())},
      {op("FinanceSignalDecay", decay.map()), op("FinanceSignalDecay", decay.map())},
      {op("FinanceSignalDecay", decay.with("half_life", s("5")).map()), err("invalid type: string \"5\", expected f64")},
      {op("FinanceMomentum", momentum.map()), op("FinanceMomentum", momentum.map())},
      {op("FinanceMeanReversion", reversion.with("window", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("FinanceMeanReversion", reversion.with("window", d(2)).map()),
       err("invalid type: floating point `2.0`, expected usize")},
      {op("FinanceDetectRegimes", regimes.with("n_states", "cfffffffffffffffff").with("max_iter", "00").map()),
       op("FinanceDetectRegimes", regimes.with("n_states", "cfffffffffffffffff").with("max_iter", "00").map())},
      {op("FinanceInformationCoefficient", ic.map()), op("FinanceInformationCoefficient", ic.map())},
      {op("FinanceDetectRegimes", regimes.without("n_states").without("tol").map()), err("missing field `n_states`")},
      {op("FinanceDetectRegimes", regimes.keyed("tol", "03")), op("FinanceDetectRegimes", regimes.map())},
      {op("FinanceDetectRegimes", regimes.keyed("tol", "04")),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {op("FinanceCrossSectionalRank", "810190"), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("FinanceSignalDecay", decay.keyed("half_life", s("half-life"))),
       err("unknown field `half-life`, expected `signal` or `half_life`")},
      {op("FinanceCombineAlphas", "81" + s("signal") + "90"), err("unknown field `signal`, expected `signals` or `weights`")},
      {op("FinanceMomentum", "82" + s("prices") + "90" + s("prices") + "90"), err("duplicate field `prices`")},
      {op("FinanceMeanReversion", "929000"),
       err("invalid type: sequence, expected struct variant Method::FinanceMeanReversion")},
  });
}

}  // namespace
