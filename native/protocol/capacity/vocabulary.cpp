// The vocabulary the capacity records share: the class of resource a quantity
// counts, the priority lane of a request, and a demand for an amount of one
// class from one capacity cell.
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
// In index order; each is written as its name.
constexpr Variant kClasses[] = {
    {"llm_generator"}, {"llm_embedding"}, {"gpu"}, {"worker"}, {"cpu"}, {"broker"},
};
constexpr Variant kLanes[] = {
    {"interactive"}, {"orchestration"}, {"hydration"}, {"background_ingestion"},
};
// No bound on the amount; 0 is a demand like any other.
constexpr Field kDemandFields[] = {
    {"cell_id", &t_str},
    {"resource_class", &t_capacity_class},
    {"amount", &t_u64},
};
}  // namespace

constinit const Enum kCapacityClass{"CapacityClass", Repr::External, {}, {}, kClasses};
constinit const Type t_capacity_class{.k = K::Enum, .enm = &kCapacityClass};
constinit const Enum kCapacityLane{"CapacityLane", Repr::External, {}, {}, kLanes};
constinit const Type t_capacity_lane{.k = K::Enum, .enm = &kCapacityLane};

constinit const Record kCapacityDemand{"CapacityDemand", {}, kDemandFields};
constinit const Type t_capacity_demand{.k = K::Record, .rec = &kCapacityDemand};
// Unbounded and in the given order: two demands on one cell and class both stay.
constinit const Type t_capacity_demands{K::List, &t_capacity_demand};

}  // namespace ov::protocol::capacity
