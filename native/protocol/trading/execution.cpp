// Parameters of the execution schedules (time- and volume-weighted) and of the
// market-impact estimate. A schedule starts at `start_time` and spaces its
// slices `interval_secs` apart (both u64 seconds); nothing bounds the slice
// count or relates the volume profile to anything, and no float is checked for
// sign or finiteness.
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;
using finance::t_f64_list;

namespace {

// Both schedules: the quantity first, the slicing second, the clock last.
constexpr Field kQuantity[] = {{"total_quantity", &t_f64}};
constexpr Field kSlices[] = {{"n_slices", &t_usize}};
constexpr Field kVolumeProfile[] = {{"volume_profile", &t_f64_list}};
constexpr Field kClock[] = {
    {"start_time", &t_u64},
    {"interval_secs", &t_u64},
};
constexpr auto kTwapFields = join_fields(kQuantity, kSlices, kClock);
constexpr auto kVwapFields = join_fields(kQuantity, kVolumeProfile, kClock);

constexpr Field kMarketImpactFields[] = {
    {"daily_volatility", &t_f64},
    {"order_quantity", &t_f64},
    {"average_daily_volume", &t_f64},
    {"impact_coefficient", &t_f64},
};

}  // namespace

constinit const Record kFinanceTwap{"FinanceTwap", "Method", kTwapFields, kParams};
constinit const Record kFinanceVwap{"FinanceVwap", "Method", kVwapFields, kParams};
constinit const Record kFinanceMarketImpact{"FinanceMarketImpact", "Method", kMarketImpactFields, kParams};

}  // namespace ov::protocol::trading
