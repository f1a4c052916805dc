// HNSW construction: levels, layer search and insertion; the index's storage.
//
// Distances follow the fixed roundings documented in hnsw.hpp (kernels in
// hnsw_kernels.cpp, selection in hnsw_select.cpp); contraction stays off for
// this file too, so that no multiply is fused into a following add.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "engine/ann/hnsw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/ann/hnsw_internal.hpp"
#include "engine/ann/hnsw_kernels.hpp"

namespace ov::ann {

using namespace detail;

bool candidate_less(const Candidate& a, const Candidate& b) {
  const std::uint64_t ka = distance_key(a.distance), kb = distance_key(b.distance);
  if (ka != kb) return ka < kb;
  if (a.id != b.id) return a.id < b.id;
  return a.node < b.node;
}

std::size_t hnsw_level(std::uint64_t seed, std::uint64_t id) {
  std::uint64_t z = seed + id;  // the generator's state
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  const double u = static_cast<double>((z >> 11) + 1) / 9007199254740992.0;  // 2^53
  static const double level_factor = 1.0 / std::log(16.0);
  const double level = std::floor(-std::log(u) * level_factor);
  if (!(level > 0.0)) return 0;
  return level >= static_cast<double>(HnswIndex::kMaxLevel) ? HnswIndex::kMaxLevel
                                                            : static_cast<std::size_t>(level);
}

namespace detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t line_alignment(std::size_t bytes) { return bytes >= kHugePage ? kHugePage : 64; }
}  // namespace

void* allocate_lines(std::size_t bytes) {
  const std::size_t align = line_alignment(bytes);
  void* p = ::operator new(bytes, std::align_val_t{align});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Whole huge pages only; the advice is a hint, its failure harmless.
  if (align == kHugePage && bytes >= kHugePage) (void)madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
  return p;
}

void free_lines(void* p, std::size_t bytes) noexcept {
  ::operator delete(p, std::align_val_t{line_alignment(bytes)});
}

}  // namespace detail

HnswIndex::Scratch* HnswIndex::thread_scratch() {
  static thread_local Scratch scratch;
  return &scratch;
}

// ---------------------------------------------------------------- index

namespace {

// How far an estimate of a cosine distance (estimate_cosine over estimate_dots)
// can lie from the exact one; negative where no bound is kept.
//
// Both dot products, the exact serial one and the estimate, lie within
// g * S of the real sum of products, where g = n u / (1 - n u) (u = 2^-24, n
// products each rounded, added with n roundings in any order) and S = sum
// |a_i b_i| <= |a| |b|; stored norms lie within a factor (1 - g)(1 - u) of the
// real ones, so S <= 1.01 p for p = fl(|a| |b|) once n u <= 1/1000. Divided by
// p, the dot products differ by at most 2.02 g; the division and the
// subtraction from 1 (|dot / p| <= 1.01) add at most 3.1 u to either side, the
// estimate's float result another few u. The margin takes 2.1 g + 16 u. Norms
// outside [2^-40, 2^40] get no estimate: no overflow, and underflow of the
// products stays far below u.
double estimate_margin(Metric metric, std::size_t dim) {
  constexpr double u = 0x1p-24;
  const double nu = static_cast<double>(dim) * u;
  if (metric != Metric::Cosine || nu > 1e-3) return -1.0;
  return 2.1 * nu / (1.0 - nu) + 16.0 * u;
}

float estimate_cosine(float dot, float norm_a, float norm_b) {
  constexpr float lo = 0x1p-40f, hi = 0x1p40f;
  if (!(norm_a >= lo && norm_a <= hi && norm_b >= lo && norm_b <= hi)) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  return 1.0f - dot / (norm_a * norm_b);
}

}  // namespace

// Relative residuals of codes are kept at most this (else the vector has none).
constexpr double kMaxCodeRho = 1.0 / 32;

