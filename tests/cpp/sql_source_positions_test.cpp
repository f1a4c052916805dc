// Cursor positions: both readers, the canonical writing, and the two rules that
// batch validation applies (a bounded opaque token; a position that advances
// its expected previous one).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
namespace sql = ov::protocol::sql_source;
using sql::t_cursor_position;

// This is the tail of the refusal message for a position map key that is neither an accepted field
// name nor an accepted index.
const std::string kKeys = "\"kind\", \"value\", or other ignored fields";
// This is the expectation text for every refusal of an opaque payload.
const std::string kOpaqueExp = "struct variant CursorPosition::Opaque";

TEST(SqlSourcePositions, WriteTheWorkedExamples) {
  // The canonical encoding is a two-entry map with "kind" and then "value", the kind spelled as a
  // string and each integer in its shortest form. For example, 5 is the single byte 05, -1 is ff,
  // and 300 needs cd 01 2c. An opaque value is a nested map of cursor_type and value.
  check_both_all(t_cursor_position, {
      {"sequence 5", sequence(5), ok(H("82 a4 6b 69 6e 64 a8 73 65 71 75 65 6e 63 65 a5 76 61 6c 75 65 05"))},
      {"timestamp -1", position("timestamp_millis", I(-1)),
       ok(H("82 a4 6b 69 6e 64 b0") + "timestamp_millis" + H("a5 76 61 6c 75 65 ff"))},
      {"timestamp 300", position("timestamp_millis", U(300)),
       ok(H("82 a4 6b 69 6e 64 b0") + "timestamp_millis" + H("a5 76 61 6c 75 65 cd 01 2c"))},
      {"opaque", opaque("page", "abc"),
       ok(H("82 a4") + "kind" + H("a6") + "opaque" + H("a5") + "value" + H("82 ab") + "cursor_type" + H("a4") + "page" +
          H("a5") + "value" + H("a3") + "abc")},
  });
}

TEST(SqlSourcePositions, ReadEveryAcceptedForm) {
  const std::string seq7 = sequence(7);
  // Every accepted spelling below must produce the same canonical bytes. These include either key
  // order, the kind as a name or as index 0, fields as indexes 0 and 1, unknown keys skipped
  // whatever they hold (including "kinds"), a two-element array, a non-negative integer in another
  // form, and opaque texts sent as bin.
  check_both_all(t_cursor_position, {
      {"kind then value", map({{S("kind"), S("sequence")}, {S("value"), U(7)}}), ok(seq7)},
      {"value then kind", map({{S("value"), U(7)}, {S("kind"), S("sequence")}}), ok(seq7)},
      {"kind by index", map({{S("kind"), U(0)}, {S("value"), U(7)}}), ok(seq7)},
      {"keys 0 and 1", map({{U(1), U(7)}, {U(0), S("sequence")}}), ok(seq7)},
      {"a skipped key holding an array", map({{S("kind"), S("sequence")}, {S("value"), U(7)}, {S("note"), arr({U(1)})}}),
       ok(seq7)},
      {"skipped keys everywhere", map({{S("a"), kNil}, {U(5), kTrue}, {S("kind"), S("sequence")}, {B("b"), kNil},
                                       {S("value"), U(7)}, {U(2), kNil}}),
       ok(seq7)},
      {"kinds is skipped", map({{S("kinds"), S("x")}, {S("kind"), S("sequence")}, {S("value"), U(7)}}), ok(seq7)},
      {"pair", arr({S("sequence"), U(7)}), ok(seq7)},
      {"sequence in a signed form", position("sequence", H("d3 00 00 00 00 00 00 00 07")), ok(seq7)},
      {"largest sequence", position("sequence", H("cf ff ff ff ff ff ff ff ff")),
       ok(position("sequence", H("cf ff ff ff ff ff ff ff ff")))},
      {"timestamp -1", position("timestamp_millis", I(-1)), ok(position("timestamp_millis", I(-1)))},
      {"timestamp in uint 64", position("timestamp_millis", H("cf 00 00 00 00 00 00 00 01")),
       ok(position("timestamp_millis", U(1)))},
      {"opaque with an extra key", position("opaque", map({{S("x"), U(1)}, {S("cursor_type"), S("page")}, {S("value"), S("abc")}})),
       ok(opaque("page", "abc"))},
      {"opaque by index keys", position("opaque", map({{U(1), S("abc")}, {U(0), S("page")}, {U(9), kNil}})),
       ok(opaque("page", "abc"))},
      {"opaque texts as bin", position("opaque", map({{S("cursor_type"), B("page")}, {S("value"), B("abc")}})),
       ok(opaque("page", "abc"))},
      {"opaque in a pair", arr({S("opaque"), map({{S("cursor_type"), S("page")}, {S("value"), S("abc")}})}),
       ok(opaque("page", "abc"))},
      {"opaque empty token decodes", opaque("page", ""), ok(opaque("page", ""))},
  });
}

