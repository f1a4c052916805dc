// Benchmark of ov::ann::HnswIndex against hnswlib on clustered synthetic vectors.
//
// Both indexes are built single-threaded with M = 16 (layer 0: 32 links) and
// ef_construction = 200 over the same normalised vectors, with cosine distance
// (hnswlib's inner-product space on unit vectors is cosine). For each ef of the
// sweep it reports recall@k against brute force and queries per second.
//
// Options: --n N (100000)  --dim D (128)  --queries Q (1000)  --k K (10)
//          --clusters C (256)  --seed S (42)  --repeats R (3)
//          --ef a,b,c (10,20,40,80,160)  --targets r,s (0.9,0.95,0.99)
//          --only ov|hnswlib  --kernels best|avx512|avx|sse2|portable (best)
//
// A second table compares the two at equal recall: for each target, the
// smallest ef (found by bisection over k..1024) whose recall reaches it, and the
// QPS there.
#include <hnswlib/hnswlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ann/hnsw.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since t0. Used for the build times and the ground truth, which runs on many
// threads, so CPU time of one thread would not cover it.
double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU time of the calling thread: on a machine shared with other work the time
// slices it gets vary from run to run, the CPU time it uses much less.
double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Seconds and nanoseconds are joined into one double; for example, 2 s and 500000000 ns give
  // 2.5.
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The defaults match the option list in the header. efs drives the sweep table and targets the
// equal-recall table. An empty `only` runs both indexes.
struct Options {
  std::size_t n = 100000, dim = 128, queries = 1000, k = 10, clusters = 256, repeats = 3;
  std::uint64_t seed = 42;
  std::vector<std::size_t> efs = {10, 20, 40, 80, 160};
  std::vector<double> targets = {0.90, 0.95, 0.99};
  std::string only;
  ov::ann::HnswKernels kernels = ov::ann::HnswKernels::Best;
};

