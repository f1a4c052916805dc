// The distributed graph algorithms, and the operation that runs one across
// several graphs at once. Nothing here runs one: the algorithm and its settings
// are read, checked for form and written back.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr Field kPageRankFields[] = {
    {"damping", &t_f64},
    {"iterations", &t_usize},
};
constexpr Field kBfsFields[] = {{"source", &t_str}};

// Unknown keys of a payload are skipped (no kDenyUnknown); both forms are read.
constexpr std::uint8_t kPayload = kSeqForm;

}  // namespace

constinit const Record kDistAlgoPageRank{"PageRank", "DistAlgo", kPageRankFields, kPayload};
constinit const Record kDistAlgoBfs{"Bfs", "DistAlgo", kBfsFields, kPayload};

namespace {

constexpr Variant kDistAlgos[] = {
    {"PageRank", {}, Form::Struct, nullptr, &kDistAlgoPageRank},
    {"ConnectedComponents"},
    {"Bfs", {}, Form::Struct, nullptr, &kDistAlgoBfs},
};

}  // namespace

constinit const Enum kDistAlgo{"DistAlgo", Repr::External, {}, {}, kDistAlgos};
constinit const Type t_dist_algo{K::Enum, nullptr, 0, {}, nullptr, &kDistAlgo};

namespace {

// The graphs are named as given: the list may be empty and may repeat a name.
constexpr Field kDistributedComputeFields[] = {
    {"graphs", &t_str_list},
    {"algo", &t_dist_algo},
};

}  // namespace

// A map only (the algorithm itself may still arrive as a sequence), unknown keys refused.
constinit const Record kDistributedCompute{"DistributedCompute", "Method", kDistributedComputeFields, kDenyUnknown};

}  // namespace ov::protocol::analytics
