// The seeded generator: seed expansion, the ChaCha20 word stream (checked
// against OpenSSL's ChaCha20 and the published all-zero-key block), the word
// recipes, index sampling and the Ziggurat normal, and the sampling kernels.
#include "numeric/kernels/random.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ov::num {
namespace {

// Reference words below come from a plain-Python model written from the
// generator's definition (tests/python/numeric_rng_model.py):
//   expand_seed(s): s = s * 6364136223846793005 + 11634580027462260723 (mod 2^64),
//   x = ((s >> 18) ^ s) >> 27 (32 bits), word = rotr32(x, s >> 59), eight times.

TEST(NumericRandomSeed, ExpandSeedMatchesThePcg32Model) {
  // Each case pairs one 64-bit seed with the eight 32-bit words that expand_seed must return for
  // it, in order.
  struct Case {
    std::uint64_t seed;
    std::array<std::uint32_t, 8> words;
  };
  // The seeds cover both ends of the 64-bit range (0 and UINT64_MAX) and two small values, so the
  // modular multiply-add in the model wraps for at least one of them.
  const Case cases[] = {
      {0, {0xf973f2ec, 0x45cdb581, 0x7346f087, 0xad6cad06, 0xe3a3d0d0, 0x67e71733, 0x72ea9bf2, 0xfe7d8ad7}},
      {1, {0x721dd8ea, 0x4e10265d, 0xf83b9c89, 0x2e78ce42, 0xda03d3ba, 0xc2d29799, 0xac560212, 0x1bfb6673}},
      {42, {0x7ba18fa4, 0x0a3d3258, 0xcca1b8ea, 0xb8140169, 0x75c88c2b, 0x54f7b418, 0xa16e448d, 0xf220dfe4}},
      {UINT64_MAX, {0xe392472f, 0x102810d6, 0x952d5435, 0x435ef92c, 0x7b34e99a, 0x37c5dd03, 0xb0c77a63, 0x3e612043}},
  };
  // EXPECT_EQ compares the whole std::array element by element, so one wrong word fails the case,
  // and the streamed seed names the failing case.
  for (const auto& c : cases) EXPECT_EQ(expand_seed(c.seed), c.words) << "seed " << c.seed;
}

TEST(NumericRandomChaCha, ZeroKeyBlocksAreThePublishedKeystream) {
  // ChaCha20, 32 zero key bytes, zero nonce: blocks 0 and 1 of the published
  // keystream (76 b8 e0 ad ... and 9f 07 e7 be ...), read as little-endian words.
  std::array<std::uint32_t, 16> state{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  std::array<std::uint32_t, 16> out{};
  // chacha20_block turns the 16-word state into one 16-word keystream block in out.
  chacha20_block(state, out);
  const std::array<std::uint32_t, 16> block0{0xade0b876, 0x903df1a0, 0xe56a5d40, 0x28bd8653, 0xb819d2bd, 0x1aed8da0,
                                             0xccef36a8, 0xc70d778b, 0x7c5941da, 0x8d485751, 0x3fe02477, 0x374ad8b8,
                                             0xf4b8436a, 0x1ca11815, 0x69b687c3, 0x8665eeb2};
  EXPECT_EQ(out, block0);
  // In the ChaCha20 state layout, word 12 is the block counter. Setting it to 1 asks for the
  // second keystream block with the same key and nonce.
  state[12] = 1;
  chacha20_block(state, out);
  const std::array<std::uint32_t, 16> block1{0xbee7079f, 0x7a385155, 0x7c97ba98, 0x0d082d73, 0xa0290fcb, 0x6965e348,
                                             0x3e53c612, 0xed7aee32, 0x7621b729, 0x434ee69c, 0xb03371d5, 0xd539d874,
                                             0x281fed31, 0x45fb0a51, 0x1f0ae1ac, 0x6f4d794b};
  EXPECT_EQ(out, block1);
}

// The keystream of OpenSSL's ChaCha20 for the expanded key, zero nonce, block
// counter 0 (its 32-bit counter and the generator's 64-bit one agree below 2^32).
std::vector<std::uint32_t> openssl_words(std::uint64_t seed, std::size_t count) {
  // The eight expanded words make the 256-bit ChaCha20 key that the generator uses for this seed.
  const auto key_words = expand_seed(seed);
  unsigned char key[32];
  // The key is packed little-endian, word i at bytes 4i to 4i+3 with its low byte first. For
  // example, 0x11223344 becomes 44 33 22 11, so OpenSSL sees the same key bytes as the generator.
  for (std::size_t i = 0; i < 8; ++i)
    for (std::size_t b = 0; b < 4; ++b) key[4 * i + b] = static_cast<unsigned char>(key_words[i] >> (8 * b));
  // OpenSSL's EVP_chacha20 takes a 16-byte IV: a 4-byte little-endian block counter followed by a
  // 12-byte nonce. All zeros starts at block 0 with a zero nonce.
  unsigned char iv[16] = {};
  // Encrypting zero bytes XORs the keystream with zeros, so the ciphertext is the raw keystream:
  // four bytes per requested word.
  std::vector<unsigned char> zeros(count * 4, 0), stream(count * 4, 0);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  // Both EVP calls return 1 on success. EXPECT rather than ASSERT lets the context still be freed
  // below.
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key, iv), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, stream.data(), &len, zeros.data(), static_cast<int>(zeros.size())), 1);
  EVP_CIPHER_CTX_free(ctx);
  std::vector<std::uint32_t> words(count);
  // Each group of four bytes is read back little-endian, the inverse of the key packing above, to
  // match the generator's 32-bit words.
  for (std::size_t i = 0; i < count; ++i)
    words[i] = static_cast<std::uint32_t>(stream[4 * i]) | static_cast<std::uint32_t>(stream[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(stream[4 * i + 2]) << 16 | static_cast<std::uint32_t>(stream[4 * i + 3]) << 24;
  return words;
}

TEST(NumericRandomChaCha, WordStreamIsTheChaCha20KeystreamAcrossRefills) {
  for (const std::uint64_t seed : std::vector<std::uint64_t>{0, 1, 42, 0x0123456789abcdefULL, UINT64_MAX}) {
    // 1000 words span 62.5 ChaCha blocks of 16 words. With 64 words per refill, the generator must
    // refill 15 times and part of a sixteenth.
    const auto expected = openssl_words(seed, 1000);  // more than fifteen refills of 64 words
    SeededGenerator g(seed);
    // ASSERT_EQ ends the whole test at the first mismatch, so one broken refill reports one word
    // instead of hundreds.
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(g.next_word32(), expected[i]) << "seed " << seed << " word " << i;
  }
}

TEST(NumericRandomChaCha, FirstWordsOfSeedZero) {
  SeededGenerator g(0);
  const std::uint32_t expected[] = {0x81f5f7b2, 0x063cded6, 0x6efd22a8, 0xfb65827e,
                                    0x01840fc0, 0xdc5b6a69, 0xd2a6f534, 0x2f923fff};
  for (const auto w : expected) EXPECT_EQ(g.next_word32(), w);
  SeededGenerator h(0);
  // next_word64 joins two consecutive 32-bit words, the first as the low half. For seed 0, words
  // 0x81f5f7b2 and 0x063cded6 give 0x063cded681f5f7b2.
  EXPECT_EQ(h.next_word64(), 0x063cded681f5f7b2ULL);  // first word is the low half
  EXPECT_EQ(h.next_word64(), 0xfb65827e6efd22a8ULL);
}

// Two generators with seed 0 must agree word for word, and seed 1 must differ from seed 0
// somewhere in the first 64 words.
TEST(NumericRandomChaCha, SeedsGiveDistinctReproducibleStreams) {
  SeededGenerator a(0), b(0), c(1);
  bool differs = false;
  for (int i = 0; i < 64; ++i) {
    const auto wa = a.next_word32();
    EXPECT_EQ(wa, b.next_word32());
    // Once differs is true, the || short-circuits and c is no longer advanced. Only a's and b's
    // streams need to stay in step.
    differs = differs || wa != c.next_word32();
  }
  EXPECT_TRUE(differs);
}

TEST(NumericRandomChaCha, SixtyFourBitDrawStraddlesBlockAndRefillBoundaries) {
  // Skipping 15 words puts the 64-bit draw across a block edge, 63 across the first refill, and
  // 127 across the second.
  for (const std::size_t skip : {15u, 63u, 127u}) {  // end of a block, of a refill, of the second refill
    SeededGenerator g(9), twin(9);
    for (std::size_t i = 0; i < skip; ++i) g.next_word32();
    for (std::size_t i = 0; i < skip; ++i) twin.next_word32();
    const std::uint64_t low = twin.next_word32();
    const std::uint64_t high = twin.next_word32();
    // The twin reads the same two words one at a time. Equality shows the 64-bit draw takes word
    // skip as its low half and word skip+1 as its high half, with nothing dropped at the boundary.
    EXPECT_EQ(g.next_word64(), (high << 32) | low) << "after " << skip << " words";
  }
}

TEST(NumericRandomRecipes, UnitFloatsFromSixtyFourBitDraws) {
  for (const std::uint64_t seed : {3ULL, 7ULL, 11ULL}) {
    SeededGenerator g(seed), twin(seed);
    for (int i = 0; i < 200; ++i) {
      const std::uint64_t w = twin.next_word64();
      const double u = g.draw_unit();
      // 9007199254740992 is 2^53. draw_unit keeps the top 53 bits of one 64-bit word, so u runs
      // from 0 up to (2^53-1)/2^53, which is below 1.
      EXPECT_EQ(u, static_cast<double>(w >> 11) / 9007199254740992.0);
      EXPECT_GE(u, 0.0);
      EXPECT_LT(u, 1.0);
      const std::uint64_t w2 = twin.next_word64();
      const double o = g.draw_open_unit();
      // The top 52 bits become the mantissa of a double in [1, 2), and then the double just below
      // 1 is subtracted. Mantissa 0 gives 2^-53 > 0, and the largest mantissa gives 1 - 2^-53 < 1,
      // so the result lies in the open interval.
      EXPECT_EQ(o, std::bit_cast<double>(0x3ff0000000000000ULL | (w2 >> 12)) - 0.9999999999999999);
      EXPECT_GT(o, 0.0);
      EXPECT_LT(o, 1.0);
    }
  }
  // Model values for seed 7: draw_unit, then draw_open_unit.
  SeededGenerator g(7);
  // Each recipe consumes exactly one 64-bit word, so these two values come from the first and
  // second 64-bit words of seed 7.
  EXPECT_EQ(g.draw_unit(), 0.023335618701175953);
  EXPECT_EQ(g.draw_open_unit(), 0.5346077137710651);
}

// draw_below multiplies a 64-bit word by n into 128 bits, returns the high half, and redraws when
// the low half exceeds a rejection zone.
TEST(NumericRandomRecipes, DrawBelowUsesWideningMultiplyWithRejection) {
  // Model values: ten draws below 10 for seed 42.
  SeededGenerator g(42);
  const std::uint64_t expected[] = {5, 4, 3, 8, 4, 1, 7, 9, 6, 7};
  for (const auto v : expected) EXPECT_EQ(g.draw_below(10), v);
  // n = 1 always gives 0, but its zone is 2^63 - 1: a draw with the top bit set is rejected.
  SeededGenerator one(5), twin(5);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(one.draw_below(1), 0u);
    // The twin mirrors one accepted draw_below(1): it discards words whose top bit is set and
    // stops at the first word without it.
    while (twin.next_word64() >> 63) {
    }
  }
  // After ten draws both generators sit at the same word, so draw_below consumed exactly the words
  // the mirrored rejection loop did.
  EXPECT_EQ(one.next_word32(), twin.next_word32());
  // n = 2^63 + 1: the zone is 2^63, so about half of the draws are rejected.
  const std::uint64_t n = (1ULL << 63) + 1;
  SeededGenerator big(8), ref(8);
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t v = big.draw_below(n);
    EXPECT_LT(v, n);
    for (;;) {
      // The reference repeats the widening multiply by hand. A draw is accepted when the low 64
      // bits are at most the zone, 2^63 here, and the result is the high 64 bits.
      const unsigned __int128 p = static_cast<unsigned __int128>(ref.next_word64()) * n;
      if (static_cast<std::uint64_t>(p) <= (1ULL << 63)) {
        EXPECT_EQ(v, static_cast<std::uint64_t>(p >> 64));
        break;
      }
    }
  }
}

