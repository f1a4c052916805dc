// A request to the semantic index: who asks, under which policy identity, what
// (the command) and, where given, the approval for it. Nothing relates the
// fields: a tenant, scope or purpose that differs from the policy identity's or
// the approval's, or an approval of another operation than the command's, is
// carried unchanged. An absent approval (missing or nil) is written as nil.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kRequestFields[] = {
    {"request_id", &t_str},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"effective_actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_identity", &t_semantic_policy_identity},
    {"command", &t_semantic_index_command},
    {"approval", &t_opt_semantic_index_approval, Presence::Optional},
};

}  // namespace

constinit const Record kSemanticIndexRequest{"SemanticIndexRequest", {}, kRequestFields};
constinit const Type t_semantic_index_request{.k = K::Record, .rec = &kSemanticIndexRequest};

}  // namespace ov::protocol::semantic
