// Operator bodies and predicate bodies of the query algebra beyond scans,
// traversal, ranking and reasoning: motif search, foreign sources, windows and
// complex events, tensors, spatial work, sensor streams, probabilistic queries,
// belief and attribution steps, and the spatial predicates.
//
// Each operator body is a record whose owner is "Op" (its texts read
// "struct variant Op::Name"), each predicate body a record whose owner is
// "Pred". Bodies may arrive as maps or as sequences; keys that name no field
// are skipped, never refused. The plan's operator and predicate tables point
// their variants at these records.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::query {

// Map or sequence; keys that name no field are skipped with their values.
inline constexpr std::uint8_t kLenient = codec::kSeqForm;

// ---- motif search
extern const codec::Record kOpMotif;            // spec
extern const codec::Record kMotifOp;            // channel, search, top, seed (0 when absent)
extern const codec::Enum kMotifSearch;          // like | pairs | discord
extern const codec::Type t_motif_op, t_motif_search;

// ---- foreign sources
extern const codec::Record kOpForeignScan;      // source, join (false when absent)
extern const codec::Record kOpForeign;          // name

// ---- windows, derivations, skills, events and complex events
extern const codec::Record kOpWindow;           // secs
extern const codec::Record kOpWindowAgg;        // secs, agg
extern const codec::Record kOpCep;              // pattern
extern const codec::Record kOpDerive;           // columns
extern const codec::Record kOpSkill;            // spec
extern const codec::Record kOpEvents;           // channels
extern const codec::Record kCepPatternSpec, kCepMatcherSpec, kSkillOp;
extern const codec::Enum kCepNodeSpec, kCepWindowSpec, kCepAttrPredSpec;
extern const codec::Type t_cep_pattern_spec, t_cep_node_spec, t_cep_window_spec, t_cep_matcher_spec,
    t_cep_attr_pred_spec, t_skill_op;

// ---- tensors
extern const codec::Record kOpTensorScan;       // layer
extern const codec::Record kOpTensorOp;         // kind
extern const codec::Enum kTensorOpKind;         // Slice | Reduce | Elementwise
extern const codec::Enum kTensorReduceKind;     // Sum | Mean | Max | Min
extern const codec::Enum kTensorBinaryOpKind;   // Add | Sub | Mul | Div
extern const codec::Type t_tensor_op_kind, t_tensor_reduce_kind, t_tensor_binary_op_kind;

// ---- spatial operators
extern const codec::Record kOpSpatialScan;      // layer, bbox
extern const codec::Record kOpReproject;        // to_epsg, from_epsg (none when absent)
extern const codec::Record kOpSpatialOp;        // kind
extern const codec::Enum kSpatialOpKind;        // seven geometric operations
extern const codec::Type t_bbox, t_spatial_op_kind;

// ---- sensor fusion, alignment and time series
extern const codec::Record kOpSensorFuse;       // streams (names), tolerance_ns
extern const codec::Record kOpSensorAlign;      // streams (FuseStream), clock, tolerance_ns (optional)
extern const codec::Record kOpTsScan;           // series, from, to
extern const codec::Record kFuseStream;         // layer, interp
extern const codec::Enum kFuseInterp, kFuseClock;
extern const codec::Type t_fuse_stream, t_fuse_streams, t_fuse_interp, t_fuse_clock;

// ---- probabilistic queries
extern const codec::Record kOpProbabilistic;    // query
extern const codec::Enum kProbQuery;            // internally tagged by "kind"
extern const codec::Enum kProbEvidenceSpec;     // internally tagged by "kind"
extern const codec::Type t_prob_query, t_prob_evidence_spec;

// ---- belief, evidence, attribution and decisions
extern const codec::Record kOpEvidenceFor, kOpContradicts, kOpSupportedBy, kOpBeliefAsOf, kOpSourceReliability,
    kOpConfidenceOp, kOpExplainBelief, kOpAttribute, kOpDecisionScan;
extern const codec::Enum kAttributionInput, kAttributionValue, kAttributionMethod;
extern const codec::Type t_attribution_input, t_attribution_value, t_attribution_method;

// ---- spatial predicates (column, wkt; SpatialDWithin adds distance)
extern const codec::Record kPredSpatialWithin, kPredSpatialDWithin, kPredSpatialContains, kPredSpatialCovers,
    kPredSpatialTouches, kPredSpatialCrosses, kPredSpatialOverlaps, kPredSpatialEquals, kPredSpatialDisjoint;

}  // namespace ov::protocol::query
