// Retrieval requests and the records around them: the parameters of the
// embedding, vector, edge-index and edge-search operations, file parsing and
// repository indexing, provenance ranking, and the small records that mining,
// decision and learning requests carry (text and vector sources, retrieval
// traces). They are decoded, checked for form and written back; nothing here
// searches, stores or indexes.
#pragma once

#include "codec/schema.hpp"

// ---- e17a: EdgeIndex, AddEmbedding, SemanticSearch, BatchL2Normalize, EdgeSearch;
//      TextSource, VectorSource, RetrievalTraceSpec

namespace ov::protocol::retrieval {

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

}  // namespace ov::protocol::retrieval
