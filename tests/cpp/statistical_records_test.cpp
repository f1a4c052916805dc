// The records of statistical decisions: exploration budgets and cold starts,
// statistical policies, statistical inputs, the sealed statistical decision
// record and labelled items. Each case is read from hand-written MessagePack and
// written back in the one canonical form (map form, keys in declaration order).
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace dc = ov::protocol::decision;

// A unit rational n/d in map form, and in the sequence form [n, d].
std::string ur(const std::string& n_hex, const std::string& d_hex) {
  // The two arguments are spliced in as already-encoded MessagePack, numerator key before
  // denominator key, so ur("01", "14") is 1 over 0x14 = 20. The cases below show what the reader
  // rejects: a zero denominator, a numerator above its denominator, and a denominator above
  // 1000000000000.
  return m({s("numerator"), n_hex, s("denominator"), d_hex});
}
// 1/20 is valid because the numerator does not exceed the denominator. It is reused as the budget
// fraction, the policy alpha, the explored propensity and a logging propensity, so a change here
// reaches every test below.
const std::string one_in_twenty = ur("01", "14");

// The sequence form of the first `n` values of `e`.
std::string header_seq(const Entries& e, std::size_t n) { return ov::test::header(false, n) + e.values(n); }

// Shared expected error texts. Budgets, policies, record propensities and labelled-item audit
// fractions all report a bad unit rational with these same words, wherever it sits.
const std::string kNonZero = err("unit rational denominator must be non-zero");
const std::string kNumerator = err("unit rational numerator exceeds its denominator");

// ---- exploration budgets, exploration records and cold starts

const Entries budget{{{"fraction", one_in_twenty}, {"spend_at_risk_micros", "cd03e8"},
                      {"questions", a({s("q1"), s("q2")})}}};
// The canonical written form of an explore cold start puts the mode tag first and the budget after
// it. The ColdStart cases compare other spellings, such as budget first, a tag given by index, or
// the sequence form, against this string.
const std::string explore = m({s("mode"), s("explore"), s("budget"), budget.map()});

