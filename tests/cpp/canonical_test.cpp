/*
 * Tests two canonical-form checks. check_canonical_integer must accept a signed 128-bit decimal
 * only when it is spelled exactly as format_i128 writes it, with no sign on positives, no leading
 * zeros, no "-0" and no text outside [-2^127, 2^127-1]. check_canonical_identifier tests byte
 * length against a caller-given limit before it checks a fixed 69-byte ASCII alphabet, and it
 * returns an error that names the caller's label, or nullopt when the text passes. The integer
 * tests pair spellings with values, list refused spellings just past both bounds, and sweep the
 * values around each power of ten in both directions.
 */
#include "msgpack/canonical.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::mp {
namespace {

using u128 = unsigned __int128;
// 2^127 - 1 is built in unsigned arithmetic because shifting a signed 1 into bit 127 would
// overflow; kMin is then -2^127, which cannot be written as a literal.
const __int128 kMax = static_cast<__int128>((u128{1} << 127) - 1);
const __int128 kMin = -kMax - 1;

// Exact only while 10^n fits, which holds up to n = 38 since 10^38 is below 2^127 (about 1.7e38);
// no test asks for more.
__int128 pow10(int n) {
  __int128 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Printable form for failure messages (high and low 64-bit halves), independent of format_i128.
std::string show(__int128 v) {
  // Prints the raw two's-complement halves, so -1 shows as
  // 18446744073709551615:18446744073709551615 rather than a sign.
  const unsigned long long hi = static_cast<unsigned long long>(static_cast<u128>(v) >> 64);
  const unsigned long long lo = static_cast<unsigned long long>(static_cast<u128>(v));
  return std::to_string(hi) + ":" + std::to_string(lo);
}

TEST(CanonicalInteger, AcceptsExactlyTheFormattedSpelling) {
  struct Case { std::string text; __int128 value; };
  const std::vector<Case> cases = {
      {"0", 0}, {"1", 1}, {"-1", -1}, {"9", 9}, {"10", 10}, {"-10", -10}, {"42", 42},
      {"9223372036854775807", __int128{9223372036854775807LL}},
      {"18446744073709551616", static_cast<__int128>(u128{1} << 64)},
      {"-18446744073709551616", -static_cast<__int128>(u128{1} << 64)},
      {"1000000000000000000000000000000000000", pow10(36)},
      {"170141183460469231731687303715884105727", kMax},
      {"-170141183460469231731687303715884105728", kMin},
      {"170141183460469231731687303715884105726", kMax - 1},
      {"-170141183460469231731687303715884105727", kMin + 1},
  };
  for (const auto& c : cases) {
    const auto got = check_canonical_integer(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    // The value is compared with == and printed through show, which keeps this check apart from
    // format_i128, the function under test on the next line.
    EXPECT_TRUE(*got == c.value) << c.text << " read as " << show(*got);
    EXPECT_EQ(format_i128(c.value), c.text);
  }
}

TEST(CanonicalInteger, RefusesEveryOtherSpelling) {
  const std::vector<std::string> refused = {
      "", "-", "+", "-0", "+0", "00", "007", "05", "-05", "+5", "+1", "--1", "+-1", "-+1", "1-",
      " 5", "5 ", "\t5", "5\n", "1e3", "1.0", "1_000", "0x10", "12a", "a", std::string("5\0", 2),
      "\xd9\xa1",  // ARABIC-INDIC DIGIT ONE
      "170141183460469231731687303715884105728",    // 2^127
      "-170141183460469231731687303715884105729",   // -2^127 - 1
      "340282366920938463463374607431768211456",    // 2^128: would wrap an unsigned accumulator
      "340282366920938463463374607431768211457",
      "1701411834604692317316873037158841057270",   // 40 digits
      "0170141183460469231731687303715884105727",   // canonical value behind a leading zero
      "-0170141183460469231731687303715884105728",
      std::string(100, '9'), std::string(100, '0'),
  };
  // Each refused text must give an empty optional; the brackets make leading and trailing
  // whitespace visible in a failure.
  for (const auto& t : refused) EXPECT_FALSE(check_canonical_integer(t).has_value()) << "[" << t << "]";
}

TEST(CanonicalInteger, FormatterRoundTripsAroundPowersOfTen) {
  for (int n = 0; n <= 38; ++n) {
    // For n = 0 this covers -1, 0, 1 and -2, -1, 0, and the zero and sign cases repeat; at n = 38
    // the values stay below kMax.
    for (__int128 base : {pow10(n), -pow10(n)}) {
      for (int delta = -1; delta <= 1; ++delta) {
        const __int128 v = base + delta;
        const std::string text = format_i128(v);
        const auto back = check_canonical_integer(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_TRUE(*back == v) << text;
        // A leading zero is refused for every value, "00" for zero and "0-…" for negatives
        // included.
        EXPECT_FALSE(check_canonical_integer("0" + text).has_value()) << text;
        if (v >= 0) {
          EXPECT_FALSE(check_canonical_integer("+" + text).has_value()) << text;
        }
      }
    }
  }
  EXPECT_EQ(format_i128(pow10(38)), "1" + std::string(38, '0'));
  EXPECT_EQ(format_i128(-pow10(5) + 1), "-99999");
}

std::string rep(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(CanonicalIdentifier, LengthThenAlphabet) {
  // Each message names the label and the limit, so the same text gives different errors under
  // different labels or limits.
  const std::string length_255 = "tenant id must contain 1..=255 bytes";
  const std::string length_1024 = "resource id must contain 1..=1024 bytes";
  const std::string alphabet = "resource id must use the canonical ASCII identifier alphabet";
  struct Case { std::string text; std::size_t limit; std::string label; std::optional<std::string> error; };
  const std::vector<Case> cases = {
      {std::string(255, 'a'), 255, "tenant id", std::nullopt},
      {std::string(256, 'a'), 255, "tenant id", length_255},
      {std::string(255, 'a'), 255, "method id", std::nullopt},
      {std::string(256, 'a'), 255, "method id", "method id must contain 1..=255 bytes"},
      {"", 1024, "resource id", length_1024},
      {std::string(1024, 'Z'), 1024, "resource id", std::nullopt},
      {std::string(1025, 'Z'), 1024, "resource id", length_1024},
      {rep("\xc3\xa9", 1000), 1024, "resource id", length_1024},  // 2,000 non-ASCII bytes
      {std::string(2000, ' '), 1024, "resource id", length_1024},
      {"x", 0, "opaque id", "opaque id must contain 1..=0 bytes"},
      {"#-./:@_", 1024, "resource id", std::nullopt},
      {"ABCXYZabcxyz0189", 1024, "resource id", std::nullopt},
      {"tenant:acme/ns@v1.2_x#3-b", 1024, "resource id", std::nullopt},
      {"a b", 1024, "resource id", alphabet},
      {"a+b", 1024, "resource id", alphabet},
      {"caf\xc3\xa9", 1024, "resource id", alphabet},
      {"\xc3\xa9", 1024, "resource id", alphabet},
      {"abcdefg\x80", 1024, "resource id", alphabet},     // last byte of a full word
      {"abcdefgh\x80", 1024, "resource id", alphabet},    // first byte after it
      {"abcdefghijklmno\xff", 1024, "resource id", alphabet},
      {"abcdefghijklmnop\x7f", 1024, "resource id", alphabet},
      {std::string("ab\0cd", 5), 1024, "resource id", alphabet},
      {"a=b", 1024, "resource id", alphabet}, {"a~b", 1024, "resource id", alphabet},
      {"a%b", 1024, "resource id", alphabet}, {"a,b", 1024, "resource id", alphabet},
      {"\t", 1024, "scope kind", "scope kind must use the canonical ASCII identifier alphabet"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_canonical_identifier(c.text, c.limit, c.label), c.error) << c.label << " [" << c.text << "]";
}

TEST(CanonicalIdentifier, AlphabetIsExactlySixtyNineBytes) {
  const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#-./:@_";
  ASSERT_EQ(allowed.size(), 69u);
  int accepted = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool expect_ok = allowed.find(c) != std::string::npos;
    // Alone, and at each offset of a 17-byte text (first word, second word, tail).
    std::vector<std::string> texts = {std::string(1, c)};
    // Offsets 0, 3 and 7 fall in the first 8 bytes, 8, 12 and 15 in the second 8, and 16 in the
    // single tail byte.
    for (std::size_t at : {0, 3, 7, 8, 12, 15, 16}) {
      std::string t(17, 'k');
      t[at] = c;
      texts.push_back(t);
    }
    for (const auto& t : texts) {
      const auto r = check_canonical_identifier(t, 1024, "actor id");
      if (expect_ok) {
        EXPECT_EQ(r, std::nullopt) << "byte " << b;
      } else {
        EXPECT_EQ(r, "actor id must use the canonical ASCII identifier alphabet") << "byte " << b;
      }
    }
    // With a limit of 1, a lone allowed byte passes both the length and the alphabet check, so
    // this count must come to exactly 69.
    accepted += expect_ok && !check_canonical_identifier(texts[0], 1, "x").has_value();
  }
  EXPECT_EQ(accepted, 69);
}

}  // namespace
}  // namespace ov::mp