Options parse(int argc, char** argv) {
  Options o;
  // Arguments are read as key/value pairs. A trailing key with no value is ignored, because the
  // loop needs i + 1 < argc. Non-numeric values make stoul/stod throw, and nothing catches that
  // before main returns.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], val = argv[i + 1];
    if (key == "--n") o.n = std::stoul(val);
    else if (key == "--dim") o.dim = std::stoul(val);
    else if (key == "--queries") o.queries = std::stoul(val);
    else if (key == "--k") o.k = std::stoul(val);
    else if (key == "--clusters") o.clusters = std::stoul(val);
    else if (key == "--seed") o.seed = std::stoull(val);
    else if (key == "--repeats") o.repeats = std::stoul(val);
    else if (key == "--only") o.only = val;
    else if (key == "--kernels") {
      using K = ov::ann::HnswKernels;
      // Kernel names map one-to-one to HnswKernels; any other name throws std::invalid_argument.
      if (val == "best") o.kernels = K::Best;
      else if (val == "avx512") o.kernels = K::Avx512;
      else if (val == "avx") o.kernels = K::Avx;
      else if (val == "sse2") o.kernels = K::Sse2;
      else if (val == "portable") o.kernels = K::Portable;
      else throw std::invalid_argument("unknown kernel set: " + val);
    }
    else if (key == "--targets") {
      // Splits a comma list: find gives npos for the last segment, so substr takes the rest. For
      // example, "0.9,0.99" gives 0.9 and 0.99. A trailing comma ends the loop with no extra
      // entry, an empty value leaves the list empty, and an empty middle segment makes stod throw.
      o.targets.clear();
      std::size_t at = 0;
      while (at < val.size()) {
        const std::size_t comma = val.find(',', at);
        o.targets.push_back(std::stod(val.substr(at, comma - at)));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    }
    else if (key == "--ef") {
      // Same splitting as for --targets; for example, "10,40" gives efs 10 and 40.
      o.efs.clear();
      std::size_t at = 0;
      while (at < val.size()) {
        const std::size_t comma = val.find(',', at);
        o.efs.push_back(std::stoul(val.substr(at, comma - at)));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else {
      // Any unrecognised key ends the run with exit status 2 before any work is done.
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      std::exit(2);
    }
  }
  return o;
}

void normalise(float* v, std::size_t dim) {
  // Sums the squares in double to limit rounding over many dimensions. A zero vector gets inv 0
  // and stays zero instead of dividing by zero.
  double s = 0;
  for (std::size_t i = 0; i < dim; ++i) s += double(v[i]) * v[i];
  const float inv = s > 0 ? static_cast<float>(1.0 / std::sqrt(s)) : 0.0f;
  for (std::size_t i = 0; i < dim; ++i) v[i] *= inv;
}

// Gaussian clusters of uneven size and spread around random centres; points and
// queries come from the same mixture. All rows normalised.
void make_data(const Options& o, std::vector<float>& base, std::vector<float>& queries) {
  // One mt19937_64 seeded by --seed feeds every draw, so the same seed gives the same base and
  // queries. The draw order must stay fixed: centres, then sigma and weight per cluster, then base
  // rows, then queries.
  std::mt19937_64 rng(o.seed);
  std::normal_distribution<float> nd(0.0f, 1.0f);
  std::uniform_real_distribution<float> spread(0.6f, 1.2f);
  std::vector<float> centres(o.clusters * o.dim), sigma(o.clusters), weight(o.clusters);
  for (auto& x : centres) x = nd(rng);
  for (std::size_t c = 0; c < o.clusters; ++c) {
    normalise(&centres[c * o.dim], o.dim);
    // Dividing by sqrt(dim) keeps the noise norm near the drawn spread whatever the dimension. For
    // example, dim 128 and spread 0.9 give sigma ≈ 0.0795 per coordinate, so the noise norm is
    // about 0.9 against a unit centre.
    sigma[c] = spread(rng) / std::sqrt(static_cast<float>(o.dim));
    // Weights lie in 0.2..1.2, so one cluster's expected share is at most six times another's.
    weight[c] = 0.2f + std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  }
  // Picks cluster c with probability weight[c] / sum of weights.
  std::discrete_distribution<std::size_t> pick(weight.begin(), weight.end());
  auto fill = [&](std::vector<float>& out, std::size_t rows) {
    out.resize(rows * o.dim);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t c = pick(rng);
      float* v = &out[r * o.dim];
      for (std::size_t j = 0; j < o.dim; ++j) v[j] = centres[c * o.dim + j] + sigma[c] * nd(rng);
      normalise(v, o.dim);
    }
  };
  fill(base, o.n);
  fill(queries, o.queries);
}

// Exact k nearest by cosine (rows are unit vectors: the largest dot products),
// computed in double precision, spread over all cores.
std::vector<std::vector<std::uint64_t>> ground_truth(const Options& o, const std::vector<float>& base,
                                                     const std::vector<float>& queries) {
  // One row per query. Each worker writes only the rows of its own range, so the threads share no
  // written state.
  std::vector<std::vector<std::uint64_t>> truth(o.queries);
  auto work = [&](std::size_t from, std::size_t to) {
    // The score buffer is allocated once per worker and reused for every query in its range.
    std::vector<std::pair<double, std::uint64_t>> scored(o.n);
    for (std::size_t q = from; q < to; ++q) {
      const float* qv = &queries[q * o.dim];
      for (std::size_t i = 0; i < o.n; ++i) {
        const float* v = &base[i * o.dim];
        double s = 0;
        for (std::size_t j = 0; j < o.dim; ++j) s += double(qv[j]) * v[j];
        // The dot product is negated so that the ascending partial_sort puts the largest first.
        // Equal scores fall back to the smaller id through pair comparison.
        scored[i] = {-s, i};
      }
      // Requires k <= n; otherwise begin() + k runs past the end.
      std::partial_sort(scored.begin(), scored.begin() + o.k, scored.end());
      for (std::size_t j = 0; j < o.k; ++j) truth[q].push_back(scored[j].second);
    }
  };
  // hardware_concurrency may report 0, so it is clamped to 1.
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  // Ceiling division: 1000 queries on 64 threads give per 16. Thread 62 covers 992..1000, and
  // thread 63 gets from = to = 1000 and does nothing.
  const std::size_t per = (o.queries + threads - 1) / threads;
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t from = std::min(o.queries, t * per), to = std::min(o.queries, from + per);
    pool.emplace_back(work, from, to);
  }
  for (auto& th : pool) th.join();
  return truth;
}

