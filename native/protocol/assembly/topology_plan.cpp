// The topology planned with a solved decision: its class (an IRI, carried as
// text), the planned slots, the rule that stops their rounds, the capacity
// leases it holds and the lane they are asked under, the sub-agent allowances
// and an optional makespan. A sequence may stop after `lease` or `allowances`.
// Missing allowances are the empty list, always written; nil is refused there.
// An absent makespan is left out, never written as nil.
#include "protocol/assembly/assembly.hpp"

#include "protocol/capacity/capacity.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kPlanFields[] = {
    {"class_iri", &t_str},
    {"slots", &t_slot_plans},
    {"stop", &decision::t_stop_rule},
    {"lease", &capacity::t_lease_plan},
    {"allowances", &t_subagent_allowances, Presence::Default},
    {"makespan_ms", &t_opt_u64, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kTopologyPlan{"TopologyPlan", {}, kPlanFields};
constinit const Type t_topology_plan{.k = K::Record, .rec = &kTopologyPlan};
constinit const Type t_opt_topology_plan{.k = K::Opt, .sub = &t_topology_plan};

}  // namespace ov::protocol::assembly
