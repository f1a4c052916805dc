// Agent graphs and the runtime contract of library entries: each case is read
// from hand-written MessagePack and written back in the one canonical form.
// Node kinds (bare names for the control nodes, one-entry maps otherwise, their
// payloads skipping unknown keys), graph entry references, slot topology with
// its stop rule (optional slot fields and a draft's topology left out when
// absent), graph shapes and drafts, the AgentGraph params, model settings,
// retry policies, usage limits and runtime contracts.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/decision/decision.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace al = ov::protocol::agent_library;
namespace dc = ov::protocol::decision;

// Record-kind codec type pointing at al::kAgentGraph, the params record of the AgentGraph method.
// The params tests use it so they run through the same check helper as the protocol's own type
// constants.
const ov::codec::Type t_params{.k = ov::codec::K::Record, .rec = &al::kAgentGraph};

// A component reference of kind tool.
std::string dep(const std::string& id) {
  // Builds a ComponentDependency with the fixed digest "d", with its keys in the order the
  // round-trip cases expect back unchanged. It stands in wherever the graph types take a component
  // reference: decision payloads, template bindings, node contracts, edge conditions and toolset
  // refs.
  return m({s("component_id"), s(id), s("kind"), s("tool"), s("definition_digest"), s("d")});
}

// ---- node kinds

const std::string kGraphG1 = "81a5677261706882a867726170685f6964a26731ac73686170655f646967657374a27331";

// Each accepted spelling of a node kind comes back in one canonical form: a bare string for
// fanout, join and end, and a one-entry map for the payload kinds. The tag may be a text or binary
// name, or an integer variant index counted in the declaration order agent, template, graph,
// decision, fanout, join, end. For example, the key 4 selects fanout. Inside a payload, the
// integer key 1 selects definition_digest, the second field of agent.
TEST(AgentGraphNodeKind, Forms) {
  // Canonical agent node: a one-entry map whose payload keeps agent_id before definition_digest.
  const std::string agent = m({s("agent"), m({s("agent_id"), s("a1"), s("definition_digest"), s("d1")})});
  // The decision payload has a single field, also named decision, that holds a
  // ComponentDependency. That is why its sequence form below nests one array inside another.
  const std::string decision = m({s("decision"), m({s("decision"), dep("c")})});
  // Every pair gives an input and the exact output expected from it, either the canonical encoding
  // or the err text.
  check(al::t_agent_graph_node_kind, {
      // the nested graph, as written in struct-map mode
      {kGraphG1, kGraphG1},
      {m({s("graph"), a({s("g1"), s("s1")})}),
       kGraphG1},
      // the control nodes: bare name, a one-entry map to nil or to an empty map
      {s("fanout"), "a666616e6f7574"},
      {m({s("fanout"), "c0"}), "a666616e6f7574"},
      {m({s("fanout"), "80"}), "a666616e6f7574"},
      {m({"04", "c0"}), "a666616e6f7574"},
      {m({s("join"), "c0"}), s("join")},
      {s("end"), s("end")},
      {agent, agent},
      {m({b("agent"), m({b("agent_id"), b("a1"), "01", s("d1")})}), agent},
      // payload keys that name no field are skipped, integers past the fields too
      {m({s("agent"), m({s("note"), a({"01"}), s("agent_id"), s("a1"), "07", "c0", s("definition_digest"), s("d1")})}),
       agent},
      {decision, decision},
      {m({s("decision"), a({a({s("c"), s("tool"), s("d")})})}), decision},
      // a digest is any text
      {m({s("agent"), m({s("agent_id"), s(""), s("definition_digest"), s("not hex!")})}),
       m({s("agent"), m({s("agent_id"), s(""), s("definition_digest"), s("not hex!")})})},
  });
}

// Template bindings form a map from name to ComponentDependency. They are written in ascending
// name order, and a repeated binding name is not refused: the later value wins. For example, the
// bindings b→x, a→y come back as a→y, b→x. Repeated struct fields, such as a second template_id,
// are still refused. A template in sequence form needs all three fields.
TEST(AgentGraphNodeKind, TemplateBindings) {
  // Wraps one bindings encoding in a template node whose id and digest stay fixed, so each case
  // varies only the bindings.
  const auto tmpl = [](const std::string& bindings) {
    // The bindings value is passed through untouched, so callers can supply maps, empty maps or
    // wrong types.
    return m({s("template"), m({s("template_id"), s("t"), s("definition_digest"), s("d"), s("bindings"), bindings})});
  };
  // Refusals inside a binding, such as a dependency without kind, pass up as the dependency's own
  // missing-field error.
  check(al::t_agent_graph_node_kind, {
      // ascending names; a repeated name keeps its later component
      {tmpl(m({s("b"), dep("x"), s("a"), dep("y")})), tmpl(m({s("a"), dep("y"), s("b"), dep("x")}))},
      {tmpl(m({s("a"), dep("first"), s("a"), dep("second")})), tmpl(m({s("a"), dep("second")}))},
      {tmpl("80"), tmpl("80")},
      {tmpl(a({})), err("invalid type: sequence, expected a map")},
      {tmpl(m({s("a"), m({s("component_id"), s("x")})})), err("missing field `kind`")},
      {m({s("template"), a({s("t"), s("d")})}),
       err("invalid length 2, expected struct variant AgentGraphNodeKind::Template with 3 elements")},
      {m({s("template"), m({s("template_id"), s("t"), s("template_id"), s("u")})}), err("duplicate field `template_id`")},
  });
}