// Counts every returned id that appears in the true top k and divides by queries × k. For example,
// 9500 hits over 1000 queries at k 10 give 0.95. Shorter result lists lower the recall.
double recall(const std::vector<std::vector<std::uint64_t>>& got,
              const std::vector<std::vector<std::uint64_t>>& truth, std::size_t k) {
  std::size_t hits = 0;
  for (std::size_t q = 0; q < truth.size(); ++q) {
    for (std::uint64_t id : got[q]) hits += std::count(truth[q].begin(), truth[q].end(), id);
  }
  return static_cast<double>(hits) / static_cast<double>(truth.size() * k);
}

// An ef of 0 marks a recall target that was not reached; the table prints it as dashes.
struct Row {
  std::size_t ef;
  double recall, qps;
};

template <class SearchOne>
Row sweep_point(const Options& o, std::size_t ef, const std::vector<std::vector<std::uint64_t>>& truth,
                SearchOne&& search_one) {
  // Recall is taken from the results of the last repeat.
  std::vector<std::vector<std::uint64_t>> got(o.queries);
  // Keeps the fastest repeat in thread CPU time. QPS is queries divided by it; for example, 1000
  // queries in 0.25 s give 4000.
  double best = 1e300;
  for (std::size_t r = 0; r < o.repeats; ++r) {
    const double c0 = thread_cpu_seconds();
    for (std::size_t q = 0; q < o.queries; ++q) got[q] = search_one(q, ef);
    best = std::min(best, thread_cpu_seconds() - c0);
  }
  return Row{ef, recall(got, truth, o.k), static_cast<double>(o.queries) / best};
}

