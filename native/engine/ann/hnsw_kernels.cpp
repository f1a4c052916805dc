// Distance kernels of the HNSW index and the choice between them.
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

#include "engine/ann/hnsw_kernels.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#define OV_HNSW_X86 1
#if defined(__GNUC__) || defined(__clang__)
#define OV_HNSW_AVX 1
#endif
#endif

namespace ov::ann {
namespace detail {
namespace {

// ---------------------------------------------------------------- kernel choice

std::atomic<std::uint8_t> g_kernels{static_cast<std::uint8_t>(HnswKernels::Best)};

enum class Isa : std::uint8_t { Plain, Sse2, Avx, Avx512 };

#if OV_HNSW_AVX
bool cpu_has_avx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}

bool cpu_has_avx512f() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

bool cpu_has_avx512bw() {
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  return has;
}
#endif

// A set the CPU lacks falls back to the next one below it.
Isa active_isa() {
  const auto k = static_cast<HnswKernels>(g_kernels.load(std::memory_order_relaxed));
  if (k == HnswKernels::Portable) return Isa::Plain;
#if OV_HNSW_X86
#if OV_HNSW_AVX
  if ((k == HnswKernels::Best || k == HnswKernels::Avx512) && cpu_has_avx512f()) return Isa::Avx512;
  if (k != HnswKernels::Sse2 && cpu_has_avx()) return Isa::Avx;
#endif
  return Isa::Sse2;
#else
  return Isa::Plain;
#endif
}

// ---------------------------------------------------------------- kernels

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

float squared_l2_any(const float* a, const float* b, std::size_t n) {
#if OV_HNSW_X86
  if (active_isa() != Isa::Plain) return squared_l2_sse(a, b, n);
#endif
  return squared_l2_plain(a, b, n);
}

float dot_serial_plain(const float* a, const float* b, std::size_t n) {
  float s = 0.0f;
  for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}


// Several serial dot products at once. Lane k of a vector register follows one
// pair: the products of a block of elements (one multiply per pair) are
// transposed so that each lane receives its own products in element order, and
// each lane adds them one at a time — the same roundings as dot_serial.
//
// Pairs come in groups of kGroupLanes that share their left vector (one query
// against many nodes, or one candidate against several others), which halves the
// loads. Independent groups run interleaved so that their add chains overlap.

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

// GCC 12 warns about the deliberately undefined pass-through operand that its
// AVX-512 intrinsics use (`__m512 __Y = __Y`) once they are inlined into a
// function with a target attribute; the operand is never read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Eight floats from lo, then eight from hi (AVX-512F has the 256-bit insert for
// 64-bit elements only; the bits are the same).
__attribute__((target("avx512f"))) inline __m512 load_two_halves(const float* lo, const float* hi) {
  return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm256_loadu_ps(lo))),
                                             _mm256_castps_pd(_mm256_loadu_ps(hi)), 1));
}

