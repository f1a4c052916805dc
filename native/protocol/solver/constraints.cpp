// The constraints of a solve model: a labelled body of one of seven shapes over
// the model's variables (unsigned 32-bit positions in its `variables` list).
//
// Bodies are externally tagged and every shape carries fields, so a bare shape
// name is refused. The codec checks shapes and types only: it never evaluates a
// constraint, never checks a position against the variable list, and never
// compares `k` with the number of `vars`. No list here has a cap of its own.
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr Type t_u32_list{.k = K::List, .sub = &t_u32};

constexpr Field kTermFields[] = {
    {"var", &t_u32},
    {"coefficient", &t_i64},
};

constexpr Variant kRelations[] = {{"less_equal"}, {"greater_equal"}, {"equal"}};

// The sum of `coefficient` x variable over `terms`, compared with `rhs` by `relation`.
constexpr Field kLinearFields[] = {
    {"terms", &t_term_list},
    {"relation", &t_constraint_relation},
    {"rhs", &t_i64},
};
constexpr Field kImplicationFields[] = {
    {"antecedent", &t_u32},
    {"consequent", &t_u32},
};
constexpr Field kImpliesAnyFields[] = {
    {"antecedent", &t_u32},
    {"consequents", &t_u32_list},
};
constexpr Field kVarsFields[] = {{"vars", &t_u32_list}};
constexpr Field kCountFields[] = {
    {"vars", &t_u32_list},
    {"k", &t_u32},
};
constexpr Field kFixFields[] = {
    {"var", &t_u32},
    {"value", &t_bool},
};

constexpr Record kLinear{"Linear", "ConstraintBody", kLinearFields};
constexpr Record kImplication{"Implication", "ConstraintBody", kImplicationFields};
constexpr Record kImpliesAny{"ImpliesAny", "ConstraintBody", kImpliesAnyFields};
constexpr Record kExactlyOne{"ExactlyOne", "ConstraintBody", kVarsFields};
constexpr Record kAtMost{"AtMost", "ConstraintBody", kCountFields};
constexpr Record kAtLeast{"AtLeast", "ConstraintBody", kCountFields};
constexpr Record kFix{"Fix", "ConstraintBody", kFixFields};

constexpr Variant kBodies[] = {
    {"linear", "Linear", Form::Struct, nullptr, &kLinear},
    {"implication", "Implication", Form::Struct, nullptr, &kImplication},
    {"implies_any", "ImpliesAny", Form::Struct, nullptr, &kImpliesAny},
    {"exactly_one", "ExactlyOne", Form::Struct, nullptr, &kExactlyOne},
    {"at_most", "AtMost", Form::Struct, nullptr, &kAtMost},
    {"at_least", "AtLeast", Form::Struct, nullptr, &kAtLeast},
    {"fix", "Fix", Form::Struct, nullptr, &kFix},
};

constexpr Field kConstraintSpecFields[] = {
    {"label", &t_str},
    {"body", &t_constraint_body},
};

}  // namespace

constinit const Record kTerm{"Term", {}, kTermFields};
constinit const Enum kConstraintRelation{"ConstraintRelation", Repr::External, {}, {}, kRelations};
constinit const Enum kConstraintBody{"ConstraintBody", Repr::External, {}, {}, kBodies};
constinit const Record kConstraintSpec{"ConstraintSpec", {}, kConstraintSpecFields};

constinit const Type t_term{.k = K::Record, .rec = &kTerm};
constinit const Type t_term_list{.k = K::List, .sub = &t_term};
constinit const Type t_constraint_relation{.k = K::Enum, .enm = &kConstraintRelation};
constinit const Type t_constraint_body{.k = K::Enum, .enm = &kConstraintBody};
constinit const Type t_constraint_spec{.k = K::Record, .rec = &kConstraintSpec};
constinit const Type t_constraint_spec_list{.k = K::List, .sub = &t_constraint_spec};

}  // namespace ov::protocol::solver
