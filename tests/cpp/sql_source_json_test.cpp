// The strict JSON text reader and canonical writer (codec/json_text), and the
// canonical SQL-source JSON built on them: grammar, numbers (with the decided
// cases -0 and underflow), escapes, repeated keys, nesting and length limits
// exactly at their bounds, and the order in which several faults are decided.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "codec/json_text.hpp"
#include "codec_test_support.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace {

using ov::codec::Node;
using ov::codec::json_text::Canonical;
using ov::codec::json_text::Limits;
namespace jt = ov::codec::json_text;
namespace sql = ov::protocol::sql_source;
using namespace ov::codec::testing;

// "ok: <canonical>" or the outcome's name, for readable expectations.
std::string canon(std::string_view text, const Limits& limits = {}) {
  // Each outcome of canonicalize maps to a short label, and the written text is shown only on Ok,
  // so an expectation can compare a single string whatever the outcome.
  std::string out;
  switch (jt::canonicalize(text, out, limits)) {
    case Canonical::Ok: return "ok: " + out;
    case Canonical::Invalid: return "invalid";
    case Canonical::TooDeep: return "too deep";
    case Canonical::TooLong: return "too long";
  }
  // Reached only if canonicalize returns a value outside the four listed outcomes.
  return "?";
}

// For example, nested_arrays(3, "1") gives "[[[1]]]", and nested_arrays(2, "") gives "[[]]", where
// the innermost array is itself the deepest value.
std::string nested_arrays(std::size_t n, std::string_view inner) {
  return std::string(n, '[') + std::string(inner) + std::string(n, ']');
}

// The name appears only in the failure message, so that a failing row can be found among many.
struct TextCase {
  std::string name;
  std::string text;
  std::string want;
};

void check_texts(std::initializer_list<TextCase> cases, const Limits& limits = {}) {
  // EXPECT rather than ASSERT, so every case in the list is checked and reported even after one
  // fails.
  for (const TextCase& c : cases) EXPECT_EQ(canon(c.text, limits), c.want) << c.name << "\n  text: " << c.text;
}

// ------------------------------------------------------------ the reader's grammar

TEST(JsonTextCanonical, SortsKeysAndDropsWhiteSpace) {
  // Keys order by their UTF-8 bytes: "B" (0x42) comes before "a" (0x61), "a" comes before "ab"
  // because a prefix sorts first, and "é" (lead byte 0xC3) comes after "z" (0x7A); white space
  // outside strings is never written.
  check_texts({
      {"keys b then a", R"({"b":1,"a":[true,null]})", R"(ok: {"a":[true,null],"b":1})"},
      {"blanks and a line feed after", "{ \"b\" : 1 ,\t\"a\" :\r\n 2 }\n", R"(ok: {"a":2,"b":1})"},
      {"leading white space", " \t\r\n[]", "ok: []"},
      {"nested objects sort at every level", R"({"z":{"y":1,"x":2},"a":[{"d":1,"c":2}]})",
       R"(ok: {"a":[{"c":2,"d":1}],"z":{"x":2,"y":1}})"},
      {"keys by UTF-8 bytes, a prefix first", R"({"é":1,"z":2,"ab":3,"a":4,"B":5})",
       R"(ok: {"B":5,"a":4,"ab":3,"z":2,"é":1})"},
      {"empty containers", R"({"a":{},"b":[]})", R"(ok: {"a":{},"b":[]})"},
      {"scalars at the top", "true", "ok: true"},
      {"null", "null", "ok: null"},
      {"a string", R"("x")", R"(ok: "x")"},
  });
}

