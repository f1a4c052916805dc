// The topology records of assembly decisions, each case read from hand-written
// MessagePack and written back in the one canonical form: slot plans and slot
// assignments, sub-agent allowances with their fallback (tagged by "fallback"
// inside its own map), topology plans, template facts and the topology inputs
// of a decision.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace as = ov::protocol::assembly;

// A list of `n` copies of `x` (fewer than 16).
std::string list_of(const std::string& x, std::size_t n) { return ov::test::header(false, n) + repeat(x, n); }

// Builds a component reference with all three of its fields in map form. The slot assignment cases
// accept the same reference as a three-string array in this order. One case drops `kind` to show
// that a partial reference is refused by name.
std::string dep(const std::string& id) {
  return m({s("component_id"), s(id), s("kind"), s("tool"), s("definition_digest"), s("d")});
}

// ---- slot plans

const Entries kSlotPlan{{{"node_id", s("n1")}, {"width", "03"}, {"rounds", "02"}, {"tokens", "cd1388"}}};
// Canonical form of a plan with no token count: the optional field is left out rather than written
// as nil. A nil token count, an absent one and a three-element array all encode to exactly this
// string.
const std::string kBarePlan = kSlotPlan.without("tokens").map();

// Each pair gives the slot plan codec one encoding and names the exact bytes it must write back.
// Reversed key order, the positional array, field indexes used as keys, and bin-typed keys and
// strings all decode to `plan`. The canonical output therefore depends only on the field values,
// never on how they arrived. Integers are rewritten in their shortest form, so a nine-byte token
// count comes back as `ccff`. The largest width a u8 allows keeps its two-byte form.
TEST(SlotPlan, Forms) {
  // The fully named four-entry map is already canonical, so every accepted variant below must
  // reproduce it byte for byte.
  const std::string plan = kSlotPlan.map();
  // Zero tokens and no tokens are kept apart: `00` stays as a fourth entry, while nil or absence
  // drops the key. An empty node id with zero width also round-trips unchanged, so empty and zero
  // values are never treated as missing.
  check(as::t_slot_plan, {
      {plan, plan},
      {kSlotPlan.reversed().map(), plan},
      {kSlotPlan.seq(), plan},
      {kSlotPlan.by_index(), plan},
      {m({b("node_id"), b("n1"), b("width"), "03", b("rounds"), "02", b("tokens"), "cd1388"}), plan},
      // tokens: none when missing or nil, and then left out; zero is kept
      {kBarePlan, "83" + s("node_id") + s("n1") + s("width") + "03" + s("rounds") + "02"},
      {kSlotPlan.with("tokens", "c0").map(), kBarePlan},
      {"93" + kSlotPlan.values(3), kBarePlan},
      {kSlotPlan.with("tokens", "00").map(),
       "84" + s("node_id") + s("n1") + s("width") + "03" + s("rounds") + "02" + s("tokens") + "00"},
      // widest values, smallest forms
      {kSlotPlan.with("width", "ccff").with("rounds", "d000").with("tokens", "cf00000000000000ff").map(),
       kSlotPlan.with("width", "ccff").with("rounds", "00").with("tokens", "ccff").map()},
      {kSlotPlan.with("node_id", b("n1")).map(), plan},
      {kSlotPlan.with("node_id", s("")).with("width", "00").map(),
       kSlotPlan.with("node_id", s("")).with("width", "00").map()},
  });
}

