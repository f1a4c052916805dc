// Axis reductions with their fixed orders of operations.
#include "numeric/kernels/reductions.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/kernels/shape.hpp"

namespace ov::num {

namespace {

// The one NaN bit pattern that step_max and step_min return whenever either operand is NaN, so the
// result bits do not depend on which NaN came in.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kCanonicalNaN = std::bit_cast<double>(std::uint64_t{0x7ff8000000000000});

// The geometry of the lanes along one axis: element (o, i, j) of lane (o, j)
// sits at o * len * inner + i * inner + j.
struct Lanes {
  // Outer and inner start at 1 so that an empty product, when the axis is first or last, leaves
  // them 1.
  std::size_t outer = 1, len = 0, inner = 1;
  std::vector<std::size_t> reduced_shape;
};

// For shape {2, 3, 4} and axis 1 this gives outer 2, len 3, inner 4 and reduced shape {2, 4}, so
// element (o, i, j) sits at o * 12 + i * 4 + j.
Lanes lanes_of(const std::vector<std::size_t>& shape, std::size_t axis) {
  Lanes l;
  for (std::size_t k = 0; k < axis; ++k) l.outer *= shape[k];
  l.len = shape[axis];
  for (std::size_t k = axis + 1; k < shape.size(); ++k) l.inner *= shape[k];
  l.reduced_shape = shape;
  l.reduced_shape.erase(l.reduced_shape.begin() + static_cast<std::ptrdiff_t>(axis));
  return l;
}

// Applies `reduce(first element, count, stride)` to every lane, in row-major
// order of the remaining axes.
template <class T, class F>
std::vector<T> each_lane(const Array& a, const Lanes& l, F reduce) {
  // One output per lane. Lane (o, j) starts at o * len * inner + j and steps by inner, and reduce
  // is called with count 0 when len is 0.
  std::vector<T> out(l.outer * l.inner);
  std::size_t w = 0;
  for (std::size_t o = 0; o < l.outer; ++o)
    for (std::size_t j = 0; j < l.inner; ++j) out[w++] = reduce(a.data.data() + o * l.len * l.inner + j, l.len, l.inner);
  return out;
}

// The shape of a whole-array result: rank 0, or with keepdims all extents 1.
std::vector<std::size_t> whole_shape(const Array& a, bool keepdims) {
  // With keepdims, shape {2, 3} gives {1, 1}; without it the single value has rank 0.
  return keepdims ? std::vector<std::size_t>(a.shape.size(), 1) : std::vector<std::size_t>{};
}

template <class A>
A finish_axis(A result, std::size_t axis, bool keepdims) {
  // The extent-1 axis goes back where the reduced one was, so {2, 4} reduced at axis 1 becomes {2,
  // 1, 4}.
  if (keepdims) result.shape.insert(result.shape.begin() + static_cast<std::ptrdiff_t>(axis), 1);
  return result;
}

// The larger / smaller with the NaN and signed-zero rules of amax / amin.
double step_max(double acc, double x) {
  // Once acc is NaN, every later step also returns NaN, so one NaN anywhere makes the whole lane
  // NaN.
  if (std::isnan(acc) || std::isnan(x)) return kCanonicalNaN;
  // Equal non-NaN values can differ only in the sign of zero. Max prefers +0.0: acc -0.0 with x
  // +0.0 gives x, and acc +0.0 with x -0.0 keeps acc.
  if (acc == x) return std::signbit(acc) ? x : acc;
  return x > acc ? x : acc;
}

double step_min(double acc, double x) {
  if (std::isnan(acc) || std::isnan(x)) return kCanonicalNaN;
  // Min prefers -0.0: a negative-signed acc is kept, otherwise x is taken.
  if (acc == x) return std::signbit(acc) ? acc : x;
  return x < acc ? x : acc;
}

// An empty lane returns start unchanged, so it yields -inf for amax, +inf for amin and 1.0 for
// prod.
template <double (*Step)(double, double)>
double fold(const double* p, std::size_t n, std::size_t stride, double start) {
  double acc = start;
  for (std::size_t i = 0; i < n; ++i) acc = Step(acc, p[i * stride]);
  return acc;
}

double multiply(double acc, double x) { return acc * x; }

// First NaN wins; otherwise the first strictly better value.
template <bool Max>
std::int64_t position(const double* p, std::size_t n, std::size_t stride) {
  // The first pass returns the first NaN's index. In the second pass the strict comparison keeps
  // the earliest of equal values, and if no value beats the start (all -inf for argmax, or n == 0)
  // the position stays 0.
  for (std::size_t i = 0; i < n; ++i)
    if (std::isnan(p[i * stride])) return static_cast<std::int64_t>(i);
  double best = Max ? -kInf : kInf;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = p[i * stride];
    if (Max ? x > best : x < best) {
      best = x;
      at = i;
    }
  }
  return static_cast<std::int64_t>(at);
}

template <double (*Step)(double, double)>
Array fold_reduce(const Array& a, std::optional<std::size_t> axis, bool keepdims, double start) {
  // The whole array is folded as one flat row-major lane with stride 1.
  if (!axis) return Array{whole_shape(a, keepdims), {fold<Step>(a.data.data(), a.data.size(), 1, start)}};
  const Lanes l = lanes_of(a.shape, *axis);
  Array out{l.reduced_shape,
            each_lane<double>(a, l, [start](const double* p, std::size_t n, std::size_t s) { return fold<Step>(p, n, s, start); })};
  return finish_axis(std::move(out), *axis, keepdims);
}

template <bool Max>
Result<IndexArray> position_reduce(const Array& a, std::optional<std::size_t> axis, bool keepdims, const char* empty) {
  if (!axis) {
    // Only the whole-array case refuses an empty input. Along an axis, a zero-length lane gives
    // position 0, and zero lanes give an empty result.
    if (a.data.empty()) return value_error(empty);
    return IndexArray{whole_shape(a, keepdims), {position<Max>(a.data.data(), a.data.size(), 1)}};
  }
  const Lanes l = lanes_of(a.shape, *axis);
  IndexArray out{l.reduced_shape, each_lane<std::int64_t>(a, l, position<Max>)};
  return finish_axis(std::move(out), *axis, keepdims);
}

}  // namespace

