// The vector (ANN) index of a binding: its method, the distance metric of its
// vectors, the index a binding asks for, the identity of one built index and
// the manifest of a finished build. The two enumerations are unit-only: read
// from the bare name or a one-entry map, written as the bare name. Only the
// fields named as semantic digests are checked as such; `parameters_digest`,
// `model_digest` and `policy_digest` are plain texts, and `dimension` is not
// compared with any vector.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Variant kMethodVariants[] = {{"hnsw"}, {"ivf_pq"}};
constexpr Variant kMetricVariants[] = {{"cosine"}, {"dot_product"}, {"euclidean"}};

}  // namespace

constinit const Enum kSemanticAnnMethod{"SemanticAnnMethod", Repr::External, {}, {}, kMethodVariants};
constinit const Type t_semantic_ann_method{K::Enum, nullptr, 0, {}, nullptr, &kSemanticAnnMethod};

constinit const Enum kSemanticDistanceMetric{"SemanticDistanceMetric", Repr::External, {}, {}, kMetricVariants};
constinit const Type t_semantic_distance_metric{K::Enum, nullptr, 0, {}, nullptr, &kSemanticDistanceMetric};

namespace {

constexpr Field kSpecFields[] = {
    {"method", &t_semantic_ann_method},
    {"parameters_digest", &t_str},
};

constexpr Field kIdentityFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"method", &t_semantic_ann_method},
    {"parameters_digest", &t_str},
    {"generation", &t_u64},
    {"source_revision", &t_str},
    {"model_digest", &t_str},
    {"dimension", &t_u32},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"ann_index_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticAnnIndexSpec{"SemanticAnnIndexSpec", {}, kSpecFields};
constinit const Type t_semantic_ann_index_spec{K::Record, nullptr, 0, {}, &kSemanticAnnIndexSpec};

constinit const Record kSemanticAnnIndexIdentity{"SemanticAnnIndexIdentity", {}, kIdentityFields};
constinit const Type t_semantic_ann_index_identity{K::Record, nullptr, 0, {}, &kSemanticAnnIndexIdentity};

namespace {

constexpr Field kManifestOwnFields[] = {
    {"identity", &t_semantic_ann_index_identity},
    {"artifact_digest", &t_sem_digest},
    {"vector_count", &t_u64},
    {"completed_receipt_digest", &t_sem_digest},
    {"completed_at", &t_str},
};
constexpr auto kManifestFields = join_fields(kBindingGenerationFields, kManifestOwnFields);

}  // namespace

constinit const Record kSemanticAnnIndexManifest{"SemanticAnnIndexManifest", {}, kManifestFields};
constinit const Type t_semantic_ann_index_manifest{K::Record, nullptr, 0, {}, &kSemanticAnnIndexManifest};

}  // namespace ov::protocol::semantic