namespace {

// Writes v / s rounded to integers, s = max |v_i| / limit, to out; returns their
// relative residual |v - s c| / |v|. Where the bound would not hold (a norm
// outside [2^-40, 2^40], so that the exact distance could overflow or
// underflow) or be loose (a residual above kMaxCodeRho: a few large elements
// among many small ones), the codes are all zero, which gives no estimate, and
// the result is 0.
template <class Code>
double quantize(const float* v, std::size_t n, float norm, double limit, Code* out) {
  std::fill(out, out + n, Code{0});
  if (!(norm >= 0x1p-40f && norm <= 0x1p40f)) return 0.0;
  double top = 0.0;
  for (std::size_t i = 0; i < n; ++i) top = std::max(top, std::fabs(static_cast<double>(v[i])));
  const double scale = top / limit;
  double residual = 0.0, length = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = v[i];
    const double c = std::nearbyint(x / scale);
    residual += (x - scale * c) * (x - scale * c);
    length += x * x;
  }
  // Computed in double: rounded up by far more than its own rounding errors.
  const double rho = std::sqrt(residual / length) * (1.0 + 1e-9) + 1e-300;
  if (!(rho <= kMaxCodeRho)) return 0.0;
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<Code>(std::nearbyint(v[i] / scale));
  return rho;
}

}  // namespace

HnswIndex::HnswIndex(std::size_t dim, Metric metric)
    : dim_(dim), metric_(metric), estimate_margin_(estimate_margin(metric, dim)),
      coded_(metric == Metric::Cosine && dim > 0 && dim <= kMaxCodedDim) {}

// Estimates from codes. A node b is stored as 8-bit codes C (b = s C + r,
// relative residual rho_b = |r| / |b|), the query q as 16-bit codes Q (relative
// residual rho_q); the estimate is 1 - E / sqrt(Q2 C2) with E = Q.C, Q2 = |Q|^2
// and C2 = |C|^2 exact integers (code_sums), evaluated in double and rounded to
// float: within 3 u of 1 - cos(Q, C). The angle t between b and C has
// sin t = |r'| / |b| <= rho_b, r' the part of r perpendicular to C (and t is
// below 90 degrees: b.C >= |C| (|b| - 2 |r|) > 0 while rho_b < 1/2), so the unit
// vectors b / |b| and C / |C| lie 2 sin(t / 2) <= t <= arcsin(rho_b) <=
// 1.001 rho_b apart (rho_b <= 1/32); likewise q / |q| and Q / |Q|. The real
// cosines of (q, b) and (Q, C) then differ by at most 1.001 (rho_b + rho_q),
// and the exact distance lies within 3 g + 7 u of 1 - cos(q, b) (g and u as
// for estimate_margin). The margin takes 1.05 (rho + rho_q) + 3.5 g + 16 u, rho
// the largest residual of any node's codes.
double HnswIndex::code_margin(const CodedQuery& q) const {
  constexpr double u = 0x1p-24;
  const double nu = static_cast<double>(dim_) * u;
  return 1.05 * (code_rho_ + q.rho) + 3.5 * nu / (1.0 - nu) + 16.0 * u;
}

// The codes of a query (norm q_norm): 16 bits, but small enough that
// sum |Q_i| * 127 stays below 2^31 (code_sums adds in 32 bits).
void HnswIndex::code_query(const float* q, float q_norm, CodedQuery& out) const {
  out.codes.resize(dim_);
  const double limit = std::min(32767.0, std::floor(2147483647.0 / (127.0 * static_cast<double>(dim_))));
  out.rho = quantize(q, dim_, q_norm, limit, out.codes.data());
  out.sq = 0.0;
  for (std::int16_t c : out.codes) out.sq += static_cast<double>(c) * c;
}

// out[k] = an estimate from the codes of nodes[k] of its distance from the
// query: within code_margin(q) of it, or NaN (no codes on either side).
void HnswIndex::estimate_from_codes(const CodedQuery& q, const std::uint32_t* nodes, std::size_t count,
                                    float* out) const {
  constexpr std::size_t kChunk = 64;
  const std::int8_t* codes[kChunk];
  std::int32_t dot[kChunk], sq[kChunk];
  for (std::size_t at = 0; at < count; at += kChunk) {
    const std::size_t take = std::min(kChunk, count - at);
    for (std::size_t k = 0; k < take; ++k) codes[k] = code(nodes[at + k]);
    code_sums(q.codes.data(), codes, take, dim_, dot, sq);
    code_estimates(dot, sq, q.sq, take, out + at);
  }
}

std::size_t HnswIndex::dim() const { return dim_; }
std::size_t HnswIndex::size() const { return count_; }
Metric HnswIndex::metric() const { return metric_; }