// A node kind must be a string or a map with exactly one key, so an empty map is refused. As an
// identifier, an integer is accepted only in the one-byte form shown here. The two-byte encoding
// of 4 is refused as a type error even though 4 is in range, while a one-byte 7 fails the range
// check. A negative field key fails as a type error, not as an unknown field.
TEST(AgentGraphNodeKind, Refusals) {
  // Variant list in declaration order; a variant's position here is its integer index, so 7 is the
  // first index out of range.
  const std::string seven = "one of `agent`, `template`, `graph`, `decision`, `fanout`, `join`, `end`";
  // The unit variants accept only nil or an empty map as the payload, and the struct variants
  // refuse a bare name or nil.
  check(al::t_agent_graph_node_kind, {
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("agent"), "c0", s("join"), "c0"}), err("invalid value: map, expected map with a single key")},
      {b("fanout"), err("invalid type: byte array, expected string or map")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {s("Fanout"), err("unknown variant `Fanout`, expected " + seven)},
      {m({"07", "c0"}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {m({"cd0004", "c0"}), err("invalid type: integer `4`, expected variant identifier")},
      {m({s("fanout"), "01"}), err("invalid type: integer `1`, expected unit")},
      {s("agent"), err("invalid type: unit variant, expected struct variant")},
      {m({s("agent"), "c0"}), err("invalid type: unit value, expected struct variant")},
      {m({s("agent"), m({"d0ff", s("a")})}), err("invalid type: integer `-1`, expected field identifier")},
      {m({s("graph"), m({s("graph_id"), s("g")})}), err("missing field `shape_digest`")},
      {m({s("decision"), a({})}),
       err("invalid length 0, expected struct variant AgentGraphNodeKind::Decision with 1 element")},
      {m({s("agent"), a({s("a"), s("d"), s("x")})}), err("invalid length 3, expected 2 elements in sequence")},
  });
}

// ---- graph entry references

const Entries kEntryRef{{{"tenant_id", s("t")}, {"graph_id", s("g")}, {"entry_revision", "03"},
                         {"definition_digest", s("d")}, {"actor_scope", s("sc")}, {"purpose_id", s("p")},
                         {"policy_digest", s("pd")}, {"composed_work_ceiling", "cd1000"}}};

