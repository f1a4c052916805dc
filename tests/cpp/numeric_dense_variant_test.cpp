// The builds of the cubic dense kernels (baseline and, where the CPU has it,
// AVX2): the blocked LU, inverse and Cholesky give the bits of the step-by-step
// loops in every build, over sizes around the block edges and inputs with
// skipped pivots, signed zeros and non-finite values; QR, SVD, the symmetric
// eigen-decomposition and the pseudo-inverse product agree between builds
// within rounding; and the run-time choice honours its override.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numeric/kernels/dense_routines.hpp"

namespace ov::num {
namespace {

// Placed in inputs to check that every build propagates them the same way.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- the step-by-step loops the blocked kernels must reproduce ---------------

void reference_lu(std::size_t n, double* M, std::size_t* pivot) {
  // In-place, row-major LU with partial pivoting. Multipliers go below the diagonal, with L's unit
  // diagonal implied, and U sits on and above it. pivot[k] is the row swapped with row k at step
  // k, not a final permutation. The strict > leaves the pivot on the first row among equal
  // magnitudes. A column with no non-zero entry (largest == 0) keeps pivot[k] = k and skips
  // elimination.
  for (std::size_t k = 0; k < n; ++k) {
    pivot[k] = k;
    std::size_t r = k;
    double largest = std::fabs(M[k * n + k]);
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::fabs(M[i * n + k]) > largest) {
        largest = std::fabs(M[i * n + k]);
        r = i;
      }
    if (largest == 0.0) continue;
    if (r != k) {
      for (std::size_t c = 0; c < n; ++c) std::swap(M[k * n + c], M[r * n + c]);
      pivot[k] = r;
    }
    // The multipliers use one reciprocal and a multiply. The bit-for-bit comparison depends on
    // each rounding step matching.
    const double reciprocal = 1.0 / M[k * n + k];
    for (std::size_t i = k + 1; i < n; ++i) M[i * n + k] = M[i * n + k] * reciprocal;
    for (std::size_t i = k + 1; i < n; ++i)
      for (std::size_t c = k + 1; c < n; ++c) {
        // The product is formed as its own step before the subtraction, which fixes the order of
        // the two roundings.
        const double p = M[k * n + c] * M[i * n + k];
        M[i * n + c] = M[i * n + c] - p;
      }
  }
}

// Column by column: swaps, forward substitution, back substitution.
std::vector<double> reference_inverse(std::size_t n, const std::vector<double>& lu, const std::vector<std::size_t>& pivot) {
  // Solves A x = e_col for each column from the packed factor. The swaps are applied in step order
  // 0..n-1, because each pivot entry names a single swap made at that step.
  std::vector<double> inv(n * n);
  std::vector<double> x(n);
  for (std::size_t col = 0; col < n; ++col) {
    std::fill(x.begin(), x.end(), 0.0);
    x[col] = 1.0;
    for (std::size_t k = 0; k < n; ++k) std::swap(x[k], x[pivot[k]]);
    // Forward substitution with the implied unit diagonal of L.
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        const double p = x[i] * lu[j * n + i];
        x[j] = x[j] - p;
      }
    // Back substitution, column-oriented: x[i] is divided by U's diagonal, then its share is
    // subtracted from every earlier entry. The i-- > 0 form runs i from n-1 down to 0 without
    // unsigned wrap.
    for (std::size_t i = n; i-- > 0;) {
      x[i] = x[i] / lu[i * n + i];
      for (std::size_t j = 0; j < i; ++j) {
        const double p = x[i] * lu[j * n + i];
        x[j] = x[j] - p;
      }
    }
    for (std::size_t i = 0; i < n; ++i) inv[i * n + col] = x[i];
  }
  return inv;
}

// Left-looking lower Cholesky, in place. Each column first subtracts earlier columns in k order,
// then takes the square root of its pivot and scales the entries below it. Only the lower triangle
// is read or written. !(d > 0) refuses a negative, zero or NaN pivot and returns false with the
// matrix partly overwritten.
bool reference_cholesky(std::size_t n, double* M) {
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = j; i < n; ++i) {
      double acc = M[i * n + j];
      for (std::size_t k = 0; k < j; ++k) {
        const double p = M[j * n + k] * M[i * n + k];
        acc = acc - p;
      }
      M[i * n + j] = acc;
    }
    const double d = M[j * n + j];
    if (!(d > 0.0)) return false;
    const double root = std::sqrt(d);
    M[j * n + j] = root;
    for (std::size_t i = j + 1; i < n; ++i) M[i * n + j] = M[i * n + j] / root;
  }
  return true;
}

