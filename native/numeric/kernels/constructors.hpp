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

// The checked arguments of arange / linspace: element i is value(i), i < count,
// so that a caller can produce the elements without the intermediate vector.
struct RangePlan {
  enum class Form { Start, Step, Fraction, Weighted } form = Form::Step;
  double start = 0.0, stop = 0.0, step = 0.0;  // step: the step, or delta, or d
  std::size_t count = 0;
  double value(std::size_t i) const {
    const double x = static_cast<double>(i);
    switch (form) {
      case Form::Start: return start;
      case Form::Step: return start + x * step;
      case Form::Fraction: return start + ((x * step) / stop);
      case Form::Weighted: {
        const double t = x / step;
        return (1.0 - t) * start + t * stop;
      }
    }
    return 0.0;
  }
};

Result<RangePlan> arange_plan(double start, std::optional<double> stop, double step);
Result<RangePlan> linspace_plan(double start, double stop, std::int64_t num, bool endpoint);

// A copy of the two-dimensional `a` with (i, i) set to `value`.
Result<Array> fill_diagonal(Array a, double value);

}  // namespace ov::num