// All eight entry-reference fields are required, and unknown keys are refused here, unlike in node
// payloads. The cases cover map, sequence, reversed-map and integer-key forms. A seven-element
// sequence fails with the struct-length message; a nine-element one fails with the sequence-length
// message, which is raised when the extra element is found. entry_revision spans the full u64
// range, and a composed_work_ceiling of 0 is kept.
TEST(AgentGraphEntryRef, Forms) {
  // The canonical form is the map in declaration order, which every alternative spelling below
  // must reproduce byte for byte.
  const std::string ref = kEntryRef.map();
  // Integer key 8 is the first out of range for eight fields; a uint32-encoded 1 is refused as an
  // identifier even though it is in range.
  check(al::t_agent_graph_entry_ref, {
      {ref, ref},
      {kEntryRef.seq(), ref},
      {kEntryRef.reversed().map(), ref},
      {kEntryRef.by_index(), ref},
      {kEntryRef.with("composed_work_ceiling", "00").map(), kEntryRef.with("composed_work_ceiling", "00").map()},
      {kEntryRef.with("entry_revision", "cfffffffffffffffff").map(),
       kEntryRef.with("entry_revision", "cfffffffffffffffff").map()},
      {kEntryRef.with("extra", "01").map(), err("unknown field `extra`, expected " + kEntryRef.names())},
      {kEntryRef.with("entry_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kEntryRef.with("entry_revision", s("3")).map(), err("invalid type: string \"3\", expected u64")},
      {kEntryRef.without("policy_digest").map(), err("missing field `policy_digest`")},
      {m({s("tenant_id"), s("t"), "00", s("t")}), err("duplicate field `tenant_id`")},
      {m({"08", s("x")}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({"ce00000001", s("x")}), err("invalid type: integer `1`, expected field identifier")},
      {"97" + kEntryRef.values(7), err("invalid length 7, expected struct AgentGraphEntryRef with 8 elements")},
      {"99" + kEntryRef.values(8) + "c0", err("invalid length 9, expected 8 elements in sequence")},
      {s("g"), err("invalid type: string \"g\", expected struct AgentGraphEntryRef")},
  });
}

// ---- slot topology and stop rules

const Entries kSlot{{{"node_id", s("n1")}, {"role", s("verifier")}, {"min_width", "01"}, {"max_width", "02"},
                     {"max_rounds", "03"}, {"p95_ms", "cd01f4"}, {"tokens", "cd1000"},
                     {"lease", a({m({s("class"), s("gpu"), s("amount"), "02"})})}, {"harness", s("h")}}};
// Canonical slot with only the five required fields plus an empty lease array. The optional
// p95_ms, tokens and harness are left out entirely, but a missing lease is still written, as an
// empty array.
const std::string kBareSlot = m({s("node_id"), s("n1"), s("role"), s("child"), s("min_width"), "01",
                                 s("max_width"), "02", s("max_rounds"), "03", s("lease"), "90"});

// A slot may be written as a sequence of just its first five elements, since the trailing fields
// are optional. Nil and zero are kept apart. In the seven-element case, the nil in position six
// drops p95_ms, while the 0 in position seven keeps tokens as 0. No relation between fields is
// checked, and a lease of exactly six entries is accepted.
TEST(SlotTopology, Forms) {
  // The fully populated slot must survive every spelling unchanged, including reversed key order.
  const std::string slot = kSlot.map();
  // One cpu lease entry; identical entries are neither merged nor refused.
  const std::string lease1 = m({s("class"), s("cpu"), s("amount"), "01"});
  check(al::t_slot_topology, {
      {slot, slot},
      {kSlot.seq(), slot},
      {kSlot.reversed().map(), slot},
      {kSlot.by_index(), slot},
      // the optional fields are left out when absent, nil or missing; a missing lease is empty
      {m({s("node_id"), s("n1"), s("role"), s("child"), s("min_width"), "01", s("max_width"), "02", s("max_rounds"), "03"}),
       kBareSlot},
      {m({s("node_id"), s("n1"), s("role"), s("child"), s("min_width"), "01", s("max_width"), "02", s("max_rounds"), "03",
          s("p95_ms"), "c0", s("tokens"), "c0", s("harness"), "c0"}),
       kBareSlot},
      {a({s("n1"), s("child"), "01", "02", "03"}), kBareSlot},
      {a({s("n1"), s("child"), "01", "02", "03", "c0", "00"}),
       m({s("node_id"), s("n1"), s("role"), s("child"), s("min_width"), "01", s("max_width"), "02", s("max_rounds"), "03",
          s("tokens"), "00", s("lease"), "90"})},
      // no topology rule is checked: min above max, zero rounds, an empty node id
      {kSlot.with("min_width", "09").with("max_width", "02").with("max_rounds", "00").with("node_id", s("")).map(),
       kSlot.with("min_width", "09").with("max_width", "02").with("max_rounds", "00").with("node_id", s("")).map()},
      {kSlot.with("lease", a({lease1, lease1, lease1, lease1, lease1, lease1})).map(),
       kSlot.with("lease", a({lease1, lease1, lease1, lease1, lease1, lease1})).map()},
  });
}

// The role enum's five variants follow the order parent, child, peer, aggregator, verifier, so
// index 4 is verifier. A binary name is accepted as the key of a one-entry map but refused as a
// bare value. A nil key is refused as a type error, not as an unknown variant.
TEST(SlotTopology, Roles) {
  // Only the role field of the full slot changes, so any refusal comes from the role alone.
  const auto with_role = [](const std::string& role) { return kSlot.with("role", role).map(); };
  // Lists the role variants in index order, and the last index allowed is 4.
  const std::string five = "one of `parent`, `child`, `peer`, `aggregator`, `verifier`";
  check(al::t_slot_topology, {
      {with_role(m({s("verifier"), "c0"})), with_role(s("verifier"))},
      {with_role(m({s("verifier"), "80"})), with_role(s("verifier"))},
      {with_role(m({"04", "c0"})), with_role(s("verifier"))},
      {with_role(m({b("peer"), "c0"})), with_role(s("peer"))},
      {with_role(m({s("verifier"), "01"})), err("invalid type: integer `1`, expected unit")},
      {with_role(s("Verifier")), err("unknown variant `Verifier`, expected " + five)},
      {with_role(m({"05", "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {with_role(b("peer")), err("invalid type: byte array, expected string or map")},
      {with_role("80"), err("invalid value: map, expected map with a single key")},
      {with_role(m({"c0", "c0"})), err("invalid type: unit value, expected variant identifier")},
  });
}

// The lease cap of six is checked on the array header before any item is read, so seven nils fail
// on count, not on type. min_width is a u8, so 256 and -1 are refused; p95_ms is a u32, so 2^32 is
// refused. When several fields are missing, the first in declaration order is reported: role
// before max_rounds.
TEST(SlotTopology, Refusals) {
  // The same lease entry as in Forms; seven copies cross the cap of six.
  const std::string lease1 = m({s("class"), s("cpu"), s("amount"), "01"});
  // replace(0, 2, "9a") swaps the sequence's one-byte array header for a ten-element header, and
  // the appended nil supplies the tenth element.
  check(al::t_slot_topology, {
      {kSlot.with("lease", a({lease1, lease1, lease1, lease1, lease1, lease1, lease1})).map(),
       err("collection exceeds 6 items")},
      // the count is checked before any item
      {kSlot.with("lease", "97" + repeat("c0", 7)).map(), err("collection exceeds 6 items")},
      {kSlot.with("lease", "c0").map(), err("invalid type: unit value, expected an array containing at most 6 items")},
      {kSlot.with("min_width", "cd0100").map(), err("invalid value: integer `256`, expected u8")},
      {kSlot.with("min_width", "ff").map(), err("invalid value: integer `-1`, expected u8")},
      {kSlot.with("p95_ms", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kSlot.with("weight", "01").map(), err("unknown field `weight`, expected " + kSlot.names())},
      {"82" + s("node_id") + s("a") + s("node_id") + s("b"), err("duplicate field `node_id`")},
      {m({"09", "c0"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kSlot.without("max_rounds").without("role").map(), err("missing field `role`")},
      {a({s("n1"), s("child"), "01", "02"}), err("invalid length 4, expected struct SlotTopology with 9 elements")},
      {kSlot.seq().replace(0, 2, "9a") + "c0", err("invalid length 10, expected 9 elements in sequence")},
  });
}

// A stop rule is tagged internally by its rule key, and the other keys are fields of that variant.
// quorum has k and n; max_rounds has n; verifier_pass has max_rounds; budget and deadline have
// none. Integer keys count within the variant. For example, rule 1 is quorum, then field key 1 is
// n=3 and field key 0 is k=5. In sequence form the tag comes first and the fields follow in order.
TEST(StopRule, Forms) {
  // A quorum with k=5 above n=3 is kept as given, since the values are not compared.
  const std::string quorum = m({s("rule"), s("quorum"), s("k"), "05", s("n"), "03"});
  check(dc::t_stop_rule, {
      {quorum, quorum},
      {m({s("n"), "03", s("k"), "05", s("rule"), s("quorum")}), quorum},
      {m({s("rule"), "01", "01", "03", "00", "05"}), quorum},
      {a({s("quorum"), "05", "03"}), quorum},
      {m({b("rule"), b("max_rounds"), s("n"), "00"}), m({s("rule"), s("max_rounds"), s("n"), "00"})},
      {a({s("verifier_pass"), "02"}), m({s("rule"), s("verifier_pass"), s("max_rounds"), "02"})},
      // budget and deadline take no fields and drop what stands beside the tag
      {m({s("rule"), s("budget"), s("n"), "03"}), m({s("rule"), s("budget")})},
      {a({s("deadline")}), m({s("rule"), s("deadline")})},
      {m({s("rule"), "04"}), m({s("rule"), s("deadline")})},
  });
}

// Field names and indexes are checked against the chosen variant only. An unknown key lists just k
// and n for quorum, and index 1 is out of range for max_rounds but index 2 is for quorum. A
// repeated rule tag is refused even when it repeats the same value. A bare string is refused,
// since the tag needs a map or sequence around it. n is a u8, so 256 fails.
TEST(StopRule, Refusals) {
  // Lists the stop-rule variants in index order, 0 to 4.
  const std::string five = "one of `max_rounds`, `quorum`, `verifier_pass`, `budget`, `deadline`";
  check(dc::t_stop_rule, {
      {m({s("rule"), s("quorum"), s("k"), "05"}), err("missing field `n`")},
      {m({s("rule"), s("quorum"), s("n"), "05"}), err("missing field `k`")},
      {m({s("n"), "03"}), err("missing field `rule`")},
      {a({}), err("missing field `rule`")},
      {m({s("rule"), s("quorum"), s("k"), "01", s("n"), "02", s("m"), "03"}),
       err("unknown field `m`, expected `k` or `n`")},
      {m({s("rule"), s("max_rounds"), "01", "02"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("rule"), s("quorum"), "02", "02"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("rule"), s("max_rounds"), s("n"), "01", s("n"), "02"}), err("duplicate field `n`")},
      {m({s("rule"), s("budget"), s("rule"), s("budget")}), err("duplicate field `rule`")},
      {m({s("rule"), s("Budget")}), err("unknown variant `Budget`, expected " + five)},
      {m({s("rule"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("rule"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {a({s("quorum"), "05"}), err("invalid length 1, expected struct variant StopRule::Quorum with 2 elements")},
      {a({s("max_rounds")}), err("invalid length 0, expected struct variant StopRule::MaxRounds with 1 element")},
      {a({s("verifier_pass")}),
       err("invalid length 0, expected struct variant StopRule::VerifierPass with 1 element")},
      {a({s("budget"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {s("budget"), err("invalid type: string \"budget\", expected internally tagged enum StopRule")},
      {m({s("rule"), s("max_rounds"), s("n"), "cd0100"}), err("invalid value: integer `256`, expected u8")},
  });
}

// A max_rounds rule of 3, used as the stop field of the topology facts.
const std::string kStop = m({s("rule"), s("max_rounds"), s("n"), "03"});
// Topology facts with one bare slot. The canonical bare slot is used so that the expected output
// matches it byte for byte.
const Entries kFacts{{{"class_iri", s("urn:topo:star")}, {"depth", "02"}, {"slots", a({kBareSlot})}, {"stop", kStop}}};

// Slots share the cap of six used for leases, and the count is checked before any slot is decoded.
// That is why seven integers fail on the count. An empty slot list, depth 0 and an empty class_iri
// are all accepted. When both are missing, slots is reported before stop because it is declared
// first.
TEST(TopologyFacts, Forms) {
  const std::string facts = kFacts.map();
  // Exactly six slots, the largest count accepted.
  const std::string six = a({kBareSlot, kBareSlot, kBareSlot, kBareSlot, kBareSlot, kBareSlot});
  check(al::t_topology_facts, {
      {facts, facts},
      {kFacts.seq(), facts},
      {kFacts.by_index(), facts},
      {kFacts.with("slots", "90").with("depth", "00").with("class_iri", s("")).map(),
       kFacts.with("slots", "90").with("depth", "00").with("class_iri", s("")).map()},
      {kFacts.with("slots", six).map(), kFacts.with("slots", six).map()},
      {kFacts.with("slots", "97" + repeat("01", 7)).map(), err("collection exceeds 6 items")},
      {kFacts.with("slots", m({s("a"), kBareSlot})).map(),
       err("invalid type: map, expected an array containing at most 6 items")},
      {kFacts.with("slots", "c0").map(), err("invalid type: unit value, expected an array containing at most 6 items")},
      {kFacts.with("slots", a({s("x")})).map(), err("invalid type: string \"x\", expected struct SlotTopology")},
      {kFacts.with("extra", "01").map(), err("unknown field `extra`, expected " + kFacts.names())},
      {kFacts.without("slots").without("stop").map(), err("missing field `slots`")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {"93" + kFacts.values(3), err("invalid length 3, expected struct TopologyFacts with 4 elements")},
      {"01", err("invalid type: integer `1`, expected struct TopologyFacts")},
  });
}

// ---- graph shapes and drafts

const std::string kAgentKind = m({s("agent"), m({s("agent_id"), s("a1"), s("definition_digest"), s("d1")})});
// A node with an agent kind, a deps_contract and a nil output_contract. The nil stays in the
// canonical output.
const Entries kNode{{{"node_id", s("n1")}, {"kind", kAgentKind}, {"deps_contract", dep("dc")},
                     {"output_contract", "c0"}}};
// An edge carrying a condition dependency. Its target n2 names no node in kShape, which the shape
// accepts.
const Entries kEdge{{{"from", s("n1")}, {"to", s("n2")}, {"condition", dep("cond")}}};
// The shape's max_iterations of 10 sits well inside the u32 range probed in the Forms cases.
const Entries kShape{{{"entry_node", s("n1")}, {"nodes", a({kNode.map()})}, {"edges", a({kEdge.map()})},
                      {"max_iterations", "0a"}}};
// Draft with all nine fields. synthesis_evidence is nil and is kept as nil, while topology holds
// the facts, so the drop-when-absent rule can be tested by removing it.
const Entries kDraft{{{"graph_id", s("g")}, {"version", s("1.0")}, {"shape", kShape.map()}, {"tenant_id", s("t")},
                      {"actor_scope", s("sc")}, {"purpose_id", s("p")}, {"policy_digest", s("pd")},
                      {"synthesis_evidence", "c0"}, {"topology", kFacts.map()}}};

// For edges and nodes, the optional fields are written as nil when absent rather than left out,
// unlike the optional slot fields. A two-element edge sequence gets condition nil, and a node
// given only node_id and kind gets both contracts as nil. Integer key 3 is out of range for the
// edge's three fields.
TEST(AgentGraphShape, NodesAndEdges) {
  // Canonical edge with no condition: the key stays, with a nil value.
  const std::string edge_bare = kEdge.with("condition", "c0").map();
  // Canonical node when neither contract is given, since kNode's output_contract is already nil.
  const std::string node_bare = kNode.with("deps_contract", "c0").map();
  check(al::t_agent_graph_edge, {
      {kEdge.map(), kEdge.map()},
      {a({s("n1"), s("n2")}), edge_bare},
      {m({s("from"), s("n1"), "01", s("n2")}), edge_bare},
      {m({s("from"), s("n1"), s("to"), s("n2"), s("condition"), "c0"}), edge_bare},
      {m({s("from"), s("n1"), "03", s("n2")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("from"), s("n1"), s("weight"), "01"}), err("unknown field `weight`, expected " + kEdge.names())},
      {m({s("to"), s("a"), s("to"), s("b")}), err("duplicate field `to`")},
      {a({s("n1")}), err("invalid length 1, expected struct AgentGraphEdge with 3 elements")},
      {a({s("n1"), s("n2"), "c0", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
  });
  // A node sequence of one element fails, since kind is required even though the two contracts are
  // optional.
  check(al::t_agent_graph_node, {
      {kNode.map(), kNode.map()},
      {m({s("node_id"), s("n1"), s("kind"), kAgentKind}), node_bare},
      {a({s("n1"), kAgentKind}), node_bare},
      {m({s("node_id"), s("n1")}), err("missing field `kind`")},
      {a({s("n1")}), err("invalid length 1, expected struct AgentGraphNode with 4 elements")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
  });
}

// A shape is checked field by field only: repeated node ids, an entry node naming no node and an
// edge to an unknown node all decode. max_iterations covers 0 to 2^32−1. An integral float such as
// 1.0 is still refused, because only integer encodings count as a u32. nodes and edges must be
// sequences, not maps.
TEST(AgentGraphShape, Forms) {
  // The second node reuses id n1 with the end control kind, to show that duplicate node ids are
  // kept.
  const std::string n2 = m({s("node_id"), s("n1"), s("kind"), s("end"), s("deps_contract"), "c0",
                            s("output_contract"), "c0"});
  // nothing relates the fields: repeated node ids, an entry node and an edge naming no node
  const Entries loose = kShape.with("entry_node", s("nowhere")).with("nodes", a({kNode.map(), n2}))
                            .with("edges", a({kEdge.with("to", s("ghost")).map()}));
  check(al::t_agent_graph_shape, {
      {kShape.map(), kShape.map()},
      {kShape.seq(), kShape.map()},
      {loose.map(), loose.map()},
      {kShape.with("nodes", "90").with("edges", "90").map(), kShape.with("nodes", "90").with("edges", "90").map()},
      {kShape.with("max_iterations", "00").map(), kShape.with("max_iterations", "00").map()},
      {kShape.with("max_iterations", "ceffffffff").map(), kShape.with("max_iterations", "ceffffffff").map()},
      {kShape.with("max_iterations", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kShape.with("max_iterations", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kShape.with("max_iterations", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u32")},
      {kShape.with("nodes", m({s("a"), kNode.map()})).map(), err("invalid type: map, expected a sequence")},
      {kShape.with("edges", a({"01"})).map(), err("invalid type: integer `1`, expected struct AgentGraphEdge")},
      {kShape.with("nodes", a({s("n")})).map(), err("invalid type: string \"n\", expected struct AgentGraphNode")},
      {"93" + kShape.values(3), err("invalid length 3, expected struct AgentGraphShape with 4 elements")},
  });
}

// The topology key and its value are dropped when nil or missing, but a missing synthesis_evidence
// is written back as nil. In sequence form, eight elements leave topology absent, and seven also
// leave synthesis_evidence nil. Six fail because policy_digest is required. A binary graph_id
// decodes as text when its bytes are UTF-8, and the byte array c4 01 8f, which is not valid UTF-8,
// is refused.
TEST(AgentGraphDraft, Forms) {
  // The expected form whenever topology is nil, missing or cut off a short sequence.
  const Entries no_topology = kDraft.without("topology");
  check(al::t_agent_graph_draft, {
      {kDraft.map(), kDraft.map()},
      {kDraft.seq(), kDraft.map()},
      {kDraft.reversed().map(), kDraft.map()},
      {kDraft.by_index(), kDraft.map()},
      {kDraft.with("synthesis_evidence", dep("ev")).map(), kDraft.with("synthesis_evidence", dep("ev")).map()},
      // a topology that is nil or missing is left out, key and value
      {kDraft.with("topology", "c0").map(), no_topology.map()},
      {no_topology.map(), no_topology.map()},
      {kDraft.without("synthesis_evidence").map(), kDraft.map()},
      {"98" + kDraft.values(8), no_topology.map()},
      {"97" + kDraft.values(7), no_topology.map()},
      {"96" + kDraft.values(6), err("invalid length 6, expected struct AgentGraphDraft with 9 elements")},
      {kDraft.without("graph_id").without("shape").map(), err("missing field `graph_id`")},
      {m({"09", "c0"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kDraft.with("notes", s("x")).map(), err("unknown field `notes`, expected " + kDraft.names())},
      {kDraft.with("graph_id", b("g")).map(), kDraft.map()},
      {kDraft.with("graph_id", "c4018f").map(), err("invalid value: byte array, expected a string")},
  });
}

// ---- the AgentGraph params

const Entries kContext{{{"request_id", "2a"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", s(std::string(64, 'a'))}, {"tenant_id", s("t1")},
                        {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_revision", s("r1")},
                        {"policy_digest", s("pd")}, {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "c0"}, {"trace_id", "c0"}, {"created_at_ms", "cd1000"}}};
// A full request context, reused by every AgentGraph operation below. Its details do not affect
// these cases, except that the sequence form of publish uses the context's own sequence form.
const std::string kCtx = kContext.map();

// Puts an operation in the params record's single op field. The operation is itself tagged by an
// inner op key.
std::string params(const std::string& op) { return m({s("op"), op}); }
// Canonical form of the current and history operations: tag, then tenant_id, then graph_id, all as
// text.
std::string lookup(const std::string& name, const std::string& tenant, const std::string& graph) {
  return params(m({s("op"), s(name), s("tenant_id"), s(tenant), s("graph_id"), s(graph)}));
}

// The operation tag is read by name or by index in the order publish, retire, current, history,
// status. For example, 4 selects status and 2 selects current. A status kind of 1 means retire,
// from the order publish, retire. publish wraps the context and a draft; retire wraps the context
// and graph_id; status also takes a kind. Binary keys and values decode as text.
TEST(AgentGraphParams, Operations) {
  // The nested graph is the full draft, so any draft rule also applies inside publish.
  const std::string publish = params(m({s("op"), s("publish"), s("request"), m({s("context"), kCtx, s("graph"), kDraft.map()})}));
  const std::string retire = params(m({s("op"), s("retire"), s("request"), m({s("context"), kCtx, s("graph_id"), s("g")})}));
  const std::string status = params(m({s("op"), s("status"), s("request"),
                                       m({s("context"), kCtx, s("graph_id"), s("g"), s("kind"), s("retire")})}));
  // The sequence forms nest: the tag first, then the request as its own sequence of context and
  // draft.
  check(t_params, {
      {publish, publish},
      {params(a({s("publish"), a({kContext.seq(), kDraft.seq()})})), publish},
      {retire, retire},
      {params(m({s("request"), a({kCtx, s("g")}), s("op"), s("retire")})), retire},
      {status, status},
      {params(m({s("op"), "04", s("request"), m({s("context"), kCtx, s("graph_id"), s("g"), s("kind"), m({"01", "c0"})})})),
       status},
      {params(m({s("op"), s("status"), s("request"),
                 m({s("context"), kCtx, s("graph_id"), s("g"), s("kind"), m({s("retire"), "c0"})})})),
       status},
      {lookup("current", "", ""), lookup("current", "", "")},
      // the tag may follow the payload; keys the operation does not declare are skipped
      {params(m({s("graph_id"), s("g"), s("tenant_id"), s("t"), s("op"), s("history")})), lookup("history", "t", "g")},
      {params(m({s("op"), s("current"), s("tenant_id"), s("t"), s("graph_id"), s("g"), s("note"), a({"01", "02"})})),
       lookup("current", "t", "g")},
      {params(m({s("op"), s("current"), "07", s("x"), "00", s("t"), "01", s("g")})), lookup("current", "t", "g")},
      {params(a({s("current"), s("t"), s("g")})), lookup("current", "t", "g")},
      {params(a({"02", s("t"), s("g")})), lookup("current", "t", "g")},
      {m({"00", m({b("op"), b("history"), b("tenant_id"), b("t"), s("graph_id"), b("g")})}), lookup("history", "t", "g")},
  });
}

// The params record has one field, op, and an empty map or array there is refused for lacking op.
// Each value is decoded when its key is met, so a bad value fails before any later duplicate key
// is noticed. The tag is found before the payload is checked. The request records refuse
// undeclared keys, unlike the current and history payloads, and the status kind must be publish or
// retire.
TEST(AgentGraphParams, Refusals) {
  // The five operation variants in index order, so 5 is the first index out of range.
  const std::string five = "one of `publish`, `retire`, `current`, `history`, `status`";
  // Builds a status request that differs only in its kind value, to probe the publish-or-retire
  // enum.
  const auto status_kind = [](const std::string& kind) {
    return params(m({s("op"), s("status"), s("request"), m({s("context"), kCtx, s("graph_id"), s("g"), s("kind"), kind})}));
  };
  // Errors from the nested request and draft come out with their own wording, with no prefix added
  // by the enclosing operation.
  check(t_params, {
      {a({params(s("x"))}), err("invalid type: sequence, expected struct variant Method::AgentGraph")},
      {m({s("op"), m({s("op"), s("current"), s("tenant_id"), s("t"), s("graph_id"), s("g")}), s("note"), "01"}),
       err("unknown field `note`, expected `op`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {"80", err("missing field `op`")},
      {params("80"), err("missing field `op`")},
      {params("90"), err("missing field `op`")},
      // each value is read when its key is met, so the repeat is refused after a good first value
      {"82" + s("op") + a({s("current"), s("t"), s("g")}) + s("op") + s("y"), err("duplicate field `op`")},
      {params(s("current")), err("invalid type: string \"current\", expected internally tagged enum AgentGraphOp")},
      {params(a({s("current"), s("t")})),
       err("invalid length 1, expected struct variant AgentGraphOp::Current with 2 elements")},
      {params(a({s("current"), s("t"), s("g"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      {params(m({s("op"), s("Publish"), s("request"), "c0"})), err("unknown variant `Publish`, expected " + five)},
      {params(m({s("op"), "05", s("request"), "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {params(m({s("op"), "c0"})), err("invalid type: unit value, expected variant identifier")},
      // a bad or repeated tag is reported before the payload
      {params(m({s("request"), "01", s("op"), s("retire"), s("op"), s("retire")})), err("duplicate field `op`")},
      {params(m({s("operation"), s("current"), s("tenant_id"), s("t"), s("graph_id"), s("g")})),
       err("missing field `op`")},
      {params(m({s("op"), s("current"), s("tenant_id"), s("t")})), err("missing field `graph_id`")},
      {params(m({s("op"), s("current"), s("graph_id"), s("g"), s("graph_id"), s("g")})), err("duplicate field `graph_id`")},
      {params(m({s("op"), s("current"), "cd0001", s("g")})), err("invalid type: integer `1`, expected field identifier")},
      {params(m({s("op"), s("current"), s("tenant_id"), "01", s("graph_id"), s("g")})),
       err("invalid type: integer `1`, expected a string")},
      // the request records refuse keys they do not declare
      {params(m({s("op"), s("retire"), s("request"), m({s("context"), kCtx, s("graph_id"), s("g"), s("reason"), s("x")})})),
       err("unknown field `reason`, expected `context` or `graph_id`")},
      {params(m({s("op"), s("publish"), s("request"), m({s("context"), kCtx, s("draft"), "c0"})})),
       err("unknown field `draft`, expected `context` or `graph`")},
      {params(m({s("op"), s("retire"), s("request"), a({kCtx, s("g"), s("x")})})),
       err("invalid length 3, expected 2 elements in sequence")},
      {params(m({s("op"), s("retire"), s("request"), a({kCtx})})),
       err("invalid length 1, expected struct AgentGraphRetireRequest with 2 elements")},
      {params(m({s("op"), s("retire"), s("request"), m({"02", "c0"})})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {params(m({s("op"), s("status"), s("request"), m({"03", "c0"})})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {params(m({s("op"), s("status"), s("request"), m({s("x"), "c0"})})),
       err("unknown field `x`, expected one of `context`, `graph_id`, `kind`")},
      {params(m({s("op"), s("status"), s("request"), m({s("context"), kCtx, s("graph_id"), s("g")})})),
       err("missing field `kind`")},
      {params(m({s("op"), s("status"), s("request"), m({s("graph_id"), s("g")})})), err("missing field `context`")},
      {params(m({s("op"), s("status"), s("request"), "01"})),
       err("invalid type: integer `1`, expected struct AgentGraphStatusRequest")},
      {status_kind("80"), err("invalid value: map, expected map with a single key")},
      {status_kind(m({s("retire"), "01"})), err("invalid type: integer `1`, expected unit")},
      {status_kind("01"), err("invalid type: integer `1`, expected string or map")},
      {status_kind(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {status_kind(s("Retire")), err("unknown variant `Retire`, expected `publish` or `retire`")},
      // the draft's own refusal passes up unchanged
      {params(m({s("op"), s("publish"), s("request"), m({s("context"), kCtx, s("graph"), kDraft.without("shape").map()})})),
       err("missing field `shape`")},
  });
}

// ---- model settings, retry policy, usage limits

const Entries kSettings{{{"temperature_milli", "cd02bc"}, {"top_p_milli", "c0"}, {"max_output_tokens", "c0"},
                         {"seed", "c0"}, {"parallel_tool_calls", "c0"}, {"stop_sequences", "90"},
                         {"request_timeout_ms", "c0"}}};
// Settings with every optional field nil and stop_sequences as an empty array. This is the
// canonical form when nothing is set. stop_sequences is the one required settings field, so an
// empty map is refused.
const std::string kEmptySettings = kSettings.with("temperature_milli", "c0").map();
// Canonical retry policy: the map the retry cases expect from the sequence 2, 1. The runtime
// contract embeds it unchanged.
const std::string kRetry = "82ad6d6f64656c5f7265747269657302ae6f75747075745f7265747269657301";
// Canonical usage limits: the map the limits cases expect when only request_limit 10 is given. Key
// order follows the declaration, and the other limits are written as nil.
const std::string kLimits =
    "84ad726571756573745f6c696d69740ab2696e7075745f746f6b656e735f6c696d6974c0b36f75747075745f746f6b656e735f6c696d6974c0"
    "b0746f6f6c5f63616c6c735f6c696d6974c0";

// temperature_milli is a u32 counted in thousandths, so 700 is 0.7. Floats are refused even when
// they hold a whole-number value. stop_sequences keeps duplicates, empty strings and their order,
// and binary entries come back as text. A seven-element sequence sets the fields in declaration
// order.
TEST(AgentModelSettings, Forms) {
  // Holds the expected-fields list, in the wording the unknown-field error uses.
  const std::string seven = kSettings.names();
  // Every optional field set at or near its limits: top_p_milli at u32 max, seed at u64 max, and
  // parallel_tool_calls true. max_output_tokens is 0 and stays 0 rather than becoming nil.
  const std::string all = kSettings.with("top_p_milli", "ceffffffff").with("max_output_tokens", "00")
                              .with("seed", "cfffffffffffffffff").with("parallel_tool_calls", "c3")
                              .with("stop_sequences", a({s("x"), s("x"), s("")})).with("request_timeout_ms", "cd7530").map();
  check(al::t_agent_model_settings, {
      {kSettings.map(), kSettings.map()},
      // temperature 0.7 alone, as a sequence
      {"97cd02bcc0c0c0c090c0", kSettings.map()},
      {m({s("stop_sequences"), "90"}), kEmptySettings},
      {a({"c0", "c0", "c0", "c0", "c0", "90", "c0"}), kEmptySettings},
      {all, all},
      {kSettings.with("temperature_milli", "00").map(), kSettings.with("temperature_milli", "00").map()},
      {kSettings.with("stop_sequences", a({b("end")})).map(), kSettings.with("stop_sequences", a({s("end")})).map()},
      {m({}), err("missing field `stop_sequences`")},
      {kSettings.with("stop_sequences", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kSettings.with("stop_sequences", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {kSettings.with("temperature_milli", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kSettings.with("temperature_milli", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kSettings.with("temperature_milli", "cb3ff8000000000000").map(),
       err("invalid type: floating point `1.5`, expected u32")},
      {kSettings.with("max_output_tokens", "cfffffffffffffffff").map(),
       err("invalid value: integer `18446744073709551615`, expected u32")},
      {kSettings.with("parallel_tool_calls", s("yes")).map(), err("invalid type: string \"yes\", expected a boolean")},
      {m({s("temperature"), "01"}), err("unknown field `temperature`, expected " + seven)},
      {"82" + s("seed") + "01" + s("seed") + "02", err("duplicate field `seed`")},
      {m({"07", "c0"}), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {"96" + kSettings.values(6), err("invalid length 6, expected struct AgentModelSettings with 7 elements")},
      {"01", err("invalid type: integer `1`, expected struct AgentModelSettings")},
  });
}

// Both retry counts are required u16 values, so 65536 is refused. Integer key 0 names
// model_retries and key 1 names output_retries. All four usage limits are optional u32 values. An
// empty map or an all-nil sequence becomes four explicit nils, while a limit of 0 is kept as 0.
TEST(AgentRetryPolicyAndUsageLimits, Forms) {
  check(al::t_agent_retry_policy, {
      {kRetry, kRetry},
      {a({"02", "01"}), kRetry},
      {m({s("output_retries"), "01", "00", "02"}), kRetry},
      {m({s("model_retries"), "ce00010000", s("output_retries"), "01"}), err("invalid value: integer `65536`, expected u16")},
      {m({s("model_retries"), "02"}), err("missing field `output_retries`")},
      {"80", err("missing field `model_retries`")},
      {m({s("model_retries"), "02", s("output_retries"), "01", s("x"), "00"}),
       err("unknown field `x`, expected `model_retries` or `output_retries`")},
      {m({"02", "00"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({"02"}), err("invalid length 1, expected struct AgentRetryPolicy with 2 elements")},
  });
  // The usage-limits form expected when no limit is given: all four keys present with nil values.
  const std::string none = m({s("request_limit"), "c0", s("input_tokens_limit"), "c0", s("output_tokens_limit"), "c0",
                              s("tool_calls_limit"), "c0"});
  // A limit of 2^32 fails, because tool_calls_limit is a u32.
  check(al::t_agent_usage_limits, {
      {m({s("request_limit"), "0a"}), kLimits},
      {kLimits, kLimits},
      {"80", none},
      {a({"c0", "c0", "c0", "c0"}), none},
      {m({s("request_limit"), "00"}), m({s("request_limit"), "00", s("input_tokens_limit"), "c0",
                                         s("output_tokens_limit"), "c0", s("tool_calls_limit"), "c0"})},
      {m({s("tool_calls_limit"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("limit"), "01"}),
       err("unknown field `limit`, expected one of `request_limit`, `input_tokens_limit`, `output_tokens_limit`, "
           "`tool_calls_limit`")},
      {a({"c0", "c0", "c0"}), err("invalid length 3, expected struct AgentUsageLimits with 4 elements")},
      {s("x"), err("invalid type: string \"x\", expected struct AgentUsageLimits")},
  });
}

// ---- runtime contracts

const Entries kContract{{{"deps_contract", "c0"}, {"output_contract", "c0"}, {"output_mode", "c0"},
                         {"output_validator_refs", "90"}, {"toolset_refs", "90"}, {"model_settings", kEmptySettings},
                         {"retry_policy", kRetry}, {"usage_limits", kLimits}, {"prompt_mode", "c0"}}};

// The four optional contract fields are written as nil when missing. toolset_refs keeps duplicates
// and its given order (c, b, c), unlike template bindings, which are sorted. output_mode has the
// variants text, tool, native, prompted, so 3 is prompted. prompt_mode has static and dynamic.
TEST(AgentRuntimeContract, Forms) {
  const std::string bare = kContract.map();
  // Keeps only the five required fields: output_validator_refs, toolset_refs, model_settings,
  // retry_policy and usage_limits.
  const Entries required = kContract.without("deps_contract").without("output_contract").without("output_mode")
                               .without("prompt_mode");
  // The same dependency used as both contracts and twice in toolset_refs, to show nothing is
  // deduplicated.
  const Entries repeated = kContract.with("deps_contract", dep("c")).with("output_contract", dep("c"))
                               .with("toolset_refs", a({dep("c"), dep("b"), dep("c")}));
  // Varies output_mode alone, keeping the rest of the contract canonical.
  const auto mode = [](const std::string& v) { return kContract.with("output_mode", v).map(); };
  const auto prompt = [](const std::string& v) { return kContract.with("prompt_mode", v).map(); };
  // In the key-8 case, substr(2) strips each map's one-byte header, and "86" declares 1+5=6
  // entries: the prompt_mode entry plus the five required fields.
  check(al::t_agent_runtime_contract, {
      {required.map(), bare},
      {bare, bare},
      {kContract.seq(), bare},
      {kContract.reversed().map(), bare},
      {repeated.map(), repeated.map()},
      {mode(s("prompted")), mode(s("prompted"))},
      {mode(m({s("prompted"), "c0"})), mode(s("prompted"))},
      {mode(m({"03", "c0"})), mode(s("prompted"))},
      {prompt(s("dynamic")), prompt(s("dynamic"))},
      {prompt(m({b("static"), "80"})), prompt(s("static"))},
      {required.with("prompt_mode", s("static")).map(), prompt(s("static"))},
      // the integer key 8 sets prompt_mode
      {"86" + m({"08", s("dynamic")}).substr(2) + required.map().substr(2), prompt(s("dynamic"))},
  });
}

// Missing fields are reported in declaration order: toolset_refs comes before usage_limits, and
// output_validator_refs before model_settings. A nil first prompt_mode still counts, so a second
// prompt_mode is refused. In sequence form all nine elements are required, even though a map may
// omit prompt_mode. A uint32-encoded 8 is refused as an identifier.
TEST(AgentRuntimeContract, Refusals) {
  // Same helper as in Forms: each refusal below comes from output_mode alone.
  const auto mode = [](const std::string& v) { return kContract.with("output_mode", v).map(); };
  // Varies prompt_mode alone. Only indexes 0 and 1 are valid for this two-variant enum.
  const auto prompt = [](const std::string& v) { return kContract.with("prompt_mode", v).map(); };
  // The nested settings and dependency types report their own struct names when given the wrong
  // type.
  check(al::t_agent_runtime_contract, {
      {kContract.without("toolset_refs").without("usage_limits").map(), err("missing field `toolset_refs`")},
      {kContract.without("output_validator_refs").without("model_settings").without("retry_policy").map(),
       err("missing field `output_validator_refs`")},
      {kContract.without("retry_policy").map(), err("missing field `retry_policy`")},
      {kContract.with("toolset_refs", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kContract.with("model_settings", "c0").map(),
       err("invalid type: unit value, expected struct AgentModelSettings")},
      {kContract.with("toolset_refs", a({dep("a"), "01"})).map(),
       err("invalid type: integer `1`, expected struct ComponentDependency")},
      {mode(s("Prompted")), err("unknown variant `Prompted`, expected one of `text`, `tool`, `native`, `prompted`")},
      {mode(m({"04", "c0"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {mode(b("text")), err("invalid type: byte array, expected string or map")},
      {mode("03"), err("invalid type: integer `3`, expected string or map")},
      {mode(m({s("text"), "01"})), err("invalid type: integer `1`, expected unit")},
      {mode(m({s("text"), "c0", s("tool"), "c0"})), err("invalid value: map, expected map with a single key")},
      {prompt(s("Dynamic")), err("unknown variant `Dynamic`, expected `static` or `dynamic`")},
      {prompt(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {prompt(m({"cd0000", "c0"})), err("invalid type: integer `0`, expected variant identifier")},
      // a nil optional counts as given
      {"82" + s("prompt_mode") + "c0" + s("prompt_mode") + s("static"), err("duplicate field `prompt_mode`")},
      {m({"09", "c0"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({"ce00000008", "c0"}), err("invalid type: integer `8`, expected field identifier")},
      {m({s("prompt"), "c0"}), err("unknown field `prompt`, expected " + kContract.names())},
      {"98" + kContract.values(8), err("invalid length 8, expected struct AgentRuntimeContract with 9 elements")},
      {"9a" + kContract.values(9) + "c0", err("invalid length 10, expected 9 elements in sequence")},
      {s("x"), err("invalid type: string \"x\", expected struct AgentRuntimeContract")},
  });
}

}  // namespace
