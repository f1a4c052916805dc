// The trading-execution params records read and written as typed request
// operations: execution schedules and market impact, order matching with its
// orders, market-making quotes, order-book series, order-flow impact and
// surveillance, flow toxicity and trade arrivals, SABR volatility.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// Each row below pairs a method body with its wanted result. That result is the body written back
// (built the same way or spelled out as hex) or an err message.
constexpr auto& check = ov::test::check_methods;

// The body of operation `op` with `e`'s entries as its params map.
std::string body(const std::string& op, const Entries& e) { return method_body(op, e.map()); }

// Raw hex for non-finite float fields. Rows using them expect the same bytes back.
const std::string kNaN = "cb7ff8000000000001", kInf = "cb7ff0000000000000";

// ---- execution schedules and market impact ----

const Entries kTwap{{{"total_quantity", d(1000)}, {"n_slices", "0a"}, {"start_time", "cd012c"},
                     {"interval_secs", "3c"}}};
// The profile is a list of floats. Later rows show it may be empty, but each element must be a
// number.
const Entries kVwap{{{"total_quantity", d(1000)}, {"volume_profile", a({d(0.25), d(0.75)})},
                     {"start_time", "cd012c"}, {"interval_secs", "3c"}}};
// All four fields are floats.
const Entries kImpact{{{"daily_volatility", d(0.02)}, {"order_quantity", d(5000)},
                       {"average_daily_volume", d(1e6)}, {"impact_coefficient", d(0.1)}}};

TEST(TradingParams, ScheduleBodiesAreTheDocumentedBytes) {
  // The written FinanceTwap params spelled out as hex, so this expectation does not rest on the
  // helpers that build the inputs. The fields follow the declaration order listed in the
  // unknown-field message further down.
  const std::string twap =
      "84ae746f74616c5f7175616e74697479cb408f400000000000a86e5f736c696365730aaa73746172745f74696d65cd012c"
      "ad696e74657276616c5f736563733c";
  // The first three rows show that neither key order nor index keys change the written body. Only
  // the number form of total_quantity does.
  check({
      {body("FinanceTwap", kTwap), method_body("FinanceTwap", twap)},
      {body("FinanceTwap", kTwap.reversed()), method_body("FinanceTwap", twap)},
      {method_body("FinanceTwap", kTwap.by_index()), method_body("FinanceTwap", twap)},
      // An integer quantity is written as a float.
      {body("FinanceTwap", kTwap.with("total_quantity", "64")),
       body("FinanceTwap", kTwap.with("total_quantity", "cb4059000000000000"))},
      {body("FinanceVwap", kVwap), body("FinanceVwap", kVwap)},
      {body("FinanceMarketImpact", kImpact.reversed()), body("FinanceMarketImpact", kImpact)},
  });
}

TEST(TradingParams, ScheduleCountsAndClocks) {
  // n_slices is a usize, and start_time and interval_secs are u64. Negatives and floats are
  // refused even when the float is whole, as 2.0 shows. A wide encoding of a small count comes
  // back in its shortest form, and the largest u64 passes unchanged.
  check({
      {body("FinanceTwap", kTwap.with("n_slices", "00")), body("FinanceTwap", kTwap.with("n_slices", "00"))},
      {body("FinanceTwap", kTwap.with("n_slices", "d005")), body("FinanceTwap", kTwap.with("n_slices", "05"))},
      {body("FinanceTwap", kTwap.with("n_slices", "ff")), err("invalid value: integer `-1`, expected usize")},
      {body("FinanceTwap", kTwap.with("start_time", "ff")), err("invalid value: integer `-1`, expected u64")},
      {body("FinanceVwap", kVwap.with("start_time", "d3ffffffffffffffff")),
       err("invalid value: integer `-1`, expected u64")},
      {body("FinanceTwap", kTwap.with("interval_secs", d(1.5))),
       err("invalid type: floating point `1.5`, expected u64")},
      {body("FinanceTwap", kTwap.with("n_slices", d(2))), err("invalid type: floating point `2.0`, expected usize")},
      {body("FinanceTwap", kTwap.with("start_time", "cfffffffffffffffff")),
       body("FinanceTwap", kTwap.with("start_time", "cfffffffffffffffff"))},
      {body("FinanceTwap", kTwap.with("interval_secs", "cf00000000000000c8")),
       body("FinanceTwap", kTwap.with("interval_secs", "ccc8"))},
      // The profile: any length, empty included; every element a number.
      {body("FinanceVwap", kVwap.with("volume_profile", "90")), body("FinanceVwap", kVwap.with("volume_profile", "90"))},
      {body("FinanceVwap", kVwap.with("volume_profile", a({"01", s("x")}))),
       err("invalid type: string \"x\", expected f64")},
      {body("FinanceVwap", kVwap.with("volume_profile", d(0.5))),
       err("invalid type: floating point `0.5`, expected a sequence")},
      // Non-finite floats are carried bit for bit.
      {body("FinanceMarketImpact", kImpact.with("order_quantity", kNaN)),
       body("FinanceMarketImpact", kImpact.with("order_quantity", kNaN))},
  });
}

