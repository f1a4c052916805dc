// The record codec engine on values: collections (maps, text sets, lists,
// bounded lists, tuples and arrays), scalars, byte kinds and the canonical
// scalars (identifiers, decimal integers, digests).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "codec/codec.hpp"
#include "codec_test_declarations.hpp"
#include "codec_test_support.hpp"
#include "msgpack/digest.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// ------------------------------------------------------------ collections

TEST(CodecCollections, WritesMapsInAscendingKeyOrderWithLaterDuplicatesWinning) {
  // Each case goes through run(), which decodes the input, reads it as t_u8_map and writes the
  // tree back. Keys come out sorted by unsigned byte comparison, so "ab" follows "a", and a key
  // starting with byte 0xc3 follows "z". For a repeated key the last value is kept and the entry
  // count drops: three entries with "a" twice give a map of two. In the last error case the nil
  // key is reported rather than the value 256 after it.
  check_all(t_u8_map, {
      {"b, a, ab", map({{S("b"), U(1)}, {S("a"), U(2)}, {S("ab"), U(3)}}),
       ok(H("83 a1 61 02 a2 61 62 03 a1 62 01"))},
      {"later duplicate wins", map({{S("a"), U(1)}, {S("b"), U(9)}, {S("a"), U(2)}}), ok(H("82 a1 61 02 a1 62 09"))},
      {"bytes compare unsigned", map({{S("\xc3\xa9"), U(1)}, {S("z"), U(2)}}), ok(H("82 a1 7a 02 a2 c3 a9 01"))},
      {"empty key first", map({{S("a"), U(1)}, {S(""), U(2)}}), ok(H("82 a0 02 a1 61 01"))},
      {"bin key holding UTF-8", map({{B("k"), U(1)}}), ok(H("81 a1 6b 01"))},
      {"empty", H("80"), ok(H("80"))},
      {"integer key", map({{U(1), U(1)}}), err("invalid type: integer `1`, expected a string")},
      {"bin key of invalid UTF-8", map({{B("\xff"), U(1)}}), err("invalid value: byte array, expected a string")},
      {"bad value", map({{S("a"), U(256)}}), err("invalid value: integer `256`, expected u8")},
      {"key error before a later value error", map({{S("a"), U(1)}, {kNil, U(256)}}),
       err("invalid type: unit value, expected a string")},
      {"not a map", H("90"), err("invalid type: sequence, expected a map")},
  });
}

// A text set sorts its elements and drops duplicates. Four inputs with "b" twice come back as
// three, in the order "a", "ab", "b".
TEST(CodecCollections, SortsAndDeduplicatesTextSets) {
  // A map is refused here because a set is read from a sequence, and an element that is not text
  // fails the whole set.
  check_all(t_str_set, {
      {"b, a, b, ab", texts({"b", "a", "b", "ab"}), ok(H("93 a1 61 a2 61 62 a1 62"))},
      {"empty", H("90"), ok(H("90"))},
      {"non-text element", arr({S("a"), U(1)}), err("invalid type: integer `1`, expected a string")},
      {"not a sequence", H("80"), err("invalid type: map, expected a sequence")},
  });
}

