// k-means and cosine prototype matching.
#include "numeric/kernels/cluster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "numeric/kernels/decompositions.hpp"
#include "numeric/kernels/random.hpp"

namespace ov::num {

namespace {

// Start value for every minimum search below, so that any finite distance beats it; its negation
// starts the farthest-row search.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies the d values of row `row` into dst. The caller must ensure that row < n and that dst has
// room for d doubles.
void copy_row(const Array& data, std::size_t row, double* dst) {
  const std::size_t d = data.shape[1];
  std::copy(data.data.begin() + static_cast<std::ptrdiff_t>(row * d),
            data.data.begin() + static_cast<std::ptrdiff_t>((row + 1) * d), dst);
}

// k-means++: the first centre uniformly, each further one with probability
// proportional to the squared distance to the nearest centre chosen so far.
// False when the distances sum to NaN or +infinity (NaN or infinite data, or
// overflowing squared distances): no sampling range exists.
bool seed_centroids(const Array& data, std::size_t clusters, SeededGenerator& g, std::vector<double>& centres) {
  const std::size_t n = data.shape[0];
  const std::size_t d = data.shape[1];
  const double* x = data.data.data();
  copy_row(data, static_cast<std::size_t>(g.draw_below(n)), centres.data());
  // nearest[i] is the squared distance from row i to its closest centre chosen so far. It is
  // lowered after each new centre, so it stays a running minimum.
  std::vector<double> nearest(n);
  for (std::size_t i = 0; i < n; ++i) nearest[i] = squared_distance(x + i * d, centres.data(), d);
  for (std::size_t j = 1; j < clusters; ++j) {
    // -0.0 is the exact additive identity, so the result equals plain left-to-right addition of
    // the distances.
    double total = -0.0;
    for (const double v : nearest) total = total + v;
    std::size_t chosen = 0;
    // A total of zero means every row coincides with a chosen centre and no weighting exists. A
    // row is then drawn uniformly, and it may repeat an existing centre.
    if (total <= 0.0) {
      chosen = static_cast<std::size_t>(g.draw_below(n));
    } else {
      // kmeans turns this false into its "squared distances are not finite" value error.
      if (std::isnan(total) || total == kInf) return false;
      const FloatRange range(0.0, total);
      // The first row whose running sum reaches r is chosen. For example, nearest = {1, 0, 3}
      // gives total 4; r = 2.5 passes running sums 1, 1 and 4 and picks row 2. A zero-weight row
      // never adds to the sum.
      const double r = range.draw(g);
      // This fallback covers rounding that leaves the final running sum just below r.
      chosen = n - 1;
      double running = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        running = running + nearest[i];
        if (running >= r) {
          chosen = i;
          break;
        }
      }
    }
    double* centre = centres.data() + j * d;
    copy_row(data, chosen, centre);
    for (std::size_t i = 0; i < n; ++i) {
      const double dist = squared_distance(x + i * d, centre, d);
      if (dist < nearest[i]) nearest[i] = dist;
    }
  }
  return true;
}

// Lloyd iterations: assign, sum, update (re-seeding empty clusters with the
// farthest row), until nothing changes or the iteration limit is reached.
void refine_centroids(const Array& data, std::size_t clusters, std::uint64_t max_iter, std::vector<double>& centres,
                      std::vector<std::size_t>& labels) {
  const std::size_t n = data.shape[0];
  const std::size_t d = data.shape[1];
  const double* x = data.data.data();
  // A max_iter of 0 still runs one pass, so every label leaves its SIZE_MAX start value.
  const std::uint64_t iterations = std::max<std::uint64_t>(max_iter, 1);
  std::vector<double> sums(clusters * d);
  std::vector<std::size_t> counts(clusters);
  for (std::uint64_t it = 0; it < iterations; ++it) {
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      double best = kInf;
      std::size_t label = 0;
      for (std::size_t c = 0; c < clusters; ++c) {
        const double dist = squared_distance(x + i * d, centres.data() + c * d, d);
        // The strict < sends ties to the lowest centre index. If every distance is NaN, the label
        // stays 0.
        if (dist < best) {
          best = dist;
          label = c;
        }
      }
      // Labels start at SIZE_MAX, so the first pass always counts as changed.
      if (label != labels[i]) {
        labels[i] = label;
        changed = true;
      }
    }
    // Sums and counts are rebuilt from the current labels on every pass.
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t c = labels[i];
      ++counts[c];
      double* sum = sums.data() + c * d;
      for (std::size_t t = 0; t < d; ++t) sum[t] = sum[t] + x[i * d + t];
    }
    bool reseeded = false;
    for (std::size_t c = 0; c < clusters; ++c) {
      double* centre = centres.data() + c * d;
      if (counts[c] > 0) {
        const double w = 1.0 / static_cast<double>(counts[c]);
        for (std::size_t t = 0; t < d; ++t) centre[t] = sums[c * d + t] * w;
        continue;
      }
      // An empty cluster takes the row farthest from its nearest centre. The distances are
      // measured against the centres as they stand mid-update, so centres already averaged in this
      // pass count. Ties go to the lowest row.
      std::size_t farthest = 0;
      double largest = -kInf;
      for (std::size_t i = 0; i < n; ++i) {
        double nearest = kInf;
        for (std::size_t t = 0; t < clusters; ++t) {
          const double dist = squared_distance(x + i * d, centres.data() + t * d, d);
          if (dist < nearest) nearest = dist;
        }
        if (nearest > largest) {
          largest = nearest;
          farthest = i;
        }
      }
      copy_row(data, farthest, centre);
      reseeded = true;
    }
    // A reseeded centre forces another pass even when no label moved, so the labels can be
    // reassigned to it.
    if (!changed && !reseeded) break;
  }
}

