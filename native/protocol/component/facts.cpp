// The kind-specific facts of an agent component: a model profile (provider,
// identity, token limits, feature support, modalities, cost, latencies and
// measured behaviour), a system prompt, a tool, a toolset, or nothing (opaque);
// with the modalities, the three small enumerations and the cost statement
// (price, its source and its quality).
//
// The facts are tagged by "facts" beside the variant's own fields. A variant
// skips keys it does not declare (integer keys past its fields too); the
// modalities and the price source's variants refuse them. Optional values are
// always written, nil when absent, except the two measured facts, which are
// left out, key and value. Digests here are plain texts; prices, latencies and
// measured levels are the publisher's claims, carried as given.
//
// The cost statement arrives as one map holding the declared cost's four keys
// beside `price_source` and `quality`; a key that is none of the six is refused
// once the six were read ("unknown field `x`", or "unexpected map key" for an
// integer or a key that is not text), and a sequence is not accepted.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

// ---- modalities and the unit enumerations

namespace {

constexpr Field kModalityFields[] = {
    {"input", &t_str_list, Presence::Default},
    {"output", &t_str_list, Presence::Default},
};
constexpr Variant kPromptModes[] = {{"static"}, {"dynamic"}};
constexpr Variant kToolEffects[] = {{"read"}, {"write"}};
constexpr Variant kTransports[] = {{"mcp"}, {"function"}, {"skill"}};

}  // namespace

constinit const Record kModalityFacts{"ModalityFacts", {}, kModalityFields};
constinit const Type t_modality_facts{.k = K::Record, .rec = &kModalityFacts};
constinit const Enum kPromptMode{"PromptMode", Repr::External, {}, {}, kPromptModes};
constinit const Type t_prompt_mode{.k = K::Enum, .enm = &kPromptMode};
constinit const Enum kToolEffect{"ToolEffect", Repr::External, {}, {}, kToolEffects};
constinit const Type t_tool_effect{.k = K::Enum, .enm = &kToolEffect};
constinit const Enum kToolsetTransport{"ToolsetTransport", Repr::External, {}, {}, kTransports};
constinit const Type t_toolset_transport{.k = K::Enum, .enm = &kToolsetTransport};

// ---- cost statement

namespace {

constexpr Field kConnectorPackSourceFields[] = {
    {"connector", &t_str},
    {"entry_digest", &t_str},
};
constexpr Field kOperatorSourceFields[] = {
    {"reference", &t_str},
};
constexpr Record kConnectorPackSource{"ConnectorPack", "PriceSource", kConnectorPackSourceFields};
constexpr Record kOperatorSource{"Operator", "PriceSource", kOperatorSourceFields};

constexpr Variant kPriceSources[] = {
    {"publisher", "Publisher"},
    {"connector_pack", "ConnectorPack", Form::Struct, nullptr, &kConnectorPackSource},
    {"operator", "Operator", Form::Struct, nullptr, &kOperatorSource},
};
constexpr Variant kCostQualities[] = {{"measured"}, {"estimated"}, {"declared"}, {"unavailable"}};

}  // namespace

constinit const Enum kPriceSource{"PriceSource", Repr::Internal, "source", {}, kPriceSources};
constinit const Type t_price_source{.k = K::Enum, .enm = &kPriceSource};
constinit const Enum kCostQuality{"PriceQuality", Repr::External, {}, {}, kCostQualities};
constinit const Type t_cost_quality{.k = K::Enum, .enm = &kCostQuality};

namespace {

// The declared cost's fields in its own order, then the source and quality. The
// declared fields are set aside and resolved after the source and the quality
// are read and found present: a missing source or quality is reported before a
// repeated or malformed declared field, and a missing `currency` after both.
constexpr Field kCostFactsFields[] = {
    {"currency", &t_str, Presence::RequiredLast},
    {"per_call_micros", &t_opt_u64, Presence::DefaultLast},
    {"input_per_mtok_micros", &t_opt_u64, Presence::DefaultLast},
    {"output_per_mtok_micros", &t_opt_u64, Presence::DefaultLast},
    {"price_source", &t_price_source},
    {"quality", &t_cost_quality},
};

}  // namespace

