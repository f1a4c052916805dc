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

}  // namespace ov::protocol::analytics
