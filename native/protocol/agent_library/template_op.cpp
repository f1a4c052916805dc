// The `AgentTemplate` operation: one AgentTemplateOp under the params field
// `op`. The operation is tagged by "op" inside its own map, its fields beside
// the tag (a canonical body reads {"op": {"op": name, fields...}}); in the
// sequence form the tag comes first and the fields follow in declaration order.
// Keys beside the tag that the operation does not declare (texts, and integers
// past its field count) are skipped, unlike the keys of the request records,
// which are strict. Nothing is compared: the template id of a retire or status
// request is not matched against its context, nor a draft against its context.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {
constexpr Variant kStatusKinds[] = {{"publish"}, {"retire"}};
}  // namespace

constinit const Enum kAgentTemplateStatusKind{"AgentTemplateStatusKind", Repr::External, {}, {}, kStatusKinds};
constinit const Type t_agent_template_status_kind{.k = K::Enum, .enm = &kAgentTemplateStatusKind};

namespace {

constexpr const Type& t_context = t_agent_library_mutation_context;

constexpr Field kPublishFields[] = {
    {"context", &t_context},
    {"template", &t_agent_template_draft},
};
constexpr Field kRetireFields[] = {
    {"context", &t_context},
    {"template_id", &t_str},
};
constexpr Field kStatusFields[] = {
    {"context", &t_context},
    {"template_id", &t_str},
    {"kind", &t_agent_template_status_kind},
};

}  // namespace

constinit const Record kAgentTemplatePublishRequest{"AgentTemplatePublishRequest", {}, kPublishFields};
constinit const Record kAgentTemplateRetireRequest{"AgentTemplateRetireRequest", {}, kRetireFields};
constinit const Record kAgentTemplateStatusRequest{"AgentTemplateStatusRequest", {}, kStatusFields};

namespace {

constexpr Type t_publish{.k = K::Record, .rec = &kAgentTemplatePublishRequest};
constexpr Type t_retire{.k = K::Record, .rec = &kAgentTemplateRetireRequest};
constexpr Type t_status{.k = K::Record, .rec = &kAgentTemplateStatusRequest};

constexpr Field kPublishOp[] = {{"request", &t_publish}};
constexpr Field kRetireOp[] = {{"request", &t_retire}};
constexpr Field kStatusOp[] = {{"request", &t_status}};
constexpr Field kInstantiateOp[] = {{"request", &t_agent_template_instantiate_request}};
// `current` and `history` share their fields and differ only in their tag.
constexpr Field kTemplateFields[] = {
    {"tenant_id", &t_str},
    {"template_id", &t_str},
};

// Lenient: a key that names no payload field is skipped with its value.
constexpr std::uint8_t kBesideTag = kSeqForm;
constexpr std::string_view kOp = "AgentTemplateOp";

constexpr Record kPublish{"Publish", kOp, kPublishOp, kBesideTag};
constexpr Record kRetire{"Retire", kOp, kRetireOp, kBesideTag};
constexpr Record kCurrent{"Current", kOp, kTemplateFields, kBesideTag};
constexpr Record kHistory{"History", kOp, kTemplateFields, kBesideTag};
constexpr Record kStatus{"Status", kOp, kStatusOp, kBesideTag};
constexpr Record kInstantiate{"Instantiate", kOp, kInstantiateOp, kBesideTag};

constexpr Variant kOps[] = {
    {"publish", "Publish", Form::Struct, nullptr, &kPublish},
    {"retire", "Retire", Form::Struct, nullptr, &kRetire},
    {"current", "Current", Form::Struct, nullptr, &kCurrent},
    {"history", "History", Form::Struct, nullptr, &kHistory},
    {"status", "Status", Form::Struct, nullptr, &kStatus},
    {"instantiate", "Instantiate", Form::Struct, nullptr, &kInstantiate},
};

}  // namespace

constinit const Enum kAgentTemplateOp{"AgentTemplateOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_agent_template_op{.k = K::Enum, .enm = &kAgentTemplateOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_agent_template_op}};
}  // namespace

// The params are a map only.
constinit const Record kAgentTemplate{"AgentTemplate", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::agent_library
