// The graph source of analytics operations: lenient about keys, "any" as the
// direction when left out, an absent relation and a zero limit left out when
// written. Each case is read from hand-written MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "protocol/analytics/analytics.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace an = ov::protocol::analytics;

const std::string kLabelAny = m({s("node_label"), s("A"), s("direction"), s("any")});

TEST(AnalyticsGraphSource, DefaultsAreFilledAndLeftOut) {
  check(an::t_graph_source, {
      // the worked bytes: label A, every default
      {m({s("node_label"), s("A")}), "82aa6e6f64655f6c6162656ca141a9646972656374696f6ea3616e79"},
      // a limit of 500 adds the fourth entry
      {m({s("node_label"), s("A"), s("limit"), "cd01f4"}),
       "83aa6e6f64655f6c6162656ca141a9646972656374696f6ea3616e79a56c696d6974cd01f4"},
      // an explicit zero limit and a nil relation are left out
      {m({s("node_label"), s("A"), s("limit"), "00", s("relation"), "c0"}), kLabelAny},
      // keys in any order, written in declaration order; bytes of valid UTF-8 are text
      {m({s("limit"), "07", s("relation"), s("R"), s("direction"), s("out"), s("node_label"), b("A")}),
       m({s("node_label"), s("A"), s("direction"), s("out"), s("relation"), s("R"), s("limit"), "07"})},
      // field indexes; the direction is free text, the empty one included
      {m({"00", s("A"), "01", s(""), "cf0000000000000002", s("R")}),
       m({s("node_label"), s("A"), s("direction"), s(""), s("relation"), s("R")})},
      // unknown names and indexes past the last are skipped with whatever they hold
      {m({s("node_label"), s("A"), s("extra"), m({s("x"), a({"01"})}), "04", a({}), "cc7f", "c0"}), kLabelAny},
      // the sequence form: one to four values
      {a({s("A")}), kLabelAny},
      {a({s("A"), s("in"), "c0", "05"}),
       m({s("node_label"), s("A"), s("direction"), s("in"), s("limit"), "05"})},
      {a({s("A"), s("in"), s("R")}), m({s("node_label"), s("A"), s("direction"), s("in"), s("relation"), s("R")})},
      // the largest limit
      {m({s("node_label"), s("A"), s("limit"), "cfffffffffffffffff"}),
       m({s("node_label"), s("A"), s("direction"), s("any"), s("limit"), "cfffffffffffffffff"})},
  });
}

TEST(AnalyticsGraphSource, Refusals) {
  check(an::t_graph_source, {
      {"80", err("missing field `node_label`")},
      {m({s("direction"), s("in")}), err("missing field `node_label`")},
      // a repeated field is refused before its second value is looked at
      {m({s("node_label"), s("A"), s("node_label"), "01"}), err("duplicate field `node_label`")},
      {m({s("node_label"), s("A"), s("limit"), "ff"}), err("invalid value: integer `-1`, expected usize")},
      {m({s("node_label"), s("A"), s("limit"), "cb3ff0000000000000"}),
       err("invalid type: floating point `1.0`, expected usize")},
      {m({s("node_label"), s("A"), s("limit"), "c0"}), err("invalid type: unit value, expected usize")},
      {m({s("node_label"), s("A"), s("direction"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("node_label"), "01"}), err("invalid type: integer `1`, expected a string")},
      // integer keys of 16 or 32 bits, and signed ones, are no field identifiers
      {m({"cd0000", s("A")}), err("invalid type: integer `0`, expected field identifier")},
      {m({"ce00000000", s("A")}), err("invalid type: integer `0`, expected field identifier")},
      {m({"d000", s("A")}), err("invalid type: integer `0`, expected field identifier")},
      {a({}), err("invalid length 0, expected struct GraphSource with 4 elements")},
      {a({s("A"), s("in"), "c0", "05", "06"}), err("invalid length 5, expected 4 elements in sequence")},
      {s("A"), err("invalid type: string \"A\", expected struct GraphSource")},
      {"c0", err("invalid type: unit value, expected struct GraphSource")},
  });
}

}  // namespace