// Partial sum j collects elements j, j + 8, j + 16, … of each complete block.
double unrolled_sum(std::span<const double> run) {
  const std::size_t n = run.size();
  double acc[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (std::size_t j = 0; j < 8; ++j) acc[j] += run[i + j];
  double t = 0.0;
  // With n < 8 the partial sums are skipped, so t starts at +0.0 and only the index-order tail
  // loop runs. For n = 10, elements 0..7 go into the partials and then elements 8 and 9 are added
  // in turn.
  if (n >= 8) {
    // Starting from +0.0 turns a -0.0 pair sum into +0.0, so an all -0.0 run sums to +0.0 whether
    // or not it has a full block, and an empty run gives +0.0 too.
    t = 0.0 + (acc[0] + acc[4]);
    t = t + (acc[1] + acc[5]);
    t = t + (acc[2] + acc[6]);
    t = t + (acc[3] + acc[7]);
  }
  for (; i < n; ++i) t += run[i];
  return t;
}

double sum_all(const Array& a) { return unrolled_sum(a.data); }

Array sum_along_axis(const Array& a, std::size_t axis) {
  const Lanes l = lanes_of(a.shape, axis);
  // On the last axis, inner is 1 and each lane is contiguous, so it can be passed to unrolled_sum
  // as a span.
  if (axis + 1 == a.shape.size())
    return Array{l.reduced_shape,
                 each_lane<double>(a, l, [](const double* p, std::size_t n, std::size_t) { return unrolled_sum({p, n}); })};
  // Running sum of whole subarrays, in memory order.
  Array out{l.reduced_shape, std::vector<double>(l.outer * l.inner, 0.0)};
  // Any other axis adds whole rows of inner elements in memory order. Each output is therefore a
  // plain left-to-right sum along the axis, not the eight-accumulator order.
  for (std::size_t o = 0; o < l.outer; ++o) {
    double* acc = out.data.data() + o * l.inner;
    for (std::size_t i = 0; i < l.len; ++i) {
      const double* sub = a.data.data() + (o * l.len + i) * l.inner;
      for (std::size_t j = 0; j < l.inner; ++j) acc[j] = acc[j] + sub[j];
    }
  }
  return out;
}

Array restore_reduced_axis(Array a, std::size_t axis) { return finish_axis(std::move(a), axis, true); }

Array reduce_sum(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  if (!axis) return Array{whole_shape(a, keepdims), {sum_all(a)}};
  return finish_axis(sum_along_axis(a, *axis), *axis, keepdims);
}

Array reduce_mean(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  if (!axis) {
    const std::size_t n = a.data.size();
    // An empty array gives a quiet NaN mean instead of dividing the +0.0 sum by zero.
    const double mean = n == 0 ? std::numeric_limits<double>::quiet_NaN() : sum_all(a) / static_cast<double>(n);
    return Array{whole_shape(a, keepdims), {mean}};
  }
  const std::size_t len = a.shape[*axis];
  Array out = sum_along_axis(a, *axis);
  // A zero-length axis still leaves outer * inner outputs, each NaN. For example, shape {3, 0}
  // reduced at axis 1 gives three NaNs.
  for (double& x : out.data) x = len == 0 ? std::numeric_limits<double>::quiet_NaN() : x / static_cast<double>(len);
  return finish_axis(std::move(out), *axis, keepdims);
}

Array reduce_prod(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  return fold_reduce<multiply>(a, axis, keepdims, 1.0);
}

Result<Array> reduce_amax(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  // Along an axis, empty lanes are not refused and yield the fold's start value, -inf.
  if (!axis && a.data.empty()) return value_error("max of empty array");
  return fold_reduce<step_max>(a, axis, keepdims, -kInf);
}

Result<Array> reduce_amin(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  if (!axis && a.data.empty()) return value_error("min of empty array");
  return fold_reduce<step_min>(a, axis, keepdims, kInf);
}

Result<IndexArray> reduce_argmax(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  return position_reduce<true>(a, axis, keepdims, "argmax of empty array");
}

Result<IndexArray> reduce_argmin(const Array& a, std::optional<std::size_t> axis, bool keepdims) {
  return position_reduce<false>(a, axis, keepdims, "argmin of empty array");
}

}  // namespace ov::num
