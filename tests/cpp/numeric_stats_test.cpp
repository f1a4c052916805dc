// Variance (two-pass and per-axis Welford), statistical tests, the normal
// distribution functions and ranks, with the documented values bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numeric/kernels/stats.hpp"
#include "numeric/kernels/variance.hpp"
#include "numeric_test_support.hpp"

namespace ov::num {
namespace {

using ov::num::testing::ok;

// kInf and kNaN are the edge values used throughout the variance and statistics tests below.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// vec wraps a vector as a one-dimensional Array whose shape is its length.
Array vec(std::vector<double> v) { return Array{{v.size()}, std::move(v)}; }

template <class T>
void expect_error(const Result<T>& r, ErrKind kind, const std::string& message) {
  // ASSERT leaves this helper at once if the result holds a value, before the std::get calls below
  // could throw.
  ASSERT_TRUE(std::holds_alternative<NumericError>(r)) << message;
  EXPECT_EQ(std::get<NumericError>(r).kind, kind);
  EXPECT_EQ(std::get<NumericError>(r).message, message);
}

// ---- variance -----------------------------------------------------------------------

TEST(NumericVariance, WholeArrayAndAxisBits) {
  // For 1..4 the mean is 2.5 and the squared deviations sum to 5: 5/4 = 1.25 with ddof 0, and 5/3
  // with ddof 1.
  EXPECT_EQ(variance_all(vec({1, 2, 3, 4}), 0), 1.25);
  EXPECT_EQ(variance_all(vec({1, 2, 3, 4}), 1), 1.6666666666666667);
  EXPECT_EQ(std::sqrt(variance_all(vec({1, 2, 3, 4}), 0)), 1.118033988749895);
  // The two algorithms differ in the last bits.
  EXPECT_EQ(variance_all(vec({0.1, 0.2, 0.3}), 0), 0.006666666666666665);
  EXPECT_EQ(variance_along_axis(vec({0.1, 0.2, 0.3}), 0, 0).data, std::vector<double>{0.0066666666666666645});
  EXPECT_EQ(variance_all(vec({3.3, 1.1, 2.2, 5.5, 4.4}), 0), 2.42);
  EXPECT_EQ(variance_along_axis(vec({3.3, 1.1, 2.2, 5.5, 4.4}), 0, 0).data, std::vector<double>{2.4199999999999995});
}

TEST(NumericVariance, AxesShapesAndDegreesOfFreedom) {
  // Row-major {1, 2; 3, 4}: axis 0 reduces the columns (1,3) and (2,4) to variance 1, and axis 1
  // reduces the rows to 0.25.
  const Array m{{2, 2}, {1, 2, 3, 4}};
  const Array a0 = variance_along_axis(m, 0, 0);
  EXPECT_EQ(a0.shape, std::vector<std::size_t>{2});
  EXPECT_EQ(a0.data, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(variance_along_axis(m, 1, 0).data, (std::vector<double>{0.25, 0.25}));
  // When ddof is at least the count along the axis, every output is NaN.
  for (const std::uint64_t ddof : {2u, 5u}) {
    const Array r = variance_along_axis(m, 1, ddof);
    ASSERT_EQ(r.data.size(), 2u);
    EXPECT_TRUE(std::isnan(r.data[0]) && std::isnan(r.data[1]));
  }
  // A 2 x 3 x 2 array reduced along the middle axis.
  const Array t{{2, 3, 2}, {1, 10, 2, 20, 3, 30, 4, 40, 6, 60, 8, 80}};
  // Along axis 1, the first slice holds (1,2,3) and (10,20,30), giving variances 1 and 100 with
  // ddof 1. The second slice holds (4,6,8) and (40,60,80), giving 4 and 400.
  const Array mid = variance_along_axis(t, 1, 1);
  EXPECT_EQ(mid.shape, (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(mid.data, (std::vector<double>{1.0, 100.0, 4.0, 400.0}));
  // The output shape drops the reduced axis, so a 3x0 input gives an empty result of shape {0}.
  EXPECT_EQ(variance_along_axis(Array{{3, 0}, {}}, 0, 0).shape, std::vector<std::size_t>{0});
  // Each of the two outputs reduces zero elements and is NaN.
  EXPECT_TRUE(std::isnan(variance_along_axis(Array{{0, 2}, {}}, 0, 0).data[0]));
}

TEST(NumericVariance, EdgeValues) {
  EXPECT_TRUE(std::isnan(variance_all(vec({1, 2, 3}), 3)));
  EXPECT_TRUE(std::isnan(variance_all(vec({1, 2, 3}), 100)));
  EXPECT_TRUE(std::isnan(variance_all(vec({}), 0)));
  // A 0-d array holds one element: its variance is 0 with ddof 0 and NaN with ddof 1.
  EXPECT_EQ(variance_all(Array{{}, {5}}, 0), 0.0);
  EXPECT_TRUE(std::isnan(variance_all(Array{{}, {5}}, 1)));
  EXPECT_TRUE(std::isnan(variance_all(vec({1.0, kNaN}), 0)));
  EXPECT_TRUE(std::isnan(variance_all(vec({1.0, kInf}), 0)));
  EXPECT_TRUE(std::isnan(variance_along_axis(vec({1.0, kInf}), 0, 0).data[0]));
  EXPECT_TRUE(std::isnan(variance_along_axis(vec({1.0, kNaN}), 0, 0).data[0]));
  // The deviations squared overflow, so the result is infinite rather than NaN.
  EXPECT_EQ(variance_all(vec({1e200, -1e200}), 0), kInf);
}

// ---- Kolmogorov-Smirnov -----------------------------------------------------------------

TEST(NumericStatsKs, Examples) {
  EXPECT_EQ(ok(ks_2samp({1, 2, 3}, {1, 2, 3})), std::make_pair(0.0, 1.0));
  EXPECT_EQ(ok(ks_2samp({1, 2, 3}, {4, 5, 6})).first, 1.0);
  // At x = 2, sample one's empirical CDF is 1 and sample two's is 0.5, so D = 0.5.
  EXPECT_EQ(ok(ks_2samp({1, 2}, {1, 2, 3, 4})).first, 0.5);
  expect_error(ks_2samp({}, {1}), ErrKind::Value, "ks_2samp: empty sample");
  expect_error(ks_2samp({1}, {}), ErrKind::Value, "ks_2samp: empty sample");
  // Unsorted input and ties.
  EXPECT_EQ(ok(ks_2samp({3, 1, 2, 2}, {2, 9})).first, 0.5);
  // p-value: lambda = sqrt(9/6) * 1 and the clamped series.
  const auto [d, p] = ok(ks_2samp({1, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(d, 1.0);
  // lambda = sqrt(n*m/(n+m)) * D = sqrt(1.5) for n = m = 3 and D = 1.
  EXPECT_EQ(p, kolmogorov_pvalue(std::sqrt((3.0 * 3.0) / (3.0 + 3.0)) * 1.0));
  EXPECT_NEAR(p, 0.09956184831478034, 1e-15);
  // NaN values sort last and the walk still ends.
  const auto nan_result = ok(ks_2samp({kNaN, 1.0}, {kNaN, 2.0}));
  EXPECT_GE(nan_result.first, 0.0);
}

TEST(NumericStatsKs, KolmogorovSeries) {
  EXPECT_NEAR(kolmogorov_pvalue(0.5), 0.9639452436648751, 1e-15);
  // Below lambda ~ 0.0415 the series has not converged after 100 terms; the
  // p-value is then 1 (the alternating partial sum would be near 0).
  for (const double lambda : {1e-3, 0.005, 0.01, 0.04})
    EXPECT_EQ(kolmogorov_pvalue(lambda), 1.0) << lambda;
  // Just above that bound the series converges and its value is kept.
  EXPECT_NEAR(kolmogorov_pvalue(0.2), 1.0, 1e-12);
  EXPECT_LE(kolmogorov_pvalue(0.2), 1.0);
  EXPECT_NEAR(kolmogorov_pvalue(1.0), 0.26999967167735456, 1e-15);
  EXPECT_NEAR(kolmogorov_pvalue(1.3580986393225507), 0.05, 1e-9);
  EXPECT_EQ(kolmogorov_pvalue(40.0), 0.0);
}

// ---- normal distribution ------------------------------------------------------------------

TEST(NumericStatsNormal, DensityExamples) {
  EXPECT_EQ(ok(norm_pdf(0, 0, 1)), 0.39894228040143265);
  EXPECT_EQ(ok(norm_pdf(1, 1, 2)), 0.19947114020071632);
  // A zero, negative or NaN scale is a LinAlg error, and a NaN mean is reported ahead of a bad
  // scale.
  expect_error(norm_pdf(0, 0, 0), ErrKind::LinAlg, "norm.pdf: Standard deviation is NaN, zero or less than zero");
  expect_error(norm_pdf(0, 0, -0.0), ErrKind::LinAlg, "norm.pdf: Standard deviation is NaN, zero or less than zero");
  expect_error(norm_pdf(0, 0, kNaN), ErrKind::LinAlg, "norm.pdf: Standard deviation is NaN, zero or less than zero");
  expect_error(norm_pdf(0, kNaN, -1), ErrKind::LinAlg, "norm.pdf: Mean is NaN");
  EXPECT_EQ(ok(norm_pdf(kInf, 0, 1)), 0.0);
  EXPECT_EQ(ok(norm_pdf(0, 0, kInf)), 0.0);
  // The expected value is computed in the same order of operations the density uses, so the result
  // must match bit for bit.
  EXPECT_EQ(ok(norm_pdf(2, 0, 1)), std::exp(2.0 * (2.0 * -0.5)) / 2.5066282746310007);
}

TEST(NumericStatsNormal, QuantileExamples) {
  EXPECT_EQ(ok(norm_ppf(0.5, 0, 1)), 0.0);
  // The median of the standard normal comes back as +0, not -0.
  EXPECT_FALSE(std::signbit(ok(norm_ppf(0.5, 0, 1))));
  EXPECT_EQ(ok(norm_ppf(0, 0, 1)), -kInf);
  EXPECT_EQ(ok(norm_ppf(1, 0, 1)), kInf);
  EXPECT_EQ(ok(norm_ppf(0.5, 3, 2)), 3.0);
  expect_error(norm_ppf(1.5, 0, 1), ErrKind::Value, "norm.ppf: q must be in [0, 1]");
  expect_error(norm_ppf(kNaN, 0, 1), ErrKind::Value, "norm.ppf: q must be in [0, 1]");
  expect_error(norm_ppf(-0.1, 0, 1), ErrKind::Value, "norm.ppf: q must be in [0, 1]");
  // q is validated before the scale: q = 2 with scale 0 reports the q error.
  expect_error(norm_ppf(2, 0, 0), ErrKind::Value, "norm.ppf: q must be in [0, 1]");
  expect_error(norm_ppf(0.5, 0, -1), ErrKind::LinAlg, "norm.ppf: Standard deviation is NaN, zero or less than zero");
  expect_error(norm_ppf(0.5, kNaN, 1), ErrKind::LinAlg, "norm.ppf: Mean is NaN");
  // Known quantiles (within the special function's rounding).
  struct Case {
    double q, z;
  };
  const Case cases[] = {{0.975, 1.959963984540054}, {0.025, -1.9599639845400545}, {0.8413447460685429, 1.0},
                        {1e-10, -6.361340902404056}, {1 - 1e-10, 6.361340889697422}, {1e-300, -37.0470962993612}};
  // The tolerance is relative to |z|, so the far-tail cases such as 1e-300 get a proportionally
  // wider bound.
  for (const auto& c : cases) EXPECT_NEAR(ok(norm_ppf(c.q, 0, 1)), c.z, 4e-15 * std::fabs(c.z)) << c.q;
  // loc + (scale * -sqrt2) * h.
  EXPECT_EQ(ok(norm_ppf(0.3, 10, 4)), 10 + (4 * -1.4142135623730951) * inverse_erfc(0.3 + 0.3));
  EXPECT_EQ(ok(norm_ppf(0.5, kInf, 1)), kInf);
}

TEST(NumericStatsNormal, InverseComplementaryErrorFunction) {
  EXPECT_EQ(inverse_erfc(0.0), kInf);
  EXPECT_EQ(inverse_erfc(2.0), -kInf);
  EXPECT_EQ(inverse_erfc(1.0), 0.0);
  for (const double z : {1e-300, 1e-20, 0.01, 0.3, 0.9, 1.1, 1.7, 1.999999}) {
    const double h = inverse_erfc(z);
    // Each inverse is checked through erfc with a relative tolerance, across both halves of (0,
    // 2).
    EXPECT_NEAR(std::erfc(h), z, 1e-14 * z) << z;
  }
}

// ---- ranks and Spearman -------------------------------------------------------------------

TEST(NumericStatsRanks, AverageRanks) {
  // Tied values share the mean of the ranks they span, for example the two 20s take (2+3)/2.
  EXPECT_EQ(average_ranks({10, 20, 20, 30}), (std::vector<double>{1.0, 2.5, 2.5, 4.0}));
  EXPECT_EQ(average_ranks({3, 1, 2}), (std::vector<double>{3.0, 1.0, 2.0}));
  // -0.0 and 0.0 compare equal, so they form one tie.
  EXPECT_EQ(average_ranks({-0.0, 0.0, 1}), (std::vector<double>{1.5, 1.5, 3.0}));
  EXPECT_EQ(average_ranks({5, 5, 5}), (std::vector<double>{2.0, 2.0, 2.0}));
  EXPECT_TRUE(average_ranks({}).empty());
  // Each NaN is a run of its own, after the numbers.
  EXPECT_EQ(average_ranks({kNaN, 1, kNaN}), (std::vector<double>{2.0, 1.0, 3.0}));
  // Long input (merge sort path) keeps ties together.
  std::vector<double> many;
  for (int i = 0; i < 50; ++i) many.push_back(i % 5);
  // Values 0..4 repeat ten times each: the 0s fill ranks 1..10 (average 5.5) and the 4s fill ranks
  // 41..50 (average 45.5).
  const auto r = average_ranks(many);
  EXPECT_EQ(r[0], 5.5);
  EXPECT_EQ(r[4], 45.5);
}

TEST(NumericStatsSpearman, Examples) {
  EXPECT_EQ(ok(spearmanr({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6})), std::make_pair(1.0, 0.0));
  EXPECT_EQ(ok(spearmanr({1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1})), std::make_pair(-1.0, 0.0));
  const auto three = ok(spearmanr({1, 2, 3}, {1, 2, 3}));
  // With n = 3 the correlation lands one ulp below 1, and the p-value is tiny but positive.
  EXPECT_EQ(three.first, 0.9999999999999998);
  EXPECT_GT(three.second, 0.0);
  EXPECT_LT(three.second, 1e-6);
  const auto two = ok(spearmanr({1, 2}, {2, 1}));
  EXPECT_EQ(two.first, -0.9999999999999998);
  // With only two observations the p-value is NaN.
  EXPECT_TRUE(std::isnan(two.second));
  const auto constant = ok(spearmanr({1, 1, 1}, {1, 2, 3}));
  // A constant sample has no rank spread, so both outputs are NaN.
  EXPECT_TRUE(std::isnan(constant.first) && std::isnan(constant.second));
  expect_error(spearmanr({1}, {1}), ErrKind::Value, "spearmanr: need at least 2 observations");
  expect_error(spearmanr({1, 2}, {1, 2, 3}), ErrKind::Value, "spearmanr: x and y length mismatch");
  // The length check runs before the minimum-count check.
  expect_error(spearmanr({1}, {1, 2}), ErrKind::Value, "spearmanr: x and y length mismatch");
  // No correlation: t = 0 gives p = 1.
  const auto flat = ok(spearmanr({1, 2, 3, 4, 5}, {2, 5, 3, 1, 4}));
  EXPECT_EQ(flat.first, 0.0);
  EXPECT_EQ(flat.second, 1.0);
  // A value from the t distribution: rho = 0.8, n = 5.
  const auto mid = ok(spearmanr({1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}));
  EXPECT_NEAR(mid.first, 0.8, 1e-15);
  EXPECT_NEAR(mid.second, 0.10408803866182788, 1e-12);
}

}  // namespace
}  // namespace ov::num
