// LU with partial pivoting, the inverse from LU and Cholesky, blocked.
//
// Each is the textbook loop reorganised so that most of its work becomes one
// sequential_update over a block: every element still receives the same
// products, in the same order of steps, as in the step-by-step loop, and is
// divided or scaled at the same point, so the results are bit for bit those of
// the unblocked loop (and the same in every build).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "numeric/kernels/variant/sequential_update.hpp"
#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

namespace {

constexpr std::size_t kPanel = 32;        // columns per LU / Cholesky panel
constexpr std::size_t kInverseBlock = 64;  // rows per block of the substitutions

}  // namespace

// Right-looking LU by panels of kPanel columns. Within a panel the steps run
// one at a time on the panel's columns (pivot search, row exchange over the
// whole width, multipliers, update of the later panel columns). The columns to
// the right then take the panel's steps at once: first the panel's own rows
// (a unit lower triangular solve, row by row), then every row below through
// sequential_update. A skipped step (zero column) is left out of both, as the
// loop leaves it out. Exchanging whole rows at once is the same as in the loop:
// the two rows have taken the same earlier steps, and their pending steps move
// with their multipliers.
void lu_factor(std::size_t n, double* m, std::size_t* pivot) {
  std::vector<std::size_t> taken;
  taken.reserve(kPanel);
  for (std::size_t k0 = 0; k0 < n; k0 += kPanel) {
    const std::size_t k1 = std::min(n, k0 + kPanel);
    taken.clear();
    for (std::size_t k = k0; k < k1; ++k) {
      pivot[k] = k;
      std::size_t r = k;
      double largest = std::fabs(m[k * n + k]);
      for (std::size_t i = k + 1; i < n; ++i) {
        const double v = std::fabs(m[i * n + k]);
        if (v > largest) {
          largest = v;
          r = i;
        }
      }
      if (largest == 0.0) continue;  // column skipped: U's diagonal element stays 0
      if (r != k) {
        std::swap_ranges(m + k * n, m + k * n + n, m + r * n);
        pivot[k] = r;
      }
      const double reciprocal = 1.0 / m[k * n + k];
      for (std::size_t i = k + 1; i < n; ++i) m[i * n + k] = m[i * n + k] * reciprocal;
      const double* pivot_row = m + k * n;
      for (std::size_t i = k + 1; i < n; ++i) subtract_scaled(m + i * n + k + 1, pivot_row + k + 1, m[i * n + k], k1 - k - 1);
      taken.push_back(k);
    }
    if (k1 == n || taken.empty()) continue;
    const std::size_t width = n - k1;
    for (std::size_t i = k0 + 1; i < k1; ++i)
      for (const std::size_t k : taken) {
        if (k >= i) break;
        subtract_scaled(m + i * n + k1, m + k * n + k1, m[i * n + k], width);
      }
    sequential_update(m + k1 * n + k1, n, n - k1, width, Strided{m + k1 * n, n, 1}, Strided{m + k1, n, 1}, taken.data(),
                      taken.size());
  }
}

// The substitutions of every column of the permuted identity at once, by
// blocks of rows. Forward (unit L): a block first takes the steps of every row
// above it, in increasing order, then its own rows one by one. Backward (U): a
// block, from the last, first takes the steps of every row below it in
// decreasing order, then its own rows from the last: divide by the diagonal,
// then subtract from the rows above within the block.
void lu_inverse(std::size_t n, const double* lu, const std::size_t* pivot, double* x) {
  std::fill(x, x + n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) x[i * n + i] = 1.0;
  for (std::size_t k = 0; k < n; ++k)
    if (pivot[k] != k) std::swap_ranges(x + k * n, x + k * n + n, x + pivot[k] * n);
  std::vector<std::size_t> up(n), down(n);
  std::iota(up.begin(), up.end(), std::size_t{0});
  for (std::size_t t = 0; t < n; ++t) down[t] = n - 1 - t;
  for (std::size_t j0 = 0; j0 < n; j0 += kInverseBlock) {
    const std::size_t j1 = std::min(n, j0 + kInverseBlock);
    sequential_update(x + j0 * n, n, j1 - j0, n, Strided{lu + j0 * n, n, 1}, Strided{x, n, 1}, up.data(), j0);
    for (std::size_t j = j0 + 1; j < j1; ++j)
      for (std::size_t i = j0; i < j; ++i) subtract_scaled(x + j * n, x + i * n, lu[j * n + i], n);
  }
  const std::size_t blocks = (n + kInverseBlock - 1) / kInverseBlock;
  for (std::size_t b = blocks; b-- > 0;) {
    const std::size_t j0 = b * kInverseBlock;
    const std::size_t j1 = std::min(n, j0 + kInverseBlock);
    sequential_update(x + j0 * n, n, j1 - j0, n, Strided{lu + j0 * n, n, 1}, Strided{x, n, 1}, down.data(), n - j1);
    for (std::size_t i = j1; i-- > j0;) {
      const double d = lu[i * n + i];
      double* row = x + i * n;
      for (std::size_t c = 0; c < n; ++c) row[c] = row[c] / d;
      for (std::size_t j = j0; j < i; ++j) subtract_scaled(x + j * n, row, lu[j * n + i], n);
    }
  }
}

// Left-looking Cholesky by panels of kPanel columns: the panel's part of the
// lower triangle first takes the steps of every earlier column through
// sequential_update (storing only on and below the diagonal); then, column by
// column, the pivot is tested and its square root taken, the column divided by
// it, and the later panel columns take this column's step.
bool cholesky(std::size_t n, double* m) {
  std::vector<std::size_t> up(n);
  std::iota(up.begin(), up.end(), std::size_t{0});
  double column[kPanel];
  for (std::size_t j0 = 0; j0 < n; j0 += kPanel) {
    const std::size_t j1 = std::min(n, j0 + kPanel);
    sequential_update(m + j0 * n + j0, n, n - j0, j1 - j0, Strided{m + j0 * n, n, 1}, Strided{m + j0 * n, 1, n},
                      up.data(), j0, 0);
    for (std::size_t j = j0; j < j1; ++j) {
      const double d = m[j * n + j];
      if (!(d > 0.0)) return false;
      const double root = std::sqrt(d);
      m[j * n + j] = root;
      for (std::size_t i = j + 1; i < n; ++i) m[i * n + j] = m[i * n + j] / root;
      for (std::size_t c = j + 1; c < j1; ++c) column[c - j0] = m[c * n + j];
      for (std::size_t i = j + 1; i < n; ++i) {
        const std::size_t end = std::min(j1, i + 1);
        subtract_scaled(m + i * n + j + 1, column + (j + 1 - j0), m[i * n + j], end - j - 1);
      }
    }
  }
  return true;
}

}  // namespace ov::num::OV_DENSE_NS
