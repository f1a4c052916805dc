// Parameters of community detection: over the request's graph (a resolution
// alone) or over a graph the request carries itself (node ids and weighted
// edges), with the quality function to optimise.
//
// A map only, unknown keys refused. The resolution has no range (NaN and
// negative values are carried); the edges need not name listed nodes.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

// CommunityQuality: a name, or a one-entry map from the name (or its index) to
// nil or an empty map; written as the bare name.
constexpr Variant kCommunityQualities[] = {{"modularity"}, {"cpm"}};

}  // namespace

constinit const Enum kCommunityQuality{"CommunityQuality", Repr::External, {}, {}, kCommunityQualities};
constinit const Type t_community_quality{.k = K::Enum, .enm = &kCommunityQuality};

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kCommunityDetectionFields[] = {{"resolution", &t_f64}};
constexpr Field kCommunityDetectEphemeralFields[] = {
    {"node_ids", &t_str_list},
    {"edges", &t_edge_list},
    {"resolution", &t_f64},
    // A missing quality is modularity, written out like a given one.
    {.name = "quality", .type = &t_community_quality, .presence = Presence::Default, .preset = "\xaa" "modularity"},
};

}  // namespace

constinit const Record kCommunityDetection{"CommunityDetection", "Method", kCommunityDetectionFields, kParams};
constinit const Record kCommunityDetectEphemeral{"CommunityDetectEphemeral", "Method", kCommunityDetectEphemeralFields,
                                                 kParams};

}  // namespace ov::protocol::analytics
