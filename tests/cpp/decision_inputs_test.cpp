// Decision inputs and the options a decision chooses among: declared options
// with their named numbers and texts, scored options with their quantised score
// and unit-rational probability, the solver identity, the bounded typed-parameter
// list, and the written form of the small records decision outcomes carry. Each
// case is read from hand-written MessagePack and written back canonically; an
// accepted output must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/graph/graph.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::a;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::list;
using ov::test::m;
using ov::test::s;
namespace dc = ov::protocol::decision;
namespace as = ov::protocol::assembly;
namespace cp = ov::protocol::component;
namespace sv = ov::protocol::solver;
namespace gr = ov::protocol::graph;

// Builds a declared text record in its canonical map form, key first and then text. This is the
// exact byte form the decoder writes back in the cases below.
std::string text(const std::string& key, const std::string& value) { return m({s("key"), s(key), s("text"), s(value)}); }
// Builds a declared number record. The q32 argument is already-encoded MessagePack, so each case
// chooses which integer form goes in.
std::string number(const std::string& key, const std::string& q32) { return m({s("key"), s(key), s("q32"), q32}); }
// Builds a quantised score as a map of a scale name and an encoded value. The scale name must be
// one of the two variants the decoder accepts, `pico` or `q32`.
std::string quantised(const std::string& scale, const std::string& value) {
  return m({s("scale"), s(scale), s("value"), value});
}
// Builds a unit rational from two already-encoded integers, numerator first. This lets cases test
// the bounds with exact byte forms such as the eight-byte unsigned denominator.
std::string rational(const std::string& numerator, const std::string& denominator) {
  return m({s("numerator"), numerator, s("denominator"), denominator});
}
// Builds a scored option in its written order. Passing "c0", MessagePack nil, as the probability
// gives the form written when the probability is absent.
std::string scored(const std::string& id, const std::string& score, const std::string& probability) {
  return m({s("option_id"), s(id), s("score"), score, s("probability"), probability});
}
// Each list defaults to "90", the empty MessagePack array, so option("o") is the canonical output
// for an option whose lists were all left out.
std::string option(const std::string& id, const std::string& labels = "90", const std::string& numbers = "90",
                   const std::string& texts = "90") {
  // The written order is option_id, classification, numbers, texts, and a four-element sequence
  // input is read in this same order.
  return m({s("option_id"), s(id), s("classification"), labels, s("numbers"), numbers, s("texts"), texts});
}

// ---- declared texts and numbers

TEST(DecisionDeclaredText, MapAndSequenceForms) {
  // Every accepted input here is written back as the two-entry map. A field name may arrive as a
  // string, as a binary key or as an integer index, where 1 means text and 2 is out of range. An
  // empty text is accepted, while the same bytes given as binary where a string is needed are
  // refused.
  check(dc::t_declared_text, {
      // The key "k" and text "v", in both forms, always written as the map.
      {"82a36b6579a16ba474657874a176", "82a36b6579a16ba474657874a176"},
      {"92a16ba176", "82a36b6579a16ba474657874a176"},
      {m({s("text"), s("v"), s("key"), s("k")}), text("k", "v")},
      {m({s("key"), s("k"), "01", s("v")}), text("k", "v")},
      {m({s("key"), "c4016b", s("text"), s("")}), text("k", "")},
      {m({"c4036b6579", s("k"), "c40474657874", s("v")}), text("k", "v")},
      {m({"c4046e6f7465", s("k")}), err("unknown field `note`, expected `key` or `text`")},
      {m({s("key"), s("k"), s("text"), s("v"), s("note"), s("x")}),
       err("unknown field `note`, expected `key` or `text`")},
      {m({s("key"), s("k"), "02", s("v")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("key"), s("k"), s("key"), s("k")}), err("duplicate field `key`")},
      {m({s("key"), s("k")}), err("missing field `text`")},
      {m({s("text"), s("v")}), err("missing field `key`")},
      {a({s("k")}), err("invalid length 1, expected struct DeclaredText with 2 elements")},
      {a({s("k"), s("v"), s("w")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("key"), "c401ff", s("text"), s("v")}), err("invalid value: byte array, expected a string")},
      {s("k"), err("invalid type: string \"k\", expected struct DeclaredText")},
  });
}

