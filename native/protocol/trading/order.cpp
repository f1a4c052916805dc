// An order of the order-matching requests: its id and side as given (the side is
// any text), its price and quantity as 64-bit floats (always written as such, 0.0
// included, non-finite values kept) and its timestamp as u64. An order may come
// as the sequence of its five values, and a map key that names none of its
// fields is dropped unread (clients attach notes of their own); keys of other
// kinds (uint 16, signed integers, ...) are still refused as field identifiers.
#include "protocol/trading/trading.hpp"

namespace ov::protocol::trading {

using namespace ov::codec;

namespace {

constexpr Field kOrderFields[] = {
    {"id", &t_str},
    {"side", &t_str},
    {"price", &t_f64},
    {"quantity", &t_f64},
    {"timestamp", &t_u64},
};

}  // namespace

constinit const Record kOrder{"Order", {}, kOrderFields, kSeqForm};
constinit const Type t_order{.k = K::Record, .rec = &kOrder};

}  // namespace ov::protocol::trading
