/*
 * Implements a graph's record and the graph registry. GraphRecord::add_node, under the topology
 * write lock, gives a new id the next slot, stores the blob in the sharded node store, sets bloom
 * bits and appends a ledger entry sharing that blob; a ledger trim becomes a Warn event.
 * GraphRegistry seeds the commons graph and vets names before adding a record; callers hold its
 * lock.
 */
#include "engine/core/graph.hpp"

#include <algorithm>

#include "engine/core/events.hpp"
#include "msgpack/text.hpp"
#include "msgpack/digest.hpp"

namespace ov::engine {

// ---- mutation ledger ----

std::optional<MutationLedger::Trim> MutationLedger::append(std::string node_id, Blob blob) {
  std::lock_guard lock(mutex_);
  // The cap is tested before the push: the append that finds 100,000 entries holds 100,001, drops
  // the oldest 50,000 and keeps 50,001.
  const bool trim = entries_.size() >= kCap;
  entries_.push_back({std::move(node_id), std::move(blob)});
  if (!trim) return std::nullopt;
  entries_.erase(entries_.begin(), entries_.begin() + kTrim);  // one block move of the retained entries
  // fetch_add returns the previous count, so adding kTrim again yields the new total; the first
  // trim reports 50,000.
  const std::uint64_t total = total_dropped_.fetch_add(kTrim) + kTrim;
  return Trim{total, entries_.size()};
}

std::vector<std::string> MutationLedger::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(e.blob->data());
    out.push_back("ADD_NODE|" + e.node_id + "|" + ov::mp::hex_lower({bytes, e.blob->size()}));
  }
  return out;
}

std::size_t MutationLedger::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// ---- graph record ----

namespace {

void emit_ledger_overflow(const MutationLedger::Trim& trim) {
  constexpr std::string_view kTarget = "ov_core::graph::core_helpers";
  // Skips building the message strings when no consumer wants Warn events for this target.
  if (!event_enabled(Level::Warn, kTarget)) return;
  const std::string total = std::to_string(trim.total_dropped);
  emit_event({Level::Warn, kTarget,
              {{"message", "graph mutation ledger exceeded its " + std::to_string(MutationLedger::kCap) +
                               "-entry cap and dropped its oldest " + std::to_string(MutationLedger::kTrim) +
                               " entries -- GetLedger watermark advanced to " + total +
                               "; durable state is unaffected, only the in-memory audit ledger lost this history"},
               {"dropped", std::to_string(MutationLedger::kTrim)},
               {"total_dropped", total},
               {"retained", std::to_string(trim.retained)}}});
}

}  // namespace

void GraphRecord::add_node(std::string_view node_id, std::string blob) {
  auto stored = std::make_shared<const std::string>(std::move(blob));
  std::optional<MutationLedger::Trim> trim;
  {
    std::unique_lock lock(topology_lock);
    // One lookup, one hash of the id; a slot that cannot be added takes its id back out.
    const auto [it, inserted] =
        topology.ids.try_emplace(std::string(node_id), static_cast<std::uint32_t>(topology.slots.size()));
    if (inserted) {
      try {
        topology.slots.emplace_back(node_id);
      } catch (...) {
        topology.ids.erase(it);
        throw;
      }
    }
    // A repeated id skips the slot but still replaces the blob, sets its bloom bits again and adds
    // another ledger entry, so the ledger counts writes, not nodes.
    nodes.put(node_id, stored);
    bloom.insert(node_id);
    trim = ledger.append(std::string(node_id), std::move(stored));
    if (trim) emit_ledger_overflow(*trim);
  }
}

// Reads only the sharded node store under its shard lock, without the topology lock; an absent id
// gives null.
Blob GraphRecord::blob(std::string_view node_id) const { return nodes.get(node_id).value_or(nullptr); }

bool GraphRecord::contains(std::string_view node_id) const {
  std::shared_lock lock(topology_lock);
  return topology.ids.find(node_id) != topology.ids.end();
}

std::uint64_t GraphRecord::node_count() const {
  std::shared_lock lock(topology_lock);
  return topology.ids.size();
}

// ---- registry ----

std::uint64_t next_local_incarnation() {
  static std::atomic<std::uint64_t> counter{1};
  // fetch_add returns the value before the increment, so the first call yields 1 and the next 2.
  return counter.fetch_add(1);
}

GraphRegistry::GraphRegistry() {
  const std::string name(kCommons);
  // The commons graph gets both a descriptor and an entry, as create adds for new graphs, so
  // create's duplicate check refuses its name.
  descriptors_.put(name, std::make_shared<const Descriptor>(Descriptor{"incarnation:commons:v1", 3}));
  graphs_.emplace(name, GraphEntry{name, "incarnation:commons:v1", 3, std::make_shared<GraphRecord>()});
}

const GraphEntry* GraphRegistry::find(std::string_view name) const {
  auto it = graphs_.find(name);
  return it == graphs_.end() ? nullptr : &it->second;
}

std::optional<std::string> GraphRegistry::create(std::string_view name, std::uint8_t graph_kind,
                                                 std::string incarnation_id, std::uint64_t materialized_version) {
  // substr clamps to the name's length, so a name shorter than the prefix never matches.
  if (name.substr(0, kReservedPrefix.size()) == kReservedPrefix)
    return "RESERVED_GRAPH_NAME: graph names starting with '" + std::string(kReservedPrefix) +
           "' are reserved for non-graph RBAC resources";
  if (graphs_.find(name) != graphs_.end() || descriptors_.contains(name))
    return "INVALID_ARGUMENT: Graph '" + std::string(name) + "' already exists";
  // Only the trimmed view is tested; the untrimmed id is what gets stored.
  if (ov::mp::trim_unicode_white_space(incarnation_id).empty()) return "graph incarnation id must not be empty";
  auto record = std::make_shared<GraphRecord>();
  if (materialized_version != 0) record->materialized_version.store(materialized_version);
  attach_provided_plugins(*record, name, index_plugin_provider);
  descriptors_.put(name, std::make_shared<const Descriptor>(Descriptor{incarnation_id, graph_kind}));
  const std::string key(name);
  graphs_.emplace(key, GraphEntry{key, std::move(incarnation_id), graph_kind, std::move(record)});
  return std::nullopt;
}

}  // namespace ov::engine
