// Whole plans made of the motif, foreign-source, window, tensor, spatial,
// sensor, probabilistic and belief operators (and predicates holding the
// spatial tests): every operator of these families in one plan, read from
// loose forms and written canonically; the canonical bytes read back to
// themselves.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// One operator written two ways: a loose input, and the canonical bytes that input must decode and
// re-encode to.
struct OpCase {
  std::string in;   // a loose form: sequences, positions, integers for floats
  std::string out;  // the canonical operator
};

// One case per operator of these families. The loose inputs use sequence bodies, integer keys as
// variant indices and integers where floats are wanted, and leave out optional fields that the
// canonical side writes back as nil or 0.
std::vector<OpCase> operators() {
  // A tagged foreign source, reused unchanged inside the ForeignScan case.
  const std::string named = tagged("Named", map({{S("name"), S("crm")}}));
  // What a Sequence matcher given an empty sequence becomes: a nil key and no predicates.
  const std::string empty_matcher = map({{S("key"), kNil}, {S("preds"), H("90")}});
  // Worked mappings: key 19 selects Window and 60 is written as the double 60.0. Reproject gains a
  // nil from_epsg. SpatialOp index 1 resolves to ConvexHull. TensorOp index 1 with inner index 3
  // resolves to Reduce with kind Min. Skill gains resamples and seed of 0. Motif key 0 resolves to
  // like with shape [1.0]. ConfidenceOp's empty sequence becomes an empty map.
  return {
      {tagged("ForeignScan", arr({named})), tagged("ForeignScan", map({{S("source"), named}, {S("join"), kFalse}}))},
      {map({{U(19), arr({U(60)})}}), tagged("Window", map({{S("secs"), F64(60)}}))},
      {tagged("WindowAgg", arr({U(1), S("sum")})), tagged("WindowAgg", map({{S("secs"), F64(1)}, {S("agg"), S("sum")}}))},
      {tagged("Foreign", texts({"crm"})), tagged("Foreign", map({{S("name"), S("crm")}}))},
      {tagged("SpatialScan", arr({S("l"), arr({U(0), U(0), U(1), U(1)})})),
       tagged("SpatialScan", map({{S("layer"), S("l")}, {S("bbox"), arr({F64(0), F64(0), F64(1), F64(1)})}}))},
      {tagged("Reproject", arr({U(4326)})), tagged("Reproject", map({{S("to_epsg"), U(4326)}, {S("from_epsg"), kNil}}))},
      {tagged("SpatialOp", arr({map({{U(1), kNil}})})), tagged("SpatialOp", map({{S("kind"), S("ConvexHull")}}))},
      {tagged("TensorScan", texts({"t"})), tagged("TensorScan", map({{S("layer"), S("t")}}))},
      {tagged("TensorOp", arr({map({{U(1), arr({U(0), map({{U(3), kNil}})})}})})),
       tagged("TensorOp", map({{S("kind"), tagged("Reduce", map({{S("axis"), U(0)}, {S("kind"), S("Min")}}))}}))},
      {tagged("Cep", arr({arr({tagged("Sequence", arr({H("90")})), tagged("Sliding", arr({U(5)}))})})),
       tagged("Cep", map({{S("pattern"), map({{S("pattern"), tagged("Sequence", arr({empty_matcher}))},
                                              {S("window"), tagged("Sliding", map({{S("size"), U(5)}}))}})}}))},
      {tagged("SensorFuse", arr({texts({"a"}), U(1)})), tagged("SensorFuse", map({{S("streams"), texts({"a"})}, {S("tolerance_ns"), U(1)}}))},
      {tagged("SensorAlign", arr({arr({texts({"l", "nearest"})}), tagged("uniform", arr({I(-1), U(1), U(1)})), kNil})),
       tagged("SensorAlign", map({{S("streams"), arr({map({{S("layer"), S("l")}, {S("interp"), S("nearest")}})})},
                                  {S("clock"), tagged("uniform", map({{S("from_ns"), I(-1)}, {S("to_ns"), U(1)}, {S("step_ns"), U(1)}}))},
                                  {S("tolerance_ns"), kNil}}))},
      {tagged("TsScan", arr({H("90"), U(0), U(1)})), tagged("TsScan", map({{S("series"), H("90")}, {S("from"), F64(0)}, {S("to"), F64(1)}}))},
      {tagged("Derive", arr({H("90")})), tagged("Derive", map({{S("columns"), H("90")}}))},
      {tagged("Skill", arr({arr({S("f"), S("o"), H("90"), U(1)})})),
       tagged("Skill", map({{S("spec"), map({{S("feature"), S("f")}, {S("outcome"), S("o")}, {S("horizons"), H("90")}, {S("window"), U(1)},
                                              {S("resamples"), U(0)}, {S("seed"), U(0)}})}}))},
      {tagged("Motif", arr({arr({S("c"), map({{U(0), arr({arr({U(1)})})}}), U(1)})})),
       tagged("Motif", map({{S("spec"), map({{S("channel"), S("c")}, {S("search"), tagged("like", map({{S("shape"), arr({F64(1)})}}))},
                                              {S("top"), U(1)}, {S("seed"), U(0)}})}}))},
      {tagged("Events", arr({H("90")})), tagged("Events", map({{S("channels"), H("90")}}))},
      {tagged("Probabilistic", arr({arr({S("marginal")})})),
       tagged("Probabilistic", map({{S("query"), map({{S("kind"), S("marginal")}, {S("at"), F64(0)}, {S("label"), kNil}})}}))},
      {tagged("EvidenceFor", texts({"c"})), tagged("EvidenceFor", map({{S("claim_id"), S("c")}}))},
      {tagged("Contradicts", texts({"n"})), tagged("Contradicts", map({{S("node_id"), S("n")}}))},
      {tagged("SupportedBy", texts({"n"})), tagged("SupportedBy", map({{S("node_id"), S("n")}}))},
      {tagged("BeliefAsOf", arr({I(-5)})), tagged("BeliefAsOf", map({{S("ts"), F64(-5)}}))},
      {tagged("SourceReliability", texts({"s"})), tagged("SourceReliability", map({{S("source_id"), S("s")}}))},
      {tagged("ConfidenceOp", H("90")), tagged("ConfidenceOp", H("80"))},
      {tagged("ExplainBelief", texts({"n"})), tagged("ExplainBelief", map({{S("node_id"), S("n")}}))},
      {tagged("Attribute", arr({S("Score"), S("Mean"), S("Linear")})),
       tagged("Attribute", map({{S("input"), S("Score")}, {S("value"), S("Mean")}, {S("method"), S("Linear")}}))},
      {tagged("DecisionScan", arr({arr({tagged("Not", arr({tagged("SpatialDWithin", arr({S("g"), S("POINT(0 0)"), U(1)}))}))})})),
       tagged("DecisionScan", map({{S("preds"), arr({tagged("Not", map({{S("pred"), tagged("SpatialDWithin",
           map({{S("column"), S("g")}, {S("wkt"), S("POINT(0 0)")}, {S("distance"), F64(1)}}))}}))})}}))},
  };
}

