/*
 * Builds the literal schemas. A scalar literal is a tagged text, double or bool, and a UQL
 * parameter value adds float vectors and flat lists of scalars; parameter maps and u64 slice
 * ranges are built on top of them.
 */
#include "protocol/common/literals.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {

constexpr Type t_f32_list{K::List, &t_f32};
constexpr Type t_literal_list{K::List, &t_scalar_literal};

constexpr Variant kLiterals[] = {
    {"Str", {}, Form::Newtype, &t_str},
    {"Num", {}, Form::Newtype, &t_f64},
    {"Bool", {}, Form::Newtype, &t_bool},
};
// List holds scalar literals only, so a parameter value nests at most one list deep, and Vector
// holds f32 rather than f64.
constexpr Variant kUqlValues[] = {
    {"Str", {}, Form::Newtype, &t_str},
    {"Num", {}, Form::Newtype, &t_f64},
    {"Bool", {}, Form::Newtype, &t_bool},
    {"Vector", {}, Form::Newtype, &t_f32_list},
    {"List", {}, Form::Newtype, &t_literal_list},
};
constexpr const Type* kU64Pair[] = {&t_u64, &t_u64};
constexpr Variant kFinalities[] = {{"final_only", "FinalOnly"}, {"include_provisional", "IncludeProvisional"}};

}  // namespace

constinit const Enum kScalarLiteral{"ScalarLiteral", Repr::External, {}, {}, kLiterals};
constinit const Enum kUqlParamValue{"UqlParamValue", Repr::External, {}, {}, kUqlValues};
constinit const Enum kFinality{"Finality", Repr::External, {}, {}, kFinalities};
constinit const Type t_scalar_literal{K::Enum, nullptr, 0, {}, nullptr, &kScalarLiteral};
constinit const Type t_uql_param_value{K::Enum, nullptr, 0, {}, nullptr, &kUqlParamValue};
constinit const Type t_uql_params{K::StrMap, &t_uql_param_value};
// Two u64 elements in order, start then end; nothing here requires start to be at most end.
constinit const Type t_slice_range{K::Tuple, nullptr, 0, {}, nullptr, nullptr, kU64Pair};

}  // namespace ov::protocol
