// Matrix products, solvers and inverses.
#include "numeric/kernels/linalg.hpp"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/kernels/decompositions.hpp"
#include "numeric/kernels/dense_routines.hpp"

#include "numeric/kernels/eigen_bridge.hpp"

namespace ov::num {

namespace {

// Row-major n x n identity; matrix_power returns it for p == 0 without reading the entries of a.
Array identity(std::size_t n) {
  Array out;
  out.shape = {n, n};
  out.data.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) out.data[i * n + i] = 1.0;
  return out;
}

bool square(const Array& a) { return a.shape[0] == a.shape[1]; }

NumericError not_square(const char* name) { return linalg_error(std::string(name) + ": matrix must be square"); }

// The inverse through LU: the substitutions of lu_solve applied to every
// column of the identity at once. Each column sees exactly the operations, in
// the order, that lu_solve makes for it alone; a zero on U's diagonal fails
// every column, hence the whole call.
Result<Array> lu_inverse(const Array& a) {
  const std::size_t n = a.shape[0];
  std::vector<double> m = a.data;
  std::vector<std::size_t> pivot(n);
  const dense::Routines& routines = dense::active();
  routines.lu_factor(n, m.data(), pivot.data());
  // The singular test runs once, after factoring and before any substitution, so a zero pivot at
  // any position rejects the whole inverse.
  for (std::size_t i = 0; i < n; ++i)
    if (m[i * n + i] == 0.0) return linalg_error("Singular matrix");
  Array out;
  out.shape = {n, n};
  out.data.resize(n * n);
  routines.lu_inverse(n, m.data(), pivot.data(), out.data.data());
  return out;
}

}  // namespace

LuFactors lu_factor(const Array& a) {
  LuFactors lu;
  const std::size_t n = a.shape[0];
  lu.n = n;
  lu.m = a.data;
  std::vector<std::size_t> pivot(n);
  dense::active().lu_factor(n, lu.m.data(), pivot.data());
  // Only real exchanges are recorded, in ascending k, so swaps.size() is the interchange count det
  // uses for its sign; pivot {1, 1} on a 2 x 2 matrix gives the single swap (0, 1).
  for (std::size_t k = 0; k < n; ++k)
    if (pivot[k] != k) lu.swaps.emplace_back(k, pivot[k]);
  return lu;
}

bool lu_solve(const LuFactors& lu, double* x) {
  const std::size_t n = lu.n;
  const double* M = lu.m.data();
  // Row exchanges must reach x in the order the factorisation made them, before any elimination,
  // since later swaps refer to rows already moved.
  for (const auto& [k, r] : lu.swaps) std::swap(x[k], x[r]);
  // Forward substitution with the unit lower factor needs no division: each x[i], scaled by its
  // multiplier, is subtracted from every later entry.
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double p = x[i] * M[j * n + i];
      x[j] = x[j] - p;
    }
  // Back substitution from the last row; the post-decrement loop runs i = n-1 down to 0 and does
  // nothing when n is 0.
  for (std::size_t i = n; i-- > 0;) {
    const double d = M[i * n + i];
    if (d == 0.0) return false;
    x[i] = x[i] / d;
    for (std::size_t j = 0; j < i; ++j) {
      const double p = x[i] * M[j * n + i];
      x[j] = x[j] - p;
    }
  }
  return true;
}

Result<double> dot(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return value_error("dot: shape mismatch");
  return blocked_dot(a.data(), b.data(), a.size());
}

Result<Array> matmul(const Array& a, const Array& b) {
  const std::size_t m = a.shape[0];
  const std::size_t k = a.shape[1];
  const std::size_t n = b.shape[1];
  if (b.shape[0] != k) return value_error("matmul: shape mismatch");
  // Dividing avoids overflow in m * n: with n = 1000 the limit admits m up to 1000 and rejects
  // 1001. Empty products are exempt.
  if (n != 0 && m > kProductLimit / n)
    return value_error("matmul exceeds the " + std::to_string(kProductLimit) + "-element limit");
  // An inner dimension of zero makes every entry an empty sum, so 3 x 0 times 0 x 2 is a 3 x 2
  // zero matrix and never reaches Eigen.
  if (n == 0 || k == 0) {
    Array out;
    out.shape = {m, n};
    out.data.assign(m * n, 0.0);
    return out;
  }
  const Matrix product = to_eigen(a) * to_eigen(b);
  return from_eigen(product);
}