// ---- inputs ------------------------------------------------------------------

enum class Kind { Random, ZeroColumn, Ties, SignedZeros, NonFinite, Integers };

std::vector<double> square(std::size_t n, Kind kind, std::uint32_t seed) {
  // The seed mixes in n, so each size gets different values. Both the product and the sum are in
  // 32-bit unsigned arithmetic.
  std::mt19937_64 rng(seed * 7919u + static_cast<std::uint32_t>(n));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(n * n);
  for (auto& x : a) x = u(rng);
  switch (kind) {
    case Kind::Random:
      break;
    case Kind::ZeroColumn:  // column n/2 is zero: its elimination step is skipped
      // Zeros of both signs, so the test also checks that the sign of an untouched zero survives.
      for (std::size_t i = 0; i < n; ++i) a[i * n + n / 2] = (i % 3 == 0) ? -0.0 : 0.0;
      break;
    case Kind::Ties:  // equal magnitudes: the first row keeps the pivot
      for (std::size_t i = 0; i < n; ++i) a[i * n] = (i % 2 == 0) ? 0.5 : -0.5;
      break;
    case Kind::SignedZeros:
      // Every fifth entry in storage order becomes a signed zero, including some on and near the
      // diagonal.
      for (std::size_t i = 0; i < n * n; i += 5) a[i] = (i % 2 == 0) ? -0.0 : 0.0;
      break;
    case Kind::NonFinite:
      // For n = 1 both positions are entry 0, so the infinity is overwritten and only NaN remains.
      a[(n / 3) * n + (n / 4)] = kInf;
      a[(n - 1) * n + n / 2] = kNaN;
      break;
    case Kind::Integers:  // small integers: many exact cancellations and zero pivots
      // floor of a value in [-3, 3) gives integers from -3 to 2.
      for (auto& x : a) x = std::floor(u(rng) * 3.0);
      break;
  }
  return a;
}

// Fills only the lower triangle with G G^T plus 0.5 on the diagonal. G G^T is positive
// semidefinite, so the shift makes the matrix positive definite. The upper triangle stays zero,
// which the Cholesky loops never read.
std::vector<double> spd(std::size_t n, std::uint32_t seed) {
  const std::vector<double> g = square(n, Kind::Random, seed);
  std::vector<double> a(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < n; ++k) s += g[i * n + k] * g[j * n + k];
      a[i * n + j] = s + (i == j ? 0.5 : 0.0);
    }
  return a;
}

// Compares bit patterns, so 0.0 and -0.0 count as different. Any two NaNs count as equal whatever
// their sign or payload. The message gives the number of mismatches and the first mismatching
// index.
void expect_same_bits(const std::vector<double>& want, const std::vector<double>& got, const std::string& what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, &want[i], sizeof a);
    std::memcpy(&b, &got[i], sizeof b);
    const bool both_nan = std::isnan(want[i]) && std::isnan(got[i]);
    if (a != b && !both_nan) {
      if (differing == 0) first = i;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << what << ": first difference at " << first << " (" << want[first] << " vs " << got[first]
                           << ")";
}

// The baseline is always tested. The accelerated build is added only where dense::accelerated()
// returns one.
std::vector<const dense::Routines*> builds() {
  std::vector<const dense::Routines*> out{&dense::baseline()};
  if (dense::accelerated() != nullptr) out.push_back(dense::accelerated());
  return out;
}

// Sizes sit on and around multiples of 32 and 64, plus small and odd sizes, so each kernel's edge
// handling is exercised.
const std::size_t kSizes[] = {1, 2, 3, 5, 8, 31, 32, 33, 63, 64, 65, 97, 130, 257};

// ---- LU, inverse, Cholesky: bit for bit ----------------------------------------