// This is also true for an empty vector, and -0.0 counts as zero.
bool all_zero(const std::vector<double>& v) {
  return std::none_of(v.begin(), v.end(), [](double x) { return x != 0.0; });
}

}  // namespace

double squared_distance(const double* x, const double* c, std::size_t d) {
  // When d is 0, the result is -0.0.
  double acc = -0.0;
  for (std::size_t t = 0; t < d; ++t) {
    const double diff = x[t] - c[t];
    const double sq = diff * diff;
    acc = acc + sq;
  }
  return acc;
}

// The k limit is tested first, so only its message is returned when both limits are exceeded.
std::optional<NumericError> kmeans_limits(std::uint64_t k, std::uint64_t max_iter) {
  if (k > kKmeansKLimit) return value_error("k exceeds the " + std::to_string(kKmeansKLimit) + "-element limit");
  if (max_iter > kKmeansIterLimit)
    return value_error("max_iter exceeds the " + std::to_string(kKmeansIterLimit) + "-iteration limit");
  return std::nullopt;
}

Result<KmeansResult> kmeans(const Array& data, std::uint64_t k, std::uint64_t max_iter, std::uint64_t seed) {
  if (auto err = kmeans_limits(k, max_iter)) return *err;
  // These lines read shape[0] and shape[1] and so assume that data is two-dimensional.
  const std::size_t n = data.shape[0];
  const std::size_t d = data.shape[1];
  if (n == 0 || d == 0) return value_error("kmeans: empty data matrix");
  if (k == 0) return value_error("kmeans: k must be >= 1");
  SeededGenerator g(seed);
  // K is capped at n so that each centre is seeded from a row; for example, k = 5 with 3 rows
  // gives 3 clusters.
  const std::size_t clusters = static_cast<std::size_t>(std::min<std::uint64_t>(k, n));
  std::vector<double> centres(clusters * d);
  if (!seed_centroids(data, clusters, g, centres))
    return value_error("kmeans: squared distances are not finite");
  std::vector<std::size_t> labels(n, std::numeric_limits<std::size_t>::max());
  refine_centroids(data, clusters, max_iter, centres, labels);
  KmeansResult out;
  // Widens the size_t labels to the signed 64-bit labels of the result.
  out.labels.assign(labels.begin(), labels.end());
  out.centres.shape = {clusters, d};
  out.centres.data = std::move(centres);
  return out;
}

Result<std::optional<std::pair<std::size_t, double>>> cosine_best_match(
    const std::vector<double>& query, const std::vector<std::vector<double>>& prototypes) {
  using Match = std::optional<std::pair<std::size_t, double>>;
  const std::size_t m = query.size();
  // An all-zero or empty query matches nothing, and this is decided before any length check.
  if (all_zero(query)) return Match{};
  const double qq = blocked_dot(query.data(), query.data(), m);
  if (prototypes.empty()) return Match{};
  // qq can be 0 for a nonzero query when the squares underflow, as with elements near 1e-200.
  // Lengths are still checked, so a mismatch is reported, but no match is returned.
  if (qq == 0.0) {
    for (const auto& p : prototypes)
      if (!all_zero(p) && p.size() != m) return value_error("dot: shape mismatch");
    return Match{};
  }
  const double s = std::sqrt(qq);
  Match best;
  for (std::size_t idx = 0; idx < prototypes.size(); ++idx) {
    const auto& p = prototypes[idx];
    if (all_zero(p)) continue;
    // A mismatch fails the whole call even after an earlier prototype has matched.
    if (p.size() != m) return value_error("dot: shape mismatch");
    const double dp = blocked_dot(query.data(), p.data(), m);
    const double pp = blocked_dot(p.data(), p.data(), m);
    if (pp == 0.0) continue;
    const double cosine = dp / (s * std::sqrt(pp));
    // Starting at 0 admits only positive cosines. The strict > keeps the first of equal cosines.
    const double threshold = best ? best->second : 0.0;
    if (cosine > threshold) best = std::make_pair(idx, cosine);
  }
  return best;
}

}  // namespace ov::num
