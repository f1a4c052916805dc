// Analysis snapshots: one analysis of one signal at a moment, with the flips
// seen, an optional flip confidence, and the claims made about it.
//
// Fifteen fields, every one written (nil for none, an empty array for an empty
// list). The optional values with a default may be left off the end of the
// sequence form; `direction` has none, so its position must be there (nil for
// none), and since `created_at` is required and last a complete sequence always
// has fifteen elements. `flips` may be empty but must be present. No field is
// compared with another: a last close outside the window, flips out of order or
// a confidence for another direction are carried as given.
#include "protocol/market/market.hpp"
#include "protocol/provenance/provenance.hpp"
#include "protocol/signals/signals.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Type t_opt_trend_direction{.k = K::Opt, .sub = &t_trend_direction};
constexpr Type t_opt_flip_confidence{.k = K::Opt, .sub = &signals::t_flip_confidence};

constexpr Field kDraftFields[] = {
    {"key", &t_signal_key},
    {"spec", &t_indicator_spec},
    {"window", &t_bar_window},
    {"source_revision", &t_str},
    {"as_of", &t_opt_i64, Presence::Default},
    {"direction", &t_opt_trend_direction, Presence::Optional},
    {"data_status", &t_data_status},
    {"last_close", &t_opt_i64, Presence::Default},
    {"line", &t_opt_i64, Presence::Default},
    {"flips", &signals::t_trend_flip_list},
    {"confidence", &t_opt_flip_confidence, Presence::Default},
    {"decision_refs", &t_str_list, Presence::Default},
    {"layers", &t_str_list, Presence::Default},
    {"claims", &provenance::t_snapshot_claims, Presence::Default},
    {"created_at", &t_i64},
};

}  // namespace

constinit const Record kAnalysisSnapshotDraft{"AnalysisSnapshotDraft", {}, kDraftFields};
constinit const Type t_analysis_snapshot_draft{.k = K::Record, .rec = &kAnalysisSnapshotDraft};

}  // namespace ov::protocol::market