TEST(NumericDenseVariant, LuAndInverseMatchTheStepByStepLoops) {
  // Kind is printed as its enum number, so "kind=2" means Ties.
  const Kind kinds[] = {Kind::Random, Kind::ZeroColumn, Kind::Ties, Kind::SignedZeros, Kind::NonFinite, Kind::Integers};
  for (const dense::Routines* build : builds())
    for (const std::size_t n : kSizes)
      for (const Kind kind : kinds) {
        const std::string what = std::string(build->name) + " n=" + std::to_string(n) +
                                 " kind=" + std::to_string(static_cast<int>(kind));
        const std::vector<double> a = square(n, kind, 1);
        std::vector<double> want = a, got = a;
        std::vector<std::size_t> want_pivot(n), got_pivot(n);
        reference_lu(n, want.data(), want_pivot.data());
        build->lu_factor(n, got.data(), got_pivot.data());
        // Pivot rows must match exactly, including on ties and on skipped zero columns.
        EXPECT_EQ(want_pivot, got_pivot) << what;
        expect_same_bits(want, got, what + " lu");
        // An exactly zero diagonal in U would make the reference divide by zero, so the inverse is
        // skipped. A NaN diagonal is not == 0.0, so NaN inputs still go through the inverse and
        // compare as equal NaNs.
        bool singular = false;
        for (std::size_t i = 0; i < n; ++i) singular = singular || want[i * n + i] == 0.0;
        if (singular) continue;
        std::vector<double> inv(n * n);
        // The build inverts its own factor, while the reference inverts the reference factor. The
        // LU check above has just required these to be bit-identical.
        build->lu_inverse(n, got.data(), got_pivot.data(), inv.data());
        expect_same_bits(reference_inverse(n, want, want_pivot), inv, what + " inverse");
      }
}

TEST(NumericDenseVariant, CholeskyMatchesTheStepByStepLoop) {
  for (const dense::Routines* build : builds())
    for (const std::size_t n : kSizes) {
      const std::string what = std::string(build->name) + " n=" + std::to_string(n);
      // A seed of 2 gives a matrix that the reference must accept, so the comparison covers a full
      // factorisation.
      const std::vector<double> a = spd(n, 2);
      std::vector<double> want = a, got = a;
      ASSERT_TRUE(reference_cholesky(n, want.data())) << what;
      ASSERT_TRUE(build->cholesky(n, got.data())) << what;
      expect_same_bits(want, got, what);
    }
}

TEST(NumericDenseVariant, CholeskyRefusesTheSameMatrices) {
  // A pivot that is negative, zero or NaN at a column inside the first panel,
  // at a panel edge and deep in a later panel.
  const double breakers[] = {-1.0, 0.0, kNaN};
  const std::size_t n = 97;
  for (const dense::Routines* build : builds())
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{90}})
      for (const double v : breakers) {
        std::vector<double> a = spd(n, 3);
        std::vector<double> probe = a;
        ASSERT_TRUE(reference_cholesky(n, probe.data()));
        // Make the pivot at `at` equal `v` exactly: shift the diagonal entry by
        // what the earlier columns subtract from it.
        const double reduced = probe[at * n + at] * probe[at * n + at];
        a[at * n + at] = std::isnan(v) ? kNaN : a[at * n + at] - reduced + v;
        std::vector<double> want = a, got = a;
        const bool want_ok = reference_cholesky(n, want.data());
        // The build must give the same accept-or-refuse answer as the reference, and the reference
        // must refuse.
        EXPECT_EQ(build->cholesky(n, got.data()), want_ok) << build->name << " at=" << at << " v=" << v;
        EXPECT_FALSE(want_ok) << "at=" << at << " v=" << v;
      }
}

// ---- QR, SVD, eigen, pseudo-inverse: the builds agree within rounding ------------

struct Shape {
  std::size_t m, n;
};
// Square, tall and wide shapes. Both 130x90 and 90x130 reach the larger sizes.
const Shape kShapes[] = {{1, 1}, {2, 2}, {7, 5}, {5, 7}, {16, 16}, {60, 60}, {130, 90}, {90, 130}};

// Seeded only by `seed`, so every build is handed the same matrix.
std::vector<double> rect(std::size_t m, std::size_t n, std::uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(m * n);
  for (auto& x : a) x = u(rng);
  return a;
}

double max_abs_diff(const std::vector<double>& x, const std::vector<double>& y) {
  double d = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - y[i]));
  return d;
}

// Agreement needs two builds, so the fixture skips on machines without the accelerated one.
class NumericDenseVariantAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dense::accelerated() == nullptr) GTEST_SKIP() << "only the baseline build runs on this machine";
    base = &dense::baseline();
    fast = dense::accelerated();
  }
  const dense::Routines* base = nullptr;
  const dense::Routines* fast = nullptr;
};

TEST_F(NumericDenseVariantAgreement, HouseholderQr) {
  for (const Shape& s : kShapes) {
    const std::size_t k = std::min(s.m, s.n);
    const std::vector<double> a = rect(s.m, s.n, 11);
    // The thin factorisation: q is m-by-k and r is k-by-n, with k = min(m, n).
    std::vector<double> q1(s.m * k), r1(k * s.n), q2(s.m * k), r2(k * s.n);
    base->householder_qr(s.m, s.n, a.data(), 0, q1.data(), r1.data());
    fast->householder_qr(s.m, s.n, a.data(), 0, q2.data(), r2.data());
    // Full rank, non-negative diagonal: the factorisation is unique.
    EXPECT_LT(max_abs_diff(q1, q2), 1e-12) << s.m << "x" << s.n;
    EXPECT_LT(max_abs_diff(r1, r2), 1e-12) << s.m << "x" << s.n;
  }
}

