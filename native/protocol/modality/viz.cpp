// Visualisation rendering: draw a chart described by a JSON value (`spec_json`) over a
// dataset into a PNG, SVG or PDF image of a given size, within caps on drawn
// primitives and output bytes; ask for the capability matrix; ask for the
// provenance of an earlier render. Nothing is rendered here.
//
// The operation is keyed by its name, {"Render": request}. The request and the
// records of the struct variants skip keys they do not know and may arrive as
// the sequence of their values. `spec_json` is a structured JSON value
// (an object's later duplicate wins, a NaN becomes null); inline columns are a
// map from name to column, the later of two equal names winning. Sizes, caps,
// counts and seeds are carried as given, 0 included; dataset and result
// references are free text, never resolved here.
#include "protocol/modality/modality.hpp"

namespace ov::protocol::modality {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kOpen = kSeqForm;  // unknown keys skipped unread

constexpr Type t_f64_list{K::List, &t_f64};  // NaN and infinities kept bit for bit

constexpr Variant kVizColumns[] = {
    {"F64", {}, Form::Newtype, &t_f64_list},
    {"Utf8", {}, Form::Newtype, &t_str_list},
};

}  // namespace

constinit const Enum kVizColumn{"VizColumn", Repr::External, {}, {}, kVizColumns};
constinit const Type t_viz_column{.k = K::Enum, .enm = &kVizColumn};

namespace {

constexpr Type t_viz_columns{K::StrMap, &t_viz_column};  // ascending by name, the later equal name wins

constexpr Field kInlineColumnsFields[] = {{"columns", &t_viz_columns}};
constexpr Field kScatterFields[] = {
    {"row_count", &t_u64},
    {"clusters", &t_u32},
    {"seed", &t_u64},
};
constexpr Field kGraphFields[] = {
    {"node_count", &t_u64},
    {"edge_count", &t_u64},
    {"seed", &t_u64},
};
constexpr Record kInlineColumns{"InlineColumns", "VizDatasetSource", kInlineColumnsFields, kOpen};
constexpr Record kScatterClusters{"SyntheticScatterClusters", "VizDatasetSource", kScatterFields, kOpen};
constexpr Record kSyntheticGraph{"SyntheticGraph", "VizDatasetSource", kGraphFields, kOpen};

constexpr Variant kVizDatasetSources[] = {
    {"InlineColumns", {}, Form::Struct, nullptr, &kInlineColumns},
    {"SyntheticScatterClusters", {}, Form::Struct, nullptr, &kScatterClusters},
    {"SyntheticGraph", {}, Form::Struct, nullptr, &kSyntheticGraph},
};

constexpr Variant kVizFormats[] = {{"png"}, {"svg"}, {"pdf"}};

}  // namespace

constinit const Enum kVizDatasetSource{"VizDatasetSource", Repr::External, {}, {}, kVizDatasetSources};
constinit const Type t_viz_dataset_source{.k = K::Enum, .enm = &kVizDatasetSource};
constinit const Enum kVizFormat{"VizFormat", Repr::External, {}, {}, kVizFormats};
constinit const Type t_viz_format{.k = K::Enum, .enm = &kVizFormat};

namespace {

constexpr Type t_opt_viz_dataset_source{K::Opt, &t_viz_dataset_source};

// "dataset" and "dataset_ref" are independent: either, both or neither may be
// given. A sequence that ends before "dataset" leaves it none and is refused at
// the next required field: a one-element sequence names index 2.
constexpr Field kRenderFields[] = {
    {"spec_json", &t_plain_json},
    {"dataset", &t_opt_viz_dataset_source, Presence::Default},  // absent or nil: none; written as nil
    {"width_px", &t_u32},
    {"height_px", &t_u32},
    {"format", &t_viz_format},
    {"max_primitives", &t_u64},
    {"max_bytes", &t_u64},
    {"dataset_ref", &t_str},
};

}  // namespace

constinit const Record kVizRenderRequest{"VizRenderRequest", {}, kRenderFields, kOpen};
constinit const Type t_viz_render_request{.k = K::Record, .rec = &kVizRenderRequest};

namespace {

constexpr Field kRenderProvenanceFields[] = {{"result_ref", &t_str}};
constexpr Record kRenderProvenance{"RenderProvenance", "VizOp", kRenderProvenanceFields, kOpen};

constexpr Variant kVizOps[] = {
    {"Render", {}, Form::Newtype, &t_viz_render_request},
    {"CapabilityMatrix"},
    {"RenderProvenance", {}, Form::Struct, nullptr, &kRenderProvenance},
};

}  // namespace

constinit const Enum kVizOp{"VizOp", Repr::External, {}, {}, kVizOps};
constinit const Type t_viz_op{.k = K::Enum, .enm = &kVizOp};

namespace {
constexpr Field kVizParams[] = {{"op", &t_viz_op}};
}  // namespace

constinit const Record kViz{"Viz", "Method", kVizParams, kDenyUnknown};

}  // namespace ov::protocol::modality