TEST(JsonTextCanonical, ReadsNumbersByTheirForm) {
  // Digits with no fraction or exponent stay an integer while they fit u64 (non-negative) or i64
  // (negative), and otherwise become a double written in shortest form; 2^64 =
  // 18446744073709551616 reads as 1.8446744073709552e19. A fraction or exponent always gives a
  // float, written with ".0" or an exponent. Results that round to zero keep their sign, so a huge
  // negative exponent gives 0.0. Results past the largest double are refused. The least subnormal
  // is about 4.94e-324, so 2e-324 falls below half of it and gives 0.0, while 3e-324 rounds up to
  // 5e-324.
  check_texts({
      {"integer", "1", "ok: 1"},
      {"float keeps its fraction", "1.0", "ok: 1.0"},
      {"an exponent makes a float", "1e2", "ok: 100.0"},
      {"capital exponent", "1E2", "ok: 100.0"},
      {"exponent with plus", "1e+2", "ok: 100.0"},
      {"zero", "0", "ok: 0"},
      {"negative integer", "-1", "ok: -1"},
      {"largest unsigned", "18446744073709551615", "ok: 18446744073709551615"},
      {"one past the largest unsigned is a float", "18446744073709551616", "ok: 1.8446744073709552e19"},
      {"smallest signed", "-9223372036854775808", "ok: -9223372036854775808"},
      {"one below the smallest signed is a float", "-9223372036854775809", "ok: -9.223372036854776e18"},
      {"a long integer is a float", "123456789012345678901234567890", "ok: 1.2345678901234568e29"},
      {"decided: -0 is the float -0.0", "-0", "ok: -0.0"},
      {"-0.0", "-0.0", "ok: -0.0"},
      {"-0e5", "-0e5", "ok: -0.0"},
      {"decided: underflow rounds to 0.0", "1e-400", "ok: 0.0"},
      {"decided: negative underflow rounds to -0.0", "-1e-400", "ok: -0.0"},
      {"underflow written with many zeros", "0.000000000000000000001e-400", "ok: 0.0"},
      {"below half the least subnormal", "2e-324", "ok: 0.0"},
      {"least subnormal", "5e-324", "ok: 5e-324"},
      {"rounds up to the least subnormal", "3e-324", "ok: 5e-324"},
      {"largest float", "1.7976931348623157e308", "ok: 1.7976931348623157e308"},
      {"overflow refused", "1e400", "invalid"},
      {"overflow just past the largest float", "1.7976931348623159e308", "invalid"},
      {"overflow written as a long integer", "1" + std::string(400, '0'), "invalid"},
      {"overflow inside an array", "[1,1e400]", "invalid"},
      {"a huge exponent", "1e99999999999999999999", "invalid"},
      {"a huge negative exponent", "1e-99999999999999999999", "ok: 0.0"},
      {"zero with a huge exponent", "0e99999999999999999999", "ok: 0.0"},
  });
}

TEST(JsonTextCanonical, RefusesWhatIsNotJson) {
  check_texts({
      {"empty", "", "invalid"},
      {"white space only", " \n", "invalid"},
      {"two documents", "1 2", "invalid"},
      {"a character after the document", "{}x", "invalid"},
      {"form feed is not white space", "\f1", "invalid"},
      {"byte order mark", "\xef\xbb\xbf{}", "invalid"},
      {"unclosed object", "{", "invalid"},
      {"unclosed array", "[1", "invalid"},
      {"trailing comma in an array", "[1,]", "invalid"},
      {"trailing comma in an object", R"({"a":1,})", "invalid"},
      {"missing comma", "[1 2]", "invalid"},
      {"missing colon", R"({"a" 1})", "invalid"},
      {"unquoted key", "{a:1}", "invalid"},
      {"leading zero", "01", "invalid"},
      {"negative leading zero", "-01", "invalid"},
      {"bare minus", "-", "invalid"},
      {"dot without digits", "1.", "invalid"},
      {"leading dot", ".5", "invalid"},
      {"leading plus", "+1", "invalid"},
      {"exponent without digits", "1e", "invalid"},
      {"exponent sign without digits", "1e-", "invalid"},
      {"NaN", "NaN", "invalid"},
      {"Infinity", "Infinity", "invalid"},
      {"truncated literal", "tru", "invalid"},
      {"capitalised literal", "True", "invalid"},
      {"single quotes", "'a'", "invalid"},
      {"unterminated string", R"("abc)", "invalid"},
      {"raw control character", "\"a\x01\"", "invalid"},
      {"raw tab in a string", "\"a\tb\"", "invalid"},
      {"invalid UTF-8", "\"\xff\"", "invalid"},
      {"truncated UTF-8", "\"\xc3\"", "invalid"},
      {"UTF-8 surrogate", "\"\xed\xa0\x80\"", "invalid"},
      {"lone leading surrogate", R"("\ud800")", "invalid"},
      {"leading surrogate before a letter", R"("\ud800\u0041")", "invalid"},
      {"lone trailing surrogate", R"("\udc00")", "invalid"},
      {"unknown escape", R"("\x41")", "invalid"},
      {"short unicode escape", R"("\u12")", "invalid"},
      {"non-hex unicode escape", R"("\u12g4")", "invalid"},
      {"repeated key", R"({"a":1,"a":2})", "invalid"},
      {"repeated key with another spelling", R"({"a":1,"\u0061":2})", "invalid"},
      {"repeated key in a nested object", R"([{"x":{"a":1,"a":1}}])", "invalid"},
  });
}

