// Cluster control: so far the fleet overrides that the fleet catalog carries.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::cluster {

// FleetSkillType: skill | workflow | graph | mcp_skill; FleetOverrideField:
// skill_type; FleetOverride: skill_type {skill_type}, tagged by "field".
extern const codec::Enum kFleetSkillType, kFleetOverrideField, kFleetOverride;
extern const codec::Type t_fleet_skill_type, t_fleet_override_field, t_fleet_override;

}  // namespace ov::protocol::cluster
