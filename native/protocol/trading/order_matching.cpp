// Parameters of order matching: the orders in the order given. Nothing checks
// that ids are unique, that sides come from a set, that prices and quantities
// are positive or that timestamps are ordered; an empty list is a request too.
// The params map itself refuses unknown keys, unlike the orders inside it.
#include "protocol/finance/finance.hpp"
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;
using finance::kParams;

constinit const Type t_order_list{K::List, &t_order};

namespace {

constexpr Field kMatchOrdersFields[] = {{"orders", &t_order_list}};

}  // namespace

constinit const Record kFinanceMatchOrders{"FinanceMatchOrders", "Method", kMatchOrdersFields, kParams};

}  // namespace ov::protocol::trading
