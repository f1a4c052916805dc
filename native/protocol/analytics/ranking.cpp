// Parameters of the ranking and reach operations: PageRank over the request's
// graph, its personalized form from weighted seed nodes, and the blast radius
// of one node up to a depth. Degree centrality of one node takes the shared
// node-id params of the graph operations.
//
// A map only, every field required, unknown keys refused. Nothing is range
// checked: a damping of any value (NaN included), zero iterations or depth and
// an empty node id are carried unchanged.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kPageRankFields[] = {
    {"damping", &t_f64},
    {"iterations", &t_usize},
};
constexpr Field kPersonalizedPageRankFields[] = {
    {"seed_nodes", &t_weighted_name_list},  // may be empty; repeated names kept
    {"damping", &t_f64},
    {"iterations", &t_usize},
};
constexpr Field kGetBlastRadiusFields[] = {
    {"node_id", &t_str},
    {"max_depth", &t_usize},
};

}  // namespace

constinit const Record kPageRank{"PageRank", "Method", kPageRankFields, kParams};
constinit const Record kPersonalizedPageRank{"PersonalizedPageRank", "Method", kPersonalizedPageRankFields, kParams};
constinit const Record kGetBlastRadius{"GetBlastRadius", "Method", kGetBlastRadiusFields, kParams};

}  // namespace ov::protocol::analytics
