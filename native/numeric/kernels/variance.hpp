// Variance along the whole array (two passes) or along one axis (Welford's
// one-pass update with a fused multiply-add). The two paths are different
// computations and may differ in the last bits for the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/array.hpp"

namespace ov::num {

// Mean by sum_all, then the sum of squared deviations from -0.0 in row-major
// order, divided by N - ddof. NaN when N <= ddof.
double variance_all(const Array& a, std::uint64_t ddof);

// Welford along a validated axis (< rank); the result has the input's shape
// without that axis. Every element is NaN when the axis extent is <= ddof.
Array variance_along_axis(const Array& a, std::size_t axis, std::uint64_t ddof);

}  // namespace ov::num
