// The records of index building and publication that semantic-index operations
// carry: stages, transitions and receipts, manifests and artifacts, index
// records, generations, models, vectors and activation. Each block below
// declares one group of records.
#pragma once

#include "codec/schema.hpp"

// Index and generation records: model identity, lexical and ANN index
// specifications, identities and manifests, the ANN method and distance metric,
// semantic vectors, activation targets and active pointers, generation
// dependencies, aggregates, members, checkpoints, checkpoint updates and
// generation artifacts.
namespace ov::protocol::semantic {

extern const codec::Record kSemanticModelIdentity;         // model_id, model_revision, preprocess/model digests (texts)
extern const codec::Record kSemanticLexicalIndexSpec;      // analyzer id, revision, config digest
extern const codec::Record kSemanticLexicalIndexIdentity;  // 10 fields
extern const codec::Record kSemanticLexicalIndexManifest;  // 9 fields, `identity` nested
extern const codec::Enum kSemanticAnnMethod;               // hnsw | ivf_pq
extern const codec::Enum kSemanticDistanceMetric;          // cosine | dot_product | euclidean
extern const codec::Record kSemanticAnnIndexSpec;          // method, parameters_digest
extern const codec::Record kSemanticAnnIndexIdentity;      // 11 fields
extern const codec::Record kSemanticAnnIndexManifest;      // 9 fields, `identity` nested
extern const codec::Record kSemanticVector;                // 12 fields, `values` as 32-bit floats
extern const codec::Record kSemanticActivationTarget;      // 10 fields
extern const codec::Record kSemanticActivePointer;         // 11 fields
extern const codec::Enum kSemanticGenerationDependency;    // none | checkpoint | activation, tagged by "dependency"
extern const codec::Record kSemanticGenerationAggregate;
extern const codec::Record kSemanticGenerationMember;
extern const codec::Record kSemanticGenerationCheckpoint;
extern const codec::Record kSemanticGenerationCheckpointUpdate;
extern const codec::Enum kSemanticGenerationArtifact;      // lexical_index_manifest | ann_index_manifest | activation,
                                                           // tagged by "artifact"

extern const codec::Type t_semantic_model_identity;
extern const codec::Type t_semantic_lexical_index_spec;
extern const codec::Type t_semantic_lexical_index_identity;
extern const codec::Type t_semantic_lexical_index_manifest;
extern const codec::Type t_semantic_ann_method;
extern const codec::Type t_semantic_distance_metric;
extern const codec::Type t_semantic_ann_index_spec;
extern const codec::Type t_semantic_ann_index_identity;
extern const codec::Type t_semantic_ann_index_manifest;
extern const codec::Type t_semantic_vector;
extern const codec::Type t_semantic_activation_target;
extern const codec::Type t_semantic_active_pointer;
extern const codec::Type t_semantic_generation_dependency;
extern const codec::Type t_semantic_generation_aggregate;
extern const codec::Type t_semantic_generation_member;
extern const codec::Type t_semantic_generation_checkpoint;
extern const codec::Type t_semantic_generation_checkpoint_update;
extern const codec::Type t_semantic_generation_artifact;

}  // namespace ov::protocol::semantic
