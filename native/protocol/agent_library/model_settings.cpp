// What a library entry's runtime says about its model calls: the sampling and
// request settings of one call, how often a failed call and a rejected output
// are retried, and the ceilings on requests, tokens and tool calls.
//
// Real values travel as thousandths (`_milli`), durations as milliseconds
// (`_ms`), bounded only by their width; 0 is an ordinary value, distinct from
// not set. A sequence holds every field, nil standing for not set.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

constexpr Type t_opt_u32{K::Opt, &t_u32};
constexpr Type t_opt_bool{K::Opt, &t_bool};

// Stop sequences keep their order; empty and repeated texts are held.
constexpr Field kModelSettingsFields[] = {
    {"temperature_milli", &t_opt_u32, Presence::Optional},
    {"top_p_milli", &t_opt_u32, Presence::Optional},
    {"max_output_tokens", &t_opt_u32, Presence::Optional},
    {"seed", &t_opt_u64, Presence::Optional},
    {"parallel_tool_calls", &t_opt_bool, Presence::Optional},
    {"stop_sequences", &t_str_list},
    {"request_timeout_ms", &t_opt_u32, Presence::Optional},
};
constexpr Field kRetryPolicyFields[] = {
    {"model_retries", &t_u16},
    {"output_retries", &t_u16},
};
constexpr Field kUsageLimitsFields[] = {
    {"request_limit", &t_opt_u32, Presence::Optional},
    {"input_tokens_limit", &t_opt_u64, Presence::Optional},
    {"output_tokens_limit", &t_opt_u64, Presence::Optional},
    {"tool_calls_limit", &t_opt_u32, Presence::Optional},
};

}  // namespace

constinit const Record kAgentModelSettings{"AgentModelSettings", {}, kModelSettingsFields};
constinit const Type t_agent_model_settings{.k = K::Record, .rec = &kAgentModelSettings};
constinit const Record kAgentRetryPolicy{"AgentRetryPolicy", {}, kRetryPolicyFields};
constinit const Type t_agent_retry_policy{.k = K::Record, .rec = &kAgentRetryPolicy};
constinit const Record kAgentUsageLimits{"AgentUsageLimits", {}, kUsageLimitsFields};
constinit const Type t_agent_usage_limits{.k = K::Record, .rec = &kAgentUsageLimits};

}  // namespace ov::protocol::agent_library