TEST(CodecCollections, TextSetOrderIsUnsignedByteOrder) {
  // Past the first eight bytes, bytes of 0x80 and above after ASCII, a prefix first.
  const std::string long_a = "prefix--a", long_hi = "prefix--\xc3\xa9", long_ab = "prefix--ab";
  // In the expected order, long_a comes before long_ab because a prefix sorts first. long_hi comes
  // after both because 0xc3 is above ASCII. "z" comes before the two-byte "\xc3\xa9", and the
  // repeated long_a collapses to one element.
  check_all(t_str_set, {
      {"high bytes and prefixes", texts({long_hi, "\xc3\xa9", long_ab, "z", long_a, long_a}),
       ok(texts({long_a, long_ab, long_hi, "z", "\xc3\xa9"}))},
      {"already in order", texts({"a", "b", "b", "c"}), ok(texts({"a", "b", "c"}))},
  });
  // The inline comparison agrees with the library's byte order on every pair.
  const std::string words[] = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefgz", "abcdefg\xff", "\xff",
                               "\x7f", "\x80", std::string("a\0b", 3), std::string("a\0", 2), "abcdefghabcdefgh"};
  // Every ordered pair of the thirteen words is compared, including each word with itself, so both
  // directions and equality are covered. std::string_view compares through char_traits<char>,
  // which orders bytes as unsigned char. The words include embedded NUL bytes built with an
  // explicit length, and lengths around eight and sixteen bytes.
  for (const std::string& x : words)
    for (const std::string& y : words)
      EXPECT_EQ(bytes_less(x, y), std::string_view(x) < std::string_view(y)) << x << " / " << y;
}

// A plain list keeps input order, duplicates and empty texts, unlike the text set above.
TEST(CodecCollections, KeepsListsInOrderWithDuplicates) {
  // The 15 and 16 cases pin the header boundary. Fifteen elements fit the one-byte header 0x9f,
  // while sixteen need the three-byte array 16 header with count 00 10.
  check_all(t_str_list, {
      {"order and duplicates kept", texts({"b", "a", "b", ""}), ok(texts({"b", "a", "b", ""}))},
      {"15 items take a fixarray", A(15) + repeat(S("a"), 15), ok(H("9f") + repeat(H("a1 61"), 15))},
      {"16 items take array 16", A(16) + repeat(S("a"), 16), ok(H("dc 00 10") + repeat(H("a1 61"), 16))},
      {"element error", arr({S("a"), kNil}), err("invalid type: unit value, expected a string")},
      {"not a sequence", S("a"), err("invalid type: string \"a\", expected a sequence")},
  });
}

// List types used only by the next test; t_str_lists nests t_str_list to cover a list of lists.
constexpr Type t_i32_list{K::List, &t_i32}, t_i64_list{K::List, &t_i64}, t_f32_list{K::List, &t_f32},
    t_f64_list{K::List, &t_f64}, t_str_lists{K::List, &t_str_list};

// The rows show integers rewritten in their smallest form: an int32 -1 becomes ff and an int16 200
// becomes cc c8. Floats are converted to the element's width, so an f64 0.5 is written as f32 in
// t_f32_list, and an f32 0.5 as f64 in t_f64_list.
TEST(CodecCollections, WritesListsOfEachElementType) {
  // One unnamed row; `want` is hex text compared with show() after the "ok: " prefix, not raw
  // bytes.
  struct L {
    const Type* t;
    std::string input;
    std::string want;
  };
  const L cases[] = {
      {&t_i32_list, H("90"), "90"},
      {&t_str_lists, H("90"), "90"},
      {&t_i32_list, arr({H("d2 ff ff ff ff"), H("d1 00 c8")}), "92 ff cc c8"},
      {&t_i64_list, arr({H("d3 ff ff ff ff ff ff ff ff"), U(200)}), "92 ff cc c8"},
      {&t_u8_list, arr({U(0), U(127), U(128)}), "93 00 7f cc 80"},
      {&t_f32_list, arr({F64(0.5)}), "91 ca 3f 00 00 00"},
      {&t_f64_list, arr({F32(0.5f)}), "91 cb 3f e0 00 00 00 00 00 00"},
      {&t_str_lists, arr({texts({"a"}), texts({})}), "92 91 a1 61 90"},
  };
  // The rows have no names, so a failing expectation prints the input in hex instead.
  for (const L& c : cases) EXPECT_EQ(run(*c.t, c.input).show(), "ok: " + c.want) << hex(c.input);
}

