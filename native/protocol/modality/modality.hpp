// Served modalities, scenes and visualisation: the operations of the
// served-modality service (content held as occurrences of four modalities),
// speech recognition, scene edits and visualisation requests. Each domain of
// this folder adds its block below; nothing here holds content or runs a model.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::modality {

// ---- served modalities and speech recognition

// ServedModalityKind: document | image | audio | video (external unit enum).
extern const codec::Enum kServedModalityKind;
extern const codec::Type t_served_modality_kind;
// ServedSegmentKind: page | paragraph | table | row | region | audio_range |
// video_shot | frame_range | time_window | code_symbol | trace_span.
extern const codec::Enum kServedSegmentKind;
extern const codec::Type t_served_segment_kind;
extern const codec::Type t_opt_served_segment_kind;  // nil: none
// ServedNativePredicate, tagged by "predicate": document_lexical | image_region |
// image_perceptual_hash | audio_window | video_window.
extern const codec::Enum kServedNativePredicate;
extern const codec::Type t_served_native_predicate;
// ServedModalityOp, tagged by "operation": the twelve service operations.
extern const codec::Enum kServedModalityOp;
extern const codec::Type t_served_modality_op;
// AsrOp: TranscribeFile { model_path, model_sha256, audio_wav, language,
// translate, word_timing, window_ms } (external; the record is open).
extern const codec::Enum kAsrOp;
extern const codec::Type t_asr_op;

// Params of Method::ServedModality and Method::Asr: { op }.
extern const codec::Record kServedModality, kAsr;

// ---- scene graph and screen observation

// Params of AddSceneObject {pose_msgpack, parent?}, SetPose {node_id,
// pose_msgpack}, Reparent {node_id, new_parent?} and ObserveScreen {obs_msgpack}.
extern const codec::Record kAddSceneObject, kSetPose, kReparent, kObserveScreen;
// ---- visualisation rendering

// VizOp: Render(VizRenderRequest) | CapabilityMatrix | RenderProvenance
// {result_ref} (external, keyed by the UpperCamel names).
extern const codec::Enum kVizOp;
extern const codec::Type t_viz_op;
// VizRenderRequest: spec_json (lenient JSON value), dataset (optional, nil when
// none), width_px, height_px, format, max_primitives, max_bytes, dataset_ref;
// open, a map or a sequence.
extern const codec::Record kVizRenderRequest;
extern const codec::Type t_viz_render_request;
// VizFormat: png | svg | pdf. VizDatasetSource: InlineColumns {columns} |
// SyntheticScatterClusters {row_count, clusters, seed} | SyntheticGraph
// {node_count, edge_count, seed}. VizColumn: F64([f64]) | Utf8([text]).
extern const codec::Enum kVizFormat, kVizDatasetSource, kVizColumn;
extern const codec::Type t_viz_format, t_viz_dataset_source, t_viz_column;
// Params of Method::Viz: { op }.
extern const codec::Record kViz;

}  // namespace ov::protocol::modality
