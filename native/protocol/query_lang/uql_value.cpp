// The UQL parameter value and the parameter map. The literal values of a `List`
// are the query algebra's own literals.
#include "protocol/query/query.hpp"
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

// Every variant carries a payload, so a bare variant name is refused as a unit
// variant where a newtype variant is expected.
constexpr Variant kUqlValueVariants[] = {
    {"Str", {}, Form::Newtype, &t_str},
    {"Num", {}, Form::Newtype, &t_f64},
    {"Bool", {}, Form::Newtype, &t_bool},
    {"Vector", {}, Form::Newtype, &t_f32_list},
    {"List", {}, Form::Newtype, &query::t_literal_value_list},
};

}  // namespace

constinit const Type t_f32_list{K::List, &t_f32};

constinit const Enum kUqlValue{"UqlValue", Repr::External, {}, {}, kUqlValueVariants};
constinit const Type t_uql_value{K::Enum, nullptr, 0, {}, nullptr, &kUqlValue};
constinit const Type t_uql_value_map{K::StrMap, &t_uql_value};

}  // namespace ov::protocol::query_lang
