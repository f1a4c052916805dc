// Agent assembly values that other domains carry: why a candidate component
// could not take a slot.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::assembly {

// Violation: thirteen kinds tagged by "violation" inside the record of their
// payload fields (map), or the kind followed by the payload values (sequence).
extern const codec::Enum kViolation;
extern const codec::Type t_violation;

}  // namespace ov::protocol::assembly
