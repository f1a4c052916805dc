// k-means (seeded k-means++ initialisation, then Lloyd iterations) and cosine
// prototype matching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

inline constexpr std::uint64_t kKmeansKLimit = 1'000'000;
inline constexpr std::uint64_t kKmeansIterLimit = 10'000;

// Sum of (x[t] - c[t])^2 from -0.0 in increasing t; no square root.
double squared_distance(const double* x, const double* c, std::size_t d);

struct KmeansResult {
  std::vector<std::int64_t> labels;  // one per row, in [0, K)
  Array centres;                     // K x d
};

// The limits on k and max_iter, checked before the data is converted.
std::optional<NumericError> kmeans_limits(std::uint64_t k, std::uint64_t max_iter);

// Clusters the rows of `data` (n x d) into K = min(k, n) clusters. A k-means++
// sampling total that is not finite throws std::runtime_error (the abort path).
Result<KmeansResult> kmeans(const Array& data, std::uint64_t k, std::uint64_t max_iter, std::uint64_t seed);

// The first prototype with the greatest cosine similarity to `query` when that
// similarity exceeds 0; all-zero prototypes are skipped whatever their length,
// any other prototype must have the query's length ("dot: shape mismatch").
Result<std::optional<std::pair<std::size_t, double>>> cosine_best_match(
    const std::vector<double>& query, const std::vector<std::vector<double>>& prototypes);

}  // namespace ov::num
