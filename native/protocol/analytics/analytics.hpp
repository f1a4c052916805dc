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

// ---- Graph sources and analytics jobs ----

// GraphSource: node_label (required), direction ("any" when left out), relation
// (optional, left out when absent), limit (usize, left out when 0); unknown keys
// skipped; a map or the sequence of its values. `t_opt_graph_source` reads nil
// as absent (the enclosing record decides whether nil is written).
extern const codec::Record kGraphSource;
extern const codec::Type t_graph_source, t_opt_graph_source;

}  // namespace ov::protocol::analytics
