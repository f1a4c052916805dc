// The work-item queue: the params of its operations, their request records, and
// the records other domains carry (resource requirements among them).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::work {

// ResourceRequirement: cpu_weight, memory_mib, disk_mib, process_slots (u64, all required).
extern const codec::Record kResourceRequirement;
extern const codec::Type t_resource_requirement;

}  // namespace ov::protocol::work
