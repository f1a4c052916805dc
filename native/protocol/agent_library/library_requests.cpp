// The requests of the AgentLibrary operation and their status selector.
//
// Publish, retire and status open with the mutation context; the entry of a
// publish is a full library entry draft. Every record is strict (unknown keys
// refused) and may arrive as the sequence of its values; no field is optional.
// The status selector is a name, or a one-entry map from the name (or its index)
// to nil or an empty map, and is always written as the bare name.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

constexpr Variant kLibraryStatusKinds[] = {{"publish"}, {"retire"}};

}  // namespace

constinit const Enum kAgentLibraryStatusKind{"AgentLibraryStatusKind", Repr::External, {}, {}, kLibraryStatusKinds};
constinit const Type t_agent_library_status_kind{.k = K::Enum, .enm = &kAgentLibraryStatusKind};

namespace {

constexpr Field kPublishFields[] = {
    {"context", &t_agent_library_mutation_context},
    {"entry", &t_agent_library_entry_draft},
};
constexpr Field kRetireFields[] = {
    {"context", &t_agent_library_mutation_context},
    {"agent_id", &t_str},
};
constexpr Field kStatusFields[] = {
    {"context", &t_agent_library_mutation_context},
    {"agent_id", &t_str},
    {"kind", &t_agent_library_status_kind},
};

}  // namespace

constinit const Record kAgentLibraryPublishRequest{"AgentLibraryPublishRequest", {}, kPublishFields};
constinit const Record kAgentLibraryRetireRequest{"AgentLibraryRetireRequest", {}, kRetireFields};
constinit const Record kAgentLibraryStatusRequest{"AgentLibraryStatusRequest", {}, kStatusFields};
constinit const Type t_agent_library_publish_request{.k = K::Record, .rec = &kAgentLibraryPublishRequest};
constinit const Type t_agent_library_retire_request{.k = K::Record, .rec = &kAgentLibraryRetireRequest};
constinit const Type t_agent_library_status_request{.k = K::Record, .rec = &kAgentLibraryStatusRequest};

}  // namespace ov::protocol::agent_library
