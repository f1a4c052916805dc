// Parameters of the graph operations. Each table lists a record's fields in
// declaration order; every field is required unless marked otherwise. Records
// shared by several operations keep one field table and one record per
// operation, so that each operation's errors name it.
#include "protocol/graph/graph.hpp"

namespace ov::protocol::graph {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// ---- node writes ----
constexpr Field kNodeProperties[] = {
    {"node_id", &t_str},
    {"properties_msgpack", &t_bin},
};
// The conditions and the updates travel as two separate binary blobs. Nothing in this table ties
// one to the other, and neither blob is decoded at this level.
constexpr Field kCompareAndSet[] = {
    {"node_id", &t_str},
    {"conditions_msgpack", &t_bin},
    {"updates_msgpack", &t_bin},
};
// ClaimNext picks its target by label, not by node id. Its updates blob has the same shape as the
// one in kCompareAndSet.
constexpr Field kClaim[] = {
    {"label", &t_str},
    {"updates_msgpack", &t_bin},
};
// There are three one-field blob tables because each operation names its payload key differently:
// BatchUpdate uses "operations_msgpack", MultiGraphBatchUpdate uses "batches_msgpack" and
// FromMsgpack uses "msgpack".
constexpr Field kOperationsPayload[] = {{"operations_msgpack", &t_bin}};
constexpr Field kBatchesPayload[] = {{"batches_msgpack", &t_bin}};
constexpr Field kMsgpackPayload[] = {{"msgpack", &t_bin}};

// ---- node reads ----
constexpr Field kNodeId[] = {{"node_id", &t_str}};
// TouchNodes, GetNodePropertiesBatch, HasNodesBatch, GetSubgraph and GetNeighborsBatch all read
// this one list field.
constexpr Field kNodeIds[] = {{"node_ids", &t_str_list}};
// Only "after" may be missing, so a first page is asked for by leaving it out. "limit" is
// required, and no upper or lower bound is checked here.
constexpr Field kLabelPage[] = {
    {"label", &t_str},
    {"after", &t_opt_str, Presence::Optional},
    {"limit", &t_usize},
};
// max_tokens is a u32, so values above 4294967295 are refused while decoding.
constexpr Field kContextView[] = {
    {"agent_id", &t_str},
    {"max_tokens", &t_u32},
};

// ---- edges ----
constexpr Field kEndpoints[] = {
    {"source_id", &t_str},
    {"target_id", &t_str},
};
// AddEdge names the edge by its two endpoints only; no relationship field sits beside them.
constexpr Field kEdgeProperties[] = {
    {"source_id", &t_str},
    {"target_id", &t_str},
    {"properties_msgpack", &t_bin},
};
// The edge to invalidate is named by source, target and relationship. Both times are u64 values,
// and neither is compared with the other here.
constexpr Field kInvalidate[] = {
    {"source_id", &t_str},
    {"target_id", &t_str},
    {"relationship", &t_str},
    {"invalid_at", &t_u64},
    {"tx_now", &t_u64},
};
// The first three fields describe the new edge and the three prior_ fields name the edge it
// replaces. valid_at and tx_now are carried as given.
constexpr Field kSupersede[] = {
    {"source_id", &t_str},
    {"target_id", &t_str},
    {"properties_msgpack", &t_bin},
    {"prior_source", &t_str},
    {"prior_target", &t_str},
    {"prior_relationship", &t_str},
    {"valid_at", &t_u64},
    {"tx_now", &t_u64},
};
// The edge-page cursor is an ordered tuple of a text, a text and a u32, for example ("a", "b", 3).
// It fills the element-list slot of the Type.
constexpr const Type* kPageCursor[] = {&t_str, &t_str, &t_u32};  // (source, target, u32)
constexpr Type t_page_cursor{K::Tuple, nullptr, 0, {}, nullptr, nullptr, kPageCursor};
// The cursor is wrapped in Opt here, and the "after" field below is also marked Optional.
constexpr Type t_opt_page_cursor{K::Opt, &t_page_cursor};
constexpr Field kEdgesPage[] = {
    {"after", &t_opt_page_cursor, Presence::Optional},
    {"limit", &t_usize},
};
constexpr Field kEdgeList[] = {{"edges", &t_text_pair_list}};

// ---- multi-graph union reads ----
constexpr Field kUnionNode[] = {
    {"graphs", &t_str_list},
    {"node_id", &t_str},
};
// Unlike kLabelPage, this table has no "after" cursor; only a limit bounds a union label read.
constexpr Field kUnionLabel[] = {
    {"graphs", &t_str_list},
    {"label", &t_str},
    {"limit", &t_usize},
};

// ---- graph lifecycle ----
constexpr Variant kGraphTypes[] = {{"Agent"}, {"Team"}, {"Global"}, {"Commons"}};
// This points at kGraphType, which is defined further down. Taking its address is enough at this
// point.
constexpr Type t_graph_type{K::Enum, nullptr, 0, {}, nullptr, &kGraphType};
constexpr Field kGraphCreation[] = {
    {"graph_name", &t_str},
    {"graph_type", &t_graph_type},
};
constexpr Field kGraphName[] = {{"graph_name", &t_str}};
constexpr Field kOtherGraph[] = {{"other_graph", &t_str}};
constexpr Field kCompaction[] = {
    {"node_type", &t_str},
    {"threshold", &t_usize},
};

// ---- maintenance sweeps ----
constexpr Field kLifecyclePrune[] = {
    {"max_age_secs", &t_u64},
    {"min_score", &t_f64},
};
constexpr Field kEviction[] = {{"max_nodes", &t_usize}};
constexpr Field kDecay[] = {
    {"half_life_secs", &t_f64},
    {"floor", &t_f64},
    {"prune", &t_bool},
};

}  // namespace

