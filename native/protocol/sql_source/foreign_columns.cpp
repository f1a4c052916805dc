// QueryForeignColumns: the columns of a named foreign source, optionally
// filtered by simple comparisons. Shape and types only: the source is not looked
// up and no predicate is evaluated.
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Variant kComparisons[] = {{"Eq"}, {"Ne"}, {"Lt"}, {"Le"}, {"Gt"}, {"Ge"}};

}  // namespace

constinit const Enum kForeignColumnComparison{"ForeignColumnComparison", Repr::External, {}, {}, kComparisons};

namespace {

constexpr Type t_comparison{.k = K::Enum, .enm = &kForeignColumnComparison};

constexpr Field kPredicateFields[] = {
    {"column", &t_str},
    {"comparison", &t_comparison},
    {"value", &t_plain_json},  // non-finite floats read as null, a later repeated key wins
};

}  // namespace

constinit const Record kForeignColumnPredicate{"ForeignColumnPredicate", {}, kPredicateFields, kSeqForm};

namespace {

constexpr Type t_predicate{.k = K::Record, .rec = &kForeignColumnPredicate};
constexpr Type t_predicates{.k = K::List, .sub = &t_predicate};

constexpr Field kParamsFields[] = {
    {"name", &t_str},
    {"columns", &t_str_list, Presence::Default},     // always written, also when empty
    {"predicates", &t_predicates, Presence::Default},
};

}  // namespace

constinit const Record kQueryForeignColumns{"QueryForeignColumns", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::sql_source
