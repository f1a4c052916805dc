// The query plan and the operator enumeration: forms, keys and variant names.
#include <gtest/gtest.h>

#include "case_helpers.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

// The tail appended to every unknown-variant error for an operator. Its 47 names follow the index
// order listed in EveryIndexNamesItsVariantAndBodySize, so index 47 is the first index refused.
const std::string kOpNames =
    "one of `Scan`, `ScanAll`, `Filter`, `Traverse`, `Expand`, `Propagate`, `Rank`, `RankEmbed`, "
    "`RankNodeDistance`, `RankMentions`, `RankMmr`, `RankText`, `FuseRrf`, `Reason`, `SparqlBgp`, "
    "`ValidateShape`, `Udf`, `ForeignScan`, `AsOf`, `Window`, `WindowAgg`, `Foreign`, `SpatialScan`, "
    "`Reproject`, `SpatialOp`, `TensorScan`, `TensorOp`, `Cep`, `SensorFuse`, `SensorAlign`, `TsScan`, "
    "`Derive`, `Skill`, `Motif`, `Events`, `Probabilistic`, `EvidenceFor`, `Contradicts`, `SupportedBy`, "
    "`BeliefAsOf`, `SourceReliability`, `ConfidenceOp`, `ExplainBelief`, `Attribute`, `DecisionScan`, "
    "`Limit`, `Project`";

// An operator: the one-entry map from its name to its body.
constexpr auto& op = ov::test::one;

// Canonical operators, used both as input and as expected output: a one-entry map from the name to
// a map body. ScanAll has no fields, so its body is written as the empty map 0x80.
const std::string kScanAll = op("ScanAll", "80");
// Scan's single field, label, set to the string a.
const std::string kScanA = op("Scan", "81" + s("label") + s("a"));
// Limit with k = 1, written as the positive fixint 0x01.
const std::string kLimit1 = op("Limit", "81" + s("k") + "01");

// A plan reads from a map or a one-element sequence and is always written back as a map holding
// only `ops`. The key may be the string, its byte string, or index 0 as a fixint, uint8 (0xcc) or
// uint64 (0xcf); uint16 (0xcd) and uint32 (0xce) indices are refused. Unknown names and indices
// such as 5 are skipped, but a repeated `ops` fails as soon as its key is seen.
TEST(QueryPlan, MapAndSequenceForms) {
  // Expected output for every accepted empty plan: one key, `ops`, with an empty array (0x90).
  const std::string empty = "81" + s("ops") + "90";
  const Case cases[] = {
      {"81" + s("ops") + "90", empty},
      {"9190", empty},
      {"82" + s("ops") + "90" + s("note") + "92c0c0", empty},  // a further key is dropped
      {"8100" "90", empty},                                     // position 0 names `ops`
      {"81cc00" "90", empty},
      {"81cf0000000000000000" "90", empty},
      {"81c403" "6f7073" "90", empty},                          // the key as a byte string
      {"82" "05c0" + s("ops") + "90", empty},                   // an index naming no field is skipped
      {"81" + s("ops") + "93" + kScanA + kScanAll + kLimit1, "81" + s("ops") + "93" + kScanA + kScanAll + kLimit1},
      {"90", "error: invalid length 0, expected struct Plan with 1 element"},
      {"929090", "error: invalid length 2, expected 1 element in sequence"},
      {"82" + s("ops") + "90" + s("ops") + "90", "error: duplicate field `ops`"},
      {"82" + s("ops") + "90" + s("ops") + "c0", "error: duplicate field `ops`"},  // before the value is read
      {"80", "error: missing field `ops`"},
      {"81" + s("note") + "01", "error: missing field `ops`"},
      {"81cd0000" "90", "error: invalid type: integer `0`, expected field identifier"},
      {"81ce00000000" "90", "error: invalid type: integer `0`, expected field identifier"},
      {"81ff" "90", "error: invalid type: integer `-1`, expected field identifier"},
      {"81c0" "90", "error: invalid type: unit value, expected field identifier"},
      {"81" + s("ops") + "80", "error: invalid type: map, expected a sequence"},
      {"91" "80", "error: invalid type: map, expected a sequence"},
      {s("x"), "error: invalid type: string \"x\", expected struct Plan"},
      {"c0", "error: invalid type: unit value, expected struct Plan"},
      {"05", "error: invalid type: integer `5`, expected struct Plan"},
  };
  // Each case is read through t_plan and compared against either the rewritten bytes or the error
  // text.
  ov::test::check(q::t_plan, cases);
}

