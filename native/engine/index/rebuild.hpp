// What the full rebuilds of the label and property-value indexes share: the
// scan over all nodes, the rebuild counter and the rebuild event. Used by the
// index sources only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "codec/node.hpp"

namespace ov::engine {

struct GraphRecord;

// Visits every node whose blob decodes (bounded JSON-compatible decode) to a
// map, with the node id and the decoded map. The node store is walked shard by
// shard, each under its shared lock while its nodes are visited; a node whose
// blob does not decode, or not to a map, is skipped.
void scan_node_maps(const GraphRecord& graph,
                    const std::function<void(std::string_view id, const ov::codec::Node& map)>& visit);

// The value under `key` at the top level of a decoded map (keys compared byte
// for byte); null when the map does not hold the key.
const ov::codec::Node* top_level_value(const ov::codec::Node& map, std::string_view key);

// Starts one full rebuild: increments the graph's total_rebuilds and, when
// DEBUG events are enabled for the rebuild target, counts the nodes and emits
// the event with the fields message, index, [key,] nodes, total_rebuilds.
// Returns the new counter value.
std::uint64_t count_full_rebuild(GraphRecord& graph, std::string_view message, std::string_view index,
                                 std::optional<std::string_view> key);

}  // namespace ov::engine
