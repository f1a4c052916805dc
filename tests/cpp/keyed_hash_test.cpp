#include "msgpack/keyed_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "colliding_texts.hpp"

namespace ov::mp {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

TEST(KeyedHash, TextsSharingTheStandardHashGetDistinctKeyedHashes) {
  const std::vector<std::string> texts = test::colliding_texts(6);
  ASSERT_EQ(texts.size(), 64u);
  std::set<std::string> distinct_texts(texts.begin(), texts.end());
  ASSERT_EQ(distinct_texts.size(), 64u);
  for (const std::string& t : texts) {
    ASSERT_EQ(t.size(), 96u);
    for (const char c : t) ASSERT_TRUE(c > 0 && static_cast<unsigned char>(c) < 0x80) << "ASCII only";
  }
#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX
  // The generator works: every text has the standard hash of the first.
  const std::size_t shared = std::hash<std::string_view>{}(texts[0]);
  for (const std::string& t : texts) ASSERT_EQ(std::hash<std::string_view>{}(t), shared) << t;
#endif
  std::set<std::uint64_t> keyed;
  std::set<std::size_t> functor;
  for (const std::string& t : texts) {
    keyed.insert(keyed_hash(t));
    functor.insert(KeyedTextHash{}(t));
  }
  EXPECT_EQ(keyed.size(), 64u);
  EXPECT_EQ(functor.size(), 64u);
}

TEST(KeyedHash, IsDeterministicWithinTheProcessAndKeyed) {
  // The same text in another buffer, and again later, hashes the same; a table
  // keyed by std::string finds a std::string_view of it.
  const std::string texts[] = {"", "a", "node-1", std::string(1, '\0'), std::string(100, 'x'), "\xff\xfe"};
  for (const std::string& t : texts) {
    const std::string copy = t;
    EXPECT_EQ(keyed_hash(t), keyed_hash(copy)) << t;
    EXPECT_EQ(KeyedTextHash{}(t), KeyedTextHash{}(std::string_view(copy))) << t;
  }
  // The key is drawn, not zero: zero keys give the reference value of "".
  EXPECT_NE(keyed_hash(""), siphash13(""));
  EXPECT_NE(keyed_hash("a"), siphash13("a"));
}

TEST(KeyedHash, PairsHashTheirTextsFramedByLength) {
  // A pair is the framed sequence of its texts: a length before each part.
  const auto framed = [](std::initializer_list<std::string_view> parts) {
    KeyedHasher h;
    for (std::string_view p : parts) h.part(p);
    return static_cast<std::size_t>(h.finish());
  };
  const KeyedTextHash hash;
  EXPECT_EQ(hash(Pair{"stream", "id"}), framed({"stream", "id"}));
  EXPECT_EQ(hash(std::pair<Pair, Pair>{{"s", "a"}, {"s", "b"}}), framed({"s", "a", "s", "b"}));
  // Moving bytes between parts, or swapping them, changes the value.
  const std::size_t values[] = {
      hash(Pair{"ab", "c"}), hash(Pair{"a", "bc"}), hash(Pair{"", "abc"}), hash(Pair{"abc", ""}),
      hash(Pair{"c", "ab"}), hash(std::string_view("abc")), framed({"abc"}),
  };
  EXPECT_EQ(std::set<std::size_t>(std::begin(values), std::end(values)).size(), std::size(values));
}

TEST(KeyedHash, StreamedWritesHashLikeOneWrite) {
  // However a text is split into writes, around and across the 8-byte blocks.
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(0xF0 + i * 7));
    for (std::size_t a = 0; a <= n; a += 3) {
      for (std::size_t b = a; b <= n; b += 5) {
        SipHasher13 split(1, 2);
        split.write(std::string_view(text).substr(0, a));
        split.write(std::string_view(text).substr(a, b - a));
        split.write(std::string_view(text).substr(b));
        EXPECT_EQ(split.finish(), siphash13(text, 1, 2)) << n << "/" << a << "/" << b;
      }
    }
  }
}

TEST(KeyedHash, TablesOverCollidingTextsStayExact) {
  // A set of texts with one standard hash still tells members from strangers
  // and refuses a repeat; as do sets of pairs.
  const std::vector<std::string> texts = test::colliding_texts(8);
  std::unordered_set<std::string_view, KeyedTextHash, std::equal_to<>> set;
  std::unordered_set<Pair, KeyedTextHash> pairs;
  for (const std::string& t : texts) {
    ASSERT_TRUE(set.insert(t).second);
    ASSERT_TRUE(pairs.insert({"s", t}).second);
  }
  for (const std::string& t : texts) {
    EXPECT_FALSE(set.insert(std::string(t)).second);
    EXPECT_FALSE(pairs.insert({"s", t}).second);
    EXPECT_TRUE(pairs.insert({t, "s"}).second);
  }
  EXPECT_EQ(set.size(), texts.size());
  std::string stranger = texts[0];
  stranger.back() ^= 1;
  EXPECT_FALSE(set.contains(stranger));
}

}  // namespace
}  // namespace ov::mp
