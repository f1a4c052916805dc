// Records that other operations carry, checked against their worked bytes and
// the edge cases that the owners' own tests leave out: typed parameters (in a
// decision request's params list too), fleet overrides with their set and
// clear requests, and the byte keys of the unknown-fact abstain reason.
#include <gtest/gtest.h>

#include <string>

#include "protocol/cluster/cluster.hpp"
#include "protocol/connector/fleet.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "roundtrip.hpp"

namespace {

namespace cn = ov::protocol::connector;
namespace ql = ov::protocol::query_lang;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::err;
using ov::test::m;
using ov::test::s;

// MessagePack nil, used for absent values and unit variant contents.
const std::string kNil = "c0";

// ---- typed parameters

std::string typed(const std::string& kind, const std::string& content) {
  // The two-entry form of a typed value: its kind under `type` and its content under `value`.
  return m({s("type"), s(kind), s("value"), content});
}
// A named parameter, whose name sits beside its typed value.
std::string param(const std::string& name, const std::string& value) { return m({s("name"), s(name), s("value"), value}); }

TEST(TypedParamExamples, WorkedBytes) {
  // 82 A4 "name" A1 "k" A5 "value" 82 A4 "type" A4 "bool" A5 "value" C3
  const std::string k_true = "82a46e616d65a16ba576616c756582a474797065a4626f6f6ca576616c7565c3";
  // 82 A9 "numerator" 01 AB "denominator" 03
  const std::string third = "82a96e756d657261746f7201ab64656e6f6d696e61746f7203";
  // The array form `[name, [type, value]]` writes the same bytes as the map. The third input
  // reorders the keys, gives the name in a byte encoding and adds an `extra` entry, which is
  // dropped. A rational given as the array `[1, 3]` comes back as the map `third`.
  check(ql::t_typed_param, {
      {param("k", typed("bool", "c3")), k_true},
      {a({s("k"), a({s("bool"), "c3"})}), k_true},
      {m({s("value"), m({s("value"), "c3", s("extra"), a({"01"}), s("type"), s("bool")}), s("name"), b("k")}), k_true},
      {param("r", typed("rational", a({"01", "03"}))), param("r", "82" + s("type") + s("rational") + s("value") + third)},
  });
}

// Integers are written in their smallest form: int8 `d000` and uint64 zero both become `00`, and
// int16 -128 (`d1ff80`) becomes int8 `d080`. `d3ffffffff7fffffff` is -2147483649, below the int32
// range, so it stays int64. `e8d4a51000` is 10^12, which needs uint64, and a numerator equal to
// its denominator is accepted.
TEST(TypedParamExamples, IntegersAndBooleans) {
  check(ql::t_typed_value, {
      {typed("int", "00"), typed("int", "00")},
      {typed("int", "d000"), typed("int", "00")},
      {typed("int", "cf0000000000000000"), typed("int", "00")},
      {typed("int", "d1ff80"), typed("int", "d080")},
      {typed("int", "d3ffffffff7fffffff"), typed("int", "d3ffffffff7fffffff")},
      {typed("int", "cfffffffffffffffff"), err("invalid value: integer `18446744073709551615`, expected i64")},
      {typed("int", kNil), err("invalid type: unit value, expected i64")},
      {typed("bool", "c2"), typed("bool", "c2")},
      {typed("bool", "00"), err("invalid type: integer `0`, expected a boolean")},
      {typed("bool", kNil), err("invalid type: unit value, expected a boolean")},
      {typed("rational", m({s("numerator"), "cf000000e8d4a51000", s("denominator"), "cf000000e8d4a51000"})),
       typed("rational", m({s("numerator"), "cf000000e8d4a51000", s("denominator"), "cf000000e8d4a51000"}))},
  });
}

// The second parameter in the first list arrives in array form and is written as a map. In the
// second list the rational 2/1 has a numerator above its denominator, so the whole list fails with
// that error.
TEST(TypedParamExamples, RefusalFailsTheOwningList) {
  check(ov::protocol::decision::t_typed_param_list, {
      {a({param("a", typed("int", "01")), a({s("b"), a({s("text"), s("x")})})}),
       a({param("a", typed("int", "01")), param("b", typed("text", s("x")))})},
      {a({param("a", typed("int", "01")), param("b", typed("rational", a({"02", "01"})))}),
       err("unit rational numerator exceeds its denominator")},
  });
}

// ---- fleet overrides

// 82 A5 "field" AA "skill_type" AA "skill_type" A9 "mcp_skill": 39 bytes.
const std::string kMcpOverride = "82a56669656c64aa736b696c6c5f74797065aa736b696c6c5f74797065a96d63705f736b696c6c";
// `b1` is a fixstr of 17 bytes, the length of `expected_revision`.
const std::string kRevisionKey = "b1" + compact_hex("expected_revision");

TEST(FleetOverrideExamples, WorkedBytes) {
  // Two hex digits per byte: 39 bytes make 78 characters.
  ASSERT_EQ(kMcpOverride.size(), 2u * 39);
  // 83 AC "component_id" A2 "c1" A5 "value" (the override) B1 "expected_revision" C0
  const std::string set = "83ac636f6d706f6e656e745f6964a26331a576616c7565" + kMcpOverride + kRevisionKey + "c0";
  // 83 AC "component_id" A2 "c1" A5 "field" AA "skill_type" B1 "expected_revision" 07
  const std::string clear = "83ac636f6d706f6e656e745f6964a26331a56669656c64aa736b696c6c5f74797065" + kRevisionKey + "07";
  // The array form is the tag then the value. The third input uses byte keys, the uint64 0 as
  // field index, and `{3: nil}` as the value: index 3 of `skill`, `workflow`, `graph`, `mcp_skill`
  // is `mcp_skill`.
  check(ov::protocol::cluster::t_fleet_override, {
      {m({s("skill_type"), s("mcp_skill"), s("field"), s("skill_type")}), kMcpOverride},
      {a({s("skill_type"), s("mcp_skill")}), kMcpOverride},
      {m({b("field"), "cf0000000000000000", b("skill_type"), m({"03", kNil})}), kMcpOverride},
  });
  // A missing `expected_revision` is written as an explicit nil, the same as one given as nil; the
  // three-element array form reads the same.
  check(cn::t_fleet_override_set_request, {
      {m({s("component_id"), s("c1"), s("value"), kMcpOverride}), set},
      {m({s("component_id"), s("c1"), s("value"), kMcpOverride, s("expected_revision"), kNil}), set},
      {a({s("c1"), kMcpOverride, kNil}), set},
  });
  // The second input keys the fields by index in reverse order. Its revision is uint8 `cc07`,
  // written back as fixint `07`, and its field `{cc00: nil}` is variant 0, `skill_type`.
  check(cn::t_fleet_override_clear_request, {
      {a({s("c1"), s("skill_type"), "07"}), clear},
      {m({"02", "cc07", "01", m({"cc00", kNil}), "00", b("c1")}), clear},
  });
}

// A set request whose revision is the given bytes, with every other part fixed.
std::string set_with(const std::string& revision) {
  return m({s("component_id"), s("c1"), s("value"), kMcpOverride, s("expected_revision"), revision});
}

// The largest u64 revision is kept; a negative or string revision is refused. Without
// `component_id` the request fails whether or not `value` is present.
TEST(FleetOverrideExamples, EdgeCases) {
  check(cn::t_fleet_override_set_request, {
      {set_with("cfffffffffffffffff"), set_with("cfffffffffffffffff")},
      {set_with("ff"), err("invalid value: integer `-1`, expected u64")},
      {set_with(s("7")), err("invalid type: string \"7\", expected u64")},
      {"80", err("missing field `component_id`")},
      {m({s("value"), kMcpOverride}), err("missing field `component_id`")},
      {"90", err("invalid length 0, expected struct FleetOverrideSetRequest with 3 elements")},
      {s("c1"), err("invalid type: string \"c1\", expected struct FleetOverrideSetRequest")},
  });
  // Variant index 1 is past the single field variant, and nil is no variant identifier. One- and
  // four-element arrays miss the three-element length.
  check(cn::t_fleet_override_clear_request, {
      {m({s("component_id"), s("c1"), s("field"), s("skill")}), err("unknown variant `skill`, expected `skill_type`")},
      {m({s("component_id"), s("c1"), s("field"), m({"01", kNil})}),
       err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {m({s("component_id"), s("c1"), s("field"), m({kNil, kNil})}),
       err("invalid type: unit value, expected variant identifier")},
      {a({s("c1")}), err("invalid length 1, expected struct FleetOverrideClearRequest with 3 elements")},
      {a({s("c1"), s("skill_type"), kNil, kNil}), err("invalid length 4, expected 3 elements in sequence")},
      {kNil, err("invalid type: unit value, expected struct FleetOverrideClearRequest")},
  });
  // An override whose skill value is given as is, to probe how that value is read.
  auto skill = [](const std::string& value) { return m({s("field"), s("skill_type"), s("skill_type"), value}); };
  // Variant names match case-sensitively. A unit variant given as a map needs nil content, so
  // `true` is refused, and an empty map has no key. The array form takes one value after the tag,
  // so the two that follow it are refused with length 2.
  check(ov::protocol::cluster::t_fleet_override, {
      {skill(m({"03", kNil})), kMcpOverride},
      {skill(s("Skill")), err("unknown variant `Skill`, expected one of `skill`, `workflow`, `graph`, `mcp_skill`")},
      {skill(b("skill")), err("invalid type: byte array, expected string or map")},
      {skill("00"), err("invalid type: integer `0`, expected string or map")},
      {skill(m({s("skill"), "c3"})), err("invalid type: boolean `true`, expected unit")},
      {skill("80"), err("invalid value: map, expected map with a single key")},
      {m({s("field"), s("skill_type"), s("skill_type"), s("graph"), s("skill_type"), s("graph")}),
       err("duplicate field `skill_type`")},
      {m({s("field"), s("skill_type"), "01", s("graph")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("skill_type"), s("graph"), s("skill")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("field"), kNil}), err("invalid type: unit value, expected variant identifier")},
  });
}

// ---- the unknown-fact abstain reason matches its keys by their bytes

TEST(UnknownFactKeys, ByteKeys) {
  // Canonical order: `reason`, `component_id`, `field`.
  const std::string written = m({s("reason"), s("unknown_fact"), s("component_id"), s("c1"), s("field"), s("cost")});
  // Byte keys match the names by their bytes, in any order. `c403 66ff64` is three bytes whose
  // middle byte is invalid UTF-8, so the error shows the replacement character. A byte key and a
  // string key for the same field count as a duplicate.
  check(ov::protocol::decision::t_abstain_reason, {
      {m({s("reason"), s("unknown_fact"), b("field"), s("cost"), b("component_id"), s("c1")}), written},
      {m({s("reason"), s("unknown_fact"), b("component_id"), s("c1"), b("fields"), s("cost")}),
       err("unknown field `fields`, expected `component_id` or `field`")},
      {m({s("reason"), s("unknown_fact"), "c403" "66ff64", s("cost")}),
       err("unknown field `f\xef\xbf\xbd" "d`, expected `component_id` or `field`")},
      {m({s("reason"), s("unknown_fact"), b("field"), s("a"), s("field"), s("b")}), err("duplicate field `field`")},
  });
}

}  // namespace
