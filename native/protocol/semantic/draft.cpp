// The binding draft: the complete declaration of one semantic binding as a
// client submits it. All 18 fields are required and always written; no text is
// checked for form (the schema and field-set digests are plain texts, like
// `created_at`), and no field is compared with another: `dimension` need not
// match the model, and the policy revisions are the caller's claim.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kDraftFields[] = {
    {"binding_id", &t_str},
    {"tenant_id", &t_str},
    {"actor_scope", &t_str},
    {"effective_actor_scope", &t_str},
    {"purpose_id", &t_str},
    {"policy", &t_semantic_policy_components},
    {"source_selector", &t_semantic_source_selector},
    {"source_schema_digest", &t_str},
    {"source_revision", &t_str},
    {"source_field_set_digest", &t_str},
    {"dimension", &t_u32},
    {"metric", &t_semantic_distance_metric},
    {"model", &t_semantic_model_identity},
    {"generation", &t_u64},
    {"maintenance_policy_id", &t_str},
    {"lexical_index", &t_semantic_lexical_index_spec},
    {"ann_index", &t_semantic_ann_index_spec},
    {"created_at", &t_str},
};

}  // namespace

constinit const Record kSemanticBindingDraft{"SemanticBindingDraft", {}, kDraftFields};
constinit const Type t_semantic_binding_draft{.k = K::Record, .rec = &kSemanticBindingDraft};

}  // namespace ov::protocol::semantic
