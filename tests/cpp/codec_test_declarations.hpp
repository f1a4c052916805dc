// Small record, collection and enumeration declarations made only for the codec
// tests (codec_test.cpp, codec_values_test.cpp, codec_enum_test.cpp): records
// with their keys, order of errors, sequence form, defaults and skip rules,
// bounded and fixed-length collections, identifiers, and the three enumeration
// forms.
#pragma once

#include "codec/codec.hpp"
#include "codec_test_support.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// ------------------------------------------------------------ declarations

inline bool refuse_zero_a(Node& rec, Ctx& c) {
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

}  // namespace
}  // namespace ov::codec
