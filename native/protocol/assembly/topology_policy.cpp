// The topology part of a decision policy: the caps that bound any topology the
// decision plans, and the harnesses whose sub-agents are budgeted in tokens.
// Harness names are any texts, empty and repeated ones included, kept in order.
// A missing list is empty; the list is always written, empty or not.
#include "protocol/assembly/assembly.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Type t_harnesses{.k = K::List, .sub = &t_str, .n = 16};

constexpr Field kPolicyFields[] = {
    {"caps", &t_topology_caps},
    {"token_budget_harnesses", &t_harnesses, Presence::Default},
};

}  // namespace

constinit const Record kTopologyPolicy{"TopologyPolicy", {}, kPolicyFields};
constinit const Type t_topology_policy{.k = K::Record, .rec = &kTopologyPolicy};
constinit const Type t_opt_topology_policy{.k = K::Opt, .sub = &t_topology_policy};

}  // namespace ov::protocol::assembly
