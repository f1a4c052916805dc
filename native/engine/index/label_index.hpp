// The label index: which nodes of a graph carry a label, built in full from the
// stored blobs on the first lookup of a non-empty label; and the node-id list
// that answers the empty label with every node of the graph.
//
// A node's labels are the text values of its top-level keys "type",
// "node_type" and "label", and the text elements of a "labels" list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sharded_map.hpp"
#include "engine/index/registry.hpp"

namespace ov::engine {

// Label to node ids, each list in ascending byte order without repeats.
using LabelMap = TextMap<std::vector<std::string>>;

// The label-index members of a GraphRecord. Both structures start absent and
// are built at most once by the engine; no node write touches them.
struct LabelIndexState {
  mutable std::shared_mutex map_lock;
  std::optional<LabelMap> map;  // guarded by map_lock
  mutable std::shared_mutex list_lock;
  std::optional<std::vector<std::string>> node_ids;  // guarded by list_lock; ascending byte order
  // materialized_version at the start of the last label-index rebuild / node-id
  // list build; kept for observers, read nowhere in the engine.
  std::atomic<std::uint64_t> label_index_version{0};
  std::atomic<std::uint64_t> node_id_list_version{0};
};

// One answer of nodes_by_label: the node id and the node's stored blob (shared
// and immutable, so it reads as a copy).
struct LabeledNode {
  std::string id;
  std::shared_ptr<const std::string> blob;
};

// The nodes carrying `label` (every node for the empty label), in ascending byte
// order of the id, starting strictly after `after` when given, at most `limit`
// of them (0: no limit). Ids listed in the index whose node is not in the node
// store are skipped and do not count. The first call for a non-empty label
// rebuilds the label index (counted in total_rebuilds, with its DEBUG event);
// the first call for the empty label builds the node-id list (no rebuild).
std::vector<LabeledNode> nodes_by_label(GraphRecord& graph, std::string_view label,
                                        std::optional<std::string_view> after = std::nullopt,
                                        std::uint64_t limit = 0);

// The built-in plugin over nodes_by_label: answers Label queries with the ids of
// nodes_by_label made with no cursor and no limit.
class LabelIndexPlugin final : public IndexPlugin {
 public:
  static constexpr std::string_view kWatchedKey = "__label__";  // named, never read from blobs

  std::uint8_t kind() const override { return index_kind::kLabel; }
  IndexDescriptor describe() const override;
  bool can_answer(const IndexQuery& query) const override;
  std::optional<NodeIds> lookup(GraphRecord& graph, const IndexQuery& query) const override;
};

}  // namespace ov::engine
