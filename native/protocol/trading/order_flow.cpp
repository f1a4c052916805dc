// Parameters of the order-flow requests: price impact of signed flow, the
// surveillance risk measure, flow toxicity (VPIN) and the trade-arrival models
// (Hawkes, Hardiman-Bouchaud). Every series is a list of 64-bit floats; no list
// length is compared with another, event times need not be ordered or lie
// within the horizon, and the iteration and window counts may be 0.
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;
using finance::t_f64_list;

namespace {

constexpr Field kKyleLambdaFields[] = {
    {"price_changes", &t_f64_list},
    {"signed_order_flow", &t_f64_list},
};
// Buy and sell volumes with the mean probability series, as VPIN reads them.
constexpr Field kVolumes[] = {
    {"buy_vol", &t_f64_list},
    {"sell_vol", &t_f64_list},
    {"p_mean", &t_f64_list},
};
constexpr Field kSurveillanceTail[] = {
    {"signed_flow", &t_f64_list},
    {"price_changes", &t_f64_list},
    {"baseline_sigma", &t_f64},
};
constexpr auto kSurveillanceRiskFields = join_fields(kVolumes, kSurveillanceTail);

// Both trade-arrival models: the event times observed up to the horizon.
constexpr Field kArrivals[] = {
    {"times", &t_f64_list},
    {"t_horizon", &t_f64},
};
constexpr Field kMaxIter[] = {{"max_iter", &t_usize}};
constexpr Field kWindows[] = {{"n_windows", &t_usize}};
constexpr auto kHawkesMleFields = join_fields(kArrivals, kMaxIter);
constexpr auto kHardimanBouchaudFields = join_fields(kArrivals, kWindows);

}  // namespace

constinit const Record kFinanceKyleLambda{"FinanceKyleLambda", "Method", kKyleLambdaFields, kParams};
constinit const Record kFinanceSurveillanceRisk{"FinanceSurveillanceRisk", "Method", kSurveillanceRiskFields,
                                                kParams};
constinit const Record kFinanceVpinPm{"FinanceVpinPm", "Method", kVolumes, kParams};
constinit const Record kFinanceHawkesMle{"FinanceHawkesMle", "Method", kHawkesMleFields, kParams};
constinit const Record kFinanceHardimanBouchaud{"FinanceHardimanBouchaud", "Method", kHardimanBouchaudFields,
                                                kParams};

}  // namespace ov::protocol::trading
