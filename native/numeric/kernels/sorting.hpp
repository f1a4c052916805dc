// Sorting and order statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// Sorts every lane along `axis` (already normalised, < rank) ascending in the
// IEEE 754 totalOrder (-NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < +NaN).
Array sort_along(Array a, std::size_t axis);

// The permutation sorting by (is-NaN, value, position); -0.0 equals +0.0.
std::vector<std::int64_t> argsort(const std::vector<double>& a);

// Linear interpolation between the two nearest ranks of a sorted copy.
// "percentile of empty array"; "q must be in [0, 1] (or [0, 100] for percentile)".
Result<double> linear_percentile(std::span<const double> values, double fraction);

}  // namespace ov::num
