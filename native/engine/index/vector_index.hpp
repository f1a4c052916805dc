// The vector store of a graph (node id to embedding) and its approximate
// nearest-neighbour slot: an HNSW index whose entries are numbered 0.. in
// build order and mapped back to node ids. The vector plugin drops removed
// nodes' vectors (discarding the index once too many of its entries are
// deleted) and rebuilds a present index from the stored vectors.
//
// The engine itself never adds a vector or creates the first index; an
// embedder does that through put_vector and create_index.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/ann/hnsw.hpp"
#include "engine/core/sharded_map.hpp"
#include "engine/index/registry.hpp"

namespace ov::engine {

// The next number of the process-wide change sequence (starts at 1).
std::uint64_t next_change_stamp();

// A hash of entry numbers with a seed of its own from the process's random source.
struct SeededIdHash {
  std::uint64_t seed;
  SeededIdHash();
  std::size_t operator()(std::uint64_t v) const noexcept;
};

struct AnnSlot {
  std::unique_ptr<ov::ann::HnswIndex> index;  // null: no index
  std::vector<std::string> entry_ids;          // node id of each entry number
  TextMap<std::uint64_t> positions;            // inverse of entry_ids for ids still stored
  std::unordered_set<std::uint64_t, SeededIdHash> deleted;  // entries removed since the last build
  std::uint64_t vector_count = 0;              // stored vectors as of the last build or removal
  std::uint64_t dimension = 0;                 // vector length of the last build; 0 after a reset
};

// The vector members of a GraphRecord. Lock order: `lock` (the vector-store
// lock, guarding `vectors`), then `ann_lock` (guarding `ann`).
struct VectorState {
  // Index settings of a build; the others (neighbours, build candidates, level
  // factor, seed) are the HNSW index's own.
  static constexpr std::uint64_t kMaxDimension = 4096;
  static constexpr ov::ann::Metric kMetric = ov::ann::Metric::Cosine;
  // The index is discarded once it holds at least kDiscardMinEntries entries
  // and at least kDiscardPercent % of them are deleted.
  static constexpr std::uint64_t kDiscardMinEntries = 32;
  static constexpr std::uint64_t kDiscardPercent = 30;

  VectorState();  // takes change_stamp from the change sequence

  mutable std::shared_mutex lock;
  TextMap<std::vector<float>> vectors;
  mutable std::shared_mutex ann_lock;
  AnnSlot ann;
  std::atomic<std::uint64_t> change_stamp;

  // ---- embedder entry points ----
  // Stores (or replaces) a node's vector and takes a new change stamp. The index
  // is not touched: it sees the vector at its next build. Vectors are expected
  // to share one length of 1 to 4096 elements.
  void put_vector(std::string_view node_id, std::vector<float> vector);
  // Builds the index from the stored vectors even when there is none yet (a
  // rebuild only replaces a present one). True when an index is present
  // afterwards: false when no vector is stored or the first vector met has an
  // unusable length, in which case the slot is reset.
  bool create_index();

  // ---- the plugin's operations ----
  // Drops the vectors of `ids`, in order. No lock is taken when `ids` is empty.
  void remove_vectors(std::span<const std::string> ids);
  // Rebuilds a present index from the stored vectors; nothing when absent.
  void rebuild_index();
  // Drops one vector; the caller holds `lock` exclusively. False when the id
  // has no vector (nothing changes, the change stamp included).
  bool remove_vector_locked(std::string_view node_id);

 private:
  // Builds a fresh index or resets the slot; both locks are held.
  void build_locked();
};

// The built-in plugin over the vector store.
class VectorIndexPlugin final : public IndexPlugin {
 public:
  std::uint8_t kind() const override { return index_kind::kVector; }
  IndexDescriptor describe() const override;
  IndexError apply_change(GraphRecord& graph, const IndexChange& change) override;
  IndexError rebuild(GraphRecord& graph) override;
};

}  // namespace ov::engine
