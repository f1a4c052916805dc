// Literal values and comparison operators: the constant operands of the
// comparison predicates and the operator of `Cmp`.
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

// Newtype variants: a bare name carries no payload and is refused.
constexpr Variant kLiteralValues[] = {
    {"Str", {}, Form::Newtype, &t_str},
    {"Num", {}, Form::Newtype, &t_f64},
    {"Bool", {}, Form::Newtype, &t_bool},
};

// Unit variants: the bare name, or a one-entry map to nil or an empty map;
// always written back as the bare name.
constexpr Variant kCmpOps[] = {{"Eq"}, {"Ne"}, {"Gt"}, {"Ge"}, {"Lt"}, {"Le"}};

}  // namespace

constinit const Enum kLiteralValue{"LiteralValue", Repr::External, {}, {}, kLiteralValues};
constinit const Type t_literal_value{K::Enum, nullptr, 0, {}, nullptr, &kLiteralValue};
constinit const Type t_literal_value_list{K::List, &t_literal_value};

constinit const Enum kCmpOp{"CmpOp", Repr::External, {}, {}, kCmpOps};
constinit const Type t_cmp_op{K::Enum, nullptr, 0, {}, nullptr, &kCmpOp};

}  // namespace ov::protocol::query
