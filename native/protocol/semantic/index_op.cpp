// The `SemanticIndex` operation: one SemanticIndexOp under the params field
// `op`. The operation is tagged by "op" too, inside its own map, with its fields
// beside the tag (a canonical body reads {"op": {"op": name, fields...}}); in the
// sequence form the tag comes first and the fields follow in declaration order.
// Every variant is a strict record: unknown keys refused, integer keys by field
// index, optional fields (`cursor`, `successor`, `page_cursor`) none when absent
// or nil but positional in the sequence form, and every field written, none as
// nil. Nothing is compared: the operation's tenant and binding are not matched
// against those inside its records, a lease's consumer against the operation's,
// nor an intent against its transition.
#include "protocol/outbox/outbox.hpp"
#include "protocol/semantic/index.hpp"
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kStrict = kDenyUnknown | kSeqForm;
constexpr std::string_view kOp = "SemanticIndexOp";

constexpr const Type& t_lease = outbox::t_mutation_outbox_lease;
constexpr const Type& t_record = outbox::t_mutation_outbox_record;

// ---- binding life cycle

constexpr Field kAdmitBindingFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"draft", &t_semantic_binding_draft},
    {"idempotency_key", &t_str},
};
constexpr Field kRefreshBindingFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"expected_generation", &t_u64},
    {"draft", &t_semantic_binding_draft},
    {"source_manifest", &t_semantic_sql_source_manifest_draft},
    {"idempotency_key", &t_str},
};
constexpr Field kTransitionBindingFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"expected_generation", &t_u64},
    {"next_state", &t_semantic_binding_state},
    {"idempotency_key", &t_str},
};
constexpr Field kDropBindingFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"expected_generation", &t_u64},
    {"idempotency_key", &t_str},
};
// A whole index request: the one operation without a tenant and a binding of its own.
constexpr Field kGetBindingRequestFields[] = {{"request", &t_semantic_index_request}};
// One binding of a tenant; the live generation is asked of the same two keys.
constexpr Field kBindingFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
};
// A listing names a binding too, beside its filter and continuation cursor.
constexpr Field kListBindingsFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"filter", &t_semantic_index_filter},
    {"cursor", &t_opt_str, Presence::Optional},
};

constexpr Record kAdmitBinding{"AdmitBinding", kOp, kAdmitBindingFields, kStrict};
constexpr Record kRefreshBinding{"RefreshBinding", kOp, kRefreshBindingFields, kStrict};
constexpr Record kTransitionBinding{"TransitionBinding", kOp, kTransitionBindingFields, kStrict};
constexpr Record kDropBinding{"DropBinding", kOp, kDropBindingFields, kStrict};
constexpr Record kGetBindingRequest{"GetBindingRequest", kOp, kGetBindingRequestFields, kStrict};
constexpr Record kBinding{"Binding", kOp, kBindingFields, kStrict};
constexpr Record kListBindings{"ListBindings", kOp, kListBindingsFields, kStrict};

// ---- source admission

// A record admitted alone, or for reconciliation: the same three fields.
constexpr Field kAdmitSourceRecordFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"record", &t_record},
};
constexpr Field kAdmitSourcePageFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"record", &t_record},
    {"cursor", &t_opt_str, Presence::Optional},
};
// A replacement declaration of the binding with its source manifest draft.
constexpr Field kAdmitSourceReplacementFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"draft", &t_semantic_binding_draft},
    {"source_manifest", &t_semantic_sql_source_manifest_draft},
    {"record", &t_record},
};

constexpr Record kAdmitSourceRecord{"AdmitSourceRecord", kOp, kAdmitSourceRecordFields, kStrict};
constexpr Record kAdmitSourcePage{"AdmitSourcePage", kOp, kAdmitSourcePageFields, kStrict};
constexpr Record kAdmitSourceReconcile{"AdmitSourceReconcile", kOp, kAdmitSourceRecordFields, kStrict};
constexpr Record kAdmitSourceReplacement{"AdmitSourceReplacement", kOp, kAdmitSourceReplacementFields, kStrict};

// ---- stage leases

constexpr Field kSubscribeFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"consumer", &t_str},
};
// `limit` 0 is carried as given; the lease time is in milliseconds.
constexpr Field kClaimFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"consumer", &t_str},
    {"queue_class", &t_semantic_queue_class},
    {"limit", &t_u32},
    {"lease_ms", &t_u64},
};
constexpr Field kValidateFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"consumer", &t_str},
    {"lease", &t_lease},
};
constexpr Field kStageStatusFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"consumer", &t_str},
    {"queue_class", &t_semantic_queue_class},
};
constexpr Field kReleaseFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"lease", &t_lease},
};

constexpr Record kSubscribeStageConsumer{"SubscribeStageConsumer", kOp, kSubscribeFields, kStrict};
constexpr Record kClaimStageLeases{"ClaimStageLeases", kOp, kClaimFields, kStrict};
constexpr Record kValidateStageLease{"ValidateStageLease", kOp, kValidateFields, kStrict};
constexpr Record kStageStatus{"StageStatus", kOp, kStageStatusFields, kStrict};
constexpr Record kReleaseStageLease{"ReleaseStageLease", kOp, kReleaseFields, kStrict};

