// An override of one field of a fleet component. The skill type is the only
// field that can be overridden; an override names the field under "field" and
// carries the new value under that field's own name.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr Variant kSkillTypes[] = {{"skill"}, {"workflow"}, {"graph"}, {"mcp_skill"}};
constexpr Variant kOverrideFields[] = {{"skill_type"}};

}  // namespace

constinit const Enum kFleetSkillType{"FleetSkillType", Repr::External, {}, {}, kSkillTypes};
constinit const Type t_fleet_skill_type{.k = K::Enum, .enm = &kFleetSkillType};
constinit const Enum kFleetOverrideField{"FleetOverrideField", Repr::External, {}, {}, kOverrideFields};
constinit const Type t_fleet_override_field{.k = K::Enum, .enm = &kFleetOverrideField};

namespace {

constexpr Field kSkillTypeFields[] = {{"skill_type", &t_fleet_skill_type}};
constexpr Record kSkillType{"SkillType", "FleetOverride", kSkillTypeFields};

constexpr Variant kOverrides[] = {
    {"skill_type", "SkillType", Form::Struct, nullptr, &kSkillType},
};

}  // namespace

constinit const Enum kFleetOverride{"FleetOverride", Repr::Internal, "field", {}, kOverrides};
constinit const Type t_fleet_override{.k = K::Enum, .enm = &kFleetOverride};

}  // namespace ov::protocol::cluster
