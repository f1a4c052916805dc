// Reasoning, graph-pattern, shape-validation and user-function operators.
#include <gtest/gtest.h>

#include "case_helpers.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

constexpr auto& op = ov::test::one;

// ontology may be left out and then defaults to the empty string, which the canonical form writes
// out. Fields can be given by name, by position or by numeric key, where 0 names target_class and
// 1 names ontology. A one-element sequence is accepted even though the empty-sequence error asks
// for 2 elements. An explicit nil ontology is refused rather than treated as absent.
TEST(QueryOpReason, OntologyDefaultsToEmpty) {
  // target_class C with the empty ontology, byte for byte.
  const std::string c_only = "81a6526561736f6e82ac7461726765745f636c617373a143a86f6e746f6c6f6779a0";
  const std::string c_o = op("Reason", "82" + s("target_class") + s("C") + s("ontology") + s("O"));
  const Case cases[] = {
      {op("Reason", "81" + s("target_class") + s("C")), c_only},
      {op("Reason", "91" + s("C")), c_only},
      {op("Reason", "92" + s("C") + s("O")), c_o},
      {op("Reason", "82" "01" + s("O") + "00" + s("C")), c_o},
      {op("Reason", "90"), "error: invalid length 0, expected struct variant Op::Reason with 2 elements"},
      {op("Reason", "93" + s("C") + s("O") + s("X")), "error: invalid length 3, expected 2 elements in sequence"},
      {op("Reason", "81" + s("ontology") + s("O")), "error: missing field `target_class`"},
      {op("Reason", "82" + s("target_class") + s("C") + s("ontology") + "c0"),
       "error: invalid type: unit value, expected a string"},
      {op("Reason", "92" + s("C") + "c0"), "error: invalid type: unit value, expected a string"},
      {op("Reason", "83" + s("target_class") + s("C") + s("ontology") + s("O") + s("ontology") + s("P")),
       "error: duplicate field `ontology`"},
  };
  check(q::t_op, cases);
}

// Both query and var are required. When both are absent, query is the one reported. A positional
// body must have exactly two elements.
TEST(QueryOpSparqlBgp, QueryAndVariable) {
  const std::string canonical = op("SparqlBgp", "82" + s("query") + s("?s ?p ?o") + s("var") + s("s"));
  const Case cases[] = {
      {op("SparqlBgp", "92" + s("?s ?p ?o") + s("s")), canonical},
      {op("SparqlBgp", "81" + s("var") + s("v")), "error: missing field `query`"},
      {op("SparqlBgp", "80"), "error: missing field `query`"},
      {op("SparqlBgp", "81" + s("query") + s("q")), "error: missing field `var`"},
      {op("SparqlBgp", "91" + s("q")), "error: invalid length 1, expected struct variant Op::SparqlBgp with 2 elements"},
      {op("SparqlBgp", "93" + s("q") + s("v") + s("w")), "error: invalid length 3, expected 2 elements in sequence"},
  };
  check(q::t_op, cases);
}

// keep takes conforming or violating as a unit variant. It accepts the bare name, a byte-string
// name as a one-entry map key, or a one-entry map from the name or an index below 2 to nil or an
// empty map. It comes back as the bare name. Refused: a value that is not unit, index 2, a wrongly
// cased name, a bare byte string, maps without exactly one entry, and some integer forms of an
// index. A sequence given for shapes fails on its type before the missing fields are checked.
TEST(QueryOpValidateShape, KeepChoice) {
  // shape S, shapes T, keep violating, byte for byte.
  const std::string violating =
      "81ad56616c6964617465536861706583a57368617065a153a6736861706573a154a46b656570a976696f6c6174696e67";
  auto with_keep = [](const std::string& keep) {
    return op("ValidateShape", "83" + s("shape") + s("S") + s("shapes") + s("T") + s("keep") + keep);
  };
  const Case cases[] = {
      {with_keep(s("violating")), violating},
      {with_keep("81" + s("violating") + "c0"), violating},
      {with_keep("81" + s("violating") + "80"), violating},
      {with_keep("8101c0"), violating},
      {with_keep("81c409" "76696f6c6174696e67" "c0"), violating},
      {op("ValidateShape", "93" + s("S") + s("T") + s("conforming")), with_keep(s("conforming"))},
      {with_keep("81" + s("violating") + "00"), "error: invalid type: integer `0`, expected unit"},
      {with_keep("8102c0"), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {with_keep(s("Violating")), "error: unknown variant `Violating`, expected `conforming` or `violating`"},
      {with_keep("80"), "error: invalid value: map, expected map with a single key"},
      {with_keep("c409" "76696f6c6174696e67"), "error: invalid type: byte array, expected string or map"},
      {with_keep("01"), "error: invalid type: integer `1`, expected string or map"},
      {with_keep("81d000c0"), "error: invalid type: integer `0`, expected variant identifier"},
      {with_keep("81cd0001c0"), "error: invalid type: integer `1`, expected variant identifier"},
      {op("ValidateShape", "92" + s("S") + s("T")),
       "error: invalid length 2, expected struct variant Op::ValidateShape with 3 elements"},
      {op("ValidateShape", "94" + s("S") + s("T") + s("conforming") + "c0"),
       "error: invalid length 4, expected 3 elements in sequence"},
      {op("ValidateShape", "82" + s("shape") + s("S") + s("keep") + s("conforming")), "error: missing field `shapes`"},
      {op("ValidateShape", "81" + s("shapes") + "92" + s("a") + s("b")),
       "error: invalid type: sequence, expected a string"},
  };
  check(q::t_op, cases);
}

// Besides the single field id, unknown map entries are skipped, a one-element sequence is read by
// position, and a byte string that is not valid UTF-8 is refused as an invalid value.
TEST(QueryOpUdf, Identifier) {
  const Case cases[] = {
      {op("Udf", "82" + s("id") + s("f") + "0501"), "81a355646681a26964a166"},  // key 5 names no field
      {op("Udf", "91" + s("f")), op("Udf", "81" + s("id") + s("f"))},
      {op("Udf", "80"), "error: missing field `id`"},
      {op("Udf", "90"), "error: invalid length 0, expected struct variant Op::Udf with 1 element"},
      {op("Udf", "92" + s("f") + s("g")), "error: invalid length 2, expected 1 element in sequence"},
      {op("Udf", "81" + s("id") + "c401ff"), "error: invalid value: byte array, expected a string"},
  };
  check(q::t_op, cases);
}

}  // namespace
