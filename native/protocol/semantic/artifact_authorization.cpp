// The authorization receipt under which a SQL source was read, carried beside
// the source's manifest in a stage artifact, with the policy identity it names
// and that identity's policy components. All three are strict records, read
// from a map or from the sequence of their values, every field required and
// always written. Only `binding_digest` and `authorization_receipt_digest` are
// semantic digests; the policy digests are free texts. Nothing is evaluated:
// the receipt is carried as the authority that issued it wrote it.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kStrict = kDenyUnknown | kSeqForm;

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

}  // namespace ov::protocol::semantic
