/*
 * Checks the msgpack layer's text helpers against tables of inputs and wanted outputs. The helpers
 * cover UTF-8 validation (where the first bad sequence starts and how long it is), lossy repair
 * with U+FFFD, debug-style quoting that escapes non-printable and combining code points, float
 * formatting with shortest digits and no exponent, and trimming of White_Space code points. Each
 * test walks a const table and uses SCOPED_TRACE to name the failing row. Every validation row is
 * checked through both validate_utf8 and is_utf8, so the two functions must agree on every input.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "msgpack/text.hpp"

namespace {

using ov::mp::Utf8Error;
using namespace std::string_literals;

// ---------------------------------------------------------------- validation

struct Utf8Case {
  // Raw input bytes. Rows built with the s suffix keep an embedded NUL that a plain literal would
  // cut short.
  std::string bytes;
  // Empty for valid input. Otherwise valid_up_to is the length of the longest valid prefix and
  // error_len is the number of bytes judged bad; 0 means the input ended inside a sequence that
  // could still be finished. For "a\xe2\x82" "a" there is one valid byte, then E2 82 opens a
  // three-byte sequence that 'a' breaks, so the result is {1, 2}.
  std::optional<Utf8Error> want;
};

TEST(Utf8Validate, MatchesRustFromUtf8) {
  // Twenty ASCII bytes move each fault away from index 0, so valid_up_to must count the bytes
  // passed by the ASCII scan.
  const std::string ascii20 = "abcdefghijklmnopqrst";
  // A second byte out of range for its lead is reported as one bad byte even when the input also
  // stops short. So length 0 appears only when every byte seen could still begin a valid sequence.
  // "\xe2\x82\xe2\x82\xac" gives {0, 2}: the second E2 is no continuation byte, so the first two
  // bytes form the bad sequence.
  const Utf8Case cases[] = {
      {"", std::nullopt},
      {"hello", std::nullopt},
      {"\xc2\x80", std::nullopt},                  // U+0080
      {"\xdf\xbf", std::nullopt},                  // U+07FF
      {"\xe0\xa0\x80", std::nullopt},              // U+0800
      {"\xed\x9f\xbf", std::nullopt},              // U+D7FF, just below the surrogates
      {"\xee\x80\x80", std::nullopt},              // U+E000, just above them
      {"\xef\xbf\xbf", std::nullopt},              // U+FFFF
      {"\xf0\x90\x80\x80", std::nullopt},          // U+10000
      {"\xf4\x8f\xbf\xbf", std::nullopt},          // U+10FFFF
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", std::nullopt},
      {"a\0b"s, std::nullopt},                     // NUL is plain ASCII
      {"\xff", Utf8Error{0, 1}},
      {"\xfe", Utf8Error{0, 1}},
      {"\xf5\x80\x80\x80", Utf8Error{0, 1}},       // lead byte past F4
      {"\xf5", Utf8Error{0, 1}},                   // never a valid prefix, so not "incomplete"
      {"\x80", Utf8Error{0, 1}},                   // lone continuation byte
      {"\xbf", Utf8Error{0, 1}},
      {"\xc0\x80", Utf8Error{0, 1}},               // overlong NUL
      {"\xc1\xbf", Utf8Error{0, 1}},               // overlong U+007F
      {"\xe0\x9f\xbf", Utf8Error{0, 1}},           // overlong U+07FF
      {"\xe0\x80", Utf8Error{0, 1}},               // bad second byte wins over truncation
      {"\xf0\x8f\xbf\xbf", Utf8Error{0, 1}},       // overlong U+FFFF
      {"\xed\xa0\x80", Utf8Error{0, 1}},           // surrogate U+D800
      {"\xed\xbf\xbf", Utf8Error{0, 1}},           // surrogate U+DFFF
      {"\xf4\x90\x80\x80", Utf8Error{0, 1}},       // U+110000
      {"\xc2" "A", Utf8Error{0, 1}},
      {"a\xe2\x82" "a", Utf8Error{1, 2}},
      {"\xe2\x82\xe2\x82\xac", Utf8Error{0, 2}},
      {"\xf0\x9f" "A", Utf8Error{0, 2}},
      {"\xf0\x9f\x98" "A", Utf8Error{0, 3}},
      {"\xf0\x9f\x98\xf0\x9f\x98\x80", Utf8Error{0, 3}},
      {"\xc2", Utf8Error{0, 0}},
      {"\xe0", Utf8Error{0, 0}},
      {"\xe2\x82", Utf8Error{0, 0}},
      {"\xf4", Utf8Error{0, 0}},
      {"\xf4\x8f", Utf8Error{0, 0}},
      {"\xf0\x9f\x98", Utf8Error{0, 0}},
      {"\xe2\x82\xac\xe2", Utf8Error{3, 0}},
      {ascii20 + "\xff", Utf8Error{20, 1}},
      {ascii20 + "\xc3", Utf8Error{20, 0}},
      {ascii20 + "\xed\xa0\x80" + ascii20, Utf8Error{20, 1}},
      {"123456789\xe2\x82\xac" "123456789\x80", Utf8Error{21, 1}},
      {ascii20 + "\xc3\xa9" + ascii20 + "\xf0\x9f\x98", Utf8Error{42, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const auto got = ov::mp::validate_utf8(c.bytes);
    // ASSERT ends this row's checks on a mismatch, before an empty got or want could be
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->valid_up_to, c.want->valid_up_to);
      // Both sides are cast to int so that a mismatch prints as numbers.
      EXPECT_EQ(int(got->error_len), int(c.want->error_len));
    }
    // is_utf8 must agree with validate_utf8 on every row, valid or not.
    EXPECT_EQ(ov::mp::is_utf8(c.bytes), !c.want.has_value());
  }
}

// The block- and word-at-a-time ASCII scan must not skip or misplace a bad byte wherever it
// sits relative to the word and the buffer's alignment.
TEST(Utf8Validate, ErrorPositionAtEveryOffsetAndAlignment) {
  // Four faults that each give error length 1 at their first byte: a byte never allowed in UTF-8,
  // a lone continuation byte, an overlong two-byte NUL and an encoded surrogate.
  const std::string bad[] = {"\xff", "\x80", "\xc0\x80", "\xed\xa0\x80"};
  // Dropping shift leading bytes below moves the start of the view across eight alignments, so any
  // word-sized reads begin at a different offset relative to the fault.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    for (std::size_t pos = 0; pos < 80; ++pos) {  // past two 32-byte blocks
      for (const auto& b : bad) {
        // The 11 trailing 'y' bytes put valid input after each fault, so the scan must stop at the
        // fault itself. Example: shift 3, pos 5 and "\xff" build "###xxxxx\xffyyyyyyyyyyy"; the
        // view starts at the first 'x', so the fault is at index 5.
        const std::string buf = std::string(shift, '#') + std::string(pos, 'x') + b + std::string(11, 'y');
        const std::string_view input = std::string_view(buf).substr(shift);
        SCOPED_TRACE("shift " + std::to_string(shift) + " pos " + std::to_string(pos));
        EXPECT_EQ(ov::mp::validate_utf8(input), (Utf8Error{pos, 1}));
      }
      // The valid control drops shift of its shift + pos leading 'x' bytes. That leaves pos ASCII
      // bytes, the four-byte U+10FFFF, then pos more bytes, so a multibyte sequence lands at every
      // offset and must pass.
      const std::string ok = std::string(shift + pos, 'x') + "\xf4\x8f\xbf\xbf" + std::string(pos, 'z');
      EXPECT_TRUE(ov::mp::is_utf8(std::string_view(ok).substr(shift)));
    }
  }
}

TEST(Utf8Validate, ErrorText) {
  const struct {
    Utf8Error err;
    const char* want;
  } cases[] = {
      {{0, 1}, "invalid utf-8 sequence of 1 bytes from index 0"},
      {{17, 2}, "invalid utf-8 sequence of 2 bytes from index 17"},
      {{3, 3}, "invalid utf-8 sequence of 3 bytes from index 3"},
      {{0, 0}, "incomplete utf-8 byte sequence from index 0"},
      {{123456, 0}, "incomplete utf-8 byte sequence from index 123456"},
  };
  // Length 0 selects the "incomplete" wording, which gives no length. Any other length is named,
  // and the word "bytes" stays even for 1.
  for (const auto& c : cases) EXPECT_EQ(ov::mp::utf8_error_text(c.err), c.want);
}

// ---------------------------------------------------------------- lossy

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  // The three-byte UTF-8 form of U+FFFD.
  const std::string R = "\xef\xbf\xbd";
  // A sequence cut off by the end of input becomes one R, as does a valid prefix broken by a later
  // byte. A byte that cannot continue the sequence in progress becomes its own R. The surrogate
  // row yields three because ED forbids A0 as its second byte, leaving ED, A0 and 80 each alone. A
  // U+FFFD already in the input is valid and passes through.
  const struct {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"\xff" "A", R + "A"},
      {"ab\xe2\x82", "ab" + R},                                    // truncated tail: one U+FFFD
      {"\xe2\x82" "a", R + "a"},
      {"\xf0\x9f\x98\xf0\x9f\x98\x80", R + "\xf0\x9f\x98\x80"},
      {"\xed\xa0\x80", R + R + R},                                // surrogate: byte by byte
      {"\xc0\x80", R + R},
      {"\xf4\x90\x80\x80", R + R + R + R},
      {"\x80\x80" "x\xff", R + R + "x" + R},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},                           // a real U+FFFD is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(ov::mp::lossy_utf8(c.in), c.want);
  }
}

// ---------------------------------------------------------------- {:?} quoting

TEST(DebugQuoted, MatchesRustStrDebug) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\n", R"("a\"b\n")"},
      {"\\", R"("\\")"},
      {"\t\r\n\0"s, R"("\t\r\n\0")"},
      {"it's", R"("it's")"},                                      // single quote untouched
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"\x01", R"("\u{1}")"},
      {"\x7f", R"("\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},                                // NEL (Cc)
      {"\xc2\xa0", R"("\u{a0}")"},                                // NBSP (Zs)
      {"\xc2\xad", R"("\u{ad}")"},                                // soft hyphen (Cf)
      {"\xc3\xa9", "\"\xc3\xa9\""},                               // precomposed e-acute
      {"e\xcc\x81", R"("e\u{301}")"},                             // combining acute (Mn, extend)
      {"\xcc\x81x\xcc\x81", R"("\u{301}x\u{301}")"},              // extend escaped everywhere
      {"\xe0\xa4\x83", "\"\xe0\xa4\x83\""},                       // Devanagari visarga (Mc, not extend)
      {"\xcd\xb8", R"("\u{378}")"},                               // unassigned
      {"\xe2\x80\x8b", R"("\u{200b}")"},                          // ZWSP (Cf)
      {"\xe2\x80\x8d", R"("\u{200d}")"},                          // ZWJ (Cf)
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},      // Zl, Zp
      {"\xe3\x80\x80", R"("\u{3000}")"},                          // ideographic space (Zs)
      {"\xef\xbb\xbf", R"("\u{feff}")"},                          // BOM (Cf)
      {"\xee\x80\x80", R"("\u{e000}")"},                          // private use (Co)
      {"\xea\xb0\x80\xed\x9e\xa3", "\"\xea\xb0\x80\xed\x9e\xa3\""},  // Hangul range ends
      {"\xed\x9e\xa4", R"("\u{d7a4}")"},                          // just past the Hangul range
      {"\xe4\xb8\xad", "\"\xe4\xb8\xad\""},                       // CJK ideograph
      {"\xf0\xa0\x80\x80", "\"\xf0\xa0\x80\x80\""},               // U+20000, start of a range
      {"\xf0\xaa\x9b\x9f", "\"\xf0\xaa\x9b\x9f\""},               // U+2A6DF, end of that range
      {"\xf0\xaa\x9b\xa0", R"("\u{2a6e0}")"},                     // U+2A6E0, unassigned
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},               // emoji
      {"\xe2\x9d\xa4\xef\xb8\x8f", "\"\xe2\x9d\xa4\\u{fe0f}\""},  // heart + VS16 (extend)
      {"\xf3\xa0\x81\x81", R"("\u{e0041}")"},                     // tag letter (Cf)
      {"\xf3\xa0\x84\x80", R"("\u{e0100}")"},                     // variation selector 17 (extend)
      {"\xf3\xb0\x80\x80", R"("\u{f0000}")"},                     // plane 15 private use
      {"\xf4\x8f\xbf\xbf", R"("\u{10ffff}")"},                    // noncharacter (Cn)
      {"x\x1b" "y\"z\xc2\xa0", R"("x\u{1b}y\"z\u{a0}")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    // The "s=" prefix checks that the quoted text is appended after what out already holds.
    std::string out = "s=";
    ov::mp::append_debug_quoted(out, c.in);
    EXPECT_EQ(out, "s=" + c.want);
  }
}

TEST(DebugQuoted, MalformedInputBecomesReplacementChar) {
  std::string out;
  // Malformed bytes are repaired as in lossy_utf8. U+FFFD is printable, so it is written raw
  // rather than escaped, and the truncated tail E2 82 gives one U+FFFD.
  ov::mp::append_debug_quoted(out, "a\xff" "b\xe2\x82");
  EXPECT_EQ(out, "\"a\xef\xbf\xbd" "b\xef\xbf\xbd\"");
}

TEST(CharClasses, RangeEdges) {
  const struct {
    char32_t c;
    bool printable, extend;
  } cases[] = {
      {0x1F, false, false},    {0x20, true, false},     {0x7E, true, false},    {0x7F, false, false},
      {0xA0, false, false},    {0xA1, true, false},     {0x2FF, true, false},   {0x300, true, true},
      {0x36F, true, true},     {0x370, true, false},    {0xD7FF, false, false}, {0xD800, false, false},
      {0xDFFF, false, false},  {0xFFFD, true, false},   {0xFFFF, false, false}, {0x1F600, true, false},
      {0xE0100, true, true},   {0xE01EF, true, true},   {0xE01F0, false, false}, {0x10FFFF, false, false},
  };
  // Neighbouring rows straddle range edges. U+A0 is not printable but U+A1 is; U+300..U+36F is
  // both printable and extend. Surrogates and U+FFFF are neither, and U+E01F0, one past the last
  // variation selector, is neither.
  for (const auto& c : cases) {
    // The cast makes the trace show the code point as a decimal number.
    SCOPED_TRACE(std::to_string(std::uint32_t(c.c)));
    EXPECT_EQ(ov::mp::is_printable(c.c), c.printable);
    EXPECT_EQ(ov::mp::is_grapheme_extend(c.c), c.extend);
  }
}

// ---------------------------------------------------------------- floats

TEST(AppendFloat, MatchesRustDisplayWithPointZero) {
  // The output uses the shortest digits that round-trip, laid out without an exponent, with ".0"
  // added when no fractional digits remain: 1e16 becomes 17 digits then ".0". NaN loses its sign.
  // 9007199254740993.0 is not a double and already rounds to ...992 in the literal. Float 0.1
  // widened to double needs 17 significant digits. The smallest subnormal gives 323 zeros after
  // the point, then 5.
  const struct {
    double v;
    std::string want;
  } cases[] = {
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {-1.5, "-1.5"},
      {100.0, "100.0"},
      {123.456, "123.456"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.5e-5, "0.000025"},
      {1e-7, "0.0000001"},
      {1e15, "1000000000000000.0"},
      {1e16, "10000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},
      {1e21, "1000000000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {-5e-324, "-0." + std::string(323, '0') + "5"},
      {DBL_MIN, "0." + std::string(307, '0') + "22250738585072014"},
      {DBL_MAX, "17976931348623157" + std::string(292, '0') + ".0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    std::string out = "x=";
    ov::mp::append_float(out, c.v);
    EXPECT_EQ(out, "x=" + c.want);
  }
}

// Every output must parse back to the same double: the digits are the shortest
// round-trip ones, and the positional layout must not drop or add any.
TEST(AppendFloat, RoundTripsAcrossMagnitudes) {
  // Exponents step by 7 from -320 to 308. The mantissas include a 17-digit value, one just above 3
  // and one just below 10, so the digit count and the position of the point vary widely, down into
  // the subnormal range.
  for (int e = -320; e <= 308; e += 7) {
    for (double m : {1.0, 1.2345678901234567, 3.0000000000000004, 9.999999999999998}) {
      const double v = m * std::pow(10.0, e);
      // Products that overflow to infinity or underflow to zero are skipped; only finite nonzero
      // values have a positional digit string worth checking.
      if (!std::isfinite(v) || v == 0) continue;
      std::string out;
      ov::mp::append_float(out, v);
      SCOPED_TRACE(out);
      EXPECT_EQ(out.find('e'), std::string::npos);
      EXPECT_NE(out.find('.'), std::string::npos);
      // Exact equality after strtod shows that the layout neither lost nor invented a significant
      // digit.
      EXPECT_EQ(std::strtod(out.c_str(), nullptr), v);
    }
  }
}

TEST(UnicodeWhiteSpace, Trimming) {
  struct Case { const char* name; std::string in; std::string out; };
  // Only White_Space code points are trimmed, from both ends, and the input is decoded as UTF-8 to
  // find them. A lone A0 byte after a letter is not U+00A0, so "x\xa0" stays whole, and a stray C2
  // lead byte halts trimming at the end. Blank-looking code points outside the property, such as
  // U+200B and U+FEFF, are kept.
  const std::vector<Case> cases = {
      {"none", "abc", "abc"},
      {"ASCII", " \t\n\x0b\x0c\rabc \r\n", "abc"},
      {"inner kept", " a b ", "a b"},
      {"all blank", " \t ", ""},
      {"empty", "", ""},
      {"U+0085 and U+00A0", "\xc2\x85\xc2\xa0x\xc2\xa0\xc2\x85", "x"},
      {"U+1680", "\xe1\x9a\x80x\xe1\x9a\x80", "x"},
      {"U+2000..U+200A", "\xe2\x80\x80\xe2\x80\x8ax\xe2\x80\x85", "x"},
      {"U+2028 U+2029 U+202F U+205F U+3000", "\xe2\x80\xa8\xe2\x80\xa9x\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80", "x"},
      {"U+200B is not White_Space", "\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},
      {"U+FEFF is not White_Space", "\xef\xbb\xbfx", "\xef\xbb\xbfx"},
      {"U+180E is not White_Space", "\xe1\xa0\x8ex", "\xe1\xa0\x8ex"},
      {"U+001C is not White_Space", "\x1cx\x1c", "\x1cx\x1c"},
      {"non-blank multibyte kept at the end", " x\xc3\xa9 ", "x\xc3\xa9"},
      {"a blank's trailing bytes after a letter", "x\xa0", "x\xa0"},
      {"stray lead byte", " \xc2", "\xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov::mp::trim_unicode_white_space(c.in), c.out) << c.name;
  // Every code point listed here has the White_Space property.
  for (char32_t cp : {0x9, 0xa, 0xb, 0xc, 0xd, 0x20, 0x85, 0xa0, 0x1680, 0x2000, 0x2005, 0x200a, 0x2028, 0x2029,
                      0x202f, 0x205f, 0x3000})
    EXPECT_TRUE(ov::mp::is_unicode_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
  // These sit next to White_Space code points or look blank but lack the property, so each must be
  // refused.
  for (char32_t cp : {0x0, 0x1c, 0x1f, 0x21, 0x84, 0x180e, 0x200b, 0x2060, 0xfeff, 0x3001})
    EXPECT_FALSE(ov::mp::is_unicode_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
}

}  // namespace
