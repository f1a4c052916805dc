// The record codec engine, exercised through small declarations made only for
// these tests: records (keys, order of errors, sequence form, defaults and skip
// rules), collections, scalars, byte kinds and the three enumeration forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"
#include "msgpack/digest.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// ------------------------------------------------------------ declarations

bool refuse_zero_a(Node& rec, Ctx& c) {
  if (rec.kids[0].u == 0) return c.err.fail("a must not be zero");
  return true;
}

// Three required fields; `c` is an optional value whose key is still required.
constexpr Field kTrioFields[] = {{"a", &t_u8}, {"b", &t_str}, {"c", &t_opt_u64}};
constexpr Record kTrio{"Trio", {}, kTrioFields};
constexpr Type t_trio = record_type(kTrio);

constexpr Record kHooked{"Hooked", {}, kTrioFields, kDenyUnknown | kSeqForm, refuse_zero_a};
constexpr Type t_hooked = record_type(kHooked);

// Unknown keys are skipped; no sequence form.
constexpr Record kLoose{"Loose", {}, kTrioFields, 0};
constexpr Type t_loose = record_type(kLoose);

// Map form only, unknown keys refused.
constexpr Record kMapOnly{"MapOnly", {}, kTrioFields, kDenyUnknown};
constexpr Type t_map_only = record_type(kMapOnly);

constexpr Field kOneField[] = {{"op", &t_str}};
constexpr Record kOne{"One", {}, kOneField};
constexpr Type t_one = record_type(kOne);

constexpr Field kTwoFields[] = {{"a", &t_u8}, {"b", &t_u8}};
constexpr Record kTwo{"Two", {}, kTwoFields};
constexpr Type t_two = record_type(kTwo);

// A record with a flattened part: leftover keys are refused without a list.
constexpr Record kFlat{"Flat", {}, kTwoFields, kDenyUnknown | kFlatLeftover};
constexpr Type t_flat = record_type(kFlat);

// Presence and skip rules.
constexpr Field kRulesFields[] = {
    {"req", &t_u8},
    {"plain", &t_opt_str, Presence::Optional},
    {"maybe", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"flag", &t_bool, Presence::Default, Skip::IfFalse},
    {"list", &t_str_list, Presence::Default, Skip::IfEmpty},
    {"count", &t_u64, Presence::Default, Skip::IfZero},
};
constexpr Record kRules{"Rules", {}, kRulesFields};
constexpr Type t_rules = record_type(kRules);

constexpr Type t_u8_map{K::StrMap, &t_u8};
constexpr Type t_cap3{.k = K::List, .sub = &t_str, .n = 3};
constexpr Type t_cap64{.k = K::List, .sub = &t_str, .n = 64};
constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};
constexpr Type t_tenant_id{.k = K::Id, .n = 255, .label = "tenant id"};
constexpr Type t_opt_resource_id{K::Opt, &t_resource_id};

constexpr const Type* kPairSubs[] = {&t_str, &t_f64};
constexpr Type t_pair{.k = K::Tuple, .subs = kPairSubs};
constexpr Type t_quad{.k = K::Array, .sub = &t_u8, .n = 4};

// An externally tagged enumeration without data.
constexpr Variant kFinalityVariants[] = {{"final_only", {}, Form::Unit, nullptr, nullptr},
                                         {"include_provisional", {}, Form::Unit, nullptr, nullptr}};
constexpr Enum kFinality{"Finality", Repr::External, {}, {}, kFinalityVariants};
constexpr Type t_finality = enum_type(kFinality);

// An externally tagged enumeration with a newtype, a struct and a unit variant.
constexpr Field kPointFields[] = {{"x", &t_i32}, {"y", &t_i32}};
constexpr Record kPoint{"Pt", "Shape", kPointFields};
constexpr Variant kShapeVariants[] = {
    {"Num", {}, Form::Newtype, &t_f64, nullptr}, {"Pt", {}, Form::Struct, nullptr, &kPoint}, {"Empty", {}, Form::Unit, nullptr, nullptr}};
constexpr Enum kShape{"Shape", Repr::External, {}, {}, kShapeVariants};
constexpr Type t_shape = enum_type(kShape);

// An internally tagged enumeration with the tag "op".
constexpr Field kPutFields[] = {{"key", &t_str}, {"n", &t_u8}};
constexpr Record kPut{"Put", "Op", kPutFields};
constexpr Type t_str_str_map{K::StrMap, &t_str};
constexpr Variant kOpVariants[] = {
    {"ping", "Ping", Form::Unit, nullptr, nullptr}, {"put", "Put", Form::Struct, nullptr, &kPut}, {"meta", "Meta", Form::Newtype, &t_str_str_map, nullptr}};
