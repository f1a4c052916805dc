// The `AgentLibrary` operation.
//
// `AgentLibraryOp` is tagged by "operation" inside its own map, wherever the
// tag stands (an integer key is never the tag), or by the first element of its
// sequence; its payload fields stand beside the tag and every other key is
// refused, none skipped. The canonical operation writes the tag first:
// {"operation": name, "request": {...}} or, for current and history,
// {"operation": name, "tenant_id": t, "agent_id": a}. The params hold `op`
// alone and arrive as a map only.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

constexpr Field kPublishOp[] = {{"request", &t_agent_library_publish_request}};
constexpr Field kRetireOp[] = {{"request", &t_agent_library_retire_request}};
constexpr Field kStatusOp[] = {{"request", &t_agent_library_status_request}};
// Current and history read the same fields and differ only in their tag.
constexpr Field kAgentOp[] = {{"tenant_id", &t_str}, {"agent_id", &t_str}};

constexpr Record kPublish{"Publish", "AgentLibraryOp", kPublishOp};
constexpr Record kRetire{"Retire", "AgentLibraryOp", kRetireOp};
constexpr Record kCurrent{"Current", "AgentLibraryOp", kAgentOp};
constexpr Record kHistory{"History", "AgentLibraryOp", kAgentOp};
constexpr Record kStatus{"Status", "AgentLibraryOp", kStatusOp};

constexpr Variant kOps[] = {
    {"publish", "Publish", Form::Struct, nullptr, &kPublish},
    {"retire", "Retire", Form::Struct, nullptr, &kRetire},
    {"current", "Current", Form::Struct, nullptr, &kCurrent},
    {"history", "History", Form::Struct, nullptr, &kHistory},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
};

}  // namespace

constinit const Enum kAgentLibraryOp{"AgentLibraryOp", Repr::Internal, "operation", {}, kOps};
constinit const Type t_agent_library_op{.k = K::Enum, .enm = &kAgentLibraryOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_agent_library_op}};
}  // namespace

constinit const Record kAgentLibrary{"AgentLibrary", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::agent_library
