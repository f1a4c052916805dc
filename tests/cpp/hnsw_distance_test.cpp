// The HNSW distance kernels, the candidate order and the level draw, each against
// a straightforward reference.
#include "engine/ann/hnsw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hnsw_test_support.hpp"

namespace ov::ann {
namespace {

using namespace hnsw_testing;

// ---------------------------------------------------------------- references

// The same sum taken naively left to right, to show where the order matters.
float naive_l2(const Vec& a, const Vec& b) {
  float total = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float d = a[i] - b[i];
    const float sq = d * d;
    total = total + sq;
  }
  return total;
}

// ---------------------------------------------------------------- distances

TEST(HnswDistance, MatchesReferencesForEveryLength) {
  const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 100, 128, 129, 4096};
  const Metric metrics[] = {Metric::SquaredL2, Metric::Cosine, Metric::NegativeDot};
  for (HnswKernels ks : kKernelSets) {
    KernelGuard guard(ks);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ud(-1000.0f, 1000.0f);
    for (std::size_t n : lengths) {
      for (int trial = 0; trial < 5; ++trial) {
        Vec a(n), b(n);
        for (auto& x : a) x = ud(rng);
        for (auto& x : b) x = ud(rng);
        for (Metric m : metrics) {
          const float got = hnsw_distance(m, a, b);
          const float want = ref_distance(m, a, b);
          EXPECT_EQ(bits(got), bits(want))
              << kernel_name(ks) << " metric " << int(m) << " length " << n << ": " << got << " vs " << want;
          EXPECT_EQ(bits(hnsw_distance(m, b, a)), bits(got)) << "symmetry, metric " << int(m) << " length " << n;
        }
      }
    }
  }
}

TEST(HnswDistance, SquaredL2SummationOrderIsTheDocumentedOne) {
  // Each case lists the element differences (b = 0) and the exact result. 2^24 + 1
  // is not a float: adding a 1 to 2^24 is lost, adding 2 is kept, so the grouping
  // shows in the result.
  struct Case {
    const char* name;
    Vec diff;
    float want;
    float naive;  // the plain left-to-right sum, which must differ where noted
  };
  const Case cases[] = {
      // s0 = 2^24, s1..s7 = 1: (2^24 + 1) + 2 + (2 + 2) keeps six of the seven ones.
      {"seven ones beside a large lane", {4096, 1, 1, 1, 1, 1, 1, 1}, 16777222.0f, 16777216.0f},
      // s0 = 2^24, s4 = s5 = 1: s4 is lost in (s0 + s4), s5 in the next addition;
      // a grouping (s4 + s5) first would give 2^24 + 2.
      {"lanes four and five fold into lanes zero and one", {4096, 0, 0, 0, 1, 1, 0, 0}, 16777216.0f, 16777216.0f},
      // s1 = s5 = 1 form 2 before meeting 2^24 and survive.
      {"lanes one and five pair up", {4096, 1, 0, 0, 0, 1, 0, 0}, 16777218.0f, 16777216.0f},
      // The tail joins the folded total one element at a time: both ones are lost
      // (summing the tail first would keep them as 2).
      {"tail added to the total singly", {4096, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 16777216.0f, 16777216.0f},
      // ... and in element order: the ones come before 2^24 and survive.
      {"tail in element order", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4096}, 16777218.0f, 16777218.0f},
      // Ones inside the block reach the total as 8 before the tail's 2^24 arrives.
      {"block ones before a large tail", {1, 1, 1, 1, 1, 1, 1, 1, 4096}, 16777224.0f, 16777224.0f},
      // Two blocks: lanes 1..7 reach 2 each before the fold, which keeps all of them.
      {"two blocks", {4096, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}, 16777230.0f, 16777216.0f},
  };
  for (HnswKernels ks : kKernelSets) {
    KernelGuard guard(ks);
    for (const Case& c : cases) {
      const Vec zero(c.diff.size(), 0.0f);
      const float got = hnsw_distance(Metric::SquaredL2, c.diff, zero);
      EXPECT_EQ(got, c.want) << c.name << " " << kernel_name(ks);
      EXPECT_EQ(ref_l2(c.diff, zero), c.want) << c.name;
      EXPECT_EQ(naive_l2(c.diff, zero), c.naive) << c.name;
    }
  }
}

TEST(HnswDistance, SerialSumsDifferFromPairwiseOnes) {
  // dot = 2^24 + 1 + 1 + 1 + 1 summed in order stays 2^24; pairwise it would
  // reach 2^24 + 4. Negative dot must show the serial value.
  const Vec a = {4096, 1, 1, 1, 1};
  const Vec b = {4096, 1, 1, 1, 1};
  EXPECT_EQ(hnsw_distance(Metric::NegativeDot, a, b), -16777216.0f);
  const float pairwise = (16777216.0f + 1.0f) + ((1.0f + 1.0f) + (1.0f + 1.0f));
  EXPECT_NE(pairwise, 16777216.0f);
  // Cosine: the norms follow the same serial order, the result must match the
  // straightforward computation bit for bit.
  const Vec c = {4096, 1, 1, 1, 1, 3};
  EXPECT_EQ(bits(hnsw_distance(Metric::Cosine, a, Vec{4096, 1, 1, 1, 2})),
            bits(ref_cosine(a, Vec{4096, 1, 1, 1, 2})));
  EXPECT_EQ(bits(hnsw_distance(Metric::Cosine, c, c)), bits(ref_cosine(c, c)));
}

