// Window, windowed aggregation, derivation, skill, event and complex-event
// operators, with the complex-event pattern records and the skill specification.
#include <gtest/gtest.h>

#include <limits>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Alias for the operator type that every test in this file except the CEP node, attribute and
// window tests checks against.
const Type& t_op = q::t_op;

// Window's secs is an f64. Negative values are kept, NaN payload bits pass through unchanged, a
// float32 0.5 is widened, and index 19 selects Window. WindowAgg writes secs and then agg, and on
// an empty map secs is reported missing first. Keys after the two known ones, such as unit, are
// dropped.
TEST(QueryOps2Window, WindowAndAggregation) {
  check_cases(t_op, {
      {"window 60", tagged("Window", map({{S("secs"), U(60)}})),
       ok(H("81 a6") + "Window" + H("81 a4") + "secs" + H("cb 40 4e 00 00 00 00 00 00"))},
      {"window negative", tagged("Window", map({{S("secs"), F64(-1.5)}})), ok(tagged("Window", map({{S("secs"), F64(-1.5)}})))},
      {"window keeps NaN bits", tagged("Window", arr({H("cb ff f8 00 00 00 00 00 01")})),
       ok(tagged("Window", map({{S("secs"), H("cb ff f8 00 00 00 00 00 01")}})))},
      // Integers go to the nearest double: 2^53 + 1 ties to the even 2^53, 2^64 - 1 rounds up to 2^64.
      {"window integer rounding", tagged("Window", arr({H("cf 00 20 00 00 00 00 00 01")})),
       ok(tagged("Window", map({{S("secs"), H("cb 43 40 00 00 00 00 00 00")}})))},
      {"window largest integer", tagged("Window", arr({H("cf ff ff ff ff ff ff ff ff")})),
       ok(tagged("Window", map({{S("secs"), H("cb 43 f0 00 00 00 00 00 00")}})))},
      {"window lowest integer", tagged("Window", arr({H("d3 80 00 00 00 00 00 00 00")})),
       ok(tagged("Window", map({{S("secs"), H("cb c3 e0 00 00 00 00 00 00")}})))},
      {"window bare", S("Window"), err("invalid type: unit variant, expected struct variant")},
      {"window twice", tagged("Window", map({{S("secs"), U(1)}, {U(0), U(2)}})), err("duplicate field `secs`")},
      {"window text", tagged("Window", map({{S("secs"), S("60")}})), err("invalid type: string \"60\", expected f64")},
      {"window nil", tagged("Window", map({{S("secs"), kNil}})), err("invalid type: unit value, expected f64")},
      {"window index 19", map({{U(19), arr({F32(0.5f)})}}), ok(tagged("Window", map({{S("secs"), F64(0.5)}})))},
      {"window empty", tagged("Window", H("90")), err("invalid length 0, expected struct variant Op::Window with 1 element")},
      {"agg canonical", tagged("WindowAgg", map({{S("secs"), U(60)}, {S("agg"), S("sum")}})),
       ok(H("81 a9") + "WindowAgg" + H("82 a4") + "secs" + H("cb 40 4e 00 00 00 00 00 00 a3") + "agg" + H("a3") + "sum")},
      {"agg missing secs", tagged("WindowAgg", map({{S("agg"), S("sum")}})), err("missing field `secs`")},
      {"agg missing agg", tagged("WindowAgg", map({{S("secs"), U(5)}})), err("missing field `agg`")},
      {"agg empty", tagged("WindowAgg", H("80")), err("missing field `secs`")},
      {"agg sequence", tagged("WindowAgg", arr({U(5), S("sum")})),
       ok(tagged("WindowAgg", map({{S("secs"), F64(5)}, {S("agg"), S("sum")}})))},
      {"agg short", tagged("WindowAgg", arr({U(5)})), err("invalid length 1, expected struct variant Op::WindowAgg with 2 elements")},
      {"agg long", tagged("WindowAgg", arr({U(5), S("sum"), U(1)})), err("invalid length 3, expected 2 elements in sequence")},
      {"agg by position", tagged("WindowAgg", map({{U(1), S("mean")}, {U(0), F64(2.5)}, {S("unit"), S("s")}})),
       ok(tagged("WindowAgg", map({{S("secs"), F64(2.5)}, {S("agg"), S("mean")}})))},
      {"agg not text", tagged("WindowAgg", arr({U(5), U(1)})), err("invalid type: integer `1`, expected a string")},
      {"secs twice", tagged("WindowAgg", map({{S("secs"), U(1)}, {S("secs"), U(1)}})), err("duplicate field `secs`")},
  });
}