// Starts with the array header that A gives for ops.size() entries, then appends each operator's
// bytes, either canonical or loose, so the header count and the entries always agree.
std::string list(const std::vector<OpCase>& ops, bool canonical) {
  std::string out = A(ops.size());
  for (const OpCase& op : ops) out += canonical ? op.out : op.in;
  return out;
}

// The plan in map form and in array form must both become the map holding every canonical
// operator. Feeding that canonical plan back in must return the same bytes, so the canonical form
// is a fixed point.
TEST(QueryOps2Plan, EveryOperatorInOnePlan) {
  const std::vector<OpCase> ops = operators();
  // Ties the case list to its expected size, so adding or dropping an operator in operators() must
  // also change this count.
  ASSERT_EQ(ops.size(), 27u);
  const std::string want = map({{S("ops"), list(ops, true)}});
  check_all(q::t_plan, {
      {"map form", map({{S("ops"), list(ops, false)}}), ok(want)},
      {"array form", arr({list(ops, false)}), ok(want)},
      {"canonical again", want, ok(want)},
  });
}

// The same round trip per operator, so a failure names the single operator at fault rather than
// the whole plan.
TEST(QueryOps2Plan, EachCanonicalOperatorReadsBackToItself) {
  for (const OpCase& op : operators()) {
    check(q::t_op, {"loose", op.in, ok(op.out)});
    check(q::t_op, {"canonical", op.out, ok(op.out)});
  }
}

