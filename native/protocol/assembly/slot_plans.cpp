// How the slots of an assembled graph are filled and run: the component chosen
// for each slot, and the width, rounds and token allowance each planned node
// runs with. Slot and node names are free texts: they need not be unique nor
// name a slot of the plan, and zero is a valid width, round count or token
// allowance. Values are never clamped: a width of 256 is refused.
#include "protocol/assembly/assembly.hpp"

#include "protocol/component/component.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

// A sequence may stop before `tokens`; an absent count is left out of the output.
constexpr Field kSlotPlanFields[] = {
    {"node_id", &t_str},
    {"width", &t_u8},
    {"rounds", &t_u8},
    {"tokens", &t_opt_u64, Presence::Default, Skip::IfAbsent},
};

constexpr Field kAssignmentFields[] = {
    {"slot", &t_str},
    {"component", &component::t_component_dependency},
};

}  // namespace

constinit const Record kSlotPlan{"SlotPlan", {}, kSlotPlanFields};
constinit const Type t_slot_plan{.k = K::Record, .rec = &kSlotPlan};
constinit const Type t_slot_plans{.k = K::List, .sub = &t_slot_plan, .n = 6};

constinit const Record kSlotAssignment{"SlotAssignment", {}, kAssignmentFields};
constinit const Type t_slot_assignment{.k = K::Record, .rec = &kSlotAssignment};
constinit const Type t_slot_assignments{.k = K::List, .sub = &t_slot_assignment, .n = 64};

}  // namespace ov::protocol::assembly
