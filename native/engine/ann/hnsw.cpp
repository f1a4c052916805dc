// HNSW construction, insertion, layer search and neighbour selection.
//
// Bit-exactness. Every distance follows one fixed sequence of single-precision
// roundings (hnsw.hpp). Compilers keep that sequence as long as they neither
// reassociate (no -ffast-math here) nor fuse a multiply into the following add, so
// contraction is switched off for this file whatever the build flags say. The
// vector kernels compute the very same roundings as the plain loops, only for
// several vectors at once (one lane per vector).
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "engine/ann/hnsw.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define OV_HNSW_X86 1
#if defined(__GNUC__) || defined(__clang__)
#define OV_HNSW_AVX 1
#endif
#endif

namespace ov::ann {

namespace {

constexpr std::size_t kBlock0 = HnswIndex::kM0 + 2;  // length + kM0 slots + one spare
constexpr std::size_t kBlockUp = HnswIndex::kM + 2;
constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// ---------------------------------------------------------------- kernel choice

std::atomic<std::uint8_t> g_kernels{static_cast<std::uint8_t>(HnswKernels::Best)};

enum class Isa : std::uint8_t { Plain, Sse2, Avx };

#if OV_HNSW_AVX
bool cpu_has_avx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
#endif

Isa active_isa() {
  const auto k = static_cast<HnswKernels>(g_kernels.load(std::memory_order_relaxed));
  if (k == HnswKernels::Portable) return Isa::Plain;
#if OV_HNSW_X86
#if OV_HNSW_AVX
  if (k == HnswKernels::Best && cpu_has_avx()) return Isa::Avx;
#endif
  return Isa::Sse2;
#else
  return Isa::Plain;
#endif
}

// ---------------------------------------------------------------- kernels

inline void prefetch(const void* p) {
#if OV_HNSW_X86
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#elif defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Node vectors come from all over memory: the lane kernels ask for the data two
// cache lines ahead of the one they read.
constexpr std::size_t kPrefetchAhead = 32;  // floats

// Sum of squared differences: eight partial sums over complete blocks, folded
// ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)), then the tail in order.
float squared_l2_plain(const float* a, const float* b, std::size_t n) {
  const std::size_t body = n / 8 * 8;
  float s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < body; i += 8) {
    for (std::size_t j = 0; j < 8; ++j) {
      const float d = a[i + j] - b[i + j];
      s[j] += d * d;
    }
  }
  float total = ((s[0] + s[4]) + (s[1] + s[5])) + ((s[2] + s[6]) + (s[3] + s[7]));
  for (std::size_t i = body; i < n; ++i) {
    const float d = a[i] - b[i];
    total += d * d;
  }
  return total;
}

#if OV_HNSW_X86
float squared_l2_sse(const float* a, const float* b, std::size_t n) {
  const std::size_t body = n / 8 * 8;
  __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();  // s0..s3, s4..s7
  for (std::size_t i = 0; i < body; i += 8) {
    const __m128 d0 = _mm_sub_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
    const __m128 d1 = _mm_sub_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4));
    lo = _mm_add_ps(lo, _mm_mul_ps(d0, d0));
    hi = _mm_add_ps(hi, _mm_mul_ps(d1, d1));
  }
  alignas(16) float t[4];
  _mm_store_ps(t, _mm_add_ps(lo, hi));  // s0+s4, s1+s5, s2+s6, s3+s7
  float total = (t[0] + t[1]) + (t[2] + t[3]);
  for (std::size_t i = body; i < n; ++i) {
    const float d = a[i] - b[i];
    total += d * d;
  }
  return total;
}
#endif

float squared_l2(const float* a, const float* b, std::size_t n) {
#if OV_HNSW_X86
  if (active_isa() != Isa::Plain) return squared_l2_sse(a, b, n);
#endif
  return squared_l2_plain(a, b, n);
}

