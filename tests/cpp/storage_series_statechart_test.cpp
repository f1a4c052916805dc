// The time-series, derived-series and statechart operations read and written as
// typed request operations, and the series records other requests carry: points,
// identities, fusion streams and series expressions.
#include <gtest/gtest.h>

#include <string>

#include "protocol/market/market.hpp"
#include "protocol/method.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/sql_source/sql_source.hpp"
#include "protocol/storage/series_point.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::method_body;
using ov::test::s;

// Fixed-width float encodings used on the expected side. Integer inputs for point values, params
// and Const values are written back in these f64 forms, so cases compare against them rather than
// the integer given.
const std::string kF1 = "cb3ff0000000000000";    // 1.0
const std::string kF15 = "cb3ff8000000000000";   // 1.5
const std::string kF25 = "cb4004000000000000";   // 2.5
const std::string kF3 = "cb4008000000000000";    // 3.0
const std::string kFm2 = "cbc000000000000000";   // -2.0

// Alias so each case reads as one whole method request: the name plus an already encoded params
// map, compared as full bodies.
std::string body(const std::string& name, const std::string& params) { return method_body(name, params); }

// range, asof and append are the written params that later cases of the same method must reach,
// with fields in declaration order and defaults filled in.
TEST(StorageTimeSeries, WorkedExamplesAndDefaults) {
  const std::string range = "83" + s("series_id") + s("s1") + s("from") + "00" + s("to") + "ff";
  // asof carries tolerance written as its default, which the TsAsofJoin input without tolerance
  // must produce.
  const std::string asof = "83" + s("series_id") + s("s1") + s("left_ts_msgpack") + "c40190" + s("tolerance") + "00";
  // append carries field_names as an empty list, the value written back when field_names is left
  // out of a TsAppend input.
  const std::string append = "85" + s("series_id") + s("s1") + s("n_fields") + "02" + s("bucket_ns") + "00" +
                             s("field_names") + "90" + s("points_msgpack") + "c400";
  // The TsRange literal fixes the body's own shape, method then params. The TsGapFill,
  // TsDefineSeries and TsEvict cases show keys in any input order written back in field order.
  // TsGapFill's from, given in a wider form, comes back in the same bytes as its to.
  // TsDeleteSeries takes series_id as bin and writes it as a string.
  const Case cases[] = {
      {body("TsRange", range),
       "82a66d6574686f64a7547352616e6765a6706172616d7383a97365726965735f6964a27331a466726f6d00a2746fff"},
      // Keys in another order, as positions and as bin; wide integer forms shrink.
      {body("TsRange", "83" + std::string("02") + "d3ffffffffffffffff" + "c404" + "66726f6d" +
                           "d30000000000000000" + "00" + s("s1")),
       body("TsRange", range)},
      {body("TsAsofJoin", "82" + s("series_id") + s("s1") + s("left_ts_msgpack") + "c40190"),
       "82a66d6574686f64aa547341736f664a6f696ea6706172616d7383a97365726965735f6964a27331af6c6566745f74735f6d73677061"
       "636bc40190a9746f6c6572616e636500"},
      // Bytes given as a list of integers or as a str are written as bin.
      {body("TsAsofJoin", "83" + s("tolerance") + "00" + s("left_ts_msgpack") + "91cc90" + s("series_id") + s("s1")),
       body("TsAsofJoin", asof)},
      {body("TsAppend", "84" + s("series_id") + s("s1") + s("n_fields") + "02" + s("bucket_ns") + "00" +
                            s("points_msgpack") + "c400"),
       "82" + s("method") + s("TsAppend") +
           "a6706172616d7385a97365726965735f6964a27331a86e5f6669656c647302a96275636b65745f6e7300ab6669656c645f6e616d6573"
           "90ae706f696e74735f6d73677061636bc400"},
      {body("TsAppend", "85" + s("series_id") + s("s1") + s("n_fields") + "02" + s("bucket_ns") + "00" +
                            s("field_names") + "90" + s("points_msgpack") + "a0"),
       body("TsAppend", append)},
      // n_fields need not match the names; empty and repeated names are kept in order.
      {body("TsAppend", "85" + s("series_id") + "a0" + s("n_fields") + "00" + s("bucket_ns") + "cfffffffffffffffff" +
                            s("field_names") + "93" + s("b") + s("a") + s("b") + s("points_msgpack") + "920102"),
       body("TsAppend", "85" + s("series_id") + "a0" + s("n_fields") + "00" + s("bucket_ns") + "cfffffffffffffffff" +
                            s("field_names") + "93" + s("b") + s("a") + s("b") + s("points_msgpack") + "c4020102")},
      // No relation between the time values is checked.
      {body("TsWindow", "85" + s("series_id") + s("s") + s("from") + "0a" + s("to") + "01" + s("width") + "fb" +
                            s("agg") + "a0"),
       body("TsWindow", "85" + s("series_id") + s("s") + s("from") + "0a" + s("to") + "01" + s("width") + "fb" +
                            s("agg") + "a0")},
      {body("TsGapFill", "84" + s("step") + "00" + s("to") + "d1ff00" + s("from") + "d2ffffff00" + s("series_id") + s("s")),
       body("TsGapFill", "84" + s("series_id") + s("s") + s("from") + "d1ff00" + s("to") + "d1ff00" + s("step") + "00")},
      {body("TsEvict", "82" + s("series_id") + s("s") + s("cutoff") + "d3fffffffffffffffe"),
       body("TsEvict", "82" + s("series_id") + s("s") + s("cutoff") + "fe")},
      {body("TsDeleteSeries", "81" + s("series_id") + "c4027331"), body("TsDeleteSeries", "81" + s("series_id") + s("s1"))},
      {body("TsDefineSeries", "83" + s("expr") + "a0" + s("source") + s("src") + s("series_id") + s("d")),
       body("TsDefineSeries", "83" + s("series_id") + s("d") + s("source") + s("src") + s("expr") + "a0")},
  };
  // Each Case pairs an input body with either the single body it is written as or the err message
  // its read must fail with.
  check(ov::protocol::t_method, cases);
}

