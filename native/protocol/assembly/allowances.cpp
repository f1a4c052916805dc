// How far a planned node may delegate to sub-agents: through which harness, how
// many children and how deep, within which token limit, and what happens once
// the limit is spent (nothing more, or a further token budget). The values are
// carried as given: no relation between the limits is checked.
//
// The fallback is tagged by "fallback" inside its own map, so an allowance
// carries that key twice, one level apart: {"fallback": {"fallback": ...}}.
#include "protocol/assembly/assembly.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kTokenBudgetFields[] = {{"max_tokens", &t_u64}};
constexpr Record kTokenBudget{"TokenBudget", "SubagentFallback", kTokenBudgetFields};

// `disabled` drops whatever stands beside its tag in a map; its sequence form
// takes nothing after the tag.
constexpr Variant kFallbacks[] = {
    {"disabled", "Disabled"},
    {"token_budget", "TokenBudget", Form::Struct, nullptr, &kTokenBudget},
};

}  // namespace

constinit const Enum kSubagentFallback{"SubagentFallback", Repr::Internal, "fallback", {}, kFallbacks};
constinit const Type t_subagent_fallback{.k = K::Enum, .enm = &kSubagentFallback};

namespace {

// In a sequence the fifth element is always `max_tokens` (nil for none), so a
// sequence that stops after `max_depth` lacks `fallback` at position 5.
constexpr Field kAllowanceFields[] = {
    {"node_id", &t_str},
    {"harness", &t_str},
    {"max_children", &t_u8},
    {"max_depth", &t_u8},
    {"max_tokens", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"fallback", &t_subagent_fallback},
};

}  // namespace

constinit const Record kSubagentAllowance{"SubagentAllowance", {}, kAllowanceFields};
constinit const Type t_subagent_allowance{.k = K::Record, .rec = &kSubagentAllowance};
constinit const Type t_subagent_allowances{.k = K::List, .sub = &t_subagent_allowance, .n = 6};

}  // namespace ov::protocol::assembly
