// The predicate enumeration and the comparison predicates on one property.
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

// Every body is a struct variant that may arrive as a map or a sequence and
// skips keys that name no field.
constexpr std::uint8_t kBody = kSeqForm;

// Eq compares a property with a plain text value; Cmp, below, takes a LiteralValue (text, number
// or bool) and an explicit operator instead.
constexpr Field kEqFields[] = {{"prop", &t_str}, {"value", &t_str}};
// GtNum and LtNum share this body, a property and one 64-bit float `n`; the direction comes only
// from the variant chosen.
constexpr Field kNumFields[] = {{"prop", &t_str}, {"n", &t_f64}};
constexpr Field kCmpFields[] = {{"prop", &t_str}, {"op", &t_cmp_op}, {"value", &t_literal_value}};
constexpr Field kInFields[] = {{"prop", &t_str}, {"values", &t_literal_value_list}};
// In sequence form the order is [prop, lo, hi], so swapping lo and hi in a sequence swaps the
// bounds.
constexpr Field kBetweenFields[] = {{"prop", &t_str}, {"lo", &t_literal_value}, {"hi", &t_literal_value}};
constexpr Field kIsNullFields[] = {{"prop", &t_str}};

// In index order: the index is accepted in place of the name.
constexpr Variant kPreds[] = {
    {"Eq", {}, Form::Struct, nullptr, &kPredEq},
    {"GtNum", {}, Form::Struct, nullptr, &kPredGtNum},
    {"LtNum", {}, Form::Struct, nullptr, &kPredLtNum},
    {"Cmp", {}, Form::Struct, nullptr, &kPredCmp},
    {"In", {}, Form::Struct, nullptr, &kPredIn},
    {"Between", {}, Form::Struct, nullptr, &kPredBetween},
    {"IsNull", {}, Form::Struct, nullptr, &kPredIsNull},
    {"And", {}, Form::Struct, nullptr, &kPredAnd},
    {"Or", {}, Form::Struct, nullptr, &kPredOr},
    {"Not", {}, Form::Struct, nullptr, &kPredNot},
    {"JsonPath", {}, Form::Struct, nullptr, &kPredJsonPath},
    {"SpatialWithin", {}, Form::Struct, nullptr, &kPredSpatialWithin},
    {"SpatialDWithin", {}, Form::Struct, nullptr, &kPredSpatialDWithin},
    {"SpatialContains", {}, Form::Struct, nullptr, &kPredSpatialContains},
    {"SpatialCovers", {}, Form::Struct, nullptr, &kPredSpatialCovers},
    {"SpatialTouches", {}, Form::Struct, nullptr, &kPredSpatialTouches},
    {"SpatialCrosses", {}, Form::Struct, nullptr, &kPredSpatialCrosses},
    {"SpatialOverlaps", {}, Form::Struct, nullptr, &kPredSpatialOverlaps},
    {"SpatialEquals", {}, Form::Struct, nullptr, &kPredSpatialEquals},
    {"SpatialDisjoint", {}, Form::Struct, nullptr, &kPredSpatialDisjoint},
};

}  // namespace

constinit const Record kPredEq{"Eq", "Pred", kEqFields, kBody};
constinit const Record kPredGtNum{"GtNum", "Pred", kNumFields, kBody};
constinit const Record kPredLtNum{"LtNum", "Pred", kNumFields, kBody};
constinit const Record kPredCmp{"Cmp", "Pred", kCmpFields, kBody};
constinit const Record kPredIn{"In", "Pred", kInFields, kBody};
constinit const Record kPredBetween{"Between", "Pred", kBetweenFields, kBody};
constinit const Record kPredIsNull{"IsNull", "Pred", kIsNullFields, kBody};

// Externally tagged: for example {3: [...]} selects Cmp, because index 3 of kPreds is Cmp.
// Reordering kPreds therefore changes what every numeric tag means.
constinit const Enum kPred{"Pred", Repr::External, {}, {}, kPreds};
// And, Or, Not and the edge_preds of Expand and Propagate all refer to this type, which makes
// predicates a recursive tree.
constinit const Type t_predicate{K::Enum, nullptr, 0, {}, nullptr, &kPred};
constinit const Type t_predicate_list{K::List, &t_predicate};

}  // namespace ov::protocol::query
