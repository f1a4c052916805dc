// Internals shared by the HNSW index's source files (native/engine/ann only).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ann/hnsw.hpp"

namespace ov::ann::detail {

constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// What the last selection over a list found out about each member, kept next to
// the list (one byte per slot) so that the next selection over the same list
// can skip comparisons whose outcome is already known:
// - kAccepted: the member was accepted, i.e. it is strictly nearer the list's
//   node than to every member accepted before it;
// - kUnknown: appended since, never compared;
// - b < kUnknown: the member was rejected because it is not strictly nearer the
//   list's node than to the member in slot b (an accepted one; accepted members
//   keep their slots until the next selection).
constexpr std::uint8_t kAccepted = 0xFF, kUnknown = 0xFE;

// ---------------------------------------------------------------- order

// Orders distances: IEEE total order for numbers (-0.0 before +0.0), every NaN
// after every number, NaNs among themselves by their raw bits.
inline std::uint64_t distance_key(float d) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(d);
  if ((b & 0x7FFFFFFFu) > 0x7F800000u) return (std::uint64_t{1} << 32) | b;  // NaN
  return (b & 0x80000000u) ? static_cast<std::uint32_t>(~b) : (b | 0x80000000u);
}

// A node with its distance, in the layer search and the selection. Sixteen
// bytes: the external id, which only breaks ties of distance keys, is looked up
// in the index's ids when such a tie occurs.
struct Entry {
  std::uint64_t key;  // distance_key(dist)
  std::uint32_t node;
  float dist;
};

inline Entry make_entry(float dist, std::uint32_t node) { return Entry{distance_key(dist), node, dist}; }

// The candidate order: distance key, then external id (ids[node]), then node.
inline bool entry_less(const Entry& a, const Entry& b, const std::uint64_t* ids) {
  if (a.key != b.key) return a.key < b.key;
  const std::uint64_t ia = ids[a.node], ib = ids[b.node];
  if (ia != ib) return ia < ib;
  return a.node < b.node;
}

// The orders of the heaps, over the external ids `ids`; `keys` orders two
// different distance keys the same way.
struct Nearer {  // max-heap on this is a furthest-first heap
  const std::uint64_t* ids;
  bool operator()(const Entry& a, const Entry& b) const { return entry_less(a, b, ids); }
  static bool keys(std::uint64_t a, std::uint64_t b) { return a < b; }
};
struct Further {  // max-heap on this is a nearest-first heap
  const std::uint64_t* ids;
  bool operator()(const Entry& a, const Entry& b) const { return entry_less(b, a, ids); }
  static bool keys(std::uint64_t a, std::uint64_t b) { return b < a; }
};

// The nodes a search for a query has visited. Open addressing over node
// indices; kNoNode marks an empty slot. A reset sizes the table for the expected
// number of entries (clearing only that much of the reused buffer); it doubles at
// half load. (Queries keep no distances: set_distance does nothing.)
class VisitedSet {
 public:
  static constexpr std::size_t kPresent = ~std::size_t{0};

