// What a statistical resolution ended in: acting on one option (with its
// propensity, prediction set and risk statement), exploring one option,
// advising with scores only, or abstaining with its reasons. Tagged by
// "outcome" inside its own map (or by the first element of a sequence); every
// field is required and unknown keys are refused. Nothing relates the fields:
// the option need not be in the prediction set, and the propensity is the
// caller's own figure.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_prediction_set{K::List, &t_str, 64};

constexpr Field kActedFields[] = {
    {"option_id", &t_str},
    {"propensity", &solver::t_unit_rational},
    {"prediction_set", &t_prediction_set},
    {"risk", &t_risk_statement},
};
constexpr Field kExploredFields[] = {
    {"option_id", &t_str},
    {"propensity", &solver::t_unit_rational},
};
constexpr Field kAdvisoryFields[] = {
    {"scores", &t_scored_options},
    {"calibrated", &t_bool},
};
constexpr Field kAbstainedFields[] = {{"reasons", &t_abstain_reasons}};

constexpr Record kActed{"Acted", "StatisticalOutcome", kActedFields};
constexpr Record kExplored{"Explored", "StatisticalOutcome", kExploredFields};
constexpr Record kAdvisory{"Advisory", "StatisticalOutcome", kAdvisoryFields};
constexpr Record kAbstained{"Abstained", "StatisticalOutcome", kAbstainedFields};

constexpr Variant kOutcomes[] = {
    {"acted", "Acted", Form::Struct, nullptr, &kActed},
    {"explored", "Explored", Form::Struct, nullptr, &kExplored},
    {"advisory", "Advisory", Form::Struct, nullptr, &kAdvisory},
    {"abstained", "Abstained", Form::Struct, nullptr, &kAbstained},
};

}  // namespace

constinit const Enum kStatisticalOutcome{"StatisticalOutcome", Repr::Internal, "outcome", {}, kOutcomes};
constinit const Type t_statistical_outcome{.k = K::Enum, .enm = &kStatisticalOutcome};

}  // namespace ov::protocol::decision