TEST(CodecCollections, BoundedListsCheckTheCountBeforeAnyElement) {
  // n_texts builds an array header for n elements, then n - 1 copies of the text "x", then `last`.
  // This lets the final element be made the wrong kind while the count stays as given.
  auto n_texts = [](std::size_t n, const std::string& last) {
    std::string s = A(n);
    for (std::size_t i = 0; i + 1 < n; ++i) s += S("x");
    return s + last;
  };
  // The 65-element input ends in the integer 5, yet the error is about the count, so the count is
  // checked before any element is read. With 64 elements and the same last element, the element
  // type error appears instead. Nil and map inputs get a type error that names the cap.
  check_all(t_cap64, {
      {"exactly the cap", n_texts(64, S("y")), ok(n_texts(64, S("y")))},
      {"one over the cap, with a number among them", n_texts(65, U(5)), err("collection exceeds 64 items")},
      {"empty", H("90"), ok(H("90"))},
      {"nil", kNil, err("invalid type: unit value, expected an array containing at most 64 items")},
      {"map", H("80"), err("invalid type: map, expected an array containing at most 64 items")},
      {"an element that is not text", n_texts(64, U(5)), err("invalid type: integer `5`, expected a string")},
      {"duplicates and empty texts stay", texts({"b", "", "b"}), ok(texts({"b", "", "b"}))},
  });
  // With a cap of 3, four nils fail on the count alone. Three texts keep their order "c", "b",
  // "a", because bounded lists are not sorted.
  check_all(t_cap3, {
      {"four elements of any kind", arr({kNil, kNil, kNil, kNil}), err("collection exceeds 3 items")},
      {"three", texts({"c", "b", "a"}), ok(texts({"c", "b", "a"}))},
  });
}

TEST(CodecCollections, ReadsTuplesAndArraysOfFixedLength) {
  // t_pair is a tuple of text and f64, and an integer 2 in the float slot is written as f64 2.0.
  // Inputs that are too short report "expected a tuple of size 2", while inputs that are too long
  // report "expected 2 elements in sequence", so the two length errors differ.
  check_all(t_pair, {
      {"text and float", arr({S("a"), F64(1.5)}), ok(H("92 a1 61 cb 3f f8 00 00 00 00 00 00"))},
      {"integer into the float", arr({S("a"), U(2)}), ok(H("92 a1 61 cb 40 00 00 00 00 00 00 00"))},
      {"too short", arr({S("a")}), err("invalid length 1, expected a tuple of size 2")},
      {"empty", H("90"), err("invalid length 0, expected a tuple of size 2")},
      {"too long", arr({S("a"), F64(1.5), kNil}), err("invalid length 3, expected 2 elements in sequence")},
      {"element error", arr({U(1), F64(1.5)}), err("invalid type: integer `1`, expected a string")},
      {"not a sequence", H("80"), err("invalid type: map, expected a tuple of size 2")},
  });
  // t_quad is a fixed array of four u8, and 255 is written with the cc prefix. Short and long
  // inputs give the same split of messages as the tuple, and a bin value is not accepted as an
  // array.
  check_all(t_quad, {
      {"four bytes", arr({U(1), U(2), U(3), U(255)}), ok(H("94 01 02 03 cc ff"))},
      {"three", arr({U(1), U(2), U(3)}), err("invalid length 3, expected an array of length 4")},
      {"five", arr({U(1), U(2), U(3), U(4), U(5)}), err("invalid length 5, expected 4 elements in sequence")},
      {"bin", B("abcd"), err("invalid type: byte array, expected an array of length 4")},
  });
}

// ------------------------------------------------------------ scalars

