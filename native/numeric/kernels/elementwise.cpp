// Elementwise functions. The exponential, logarithm and hyperbolic tangent
// follow the fdlibm algorithms operation by operation (no fused multiply-add:
// the library is compiled with -ffp-contract=off).
#include "numeric/kernels/elementwise.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ov::num {

namespace {

// larger and smaller return this single NaN, so the sign and payload of an input NaN never reach
// their results.
constexpr double kCanonicalNaN = std::bit_cast<double>(std::uint64_t{0x7ff8000000000000});

// Sign, exponent and top fraction bits; the range tests below compare this word against thresholds
// instead of comparing doubles.
std::uint32_t high_word(double x) { return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32); }

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// y * 2^n, exact, with a single rounding when the result is subnormal.
double scalbn(double x, int n) {
  double y = x;
  // A factor above 2^1023 is not a finite double, so up to two steps of 2^1023 are taken first;
  // e.g. n = 1500 multiplies by 2^1023 and leaves n = 477.
  if (n > 1023) {
    y *= 0x1p1023;
    n -= 1023;
    if (n > 1023) {
      y *= 0x1p1023;
      n -= 1023;
      if (n > 1023) n = 1023;
    }
  } else if (n < -1022) {
    // Keep the final n below -53 so that only the last multiplication rounds.
    y *= 0x1p-1022 * 0x1p53;
    // Trace: n = -1100 multiplies by 2^-969 and leaves n = -131.
    n += 1022 - 53;
    if (n < -1022) {
      y *= 0x1p-1022 * 0x1p53;
      n += 1022 - 53;
      if (n < -1022) n = -1022;
    }
  }
  // Builds 2^n from its exponent field alone; the clamps above keep n within [-1022, 1023], where
  // that field is valid.
  return y * from_bits(static_cast<std::uint64_t>(0x3ff + n) << 52);
}

// ln 2 split in two: k * kLn2Hi is exact for the k used below, and kLn2Lo carries the remainder.
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 0x3fe62e42 fee00000
constexpr double kLn2Lo = 1.90821492927058770002e-10;  // 0x3dea39ef 35793c76
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// Applies f to each element in index order into a new vector of the same size; an empty input
// gives an empty output.
template <class F>
std::vector<double> map(const std::vector<double>& a, F f) {
  std::vector<double> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = f(a[i]);
  return out;
}

}  // namespace

double fdlibm_exp(double x) {
  constexpr double P1 = 1.66666666666666019037e-01;
  constexpr double P2 = -2.77777777770155933842e-03;
  constexpr double P3 = 6.61375632143793436117e-05;
  constexpr double P4 = -1.65339022054652515390e-06;
  constexpr double P5 = 4.13813679705723846039e-08;
  const int sign = static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 63);
  const std::uint32_t hx = high_word(x) & 0x7fffffff;

  // NaN is returned unchanged, overflow gives inf through x * 2^1023, and deep underflow gives 0;
  // values between the threshold and those limits continue below.
  if (hx >= 0x4086232b) {  // |x| >= 708.39...
    if (std::isnan(x)) return x;
    if (x > 709.782712893383973096) return x * 0x1p1023;  // overflow (inf stays inf)
    if (x < -745.13321910194110842) return 0.0;
  }

  double hi, lo, r;
  int k;
  if (hx > 0x3fd62e42) {  // |x| > ln2/2
    if (hx >= 0x3ff0a2b2)  // |x| >= 1.5 ln2
      k = static_cast<int>(kInvLn2 * x + (sign ? -0.5 : 0.5));
    else
      k = 1 - sign - sign;
    hi = x - k * kLn2Hi;  // exact
    lo = k * kLn2Lo;
    r = hi - lo;
  } else if (hx > 0x3e300000) {  // |x| > 2^-28
    k = 0;
    hi = x;
    lo = 0;
    r = x;
  } else {
    // For |x| <= 2^-28, 1 + x already rounds to the correctly rounded exponential.
    return 1 + x;
  }

  const double xx = r * r;
  const double c = r - xx * (P1 + xx * (P2 + xx * (P3 + xx * (P4 + xx * P5))));
  // Adds -lo and then hi after the small rational term, so the correction enters before the larger
  // reduced part.
  const double y = 1 + (r * c / (2 - c) - lo + hi);
  if (k == 0) return y;
  // scalbn handles the k near the overflow and underflow limits, where 2^k alone is not a normal
  // double.
  return scalbn(y, k);
}

