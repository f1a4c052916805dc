// Library entries: the full draft a caller publishes (also the base of an
// agent template) and the reference to one published revision of an entry
// (carried by delegations).
//
// Identifiers, versions, digests and scope texts are plain texts: no alphabet,
// length or digest form, the empty text included. Component lists keep their
// order and repetitions and have no cap. A draft read without `runtime` holds
// the default runtime contract (nothing set, empty lists, no retries), which is
// written in full; one read without `instantiated_from` holds none, written as
// nil. Both may also be left off the end of the sequence form; `runtime` given
// as nil is refused like any value that is not a contract.
#include "protocol/agent_library/agent_library.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

constexpr const Type& t_dependency = component::t_component_dependency;

constexpr Field kDraftFields[] = {
    {"agent_id", &t_str},
    {"package_id", &t_str},
    {"version", &t_str},
    {"role", &t_str},
    {"role_digest", &t_str},
    {"system_prompt", &t_dependency},
    {"tools", &component::t_component_dependency_list},
    {"skills", &component::t_component_dependency_list},
    {"model_profile", &t_dependency},
    {"model_identity", &t_str},
    {"ontologies", &component::t_component_dependency_list},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"source_revision", &t_str},
    {"source_revision_digest", &t_str},
    {"runtime", &t_agent_runtime_contract, Presence::Default},
    {"instantiated_from", &t_opt_template_instance_ref, Presence::Default},
};

constexpr Field kRefFields[] = {
    {"tenant_id", &t_str},
    {"agent_id", &t_str},
    {"entry_revision", &t_u64},
    {"definition_digest", &t_str},
    {"source_revision", &t_str},
    {"source_revision_digest", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
};

}  // namespace

constinit const Record kAgentLibraryEntryDraft{"AgentLibraryEntryDraft", {}, kDraftFields};
constinit const Type t_agent_library_entry_draft{.k = K::Record, .rec = &kAgentLibraryEntryDraft};
constinit const Record kAgentLibraryEntryRef{"AgentLibraryEntryRef", {}, kRefFields};
constinit const Type t_agent_library_entry_ref{.k = K::Record, .rec = &kAgentLibraryEntryRef};

}  // namespace ov::protocol::agent_library
