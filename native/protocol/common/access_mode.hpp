// Whether a request reads or writes: the mode of a Cypher query, the access an
// access check asks about, the action an elevation scope grants.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

// AccessMode: read | write, a unit enumeration given as the name in a str or as
// a one-entry map from the name (or the index 0 or 1) to nil or an empty map;
// written as the bare name.
extern const codec::Enum kAccessMode;
extern const codec::Type t_access_mode;

}  // namespace ov::protocol
