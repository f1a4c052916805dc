// Trading execution records that other domains carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::trading {

// Order: id (text), side (text, any), price and quantity (f64, any number),
// timestamp (u64); all required.
extern const codec::Record kOrder;
extern const codec::Type t_order;

}  // namespace ov::protocol::trading
