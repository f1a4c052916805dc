// What a constraint-style decision ended in: solved, with the digest of the
// graph the search solved, the slot assignments, the solver's certificate and
// the planned topology when there is one; or abstained, with the reasons in the
// order found. Both unions are tagged inside their own map ("outcome",
// "reason") or by the first element of a sequence. The graph digest and the
// reasons' texts are carried as given; only `lower_bound` is held to the
// canonical decimal form of a signed 128-bit integer.
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr std::uint32_t kReasonsLimit = 64;      // reasons of one abstained outcome
constexpr std::uint32_t kConstraintsLimit = 64;  // constraint labels of one infeasible reason

constexpr Type t_constraints{K::List, &t_str, kConstraintsLimit};

constexpr Field kIriFields[] = {{"iri", &t_str}};
constexpr Field kUnmappedTaskFields[] = {{"text_digest", &t_str}};
constexpr Field kInfeasibleFields[] = {{"constraints", &t_constraints}};
constexpr Field kBudgetExhaustedFields[] = {
    {"incumbent", &t_opt_str, Presence::Default},  // nil when the search held none
    {"lower_bound", &t_canon_int},
};
constexpr Field kUnknownFactFields[] = {{"component_id", &t_str}, {"field", &t_str}};
constexpr Field kComponentFields[] = {{"component_id", &t_str}};
constexpr Field kRecordTooLargeFields[] = {{"bytes", &t_u64}};
constexpr Field kPolicyLooseningFields[] = {{"field", &t_str}};

constexpr Record kUncoveredCapability{"UncoveredCapability", "AbstainReason", kIriFields};
constexpr Record kUnresolvedCapabilityIri{"UnresolvedCapabilityIri", "AbstainReason", kIriFields};
constexpr Record kUnmappedTask{"UnmappedTask", "AbstainReason", kUnmappedTaskFields};
constexpr Record kInfeasible{"Infeasible", "AbstainReason", kInfeasibleFields};
constexpr Record kBudgetExhausted{"BudgetExhausted", "AbstainReason", kBudgetExhaustedFields};
constexpr Record kUnknownFact{"UnknownFact", "AbstainReason", kUnknownFactFields};
constexpr Record kIneligibleExternalAgent{"IneligibleExternalAgent", "AbstainReason", kComponentFields};
constexpr Record kRecordTooLarge{"RecordTooLarge", "AbstainReason", kRecordTooLargeFields};
constexpr Record kPolicyLoosening{"PolicyLoosening", "AbstainReason", kPolicyLooseningFields};

constexpr Variant kReasons[] = {
    {"uncovered_capability", "UncoveredCapability", Form::Struct, nullptr, &kUncoveredCapability},
    {"unresolved_capability_iri", "UnresolvedCapabilityIri", Form::Struct, nullptr, &kUnresolvedCapabilityIri},
    {"unmapped_task", "UnmappedTask", Form::Struct, nullptr, &kUnmappedTask},
    {"infeasible", "Infeasible", Form::Struct, nullptr, &kInfeasible},
    {"budget_exhausted", "BudgetExhausted", Form::Struct, nullptr, &kBudgetExhausted},
    {"unknown_fact", "UnknownFact", Form::Struct, nullptr, &kUnknownFact},
    {"ineligible_external_agent", "IneligibleExternalAgent", Form::Struct, nullptr, &kIneligibleExternalAgent},
    {"record_too_large", "RecordTooLarge", Form::Struct, nullptr, &kRecordTooLarge},
    {"policy_loosening", "PolicyLoosening", Form::Struct, nullptr, &kPolicyLoosening},
    {"insufficient_confidence", "InsufficientConfidence"},  // no fields: other entries are dropped
};

constexpr Field kSolvedFields[] = {
    {"graph_digest", &t_str},
    {"slots", &assembly::t_slot_assignments},
    {"certificate", &solver::t_certificate},
    {"topology", &assembly::t_opt_topology_plan, Presence::Default, Skip::IfAbsent},
};
constexpr Field kAbstainedFields[] = {{"reasons", &t_abstain_reasons}};

constexpr Record kSolved{"Solved", "DecisionOutcome", kSolvedFields};
constexpr Record kAbstained{"Abstained", "DecisionOutcome", kAbstainedFields};

constexpr Variant kOutcomes[] = {
    {"solved", "Solved", Form::Struct, nullptr, &kSolved},
    {"abstained", "Abstained", Form::Struct, nullptr, &kAbstained},
};

}  // namespace

constinit const Enum kAbstainReason{"AbstainReason", Repr::Internal, "reason", {}, kReasons};
constinit const Type t_abstain_reason{.k = K::Enum, .enm = &kAbstainReason};
constinit const Type t_abstain_reasons{K::List, &t_abstain_reason, kReasonsLimit};
constinit const Enum kDecisionOutcome{"DecisionOutcome", Repr::Internal, "outcome", {}, kOutcomes};
constinit const Type t_decision_outcome{.k = K::Enum, .enm = &kDecisionOutcome};

}  // namespace ov::protocol::decision
