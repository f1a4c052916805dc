// Parameters of the mining operations that work on the graph itself and name
// at most a node label: community detection and the search for ontology gaps.
// `weighted` is the one flag that is true when left out.
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;
using namespace std::string_view_literals;  // presets hold zero bytes

namespace {

constexpr Variant kCommunityAlgorithms[] = {{"louvain"}, {"labelprop"}};

}  // namespace

constinit const Enum kCommunityAlgorithm{"CommunityAlgorithm", Repr::External, {}, {}, kCommunityAlgorithms};
constinit const Type t_community_algorithm{.k = K::Enum, .enm = &kCommunityAlgorithm};

namespace {

constexpr Field kMineCommunityFields[] = {
    kLabel,
    algorithm_field(t_community_algorithm, "\xa7" "louvain"),
    defaulted("resolution", t_f64, "\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00"sv),  // 1.0
    defaulted("max_iterations", t_usize, "\x64"),                             // 100
    seed_field(),
    defaulted("weighted", t_bool, "\xc3"),
    kWriteback,
    kAsClaim,
};
constexpr Field kMineOntologyGapFields[] = {kLabel, kWriteback, kAsClaim};

}  // namespace

constinit const Record kMineCommunity{"MineCommunity", "Method", kMineCommunityFields, kParams};
constinit const Record kMineOntologyGap{"MineOntologyGap", "Method", kMineOntologyGapFields, kParams};

}  // namespace ov::protocol::mining
