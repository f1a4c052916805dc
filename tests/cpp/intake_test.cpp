/*
 * Tests the MessagePack intake walker. msgpack_read_be_len reads a 1-, 2- or 4-byte big-endian
 * length at a position. msgpack_skip_value steps over one complete value, msgpack_skip_values
 * steps over a counted run of them, and msgpack_walk_whole accepts an input only when it is
 * exactly one value. Position, remaining item budget and starting depth are arguments: a
 * successful skip leaves the position just past the value and lowers the budget by one unit per
 * value visited, counting containers and their elements alike. The cases fix the failure rules:
 * truncated runs, the reserved marker, counts the remaining bytes cannot hold, an exhausted budget
 * and nesting past the caller's maximum depth.
 */
#include "msgpack/intake.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ov::mp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes ints so that hex literals and character literals can be mixed in one list; each one is
// cast to its low byte.
Bytes bytes(std::initializer_list<int> list) {
  Bytes out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}
// a is taken by value, so the caller's buffer is left unchanged and the result is a fresh
// concatenation.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

// Holds what the walker left behind after one call: whether it succeeded, where the position ended
// and how much budget remains.
struct WalkResult {
  bool ok;
  std::uint64_t pos;
  std::uint64_t budget;
};
// The defaults match the limits msgpack_walk_whole shows in AMillionValuesAtMost and DepthLimit: a
// budget of one million units and a maximum depth of 64. The starting depth and position can be
// set to test offsets and nested starts.
WalkResult walk(std::span<const std::uint8_t> in, std::uint64_t budget = 1'000'000, std::uint64_t max_depth = 64,
                std::uint64_t depth = 0, std::uint64_t pos = 0) {
  // pos and budget are updated in place, so returning their final values lets a case check both
  // the end position and the units charged.
  const bool ok = msgpack_skip_value(in, pos, depth, budget, max_depth);
  return {ok, pos, budget};
}

// Each case reads width bytes starting at pos. For example, pos 3 with width 2 reads 0x78 then
// 0x9a, giving 0x789a, and pos ends at 5.
TEST(ReadBeLen, ReadsBigEndianAndAdvances) {
  const Bytes in = bytes({0x12, 0x34, 0x56, 0x78, 0x9a});
  struct Case { std::uint64_t pos; unsigned width; std::uint64_t value; };
  const Case cases[] = {
      {0, 1, 0x12}, {4, 1, 0x9a}, {0, 2, 0x1234}, {3, 2, 0x789a}, {0, 4, 0x12345678}, {1, 4, 0x3456789a},
  };
  for (const auto& c : cases) {
    std::uint64_t pos = c.pos, out = 0;
    ASSERT_TRUE(msgpack_read_be_len(in, pos, c.width, out)) << c.pos << "/" << c.width;
    EXPECT_EQ(out, c.value);
    EXPECT_EQ(pos, c.pos + c.width);
  }
}

// On failure, neither pos nor out may change; the sentinel 77 shows that out was not touched.
// Widths other than 1, 2 and 4 fail even where enough bytes are present. UINT64_MAX - 1 with width
// 4 fails because pos + width would overflow. An empty span fails at position 0.
TEST(ReadBeLen, FailsWithoutMovingWhenBytesAreMissing) {
  const Bytes in = bytes({0xff, 0xff, 0xff, 0xff});
  struct Case { std::uint64_t pos; unsigned width; };
  const Case cases[] = {
      {4, 1}, {3, 2}, {1, 4}, {5, 1}, {UINT64_MAX, 1}, {UINT64_MAX - 1, 4},  // past the end / overflowing
      {0, 0}, {0, 3}, {0, 8},                                                // unsupported widths
  };
  for (const auto& c : cases) {
    std::uint64_t pos = c.pos, out = 77;
    EXPECT_FALSE(msgpack_read_be_len(in, pos, c.width, out)) << c.pos << "/" << c.width;
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(out, 77u);
  }
  std::uint64_t pos = 0, out = 0;
  EXPECT_FALSE(msgpack_read_be_len({}, pos, 1, out));
}

