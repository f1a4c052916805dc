// Sorting and order statistics.
#include "numeric/kernels/sorting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "numeric/kernels/shape.hpp"

namespace ov::num {

namespace {

// IEEE 754 totalOrder as a signed integer key: flip the 63 low bits of every
// pattern with the sign bit set.
std::int64_t total_order_key(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  if (bits < 0) bits ^= 0x7fffffffffffffffLL;
  return bits;
}

}  // namespace

Array sort_along(Array a, std::size_t axis) {
  const std::size_t len = a.shape[axis];
  std::size_t outer = 1, inner = 1;
  for (std::size_t k = 0; k < axis; ++k) outer *= a.shape[k];
  for (std::size_t k = axis + 1; k < a.shape.size(); ++k) inner *= a.shape[k];
  std::vector<std::int64_t> lane(len);
  for (std::size_t o = 0; o < outer; ++o)
    for (std::size_t j = 0; j < inner; ++j) {
      double* base = a.data.data() + o * len * inner + j;
      for (std::size_t i = 0; i < len; ++i) lane[i] = total_order_key(base[i * inner]);
      // Equal keys have identical bits, so any sort gives the stable result.
      std::sort(lane.begin(), lane.end());
      for (std::size_t i = 0; i < len; ++i) {
        std::int64_t bits = lane[i];
        if (bits < 0) bits ^= 0x7fffffffffffffffLL;
        base[i * inner] = std::bit_cast<double>(bits);
      }
    }
  return a;
}

std::vector<std::int64_t> argsort(const std::vector<double>& a) {
  std::vector<std::int64_t> order(a.size());
  std::iota(order.begin(), order.end(), std::int64_t{0});
  std::sort(order.begin(), order.end(), [&a](std::int64_t i, std::int64_t j) {
    const double x = a[static_cast<std::size_t>(i)], y = a[static_cast<std::size_t>(j)];
    const bool xn = std::isnan(x), yn = std::isnan(y);
    if (xn != yn) return yn;                // every number before every NaN
    if (!xn && x != y) return x < y;        // by value; -0.0 equals +0.0
    return i < j;                           // ties by position
  });
  return order;
}

Result<double> linear_percentile(std::span<const double> values, double fraction) {
  if (values.empty()) return value_error("percentile of empty array");
  if (!(fraction >= 0.0 && fraction <= 1.0)) return value_error("q must be in [0, 1] (or [0, 100] for percentile)");
  std::vector<double> v(values.begin(), values.end());
  if (v.size() == 1) return v[0];
  // Ascending by "less than"; NaN (unordered) is kept after every number so that
  // the comparison stays a strict weak order.
  std::sort(v.begin(), v.end(), [](double x, double y) { return !std::isnan(x) && (std::isnan(y) || x < y); });
  const double g = fraction * static_cast<double>(v.size() - 1);
  const double lo = std::floor(g);
  const double hi = std::ceil(g);
  const double vlo = v[static_cast<std::size_t>(lo)];
  const double vhi = v[static_cast<std::size_t>(hi)];
  // At an exact position the formula adds 0 * (vhi - vlo) = +0, except that an
  // infinite value makes that NaN: quantile([1, inf], 1) is inf.
  if (g == lo) return vlo + 0.0;
  return vlo + (g - lo) * (vhi - vlo);
}

}  // namespace ov::num
