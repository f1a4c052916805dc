// A linear explanation of one option: the option and the contribution of each
// feature as a quantised number, at most 32 of them.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Type t_contributions{K::List, &solver::t_quantised_value, 32};
constexpr Field kExplanationFields[] = {
    {"option_id", &t_str},
    {"contributions", &t_contributions},
};
}  // namespace

constinit const Record kLinearExplanation{"LinearExplanation", {}, kExplanationFields};
constinit const Type t_linear_explanation{.k = K::Record, .rec = &kLinearExplanation};
constinit const Type t_opt_linear_explanation{K::Opt, &t_linear_explanation};

}  // namespace ov::protocol::decision