// Sum of products, each added in element order.
float dot_serial(const float* a, const float* b, std::size_t n) {
  float s = 0.0f;
  for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

float norm_of(const float* a, std::size_t n) { return std::sqrt(dot_serial(a, a, n)); }

float cosine_finish(float dot, float norm_a, float norm_b) {
  const float d = norm_a * norm_b;
  return d > 0.0f ? 1.0f - dot / d : 1.0f;
}

// Several serial dot products at once. Lane k of a vector register follows one
// pair: the products of a block of elements (one multiply per pair) are
// transposed so that each lane receives its own products in element order, and
// each lane adds them one at a time — the same roundings as dot_serial.
//
// Pairs come in groups of kGroupLanes that share their left vector (one query
// against many nodes, or one candidate against several others), which halves the
// loads. Independent groups run interleaved so that their add chains overlap.
constexpr std::size_t kGroupLanes = 8;

#if OV_HNSW_X86
// Groups of four lanes; left[g] is shared by lanes 4g .. 4g + 3.
template <std::size_t Groups>
void dot_lanes_sse(const float* const* left, const float* const* right, std::size_t n, float* out) {
  __m128 acc[Groups];
  for (std::size_t g = 0; g < Groups; ++g) acc[g] = _mm_setzero_ps();
  const std::size_t body = n & ~std::size_t{3};
  for (std::size_t i = 0; i < body; i += 4) {
#pragma GCC unroll 4
    for (std::size_t g = 0; g < Groups; ++g) {
      const float* const* r = right + 4 * g;
      if ((i & 15) == 0) {
        for (std::size_t m = 0; m < 4; ++m) prefetch(r[m] + i + kPrefetchAhead);
      }
      const __m128 q = _mm_loadu_ps(left[g] + i);
      __m128 p[4];
      for (std::size_t m = 0; m < 4; ++m) p[m] = _mm_mul_ps(q, _mm_loadu_ps(r[m] + i));
      _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);  // p[j]: element i + j of each pair
      for (std::size_t j = 0; j < 4; ++j) acc[g] = _mm_add_ps(acc[g], p[j]);
    }
  }
  for (std::size_t g = 0; g < Groups; ++g) _mm_storeu_ps(out + 4 * g, acc[g]);
  for (std::size_t k = 0; body != n && k < 4 * Groups; ++k) {
    float s = out[k];
    for (std::size_t i = body; i < n; ++i) s += left[k / 4][i] * right[k][i];
    out[k] = s;
  }
}

#if OV_HNSW_AVX
// Groups of eight lanes, blocks of eight elements (an 8 x 8 transpose). Compiled
// for AVX whatever the build's baseline; called only when the CPU has it.
template <std::size_t Groups>
__attribute__((target("avx"))) void dot_lanes_avx(const float* const* left, const float* const* right,
                                                  std::size_t n, float* out) {
  __m256 acc[Groups];
  for (std::size_t g = 0; g < Groups; ++g) acc[g] = _mm256_setzero_ps();
  const std::size_t body = n & ~std::size_t{7};
  for (std::size_t i = 0; i < body; i += 8) {
#pragma GCC unroll 4
    for (std::size_t g = 0; g < Groups; ++g) {
      const float* const* r = right + 8 * g;
      if ((i & 15) == 0) {
        for (std::size_t m = 0; m < 8; ++m) prefetch(r[m] + i + kPrefetchAhead);
      }
      const __m256 q = _mm256_loadu_ps(left[g] + i);
      __m256 p[8];
      for (std::size_t m = 0; m < 8; ++m) p[m] = _mm256_mul_ps(q, _mm256_loadu_ps(r[m] + i));
      // Per 128-bit half: t0 = p0[0] p1[0] p0[1] p1[1], t1 = p0[2] p1[2] p0[3] p1[3], ...
      const __m256 t0 = _mm256_unpacklo_ps(p[0], p[1]), t1 = _mm256_unpackhi_ps(p[0], p[1]);
      const __m256 t2 = _mm256_unpacklo_ps(p[2], p[3]), t3 = _mm256_unpackhi_ps(p[2], p[3]);
      const __m256 t4 = _mm256_unpacklo_ps(p[4], p[5]), t5 = _mm256_unpackhi_ps(p[4], p[5]);
      const __m256 t6 = _mm256_unpacklo_ps(p[6], p[7]), t7 = _mm256_unpackhi_ps(p[6], p[7]);
      // u0: elements 0 | 4 of pairs 0..3, u1: 1 | 5, u2: 2 | 6, u3: 3 | 7; u4..u7 for pairs 4..7.
      const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
      const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
      const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
      const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
      __m256 x = acc[g];
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u0, u4, 0x20));  // element i
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u1, u5, 0x20));
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u2, u6, 0x20));
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u3, u7, 0x20));
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u0, u4, 0x31));  // element i + 4
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u1, u5, 0x31));
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u2, u6, 0x31));
      x = _mm256_add_ps(x, _mm256_permute2f128_ps(u3, u7, 0x31));
      acc[g] = x;
    }
  }
  for (std::size_t g = 0; g < Groups; ++g) _mm256_storeu_ps(out + 8 * g, acc[g]);
  for (std::size_t k = 0; body != n && k < 8 * Groups; ++k) {
    float s = out[k];
    for (std::size_t i = body; i < n; ++i) s += left[k / 8][i] * right[k][i];
    out[k] = s;
  }
}
#endif
#endif  // OV_HNSW_X86

