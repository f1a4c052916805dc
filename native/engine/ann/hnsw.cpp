// HNSW construction, insertion, layer search and neighbour selection.
//
// Bit-exactness. Every distance follows one fixed sequence of single-precision
// roundings (hnsw.hpp). Compilers keep that sequence as long as they neither
// reassociate (no -ffast-math here) nor fuse a multiply into the following add, so
// contraction is switched off for this file whatever the build flags say. The
// vector kernels compute the very same roundings as the plain loops, only for
// several vectors at once (one lane per vector).
//
// Speed without changing a bit. The serial sums of the cosine and dot metrics
// cannot be vectorised along a vector, so most comparisons are first decided by
// an estimate: a dot product summed in any order differs from the serial one by
// at most a bound that follows from the vectors' norms (Higham, "Accuracy and
// Stability of Numerical Algorithms", 3.1). When the bound shows how the exact
// comparison comes out, the exact distance is not needed; otherwise it is
// computed. Every decision — and every distance kept — is the exact one.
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
bool cpu_has_fma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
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

// ---------------------------------------------------------------- exact kernels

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

// Several serial dot products at once. Lane k of a vector register follows pair k:
// the products of a block of elements (one multiply per pair) are transposed so
// that each lane receives its own products in element order, and each lane adds
// them one at a time — the same roundings as dot_serial. Independent groups of
// lanes run interleaved so that their add chains overlap. `Shared` marks calls
// whose left vectors are all a[0] (one query against many nodes).
#if OV_HNSW_X86
template <std::size_t Groups, bool Shared>
void dot_lanes_sse(const float* const* a, const float* const* b, std::size_t n, float* out) {
  __m128 acc[Groups];
  for (std::size_t g = 0; g < Groups; ++g) acc[g] = _mm_setzero_ps();
  const std::size_t body = n & ~std::size_t{3};
  for (std::size_t i = 0; i < body; i += 4) {
    const __m128 q = _mm_loadu_ps(a[0] + i);
    for (std::size_t g = 0; g < Groups; ++g) {
      const float* const* ag = a + 4 * g;
      const float* const* bg = b + 4 * g;
      __m128 p[4];
      for (std::size_t m = 0; m < 4; ++m) {
        p[m] = _mm_mul_ps(Shared ? q : _mm_loadu_ps(ag[m] + i), _mm_loadu_ps(bg[m] + i));
      }
      _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);  // p[j]: element i + j of each pair
      for (std::size_t j = 0; j < 4; ++j) acc[g] = _mm_add_ps(acc[g], p[j]);
    }
  }
  for (std::size_t g = 0; g < Groups; ++g) _mm_storeu_ps(out + 4 * g, acc[g]);
  for (std::size_t k = 0; body != n && k < 4 * Groups; ++k) {
    float s = out[k];
    for (std::size_t i = body; i < n; ++i) s += a[Shared ? 0 : k][i] * b[k][i];
    out[k] = s;
  }
}

