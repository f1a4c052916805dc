// Statistical tests and distributions: the two-sample Kolmogorov-Smirnov test,
// the normal density and quantile, average ranks and Spearman's correlation.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// Ranks of a sample (1-based), ties averaged. NaN values sort last and each is
// a run of its own.
std::vector<double> average_ranks(const std::vector<double>& v);

// The asymptotic Kolmogorov tail 2 * sum_{k>=1} (-1)^(k-1) exp(-2 k^2 lambda^2),
// for lambda > 0, clamped to [0, 1].
double kolmogorov_pvalue(double lambda);

// (statistic, p-value). Samples holding NaN are ordered with NaN last.
Result<std::pair<double, double>> ks_2samp(const std::vector<double>& a, const std::vector<double>& b);

// The normal density and quantile; a NaN loc or a scale that is not > 0 is a
// LinAlg failure ("norm.pdf: ..." / "norm.ppf: ..."); q outside [0, 1] a Value failure.
Result<double> norm_pdf(double x, double loc, double scale);
Result<double> norm_ppf(double q, double loc, double scale);

// The inverse of erfc at z (z in [0, 2]; +inf at 0, -inf at 2).
double inverse_erfc(double z);

// (rho, p-value) with the p-value from Student's t distribution.
Result<std::pair<double, double>> spearmanr(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace ov::num
