// Market-data values that other domains carry: the trend direction and data
// status of a signal, and the bar timeframe.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::market {

extern const codec::Enum kTrendDirection;  // bullish | bearish
extern const codec::Enum kDataStatus;      // warming | valid | stale | unavailable
extern const codec::Enum kTimeframe;       // tagged by "unit": minutes {n} | hours {n} | day | week | month

extern const codec::Type t_trend_direction;
extern const codec::Type t_data_status;
extern const codec::Type t_timeframe;

}  // namespace ov::protocol::market
