// Window, windowed-aggregation, derivation, skill, event and complex-event
// operators, with the records they carry: the complex-event pattern (a node of
// matchers and a window), the skill specification, and the derived columns of
// the SQL-source domain.
#include "protocol/query/operators2.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;

// ---- complex-event patterns

// The attribute tests of a matcher. The JSON value of `Eq` is read leniently:
// a repeated object key keeps its last value, a non-finite number becomes null.
constexpr Field kAttrEqFields[] = {{"field", &t_str}, {"value", &t_plain_json}};
constexpr Field kAttrNumFields[] = {{"field", &t_str}, {"value", &t_f64}};
constexpr Field kAttrExistsFields[] = {{"field", &t_str}};
constexpr Record kAttrEq{"Eq", "CepAttrPredSpec", kAttrEqFields, kLenient};
constexpr Record kAttrGt{"Gt", "CepAttrPredSpec", kAttrNumFields, kLenient};
constexpr Record kAttrLt{"Lt", "CepAttrPredSpec", kAttrNumFields, kLenient};
// A struct variant with one field, never a bare name.
constexpr Record kAttrExists{"Exists", "CepAttrPredSpec", kAttrExistsFields, kLenient};
constexpr Variant kAttrPreds[] = {
    {"Eq", {}, Form::Struct, nullptr, &kAttrEq},
    {"Gt", {}, Form::Struct, nullptr, &kAttrGt},
    {"Lt", {}, Form::Struct, nullptr, &kAttrLt},
    {"Exists", {}, Form::Struct, nullptr, &kAttrExists},
};

constexpr Field kSizeFields[] = {{"size", &t_u64}};
constexpr Record kSliding{"Sliding", "CepWindowSpec", kSizeFields, kLenient};
constexpr Record kTumbling{"Tumbling", "CepWindowSpec", kSizeFields, kLenient};
constexpr Variant kWindows[] = {
    {"Sliding", {}, Form::Struct, nullptr, &kSliding},
    {"Tumbling", {}, Form::Struct, nullptr, &kTumbling},
};

}  // namespace

constinit const Enum kCepAttrPredSpec{"CepAttrPredSpec", Repr::External, {}, {}, kAttrPreds};
constinit const Type t_cep_attr_pred_spec{.k = K::Enum, .enm = &kCepAttrPredSpec};
constinit const Enum kCepWindowSpec{"CepWindowSpec", Repr::External, {}, {}, kWindows};
constinit const Type t_cep_window_spec{.k = K::Enum, .enm = &kCepWindowSpec};

namespace {

constexpr Type t_attr_preds{K::List, &t_cep_attr_pred_spec};
// Both fields may be left out: no key is none, no tests the empty list.
constexpr Field kMatcherFields[] = {{"key", &t_opt_str, D}, {"preds", &t_attr_preds, D}};

}  // namespace

constinit const Record kCepMatcherSpec{"CepMatcherSpec", {}, kMatcherFields, kLenient};
constinit const Type t_cep_matcher_spec{.k = K::Record, .rec = &kCepMatcherSpec};

namespace {

constexpr Type t_matchers{K::List, &t_cep_matcher_spec};
// `Within` holds a child node: the only recursion of the pattern tree, bounded
// by the nesting limit of the request's MessagePack intake.
constexpr Field kWithinFields[] = {{"within", &t_u64}, {"pattern", &t_cep_node_spec}};
constexpr Field kAbsenceFields[] = {{"a", &t_cep_matcher_spec}, {"b", &t_cep_matcher_spec}, {"within", &t_u64}};
constexpr Record kWithin{"Within", "CepNodeSpec", kWithinFields, kLenient};
constexpr Record kAbsence{"Absence", "CepNodeSpec", kAbsenceFields, kLenient};
constexpr Variant kNodes[] = {
    {"Sequence", {}, Form::Newtype, &t_matchers},
    {"Within", {}, Form::Struct, nullptr, &kWithin},
    {"Absence", {}, Form::Struct, nullptr, &kAbsence},
};

}  // namespace

constinit const Enum kCepNodeSpec{"CepNodeSpec", Repr::External, {}, {}, kNodes};
constinit const Type t_cep_node_spec{.k = K::Enum, .enm = &kCepNodeSpec};

namespace {
constexpr Field kPatternFields[] = {{"pattern", &t_cep_node_spec}, {"window", &t_cep_window_spec}};
}  // namespace

constinit const Record kCepPatternSpec{"CepPatternSpec", {}, kPatternFields, kLenient};
constinit const Type t_cep_pattern_spec{.k = K::Record, .rec = &kCepPatternSpec};

namespace {

// ---- skills

constexpr Type t_u64_list{K::List, &t_u64};
constexpr Field kSkillOpFields[] = {
    {"feature", &t_str},
    {"outcome", &t_str},
    {"horizons", &t_u64_list},
    {"window", &t_u64},
    {"resamples", &t_u64, D},  // 0 when absent; always written
    {"seed", &t_u64, D},
};

}  // namespace

constinit const Record kSkillOp{"SkillOp", {}, kSkillOpFields, kLenient};
constinit const Type t_skill_op{.k = K::Record, .rec = &kSkillOp};

namespace {

// ---- operator bodies

constexpr Field kWindowFields[] = {{"secs", &t_f64}};
constexpr Field kWindowAggFields[] = {{"secs", &t_f64}, {"agg", &t_str}};
constexpr Field kCepFields[] = {{"pattern", &t_cep_pattern_spec}};
constexpr Field kDeriveFields[] = {{"columns", &sql_source::t_derive_columns}};
constexpr Field kSkillFields[] = {{"spec", &t_skill_op}};
constexpr Field kEventsFields[] = {{"channels", &t_str_list}};

}  // namespace

constinit const Record kOpWindow{"Window", "Op", kWindowFields, kLenient};
constinit const Record kOpWindowAgg{"WindowAgg", "Op", kWindowAggFields, kLenient};
constinit const Record kOpCep{"Cep", "Op", kCepFields, kLenient};
constinit const Record kOpDerive{"Derive", "Op", kDeriveFields, kLenient};
constinit const Record kOpSkill{"Skill", "Op", kSkillFields, kLenient};
constinit const Record kOpEvents{"Events", "Op", kEventsFields, kLenient};

}  // namespace ov::protocol::query
