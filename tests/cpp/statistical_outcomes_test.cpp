// The small records of statistical decisions: risk and calibration statements,
// audit draws, trial logs, stop rules, direction maps, linear explanations,
// statistical outcomes, outcome aggregation requests with the attribution
// choices, and evaluation modes with replay specifications. Each case is read
// from hand-written MessagePack and written back in the one canonical (map) form.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace d = ov::protocol::decision;

// A unit rational n/d in map form and in sequence form (small integers only).
std::string fixint(unsigned v) {
  // Returns v as two hex digits, high nibble first. For values below 128 these digits are exactly
  // a MessagePack positive fixint, which is how the tests use them for small counts and rational
  // parts.
  static const char* digits = "0123456789abcdef";
  return std::string(1, digits[v / 16]) + digits[v % 16];
}
// ur builds a unit rational in map form, numerator first; ur_seq builds the same pair as a
// two-element array, the sequence form the reader also accepts. For example, ur(1, 10) is the map
// of numerator 01 and denominator 0a.
std::string ur(unsigned n, unsigned den) { return m({s("numerator"), fixint(n), s("denominator"), fixint(den)}); }
std::string ur_seq(unsigned n, unsigned den) { return a({fixint(n), fixint(den)}); }
// Pairs a scale name with an already-encoded value; the tests use the scales q32 and pico.
std::string qv(const std::string& scale, const std::string& value) { return m({s("scale"), s(scale), s("value"), value}); }
// An array header of n entries (n < 65536) followed by the element `x` n times.
std::string many(const std::string& x, int n) {
  // Below 16 entries the header is the fixarray digit 9 followed by the count's hex digit.
  // Otherwise it is dc 00 followed by fixint's two digits, the array 16 form with a zero high
  // byte, so 33 gives dc 00 21.
  std::string h = n < 16 ? "9" + std::string(1, "0123456789abcdef"[n]) : "dc00" + fixint(static_cast<unsigned>(n));
  return h + repeat(x, n);
}

// The baseline RiskStatement, in declaration order; each case below replaces, drops, reorders or
// re-keys its entries.
const Entries kRisk{{{"method", s("learn_then_test")}, {"epsilon", ur(1, 10)}, {"delta", ur(1, 20)},
                     {"n_calibration", "cd03e8"}}};

