// Decompositions, eigenproblems and vector norms: QR, the singular value
// decomposition (full, values only, pseudo-inverse), the symmetric
// eigen-decomposition (all pairs, or the k of smallest magnitude), and the
// blocked dot product that fixes the summation order of every dot product of
// the toolkit.
//
// Matrices are row-major `Array`s of shape {rows, cols}. Failures a caller can
// provoke are `NumericError`s; the few conditions the toolkit treats as aborts
// (an SVD of a matrix without columns, a NaN among several singular values)
// throw std::runtime_error, which the entry point's guard turns into the abort
// exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// Eight partial products sums over complete blocks of eight, combined as
// ((((0 + (s0 + s4)) + (s1 + s5)) + (s2 + s6)) + (s3 + s7)), then the remaining
// products added one by one in increasing index.
double blocked_dot(const double* x, const double* y, std::size_t n);

struct QrFactors {
  Array q;  // m x k, orthonormal columns
  Array r;  // k x n, upper triangular with a non-negative diagonal
};
Result<QrFactors> qr(const Array& a);

struct SvdFactors {
  Array u;                // m x m
  std::vector<double> s;  // k = min(m, n) values, non-increasing
  Array vt;               // n x n
};
// The element limit on the square factors of svd (u is m x m, vt is n x n).
inline constexpr std::size_t kSvdFactorLimit = 1'000'000;
Result<SvdFactors> svd(const Array& a);
Result<std::vector<double>> svdvals(const Array& a);
Result<Array> pinv(const Array& a);  // n x m

// Completes r x c orthonormal columns (`cols`, each of length r, c <= r) to r
// columns: unit vectors e_0, e_1, ... are orthogonalised against every column
// so far (one modified Gram-Schmidt pass) and kept when their remaining length
// exceeds 2^-46. Returns the columns in order. When that single pass does not
// give an orthonormal basis (every dot product within max(4 r 2^-52, 2^-44) of
// the identity's), the completion is redone with two passes per unit vector.
std::vector<std::vector<double>> complete_basis(std::vector<std::vector<double>> cols, std::size_t r);

struct EigenPairs {
  std::vector<double> w;  // eigenvalues, ascending under the IEEE total order
  Array v;                // n x (number of pairs); column j belongs to w[j]
};
Result<EigenPairs> eigh(const Array& a);
Result<EigenPairs> eigsh(const Array& a, std::uint64_t k);

double norm(const std::vector<double>& a);
double norm_ord(const std::vector<double>& a, double ord);

}  // namespace ov::num
