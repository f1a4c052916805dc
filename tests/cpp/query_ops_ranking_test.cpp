// Ranking and fusion operators.
#include <gtest/gtest.h>

#include "case_helpers.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

// Same binding as in the other operator tests: each case names a variant and gives its body.
constexpr auto& op = ov::test::one;

// Operator cases.
void check(std::span<const Case> cases) { ov::test::check(q::t_op, cases); }


// Each element of query is converted to a 32-bit float and written in that width. Integers and
// doubles round to the nearest single with ties to even, and a double beyond the single range
// becomes infinite. A NaN keeps its sign, and a single NaN keeps its payload bit for bit. Booleans
// and nil are refused as not f32.
TEST(QueryOpRank, QueryVector) {
  auto rank = [](const std::string& query) { return op("Rank", "81" + s("query") + query); };
  const Case cases[] = {
      // Integers and 64-bit floats mixed, each written as a 32-bit float.
      {rank("9301cb4004000000000000fd"), rank("93ca3f800000ca40200000cac0400000")},
      {rank("90"), rank("90")},
      {op("Rank", "91" "91ca3f800000"), rank("91ca3f800000")},
      {rank("91cb3fb999999999999a"), rank("91ca3dcccccd")},  // 0.1 rounded to nearest
      {rank("91cbfff8000000000000"), rank("91caffc00000")},  // a negative NaN keeps its sign
      {rank("92ca7f800001ca7fc00001"), rank("92ca7f800001ca7fc00001")},  // NaN singles keep every bit
      {rank("92cfffffffffffffffff" "d38000000000000000"), rank("92ca5f800000cadf000000")},  // integers rounded to nearest
      // An integer goes straight to the nearest single: through a double first, 2^60 + 2^36 + 1
      // would lose its last bit and then round as a tie to the even 2^60.
      {rank("92cf1000001000000001" "d3efffffefffffffff"), rank("92ca5d800001cadd800001")},
      {rank("91cb47efffffffffffff"), rank("91ca7f800000")},  // beyond the single range: infinite
      {rank("91cb3ff0000010000000"), rank("91ca3f800000")},  // a tie goes to the even neighbour
      {rank(s("v")), "error: invalid type: string \"v\", expected a sequence"},
      {rank("91c3"), "error: invalid type: boolean `true`, expected f32"},
      {rank("91c0"), "error: invalid type: unit value, expected f32"},
      {op("Rank", "90"), "error: invalid length 0, expected struct variant Op::Rank with 1 element"},
  };
  check(cases);
}

// RankEmbed, RankNodeDistance and RankText each hold one string field: text, center and query. A
// positional body or a positional key comes back keyed by name, and an empty center is kept as
// given. The remaining cases pin a missing field, a wrong sequence length and a non-string value.
TEST(QueryOpRank, TextOperators) {
  const Case cases[] = {
      {op("RankEmbed", "91" + s("t")), op("RankEmbed", "81" + s("text") + s("t"))},
      {op("RankNodeDistance", "81" + s("center") + "a0"), op("RankNodeDistance", "81" + s("center") + "a0")},
      {op("RankText", "8100" + s("q")), op("RankText", "81" + s("query") + s("q"))},
      {op("RankEmbed", "80"), "error: missing field `text`"},
      {op("RankNodeDistance", "90"), "error: invalid length 0, expected struct variant Op::RankNodeDistance with 1 element"},
      {op("RankText", "92" + s("a") + s("b")), "error: invalid length 2, expected 1 element in sequence"},
      {op("RankText", "81" + s("query") + "01"), "error: invalid type: integer `1`, expected a string"},
      {op("RankEmbed", "90"), "error: invalid length 0, expected struct variant Op::RankEmbed with 1 element"},
      {op("RankText", "90"), "error: invalid length 0, expected struct variant Op::RankText with 1 element"},
  };
  check(cases);
}