// The smallest ef in [k, 1024] whose recall reaches `target` (bisection; recall
// grows with ef, and both searches use max(ef, k)), measured at that ef. ef 0
// when even 1024 falls short.
template <class SearchOne>
Row at_recall(const Options& o, double target, const std::vector<std::vector<std::uint64_t>>& truth,
              SearchOne&& search_one) {
  // Each bisection probe runs once to save time. Only the final measurement uses the full repeat
  // count.
  Options once = o;
  once.repeats = 1;
  std::size_t lo = o.k, hi = std::max<std::size_t>(1024, o.k);
  // Tests the upper end first. If recall at 1024 (or at k, when k is larger) misses the target, it
  // returns the ef 0 row.
  if (sweep_point(once, hi, truth, search_one).recall < target) return Row{0, 0, 0};
  // Invariant: recall at hi reaches the target. With k 10, the first probe is mid 517; the range
  // then halves until lo equals hi.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (sweep_point(once, mid, truth, search_one).recall >= target) hi = mid;
    else lo = mid + 1;
  }
  // Measures again at the found ef with all repeats, so the reported QPS uses the same method as
  // the sweep.
  return sweep_point(o, lo, truth, search_one);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  std::printf("HNSW benchmark: n=%zu dim=%zu queries=%zu k=%zu clusters=%zu seed=%llu, M=16 "
              "ef_construction=200, cosine, single thread\n",
              o.n, o.dim, o.queries, o.k, o.clusters, static_cast<unsigned long long>(o.seed));
  std::vector<float> base, queries;
  make_data(o, base, queries);
  auto t0 = Clock::now();
  // Timed by wall clock because ground_truth runs on all cores.
  const auto truth = ground_truth(o, base, queries);
  std::printf("ground truth: %.1f s\n", seconds_since(t0));

  std::vector<Row> ov_rows, hl_rows, ov_eq, hl_eq;
  double ov_build = 0, hl_build = 0, ov_cpu = 0, hl_cpu = 0;

  if (o.only.empty() || o.only == "ov") {
    // The kernel set is chosen before this index is built and searched.
    ov::ann::hnsw_set_kernels(o.kernels);
    ov::ann::HnswIndex index(o.dim, ov::ann::Metric::Cosine);
    t0 = Clock::now();
    // Records both wall and thread CPU time of the build; the CPU figure varies less on a shared
    // machine.
    double c0 = thread_cpu_seconds();
    for (std::size_t i = 0; i < o.n; ++i) {
      // A refused insert stops the benchmark with status 1.
      if (!index.insert(i, std::span<const float>(&base[i * o.dim], o.dim))) {
        std::fprintf(stderr, "insert %zu refused\n", i);
        return 1;
      }
    }
    ov_build = seconds_since(t0);
    ov_cpu = thread_cpu_seconds() - c0;
    std::printf("orvane  build: %.2f s (CPU %.2f s)\n", ov_build, ov_cpu);
    // Adapts the index's search to a list of ids. Order does not matter, because recall only
    // counts membership.
    auto search_one = [&](std::size_t q, std::size_t e) {
      std::vector<std::uint64_t> ids;
      for (const auto& c : index.search(std::span<const float>(&queries[q * o.dim], o.dim), o.k, e)) {
        ids.push_back(c.id);
      }
      return ids;
    };
    for (std::size_t ef : o.efs) ov_rows.push_back(sweep_point(o, ef, truth, search_one));
    for (double t : o.targets) ov_eq.push_back(at_recall(o, t, truth, search_one));
  }

  if (o.only.empty() || o.only == "hnswlib") {
    hnswlib::InnerProductSpace space(o.dim);
    // Capacity n, M 16, ef_construction 200, random seed 100. The space must outlive the index,
    // which holds a pointer to it.
    auto index = std::make_unique<hnswlib::HierarchicalNSW<float>>(&space, o.n, 16, 200, 100);
    t0 = Clock::now();
    const double c0 = thread_cpu_seconds();
    // Base and query rows are unit vectors, so inner-product ranking equals cosine ranking.
    for (std::size_t i = 0; i < o.n; ++i) index->addPoint(&base[i * o.dim], i);
    hl_build = seconds_since(t0);
    hl_cpu = thread_cpu_seconds() - c0;
    std::printf("hnswlib build: %.2f s (CPU %.2f s)\n", hl_build, hl_cpu);
    auto search_one = [&](std::size_t q, std::size_t e) {
      // ef is set before every query because the bisection changes it between probes. searchKnn
      // returns a heap that pops the farthest first.
      index->setEf(e);
      auto pq = index->searchKnn(&queries[q * o.dim], o.k);
      std::vector<std::uint64_t> ids;
      while (!pq.empty()) {
        ids.push_back(pq.top().second);
        pq.pop();
      }
      return ids;
    };
    for (std::size_t ef : o.efs) hl_rows.push_back(sweep_point(o, ef, truth, search_one));
    for (double t : o.targets) hl_eq.push_back(at_recall(o, t, truth, search_one));
  }

  // Columns of an index skipped by --only are printed as dashes.
  std::printf("\n| ef | orvane recall@%zu | orvane QPS | hnswlib recall@%zu | hnswlib QPS |\n", o.k, o.k);
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (std::size_t i = 0; i < o.efs.size(); ++i) {
    std::printf("| %zu |", o.efs[i]);
    if (i < ov_rows.size()) std::printf(" %.4f | %.0f |", ov_rows[i].recall, ov_rows[i].qps);
    else std::printf(" - | - |");
    if (i < hl_rows.size()) std::printf(" %.4f | %.0f |", hl_rows[i].recall, hl_rows[i].qps);
    else std::printf(" - | - |");
    std::printf("\n");
  }
  std::printf("\nAt equal recall (smallest ef reaching the target):\n\n");
  std::printf("| recall@%zu >= | orvane ef | orvane recall | orvane QPS | hnswlib ef | hnswlib recall | hnswlib QPS |\n",
              o.k);
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::size_t i = 0; i < o.targets.size(); ++i) {
    std::printf("| %.2f |", o.targets[i]);
    // Prints the row for both indexes; an ef of 0 or a missing row prints dashes.
    for (const auto* rows : {&ov_eq, &hl_eq}) {
      if (i < rows->size() && (*rows)[i].ef > 0) {
        std::printf(" %zu | %.4f | %.0f |", (*rows)[i].ef, (*rows)[i].recall, (*rows)[i].qps);
      } else {
        std::printf(" - | - | - |");
      }
    }
    std::printf("\n");
  }
  // An index skipped by --only shows build times of 0.
  std::printf("\nbuild time: orvane %.2f s (CPU %.2f s), hnswlib %.2f s (CPU %.2f s)\n", ov_build, ov_cpu,
              hl_build, hl_cpu);
  return 0;
}