double fdlibm_log(double x) {
  constexpr double Lg1 = 6.666666666666735130e-01;
  constexpr double Lg2 = 3.999999999940941908e-01;
  constexpr double Lg3 = 2.857142874366239149e-01;
  constexpr double Lg4 = 2.222219843214978396e-01;
  constexpr double Lg5 = 1.818357216161805012e-01;
  constexpr double Lg6 = 1.531383769920937332e-01;
  constexpr double Lg7 = 1.479819860511658591e-01;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  std::uint32_t hx = static_cast<std::uint32_t>(bits >> 32);
  int k = 0;
  if (hx < 0x00100000 || (hx >> 31)) {
    // Shifting out the sign bit detects both +0 and -0; -1 / (x * x) then yields -inf.
    if ((bits << 1) == 0) return -1 / (x * x);  // log(+-0) = -inf
    // Negative inputs, including -inf, give NaN through (x - x) / 0.
    if (hx >> 31) return (x - x) / 0.0;         // log(negative) = NaN
    // A subnormal is scaled by 2^54 into the normal range, and k records the -54 to subtract
    // afterwards.
    k -= 54;                                    // subnormal: scale up
    x *= 0x1p54;
    bits = std::bit_cast<std::uint64_t>(x);
    hx = static_cast<std::uint32_t>(bits >> 32);
  } else if (hx >= 0x7ff00000) {
    // +inf and NaN are returned unchanged; negative values were handled above.
    return x;
  } else if (hx == 0x3ff00000 && (bits << 32) == 0) {
    // Exactly 1 returns an exact zero.
    return 0;
  }

  // Reduce x into [sqrt(2)/2, sqrt(2)).
  hx += 0x3ff00000 - 0x3fe6a09e;
  k += static_cast<int>(hx >> 20) - 0x3ff;
  hx = (hx & 0x000fffff) + 0x3fe6a09e;
  bits = (static_cast<std::uint64_t>(hx) << 32) | (bits & 0xffffffff);
  x = std::bit_cast<double>(bits);

  const double f = x - 1.0;
  const double hfsq = 0.5 * f * f;
  // log(1 + f) is computed through s = f / (2 + f), with the series split into t1 and t2 in powers
  // of z = s^2 and w = z^2.
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  const double R = t2 + t1;
  const double dk = k;
  // Small terms are added first and the exact dk * kLn2Hi last, so the large term does not swamp
  // the corrections.
  return s * (hfsq + R) + dk * kLn2Lo - hfsq + f + dk * kLn2Hi;
}

