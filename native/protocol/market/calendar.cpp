// Trading calendars: continuous trading around the clock in UTC, or an exchange
// calendar with its trading hours, weekdays, holidays, early closes, UTC offset
// spans and optional extended-hours bounds.
//
// The calendar is tagged by "kind"; `utc24x7` carries nothing and drops whatever
// else its map holds, `exchange` carries the exchange calendar under `calendar`.
// Only shapes and widths are checked: minutes take their whole u16 range (not
// only the minutes of a day), the opening may follow the closing, the weekday
// mask is any u8, and the lists keep their order and their repeats, without cap.
// The two extended-hours bounds read an absent key or nil as none and are always
// written, nil for none; the sequence form must hold them.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Field kSpanFields[] = {
    {"from", &t_i64},
    {"offset_minutes", &t_i16},
};
constexpr Field kEarlyCloseFields[] = {
    {"day", &t_i32},
    {"close_minute", &t_u16},
};

}  // namespace

constinit const Record kUtcOffsetSpan{"UtcOffsetSpan", {}, kSpanFields};
constinit const Type t_utc_offset_span{.k = K::Record, .rec = &kUtcOffsetSpan};
constinit const Record kEarlyClose{"EarlyClose", {}, kEarlyCloseFields};
constinit const Type t_early_close{.k = K::Record, .rec = &kEarlyClose};

namespace {

constexpr Type t_spans{.k = K::List, .sub = &t_utc_offset_span};
constexpr Type t_early_closes{.k = K::List, .sub = &t_early_close};
constexpr Type t_days{.k = K::List, .sub = &t_i32};
constexpr Type t_opt_minute{.k = K::Opt, .sub = &t_u16};

constexpr Field kExchangeCalendarFields[] = {
    {"id", &t_str},
    {"offsets", &t_spans},
    {"session_open_minute", &t_u16},
    {"session_close_minute", &t_u16},
    {"trading_weekdays", &t_u8},
    {"holidays", &t_days},
    {"early_closes", &t_early_closes},
    {"pre_market_open_minute", &t_opt_minute, Presence::Optional},
    {"post_market_close_minute", &t_opt_minute, Presence::Optional},
};

}  // namespace

constinit const Record kExchangeCalendar{"ExchangeCalendar", {}, kExchangeCalendarFields};
constinit const Type t_exchange_calendar{.k = K::Record, .rec = &kExchangeCalendar};

namespace {

constexpr Field kExchangeFields[] = {{"calendar", &t_exchange_calendar}};
constexpr Record kExchange{"Exchange", "TradingCalendar", kExchangeFields};

constexpr Variant kCalendars[] = {
    {"utc24x7", "Utc24x7"},
    {"exchange", "Exchange", Form::Struct, nullptr, &kExchange},
};

}  // namespace

constinit const Enum kTradingCalendar{"TradingCalendar", Repr::Internal, "kind", {}, kCalendars};
constinit const Type t_trading_calendar{.k = K::Enum, .enm = &kTradingCalendar};

}  // namespace ov::protocol::market
