// Pins the exact graphs HnswIndex builds. Larger sets than the reference
// comparison in hnsw_test.cpp can afford: a few thousand clustered vectors, so
// that nearly every list overflows and is reselected many times. Each graph
// (levels, entry point, every neighbour list of every node on every layer, in
// order) and the answers to a set of queries are folded into a 64-bit FNV-1a
// digest and compared with the value recorded when the construction was last
// known to be right. Any change of a distance's last bit, of the layer search or
// of the selection shows up here; so would a kernel set that disagrees with the
// others.
#include "engine/ann/hnsw.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ov::ann {
namespace {

using Vec = std::vector<float>;

// FNV-1a over the little-endian bytes of each value.
class Fnv64 {
 public:
  void add(std::uint64_t v, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) {
      h_ ^= (v >> (8 * i)) & 0xFFu;
      h_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// Data from integer arithmetic only (SplitMix64 steps; no library
// distributions, no transcendental functions), so the vectors are the same on
// every platform and standard library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A multiple of 2^-24 in [-1, 1).
  float uniform() { return static_cast<float>(static_cast<std::int64_t>(next() >> 39) - (1 << 24)) / 16777216.0f; }
  // Roughly normal: the sum of four uniforms.
  float bell() { return uniform() + uniform() + uniform() + uniform(); }

 private:
  std::uint64_t s_;
};

// `clusters` centres; each point is a centre plus noise of a per-cluster spread,
// cluster sizes uneven (a point picks its cluster from the top bits of a square).
// Every 97th point repeats an earlier one exactly (equal distances, decided by id
// and node order) and every 211th is a scaled copy of its centre (for cosine
// equal distances with a different length; for L2 near ties).
std::vector<Vec> clustered(std::size_t n, std::size_t dim, std::size_t clusters, std::uint64_t seed) {
  Rng r(seed);
  std::vector<Vec> centres(clusters, Vec(dim));
  std::vector<float> spread(clusters);
  for (std::size_t c = 0; c < clusters; ++c) {
    for (float& x : centres[c]) x = 2.0f * r.uniform();
    spread[c] = 0.05f + 0.25f * (r.uniform() + 1.0f);
  }
  std::vector<Vec> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t u = r.next() >> 32;
    const std::size_t c = static_cast<std::size_t>((u * u) >> 32) * clusters >> 32;
    if (i % 97 == 96) {
      out.push_back(out[static_cast<std::size_t>(r.next() % i)]);
    } else if (i % 211 == 210) {
      Vec v = centres[c];
      for (float& x : v) x *= 1.5f;
      out.push_back(v);
    } else {
      Vec v(dim);
      for (std::size_t d = 0; d < dim; ++d) v[d] = centres[c][d] + spread[c] * r.bell();
      out.push_back(v);
    }
  }
  return out;
}

std::uint64_t external_id(std::size_t i) { return (i * 2654435761u) % 1000003u; }

// Everything the construction decides, then the answers of `queries` at k = 10,
// ef = 40 (ids and distance bits).
std::uint64_t digest(const HnswIndex& ix, const std::vector<Vec>& queries) {
  Fnv64 h;
  h.add(ix.size());
  h.add(ix.entry_point().value_or(~std::uint64_t{0}));
  h.add(ix.top_level());
  for (std::uint64_t node = 0; node < ix.size(); ++node) {
    const std::size_t level = ix.level(node).value();
    h.add(level, 1);
    for (std::size_t l = 0; l <= level; ++l) {
      const auto list = ix.neighbours(node, l);
      h.add(list.size(), 1);
      for (std::uint32_t e : list) h.add(e, 4);
    }
  }
  for (const Vec& q : queries) {
    for (const Candidate& c : ix.search(q, 10, 40)) {
      h.add(c.node, 4);
      std::uint32_t bits;
      static_assert(sizeof bits == sizeof c.distance);
      std::memcpy(&bits, &c.distance, sizeof bits);
      h.add(bits, 4);
    }
  }
  return h.value();
}

struct KernelGuard {
  explicit KernelGuard(HnswKernels k) : saved(hnsw_kernels()) { hnsw_set_kernels(k); }
  ~KernelGuard() { hnsw_set_kernels(saved); }
  HnswKernels saved;
};

struct Case {
  const char* name;
  Metric metric;
  std::size_t n, dim, clusters;
  std::uint64_t seed;
  std::uint64_t want;
};

// Recorded from the construction as it stands; see the file comment.
const Case kCases[] = {
    {"l2 dim 37", Metric::SquaredL2, 3000, 37, 24, 101, 0x92448b10a4861898ull},
    {"cosine dim 37", Metric::Cosine, 3000, 37, 24, 102, 0xddb13ad2740e9f13ull},
    {"negative dot dim 37", Metric::NegativeDot, 3000, 37, 24, 103, 0x413593911bb44a8full},
    {"l2 dim 128", Metric::SquaredL2, 2000, 128, 16, 104, 0xa13f0809693d57c0ull},
    {"cosine dim 128", Metric::Cosine, 2000, 128, 16, 105, 0x40e987830cf13997ull},
    {"negative dot dim 128", Metric::NegativeDot, 2000, 128, 16, 106, 0xb70f18fce6fc4445ull},
};

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
  return buf;
}

void check(const Case& c, HnswKernels kernels) {
  KernelGuard guard(kernels);
  auto data = clustered(c.n + 50, c.dim, c.clusters, c.seed);
  const std::vector<Vec> queries(data.end() - 50, data.end());  // from the same mixture
  data.resize(c.n);
  HnswIndex ix(c.dim, c.metric);
  for (std::size_t i = 0; i < data.size(); ++i) ASSERT_TRUE(ix.insert(external_id(i), data[i])) << c.name;
  // The data must exercise list reselection: many layer-0 lists at their budget.
  std::size_t full = 0;
  for (std::uint64_t node = 0; node < ix.size(); ++node) full += ix.neighbours(node, 0).size() == HnswIndex::kM0;
  EXPECT_GT(full, ix.size() / 2) << c.name;
  EXPECT_EQ(hex(digest(ix, queries)), hex(c.want)) << c.name << " kernels " << int(kernels);
}

TEST(HnswDigest, GraphsMatchRecordedDigestsWithBestKernels) {
  for (const Case& c : kCases) check(c, HnswKernels::Best);
}

TEST(HnswDigest, GraphsMatchRecordedDigestsWithAvx512Kernels) {
  for (const Case& c : kCases) check(c, HnswKernels::Avx512);
}

TEST(HnswDigest, GraphsMatchRecordedDigestsWithAvxKernels) {
  for (const Case& c : kCases) check(c, HnswKernels::Avx);
}

TEST(HnswDigest, GraphsMatchRecordedDigestsWithSse2Kernels) {
  for (const Case& c : kCases) check(c, HnswKernels::Sse2);
}

TEST(HnswDigest, GraphsMatchRecordedDigestsWithPortableKernels) {
  for (const Case& c : kCases) check(c, HnswKernels::Portable);
}

}  // namespace
}  // namespace ov::ann
