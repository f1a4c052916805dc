// Belief, evidence, attribution and decision operators: bodies in map and
// sequence form, the three attribution choices, and their canonical bytes.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Every case in this file except the attribution enums decodes through the single top-level
// operator type.
const Type& t_op = q::t_op;

// Wraps a body in a one-entry map keyed by the operator name. This tagged form is how each
// operator is given as input and how it is expected back.
std::string op(std::string_view name, std::string body) { return map({{S(name), std::move(body)}}); }

// One-field operators accept the field keyed by its name or by position 0, or a one-element
// sequence. They always write it under its name. Unknown keys such as "note" are dropped. Empty
// text is kept. An integer ts of 5 is widened to the float 5. A bare name or a nil body is refused
// because these variants need a struct body. A negative key is refused as a field identifier.
TEST(QueryOps2Belief, OneFieldBodies) {
  // Spelled out from literal headers and text instead of op and map, so the written bytes are
  // checked independently of those helpers.
  const std::string evidence_c1 = H("81 ab") + "EvidenceFor" + H("81 a8") + "claim_id" + H("a2") + "c1";
  check_all(t_op, {
      {"unknown key skipped", op("EvidenceFor", map({{S("claim_id"), S("c1")}, {S("note"), U(2)}})), ok(evidence_c1)},
      {"field by position", op("EvidenceFor", map({{U(0), S("c1")}})), ok(evidence_c1)},
      {"array form", op("Contradicts", texts({"alpha"})), ok(op("Contradicts", map({{S("node_id"), S("alpha")}})))},
      {"empty array", op("SupportedBy", H("90")), err("invalid length 0, expected struct variant Op::SupportedBy with 1 element")},
      {"long array", op("ExplainBelief", texts({"a", "b"})), err("invalid length 2, expected 1 element in sequence")},
      {"empty text", op("ExplainBelief", map({{S("node_id"), S("")}})), ok(op("ExplainBelief", map({{S("node_id"), S("")}})))},
      {"ts from an integer", op("BeliefAsOf", map({{S("ts"), U(5)}})), ok(op("BeliefAsOf", map({{S("ts"), F64(5)}})))},
      {"ts as text", op("BeliefAsOf", map({{S("ts"), S("5")}})), err("invalid type: string \"5\", expected f64")},
      {"missing", op("SourceReliability", H("80")), err("missing field `source_id`")},
      {"duplicate", op("SourceReliability", map({{S("source_id"), S("a")}, {S("source_id"), S("b")}})),
       err("duplicate field `source_id`")},
      {"id not text", op("EvidenceFor", map({{S("claim_id"), U(1)}})), err("invalid type: integer `1`, expected a string")},
      {"bare name", S("EvidenceFor"), err("invalid type: unit variant, expected struct variant")},
      {"nil body", op("EvidenceFor", kNil), err("invalid type: unit value, expected struct variant")},
      {"signed key", op("EvidenceFor", map({{I(-1), S("c1")}})), err("invalid type: integer `-1`, expected field identifier")},
  });
}

// Operators can also be chosen by variant index: 36 is EvidenceFor, 41 is ConfidenceOp and 44 is
// DecisionScan. The third case gives its index in the encoding its name states and is still
// accepted.
TEST(QueryOps2Belief, VariantIndexes) {
  check_all(t_op, {
      {"index 36", map({{U(36), texts({"c"})}}), ok(op("EvidenceFor", map({{S("claim_id"), S("c")}})))},
      {"index 41", map({{U(41), H("80")}}), ok(H("81 ac") + "ConfidenceOp" + H("80"))},
      {"index 44 as uint 8", map({{H("cc 2c"), arr({H("90")})}}), ok(op("DecisionScan", map({{S("preds"), H("90")}})))},
  });
}