#if OV_HNSW_AVX
// Eight lanes, blocks of eight elements (an 8 x 8 transpose). Compiled for AVX
// whatever the build's baseline; called only when the CPU has it.
template <std::size_t Groups, bool Shared>
__attribute__((target("avx"))) void dot_lanes_avx(const float* const* a, const float* const* b,
                                                  std::size_t n, float* out) {
  __m256 acc[Groups];
  for (std::size_t g = 0; g < Groups; ++g) acc[g] = _mm256_setzero_ps();
  const std::size_t body = n & ~std::size_t{7};
  for (std::size_t i = 0; i < body; i += 8) {
    const __m256 q = _mm256_loadu_ps(a[0] + i);
    for (std::size_t g = 0; g < Groups; ++g) {
      const float* const* ag = a + 8 * g;
      const float* const* bg = b + 8 * g;
      __m256 p[8];
      for (std::size_t m = 0; m < 8; ++m) {
        p[m] = _mm256_mul_ps(Shared ? q : _mm256_loadu_ps(ag[m] + i), _mm256_loadu_ps(bg[m] + i));
      }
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
    for (std::size_t i = body; i < n; ++i) s += a[Shared ? 0 : k][i] * b[k][i];
    out[k] = s;
  }
}
#endif

// Runs `count` pairs through a kernel of `Lanes` lanes per group: full passes of
// four groups, then the rest in one pass whose spare lanes repeat the last pair.
template <std::size_t Lanes, bool Shared, bool Avx>
void dot_passes(const float* const* a, const float* const* b, std::size_t count, std::size_t n,
                float* out) {
  auto run = [&](std::size_t groups, const float* const* pa, const float* const* pb, float* res) {
#if OV_HNSW_AVX
    if constexpr (Avx) {
      switch (groups) {
        case 1: return dot_lanes_avx<1, Shared>(pa, pb, n, res);
        case 2: return dot_lanes_avx<2, Shared>(pa, pb, n, res);
        case 3: return dot_lanes_avx<3, Shared>(pa, pb, n, res);
        default: return dot_lanes_avx<4, Shared>(pa, pb, n, res);
      }
    }
#endif
    switch (groups) {
      case 1: return dot_lanes_sse<1, Shared>(pa, pb, n, res);
      case 2: return dot_lanes_sse<2, Shared>(pa, pb, n, res);
      case 3: return dot_lanes_sse<3, Shared>(pa, pb, n, res);
      default: return dot_lanes_sse<4, Shared>(pa, pb, n, res);
    }
  };
  constexpr std::size_t kPass = 4 * Lanes;
  std::size_t k = 0;
  for (; k + kPass <= count; k += kPass) run(4, a + k, b + k, out + k);
  if (k == count) return;
  const float* pa[kPass];
  const float* pb[kPass];
  float res[kPass];
  const std::size_t rest = count - k, groups = (rest + Lanes - 1) / Lanes;
  for (std::size_t j = 0; j < groups * Lanes; ++j) {
    pa[j] = a[Shared ? k : k + std::min(j, rest - 1)];
    pb[j] = b[k + std::min(j, rest - 1)];
  }
  run(groups, pa, pb, res);
  std::copy(res, res + rest, out + k);
}
#endif  // OV_HNSW_X86

// out[k] = dot_serial(a[k], b[k], n) for k < count; `Shared`: every a[k] is a[0]
// (only a[0] is read).
template <bool Shared>
void exact_dots(const float* const* a, const float* const* b, std::size_t count, std::size_t n,
                float* out) {
  switch (active_isa()) {
#if OV_HNSW_AVX
    case Isa::Avx: return dot_passes<8, Shared, true>(a, b, count, n, out);
#endif
#if OV_HNSW_X86
    case Isa::Sse2: return dot_passes<4, Shared, false>(a, b, count, n, out);
#endif
    default:
      for (std::size_t k = 0; k < count; ++k) out[k] = dot_serial(a[Shared ? 0 : k], b[k], n);
  }
}

// ---------------------------------------------------------------- estimates

// Dot products summed in whatever order is fastest. No product passes through
// more than n + 16 roundings (its own, the accumulations, the final folds), the
// depth the error bound of HnswIndex assumes.
float dot_estimate_plain(const float* a, const float* b, std::size_t n) {
  float s[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (std::size_t j = 0; j < 4; ++j) s[j] += a[i + j] * b[i + j];
  }
  float total = (s[0] + s[1]) + (s[2] + s[3]);
  for (; i < n; ++i) total += a[i] * b[i];
  return total;
}

#if OV_HNSW_X86
float dot_estimate_sse(const float* a, const float* b, std::size_t n) {
  __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
  }
  alignas(16) float t[4];
  _mm_store_ps(t, _mm_add_ps(s0, s1));
  float total = (t[0] + t[1]) + (t[2] + t[3]);
  for (; i < n; ++i) total += a[i] * b[i];
  return total;
}
#endif

#if OV_HNSW_AVX
__attribute__((target("avx2,fma"))) float dot_estimate_fma(const float* a, const float* b, std::size_t n) {
  __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
  __m256 s2 = _mm256_setzero_ps(), s3 = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
    s2 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 16), _mm256_loadu_ps(b + i + 16), s2);
    s3 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 24), _mm256_loadu_ps(b + i + 24), s3);
  }
  for (; i + 8 <= n; i += 8) s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
  const __m256 s = _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
  __m128 h = _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
  h = _mm_add_ps(h, _mm_movehl_ps(h, h));
  h = _mm_add_ss(h, _mm_shuffle_ps(h, h, 1));
  float total = _mm_cvtss_f32(h);
  for (; i < n; ++i) total += a[i] * b[i];
  return total;
}
#endif