// Events keeps its channel names in the given order, repeats included. Each Derive column is a
// struct with expr and name. The output writes expr first and keeps the column order of the input.
TEST(QueryOps2Window, EventsAndDerive) {
  // Builds the expected column: a Channel expression named px in map form, followed by the given
  // name.
  auto column = [](std::string_view name) {
    return map({{S("expr"), tagged("Channel", map({{S("name"), S("px")}}))}, {S("name"), S(name)}});
  };
  const std::string col = column("c");
  // The same column as a two-element sequence with the Channel in sequence form. It is expected to
  // come back as column(name).
  auto loose = [](std::string_view name) { return arr({tagged("Channel", texts({"px"})), S(name)}); };
  check_cases(t_op, {
      {"events empty", tagged("Events", map({{S("channels"), H("90")}})), ok(H("81 a6") + "Events" + H("81 a8") + "channels" + H("90"))},
      {"events repeated names kept", tagged("Events", arr({texts({"b", "a", "b"})})),
       ok(tagged("Events", map({{S("channels"), texts({"b", "a", "b"})}})))},
      {"events text", tagged("Events", map({{S("channels"), S("x")}})), err("invalid type: string \"x\", expected a sequence")},
      {"events element", tagged("Events", map({{S("channels"), arr({S("a"), U(1)})}})), err("invalid type: integer `1`, expected a string")},
      {"derive empty", tagged("Derive", map({{S("columns"), H("90")}})), ok(H("81 a6") + "Derive" + H("81 a7") + "columns" + H("90"))},
      {"derive expr after name", tagged("Derive", arr({arr({map({{S("name"), S("c")}, {S("expr"), tagged("Channel", texts({"px"}))}})})})),
       ok(tagged("Derive", map({{S("columns"), arr({col})}})))},
      {"derive order kept", tagged("Derive", arr({arr({loose("c"), loose("a"), loose("b")})})),
       ok(tagged("Derive", map({{S("columns"), arr({column("c"), column("a"), column("b")})}})))},
      {"derive column kind", tagged("Derive", arr({arr({U(1)})})), err("invalid type: integer `1`, expected struct DeriveColumn")},
      {"derive not a list", tagged("Derive", arr({H("80")})), err("invalid type: map, expected a sequence")},
      {"derive missing name", tagged("Derive", arr({arr({map({{S("expr"), tagged("Channel", texts({"px"}))}})})})),
       err("missing field `name`")},
  });
}