TEST(JsonTextCanonical, WritesStringsWithTheShortEscapes) {
  check_texts({
      {"unicode escape of a letter", R"("\u0041")", R"(ok: "A")"},
      {"escaped solidus", R"("\/")", R"(ok: "/")"},
      {"tab and a non-ASCII letter", R"("a\tb é")", "ok: \"a\\tb \xc3\xa9\""},
      {"escaped non-ASCII letter", R"("\u00e9")", "ok: \"\xc3\xa9\""},
      {"surrogate pair", R"("\ud83d\ude00")", "ok: \"\xf0\x9f\x98\x80\""},
      {"short escapes stay short", R"("\b\f\n\r\t\"\\")", R"(ok: "\b\f\n\r\t\"\\")"},
      {"other control characters in lowercase hex", R"("\u0001\u001F\u000B")", R"(ok: "\u0001\u001f\u000b")"},
      {"NUL", R"("\u0000")", R"(ok: "\u0000")"},
      {"DEL as itself", R"("\u007f")", "ok: \"\x7f\""},
      {"escaped key sorts by its bytes", R"({"\u0062":1,"a":2})", R"(ok: {"a":2,"b":1})"},
  });
}

// ------------------------------------------------------------ limits and their order

TEST(JsonTextCanonical, OpensAtMost127ContainersAtOnce) {
  // With the default limits, 127 open containers are accepted and a 128th is Invalid, not TooDeep.
  // Each lambda builds 127 objects nested under key "a"; that text is already canonical, so the
  // same lambda serves for the expected output.
  check_texts({
      {"127 arrays", nested_arrays(127, "1"), "ok: " + nested_arrays(127, "1")},
      {"128 arrays", nested_arrays(128, "1"), "invalid"},
      {"127 objects", [] {
         std::string s;
         for (int k = 0; k < 127; ++k) s += R"({"a":)";
         return s + "1" + std::string(127, '}');
       }(),
       "ok: " + [] {
         std::string s;
         for (int k = 0; k < 127; ++k) s += R"({"a":)";
         return s + "1" + std::string(127, '}');
       }()},
  });
}

TEST(JsonTextCanonical, BoundsTheDepthOfEveryValue) {
  // From their use in these tests, the Limits fields are, in order, the open-container bound, the
  // value depth and the canonical length. Here depth drops to 64 and length is left unbounded.
  const Limits depth64{jt::kMaxOpen, 64, SIZE_MAX};
  // The top value is at depth 0 and each container adds one, so 64 arrays place the scalar at
  // depth 64, and in 65 empty-innermost arrays the innermost array sits at depth 64. The last
  // three rows show that a syntax fault, an open-container fault or a repeated key anywhere in the
  // text is reported as Invalid even when the depth was exceeded earlier.
  check_texts(
      {
          {"1 inside 64 arrays", nested_arrays(64, "1"), "ok: " + nested_arrays(64, "1")},
          {"1 inside 65 arrays", nested_arrays(65, "1"), "too deep"},
          {"an empty array at depth 64", nested_arrays(65, ""), "ok: " + nested_arrays(65, "")},
          {"an empty array at depth 65", nested_arrays(66, ""), "too deep"},
          {"128 arrays: the reader refuses first", nested_arrays(128, "1"), "invalid"},
          {"too deep, then a syntax error", nested_arrays(65, "1") + ",", "invalid"},
          {"too deep in one member, a repeated key later", R"({"a":)" + nested_arrays(65, "1") + R"(,"a":1})", "invalid"},
      },
      depth64);
}