std::optional<std::uint64_t> HnswIndex::entry_point() const {
  if (!entry_) return std::nullopt;
  return *entry_;
}

std::size_t HnswIndex::top_level() const { return top_level_; }

std::optional<std::size_t> HnswIndex::level(std::uint64_t node) const {
  if (node >= count_) return std::nullopt;
  return levels_[node];
}

std::optional<std::uint64_t> HnswIndex::external_id(std::uint64_t node) const {
  if (node >= count_) return std::nullopt;
  return ids_[node];
}

std::span<const float> HnswIndex::vector(std::uint64_t node) const {
  if (node >= count_) return {};
  return {vec(static_cast<std::uint32_t>(node)), dim_};
}

std::span<const std::uint32_t> HnswIndex::neighbours(std::uint64_t node, std::size_t layer) const {
  if (node >= count_ || layer > levels_[node]) return {};
  const std::uint32_t* block = links(static_cast<std::uint32_t>(node), layer);
  return {block + 1, block[0]};
}

float HnswIndex::query_norm(const float* q) const {
  return metric_ == Metric::Cosine ? norm_of(q, dim_) : 0.0f;
}

// out[k] = distance from q (whose norm is q_norm) to nodes[k].
void HnswIndex::distances(const float* q, float q_norm, const std::uint32_t* nodes,
                          std::size_t count, float* out) const {
  if (metric_ == Metric::SquaredL2) {
    for (std::size_t k = 0; k < count; ++k) out[k] = squared_l2(q, vec(nodes[k]), dim_);
    return;
  }
  constexpr std::size_t kGroups = 4, kChunk = kGroups * kGroupLanes;
  const float* left[kGroups] = {q, q, q, q};
  const float* right[kChunk];
  float dots[kChunk];
  for (std::size_t at = 0; at < count; at += kChunk) {
    const std::size_t take = std::min(kChunk, count - at);
    const std::size_t groups = (take + kGroupLanes - 1) / kGroupLanes;
    for (std::size_t k = 0; k < groups * kGroupLanes; ++k) right[k] = vec(nodes[at + std::min(k, take - 1)]);
    group_dots(left, right, groups, dim_, dots);
    for (std::size_t k = 0; k < take; ++k) {
      out[at + k] = metric_ == Metric::Cosine ? cosine_finish(dots[k], q_norm, norms_[nodes[at + k]])
                                              : -dots[k];
    }
  }
}

// out[k] = an estimate of the distance from q (norm q_norm) to nodes[k]: within
// estimate_margin_ of it, or NaN. Only where estimates() holds.
void HnswIndex::estimate_distances(const float* q, float q_norm, const std::uint32_t* nodes,
                                   std::size_t count, float* out) const {
  constexpr std::size_t kChunk = 64;
  const float* right[kChunk];
  for (std::size_t at = 0; at < count; at += kChunk) {
    const std::size_t take = std::min(kChunk, count - at);
    for (std::size_t k = 0; k < take; ++k) right[k] = vec(nodes[at + k]);
    estimate_dots(q, right, take, dim_, out + at);
  }
  for (std::size_t k = 0; k < count; ++k) out[k] = estimate_cosine(out[k], q_norm, norms_[nodes[k]]);
}

// Whether t < the distance from q (norm q_norm) to `node`: settled by its
// estimate when it can be (NaN settles nothing), measured otherwise.
bool HnswIndex::below(float t, float estimate, double margin, const float* q, float q_norm,
                      std::uint32_t node) const {
  if (surely_above(estimate, margin, t)) return true;
  if (surely_not_above(estimate, margin, t)) return false;
  float d;
  distances(q, q_norm, &node, 1, &d);
  return t < d;
}