TEST(CodecScalars, ChecksIntegerWidthsAndSigns) {
  struct IntCase {
    const Type* t;
    std::string input;
    Want want;
  };
  // A value is accepted when it fits the target type, whatever encoding width or signed form the
  // input used. For example, a uint64-encoded 7 read as u8 writes 07, and an int8 5 writes 05.
  // Floats, booleans, text and nil never convert to integers. Error texts print the value in
  // decimal, so cd 01 2c is shown as 300.
  const IntCase cases[] = {
      {&t_u8, U(255), ok(H("cc ff"))},
      {&t_u8, H("cd 01 2c"), err("invalid value: integer `300`, expected u8")},
      {&t_u8, I(-1), err("invalid value: integer `-1`, expected u8")},
      {&t_u8, H("d0 05"), ok(H("05"))},
      {&t_u8, H("cf 00 00 00 00 00 00 00 07"), ok(H("07"))},
      {&t_u8, F64(1.0), err("invalid type: floating point `1.0`, expected u8")},
      {&t_u8, kTrue, err("invalid type: boolean `true`, expected u8")},
      {&t_u8, S("1"), err("invalid type: string \"1\", expected u8")},
      {&t_u16, U(65535), ok(H("cd ff ff"))},
      {&t_u16, U(65536), err("invalid value: integer `65536`, expected u16")},
      {&t_u32, U(4294967295u), ok(H("ce ff ff ff ff"))},
      {&t_u32, U(4294967296u), err("invalid value: integer `4294967296`, expected u32")},
      {&t_u64, H("cf ff ff ff ff ff ff ff ff"), ok(H("cf ff ff ff ff ff ff ff ff"))},
      {&t_u64, I(-1), err("invalid value: integer `-1`, expected u64")},
      {&t_u64, kNil, err("invalid type: unit value, expected u64")},
      {&t_usize, I(-2), err("invalid value: integer `-2`, expected usize")},
      {&t_usize, F32(1.0f), err("invalid type: floating point `1.0`, expected usize")},
      {&t_i8, I(-128), ok(H("d0 80"))},
      {&t_i8, U(128), err("invalid value: integer `128`, expected i8")},
      {&t_i8, I(-129), err("invalid value: integer `-129`, expected i8")},
      {&t_i16, I(-32769), err("invalid value: integer `-32769`, expected i16")},
      {&t_i32, U(2147483648u), err("invalid value: integer `2147483648`, expected i32")},
      {&t_i32, H("d1 00 c8"), ok(H("cc c8"))},  // non-negative values take the unsigned forms
      {&t_i64, H("cf ff ff ff ff ff ff ff ff"), err("invalid value: integer `18446744073709551615`, expected i64")},
      {&t_i64, H("d3 80 00 00 00 00 00 00 00"), ok(H("d3 80 00 00 00 00 00 00 00"))},
      {&t_i64, S("x"), err("invalid type: string \"x\", expected i64")},
  };
  for (const IntCase& c : cases) {
    // Each row is run directly rather than through check(), because the rows carry no name.
    const Outcome o = run(*c.t, c.input);
    EXPECT_EQ(o.show(), c.want.show()) << "input " << hex(c.input);
  }
}

TEST(CodecScalars, WritesIntegersInTheirSmallestForm) {
  struct W { std::string input; std::string want; };
  // For t_u64: 127 is written as a positive fixint, 128..255 with cc, up to 65535 with cd, up to
  // 4294967295 with ce, and larger values with cf. This holds however wide the input form was.
  const W unsigned_cases[] = {
      {H("cf 00 00 00 00 00 00 00 7f"), "7f"}, {U(128), "cc 80"}, {U(255), "cc ff"}, {U(256), "cd 01 00"},
      {U(65535), "cd ff ff"}, {U(65536), "ce 00 01 00 00"}, {U(4294967295u), "ce ff ff ff ff"},
      {U(4294967296u), "cf 00 00 00 01 00 00 00 00"},
  };
  for (const W& c : unsigned_cases) EXPECT_EQ(run(t_u64, c.input).show(), "ok: " + c.want);
  // For t_i64: -1 and -32 fit negative fixints, -33 needs d0, -129 needs d1, -32769 needs d2, and
  // values below the int32 range need d3. A non-negative int64 200 takes the unsigned form cc c8.
  const W signed_cases[] = {
      {H("d3 ff ff ff ff ff ff ff ff"), "ff"}, {I(-32), "e0"}, {I(-33), "d0 df"}, {I(-128), "d0 80"},
      {I(-129), "d1 ff 7f"}, {I(-32768), "d1 80 00"}, {I(-32769), "d2 ff ff 7f ff"},
      {I(-2147483649LL), "d3 ff ff ff ff 7f ff ff ff"}, {H("d3 00 00 00 00 00 00 00 c8"), "cc c8"},
  };
  for (const W& c : signed_cases) EXPECT_EQ(run(t_i64, c.input).show(), "ok: " + c.want);
}

