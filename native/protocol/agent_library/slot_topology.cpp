// How the agents of a graph work together: the topology class (an IRI, carried
// as text), a depth, at most six slots and the rule that stops their rounds.
// A slot names the node that fills it, its role, its width bounds and round
// limit, optional latency and token budgets, the capacity it asks for (at most
// six lease demands) and an optional harness.
//
// Only the form is checked: a minimum width above the maximum, zero rounds or a
// node_id that names no node pass unchanged. The three optional slot fields and
// a carrier's topology are left out of the output when absent, never nil.
#include "protocol/agent_library/agent_library.hpp"

#include "protocol/capacity/capacity.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::agent_library {

using namespace ov::codec;

namespace {
constexpr Variant kRoles[] = {{"parent"}, {"child"}, {"peer"}, {"aggregator"}, {"verifier"}};
}  // namespace

constinit const Enum kSlotRole{"SlotRole", Repr::External, {}, {}, kRoles};
constinit const Type t_slot_role{.k = K::Enum, .enm = &kSlotRole};

namespace {

constexpr Type t_opt_u32{K::Opt, &t_u32};

// A sequence may stop after max_rounds: the four later fields are defaulted
// (none, none, no lease, none).
constexpr Field kSlotFields[] = {
    {"node_id", &t_str},
    {"role", &t_slot_role},
    {"min_width", &t_u8},
    {"max_width", &t_u8},
    {"max_rounds", &t_u8},
    {"p95_ms", &t_opt_u32, Presence::Default, Skip::IfAbsent},
    {"tokens", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"lease", &capacity::t_lease_demand_list, Presence::Default},
    {"harness", &t_opt_str, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kSlotTopology{"SlotTopology", {}, kSlotFields};
constinit const Type t_slot_topology{.k = K::Record, .rec = &kSlotTopology};
// The count is checked before any slot is read.
constinit const Type t_slot_topologies{.k = K::List, .sub = &t_slot_topology, .n = 6};

namespace {

constexpr Field kFactsFields[] = {
    {"class_iri", &t_str},
    {"depth", &t_u8},
    {"slots", &t_slot_topologies},
    {"stop", &decision::t_stop_rule},
};

}  // namespace

constinit const Record kTopologyFacts{"TopologyFacts", {}, kFactsFields};
constinit const Type t_topology_facts{.k = K::Record, .rec = &kTopologyFacts};
constinit const Type t_opt_topology_facts{.k = K::Opt, .sub = &t_topology_facts};

}  // namespace ov::protocol::agent_library
