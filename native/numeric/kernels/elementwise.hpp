// Elementwise functions. exp, log and tanh follow the fdlibm algorithms
// bit for bit; the others are single IEEE operations per element.
#pragma once

#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// Scalar reference algorithms.
double fdlibm_exp(double x);
double fdlibm_log(double x);
double fdlibm_expm1(double x);
double fdlibm_tanh(double x);

// Maps over a vector (each returns a new vector of the same length).
std::vector<double> map_exp(const std::vector<double>& a);
std::vector<double> map_log(const std::vector<double>& a);
std::vector<double> map_sqrt(const std::vector<double>& a);
std::vector<double> map_tanh(const std::vector<double>& a);
std::vector<double> map_absolute(const std::vector<double>& a);
std::vector<unsigned char> map_isnan(const std::vector<double>& a);

// Running sum from +0.0, strictly left to right; running product from a[0].
std::vector<double> cumsum(const std::vector<double>& a);
std::vector<double> cumprod(const std::vector<double>& a);

// y = lo if x < lo else x; then hi if y > hi else y.
std::vector<double> clip(const std::vector<double>& a, double lo, double hi);

// NaN (canonical quiet NaN) if either is NaN; +0.0 counts as larger than -0.0.
// "maximum: shape mismatch" / "minimum: shape mismatch" when the lengths differ.
Result<std::vector<double>> maximum(const std::vector<double>& a, const std::vector<double>& b);
Result<std::vector<double>> minimum(const std::vector<double>& a, const std::vector<double>& b);

// a[i] if cond[i] else b[i]; "where: shape mismatch" unless all lengths agree.
Result<std::vector<double>> where(const std::vector<unsigned char>& cond, const std::vector<double>& a,
                                  const std::vector<double>& b);

// NaN -> nan, +inf -> posinf, -inf -> neginf; shape kept.
Array nan_to_num(Array a, double nan, double posinf, double neginf);

}  // namespace ov::num