// RiskStatement reads from a map in any order, a map keyed by index, or a four-element list, and
// always writes the map in declaration order. The method is a unit variant, named by text or by a
// one-entry map whose key is its name or index (01 gives conformal_risk_control) and whose value
// is nil. Unit rationals need a non-zero denominator and a numerator no larger than it; a negative
// fixint is refused for the u64 count.
TEST(StatisticalRisk, Statements) {
  const std::string written = kRisk.map();
  check(d::t_risk_statement, {
      {written, written},
      {kRisk.reversed().map(), written},
      {kRisk.by_index(), written},
      {a({s("learn_then_test"), ur_seq(1, 10), ur_seq(1, 20), "cd03e8"}), written},
      {kRisk.with("method", s("conformal_risk_control")).map(),
       kRisk.with("method", s("conformal_risk_control")).map()},
      {kRisk.with("method", m({"01", "c0"})).map(), kRisk.with("method", s("conformal_risk_control")).map()},
      // A method is named by text, or by a one-entry map; bare bytes are refused.
      {kRisk.with("method", ov::test::b("learn_then_test")).map(),
       err("invalid type: byte array, expected string or map")},
      {kRisk.with("method", m({ov::test::b("learn_then_test"), "c0"})).map(), written},
      {kRisk.without("delta").map(), err("missing field `delta`")},
      {kRisk.with("epsilon", ur(0, 0)).map(), err("unit rational denominator must be non-zero")},
      {kRisk.with("delta", ur(5, 4)).map(), err("unit rational numerator exceeds its denominator")},
      {kRisk.with("extra", "01").map(), err("unknown field `extra`, expected " + kRisk.names())},
      {kRisk.keyed("delta", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {a({s("learn_then_test"), ur_seq(1, 10)}), err("invalid length 2, expected struct RiskStatement with 4 elements")},
      {kRisk.with("method", s("LearnThenTest")).map(),
       err("unknown variant `LearnThenTest`, expected `learn_then_test` or `conformal_risk_control`")},
      {kRisk.with("n_calibration", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {s("x"), err("invalid type: string \"x\", expected struct RiskStatement")},
  });
}

// The baseline CalibrationStatement: method none, the three optional bounds as nil (c0),
// n_calibration 0 and synthetic false (c2).
const Entries kCalibration{{{"method", s("none")}, {"alpha", "c0"}, {"coverage_lower", "c0"},
                            {"coverage_upper", "c0"}, {"n_calibration", "00"}, {"synthetic", "c2"}}};

// alpha and the two coverage bounds may be left out of a map, and each comes back as nil. The
// method has six variants: index 04 is isotonic, 06 is out of range, and a bare integer is refused
// because an index counts only as the key of a one-entry map. none is a unit variant, so a non-nil
// body such as 01 is refused.
TEST(StatisticalCalibration, Statements) {
  const std::string written = kCalibration.map();
  // Holds only the three required fields.
  const std::string minimal = m({s("method"), s("none"), s("n_calibration"), "00", s("synthetic"), "c2"});
  check(d::t_calibration_statement, {
      // Absent bounds are written as nil: the written form always has six entries.
      {minimal, written},
      {written, written},
      {kCalibration.seq(), written},
      {kCalibration.with("alpha", ur(0, 1)).map(), kCalibration.with("alpha", ur(0, 1)).map()},
      // Lower above upper passes: the bounds are not compared.
      {kCalibration.with("coverage_lower", ur_seq(9, 10)).with("coverage_upper", ur(1, 10)).map(),
       kCalibration.with("coverage_lower", ur(9, 10)).with("coverage_upper", ur(1, 10)).map()},
      {kCalibration.with("method", m({s("isotonic"), "c0"})).map(), kCalibration.with("method", s("isotonic")).map()},
      {kCalibration.with("method", m({"04", "c0"})).map(), kCalibration.with("method", s("isotonic")).map()},
      {kCalibration.with("method", m({"06", "c0"})).map(), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {kCalibration.with("method", "80").map(), err("invalid value: map, expected map with a single key")},
      {kCalibration.with("method", "04").map(), err("invalid type: integer `4`, expected string or map")},
      {kCalibration.with("method", m({s("none"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {a({s("none"), "c0"}), err("invalid length 4, expected struct CalibrationStatement with 6 elements")},
      {kCalibration.with("synthetic", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kCalibration.with("alpha", ur(2, 1)).map(), err("unit rational numerator exceeds its denominator")},
      {kCalibration.without("synthetic").map(), err("missing field `synthetic`")},
      {kCalibration.with("beta", "c0").map(), err("unknown field `beta`, expected " + kCalibration.names())},
  });
}

// The baseline AuditDraw: inclusion probability 1/20 and sampled true (c3).
const Entries kAudit{{{"inclusion_probability", ur(1, 20)}, {"sampled", "c3"}}};

// AuditDraw reads from a map or a two-element list and checks its probability as a unit rational.
// A bare integer is not taken as a boolean.
TEST(StatisticalAudit, Draws) {
  const std::string written = kAudit.map();
  check(d::t_audit_draw, {
      {written, written},
      {a({ur_seq(1, 20), "c3"}), written},
      {kAudit.without("inclusion_probability").map(), err("missing field `inclusion_probability`")},
      {kAudit.with("sampled", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kAudit.with("inclusion_probability", ur(3, 2)).map(), err("unit rational numerator exceeds its denominator")},
      {kAudit.keyed("sampled", "02"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({ur_seq(1, 20)}), err("invalid length 1, expected struct AuditDraw with 2 elements")},
  });
  // The optional form takes nil or a full draw and writes each back unchanged.
  check(d::t_opt_audit_draw, {{"c0", "c0"}, {written, written}});
}

TEST(StatisticalAudit, ErrorBudgetSamples) {
  // requests 10, errors 20 (0x14) and window_end_ms 0. The integer fields refuse a negative fixint
  // and refuse the float 1.0 rather than converting it.
  const Entries sample{{{"requests", "0a"}, {"errors", "14"}, {"window_end_ms", "00"}}};
  check(d::t_error_budget_sample, {
      // More errors than requests pass: no relation is checked.
      {a({"0a", "14", "00"}), sample.map()},
      {a({"0a", "02"}), err("invalid length 2, expected struct ErrorBudgetSample with 3 elements")},
      {sample.with("extra", "01").map(), err("unknown field `extra`, expected " + sample.names())},
      {sample.with("requests", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {sample.with("requests", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u64")},
  });
}

TEST(StatisticalTrials, TrialLogs) {
  // searched is ce ff ff ff ff, the largest u32. One more, written as uint 64, is refused as out
  // of the u32 range.
  const Entries log{{{"declared", "00"}, {"searched", "ceffffffff"}}};
  check(d::t_trial_log, {
      {log.map(), log.map()},
      {log.seq(), log.map()},
      {log.with("searched", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {a({"01", "02", "03"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("declared"), "01"}), err("missing field `searched`")},
      {a({"01"}), err("invalid length 1, expected struct TrialLog with 2 elements")},
      {log.with("declared", "ff").map(), err("invalid value: integer `-1`, expected u32")},
  });
}

// Direction maps are read only from maps, and their values are i8. So cc 80 (uint 8 of 128) is out
// of range, and a float is refused rather than truncated.
TEST(StatisticalTrials, DirectionMaps) {
  check(d::t_direction_map, {
      // A repeated key keeps its place and takes the later value; keys come out in byte order.
      {m({s("b"), "01", s("a"), "ff", s("b"), "fe"}), m({s("a"), "ff", s("b"), "fe"})},
      {"80", "80"},
      {m({s("a"), "cc80"}), err("invalid value: integer `128`, expected i8")},
      {m({s("a"), "cb3ff0000000000000"}), err("invalid type: floating point `1.0`, expected i8")},
      {a({}), err("invalid type: sequence, expected a map")},
  });
}

// The baseline LinearExplanation: option o with no contributions.
const Entries kExplanation{{{"option_id", s("o")}, {"contributions", a({})}}};

// contributions is a list of scaled quantities capped at 32. Exactly 32 copies of q32 7 pass and
// 33 fail. In the list form each contribution may be a [scale, value] pair, which comes back as a
// map.
TEST(StatisticalExplanation, LinearExplanations) {
  const std::string q32_7 = qv("q32", "07");
  check(d::t_linear_explanation, {
      {kExplanation.map(), kExplanation.map()},
      {a({s("o"), a({a({s("q32"), "fb"})})}), kExplanation.with("contributions", a({qv("q32", "fb")})).map()},
      {kExplanation.with("contributions", many(q32_7, 32)).map(),
       kExplanation.with("contributions", many(q32_7, 32)).map()},
      // The cap is checked by count before any element is read.
      {kExplanation.with("contributions", many("c0", 33)).map(), err("collection exceeds 32 items")},
      {kExplanation.without("option_id").map(), err("missing field `option_id`")},
      {kExplanation.without("contributions").map(), err("missing field `contributions`")},
      {kExplanation.with("weight", "01").map(), err("unknown field `weight`, expected `option_id` or `contributions`")},
      {kExplanation.with("contributions", m({s("a"), "01"})).map(),
       err("invalid type: map, expected an array containing at most 32 items")},
      {kExplanation.keyed("contributions", "02"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("o"), a({}), "01"}), err("invalid length 3, expected 2 elements in sequence")},
  });
  // An absent explanation is nil, never left out.
  check(d::t_opt_linear_explanation, {{"c0", "c0"}, {kExplanation.map(), kExplanation.map()}});
}

}  // namespace

namespace {

// A window from_ms 0 to to_ms 10. kAggregate leaves question_id as nil and has no attribution.
const std::string kWindow = m({s("from_ms"), "00", s("to_ms"), "0a"});
const Entries kAggregate{{{"tenant_id", s("t")}, {"question_id", "c0"}, {"window", kWindow}}};
// An attribution request with a graph digest and the additive method. The list form [g, additive]
// reads to the same value.
const std::string kSlate = m({s("graph_digest"), s("g"), s("method"), s("additive")});

// OutcomeAggregateRequest has four fields. question_id is optional but always written, as nil when
// absent; attribution is written only when present, and nil counts as absent. A list of three or
// four elements is accepted and five is refused. The attribution method is shapley or additive, a
// unit variant given as text or as a one-entry map with a nil body. A uint 16 key is refused as a
// field identifier.
TEST(StatisticalAggregation, OutcomeAggregateRequests) {
  const std::string written = kAggregate.map();
  const std::string with_slate = kAggregate.with("attribution", kSlate).map();
  check(d::t_outcome_aggregate_request, {
      // The question is written as nil; an absent attribution is left out.
      {m({s("tenant_id"), s("t"), s("window"), kWindow}), written},
      {kAggregate.with("attribution", "c0").map(), written},
      {with_slate, with_slate},
      {a({s("t"), "c0", a({"00", "0a"}), a({s("g"), s("additive")})}), with_slate},
      {a({s("t"), "c0", a({"00", "0a"})}), written},
      {a({s("t"), s("q"), kWindow}), kAggregate.with("question_id", s("q")).map()},
      // The window is required whether the sequence holds one value or two.
      {a({s("t")}), err("invalid length 2, expected struct OutcomeAggregateRequest with 4 elements")},
      {a({s("t"), s("q")}), err("invalid length 2, expected struct OutcomeAggregateRequest with 4 elements")},
      {a({}), err("invalid length 0, expected struct OutcomeAggregateRequest with 4 elements")},
      {a({s("t"), "c0", kWindow, "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {kAggregate.with("limit", "03").map(),
       err("unknown field `limit`, expected one of `tenant_id`, `question_id`, `window`, `attribution`")},
      {m({s("window"), kWindow}), err("missing field `tenant_id`")},
      {m({s("tenant_id"), s("t")}), err("missing field `window`")},
      {kAggregate.keyed("window", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kAggregate.keyed("window", "cd0002"), err("invalid type: integer `2`, expected field identifier")},
      {kAggregate.with("attribution", m({s("graph_digest"), s("g"), s("method"), m({s("shapley"), "c0"})})).map(),
       kAggregate.with("attribution", m({s("graph_digest"), s("g"), s("method"), s("shapley")})).map()},
      {kAggregate.with("attribution", m({s("graph_digest"), s("g"), s("method"), s("Shapley")})).map(),
       err("unknown variant `Shapley`, expected `shapley` or `additive`")},
      {kAggregate.with("attribution", m({s("graph_digest"), s("g"), s("method"), m({s("additive"), "01"})})).map(),
       err("invalid type: integer `1`, expected unit")},
      {kAggregate.with("attribution", a({s("g")})).map(),
       err("invalid length 1, expected struct SlateAttributionRequest with 2 elements")},
      {kAggregate.with("attribution", m({s("method"), s("additive")})).map(), err("missing field `graph_digest`")},
      {s("t"), err("invalid type: string \"t\", expected struct OutcomeAggregateRequest")},
  });
}

}  // namespace

namespace {

// Baselines for each StatisticalOutcome variant, each map opening with its outcome tag. kActed
// nests the written RiskStatement, so its risk entry is read under the risk rules.
const std::string kRiskWritten = kRisk.map();
const Entries kExplored{{{"outcome", s("explored")}, {"option_id", s("o")}, {"propensity", ur(1, 4)}}};
const Entries kActed{{{"outcome", s("acted")}, {"option_id", s("o")}, {"propensity", ur(1, 2)},
                      {"prediction_set", a({s("o"), s("p")})}, {"risk", kRiskWritten}}};
const std::string kScore = m({s("option_id"), s("o"), s("score"), qv("q32", "07"), s("probability"), "c0"});
const Entries kAdvisory{{{"outcome", s("advisory")}, {"scores", a({kScore})}, {"calibrated", "c2"}}};
const Entries kAbstained{{{"outcome", s("abstained")}, {"reasons", a({})}}};
// A reason record whose only entry is its reason tag.
const std::string kConfidence = m({s("reason"), s("insufficient_confidence")});

// StatisticalOutcome is internally tagged by outcome. The tag may be text, the name's bytes, or an
// index (01 is explored, also accepted in uint 64 form), and the other fields may be keyed by name
// or by index within the variant (cc 00 is index 0, option_id). The list form starts with the tag,
// followed by the variant's fields in order. Every form writes back as the map with the tag first.
TEST(StatisticalOutcomes, Variants) {
  const std::string explored = kExplored.map();
  check(d::t_statistical_outcome, {
      {explored, explored},
      // The tag may stand anywhere in the map, and may be given by its index.
      {kExplored.without("outcome").with("outcome", s("explored")).map(), explored},
      {kExplored.with("outcome", "01").map(), explored},
      {kExplored.with("outcome", "cf0000000000000001").map(), explored},
      {kExplored.with("outcome", ov::test::b("explored")).map(), explored},
      {kExplored.keyed("option_id", "cc00"), explored},
      {a({s("explored"), s("o"), ur_seq(1, 4)}), explored},
      {kActed.map(), kActed.map()},
      {a({s("acted"), s("o"), ur_seq(1, 2), a({s("o"), s("p")}), kRisk.seq()}), kActed.map()},
      {kAdvisory.map(), kAdvisory.map()},
      {kAbstained.map(), kAbstained.map()},
      {a({s("abstained"), a({kConfidence})}), kAbstained.with("reasons", a({kConfidence})).map()},
      // The option need not belong to the prediction set.
      {kActed.with("prediction_set", a({})).map(), kActed.with("prediction_set", a({})).map()},
  });
}

// propensity must be a unit rational whose denominator is at most 10^12, so 4/4 passes and one
// over the limit fails. prediction_set, scores and reasons each hold at most 64 items. Elements
// that are plain nil still give the cap error, so the count is checked before any element is read.
TEST(StatisticalOutcomes, Refusals) {
  check(d::t_statistical_outcome, {
      {a({s("acted"), s("o"), ur_seq(1, 2)}),
       err("invalid length 2, expected struct variant StatisticalOutcome::Acted with 4 elements")},
      {kExplored.without("outcome").map(), err("missing field `outcome`")},
      {m({s("outcome"), s("explored"), s("outcome"), s("explored"), s("option_id"), s("o"), s("propensity"), ur(1, 4)}),
       err("duplicate field `outcome`")},
      {kExplored.with("outcome", "04").map(), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      // Only the fixint, 8-bit and 64-bit unsigned forms name an index; other integer forms are refused.
      {kExplored.with("outcome", "cd0001").map(), err("invalid type: integer `1`, expected variant identifier")},
      {kExplored.with("outcome", "ff").map(), err("invalid type: integer `-1`, expected variant identifier")},
      {kExplored.keyed("option_id", "cd0000"), err("invalid type: integer `0`, expected field identifier")},
      {kExplored.with("outcome", s("Explored")).map(),
       err("unknown variant `Explored`, expected one of `acted`, `explored`, `advisory`, `abstained`")},
      {a({}), err("missing field `outcome`")},
      {s("acted"), err("invalid type: string \"acted\", expected internally tagged enum StatisticalOutcome")},
      // Unknown keys are refused, never skipped.
      {kAbstained.with("note", "01").map(), err("unknown field `note`, expected `reasons`")},
      {kExplored.with("propensity", ur(5, 4)).map(), err("unit rational numerator exceeds its denominator")},
      {kExplored.with("propensity", ur(4, 4)).map(), kExplored.with("propensity", ur(4, 4)).map()},
      {kExplored.with("propensity", m({s("numerator"), "00", s("denominator"), "cf000000e8d4a51000"})).map(),
       kExplored.with("propensity", m({s("numerator"), "00", s("denominator"), "cf000000e8d4a51000"})).map()},
      {kExplored.with("propensity", m({s("numerator"), "00", s("denominator"), "cf000000e8d4a51001"})).map(),
       err("unit rational denominator exceeds 1000000000000")},
      {kExplored.without("propensity").map(), err("missing field `propensity`")},
      {kExplored.keyed("propensity", "02"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {kActed.with("prediction_set", many(s("o"), 65)).map(), err("collection exceeds 64 items")},
      {kActed.with("prediction_set", many(s("o"), 64)).map(), kActed.with("prediction_set", many(s("o"), 64)).map()},
      {kActed.with("prediction_set", many("c0", 65)).map(), err("collection exceeds 64 items")},
      {kAdvisory.with("calibrated", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kAdvisory.with("scores", many("c0", 65)).map(), err("collection exceeds 64 items")},
      {kAbstained.with("reasons", many("c0", 65)).map(), err("collection exceeds 64 items")},
      {kActed.with("risk", kRisk.without("delta").map()).map(), err("missing field `delta`")},
  });
}

}  // namespace

namespace {

// kFolds is a walk-forward split of five integers, kBudget a pico-scaled cap with the proportional
// rule, and kTrials a trial log of 3 declared and 7 searched. kSpec combines them, with refit,
// incumbent and supersedes as nil.
const std::string kFolds = m({s("train"), "0a", s("test"), "02", s("step"), "01", s("purge"), "00", s("embargo"), "00"});
const std::string kBudget = m({s("cap"), qv("pico", "05"), s("rule"), s("proportional")});
const std::string kTrials = m({s("declared"), "03", s("searched"), "07"});
const Entries kSpec{{{"folds", kFolds}, {"budget", kBudget}, {"env", s("policy_independent")}, {"refit", "c0"},
                     {"trials", kTrials}, {"incumbent", "c0"}, {"supersedes", "c0"}}};
// A draft-artifact candidate. Its sha256 is plain text here: the case below writes ABC back
// unchanged, with no hex check.
const std::string kDraft = m({s("candidate"), s("draft_artifact"), s("sha256"), s("ABC"), s("length"), "03"});
// A refit names its head kind and an optimiser record of max_iterations, tolerance and seed.
const std::string kRefit = m({s("head_kind"), s("option_attention"), s("optimiser"),
                              m({s("max_iterations"), "cd03e8", s("tolerance"), qv("q32", "01"), s("seed"), "2a"})});

// Wraps a spec in EvalMode's replay variant, with the mode tag first.
std::string replay(const std::string& spec) { return m({s("mode"), s("replay"), s("spec"), spec}); }

// EvalMode is internally tagged by mode. off_policy has no fields, so in a map it drops any other
// keys, and in a list it takes no further elements. replay needs spec and refuses unknown keys,
// and nil is not accepted as a spec. A five-element spec list whose last two optional fields are
// left out reads to the same spec, with the missing entries written as nil.
TEST(StatisticalReplay, EvalModes) {
  const std::string off = m({s("mode"), s("off_policy")});
  const std::string spec = kSpec.map();
  const std::string full = kSpec.with("env", s("policy_dependent")).with("refit", kRefit).with("incumbent", kDraft)
                               .with("supersedes", s("r1")).map();
  check(d::t_eval_mode, {
      {off, off},
      {a({s("off_policy")}), off},
      // Absent optional values of a replay specification are written as nil: always seven entries.
      {replay(m({s("folds"), kFolds, s("budget"), kBudget, s("env"), s("policy_independent"), s("trials"), kTrials})),
       replay(spec)},
      {replay(full), replay(full)},
      {a({s("replay"), a({a({"0a", "02", "01", "00", "00"}), a({a({s("pico"), "05"}), s("proportional")}),
                          s("policy_independent"), "c0", a({"03", "07"})})}),
       replay(spec)},
      {m({s("mode"), s("off_policy"), s("spec"), spec, s("x"), "01"}), off},
      {a({s("off_policy"), spec}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("mode"), s("replay")}), err("missing field `spec`")},
      {m({s("mode"), s("replay"), s("spec"), spec, s("x"), "01"}), err("unknown field `x`, expected `spec`")},
      {m({s("mode"), s("replay"), s("spec"), "c0"}), err("invalid type: unit value, expected struct ReplaySpec")},
      {"80", err("missing field `mode`")},
  });
}

// env is a unit variant given as text or as a one-entry map whose body is nil or an empty map; a
// non-unit body, an empty map or a bare integer is refused. The budget rule has one variant,
// proportional, which index 00 also names. The nested trials and folds keep their own field and
// length checks.
TEST(StatisticalReplay, Specs) {
  const std::string spec = kSpec.map();
  check(d::t_replay_spec, {
      {spec, spec},
      {a({kFolds, kBudget, s("policy_independent")}),
       err("invalid length 4, expected struct ReplaySpec with 7 elements")},
      {m({s("budget"), kBudget, s("env"), s("policy_independent")}), err("missing field `folds`")},
      {m({s("env"), s("policy_independent"), s("env"), s("policy_dependent")}), err("duplicate field `env`")},
      {kSpec.with("env", m({s("policy_dependent"), "80"})).map(), kSpec.with("env", s("policy_dependent")).map()},
      {kSpec.with("env", m({s("policy_dependent"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kSpec.with("env", "80").map(), err("invalid value: map, expected map with a single key")},
      {kSpec.with("env", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kSpec.with("budget", m({s("cap"), qv("pico", "05"), s("rule"), m({"00", "c0"})})).map(), spec},
      {kSpec.with("budget", m({s("cap"), qv("pico", "05"), s("rule"), s("even")})).map(),
       err("unknown variant `even`, expected `proportional`")},
      {kSpec.with("trials", m({s("declared"), "03"})).map(), err("missing field `searched`")},
      {kSpec.with("folds", a({"01", "02", "03", "04"})).map(),
       err("invalid length 4, expected struct WalkForward with 5 elements")},
  });
}

// EvalCandidate is tagged by candidate. published_head carries a head record, and draft_artifact
// carries a sha256 text and a u64 length. The tag may follow the fields or be given as index 01
// for published_head, and the list form starts with the tag.
TEST(StatisticalReplay, Candidates) {
  const std::string head = m({s("component_id"), s("c"), s("kind"), s("model_profile"), s("definition_digest"), s("d")});
  const std::string published = m({s("candidate"), s("published_head"), s("head"), head});
  check(d::t_eval_candidate, {
      {published, published},
      {m({s("head"), head, s("candidate"), "01"}), published},
      {kDraft, kDraft},
      {m({s("sha256"), s("ABC"), s("length"), "03", s("candidate"), s("draft_artifact")}), kDraft},
      {a({s("draft_artifact"), s("ABC"), "03"}), kDraft},
      {m({s("candidate"), s("draft_artifact"), s("sha256"), s("ABC")}), err("missing field `length`")},
      {m({s("candidate"), s("draft_artifact")}), err("missing field `sha256`")},
      {m({s("candidate"), s("draft_artifact"), s("sha256"), s("x"), s("length"), "03", s("note"), "01"}),
       err("unknown field `note`, expected `sha256` or `length`")},
      {m({s("candidate"), s("draft_artifact"), s("sha256"), s("x"), s("length"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
      {"80", err("missing field `candidate`")},
      {a({}), err("missing field `candidate`")},
      {a({s("draft_artifact"), s("x")}),
       err("invalid length 1, expected struct variant EvalCandidate::DraftArtifact with 2 elements")},
      {a({s("draft_artifact"), s("x"), "03", "04"}), err("invalid length 3, expected 2 elements in sequence")},
  });
}

}  // namespace

namespace {

namespace q = ov::protocol::query;
namespace r = ov::protocol::retrieval;

// StopRule is tagged by rule and has five variants. Output always puts rule first, and index 01
// names quorum. Rules without fields drop any other keys in a map, but extra list elements are
// refused. verifier_pass's max_rounds is a u8, so cc ff (255) passes while cd 01 00 (256) and -1
// fail.
TEST(StatisticalTrials, StopRules) {
  const std::string quorum = m({s("rule"), s("quorum"), s("k"), "02", s("n"), "03"});
  check(d::t_stop_rule, {
      {m({s("n"), "03", s("rule"), s("max_rounds")}), m({s("rule"), s("max_rounds"), s("n"), "03"})},
      {a({s("quorum"), "02", "03"}), quorum},
      {a({s("quorum"), "02"}), err("invalid length 1, expected struct variant StopRule::Quorum with 2 elements")},
      {m({s("rule"), s("quorum"), s("k"), "02"}), err("missing field `n`")},
      {m({s("rule"), s("quorum"), s("k"), "02", s("n"), "03", s("x"), "01"}),
       err("unknown field `x`, expected `k` or `n`")},
      // Rules without fields drop whatever stands beside their tag.
      {m({s("rule"), s("budget"), s("x"), "01"}), m({s("rule"), s("budget")})},
      {a({s("budget")}), m({s("rule"), s("budget")})},
      {a({s("budget"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("rule"), "01", s("k"), "00", s("n"), "00"}), m({s("rule"), s("quorum"), s("k"), "00", s("n"), "00"})},
      {m({s("rule"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("rule"), s("MaxRounds")}),
       err("unknown variant `MaxRounds`, expected one of `max_rounds`, `quorum`, `verifier_pass`, `budget`, `deadline`")},
      {m({s("rule"), s("verifier_pass"), s("max_rounds"), "ccff"}),
       m({s("rule"), s("verifier_pass"), s("max_rounds"), "ccff"})},
      {m({s("rule"), s("verifier_pass"), s("max_rounds"), "cd0100"}),
       err("invalid value: integer `256`, expected u8")},
      {m({s("rule"), s("verifier_pass"), s("max_rounds"), "ff"}), err("invalid value: integer `-1`, expected u8")},
      {m({s("rule"), s("budget"), s("rule"), s("deadline")}), err("duplicate field `rule`")},
      {s("budget"), err("invalid type: string \"budget\", expected internally tagged enum StopRule")},
  });
}

// Attribution values are externally tagged. A unit variant is written as its bare name, while a
// variant with fields is a one-entry map from its name to its body. Unknown keys inside a body are
// skipped, but a map holding two variant keys is refused.
TEST(StatisticalAggregation, AttributionChoices) {
  const std::string percentile = m({s("Percentile"), m({s("p"), "5a"})});
  const std::string sampled = m({s("ShapleySampled"), m({s("samples"), "cd03e8", s("seed"), "2a"})});
  const std::string owen = m({s("Owen"), m({s("by"), s("team")})});
  check(q::t_attribution_value, {
      {s("Max"), s("Max")},
      // Keys that name no field are skipped with their values.
      {m({s("Percentile"), m({s("p"), "5a", s("q"), "01"})}), percentile},
      {m({s("Percentile"), "80"}), err("missing field `p`")},
      {s("Percentile"), err("invalid type: unit variant, expected struct variant")},
      {m({s("Percentile"), a({"5a", "01"})}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("Percentile"), m({s("p"), "cd0100"})}), err("invalid value: integer `256`, expected u8")},
      {m({s("Sum"), "c0", s("Max"), "c0"}), err("invalid value: map, expected map with a single key")},
  });
  // ShapleySampled's body may be a list or a map in any key order. Index 03 is Owen, whose
  // one-element list body gives its by field. Shapley is a unit variant and refuses a body of 01.
  check(q::t_attribution_method, {
      {m({s("ShapleySampled"), a({"cd03e8", "2a"})}), sampled},
      {m({s("ShapleySampled"), m({s("seed"), "2a", s("samples"), "cd03e8"})}), sampled},
      // A text key is always a name, never an index.
      {m({s("2"), a({"cd03e8", "2a"})}),
       err("unknown variant `2`, expected one of `Linear`, `Shapley`, `ShapleySampled`, `Owen`")},
      {m({"03", a({s("team")})}), owen},
      {owen, owen},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("Shapley"), "01"}), err("invalid type: integer `1`, expected unit")},
  });
  // A unit input given as a one-entry map with a nil body comes back as the bare name. Property's
  // list body becomes a map holding its name.
  check(q::t_attribution_input, {
      {m({s("Score"), "c0"}), s("Score")},
      {m({s("Property"), a({s("weight")})}), m({s("Property"), m({s("name"), s("weight")})})},
      {"01", err("invalid type: integer `1`, expected string or map")},
  });
}

TEST(StatisticalCalibration, CalibrationWire) {
  // interval is a pair of float64 values, level a float and evidence_count an integer. An integer
  // end point such as 01 is written back as the float 1.0, and a one-element interval fails the
  // tuple size.
  const std::string wire = m({s("interval"), a({"cb3ff0000000000000", "cb4004000000000000"}),
                              s("level"), "cb3fe0000000000000", s("evidence_count"), "03"});
  check(r::t_calibration_wire, {
      // An integer end point is taken as a float; an extra key is dropped.
      {m({s("interval"), a({"01", "cb4004000000000000"}), s("level"), "cb3fe0000000000000",
          s("evidence_count"), "03", s("x"), "01"}),
       wire},
      {m({s("interval"), a({"01"}), s("level"), "cb3fe0000000000000", s("evidence_count"), "03"}),
       err("invalid length 1, expected a tuple of size 2")},
      {a({a({"01", "02"}), "cb3fe0000000000000"}),
       err("invalid length 2, expected struct CalibrationWire with 3 elements")},
  });
}

}  // namespace