TEST(HnswDistance, CosineOfAZeroVectorIsOne) {
  const Vec zero3 = {0, 0, 0};
  const Vec cases[] = {
      {0, 0, 0},  {-0.0f, 0, -0.0f}, {1, 2, 3}, {-1e-30f, 0, 0},
      {1e30f, 1e30f, 1e30f},  // its squared norm overflows to infinity
      {kInf, 0, 0},
  };
  for (const Vec& v : cases) {
    EXPECT_EQ(hnsw_distance(Metric::Cosine, zero3, v), 1.0f) << v[0];
    EXPECT_EQ(hnsw_distance(Metric::Cosine, v, zero3), 1.0f) << v[0];
  }
  EXPECT_EQ(hnsw_distance(Metric::Cosine, Vec{}, Vec{}), 1.0f);
}

TEST(HnswDistance, EmptyAndMismatchedVectors) {
  EXPECT_EQ(bits(hnsw_distance(Metric::SquaredL2, Vec{}, Vec{})), bits(0.0f));
  EXPECT_EQ(bits(hnsw_distance(Metric::NegativeDot, Vec{}, Vec{})), bits(-0.0f));
  for (Metric m : {Metric::SquaredL2, Metric::Cosine, Metric::NegativeDot}) {
    EXPECT_TRUE(std::isnan(hnsw_distance(m, Vec{1, 2}, Vec{1, 2, 3}))) << int(m);
  }
}

// ---------------------------------------------------------------- order

TEST(HnswOrder, CandidateTotalOrder) {
  struct Case {
    const char* name;
    Candidate a, b;
    bool a_first;
  };
  const float qnan = from_bits(0x7FC00000u), nan_low = from_bits(0x7F800001u);
  const float neg_nan = from_bits(0xFFC00000u);
  const Case cases[] = {
      {"smaller distance first", {9, 9, 1.0f}, {0, 0, 2.0f}, true},
      {"negative before positive", {0, 0, -1.0f}, {0, 0, 0.5f}, true},
      {"-0.0 before +0.0", {5, 5, -0.0f}, {1, 1, 0.0f}, true},
      {"+0.0 after -0.0", {1, 1, 0.0f}, {5, 5, -0.0f}, false},
      {"infinity before NaN", {9, 9, kInf}, {0, 0, qnan}, true},
      {"negative NaN after every number", {0, 0, neg_nan}, {9, 9, -kInf}, false},
      {"NaNs by raw bits", {9, 9, nan_low}, {0, 0, qnan}, true},
      {"positive NaN before negative NaN by raw bits", {9, 9, qnan}, {0, 0, neg_nan}, true},
      {"equal distance: smaller external id", {9, 1, 3.0f}, {0, 2, 3.0f}, true},
      {"equal distance and id: smaller node", {1, 7, 3.0f}, {2, 7, 3.0f}, true},
      {"ids compare unsigned", {0, 1, 3.0f}, {1, ~std::uint64_t{0}, 3.0f}, true},
      {"equal NaN patterns fall to ids", {4, 1, qnan}, {3, 2, qnan}, true},
      {"identical candidates", {3, 3, 1.0f}, {3, 3, 1.0f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_less(c.a, c.b), c.a_first) << c.name;
    RefCand ra{c.a.node, c.a.id, c.a.distance}, rb{c.b.node, c.b.id, c.b.distance};
    EXPECT_EQ(ref_less(ra, rb), c.a_first) << "reference: " << c.name;
  }
}

// ---------------------------------------------------------------- levels

TEST(HnswLevel, SplitMix64KnownAnswer) {
  // The first output of SplitMix64 from state 0, as published with the generator.
  EXPECT_EQ(splitmix64_first(0), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(HnswIndex::kSeed, 0x4f5256414e454b47ull);
  std::uint64_t from_text = 0;
  for (char ch : std::string("ORVANEKG")) from_text = (from_text << 8) | static_cast<unsigned char>(ch);
  EXPECT_EQ(HnswIndex::kSeed, from_text);
  EXPECT_EQ(1.0 / std::log(16.0), 0.36067376022224085);
}

TEST(HnswLevel, MatchesIndependentComputation) {
  std::vector<std::uint64_t> ids = {0, 1, 2, 3, 42, 1000, 0xFFFFFFFFull, ~std::uint64_t{0},
                                    0 - HnswIndex::kSeed /* seed + id wraps to 0 */};
  for (std::size_t want = 1; want <= 4; ++want) ids.push_back(id_with_level(want));
  for (std::uint64_t id = 0; id < 20000; ++id) ids.push_back(id * 7919);
  std::size_t above_zero = 0;
  for (std::uint64_t id : ids) {
    const std::size_t want = ref_level(id);
    EXPECT_EQ(hnsw_level(HnswIndex::kSeed, id), want) << id;
    above_zero += want > 0;
  }
  // The level distribution: P(level >= 1) = 1/16.
  EXPECT_GT(above_zero, 20000u / 16 * 8 / 10);
  EXPECT_LT(above_zero, 20000u / 16 * 12 / 10);

  // The wrapped id gives state 0, whose first output is known.
  const std::uint64_t z = 0xE220A8397B1DCDAFull;
  const double u = static_cast<double>((z >> 11) + 1) / 9007199254740992.0;
  EXPECT_EQ(hnsw_level(HnswIndex::kSeed, 0 - HnswIndex::kSeed),
            static_cast<std::size_t>(std::floor(-std::log(u) / std::log(16.0))));

  // Inserted nodes carry the same level.
  HnswIndex ix(2, Metric::SquaredL2);
  for (std::size_t i = 0; i < ids.size() && i < 200; ++i) {
    ASSERT_TRUE(ix.insert(ids[i], Vec{float(i), 1.0f}));
    EXPECT_EQ(ix.level(i), ref_level(ids[i])) << ids[i];
  }
}

}  // namespace
}  // namespace ov::ann
