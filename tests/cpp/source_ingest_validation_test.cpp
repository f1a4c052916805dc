// Source ingestion: the counting byte sink that measures a batch's canonical
// encoding, the checkpoint digest, and the ingestion rules of a batch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "msgpack/writer.hpp"
#include "roundtrip.hpp"

namespace {

using ov::mp::Writer;

// Every kind of write, with lengths on both sides of each header boundary.
void write_sample(Writer& w) {
  w.nil();
  w.boolean(true);
  for (std::uint64_t v : {0ull, 127ull, 128ull, 255ull, 256ull, 65535ull, 65536ull, 0xffffffffull, 0x100000000ull}) w.uint(v);
  for (std::int64_t v : {-1ll, -32ll, -33ll, -128ll, -129ll, -32768ll, -32769ll, -2147483648ll, -2147483649ll}) w.sint(v);
  w.f32(1.5f);
  w.f64(-0.25);
  for (std::size_t n : {0u, 31u, 32u, 255u, 256u, 65535u, 65536u}) w.str(std::string(n, 'x'));
  for (std::size_t n : {0u, 255u, 256u}) w.bin(std::string(n, '\0'));
  for (std::uint64_t n : {0ull, 15ull, 16ull, 65535ull, 65536ull}) {
    w.array_header(n);
    w.map_header(n);
  }
  w.raw("\x93\x01\x02\x03");
}

TEST(SourceIngestCountingSink, CountsTheBytesOfTheOrdinaryWriterAndHoldsNone) {
  Writer plain;
  write_sample(plain);
  auto counting = Writer::counting(SIZE_MAX);
  write_sample(counting);
  EXPECT_FALSE(counting.failed);
  EXPECT_EQ(counting.size(), plain.out.size());
  EXPECT_EQ(plain.size(), plain.out.size());
  EXPECT_TRUE(counting.out.empty());
  EXPECT_EQ(counting.out.capacity(), Writer().out.capacity());  // nothing was ever buffered
}

// At every limit the counting sink takes and refuses exactly the writes that a
// writer capped at that limit takes and refuses: the write that would pass the
// limit is refused whole, and nothing after it is taken.
TEST(SourceIngestCountingSink, RefusesWhereTheCappedWriterRefuses) {
  Writer plain;
  write_sample(plain);
  const std::size_t total = plain.out.size();
  for (std::size_t limit = 0; limit <= total + 1; limit += (limit < 600 || limit + 600 > total) ? 1 : 97) {
    Writer capped(limit);
    write_sample(capped);
    auto counting = Writer::counting(limit);
    write_sample(counting);
    ASSERT_EQ(counting.failed, limit < total) << limit;
    ASSERT_EQ(counting.failed, capped.failed) << limit;
    ASSERT_EQ(counting.over_cap, capped.failed) << limit;
    ASSERT_EQ(counting.size(), capped.out.size()) << limit;
    ASSERT_LE(counting.size(), limit);
    ASSERT_EQ(capped.out, plain.out.substr(0, capped.out.size())) << limit;
    ASSERT_TRUE(counting.out.empty());
  }
}

TEST(SourceIngestCountingSink, AWriteIsTakenWholeOrNotAtAll) {
  auto w = Writer::counting(10);
  w.str("abcdefgh");  // a8 and 8 bytes: 9
  EXPECT_EQ(w.size(), 9u);
  w.uint(300);  // cd 01 2c: would make 12
  EXPECT_TRUE(w.failed);
  EXPECT_TRUE(w.over_cap);
  EXPECT_EQ(w.size(), 9u);
  w.nil();  // nothing is taken after a refusal
  EXPECT_EQ(w.size(), 9u);

  auto exact = Writer::counting(10);
  exact.str("abcdefgh");
  exact.nil();
  EXPECT_FALSE(exact.failed);
  EXPECT_EQ(exact.size(), 10u);

  // A str whose payload does not fit is refused after its header was taken.
  auto payload = Writer::counting(40);
  payload.str(std::string(40, 'y'));  // d9 28 and 40 bytes
  EXPECT_TRUE(payload.over_cap);
  EXPECT_EQ(payload.size(), 2u);
}

// A count too large for a 32-bit header fails the write without being a refusal
// of the limit.
TEST(SourceIngestCountingSink, AHeaderCountTooLargeIsNotTheLimitsRefusal) {
  auto w = Writer::counting(SIZE_MAX);
  w.map_header(std::uint64_t{1} << 32);
  EXPECT_TRUE(w.failed);
  EXPECT_FALSE(w.over_cap);
  Writer plain;
  plain.array_header(std::uint64_t{1} << 32);
  EXPECT_TRUE(plain.failed);
  EXPECT_FALSE(plain.over_cap);
}

// The codec's writer drives a counting sink unchanged.
TEST(SourceIngestCountingSink, MeasuresACanonicalTree) {
  using ov::codec::Ctx, ov::codec::Node, ov::codec::t_json;
  const std::string input = ov::codec::testing::H("83 a1 62 92 01 cb 3f f8 00 00 00 00 00 00 a1 61 c0 a1 63 a3 78 79 7a");
  const auto o = ov::codec::testing::run(t_json, input);
  ASSERT_TRUE(o.ok) << o.error;
  Ctx c;
  Node n;
  ov::mp::Reader r(input);
  ov::mp::Value v;
  ASSERT_TRUE(ov::mp::decode_value(r, v, c.err));
  ASSERT_TRUE(ov::codec::read(t_json, v, n, c));
  auto counting = Writer::counting(o.bytes.size());
  ov::codec::write(counting, n);
  EXPECT_FALSE(counting.failed);
  EXPECT_EQ(counting.size(), o.bytes.size());
  auto short_by_one = Writer::counting(o.bytes.size() - 1);
  ov::codec::write(short_by_one, n);
  EXPECT_TRUE(short_by_one.over_cap);
}

}  // namespace
