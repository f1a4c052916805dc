// Parameters of the market-making quote requests: flat records of 64-bit
// floats. Names shared between records (`mid`, `inventory`, `kappa`, `a`,
// `alpha`, `p`, ...) belong to each record on its own; the three quote models
// join their shared run of inventory-risk terms with their own fields.
// `inventory` is a float (an integer is read and written back as one).
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;

namespace {

// The inventory-risk terms of the three quote models, after the mid price.
constexpr Field kMid[] = {{"mid", &t_f64}};
constexpr Field kInventoryRisk[] = {
    {"inventory", &t_f64},
    {"sigma", &t_f64},
    {"gamma", &t_f64},
    {"kappa", &t_f64},
};
constexpr Field kTau[] = {{"tau", &t_f64}};
constexpr Field kA[] = {{"a", &t_f64}};
constexpr auto kAvellanedaStoikovFields = join_fields(kMid, kInventoryRisk, kTau);
constexpr auto kGltQuotesFields = join_fields(kMid, kInventoryRisk, kA);
constexpr Field kPMid[] = {{"p_mid", &t_f64}};
constexpr Field kBoundaryM[] = {{"boundary_m", &t_f64}};
constexpr auto kLogitQuotesFields = join_fields(kPMid, kInventoryRisk, kTau, kBoundaryM);

// The informed-trading records: `alpha` the informed share, `p` the
// probability of the high value, `v_h` and `v_l` the two values.
constexpr Field kGlostenMilgromSpreadFields[] = {
    {"alpha", &t_f64},
    {"p", &t_f64},
};
constexpr Field kExpectedPnlRateFields[] = {
    {"delta", &t_f64},
    {"a", &t_f64},
    {"kappa", &t_f64},
    {"alpha", &t_f64},
    {"p", &t_f64},
    {"v_h", &t_f64},
    {"v_l", &t_f64},
};
constexpr Field kBreakevenAlphaFields[] = {
    {"delta", &t_f64},
    {"p", &t_f64},
    {"v_h", &t_f64},
    {"v_l", &t_f64},
};

}  // namespace

constinit const Record kFinanceAvellanedaStoikov{"FinanceAvellanedaStoikov", "Method", kAvellanedaStoikovFields,
                                                 kParams};
constinit const Record kFinanceGltQuotes{"FinanceGltQuotes", "Method", kGltQuotesFields, kParams};
constinit const Record kFinanceLogitQuotes{"FinanceLogitQuotes", "Method", kLogitQuotesFields, kParams};
constinit const Record kFinanceGlostenMilgromSpread{"FinanceGlostenMilgromSpread", "Method",
                                                    kGlostenMilgromSpreadFields, kParams};
constinit const Record kFinanceExpectedPnlRate{"FinanceExpectedPnlRate", "Method", kExpectedPnlRateFields, kParams};
constinit const Record kFinanceBreakevenAlpha{"FinanceBreakevenAlpha", "Method", kBreakevenAlphaFields, kParams};

}  // namespace ov::protocol::trading
