// What an activation of a binding generation puts live, and the pointer it
// installs. The two share their first nine fields; the target ends with its own
// digest, the pointer with the activation receipt's digest and the activation
// time. Nothing links a pointer to its target: the pair may name different
// identities. `composite_policy_digest` is a plain text and `activated_at` is
// not parsed.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

// The nine fields the two share: the tenant, the built generation, and what is put live.
constexpr Field kTenantFields[] = {{"tenant_id", &t_str}};
constexpr Field kLiveFields[] = {
    {"vector_target_id", &t_str},
    {"lexical_index_identity", &t_semantic_lexical_index_identity},
    {"ann_index_identity", &t_semantic_ann_index_identity},
    {"composite_policy_digest", &t_str},
};

constexpr Field kTargetOwnFields[] = {{"target_digest", &t_sem_digest}};
constexpr Field kPointerOwnFields[] = {
    {"activation_receipt_digest", &t_sem_digest},
    {"activated_at", &t_str},
};

constexpr auto kTargetFields = join_fields(kTenantFields, kBindingGenerationFields, kLiveFields, kTargetOwnFields);
constexpr auto kPointerFields = join_fields(kTenantFields, kBindingGenerationFields, kLiveFields, kPointerOwnFields);

}  // namespace

constinit const Record kSemanticActivationTarget{"SemanticActivationTarget", {}, kTargetFields};
constinit const Type t_semantic_activation_target{K::Record, nullptr, 0, {}, &kSemanticActivationTarget};

constinit const Record kSemanticActivePointer{"SemanticActivePointer", {}, kPointerFields};
constinit const Type t_semantic_active_pointer{K::Record, nullptr, 0, {}, &kSemanticActivePointer};

}  // namespace ov::protocol::semantic
