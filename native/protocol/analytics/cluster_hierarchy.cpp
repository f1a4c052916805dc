// Parameters of the cluster hierarchy operations: rebuild the hierarchy
// (optionally for one node label, with a resolution and a seed), list the
// clusters of a level (optionally below one parent), expand one cluster.
//
// A map only, unknown keys refused; every field is written, defaults included
// and absent texts as nil. No level, resolution or seed is range checked.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr std::string_view kOne{"\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00", 9};  // the float 1.0

// Every field optional: an empty map asks for the whole graph, resolution 1.0, seed 0.
constexpr Field kClusterHierarchyRefreshFields[] = {
    {"label", &t_opt_str, Presence::Optional},
    {.name = "resolution", .type = &t_f64, .presence = Presence::Default, .preset = kOne},
    {"seed", &t_u64, Presence::Default},
};
constexpr Field kClusterHierarchyClustersFields[] = {
    {"level", &t_usize},
    {"parent_cluster_id", &t_opt_str, Presence::Optional},
};
constexpr Field kClusterHierarchyExpandFields[] = {{"cluster_id", &t_str}};

}  // namespace

constinit const Record kClusterHierarchyRefresh{"ClusterHierarchyRefresh", "Method", kClusterHierarchyRefreshFields,
                                                kParams};
constinit const Record kClusterHierarchyClusters{"ClusterHierarchyClusters", "Method",
                                                 kClusterHierarchyClustersFields, kParams};
constinit const Record kClusterHierarchyExpand{"ClusterHierarchyExpand", "Method", kClusterHierarchyExpandFields,
                                               kParams};

}  // namespace ov::protocol::analytics
