// Decision policies and their references, the classifications of a decision
// record, decision inputs and whole decision records: read from hex MessagePack
// and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "protocol/decision/decision.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::b;
namespace dec = ov::protocol::decision;

std::string repeat(const std::string& x, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += x;
  return out;
}

const std::string kDep = m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")});
const std::string kDefault = m({s("policy"), s("default")});
const std::string kPinned = m({s("policy"), s("pinned"), s("component"), kDep});

TEST(DecisionPolicyRef, TagAndPinnedComponent) {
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
  check(dec::t_decision_policy_ref, cases);
}

TEST(DecisionPolicy, UnknownCostNames) {
  const std::string rank = s("rank_below_known");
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

const std::string kLevel = m({s("level"), s("components"), s("weight"), "05"});

TEST(DecisionPolicy, ObjectiveOrders) {
  const std::string lex = m({s("order"), s("lexicographic"), s("levels"), a({s("uncovered"), s("declared_cost")})});
  const std::string weighted = m({s("order"), s("weighted"), s("weights"), a({kLevel, kLevel, kLevel})});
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

const std::string kRational = m({s("numerator"), "01", s("denominator"), "0a"});
const std::string kStatistical =
    m({s("alpha"), kRational, s("epsilon"), kRational, s("delta"), kRational, s("n_min"), "10", s("min_support"), "05",
       s("min_ess"), m({s("scale"), s("q32"), s("value"), "07"}), s("min_outcome_fidelity"), s("tool_calls"),
       s("tenant_public_features"), "c2", s("audit_sample"), kRational, s("approved_commit_principals"),
       a({s("p")}), s("compact_after_ms"), "c0", s("drop_blob_after_ms"), "cd03e8"});
const std::string kTopology = m({s("caps"), m({s("max_width"), "04", s("max_depth"), "02", s("max_rounds"), "03",
                                                s("max_tokens"), "cd2710"}),
                                 s("token_budget_harnesses"), a({s("codex")})});

TEST(DecisionPolicy, FieldsAndOptionalPolicies) {
  const std::string full = kPolicy.with("statistical", kStatistical).with("topology", kTopology).map();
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

TEST(DecisionPolicy, AcceptedGapIsCanonicalDecimal) {
  const std::string max = "170141183460469231731687303715884105727";
  for (const std::string& ok : {std::string("0"), std::string("-3"), std::string("-5"), max,
                                std::string("-170141183460469231731687303715884105728")}) {
    const std::string in = kPolicy.with("accepted_gap", s(ok)).map();
    EXPECT_EQ(ov::test::roundtrip(dec::t_decision_policy, in),
              kPolicy.with("accepted_gap", s(ok)).with("statistical", "c0").map()) << ok;
  }
  for (const std::string& bad : {std::string("0012"), std::string("007"), std::string("+5"), std::string("-0"),
                                 std::string("1e3"), std::string(""), std::string("170141183460469231731687303715884105728")}) {
    EXPECT_EQ(ov::test::roundtrip(dec::t_decision_policy, kPolicy.with("accepted_gap", s(bad)).map()),
              err("not a canonical decimal i128: " + bad)) << bad;
  }
}

TEST(DecisionRecordClassifications, NamesOfEachSet) {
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
  check(dec::t_evidence_class, {
      {m({s("proof"), "80"}), s("proof")},
      {m({"02", "c0"}), s("claim")},
      {m({s("proof"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("statistical"), err("unknown variant `statistical`, expected one of `proof`, `observation`, `claim`")},
  });
  check(dec::t_derivation_class, {
      {s("proof"), s("proof")},
      {m({s("proof"), "c0", s("claim"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {s("claim"), err("unknown variant `claim`, expected `proof`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
  });
  check(dec::t_decision_question, {
      {s("assemble"), s("assemble")},
      {s("decide"), err("unknown variant `decide`, expected `assemble`")},
  });
}

TEST(DecisionRecordClassifications, TraceFidelity) {
  const std::string full = m({s("fidelity"), s("full_step")});
  const std::string cut = m({s("fidelity"), s("truncated"), s("dropped"), "07"});
  check(dec::t_trace_fidelity, {
      {full, full},
      {m({s("fidelity"), s("full_step"), s("dropped"), "07"}), full},
      {cut, cut},
      {a({s("truncated"), "07"}), cut},
      {m({s("fidelity"), s("truncated")}), err("missing field `dropped`")},
      {a({s("full_step"), "07"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("dropped"), "07"}), err("missing field `fidelity`")},
  });
}

}  // namespace
