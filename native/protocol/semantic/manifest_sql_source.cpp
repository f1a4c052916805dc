// The manifest of one SQL-source input of a semantic binding, in two records:
// the draft that refresh and replacement operations carry, and the manifest of
// a completed source stage (the draft plus the source entity and the manifest's
// own digest), both holding the identity of the SQL column they were drawn
// from. All three are strict records, read from a map or from the sequence of
// their values, every field required and always written. Fields of like names
// differ in form: `source_revision` is a text while the schema and ACL
// revisions are counts, and `source_schema_digest`, `source_field_set_digest`
// and `source_acl_digest` are free texts while the others ending in `_digest`
// are semantic digests. No field is compared with another and no digest is
// recomputed: the records are carried.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kIdentityFields[] = {
    {"tenant_scope", &t_str},
    {"catalog_id", &t_str},
    {"schema_id", &t_str},
    {"table_id", &t_str},
    {"column_id", &t_str},
    {"record_identity_digest", &t_sem_digest},
    {"source_identity_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticSqlSourceIdentity{"SemanticSqlSourceIdentity", {}, kIdentityFields, kStrict};
constinit const Type t_semantic_sql_source_identity{.k = K::Record, .rec = &kSemanticSqlSourceIdentity};

namespace {

// The draft's fields, split where the manifest puts `source_entity_id`.
constexpr Field kDraftHeadFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"generation", &t_u64},
    {"source_identity", &t_semantic_sql_source_identity},
};
constexpr Field kDraftTailFields[] = {
    {"source_revision", &t_str},
    {"source_content_digest", &t_sem_digest},
    {"source_schema_revision", &t_u64},
    {"source_schema_digest", &t_str},
    {"source_field_set_digest", &t_str},
    {"source_acl_revision", &t_u64},
    {"source_acl_digest", &t_str},
    {"authorization_receipt_digest", &t_sem_digest},
    {"completed_receipt_digest", &t_sem_digest},
    {"completed_at", &t_str},
};
constexpr Field kSourceEntityFields[] = {{"source_entity_id", &t_str}};
constexpr Field kManifestDigestFields[] = {{"manifest_digest", &t_sem_digest}};

constexpr auto kDraftFields = join_fields(kDraftHeadFields, kDraftTailFields);
// The draft's fields in the draft's order, `source_entity_id` after the source
// identity and `manifest_digest` last.
constexpr auto kManifestFields =
    join_fields(kDraftHeadFields, kSourceEntityFields, kDraftTailFields, kManifestDigestFields);

}  // namespace

constinit const Record kSemanticSqlSourceManifestDraft{"SemanticSqlSourceManifestDraft", {}, kDraftFields, kStrict};
constinit const Type t_semantic_sql_source_manifest_draft{.k = K::Record, .rec = &kSemanticSqlSourceManifestDraft};
constinit const Record kSemanticSqlSourceManifest{"SemanticSqlSourceManifest", {}, kManifestFields, kStrict};
constinit const Type t_semantic_sql_source_manifest{.k = K::Record, .rec = &kSemanticSqlSourceManifest};

}  // namespace ov::protocol::semantic