TEST(TradingParams, ScheduleKeysAndTheirRefusals) {
  // The field names in declaration order, as each unknown-field error for FinanceTwap lists them.
  const std::string twap_names = "one of `total_quantity`, `n_slices`, `start_time`, `interval_secs`";
  // The params must be a map. When several fields are missing, the first in declaration order is
  // named, so dropping start_time and n_slices reports n_slices. An integer key is a field index:
  // 3 names interval_secs and 4 is out of range for four fields. A uint 8 key is taken as an index
  // for the impact params, while the 16-bit form of 3 is refused for VWAP. The last row rewrites
  // the map header to count one more entry, then appends a second n_slices.
  check({
      {method_body("FinanceTwap", kTwap.seq()),
       err("invalid type: sequence, expected struct variant Method::FinanceTwap")},
      {method_body("FinanceVwap", "c0"), err("invalid type: unit value, expected struct variant Method::FinanceVwap")},
      {body("FinanceTwap", kTwap.without("start_time").without("n_slices")), err("missing field `n_slices`")},
      {body("FinanceMarketImpact", kImpact.without("impact_coefficient").without("daily_volatility")),
       err("missing field `daily_volatility`")},
      {method_body("FinanceTwap", kTwap.keyed("interval_secs", "03")), body("FinanceTwap", kTwap)},
      {method_body("FinanceMarketImpact", kImpact.keyed("impact_coefficient", "cc03")),
       body("FinanceMarketImpact", kImpact)},
      {method_body("FinanceTwap", kTwap.keyed("interval_secs", "04")),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {method_body("FinanceVwap", kVwap.keyed("interval_secs", "cd0003")),
       err("invalid type: integer `3`, expected field identifier")},
      {body("FinanceTwap", kTwap.with("slices", "01")), err("unknown field `slices`, expected " + twap_names)},
      // `volume_profile` is no field of the time-weighted schedule.
      {body("FinanceTwap", kTwap.with("volume_profile", "90")),
       err("unknown field `volume_profile`, expected " + twap_names)},
      {body("FinanceMarketImpact", kImpact.with("quantity", "01")),
       err("unknown field `quantity`, expected one of `daily_volatility`, `order_quantity`, "
           "`average_daily_volume`, `impact_coefficient`")},
      {method_body("FinanceTwap", kTwap.map().replace(0, 2, "85") + s("n_slices") + "c3"),
       err("duplicate field `n_slices`")},
  });
}

// ---- order matching ----

// An order in its written form.
std::string order(const std::string& id, const std::string& side, double price, double quantity,
                  const std::string& timestamp) {
  // The five fields are written in declaration order. timestamp is passed already encoded, so rows
  // can vary its number form.
  return m({s("id"), s(id), s("side"), s(side), s("price"), d(price), s("quantity"), d(quantity), s("timestamp"),
            timestamp});
}
// Wraps the list in a one-entry params map whose only key is orders.
std::string match(const std::string& orders) { return method_body("FinanceMatchOrders", "81" + s("orders") + orders); }

// The documented order: id o1, a buy of 2 at 100.5, with the timestamp given as hex.
const std::string kO1 = order("o1", "buy", 100.5, 2, "cd012c");

TEST(TradingParams, MatchOrdersBodyIsTheDocumentedBytes) {
  // The written params for a list holding kO1, spelled out as hex.
  const std::string params =
      "81a66f72646572739185a26964a26f31a473696465a3627579a57072696365cb4059200000000000a87175616e74697479"
      "cb4000000000000000a974696d657374616d70cd012c";
  const std::string written = method_body("FinanceMatchOrders", params);
  // Each input form below writes the same canonical map. The order may be a five-element array in
  // declaration order, a map with keys reversed, or a map keyed by field indices of mixed integer
  // widths. The orders key itself may also be given as bytes or as index 0.
  check({
      {match(a({kO1})), written},
      // Array form, integer quantity, keys of the order in any order or by index.
      {match(a({a({s("o1"), s("buy"), d(100.5), "02", "cd012c"})})), written},
      {match(a({m({s("timestamp"), "cd012c", s("quantity"), "02", s("price"), d(100.5), s("side"), s("buy"),
                   s("id"), s("o1")})})), written},
      {match(a({m({"00", s("o1"), "cc01", s("buy"), "cf0000000000000002", d(100.5), "03", "02", "04", "cd012c"})})),
       written},
      {method_body("FinanceMatchOrders", "81" + b("orders") + a({kO1})), written},
      {method_body("FinanceMatchOrders", "8100" + a({kO1})), written},
  });
}

TEST(TradingParams, MatchOrdersList) {
  // o2 reuses the id o1 so the next rows can show that orders with equal ids are not merged.
  const std::string o2 = order("o1", "sell", 99, 1, "05");
  // The list must be a sequence of orders, each a map or an array. The params map refuses unknown
  // keys and repeats. In the duplicate row the second key is index 0, so a repeat is caught
  // whether the field is named or indexed.
  check({
      {match("90"), method_body("FinanceMatchOrders", "81" + s("orders") + "90")},
      // Two orders with one id are both kept, in the order given.
      {match(a({kO1, o2})), match(a({kO1, o2}))},
      {match(a({o2, kO1})), match(a({o2, kO1}))},
      {match("80"), err("invalid type: map, expected a sequence")},
      {match(a({kO1, "c0"})), err("invalid type: unit value, expected struct Order")},
      {match(a({s("o1")})), err("invalid type: string \"o1\", expected struct Order")},
      {method_body("FinanceMatchOrders", "80"), err("missing field `orders`")},
      {method_body("FinanceMatchOrders", "8101" + a({})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("FinanceMatchOrders", "82" + s("orders") + "90" + s("extra") + "90"),
       err("unknown field `extra`, expected `orders`")},
      {method_body("FinanceMatchOrders", "82" + s("orders") + "9000c3"), err("duplicate field `orders`")},
      {method_body("FinanceMatchOrders", a({a({kO1})})),
       err("invalid type: sequence, expected struct variant Method::FinanceMatchOrders")},
  });
}

TEST(TradingParams, OrderKeys) {
  // The documented order with extra entries before or after its fields.
  const std::string fields = kO1.substr(2);
  // substr(2) above dropped kO1's own map header. Each lambda writes a header counting 5 + n
  // entries and places the n extra entries before or after the five fields.
  const auto before = [&](const std::string& entries, int n) {
    return match(a({ov::test::header(true, 5 + n) + entries + fields}));
  };
  const auto after = [&](const std::string& entries, int n) {
    return match(a({ov::test::header(true, 5 + n) + fields + entries}));
  };
  const std::string written = match(a({kO1}));
  // Unlike method params, which refuse unknown fields, an order drops them. Only fixint, uint 8
  // and uint 64 keys count as indices. 16- and 32-bit keys are refused even when, like 2, they
  // name a real field, and so are negative, boolean and float keys. "Id" is unknown because
  // matching is case-sensitive, so id is then reported missing.
  check({
      // A key naming no field is dropped with its value unread, whatever that value is.
      {before(s("note") + s("hello"), 1), written},
      {after(s("note") + "d40100", 1), written},
      {after(s("note") + "c3" + s("note") + "80", 2), written},  // never a duplicate
      {before(b("memo") + "90" + "c402ff61" + "c0", 2), written},
      {before(s("ID") + s("x"), 1), written},
      // An index past the fields, as fixint, uint 8 or uint 64, is dropped too.
      {before("07" + s("x"), 1), written},
      {after("cc05c0" "cfffffffffffffffffc0", 2), written},
      // Other key kinds are no field identifiers.
      {before("cd0002" + d(1), 1), err("invalid type: integer `2`, expected field identifier")},
      {before("ce00000007c0", 1), err("invalid type: integer `7`, expected field identifier")},
      {before("ff" "c0", 1), err("invalid type: integer `-1`, expected field identifier")},
      {before("c2c0", 1), err("invalid type: boolean `false`, expected field identifier")},
      {before(d(0.5) + "c0", 1), err("invalid type: floating point `0.5`, expected field identifier")},
      // A field given twice is refused before its second value is read.
      {after(s("price") + "d40100", 1), err("duplicate field `price`")},
      {after("02" + d(1), 1), err("duplicate field `price`")},
      // Absent fields are named in declaration order once every entry was taken.
      {match(a({m({s("id"), s("o1"), s("side"), s("buy"), s("price"), "01", s("quantity"), "01"})})),
       err("missing field `timestamp`")},
      {match(a({m({s("price"), "01"})})), err("missing field `id`")},
      {match(a({m({s("Id"), s("o1"), s("price"), "01"})})), err("missing field `id`")},
  });
}

TEST(TradingParams, OrderSequenceForm) {
  // A sequence shorter than five is reported against struct Order, and a longer one as a sequence
  // length error. Both are raised only after the existing elements, up to five, are read, so a bad
  // value among them wins. Seven elements with a string sixth still give the length error, so
  // nothing past the fifth is read.
  check({
      {match(a({a({s("o1"), s("buy"), d(100.5)})})),
       err("invalid length 3, expected struct Order with 5 elements")},
      {match(a({"90"})), err("invalid length 0, expected struct Order with 5 elements")},
      {match(a({a({s("o1"), s("buy"), "01", "01", "01", "c0"})})),
       err("invalid length 6, expected 5 elements in sequence")},
      // The five are read before the length is judged.
      {match(a({a({s("o1"), s("buy"), s("x"), "01", "01", "c0"})})), err("invalid type: string \"x\", expected f64")},
      {match(a({a({s("o1"), s("buy"), "01", "01", "ff"})})), err("invalid value: integer `-1`, expected u64")},
      // A short sequence too: its elements are read before its length is judged.
      {match(a({a({"05"})})), err("invalid type: integer `5`, expected a string")},
      {match(a({a({s("o1"), s("buy"), "c3"})})), err("invalid type: boolean `true`, expected f64")},
      // Past the fifth value nothing is read: a sixth of any kind gives the length error.
      {match(a({a({s("o1"), s("buy"), "01", "01", "01", s("x"), "c3"})})),
       err("invalid length 7, expected 5 elements in sequence")},
  });
}

TEST(TradingParams, OrderValues) {
  const auto one = [](const std::string& id, const std::string& side, const std::string& price,
                      const std::string& timestamp) {
    // Builds a one-order list with quantity fixed at 2. id, side, price and timestamp are passed
    // already encoded.
    return match(a({m({s("id"), id, s("side"), side, s("price"), price, s("quantity"), d(2), s("timestamp"),
                       timestamp})}));
  };
  // Forty bytes exceeds the 31 that the one-byte string header can hold, so the written form uses
  // the str 8 header with length 40.
  const std::string long_side(40, 's');
  // Wider string forms of "sell" are written compact. Bytes are taken for id and side only when
  // they hold valid UTF-8. Price takes any number form and becomes a float, so a negative integer
  // becomes -100.0, while a boolean is refused. Timestamps narrow like the other counts.
  check({
      // Any side text is carried byte for byte, the empty one included.
      {one(s("o1"), s("SELL"), d(1), "00"), one(s("o1"), s("SELL"), d(1), "00")},
      {one(s("o1"), "a0", d(1), "00"), one(s("o1"), "a0", d(1), "00")},
      {one(s("o1"), s(long_side), d(1), "00"), one(s("o1"), "d928" + ov::test::compact_hex(long_side), d(1), "00")},
      {one(s("o1"), "d904" + ov::test::compact_hex("sell"), d(1), "00"), one(s("o1"), s("sell"), d(1), "00")},
      {one(s("o1"), "da0004" + ov::test::compact_hex("sell"), d(1), "00"), one(s("o1"), s("sell"), d(1), "00")},
      // Ids and sides given as bytes of UTF-8 are written as texts.
      {one(b("o1"), b("buy"), d(1), "00"), one(s("o1"), s("buy"), d(1), "00")},
      {one("c402ff61", s("buy"), d(1), "00"), err("invalid value: byte array, expected a string")},
      {one("05", s("buy"), d(1), "00"), err("invalid type: integer `5`, expected a string")},
      {one(s("o1"), "c0", d(1), "00"), err("invalid type: unit value, expected a string")},
      // Prices are floats whatever number form they came in; non-finite ones are kept.
      {one(s("o1"), s("buy"), "d3ffffffffffffff9c", "00"), one(s("o1"), s("buy"), d(-100), "00")},
      {one(s("o1"), s("buy"), kNaN, "00"), one(s("o1"), s("buy"), kNaN, "00")},
      {one(s("o1"), s("buy"), "c3", "00"), err("invalid type: boolean `true`, expected f64")},
      // Timestamps are unsigned integers in their smallest form.
      {one(s("o1"), s("buy"), d(1), "d005"), one(s("o1"), s("buy"), d(1), "05")},
      {one(s("o1"), s("buy"), d(1), "cfffffffffffffffff"), one(s("o1"), s("buy"), d(1), "cfffffffffffffffff")},
      {one(s("o1"), s("buy"), d(1), "ff"), err("invalid value: integer `-1`, expected u64")},
      {one(s("o1"), s("buy"), d(1), d(2)), err("invalid type: floating point `2.0`, expected u64")},
  });
}

// ---- market-making quotes ----

const Entries kAvellanedaStoikov{{{"mid", d(100)}, {"inventory", d(3)}, {"sigma", d(0.2)}, {"gamma", d(0.1)},
                                  {"kappa", d(1.5)}, {"tau", d(1)}}};
// The same fields as the Avellaneda-Stoikov set, except that a takes the place of tau. The refusal
// rows check that each set rejects the other's field.
const Entries kGlt{{{"mid", d(100)}, {"inventory", d(3)}, {"sigma", d(0.2)}, {"gamma", d(0.1)}, {"kappa", d(1.5)},
                    {"a", d(140)}}};
// The logit quote uses p_mid where the other quotes use mid, and adds boundary_m.
const Entries kLogit{{{"p_mid", d(0.5)}, {"inventory", d(-2)}, {"sigma", d(0.2)}, {"gamma", d(0.1)},
                      {"kappa", d(1.5)}, {"tau", d(1)}, {"boundary_m", d(10)}}};
const Entries kGlostenMilgrom{{{"alpha", d(0.5)}, {"p", d(0.25)}}};
// Two fields of this set, a and kappa, also appear in kGlt.
const Entries kPnlRate{{{"delta", d(0.01)}, {"a", d(140)}, {"kappa", d(1.5)}, {"alpha", d(0.3)}, {"p", d(0.5)},
                        {"v_h", d(101)}, {"v_l", d(99)}}};
const Entries kBreakeven{{{"delta", d(0.01)}, {"p", d(0.5)}, {"v_h", d(101)}, {"v_l", d(99)}}};

TEST(TradingParams, QuoteBodies) {
  // Integer inventories, negative ones included, are written as floats. Infinities and NaN pass
  // through unchanged, but a number written as text is refused.
  check({
      {method_body("FinanceGlostenMilgromSpread", m({s("alpha"), d(0.5), s("p"), d(0.25)})),
       method_body("FinanceGlostenMilgromSpread", "82a5616c706861cb3fe0000000000000a170cb3fd0000000000000")},
      {method_body("FinanceGlostenMilgromSpread", m({"00", d(0.5), "01", d(0.25)})),
       body("FinanceGlostenMilgromSpread", kGlostenMilgrom)},
      {method_body("FinanceExpectedPnlRate", kPnlRate.by_index()), body("FinanceExpectedPnlRate", kPnlRate)},
      {body("FinanceBreakevenAlpha", kBreakeven.reversed()), body("FinanceBreakevenAlpha", kBreakeven)},
      {body("FinanceGltQuotes", kGlt.reversed()), body("FinanceGltQuotes", kGlt)},
      // Integer inventories are floats.
      {body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("inventory", "03")),
       body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("inventory", "cb4008000000000000"))},
      {body("FinanceLogitQuotes", kLogit.with("inventory", "fe")),
       body("FinanceLogitQuotes", kLogit.with("inventory", "cbc000000000000000"))},
      {body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("sigma", kInf)),
       body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("sigma", kInf))},
      {body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("sigma", kNaN)),
       body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("sigma", kNaN))},
      {body("FinanceGltQuotes", kGlt.with("kappa", s("1"))), err("invalid type: string \"1\", expected f64")},
  });
}

