// The weighted lists that graph requests carry: names with a weight (the seeds
// of a personalized ranking, the parents of a structural equation) and weighted
// edges between named nodes (an ephemeral graph, a root-cause graph). Each item
// is a fixed-size sequence: a map, a short or a long sequence is refused. The
// weights are carried as given (no range, NaN included).
#include "protocol/analytics/analytics.hpp"

namespace ov::protocol::analytics {

using namespace ov::codec;

namespace {

constexpr const Type* kWeightedName[] = {&t_str, &t_f64};
constexpr const Type* kWeightedEdge[] = {&t_str, &t_str, &t_f64};

}  // namespace

constinit const Type t_weighted_name{.k = K::Tuple, .subs = kWeightedName};
constinit const Type t_weighted_name_list{K::List, &t_weighted_name};
constinit const Type t_weighted_edge{.k = K::Tuple, .subs = kWeightedEdge};
constinit const Type t_edge_list{K::List, &t_weighted_edge};

}  // namespace ov::protocol::analytics