constexpr Enum kOp{"Op", Repr::Internal, "op", {}, kOpVariants};
constexpr Type t_op = enum_type(kOp);

// Adjacently tagged enumerations with the keys "t" and "c", strict and lenient.
constexpr Field kCellPairFields[] = {{"l", &t_u8}, {"r", &t_u8}};
constexpr Record kCellPair{"Pair", "Cell", kCellPairFields};
constexpr Variant kCellVariants[] = {
    {"Null", {}, Form::Unit, nullptr, nullptr}, {"Int", {}, Form::Newtype, &t_i64, nullptr}, {"Pair", {}, Form::Struct, nullptr, &kCellPair}};
constexpr Enum kCell{"Cell", Repr::Adjacent, "t", "c", kCellVariants};
constexpr Type t_cell = enum_type(kCell);
constexpr Enum kLooseCell{"LooseCell", Repr::Adjacent, "t", "c", kCellVariants, 0};
constexpr Type t_loose_cell = enum_type(kLooseCell);

// ------------------------------------------------------------ records

const std::string kTrioBytes = H("83 a1 61 01 a1 62 a1 78 a1 63 c0");  // {a: 1, b: "x", c: nil}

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

TEST(CodecRecord, RefusesKeysOfOtherKinds) {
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

TEST(CodecRecord, ListsExpectedNamesByCount) {
  check(t_one, {"one field", map({{S("x"), U(0)}}), err("unknown field `x`, expected `op`")});
  check(t_two, {"two fields", map({{S("x"), U(0)}}), err("unknown field `x`, expected `a` or `b`")});
  check(t_trio, {"three fields", map({{S("x"), U(0)}}), err("unknown field `x`, expected one of `a`, `b`, `c`")});
}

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
  check_all(t_hooked, {
      {"missing field before the hook", map({{S("a"), U(0)}}), err("missing field `b`")},
      {"the hook after all fields", map({{S("a"), U(0)}, {S("b"), S("x")}, {S("c"), kNil}}),
       err("a must not be zero")},
      {"the hook after the sequence form", arr({U(0), S("x"), kNil}), err("a must not be zero")},
      {"the hook passes", map({{S("a"), U(1)}, {S("b"), S("x")}, {S("c"), kNil}}), ok(kTrioBytes)},
  });
}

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
  check(t_map_only, {"map form only", arr({U(1), S("x"), kNil}), err("invalid type: sequence, expected struct MapOnly")});
}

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
constexpr Field kOuterFields[] = {
    {"inner", &t_inner, Presence::Default},
    {"finality", &t_finality, Presence::Required, Skip::IfVariant, 0},
};
constexpr Record kOuter{"Outer", {}, kOuterFields};
constexpr Type t_outer = record_type(kOuter);