// The q32 value is an i64 written in the smallest MessagePack integer form. For example, -1 read
// as int8 (d0ff) comes back as the one-byte negative fixint ff.
TEST(DecisionDeclaredNumber, SignedQ32InSmallestForm) {
  // At the i64 bounds: the minimum (d3 then 8000000000000000) keeps its eight-byte signed form.
  // The maximum keeps the eight-byte unsigned form because it is non-negative.
  // 9223372036854775808, one past the maximum, is refused, and floats are refused even when whole,
  // such as 1.0.
  check(dc::t_declared_number, {
      {number("k", "ff"), "82a36b6579a16ba3713332ff"},
      // 2^32, the number one, needs the eight-byte unsigned form.
      {number("k", "d30000000100000000"), number("k", "cf0000000100000000")},
      {a({s("k"), "d0ff"}), number("k", "ff")},
      {number("k", "d3" "8000000000000000"), number("k", "d3" "8000000000000000")},
      {number("k", "cf" "7fffffffffffffff"), number("k", "cf" "7fffffffffffffff")},
      {number("k", "cf" "8000000000000000"),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {number("k", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected i64")},
      {m({s("key"), s("k")}), err("missing field `q32`")},
      {m({s("key"), s("k"), s("value"), "00"}), err("unknown field `value`, expected `key` or `q32`")},
  });
}

// ---- declared options

TEST(DecisionDeclaredOption, ListsDefaultOnlyWhenMissing) {
  // Lists that are present are kept even at their bounds of 16 labels, 32 numbers and 8 texts, and
  // duplicate labels or number keys are kept as given. A list longer by one is refused from its
  // length alone, which the cases show by filling it with nil items that would fail if read. A nil
  // list is refused rather than treated as missing. Only option_id is required, and nested records
  // keep their own rules, so a text item without its text fails.
  check(dc::t_declared_option, {
      {m({s("option_id"), s("o")}), option("o")},
      {a({s("o")}), option("o")},
      {a({s("o"), a({s("l"), s("l")}), a({a({s("k"), "ff"}), a({s("k"), "01"})}), a({a({s("k"), s("v")})})}),
       option("o", a({s("l"), s("l")}), a({number("k", "ff"), number("k", "01")}), a({text("k", "v")}))},
      {option("o", list(16, s("l"))), option("o", list(16, s("l")))},
      {option("o", "90", list(32, number("k", "00"))), option("o", "90", list(32, number("k", "00")))},
      {option("o", "90", "90", list(8, text("k", "v"))), option("o", "90", "90", list(8, text("k", "v")))},
      // The bounds are judged before an item is read, so malformed items do not matter.
      {option("o", list(17, "c0")), err("collection exceeds 16 items")},
      {option("o", "90", list(33, "c0")), err("collection exceeds 32 items")},
      {option("o", "90", "90", list(9, "c0")), err("collection exceeds 8 items")},
      {m({s("option_id"), s("o"), s("numbers"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 32 items")},
      {m({s("option_id"), s("o"), s("texts"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {m({s("option_id"), s("o"), s("classification"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 16 items")},
      {m({s("classification"), "90"}), err("missing field `option_id`")},
      {"90", err("invalid length 0, expected struct DeclaredOption with 4 elements")},
      {a({s("o"), "90", "90", "90", "90"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("option_id"), s("o"), s("texts"), a({m({s("key"), s("k")})})}), err("missing field `text`")},
  });
  // The option list allows 64 options and refuses 65 from the length alone. An empty array reads
  // and writes back as empty.
  check(dc::t_declared_options, {
      {list(64, a({s("o")})), list(64, option("o"))},
      {list(65, "c0"), err("collection exceeds 64 items")},
      {"90", "90"},
  });
}

// The declared candidate source carries its options through the same records.
TEST(DecisionDeclaredOption, DeclaredCandidateSource) {
  // Inside the declared candidate source the options list keeps the same bound of 64. Each
  // sequence-form option is expanded to its full map with empty lists.
  check(as::t_candidate_source, {
      {m({s("source"), s("declared"), s("options"), a({a({s("o")})})}),
       m({s("source"), s("declared"), s("options"), a({option("o")})})},
      {m({s("source"), s("declared"), s("options"), list(65, "c0")}), err("collection exceeds 64 items")},
  });
}

// ---- scored options

TEST(DecisionScoredOption, ProbabilityAbsentIsWrittenAsNil) {
  // A q32 score of -1, shared by all cases below.
  const std::string score = quantised("q32", "ff");
  // The canonical written form of an option without a probability: the nil is always written
  // rather than the field being left out.
  const std::string without = scored("o", score, "c0");
  // A probability needs a non-zero denominator of at most 1000000000000 (the cf value e8d4a51000)
  // and a numerator no larger than its denominator. Fractions are not reduced, so 2/4 stays 2/4.
  // Zero over the largest allowed denominator is accepted, while a denominator one higher is
  // refused. A pico score of -128 stays in its two-byte int8 form, because a negative fixint only
  // reaches -32. A binary key and the integer index 1 are accepted as the names of option_id and
  // score.
  check(dc::t_scored_option, {
      {a({s("o"), a({s("q32"), "ff"})}), without},
      {m({s("option_id"), s("o"), s("score"), score}), without},
      {without, without},
      {"83a96f7074696f6e5f6964a16fa573636f726582a57363616c65a4706963" "6fa576616c7565d0" "80" "ab70726f626162696c697479c0",
       "83a96f7074696f6e5f6964a16fa573636f726582a57363616c65a4706963" "6fa576616c7565d0" "80" "ab70726f626162696c697479c0"},
      {a({s("o"), score, a({"00", "01"})}), scored("o", score, rational("00", "01"))},
      {scored("o", score, rational("01", "01")), scored("o", score, rational("01", "01"))},
      {scored("o", score, rational("02", "04")), scored("o", score, rational("02", "04"))},
      {scored("o", score, rational("00", "cf000000e8d4a51000")),
       scored("o", score, rational("00", "cf000000e8d4a51000"))},
      {scored("o", score, rational("03", "02")), err("unit rational numerator exceeds its denominator")},
      {scored("o", score, rational("00", "00")), err("unit rational denominator must be non-zero")},
      {scored("o", score, rational("00", "cf000000e8d4a51001")),
       err("unit rational denominator exceeds 1000000000000")},
      {scored("o", quantised("milli", "00"), "c0"), err("unknown variant `milli`, expected `pico` or `q32`")},
      {m({s("option_id"), s("o"), s("probability"), "c0"}), err("missing field `score`")},
      {m({s("score"), score}), err("missing field `option_id`")},
      {a({s("o")}), err("invalid length 1, expected struct ScoredOption with 3 elements")},
      {m({"c4096f7074696f6e5f6964", s("o"), "01", score}), without},
      {a({s("o"), score, "c0", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("option_id"), s("o"), s("score"), score, s("rank"), "01"}),
       err("unknown field `rank`, expected one of `option_id`, `score`, `probability`")},
      {m({"03", s("o")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {s("o"), err("invalid type: string \"o\", expected struct ScoredOption")},
  });
  // The scored list takes 64 items and refuses 65 from the length alone. Nil is not read as an
  // empty list.
  check(dc::t_scored_options, {
      {list(64, without), list(64, without)},
      {list(65, "c0"), err("collection exceeds 64 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 64 items")},
  });
}

// ---- the solver identity and typed parameters

TEST(DecisionSolverIdentity, OneAlgorithm) {
  // The one accepted algorithm, with a node budget of 1024 in the uint16 form cd0400.
  const std::string identity = m({s("algorithm"), s("depth_first_dual_ascent"), s("node_budget"), "cd0400"});
  // The algorithm may also arrive as a map from variant index 0 to nil, and is then written back
  // by name. Any other algorithm name is refused, and a budget of -1 fails as a u64.
  check(dc::t_solver_identity, {
      {identity, identity},
      {a({s("depth_first_dual_ascent"), "cd0400"}), identity},
      {m({s("node_budget"), "cd0400", s("algorithm"), m({"00", "c0"})}), identity},
      {m({s("algorithm"), s("greedy"), s("node_budget"), "00"}),
       err("unknown variant `greedy`, expected `depth_first_dual_ascent`")},
      {m({s("algorithm"), s("depth_first_dual_ascent")}), err("missing field `node_budget`")},
      {a({s("depth_first_dual_ascent")}), err("invalid length 1, expected struct SolverIdentity with 2 elements")},
      {m({s("algorithm"), s("depth_first_dual_ascent"), s("node_budget"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
  });
}

TEST(DecisionTypedParams, AtMostSixtyFour) {
  // A parameter named p that holds an int of 5, tagged with its type.
  const std::string param = m({s("name"), s("p"), s("value"), m({s("type"), s("int"), s("value"), "05"})});
  // The list bound is checked before any item is read, but items within the bound are each read,
  // so a nil second item fails as a TypedParam.
  check(dc::t_typed_param_list, {
      {list(64, param), list(64, param)},
      {list(65, "c0"), err("collection exceeds 64 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 64 items")},
      {a({param, "c0"}), err("invalid type: unit value, expected struct TypedParam")},
  });
}

// ---- the written form of records decision outcomes carry

TEST(DecisionCarriedRecords, WrittenForms) {
  // A component reference as it appears nested inside a slot assignment.
  const std::string dep = m({s("component_id"), s("c"), s("kind"), s("tool"), s("definition_digest"), s("d")});
  // A sequence-form slot assignment, whose component is also a sequence, is written out as nested
  // maps.
  check(as::t_slot_assignment, {
      {a({s("s"), a({s("c"), s("tool"), s("d")})}), m({s("slot"), s("s"), s("component"), dep})},
  });
  // A level value keeps its known part as decimal text. A leading zero, as in 012, is refused as
  // non-canonical, while a leading minus sign, as in -12, is accepted.
  check(sv::t_level_value, {
      {a({s("-12"), "01"}), m({s("known"), s("-12"), s("unknown_selected"), "01"})},
      {m({s("known"), s("012"), s("unknown_selected"), "01"}), err("not a canonical decimal i128: 012")},
  });
  // An abstention reason: the tag first, its header counting the tag and the fields.
  check(dc::t_abstain_reason, {
      {a({s("uncovered_capability"), s("urn:c")}), m({s("reason"), s("uncovered_capability"), s("iri"), s("urn:c")})},
      {a({s("budget_exhausted"), "c0", s("-5")}),
       m({s("reason"), s("budget_exhausted"), s("incumbent"), "c0", s("lower_bound"), s("-5")})},
      {a({s("unknown_fact"), s("c"), s("f")}),
       m({s("reason"), s("unknown_fact"), s("component_id"), s("c"), s("field"), s("f")})},
      {a({s("record_too_large"), "cd0400"}), m({s("reason"), s("record_too_large"), s("bytes"), "cd0400"})},
      {a({s("infeasible"), a({s("x")})}), m({s("reason"), s("infeasible"), s("constraints"), a({s("x")})})},
      {a({s("insufficient_confidence")}), "81a6726561736f6eb7696e73756666696369656e745f636f6e666964656e6365"},
  });
  // Hop bounds are written in the smallest integer form, so the uint8 5 (cc05) comes back as the
  // fixint 05.
  check(gr::t_path_edge, {
      {a({s("r"), "01", "cc05"}), m({s("relationship"), s("r"), s("min_hops"), "01", s("max_hops"), "05"})},
  });
}

// The facts of a candidate as the decision inputs write them.
TEST(DecisionCandidateFacts, WrittenForms) {
  // The modalities written when a fact record gives none: empty input and output lists.
  const std::string modalities = m({s("input"), "90", s("output"), "90"});
  // Optional tool and model-profile fields that are left out are written as nil, and their
  // modalities as the empty pair above, so the written map is complete for its kind. A context
  // window of 70000 given as int32 (d200011170) is written in the uint32 form (ce00011170), the
  // smallest form for that non-negative value.
  check(cp::t_agent_component_facts, {
      {a({s("toolset"), s("mcp")}), "82a56661637473a7746f6f6c736574a97472616e73706f7274a36d6370"},
      {a({s("opaque")}), m({s("facts"), s("opaque")})},
      {m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90"}),
       m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90", s("input_schema_digest"), "c0",
          s("output_schema_digest"), "c0", s("read_only_hint"), "c0", s("destructive_hint"), "c0",
          s("idempotent_hint"), "c0", s("open_world_hint"), "c0", s("modalities"), modalities, s("cost"), "c0",
          s("latency_declared"), "c0"})},
      {a({s("model_profile"), s("p"), s("m"), "d200011170", "7f", "c3", "c2", "c2"}),
       m({s("facts"), s("model_profile"), s("provider"), s("p"), s("model_identity"), s("m"),
          s("context_window_tokens"), "ce00011170", s("max_output_tokens"), "7f", s("supports_tools"), "c3",
          s("supports_structured_output"), "c2", s("supports_vision"), "c2", s("modalities"), modalities,
          s("cost"), "c0", s("latency_declared"), "c0", s("latency_observed_ref"), "c0"})},
  });
  // A two-element control setting is written as a map of enabled and scope, and its nil scope is
  // kept.
  check(cp::t_control_setting, {
      {a({"c3", "c0"}), "82a7656e61626c6564c3a573636f7065c0"},
  });
}

// ---- decision inputs

const std::string kConstraints =
    m({s("max_components"), "c0", s("context_budget_tokens"), "c0", s("cost_budget"), "c0",
       s("max_p95_latency_ms"), "c0", s("require_tools"), "c2", s("require_structured_output"), "c2",
       s("modalities_in"), "90", s("modalities_out"), "90"});
// Requirements with every list empty, together with the constraints above.
const std::string kRequirements =
    m({s("tasks"), "90", s("capabilities"), "90", s("task_mappings"), "90", s("unmapped_task_digests"), "90",
       s("constraints"), kConstraints, s("pins"), "90", s("denies"), "90"});
// A minimal request with tenant t, the default policy and no solver given.
const std::string kRequest =
    m({s("tenant_id"), s("t"), s("requirements"), kRequirements, s("candidates"),
       m({s("kinds"), "90", s("classification_under"), "c0"}), s("templates"), "90", s("policy"),
       m({s("policy"), s("default")}), s("solver"), "c0"});
// One published tool candidate at revision 7, whose facts are a toolset over mcp.
const std::string kCandidate =
    m({s("component_id"), s("c"), s("kind"), s("tool"), s("entry_revision"), "07", s("definition_digest"), s("d"),
       s("lifecycle"), s("published"), s("classification"), "90", s("required_capabilities"), "90",
       s("declared_capabilities"), "90", s("requires"), "90", s("facts"),
       m({s("facts"), s("toolset"), s("transport"), s("mcp")}), s("fact_premises"), "90"});
// A policy whose node budget of 100 (0x64) matches the solver identity below.
const std::string kPolicy =
    m({s("schema_version"), "01", s("objective"), m({s("order"), s("lexicographic"), s("levels"), a({s("uncovered")})}),
       s("unknown_cost"), s("rank_below_known"), s("accepted_gap"), s("0"), s("node_budget"), "64",
       s("max_templates"), "01", s("max_slots"), "02", s("max_nogood_rounds"), "03", s("max_why_not_per_slot"), "04",
       s("a2a_requires_observation"), "c2", s("cold_start"), m({s("mode"), s("deterministic_only")}),
       s("statistical"), "c0"});
// The solver identity in map form, with the same budget of 100.
const std::string kSolver = m({s("algorithm"), s("depth_first_dual_ascent"), s("node_budget"), "64"});
// A graph template whose shape has entry node n1, no nodes or edges, and at most 10 iterations.
const std::string kTemplate =
    m({s("graph_id"), s("g1"), s("entry_revision"), "07", s("definition_digest"), s("d"), s("shape"),
       m({s("entry_node"), s("n1"), s("nodes"), "90", s("edges"), "90", s("max_iterations"), "0a"})});
// A topology with one verify_required_by entry, used to show the ninth entry that is written when
// a topology is present.
const std::string kTopology =
    m({s("schema_digest"), s("x"), s("admissions"), "90", s("verify_required_by"), a({s("v")}), s("headroom"), "90"});

// Without topology: the eight entries always written; the digests hold any text.
const Entries kInputs{{{"request", kRequest}, {"candidates", a({kCandidate})}, {"ontology_digest", s("abc")},
                       {"policy", kPolicy}, {"policy_digest", s("p")}, {"catalog_digest", s("")},
                       {"solver", kSolver}, {"templates", "90"}}};
// The nine field names in field-index order, as the unknown-field error lists them.
const std::string kInputNames =
    "one of `request`, `candidates`, `ontology_digest`, `policy`, `policy_digest`, `catalog_digest`, `solver`, "
    "`templates`, `topology`";

// Inputs may be keyed by name in any order, keyed by index, or given as a sequence of seven, eight
// or nine values. A sequence of seven leaves templates missing, so they default to empty. A ninth
// value of nil is written as no topology at all.
TEST(DecisionInputs, DefaultsAndWrittenForm) {
  // The eight-entry written form without topology, which is the expected output for every input
  // here that lacks a topology.
  const std::string bare = kInputs.map();
  // Inputs with one template and a topology, which is then written as a ninth entry.
  const Entries full = kInputs.with("templates", a({kTemplate})).with("topology", kTopology);
  // Candidate and template lists at their bounds of 64 and 8 are kept.
  check(dc::t_decision_inputs, {
      // Missing templates are written as an empty list; no topology entry (0x88).
      {kInputs.without("templates").map(), bare},
      {bare, bare},
      {kInputs.with("topology", "c0").map(), bare},
      {kInputs.reversed().map(), bare},
      {"97" + kInputs.values(7), bare},
      {kInputs.seq(), bare},
      {"99" + kInputs.values(8) + "c0", bare},
      {full.map(), full.map()},
      {full.reversed().map(), full.map()},
      {full.seq(), full.map()},
      {full.by_index(), full.map()},
      // The algorithm is always written, whatever form the identity came in.
      {kInputs.with("solver", a({s("depth_first_dual_ascent"), "64"})).map(), bare},
      {kInputs.with("candidates", list(64, kCandidate)).map(), kInputs.with("candidates", list(64, kCandidate)).map()},
      {kInputs.with("templates", list(8, kTemplate)).map(), kInputs.with("templates", list(8, kTemplate)).map()},
  });
}

TEST(DecisionInputs, Refusals) {
  // When several fields are missing, only the first in field order is reported, so dropping both
  // policy and solver names policy. Naming topology twice fails as a duplicate even though its
  // first value was nil. Field indices run from 0 to 8, and a 16-bit integer key (cd0001) is
  // refused as a field identifier even though its value 1 is in range. Sequences of 6, 0 and 10
  // values are refused. A topology with more than 8 verify_required_by entries is refused.
  check(dc::t_decision_inputs, {
      {kInputs.without("policy").without("solver").map(), err("missing field `policy`")},
      {kInputs.without("request").map(), err("missing field `request`")},
      {kInputs.without("solver").map(), err("missing field `solver`")},
      {kInputs.with("topology", "c0").with("x", "00").keyed("x", s("topology")),
       err("duplicate field `topology`")},
      {kInputs.with("extra", "00").map(), err("unknown field `extra`, expected " + kInputNames)},
      {kInputs.with("x", "00").keyed("x", "09"), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kInputs.with("x", "00").keyed("x", "cd0001"), err("invalid type: integer `1`, expected field identifier")},
      {"96" + kInputs.values(6), err("invalid length 6, expected struct DecisionInputs with 9 elements")},
      {"90", err("invalid length 0, expected struct DecisionInputs with 9 elements")},
      {"9a" + kInputs.values(8) + "c0c0", err("invalid length 10, expected 9 elements in sequence")},
      // The bounds are judged before a candidate or template is read.
      {kInputs.with("candidates", list(65, "c0")).map(), err("collection exceeds 64 items")},
      {kInputs.with("templates", list(9, "c0")).map(), err("collection exceeds 8 items")},
      {kInputs.with("templates", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {kInputs.with("candidates", kCandidate).map(),
       err("invalid type: map, expected an array containing at most 64 items")},
      {kInputs.with("ontology_digest", "c0").map(), err("invalid type: unit value, expected a string")},
      {kInputs.with("solver", m({s("algorithm"), s("greedy"), s("node_budget"), "00"})).map(),
       err("unknown variant `greedy`, expected `depth_first_dual_ascent`")},
      {kInputs.with("topology", m({s("schema_digest"), s("x"), s("verify_required_by"), list(9, s("v"))})).map(),
       err("collection exceeds 8 items")},
      {s("x"), err("invalid type: string \"x\", expected struct DecisionInputs")},
  });
}

}  // namespace
