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

// ---- bars, calendars and the market-data operation

// BarStatus: provisional | final. BarFinality: final_only | include_provisional
// (the shared finality names). Both unit enumerations, written as the bare name.
extern const codec::Enum kBarStatus;
extern const codec::Type t_bar_status;
extern const codec::Type t_bar_finality;

// BarRecord: open_time, close_time, open, high, low, close, volume (i64), status,
// revision (u32), known_at (i64); all required. A bar list has no cap.
extern const codec::Record kBarRecord;
extern const codec::Type t_bar_record;
extern const codec::Type t_bar_records;
// BarWindow: from_open, to_close (i64), bars (u64); all required.
extern const codec::Record kBarWindow;
extern const codec::Type t_bar_window;

// UtcOffsetSpan: from (i64), offset_minutes (i16). EarlyClose: day (i32),
// close_minute (u16).
extern const codec::Record kUtcOffsetSpan;
extern const codec::Type t_utc_offset_span;
extern const codec::Record kEarlyClose;
extern const codec::Type t_early_close;
// ExchangeCalendar: id, offsets, session_open_minute, session_close_minute,
// trading_weekdays, holidays, early_closes, and the optional
// pre_market_open_minute and post_market_close_minute.
extern const codec::Record kExchangeCalendar;
extern const codec::Type t_exchange_calendar;
// TradingCalendar, tagged by "kind": utc24x7 | exchange {calendar}.
extern const codec::Enum kTradingCalendar;
extern const codec::Type t_trading_calendar;

// FinanceMarketOp, tagged by "op": the eleven market-data operations.
extern const codec::Enum kFinanceMarketOp;
extern const codec::Type t_finance_market_op;
// The params of the `FinanceMarket` operation: {op}, map only.
extern const codec::Record kFinanceMarket;

}  // namespace ov::protocol::market
