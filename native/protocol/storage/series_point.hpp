// Series points: one instant of a stored time series and its values, carried in
// lists by the market-data resolution operation.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::storage {

// SeriesPoint: ts (i64), values (list of f64); both required.
extern const codec::Record kSeriesPoint;
extern const codec::Type t_series_point;
extern const codec::Type t_series_point_list;  // no cap

}  // namespace ov::protocol::storage
