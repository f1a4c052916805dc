// The cubic dense kernels (LU, Cholesky, the inverse from LU, Householder QR,
// the SVD, the symmetric eigen-decomposition and the pseudo-inverse product),
// built more than once from the sources in variant/: a baseline build for the
// compiler's default target and, on x86-64, a build for AVX2 with FMA. The
// build in use is chosen once per process from the CPU (see active()).
//
// Each build lives in its own namespace (dense_base, dense_avx2) and the AVX2
// build also renames Eigen's namespace, so the two never define a symbol of the
// same name; the build checks that on the AVX2 objects (variant/check_symbols.cmake).
// The interface therefore uses plain types only: sizes, pointers to doubles in
// the layout each entry states, and status codes.
//
// LU, the inverse from LU and Cholesky compute the same bits in every build
// (each element sees the same products and differences in the same order and
// nothing is fused). QR, SVD, eigen-decomposition and the pseudo-inverse
// product may differ in the last bits between builds.
#pragma once

#include <cstddef>

namespace ov::num::dense {

struct Routines {
  // Short name of the build: "baseline" or "avx2".
  const char* name;

  // In-place LU with partial pivoting of the row-major n x n matrix `m`: the
  // first largest magnitude in column k becomes the pivot, rows are exchanged
  // over the whole width, multipliers are M[i][k] * (1 / M[k][k]), and
  // M[i][c] = M[i][c] - M[k][c] * M[i][k]; a column whose largest magnitude is
  // zero is skipped. pivot[k] receives the row exchanged with k (k itself when
  // none).
  void (*lu_factor)(std::size_t n, double* m, std::size_t* pivot);

  // The inverse from an LU factorisation whose diagonal has no zero: x (n x n,
  // row-major) receives the substitutions of every column of the identity.
  void (*lu_inverse)(std::size_t n, const double* lu, const std::size_t* pivot, double* x);

  // In-place Cholesky factor of the lower triangle of the row-major n x n
  // matrix `m` (zeros above the diagonal, left untouched). Returns false at the
  // first pivot that is not greater than zero.
  bool (*cholesky)(std::size_t n, double* m);

  // Householder QR of the row-major m x n matrix `a` (k = min(m, n) >= 1),
  // scaled by 2^-exponent for the factorisation and r scaled back. q (m x k)
  // and r (k x n), row-major, have r's diagonal made non-negative.
  void (*householder_qr)(std::size_t m, std::size_t n, const double* a, int exponent, double* q, double* r);

  // Thin SVD of the finite row-major m x n matrix `a` (m, n >= 1,
  // k = min(m, n)): s receives the k singular values as the iteration leaves
  // them (signs and order not yet normalised); with `vectors`, u (m x k) and
  // v (n x k) receive the singular vectors column by column (column-major).
  // Returns false when the iteration reports failure.
  bool (*svd)(std::size_t m, std::size_t n, const double* a, bool vectors, double* s, double* u, double* v);

  // The pseudo-inverse from a thin SVD: out (n x m, row-major) = the transpose
  // of U diag(inv) V^T, with u (m x k) and v (n x k) column-major and column j
  // of U multiplied by inv[j] before the product.
  void (*pinv_product)(std::size_t m, std::size_t n, std::size_t k, const double* u, const double* inv,
                       const double* v, double* out);

  // Symmetric eigen-decomposition of the lower triangle of the finite
  // row-major n x n matrix `a`: w receives the eigenvalues as the iteration
  // leaves them, v (n x n, column-major) the eigenvector of w[j] in column j.
  // Returns false when the iteration reports failure.
  bool (*symmetric_eigen)(std::size_t n, const double* a, double* w, double* v);
};

// The build chosen for this process: the AVX2 build when it was compiled in
// and the CPU has AVX2 and FMA, unless the environment variable
// ORVANE_NUMERIC_DISPATCH is "baseline"; the baseline build otherwise. Chosen
// on the first call.
const Routines& active();

// The baseline build, always present.
const Routines& baseline();

// The AVX2 build, or nullptr when it was not compiled in or the CPU lacks AVX2
// or FMA.
const Routines* accelerated();

// The choice active() makes, for a given value of ORVANE_NUMERIC_DISPATCH
// (nullptr when unset).
const Routines& choose(const char* dispatch_setting);

}  // namespace ov::num::dense
