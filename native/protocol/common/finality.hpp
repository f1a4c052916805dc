// Finality: whether a read sees only final records or provisional ones too.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Enum kFinality;  // final_only | include_provisional

}  // namespace ov::protocol
