// Parameters of the operations that compare parts of graphs: similarity edges
// under a threshold, candidate resolution under a candidate and a merge
// threshold (optionally among the nodes of one type), and VF2 matching of a
// pattern graph, named by its graph name, within result and step limits.
//
// A map only, unknown keys refused. Thresholds have no range and no order
// between them; limits of 0 (also the value of a missing limit) are carried as
// 0, the matching service gives them their meaning.
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kComputeSimilarityEdgesFields[] = {{"threshold", &t_f64}};
constexpr Field kResolveCandidatesFields[] = {
    {"sim_threshold", &t_f64},
    {"merge_threshold", &t_f64},
    {"node_type", &t_opt_str, Presence::Optional},  // nil or missing: every type; written as nil
};
constexpr Field kVf2SubgraphMatchFields[] = {
    {"pattern_graph_name", &t_str},
    {"max_results", &t_usize, Presence::Default},
    {"max_steps", &t_usize, Presence::Default},
};

}  // namespace

constinit const Record kComputeSimilarityEdges{"ComputeSimilarityEdges", "Method", kComputeSimilarityEdgesFields, kParams};
constinit const Record kResolveCandidates{"ResolveCandidates", "Method", kResolveCandidatesFields, kParams};
constinit const Record kVf2SubgraphMatch{"Vf2SubgraphMatch", "Method", kVf2SubgraphMatchFields, kParams};

}  // namespace ov::protocol::analytics
