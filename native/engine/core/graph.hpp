// Graphs and the registry that names them.
//
// A `GraphRecord` is the state of one graph: which node ids exist (topology),
// each node's properties blob (node store), the mutation ledger, the bloom
// filter, the schema registry and the derived indexes. The `GraphRegistry`
// maps names to records and always holds the commons graph "__commons__".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/bloom.hpp"
#include "engine/core/schema_catalog.hpp"
#include "engine/core/sharded_map.hpp"
#include "engine/index/indexes.hpp"

namespace ov::engine {

// A node's properties blob: shared and immutable, so readers keep what they got.
using Blob = std::shared_ptr<const std::string>;

// Which node ids exist, in order of first insertion.
struct GraphTopology {
  std::vector<std::string> slots;
  TextMap<std::uint32_t> ids;
};

// One text per node write, trimmed when it passes its cap. Entries keep the
// written blob by reference and render the text form only when read, so the
// ledger holds no second copy of the data.
class MutationLedger {
 public:
  static constexpr std::size_t kCap = 100'000;
  static constexpr std::size_t kTrim = 50'000;

  struct Trim {
    std::uint64_t total_dropped;
    std::size_t retained;
  };
  // Appends one ADD_NODE entry; reports a trim when the cap was passed.
  std::optional<Trim> append(std::string node_id, Blob blob);
  // The entries in their text form "ADD_NODE|{id}|{hex of blob}", oldest first.
  std::vector<std::string> entries() const;
  std::size_t size() const;
  std::uint64_t total_dropped() const { return total_dropped_.load(); }

 private:
  struct Entry {
    std::string node_id;
    Blob blob;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::atomic<std::uint64_t> total_dropped_{0};
};

struct GraphRecord {
  IndexRegistry indexes;
  ShardedMap<Blob> nodes;
  mutable std::shared_mutex topology_lock;
  GraphTopology topology;  // guarded by topology_lock
  MutationLedger ledger;
  NodeBloomFilter bloom;
  SchemaRegistry schemas;
  LabelIndexState label_index;
  PropertyIndexState property_index;
  VectorState vectors;
  std::atomic<std::uint64_t> total_rebuilds{0};
  std::atomic<std::uint64_t> materialized_version{0};

  // Stores the blob (last write wins), sets the id's bloom bits and appends the
  // ledger entry, under the topology lock held for writing.
  void add_node(std::string_view node_id, std::string blob);
  Blob blob(std::string_view node_id) const;  // null when absent
  bool contains(std::string_view node_id) const;
  std::uint64_t node_count() const;
};

struct GraphEntry {
  std::string name;
  std::string incarnation_id;
  std::uint8_t graph_kind;  // 3 for the commons graph, 2 for graphs made by create_graph
  std::shared_ptr<GraphRecord> graph;
};

class GraphRegistry {
 public:
  static constexpr std::string_view kCommons = "__commons__";
  static constexpr std::string_view kReservedPrefix = "foreign-source:";

  GraphRegistry();  // holds exactly the commons graph

  // The caller holds `lock` for reading.
  const GraphEntry* find(std::string_view name) const;
  // The caller holds `lock` for writing. Returns a refusal text, or nothing on success.
  std::optional<std::string> create(std::string_view name, std::uint8_t graph_kind, std::string incarnation_id,
                                    std::uint64_t materialized_version);

  mutable std::shared_mutex lock;
  // Extra index plugins for new graphs; nothing in this system installs a provider.
  IndexPluginProvider index_plugin_provider;

 private:
  struct Descriptor {
    std::string incarnation_id;
    std::uint8_t graph_kind;
  };
  TextMap<GraphEntry> graphs_;
  ShardedMap<std::shared_ptr<const Descriptor>> descriptors_;
};

// The next number of the process-wide incarnation counter (starts at 1).
std::uint64_t next_local_incarnation();

}  // namespace ov::engine
