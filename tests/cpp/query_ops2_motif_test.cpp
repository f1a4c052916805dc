// The motif search operator: its record, the three searches, the seed default.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Short alias so each operator case below is checked against the whole operator type, while the
// record and search tests use their narrower types.
const Type& t_op = q::t_op;

// Builds the canonical MotifOp record: one map with channel, search, top and seed in that order,
// which is the order the hand-written bytes of the first test spell out. The search argument is
// already-encoded bytes, so any search variant can be dropped in.
std::string motif_op(const std::string& search, std::uint64_t top, std::uint64_t seed) {
  return map({{S("channel"), S("c")}, {S("search"), search}, {S("top"), U(top)}, {S("seed"), U(seed)}});
}
// The pairs search with window length 8 in its externally tagged form: a one-entry map from the
// variant name to its field map.
const std::string kPairs8 = map({{S("pairs"), map({{S("length"), U(8)}})}});

// Pins the exact bytes of a canonical Motif operator and shows that sequence forms at every level
// collapse to those same bytes: the one-element operator body, the four-element record and the
// pairs body given as a sequence. A seed of 0 is written out, not dropped.
TEST(QueryOps2Motif, WorkedOperatorBytes) {
  // MessagePack by hand: 0x81 opens a one-entry map, 0x84 a four-entry map, 0xa1 to 0xa7 start
  // strings of one to seven bytes, and 8, 3 and 0 are single positive fixint bytes.
  const std::string written = H("81 a5") + "Motif" + H("81 a4") + "spec" + H("84 a7") + "channel" + H("a1 63 a6") + "search" +
                              H("81 a5") + "pairs" + H("81 a6") + "length" + H("08 a3") + "top" + H("03 a4") + "seed" + H("00");
  check_cases(t_op, {
      {"canonical", map({{S("Motif"), map({{S("spec"), motif_op(kPairs8, 3, 0)}})}}), ok(written)},
      {"array forms", map({{S("Motif"), arr({arr({S("c"), map({{S("pairs"), arr({U(8)})}}), U(3), U(0)})})}}), ok(written)},
      {"empty body", map({{S("Motif"), H("90")}}), err("invalid length 0, expected struct variant Op::Motif with 1 element")},
      {"long body", map({{S("Motif"), arr({motif_op(kPairs8, 3, 0), U(1)})}}), err("invalid length 2, expected 1 element in sequence")},
      {"missing spec", map({{S("Motif"), H("80")}}), err("missing field `spec`")},
  });
}

TEST(QueryOps2Motif, Record) {
  const Type& t = q::t_motif_op;
  // Sequence length errors take two forms: too short names the struct and its 4 elements, too long
  // says 4 elements in sequence. In "keys by position" the integer keys 0 to 3 stand for channel,
  // search, top and seed, given out of order, and key 4 is skipped because the case still
  // succeeds. A nil seed is a wrong type, not an absent seed. The top of 2^64 - 1 arrives in the
  // 0xcf 64-bit unsigned form and must come back as UINT64_MAX. An empty channel string is kept.
  check_cases(t, {
      {"seed defaults to 0", map({{S("channel"), S("c")}, {S("search"), kPairs8}, {S("top"), U(3)}}), ok(motif_op(kPairs8, 3, 0))},
      {"array of three", arr({S("c"), kPairs8, U(3)}), ok(motif_op(kPairs8, 3, 0))},
      {"array of four", arr({S("c"), kPairs8, U(3), U(9)}), ok(motif_op(kPairs8, 3, 9))},
      {"array of two", arr({S("c"), kPairs8}), err("invalid length 2, expected struct MotifOp with 4 elements")},
      {"array of five", arr({S("c"), kPairs8, U(3), U(0), U(0)}), err("invalid length 5, expected 4 elements in sequence")},
      {"missing channel and top", map({{S("search"), kPairs8}}), err("missing field `channel`")},
      {"keys by position", map({{U(3), U(9)}, {U(2), U(3)}, {U(1), kPairs8}, {U(0), S("c")}, {U(4), S("x")}}),
       ok(motif_op(kPairs8, 3, 9))},
      {"seed nil is no absence", arr({S("c"), kPairs8, U(3), kNil}), err("invalid type: unit value, expected u64")},
      {"seed twice", map({{S("seed"), U(1)}, {S("seed"), U(2)}}), err("duplicate field `seed`")},
      {"top negative", map({{S("channel"), S("c")}, {S("search"), kPairs8}, {S("top"), I(-1)}}),
       err("invalid value: integer `-1`, expected u64")},
      {"integer", U(1), err("invalid type: integer `1`, expected struct MotifOp")},
      {"top float", map({{S("channel"), S("c")}, {S("search"), kPairs8}, {S("top"), F64(1.5)}}),
       err("invalid type: floating point `1.5`, expected u64")},
      {"search nil", arr({S("c"), kNil, U(3)}), err("invalid type: unit value, expected string or map")},
      {"top 2^64 - 1", arr({S("c"), kPairs8, H("cf ff ff ff ff ff ff ff ff"), I(5)}),
       ok(motif_op(kPairs8, UINT64_MAX, 5))},
      {"top 0", arr({S(""), kPairs8, U(0)}), ok(map({{S("channel"), S("")}, {S("search"), kPairs8}, {S("top"), U(0)}, {S("seed"), U(0)}}))},
  });
}