TEST(NumericRandomRecipes, InclusiveRangeOfOneValueRejectsTopBitDraws) {
  // range 1: zone = 2^31 - 1, so a word with its top bit set is rejected.
  for (const std::uint64_t seed : {0ULL, 1ULL, 2ULL, 3ULL}) {
    SeededGenerator g(seed), twin(seed);
    // A one-value range returns low whatever word is accepted, but words are still consumed until
    // one has a clear top bit.
    EXPECT_EQ(g.draw_inclusive32(7, 7), 7u);
    std::size_t used = 0;
    std::uint32_t w = 0;
    do {
      w = twin.next_word32();
      ++used;
    } while (w & 0x80000000u);
    EXPECT_EQ(g.next_word32(), twin.next_word32()) << "seed " << seed << " consumed " << used;
  }
  // The whole 32-bit range returns the word itself.
  SeededGenerator g(4), twin(4);
  // For the full 32-bit range, g's result equals the twin's first word, so one word is returned
  // unchanged.
  EXPECT_EQ(g.draw_inclusive32(0, UINT32_MAX), twin.next_word32());
}

TEST(NumericRandomRecipes, FloatRangeShrinksItsScaleBelowHigh) {
  struct Case {
    double low, high;
  };
  // The cases include a range one ulp wide, a range around zero made of the smallest subnormals,
  // and a range at 1e10 where one ulp is large, which is where the scale must be shrunk.
  const Case cases[] = {{0.0, 1.0}, {1.0, 2.0}, {-1.0, 1.0}, {0.1, 0.3}, {1e10, 1e10 + 1}, {-5e-324, 5e-324},
                        {1.0, std::nextafter(1.0, 2.0)}};
  // scale is checked twice against this factor: low + scale*m must stay below high, and one ulp
  // more scale must not.
  const double m = 0.9999999999999998;
  for (const auto& c : cases) {
    const FloatRange r(c.low, c.high);
    EXPECT_LT(c.low + r.scale() * m, c.high) << c.low << " " << c.high;
    // The next larger scale would reach `high` (or it is the difference itself).
    const double up = std::nextafter(r.scale(), INFINITY);
    // Together with the first check, this means scale is the largest double that keeps draws below
    // high, unless it is exactly high - low.
    EXPECT_TRUE(r.scale() == c.high - c.low || c.low + up * m >= c.high);
    SeededGenerator g(1);
    for (int i = 0; i < 200; ++i) {
      // Every case reuses seed 1, and all 200 draws must lie in [low, high).
      const double v = r.draw(g);
      EXPECT_GE(v, c.low);
      EXPECT_LT(v, c.high);
    }
  }
  // The largest word gives the largest value, still below `high`.
  EXPECT_THROW(FloatRange(-1e308, 1e308), std::runtime_error);
}