// Decoding stops at the first bad operator. The Window body lacks secs, so that error is reported,
// and the later Foreign with no name field never produces one.
TEST(QueryOps2Plan, FirstFailureEndsThePlan) {
  const std::vector<OpCase> ops = operators();
  check(q::t_plan, {"second operator bad",
                    map({{S("ops"), arr({ops[0].in, tagged("Window", H("80")), tagged("Foreign", H("80"))})}}),
                    err("missing field `secs`")});
}

// A 32-bit float field given a 64-bit float keeps the nearest single. Past the
// single range the value saturates as nearest rounding does (the largest single
// up to halfway to 2^128, infinity from there), never through an out-of-range
// cast; a NaN keeps its sign and the top of its payload.
TEST(QueryOps2Plan, SinglesNarrowWithoutOverflow) {
  // Reinterprets a raw bit pattern as a double, so the sign and payload of a NaN can be set
  // exactly.
  const auto f64_bits = [](std::uint64_t bits) { return F64(std::bit_cast<double>(bits)); };
  // 0x1.ffffffp127 lies exactly halfway between the largest single (0x7f7fffff) and 2^128. The
  // largest single's last mantissa bit is odd, so ties-to-even rounds up to infinity, 0x7f800000.
  // Anything below halfway stays at the largest single. 16777217 is 2^24 + 1, which a single
  // cannot hold, so it rounds to 2^24 (0x4b800000), and UINT64_MAX rounds to 2^64 (0x5f800000).
  // -1e-50 underflows to negative zero. The NaN payload shifted down 29 bits leaves its top
  // payload bit as the single's lowest, giving 0x7fc00001.
  check_all(ov::codec::t_f32, {
      {"nearest single", F64(1.5), ok(H("ca 3f c0 00 00"))},
      {"largest single", F64(0x1.fffffep127), ok(H("ca 7f 7f ff ff"))},
      {"just below halfway to 2^128", F64(0x1.fffffefffffffp127), ok(H("ca 7f 7f ff ff"))},
      {"halfway to 2^128", F64(0x1.ffffffp127), ok(H("ca 7f 80 00 00"))},
      {"negative halfway", F64(-0x1.ffffffp127), ok(H("ca ff 80 00 00"))},
      {"far past the range", F64(1e300), ok(H("ca 7f 80 00 00"))},
      {"far past, negative", F64(-1e300), ok(H("ca ff 80 00 00"))},
      {"largest double", F64(0x1.fffffffffffffp1023), ok(H("ca 7f 80 00 00"))},
      {"infinity", F64(-HUGE_VAL), ok(H("ca ff 80 00 00"))},
      {"below the smallest single", F64(-1e-50), ok(H("ca 80 00 00 00"))},
      {"negative NaN", f64_bits(0xfff8000000000000ull), ok(H("ca ff c0 00 00"))},
      {"NaN payload kept at the top", f64_bits(0x7ff8000020000000ull), ok(H("ca 7f c0 00 01"))},
      {"integer rounded", U(16777217), ok(H("ca 4b 80 00 00"))},
      {"largest u64", U(UINT64_MAX), ok(H("ca 5f 80 00 00"))},
  });
  // The same inside a plan: the fusion constant of FuseRrf is a single.
  check(q::t_op, {"fusion constant", tagged("FuseRrf", arr({H("90"), F64(1e300)})),
                  ok(tagged("FuseRrf", map({{S("branches"), H("90")}, {S("k"), H("ca 7f 80 00 00")}})))});
}

}  // namespace