TEST(CodecScalars, KeepsFloatWidths) {
  // t_f64 keeps the f64 form even for an integral 1.0, and it keeps the sign bit of -0.0. The f32
  // 0.1 is widened exactly, so the low mantissa bytes are zero. Integers of either sign become
  // floats, NaN bits are kept, and text and nil are refused.
  check_all(t_f64, {
      {"1.0 stays a float", F64(1.0), ok(H("cb 3f f0 00 00 00 00 00 00"))},
      {"negative zero", F64(-0.0), ok(H("cb 80 00 00 00 00 00 00 00"))},
      {"f32 widened exactly", F32(0.1f), ok(H("cb 3f b9 99 99 a0 00 00 00"))},
      {"unsigned integer", U(3), ok(H("cb 40 08 00 00 00 00 00 00"))},
      {"negative integer", I(-1), ok(H("cb bf f0 00 00 00 00 00 00"))},
      {"NaN kept", H("cb 7f f8 00 00 00 00 00 00"), ok(H("cb 7f f8 00 00 00 00 00 00"))},
      {"text", S("1.0"), err("invalid type: string \"1.0\", expected f64")},
      {"nil", kNil, err("invalid type: unit value, expected f64")},
  });
  // t_f32 narrows the f64 1.5 to ca 3f c0 00 00 and converts integers, but refuses booleans.
  check_all(t_f32, {
      {"0.5", F32(0.5f), ok(H("ca 3f 00 00 00"))},
      {"from f64", F64(1.5), ok(H("ca 3f c0 00 00"))},
      {"integer", U(2), ok(H("ca 40 00 00 00"))},
      {"boolean", kTrue, err("invalid type: boolean `true`, expected f32")},
  });
}

TEST(CodecScalars, ReadsTextsAndBooleans) {
  // These two lengths sit on either side of the fixstr limit: 31 bytes take the one-byte header
  // bf, while 32 need str 8 with the header d9 20.
  const std::string s31(31, 'a'), s32(32, 'a');
  // Text is accepted from str or bin when the bytes are valid UTF-8 and is always written as str
  // with the smallest header. Invalid UTF-8 in a str is reported as a byte array. Floats in
  // messages print at their double value: f32 0.1 becomes 0.10000000149011612, 1e21 is printed in
  // full with ".0", and infinity prints as "inf". An extension value is reported as a newtype
  // struct.
  check_all(t_str, {
      {"31 bytes", S(s31), ok(H("bf") + s31)},
      {"32 bytes", S(s32), ok(H("d9 20") + s32)},
      {"empty", S(""), ok(H("a0"))},
      {"str 8 holding a short text", H("d9 01 61"), ok(H("a1 61"))},
      {"bin of UTF-8", B("h\xc3\xa9"), ok(S("h\xc3\xa9"))},
      {"bin of invalid UTF-8", B("\xff"), err("invalid value: byte array, expected a string")},
      {"str of invalid UTF-8", H("a1 ff"), err("invalid value: byte array, expected a string")},
      {"nil", kNil, err("invalid type: unit value, expected a string")},
      {"integer", U(5), err("invalid type: integer `5`, expected a string")},
      {"sequence", H("90"), err("invalid type: sequence, expected a string")},
      {"f64 2.0", F64(2.0), err("invalid type: floating point `2.0`, expected a string")},
      {"f32 0.1", F32(0.1f), err("invalid type: floating point `0.10000000149011612`, expected a string")},
      {"f64 1e21", F64(1e21), err("invalid type: floating point `1000000000000000000000.0`, expected a string")},
      {"negative zero", F64(-0.0), err("invalid type: floating point `-0.0`, expected a string")},
      {"infinity", F64(std::numeric_limits<double>::infinity()), err("invalid type: floating point `inf`, expected a string")},
      {"map", H("80"), err("invalid type: map, expected a string")},
      {"extension", H("c7 00 01"), err("invalid type: newtype struct, expected a string")},
  });
  // Only the two boolean bytes are accepted; the integer 1 is not taken as true.
  check_all(t_bool, {
      {"true", kTrue, ok(kTrue)},
      {"false", kFalse, ok(kFalse)},
      {"integer", U(1), err("invalid type: integer `1`, expected a boolean")},
      {"nil", kNil, err("invalid type: unit value, expected a boolean")},
  });
  // Nil is read as absent and written back as nil. Any other value must be valid text, and the
  // error names a string rather than an option.
  check_all(t_opt_str, {
      {"nil is absent", kNil, ok(kNil)},
      {"present", S("x"), ok(S("x"))},
      {"wrong kind", U(1), err("invalid type: integer `1`, expected a string")},
  });
}