TEST(QueryOps2Motif, Searches) {
  const Type& t = q::t_motif_search;
  // Variants are like, pairs and discord, matched case-sensitively by name or by fixint index in
  // that order, so index 2 gives discord and 3 is out of range. The 16-bit unsigned form 0xcd is
  // refused as a variant identifier even for value 1. The pairs variant drops an extra shape key.
  // Shape elements become doubles: 1 and 2 come out as 0xcb 1.0 and 2.0, and the single 0.1 widens
  // exactly. NaN and infinity bits pass through untouched. An invalid UTF-8 name shows as U+FFFD
  // in the error. The key length and integer key 0 name the same field, so both together are a
  // duplicate.
  check_cases(t, {
      {"pairs as text", S("pairs"), err("invalid type: unit variant, expected struct variant")},
      {"case", map({{S("Pairs"), arr({U(8)})}}), err("unknown variant `Pairs`, expected one of `like`, `pairs`, `discord`")},
      {"nil body", map({{S("pairs"), kNil}}), err("invalid type: unit value, expected struct variant")},
      {"pairs drops a shape", map({{S("pairs"), map({{S("length"), U(8)}, {S("shape"), H("90")}})}}), ok(kPairs8)},
      {"like empty", map({{S("like"), map({{S("shape"), H("90")}})}}), ok(map({{S("like"), map({{S("shape"), H("90")}})}}))},
      {"like integers", map({{S("like"), arr({arr({U(1), U(2)})})}}),
       ok(H("81 a4") + "like" + H("81 a5") + "shape" + H("92 cb 3f f0 00 00 00 00 00 00 cb 40 00 00 00 00 00 00 00"))},
      {"shape keeps NaN and infinity bits", map({{S("like"), arr({H("92 cb 7f f8 00 00 00 00 00 01 cb ff f0 00 00 00 00 00 00")})}}),
       ok(H("81 a4") + "like" + H("81 a5") + "shape" + H("92 cb 7f f8 00 00 00 00 00 01 cb ff f0 00 00 00 00 00 00"))},
      {"shape single widened", map({{S("like"), arr({arr({F32(0.1f), I(-3)})})}}),
       ok(H("81 a4") + "like" + H("81 a5") + "shape" + H("92 cb 3f b9 99 99 a0 00 00 00 cb c0 08 00 00 00 00 00 00"))},
      {"shape element bool", map({{S("like"), arr({arr({kTrue})})}}), err("invalid type: boolean `true`, expected f64")},
      {"index 0xcd", map({{H("cd 00 01"), arr({U(1)})}}), err("invalid type: integer `1`, expected variant identifier")},
      {"shape as map", map({{S("like"), map({{S("shape"), H("80")}})}}), err("invalid type: map, expected a sequence")},
      {"shape element text", map({{S("like"), map({{S("shape"), texts({"a"})}})}}), err("invalid type: string \"a\", expected f64")},
      {"like two elements", map({{S("like"), arr({H("90"), H("90")})}}), err("invalid length 2, expected 1 element in sequence")},
      {"discord empty", map({{S("discord"), H("90")}}),
       err("invalid length 0, expected struct variant MotifSearch::Discord with 1 element")},
      {"length missing", map({{S("discord"), H("80")}}), err("missing field `length`")},
      {"length twice", map({{S("discord"), map({{S("length"), U(1)}, {U(0), U(2)}})}}), err("duplicate field `length`")},
      {"index 3", map({{U(3), arr({U(1)})}}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"index 2", map({{U(2), arr({U(1)})}}), ok(map({{S("discord"), map({{S("length"), U(1)}})}}))},
      {"invalid utf-8 name", map({{B("\xff"), arr({U(1)})}}),
       err("unknown variant `\xef\xbf\xbd`, expected one of `like`, `pairs`, `discord`")},
      {"two entries", map({{S("like"), H("90")}, {S("pairs"), H("90")}}), err("invalid value: map, expected map with a single key")},
      {"integer", U(1), err("invalid type: integer `1`, expected string or map")},
  });
}

}  // namespace
