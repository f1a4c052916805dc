// A quantity cap and the rule by which it is shared; other domains carry it
// (the `budget` of a `ReplaySpec`).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::access {

extern const codec::Enum kSharedCapRule;  // proportional
extern const codec::Record kSharedCap;    // cap (QuantisedValue), rule; both required
extern const codec::Type t_shared_cap_rule;
extern const codec::Type t_shared_cap;

}  // namespace ov::protocol::access