TEST(JsonTextCanonical, LimitsTheCanonicalTextExactlyAtItsBound) {
  // The input spells the document longer than its canonical text.
  const std::string text = R"( { "b" : 1e0, "a" : [ 1, { "d" : "x", "c" : 2 } ] } )";
  // The bound applies to the canonical output, not the input. Here the input is padded with blanks
  // while the canonical text is 34 bytes, and "1e0" becomes "1.0".
  EXPECT_EQ(canon(text), R"(ok: {"a":[1,{"c":2,"d":"x"}],"b":1.0})");
  const std::size_t n = std::string(R"({"a":[1,{"c":2,"d":"x"}],"b":1.0})").size();
  // The bound is inclusive: exactly n bytes is Ok and n - 1 is TooLong.
  EXPECT_EQ(canon(text, {jt::kMaxOpen, UINT32_MAX, n}), R"(ok: {"a":[1,{"c":2,"d":"x"}],"b":1.0})");
  EXPECT_EQ(canon(text, {jt::kMaxOpen, UINT32_MAX, n - 1}), "too long");
  // Every byte counts, escapes included: "\u0001" is 8 bytes.
  EXPECT_EQ(canon(R"(["\u0001"])", {jt::kMaxOpen, UINT32_MAX, 10}), R"(ok: ["\u0001"])");
  EXPECT_EQ(canon(R"(["\u0001"])", {jt::kMaxOpen, UINT32_MAX, 9}), "too long");
  // A text too long and too deep is too deep; too long and invalid is invalid.
  EXPECT_EQ(canon(nested_arrays(70, "1"), {jt::kMaxOpen, 64, 10}), "too deep");
  // A repeated key is decided before length, even though the canonical text could not fit 5 bytes.
  EXPECT_EQ(canon(R"({"a":"xxxxxxxxxxxx","a":1})", {jt::kMaxOpen, UINT32_MAX, 5}), "invalid");
}

// ------------------------------------------------------------ trees and the writer

TEST(JsonTextTree, ParsesIntoSortedValuesAndWritesTheSameCanonicalText) {
  // These texts mix floats, 9007199254740993 (above 2^53, but it fits u64 and so stays an exact
  // integer), the negative zero and 40 nested arrays of objects with empty members.
  const std::string texts[] = {
      R"({"b":[1,-2,1.5,"x\n"],"a":null,"c":{"z":true,"y":false}})",
      R"([0.1, 1e300, -1e-7, 123456.789, 9007199254740993])",
      R"("\ud83d\ude00 \u00e9")",
      "-0",
      nested_arrays(40, R"({"k":[],"j":{}})"),
  };
  for (const std::string& text : texts) {
    // The arena is passed to parse and kept in scope alongside the tree for every check that reads
    // it.
    std::deque<std::string> arena;
    Node tree;
    jt::Fault fault;
    ASSERT_TRUE(jt::parse(text, tree, arena, fault)) << text << ": " << fault.text();
    std::string from_tree, from_text;
    // Writing from the parsed tree with default limits must give exactly the bytes that
    // canonicalize produces from the text directly.
    EXPECT_EQ(jt::canonical_of(tree, from_tree), Canonical::Ok);
    EXPECT_EQ(jt::canonicalize(text, from_text), Canonical::Ok);
    EXPECT_EQ(from_tree, from_text) << text;
    // Canonical text is a fixed point.
    std::string again;
    // Reading canonical text again must reproduce it byte for byte.
    EXPECT_EQ(jt::canonicalize(from_text, again), Canonical::Ok);
    EXPECT_EQ(again, from_text);
  }
  std::deque<std::string> arena;
  Node tree;
  jt::Fault fault;
  ASSERT_TRUE(jt::parse(R"({"b":2,"a":[1,"t\tx"]})", tree, arena, fault));
  // A Map keeps key and value as consecutive kids, sorted by key, so two members make four kids.
  // Here "a" and its array come first and "b" with UInt 2 comes last. String escapes are decoded,
  // so "\t" is a real tab.
  ASSERT_EQ(tree.t, Node::Map);
  ASSERT_EQ(tree.kids.size(), 4u);
  EXPECT_EQ(tree.kids[0].s, "a");
  EXPECT_EQ(tree.kids[1].t, Node::Arr);
  EXPECT_EQ(tree.kids[1].kids[1].s, "t\tx");
  EXPECT_EQ(tree.kids[2].s, "b");
  EXPECT_EQ(tree.kids[3].t, Node::UInt);
}

