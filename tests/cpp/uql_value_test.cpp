// The params of `Uql`, UQL parameter values, the parameter map and the list of 32-bit floats.
#include <gtest/gtest.h>

#include <string>

#include "protocol/query_lang/query_lang.hpp"
#include "roundtrip.hpp"

namespace {

namespace ql = ov::protocol::query_lang;
using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;

// The five variant names in index order, as the errors list them. The cases below bear out the
// indices: Str 0, Num 1, Bool 2, Vector 3, List 4.
const std::string kVariants = "one of `Str`, `Num`, `Bool`, `Vector`, `List`";

// A one-entry map from an encoded key to an encoded payload.
std::string one(const std::string& key, const std::string& payload) { return "81" + key + payload; }

// Num widens integers and 32-bit floats to float 64, including the int 8 form of -3 and the
// largest u64. Vector narrows each element to a 32-bit float. A variant may be keyed by name as
// text or bin, or by index as a positive fixint, uint 8 or uint 64.
TEST(UqlValue, EachVariantReadsAndWritesItsPayload) {
  // The canonical Num 3 as a float 64. The integer, float 32 and index-keyed inputs all reduce to
  // it.
  const std::string num3 = one(s("Num"), "cb4008000000000000");
  const Case cases[] = {
      {one(s("Str"), s("x")), one(s("Str"), s("x"))},
      {one(s("Str"), "c40178"), one(s("Str"), s("x"))},
      {one(s("Num"), "03"), num3},
      {one(s("Num"), "ca40400000"), num3},
      {one(s("Num"), "d0fd"), one(s("Num"), "cbc008000000000000")},
      {one(s("Num"), "cfffffffffffffffff"), one(s("Num"), "cb43f0000000000000")},
      {one(s("Num"), "cb7ff8000000000000"), one(s("Num"), "cb7ff8000000000000")},
      {one(s("Bool"), "c3"), one(s("Bool"), "c3")},
      {one(s("Vector"), "93" "01" "cb3fb999999999999a" "cb7e37e43c8800759c"),
       one(s("Vector"), "93" "ca3f800000" "ca3dcccccd" "ca7f800000")},
      {one(s("Vector"), "90"), one(s("Vector"), "90")},
      // The variant by index (positive fixint, uint 8, uint 64) or by name given as bin.
      {one("01", "03"), num3},
      {one("cc01", "03"), num3},
      {one("cf0000000000000001", "03"), num3},
      {one("c4034e756d", "03"), num3},
      {one("03", "9101"), one(s("Vector"), "91ca3f800000")},
      {one("02", "c2"), one(s("Bool"), "c2")},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ql::t_uql_value, c.in), c.out) << c.in;
}