// For g < groups and j < kGroupLanes: out[kGroupLanes * g + j] =
// dot_serial(left[g], right[kGroupLanes * g + j], n). Every lane must name a
// vector (callers repeat one to fill a group).
void group_dots(const float* const* left, const float* const* right, std::size_t groups, std::size_t n,
                float* out) {
  switch (active_isa()) {
#if OV_HNSW_AVX
    case Isa::Avx:
      for (std::size_t g = 0; g < groups; g += 4) {
        const std::size_t take = std::min<std::size_t>(4, groups - g);
        const float* const* l = left + g;
        const float* const* r = right + kGroupLanes * g;
        float* o = out + kGroupLanes * g;
        switch (take) {
          case 1: dot_lanes_avx<1>(l, r, n, o); break;
          case 2: dot_lanes_avx<2>(l, r, n, o); break;
          case 3: dot_lanes_avx<3>(l, r, n, o); break;
          default: dot_lanes_avx<4>(l, r, n, o); break;
        }
      }
      return;
#endif
#if OV_HNSW_X86
    case Isa::Sse2:
      // Each group of eight lanes is two groups of four with the same left vector.
      for (std::size_t g = 0; g < groups; g += 2) {
        const float* l[4] = {left[g], left[g], left[std::min(g + 1, groups - 1)],
                             left[std::min(g + 1, groups - 1)]};
        const float* const* r = right + kGroupLanes * g;
        float* o = out + kGroupLanes * g;
        if (g + 1 < groups) dot_lanes_sse<4>(l, r, n, o);
        else dot_lanes_sse<2>(l, r, n, o);
      }
      return;
#endif
    default:
      for (std::size_t k = 0; k < groups * kGroupLanes; ++k) {
        out[k] = dot_serial(left[k / kGroupLanes], right[k], n);
      }
  }
}

// ---------------------------------------------------------------- order

// Orders distances: IEEE total order for numbers (-0.0 before +0.0), every NaN
// after every number, NaNs among themselves by their raw bits.
inline std::uint64_t distance_key(float d) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(d);
  if ((b & 0x7FFFFFFFu) > 0x7F800000u) return (std::uint64_t{1} << 32) | b;  // NaN
  return (b & 0x80000000u) ? static_cast<std::uint32_t>(~b) : (b | 0x80000000u);
}

struct Entry {
  std::uint64_t key;  // distance_key(dist)
  std::uint64_t id;
  std::uint32_t node;
  float dist;
};

inline Entry make_entry(float dist, std::uint64_t id, std::uint32_t node) {
  return Entry{distance_key(dist), id, node, dist};
}

