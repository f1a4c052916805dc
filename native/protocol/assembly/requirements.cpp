// What an assembled agent must cover and respect: tasks, capabilities, claimed
// task mappings, limits on the assembly, pinned and denied components, and the
// demands on its topology.
//
// Every value is carried as given: no relation between the subtask counts or
// among the caps is required, texts have no form rule, lists keep order and
// repeats. Bounds are judged on the sequence length before an item is read.
#include "protocol/assembly/assembly.hpp"

#include "protocol/capacity/capacity.hpp"
#include "protocol/component/component.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Type t_opt_u32{.k = K::Opt, .sub = &t_u32};

// A sequence of three caps is complete: max_tokens is then absent.
constexpr Field kCapsFields[] = {
    {"max_width", &t_u8},
    {"max_depth", &t_u8},
    {"max_rounds", &t_u8},
    {"max_tokens", &t_opt_u64, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kTopologyCaps{"TopologyCaps", {}, kCapsFields};
constinit const Type t_topology_caps{.k = K::Record, .rec = &kTopologyCaps};

namespace {

// The fourth element of a sequence is always the deadline: a three-element
// sequence leaves it absent and is then refused for `caps`.
constexpr Field kTopologyFields[] = {
    {"task_classes", &work::t_str_list_8},
    {"subtasks", &t_u32},
    {"per_agent_subtasks", &t_u32},
    {"deadline_ms", &t_opt_u32, Presence::Default, Skip::IfAbsent},
    {"caps", &t_topology_caps},
    {"capacity", &capacity::t_capacity_scope},
};

}  // namespace

constinit const Record kTopologyRequirements{"TopologyRequirements", {}, kTopologyFields};
constinit const Type t_topology_requirements{.k = K::Record, .rec = &kTopologyRequirements};

namespace {

constexpr Type t_opt_cost_budget{.k = K::Opt, .sub = &capacity::t_cost_budget};
constexpr Type t_modalities{.k = K::List, .sub = &t_str, .n = 16};

// Every constraint may be left out (no limit, no demand); all eight are written,
// the absent limits as nil. The booleans refuse nil.
constexpr Field kConstraintFields[] = {
    {"max_components", &t_opt_u32, Presence::Default},
    {"context_budget_tokens", &t_opt_u64, Presence::Default},
    {"cost_budget", &t_opt_cost_budget, Presence::Default},
    {"max_p95_latency_ms", &t_opt_u32, Presence::Default},
    {"require_tools", &t_bool, Presence::Default},
    {"require_structured_output", &t_bool, Presence::Default},
    {"modalities_in", &t_modalities, Presence::Default},
    {"modalities_out", &t_modalities, Presence::Default},
};

}  // namespace

constinit const Record kAssemblyConstraints{"AssemblyConstraints", {}, kConstraintFields};
constinit const Type t_assembly_constraints{.k = K::Record, .rec = &kAssemblyConstraints};

namespace {

constexpr Type t_texts_32{.k = K::List, .sub = &t_str, .n = 32};
constexpr Type t_texts_64{.k = K::List, .sub = &t_str, .n = 64};
constexpr Type t_pins{.k = K::List, .sub = &component::t_component_dependency, .n = 64};
constexpr Type t_opt_topology{.k = K::Opt, .sub = &t_topology_requirements};

// An empty map is a complete record. A nil list is refused, never read as empty.
constexpr Field kRequirementFields[] = {
    {"tasks", &t_texts_32, Presence::Default},
    {"capabilities", &t_texts_32, Presence::Default},
    {"task_mappings", &work::t_claimed_task_mappings, Presence::Default},
    {"unmapped_task_digests", &t_texts_32, Presence::Default},
    {"constraints", &t_assembly_constraints, Presence::Default},
    {"pins", &t_pins, Presence::Default},
    {"denies", &t_texts_64, Presence::Default},
    {"topology", &t_opt_topology, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kAssemblyRequirements{"AssemblyRequirements", {}, kRequirementFields};
constinit const Type t_assembly_requirements{.k = K::Record, .rec = &kAssemblyRequirements};

}  // namespace ov::protocol::assembly
