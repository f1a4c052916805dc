// The requests two learning writes carry: fitting an adapter for one graph (and
// optionally one question) over a time window, and comparing a shadow generation
// with the active one record by record. Nothing here is interpreted: the Q16 and
// per-mille quantities stay the integers given (a holdout of 5000 per mille is
// carried as sent), names and digests stay plain text, and an item's two score
// lists need not match in length. The lists are bounded: at most 1024 items and
// 4096 scores per list, counted before anything is read or reserved.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// `question_id` may be left out of a map or be nil; a sequence carries it in its
// place, and one that stops right after `space_digest` is short of `window`.
constexpr Field kAdapterFitFields[] = {
    {"graph", &t_str},
    {"space_digest", &t_str},
    {"question_id", &t_opt_str, Presence::Default},
    {"window", &t_record_window},
    {"rank", &t_u8},
    {"max_gain_q16", &t_i32},
    {"holdout_per_mille", &t_u16},
    {"min_eval_items", &t_u32},
};

constexpr Type t_scores_q16{.k = K::List, .sub = &t_i32, .n = 4096};
constexpr Field kItemFields[] = {
    {"record_id", &t_str},
    {"active_q16", &t_scores_q16},
    {"shadow_q16", &t_scores_q16},
};

}  // namespace

constinit const Record kAdapterFitRequest{"AdapterFitRequest", {}, kAdapterFitFields};
constinit const Type t_adapter_fit_request{.k = K::Record, .rec = &kAdapterFitRequest};
constinit const Record kGenerationEvalItem{"GenerationEvalItem", {}, kItemFields};
constinit const Type t_generation_eval_item{.k = K::Record, .rec = &kGenerationEvalItem};

namespace {

constexpr Type t_eval_items{.k = K::List, .sub = &t_generation_eval_item, .n = 1024};
constexpr Field kGenerationEvalFields[] = {
    {"logical", &t_str},
    {"active_graph", &t_str},
    {"active_space", &t_str},
    {"shadow_graph", &t_str},
    {"shadow_space", &t_str},
    {"items", &t_eval_items},
    {"top_k", &t_u16},
    {"min_eval_items", &t_u32},
    {"max_score_psi_q16", &t_i64},
};

}  // namespace

constinit const Record kGenerationEvalRequest{"GenerationEvalRequest", {}, kGenerationEvalFields};
constinit const Type t_generation_eval_request{.k = K::Record, .rec = &kGenerationEvalRequest};

}  // namespace ov::protocol::decision