double fdlibm_expm1(double x) {
  constexpr double kOverflow = 7.09782712893383973096e+02;
  constexpr double Q1 = -3.33333333333331316428e-02;
  constexpr double Q2 = 1.58730158725481460165e-03;
  constexpr double Q3 = -7.93650757867487942473e-05;
  constexpr double Q4 = 4.00821782732936239552e-06;
  constexpr double Q5 = -2.01099218183624371326e-07;
  const std::uint32_t hx = high_word(x) & 0x7fffffff;
  const int sign = static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 63);

  if (hx >= 0x4043687a) {  // |x| >= 56 ln2
    if (std::isnan(x)) return x;
    // From x <= -56 ln 2 on, including -inf, e^x is too small to change -1 after rounding.
    if (sign) return -1;
    if (x > kOverflow) return x * 0x1p1023;
  }

  double hi, lo, c = 0.0;
  int k;
  if (hx > 0x3fd62e42) {  // |x| > ln2/2
    if (hx < 0x3ff0a2b2) {  // and |x| < 1.5 ln2
      if (!sign) {
        hi = x - kLn2Hi;
        lo = kLn2Lo;
        k = 1;
      } else {
        hi = x + kLn2Hi;
        lo = -kLn2Lo;
        k = -1;
      }
    } else {
      k = static_cast<int>(kInvLn2 * x + (sign ? -0.5 : 0.5));
      const double t = k;
      hi = x - t * kLn2Hi;  // exact
      lo = t * kLn2Lo;
    }
    x = hi - lo;
    // c is the rounding error of hi - lo, fed back through e below.
    c = (hi - x) - lo;
  } else if (hx < 0x3c900000) {  // |x| < 2^-54
    // For |x| < 2^-54, expm1(x) rounds to x itself.
    return x;
  } else {
    k = 0;
  }

  const double hfx = 0.5 * x;
  const double hxs = x * hfx;
  const double r1 = 1.0 + hxs * (Q1 + hxs * (Q2 + hxs * (Q3 + hxs * (Q4 + hxs * Q5))));
  const double t = 3.0 - r1 * hfx;
  double e = hxs * ((r1 - t) / (6.0 - x * t));
  if (k == 0) return x - (x * e - hxs);
  e = x * (e - c) - c;
  e -= hxs;
  // For k = -1, the result is 0.5 * (x - e) - 0.5, which is 2^-1 * (1 + x - e) - 1 written without
  // a separate scaling step.
  if (k == -1) return 0.5 * (x - e) - 0.5;
  if (k == 1) {
    if (x < -0.25) return -2.0 * (e - (x + 0.5));
    return 1.0 + 2.0 * (x - e);
  }
  const double twopk = from_bits(static_cast<std::uint64_t>(0x3ff + k) << 52);
  // For these k, 1 is added back, the sum is scaled by 2^k, and 1 is subtracted; 2^1024 is not
  // finite, so k = 1024 scales by 2 and 2^1023 in turn.
  if (k < 0 || k > 56) {
    double y = x - e + 1.0;
    if (k == 1024) y = y * 2.0 * 0x1p1023;
    else y = y * twopk;
    return y - 1.0;
  }
  const double twomk = from_bits(static_cast<std::uint64_t>(0x3ff - k) << 52);
  // For k < 20, 1 - 2^-k is formed first; for larger k, 2^-k is folded into e instead.
  if (k < 20) return (x - e + (1 - twomk)) * twopk;
  return (x - (e + twomk) + 1) * twopk;
}

// Computes tanh(|x|) through expm1 in one of four ranges, then restores the sign.
double fdlibm_tanh(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const double u = std::bit_cast<double>(bits & 0x7fffffffffffffffULL);
  const std::uint32_t w = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(u) >> 32);
  double t;
  if (w > 0x3fe193ea) {    // |x| > ln(3)/2, or NaN
    if (w > 0x40340000) {  // |x| > 20, or NaN
      // For finite u, 0 / u is 0 and the result is 1; a NaN u gives NaN, and inf gives 1.
      t = 1 - 0 / u;
    } else {
      t = fdlibm_expm1(2 * u);
      // With t = e^(2u) - 1, this is 1 - 2 / (e^(2u) + 1).
      t = 1 - 2 / (t + 2);
    }
  } else if (w > 0x3fd058ae) {  // |x| > ln(5/3)/2
    t = fdlibm_expm1(2 * u);
    t = t / (t + 2);
  } else if (w >= 0x00100000) {  // normal
    t = fdlibm_expm1(-2 * u);
    // Uses expm1(-2u), because -t / (t + 2) gives the same tanh value from the negative argument.
    t = -t / (t + 2);
  } else {  // zero or subnormal
    // Zero and subnormals are returned as they are; the sign restore below keeps -0 as -0.
    t = u;
  }
  return negative ? -t : t;
}