TEST(JsonTextTree, ReportsWhereTheTextFails) {
  struct Fail {
    std::string text;
    std::string want;
  };
  for (const Fail& f : std::initializer_list<Fail>{
           {"{\n  \"a\": tru\n}", "expected value at line 2 column 8"},
           {"[1,\n2,]", "trailing comma at line 2 column 3"},
           {R"({"a":1,"a":2})", "duplicate key in object at line 1 column 13"},
           {"", "EOF while parsing a value at line 1 column 1"},
           {"[1] x", "trailing characters at line 1 column 5"},
           {"1e400", "number out of range at line 1 column 1"},
       }) {
    std::deque<std::string> arena;
    Node tree;
    jt::Fault fault;
    EXPECT_FALSE(jt::parse(f.text, tree, arena, fault));
    EXPECT_EQ(fault.text(), f.want) << f.text;
  }
  // A Fault that holds only a message prints that message with no position.
  EXPECT_EQ((jt::Fault{"no position"}).text(), "no position");
}

TEST(JsonTextTree, CanonicalTextOfATreeHonoursDepthThenLength) {
  std::deque<std::string> arena;
  Node tree;
  jt::Fault fault;
  // 65 + 5 + 65 = 135 bytes, with the string at depth 65; this text is already canonical.
  const std::string text = nested_arrays(65, R"("abc")");  // the tree points into it
  ASSERT_TRUE(jt::parse(text, tree, arena, fault));
  std::string out;
  // Depth is checked before length: even with a 1-byte bound, the result is TooDeep.
  EXPECT_EQ(jt::canonical_of(tree, out, {jt::kMaxOpen, 64, 1}), Canonical::TooDeep);
  EXPECT_EQ(jt::canonical_of(tree, out, {jt::kMaxOpen, 65, 134}), Canonical::TooLong);
  // The length bound is inclusive: 134 bytes fail and 135 fit, and the output equals the input.
  EXPECT_EQ(jt::canonical_of(tree, out, {jt::kMaxOpen, 65, 135}), Canonical::Ok);
  EXPECT_EQ(out, text);
  EXPECT_TRUE(jt::within_depth(tree, 65));
  EXPECT_FALSE(jt::within_depth(tree, 64));
}

// append_float writes the shortest digits that read back to the same double. Values with decimal
// exponents from -5 to 15 are written positionally, with ".0" when integral, so 1e15 is positional
// and 1e16 is not. Beyond that range it uses "e" with no plus sign and no ".0" in the mantissa.
// 1234567890123456.7 is not exactly representable, and its nearest double prints as ...6.8.
TEST(JsonTextFloat, WritesShortestDigitsWithAFractionOrAnExponent) {
  struct F {
    double v;
    std::string want;
  };
  for (const F& f : std::initializer_list<F>{
           {1.0, "1.0"},
           {0.0, "0.0"},
           {-0.0, "-0.0"},
           {100.0, "100.0"},
           {0.5, "0.5"},
           {-1.5, "-1.5"},
           {0.1, "0.1"},
           {1e15, "1000000000000000.0"},
           {1e16, "1e16"},
           {1.5e16, "1.5e16"},
           {1234567890123456.7, "1234567890123456.8"},
           {0.00001, "0.00001"},
           {0.000012345, "0.000012345"},
           {1e-6, "1e-6"},
           {1.5e-7, "1.5e-7"},
           {1e300, "1e300"},
           {5e-324, "5e-324"},
           {1.7976931348623157e308, "1.7976931348623157e308"},
       }) {
    std::string s;
    jt::append_float(s, f.v);
    EXPECT_EQ(s, f.want) << f.v;
  }
}

