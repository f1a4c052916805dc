// Sensor fusion, sensor alignment (streams and clocks) and time-series scans.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Short alias for the operator type used by the SensorFuse, SensorAlign and TsScan cases.
const Type& t_op = q::t_op;

// Canonical stream: the unit interp variant is written as its plain name string, after layer.
const std::string kStream = map({{S("layer"), S("imu")}, {S("interp"), S("linear")}});
// Canonical tumbling clock, width 10 and step 5, externally tagged under its lowercase name.
const std::string kClock = tagged("tumbling", map({{S("width_ns"), U(10)}, {S("step_ns"), U(5)}}));

// Canonical SensorAlign with the given tolerance, already encoded, which is nil when absent.
std::string align(const std::string& tolerance) {
  return tagged("SensorAlign", map({{S("streams"), arr({kStream})}, {S("clock"), kClock}, {S("tolerance_ns"), tolerance}}));
}

TEST(QueryOps2Sensor, SensorFuse) {
  // 0xaa starts the 10-byte SensorFuse, 0x82 opens a two-entry map, 0x90 is the empty stream list
  // and 0xac starts the 12-byte tolerance_ns. Key 28 selects SensorFuse among the operators.
  // Tolerance is a u64 over its full range: the 0xcf form with all bits set is kept, and a
  // non-negative signed form (0xd0 05) is rewritten as fixint 5. Negative values and floats are
  // refused, and integer key 2 is skipped.
  check_all(t_op, {
      {"empty streams, zero tolerance", tagged("SensorFuse", map({{S("streams"), H("90")}, {S("tolerance_ns"), U(0)}})),
       ok(H("81 aa") + "SensorFuse" + H("82 a7") + "streams" + H("90 ac") + "tolerance_ns" + H("00"))},
      {"index 28", map({{U(28), arr({texts({"a", "b"}), U(1)})}}),
       ok(tagged("SensorFuse", map({{S("streams"), texts({"a", "b"})}, {S("tolerance_ns"), U(1)}})))},
      {"tolerance missing", tagged("SensorFuse", map({{S("streams"), H("90")}})), err("missing field `tolerance_ns`")},
      {"largest tolerance kept in 0xcf", tagged("SensorFuse", arr({H("90"), H("cf ff ff ff ff ff ff ff ff")})),
       ok(tagged("SensorFuse", map({{S("streams"), H("90")}, {S("tolerance_ns"), H("cf ff ff ff ff ff ff ff ff")}})))},
      {"negative tolerance", tagged("SensorFuse", arr({H("90"), I(-1)})), err("invalid value: integer `-1`, expected u64")},
      {"tolerance in a signed form", tagged("SensorFuse", arr({H("90"), H("d0 05")})),
       ok(tagged("SensorFuse", map({{S("streams"), H("90")}, {S("tolerance_ns"), U(5)}})))},
      {"float tolerance", tagged("SensorFuse", arr({H("90"), F64(1)})), err("invalid type: floating point `1.0`, expected u64")},
      {"streams as text", tagged("SensorFuse", arr({S("a"), U(1)})), err("invalid type: string \"a\", expected a sequence")},
      {"stream not text", tagged("SensorFuse", arr({arr({S("a"), U(1)}), U(1)})), err("invalid type: integer `1`, expected a string")},
      {"key 2 skipped", tagged("SensorFuse", map({{U(2), U(9)}, {U(0), H("90")}, {U(1), U(3)}})),
       ok(tagged("SensorFuse", map({{S("streams"), H("90")}, {S("tolerance_ns"), U(3)}})))},
      {"short", tagged("SensorFuse", arr({H("90")})), err("invalid length 1, expected struct variant Op::SensorFuse with 2 elements")},
  });
}

TEST(QueryOps2Sensor, SensorAlign) {
  // Tolerance may be left out of a map or given as nil in a sequence, but a sequence must still
  // have all three elements. A nil followed by a value for tolerance_ns counts as a duplicate, so
  // nil marks the field present. With every field absent, streams is reported first. In the stream
  // forms, key 1 resolves interp to linear, a unit variant with an empty map body is accepted, and
  // key 5 is skipped.
  check_all(t_op, {
      {"tolerance absent", tagged("SensorAlign", map({{S("clock"), kClock}, {S("streams"), arr({kStream})}})), ok(align(kNil))},
      {"sequence with nil", tagged("SensorAlign", arr({arr({kStream}), kClock, kNil})), ok(align(kNil))},
      {"sequence of two", tagged("SensorAlign", arr({arr({kStream}), kClock})),
       err("invalid length 2, expected struct variant Op::SensorAlign with 3 elements")},
      {"sequence of four", tagged("SensorAlign", arr({arr({kStream}), kClock, kNil, kNil})),
       err("invalid length 4, expected 3 elements in sequence")},
      {"tolerance twice after nil", tagged("SensorAlign", map({{S("tolerance_ns"), kNil}, {S("tolerance_ns"), U(1)}})),
       err("duplicate field `tolerance_ns`")},
      {"streams before clock", tagged("SensorAlign", H("80")), err("missing field `streams`")},
      {"key 3 skipped", tagged("SensorAlign", map({{U(3), U(1)}, {U(0), arr({kStream})}, {U(1), kClock}, {U(2), U(7)}})),
       ok(align(U(7)))},
      {"stream forms", tagged("SensorAlign", arr({arr({arr({S("imu"), map({{U(1), kNil}})}),
                                                       map({{S("interp"), map({{S("linear"), H("80")}})}, {S("layer"), S("imu")}, {U(5), U(0)}})}),
                                                  kClock, U(7)})),
       ok(tagged("SensorAlign", map({{S("streams"), arr({kStream, kStream})}, {S("clock"), kClock}, {S("tolerance_ns"), U(7)}})))},
  });
}