  void reset(std::size_t expected) {
    std::size_t cap = 16;
    while (cap < 2 * expected) cap *= 2;
    use(cap);
  }
  // Some value other than kPresent when `v` was not in the set (and is now).
  std::size_t insert(std::uint32_t v) {
    if (2 * (count_ + 1) > mask_ + 1) grow();
    std::uint32_t* slots = slots_.data();
    std::size_t i = slot_of(v);
    while (true) {
      const std::uint32_t s = slots[i];
      if (s == v) return kPresent;
      if (s == kNoNode) {
        slots[i] = v;
        ++count_;
        return i;
      }
      i = (i + 1) & mask_;
    }
  }
  void set_distance(std::size_t, float) {}
  void set_estimate(std::size_t, float) {}
  // Visits list[0 .. n): the ones not visited before go to fresh (their slots to
  // fresh_slot); returns how many.
  std::size_t visit(const std::uint32_t* list, std::size_t n, std::uint32_t* fresh, std::size_t* fresh_slot) {
    std::size_t m = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t slot = insert(list[k]);
      if (slot == kPresent) continue;
      fresh_slot[m] = slot;
      fresh[m++] = list[k];
    }
    return m;
  }

 private:
  void use(std::size_t cap) {
    if (slots_.size() < cap) slots_.resize(cap);
    std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(cap), kNoNode);
    mask_ = cap - 1;
    shift_ = 64 - std::countr_zero(cap);
    count_ = 0;
  }
  std::size_t slot_of(std::uint32_t v) const {
    return static_cast<std::size_t>((std::uint64_t{v} * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void grow() {
    old_.assign(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(mask_ + 1));
    use(2 * (mask_ + 1));
    for (std::uint32_t v : old_) {
      if (v == kNoNode) continue;
      std::size_t i = slot_of(v);
      while (slots_[i] != kNoNode) i = (i + 1) & mask_;
      slots_[i] = v;
      ++count_;
    }
  }

  std::vector<std::uint32_t> slots_, old_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
};

// The nodes a layer search of an insert has visited, with the distance measured
// to each (or only estimated: see HnswIndex::code_margin): one mark per node of
// the index, valid when its low 15 bits equal the epoch of the current search (a
// new search takes the next epoch instead of clearing); the top bit tells an
// estimate. (Two bytes a node, so that the marks of a large index stay in cache.)
class VisitMarks {
 public:
  static constexpr std::size_t kPresent = ~std::size_t{0};
  static constexpr std::uint16_t kEstimated = 0x8000, kEpochs = 0x8000;

  VisitMarks(std::uint16_t* marks, float* dists, std::uint16_t epoch) : marks_(marks), dists_(dists), epoch_(epoch) {}
  // The slot of `v` (for set_distance) when it was not visited yet, else kPresent.
  std::size_t insert(std::uint32_t v) {
    if ((marks_[v] & ~kEstimated) == epoch_) return kPresent;
    marks_[v] = epoch_;
    return v;
  }
  void set_distance(std::size_t slot, float d) { dists_[slot] = d; }
  // As VisitedSet::visit. Without branches on the marks: the marks of a list are
  // all over memory, and a branch on each would wait for its mark before the
  // next could be fetched.
  std::size_t visit(const std::uint32_t* list, std::size_t n, std::uint32_t* fresh, std::size_t* fresh_slot) {
    const std::uint16_t epoch = epoch_;
    std::size_t m = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t v = list[k];
      const std::uint16_t old = marks_[v];
      const bool seen = (old & ~kEstimated) == epoch;
      marks_[v] = seen ? old : epoch;
      fresh_slot[m] = v;
      fresh[m] = v;
      m += !seen;
    }
    return m;
  }
  void set_estimate(std::size_t slot, float d) {
    dists_[slot] = d;
    marks_[slot] = epoch_ | kEstimated;
  }
  // Whether `v` was visited; then its distance or estimate (`exact` tells which).
  bool find(std::uint32_t v, float& d, bool& exact) const {
    if ((marks_[v] & ~kEstimated) != epoch_) return false;
    d = dists_[v];
    exact = !(marks_[v] & kEstimated);
    return true;
  }

 private:
  std::uint16_t* marks_;
  float* dists_;
  std::uint16_t epoch_;
};

// Comparisons settled by an estimate `e` of an exact distance x, known to lie
// within `margin` of x (a NaN estimate settles nothing): x > t surely, and
// x <= t surely. Evaluated in double, whose roundings are far inside the margin's
// slack.
inline bool surely_above(float e, double margin, float t) {
  return static_cast<double>(e) - margin > static_cast<double>(t);
}
inline bool surely_not_above(float e, double margin, float t) {
  return static_cast<double>(e) + margin <= static_cast<double>(t);
}

inline bool mul_fits(std::size_t a, std::size_t b, std::size_t limit) { return a == 0 || b <= limit / a; }

// Makes room for `needed` elements without changing contents: geometric growth,
// never beyond max_size. Throws std::bad_alloc when memory is short.
template <class T, class A>
bool ensure_capacity(std::vector<T, A>& v, std::size_t needed) {
  if (needed <= v.capacity()) return true;
  if (needed > v.max_size()) return false;
  const std::size_t cap = v.capacity() > v.max_size() / 2 ? v.max_size() : v.capacity() * 2;
  v.reserve(std::max(cap, needed));
  return true;
}

}  // namespace ov::ann::detail

namespace ov::ann {

// Working memory of one insert or search. Thread-local, so concurrent readers
// never share it; the capacity stays for the next call.
struct HnswIndex::Scratch {
  using Entry = detail::Entry;
  // A selected list: nodes with their distances from the list's node and what
  // the selection found out about each (see kAccepted).
  struct List {
    std::vector<std::uint32_t> nodes;
    std::vector<float> dists;
    std::vector<std::uint8_t> states;
    void reserve(std::size_t n) {
      if (nodes.capacity() < n) nodes.reserve(n);
      if (dists.capacity() < n) dists.reserve(n);
      if (states.capacity() < n) states.reserve(n);
    }
    void clear() {
      nodes.clear();
      dists.clear();
      states.clear();
    }
  };

  detail::VisitedSet visited;
  std::vector<Entry> nearest_first;   // C: heap, nearest on top
  std::vector<Entry> furthest_first;  // W: heap, furthest on top
  std::vector<std::uint32_t> fresh;   // unvisited neighbours of the node being expanded
  std::vector<std::size_t> fresh_slot;  // their slots in `visited`
  std::vector<float> dists;
  std::vector<std::uint32_t> pending;  // layer search: waiting for exact distances
  std::vector<std::size_t> pending_slot;
  detail::CodedQuery query;           // the query's codes, where the index keeps codes
  std::vector<Entry> cand;            // selection input
  std::vector<std::uint32_t> discarded;  // candidate indices
  std::vector<std::uint32_t> rejected;   // 0, or 1 + the output index of a member that rejects it
  List chosen[kMaxLevel + 1];         // insert: selection per layer
  // Insert: the index's select marks, for select() to take comparisons it can
  // decide from distances the lists already hold (null otherwise).
  detail::SelectMark* known = nullptr;
  std::uint32_t known_epoch = 0;
  std::size_t known_layer = 0;

  void reserve_selection(std::size_t n) {
    if (discarded.capacity() < n) discarded.reserve(n);
    if (rejected.capacity() < n) rejected.reserve(n);
  }
  void size_lists(std::size_t n, std::size_t waiting) {
    if (fresh.size() < n) fresh.resize(n);
    if (fresh_slot.size() < n) fresh_slot.resize(n);
    if (dists.size() < n + waiting) dists.resize(n + waiting);
    if (pending.size() < n + waiting) pending.resize(n + waiting);
    if (pending_slot.size() < n + waiting) pending_slot.resize(n + waiting);
  }
};

}  // namespace ov::ann
