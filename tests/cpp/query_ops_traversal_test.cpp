// Traversal, expansion, propagation and time-travel operators, with edge
// directions, time axes and propagation models.
#include <gtest/gtest.h>

#include "case_helpers.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

// As in the other operator tests, op names the variant and takes its body.
constexpr auto& op = ov::test::one;

// rel, min and max are all required. A body by name in any order, by numeric key (0 rel, 1 min, 2
// max) or by position comes back in name order. min is not checked against max: 3 then 1 is kept
// as given. Both are unsigned counts, so -1 and true are refused. A numeric key in a wider integer
// form is refused as a field identifier.
TEST(QueryOpTraverse, Fields) {
  const std::string canonical = op("Traverse", "83" + s("rel") + s("r") + s("min") + "01" + s("max") + "03");
  const Case cases[] = {
      {canonical, canonical},
      // Any key order, a further key with a sequence value: three fields in position order.
      {op("Traverse", "84" + s("max") + "03" + s("x") + "920102" + s("min") + "01" + s("rel") + s("r")), canonical},
      {op("Traverse", "83" "00" + s("r") + "0101" "0203"), canonical},
      {op("Traverse", "84" "00" + s("r") + "0101" "0203" "07" + s("y")), canonical},  // key 7 skipped
      {op("Traverse", "93" + s("r") + "0103"), canonical},
      {op("Traverse", "93" + s("r") + "0301"), op("Traverse", "83" + s("rel") + s("r") + s("min") + "03" + s("max") + "01")},
      {op("Traverse", "82" + s("min") + "01" + s("max") + "03"), "error: missing field `rel`"},
      {op("Traverse", "82" + s("rel") + s("r") + s("min") + "01"), "error: missing field `max`"},
      {op("Traverse", "82" + s("rel") + s("r") + s("rel") + "05"), "error: duplicate field `rel`"},
      {op("Traverse", "81cd0001" "01"), "error: invalid type: integer `1`, expected field identifier"},
      {op("Traverse", "83" + s("rel") + s("r") + s("min") + "ff" + s("max") + "03"),
       "error: invalid value: integer `-1`, expected usize"},
      {op("Traverse", "83" + s("rel") + s("r") + s("min") + "c3" + s("max") + "03"),
       "error: invalid type: boolean `true`, expected usize"},
      {op("Traverse", "92" + s("r") + "01"), "error: invalid length 2, expected struct variant Op::Traverse with 3 elements"},
      {op("Traverse", "94" + s("r") + "010304"), "error: invalid length 4, expected 3 elements in sequence"},
  };
  check(q::t_op, cases);
}

