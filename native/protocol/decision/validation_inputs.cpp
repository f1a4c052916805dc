// The validation settings of a backtest: how the history is cut into groups
// (how many, how many tested at once, the purge window and the embargo around a
// test group), how many trials were run, and the performance series of each
// trial. All six fields are required; no relation between them is checked
// (`n_test_groups` may exceed `n_groups`, series may differ in length or be
// empty) and no list is bounded. A performance value may arrive as an integer of
// any width and is kept as a 64-bit float.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_series{K::List, &t_f64};
constexpr Type t_performance{K::List, &t_series};

constexpr Field kValidationFields[] = {
    {"n_groups", &t_u32},
    {"n_test_groups", &t_u32},
    {"purge_window", &t_u32},
    {"embargo", &t_u32},
    {"n_trials", &t_u32},
    {"performance", &t_performance},
};

}  // namespace

constinit const Record kValidationInputs{"ValidationInputs", {}, kValidationFields};
constinit const Type t_validation_inputs{.k = K::Record, .rec = &kValidationInputs};

}  // namespace ov::protocol::decision
