// The exact conversions between 32-bit float bits and doubles that keep NaNs.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "msgpack/value.hpp"

namespace {

using ov::mp::double_to_f32_bits;
using ov::mp::f32_bits_to_double;

TEST(FloatBits, ThirtyTwoBitValuesComeBackUnchanged) {
  const std::uint32_t cases[] = {
      0x00000000, 0x80000000, 0x3f800000, 0x00000001, 0x807fffff, 0x7f7fffff,  // zeros, normals, subnormals
      0x7f800000, 0xff800000,                                                  // infinities
      0x7fc00000, 0xffc00123, 0x7fffffff,                                      // quiet NaNs with payloads
      0x7f800001, 0xffbfffff, 0x7fa00000,                                      // signalling NaNs
  };
  for (const std::uint32_t bits : cases) EXPECT_EQ(double_to_f32_bits(f32_bits_to_double(bits)), bits) << std::hex << bits;
}

TEST(FloatBits, DoublesNarrowToTheNearestSingle) {
  struct Case { std::uint64_t in; std::uint32_t out; };
  const Case cases[] = {
      {std::bit_cast<std::uint64_t>(0.1), 0x3dcccccd},
      {std::bit_cast<std::uint64_t>(1e39), 0x7f800000},
      {std::bit_cast<std::uint64_t>(-1e300), 0xff800000},                // far past the range: infinity
      {std::bit_cast<std::uint64_t>(0x1.fffffe8p127), 0x7f7fffff},       // past the largest single, below halfway
      {std::bit_cast<std::uint64_t>(-0x1.fffffefffffffp127), 0xff7fffff},
      {std::bit_cast<std::uint64_t>(0x1.ffffffp127), 0x7f800000},        // halfway to 2^128 rounds to even: infinity
      {std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()), 0xff800000},
      {0x7ff8000000000000ull, 0x7fc00000},  // quiet NaN
      {0xfff4000000000000ull, 0xffa00000},  // signalling NaN with a payload the single can hold
      {0x7ff0000000000001ull, 0x7fc00000},  // signalling NaN whose payload falls away: quiet, not infinite
  };
  for (const Case& c : cases) EXPECT_EQ(double_to_f32_bits(std::bit_cast<double>(c.in)), c.out) << std::hex << c.in;
}

}  // namespace