// ConfidenceOp is a struct with no fields. Any map is accepted and all its entries are ignored,
// and an empty sequence is accepted too. Each way of giving it writes the same empty-map body. A
// bare name is still refused, and so is a sequence with one element.
TEST(QueryOps2Belief, ConfidenceHasAnEmptyBody) {
  const std::string written = H("81 ac") + "ConfidenceOp" + H("80");
  check_all(t_op, {
      {"empty map", op("ConfidenceOp", H("80")), ok(written)},
      {"map of any key", op("ConfidenceOp", map({{S("x"), U(1)}, {U(3), U(1)}})), ok(written)},
      {"empty array", op("ConfidenceOp", H("90")), ok(written)},
      {"bare name", S("ConfidenceOp"), err("invalid type: unit variant, expected struct variant")},
      {"array of one", op("ConfidenceOp", arr({U(1)})), err("invalid length 1, expected 0 elements in sequence")},
      // Every key must still be one that could name a field.
      {"nil key", op("ConfidenceOp", map({{kNil, U(1)}})), err("invalid type: unit value, expected field identifier")},
      {"uint 16 key", op("ConfidenceOp", map({{S("x"), U(1)}, {H("cd 00 00"), U(1)}})),
       err("invalid type: integer `0`, expected field identifier")},
  });
}

// Attribute has three enum-valued fields: input, value and method. Each field and each enum body
// may come as a map or a sequence, keyed by name or index. All of them normalise to the canonical
// named form.
TEST(QueryOps2Belief, Attribute) {
  // Canonical Attribute: input Score, value Percentile with p 95, and method ShapleySampled with
  // 64 samples and seed 7.
  const std::string canonical =
      op("Attribute", map({{S("input"), S("Score")},
                           {S("value"), map({{S("Percentile"), map({{S("p"), U(95)}})}})},
                           {S("method"), map({{S("ShapleySampled"), map({{S("samples"), U(64)}, {S("seed"), U(7)}})}})}}));
  // A second target, using a struct input variant and a unit value; a unit variant is written as a
  // bare name even when given with an empty-map body.
  const std::string property_owen =
      op("Attribute", map({{S("input"), map({{S("Property"), map({{S("name"), S("age")}})}})},
                           {S("value"), S("Sum")},
                           {S("method"), map({{S("Owen"), map({{S("by"), S("team")}})}})}}));
  // In these cases method index 2 is ShapleySampled, value index 4 is Percentile and method index
  // 3 is Owen. Field order in the input does not matter, and an extra key q is dropped. Input
  // given as {Score: nil} is written as the bare name Score.
  check_all(t_op, {
      {"canonical map", canonical, ok(canonical)},
      {"array forms", op("Attribute", arr({S("Score"), map({{S("Percentile"), arr({U(95)})}}),
                                           map({{U(2), arr({U(64), U(7)})}})})),
       ok(canonical)},
      {"keys out of order", op("Attribute", map({{S("method"), map({{S("ShapleySampled"), map({{S("seed"), U(7)}, {S("samples"), U(64)}})}})},
                                                 {S("value"), map({{U(4), map({{S("p"), U(95)}, {S("q"), U(1)}})}})},
                                                 {S("input"), map({{S("Score"), kNil}})}})),
       ok(canonical)},
      {"property and owen", op("Attribute", arr({map({{S("Property"), texts({"age"})}}), map({{S("Sum"), H("80")}}),
                                                 map({{U(3), texts({"team"})}})})),
       ok(property_owen)},
      {"missing input", op("Attribute", map({{S("method"), S("Linear")}, {S("value"), S("Sum")}})), err("missing field `input`")},
      {"short array", op("Attribute", arr({S("Score"), S("Sum")})),
       err("invalid length 2, expected struct variant Op::Attribute with 3 elements")},
      {"long array", op("Attribute", arr({S("Score"), S("Sum"), S("Linear"), S("Linear")})),
       err("invalid length 4, expected 3 elements in sequence")},
  });
}

