// What a library entry's agent runtime works under: optional contracts for its
// dependencies and its output, how the output is produced, the validators and
// toolsets it uses, its model settings, retry policy and usage limits, and
// whether its prompt is static or dynamic.
//
// Component references are carried as given: the lists keep their order and
// their repeats, and a reference's kind is not compared with the list it
// stands in. A sequence holds all nine fields, nil standing for absent.
#include "protocol/agent_library/agent_library.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {
constexpr Variant kOutputModes[] = {{"text"}, {"tool"}, {"native"}, {"prompted"}};
// The same two names, at the same indexes, as the prompt mode of component facts.
constexpr Variant kPromptModes[] = {{"static"}, {"dynamic"}};
}  // namespace

constinit const Enum kAgentOutputMode{"AgentOutputMode", Repr::External, {}, {}, kOutputModes};
constinit const Type t_agent_output_mode{.k = K::Enum, .enm = &kAgentOutputMode};
constinit const Enum kAgentPromptMode{"AgentPromptMode", Repr::External, {}, {}, kPromptModes};
constinit const Type t_agent_prompt_mode{.k = K::Enum, .enm = &kAgentPromptMode};

namespace {

constexpr Type t_opt_dependency{K::Opt, &component::t_component_dependency};
constexpr Type t_opt_output_mode{K::Opt, &t_agent_output_mode};
constexpr Type t_opt_prompt_mode{K::Opt, &t_agent_prompt_mode};

constexpr Field kContractFields[] = {
    {"deps_contract", &t_opt_dependency, Presence::Optional},
    {"output_contract", &t_opt_dependency, Presence::Optional},
    {"output_mode", &t_opt_output_mode, Presence::Optional},
    {"output_validator_refs", &component::t_component_dependency_list},
    {"toolset_refs", &component::t_component_dependency_list},
    {"model_settings", &t_agent_model_settings},
    {"retry_policy", &t_agent_retry_policy},
    {"usage_limits", &t_agent_usage_limits},
    {"prompt_mode", &t_opt_prompt_mode, Presence::Optional},
};

}  // namespace

constinit const Record kAgentRuntimeContract{"AgentRuntimeContract", {}, kContractFields};
constinit const Type t_agent_runtime_contract{.k = K::Record, .rec = &kAgentRuntimeContract};

}  // namespace ov::protocol::agent_library