// out[k] ~ dot(a[Shared ? 0 : k], b[k]) within the bound.
template <bool Shared>
void estimate_dots(const float* const* a, const float* const* b, std::size_t count, std::size_t n,
                   float* out) {
  switch (active_isa()) {
#if OV_HNSW_AVX
    case Isa::Avx:
      if (cpu_has_fma()) {
        for (std::size_t k = 0; k < count; ++k) out[k] = dot_estimate_fma(a[Shared ? 0 : k], b[k], n);
        return;
      }
      [[fallthrough]];
#endif
#if OV_HNSW_X86
    case Isa::Sse2:
      for (std::size_t k = 0; k < count; ++k) out[k] = dot_estimate_sse(a[Shared ? 0 : k], b[k], n);
      return;
#endif
    default:
      for (std::size_t k = 0; k < count; ++k) out[k] = dot_estimate_plain(a[Shared ? 0 : k], b[k], n);
  }
}

// The float nearest below / above a double.
float float_below(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
float float_above(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

inline void prefetch(const void* p) {
#if OV_HNSW_X86
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#elif defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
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

// Open addressing over node indices; kNoNode marks an empty slot. Starts with room
// for the expected number of entries and doubles at half load.
class VisitedSet {
 public:
  void reset(std::size_t expected) {
    std::size_t cap = 16;
    while (cap < 2 * expected) cap *= 2;
    if (slots_.size() < cap) slots_.assign(cap, kNoNode);
    else std::fill(slots_.begin(), slots_.end(), kNoNode);
    mask_ = slots_.size() - 1;
    shift_ = 64 - std::countr_zero(slots_.size());
    count_ = 0;
  }
  // True when `v` was not in the set (and is now).
  bool insert(std::uint32_t v) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t i = slot_of(v);
    while (true) {
      const std::uint32_t s = slots_[i];
      if (s == v) return false;
      if (s == kNoNode) {
        slots_[i] = v;
        ++count_;
        return true;
      }
      i = (i + 1) & mask_;
    }
  }

 private:
  std::size_t slot_of(std::uint32_t v) const {
    return static_cast<std::size_t>((std::uint64_t{v} * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void grow() {
    std::vector<std::uint32_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, kNoNode);
    mask_ = slots_.size() - 1;
    shift_ = 64 - std::countr_zero(slots_.size());
    for (std::uint32_t v : old) {
      if (v == kNoNode) continue;
      std::size_t i = slot_of(v);
      while (slots_[i] != kNoNode) i = (i + 1) & mask_;
      slots_[i] = v;
    }
  }

  std::vector<std::uint32_t> slots_;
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

HnswIndex::HnswIndex(std::size_t dim, Metric metric) : dim_(dim), metric_(metric) {
  // |serial - estimate| <= 2 gamma sum|a_i b_i| + underflow, gamma = k u / (1 - k u)
  // for products passing through at most k = dim + 16 roundings, u = 2^-24. The
  // stored norms are themselves rounded serial sums: |a| <= (na + tiny) /
  // ((1 - u) sqrt(1 - gamma)), with tiny covering squares lost to underflow.
  const double u = std::ldexp(1.0, -24);
  const double depth = static_cast<double>(dim) + 16.0;
  if (metric != Metric::SquaredL2 && depth * u < 0.01) {
    const double gamma = depth * u / (1.0 - depth * u);
    err_rel_ = 2.0 * gamma / ((1.0 - u) * (1.0 - u) * (1.0 - gamma)) * 1.01;
    err_abs_ = depth * std::ldexp(1.0, -148);
    err_tiny_ = std::sqrt(depth) * std::ldexp(1.0, -74);
    bounded_ = true;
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

std::uint32_t* HnswIndex::links(std::uint32_t node, std::size_t layer) {
  if (layer == 0) return links0_.data() + static_cast<std::size_t>(node) * kBlock0;
  return upper_.data() + upper_at_[node] + (layer - 1) * kBlockUp;
}

const std::uint32_t* HnswIndex::links(std::uint32_t node, std::size_t layer) const {
  if (layer == 0) return links0_.data() + static_cast<std::size_t>(node) * kBlock0;
  return upper_.data() + upper_at_[node] + (layer - 1) * kBlockUp;
}

float HnswIndex::query_norm(const float* q) const {
  return metric_ == Metric::SquaredL2 ? 0.0f : norm_of(q, dim_);
}

// out[k] = distance from q (whose norm is q_norm) to nodes[k].
void HnswIndex::distances(const float* q, float q_norm, const std::uint32_t* nodes,
                          std::size_t count, float* out) const {
  if (metric_ == Metric::SquaredL2) {
    for (std::size_t k = 0; k < count; ++k) out[k] = squared_l2(q, vec(nodes[k]), dim_);
    return;
  }
  constexpr std::size_t kChunk = 32;
  const float* xs[kChunk];
  for (std::size_t at = 0; at < count; at += kChunk) {
    const std::size_t take = std::min(kChunk, count - at);
    for (std::size_t k = 0; k < take; ++k) xs[k] = vec(nodes[at + k]);
    exact_dots<true>(&q, xs, take, dim_, out + at);
  }
  if (metric_ == Metric::Cosine) {
    for (std::size_t k = 0; k < count; ++k) out[k] = cosine_finish(out[k], q_norm, norms_[nodes[k]]);
  } else {
    for (std::size_t k = 0; k < count; ++k) out[k] = -out[k];
  }
}

// out[k] = distance between nodes a[k] and b[k], for count <= kMaxPairs.
void HnswIndex::pair_distances(const std::uint32_t* a, const std::uint32_t* b, std::size_t count,
                               float* out) const {
  if (metric_ == Metric::SquaredL2) {
    for (std::size_t k = 0; k < count; ++k) out[k] = squared_l2(vec(a[k]), vec(b[k]), dim_);
    return;
  }
  const float* as[kMaxPairs];
  const float* bs[kMaxPairs];
  for (std::size_t k = 0; k < count; ++k) {
    as[k] = vec(a[k]);
    bs[k] = vec(b[k]);
  }
  exact_dots<false>(as, bs, count, dim_, out);
  if (metric_ == Metric::Cosine) {
    for (std::size_t k = 0; k < count; ++k) out[k] = cosine_finish(out[k], norms_[a[k]], norms_[b[k]]);
  } else {
    for (std::size_t k = 0; k < count; ++k) out[k] = -out[k];
  }
}

// [lo, hi] holds the exact distance between vectors of norms norm_a and norm_b
// whose dot product was estimated as `estimate`. False when no bound is known.
bool HnswIndex::bounds(float estimate, float norm_a, float norm_b, float& lo, float& hi) const {
  if (!bounded_ || !std::isfinite(estimate) || !std::isfinite(norm_a) || !std::isfinite(norm_b)) {
    return false;
  }
  const double magnitude = (double{norm_a} + err_tiny_) * (double{norm_b} + err_tiny_);
  // Below this no partial sum can overflow, in either summation.
  if (!(magnitude <= 1e36)) return false;
  const double err = err_rel_ * magnitude + err_abs_;
  const float dot_lo = float_below(double{estimate} - err);
  const float dot_hi = float_above(double{estimate} + err);
  if (metric_ == Metric::Cosine) {
    // 1 - dot / d with the same d as the exact computation: monotone in dot.
    lo = cosine_finish(dot_hi, norm_a, norm_b);
    hi = cosine_finish(dot_lo, norm_a, norm_b);
  } else {
    lo = -dot_hi;
    hi = -dot_lo;
  }
  return true;
}

// Drops from nodes[0 .. count) (keeping the order of the rest) those whose exact
// distance to q is certainly above `limit` (not NaN); returns how many remain.
std::size_t HnswIndex::keep_possible_below(const float* q, float q_norm, float limit,
                                           std::uint32_t* nodes, std::size_t count) const {
  constexpr std::size_t kChunk = 32;
  const float* xs[kChunk];
  float est[kChunk];
  std::size_t kept = 0;
  for (std::size_t at = 0; at < count; at += kChunk) {
    const std::size_t take = std::min(kChunk, count - at);
    for (std::size_t k = 0; k < take; ++k) xs[k] = vec(nodes[at + k]);
    estimate_dots<true>(&q, xs, take, dim_, est);
    for (std::size_t k = 0; k < take; ++k) {
      const std::uint32_t node = nodes[at + k];
      float lo, hi;
      if (bounds(est[k], q_norm, norms_[node], lo, hi) && lo > limit) continue;
      nodes[kept++] = node;
    }
  }
  return kept;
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
      std::uint32_t* scan = s.fresh.data();
      std::size_t n = block[0];
      std::copy(block + 1, block + 1 + n, scan);
      // Nodes certainly farther than best can never be a move.
      if (bounded_ && !std::isnan(best_d)) n = keep_possible_below(q, q_norm, best_d, scan, n);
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
  s.visited.reset(4 * ef);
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
        prefetch(vec(e));
        fresh[m++] = e;
      }
    }
    // Once W is full, its furthest distance only falls: a node certainly beyond
    // it now would be turned away when its turn came.
    if (m > 0 && bounded_ && w.size() >= ef && !std::isnan(w.front().dist)) {
      m = keep_possible_below(q, q_norm, w.front().dist, fresh, m);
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

// Decides, for pairs of (candidate i, node), whether cand[i].dist is strictly
// below the distance between the candidate's node and the other node, kMaxPairs
// pairs at a time: by the estimate's bounds where they settle it, by the exact
// distance otherwise. `apply(i, tag, below)` receives each decision.
template <class Apply>
class HnswIndex::PairBatch {
 public:
  PairBatch(const HnswIndex& ix, const Entry* cand, Apply apply) : ix_(ix), cand_(cand), apply_(apply) {}
  void add(std::uint32_t i, std::uint32_t tag, std::uint32_t other) {
    ci_[n_] = i;
    tag_[n_] = tag;
    b_[n_] = other;
    if (++n_ == kMaxPairs) flush();
  }
  void flush() {
    if (n_ == 0) return;
    const std::size_t n = n_;
    n_ = 0;
    std::uint8_t below[kMaxPairs];
    std::uint32_t ua[kMaxPairs], ub[kMaxPairs], slot[kMaxPairs];
    std::size_t open = 0;
    float est[kMaxPairs];
    if (ix_.bounded_) {
      const float* as[kMaxPairs];
      const float* bs[kMaxPairs];
      for (std::size_t k = 0; k < n; ++k) {
        as[k] = ix_.vec(cand_[ci_[k]].node);
        bs[k] = ix_.vec(b_[k]);
      }
      estimate_dots<false>(as, bs, n, ix_.dim_, est);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const float t = cand_[ci_[k]].dist;
      const std::uint32_t a = cand_[ci_[k]].node;
      float lo, hi;
      if (std::isnan(t)) {
        below[k] = 0;
      } else if (ix_.bounded_ && ix_.bounds(est[k], ix_.norms_[a], ix_.norms_[b_[k]], lo, hi) &&
                 (t < lo || t >= hi)) {
        below[k] = t < lo;
      } else {
        ua[open] = a;
        ub[open] = b_[k];
        slot[open++] = static_cast<std::uint32_t>(k);
      }
    }
    if (open > 0) {
      float d[kMaxPairs];
      ix_.pair_distances(ua, ub, open, d);
      for (std::size_t k = 0; k < open; ++k) below[slot[k]] = cand_[ci_[slot[k]]].dist < d[k];
    }
    for (std::size_t k = 0; k < n; ++k) apply_(ci_[k], tag_[k], below[k] != 0);
  }

 private:
  const HnswIndex& ix_;
  const Entry* cand_;
  Apply apply_;
  std::size_t n_ = 0;
  std::uint32_t ci_[kMaxPairs], tag_[kMaxPairs], b_[kMaxPairs];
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
// the chunk (eight accepted ones at a time, dropping a candidate at its first
// failure), then every surviving pair inside the chunk; the chunk is then walked
// with all the comparisons it can need at hand.
void HnswIndex::select(std::size_t budget, Scratch& s, std::vector<std::uint32_t>& out) const {
  out.clear();
  s.discarded.clear();
  std::sort(s.cand.begin(), s.cand.end(), entry_less);
  const Entry* cand = s.cand.data();
  const std::size_t total = s.cand.size();
  s.rejected.assign(total, 0);
  std::uint8_t* rejected = s.rejected.data();
  constexpr std::size_t kChunk = 16, kSlice = 8;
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
        for (std::size_t t = t0; t < t1; ++t) outer.add(static_cast<std::uint32_t>(i), 0, out[t]);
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
      for (std::size_t y = 0; y < x; ++y) within.add(live[x], live[y], cand[live[y]].node);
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
  const bool with_norms = metric_ != Metric::SquaredL2;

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