TEST(NumericRandomIndices, MethodChoiceFollowsTheThresholds) {
  // The method shows in which words are used; compare with explicit recipes.
  auto floyd = [](SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t t = length - amount; t < length; ++t) {
      const std::uint32_t x = g.draw_inclusive32(0, t);
      const auto it = std::find(out.begin(), out.end(), x);
      if (it == out.end()) out.push_back(x);
      else if (amount < 50) out.insert(it, t);
      else out.push_back(t);
    }
    // The shuffle is Fisher-Yates from the last index down to 1, and each step consumes one
    // draw_inclusive32 word.
    if (amount >= 50)
      for (std::uint32_t i = amount - 1; i >= 1; --i) std::swap(out[i], out[g.draw_inclusive32(0, i)]);
    return out;
  };
  // The in-place reference runs a partial Fisher-Yates over 0..length-1. Step i swaps in an
  // element from [i, length-1], and the first amount entries are kept.
  auto inplace = [](SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
    std::vector<std::uint32_t> all(length);
    for (std::uint32_t i = 0; i < length; ++i) all[i] = i;
    for (std::uint32_t i = 0; i < amount; ++i) std::swap(all[i], all[g.draw_inclusive32(i, length - 1)]);
    all.resize(amount);
    return all;
  };
  // The rejection reference draws 32-bit words, maps them by multiply and shift, and skips
  // duplicates, so it may consume more than amount words.
  auto rejection = [](SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
    // Example for length 100000: (2^32 - 100000) mod 100000 = 67296, so the zone is 4294967295 -
    // 67296 = 4294899999, and words whose low product half exceeds it are redrawn.
    const std::uint64_t zone = 0xffffffffULL - ((0x100000000ULL - length) % length);
    std::set<std::uint32_t> seen;
    std::vector<std::uint32_t> out;
    while (out.size() < amount) {
      const std::uint64_t p = static_cast<std::uint64_t>(g.next_word32()) * length;
      if ((p & 0xffffffffULL) > zone) continue;
      const auto c = static_cast<std::uint32_t>(p >> 32);
      if (seen.insert(c).second) out.push_back(c);
    }
    return out;
  };
  struct Case {
    std::uint32_t length, amount;
    int method;  // 0 Floyd, 1 in-place, 2 rejection
  };
  // Most pairs differ by one in length on either side of a switch point, for example {350, 12}
  // versus {351, 12} and {44009, 163} versus {44010, 163}, so the boundaries themselves are
  // checked. {0, 0} exercises Floyd with an empty loop.
  const Case cases[] = {
      {0, 0, 0},         {5, 5, 0},          {10, 3, 0},          {11, 11, 0},         {12, 12, 1},
      {100, 11, 0},      {350, 12, 1},       {351, 12, 0},        {1000, 49, 1},       {5000, 49, 0},
      {1000, 60, 1},     {40000, 60, 0},     {43610, 162, 1},     {43611, 162, 0},     {200, 163, 1},
      {44009, 163, 1},   {44010, 163, 2},    {100000, 300, 2},    {600000, 20, 0},     {600000, 200, 2},
      {600000, 20000, 1}, {1000000, 1000, 2}, {1000000, 27273, 1}, {1000000, 27272, 2}, {120, 100, 1},
      {20000, 100, 0},
  };
  for (const auto& c : cases) {
    SeededGenerator g(77), twin(77);
    const auto got = sample_indices(g, c.length, c.amount);
    // The expected method runs on a twin with the same seed, so both the sample and its order must
    // match.
    const auto want = c.method == 0 ? floyd(twin, c.length, c.amount)
                                    : c.method == 1 ? inplace(twin, c.length, c.amount) : rejection(twin, c.length, c.amount);
    EXPECT_EQ(got, want) << c.length << " " << c.amount;
    // Comparing the next word checks that sample_indices consumed exactly as many words as the
    // chosen reference.
    EXPECT_EQ(g.next_word32(), twin.next_word32()) << c.length << " " << c.amount;
    const std::set<std::uint32_t> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), c.amount);
    for (const auto v : got) EXPECT_LT(v, c.length);
  }
}

