// The blocked update under LU, the inverse from LU and Cholesky:
//
//   C(i, j) = C(i, j) - A(i, s_t) * B(s_t, j)   for t = 0, 1, ..., count - 1,
//
// applied to every element in exactly that order, each product rounded and
// then subtracted (nothing is fused; the kernels are compiled with
// -ffp-contract=off). So each element gets the bits of the textbook loop that
// subtracts the products one step at a time; only the order in which elements
// are visited changes, for cache and register reuse. Operands are packed into
// contiguous panels and a register tile of kMr x kNr elements of C takes all
// the steps of a panel at once, vectorised across its columns.
//
// Included by the variant sources only; everything here has internal linkage.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {
namespace {

#if defined(__GNUC__) || defined(__clang__)
#if defined(__AVX__)
typedef double Vec __attribute__((vector_size(32)));
#else
typedef double Vec __attribute__((vector_size(16)));
#endif
#else
typedef double Vec;
#endif

constexpr std::size_t kLanes = sizeof(Vec) / sizeof(double);
constexpr std::size_t kMr = 4;                // rows of the register tile
constexpr std::size_t kNv = 2;                // vectors per row of the register tile
constexpr std::size_t kNr = kNv * kLanes;     // columns of the register tile
constexpr std::size_t kKc = 256;              // steps per packed panel
constexpr std::size_t kMc = 96;               // rows of A per packed panel
constexpr std::ptrdiff_t kKeepAll = std::numeric_limits<std::ptrdiff_t>::min();

// Element (x, y) of a strided operand is base[x * rs + y * cs].
struct Strided {
  const double* base;
  std::size_t rs;
  std::size_t cs;
  double at(std::size_t x, std::size_t y) const { return base[x * rs + y * cs]; }
};

// One register tile: c (kMr rows, stride ldc, kNr columns) takes the kc steps
// of the packed panels ap (kc x kMr) and bp (kc x kNr).
inline void update_tile(double* c, std::size_t ldc, const double* ap, const double* bp, std::size_t kc) {
  Vec acc[kMr][kNv];
  for (std::size_t r = 0; r < kMr; ++r)
    for (std::size_t v = 0; v < kNv; ++v) std::memcpy(&acc[r][v], c + r * ldc + v * kLanes, sizeof(Vec));
  for (std::size_t t = 0; t < kc; ++t) {
    Vec b[kNv];
    for (std::size_t v = 0; v < kNv; ++v) std::memcpy(&b[v], bp + t * kNr + v * kLanes, sizeof(Vec));
    for (std::size_t r = 0; r < kMr; ++r) {
      const double s = ap[t * kMr + r];
      for (std::size_t v = 0; v < kNv; ++v) {
        const Vec p = b[v] * s;
        acc[r][v] = acc[r][v] - p;
      }
    }
  }
  for (std::size_t r = 0; r < kMr; ++r)
    for (std::size_t v = 0; v < kNv; ++v) std::memcpy(c + r * ldc + v * kLanes, &acc[r][v], sizeof(Vec));
}

// C (m x n, row-major with stride ldc) takes the steps `steps[0..count)` in
// order. Only elements with i - j >= keep_from are stored (kKeepAll: all of
// them); the others are read and left as they were.
void sequential_update(double* c, std::size_t ldc, std::size_t m, std::size_t n, Strided a, Strided b,
                       const std::size_t* steps, std::size_t count, std::ptrdiff_t keep_from = kKeepAll) {
  if (m == 0 || n == 0 || count == 0) return;
  const std::size_t strips = (n + kNr - 1) / kNr;
  std::vector<double> bpack(strips * kNr * std::min(count, kKc));
  std::vector<double> apack(kMc * std::min(count, kKc));
  for (std::size_t t0 = 0; t0 < count; t0 += kKc) {
    const std::size_t kc = std::min(kKc, count - t0);
    const std::size_t* st = steps + t0;
    for (std::size_t s = 0; s < strips; ++s) {
      double* dst = bpack.data() + s * kc * kNr;
      for (std::size_t t = 0; t < kc; ++t)
        for (std::size_t jj = 0; jj < kNr; ++jj) {
          const std::size_t j = s * kNr + jj;
          dst[t * kNr + jj] = j < n ? b.at(st[t], j) : 0.0;
        }
    }
    for (std::size_t i0 = 0; i0 < m; i0 += kMc) {
      const std::size_t mc = std::min(kMc, m - i0);
      const std::size_t row_strips = (mc + kMr - 1) / kMr;
      for (std::size_t rs = 0; rs < row_strips; ++rs) {
        double* dst = apack.data() + rs * kc * kMr;
        for (std::size_t t = 0; t < kc; ++t)
          for (std::size_t r = 0; r < kMr; ++r) {
            const std::size_t i = rs * kMr + r;
            dst[t * kMr + r] = i < mc ? a.at(i0 + i, st[t]) : 0.0;
          }
      }
      for (std::size_t s = 0; s < strips; ++s) {
        const double* bp = bpack.data() + s * kc * kNr;
        const std::size_t j0 = s * kNr;
        const std::size_t nj = std::min(kNr, n - j0);
        for (std::size_t rs = 0; rs < row_strips; ++rs) {
          const double* ap = apack.data() + rs * kc * kMr;
          const std::size_t ib = i0 + rs * kMr;
          const std::size_t ni = std::min(kMr, m - ib);
          double* tile = c + ib * ldc + j0;
          const bool whole = ni == kMr && nj == kNr &&
                             (keep_from == kKeepAll ||
                              static_cast<std::ptrdiff_t>(ib) - static_cast<std::ptrdiff_t>(j0 + kNr - 1) >= keep_from);
          if (whole) {
            update_tile(tile, ldc, ap, bp, kc);
            continue;
          }
          double local[kMr * kNr] = {};
          for (std::size_t r = 0; r < ni; ++r)
            for (std::size_t jj = 0; jj < nj; ++jj) local[r * kNr + jj] = tile[r * ldc + jj];
          update_tile(local, kNr, ap, bp, kc);
          for (std::size_t r = 0; r < ni; ++r)
            for (std::size_t jj = 0; jj < nj; ++jj)
              if (keep_from == kKeepAll ||
                  static_cast<std::ptrdiff_t>(ib + r) - static_cast<std::ptrdiff_t>(j0 + jj) >= keep_from)
                tile[r * ldc + jj] = local[r * kNr + jj];
        }
      }
    }
  }
}

// row[c] = row[c] - src[c] * s for c < len: one step for a run of one row.
inline void subtract_scaled(double* row, const double* src, double s, std::size_t len) {
  for (std::size_t c = 0; c < len; ++c) {
    const double p = src[c] * s;
    row[c] = row[c] - p;
  }
}

}  // namespace
}  // namespace ov::num::OV_DENSE_NS
