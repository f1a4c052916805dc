// Whole plans made of the motif, foreign-source, window, tensor, spatial,
// sensor, probabilistic and belief operators (and predicates holding the
// spatial tests): every operator of these families in one plan, read from
// loose forms and written canonically; the canonical bytes read back to
// themselves.
#include <gtest/gtest.h>

#include <vector>

#include "codec_test_support.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

std::string tagged(std::string_view name, std::string body) { return map({{S(name), std::move(body)}}); }

struct OpCase {
  std::string in;   // a loose form: sequences, positions, integers for floats
  std::string out;  // the canonical operator
};

std::vector<OpCase> operators() {
  const std::string named = tagged("Named", map({{S("name"), S("crm")}}));
  const std::string empty_matcher = map({{S("key"), kNil}, {S("preds"), H("90")}});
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

std::string list(const std::vector<OpCase>& ops, bool canonical) {
  std::string out = A(ops.size());
  for (const OpCase& op : ops) out += canonical ? op.out : op.in;
  return out;
}

TEST(QueryOps2Plan, EveryOperatorInOnePlan) {
  const std::vector<OpCase> ops = operators();
  ASSERT_EQ(ops.size(), 27u);
  const std::string want = map({{S("ops"), list(ops, true)}});
  check_all(q::t_plan, {
      {"map form", map({{S("ops"), list(ops, false)}}), ok(want)},
      {"array form", arr({list(ops, false)}), ok(want)},
      {"canonical again", want, ok(want)},
  });
}

TEST(QueryOps2Plan, EachCanonicalOperatorReadsBackToItself) {
  for (const OpCase& op : operators()) {
    check(q::t_op, {"loose", op.in, ok(op.out)});
    check(q::t_op, {"canonical", op.out, ok(op.out)});
  }
}

TEST(QueryOps2Plan, FirstFailureEndsThePlan) {
  const std::vector<OpCase> ops = operators();
  check(q::t_plan, {"second operator bad",
                    map({{S("ops"), arr({ops[0].in, tagged("Window", H("80")), tagged("Foreign", H("80"))})}}),
                    err("missing field `secs`")});
}

}  // namespace