TEST_F(NumericDenseVariantAgreement, SvdAndPseudoInverse) {
  for (const Shape& s : kShapes) {
    const std::size_t k = std::min(s.m, s.n);
    const std::vector<double> a = rect(s.m, s.n, 12);
    std::vector<double> s1(k), u1(s.m * k), v1(s.n * k), s2(k), u2(s.m * k), v2(s.n * k);
    ASSERT_TRUE(base->svd(s.m, s.n, a.data(), true, s1.data(), u1.data(), v1.data()));
    ASSERT_TRUE(fast->svd(s.m, s.n, a.data(), true, s2.data(), u2.data(), v2.data()));
    EXPECT_LT(max_abs_diff(s1, s2), 1e-12) << s.m << "x" << s.n;
    // Random singular values are distinct: each pair of vectors agrees up to a
    // common sign.
    for (std::size_t j = 0; j < k; ++j) {
      double dot_u = 0.0, dot_v = 0.0;
      for (std::size_t i = 0; i < s.m; ++i) dot_u += u1[j * s.m + i] * u2[j * s.m + i];
      for (std::size_t i = 0; i < s.n; ++i) dot_v += v1[j * s.n + i] * v2[j * s.n + i];
      EXPECT_NEAR(std::fabs(dot_u), 1.0, 1e-9) << s.m << "x" << s.n << " u" << j;
      EXPECT_NEAR(dot_u * dot_v, 1.0, 1e-9) << s.m << "x" << s.n << " pair " << j;
    }
    // Both builds receive the baseline's u, reciprocal values and v, so any difference comes from
    // pinv_product alone. The tolerance scales with the largest entry and with k, the number of
    // summed terms.
    std::vector<double> inv(k);
    for (std::size_t j = 0; j < k; ++j) inv[j] = 1.0 / s1[j];
    std::vector<double> p1(s.n * s.m), p2(s.n * s.m);
    base->pinv_product(s.m, s.n, k, u1.data(), inv.data(), v1.data(), p1.data());
    fast->pinv_product(s.m, s.n, k, u1.data(), inv.data(), v1.data(), p2.data());
    double scale = 0.0;
    for (const double x : p1) scale = std::max(scale, std::fabs(x));
    EXPECT_LT(max_abs_diff(p1, p2), 1e-12 * scale * static_cast<double>(k)) << s.m << "x" << s.n;
    // Values only: the same singular values.
    std::vector<double> s3(k);
    // Values-only mode takes null vector pointers and must still give the same singular values.
    ASSERT_TRUE(fast->svd(s.m, s.n, a.data(), false, s3.data(), nullptr, nullptr));
    EXPECT_LT(max_abs_diff(s1, s3), 1e-12) << s.m << "x" << s.n;
  }
}

TEST_F(NumericDenseVariantAgreement, SymmetricEigen) {
  for (const std::size_t n : {std::size_t{2}, std::size_t{9}, std::size_t{64}, std::size_t{150}}) {
    const std::vector<double> g = rect(n, n, 13);
    std::vector<double> a(n * n);
    // g + g^T makes the matrix symmetric. Eigenvectors are compared up to sign, and the eigenvalue
    // tolerance grows with n.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) a[i * n + j] = g[i * n + j] + g[j * n + i];
    std::vector<double> w1(n), v1(n * n), w2(n), v2(n * n);
    ASSERT_TRUE(base->symmetric_eigen(n, a.data(), w1.data(), v1.data()));
    ASSERT_TRUE(fast->symmetric_eigen(n, a.data(), w2.data(), v2.data()));
    EXPECT_LT(max_abs_diff(w1, w2), 1e-12 * static_cast<double>(n)) << n;
    for (std::size_t j = 0; j < n; ++j) {
      double d = 0.0;
      for (std::size_t i = 0; i < n; ++i) d += v1[j * n + i] * v2[j * n + i];
      EXPECT_NEAR(std::fabs(d), 1.0, 1e-8) << n << " vector " << j;
    }
  }
}

// ---- results do not depend on where the buffers lie ------------------------------

