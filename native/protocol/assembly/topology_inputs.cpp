// The topology part of a decision's inputs: the digest of the topology schema
// the decision used (any text), the admissions that let a topology serve a task
// class, the names that require verification, and the capacity headroom the
// decision saw. A sequence may stop after any field; missing lists are empty,
// and every list is written, empty or not.
#include "protocol/assembly/assembly.hpp"

#include "protocol/capacity/capacity.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kInputsFields[] = {
    {"schema_digest", &t_str},
    {"admissions", &work::t_topology_admissions, Presence::Default},
    {"verify_required_by", &work::t_str_list_8, Presence::Default},
    {"headroom", &capacity::t_capacity_headroom_list, Presence::Default},
};

}  // namespace

constinit const Record kTopologyInputs{"TopologyInputs", {}, kInputsFields};
constinit const Type t_topology_inputs{.k = K::Record, .rec = &kTopologyInputs};
constinit const Type t_opt_topology_inputs{.k = K::Opt, .sub = &t_topology_inputs};

}  // namespace ov::protocol::assembly
