// Parameters of forecasting a numeric series (the settings of ARIMA,
// Holt-Winters and seasonal-trend decomposition in one flat record, each
// carried whatever the algorithm) and of resolving duplicate entities among
// records (blocking keys, record vectors inline or through a vector source,
// ids, a bucket precision and a match threshold). Nothing ties the lengths of
// `records`, `ids` and `vectors` together; no value has a range.
#include "protocol/finance/finance.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;
using namespace std::string_view_literals;  // presets hold zero bytes

namespace {

constexpr Variant kForecastAlgorithms[] = {{"arima"}, {"holtwinters"}, {"stl"}};

}  // namespace

constinit const Enum kForecastAlgorithm{"ForecastAlgorithm", Repr::External, {}, {}, kForecastAlgorithms};
constinit const Type t_forecast_algorithm{.k = K::Enum, .enm = &kForecastAlgorithm};

namespace {

constexpr Field kMineForecastFields[] = {
    defaulted("values", finance::t_f64_list),
    algorithm_field(t_forecast_algorithm, "\xa5" "arima"),
    defaulted("horizon", t_usize, "\x0a"),
    defaulted("p", t_usize, "\x01"),
    defaulted("d", t_usize, "\x01"),
    defaulted("q", t_usize),
    defaulted("period", t_usize),
    defaulted("alpha", t_f64, "\xcb\x3f\xd3\x33\x33\x33\x33\x33\x33"sv),       // 0.3
    defaulted("beta", t_f64, "\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"sv),        // 0.1
    defaulted("gamma", t_f64, "\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"sv),       // 0.1
    defaulted("confidence", t_f64, "\xcb\x3f\xee\x66\x66\x66\x66\x66\x66"sv),  // 0.95
    defaulted("series_id", t_str),
    kWriteback,
    kAsClaim,
};
constexpr Field kMineEntityResolveFields[] = {
    defaulted("records", t_text_rows),
    defaulted("block_keys", t_str_list),
    defaulted("vectors", t_feature_rows),
    kVectorSource,
    defaulted("ids", t_str_list),
    defaulted("bucket_precision", t_i32, "\x01"),
    defaulted("threshold", t_f64, "\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00"sv),  // 0.5
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kMineForecast{"MineForecast", "Method", kMineForecastFields, kParams};
constinit const Record kMineEntityResolve{"MineEntityResolve", "Method", kMineEntityResolveFields, kParams};

}  // namespace ov::protocol::mining
