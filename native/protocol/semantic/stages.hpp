// The records of index building and publication that semantic-index operations
// carry: stages, transitions and receipts, manifests and artifacts, index
// records, generations, models, vectors and activation. Each block below
// declares one group of records.
#pragma once

#include "codec/schema.hpp"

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
