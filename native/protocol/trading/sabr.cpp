// Parameters of the SABR volatility requests: `f` the forward, `k` a strike,
// `t` the time to expiry, `alpha`, `beta`, `rho`, `nu` the model's parameters.
// Every field is required, `beta` included; strikes need not be ordered and the
// market volatilities need not match the strikes in number.
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;
using finance::t_f64_list;

namespace {

constexpr Field kForward[] = {{"f", &t_f64}};
constexpr Field kStrike[] = {{"k", &t_f64}};
constexpr Field kStrikes[] = {{"strikes", &t_f64_list}};
// The expiry and the four model parameters, after the strike or strikes.
constexpr Field kExpiryAndModel[] = {
    {"t", &t_f64},
    {"alpha", &t_f64},
    {"beta", &t_f64},
    {"rho", &t_f64},
    {"nu", &t_f64},
};
constexpr auto kSabrImpliedVolFields = join_fields(kForward, kStrike, kExpiryAndModel);
constexpr auto kSabrSmileFields = join_fields(kForward, kStrikes, kExpiryAndModel);
// Calibration fits alpha, rho and nu; beta is given, after the market quotes.
constexpr Field kSabrCalibrateFields[] = {
    {"f", &t_f64},
    {"t", &t_f64},
    {"strikes", &t_f64_list},
    {"market_vols", &t_f64_list},
    {"beta", &t_f64},
};

}  // namespace

constinit const Record kFinanceSabrImpliedVol{"FinanceSabrImpliedVol", "Method", kSabrImpliedVolFields, kParams};
constinit const Record kFinanceSabrSmile{"FinanceSabrSmile", "Method", kSabrSmileFields, kParams};
constinit const Record kFinanceSabrCalibrate{"FinanceSabrCalibrate", "Method", kSabrCalibrateFields, kParams};

}  // namespace ov::protocol::trading
