// A capacity cell and the request that sets its new state, with the params of
// UpdateCapacityCell. A cell leaves out an absent parent or throttle when
// written (its header counts only what it writes); the request writes an absent
// expected epoch as nil. No relation between fields is checked: a reserved floor
// above the capacity or an expected epoch other than the cell's read unchanged.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Type t_opt_throttle{.k = K::Opt, .sub = &t_capacity_throttle};

// A short sequence may end after the eight first values (no throttle); one
// ending after the cell id is refused for the missing class, not the parent.
constexpr Field kCellFields[] = {
    {"cell_id", &t_str},
    {"parent_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"resource_class", &t_capacity_class},
    {"capacity", &t_u64},
    {"reserved_floor", &t_u64},
    {"epoch", &t_u64},
    {"policy_digest", &t_str},  // any text, not checked as a digest
    {"updated_at_ms", &t_u64},
    {"throttle", &t_opt_throttle, Presence::Default, Skip::IfAbsent},
};
}  // namespace

constinit const Record kCapacityCell{"CapacityCell", {}, kCellFields};
constinit const Type t_capacity_cell{.k = K::Record, .rec = &kCapacityCell};

namespace {
constexpr Field kCellUpdateFields[] = {
    {"schema_version", &t_schema_version_v1},
    {"cell", &t_capacity_cell},
    // A map may leave the key out; the sequence form must hold nil in its place.
    {"expected_epoch", &t_opt_u64, Presence::Optional},
    {"now_ms", &t_u64},  // the caller's clock
};
}  // namespace

constinit const Record kCapacityCellUpdateRequest{"CapacityCellUpdateRequest", {}, kCellUpdateFields};
constinit const Type t_capacity_cell_update_request{.k = K::Record, .rec = &kCapacityCellUpdateRequest};

namespace {
constexpr Field kUpdateCellParamsFields[] = {{"request", &t_capacity_cell_update_request}};
}  // namespace

// A map only, unknown keys refused.
constinit const Record kUpdateCapacityCell{"UpdateCapacityCell", "Method", kUpdateCellParamsFields, kDenyUnknown};

}  // namespace ov::protocol::capacity
