// Graph analytics records that requests of other areas carry: the distributed
// graph algorithm that defines a materialized view.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::analytics {

// DistAlgo, externally tagged: PageRank { damping: f64, iterations: usize } |
// ConnectedComponents | Bfs { source: text }. A payload is a map of its fields
// (keys that name no field passed over) or the sequence of its values; the unit
// variant is written as its bare name.
extern const codec::Enum kDistAlgo;
extern const codec::Type t_dist_algo;
extern const codec::Record kDistAlgoPageRank, kDistAlgoBfs;

// ---- Graph sources and analytics jobs ----

// GraphSource: node_label (required), direction ("any" when left out), relation
// (optional, left out when absent), limit (usize, left out when 0); unknown keys
// skipped; a map or the sequence of its values. `t_opt_graph_source` reads nil
// as absent (the enclosing record decides whether nil is written).
extern const codec::Record kGraphSource;
extern const codec::Type t_graph_source, t_opt_graph_source;

// JobKind, externally tagged: MineAssociate { transactions (list of lists of
// texts), min_support (0.1), min_confidence (0.5), algorithm (free text,
// "fpgrowth") } | ProgramOptimize { request_msgpack (bytes, never opened) }.
extern const codec::Enum kJobKind;
extern const codec::Type t_job_kind;
extern const codec::Record kJobKindMineAssociate, kJobKindProgramOptimize;

// SubmitJobSpec: sixteen fields, `graph` and `kind` required; optional values
// written as nil, `max_attempts` 1 when left out.
extern const codec::Record kSubmitJobSpec;
extern const codec::Type t_submit_job_spec;

// JobReproducibilityManifest: eight required fields (seven texts and the input
// snapshot version). JobResult: version, dataset and digest, columns (the
// work-item `JobResultColumn`), rows as lenient JSON objects, evidence and
// counterexample references, optional uncertainty and calibration pair, manifest.
extern const codec::Record kJobReproducibilityManifest, kJobResult;
extern const codec::Type t_job_reproducibility_manifest, t_job_result;

// JobOp, externally tagged over eleven operations: Submit (newtype over
// SubmitJobSpec), Status, Cancel, Resume, WorkerClaim, WorkerRenew,
// WorkerCheckpoint, WorkerStage, WorkerPublish, WorkerFail, WorkerCancel.
// AnalyticsJob: the params, `op` alone.
extern const codec::Enum kJobOp;
extern const codec::Type t_job_op;
extern const codec::Record kJobOpStatus, kJobOpCancel, kJobOpResume, kJobOpWorkerClaim, kJobOpWorkerRenew,
    kJobOpWorkerCheckpoint, kJobOpWorkerStage, kJobOpWorkerPublish, kJobOpWorkerFail, kJobOpWorkerCancel;
extern const codec::Record kAnalyticsJob;
// ---- graph-algorithm operations ----
// Parameter records (struct variants of Method): read from a map only, keys by
// name (str or bin) or by field index, unknown keys refused; every field is
// written, defaults and absent optional texts (as nil) included.
// Ranking and reach (ranking.cpp).
extern const codec::Record kPageRank, kPersonalizedPageRank, kGetBlastRadius;
// Several graphs at once (dist_algo.cpp).
extern const codec::Record kDistributedCompute;
// Candidate resolution, similarity edges and subgraph matching (matching.cpp).
extern const codec::Record kComputeSimilarityEdges, kResolveCandidates, kVf2SubgraphMatch;
// Community detection (community.cpp); CommunityQuality: "modularity" | "cpm".
extern const codec::Record kCommunityDetection, kCommunityDetectEphemeral;
extern const codec::Enum kCommunityQuality;
extern const codec::Type t_community_quality;
// The cluster hierarchy (cluster_hierarchy.cpp).
extern const codec::Record kClusterHierarchyRefresh, kClusterHierarchyClusters, kClusterHierarchyExpand;
// Graph learning (graph_learn.cpp): fit and predict, with the learning settings
// GraphLearnParams (a map or a sequence of up to eight values, each defaulted).
extern const codec::Record kGraphLearnFit, kGraphLearnPredict, kGraphLearnParams;
extern const codec::Type t_graph_learn_params;
// Lists that graph analytics shares with mining (weighted_lists.cpp): the
// weighted name list, pairs [name, f64 weight], and the edge list, triples
// [source, target, f64 weight]; neither is bounded, both keep their order.
extern const codec::Type t_weighted_name, t_weighted_name_list;
extern const codec::Type t_weighted_edge, t_edge_list;

}  // namespace ov::protocol::analytics
