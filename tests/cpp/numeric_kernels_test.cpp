// The pure numeric kernels of the elementwise, constructor, shape, sorting and
// reduction functions: orders of operations, special values and refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numeric/kernels/constructors.hpp"
#include "numeric/kernels/elementwise.hpp"
#include "numeric/kernels/reductions.hpp"
#include "numeric/kernels/shape.hpp"
#include "numeric/kernels/sorting.hpp"

namespace ov::num {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Both NaNs are built from explicit bit patterns so that tests comparing bits() can tell which NaN
// a kernel hands back. The extrema and maximum tests feed kNegNaN in and expect kNaN's pattern
// out.
const double kNaN = std::bit_cast<double>(std::uint64_t{0x7ff8000000000000});
const double kNegNaN = std::bit_cast<double>(std::uint64_t{0xfff8000000000000});

// Comparing raw patterns makes -0.0 differ from +0.0 and lets NaN results be checked exactly,
// which EXPECT_EQ on doubles cannot do because NaN never equals itself.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

template <class T>
const T& value(const Result<T>& r) {
  // The failure is recorded without stopping the test. std::get then throws on the error
  // alternative, so a failing kernel still ends the current test rather than yielding a bogus
  // reference.
  if (const auto* err = std::get_if<NumericError>(&r)) ADD_FAILURE() << "unexpected failure: " << err->message;
  return std::get<T>(r);
}

template <class T>
std::string failure(const Result<T>& r) {
  // Every refusal checked through this helper must carry ErrKind::Value. On an unexpected success
  // the test fails and an empty string is returned, so the message comparison fails too.
  const auto* err = std::get_if<NumericError>(&r);
  EXPECT_NE(err, nullptr);
  if (!err) return {};
  EXPECT_EQ(err->kind, ErrKind::Value);
  return err->message;
}

// ---- summation order -----------------------------------------------------------

TEST(NumericSum, EightAccumulatorOrder) {
  // The result is the largest double below 0.9. The column case in the next test gets exactly 0.9
  // from the same numbers, so this value pins how the eight accumulators are combined.
  const std::vector<double> eight = {0.1, 0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1};
  EXPECT_EQ(unrolled_sum(eight), std::nextafter(0.9, 0.0));
  std::vector<double> tenths(10, 0.1);
  EXPECT_EQ(unrolled_sum(tenths), 1.0);
  // An empty input gives +0.0.
  EXPECT_EQ(bits(unrolled_sum({})), bits(0.0));
  const std::vector<double> negative_zero = {-0.0};
  // A single -0.0 also comes back as +0.0, so the sum starts from +0.0 rather than from the first
  // element.
  EXPECT_EQ(bits(unrolled_sum(negative_zero)), bits(0.0));  // +0.0 + -0.0
}

// Summing along the last axis uses the unrolled kernel, while a column is folded as a running sum.
// That is why the row gives one ulp below 0.9 and the column gives 0.9, and why the reduced axis
// disappears: shape {8,1} becomes {1}.
TEST(NumericSum, LastAxisFoldsOtherAxesRunningSum) {
  const std::vector<double> eight = {0.1, 0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1};
  const Array row{{1, 8}, eight};
  const Array column{{8, 1}, eight};
  EXPECT_EQ(sum_along_axis(row, 1).data, std::vector<double>{std::nextafter(0.9, 0.0)});
  EXPECT_EQ(sum_along_axis(column, 0).data, std::vector<double>{0.9});
  EXPECT_EQ(sum_along_axis(column, 0).shape, std::vector<std::size_t>{1});
  // Each zero-length row sums to 0.0, giving two zeros. Reducing the length-2 axis instead leaves
  // shape {0} with no data.
  const Array empty_rows{{2, 0}, {}};
  EXPECT_EQ(sum_along_axis(empty_rows, 1).data, (std::vector<double>{0.0, 0.0}));
  EXPECT_TRUE(sum_along_axis(empty_rows, 0).data.empty());
}

TEST(NumericSum, KeepdimsAndMean) {
  const Array a{{2, 3}, {1, 2, 3, 4, 5, 6}};
  // With no axis and keepdims set, every axis stays as length 1 instead of collapsing to a scalar.
  const Array whole = reduce_sum(a, std::nullopt, true);
  EXPECT_EQ(whole.shape, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(whole.data, std::vector<double>{21.0});
  // The column means are (1+4)/2, (2+5)/2 and (3+6)/2.
  const Array cols = reduce_mean(a, 0, true);
  EXPECT_EQ(cols.shape, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(cols.data, (std::vector<double>{2.5, 3.5, 4.5}));
  // The mean of an empty array is NaN, a 0/0, rather than a refusal.
  EXPECT_TRUE(std::isnan(reduce_mean(Array{{0}, {}}, std::nullopt, false).data[0]));
  // A length-1 axis is inserted at the given position, so {3} at axis 1 becomes {3,1}.
  EXPECT_EQ(restore_reduced_axis(Array{{3}, {1, 2, 3}}, 1).shape, (std::vector<std::size_t>{3, 1}));
}

// ---- products and extrema -----------------------------------------------------

TEST(NumericExtrema, NanSignedZeroAndEmptyRules) {
  // The two calls list the zeros in opposite orders, so the result cannot just be the first or
  // last element. Max treats +0.0 as the larger and min treats -0.0 as the smaller.
  EXPECT_EQ(bits(value(reduce_amax(Array{{2}, {-0.0, 0.0}}, std::nullopt, false)).data[0]), bits(0.0));
  EXPECT_EQ(bits(value(reduce_amin(Array{{2}, {0.0, -0.0}}, std::nullopt, false)).data[0]), bits(-0.0));
  // A NaN anywhere wins, and the NaN returned has kNaN's bits rather than the input's sign.
  EXPECT_EQ(bits(value(reduce_amax(Array{{2}, {kNegNaN, 1.0}}, std::nullopt, false)).data[0]), bits(kNaN));
  EXPECT_EQ(failure(reduce_amax(Array{{0}, {}}, std::nullopt, false)), "max of empty array");
  // A shape {1,0} counts as empty for a whole-array reduction just as {0} does.
  EXPECT_EQ(failure(reduce_amin(Array{{1, 0}, {}}, std::nullopt, false)), "min of empty array");
  EXPECT_EQ(failure(reduce_argmax(Array{{0}, {}}, std::nullopt, false)), "argmax of empty array");
  EXPECT_EQ(failure(reduce_argmin(Array{{0}, {}}, std::nullopt, false)), "argmin of empty array");
  // Only whole-array reductions refuse emptiness. Along an axis, empty rows give -inf for max and
  // index 0 for argmin.
  EXPECT_EQ(value(reduce_amax(Array{{2, 0}, {}}, 1, false)).data, (std::vector<double>{-kInf, -kInf}));
  EXPECT_EQ(value(reduce_argmin(Array{{2, 0}, {}}, 1, false)).data, (std::vector<std::int64_t>{0, 0}));
  // The product of nothing is 1.0.
  EXPECT_EQ(reduce_prod(Array{{0}, {}}, std::nullopt, false).data, std::vector<double>{1.0});
  // The product runs left to right: 1e308 * 10 overflows to inf before 1e-308 is reached, and inf
  // times a tiny positive stays inf.
  EXPECT_EQ(reduce_prod(Array{{3}, {1e308, 10.0, 1e-308}}, std::nullopt, false).data, std::vector<double>{kInf});
}

TEST(NumericExtrema, PositionsFlatAndAlongAxes) {
  const Array a{{2, 3}, {1, 5, 3, 7, 2, 8}};
  // The flat index is row-major, so the 8 sits at index 5. Along axis 0 the columns (1,7), (5,2)
  // and (3,8) give winners 1, 0 and 1.
  EXPECT_EQ(value(reduce_argmax(a, std::nullopt, false)).data, std::vector<std::int64_t>{5});
  EXPECT_EQ(value(reduce_argmax(a, 0, false)).data, (std::vector<std::int64_t>{1, 0, 1}));
  EXPECT_EQ(value(reduce_argmax(a, 1, true)).shape, (std::vector<std::size_t>{2, 1}));
  // The first NaN wins argmax.
  EXPECT_EQ(value(reduce_argmax(Array{{4}, {1.0, kNaN, 3.0, kNaN}}, std::nullopt, false)).data, std::vector<std::int64_t>{1});
  // Ties go to the first index, giving 1, not 2.
  EXPECT_EQ(value(reduce_argmin(Array{{3}, {2.0, 1.0, 1.0}}, std::nullopt, false)).data, std::vector<std::int64_t>{1});
}

// ---- elementwise --------------------------------------------------------------

struct ScalarCase {
  // The kernel under test, its input, and the exact bit pattern the result must have.
  double (*f)(double);
  double x;
  std::uint64_t expected;
};

class NumericFdlibm : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(NumericFdlibm, Bits) {
  const ScalarCase& c = GetParam();
  // The input is streamed so a failing parameter can be identified.
  EXPECT_EQ(bits(c.f(c.x)), c.expected) << c.x;
}

// The bit comparison makes signed results count: tanh(-0.0) must stay -0.0, tanh(25) must saturate
// to exactly 1.0, and log of either zero must be -inf.
INSTANTIATE_TEST_SUITE_P(
    SpecialValues, NumericFdlibm,
    ::testing::Values(ScalarCase{fdlibm_exp, 0.0, bits(1.0)}, ScalarCase{fdlibm_exp, -0.0, bits(1.0)},
                      ScalarCase{fdlibm_exp, 1.0, bits(2.7182818284590455)},  // not the correctly rounded e
                      ScalarCase{fdlibm_exp, 1000.0, bits(kInf)}, ScalarCase{fdlibm_exp, -1000.0, bits(0.0)},
                      ScalarCase{fdlibm_exp, kInf, bits(kInf)}, ScalarCase{fdlibm_exp, -kInf, bits(0.0)},
                      ScalarCase{fdlibm_log, 1.0, bits(0.0)}, ScalarCase{fdlibm_log, 0.0, bits(-kInf)},
                      ScalarCase{fdlibm_log, -0.0, bits(-kInf)}, ScalarCase{fdlibm_log, kInf, bits(kInf)},
                      ScalarCase{fdlibm_log, 2.0, bits(0.6931471805599453)},
                      ScalarCase{fdlibm_tanh, 25.0, bits(1.0)}, ScalarCase{fdlibm_tanh, -0.0, bits(-0.0)},
                      ScalarCase{fdlibm_tanh, -kInf, bits(-1.0)}, ScalarCase{fdlibm_expm1, 0.0, bits(0.0)},
                      ScalarCase{fdlibm_expm1, -kInf, bits(-1.0)}));

TEST(NumericElementwise, NanInputs) {
  // NaN and out-of-domain results are checked only with isnan, so any NaN pattern passes here.
  EXPECT_TRUE(std::isnan(fdlibm_exp(kNaN)));
  EXPECT_TRUE(std::isnan(fdlibm_log(-1.0)));
  EXPECT_TRUE(std::isnan(fdlibm_log(-kInf)));
  EXPECT_TRUE(std::isnan(fdlibm_tanh(kNaN)));
}

TEST(NumericElementwise, AccuracyAgainstTheCLibrary) {
  // The loop steps by 0.37 across roughly ±700, where exp stays finite. Its tolerance is relative,
  // about one rounding. tanh gets x/30, about ±23.3, with an absolute bound because its values are
  // at most 1.
  for (double x = -700.0; x < 700.0; x += 0.37) {
    EXPECT_NEAR(fdlibm_exp(x), std::exp(x), std::fabs(std::exp(x)) * 3e-16) << x;
    EXPECT_NEAR(fdlibm_tanh(x / 30), std::tanh(x / 30), 5e-16) << x;
    const double y = std::fabs(x) + 1e-3;
    // y is kept positive by the 1e-3 offset. The 1e-300 floor keeps the log tolerance nonzero
    // where log(y) is near zero.
    EXPECT_NEAR(fdlibm_log(y), std::log(y), std::fabs(std::log(y)) * 3e-16 + 1e-300) << y;
  }
}

TEST(NumericElementwise, RunningTotalsClipAndPairs) {
  // The running sum starts from +0.0, so a lone -0.0 becomes +0.0. The running product keeps the
  // sign, because -0.0 * 5 is -0.0.
  EXPECT_EQ(bits(cumsum({-0.0})[0]), bits(0.0));
  EXPECT_EQ(cumsum({1, 2, 3}), (std::vector<double>{1, 3, 6}));
  EXPECT_EQ(bits(cumprod({-0.0, 5})[1]), bits(-0.0));
  // With the lower bound 8 above the upper bound 2, every value ends at 2, so the second bound is
  // applied last. A NaN lower bound does not poison the result: 1 is still clipped to 0.
  EXPECT_EQ(clip({1, 5}, 8, 2), (std::vector<double>{2, 2}));
  EXPECT_EQ(clip({1}, kNaN, 0), (std::vector<double>{0}));
  EXPECT_EQ(bits(value(maximum({-0.0}, {0.0}))[0]), bits(0.0));
  EXPECT_EQ(bits(value(minimum({0.0}, {-0.0}))[0]), bits(-0.0));
  // maximum follows the same signed-zero and NaN rules as the max reduction.
  EXPECT_EQ(bits(value(maximum({kNegNaN}, {1.0}))[0]), bits(kNaN));
  EXPECT_EQ(failure(maximum({1}, {1, 2})), "maximum: shape mismatch");
  EXPECT_EQ(failure(where({1}, {1, 2}, {3, 4})), "where: shape mismatch");
  // A nonzero condition takes from the first array, zero from the second: 1 from {1,2} and 4 from
  // {3,4}.
  EXPECT_EQ(value(where({1, 0}, {1, 2}, {3, 4})), (std::vector<double>{1, 4}));
  // NaN, +inf and -inf are replaced by the three given values in that order.
  EXPECT_EQ(nan_to_num(Array{{3}, {kNaN, kInf, -kInf}}, 1, 2, 3).data, (std::vector<double>{1, 2, 3}));
}

// ---- constructors -------------------------------------------------------------

TEST(NumericConstructors, Refusals) {
  EXPECT_EQ(failure(eye(-1, std::nullopt, 0)), "eye dimensions must be non-negative");
  // 1001 × 1001 is over the limit.
  EXPECT_EQ(failure(eye(1001, std::nullopt, 0)), "eye exceeds the 1000000-element limit");
  // INT64_MAX rows times 3 columns must be refused without the element count overflowing.
  EXPECT_EQ(failure(eye(INT64_MAX, 3, 0)), "eye exceeds the 1000000-element limit");
  EXPECT_EQ(failure(diag(Array{{}, {1.0}}, 0)), "diag expects a 1- or 2-dimensional input");
  // For a length-1 vector, offset INT64_MIN would need a side of 1 + 2^63. That is refused as a
  // size limit rather than wrapping.
  EXPECT_EQ(failure(diag(Array{{1}, {1.0}}, INT64_MIN)), "diag exceeds the 1000000-element limit");
  // The start is NaN too, but the step message is what comes back.
  EXPECT_EQ(failure(arange(kNaN, 1.0, 0.0)), "arange step must be non-zero and finite");
  EXPECT_EQ(failure(arange(kInf, std::nullopt, 1.0)), "arange bounds must be finite");
  EXPECT_EQ(failure(arange(-1e308, 1e308, 1.0)), "arange exceeds the 1000000-element limit");
  // The start is infinite as well, yet the negative count is reported.
  EXPECT_EQ(failure(linspace(kInf, 0, -1, true)), "linspace num must be non-negative");
  EXPECT_EQ(failure(linspace(0, 1, 1000001, true)), "linspace exceeds the 1000000-element limit");
  EXPECT_EQ(failure(linspace(0, kNaN, 2, true)), "linspace bounds must be finite");
  EXPECT_EQ(failure(fill_diagonal(Array{{2}, {1, 2}}, 0)), "fill_diagonal expects a two-dimensional input");
}

TEST(NumericConstructors, Values) {
  EXPECT_EQ(value(eye(3, std::nullopt, 1)).data, (std::vector<double>{0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // The limit counts elements, not side lengths, so a zero-column identity with a huge row count
  // is accepted.
  EXPECT_EQ(value(eye(INT64_MAX / 2, 0, 0)).shape, (std::vector<std::size_t>{INT64_MAX / 2, 0}));
  // Offset 1 grows the 2-vector into a 3 × 3 matrix with 1 and 2 on the superdiagonal.
  EXPECT_EQ(value(diag(Array{{2}, {1, 2}}, 1)).data, (std::vector<double>{0, 1, 0, 0, 0, 2, 0, 0, 0}));
  // Offset -1 on the 2 × 3 matrix reads the diagonal one below the main one, which holds only
  // element (1,0) = 4.
  EXPECT_EQ(value(diag(Array{{2, 3}, {1, 2, 3, 4, 5, 6}}, -1)).data, std::vector<double>{4});
  // Four elements, not three: the rounded span decides the count rather than the stop being
  // excluded exactly.
  EXPECT_EQ(value(arange(1, 1.3, 0.1)).size(), 4u);
  // With endpoint true, the last point is computed from the start and step rather than copied from
  // the stop, so it misses 0.001 in the last digits.
  EXPECT_EQ(value(linspace(0.1, 0.001, 2, true)), (std::vector<double>{0.1, 0.0010000000000000009}));
  EXPECT_EQ(value(linspace(2, 3, 1, true)), std::vector<double>{2});
  // A difference that overflows still gives finite points between the bounds.
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(value(linspace(-big, big, 3, true)), (std::vector<double>{-big, 0.0, big}));
  // Without the endpoint, the two points are the start and the midpoint of a span that would
  // overflow if subtracted.
  EXPECT_EQ(value(linspace(big, -big, 2, false)), (std::vector<double>{big, 0.0}));
  EXPECT_EQ(filled({2, 0}, 1.0).data.size(), 0u);
}

// ---- shape and joining --------------------------------------------------------

TEST(NumericShape, AxisNormalisation) {
  // Negative axes count from the end, so -1 in two dimensions is axis 1.
  EXPECT_EQ(value(normalize_axis(-1, 2)), 1u);
  EXPECT_EQ(failure(normalize_axis(2, 2)), "axis 2 is out of bounds for array of dimension 2");
  EXPECT_EQ(failure(normalize_axis(-3, 2)), "axis -3 is out of bounds for array of dimension 2");
  // INT64_MIN cannot be negated, yet it must be refused and printed in full.
  EXPECT_EQ(failure(normalize_axis(INT64_MIN, 8)), "axis -9223372036854775808 is out of bounds for array of dimension 8");
  // A zero-dimensional array has no valid axis at all.
  EXPECT_EQ(failure(normalize_axis(0, 0)), "axis 0 is out of bounds for array of dimension 0");
}

TEST(NumericShape, Joining) {
  const Array a{{2}, {1, 2}}, b{{2}, {3, 4}}, c{{1}, {5}};
  // Stacking on axis 1 pairs elements, giving rows (1,3) and (2,4).
  EXPECT_EQ(value(stack({a, b}, 1)).data, (std::vector<double>{1, 3, 2, 4}));
  // stack needs identical shapes. concatenate only needs the non-joined axes to agree, but rejects
  // a zero-dimensional part. Both wrap an inner shape error in their message.
  EXPECT_EQ(failure(stack({a, c}, 0)), "stack: ShapeError/IncompatibleShape: incompatible shapes");
  EXPECT_EQ(value(concatenate({a, c}, 0)).data, (std::vector<double>{1, 2, 5}));
  EXPECT_EQ(failure(concatenate({a, Array{{}, {3}}}, 0)), "concatenate: ShapeError/IncompatibleShape: incompatible shapes");
  EXPECT_EQ(failure(vstack({Array{{}, {1}}, Array{{}, {2}}})), "vstack: ShapeError/OutOfBounds: out of bounds indexing");
  // vstack turns each 1-D array into one row.
  EXPECT_EQ(value(vstack({a, b})).shape, (std::vector<std::size_t>{2, 2}));
  // Joined results are held to the element limit before anything is allocated.
  const Array half{{500'000}, std::vector<double>(500'000, 1.0)};
  const Array one{{1}, {1}};
  // Exactly 1,000,000 elements is allowed; one more is refused. stack with axis -1 over three
  // halves asks for 1,500,000.
  EXPECT_EQ(value(concatenate({half, half}, 0)).data.size(), 1'000'000u);
  EXPECT_EQ(failure(concatenate({half, half, one}, 0)), "concatenate exceeds the 1000000-element limit");
  EXPECT_EQ(failure(vstack({half, half, half})), "vstack exceeds the 1000000-element limit");
  EXPECT_EQ(failure(stack({half, half, half}, -1)), "stack exceeds the 1000000-element limit");
  const Array empty{{0}, {}};
  // Stacking three empty vectors keeps the empty axis: shape {3,0}.
  EXPECT_EQ(value(stack(std::vector<Array>(3, empty), 0)).shape, (std::vector<std::size_t>{3, 0}));
  EXPECT_EQ(failure(reshape(Array{{3}, {1, 2, 3}}, {2, 2})), "cannot reshape array of size 3 into shape with 4 elements");
}

TEST(NumericShape, DiffAndIsclose) {
  // Two passes of differences: 1,2,3 and then 1,1.
  EXPECT_EQ(diff(Array{{4}, {1, 2, 4, 7}}, 2, 0).data, (std::vector<double>{1, 1}));
  // An order past the axis length empties that axis instead of failing.
  EXPECT_EQ(diff(Array{{4}, {1, 2, 4, 7}}, UINT64_MAX, 0).shape, std::vector<std::size_t>{0});
  // Along axis 0 the rows are subtracted: 4-1 and 8-2.
  EXPECT_EQ(diff(Array{{2, 2}, {1, 2, 4, 8}}, 1, 0).data, (std::vector<double>{3, 6}));
  // 1 and 2 count as close, so the relative tolerance 0.5 is scaled by a magnitude of 2, not 1.
  // With the NaN flag set, NaN matches NaN, and equal infinities match.
  const BoolArray close = value(isclose(Array{{3}, {1, kNaN, kInf}}, Array{{3}, {2, kNaN, kInf}}, 0.5, 0, true));
  EXPECT_EQ(close.data, (std::vector<unsigned char>{1, 1, 1}));
  // A 1-D array against a zero-dimensional one is a mismatch, not broadcast.
  EXPECT_EQ(failure(isclose(Array{{1}, {1}}, Array{{}, {1}}, 0, 0, false)), "isclose: shape mismatch");
}

// ---- sorting ------------------------------------------------------------------

TEST(NumericSorting, TotalOrderAndArgsort) {
  // The sort is a total order on bits: negative NaN first, then -inf, then -0.0 before +0.0, with
  // positive NaN last.
  const Array sorted = sort_along(Array{{5}, {kNaN, 0.0, -0.0, kNegNaN, -kInf}}, 0);
  EXPECT_EQ(bits(sorted.data[0]), bits(kNegNaN));
  EXPECT_EQ(sorted.data[1], -kInf);
  EXPECT_EQ(bits(sorted.data[2]), bits(-0.0));
  EXPECT_EQ(bits(sorted.data[3]), bits(0.0));
  EXPECT_EQ(bits(sorted.data[4]), bits(kNaN));
  // Each column is sorted on its own: (3,2) becomes (2,3) and (1,0) becomes (0,1).
  EXPECT_EQ(sort_along(Array{{2, 2}, {3, 1, 2, 0}}, 0).data, (std::vector<double>{2, 0, 3, 1}));
  // argsort puts NaNs last in index order and treats 0.0 and -0.0 as equal, keeping their input
  // order, unlike sort_along.
  EXPECT_EQ(argsort({1, kNaN, 0, kNaN}), (std::vector<std::int64_t>{2, 0, 1, 3}));
  EXPECT_EQ(argsort({0.0, -0.0}), (std::vector<std::int64_t>{0, 1}));
}

TEST(NumericSorting, LinearPercentile) {
  const std::vector<double> four = {1, 2, 3, 4};
  // The position is 0.5 × (4 − 1) = 1.5, halfway between 2 and 3.
  EXPECT_EQ(value(linear_percentile(four, 0.5)), 2.5);
  // q = 2.0 is out of range too, but emptiness is reported first.
  EXPECT_EQ(failure(linear_percentile({}, 2.0)), "percentile of empty array");
  EXPECT_EQ(failure(linear_percentile(four, kNaN)), "q must be in [0, 1] (or [0, 100] for percentile)");
  const std::vector<double> with_inf = {1, kInf};
  // At an exact position an infinite element is the value, not NaN.
  EXPECT_EQ(value(linear_percentile(with_inf, 1.0)), kInf);
  // Between 1 and inf, interpolation at 0.5 still gives inf.
  EXPECT_EQ(value(linear_percentile(with_inf, 0.5)), kInf);
  EXPECT_EQ(value(linear_percentile(std::vector<double>{-kInf, 1}, 0.0)), -kInf);
  const std::vector<double> nans = {kNaN, 1, kNaN, 0};
  // Where NaNs land is open; the call must still give a value, not fail or crash.
  EXPECT_TRUE(std::holds_alternative<double>(linear_percentile(nans, 0.5)));
}

}  // namespace
}  // namespace ov::num