TEST(QueryOps2Sensor, StreamsAndClocks) {
  // Each element must be a layer and interp pair, as a map or a two-element sequence. interp is
  // one of nearest, linear and asof_hold, by name or by index 0 to 2, and a unit variant refuses
  // any payload.
  check_all(q::t_fuse_streams, {
      {"not a list", H("80"), err("invalid type: map, expected a sequence")},
      {"element of another kind", arr({U(1)}), err("invalid type: integer `1`, expected struct FuseStream")},
      {"short element", arr({texts({"imu"})}), err("invalid length 1, expected struct FuseStream with 2 elements")},
      {"long element", arr({arr({S("imu"), S("linear"), U(1)})}), err("invalid length 3, expected 2 elements in sequence")},
      {"missing layer first", arr({H("80")}), err("missing field `layer`")},
      {"layer twice", arr({map({{S("layer"), S("a")}, {U(0), S("b")}})}), err("duplicate field `layer`")},
      {"interp unknown", arr({texts({"imu", "cubic"})}), err("unknown variant `cubic`, expected one of `nearest`, `linear`, `asof_hold`")},
      {"interp index 3", arr({arr({S("imu"), map({{U(3), kNil}})})}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"interp payload", arr({arr({S("imu"), map({{S("nearest"), U(1)}})})}), err("invalid type: integer `1`, expected unit")},
  });
  // from_ns is signed: -1 is written as the negative fixint 0xff, and 10 as 0x0a. Tumbling's
  // width_ns is read as an i64, so 2^63 is refused even though it arrives as an unsigned integer.
  // Clock kinds are matched case-sensitively and accept only indices 0 and 1.
  check_all(q::t_fuse_clock, {
      {"uniform negative bound", tagged("uniform", arr({I(-1), U(10), U(1)})),
       ok(H("81 a7") + "uniform" + H("83 a7") + "from_ns" + H("ff a5") + "to_ns" + H("0a a7") + "step_ns" + H("01"))},
      {"tumbling keys reordered", tagged("tumbling", map({{S("step_ns"), U(5)}, {S("width_ns"), U(10)}, {U(2), U(1)}})), ok(kClock)},
      {"tumbling by index", map({{U(1), arr({U(10), U(5)})}}), ok(kClock)},
      {"bare name", S("uniform"), err("invalid type: unit variant, expected struct variant")},
      {"short uniform", tagged("uniform", arr({U(1), U(2)})), err("invalid length 2, expected struct variant FuseClock::Uniform with 3 elements")},
      {"short tumbling", tagged("tumbling", arr({U(1)})), err("invalid length 1, expected struct variant FuseClock::Tumbling with 2 elements")},
      {"long tumbling", tagged("tumbling", arr({U(1), U(2), U(3)})), err("invalid length 3, expected 2 elements in sequence")},
      {"missing", tagged("uniform", map({{S("to_ns"), U(1)}})), err("missing field `from_ns`")},
      {"out of i64", tagged("tumbling", arr({U(9223372036854775808ull), U(1)})),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {"unknown", tagged("Uniform", H("80")), err("unknown variant `Uniform`, expected `uniform` or `tumbling`")},
      {"index 2", map({{U(2), H("80")}}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"body nil", tagged("uniform", kNil), err("invalid type: unit value, expected struct variant")},
  });
}

TEST(QueryOps2Sensor, TsScan) {
  // Integer bounds become doubles, and from greater than to is accepted at this level. Integer key
  // 3 is skipped, the fields are reported missing in declaration order, and the string "0" is not
  // read as a number.
  check_all(t_op, {
      {"integer bounds, from after to", tagged("TsScan", arr({texts({"s"}), U(10), I(-3)})),
       ok(tagged("TsScan", map({{S("series"), texts({"s"})}, {S("from"), F64(10)}, {S("to"), F64(-3)}})))},
      {"empty series", tagged("TsScan", map({{S("series"), H("90")}, {S("from"), F64(0)}, {S("to"), F64(1)}, {U(3), U(0)}})),
       ok(tagged("TsScan", map({{S("series"), H("90")}, {S("from"), F64(0)}, {S("to"), F64(1)}})))},
      {"all missing", tagged("TsScan", H("80")), err("missing field `series`")},
      {"only series", tagged("TsScan", map({{S("series"), H("90")}})), err("missing field `from`")},
      {"from text", tagged("TsScan", arr({H("90"), S("0"), U(1)})), err("invalid type: string \"0\", expected f64")},
  });
}

}  // namespace
