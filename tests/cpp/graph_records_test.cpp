// Records that graph requests share with other domains.
#include <gtest/gtest.h>

#include "protocol/graph/graph.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;

// Every accepted input must come back as the one canonical map: a map with all fields, the
// sequence form, or a map keyed partly by field index. Each input outside the rules must produce
// exactly the error text listed.
TEST(PathEdge, MapAndSequenceForms) {
  const std::string canonical = "83" + s("relationship") + s("a") + s("min_hops") + "01" + s("max_hops") + "03";
  // Hop values of 256 and -1 are refused as not fitting an unsigned 8-bit field. A minimum above
  // the maximum is accepted and kept as given, as the case yielding min_hops 4 and max_hops 2
  // shows.
  const Case cases[] = {
      {"83" + s("relationship") + s("a") + s("min_hops") + "01" + s("max_hops") + "03", canonical},
      {"93" + s("a") + "0103", canonical},
      {"83" + s("max_hops") + "03" + "00" + s("a") + "cc01" + "01", canonical},  // keys by name and index
      {"92" + s("a") + "01", "error: invalid length 2, expected struct PathEdge with 3 elements"},
      {"94" + s("a") + "010304", "error: invalid length 4, expected 3 elements in sequence"},
      {"93" + s("a") + "cd010003", "error: invalid value: integer `256`, expected u8"},
      {"93" + s("a") + "01ff", "error: invalid value: integer `-1`, expected u8"},
      {"93" + s("a") + "0402", "83" + s("relationship") + s("a") + s("min_hops") + "04" + s("max_hops") + "02"},
      {"81" + s("hops") + "01",
       "error: unknown field `hops`, expected one of `relationship`, `min_hops`, `max_hops`"},
      {"8103c0", "error: invalid value: integer `3`, expected field index 0 <= i < 3"},
      {"81" + s("relationship") + s("a"), "error: missing field `min_hops`"},
      {s("a"), "error: invalid type: string \"a\", expected struct PathEdge"},
  };
  // The input is streamed on failure, so a failing row can be told apart from the others in the
  // table.
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::graph::t_path_edge, c.in), c.out) << c.in;
}

// The value field is carried as a nested value, and a map inside it comes back with its keys
// reordered, b then a becoming a then b. A binary value is refused because it is not
// JSON-compatible.
TEST(EdgePropertyEquals, ValueIsAJsonCompatibleValue) {
  const Case cases[] = {
      {"82" + s("property") + s("p") + s("value") + s("x"), "82" + s("property") + s("p") + s("value") + s("x")},
      {"92" + s("p") + "82" + s("b") + "01" + s("a") + "02",
       "82" + s("property") + s("p") + s("value") + "82" + s("a") + "02" + s("b") + "01"},
      {"92" + s("p") + "c4" "0100", "error: invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys"},
      {"91" + s("p"), "error: invalid length 1, expected struct EdgePropertyEquals with 2 elements"},
      {"81" + s("name") + "c0", "error: unknown field `name`, expected `property` or `value`"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::graph::t_edge_property_equals, c.in), c.out) << c.in;
}

// ObjectRef has one field, so a field-index key of 1 is already out of range. The same key given
// twice is refused rather than letting the last one win.
TEST(ObjectRef, MapOrOneElementSequence) {
  const std::string canonical = "81" + s("id") + s("x");
  const Case cases[] = {
      {"81" + s("id") + s("x"), canonical},
      {"91" + s("x"), canonical},
      {"8100c4" "0178", canonical},
      {"90", "error: invalid length 0, expected struct ObjectRef with 1 element"},
      {"92" + s("x") + s("y"), "error: invalid length 2, expected 1 element in sequence"},
      {"82" + s("id") + s("x") + s("kind") + s("y"), "error: unknown field `kind`, expected `id`"},
      {"8101c0", "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      {"82" + s("id") + s("x") + s("id") + s("y"), "error: duplicate field `id`"},
      {"80", "error: missing field `id`"},
      {s("x"), "error: invalid type: string \"x\", expected struct ObjectRef"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::graph::t_object_ref, c.in), c.out) << c.in;
}

TEST(TextPairList, PairsAreTwoElementArrays) {
  // Sixteen identical pairs, built in a loop, must come back byte for byte unchanged.
  std::string sixteen = "dc0010";
  for (int k = 0; k < 16; ++k) sixteen += "92" + s("a") + s("b");
  // Each pair must be an array of exactly two texts; one element and three elements give different
  // error texts, and a null in place of the list is refused.
  const Case cases[] = {
      {"90", "90"},
      {"91" "92" + s("a") + s("b"), "91" "92" + s("a") + s("b")},
      {sixteen, sixteen},
      {"9191" + s("a"), "error: invalid length 1, expected a tuple of size 2"},
      {"9193" + s("a") + s("b") + s("c"), "error: invalid length 3, expected 2 elements in sequence"},
      {"c0", "error: invalid type: unit value, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::graph::t_text_pair_list, c.in), c.out) << c.in;
}

}  // namespace
