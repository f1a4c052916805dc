// A hierarchical navigable small-world index over fixed-dimension float vectors.
// Every choice is deterministic: levels follow from external ids and candidate
// comparisons have a total order, so equal inserts build equal graphs.
// No locking of its own: the owner serialises access. `search` and the other
// const members keep no shared scratch, so several readers may call them at once
// while no insert runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace ov::ann {

namespace detail {
class VisitMarks;

// A node's marks in a selection of an insert (HnswIndex::select), each the
// selection's epoch << 6 | an output index (valid while the epoch is current):
// accepted, at that index; and the least distance to the node stored in the list
// of an accepted node, with that node's index.
struct SelectMark {
  std::uint32_t accepted = 0, near = 0;
  float near_dist = 0.0f;
};

// Allocation of the index's large arrays: 64-byte aligned, so that a node's
// vector or codes start on a cache line (its 128 codes then fill two lines, not
// three), and, from 2 MiB on, aligned to and advised for huge pages where the
// system offers them (one TLB entry for what random accesses otherwise spread
// over 512 pages). Defined in hnsw.cpp.
void* allocate_lines(std::size_t bytes);
void free_lines(void* p, std::size_t bytes) noexcept;

template <class T>
struct LineAllocator {
  using value_type = T;
  LineAllocator() = default;
  template <class U>
  LineAllocator(const LineAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocate_lines(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_lines(p, n * sizeof(T)); }
  friend bool operator==(const LineAllocator&, const LineAllocator&) { return true; }
};
template <class T>
using LineVector = std::vector<T, LineAllocator<T>>;

// A node's list on one layer, in one block of whole cache lines: the length and
// up to S members (the last slot holds an appended member until the list is
// reselected), then per member its distance from the node and what the last
// selection over the list found out about it (hnsw_internal.hpp). A search reads
// the first part; a selection or reselection reads all three with one round
// trip to memory.
template <std::size_t S>
struct alignas(64) ListBlock {
  std::uint32_t links[1 + S];
  float dists[S];
  std::uint8_t states[S];
};

// A query as 16-bit codes (HnswIndex::code_query), for estimates from the
// nodes' codes: the codes, the sum of their squares and their relative residual.
struct CodedQuery {
  std::vector<std::int16_t> codes;
  double sq = 0.0, rho = 0.0;
};
}  // namespace detail

enum class Metric : std::uint8_t { SquaredL2 = 0, Cosine = 1, NegativeDot = 2 };

struct Candidate {
  std::uint64_t node;  // position in insertion order
  std::uint64_t id;    // external id
  float distance;
};

// The distance of `metric` between two vectors of equal length, in single
// precision with a fixed summation order (the last bits are part of the result):
// - SquaredL2: eight partial sums over complete blocks of 8 elements, folded as
//   ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)), then the remaining
//   elements added one at a time;
// - Cosine: dot, |a|^2 and |b|^2 each summed in element order, then
//   1 - dot / (sqrt(|a|^2) * sqrt(|b|^2)) when that product is > 0, else 1.0
//   (a zero vector, empty vectors);
// - NegativeDot: -(sum of products in element order); -0.0 for empty vectors.
// Vectors of different lengths have no distance: the result is a quiet NaN.
float hnsw_distance(Metric metric, std::span<const float> a, std::span<const float> b);

// The total order of candidates: distance (IEEE total order, so -0.0 < +0.0; NaN
// after every number, NaNs among themselves by raw bits), then external id, then
// node index. True when `a` comes strictly before `b`.
bool candidate_less(const Candidate& a, const Candidate& b);

// Which instruction sets the distance code uses. Every choice computes the same
// bits; the choice exists so that tests can run each implementation on one
// machine. Process-wide; the default is Best (AVX-512 where the CPU has it, else
// AVX, else SSE2). Avx512 and Avx name one set each; on a CPU without it they
// use the next set below (Avx512 -> Avx -> Sse2; Portable off x86).
enum class HnswKernels : std::uint8_t { Best = 0, Sse2 = 1, Portable = 2, Avx = 3, Avx512 = 4 };
void hnsw_set_kernels(HnswKernels kernels);
HnswKernels hnsw_kernels();

// The level a node with external id `id` gets: SplitMix64 of seed + id mapped to
// u in (0, 1], floor(-ln(u) / ln 16), capped at 32 (never above 13 in practice).
std::size_t hnsw_level(std::uint64_t seed, std::uint64_t id);

class HnswIndex {
 public:
  static constexpr std::size_t kM = 16, kM0 = 32, kEfConstruction = 200;
  static constexpr std::uint64_t kSeed = 0x4f5256414e454b47ull;  // "ORVANEKG"
  // Node indices are stored in 32 bits; an insert beyond this many nodes is refused.
  static constexpr std::size_t kMaxNodes = 0xFFFFFFFEu;
  static constexpr std::size_t kMaxLevel = 32;

