// The policy under which an assembly decision is taken, and the reference to it
// that requests carry. A reference names the default policy or pins the policy
// held by one component; the full policy orders the objectives, says how
// unknown costs are treated, bounds the search and carries the cold-start
// behaviour with the optional statistical and topology policies. The codec
// applies none of these numbers: it reads them strictly and writes them back.
#include "protocol/decision/decision.hpp"

#include "protocol/assembly/assembly.hpp"
#include "protocol/component/component.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kPinnedFields[] = {{"component", &component::t_component_dependency}};
constexpr Record kPinned{"Pinned", "DecisionPolicyRef", kPinnedFields};

// `default` passes any other entry of its map over unread.
constexpr Variant kPolicies[] = {
    {"default", "Default"},
    {"pinned", "Pinned", Form::Struct, nullptr, &kPinned},
};

constexpr Variant kUnknownCosts[] = {{"exclude_when_strict"}, {"rank_below_known"}};

// Levels most important first; weights pair a level with its weight.
constexpr Type t_levels{.k = K::List, .sub = &solver::t_objective_level_kind, .n = 8};
constexpr Field kLexicographicFields[] = {{"levels", &t_levels}};
constexpr Field kWeightedFields[] = {{"weights", &assembly::t_weighted_level_list}};
constexpr Record kLexicographic{"Lexicographic", "ObjectiveOrder", kLexicographicFields};
constexpr Record kWeighted{"Weighted", "ObjectiveOrder", kWeightedFields};
constexpr Variant kOrders[] = {
    {"lexicographic", "Lexicographic", Form::Struct, nullptr, &kLexicographic},
    {"weighted", "Weighted", Form::Struct, nullptr, &kWeighted},
};

}  // namespace

constinit const Enum kDecisionPolicyRef{"DecisionPolicyRef", Repr::Internal, "policy", {}, kPolicies};
constinit const Type t_decision_policy_ref{.k = K::Enum, .enm = &kDecisionPolicyRef};
constinit const Enum kUnknownCost{"UnknownCost", Repr::External, {}, {}, kUnknownCosts};
constinit const Type t_unknown_cost{.k = K::Enum, .enm = &kUnknownCost};
constinit const Enum kObjectiveOrder{"ObjectiveOrder", Repr::Internal, "order", {}, kOrders};
constinit const Type t_objective_order{.k = K::Enum, .enm = &kObjectiveOrder};

namespace {

// The eleven leading fields are required; a sequence may stop before
// `statistical` or `topology`, which are then absent. An absent statistical
// policy is written as nil, an absent topology policy left out.
constexpr Field kPolicyFields[] = {
    {"schema_version", &t_u16},
    {"objective", &t_objective_order},
    {"unknown_cost", &t_unknown_cost},
    {"accepted_gap", &t_canon_int},
    {"node_budget", &t_u64},
    {"max_templates", &t_u8},
    {"max_slots", &t_u8},
    {"max_nogood_rounds", &t_u8},
    {"max_why_not_per_slot", &t_u8},
    {"a2a_requires_observation", &t_bool},
    {"cold_start", &t_cold_start},
    {"statistical", &t_opt_statistical_policy, Presence::Default},
    {"topology", &assembly::t_opt_topology_policy, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kDecisionPolicy{"DecisionPolicy", {}, kPolicyFields};
constinit const Type t_decision_policy{.k = K::Record, .rec = &kDecisionPolicy};

}  // namespace ov::protocol::decision
