// Sorting and order statistics.
#include "numeric/kernels/sorting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// Below this length a comparison sort beats the passes of the radix sort.
constexpr std::size_t kRadixMin = 256;

// Stable least-significant-digit radix sort of `v` by the unsigned key
// `key_of(element)`, `Bits` bits per pass; passes where every key has the same
// digit are skipped. `tmp` is scratch space.
template <int Bits, class T, class KeyOf>
void radix_sort_digits(std::vector<T>& v, std::vector<T>& tmp, KeyOf key_of) {
  constexpr int kPasses = (64 + Bits - 1) / Bits;
  constexpr std::size_t kRadix = std::size_t{1} << Bits;
  constexpr std::uint64_t kMask = kRadix - 1;
  const std::size_t n = v.size();
  std::vector<std::size_t> counts(kPasses * kRadix, 0);
  for (const T& e : v) {
    const std::uint64_t k = key_of(e);
    for (int b = 0; b < kPasses; ++b) ++counts[b * kRadix + ((k >> (Bits * b)) & kMask)];
  }
  tmp.resize(n);
  T* src = v.data();
  T* dst = tmp.data();
  for (int b = 0; b < kPasses; ++b) {
    std::size_t* c = counts.data() + b * kRadix;
    bool trivial = false;
    for (std::size_t d = 0; d < kRadix; ++d)
      if (c[d] == n) trivial = true;
    if (trivial) continue;
    std::size_t sum = 0;
    for (std::size_t d = 0; d < kRadix; ++d) {
      const std::size_t t = c[d];
      c[d] = sum;
      sum += t;
    }
    const int shift = Bits * b;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t d = (key_of(src[i]) >> shift) & kMask;
      dst[c[d]++] = src[i];
    }
    std::swap(src, dst);
  }
  if (src != v.data()) std::copy(src, src + n, v.data());
}

template <class T, class KeyOf>
void radix_sort(std::vector<T>& v, std::vector<T>& tmp, KeyOf key_of) {
  radix_sort_digits<8>(v, tmp, key_of);
}

constexpr std::uint64_t kSignBit = 0x8000000000000000ULL;

}  // namespace

Array sort_along(Array a, std::size_t axis) {
  const std::size_t len = a.shape[axis];
  std::size_t outer = 1, inner = 1;
  for (std::size_t k = 0; k < axis; ++k) outer *= a.shape[k];
  for (std::size_t k = axis + 1; k < a.shape.size(); ++k) inner *= a.shape[k];
  std::vector<std::int64_t> lane(len), scratch;
  for (std::size_t o = 0; o < outer; ++o)
    for (std::size_t j = 0; j < inner; ++j) {
      double* base = a.data.data() + o * len * inner + j;
      for (std::size_t i = 0; i < len; ++i) lane[i] = total_order_key(base[i * inner]);
      // Equal keys have identical bits, so any sort gives the stable result.
      if (len >= kRadixMin)
        radix_sort(lane, scratch, [](std::int64_t k) { return static_cast<std::uint64_t>(k) ^ kSignBit; });
      else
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
  // Order: numbers by value (-0.0 equal to +0.0), then every NaN; ties by
  // position. The integer key below orders exactly like that, and (key, index)
  // pairs are all distinct, so any sort of them gives that one order.
  // Inputs are bounded by the element limit, so a 32-bit position suffices;
  // packing keeps an entry at 12 bytes for the sort's passes.
  static_assert(kElementLimit <= UINT32_MAX);
  struct __attribute__((packed)) Entry {
    std::int64_t key;
    std::uint32_t index;
  };
  std::vector<Entry> entries(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = a[i];
    std::int64_t key;
    if (std::isnan(x)) key = INT64_MAX;          // above +inf's key
    else if (x == 0.0) key = 0;                  // both zeros as +0.0
    else key = total_order_key(x);
    entries[i] = Entry{key, static_cast<std::uint32_t>(i)};
  }
  if (entries.size() >= kRadixMin) {
    // Stable by key from position order: ties stay by position.
    std::vector<Entry> scratch;
    radix_sort(entries, scratch, [](const Entry& e) { return static_cast<std::uint64_t>(e.key) ^ kSignBit; });
  } else {
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
      return x.key < y.key || (x.key == y.key && x.index < y.index);
    });
  }
  std::vector<std::int64_t> order(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) order[i] = entries[i].index;
  return order;
}

Result<double> linear_percentile(std::span<const double> values, double fraction) {
  if (values.empty()) return value_error("percentile of empty array");
  if (!(fraction >= 0.0 && fraction <= 1.0)) return value_error("q must be in [0, 1] (or [0, 100] for percentile)");
  std::vector<double> v(values.begin(), values.end());
  if (v.size() == 1) return v[0];
  const double g = fraction * static_cast<double>(v.size() - 1);
  const double lo = std::floor(g);
  const double hi = std::ceil(g);
  const auto ilo = static_cast<std::size_t>(lo), ihi = static_cast<std::size_t>(hi);
  double vlo = 0.0, vhi = 0.0;
  if (std::none_of(v.begin(), v.end(), [](double x) { return std::isnan(x); })) {
    // Without NaN, elements that compare equal are equal values or zeros of
    // either sign, and the formula below gives the same bits for any of them:
    // selecting the two ranks is enough.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(ilo), v.end());
    vlo = v[ilo];
    vhi = ihi == ilo ? vlo : *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(ilo) + 1, v.end());
  } else {
    // Ascending by "less than"; NaN (unordered) is kept after every number so
    // that the comparison stays a strict weak order.
    std::sort(v.begin(), v.end(), [](double x, double y) { return !std::isnan(x) && (std::isnan(y) || x < y); });
    vlo = v[ilo];
    vhi = v[ihi];
  }
  // At an exact position the formula adds 0 * (vhi - vlo) = +0, except that an
  // infinite value makes that NaN: quantile([1, inf], 1) is inf.
  if (g == lo) return vlo + 0.0;
  return vlo + (g - lo) * (vhi - vlo);
}

}  // namespace ov::num