// A bare string names a unit variant, but every variant here carries a payload. A map must hold
// exactly one key, and uint 16 or uint 32 variant keys are refused even though uint 8 and uint 64
// are accepted. Names are case-sensitive, and a bin name that is not valid UTF-8 is quoted with
// the replacement character. A mismatched payload fails with the error of the payload's own type.
TEST(UqlValue, RefusesWhatIsNotATaggedPayload) {
  const Case cases[] = {
      {s("Num"), "error: invalid type: unit variant, expected newtype variant"},
      {s("Vector"), "error: invalid type: unit variant, expected newtype variant"},
      {s("x"), "error: unknown variant `x`, expected " + kVariants},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("Num") + "01" + s("Str") + s("x"), "error: invalid value: map, expected map with a single key"},
      {"c0", "error: invalid type: unit value, expected string or map"},
      {"c4034e756d", "error: invalid type: byte array, expected string or map"},
      {"9101", "error: invalid type: sequence, expected string or map"},
      {one("05", "01"), "error: invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {one("cd0001", "01"), "error: invalid type: integer `1`, expected variant identifier"},
      {one("ce00000001", "01"), "error: invalid type: integer `1`, expected variant identifier"},
      {one(s("1"), "01"), "error: unknown variant `1`, expected " + kVariants},
      {one(s("bool"), "c3"), "error: unknown variant `bool`, expected " + kVariants},
      {one("c4024eff", "01"), "error: unknown variant `N\xef\xbf\xbd`, expected " + kVariants},
      {one(s("Bool"), "01"), "error: invalid type: integer `1`, expected a boolean"},
      {one(s("Num"), s("1")), "error: invalid type: string \"1\", expected f64"},
      {one(s("Num"), "c3"), "error: invalid type: boolean `true`, expected f64"},
      {one(s("Str"), "c401ff"), "error: invalid value: byte array, expected a string"},
      {one(s("Str"), "c0"), "error: invalid type: unit value, expected a string"},
      {one(s("Vector"), "c0"), "error: invalid type: unit value, expected a sequence"},
      {one(s("Vector"), "9201" + s("x")), "error: invalid type: string \"x\", expected f32"},
      {one(s("List"), "80"), "error: invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ql::t_uql_value, c.in), c.out) << c.in;
}

// List elements allow only Str, Num and Bool. Index 3 is therefore out of bounds inside a List,
// and Vector is unknown there. Each element is normalised the same way as a top-level value, so
// Num 2 becomes a float 64.
TEST(UqlValue, ListHoldsLiteralValues) {
  const Case cases[] = {
      {one(s("List"), "93" + one(s("Str"), s("x")) + one(s("Num"), "02") + one(s("Bool"), "c3")),
       one(s("List"), "93" + one(s("Str"), s("x")) + one(s("Num"), "cb4000000000000000") + one(s("Bool"), "c3"))},
      {one("04", "91" + one("00", "c40179")), one(s("List"), "91" + one(s("Str"), s("y")))},
      {one(s("List"), "91" + one(s("Vector"), "90")),
       "error: unknown variant `Vector`, expected one of `Str`, `Num`, `Bool`"},
      {one(s("List"), "91" + one("03", "01")), "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {one(s("List"), "91" + s("Str")), "error: invalid type: unit variant, expected newtype variant"},
      {one(s("List"), "92" + one(s("Bool"), "c2") + "01"), "error: invalid type: integer `1`, expected string or map"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ql::t_uql_value, c.in), c.out) << c.in;
}

// Output keys are sorted by their UTF-8 bytes. In the fourth case the lead byte 0xef sorts before
// 0xf0, so the order is kept, whereas UTF-16 code units would swap the two. On a repeated name the
// later value replaces the earlier one, yet an earlier invalid value still aborts the read.
TEST(UqlValueMap, OneValuePerNameInByteOrder) {
  // Bool true (c3) and Bool false (c2), reused as values throughout the map cases.
  const std::string t = one(s("Bool"), "c3");
  const std::string f = one(s("Bool"), "c2");
  const Case cases[] = {
      {"80", "80"},
      {"83" + s("b") + t + s("a") + t + s("ab") + f, "83" + s("a") + t + s("ab") + f + s("b") + t},
      // A name met again replaces the earlier value: the last occurrence wins.
      {"82" + s("k") + one(s("Num"), "01") + s("k") + one(s("Str"), s("x")), "81" + s("k") + one(s("Str"), s("x"))},
      {"83" + s("k") + t + s("j") + t + s("k") + f, "82" + s("j") + t + s("k") + f},
      // Names as bin holding UTF-8; the empty name; byte order, not code point order of UTF-16.
      {"82c402c3a9" + t + s("") + f, "82" + s("") + f + s("\xc3\xa9") + t},
      {"82" + s("\xef\xbd\x81") + t + s("\xf0\x9f\x98\x80") + t,
       "82" + s("\xef\xbd\x81") + t + s("\xf0\x9f\x98\x80") + t},
      {"c0", "error: invalid type: unit value, expected a map"},
      {"90", "error: invalid type: sequence, expected a map"},
      {"8101" + t, "error: invalid type: integer `1`, expected a string"},
      {"81c401ff" + t, "error: invalid value: byte array, expected a string"},
      // The first failing entry ends the reading, even one a later entry would replace.
      {"82" + s("k") + "80" + s("k") + t, "error: invalid value: map, expected map with a single key"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ql::t_uql_value_map, c.in), c.out) << c.in;
}

// Sixteen entries exceed the fifteen a fixmap can hold, so a map16 header (de0010) is kept. A
// map32 header holding one entry shrinks to a fixmap.
TEST(UqlValueMap, HeaderTakesTheSmallestForm) {
  std::string in16 = "de0010", out16 = "de0010";
  // The keys run from "pp" down to "pa", so the writer must sort them as well as pick the header.
  // Each value is the integer 0.
  for (int k = 15; k >= 0; --k) in16 += s("p" + std::string(1, static_cast<char>('a' + k))) + one(s("Num"), "00");
  // The expected keys "pa" to "pp" in ascending order, with each 0 widened to a float 64 zero.
  for (int k = 0; k < 16; ++k) out16 += s("p" + std::string(1, static_cast<char>('a' + k))) + one(s("Num"), "cb0000000000000000");
  EXPECT_EQ(roundtrip(ql::t_uql_value_map, in16), out16);
  // A 32-bit header holding few entries is written in the smallest form.
  EXPECT_EQ(roundtrip(ql::t_uql_value_map, "df00000001" + s("k") + one(s("Bool"), "c3")),
            "81" + s("k") + one(s("Bool"), "c3"));
}

// Every element is rounded to the nearest 32-bit float. Integers are rounded straight from their
// exact value, and 16777217, which is 2^24 + 1, ties to the even 2^24. NaN sign and single
// payloads are kept, values past the range become infinity, and an array16 header holding one
// element is written as a fixarray.
TEST(F32List, NumbersBecomeNearestSingles) {
  const Case cases[] = {
      {"90", "90"},
      {"9301cb4004000000000000fd", "93ca3f800000ca40200000cac0400000"},  // 1, 2.5, -3
      {"91ce01000001", "91ca4b800000"},                                  // 16777217: ties to even
      {"91cfffffffffffffffff", "91ca5f800000"},
      // 2^60 + 2^36 + 1 rounds up, straight to the nearest single; by way of a
      // double it would first lose the 1 and then tie down to 2^60.
      {"91cf1000001000000001", "91ca5d800001"},
      {"91d38000000000000000", "91cadf000000"},
      {"91cb47efffffe0000000", "91ca7f7fffff"},  // the largest single, exactly
      {"91cb47efffffe2000000", "91ca7f7fffff"},  // above the largest single, nearer to it than to infinity
      {"91cb48078287f49c4a1d", "91ca7f800000"},  // 1e39: beyond the single range
      {"91cbc8078287f49c4a1d", "91caff800000"},
      {"91cb8000000000000000", "91ca80000000"},  // negative zero keeps its sign
      {"91cb36a0000000000000", "91ca00000001"},  // the smallest subnormal single
      {"91cb7ff8000000000000", "91ca7fc00000"},
      {"91cbfff8000000000000", "91caffc00000"},  // a NaN keeps its sign
      {"91ca7fc00123", "91ca7fc00123"},          // a single NaN keeps its payload
      {"91caff800000", "91caff800000"},
      {"dc0001ca3f800000", "91ca3f800000"},
      {"c0", "error: invalid type: unit value, expected a sequence"},
      {"c40101", "error: invalid type: byte array, expected a sequence"},
      {"9201c3", "error: invalid type: boolean `true`, expected f32"},
      {"91c0", "error: invalid type: unit value, expected f32"},
      {"9190", "error: invalid type: sequence, expected f32"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ql::t_f32_list, c.in), c.out) << c.in;
}

// Uql takes `text` and a parameter map, and writes `params` as an empty map (80) when it is left
// out. The second case keys `text` by index 0 and gives it as bin, after `params`, and the output
// restores the `text`, `params` order.
TEST(UqlParams, TextAndParameterMap) {
  // Built locally in the same way as the trajectory descriptors, wrapping the `kUql` record.
  const ov::codec::Type t{.k = ov::codec::K::Record, .rec = &ql::kUql};
  const std::string t_bool = one(s("Bool"), "c3");
  // Index 2 is out of bounds because the record has only two fields. A second `text` is a
  // duplicate error rather than a replacement, and a nil `params` is refused instead of
  // defaulting.
  const Case cases[] = {
      {"81" + s("text") + s("q"), "82" + s("text") + s("q") + s("params") + "80"},
      {"82" + s("params") + "81" + s("k") + t_bool + "00" + "c40171",
       "82" + s("text") + s("q") + s("params") + "81" + s("k") + t_bool},
      {"81" + s("params") + "80", "error: missing field `text`"},
      {"82" + s("text") + s("a") + "00" + s("b"), "error: duplicate field `text`"},
      {"82" + s("text") + s("q") + s("params") + "c0", "error: invalid type: unit value, expected a map"},
      {"81" + s("query") + s("q"), "error: unknown field `query`, expected `text` or `params`"},
      {"8102" + s("q"), "error: invalid value: integer `2`, expected field index 0 <= i < 2"},
      {"92" + s("q") + "80", "error: invalid type: sequence, expected struct variant Method::Uql"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(t, c.in), c.out) << c.in;
}

}  // namespace
