// Development lanes: the records of their requests that other domains carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::dev_lane {

// HostTargetKind: where a host is reached, `local` or `inventory_alias` (unit variants).
extern const codec::Enum kHostTargetKind;
extern const codec::Type t_host_target_kind;

}  // namespace ov::protocol::dev_lane
