/*
 * Answers label lookups for one graph from two lazily built, sorted id lists held in the graph's
 * LabelIndexState: a label-to-ids map for non-empty labels and a list of every node id for the
 * empty label. nodes_by_label picks the path. Each path first tries its structure under a shared
 * lock; on a miss it builds the structure, installs it under the exclusive lock and answers. Both
 * paths end in answer, which pages through a sorted id list with an exclusive cursor and a limit,
 * fetching each node's blob from the graph. LabelIndexPlugin wraps nodes_by_label for Label
 * queries.
 */
#include "engine/index/label_index.hpp"

#include <algorithm>
#include <mutex>

#include "engine/core/graph.hpp"
#include "engine/index/rebuild.hpp"

namespace ov::engine {

namespace {

using ov::codec::Node;

constexpr std::string_view kRebuildMessage =
    "full label-index rebuild (cold cache); warm ingest maintains it incrementally";

// Built lists must be sorted for the binary search in answer. unique drops repeats, such as when a
// node's "type" and "label" hold the same text and enter_labels adds it twice.
void sort_unique(std::vector<std::string>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Adds the node to the list of each of its labels.
void enter_labels(LabelMap& map, std::string_view id, const Node& props) {
  auto enter = [&](std::string_view label) {
    auto it = map.find(label);
    if (it == map.end()) it = map.emplace(std::string(label), std::vector<std::string>{}).first;
    it->second.emplace_back(id);
  };
  for (std::string_view key : {"type", "node_type", "label"}) {
    const Node* v = top_level_value(props, key);
    if (v && v->t == Node::Str) enter(v->s);
  }
  if (const Node* list = top_level_value(props, "labels"); list && list->t == Node::Arr)
    for (const Node& element : list->kids)
      if (element.t == Node::Str) enter(element.s);
}

// Answers from a built list of ids in ascending byte order.
std::vector<LabeledNode> answer(const GraphRecord& graph, const std::vector<std::string>& ids,
                                std::optional<std::string_view> after, std::uint64_t limit) {
  auto start = ids.begin();
  // The cursor is exclusive: with ids {"a","b","c"} and after "b", upper_bound lands on "c". An
  // after past every id gives an empty answer.
  if (after) start = std::upper_bound(ids.begin(), ids.end(), *after, [](std::string_view a, const std::string& b) {
    return a < std::string_view(b);
  });
  const auto remaining = static_cast<std::uint64_t>(ids.end() - start);
  std::vector<LabeledNode> out;
  // A limit of 0 means unlimited, so the reservation is the remaining count; with limit 10 and 3
  // ids remaining, 3 slots are reserved.
  out.reserve(static_cast<std::size_t>(limit == 0 ? remaining : std::min(limit, remaining)));
  for (auto it = start; it != ids.end(); ++it) {
    // Only pushed answers are counted, so ids skipped for a missing blob do not use up the limit.
    if (limit != 0 && out.size() >= limit) break;
    Blob blob = graph.blob(*it);
    if (!blob) continue;  // listed but not stored: skipped, not counted
    out.push_back({*it, std::move(blob)});
  }
  return out;
}

std::vector<LabeledNode> answer_label(const GraphRecord& graph, const LabelMap& map, std::string_view label,
                                      std::optional<std::string_view> after, std::uint64_t limit) {
  const auto it = map.find(label);
  if (it == map.end()) return {};
  return answer(graph, it->second, after, limit);
}

std::vector<LabeledNode> by_label(GraphRecord& graph, std::string_view label, std::optional<std::string_view> after,
                                  std::uint64_t limit) {
  LabelIndexState& state = graph.label_index;
  {
    std::shared_lock lock(state.map_lock);
    if (state.map) return answer_label(graph, *state.map, label, after, limit);
  }
  // Cold cache: scan without holding the index lock, then install.
  const std::uint64_t version = graph.materialized_version.load(std::memory_order_acquire);
  count_full_rebuild(graph, kRebuildMessage, "label", std::nullopt);
  LabelMap built;
  // The scan runs with neither label-index lock held, so other lookups keep reading. Two cold
  // callers may both scan, and each counts a rebuild.
  scan_node_maps(graph, [&](std::string_view id, const Node& props) { enter_labels(built, id, props); });
  for (auto& [name, ids] : built) sort_unique(ids);
  // The answer is taken from the local map before it is moved into the state, so this step needs
  // no lock.
  std::vector<LabeledNode> result = answer_label(graph, built, label, after, limit);
  {
    std::unique_lock lock(state.map_lock);
    state.label_index_version.store(version, std::memory_order_release);
    state.map = std::move(built);  // a map installed meanwhile is dropped
  }
  return result;
}

std::vector<LabeledNode> every_node(GraphRecord& graph, std::optional<std::string_view> after, std::uint64_t limit) {
  LabelIndexState& state = graph.label_index;
  {
    std::shared_lock lock(state.list_lock);
    if (state.node_ids) return answer(graph, *state.node_ids, after, limit);
  }
  const std::uint64_t version = graph.materialized_version.load(std::memory_order_acquire);
  {
    // The topology lock is taken shared before the exclusive list lock. Rechecking node_ids under
    // it keeps a second caller from rebuilding a list the first one already installed.
    std::shared_lock topology(graph.topology_lock);
    std::unique_lock lock(state.list_lock);
    if (!state.node_ids) {
      std::vector<std::string> ids;
      ids.reserve(graph.topology.ids.size());
      for (const auto& [id, slot] : graph.topology.ids) ids.push_back(id);
      std::sort(ids.begin(), ids.end());
      state.node_id_list_version.store(version, std::memory_order_release);
      state.node_ids = std::move(ids);
    }
  }
  // The list is read again under a fresh shared lock. Nothing here clears node_ids once it is set,
  // so the dereference finds it present.
  std::shared_lock lock(state.list_lock);
  return answer(graph, *state.node_ids, after, limit);
}

}  // namespace

std::vector<LabeledNode> nodes_by_label(GraphRecord& graph, std::string_view label,
                                        std::optional<std::string_view> after, std::uint64_t limit) {
  // The empty label selects every node through the node-id list rather than the label map, so it
  // adds nothing to total_rebuilds.
  return label.empty() ? every_node(graph, after, limit) : by_label(graph, label, after, limit);
}

IndexDescriptor LabelIndexPlugin::describe() const {
  return {{WatchedKeys::Tag::Keys, {std::string(kWatchedKey)}}, true, index_kind::kLabel};
}

bool LabelIndexPlugin::can_answer(const IndexQuery& query) const {
  return std::holds_alternative<LabelQuery>(query);
}

std::optional<NodeIds> LabelIndexPlugin::lookup(GraphRecord& graph, const IndexQuery& query) const {
  const auto* q = std::get_if<LabelQuery>(&query);
  if (!q) return std::nullopt;
  NodeIds ids;
  // No cursor and no limit are passed, so the whole set is returned; the blobs fetched by
  // nodes_by_label are dropped here, leaving only the ids.
  for (LabeledNode& node : nodes_by_label(graph, q->label)) ids.push_back(std::move(node.id));
  return ids;
}

}  // namespace ov::engine
