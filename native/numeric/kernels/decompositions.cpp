// QR, SVD, pseudo-inverse, symmetric eigen-decomposition and vector norms.
// Eigen supplies the Householder QR, the bidiagonal SVD and the symmetric
// tridiagonal eigen-iteration (through the build of dense_routines.hpp chosen
// for the CPU); this file fixes what the toolkit decides on top:
// sign and order conventions, basis completion, the pseudo-inverse cut-off,
// eigenpair ordering and the summation order of dot products.
#include "numeric/kernels/decompositions.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "numeric/kernels/dense_routines.hpp"

namespace ov::num {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool all_finite(const Array& a) {
  return std::all_of(a.data.begin(), a.data.end(), [](double v) { return std::isfinite(v); });
}

// Key of the IEEE 754 total order: negative NaN < -inf < ... < -0 < +0 < ... < +inf < NaN.
std::int64_t total_key(double v) {
  auto b = std::bit_cast<std::int64_t>(v);
  b ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(b >> 63) >> 1);
  return b;
}

// The thin decomposition: U is m x k, V is n x k, both column-major (columns
// are singular vectors), s non-increasing and non-negative.
struct ThinSvd {
  std::size_t m = 0, n = 0, k = 0;
  std::vector<double> u;
  std::vector<double> s;
  std::vector<double> v;
};

Result<ThinSvd> thin_svd(const Array& a, bool vectors) {
  const std::size_t m = a.shape[0];
  const std::size_t n = a.shape[1];
  if (m == 0 || n == 0) return linalg_error("Cannot compute the SVD of an empty matrix.");
  const std::size_t k = std::min(m, n);
  ThinSvd out;
  out.m = m;
  out.n = n;
  out.k = k;
  if (!all_finite(a)) {
    // Non-finite input: the singular values are NaN. With two or more of them
    // the ordering refuses them; a single one is returned with NaN vectors.
    if (k >= 2) return linalg_error("Singular value was NaN");
    out.s = {kNaN};
    if (vectors) {
      out.u.assign(m, kNaN);
      out.v.assign(n, kNaN);
    }
    return out;
  }
  std::vector<double> s(k), u, v;
  if (vectors) {
    u.resize(m * k);
    v.resize(n * k);
  }
  if (!dense::active().svd(m, n, a.data.data(), vectors, s.data(), u.data(), v.data()))
    return linalg_error("SVD did not converge");
  if (k >= 2 && std::any_of(s.begin(), s.end(), [](double x) { return std::isnan(x); }))
    return linalg_error("Singular value was NaN");
  // Non-negative values (with the matching left vector negated), non-increasing order.
  for (std::size_t j = 0; j < k; ++j) {
    if (s[j] < 0.0) {
      s[j] = -s[j];
      if (vectors)
        for (std::size_t i = 0; i < m; ++i) u[j * m + i] = -u[j * m + i];
    }
  }
  std::vector<std::size_t> order(k);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return s[x] > s[y]; });
  out.s.resize(k);
  for (std::size_t j = 0; j < k; ++j) out.s[j] = s[order[j]];
  if (vectors) {
    out.u.resize(m * k);
    out.v.resize(n * k);
    for (std::size_t j = 0; j < k; ++j) {
      std::copy_n(u.begin() + static_cast<std::ptrdiff_t>(order[j] * m), m,
                  out.u.begin() + static_cast<std::ptrdiff_t>(j * m));
      std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(order[j] * n), n,
                  out.v.begin() + static_cast<std::ptrdiff_t>(j * n));
    }
  }
  return out;
}

// The `cols` columns of length `rows` of a column-major matrix.
std::vector<std::vector<double>> columns_of(const std::vector<double>& m, std::size_t rows, std::size_t cols) {
  std::vector<std::vector<double>> out(cols);
  for (std::size_t j = 0; j < cols; ++j)
    out[j].assign(m.begin() + static_cast<std::ptrdiff_t>(j * rows),
                  m.begin() + static_cast<std::ptrdiff_t>((j + 1) * rows));
  return out;
}

