// Array constructors. Every refusal is a Value failure with the fixed text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// An array of the shape with every element `value` (the shape is already bounded).
Array filled(const std::vector<std::size_t>& shape, double value);

// n x m (m = n when absent) with ones on diagonal k.
Result<Array> eye(std::int64_t n, std::optional<std::int64_t> m, std::int64_t k);

// Rank 1: the (L+|k|)^2 matrix with `a` on diagonal k. Rank 2: diagonal k as a vector.
Result<Array> diag(const Array& a, std::int64_t k);

// start, start + step, ... below stop (stop absent: [0, start)).
Result<std::vector<double>> arange(double start, std::optional<double> stop, double step);

Result<std::vector<double>> linspace(double start, double stop, std::int64_t num, bool endpoint);

// A copy of the two-dimensional `a` with (i, i) set to `value`.
Result<Array> fill_diagonal(Array a, double value);

}  // namespace ov::num