// Reading stops at the first bad operator, and its error is reported as is, without naming the
// plan or the position.
TEST(QueryPlan, FirstFailingOperatorEndsTheRead) {
  // The second operator fails; the third, which would fail differently, is never read.
  const std::string plan = "81" + s("ops") + "93" + kScanAll + "05" + "80";
  // An operator must be a string or a map, so the integer 5 fails at the type check, before any
  // name lookup.
  EXPECT_EQ(roundtrip(q::t_plan, plan), "error: invalid type: integer `5`, expected string or map");
  // A failure deep inside a body passes through unchanged.
  EXPECT_EQ(roundtrip(q::t_plan, "9191" + op("Limit", "91ff")), "error: invalid value: integer `-1`, expected usize");
}

// A name key may be a string, a byte string of the name, or the variant index as a fixint, uint8
// or uint64. Uint16, uint32, negative, boolean and nil keys are refused as identifiers, and
// indices from 47 up are out of range. Bodies may be a map or a sequence and are always written as
// a map keyed by field names, so 0x2e (46, Project) with a one-element sequence becomes a map with
// `channels`. A bare name string is refused even for field-less ScanAll, because each variant is a
// struct variant.
TEST(QueryOp, FormsAndVariantIdentifiers) {
  const Case cases[] = {
      {op("ScanAll", "80"), kScanAll},
      {op("ScanAll", "90"), kScanAll},
      {"81c407" "5363616e416c6c" "80", kScanAll},   // the name as a byte string
      {"8101" "80", kScanAll},                       // the name as an index
      {"81cc01" "80", kScanAll},
      {"81cf0000000000000001" "80", kScanAll},
      {"812d" "81" + s("k") + "01", kLimit1},        // 45 is `Limit`
      {"812e" "91" "90", op("Project", "81" + s("channels") + "90")},
      {s("ScanAll"), "error: invalid type: unit variant, expected struct variant"},
      {s("Scan"), "error: invalid type: unit variant, expected struct variant"},
      {s("scan"), "error: unknown variant `scan`, expected " + kOpNames},  // a non-name fails first
      {op("scan", "80"), "error: unknown variant `scan`, expected " + kOpNames},
      {op("SCANALL", "80"), "error: unknown variant `SCANALL`, expected " + kOpNames},
      {"81c401ff" "80", "error: unknown variant `\xef\xbf\xbd`, expected " + kOpNames},
      {op("ScanAll", "c0"), "error: invalid type: unit value, expected struct variant"},
      {op("ScanAll", "01"), "error: invalid type: integer `1`, expected struct variant"},
      {op("ScanAll", s("x")), "error: invalid type: string \"x\", expected struct variant"},
      {op("ScanAll", "9101"), "error: invalid length 1, expected 0 elements in sequence"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("ScanAll") + "80" + s("Limit") + "80", "error: invalid value: map, expected map with a single key"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {"c403" "616263", "error: invalid type: byte array, expected string or map"},
      {"90", "error: invalid type: sequence, expected string or map"},
      {"c0", "error: invalid type: unit value, expected string or map"},
      {"812f80", "error: invalid value: integer `47`, expected variant index 0 <= i < 47"},
      {"81cf00000000000000ff80", "error: invalid value: integer `255`, expected variant index 0 <= i < 47"},
      {"81ff80", "error: invalid type: integer `-1`, expected variant identifier"},
      {"81cd000180", "error: invalid type: integer `1`, expected variant identifier"},
      {"81ce0000000180", "error: invalid type: integer `1`, expected variant identifier"},
      {"81c380", "error: invalid type: boolean `true`, expected variant identifier"},
      {"81c080", "error: invalid type: unit value, expected variant identifier"},
      {op("Scan", "90"), "error: invalid length 0, expected struct variant Op::Scan with 1 element"},
  };
  ov::test::check(q::t_op, cases);
}

TEST(QueryOp, EveryIndexNamesItsVariantAndBodySize) {
  // Each variant in index order with its body's field count. An empty sequence body names the
  // variant and the count in its refusal; the three bodies without fields read and are written
  // under their names.
  const std::pair<std::string, int> variants[] = {
      {"Scan", 1}, {"ScanAll", 0}, {"Filter", 1}, {"Traverse", 3}, {"Expand", 5}, {"Propagate", 6}, {"Rank", 1},
      {"RankEmbed", 1}, {"RankNodeDistance", 1}, {"RankMentions", 0}, {"RankMmr", 2}, {"RankText", 1}, {"FuseRrf", 2},
      {"Reason", 2}, {"SparqlBgp", 2}, {"ValidateShape", 3}, {"Udf", 1}, {"ForeignScan", 2}, {"AsOf", 2}, {"Window", 1},
      {"WindowAgg", 2}, {"Foreign", 1}, {"SpatialScan", 2}, {"Reproject", 2}, {"SpatialOp", 1}, {"TensorScan", 1},
      {"TensorOp", 1}, {"Cep", 1}, {"SensorFuse", 2}, {"SensorAlign", 3}, {"TsScan", 3}, {"Derive", 1}, {"Skill", 1},
      {"Motif", 1}, {"Events", 1}, {"Probabilistic", 1}, {"EvidenceFor", 1}, {"Contradicts", 1}, {"SupportedBy", 1},
      {"BeliefAsOf", 1}, {"SourceReliability", 1}, {"ConfidenceOp", 0}, {"ExplainBelief", 1}, {"Attribute", 3},
      {"DecisionScan", 1}, {"Limit", 1}, {"Project", 1},
  };
  // k runs from 0 to 46, so each pass checks one variant both by its index key and by its name
  // key. A table out of order with the reader's variants would fail here.
  for (std::size_t k = 0; k < std::size(variants); ++k) {
    const auto& [name, fields] = variants[k];
    // The index, encoded by the test helper, goes where the name would go, after the one-entry map
    // marker 0x81.
    const std::string index = ov::test::compact_hex(ov::codec::testing::U(k));
    // The field-less variants are ScanAll, RankMentions and ConfidenceOp. For every other variant
    // the message pluralises the count: Traverse with 3 gives "with 3 elements", while Scan with 1
    // gives "with 1 element".
    const std::string want = fields == 0 ? op(name, "80")
                                         : "error: invalid length 0, expected struct variant Op::" + name + " with " +
                                               std::to_string(fields) + (fields == 1 ? " element" : " elements");
    EXPECT_EQ(roundtrip(q::t_op, "81" + index + "90"), want) << k;
    EXPECT_EQ(roundtrip(q::t_op, op(name, "90")), want) << name;
  }
}

// A uint16 (0xcd), an int8 (0xd0), a float32 (0xca) or an array key is refused as a field
// identifier instead of being skipped. The Scan case shows that a uint16 0 is refused even though
// index 0 would name label.
TEST(QueryOp, BodyKeysFollowTheFieldIdentifierRule) {
  const Case cases[] = {
      // Keys of every kind that can name a field are skipped when they name none.
      {op("ScanAll", "84" + s("x") + "01" "c401ff" "02" "07" "03" "cf0000000000000009" "04"), kScanAll},
      {op("ScanAll", "81cd000101"), "error: invalid type: integer `1`, expected field identifier"},
      {op("ScanAll", "81d00101"), "error: invalid type: integer `1`, expected field identifier"},
      {op("ScanAll", "81ca3f80000001"), "error: invalid type: floating point `1.0`, expected field identifier"},
      {op("ScanAll", "819001"), "error: invalid type: sequence, expected field identifier"},
      {op("Scan", "82" + s("label") + s("a") + "cd0000" + s("b")),
       "error: invalid type: integer `0`, expected field identifier"},
  };
  ov::test::check(q::t_op, cases);
}

TEST(QueryOp, NestedOperatorListsAreUnbounded) {
  // 300 operators in one list: the list header grows to 0xdc and nothing caps it.
  std::string ops;
  for (int k = 0; k < 300; ++k) ops += kScanAll;
  // 0x012c is 300, carried in the 16-bit array header after 0xdc. The plan must come back byte for
  // byte, so no operator may be dropped or reordered.
  const std::string plan = "81" + s("ops") + "dc012c" + ops;
  EXPECT_EQ(roundtrip(q::t_plan, plan), plan);
}

}  // namespace
