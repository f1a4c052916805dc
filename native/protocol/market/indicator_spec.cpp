// The indicator specification: a version and an indicator kind with its
// parameters. The parameters are carried, never evaluated: a zero period, a
// zero multiplier and every version read and write unchanged.
//
// The kind is internally tagged by "kind": the tag and the kind's fields stand
// side by side in one map, or the tag leads a sequence of the field values. Every
// field of a kind is required and unknown keys are refused, except under
// `heikin_ashi`, which carries nothing and drops whatever else its map holds.
// The SuperTrend basis is a unit enumeration: the bare name, or a one-entry map
// from the name (or its position) to nil or an empty map; written as the name.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Variant kBases[] = {{"raw"}, {"heikin_ashi"}};

}  // namespace

constinit const Enum kSuperTrendBasis{"SuperTrendBasis", Repr::External, {}, {}, kBases};
constinit const Type t_super_trend_basis{.k = K::Enum, .enm = &kSuperTrendBasis};

namespace {

constexpr Field kPeriodFields[] = {{"period", &t_u32}};
constexpr Field kSuperTrendFields[] = {
    {"atr_period", &t_u32},
    {"multiplier_milli", &t_u32},  // thousandths
    {"basis", &t_super_trend_basis},
};
constexpr Field kBandFields[] = {
    {"sma_period", &t_u32},
    {"ema_period", &t_u32},
};

constexpr Record kAtr{"Atr", "IndicatorKind", kPeriodFields};
constexpr Record kSuperTrend{"SuperTrend", "IndicatorKind", kSuperTrendFields};
constexpr Record kSma{"Sma", "IndicatorKind", kPeriodFields};
constexpr Record kEma{"Ema", "IndicatorKind", kPeriodFields};
constexpr Record kBand{"Band", "IndicatorKind", kBandFields};

constexpr Variant kKinds[] = {
    {"atr", "Atr", Form::Struct, nullptr, &kAtr},
    {"super_trend", "SuperTrend", Form::Struct, nullptr, &kSuperTrend},
    {"sma", "Sma", Form::Struct, nullptr, &kSma},
    {"ema", "Ema", Form::Struct, nullptr, &kEma},
    {"band", "Band", Form::Struct, nullptr, &kBand},
    {"heikin_ashi", "HeikinAshi"},
};

}  // namespace

constinit const Enum kIndicatorKind{"IndicatorKind", Repr::Internal, "kind", {}, kKinds};
constinit const Type t_indicator_kind{.k = K::Enum, .enm = &kIndicatorKind};

namespace {

constexpr Field kSpecFields[] = {
    {"version", &t_u32},
    {"kind", &t_indicator_kind},
};

}  // namespace

constinit const Record kIndicatorSpec{"IndicatorSpec", {}, kSpecFields};
constinit const Type t_indicator_spec{.k = K::Record, .rec = &kIndicatorSpec};

}  // namespace ov::protocol::market
