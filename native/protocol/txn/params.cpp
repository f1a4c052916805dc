// Parameters of the transaction operations. Each table lists a record's fields
// in declaration order. Transaction ids, node ids, edge ends, digests, series
// names and query texts are carried as given: any text, the empty one included,
// with no length, alphabet or format check; property, condition, update and
// point blobs are opaque bytes, never decoded.
#include "protocol/query/query.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/txn/txn.hpp"

namespace ov::protocol::txn {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// An optional text (graph, isolation, idempotency key) is a required key whose
// nil value means absent; it is written back as nil.

// ---- control ----
constexpr Field kBeginFields[] = {
    {"graph", &t_opt_str},
    {"isolation", &t_opt_str},  // free text, no vocabulary and no default
};
constexpr Field kCommitFields[] = {
    {"txn_id", &t_str},
    {"idempotency_key", &t_opt_str},
};
constexpr Field kRollbackFields[] = {{"txn_id", &t_str}};

// ---- nodes and edges ----
constexpr Field kAddNodeFields[] = {
    {"txn_id", &t_str},
    {"node_id", &t_str},
    {"properties_msgpack", &t_bin},
    {"graph", &t_opt_str},
};
// Shared by TxnRemoveNode and TxnMaterializeBelief.
constexpr Field kNodeFields[] = {
    {"txn_id", &t_str},
    {"node_id", &t_str},
    {"graph", &t_opt_str},
};
constexpr Field kAddEdgeFields[] = {
    {"txn_id", &t_str},
    {"source_id", &t_str},
    {"target_id", &t_str},
    {"properties_msgpack", &t_bin},
    {"graph", &t_opt_str},
};
constexpr Field kRemoveEdgeFields[] = {
    {"txn_id", &t_str},
    {"source_id", &t_str},
    {"target_id", &t_str},
    {"graph", &t_opt_str},
};
constexpr Field kCasFields[] = {
    {"txn_id", &t_str},
    {"node_id", &t_str},
    {"conditions_msgpack", &t_bin},
    {"updates_msgpack", &t_bin},
    {"graph", &t_opt_str},
};

// ---- embeddings, blobs and measurements ----
constexpr Field kAddEmbeddingFields[] = {
    {"txn_id", &t_str},
    {"node_id", &t_str},
    {"embedding", &query_lang::t_f32_list},  // kept and written as 32-bit floats
    {"graph", &t_opt_str},
};
constexpr Field kBlobRefFields[] = {
    {"txn_id", &t_str},
    {"node_id", &t_str},
    {"digest", &t_str},  // any text, not checked as a digest; written as str
    {"graph", &t_opt_str},
};
constexpr Field kAddMeasurementFields[] = {
    {"txn_id", &t_str},
    {"series", &t_str},
    {"points", &t_bin},
    {"graph", &t_opt_str},
};

// ---- knowledge and queries ----
constexpr Field kAxiomFields[] = {
    {"txn_id", &t_str},
    {"turtle", &t_str},
    {"graph", &t_opt_str},
};
constexpr Field kConstructFields[] = {
    {"txn_id", &t_str},
    {"sparql", &t_str},
    {"graph", &t_opt_str},
};
constexpr Field kPlanWritebackFields[] = {
    {"txn_id", &t_str},
    {"plan", &query::t_plan},
    {"anchor_id", &t_str},
    {"relationship", &t_str},
    {"graph", &t_opt_str},
};
constexpr Field kUnifiedQueryFields[] = {
    {"txn_id", &t_str},
    {"plan", &query::t_plan},
};
constexpr Field kUqlFields[] = {
    {"txn_id", &t_str},
    {"text", &t_str},
    // The one field of the family that may be left out: the empty map. Nil is refused.
    {"params", &query_lang::t_uql_value_map, Presence::Default},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(BeginTxn, kBeginFields);
OV_PARAMS(TxnAddNode, kAddNodeFields);
OV_PARAMS(TxnRemoveNode, kNodeFields);
OV_PARAMS(TxnAddEdge, kAddEdgeFields);
OV_PARAMS(TxnRemoveEdge, kRemoveEdgeFields);
OV_PARAMS(TxnCas, kCasFields);
OV_PARAMS(TxnAddEmbedding, kAddEmbeddingFields);
OV_PARAMS(TxnBlobRef, kBlobRefFields);
OV_PARAMS(TxnAddMeasurement, kAddMeasurementFields);
OV_PARAMS(TxnAxiom, kAxiomFields);
OV_PARAMS(TxnConstruct, kConstructFields);
OV_PARAMS(TxnPlanWriteback, kPlanWritebackFields);
OV_PARAMS(TxnMaterializeBelief, kNodeFields);
OV_PARAMS(TxnUnifiedQuery, kUnifiedQueryFields);
OV_PARAMS(TxnUql, kUqlFields);
OV_PARAMS(Commit, kCommitFields);
OV_PARAMS(Rollback, kRollbackFields);

#undef OV_PARAMS

}  // namespace ov::protocol::txn
