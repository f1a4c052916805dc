// The AgentComponent operation: publish, retire, current, history, status,
// search and content.
//
// `AgentComponentOp` is tagged by "op" inside its own map (wherever the tag
// stands) or by the first element of its sequence, so the params read
// {"op": {"op": name, ...}}: the outer key is the params' field, the inner one
// the tag. The payload records skip keys they do not declare; the params refuse
// any key but `op` and arrive only as a map. Current and history name the
// tenant and the component by plain texts, unchecked.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {

constexpr Field kPublishOp[] = {{"request", &t_agent_component_publish_request}};
constexpr Field kRetireOp[] = {{"request", &t_agent_component_retire_request}};
constexpr Field kComponentOp[] = {{"tenant_id", &t_str}, {"component_id", &t_str}};
constexpr Field kStatusOp[] = {{"request", &t_agent_component_status_request}};
constexpr Field kSearchOp[] = {{"request", &t_agent_component_search_request}};
constexpr Field kContentOp[] = {{"request", &t_agent_component_content_request}};

constexpr Record kPublish{"Publish", "AgentComponentOp", kPublishOp, kSeqForm};
constexpr Record kRetire{"Retire", "AgentComponentOp", kRetireOp, kSeqForm};
constexpr Record kCurrent{"Current", "AgentComponentOp", kComponentOp, kSeqForm};
constexpr Record kHistory{"History", "AgentComponentOp", kComponentOp, kSeqForm};
constexpr Record kStatus{"Status", "AgentComponentOp", kStatusOp, kSeqForm};
constexpr Record kSearch{"Search", "AgentComponentOp", kSearchOp, kSeqForm};
constexpr Record kContent{"Content", "AgentComponentOp", kContentOp, kSeqForm};

constexpr Variant kOps[] = {
    {"publish", "Publish", Form::Struct, nullptr, &kPublish},
    {"retire", "Retire", Form::Struct, nullptr, &kRetire},
    {"current", "Current", Form::Struct, nullptr, &kCurrent},
    {"history", "History", Form::Struct, nullptr, &kHistory},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
    {"search", "Search", Form::Struct, nullptr, &kSearch},
    {"content", "Content", Form::Struct, nullptr, &kContent},
};

constexpr Field kParamsFields[] = {{"op", &t_agent_component_op}};

}  // namespace

constinit const Enum kAgentComponentOp{"AgentComponentOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_agent_component_op{.k = K::Enum, .enm = &kAgentComponentOp};
constinit const Record kAgentComponent{"AgentComponent", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::component
