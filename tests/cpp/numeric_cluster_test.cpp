// k-means (seeding draws, Lloyd iterations, empty clusters) and cosine
// prototype matching.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "numeric/kernels/cluster.hpp"
#include "numeric/kernels/random.hpp"
#include "numeric_test_support.hpp"

namespace ov::num {
namespace {

using ov::num::testing::mat;
using ov::num::testing::ok;

// Used both as non-finite k-means data and as a prototype entry that must be passed over.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the message, or "<no error>" on success. A successful result then fails the comparison
// with the expected message rather than throwing from std::get.
template <class T>
std::string error_of(const Result<T>& r) {
  return std::holds_alternative<NumericError>(r) ? std::get<NumericError>(r).message : "<no error>";
}

// (1-1)^2 + (2-0)^2 + (3-5)^2 = 8. With zero dimensions the result is -0.0, so the accumulator
// starts at negative zero, and signbit tells the two zeros apart.
TEST(NumericClusterDistance, SquaredDistanceFromNegativeZero) {
  const double x[] = {1.0, 2.0, 3.0};
  const double c[] = {1.0, 0.0, 5.0};
  EXPECT_EQ(squared_distance(x, c, 3), 8.0);
  const double z = squared_distance(x, x, 0);
  EXPECT_EQ(z, 0.0);
  EXPECT_TRUE(std::signbit(z));
}

// Both limits are inclusive: k = 1,000,000 and max_iter = 10,000 pass. The empty-matrix check
// comes before the k check, since a 2x0 matrix with k = 0 reports "empty". The max_iter limit is
// also enforced through kmeans itself.
TEST(NumericClusterKmeans, Refusals) {
  EXPECT_EQ(kmeans_limits(1'000'001, 0)->message, "k exceeds the 1000000-element limit");
  EXPECT_EQ(kmeans_limits(1, 10'001)->message, "max_iter exceeds the 10000-iteration limit");
  EXPECT_FALSE(kmeans_limits(1'000'000, 10'000).has_value());
  EXPECT_EQ(error_of(kmeans(mat(1, 0, {}), 1, 100, 42)), "kmeans: empty data matrix");
  EXPECT_EQ(error_of(kmeans(mat(2, 0, {}), 0, 100, 42)), "kmeans: empty data matrix");
  EXPECT_EQ(error_of(kmeans(mat(1, 1, {1.0}), 0, 100, 42)), "kmeans: k must be >= 1");
  EXPECT_EQ(error_of(kmeans(mat(1, 1, {1.0}), 1, 10'001, 42)), "max_iter exceeds the 10000-iteration limit");
}

// With every row equal, the second centre ends with no rows. It is filled again and still lands at
// 0.0, so both centres are zero and every label is 0.
TEST(NumericClusterKmeans, IdenticalRowsReseedTheEmptyCluster) {
  const KmeansResult r = ok(kmeans(mat(3, 1, {0, 0, 0}), 2, 100, 42));
  EXPECT_EQ(r.labels, (std::vector<std::int64_t>{0, 0, 0}));
  EXPECT_EQ(r.centres.shape, (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(r.centres.data, (std::vector<double>{0.0, 0.0}));
}

TEST(NumericClusterKmeans, SeedingDrawsFromTheGenerator) {
  // Two well separated pairs: the first centre is row draw_below(4) of the
  // seed's generator; the second is drawn in proportion to squared distances.
  const Array data = mat(4, 1, {0.0, 1.0, 10.0, 11.0});
  // For each seed, the test replays the seeding and a single Lloyd pass by hand, drawing from a
  // generator with the same seed in the same order, and compares the result with kmeans(max_iter =
  // 1). Example: if the first draw picks row 0 (value 0), then d = {0, 1, 100, 121}, total = 222,
  // and r = 50 gives running sums 0, 1, 101, so the second centre is row 2.
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    SeededGenerator g(seed);
    const std::size_t first = g.draw_below(4);
    const double c0 = data.data[first];
    std::vector<double> d(4);
    // Starting at -0.0 and adding in row order gives the same sum that a negative-zero-seeded
    // accumulation produces.
    double total = -0.0;
    for (std::size_t i = 0; i < 4; ++i) {
      d[i] = (data.data[i] - c0) * (data.data[i] - c0);
    }
    for (const double v : d) total = total + v;
    // The second draw continues the same generator stream after draw_below, so its order against
    // the first draw matters.
    const FloatRange range(0.0, total);
    const double r = range.draw(g);
    // Row 3 is the fallback if rounding leaves the running sum below r.
    std::size_t second = 3;
    double running = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
      running = running + d[i];
      if (running >= r) {
        second = i;
        break;
      }
    }
    // One Lloyd pass from these two centres: nearest-centre labels (ties to 0)
    // and the means of the labelled rows.
    const double a = data.data[first], b = data.data[second];
    std::vector<std::int64_t> labels(4);
    double sum[2] = {0.0, 0.0};
    double count[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < 4; ++i) {
      const double x = data.data[i];
      // The comparison is strict, so a row equally far from both centres goes to cluster 0. With
      // centres 0 and 10, the labels come out 0, 0, 1, 1.
      labels[i] = (x - b) * (x - b) < (x - a) * (x - a) ? 1 : 0;
      sum[labels[i]] = sum[labels[i]] + x;
      count[labels[i]] += 1.0;
    }
    if (count[0] == 0.0 || count[1] == 0.0) continue;  // an empty cluster would be re-seeded
    const KmeansResult res = ok(kmeans(data, 2, 1, seed));
    EXPECT_EQ(res.labels, labels) << seed;
    // Means are formed as sum times reciprocal, not by division. For the example above this gives
    // 1 * 0.5 = 0.5 and 21 * 0.5 = 10.5.
    EXPECT_EQ(res.centres.data, (std::vector<double>{sum[0] * (1.0 / count[0]), sum[1] * (1.0 / count[1])})) << seed;
  }
}

// Column sums are 1+2+2 = 5 and 2+4+7 = 13. The final check shows that 5 * (1/3) and 5/3 differ in
// their last bits, so the equality pins down the reciprocal form.
TEST(NumericClusterKmeans, SingleClusterIsTheMeanByReciprocal) {
  const Array data = mat(3, 2, {1, 2, 2, 4, 2, 7});
  const KmeansResult r = ok(kmeans(data, 1, 100, 42));
  EXPECT_EQ(r.labels, (std::vector<std::int64_t>{0, 0, 0}));
  const double w = 1.0 / 3.0;
  EXPECT_EQ(r.centres.data, (std::vector<double>{5.0 * w, 13.0 * w}));
  EXPECT_NE(5.0 * w, 5.0 / 3.0);
}

// With k = 5 and only 3 rows, the result keeps 3 centres, and each row gets its own label. The
// same seed must give identical labels and centre bits on a second run.
TEST(NumericClusterKmeans, MoreClustersThanRowsAndDeterminism) {
  const Array data = mat(3, 2, {0, 0, 5, 5, 9, 1});
  const KmeansResult r = ok(kmeans(data, 5, 100, 42));
  EXPECT_EQ(r.centres.shape, (std::vector<std::size_t>{3, 2}));
  for (const auto l : r.labels) EXPECT_LT(l, 3);
  EXPECT_EQ(std::set<std::int64_t>(r.labels.begin(), r.labels.end()).size(), 3u);
  const KmeansResult again = ok(kmeans(data, 5, 100, 42));
  EXPECT_EQ(again.labels, r.labels);
  EXPECT_EQ(again.centres.data, r.centres.data);
  // max_iter = 0 still runs one iteration.
  EXPECT_EQ(ok(kmeans(data, 2, 0, 3)).labels.size(), 3u);
}

// 1e200 is finite, but its square overflows to infinity, so it is refused like NaN and infinity.
// With k = 1 the run succeeds: NaN in column 0 gives a NaN centre, while column 1 has mean (1+3)/2
// = 2.
TEST(NumericClusterKmeans, NonFiniteData) {
  for (const double bad : {kNaN, std::numeric_limits<double>::infinity(), 1e200}) {
    const auto r = kmeans(mat(2, 1, {bad, 1.0}), 2, 100, 42);
    ASSERT_TRUE(std::holds_alternative<NumericError>(r)) << bad;
    EXPECT_EQ(std::get<NumericError>(r).kind, ErrKind::Value);
    EXPECT_EQ(std::get<NumericError>(r).message, "kmeans: squared distances are not finite");
  }
  const KmeansResult one = ok(kmeans(mat(2, 2, {kNaN, 1.0, 2.0, 3.0}), 1, 100, 42));
  EXPECT_EQ(one.labels, (std::vector<std::int64_t>{0, 0}));
  EXPECT_TRUE(std::isnan(one.centres.data[0]));
  EXPECT_EQ(one.centres.data[1], 2.0);
}

// Expected results: a match only for a positive cosine, so opposite (-1) and orthogonal (0)
// prototypes give nullopt, as do a zero query and an empty list. Among equal scores the earlier
// prototype wins. A NaN prototype is passed over, and an all-zero prototype of another length is
// passed over without a shape error.
TEST(NumericClusterCosine, Examples) {
  using Match = std::optional<std::pair<std::size_t, double>>;
  struct Case {
    std::vector<double> q;
    std::vector<std::vector<double>> protos;
    Match want;
  };
  const Case cases[] = {
      {{1, 0}, {{1, 0}, {0, 1}}, std::make_pair(std::size_t{0}, 1.0)},
      {{1, 0}, {{0, 0, 0}, {2, 0}}, std::make_pair(std::size_t{1}, 1.0)},
      {{1, 0}, {{-1, 0}}, std::nullopt},
      {{1, 0}, {{0, 1}}, std::nullopt},
      {{0, 0}, {{1, 0}}, std::nullopt},
      {{1, 0}, {}, std::nullopt},
      {{1, 0}, {{1, 0}, {1, 0}}, std::make_pair(std::size_t{0}, 1.0)},
      {{1, 1}, {{1, 0}, {1, 1}, {0, 1}}, std::make_pair(std::size_t{1}, 2.0 / (std::sqrt(2.0) * std::sqrt(2.0)))},
      {{1, 0}, {{kNaN, 0}, {1, 1}}, std::make_pair(std::size_t{1}, 1.0 / std::sqrt(2.0))},
      {{}, {{1}}, std::nullopt},
      {{1e-300, 0}, {{0, 0, 0}, {1, 0}}, std::nullopt},  // the query's squares underflow
  };
  for (const auto& c : cases) EXPECT_EQ(ok(cosine_best_match(c.q, c.protos)), c.want);
  // A non-zero prototype whose length differs from the query's is an error, even when the query's
  // squares underflow to zero.
  EXPECT_EQ(error_of(cosine_best_match({1, 0}, {{1, 0, 0}})), "dot: shape mismatch");
  EXPECT_EQ(error_of(cosine_best_match({1e-300, 0}, {{1, 0, 0}})), "dot: shape mismatch");
  // The mismatch is reported only when that prototype is reached.
  EXPECT_EQ(error_of(cosine_best_match({1, 0}, {{1, 0}, {1, 2, 3}})), "dot: shape mismatch");
  // cos = dp / (sqrt(qq) * sqrt(pp)).
  const auto m = ok(cosine_best_match({1, 2}, {{3, 1}}));
  // Worked case: dp = 1*3 + 2*1 = 5, qq = 1 + 4 = 5, pp = 9 + 1 = 10.
  EXPECT_EQ(m->second, 5.0 / (std::sqrt(5.0) * std::sqrt(10.0)));
}

}  // namespace
}  // namespace ov::num
