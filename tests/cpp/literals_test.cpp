// Canonical forms of the query algebra's literal values, UQL parameter values
// (whose lists hold those literals), the tensor slice ranges, and Finality.
#include <gtest/gtest.h>

#include "codec/codec.hpp"
#include "protocol/common/finality.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::roundtrip;
using Case = ov::test::Case;

// An externally tagged enum: each value is a one-entry map from variant name to payload, so a bare
// variant name is refused. An integer payload for Num, such as fixint 02, comes back as a float64
// (cb marker).
TEST(LiteralValue, CanonicalForms) {
  const Case cases[] = {
      {"81a3537472a161", "81a3537472a161"},                              // Str "a"
      {"81a34e756dcb4000000000000000", "81a34e756dcb4000000000000000"},  // Num 2.0
      {"81a34e756d02", "81a34e756dcb4000000000000000"},                  // an integer is read as a float
      {"81a4426f6f6cc3", "81a4426f6f6cc3"},                              // Bool true
      {"a3537472", "error: invalid type: unit variant, expected newtype variant"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"81a3537472c3", "error: invalid type: boolean `true`, expected a string"},
      {"81a3537472a161", "81a3537472a161"},
      {"81a3466f6fc0", "error: unknown variant `Foo`, expected one of `Str`, `Num`, `Bool`"},
  };
  // roundtrip reads k.in against the type and writes it back, giving the canonical bytes or the
  // error text; streaming k.in makes a failing case name its input.
  for (const Case& k : cases) EXPECT_EQ(roundtrip(ov::protocol::query::t_literal_value, k.in), k.out) << k.in;
}

// Vector elements are written as float32: a float64 1.0 (cb 3ff0...) comes back as ca 3f800000,
// while an empty vector (90) stays as given.
TEST(UqlValue, CanonicalForms) {
  const Case cases[] = {
      {"81a6566563746f7291ca3f800000", "81a6566563746f7291ca3f800000"},  // Vector [1.0]
      {"81a6566563746f7291cb3ff0000000000000", "81a6566563746f7291ca3f800000"},
      {"81a6566563746f7290", "81a6566563746f7290"},
      {"81a44c69737492" "81a4426f6f6cc2" "81a3537472a178",
       "81a44c69737492" "81a4426f6f6cc2" "81a3537472a178"},  // List [false, "x"]
      {"81a34e756dcb4000000000000000", "81a34e756dcb4000000000000000"},
  };
  for (const Case& k : cases) EXPECT_EQ(roundtrip(ov::protocol::query_lang::t_uql_value, k.in), k.out) << k.in;
}

// The integer 1 under limit also comes back as the float64 1.0 (cb 3ff0...), as Num does in
// LiteralValue.
TEST(UqlValueMap, NamesInAscendingOrder) {
  // {"limit": Num 1.0, "label": Str "a"} is written with "label" first.
  EXPECT_EQ(roundtrip(ov::protocol::query_lang::t_uql_value_map, "82a56c696d697481a34e756d01a56c6162656c81a3537472a161"),
            "82a56c6162656c81a3537472a161a56c696d697481a34e756dcb3ff0000000000000");
}

// Each bound is written in its smallest unsigned form: a uint64 3 (cf...03) becomes fixint 03, and
// 300 keeps uint16 cd012c. Fixint ff is -1 and is refused as usize.
TEST(SliceRange, PairOfUnsignedIntegers) {
  // The ranges of a tensor slice: pairs of unsigned integers ("usize").
  const auto slice = [](const std::string& range) { return "81a5536c69636581a672616e676573" "91" + range; };
  const Case cases[] = {
      {slice("9203cd012c"), slice("9203cd012c")},
      {slice("920000"), slice("920000")},
      {slice("92cf0000000000000003cd012c"), slice("9203cd012c")},
      {slice("9103"), "error: invalid length 1, expected a tuple of size 2"},
      {slice("93000000"), "error: invalid length 3, expected 2 elements in sequence"},
      {slice("92ff00"), "error: invalid value: integer `-1`, expected usize"},
      {slice("80"), "error: invalid type: map, expected a tuple of size 2"},
  };
  for (const Case& k : cases) EXPECT_EQ(roundtrip(ov::protocol::query::t_tensor_op_kind, k.in), k.out) << k.in;
}

// Every accepted form comes back as the bare name: a one-entry map from name, or from index 1, to
// nil or an empty map. Index 2 lies outside the two variants.
TEST(Finality, TextOrOneEntryMap) {
  // Only the kind and the enum table are set; the other fields are null, zero or empty.
  const ov::codec::Type t{ov::codec::K::Enum, nullptr, 0, {}, nullptr, &ov::protocol::kFinality};
  const std::string provisional = "b3696e636c7564655f70726f766973696f6e616c";
  const Case cases[] = {
      {"b3696e636c7564655f70726f766973696f6e616c", "b3696e636c7564655f70726f766973696f6e616c"},
      {"81b3696e636c7564655f70726f766973696f6e616cc0", "b3696e636c7564655f70726f766973696f6e616c"},
      {"81b3696e636c7564655f70726f766973696f6e616c80", "b3696e636c7564655f70726f766973696f6e616c"},
      {"81b3696e636c7564655f70726f766973696f6e616c01", "error: invalid type: integer `1`, expected unit"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"00", "error: invalid type: integer `0`, expected string or map"},
      {"8102c0", "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"8101c0", "b3696e636c7564655f70726f766973696f6e616c"},
  };
  for (const Case& k : cases) EXPECT_EQ(roundtrip(t, k.in), k.out) << k.in;
}

}  // namespace