// Each attribution enum is checked on its own type. Input has two variants (Score, Property),
// value has five, and method has four. The index bound in each error equals that count. In the
// "property twice" case, name and position 0 both address the one field, so together they count as
// a duplicate.
TEST(QueryOps2Belief, AttributionChoices) {
  const Type& in = q::t_attribution_input;
  const Type& val = q::t_attribution_value;
  const Type& how = q::t_attribution_method;
  check_all(in, {
      {"unit by name", S("Score"), ok(S("Score"))},
      {"unit by index", map({{U(0), kNil}}), ok(S("Score"))},
      {"unit with a payload", map({{S("Score"), U(1)}}), err("invalid type: integer `1`, expected unit")},
      {"struct without body", S("Property"), err("invalid type: unit variant, expected struct variant")},
      {"empty property array", map({{S("Property"), H("90")}}),
       err("invalid length 0, expected struct variant AttributionInput::Property with 1 element")},
      {"property twice", map({{S("Property"), map({{S("name"), S("a")}, {U(0), S("b")}})}}), err("duplicate field `name`")},
      {"unknown name", S("score"), err("unknown variant `score`, expected `Score` or `Property`")},
      {"index 2", map({{U(2), kNil}}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"byte string", B("Score"), err("invalid type: byte array, expected string or map")},
      {"two entries", map({{S("Score"), kNil}, {S("Score"), kNil}}), err("invalid value: map, expected map with a single key")},
  });
  // Percentile's p is a u8, so 255 is read and 256 is refused. The one-element sequence form is
  // written back as {p: value}.
  check_all(val, {
      {"max", S("Max"), ok(S("Max"))},
      {"percentile 255", map({{S("Percentile"), arr({U(255)})}}), ok(map({{S("Percentile"), map({{S("p"), U(255)}})}}))},
      {"percentile 256", map({{S("Percentile"), arr({U(256)})}}), err("invalid value: integer `256`, expected u8")},
      {"percentile missing", map({{S("Percentile"), H("80")}}), err("missing field `p`")},
      {"percentile bare", S("Percentile"), err("invalid type: unit variant, expected struct variant")},
      {"percentile long", map({{S("Percentile"), arr({U(90), U(1)})}}), err("invalid length 2, expected 1 element in sequence")},
      {"index 5", map({{U(5), kNil}}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {"unknown", S("Median"), err("unknown variant `Median`, expected one of `Sum`, `Mean`, `Max`, `Min`, `Percentile`")},
  });
  // ShapleySampled takes samples as u32, so 4294967296 (2^32) is just out of range. It takes seed
  // as u64, which refuses -1. A text key "2" is looked up as a name and never as an index. An
  // index given in a uint16 encoding is refused.
  check_all(how, {
      {"shapley", S("Shapley"), ok(S("Shapley"))},
      {"samples too big", map({{S("ShapleySampled"), arr({U(4294967296), U(1)})}}),
       err("invalid value: integer `4294967296`, expected u32")},
      {"negative seed", map({{S("ShapleySampled"), arr({U(1), I(-1)})}}), err("invalid value: integer `-1`, expected u64")},
      {"short sampled", map({{S("ShapleySampled"), arr({U(1)})}}),
       err("invalid length 1, expected struct variant AttributionMethod::ShapleySampled with 2 elements")},
      {"long sampled", map({{S("ShapleySampled"), arr({U(1), U(2), U(3)})}}), err("invalid length 3, expected 2 elements in sequence")},
      {"index as text is a name", map({{S("2"), arr({U(1000), U(42)})}}),
       err("unknown variant `2`, expected one of `Linear`, `Shapley`, `ShapleySampled`, `Owen`")},
      {"owen short", map({{S("Owen"), H("90")}}), err("invalid length 0, expected struct variant AttributionMethod::Owen with 1 element")},
      {"index 4", map({{U(4), kNil}}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {"uint16 index", map({{H("cd 00 01"), kNil}}), err("invalid type: integer `1`, expected variant identifier")},
  });
}

// DecisionScan's preds field must be a sequence, and an empty one is kept and written. Each
// predicate is decoded by its own rules. A malformed predicate's error, such as a short IsNull
// body, comes out unchanged as the error for the whole operator.
TEST(QueryOps2Belief, DecisionScan) {
  check_all(t_op, {
      {"empty list", op("DecisionScan", map({{S("preds"), H("90")}})),
       ok(H("81 ac") + "DecisionScan" + H("81 a5") + "preds" + H("90"))},
      {"not a list", op("DecisionScan", map({{S("preds"), H("80")}})), err("invalid type: map, expected a sequence")},
      {"missing", op("DecisionScan", H("80")), err("missing field `preds`")},
      {"one predicate", op("DecisionScan", arr({arr({map({{S("IsNull"), texts({"k"})}})})})),
       ok(op("DecisionScan", map({{S("preds"), arr({map({{S("IsNull"), map({{S("prop"), S("k")}})}})})}})))},
      {"a bad predicate", op("DecisionScan", arr({arr({map({{S("IsNull"), H("90")}})})})),
       err("invalid length 0, expected struct variant Pred::IsNull with 1 element")},
  });
}

}  // namespace