// Refusals cover integers out of range or negative for the u8 and u64 fields, a float where an
// integer is needed, and bin that is not valid UTF-8 where a string is expected. They also cover
// unknown and repeated keys, field indexes at or past the field count, arrays of the wrong length
// and a bare string in place of the struct.
TEST(SlotPlan, Refusals) {
  // With both `width` and `rounds` absent only `width` is reported, the first missing field in
  // declaration order. A two-element array is refused against the full four-field struct even
  // though three elements suffice. A five-element array fails only after four are read, hence its
  // different wording.
  check(as::t_slot_plan, {
      {kSlotPlan.with("width", "cd0100").map(), err("invalid value: integer `256`, expected u8")},
      {kSlotPlan.with("rounds", "ff").map(), err("invalid value: integer `-1`, expected u8")},
      {kSlotPlan.with("width", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u8")},
      {kSlotPlan.with("tokens", "ff").map(), err("invalid value: integer `-1`, expected u64")},
            {kSlotPlan.with("node_id", "c402ff00").map(), err("invalid value: byte array, expected a string")},
      {kSlotPlan.with("node_id", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kSlotPlan.with("weight", "01").map(), err("unknown field `weight`, expected " + kSlotPlan.names())},
      {m({s("node_id"), s("n"), s("rounds"), "01", s("rounds"), "02"}), err("duplicate field `rounds`")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({"d0ff", "c0"}), err("invalid type: integer `-1`, expected field identifier")},
      {kSlotPlan.without("width").without("rounds").map(), err("missing field `width`")},
      {"92" + kSlotPlan.values(2), err("invalid length 2, expected struct SlotPlan with 4 elements")},
      {"95" + kSlotPlan.values(4) + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {s("n1"), err("invalid type: string \"n1\", expected struct SlotPlan")},
  });
}

// Slot plan lists are capped at six entries, and an empty array round-trips as an empty array.
TEST(SlotPlan, Lists) {
  // Seven nil elements fail with the same cap message as seven valid plans, so the count in the
  // array header is judged before any element is decoded. A short list holding a nil reaches
  // element decoding and fails there, naming SlotPlan.
  check(as::t_slot_plans, {
      {"90", "90"},
      {list_of(kBarePlan, 6), list_of(kBarePlan, 6)},
      {list_of(kBarePlan, 7), err("collection exceeds 6 items")},
      // the bound is judged before any element is read
      {list_of("c0", 7), err("collection exceeds 6 items")},
      {m({s("a"), kBarePlan}), err("invalid type: map, expected an array containing at most 6 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 6 items")},
      {a({kBarePlan, "c0"}), err("invalid type: unit value, expected struct SlotPlan")},
  });
}

// ---- slot assignments

TEST(SlotAssignment, Forms) {
  // One assignment in canonical form: the slot name first, then the component reference in its map
  // form.
  const std::string one = m({s("slot"), s("s1"), s("component"), dep("c1")});
  // Fields may be named, given as index 0 for slot and 1 for component, or laid out positionally.
  // The nested reference is also normalised from its three-string array to the named map.
  check(as::t_slot_assignment, {
      {one, one},
      {m({s("component"), dep("c1"), s("slot"), s("s1")}), one},
      {m({"01", dep("c1"), "00", s("s1")}), one},
      {a({s("s1"), a({s("c1"), s("tool"), s("d")})}), one},
      {m({b("slot"), b("s1"), b("component"), dep("c1")}), one},
  });
  // Assignments have no optional fields, so arrays of zero or one element both report the
  // two-element struct. Three elements fail at the third with the sequence wording. An incomplete
  // reference inside an otherwise valid assignment surfaces its own missing-field error.
  check(as::t_slot_assignment, {
      {m({s("slot"), s("s1")}), err("missing field `component`")},
      {m({s("component"), dep("c1")}), err("missing field `slot`")},
      {m({s("slots"), s("s1")}), err("unknown field `slots`, expected `slot` or `component`")},
      {m({"02", s("s1")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("slot"), s("a"), s("slot"), s("b")}), err("duplicate field `slot`")},
      {a({s("s1")}), err("invalid length 1, expected struct SlotAssignment with 2 elements")},
      {a({}), err("invalid length 0, expected struct SlotAssignment with 2 elements")},
      {a({s("s1"), dep("c1"), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("slot"), s("s1"), s("component"), m({s("component_id"), s("c")})}), err("missing field `kind`")},
      {"c0", err("invalid type: unit value, expected struct SlotAssignment")},
  });
  // Positional assignment used to fill the large list; every copy must come back in the named map
  // form.
  const std::string one2 = a({s("s"), dep("c")});
  // The assignment list allows up to 64 entries, so its header needs the 16-bit array form. At 65
  // the list is refused, and a map where the list belongs fails with a type message naming the
  // bound.
  check(as::t_slot_assignments, {
      {"90", "90"},
      {"dc0040" + repeat(one2, 64), "dc0040" + repeat(m({s("slot"), s("s"), s("component"), dep("c")}), 64)},
      {"dc0041" + repeat(one2, 65), err("collection exceeds 64 items")},
      {"80", err("invalid type: map, expected an array containing at most 64 items")},
  });
}

// ---- sub-agent fallbacks and allowances

const std::string kDisabled = m({s("fallback"), s("disabled")});
// Token-budget fallback as a map: the tag entry `fallback` sits in the same map as the variant's
// only field `max_tokens`.
std::string budget(const std::string& n) { return m({s("fallback"), s("token_budget"), s("max_tokens"), n}); }

// The fallback is an internally tagged enum. It can be read from a map keyed by name or by index
// (the tag given as variant index 1 with its field as index 0 below) or from bin keys. It can also
// be read from an array whose first element is the variant name or index.
TEST(SubagentFallback, Forms) {
  // A disabled fallback has no fields, so extra map entries beside its tag are skipped and never
  // written back, even one named `max_tokens`. The token-budget variant refuses an extra `note`.
  check(as::t_subagent_fallback, {
      {kDisabled, kDisabled},
      {budget("64"), budget("64")},
      {m({s("max_tokens"), "64", s("fallback"), s("token_budget")}), budget("64")},
      {m({s("fallback"), "01", "00", "64"}), budget("64")},
      {m({b("fallback"), b("token_budget"), b("max_tokens"), "cd1388"}), budget("cd1388")},
      {a({s("token_budget"), "0a"}), budget("0a")},
      {a({s("disabled")}), kDisabled},
      {a({"00"}), kDisabled},
      // disabled drops whatever stands beside its tag in a map
      {m({s("fallback"), s("disabled"), s("note"), "01"}), kDisabled},
      {m({s("fallback"), s("disabled"), s("max_tokens"), "0a"}), kDisabled},
  });
}

// Tag errors are decided before the body is considered. They cover unknown variant names given as
// text, as bin or as invalid UTF-8 shown with the replacement character, a variant index of 2 or
// more, a boolean tag, a repeated tag, a missing tag and a bare string.
TEST(SubagentFallback, Refusals) {
  // Both variant names, in the order the errors list them.
  const std::string two = "`disabled` or `token_budget`";
  // In array form the first element is the tag and the rest is the body. An empty array is
  // reported as a missing tag, `disabled` with a trailing element fails because it takes zero
  // elements, and `token_budget` takes exactly one.
  check(as::t_subagent_fallback, {
      {m({s("fallback"), s("token_budget")}), err("missing field `max_tokens`")},
      {m({s("fallback"), s("token_budget"), s("max_tokens"), "0a", s("note"), "01"}),
       err("unknown field `note`, expected `max_tokens`")},
      {m({s("fallback"), s("token_budget"), s("max_tokens"), "c0"}),
       err("invalid type: unit value, expected u64")},
      {m({s("fallback"), s("token_budget"), s("max_tokens"), "0a", s("max_tokens"), "0b"}),
       err("duplicate field `max_tokens`")},
      {m({s("fallback"), s("token_budget"), "01", "0a"}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("fallback"), s("none")}), err("unknown variant `none`, expected " + two)},
      {m({s("fallback"), b("none")}), err("unknown variant `none`, expected " + two)},
      {m({s("fallback"), "c4026eff"}), err("unknown variant `n\xef\xbf\xbd`, expected " + two)},
      {m({s("max_tokens"), "0a"}), err("missing field `fallback`")},
      {m({s("fallback"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("fallback"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("fallback"), s("disabled"), s("fallback"), s("disabled")}), err("duplicate field `fallback`")},
      {s("disabled"), err("invalid type: string \"disabled\", expected internally tagged enum SubagentFallback")},
      {a({}), err("missing field `fallback`")},
      {a({s("disabled"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {a({s("token_budget")}),
       err("invalid length 0, expected struct variant SubagentFallback::TokenBudget with 1 element")},
      {a({s("token_budget"), "01", "02"}), err("invalid length 2, expected 1 element in sequence")},
  });
}

// An allowance with every field set. Its fallback is the token-budget map, so a map nests inside a
// map and both hold a `fallback` key.
const Entries kAllowance{{{"node_id", s("n1")}, {"harness", s("codex")}, {"max_children", "04"},
                          {"max_depth", "02"}, {"max_tokens", "cd2710"}, {"fallback", budget("cd1388")}}};

// Canonical allowances keep all six fields in declaration order and drop only `max_tokens` when it
// is absent or nil. The nested fallback is always written as its tagged map, even if it arrived as
// an array.
TEST(SubagentAllowance, Forms) {
  // Fully named six-entry allowance, canonical as it stands.
  const std::string full = kAllowance.map();
  // Five-entry allowance without `max_tokens`, which is also what a nil `max_tokens` becomes.
  const std::string bare = kAllowance.without("max_tokens").map();
  // The spelled-out bytes show the nesting: the outer key `fallback` is followed by a two-entry
  // map whose first key is again `fallback`. A disabled fallback carrying an extra `note` entry
  // loses that entry on the way through.
  check(as::t_subagent_allowance, {
      {full, full},
      {kAllowance.reversed().map(), full},
      {kAllowance.seq(), full},
      {kAllowance.by_index(), full},
      {kAllowance.with("fallback", a({s("token_budget"), "cd1388"})).map(), full},
      // the allowance ends with its own key "fallback" and the two-entry fallback map
      {full, "86" + s("node_id") + s("n1") + s("harness") + s("codex") + s("max_children") + "04" + s("max_depth") +
                 "02" + s("max_tokens") + "cd2710" + s("fallback") + "82" + s("fallback") + s("token_budget") +
                 s("max_tokens") + "cd1388"},
      // max_tokens: none when missing or nil, and then left out
      {bare, bare},
      {kAllowance.with("max_tokens", "c0").map(), bare},
      {kAllowance.with("max_tokens", "c0").seq(), bare},
      {bare, "85" + s("node_id") + s("n1") + s("harness") + s("codex") + s("max_children") + "04" + s("max_depth") +
                 "02" + s("fallback") + budget("cd1388")},
      {kAllowance.with("fallback", m({s("fallback"), s("disabled"), s("note"), "01"})).map(),
       kAllowance.with("fallback", kDisabled).map()},
      {kAllowance.with("node_id", s("")).with("harness", s("")).with("max_children", "00").map(),
       kAllowance.with("node_id", s("")).with("harness", s("")).with("max_children", "00").map()},
  });
}

// Field order decides which error wins: with both `node_id` and `fallback` absent, `node_id` is
// named because it comes first.
TEST(SubagentAllowance, Refusals) {
  // The array cases follow from `max_tokens` being the fifth element. A disabled fallback placed
  // fifth is read as the token count and fails as a map. Arrays of three or five values fall short
  // of the sixth field, and seven values fail at the surplus element.
  check(as::t_subagent_allowance, {
      {kAllowance.without("fallback").map(), err("missing field `fallback`")},
      {kAllowance.without("node_id").without("fallback").map(), err("missing field `node_id`")},
      {kAllowance.with("max_children", "cd0100").map(), err("invalid value: integer `256`, expected u8")},
      {kAllowance.with("max_tokens", "d0ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kAllowance.with("scope", "01").map(), err("unknown field `scope`, expected " + kAllowance.names())},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      // a byte key that names no field is shown with its invalid UTF-8 replaced
      {m({"c4026eff", "01"}), err("unknown field `n\xef\xbf\xbd`, expected " + kAllowance.names())},
      {"82" + s("fallback") + kDisabled + s("fallback") + kDisabled, err("duplicate field `fallback`")},
      {kAllowance.with("fallback", s("disabled")).map(),
       err("invalid type: string \"disabled\", expected internally tagged enum SubagentFallback")},
      // the fifth element is always max_tokens: four or five elements lack the fallback
      {"94" + kAllowance.values(4), err("invalid length 5, expected struct SubagentAllowance with 6 elements")},
      {"95" + kAllowance.values(4) + kDisabled,
       err("invalid type: map, expected u64")},
      {"95" + kAllowance.values(5), err("invalid length 5, expected struct SubagentAllowance with 6 elements")},
      {"93" + kAllowance.values(3), err("invalid length 3, expected struct SubagentAllowance with 6 elements")},
      {"97" + kAllowance.values(6) + "c0", err("invalid length 7, expected 6 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct SubagentAllowance")},
  });
  // Smallest valid allowance, with no token limit and a disabled fallback, used to fill the list
  // up to and past its cap.
  const std::string bare = kAllowance.without("max_tokens").with("fallback", kDisabled).map();
  // Allowance lists share the cap of six with slot plans, and nil in place of the list is a type
  // error, not an empty list.
  check(as::t_subagent_allowances, {
      {"90", "90"},
      {list_of(bare, 6), list_of(bare, 6)},
      {list_of(bare, 7), err("collection exceeds 6 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 6 items")},
  });
}

// ---- topology plans

const std::string kStop = m({s("rule"), s("max_rounds"), s("n"), "03"});
// A single-cell lease entry; the plan's lease holds a list of these under `per_cell`.
const std::string kCellLease = m({s("cell_id"), s("c1"), s("class"), s("gpu"), s("amount"), "02"});
// A lease with one cell and a named priority lane. The priority is also accepted as a one-entry
// map keyed by name or index, and is written back as the name.
const std::string kLease = m({s("per_cell"), a({kCellLease}), s("priority"), s("interactive")});
// The allowance inside a plan uses the five-entry form with a disabled fallback.
const std::string kAllowanceBare = kAllowance.without("max_tokens").with("fallback", kDisabled).map();
// Full topology plan; `allowances` and `makespan_ms` are the optional trailing fields.
const Entries kPlan{{{"class_iri", s("urn:topo:star")}, {"slots", a({kBarePlan})}, {"stop", kStop},
                     {"lease", kLease}, {"allowances", a({kAllowanceBare})}, {"makespan_ms", "cd0bb8"}}};

// The two optional fields canonicalise differently: a missing `allowances` becomes an empty array,
// while a missing or nil `makespan_ms` is left out. A zero makespan, an empty class IRI and an
// empty slot list are all kept as given.
TEST(TopologyPlan, Forms) {
  // Full six-entry plan, canonical as it stands.
  const std::string plan = kPlan.map();
  // Canonical plan with neither optional field given: five entries ending in an empty allowances
  // array.
  const std::string short_plan = kPlan.without("makespan_ms").with("allowances", "90").map();
  // A positional array of four values yields `short_plan`, and one of five keeps its allowances
  // and drops the makespan. The lease priority given as a one-entry map with index 3 and nil comes
  // back as the name `background_ingestion`.
  check(as::t_topology_plan, {
      {plan, plan},
      {kPlan.reversed().map(), plan},
      {kPlan.seq(), plan},
      {kPlan.by_index(), plan},
      // without allowances and makespan: five entries, the allowances an empty array
      {kPlan.without("allowances").without("makespan_ms").map(), short_plan},
      {short_plan, "85" + s("class_iri") + s("urn:topo:star") + s("slots") + a({kBarePlan}) + s("stop") + kStop +
                       s("lease") + kLease + s("allowances") + "90"},
      {kPlan.with("makespan_ms", "c0").map(), kPlan.without("makespan_ms").map()},
      {"94" + kPlan.values(4), short_plan},
      {"95" + kPlan.values(5), kPlan.without("makespan_ms").map()},
      {kPlan.with("slots", "90").with("class_iri", s("")).map(), kPlan.with("slots", "90").with("class_iri", s("")).map()},
      {kPlan.with("makespan_ms", "00").map(), kPlan.with("makespan_ms", "00").map()},
      // the lease lane as a one-entry map, by name or by index
      {kPlan.with("lease", m({s("per_cell"), "90", s("priority"), m({"03", "c0"})})).map(),
       kPlan.with("lease", m({s("per_cell"), "90", s("priority"), s("background_ingestion")})).map()},
  });
}

// Errors raised inside nested records pass up unchanged. Examples are a slot width of 256, a stop
// without `rule`, a lease with an unknown or missing field or an integer priority, and more than
// eight cell leases.
TEST(TopologyPlan, Refusals) {
  // A missing `allowances` becomes an empty array, but an explicit nil is refused. A `class_iri`
  // given as an integer under index 0 is refused as a string type error.
  check(as::t_topology_plan, {
      {kPlan.with("allowances", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 6 items")},
      {kPlan.without("stop").map(), err("missing field `stop`")},
      {kPlan.without("class_iri").without("lease").map(), err("missing field `class_iri`")},
      {kPlan.with("slots", list_of(kBarePlan, 7)).map(), err("collection exceeds 6 items")},
      {kPlan.with("slots", "80").map(), err("invalid type: map, expected an array containing at most 6 items")},
      {kPlan.with("allowances", list_of(kAllowanceBare, 7)).map(), err("collection exceeds 6 items")},
      {"93" + kPlan.values(3), err("invalid length 3, expected struct TopologyPlan with 6 elements")},
      {"97" + kPlan.values(6) + "c0", err("invalid length 7, expected 6 elements in sequence")},
      {kPlan.with("topology", "c0").map(), err("unknown field `topology`, expected " + kPlan.names())},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {m({"00", "01"}), err("invalid type: integer `1`, expected a string")},
      {kPlan.with("slots", a({kSlotPlan.with("width", "cd0100").map()})).map(),
       err("invalid value: integer `256`, expected u8")},
      {kPlan.with("stop", m({s("n"), "03"})).map(), err("missing field `rule`")},
      {kPlan.with("lease", m({s("cells"), "90"})).map(), err("unknown field `cells`, expected `per_cell` or `priority`")},
      {kPlan.with("lease", m({s("per_cell"), "90"})).map(), err("missing field `priority`")},
      {kPlan.with("lease", m({s("per_cell"), "90", s("priority"), "03"})).map(),
       err("invalid type: integer `3`, expected string or map")},
      {kPlan.with("lease", m({s("per_cell"), list_of(kCellLease, 9), s("priority"), s("hydration")})).map(),
       err("collection exceeds 8 items")},
      {a({}), err("invalid length 0, expected struct TopologyPlan with 6 elements")},
      {"c0", err("invalid type: unit value, expected struct TopologyPlan")},
  });
}

// ---- template facts

const std::string kShape = m({s("entry_node"), s("n1"), s("nodes"), "90", s("edges"), "90", s("max_iterations"), "0a"});
// Per-slot topology facts: role, width bounds, a round limit and an empty lease list.
const std::string kSlotTopology = m({s("node_id"), s("n1"), s("role"), s("child"), s("min_width"), "01",
                                     s("max_width"), "02", s("max_rounds"), "03", s("lease"), "90"});
// Topology facts for a template: a class, a depth, its slot facts and the stop rule.
const std::string kTopologyFacts =
    m({s("class_iri"), s("urn:topo:star"), s("depth"), "02", s("slots"), a({kSlotTopology}), s("stop"), kStop});
// Template facts whose definition digest is plain text that is not hex; it round-trips as given,
// so these cases check no format on the digest.
const Entries kTemplate{{{"graph_id", s("g1")}, {"entry_revision", "07"}, {"definition_digest", s("not hex")},
                         {"shape", kShape}, {"topology", kTopologyFacts}}};

// Only `topology` is optional. When it is absent, nil or cut off in array form it is left out,
// giving four entries and never a nil value. An `entry_revision` sent as a nine-byte integer comes
// back in its one-byte form.
TEST(TemplateFacts, Forms) {
  // Full five-entry template facts, canonical as they stand.
  const std::string full = kTemplate.map();
  // Template facts without topology, the canonical result of every absent or nil topology case.
  const std::string bare = kTemplate.without("topology").map();
  check(as::t_template_facts, {
      {full, full},
      {kTemplate.reversed().map(), full},
      {kTemplate.seq(), full},
      {kTemplate.by_index(), full},
      // without a topology, or with nil: four entries, never nil
      {bare, "84" + s("graph_id") + s("g1") + s("entry_revision") + "07" + s("definition_digest") + s("not hex") +
                 s("shape") + kShape},
      {kTemplate.with("topology", "c0").map(), bare},
      {"94" + kTemplate.values(4), bare},
      {kTemplate.with("topology", "c0").seq(), bare},
      {kTemplate.with("entry_revision", "cf0000000000000007").map(), full},
  });
}

// The nested `shape` and `topology` records keep their own rules. A nil shape is a type error
// naming AgentGraphShape, and a topology with only a class reports its missing `depth`.
TEST(TemplateFacts, Refusals) {
  check(as::t_template_facts, {
      {kTemplate.without("shape").map(), err("missing field `shape`")},
      {kTemplate.without("graph_id").without("shape").map(), err("missing field `graph_id`")},
      {kTemplate.with("kind", "01").map(), err("unknown field `kind`, expected " + kTemplate.names())},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("graph_id"), s("a"), s("graph_id"), s("b")}), err("duplicate field `graph_id`")},
      {kTemplate.with("entry_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kTemplate.with("shape", "c0").map(), err("invalid type: unit value, expected struct AgentGraphShape")},
      {kTemplate.with("topology", m({s("class_iri"), s("x")})).map(), err("missing field `depth`")},
      {"93" + kTemplate.values(3), err("invalid length 3, expected struct TemplateFacts with 5 elements")},
      {"96" + kTemplate.values(5) + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {s("g1"), err("invalid type: string \"g1\", expected struct TemplateFacts")},
  });
  // Template facts without topology, used to fill the list.
  const std::string bare = kTemplate.without("topology").map();
  // The list holds at most eight template facts, and the count is checked from the header first,
  // so nine nils fail on the count.
  check(as::t_template_facts_list, {
      {"90", "90"},
      {list_of(bare, 8), list_of(bare, 8)},
      {list_of(bare, 9), err("collection exceeds 8 items")},
      {list_of("c0", 9), err("collection exceeds 8 items")},
      {bare, err("invalid type: map, expected an array containing at most 8 items")},
  });
}

// ---- topology inputs

const std::string kAdmission = m({s("task_class"), s("tc"), s("topology_class"), s("star"), s("admit_class"), s("ac"),
                                  s("source_key"), s("sk"), s("authority"), s("pack"), s("axioms"), a({s("x")})});
// A headroom entry naming a cell, a resource class, an available amount and an epoch.
const std::string kHeadroom = m({s("cell_id"), s("c1"), s("class"), s("gpu"), s("available"), "05", s("epoch"), "01"});
// Topology inputs with one entry in each list; of these fields only `schema_digest` is required.
const Entries kInputs{{{"schema_digest", s("x")}, {"admissions", a({kAdmission})},
                       {"verify_required_by", a({s("v")})}, {"headroom", a({kHeadroom})}}};

// Absent lists are filled in as empty arrays rather than omitted, so canonical inputs always have
// four entries. In array form any prefix that starts with the digest is accepted.
TEST(TopologyInputs, Forms) {
  // Full four-entry inputs, canonical as they stand.
  const std::string full = kInputs.map();
  // Canonical inputs given only a digest: all three lists present and empty.
  const std::string bare = kInputs.with("admissions", "90").with("verify_required_by", "90").with("headroom", "90").map();
  // An admission without axioms gains an empty axiom list, and its authority given as index 1 in a
  // one-entry map comes back as `pack`. A headroom class given as a one-entry map with an empty
  // map value comes back as the name `gpu`.
  check(as::t_topology_inputs, {
      {full, full},
      {kInputs.reversed().map(), full},
      {kInputs.seq(), full},
      {kInputs.by_index(), full},
      // only the digest: every list written, empty
      {m({s("schema_digest"), s("x")}), bare},
      {a({s("x")}), bare},
      {"92" + kInputs.values(2), kInputs.with("verify_required_by", "90").with("headroom", "90").map()},
      {"93" + kInputs.values(3), kInputs.with("headroom", "90").map()},
      {kInputs.with("schema_digest", s("")).map(), kInputs.with("schema_digest", s("")).map()},
      // an admission without axioms gains an empty list; the authority by map, name or index
      {kInputs.with("admissions", a({a({s("tc"), s("star"), s("ac"), s("sk"), m({"01", "c0"})})})).map(),
       kInputs.with("admissions", a({m({s("task_class"), s("tc"), s("topology_class"), s("star"), s("admit_class"),
                                        s("ac"), s("source_key"), s("sk"), s("authority"), s("pack"), s("axioms"),
                                        "90"})}))
           .map()},
      {kInputs.with("headroom", a({a({s("c1"), m({s("gpu"), "80"}), "00", "00"})})).map(),
       kInputs.with("headroom", a({m({s("cell_id"), s("c1"), s("class"), s("gpu"), s("available"), "00", s("epoch"),
                                      "00"})}))
           .map()},
  });
}

// List limits differ: admissions allow up to 64, while headroom and `verify_required_by` allow up
// to eight each.
TEST(TopologyInputs, Refusals) {
  // An admission holding only its four leading strings, short of the six its array form needs.
  const std::string adm4 = a({s("tc"), s("star"), s("ac"), s("sk")});
  // Nested errors pass through unchanged. An unknown authority or resource class lists the
  // accepted names, an integer authority fails as neither string nor map, and a negative
  // `available` is out of range for u64.
  check(as::t_topology_inputs, {
      {m({s("admissions"), "90"}), err("missing field `schema_digest`")},
      {a({}), err("invalid length 0, expected struct TopologyInputs with 4 elements")},
      {"95" + kInputs.values(4) + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {kInputs.with("policy", "01").map(), err("unknown field `policy`, expected " + kInputs.names())},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kInputs.with("admissions", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {kInputs.with("admissions", "dc0041" + repeat(kAdmission, 65)).map(), err("collection exceeds 64 items")},
      {kInputs.with("headroom", "99" + repeat(kHeadroom, 9)).map(), err("collection exceeds 8 items")},
      {kInputs.with("verify_required_by", "99" + repeat(s("v"), 9)).map(), err("collection exceeds 8 items")},
      {kInputs.with("admissions", a({adm4})).map(),
       err("invalid length 4, expected struct TopologyAdmission with 6 elements")},
      {kInputs.with("admissions", a({m({s("task_class"), s("tc"), s("topology_class"), s("s"), s("admit_class"),
                                        s("a"), s("source_key"), s("k")})}))
           .map(),
       err("missing field `authority`")},
      {kInputs.with("admissions", a({a({s("tc"), s("star"), s("ac"), s("sk"), s("owner")})})).map(),
       err("unknown variant `owner`, expected `admin` or `pack`")},
      {kInputs.with("admissions", a({a({s("tc"), s("star"), s("ac"), s("sk"), "01"})})).map(),
       err("invalid type: integer `1`, expected string or map")},
      {kInputs.with("headroom", a({a({s("c1"), s("gpu"), "ff", "00"})})).map(),
       err("invalid value: integer `-1`, expected u64")},
      {kInputs.with("headroom", a({a({s("c1"), s("tpu"), "00", "00"})})).map(),
       err("unknown variant `tpu`, expected one of `llm_generator`, `llm_embedding`, `gpu`, `worker`, `cpu`, "
           "`broker`")},
      {"c3", err("invalid type: boolean `true`, expected struct TopologyInputs")},
  });
  // Exactly 64 admissions, the largest list accepted, behind a 16-bit array header.
  const std::string many = "dc0040" + repeat(kAdmission, 64);
  // The 64-entry list round-trips, so the cap is inclusive.
  check(as::t_topology_inputs, {{kInputs.with("admissions", many).map(), kInputs.with("admissions", many).map()}});
}

// ---- topology policy

const Entries kCaps{{{"max_width", "04"}, {"max_depth", "02"}, {"max_rounds", "03"}, {"max_tokens", "cd2710"}}};
// Caps without a token limit: three entries, the canonical form whenever `max_tokens` is absent or
// nil.
const std::string kCapsBare = kCaps.without("max_tokens").map();

// A policy is its caps plus a list of harness names. The list keeps duplicates and empty names in
// their given order and is written as an empty array when absent.
TEST(TopologyPolicy, Forms) {
  // Harness list with a repeated name and an empty name, both kept as sent.
  const std::string full = m({s("caps"), kCaps.map(), s("token_budget_harnesses"), a({s("codex"), s(""), s("codex")})});
  // Canonical policy given only caps without tokens: the harness list is written, empty.
  const std::string bare = m({s("caps"), kCapsBare, s("token_budget_harnesses"), "90"});
  // Sixteen harness names, the most the list accepts.
  const std::string sixteen = "dc0010" + repeat(s("h"), 16);
  // Caps are also read positionally, including a three-element array without tokens, and bin-typed
  // keys and names are written back as strings.
  check(as::t_topology_policy, {
      {full, full},
      {m({s("token_budget_harnesses"), a({s("codex"), s(""), s("codex")}), s("caps"), kCaps.map()}), full},
      {m({"01", a({s("codex"), s(""), s("codex")}), "00", kCaps.seq()}), full},
      {a({kCaps.map(), a({s("codex"), s(""), s("codex")})}), full},
      {m({b("caps"), kCaps.map(), b("token_budget_harnesses"), a({b("codex"), s(""), s("codex")})}), full},
      // only the caps: the harness list is written, empty; caps without tokens keep three entries
      {m({s("caps"), kCapsBare}), bare},
      {a({kCapsBare}), bare},
      {m({s("caps"), "93040203"}), bare},
      {m({s("caps"), kCaps.with("max_tokens", "c0").map()}), bare},
      {m({s("caps"), kCapsBare, s("token_budget_harnesses"), sixteen}),
       m({s("caps"), kCapsBare, s("token_budget_harnesses"), sixteen})},
  });
  // The optional policy writes nil for nil and otherwise the canonical policy.
  check(as::t_opt_topology_policy, {{"c0", "c0"}, {bare, bare}});
}

// Seventeen harness names exceed the cap of 16. The other cases cover field errors at both the
// policy and caps levels, each message naming its own struct.
TEST(TopologyPolicy, Refusals) {
  check(as::t_topology_policy, {
      {m({s("caps"), kCapsBare, s("token_budget_harnesses"), "dc0011" + repeat(s("h"), 17)}),
       err("collection exceeds 16 items")},
      {m({s("token_budget_harnesses"), "90"}), err("missing field `caps`")},
      {m({s("caps"), kCapsBare, s("budget"), "01"}),
       err("unknown field `budget`, expected `caps` or `token_budget_harnesses`")},
      {m({s("caps"), kCapsBare, s("caps"), kCapsBare}), err("duplicate field `caps`")},
      {m({"02", "90"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"c3", "90"}), err("invalid type: boolean `true`, expected field identifier")},
      {a({}), err("invalid length 0, expected struct TopologyPolicy with 2 elements")},
      {a({kCapsBare, "90", "90"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("caps"), kCapsBare, s("token_budget_harnesses"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 16 items")},
      {m({s("caps"), kCapsBare, s("token_budget_harnesses"), a({"c402ff00"})}),
       err("invalid value: byte array, expected a string")},
      {m({s("caps"), kCapsBare, s("token_budget_harnesses"), a({"01"})}),
       err("invalid type: integer `1`, expected a string")},
      {m({s("caps"), kCaps.with("max_width", "cd0100").map()}), err("invalid value: integer `256`, expected u8")},
      {m({s("caps"), kCaps.with("width", "01").map()}), err("unknown field `width`, expected " + kCaps.names())},
      {m({s("caps"), "92" + kCaps.values(2)}), err("invalid length 2, expected struct TopologyCaps with 4 elements")},
      {s("caps"), err("invalid type: string \"caps\", expected struct TopologyPolicy")},
  });
}

}  // namespace
