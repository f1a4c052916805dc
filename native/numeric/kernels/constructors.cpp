// Array constructors.
#include "numeric/kernels/constructors.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/kernels/shape.hpp"

namespace ov::num {

namespace {

// Builds the shared refusal text, for example "eye exceeds the 1000000-element limit".
std::string limit_text(const char* what) {
  return std::string(what) + " exceeds the " + std::to_string(kElementLimit) + "-element limit";
}

}  // namespace

Array filled(const std::vector<std::size_t>& shape, double value) {
  // Assumes that the caller has already bounded the shape, since element_count is taken as given.
  return Array{shape, std::vector<double>(element_count(shape), value)};
}

Result<Array> eye(std::int64_t n, std::optional<std::int64_t> m_given, std::int64_t k) {
  if (n < 0) return value_error("eye dimensions must be non-negative");
  if (m_given && *m_given < 0) return value_error("eye dimensions must be non-negative");
  const std::int64_t m = m_given ? *m_given : n;
  std::uint64_t count = 0;
  // The product is computed in 64 bits and checked for overflow; for example, n = 1001 and m =
  // 1000 give 1,001,000, which is refused.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(m), &count) || count > kElementLimit)
    return value_error(limit_text("eye"));
  Array out{{static_cast<std::size_t>(n), static_cast<std::size_t>(m)}, std::vector<double>(count, 0.0)};
  // A count of zero means n or m is 0.
  if (count == 0) return out;  // no row holds a column
  for (std::int64_t i = 0; i < n; ++i) {
    // j = i + k, computed without overflow for any k.
    if (k >= m || k < -i) continue;
    const std::int64_t j = i + k;
    if (j >= 0 && j < m) out.data[static_cast<std::size_t>(i * m + j)] = 1.0;
  }
  return out;
}

Result<Array> diag(const Array& a, std::int64_t k) {
  // |k| as unsigned, valid for the most negative value too.
  const std::uint64_t abs_k = k < 0 ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
  // r0 and c0 are the first cell of diagonal k: k = -2 starts at (2, 0), and k = 3 starts at (0,
  // 3).
  const std::uint64_t r0 = k < 0 ? abs_k : 0;
  const std::uint64_t c0 = k > 0 ? abs_k : 0;
  if (a.shape.size() == 1) {
    const std::uint64_t len = a.shape[0];
    std::uint64_t p = 0, count = 0;
    // The side is p = len + |k|; for example, length 3 with k = -2 gives a 5 x 5 matrix of 25
    // elements. Both steps are overflow-checked before allocation.
    if (__builtin_add_overflow(len, abs_k, &p) || __builtin_mul_overflow(p, p, &count) || count > kElementLimit)
      return value_error(limit_text("diag"));
    Array out{{p, p}, std::vector<double>(count, 0.0)};
    for (std::uint64_t t = 0; t < len; ++t) out.data[(r0 + t) * p + (c0 + t)] = a.data[t];
    return out;
  }
  if (a.shape.size() == 2) {
    const std::uint64_t rows = a.shape[0], cols = a.shape[1];
    Array out{{0}, {}};
    // For a 3 x 4 input with k = 1, this reads (0,1), (1,2) and (2,3). If the start cell lies
    // outside the matrix, nothing is read.
    for (std::uint64_t t = 0; r0 < rows && c0 < cols && r0 + t < rows && c0 + t < cols; ++t)
      out.data.push_back(a.data[(r0 + t) * cols + (c0 + t)]);
    // The one-dimensional shape is set to the number of elements actually read.
    out.shape[0] = out.data.size();
    return out;
  }
  return value_error("diag expects a 1- or 2-dimensional input");
}

Result<RangePlan> arange_plan(double start, std::optional<double> stop_given, double step) {
  double stop = 0.0;
  if (stop_given) {
    stop = *stop_given;
  } else {
    // With a single bound, that bound is the stop.
    stop = start;
    start = 0.0;
  }
  if (step == 0.0 || !std::isfinite(step)) return value_error("arange step must be non-zero and finite");
  if (!std::isfinite(start) || !std::isfinite(stop)) return value_error("arange bounds must be finite");
  // The count is ceil((stop - start) / step) when that value is positive, and 0 otherwise. For
  // example, start 0, stop 1 and step 0.3 give 3.33, so 4 elements: 0, 0.3, 0.6 and 0.9.
  const double h = (stop - start) / step;
  std::uint64_t count = 0;
  if (h > 0) {
    const double c = std::ceil(h);
    // Saturating conversion: a difference that overflows gives a huge count.
    count = c >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(c);
  }
  if (count > kElementLimit) return value_error(limit_text("arange"));
  RangePlan plan;
  plan.form = RangePlan::Form::Step;
  plan.start = start;
  plan.step = step;
  plan.count = static_cast<std::size_t>(count);
  return plan;
}

Result<RangePlan> linspace_plan(double start, double stop, std::int64_t num, bool endpoint) {
  if (num < 0) return value_error("linspace num must be non-negative");
  // The cast is sound only because num was checked to be non-negative on the line above.
  if (static_cast<std::uint64_t>(num) > kElementLimit) return value_error(limit_text("linspace"));
  if (!std::isfinite(start) || !std::isfinite(stop)) return value_error("linspace bounds must be finite");
  RangePlan plan;
  plan.start = start;
  if (num == 0) return plan;
  // With endpoint, there are num - 1 intervals, so the last element lands on stop.
  const std::int64_t d = endpoint ? num - 1 : num;
  // num = 1 with endpoint yields just start.
  if (d == 0) {
    plan.count = 1;
    plan.form = RangePlan::Form::Start;
    return plan;
  }
  const double delta = stop - start;
  const double dd = static_cast<double>(d);
  plan.count = static_cast<std::size_t>(num);
  if (!std::isfinite(delta)) {
    // Finite bounds of opposite signs whose difference overflows: the weighted
    // sum (1 - t) * start + t * stop, t = i / d, adds terms of opposite signs
    // and stays finite.
    plan.form = RangePlan::Form::Weighted;
    plan.stop = stop;
    plan.step = dd;
    return plan;
  }
  // The fields are reused: step holds delta and stop holds d. For example, 0 to 1 with num 5 and
  // endpoint gives d = 4, so the elements are 0, 0.25, 0.5, 0.75 and 1.
  plan.form = RangePlan::Form::Fraction;
  plan.step = delta;
  plan.stop = dd;
  return plan;
}

namespace {

Result<std::vector<double>> materialise(const Result<RangePlan>& r) {
  // An error from the plan is passed through unchanged.
  if (const auto* err = std::get_if<NumericError>(&r)) return *err;
  const RangePlan& plan = std::get<RangePlan>(r);
  std::vector<double> out(plan.count);
  for (std::size_t i = 0; i < plan.count; ++i) out[i] = plan.value(i);
  return out;
}

}  // namespace

Result<std::vector<double>> arange(double start, std::optional<double> stop_given, double step) {
  return materialise(arange_plan(start, stop_given, step));
}

Result<std::vector<double>> linspace(double start, double stop, std::int64_t num, bool endpoint) {
  return materialise(linspace_plan(start, stop, num, endpoint));
}

Result<Array> fill_diagonal(Array a, double value) {
  if (a.shape.size() != 2) return value_error("fill_diagonal expects a two-dimensional input");
  const std::size_t rows = a.shape[0], cols = a.shape[1];
  // Stops at min(rows, cols); the cell (i, i) sits at i * cols + i in row-major order.
  for (std::size_t i = 0; i < rows && i < cols; ++i) a.data[i * cols + i] = value;
  return a;
}

}  // namespace ov::num
