// The agent library: so far the mutation context that opens every mutating
// request of the library and of the domains that share its records (agent
// components, connector packs, decision commits).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::agent_library {

// AgentLibraryMutationContext: 14 fields, all written; expected_revision and
// trace_id may be left out of the map form (nil when none), never off the
// sequence form. Carried under the key "context".
extern const codec::Record kAgentLibraryMutationContext;
extern const codec::Type t_agent_library_mutation_context;

}  // namespace ov::protocol::agent_library