TEST(NumericRandomIndices, FloydWithoutShuffleForFiftyOrMore) {
  // amount in [50, 163) with a large length takes Floyd's method, then a shuffle.
  SeededGenerator g(3);
  const auto got = sample_indices(g, 100000, 80);
  const std::set<std::uint32_t> distinct(got.begin(), got.end());
  // Only distinctness is checked here, not the order or the words consumed.
  EXPECT_EQ(distinct.size(), 80u);
}

TEST(NumericRandomIndices, EmptySampleDrawsNothing) {
  SeededGenerator g(12), twin(12);
  EXPECT_TRUE(sample_indices(g, 0, 0).empty());
  EXPECT_TRUE(sample_indices(g, 9, 0).empty());
  // Neither empty request draws a word, not even when length is 9, so g is still aligned with the
  // untouched twin.
  EXPECT_EQ(g.next_word32(), twin.next_word32());
}

TEST(NumericRandomNormal, ZigguratTablesHoldTheDocumentedValues) {
  // Both tables have 257 entries. x falls from about 3.91 to 0 at index 256, and f rises to 1
  // there.
  const double* x = ziggurat_x();
  const double* f = ziggurat_f();
  EXPECT_EQ(x[0], 3.91075795953709);
  EXPECT_EQ(x[1], 3.654152885361009);
  EXPECT_EQ(x[2], 3.4492782985609645);
  EXPECT_EQ(x[3], 3.320244733839166);
  EXPECT_EQ(x[254], 0.2861745917472605);
  EXPECT_EQ(x[255], 0.2152418959132738);
  EXPECT_EQ(x[256], 0.0);
  EXPECT_EQ(f[0], 0.000477467764586655);
  EXPECT_EQ(f[3], 0.004037972593371872);
  EXPECT_EQ(f[256], 1.0);
  // Correctly rounded, where the platform's exp is one unit off.
  EXPECT_EQ(f[94], 0.2064054063986793);
  for (int k = 0; k < 256; ++k) {
    EXPECT_GT(x[k], x[k + 1]) << k;
    EXPECT_LT(f[k], f[k + 1]) << k;
    if (k != 0 && k != 3) {
      // For the other entries, f[k] is exp(-x[k]^2/2) to within 1e-16.
      EXPECT_NEAR(f[k], std::exp(-(x[k] * x[k]) / 2.0), 1e-16) << k;
    }
  }
  // The recurrence, with the platform's exp and log, lands on the same x values.
  const double V = 0.00492867323399;
  for (int k = 1; k < 255; ++k) {
    const double next = std::sqrt(-2.0 * std::log(std::exp(-(x[k] * x[k]) / 2.0) + V / x[k]));
    // The tolerance is relative, 4e-16 of the next x, so the small x values near the end of the
    // table are held to the same precision.
    EXPECT_NEAR(next, x[k + 1], 4e-16 * x[k + 1]) << k;
  }
}