// Sixteen lanes: two groups of eight pairs, group 2z in the low 256 bits of
// register z, group 2z + 1 in the high 256 bits; blocks of eight elements. Within
// each 256-bit half the products are transposed as in dot_lanes_avx; the last
// step, which gathers element i of every pair into one register, leaves the
// pairs permuted by 128-bit quarters (pairs 0-3 of the low group, 0-3 of the high
// group, 4-7 of the low, 4-7 of the high). The permutation is the same for
// every element, so each lane still adds its own products in element order; the
// result is put back in pair order when stored. Compiled for AVX-512F whatever
// the build's baseline; called only when the CPU has it.
template <std::size_t Regs>
__attribute__((target("avx512f"))) void dot_lanes_avx512(const float* const* left, const float* const* right,
                                                         std::size_t n, float* out) {
  __m512 acc[Regs];
  for (std::size_t z = 0; z < Regs; ++z) acc[z] = _mm512_setzero_ps();
  const std::size_t body = n & ~std::size_t{7};
  for (std::size_t i = 0; i < body; i += 8) {
#pragma GCC unroll 2
    for (std::size_t z = 0; z < Regs; ++z) {
      const float* const* r = right + 16 * z;
      if ((i & 15) == 0) {
        for (std::size_t m = 0; m < 16; ++m) prefetch(r[m] + i + kPrefetchAhead);
      }
      const __m512 q = load_two_halves(left[2 * z] + i, left[2 * z + 1] + i);
      __m512 p[8];
      for (std::size_t m = 0; m < 8; ++m) p[m] = _mm512_mul_ps(q, load_two_halves(r[m] + i, r[8 + m] + i));
      const __m512 t0 = _mm512_unpacklo_ps(p[0], p[1]), t1 = _mm512_unpackhi_ps(p[0], p[1]);
      const __m512 t2 = _mm512_unpacklo_ps(p[2], p[3]), t3 = _mm512_unpackhi_ps(p[2], p[3]);
      const __m512 t4 = _mm512_unpacklo_ps(p[4], p[5]), t5 = _mm512_unpackhi_ps(p[4], p[5]);
      const __m512 t6 = _mm512_unpacklo_ps(p[6], p[7]), t7 = _mm512_unpackhi_ps(p[6], p[7]);
      // Per 128-bit quarter q: u0 holds element 0 (q even) or 4 (q odd) of pairs 0..3, ...
      const __m512 u0 = _mm512_shuffle_ps(t0, t2, 0x44), u1 = _mm512_shuffle_ps(t0, t2, 0xEE);
      const __m512 u2 = _mm512_shuffle_ps(t1, t3, 0x44), u3 = _mm512_shuffle_ps(t1, t3, 0xEE);
      const __m512 u4 = _mm512_shuffle_ps(t4, t6, 0x44), u5 = _mm512_shuffle_ps(t4, t6, 0xEE);
      const __m512 u6 = _mm512_shuffle_ps(t5, t7, 0x44), u7 = _mm512_shuffle_ps(t5, t7, 0xEE);
      // 0x88: quarters 0, 2 of a, then 0, 2 of b; 0xDD: quarters 1, 3 of each.
      __m512 x = acc[z];
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u0, u4, 0x88));  // element i
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u1, u5, 0x88));
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u2, u6, 0x88));
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u3, u7, 0x88));
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u0, u4, 0xDD));  // element i + 4
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u1, u5, 0xDD));
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u2, u6, 0xDD));
      x = _mm512_add_ps(x, _mm512_shuffle_f32x4(u3, u7, 0xDD));
      acc[z] = x;
    }
  }
  // Quarters 0, 2, 1, 3: back to pair order.
  for (std::size_t z = 0; z < Regs; ++z) _mm512_storeu_ps(out + 16 * z, _mm512_shuffle_f32x4(acc[z], acc[z], 0xD8));
  for (std::size_t k = 0; body != n && k < 16 * Regs; ++k) {
    float s = out[k];
    for (std::size_t i = body; i < n; ++i) s += left[k / 8][i] * right[k][i];
    out[k] = s;
  }
}

// Estimates (see the estimates section below): dot products in any order.
template <std::size_t G>
__attribute__((target("avx512f"))) void estimate_dots_avx512(const float* left, const float* const* right,
                                                             std::size_t n, float* out) {
  __m512 acc[G];
  for (std::size_t g = 0; g < G; ++g) acc[g] = _mm512_setzero_ps();
  const std::size_t body = n & ~std::size_t{15};
  for (std::size_t i = 0; i < body; i += 16) {
    const __m512 x = _mm512_loadu_ps(left + i);
    for (std::size_t g = 0; g < G; ++g) {
      prefetch(right[g] + i + kPrefetchAhead);
      acc[g] = _mm512_fmadd_ps(x, _mm512_loadu_ps(right[g] + i), acc[g]);
    }
  }
  if (body != n) {
    const auto tail = static_cast<__mmask16>((1u << (n - body)) - 1);
    const __m512 x = _mm512_maskz_loadu_ps(tail, left + body);
    for (std::size_t g = 0; g < G; ++g) {
      acc[g] = _mm512_fmadd_ps(x, _mm512_maskz_loadu_ps(tail, right[g] + body), acc[g]);
    }
  }
  for (std::size_t g = 0; g < G; ++g) out[g] = _mm512_reduce_add_ps(acc[g]);
}

