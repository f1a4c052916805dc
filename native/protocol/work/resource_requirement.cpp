// The resources one work item needs: four unsigned counts, no value checks.
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {
constexpr Field kRequirementFields[] = {
    {"cpu_weight", &t_u64},
    {"memory_mib", &t_u64},
    {"disk_mib", &t_u64},
    {"process_slots", &t_u64},
};
}  // namespace

constinit const Record kResourceRequirement{"ResourceRequirement", {}, kRequirementFields};
constinit const Type t_resource_requirement{.k = K::Record, .rec = &kResourceRequirement};

}  // namespace ov::protocol::work
