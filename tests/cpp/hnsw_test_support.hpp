// What the HNSW tests share: straightforward reference computations (distances,
// levels, the candidate order) and a guard that runs code under one kernel set.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ann/hnsw.hpp"

namespace ov::ann::hnsw_testing {

using Vec = std::vector<float>;

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// ---------------------------------------------------------------- references

// Squared Euclidean distance written out as documented: eight partial sums over
// complete blocks, a fixed fold, then the tail one element at a time.
inline float ref_l2(const Vec& a, const Vec& b) {
  float s[8] = {};
  const std::size_t full = a.size() / 8 * 8;
  for (std::size_t i = 0; i < full; ++i) {
    const float d = a[i] - b[i];
    const float sq = d * d;
    s[i % 8] = s[i % 8] + sq;
  }
  float total = ((s[0] + s[4]) + (s[1] + s[5])) + ((s[2] + s[6]) + (s[3] + s[7]));
  for (std::size_t i = full; i < a.size(); ++i) {
    const float d = a[i] - b[i];
    const float sq = d * d;
    total = total + sq;
  }
  return total;
}

inline float ref_serial_dot(const Vec& a, const Vec& b) {
  float s = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float p = a[i] * b[i];
    s = s + p;
  }
  return s;
}

inline float ref_cosine(const Vec& a, const Vec& b) {
  const float dot = ref_serial_dot(a, b);
  const float na = ref_serial_dot(a, a);
  const float nb = ref_serial_dot(b, b);
  const float d = std::sqrt(na) * std::sqrt(nb);
  if (d > 0.0f) return 1.0f - dot / d;
  return 1.0f;
}

inline float ref_negative_dot(const Vec& a, const Vec& b) { return -ref_serial_dot(a, b); }

inline float ref_distance(Metric m, const Vec& a, const Vec& b) {
  switch (m) {
    case Metric::SquaredL2: return ref_l2(a, b);
    case Metric::Cosine: return ref_cosine(a, b);
    case Metric::NegativeDot: return ref_negative_dot(a, b);
  }
  return kNaN;
}

// SplitMix64 as published: advance the state by the golden-ratio increment, then
// mix with two xor-shift-multiply steps and a final xor-shift.
inline std::uint64_t splitmix64_first(std::uint64_t state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline std::size_t ref_level(std::uint64_t id) {
  const std::uint64_t seed = 0x4f5256414e454b47ull;  // the ASCII bytes "ORVANEKG", big-endian
  const std::uint64_t z = splitmix64_first(seed + id);
  const double u = static_cast<double>((z >> 11) + 1) / std::ldexp(1.0, 53);
  const double level = std::floor(-std::log(u) * (1.0 / std::log(16.0)));
  if (level <= 0.0) return 0;
  return std::min<std::size_t>(32, static_cast<std::size_t>(level));
}

// -1, 0, 1: distances by the candidate order (NaN last, NaNs by raw bits,
// numbers numerically with -0.0 before +0.0).
inline int ref_compare_distance(float a, float b) {
  const bool an = std::isnan(a), bn = std::isnan(b);
  if (an && bn) return bits(a) < bits(b) ? -1 : (bits(a) > bits(b) ? 1 : 0);
  if (an) return 1;
  if (bn) return -1;
  if (a < b) return -1;
  if (a > b) return 1;
  if (std::signbit(a) != std::signbit(b)) return std::signbit(a) ? -1 : 1;
  return 0;
}

struct RefCand {
  std::uint64_t node;
  std::uint64_t id;
  float dist;
};

inline bool ref_less(const RefCand& a, const RefCand& b) {
  const int c = ref_compare_distance(a.dist, b.dist);
  if (c != 0) return c < 0;
  if (a.id != b.id) return a.id < b.id;
  return a.node < b.node;
}

inline std::uint64_t id_with_level(std::size_t want, std::uint64_t from = 0) {
  for (std::uint64_t id = from;; ++id) {
    if (ref_level(id) == want) return id;
  }
}

// Every kernel set must give the same bits; tests that touch distances run
// under each one. The guard restores the process-wide choice.
// (A set the CPU lacks runs the next one below it.)
inline constexpr HnswKernels kKernelSets[] = {HnswKernels::Best, HnswKernels::Avx512, HnswKernels::Avx,
                                              HnswKernels::Sse2, HnswKernels::Portable};

inline const char* kernel_name(HnswKernels k) {
  switch (k) {
    case HnswKernels::Best: return "best";
    case HnswKernels::Avx512: return "avx512";
    case HnswKernels::Avx: return "avx";
    case HnswKernels::Sse2: return "sse2";
    case HnswKernels::Portable: return "portable";
  }
  return "?";
}

class KernelGuard {
 public:
  explicit KernelGuard(HnswKernels k) : saved_(hnsw_kernels()) { hnsw_set_kernels(k); }
  ~KernelGuard() { hnsw_set_kernels(saved_); }
  KernelGuard(const KernelGuard&) = delete;
  KernelGuard& operator=(const KernelGuard&) = delete;

 private:
  HnswKernels saved_;
};

}  // namespace ov::ann::hnsw_testing