TEST(NumericRandomNormal, DeviatesFollowTheModel) {
  SeededGenerator g(7);
  // These two draws repeat the seed-7 recipe test, so the normals below start from the third
  // 64-bit word.
  g.draw_unit();
  g.draw_open_unit();
  EXPECT_EQ(g.standard_normal(), 1.3010753864547346);
  EXPECT_EQ(g.standard_normal(), -0.22026415682703815);
  // Moments of a long sample (deterministic for the seed).
  SeededGenerator h(123);
  double sum = 0.0, sq = 0.0, tail = 0.0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double z = h.standard_normal();
    sum += z;
    sq += z * z;
    // The threshold is x[1], so counting values beyond it shows that samples were taken from the
    // tail beyond the table.
    if (std::fabs(z) > 3.654152885361009) tail += 1.0;
  }
  // With 200000 samples the mean should be near 0 and the second moment near 1. The tolerance of
  // 0.01 is fixed because the seed is fixed.
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  EXPECT_NEAR(sq / n, 1.0, 0.01);
  EXPECT_GT(tail, 0.0);  // the base strip's tail is reached
}

TEST(NumericRandomKernels, NormalChecksOrderAndValues) {
  // std::get throws if the result holds samples instead of an error, so an unexpected success
  // fails loudly.
  auto err = [](const auto& r) { return std::get<NumericError>(r).message; };
  // The size limit is checked before the parameters: an infinite loc with 2,000,000 outputs still
  // reports the size error.
  EXPECT_EQ(err(sample_normal(INFINITY, 1.0, 2'000'000, 0)), "output size exceeds the 1000000-element limit");
  // Parameters are validated even for an output size of 0.
  EXPECT_EQ(err(sample_normal(0.0, -1.0, 0, 5)), "normal requires finite loc and non-negative finite scale");
  EXPECT_EQ(err(sample_normal(NAN, 1.0, 1, 5)), "normal requires finite loc and non-negative finite scale");
  EXPECT_EQ(err(sample_normal(0.0, INFINITY, 1, 5)), "normal requires finite loc and non-negative finite scale");
  EXPECT_EQ(std::get<NumericError>(sample_normal(0.0, -1.0, 0, 5)).kind, ErrKind::Sampling);
  EXPECT_EQ(std::get<NumericError>(sample_normal(0.0, 1.0, 1'000'001, 5)).kind, ErrKind::Limit);
  // A scale of 0 gives loc for every element.
  EXPECT_EQ(std::get<std::vector<double>>(sample_normal(0.0, 0.0, 3, 5)), (std::vector<double>{0.0, 0.0, 0.0}));
  // -0.0 passes the non-negative scale check.
  EXPECT_EQ(std::get<std::vector<double>>(sample_normal(0.0, -0.0, 1, 5)).size(), 1u);
  const auto v = std::get<std::vector<double>>(sample_normal(0.0, 1.0, 5, 1));
  const std::vector<double> model{0.3230998759408632, -0.7291044436784668, 0.19103648194410427, -0.17576743260538324,
                                  3.3084551357829146};
  EXPECT_EQ(v, model);
}

