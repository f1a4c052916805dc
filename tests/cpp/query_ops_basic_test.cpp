// Scan, filter, limit and projection operators.
#include <gtest/gtest.h>

#include "case_helpers.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;
namespace q = ov::protocol::query;

// op is bound by reference to the shared ov::test::one helper, so every case below is written as
// op(variant name, body).
constexpr auto& op = ov::test::one;

// Operator cases.
void check(std::span<const Case> cases) { ov::test::check(q::t_op, cases); }

// Every accepted spelling of a Scan with label a must come back as the one form scan_a: by name,
// by position, with an extra ignored key, or with the key or the value given as bytes that are
// valid UTF-8. The rest pin each refusal. A byte string that is not valid UTF-8 fails as an
// invalid value, not as an invalid type.
TEST(QueryOpScan, Label) {
  const std::string scan_a = op("Scan", "81" + s("label") + s("a"));
  const Case cases[] = {
      // The empty label, byte for byte.
      {op("Scan", "81" + s("label") + "a0"), "81a45363616e81a56c6162656ca0"},
      {op("Scan", "8100" + s("a")), scan_a},
      {op("Scan", "91" + s("a")), scan_a},
      {op("Scan", "82" + s("label") + s("a") + s("note") + "93010203"), scan_a},
      {op("Scan", "81c4056c6162656c" + s("a")), scan_a},  // key as a byte string
      {op("Scan", "81" + s("label") + "c40161"), scan_a},  // a byte string of valid UTF-8 is text
      {op("Scan", "80"), "error: missing field `label`"},
      {op("Scan", "82" + s("label") + s("a") + s("label") + "05"), "error: duplicate field `label`"},
      {op("Scan", "90"), "error: invalid length 0, expected struct variant Op::Scan with 1 element"},
      {op("Scan", "92" + s("a") + s("b")), "error: invalid length 2, expected 1 element in sequence"},
      {op("Scan", "81" + s("label") + "05"), "error: invalid type: integer `5`, expected a string"},
      {op("Scan", "81" + s("label") + "c401ff"), "error: invalid value: byte array, expected a string"},
      {op("Scan", "81" + s("label") + "c0"), "error: invalid type: unit value, expected a string"},
  };
  check(cases);
}

// ScanAll has no fields, so an empty map, an empty sequence and maps holding only unknown keys all
// collapse to the same bytes. A sequence with two elements is still refused by its length.
TEST(QueryOpScanAll, EmptyBody) {
  const std::string empty = "81a75363616e416c6c80";
  const Case cases[] = {
      {op("ScanAll", "80"), empty},
      {op("ScanAll", "90"), empty},
      {op("ScanAll", "82" + s("label") + s("a") + s("x") + "80"), empty},
      {op("ScanAll", "8100" + s("a")), empty},
      {op("ScanAll", "92" "0101"), "error: invalid length 2, expected 0 elements in sequence"},
  };
  check(cases);
}

// The count k takes any non-negative integer up to the 64-bit maximum and is written back in its
// smallest form, whether it arrived wide or signed. Negative values, floats (even a whole 1.0),
// text and nil are each refused with their own message.
TEST(QueryOpLimit, UnsignedCount) {
  auto limit = [](const std::string& k) { return op("Limit", "81" + s("k") + k); };
  const Case cases[] = {
      {limit("00"), limit("00")},
      {limit("cfffffffffffffffff"), limit("cfffffffffffffffff")},
      {limit("cd012c"), limit("cd012c")},
      {limit("cf000000000000012c"), limit("cd012c")},  // written in its smallest form
      {limit("d005"), limit("05")},                    // a non-negative signed integer
      {limit("d3000000000000012c"), limit("cd012c")},
      {op("Limit", "91cc80"), limit("cc80")},
      {limit("ff"), "error: invalid value: integer `-1`, expected usize"},
      {limit("d3ffffffffffffff00"), "error: invalid value: integer `-256`, expected usize"},
      {limit("cb3ff8000000000000"), "error: invalid type: floating point `1.5`, expected usize"},
      {limit("ca3f800000"), "error: invalid type: floating point `1.0`, expected usize"},
      {limit(s("5")), "error: invalid type: string \"5\", expected usize"},
      {limit("c0"), "error: invalid type: unit value, expected usize"},
      {op("Limit", "80"), "error: missing field `k`"},
      {op("Limit", "90"), "error: invalid length 0, expected struct variant Op::Limit with 1 element"},
      {op("Limit", "920102"), "error: invalid length 2, expected 1 element in sequence"},
  };
  check(cases);
}

TEST(QueryOpFilter, PredicateList) {
  auto filter = [](const std::string& preds) { return op("Filter", "81" + s("preds") + preds); };
  // The keyed IsNull predicate on prop k, which is the form a predicate comes back in.
  const std::string is_null_k = "81" + s("IsNull") + "81" + s("prop") + s("k");
  // preds must be a sequence, and each element is decoded as a predicate and rewritten in keyed
  // form, as the positional IsNull shows. The first element that is neither string nor map stops
  // decoding, so the trailing nil in the failing case is never reached.
  const Case cases[] = {
      {filter("90"), "81a646696c74657281a5707265647390"},
      {filter("92" + is_null_k + is_null_k), filter("92" + is_null_k + is_null_k)},
      {op("Filter", "91" "91" "8106" "91" + s("k")), filter("91" + is_null_k)},
      {filter("80"), "error: invalid type: map, expected a sequence"},
      {filter("93" + is_null_k + "05" + "c0"), "error: invalid type: integer `5`, expected string or map"},
      {op("Filter", "80"), "error: missing field `preds`"},
      {op("Filter", "90"), "error: invalid length 0, expected struct variant Op::Filter with 1 element"},
  };
  check(cases);
}

TEST(QueryOpProject, ChannelNames) {
  auto project = [](const std::string& channels) { return op("Project", "81" + s("channels") + channels); };
  // channels keeps its order and any repeats. A byte-string name that is valid UTF-8 becomes text.
  // A non-string element or a value that is not a sequence is refused.
  const Case cases[] = {
      {project("90"), project("90")},
      {project("92" + s("a") + s("a")), project("92" + s("a") + s("a"))},  // a repeated name stays
      {project("92" + s("b") + "c40161"), project("92" + s("b") + s("a"))},
      {project("92" + s("a") + "01"), "error: invalid type: integer `1`, expected a string"},
      {project(s("a")), "error: invalid type: string \"a\", expected a sequence"},
      {op("Project", "90"), "error: invalid length 0, expected struct variant Op::Project with 1 element"},
      {op("Project", "92" "90" "90"), "error: invalid length 2, expected 1 element in sequence"},
  };
  check(cases);
}

}  // namespace
