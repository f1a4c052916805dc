// An error-budget sample: the request and error counts of a window and the end
// of that window. No relation between them is checked (errors may exceed requests).
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Field kSampleFields[] = {
    {"requests", &t_u64},
    {"errors", &t_u64},
    {"window_end_ms", &t_u64},
};
}  // namespace

constinit const Record kErrorBudgetSample{"ErrorBudgetSample", {}, kSampleFields};
constinit const Type t_error_budget_sample{.k = K::Record, .rec = &kErrorBudgetSample};

}  // namespace ov::protocol::decision
