// The records of semantic-index building and publication: stage names, scopes,
// predecessor proofs, intents, receipts and transitions; generation checkpoints,
// dependencies and artifacts; SQL-source and graph-projection manifests, dead
// letters; lexical and ANN index identities, specifications and manifests, model
// identities, vectors, activation targets and active pointers. They are carried,
// never acted on: reading checks kinds, shapes and the semantic digests, writing
// gives every field back (an absent optional one as nil).
#pragma once

#include "codec/schema.hpp"

// ---- stA: SemanticStage, SemanticStageOutcome, SemanticBindingState, SemanticStageScope,
//      SemanticStagePredecessor, SemanticStageIntent, SemanticStageReceipt, SemanticStageTransition

namespace ov::protocol::semantic {

// SemanticStage: "S1" .. "S6", written by name; read from the name or from a
// one-entry map naming it (text, bytes or index) with nil or an empty map.
extern const codec::Enum kSemanticStage;
extern const codec::Type t_semantic_stage;

// SemanticStageOutcome: completed | idempotent_noop | deferred_backpressured |
// parked_awaiting_predecessor | rejected_dead_letter, written by name.
extern const codec::Enum kSemanticStageOutcome;
extern const codec::Type t_semantic_stage_outcome;

// SemanticBindingState: pending | building | live | disabled | failed | dropping,
// written by name (the `next_state` a binding transition asks for).
extern const codec::Enum kSemanticBindingState;
extern const codec::Type t_semantic_binding_state;

// SemanticStageScope, tagged by "scope": entity {source_entity_id} | generation.
extern const codec::Enum kSemanticStageScope;
extern const codec::Type t_semantic_stage_scope;

// SemanticStagePredecessor, tagged by "proof": none | entity_receipt {stage,
// receipt_digest} | generation_checkpoint {stage, checkpoint_digest} |
// generation_coverage {checkpoint} | activation {lexical_checkpoint_digest,
// ann_checkpoint_digest}.
extern const codec::Enum kSemanticStagePredecessor;
extern const codec::Type t_semantic_stage_predecessor;

// SemanticStageIntent: the nine fields of one stage run, all required. A
// successor intent is optional: nil means none, written as nil.
extern const codec::Record kSemanticStageIntent;
extern const codec::Type t_semantic_stage_intent, t_opt_semantic_stage_intent;

// SemanticStageReceipt: intent_digest, output_digest, cursor, completed_at, outcome.
extern const codec::Record kSemanticStageReceipt;
extern const codec::Type t_semantic_stage_receipt;

// SemanticStageTransition: intent, receipt and the optional generation_checkpoint
// update (absent or nil: none, written as nil; the sequence form holds all three).
extern const codec::Record kSemanticStageTransition;
extern const codec::Type t_semantic_stage_transition;

}  // namespace ov::protocol::semantic

// ---- stB: SemanticSqlSourceIdentity, SemanticSqlSourceManifestDraft, SemanticSqlSourceManifest,
//      SemanticGraphProjectionManifest, SemanticDeadLetter, SemanticStageArtifact, SemanticPolicyComponents,
//      SemanticPolicyIdentity, SemanticAuthorizationReceipt

// SQL-source identity, SQL-source manifest and its draft, graph-projection
// manifest, dead letter, stage artifact; and the authorization receipt with the
// policy identity and components that the SQL-source artifact carries.
namespace ov::protocol::semantic {

extern const codec::Record kSemanticSqlSourceIdentity;        // 7 fields: the SQL column a source is drawn from
extern const codec::Record kSemanticSqlSourceManifestDraft;   // 14 fields: `source_manifest` of the operations
extern const codec::Record kSemanticSqlSourceManifest;        // 16 fields: the draft, entity id and manifest digest
extern const codec::Record kSemanticGraphProjectionManifest;  // 11 fields
extern const codec::Record kSemanticDeadLetter;               // 6 fields: a failed stage intent
extern const codec::Enum kSemanticStageArtifact;  // none | sql_source_manifest | graph_projection_manifest |
                                                  // vector | dead_letter, tagged by "artifact"
extern const codec::Record kSemanticPolicyComponents;      // 6 fields: revisions and digests of three policy sources
extern const codec::Record kSemanticPolicyIdentity;        // 5 fields: tenant, actor scope, purpose, components, digest
extern const codec::Record kSemanticAuthorizationReceipt;  // 13 fields

extern const codec::Type t_semantic_sql_source_identity;
extern const codec::Type t_semantic_sql_source_manifest_draft;
extern const codec::Type t_semantic_sql_source_manifest;
extern const codec::Type t_semantic_graph_projection_manifest;
extern const codec::Type t_semantic_dead_letter;
extern const codec::Type t_semantic_stage_artifact;
extern const codec::Type t_semantic_policy_components;
extern const codec::Type t_semantic_policy_identity;
extern const codec::Type t_semantic_authorization_receipt;

}  // namespace ov::protocol::semantic

// ---- stC: index, generation, model, vector and activation records

// Index and generation records: model identity; lexical and ANN index specs
// (what a binding asks for), identities and manifests; the ANN method and the
// distance metric; semantic vectors, activation targets and active pointers;
// generation dependencies, aggregates, members, checkpoints, checkpoint updates
// and generation artifacts.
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

// The run of fields that names one built generation of a binding, in this
// order: the generation checkpoint and the index manifests lead with it, the
// activation target and the active pointer carry it after their tenant.
inline constexpr codec::Field kBindingGenerationFields[] = {
    {"binding_id", &codec::t_str},
    {"binding_digest", &codec::t_sem_digest},
    {"generation", &codec::t_u64},
    {"source_revision", &codec::t_str},
};

}  // namespace ov::protocol::semantic
