// Shape operations and joining: axis normalisation, reshape, stack, vstack,
// concatenate, diff and isclose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// Element count of a shape (1 for rank 0).
std::size_t element_count(const std::vector<std::size_t>& shape);

// A negative axis counts from the end; the result lies in [0, ndim), else
// "axis {} is out of bounds for array of dimension {}" (axis as given).
Result<std::size_t> normalize_axis(std::int64_t axis, std::size_t ndim);

// "cannot reshape array of size {} into shape with {} elements".
Result<Array> reshape(Array a, std::vector<std::size_t> shape);

// Joining; `arrays` holds at least one array.
Result<Array> stack(const std::vector<Array>& arrays, std::int64_t axis);
Result<Array> vstack(std::vector<Array> arrays);
Result<Array> concatenate(const std::vector<Array>& arrays, std::int64_t axis);

// n-th difference along `axis` (already normalised, < rank).
Array diff(Array a, std::uint64_t n, std::size_t axis);

// |x - y| <= atol + |y| * rtol elementwise, NaN and infinities by rule; "isclose: shape mismatch".
Result<BoolArray> isclose(const Array& a, const Array& b, double rtol, double atol, bool equal_nan);

}  // namespace ov::num
