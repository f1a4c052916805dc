// The codec's byte-stream switch (`Ctx::stream`) on small test-only
// declarations, and the capped writer sink that bounds the canonical batch.
#include <gtest/gtest.h>

#include <string>

#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
using namespace ov::codec;

// Test-only records. Pair reads a u8 a and a text b. PairMapOnly has the same fields plus
// kDenyUnknown, and the cases below show it taking only a map.
constexpr Field kPairFields[] = {{"a", &t_u8}, {"b", &t_str}};
constexpr Record kPair{"Pair", {}, kPairFields};
constexpr Type t_pair = record_type(kPair);
constexpr Record kPairMapOnly{"PairMapOnly", {}, kPairFields, kDenyUnknown};
constexpr Type t_pair_map_only = record_type(kPairMapOnly);
// t_two is a tuple of two u8. t_capped is a list of u8 whose n of 3 is its item cap, as the error
// text "at most 3 items" shows. t_open is the same list without a cap.
constexpr const Type* kTwo[] = {&t_u8, &t_u8};
constexpr Type t_two{.k = K::Tuple, .subs = kTwo};
constexpr Type t_capped{.k = K::List, .sub = &t_u8, .n = 3};
constexpr Type t_open{.k = K::List, .sub = &t_u8};

// Each case gives two outcomes. The buffered intake refuses a bin wherever a record, tuple or list
// is expected. The stream intake reads the bin as a sequence of its bytes, each an unsigned
// integer, so the usual sequence checks apply. In the first case byte 0x78 ('x') fails as Pair's
// text b, and an empty bin fails Pair's two-element length.
TEST(SqlSourceStreamSwitch, ReadsBinsAsListsOfTheirBytes) {
  check_two_way_all(t_pair, {
      {"a record from a bin", B("\x05" "x"), err("invalid type: byte array, expected struct Pair"),
       err("invalid type: integer `120`, expected a string")},
      {"an empty bin", B(""), err("invalid type: byte array, expected struct Pair"),
       err("invalid length 0, expected struct Pair with 2 elements")},
  });
  check_two_way_all(t_pair_map_only, {
      {"a bin where only a map is taken", B("ab"), err("invalid type: byte array, expected struct PairMapOnly"),
       err("invalid type: sequence, expected struct PairMapOnly")},
  });
  // A tuple read from a bin takes its first two bytes and never looks at the third. A real
  // three-element array is refused by both intakes, each with its own wording.
  check_two_way_all(t_two, {
      {"a tuple from a bin, extra bytes not looked at", B("\x01\x02\x03"),
       err("invalid type: byte array, expected a tuple of size 2"), ok(arr({U(1), U(2)}))},
      {"three elements", arr({U(1), U(2), U(3)}), err("invalid length 3, expected 2 elements in sequence"),
       err("array had incorrect length, expected 2")},
  });
  // The cap applies to a bin exactly as to an array: three bytes fit under the cap of 3, and four
  // give the collection error.
  check_two_way_all(t_capped, {
      {"a bin within the cap", B("\x01\x02\x03"), err("invalid type: byte array, expected an array containing at most 3 items"),
       ok(arr({U(1), U(2), U(3)}))},
      {"a bin past the cap", B("\x01\x02\x03\x04"),
       err("invalid type: byte array, expected an array containing at most 3 items"), err("collection exceeds 3 items")},
  });
  check_two_way_all(t_open, {
      {"an uncapped list from a bin", B("\x07\x08"), err("invalid type: byte array, expected a sequence"),
       ok(arr({U(7), U(8)}))},
  });
}

// For field indexes, the buffered intake refuses a uint 16 key but takes fixint and uint 64 keys;
// the stream intake takes every unsigned width shown. A signed key (int 8, 0xd0) is refused by
// both.
TEST(SqlSourceStreamSwitch, TakesIndexesOfAnyUnsignedWidth) {
  const std::string pair = map({{S("a"), U(1)}, {S("b"), S("x")}});
  check_two_way_all(t_pair, {
      {"uint 16 and uint 32 keys", map({{H("cd 00 00"), U(1)}, {H("ce 00 00 00 01"), S("x")}}),
       err("invalid type: integer `0`, expected field identifier"), ok(pair)},
      {"fixint and uint 64 keys", map({{U(0), U(1)}, {H("cf 00 00 00 00 00 00 00 01"), S("x")}}), ok(pair), ok(pair)},
      {"a signed key never counts", map({{H("d0 00"), U(1)}}), err("invalid type: integer `0`, expected field identifier"),
       err("invalid type: integer `0`, expected field identifier")},
  });
}

