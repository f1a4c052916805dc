// Market records carried by the analysis-snapshot and backtest-run operations:
// trend flips, flip confidences and features, snapshot drafts with their claims,
// backtest drafts with fills, universe members, fill rules and cost models, and
// walk-forward windows; read from hex MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/market/market.hpp"
#include "protocol/provenance/provenance.hpp"
#include "protocol/signals/signals.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;
using ov::test::twice;
namespace mk = ov::protocol::market;
namespace sg = ov::protocol::signals;

// Day-unit timeframe nested inside kSeries, which is in turn nested inside kKey, so one snapshot
// key carries three levels of maps.
const std::string kDay = m({s("unit"), s("day")});
const std::string kSeries = m({s("listing_id"), s("XAU"), s("price_basis"), s("last"), s("timeframe"), kDay,
                               s("calendar_id"), s("c")});
// Digest fields are single-letter strings throughout; the draft is only decoded and re-encoded, so
// these values are carried through as given.
const std::string kKey = m({s("series"), kSeries, s("indicator_version"), s("v1"), s("param_hash"), s("p"),
                            s("digest"), s("d")});
// The version here is the positive fixint 1 (0x01), and the kind is itself a nested map holding
// its own `kind` entry.
const std::string kSpec = m({s("version"), "01", s("kind"), m({s("kind"), s("heikin_ashi")})});
// Window bounds as fixints: from_open 0, to_close 10 (0x0a) and bars 2.
const std::string kWindow = m({s("from_open"), "00", s("to_close"), "0a", s("bars"), "02"});

// Ten entries, matching the "struct TrendFlip with 10 elements" length error below; the `line`
// value 0xd0 0xc0 is the int8 -64, and bar_open, effective_at and observed_at are 1, 2 and 3.
const Entries kFlip{{{"event_id", s("e")}, {"key_digest", s("k")}, {"from", s("bullish")}, {"to", s("bearish")},
                     {"bar_open", "01"}, {"effective_at", "02"}, {"observed_at", "03"}, {"price", "ff"},
                     {"line", "d0c0"}, {"bar_revision", "ce00011170"}}};

// ---- trend flips, flip confidences and features