// Every marker family: the complete value is walked to its exact end, and every
// strict prefix of it fails (MessagePack values are prefix-free).
TEST(SkipValue, WalksEachMarkerFamilyExactly) {
  // units is the budget a successful walk charges, one per value. "fixmap 1" costs 3: the map, its
  // key and its value. "nested" costs 6: the outer map, key a, the array, the empty map inside it,
  // key b, and the fixext 16.
  struct Case { const char* name; Bytes value; std::uint64_t units; };
  const std::vector<Case> cases = {
      {"positive fixint", bytes({0x00}), 1}, {"positive fixint max", bytes({0x7f}), 1},
      {"negative fixint", bytes({0xe0}), 1}, {"negative fixint -1", bytes({0xff}), 1},
      {"nil", bytes({0xc0}), 1}, {"false", bytes({0xc2}), 1}, {"true", bytes({0xc3}), 1},
      {"fixstr empty", bytes({0xa0}), 1}, {"fixstr 3", bytes({0xa3, 'a', 'b', 'c'}), 1},
      {"fixstr 31", cat(bytes({0xbf}), repeat('x', 31)), 1},
      {"fixstr invalid utf8", bytes({0xa1, 0xff}), 1},
      {"str 8", bytes({0xd9, 0x02, 'h', 'i'}), 1}, {"bin 8", bytes({0xc4, 0x00}), 1},
      {"str 16", cat(bytes({0xda, 0x01, 0x00}), repeat('s', 256)), 1},
      {"bin 16", bytes({0xc5, 0x00, 0x01, 0x42}), 1},
      {"str 32", bytes({0xdb, 0x00, 0x00, 0x00, 0x01, 'z'}), 1},
      {"bin 32", cat(bytes({0xc6, 0x00, 0x01, 0x86, 0xa0}), repeat(0, 100'000)), 1},
      {"ext 8", bytes({0xc7, 0x02, 0x05, 0xaa, 0xbb}), 1}, {"ext 8 empty", bytes({0xc7, 0x00, 0x05}), 1},
      {"ext 16", bytes({0xc8, 0x00, 0x01, 0x05, 0xaa}), 1},
      {"ext 32", bytes({0xc9, 0x00, 0x00, 0x00, 0x01, 0x05, 0xaa}), 1},
      {"uint 8", bytes({0xcc, 0xff}), 1}, {"int 8", bytes({0xd0, 0x80}), 1},
      {"uint 16", bytes({0xcd, 1, 2}), 1}, {"int 16", bytes({0xd1, 1, 2}), 1},
      {"fixext 1", bytes({0xd4, 1, 2}), 1}, {"fixext 2", bytes({0xd5, 1, 2, 3}), 1},
      {"float 32", bytes({0xca, 1, 2, 3, 4}), 1}, {"uint 32", bytes({0xce, 1, 2, 3, 4}), 1},
      {"int 32", bytes({0xd2, 1, 2, 3, 4}), 1}, {"fixext 4", bytes({0xd6, 1, 2, 3, 4, 5}), 1},
      {"float 64", cat(bytes({0xcb}), repeat(1, 8)), 1}, {"uint 64", cat(bytes({0xcf}), repeat(0xff, 8)), 1},
      {"int 64", cat(bytes({0xd3}), repeat(0x80, 8)), 1}, {"fixext 8", cat(bytes({0xd7}), repeat(2, 9)), 1},
      {"fixext 16", cat(bytes({0xd8, 0x01}), repeat(3, 16)), 1},
      {"fixarray empty", bytes({0x90}), 1}, {"fixarray 2", bytes({0x92, 0x01, 0xa1, 'x'}), 3},
      {"fixarray 15", cat(bytes({0x9f}), repeat(0xc0, 15)), 16},
      {"array 16", bytes({0xdc, 0x00, 0x02, 0xc2, 0xc3}), 3},
      {"array 32", bytes({0xdd, 0x00, 0x00, 0x00, 0x01, 0x90}), 2},
      {"fixmap empty", bytes({0x80}), 1}, {"fixmap 1", bytes({0x81, 0xa1, 'k', 0x01}), 3},
      {"fixmap 15", cat(bytes({0x8f}), repeat(0x01, 30)), 31},
      {"map 16", bytes({0xde, 0x00, 0x01, 0x01, 0x02}), 3},
      {"map 32", bytes({0xdf, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x92, 0x04, 0x05}), 7},
      {"nested", bytes({0x82, 0xa1, 'a', 0x91, 0x80, 0xa1, 'b', 0xd8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 6},
  };
  // Each family is checked five ways: exact end and charge, whole-input acceptance, refusal with
  // one trailing byte, the same walk from offset 2 behind two nils, and failure of every shorter
  // cut.
  for (const auto& c : cases) {
    const WalkResult r = walk(c.value);
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.pos, c.value.size()) << c.name;
    EXPECT_EQ(r.budget, 1'000'000 - c.units) << c.name;
    EXPECT_TRUE(msgpack_walk_whole(c.value)) << c.name;
    EXPECT_FALSE(msgpack_walk_whole(cat(c.value, bytes({0xc0})))) << c.name << " with a trailing byte";
    // The value is walked the same way wherever it starts.
    const WalkResult shifted = walk(cat(bytes({0xc0, 0xc0}), c.value), 1'000'000, 64, 0, 2);
    EXPECT_TRUE(shifted.ok && shifted.pos == c.value.size() + 2) << c.name << " at offset 2";
    // n starts at 0, so the empty input must fail too. Because no proper prefix of a value is
    // itself a complete value, a cut value can never pass by ending early.
    for (std::size_t n = 0; n < c.value.size(); ++n)
      EXPECT_FALSE(walk(std::span(c.value).first(n)).ok) << c.name << " cut to " << n;
  }
}

// A fixext 16 is the marker, one type byte and 16 data bytes, 18 in all. The trailing 0x01 must
// not be consumed.
TEST(SkipValue, FixextSixteenIsEighteenBytes) {
  const Bytes in = cat(cat(bytes({0xd8, 0x7f}), repeat(0xee, 16)), bytes({0x01}));
  const WalkResult r = walk(in);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.pos, 18u);
}

// A skip stops after one value and leaves the rest to the caller. msgpack_walk_whole refuses the
// leftover nil, refuses an empty input that has no value at all, and accepts a single nil.
TEST(SkipValue, TrailingBytesAreLeftForTheCaller) {
  const Bytes in = bytes({0xc0, 0xc0});
  const WalkResult r = walk(in);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.pos, 1u);
  EXPECT_FALSE(msgpack_walk_whole(in));
  EXPECT_FALSE(msgpack_walk_whole({}));
  EXPECT_TRUE(msgpack_walk_whole(bytes({0xc0})));
}

// Marker 0xc1 must fail wherever it sits: at the top, as an element, as a key, as a value, 63
// arrays deep, and in an array 16 after two valid elements.
TEST(SkipValue, ReservedMarkerFailsAtAnyDepth) {
  const std::vector<Bytes> cases = {
      bytes({0xc1}),
      bytes({0x91, 0xc1}),
      bytes({0x92, 0x01, 0xc1}),
      bytes({0x81, 0xc1, 0x01}),  // as a key
      bytes({0x81, 0x01, 0xc1}),  // as a value
      cat(repeat(0x91, 63), bytes({0xc1})),
      bytes({0xdc, 0x00, 0x03, 0x01, 0x02, 0xc1}),
  };
  for (const auto& in : cases) EXPECT_FALSE(walk(in).ok) << in.size();
}

// Every declared length or count must be covered by the bytes that follow. The str 32 case
// declares 0xffffffff bytes while only one is present.
TEST(SkipValue, TruncatedOrOverrunningRunsFail) {
  const std::vector<Bytes> cases = {
      bytes({0xd9}),                                    // str 8 without its length
      bytes({0xd9, 0x05, 'a', 'b'}),                    // str 8 declaring more than is there
      bytes({0xa3, 0x61}),                              // fixstr declaring three bytes
      bytes({0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}),       // str 32 of four billion bytes
      bytes({0xc9, 0xff, 0xff, 0xff, 0xff, 0x01, 0x02}),  // ext 32: L + 1 must not wrap
      bytes({0xc7, 0x01, 0x05}),                        // ext 8 missing its data byte
      bytes({0xda, 0x00}),                              // half a 16-bit length
      bytes({0xdd, 0x00, 0x00, 0x00}),                  // three bytes of a 32-bit count
  };
  for (const auto& in : cases) EXPECT_FALSE(walk(in).ok) << in.size();
}

// Each element takes at least one byte and each map entry takes two, so a count the remaining
// bytes cannot hold is refused before any element is read. For example, a map 16 of 3 entries
// needs 6 bytes after its 3-byte header, but only 5 remain.
TEST(SkipValue, InflatedCountsFailBeforeAnyElementIsRead) {
  struct Case { const char* name; Bytes in; std::uint64_t header; };
  const Case cases[] = {
      {"fixarray of 5 with 4 bytes", bytes({0x95, 0x01, 0x02, 0x03, 0x04}), 1},
      {"fixmap of 2 with 3 bytes", bytes({0x82, 0x01, 0x02, 0x03}), 1},
      {"array 32 of four billion", cat(bytes({0xdd, 0xee, 0x6b, 0x28, 0x00}), repeat(0x01, 16)), 5},
      {"map 32 of 2^32-1 entries", cat(bytes({0xdf, 0xff, 0xff, 0xff, 0xff}), repeat(0x01, 16)), 5},
      {"map 16 needing 2e values", cat(bytes({0xde, 0x00, 0x03}), repeat(0x01, 5)), 3},
  };
  for (const auto& c : cases) {
    const WalkResult r = walk(c.in);
    EXPECT_FALSE(r.ok) << c.name;
    // Only the container itself was charged and only its header consumed.
    EXPECT_EQ(r.budget, 1'000'000u - 1) << c.name;
    EXPECT_EQ(r.pos, c.header) << c.name;
  }
}

// The arguments are input, position, count, depth, budget and maximum depth. The count is checked
// against the bytes left and the budget before anything is read, and a failure leaves pos and
// budget untouched. Position 0 with count 5 fails on 4 bytes, and budget 3 cannot pay for 4
// values. Position 1 leaves only 3 bytes, and position 9 is past the end. A zero count at the end
// passes even with zero budget. Success lowers the budget by count, since each fixint costs one
// unit.
TEST(SkipValues, CountChecksComeFirstAndLeaveStateAlone) {
  const Bytes four = bytes({0x01, 0x02, 0x03, 0x04});
  struct Case { std::uint64_t pos; std::uint64_t count; std::uint64_t budget; bool ok; std::uint64_t end_pos; };
  const Case cases[] = {
      {0, 4, 4, true, 4},  {0, 5, 10, false, 0}, {0, 4, 3, false, 0}, {1, 4, 10, false, 1},
      {0, 4'000'000'000, 4'000'000'000, false, 0}, {4, 0, 0, true, 4}, {2, 2, 2, true, 4},
      {9, 1, 10, false, 9},
  };
  for (const auto& c : cases) {
    std::uint64_t pos = c.pos, budget = c.budget;
    EXPECT_EQ(msgpack_skip_values(four, pos, c.count, 0, budget, 64), c.ok) << c.pos << "/" << c.count;
    EXPECT_EQ(pos, c.end_pos);
    EXPECT_EQ(budget, c.ok ? c.budget - c.count : c.budget);
  }
}

// Each value costs one unit, so a scalar with no budget fails. A one-entry map needs three units,
// and [[1]] needs one unit per level plus one for the fixint.
TEST(SkipValue, ItemBudgetCountsEveryValue) {
  const Bytes map_one = bytes({0x81, 0x01, 0x02});
  struct Case { const char* name; Bytes in; std::uint64_t budget; bool ok; };
  const std::vector<Case> cases = {
      {"fixmap of one entry costs 3", map_one, 3, true},
      {"fixmap of one entry with 2 units", map_one, 2, false},
      {"scalar with no budget", bytes({0x01}), 0, false},
      {"scalar with one unit", bytes({0x01}), 1, true},
      {"nested array costs each level", bytes({0x91, 0x91, 0x01}), 2, false},
      {"nested array exact", bytes({0x91, 0x91, 0x01}), 3, true},
  };
  for (const auto& c : cases) {
    const WalkResult r = walk(c.in, c.budget);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(r.budget, 0u) << c.name;
    }
  }
}

// Builds an array 32 whose count n is written big-endian, followed by n fixint ones. Walking it
// costs n + 1 units.
Bytes flat_array(std::uint32_t n) {
  Bytes in = bytes({0xdd, static_cast<int>(n >> 24), static_cast<int>((n >> 16) & 0xff),
                    static_cast<int>((n >> 8) & 0xff), static_cast<int>(n & 0xff)});
  in.resize(in.size() + n, 0x01);
  return in;
}

// 999,999 elements plus the array use exactly 1,000,000 units and leave the budget at 0, while
// 1,000,000 elements need one unit more. In the passing split, 1 + (1 + 499,999) + (1 + 499,998)
// comes to exactly 1,000,000.
TEST(SkipValue, AMillionValuesAtMost) {
  EXPECT_TRUE(msgpack_walk_whole(flat_array(999'999)));
  EXPECT_FALSE(msgpack_walk_whole(flat_array(1'000'000)));
  const WalkResult r = walk(flat_array(999'999));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.budget, 0u);
  // Same total spread over two levels: 1 + 2 * (1 + 499'999) = 1'000'001 units.
  Bytes split = bytes({0x92});
  for (int i = 0; i < 2; ++i) split = cat(split, flat_array(499'999));
  EXPECT_FALSE(msgpack_walk_whole(split));
  split = bytes({0x92});
  split = cat(cat(split, flat_array(499'999)), flat_array(499'998));
  EXPECT_TRUE(msgpack_walk_whole(split));
}

// The top value is at depth 0 and the elements of a container at depth d are at d + 1. A value at
// depth 64 is allowed, and anything deeper fails. An empty array at depth 64 passes because it has
// no elements at 65. In the map chain, each value is the next map, so the innermost fixint sits at
// the depth equal to the number of maps.
TEST(SkipValue, DepthLimit) {
  struct Case { const char* name; Bytes in; bool ok; };
  const std::vector<Case> cases = {
      {"64 arrays around a fixint", cat(repeat(0x91, 64), bytes({0x01})), true},
      {"65 arrays around a fixint", cat(repeat(0x91, 65), bytes({0x01})), false},
      {"65 arrays, innermost empty", cat(repeat(0x91, 64), bytes({0x90})), true},
      {"66 arrays, innermost empty", cat(repeat(0x91, 65), bytes({0x90})), false},
      {"map key and value at depth 64", cat(repeat(0x91, 63), bytes({0x81, 0x01, 0x02})), true},
      {"map key at depth 65", cat(repeat(0x91, 64), bytes({0x81, 0x01, 0x02})), false},
      {"64 maps nesting through values", [] {
         Bytes b;
         for (int i = 0; i < 64; ++i) b = cat(b, bytes({0x81, 0xc0}));
         return cat(b, bytes({0x01}));
       }(), true},
      {"65 maps nesting through values", [] {
         Bytes b;
         for (int i = 0; i < 65; ++i) b = cat(b, bytes({0x81, 0xc0}));
         return cat(b, bytes({0x01}));
       }(), false},
      {"4096 arrays", cat(repeat(0x91, 4096), bytes({0x01})), false},
  };
  for (const auto& c : cases) EXPECT_EQ(msgpack_walk_whole(c.in), c.ok) << c.name;
}

// depth is where the walked value itself starts. With depth and maximum both 0, an empty array
// passes but one element fails. At UINT64_MAX an empty array still passes, while a one-element
// array is expected to fail because its element cannot lie deeper.
TEST(SkipValue, DepthAndMaximumArePassedByTheCaller) {
  struct Case { Bytes in; std::uint64_t depth; std::uint64_t max_depth; bool ok; };
  const std::vector<Case> cases = {
      {bytes({0x01}), 64, 64, true},         {bytes({0x01}), 65, 64, false},
      {bytes({0x90}), 0, 0, true},           {bytes({0x91, 0x01}), 0, 0, false},
      {bytes({0x91, 0x01}), 63, 64, true},   {bytes({0x91, 0x01}), 64, 64, false},
      {bytes({0x91, 0x01}), UINT64_MAX, UINT64_MAX, false},  // elements cannot lie deeper
      {bytes({0x90}), UINT64_MAX, UINT64_MAX, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(walk(c.in, 1'000'000, c.max_depth, c.depth).ok, c.ok) << c.depth << "/" << c.max_depth;
}

// A start equal to or past the input size fails, including UINT64_MAX, where adding any width
// would wrap.
TEST(SkipValue, PositionAtOrPastTheEndFails) {
  const Bytes in = bytes({0x01, 0x02});
  for (std::uint64_t pos : {std::uint64_t{2}, std::uint64_t{3}, UINT64_MAX})
    EXPECT_FALSE(walk(in, 1'000'000, 64, 0, pos).ok) << pos;
}

}  // namespace
}  // namespace ov::mp
