// Market indicators and signals: each case is read from hand-written
// MessagePack and written back in the one canonical form. Indicator
// specifications with their kinds and the SuperTrend basis, indicator values,
// points and series lists, SuperTrend checkpoints, series identities and signal
// keys, signal states and scan requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "case_helpers.hpp"
#include "protocol/market/market.hpp"

namespace {

namespace mk = ov::protocol::market;
using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;

// An integer in its canonical form.
std::string i(std::int64_t v) { return ov::test::compact_hex(ov::codec::testing::I(v)); }

// The u32 maximum as a uint32. Fields of type u32 keep it unchanged.
const std::string kU32Max = "ceffffffff";
// 2^32 in uint64 form, one past the u32 range. It is refused, and the error names the value
// 4294967296.
const std::string kTooBigU32 = "cf0000000100000000";
// A whole-valued float: fields of type u32 refuse it by type rather than converting it.
const std::string kF14 = "cb402c000000000000";  // 14.0
// The i64 minimum in int64 form. It has no shorter encoding, so it is written back as given.
const std::string kI64Min = "d38000000000000000";
// The i64 maximum in uint64 form. Non-negative values are written in unsigned forms, so it
// round-trips unchanged.
const std::string kI64Max = "cf7fffffffffffffff";
// Each use below is a refusal by an i64 field, with 9223372036854775808 in the message.
const std::string kPastI64 = "cf8000000000000000";  // 2^63 as uint 64

// ---- indicator kinds and specifications

std::string atr(std::uint32_t period) { return m({s("kind"), s("atr"), s("period"), i(period)}); }
// The periods are passed as ready-made encodings, so callers can supply any integer form.
std::string band_kind(const std::string& sma, const std::string& ema) {
  return m({s("kind"), s("band"), s("sma_period"), sma, s("ema_period"), ema});
}
// The ATR period and multiplier_milli are given as raw encodings; the tests use 0x0a and 0xcd
// 0x0bb8 (3000). The basis is given as a bare name or in map form.
std::string super_trend(const std::string& atr_period, const std::string& milli, const std::string& basis) {
  return m({s("kind"), s("super_trend"), s("atr_period"), atr_period, s("multiplier_milli"), milli, s("basis"), basis});
}
// The tag alone, which is the canonical form of this fieldless kind.
const std::string kHeikinAshi = m({s("kind"), s("heikin_ashi")});
// version comes before kind, the order the canonical writer uses.
std::string spec(const std::string& version, const std::string& kind) {
  return m({s("version"), version, s("kind"), kind});
}

// Variant names in index order. Index 5 is heikin_ashi and index 6 is out of range.
const std::string kKindNames = "one of `atr`, `super_trend`, `sma`, `ema`, `band`, `heikin_ashi`";
// SuperTrend payload fields in index order: 0 atr_period, 1 multiplier_milli, 2 basis.
const std::string kSuperTrendNames = "one of `atr_period`, `multiplier_milli`, `basis`";

// The canonical spec map, against the shapes that must collapse to it.
TEST(IndicatorSpec, WrittenWithVersionThenKind) {
  // version 2, atr of period 14
  const std::string atr14 = "82a776657273696f6e02a46b696e6482a46b696e64a3617472a6706572696f640e";
  // Pins spec() and atr() to the literal bytes, so later cases built from the helpers compare
  // against the exact wire form.
  EXPECT_EQ(spec("02", atr(14)), atr14);
  // Shapes that normalise to atr14 include keys reversed and a [version, kind] sequence holding a
  // kind sequence. Also accepted: field indices as keys (0x01 kind, 0x00 version), field indices
  // as uint8 0xcc01 and uint64 0xcf...00, binary keys, and version as a uint16. Version is checked
  // only against the u32 range, so 0 and the u32 maximum both pass.
  check(mk::t_indicator_spec, {
      {atr14, atr14},
      {m({s("kind"), atr(14), s("version"), "02"}), atr14},
      {a({"02", a({s("atr"), "0e"})}), atr14},
      {m({"01", a({s("atr"), "0e"}), "00", "02"}), atr14},
      {m({"cc01", atr(14), "cf0000000000000000", "02"}), atr14},
      {m({b("version"), "02", b("kind"), atr(14)}), atr14},
      {spec("cd0002", atr(14)), atr14},
      // parameters are carried, never evaluated
      {spec("00", atr(0)), spec("00", atr(0))},
      {spec(kU32Max, atr(0xffffffffu)), spec(kU32Max, atr(0xffffffffu))},
  });
}

// An empty map reports `version` missing, while an empty array reports its length. A field index
// as a uint16 (0xcd 0x0000) is refused as not a field identifier, although the uint64 form was
// accepted above.
TEST(IndicatorSpec, Refusals) {
  check(mk::t_indicator_spec, {
      {"80", err("missing field `version`")},
      {m({s("kind"), atr(14)}), err("missing field `version`")},
      {m({s("version"), "02"}), err("missing field `kind`")},
      {spec("01", s("atr")), err("invalid type: string \"atr\", expected internally tagged enum IndicatorKind")},
      {m({s("version"), "01", s("version"), "02"}), err("duplicate field `version`")},
      {m({s("kind"), atr(1), s("kind"), "c0"}), err("duplicate field `kind`")},
      {m({s("versions"), "01"}), err("unknown field `versions`, expected `version` or `kind`")},
      {m({"02", "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0000", "01"}), err("invalid type: integer `0`, expected field identifier")},
      {m({"c0", "01"}), err("invalid type: unit value, expected field identifier")},
      {spec(kTooBigU32, atr(1)), err("invalid value: integer `4294967296`, expected u32")},
      {spec("ff", atr(1)), err("invalid value: integer `-1`, expected u32")},
      {spec(s("2"), atr(1)), err("invalid type: string \"2\", expected u32")},
      {"90", err("invalid length 0, expected struct IndicatorSpec with 2 elements")},
      {a({"02"}), err("invalid length 1, expected struct IndicatorSpec with 2 elements")},
      {a({"02", atr(1), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct IndicatorSpec")},
      {s("atr"), err("invalid type: string \"atr\", expected struct IndicatorSpec")},
  });
}

// The `kind` tag may stand anywhere among the payload entries. Each variant has its own fields,
// read by name, by index or from a sequence after the tag.
TEST(IndicatorKind, TagBesideTheFields) {
  // A SuperTrend over period 10 with multiplier_milli 3000 on the heikin_ashi basis, and its
  // expected bytes.
  const std::string st10 = super_trend("0a", "cd0bb8", s("heikin_ashi"));
  // after the header and the tag: the three fields, the basis as its bare name
  EXPECT_EQ(st10, "84" + s("kind") + s("super_trend") +
                      "aa6174725f706572696f640ab06d756c7469706c6965725f6d696c6c69cd0bb8a56261736973ab6865696b696e5f617368"
                      "69");
  // A band over periods 0x14 and 0x15. Keys may arrive in any order and are written back in field
  // order.
  const std::string band = band_kind("14", "15");
  // The tag may be a variant index: 0x01 and the uint64 0xcf...01 both select super_trend. Payload
  // fields may then be keyed by index too (0x02 basis, 0x00 atr_period, 0x01 multiplier_milli).
  // The sequence [0x05] selects index 5, heikin_ashi. A basis given as the one-entry map {0x01:
  // {}} reads as heikin_ashi.
  check(mk::t_indicator_kind, {
      {atr(14), atr(14)},
      {m({s("period"), "0e", s("kind"), s("atr")}), atr(14)},
      {m({s("kind"), s("atr"), "00", "0e"}), atr(14)},
      {m({b("kind"), b("atr"), b("period"), "0e"}), atr(14)},
      {m({s("kind"), s("sma"), s("period"), "05"}), m({s("kind"), s("sma"), s("period"), "05"})},
      {a({s("ema"), "05"}), m({s("kind"), s("ema"), s("period"), "05"})},
      {st10, st10},
      {a({s("super_trend"), "0a", "cd0bb8", m({"01", "80"})}), st10},
      {m({s("kind"), "01", s("atr_period"), "0a", s("multiplier_milli"), "cd0bb8", s("basis"), s("raw")}),
       super_trend("0a", "cd0bb8", s("raw"))},
      {m({s("kind"), "cf0000000000000001", "02", s("raw"), "00", "0a", "01", "cd0bb8"}),
       super_trend("0a", "cd0bb8", s("raw"))},
      {a({s("band"), "14", "15"}), band},
      {m({s("ema_period"), "15", s("kind"), s("band"), s("sma_period"), "14"}), band},
      // heikin_ashi carries nothing: other map entries are dropped, unread
      {kHeikinAshi, kHeikinAshi},
      {m({s("kind"), s("heikin_ashi"), s("period"), "05"}), kHeikinAshi},
      {m({s("x"), a({"c2"}), s("kind"), "05"}), kHeikinAshi},
      {a({s("heikin_ashi")}), kHeikinAshi},
      {a({"05"}), kHeikinAshi},
  });
}

// Refusals for unknown fields, index bounds and sequence lengths per variant, tag types, missing
// fields and payload value types.
TEST(IndicatorKind, Refusals) {
  // Index 6 is past the six variants. Tags given as uint16 or int8 (0xcd, 0xd0) or as a map are
  // refused as not identifiers. A binary name holding an invalid byte is reported with U+FFFD in
  // its place. A valid first tag lets a repeated tag be reported. Missing SuperTrend fields are
  // named in field order: atr_period, then multiplier_milli, then basis.
  check(mk::t_indicator_kind, {
      {m({s("kind"), s("atr"), s("period"), "05", s("x"), "01"}), err("unknown field `x`, expected `period`")},
      {m({s("kind"), s("band"), s("period"), "05"}), err("unknown field `period`, expected `sma_period` or `ema_period`")},
      {m({s("kind"), s("super_trend"), s("period"), "05"}), err("unknown field `period`, expected " + kSuperTrendNames)},
      {m({s("kind"), s("atr"), "01", "05"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("kind"), s("band"), "02", "05"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("kind"), s("super_trend"), "03", "05"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("kind"), s("atr"), "c0", "05"}), err("invalid type: unit value, expected field identifier")},
      {m({s("kind"), s("atr"), s("period"), "01", s("period"), "02"}), err("duplicate field `period`")},
      {a({s("heikin_ashi"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {a({s("band"), "14"}), err("invalid length 1, expected struct variant IndicatorKind::Band with 2 elements")},
      {a({s("atr")}), err("invalid length 0, expected struct variant IndicatorKind::Atr with 1 element")},
      {a({s("sma")}), err("invalid length 0, expected struct variant IndicatorKind::Sma with 1 element")},
      {a({s("ema")}), err("invalid length 0, expected struct variant IndicatorKind::Ema with 1 element")},
      {a({s("super_trend"), "0a", "0b"}),
       err("invalid length 2, expected struct variant IndicatorKind::SuperTrend with 3 elements")},
      {a({s("atr"), "0e", "0f"}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("band"), "01", "02", "03"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("kind"), "06"}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({s("kind"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("kind"), "d000"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({s("kind"), m({s("atr"), "c0"})}), err("invalid type: map, expected variant identifier")},
      {m({s("kind"), s("macd")}), err("unknown variant `macd`, expected " + kKindNames)},
      {m({s("kind"), s("ATR")}), err("unknown variant `ATR`, expected " + kKindNames)},
      {m({s("kind"), "c40261ff"}), err("unknown variant `a\xEF\xBF\xBD`, expected " + kKindNames)},
      // the tag is resolved when met: an unknown name fails before a second tag
      {m({s("kind"), s("macd"), s("kind"), s("atr")}), err("unknown variant `macd`, expected " + kKindNames)},
      {m({s("kind"), s("atr"), s("kind"), s("atr"), s("period"), "01"}), err("duplicate field `kind`")},
      // payload entries are judged after the tag, wherever it stands
      {m({s("x"), "01", s("kind"), s("macd")}), err("unknown variant `macd`, expected " + kKindNames)},
      {m({s("period"), s("14"), s("kind"), s("atr")}), err("invalid type: string \"14\", expected u32")},
      {m({s("period"), "0e"}), err("missing field `kind`")},
      {"80", err("missing field `kind`")},
      {"90", err("missing field `kind`")},
      {m({s("kind"), s("band"), s("sma_period"), "14"}), err("missing field `ema_period`")},
      {m({s("kind"), s("super_trend")}), err("missing field `atr_period`")},
      {m({s("kind"), s("super_trend"), s("atr_period"), "0a"}), err("missing field `multiplier_milli`")},
      {m({s("kind"), s("super_trend"), s("atr_period"), "0a", s("multiplier_milli"), "00"}),
       err("missing field `basis`")},
      {m({s("kind"), s("atr")}), err("missing field `period`")},
      {m({s("kind"), s("atr"), s("period"), kTooBigU32}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("kind"), s("atr"), s("period"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("kind"), s("atr"), s("period"), kF14}), err("invalid type: floating point `14.0`, expected u32")},
      {m({s("kind"), s("atr"), s("period"), "c0"}), err("invalid type: unit value, expected u32")},
      {s("atr"), err("invalid type: string \"atr\", expected internally tagged enum IndicatorKind")},
      {"c0", err("invalid type: unit value, expected internally tagged enum IndicatorKind")},
  });
}

// An externally tagged unit enum: either a bare string, or a map with exactly one key whose value
// is nil or an empty map.
TEST(SuperTrendBasis, BareNameOrOneEntryMap) {
  const std::string ha = s("heikin_ashi");
  // The key may be text, binary or an index (0x00 raw, 0xcc01 heikin_ashi), but 0xcd0001 is not an
  // identifier. Empty and two-key maps break the single-key rule. Integers, binary values, nil and
  // sequences are refused as outer types, and so is a capitalised name.
  check(mk::t_super_trend_basis, {
      {s("raw"), s("raw")},
      {ha, ha},
      {m({ha, "c0"}), ha},
      {m({ha, "80"}), ha},
      {m({b("heikin_ashi"), "c0"}), ha},
      {m({"00", "c0"}), s("raw")},
      {m({"cc01", "c0"}), ha},
      {m({s("raw"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({s("raw"), m({"01", "02"})}), err("invalid type: map, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("raw"), "c0", ha, "c0"}), err("invalid value: map, expected map with a single key")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {b("raw"), err("invalid type: byte array, expected string or map")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {a({s("raw")}), err("invalid type: sequence, expected string or map")},
      {s("Raw"), err("unknown variant `Raw`, expected `raw` or `heikin_ashi`")},
  });
}

// ---- indicator values, points and series

std::string line(const std::string& v) { return m({s("kind"), s("line"), s("value"), v}); }
// Band value with sma and ema as i64 encodings passed through unchanged.
std::string band_value(const std::string& sma, const std::string& ema) {
  return m({s("kind"), s("band"), s("sma"), sma, s("ema"), ema});
}
// Trail value. direction is the bullish/bearish enum, which also accepts its one-entry map form.
std::string trail(const std::string& l, const std::string& atr_v, const std::string& dir) {
  return m({s("kind"), s("trail"), s("line"), l, s("atr"), atr_v, s("direction"), dir});
}
// Canonical field order, and the order the [tag, open, high, low, close] sequence form must
// follow.
std::string candle(const std::string& o, const std::string& h, const std::string& l, const std::string& c) {
  return m({s("kind"), s("candle"), s("open"), o, s("high"), h, s("low"), l, s("close"), c});
}
// Fieldless variant: any other map entries are dropped, and its sequence must hold the name alone.
const std::string kWarming = m({s("kind"), s("warming")});
// open_time and close_time are i64 values and are not compared with each other.
std::string point(const std::string& open, const std::string& close, const std::string& value) {
  return m({s("open_time"), open, s("close_time"), close, s("value"), value});
}

// Value variants in index order: 0x01 line, 0x02 band, 0x04 candle, matching the cases below.
const std::string kValueNames = "one of `warming`, `line`, `band`, `trail`, `candle`";

// The `kind` tag may come first, last, as an index, as binary, or in sequence form; each shape is
// written back as the canonical map.
TEST(IndicatorValue, TagAnywhere) {
  // An open of 10, a high of 5, a low of 20 and a close of -1.
  const std::string candle4 = candle("0a", "05", "14", "ff");  // high below low: carried unchecked
  // Integers are rewritten in their shortest form: the int16 200 (0xd1 00c8) becomes the uint8
  // 0xcc c8, and the int64 -1 becomes the fixint 0xff. Index tags work in the map (0x04 candle)
  // and in the sequence (0xcc04 candle, 0x01 line).
  check(mk::t_indicator_value, {
      {line("05"), line("05")},
      {m({s("value"), "05", s("kind"), s("line")}), line("05")},
      {m({s("kind"), s("line"), "00", "05"}), line("05")},
      {m({b("kind"), b("line"), b("value"), "05"}), line("05")},
      {a({s("line"), "05"}), line("05")},
      {a({"01", "05"}), line("05")},
      {band_value("ff", "cd012c"), band_value("ff", "cd012c")},
      {trail("0a", "ff", s("bullish")), trail("0a", "ff", s("bullish"))},
      {trail("0a", "01", m({s("bearish"), "c0"})), trail("0a", "01", s("bearish"))},
      {a({s("trail"), "0a", "01", s("bearish")}), trail("0a", "01", s("bearish"))},
      {candle4, candle4},
      {m({s("kind"), "04", s("close"), "ff", s("low"), "14", s("high"), "05", s("open"), "0a"}), candle4},
      {a({"cc04", "0a", "05", "14", "ff"}), candle4},
      // warming drops other entries; its sequence holds the name alone
      {kWarming, kWarming},
      {m({s("kind"), s("warming"), s("value"), "05", s("x"), a({})}), kWarming},
      {a({s("warming")}), kWarming},
      // the extremes of i64, in any integer encoding
      {line(kI64Min), line(kI64Min)},
      {line(kI64Max), line(kI64Max)},
      {line("d100c8"), line("ccc8")},
      {line("d3ffffffffffffffff"), line("ff")},
  });
}

// Refusals for tag errors, sequence lengths per variant, missing and unknown fields, and payload
// value types.
TEST(IndicatorValue, Refusals) {
  // An index of 5 is past the five variants, and the tag encodings 0xcd and 0xce are refused.
  // Missing fields are named in field order: band with nothing gives sma, and candle without low
  // gives low. A nil direction fails as not a string or map. i64 fields refuse 1.5, 2^63, nil and
  // the text "5".
  check(mk::t_indicator_value, {
      {m({s("kind"), s("line"), s("kind"), s("line"), s("value"), "01"}), err("duplicate field `kind`")},
      {m({s("value"), "05"}), err("missing field `kind`")},
      {"90", err("missing field `kind`")},
      {m({s("kind"), s("Line"), s("value"), "05"}), err("unknown variant `Line`, expected " + kValueNames)},
      {m({s("kind"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("kind"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("kind"), "ce00000001"}), err("invalid type: integer `1`, expected variant identifier")},
      {a({s("warming"), "05"}), err("invalid length 1, expected 0 elements in sequence")},
      {a({s("band"), "01"}), err("invalid length 1, expected struct variant IndicatorValue::Band with 2 elements")},
      {a({s("band"), "01", "02", "03"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("line")}), err("invalid length 0, expected struct variant IndicatorValue::Line with 1 element")},
      {a({s("line"), "01", "02"}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("trail"), "01", "02"}), err("invalid length 2, expected struct variant IndicatorValue::Trail with 3 elements")},
      {a({s("candle"), "01", "02", "03"}),
       err("invalid length 3, expected struct variant IndicatorValue::Candle with 4 elements")},
      {m({s("kind"), s("trail"), s("line"), "01", s("atr"), "02"}), err("missing field `direction`")},
      {m({s("kind"), s("trail"), s("direction"), s("bullish")}), err("missing field `line`")},
      {m({s("kind"), s("band")}), err("missing field `sma`")},
      {m({s("kind"), s("candle"), s("open"), "01", s("high"), "02", s("close"), "03"}), err("missing field `low`")},
      {trail("01", "02", s("sideways")), err("unknown variant `sideways`, expected `bullish` or `bearish`")},
      {trail("01", "02", "c0"), err("invalid type: unit value, expected string or map")},
      {m({s("kind"), s("line"), s("value"), "01", s("x"), "02"}), err("unknown field `x`, expected `value`")},
      {m({s("kind"), s("line"), "01", "02"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("kind"), s("band"), "02", "02"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("kind"), s("trail"), "03", "02"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("kind"), s("candle"), "04", "02"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("kind"), s("band"), s("value"), "02"}), err("unknown field `value`, expected `sma` or `ema`")},
      {m({s("kind"), s("trail"), s("value"), "02"}), err("unknown field `value`, expected one of `line`, `atr`, `direction`")},
      {m({s("kind"), s("candle"), s("value"), "02"}),
       err("unknown field `value`, expected one of `open`, `high`, `low`, `close`")},
      {m({s("kind"), s("line"), "cd0000", "02"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("kind"), s("line"), s("value"), "01", s("value"), "02"}), err("duplicate field `value`")},
      {line("cb3ff8000000000000"), err("invalid type: floating point `1.5`, expected i64")},
      {line(kPastI64), err("invalid value: integer `9223372036854775808`, expected i64")},
      {line("c0"), err("invalid type: unit value, expected i64")},
      {line(s("5")), err("invalid type: string \"5\", expected i64")},
      {s("line"), err("invalid type: string \"line\", expected internally tagged enum IndicatorValue")},
      {"05", err("invalid type: integer `5`, expected internally tagged enum IndicatorValue")},
  });
}

// IndicatorPoint: times come first, then the value, in both map and sequence forms.
TEST(IndicatorPoint, WrittenWithTimesThenValue) {
  // open 60, close 120, band with sma -1 and ema 300
  const std::string p = "83a96f70656e5f74696d653caa636c6f73655f74696d6578a576616c756583a46b696e64a462616e64a3736d61ffa3656d"
                        "61cd012c";
  // Pins point() and band_value() to the literal bytes, so the helpers build the canonical form.
  EXPECT_EQ(point("3c", "78", band_value("ff", "cd012c")), p);
  // Accepted shapes: a sequence holding a band sequence, and a map with index keys (0x01
  // close_time, 0xcc00 open_time) holding a band sequence tagged by index 0x02. Times are not
  // ordered, and the i64 extremes pass. A boolean key is refused as a field identifier, and a
  // four-element sequence is too long.
  check(mk::t_indicator_point, {
      {p, p},
      {a({"3c", "78", a({s("band"), "ff", "cd012c"})}), p},
      {m({s("value"), a({"02", "ff", "cd012c"}), "01", "78", "cc00", "3c"}), p},
      // close before open: carried unchecked
      {point("78", "3c", kWarming), point("78", "3c", kWarming)},
      {point(kI64Min, kI64Max, line("00")), point(kI64Min, kI64Max, line("00"))},
      {m({s("open_time"), "01"}), err("missing field `close_time`")},
      {m({s("value"), kWarming}), err("missing field `open_time`")},
      {m({s("open_time"), "01", s("open_time"), "02"}), err("duplicate field `open_time`")},
      {m({"03", "01"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("time"), "01"}), err("unknown field `time`, expected one of `open_time`, `close_time`, `value`")},
      {m({"c3", "01"}), err("invalid type: boolean `true`, expected field identifier")},
      {a({"01", "02"}), err("invalid length 2, expected struct IndicatorPoint with 3 elements")},
      {a({"01", "02", kWarming, "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {s("x"), err("invalid type: string \"x\", expected struct IndicatorPoint")},
      {point(kPastI64, "00", kWarming), err("invalid value: integer `9223372036854775808`, expected i64")},
  });
}

// A list of lists of points. Inner lists may be empty, and a one-element outer list holding an
// empty list writes as 0x91 0x90.
TEST(IndicatorSeriesList, ListOfListsOfPoints) {
  // A line point from time 1 to time 2.
  const std::string p1 = point("01", "02", line("05"));
  // A warming point from time 2 to time 3, sharing its open with p1's close.
  const std::string p2 = point("02", "03", kWarming);
  // Both levels must be sequences; a map in either place is refused. The array16 header 0xdc
  // 0x0001 is written back as the fixarray header. Points inside may be given in sequence form.
  check(mk::t_indicator_series_list, {
      {"90", "90"},
      {a({a({})}), "9190"},
      {a({a({p1, p2}), a({}), a({p2})}), a({a({p1, p2}), a({}), a({p2})})},
      {a({a({a({"01", "02", a({s("line"), "05"})})})}), a({a({p1})})},
      {"dc0001" + a({p1}), a({a({p1})})},
      {a({m({})}), err("invalid type: map, expected a sequence")},
      {a({p1}), err("invalid type: map, expected a sequence")},
      {"c0", err("invalid type: unit value, expected a sequence")},
      {m({}), err("invalid type: map, expected a sequence")},
      // a failure in any point ends the whole list
      {a({a({p1}), a({p2, point("01", "02", line("c0"))})}), err("invalid type: unit value, expected i64")},
      {a({a({p1, "01"})}), err("invalid type: integer `1`, expected struct IndicatorPoint")},
  });
}

// ---- SuperTrend checkpoints

const Entries kCheckpoint{{{"bars", "03"}, {"true_range_sum", "cd01c2"}, {"atr", "c0"}, {"prev_close", "cd2774"},
                           {"upper", "c0"}, {"lower", "c0"}, {"direction", "c0"}, {"ha_open", "c0"},
                           {"ha_close", "c0"}}};
// Field names in index order, so index 9 is past the nine fields.
const std::string kCheckpointNames =
    "one of `bars`, `true_range_sum`, `atr`, `prev_close`, `upper`, `lower`, `direction`, `ha_open`, `ha_close`";

// Only bars and true_range_sum are required, and every absent field is written as nil. bars is a
// u64, so its maximum is kept, while the other integers are i64.
TEST(SuperTrendCheckpoint, NineFieldsAlwaysWritten) {
  // bars 3, true range sum 450, previous close 10100, the rest none
  const std::string ck = "89a462617273" "03" "ae747275655f72616e67655f73756d" "cd01c2" "a3617472" "c0"
                         "aa707265765f636c6f7365" "cd2774" "a57570706572" "c0" "a56c6f776572" "c0"
                         "a9646972656374696f6e" "c0" "a768615f6f70656e" "c0" "a868615f636c6f7365" "c0";
  // Pins kCheckpoint's map to the literal bytes, including the six nil fields.
  EXPECT_EQ(kCheckpoint.map(), ck);
  // Every optional field is set: atr -1, upper -300, lower as the int16 200, bearish, and the i64
  // extremes for ha_open and ha_close.
  const Entries full = kCheckpoint.with("atr", "ff").with("upper", i(-300)).with("lower", "d100c8")
                           .with("direction", s("bearish")).with("ha_open", kI64Min).with("ha_close", kI64Max);
  // Expected output: lower's int16 encoding is rewritten as the uint8 0xcc c8.
  const std::string full_out = full.with("lower", "ccc8").map();
  // bars at the u64 maximum, written back unchanged by this unsigned field.
  const std::string max_bars = kCheckpoint.with("bars", "cfffffffffffffffff").map();
  // Keys may mix text, binary and index forms of any integer width: 0x01 true_range_sum, 0xcc02
  // atr, 0xcf...03 prev_close. bars given as the uint16 3 is rewritten as 0x03. Leaving out
  // prev_close writes it as nil.
  check(mk::t_super_trend_checkpoint, {
      {ck, ck},
      {kCheckpoint.reversed().map(), ck},
      {kCheckpoint.by_index(), ck},
      {kCheckpoint.seq(), ck},
      {m({s("bars"), "03", s("prev_close"), "cd2774", s("true_range_sum"), "cd01c2"}), ck},
      {m({b("bars"), "03", "01", "cd01c2", "cc02", "c0", "cf0000000000000003", "cd2774"}), ck},
      {m({s("bars"), "00", s("true_range_sum"), "00"}),
       kCheckpoint.with("bars", "00").with("true_range_sum", "00").with("prev_close", "c0").map()},
      {full.map(), full_out},
      {full.seq(), full_out},
      {kCheckpoint.with("direction", m({s("bearish"), "c0"})).map(), kCheckpoint.with("direction", s("bearish")).map()},
      {max_bars, max_bars},
      {kCheckpoint.with("bars", "cd0003").map(), ck},
  });
}

// Refusals for missing and repeated fields, value types, the index bound and sequence lengths.
TEST(SuperTrendCheckpoint, Refusals) {
  // bars is a u64, so -1 and nil are refused. The i64 fields refuse 2^63, nil and 1.5. direction
  // accepts only bullish or bearish. Eight- and ten-element sequences are refused by length.
  check(mk::t_super_trend_checkpoint, {
      {"80", err("missing field `bars`")},
      {m({s("atr"), "01"}), err("missing field `bars`")},
      {m({s("bars"), "01"}), err("missing field `true_range_sum`")},
      {m({s("bars"), "01", s("atr"), "c0", s("atr"), "05"}), err("duplicate field `atr`")},
      {m({s("direction"), "c0", s("direction"), s("bullish")}), err("duplicate field `direction`")},
      {kCheckpoint.with("bars", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kCheckpoint.with("bars", "c0").map(), err("invalid type: unit value, expected u64")},
      {kCheckpoint.with("true_range_sum", kPastI64).map(), err("invalid value: integer `9223372036854775808`, expected i64")},
      {kCheckpoint.with("true_range_sum", "c0").map(), err("invalid type: unit value, expected i64")},
      {kCheckpoint.with("upper", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kCheckpoint.with("direction", s("up")).map(), err("unknown variant `up`, expected `bullish` or `bearish`")},
      {m({"09", "01"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({"cd0000", "01"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("period"), "01"}), err("unknown field `period`, expected " + kCheckpointNames)},
      {a({"03", "cd01c2", "c0", "cd2774", "c0", "c0", "c0", "c0"}),
       err("invalid length 8, expected struct SuperTrendCheckpoint with 9 elements")},
      {a({"03", "00"}), err("invalid length 2, expected struct SuperTrendCheckpoint with 9 elements")},
      {kCheckpoint.seq_plus("c0", 1), err("invalid length 10, expected 9 elements in sequence")},
      {s("kernel"), err("invalid type: string \"kernel\", expected struct SuperTrendCheckpoint")},
  });
}

// ---- series identities and signal keys

const std::string kMinutes5 = m({s("unit"), s("minutes"), s("n"), "05"});
// The timeframe is internally tagged by `unit`, and minutes needs its `n`.
const Entries kSeries{{{"listing_id", s("XNYS:IBM")}, {"price_basis", s("adjusted")}, {"timeframe", kMinutes5},
                       {"calendar_id", s("xnys")}}};
// A signal key holding the series map and three text fields.
const Entries kKey{{{"series", kSeries.map()}, {"indicator_version", s("st-1")}, {"param_hash", s("ab12")},
                    {"digest", s("ffee")}}};

// The series identity: four text fields and a timeframe, read in several shapes and written back
// as one canonical map.
TEST(SeriesIdentity, FourTextsAndATimeframe) {
  // The canonical series map, which every accepted shape below must reproduce.
  const std::string series = kSeries.map();
  // A day timeframe carries no `n`, so the unit alone is written.
  const std::string day = kSeries.with("timeframe", m({s("unit"), s("day")})).map();
  // A binary value and a binary key for listing_id are accepted and written back as text. An empty
  // string is written as the fixstr 0xa0.
  check(mk::t_series_identity, {
      {series, series},
      {kSeries.reversed().map(), series},
      {kSeries.by_index(), series},
      {kSeries.seq(), series},
      {a({s("XNYS:IBM"), s("adjusted"), a({s("minutes"), "05"}), s("xnys")}), series},
      {kSeries.with("timeframe", a({s("day")})).map(), day},
      {kSeries.with("listing_id", b("XNYS:IBM")).keyed("listing_id", b("listing_id")), series},
      // any text: not held to the identifier alphabet, the empty one included
      {kSeries.with("listing_id", s("")).with("calendar_id", s("Not An Id!")).map(),
       kSeries.with("listing_id", "a0").with("calendar_id", s("Not An Id!")).map()},
  });
  // Binary text is accepted only when it is valid UTF-8, so 0xc4 01 ff is refused by value. A bare
  // string for timeframe is refused as not a tagged map.
  check(mk::t_series_identity, {
      {"80", err("missing field `listing_id`")},
      {kSeries.without("timeframe").map(), err("missing field `timeframe`")},
      {kSeries.with("digest", s("x")).map(),
       err("unknown field `digest`, expected one of `listing_id`, `price_basis`, `timeframe`, `calendar_id`")},
      {m({"04", s("x")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("listing_id"), s("a"), s("listing_id"), s("b")}), err("duplicate field `listing_id`")},
      {a({s("a"), s("b"), kMinutes5}), err("invalid length 3, expected struct SeriesIdentity with 4 elements")},
      {kSeries.seq_plus(s("x"), 1), err("invalid length 5, expected 4 elements in sequence")},
      {kSeries.with("price_basis", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kSeries.with("price_basis", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kSeries.with("timeframe", s("day")).map(),
       err("invalid type: string \"day\", expected internally tagged enum Timeframe")},
      {kSeries.with("timeframe", m({s("unit"), s("minutes")})).map(), err("missing field `n`")},
      {"c0", err("invalid type: unit value, expected struct SeriesIdentity")},
  });
}

// The signal key: a nested series followed by three text fields, written back canonically whatever
// shape arrives.
TEST(SignalKey, SeriesThenTexts) {
  // The canonical key map, the expected output for every accepted shape below.
  const std::string key = kKey.map();
  // The expected output when digest arrives as an empty string.
  const std::string empty_digest = kKey.with("digest", "a0").map();
  // Errors from the nested series, such as a missing calendar_id, surface unchanged. listing_id at
  // the key level is an unknown field.
  check(mk::t_signal_key, {
      {key, key},
      {kKey.reversed().map(), key},
      {kKey.by_index(), key},
      {kKey.seq(), key},
      // the series is written in the canonical form whatever form it came in
      {kKey.with("series", kSeries.seq()).map(), key},
      // hash and digest are carried as they arrive
      {kKey.with("digest", s("")).map(), empty_digest},
      {kKey.with("param_hash", s("NOT HEX")).map(), kKey.with("param_hash", s("NOT HEX")).map()},
      {"80", err("missing field `series`")},
      {kKey.without("digest").map(), err("missing field `digest`")},
      {kKey.with("listing_id", s("x")).map(),
       err("unknown field `listing_id`, expected one of `series`, `indicator_version`, `param_hash`, `digest`")},
      {m({"04", s("x")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {a({kSeries.map(), s("v"), s("h")}), err("invalid length 3, expected struct SignalKey with 4 elements")},
      {kKey.seq_plus("c0", 1), err("invalid length 5, expected 4 elements in sequence")},
      {kKey.with("series", kSeries.without("calendar_id").map()).map(), err("missing field `calendar_id`")},
      {kKey.with("series", s("x")).map(), err("invalid type: string \"x\", expected struct SeriesIdentity")},
      {s("x"), err("invalid type: string \"x\", expected struct SignalKey")},
  });
}

// ---- signal states

const std::string kSpec = spec("01", super_trend("0a", "cd0bb8", s("raw")));
// A minimal state: key, spec, data_status, source_revision (here an empty string) and kernel are
// required, and the eight others are nil.
const Entries kState{{{"key", kKey.map()}, {"spec", kSpec}, {"direction", "c0"}, {"data_status", s("warming")},
                      {"line", "c0"}, {"atr", "c0"}, {"last_bar_open", "c0"}, {"last_bar_close", "c0"},
                      {"last_close", "c0"}, {"last_flip_at", "c0"}, {"flip_reference_price", "c0"},
                      {"source_revision", "a0"}, {"kernel", kCheckpoint.map()}}};
// Field names in index order, so index 13 (0x0d) is past the thirteen fields.
const std::string kStateNames =
    "one of `key`, `spec`, `direction`, `data_status`, `line`, `atr`, `last_bar_open`, `last_bar_close`, "
    "`last_close`, `last_flip_at`, `flip_reference_price`, `source_revision`, `kernel`";

// A signal state: thirteen fields, with every absent optional one written as nil.
TEST(SignalState, ThirteenFieldsAlwaysWritten) {
  // The minimal state map, which the shapes that give only the required fields must reproduce.
  const std::string minimal = kState.map();
  // Every optional field is set: line -1, atr 200, last_close -129 in canonical form, last_flip_at
  // 0 and flip_reference_price 127, alongside valid status and revision text.
  const Entries full = kState.with("direction", s("bullish")).with("data_status", s("valid")).with("line", "ff")
                           .with("atr", "ccc8").with("last_bar_open", kI64Min).with("last_bar_close", kI64Max)
                           .with("last_close", i(-129)).with("last_flip_at", "00").with("flip_reference_price", "7f")
                           .with("source_revision", s("rev-9"));
  // data_status and direction accept the one-entry map form and index keys (0x01 bearish). The
  // int16 200 and int8 -1 in the full sequence are rewritten as 0xcc c8 and 0xff.
  check(mk::t_signal_state, {
      {minimal, minimal},
      // only the required fields: the absent ones are written as nil
      {m({s("key"), kKey.map(), s("spec"), kSpec, s("data_status"), s("warming"), s("source_revision"), s(""),
          s("kernel"), kCheckpoint.map()}),
       minimal},
      {kState.reversed().map(), minimal},
      {kState.by_index(), minimal},
      {kState.seq(), minimal},
      {full.map(), full.map()},
      {full.with("atr", "d100c8").with("line", "d0ff").seq(), full.map()},
      {kState.with("data_status", m({s("stale"), "80"})).map(), kState.with("data_status", s("stale")).map()},
      {kState.with("direction", m({"01", "c0"})).map(), kState.with("direction", s("bearish")).map()},
      // nested records in their canonical forms, whatever forms they came in
      {kState.with("key", kKey.seq()).with("spec", a({"01", a({s("super_trend"), "0a", "cd0bb8", s("raw")})}))
           .with("kernel", kCheckpoint.seq()).map(),
       minimal},
  });
  // a negative integer in its shortest signed form, a non-negative one in the shortest unsigned form
  const std::string wide = kState.with("line", "d3ffffffffffffffff").with("atr", "d2000000c8").map();
  // The int64 -1 shrinks to 0xff, and the int32 200 shrinks to 0xcc c8.
  EXPECT_EQ(ov::test::roundtrip(mk::t_signal_state, wide), kState.with("line", "ff").with("atr", "ccc8").map());
}

// Refusals for missing, repeated and unknown fields, sequence lengths, value types and errors
// raised inside the nested records.
TEST(SignalState, Refusals) {
  // Holds every required field but key, so key is the field reported missing.
  const std::string required_only_prefix = m({s("spec"), kSpec, s("data_status"), s("warming"), s("source_revision"), s("")});
  // Missing fields are named in field order: without both spec and source_revision, spec is
  // reported. Errors from the nested spec, kernel and key surface with their own messages.
  check(mk::t_signal_state, {
      {kState.with("data_status", "c0").map(), err("invalid type: unit value, expected string or map")},
      {kState.without("data_status").map(), err("missing field `data_status`")},
      {required_only_prefix, err("missing field `key`")},
      {kState.without("spec").without("source_revision").map(), err("missing field `spec`")},
      {kState.without("source_revision").map(), err("missing field `source_revision`")},
      {kState.without("kernel").map(), err("missing field `kernel`")},
      {m({s("line"), "c0", s("line"), "05"}), err("duplicate field `line`")},
      {m({s("direction"), "c0", s("direction"), "c0"}), err("duplicate field `direction`")},
      {m({"0d", "c0"}), err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {m({s("status"), s("valid")}), err("unknown field `status`, expected " + kStateNames)},
      {"9c" + kState.values(12), err("invalid length 12, expected struct SignalState with 13 elements")},
      {kState.seq_plus("c0", 1), err("invalid length 14, expected 13 elements in sequence")},
      {kState.with("line", kPastI64).map(), err("invalid value: integer `9223372036854775808`, expected i64")},
      {kState.with("last_close", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kState.with("source_revision", "c0").map(), err("invalid type: unit value, expected a string")},
      {kState.with("source_revision", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kState.with("direction", s("flat")).map(), err("unknown variant `flat`, expected `bullish` or `bearish`")},
      {kState.with("data_status", s("fresh")).map(),
       err("unknown variant `fresh`, expected one of `warming`, `valid`, `stale`, `unavailable`")},
      {kState.with("spec", spec("01", s("atr"))).map(),
       err("invalid type: string \"atr\", expected internally tagged enum IndicatorKind")},
      {kState.with("kernel", m({s("bars"), "01"})).map(), err("missing field `true_range_sum`")},
      {kState.with("key", kKey.without("series").map()).map(), err("missing field `series`")},
      {"c0", err("invalid type: unit value, expected struct SignalState")},
  });
}

// ---- scan requests

const std::string kEmptyFilter =
    m({s("direction"), "c0", s("statuses"), "90", s("flipped_since"), "c0", s("timeframe"), "c0"});
// Builds a request with states, filter and limit in canonical order, each given as a raw encoding.
std::string scan(const std::string& states, const std::string& filter, const std::string& limit) {
  return m({s("states"), states, s("filter"), filter, s("limit"), limit});
}

// A scan request: the filter may be left out and comes back as the empty filter, while states and
// limit are required.
TEST(ScanRequest, FilterDefaultsToEmpty) {
  // No states, the empty filter and a limit of 0.
  const std::string empty = scan("90", kEmptyFilter, "00");
  // Pins the empty filter: direction nil, statuses an empty array, flipped_since nil and timeframe
  // nil.
  EXPECT_EQ(kEmptyFilter, "84a9646972656374696f6ec0a8737461747573657390ad666c69707065645f73696e6365c0a974696d656672616d65c0");
  // One minimal state, reused as the element of the state lists below.
  const std::string st = kState.map();
  // The empty filter with only direction set.
  const std::string bullish = m({s("direction"), s("bullish"), s("statuses"), "90", s("flipped_since"), "c0",
                                 s("timeframe"), "c0"});
  // statuses keeps duplicates, flipped_since is -1, and timeframe is a week.
  const std::string two_valid = m({s("direction"), "c0", s("statuses"), a({s("valid"), s("valid")}),
                                   s("flipped_since"), "ff", s("timeframe"), m({s("unit"), s("week")})});
  // In map form the filter may be omitted. It may also be an empty array or an empty map. A filter
  // sequence shorter than four fills the rest with defaults, so [bullish] sets only direction.
  // statuses may mix the bare and map forms. flipped_since 0xd0ff becomes 0xff, and limit reaches
  // the u32 maximum.
  check(mk::t_scan_request, {
      {m({s("states"), "90", s("limit"), "00"}), empty},
      {empty, empty},
      {m({s("limit"), "00", s("states"), "90"}), empty},
      {m({"02", "00", "00", "90"}), empty},
      {a({"90", kEmptyFilter, "00"}), empty},
      {a({"90", "90", "00"}), empty},
      {a({"90", "80", "00"}), empty},
      {a({"90", a({s("bullish")}), "00"}), scan("90", bullish, "00")},
      {scan("90", m({s("direction"), s("bullish")}), "00"), scan("90", bullish, "00")},
      {scan("90", a({"c0", a({s("valid"), m({s("valid"), "c0"})}), "d0ff", a({s("week")})}), kU32Max),
       scan("90", two_valid, kU32Max)},
      {scan(a({st, kState.seq()}), kEmptyFilter, "0a"), scan(a({st, st}), kEmptyFilter, "0a")},
      // seventeen states take the 16-bit array header
      {scan("dc0011" + repeat(st, 17), kEmptyFilter, "01"), scan("dc0011" + repeat(st, 17), kEmptyFilter, "01")},
  });
}

// Refusals for missing fields, sequence lengths, the limit's type and range, the states list and
// the filter.
TEST(ScanRequest, Refusals) {
  // Filter field names in index order, so index 4 is past the end.
  const std::string filter_names = "one of `direction`, `statuses`, `flipped_since`, `timeframe`";
  // The filter may be left out of a map but not out of the sequence form, where two elements are
  // refused. limit is a u32 that refuses -1, 2^32, 14.0 and text. A state inside the list without
  // its kernel fails the whole request, and a nil filter is refused.
  check(mk::t_scan_request, {
      {m({s("states"), "90"}), err("missing field `limit`")},
      {m({s("filter"), kEmptyFilter}), err("missing field `states`")},
      {"80", err("missing field `states`")},
      {"90", err("invalid length 0, expected struct ScanRequest with 3 elements")},
      {a({"90"}), err("invalid length 2, expected struct ScanRequest with 3 elements")},
      {a({"90", kEmptyFilter}), err("invalid length 2, expected struct ScanRequest with 3 elements")},
      {a({"90", kEmptyFilter, "00", "00"}), err("invalid length 4, expected 3 elements in sequence")},
      {scan("90", kEmptyFilter, "ff"), err("invalid value: integer `-1`, expected u32")},
      {scan("90", kEmptyFilter, kTooBigU32), err("invalid value: integer `4294967296`, expected u32")},
      {scan("90", kEmptyFilter, kF14), err("invalid type: floating point `14.0`, expected u32")},
      {scan("90", kEmptyFilter, s("1")), err("invalid type: string \"1\", expected u32")},
      {m({s("states"), "80", s("limit"), "00"}), err("invalid type: map, expected a sequence")},
      {m({s("states"), "c0", s("limit"), "00"}), err("invalid type: unit value, expected a sequence")},
      {m({s("states"), a({kState.map(), kState.without("kernel").map()}), s("limit"), "00"}),
       err("missing field `kernel`")},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("state"), "90"}), err("unknown field `state`, expected one of `states`, `filter`, `limit`")},
      {m({s("limit"), "00", s("limit"), "01"}), err("duplicate field `limit`")},
      {m({s("filter"), "c0"}), err("invalid type: unit value, expected struct ScanFilter")},
      {scan("90", m({s("statuses"), "c0"}), "00"), err("invalid type: unit value, expected a sequence")},
      {scan("90", m({s("limit"), "00"}), "00"), err("unknown field `limit`, expected " + filter_names)},
      {scan("90", m({"04", "00"}), "00"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {scan("90", m({s("direction"), "c0", s("direction"), "c0"}), "00"), err("duplicate field `direction`")},
      {scan("90", a({"c0", "90", "c0", "c0", "c0"}), "00"), err("invalid length 5, expected 4 elements in sequence")},
      {s("scan"), err("invalid type: string \"scan\", expected struct ScanRequest")},
  });
}

}  // namespace