TEST(CodecRecord, DefaultsNestedRecordsAndSkipsANamedVariant) {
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

TEST(CodecDecoder, PassesDecoderErrorsThrough) {
  check_all(t_trio, {
      {"input ends at a marker", H("91"), err("decoder: IO error while reading marker: failed to fill whole buffer")},
      {"input ends in a length", H("91 d9"), err("decoder: IO error while reading data: failed to fill whole buffer")},
      {"input ends in a payload", H("91 a3 61"), err("decoder: IO error while reading data: unexpected end of file")},
      {"reserved marker", H("81 a1 61 c1"), err("decoder: wrong msgpack marker Reserved")},
  });
}

// ------------------------------------------------------------ collections

TEST(CodecCollections, WritesMapsInAscendingKeyOrderWithLaterDuplicatesWinning) {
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

TEST(CodecCollections, SortsAndDeduplicatesTextSets) {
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
  check_all(t_str_set, {
      {"high bytes and prefixes", texts({long_hi, "\xc3\xa9", long_ab, "z", long_a, long_a}),
       ok(texts({long_a, long_ab, long_hi, "z", "\xc3\xa9"}))},
      {"already in order", texts({"a", "b", "b", "c"}), ok(texts({"a", "b", "c"}))},
  });
  // The inline comparison agrees with the library's byte order on every pair.
  const std::string words[] = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefgz", "abcdefg\xff", "\xff",
                               "\x7f", "\x80", std::string("a\0b", 3), std::string("a\0", 2), "abcdefghabcdefgh"};
  for (const std::string& x : words)
    for (const std::string& y : words)
      EXPECT_EQ(bytes_less(x, y), std::string_view(x) < std::string_view(y)) << x << " / " << y;
}

TEST(CodecCollections, KeepsListsInOrderWithDuplicates) {
  check_all(t_str_list, {
      {"order and duplicates kept", texts({"b", "a", "b", ""}), ok(texts({"b", "a", "b", ""}))},
      {"15 items take a fixarray", A(15) + repeat(S("a"), 15), ok(H("9f") + repeat(H("a1 61"), 15))},
      {"16 items take array 16", A(16) + repeat(S("a"), 16), ok(H("dc 00 10") + repeat(H("a1 61"), 16))},
      {"element error", arr({S("a"), kNil}), err("invalid type: unit value, expected a string")},
      {"not a sequence", S("a"), err("invalid type: string \"a\", expected a sequence")},
  });
}

constexpr Type t_i32_list{K::List, &t_i32}, t_i64_list{K::List, &t_i64}, t_f32_list{K::List, &t_f32},
    t_f64_list{K::List, &t_f64}, t_str_lists{K::List, &t_str_list};

TEST(CodecCollections, WritesListsOfEachElementType) {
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
  for (const L& c : cases) EXPECT_EQ(run(*c.t, c.input).show(), "ok: " + c.want) << hex(c.input);
}

TEST(CodecCollections, BoundedListsCheckTheCountBeforeAnyElement) {
  auto n_texts = [](std::size_t n, const std::string& last) {
    std::string s = A(n);
    for (std::size_t i = 0; i + 1 < n; ++i) s += S("x");
    return s + last;
  };
  check_all(t_cap64, {
      {"exactly the cap", n_texts(64, S("y")), ok(n_texts(64, S("y")))},
      {"one over the cap, with a number among them", n_texts(65, U(5)), err("collection exceeds 64 items")},
      {"empty", H("90"), ok(H("90"))},
      {"nil", kNil, err("invalid type: unit value, expected an array containing at most 64 items")},
      {"map", H("80"), err("invalid type: map, expected an array containing at most 64 items")},
      {"an element that is not text", n_texts(64, U(5)), err("invalid type: integer `5`, expected a string")},
      {"duplicates and empty texts stay", texts({"b", "", "b"}), ok(texts({"b", "", "b"}))},
  });
  check_all(t_cap3, {
      {"four elements of any kind", arr({kNil, kNil, kNil, kNil}), err("collection exceeds 3 items")},
      {"three", texts({"c", "b", "a"}), ok(texts({"c", "b", "a"}))},
  });
}

TEST(CodecCollections, ReadsTuplesAndArraysOfFixedLength) {
  check_all(t_pair, {
      {"text and float", arr({S("a"), F64(1.5)}), ok(H("92 a1 61 cb 3f f8 00 00 00 00 00 00"))},
      {"integer into the float", arr({S("a"), U(2)}), ok(H("92 a1 61 cb 40 00 00 00 00 00 00 00"))},
      {"too short", arr({S("a")}), err("invalid length 1, expected a tuple of size 2")},
      {"empty", H("90"), err("invalid length 0, expected a tuple of size 2")},
      {"too long", arr({S("a"), F64(1.5), kNil}), err("invalid length 3, expected 2 elements in sequence")},
      {"element error", arr({U(1), F64(1.5)}), err("invalid type: integer `1`, expected a string")},
      {"not a sequence", H("80"), err("invalid type: map, expected a tuple of size 2")},
  });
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
    const Outcome o = run(*c.t, c.input);
    EXPECT_EQ(o.show(), c.want.show()) << "input " << hex(c.input);
  }
}

TEST(CodecScalars, WritesIntegersInTheirSmallestForm) {
  struct W { std::string input; std::string want; };
  const W unsigned_cases[] = {
      {H("cf 00 00 00 00 00 00 00 7f"), "7f"}, {U(128), "cc 80"}, {U(255), "cc ff"}, {U(256), "cd 01 00"},
      {U(65535), "cd ff ff"}, {U(65536), "ce 00 01 00 00"}, {U(4294967295u), "ce ff ff ff ff"},
      {U(4294967296u), "cf 00 00 00 01 00 00 00 00"},
  };
  for (const W& c : unsigned_cases) EXPECT_EQ(run(t_u64, c.input).show(), "ok: " + c.want);
  const W signed_cases[] = {
      {H("d3 ff ff ff ff ff ff ff ff"), "ff"}, {I(-32), "e0"}, {I(-33), "d0 df"}, {I(-128), "d0 80"},
      {I(-129), "d1 ff 7f"}, {I(-32768), "d1 80 00"}, {I(-32769), "d2 ff ff 7f ff"},
      {I(-2147483649LL), "d3 ff ff ff ff 7f ff ff ff"}, {H("d3 00 00 00 00 00 00 00 c8"), "cc c8"},
  };
  for (const W& c : signed_cases) EXPECT_EQ(run(t_i64, c.input).show(), "ok: " + c.want);
}

