// Graph analytics records that requests of other areas carry: the distributed
// graph algorithm that defines a materialized view.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::analytics {

// DistAlgo, externally tagged: PageRank { damping: f64, iterations: usize } |
// ConnectedComponents | Bfs { source: text }. A payload is a map of its fields
// (keys that name no field passed over) or the sequence of its values; the unit
// variant is written as its bare name.
extern const codec::Enum kDistAlgo;
extern const codec::Type t_dist_algo;
extern const codec::Record kDistAlgoPageRank, kDistAlgoBfs;

}  // namespace ov::protocol::analytics
