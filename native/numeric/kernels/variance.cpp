// Whole-array and per-axis variance.
#include "numeric/kernels/variance.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/kernels/reductions.hpp"

namespace ov::num {

double variance_all(const Array& a, std::uint64_t ddof) {
  const std::size_t n = a.data.size();
  // This also covers the empty array, where n = 0 <= ddof.
  if (n <= ddof) return std::numeric_limits<double>::quiet_NaN();
  const double mean = sum_all(a) / static_cast<double>(n);
  double acc = -0.0;
  for (const double x : a.data) {
    const double d = x - mean;
    const double sq = d * d;
    acc = acc + sq;
  }
  return acc / static_cast<double>(n - ddof);
}

// Element (o, i, t) lies at (o*len + i)*inner + t. The i loop is outermost, so the input is read
// in memory order while count running means and sums of squares advance together. Example: 2 then
// 4 gives mean 2, s 0, then delta 2, mean 3, s = (4-3)*2 = 2; with ddof 1 that is 2/1 = 2.
Array variance_along_axis(const Array& a, std::size_t axis, std::uint64_t ddof) {
  std::size_t outer = 1;
  std::size_t inner = 1;
  for (std::size_t d = 0; d < axis; ++d) outer *= a.shape[d];
  for (std::size_t d = axis + 1; d < a.shape.size(); ++d) inner *= a.shape[d];
  const std::size_t len = a.shape[axis];
  Array out;
  out.shape = a.shape;
  out.shape.erase(out.shape.begin() + static_cast<std::ptrdiff_t>(axis));
  const std::size_t count = outer * inner;
  // The output still has the reduced shape; count is 0 if another extent is 0.
  if (len <= ddof) {
    out.data.assign(count, std::numeric_limits<double>::quiet_NaN());
    return out;
  }
  std::vector<double> mean(count, 0.0);
  std::vector<double> ss(count, 0.0);
  for (std::size_t i = 0; i < len; ++i) {
    const double c = static_cast<double>(i + 1);
    for (std::size_t o = 0; o < outer; ++o) {
      const double* sub = a.data.data() + (o * len + i) * inner;
      double* mu = mean.data() + o * inner;
      double* s = ss.data() + o * inner;
      for (std::size_t t = 0; t < inner; ++t) {
        const double x = sub[t];
        const double delta = x - mu[t];
        const double step = delta / c;
        mu[t] = mu[t] + step;
        // The deviation from the updated mean times the one from the old mean is Welford's
        // increment to the sum of squares.
        s[t] = std::fma(x - mu[t], delta, s[t]);
      }
    }
  }
  const double dof = static_cast<double>(len) - static_cast<double>(ddof);
  out.data.resize(count);
  for (std::size_t p = 0; p < count; ++p) out.data[p] = ss[p] / dof;
  return out;
}

}  // namespace ov::num
