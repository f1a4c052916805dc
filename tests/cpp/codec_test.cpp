// The record codec engine, exercised through small declarations made only for
// these tests (codec_test_declarations.hpp): records (keys, order of errors,
// sequence form, defaults and skip rules) and decoder errors passed through.
// Collections, scalars and byte kinds are in codec_values_test.cpp, the three
// enumeration forms in codec_enum_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "codec/codec.hpp"
#include "codec_test_declarations.hpp"
#include "codec_test_support.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// ------------------------------------------------------------ records

const std::string kTrioBytes = H("83 a1 61 01 a1 62 a1 78 a1 63 c0");  // {a: 1, b: "x", c: nil}

// Field a reads as u8 (300 is refused for it below), b as text and c as an optional integer. Keys
// may be text, bin, or a field index in the positive fixint, uint 8 or uint 64 forms. Every form
// writes back the declaration order a, b, c, and a bin value for b is written as text.
TEST(CodecRecord, ReadsTheMapFormAndWritesFieldsInDeclarationOrder) {
  check_all(t_trio, {
      {"declaration order", map({{S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}), ok(kTrioBytes)},
      {"reversed order", map({{S("c"), kNil}, {S("b"), S("x")}, {S("a"), U(1)}}), ok(kTrioBytes)},
      {"present optional", map({{S("c"), U(300)}, {S("a"), U(1)}, {S("b"), S("x")}}),
       ok(H("83 a1 61 01 a1 62 a1 78 a1 63 cd 01 2c"))},
      {"bin keys", map({{B("a"), U(1)}, {B("b"), S("x")}, {B("c"), kNil}}), ok(kTrioBytes)},
      {"positive fixint keys", map({{H("00"), U(1)}, {H("01"), S("x")}, {H("02"), kNil}}), ok(kTrioBytes)},
      {"uint 8 keys", map({{H("cc 00"), U(1)}, {H("cc 01"), S("x")}, {H("cc 02"), kNil}}), ok(kTrioBytes)},
      {"uint 64 keys", map({{H("cf 00 00 00 00 00 00 00 00"), U(1)}, {H("cf 00 00 00 00 00 00 00 01"), S("x")},
                           {H("cf 00 00 00 00 00 00 00 02"), kNil}}),
       ok(kTrioBytes)},
      {"text given as bin", map({{S("a"), U(1)}, {S("b"), B("x")}, {S("c"), kNil}}), ok(kTrioBytes)},
  });
}

// Only the key forms above count as identifiers. uint 16, uint 32 and int 8 are refused by form
// even when their value is a valid index, and negative, nil, boolean, float, array, map and
// extension keys are refused by type. An index in an accepted form but at 3 or above is out of
// range. Text names are case-sensitive, and invalid UTF-8 in a bin or str key is shown lossily.
TEST(CodecRecord, RefusesKeysOfOtherKinds) {
  // Puts the key under test second, after a valid a, so no earlier entry's error masks it.
  auto with_key = [](const std::string& key) {
    return map({{S("a"), U(1)}, {key, U(0)}, {S("b"), S("x")}, {S("c"), kNil}});
  };
  check_all(t_trio, {
      {"uint 16", with_key(H("cd 00 00")), err("invalid type: integer `0`, expected field identifier")},
      {"uint 32", with_key(H("ce 00 00 00 01")), err("invalid type: integer `1`, expected field identifier")},
      {"int 8 holding 0", with_key(H("d0 00")), err("invalid type: integer `0`, expected field identifier")},
      {"negative fixint", with_key(H("ff")), err("invalid type: integer `-1`, expected field identifier")},
      {"nil", with_key(kNil), err("invalid type: unit value, expected field identifier")},
      {"boolean", with_key(kTrue), err("invalid type: boolean `true`, expected field identifier")},
      {"float", with_key(F64(1.5)), err("invalid type: floating point `1.5`, expected field identifier")},
      {"array", with_key(H("90")), err("invalid type: sequence, expected field identifier")},
      {"map", with_key(H("80")), err("invalid type: map, expected field identifier")},
      {"extension", with_key(H("d4 01 00")), err("invalid type: newtype struct, expected field identifier")},
      {"index past the fields", with_key(H("03")),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {"uint 8 index past the fields", with_key(H("cc ff")),
       err("invalid value: integer `255`, expected field index 0 <= i < 3")},
      {"uint 64 index past the fields", with_key(H("cf 00 00 00 01 00 00 00 00")),
       err("invalid value: integer `4294967296`, expected field index 0 <= i < 3")},
      {"unknown text", with_key(S("zz")), err("unknown field `zz`, expected one of `a`, `b`, `c`")},
      {"names are case-sensitive", with_key(S("A")), err("unknown field `A`, expected one of `a`, `b`, `c`")},
      {"unknown bin shown lossily", with_key(B("z\xff")),
       err("unknown field `z\xef\xbf\xbd`, expected one of `a`, `b`, `c`")},
      {"str of invalid UTF-8 shown lossily", with_key(H("a2 7a ff")),
       err("unknown field `z\xef\xbf\xbd`, expected one of `a`, `b`, `c`")},
  });
}

// The expected-names part of the message depends on the field count: a single name, two joined by
// or, or a list after one of.
TEST(CodecRecord, ListsExpectedNamesByCount) {
  check(t_one, {"one field", map({{S("x"), U(0)}}), err("unknown field `x`, expected `op`")});
  check(t_two, {"two fields", map({{S("x"), U(0)}}), err("unknown field `x`, expected `a` or `b`")});
  check(t_trio, {"three fields", map({{S("x"), U(0)}}), err("unknown field `x`, expected one of `a`, `b`, `c`")});
}

// Entries are handled in arrival order and the first failure wins: an unknown key, a bad value or
// a duplicate. A duplicate is refused before its own value is read, yet the first occurrence's
// value is checked before the duplicate is met. Missing fields are reported only after every
// entry, first in declaration order. c, though its value is optional, must still be present as a
// key.
TEST(CodecRecord, ReportsEntriesInArrivalOrderThenMissingFieldsThenTheHook) {
  check_all(t_trio, {
      {"unknown key before a later bad value", map({{S("zz"), U(0)}, {S("a"), U(300)}}),
       err("unknown field `zz`, expected one of `a`, `b`, `c`")},
      {"bad value before a later unknown key", map({{S("a"), U(300)}, {S("zz"), U(0)}}),
       err("invalid value: integer `300`, expected u8")},
      {"first value read before its duplicate is seen", map({{S("a"), U(300)}, {S("a"), U(1)}}),
       err("invalid value: integer `300`, expected u8")},
      {"duplicate refused before its value is read", map({{S("a"), U(1)}, {S("a"), U(300)}}),
       err("duplicate field `a`")},
      {"duplicate by index", map({{S("b"), S("x")}, {H("01"), S("y")}}), err("duplicate field `b`")},
      {"duplicate of a nil optional", map({{S("c"), kNil}, {S("c"), kNil}}), err("duplicate field `c`")},
      {"duplicate before a later unknown key", map({{S("a"), U(1)}, {S("a"), U(1)}, {S("zz"), U(0)}}),
       err("duplicate field `a`")},
      {"value error before missing fields", map({{S("b"), U(5)}}),
       err("invalid type: integer `5`, expected a string")},
      {"missing fields in declaration order", map({{S("c"), kNil}}), err("missing field `a`")},
      {"second missing field", map({{S("c"), kNil}, {S("a"), U(1)}}), err("missing field `b`")},
      {"a required key with an optional value", map({{S("a"), U(1)}, {S("b"), S("x")}}),
       err("missing field `c`")},
      {"empty map", H("80"), err("missing field `a`")},
  });
  // t_hooked runs its check only after all fields are present and read, in either form. With a = 1
  // the hook passes and the record writes the same bytes as t_trio.
  check_all(t_hooked, {
      {"missing field before the hook", map({{S("a"), U(0)}}), err("missing field `b`")},
      {"the hook after all fields", map({{S("a"), U(0)}, {S("b"), S("x")}, {S("c"), kNil}}),
       err("a must not be zero")},
      {"the hook after the sequence form", arr({U(0), S("x"), kNil}), err("a must not be zero")},
      {"the hook passes", map({{S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}), ok(kTrioBytes)},
  });
}

// t_loose skips an unknown text key, bin key or out-of-range index together with its value,
// without checking that value's type. The value is still parsed, so a reserved marker fails in the
// decoder. Key-form rules, duplicates and missing fields are enforced as for t_trio, and the
// sequence form is refused.
TEST(CodecRecord, LenientRecordsSkipUnknownKeysWithoutReadingTheirValues) {
  check_all(t_loose, {
      {"unknown text key", map({{S("zz"), H("c1")}, {S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}),
       err("decoder: wrong msgpack marker Reserved")},
      {"unknown text key with any value",
       map({{S("zz"), arr({U(300), kNil})}, {S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}), ok(kTrioBytes)},
      {"unknown bin key", map({{B("\xff"), U(1)}, {S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}),
       ok(kTrioBytes)},
      {"index past the fields", map({{H("09"), U(1)}, {S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}),
       ok(kTrioBytes)},
      {"uint 16 keys are still refused", map({{H("cd 00 09"), U(1)}}),
       err("invalid type: integer `9`, expected field identifier")},
      {"duplicates are still refused", map({{S("a"), U(1)}, {S("a"), U(1)}}), err("duplicate field `a`")},
      {"missing fields are still refused", map({{S("zz"), U(1)}}), err("missing field `a`")},
      {"no sequence form", arr({U(1), S("x"), kNil}), err("invalid type: sequence, expected struct Loose")},
  });
}

// The sequence must hold exactly as many elements as fields. Elements are read one by one, so an
// element error before the count is reached wins over a short length. A long sequence fails on its
// length alone, and the extra elements are never read. Short and long cases use different
// messages.
TEST(CodecRecord, ReadsTheSequenceFormWithExactlyItsFields) {
  check_all(t_trio, {
      {"all elements", arr({U(1), S("x"), kNil}), ok(kTrioBytes)},
      {"empty", H("90"), err("invalid length 0, expected struct Trio with 3 elements")},
      {"one element", arr({U(1)}), err("invalid length 1, expected struct Trio with 3 elements")},
      {"two elements", arr({U(1), S("x")}), err("invalid length 2, expected struct Trio with 3 elements")},
      {"an element error before the length", arr({U(1), U(5)}), err("invalid type: integer `5`, expected a string")},
      {"four elements", arr({U(1), S("x"), kNil, U(4)}), err("invalid length 4, expected 3 elements in sequence")},
      {"extra elements are never read", arr({U(1), S("x"), kNil, H("90"), U(300)}),
       err("invalid length 5, expected 3 elements in sequence")},
  });
  check_all(t_one, {
      {"one field, empty", H("90"), err("invalid length 0, expected struct One with 1 element")},
      {"one field, two elements", arr({S("a"), S("b")}), err("invalid length 2, expected 1 element in sequence")},
  });
  check_all(t_two, {
      {"two fields, empty", H("90"), err("invalid length 0, expected struct Two with 2 elements")},
      {"two fields, four elements", arr({U(1), U(2), U(3), U(4)}), err("invalid length 4, expected 2 elements in sequence")},
  });
  // t_map_only accepts only the map form.
  check(t_map_only, {"map form only", arr({U(1), S("x"), kNil}), err("invalid type: sequence, expected struct MapOnly")});
}

// The refusal describes the value found: f32 0.1 is shown as its widened double, text is quoted
// with escapes, a str of invalid UTF-8 is described as a byte array and an extension as a newtype
// struct.
TEST(CodecRecord, DescribesWhatCameInsteadOfARecord) {
  check_all(t_trio, {
      {"integer", U(5), err("invalid type: integer `5`, expected struct Trio")},
      {"negative integer", I(-5), err("invalid type: integer `-5`, expected struct Trio")},
      {"nil", kNil, err("invalid type: unit value, expected struct Trio")},
      {"boolean", kFalse, err("invalid type: boolean `false`, expected struct Trio")},
      {"f64 2.0", F64(2.0), err("invalid type: floating point `2.0`, expected struct Trio")},
      {"f32 0.1", F32(0.1f), err("invalid type: floating point `0.10000000149011612`, expected struct Trio")},
      {"quoted text", S("a\"b\nc"), err("invalid type: string \"a\\\"b\\nc\", expected struct Trio")},
      {"bin", B("ab"), err("invalid type: byte array, expected struct Trio")},
      {"str of invalid UTF-8", H("a1 ff"), err("invalid type: byte array, expected struct Trio")},
      {"extension", H("d4 01 00"), err("invalid type: newtype struct, expected struct Trio")},
  });
}

// t_flat accepts its fields in any order, but a leftover key is refused only after every entry is
// read and missing fields are checked. A leftover text key or UTF-8 bin key is named as an unknown
// field; other leftovers, integer keys included, give unexpected map key. Key-type errors such as
// uint 16 or nil are still raised as the key is read.
TEST(CodecRecord, FlattenedRecordsRefuseLeftoverKeysAfterTheirFields) {
  check_all(t_flat, {
      {"fields only", map({{S("b"), U(2)}, {S("a"), U(1)}}), ok(H("82 a1 61 01 a1 62 02"))},
      {"leftover text key", map({{S("a"), U(1)}, {S("zz"), U(0)}, {S("b"), U(2)}}), err("unknown field `zz`")},
      {"leftover bin key holding UTF-8", map({{S("a"), U(1)}, {B("zz"), U(0)}, {S("b"), U(2)}}),
       err("unknown field `zz`")},
      {"leftover bin key of invalid UTF-8", map({{S("a"), U(1)}, {B("\xff"), U(0)}, {S("b"), U(2)}}),
       err("unexpected map key")},
      {"integer keys are leftovers, not indexes", map({{S("a"), U(1)}, {H("00"), U(0)}, {S("b"), U(2)}}),
       err("unexpected map key")},
      {"the first leftover is reported", map({{H("07"), U(0)}, {S("zz"), U(0)}, {S("a"), U(1)}, {S("b"), U(2)}}),
       err("unexpected map key")},
      {"later entries are read before a leftover is refused",
       map({{S("zz"), U(0)}, {S("a"), U(1)}, {S("a"), U(2)}}), err("duplicate field `a`")},
      {"missing fields before a leftover", map({{S("zz"), U(0)}, {S("a"), U(1)}}), err("missing field `b`")},
      {"uint 16 key", map({{H("cd 00 00"), U(0)}}), err("invalid type: integer `0`, expected field identifier")},
      {"nil key", map({{kNil, U(0)}}), err("invalid type: unit value, expected field identifier")},
  });
}

// The writer leaves out each field whose skip rule holds and counts only written fields, so a
// present maybe raises M(2) to M(3). In the sequence form fields after plain may be left off and
// take their defaults, but plain itself is needed, so one element is too few. Defaulted fields
// still type-check any value given.
TEST(CodecRecord, AppliesPresenceAndSkipRules) {
  // req, plain (optional, never skipped), maybe (default, skipped when absent),
  // flag (skipped when false), list (skipped when empty), count (skipped when zero)
  const std::string req_plain = H("a3 72 65 71 01 a5 70 6c 61 69 6e c0");
  check_all(t_rules, {
      {"only the required field", map({{S("req"), U(1)}}), ok(M(2) + req_plain)},
      {"defaulted fields at their empty values", map({{S("count"), U(0)}, {S("list"), H("90")},
                                                      {S("flag"), kFalse}, {S("maybe"), kNil}, {S("req"), U(1)}}),
       ok(M(2) + req_plain)},
      {"a present optional raises the count", map({{S("req"), U(1)}, {S("maybe"), S("m")}}),
       ok(M(3) + req_plain + S("maybe") + S("m"))},
      {"a present plain optional", map({{S("req"), U(1)}, {S("plain"), S("p")}}),
       ok(M(2) + S("req") + U(1) + S("plain") + S("p"))},
      {"every field written", map({{S("count"), U(7)}, {S("list"), texts({"a"})}, {S("flag"), kTrue},
                                   {S("maybe"), S("m")}, {S("plain"), S("p")}, {S("req"), U(1)}}),
       ok(M(6) + S("req") + U(1) + S("plain") + S("p") + S("maybe") + S("m") + S("flag") + kTrue + S("list") +
          texts({"a"}) + S("count") + U(7))},
      {"sequence form with trailing defaults", arr({U(1), kNil}), ok(M(2) + req_plain)},
      {"sequence form needs the optional field", arr({U(1)}),
       err("invalid length 1, expected struct Rules with 6 elements")},
      {"sequence form, all fields", arr({U(1), kNil, S("m"), kTrue, texts({"a"}), U(7)}),
       ok(M(6) + req_plain + S("maybe") + S("m") + S("flag") + kTrue + S("list") + texts({"a"}) + S("count") + U(7))},
      {"sequence form, too long", arr({U(1), kNil, S("m"), kTrue, texts({"a"}), U(7), U(8)}),
       err("invalid length 7, expected 6 elements in sequence")},
      {"defaulted fields still check their values", map({{S("req"), U(1)}, {S("flag"), U(1)}}),
       err("invalid type: integer `1`, expected a boolean")},
  });
}

// A defaulted nested record takes its fields' defaults; an enumeration field is
// left out while it holds the named variant.
constexpr Field kInnerFields[] = {{"n", &t_u16}, {"s", &t_str}, {"l", &t_str_list}, {"o", &t_opt_u64}};
constexpr Record kInner{"Inner", {}, kInnerFields};
constexpr Type t_inner = record_type(kInner);
// inner may be left out and then takes Inner's default. finality is required on read but left out
// on write while it holds variant 0, which the test below shows is final_only.
constexpr Field kOuterFields[] = {
    {"inner", &t_inner, Presence::Default},
    {"finality", &t_finality, Presence::Required, Skip::IfVariant, 0},
};
constexpr Record kOuter{"Outer", {}, kOuterFields};
constexpr Type t_outer = record_type(kOuter);

// Given as a sequence, inner takes 300 for its u16 n, and a given record is written in full with
// all four fields.
TEST(CodecRecord, DefaultsNestedRecordsAndSkipsANamedVariant) {
  // The defaulted Inner is written with all four fields at their empty values: n 0, s empty text,
  // l empty list and o nil.
  const std::string inner_default = M(4) + S("n") + U(0) + S("s") + S("") + S("l") + H("90") + S("o") + kNil;
  check_all(t_outer, {
      {"defaulted record, skipped variant", map({{S("finality"), S("final_only")}}), ok(M(1) + S("inner") + inner_default)},
      {"other variant written", map({{S("finality"), S("include_provisional")}}),
       ok(M(2) + S("inner") + inner_default + S("finality") + S("include_provisional"))},
      {"given record", map({{S("finality"), S("final_only")},
                            {S("inner"), arr({U(300), S("x"), texts({"y"}), U(1)})}}),
       ok(M(1) + S("inner") + M(4) + S("n") + U(300) + S("s") + S("x") + S("l") + texts({"y"}) + S("o") + U(1))},
      {"the enumeration is still required", H("80"), err("missing field `finality`")},
  });
}

// Errors from the underlying decoder come back with their decoder: prefix, whether the input ends
// at a marker, inside a length or inside a payload, or a reserved marker appears.
TEST(CodecDecoder, PassesDecoderErrorsThrough) {
  check_all(t_trio, {
      {"input ends at a marker", H("91"), err("decoder: IO error while reading marker: failed to fill whole buffer")},
      {"input ends in a length", H("91 d9"), err("decoder: IO error while reading data: failed to fill whole buffer")},
      {"input ends in a payload", H("91 a3 61"), err("decoder: IO error while reading data: unexpected end of file")},
      {"reserved marker", H("81 a1 61 c1"), err("decoder: wrong msgpack marker Reserved")},
  });
}

}  // namespace
}  // namespace ov::codec
