// Parameters of graph learning: fitting a model over a part of the graph with
// its learning settings, and predicting links with a fitted model (a JSON
// value) for candidate pairs.
//
// The operation params are a map only and refuse unknown keys; the learning
// settings are lenient (a map whose unknown keys and indexes past the last are
// skipped, or a sequence of up to eight values) and every setting has a
// default. Nothing is range checked: the basis is any text, the counts any
// integer (0 included), the floats any value.
#include "protocol/analytics/analytics.hpp"
#include "protocol/graph/graph.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;

constexpr std::string_view kLr{"\xcb\x3f\xa9\x99\x99\x99\x99\x99\x9a", 9};     // 0.05
constexpr std::string_view kOne{"\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00", 9};    // 1.0
constexpr std::string_view kHalf{"\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00", 9};   // 0.5

constexpr Field kGraphLearnParamsFields[] = {
    {.name = "basis", .type = &t_str, .presence = D, .preset = "\xa9" "chebyshev"},
    {.name = "degree", .type = &t_usize, .presence = D, .preset = "\x04"},
    {.name = "hidden", .type = &t_usize, .presence = D},
    {.name = "epochs", .type = &t_usize, .presence = D, .preset = "\xcc\xc8"},  // 200
    {.name = "lr", .type = &t_f64, .presence = D, .preset = kLr},
    {.name = "neg_ratio", .type = &t_f64, .presence = D, .preset = kOne},
    {.name = "seed", .type = &t_u64, .presence = D, .preset = "\x2a"},  // 42
    {.name = "alpha", .type = &t_f64, .presence = D, .preset = kHalf},
};

}  // namespace

// Unknown keys skipped (no kDenyUnknown); a short sequence leaves the rest at their defaults.
constinit const Record kGraphLearnParams{"GraphLearnParams", {}, kGraphLearnParamsFields, kSeqForm};
constinit const Type t_graph_learn_params{.k = K::Record, .rec = &kGraphLearnParams};

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kGraphLearnFitFields[] = {
    {"source", &t_graph_source},
    // Left out: every setting at its default (an empty map read through the record). Nil is refused.
    {.name = "params", .type = &t_graph_learn_params, .presence = D, .preset = "\x80"},
    {"writeback", &t_bool, D},  // a boolean only
};
constexpr Field kGraphLearnPredictFields[] = {
    // Any JSON value, nil (null) included; object keys must be str. Required even when null.
    {"model", &t_plain_json_text_keys},
    {"source", &t_graph_source},
    {"candidate_pairs", &graph::t_text_pair_list, D},  // pairs [text, text], order kept
    {.name = "top_k", .type = &t_usize, .presence = D, .preset = "\x32"},  // 50
    {"writeback", &t_bool, D},
};

}  // namespace

constinit const Record kGraphLearnFit{"GraphLearnFit", "Method", kGraphLearnFitFields, kParams};
constinit const Record kGraphLearnPredict{"GraphLearnPredict", "Method", kGraphLearnPredictFields, kParams};

}  // namespace ov::protocol::analytics
