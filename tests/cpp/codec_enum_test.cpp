// The record codec engine on enumerations: externally, internally and
// adjacently tagged, with unit, newtype and struct variants, named by
// identifier or index.
#include <gtest/gtest.h>

#include <string>

#include "codec/codec.hpp"
#include "codec_test_declarations.hpp"
#include "codec_test_support.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// ------------------------------------------------------------ enumerations

TEST(CodecEnum, ExternallyTaggedUnitVariants) {
  // Every accepted input below writes back as this bare name, whether it came as a string, as a
  // one-entry map or as an index.
  const std::string provisional = S("include_provisional");
  // The cases show which inputs the externally tagged unit form accepts. A bare string is
  // accepted, and so is a one-entry map whose payload is nil or an empty map. A bin key also names
  // the variant, but a bare bin is refused. Index 1 selects include_provisional and index 2 is out
  // of range, so there are two variants. An index written as uint 64 is accepted, while the same
  // kind of index written as uint 16 is refused.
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

// Newtype and struct variants need their payload inside a one-entry map, and a bare name is
// refused for them. The unit variant Empty still accepts either form.
TEST(CodecEnum, ExternallyTaggedVariantsWithData) {
  // The struct is fed once as a map with y before x and once as the sequence [1, -1], and both
  // must give these same bytes. So the written field order does not depend on the order of the
  // input.
  const std::string pt = H("81 a2 50 74 82 a1 78 01 a1 79 ff");
  // The integer 2 gives the same output as F64(2.0), so an integer payload for the f64 newtype is
  // widened. A sequence payload is matched to the fields by position, and too few elements gives a
  // length error that names Shape::Pt.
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

// The tag "op" sits beside the variant's own fields in one map. The body entries may come before
// the tag, and the order of the errors shows that entries seen early are kept until the tag names
// the variant.
TEST(CodecEnum, InternallyTaggedEnumerations) {
  const std::string ping = H("81 a2 6f 70 a4 70 69 6e 67");
  // The expected output writes the tag first and then key before n, whatever order the input used.
  const std::string put = M(3) + S("op") + S("put") + S("key") + S("k") + S("n") + U(2);
  // The pairs of duplicate and ordering cases fix when the tag is checked. A bad first tag fails
  // as an unknown variant before a second "op" is seen. A good tag followed by another "op" fails
  // as a duplicate, not on the 9. An entry n that comes before a bogus tag still reports the
  // unknown variant. In the sequence form the first element is the tag and the rest fill the
  // fields by position, so a unit variant with one element left over gives "invalid length 1".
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
// The inner enumeration uses its own tag "kind", so it can share one map with the outer tag "op"
// without a clash.
constexpr Enum kInnerOp{"InnerOp", Repr::Internal, "kind", {}, kInnerOpVariants};
constexpr Type t_inner_op = enum_type(kInnerOp);
// The record kPut is wrapped as a plain type here, so it can serve as a newtype payload.
constexpr Type t_put = record_type(kPut);
// Both outer variants are newtypes whose payloads are read from the same map that holds "op". One
// payload is a nested internally tagged enumeration and the other is a record.
constexpr Variant kOuterOpVariants[] = {{"wrap", "Wrap", Form::Newtype, &t_inner_op, nullptr},
                                        {"rec", "Rec", Form::Newtype, &t_put, nullptr}};
constexpr Enum kOuterOp{"OuterOp", Repr::Internal, "op", {}, kOuterOpVariants};
// The errors in t_outer_op name it as internally tagged enum OuterOp.
constexpr Type t_outer_op = enum_type(kOuterOp);

// In the expected output the outer tag comes first, then the inner tag, then the record fields,
// all flat in one map. The input may place the tags anywhere among the other entries.
TEST(CodecEnum, InternallyTaggedPayloadsShareTheMap) {
  // When "wrap" is given without "kind", the error is the inner enumeration's missing tag, so the
  // nested payload is read from the entries left over after "op".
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
// This enumeration is adjacently tagged: "model" holds the variant identifier and "params" holds
// the newtype's u8 payload. In a map these two fields may also be written with the integer keys 0
// and 1.
constexpr Enum kModel{"FittedModel", Repr::Adjacent, "model", "params", kModelVariants};
// Its six variants take the indices 0 to 5, so Svr is index 5 and 6 is the first index out of
// range.
constexpr Type t_model = enum_type(kModel);

TEST(CodecEnum, VariantIdentifiersByIndexAndName) {
  // Each accepted case writes back as a two-entry map, with "model" first and the name Svr in
  // place of any index.
  const std::string svr = M(2) + S("model") + S("Svr") + S("params") + U(1);
  // This suffix gives the full list of six names in declaration order, as the unknown-variant
  // error shows it.
  const std::string six = "one of `Linear`, `Tree`, `Forest`, `GradientBoosting`, `AdaBoost`, `Svr`";
  // An index is accepted in the sequence form and as the key of a one-entry tag map. Name lookup
  // is case-sensitive, so "svr" is refused. Integer field keys stop at 1, so the key 2 is refused
  // with the two expected field names.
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

// The tag field is "t" and the content field is "c", and the variants are Null, Int and Pair. The
// cases set out these rules. A unit variant may omit the content or give nil, but an empty map or
// a value is refused, even when it came before the tag. Content is type-checked as soon as it can
// be read, so a bad value fails before a later duplicate "c" is reported. The sequence form needs
// exactly two elements.
TEST(CodecEnum, AdjacentlyTaggedEnumerations) {
  // All inputs for Int 5 must give this one output, whether the keys were text, bin or index and
  // whatever their order.
  const std::string int5 = H("82 a1 74 a3 49 6e 74 a1 63 05");
  // A unit variant writes only the tag, even when the input gave a nil content.
  const std::string null_only = H("81 a1 74 a4 4e 75 6c 6c");
  // As with the other struct variants, the content of Pair must come out the same whether it was
  // given as a map in r, l order or as the sequence [1, 2].
  const std::string pair = H("82 a1 74 a4 50 61 69 72 a1 63 82 a1 6c 01 a1 72 02");
  // A two-element sequence whose tag is Null and whose content is nil gives the tag-only output.
  // An empty or one-element sequence fails with the enumeration's name. A three-element sequence
  // fails on its count of elements instead.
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
  // The loose variant skips keys it does not know, of any kind except nil. It still refuses a
  // repeated "t" when an ignored key sits between the two copies.
  check_all(t_loose_cell, {
      {"other keys ignored", map({{S("x"), arr({kNil})}, {S("t"), S("Int")}, {U(7), U(0)}, {S("c"), U(5)}, {B("y"), U(1)}}),
       ok(int5)},
      {"nil key", map({{kNil, U(1)}}), err("invalid type: unit value, expected \"t\", \"c\", or other ignored fields")},
      {"duplicates still refused", map({{S("t"), S("Int")}, {S("x"), U(0)}, {S("t"), S("Int")}}), err("duplicate field `t`")},
  });
}

}  // namespace
}  // namespace ov::codec
