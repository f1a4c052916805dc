// Axis reductions: the eight-accumulator summation order, sums and means,
// products, extrema and their positions.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "numeric/array.hpp"

namespace ov::num {

// Eight partial sums over complete blocks of eight, combined as
// (((0 + (s0 + s4)) + (s1 + s5)) + (s2 + s6)) + (s3 + s7), then the remainder
// added in index order. Every sum of the toolkit that names this order uses it.
double unrolled_sum(std::span<const double> run);

// unrolled_sum over all elements in row-major order (+0.0 for no elements).
double sum_all(const Array& a);

// Reduces axis `axis` (< rank): the last axis folds each lane with
// unrolled_sum, any other axis is a running sum of whole subarrays.
Array sum_along_axis(const Array& a, std::size_t axis);

// Inserts an extent-1 axis at `axis` (0 <= axis <= rank); the values are unchanged.
Array restore_reduced_axis(Array a, std::size_t axis);

// The reductions of the module. `axis` is already normalised (< rank). With no
// axis the result has rank 0 (or, with keepdims, the input's rank, all extents 1).
Array reduce_sum(const Array& a, std::optional<std::size_t> axis, bool keepdims);
Array reduce_mean(const Array& a, std::optional<std::size_t> axis, bool keepdims);
Array reduce_prod(const Array& a, std::optional<std::size_t> axis, bool keepdims);
// "max of empty array" / "min of empty array" without an axis.
Result<Array> reduce_amax(const Array& a, std::optional<std::size_t> axis, bool keepdims);
Result<Array> reduce_amin(const Array& a, std::optional<std::size_t> axis, bool keepdims);
// Positions: flat row-major indices without an axis, positions along the axis otherwise.
Result<IndexArray> reduce_argmax(const Array& a, std::optional<std::size_t> axis, bool keepdims);
Result<IndexArray> reduce_argmin(const Array& a, std::optional<std::size_t> axis, bool keepdims);

}  // namespace ov::num
