// The resumable state of one market signal and the SuperTrend kernel
// checkpoint it resumes from.
//
// Optional values read nil, or a missing key, as none; in the sequence form
// every value must be present (nil for none). They are written back with every
// field, none as nil. A key met twice is refused, also after a nil. No field is
// checked against another or against the signal's indicator specification: the
// integers (prices, times, bands, counts) are carried as they arrive, unitless.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Type t_opt_direction{.k = K::Opt, .sub = &t_trend_direction};

constexpr Field kCheckpointFields[] = {
    {"bars", &t_u64},
    {"true_range_sum", &t_i64},
    {"atr", &t_opt_i64, Presence::Optional},
    {"prev_close", &t_opt_i64, Presence::Optional},
    {"upper", &t_opt_i64, Presence::Optional},
    {"lower", &t_opt_i64, Presence::Optional},
    {"direction", &t_opt_direction, Presence::Optional},
    {"ha_open", &t_opt_i64, Presence::Optional},  // the last Heikin-Ashi candle
    {"ha_close", &t_opt_i64, Presence::Optional},
};

}  // namespace

constinit const Record kSuperTrendCheckpoint{"SuperTrendCheckpoint", {}, kCheckpointFields};
constinit const Type t_super_trend_checkpoint{.k = K::Record, .rec = &kSuperTrendCheckpoint};

namespace {

constexpr Field kStateFields[] = {
    {"key", &t_signal_key},
    {"spec", &t_indicator_spec},
    {"direction", &t_opt_direction, Presence::Optional},
    {"data_status", &t_data_status},
    {"line", &t_opt_i64, Presence::Optional},
    {"atr", &t_opt_i64, Presence::Optional},
    {"last_bar_open", &t_opt_i64, Presence::Optional},
    {"last_bar_close", &t_opt_i64, Presence::Optional},
    {"last_close", &t_opt_i64, Presence::Optional},
    {"last_flip_at", &t_opt_i64, Presence::Optional},
    {"flip_reference_price", &t_opt_i64, Presence::Optional},
    {"source_revision", &t_str},  // any text, the empty one included
    {"kernel", &t_super_trend_checkpoint},
};

}  // namespace

constinit const Record kSignalState{"SignalState", {}, kStateFields};
constinit const Type t_signal_state{.k = K::Record, .rec = &kSignalState};

}  // namespace ov::protocol::market
