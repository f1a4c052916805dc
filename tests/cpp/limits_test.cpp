// Limits at their edges where no other test holds them, and hostile declared
// lengths: a container's count proves nothing, so the room decoding keeps for
// items, summed over every container however deep the nesting, stays within
// twice the bytes of the input (room reserved up front is capped by the bytes
// present; growth past it follows the items actually read).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "engine/authority/authority.hpp"
#include "msgpack/error.hpp"
#include "protocol/method.hpp"

namespace {

using ov::codec::testing::H;
using ov::mp::Value;

constexpr std::string_view kPrefix = "request frame does not decode as a typed Request: ";
const std::string kEnvelope = H("a2 69 64 01 a5 67 72 61 70 68 a1 67 aa") + "auth_token" + H("a1 74 a8") + "agent_id" + H("c0");

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t k = 0; k < n; ++k) out += s;
  return out;
}

// The item slots held by a decoded tree: its vectors' capacities summed.
std::size_t total_capacity(const Value& v) {
  std::size_t sum = v.items.capacity();
  for (const Value& item : v.items) sum += total_capacity(item);
  return sum;
}

struct Inflated {
  const char* name;
  std::string header;  // one container declaring far more items than follow
  std::size_t levels;  // nested this many times
};

const std::vector<Inflated> kInflated = {
    {"array 16, one level", H("dc ff ff"), 1},
    {"array 32, one level", H("dd ff ff ff ff"), 1},
    {"array 16, 64 levels", H("dc ff ff"), 64},
    {"array 32, 1000 levels", H("dd 7f ff ff ff"), 1000},
    {"map 16, 1000 levels (each key a map)", H("de ff ff"), 1000},
    {"map 32, 1000 levels", H("df ff ff ff ff"), 1000},
    {"fixarray 15, 1000 levels", H("9f"), 1000},
};

// The nested headers, then 1,000 one-byte items: every level is still open
// when the input ends.
std::string inflated(const Inflated& c) { return repeat(c.header, c.levels) + std::string(1'000, '\0'); }

TEST(LimitsDeclaredLength, DecodingKeepsRoomOnlyForBytesPresent) {
  for (const Inflated& c : kInflated) {
    const std::string input = inflated(c);
    ov::mp::Reader r(input);
    Value v;
    ov::mp::Err e;
    EXPECT_FALSE(ov::mp::decode_value(r, v, e)) << c.name;
    EXPECT_EQ(e.text, ov::mp::kMarkerEof) << c.name;
    EXPECT_LE(total_capacity(v), 2 * input.size()) << c.name;
  }
}

TEST(LimitsDeclaredLength, RequestFrameRefusesAtTheEndOfInput) {
  for (const Inflated& c : kInflated) {
    const std::string frame = H("85") + kEnvelope + H("a1 78") + inflated(c);
    std::string out, error;
    EXPECT_FALSE(ov::protocol::canonical_request_body(frame, out, error)) << c.name;
    EXPECT_EQ(error, std::string(kPrefix) + std::string(ov::mp::kMarkerEof)) << c.name;
  }
}

// The row policy of a node blob reads one value of at most 1,000,000 items
// (every value counts one, the map and its keys included).
std::string blob_with_items(std::size_t items) {
  // {"_owner": "a", "x": [0, ...]}: the map, two keys, "a", the array: 5 items.
  const std::size_t elements = items - 5;
  std::string array = H("dd");
  for (int shift = 24; shift >= 0; shift -= 8) array.push_back(static_cast<char>((elements >> shift) & 0xff));
  return H("82 a6") + "_owner" + H("a1 61 a1 78") + array + std::string(elements, '\0');
}

TEST(LimitsRowPolicy, ItemBudgetAtItsEdge) {
  struct Case {
    std::size_t items;
    bool read;
  };
  for (const Case& c : std::vector<Case>{{1'000'000, true}, {1'000'001, false}}) {
    const ov::engine::RowPolicy policy = ov::engine::read_row_policy(blob_with_items(c.items));
    EXPECT_EQ(policy.owner.has_value(), c.read) << c.items;
    EXPECT_EQ(policy.has_reserved_keys, c.read) << c.items;
  }
}

}  // namespace
