// The approval of one semantic-index operation on one binding, and the names of
// those operations. The approval is carried as its issuer wrote it: its digest
// is checked for form only, never recomputed, and its times are not compared
// with each other or with a clock, nor its operation, binding, tenant and scopes
// with the request that carries it. `policy_digest` is a plain text.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

// The same eight names, in the same order, tag the commands.
constexpr Variant kOperations[] = {
    {"semantic_binding_create", "CreateBinding"},
    {"semantic_binding_get", "GetBinding"},
    {"semantic_binding_list", "ListBindings"},
    {"semantic_binding_refresh", "RefreshBinding"},
    {"semantic_binding_disable", "DisableBinding"},
    {"semantic_binding_drop", "DropBinding"},
    {"semantic_search", "Search"},
    {"semantic_queue_status", "QueueStatus"},
};

}  // namespace

constinit const Enum kSemanticIndexOperation{"SemanticIndexOperation", Repr::External, {}, {}, kOperations};
constinit const Type t_semantic_index_operation{.k = K::Enum, .enm = &kSemanticIndexOperation};

namespace {

constexpr Field kApprovalFields[] = {
    {"approval_id", &t_str},
    {"approval_digest", &t_sem_digest},
    {"operation", &t_semantic_index_operation},
    {"binding_id", &t_str},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"effective_actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"approved_at_ms", &t_u64},
    {"expires_at_ms", &t_u64},
};

}  // namespace

constinit const Record kSemanticIndexApproval{"SemanticIndexApproval", {}, kApprovalFields};
constinit const Type t_semantic_index_approval{.k = K::Record, .rec = &kSemanticIndexApproval};
constinit const Type t_opt_semantic_index_approval{.k = K::Opt, .sub = &t_semantic_index_approval};

}  // namespace ov::protocol::semantic
