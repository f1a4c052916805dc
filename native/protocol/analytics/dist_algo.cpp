// The distributed graph algorithms. Nothing here runs one: the algorithm and
// its settings are read, checked for form and written back.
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

}  // namespace ov::protocol::analytics