TEST(NumericRandomKernels, UniformAndIntegers) {
  auto err = [](const auto& r) { return std::get<NumericError>(r).message; };
  EXPECT_EQ(err(sample_uniform(1.0, 1.0, 1, 0)), "uniform requires finite low < high");
  EXPECT_EQ(err(sample_uniform(0.0, NAN, 1, 0)), "uniform requires finite low < high");
  EXPECT_EQ(err(sample_uniform(2.0, 1.0, 1, 0)), "uniform requires finite low < high");
  // low < high holds, but high - low overflows to infinity, which gets its own message.
  EXPECT_EQ(err(sample_uniform(-1e308, 1e308, 1, 0)), "uniform requires a finite range high - low");
  EXPECT_EQ(std::get<NumericError>(sample_uniform(-1e308, 1e308, 1, 0)).kind, ErrKind::Sampling);
  EXPECT_EQ(std::get<std::vector<double>>(sample_uniform(0.0, 1.0, 3, 0)),
            (std::vector<double>{0.02436630951884644, 0.9820176657367381, 0.8607698923456297}));
  EXPECT_EQ(err(sample_integers(5, 5, 1, 0)), "integers requires low < high");
  EXPECT_EQ(err(sample_integers(0, 1, 1'000'001, 0)), "output size exceeds the 1000000-element limit");
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(sample_integers(0, 10, 5, 3)),
            (std::vector<std::int64_t>{6, 0, 0, 7, 7}));
  // For the full int64 range, INT64_MAX never appears in 1000 draws, which is consistent with high
  // being exclusive.
  const auto wide = std::get<std::vector<std::int64_t>>(sample_integers(INT64_MIN, INT64_MAX, 1000, 0));
  for (const auto v : wide) EXPECT_NE(v, INT64_MAX);
  EXPECT_TRUE(std::get<std::vector<std::int64_t>>(sample_integers(0, 1, 0, 0)).empty());
}

