// Parameters of the forensic accounting report: the figures of two years.
//
// A year (`YearData`) is read by rules of its own: from a map or from the
// sequence of its 17 values, and in a map a key that names none of its fields
// (a text, or an index of 17 or more) is dropped with its value unread. The
// params record itself refuses unknown keys like every finance record. Years
// are written as maps of their 17 figures in declaration order.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

namespace {

constexpr Field kYearDataFields[] = {
    {"sales", &t_f64},
    {"cogs", &t_f64},  // cost of goods sold
    {"sga", &t_f64},   // selling, general and administrative expenses
    {"net_income", &t_f64},
    {"cfo", &t_f64},  // cash flow from operations
    {"receivables", &t_f64},
    {"current_assets", &t_f64},
    {"current_liabilities", &t_f64},
    {"ppe_net", &t_f64},  // net property, plant and equipment
    {"depreciation", &t_f64},
    {"total_assets", &t_f64},
    {"total_liabilities", &t_f64},
    {"long_term_debt", &t_f64},
    {"retained_earnings", &t_f64},
    {"ebit", &t_f64},  // earnings before interest and taxes
    {"market_cap", &t_f64},
    {"shares", &t_f64},
};

}  // namespace

// Unknown keys ignored, sequence form allowed.
constinit const Record kYearData{"YearData", {}, kYearDataFields, kSeqForm};
constinit const Type t_year_data{K::Record, nullptr, 0, {}, &kYearData};

namespace {

constexpr Field kForensicReportFields[] = {
    {"this_year", &t_year_data},
    {"prior_year", &t_year_data},
};

}  // namespace

constinit const Record kFinanceForensicReport{"FinanceForensicReport", "Method", kForensicReportFields, kParams};

}  // namespace ov::protocol::finance
