// Market data: price bars and bar lists, bar windows, bar status and finality,
// trading calendars, series points and orders, and the params of the
// `FinanceMarket` operation with its "op"-tagged operations. Each is read from
// hand-written MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/market/market.hpp"
#include "protocol/storage/series_point.hpp"
#include "protocol/trading/trading.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace mk = ov::protocol::market;

// The params are a record whose one field, op, holds the operation; the refusal texts show op as
// its only field. The designated initializers leave every other field of the Type at its default.
const Type t_params{.k = K::Record, .rec = &mk::kFinanceMarket};

// ---- bars

const std::string kBarNames =
    "one of `open_time`, `close_time`, `open`, `high`, `low`, `close`, `volume`, `status`, `revision`, `known_at`";

// The bar with times 1 and 2, prices 3 to 6, volume 7, final, revision 1, known at 9.
const Entries kBar{{{"open_time", "01"}, {"close_time", "02"}, {"open", "03"}, {"high", "04"}, {"low", "05"},
                    {"close", "06"}, {"volume", "07"}, {"status", s("final")}, {"revision", "01"},
                    {"known_at", "09"}}};

// Every accepted form comes back as kBar.map(): the named map in declared field order with the
// smallest integer widths. This covers a fixarray of the ten values (9a), a reversed map, index
// keys, a key given as bytes, and known_at as a uint64 9 (cf...09).
TEST(MarketBars, FormsAndWidths) {
  const std::string out = kBar.map();
  // d3ffffffffffffff85 is the int64 -123 and comes back as the int8 d085, and d000 becomes fixint
  // 00. low 1000 (cd03e8) above a high of -123 is kept. The int64 minimum and the u32 maximum of
  // revision keep full width, since no smaller form holds them.
  check(mk::t_bar_record, {
      {out, out},
      {"9a01020304050607a566696e616c0109", out},
      {kBar.reversed().map(), out},
      {kBar.by_index(), out},
      {kBar.keyed("open", b("open")), out},
      {kBar.keyed("known_at", "cf0000000000000009"), out},
      // prices are integers of any sign, a low above the high is carried as given
      {kBar.with("low", "cd03e8").with("high", "d3ffffffffffffff85").with("volume", "d000").map(),
       kBar.with("low", "cd03e8").with("high", "d085").with("volume", "00").map()},
      {kBar.with("open", "d38000000000000000").with("revision", "ceffffffff").map(),
       kBar.with("open", "d38000000000000000").with("revision", "ceffffffff").map()},
      {kBar.with("status", m({s("provisional"), "80"})).map(), kBar.with("status", s("provisional")).map()},
  });
}