TEST(JsonTextFloat, EveryWrittenFloatReadsBackToTheSameDouble) {
  // The fixed seed repeats the same 20000 bit patterns on every run. Reinterpreting random bits
  // covers negatives, subnormals and extreme exponents, and NaN and infinities are skipped because
  // the text form cannot hold them.
  std::mt19937_64 bits(20240611);
  for (int k = 0; k < 20000; ++k) {
    const double v = std::bit_cast<double>(bits());
    if (!std::isfinite(v)) continue;
    std::string text;
    jt::append_float(text, v);
    std::deque<std::string> arena;
    Node tree;
    jt::Fault fault;
    ASSERT_TRUE(jt::parse(text, tree, arena, fault)) << text;
    // Every written float has a fraction or an exponent, so it must read back as F64 and never as
    // an integer. Comparing bits also tells -0.0 from 0.0.
    ASSERT_EQ(tree.t, Node::F64) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tree.f), std::bit_cast<std::uint64_t>(v)) << text;
  }
}

// ------------------------------------------------------------ canonical SQL-source JSON

std::string sql_json(std::string_view input, bool raw_json) {
  std::string out, error;
  // On failure, canonical_json returns false and leaves a message in error. raw_json selects text
  // input when true and MessagePack input when false.
  if (!sql::canonical_json(input, raw_json, out, error)) return "error: " + error;
  return "ok: " + out;
}

TEST(SqlSourceJson, CanonicalisesTextWithTheSqlSourceMessages) {
  struct C {
    std::string name;
    std::string text;
    std::string want;
  };
  // In this path, depth faults get their own message, while syntax faults, repeated keys and the
  // 128-container fault share the "invalid" message.
  const std::string deep64 = nested_arrays(64, "1");
  for (const C& c : std::initializer_list<C>{
           {"keys b then a", "{\"b\": 1, \"a\": [true, null]}\n", R"(ok: {"a":[true,null],"b":1})"},
           {"repeated key", R"({"a":1,"a":2})", "error: SQL source JSON content is invalid or has duplicate keys"},
           {"two documents", "{} {}", "error: SQL source JSON content is invalid or has duplicate keys"},
           {"empty", "", "error: SQL source JSON content is invalid or has duplicate keys"},
           {"1 inside 64 arrays", deep64, "ok: " + deep64},
           {"1 inside 65 arrays", nested_arrays(65, "1"), "error: SQL source JSON nesting limit exceeded"},
           {"128 arrays", nested_arrays(128, "1"), "error: SQL source JSON content is invalid or has duplicate keys"},
           {"1.0, 1 and 1e2", "[1.0,1,1e2]", "ok: [1.0,1,100.0]"},
       })
    EXPECT_EQ(sql_json(c.text, true), c.want) << c.name;
}

TEST(SqlSourceJson, GatesRawTextAtOneMebibyteAndTheCanonicalTextAtItsOwnLimit) {
  const std::size_t mib = sql::kRecordByteLimit;
  // A string document of exactly 1 MiB, canonical as it stands.
  const std::string exact = "\"" + std::string(mib - 2, 'a') + "\"";
  EXPECT_EQ(sql_json(exact, true), "ok: " + exact);
  // One byte more is refused before it is read.
  EXPECT_EQ(sql_json(exact + " ", true), "error: record exceeds the 1 MiB contract limit");
  // Input under 1 MiB whose canonical text grows: 1e2 becomes 100.0.
  std::string grows = "[";
  while (grows.size() + 4 < mib - 100) grows += "1e2,";
  // The input is "[" + elements × "1e2," + "0]", so elements = (size - 3) / 4, and each "1e2"
  // becomes "100.0", growing its entry from 4 bytes to 6.
  grows += "0]";
  const std::size_t elements = (grows.size() - 3) / 4;  // the 1e2 elements
  // 1 + 6 × elements + 2 bytes. With an input near mib - 100 bytes, this is about 1.5 × mib, well
  // over the limit.
  const std::size_t canonical = 2 + elements * 6 + 1;
  ASSERT_GT(canonical, mib);
  EXPECT_EQ(sql_json(grows, true), "error: SQL source JSON byte limit exceeded");
  // Pad a canonical text to exactly the limit, then one byte past it.
  std::string fits = "[\"" + std::string(mib - 5, 'b') + "\"]";
  // 2 + (mib - 5) + 2 = mib - 1 bytes.
  ASSERT_EQ(fits.size(), mib - 1);
  EXPECT_EQ(sql_json(fits, true), "ok: " + fits);
  // 2 + (mib - 4) + 2 = exactly mib bytes, which is still accepted, so the canonical bound is
  // inclusive.
  std::string at_limit = "[\"" + std::string(mib - 4, 'b') + "\"]";
  EXPECT_EQ(sql_json(at_limit, true), "ok: " + at_limit);
}