  HnswIndex(std::size_t dim, Metric metric);

  // Appends one node and links it. A vector whose length is not dim is refused
  // ("vector length must equal dim"): false, and nothing changes. An insert that
  // would exceed kMaxNodes or cannot get its memory is refused the same way.
  bool insert(std::uint64_t external_id, std::span<const float> vector);

  // The k nearest nodes to `query`, nearest first, searching with `ef` >= k.
  // Greedy descent from the entry point through the upper layers, then a layer-0
  // search with max(ef, k). Empty when the index is empty, k is 0 or the query's
  // length is not dim (or memory runs out).
  std::vector<Candidate> search(std::span<const float> query, std::size_t k, std::size_t ef) const;

  std::size_t dim() const;
  std::size_t size() const;

  // Inspection. Node indices outside [0, size()) and layers above the node's
  // level give empty / absent results.
  Metric metric() const;
  std::optional<std::uint64_t> entry_point() const;
  std::size_t top_level() const;                      // 0 while empty
  std::optional<std::size_t> level(std::uint64_t node) const;
  std::optional<std::uint64_t> external_id(std::uint64_t node) const;
  std::span<const float> vector(std::uint64_t node) const;
  std::span<const std::uint32_t> neighbours(std::uint64_t node, std::size_t layer) const;

  // The neighbour selection of insertion: `candidates` (distances measured from
  // one base vector, nodes of this index) sorted by the candidate order, a
  // candidate accepted when it is strictly nearer the base than to every one
  // accepted before, then the rejected ones filling up to `budget`. Writes the
  // selected node indices to `out`; false (and `out` empty) when a candidate's
  // node is not in the index, its id is not that node's external id, or memory
  // runs out.
  bool select_neighbors(std::span<const Candidate> candidates, std::size_t budget,
                        std::vector<std::uint64_t>& out) const;

 private:
  // For tests only (defined by the tests): sets the insert's epochs and marks,
  // so that a test can cross their wrap without running 65,536 searches.
  friend struct HnswIndexTestAccess;

  struct Scratch;
  template <class Apply>
  class PairBatch;
  static Scratch* thread_scratch();