Result<std::vector<double>> solve(const Array& a, const std::vector<double>& b) {
  if (!square(a)) return not_square("solve");
  if (b.size() != a.shape[0]) return value_error("solve: b length mismatch");
  const LuFactors lu = lu_factor(a);
  std::vector<double> x = b;
  if (!lu_solve(lu, x.data())) return linalg_error("Singular matrix");
  return x;
}

// x[i] is row i of the n x m pseudo-inverse dotted with b; a need not be square, and a pinv
// failure is passed on unchanged.
Result<std::vector<double>> lstsq(const Array& a, const std::vector<double>& b) {
  const std::size_t m = a.shape[0];
  const std::size_t n = a.shape[1];
  if (b.size() != m) return value_error("lstsq: b length mismatch");
  auto p = pinv(a);  // n x m, row-major
  if (auto* err = std::get_if<NumericError>(&p)) return *err;
  const Array& P = std::get<Array>(p);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = blocked_dot(P.data.data() + i * m, b.data(), m);
  return x;
}

Result<Array> inv(const Array& a) {
  if (!square(a)) return not_square("inv");
  return lu_inverse(a);
}

Result<double> det(const Array& a) {
  if (!square(a)) return not_square("det");
  const LuFactors lu = lu_factor(a);
  double d = 1.0;
  // Product of U's diagonal in row order, with no singularity test; n = 0 gives 1.
  for (std::size_t i = 0; i < lu.n; ++i) d = d * lu.m[i * lu.n + i];
  // Each row exchange flips the sign: [[0, 1], [1, 0]] records one swap, U is the identity, and
  // the result is -1.
  return lu.swaps.size() % 2 == 1 ? -d : d;
}

Result<Array> matrix_power(const Array& a, std::int64_t p) {
  if (!square(a)) return not_square("matrix_power");
  const std::size_t n = a.shape[0];
  if (p == 0) return identity(n);
  Matrix base;
  std::uint64_t exponent = 0;
  if (p < 0) {
    auto inverse = lu_inverse(a);
    if (auto* err = std::get_if<NumericError>(&inverse)) return *err;
    base = to_eigen(std::get<Array>(inverse));
    // Negating in unsigned arithmetic handles INT64_MIN, whose magnitude 2^63 has no int64
    // representation.
    exponent = 0 - static_cast<std::uint64_t>(p);
  } else {
    base = to_eigen(a);
    exponent = static_cast<std::uint64_t>(p);
  }
  Matrix result = Matrix::Identity(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
  // Binary exponentiation, low bit first: for exponent 5 (binary 101) the result takes base, then
  // base^4, and the loop stops before a needless squaring once exponent is below 2.
  for (;;) {
    if (exponent & 1) result = result * base;
    if (exponent < 2) break;
    base = base * base;
    exponent >>= 1;
  }
  return from_eigen(result);
}

Result<Array> cholesky(const Array& a) {
  if (!square(a)) return not_square("cholesky");
  const std::size_t n = a.shape[0];
  // Working copy of the lower triangle (diagonal included); zeros above it.
  Array out;
  out.shape = {n, n};
  // Entries of a above the diagonal are never read, and the zeros set here keep the result's upper
  // triangle zero.
  out.data.assign(n * n, 0.0);
  double* M = out.data.data();
  for (std::size_t i = 0; i < n; ++i)
    std::copy(a.data.begin() + static_cast<std::ptrdiff_t>(i * n),
              a.data.begin() + static_cast<std::ptrdiff_t>(i * n + i + 1), M + i * n);
  if (!dense::active().cholesky(n, M)) return linalg_error("Matrix is not positive definite");
  return out;
}

}  // namespace ov::num
