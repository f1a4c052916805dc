// Parameters of the order-book series requests: parallel lists of prices,
// sizes, volumes or queues, each of 64-bit floats (timestamps included). No
// list length is compared with another and any list may be empty;
// `window_secs` is a float, `window` a count.
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;
using finance::t_f64_list;

namespace {

constexpr Field kTimestamps[] = {{"ts", &t_f64_list}};
// The top of the book: bid and ask prices and sizes.
constexpr Field kTopOfBook[] = {
    {"bid_px", &t_f64_list},
    {"bid_sz", &t_f64_list},
    {"ask_px", &t_f64_list},
    {"ask_sz", &t_f64_list},
};
constexpr Field kWindowSecs[] = {{"window_secs", &t_f64}};
constexpr auto kOfiSeriesFields = join_fields(kTimestamps, kTopOfBook, kWindowSecs);

constexpr Field kOrderBookImbalanceFields[] = {
    {"v_bid", &t_f64_list},
    {"v_ask", &t_f64_list},
};
constexpr Field kQueueImbalanceFields[] = {
    {"bid_q", &t_f64_list},
    {"ask_q", &t_f64_list},
    {"bid_rate", &t_f64_list},
    {"ask_rate", &t_f64_list},
};
constexpr Field kRealizedVolTickFields[] = {
    {"mid", &t_f64_list},
    {"window", &t_usize},
};

}  // namespace

constinit const Record kFinanceOfiSeries{"FinanceOfiSeries", "Method", kOfiSeriesFields, kParams};
constinit const Record kFinanceMicropriceSeries{"FinanceMicropriceSeries", "Method", kTopOfBook, kParams};
constinit const Record kFinanceOrderBookImbalance{"FinanceOrderBookImbalance", "Method", kOrderBookImbalanceFields,
                                                  kParams};
constinit const Record kFinanceQueueImbalance{"FinanceQueueImbalance", "Method", kQueueImbalanceFields, kParams};
constinit const Record kFinanceRealizedVolTick{"FinanceRealizedVolTick", "Method", kRealizedVolTickFields, kParams};

}  // namespace ov::protocol::trading