// ------------------------------------------------------------ byte kinds

TEST(CodecBytes, BytePayloadsAreBinAndListsOfU8AreArrays) {
  // b256 holds each byte value from 0 to 255 once. At 256 bytes it needs the bin 16 header c5 01
  // 00 instead of bin 8.
  const std::string b256 = [] { std::string s; for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i)); return s; }();
  // t_bin accepts bin, a str taken byte for byte without a UTF-8 check, or an array whose elements
  // each pass the u8 checks, and it always writes bin.
  check_all(t_bin, {
      {"bin", B("\x01\xff"), ok(H("c4 02 01 ff"))},
      {"array of u8", arr({U(1), U(255)}), ok(H("c4 02 01 ff"))},
      {"text taken byte for byte", S("hi"), ok(H("c4 02 68 69"))},
      {"str of invalid UTF-8", H("a1 ff"), ok(H("c4 01 ff"))},
      {"empty", B(""), ok(H("c4 00"))},
      {"256 bytes", B(b256), ok(H("c5 01 00") + b256)},
      {"element past 255", arr({U(1), U(256)}), err("invalid value: integer `256`, expected u8")},
      {"negative element", arr({I(-1)}), err("invalid value: integer `-1`, expected u8")},
      {"non-integer element", arr({S("a")}), err("invalid type: string \"a\", expected u8")},
      {"boolean", kTrue, err("invalid type: boolean `true`, expected byte array")},
      {"nil", kNil, err("invalid type: unit value, expected byte array")},
  });
  // The array 16 header carries count 256, followed by each integer from 0 to 255 in canonical
  // form. Because of this, the expected output equals the input.
  std::string list256 = H("dc 01 00");
  for (int i = 0; i < 256; ++i) list256 += U(static_cast<std::uint64_t>(i));
  // A list of u8 stays an array on output, and a bin input is refused as not being a sequence.
  check_all(t_u8_list, {
      {"array", arr({U(1), U(255)}), ok(H("92 01 cc ff"))},
      {"0, 127, 128", arr({U(0), U(127), U(128)}), ok(H("93 00 7f cc 80"))},
      {"empty", H("90"), ok(H("90"))},
      {"256 elements", list256, ok(list256)},
      {"bin", B("\x01"), err("invalid type: byte array, expected a sequence")},
      {"element past 255", arr({U(256)}), err("invalid value: integer `256`, expected u8")},
      {"non-integer element", arr({kNil}), err("invalid type: unit value, expected u8")},
  });
}

