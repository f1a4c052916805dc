// The AgentGraph operation: publish a graph draft, retire a published graph,
// read a graph's current definition or its history, or ask for the status of an
// earlier publish or retire.
//
// The params hold the single field `op`, a map only; the operation is tagged by
// "op" inside its own map (so "op" stands at two levels), or by the first
// element of a sequence. Keys beside the tag that the operation does not
// declare are skipped; the request records refuse theirs. Graph ids and
// tenants are plain texts, compared with nothing.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {
constexpr Variant kStatusKinds[] = {{"publish"}, {"retire"}};
}  // namespace

constinit const Enum kAgentGraphStatusKind{"AgentGraphStatusKind", Repr::External, {}, {}, kStatusKinds};
constinit const Type t_agent_graph_status_kind{.k = K::Enum, .enm = &kAgentGraphStatusKind};

namespace {

constexpr const Type& t_context = t_agent_library_mutation_context;

constexpr Field kPublishFields[] = {
    {"context", &t_context},
    {"graph", &t_agent_graph_draft},
};
constexpr Field kRetireFields[] = {
    {"context", &t_context},
    {"graph_id", &t_str},
};
constexpr Field kStatusFields[] = {
    {"context", &t_context},
    {"graph_id", &t_str},
    {"kind", &t_agent_graph_status_kind},
};

}  // namespace

constinit const Record kAgentGraphPublishRequest{"AgentGraphPublishRequest", {}, kPublishFields};
constinit const Record kAgentGraphRetireRequest{"AgentGraphRetireRequest", {}, kRetireFields};
constinit const Record kAgentGraphStatusRequest{"AgentGraphStatusRequest", {}, kStatusFields};

namespace {

constexpr Type t_publish{.k = K::Record, .rec = &kAgentGraphPublishRequest};
constexpr Type t_retire{.k = K::Record, .rec = &kAgentGraphRetireRequest};
constexpr Type t_status{.k = K::Record, .rec = &kAgentGraphStatusRequest};

constexpr Field kPublishOp[] = {{"request", &t_publish}};
constexpr Field kRetireOp[] = {{"request", &t_retire}};
constexpr Field kStatusOp[] = {{"request", &t_status}};
// Current and history read the same two fields and differ only in their tag.
constexpr Field kGraphLookup[] = {
    {"tenant_id", &t_str},
    {"graph_id", &t_str},
};

// Payloads skip the keys they do not declare (integers past the fields included).
constexpr Record kPublish{"Publish", "AgentGraphOp", kPublishOp, kSeqForm};
constexpr Record kRetire{"Retire", "AgentGraphOp", kRetireOp, kSeqForm};
constexpr Record kCurrent{"Current", "AgentGraphOp", kGraphLookup, kSeqForm};
constexpr Record kHistory{"History", "AgentGraphOp", kGraphLookup, kSeqForm};
constexpr Record kStatus{"Status", "AgentGraphOp", kStatusOp, kSeqForm};

constexpr Variant kOps[] = {
    {"publish", "Publish", Form::Struct, nullptr, &kPublish},
    {"retire", "Retire", Form::Struct, nullptr, &kRetire},
    {"current", "Current", Form::Struct, nullptr, &kCurrent},
    {"history", "History", Form::Struct, nullptr, &kHistory},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
};

}  // namespace

constinit const Enum kAgentGraphOp{"AgentGraphOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_agent_graph_op{.k = K::Enum, .enm = &kAgentGraphOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_agent_graph_op}};
}  // namespace

constinit const Record kAgentGraph{"AgentGraph", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::agent_library
