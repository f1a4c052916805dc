// Distance kernels of the HNSW index (internal to native/engine/ann).
//
// Every distance follows the fixed sequence of single-precision roundings that
// hnsw.hpp documents; every kernel set (HnswKernels) computes the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ann/hnsw.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace ov::ann::detail {

inline void prefetch(const void* p) {
#if defined(__SSE2__) || defined(_M_X64)
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#elif defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Sum of squared differences: eight partial sums over complete blocks, folded
// ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)), then the tail in order.
float squared_l2(const float* a, const float* b, std::size_t n);

// Sum of products, each added in element order.
float dot_serial(const float* a, const float* b, std::size_t n);

float norm_of(const float* a, std::size_t n);

// 1 - dot / (norm_a * norm_b) when that product is > 0, else 1.
inline float cosine_finish(float dot, float norm_a, float norm_b) {
  const float d = norm_a * norm_b;
  return d > 0.0f ? 1.0f - dot / d : 1.0f;
}

// Pairs are computed in groups of kGroupLanes that share their left vector.
constexpr std::size_t kGroupLanes = 8;

// For g < groups and j < kGroupLanes: out[kGroupLanes * g + j] =
// dot_serial(left[g], right[kGroupLanes * g + j], n). Every lane must name a
// vector (callers repeat one to fill a group).
void group_dots(const float* const* left, const float* const* right, std::size_t groups, std::size_t n,
                float* out);

// Estimates of dot products: out[k] = sum of left[i] * right[k][i] over i < n,
// summed in whatever order is fastest (many partial sums, fused multiply-adds
// where the CPU has them), so not the bits of dot_serial. Any such order is
// within gamma(n) * sum |left[i] * right[k][i]| of the exact sum, as dot_serial
// is; estimate_margin turns that into a bound on distances.
void estimate_dots(const float* left, const float* const* right, std::size_t count, std::size_t n, float* out);

// Code sums, exact integers: dot[k] = sum of q[i] * codes[k][i] and sq[k] = sum of
// codes[k][i]^2 over i < n (16-bit query codes, 8-bit node codes in [-127, 127]).
// The caller keeps sum |q[i]| * 127 below 2^31, so no partial sum overflows and
// every kernel set gives the same integers.
void code_sums(const std::int16_t* q, const std::int8_t* const* codes, std::size_t count, std::size_t n,
               std::int32_t* dot, std::int32_t* sq);

// Estimates from code sums: out[k] = 1 - dot[k] / sqrt(q_sq * sq[k]), in double
// and then rounded to float; NaN where q_sq * sq[k] is 0 (dot[k] is 0 then too).
// Correctly rounded operations only, so every kernel set gives the same bits.
void code_estimates(const std::int32_t* dot, const std::int32_t* sq, double q_sq, std::size_t count, float* out);

}  // namespace ov::ann::detail
