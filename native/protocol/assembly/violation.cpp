// Why a candidate component cannot take a slot.
//
// The kind is given by its wire name (text or bytes, case-sensitive) or by its
// position 0 to 12. A kind without payload takes a map whatever else it holds
// (the entries are dropped) and a sequence only when nothing follows the kind.
// A kind with payload refuses unknown keys and requires each of its fields.
// The payload values are carried as given: the required and available context
// windows are not compared, and the modality IRI and the template code are free
// texts.
#include "protocol/assembly/assembly.hpp"

#include "protocol/solver/solver.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kWindowFields[] = {{"required", &t_u64}, {"available", &t_u64}};
constexpr Field kModalityFields[] = {{"iri", &t_str}};
constexpr Field kBudgetFields[] = {{"level", &solver::t_objective_level_kind}};
constexpr Field kTemplateFields[] = {{"code", &t_str}};

constexpr Record kContextWindowTooSmall{"ContextWindowTooSmall", "Violation", kWindowFields};
constexpr Record kMissingModality{"MissingModality", "Violation", kModalityFields};
constexpr Record kOverBudget{"OverBudget", "Violation", kBudgetFields};
constexpr Record kTemplateValidation{"TemplateValidation", "Violation", kTemplateFields};

constexpr Variant kKinds[] = {
    {"denied", "Denied"},
    {"withdrawn", "Withdrawn"},
    {"retired", "Retired"},
    {"ineligible_external_agent", "IneligibleExternalAgent"},
    {"context_window_too_small", "ContextWindowTooSmall", Form::Struct, nullptr, &kContextWindowTooSmall},
    {"missing_tool_support", "MissingToolSupport"},
    {"missing_structured_output", "MissingStructuredOutput"},
    {"missing_modality", "MissingModality", Form::Struct, nullptr, &kMissingModality},
    {"unknown_cost_under_strict_budget", "UnknownCostUnderStrictBudget"},
    {"over_budget", "OverBudget", Form::Struct, nullptr, &kOverBudget},
    {"template_validation", "TemplateValidation", Form::Struct, nullptr, &kTemplateValidation},
    {"unknown_latency_under_budget", "UnknownLatencyUnderBudget"},
    {"infeasible_when_forced", "InfeasibleWhenForced"},
};

}  // namespace

constinit const Enum kViolation{"Violation", Repr::Internal, "violation", {}, kKinds};
constinit const Type t_violation{.k = K::Enum, .enm = &kViolation};

}  // namespace ov::protocol::assembly
