// The series expression of the time-series area, as far as a derived column
// carries it: a channel, a constant, or a call of one of 31 functions on argument
// expressions with numeric parameters. Read strictly and written back in one
// form; nothing is evaluated. (It belongs with the time-series records once that
// area has its own folder.)
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Variant kFunctions[] = {
    {"lag"}, {"diff"}, {"ret"}, {"logret"}, {"rmean"}, {"rstd"}, {"rsum"}, {"rmin"},
    {"rmax"}, {"rrank"}, {"zscore"}, {"ewma"}, {"ewma_halflife"}, {"abs"}, {"sign"}, {"neg"},
    {"clip"}, {"add"}, {"sub"}, {"mul"}, {"div"}, {"rcorr"}, {"ic"}, {"wsum"},
    {"kalman"}, {"kbeta"}, {"gt"}, {"lt"}, {"greatest"}, {"least"}, {"mprofile"},
};

}  // namespace

constinit const Enum kSeriesFunc{"SeriesFunc", Repr::External, {}, {}, kFunctions};

namespace {

constexpr Type t_series_func{.k = K::Enum, .enm = &kSeriesFunc};
constexpr Type t_series_exprs{.k = K::List, .sub = &t_series_expr};
constexpr Type t_f64_list{.k = K::List, .sub = &t_f64};

constexpr Field kChannelFields[] = {{"name", &t_str}};
constexpr Field kConstFields[] = {{"value", &t_f64}};  // NaN and infinities included
constexpr Field kCallFields[] = {
    {"func", &t_series_func},
    {"args", &t_series_exprs},
    {"params", &t_f64_list},
};

// Map or sequence; keys that name no field are skipped with their values.
constexpr Record kChannel{"Channel", "SeriesExpr", kChannelFields, kSeqForm};
constexpr Record kConst{"Const", "SeriesExpr", kConstFields, kSeqForm};
constexpr Record kCall{"Call", "SeriesExpr", kCallFields, kSeqForm};

constexpr Variant kExprs[] = {
    {"Channel", {}, Form::Struct, nullptr, &kChannel},
    {"Const", {}, Form::Struct, nullptr, &kConst},
    {"Call", {}, Form::Struct, nullptr, &kCall},
};

}  // namespace

constinit const Enum kSeriesExpr{"SeriesExpr", Repr::External, {}, {}, kExprs};
constinit const Type t_series_expr{.k = K::Enum, .enm = &kSeriesExpr};

}  // namespace ov::protocol::sql_source