// The four variants are unit variants, written by name only.
constinit const Enum kGraphType{"GraphType", Repr::External, {}, {}, kGraphTypes};

// Each use defines k<Name>, named after itself, under the "Method" owner with the kParams flags.
// For example, OV_PARAMS(AddNode, kNodeProperties) yields kAddNode named "AddNode".
#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(AddNode, kNodeProperties);
OV_PARAMS(CreateNodeIfAbsent, kNodeProperties);
OV_PARAMS(RemoveNode, kNodeId);
OV_PARAMS(CompareAndSetNodeFields, kCompareAndSet);
OV_PARAMS(ClaimNext, kClaim);
OV_PARAMS(BatchUpdate, kOperationsPayload);
OV_PARAMS(MultiGraphBatchUpdate, kBatchesPayload);
OV_PARAMS(TouchNodes, kNodeIds);
OV_PARAMS(FromMsgpack, kMsgpackPayload);

OV_PARAMS(HasNode, kNodeId);
OV_PARAMS(GetNodesByLabel, kLabelPage);
OV_PARAMS(GetNodeProperties, kNodeId);
OV_PARAMS(GetNodePropertiesBatch, kNodeIds);
OV_PARAMS(HasNodesBatch, kNodeIds);
OV_PARAMS(GetContextView, kContextView);
OV_PARAMS(GetSubgraph, kNodeIds);

OV_PARAMS(InDegree, kNodeId);
OV_PARAMS(OutDegree, kNodeId);
OV_PARAMS(GetPredecessors, kNodeId);
OV_PARAMS(GetSuccessors, kNodeId);
OV_PARAMS(GetNeighbors, kNodeId);
OV_PARAMS(GetNeighborsBatch, kNodeIds);
// GetShortestPath reuses the endpoint pair that RemoveEdge, HasEdge and GetEdgeProperties also
// use.
OV_PARAMS(GetShortestPath, kEndpoints);

OV_PARAMS(AddEdge, kEdgeProperties);
OV_PARAMS(RemoveEdge, kEndpoints);
OV_PARAMS(InvalidateEdge, kInvalidate);
OV_PARAMS(SupersedeEdge, kSupersede);
OV_PARAMS(HasEdge, kEndpoints);
// GetEdgesPage pages with the optional tuple cursor instead of a text cursor.
OV_PARAMS(GetEdgesPage, kEdgesPage);
OV_PARAMS(GetEdgeProperties, kEndpoints);
OV_PARAMS(GetEdgePropertiesBatch, kEdgeList);

OV_PARAMS(UnionGetNodeProperties, kUnionNode);
OV_PARAMS(UnionGetNodesByLabel, kUnionLabel);
OV_PARAMS(UnionGetNeighbors, kUnionNode);

OV_PARAMS(DiffAgainst, kOtherGraph);
OV_PARAMS(CompactNodesByType, kCompaction);
OV_PARAMS(CreateGraph, kGraphCreation);
OV_PARAMS(DeleteGraph, kGraphName);

OV_PARAMS(PruneByLifecycle, kLifecyclePrune);
OV_PARAMS(EvictLRU, kEviction);
OV_PARAMS(DecaySweep, kDecay);

// Operations of other domains whose parameters are exactly the node-id record.
OV_PARAMS(SummaryChildren, kNodeId);
OV_PARAMS(WorldTransform, kNodeId);
OV_PARAMS(SceneChildren, kNodeId);
OV_PARAMS(DegreeCentrality, kNodeId);
OV_PARAMS(GnostalStatus, kNodeId);
OV_PARAMS(ExplainEvidence, kNodeId);

#undef OV_PARAMS

}  // namespace ov::protocol::graph