// A copy of `x` starting `shift` doubles into a fresh buffer, so that successive
// shifts put it at every alignment a vector load can care about.
struct Shifted {
  // The buffer has 8 spare doubles, so shifts up to 4 fit. Cells outside the copy stay NaN rather
  // than zero. `buffer` must be declared before `at`, because `at` is initialised from
  // buffer.data(). The vector is never resized afterwards, so `at` stays valid.
  Shifted(const std::vector<double>& x, std::size_t shift) : buffer(x.size() + 8, kNaN), at(buffer.data() + shift) {
    std::copy(x.begin(), x.end(), at);
  }
  Shifted(std::size_t size, std::size_t shift) : buffer(size + 8, kNaN), at(buffer.data() + shift) {}
  std::vector<double> values(std::size_t size) const { return std::vector<double>(at, at + size); }
  std::vector<double> buffer;
  double* at;
};

// Each build runs QR, SVD, the pseudo-inverse product and the symmetric eigen-decomposition at
// shifts 0 to 3. Every later shift must reproduce shift 0's results bit for bit.
TEST(NumericDenseVariant, ResultsDoNotDependOnBufferAlignment) {
  for (const dense::Routines* build : builds())
    for (const Shape& s : {Shape{3, 2}, Shape{7, 5}, Shape{5, 7}, Shape{40, 40}, Shape{130, 90}}) {
      const std::size_t k = std::min(s.m, s.n);
      const std::string what = std::string(build->name) + " " + std::to_string(s.m) + "x" + std::to_string(s.n);
      const std::vector<double> a = rect(s.m, s.n, 21);
      std::vector<double> sym(s.n * s.n);
      for (std::size_t i = 0; i < s.n; ++i)
        for (std::size_t j = 0; j < s.n; ++j) sym[i * s.n + j] = a[(i % s.m) * s.n + j] + a[(j % s.m) * s.n + i];
      std::vector<std::vector<double>> first;
      for (std::size_t shift = 0; shift < 4; ++shift) {
        std::vector<std::vector<double>> got;
        Shifted in(a, shift), q(s.m * k, shift), r(k * s.n, shift);
        build->householder_qr(s.m, s.n, in.at, 0, q.at, r.at);
        got.push_back(q.values(s.m * k));
        got.push_back(r.values(k * s.n));
        Shifted sv(k, shift), u(s.m * k, shift), v(s.n * k, shift);
        ASSERT_TRUE(build->svd(s.m, s.n, in.at, true, sv.at, u.at, v.at)) << what;
        got.push_back(sv.values(k));
        got.push_back(u.values(s.m * k));
        got.push_back(v.values(s.n * k));
        // The reciprocals come from this shift's own singular values, which are themselves checked
        // against shift 0.
        std::vector<double> inv = sv.values(k);
        for (auto& x : inv) x = 1.0 / x;
        Shifted sinv(inv, shift), p(s.n * s.m, shift);
        build->pinv_product(s.m, s.n, k, u.at, sinv.at, v.at, p.at);
        got.push_back(p.values(s.n * s.m));
        Shifted sin(sym, shift), w(s.n, shift), vec(s.n * s.n, shift);
        ASSERT_TRUE(build->symmetric_eigen(s.n, sin.at, w.at, vec.at)) << what;
        got.push_back(w.values(s.n));
        got.push_back(vec.values(s.n * s.n));
        if (shift == 0) {
          first = got;
          continue;
        }
        // Parts in push order: q, r, singular values, u, v, pseudo-inverse, eigenvalues,
        // eigenvectors.
        for (std::size_t part = 0; part < got.size(); ++part)
          expect_same_bits(first[part], got[part], what + " shift " + std::to_string(shift) + " part " + std::to_string(part));
      }
    }
}

// ---- the run-time choice -------------------------------------------------------

TEST(NumericDenseVariant, ChoiceHonoursTheOverride) {
  // "baseline" forces the baseline. A null or any other name gives the automatic choice, which is
  // the accelerated build (named "avx2") when present and the baseline otherwise.
  EXPECT_STREQ(dense::baseline().name, "baseline");
  EXPECT_EQ(&dense::choose("baseline"), &dense::baseline());
  const dense::Routines& automatic = dense::choose(nullptr);
  EXPECT_EQ(&dense::choose("anything else"), &automatic);
  if (dense::accelerated() != nullptr) {
    EXPECT_EQ(&automatic, dense::accelerated());
    EXPECT_STREQ(automatic.name, "avx2");
  } else {
    EXPECT_EQ(&automatic, &dense::baseline());
  }
}

}  // namespace
}  // namespace ov::num
