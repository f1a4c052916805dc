// The canonical writer refuses a count that its 32-bit headers cannot hold,
// instead of writing a wrong header.
#include <gtest/gtest.h>

#include <cstdint>

#include "msgpack/writer.hpp"

namespace {

TEST(Writer, CountsBeyondThirtyTwoBitsFailTheWrite) {
  using ov::mp::Writer;
  const std::uint64_t too_many = std::uint64_t{1} << 32;
  const auto fails = [](void (*write)(Writer&, std::uint64_t), std::uint64_t n) {
    Writer w;
    write(w, n);
    return w.failed;
  };
  const auto array = [](Writer& w, std::uint64_t n) { w.array_header(n); };
  const auto map = [](Writer& w, std::uint64_t n) { w.map_header(n); };
  EXPECT_TRUE(fails(array, too_many));
  EXPECT_TRUE(fails(map, too_many));
  EXPECT_FALSE(fails(array, too_many - 1));
  EXPECT_FALSE(fails(map, too_many - 1));

  Writer w;
  w.map_header(too_many - 1);
  EXPECT_EQ(w.out, std::string("\xdf\xff\xff\xff\xff", 5));
}

}  // namespace