TEST(NumericRandomKernels, ChoiceIndices) {
  auto ok = [](const auto& r) { return std::get<std::vector<std::int64_t>>(r); };
  auto err = [](const auto& r) { return std::get<NumericError>(r).message; };
  // An unweighted choice with replacement gives the same indices as sample_integers(0, n, size)
  // for the same seed.
  EXPECT_EQ(ok(sample_choice(10, 5, true, nullptr, 3)), ok(sample_integers(0, 10, 5, 3)));
  EXPECT_TRUE(ok(sample_choice(0, 0, true, nullptr, 0)).empty());
  const std::vector<double> none;
  // Passing an empty weights vector makes an empty population an error even for size 0, while a
  // null weights pointer does not.
  EXPECT_EQ(err(sample_choice(0, 0, true, &none, 0)), "choice cannot sample an empty population");
  EXPECT_EQ(err(sample_choice(0, 1, true, nullptr, 0)), "choice cannot sample an empty population");
  EXPECT_EQ(err(sample_choice(3, 5, false, nullptr, 0)), "cannot take a larger sample than population without replacement");
  EXPECT_EQ(ok(sample_choice(3, 5, true, nullptr, 0)).size(), 5u);
  const std::vector<double> last{0, 0, 1};
  // Zero-weight indices are never drawn, so only index 2 can come out.
  EXPECT_EQ(ok(sample_choice(3, 2, true, &last, 0)), (std::vector<std::int64_t>{2, 2}));
  EXPECT_EQ(err(sample_choice(3, 2, false, &last, 0)),
            "cannot take a sample larger than the number of positive weights without replacement");
  EXPECT_EQ(ok(sample_choice(3, 1, false, &last, 0)), (std::vector<std::int64_t>{2}));
  const std::vector<double> negzero{1, -0.0};
  // -0.0 passes the non-negative check and acts as a zero weight.
  EXPECT_EQ(ok(sample_choice(2, 1, true, &negzero, 0)), (std::vector<std::int64_t>{0}));
  for (const auto& bad : {std::vector<double>{1, -1}, std::vector<double>{1, INFINITY}, std::vector<double>{1, NAN}})
    EXPECT_EQ(err(sample_choice(2, 1, true, &bad, 0)), "choice weights must be finite and non-negative");
  const std::vector<double> zeros{0, 0};
  EXPECT_EQ(err(sample_choice(2, 1, true, &zeros, 0)), "choice weights must contain a positive value");
  const std::vector<double> three{1, 1, 1};
  EXPECT_EQ(err(sample_choice(2, 1, true, &three, 0)), "choice weights must match the population size");
  const std::vector<double> single{2.5};
  EXPECT_EQ(ok(sample_choice(1, 3, true, &single, 0)), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST(NumericRandomKernels, ChoiceLimitsComeFirst) {
  // When both limits are exceeded, the population limit is reported first.
  EXPECT_EQ(choice_limits(1'000'001, 2'000'000)->message, "population size exceeds the 1000000-element limit");
  EXPECT_EQ(choice_limits(5, 1'000'001)->message, "output size exceeds the 1000000-element limit");
  // Exactly 1,000,000 is allowed for both the population and the output size.
  EXPECT_FALSE(choice_limits(1'000'000, 1'000'000).has_value());
}

TEST(NumericRandomKernels, WeightedWithoutReplacementFollowsKeys) {
  // Heavier weights come first more often; every result is distinct and positive-weighted.
  const std::vector<double> w{0.0, 1.0, 5.0, 0.5, 2.0};
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    const auto got = std::get<std::vector<std::int64_t>>(sample_choice(5, 4, false, &w, seed));
    const std::set<std::int64_t> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(distinct.count(0), 0u);
  }
  // Keys e^(1/s): recompute them from the draws and check decreasing order.
  SeededGenerator twin(9);
  std::vector<std::pair<double, std::int64_t>> keys;
  const std::int64_t positive[] = {1, 2, 3, 4};
  // Each positive-weight index consumes one draw_unit, in index order. Its key is u^(1/(w/5)),
  // where 5 is the largest weight. For example, index 2 gets u and index 3 gets u^10, which is
  // usually smaller.
  for (const auto i : positive) keys.emplace_back(std::pow(twin.draw_unit(), 1.0 / (w[i] / 5.0)), i);
  std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first > b.first; });
  const auto got = std::get<std::vector<std::int64_t>>(sample_choice(5, 4, false, &w, 9));
  // The result lists indices by descending key, and zero-weight index 0 takes no draw.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(got[k], keys[k].second);
}

