/*
 * Keeps each graph's node-id-to-vector map together with an approximate nearest-neighbour index
 * built from it, and implements the vector index plugin over both. Writers take the store lock
 * exclusively and stamp each change from one process-wide counter. Builds take the store lock
 * shared and the index lock exclusively, numbering entries in map iteration order. Removals only
 * mark the removed entry numbers as deleted, and they drop the whole index once deletions reach
 * the discard threshold; after that, only create_index brings an index back, because a rebuild
 * skips an absent one.
 */
#include "engine/index/vector_index.hpp"

#include <mutex>
#include <random>

#include "engine/core/graph.hpp"

namespace ov::engine {

std::uint64_t next_change_stamp() {
  // The function-local static is initialised once, thread-safely, and fetch_add hands every caller
  // a distinct value, so stamps strictly increase across all VectorState objects in the process.
  static std::atomic<std::uint64_t> sequence{1};
  return sequence.fetch_add(1, std::memory_order_acq_rel);
}

SeededIdHash::SeededIdHash() {
  std::random_device source;
  // Two draws of the random source are joined into one 64-bit seed, one in the high half and one
  // in the low half.
  seed = (std::uint64_t{source()} << 32) | source();
}

std::size_t SeededIdHash::operator()(std::uint64_t v) const noexcept {
  // XOR with the per-instance seed comes before the mixing, so the same entry numbers land in
  // different buckets for different sets; the shift-and-multiply rounds spread every input bit
  // over the whole result.
  std::uint64_t h = v ^ seed;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

VectorState::VectorState() : change_stamp(next_change_stamp()) {}

void VectorState::put_vector(std::string_view node_id, std::vector<float> vector) {
  std::unique_lock store(lock);
  auto it = vectors.find(node_id);
  // The lookup uses the string_view, so a std::string key is built only when the id is new.
  if (it == vectors.end()) vectors.emplace(std::string(node_id), std::move(vector));
  else it->second = std::move(vector);
  change_stamp.store(next_change_stamp(), std::memory_order_release);
}

bool VectorState::create_index() {
  std::shared_lock store(lock);
  // Store lock first, then ann_lock: the same order remove_vector_locked uses, so the two paths
  // cannot deadlock against each other.
  std::unique_lock slot(ann_lock);
  build_locked();
  return ann.index != nullptr;
}

void VectorState::remove_vectors(std::span<const std::string> ids) {
  if (ids.empty()) return;
  std::unique_lock store(lock);
  for (const std::string& id : ids) remove_vector_locked(id);
}

void VectorState::rebuild_index() {
  std::shared_lock store(lock);
  std::unique_lock slot(ann_lock);
  if (!ann.index) return;  // a rebuild never creates the first index
  build_locked();
}

bool VectorState::remove_vector_locked(std::string_view node_id) {
  const auto it = vectors.find(node_id);
  if (it == vectors.end()) return false;
  vectors.erase(it);
  change_stamp.store(next_change_stamp(), std::memory_order_release);

  // ann_lock is taken inside the caller's exclusive store lock, which keeps the documented lock
  // order.
  std::unique_lock slot(ann_lock);
  if (!ann.index) return true;
  if (const auto pos = ann.positions.find(node_id); pos != ann.positions.end()) {
    ann.deleted.insert(pos->second);
    ann.positions.erase(pos);
  }
  ann.vector_count = vectors.size();
  const std::uint64_t entries = ann.entry_ids.size();
  // Integer arithmetic avoids fractions. Example with 40 entries: 12 deleted gives 1200 >= 1200,
  // so the index is discarded; 11 deleted gives 1100 < 1200, so it stays. Below 32 entries nothing
  // is discarded, however many are deleted.
  if (entries >= kDiscardMinEntries && 100 * ann.deleted.size() >= kDiscardPercent * entries) ann.index.reset();
  return true;
}

void VectorState::build_locked() {
  // The first vector in map order decides the dimension. An empty store gives 0, which resets the
  // slot.
  const std::uint64_t dim = vectors.empty() ? 0 : vectors.begin()->second.size();
  if (dim < 1 || dim > kMaxDimension) {
    ann = AnnSlot{};  // no index, no positions, nothing deleted
    return;
  }
  auto index = std::make_unique<ov::ann::HnswIndex>(static_cast<std::size_t>(dim), kMetric);
  std::vector<std::string> entry_ids;
  TextMap<std::uint64_t> positions;
  entry_ids.reserve(vectors.size());
  positions.reserve(vectors.size());
  std::uint64_t n = 0;
  for (const auto& [id, vector] : vectors) {
    // A vector of another length is refused by the index; its entry number is
    // still taken, so numbering stays dense and in step with `vectors`.
    index->insert(n, vector);
    entry_ids.push_back(id);
    positions.emplace(id, n);
    ++n;
  }
  ann.index = std::move(index);
  ann.entry_ids = std::move(entry_ids);
  ann.positions = std::move(positions);
  ann.deleted.clear();
  ann.vector_count = vectors.size();
  ann.dimension = dim;
}

IndexDescriptor VectorIndexPlugin::describe() const {
  return {{WatchedKeys::Tag::NoKeys, {}}, false, index_kind::kVector};
}

IndexError VectorIndexPlugin::apply_change(GraphRecord& graph, const IndexChange& change) {
  graph.vectors.remove_vectors(change.removed_ids);
  return std::nullopt;
}

IndexError VectorIndexPlugin::rebuild(GraphRecord& graph) {
  graph.vectors.rebuild_index();
  return std::nullopt;
}

}  // namespace ov::engine
