// The `SemanticIndex` operation: one SemanticIndexOp under the params field
// `op`. The operation is tagged by "op" too, inside its own map, with its fields
// beside the tag (a canonical body reads {"op": {"op": name, fields...}}); in the
// sequence form the tag comes first and the fields follow in declaration order.
// Every variant is a strict record: unknown keys refused, integer keys by field
// index, optional fields (`cursor`, `successor`, `page_cursor`) none when absent
// or nil but positional in the sequence form, and every field written (an absent
// optional one as nil). Nothing is compared: the operation's tenant and binding are not matched
// against those inside its records, a lease's consumer against the operation's,
// nor an intent against its transition.
#include "protocol/outbox/outbox.hpp"
#include "protocol/semantic/index.hpp"
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr std::string_view kOp = "SemanticIndexOp";

// ---- the fields, in the groups the operations are joined from

// Every operation but `get_binding_request` opens with the tenant and the binding.
constexpr Field kTarget[] = {
    {"tenant_id", &t_str},
    {"binding_id", &t_str},
};
constexpr Field kExpectedGeneration[] = {{"expected_generation", &t_u64}};  // the caller's claim
constexpr Field kIdempotencyKey[] = {{"idempotency_key", &t_str}};
constexpr Field kDraft[] = {{"draft", &t_semantic_binding_draft}};
constexpr Field kSourceManifest[] = {{"source_manifest", &t_semantic_sql_source_manifest_draft}};
constexpr Field kNextState[] = {{"next_state", &t_semantic_binding_state}};
constexpr Field kRecord[] = {{"record", &outbox::t_mutation_outbox_record}};
constexpr Field kCursor[] = {{"cursor", &t_opt_str, Presence::Optional}};
constexpr Field kFilter[] = {{"filter", &t_semantic_index_filter}};
constexpr Field kConsumer[] = {{"consumer", &t_str}};
constexpr Field kQueueClass[] = {{"queue_class", &t_semantic_queue_class}};
// `limit` 0 is carried as given; the lease time is in milliseconds.
constexpr Field kClaimBounds[] = {
    {"limit", &t_u32},
    {"lease_ms", &t_u64},
};
constexpr Field kLease[] = {{"lease", &outbox::t_mutation_outbox_lease}};
constexpr Field kTransition[] = {{"transition", &t_semantic_stage_transition}};
// A stage completion names its artifact under "artifact", and the artifact is
// itself tagged by "artifact" inside its own map: the key stands at two levels.
constexpr Field kStageArtifact[] = {{"artifact", &t_semantic_stage_artifact}};
constexpr Field kGenerationArtifact[] = {{"artifact", &t_semantic_generation_artifact}};
constexpr Field kSuccessor[] = {{"successor", &t_opt_semantic_stage_intent, Presence::Optional}};
constexpr Field kPageCursor[] = {{"page_cursor", &t_opt_str, Presence::Optional}};
constexpr Field kExpectedIntent[] = {{"expected_intent", &t_semantic_stage_intent}};
constexpr Field kManifestAt[] = {
    {"generation", &t_u64},
    {"source_entity_id", &t_str},
};
// A whole index request: the one operation without a tenant and a binding of its own.
constexpr Field kRequest[] = {{"request", &t_semantic_index_request}};

// ---- binding life cycle and look-ups

constexpr auto kAdmitBindingFields = join_fields(kTarget, kDraft, kIdempotencyKey);
constexpr auto kRefreshBindingFields =
    join_fields(kTarget, kExpectedGeneration, kDraft, kSourceManifest, kIdempotencyKey);
constexpr auto kTransitionBindingFields = join_fields(kTarget, kExpectedGeneration, kNextState, kIdempotencyKey);
constexpr auto kDropBindingFields = join_fields(kTarget, kExpectedGeneration, kIdempotencyKey);
// A listing names a binding too, beside its filter and continuation cursor.
constexpr auto kListBindingsFields = join_fields(kTarget, kFilter, kCursor);