TEST(SqlSourcePositions, RefuseMalformedPositions) {
  // Refusals name the first fault met in key order. A repeated field is reported even after both
  // fields were seen. A sequence must fit u64 and a timestamp i64. A numeric tag must be below 3
  // and in unsigned form, and a pair must have exactly two elements.
  check_both_all(t_cursor_position, {
      {"only kind", map({{S("kind"), S("sequence")}}), err("missing field `value`")},
      {"only value", map({{S("value"), U(7)}}), err("missing field `kind`")},
      {"empty map", H("80"), err("missing field `kind`")},
      {"only skipped keys", map({{S("x"), U(1)}}), err("missing field `kind`")},
      {"kind twice", map({{S("kind"), S("sequence")}, {S("kind"), S("sequence")}}), err("duplicate field `kind`")},
      {"value twice", map({{S("value"), U(1)}, {S("value"), U(1)}}), err("duplicate field `value`")},
      {"kind after both", map({{S("kind"), S("sequence")}, {S("value"), U(1)}, {S("kind"), S("sequence")}}),
       err("duplicate field `kind`")},
      {"sequence -1", position("sequence", I(-1)), err("invalid value: integer `-1`, expected u64")},
      {"sequence as text", position("sequence", S("1")), err("invalid type: string \"1\", expected u64")},
      {"timestamp past i64", position("timestamp_millis", H("cf ff ff ff ff ff ff ff ff")),
       err("invalid value: integer `18446744073709551615`, expected i64")},
      {"timestamp as a float", position("timestamp_millis", F64(1.0)),
       err("invalid type: floating point `1.0`, expected i64")},
      {"names are case-sensitive", position("Opaque", kNil),
       err("unknown variant `Opaque`, expected one of `sequence`, `timestamp_millis`, `opaque`")},
      {"tag 3", map({{S("kind"), U(3)}, {S("value"), U(1)}}),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"signed tag", map({{S("kind"), H("d0 00")}, {S("value"), U(1)}}),
       err("invalid type: integer `0`, expected variant identifier")},
      {"tag as nil", map({{S("kind"), kNil}}), err("invalid type: unit value, expected variant identifier")},
      {"key nil", map({{kNil, U(1)}}), err("invalid type: unit value, expected " + kKeys)},
      {"key -1", map({{I(-1), U(1)}}), err("invalid type: integer `-1`, expected " + kKeys)},
      {"key as a float", map({{F64(0.0), U(1)}}), err("invalid type: floating point `0.0`, expected " + kKeys)},
      {"empty pair", H("90"), err("invalid length 0, expected adjacently tagged enum CursorPosition")},
      {"one element", arr({S("sequence")}), err("invalid length 1, expected adjacently tagged enum CursorPosition")},
      {"not a position", U(5), err("invalid type: integer `5`, expected adjacently tagged enum CursorPosition")},
      {"opaque payload as a pair", arr({S("opaque"), texts({"page", "abc"})}),
       err("invalid type: sequence, expected " + kOpaqueExp)},
      {"opaque payload as text", position("opaque", S("x")), err("invalid type: string \"x\", expected " + kOpaqueExp)},
      {"opaque without cursor_type", position("opaque", map({{S("value"), S("abc")}})), err("missing field `cursor_type`")},
      {"opaque with nothing", position("opaque", H("80")), err("missing field `cursor_type`")},
      {"opaque without value", position("opaque", map({{S("cursor_type"), S("page")}})), err("missing field `value`")},
      {"opaque cursor_type twice", position("opaque", map({{S("cursor_type"), S("a")}, {U(0), S("b")}})),
       err("duplicate field `cursor_type`")},
      {"opaque key nil", position("opaque", map({{kNil, S("a")}})), err("invalid type: unit value, expected field identifier")},
      {"opaque cursor_type as a number", position("opaque", map({{S("cursor_type"), U(1)}})),
       err("invalid type: integer `1`, expected a string")},
      {"opaque value as bin of invalid UTF-8", position("opaque", map({{S("cursor_type"), S("p")}, {S("value"), B("\xff")}})),
       err("invalid value: byte array, expected a string")},
  });
}