// RankMentions is a struct variant with no fields. Any map body decodes to the same empty form,
// whatever the type of the values under unknown keys, and so does an empty sequence. A bare name,
// a nil body or a non-empty sequence is refused. The key 9 is accepted in two of its encoded forms
// and refused in two others. The last case selects the variant by index 9, which matches its tenth
// place in the variant list that FuseRrf's error prints.
TEST(QueryOpRankMentions, EmptyBody) {
  const std::string empty = "81ac52616e6b4d656e74696f6e7380";
  const Case cases[] = {
      {op("RankMentions", "80"), empty},
      {op("RankMentions", "90"), empty},
      {op("RankMentions", "83" + s("a") + "01" + s("text") + s("x") + "05c0"), empty},
      {s("RankMentions"), "error: invalid type: unit variant, expected struct variant"},
      {op("RankMentions", "91c0"), "error: invalid length 1, expected 0 elements in sequence"},
      // Its keys follow the field-identifier rule: those of any other kind are refused.
      {op("RankMentions", "82" "cc0901" "cf000000000000000901"), empty},
      {op("RankMentions", "81" "cd000901"), "error: invalid type: integer `9`, expected field identifier"},
      {op("RankMentions", "81" "ce0000000901"), "error: invalid type: integer `9`, expected field identifier"},
      {op("RankMentions", "81" "ff01"), "error: invalid type: integer `-1`, expected field identifier"},
      {op("RankMentions", "81" "c001"), "error: invalid type: unit value, expected field identifier"},
      {op("RankMentions", "81" "c201"), "error: invalid type: boolean `false`, expected field identifier"},
      {op("RankMentions", "81" "80" "01"), "error: invalid type: map, expected field identifier"},
      {op("RankMentions", "c0"), "error: invalid type: unit value, expected struct variant"},
      {"8109" "80", empty},  // the index 9
  };
  check(cases);
}

// lambda is read as a 32-bit float from integers, doubles or small negative values, so -1 becomes
// -1.0 and negative infinity stays infinite. k is an unsigned count. With keys by position, 0
// names lambda and 1 names k, as the case giving k first shows. A missing lambda is reported even
// when k is present.
TEST(QueryOpRankMmr, LambdaAndCount) {
  // lambda 0.5 and k 10, byte for byte.
  const std::string canonical = "81a752616e6b4d6d7282a66c616d626461ca3f000000a16b0a";
  auto mmr = [](const std::string& lambda, const std::string& k) {
    // The keyed body puts lambda before k, the order the canonical form writes them in.
    return op("RankMmr", "82" + s("lambda") + lambda + s("k") + k);
  };
  const Case cases[] = {
      {canonical, canonical},
      {op("RankMmr", "92cb3fe00000000000000a"), canonical},
      {op("RankMmr", "82" "0103" "00cb3fe0000000000000"), mmr("ca3f000000", "03")},  // keys by position
      {mmr("01", "00"), mmr("ca3f800000", "00")},
      {mmr("cb3fb999999999999a", "00"), mmr("ca3dcccccd", "00")},
      {mmr("cbfff0000000000000", "00"), mmr("caff800000", "00")},
      {mmr("d0ff", "d00a"), mmr("cabf800000", "0a")},
      {mmr("ca3f000000", "ff"), "error: invalid value: integer `-1`, expected usize"},
      {mmr("ca3f000000", "cb3ff8000000000000"), "error: invalid type: floating point `1.5`, expected usize"},
      {mmr(s("x"), "00"), "error: invalid type: string \"x\", expected f32"},
      {op("RankMmr", "81" + s("k") + "01"), "error: missing field `lambda`"},
      {op("RankMmr", "80"), "error: missing field `lambda`"},
      {op("RankMmr", "81" + s("lambda") + "01"), "error: missing field `k`"},
      {op("RankMmr", "82" + s("k") + "01" + s("k") + "c0"), "error: duplicate field `k`"},
      {op("RankMmr", "91cb3fe0000000000000"), "error: invalid length 1, expected struct variant Op::RankMmr with 2 elements"},
      {op("RankMmr", "93cb3fe00000000000000307"), "error: invalid length 3, expected 2 elements in sequence"},
  };
  check(cases);
}

