// The logical predicates (And, Or, Not), which nest predicates into a tree, and
// the JSON-path predicate with its tests.
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;

constexpr Field kListFields[] = {{"preds", &t_predicate_list}};
constexpr Field kNotFields[] = {{"pred", &t_predicate}};
constexpr Field kJsonPathFields[] = {{"path", &t_str}, {"op", &t_json_path_op}};

// The value of a JSON-path test: any JSON value; nil and non-finite floats read
// as null, a repeated object key keeps its last value, a byte string is refused.
constexpr Field kJsonValueFields[] = {{"value", &t_plain_json}};

}  // namespace

constinit const Record kPredAnd{"And", "Pred", kListFields, kBody};
constinit const Record kPredOr{"Or", "Pred", kListFields, kBody};
constinit const Record kPredNot{"Not", "Pred", kNotFields, kBody};
constinit const Record kPredJsonPath{"JsonPath", "Pred", kJsonPathFields, kBody};

namespace {

constinit const Record kJsonPathEq{"Eq", "JsonPathOp", kJsonValueFields, kBody};
constinit const Record kJsonPathContains{"Contains", "JsonPathOp", kJsonValueFields, kBody};

// `Exists` is a unit variant, written back as its bare name.
constexpr Variant kJsonPathOps[] = {
    {"Exists"},
    {"Eq", {}, Form::Struct, nullptr, &kJsonPathEq},
    {"Contains", {}, Form::Struct, nullptr, &kJsonPathContains},
};

}  // namespace

constinit const Enum kJsonPathOp{"JsonPathOp", Repr::External, {}, {}, kJsonPathOps};
constinit const Type t_json_path_op{K::Enum, nullptr, 0, {}, nullptr, &kJsonPathOp};

}  // namespace ov::protocol::query
