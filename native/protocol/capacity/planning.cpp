// The capacity records that the agent domains carry when they plan work against
// capacity cells: demands of a slot, leases per cell, headroom left, the cells a
// topology may use and what it may cost. Three of them travel in bounded lists;
// the bound belongs to the list and is checked before any element is read.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Field kLeaseDemandFields[] = {
    {"class", &t_capacity_class},
    {"amount", &t_u64},
};
constexpr Field kCellLeaseFields[] = {
    {"cell_id", &t_str},
    {"class", &t_capacity_class},
    {"amount", &t_u64},
};
constexpr Field kHeadroomFields[] = {
    {"cell_id", &t_str},
    {"class", &t_capacity_class},
    {"available", &t_u64},
    {"epoch", &t_u64},
};
constexpr Field kCostBudgetFields[] = {
    {"currency", &t_str},  // any text, no code list
    {"max_micros", &t_u64},
    {"strict", &t_bool},
};
}  // namespace

constinit const Record kLeaseDemand{"LeaseDemand", {}, kLeaseDemandFields};
constinit const Type t_lease_demand{.k = K::Record, .rec = &kLeaseDemand};
constinit const Type t_lease_demand_list{.k = K::List, .sub = &t_lease_demand, .n = 6};

constinit const Record kCellLease{"CellLease", {}, kCellLeaseFields};
constinit const Type t_cell_lease{.k = K::Record, .rec = &kCellLease};
constinit const Type t_cell_lease_list{.k = K::List, .sub = &t_cell_lease, .n = 8};

constinit const Record kCapacityHeadroom{"CapacityHeadroom", {}, kHeadroomFields};
constinit const Type t_capacity_headroom{.k = K::Record, .rec = &kCapacityHeadroom};
constinit const Type t_capacity_headroom_list{.k = K::List, .sub = &t_capacity_headroom, .n = 8};

constinit const Record kCostBudget{"CostBudget", {}, kCostBudgetFields};
constinit const Type t_cost_budget{.k = K::Record, .rec = &kCostBudget};

namespace {
// A cell may appear more than once in a plan and in a scope; order and repeats are kept.
constexpr Field kLeasePlanFields[] = {
    {"per_cell", &t_cell_lease_list},
    {"priority", &t_capacity_lane},
};
constexpr Type t_scope_cells{.k = K::List, .sub = &t_str, .n = 8};
constexpr Field kScopeFields[] = {
    {"cells", &t_scope_cells},
    {"priority", &t_capacity_lane},
};
}  // namespace

constinit const Record kLeasePlan{"LeasePlan", {}, kLeasePlanFields};
constinit const Type t_lease_plan{.k = K::Record, .rec = &kLeasePlan};
constinit const Record kCapacityScope{"CapacityScope", {}, kScopeFields};
constinit const Type t_capacity_scope{.k = K::Record, .rec = &kCapacityScope};

}  // namespace ov::protocol::capacity
