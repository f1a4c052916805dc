// A series point is its instant (i64, any unit) and its values as 64-bit floats,
// any number accepted (integers converted, non-finite values kept). Lists of
// points and of values have no cap and keep their order.
#include "protocol/storage/series_point.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr Type t_values{.k = K::List, .sub = &t_f64};
constexpr Field kSeriesPointFields[] = {
    {"ts", &t_i64},
    {"values", &t_values},
};

}  // namespace

constinit const Record kSeriesPoint{"SeriesPoint", {}, kSeriesPointFields};
constinit const Type t_series_point{.k = K::Record, .rec = &kSeriesPoint};
constinit const Type t_series_point_list{.k = K::List, .sub = &t_series_point};

}  // namespace ov::protocol::storage