// Each refusal breaks one field, so the reported message belongs to it alone.
TEST(StorageTimeSeries, Refusals) {
  // head is the three leading TsAppend entries shared by several cases; each map header in front
  // of it must count these three along with the entries that follow.
  const std::string head = s("series_id") + s("s1") + s("n_fields") + "02" + s("bucket_ns") + "00";
  // field_names and tolerance take defaults when left out, yet an explicit nil is refused, so
  // omitting a key and sending nil differ. A from past the i64 range or the float 1.5 is refused
  // rather than clamped or truncated. A bin series_id accepted for TsDeleteSeries above is refused
  // here, so a bin is judged by its bytes.
  const Case cases[] = {
      // Defaulted fields refuse nil; lists and bytes refuse other kinds.
      {body("TsAppend", "85" + head + s("field_names") + "c0" + s("points_msgpack") + "c400"),
       err("invalid type: unit value, expected a sequence")},
      {body("TsAppend", "85" + head + s("field_names") + s("x") + s("points_msgpack") + "c400"),
       err("invalid type: string \"x\", expected a sequence")},
      {body("TsAppend", "85" + head + s("field_names") + "9101" + s("points_msgpack") + "c400"),
       err("invalid type: integer `1`, expected a string")},
      {body("TsAppend", "84" + s("series_id") + s("s1") + s("n_fields") + "ff" + s("bucket_ns") + "00" +
                            s("points_msgpack") + "c400"),
       err("invalid value: integer `-1`, expected usize")},
      {body("TsAppend", "84" + s("series_id") + s("s1") + s("n_fields") + "00" + s("bucket_ns") + "ff" +
                            s("points_msgpack") + "c400"),
       err("invalid value: integer `-1`, expected u64")},
      {body("TsAppend", "84" + head + s("points_msgpack") + "9201cd0100"),
       err("invalid value: integer `256`, expected u8")},
      {body("TsAppend", "84" + head + s("points_msgpack") + "c0"), err("invalid type: unit value, expected byte array")},
      {body("TsAppend", "83" + head), err("missing field `points_msgpack`")},
      {body("TsAsofJoin", "83" + s("series_id") + s("s1") + s("left_ts_msgpack") + "c400" + s("tolerance") + "c0"),
       err("invalid type: unit value, expected i64")},
      {body("TsWindow", "85" + s("series_id") + s("s") + s("from") + "00" + s("to") + "00" + s("width") + "00" +
                            s("agg") + "01"),
       err("invalid type: integer `1`, expected a string")},
      {body("TsRange", "83" + s("series_id") + s("s") + s("from") + "cf8000000000000000" + s("to") + "00"),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {body("TsRange", "83" + s("series_id") + s("s") + s("from") + "cb3ff8000000000000" + s("to") + "00"),
       err("invalid type: floating point `1.5`, expected i64")},
      {body("TsRange", "83" + s("series_id") + "c401ff" + s("from") + "00" + s("to") + "00"),
       err("invalid value: byte array, expected a string")},
      {body("TsEvict", "82" + s("series_id") + s("s") + s("from") + "00"),
       err("unknown field `from`, expected `series_id` or `cutoff`")},
      {body("TsDeleteSeries", "81" + std::string("01") + s("s")), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {body("TsWindow", "81" + std::string("cc05") + s("s")), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {body("TsGapFill", "81" + std::string("cd0000") + s("s")), err("invalid type: integer `0`, expected field identifier")},
      {body("TsGapFill", "81" + std::string("ff") + s("s")), err("invalid type: integer `-1`, expected field identifier")},
      {body("TsGapFill", "94" + s("s") + "000000"), err("invalid type: sequence, expected struct variant Method::TsGapFill")},
      {body("TsEvict", "82" + s("cutoff") + "00" + s("cutoff") + "c0"), err("duplicate field `cutoff`")},
      {body("TsRange", "81" + s("to") + "00"), err("missing field `series_id`")},
      {body("TsDefineSeries", "84" + s("series_id") + s("d") + s("source") + s("s") + s("expr") + s("e") + s("unit") + "c0"),
       err("unknown field `unit`, expected one of `series_id`, `source`, `expr`")},
      {body("TsDefineSeries", "81" + std::string("03") + s("d")), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("TsDefineSeries", "81" + s("expr") + s("e")), err("missing field `series_id`")},
      {body("TsDefineSeries", "82" + s("series_id") + s("e") + s("expr") + s("e")), err("missing field `source`")},
      {body("TsDefineSeries", "81" + s("expr") + "81" + s("Const") + "81" + s("value") + "01"),
       err("invalid type: map, expected a string")},
  };
  // Field positions are bounded by each method's own field count: 1 for TsDeleteSeries, 5 for
  // TsWindow, 3 for TsDefineSeries. A wide-encoded 0 is refused as a field identifier. Params
  // given as a sequence are refused outright, and with several fields missing the first in field
  // order is reported.
  check(ov::protocol::t_method, cases);
}

// Builds a Statechart request whose only params field, op, holds a one-entry map from variant name
// to its already encoded content.
std::string op(const std::string& variant, const std::string& content) {
  return body("Statechart", "81" + s("op") + "81" + s(variant) + content);
}

// send and list_none are the written forms any shorter input must expand to: SendEvent with
// payload and expected_version nil, and List with def_id nil.
TEST(StorageStatechart, OperationsAndForms) {
  const std::string send = "84" + s("instance_id") + s("i1") + s("event") + s("go") + s("payload") + "c0" +
                           s("expected_version") + "c0";
  const std::string list_none = "81" + s("def_id") + "c0";
  // A sequence may stop after its required fields, as SendEvent with two values and Instantiate
  // with one show. Instantiate's context is JSON, so a map with b twice keeps the later 3 and is
  // written with keys sorted a then b. A NaN in the payload list becomes nil. def_msgpack given as
  // an integer list or a str is written as bin.
  const Case cases[] = {
      {op("SendEvent", "82" + s("instance_id") + s("i1") + s("event") + s("go")), op("SendEvent", send)},
      // The sequence form may leave off the trailing defaulted fields.
      {op("SendEvent", "92" + s("i1") + s("go")), op("SendEvent", send)},
      {op("SendEvent", "94" + s("i1") + s("go") + "c0" + "c0"), op("SendEvent", send)},
      {op("SendEvent", "84" + s("expected_version") + "d005" + s("event") + s("go") + s("payload") + "d005" +
                           s("instance_id") + s("i1")),
       op("SendEvent", "84" + s("instance_id") + s("i1") + s("event") + s("go") + s("payload") + "05" +
                           s("expected_version") + "05")},
      {op("List", "80"), op("List", list_none)},
      {op("List", "90"), op("List", list_none)},
      {op("List", "81" + s("def_id") + s("d")), op("List", "81" + s("def_id") + s("d"))},
      // Keys that name no field are skipped and not written back.
      {op("GetState", "82" + s("instance_id") + s("x") + s("extra") + "92c0c0"),
       op("GetState", "81" + s("instance_id") + s("x"))},
      {op("GetState", "82" + s("instance_id") + s("x") + "07" + "c0"), op("GetState", "81" + s("instance_id") + s("x"))},
      {op("Instantiate", "91" + s("d")), op("Instantiate", "82" + s("def_id") + s("d") + s("context") + "c0")},
      // JSON: later duplicate wins and keys sort; NaN becomes null.
      {op("Instantiate", "82" + s("def_id") + s("d") + s("context") + "83" + s("b") + "01" + s("a") + "02" + s("b") + "03"),
       op("Instantiate", "82" + s("def_id") + s("d") + s("context") + "82" + s("a") + "02" + s("b") + "03")},
      {op("SendEvent", "93" + s("i") + s("e") + "92cb7ff8000000000000d0fb"),
       op("SendEvent", "84" + s("instance_id") + s("i") + s("event") + s("e") + s("payload") + "92c0fb" +
                           s("expected_version") + "c0")},
      {op("Define", "81" + s("def_msgpack") + "93010203"), op("Define", "81" + s("def_msgpack") + "c403010203")},
      {op("Define", "91" + s("abc")), op("Define", "81" + s("def_msgpack") + "c403616263")},
      // Variant by index, as bin.
      {body("Statechart", "81" + s("op") + "81" + "03" + "81" + s("instance_id") + s("x")),
       op("GetState", "81" + s("instance_id") + s("x"))},
      {body("Statechart", "81" + std::string("00") + "81" + "c4044c697374" + "80"), op("List", list_none)},
  };
  // The last two cases above address op by position 0 and pick the variant by index 3, which is
  // GetState in the order Define, Instantiate, SendEvent, GetState, List, or by its name given as
  // bin.
  check(ov::protocol::t_method, cases);
}

// Refusals for the op field itself and for each operation's content.
TEST(StorageStatechart, Refusals) {
  const std::string opkey = "81" + s("op");
  // op must be a one-entry map keyed by a name or index. A bare name, an empty or two-key map, a
  // wrong-case name, index 5, a nil key, or a bare integer or bin is refused. Content shorter than
  // the required fields gets the struct message with the full count, so SendEvent with one value
  // reports 4 elements though two suffice.
  const Case cases[] = {
      {body("Statechart", opkey + s("List")), err("invalid type: unit variant, expected struct variant")},
      {body("Statechart", opkey + "80"), err("invalid value: map, expected map with a single key")},
      {body("Statechart", opkey + "82" + s("List") + "80" + s("GetState") + "80"),
       err("invalid value: map, expected map with a single key")},
      {body("Statechart", opkey + "81" + s("define") + "80"),
       err("unknown variant `define`, expected one of `Define`, `Instantiate`, `SendEvent`, `GetState`, `List`")},
      {body("Statechart", opkey + "81" + "05" + "80"), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {body("Statechart", opkey + "81" + "c0" + "80"), err("invalid type: unit value, expected variant identifier")},
      {body("Statechart", opkey + "03"), err("invalid type: integer `3`, expected string or map")},
      {body("Statechart", opkey + "c403" + "4c6973"), err("invalid type: byte array, expected string or map")},
      {op("List", "c0"), err("invalid type: unit value, expected struct variant")},
      {op("GetState", "82" + s("instance_id") + s("x") + s("instance_id") + "01"), err("duplicate field `instance_id`")},
      {op("GetState", "81c2" + s("x")), err("invalid type: boolean `false`, expected field identifier")},
      {op("SendEvent", "80"), err("missing field `instance_id`")},
      {op("SendEvent", "81" + s("instance_id") + s("i")), err("missing field `event`")},
      {op("Instantiate", "90"), err("invalid length 0, expected struct variant StatechartOp::Instantiate with 2 elements")},
      {op("Instantiate", "93" + s("d") + "c0c0"), err("invalid length 3, expected 2 elements in sequence")},
      {op("SendEvent", "91" + s("i")), err("invalid length 1, expected struct variant StatechartOp::SendEvent with 4 elements")},
      {op("GetState", "92" + s("i") + s("j")), err("invalid length 2, expected 1 element in sequence")},
      {op("Define", "90"), err("invalid length 0, expected struct variant StatechartOp::Define with 1 element")},
      {op("Define", "81" + s("def_msgpack") + "91cd0100"), err("invalid value: integer `256`, expected u8")},
      {op("Define", "81" + s("def_msgpack") + "80"), err("invalid type: map, expected byte array")},
      {op("Instantiate", "82" + s("def_id") + s("d") + s("context") + "81" + s("k") + "c40101"),
       err("invalid type: byte array, expected any valid JSON value")},
      {op("Instantiate", "82" + s("def_id") + s("d") + s("context") + "81" + "c4016b" + "01"),
       err("invalid type: byte array, expected a string key")},
      {op("SendEvent", "84" + s("instance_id") + s("i") + s("event") + s("e") + s("payload") + "c0" +
                           s("expected_version") + "ff"),
       err("invalid value: integer `-1`, expected u64")},
      {body("Statechart", "91" + std::string("80")), err("invalid type: sequence, expected struct variant Method::Statechart")},
      {body("Statechart", "81" + s("ops") + "80"), err("unknown field `ops`, expected `op`")},
      {body("Statechart", "81" + std::string("01") + "80"), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {body("Statechart", "80"), err("missing field `op`")},
      {body("Statechart", "82" + s("op") + s("x") + s("op") + "80"), err("unknown variant `x`, expected one of `Define`, "
                                                                         "`Instantiate`, `SendEvent`, `GetState`, `List`")},
  };
  // JSON context refuses bin values and bin keys. At the Method level an unknown field such as ops
  // is refused, unlike inside an operation. With op given twice, the first value's unknown variant
  // is reported before the repeat is noticed.
  check(ov::protocol::t_method, cases);
}

// point is the written SeriesPoint: ts, then values as f64. The other accepted inputs (a narrower
// float, integer values, positions as keys, a wide ts) all come back with f64 values, so the
// integers in the fourth case are written as kF1 and kFm2.
TEST(StorageSeriesRecords, PointsIdentitiesAndStreams) {
  using ov::protocol::storage::t_series_point;
  using ov::protocol::storage::t_series_point_list;
  const std::string point = "82a27473" "05" "a676616c756573" "91" + kF15;
  // Positions 0 and 1 stand for ts and values, so the third case's key 1 fills values and key 0
  // fills ts; position 2 is out of range, and a lone field of either name reports the other as
  // missing.
  check(t_series_point, {
      {"82a2747305a676616c75657391cb3ff8000000000000", point},
      {"9205" "91ca3fc00000", point},
      {"82" "01" "9101" "00" "05", "82" + s("ts") + "05" + s("values") + "91" + kF1},
      {"82" + s("ts") + "d3ffffffffffffff00" + s("values") + "9301fe" + kF25,
       "82" + s("ts") + "d1ff00" + s("values") + "93" + kF1 + kFm2 + kF25},
      {"82" + s("ts") + "00" + s("values") + "90", "82" + s("ts") + "00" + s("values") + "90"},
      {"9105", err("invalid length 1, expected struct SeriesPoint with 2 elements")},
      {"930590" "07", err("invalid length 3, expected 2 elements in sequence")},
      {"05", err("invalid type: integer `5`, expected struct SeriesPoint")},
      {"81" + s("t") + "00", err("unknown field `t`, expected `ts` or `values`")},
      {"81" "02" "00", err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {"81" + s("ts") + "00", err("missing field `values`")},
      {"81" + s("values") + "90", err("missing field `ts`")},
      {"82" + s("ts") + "00" + s("values") + "91" + s("x"), err("invalid type: string \"x\", expected f64")},
  });
  // A list of points writes an empty sequence back as given; nil or a map in its place is refused.
  check(t_series_point_list, {
      {"90", "90"},
      {"c0", err("invalid type: unit value, expected a sequence")},
      {"80", err("invalid type: map, expected a sequence")},
  });

  // tf is the timeframe, itself a map with a unit entry. ident is the written identity, fields in
  // the order listing_id, price_basis, timeframe, calendar_id, which positions 0 to 3 follow.
  const std::string tf = "81" + s("unit") + s("day");
  const std::string ident = "84" + s("listing_id") + s("L") + s("price_basis") + s("adj") + s("timeframe") + tf +
                            s("calendar_id") + s("C");
  // The second case mixes positions 3 and 2 with the remaining keys by name, one of them as bin,
  // and still writes ident; a three-value sequence names the four-element struct, a five-value one
  // only the count.
  check(ov::protocol::market::t_series_identity, {
      {"94" + s("L") + s("adj") + tf + s("C"), ident},
      {"84" "03" + s("C") + "02" + tf + "c40b" "70726963655f6261736973" + s("adj") + s("listing_id") + s("L"), ident},
      {"93" + s("L") + s("adj") + tf, err("invalid length 3, expected struct SeriesIdentity with 4 elements")},
      {"95" + s("L") + s("adj") + tf + s("C") + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {"83" + s("listing_id") + s("L") + s("price_basis") + s("adj") + s("timeframe") + tf,
       err("missing field `calendar_id`")},
      {"81" "04" "c0", err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {"c0", err("invalid type: unit value, expected struct SeriesIdentity")},
  });

  // A FuseStream has layer then interp, and interp is a variant written as a bare name. In the
  // third case the unknown key w and position 05 are dropped, and interp given by index 2 is
  // written as a name. Index 3 is out of range, so interp has three variants.
  check(ov::protocol::query::t_fuse_stream, {
      {"82a56c61796572a14ca6696e74657270a66c696e656172", "82a56c61796572a14ca6696e74657270a66c696e656172"},
      {"92" + s("L") + s("linear"), "82a56c61796572a14ca6696e74657270a66c696e656172"},
      // Unknown names and positions past the fields are skipped with their values.
      {"84" + s("w") + "01" + s("interp") + "81" "02" "c0" + "05" "c2" + s("layer") + s("L"),
       "82" + s("layer") + s("L") + s("interp") + "a9" "61736f665f686f6c64"},
      {"82" + s("layer") + s("L") + s("interp") + "81" "03" "c0", err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"91" + s("L"), err("invalid length 1, expected struct FuseStream with 2 elements")},
      {"81" + s("interp") + s("linear"), err("missing field `layer`")},
  });
}

// Wraps already encoded fields as the Call variant of a series expression, a one-entry map keyed
// Call.
std::string call(const std::string& fields) { return "81" + s("Call") + fields; }

// const25 is Const with value kF25. lag calls lag on the px channel with the one param 1.0.
// empty_lag has empty args and params, the form the sequence, index and bin inputs below must
// reach.
TEST(StorageSeriesRecords, SeriesExpressions) {
  using ov::protocol::sql_source::t_series_expr;
  const std::string const25 = "81a5436f6e737481a576616c7565cb4004000000000000";
  const std::string px = "81" + s("Channel") + "81" + s("name") + s("px");
  const std::string lag = call("83" + s("func") + s("lag") + s("args") + "91" + px + s("params") + "91" + kF1);
  const std::string empty_lag = call("83" + s("func") + s("lag") + s("args") + "90" + s("params") + "90");
  // Variant index 2 picks Call in the order Channel, Const, Call, and positions 0 to 2 pick func,
  // args, params. A func given as a one-entry map with empty or nil content is written as its bare
  // name. The func index bound of 31 gives the func variant count; func content must be nil, args
  // and params must be sequences, params must hold f64, and an arg needs a map, not a bare variant
  // name.
  check(t_series_expr, {
      {const25, const25},
      {"81" + s("Const") + "91" + "ca40200000", const25},
      {"81" + s("Const") + "81" + s("value") + "03", "81" + s("Const") + "81" + s("value") + kF3},
      {lag, "81a443616c6c83a466756e63a36c6167a46172677391" "81a74368616e6e656c81a46e616d65a27078"
            "a6706172616d7391cb3ff0000000000000"},
      {call("93" + s("lag") + "9090"), empty_lag},
      {"81" "02" "83" "00" + s("lag") + "01" "90" "02" "90", empty_lag},
      {"81" "c404" "43616c6c" "84" "07" "c0" + s("func") + "81" + s("lag") + "80" + s("args") + "90" + s("params") + "90",
       empty_lag},
      {"81" + s("Channel") + "82" + s("name") + s("a") + s("unit") + s("s"), "81" + s("Channel") + "81" + s("name") + s("a")},
      {call("83" + s("func") + "81" + s("ewma_halflife") + "c0" + s("args") + "90" + s("params") + "9101"),
       call("83" + s("func") + s("ewma_halflife") + s("args") + "90" + s("params") + "91" + kF1)},
      {s("Const"), err("invalid type: unit variant, expected struct variant")},
      {s("Channel"), err("invalid type: unit variant, expected struct variant")},
      {s("Chan"), err("unknown variant `Chan`, expected one of `Channel`, `Const`, `Call`")},
      {"c403" "436f6e", err("invalid type: byte array, expected string or map")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"82" + s("Const") + "90" + s("Channel") + "90", err("invalid value: map, expected map with a single key")},
      {"81" "03" "90", err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"81" + s("Const") + "01", err("invalid type: integer `1`, expected struct variant")},
      {"81" + s("Channel") + "82" + s("name") + s("a") + s("name") + s("b"), err("duplicate field `name`")},
      {call("82" + s("func") + s("lag") + s("args") + "90"), err("missing field `params`")},
      {call("92" + s("lag") + "90"), err("invalid length 2, expected struct variant SeriesExpr::Call with 3 elements")},
      {"81" + s("Const") + "92" + kF1 + kF1, err("invalid length 2, expected 1 element in sequence")},
      {call("94" + s("lag") + "9090" "90"), err("invalid length 4, expected 3 elements in sequence")},
      {call("93" + std::string("81") + s("lag") + "01" + "9090"), err("invalid type: integer `1`, expected unit")},
      {call("93" + std::string("0c") + "9090"), err("invalid type: integer `12`, expected string or map")},
      {call("93" + std::string("81") + "1f" + "c0" + "9090"), err("invalid value: integer `31`, expected variant index 0 <= i < 31")},
      {call("93" + s("lag") + "80" + "90"), err("invalid type: map, expected a sequence")},
      {call("93" + s("lag") + "90" + "01"), err("invalid type: integer `1`, expected a sequence")},
      {call("93" + s("lag") + "90" + "91" + s("x")), err("invalid type: string \"x\", expected f64")},
      {call("93" + s("lag") + "91" + s("Const") + "90"), err("invalid type: unit variant, expected struct variant")},
  });
}

}  // namespace