// The first k whose node is not strictly further than t from q (count when
// none).
std::size_t HnswIndex::first_within(float t, const float* q, float q_norm, const std::uint32_t* nodes,
                                    std::size_t count) const {
  float d[kM0 + 2];
  for (std::size_t at = 0; at < count; at += kM0 + 2) {
    const std::size_t take = std::min(kM0 + 2, count - at);
    if (estimates()) {
      estimate_distances(q, q_norm, nodes + at, take, d);
      for (std::size_t k = 0; k < take; ++k) {
        if (!below(t, d[k], estimate_margin_, q, q_norm, nodes[at + k])) return at + k;
      }
    } else {
      for (std::size_t o = 0; o < take; o += kGroupLanes) {
        const std::size_t n = std::min(kGroupLanes, take - o);
        distances(q, q_norm, nodes + at + o, n, d);
        for (std::size_t k = 0; k < n; ++k) {
          if (!(t < d[k])) return at + o + k;
        }
      }
    }
  }
  return count;
}

// Marks for the next layer search of an insert (capacity for every node is
// reserved before the insert searches).
VisitMarks HnswIndex::next_marks() {
  if (marks_.size() < count_) {
    marks_.resize(count_, 0);
    mark_dists_.resize(count_, 0.0f);
  }
  if (++mark_epoch_ == VisitMarks::kEpochs) {  // wrapped: old marks could look current
    std::fill(marks_.begin(), marks_.end(), 0);
    mark_epoch_ = 1;
  }
  return VisitMarks(marks_.data(), mark_dists_.data(), mark_epoch_);
}

// Marks for the next selection of an insert (capacity reserved like marks_).
SelectMark* HnswIndex::next_select_marks() {
  if (select_marks_.size() < count_) select_marks_.resize(count_);
  if (++select_epoch_ == std::uint32_t{1} << 26) {  // wrapped (epochs take 26 bits)
    std::fill(select_marks_.begin(), select_marks_.end(), SelectMark{});
    select_epoch_ = 1;
  }
  return select_marks_.data();
}

// Greedy walk on layers from_layer down to to_layer (inclusive): move to the
// neighbour that is nearer, or as near with a smaller external id, the best such
// of each scan, until a scan finds none.
std::uint32_t HnswIndex::greedy_descend(const float* q, float q_norm, std::uint32_t ep,
                                        std::size_t from_layer, std::size_t to_layer,
                                        Scratch& s) const {
  std::uint32_t best = ep;
  float best_d;
  distances(q, q_norm, &best, 1, &best_d);
  for (std::size_t l = from_layer + 1; l-- > to_layer;) {
    while (true) {
      const std::uint32_t* block = links(best, l);
      const std::uint32_t* scan = block + 1;
      const std::size_t n = block[0];
      float* d = s.dists.data();
      distances(q, q_norm, scan, n, d);
      std::uint32_t next = best;
      float next_d = best_d;
      std::uint64_t next_id = ids_[best];
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t e = scan[k];
        if (d[k] < next_d || (d[k] == next_d && ids_[e] < next_id)) {
          next = e;
          next_d = d[k];
          next_id = ids_[e];
        }
      }
      if (next == best) break;
      best = next;
      best_d = next_d;
    }
  }
  return best;
}

// Replaces the top of the non-empty max-heap `heap` (on `before`) with `e` and
// restores the heap: one sift down. Which child is larger is a coin toss that
// no branch predictor learns, so it is chosen by arithmetic on the distance keys
// (ties, which are rare, take the full order).
template <class Before>
void replace_top(std::vector<Entry>& heap, const Entry& e, Before before) {
  Entry* h = heap.data();
  const std::size_t n = heap.size();
  std::size_t i = 0;
  while (true) {
    std::size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n) {
      const Entry& a = h[child];
      const Entry& b = h[child + 1];
      child += a.key != b.key ? Before::keys(a.key, b.key) : before(a, b);
    }
    if (!before(e, h[child])) break;
    h[i] = h[child];
    i = child;
  }
  h[i] = e;
}

// Takes the top off the non-empty max-heap `heap` (on `before`).
template <class Before>
Entry pop_top(std::vector<Entry>& heap, Before before) {
  const Entry top = heap.front();
  const Entry last = heap.back();
  heap.pop_back();
  if (!heap.empty()) replace_top(heap, last, before);
  return top;
}