TEST(CodecBytes, RecordBytesHoldAtMostOneMebibyte) {
  // The limit is 1 << 20 = 1,048,576 bytes.
  constexpr std::size_t kMiB = 1u << 20;
  // A bin 32 header with count 00 10 00 00, which is 1,048,576, followed by exactly that many
  // bytes.
  const std::string exact = H("c6 00 10 00 00") + std::string(kMiB, 'r');
  // Same as `exact` but with a count and payload one byte longer, which must be refused.
  const std::string over = H("c6 00 10 00 01") + std::string(kMiB + 1, 'r');
  // The array 32 count is one over the limit. The error is the size limit rather than a u8 error
  // on the first nil, so the count is checked before the elements.
  std::string many_nils = H("dd 00 10 00 01");  // 1,048,577 elements, none of them a byte
  many_nils.append(kMiB + 1, '\xc0');
  check_all(t_record_bytes, {
      {"exactly 1 MiB", exact, ok(exact)},
      {"one byte more", over, err("record exceeds the 1 MiB contract limit")},
      {"too many elements, refused before any is read", many_nils, err("record exceeds the 1 MiB contract limit")},
      {"array [1, 2, 255]", arr({U(1), U(2), U(255)}), ok(H("c4 03 01 02 ff"))},
      {"[256]", arr({U(256)}), err("invalid value: integer `256`, expected u8")},
      {"[-1]", arr({I(-1)}), err("invalid value: integer `-1`, expected u8")},
      {"[nil]", arr({kNil}), err("invalid type: unit value, expected u8")},
      {"text", S("a"), err("invalid type: string \"a\", expected at most 1 MiB of record bytes")},
      {"str of invalid UTF-8 is bytes", H("a1 ff"), ok(H("c4 01 ff"))},
      {"map", H("80"), err("invalid type: map, expected at most 1 MiB of record bytes")},
  });
}

// ------------------------------------------------------------ canonical scalars

