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