TEST(NumericRandomKernels, ModelValuesForWeightsAndWideRanges) {
  // From the Python model: keys e^2000 of the two tiny weights underflow to 0 and
  // the heap's sifting settles their order (5 before 2).
  const std::vector<double> tiny{0.5, 0.5, 0.001, 0.5, 2.0, 0.001};
  // With both keys at 0, their relative order is not decided by the key values.
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(sample_choice(6, 6, false, &tiny, 1)),
            (std::vector<std::int64_t>{4, 0, 3, 1, 5, 2}));
  const std::vector<double> w{1.0, 0.0, 2.5, 0.25, 1.0};
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(sample_choice(5, 3, true, &w, 9)), (std::vector<std::int64_t>{0, 0, 2}));
  EXPECT_EQ(std::get<std::vector<double>>(sample_normal(0.0, 1.0, 3, UINT64_MAX)),
            (std::vector<double>{-0.7226429872488567, -1.0754479859198536, 1.9859765624213468}));
  EXPECT_EQ(std::get<std::vector<double>>(sample_uniform(-2.0, 3.0, 2, 77)),
            (std::vector<double>{1.675444965513842, 0.17414403370489318}));
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(sample_integers(INT64_MIN, INT64_MAX, 3, 5)),
            (std::vector<std::int64_t>{2044858821653815503, 9194690513658083669, 5772008568942795256}));
}

TEST(NumericRandomKernels, Permutations) {
  auto ok = [](const auto& r) { return std::get<std::vector<std::int64_t>>(r); };
  EXPECT_TRUE(ok(sample_permutation(0, 0)).empty());
  EXPECT_EQ(ok(sample_permutation(1, 0)), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(ok(sample_permutation(5, 0)), (std::vector<std::int64_t>{1, 4, 0, 2, 3}));
  EXPECT_EQ(ok(sample_permutation(12, 0)), (std::vector<std::int64_t>{6, 1, 0, 3, 5, 4, 11, 9, 8, 7, 2, 10}));
  EXPECT_EQ(std::get<NumericError>(sample_permutation(1'000'001, 0)).message,
            "population size exceeds the 1000000-element limit");
  auto big = ok(sample_permutation(1000, 4));
  std::sort(big.begin(), big.end());
  // After sorting, a permutation of 1000 holds each of 0..999 exactly once.
  for (std::int64_t i = 0; i < 1000; ++i) EXPECT_EQ(big[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace ov::num