// branches is a sequence of sequences of operators, each decoded through the full operator
// grammar. k is a 32-bit float, so the integer 60 and the double 60.0 both come back as the same
// single. An error deep inside a branch, such as an unknown variant or a negative Limit count, is
// reported unchanged as the error of the whole decode.
TEST(QueryOpFuseRrf, NestedBranches) {
  auto fuse = [](const std::string& branches, const std::string& k) {
    return op("FuseRrf", "82" + s("branches") + branches + s("k") + k);
  };
  const std::string scan_all = op("ScanAll", "80");
  // A FuseRrf with one branch holding ScanAll and k as the single 1.0. It is nested below to show
  // a FuseRrf inside another.
  const std::string inner = fuse("91" "91" + scan_all, "ca3f800000");
  const Case cases[] = {
      // No branches and k 60, byte for byte.
      {fuse("90", "3c"), "81a74675736552726682a86272616e6368657390a16bca42700000"},
      {fuse("9190", "ca42700000"), fuse("9190", "ca42700000")},
      {op("FuseRrf", "92" "92" "90" "91" + op("ScanAll", "90") + "cb404e000000000000"),
       fuse("92" "90" "91" + scan_all, "ca42700000")},
      // A branch holding another FuseRrf, read and written recursively.
      {fuse("91" "92" + inner + scan_all, "01"), fuse("91" "92" + inner + scan_all, "ca3f800000")},
      {fuse("91" "91" "81" + s("Nope") + "80", "01"),
       "error: unknown variant `Nope`, expected one of `Scan`, `ScanAll`, `Filter`, `Traverse`, `Expand`, "
       "`Propagate`, `Rank`, `RankEmbed`, `RankNodeDistance`, `RankMentions`, `RankMmr`, `RankText`, `FuseRrf`, "
       "`Reason`, `SparqlBgp`, `ValidateShape`, `Udf`, `ForeignScan`, `AsOf`, `Window`, `WindowAgg`, `Foreign`, "
       "`SpatialScan`, `Reproject`, `SpatialOp`, `TensorScan`, `TensorOp`, `Cep`, `SensorFuse`, `SensorAlign`, "
       "`TsScan`, `Derive`, `Skill`, `Motif`, `Events`, `Probabilistic`, `EvidenceFor`, `Contradicts`, "
       "`SupportedBy`, `BeliefAsOf`, `SourceReliability`, `ConfidenceOp`, `ExplainBelief`, `Attribute`, "
       "`DecisionScan`, `Limit`, `Project`"},
      {fuse("91" "91" + op("Limit", "91ff"), "01"), "error: invalid value: integer `-1`, expected usize"},
      {fuse("80", "01"), "error: invalid type: map, expected a sequence"},
      {fuse("91" "80", "01"), "error: invalid type: map, expected a sequence"},
      {fuse("90", "c0"), "error: invalid type: unit value, expected f32"},
      {op("FuseRrf", "81" + s("k") + "01"), "error: missing field `branches`"},
      {op("FuseRrf", "9190"), "error: invalid length 1, expected struct variant Op::FuseRrf with 2 elements"},
      {op("FuseRrf", "93900101"), "error: invalid length 3, expected 2 elements in sequence"},
  };
  check(cases);
}

// Each pass wraps the previous operator as the only operator of a single branch, with k already in
// its single-width form. The result of forty levels is compared byte for byte, so nothing may be
// rewritten at any depth.
TEST(QueryOpFuseRrf, DeepNestingHasNoLimitOfItsOwn) {
  // 40 levels of FuseRrf, each holding the next as its only operator.
  std::string o = op("ScanAll", "80");
  for (int k = 0; k < 40; ++k) o = op("FuseRrf", "82" + s("branches") + "91" "91" + o + s("k") + "ca3f800000");
  // The round-trip result must equal the input exactly, which shows at least forty nested levels
  // are accepted.
  EXPECT_EQ(roundtrip(q::t_op, o), o);
}

}  // namespace