TEST(MarketFlips, TrendFlip) {
  // Keyed, positional and reverse-ordered inputs must all re-encode to the same map in declared
  // field order. A variant given as a one-entry map keyed by index 1 resolves to `bearish`, the
  // second name in the error's variant list. Variant names match case-sensitively, a float is
  // refused where i64 is expected, and 2^32 written as uint64 is refused for the u32 revision.
  check(sg::t_trend_flip, {
      // A price of -1 is 0xff, a bar revision of 70000 0xce 00 01 11 70.
      {kFlip.map(), kFlip.map()},
      {kFlip.seq(), kFlip.map()},
      {kFlip.reversed().map(), kFlip.map()},
      {kFlip.with("from", m({"01", "c0"})).map(), kFlip.with("from", s("bearish")).map()},
      {kFlip.without("line").map(), err("missing field `line`")},
      {kFlip.with("price", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kFlip.with("bar_revision", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kFlip.with("to", s("Bearish")).map(), err("unknown variant `Bearish`, expected `bullish` or `bearish`")},
      {a({s("e")}), err("invalid length 1, expected struct TrendFlip with 10 elements")},
  });
  // An empty array round-trips, but nil is not read as an empty list.
  check(sg::t_trend_flip_list, {
      {"90", "90"},
      {"c0", err("invalid type: unit value, expected a sequence")},
  });
}

// FlipConfidence is tagged by its `outcome` entry, and the abstained reasons are a nested tagged
// enum. The index error below allows 0 <= i < 5, matching the five reason tags used here:
// ambiguous_set, data_not_valid, drift, regime_unsupported and insufficient_history.
TEST(MarketFlips, Confidence) {
  // The calibrated example, byte for byte.
  const std::string calibrated = "86a76f7574636f6d65aa63616c69627261746564ac686f72697a6f6e5f6261727305"
                                 "ab70726f626162696c697479cb3fe0000000000000af666f6c6c6f77735f7468726f756768c3"
                                 "ae616c7068615f7065726d696c6c6532ad6e5f63616c6962726174696f6ecd012c";
  // Ambiguous_set carries no data beyond its tag, so its reason map has the tag alone.
  const std::string ambiguous = m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"),
                                   m({s("reason"), s("ambiguous_set")})});
  // Data_not_valid also carries the offending data_status, here `stale`.
  const std::string stale = m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"),
                               m({s("reason"), s("data_not_valid"), s("data_status"), s("stale")})});
  // Expected canonical drift reason: bounds 0.0 and 1.0 and rate 0.5, all written as float64
  // (0xcb) values.
  const std::string drift = m({s("reason"), s("drift"), s("earlier_lower"), "cb0000000000000000", s("earlier_upper"),
                               "cb3ff0000000000000", s("recent_rate"), "cb3fe0000000000000"});
  // Positional input is accepted at both levels: the calibrated array lists horizon 5, 0.5, true,
  // 50 and 300 in field order. In the positional drift reason, the integers 0 and 1 come back as
  // the float64 values 0.0 and 1.0. A missing n_min, reason or outcome each gives a missing-field
  // error, and integer tag 5 falls outside the five reason indices.
  check(sg::t_flip_confidence, {
      {calibrated, calibrated},
      {a({s("calibrated"), "05", "cb3fe0000000000000", "c3", "32", "cd012c"}), calibrated},
      {ambiguous, ambiguous},
      // The reason's tag alone: other entries of its map are dropped unread.
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"),
          m({s("reason"), s("ambiguous_set"), s("n"), s("junk")})}),
       ambiguous},
      {a({s("abstained"), "05", a({s("ambiguous_set")})}), ambiguous},
      {stale, stale},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"), a({s("drift"), "00", "01", "cb3fe0000000000000"})}),
       m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"), drift})},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"),
          m({s("reason"), s("regime_unsupported"), s("regime"), "02", s("n"), "03", s("n_min"), "cd012c"})}),
       m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"),
          m({s("reason"), s("regime_unsupported"), s("regime"), "02", s("n"), "03", s("n_min"), "cd012c"})})},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"), m({s("reason"), s("insufficient_history"), s("n"), "03"})}),
       err("missing field `n_min`")},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05"}), err("missing field `reason`")},
      {m({s("horizon_bars"), "05"}), err("missing field `outcome`")},
      {m({s("outcome"), s("guessed")}), err("unknown variant `guessed`, expected `calibrated` or `abstained`")},
      {m({s("outcome"), s("abstained"), s("horizon_bars"), "05", s("reason"), m({s("reason"), "05"})}),
       err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {"c0", err("invalid type: unit value, expected internally tagged enum FlipConfidence")},
  });
}

// FlipFeatures has exactly three fields; its positional form is false, false, 0.
TEST(MarketFlips, FeaturesAndSamples) {
  const std::string features = "83b374696d656672616d655f61677265656d656e74c2ae61626f76655f323030775f736d61c2a6726567696d6500";
  // A two-element array is refused because FlipFeatures' fields all count toward the expected
  // length.
  check(sg::t_flip_features, {
      {features, features},
      {a({"c2", "c2", "00"}), features},
      {a({"c2", "c2"}), err("invalid length 2, expected struct FlipFeatures with 3 elements")},
  });
  // The effective_at value 0xd1 0xfc 0x18 is the int16 -1000; the features field embeds the whole
  // features map.
  const Entries sample{{{"effective_at", "d1fc18"}, {"direction", s("bullish")}, {"features", features},
                        {"followed_through", "c3"}}};
  // Within one list, a keyed and a positional sample both come back as keyed maps. A nil
  // `features` is refused rather than read as absent.
  check(sg::t_flip_outcome_sample_list, {
      {a({sample.map(), sample.seq()}), a({sample.map(), sample.map()})},
      {a({sample.with("features", "c0").map()}), err("invalid type: unit value, expected struct FlipFeatures")},
  });
}

// ---- analysis snapshots

const Entries kSnapshot{{{"key", kKey}, {"spec", kSpec}, {"window", kWindow}, {"source_revision", s("")},
                         {"as_of", "c0"}, {"direction", "c0"}, {"data_status", s("valid")}, {"last_close", "c0"},
                         {"line", "c0"}, {"flips", "90"}, {"confidence", "c0"}, {"decision_refs", "90"},
                         {"layers", "90"}, {"claims", "90"}, {"created_at", "cd0400"}}};
