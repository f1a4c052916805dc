// Parameters of the graph read and write operations, and the small records that
// graph requests share with other domains.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::graph {

// Operation parameter records (struct variants of Method), by operation.
extern const codec::Record kAddNode, kCreateNodeIfAbsent, kRemoveNode, kHasNode, kGetNodesByLabel,
    kGetNodeProperties, kCompareAndSetNodeFields, kClaimNext, kSummaryChildren, kWorldTransform,
    kSceneChildren, kGetNodePropertiesBatch, kHasNodesBatch, kAddEdge, kRemoveEdge, kInvalidateEdge,
    kSupersedeEdge, kHasEdge, kGetEdgesPage, kGetEdgeProperties, kGetEdgePropertiesBatch, kInDegree,
    kOutDegree, kGetPredecessors, kGetSuccessors, kGetNeighbors, kGetNeighborsBatch,
    kUnionGetNodeProperties, kUnionGetNodesByLabel, kUnionGetNeighbors, kGetShortestPath,
    kDegreeCentrality, kPruneByLifecycle, kGetContextView, kBatchUpdate, kMultiGraphBatchUpdate,
    kEvictLRU, kDecaySweep, kTouchNodes, kFromMsgpack, kGetSubgraph, kDiffAgainst,
    kCompactNodesByType, kCreateGraph, kDeleteGraph, kGnostalStatus, kExplainEvidence;

extern const codec::Enum kGraphType;           // Agent | Team | Global | Commons
extern const codec::Record kPathEdge;          // one step of a path pattern; also a sequence
extern const codec::Record kEdgePropertyEquals;
extern const codec::Record kObjectRef;

extern const codec::Type t_text_pair;          // (text, text)
extern const codec::Type t_text_pair_list;
extern const codec::Type t_path_edge;
extern const codec::Type t_edge_property_equals;
extern const codec::Type t_object_ref;

}  // namespace ov::protocol::graph