  const float* vec(std::uint32_t node) const { return data_.data() + static_cast<std::size_t>(node) * dim_; }
  // A list's parts: links (length, then members), the members' distances and states.
  std::uint32_t* links(std::uint32_t node, std::size_t layer) {
    return layer == 0 ? lists0_[node].links : lists_up_[upper_at_[node] + layer - 1].links;
  }
  const std::uint32_t* links(std::uint32_t node, std::size_t layer) const {
    return layer == 0 ? lists0_[node].links : lists_up_[upper_at_[node] + layer - 1].links;
  }
  float* list_dists(std::uint32_t node, std::size_t layer) {
    return layer == 0 ? lists0_[node].dists : lists_up_[upper_at_[node] + layer - 1].dists;
  }
  const float* list_dists(std::uint32_t node, std::size_t layer) const {
    return layer == 0 ? lists0_[node].dists : lists_up_[upper_at_[node] + layer - 1].dists;
  }
  std::uint8_t* list_states(std::uint32_t node, std::size_t layer) {
    return layer == 0 ? lists0_[node].states : lists_up_[upper_at_[node] + layer - 1].states;
  }
  static std::size_t list_bytes(std::size_t layer) {
    return layer == 0 ? sizeof(detail::ListBlock<kM0 + 1>) : sizeof(detail::ListBlock<kM + 1>);
  }
  float norm(std::uint32_t node) const { return norms_.empty() ? 0.0f : norms_[node]; }
  float query_norm(const float* q) const;
  void distances(const float* q, float q_norm, const std::uint32_t* nodes, std::size_t count,
                 float* out) const;
  bool estimates() const { return estimate_margin_ >= 0.0; }
  void estimate_distances(const float* q, float q_norm, const std::uint32_t* nodes, std::size_t count,
                          float* out) const;
  const std::int8_t* code(std::uint32_t node) const { return codes_.data() + static_cast<std::size_t>(node) * dim_; }
  double code_margin(const detail::CodedQuery& q) const;
  void code_query(const float* q, float q_norm, detail::CodedQuery& out) const;
  void estimate_from_codes(const detail::CodedQuery& q, const std::uint32_t* nodes, std::size_t count,
                           float* out) const;
  bool below(float t, float estimate, double margin, const float* q, float q_norm, std::uint32_t node) const;
  std::size_t first_within(float t, const float* q, float q_norm, const std::uint32_t* nodes,
                           std::size_t count) const;
  std::uint32_t greedy_descend(const float* q, float q_norm, std::uint32_t ep, std::size_t from_layer,
                               std::size_t to_layer, Scratch& s) const;
  template <class Visited>
  void search_layer(const float* q, float q_norm, std::uint32_t ep, std::size_t layer, std::size_t ef,
                    Visited& visited, Scratch& s) const;
  detail::VisitMarks next_marks();
  detail::SelectMark* next_select_marks();
  void select(std::size_t budget, Scratch& s, std::vector<std::uint32_t>& out,
              std::vector<float>* out_dists = nullptr, std::vector<std::uint8_t>* out_states = nullptr) const;
  void reselect(std::uint32_t base, std::size_t layer, std::size_t budget,
                const detail::VisitMarks* from_search, double search_margin);

  std::size_t dim_;
  Metric metric_;
  // Cosine: estimates of distances from fast dot products (estimate_distances)
  // lie within this of the exact distances, and settle most comparisons without
  // the exact arithmetic. Negative where there are no estimates.
  double estimate_margin_;
  // Cosine, up to kMaxCodedDim dimensions: every node's vector also as 8-bit
  // codes (quantize in hnsw.cpp), whose estimates (estimate_from_codes) lie within
  // code_margin() of the exact distances. A quarter of the memory traffic of the
  // floats: a layer search estimates every node it visits from its codes and
  // measures only those the estimate cannot rule out.
  static constexpr std::size_t kMaxCodedDim = 1024;
  // A layer search measures the nodes its estimates cannot rule out in batches
  // of up to this many (four groups of lanes share one chain of additions).
  static constexpr std::size_t kMaxPending = 32;
  bool coded_;
  detail::LineVector<std::int8_t> codes_;  // count_ * dim_ codes
  double code_rho_ = 0.0;                  // the largest relative residual of any node's codes
  std::size_t count_ = 0;
  std::optional<std::uint32_t> entry_;
  std::size_t top_level_ = 0;

  detail::LineVector<float> data_;           // count_ * dim_ floats, node after node
  detail::LineVector<float> norms_;          // cosine only: sqrt of each node's |v|^2
  detail::LineVector<std::uint64_t> ids_;    // external id per node
  detail::LineVector<std::uint8_t> levels_;  // level per node
  // The lists (budget kM0 on layer 0, kM above, one spare slot each).
  detail::LineVector<detail::ListBlock<kM0 + 1>> lists0_;  // layer 0, per node
  detail::LineVector<detail::ListBlock<kM + 1>> lists_up_;  // layers 1..level of every node
  // Insert's layer searches, per node (VisitMarks): the epoch of the last search
  // that visited it and the distance found then.
  detail::LineVector<std::uint16_t> marks_;
  detail::LineVector<float> mark_dists_;
  std::uint16_t mark_epoch_ = 0;
  // Insert's selections: per node (SelectMark).
  detail::LineVector<detail::SelectMark> select_marks_;
  std::uint32_t select_epoch_ = 0;
  detail::LineVector<std::uint64_t> upper_at_;  // per node: index of its layer-1 block in lists_up_
};

}  // namespace ov::ann
