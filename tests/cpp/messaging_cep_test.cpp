// Complex-event subscriptions read and written as typed request operations; the
// complex-event pattern records of the query algebra's `Cep` operator and the
// record window of decision requests, read and written on their own.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/method.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::check_methods;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace q = ov::protocol::query;

// Each wrapper fixes the method name, so the cases below give only the parameter map. Inputs and
// expected results both pass through the same wrapper, so within a pair only the parameter
// encodings differ.
std::string subscribe(const std::string& params) { return method_body("CepSubscribe", params); }
std::string poll(const std::string& params) { return method_body("CepPoll", params); }
std::string unsubscribe(const std::string& params) { return method_body("CepUnsubscribe", params); }

// The cases show the subscription fields in every accepted form. A name may be given as text, as
// bin or as field index 0/1. The payload may be given as bin, as str or as an array of byte-sized
// integers. The written form always carries both fields, pattern first.
TEST(MessagingCep, Subscribe) {
  // {"buffer": 16, "pattern_msgpack": "abc"} is written in field order, the pattern as bin.
  const std::string abc = subscribe("82" + s("pattern_msgpack") + "c403616263" + s("buffer") + "10");
  // This is the written form expected for every empty payload: a zero-length bin (c400) with the
  // buffer defaulted to 0.
  const std::string empty = subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "00"}));
  // The array payload {"61","cc62","cd0063"} spells the same three bytes in three integer widths,
  // so width does not matter, only range. A 256 element fails as a u8. Buffer is a u32: ceffffffff
  // (the u32 maximum) passes unchanged, while 4294967296, -1, nil and a float are refused. Unknown
  // names are refused here, not skipped.
  check_methods({
      {subscribe(m({s("buffer"), "10", s("pattern_msgpack"), s("abc")})), abc},
      {subscribe(m({s("pattern_msgpack"), b("abc"), s("buffer"), "cf0000000000000010"})), abc},
      {subscribe(m({s("pattern_msgpack"), a({"61", "cc62", "cd0063"}), s("buffer"), "10"})), abc},
      {subscribe(m({"01", "cc10", "00", s("abc")})), abc},
      {subscribe(m({b("buffer"), "10", "cf0000000000000000", s("abc")})), abc},
      // The payload is never decoded: bytes that are no MessagePack pass as they are.
      {subscribe(m({s("pattern_msgpack"), b("\xc1\xff")})), subscribe(m({s("pattern_msgpack"), "c402c1ff", s("buffer"), "00"}))},
      // An empty payload in each form; a missing buffer is written as 0.
      {subscribe(m({s("pattern_msgpack"), "c400"})), empty},
      {subscribe(m({s("pattern_msgpack"), "a0"})), empty},
      {subscribe(m({s("pattern_msgpack"), "90", s("buffer"), "00"})), empty},
      {subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "ceffffffff"})),
       subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "ceffffffff"}))},
      {subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "ff"})), err("invalid value: integer `-1`, expected u32")},
      {subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "c0"})), err("invalid type: unit value, expected u32")},
      {subscribe(m({s("pattern_msgpack"), "c400", s("buffer"), "cb3ff0000000000000"})),
       err("invalid type: floating point `1.0`, expected u32")},
      {subscribe(m({s("pattern_msgpack"), a({"01", "cd0100"})})), err("invalid value: integer `256`, expected u8")},
      {subscribe(m({s("pattern_msgpack"), "c0"})), err("invalid type: unit value, expected byte array")},
      {subscribe(m({s("pattern_msgpack"), "07"})), err("invalid type: integer `7`, expected byte array")},
      {subscribe("80"), err("missing field `pattern_msgpack`")},
      {subscribe(m({s("buffer"), "01"})), err("missing field `pattern_msgpack`")},
      {subscribe(a({"c400", "00"})), err("invalid type: sequence, expected struct variant Method::CepSubscribe")},
      {subscribe(s("x")), err("invalid type: string \"x\", expected struct variant Method::CepSubscribe")},
      {subscribe(m({s("pattern"), "c400"})), err("unknown field `pattern`, expected `pattern_msgpack` or `buffer`")},
      {subscribe(m({"02", "c400"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {subscribe(m({"cd0000", "c400"})), err("invalid type: integer `0`, expected field identifier")},
      // A repeated field is refused before its value is read.
      {subscribe(m({s("pattern_msgpack"), "c400", "00", "c0"})), err("duplicate field `pattern_msgpack`")},
      {subscribe(m({s("buffer"), "01", b("buffer"), "01"})), err("duplicate field `buffer`")},
  });
}

// Poll takes sub_id and timeout_ms, both u64. Only sub_id is required, and an absent timeout_ms is
// written as 0. Unsubscribe has sub_id alone, so field index 1 and the name timeout_ms are both
// out of range for it.
TEST(MessagingCep, PollAndUnsubscribe) {
  // This is the written form for sub_id 7: the field order is fixed as sub_id then timeout_ms, and
  // the defaulted timeout is written out as 0.
  const std::string seven = poll("82" + s("sub_id") + "07" + s("timeout_ms") + "00");
  // This is a uint64 marker followed by eight 0xff bytes, the u64 maximum. It is accepted for both
  // poll fields and is written back with the same bytes.
  const std::string largest = "cfffffffffffffffff";
  // The same 7 arrives as a fixint, as a uint8 (cc07) and as an int8 (d007), and all three are
  // written as the fixint 07. Keys may also be indices, with 00 meaning sub_id and a uint64 01
  // meaning timeout_ms.
  check_methods({
      {poll(m({s("sub_id"), "07"})), seven},
      {poll(m({s("timeout_ms"), "00", s("sub_id"), "cc07"})), seven},
      {poll(m({"01", "cf0000000000000000", "00", "d007"})), seven},
      {poll(m({s("sub_id"), largest, s("timeout_ms"), largest})), poll(m({s("sub_id"), largest, s("timeout_ms"), largest}))},
      {poll(m({s("sub_id"), "07", s("timeout_ms"), "cd03e8"})), poll(m({s("sub_id"), "07", s("timeout_ms"), "cd03e8"}))},
      {poll(m({s("sub_id"), "07", s("timeout_ms"), "c0"})), err("invalid type: unit value, expected u64")},
      {poll(m({s("sub_id"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {poll(m({s("sub_id"), s("7")})), err("invalid type: string \"7\", expected u64")},
      {poll("80"), err("missing field `sub_id`")},
      {poll(m({s("timeout_ms"), "01"})), err("missing field `sub_id`")},
      {poll(m({s("sub_id"), "01", s("timeout"), "01"})), err("unknown field `timeout`, expected `sub_id` or `timeout_ms`")},
      {poll(m({"cc02", "01"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {poll(m({s("sub_id"), "01", "00", "02"})), err("duplicate field `sub_id`")},
      {poll(a({"07"})), err("invalid type: sequence, expected struct variant Method::CepPoll")},
      {unsubscribe(m({s("sub_id"), "07"})), unsubscribe("81" + s("sub_id") + "07")},
      {unsubscribe(m({"00", "cd0007"})), unsubscribe("81" + s("sub_id") + "07")},
      {unsubscribe("80"), err("missing field `sub_id`")},
      {unsubscribe(m({s("sub_id"), "07", s("timeout_ms"), "00"})), err("unknown field `timeout_ms`, expected `sub_id`")},
      {unsubscribe(m({"01", "07"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {unsubscribe(m({s("sub_id"), "07", "00", "07"})), err("duplicate field `sub_id`")},
      {unsubscribe(m({"c3", "07"})), err("invalid type: boolean `true`, expected field identifier")},
      {unsubscribe("c0"), err("invalid type: unit value, expected struct variant Method::CepUnsubscribe")},
  });
}

// The pattern records as the `Cep` operator carries them, beyond the operator's own tests.
std::string tagged(const std::string& name, const std::string& body) { return "81" + s(name) + body; }
// A matcher with a nil key and an empty predicate list. The matcher test below expects this form
// from both an empty map and an empty array, so both fields default to these values.
const std::string kEmptyMatcher = m({s("key"), "c0", s("preds"), "90"});
// A Sliding window of size 5 in the one-key map form that tagged() builds: 0x81 opens a
// single-entry map whose key is the variant name.
const std::string kSliding5 = tagged("Sliding", m({s("size"), "05"}));

// Unlike the method parameters above, this struct skips unknown keys, whether they are text,
// undecodable bin or out-of-range indices. It still refuses duplicates, missing `pattern` and
// array forms of the wrong length.
TEST(MessagingCep, PatternSpec) {
  // A Sequence node holding two empty matchers.
  const std::string two = tagged("Sequence", a({kEmptyMatcher, kEmptyMatcher}));
  // This map form is both an accepted input and the expected written output, with pattern first
  // and window second.
  const std::string pattern = m({s("pattern"), two, s("window"), kSliding5});
  // The pattern of a two-matcher sequence in a sliding window of 5.
  EXPECT_EQ(pattern, "82" + s("pattern") + "81" + s("Sequence") + "92" + kEmptyMatcher + kEmptyMatcher + s("window") + "81" +
                         s("Sliding") + "81" + s("size") + "05");
  // In the index-keyed case, 01 selects window and a uint64 zero selects pattern. The key cc09
  // names no position, so it is passed over along with its nil value. A negative integer key is
  // still refused as a field identifier, while a too-large positive one is not.
  check(q::t_cep_pattern_spec, {
      {pattern, pattern},
      {a({two, kSliding5}), pattern},
      // Keys that name no field, and positions past the last one, are passed over with their values.
      {m({s("note"), m({"01", "02"}), s("pattern"), two, "07", s("x"), s("window"), kSliding5}), pattern},
      {m({"01", kSliding5, "cf0000000000000000", two, "cc09", "c0"}), pattern},
      {m({b("\xff"), "c0", s("pattern"), two, s("window"), kSliding5}), pattern},
      {a({two}), err("invalid length 1, expected struct CepPatternSpec with 2 elements")},
      {"90", err("invalid length 0, expected struct CepPatternSpec with 2 elements")},
      {a({two, kSliding5, "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("window"), kSliding5}), err("missing field `pattern`")},
      {"80", err("missing field `pattern`")},
      {m({s("pattern"), two, "00", two}), err("duplicate field `pattern`")},
      {m({"cd0000", two}), err("invalid type: integer `0`, expected field identifier")},
      {m({"ff", two}), err("invalid type: integer `-1`, expected field identifier")},
      {"c0", err("invalid type: unit value, expected struct CepPatternSpec")},
  });
}

// Nodes and windows are tagged as a single-key map. The variant may be named by str, by bin or by
// index, and a map with zero keys or two keys is refused. A bare string names the variant but
// fails because every variant here expects content. An invalid UTF-8 byte in a bin name shows up
// in the error as the replacement character (ef bf bd).
TEST(MessagingCep, NodeAndWindowTags) {
  // Within refuses a missing `within` before a missing `pattern` and drops the unknown key "b"
  // when written. Absence refuses a four-element array because it expects three elements. Its
  // third position, given as index 02, must be a u64, so -1 is refused.
  check(q::t_cep_node_spec, {
      {tagged("Sequence", "90"), "81" + s("Sequence") + "90"},
      {m({b("Sequence"), "90"}), tagged("Sequence", "90")},
      {m({"cc00", "90"}), tagged("Sequence", "90")},
      // A bare name is resolved before its missing content is noticed.
      {s("Within"), err("invalid type: unit variant, expected struct variant")},
      {s("Absence"), err("invalid type: unit variant, expected struct variant")},
      {s("Nope"), err("unknown variant `Nope`, expected one of `Sequence`, `Within`, `Absence`")},
      {m({b("Se\xffq"), "90"}), err("unknown variant `Se\xef\xbf\xbdq`, expected one of `Sequence`, `Within`, `Absence`")},
      {tagged("Within", "c0"), err("invalid type: unit value, expected struct variant")},
      {tagged("Within", s("x")), err("invalid type: string \"x\", expected struct variant")},
      {tagged("Within", "80"), err("missing field `within`")},
      {tagged("Within", m({s("within"), "00"})), err("missing field `pattern`")},
      {tagged("Within", m({s("within"), "00", "00", "01"})), err("duplicate field `within`")},
      {tagged("Within", m({s("within"), "00", s("pattern"), tagged("Sequence", "90"), s("b"), "c0"})),
       tagged("Within", m({s("within"), "00", s("pattern"), tagged("Sequence", "90")}))},
      {tagged("Absence", a({"80", "80", "00", "00"})), err("invalid length 4, expected 3 elements in sequence")},
      {tagged("Absence", m({s("a"), "80", s("b"), "80", "02", "ff"})), err("invalid value: integer `-1`, expected u64")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("Sequence"), "90", s("Within"), "90"}), err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {"90", err("invalid type: sequence, expected string or map")},
      {b("Sequence"), err("invalid type: byte array, expected string or map")},
      {m({"cd0000", "90"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({"c0", "90"}), err("invalid type: unit value, expected variant identifier")},
  });
  // This is the written form of a Tumbling window of size 10 (0x0a).
  const std::string tumbling = "81" + s("Tumbling") + "81" + s("size") + "0a";
  // Variant index 00 is Sliding and 01 is Tumbling, so 05 is outside 0 <= i < 2. The content takes
  // a one-element array or a map, and an extra "unit" key is dropped. The empty-array Sliding case
  // fails on length 0, while the two-element case fails against a one-element sequence.
  check(q::t_cep_window_spec, {
      {tagged("Tumbling", a({"0a"})), tumbling},
      {m({"01", m({s("size"), "0a"})}), tumbling},
      {tagged("Tumbling", m({s("size"), "0a", s("unit"), s("ms")})), tumbling},
      {m({"00", m({s("size"), "00"})}), tagged("Sliding", m({s("size"), "00"}))},
      {m({"05", m({s("size"), "00"})}), err("invalid value: integer `5`, expected variant index 0 <= i < 2")},
      {m({s("Sliding"), m({s("size"), "01"}), s("Tumbling"), m({s("size"), "01"})}),
       err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
      {s("Sliding"), err("invalid type: unit variant, expected struct variant")},
      {tagged("Sliding", a({"01", "02"})), err("invalid length 2, expected 1 element in sequence")},
      {tagged("Sliding", "90"), err("invalid length 0, expected struct variant CepWindowSpec::Sliding with 1 element")},
      {tagged("Tumbling", m({s("size"), "01", b("size"), "01"})), err("duplicate field `size`")},
  });
}

// Matchers take an optional string key and a predicate sequence; both default when absent.
// Predicates are four tagged variants, each naming a field and a value.
TEST(MessagingCep, MatchersAndTests) {
  // This is the written Gt on "temp". The integer 3 given as the value comes back as float64 3.0
  // (cb4008000000000000), so the comparison value is stored as f64.
  const std::string gt = "81" + s("Gt") + "82" + s("field") + s("temp") + s("value") + "cb4008000000000000";
  // The unknown key "x" beside preds is dropped. A one-element array fills only key, so preds
  // defaults to empty. A three-element array is refused, and a nil or map preds is refused as not
  // a sequence.
  check(q::t_cep_matcher_spec, {
      {"80", kEmptyMatcher},
      {"90", kEmptyMatcher},
      {m({s("key"), "c0"}), kEmptyMatcher},
      {a({s("k")}), m({s("key"), s("k"), s("preds"), "90"})},
      {m({s("preds"), a({tagged("Gt", m({s("field"), s("temp"), s("value"), "03"}))}), s("x"), "c0"}),
       m({s("key"), "c0", s("preds"), a({gt})})},
      {a({"c0", "90", "90"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("preds"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {m({s("preds"), "80"}), err("invalid type: map, expected a sequence")},
      {m({s("key"), "01"}), err("invalid type: integer `1`, expected a string")},
      {m({s("key"), "c0", "00", s("k")}), err("duplicate field `key`")},
      {s("k"), err("invalid type: string \"k\", expected struct CepMatcherSpec")},
  });
  // Eq carries a JSON value, so a bin inside it is refused. Object keys come out sorted: an input
  // of b then a is written as a then b. Lt needs an f64, so the float32 ca3fc00000 is written back
  // as the float64 cb3ff8000000000000, while nil is refused. Index 04 is past the four variants,
  // so the range is 0 <= i < 4.
  check(q::t_cep_attr_pred_spec, {
      {tagged("Gt", m({s("field"), s("temp"), s("value"), "03"})), gt},
      {tagged("Eq", m({s("field"), s("t")})), err("missing field `value`")},
      {tagged("Exists", m({s("value"), "01"})), err("missing field `field`")},
      {tagged("Eq", m({s("field"), s("t"), s("value"), m({s("b"), "01", s("a"), "02"})})),
       tagged("Eq", m({s("field"), s("t"), s("value"), m({s("a"), "02", s("b"), "01"})}))},
      {tagged("Eq", m({s("field"), s("t"), s("value"), a({"ff", "c3", s("x")})})),
       tagged("Eq", m({s("field"), s("t"), s("value"), a({"ff", "c3", s("x")})}))},
      {tagged("Eq", m({s("field"), s("t"), s("value"), a({b("x")})})),
       err("invalid type: byte array, expected any valid JSON value")},
      // An object's first key must be a str; a later one may be a bin holding UTF-8.
      {tagged("Eq", m({s("field"), s("t"), s("value"), m({b("a"), "01"})})),
       err("invalid type: byte array, expected a string key")},
      {tagged("Eq", m({s("field"), s("t"), s("value"), m({s("b"), "01", b("a"), "02"})})),
       tagged("Eq", m({s("field"), s("t"), s("value"), m({s("a"), "02", s("b"), "01"})}))},
      {tagged("Lt", m({s("field"), s("t"), s("value"), "c0"})), err("invalid type: unit value, expected f64")},
      {tagged("Lt", m({s("field"), s("t"), s("value"), "ca3fc00000"})),
       tagged("Lt", m({s("field"), s("t"), s("value"), "cb3ff8000000000000"}))},
      {tagged("Gt", m({s("field"), "01", s("value"), "01"})), err("invalid type: integer `1`, expected a string")},
      {"81" + s("Eq") + "c0", err("invalid type: unit value, expected struct variant")},
      {m({"04", "80"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
  });
}

// `Within` nests without a limit of its own (the request's nesting budget bounds it).
TEST(MessagingCep, WithinDepth) {
  // This builds `levels` Within layers around an empty Sequence, each with within set to 1.
  auto nested = [](int levels) {
    std::string node = tagged("Sequence", "90");
    // Each pass makes the node built so far the pattern of a new outer Within, so the depth grows
    // by one per iteration.
    for (int k = 0; k < levels; ++k) node = tagged("Within", m({s("within"), "01", s("pattern"), node}));
    return node;
  };
  // Depths of 3 and 100 both round-trip unchanged, so the node reader itself imposes no depth
  // cut-off.
  check(q::t_cep_node_spec, {{nested(3), nested(3)}, {nested(100), nested(100)}});
}

// The record window needs both from_ms and to_ms as u64, with no default for either. It accepts a
// map or a two-element array and refuses unknown fields, unlike the pattern spec, which skips
// them.
TEST(MessagingCep, RecordWindow) {
  // The written form of the window 1000 to 2000. Both bounds are uint16 (cd03e8 = 1000, cd07d0 =
  // 2000), in from_ms, to_ms order.
  const std::string written = "82" + s("from_ms") + "cd03e8" + s("to_ms") + "cd07d0";
  // The u64 maximum, accepted for both bounds.
  const std::string largest = "cfffffffffffffffff";
  // In the index-keyed cases, 01 and cc00 select to_ms and from_ms. A uint64 01 stands for to_ms
  // beside a bin-named from_ms. When both fields are missing, the error names from_ms first, since
  // it is checked before to_ms.
  check(ov::protocol::decision::t_record_window, {
      {m({s("to_ms"), "cd07d0", s("from_ms"), "cd03e8"}), written},
      {a({"cd03e8", "cd07d0"}), written},
      {m({"01", "cd07d0", "cc00", "cd03e8"}), written},
      {m({b("from_ms"), "cd03e8", "cf0000000000000001", "cd07d0"}), written},
      // No order between the bounds is enforced.
      {a({"07", "05"}), m({s("from_ms"), "07", s("to_ms"), "05"})},
      {a({"00", "00"}), m({s("from_ms"), "00", s("to_ms"), "00"})},
      {a({largest, largest}), m({s("from_ms"), largest, s("to_ms"), largest})},
      {a({"05"}), err("invalid length 1, expected struct RecordWindow with 2 elements")},
      {"90", err("invalid length 0, expected struct RecordWindow with 2 elements")},
      {a({"05", "07", "09"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("from_ms"), "05"}), err("missing field `to_ms`")},
      {"80", err("missing field `from_ms`")},
      {m({s("to_ms"), "05"}), err("missing field `from_ms`")},
      {m({s("from_ms"), "05", s("to_ms"), "07", s("step"), "01"}), err("unknown field `step`, expected `from_ms` or `to_ms`")},
      {m({b("fr\xffm"), "05"}), err("unknown field `fr\xef\xbf\xbdm`, expected `from_ms` or `to_ms`")},
      {m({"02", "05"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0000", "05"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("from_ms"), "05", "00", "05"}), err("duplicate field `from_ms`")},
      {m({s("from_ms"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("from_ms"), "cb3ff0000000000000"}), err("invalid type: floating point `1.0`, expected u64")},
      {"c0", err("invalid type: unit value, expected struct RecordWindow")},
      {s("w"), err("invalid type: string \"w\", expected struct RecordWindow")},
  });
}

}  // namespace