// For a str holding invalid UTF-8, the buffered intake treats the value as a byte array: a value
// error where text is expected, a type error where a u8 is expected. The stream intake reports the
// bad sequence with its byte index, 1 for a2 61 ff and 0 for a1 ff.
TEST(SqlSourceStreamSwitch, ReportsInvalidUtf8WhereTheReaderWantsNoBytes) {
  check_two_way_all(t_pair, {
      {"a text of invalid UTF-8", map({{S("a"), U(1)}, {S("b"), H("a2 61 ff")}}),
       err("invalid value: byte array, expected a string"),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 1")},
      {"an integer as a str of invalid UTF-8", map({{S("a"), H("a1 ff")}}), err("invalid type: byte array, expected u8"),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0")},
  });
  // Where the type expects bytes, both intakes take a str of invalid UTF-8 and write it back as a
  // bin of the same bytes.
  check_two_way_all(t_bin, {{"bytes take it", H("a1 ff"), ok(B("\xff")), ok(B("\xff"))}});
  check_two_way_all(t_record_bytes, {{"record bytes take it", H("a2 ff fe"), ok(B("\xff\xfe")), ok(B("\xff\xfe"))}});
}

// Writer(n) caps its output at n bytes. A write that would cross the cap sets failed and adds none
// of its own bytes, and once failed, no later write adds anything. A str is written as a header
// and then a payload, and each part is checked on its own.
TEST(SqlSourceCappedWriter, TakesExactlyItsCapAndRefusesTheWriteThatCrossesIt) {
  // A str of 3 bytes is a 1-byte header and a 3-byte payload: 4 bytes.
  ov::mp::Writer exact(4);
  exact.str("abc");
  EXPECT_FALSE(exact.failed);
  EXPECT_EQ(exact.out, H("a3") + "abc");
  ov::mp::Writer short_by_one(3);
  short_by_one.str("abc");
  EXPECT_TRUE(short_by_one.failed);
  EXPECT_EQ(short_by_one.out, H("a3"));  // the header fit, the payload was refused whole
  // Nothing is appended after the first refusal, not even a write that would fit.
  short_by_one.nil();
  EXPECT_EQ(short_by_one.out, H("a3"));
  // Every kind of write is checked: a 9-byte integer into 8 bytes of room.
  ov::mp::Writer numbers(8);
  numbers.uint(UINT64_MAX);
  EXPECT_TRUE(numbers.failed);
  // The integer is one write and is refused before any of its bytes land, so the output stays
  // empty.
  EXPECT_TRUE(numbers.out.empty());
  ov::mp::Writer headers(2);
  // 16 is the first count past what a fixmap can hold, so the header grows to three bytes and a
  // cap of 2 cannot take it.
  headers.map_header(16);  // 0xde and two bytes
  EXPECT_TRUE(headers.failed);
}

// Reads a one-row batch mixing a float32 vector, JSON bytes, a negative integer and a 300-byte
// text, so several header widths appear. It is written once uncapped and then with caps of exactly
// that size and one byte less: the exact cap must give identical bytes, and the shorter cap must
// fail with less output.
TEST(SqlSourceCappedWriter, WritesTheSameBytesAsTheGrowingBuffer) {
  namespace sql = ov::protocol::sql_source;
  const std::string rows = arr({arr({cell("finite_vector", arr({F32(1.0f), F32(-2.5f)})), cell("json", B("[1, {\"b\":0,\"a\":1}]")),
                                     cell("int", I(-70000)), cell("text", S(std::string(300, 't')))})});
  ov::mp::Reader r(rows);
  ov::mp::Value v;
  Ctx c;
  Node n;
  // The rows are decoded first as a generic MessagePack value and then read as the source-rows
  // type; on failure the reader's error text is printed.
  ASSERT_TRUE(ov::mp::decode_value(r, v, c.err));
  ASSERT_TRUE(read(sql::t_sql_source_rows, v, n, c)) << c.err.text;
  // A Writer built with no argument grows without a cap. Its output length sets the caps used
  // next.
  ov::mp::Writer growing;
  write(growing, n);
  ov::mp::Writer capped(growing.out.size());
  write(capped, n);
  EXPECT_FALSE(capped.failed);
  EXPECT_EQ(hex(capped.out), hex(growing.out));
  // One byte short, some write must cross the cap, so failed is set and the output stops short of
  // the full length.
  ov::mp::Writer one_short(growing.out.size() - 1);
  write(one_short, n);
  EXPECT_TRUE(one_short.failed);
  EXPECT_LT(one_short.out.size(), growing.out.size());
}

}  // namespace
