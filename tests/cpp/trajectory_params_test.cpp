// Params of the trajectory operations: StartTrajectory, AppendStep,
// DiscountedReturn and BestTrajectory. Each case is read from hand-written
// MessagePack and written back in the one canonical form; an accepted output
// must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "protocol/evolution/evolution.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace ev = ov::protocol::evolution;
using ov::codec::K;
using ov::codec::Type;

// Each descriptor wraps one trajectory params record as a Record kind, so that `check` reads and
// writes the cases against that schema.
const Type t_start{.k = K::Record, .rec = &ev::kStartTrajectory};
const Type t_append{.k = K::Record, .rec = &ev::kAppendStep};
const Type t_return{.k = K::Record, .rec = &ev::kDiscountedReturn};
const Type t_best{.k = K::Record, .rec = &ev::kBestTrajectory};

// A MessagePack float 64 (marker cb) holding 1.5. It serves as the reward in `kStep`.
const std::string kF15 = "cb3ff8000000000000";  // 1.5
// The float 64 form of 1.0. It is the canonical gamma, and in AppendStep it is the wrong-typed
// value for `t`.
const std::string kF1 = "cb3ff0000000000000";   // 1.0

// StartTrajectory has the single field `props_msgpack`. The cases accept it as bin, as text, or as
// an array of u8 integers, and always write it back as bin.
TEST(TrajectoryParams, StartTrajectory) {
  // This is the canonical output shared by several inputs: the field keyed by name, with the value
  // as a bin of three bytes. The text "abc" and the index-keyed inputs must all come back as
  // exactly this.
  const std::string abc = m({s("props_msgpack"), "c403616263"});
  // The field may be keyed by index 0 as a positive fixint or as a uint 64, but a uint 16 zero is
  // refused as an identifier. An array element of 256 fails the u8 range. With only one field,
  // index 1 is already out of bounds, and a second `props_msgpack` is a duplicate rather than a
  // replacement.
  check(t_start, {
      {m({s("props_msgpack"), "c403616263"}), abc},
      {m({s("props_msgpack"), s("abc")}), abc},  // text is taken as its bytes
      {m({s("props_msgpack"), "c4026869"}), m({s("props_msgpack"), "c4026869"})},
      {m({s("props_msgpack"), a({"01", "02", "03"})}), m({s("props_msgpack"), "c403010203"})},
      {m({s("props_msgpack"), "c400"}), m({s("props_msgpack"), "c400"})},
      {m({"00", "c403616263"}), abc},
      {m({"cf0000000000000000", "c403616263"}), abc},
      {m({s("props_msgpack"), a({"01", "cd0100"})}), err("invalid value: integer `256`, expected u8")},
      {m({s("props_msgpack"), "c0"}), err("invalid type: unit value, expected byte array")},
      {m({}), err("missing field `props_msgpack`")},
      {a({"c403616263"}), err("invalid type: sequence, expected struct variant Method::StartTrajectory")},
      {s("abc"), err("invalid type: string \"abc\", expected struct variant Method::StartTrajectory")},
      {m({"01", "c400"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", "c400"}), err("invalid type: integer `0`, expected field identifier")},
      {m({"ff", "c400"}), err("invalid type: integer `-1`, expected field identifier")},
      {m({s("props"), "c400"}), err("unknown field `props`, expected `props_msgpack`")},
      {m({s("props_msgpack"), "c400", s("props_msgpack"), "c400"}), err("duplicate field `props_msgpack`")},
  });
}

// t1, one action byte 0x80, reward 1.5, no state_ref, next_state_ref s2, t 3.
const Entries kStep{{
    {"traj_id", s("t1")},
    {"action_msgpack", "c40180"},
    {"reward", kF15},
    {"state_ref", "c0"},
    {"next_state_ref", s("s2")},
    {"t", "03"},
}};

// AppendStep has six fields in the order given by `kStep`. These cases cover key order, keys by
// index, the optional refs, float widening, the u64 range of `t`, and the errors for missing,
// unknown and duplicate fields.
TEST(TrajectoryParams, AppendStep) {
  // This is the canonical map in declaration order. Reversed, index-keyed and bin-keyed inputs
  // must all be written back as this string.
  const std::string written = kStep.map();
  // The field names as the unknown-field error quotes them. Building the message from `kStep`
  // keeps the expectation in step with the six fields.
  const std::string names = kStep.names();
  // Gives the encoded map of `kStep` with one field's value set. For a name not in `kStep`, such
  // as `extra`, the field is added instead.
  const auto with = [&](const std::string& field, const std::string& value) { return kStep.with(field, value).map(); };
  // When `state_ref` and `next_state_ref` are left out, each is written back as nil (c0). When
  // `traj_id` and `t` are both missing, only the first in field order is reported. Keying `t` as 6
  // exceeds the indices 0 to 5 of the six fields.
  check(t_append, {
      {written, written},
      {kStep.reversed().map(), written},
      {kStep.by_index(), written},
      {kStep.without("state_ref").map(), written},
      {kStep.without("state_ref").without("next_state_ref").map(), with("next_state_ref", "c0")},
      {with("state_ref", s("")), with("state_ref", s(""))},
      {kStep.keyed("traj_id", "c4077472616a5f6964"), written},  // a key as bytes
      {with("traj_id", "c4027431"), written},                   // a text as bytes holding UTF-8
      {with("traj_id", "c402c328"), err("invalid value: byte array, expected a string")},
      // floats: an integer or a 32-bit float is widened; NaN and infinities pass
      {with("reward", "03"), with("reward", "cb4008000000000000")},
      {with("reward", "ca3f000000"), with("reward", "cb3fe0000000000000")},
      {with("reward", "cb7ff8000000000000"), with("reward", "cb7ff8000000000000")},
      {with("reward", "cbfff0000000000000"), with("reward", "cbfff0000000000000")},
      {with("reward", s("1.5")), err("invalid type: string \"1.5\", expected f64")},
      {with("t", "cfffffffffffffffff"), with("t", "cfffffffffffffffff")},
      {with("t", "d3000000000000012c"), with("t", "cd012c")},
      {with("t", "ff"), err("invalid value: integer `-1`, expected u64")},
      {with("t", kF1), err("invalid type: floating point `1.0`, expected u64")},
      {kStep.without("traj_id").without("t").map(), err("missing field `traj_id`")},
      {kStep.without("reward").without("t").map(), err("missing field `reward`")},
      {kStep.without("action_msgpack").map(), err("missing field `action_msgpack`")},
      {m({s("state_ref"), "c0", s("state_ref"), "c0"}), err("duplicate field `state_ref`")},
      {kStep.with("extra", "c0").map(), err("unknown field `extra`, expected " + names)},
      {kStep.keyed("t", "06"), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {kStep.seq(), err("invalid type: sequence, expected struct variant Method::AppendStep")},
  });
}

// DiscountedReturn takes `traj_id` and `gamma`. BestTrajectory takes `traj_ids`, an array of
// strings, and `gamma`.
TEST(TrajectoryParams, DiscountedReturnAndBest) {
  // The canonical DiscountedReturn. Keys by index 0 and 1, with the integer 1 as gamma, are
  // widened to this same string.
  const std::string ret = m({s("traj_id"), s("x"), s("gamma"), kF1});
  // Index 2 is refused because the record has only two fields. An extra `traj_ids` belongs to the
  // other record and is unknown here.
  check(t_return, {
      {ret, ret},
      {m({"00", s("x"), "01", "01"}), ret},
      {m({"00", s("x"), "02", "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("gamma"), "00"}), err("missing field `traj_id`")},
      {m({s("traj_id"), s("x")}), err("missing field `gamma`")},
      // gamma has no range
      {m({s("traj_id"), s(""), s("gamma"), "cbc000000000000000"}), m({s("traj_id"), s(""), s("gamma"), "cbc000000000000000"})},
      {m({s("traj_id"), s("x"), s("gamma"), "cb4059000000000000"}), m({s("traj_id"), s("x"), s("gamma"), "cb4059000000000000"})},
      {m({s("traj_id"), s("x"), s("gamma"), kF1, s("traj_ids"), "90"}),
       err("unknown field `traj_ids`, expected `traj_id` or `gamma`")},
  });
  // The ids are unsorted and repeat "b". Since the expected output equals the input, the list is
  // neither sorted nor deduplicated.
  const std::string best = m({s("traj_ids"), a({s("b"), s("a"), s("b")}), s("gamma"), kF1});
  // An element given as bin is taken as text, gamma given as the integer 1 is widened to `kF1`,
  // and an empty array (90) is kept as it is. A bare string in place of the array, or a nil gamma,
  // is refused.
  check(t_best, {
      {best, best},  // order and repeats kept
      {m({s("gamma"), "01", s("traj_ids"), a({"c40162", s("a"), s("b")})}), best},
      {m({s("traj_ids"), "90", s("gamma"), kF1}), m({s("traj_ids"), "90", s("gamma"), kF1})},
      {m({s("traj_ids"), s("a"), s("gamma"), kF1}), err("invalid type: string \"a\", expected a sequence")},
      {m({s("traj_ids"), a({"01"}), s("gamma"), kF1}), err("invalid type: integer `1`, expected a string")},
      {m({s("traj_ids"), "90", s("gamma"), "c0"}), err("invalid type: unit value, expected f64")},
      {m({s("traj_ids"), "90", s("gamma"), kF1, s("traj_id"), s("x")}),
       err("unknown field `traj_id`, expected `traj_ids` or `gamma`")},
  });
}

}  // namespace
