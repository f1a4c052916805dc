// Statistical tests and distributions. Boost.Math supplies the inverse error
// function and the regularised incomplete beta function, both evaluated in
// double precision.
#include "numeric/kernels/stats.hpp"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>

namespace ov::num {

namespace {

using DoublePolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ascending by `<`, NaN after every number (a strict weak order, so the sort is
// well defined for any input; without NaN it is the plain ascending order).
bool nan_last_less(double x, double y) { return x < y || (!std::isnan(x) && std::isnan(y)); }

// NaN passes through unchanged, because both comparisons are false for it.
double clamp_unit(double p) {
  if (p < 0.0) return 0.0;
  if (p > 1.0) return 1.0;
  return p;
}

// Returns the first failure found, loc before scale; scale is tested as !(scale > 0), so a NaN
// scale fails as well as zero or a negative one.
std::optional<NumericError> check_normal(const char* name, double loc, double scale) {
  if (std::isnan(loc)) return linalg_error(std::string(name) + ": Mean is NaN");
  if (!(scale > 0.0)) return linalg_error(std::string(name) + ": Standard deviation is NaN, zero or less than zero");
  return std::nullopt;
}

}  // namespace

// Positions are stably sorted by value with NaN last; then each run of values that compare equal
// gets the mean of its 1-based positions s+1..e, which is (s+e+1)/2. Example: [5, 3, 5] gives
// order [1, 0, 2], runs [0,1) and [1,3), ranks [2.5, 1, 2.5]. NaN never equals NaN, so each NaN is
// its own run, while -0.0 and +0.0 tie.
std::vector<double> average_ranks(const std::vector<double>& v) {
  const std::size_t n = v.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return nan_last_less(v[x], v[y]); });
  std::vector<double> ranks(n);
  std::size_t s = 0;
  while (s < n) {
    std::size_t e = s + 1;
    while (e < n && v[order[e]] == v[order[s]]) ++e;
    const double rank = static_cast<double>(s + e + 1) * 0.5;
    for (std::size_t p = s; p < e; ++p) ranks[order[p]] = rank;
    s = e;
  }
  return ranks;
}

// Term k is (-1)^(k-1) exp(-2 k^2 lambda^2); the sum stops at the first term below 1e-15 in
// magnitude, and twice the partial sum is clamped to [0, 1].
double kolmogorov_pvalue(double lambda) {
  double sum = 0.0;
  double sign = 1.0;
  for (int k = 1; k <= 100; ++k) {
    const double kf = static_cast<double>(k);
    const double inner = (kf * -2.0) * kf;
    const double term = sign * std::exp(lambda * (lambda * inner));
    sum = sum + term;
    if (std::fabs(term) < 1e-15) return clamp_unit(sum + sum);
    sign = -sign;
  }
  // Not converged in 100 terms: only a tiny lambda (terms near 1, whose
  // alternating partial sums say nothing), where the distribution gives 1.
  return 1.0;
}

// Both samples are sorted copies; the walk visits each distinct value once, taking the smaller
// head, and a NaN head counts as larger than any number.
Result<std::pair<double, double>> ks_2samp(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty()) return value_error("ks_2samp: empty sample");
  std::vector<double> x = a;
  std::vector<double> y = b;
  std::stable_sort(x.begin(), x.end(), nan_last_less);
  std::stable_sort(y.begin(), y.end(), nan_last_less);
  const std::size_t n1 = x.size();
  const std::size_t n2 = y.size();
  // Equality that lets the walk advance past NaN heads (NaN sorts last).
  auto same = [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); };
  std::size_t i = 0;
  std::size_t j = 0;
  double d = 0.0;
  // At value v both indices skip every element equal to v, so i/n1 and j/n2 are the two empirical
  // CDFs just after v. Example: a=[1,2], b=[2,3]: v=1 gives |0.5-0|, v=2 gives |1-0.5|, so d=0.5.
  // Once one sample is used up its CDF is 1 and the other only rises toward 1, so the loop can
  // stop there.
  while (i < n1 && j < n2) {
    double v = 0.0;
    if (std::isnan(x[i])) v = y[j];
    else if (std::isnan(y[j])) v = x[i];
    else v = std::min(x[i], y[j]);
    while (i < n1 && same(x[i], v)) ++i;
    while (j < n2 && same(y[j], v)) ++j;
    const double c1 = static_cast<double>(i) / static_cast<double>(n1);
    const double c2 = static_cast<double>(j) / static_cast<double>(n2);
    d = std::max(d, std::fabs(c1 - c2));
  }
  const double f1 = static_cast<double>(n1);
  const double f2 = static_cast<double>(n2);
  const double en = std::sqrt((f1 * f2) / (f1 + f2));
  const double lambda = en * d;
  // d = 0 makes lambda 0, where every series term would be 1 and never small, so the p-value is
  // set to 1 directly.
  const double p = lambda <= 0.0 ? 1.0 : kolmogorov_pvalue(lambda);
  return std::make_pair(d, p);
}

