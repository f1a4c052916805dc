// The authorization receipt under which a SQL source was read, carried beside
// the source's manifest in a stage artifact, with the policy identity it names
// and that identity's policy components. All three are strict records, read
// from a map or from the sequence of their values, every field required and
// always written. Only `binding_digest` and `authorization_receipt_digest` are
// semantic digests; the policy and decision digests are free texts. Nothing is
// evaluated: the receipt is carried as the authority that issued it wrote it,
// its actor scopes, decision and time included.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kComponentsFields[] = {
    {"rbac_policy_revision", &t_u64},
    {"rbac_policy_digest", &t_str},
    {"row_policy_revision", &t_u64},
    {"row_policy_digest", &t_str},
    {"source_acl_revision", &t_u64},
    {"source_acl_digest", &t_str},
};

}  // namespace

constinit const Record kSemanticPolicyComponents{"SemanticPolicyComponents", {}, kComponentsFields, kStrict};
constinit const Type t_semantic_policy_components{.k = K::Record, .rec = &kSemanticPolicyComponents};

namespace {

constexpr Field kPolicyIdentityFields[] = {
    {"tenant_id", &t_str},
    {"effective_actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"components", &t_semantic_policy_components},
    {"policy_digest", &t_str},
};

}  // namespace

constinit const Record kSemanticPolicyIdentity{"SemanticPolicyIdentity", {}, kPolicyIdentityFields, kStrict};
constinit const Type t_semantic_policy_identity{.k = K::Record, .rec = &kSemanticPolicyIdentity};

namespace {

// `policy_decision_digest` is a free text; `scope` is a stage scope, tagged by
// "scope" inside its own map, so that key stands twice on the wire.
constexpr Field kReceiptFields[] = {
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"effective_actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy_identity", &t_semantic_policy_identity},
    {"policy_decision_digest", &t_str},
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"generation", &t_u64},
    {"scope", &t_semantic_stage_scope},
    {"source_revision", &t_str},
    {"authorized_at", &t_str},
    {"authorization_receipt_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticAuthorizationReceipt{"SemanticAuthorizationReceipt", {}, kReceiptFields, kStrict};
constinit const Type t_semantic_authorization_receipt{.k = K::Record, .rec = &kSemanticAuthorizationReceipt};

}  // namespace ov::protocol::semantic