TEST(CodecScalars, KeepsFloatWidths) {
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
  check_all(t_f32, {
      {"0.5", F32(0.5f), ok(H("ca 3f 00 00 00"))},
      {"from f64", F64(1.5), ok(H("ca 3f c0 00 00"))},
      {"integer", U(2), ok(H("ca 40 00 00 00"))},
      {"boolean", kTrue, err("invalid type: boolean `true`, expected f32")},
  });
}

TEST(CodecScalars, ReadsTextsAndBooleans) {
  const std::string s31(31, 'a'), s32(32, 'a');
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
  check_all(t_bool, {
      {"true", kTrue, ok(kTrue)},
      {"false", kFalse, ok(kFalse)},
      {"integer", U(1), err("invalid type: integer `1`, expected a boolean")},
      {"nil", kNil, err("invalid type: unit value, expected a boolean")},
  });
  check_all(t_opt_str, {
      {"nil is absent", kNil, ok(kNil)},
      {"present", S("x"), ok(S("x"))},
      {"wrong kind", U(1), err("invalid type: integer `1`, expected a string")},
  });
}

// ------------------------------------------------------------ byte kinds

TEST(CodecBytes, BytePayloadsAreBinAndListsOfU8AreArrays) {
  const std::string b256 = [] { std::string s; for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i)); return s; }();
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
  std::string list256 = H("dc 01 00");
  for (int i = 0; i < 256; ++i) list256 += U(static_cast<std::uint64_t>(i));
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
  constexpr std::size_t kMiB = 1u << 20;
  const std::string exact = H("c6 00 10 00 00") + std::string(kMiB, 'r');
  const std::string over = H("c6 00 10 00 01") + std::string(kMiB + 1, 'r');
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
  check_all(t_tenant_id, {
      {"255 bytes", S(std::string(255, 't')), ok(S(std::string(255, 't')))},
      {"256 bytes", S(std::string(256, 't')), err("tenant id must contain 1..=255 bytes")},
  });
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
  check_all(t_opt_resource_id, {
      {"nil is absent", kNil, ok(kNil)},
      {"present", S("r-1"), ok(S("r-1"))},
      {"empty text", S(""), err("resource id must contain 1..=1024 bytes")},
  });
}

TEST(CodecCanonical, DecimalIntegersHaveOneSpelling) {
  const char* accepted[] = {"0", "-1", "5", "170141183460469231731687303715884105727",
                            "-170141183460469231731687303715884105728"};
  for (const char* t : accepted) EXPECT_EQ(run(t_canon_int, S(t)).show(), "ok: " + hex(S(t))) << t;
  const char* refused[] = {"-0", "+0", "+5", "007", "05", "00", "", "-", "+", "1e3", " 5", "5 ",
                           "170141183460469231731687303715884105728", "-170141183460469231731687303715884105729"};
  for (const char* t : refused)
    EXPECT_EQ(run(t_canon_int, S(t)).show(), std::string("error: not a canonical decimal i128: ") + t) << t;
  check_all(t_canon_int, {
      {"integer", U(5), err("invalid type: integer `5`, expected a string")},
      {"bin of UTF-8", B("12"), ok(S("12"))},
  });
}