inline bool entry_less(const Entry& a, const Entry& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.id != b.id) return a.id < b.id;
  return a.node < b.node;
}

struct Nearer {  // max-heap on this is a furthest-first heap
  bool operator()(const Entry& a, const Entry& b) const { return entry_less(a, b); }
};
struct Further {  // max-heap on this is a nearest-first heap
  bool operator()(const Entry& a, const Entry& b) const { return entry_less(b, a); }
};

// ---------------------------------------------------------------- visited set

// Open addressing over node indices; kNoNode marks an empty slot. A reset sizes
// the table for the expected number of entries (clearing only that much of the
// reused buffer); it doubles at half load.
class VisitedSet {
 public:
  void reset(std::size_t expected) {
    std::size_t cap = 16;
    while (cap < 2 * expected) cap *= 2;
    use(cap);
  }
  // True when `v` was not in the set (and is now).
  bool insert(std::uint32_t v) {
    if (2 * (count_ + 1) > mask_ + 1) grow();
    std::uint32_t* slots = slots_.data();
    std::size_t i = slot_of(v);
    while (true) {
      const std::uint32_t s = slots[i];
      if (s == v) return false;
      if (s == kNoNode) {
        slots[i] = v;
        ++count_;
        return true;
      }
      i = (i + 1) & mask_;
    }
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

bool mul_fits(std::size_t a, std::size_t b, std::size_t limit) { return a == 0 || b <= limit / a; }

// Makes room for `needed` elements without changing contents: geometric growth,
// never beyond max_size. Throws std::bad_alloc when memory is short.
template <class T>
bool ensure_capacity(std::vector<T>& v, std::size_t needed) {
  if (needed <= v.capacity()) return true;
  if (needed > v.max_size()) return false;
  const std::size_t cap = v.capacity() > v.max_size() / 2 ? v.max_size() : v.capacity() * 2;
  v.reserve(std::max(cap, needed));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- public helpers

float hnsw_distance(Metric metric, std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size()) return std::numeric_limits<float>::quiet_NaN();
  const std::size_t n = a.size();
  switch (metric) {
    case Metric::SquaredL2:
      return squared_l2(a.data(), b.data(), n);
    case Metric::Cosine: {
      float dot = 0.0f, na = 0.0f, nb = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        dot += a[i] * b[i];
        na += a[i] * a[i];
        nb += b[i] * b[i];
      }
      return cosine_finish(dot, std::sqrt(na), std::sqrt(nb));
    }
    case Metric::NegativeDot:
      return -dot_serial(a.data(), b.data(), n);
  }
  return std::numeric_limits<float>::quiet_NaN();
}

bool candidate_less(const Candidate& a, const Candidate& b) {
  const std::uint64_t ka = distance_key(a.distance), kb = distance_key(b.distance);
  if (ka != kb) return ka < kb;
  if (a.id != b.id) return a.id < b.id;
  return a.node < b.node;
}

void hnsw_set_kernels(HnswKernels kernels) {
  g_kernels.store(static_cast<std::uint8_t>(kernels), std::memory_order_relaxed);
}

HnswKernels hnsw_kernels() { return static_cast<HnswKernels>(g_kernels.load(std::memory_order_relaxed)); }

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

// ---------------------------------------------------------------- scratch

// Working memory of one insert or search. Thread-local, so concurrent readers
// never share it; the capacity stays for the next call.
struct HnswIndex::Scratch {
  VisitedSet visited;
  std::vector<Entry> nearest_first;   // C: heap, nearest on top
  std::vector<Entry> furthest_first;  // W: heap, furthest on top
  std::vector<std::uint32_t> fresh;   // unvisited neighbours of the node being expanded
  std::vector<float> dists;
  std::vector<Entry> cand;            // selection input
  std::vector<std::uint32_t> discarded;
  std::vector<std::uint8_t> rejected;
  std::vector<std::uint32_t> chosen[kMaxLevel + 1];  // insert: selection per layer
  std::vector<std::uint32_t> rebuilt;

