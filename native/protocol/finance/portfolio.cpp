// Parameters of the portfolio construction operations. A matrix (covariance,
// pick matrix) is a list of rows; nothing checks that it is square, that its
// rows agree in length or that it matches a vector's length, and nothing
// relates the weight bounds to each other.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kOptimizePortfolioFields[] = {
    {"expected_returns", &t_f64_list},
    {"cov_matrix", &t_f64_rows},
    {"risk_free_rate", &t_f64},
    // Weight bounds: absent or nil is no bound; written as nil then.
    {"min_weight", &t_opt_f64, Presence::Optional},
    {"max_weight", &t_opt_f64, Presence::Optional},
};
constexpr Field kRiskParityFields[] = {{"cov_matrix", &t_f64_rows}};
constexpr Field kBlackLittermanFields[] = {
    {"market_weights", &t_f64_list},
    {"cov_matrix", &t_f64_rows},
    {"views", &t_f64_list},
    {"pick_matrix", &t_f64_rows},
    {"tau", &t_f64},
    {"risk_aversion", &t_f64},
};
constexpr Field kEfficientFrontierFields[] = {
    {"expected_returns", &t_f64_list},
    {"cov_matrix", &t_f64_rows},
    {"target_return", &t_f64},
};
constexpr Field kStressTestFields[] = {
    {"weights", &t_f64_list},
    {"expected_returns", &t_f64_list},
    {"cov_matrix", &t_f64_rows},
    {"shock_factors", &t_f64_list},
};

}  // namespace

constinit const Record kFinanceOptimizePortfolio{"FinanceOptimizePortfolio", "Method", kOptimizePortfolioFields, kParams};
constinit const Record kFinanceRiskParity{"FinanceRiskParity", "Method", kRiskParityFields, kParams};
constinit const Record kFinanceBlackLitterman{"FinanceBlackLitterman", "Method", kBlackLittermanFields, kParams};
constinit const Record kFinanceEfficientFrontier{"FinanceEfficientFrontier", "Method", kEfficientFrontierFields, kParams};
constinit const Record kFinanceStressTest{"FinanceStressTest", "Method", kStressTestFields, kParams};

}  // namespace ov::protocol::finance
