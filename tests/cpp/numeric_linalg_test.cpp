// Matrix products, solvers, inverses, decompositions and norms: the documented
// examples, the LU and Cholesky arithmetic, the summation order of dot
// products, basis completion and eigenpair ordering.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "numeric/kernels/decompositions.hpp"
#include "numeric/kernels/linalg.hpp"
#include "numeric_test_support.hpp"

namespace ov::num {
namespace {

using ov::num::testing::mat;
using ov::num::testing::ok;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
NumericError fail(const Result<T>& r) {
  EXPECT_TRUE(std::holds_alternative<NumericError>(r));
  return std::holds_alternative<NumericError>(r) ? std::get<NumericError>(r) : NumericError{ErrKind::Value, "<none>"};
}

void expect_error(const NumericError& e, ErrKind kind, const std::string& message) {
  EXPECT_EQ(e.kind, kind) << message;
  EXPECT_EQ(e.message, message);
}

// ---- dot products ----------------------------------------------------------------

TEST(NumericLinalgDot, BlockedOrderOfPartialSums) {
  // Eight partial sums combined as ((((0 + (s0+s4)) + (s1+s5)) + (s2+s6)) + (s3+s7)):
  // 1e16 and -1e16 cancel inside (s0 + s4) before any 1 is lost.
  std::vector<double> x{1e16, 1, 1, 1, -1e16, 1, 1, 1};
  const std::vector<double> ones(8, 1.0);
  EXPECT_EQ(blocked_dot(x.data(), ones.data(), 8), 6.0);
  double naive = 0.0;
  for (const double v : x) naive += v;
  EXPECT_NE(naive, 6.0);
  // Remainder after the blocks is added one by one in index order.
  x.push_back(1e16);
  x.push_back(1.0);
  const std::vector<double> ones10(10, 1.0);
  EXPECT_EQ(blocked_dot(x.data(), ones10.data(), 10), ((6.0 + 1e16) + 1.0));
  // Second block accumulates into the same partial sums.
  std::vector<double> y(16, 0.0);
  y[0] = 1e16;
  y[12] = -1e16;  // lands in s4
  y[1] = 1.0;
  const std::vector<double> ones16(16, 1.0);
  EXPECT_EQ(blocked_dot(y.data(), ones16.data(), 16), 1.0);
  // Short vectors sum left to right from 0.0.
  const std::vector<double> s{1e16, 1.0, -1e16};
  const std::vector<double> o3(3, 1.0);
  EXPECT_EQ(blocked_dot(s.data(), o3.data(), 3), (1e16 + 1.0) - 1e16);
}

TEST(NumericLinalgDot, DotExamples) {
  EXPECT_EQ(ok(dot({1, 2, 3}, {4, 5, 6})), 32.0);
  EXPECT_EQ(ok(dot({}, {})), 0.0);
  expect_error(fail(dot({1, 2}, {1, 2, 3})), ErrKind::Value, "dot: shape mismatch");
}

// ---- products --------------------------------------------------------------------

TEST(NumericLinalgProducts, MatmulExamples) {
  EXPECT_EQ(ok(matmul(mat(1, 2, {1, 2}), mat(2, 1, {3, 4}))).data, std::vector<double>{11.0});
  expect_error(fail(matmul(mat(1, 2, {1, 2}), mat(1, 2, {1, 2}))), ErrKind::Value, "matmul: shape mismatch");
  const Array empty = ok(matmul(mat(2, 1, {1, 2}), mat(1, 0, {})));
  EXPECT_EQ(empty.shape, (std::vector<std::size_t>{2, 0}));
  const Array p = ok(matmul(mat(2, 3, {1, 2, 3, 4, 5, 6}), mat(3, 2, {7, 8, 9, 10, 11, 12})));
  EXPECT_EQ(p.shape, (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(p.data, (std::vector<double>{58, 64, 139, 154}));
  // A product larger than the element limit is refused before it is formed.
  expect_error(fail(matmul(mat(1001, 1, std::vector<double>(1001, 1.0)), mat(1, 1000, std::vector<double>(1000, 1.0)))),
               ErrKind::Value, "matmul exceeds the 1000000-element limit");
  EXPECT_EQ(ok(matmul(mat(1000, 1, std::vector<double>(1000, 1.0)), mat(1, 1000, std::vector<double>(1000, 2.0)))).data.size(),
            1000000u);
}

TEST(NumericLinalgProducts, MatrixPowerExamples) {
  const Array nan = mat(2, 2, {kNaN, 1, 2, kNaN});
  EXPECT_EQ(ok(matrix_power(nan, 0)).data, (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(ok(matrix_power(mat(2, 2, {2, 0, 0, 2}), 3)).data, (std::vector<double>{8, 0, 0, 8}));
  EXPECT_EQ(ok(matrix_power(mat(2, 2, {2, 0, 0, 4}), -1)).data, (std::vector<double>{0.5, 0, 0, 0.25}));
  expect_error(fail(matrix_power(mat(2, 2, {1, 2, 2, 4}), -1)), ErrKind::LinAlg, "Singular matrix");
  expect_error(fail(matrix_power(mat(1, 3, {1, 2, 3}), 2)), ErrKind::LinAlg, "matrix_power: matrix must be square");
  // p = 1 goes through one product (identity times a); NaN propagates.
  const Array once = ok(matrix_power(mat(2, 2, {1, 2, 3, 4}), 1));
  EXPECT_EQ(once.data, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(ok(matrix_power(mat(2, 2, {1, 1, 0, 1}), 10)).data, (std::vector<double>{1, 10, 0, 1}));
  // The most negative exponent is 2^63 squarings of the inverse: identity stays identity.
  EXPECT_EQ(ok(matrix_power(mat(2, 2, {1, 0, 0, 1}), std::numeric_limits<std::int64_t>::min())).data,
            (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(ok(matrix_power(mat(1, 1, {-1}), std::numeric_limits<std::int64_t>::max())).data, std::vector<double>{-1});
}

// ---- LU: det, inv, solve -------------------------------------------------------------

TEST(NumericLinalgLu, PivotRuleAndReciprocalMultipliers) {
  // First row with the largest magnitude wins a tie: no swap for |1| == |-1|.
  EXPECT_TRUE(lu_factor(mat(2, 2, {1, 1, -1, 1})).swaps.empty());
  // A strictly larger later row is swapped in and recorded.
  const LuFactors lu = lu_factor(mat(2, 2, {5, 1, 7, 2}));
  ASSERT_EQ(lu.swaps.size(), 1u);
  EXPECT_EQ(lu.swaps[0], (std::pair<std::size_t, std::size_t>{0, 1}));
  // The multiplier is 5 * (1/7), not 5 / 7.
  EXPECT_EQ(lu.m[2], 5.0 * (1.0 / 7.0));
  EXPECT_NE(5.0 * (1.0 / 7.0), 5.0 / 7.0);
  EXPECT_EQ(lu.m[3], 1.0 - 2.0 * lu.m[2]);
  // A zero column is skipped without a swap; U keeps the zero.
  const LuFactors z = lu_factor(mat(2, 2, {0, 1, 0, 2}));
  EXPECT_TRUE(z.swaps.empty());
  EXPECT_EQ(z.m[0], 0.0);
}

TEST(NumericLinalgLu, DeterminantExamples) {
  EXPECT_EQ(ok(det(mat(2, 2, {1, 2, 3, 4}))), -2.0);
  const double zero = ok(det(mat(2, 2, {0, 0, 0, 0})));
  EXPECT_EQ(zero, 0.0);
  expect_error(fail(det(mat(1, 3, {1, 2, 3}))), ErrKind::LinAlg, "det: matrix must be square");
  EXPECT_EQ(ok(det(mat(1, 1, {5}))), 5.0);
  // Product of U's diagonal from 1.0 in order, negated for an odd number of swaps.
  EXPECT_EQ(ok(det(mat(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 1}))), -1.0);
  EXPECT_TRUE(std::isnan(ok(det(mat(2, 2, {kNaN, 1, 1, 1})))));
}

TEST(NumericLinalgLu, InverseAndSolveExamples) {
  expect_error(fail(inv(mat(2, 2, {1, 2, 2, 4}))), ErrKind::LinAlg, "Singular matrix");
  EXPECT_EQ(ok(inv(mat(2, 2, {2, 0, 0, 4}))).data, (std::vector<double>{0.5, 0, 0, 0.25}));
  expect_error(fail(inv(mat(2, 3, {1, 2, 3, 4, 5, 6}))), ErrKind::LinAlg, "inv: matrix must be square");
  EXPECT_EQ(ok(solve(mat(2, 2, {2, 0, 0, 4}), {2, 8})), (std::vector<double>{1.0, 2.0}));
  expect_error(fail(solve(mat(1, 2, {1, 2}), {1})), ErrKind::LinAlg, "solve: matrix must be square");
  expect_error(fail(solve(mat(2, 2, {1, 0, 0, 1}), {1, 2, 3})), ErrKind::Value, "solve: b length mismatch");
  expect_error(fail(solve(mat(2, 2, {1, 2, 2, 4}), {1, 2})), ErrKind::LinAlg, "Singular matrix");
  // A nearly singular matrix is not refused; a NaN diagonal is not a zero.
  const auto near = ok(solve(mat(2, 2, {1, 1, 1, 1 + 1e-15}), {1, 2}));
  EXPECT_TRUE(std::isfinite(near[0]));
  const auto nan = ok(solve(mat(2, 2, {kNaN, 0, 0, 1}), {1, 1}));
  EXPECT_TRUE(std::isnan(nan[0]));
  // A permuted system: the swap sequence is applied to b first.
  EXPECT_EQ(ok(solve(mat(2, 2, {0, 1, 1, 0}), {3, 4})), (std::vector<double>{4.0, 3.0}));
  const Array a = mat(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4});
  const auto x = ok(solve(a, {11, -16, 17}));
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], -2.0, 1e-14);
  EXPECT_NEAR(x[2], 3.0, 1e-14);
}

// ---- Cholesky ------------------------------------------------------------------------

TEST(NumericLinalgCholesky, Examples) {
  const Array l = ok(cholesky(mat(2, 2, {4, 2, 2, 3})));
  EXPECT_EQ(l.data, (std::vector<double>{2.0, 0.0, 1.0, 1.4142135623730951}));
  EXPECT_EQ(ok(cholesky(mat(2, 2, {4, 999, 2, 3}))).data, l.data);  // the upper triangle is ignored
  expect_error(fail(cholesky(mat(2, 2, {1, 2, 2, 1}))), ErrKind::LinAlg, "Matrix is not positive definite");
  expect_error(fail(cholesky(mat(1, 1, {0}))), ErrKind::LinAlg, "Matrix is not positive definite");
  expect_error(fail(cholesky(mat(1, 1, {kNaN}))), ErrKind::LinAlg, "Matrix is not positive definite");
  expect_error(fail(cholesky(mat(1, 2, {1, 2}))), ErrKind::LinAlg, "cholesky: matrix must be square");
  // Entries below the diagonal are divided by the root (not multiplied by its reciprocal).
  const Array m3 = ok(cholesky(mat(2, 2, {3, 0, 1, 5})));
  EXPECT_EQ(m3.data[2], 1.0 / std::sqrt(3.0));
  EXPECT_EQ(m3.data[3], std::sqrt(5.0 - m3.data[2] * m3.data[2]));
}

// ---- least squares and the pseudo-inverse ---------------------------------------------------

TEST(NumericLinalgLeastSquares, Examples) {
  const auto x = ok(lstsq(mat(3, 2, {1, 0, 0, 1, 0, 0}), {1, 2, 3}));
  ASSERT_EQ(x.size(), 2u);
  EXPECT_NEAR(x[0], 1.0, 1e-15);
  EXPECT_NEAR(x[1], 2.0, 1e-15);
  expect_error(fail(lstsq(mat(1, 2, {1, 2}), {1, 2})), ErrKind::Value, "lstsq: b length mismatch");
  expect_error(fail(lstsq(mat(1, 0, {}), {1})), ErrKind::LinAlg, "Cannot compute the SVD of an empty matrix.");
  // Rank deficient: the minimum-norm solution.
  const auto mn = ok(lstsq(mat(2, 2, {1, 1, 1, 1}), {2, 2}));
  EXPECT_NEAR(mn[0], 1.0, 1e-14);
  EXPECT_NEAR(mn[1], 1.0, 1e-14);
}

TEST(NumericLinalgPinv, Examples) {
  const Array p = ok(pinv(mat(2, 2, {2, 0, 0, 0})));
  EXPECT_EQ(p.shape, (std::vector<std::size_t>{2, 2}));
  EXPECT_NEAR(p.data[0], 0.5, 1e-16);
  EXPECT_EQ(p.data[1], 0.0);
  EXPECT_EQ(p.data[2], 0.0);
  EXPECT_EQ(p.data[3], 0.0);
  EXPECT_EQ(ok(pinv(mat(2, 3, {1, 2, 3, 4, 5, 6}))).shape, (std::vector<std::size_t>{3, 2}));
  expect_error(fail(pinv(mat(1, 0, {}))), ErrKind::LinAlg, "Cannot compute the SVD of an empty matrix.");
}

// ---- QR --------------------------------------------------------------------------------

TEST(NumericLinalgQr, ExamplesAndSigns) {
  const QrFactors f = ok(qr(mat(2, 1, {3, 4})));
  EXPECT_EQ(f.q.shape, (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(f.r.shape, (std::vector<std::size_t>{1, 1}));
  EXPECT_NEAR(f.q.data[0], 0.6, 2.3e-16);
  EXPECT_NEAR(f.q.data[1], 0.8, 2.3e-16);
  EXPECT_NEAR(f.r.data[0], 5.0, 1e-15);
  const QrFactors neg = ok(qr(mat(2, 2, {-3, 1, 4, 2})));
  EXPECT_GT(neg.r.data[0], 0.0);
  EXPECT_GE(neg.r.data[3], 0.0);
  EXPECT_EQ(neg.r.data[2], 0.0);  // below the diagonal
  // q r reproduces a.
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j) {
      double s = 0.0;
      for (std::size_t t = 0; t < 2; ++t) s += neg.q.data[i * 2 + t] * neg.r.data[t * 2 + j];
      EXPECT_NEAR(s, std::vector<double>({-3, 1, 4, 2})[i * 2 + j], 1e-14);
    }
  const QrFactors empty = ok(qr(mat(1, 0, {})));
  EXPECT_EQ(empty.q.shape, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(empty.r.shape, (std::vector<std::size_t>{0, 0}));
  const QrFactors wide = ok(qr(mat(2, 3, {1, 2, 3, 4, 5, 6})));
  EXPECT_EQ(wide.q.shape, (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(wide.r.shape, (std::vector<std::size_t>{2, 3}));
  // A zero column leaves a zero diagonal of positive sign.
  const QrFactors zero = ok(qr(mat(2, 2, {0, 1, 0, 1})));
  EXPECT_FALSE(std::signbit(zero.r.data[0]));
}

// ---- SVD ---------------------------------------------------------------------------------

TEST(NumericLinalgSvd, ValuesAndShapes) {
  const auto s = ok(svdvals(mat(2, 2, {3, 0, 0, -4})));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(s[0], 4.0, 1e-15);
  EXPECT_NEAR(s[1], 3.0, 1e-15);
  const SvdFactors tall = ok(svd(mat(3, 1, {1, 2, 2})));
  EXPECT_EQ(tall.u.shape, (std::vector<std::size_t>{3, 3}));
  EXPECT_EQ(tall.s.size(), 1u);
  EXPECT_NEAR(tall.s[0], 3.0, 1e-15);
  EXPECT_EQ(tall.vt.shape, (std::vector<std::size_t>{1, 1}));
  const SvdFactors wide = ok(svd(mat(1, 3, {1, 2, 2})));
  EXPECT_EQ(wide.u.shape, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(wide.vt.shape, (std::vector<std::size_t>{3, 3}));
  // The completed columns are orthonormal to the first.
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) {
      double d = 0.0;
      for (std::size_t t = 0; t < 3; ++t) d += tall.u.data[t * 3 + a] * tall.u.data[t * 3 + b];
      EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-15);
    }
}

TEST(NumericLinalgSvd, CompletionOfAUnitColumn) {
  const SvdFactors f = ok(svd(mat(3, 1, {1, 0, 0})));
  EXPECT_EQ(f.s, std::vector<double>{1.0});
  EXPECT_EQ(std::fabs(f.u.data[0]), 1.0);
  EXPECT_EQ(f.u.data[3], 0.0);
  EXPECT_EQ(f.u.data[6], 0.0);
  // e_0 is dropped (nothing remains of it), e_1 and e_2 are appended unchanged.
  EXPECT_EQ((std::vector<double>{f.u.data[1], f.u.data[4], f.u.data[7]}), (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_EQ((std::vector<double>{f.u.data[2], f.u.data[5], f.u.data[8]}), (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST(NumericLinalgSvd, BasisCompletionIsModifiedGramSchmidtOverUnitVectors) {
  const double h = 1.0 / std::sqrt(2.0);
  const auto cols = complete_basis({{h, h, 0.0}}, 3);
  ASSERT_EQ(cols.size(), 3u);
  // e_0 minus its projection: (1 - h*h, -h*h, 0), normalised.
  const double d = h;  // blocked dot of q and e_0
  std::vector<double> v{1.0 - h * d, 0.0 - h * d, 0.0};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  EXPECT_EQ(cols[1], (std::vector<double>{v[0] / len, v[1] / len, 0.0}));
  EXPECT_EQ(cols[2][2], 1.0);
  EXPECT_NEAR(cols[2][0], 0.0, 1e-16);
  // Already square: unchanged.
  const auto same = complete_basis({{0.0, 1.0}, {1.0, 0.0}}, 2);
  EXPECT_EQ(same, (std::vector<std::vector<double>>{{0.0, 1.0}, {1.0, 0.0}}));
  // An empty list takes the unit vectors in order.
  EXPECT_EQ(complete_basis({}, 2), (std::vector<std::vector<double>>{{1.0, 0.0}, {0.0, 1.0}}));
}

TEST(NumericLinalgSvd, BasisCompletionStaysOrthonormalWhereOnePassFails) {
  // q is almost e_0: the remainder of e_0 is small, one pass lets rounding noise
  // through as a sixth column; the completion then orthogonalises twice.
  std::vector<double> q{1000, 1, 1, 1, 1, 0};
  const double len = std::sqrt(blocked_dot(q.data(), q.data(), 6));
  for (auto& x : q) x /= len;
  const auto cols = complete_basis({q}, 6);
  ASSERT_EQ(cols.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j <= i; ++j)
      EXPECT_NEAR(blocked_dot(cols[i].data(), cols[j].data(), 6), i == j ? 1.0 : 0.0, 1e-15) << i << " " << j;
  EXPECT_EQ(cols[0], q);
}

TEST(NumericLinalgSvd, RefusalsAndLimits) {
  const std::string empty = "Cannot compute the SVD of an empty matrix.";
  expect_error(fail(svd(mat(1, 0, {}))), ErrKind::LinAlg, empty);
  expect_error(fail(svdvals(mat(3, 0, {}))), ErrKind::LinAlg, empty);
  expect_error(fail(pinv(mat(1, 0, {}))), ErrKind::LinAlg, empty);
  expect_error(fail(svdvals(mat(2, 2, {kNaN, 0, 0, 1}))), ErrKind::LinAlg, "Singular value was NaN");
  expect_error(fail(svd(mat(2, 2, {kInf, 0, 0, 1}))), ErrKind::LinAlg, "Singular value was NaN");
  // One singular value only: NaN comes back as a value.
  EXPECT_TRUE(std::isnan(ok(svdvals(mat(2, 1, {kNaN, 1})))[0]));
  EXPECT_TRUE(std::isnan(ok(pinv(mat(1, 2, {1, kInf}))).data[0]));
  // The square factors of svd are bounded by the element limit.
  expect_error(fail(svd(mat(1001, 1, std::vector<double>(1001, 1.0)))), ErrKind::Value,
               "svd exceeds the 1000000-element limit");
  EXPECT_EQ(ok(svdvals(mat(1001, 1, std::vector<double>(1001, 1.0)))).size(), 1u);
}

// ---- symmetric eigenproblems ------------------------------------------------------------

TEST(NumericLinalgEigen, EighExamples) {
  const EigenPairs e = ok(eigh(mat(2, 2, {2, 1, 1, 2})));
  ASSERT_EQ(e.w.size(), 2u);
  EXPECT_NEAR(e.w[0], 1.0, 1e-15);
  EXPECT_NEAR(e.w[1], 3.0, 1e-15);
  EXPECT_NEAR(std::fabs(e.v.data[0]), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(e.v.data[0], -e.v.data[2], 1e-15);  // column 0 belongs to 1.0: (1, -1)/sqrt(2)
  EXPECT_NEAR(e.v.data[1], e.v.data[3], 1e-15);   // column 1 belongs to 3.0: (1, 1)/sqrt(2)
  const EigenPairs one = ok(eigh(mat(1, 1, {5})));
  EXPECT_EQ(one.w, std::vector<double>{5.0});
  EXPECT_EQ(one.v.data, std::vector<double>{1.0});
  const EigenPairs lower = ok(eigh(mat(2, 2, {1, 100, 0, 1})));
  EXPECT_NEAR(lower.w[0], 1.0, 1e-15);
  EXPECT_NEAR(lower.w[1], 1.0, 1e-15);
  expect_error(fail(eigh(mat(1, 3, {1, 2, 3}))), ErrKind::LinAlg, "eigh: matrix must be square");
  // The scaling factor includes the ignored upper triangle.
  const EigenPairs scaled = ok(eigh(mat(2, 2, {3, 1e300, 0, 7})));
  EXPECT_NEAR(scaled.w[0], 3.0, 1e-12);
  EXPECT_NEAR(scaled.w[1], 7.0, 1e-12);
  const EigenPairs inf_upper = ok(eigh(mat(2, 2, {3, kInf, 0, 7})));
  EXPECT_TRUE(std::isnan(inf_upper.w[0]));
  EXPECT_EQ(ok(eigh(mat(1, 1, {-0.0}))).w[0], 0.0);
}

TEST(NumericLinalgEigen, EigshSelectsSmallestMagnitudes) {
  const Array d = mat(3, 3, {2, 0, 0, 0, -1, 0, 0, 0, 0.5});
  EXPECT_EQ(ok(eigsh(d, 2)).w, (std::vector<double>{-1.0, 0.5}));
  EXPECT_EQ(ok(eigsh(d, 3)).w, (std::vector<double>{-1.0, 0.5, 2.0}));
  EXPECT_EQ(ok(eigsh(mat(2, 2, {1, 0, 0, -1}), 1)).w, std::vector<double>{-1.0});
  expect_error(fail(eigsh(d, 0)), ErrKind::Value, "eigsh: k must be >= 1");
  expect_error(fail(eigsh(d, 4)), ErrKind::Value, "eigsh: k must be <= n (the matrix order)");
  expect_error(fail(eigsh(mat(1, 2, {1, 2}), 0)), ErrKind::LinAlg, "eigsh: matrix must be square");
  const EigenPairs pairs = ok(eigsh(d, 2));
  EXPECT_EQ(pairs.v.shape, (std::vector<std::size_t>{3, 2}));
  // Column 0 is the eigenvector of -1 (the second axis), column 1 that of 0.5.
  EXPECT_NEAR(std::fabs(pairs.v.data[1 * 2 + 0]), 1.0, 1e-15);
  EXPECT_NEAR(std::fabs(pairs.v.data[2 * 2 + 1]), 1.0, 1e-15);
  // Equal magnitudes: the negative one comes first.
  EXPECT_EQ(ok(eigsh(mat(3, 3, {3, 0, 0, 0, -2, 0, 0, 0, 2}), 1)).w, std::vector<double>{-2.0});
}

// ---- norms -------------------------------------------------------------------------------

TEST(NumericLinalgNorm, OrdersTable) {
  EXPECT_EQ(norm({3, 4}), 5.0);
  EXPECT_EQ(norm({}), 0.0);
  struct Case {
    std::vector<double> x;
    double ord;
    double want;
  };
  const Case cases[] = {
      {{3, -4}, 1.0, 7.0},      {{3, -4}, kInf, 4.0},   {{3, -4}, -kInf, 3.0}, {{3, -4}, 2.0, 5.0},
      {{}, kInf, 0.0},          {{}, -kInf, kInf},      {{1, 2}, 0.0, kInf},   {{5}, 0.0, 1.0},
      {{}, 0.0, 0.0},           {{kNaN, 2}, kInf, 2.0}, {{kNaN, 2}, -kInf, 2.0}, {{kNaN, 2}, 0.0, kInf},
      {{1, 1, 1, 1}, 0.5, 16.0}, {{2, 2}, -1.0, 1.0},    {{1, 8}, 3.0, std::pow(-0.0 + 1.0 + 512.0, 1.0 / 3.0)},
  };
  for (const auto& c : cases) EXPECT_EQ(norm_ord(c.x, c.ord), c.want) << c.ord;
  const double empty_one = norm_ord({}, 1.0);
  EXPECT_EQ(empty_one, 0.0);
  EXPECT_TRUE(std::signbit(empty_one));
  EXPECT_TRUE(std::isnan(norm_ord({kNaN, 2}, 1.0)));
  EXPECT_TRUE(std::isnan(norm_ord({kNaN, 2}, 2.0)));
  EXPECT_TRUE(std::isnan(norm_ord({kNaN, 2}, 3.0)));
  EXPECT_TRUE(std::isnan(norm_ord({1, 2}, kNaN)));
}

}  // namespace
}  // namespace ov::num