  void reserve_selection(std::size_t n) {
    if (discarded.capacity() < n) discarded.reserve(n);
    if (rejected.capacity() < n) rejected.reserve(n);
  }
  void size_lists(std::size_t n) {
    if (fresh.size() < n) fresh.resize(n);
    if (dists.size() < n) dists.resize(n);
  }
};

HnswIndex::Scratch* HnswIndex::thread_scratch() {
  static thread_local Scratch scratch;
  return &scratch;
}

// ---------------------------------------------------------------- index

HnswIndex::HnswIndex(std::size_t dim, Metric metric) : dim_(dim), metric_(metric) {}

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

std::uint32_t* HnswIndex::links(std::uint32_t node, std::size_t layer) {
  if (layer == 0) return links0_.data() + static_cast<std::size_t>(node) * kBlock0;
  return upper_.data() + upper_at_[node] + (layer - 1) * kBlockUp;
}

const std::uint32_t* HnswIndex::links(std::uint32_t node, std::size_t layer) const {
  if (layer == 0) return links0_.data() + static_cast<std::size_t>(node) * kBlock0;
  return upper_.data() + upper_at_[node] + (layer - 1) * kBlockUp;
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

// The layer search: W (s.furthest_first, a heap) ends up with the ef nearest
// nodes found from ep on `layer`.
void HnswIndex::search_layer(const float* q, float q_norm, std::uint32_t ep, std::size_t layer,
                             std::size_t ef, Scratch& s) const {
  auto& c = s.nearest_first;
  auto& w = s.furthest_first;
  c.clear();
  w.clear();
  s.visited.reset(4 * std::min(ef, count_));  // room for 4 x ef, but never more than every node
  s.visited.insert(ep);
  float ep_d;
  distances(q, q_norm, &ep, 1, &ep_d);
  const Entry first = make_entry(ep_d, ids_[ep], ep);
  c.push_back(first);
  w.push_back(first);
  std::uint32_t* fresh = s.fresh.data();
  float* d = s.dists.data();
  while (!c.empty()) {
    std::pop_heap(c.begin(), c.end(), Further{});
    const Entry cur = c.back();
    c.pop_back();
    if (w.size() >= ef && w.front().dist < cur.dist) break;
    const std::uint32_t* block = links(cur.node, layer);
    const std::uint32_t n = block[0];
    std::size_t m = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t e = block[1 + k];
      if (s.visited.insert(e)) {
        prefetch(vec(e));  // the first two lines; the kernel fetches ahead from there
        if (dim_ > 16) prefetch(vec(e) + 16);  // (no pointer past a short or empty vector)
        fresh[m++] = e;
      }
    }
    if (m > 0) distances(q, q_norm, fresh, m, d);
    for (std::size_t k = 0; k < m; ++k) {
      // The external id only matters when the distance keys tie with W's furthest
      // or the node joins the sets, so it is loaded only then.
      const std::uint64_t key = distance_key(d[k]);
      if (w.size() >= ef) {
        const Entry& far = w.front();
        if (key > far.key) continue;
        if (key == far.key) {
          const std::uint64_t id = ids_[fresh[k]];
          if (id > far.id || (id == far.id && fresh[k] > far.node)) continue;
        }
      }
      const Entry e{key, ids_[fresh[k]], fresh[k], d[k]};
      c.push_back(e);
      std::push_heap(c.begin(), c.end(), Further{});
      w.push_back(e);
      std::push_heap(w.begin(), w.end(), Nearer{});
      if (w.size() > ef) {
        std::pop_heap(w.begin(), w.end(), Nearer{});
        w.pop_back();
      }
    }
    if (!c.empty()) prefetch(links(c.front().node, layer));  // the next one to expand
  }
}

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
// the selected node indices go to `out`. Allocates nothing when `out`,
// s.discarded and s.rejected have room for s.cand.size() entries.
//
// The outcome is the plain walk's: in candidate order, a candidate is accepted
// when it is strictly nearer the base than to every candidate accepted before it,
// the walk ends once `budget` are accepted, and the rejected ones fill up in
// order. The comparisons are gathered per chunk of candidates so that many run at
// once: first each candidate of the chunk against everything accepted before
// the chunk (eight accepted ones at a time; a candidate that fails one is not
// compared any further), then every surviving pair inside the chunk; the chunk is
// then walked with all the comparisons it can need at hand.
void HnswIndex::select(std::size_t budget, Scratch& s, std::vector<std::uint32_t>& out) const {
  out.clear();
  s.discarded.clear();
  std::sort(s.cand.begin(), s.cand.end(), entry_less);
  const Entry* cand = s.cand.data();
  const std::size_t total = s.cand.size();
  s.rejected.assign(total, 0);
  std::uint8_t* rejected = s.rejected.data();
  constexpr std::size_t kChunk = 16, kSlice = kGroupLanes;
  bool inner[kChunk][kChunk];
  std::uint32_t live[kChunk];
  for (std::size_t i0 = 0; i0 < total && out.size() < budget; i0 += kChunk) {
    const std::size_t i1 = std::min(total, i0 + kChunk);
    const std::size_t before = out.size();
    // Against the candidates accepted before this chunk.
    auto reject_on_fail = [&](std::uint32_t i, std::uint32_t, bool below) {
      if (!below) rejected[i] = 1;
    };
    PairBatch<decltype(reject_on_fail)> outer(*this, cand, reject_on_fail);
    for (std::size_t t0 = 0; t0 < before; t0 += kSlice) {
      const std::size_t t1 = std::min(before, t0 + kSlice);
      for (std::size_t i = i0; i < i1; ++i) {
        if (rejected[i]) continue;
        outer.row(static_cast<std::uint32_t>(i));
        for (std::size_t t = t0; t < t1; ++t) outer.add(0, out[t]);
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
      for (std::size_t a = 0; accept && a < n_accepted; ++a) accept = inner[i - i0][accepted_here[a] - i0];
      if (accept) {
        accepted_here[n_accepted++] = i;
        out.push_back(cand[i].node);
      } else {
        s.discarded.push_back(cand[i].node);
      }
    }
  }
  for (std::size_t i = 0; i < s.discarded.size() && out.size() < budget; ++i) {
    out.push_back(s.discarded[i]);
  }
}

bool HnswIndex::select_neighbors(std::span<const Candidate> candidates, std::size_t budget,
                                 std::vector<std::uint64_t>& out) const {
  out.clear();
  try {
    for (const Candidate& c : candidates) {
      if (c.node >= count_) return false;
    }
    Scratch* s = thread_scratch();
    s->cand.clear();
    s->cand.reserve(candidates.size());
    for (const Candidate& c : candidates) {
      s->cand.push_back(make_entry(c.distance, c.id, static_cast<std::uint32_t>(c.node)));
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

bool HnswIndex::insert(std::uint64_t external_id, std::span<const float> vector) {
  if (vector.size() != dim_) return false;  // vector length must equal dim
  if (count_ >= kMaxNodes) return false;
  const std::size_t level = hnsw_level(kSeed, external_id);
  const std::size_t n_max = std::numeric_limits<std::size_t>::max();
  const std::size_t count1 = count_ + 1;
  if (!mul_fits(count1, dim_, n_max) || !mul_fits(count1, kBlock0, n_max)) return false;
  if (upper_.size() > n_max - level * kBlockUp) return false;
  const float* q = vector.data();
  const bool with_norms = metric_ == Metric::Cosine;

  try {
    // Room first: nothing below may fail once the index starts changing.
    if (!ensure_capacity(data_, count1 * dim_) || !ensure_capacity(ids_, count1) ||
        !ensure_capacity(levels_, count1) || !ensure_capacity(upper_at_, count1) ||
        !ensure_capacity(links0_, count1 * kBlock0) ||
        !ensure_capacity(upper_, upper_.size() + level * kBlockUp) ||
        (with_norms && !ensure_capacity(norms_, count1))) {
      return false;
    }
    Scratch& s = *thread_scratch();
    s.size_lists(kM0 + 2);
    if (s.cand.capacity() < kEfConstruction + 1) s.cand.reserve(kEfConstruction + 1);
    s.reserve_selection(kEfConstruction + 1);
    if (s.rebuilt.capacity() < kM0 + 2) s.rebuilt.reserve(kM0 + 2);
    const float q_norm = query_norm(q);

    // Read-only part: each layer's search reads only that layer's lists, so all
    // searches and selections can run before any list changes.
    const std::size_t linked_top = entry_ ? std::min(top_level_, level) : 0;
    if (entry_) {
      std::uint32_t ep = *entry_;
      if (top_level_ > level) ep = greedy_descend(q, q_norm, ep, top_level_, level + 1, s);
      for (std::size_t l = linked_top + 1; l-- > 0;) {
        search_layer(q, q_norm, ep, l, kEfConstruction, s);
        s.cand.assign(s.furthest_first.begin(), s.furthest_first.end());
        if (s.chosen[l].capacity() < kM0 + 2) s.chosen[l].reserve(kM0 + 2);
        select(l == 0 ? kM0 : kM, s, s.chosen[l]);
        ep = std::min_element(s.furthest_first.begin(), s.furthest_first.end(), entry_less)->node;
      }
    }

    // Commit: appends within reserved capacity only.
    const auto n = static_cast<std::uint32_t>(count_);
    data_.insert(data_.end(), q, q + dim_);
    if (with_norms) norms_.push_back(q_norm);
    ids_.push_back(external_id);
    levels_.push_back(static_cast<std::uint8_t>(level));
    upper_at_.push_back(upper_.size());
    links0_.resize(links0_.size() + kBlock0, 0);
    upper_.resize(upper_.size() + level * kBlockUp, 0);
    count_ = count1;

    if (!entry_) {
      entry_ = n;
      top_level_ = level;
      return true;
    }
    for (std::size_t l = linked_top + 1; l-- > 0;) {
      const std::size_t budget = l == 0 ? kM0 : kM;
      const std::vector<std::uint32_t>& chosen = s.chosen[l];
      std::uint32_t* own = links(n, l);
      own[0] = static_cast<std::uint32_t>(chosen.size());
      std::copy(chosen.begin(), chosen.end(), own + 1);
      for (std::uint32_t e : chosen) {
        std::uint32_t* block = links(e, l);
        block[1 + block[0]] = n;
        ++block[0];
        if (block[0] <= budget) continue;
        // Overflow: reselect e's list from its members, e as the base.
        const std::size_t len = block[0];
        distances(vec(e), norm(e), block + 1, len, s.dists.data());
        s.cand.clear();
        for (std::size_t k = 0; k < len; ++k) {
          s.cand.push_back(make_entry(s.dists[k], ids_[block[1 + k]], block[1 + k]));
        }
        select(budget, s, s.rebuilt);
        block[0] = static_cast<std::uint32_t>(s.rebuilt.size());
        std::copy(s.rebuilt.begin(), s.rebuilt.end(), block + 1);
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
    s.size_lists(kM0 + 2);
    const float* q = query.data();
    const float q_norm = query_norm(q);
    std::uint32_t ep = *entry_;
    if (top_level_ > 0) ep = greedy_descend(q, q_norm, ep, top_level_, 1, s);
    search_layer(q, q_norm, ep, 0, std::max(ef, k), s);
    auto& w = s.furthest_first;
    std::sort(w.begin(), w.end(), entry_less);
    const std::size_t take = std::min(k, w.size());
    result.reserve(take);
    for (std::size_t i = 0; i < take; ++i) result.push_back(Candidate{w[i].node, w[i].id, w[i].dist});
    return result;
  } catch (...) {
    return {};
  }
}

}  // namespace ov::ann
