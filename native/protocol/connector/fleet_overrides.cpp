// Overrides of one field of a fleet component: set a value, or clear it. The
// skill type is the only field that can be overridden; an override names the
// field under "field" and carries the new value under that field's own name.
//
// The expected revision is the one the caller believes current; the catalog
// compares it. It may be left out, also off the end of the sequence form.
#include "protocol/connector/fleet.hpp"

namespace ov::protocol::connector {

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

namespace {

constexpr Field kSetFields[] = {
    {"component_id", &t_str},
    {"value", &t_fleet_override},
    {"expected_revision", &t_opt_u64, Presence::Default},
};
constexpr Field kClearFields[] = {
    {"component_id", &t_str},
    {"field", &t_fleet_override_field},
    {"expected_revision", &t_opt_u64, Presence::Default},
};

}  // namespace

constinit const Record kFleetOverrideSetRequest{"FleetOverrideSetRequest", {}, kSetFields};
constinit const Type t_fleet_override_set_request{.k = K::Record, .rec = &kFleetOverrideSetRequest};
constinit const Record kFleetOverrideClearRequest{"FleetOverrideClearRequest", {}, kClearFields};
constinit const Type t_fleet_override_clear_request{.k = K::Record, .rec = &kFleetOverrideClearRequest};

}  // namespace ov::protocol::connector