// Dropping these eight fields leaves the seven required ones: key, spec, window, source_revision,
// data_status, flips and created_at. `flips` stays required although the dropped list fields
// decision_refs, layers and claims are optional.
const Entries kSnapshotRequired = kSnapshot.without("as_of").without("direction").without("last_close")
                                      .without("line").without("confidence").without("decision_refs")
                                      .without("layers").without("claims");

TEST(MarketSnapshot, Draft) {
  // Every case that carries only defaults must re-encode to this fully written map.
  const std::string full = kSnapshot.map();
  // The claim's single source has a record_ref but a nil url.
  const std::string claim = m({s("text"), s("up"), s("author"), s("agent"), s("sources"),
                               a({m({s("title"), s("t"), s("url"), "c0", s("record_ref"), s("r")})})});
  // Duplicate decision refs ("d" twice) are kept as given, and as_of and last_close both take the
  // fixint -3 (0xfd).
  const Entries filled = kSnapshot.with("as_of", "fd").with("direction", s("bearish")).with("last_close", "fd")
                             .with("line", "d1fc18").with("flips", a({kFlip.map()}))
                             .with("decision_refs", a({s("d"), s("d")})).with("layers", a({s("l")}))
                             .with("claims", a({claim}));
  // Removing both created_at and window reports `window`, the earlier of the two in field order.
  // Duplicate fields are refused whatever their values, and field names are case-sensitive. A key
  // given as the fixint 14 selects created_at, the last of the 15 fields, but 14 written as uint16
  // is not taken as a field identifier. A 16-element sequence gets a different message from a
  // short one.
  check(mk::t_analysis_snapshot_draft, {
      // Only the required keys: every other field written, nil or an empty list.
      {kSnapshotRequired.map(), full},
      {kSnapshotRequired.reversed().map(), full},
      {kSnapshot.seq(), full},
      {kSnapshot.by_index(), full},
      {filled.map(), filled.map()},
      {filled.seq(), filled.map()},
      // A flip list of 20 takes the 16-bit array header.
      {kSnapshot.with("flips", "dc0014" + repeat(kFlip.map(), 20)).map(),
       kSnapshot.with("flips", "dc0014" + repeat(kFlip.map(), 20)).map()},
      {kSnapshot.with("direction", m({s("bullish"), "80"})).map(), kSnapshot.with("direction", s("bullish")).map()},
      {kSnapshotRequired.without("flips").map(), err("missing field `flips`")},
      {kSnapshotRequired.without("created_at").without("window").map(), err("missing field `window`")},
      {kSnapshot.with("data_status", "c0").map(), err("invalid type: unit value, expected string or map")},
      {kSnapshot.with("flips", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kSnapshot.with("last_close", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kSnapshot.with("confidence", m({s("outcome"), s("calibrated")})).map(), err("missing field `horizon_bars`")},
      {kSnapshot.with("claims", a({m({s("text"), s("x"), s("author"), s("bot"), s("sources"), "90"})})).map(),
       err("unknown variant `bot`, expected `agent` or `person`")},
      {twice(kSnapshot, "layers", "c0"), err("duplicate field `layers`")},
      {twice(kSnapshot.with("layers", a({s("x")})), "layers", "90"), err("duplicate field `layers`")},
      {kSnapshot.keyed("key", s("Key")), err("unknown field `Key`, expected " + kSnapshot.names())},
      {kSnapshot.keyed("created_at", "0e"), full},
      {kSnapshot.keyed("created_at", "0f"), err("invalid value: integer `15`, expected field index 0 <= i < 15")},
      {kSnapshot.keyed("created_at", "cd000e"), err("invalid type: integer `14`, expected field identifier")},
      // Short sequences name the first required position at or after their end.
      {"94" + kSnapshot.values(4), err("invalid length 5, expected struct AnalysisSnapshotDraft with 15 elements")},
      {"95" + kSnapshot.values(5), err("invalid length 5, expected struct AnalysisSnapshotDraft with 15 elements")},
      {"96" + kSnapshot.values(6), err("invalid length 6, expected struct AnalysisSnapshotDraft with 15 elements")},
      {"97" + kSnapshot.values(7), err("invalid length 9, expected struct AnalysisSnapshotDraft with 15 elements")},
      {"9a" + kSnapshot.values(10), err("invalid length 14, expected struct AnalysisSnapshotDraft with 15 elements")},
      {"9e" + kSnapshot.values(14), err("invalid length 14, expected struct AnalysisSnapshotDraft with 15 elements")},
      {kSnapshot.seq_plus("c0", 1), err("invalid length 16, expected 15 elements in sequence")},
      {s("draft"), err("invalid type: string \"draft\", expected struct AnalysisSnapshotDraft")},
  });
  // 0x8f is a fixmap header with 15 entries, so all fields are written even when they are nil or
  // empty.
  EXPECT_EQ(full.substr(0, 2), "8f");
}

TEST(MarketSnapshot, Claims) {
  // Title is the only required source entry; url and record_ref may both be nil.
  const std::string source = m({s("title"), s("t"), s("url"), "c0", s("record_ref"), "c0"});
  // An empty claim text is accepted.
  const std::string claim = m({s("text"), s(""), s("author"), s("person"), s("sources"), a({source})});
  // In the positional claim, author index 1 resolves to `person`, and a one-element source array
  // supplies only the title, leaving url and record_ref nil. A byte-array author is refused, since
  // enums are read only from a string or a map.
  check(ov::protocol::provenance::t_snapshot_claims, {
      {a({claim}), a({claim})},
      {a({a({s(""), m({"01", "c0"}), a({a({s("t")})})})}), a({claim})},
      {a({a({s(""), s("person")})}), err("invalid length 2, expected struct SnapshotClaim with 3 elements")},
      {a({m({s("text"), s(""), s("author"), s("agent")})}), err("missing field `sources`")},
      {a({m({s("text"), s(""), s("author"), b("agent"), s("sources"), "90"})}),
       err("invalid type: byte array, expected string or map")},
      {a({m({s("text"), s(""), s("author"), s("agent"), s("sources"), a({m({s("url"), s("u")})})})}),
       err("missing field `title`")},
      {a({m({s("text"), s(""), s("author"), s("agent"), s("sources"), a({m({s("title"), s("t"), s("uri"), s("u")})})})}),
       err("unknown field `uri`, expected one of `title`, `url`, `record_ref`")},
  });
}

// ---- backtest runs

const std::string kValidation = m({s("n_groups"), "06", s("n_test_groups"), "02", s("purge_window"), "01",
                                   s("embargo"), "01", s("n_trials"), "03", s("performance"), a({a({"cb3ff0000000000000"})})});
// Fee of 5 and slippage of 2 basis points.
const std::string kCosts = m({s("fee_bps"), "05", s("slippage_bps"), "02"});
// Ten fields, of which only `supersedes` is optional; nil here and an empty string in `filled`
// re-encode differently.
const Entries kDraft{{{"strategy", s("trend")}, {"signal_keys", "90"}, {"data_revisions", "90"}, {"universe", "90"},
                      {"costs", kCosts}, {"fill_rule", s("next_bar_open")}, {"fills", "90"}, {"returns", "90"},
                      {"validation", kValidation}, {"supersedes", "c0"}}};

TEST(MarketBacktest, Draft) {
  const std::string full = kDraft.map();
  // Fill at -3 (0xfd) with known_at 1 and fill_at 2.
  const std::string fill = m({s("listing_id"), s("XAU"), s("known_at"), "01", s("fill_at"), "02", s("fill_price"), "fd",
                              s("direction"), s("bearish")});
  // An open-ended membership: until is nil.
  const std::string member = m({s("listing_id"), s("XAU"), s("from"), "00", s("until"), "c0"});
  // Known_as_of is -1 (0xff); a negative instant is carried as given.
  const std::string revision = m({s("series_id"), s("s"), s("source_revision"), s("r"), s("known_as_of"), "ff"});
  // Repeated signal keys are kept, and `supersedes` is set to an empty string, which is written
  // back as a string rather than nil.
  const Entries filled = kDraft.with("signal_keys", a({s("k"), s("k")})).with("data_revisions", a({revision}))
                             .with("universe", a({member})).with("fills", a({fill}))
                             .with("supersedes", s(""));
  const std::string first_price = s("first_price_after_known");
  // The first expected value spells out the canonical bytes: a fixmap of ten entries (0x8a), with
  // costs as a two-entry map (0x82). Nine positional values suffice because only supersedes, the
  // tenth field, is optional, while eight are refused. Integer returns 1 and -2 widen to float64
  // 1.0 and -2.0, and a float32 value is written back as float64. fill_rule accepts a bare name, a
  // one-entry map with a nil or empty-map payload, or an index key below 2. A non-unit payload, a
  // second key or a case mismatch is refused. fee_bps accepts the u32 maximum 0xffffffff but not
  // 2^32.
  check(mk::t_backtest_run_draft, {
      // The example: empty lists, costs 5 and 2, next_bar_open, no supersedes.
      {full, "8a" + s("strategy") + s("trend") + s("signal_keys") + "90" + s("data_revisions") + "90" + s("universe") +
                 "90" + s("costs") + "82a7" "6665655f627073" "05" "ac" "736c6970706167655f627073" "02" + s("fill_rule") +
                 "ad" "6e6578745f6261725f6f70656e" + s("fills") + "90" + s("returns") + "90" + s("validation") +
                 kValidation + s("supersedes") + "c0"},
      {kDraft.reversed().map(), full},
      {kDraft.without("supersedes").map(), full},
      {"99" + kDraft.values(9), full},
      {kDraft.by_index(), full},
      {filled.map(), filled.map()},
      {filled.seq(), filled.map()},
      {kDraft.with("returns", a({"01", "fe", "cb3fe0000000000000"})).map(),
       kDraft.with("returns", a({"cb3ff0000000000000", "cbc000000000000000", "cb3fe0000000000000"})).map()},
      {kDraft.with("returns", a({"ca7fc00000"})).map(), kDraft.with("returns", a({"cb7ff8000000000000"})).map()},
      {kDraft.with("returns", a({s("x")})).map(), err("invalid type: string \"x\", expected f64")},
      {kDraft.with("fill_rule", m({first_price, "c0"})).map(), kDraft.with("fill_rule", first_price).map()},
      {kDraft.with("fill_rule", m({first_price, "80"})).map(), kDraft.with("fill_rule", first_price).map()},
      {kDraft.with("fill_rule", m({"01", "c0"})).map(), kDraft.with("fill_rule", first_price).map()},
      {kDraft.with("fill_rule", m({s("next_bar_open"), "00"})).map(), err("invalid type: integer `0`, expected unit")},
      {kDraft.with("fill_rule", m({"02", "c0"})).map(), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {kDraft.with("fill_rule", b("next_bar_open")).map(), err("invalid type: byte array, expected string or map")},
      {kDraft.with("fill_rule", m({s("next_bar_open"), "c0", s("x"), "c0"})).map(),
       err("invalid value: map, expected map with a single key")},
      {kDraft.with("fill_rule", s("Next_bar_open")).map(),
       err("unknown variant `Next_bar_open`, expected `next_bar_open` or `first_price_after_known`")},
      {kDraft.with("costs", m({s("fee_bps"), "ceffffffff", s("slippage_bps"), "00"})).map(),
       kDraft.with("costs", m({s("fee_bps"), "ceffffffff", s("slippage_bps"), "00"})).map()},
      {kDraft.with("costs", m({s("fee_bps"), "cf0000000100000000", s("slippage_bps"), "00"})).map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kDraft.with("costs", m({s("fee_bps"), "05"})).map(), err("missing field `slippage_bps`")},
      {kDraft.with("costs", a({"05"})).map(), err("invalid length 1, expected struct CostModel with 2 elements")},
      {kDraft.with("costs", m({s("fee"), "05"})).map(), err("unknown field `fee`, expected `fee_bps` or `slippage_bps`")},
      {kDraft.with("costs", s("x")).map(), err("invalid type: string \"x\", expected struct CostModel")},
      {"80", err("missing field `strategy`")},
      {kDraft.without("validation").map(), err("missing field `validation`")},
      {twice(kDraft, "fills", "90"), err("duplicate field `fills`")},
      {twice(kDraft.with("supersedes", s("a")), "supersedes", "c0"), err("duplicate field `supersedes`")},
      {kDraft.with("fee_bps", "05").map(), err("unknown field `fee_bps`, expected " + kDraft.names())},
      {kDraft.keyed("supersedes", "0a"), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {kDraft.with("signal_keys", s("k")).map(), err("invalid type: string \"k\", expected a sequence")},
      {"98" + kDraft.values(8), err("invalid length 8, expected struct BacktestRunDraft with 10 elements")},
      {kDraft.seq_plus("c0", 1), err("invalid length 11, expected 10 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct BacktestRunDraft")},
  });
}

TEST(MarketBacktest, FillsAndMembers) {
  // Five fields; fill_at 5 falls before known_at 10.
  const Entries fill{{{"listing_id", s("")}, {"known_at", "0a"}, {"fill_at", "05"}, {"fill_price", "fd"},
                      {"direction", s("bearish")}}};
  // A float price is refused for i64, and 2^63 written as uint64 exceeds i64. Direction may be a
  // bare name, a one-entry map keyed by name, or an index. A sixth positional element gives the
  // sequence-length message, not the struct one.
  check(mk::t_trade_fill_list, {
      // A fill priced before it was known, at a negative price: carried as given.
      {a({fill.reversed().map()}), a({fill.map()})},
      {a({fill.seq()}), a({fill.map()})},
      {a({fill.with("direction", m({s("bearish"), "c0"})).map()}), a({fill.map()})},
      {a({fill.with("direction", m({"01", "c0"})).map()}), a({fill.map()})},
      {a({fill.with("price", "01").map()}), err("unknown field `price`, expected " + fill.names())},
      {a({fill.without("direction").map()}), err("missing field `direction`")},
      {a({"94" + fill.values(4)}), err("invalid length 4, expected struct TradeFill with 5 elements")},
      {a({fill.seq_plus("c0", 1)}), err("invalid length 6, expected 5 elements in sequence")},
      {a({fill.with("fill_price", "cb4029000000000000").map()}), err("invalid type: floating point `12.5`, expected i64")},
      {a({fill.with("fill_at", "cf8000000000000000").map()}),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {a({fill.keyed("direction", "05")}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {"c0", err("invalid type: unit value, expected a sequence")},
      {"90", "90"},
  });
  // Canonical member: from 5, until nil.
  const std::string member = m({s("listing_id"), s("X"), s("from"), "05", s("until"), "c0"});
  // Both a two-element array and a map without `until` fill `until` with nil, while a single
  // element is refused. A repeated `until` is reported before the missing `from`, so duplicates
  // are caught while entries are read. An integer key 3 is outside the three field indices.
  check(mk::t_universe_member_list, {
      {a({a({s("X"), "05"})}), a({member})},
      {a({m({s("listing_id"), s("X"), s("from"), "05"})}), a({member})},
      {a({member}), a({member})},
      // A membership that ends before it starts: carried as given.
      {a({m({s("until"), "01", s("from"), "05", s("listing_id"), s("X")})}),
       a({m({s("listing_id"), s("X"), s("from"), "05", s("until"), "01"})})},
      {a({twice(Entries{{{"listing_id", s("X")}, {"until", "c0"}}}, "until", "01")}), err("duplicate field `until`")},
      {a({a({s("X")})}), err("invalid length 1, expected struct UniverseMember with 3 elements")},
      {a({m({s("listing_id"), s("X"), "03", "00"})}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({s("X")}), err("invalid type: string \"X\", expected struct UniverseMember")},
  });
}

TEST(MarketBacktest, WalkForward) {
  // Each value takes a different MessagePack width: fixint 0, uint8 200, uint16 256, uint32 65536,
  // fixint 5. Round-tripping keeps these minimal encodings.
  const Entries w{{{"train", "00"}, {"test", "ccc8"}, {"step", "cd0100"}, {"purge", "ce00010000"}, {"embargo", "05"}}};
  // All five fields are u32: -1 and 2^32 are both refused. Field indices run 0 to 4, so the key 5
  // is rejected.
  check(ov::protocol::decision::t_walk_forward, {
      {w.map(), w.map()},
      {w.reversed().map(), w.map()},
      {w.seq(), w.map()},
      {w.with("train", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {w.with("train", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {w.without("embargo").map(), err("missing field `embargo`")},
      {w.keyed("embargo", "05"), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {"94" + w.values(4), err("invalid length 4, expected struct WalkForward with 5 elements")},
      {"c0", err("invalid type: unit value, expected struct WalkForward")},
  });
}

}  // namespace
