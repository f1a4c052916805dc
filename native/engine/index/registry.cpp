/*
 * Holds each graph's plugin registry, the attach protocol that readies provider plugins, and the
 * helpers that full index rebuilds share. The registry keeps a fixed list of built-ins, shared by
 * every registry, and a growing attached list guarded by a shared mutex. attach_provided_plugins
 * takes each offered plugin through a starting status, a rebuild, and a ready or failed status
 * before attaching it. The rebuild helpers decode each stored blob, binary-search its top-level
 * keys and count rebuilds, emitting a debug event when enabled.
 */
#include "engine/index/registry.hpp"

#include <algorithm>
#include <mutex>

#include "codec/codec.hpp"
#include "engine/core/events.hpp"
#include "engine/core/graph.hpp"
#include "engine/index/label_index.hpp"
#include "engine/index/property_index.hpp"
#include "engine/index/rebuild.hpp"
#include "engine/index/vector_index.hpp"

namespace ov::engine {

// ---- plugins and registry ----

IndexDescriptor NoopIndexPlugin::describe() const {
  return {{WatchedKeys::Tag::NoKeys, {}}, false, index_kind::kNone};
}

IndexRegistry::IndexRegistry() {
  // The built-ins are stateless, so every registry shares the same four.
  static const std::vector<IndexPluginPtr> shared = {
      std::make_shared<LabelIndexPlugin>(),
      std::make_shared<PropertyValueIndexPlugin>(),
      std::make_shared<NoopIndexPlugin>(),
      std::make_shared<VectorIndexPlugin>(),
  };
  builtins_ = shared;
}

std::vector<IndexPluginPtr> IndexRegistry::attached() const {
  std::shared_lock lock(lock_);
  return attached_;
}

void IndexRegistry::attach(IndexPluginPtr plugin) {
  // The flag is raised before the plugin appears in attached and is never lowered; attach_flag is
  // asked only this once.
  if (plugin->attach_flag()) attach_flag_.store(true, std::memory_order_release);
  std::unique_lock lock(lock_);
  attached_.push_back(std::move(plugin));
}

// ---- attach protocol ----

namespace {

// The edge count, read under the topology lock like the node count. This
// engine holds no edges.
std::uint64_t edge_count(const GraphRecord& graph) {
  std::shared_lock lock(graph.topology_lock);
  return 0;
}

}  // namespace

void attach_provided_plugins(GraphRecord& graph, std::string_view graph_name, const IndexPluginProvider& provider) {
  if (!provider) return;
  for (IndexPluginPtr& plugin : provider(graph_name)) {
    if (!plugin) continue;
    // The version is read once per plugin, before its rebuild. The starting and ready statuses
    // carry this same version, while the node count is read again after the rebuild.
    const std::uint64_t version = graph.materialized_version.load(std::memory_order_acquire);
    IndexStatus starting;
    starting.version = version;
    starting.nodes = graph.node_count();
    starting.edges = edge_count(graph);
    plugin->record_status(starting);

    const IndexError error = plugin->rebuild(graph);
    if (!error) {
      IndexStatus ready;
      ready.version = version;
      ready.nodes = graph.node_count();
      ready.edges = edge_count(graph);
      ready.ready = true;
      ready.state = index_state::kReady;
      plugin->record_status(ready);
    } else {  // the error text itself is not kept
      // The failed status starts from the plugin's own status() rather than the starting status
      // recorded above.
      IndexStatus failed = plugin->status();
      failed.state = index_state::kFailed;
      failed.ready = false;
      plugin->record_status(failed);
    }
    // The plugin is attached whether or not its rebuild failed.
    graph.indexes.attach(std::move(plugin));
  }
}

// ---- rebuild scan, counter and event ----

void scan_node_maps(const GraphRecord& graph,
                    const std::function<void(std::string_view id, const ov::codec::Node& map)>& visit) {
  graph.nodes.for_each([&](const std::string& id, const Blob& blob) {
    if (!blob) return;
    ov::codec::Node value;
    ov::codec::Ctx ctx;
    // A blob that fails to decode, or decodes to something other than a map, skips only that node.
    if (!ov::codec::decode_bounded_json(*blob, value, ctx) || value.t != ov::codec::Node::Map) return;
    visit(id, value);
  });
}

const ov::codec::Node* top_level_value(const ov::codec::Node& map, std::string_view key) {
  // Keys and values interleave; keys are unique and in ascending byte order.
  const std::size_t pairs = map.kids.size() / 2;
  std::size_t lo = 0, hi = pairs;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::string_view k = map.kids[2 * mid].s;
    if (k == key) return &map.kids[2 * mid + 1];
    if (k < key) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

std::uint64_t count_full_rebuild(GraphRecord& graph, std::string_view message, std::string_view index,
                                 std::optional<std::string_view> key) {
  // fetch_add returns the prior value, so adding 1 gives this rebuild's count. The increment
  // happens even when events are off.
  const std::uint64_t total = graph.total_rebuilds.fetch_add(1, std::memory_order_acq_rel) + 1;
  if (!event_enabled(Level::Debug, kIndexRebuildTarget)) return total;
  const std::uint64_t nodes = graph.nodes.size();
  Event event{Level::Debug, kIndexRebuildTarget, {}};
  // At most five fields are added: message, index, the optional key, nodes and total_rebuilds.
  event.fields.reserve(5);
  event.fields.emplace_back("message", std::string(message));
  event.fields.emplace_back("index", std::string(index));
  if (key) event.fields.emplace_back("key", std::string(*key));
  event.fields.emplace_back("nodes", std::to_string(nodes));
  event.fields.emplace_back("total_rebuilds", std::to_string(total));
  emit_event(event);
  return total;
}

}  // namespace ov::engine