std::vector<double> map_exp(const std::vector<double>& a) { return map(a, fdlibm_exp); }
std::vector<double> map_log(const std::vector<double>& a) { return map(a, fdlibm_log); }
std::vector<double> map_tanh(const std::vector<double>& a) { return map(a, fdlibm_tanh); }
std::vector<double> map_sqrt(const std::vector<double>& a) {
  return map(a, [](double x) { return std::sqrt(x); });
}
std::vector<double> map_absolute(const std::vector<double>& a) {
  // Clears only the sign bit, so -0 becomes +0 and a NaN keeps its payload.
  return map(a, [](double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & 0x7fffffffffffffffULL); });
}

std::vector<unsigned char> map_isnan(const std::vector<double>& a) {
  std::vector<unsigned char> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = std::isnan(a[i]) ? 1 : 0;
  return out;
}

std::vector<double> cumsum(const std::vector<double>& a) {
  std::vector<double> out(a.size());
  double total = 0.0;
  // The running total starts at +0.0 and adds in index order; e.g. {1, 2, 3} gives {1, 3, 6}.
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = total = total + a[i];
  return out;
}

std::vector<double> cumprod(const std::vector<double>& a) {
  std::vector<double> out(a.size());
  // The first element is copied unchanged; an empty input skips the loop, so a[0] is never read.
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = i == 0 ? a[0] : out[i - 1] * a[i];
  return out;
}

std::vector<double> clip(const std::vector<double>& a, double lo, double hi) {
  return map(a, [lo, hi](double x) {
    // A NaN fails both comparisons and passes through unchanged; when lo > hi, every non-NaN
    // result is hi.
    const double y = x < lo ? lo : x;
    return y > hi ? hi : y;
  });
}

namespace {

// The larger (or smaller) of two values; NaN wins as the canonical quiet NaN,
// and +0.0 counts as larger than -0.0 in either order.
double larger(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return kCanonicalNaN;
  // Equal values differ only as ±0; larger(-0.0, +0.0) and larger(+0.0, -0.0) both give +0.0.
  if (x == y) return std::signbit(x) ? y : x;
  return x > y ? x : y;
}

double smaller(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return kCanonicalNaN;
  // Mirror of larger: for ±0 it returns -0.0.
  if (x == y) return std::signbit(x) ? x : y;
  return x < y ? x : y;
}

template <class F>
Result<std::vector<double>> pairwise(const char* name, const std::vector<double>& a, const std::vector<double>& b, F f) {
  // The sizes must match exactly, since the inputs are not broadcast.
  if (a.size() != b.size()) return value_error(std::string(name) + ": shape mismatch");
  std::vector<double> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = f(a[i], b[i]);
  return out;
}

}  // namespace

Result<std::vector<double>> maximum(const std::vector<double>& a, const std::vector<double>& b) {
  return pairwise("maximum", a, b, larger);
}

Result<std::vector<double>> minimum(const std::vector<double>& a, const std::vector<double>& b) {
  return pairwise("minimum", a, b, smaller);
}

Result<std::vector<double>> where(const std::vector<unsigned char>& cond, const std::vector<double>& a,
                                  const std::vector<double>& b) {
  // All three sizes must be equal.
  if (cond.size() != a.size() || a.size() != b.size()) return value_error("where: shape mismatch");
  std::vector<double> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = cond[i] ? a[i] : b[i];
  return out;
}

// Works on its own copy of a and keeps the shape; finite values are left unchanged.
Array nan_to_num(Array a, double nan, double posinf, double neginf) {
  for (double& x : a.data) {
    if (std::isnan(x)) x = nan;
    else if (x == std::numeric_limits<double>::infinity()) x = posinf;
    else if (x == -std::numeric_limits<double>::infinity()) x = neginf;
  }
  return a;
}

}  // namespace ov::num
