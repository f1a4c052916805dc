/*
 * Declares the access mode enum and its schema type.
 */
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Enum kAccessMode;
extern const codec::Type t_access_mode;

}  // namespace ov::protocol