// The layer search: W (s.furthest_first, a heap) ends up with the ef nearest
// nodes found from ep on `layer`: best first from ep, each step expanding the
// nearest unexpanded node of C (s.nearest_first) until W is full and its
// furthest is nearer than that node; an unvisited neighbour joins both when W
// has room or it is nearer than W's furthest.
//
// Once W is full, neighbours are first estimated from their codes: one whose
// estimate puts it surely further than W's furthest cannot join (W only gets
// nearer), keeps the estimate, and its floats are never read. The others wait
// (`pending`) for their exact distances, which take a long chain of additions
// each but run many at once: they are measured together, and offered to W and C
// in their order, only when a decision needs them. Until then every decision is
// the one the plain search takes: each waits only while its estimate is surely
// further than the next node to expand, so that node is the same whether or not
// they join C; and W's furthest as it would be with them (at most the current
// one, and further than that next node as soon as one of them joins) gives the
// same answer to the stop test. Rejecting against the current furthest only
// lets more through to the exact test.
template <class Visited>
void HnswIndex::search_layer(const float* q, float q_norm, std::uint32_t ep, std::size_t layer,
                             std::size_t ef, Visited& visited, Scratch& s) const {
  auto& c = s.nearest_first;
  auto& w = s.furthest_first;
  c.clear();
  w.clear();
  std::uint32_t* fresh = s.fresh.data();
  std::size_t* fresh_slot = s.fresh_slot.data();
  float* d = s.dists.data();
  std::uint32_t* pending = s.pending.data();
  std::size_t* pending_slot = s.pending_slot.data();
  std::size_t n_pending = 0;
  float pending_min = std::numeric_limits<float>::infinity();  // least estimate waiting

  const Nearer nearer{ids_.data()};
  const Further further{ids_.data()};
  // Offers node v (visited slot `slot`) at exact distance dist to W and C.
  auto offer = [&](std::uint32_t v, std::size_t slot, float dist) {
    visited.set_distance(slot, dist);
    const Entry e = make_entry(dist, v);
    if (w.size() >= ef && !nearer(e, w.front())) return;
    c.push_back(e);
    std::push_heap(c.begin(), c.end(), further);
    if (w.size() < ef) {
      w.push_back(e);
      std::push_heap(w.begin(), w.end(), nearer);
    } else {
      replace_top(w, e, nearer);  // e is nearer than the furthest, which leaves
    }
  };
  // Asks for what measuring node v reads: the first two lines of its floats (the
  // kernel fetches ahead from there; no pointer past a short vector) and its norm.
  auto fetch_floats = [&](std::uint32_t v) {
    prefetch(vec(v));
    if (dim_ > 16) prefetch(vec(v) + 16);
    if (!norms_.empty()) prefetch(&norms_[v]);
  };
  auto fetch_list = [&](std::uint32_t v) {  // its length and members: three lines
    const std::uint32_t* list = links(v, layer);
    prefetch(list);
    prefetch(list + 16);
    prefetch(list + 32);
  };
  auto measure = [&](const std::uint32_t* nodes, const std::size_t* slots, std::size_t count) {
    if (count == 0) return;
    distances(q, q_norm, nodes, count, d);
    for (std::size_t k = 0; k < count; ++k) offer(nodes[k], slots[k], d[k]);
  };
  auto settle = [&] {
    measure(pending, pending_slot, n_pending);
    n_pending = 0;
    pending_min = std::numeric_limits<float>::infinity();
  };

  const std::size_t ep_slot = visited.insert(ep);
  measure(&ep, &ep_slot, 1);
  const double margin = coded_ ? code_margin(s.query) : 0.0;
  while (true) {
    if (n_pending > 0 && (c.empty() || !surely_above(pending_min, margin, c.front().dist))) settle();
    if (c.empty()) break;
    const Entry cur = pop_top(c, further);
    if (w.size() >= ef && w.front().dist < cur.dist) break;
    const std::uint32_t* block = links(cur.node, layer);
    // Once W is full, this expansion's members join C only when measured, so C's
    // nearest now is most likely the next one to expand: its list is asked for a
    // whole expansion ahead (again at the end, in case C changed).
    if (coded_ && w.size() >= ef && !c.empty()) fetch_list(c.front().node);
    std::size_t m = visited.visit(block + 1, block[0], fresh, fresh_slot);
    if (coded_ && w.size() >= ef) {
      for (std::size_t k = 0; k < m; ++k) {
        const std::int8_t* code_k = code(fresh[k]);
        prefetch(code_k);
        if (dim_ > 64) prefetch(code_k + 64);
      }
      estimate_from_codes(s.query, fresh, m, d);
      const float far = w.front().dist;
      for (std::size_t k = 0; k < m; ++k) {
        if (surely_above(d[k], margin, far)) {
          visited.set_estimate(fresh_slot[k], d[k]);
          continue;
        }
        const std::uint32_t v = fresh[k];
        fetch_floats(v);
        pending_slot[n_pending] = fresh_slot[k];
        pending[n_pending++] = v;
        // (a NaN estimate settles nothing: the batch is measured at the next step)
        pending_min = d[k] == d[k] ? std::min(pending_min, d[k]) : -std::numeric_limits<float>::infinity();
      }
      if (n_pending >= kMaxPending) settle();
    } else {  // (nothing waits while W has room: W never shrinks)
      for (std::size_t k = 0; k < m; ++k) fetch_floats(fresh[k]);
      measure(fresh, fresh_slot, m);
    }
    if (!c.empty()) fetch_list(c.front().node);
  }
  settle();
}