TEST(TradingParams, QuoteKeysAndTheirRefusals) {
  // An empty params map names the first declared field as missing. Index key 2 is out of range for
  // the two fields of the spread. The duplicate row rewrites the header to count one more entry
  // before repeating p.
  check({
      {method_body("FinanceLogitQuotes", "80"), err("missing field `p_mid`")},
      {body("FinanceLogitQuotes", kLogit.without("boundary_m")), err("missing field `boundary_m`")},
      {body("FinanceLogitQuotes", kLogit.with("mid", d(1))),
       err("unknown field `mid`, expected one of `p_mid`, `inventory`, `sigma`, `gamma`, `kappa`, `tau`, "
           "`boundary_m`")},
      {body("FinanceGlostenMilgromSpread", kGlostenMilgrom.with("q", d(1))),
       err("unknown field `q`, expected `alpha` or `p`")},
      {method_body("FinanceGlostenMilgromSpread", m({"00", d(0.5), "02", d(0.25)})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("FinanceBreakevenAlpha", kBreakeven.map().replace(0, 2, "85") + s("p") + "c3"),
       err("duplicate field `p`")},
      {body("FinanceGltQuotes", kGlt.with("tau", d(1))),
       err("unknown field `tau`, expected one of `mid`, `inventory`, `sigma`, `gamma`, `kappa`, `a`")},
      {body("FinanceGltQuotes", kGlt.without("a")), err("missing field `a`")},
      {body("FinanceAvellanedaStoikov", kAvellanedaStoikov.with("a", d(1))),
       err("unknown field `a`, expected one of `mid`, `inventory`, `sigma`, `gamma`, `kappa`, `tau`")},
      {method_body("FinanceExpectedPnlRate", kPnlRate.keyed("alpha", "07")),
       err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {method_body("FinanceAvellanedaStoikov", kAvellanedaStoikov.seq()),
       err("invalid type: sequence, expected struct variant Method::FinanceAvellanedaStoikov")},
  });
}

// ---- order-book series ----

const Entries kOfi{{{"ts", a({d(1), d(2)})}, {"bid_px", a({d(99)})}, {"bid_sz", a({d(5)})}, {"ask_px", a({d(101)})},
                    {"ask_sz", a({d(7)})}, {"window_secs", d(60)}}};
// bid_rate is an empty list, which the reversed row shows is accepted.
const Entries kQueue{{{"bid_q", a({d(1)})}, {"ask_q", a({d(2)})}, {"bid_rate", "90"}, {"ask_rate", a({d(3)})}}};
// window is a usize, unlike window_secs of the OFI series, which is a float.
const Entries kVolTick{{{"mid", a({d(100), d(101)})}, {"window", "05"}}};

TEST(TradingParams, OrderBookBodies) {
  // Series values are floats, any list may be empty, and the lists need not agree in length.
  // window narrows to the shortest unsigned form, so a signed 32-bit encoding becomes unsigned
  // 32-bit; negatives and floats are refused.
  check({
      {method_body("FinanceOrderBookImbalance", m({s("v_bid"), a({d(1)}), s("v_ask"), "90"})),
       method_body("FinanceOrderBookImbalance", "82a5765f62696491cb3ff0000000000000a5765f61736b90")},
      // Timestamps and the window are floats, whatever number form they came in.
      {body("FinanceOfiSeries", kOfi.with("ts", a({"01", "02"})).with("window_secs", "3c")),
       body("FinanceOfiSeries", kOfi)},
      {method_body("FinanceOfiSeries", kOfi.keyed("window_secs", "05")), body("FinanceOfiSeries", kOfi)},
      // Lists need not agree in length.
      {body("FinanceMicropriceSeries", kOfi.without("ts").without("window_secs").with("ask_px", "90")),
       body("FinanceMicropriceSeries", kOfi.without("ts").without("window_secs").with("ask_px", "90"))},
      {body("FinanceQueueImbalance", kQueue.reversed()), body("FinanceQueueImbalance", kQueue)},
      {body("FinanceRealizedVolTick", kVolTick.with("window", "ccc8")),
       body("FinanceRealizedVolTick", kVolTick.with("window", "ccc8"))},
      {body("FinanceRealizedVolTick", kVolTick.with("window", "d200011170")),
       body("FinanceRealizedVolTick", kVolTick.with("window", "ce00011170"))},
      {body("FinanceRealizedVolTick", kVolTick.with("window", "ff")), err("invalid value: integer `-1`, expected usize")},
      {body("FinanceRealizedVolTick", kVolTick.with("window", d(2.5))),
       err("invalid type: floating point `2.5`, expected usize")},
      {body("FinanceOfiSeries", kOfi.with("ts", "c0")), err("invalid type: unit value, expected a sequence")},
      {body("FinanceOfiSeries", kOfi.with("window_secs", "c0")), err("invalid type: unit value, expected f64")},
  });
}

TEST(TradingParams, OrderBookKeysAndTheirRefusals) {
  // The micro-price series has the OFI fields without ts and window_secs, so ts is unknown there.
  check({
      {method_body("FinanceQueueImbalance", "80"), err("missing field `bid_q`")},
      {body("FinanceQueueImbalance", kQueue.without("bid_rate").without("ask_rate")), err("missing field `bid_rate`")},
      {body("FinanceOfiSeries", kOfi.without("window_secs")), err("missing field `window_secs`")},
      {method_body("FinanceOfiSeries", kOfi.keyed("window_secs", "06")),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {body("FinanceOfiSeries", kOfi.with("window_sec", d(1))),
       err("unknown field `window_sec`, expected one of `ts`, `bid_px`, `bid_sz`, `ask_px`, `ask_sz`, `window_secs`")},
      {body("FinanceMicropriceSeries", Entries{{{"ts", "90"}}}),
       err("unknown field `ts`, expected one of `bid_px`, `bid_sz`, `ask_px`, `ask_sz`")},
      {body("FinanceOrderBookImbalance", Entries{{{"v", "90"}}}), err("unknown field `v`, expected `v_bid` or `v_ask`")},
      {body("FinanceRealizedVolTick", kVolTick.with("windows", "01")),
       err("unknown field `windows`, expected `mid` or `window`")},
      {method_body("FinanceRealizedVolTick", kVolTick.seq()),
       err("invalid type: sequence, expected struct variant Method::FinanceRealizedVolTick")},
  });
}

// ---- order flow, toxicity and trade arrivals ----

const Entries kSurveillance{{{"buy_vol", a({d(1)})}, {"sell_vol", a({d(2)})}, {"p_mean", a({d(0.5)})},
                             {"signed_flow", a({d(-1)})}, {"price_changes", "90"}, {"baseline_sigma", d(2)}}};
// max_iter is a usize. The rows set it to 0 and refuse -1.
const Entries kHawkes{{{"times", a({d(0.5), d(1.5)})}, {"t_horizon", d(2)}, {"max_iter", "ccc8"}}};
// An integer t_horizon is written as a float, as the bodies row shows.
const Entries kHardiman{{{"times", a({d(0.5), d(1.5)})}, {"t_horizon", d(60)}, {"n_windows", "0a"}}};

TEST(TradingParams, OrderFlowBodies) {
  // A key may be given as bytes or as a field index; the written form always names it as text.
  // Event times out of order or past the horizon are kept as given, as are counts up to the
  // largest u64.
  check({
      {method_body("FinanceKyleLambda", m({s("price_changes"), a({d(0.5)}), s("signed_order_flow"), a({"fe"})})),
       method_body("FinanceKyleLambda",
                   "82ad70726963655f6368616e67657391cb3fe0000000000000b17369676e65645f6f726465725f666c6f7791cb"
                   "c000000000000000")},
      {method_body("FinanceKyleLambda", m({b("price_changes"), "90", "01", a({d(1), d(2)})})),
       method_body("FinanceKyleLambda", m({s("price_changes"), "90", s("signed_order_flow"), a({d(1), d(2)})}))},
      {body("FinanceSurveillanceRisk", kSurveillance.with("baseline_sigma", "02")),
       body("FinanceSurveillanceRisk", kSurveillance)},
      {method_body("FinanceHawkesMle", m({s("times"), a({d(0.5), d(1.5)}), s("t_horizon"), d(2), s("max_iter"), "ccc8"})),
       method_body("FinanceHawkesMle",
                   "83a574696d657392cb3fe0000000000000cb3ff8000000000000a9745f686f72697a6f6ecb4000000000000000a86d61"
                   "785f69746572ccc8")},
      {body("FinanceHardimanBouchaud", kHardiman.with("t_horizon", "3c")), body("FinanceHardimanBouchaud", kHardiman)},
      {method_body("FinanceVpinPm", m({s("buy_vol"), "90", s("sell_vol"), "90", s("p_mean"), "90"})),
       method_body("FinanceVpinPm", "83a76275795f766f6c90a873656c6c5f766f6c90a6705f6d65616e90")},
      // Event times out of order and past the horizon; counts of 0 and of the full range.
      {body("FinanceHawkesMle", kHawkes.with("times", a({d(3), d(1)})).with("max_iter", "00")),
       body("FinanceHawkesMle", kHawkes.with("times", a({d(3), d(1)})).with("max_iter", "00"))},
      {body("FinanceHardimanBouchaud", kHardiman.with("n_windows", "cfffffffffffffffff")),
       body("FinanceHardimanBouchaud", kHardiman.with("n_windows", "cfffffffffffffffff"))},
  });
}

TEST(TradingParams, OrderFlowRefusals) {
  // A repeated price_changes is found whether the second key is bytes or index 0. Index keys may
  // come in any order: the VPIN row with keys 2, 0, 1 is written with names in declaration order.
  check({
      {body("FinanceSurveillanceRisk", kSurveillance.without("baseline_sigma")), err("missing field `baseline_sigma`")},
      {method_body("FinanceSurveillanceRisk", "80"), err("missing field `buy_vol`")},
      {body("FinanceSurveillanceRisk", kSurveillance.with("baseline_sigma", "c0")),
       err("invalid type: unit value, expected f64")},
      {body("FinanceSurveillanceRisk", kSurveillance.with("p_mean", d(0.5))),
       err("invalid type: floating point `0.5`, expected a sequence")},
      {method_body("FinanceKyleLambda", m({"02", "90"})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("FinanceKyleLambda", m({s("signed_flow"), "90"})),
       err("unknown field `signed_flow`, expected `price_changes` or `signed_order_flow`")},
      {method_body("FinanceKyleLambda", m({s("price_changes"), "90", b("price_changes"), "c3"})),
       err("duplicate field `price_changes`")},
      {method_body("FinanceKyleLambda", m({b("price_changes"), "90", "00", "c3"})),
       err("duplicate field `price_changes`")},
      {body("FinanceHawkesMle", kHawkes.with("max_iter", "ff")), err("invalid value: integer `-1`, expected usize")},
      {body("FinanceHardimanBouchaud", kHardiman.with("n_windows", d(4))),
       err("invalid type: floating point `4.0`, expected usize")},
      {body("FinanceHawkesMle", kHawkes.with("times", d(1))), err("invalid type: floating point `1.0`, expected a sequence")},
      {body("FinanceHawkesMle", kHawkes.with("times", a({s("t")}))), err("invalid type: string \"t\", expected f64")},
      {method_body("FinanceVpinPm", m({s("buy_vol"), "90"})), err("missing field `sell_vol`")},
      {method_body("FinanceVpinPm", m({"02", a({d(1)}), "00", "90", "01", "90"})),
       method_body("FinanceVpinPm", m({s("buy_vol"), "90", s("sell_vol"), "90", s("p_mean"), a({d(1)})}))},
      {method_body("FinanceHawkesMle", kHawkes.keyed("max_iter", "03")),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("FinanceHardimanBouchaud", kHardiman.with("max_iter", "01")),
       err("unknown field `max_iter`, expected one of `times`, `t_horizon`, `n_windows`")},
      {body("FinanceHawkesMle", kHawkes.with("n_windows", "01")),
       err("unknown field `n_windows`, expected one of `times`, `t_horizon`, `max_iter`")},
      {method_body("FinanceHawkesMle", kHawkes.map().replace(0, 2, "84") + s("times") + "90"),
       err("duplicate field `times`")},
      {method_body("FinanceVpinPm", a({"90", "90", "90"})),
       err("invalid type: sequence, expected struct variant Method::FinanceVpinPm")},
  });
}

// ---- SABR volatility ----

const Entries kImpliedVol{{{"f", d(100)}, {"k", d(110)}, {"t", d(1)}, {"alpha", d(0.2)}, {"beta", d(0.5)},
                           {"rho", d(-0.3)}, {"nu", d(0.4)}}};
// The chain drops every field but f and re-adds them after strikes. The entries then follow the
// declared order f, strikes, t, alpha, beta, rho, nu, which the by_index row needs.
const Entries kSmile = kImpliedVol.without("k").without("t").without("alpha").without("beta").without("rho")
                           .without("nu").with("strikes", a({d(90), d(110)})).with("t", d(1)).with("alpha", d(0.2))
                           .with("beta", d(0.5)).with("rho", d(-0.3)).with("nu", d(0.4));
// The strike and market volatility lists need not agree in length, as a bodies row shows.
const Entries kCalibrate{{{"f", d(100)}, {"t", d(1)}, {"strikes", a({d(100)})}, {"market_vols", a({d(0.2)})},
                          {"beta", d(0.5)}}};

TEST(TradingParams, SabrBodies) {
  // An integer forward, time and strike are written as floats in the spelled-out calibrate body.
  check({
      {method_body("FinanceSabrCalibrate", m({s("f"), "64", s("t"), "01", s("strikes"), a({"64"}), s("market_vols"),
                                              a({d(0.2)}), s("beta"), d(0.5)})),
       method_body("FinanceSabrCalibrate",
                   "85a166cb4059000000000000a174cb3ff0000000000000a7737472696b657391cb4059000000000000ab6d61726b6574"
                   "5f766f6c7391cb3fc999999999999aa462657461cb3fe0000000000000")},
      {body("FinanceSabrCalibrate", kCalibrate.reversed()), body("FinanceSabrCalibrate", kCalibrate)},
      {method_body("FinanceSabrImpliedVol", kImpliedVol.by_index()), body("FinanceSabrImpliedVol", kImpliedVol)},
      {method_body("FinanceSabrSmile", kSmile.by_index()), body("FinanceSabrSmile", kSmile)},
      // Three strikes beside two market volatilities; an empty smile.
      {body("FinanceSabrCalibrate", kCalibrate.with("strikes", a({d(1), d(2), d(3)})).with("market_vols", a({d(1), d(2)}))),
       body("FinanceSabrCalibrate", kCalibrate.with("strikes", a({d(1), d(2), d(3)})).with("market_vols", a({d(1), d(2)})))},
      {body("FinanceSabrSmile", kSmile.with("strikes", "90")), body("FinanceSabrSmile", kSmile.with("strikes", "90"))},
      {body("FinanceSabrSmile", kSmile.with("strikes", a({"64"}))), body("FinanceSabrSmile", kSmile.with("strikes", a({d(100)})))},
  });
}

TEST(TradingParams, SabrRefusals) {
  // Missing fields are named in declaration order, so dropping beta and strikes reports strikes.
  // An index equal to the field count, 5 or 7, is out of range.
  check({
      {body("FinanceSabrImpliedVol", kImpliedVol.without("beta")), err("missing field `beta`")},
      {method_body("FinanceSabrImpliedVol", "80"), err("missing field `f`")},
      {body("FinanceSabrCalibrate", kCalibrate.without("beta")), err("missing field `beta`")},
      {body("FinanceSabrCalibrate", kCalibrate.without("beta").without("strikes")), err("missing field `strikes`")},
      {body("FinanceSabrSmile", kSmile.with("strikes", d(1.5))),
       err("invalid type: floating point `1.5`, expected a sequence")},
      {body("FinanceSabrSmile", kSmile.with("k", d(1))),
       err("unknown field `k`, expected one of `f`, `strikes`, `t`, `alpha`, `beta`, `rho`, `nu`")},
      {body("FinanceSabrCalibrate", kCalibrate.with("alpha", d(1))),
       err("unknown field `alpha`, expected one of `f`, `t`, `strikes`, `market_vols`, `beta`")},
      {method_body("FinanceSabrCalibrate", kCalibrate.keyed("beta", "05")),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {method_body("FinanceSabrImpliedVol", kImpliedVol.keyed("nu", "07")),
       err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {method_body("FinanceSabrImpliedVol", kImpliedVol.map().replace(0, 2, "88") + s("rho") + "c3"),
       err("duplicate field `rho`")},
      {method_body("FinanceSabrCalibrate", kCalibrate.seq()),
       err("invalid type: sequence, expected struct variant Method::FinanceSabrCalibrate")},
  });
}

}  // namespace