// The square matrix whose columns (or rows, with `transpose`) are `cols`, each
// of length `r`. Columns holding NaN cannot be completed: the result is NaN.
Array square_from_columns(const std::vector<std::vector<double>>& cols, std::size_t r, bool transpose, bool nan) {
  Array out;
  out.shape = {r, r};
  out.data.assign(r * r, kNaN);
  if (nan) return out;
  if (cols.size() != r) throw std::runtime_error("singular-vector basis completion fell short");
  for (std::size_t j = 0; j < r; ++j)
    for (std::size_t i = 0; i < r; ++i) (transpose ? out.data[j * r + i] : out.data[i * r + j]) = cols[j][i];
  return out;
}

// The symmetric eigen-decomposition of a square matrix before its final
// layout: w ascending under the total order, and the eigenvector of w[j] in
// column source[j] of the column-major n x n matrix vec.
struct SymmetricPairs {
  std::vector<double> w;
  std::vector<std::size_t> source;
  std::vector<double> vec;
};

Result<SymmetricPairs> symmetric_eigen(const Array& a) {
  const std::size_t n = a.shape[0];
  double t = 0.0;
  for (const double x : a.data) {
    const double ax = std::fabs(x);
    if (ax > t) t = ax;
  }
  std::vector<double> scaled = a.data;
  if (t != 0.0)
    for (auto& x : scaled) x = x / t;
  SymmetricPairs out;
  if (n == 1) {
    out.w = {t * scaled[0]};
    out.source = {0};
    out.vec = {1.0};
    return out;
  }
  bool finite = true;
  for (std::size_t i = 0; i < n && finite; ++i)
    for (std::size_t j = 0; j <= i; ++j)
      if (!std::isfinite(scaled[i * n + j])) {
        finite = false;
        break;
      }
  out.source.resize(n);
  std::iota(out.source.begin(), out.source.end(), 0);
  if (!finite) {
    // Non-finite entries in the triangle that is read: no pair can be computed.
    out.w.assign(n, kNaN);
    out.vec.assign(n * n, kNaN);
    return out;
  }
  std::vector<double> ev(n);
  out.vec.resize(n * n);
  if (!dense::active().symmetric_eigen(n, scaled.data(), ev.data(), out.vec.data()))
    return linalg_error("Eigenvalues did not converge");
  std::vector<double> w(n);
  for (std::size_t j = 0; j < n; ++j) w[j] = ev[j] * t;
  std::stable_sort(out.source.begin(), out.source.end(),
                   [&](std::size_t x, std::size_t y) { return total_key(w[x]) < total_key(w[y]); });
  out.w.resize(n);
  for (std::size_t j = 0; j < n; ++j) out.w[j] = w[out.source[j]];
  return out;
}

// The n x k row-major matrix whose column j is column cols[j] of the
// column-major n x n matrix vec, copied by tiles so that reads and writes both
// stay within a few cache lines.
Array gather_columns(const std::vector<double>& vec, std::size_t n, const std::vector<std::size_t>& cols) {
  constexpr std::size_t kTile = 32;
  const std::size_t k = cols.size();
  Array out;
  out.shape = {n, k};
  out.data.resize(n * k);
  for (std::size_t j0 = 0; j0 < k; j0 += kTile)
    for (std::size_t i0 = 0; i0 < n; i0 += kTile) {
      const std::size_t j1 = std::min(k, j0 + kTile);
      const std::size_t i1 = std::min(n, i0 + kTile);
      for (std::size_t j = j0; j < j1; ++j) {
        const double* src = vec.data() + cols[j] * n;
        for (std::size_t i = i0; i < i1; ++i) out.data[i * k + j] = src[i];
      }
    }
  return out;
}

}  // namespace