TEST(SqlSourcePositions, FollowTheByteStreamRulesOnlyInTheByteStream) {
  // Each case has two expected outcomes, one per reader. In the second, a bin's bytes act as the
  // pair's elements: 01 07 gives timestamp 7, and a single byte gives length 1. Tags and keys in
  // uint 16 or uint 32 form are accepted there but refused in the first reader.
  const std::string bin_err = "invalid type: byte array, expected adjacently tagged enum CursorPosition";
  check_two_way_all(t_cursor_position, {
      {"bin 00 05 09", H("c4 03 00 05 09"), err(bin_err), ok(sequence(5))},
      {"bin 01 07", B("\x01\x07"), err(bin_err), ok(position("timestamp_millis", U(7)))},
      {"bin 02 07", B("\x02\x07"), err(bin_err), err("invalid type: integer `7`, expected " + kOpaqueExp)},
      {"bin 03 00", H("c4 02 03 00"), err(bin_err), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"bin of one byte", B(std::string(1, '\0')), err(bin_err),
       err("invalid length 1, expected adjacently tagged enum CursorPosition")},
      {"tag as uint 16", map({{S("kind"), H("cd 00 01")}, {S("value"), U(7)}}),
       err("invalid type: integer `1`, expected variant identifier"), ok(position("timestamp_millis", U(7)))},
      {"keys as uint 16 and uint 32", map({{H("cd 00 00"), S("sequence")}, {H("ce 00 00 00 01"), U(7)}}),
       err("invalid type: integer `0`, expected " + kKeys), ok(sequence(7))},
      {"skipped key as uint 16", map({{H("cd 00 09"), kNil}, {S("kind"), S("sequence")}, {S("value"), U(7)}}),
       err("invalid type: integer `9`, expected " + kKeys), ok(sequence(7))},
      {"three elements", arr({S("sequence"), U(7), U(8)}), err("invalid length 3, expected 2 elements in sequence"),
       err("array had incorrect length, expected 2")},
      {"opaque payload as a bin", position("opaque", B("ab")), err("invalid type: byte array, expected " + kOpaqueExp),
       err("invalid type: sequence, expected " + kOpaqueExp)},
      {"opaque key as uint 16 after the tag", position("opaque", map({{H("cd 00 00"), S("p")}, {S("value"), S("v")}})),
       err("invalid type: integer `0`, expected field identifier"), ok(opaque("p", "v"))},
      {"opaque key as uint 16 before the tag",
       map({{S("value"), map({{H("cd 00 00"), S("p")}, {S("value"), S("v")}})}, {S("kind"), S("opaque")}}),
       err("invalid type: integer `0`, expected field identifier"),
       err("invalid type: integer `0`, expected field identifier")},
      {"cursor type as a str of invalid UTF-8", position("opaque", map({{S("cursor_type"), H("a2 c3 28")}, {S("value"), S("v")}})),
       err("invalid value: byte array, expected a string"),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0")},
  });
}

// A position read from its canonical bytes.
ov::codec::Node read_position(const std::string& bytes, ov::codec::Ctx& c) {
  // The bytes are decoded into a MessagePack value and then read with the position schema.
  // Failures are recorded with EXPECT, so the returned node may be empty and the test continues.
  ov::mp::Reader r(bytes);
  ov::mp::Value v;
  ov::codec::Node n;
  EXPECT_TRUE(ov::mp::decode_value(r, v, c.err));
  EXPECT_TRUE(ov::codec::read(t_cursor_position, v, n, c)) << c.err.text;
  return n;
}

TEST(SqlSourcePositions, BoundTheOpaqueToken) {
  struct C {
    std::string name;
    std::string position;
    std::optional<std::string> want;
  };
  // check_position returns nullopt for an accepted position or the refusal message otherwise. Only
  // opaque positions are bounded: the token must be 1 to 1024 bytes, and the cursor type 1 to 1024
  // bytes from letters, digits and "#-./:@_". With both empty, the cursor type is reported, so it
  // is checked first.
  const std::string token_msg = "SQL source opaque position requires a bounded nonempty token";
  for (const C& c : std::initializer_list<C>{
           {"sequence", sequence(0), std::nullopt},
           {"timestamp", position("timestamp_millis", I(-5)), std::nullopt},
           {"opaque", opaque("page", "abc"), std::nullopt},
           {"token of 1024 bytes", opaque("page", std::string(1024, 't')), std::nullopt},
           {"token of 1025 bytes", opaque("page", std::string(1025, 't')), token_msg},
           {"empty token", opaque("page", ""), token_msg},
           {"cursor type of 1024 bytes", opaque(std::string(1024, 'c'), "t"), std::nullopt},
           {"cursor type of 1025 bytes", opaque(std::string(1025, 'c'), "t"), "resource id must contain 1..=1024 bytes"},
           {"empty cursor type before an empty token", opaque("", ""), "resource id must contain 1..=1024 bytes"},
           {"cursor type with a blank", opaque("a b", "t"), "resource id must use the canonical ASCII identifier alphabet"},
           {"cursor type with the whole alphabet", opaque("azAZ09#-./:@_", "t"), std::nullopt},
       }) {
    // Each case gets a fresh Ctx, so no error text carries over from an earlier case.
    ov::codec::Ctx ctx;
    EXPECT_EQ(sql::check_position(read_position(c.position, ctx)), c.want) << c.name;
  }
}

TEST(SqlSourcePositions, AdvanceOnlyWithinOneVariant) {
  struct C {
    std::string name;
    std::string position, previous;
    bool advances;
  };
  const std::string ts = "timestamp_millis";
  // A position advances only when it has the same variant as its previous one. Sequences must be
  // strictly greater as unsigned values, so 2^63 beats 1. Timestamps must be strictly greater as
  // signed values. An opaque position advances when its cursor type matches exactly (case counts)
  // and its token is nonempty and differs from the previous one, whatever their order.
  for (const C& c : std::initializer_list<C>{
           {"sequence 5 after 4", sequence(5), sequence(4), true},
           {"sequence 5 after 5", sequence(5), sequence(5), false},
           {"sequence 4 after 5", sequence(4), sequence(5), false},
           {"sequences compare unsigned", position("sequence", U(1ull << 63)), sequence(1), true},
           {"timestamp 0 after -1", position(ts, U(0)), position(ts, I(-1)), true},
           {"timestamp -1 after 0", position(ts, I(-1)), position(ts, U(0)), false},
           {"timestamps compare signed", position(ts, I(INT64_MIN)), position(ts, U(1)), false},
           {"opaque b after a", opaque("page", "b"), opaque("page", "a"), true},
           {"opaque a after b: tokens have no order", opaque("page", "a"), opaque("page", "b"), true},
           {"opaque b after b", opaque("page", "b"), opaque("page", "b"), false},
           {"opaque of another cursor type", opaque("page", "b"), opaque("Page", "a"), false},
           {"an empty token never advances", opaque("page", ""), opaque("page", "a"), false},
           {"a longer token differs", opaque("page", "ab"), opaque("page", "a"), true},
           {"opaque after a sequence", opaque("page", "b"), sequence(1), false},
           {"sequence after a timestamp", sequence(9), position(ts, U(1)), false},
       }) {
    ov::codec::Ctx ctx;
    // Both positions are read through one shared Ctx.
    EXPECT_EQ(sql::advances(read_position(c.position, ctx), read_position(c.previous, ctx)), c.advances) << c.name;
  }
}

}  // namespace