// Missing fields are reported in declared order: without known_at and open, the error names open.
// A nine-value array (99) gets the struct length text, while an eleven-value one (9b) gets the
// sequence text. cf8000000000000000 is 2^63, one above the i64 maximum.
TEST(MarketBars, Refusals) {
  // Fixint 0a is index 10, one past the ten fields, and an int8 0 (d000) is refused as a field
  // identifier. A duplicate key is refused even when its second value is nil.
  check(mk::t_bar_record, {
      {kBar.without("volume").map(), err("missing field `volume`")},
      {kBar.without("known_at").without("open").map(), err("missing field `open`")},
      {"99" + kBar.values(9), err("invalid length 9, expected struct BarRecord with 10 elements")},
      {"9b" + kBar.values(10) + "00", err("invalid length 11, expected 10 elements in sequence")},
      {kBar.with("x", "01").map(), err("unknown field `x`, expected " + kBarNames)},
      {kBar.with("open", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kBar.with("open", "cf8000000000000000").map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {kBar.with("revision", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kBar.with("revision", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {m({"0a", "00"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {m({"d000", "00"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("open"), "01", s("open"), "c0"}), err("duplicate field `open`")},
      {s("bar"), err("invalid type: string \"bar\", expected struct BarRecord")},
  });
}

// A status is read from its name, from name bytes, or from a one-entry map from name or index to
// nil or {}. Each comes back as the name string. Names are case-sensitive, and the uint16 index
// cd0001 is refused where fixint 01 is taken.
TEST(MarketBars, StatusAndFinalityNames) {
  // The names are listed in variant order: index 0 is provisional and index 1 is final, as the
  // {01: nil} case shows.
  const std::string statuses = "`provisional` or `final`";
  check(mk::t_bar_status, {
      {s("final"), s("final")},
      {m({s("final"), "c0"}), s("final")},
      {m({s("final"), "80"}), s("final")},
      {m({"01", "c0"}), s("final")},
      {m({b("provisional"), "c0"}), s("provisional")},
      {m({s("final"), "01"}), err("invalid type: integer `1`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {s("Final"), err("unknown variant `Final`, expected " + statuses)},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {b("final"), err("invalid type: byte array, expected string or map")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
  });
  // Bar finality has its own names: index 0 is final_only, and final, a status name, is refused
  // here.
  check(mk::t_bar_finality, {
      {s("include_provisional"), s("include_provisional")},
      {m({"00", "c0"}), s("final_only")},
      {s("final"), err("unknown variant `final`, expected `final_only` or `include_provisional`")},
  });
}

// A bar list takes bars in either the array or the map form and writes each as a map. Reading
// stops at the first bad bar and reports that bar's error, here the missing volume of the second.
TEST(MarketBars, ListsHaveNoCapAndStopAtTheFirstBadBar) {
  // Seventeen elements exceed a fixarray's 15, so dc0011 is the array16 header for 17. The written
  // list keeps that header, while an array32 of one bar (dd00000001) comes back as a fixarray.
  std::string seventeen = "dc0011";
  for (int k = 0; k < 17; ++k) seventeen += kBar.map();
  check(mk::t_bar_records, {
      {"90", "90"},
      {a({kBar.seq(), kBar.map()}), a({kBar.map(), kBar.map()})},
      {"dd00000001" + kBar.seq(), a({kBar.map()})},
      {seventeen, seventeen},
      {a({kBar.map(), kBar.without("volume").map(), kBar.map()}), err("missing field `volume`")},
      {"80", err("invalid type: map, expected a sequence")},
      {a({"c0"}), err("invalid type: unit value, expected struct BarRecord")},
  });
}

TEST(MarketBars, Window) {
  // from_open 10 is later than to_close 5, and the window is still taken as given.
  const Entries window{{{"from_open", "0a"}, {"to_close", "05"}, {"bars", "00"}}};
  const std::string out = window.map();
  // bars takes the whole u64 range (cfffffffffffffffff) but not -1. A float 1.0 is refused for the
  // i64 to_close even though it is whole. Missing fields are reported with to_close before bars,
  // which is the declared order.
  check(mk::t_bar_window, {
      {out, out},
      {window.seq(), out},
      {window.reversed().map(), out},
      {window.with("bars", "cfffffffffffffffff").map(), window.with("bars", "cfffffffffffffffff").map()},
      {window.with("bars", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {window.with("bars", s("1")).map(), err("invalid type: string \"1\", expected u64")},
      {window.with("to_close", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected i64")},
      {a({"0a", "05"}), err("invalid length 2, expected struct BarWindow with 3 elements")},
      {a({"0a", "05", "00", "00"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("from"), "00"}), err("unknown field `from`, expected one of `from_open`, `to_close`, `bars`")},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {window.without("bars").without("to_close").map(), err("missing field `to_close`")},
      {"c0", err("invalid type: unit value, expected struct BarWindow")},
  });
}

// Data status has four variants, with index 3 as unavailable. A name given as bytes with an
// empty-map payload is taken, as in bar status.
TEST(MarketValues, StatusAndTimeframeSpellings) {
  check(mk::t_data_status, {
      {m({"03", "c0"}), s("unavailable")},
      {m({b("stale"), "80"}), s("stale")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {s("Valid"), err("unknown variant `Valid`, expected one of `warming`, `valid`, `stale`, `unavailable`")},
  });
  // A timeframe is written as a map of unit and n. Byte keys and a uint8 4 (cc04) come back as
  // fixint 04, and the array [1, 4] reads index 1 as hours. c402fffe is a bin of two bytes that
  // are not UTF-8, so they show as U+FFFD replacement characters. After unit minutes only field
  // index 0 is valid.
  check(mk::t_timeframe, {
      {m({b("unit"), b("hours"), b("n"), "cc04"}), "82a4756e6974a5686f757273a16e04"},
      {a({"01", "04"}), "82a4756e6974a5686f757273a16e04"},
      {m({s("unit"), "c402fffe"}),
       err("unknown variant `\xEF\xBF\xBD\xEF\xBF\xBD`, expected one of `minutes`, `hours`, `day`, `week`, `month`")},
      {m({s("unit"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("unit"), s("minutes"), "01", "00"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("unit"), s("minutes"), s("n"), s("5")}), err("invalid type: string \"5\", expected u32")},
  });
}

// ---- trading calendars

const std::string kUtc = "81a46b696e64a7757463323478" "37";
// The nine exchange calendar fields in declared order; the unknown-field text lists them.
const std::string kCalendarNames =
    "one of `id`, `offsets`, `session_open_minute`, `session_close_minute`, `trading_weekdays`, `holidays`, "
    "`early_closes`, `pre_market_open_minute`, `post_market_close_minute`";

// EarlyClose {day 19000, close_minute 780}; UtcOffsetSpan {from 0, offset_minutes -300}.
const std::string kEarly = "82a3646179cd4a38ac636c6f73655f6d696e757465cd030c";
// offset_minutes -300 is written as the int16 d1fed4, and from 0 as fixint 00.
const std::string kSpan = "82a466726f6d00ae6f66667365745f6d696e75746573d1fed4";

// Session minutes are 570 (cd023a) and 960 (cd03c0), and trading_weekdays is 31 (1f). The holidays
// are unsorted and hold 0x4e20 twice, yet kExchangeCal.map() is the canonical output, so the list
// is kept as given. pre_market_open_minute 240 keeps its uint8 form, ccf0.
const Entries kExchangeCal{{{"id", s("XNYS")}, {"offsets", a({kSpan})}, {"session_open_minute", "cd023a"},
                            {"session_close_minute", "cd03c0"}, {"trading_weekdays", "1f"},
                            {"holidays", a({"cd4e20", "cd4a38", "cd4e20"})}, {"early_closes", a({kEarly})},
                            {"pre_market_open_minute", "ccf0"}, {"post_market_close_minute", "c0"}}};

// An exchange calendar input: the tag kind set to exchange beside a calendar field holding cal.
// The refusals show calendar as the variant's one payload field.
std::string exchange(const std::string& cal) { return m({s("kind"), s("exchange"), s("calendar"), cal}); }

// A unit variant. The tag may come as an array of one name, after other keys, or under a byte key
// with index 0. Keys other than kind are skipped, even an integer one. A payload in the array form
// is refused, and both an empty array (90) and a map without kind report a missing kind. A float
// 0.0 is refused as a variant identifier.
TEST(MarketCalendar, Utc24x7) {
  check(mk::t_trading_calendar, {
      {kUtc, kUtc},
      {a({s("utc24x7")}), kUtc},
      {m({s("calendar"), "01", s("kind"), s("utc24x7"), "05", "c0"}), kUtc},
      {m({b("kind"), "00"}), kUtc},
      {a({s("utc24x7"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {s("utc24x7"), err("invalid type: string \"utc24x7\", expected internally tagged enum TradingCalendar")},
      {m({"00", s("utc24x7")}), err("missing field `kind`")},
      {"90", err("missing field `kind`")},
      {m({s("kind"), s("utc24x7"), s("kind"), s("utc24x7")}), err("duplicate field `kind`")},
      {m({s("kind"), s("UTC24x7")}), err("unknown variant `UTC24x7`, expected `utc24x7` or `exchange`")},
      {m({s("kind"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("kind"), "cb0000000000000000"}), err("invalid type: floating point `0.0`, expected variant identifier")},
  });
}

// Accepted forms include the array [name, fields], the tag after the payload by index 01, and the
// payload under field index 00. Each comes back as out, with fields in declared order.
TEST(MarketCalendar, ExchangeForms) {
  // The canonical output of the forms below.
  const std::string out = exchange(kExchangeCal.map());
  // both optional bounds absent, or nil, are written as nil
  const std::string bare = exchange(kExchangeCal.with("pre_market_open_minute", "c0").map());
  // Leaving out both optional minute bounds writes each as nil. Empty offsets, holidays and
  // early_closes lists are kept. An opening of 65535 (cdffff) after a closing of 1440 (cd05a0) is
  // kept, as is weekdays 255 (ccff). An id given as bytes comes back as a string.
  check(mk::t_trading_calendar, {
      {out, out},
      {a({s("exchange"), kExchangeCal.seq()}), out},
      {m({s("calendar"), kExchangeCal.reversed().map(), s("kind"), "01"}), out},
      {m({s("kind"), s("exchange"), "00", kExchangeCal.by_index()}), out},
      {exchange(kExchangeCal.without("pre_market_open_minute").without("post_market_close_minute").map()), bare},
      {exchange(kExchangeCal.with("offsets", "90").with("holidays", "90").with("early_closes", "90").map()),
       exchange(kExchangeCal.with("offsets", "90").with("holidays", "90").with("early_closes", "90").map())},
      // minutes take the whole u16 range, the opening may follow the closing
      {exchange(kExchangeCal.with("session_open_minute", "cdffff").with("session_close_minute", "cd05a0").map()),
       exchange(kExchangeCal.with("session_open_minute", "cdffff").with("session_close_minute", "cd05a0").map())},
      {exchange(kExchangeCal.with("trading_weekdays", "ccff").map()),
       exchange(kExchangeCal.with("trading_weekdays", "ccff").map())},
      {exchange(kExchangeCal.with("id", b("XNYS")).map()), out},
  });
}

// Arrays of seven and eight values are both refused with the nine-element text. So the array form
// needs every field, even the optional bounds that a map may leave out. Minute fields are u16
// (65536 and -1 refused), weekdays is u8 (256 refused), and holidays are i32 (2^31 refused). Nil
// is refused for session_close_minute, though the optional bounds take it.
TEST(MarketCalendar, ExchangeRefusals) {
  // An id whose bytes c4028080 are not UTF-8 is refused as an invalid value, while the UTF-8 bytes
  // in ExchangeForms are taken.
  check(mk::t_trading_calendar, {
      {m({s("kind"), s("exchange"), s("calendar"), kExchangeCal.map(), s("x"), "01"}),
       err("unknown field `x`, expected `calendar`")},
      {m({s("kind"), s("exchange"), "01", kExchangeCal.map()}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("kind"), s("exchange"), "d000", kExchangeCal.map()}),
       err("invalid type: integer `0`, expected field identifier")},
      {m({s("kind"), s("exchange"), s("calendar"), kExchangeCal.map(), s("calendar"), "c0"}),
       err("duplicate field `calendar`")},
      {m({s("kind"), s("exchange")}), err("missing field `calendar`")},
      {a({s("exchange")}), err("invalid length 0, expected struct variant TradingCalendar::Exchange with 1 element")},
      {a({s("exchange"), kExchangeCal.seq(), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      {exchange(s("XNYS")), err("invalid type: string \"XNYS\", expected struct ExchangeCalendar")},
      {exchange(kExchangeCal.with("x", "00").map()), err("unknown field `x`, expected " + kCalendarNames)},
      {exchange(m({"09", "00"})), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {exchange(m({s("id"), s("a"), s("id"), s("b")})), err("duplicate field `id`")},
      {exchange(kExchangeCal.without("holidays").without("id").map()), err("missing field `id`")},
      {exchange("97" + kExchangeCal.values(7)), err("invalid length 7, expected struct ExchangeCalendar with 9 elements")},
      {exchange("98" + kExchangeCal.values(8)), err("invalid length 8, expected struct ExchangeCalendar with 9 elements")},
      {exchange("9a" + kExchangeCal.values(9) + "c0"), err("invalid length 10, expected 9 elements in sequence")},
      {exchange(kExchangeCal.with("session_open_minute", "ce00010000").map()),
       err("invalid value: integer `65536`, expected u16")},
      {exchange(kExchangeCal.with("session_open_minute", "ff").map()), err("invalid value: integer `-1`, expected u16")},
      {exchange(kExchangeCal.with("pre_market_open_minute", "ce00010000").map()),
       err("invalid value: integer `65536`, expected u16")},
      {exchange(kExchangeCal.with("trading_weekdays", "cd0100").map()), err("invalid value: integer `256`, expected u8")},
      {exchange(kExchangeCal.with("session_close_minute", "c0").map()), err("invalid type: unit value, expected u16")},
      {exchange(kExchangeCal.with("holidays", "80").map()), err("invalid type: map, expected a sequence")},
      {exchange(kExchangeCal.with("holidays", a({"ce80000000"})).map()),
       err("invalid value: integer `2147483648`, expected i32")},
      {exchange(kExchangeCal.with("holidays", a({s("x")})).map()), err("invalid type: string \"x\", expected i32")},
      {exchange(kExchangeCal.with("id", "c4028080").map()), err("invalid value: byte array, expected a string")},
      {exchange(kExchangeCal.with("id", "01").map()), err("invalid type: integer `1`, expected a string")},
  });
}

// A span is written as from, then offset_minutes, whatever the input order. A uint64 0 and an
// int64 -300 shrink to 00 and d1fed4. An offset of 32767 keeps its uint16 form cd7fff, while 32768
// overflows i16.
TEST(MarketCalendar, SpansAndEarlyCloses) {
  check(mk::t_utc_offset_span, {
      {kSpan, kSpan},
      {a({"00", "d1fed4"}), kSpan},
      {a({"cf0000000000000000", "d3fffffffffffffed4"}), kSpan},
      {m({s("offset_minutes"), "cd7fff", s("from"), "ff"}),
       "82a466726f6dffae6f66667365745f6d696e75746573cd7fff"},
      {m({s("from"), "00", s("offset_minutes"), "cd8000"}), err("invalid value: integer `32768`, expected i16")},
      {m({s("from"), "00", s("offset"), "00"}), err("unknown field `offset`, expected `from` or `offset_minutes`")},
      {m({"02", "00"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("offset_minutes"), "00"}), err("missing field `from`")},
      {a({"00"}), err("invalid length 1, expected struct UtcOffsetSpan with 2 elements")},
      {a({"00", "00", "00"}), err("invalid length 3, expected 2 elements in sequence")},
      {"00", err("invalid type: integer `0`, expected struct UtcOffsetSpan")},
  });
  // The array [19000, 780] (cd4a38, cd030c) comes back as the named map kEarly. close_minute is
  // u16, so 65536 is refused.
  check(mk::t_early_close, {
      {kEarly, kEarly},
      {"92cd4a38cd030c", kEarly},
      {m({s("day"), "00", s("minute"), "00"}), err("unknown field `minute`, expected `day` or `close_minute`")},
      {m({s("day"), "00", s("close_minute"), "ce00010000"}), err("invalid value: integer `65536`, expected u16")},
      {m({s("day"), "00"}), err("missing field `close_minute`")},
      {a({"00"}), err("invalid length 1, expected struct EarlyClose with 2 elements")},
  });
  // Errors from elements inside a calendar's lists surface unchanged. A nil offsets field is
  // refused as not a sequence, unlike the nil taken for the optional minute bounds.
  check(mk::t_trading_calendar, {
      {exchange(kExchangeCal.with("offsets", a({"c0"})).map()),
       err("invalid type: unit value, expected struct UtcOffsetSpan")},
      {exchange(kExchangeCal.with("early_closes", a({s("x")})).map()),
       err("invalid type: string \"x\", expected struct EarlyClose")},
      {exchange(kExchangeCal.with("offsets", "c0").map()), err("invalid type: unit value, expected a sequence")},
  });
}

// ---- series points and orders

TEST(MarketOtherRecords, SeriesPointsAndOrders) {
  // ts 5 with values 1.0 and 2.5 as float64.
  const std::string point = m({s("ts"), "05", s("values"), a({"cb3ff0000000000000", "cb4004000000000000"})});
  // The array [5, [1.0, 2.5]] comes back as the named map. An integer 01 among the values widens
  // to float64 1.0, ts accepts -1 (ff), and a string value is refused as f64.
  check(ov::protocol::storage::t_series_point, {
      {"9205" "92cb3ff0000000000000cb4004000000000000", point},
      {m({s("values"), a({"01", "cb4004000000000000"}), s("ts"), "05"}), point},
      {"920590", "82a27473" "05" "a676616c75657390"},
      {a({"ff", "90"}), m({s("ts"), "ff", s("values"), "90"})},
      {m({s("ts"), "05", s("value"), "90"}), err("unknown field `value`, expected `ts` or `values`")},
      {m({s("ts"), "05"}), err("missing field `values`")},
      {a({"05"}), err("invalid length 1, expected struct SeriesPoint with 2 elements")},
      {m({s("ts"), "05", s("values"), a({s("x")})}), err("invalid type: string \"x\", expected f64")},
  });
  // A point list is a sequence; the empty one stays 90, and a map is refused.
  check(ov::protocol::storage::t_series_point_list, {
      {"90", "90"},
      {"80", err("invalid type: map, expected a sequence")},
  });
  // price 0.0 and quantity 2.5 as float64, timestamp 0.
  const std::string order = m({s("id"), s("o1"), s("side"), s("buy"), s("price"), "cb0000000000000000",
                               s("quantity"), "cb4004000000000000", s("timestamp"), "00"});
  // In the five-value array form, the integer price 00 comes back as the float64 0.0 of order.
  // timestamp is u64, so -1 is refused.
  check(ov::protocol::trading::t_order, {
      {order, order},
      {a({s("o1"), s("buy"), "00", "cb4004000000000000", "00"}), order},
      {m({s("id"), s("o1")}), err("missing field `side`")},
      {a({s("o1")}), err("invalid length 1, expected struct Order with 5 elements")},
      {m({s("id"), s("o1"), s("side"), s("buy"), s("price"), "00", s("quantity"), "00", s("timestamp"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
  });
}

// ---- the FinanceMarket params

const std::string kOps =
    "one of `encode_points`, `resolve`, `rollup`, `indicators`, `signal_replay`, `signal_advance`, `signal_scan`, "
    "`flip_confidence`, `backtest_run`, `decimate`, `analysis_snapshot`";

// Puts the operation under the params record's one key, op.
std::string params(const std::string& op) { return m({s("op"), op}); }

// encode_points with an empty records list. Later cases compare their inputs against this
// canonical form.
const std::string kEncodeEmpty = params(m({s("op"), s("encode_points"), s("records"), "90"}));
const std::string kDay = "81a4756e6974a3646179";

// `Rollup` with no bars, the calendar utc24x7, the timeframe day and watermark `w`.
std::string rollup(const std::string& w) {
  return params(m({s("op"), s("rollup"), s("bars"), "90", s("calendar"), kUtc, s("timeframe"), kDay,
                   s("watermark"), w}));
}
// records and points are placed as given and only finality is turned into a name string, so
// callers pass canonical bytes for the lists.
std::string resolve(const std::string& records, const std::string& points, const std::string& as_of,
                    const std::string& finality) {
  return params(m({s("op"), s("resolve"), s("records"), records, s("points"), points, s("as_of"), as_of,
                   s("finality"), s(finality)}));
}

// The op tag may come after the payload, as fixint 00, as the uint64 0, or as bytes. The params
// key may be index 00, and an operation may come in the array form [name, fields...]. Rollup
// fields come back in declared order even from index 02 with a scrambled map, [day] and [utc24x7]
// arrays, or the array form.
TEST(FinanceMarketParams, WrittenForms) {
  const std::string rollup0 = rollup("00");
  // Watermarks shrink to their smallest signed form: the int64 -1 becomes ff. cc80 (128) and d0df
  // (-33) have no smaller form and are kept, as is the int64 minimum.
  check(t_params, {
      // the worked bytes of the params after their key
      {kEncodeEmpty, "81a26f7082a26f70ad656e636f64655f706f696e7473a77265636f72647390"},
      {resolve("90", "90", "c0", "final_only"),
       "81a26f7085a26f70a77265736f6c7665a77265636f72647390a6706f696e747390a561735f6f66c0a866696e616c697479aa66696e"
       "616c5f6f6e6c79"},
      {rollup0,
       "81a26f7085a26f70a6726f6c6c7570a46261727390a863616c656e64617281a46b696e64a7757463323478" "37a974696d656672"
       "616d6581a4756e6974a3646179a97761746572" "6d61726b00"},
      // the tag after the payload, by index or as bytes; fields by index; the params key by index
      {params(m({s("records"), "90", s("op"), s("encode_points")})), kEncodeEmpty},
      {params(m({s("op"), "00", s("records"), "90"})), kEncodeEmpty},
      {params(m({s("op"), "cf0000000000000000", "00", "90"})), kEncodeEmpty},
      {m({"00", m({s("op"), s("encode_points"), s("records"), "90"})}), kEncodeEmpty},
      {m({b("op"), m({b("op"), b("encode_points"), b("records"), "90"})}), kEncodeEmpty},
      {params(a({s("encode_points"), "90"})), kEncodeEmpty},
      {params(m({s("watermark"), "00", s("timeframe"), a({s("day")}), s("op"), "02", s("calendar"),
                 a({s("utc24x7")}), s("bars"), "90"})),
       rollup0},
      {params(a({b("rollup"), "90", kUtc, kDay, "00"})), rollup0},
      // watermarks in their smallest signed forms
      {rollup("d3ffffffffffffffff"), rollup("ff")},
      {rollup("cc80"), rollup("cc80")},
      {rollup("d0df"), rollup("d0df")},
      {rollup("d38000000000000000"), rollup("d38000000000000000")},
      // a resolution takes empty lists and no instant when they are left out
      {params(m({s("op"), s("resolve"), s("finality"), s("final_only")})), resolve("90", "90", "c0", "final_only")},
      {params(m({s("op"), s("resolve"), s("as_of"), "c0", s("finality"), s("include_provisional")})),
       resolve("90", "90", "c0", "include_provisional")},
      {params(a({s("resolve"), "90", "90", "d0df", s("final_only")})), resolve("90", "90", "d0df", "final_only")},
      {params(m({s("op"), s("resolve"), s("finality"), m({"01", "c0"}), s("as_of"), "cf7fffffffffffffff",
                 s("points"), a({a({"05", "90"})}), s("records"), a({kBar.seq()})})),
       resolve(a({kBar.map()}), a({m({s("ts"), "05", s("values"), "90"})}), "cf7fffffffffffffff",
               "include_provisional")},
  });
}

// The outer record accepts a map with the single field op. An empty map lacks op, and an extra
// key, a duplicate op (even nil), index 1, or a uint16 0 (cd0000) are refused. A sequence or nil
// is refused as the FinanceMarket struct variant.
TEST(FinanceMarketParams, ParamsRefusals) {
  check(t_params, {
      {"80", err("missing field `op`")},
      {m({s("op"), m({s("op"), s("encode_points"), s("records"), "90"}), s("x"), "01"}),
       err("unknown field `x`, expected `op`")},
      {m({s("op"), m({s("op"), s("encode_points"), s("records"), "90"}), s("op"), "c0"}),
       err("duplicate field `op`")},
      {m({"01", "80"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", "80"}), err("invalid type: integer `0`, expected field identifier")},
      {a({m({s("op"), s("encode_points"), s("records"), "90"})}),
       err("invalid type: sequence, expected struct variant Method::FinanceMarket")},
      {"c0", err("invalid type: unit value, expected struct variant Method::FinanceMarket")},
  });
}

// There are eleven operations, so index 11 (0b) is out of range. -1 and the uint16 0 are refused
// as identifiers, and a byte tag with no payload reports the first missing Rollup field, bars.
// Rollup's missing fields are reported in the order bars, calendar, timeframe, watermark.
TEST(FinanceMarketParams, OperationRefusals) {
  // The expected-type text for an operation value that is neither a map nor an array.
  const std::string ind = "internally tagged enum FinanceMarketOp";
  // An empty array (90) reports a missing op, like a map without one. A duplicate is refused even
  // when the first as_of is nil. A float as_of 1.0 is refused as i64, and a bare utc24x7 string is
  // refused as a calendar.
  check(t_params, {
      {params(m({s("op"), "0b"})), err("invalid value: integer `11`, expected variant index 0 <= i < 11")},
      {params(m({s("op"), "ff"})), err("invalid type: integer `-1`, expected variant identifier")},
      {params(m({s("op"), "cd0000"})), err("invalid type: integer `0`, expected variant identifier")},
      {params(m({s("op"), s("Rollup")})), err("unknown variant `Rollup`, expected " + kOps)},
      {params(m({s("op"), "c402fffe"})), err("unknown variant `\xEF\xBF\xBD\xEF\xBF\xBD`, expected " + kOps)},
      {params(m({b("op"), b("rollup")})), err("missing field `bars`")},
      // the tag is judged when met, before payload keys that come first
      {params(m({s("x"), "01", s("op"), s("roll")})), err("unknown variant `roll`, expected " + kOps)},
      {params(m({s("records"), "90"})), err("missing field `op`")},
      {params(m({s("op"), s("resolve"), s("op"), s("rollup"), s("finality"), s("final_only")})),
       err("duplicate field `op`")},
      {params(s("encode_points")), err("invalid type: string \"encode_points\", expected " + ind)},
      {params("c0"), err("invalid type: unit value, expected " + ind)},
      {params("90"), err("missing field `op`")},
      {params(m({s("op"), s("resolve")})), err("missing field `finality`")},
      {params(a({s("resolve")})), err("invalid length 3, expected struct variant FinanceMarketOp::Resolve with 4 elements")},
      {params(a({s("resolve"), "90", "90"})),
       err("invalid length 3, expected struct variant FinanceMarketOp::Resolve with 4 elements")},
      {params(a({s("resolve"), "90", "90", "c0", s("final_only"), "c0"})),
       err("invalid length 5, expected 4 elements in sequence")},
      {params(a({s("encode_points")})),
       err("invalid length 0, expected struct variant FinanceMarketOp::EncodePoints with 1 element")},
      {params(a({s("encode_points"), "90", "01"})), err("invalid length 2, expected 1 element in sequence")},
      {params(a({s("rollup"), "90", kUtc})),
       err("invalid length 2, expected struct variant FinanceMarketOp::Rollup with 4 elements")},
      {params(m({s("op"), s("rollup"), s("bars"), "90"})), err("missing field `calendar`")},
      {params(m({s("op"), s("rollup"), s("bars"), "90", s("calendar"), kUtc})), err("missing field `timeframe`")},
      {params(m({s("op"), s("rollup"), s("bars"), "90", s("calendar"), kUtc, s("timeframe"), kDay})),
       err("missing field `watermark`")},
      {rollup("c0"), err("invalid type: unit value, expected i64")},
      {rollup("cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {params(m({s("op"), s("rollup"), s("bars"), "90", s("x"), "01"})),
       err("unknown field `x`, expected one of `bars`, `calendar`, `timeframe`, `watermark`")},
      {params(m({s("op"), s("rollup"), "04", "01"})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {params(m({s("op"), s("encode_points"), s("records"), "90", s("records"), "90"})),
       err("duplicate field `records`")},
      {params(m({s("op"), s("resolve"), s("as_of"), "c0", s("as_of"), "01"})), err("duplicate field `as_of`")},
      {params(m({s("op"), s("resolve"), s("as_of"), "cb3ff0000000000000", s("finality"), s("final_only")})),
       err("invalid type: floating point `1.0`, expected i64")},
      {params(m({s("op"), s("encode_points"), s("bars"), "90"})), err("unknown field `bars`, expected `records`")},
      {params(m({s("op"), s("encode_points"), "01", "90"})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {params(m({s("op"), s("encode_points"), "c0", "90"})), err("invalid type: unit value, expected field identifier")},
      {params(m({s("op"), s("encode_points"), s("records"), "80"})), err("invalid type: map, expected a sequence")},
      {params(m({s("op"), s("resolve"), s("points"), a({"05"}), s("finality"), s("final_only")})),
       err("invalid type: integer `5`, expected struct SeriesPoint")},
      {params(m({s("op"), s("rollup"), s("bars"), "90", s("calendar"), s("utc24x7")})),
       err("invalid type: string \"utc24x7\", expected internally tagged enum TradingCalendar")},
  });
}

// ---- the operations that carry indicator, signal, snapshot and backtest records

const std::string kSpec = m({s("version"), "01", s("kind"), m({s("kind"), s("heikin_ashi")})});
// The series key; it reuses kDay as its timeframe.
const std::string kSeries =
    m({s("listing_id"), s("L"), s("price_basis"), s("p"), s("timeframe"), kDay, s("calendar_id"), s("c")});
const std::string kKey =
    m({s("series"), kSeries, s("indicator_version"), s("v"), s("param_hash"), s("h"), s("digest"), s("d")});
// A kernel checkpoint with zero counters and every optional value nil.
const std::string kCheckpoint =
    m({s("bars"), "00", s("true_range_sum"), "00", s("atr"), "c0", s("prev_close"), "c0", s("upper"), "c0",
       s("lower"), "c0", s("direction"), "c0", s("ha_open"), "c0", s("ha_close"), "c0"});
// A signal state fixture that nests kKey, kSpec and kCheckpoint, with nil for each optional price
// and time.
const std::string kState =
    m({s("key"), kKey, s("spec"), kSpec, s("direction"), s("bullish"), s("data_status"), s("valid"), s("line"), "c0",
       s("atr"), "c0", s("last_bar_open"), "c0", s("last_bar_close"), "c0", s("last_close"), "c0",
       s("last_flip_at"), "c0", s("flip_reference_price"), "c0", s("source_revision"), "a0", s("kernel"),
       kCheckpoint});
// Two booleans (c3 true, c2 false) and regime 0.
const std::string kFeatures = m({s("timeframe_agreement"), "c3", s("above_200w_sma"), "c2", s("regime"), "00"});

// Places the given key and value items, op tag included, as one operation inside params.
std::string op(std::initializer_list<std::string> kv) { return params(m(kv)); }

// The indicators bytes end with kSpec copied verbatim. The array form with index 03 reads as
// indicators, with the spec given positionally as [1, [heikin_ashi]]. A replay without as_of comes
// back with as_of nil, placed before stale_after.
TEST(FinanceMarketParams, CarriedRecords) {
  // The canonical scan request: a scan given only states and limit comes back with this filter of
  // nil values and an empty statuses list.
  const std::string scan = m({s("states"), a({kState}), s("filter"),
                              m({s("direction"), "c0", s("statuses"), "90", s("flipped_since"), "c0", s("timeframe"),
                                 "c0"}),
                              s("limit"), "0a"});
  // Comes back unchanged; alpha_permille is 1000 (cd03e8) and n_min 30 (1e).
  const std::string flip_request =
      m({s("indicator_version"), s("v"), s("timeframe"), kDay, s("asset_class"), s("equity"), s("horizon_bars"), "05",
         s("direction"), s("bearish"), s("features"), kFeatures, s("data_status"), s("stale"), s("history"), "90",
         s("alpha_permille"), "cd03e8", s("n_min"), "1e"});
  // The canonical snapshot draft. Omitted optional values come back as nil and omitted lists as
  // empty, data_status index 0 comes back as warming, and the window array becomes a map.
  const std::string snapshot =
      m({s("key"), kKey, s("spec"), kSpec, s("window"), m({s("from_open"), "0a", s("to_close"), "05", s("bars"), "00"}),
         s("source_revision"), s("r"), s("as_of"), "c0", s("direction"), "c0", s("data_status"), s("warming"),
         s("last_close"), "c0", s("line"), "c0", s("flips"), "90", s("confidence"), "c0", s("decision_refs"), "90",
         s("layers"), "90", s("claims"), "90", s("created_at"), "07"});
  // The decimate array [[], [[]], 3] comes back as a map of bars, indicators and width 3.
  check(t_params, {
      {op({s("op"), s("indicators"), s("bars"), "90", s("spec"), kSpec}),
       "81a26f7083a26f70aa696e64696361746f7273a46261727390a473706563" + kSpec},
      {params(a({"03", "90", a({"01", a({s("heikin_ashi")})})})),
       op({s("op"), s("indicators"), s("bars"), "90", s("spec"), kSpec})},
      {op({s("op"), s("signal_advance"), s("state"), kState, s("bars"), a({kBar.map()})}),
       op({s("op"), s("signal_advance"), s("state"), kState, s("bars"), a({kBar.map()})})},
      {op({s("op"), s("signal_scan"), s("request"), m({s("states"), a({kState}), s("limit"), "0a"})}),
       op({s("op"), s("signal_scan"), s("request"), scan})},
      // a replay without `as_of` and with `stale_after` 0
      {op({s("op"), s("signal_replay"), s("request"),
           m({s("series"), kSeries, s("spec"), kSpec, s("records"), "90", s("stale_after"), "00"})}),
       op({s("op"), s("signal_replay"), s("request"),
           m({s("series"), kSeries, s("spec"), kSpec, s("records"), "90", s("as_of"), "c0", s("stale_after"), "00"})})},
      {op({s("op"), s("flip_confidence"), s("request"), flip_request}),
       op({s("op"), s("flip_confidence"), s("request"), flip_request})},
      // the decimation request's worked bytes
      {op({s("op"), s("decimate"), s("request"), a({"90", a({"90"}), "03"})}),
       "81a26f7082a26f70a86465636" "96d617465a7726571756573" "7483a46261727390aa696e64696361746f72739190a5776964746803"},
      {op({s("op"), s("analysis_snapshot"), s("draft"),
           m({s("created_at"), "07", s("flips"), "90", s("data_status"), m({"00", "c0"}), s("source_revision"),
              s("r"), s("window"), a({"0a", "05", "00"}), s("spec"), kSpec, s("key"), kKey})}),
       op({s("op"), s("analysis_snapshot"), s("draft"), snapshot})},
  });
}

// Each operation names its own payload field: signal_scan takes request and refuses draft, while
// backtest_run takes draft and refuses request. A backtest draft without strategy reports the
// missing field, and a nested request error such as the DecimateRequest length surfaces unchanged.
TEST(FinanceMarketParams, CarriedRecordRefusals) {
  // In the array form the payload is read before surplus elements are counted. So [backtest_run,
  // {}, {}] reports the payload's missing strategy, not the length.
  check(t_params, {
      {op({s("op"), s("indicators"), s("bars"), "90", s("spec"), kSpec, s("extra"), "01"}),
       err("unknown field `extra`, expected `bars` or `spec`")},
      {op({s("op"), s("indicators"), "02", "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op({s("op"), s("indicators"), s("bars"), "90"}), err("missing field `spec`")},
      {params(a({s("indicators"), "90"})),
       err("invalid length 1, expected struct variant FinanceMarketOp::Indicators with 2 elements")},
      {op({s("op"), s("signal_advance"), s("bars"), "90"}), err("missing field `state`")},
      {op({s("op"), s("signal_advance"), s("bars"), "90", s("x"), "00"}),
       err("unknown field `x`, expected `state` or `bars`")},
      {op({s("op"), s("signal_scan"), s("draft"), "80"}), err("unknown field `draft`, expected `request`")},
      {op({s("op"), s("backtest_run"), s("request"), "80"}), err("unknown field `request`, expected `draft`")},
      {op({s("op"), s("backtest_run"), s("draft"), "80"}), err("missing field `strategy`")},
      {op({s("op"), s("analysis_snapshot")}), err("missing field `draft`")},
      {op({s("op"), s("decimate"), s("request"), a({"90", "90"})}),
       err("invalid length 2, expected struct DecimateRequest with 3 elements")},
      {op({s("op"), s("flip_confidence"), s("request"), "c0"}),
       err("invalid type: unit value, expected struct FlipConfidenceRequest")},
      {op({s("op"), s("signal_replay"), s("request"), "80"}), err("missing field `series`")},
      {params(a({s("signal_replay")})),
       err("invalid length 0, expected struct variant FinanceMarketOp::SignalReplay with 1 element")},
      {params(a({s("decimate"), a({"90", "90", "03"}), "80"})), err("invalid length 2, expected 1 element in sequence")},
      // the payload value is read before the surplus is counted
      {params(a({s("backtest_run"), "80", "80"})), err("missing field `strategy`")},
  });
}

}  // namespace
