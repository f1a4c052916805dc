#include "engine/core/bloom.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "msgpack/keyed_hash.hpp"

namespace ov::engine {
namespace {

using ov::mp::siphash13;

// Reference values below were computed with this stand-alone Python model of
// SipHash-1-3 (zero keys) and of the filter's hashing, written from the
// algorithm's definition and independent of the C++ code:
//
//   M = (1 << 64) - 1
//   def rotl(x, b): return ((x << b) | (x >> (64 - b))) & M
//   def sipround(v):
//       v0, v1, v2, v3 = v
//       v0 = (v0 + v1) & M; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32)
//       v2 = (v2 + v3) & M; v3 = rotl(v3, 16); v3 ^= v2
//       v0 = (v0 + v3) & M; v3 = rotl(v3, 21); v3 ^= v0
//       v2 = (v2 + v1) & M; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32)
//       return [v0, v1, v2, v3]
//   def siphash13(data, k0=0, k1=0):
//       v = [k0 ^ 0x736f6d6570736575, k1 ^ 0x646f72616e646f6d,
//            k0 ^ 0x6c7967656e657261, k1 ^ 0x7465646279746573]
//       n = len(data); end = n - n % 8
//       for i in range(0, end, 8):
//           m = int.from_bytes(data[i:i+8], 'little')
//           v[3] ^= m; v = sipround(v); v[0] ^= m
//       b = ((n & 0xff) << 56) | int.from_bytes(data[end:], 'little')
//       v[3] ^= b; v = sipround(v); v[0] ^= b
//       v[2] ^= 0xff
//       for _ in range(3): v = sipround(v)
//       return v[0] ^ v[1] ^ v[2] ^ v[3]
//   def h1(i): return siphash13(i + b'\xff')
//   def h2(i): return siphash13((0xEBC0DE).to_bytes(8, 'little')
//                               + h1(i).to_bytes(8, 'little') + i + b'\xff') | 1
//   def probes(i):
//       a, b = h1(i), h2(i)
//       return [((a + k * b) & M) % 628224 for k in range(7)]

std::string bytes_0_to(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(BloomSipHash13, MatchesReferenceVectors) {
  struct Case {
    std::string input;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"", 0xd1fba762150c532cULL},
      {std::string("\xff", 1), 0x30406ea523c53defULL},
      {"a", 0x407448d2b89b1813ULL},
      {"abcdefg", 0x6db12aae9070f506ULL},       // 7 bytes: tail only
      {"abcdefgh", 0x3f7b849c0b8e35eaULL},      // exactly one block
      {"abcdefghi", 0xf89b34a3d11eb6e5ULL},     // block + 1
      {bytes_0_to(15), 0xf30eb725bb91c9eaULL},
      {bytes_0_to(16), 0x8972188433a5c5b7ULL},
      {bytes_0_to(64), 0x75e05fd5bbc870c6ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(siphash13(c.input), c.expected) << "input of " << c.input.size() << " bytes";
  }
}

TEST(BloomHashes, MatchReferenceValues) {
  struct Case {
    std::string id;
    std::uint64_t h1;
    std::uint64_t h2;
    std::array<std::uint64_t, 7> probes;
  };
  const Case cases[] = {
      {"abc", 0xEF09E0F4895A251DULL, 0xAE64112DFF7954AFULL,
       {85789, 82892, 79995, 620330, 617433, 614536, 611639}},
      // The empty id hashes the single byte 0xFF.
      {"", 0x30406ea523c53defULL, 0xe5569b9cb7a6ba73ULL,
       {179695, 472162, 51413, 343880, 8123, 300590, 593057}},
      {"node-1", 0x1991cb5554e2a0ddULL, 0xbe04419e7adc8b87ULL,
       {177885, 500836, 280555, 60274, 468217, 162944, 570887}},
      {"0123456789abcdef", 0x3cdd3ee8e7c8d0cbULL, 0x213a012c1914e37fULL,
       {306379, 307274, 308169, 309064, 309959, 310854, 396741}},
  };
  for (const auto& c : cases) {
    const std::uint64_t h1 = NodeBloomFilter::h1(c.id);
    EXPECT_EQ(h1, c.h1) << c.id;
    EXPECT_EQ(NodeBloomFilter::h2(c.id, h1), c.h2) << c.id;
    EXPECT_EQ(NodeBloomFilter::probes(c.id), c.probes) << c.id;
  }
}

TEST(BloomHashes, WorkedExampleWordsAndBits) {
  // Probes of "abc" land in these words and bits.
  const std::uint64_t words[] = {1340, 1295, 1249, 9692, 9647, 9602, 9556};
  const std::uint64_t bits[] = {29, 12, 59, 42, 25, 8, 55};
  const auto ps = NodeBloomFilter::probes("abc");
  for (std::size_t i = 0; i < ps.size(); ++i) {
    EXPECT_EQ(ps[i] / 64, words[i]) << i;
    EXPECT_EQ(ps[i] % 64, bits[i]) << i;
  }
}

TEST(BloomHashes, StreamedHashesEqualHashesOfTheConcatenation) {
  // Ids of every length around the 8-byte block edges, including bytes 0x00 and 0xFF.
  for (int n = 0; n <= 33; ++n) {
    std::string id;
    for (int i = 0; i < n; ++i) id.push_back(static_cast<char>(0xF0 + i * 7));
    const std::uint64_t h1 = NodeBloomFilter::h1(id);
    EXPECT_EQ(h1, siphash13(id + '\xff')) << n;

    std::string salted;
    for (int i = 0; i < 8; ++i) salted.push_back(static_cast<char>(0xEBC0DEULL >> (8 * i)));
    for (int i = 0; i < 8; ++i) salted.push_back(static_cast<char>(h1 >> (8 * i)));
    salted += id;
    salted.push_back('\xff');
    const std::uint64_t h2 = NodeBloomFilter::h2(id, h1);
    EXPECT_EQ(h2, siphash13(salted) | 1) << n;
    EXPECT_EQ(h2 & 1, 1u) << n;

    // Probes follow the wrapping progression h1 + i*h2, reduced mod the bit count.
    const auto ps = NodeBloomFilter::probes(id);
    for (std::uint64_t i = 0; i < NodeBloomFilter::kProbes; ++i) {
      EXPECT_EQ(ps[i], (h1 + i * h2) % NodeBloomFilter::kBits) << n << "/" << i;
      EXPECT_LT(ps[i], NodeBloomFilter::kBits);
    }
  }
}

TEST(BloomFilter, GeometryIsFixed) {
  EXPECT_EQ(NodeBloomFilter::kWords, 9816u);
  EXPECT_EQ(NodeBloomFilter::kBits, 628224u);
  EXPECT_EQ(NodeBloomFilter::kProbes, 7u);
}

TEST(BloomFilter, InsertSetsExactlyTheProbedBits) {
  // "abc" sets bit 29 of word 1340, 12 of 1295, 59 of 1249, 42 of 9692,
  // 25 of 9647, 8 of 9602 and 55 of 9556, and nothing else.
  NodeBloomFilter filter;
  filter.insert("abc");
  filter.insert("abc");  // a second insert changes nothing
  std::map<std::size_t, std::uint64_t> expected = {
      {1340, 1ULL << 29}, {1295, 1ULL << 12}, {1249, 1ULL << 59}, {9692, 1ULL << 42},
      {9647, 1ULL << 25}, {9602, 1ULL << 8},  {9556, 1ULL << 55},
  };
  for (std::size_t w = 0; w < NodeBloomFilter::kWords; ++w) {
    const auto it = expected.find(w);
    EXPECT_EQ(filter.word(w), it == expected.end() ? 0 : it->second) << "word " << w;
  }
  EXPECT_EQ(filter.word(NodeBloomFilter::kWords), 0u);
}

TEST(BloomFilter, EmptyFilterAnswersFalseForEveryId) {
  const NodeBloomFilter filter;
  const std::string ids[] = {"", "abc", "node-1", std::string(1, '\0'), std::string(4096, 'x'), "\xff\xfe"};
  for (const auto& id : ids) EXPECT_FALSE(filter.contains(id)) << id.size();
}

TEST(BloomFilter, InsertedIdsAreAlwaysContained) {
  NodeBloomFilter filter;
  std::vector<std::string> ids = {"", "abc", "abc", std::string(1, '\0'), std::string(300, 'q')};
  for (int i = 0; i < 2000; ++i) ids.push_back("node/" + std::to_string(i));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    filter.insert(ids[i]);
    // Everything inserted so far stays contained.
    for (std::size_t j = 0; j <= i; j += 97) EXPECT_TRUE(filter.contains(ids[j])) << j;
    EXPECT_TRUE(filter.contains(ids[i])) << i;
  }
  for (const auto& id : ids) EXPECT_TRUE(filter.contains(id)) << id;
}

TEST(BloomFilter, MembershipNeedsEverySingleBit) {
  // With only "abc" inserted (bits 85789, 82892, 79995, 620330, 617433,
  // 614536, 611639), per the reference model:
  //   n12  has probe 611639 in common with abc, the other six clear;
  //   n198 has probe 611645 in abc's word 9556 but not an abc bit;
  //   abd, ab, abcd, the empty id share nothing.
  NodeBloomFilter filter;
  filter.insert("abc");
  EXPECT_TRUE(filter.contains("abc"));
  const auto n12 = NodeBloomFilter::probes("n12");
  EXPECT_EQ(n12[6], 611639u);
  const auto n198 = NodeBloomFilter::probes("n198");
  EXPECT_EQ(n198[3], 611645u);
  for (const char* id : {"n12", "n198", "abd", "ab", "abcd", ""}) {
    EXPECT_FALSE(filter.contains(id)) << id;
  }
}

std::string thread_item(int thread, int item) {
  std::string id = "t";
  id += std::to_string(thread);
  id += ':';
  id += std::to_string(item);
  return id;
}

TEST(BloomFilter, ConcurrentInsertsLoseNoBit) {
  NodeBloomFilter filter;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 3000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&filter, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string id = thread_item(t, i);
        filter.insert(id);
        (void)filter.contains(id);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      const std::string id = thread_item(t, i);
      ASSERT_TRUE(filter.contains(id)) << id;
    }
  }
}

}  // namespace
}  // namespace ov::engine
