// Retrieval requests and the records around them: the parameters of the
// embedding, vector, edge-index and edge-search operations, file parsing and
// repository indexing, provenance ranking, and the small records that mining,
// decision and learning requests carry (text and vector sources, retrieval
// traces). They are decoded, checked for form and written back; nothing here
// searches, stores or indexes.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::retrieval {

// ---- Embeddings and vectors, edge indexes and edge search; text and vector
// sources and retrieval traces ----

// Params of the embedding and vector operations (maps only, unknown keys
// refused). Embeddings are lists of 32-bit floats without a count bound; the
// vectors of `BatchL2Normalize` are lists of 64-bit floats of any lengths.
extern const codec::Record kAddEmbedding, kSemanticSearch, kBatchL2Normalize;

// EdgeIndexMetric: l2 | cosine | inner_product, written by name.
extern const codec::Enum kEdgeIndexMetric;
extern const codec::Type t_edge_index_metric;
// EdgeIndexKind, tagged by "family": vector (with its metric) | text.
extern const codec::Enum kEdgeIndexKind;
extern const codec::Type t_edge_index_kind;
// EdgeIndexDefinition: name, property, kind, purpose.
extern const codec::Record kEdgeIndexDefinition;
extern const codec::Type t_edge_index_definition;
// EdgeIndexOp, tagged by "op": create (definition) | refresh (name) | drop (name) | status.
extern const codec::Enum kEdgeIndexOp;
extern const codec::Type t_edge_index_op;
// Params of `EdgeIndex`: {"op": EdgeIndexOp}, so the wire holds "op" twice.
extern const codec::Record kEdgeIndex;

// EdgeSearchQuery, tagged by "kind": vector (at most 8192 32-bit floats) | text.
extern const codec::Enum kEdgeSearchQuery;
extern const codec::Type t_edge_search_query;
// One property filter of an edge search: `property` and a lenient JSON `value`.
extern const codec::Record kEdgeSearchPropertyEquals;
extern const codec::Type t_edge_search_property_equals;
// EdgeSearchRequest: index, purpose, query, k, edge_type (nil: none), property_equals (at most 16).
extern const codec::Record kEdgeSearchRequest;
extern const codec::Type t_edge_search_request;
// Params of `EdgeSearch`: {"request": EdgeSearchRequest}.
extern const codec::Record kEdgeSearch;

// The sources and traces of mining requests. Unknown keys and field indexes
// past the last are skipped with their values; a zero `limit` is left out.
extern const codec::Record kTextSource, kVectorSource, kRetrievalTraceSpec;
extern const codec::Type t_text_source, t_vector_source, t_retrieval_trace_spec;

// ---- File parsing, repository indexing, provenance ranking; natural-language
// bindings, retrieval outcomes and retrieval path templates ----
//
// Operation params are read from a map only and refuse unknown keys. File paths,
// repository ids, refs and blob digests are carried as given (any text): opening,
// resolving or confining them is the executor's business, never this codec's.

// ParseFile: file_path (text), source (bytes). ParseFiles: files_msgpack (bytes,
// never decoded here).
extern const codec::Record kParseFile, kParseFiles;

// IndexRepository: files_msgpack (bytes) and an optional scope, written as nil when
// absent. The scope and its elements skip unknown keys and take the sequence form.
// IndexRepositoryScope: repository_id, refs (at most 4096), file_versions and
// tombstones (at most 262144 each, empty when absent). IndexRef: ref_name,
// revision_id, status (IndexRefStatus: live | deleted). IndexFileVersion:
// ref_name, path, blob_digest. IndexTombstone: ref_name, path, prior_blob_digest,
// successor_path (nil when none).
extern const codec::Record kIndexRepository;
extern const codec::Enum kIndexRefStatus;
extern const codec::Record kIndexRepositoryScope, kIndexRef, kIndexFileVersion, kIndexTombstone;
extern const codec::Type t_index_repository_scope, t_index_ref, t_index_file_version, t_index_tombstone;

// RankByProvenance: candidates (unbounded list) and weights (0.5 and 0.5 when
// absent, always written). The nested records skip unknown keys.
// RetrievalCandidateWire: id, similarity, source_reliability, freshness (f64), and
// a calibration left out when none. RankWeightsWire: similarity, evidence_quality.
// CalibrationWire: interval (two f64), level (f64), evidence_count (u64).
extern const codec::Record kRankByProvenance;
extern const codec::Record kRetrievalCandidateWire, kRankWeightsWire, kCalibrationWire;
extern const codec::Type t_retrieval_candidate_wire, t_rank_weights_wire, t_calibration_wire;
extern const codec::Type t_f64_pair;  // two f64 written as an array of two ("a tuple of size 2")

// NlBinding: template (ComponentDependency), target (NlTarget, tag "target"),
// params (at most 16 TypedParam), unfilled (at most 16 texts, empty when absent),
// source (NlChoiceSource, tag "by": engine | llm_proposal{producer, prompt_digest}).
// NlTarget: decide{question (a StatisticalQuestion)} | agent_assemble |
// named_query{query_id}.
extern const codec::Enum kNlTarget, kNlChoiceSource;
extern const codec::Record kNlBinding;
extern const codec::Type t_nl_target, t_nl_choice_source, t_nl_binding;

// RetrievalPathTemplate: task_class, composed_digest, policy_version, anchor_class
// (texts), edges (at most 8 PathEdge), rank, slots (at most 8), skill_ref (nil when
// none). RetrievalPathRank: unranked | vector | text | fuse_rrf. RetrievalPathSlot:
// query_text | query_vector | anchor_id | class_iri. AssociationAlgorithm (the
// algorithm of association mining): fpgrowth | apriori | eclat.
extern const codec::Enum kRetrievalPathRank, kRetrievalPathSlot, kAssociationAlgorithm;
extern const codec::Record kRetrievalPathTemplate;
extern const codec::Type t_retrieval_path_rank, t_retrieval_path_slot, t_association_algorithm,
    t_retrieval_path_template;

// RetrievalOutcome: record_id, returned (at most 256 ReturnedEvidence), cited (at
// most 256 texts), query (QueryVector or nil), path (RetrievalPathTemplate or nil).
// ReturnedEvidence: evidence_id, content_class (nil when none). QueryVector:
// space_digest, q16 (at most 4096 i32). ShortlistProvenance: ann_recall_mode,
// now_ms (u64), embedder_model_digest (the texts nil when none).
extern const codec::Record kRetrievalOutcome, kReturnedEvidence, kQueryVector, kShortlistProvenance;
extern const codec::Type t_retrieval_outcome, t_returned_evidence, t_query_vector, t_shortlist_provenance;

}  // namespace ov::protocol::retrieval
