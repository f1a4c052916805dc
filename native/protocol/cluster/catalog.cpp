// Parameters of resharding, of the catalog that assigns graphs to shards (and
// optionally to nodes), and of rebalancing. Graphs are any text, the empty one
// included; shards and nodes are 32-bit numbers. The tolerance of a rebalance
// may be negative, infinite or NaN and its move budget 0: nothing here bounds
// what an executor is asked to do.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_opt_u32{K::Opt, &t_u32};
constexpr Type t_opt_f64{K::Opt, &t_f64};
constexpr Type t_opt_usize{K::Opt, &t_usize};  // a negative budget is refused as "usize"

constexpr Field kReshardFields[] = {
    {"graph", &t_str},
    {"to_shard", &t_u32},
};
constexpr Field kAssignFields[] = {
    {"graph", &t_str},
    {"shard", &t_u32},
    {"node", &t_opt_u32, Presence::Optional},  // absent or nil: no node; written as nil
};
constexpr Field kReassignFields[] = {
    {"graph", &t_str},
    {"shard", &t_u32},
};
// The same shape, and so the same params bytes, as the trigger listing's.
constexpr Field kGraphFields[] = {{"graph", &t_str}};
// Shared by the plan and its execution; an empty map is valid for both.
constexpr Field kRebalanceFields[] = {
    {"tolerance", &t_opt_f64, Presence::Optional},
    {"max_moves", &t_opt_usize, Presence::Optional},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(Reshard, kReshardFields);
OV_PARAMS(CatalogAssign, kAssignFields);
OV_PARAMS(CatalogReassign, kReassignFields);
OV_PARAMS(CatalogRemove, kGraphFields);
OV_PARAMS(RebalancePlan, kRebalanceFields);
OV_PARAMS(RebalanceExecute, kRebalanceFields);

#undef OV_PARAMS

}  // namespace ov::protocol::cluster
