// The semantic-index operation and the records it carries: the request with its
// command and approval, the filter and the search probe, the binding draft with
// its source selector. They are carried, never acted on: reading checks kinds,
// shapes and the semantic digests, writing gives every field back (an absent
// optional one as nil).
#pragma once

#include "codec/schema.hpp"
#include "protocol/semantic/stages.hpp"
#include "protocol/work/work.hpp"

// ---- sx2: SemanticSourceSelector, SemanticBindingDraft, SemanticIndexFilter, SemanticSearchProbe,
//      SemanticIndexOperation, SemanticIndexApproval, SemanticIndexCommand, SemanticIndexRequest

namespace ov::protocol::semantic {

// SemanticSourceSelector: adjacently tagged, the wire name under "kind" (a name,
// or a one-entry map naming it; [name or index, record] in the sequence form),
// the variant's record under "selector": sql_column_ref | graph_text_property_ref
// | canonical_text_asset | agent_library_composite | multimodal_asset_ref |
// time_series_window_ref | lakehouse_vector_projection_ref. Every field is text.
extern const codec::Enum kSemanticSourceSelector;
extern const codec::Type t_semantic_source_selector;

// SemanticBindingDraft: the 18 fields of a binding as a client declares it, all
// required (`draft` of the admit, refresh and replacement operations and of the
// create command).
extern const codec::Record kSemanticBindingDraft;
extern const codec::Type t_semantic_binding_draft;

// SemanticIndexFilter: source_entity_ids, required_source_revision (optional),
// max_results (u32).
extern const codec::Record kSemanticIndexFilter;
extern const codec::Type t_semantic_index_filter;

// SemanticSearchProbe, tagged by "probe": canonical_text {text, model_digest,
// preprocess_digest} | vector {vector}.
extern const codec::Enum kSemanticSearchProbe;
extern const codec::Type t_semantic_search_probe;

// SemanticIndexOperation: the eight command names as a unit enumeration (the
// `operation` an approval names), written by name.
extern const codec::Enum kSemanticIndexOperation;
extern const codec::Type t_semantic_index_operation;

// SemanticIndexApproval: 11 required fields, `approval_digest` a semantic digest.
// The optional form reads nil as none and writes none as nil.
extern const codec::Record kSemanticIndexApproval;
extern const codec::Type t_semantic_index_approval, t_opt_semantic_index_approval;

// SemanticIndexCommand, tagged by "operation": semantic_binding_create {draft} |
// semantic_binding_get {binding_id} | semantic_binding_list {filter, cursor?} |
// semantic_binding_refresh, _disable, _drop {binding_id, expected_generation} |
// semantic_search {binding_id, probe, filter} | semantic_queue_status {binding_id?}.
extern const codec::Enum kSemanticIndexCommand;
extern const codec::Type t_semantic_index_command;

// SemanticIndexRequest: request_id, tenant_id, actor_scope, effective_actor_scope,
// purpose_id, policy_identity, command, approval (optional: absent or nil is
// none, written as nil).
extern const codec::Record kSemanticIndexRequest;
extern const codec::Type t_semantic_index_request;

}  // namespace ov::protocol::semantic

// ---- sx1: SemanticIndex params, SemanticIndexOp, SemanticQueueClass

namespace ov::protocol::semantic {

// Parameters of Method::SemanticIndex: the single field `op`, read from a map only.
extern const codec::Record kSemanticIndex;

// SemanticIndexOp: 22 operations tagged by "op" inside their own map (or first in
// the sequence form), each operation's fields beside the tag: binding life cycle,
// source admission, stage leases and completions, binding, manifest and
// generation look-ups.
extern const codec::Enum kSemanticIndexOp;
extern const codec::Type t_semantic_index_op;

// SemanticQueueClass: "fast" | "medium" | "slow_heavy", written by name. It is
// the work-item queue class, held by `claim_stage_leases` and `stage_status`
// under "queue_class".
inline constexpr const codec::Enum& kSemanticQueueClass = work::kQueueClass;
extern const codec::Type t_semantic_queue_class;

}  // namespace ov::protocol::semantic
