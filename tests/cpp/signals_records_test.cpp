// Signal-model records read from hex MessagePack and written back canonically:
// the flip-confidence request, flip confidences with their abstain reasons,
// trend flips, the signal-replay and decimation requests, the cost model, the
// Bayesian fusion request, and the clocks and streams of sensor alignment.
#include <gtest/gtest.h>

#include <string>

#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"
#include "protocol/signals/signals.hpp"
#include "roundtrip.hpp"

namespace {

namespace sg = ov::protocol::signals;
namespace q = ov::protocol::query;

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::s;

// MessagePack markers for nil, true and false. The float constants below carry their values in
// trailing comments and serve as both inputs and expected outputs.
const std::string kNil = "c0";
const std::string kTrue = "c3";
const std::string kFalse = "c2";
const std::string kHalf = "cb3fe0000000000000";     // 0.5
const std::string kOne = "cb3ff0000000000000";      // 1.0
const std::string kZero = "cb0000000000000000";     // 0.0
const std::string kAccuracy = "cb3fe199999999999a"; // 0.55

// The timeframe sits under a "unit" key inside its own entry. Refusals shows that a bare string
// "day" is refused as "internally tagged enum Timeframe".
const std::string kDay = m({s("unit"), s("day")});
// Order matters: FlipFeatures has exactly 3 elements, and the index-keyed variant in
// FormsAndValues maps keys 0, 1 and 2 onto these names in this order.
const Entries kFeatures{{{"timeframe_agreement", kTrue}, {"above_200w_sma", kFalse}, {"regime", "03"}}};
// Holds the four fields of FlipOutcomeSample, matching the "with 4 elements" count in Refusals. It
// is used as the single element of kRequest's history.
const Entries kSample{{{"effective_at", "0a"}, {"direction", s("bullish")}, {"features", kFeatures.map()},
                       {"followed_through", kTrue}}};
// Holds the ten FlipConfidenceRequest fields in declared order. The positional, index-keyed and
// error counts ("10 elements", "field index 0 <= i < 10") all follow this order, so reordering it
// changes what every case expects.
const Entries kRequest{{{"indicator_version", s("v1")}, {"timeframe", kDay}, {"asset_class", s("fx")},
                        {"horizon_bars", "05"}, {"direction", s("bearish")}, {"features", kFeatures.map()},
                        {"data_status", s("valid")}, {"history", a({kSample.map()})}, {"alpha_permille", "cd03e8"},
                        {"n_min", "14"}}};

// Every accepted form converges on one canonical output: the name-keyed map in declared order.
// Values the decoder does not range-check come back exactly as given.
TEST(SignalFlipConfidenceRequest, FormsAndValues) {
  const std::string canonical = kRequest.map();
  // The immediately invoked lambda only builds the request whose features are keyed by field index
  // (0, 1, 2) instead of by name.
  const std::string with_features = [](const std::string& f) { return kRequest.with("features", f).map(); }(
      m({"00", kTrue, "01", kFalse, "02", "03"}));
  // Pairs are input then expected output. The direction input may be a single-entry map keyed by
  // variant name, variant index or byte string, with a nil or empty-map value, and it is always
  // written back as the plain name. An empty history and a zero horizon_bars pass unchanged,
  // because no lower bound is enforced. An effective_at of -1 in a wide encoding comes back in the
  // short form "ff". A byte-string indicator_version is written back as a string.
  check(sg::t_flip_confidence_request, {
      {canonical, canonical},
      {kRequest.seq(), canonical},
      {kRequest.by_index(), canonical},
      {kRequest.reversed().map(), canonical},
      // Features keyed by index are written back keyed by names.
      {with_features, canonical},
      {kRequest.with("history", "90").map(), kRequest.with("history", "90").map()},
      {kRequest.with("direction", m({s("bearish"), kNil})).map(), canonical},
      {kRequest.with("direction", m({"01", kNil})).map(), canonical},
      {kRequest.with("direction", m({"01", "80"})).map(), canonical},
      {kRequest.with("direction", m({b("bearish"), kNil})).map(), canonical},
      {kRequest.with("alpha_permille", "cd1388").with("horizon_bars", "00").map(),
       kRequest.with("alpha_permille", "cd1388").with("horizon_bars", "00").map()},
      {kRequest.with("history", a({kSample.with("effective_at", "d3ffffffffffffffff").map()})).map(),
       kRequest.with("history", a({kSample.with("effective_at", "ff").map()})).map()},
      {kRequest.with("indicator_version", b("v1")).map(), canonical},
      {kRequest.with("n_min", "ceffffffff").map(), kRequest.with("n_min", "ceffffffff").map()},
  });
}

// Each refusal pins the first error the decoder hits and its exact wording. Changes to field order
// or variant lists shift these messages.
TEST(SignalFlipConfidenceRequest, Refusals) {
  // With both timeframe and n_min missing, only timeframe is reported, because it comes first in
  // declared order. Direction accepts a string or a single-key map, but a bare integer or byte
  // string is refused, even though those work as keys. The value under a fieldless variant must be
  // unit. A nine-element positional form reports "with 10 elements", while an eleventh element
  // reports "expected 10 elements in sequence". The u32 limit shows at 4294967296 and the i64
  // limit at 9223372036854775808.
  check(sg::t_flip_confidence_request, {
      {kRequest.without("history").map(), err("missing field `history`")},
      {kRequest.without("timeframe").without("n_min").map(), err("missing field `timeframe`")},
      {kRequest.with("alpha", "01").map(), err("unknown field `alpha`, expected " + kRequest.names())},
      {kRequest.with("data_status", s("Stale")).map(),
       err("unknown variant `Stale`, expected one of `warming`, `valid`, `stale`, `unavailable`")},
      {kRequest.with("direction", s("up")).map(), err("unknown variant `up`, expected `bullish` or `bearish`")},
      {kRequest.with("direction", m({"02", kNil})).map(),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {kRequest.with("data_status", m({"04", kNil})).map(),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {kRequest.with("direction", "80").map(), err("invalid value: map, expected map with a single key")},
      {kRequest.with("direction", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kRequest.with("direction", b("bearish")).map(), err("invalid type: byte array, expected string or map")},
      {kRequest.with("direction", m({s("bearish"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kRequest.with("history", a({kSample.with("effective_at", "cf8000000000000000").map()})).map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {kRequest.with("n_min", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kRequest.with("history", a({kSample.with("followed_through", "01").map()})).map(),
       err("invalid type: integer `1`, expected a boolean")},
      {kRequest.with("history", kSample.map()).map(), err("invalid type: map, expected a sequence")},
      {kRequest.with("history", a({"01"})).map(), err("invalid type: integer `1`, expected struct FlipOutcomeSample")},
      {kRequest.with("history", a({a({"0a", s("bullish")})})).map(),
       err("invalid length 2, expected struct FlipOutcomeSample with 4 elements")},
      {kRequest.with("features", a({kTrue})).map(), err("invalid length 1, expected struct FlipFeatures with 3 elements")},
      {kRequest.with("features", m({"03", "01"})).map(), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {kRequest.with("features", "01").map(), err("invalid type: integer `1`, expected struct FlipFeatures")},
      {"99" + kRequest.values(9), err("invalid length 9, expected struct FlipConfidenceRequest with 10 elements")},
      {kRequest.seq_plus("01", 1), err("invalid length 11, expected 10 elements in sequence")},
      {m({"0a", "01"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {"01", err("invalid type: integer `1`, expected struct FlipConfidenceRequest")},
      {kRequest.with("timeframe", s("day")).map(), err("invalid type: string \"day\", expected internally tagged enum Timeframe")},
  });
}

// A calibrated FlipConfidence carries its "outcome" tag as the first entry, beside five further
// fields. The positional refusal counts those five, not the tag.
const Entries kCalibrated{{{"outcome", s("calibrated")}, {"horizon_bars", "05"}, {"probability", kHalf},
                           {"follows_through", kTrue}, {"alpha_permille", "32"}, {"n_calibration", "cd012c"}}};
// A fieldless abstain reason, tagged by its "reason" key inside its own map.
const std::string kAmbiguous = m({s("reason"), s("ambiguous_set")});
// Puts a reason inside an abstained FlipConfidence with horizon_bars fixed, so the same helper can
// build both the input and the expected canonical output.
std::string abstained(const std::string& reason) {
  return m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"), reason});
}

// Both FlipConfidence and its abstain reason are internally tagged. The tag key may appear
// anywhere in the map and may be given as a name, a byte string or a variant index. Output always
// puts it first.
TEST(SignalFlipConfidence, TaggedInsideItsMap) {
  const std::string calibrated = kCalibrated.map();
  // Drift has three float fields. The positional case below passes the integer 1 for
  // earlier_lower, which is written back as the float kOne.
  const std::string drift = m({s("reason"), s("drift"), s("earlier_lower"), kOne, s("earlier_upper"), kOne,
                               s("recent_rate"), kHalf});
  // The n_min of insufficient_history round-trips in its wide encoding unchanged.
  const std::string history = m({s("reason"), s("insufficient_history"), s("n"), "03", s("n_min"),
                                 "cf0000010000000000"});
  // Here regime is read as u32: the refusal with "ff" reports integer -1.
  const std::string regime = m({s("reason"), s("regime_unsupported"), s("regime"), "02", s("n"), "03", s("n_min"), "04"});
  // The data_not_valid reason wraps a data_status value from the same enum as the request's
  // data_status.
  const std::string data = m({s("reason"), s("data_not_valid"), s("data_status"), s("valid")});
  // The positional form starts with the variant name, then the fields in order. Its nested reason
  // follows the same pattern: "drift", then earlier_lower, earlier_upper and recent_rate. For a
  // fieldless reason, extra map entries such as "note" are dropped, but a positional element after
  // its name is refused in Refusals. For data_not_valid, the data_status entry may come before the
  // tag.
  check(sg::t_flip_confidence, {
      {calibrated, calibrated},
      // The tag may stand last; it is written first.
      {Entries{{kCalibrated.items.begin() + 1, kCalibrated.items.end()}}.with("outcome", s("calibrated")).map(),
       calibrated},
      {kCalibrated.seq(), calibrated},
      {kCalibrated.with("outcome", b("calibrated")).map(), calibrated},
      {kCalibrated.with("outcome", "00").map(), calibrated},
      {abstained(kAmbiguous), abstained(kAmbiguous)},
      {m({s("outcome"), "01", s("horizon_bars"), "05", s("reason"), kAmbiguous}), abstained(kAmbiguous)},
      // The fieldless reason ignores the other entries of its map.
      {abstained(m({s("reason"), s("ambiguous_set"), s("note"), "01"})), abstained(kAmbiguous)},
      {abstained(a({s("ambiguous_set")})), abstained(kAmbiguous)},
      {a({s("abstained"), "05", a({s("drift"), "01", kOne, kHalf})}), abstained(drift)},
      {abstained(history), abstained(history)},
      {abstained(regime), abstained(regime)},
      {abstained(data), abstained(data)},
      {abstained(m({s("data_status"), s("valid"), s("reason"), s("data_not_valid")})), abstained(data)},
  });
}

// The wording of these messages, including the variant lists, is checked verbatim. Renaming or
// reordering any variant means updating them.
TEST(SignalFlipConfidence, Refusals) {
  // The duplicate case rewrites the map's leading header so that a second, appended outcome entry
  // is counted, and then expects "duplicate field". An empty map or an index-keyed entry gives
  // "missing field `outcome`", because the tag must be found by name. Unknown fields inside
  // abstained list only horizon_bars and reason. The positional calibrated form with three values
  // after the tag is counted as 3 against 5. Fieldless reasons refuse any positional element
  // ("expected 0 elements in sequence").
  check(sg::t_flip_confidence, {
      {kCalibrated.without("outcome").map(), err("missing field `outcome`")},
      {kCalibrated.map().replace(0, 2, "87") + s("outcome") + s("calibrated"), err("duplicate field `outcome`")},
      {kCalibrated.with("outcome", s("Calibrated")).map(),
       err("unknown variant `Calibrated`, expected `calibrated` or `abstained`")},
      {kCalibrated.with("outcome", "02").map(), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("probability"), kHalf, s("reason"), kAmbiguous}),
       err("unknown field `probability`, expected `horizon_bars` or `reason`")},
      {a({s("calibrated"), "05", kHalf, kTrue}),
       err("invalid length 3, expected struct variant FlipConfidence::Calibrated with 5 elements")},
      {"90", err("missing field `outcome`")},
      {s("calibrated"), err("invalid type: string \"calibrated\", expected internally tagged enum FlipConfidence")},
      {kCalibrated.without("n_calibration").map(), err("missing field `n_calibration`")},
      {kCalibrated.with("follows_through", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kCalibrated.with("horizon_bars", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({"07", "01"}), err("missing field `outcome`")},
      {abstained(a({s("ambiguous_set"), "01"})), err("invalid length 1, expected 0 elements in sequence")},
      {abstained(m({s("reason"), s("Drift")})),
       err("unknown variant `Drift`, expected one of `data_not_valid`, `insufficient_history`, "
           "`regime_unsupported`, `drift`, `ambiguous_set`")},
      {abstained(m({s("reason"), "05"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {abstained(m({s("reason"), s("regime_unsupported"), s("regime"), "ff", s("n"), "01", s("n_min"), "01"})),
       err("invalid value: integer `-1`, expected u32")},
      {abstained(a({s("insufficient_history"), "01"})),
       err("invalid length 1, expected struct variant FlipAbstainReason::InsufficientHistory with 2 elements")},
      {abstained(a({s("data_not_valid")})),
       err("invalid length 0, expected struct variant FlipAbstainReason::DataNotValid with 1 element")},
      {abstained(m({s("reason"), s("data_not_valid"), "01", s("x")})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {abstained(m({s("reason"), s("data_not_valid"), s("data_status"), s("Valid")})),
       err("unknown variant `Valid`, expected one of `warming`, `valid`, `stale`, `unavailable`")},
      {abstained(m({s("reason"), s("drift"), s("earlier_lower"), kOne})), err("missing field `earlier_upper`")},
      {abstained(s("ambiguous_set")),
       err("invalid type: string \"ambiguous_set\", expected internally tagged enum FlipAbstainReason")},
      {abstained("90"), err("missing field `reason`")},
  });
}

// Holds the ten TrendFlip fields. price must be an integer (a float is refused as i64), line takes
// the signed value "ff", and bar_revision is u32.
const Entries kFlip{{{"event_id", s("e1")}, {"key_digest", s("k")}, {"from", s("bullish")}, {"to", s("bearish")},
                     {"bar_open", "01"}, {"effective_at", "02"}, {"observed_at", "03"}, {"price", "cd2710"},
                     {"line", "ff"}, {"bar_revision", "00"}}};

// The list type accepts an empty list and keeps it empty. A bare TrendFlip is refused because a
// sequence is expected.
TEST(SignalTrendFlip, ListOfFlips) {
  const std::string flips = a({kFlip.map()});
  // A flip whose "to" equals its "from" still round-trips. No cross-field check is made.
  const std::string same = a({kFlip.with("to", s("bullish")).map()});
  // A single-entry map for "to" with an empty-map value collapses to the plain name. Errors inside
  // an element report that element's own message, not a list-level one.
  check(sg::t_trend_flip_list, {
      {flips, flips},
      {a({kFlip.seq()}), flips},
      {a({kFlip.by_index()}), flips},
      {a({kFlip.with("to", m({s("bearish"), "80"})).map()}), flips},
      {same, same},
      {"90", "90"},
      {a({kFlip.with("price", "cb4024800000000000").map()}), err("invalid type: floating point `10.25`, expected i64")},
      {a({kFlip.with("bar_revision", "ff").map()}), err("invalid value: integer `-1`, expected u32")},
      {a({kFlip.with("bar_revision", "cf0000000100000000").map()}),
       err("invalid value: integer `4294967296`, expected u32")},
      {a({kFlip.with("extra", "01").map()}), err("unknown field `extra`, expected " + kFlip.names())},
      {a({kFlip.without("line").map()}), err("missing field `line`")},
      {a({"99" + kFlip.values(9)}), err("invalid length 9, expected struct TrendFlip with 10 elements")},
      {a({m({"0a", "01"})}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {a({"01"}), err("invalid type: integer `1`, expected struct TrendFlip")},
      {kFlip.map(), err("invalid type: map, expected a sequence")},
  });
}

// The series descriptor for SignalReplayRequest, carrying the kDay timeframe tag and string fields
// that are written back as given.
const std::string kSeries = m({s("listing_id"), s("l"), s("price_basis"), s("raw"), s("timeframe"), kDay,
                               s("calendar_id"), s("c")});

// indicators may be omitted and is filled with an empty list, while bars and width are required.
// In the positional form, the reported length is the position of the first required value that is
// absent. A one-element list reports length 2, because indicators at position 1 can be defaulted
// but width at position 2 cannot. An empty input reports 0. With both width and bars missing from
// the map, bars is named because it comes first.
TEST(SignalDecimateAndCosts, Decimate) {
  // The smallest valid request: an empty bars list, an empty indicators list and a width of zero.
  const Entries req{{{"bars", "90"}, {"indicators", "90"}, {"width", "00"}}};
  // One IndicatorPoint. Its value is itself tagged by a "kind" key, here the "warming" case.
  const std::string point = m({s("open_time"), "01", s("close_time"), "02", s("value"), m({s("kind"), s("warming")})});
  // indicators is a list of series, each a list of points. The second series here is empty and is
  // kept.
  const Entries with_series = req.with("indicators", a({a({point}), "90"}));
  // The width is bounded as u32: -1, 4294967296 and even the whole float 2.0 are refused. A nil
  // value is refused for either list field, so a default applies only when the field is absent.
  check(sg::t_decimate_request, {
      {req.map(), req.map()},
      {req.without("indicators").map(), req.map()},
      {with_series.map(), with_series.map()},
      {with_series.seq(), with_series.map()},
      {req.with("width", "ceffffffff").map(), req.with("width", "ceffffffff").map()},
      {req.without("width").map(), err("missing field `width`")},
      {req.without("width").without("bars").map(), err("missing field `bars`")},
      {a({"90"}), err("invalid length 2, expected struct DecimateRequest with 3 elements")},
      {a({"90", "90"}), err("invalid length 2, expected struct DecimateRequest with 3 elements")},
      {"90", err("invalid length 0, expected struct DecimateRequest with 3 elements")},
      {req.seq_plus("01", 1), err("invalid length 4, expected 3 elements in sequence")},
      {req.with("width", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {req.with("width", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {req.with("width", "cb4000000000000000").map(), err("invalid type: floating point `2.0`, expected u32")},
      {req.with("indicators", a({point})).map(), err("invalid type: map, expected a sequence")},
      {req.with("indicators", kNil).map(), err("invalid type: unit value, expected a sequence")},
      {req.with("indicators", a({a({"01"})})).map(), err("invalid type: integer `1`, expected struct IndicatorPoint")},
      {req.with("bars", kNil).map(), err("invalid type: unit value, expected a sequence")},
      {m({"03", "01"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {req.with("depth", "01").map(), err("unknown field `depth`, expected one of `bars`, `indicators`, `width`")},
      {"01", err("invalid type: integer `1`, expected struct DecimateRequest")},
  });
}

// Index keys may come in any order and are written back as names in declared order (fee_bps, then
// slippage_bps). A third element or a negative value is refused.
TEST(SignalDecimateAndCosts, CostModel) {
  const std::string costs = m({s("fee_bps"), "05", s("slippage_bps"), "02"});
  check(sg::t_cost_model, {
      {costs, costs},
      {a({"05", "02"}), costs},
      {m({"01", "02", "00", "05"}), costs},
      {m({s("fee_bps"), "05"}), err("missing field `slippage_bps`")},
      {m({s("slippage_bps"), "02"}), err("missing field `fee_bps`")},
      {m({s("fee_bps"), "05", s("slippage_bps"), "02", s("tax_bps"), "01"}),
       err("unknown field `tax_bps`, expected `fee_bps` or `slippage_bps`")},
      {m({"02", "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({"05"}), err("invalid length 1, expected struct CostModel with 2 elements")},
      {a({"05", "02", "01"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({"ff", "02"}), err("invalid value: integer `-1`, expected u32")},
      {"01", err("invalid type: integer `1`, expected struct CostModel")},
  });
}

// as_of and stale_after are optional. Whether they are omitted or given as nil, they are written
// back as explicit nil entries, so the canonical map always has five entries. The positional form
// may end after records or after as_of. A two-element form stops before records and reports "with
// 5 elements".
TEST(SignalReplay, OptionalInstantsKeptAbsent) {
  // A versioned indicator spec whose kind is tagged by a "kind" key, here "atr" with its period.
  const std::string spec = m({s("version"), "02", s("kind"), m({s("kind"), s("atr"), s("period"), "0e"})});
  // Nil in both optional slots is the canonical "absent" output that the shorter inputs are
  // expected to produce.
  const Entries req{{{"series", kSeries}, {"spec", spec}, {"records", "90"}, {"as_of", kNil}, {"stale_after", kNil}}};
  const std::string absent = req.map();
  const std::string given = req.with("as_of", "f6").with("stale_after", "cd03e8").map();
  // Wider integer encodings of as_of ("d1fff6", "d0f6") are written back in the shortest form
  // "f6". as_of must be an integer in i64, so the float 1.5 and 9223372036854775808 are refused.
  check(sg::t_signal_replay_request, {
      {req.without("as_of").without("stale_after").map(), absent},
      {req.without("stale_after").map(), absent},
      {absent, absent},
      {given, given},
      {a({kSeries, spec, "90"}), absent},
      {a({kSeries, spec, "90", "f6"}), req.with("as_of", "f6").map()},
      {req.with("as_of", "d1fff6").map(), req.with("as_of", "f6").map()},
      {req.with("as_of", "d0f6").map(), req.with("as_of", "f6").map()},
      {a({kSeries, spec}), err("invalid length 2, expected struct SignalReplayRequest with 5 elements")},
      {"90", err("invalid length 0, expected struct SignalReplayRequest with 5 elements")},
      {req.seq_plus("01", 1), err("invalid length 6, expected 5 elements in sequence")},
      {req.without("spec").map(), err("missing field `spec`")},
      {req.without("spec").without("series").map(), err("missing field `series`")},
      {req.with("as_of", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {req.with("as_of", "cf8000000000000000").map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {req.with("records", "80").map(), err("invalid type: map, expected a sequence")},
      {req.with("records", a({"01"})).map(), err("invalid type: integer `1`, expected struct BarRecord")},
      {m({"05", "01"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {req.with("until", "01").map(), err("unknown field `until`, expected " + req.names())},
      {"01", err("invalid type: integer `1`, expected struct SignalReplayRequest")},
  });
}

// One FusionPrior with its four fields. Placing it twice in priors shows that repeated entries are
// accepted and kept.
const std::string kPrior = m({s("name"), s("rsi"), s("directional_accuracy"), kHalf, s("standalone_sharpe"), kOne,
                              s("pbo"), kHalf});
// The canonical output when only directions is given. Every other field is filled with these
// values, so kFuse.map() is the expectation for minimal inputs, whether keyed by name, keyed by
// index or positional.
const Entries kFuse{{{"prior", kHalf}, {"priors", "90"}, {"directions", "80"}, {"min_sharpe", kZero},
                     {"max_pbo", kHalf}, {"default_weight", kHalf}, {"default_accuracy", kAccuracy}}};

// Integers given for float fields are written back as floats: prior 1 becomes kOne, and min_sharpe
// -1 becomes the float encoding in given_out. In directions, keys come out sorted ("b", "a"
// becomes "a", "b"). A byte-string key equal to an earlier string key replaces its value: "a" ends
// up with "d0a0". The i8 edge values "7f" and "d080" pass, while Refusals shows 128 and -129 are
// refused.
TEST(SignalBayesFuse, DefaultsFilledIn) {
  const std::string defaults = kFuse.map();
  // Overrides prior, priors and min_sharpe so that non-default inputs can be compared against
  // their written form.
  const Entries given = kFuse.with("prior", kOne).with("priors", a({kPrior, kPrior})).with("min_sharpe", "ff");
  // Differs from the input only in min_sharpe, since that is the one value whose encoding changes
  // from integer to float.
  const Entries given_out = given.with("min_sharpe", "cbbff0000000000000");
  check(sg::t_bayes_fuse_request, {
      {m({s("directions"), "80"}), defaults},
      {m({"02", "80"}), defaults},
      {a({kHalf, "90", "80"}), defaults},
      {kFuse.seq(), defaults},
      {given.map(), given_out.map()},
      {kFuse.with("prior", "01").map(), kFuse.with("prior", kOne).map()},
      {m({s("directions"), m({s("b"), "01", s("a"), "ff"})}),
       kFuse.with("directions", m({s("a"), "ff", s("b"), "01"})).map()},
      {m({s("directions"), m({s("a"), "01", b("a"), "d0a0"})}), kFuse.with("directions", m({s("a"), "d0a0"})).map()},
      {m({s("directions"), m({s("x"), "7f", s("y"), "d080"})}),
       kFuse.with("directions", m({s("x"), "7f", s("y"), "d080"})).map()},
  });
}

TEST(SignalBayesFuse, Refusals) {
  // An empty positional form reports length 2, the position of directions, because prior and
  // priors can be defaulted. A nil prior is refused even though prior has a default, so defaults
  // cover only absence. directions must be a map of i8 values. Nested FusionPrior errors surface
  // unchanged, including its own list of known fields.
  check(sg::t_bayes_fuse_request, {
      {kFuse.without("directions").map(), err("missing field `directions`")},
      {"90", err("invalid length 2, expected struct BayesFuseRequest with 7 elements")},
      {a({kHalf, "90"}), err("invalid length 2, expected struct BayesFuseRequest with 7 elements")},
      {kFuse.seq_plus("01", 1), err("invalid length 8, expected 7 elements in sequence")},
      {kFuse.with("prior", kNil).map(), err("invalid type: unit value, expected f64")},
      {kFuse.with("directions", m({s("a"), "cc80"})).map(), err("invalid value: integer `128`, expected i8")},
      {kFuse.with("directions", m({s("a"), "d1ff7f"})).map(), err("invalid value: integer `-129`, expected i8")},
      {kFuse.with("directions", m({s("a"), kOne})).map(), err("invalid type: floating point `1.0`, expected i8")},
      {kFuse.with("directions", a({})).map(), err("invalid type: sequence, expected a map")},
      {kFuse.with("gamma", "01").map(), err("unknown field `gamma`, expected " + kFuse.names())},
      {m({"07", "01"}), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {kFuse.with("priors", m({s("a"), "01"})).map(), err("invalid type: map, expected a sequence")},
      {kFuse.with("priors", a({m({s("name"), s("rsi"), s("directional_accuracy"), kHalf, s("standalone_sharpe"), kOne})}))
           .map(),
       err("missing field `pbo`")},
      {kFuse.with("priors", a({a({s("rsi"), kHalf, kOne})})).map(),
       err("invalid length 3, expected struct FusionPrior with 4 elements")},
      {kFuse.with("priors", a({"01"})).map(), err("invalid type: integer `1`, expected struct FusionPrior")},
      {kFuse.with("priors", a({m({s("name"), s("rsi"), s("weight"), kOne})})).map(),
       err("unknown field `weight`, expected one of `name`, `directional_accuracy`, `standalone_sharpe`, `pbo`")},
      {"01", err("invalid type: integer `1`, expected struct BayesFuseRequest")},
  });
}

// Pairs the variant name with its body, giving the keyed form that FuseClock variants are read
// from. body may be a field map or a positional list.
std::string clock(const std::string& variant, const std::string& body) { return m({s(variant), body}); }
// Wraps streams and a clock into a SensorAlign operation with tolerance_ns set to nil. Each case
// therefore exercises only those two parts through the full q::t_op decoder.
std::string align(const std::string& streams, const std::string& clk) {
  return m({s("SensorAlign"), m({s("streams"), streams, s("clock"), clk, s("tolerance_ns"), kNil})});
}

// Unlike the signal records above, FuseStream and the clock bodies ignore unknown entries, both
// named ("extra", "weight") and index-keyed ("05"), and drop them on output. The clock may be
// chosen by variant index: 1 selects tumbling, with a positional body. The interp unit variant is
// accepted as a plain name or as a single-entry map with a nil or empty-map value, and is written
// back as the name.
TEST(SignalFusionClocks, ClocksAndStreams) {
  const std::string uniform = clock("uniform", m({s("from_ns"), "00", s("to_ns"), "0a", s("step_ns"), "05"}));
  const std::string tumbling = clock("tumbling", m({s("width_ns"), "3c", s("step_ns"), "1e"}));
  const std::string stream = m({s("layer"), s("imu"), s("interp"), s("linear")});
  const std::string streams = a({stream});
  // A clock given only as a name or with an integer body is refused, because FuseClock's variants
  // all need fields. A map with two variant keys is refused as "not single key". width_ns is i64,
  // so the float 1.0 is refused. An empty streams list is accepted, while a map in its place is
  // refused. interp's variants are nearest, linear and asof_hold, so index 3 is out of range.
  check(q::t_op, {
      {align(streams, uniform), align(streams, uniform)},
      {align(streams, clock("uniform", a({"00", "0a", "05"}))), align(streams, uniform)},
      {align(streams, clock("tumbling", m({s("width_ns"), "3c", s("extra"), "01", s("step_ns"), "1e", "05", "01"}))),
       align(streams, tumbling)},
      {align(streams, m({"01", a({"3c", "1e"})})), align(streams, tumbling)},
      {align(a({m({s("layer"), s("imu"), s("interp"), m({s("linear"), kNil})})}), uniform), align(streams, uniform)},
      {align(a({m({s("layer"), s("imu"), s("interp"), m({s("linear"), "80"}), s("weight"), "01"})}), uniform),
       align(streams, uniform)},
      {align(a({a({s("imu"), s("linear")})}), uniform), align(streams, uniform)},
      {align("90", uniform), align("90", uniform)},
      {align(streams, clock("tumbling", m({s("step_ns"), "1e"}))), err("missing field `width_ns`")},
      {align(streams, s("uniform")), err("invalid type: unit variant, expected struct variant")},
      {align(streams, clock("uniform", "05")), err("invalid type: integer `5`, expected struct variant")},
      {align(streams, "80"), err("invalid value: map, expected map with a single key")},
      {align(streams, m({s("uniform"), "90", s("tumbling"), "90"})),
       err("invalid value: map, expected map with a single key")},
      {align(streams, clock("sliding", "80")), err("unknown variant `sliding`, expected `uniform` or `tumbling`")},
      {align(streams, m({"02", "80"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {align(streams, clock("uniform", a({"00", "0a"}))),
       err("invalid length 2, expected struct variant FuseClock::Uniform with 3 elements")},
      {align(streams, clock("uniform", a({"00", "0a", "05", "01"}))),
       err("invalid length 4, expected 3 elements in sequence")},
      {align(streams, clock("tumbling", m({s("width_ns"), "cb3ff0000000000000", s("step_ns"), "01"}))),
       err("invalid type: floating point `1.0`, expected i64")},
      {align(streams, "01"), err("invalid type: integer `1`, expected string or map")},
      {align(a({m({s("layer"), s("imu"), s("interp"), m({s("linear"), "01"})})}), uniform),
       err("invalid type: integer `1`, expected unit")},
      {align(a({m({s("layer"), s("imu"), s("interp"), s("cubic")})}), uniform),
       err("unknown variant `cubic`, expected one of `nearest`, `linear`, `asof_hold`")},
      {align(a({m({s("layer"), s("imu"), s("interp"), m({"03", kNil})})}), uniform),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {align(a({m({s("layer"), s("imu")})}), uniform), err("missing field `interp`")},
      {align(a({m({s("interp"), s("linear")})}), uniform), err("missing field `layer`")},
      {align(a({a({s("imu")})}), uniform), err("invalid length 1, expected struct FuseStream with 2 elements")},
      {align(a({"01"}), uniform), err("invalid type: integer `1`, expected struct FuseStream")},
      {align(m({s("imu"), s("linear")}), uniform), err("invalid type: map, expected a sequence")},
  });
}

}  // namespace