// The Skill spec has six fields. resamples and seed default to 0 when left out: a four-field map
// and a four-element sequence both produce written. Sequences of three and seven elements are
// rejected, while four and six are accepted.
TEST(QueryOps2Window, Skill) {
  // Spells out all six fields, with the defaulted resamples and seed set explicitly to 0.
  const std::string spec = map({{S("feature"), S("f")}, {S("outcome"), S("o")}, {S("horizons"), arr({U(1), U(5)})},
                                {S("window"), U(20)}, {S("resamples"), U(0)}, {S("seed"), U(0)}});
  // The exact expected bytes, with fields in the order feature, outcome, horizons, window,
  // resamples, seed.
  const std::string written = H("81 a5") + "Skill" + H("81 a4") + "spec" + H("86 a7") + "feature" + S("f") + H("a7") + "outcome" +
                              S("o") + H("a8") + "horizons" + H("92 01 05 a6") + "window" + H("14 a9") + "resamples" + H("00 a4") + "seed" + H("00");
  // "seed twice" uses index 5 for seed, matching its sixth position. seed is a u64, so nil is
  // rejected, and horizons elements are u64s, so -1 is rejected.
  check_cases(t_op, {
      {"defaults written", tagged("Skill", map({{S("spec"), map({{S("feature"), S("f")}, {S("outcome"), S("o")},
                                                                  {S("horizons"), arr({U(1), U(5)})}, {S("window"), U(20)}})}})),
       ok(written)},
      {"sequence of four", tagged("Skill", arr({arr({S("f"), S("o"), arr({U(1), U(5)}), U(20)})})), ok(written)},
      {"sequence of six", tagged("Skill", arr({arr({S("f"), S("o"), H("90"), U(1), U(2), U(3)})})),
       ok(tagged("Skill", map({{S("spec"), map({{S("feature"), S("f")}, {S("outcome"), S("o")}, {S("horizons"), H("90")},
                                                 {S("window"), U(1)}, {S("resamples"), U(2)}, {S("seed"), U(3)}})}})))},
      {"sequence of three", tagged("Skill", arr({arr({S("f"), S("o"), H("90")})})),
       err("invalid length 3, expected struct SkillOp with 6 elements")},
      {"sequence of seven", tagged("Skill", arr({arr({S("f"), S("o"), H("90"), U(1), U(2), U(3), U(4)})})),
       err("invalid length 7, expected 6 elements in sequence")},
      {"spec text", tagged("Skill", map({{S("spec"), S("x")}})), err("invalid type: string \"x\", expected struct SkillOp")},
      {"spec missing", tagged("Skill", H("80")), err("missing field `spec`")},
      {"body text", tagged("Skill", S("x")), err("invalid type: string \"x\", expected struct variant")},
      {"missing window", tagged("Skill", arr({map({{S("feature"), S("f")}, {S("outcome"), S("o")}, {S("horizons"), H("90")}})})),
       err("missing field `window`")},
      {"seed nil", tagged("Skill", arr({arr({S("f"), S("o"), H("90"), U(1), U(2), kNil})})),
       err("invalid type: unit value, expected u64")},
      {"seed twice", tagged("Skill", arr({map({{S("seed"), U(1)}, {U(5), U(1)}})})), err("duplicate field `seed`")},
      {"negative horizon", tagged("Skill", arr({arr({S("f"), S("o"), arr({I(-1)}), U(1)})})),
       err("invalid value: integer `-1`, expected u64")},
  });
}

// Builds the expected matcher map with key and then preds, from pieces that are already encoded.
std::string matcher(const std::string& key, const std::string& preds) { return map({{S("key"), key}, {S("preds"), preds}}); }

// Cep holds a pattern spec made of a node and a window. In the sequence-form case, an empty map
// and an empty sequence both decode to the empty matcher. Window index 0 with size 300 is written
// as Sliding, the same as the named form.
TEST(QueryOps2Window, CepOperatorBytes) {
  // Key kNil and an empty preds list: the form that an empty map or an empty sequence normalizes
  // to.
  const std::string empty_matcher = matcher(kNil, H("90"));
  const std::string node = tagged("Sequence", arr({empty_matcher, empty_matcher}));
  // The expected trailing bytes of the spec: the window key, then Sliding with size 300.
  const std::string sliding = H("a6") + "window" + H("81 a7") + "Sliding" + H("81 a4") + "size" + H("cd 01 2c");
  check_cases(t_op, {
      {"sliding 300", tagged("Cep", map({{S("pattern"), map({{S("pattern"), node}, {S("window"), tagged("Sliding", arr({U(300)}))}})}})),
       ok(H("81 a3") + "Cep" + H("81 a7") + "pattern" + H("82 a7") + "pattern" + node + sliding)},
      {"pattern sequence form", tagged("Cep", arr({arr({tagged("Sequence", arr({H("80"), H("90")})), map({{U(0), map({{S("size"), U(300)}})}})})})),
       ok(H("81 a3") + "Cep" + H("81 a7") + "pattern" + H("82 a7") + "pattern" + node + sliding)},
      {"pattern short", tagged("Cep", arr({arr({node})})), err("invalid length 1, expected struct CepPatternSpec with 2 elements")},
      {"pattern text", tagged("Cep", arr({S("x")})), err("invalid type: string \"x\", expected struct CepPatternSpec")},
      {"window missing", tagged("Cep", arr({map({{S("pattern"), node}})})), err("missing field `window`")},
  });
}

