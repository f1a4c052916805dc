// The capacity class, what kind of resource a quantity counts, and the capacity
// lane, the priority lane of a capacity request: unit variants written by name.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Variant kClasses[] = {{"llm_generator"}, {"llm_embedding"}, {"gpu"}, {"worker"}, {"cpu"}, {"broker"}};
constexpr Variant kLanes[] = {{"interactive"}, {"orchestration"}, {"hydration"}, {"background_ingestion"}};
}  // namespace

constinit const Enum kCapacityClass{"CapacityClass", Repr::External, {}, {}, kClasses};
constinit const Type t_capacity_class{.k = K::Enum, .enm = &kCapacityClass};
constinit const Enum kCapacityLane{"CapacityLane", Repr::External, {}, {}, kLanes};
constinit const Type t_capacity_lane{.k = K::Enum, .enm = &kCapacityLane};

}  // namespace ov::protocol::capacity