// Code sums, G nodes at a time: 32 codes widened to 16 bits per step, pairs of
// products added into 32-bit lanes. Masked loads read nothing past n.
template <std::size_t G>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void code_sums_avx512(const std::int16_t* q,
                                                                          const std::int8_t* const* codes,
                                                                          std::size_t n, std::int32_t* dot,
                                                                          std::int32_t* sq) {
  __m512i d[G], s[G];
  for (std::size_t g = 0; g < G; ++g) d[g] = s[g] = _mm512_setzero_si512();
  for (std::size_t i = 0; i < n; i += 32) {
    const auto lanes = static_cast<__mmask32>(n - i >= 32 ? 0xFFFFFFFFu : (1u << (n - i)) - 1);
    const __m512i x = _mm512_maskz_loadu_epi16(lanes, q + i);
    for (std::size_t g = 0; g < G; ++g) {
      const __m512i c = _mm512_cvtepi8_epi16(_mm256_maskz_loadu_epi8(lanes, codes[g] + i));
      d[g] = _mm512_add_epi32(d[g], _mm512_madd_epi16(x, c));
      s[g] = _mm512_add_epi32(s[g], _mm512_madd_epi16(c, c));
    }
  }
  for (std::size_t g = 0; g < G; ++g) {
    dot[g] = _mm512_reduce_add_epi32(d[g]);
    sq[g] = _mm512_reduce_add_epi32(s[g]);
  }
}
// Eight estimates at a time (see code_estimates).
__attribute__((target("avx512f"))) std::size_t code_estimates_avx512(const std::int32_t* dot, const std::int32_t* sq,
                                                                    double q_sq, std::size_t count, float* out) {
  const __m512d one = _mm512_set1_pd(1.0), qs = _mm512_set1_pd(q_sq);
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m512d d = _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dot + k)));
    const __m512d s = _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sq + k)));
    const __m512d e = _mm512_sub_pd(one, _mm512_div_pd(d, _mm512_sqrt_pd(_mm512_mul_pd(qs, s))));
    _mm256_storeu_ps(out + k, _mm512_cvtpd_ps(e));
  }
  return k;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
#endif  // OV_HNSW_X86

// ---------------------------------------------------------------- estimates

// Groups of G pairs run interleaved so that their add chains overlap; each pair
// keeps one accumulator register, folded at the end.
#if OV_HNSW_AVX
template <std::size_t G>
__attribute__((target("avx"))) void estimate_dots_avx(const float* left, const float* const* right,
                                                      std::size_t n, float* out) {
  __m256 acc[G];
  for (std::size_t g = 0; g < G; ++g) acc[g] = _mm256_setzero_ps();
  const std::size_t body = n & ~std::size_t{7};
  for (std::size_t i = 0; i < body; i += 8) {
    const __m256 x = _mm256_loadu_ps(left + i);
    for (std::size_t g = 0; g < G; ++g) {
      if ((i & 15) == 0) prefetch(right[g] + i + kPrefetchAhead);
      acc[g] = _mm256_add_ps(acc[g], _mm256_mul_ps(x, _mm256_loadu_ps(right[g] + i)));
    }
  }
  for (std::size_t g = 0; g < G; ++g) {
    alignas(32) float t[8];
    _mm256_store_ps(t, acc[g]);
    float s = ((t[0] + t[4]) + (t[1] + t[5])) + ((t[2] + t[6]) + (t[3] + t[7]));
    for (std::size_t i = body; i < n; ++i) s += left[i] * right[g][i];
    out[g] = s;
  }
}
#endif

// Four partial sums (compilers keep them in one SSE register).
float estimate_dot_plain(const float* a, const float* b, std::size_t n) {
  float s[4] = {0, 0, 0, 0};
  const std::size_t body = n & ~std::size_t{3};
  for (std::size_t i = 0; i < body; i += 4) {
    for (std::size_t j = 0; j < 4; ++j) s[j] += a[i + j] * b[i + j];
  }
  float total = (s[0] + s[2]) + (s[1] + s[3]);
  for (std::size_t i = body; i < n; ++i) total += a[i] * b[i];
  return total;
}

// Four pairs at a time, then one at a time.
template <void (*Four)(const float*, const float* const*, std::size_t, float*),
          void (*One)(const float*, const float* const*, std::size_t, float*)>
void estimate_in_fours(const float* left, const float* const* right, std::size_t count, std::size_t n,
                       float* out) {
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) Four(left, right + k, n, out + k);
  for (; k < count; ++k) One(left, right + k, n, out + k);
}

void code_sums_plain(const std::int16_t* q, const std::int8_t* c, std::size_t n, std::int32_t* dot,
                     std::int32_t* sq) {
  std::int32_t d = 0, s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    d += std::int32_t{q[i]} * c[i];
    s += std::int32_t{c[i]} * c[i];
  }
  *dot = d;
  *sq = s;
}

