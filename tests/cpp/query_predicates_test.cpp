// Predicates: the enumeration, the comparison predicates with their literal
// values and comparison operators, the logical and the JSON-path predicates.
#include <gtest/gtest.h>

#include "protocol/query/query.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

// The tail of every unknown-variant error for a predicate: 20 names in index order, so index 6 is
// IsNull and index 20 is the first index refused.
const std::string kPredNames =
    "one of `Eq`, `GtNum`, `LtNum`, `Cmp`, `In`, `Between`, `IsNull`, `And`, `Or`, `Not`, `JsonPath`, "
    "`SpatialWithin`, `SpatialDWithin`, `SpatialContains`, `SpatialCovers`, `SpatialTouches`, `SpatialCrosses`, "
    "`SpatialOverlaps`, `SpatialEquals`, `SpatialDisjoint`";

// Builds a predicate as a one-entry map from the variant name to the given body bytes, the form
// every predicate is written back in.
std::string pred(const std::string& name, const std::string& body) { return "81" + s(name) + body; }

// Each input uses a sequence body, whose elements fill the fields in declared order, and each
// output uses the map body with field names. GtNum's n is written as a 64-bit float (0xcb) even
// when it is read as the integer 18, and a literal Num also comes back as a 64-bit float.
TEST(QueryPredicate, WorkedExamples) {
  const Case cases[] = {
      // Eq: prop age, value 42.
      {"81a2457192a3616765a23432", "81a2457182a470726f70a3616765a576616c7565a23432"},
      // GtNum: prop age, n 18.
      {pred("GtNum", "92" + s("age") + "12"), "81a547744e756d82a470726f70a3616765a16ecb4032000000000000"},
      // Cmp: prop x, op Ge, value Num 1.5.
      {"81a3436d7093a178a2476581a34e756dcb3ff8000000000000",
       "81a3436d7083a470726f70a178a26f70a24765a576616c756581a34e756dcb3ff8000000000000"},
      // In: prop k, values Str a and Bool true.
      {pred("In", "92" + s("k") + "92" "81" + s("Str") + s("a") + "81" + s("Bool") + "c3"),
       "81a2496e82a470726f70a16ba676616c7565739281a3537472a16181a4426f6f6cc3"},
      // IsNull: prop k.
      {"81a649734e756c6c91a16b", "81a649734e756c6c81a470726f70a16b"},
  };
  // Each case goes through t_predicate; the second element is the expected bytes or the error
  // text.
  check(q::t_predicate, cases);
}

