// Trend direction, data status and timeframe.
//
// Direction and status are unit enumerations: the bare name, or a one-entry map
// from the name (or its position) to nil or an empty map; always written as the
// bare name. The declaration order is the position order (not alphabetical).
//
// A timeframe is internally tagged by "unit": `minutes` and `hours` carry the
// count `n` (any u32, 0 included) beside the tag, `day`, `week` and `month` carry
// nothing and drop whatever else their map holds. The sequence form is the unit
// name followed by `n` for the two counted units, the name alone otherwise.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Variant kDirections[] = {{"bullish"}, {"bearish"}};
constexpr Variant kStatuses[] = {{"warming"}, {"valid"}, {"stale"}, {"unavailable"}};

// The count of a counted unit: only `n`, by name or position 0.
constexpr Field kCountFields[] = {{"n", &t_u32}};
constexpr Record kMinutes{"Minutes", "Timeframe", kCountFields};
constexpr Record kHours{"Hours", "Timeframe", kCountFields};

constexpr Variant kUnits[] = {
    {"minutes", "Minutes", Form::Struct, nullptr, &kMinutes},
    {"hours", "Hours", Form::Struct, nullptr, &kHours},
    {"day", "Day"},
    {"week", "Week"},
    {"month", "Month"},
};

}  // namespace

constinit const Enum kTrendDirection{"TrendDirection", Repr::External, {}, {}, kDirections};
constinit const Enum kDataStatus{"DataStatus", Repr::External, {}, {}, kStatuses};
constinit const Enum kTimeframe{"Timeframe", Repr::Internal, "unit", {}, kUnits};

constinit const Type t_trend_direction{.k = K::Enum, .enm = &kTrendDirection};
constinit const Type t_data_status{.k = K::Enum, .enm = &kDataStatus};
constinit const Type t_timeframe{.k = K::Enum, .enm = &kTimeframe};

}  // namespace ov::protocol::market
