// Indicator values and points: what an indicator gives for one bar, stamped
// with the bar's opening and closing times. Nothing is computed or compared:
// the integers carry no unit the codec knows of, a candle whose high lies below
// its low reads unchanged, and a value's variant is not tied to the indicator
// that produced it. Times need not be ordered, within a point or a series.
//
// A value is internally tagged by "kind" (the tag may stand anywhere in the
// map, or lead a sequence of the field values); every field is required and
// unknown keys are refused, except under `warming`, which carries nothing and
// drops whatever else its map holds.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Field kLineFields[] = {{"value", &t_i64}};
constexpr Field kBandFields[] = {
    {"sma", &t_i64},
    {"ema", &t_i64},
};
constexpr Field kTrailFields[] = {
    {"line", &t_i64},
    {"atr", &t_i64},
    {"direction", &t_trend_direction},
};
constexpr Field kCandleFields[] = {
    {"open", &t_i64},
    {"high", &t_i64},
    {"low", &t_i64},
    {"close", &t_i64},
};

constexpr Record kLine{"Line", "IndicatorValue", kLineFields};
constexpr Record kBand{"Band", "IndicatorValue", kBandFields};
constexpr Record kTrail{"Trail", "IndicatorValue", kTrailFields};
constexpr Record kCandle{"Candle", "IndicatorValue", kCandleFields};

constexpr Variant kValues[] = {
    {"warming", "Warming"},
    {"line", "Line", Form::Struct, nullptr, &kLine},
    {"band", "Band", Form::Struct, nullptr, &kBand},
    {"trail", "Trail", Form::Struct, nullptr, &kTrail},
    {"candle", "Candle", Form::Struct, nullptr, &kCandle},
};

}  // namespace

constinit const Enum kIndicatorValue{"IndicatorValue", Repr::Internal, "kind", {}, kValues};
constinit const Type t_indicator_value{.k = K::Enum, .enm = &kIndicatorValue};

namespace {

constexpr Field kPointFields[] = {
    {"open_time", &t_i64},
    {"close_time", &t_i64},
    {"value", &t_indicator_value},
};

}  // namespace

constinit const Record kIndicatorPoint{"IndicatorPoint", {}, kPointFields};
constinit const Type t_indicator_point{.k = K::Record, .rec = &kIndicatorPoint};

namespace {

// A series is a list of points, uncapped; an empty series is kept.
constexpr Type t_indicator_series{.k = K::List, .sub = &t_indicator_point};

}  // namespace

constinit const Type t_indicator_series_list{.k = K::List, .sub = &t_indicator_series};

}  // namespace ov::protocol::market