// ColdStart is internally tagged by its "mode" key. The tag may be a variant name or a variant
// index, so "01" reads as advisory_uncalibrated and "02" as explore, and index 3 is out of range.
// The sequence form puts the tag name first and the variant's fields after it. A unit mode in map
// form passes over extra keys, but in sequence form any extra element is a length error.
TEST(StatisticalExploration, ColdStartModes) {
  // Unit modes carry no fields, so each is written as a one-entry map holding only its tag.
  const std::string det = m({s("mode"), s("deterministic_only")});
  const std::string adv = m({s("mode"), s("advisory_uncalibrated")});
  check(dc::t_cold_start, {
      {det, det},
      {m({s("mode"), "01"}), adv},
      {a({s("advisory_uncalibrated")}), adv},
      // A mode without fields passes over whatever stands beside its tag.
      {m({s("mode"), s("deterministic_only"), s("budget"), budget.map()}), det},
      {a({s("deterministic_only"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {explore, explore},
      {m({s("budget"), budget.map(), s("mode"), s("explore")}), explore},
      {m({s("mode"), "02", "00", budget.seq()}), explore},
      {a({s("explore"), budget.seq()}), explore},
      {m({s("mode"), s("explore")}), err("missing field `budget`")},
      {a({s("explore")}), err("invalid length 0, expected struct variant ColdStart::Explore with 1 element")},
      {a({s("explore"), budget.seq(), "01"}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("mode"), s("explore"), s("budget"), budget.map(), "00", budget.map()}), err("duplicate field `budget`")},
      {m({s("mode"), s("explore"), s("budget"), budget.with("questions", "c0").map()}),
       err("invalid type: unit value, expected an array containing at most 16 items")},
      {m({s("mode"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {m({s("mode"), s("explore"), s("budget"), budget.map(), s("x"), "01"}),
       err("unknown field `x`, expected `budget`")},
      {m({s("mode"), s("explore"), "01", budget.map()}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"80", err("missing field `mode`")},
      {"90", err("missing field `mode`")},
      {m({s("mode"), s("Explore")}),
       err("unknown variant `Explore`, expected one of `deterministic_only`, `advisory_uncalibrated`, `explore`")},
      {m({s("mode"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("mode"), s("explore"), s("mode"), s("explore")}), err("duplicate field `mode`")},
      {s("explore"), err("invalid type: string \"explore\", expected internally tagged enum ColdStart")},
  });
}

// A budget may be read from a map in any key order, from a sequence, or with fields keyed by
// index; it is always written as a map in declaration order. questions is capped at 16: an array16
// header of 0x10 with sixteen items is kept, while 0x11 with seventeen fails. A denominator of
// exactly 1000000000000 is accepted, and 1000000000001 is not.
TEST(StatisticalExploration, Budget) {
  // This written form is the expected output of every accepted case, apart from those that change
  // questions or fraction on purpose.
  const std::string b = budget.map();
  check(dc::t_exploration_budget, {
      {b, b},
      {budget.seq(), b},
      {budget.reversed().map(), b},
      {budget.by_index(), b},
      {budget.with("questions", "90").map(), budget.with("questions", "90").map()},
      {budget.with("questions", "dc0010" + repeat(s("q"), 16)).map(),
       budget.with("questions", "dc0010" + repeat(s("q"), 16)).map()},
      {budget.with("questions", "dc0011" + repeat(s("q"), 17)).map(), err("collection exceeds 16 items")},
      // The cap is checked before any element is looked at.
      {budget.with("questions", "dc0011" + repeat("01", 17)).map(), err("collection exceeds 16 items")},
      {budget.with("fraction", ur("02", "01")).map(), kNumerator},
      {budget.with("fraction", ur("00", "00")).map(), kNonZero},
      {budget.with("fraction", ur("01", "cf000000e8d4a51001")).map(),
       err("unit rational denominator exceeds 1000000000000")},
      {budget.with("fraction", ur("00", "cf000000e8d4a51000")).map(),
       budget.with("fraction", ur("00", "cf000000e8d4a51000")).map()},
      {budget.with("spend_at_risk_micros", "ff").map(),
       err("invalid value: integer `-1`, expected u64")},
      {budget.without("questions").map(), err("missing field `questions`")},
      {budget.without("fraction").without("questions").map(), err("missing field `fraction`")},
      {a({one_in_twenty, "00"}), err("invalid length 2, expected struct ExplorationBudget with 3 elements")},
      {budget.seq_plus("c0", 1), err("invalid length 4, expected 3 elements in sequence")},
      {budget.with("x", "c0").map(),
       err("unknown field `x`, expected one of `fraction`, `spend_at_risk_micros`, `questions`")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({"cd0000", one_in_twenty}), err("invalid type: integer `0`, expected field identifier")},
      {"c0", err("invalid type: unit value, expected struct ExplorationBudget")},
  });
}

// revealed_seed is the one optional field. The Record test shows that leaving it out reads as nil,
// and that the nil is then written explicitly.
const Entries exploration{{{"seed_commitment", s("c")}, {"revealed_seed", s("r")}, {"budget_digest", s("d")}}};

TEST(StatisticalExploration, Record) {
  // The expected output when the seed is absent or nil: all three keys, with nil in the middle.
  const std::string unrevealed = exploration.with("revealed_seed", "c0").map();
  check(dc::t_exploration_record, {
      {exploration.map(), exploration.map()},
      {exploration.without("revealed_seed").map(), unrevealed},
      {a({s("c"), "c0", s("d")}), unrevealed},
      {a({s("c")}), err("invalid length 2, expected struct ExplorationRecord with 3 elements")},
      {a({}), err("invalid length 0, expected struct ExplorationRecord with 3 elements")},
      {exploration.without("budget_digest").map(), err("missing field `budget_digest`")},
      {exploration.with("seed_commitment", "01").map(),
       err("invalid type: integer `1`, expected a string")},
      {m({s("seed_commitment"), s("c"), s("seed_commitment"), s("c")}), err("duplicate field `seed_commitment`")},
  });
}

// ---- statistical policies

const std::string ess = m({s("scale"), s("q32"), s("value"), "fe"});
// Twelve fields; the last three may be missing. delta is 0/1, which shows that a zero numerator is
// accepted. audit_sample is 1/0x3e8 = 1/1000, compact_after_ms is 0x0bb8 = 3000, and
// drop_blob_after_ms is nil.
const Entries policy{{
    {"alpha", one_in_twenty},
    {"epsilon", ur("01", "0a")},
    {"delta", ur("00", "01")},
    {"n_min", "1e"},
    {"min_support", "05"},
    {"min_ess", ess},
    {"min_outcome_fidelity", s("tool_calls")},
    {"tenant_public_features", "c2"},
    {"audit_sample", ur("01", "cd03e8")},
    {"approved_commit_principals", a({s("p")})},
    {"compact_after_ms", "cd0bb8"},
    {"drop_blob_after_ms", "c0"},
}};

// The cases cover the four input forms, trailing-field defaults, the per-field rules (unit
// rationals, booleans, u64, the 64-item principal cap, the nested min_ess struct) and field-index
// bounds 0 to 11.
TEST(StatisticalPolicy, Fields) {
  const std::string p = policy.map();
  // The written form when the last three fields are missing: an empty principals array and a nil
  // compact_after_ms. drop_blob_after_ms is already nil in policy, so it needs no override.
  const Entries defaults = policy.with("approved_commit_principals", "90").with("compact_after_ms", "c0");
  // Only the first nine fields, which are all required. The cases show this reads in both map and
  // sequence form. An eight-value sequence still fails with a length error naming all twelve
  // fields.
  const Entries first_nine = policy.without("approved_commit_principals")
                                 .without("compact_after_ms")
                                 .without("drop_blob_after_ms");
  // In the last case the whole policy is a three-element sequence. Its first element, alpha, is
  // the integer 1 instead of a unit rational, so the error names UnitRationalFields. The
  // audit_sample case shows that a unit rational given as the sequence [1, 1] is written back in
  // map form.
  check(dc::t_statistical_policy, {
      {p, p},
      {policy.seq(), p},
      {policy.reversed().map(), p},
      {policy.by_index(), p},
      // Missing trailing fields read as the empty list and none; all twelve are written.
      {first_nine.map(), defaults.map()},
      {first_nine.seq(), defaults.map()},
      {a({one_in_twenty, one_in_twenty, one_in_twenty, "00", "00", ess, s("full_step"), "c2"}),
       err("invalid length 8, expected struct StatisticalPolicy with 12 elements")},
      {policy.seq_plus("c0", 1), err("invalid length 13, expected 12 elements in sequence")},
      {policy.without("alpha").map(), err("missing field `alpha`")},
      {policy.without("audit_sample").map(), err("missing field `audit_sample`")},
      {policy.with("alpha", ur("03", "02")).map(), kNumerator},
      {policy.with("epsilon", ur("00", "00")).map(), kNonZero},
      {policy.with("delta", ur("00", "cf000000e8d4a51001")).map(),
       err("unit rational denominator exceeds 1000000000000")},
      {policy.with("audit_sample", a({"01", "01"})).map(), policy.with("audit_sample", ur("01", "01")).map()},
      {policy.with("tenant_public_features", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {policy.with("n_min", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {policy.with("approved_commit_principals", "dc0041" + repeat(s("p"), 65)).map(),
       err("collection exceeds 64 items")},
      {policy.with("approved_commit_principals", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {policy.with("min_ess", m({s("scale"), s("q32")})).map(), err("missing field `value`")},
      {m({"0c", "c0"}), err("invalid value: integer `12`, expected field index 0 <= i < 12")},
      {policy.with("extra", "c0").map(), err("unknown field `extra`, expected " + policy.names())},
      {"93010203", err("invalid type: integer `1`, expected struct UnitRationalFields")},
  });
}

// MinOutcomeFidelity is an externally tagged unit enum. It is read from a bare variant name, or
// from a single-key map whose key is a name or an index (index 1 is tool_calls) and whose value is
// nil or an empty map. A bare integer, a two-key map or a non-unit value is rejected.
TEST(StatisticalPolicy, MinOutcomeFidelity) {
  const std::string tool_calls = s("tool_calls");
  check(dc::t_min_outcome_fidelity, {
      {tool_calls, tool_calls},
      {m({tool_calls, "c0"}), tool_calls},
      {m({tool_calls, "80"}), tool_calls},
      {m({"01", "c0"}), tool_calls},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("trace_incomplete"),
       err("unknown variant `trace_incomplete`, expected one of `full_step`, `tool_calls`, `final_output`")},
      {m({s("a"), "c0", s("b"), "c0"}), err("invalid value: map, expected map with a single key")},
      {m({tool_calls, "05"}), err("invalid type: integer `5`, expected unit")},
  });
}

// An optional policy is written as nil when absent, and as the full policy map otherwise.
TEST(StatisticalPolicy, AbsentPolicyIsNil) {
  check(dc::t_opt_statistical_policy, {{"c0", "c0"}, {policy.map(), policy.map()}});
}

// ---- statistical inputs

const std::string dep = m({s("component_id"), s("fs"), s("kind"), s("schema"), s("definition_digest"), s("d")});
// Inline matrices are tagged by "matrix" and carry candidate ids, feature names, a scale and
// signed values. Here the values are 1 and 0xff = -1.
const std::string inline_matrix = m({s("matrix"), s("inline"), s("candidate_ids"), a({s("a"), s("b")}),
                                     s("feature_names"), a({s("f")}), s("scale"), s("pico"),
                                     s("values"), a({"01", "ff"})});
// A blob reference carries a digest, a length of 0x0400 = 1024, 2 rows and 3 columns. It is the
// matrix used wherever only required inputs are given.
const std::string blob_matrix = m({s("matrix"), s("blob"), s("sha256"), s("h"), s("length"), "cd0400",
                                   s("rows"), "02", s("columns"), "03"});
// The Inputs test shows that a shortlist holding only now_ms reads with the other two fields as
// nil, and is written with all three keys.
const std::string shortlist = m({s("ann_recall_mode"), s("exact"), s("now_ms"), "07",
                                 s("embedder_model_digest"), s("e")});
// A belief slice at time 5 with values 1 and 0xfe = -2. It serves both as the one accepted slice
// and as the item repeated past the cap of 8.
const std::string slice = m({s("as_of_ms"), "05", s("values"), a({"01", "fe"})});

const Entries inputs{{
    {"feature_schema", dep},
    {"head", dep},
    {"policy", m({s("policy"), s("default")})},
    {"policy_digest", s("pd")},
    {"params", a({m({s("name"), s("k"), s("value"), m({s("type"), s("int"), s("value"), "03"})})})},
    {"classification_rules", s("r")},
    {"feature_matrix", inline_matrix},
    {"shortlist", shortlist},
    {"exploration", exploration.map()},
    {"belief_slices", a({slice})},
}};

// StatisticalInputs has ten fields. Five are required: feature_schema, policy, policy_digest,
// feature_matrix and shortlist. head, params, classification_rules and exploration are written as
// nil or an empty array when missing. belief_slices is left out of the written map when it is
// empty, which is why only nine entries come back. Caps: 64 params, 8 slices, 2048 values per
// slice.
TEST(StatisticalInputs, Fields) {
  const std::string full = inputs.map();
  // When several required fields are missing, the error names the one declared first. Dropping
  // feature_schema and policy together reports feature_schema.
  const Entries required_only{{{"feature_schema", dep}, {"policy", m({s("policy"), s("default")})},
                               {"policy_digest", s("pd")}, {"feature_matrix", blob_matrix},
                               {"shortlist", shortlist}}};
  // The nine-entry written form for the required-only input; belief_slices has no key here.
  const Entries defaults{{{"feature_schema", dep}, {"head", "c0"}, {"policy", m({s("policy"), s("default")})},
                          {"policy_digest", s("pd")}, {"params", "90"}, {"classification_rules", "c0"},
                          {"feature_matrix", blob_matrix}, {"shortlist", shortlist}, {"exploration", "c0"}}};
  // Without belief_slices the sequence form has nine values. The case with eight values shows that
  // exploration, the last optional field before it, then reads as nil, while seven values fail.
  const Entries no_slices = inputs.without("belief_slices");
  // keyed("policy_digest", "03") expects the field at index 3 to be accepted by number. The
  // extra-key error lists every field name in declaration order.
  check(dc::t_statistical_inputs, {
      {full, full},
      {inputs.seq(), full},
      {inputs.reversed().map(), full},
      {inputs.by_index(), full},
      // Only the five required fields: nine entries written, no belief slices.
      {required_only.map(), defaults.map()},
      {defaults.with("belief_slices", "90").map(), defaults.map()},
      {defaults.with("head", dep).with("belief_slices", a({slice})).map(),
       defaults.with("head", dep).with("belief_slices", a({slice})).map()},
      {no_slices.seq(), no_slices.map()},
      {header_seq(inputs, 8), no_slices.with("exploration", "c0").map()},
      {header_seq(inputs, 7), err("invalid length 7, expected struct StatisticalInputs with 10 elements")},
      {inputs.seq_plus("c0", 1), err("invalid length 11, expected 10 elements in sequence")},
      {required_only.without("feature_schema").without("policy").map(), err("missing field `feature_schema`")},
      {required_only.without("policy").map(), err("missing field `policy`")},
      {m({s("policy"), m({s("policy"), s("default")}), s("policy"), m({s("policy"), s("default")})}),
       err("duplicate field `policy`")},
      {inputs.keyed("policy_digest", "03"), full},
      {m({"0a", "c0"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {inputs.with("extra", "c0").map(), err("unknown field `extra`, expected " + inputs.names())},
      {inputs.with("params", "dc0041" + repeat("c0", 65)).map(), err("collection exceeds 64 items")},
      {inputs.with("belief_slices", "99" + repeat(slice, 9)).map(), err("collection exceeds 8 items")},
      {inputs.with("belief_slices", a({m({s("as_of_ms"), "05", s("values"), "dc0801" + repeat("00", 2049)})})).map(),
       err("collection exceeds 2048 items")},
      {inputs.with("shortlist", m({s("now_ms"), "07"})).map(),
       inputs.with("shortlist", m({s("ann_recall_mode"), "c0", s("now_ms"), "07", s("embedder_model_digest"), "c0"}))
           .map()},
      {inputs.with("policy_digest", "c0").map(), err("invalid type: unit value, expected a string")},
      {"c0", err("invalid type: unit value, expected struct StatisticalInputs")},
  });
}

// The tag key may come after the fields. In the case where "matrix" comes last with index 1, the
// input is read as blob. The sequence form starts with the tag name. rows is a u32, so 0xffffffff
// is kept and 4294967296 fails. length is a u64, so -1 and the float 2.5 are rejected.
TEST(StatisticalInputs, FeatureMatrix) {
  check(dc::t_feature_matrix_ref, {
      {inline_matrix, inline_matrix},
      {blob_matrix, blob_matrix},
      {a({s("blob"), s("h"), "cd0400", "02", "03"}), blob_matrix},
      {m({s("sha256"), s("h"), s("length"), "cd0400", s("rows"), "02", s("columns"), "03", s("matrix"), "01"}),
       blob_matrix},
      {m({s("matrix"), s("blob")}), err("missing field `sha256`")},
      {a({s("inline")}), err("invalid length 0, expected struct variant FeatureMatrixRef::Inline with 4 elements")},
      {m({s("matrix"), s("inline"), s("candidate_ids"), "dc0041" + repeat(s("c"), 65), s("feature_names"), "90",
          s("scale"), s("q32"), s("values"), "90"}),
       err("collection exceeds 64 items")},
      {m({s("matrix"), s("blob"), s("sha256"), s("h"), s("length"), "00", s("rows"), "ce00010000", s("columns"), "00"}),
       m({s("matrix"), s("blob"), s("sha256"), s("h"), s("length"), "00", s("rows"), "ce00010000", s("columns"), "00"})},
  });
  // Builds a blob reference that varies only length and rows, so each case tests one integer
  // bound. columns is fixed at 0.
  const auto blob = [](const std::string& length, const std::string& rows) {
    return m({s("matrix"), s("blob"), s("sha256"), s("not hex"), s("length"), length, s("rows"), rows,
              s("columns"), "00"});
  };
  // Builds an inline matrix with empty ids and names that varies only values, to test the i64
  // bounds and the 2048-value cap.
  const auto inline_values = [](const std::string& values) {
    return m({s("matrix"), s("inline"), s("candidate_ids"), "90", s("feature_names"), "90", s("scale"), s("q32"),
              s("values"), values});
  };
  // The i64 maximum given as a signed int64 (d3) is written in unsigned form (cf), which shows
  // that non-negative values are written in the unsigned encoding. The i64 minimum stays signed.
  // 2^63 in unsigned form is out of range. Feature names are capped at 32.
  check(dc::t_feature_matrix_ref, {
      {blob("00", "ceffffffff"), blob("00", "ceffffffff")},
      {blob("00", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {blob("ff", "00"), err("invalid value: integer `-1`, expected u64")},
      {blob("cb4004000000000000", "00"), err("invalid type: floating point `2.5`, expected u64")},
      {inline_values("90"), inline_values("90")},
      {inline_values(a({"d37fffffffffffffff", "d38000000000000000"})),
       inline_values(a({"cf7fffffffffffffff", "d38000000000000000"}))},
      {inline_values(a({"cf8000000000000000"})), err("invalid value: integer `9223372036854775808`, expected i64")},
      {inline_values("dc0801" + repeat("00", 2049)), err("collection exceeds 2048 items")},
      {m({s("matrix"), s("inline"), s("candidate_ids"), "90", s("feature_names"), "dc0021" + repeat(s("f"), 33),
          s("scale"), s("q32"), s("values"), "90"}),
       err("collection exceeds 32 items")},
      {a({s("inline"), a({s("a"), s("b"), s("c")}), a({s("f"), s("g")}), s("pico"), a({"01", "02", "03", "04", "05"})}),
       m({s("matrix"), s("inline"), s("candidate_ids"), a({s("a"), s("b"), s("c")}), s("feature_names"),
          a({s("f"), s("g")}), s("scale"), s("pico"), s("values"), a({"01", "02", "03", "04", "05"})})},
      {m({s("matrix"), s("dense")}), err("unknown variant `dense`, expected `inline` or `blob`")},
      {m({s("matrix"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("matrix"), s("inline"), s("rows"), "00"}),
       err("unknown field `rows`, expected one of `candidate_ids`, `feature_names`, `scale`, `values`")},
      {"90", err("missing field `matrix`")},
      {"c0", err("invalid type: unit value, expected internally tagged enum FeatureMatrixRef")},
  });
}

// ---- the statistical decision record

const std::string question = m({s("question_id"), s("q"), s("kind"), s("connector_event_triage"),
                                s("safety"), s("write_back")});
// One belief point: time 5 and one probability of 3 on the pico scale. with_belief uses it to make
// the record carry the optional belief key.
const std::string belief_point = m({s("as_of_ms"), "05", s("probabilities"),
                                    a({m({s("scale"), s("pico"), s("value"), "03"})})});
// The outcome is tagged by "outcome"; here the chosen option "a" is explored with propensity 1/20.
const std::string explored = m({s("outcome"), s("explored"), s("option_id"), s("a"), s("propensity"), one_in_twenty});

const Entries record{{
    {"schema_version", "01"},
    {"record_id", s("r")},
    {"tenant_id", s("t")},
    {"caller_principal", s("p")},
    {"created_at_ms", "cd0400"},
    {"question", question},
    {"candidate_source", m({s("source"), s("declared"), s("options_digest"), s("o")})},
    {"inputs", inputs.without("belief_slices").map()},
    {"inputs_digest", s("i")},
    {"resolution_kind", s("statistical")},
    {"evidence_class", s("observation")},
    {"trace_fidelity", m({s("fidelity"), s("full_step")})},
    {"premises", "90"},
    {"outcome", explored},
    {"calibration", "c0"},
    {"explanation", "c0"},
    {"audit", "c0"},
    {"logging_propensities", "90"},
    {"nl_binding", "c0"},
    {"synthetic_evidence", "c2"},
    {"record_digest", s("d")},
}};
// The same record with one belief point, in declaration order (22 entries).
const Entries with_belief{[] {
  // The record's 21 entries plus belief give 22. The 0-based field indices then run from
  // schema_version at 0 to record_digest at 21, with belief at 19.
  Entries e;
  for (const auto& kv : record.items) {
    // belief goes in just before synthetic_evidence, so the entries stay in declaration order. The
    // seq and by_index forms, and the expected written map, depend on that position.
    if (kv.first == "synthetic_evidence") e.items.emplace_back("belief", a({belief_point}));
    e.items.push_back(kv);
  }
  return e;
}()};

// In sequence form, the reported length is the index of the first required field that is missing.
// With 21 values, record_digest at index 21 is missing. With 14 to 20 values, the optional fields
// default, but synthetic_evidence at index 20 is missing, so 20 is reported. With 13 values,
// outcome at index 13 is missing.
TEST(StatisticalDecisionRecord, Forms) {
  const std::string r = record.map();
  // Leaving out these five optional keys leaves the 16 required ones. This input reads back to the
  // same written form as the full record.
  const Entries required_only = record.without("calibration").without("explanation").without("audit")
                                    .without("logging_propensities").without("nl_binding");
  // Two propensities, 1/20 and 0/1. With these the written array is no longer empty and is kept as
  // given.
  const Entries propensities = record.with("logging_propensities", a({one_in_twenty, ur("00", "01")}));
  // Key 0x15 = 21 selects record_digest, whether written as a fixint or as a uint8 (cc15). 0x16 =
  // 22 is out of range. belief may be empty but not nil, while calibration may be nil.
  // schema_version is a u16: 0xffff is kept, and 65536 and -1 fail. premises is capped at 1024
  // (array32 header), propensities at 64 and belief at 8.
  check(dc::t_statistical_decision_record, {
      {r, r},
      {record.reversed().map(), r},
      {with_belief.by_index(), with_belief.map()},
      {with_belief.map(), with_belief.map()},
      {with_belief.seq(), with_belief.map()},
      // The 16 required keys alone: the optional parts nil, the propensities an
      // empty array, no belief key (21 entries).
      {required_only.map(), r},
      {record.with("belief", "90").map(), r},
      {propensities.map(), propensities.map()},
      {record.keyed("record_digest", "15"), r},
      {record.keyed("record_digest", "cc15"), r},
      {record.keyed("record_digest", "16"), err("invalid value: integer `22`, expected field index 0 <= i < 22")},
      {record.with("calibration", "c0").map(), r},
      {record.with("belief", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {record.with("logging_propensities", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {record.with("premises", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 1024 items")},
      {record.with("synthetic_evidence", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {record.without("record_id").without("synthetic_evidence").map(), err("missing field `record_id`")},
      {record.without("outcome").map(), err("missing field `outcome`")},
      {m({s("record_id"), s("r"), s("record_id"), s("r")}), err("duplicate field `record_id`")},
      {record.with("extra", "c0").map(), err("unknown field `extra`, expected " + with_belief.names())},
      {header_seq(with_belief, 21), err("invalid length 21, expected struct StatisticalDecisionRecord with 22 elements")},
      {header_seq(with_belief, 17), err("invalid length 20, expected struct StatisticalDecisionRecord with 22 elements")},
      {header_seq(with_belief, 14), err("invalid length 20, expected struct StatisticalDecisionRecord with 22 elements")},
      {header_seq(with_belief, 13), err("invalid length 13, expected struct StatisticalDecisionRecord with 22 elements")},
      {with_belief.seq_plus("c0", 1), err("invalid length 23, expected 22 elements in sequence")},
      {record.with("premises", "dd00000401" + repeat("c0", 1025)).map(), err("collection exceeds 1024 items")},
      {record.with("logging_propensities", "dc0041" + repeat(one_in_twenty, 65)).map(),
       err("collection exceeds 64 items")},
      {record.with("belief", "99" + repeat(belief_point, 9)).map(), err("collection exceeds 8 items")},
      {record.with("logging_propensities", a({ur("00", "00")})).map(), kNonZero},
      {record.with("logging_propensities", a({ur("03", "02")})).map(), kNumerator},
      {record.with("schema_version", "cdffff").map(), record.with("schema_version", "cdffff").map()},
      {record.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {record.with("schema_version", "ff").map(), err("invalid value: integer `-1`, expected u16")},
      {"c0", err("invalid type: unit value, expected struct StatisticalDecisionRecord")},
  });
}

// The written header and the fixed keys of the worked example, byte for byte.
TEST(StatisticalDecisionRecord, WrittenHeader) {
  // The header check depends on belief being absent. de0015 is a map16 header of 21 entries, and
  // with belief the header becomes de0016, 22 entries.
  const std::string r = ov::test::roundtrip(dc::t_statistical_decision_record, record.map());
  EXPECT_EQ(r.substr(0, 6), "de0015");
  // The last four written entries must be next to each other: the empty propensities array, a nil
  // nl_binding, false, then the digest. Any belief key written between them would break this
  // match.
  EXPECT_NE(r.find(s("logging_propensities") + "90" + s("nl_binding") + "c0" + s("synthetic_evidence") + "c2" +
                   s("record_digest") + s("d")),
            std::string::npos);
  const std::string rb = ov::test::roundtrip(dc::t_statistical_decision_record, with_belief.map());
  EXPECT_EQ(rb.substr(0, 6), "de0016");
  // a6 is a six-byte string header, the size of the key "belief". The match shows the key is
  // written in compact form.
  EXPECT_NE(rb.find("a6" + ov::test::compact_hex("belief")), std::string::npos);
}

// ---- questions and mode transitions: the cases not covered where their
// carriers are tested

TEST(StatisticalQuestion, EdgeCases) {
  // The expected list of all fifteen kinds in declaration order. It also marks index 15 as the
  // first out-of-range kind.
  const std::string fifteen =
      "one of `route`, `rank`, `classify`, `resolve_entity`, `schema_mapping`, `template_choice`, `retrieval_plan`, "
      "`ingestion_lane`, `enrichment_schedule`, `pre_tool_risk`, `connector_event_triage`, "
      "`connector_tool_choice`, `connector_write_back`, `tool_subset`, `harness_config`";
  // The exact bytes that the shared question must be written as. Both the map and the
  // three-element sequence forms must produce them, which fixes the header and the key order.
  const std::string example =
      "83ab7175657374696f6e5f6964a171a46b696e64b6636f6e6e6563746f725f6576656e745f747269616765a6736166657479aa"
      "77726974655f6261636b";
  // A small question used for the kind and safety variant cases. safety has five variants, so
  // index 4 reads as irreversible and index 5 fails.
  const Entries q{{{"question_id", s("q")}, {"kind", s("rank")}, {"safety", s("policy")}}};
  // kind follows the same external tagging rules as MinOutcomeFidelity: a name or an index key,
  // with a nil or empty-map value. An empty question_id is accepted and kept.
  check(dc::t_statistical_question, {
      {question, example},
      {a({s("q"), s("connector_event_triage"), s("write_back")}), example},
      {q.reversed().map(), q.map()},
      {q.with("kind", m({s("rank"), "c0"})).map(), q.map()},
      {q.with("kind", m({s("rank"), "80"})).map(), q.map()},
      {q.with("kind", m({"01", "c0"})).map(), q.map()},
      {q.with("kind", m({s("rank"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {q.with("kind", m({"0f", "c0"})).map(), err("invalid value: integer `15`, expected variant index 0 <= i < 15")},
      {q.with("kind", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {q.with("kind", "80").map(), err("invalid value: map, expected map with a single key")},
      {q.with("kind", s("Route")).map(), err("unknown variant `Route`, expected " + fifteen)},
      {q.with("safety", m({"04", "c0"})).map(), q.with("safety", s("irreversible")).map()},
      {q.with("safety", m({"05", "c0"})).map(), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {q.with("x", "c0").map(), err("unknown field `x`, expected one of `question_id`, `kind`, `safety`")},
      {q.without("kind").without("safety").map(), err("missing field `kind`")},
      {a({s("q"), s("route")}), err("invalid length 2, expected struct StatisticalQuestion with 3 elements")},
      {q.seq_plus("c0", 1), err("invalid length 4, expected 3 elements in sequence")},
      {q.with("question_id", s("")).map(), q.with("question_id", s("")).map()},
  });
}

TEST(StatisticalModeTransition, EdgeCases) {
  // 84 is a fixmap header of four entries. The expected keys are in declaration order:
  // expected_epoch, to, local_fallback, issuer_kid. The input lists them in the reverse order.
  const std::string example = "84" + s("expected_epoch") + "07" + s("to") + s("external") + s("local_fallback") +
                              s("break_glass") + s("issuer_kid") + s("k1");
  // The three required fields. local_fallback and ack are optional, and when nil they are left out
  // of the written map, as the nil local_fallback case shows.
  const Entries t{{{"expected_epoch", "00"}, {"to", s("none")}, {"issuer_kid", s("")}}};
  // When ack and local_fallback are both given, they are written between to and issuer_kid,
  // local_fallback first. The sequence form needs all five values, so four fail. to accepts an
  // external variant given as a single-key map with an empty-map value.
  check(dc::t_mode_transition, {
      {m({s("issuer_kid"), s("k1"), s("local_fallback"), s("break_glass"), s("to"), s("external"),
          s("expected_epoch"), "07"}),
       example},
      {t.map(), t.map()},
      {t.with("local_fallback", "c0").map(), t.map()},
      {t.with("ack", s("a")).with("local_fallback", s("full")).map(),
       m({s("expected_epoch"), "00", s("to"), s("none"), s("local_fallback"), s("full"), s("ack"), s("a"),
          s("issuer_kid"), s("")})},
      {t.with("to", m({s("external"), "80"})).map(), t.with("to", s("external")).map()},
      {t.with("to", "02").map(), err("invalid type: integer `2`, expected string or map")},
      {t.with("to", s("External")).map(), err("unknown variant `External`, expected one of `none`, `local`, `external`")},
      {t.without("to").without("issuer_kid").map(), err("missing field `to`")},
      {t.without("expected_epoch").without("issuer_kid").map(), err("missing field `expected_epoch`")},
      {a({"01", s("local"), "c0", "c0"}), err("invalid length 4, expected struct ModeTransition with 5 elements")},
      {t.with("expected_epoch", "ff").map(), err("invalid value: integer `-1`, expected u64")},
  });
}

// ---- labelled items

const std::string evaluation = m({s("evaluation_id"), s("e"), s("class"), s("observation"), s("producer"), s("p"),
                                  s("selected_agent"), s("g"), s("lease_holder"), s("l"),
                                  s("fidelity"), s("final_output"), s("success"), "c0"});
// A gold label carries the acceptable options and the source. Sources are limited to human,
// synthetic_construction and llm_resolved.
const std::string gold = m({s("label"), s("gold"), s("acceptable"), a({s("a")}), s("source"), s("human")});
// A logged label needs its propensities as well as the executed option. pinned is c3, which is
// true. The evaluation is a nested record whose success is nil.
const std::string logged = m({s("label"), s("logged"), s("executed"), s("a"),
                              s("logging_propensities"), a({one_in_twenty}), s("propensity_source"), s("head_mass"),
                              s("pinned"), "c3", s("commit_principal"), s("c"), s("evaluation"), evaluation});
// Seven fields, the last of which, audit_inclusion, is optional. A six-value sequence reads with
// it as nil and is written as the full map.
const Entries item{{
    {"item_id", s("i")},
    {"recorded_at_ms", "cd0400"},
    {"class_key", s("k")},
    {"candidate_ids", a({s("a"), s("b")})},
    {"features", a({"01", "fe"})},
    {"label", gold},
    {"audit_inclusion", "c0"},
}};

// Labels read in sequence form too, in the order tag, acceptable, source. audit_inclusion is a
// unit rational, so 1/2 is kept and 2/1 fails. candidate_ids is capped at 64.
TEST(StatisticalLabelledItem, Forms) {
  // Empty candidate and feature lists, and an empty acceptable list, are accepted and written back
  // unchanged.
  const Entries empty_lists = item.with("candidate_ids", "90").with("features", "90")
                                  .with("label", m({s("label"), s("gold"), s("acceptable"), "90", s("source"),
                                                    s("llm_resolved")}));
  check(dc::t_labelled_item, {
      {item.map(), item.map()},
      {item.with("label", logged).map(), item.with("label", logged).map()},
      {item.with("audit_inclusion", ur("01", "02")).map(), item.with("audit_inclusion", ur("01", "02")).map()},
      {empty_lists.map(), empty_lists.map()},
      {header_seq(item, 6), item.map()},
      {item.with("label", a({s("gold"), a({s("a")}), s("human")})).map(), item.map()},
      {item.with("label", m({s("label"), s("logged"), s("executed"), s("a")})).map(),
       err("missing field `logging_propensities`")},
      {item.with("label", m({s("label"), s("gold"), s("acceptable"), a({s("a")}), s("source"), s("model")})).map(),
       err("unknown variant `model`, expected one of `human`, `synthetic_construction`, `llm_resolved`")},
      {item.with("candidate_ids", "dc0041" + repeat(s("c"), 65)).map(), err("collection exceeds 64 items")},
      {item.with("audit_inclusion", ur("02", "01")).map(), kNumerator},
  });
}

}  // namespace