bool HnswIndex::insert(std::uint64_t external_id, std::span<const float> vector) {
  if (vector.size() != dim_) return false;  // vector length must equal dim
  if (count_ >= kMaxNodes) return false;
  const std::size_t level = hnsw_level(kSeed, external_id);
  const std::size_t n_max = std::numeric_limits<std::size_t>::max();
  const std::size_t count1 = count_ + 1;
  if (!mul_fits(count1, dim_, n_max)) return false;
  if (lists_up_.size() > n_max - level) return false;
  const float* q = vector.data();
  const bool with_norms = metric_ == Metric::Cosine;

  try {
    // Room first: nothing below may fail once the index starts changing.
    if (!ensure_capacity(data_, count1 * dim_) || !ensure_capacity(ids_, count1) ||
        !ensure_capacity(levels_, count1) || !ensure_capacity(upper_at_, count1) ||
        !ensure_capacity(lists0_, count1) || !ensure_capacity(lists_up_, lists_up_.size() + level) ||
        !ensure_capacity(marks_, count1) || !ensure_capacity(mark_dists_, count1) ||
        !ensure_capacity(select_marks_, count1) ||
        (coded_ && !ensure_capacity(codes_, count1 * dim_)) ||
        (with_norms && !ensure_capacity(norms_, count1))) {
      return false;
    }
    Scratch& s = *thread_scratch();
    s.size_lists(kM0 + 2, kMaxPending);
    if (s.cand.capacity() < kEfConstruction + 1) s.cand.reserve(kEfConstruction + 1);
    s.reserve_selection(kEfConstruction + 1);
    const float q_norm = query_norm(q);
    if (coded_) code_query(q, q_norm, s.query);
    const double search_margin = coded_ ? code_margin(s.query) : 0.0;

    // The lists are only read here: each layer's search reads only that layer's
    // lists, so all searches and selections can run before any list changes
    // (only the insert's marks change).
    const std::size_t linked_top = entry_ ? std::min(top_level_, level) : 0;
    if (entry_) {
      std::uint32_t ep = *entry_;
      if (top_level_ > level) ep = greedy_descend(q, q_norm, ep, top_level_, level + 1, s);
      for (std::size_t l = linked_top + 1; l-- > 0;) {
        VisitMarks marks = next_marks();
        search_layer(q, q_norm, ep, l, kEfConstruction, marks, s);
        s.cand.assign(s.furthest_first.begin(), s.furthest_first.end());
        Scratch::List& chosen = s.chosen[l];
        chosen.reserve(kM0 + 2);
        s.known = next_select_marks();
        s.known_epoch = select_epoch_;
        s.known_layer = l;
        select(l == 0 ? kM0 : kM, s, chosen.nodes, &chosen.dists, &chosen.states);
        s.known = nullptr;
        ep = std::min_element(s.furthest_first.begin(), s.furthest_first.end(), Nearer{ids_.data()})->node;
      }
    }

    // Commit: appends within reserved capacity only.
    const auto n = static_cast<std::uint32_t>(count_);
    data_.insert(data_.end(), q, q + dim_);
    if (with_norms) norms_.push_back(q_norm);
    if (coded_) {
      codes_.resize(count1 * dim_);
      code_rho_ = std::max(code_rho_, quantize(q, dim_, q_norm, 127.0, codes_.data() + count_ * dim_));
    }
    ids_.push_back(external_id);
    levels_.push_back(static_cast<std::uint8_t>(level));
    upper_at_.push_back(lists_up_.size());
    lists0_.emplace_back();
    lists_up_.resize(lists_up_.size() + level);
    count_ = count1;

    if (!entry_) {
      entry_ = n;
      top_level_ = level;
      return true;
    }
    // The marks of the last search, the one on layer 0.
    const VisitMarks layer0(marks_.data(), mark_dists_.data(), mark_epoch_);
    for (std::size_t l = linked_top + 1; l-- > 0;) {
      const std::size_t budget = l == 0 ? kM0 : kM;
      const Scratch::List& chosen = s.chosen[l];
      std::uint32_t* const own = links(n, l);
      own[0] = static_cast<std::uint32_t>(chosen.nodes.size());
      std::copy(chosen.nodes.begin(), chosen.nodes.end(), own + 1);
      std::copy(chosen.dists.begin(), chosen.dists.end(), list_dists(n, l));
      std::copy(chosen.states.begin(), chosen.states.end(), list_states(n, l));
      // The lists are all over memory: each is fetched two steps ahead, and the
      // marks of its members (read by a reselection) one step ahead.
      auto fetch_list = [&](std::size_t k) {
        if (k >= chosen.nodes.size()) return;
        const char* block = reinterpret_cast<const char*>(links(chosen.nodes[k], l));
        for (std::size_t b = 0; b < list_bytes(l); b += 64) prefetch(block + b);
      };
      auto fetch_marks = [&](std::size_t k) {
        if (l != 0 || k >= chosen.nodes.size()) return;
        const std::uint32_t* list = links(chosen.nodes[k], l);
        for (std::uint32_t j = 1; j <= list[0]; ++j) {
          prefetch(&marks_[list[j]]);
          prefetch(&mark_dists_[list[j]]);
        }
      };
      fetch_list(0);
      fetch_list(1);
      for (std::size_t k = 0; k < chosen.nodes.size(); ++k) {
        fetch_list(k + 2);
        fetch_marks(k + 1);
        const std::uint32_t e = chosen.nodes[k];
        std::uint32_t* const list = links(e, l);
        const std::uint32_t len = list[0];
        // The list keeps each member's distance from e. The search measured the
        // pair from the new node's side: the same value unless it is a NaN, whose
        // bits may depend on the side, so a NaN is measured again from e.
        float d = chosen.dists[k];
        if (std::isnan(d)) distances(vec(e), norm(e), &n, 1, &d);
        list[1 + len] = n;
        list_dists(e, l)[len] = d;
        list_states(e, l)[len] = kUnknown;
        list[0] = len + 1;
        // Overflow: reselect e's list from its members, e as the base.
        if (len + 1 > budget) reselect(e, l, budget, l == 0 ? &layer0 : nullptr, search_margin);
      }
    }
    if (level > top_level_) {
      entry_ = n;
      top_level_ = level;
    }
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<Candidate> HnswIndex::search(std::span<const float> query, std::size_t k,
                                         std::size_t ef) const {
  std::vector<Candidate> result;
  if (!entry_ || k == 0 || query.size() != dim_) return result;
  try {
    Scratch& s = *thread_scratch();
    s.size_lists(kM0 + 2, kMaxPending);
    const float* q = query.data();
    const float q_norm = query_norm(q);
    if (coded_) code_query(q, q_norm, s.query);
    std::uint32_t ep = *entry_;
    if (top_level_ > 0) ep = greedy_descend(q, q_norm, ep, top_level_, 1, s);
    s.visited.reset(4 * std::min(std::max(ef, k), count_));  // room for 4 x ef, never above every node
    search_layer(q, q_norm, ep, 0, std::max(ef, k), s.visited, s);
    auto& w = s.furthest_first;
    std::sort(w.begin(), w.end(), Nearer{ids_.data()});
    const std::size_t take = std::min(k, w.size());
    result.reserve(take);
    for (std::size_t i = 0; i < take; ++i) result.push_back(Candidate{w[i].node, ids_[w[i].node], w[i].dist});
    return result;
  } catch (...) {
    return {};
  }
}

}  // namespace ov::ann