#if OV_HNSW_X86
// Sixteen codes per step, widened to 16 bits by unpacking each byte with itself
// and shifting back (SSE2 has no sign extension).
void code_sums_sse2(const std::int16_t* q, const std::int8_t* c, std::size_t n, std::int32_t* dot,
                    std::int32_t* sq) {
  __m128i d = _mm_setzero_si128(), s = _mm_setzero_si128();
  const std::size_t body = n & ~std::size_t{15};
  for (std::size_t i = 0; i < body; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
    const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(b, b), 8), hi = _mm_srai_epi16(_mm_unpackhi_epi8(b, b), 8);
    d = _mm_add_epi32(d, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)), lo));
    d = _mm_add_epi32(d, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i + 8)), hi));
    s = _mm_add_epi32(s, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
  }
  alignas(16) std::int32_t t[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(t), d);
  _mm_store_si128(reinterpret_cast<__m128i*>(t + 4), s);
  code_sums_plain(q + body, c + body, n - body, dot, sq);
  *dot += (t[0] + t[1]) + (t[2] + t[3]);
  *sq += (t[4] + t[5]) + (t[6] + t[7]);
}
#endif

void estimate_dots_any(const float* left, const float* const* right, std::size_t count, std::size_t n,
                       float* out) {
  switch (active_isa()) {
#if OV_HNSW_AVX
    case Isa::Avx512:
      return estimate_in_fours<estimate_dots_avx512<4>, estimate_dots_avx512<1>>(left, right, count, n, out);
    case Isa::Avx:
      return estimate_in_fours<estimate_dots_avx<4>, estimate_dots_avx<1>>(left, right, count, n, out);
#endif
    default:
      for (std::size_t k = 0; k < count; ++k) out[k] = estimate_dot_plain(left, right[k], n);
  }
}

void group_dots_any(const float* const* left, const float* const* right, std::size_t groups, std::size_t n,
                float* out) {
  switch (active_isa()) {
#if OV_HNSW_AVX
    case Isa::Avx512:
      // Two groups per register, up to two registers per call; an odd last group
      // goes to the eight-lane kernel.
      for (std::size_t g = 0; g < groups;) {
        const std::size_t take = std::min<std::size_t>(4, groups - g);
        const float* const* l = left + g;
        const float* const* r = right + kGroupLanes * g;
        float* o = out + kGroupLanes * g;
        if (take >= 4) dot_lanes_avx512<2>(l, r, n, o);
        else if (take >= 2) dot_lanes_avx512<1>(l, r, n, o);
        else dot_lanes_avx<1>(l, r, n, o);
        g += take == 3 ? 2 : take;
      }
      return;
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
        out[k] = dot_serial_plain(left[k / kGroupLanes], right[k], n);
      }
  }
}

}  // namespace

float squared_l2(const float* a, const float* b, std::size_t n) { return squared_l2_any(a, b, n); }

float dot_serial(const float* a, const float* b, std::size_t n) { return dot_serial_plain(a, b, n); }

void code_sums(const std::int16_t* q, const std::int8_t* const* codes, std::size_t count, std::size_t n,
               std::int32_t* dot, std::int32_t* sq) {
  std::size_t k = 0;
  const Isa isa = active_isa();
#if OV_HNSW_AVX
  if (isa == Isa::Avx512 && cpu_has_avx512bw()) {
    for (; k + 4 <= count; k += 4) code_sums_avx512<4>(q, codes + k, n, dot + k, sq + k);
    for (; k < count; ++k) code_sums_avx512<1>(q, codes + k, n, dot + k, sq + k);
  }
#endif
#if OV_HNSW_X86
  if (isa != Isa::Plain) {
    for (; k < count; ++k) code_sums_sse2(q, codes[k], n, dot + k, sq + k);
  }
#endif
  for (; k < count; ++k) code_sums_plain(q, codes[k], n, dot + k, sq + k);
}

void code_estimates(const std::int32_t* dot, const std::int32_t* sq, double q_sq, std::size_t count, float* out) {
  std::size_t k = 0;
#if OV_HNSW_AVX
  if (active_isa() == Isa::Avx512) k = code_estimates_avx512(dot, sq, q_sq, count, out);
#endif
  for (; k < count; ++k) out[k] = static_cast<float>(1.0 - dot[k] / std::sqrt(q_sq * sq[k]));
}

void estimate_dots(const float* left, const float* const* right, std::size_t count, std::size_t n,
                   float* out) {
  estimate_dots_any(left, right, count, n, out);
}

float norm_of(const float* a, std::size_t n) { return std::sqrt(dot_serial_plain(a, a, n)); }

void group_dots(const float* const* left, const float* const* right, std::size_t groups, std::size_t n,
                float* out) {
  group_dots_any(left, right, groups, n, out);
}

}  // namespace detail

using namespace detail;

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

void hnsw_set_kernels(HnswKernels kernels) {
  g_kernels.store(static_cast<std::uint8_t>(kernels), std::memory_order_relaxed);
}

HnswKernels hnsw_kernels() { return static_cast<HnswKernels>(g_kernels.load(std::memory_order_relaxed)); }

}  // namespace ov::ann
