// Who asks for a library mutation, for which tenant, actor scope and purpose,
// under which policy revision, digest and decision, with which request id,
// idempotency key, attempt nonce and trace id, expecting which revision, and
// when. Only the form is checked: the texts are carried as given (the policy
// digest is plain text here), the attempt nonce is a 32-byte digest in
// lowercase hex. The caller's revision and clock are self-asserted; whoever
// executes the mutation compares them.
#include "protocol/agent_library/agent_library.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {

// The two optional fields may be left out of a map; a sequence keeps their
// places (nil for none), so all fourteen elements are needed there.
constexpr Field kMutationContextFields[] = {
    {"request_id", &t_u64},
    {"principal", &t_str},
    {"caller_principal", &t_str},
    {"attempt_nonce", &t_hex32},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_revision", &t_str},
    {"policy_digest", &t_str},
    {"policy_decision_id", &t_str},
    {"idempotency_key", &t_str},
    {"expected_revision", &t_opt_u64, Presence::Optional},
    {"trace_id", &t_opt_str, Presence::Optional},
    {"created_at_ms", &t_u64},
};

}  // namespace

constinit const Record kAgentLibraryMutationContext{"AgentLibraryMutationContext", {}, kMutationContextFields};
constinit const Type t_agent_library_mutation_context{.k = K::Record, .rec = &kAgentLibraryMutationContext};

}  // namespace ov::protocol::agent_library
