// Neighbour selection: the selection of a new node's lists and the reselection
// of a list that overflowed.
//
// Distances here follow the same fixed roundings as everywhere in the index
// (hnsw_kernels.cpp); contraction stays off for this file too.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ann/hnsw.hpp"
#include "engine/ann/hnsw_internal.hpp"
#include "engine/ann/hnsw_kernels.hpp"

namespace ov::ann {

using namespace detail;

// Decides whether cand[i].dist is strictly below the distance between candidate
// i's node and other nodes. Pairs are gathered in rows — one candidate against up
// to kGroupLanes others, which share the candidate's vector in the kernel — and
// computed kRows rows at a time. `apply(i, tag, below)` receives each decision,
// with the tag given for the other node.
template <class Apply>
class HnswIndex::PairBatch {
 public:
  static constexpr std::size_t kRows = 4;

  PairBatch(const HnswIndex& ix, const Entry* cand, Apply apply) : ix_(ix), cand_(cand), apply_(apply) {}
  // Starts the pairs of candidate i; a long run of them spans several rows.
  void row(std::uint32_t i) {
    close();
    row_i_[rows_] = i;
  }
  void add(std::uint32_t tag, std::uint32_t other) {
    if (width_[rows_] == kGroupLanes) {
      const std::uint32_t i = row_i_[rows_];
      close();
      row_i_[rows_] = i;
    }
    const std::size_t at = rows_ * kGroupLanes + width_[rows_]++;
    tag_[at] = tag;
    other_[at] = other;
  }
  // Ends the current row (computing once all rows are taken).
  void close() {
    if (width_[rows_] > 0 && ++rows_ == kRows) compute();
  }
  void flush() {
    close();
    if (rows_ > 0) compute();
  }

 private:
  void compute() {
    if (ix_.estimates()) {
      // Estimates settle almost every pair; the rest are measured one by one.
      float est[kGroupLanes];
      for (std::size_t r = 0; r < rows_; ++r) {
        const Entry& c = cand_[row_i_[r]];
        const float* left = ix_.vec(c.node);
        const float left_norm = ix_.norms_[c.node];
        const std::uint32_t* other = other_ + r * kGroupLanes;
        ix_.estimate_distances(left, left_norm, other, width_[r], est);
        for (std::size_t j = 0; j < width_[r]; ++j) {
          apply_(row_i_[r], tag_[r * kGroupLanes + j],
                 ix_.below(c.dist, est[j], ix_.estimate_margin_, left, left_norm, other[j]));
        }
        width_[r] = 0;
      }
      rows_ = 0;
      return;
    }
    const float* left[kRows];
    const float* right[kRows * kGroupLanes];
    float dist[kRows * kGroupLanes];
    for (std::size_t r = 0; r < rows_; ++r) {
      left[r] = ix_.vec(cand_[row_i_[r]].node);
      for (std::size_t j = 0; j < kGroupLanes; ++j) {
        right[r * kGroupLanes + j] = ix_.vec(other_[r * kGroupLanes + std::min(j, width_[r] - 1)]);
      }
    }
    if (ix_.metric_ == Metric::SquaredL2) {
      for (std::size_t r = 0; r < rows_; ++r) {
        for (std::size_t j = 0; j < width_[r]; ++j) {
          dist[r * kGroupLanes + j] = squared_l2(left[r], right[r * kGroupLanes + j], ix_.dim_);
        }
      }
    } else {
      group_dots(left, right, rows_, ix_.dim_, dist);
    }
    for (std::size_t r = 0; r < rows_; ++r) {
      const Entry& c = cand_[row_i_[r]];
      for (std::size_t j = 0; j < width_[r]; ++j) {
        const std::size_t at = r * kGroupLanes + j;
        float d = dist[at];
        if (ix_.metric_ == Metric::Cosine) d = cosine_finish(d, ix_.norms_[c.node], ix_.norms_[other_[at]]);
        if (ix_.metric_ == Metric::NegativeDot) d = -d;
        apply_(row_i_[r], tag_[at], c.dist < d);
      }
      width_[r] = 0;
    }
    rows_ = 0;
  }