// A CEP node is Sequence (a newtype holding a list of matchers), Within (within plus a nested
// pattern, which may itself be a Within) or Absence (a, b and within, at index 2). Inside a
// matcher, a missing key defaults to nil and missing preds default to an empty list. An explicit
// nil for preds is rejected.
TEST(QueryOps2Window, CepNodes) {
  // Shows that a Gt test nested inside a matcher keeps an infinite value.
  const double inf = std::numeric_limits<double>::infinity();
  const std::string empty_matcher = matcher(kNil, H("90"));
  // A one-element matcher sequence holding just "k" sets the key and leaves preds empty. A
  // three-element matcher is rejected.
  check_cases(q::t_cep_node_spec, {
      {"sequence bare", S("Sequence"), err("invalid type: unit variant, expected newtype variant")},
      {"sequence not a list", tagged("Sequence", H("80")), err("invalid type: map, expected a sequence")},
      {"matcher forms", tagged("Sequence", arr({H("80"), H("90"), map({{S("key"), kNil}}), arr({S("k")})})),
       ok(tagged("Sequence", arr({empty_matcher, empty_matcher, empty_matcher, matcher(S("k"), H("90"))})))},
      {"matcher kind", tagged("Sequence", arr({U(1)})), err("invalid type: integer `1`, expected struct CepMatcherSpec")},
      {"matcher long", tagged("Sequence", arr({arr({kNil, H("90"), U(1)})})), err("invalid length 3, expected 2 elements in sequence")},
      {"preds nil", tagged("Sequence", arr({map({{S("preds"), kNil}})})), err("invalid type: unit value, expected a sequence")},
      {"within nested", tagged("Within", arr({U(5), tagged("Within", arr({U(1), tagged("Sequence", H("90"))}))})),
       ok(tagged("Within", map({{S("within"), U(5)}, {S("pattern"), tagged("Within", map({{S("within"), U(1)},
                                                                                            {S("pattern"), tagged("Sequence", H("90"))}}))}})))},
      {"within short", tagged("Within", arr({U(5)})), err("invalid length 1, expected struct variant CepNodeSpec::Within with 2 elements")},
      {"absence", map({{U(2), arr({H("80"), H("80"), U(9)})}}),
       ok(tagged("Absence", map({{S("a"), empty_matcher}, {S("b"), empty_matcher}, {S("within"), U(9)}})))},
      {"absence short", tagged("Absence", arr({H("80")})), err("invalid length 1, expected struct variant CepNodeSpec::Absence with 3 elements")},
      {"absence within missing", tagged("Absence", map({{S("a"), H("80")}, {S("b"), H("80")}})), err("missing field `within`")},
      {"unknown", tagged("Seq", H("90")), err("unknown variant `Seq`, expected one of `Sequence`, `Within`, `Absence`")},
      {"index 3", map({{U(3), H("90")}}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"gt keeps infinity", tagged("Sequence", arr({arr({kNil, arr({tagged("Gt", arr({S("t"), F64(inf)}))})})})),
       ok(tagged("Sequence", arr({matcher(kNil, arr({tagged("Gt", map({{S("field"), S("t")}, {S("value"), H("cb 7f f0 00 00 00 00 00 00")}}))}))})))},
  });
}

// For Gt and Lt the value is an f64, so integers are converted and NaN bits are kept. Eq takes a
// JSON value: nil stays null and NaN becomes null. Object keys are sorted, and for a repeated key
// the last value wins. A signed 5 becomes the plain number 5. A binary value is rejected, as is a
// binary first key, yet a later binary key is accepted.
TEST(QueryOps2Window, CepAttributeTestsAndWindows) {
  check_cases(q::t_cep_attr_pred_spec, {
      {"gt from an integer", tagged("Gt", map({{S("field"), S("temp")}, {S("value"), U(3)}})),
       ok(H("81 a2") + "Gt" + H("82 a5") + "field" + H("a4") + "temp" + H("a5") + "value" + H("cb 40 08 00 00 00 00 00 00"))},
      {"lt 30", tagged("Lt", arr({S("t"), U(30)})),
       ok(H("81 a2") + "Lt" + H("82 a5") + "field" + H("a1") + "t" + H("a5") + "value" + H("cb 40 3e 00 00 00 00 00 00"))},
      {"exists", tagged("Exists", arr({S("t")})), ok(H("81 a6") + "Exists" + H("81 a5") + "field" + H("a1") + "t")},
      {"exists bare", S("Exists"), err("invalid type: unit variant, expected struct variant")},
      {"exists short", tagged("Exists", H("90")), err("invalid length 0, expected struct variant CepAttrPredSpec::Exists with 1 element")},
      {"eq null", tagged("Eq", arr({S("t"), kNil})), ok(H("81 a2") + "Eq" + H("82 a5") + "field" + H("a1") + "t" + H("a5") + "value" + H("c0"))},
      {"eq object keys ordered, last wins", tagged("Eq", arr({S("t"), map({{S("b"), U(1)}, {S("a"), I(-2)}, {S("b"), F64(0.5)}})})),
       ok(tagged("Eq", map({{S("field"), S("t")}, {S("value"), map({{S("a"), I(-2)}, {S("b"), F64(0.5)}})}})))},
      {"eq nan becomes null", tagged("Eq", arr({S("t"), F64(std::numeric_limits<double>::quiet_NaN())})),
       ok(tagged("Eq", map({{S("field"), S("t")}, {S("value"), kNil}})))},
      {"eq bin value", tagged("Eq", arr({S("t"), B("x")})), err("invalid type: byte array, expected any valid JSON value")},
      {"eq short", tagged("Eq", arr({S("t")})), err("invalid length 1, expected struct variant CepAttrPredSpec::Eq with 2 elements")},
      {"gt keeps NaN bits", tagged("Gt", arr({S("t"), H("cb 7f f8 00 00 00 00 00 2a")})),
       ok(H("81 a2") + "Gt" + H("82 a5") + "field" + H("a1") + "t" + H("a5") + "value" + H("cb 7f f8 00 00 00 00 00 2a"))},
      {"eq signed five is a number", tagged("Eq", arr({S("t"), H("d0 05")})),
       ok(tagged("Eq", map({{S("field"), S("t")}, {S("value"), U(5)}})))},
      {"eq later key as bin", tagged("Eq", arr({S("t"), map({{S("a"), U(1)}, {B("b"), U(2)}})})),
       ok(tagged("Eq", map({{S("field"), S("t")}, {S("value"), map({{S("a"), U(1)}, {S("b"), U(2)}})}})))},
      {"eq first key as bin", tagged("Eq", arr({S("t"), map({{B("a"), U(1)}})})),
       err("invalid type: byte array, expected a string key")},
      {"gt text value", tagged("Gt", arr({S("t"), S("1")})), err("invalid type: string \"1\", expected f64")},
      {"unknown", tagged("Ne", H("80")), err("unknown variant `Ne`, expected one of `Eq`, `Gt`, `Lt`, `Exists`")},
  });
  // The window spec is Sliding at index 0 or Tumbling at index 1, with a required u64 size. Stray
  // keys such as unit are dropped, and -1 is rejected.
  check_cases(q::t_cep_window_spec, {
      {"tumbling 10", tagged("Tumbling", arr({U(10)})), ok(H("81 a8") + "Tumbling" + H("81 a4") + "size" + H("0a"))},
      {"by index with a stray key", map({{U(1), map({{S("size"), U(10)}, {S("unit"), S("s")}})}}),
       ok(H("81 a8") + "Tumbling" + H("81 a4") + "size" + H("0a"))},
      {"unknown", tagged("Hopping", H("80")), err("unknown variant `Hopping`, expected `Sliding` or `Tumbling`")},
      {"index 2", map({{U(2), H("80")}}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"size missing", tagged("Sliding", H("80")), err("missing field `size`")},
      {"size negative", tagged("Sliding", arr({I(-1)})), err("invalid value: integer `-1`, expected u64")},
  });
}

}  // namespace
