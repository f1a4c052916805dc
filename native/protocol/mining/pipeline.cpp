// Named, versioned mining pipelines: training from a specification, evaluation,
// serving, prediction and the comparison of two versions.
//
// The specification names the feature steps, the train/test split, the property
// that holds the label and the model to fit. It and its split and model records
// are lenient, unlike the params: a map whose unknown keys (and indexes past the
// last field) are skipped with their values, or the sequence of its values.
// Only `model` must be given; a sequence that stops before it is refused at the
// model's position. Nothing relates the fields: versions may repeat, `x` and
// `y` may differ in length, the split ratio is any number.
#include "protocol/analytics/analytics.hpp"
#include "protocol/data_science/data_science.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;

constexpr std::string_view kQuarter{"\xcb\x3f\xd0\x00\x00\x00\x00\x00\x00", 9};  // 0.25

constexpr Field kSplitSpecFields[] = {
    defaulted("test_ratio", t_f64, kQuarter),
    defaulted("shuffle", t_bool, "\xc3"),
    defaulted("seed", t_u64, "\x2a"),  // 42
};
// `params` is any JSON value whose object keys are str (a later repeated key
// wins, a non-finite number becomes null); nil is null, not the default.
constexpr Field kModelSpecFields[] = {
    defaulted("family", t_str, "\xa8" "classify"),
    defaulted("algorithm", t_str),
    defaulted("params", t_plain_json_text_keys, "\x80"),  // an empty object
};

}  // namespace

constinit const Record kSplitSpec{"SplitSpec", {}, kSplitSpecFields, kSeqForm};
constinit const Type t_split_spec{.k = K::Record, .rec = &kSplitSpec};
constinit const Record kPipelineModelSpec{"ModelSpec", {}, kModelSpecFields, kSeqForm};
constinit const Type t_pipeline_model_spec{.k = K::Record, .rec = &kPipelineModelSpec};

namespace {

constexpr Field kPipelineSpecFields[] = {
    {"features", &data_science::t_feature_steps, D},
    {.name = "split", .type = &t_split_spec, .presence = D, .preset = "\x80"},  // 0.25, shuffled, seed 42
    {"label_property", &t_str, D},
    {"model", &t_pipeline_model_spec},
};

}  // namespace

constinit const Record kPipelineSpec{"PipelineSpec", {}, kPipelineSpecFields, kSeqForm};
constinit const Type t_pipeline_spec{.k = K::Record, .rec = &kPipelineSpec};

namespace {

constexpr Type t_labels{K::List, &t_i64};  // integer labels, signed 64-bit

constexpr Field kName{"name", &t_str};  // any text, the empty one included
constexpr Field kSource = source_field(analytics::t_opt_graph_source);
constexpr Field kY = defaulted("y", t_labels);
// A version is required to serve; evaluation and prediction take 0 when it is left out.
constexpr Field kVersion = defaulted("version", t_u64);

constexpr Field kMiningPipelineTrainFields[] = {
    kName, kSource, kX, kY,
    {"spec", &t_pipeline_spec},
    defaulted("writeback", t_bool, "\xc3"),  // training writes back unless told not to
};
constexpr Field kMiningPipelineEvaluateFields[] = {kName, kVersion, kSource, kX, kY};
constexpr Field kMiningPipelineServeFields[] = {kName, {"version", &t_u64}};
constexpr Field kMiningPipelinePredictFields[] = {kName, kVersion, kSource, kX, kWriteback};
constexpr Field kMiningPipelineCompareFields[] = {kName, {"version_a", &t_u64}, {"version_b", &t_u64}};

}  // namespace

constinit const Record kMiningPipelineTrain{"MiningPipelineTrain", "Method", kMiningPipelineTrainFields, kParams};
constinit const Record kMiningPipelineEvaluate{"MiningPipelineEvaluate", "Method", kMiningPipelineEvaluateFields,
                                               kParams};
constinit const Record kMiningPipelineServe{"MiningPipelineServe", "Method", kMiningPipelineServeFields, kParams};
constinit const Record kMiningPipelinePredict{"MiningPipelinePredict", "Method", kMiningPipelinePredictFields,
                                              kParams};
constinit const Record kMiningPipelineCompare{"MiningPipelineCompare", "Method", kMiningPipelineCompareFields,
                                              kParams};

}  // namespace ov::protocol::mining
