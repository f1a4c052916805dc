// Decision policies and their references, the classifications of a decision
// record, decision inputs and whole decision records: read from hex MessagePack
// and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::b;
using ov::test::repeat;
namespace dec = ov::protocol::decision;

// A component dependency reused as the pinned policy's component.
const std::string kDep = m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")});
// The default policy reference: only the policy tag, with no fields.
const std::string kDefault = m({s("policy"), s("default")});
// The pinned policy reference: the policy tag plus its single component field.
const std::string kPinned = m({s("policy"), s("pinned"), s("component"), kDep});

// A policy reference is internally tagged on policy with two variants. A default reference drops
// any other map entries, but its sequence form still refuses extra elements. A pinned reference
// takes exactly one component, given by name or by index 0.
TEST(DecisionPolicyRef, TagAndPinnedComponent) {
  // The tag may be a name or an index below 2, and a boolean (c3) is refused as a tag. An empty
  // array reports the missing policy tag, not a length error, just as an empty map does. A
  // duplicate component or a duplicate policy tag is refused.
  const Case cases[] = {
      {kDefault, kDefault},
      {a({s("default")}), kDefault},
      {m({s("policy"), "00"}), kDefault},
      // `default` passes any other entry over, `component` included
      {m({s("policy"), s("default"), s("extra"), "01"}), kDefault},
      {m({s("policy"), s("default"), s("component"), kDep}), kDefault},
      {a({s("default"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {kPinned, kPinned},
      {m({s("component"), kDep, s("policy"), s("pinned")}), kPinned},  // the tag may follow the fields
      {m({s("policy"), "01", s("component"), kDep}), kPinned},
      {m({s("policy"), s("pinned"), "00", kDep}), kPinned},
      {a({s("pinned"), kDep}), kPinned},
      {m({s("policy"), s("pinned")}), err("missing field `component`")},
      {m({s("policy"), s("pinned"), s("component"), kDep, s("x"), "01"}),
       err("unknown field `x`, expected `component`")},
      {m({s("policy"), s("pinned"), "01", kDep}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("policy"), s("pinned"), s("component"), kDep, s("component"), kDep}), err("duplicate field `component`")},
      {a({s("pinned")}), err("invalid length 0, expected struct variant DecisionPolicyRef::Pinned with 1 element")},
      {a({s("pinned"), kDep, kDep}), err("invalid length 2, expected 1 element in sequence")},
      // the tag
      {m({s("policy"), s("Default")}), err("unknown variant `Default`, expected `default` or `pinned`")},
      {m({s("policy"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("policy"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("component"), kDep}), err("missing field `policy`")},
      {"90", err("missing field `policy`")},
      {m({s("policy"), s("default"), s("policy"), s("default")}), err("duplicate field `policy`")},
      {s("default"), err("invalid type: string \"default\", expected internally tagged enum DecisionPolicyRef")},
  };
  // The cases are held in a named array here, rather than given inline, and then checked in the
  // same way.
  check(dec::t_decision_policy_ref, cases);
}

// unknown_cost is an enum of unit variants. It is read from a bare name, or from a one-key map
// whose key is a name or index and whose value is nil or an empty map, and it is written back as
// the bare name.
TEST(DecisionPolicy, UnknownCostNames) {
  // The written form of variant 1 given in any accepted spelling.
  const std::string rank = s("rank_below_known");
  // A map must have exactly one key, so both an empty map and a map with two keys fail. A non-unit
  // value such as 5 is refused. The name match is case-sensitive.
  const Case cases[] = {
      {s("exclude_when_strict"), s("exclude_when_strict")},
      {m({s("rank_below_known"), "c0"}), rank},
      {m({"01", "c0"}), rank},
      {m({"01", "80"}), rank},
      {m({s("a"), "c0", s("b"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {m({s("rank_below_known"), "05"}), err("invalid type: integer `5`, expected unit")},
      {s("Rank_below_known"),
       err("unknown variant `Rank_below_known`, expected `exclude_when_strict` or `rank_below_known`")},
  };
  check(dec::t_unknown_cost, cases);
}

// One weighted level: weight 5 on components.
const std::string kLevel = m({s("level"), s("components"), s("weight"), "05"});

// The objective order is internally tagged on order. lexicographic carries levels, and weighted
// carries weights.
TEST(DecisionPolicy, ObjectiveOrders) {
  const std::string lex = m({s("order"), s("lexicographic"), s("levels"), a({s("uncovered"), s("declared_cost")})});
  const std::string weighted = m({s("order"), s("weighted"), s("weights"), a({kLevel, kLevel, kLevel})});
  // Levels are capped at 8: "99" is a fixarray header of 9 placed before nine names, so it fails
  // on the cap. Field names are checked per variant, so weighted refuses levels.
  const Case cases[] = {
      {lex, lex},
      {a({s("lexicographic"), a({s("uncovered"), s("declared_cost")})}), lex},
      {weighted, weighted},
      {m({s("weights"), a({kLevel, kLevel, kLevel}), s("order"), "01"}), weighted},
      {m({s("order"), s("lexicographic"), s("levels"), "99" + repeat(s("components"), 9)}),
       err("collection exceeds 8 items")},
      {m({s("order"), s("weighted"), s("levels"), "90"}), err("unknown field `levels`, expected `weights`")},
      {m({s("order"), s("ranked")}), err("unknown variant `ranked`, expected `lexicographic` or `weighted`")},
      {m({s("order"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
  };
  check(dec::t_objective_order, cases);
}

// A policy with its eleven required fields, in declaration order.
const std::string kLex = m({s("order"), s("lexicographic"), s("levels"), a({s("uncovered"), s("components")})});
// The eleven required fields. The error messages below count 13 fields, which adds the optional
// statistical and topology. node_budget is cd2710, a uint16 10000.
const Entries kPolicy{{{"schema_version", "01"},
                       {"objective", kLex},
                       {"unknown_cost", s("exclude_when_strict")},
                       {"accepted_gap", s("0")},
                       {"node_budget", "cd2710"},
                       {"max_templates", "08"},
                       {"max_slots", "04"},
                       {"max_nogood_rounds", "03"},
                       {"max_why_not_per_slot", "02"},
                       {"a2a_requires_observation", "c3"},
                       {"cold_start", m({s("mode"), s("deterministic_only")})}}};
// As written: an absent statistical policy as nil, an absent topology left out.
const std::string kPolicyOut = kPolicy.with("statistical", "c0").map();

// The ratio 1/10, reused for every rational field of the statistical policy.
const std::string kRational = m({s("numerator"), "01", s("denominator"), "0a"});
// A complete statistical policy with compact_after_ms nil, tenant_public_features false (c2) and
// drop_blob_after_ms 1000.
const std::string kStatistical =
    m({s("alpha"), kRational, s("epsilon"), kRational, s("delta"), kRational, s("n_min"), "10", s("min_support"), "05",
       s("min_ess"), m({s("scale"), s("q32"), s("value"), "07"}), s("min_outcome_fidelity"), s("tool_calls"),
       s("tenant_public_features"), "c2", s("audit_sample"), kRational, s("approved_commit_principals"),
       a({s("p")}), s("compact_after_ms"), "c0", s("drop_blob_after_ms"), "cd03e8"});
// A topology with its caps and a single token-budget harness.
const std::string kTopology = m({s("caps"), m({s("max_width"), "04", s("max_depth"), "02", s("max_rounds"), "03",
                                                s("max_tokens"), "cd2710"}),
                                 s("token_budget_harnesses"), a({s("codex")})});

// A policy read as a map, in reversed order, as a sequence or by index is written in the same
// canonical form. Required fields are reported missing in declaration order, and each integer is
// checked against its declared width.
TEST(DecisionPolicy, FieldsAndOptionalPolicies) {
  // With both optional policies present, the written form equals the input.
  const std::string full = kPolicy.with("statistical", kStatistical).with("topology", kTopology).map();
  // "9a" is a fixarray header of 10, which is too short for 13. The duplicate case takes the
  // 11-entry map, rewrites its fixmap header 8b as 8c (12 entries) and appends a second
  // schema_version. max_templates ccff (uint8 255) is kept. An unknown_cost given by index is
  // written back as its name.
  const Case cases[] = {
      {kPolicy.map(), kPolicyOut},
      {kPolicy.reversed().map(), kPolicyOut},
      {kPolicy.seq(), kPolicyOut},
      {kPolicy.by_index(), kPolicyOut},
      {kPolicy.with("statistical", "c0").with("topology", "c0").map(), kPolicyOut},
      {full, full},
      {kPolicy.with("statistical", kStatistical).with("topology", kTopology).seq(), full},
      {kPolicy.with("statistical", "c0").with("topology", kTopology).map(),
       kPolicy.with("statistical", "c0").with("topology", kTopology).map()},
      // every required field, in order
      {kPolicy.without("schema_version").without("cold_start").map(), err("missing field `schema_version`")},
      {kPolicy.without("cold_start").map(), err("missing field `cold_start`")},
      {"9a" + kPolicy.values(10), err("invalid length 10, expected struct DecisionPolicy with 13 elements")},
      {kPolicy.with("statistical", "c0").with("topology", "c0").seq_plus("c0", 1),
       err("invalid length 14, expected 13 elements in sequence")},
      {kPolicy.with("statistics", "c0").map(),
       err("unknown field `statistics`, expected " + kPolicy.with("statistical", "").with("topology", "").names())},
      {kPolicy.keyed("node_budget", "0d"), err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {kPolicy.with("schema_version", "01").map().replace(0, 2, "8c") + s("schema_version") + "02",
       err("duplicate field `schema_version`")},
      // the values
      {kPolicy.with("max_slots", "cd0100").map(), err("invalid value: integer `256`, expected u8")},
      {kPolicy.with("max_templates", "ccff").map(), kPolicy.with("max_templates", "ccff").with("statistical", "c0").map()},
      {kPolicy.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kPolicy.with("a2a_requires_observation", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kPolicy.with("unknown_cost", m({"01", "c0"})).map(),
       kPolicy.with("unknown_cost", s("rank_below_known")).with("statistical", "c0").map()},
      {m({s("x"), "c0"}), err("unknown field `x`, expected " + kPolicy.with("statistical", "").with("topology", "").names())},
      {s("p"), err("invalid type: string \"p\", expected struct DecisionPolicy")},
  };
  check(dec::t_decision_policy, cases);
}

// accepted_gap is a decimal string that must be the canonical spelling of an i128, and it is
// written back unchanged apart from the added statistical nil.
TEST(DecisionPolicy, AcceptedGapIsCanonicalDecimal) {
  // The i128 maximum, 2^127 - 1.
  const std::string max = "170141183460469231731687303715884105727";
  // Accepted: zero, negatives and both i128 extremes.
  for (const std::string& ok : {std::string("0"), std::string("-3"), std::string("-5"), max,
                                std::string("-170141183460469231731687303715884105728")}) {
    const std::string in = kPolicy.with("accepted_gap", s(ok)).map();
    // The streamed value ok names the failing string when a case fails.
    EXPECT_EQ(ov::test::roundtrip(dec::t_decision_policy, in),
              kPolicy.with("accepted_gap", s(ok)).with("statistical", "c0").map()) << ok;
  }
  // Rejected: leading zeros, a plus sign, minus zero, exponent notation, the empty string, and the
  // i128 maximum plus one.
  for (const std::string& bad : {std::string("0012"), std::string("007"), std::string("+5"), std::string("-0"),
                                 std::string("1e3"), std::string(""), std::string("170141183460469231731687303715884105728")}) {
    // The error message repeats the rejected text verbatim.
    EXPECT_EQ(ov::test::roundtrip(dec::t_decision_policy, kPolicy.with("accepted_gap", s(bad)).map()),
              err("not a canonical decimal i128: " + bad)) << bad;
  }
}

// Each classification reads a bare name, a one-key map with a unit value, or a variant index, and
// it writes the bare name. The variant counts are 5, 3, 1 and 1.
TEST(DecisionRecordClassifications, NamesOfEachSet) {
  // Index 03 selects statistical and 04 selects abstention. A bare integer is refused, because an
  // index is accepted only as a map key.
  check(dec::t_resolution_kind, {
      {s("statistical"), s("statistical")},
      {m({s("statistical"), "c0"}), s("statistical")},
      {m({"03", "c0"}), s("statistical")},
      {m({"04", "c0"}), s("abstention")},
      {"03", err("invalid type: integer `3`, expected string or map")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {s("Statistical"), err("unknown variant `Statistical`, expected one of `constraint`, `entailment`, "
                             "`optimization`, `statistical`, `abstention`")},
  });
  // The value of a one-key map may be an empty map (80) but not an integer. A byte-string name is
  // accepted as a map key but refused as a bare value.
  check(dec::t_evidence_class, {
      {m({s("proof"), "80"}), s("proof")},
      {m({"02", "c0"}), s("claim")},
      {m({s("proof"), "01"}), err("invalid type: integer `1`, expected unit")},
      {b("proof"), err("invalid type: byte array, expected string or map")},
      {m({b("claim"), "c0"}), s("claim")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("statistical"), err("unknown variant `statistical`, expected one of `proof`, `observation`, `claim`")},
  });
  // Only proof exists, so index 1 is out of range and claim is unknown here.
  check(dec::t_derivation_class, {
      {s("proof"), s("proof")},
      {m({s("proof"), "c0", s("claim"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {s("claim"), err("unknown variant `claim`, expected `proof`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
  });
  // The only question is assemble.
  check(dec::t_decision_question, {
      {s("assemble"), s("assemble")},
      {s("decide"), err("unknown variant `decide`, expected `assemble`")},
  });
}

// Trace fidelity is tagged on fidelity. full_step ignores any dropped entry, while truncated
// requires dropped, a list of at most 16 names.
TEST(DecisionRecordClassifications, TraceFidelity) {
  const std::string full = m({s("fidelity"), s("full_step")});
  const std::string cut = m({s("fidelity"), s("truncated"), s("dropped"), a({s("a"), s("bc")})});
  const std::string none_dropped = m({s("fidelity"), s("truncated"), s("dropped"), "90"});
  // "dc0010" is an array16 header with count 16. A fixarray header holds at most 15, so 16 names
  // need the longer header, and the written form keeps it.
  std::string sixteen = "dc0010";
  for (int k = 0; k < 16; ++k) sixteen += s("x");
  check(dec::t_trace_fidelity, {
      {full, full},
      {m({s("fidelity"), s("full_step"), s("dropped"), "07"}), full},
      {cut, cut},
      {a({s("truncated"), a({s("a"), s("bc")})}), cut},
      {none_dropped, none_dropped},
      // Sixteen names take the 16-bit array header.
      {m({s("fidelity"), s("truncated"), s("dropped"), sixteen}), m({s("fidelity"), s("truncated"), s("dropped"), sixteen})},
      {m({s("fidelity"), s("truncated"), s("dropped"), "07"}),
       err("invalid type: integer `7`, expected an array containing at most 16 items")},
      {m({s("fidelity"), s("truncated")}), err("missing field `dropped`")},
      {a({s("truncated")}), err("invalid length 0, expected struct variant TraceFidelity::Truncated with 1 element")},
      {a({s("full_step"), "07"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("dropped"), "07"}), err("missing field `fidelity`")},
  });
}

// ---- decision inputs and records

// The canonical form of a nested value that other records own, as their writers give it.
std::string canonical(const ov::codec::Type& t, const std::string& in) {
  // Converts a nested value to the form its own type writes, so that expected records can embed
  // it.
  const std::string out = ov::test::roundtrip(t, in);
  // A round-trip result that starts with "error:" fails the current test. The result is still
  // returned, so later comparisons also fail.
  EXPECT_EQ(out.rfind("error:", 0), std::string::npos) << out;
  return out;
}

// An empty candidate scope with a nil classification_under.
const std::string kScope = m({s("kinds"), "90", s("classification_under"), "c0"});
// An assembly request using the default policy. Its canonical form is taken from its own type in
// inputs_written.
const std::string kAssembly = m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"), kScope,
                                 s("policy"), kDefault});
// The only solver algorithm accepted, with a node budget of 10000.
const std::string kSolver = m({s("algorithm"), s("depth_first_dual_ascent"), s("node_budget"), "cd2710"});

// Seven of the nine input fields. templates and topology are optional and are left out here.
const Entries kInputs{{{"request", kAssembly},
                       {"candidates", "90"},
                       {"ontology_digest", s("o")},
                       {"policy", kPolicy.map()},
                       {"policy_digest", s("p")},
                       {"catalog_digest", s("k")},
                       {"solver", kSolver}}};
// The nine input field names in declaration order, as unknown-field errors list them.
const std::string kInputNames = "one of `request`, `candidates`, `ontology_digest`, `policy`, `policy_digest`, "
                                "`catalog_digest`, `solver`, `templates`, `topology`";

// As written: nested records in their canonical form, templates as the empty list.
Entries inputs_written() {
  // The expected written inputs: the request re-encoded by its own type, the policy with
  // statistical nil, and templates written as an empty list. topology stays absent.
  return kInputs.with("request", canonical(ov::protocol::assembly::t_assembly_request, kAssembly))
      .with("policy", kPolicyOut)
      .with("templates", "90");
}

// Omitted templates and topology read the same as an empty list and nil. A six-element fixarray
// ("96") is short of nine. The keyed solver case uses index 9, which is out of range.
TEST(DecisionInputs, DefaultsAndFieldNames) {
  const std::string out = inputs_written().map();
  // "dc0041" is an array16 header with count 65, one past the 64-candidate cap. The solver
  // algorithm name is checked inside the nested solver value.
  const Case cases[] = {
      {kInputs.map(), out},
      {kInputs.reversed().map(), out},
      {kInputs.seq(), out},
      {kInputs.with("templates", "90").with("topology", "c0").map(), out},
      {kInputs.with("templates", "90").with("topology", "c0").seq(), out},
      {kInputs.without("solver").map(), err("missing field `solver`")},
      {kInputs.without("request").without("solver").map(), err("missing field `request`")},
      {"96" + kInputs.values(6), err("invalid length 6, expected struct DecisionInputs with 9 elements")},
      {kInputs.with("templates", "90").with("topology", "c0").seq_plus("c0", 1),
       err("invalid length 10, expected 9 elements in sequence")},
      {kInputs.with("template", "90").map(), err("unknown field `template`, expected " + kInputNames)},
      {kInputs.keyed("solver", "09"), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kInputs.with("candidates", "dc0041" + repeat("c0", 65)).map(), err("collection exceeds 64 items")},
      {kInputs.with("solver", m({s("algorithm"), s("greedy"), s("node_budget"), "01"})).map(),
       err("unknown variant `greedy`, expected `depth_first_dual_ascent`")},
  };
  check(dec::t_decision_inputs, cases);
}

// A candidate source tagged agent_library with no kinds and a nil classification_under.
const std::string kSource = m({s("source"), s("agent_library"), s("kinds"), "90", s("classification_under"), "c0"});
// An abstained outcome with no reasons.
const std::string kAbstained = m({s("outcome"), s("abstained"), s("reasons"), "90"});

// The nineteen required fields of a record. created_at_ms is written as a uint64 (cf), and every
// list starts empty.
const Entries kRecord{{{"schema_version", "01"},
                       {"record_id", s("r1")},
                       {"tenant_id", s("t")},
                       {"caller_principal", s("u")},
                       {"created_at_ms", "cf0000018c0a1b2c3d"},
                       {"question", s("assemble")},
                       {"candidate_source", kSource},
                       {"inputs", kInputs.map()},
                       {"inputs_digest", s("i")},
                       {"resolution_kind", s("abstention")},
                       {"evidence_class", s("proof")},
                       {"derivation_class", s("proof")},
                       {"trace_fidelity", m({s("fidelity"), s("full_step")})},
                       {"premises", "90"},
                       {"eliminated", "90"},
                       {"derivations", "90"},
                       {"outcome", kAbstained},
                       {"why_not", "90"},
                       {"record_digest", s("d")}}};

// The expected written record differs from kRecord only in its inputs, which take their written
// form.
Entries record_written() { return kRecord.with("inputs", inputs_written().map()); }

// A record has no optional fields. It reads in the same forms as the other structs, re-encodes
// nested values in their own canonical forms, and enforces per-list caps of 1024 premises, 64
// eliminations, 32 derivations and 64 why-not entries.
TEST(DecisionRecord, NineteenRequiredFields) {
  const std::string out = record_written().map();
  // A claim premise whose provenance points at the request's slots field.
  const std::string premise = m({s("subject"), s("c"), s("fact"), s("f"), s("class"), s("claim"), s("provenance"),
                                 m({s("provenance"), s("request"), s("field"), s("slots")})});
  const std::string denied = m({s("violation"), s("denied")});
  const std::string eliminated = m({s("component_id"), s("c"), s("violation"), denied});
  const std::string derivation = m({s("required"), s("x"), s("covered_by"), "c0", s("chain"), "90"});
  // A why-not entry in its four-element sequence form.
  const std::string why_not = a({s("c"), s("s"), "c0", denied});
  const Entries lists = kRecord.with("premises", a({premise}))
                            .with("eliminated", a({eliminated}))
                            .with("derivations", a({derivation}))
                            .with("why_not", a({why_not}));
  // Derivations are expected unchanged, while premises, eliminations and why-not entries are
  // expected in the form their own types write.
  const Entries lists_out = record_written()
                                .with("premises", a({canonical(ov::protocol::assembly::t_premise_ref, premise)}))
                                .with("eliminated", canonical(ov::protocol::solver::t_elimination_list, a({eliminated})))
                                .with("derivations", a({derivation}))
                                .with("why_not", canonical(ov::protocol::query_lang::t_why_not_list, a({why_not})));
  const std::string names =
      "one of `schema_version`, `record_id`, `tenant_id`, `caller_principal`, `created_at_ms`, `question`, "
      "`candidate_source`, `inputs`, `inputs_digest`, `resolution_kind`, `evidence_class`, `derivation_class`, "
      "`trace_fidelity`, `premises`, `eliminated`, `derivations`, `outcome`, `why_not`, `record_digest`";
  // "de0014" is a map16 header with count 20. The duplicate case puts it before an extra
  // schema_version and then appends kRecord's entries with their own 6-hex-digit map16 header
  // (de0013) cut off by substr(6). cdffff (uint16 65535) is the schema_version maximum and is
  // kept. "dd00000401" is an array32 header with count 1025. An error inside inputs ends the read
  // before the bad record_digest is reached.
  const Case cases[] = {
      {kRecord.map(), out},
      {kRecord.reversed().map(), out},
      {kRecord.seq(), out},
      {kRecord.by_index(), out},
      {lists.map(), lists_out.map()},
      // classifications by name, by one-entry map and by index
      {kRecord.with("resolution_kind", m({s("statistical"), "c0"})).map(),
       record_written().with("resolution_kind", s("statistical")).map()},
      {kRecord.with("resolution_kind", m({"03", "c0"})).map(),
       record_written().with("resolution_kind", s("statistical")).map()},
      {kRecord.with("resolution_kind", "03").map(), err("invalid type: integer `3`, expected string or map")},
      {kRecord.with("evidence_class", s("observation")).map(),
       record_written().with("evidence_class", s("observation")).map()},
      {kRecord.with("derivation_class", s("observation")).map(),
       err("unknown variant `observation`, expected `proof`")},
      {kRecord.with("question", s("assemble ")).map(), err("unknown variant `assemble `, expected `assemble`")},
      // missing fields, the earliest first, only after every entry was read
      {kRecord.without("record_digest").map(), err("missing field `record_digest`")},
      {kRecord.without("schema_version").without("record_digest").map(), err("missing field `schema_version`")},
      {kRecord.without("candidate_source").map(), err("missing field `candidate_source`")},
      {kRecord.without("trace_fidelity").map(), err("missing field `trace_fidelity`")},
      {kRecord.without("outcome").map(), err("missing field `outcome`")},
      {kRecord.without("premises").map(), err("missing field `premises`")},
      {kRecord.without("outcome").with("note", "c0").map(), err("unknown field `note`, expected " + names)},
      {"92" + kRecord.values(2), err("invalid length 2, expected struct DecisionRecord with 19 elements")},
      {kRecord.seq_plus("c0", 1), err("invalid length 20, expected 19 elements in sequence")},
      {kRecord.keyed("record_digest", "13"), err("invalid value: integer `19`, expected field index 0 <= i < 19")},
      {"de0014" + s("schema_version") + "01" + kRecord.map().substr(6), err("duplicate field `schema_version`")},
      // bounds
      {kRecord.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kRecord.with("schema_version", "cdffff").map(), record_written().with("schema_version", "cdffff").map()},
      {kRecord.with("premises", "dd00000401" + repeat("c0", 1025)).map(), err("collection exceeds 1024 items")},
      {kRecord.with("premises", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 1024 items")},
      {kRecord.with("eliminated", "dc0041" + repeat("c0", 65)).map(), err("collection exceeds 64 items")},
      {kRecord.with("derivations", "dc0021" + repeat("c0", 33)).map(), err("collection exceeds 32 items")},
      {kRecord.with("why_not", "dc0041" + repeat("c0", 65)).map(), err("collection exceeds 64 items")},
      // a nested refusal ends the reading ahead of later faults of the record
      {kRecord.with("inputs", kInputs.with("x", "c0").map()).with("record_digest", "05").map(),
       err("unknown field `x`, expected " + kInputNames)},
      {s("r"), err("invalid type: string \"r\", expected struct DecisionRecord")},
  };
  check(dec::t_decision_record, cases);
}

// The candidate source is tagged on source with three variants; index 02 is declared. An omitted
// classification_under is written as nil. Kinds are capped at 16.
TEST(DecisionRecord, CandidateSourceAndEliminations) {
  // "dc0011" is an array16 header with count 17, one past the cap of 16.
  const std::string kinds17 = "dc0011" + repeat(s("tool"), 17);
  // The written form of an agent_library source that was given only kinds.
  const std::string library = m({s("source"), s("agent_library"), s("kinds"), a({s("tool")}), s("classification_under"), "c0"});
  const std::string graph = m({s("source"), s("graph"), s("plan_digest"), s("g")});
  const std::string declared = m({s("source"), s("declared"), s("options_digest"), s("o")});
  // Both lambdas build whole records that differ only in candidate_source.
  const auto with_source = [](const std::string& source) { return kRecord.with("candidate_source", source).map(); };
  const auto written_source = [](const std::string& source) {
    return record_written().with("candidate_source", source).map();
  };
  const Case cases[] = {
      {with_source(m({s("source"), s("agent_library"), s("kinds"), a({s("tool")})})), written_source(library)},
      {with_source(a({s("agent_library"), a({s("tool")})})), written_source(library)},
      {with_source(graph), written_source(graph)},
      {with_source(m({s("source"), "02", s("options_digest"), s("o")})), written_source(declared)},
      {with_source(m({s("source"), s("agent_library"), s("kinds"), kinds17})), err("collection exceeds 16 items")},
      {with_source(m({s("source"), "03"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with_source(m({s("source"), s("graph")})), err("missing field `plan_digest`")},
      {kRecord.with("eliminated", a({m({s("component_id"), s("c")})})).map(), err("missing field `violation`")},
  };
  check(dec::t_decision_record, cases);
}

// Exactly 1024 premises, the cap, are accepted. Each premise is expected in its canonical form,
// and the list keeps its array16 header dc0400 (count 1024).
TEST(DecisionRecord, ThousandTwentyFourPremises) {
  const std::string premise = m({s("subject"), s("c"), s("fact"), s("f"), s("class"), s("claim"), s("provenance"),
                                 m({s("provenance"), s("request"), s("field"), s("slots")})});
  // The canonical form of one premise, repeated to build the expected list.
  const std::string one = canonical(ov::protocol::assembly::t_premise_ref, premise);
  EXPECT_EQ(ov::test::roundtrip(dec::t_decision_record, kRecord.with("premises", "dc0400" + repeat(premise, 1024)).map()),
            record_written().with("premises", "dc0400" + repeat(one, 1024)).map());
}

// ---- field and variant names of the decision records that other readers share

TEST(DecisionFieldSets, KeysMatchExactly) {
  // A job-status request in its canonical form.
  const std::string job = m({s("tenant_id"), s("t"), s("job_id"), s("j")});
  // Field names must match exactly. Index keys and byte-string keys are accepted, while a trailing
  // space, a prefix, a different case or a missing underscore is refused.
  check(dec::t_decision_job_status_request, {
      {m({s("tenant_id"), s("t"), "01", s("j")}), job},
      {m({b("job_id"), s("j"), b("tenant_id"), s("t")}), job},
      {m({s("tenant_id"), s("t"), s("job_id "), s("j")}), err("unknown field `job_id `, expected `tenant_id` or `job_id`")},
      {m({s("tenant_id"), s("t"), s("job_"), s("j")}), err("unknown field `job_`, expected `tenant_id` or `job_id`")},
      {m({s("Tenant_id"), s("t")}), err("unknown field `Tenant_id`, expected `tenant_id` or `job_id`")},
      {m({s("tenantid"), s("t")}), err("unknown field `tenantid`, expected `tenant_id` or `job_id`")},
      {m({"02", s("t")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
  // A receipt-get request in its canonical form.
  const std::string get = m({s("tenant_id"), s("t"), s("receipt_digest"), s("d")});
  // A byte-string key (c4, length 2) holding ff then 61 is read lossily: ff is not valid UTF-8 and
  // shows as the replacement character, followed by a.
  check(dec::t_decision_receipt_get_request, {
      {m({s("tenant_id"), s("t"), b("receipt_digest"), s("d")}), get},
      {m({s("tenant_id"), s("t"), "c4" "02" "ff61", s("d")}),
       err("unknown field `\xEF\xBF\xBD" "a`, expected `tenant_id` or `receipt_digest`")},
  });
  // `limit` is the third name of both receipt listings
  for (const auto* t : {&dec::t_decision_receipt_timeline_request, &dec::t_decision_receipt_list_request}) {
    // Field index 2 must read the same as the name limit in both listings.
    EXPECT_EQ(ov::test::roundtrip(*t, m({s("tenant_id"), s("t"), "02", "05"})),
              ov::test::roundtrip(*t, m({s("tenant_id"), s("t"), s("limit"), "05"})));
    // The listings share the field list tenant_id, after, limit, so limits is unknown in both.
    EXPECT_EQ(ov::test::roundtrip(*t, m({s("tenant_id"), s("t"), s("limits"), "05"})),
              err("unknown field `limits`, expected one of `tenant_id`, `after`, `limit`"));
  }
  // Index 1 stands for q32, and the name must match its case exactly.
  check(dec::t_declared_number, {
      {m({s("key"), s("k"), "01", "05"}), m({s("key"), s("k"), s("q32"), "05"})},
      {m({s("key"), s("k"), s("Q32"), "05"}), err("unknown field `Q32`, expected `key` or `q32`")},
  });
}

// Variant names are matched case-sensitively, and variant indices resolve to their names.
TEST(DecisionFieldSets, VariantNamesMatchExactly) {
  // Index 01 selects abstained.
  check(dec::t_decision_outcome, {
      {m({s("outcome"), s("Solved")}), err("unknown variant `Solved`, expected `solved` or `abstained`")},
      {m({s("outcome"), "01", s("reasons"), "90"}), m({s("outcome"), s("abstained"), s("reasons"), "90"})},
  });
  // The written form of variant 9 in the abstain-reason list.
  const std::string confidence = m({s("reason"), s("insufficient_confidence")});
  // There are ten reasons; index 09 is insufficient_confidence, and it drops an extra iri entry.
  // Reason 04 takes the fields incumbent and lower_bound, so lower is unknown. uncovered is not a
  // prefix match for uncovered_capability.
  check(dec::t_abstain_reason, {
      {m({s("reason"), "09"}), confidence},
      {m({s("reason"), s("insufficient_confidence"), s("iri"), s("x")}), confidence},
      {m({s("reason"), "0a"}), err("invalid value: integer `10`, expected variant index 0 <= i < 10")},
      {m({s("reason"), "04", s("lower"), s("1")}), err("unknown field `lower`, expected `incumbent` or `lower_bound`")},
      {m({s("reason"), s("uncovered")}),
       err("unknown variant `uncovered`, expected one of `uncovered_capability`, `unresolved_capability_iri`, "
           "`unmapped_task`, `infeasible`, `budget_exhausted`, `unknown_fact`, `ineligible_external_agent`, "
           "`record_too_large`, `policy_loosening`, `insufficient_confidence`")},
  });
}

// The topology of a solved outcome, as the decision writers give it.
TEST(DecisionTopologyPlan, WrittenForm) {
  // A lease with no per-cell entries and the hydration priority.
  const std::string lease = m({s("per_cell"), "90", s("priority"), s("hydration")});
  const std::string stop = m({s("rule"), s("budget")});
  // The written plan when makespan_ms is absent: allowances is an empty list and makespan_ms is
  // left out.
  const std::string five = m({s("class_iri"), s("urn:t"), s("slots"), "90", s("stop"), stop, s("lease"), lease,
                              s("allowances"), "90"});
  // The same plan with makespan_ms 1000 present.
  const std::string six = m({s("class_iri"), s("urn:t"), s("slots"), "90", s("stop"), stop, s("lease"), lease,
                             s("allowances"), "90", s("makespan_ms"), "cd03e8"});
  // Priority index 02 is written as hydration. Allowances that are missing are written as an empty
  // list, and a nil makespan_ms is dropped. The six-element sequence form, with the lease also in
  // sequence form, writes the full six-key map.
  check(ov::protocol::assembly::t_topology_plan, {
      {m({s("class_iri"), s("urn:t"), s("slots"), "90", s("stop"), stop, s("lease"),
          m({s("per_cell"), "90", s("priority"), m({"02", "c0"})})}),
       five},
      {m({s("class_iri"), s("urn:t"), s("slots"), "90", s("stop"), stop, s("lease"), lease, s("allowances"), "90",
          s("makespan_ms"), "c0"}),
       five},
      {a({s("urn:t"), "90", stop, a({"90", s("hydration")}), "90", "cd03e8"}), six},
  });
}

}  // namespace
