// How far a statistical result can be trusted: the risk-control statement of an
// acted outcome and the calibration statement of a statistical record. Both are
// strict (unknown keys refused). No field is compared with another: a lower
// coverage bound may exceed the upper one, and zero calibration samples pass.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Variant kRiskMethods[] = {{"learn_then_test"}, {"conformal_risk_control"}};
constexpr Variant kCalibrationMethods[] = {
    {"conformal"}, {"temperature"}, {"vector"}, {"dirichlet"}, {"isotonic"}, {"none"},
};
}  // namespace

constinit const Enum kRiskControlMethod{"RiskControlMethod", Repr::External, {}, {}, kRiskMethods};
constinit const Type t_risk_control_method{.k = K::Enum, .enm = &kRiskControlMethod};
constinit const Enum kCalibrationMethod{"CalibrationMethod", Repr::External, {}, {}, kCalibrationMethods};
constinit const Type t_calibration_method{.k = K::Enum, .enm = &kCalibrationMethod};

namespace {

constexpr Type t_opt_unit_rational{K::Opt, &solver::t_unit_rational};

constexpr Field kRiskFields[] = {
    {"method", &t_risk_control_method},
    {"epsilon", &solver::t_unit_rational},
    {"delta", &solver::t_unit_rational},
    {"n_calibration", &t_u64},
};

// The three bounds read nil or absence as none and are always written, nil when none.
constexpr Field kCalibrationFields[] = {
    {"method", &t_calibration_method},
    {"alpha", &t_opt_unit_rational, Presence::Default},
    {"coverage_lower", &t_opt_unit_rational, Presence::Default},
    {"coverage_upper", &t_opt_unit_rational, Presence::Default},
    {"n_calibration", &t_u64},
    {"synthetic", &t_bool},
};

}  // namespace

constinit const Record kRiskStatement{"RiskStatement", {}, kRiskFields};
constinit const Type t_risk_statement{.k = K::Record, .rec = &kRiskStatement};
constinit const Record kCalibrationStatement{"CalibrationStatement", {}, kCalibrationFields};
constinit const Type t_calibration_statement{.k = K::Record, .rec = &kCalibrationStatement};
constinit const Type t_opt_calibration_statement{K::Opt, &t_calibration_statement};

}  // namespace ov::protocol::decision