  const HnswIndex& ix_;
  const Entry* cand_;
  Apply apply_;
  std::size_t rows_ = 0;
  std::size_t width_[kRows] = {};
  std::uint32_t row_i_[kRows] = {};
  std::uint32_t tag_[kRows * kGroupLanes], other_[kRows * kGroupLanes];
};

// Neighbour selection over s.cand (distances from one base) with `budget`;
// the selected node indices go to `out`, their distances from the base to
// `out_dists` and what the selection found out about each (kAccepted, or the
// index in `out` of an accepted member that rejects it) to `out_states`, when
// given (then budget < kUnknown). Allocates nothing when the outputs, s.discarded
// and s.rejected have room for s.cand.size() entries.
//
// The outcome is the plain walk's: in candidate order, a candidate is accepted
// when it is strictly nearer the base than to every candidate accepted before it,
// the walk ends once `budget` are accepted, and the rejected ones fill up in
// order. The comparisons are gathered per chunk of candidates so that many run at
// once: first each candidate of the chunk against everything accepted before
// the chunk (eight accepted ones at a time; a candidate that fails one is not
// compared any further), then every surviving pair inside the chunk; the chunk is
// then walked with all the comparisons it can need at hand.
void HnswIndex::select(std::size_t budget, Scratch& s, std::vector<std::uint32_t>& out,
                       std::vector<float>* out_dists, std::vector<std::uint8_t>* out_states) const {
  out.clear();
  if (out_dists) out_dists->clear();
  if (out_states) out_states->clear();
  s.discarded.clear();
  std::sort(s.cand.begin(), s.cand.end(), Nearer{ids_.data()});
  const Entry* cand = s.cand.data();
  const std::size_t total = s.cand.size();
  s.rejected.assign(total, 0);
  std::uint32_t* rejected = s.rejected.data();
  // With select marks (an insert's selection, budget at most 64): a member y of
  // an accepted node x's list carries d(x, y) in that list, and a candidate's
  // list carries its distances to its members. A candidate that is not strictly
  // nearer the base than such a stored distance to an accepted node is rejected
  // by it without measuring; a stored distance above the candidate's spares that
  // pair's measurement. Stored distances are the exact ones (a NaN is NaN from
  // either side, and fails every comparison).
  SelectMark* const known = budget <= 64 ? s.known : nullptr;
  const std::uint32_t epoch = s.known_epoch << 6;  // with an output index in the low bits
  const std::size_t layer = s.known_layer;
  auto emit = [&](std::size_t i, std::uint8_t state) {
    if (known && state == kAccepted) {
      const std::uint32_t t = static_cast<std::uint32_t>(out.size());
      const std::uint32_t x = cand[i].node;
      known[x].accepted = epoch | t;
      const std::uint32_t* const list = links(x, layer);
      const float* const dists = list_dists(x, layer);
      for (std::uint32_t k = 1; k <= list[0]; ++k) {
        SelectMark& y = known[list[k]];
        float d = dists[k - 1];
        if (d != d) d = -std::numeric_limits<float>::infinity();  // fails like a NaN
        if ((y.near & ~63u) != epoch || d < y.near_dist) {
          y.near = epoch | t;
          y.near_dist = d;
        }
      }
    }
    out.push_back(cand[i].node);
    if (out_dists) out_dists->push_back(cand[i].dist);
    if (out_states) out_states->push_back(state);
  };
  constexpr std::size_t kChunk = 16, kSlice = kGroupLanes;
  std::uint64_t passed[kChunk] = {};  // per candidate of the chunk: accepted indices known to pass
  bool inner[kChunk][kChunk];
  std::uint32_t live[kChunk];
  for (std::size_t i0 = 0; i0 < total && out.size() < budget; i0 += kChunk) {
    const std::size_t i1 = std::min(total, i0 + kChunk);
    const std::size_t before = out.size();
    // Against the candidates accepted before this chunk.
    auto reject_on_fail = [&](std::uint32_t i, std::uint32_t t, bool below) {
      if (!below && !rejected[i]) rejected[i] = 1 + t;
    };
    if (known && before > 0) {
      for (std::size_t i = i0; i < i1; ++i) {
        const Entry& c = cand[i];
        passed[i - i0] = 0;
        const SelectMark& self = known[c.node];
        if ((self.near & ~63u) == epoch && !(c.dist < self.near_dist)) {
          rejected[i] = 1 + (self.near & 63u);
          continue;
        }
        const std::uint32_t* const list = links(c.node, layer);
        const float* const dists = list_dists(c.node, layer);
        for (std::uint32_t k = 1; k <= list[0]; ++k) {
          const SelectMark& y = known[list[k]];
          if ((y.accepted & ~63u) != epoch) continue;
          const std::uint32_t t = y.accepted & 63u;
          if (!(c.dist < dists[k - 1])) {
            rejected[i] = 1 + t;
            break;
          }
          passed[i - i0] |= std::uint64_t{1} << t;
        }
      }
    }
    PairBatch<decltype(reject_on_fail)> outer(*this, cand, reject_on_fail);
    for (std::size_t t0 = 0; t0 < before; t0 += kSlice) {
      const std::size_t t1 = std::min(before, t0 + kSlice);
      for (std::size_t i = i0; i < i1; ++i) {
        if (rejected[i]) continue;
        outer.row(static_cast<std::uint32_t>(i));
        for (std::size_t t = t0; t < t1; ++t) {
          if (known && (passed[i - i0] >> t & 1)) continue;
          outer.add(static_cast<std::uint32_t>(t), out[t]);
        }
        outer.close();
      }
      outer.flush();
    }
    // Inside the chunk, between survivors.
    std::size_t n_live = 0;
    for (std::size_t i = i0; i < i1; ++i) {
      if (!rejected[i]) live[n_live++] = static_cast<std::uint32_t>(i);
    }
    auto keep = [&](std::uint32_t i, std::uint32_t j, bool below) { inner[i - i0][j - i0] = below; };
    PairBatch<decltype(keep)> within(*this, cand, keep);
    for (std::size_t x = 1; x < n_live; ++x) {
      within.row(live[x]);
      for (std::size_t y = 0; y < x; ++y) within.add(live[y], cand[live[y]].node);
      within.close();
    }
    within.flush();
    // Walk the chunk.
    std::size_t accepted_here[kChunk];
    std::size_t n_accepted = 0;
    for (std::size_t i = i0; i < i1 && out.size() < budget; ++i) {
      bool accept = !rejected[i];
      for (std::size_t a = 0; accept && a < n_accepted; ++a) {
        if (!inner[i - i0][accepted_here[a] - i0]) {
          accept = false;
          rejected[i] = static_cast<std::uint32_t>(1 + before + a);
        }
      }
      if (accept) {
        accepted_here[n_accepted++] = i;
        emit(i, kAccepted);
      } else {
        s.discarded.push_back(static_cast<std::uint32_t>(i));
      }
    }
  }
  for (std::size_t k = 0; k < s.discarded.size() && out.size() < budget; ++k) {
    const std::uint32_t i = s.discarded[k];
    emit(i, static_cast<std::uint8_t>(rejected[i] - 1));
  }
}

// Reselection of the list of `base` on `layer` after an insert appended its new
// node as the last member and the list went over `budget`. The outcome is
// select()'s over the members with their distances from `base`, but most
// comparisons are already decided by the states the last selection left (see
// kAccepted): a member rejected by a member that is accepted again is rejected
// again; a member accepted last time passed every member accepted last time.
// Only the pairs that remain are measured: those with the new node (taken from
// the insert's layer search on this layer when given: it measured or estimated,
// within search_margin, the new node's distance to each node it visited) and the
// few that a changed acceptance leaves open. The list, distances and states are
// rewritten in place.
void HnswIndex::reselect(std::uint32_t base, std::size_t layer, std::size_t budget,
                         const VisitMarks* from_search, double search_margin) {
  constexpr std::size_t kMax = kM0 + 1;
  static_assert(kMax <= 64, "a slot must fit the low six bits of a sort key");
  std::uint32_t* const nodes = links(base, layer) + 1;
  float* const dist = list_dists(base, layer);
  std::uint8_t* const state = list_states(base, layer);
  const std::size_t len = nodes[-1];
  const std::size_t fresh = len - 1;  // the appended node's slot
  const std::uint32_t added = nodes[fresh];

  // Candidate order: by distance key (the slot rides in the low bits), then
  // equal keys by external id and node.
  // The list is mostly in order already: its accepted members, then its
  // rejected ones, each run in candidate order, then the members appended since.
  // The two leading runs are merged (the pick without a branch: it is a coin
  // toss), the rest inserted.
  std::uint64_t keys[kMax], sorted[kMax];
  for (std::size_t k = 0; k < len; ++k) keys[k] = distance_key(dist[k]) << 6 | k;
  std::size_t mid = 1;
  while (mid < len && keys[mid - 1] < keys[mid]) ++mid;
  std::size_t end = std::min(len, mid + 1);
  while (end < len && keys[end - 1] < keys[end]) ++end;
  std::size_t i = 0, j = mid, o = 0;
  while (i < mid && j < end) {
    const bool right = keys[j] < keys[i];
    sorted[o++] = right ? keys[j] : keys[i];
    j += right;
    i += !right;
  }
  while (i < mid) sorted[o++] = keys[i++];
  while (j < end) sorted[o++] = keys[j++];
  for (std::size_t k = end; k < len; ++k) {
    std::size_t p = k;
    for (; p > 0 && sorted[p - 1] > keys[k]; --p) sorted[p] = sorted[p - 1];
    sorted[p] = keys[k];
  }
  std::uint8_t order[kMax];
  for (std::size_t k = 0; k < len; ++k) order[k] = static_cast<std::uint8_t>(sorted[k] & 63);
  for (std::size_t r = 0; r < len;) {
    std::size_t r2 = r + 1;
    while (r2 < len && sorted[r2] >> 6 == sorted[r] >> 6) ++r2;
    if (r2 - r > 1) {
      std::sort(order + r, order + r2, [&](std::uint8_t a, std::uint8_t b) {
        const std::uint64_t ia = ids_[nodes[a]], ib = ids_[nodes[b]];
        return ia != ib ? ia < ib : nodes[a] < nodes[b];
      });
    }
    r = r2;
  }

  // Whether t < the distance between the appended node and member k: from the
  // layer search's marks (a distance, or an estimate when it settles the
  // comparison), else measured (and kept).
  float to_added[kMax];
  bool have[kMax] = {};
  auto below_added = [&](float t, std::size_t k) {
    if (!have[k]) {
      float v;
      bool exact = false;
      if (from_search && from_search->find(nodes[k], v, exact) && !exact) {
        // A code estimate; where it settles nothing, the float estimate, far
        // tighter, mostly does.
        if (surely_above(v, search_margin, t)) return true;
        if (surely_not_above(v, search_margin, t)) return false;
        estimate_distances(vec(added), norm(added), &nodes[k], 1, &v);
        return below(t, v, estimate_margin_, vec(added), norm(added), nodes[k]);
      }
      if (!exact) distances(vec(added), norm(added), &nodes[k], 1, &v);
      to_added[k] = v;
      have[k] = true;
    }
    return t < to_added[k];
  };

  bool accepted_now[kMax] = {};
  std::uint8_t acc[kMax], rej[kMax], rej_by[kMax];
  std::size_t n_acc = 0, n_rej = 0;
  // Bit a: the a-th member accepted now was not accepted last time (a member
  // accepted both times needs no comparison with another accepted both times).
  std::uint64_t newly = 0;
  std::uint32_t other[kMax];
  std::uint8_t other_slot[kMax];
  for (std::size_t r = 0; r < len && n_acc < budget; ++r) {
    const std::uint8_t j = order[r];
    const std::uint8_t was = state[j];
    int fail = -1;
    if (was < kUnknown && accepted_now[was]) {
      fail = was;
    } else {
      // The accepted members to compare with, in the order they were accepted.
      std::uint64_t todo = was == kAccepted ? newly : (std::uint64_t{1} << n_acc) - 1;
      std::size_t m = 0;
      for (; todo != 0 && fail < 0; todo &= todo - 1) {
        const std::uint8_t sa = acc[std::countr_zero(todo)];
        if (j == fresh || sa == fresh) {
          if (!below_added(dist[j], j == fresh ? sa : j)) fail = sa;
        } else {
          other[m] = nodes[sa];
          other_slot[m++] = sa;
        }
      }
      if (fail < 0 && m > 0) {
        const std::size_t k = first_within(dist[j], vec(nodes[j]), norm(nodes[j]), other, m);
        if (k < m) fail = other_slot[k];
      }
    }
    if (fail < 0) {
      accepted_now[j] = true;
      if (was != kAccepted) newly |= std::uint64_t{1} << n_acc;
      acc[n_acc++] = j;
    } else {
      rej[n_rej] = j;
      rej_by[n_rej++] = static_cast<std::uint8_t>(fail);
    }
  }

  std::uint8_t new_index[kMax];
  for (std::size_t a = 0; a < n_acc; ++a) new_index[acc[a]] = static_cast<std::uint8_t>(a);
  std::uint32_t out_nodes[kMax];
  float out_dist[kMax];
  std::uint8_t out_state[kMax];
  std::size_t out = 0;
  for (std::size_t a = 0; a < n_acc; ++a, ++out) {
    out_nodes[out] = nodes[acc[a]];
    out_dist[out] = dist[acc[a]];
    out_state[out] = kAccepted;
  }
  for (std::size_t r = 0; r < n_rej && out < budget; ++r, ++out) {
    out_nodes[out] = nodes[rej[r]];
    out_dist[out] = dist[rej[r]];
    out_state[out] = new_index[rej_by[r]];
  }
  nodes[-1] = static_cast<std::uint32_t>(out);
  std::copy(out_nodes, out_nodes + out, nodes);
  std::copy(out_dist, out_dist + out, dist);
  std::copy(out_state, out_state + out, state);
}

bool HnswIndex::select_neighbors(std::span<const Candidate> candidates, std::size_t budget,
                                 std::vector<std::uint64_t>& out) const {
  out.clear();
  try {
    for (const Candidate& c : candidates) {
      if (c.node >= count_ || c.id != ids_[c.node]) return false;
    }
    Scratch* s = thread_scratch();
    s->known = nullptr;  // no select marks outside an insert
    s->cand.clear();
    s->cand.reserve(candidates.size());
    for (const Candidate& c : candidates) {
      s->cand.push_back(make_entry(c.distance, static_cast<std::uint32_t>(c.node)));
    }
    s->reserve_selection(candidates.size());
    std::vector<std::uint32_t> chosen;
    chosen.reserve(candidates.size());
    select(budget, *s, chosen);
    out.reserve(chosen.size());
    for (std::uint32_t v : chosen) out.push_back(v);
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

}  // namespace ov::ann
