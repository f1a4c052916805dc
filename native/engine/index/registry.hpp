// The index plugin interface and the registry of plugins that every graph owns.
//
// A plugin is the one door to a derived index. Plugins keep no index of their
// own: every index lives in the graph's `GraphRecord`, and each operation that
// touches one receives the record it works on. Every registry holds the four
// built-in plugins (label, property value, no-op, vector) and, after them, the
// plugins attached later through the attach protocol.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov::engine {

struct GraphRecord;

// The kind codes answered by `IndexPlugin::kind`.
namespace index_kind {
inline constexpr std::uint8_t kLabel = 0;
inline constexpr std::uint8_t kPropertyValue = 1;
inline constexpr std::uint8_t kNone = 2;
inline constexpr std::uint8_t kVector = 3;
}  // namespace index_kind

// Which property keys a plugin derives its index from.
struct WatchedKeys {
  enum class Tag : std::uint8_t { Keys, AllKeys, NoKeys };
  Tag tag = Tag::NoKeys;
  std::vector<std::string> keys;  // only for Tag::Keys

  friend bool operator==(const WatchedKeys&, const WatchedKeys&) = default;
};

struct IndexDescriptor {
  WatchedKeys watched_keys;
  bool answers_lookups = false;
  std::uint8_t kind = 0;

  friend bool operator==(const IndexDescriptor&, const IndexDescriptor&) = default;
};

// The nodes that carry `label`; the empty label stands for every node.
struct LabelQuery {
  std::string label;
};
// The nodes whose top-level property `key` has the index text `value`.
struct PropertyEqualsQuery {
  std::string key;
  std::string value;
};
using IndexQuery = std::variant<LabelQuery, PropertyEqualsQuery>;

namespace index_state {
inline constexpr std::uint8_t kStarting = 0;
inline constexpr std::uint8_t kReady = 1;
inline constexpr std::uint8_t kFailed = 3;
}  // namespace index_state

struct IndexStatus {
  std::uint64_t version = 0;  // the graph's materialized_version when taken
  std::uint64_t nodes = 0;    // the graph's node count
  std::uint64_t edges = 0;    // always 0: this engine holds no edges
  bool ready = false;
  std::uint32_t revision = 1;
  std::uint8_t state = index_state::kStarting;

  friend bool operator==(const IndexStatus&, const IndexStatus&) = default;
};

// The change notice of `apply_change`: node ids whose derived entries are to
// be dropped. Only the vector plugin consumes it.
struct IndexChange {
  std::vector<std::string> removed_ids;
};

// The fixed result type of `report`. Nothing in the engine reads a report; every
// built-in answers the value numbered 2.
enum class IndexReport : std::uint8_t { Value0 = 0, Value1 = 1, Value2 = 2 };

using NodeIds = std::vector<std::string>;
// Absent: success. Present: the error text.
using IndexError = std::optional<std::string>;

// A derived-index plugin. The thirteen operations, in the order of the plugin
// table: kind, describe, can_answer, lookup, attach_flag, status,
// record_status, second_flag, apply_change, rebuild, as (the concrete type),
// report, hint. Every operation except kind and describe has a default that
// answers as the built-ins do, so a plugin overrides only what it changes.
// Implementations must not throw anything but std::bad_alloc.
class IndexPlugin {
 public:
  virtual ~IndexPlugin() = default;

  virtual std::uint8_t kind() const = 0;
  virtual IndexDescriptor describe() const = 0;
  // Whether `lookup` answers this query.
  virtual bool can_answer(const IndexQuery&) const { return false; }
  // Absent: this plugin does not answer the query.
  virtual std::optional<NodeIds> lookup(GraphRecord&, const IndexQuery&) const { return std::nullopt; }
  // Asked once, when the plugin is attached.
  virtual bool attach_flag() const { return false; }
  virtual IndexStatus status() const { return {}; }
  virtual void record_status(const IndexStatus&) {}
  virtual bool second_flag() const { return false; }
  virtual IndexError apply_change(GraphRecord&, const IndexChange&) { return std::nullopt; }
  virtual IndexError rebuild(GraphRecord&) { return std::nullopt; }
  // The plugin as its concrete type; null when it is not a T.
  template <class T>
  T* as() { return dynamic_cast<T*>(this); }
  template <class T>
  const T* as() const { return dynamic_cast<const T*>(this); }
  virtual IndexReport report() const { return IndexReport::Value2; }
  virtual void hint(std::uint64_t) {}
};

using IndexPluginPtr = std::shared_ptr<IndexPlugin>;

// The built-in plugin without an index: answers nothing, changes nothing.
class NoopIndexPlugin final : public IndexPlugin {
 public:
  std::uint8_t kind() const override { return index_kind::kNone; }
  IndexDescriptor describe() const override;
};

// The plugins of one graph. `builtins` is fixed at construction and read
// without a lock; `attached` only grows, under the registry's lock;
// `attach_flag` only goes from false to true.
class IndexRegistry {
 public:
  IndexRegistry();  // the four built-ins, nothing attached, attach_flag false
  IndexRegistry(const IndexRegistry&) = delete;
  IndexRegistry& operator=(const IndexRegistry&) = delete;

  // Label, property value, no-op, vector, in this order.
  const std::vector<IndexPluginPtr>& builtins() const { return builtins_; }
  // A copy of the attached plugins, in attach order.
  std::vector<IndexPluginPtr> attached() const;
  bool attach_flag() const { return attach_flag_.load(std::memory_order_acquire); }

  // attach_index_plugin: sets attach_flag when the plugin's flag answers true,
  // then appends the plugin to `attached` under the lock held exclusively.
  void attach(IndexPluginPtr plugin);

 private:
  std::vector<IndexPluginPtr> builtins_;
  mutable std::shared_mutex lock_;
  std::vector<IndexPluginPtr> attached_;
  std::atomic<bool> attach_flag_{false};
};

// Offers extra plugins for a new graph, given the graph's name. The engine
// installs none; an embedder may.
using IndexPluginProvider = std::function<std::vector<IndexPluginPtr>(std::string_view graph_name)>;

// The attach protocol, run for a newly built graph after its
// materialized_version is stored and before it is entered in the engine's
// registry. An empty provider means that none is installed: nothing happens.
// Otherwise each offered plugin, in order, is told a starting status, rebuilt,
// told a ready status (or its own status marked failed when the rebuild
// reports an error) and attached. A failed rebuild stops nothing.
void attach_provided_plugins(GraphRecord& graph, std::string_view graph_name, const IndexPluginProvider& provider);

// The target of the rebuild events of the label and property-value indexes.
inline constexpr std::string_view kIndexRebuildTarget = "orvane::index_rebuild";

}  // namespace ov::engine