constinit const Record kCostFacts{"CostFacts", {}, kCostFactsFields, kDenyUnknown | kFlatLeftover};
constinit const Type t_cost_facts{.k = K::Record, .rec = &kCostFacts};

// ---- the facts

namespace {

constexpr Type t_opt_bool{K::Opt, &t_bool};
constexpr Type t_opt_cost{K::Opt, &t_cost_facts};
constexpr Type t_opt_latency{K::Opt, &t_declared_latency};
constexpr Type t_opt_observation_ref{K::Opt, &t_observation_ref};
constexpr Type t_opt_proficiency{K::Opt, &t_measured_proficiency};
constexpr Type t_opt_stopping{K::Opt, &t_measured_stopping_behaviour};

// Required fields first; the rest may be left out of a map or off the end of a
// sequence.
constexpr Field kModelProfileFields[] = {
    {"provider", &t_str},
    {"model_identity", &t_str},
    {"context_window_tokens", &t_u32},
    {"max_output_tokens", &t_u32},
    {"supports_tools", &t_bool},
    {"supports_structured_output", &t_bool},
    {"supports_vision", &t_bool},
    {"modalities", &t_modality_facts, Presence::Default},
    {"cost", &t_opt_cost, Presence::Default},
    {"latency_declared", &t_opt_latency, Presence::Default},
    {"latency_observed_ref", &t_opt_observation_ref, Presence::Default},
    {"shell_proficiency", &t_opt_proficiency, Presence::Default, Skip::IfAbsent},
    {"stopping_behaviour", &t_opt_stopping, Presence::Default, Skip::IfAbsent},
};
constexpr Field kSystemPromptFields[] = {
    {"prompt_mode", &t_prompt_mode},
    {"token_estimate", &t_u32},
    {"variables", &t_str_list},
};
constexpr Field kToolFields[] = {
    {"effect", &t_tool_effect},
    {"required_scopes", &t_str_list},
    {"input_schema_digest", &t_opt_str, Presence::Default},
    {"output_schema_digest", &t_opt_str, Presence::Default},
    {"read_only_hint", &t_opt_bool, Presence::Default},
    {"destructive_hint", &t_opt_bool, Presence::Default},
    {"idempotent_hint", &t_opt_bool, Presence::Default},
    {"open_world_hint", &t_opt_bool, Presence::Default},
    {"modalities", &t_modality_facts, Presence::Default},
    {"cost", &t_opt_cost, Presence::Default},
    {"latency_declared", &t_opt_latency, Presence::Default},
};
constexpr Field kToolsetFields[] = {
    {"transport", &t_toolset_transport},
};

// Keys a variant does not declare are skipped with their values.
constexpr Record kModelProfile{"ModelProfile", "AgentComponentFacts", kModelProfileFields, kSeqForm};
constexpr Record kSystemPrompt{"SystemPrompt", "AgentComponentFacts", kSystemPromptFields, kSeqForm};
constexpr Record kTool{"Tool", "AgentComponentFacts", kToolFields, kSeqForm};
constexpr Record kToolset{"Toolset", "AgentComponentFacts", kToolsetFields, kSeqForm};

constexpr Variant kFactsVariants[] = {
    {"model_profile", "ModelProfile", Form::Struct, nullptr, &kModelProfile},
    {"system_prompt", "SystemPrompt", Form::Struct, nullptr, &kSystemPrompt},
    {"tool", "Tool", Form::Struct, nullptr, &kTool},
    {"toolset", "Toolset", Form::Struct, nullptr, &kToolset},
    {"opaque", "Opaque"},
};

}  // namespace

constinit const Enum kAgentComponentFacts{"AgentComponentFacts", Repr::Internal, "facts", {}, kFactsVariants};
constinit const Type t_agent_component_facts{.k = K::Enum, .enm = &kAgentComponentFacts};

}  // namespace ov::protocol::component