Result<double> norm_pdf(double x, double loc, double scale) {
  if (auto err = check_normal("norm.pdf", loc, scale)) return *err;
  const double z = (x - loc) / scale;
  const double e = std::exp(z * (z * -0.5));
  // The divisor is scale * sqrt(2 pi), which gives the standard normal density exp(-z^2/2)/sqrt(2
  // pi) rescaled.
  return e / (scale * 2.5066282746310007);
}

double inverse_erfc(double z) {
  // The endpoints map to infinities here rather than being passed to Boost.
  if (z <= 0.0) return kInf;
  if (z >= 2.0) return -kInf;
  return boost::math::erfc_inv(z, DoublePolicy());
}

// ppf = loc - scale*sqrt(2)*erfc_inv(2q): q=0.5 gives erfc_inv(1)=0 and so loc, q=0 gives -inf,
// and q=1 gives +inf. q is checked before loc and scale, so an out-of-range q reports the Value
// failure.
Result<double> norm_ppf(double q, double loc, double scale) {
  if (!(q >= 0.0 && q <= 1.0)) return value_error("norm.ppf: q must be in [0, 1]");
  if (auto err = check_normal("norm.ppf", loc, scale)) return *err;
  const double h = inverse_erfc(q + q);
  const double step = scale * -1.4142135623730951;
  const double shift = step * h;
  return loc + shift;
}

// rho is Pearson's correlation of the average ranks of a and b.
Result<std::pair<double, double>> spearmanr(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return value_error("spearmanr: x and y length mismatch");
  const std::size_t n = a.size();
  if (n < 2) return value_error("spearmanr: need at least 2 observations");
  const std::vector<double> rx = average_ranks(a);
  const std::vector<double> ry = average_ranks(b);
  double sx = -0.0;
  double sy = -0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sx = sx + rx[i];
    sy = sy + ry[i];
  }
  const double nf = static_cast<double>(n);
  const double mx = sx / nf;
  const double my = sy / nf;
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = rx[i] - mx;
    const double dy = ry[i] - my;
    const double pxy = dx * dy;
    const double pxx = dx * dx;
    const double pyy = dy * dy;
    sxy = sxy + pxy;
    sxx = sxx + pxx;
    syy = syy + pyy;
  }
  // A constant sample has all ranks equal and zero spread, so rho is undefined.
  if (sxx == 0.0 || syy == 0.0) return std::make_pair(kNaN, kNaN);
  const double rho = sxy / (std::sqrt(sxx) * std::sqrt(syy));
  // n == 2 leaves nu = 0 degrees of freedom, so no p-value.
  if (n == 2 || std::isnan(rho)) return std::make_pair(rho, kNaN);
  // m = 1 - rho^2; when |rho| rounds to 1 it is not positive, and the p-value is 0.
  const double m = (1.0 - rho) * (rho + 1.0);
  if (m <= 0.0) return std::make_pair(rho, 0.0);
  const double nu = static_cast<double>(n - 2);
  // Two-sided test: t = |rho| sqrt(nu / (1 - rho^2)), and the Student t tail at t is 0.5 *
  // I_h(nu/2, 1/2) with h = nu/(nu + t^2); p = 2 * tail. At t = 0, h = 1 and the tail is 0.5, so p
  // is 1.
  const double t = std::fabs(rho * std::sqrt(nu / m));
  const double h = nu / (nu + t * t);
  const double ib = boost::math::ibeta(nu * 0.5, 0.5, h, DoublePolicy());
  const double half = 0.5 * ib;
  const double sf = t > 0.0 ? half : 1.0 - half;
  return std::make_pair(rho, clamp_unit(sf + sf));
}

}  // namespace ov::num