// Variant keys follow the same identifier rule as operators: the name, a byte string of it, or the
// index as a fixint or uint8. A uint16 (0xcd) or negative index is refused as an identifier. Every
// predicate is a struct variant, so a bare name or a nil or integer body is refused, and an empty
// sequence reports the variant and its field count.
TEST(QueryPredicate, FormsAndVariantIdentifiers) {
  // IsNull with prop k in its written form; each accepted input below comes back as this.
  const std::string is_null_k = pred("IsNull", "81" + s("prop") + s("k"));
  const Case cases[] = {
      {"8106" "91" + s("k"), is_null_k},
      {"81cc06" "91" + s("k"), is_null_k},
      {"81c406" "49734e756c6c" "91" + s("k"), is_null_k},
      {"8114" "91" + s("k"), "error: invalid value: integer `20`, expected variant index 0 <= i < 20"},
      {"81cd0006" "91" + s("k"), "error: invalid type: integer `6`, expected variant identifier"},
      {"81ff" "91" + s("k"), "error: invalid type: integer `-1`, expected variant identifier"},
      {pred("eq", "90"), "error: unknown variant `eq`, expected " + kPredNames},
      {pred("ISNULL", "90"), "error: unknown variant `ISNULL`, expected " + kPredNames},
      {s("IsNull"), "error: invalid type: unit variant, expected struct variant"},
      {pred("IsNull", "c0"), "error: invalid type: unit value, expected struct variant"},
      {pred("IsNull", "05"), "error: invalid type: integer `5`, expected struct variant"},
      {pred("IsNull", "90"), "error: invalid length 0, expected struct variant Pred::IsNull with 1 element"},
      {pred("IsNull", "92" + s("a") + s("b")), "error: invalid length 2, expected 1 element in sequence"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("IsNull") + "90" + s("Eq") + "90", "error: invalid value: map, expected map with a single key"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {"c402" "4571", "error: invalid type: byte array, expected string or map"},
      // A byte-string name of invalid UTF-8 is shown with U+FFFD for the bad byte.
      {"81c403ff4571" "90", "error: unknown variant `\xEF\xBF\xBD" "Eq`, expected " + kPredNames},
  };
  check(q::t_predicate, cases);
}

// In a map body, unknown keys are dropped, integer keys 0 and 1 name prop and value, and 2 names
// nothing and is skipped. A sequence shorter than the field count names the variant and the count,
// while a longer one fails with "expected N elements in sequence". A non-string prop is a type
// error, but a byte string of invalid UTF-8 is an invalid value.
TEST(QueryPredicate, ComparisonBodies) {
  // Eq with prop a and value b: the written form for the accepted Eq inputs below.
  const std::string eq_ab = pred("Eq", "82" + s("prop") + s("a") + s("value") + s("b"));
  // GtNum and LtNum hold n as an f64. 7 widens to 7.0, infinity and NaN pass through with their
  // bits unchanged, and the string "7" is refused. In Cmp's sequence body, index 2 with nil
  // selects the operator Gt, and index 2 with true selects the Bool literal.
  const Case cases[] = {
      {pred("Eq", "92" + s("a") + s("b")), eq_ab},
      {pred("Eq", "83" + s("prop") + s("a") + s("value") + s("b") + s("note") + "01"), eq_ab},
      {pred("Eq", "83" "00" + s("a") + "01" + s("b") + "02" + s("c")), eq_ab},
      {pred("Eq", "81" + s("prop") + s("a")), "error: missing field `value`"},
      {pred("Cmp", "80"), "error: missing field `prop`"},
      {pred("Eq", "83" + s("prop") + s("a") + s("prop") + s("b") + s("value") + s("c")), "error: duplicate field `prop`"},
      {pred("Eq", "82" + s("prop") + s("a") + s("value") + "05"), "error: invalid type: integer `5`, expected a string"},
      {pred("Eq", "82" + s("prop") + "c401ff" + s("value") + s("b")), "error: invalid value: byte array, expected a string"},
      {pred("Eq", "93" + s("a") + s("b") + s("c")), "error: invalid length 3, expected 2 elements in sequence"},
      {pred("Eq", "81cd0000" + s("a")), "error: invalid type: integer `0`, expected field identifier"},
      {pred("GtNum", "82" + s("prop") + s("a") + s("n") + "07"),
       pred("GtNum", "82" + s("prop") + s("a") + s("n") + "cb401c000000000000")},
      {pred("LtNum", "92" + s("a") + "cb7ff0000000000000"), pred("LtNum", "82" + s("prop") + s("a") + s("n") + "cb7ff0000000000000")},
      {pred("LtNum", "92" + s("a") + "cb7ff8000000000000"), pred("LtNum", "82" + s("prop") + s("a") + s("n") + "cb7ff8000000000000")},
      {pred("GtNum", "92" + s("a") + s("7")), "error: invalid type: string \"7\", expected f64"},
      {pred("GtNum", "91" + s("a")), "error: invalid length 1, expected struct variant Pred::GtNum with 2 elements"},
      {pred("LtNum", "90"), "error: invalid length 0, expected struct variant Pred::LtNum with 2 elements"},
      {pred("Eq", "91" + s("a")), "error: invalid length 1, expected struct variant Pred::Eq with 2 elements"},
      {pred("Cmp", "92" + s("x") + s("Gt")), "error: invalid length 2, expected struct variant Pred::Cmp with 3 elements"},
      {pred("Cmp", "94" + s("x") + s("Gt") + "8102c3" + "c0"), "error: invalid length 4, expected 3 elements in sequence"},
      {pred("Cmp", "93" + s("x") + "8102c0" + "8102c3"),
       pred("Cmp", "83" + s("prop") + s("x") + s("op") + s("Gt") + s("value") + "81" + s("Bool") + "c3")},
      {pred("In", "82" + s("prop") + s("k") + s("values") + "90"), "81a2496e82a470726f70a16ba676616c75657390"},
      {pred("In", "82" + s("prop") + s("k") + s("values") + s("a")), "error: invalid type: string \"a\", expected a sequence"},
      {pred("In", "92" + s("k") + "93" "81" + s("Num") + "01" "05" "81" + s("Num") + "02"),
       "error: invalid type: integer `5`, expected string or map"},
      {pred("In", "91" + s("k")), "error: invalid length 1, expected struct variant Pred::In with 2 elements"},
      // The bounds are neither compared nor required to share a variant.
      {pred("Between", "83" + s("prop") + s("k") + s("lo") + "81" + s("Num") + "05" + s("hi") + "81" + s("Str") + s("a")),
       pred("Between", "83" + s("prop") + s("k") + s("lo") + "81" + s("Num") + "cb4014000000000000" + s("hi") + "81" +
                           s("Str") + s("a"))},
      {pred("Between", "92" + s("k") + "8102c3"), "error: invalid length 2, expected struct variant Pred::Between with 3 elements"},
      {pred("Between", "82" + s("prop") + s("k") + s("lo") + "8102c3"), "error: missing field `hi`"},
      {pred("IsNull", "80"), "error: missing field `prop`"},
  };
  check(q::t_predicate, cases);
}

// A predicate list is an array. Reading stops at the integer 5, so the empty map after it, which
// would fail for lacking a single key, is never reached.
TEST(QueryPredicate, ListsStopAtTheFirstFailure) {
  // IsNull in its sequence-body form, read as the list's first element.
  const std::string is_null_k = pred("IsNull", "91" + s("k"));
  const Case cases[] = {
      {"90", "90"},
      {"93" + is_null_k + "05" + "80", "error: invalid type: integer `5`, expected string or map"},
      {"80", "error: invalid type: map, expected a sequence"},
  };
  // t_predicate_list reads a sequence of predicates; an empty array comes back as itself.
  check(q::t_predicate_list, cases);
}

// Literal values are a newtype enum of Str, Num and Bool, keyed by name or by index 0 to 2; a
// uint8 index is accepted and a uint16 index is refused. In every case here Num is written as a
// 64-bit float: 2 becomes 2.0, the negative fixint 0xff becomes -1.0, and the float32 1.5 widens.
// Str takes a byte string of valid UTF-8, and Bool refuses the integer 1.
TEST(QueryLiteralValue, VariantsAndPayloads) {
  const Case cases[] = {
      {"81a3537472a3616263", "81a3537472a3616263"},
      {"81" + s("Num") + "02", "81a34e756dcb4000000000000000"},
      {"81a4426f6f6cc2", "81a4426f6f6cc2"},
      {"81" + s("Num") + "03", "81a34e756dcb4008000000000000"},
      {"81" + s("Num") + "ff", "81" + s("Num") + "cbbff0000000000000"},
      {"81" + s("Num") + "ca3fc00000", "81" + s("Num") + "cb3ff8000000000000"},
      {"81" + s("Str") + "c40161", "81" + s("Str") + s("a")},
      {"8102c3", "81" + s("Bool") + "c3"},
      {"81cc00" + s("x"), "81" + s("Str") + s("x")},
      {"8103c3", "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"81cd0002c3", "error: invalid type: integer `2`, expected variant identifier"},
      {"81" + s("Bool") + "01", "error: invalid type: integer `1`, expected a boolean"},
      {"81" + s("Str") + "05", "error: invalid type: integer `5`, expected a string"},
      {"81" + s("Str") + "c0", "error: invalid type: unit value, expected a string"},
      {"81" + s("Str") + "c401ff", "error: invalid value: byte array, expected a string"},
      {"81" + s("Num") + s("1"), "error: invalid type: string \"1\", expected f64"},
      {s("Str"), "error: invalid type: unit variant, expected newtype variant"},
      {"81" + s("str") + s("a"), "error: unknown variant `str`, expected one of `Str`, `Num`, `Bool`"},
      {s("Text"), "error: unknown variant `Text`, expected one of `Str`, `Num`, `Bool`"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"c3", "error: invalid type: boolean `true`, expected string or map"},
  };
  check(q::t_literal_value, cases);
  // The list form reads an empty array back as itself and refuses a map.
  EXPECT_EQ(roundtrip(q::t_literal_value_list, "90"), "90");
  EXPECT_EQ(roundtrip(q::t_literal_value_list, "80"), "error: invalid type: map, expected a sequence");
}

// Comparison operators are unit variants: a bare name, or a one-entry map whose body is nil or an
// empty map, all written back as the bare name. A sequence or integer body is refused. Indices run
// from 0 to 5, so 2 is Gt and 5 is Le.
TEST(QueryCmpOp, UnitVariantsWrittenBare) {
  const Case cases[] = {
      {s("Gt"), s("Gt")},
      {"81" + s("Gt") + "c0", s("Gt")},
      {"81" + s("Gt") + "80", s("Gt")},
      {"8102c0", s("Gt")},
      {"8105c0", s("Le")},
      {"81" + s("Gt") + "90", "error: invalid type: sequence, expected unit"},
      {"81" + s("Gt") + "00", "error: invalid type: integer `0`, expected unit"},
      {"8106c0", "error: invalid value: integer `6`, expected variant index 0 <= i < 6"},
      {s("EQ"), "error: unknown variant `EQ`, expected one of `Eq`, `Ne`, `Gt`, `Ge`, `Lt`, `Le`"},
      {"81c3c0", "error: invalid type: boolean `true`, expected variant identifier"},
  };
  check(q::t_cmp_op, cases);
}

// And and Or take `preds`, a list, and Not takes `pred`, a single predicate, each from a map or a
// one-element sequence body. In a map body, index key 0 names preds and index 1 names nothing, so
// its value is skipped. A sequence given as Not's pred is refused, because a predicate must be a
// string or a map.
TEST(QueryLogicalPredicate, AndOrNot) {
  const std::string is_null_k = pred("IsNull", "81" + s("prop") + s("k"));
  // And with an empty list in its written form; each accepted And input below comes back as this.
  const std::string and_empty = pred("And", "81" + s("preds") + "90");
  const Case cases[] = {
      {and_empty, "81a3416e6481a57072656473" "90"},
      {pred("Or", "81" + s("preds") + "90"), "81a24f7281a57072656473" "90"},
      {pred("And", "91" "90"), and_empty},
      {pred("And", "82" + s("note") + "01" + s("preds") + "90"), and_empty},
      {pred("And", "82" "0090" "0101"), and_empty},
      {pred("And", "80"), "error: missing field `preds`"},
      {pred("And", "92" "90" "01"), "error: invalid length 2, expected 1 element in sequence"},
      {pred("And", "90"), "error: invalid length 0, expected struct variant Pred::And with 1 element"},
      {pred("Or", "90"), "error: invalid length 0, expected struct variant Pred::Or with 1 element"},
      {pred("Not", "90"), "error: invalid length 0, expected struct variant Pred::Not with 1 element"},
      {pred("And", "81" + s("preds") + "80"), "error: invalid type: map, expected a sequence"},
      {pred("And", "82" + s("preds") + "90" + s("preds") + "90"), "error: duplicate field `preds`"},
      {s("And"), "error: invalid type: unit variant, expected struct variant"},
      // Not with its child an And with an empty list, byte for byte.
      {pred("Not", "91" + and_empty), "81a34e6f7481a470726564" "81a3416e6481a5707265647390"},
      {pred("Not", "81" + s("preds") + "90"), "error: missing field `pred`"},
      {pred("Not", "91" "91" + is_null_k), "error: invalid type: sequence, expected string or map"},
      // Mixed nesting: Not inside Or inside And.
      {pred("And", "91" "91" + pred("Or", "91" "92" + pred("Not", "91" + is_null_k) + is_null_k)),
       pred("And", "81" + s("preds") + "91" +
                       pred("Or", "81" + s("preds") + "92" + pred("Not", "81" + s("pred") + is_null_k) + is_null_k))},
      // A failure deep in the tree passes through unchanged.
      {pred("Or", "91" "91" + pred("Not", "91" + pred("IsNull", "9101"))), "error: invalid type: integer `1`, expected a string"},
  };
  check(q::t_predicate, cases);
}

TEST(QueryLogicalPredicate, DeepTreesHaveNoLimitOfTheirOwn) {
  std::string p = pred("IsNull", "81" + s("prop") + s("k"));
  // Sixty Not levels on an IsNull leaf read back byte for byte.
  for (int k = 0; k < 60; ++k) p = pred("Not", "81" + s("pred") + p);
  EXPECT_EQ(roundtrip(q::t_predicate, p), p);
  // Up to the depth budget of the MessagePack intake (two maps per level).
  for (int k = 60; k < 510; ++k) p = pred("Not", "81" + s("pred") + p);
  EXPECT_EQ(roundtrip(q::t_predicate, p), p);
  // rfind at position 0 tests only for the prefix, so the refusal must come from the decoder
  // itself rather than from the predicate reader.
  EXPECT_EQ(roundtrip(q::t_predicate, pred("Not", "81" + s("pred") + p)).rfind("error: decoder:", 0), 0u);
}

// JsonPath takes path, a string that may be empty (0xa0), and op, a JsonPathOp. The op key may be
// an index: 0 with nil gives Exists, and 2 with a value map gives Contains. Eq's one-element
// sequence body is rewritten as a map with `value`. When both fields are absent, the reported
// error is the missing `path`.
TEST(QueryJsonPathPredicate, PathAndTest) {
  // Builds JsonPath with a map body from path and op bytes that are already encoded.
  auto json_path = [](const std::string& path, const std::string& test) {
    return pred("JsonPath", "82" + s("path") + path + s("op") + test);
  };
  const Case cases[] = {
      // Path $.a with the test Exists, byte for byte.
      {json_path(s("$.a"), s("Exists")), "81a84a736f6e5061746882a470617468a3242e61a26f70a6457869737473"},
      {pred("JsonPath", "92" + s("$.a") + "81" + s("Exists") + "c0"), json_path(s("$.a"), s("Exists"))},
      {json_path("a0", "81" + s("Exists") + "80"), json_path("a0", s("Exists"))},
      {json_path(s("$"), "81" "00" "c0"), json_path(s("$"), s("Exists"))},
      {json_path(s("$"), "81" + s("Eq") + "91" + s("x")), json_path(s("$"), "81" + s("Eq") + "81" + s("value") + s("x"))},
      {json_path(s("$"), "8102" "81" + s("value") + "c0"), json_path(s("$"), "81" + s("Contains") + "81" + s("value") + "c0")},
      {pred("JsonPath", "81" + s("op") + s("Exists")), "error: missing field `path`"},
      {pred("JsonPath", "80"), "error: missing field `path`"},
      {pred("JsonPath", "81" + s("path") + s("$")), "error: missing field `op`"},
      {pred("JsonPath", "91" + s("$")), "error: invalid length 1, expected struct variant Pred::JsonPath with 2 elements"},
      {pred("JsonPath", "93" + s("$") + s("Exists") + "c0"), "error: invalid length 3, expected 2 elements in sequence"},
      {json_path("05", s("Exists")), "error: invalid type: integer `5`, expected a string"},
  };
  check(q::t_predicate, cases);
}

// Exists is a unit variant, accepted bare or with a nil body. Eq and Contains are struct variants
// with the one field value, so they need a map or one-element sequence body. Index 3 is out of
// range, and an int8 (0xd0) index is refused as an identifier.
TEST(QueryJsonPathOp, TestsAndJsonValues) {
  // Wraps encoded JSON bytes as an Eq op whose map body holds them under `value`. In the cases
  // below, the int8 0xd0 0x05 comes back as the fixint 0x05, 0xd0 0xfb (-5) comes back as the
  // negative fixint 0xfb, and the repeated key a keeps 3.
  auto eq = [](const std::string& value) { return "81" + s("Eq") + "81" + s("value") + value; };
  const Case cases[] = {
      {s("Exists"), s("Exists")},
      {"81" + s("Exists") + "c0", s("Exists")},
      {"81" + s("Exists") + "01", "error: invalid type: integer `1`, expected unit"},
      {s("Eq"), "error: invalid type: unit variant, expected struct variant"},
      {s("Contains"), "error: invalid type: unit variant, expected struct variant"},
      {"81" + s("Eq") + "05", "error: invalid type: integer `5`, expected struct variant"},
      {"81" + s("Eq") + "c0", "error: invalid type: unit value, expected struct variant"},
      // The one float 1.5 as a sequence body, byte for byte.
      {"81" + s("Eq") + "91cb3ff8000000000000", "81a2457181a576616c7565cb3ff8000000000000"},
      {"81" + s("Eq") + "80", "error: missing field `value`"},
      {"81" + s("Eq") + "90", "error: invalid length 0, expected struct variant JsonPathOp::Eq with 1 element"},
      {"81" + s("Contains") + "90", "error: invalid length 0, expected struct variant JsonPathOp::Contains with 1 element"},
      {"81" + s("Eq") + "920101", "error: invalid length 2, expected 1 element in sequence"},
      {"8103c0", "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"01", "error: invalid type: integer `1`, expected string or map"},
      {s("exists"), "error: unknown variant `exists`, expected one of `Exists`, `Eq`, `Contains`"},
      {"81d000c0", "error: invalid type: integer `0`, expected variant identifier"},
      // JSON values: non-finite floats become nil, 32-bit floats widen, non-negative
      // signed integers become unsigned, object keys sorted with the last repeat kept.
      {eq("cb7ff0000000000000"), eq("c0")},
      {eq("ca7fc00000"), eq("c0")},
      {eq("ca3fc00000"), eq("cb3ff8000000000000")},
      {eq("d005"), eq("05")},
      {eq("d0fb"), eq("fb")},
      {eq("83" + s("b") + "01" + s("a") + "02" + s("a") + "03"), eq("82" + s("a") + "03" + s("b") + "01")},
      {eq("93c0c2" + s("x")), eq("93c0c2" + s("x"))},
      {eq("c40161"), "error: invalid type: byte array, expected any valid JSON value"},
      {eq("91" "81" + s("a") + "c40161"), "error: invalid type: byte array, expected any valid JSON value"},
      {eq("81" "01" "02"), "error: invalid type: integer `1`, expected a string key"},
      {eq("81" "c40161" "02"), "error: invalid type: byte array, expected a string key"},
      // Keys after the first may be byte strings of valid UTF-8.
      {eq("82" + s("b") + "01" "c40161" "02"), eq("82" + s("a") + "02" + s("b") + "01")},
      {eq("82" + s("b") + "01" "c401ff" "02"), "error: invalid value: byte array, expected a string"},
      {eq("82" + s("b") + "01" "01" "02"), "error: invalid type: integer `1`, expected a string"},
  };
  check(q::t_json_path_op, cases);
}

}  // namespace