// ---- stage completions, manifests and generations

// A stage completion names its artifact under "artifact", and the artifact is
// itself tagged by "artifact" inside its own map: the key stands at two levels.
constexpr Field kCompleteStageFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"lease", &t_lease},
    {"transition", &t_semantic_stage_transition},
    {"artifact", &t_semantic_stage_artifact},
    {"successor", &t_opt_semantic_stage_intent, Presence::Optional},
};
// The same keys, holding a generation's artifact.
constexpr Field kCompleteGenerationStageFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"lease", &t_lease},
    {"transition", &t_semantic_stage_transition},
    {"artifact", &t_semantic_generation_artifact},
    {"successor", &t_opt_semantic_stage_intent, Presence::Optional},
};
constexpr Field kCompleteSqlSourceStageFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"lease", &t_lease},
    {"transition", &t_semantic_stage_transition},
    {"successor", &t_opt_semantic_stage_intent, Presence::Optional},
    {"page_cursor", &t_opt_str, Presence::Optional},
};
constexpr Field kReplayFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"lease", &t_lease},
    {"expected_intent", &t_semantic_stage_intent},
};
constexpr Field kSqlSourceManifestFields[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
    {"generation", &t_u64},
    {"source_entity_id", &t_str},
};

constexpr Record kCompleteStage{"CompleteStage", kOp, kCompleteStageFields, kStrict};
constexpr Record kCompleteGenerationStage{"CompleteGenerationStage", kOp, kCompleteGenerationStageFields, kStrict};
constexpr Record kCompleteSqlSourceStage{"CompleteSqlSourceStage", kOp, kCompleteSqlSourceStageFields, kStrict};
constexpr Record kReplayCompletedSqlSourceStage{"ReplayCompletedSqlSourceStage", kOp, kReplayFields, kStrict};
constexpr Record kSqlSourceManifest{"SqlSourceManifest", kOp, kSqlSourceManifestFields, kStrict};
constexpr Record kLiveGeneration{"LiveGeneration", kOp, kBindingFields, kStrict};

// ---- the operation: the variant index is the position in this table

constexpr Form S = Form::Struct;

constexpr Variant kOpVariants[] = {
    {"admit_binding", "AdmitBinding", S, nullptr, &kAdmitBinding},
    {"refresh_binding", "RefreshBinding", S, nullptr, &kRefreshBinding},
    {"transition_binding", "TransitionBinding", S, nullptr, &kTransitionBinding},
    {"drop_binding", "DropBinding", S, nullptr, &kDropBinding},
    {"admit_source_record", "AdmitSourceRecord", S, nullptr, &kAdmitSourceRecord},
    {"admit_source_page", "AdmitSourcePage", S, nullptr, &kAdmitSourcePage},
    {"admit_source_reconcile", "AdmitSourceReconcile", S, nullptr, &kAdmitSourceReconcile},
    {"admit_source_replacement", "AdmitSourceReplacement", S, nullptr, &kAdmitSourceReplacement},
    {"subscribe_stage_consumer", "SubscribeStageConsumer", S, nullptr, &kSubscribeStageConsumer},
    {"claim_stage_leases", "ClaimStageLeases", S, nullptr, &kClaimStageLeases},
    {"validate_stage_lease", "ValidateStageLease", S, nullptr, &kValidateStageLease},
    {"stage_status", "StageStatus", S, nullptr, &kStageStatus},
    {"complete_stage", "CompleteStage", S, nullptr, &kCompleteStage},
    {"complete_generation_stage", "CompleteGenerationStage", S, nullptr, &kCompleteGenerationStage},
    {"complete_sql_source_stage", "CompleteSqlSourceStage", S, nullptr, &kCompleteSqlSourceStage},
    {"replay_completed_sql_source_stage", "ReplayCompletedSqlSourceStage", S, nullptr,
     &kReplayCompletedSqlSourceStage},
    {"release_stage_lease", "ReleaseStageLease", S, nullptr, &kReleaseStageLease},
    {"get_binding_request", "GetBindingRequest", S, nullptr, &kGetBindingRequest},
    {"binding", "Binding", S, nullptr, &kBinding},
    {"sql_source_manifest", "SqlSourceManifest", S, nullptr, &kSqlSourceManifest},
    {"list_bindings", "ListBindings", S, nullptr, &kListBindings},
    {"live_generation", "LiveGeneration", S, nullptr, &kLiveGeneration},
};

}  // namespace

constinit const Enum kSemanticIndexOp{"SemanticIndexOp", Repr::Internal, "op", {}, kOpVariants};
constinit const Type t_semantic_index_op{.k = K::Enum, .enm = &kSemanticIndexOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_semantic_index_op}};
}  // namespace

constinit const Record kSemanticIndex{"SemanticIndex", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::semantic
