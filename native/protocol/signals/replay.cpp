// The signal-replay and decimation requests: bars (and, for decimation, the
// indicator series drawn over them) handed to the signal models.
//
// Neither relates its fields: bars out of order, a `stale_after` before `as_of`,
// series of unequal lengths and a width of 0 are carried as given. A left-out
// `as_of` or `stale_after` stays absent and is written as nil; a left-out
// `indicators` is the empty list (nil is refused there). Both hold past the end
// of the sequence form, so a sequence may stop after `records` and a decimation
// sequence that stops before `width` is refused naming its position, 2.
#include "protocol/market/market.hpp"
#include "protocol/signals/signals.hpp"

namespace ov::protocol::signals {

using namespace ov::codec;

namespace {

constexpr Field kReplayFields[] = {
    {"series", &market::t_series_identity},
    {"spec", &market::t_indicator_spec},
    {"records", &market::t_bar_records},
    // Defaulted to none (the optional type's own default) rather than merely
    // optional, so that the sequence form may also stop before them.
    {"as_of", &t_opt_i64, Presence::Default},
    {"stale_after", &t_opt_i64, Presence::Default},
};

constexpr Field kDecimateFields[] = {
    {"bars", &market::t_bar_records},
    {"indicators", &market::t_indicator_series_list, Presence::Default},
    {"width", &t_u32},
};

}  // namespace

constinit const Record kSignalReplayRequest{"SignalReplayRequest", {}, kReplayFields};
constinit const Type t_signal_replay_request{.k = K::Record, .rec = &kSignalReplayRequest};
constinit const Record kDecimateRequest{"DecimateRequest", {}, kDecimateFields};
constinit const Type t_decimate_request{.k = K::Record, .rec = &kDecimateRequest};

}  // namespace ov::protocol::signals