TEST(CodecCanonical, IdentifiersUseOneAlphabetAndALimit) {
  // With n = 255, a text of 255 bytes passes, and at 256 bytes the label from the declaration
  // appears in the range message.
  check_all(t_tenant_id, {
      {"255 bytes", S(std::string(255, 't')), ok(S(std::string(255, 't')))},
      {"256 bytes", S(std::string(256, 't')), err("tenant id must contain 1..=255 bytes")},
  });
  // The accepted alphabet here is ASCII letters, digits and # - . / : @ _. The non-ASCII case is
  // 2,000 bytes (1,000 copies of a two-byte letter) and gets the length error, so length is
  // checked first. Only str is accepted; a bin of ASCII is refused. The empty text fails the lower
  // bound of 1.
  check_all(t_resource_id, {
      {"whole alphabet", S("AZaz09#-./:@_"), ok(S("AZaz09#-./:@_"))},
      {"1024 bytes", S(std::string(1024, 'r')), ok(S(std::string(1024, 'r')))},
      {"1025 bytes", S(std::string(1025, 'r')), err("resource id must contain 1..=1024 bytes")},
      {"empty", S(""), err("resource id must contain 1..=1024 bytes")},
      {"space", S("a b"), err("resource id must use the canonical ASCII identifier alphabet")},
      {"plus", S("a+b"), err("resource id must use the canonical ASCII identifier alphabet")},
      {"equals", S("a=b"), err("resource id must use the canonical ASCII identifier alphabet")},
      {"non-ASCII letter", S("caf\xc3\xa9"), err("resource id must use the canonical ASCII identifier alphabet")},
      {"length before alphabet", S([] { std::string s; for (int i = 0; i < 1000; ++i) s += "\xc3\xa9"; return s; }()),
       err("resource id must contain 1..=1024 bytes")},
      {"bin of ASCII", B("abc"), err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {"integer", U(5), err("invalid type: integer `5`, expected a canonical resource id containing at most 1024 bytes")},
      {"nil", kNil, err("invalid type: unit value, expected a canonical resource id containing at most 1024 bytes")},
  });
  // The optional wrapper takes nil as absent. An empty text still goes through the identifier
  // checks and fails on length.
  check_all(t_opt_resource_id, {
      {"nil is absent", kNil, ok(kNil)},
      {"present", S("r-1"), ok(S("r-1"))},
      {"empty text", S(""), err("resource id must contain 1..=1024 bytes")},
  });
}

TEST(CodecCanonical, DecimalIntegersHaveOneSpelling) {
  // The bounds are 2^127 - 1 and -2^127, the i128 range, and accepted text is written back
  // unchanged.
  const char* accepted[] = {"0", "-1", "5", "170141183460469231731687303715884105727",
                            "-170141183460469231731687303715884105728"};
  for (const char* t : accepted) EXPECT_EQ(run(t_canon_int, S(t)).show(), "ok: " + hex(S(t))) << t;
  // Refused spellings include negative zero, explicit plus signs, leading zeros, empty text, a
  // lone sign, exponents, surrounding blanks and one past each i128 bound.
  const char* refused[] = {"-0", "+0", "+5", "007", "05", "00", "", "-", "+", "1e3", " 5", "5 ",
                           "170141183460469231731687303715884105728", "-170141183460469231731687303715884105729"};
  // The error text appends the input verbatim, so the empty case ends right after the colon and
  // blank.
  for (const char* t : refused)
    EXPECT_EQ(run(t_canon_int, S(t)).show(), std::string("error: not a canonical decimal i128: ") + t) << t;
  // The value must be text; a bin holding UTF-8 digits is accepted and written as str.
  check_all(t_canon_int, {
      {"integer", U(5), err("invalid type: integer `5`, expected a string")},
      {"bin of UTF-8", B("12"), ok(S("12"))},
  });
}

TEST(CodecCanonical, DigestsAreLowercaseHexText) {
  const std::string digits(64, 'a');
  // `mixed` uses all sixteen lowercase digits, four times over.
  const std::string mixed = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  // t_hex32 needs exactly 64 lowercase hexadecimal characters. Upper case, a short text and the
  // sha256: prefix all give the kHex32Error text, while raw bytes and integers get a type error
  // instead.
  check_all(t_hex32, {
      {"64 lowercase digits", S(mixed), ok(S(mixed))},
      {"upper case", S(std::string(64, 'A')), err(std::string(ov::mp::kHex32Error))},
      {"63 digits", S(std::string(63, 'a')), err(std::string(ov::mp::kHex32Error))},
      {"with the sha256: prefix", S("sha256:" + digits), err(std::string(ov::mp::kHex32Error))},
      {"32 raw bytes", B(std::string(32, '\x11')), err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {"integer", U(1), err("invalid type: integer `1`, expected exactly 64 lowercase hexadecimal characters")},
  });
  // t_sem_digest requires the prefix "sha256:" exactly, in lower case, followed by 64 lowercase
  // digits. A bin holding that text is written back as str. "sha" is too short even for the
  // prefix, so it reports the prefix error, and the prefix is checked before the digits.
  check_all(t_sem_digest, {
      {"prefix and digits", S("sha256:" + mixed), ok(S("sha256:" + mixed))},
      {"bin holding the text", B("sha256:" + mixed), ok(S("sha256:" + mixed))},
      {"one upper-case digit", S("sha256:A" + std::string(63, 'a')),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {"63 digits", S("sha256:" + std::string(63, 'a')), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {"prefix in upper case", S("SHA256:" + digits), err("semantic digest must start with 'sha256:'")},
      {"short", S("sha"), err("semantic digest must start with 'sha256:'")},
      {"integer", U(1), err("invalid type: integer `1`, expected a string")},
  });
}

}  // namespace
}  // namespace ov::codec
