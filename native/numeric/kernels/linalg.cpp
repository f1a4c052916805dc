// Matrix products, solvers and inverses.
#include "numeric/kernels/linalg.hpp"

#include <Eigen/Dense>

#include <cmath>
#include <string>

#include "numeric/kernels/decompositions.hpp"

#include "numeric/kernels/eigen_bridge.hpp"

namespace ov::num {

namespace {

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
  const LuFactors lu = lu_factor(a);
  const double* M = lu.m.data();
  Array out;
  out.shape = {n, n};
  out.data.assign(n * n, 0.0);
  double* X = out.data.data();
  for (std::size_t i = 0; i < n; ++i) X[i * n + i] = 1.0;
  for (const auto& [k, r] : lu.swaps)
    for (std::size_t c = 0; c < n; ++c) std::swap(X[k * n + c], X[r * n + c]);
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double l = M[j * n + i];
      for (std::size_t c = 0; c < n; ++c) {
        const double p = X[i * n + c] * l;
        X[j * n + c] = X[j * n + c] - p;
      }
    }
  for (std::size_t i = n; i-- > 0;) {
    const double d = M[i * n + i];
    if (d == 0.0) return linalg_error("Singular matrix");
    for (std::size_t c = 0; c < n; ++c) X[i * n + c] = X[i * n + c] / d;
    for (std::size_t j = 0; j < i; ++j) {
      const double u = M[j * n + i];
      for (std::size_t c = 0; c < n; ++c) {
        const double p = X[i * n + c] * u;
        X[j * n + c] = X[j * n + c] - p;
      }
    }
  }
  return out;
}

}  // namespace

LuFactors lu_factor(const Array& a) {
  LuFactors lu;
  const std::size_t n = a.shape[0];
  lu.n = n;
  lu.m = a.data;
  double* M = lu.m.data();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t r = k;
    double largest = std::fabs(M[k * n + k]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double v = std::fabs(M[i * n + k]);
      if (v > largest) {
        largest = v;
        r = i;
      }
    }
    if (largest == 0.0) continue;  // column skipped: U's diagonal element stays 0
    if (r != k) {
      for (std::size_t c = 0; c < n; ++c) std::swap(M[k * n + c], M[r * n + c]);
      lu.swaps.emplace_back(k, r);
    }
    const double reciprocal = 1.0 / M[k * n + k];
    for (std::size_t i = k + 1; i < n; ++i) M[i * n + k] = M[i * n + k] * reciprocal;
    // M[i][c] -= M[k][c] * M[i][k] for every later row i and column c; each
    // element is updated once per step, so the loops run row by row.
    const double* pivot_row = M + k * n;
    for (std::size_t i = k + 1; i < n; ++i) {
      double* row = M + i * n;
      const double multiplier = row[k];
      for (std::size_t c = k + 1; c < n; ++c) {
        const double p = pivot_row[c] * multiplier;
        row[c] = row[c] - p;
      }
    }
  }
  return lu;
}

bool lu_solve(const LuFactors& lu, double* x) {
  const std::size_t n = lu.n;
  const double* M = lu.m.data();
  for (const auto& [k, r] : lu.swaps) std::swap(x[k], x[r]);
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double p = x[i] * M[j * n + i];
      x[j] = x[j] - p;
    }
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
  if (n != 0 && m > kProductLimit / n)
    return value_error("matmul exceeds the " + std::to_string(kProductLimit) + "-element limit");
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
  for (std::size_t i = 0; i < lu.n; ++i) d = d * lu.m[i * lu.n + i];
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
    exponent = 0 - static_cast<std::uint64_t>(p);
  } else {
    base = to_eigen(a);
    exponent = static_cast<std::uint64_t>(p);
  }
  Matrix result = Matrix::Identity(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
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
  out.data.assign(n * n, 0.0);
  double* M = out.data.data();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) M[i * n + j] = a.data[i * n + j];
  for (std::size_t j = 0; j < n; ++j) {
    // M[i][j] -= M[j][k] * M[i][k] for k = 0 .. j-1 in order, for every row i >= j.
    const double* row_j = M + j * n;
    for (std::size_t i = j; i < n; ++i) {
      const double* row_i = M + i * n;
      double acc = row_i[j];
      for (std::size_t k = 0; k < j; ++k) {
        const double p = row_j[k] * row_i[k];
        acc = acc - p;
      }
      M[i * n + j] = acc;
    }
    const double d = M[j * n + j];
    if (!(d > 0.0)) return linalg_error("Matrix is not positive definite");
    const double root = std::sqrt(d);
    M[j * n + j] = root;
    for (std::size_t i = j + 1; i < n; ++i) M[i * n + j] = M[i * n + j] / root;
  }
  return out;
}

}  // namespace ov::num