TEST(SqlSourceJson, ReadsAMessagePackValueAsTheSameDocument) {
  // {b: 0.5, a: 1} as MessagePack gives the text of {"a":1,"b":0.5}.
  const std::string value = map({{S("b"), F64(0.5)}, {S("a"), U(1)}});
  EXPECT_EQ(sql_json(value, false), R"(ok: {"a":1,"b":0.5})");
  EXPECT_EQ(sql_json(R"({"b":0.5,"a":1})", true), R"(ok: {"a":1,"b":0.5})");
  struct C {
    std::string name;
    std::string input;
    std::string want;
  };
  // Every MessagePack fault shares this one message: empty input, a repeated key, NaN, a bin
  // value, trailing bytes, and more than 64 levels.
  const std::string invalid = "error: SQL source JSON MessagePack input is invalid";
  for (const C& c : std::initializer_list<C>{
           {"empty", "", invalid},
           {"repeated key", map({{S("a"), U(1)}, {S("a"), U(2)}}), invalid},
           {"NaN", F64(std::nan("")), invalid},
           {"bin", B("x"), invalid},
           {"trailing byte", U(1) + U(2), invalid},
           {"65 levels: the pre-scan refuses", repeat(A(1), 65) + U(1), invalid},
           {"64 levels", repeat(A(1), 64) + U(1), "ok: " + nested_arrays(64, "1")},
           {"float 32 widened", F32(0.25f), "ok: 0.25"},
           {"negative integer", I(-5), "ok: -5"},
           {"non-negative signed form", H("d0 05"), "ok: 5"},
           {"float 1.0 keeps its fraction", F64(1.0), "ok: 1.0"},
           {"-0.0", F64(-0.0), "ok: -0.0"},
           {"text with a tab", S("a\tb"), "ok: \"a\\tb\""},
           {"bin key holding UTF-8", map({{B("k"), kNil}}), R"(ok: {"k":null})"},
       })
    EXPECT_EQ(sql_json(c.input, false), c.want) << c.name;
}

TEST(SqlSourceJson, BoundsTheCanonicalTextOfAMessagePackValue) {
  const std::size_t mib = sql::kRecordByteLimit;
  ov::mp::Writer fits, over;
  // mib - 2 letters become a JSON string of exactly mib bytes, and sql_json adds its 4-byte "ok: "
  // prefix.
  fits.str(std::string(mib - 2, 'x'));
  // mib - 1 letters give mib + 1 canonical bytes.
  over.str(std::string(mib - 1, 'x'));
  EXPECT_EQ(sql_json(fits.out, false).size(), 4 + mib);
  EXPECT_EQ(sql_json(over.out, false), "error: SQL source JSON byte limit exceeded");
  // The 1 MiB gate of raw text does not apply: this value is larger than 1 MiB as MessagePack.
  ov::mp::Writer big;
  // The MessagePack form is 1 + 5 + 5 header bytes plus mib - 10 letters, that is mib + 1 bytes.
  // Its canonical text is mib - 10 + 7 = mib - 3 bytes, within the limit.
  big.array_header(2);
  big.str(std::string(mib / 2, 'y'));
  big.str(std::string(mib / 2 - 10, 'z'));
  EXPECT_EQ(sql_json(big.out, false).substr(0, 6), "ok: [\"");
}

TEST(SqlSourceJson, RefusesInputBeyondSixteenMebibytesFirst) {
  // One byte over kInputLimit is refused with the same message for both input forms, ahead of the
  // 1 MiB record gate that raw text would otherwise hit.
  const std::string input(sql::kInputLimit + 1, ' ');
  EXPECT_EQ(sql_json(input, true), "error: SQL source input exceeds the byte limit");
  EXPECT_EQ(sql_json(input, false), "error: SQL source input exceeds the byte limit");
}

}  // namespace
