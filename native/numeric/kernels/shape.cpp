// Shape operations and joining.
#include "numeric/kernels/shape.hpp"

#include <cmath>
#include <optional>
#include <string>

namespace ov::num {

namespace {

// Messages read "{function}: ShapeError/{kind}: {description}", for example "stack:
// ShapeError/IncompatibleShape: incompatible shapes".
NumericError shape_error(const char* function, const char* kind, const char* description) {
  return value_error(std::string(function) + ": ShapeError/" + kind + ": " + description);
}

NumericError incompatible(const char* function) { return shape_error(function, "IncompatibleShape", "incompatible shapes"); }

// The product of extents from..to-1; an empty range gives 1.
std::size_t product(const std::vector<std::size_t>& shape, std::size_t from, std::size_t to) {
  std::size_t p = 1;
  for (std::size_t k = from; k < to; ++k) p *= shape[k];
  return p;
}

// The element count of a joined result, refused beyond the element limit
// before anything is allocated: "{function} exceeds the 1000000-element limit".
std::optional<NumericError> joined_size_check(const char* function, std::size_t outer, std::size_t along,
                                              std::size_t inner) {
  // A zero factor makes the result empty whatever the others are.
  if (outer == 0 || along == 0 || inner == 0) return std::nullopt;
  // Dividing instead of multiplying keeps the test from overflowing. along > limit / outer is
  // exactly outer * along > limit for integers, and once that fails, outer * along is at most
  // limit, so the second division is well defined. With outer 1000 and along 1001, 1001 > 1000 is
  // refused.
  const std::size_t limit = kElementLimit;
  const bool over = along > limit / outer || inner > limit / (outer * along);
  if (over) return value_error(std::string(function) + " exceeds the " + std::to_string(limit) + "-element limit");
  return std::nullopt;
}

// Joins along an existing axis; every input has the first input's rank, which is > axis.
Result<Array> join(const char* function, const std::vector<Array>& arrays, std::size_t axis) {
  const std::vector<std::size_t>& first = arrays.front().shape;
  // joined sums the extents along the axis. Every other extent must equal the first input's.
  std::size_t joined = 0;
  for (const Array& a : arrays) {
    if (a.shape.size() != first.size()) return incompatible(function);
    for (std::size_t k = 0; k < first.size(); ++k)
      if (k != axis && a.shape[k] != first[k]) return incompatible(function);
    joined += a.shape[axis];
  }
  std::vector<std::size_t> shape = first;
  shape[axis] = joined;
  // Outer and inner come from the first shape because all inputs agree with it off the axis.
  const std::size_t outer = product(first, 0, axis);
  const std::size_t inner = product(first, axis + 1, first.size());
  if (auto err = joined_size_check(function, outer, joined, inner)) return *err;
  Array out{shape, {}};
  out.data.reserve(outer * joined * inner);
  // For each outer index, each input's contiguous block is appended in input order. Joining {2, 3}
  // and {2, 1} along axis 1 gives outer 2 and inner 1, so each output row takes 3 then 1 elements.
  for (std::size_t o = 0; o < outer; ++o)
    for (const Array& a : arrays) {
      const std::size_t block = a.shape[axis] * inner;
      // An input's blocks lie back to back, so block o starts at o * block.
      const double* src = a.data.data() + o * block;
      out.data.insert(out.data.end(), src, src + block);
    }
  return out;
}

}  // namespace

std::size_t element_count(const std::vector<std::size_t>& shape) { return product(shape, 0, shape.size()); }

Result<std::size_t> normalize_axis(std::int64_t axis, std::size_t ndim) {
  const auto n = static_cast<std::int64_t>(ndim);
  // A negative axis counts from the end: -1 with ndim 3 gives 2, while -4 gives -1 and is refused.
  const std::int64_t a = axis < 0 ? axis + n : axis;
  if (a < 0 || a >= n)
    return value_error("axis " + std::to_string(axis) + " is out of bounds for array of dimension " + std::to_string(ndim));
  return static_cast<std::size_t>(a);
}

Result<Array> reshape(Array a, std::vector<std::size_t> shape) {
  // Only element counts are compared. The data keeps its row-major order and only the shape is
  // replaced.
  const std::size_t size = element_count(a.shape);
  const std::size_t target = element_count(shape);
  if (size != target)
    return value_error("cannot reshape array of size " + std::to_string(size) + " into shape with " + std::to_string(target) +
                       " elements");
  a.shape = std::move(shape);
  return a;
}

Result<Array> stack(const std::vector<Array>& arrays, std::int64_t axis_given) {
  const std::vector<std::size_t>& first = arrays.front().shape;
  // The new axis can also go after the last one, so the axis is normalised against rank + 1. For
  // rank 2, axes -3..2 are accepted.
  const auto normalized = normalize_axis(axis_given, first.size() + 1);
  if (const auto* err = std::get_if<NumericError>(&normalized)) return *err;
  const std::size_t axis = std::get<std::size_t>(normalized);
  for (const Array& a : arrays)
    if (a.shape != first) return incompatible("stack");
  std::vector<std::size_t> shape = first;
  shape.insert(shape.begin() + static_cast<std::ptrdiff_t>(axis), arrays.size());
  const std::size_t outer = product(first, 0, axis);
  // inner includes the extent at axis, because the new axis goes in front of it. Stacking two {2,
  // 3} arrays at axis 1 gives outer 2, inner 3 and shape {2, 2, 3}.
  const std::size_t inner = product(first, axis, first.size());
  if (auto err = joined_size_check("stack", outer, arrays.size(), inner)) return *err;
  Array out{shape, {}};
  out.data.reserve(outer * arrays.size() * inner);
  for (std::size_t o = 0; o < outer; ++o)
    for (const Array& a : arrays) {
      const double* src = a.data.data() + o * inner;
      out.data.insert(out.data.end(), src, src + inner);
    }
  return out;
}

Result<Array> vstack(std::vector<Array> arrays) {
  // Rank-1 inputs become single rows {1, n}. A first input still of rank 0 is reported as out of
  // bounds, and other rank or extent mismatches are left to join.
  for (Array& a : arrays)
    if (a.shape.size() == 1) a.shape.insert(a.shape.begin(), 1);
  if (arrays.front().shape.empty()) return shape_error("vstack", "OutOfBounds", "out of bounds indexing");
  return join("vstack", arrays, 0);
}

Result<Array> concatenate(const std::vector<Array>& arrays, std::int64_t axis_given) {
  // Normalising against the first input's rank means a rank-0 first input makes every axis out of
  // bounds.
  const auto normalized = normalize_axis(axis_given, arrays.front().shape.size());
  if (const auto* err = std::get_if<NumericError>(&normalized)) return *err;
  return join("concatenate", arrays, std::get<std::size_t>(normalized));
}

Array diff(Array a, std::uint64_t n, std::size_t axis) {
  const std::size_t outer = product(a.shape, 0, axis);
  const std::size_t inner = product(a.shape, axis + 1, a.shape.size());
  // The loop stops once the axis extent reaches 0, so len - 1 cannot wrap. A length-3 axis with n
  // = 5 takes three steps and ends at extent 0 with no data.
  for (std::uint64_t step = 0; step < n && a.shape[axis] > 0; ++step) {
    const std::size_t len = a.shape[axis];
    std::vector<double> next(outer * (len - 1) * inner);
    std::size_t w = 0;
    for (std::size_t o = 0; o < outer; ++o) {
      const double* lane = a.data.data() + o * len * inner;
      for (std::size_t i = 0; i + 1 < len; ++i)
        for (std::size_t j = 0; j < inner; ++j) next[w++] = lane[(i + 1) * inner + j] - lane[i * inner + j];
    }
    a.shape[axis] = len - 1;
    a.data = std::move(next);
  }
  return a;
}

Result<BoolArray> isclose(const Array& a, const Array& b, double rtol, double atol, bool equal_nan) {
  if (a.shape != b.shape) return value_error("isclose: shape mismatch");
  BoolArray out{a.shape, std::vector<unsigned char>(a.data.size())};
  for (std::size_t i = 0; i < a.data.size(); ++i) {
    const double x = a.data[i], y = b.data[i];
    bool close;
    // A NaN x is close only to a NaN y, and only when equal_nan is set. A NaN y is never close,
    // and an infinity is close only to an equal infinity. The tolerance scales by |y| alone, so
    // swapping a and b can change the answer: x 1, y 1.1, rtol 0.05 and atol 0 gives 0.1 <= 0.055,
    // false.
    if (std::isnan(x)) close = std::isnan(y) && equal_nan;
    else if (std::isnan(y)) close = false;
    else if (std::isinf(x) || std::isinf(y)) close = x == y;
    else close = std::fabs(x - y) <= atol + std::fabs(y) * rtol;
    out.data[i] = close ? 1 : 0;
  }
  return out;
}

}  // namespace ov::num
