// Record contracts: per field, whether it must be present and which JSON value
// types it may hold. Decoded strictly and written back canonically; never evaluated.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Enum kJsonValueType;
extern const codec::Record kFieldContract;
extern const codec::Record kRecordContract;
extern const codec::Type t_record_contract;

}  // namespace ov::protocol