// rel is optional: absent and nil both decode to none, which the canonical form writes as an
// explicit nil. The other four fields are required, and a positional body needs all five elements,
// with nil as the first. A repeated rel is refused even when its first value is nil. A missing dir
// is reported ahead of the other fields. dir is Out, In or Both at indices 0 to 2, as the index-1
// case decoding to In shows.
TEST(QueryOpExpand, OptionalRelationAndDirection) {
  // Expand without relation, direction In, hops 1 to 3, no predicates, byte for byte.
  const std::string canonical =
      "81a6457870616e6485a372656cc0a3646972a2496ea36d696e01a36d617803aa656467655f707265647390";
  auto body = [](const std::string& dir) {
    // Builds a keyed body without rel and varies only the direction, so each spelling of In can be
    // compared with canonical.
    return op("Expand", "84" + s("dir") + dir + s("min") + "01" + s("max") + "03" + s("edge_preds") + "90");
  };
  const Case cases[] = {
      {canonical, canonical},
      {body(s("In")), canonical},                                        // `rel` absent is none
      {op("Expand", "95c0" + s("In") + "010390"), canonical},            // nil first element
      {op("Expand", "85" + s("rel") + "c0" + s("dir") + s("In") + s("min") + "01" + s("max") + "03" + s("edge_preds") + "90"),
       canonical},
      {op("Expand", "95" + s("r") + s("Out") + "000090"),
       op("Expand", "85" + s("rel") + s("r") + s("dir") + s("Out") + s("min") + "00" + s("max") + "00" + s("edge_preds") + "90")},
      {op("Expand", "82" + s("rel") + "c0" + s("rel") + s("r")), "error: duplicate field `rel`"},
      {op("Expand", "81" + s("rel") + s("r")), "error: missing field `dir`"},
      {op("Expand", "94c0" + s("In") + "0103"), "error: invalid length 4, expected struct variant Op::Expand with 5 elements"},
      {op("Expand", "96c0" + s("In") + "01039000"), "error: invalid length 6, expected 5 elements in sequence"},
      {op("Expand", "95c0" + s("In") + "0103" + "80"), "error: invalid type: map, expected a sequence"},
      // The direction: text, one-entry map to nil or an empty map, or the index.
      {body("81" + s("In") + "c0"), canonical},
      {body("81" + s("In") + "80"), canonical},
      {body("8101c0"), canonical},
      {body("81c402496e" "c0"), canonical},
      {body("81" + s("In") + "00"), "error: invalid type: integer `0`, expected unit"},
      {body("81" + s("In") + "90"), "error: invalid type: sequence, expected unit"},
      {body(s("in")), "error: unknown variant `in`, expected one of `Out`, `In`, `Both`"},
      {body("8103c0"), "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {body("01"), "error: invalid type: integer `1`, expected string or map"},
      {body("82" + s("In") + "c0" + s("Out") + "c0"), "error: invalid value: map, expected map with a single key"},
      {body("81ffc0"), "error: invalid type: integer `-1`, expected variant identifier"},
  };
  check(q::t_op, cases);
}

TEST(QueryOpPropagate, ModelAndTransmission) {
  // Builds all six keyed fields in canonical order, with rel nil, dir Both and hops 2, leaving
  // model and the transmission to vary.
  auto body = [](const std::string& model, const std::string& t) {
    return op("Propagate", "86" + s("model") + model + s("rel") + "c0" + s("dir") + s("Both") + s("edge_preds") + "90" +
                               s("hops") + "02" + s("default_transmission") + t);
  };
  const std::string half = "cb3fe0000000000000";
  // The keyed cascade body in canonical order, samples before seed.
  const std::string cascade = "81" + s("cascade") + "82" + s("samples") + "64" + s("seed") + "07";
  // model is noisy_or (index 0), a unit variant, or cascade (index 1), a struct variant with
  // samples and seed. noisy_or takes the usual unit spellings. cascade needs a map or a
  // two-element sequence and refuses a bare name or nil. In cascade, numeric key 0 names samples
  // and 1 names seed, which is why the index case comes back as samples 7 and seed 100. samples
  // must fit u32 and seed u64. default_transmission is f64, so an integer 1 widens to 1.0 and a
  // single negative infinity widens to a double.
  const Case cases[] = {
      {body(s("noisy_or"), half), body(s("noisy_or"), half)},
      {body("81" + s("noisy_or") + "c0", half), body(s("noisy_or"), half)},
      {body("81" + s("noisy_or") + "80", half), body(s("noisy_or"), half)},
      {body("8100c0", half), body(s("noisy_or"), half)},
      // cascade with samples 100 and seed 7, byte for byte.
      {body(cascade, half), body("81a763617363616465" "82a773616d706c657364a47365656407", half)},
      {body("81" + s("cascade") + "926407", half), body(cascade, half)},
      {body("8101" "82" "0164" "0007", half), body("81" + s("cascade") + "82" + s("samples") + "07" + s("seed") + "64", half)},
      {op("Propagate", "96" + s("noisy_or") + s("r") + s("Out") + "90" "05" "01"),
       op("Propagate", "86" + s("model") + s("noisy_or") + s("rel") + s("r") + s("dir") + s("Out") + s("edge_preds") +
                           "90" + s("hops") + "05" + s("default_transmission") + "cb3ff0000000000000")},
      // Non-finite transmissions are kept bit for bit.
      {body(s("noisy_or"), "cb7ff8000000000001"), body(s("noisy_or"), "cb7ff8000000000001")},
      {body(s("noisy_or"), "caff800000"), body(s("noisy_or"), "cbfff0000000000000")},
      {body(s("noisy_or"), s("x")), "error: invalid type: string \"x\", expected f64"},
      {body("81" + s("noisy_or") + "01", half), "error: invalid type: integer `1`, expected unit"},
      {body(s("cascade"), half), "error: invalid type: unit variant, expected struct variant"},
      {body("81" + s("cascade") + "c0", half), "error: invalid type: unit value, expected struct variant"},
      {body("81" + s("Cascade") + "80", half), "error: unknown variant `Cascade`, expected `noisy_or` or `cascade`"},
      {body("8102c0", half), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {body("81" + s("cascade") + "9164", half),
       "error: invalid length 1, expected struct variant PropagateModel::Cascade with 2 elements"},
      {body("81" + s("cascade") + "93640708", half), "error: invalid length 3, expected 2 elements in sequence"},
      {body("81" + s("cascade") + "81" + s("samples") + "64", half), "error: missing field `seed`"},
      {body("81" + s("cascade") + "82" + s("seed") + "07" + s("seed") + "07", half), "error: duplicate field `seed`"},
      {body("81" + s("cascade") + "92cf000000010000000007", half), "error: invalid value: integer `4294967296`, expected u32"},
      {body("81" + s("cascade") + "9264ff", half), "error: invalid value: integer `-1`, expected u64"},
      {body("81" + s("cascade") + "92c307", half), "error: invalid type: boolean `true`, expected u32"},
      {body("80", half), "error: invalid value: map, expected map with a single key"},
      {body("07", half), "error: invalid type: integer `7`, expected string or map"},
      {op("Propagate", "82" + s("hops") + "01" + s("rel") + "c0"), "error: missing field `model`"},
      // Lacking both `model` and `hops`: the first in declaration order is named.
      {op("Propagate", "84" + s("dir") + s("In") + s("edge_preds") + "90" + s("default_transmission") + "01" + s("rel") + "c0"),
       "error: missing field `model`"},
      {op("Propagate", "84" + s("model") + s("noisy_or") + s("dir") + s("In") + s("edge_preds") + "90" +
                           s("default_transmission") + "01"),
       "error: missing field `hops`"},
      // A repeated key fails before its value is read, the first value nil or not.
      {op("Propagate", "82" + s("rel") + "c0" + s("rel") + "05"), "error: duplicate field `rel`"},
      {op("Propagate", "82" + s("model") + s("noisy_or") + "00" + "05"), "error: duplicate field `model`"},
      {op("Propagate", "85" + s("model") + s("noisy_or") + s("dir") + s("In") + s("edge_preds") + "90" + s("hops") + "01" +
                           s("note") + "01"),
       "error: missing field `default_transmission`"},
      {op("Propagate", "95" + s("noisy_or") + "c0" + s("In") + "9001"),
       "error: invalid length 5, expected struct variant Op::Propagate with 6 elements"},
      {op("Propagate", "97" + s("noisy_or") + "c0" + s("In") + "900101c0"),
       "error: invalid length 7, expected 6 elements in sequence"},
  };
  check(q::t_op, cases);
}

TEST(QueryOpAsOf, TimeAndAxis) {
  // ts 1.5 on the valid-time axis, byte for byte.
  const std::string valid = "81a441734f6682a27473cb3ff8000000000000a461786973a556616c6964";
  auto as_of = [](const std::string& ts, const std::string& axis) {
    return op("AsOf", "82" + s("ts") + ts + s("axis") + axis);
  };
  const Case cases[] = {
      {valid, valid},
      {op("AsOf", "92cb3ff8000000000000" + s("Valid")), valid},
      {as_of("05", s("Transaction")), as_of("cb4014000000000000", s("Transaction"))},
      {as_of("d0fb", "8101c0"), as_of("cbc014000000000000", s("Transaction"))},
      {as_of("ca3fc00000", "81" + s("Valid") + "80"), valid},
      {as_of("05", s("transaction")), "error: unknown variant `transaction`, expected `Valid` or `Transaction`"},
      {as_of("05", "8102c0"), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {as_of("05", "81" + s("Valid") + "c3"), "error: invalid type: boolean `true`, expected unit"},
      {as_of(s("now"), s("Valid")), "error: invalid type: string \"now\", expected f64"},
      {op("AsOf", "81" + s("axis") + s("Valid")), "error: missing field `ts`"},
      {op("AsOf", "80"), "error: missing field `ts`"},
      {op("AsOf", "8100" "05"), "error: missing field `axis`"},
      {op("AsOf", "9105"), "error: invalid length 1, expected struct variant Op::AsOf with 2 elements"},
      {op("AsOf", "9305" + s("Valid") + "c0"), "error: invalid length 3, expected 2 elements in sequence"},
  };
  check(q::t_op, cases);
}

// The edge direction decoded on its own is written back as a bare name. An index is accepted with
// an empty map or nil value and in some integer forms, such as 2 giving Both, but refused in
// another. A bare byte string is refused. A map value under a unit variant fails. A byte-string
// name that is not valid UTF-8 is reported as an unknown variant rather than refused as bytes.
TEST(QueryEdgeDirection, NamesWrittenBare) {
  const Case cases[] = {
      {s("Out"), s("Out")},
      {"8102c0", s("Both")},
      {"81cc0080", s("Out")},
      {"c403" "4f7574", "error: invalid type: byte array, expected string or map"},
      {"81cf0000000000000002c0", s("Both")},
      {"81cd0002c0", "error: invalid type: integer `2`, expected variant identifier"},
      {"81" + s("Both") + "81" + s("x") + "c0", "error: invalid type: map, expected unit"},
      {"81c401ff" "c0", "error: unknown variant `\xef\xbf\xbd`, expected one of `Out`, `In`, `Both`"},
  };
  check(q::t_edge_direction, cases);
}

}  // namespace
