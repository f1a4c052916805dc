// The filter of a market signal scan: by trend direction, by data status, by
// the time of the last flip and by bar timeframe. The filter is carried, never
// applied.
//
// Every criterion may be left out: the empty map and the empty sequence are a
// filter without criteria, and a sequence of up to four values fills the fields
// in order. Direction, flip time and timeframe read nil as absent; `statuses`
// must be a sequence (nil refused), unbounded, duplicates kept. The flip time is
// carried in the market data's own time unit, unchecked. Written with all four
// fields, an absent criterion as nil.
#include "protocol/query_lang/query_lang.hpp"

#include "protocol/market/market.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr Type t_opt_direction{.k = K::Opt, .sub = &market::t_trend_direction};
constexpr Type t_statuses{.k = K::List, .sub = &market::t_data_status};
constexpr Type t_opt_timeframe{.k = K::Opt, .sub = &market::t_timeframe};

constexpr Field kScanFilterFields[] = {
    {"direction", &t_opt_direction, Presence::Default},
    {"statuses", &t_statuses, Presence::Default},
    {"flipped_since", &t_opt_i64, Presence::Default},
    {"timeframe", &t_opt_timeframe, Presence::Default},
};

}  // namespace

constinit const Record kScanFilter{"ScanFilter", {}, kScanFilterFields};
constinit const Type t_scan_filter{.k = K::Record, .rec = &kScanFilter};

}  // namespace ov::protocol::query_lang