double blocked_dot(const double* x, const double* y, std::size_t n) {
  double s[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const std::size_t blocks = n / 8;
  for (std::size_t b = 0; b < blocks; ++b)
    for (std::size_t r = 0; r < 8; ++r) {
      const double p = x[8 * b + r] * y[8 * b + r];
      s[r] = s[r] + p;
    }
  double total = 0.0;
  total = total + (s[0] + s[4]);
  total = total + (s[1] + s[5]);
  total = total + (s[2] + s[6]);
  total = total + (s[3] + s[7]);
  for (std::size_t i = blocks * 8; i < n; ++i) {
    const double p = x[i] * y[i];
    total = total + p;
  }
  return total;
}

Result<QrFactors> qr(const Array& a) {
  const std::size_t m = a.shape[0];
  const std::size_t n = a.shape[1];
  const std::size_t k = std::min(m, n);
  QrFactors out;
  if (k == 0) {
    out.q.shape = {m, 0};
    out.r.shape = {0, n};
    return out;
  }
  // The reflections square column norms: bring the largest entry near 1 by a
  // power of two (exact, and every step of the factorisation commutes with it)
  // so that tiny columns do not vanish and large ones do not overflow.
  int exponent = 0;
  double largest = 0.0;
  for (const double x : a.data)
    if (std::fabs(x) > largest) largest = std::fabs(x);
  if (largest > 0.0 && std::isfinite(largest)) exponent = std::ilogb(largest);
  out.q.shape = {m, k};
  out.q.data.resize(m * k);
  out.r.shape = {k, n};
  out.r.data.resize(k * n);
  dense::active().householder_qr(m, n, a.data.data(), exponent, out.q.data.data(), out.r.data.data());
  return out;
}

namespace {

// One completion: unit vectors e_0, e_1, ... while fewer than r columns, each
// orthogonalised against every column so far `passes` times (modified
// Gram-Schmidt) and kept when its remaining length exceeds 2^-46.
std::vector<std::vector<double>> gram_schmidt_completion(std::vector<std::vector<double>> cols, std::size_t r,
                                                         int passes) {
  constexpr double kKeep = 0x1.0p-46;
  std::vector<double> v(r);
  for (std::size_t i = 0; i < r && cols.size() < r; ++i) {
    std::fill(v.begin(), v.end(), 0.0);
    v[i] = 1.0;
    for (int pass = 0; pass < passes; ++pass) {
      for (const auto& q : cols) {
        const double d = blocked_dot(q.data(), v.data(), r);
        for (std::size_t t = 0; t < r; ++t) {
          const double p = q[t] * d;
          v[t] = v[t] - p;
        }
      }
    }
    const double len = std::sqrt(blocked_dot(v.data(), v.data(), r));
    if (len > kKeep) {
      for (auto& x : v) x = x / len;
      cols.push_back(v);
    }
  }
  return cols;
}

// Whether the columns from `first` on are unit vectors orthogonal to every
// column, within a few rounding errors per row (at least 2^-44).
bool completion_is_orthonormal(const std::vector<std::vector<double>>& cols, std::size_t first, std::size_t r) {
  const double kTolerance = std::max(4.0 * static_cast<double>(r) * 0x1.0p-52, 0x1.0p-44);
  if (cols.size() != r) return false;
  for (std::size_t i = first; i < cols.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      const double d = blocked_dot(cols[i].data(), cols[j].data(), r);
      if (std::fabs(d - (i == j ? 1.0 : 0.0)) > kTolerance) return false;
    }
  return true;
}

}  // namespace

std::vector<std::vector<double>> complete_basis(std::vector<std::vector<double>> cols, std::size_t r) {
  if (cols.size() >= r) return cols;
  const std::size_t given = cols.size();
  auto once = gram_schmidt_completion(cols, r, 1);
  if (completion_is_orthonormal(once, given, r)) return once;
  // One pass loses orthogonality when a unit vector is nearly inside the span
  // so far (its small remainder amplifies rounding errors, and a later vector
  // that lies in the span then keeps a remainder of pure rounding noise above
  // the cut-off). Orthogonalising twice restores it.
  return gram_schmidt_completion(std::move(cols), r, 2);
}

Result<SvdFactors> svd(const Array& a) {
  const std::size_t m = a.shape[0];
  const std::size_t n = a.shape[1];
  if (m == 0 || n == 0) return linalg_error("Cannot compute the SVD of an empty matrix.");
  if (m > kSvdFactorLimit / m || n > kSvdFactorLimit / n)
    return value_error("svd exceeds the " + std::to_string(kSvdFactorLimit) + "-element limit");
  auto thin = thin_svd(a, true);
  if (auto* err = std::get_if<NumericError>(&thin)) return *err;
  ThinSvd& t = std::get<ThinSvd>(thin);
  if (t.u.empty()) return linalg_error("SVD did not produce U");
  if (t.v.empty()) return linalg_error("SVD did not produce Vt");
  SvdFactors out;
  const bool nan = std::isnan(t.s[0]);
  out.u = square_from_columns(nan ? std::vector<std::vector<double>>{} : complete_basis(columns_of(t.u, m, t.k), m), m, false, nan);
  out.vt = square_from_columns(nan ? std::vector<std::vector<double>>{} : complete_basis(columns_of(t.v, n, t.k), n), n, true, nan);
  out.s = std::move(t.s);
  return out;
}

Result<std::vector<double>> svdvals(const Array& a) {
  auto thin = thin_svd(a, false);
  if (auto* err = std::get_if<NumericError>(&thin)) return *err;
  return std::move(std::get<ThinSvd>(thin).s);
}

Result<Array> pinv(const Array& a) {
  const std::size_t m = a.shape[0];
  const std::size_t n = a.shape[1];
  auto thin = thin_svd(a, true);
  if (auto* err = std::get_if<NumericError>(&thin)) return *err;
  ThinSvd& t = std::get<ThinSvd>(thin);
  double smax = 0.0;
  for (const double s : t.s)
    if (s > smax) smax = s;
  const double cutoff = (static_cast<double>(std::max(m, n)) * 0x1.0p-52) * smax;
  std::vector<double> inv(t.s.size());
  for (std::size_t j = 0; j < t.s.size(); ++j) inv[j] = t.s[j] > cutoff ? 1.0 / t.s[j] : 0.0;
  Array out;
  out.shape = {n, m};
  out.data.resize(n * m);
  dense::active().pinv_product(m, n, t.k, t.u.data(), inv.data(), t.v.data(), out.data.data());
  return out;
}

Result<EigenPairs> eigh(const Array& a) {
  if (a.shape[0] != a.shape[1]) return linalg_error("eigh: matrix must be square");
  auto pairs = symmetric_eigen(a);
  if (auto* err = std::get_if<NumericError>(&pairs)) return *err;
  SymmetricPairs& p = std::get<SymmetricPairs>(pairs);
  EigenPairs out;
  out.v = gather_columns(p.vec, a.shape[0], p.source);
  out.w = std::move(p.w);
  return out;
}

Result<EigenPairs> eigsh(const Array& a, std::uint64_t k) {
  if (a.shape[0] != a.shape[1]) return linalg_error("eigsh: matrix must be square");
  const std::size_t n = a.shape[0];
  if (k < 1) return value_error("eigsh: k must be >= 1");
  if (k > n) return value_error("eigsh: k must be <= n (the matrix order)");
  auto pairs = symmetric_eigen(a);
  if (auto* err = std::get_if<NumericError>(&pairs)) return *err;
  const SymmetricPairs& all = std::get<SymmetricPairs>(pairs);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return total_key(std::fabs(all.w[x])) < total_key(std::fabs(all.w[y]));
  });
  const auto kk = static_cast<std::size_t>(k);
  order.resize(kk);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return total_key(all.w[x]) < total_key(all.w[y]); });
  EigenPairs out;
  out.w.resize(kk);
  std::vector<std::size_t> cols(kk);
  for (std::size_t j = 0; j < kk; ++j) {
    out.w[j] = all.w[order[j]];
    cols[j] = all.source[order[j]];
  }
  out.v = gather_columns(all.vec, n, cols);
  return out;
}

double norm(const std::vector<double>& a) { return std::sqrt(blocked_dot(a.data(), a.data(), a.size())); }

double norm_ord(const std::vector<double>& a, double ord) {
  if (ord == std::numeric_limits<double>::infinity()) {
    double m = 0.0;
    for (const double x : a)
      if (std::fabs(x) > m) m = std::fabs(x);
    return m;
  }
  if (ord == -std::numeric_limits<double>::infinity()) {
    double m = std::numeric_limits<double>::infinity();
    for (const double x : a)
      if (std::fabs(x) < m) m = std::fabs(x);
    return m;
  }
  if (ord == 1.0) {
    double s = -0.0;
    for (const double x : a) s = s + std::fabs(x);
    return s;
  }
  if (ord == 2.0) return norm(a);
  double s = -0.0;
  for (const double x : a) s = s + std::pow(std::fabs(x), ord);
  return std::pow(s, 1.0 / ord);
}

}  // namespace ov::num