constexpr Record kAdmitBinding{"AdmitBinding", kOp, kAdmitBindingFields, kStrict};
constexpr Record kRefreshBinding{"RefreshBinding", kOp, kRefreshBindingFields, kStrict};
constexpr Record kTransitionBinding{"TransitionBinding", kOp, kTransitionBindingFields, kStrict};
constexpr Record kDropBinding{"DropBinding", kOp, kDropBindingFields, kStrict};
constexpr Record kGetBindingRequest{"GetBindingRequest", kOp, kRequest, kStrict};
constexpr Record kBinding{"Binding", kOp, kTarget, kStrict};
constexpr Record kListBindings{"ListBindings", kOp, kListBindingsFields, kStrict};

// ---- source admission

// A record admitted alone or for reconciliation (the same three fields), as part
// of a page, or with a replacement declaration of the binding.
constexpr auto kAdmitSourceRecordFields = join_fields(kTarget, kRecord);
constexpr auto kAdmitSourcePageFields = join_fields(kTarget, kRecord, kCursor);
constexpr auto kAdmitSourceReplacementFields = join_fields(kTarget, kDraft, kSourceManifest, kRecord);

constexpr Record kAdmitSourceRecord{"AdmitSourceRecord", kOp, kAdmitSourceRecordFields, kStrict};
constexpr Record kAdmitSourcePage{"AdmitSourcePage", kOp, kAdmitSourcePageFields, kStrict};
constexpr Record kAdmitSourceReconcile{"AdmitSourceReconcile", kOp, kAdmitSourceRecordFields, kStrict};
constexpr Record kAdmitSourceReplacement{"AdmitSourceReplacement", kOp, kAdmitSourceReplacementFields, kStrict};

// ---- stage leases

constexpr auto kSubscribeFields = join_fields(kTarget, kConsumer);
constexpr auto kClaimFields = join_fields(kTarget, kConsumer, kQueueClass, kClaimBounds);
constexpr auto kValidateFields = join_fields(kTarget, kConsumer, kLease);
constexpr auto kStageStatusFields = join_fields(kTarget, kConsumer, kQueueClass);
constexpr auto kReleaseFields = join_fields(kTarget, kLease);

constexpr Record kSubscribeStageConsumer{"SubscribeStageConsumer", kOp, kSubscribeFields, kStrict};
constexpr Record kClaimStageLeases{"ClaimStageLeases", kOp, kClaimFields, kStrict};
constexpr Record kValidateStageLease{"ValidateStageLease", kOp, kValidateFields, kStrict};
constexpr Record kStageStatus{"StageStatus", kOp, kStageStatusFields, kStrict};
constexpr Record kReleaseStageLease{"ReleaseStageLease", kOp, kReleaseFields, kStrict};

// ---- stage completions, manifests and generations

// A stage and a generation stage complete under the same keys, with an artifact of their own kind.
constexpr auto kCompleteStageFields = join_fields(kTarget, kLease, kTransition, kStageArtifact, kSuccessor);
constexpr auto kCompleteGenerationStageFields =
    join_fields(kTarget, kLease, kTransition, kGenerationArtifact, kSuccessor);
constexpr auto kCompleteSqlSourceStageFields = join_fields(kTarget, kLease, kTransition, kSuccessor, kPageCursor);
constexpr auto kReplayFields = join_fields(kTarget, kLease, kExpectedIntent);
constexpr auto kSqlSourceManifestFields = join_fields(kTarget, kManifestAt);

constexpr Record kCompleteStage{"CompleteStage", kOp, kCompleteStageFields, kStrict};
constexpr Record kCompleteGenerationStage{"CompleteGenerationStage", kOp, kCompleteGenerationStageFields, kStrict};
constexpr Record kCompleteSqlSourceStage{"CompleteSqlSourceStage", kOp, kCompleteSqlSourceStageFields, kStrict};
constexpr Record kReplayCompletedSqlSourceStage{"ReplayCompletedSqlSourceStage", kOp, kReplayFields, kStrict};
constexpr Record kSqlSourceManifest{"SqlSourceManifest", kOp, kSqlSourceManifestFields, kStrict};
constexpr Record kLiveGeneration{"LiveGeneration", kOp, kTarget, kStrict};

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

// A map only (a sequence is refused), unknown keys refused.
constinit const Record kSemanticIndex{"SemanticIndex", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::semantic