TEST(CodecCanonical, DigestsAreLowercaseHexText) {
  const std::string digits(64, 'a');
  const std::string mixed = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  check_all(t_hex32, {
      {"64 lowercase digits", S(mixed), ok(S(mixed))},
      {"upper case", S(std::string(64, 'A')), err(std::string(ov::mp::kHex32Error))},
      {"63 digits", S(std::string(63, 'a')), err(std::string(ov::mp::kHex32Error))},
      {"with the sha256: prefix", S("sha256:" + digits), err(std::string(ov::mp::kHex32Error))},
      {"32 raw bytes", B(std::string(32, '\x11')), err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {"integer", U(1), err("invalid type: integer `1`, expected exactly 64 lowercase hexadecimal characters")},
  });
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

// ------------------------------------------------------------ enumerations

TEST(CodecEnum, ExternallyTaggedUnitVariants) {
  const std::string provisional = S("include_provisional");
  check_all(t_finality, {
      {"name", S("include_provisional"), ok(provisional)},
      {"map to nil", map({{S("include_provisional"), kNil}}), ok(provisional)},
      {"map to an empty map", map({{S("include_provisional"), H("80")}}), ok(provisional)},
      {"map from the index", map({{U(1), kNil}}), ok(provisional)},
      {"map from a uint 64 index", map({{H("cf 00 00 00 00 00 00 00 01"), kNil}}), ok(provisional)},
      {"map from bin", map({{B("final_only"), kNil}}), ok(S("final_only"))},
      {"map to a value", map({{S("include_provisional"), U(1)}}), err("invalid type: integer `1`, expected unit")},
      {"map to a sequence", map({{S("final_only"), H("90")}}), err("invalid type: sequence, expected unit")},
      {"empty map", H("80"), err("invalid value: map, expected map with a single key")},
      {"two entries", map({{S("final_only"), kNil}, {S("include_provisional"), kNil}}),
       err("invalid value: map, expected map with a single key")},
      {"integer", U(0), err("invalid type: integer `0`, expected string or map")},
      {"bin", B("final_only"), err("invalid type: byte array, expected string or map")},
      {"nil", kNil, err("invalid type: unit value, expected string or map")},
      {"sequence", texts({"final_only"}), err("invalid type: sequence, expected string or map")},
      {"unknown name", S("Final_only"), err("unknown variant `Final_only`, expected `final_only` or `include_provisional`")},
      {"index past the variants", map({{U(2), kNil}}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"uint 16 index", map({{H("cd 00 00"), kNil}}), err("invalid type: integer `0`, expected variant identifier")},
      {"nil identifier", map({{kNil, kNil}}), err("invalid type: unit value, expected variant identifier")},
      {"unknown bin shown lossily", map({{B("\xff"), kNil}}),
       err("unknown variant `\xef\xbf\xbd`, expected `final_only` or `include_provisional`")},
      {"identifier before payload", map({{S("nope"), U(1)}}),
       err("unknown variant `nope`, expected `final_only` or `include_provisional`")},
  });
}

TEST(CodecEnum, ExternallyTaggedVariantsWithData) {
  const std::string pt = H("81 a2 50 74 82 a1 78 01 a1 79 ff");
  check_all(t_shape, {
      {"newtype", map({{S("Num"), F64(2.0)}}), ok(H("81 a3 4e 75 6d cb 40 00 00 00 00 00 00 00"))},
      {"newtype from an integer", map({{S("Num"), U(2)}}), ok(H("81 a3 4e 75 6d cb 40 00 00 00 00 00 00 00"))},
      {"newtype without payload", S("Num"), err("invalid type: unit variant, expected newtype variant")},
      {"newtype with a bad payload", map({{S("Num"), S("x")}}), err("invalid type: string \"x\", expected f64")},
      {"struct from a map", map({{S("Pt"), map({{S("y"), I(-1)}, {S("x"), U(1)}})}}), ok(pt)},
      {"struct from a sequence", map({{S("Pt"), arr({U(1), I(-1)})}}), ok(pt)},
      {"struct without payload", S("Pt"), err("invalid type: unit variant, expected struct variant")},
      {"struct with a scalar payload", map({{S("Pt"), U(5)}}), err("invalid type: integer `5`, expected struct variant")},
      {"struct missing a field", map({{S("Pt"), map({{S("x"), U(1)}})}}), err("missing field `y`")},
      {"struct with an unknown field", map({{S("Pt"), map({{S("x"), U(1)}, {S("z"), U(1)}})}}),
       err("unknown field `z`, expected `x` or `y`")},
      {"struct sequence too short", map({{S("Pt"), arr({U(1)})}}),
       err("invalid length 1, expected struct variant Shape::Pt with 2 elements")},
      {"unit", S("Empty"), ok(S("Empty"))},
      {"unit with nil", map({{S("Empty"), kNil}}), ok(S("Empty"))},
      {"unknown", S("Circle"), err("unknown variant `Circle`, expected one of `Num`, `Pt`, `Empty`")},
  });
}

TEST(CodecEnum, InternallyTaggedEnumerations) {
  const std::string ping = H("81 a2 6f 70 a4 70 69 6e 67");
  const std::string put = M(3) + S("op") + S("put") + S("key") + S("k") + S("n") + U(2);
  check_all(t_op, {
      {"unit variant", map({{S("op"), S("ping")}}), ok(ping)},
      {"unit variant ignores other entries", map({{S("x"), U(1)}, {S("op"), S("ping")}, {S("y"), arr({kNil})}}), ok(ping)},
      {"unit variant from a sequence", texts({"ping"}), ok(ping)},
      {"unit variant from a longer sequence", arr({S("ping"), U(1)}),
       err("invalid length 1, expected 0 elements in sequence")},
      {"tag as bin key", map({{B("op"), S("ping")}}), ok(ping)},
      {"tag by index", map({{S("op"), U(0)}}), ok(ping)},
      {"tag by uint 16", map({{S("op"), H("cd 00 00")}}), err("invalid type: integer `0`, expected variant identifier")},
      {"tag past the variants", map({{S("op"), U(3)}}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"unknown tag", map({{S("op"), S("bogus")}}), err("unknown variant `bogus`, expected one of `ping`, `put`, `meta`")},
      {"no tag", map({{S("x"), U(1)}}), err("missing field `op`")},
      {"tag twice", map({{S("op"), S("ping")}, {S("op"), S("ping")}}), err("duplicate field `op`")},
      {"tag read when it arrives", map({{S("op"), S("bogus")}, {S("op"), S("ping")}}),
       err("unknown variant `bogus`, expected one of `ping`, `put`, `meta`")},
      {"tag read before the body", map({{S("op"), S("put")}, {S("op"), U(9)}}), err("duplicate field `op`")},
      {"body read after the tag", map({{S("n"), U(300)}, {S("op"), S("bogus")}}),
       err("unknown variant `bogus`, expected one of `ping`, `put`, `meta`")},
      {"struct variant", map({{S("op"), S("put")}, {S("key"), S("k")}, {S("n"), U(2)}}), ok(put)},
      {"struct variant, tag in the middle", map({{S("n"), U(2)}, {S("op"), S("put")}, {S("key"), S("k")}}), ok(put)},
      {"struct variant from a sequence", arr({S("put"), S("k"), U(2)}), ok(put)},
      {"struct variant sequence too short", arr({S("put"), S("k")}),
       err("invalid length 1, expected struct variant Op::Put with 2 elements")},
      {"struct variant missing a field", map({{S("op"), S("put")}, {S("key"), S("k")}}), err("missing field `n`")},
      {"struct variant with an unknown field", map({{S("op"), S("put")}, {S("key"), S("k")}, {S("n"), U(2)}, {S("zz"), U(1)}}),
       err("unknown field `zz`, expected `key` or `n`")},
      {"newtype variant holding a map", map({{S("op"), S("meta")}, {S("b"), S("2")}, {S("a"), S("1")}}),
       ok(M(3) + S("op") + S("meta") + S("a") + S("1") + S("b") + S("2"))},
      {"newtype variant holding an empty map", map({{S("op"), S("meta")}}), ok(M(1) + S("op") + S("meta"))},
      {"integer", U(5), err("invalid type: integer `5`, expected internally tagged enum Op")},
      {"text", S("ping"), err("invalid type: string \"ping\", expected internally tagged enum Op")},
  });
}

// An internally tagged enumeration whose variants hold a record and another
// internally tagged enumeration (tag "kind"), all laid into one map.
constexpr Variant kInnerOpVariants[] = {{"ping", "Ping", Form::Unit, nullptr, nullptr},
                                        {"put", "Put", Form::Struct, nullptr, &kPut}};
constexpr Enum kInnerOp{"InnerOp", Repr::Internal, "kind", {}, kInnerOpVariants};
constexpr Type t_inner_op = enum_type(kInnerOp);
constexpr Type t_put = record_type(kPut);
constexpr Variant kOuterOpVariants[] = {{"wrap", "Wrap", Form::Newtype, &t_inner_op, nullptr},
                                        {"rec", "Rec", Form::Newtype, &t_put, nullptr}};
constexpr Enum kOuterOp{"OuterOp", Repr::Internal, "op", {}, kOuterOpVariants};
constexpr Type t_outer_op = enum_type(kOuterOp);

TEST(CodecEnum, InternallyTaggedPayloadsShareTheMap) {
  check_all(t_outer_op, {
      {"newtype holding a record", map({{S("n"), U(1)}, {S("key"), S("k")}, {S("op"), S("rec")}}),
       ok(M(3) + S("op") + S("rec") + S("key") + S("k") + S("n") + U(1))},
      {"nested unit variant", map({{S("kind"), S("ping")}, {S("op"), S("wrap")}}),
       ok(M(2) + S("op") + S("wrap") + S("kind") + S("ping"))},
      {"nested struct variant", map({{S("n"), U(1)}, {S("kind"), S("put")}, {S("key"), S("k")}, {S("op"), S("wrap")}}),
       ok(M(4) + S("op") + S("wrap") + S("kind") + S("put") + S("key") + S("k") + S("n") + U(1))},
      {"nested tag missing", map({{S("op"), S("wrap")}}), err("missing field `kind`")},
  });
}

// Six variants, adjacently tagged with "model" and "params".
constexpr Variant kModelVariants[] = {
    {"Linear", {}, Form::Newtype, &t_u8, nullptr}, {"Tree", {}, Form::Newtype, &t_u8, nullptr},
    {"Forest", {}, Form::Newtype, &t_u8, nullptr}, {"GradientBoosting", {}, Form::Newtype, &t_u8, nullptr},
    {"AdaBoost", {}, Form::Newtype, &t_u8, nullptr}, {"Svr", {}, Form::Newtype, &t_u8, nullptr}};
constexpr Enum kModel{"FittedModel", Repr::Adjacent, "model", "params", kModelVariants};
constexpr Type t_model = enum_type(kModel);

TEST(CodecEnum, VariantIdentifiersByIndexAndName) {
  const std::string svr = M(2) + S("model") + S("Svr") + S("params") + U(1);
  const std::string six = "one of `Linear`, `Tree`, `Forest`, `GradientBoosting`, `AdaBoost`, `Svr`";
  check_all(t_model, {
      {"index 5 in the sequence form", arr({U(5), U(1)}), ok(svr)},
      {"index 5 as the key of the tag map", map({{S("model"), map({{U(5), kNil}})}, {S("params"), U(1)}}), ok(svr)},
      {"index 6", arr({U(6), U(1)}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {"index 6 in the tag map", map({{S("model"), map({{U(6), kNil}})}, {S("params"), U(1)}}),
       err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {"lower-case name", arr({S("svr"), U(1)}), err("unknown variant `svr`, expected " + six)},
      {"params key 1", map({{U(0), S("Svr")}, {U(1), U(1)}}), ok(svr)},
      {"key 2", map({{U(0), S("Svr")}, {U(2), U(1)}}), err("invalid value: integer `2`, expected \"model\" or \"params\"")},
  });
}

TEST(CodecEnum, AdjacentlyTaggedEnumerations) {
  const std::string int5 = H("82 a1 74 a3 49 6e 74 a1 63 05");
  const std::string null_only = H("81 a1 74 a4 4e 75 6c 6c");
  const std::string pair = H("82 a1 74 a4 50 61 69 72 a1 63 82 a1 6c 01 a1 72 02");
  check_all(t_cell, {
      {"tag then content", map({{S("t"), S("Int")}, {S("c"), U(5)}}), ok(int5)},
      {"content then tag", map({{S("c"), U(5)}, {S("t"), S("Int")}}), ok(int5)},
      {"index keys", map({{U(0), S("Int")}, {U(1), U(5)}}), ok(int5)},
      {"bin keys", map({{B("t"), S("Int")}, {B("c"), U(5)}}), ok(int5)},
      {"tag as a one-entry map", map({{S("t"), map({{S("Int"), kNil}})}, {S("c"), U(5)}}), ok(int5)},
      {"tag as a one-entry map from the index", map({{S("t"), map({{U(1), H("80")}})}, {S("c"), U(5)}}), ok(int5)},
      {"unit variant", map({{S("t"), S("Null")}}), ok(null_only)},
      {"unit variant with nil content", map({{S("t"), S("Null")}, {S("c"), kNil}}), ok(null_only)},
      {"unit variant with content", map({{S("t"), S("Null")}, {S("c"), U(1)}}),
       err("invalid type: integer `1`, expected unit variant Cell::Null")},
      {"unit variant with earlier content", map({{S("c"), U(1)}, {S("t"), S("Null")}}),
       err("invalid type: integer `1`, expected unit variant Cell::Null")},
      {"unit variant with an empty map", map({{S("t"), S("Null")}, {S("c"), H("80")}}),
       err("invalid type: map, expected unit variant Cell::Null")},
      {"struct variant", map({{S("t"), S("Pair")}, {S("c"), map({{S("r"), U(2)}, {S("l"), U(1)}})}}), ok(pair)},
      {"struct variant from a sequence", map({{S("t"), S("Pair")}, {S("c"), arr({U(1), U(2)})}}), ok(pair)},
      {"struct variant with a scalar", map({{S("t"), S("Pair")}, {S("c"), U(5)}}),
       err("invalid type: integer `5`, expected struct variant Cell::Pair")},
      {"struct variant missing a field", map({{S("t"), S("Pair")}, {S("c"), map({{S("l"), U(1)}})}}),
       err("missing field `r`")},
      {"content missing", map({{S("t"), S("Int")}}), err("missing field `c`")},
      {"tag missing", map({{S("c"), U(5)}}), err("missing field `t`")},
      {"empty map", H("80"), err("missing field `t`")},
      {"tag twice", map({{S("t"), S("Int")}, {S("t"), S("Int")}}), err("duplicate field `t`")},
      {"content twice", map({{S("c"), U(5)}, {S("c"), U(6)}}), err("duplicate field `c`")},
      {"content twice after the tag", map({{S("t"), S("Int")}, {S("c"), U(5)}, {S("c"), U(6)}}),
       err("duplicate field `c`")},
      {"tag again after both", map({{S("t"), S("Int")}, {S("c"), U(5)}, {S("t"), S("Int")}}), err("duplicate field `t`")},
      {"content read before a later duplicate", map({{S("t"), S("Int")}, {S("c"), S("x")}, {S("c"), U(6)}}),
       err("invalid type: string \"x\", expected i64")},
      {"other text key", map({{S("t"), S("Int")}, {S("c"), U(5)}, {S("x"), U(1)}}),
       err("invalid value: string \"x\", expected \"t\" or \"c\"")},
      {"other integer key", map({{U(2), S("Int")}}), err("invalid value: integer `2`, expected \"t\" or \"c\"")},
      {"other bin key", map({{B("zz"), S("Int")}}), err("invalid value: byte array, expected \"t\" or \"c\"")},
      {"uint 16 key", map({{H("cd 00 00"), S("Int")}}), err("invalid type: integer `0`, expected \"t\" or \"c\"")},
      {"nil key", map({{kNil, S("Int")}}), err("invalid type: unit value, expected \"t\" or \"c\"")},
      {"tag as an integer", map({{S("t"), U(1)}, {S("c"), U(5)}}), err("invalid type: integer `1`, expected string or map")},
      {"tag as bin", map({{S("t"), B("Int")}, {S("c"), U(5)}}), err("invalid type: byte array, expected string or map")},
      {"tag as an empty map", map({{S("t"), H("80")}}), err("invalid value: map, expected map with a single key")},
      {"tag as a map to a value", map({{S("t"), map({{S("Int"), U(1)}})}}), err("invalid type: integer `1`, expected unit")},
      {"unknown tag", map({{S("t"), S("Bogus")}}), err("unknown variant `Bogus`, expected one of `Null`, `Int`, `Pair`")},
      {"sequence", arr({S("Int"), U(5)}), ok(int5)},
      {"sequence with an index tag", arr({U(1), U(5)}), ok(int5)},
      {"sequence with a bin tag", arr({B("Int"), U(5)}), ok(int5)},
      {"sequence of a unit variant", arr({S("Null"), kNil}), ok(null_only)},
      {"sequence with a uint 16 tag", arr({H("cd 00 01"), U(5)}), err("invalid type: integer `1`, expected variant identifier")},
      {"empty sequence", H("90"), err("invalid length 0, expected adjacently tagged enum Cell")},
      {"one-element sequence", texts({"Int"}), err("invalid length 1, expected adjacently tagged enum Cell")},
      {"three-element sequence", arr({S("Int"), U(5), U(6)}), err("invalid length 3, expected 2 elements in sequence")},
      {"text", S("Int"), err("invalid type: string \"Int\", expected adjacently tagged enum Cell")},
  });
  check_all(t_loose_cell, {
      {"other keys ignored", map({{S("x"), arr({kNil})}, {S("t"), S("Int")}, {U(7), U(0)}, {S("c"), U(5)}, {B("y"), U(1)}}),
       ok(int5)},
      {"nil key", map({{kNil, U(1)}}), err("invalid type: unit value, expected \"t\", \"c\", or other ignored fields")},
      {"duplicates still refused", map({{S("t"), S("Int")}, {S("x"), U(0)}, {S("t"), S("Int")}}), err("duplicate field `t`")},
  });
}

}  // namespace
}  // namespace ov::codec
