// The DecisionEval operation (submit an evaluation, ask after jobs and
// receipts) and the evaluation candidates, modes and replay specifications its
// submissions carry: whole method bodies and single records, read from hex
// MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::check_methods;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::repeat;
using ov::test::s;
namespace d = ov::protocol::decision;

// A model-profile dependency, used as the head of the published-head candidate.
const std::string kDep = m({s("component_id"), s("c"), s("kind"), s("model_profile"), s("definition_digest"), s("d")});
// A draft-artifact candidate, tag `candidate` first, with its digest text and length.
const std::string kDraft = m({s("candidate"), s("draft_artifact"), s("sha256"), s("x"), s("length"), "03"});
// The off-policy mode, which is also what an omitted `mode` writes as, per the submit cases.
const std::string kOffPolicy = m({s("mode"), s("off_policy")});
const std::string kWindow = m({s("from_ms"), "01", s("to_ms"), "02"});
// A logged source, whose `question_id` is required.
const std::string kLogged = m({s("source"), s("logged"), s("question_id"), s("q")});
// All nine fields of a submit request in declaration order; `gold_set_digest` and `mode` are the
// ones that may be left out.
const Entries kSubmit{{{"tenant_id", s("t1")}, {"idempotency_key", s("k1")}, {"candidate", kDraft},
                       {"policy", m({s("policy"), s("default")})}, {"estimators", a({s("ips"), s("snips")})},
                       {"gold_set_digest", s("gd")}, {"window", kWindow}, {"source", kLogged}, {"mode", kOffPolicy}}};

// The params around an operation map, and the method body around them.
std::string eval(const std::string& op) { return method_body("DecisionEval", m({s("op"), op})); }
// An operation is internally tagged by `op`, with its request under the one field `request`.
std::string op(const std::string& name, const std::string& request) {
  return m({s("op"), s(name), s("request"), request});
}

TEST(DecisionEvalParams, Operations) {
  // The digest is carried as given, so a text that is not hex is accepted.
  const std::string receipt = m({s("tenant_id"), s("t1"), s("receipt_digest"), s("not-hex")});
  const std::string status = m({s("tenant_id"), s("t1"), s("job_id"), s("j9")});
  // A page request with an empty tenant id and nil `after`; an empty text is not refused.
  const std::string page = m({s("tenant_id"), s(""), s("after"), "c0", s("limit"), "cd0100"});
  // The submit operation wraps the full nine-field request, so the whole submission round-trips
  // through the method body.
  const std::string submit = op("submit", kSubmit.map());
  // The canonical params of a receipt request, byte for byte.
  EXPECT_EQ(eval(op("receipt", receipt)),
            method_body("DecisionEval", "81a2" "6f70" "82a2" "6f70" "a7" "72656365697074" "a7" "72657175657374"
                                        "82a9" "74656e616e745f6964" "a2" "7431" "ae" "726563656970745f646967657374"
                                        "a7" "6e6f742d686578"));
  // Operation names in index order: submit 0, status 1, receipt 2, receipts 3, timeline 4. So
  // index 3 selects `receipts` and 5 is out of range.
  const std::string five = "one of `submit`, `status`, `receipt`, `receipts`, `timeline`";
  // In the sequence form the reported length counts what follows the tag, so a lone tag reads as
  // length 0 of the variant's one element. Inside a variant, `request` may also be keyed as index
  // 0, and the outer params take `op` keyed by index 0. Any other outer key is unknown, and a
  // sequence, nil or text in place of the params map is the wrong type.
  check_methods({
      {eval(submit), eval(submit)},
      {eval(op("status", status)), eval(op("status", status))},
      {eval(op("receipt", receipt)), eval(op("receipt", receipt))},
      {eval(op("receipts", page)), eval(op("receipts", page))},
      {eval(op("timeline", page)), eval(op("timeline", page))},
      // `after` may be left out of a page request's map; it is written as nil
      {eval(op("receipts", m({s("tenant_id"), s(""), s("limit"), "cd0100"}))), eval(op("receipts", page))},
      // the request before the tag, the tag by index, the sequence form
      {eval(m({s("request"), receipt, s("op"), s("receipt")})), eval(op("receipt", receipt))},
      {eval(m({s("op"), "03", s("request"), page})), eval(op("receipts", page))},
      {eval(a({s("timeline"), page})), eval(op("timeline", page))},
      {eval(m({s("op"), s("status"), "00", status})), eval(op("status", status))},
      {eval(a({s("timeline")})), err("invalid length 0, expected struct variant DecisionEvalOp::Timeline with 1 element")},
      {eval(a({s("submit")})), err("invalid length 0, expected struct variant DecisionEvalOp::Submit with 1 element")},
      {eval(a({s("status"), status, status})), err("invalid length 2, expected 1 element in sequence")},
      {eval("90"), err("missing field `op`")},
      {eval(m({s("request"), status})), err("missing field `op`")},
      {eval(m({s("op"), s("status")})), err("missing field `request`")},
      {eval(m({s("op"), "05"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {eval(m({s("op"), "cd0001"})), err("invalid type: integer `1`, expected variant identifier")},
      {eval(m({s("op"), s("Status")})), err("unknown variant `Status`, expected " + five)},
      {eval(m({s("op"), s("status"), s("op"), s("status")})), err("duplicate field `op`")},
      {eval(m({s("op"), s("status"), s("request"), status, s("request"), status})), err("duplicate field `request`")},
      {eval(m({s("op"), s("status"), s("request"), status, s("job_id"), s("j")})),
       err("unknown field `job_id`, expected `request`")},
      {eval(m({s("op"), s("status"), "01", status})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {eval(s("status")), err("invalid type: string \"status\", expected internally tagged enum DecisionEvalOp")},
      {eval(op("status", m({s("tenant_id"), s("t1")}))), err("missing field `job_id`")},
      // the params: a map holding only "op"
      {method_body("DecisionEval", "80"), err("missing field `op`")},
      {method_body("DecisionEval", a({op("status", status)})),
       err("invalid type: sequence, expected struct variant Method::DecisionEval")},
      {method_body("DecisionEval", "c0"), err("invalid type: unit value, expected struct variant Method::DecisionEval")},
      {method_body("DecisionEval", s("x")),
       err("invalid type: string \"x\", expected struct variant Method::DecisionEval")},
      {method_body("DecisionEval", m({s("op"), op("status", status), s("x"), "01"})),
       err("unknown field `x`, expected `op`")},
      {method_body("DecisionEval", m({"01", op("status", status)})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("DecisionEval", m({"00", op("status", status)})), eval(op("status", status))},
      {method_body("DecisionEval", m({s("op"), op("status", status), s("op"), op("status", status)})),
       err("duplicate field `op`")},
  });
}

TEST(DecisionEvalParams, SubmitRequests) {
  const std::string full = kSubmit.map();
  // Canonical output when neither optional field is given: a nil digest and the off-policy mode.
  const std::string bare = kSubmit.with("gold_set_digest", "c0").map();
  // The expected list in unknown-field errors, all nine fields in declaration order.
  const std::string nine_fields = "one of `tenant_id`, `idempotency_key`, `candidate`, `policy`, `estimators`, "
                                  "`gold_set_digest`, `window`, `source`, `mode`";
  // Estimators are externally tagged unit variants in the order ips, clipped_ips, snips, switch,
  // doubly_robust. Index 0 gives ips and index 4 in 8-bit form gives doubly_robust. Repeats are
  // kept, and the cap of eight is checked before any item.
  const auto with_est = [](const std::string& list) { return kSubmit.with("estimators", list).map(); };
  // The array forms report the first required position left out. Five values skip the optional
  // `gold_set_digest` and fail at `window`, position 6; four fail at `estimators`, 4; seven fail
  // at `source`, 7. Eight values make a full request with `mode` defaulted. A key in signed 8-bit
  // form is no field identifier, and an empty array for `mode` reports its missing tag.
  check(d::t_decision_eval_request, {
      {full, full},
      {kSubmit.reversed().map(), full},
      {kSubmit.seq(), full},
      {kSubmit.by_index(), full},
      // no digest and no mode: none, and the off-policy mode
      {kSubmit.without("gold_set_digest").without("mode").map(), bare},
      {"98" + kSubmit.values(8), full},
      {"98" + kSubmit.with("gold_set_digest", "c0").values(8), bare},
      {"95" + kSubmit.values(5), err("invalid length 6, expected struct DecisionEvalRequest with 9 elements")},
      {"94" + kSubmit.values(4), err("invalid length 4, expected struct DecisionEvalRequest with 9 elements")},
      {"97" + kSubmit.values(7), err("invalid length 7, expected struct DecisionEvalRequest with 9 elements")},
      {kSubmit.seq_plus("c0", 1), err("invalid length 10, expected 9 elements in sequence")},
      {kSubmit.keyed("tenant_id", "09"), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kSubmit.keyed("tenant_id", "d000"), err("invalid type: integer `0`, expected field identifier")},
      {kSubmit.keyed("tenant_id", s("tenant")), err("unknown field `tenant`, expected " + nine_fields)},
      {m({s("tenant_id"), s("a"), s("tenant_id"), s("b")}), err("duplicate field `tenant_id`")},
      {kSubmit.without("window").without("candidate").map(), err("missing field `candidate`")},
      {kSubmit.without("source").map(), err("missing field `source`")},
      // texts are carried as given
      {kSubmit.with("tenant_id", s("")).with("gold_set_digest", s("NOT HEX")).map(),
       kSubmit.with("tenant_id", s("")).with("gold_set_digest", s("NOT HEX")).map()},
      {kSubmit.with("idempotency_key", b("k1")).map(), full},
      {kSubmit.with("gold_set_digest", "01").map(), err("invalid type: integer `1`, expected a string")},
      {s("t1"), err("invalid type: string \"t1\", expected struct DecisionEvalRequest")},
      // estimators: names, single-key maps, at most eight, repeats kept
      {with_est("90"), with_est("90")},
      {with_est(a({s("ips"), s("ips")})), with_est(a({s("ips"), s("ips")}))},
      {with_est(a({m({s("snips"), "c0"}), m({s("switch"), "80"}), m({"00", "c0"}), m({"cc04", "c0"})})),
       with_est(a({s("snips"), s("switch"), s("ips"), s("doubly_robust")}))},
      {with_est("98" + repeat(s("clipped_ips"), 8)), with_est("98" + repeat(s("clipped_ips"), 8))},
      {with_est("99" + repeat(s("ips"), 9)), err("collection exceeds 8 items")},
      {with_est("99" + repeat("01", 9)), err("collection exceeds 8 items")},
      {with_est(m({s("ips"), "c0"})), err("invalid type: map, expected an array containing at most 8 items")},
      {with_est(a({"00"})), err("invalid type: integer `0`, expected string or map")},
      {with_est(a({b("ips")})), err("invalid type: byte array, expected string or map")},
      {with_est(a({m({s("ips"), "01"})})), err("invalid type: integer `1`, expected unit")},
      {with_est(a({"80"})), err("invalid value: map, expected map with a single key")},
      {with_est(a({m({s("ips"), "c0", s("snips"), "c0"})})), err("invalid value: map, expected map with a single key")},
      {with_est(a({m({"05", "c0"})})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {with_est(a({m({"c3", "c0"})})), err("invalid type: boolean `true`, expected variant identifier")},
      {with_est(a({s("dr")})),
       err("unknown variant `dr`, expected one of `ips`, `clipped_ips`, `snips`, `switch`, `doubly_robust`")},
      // errors of the nested records pass through
      {kSubmit.with("mode", m({s("mode"), s("replay")})).map(), err("missing field `spec`")},
      {kSubmit.with("source", m({s("source"), s("logged")})).map(), err("missing field `question_id`")},
      {kSubmit.with("candidate", "80").map(), err("missing field `candidate`")},
      {kSubmit.with("mode", "90").map(), err("missing field `mode`")},
  });
}

// A scaled quantity made of a scale name and an integer value, used for budget caps and optimiser
// tolerances.
std::string qv(const std::string& scale, const std::string& value) { return m({s("scale"), s(scale), s("value"), value}); }

// The spec gives four of its seven fields, each nested record as a map.
TEST(DecisionEvalReplay, WrittenExample) {
  // Folds 100, 20, 5, 2, 1; a pico cap of 5000; policy-dependent; 3 declared and 2 searched trials.
  const std::string spec = m({s("folds"), m({s("train"), "64", s("test"), "14", s("step"), "05", s("purge"), "02",
                                             s("embargo"), "01"}),
                              s("budget"), m({s("cap"), qv("pico", "cd1388"), s("rule"), s("proportional")}),
                              s("env"), s("policy_dependent"), s("trials"), m({s("declared"), "03", s("searched"), "02"})});
  // Pinned bytes of the canonical replay mode: the tag first, then the seven spec fields in
  // declaration order, with `refit`, `incumbent` and `supersedes`, which were not given, written
  // as nil. This pins key order and integer widths, not only the round trip.
  const std::string want =
      "82a4" "6d6f6465" "a6" "7265706c6179" "a4" "73706563" "87"
      "a5" "666f6c6473" "85a5" "747261696e" "64a4" "74657374" "14a4" "73746570" "05a5" "7075726765" "02a7"
      "656d626172676f" "01"
      "a6" "627564676574" "82a3" "636170" "82a5" "7363616c65" "a4" "7069636f" "a5" "76616c7565" "cd1388"
      "a4" "72756c65" "ac" "70726f706f7274696f6e616c"
      "a3" "656e76" "b0" "706f6c6963795f646570656e64656e74"
      "a5" "7265666974" "c0"
      "a6" "747269616c73" "82a8" "6465636c61726564" "03a8" "7365617263686564" "02"
      "a9" "696e63756d62656e74" "c0"
      "aa" "73757065727365646573" "c0";
  // The tag may come after `spec` and as index 1, which names `replay`; it is still written first.
  check(d::t_eval_mode, {
      {m({s("mode"), s("replay"), s("spec"), spec}), want},
      {m({s("spec"), spec, s("mode"), "01"}), want},
  });
}

TEST(DecisionEvalReplay, CandidatesAndSpecs) {
  // The draft candidate's three entries, so cases can drop, reorder or rekey single fields.
  const Entries draft{{{"candidate", s("draft_artifact")}, {"sha256", s("x")}, {"length", "03"}}};
  // Every nested record in its sequence form: folds as five positions (train, test, step, purge,
  // embargo), budget as cap and rule, cap as scale and value, trials as declared and searched.
  const std::string spec = m({s("folds"), a({"01", "01", "01", "00", "00"}),
                              s("budget"), a({a({s("q32"), "01"}), s("proportional")}),
                              s("env"), s("policy_independent"), s("trials"), a({"00", "00"})});
  // The same spec as canonical maps, with `refit`, `incumbent` and `supersedes` written as nil.
  const std::string spec_out = m({s("folds"), m({s("train"), "01", s("test"), "01", s("step"), "01", s("purge"), "00",
                                                 s("embargo"), "00"}),
                                  s("budget"), m({s("cap"), qv("q32", "01"), s("rule"), s("proportional")}),
                                  s("env"), s("policy_independent"), s("refit"), "c0",
                                  s("trials"), m({s("declared"), "00", s("searched"), "00"}), s("incumbent"), "c0",
                                  s("supersedes"), "c0"});
  // A refit with weighted features and a one-iteration optimiser, to fill the `refit` position of
  // the seven-element sequence.
  const std::string refit = m({s("head_kind"), s("weighted_features"), s("optimiser"),
                               m({s("max_iterations"), "01", s("tolerance"), qv("pico", "00"), s("seed"), "00"})});
  // A 70-character digest is accepted unchanged, so no length or hex check applies to `sha256`.
  const std::string long_sha = s(std::string(70, 'F'));
  // Sequence lengths count only the variant's fields after the tag: two for a draft and one for a
  // published head. Index keys are numbered within the variant, so `sha256` keyed as 2 is out of
  // range. The tag has two variants, index 1 being `published_head`. The unknown-field list omits
  // the tag, and with both fields gone `sha256`, the earlier one, is named.
  check(d::t_eval_candidate, {
      {draft.map(), draft.map()},
      {draft.reversed().map(), draft.map()},
      {draft.with("sha256", long_sha).map(), draft.with("sha256", long_sha).map()},
      {a({s("draft_artifact"), s("x"), "03", "04"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("draft_artifact"), s("x")}),
       err("invalid length 1, expected struct variant EvalCandidate::DraftArtifact with 2 elements")},
      {a({s("published_head")}), err("invalid length 0, expected struct variant EvalCandidate::PublishedHead with 1 element")},
      {draft.with("length", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {draft.with("note", "01").map(), err("unknown field `note`, expected `sha256` or `length`")},
      {draft.without("length").map(), err("missing field `length`")},
      {draft.without("length").without("sha256").map(), err("missing field `sha256`")},
      {draft.keyed("sha256", "02"), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("candidate"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("candidate"), s("draft")}), err("unknown variant `draft`, expected `draft_artifact` or `published_head`")},
      {m({s("candidate"), "01", s("head"), kDep}), m({s("candidate"), s("published_head"), s("head"), kDep})},
      {"90", err("missing field `candidate`")},
      {"01", err("invalid type: integer `1`, expected internally tagged enum EvalCandidate")},
  });
  // Five values stop after `trials`, with the rest nil; seven fill every field; four stop before
  // `trials` and report length 4. Values are decoded as their keys are read, so a nil `folds`
  // fails before the unknown key after it. Nested records report their own errors: RefitSpec has
  // two fields, env two variants, and the budget rule one.
  check(d::t_replay_spec, {
      {spec, spec_out},
      // a sequence may stop after `trials`; `refit` is read from its element
      {a({a({"01", "01", "01", "00", "00"}), a({a({s("q32"), "01"}), s("proportional")}), s("policy_independent"),
          "c0", a({"00", "00"})}),
       spec_out},
      {a({a({"01", "01", "01", "00", "00"}), a({a({s("q32"), "01"}), s("proportional")}), s("policy_independent"),
          refit, a({"00", "00"}), m({s("candidate"), s("draft_artifact"), s("sha256"), s("x"), s("length"), "03"}),
          s("r0")}),
       m({s("folds"), m({s("train"), "01", s("test"), "01", s("step"), "01", s("purge"), "00", s("embargo"), "00"}),
          s("budget"), m({s("cap"), qv("q32", "01"), s("rule"), s("proportional")}),
          s("env"), s("policy_independent"), s("refit"), refit,
          s("trials"), m({s("declared"), "00", s("searched"), "00"}), s("incumbent"), draft.map(),
          s("supersedes"), s("r0")})},
      {a({a({"01", "01", "01", "00", "00"}), a({a({s("q32"), "01"}), s("proportional")}), s("policy_independent"),
          "c0"}),
       err("invalid length 4, expected struct ReplaySpec with 7 elements")},
      {"97" + repeat("c0", 7), err("invalid type: unit value, expected struct WalkForward")},
      {m({s("folds"), "c0", s("x"), "01"}), err("invalid type: unit value, expected struct WalkForward")},
      {m({s("x"), "01"}),
       err("unknown field `x`, expected one of `folds`, `budget`, `env`, `refit`, `trials`, `incumbent`, `supersedes`")},
      {m({"07", "01"}), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {m({s("refit"), m({s("head_kind"), m({s("listwise_logistic"), "c0"})})}), err("missing field `optimiser`")},
      {m({s("refit"), m({s("head_kind"), s("linear")})}),
       err("unknown variant `linear`, expected one of `weighted_features`, `listwise_logistic`, `option_attention`")},
      {m({s("refit"), a({s("weighted_features")})}), err("invalid length 1, expected struct RefitSpec with 2 elements")},
      {m({s("refit"), m({s("head_kind"), s("weighted_features"), "02", "c0"})}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("budget"), m({s("cap"), qv("pico", "01")})}), err("missing field `rule`")},
      {m({s("budget"), m({s("rule"), s("proportional"), s("x"), "01"})}), err("unknown field `x`, expected `cap` or `rule`")},
      {m({s("env"), m({"02", "c0"})}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("budget"), m({s("cap"), qv("pico", "01"), s("rule"), m({"01", "c0"})})}),
       err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {m({s("supersedes"), "01"}), err("invalid type: integer `1`, expected a string")},
  });
}

// Validation inputs: four counts, a trial count, and a performance matrix given as an array of
// rows of f64, here one row and one empty row.
const Entries kValidation{{{"n_groups", "06"}, {"n_test_groups", "02"}, {"purge_window", "01"}, {"embargo", "01"},
                           {"n_trials", "03"}, {"performance", a({a({"cb3ff0000000000000"}), "90"})}}};

TEST(DecisionValidationInputs, FormsAndValues) {
  // The full record in canonical form, the output expected for every accepted shape that keeps the
  // same values.
  const std::string full = kValidation.map();
  // The expected list in unknown-field errors, the six fields in declaration order.
  const std::string six = "one of `n_groups`, `n_test_groups`, `purge_window`, `embargo`, `n_trials`, `performance`";
  // Performance entries are decoded as f64: the integers 1 and -1 and a float32 all come out as
  // float64. The counts are u32, so 4294967296 fails. Five values stop at `performance`, position
  // 5. A key of boolean false is no field identifier.
  check(d::t_validation_inputs, {
      {full, full},
      {kValidation.reversed().map(), full},
      {kValidation.seq(), full},
      {kValidation.by_index(), full},
      // integers of any width are taken as doubles; a single stays the value it was
      {kValidation.with("performance", a({a({"01", "ff", "ca3fc00000"})})).map(),
       kValidation.with("performance", a({a({"cb3ff0000000000000", "cbbff0000000000000", "cb3ff8000000000000"})}))
           .map()},
      {kValidation.with("performance", "90").map(), kValidation.with("performance", "90").map()},
      // no relation between the counts is checked
      {kValidation.with("n_test_groups", "cd0100").map(), kValidation.with("n_test_groups", "cd0100").map()},
      {kValidation.without("embargo").map(), err("missing field `embargo`")},
      {kValidation.with("n_groups", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kValidation.with("n_groups", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kValidation.with("n_trials", s("3")).map(), err("invalid type: string \"3\", expected u32")},
      {kValidation.with("performance", a({"01"})).map(), err("invalid type: integer `1`, expected a sequence")},
      {kValidation.with("performance", a({a({s("x")})})).map(), err("invalid type: string \"x\", expected f64")},
      {kValidation.with("performance", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {"95" + kValidation.values(5), err("invalid length 5, expected struct ValidationInputs with 6 elements")},
      {kValidation.seq_plus("00", 1), err("invalid length 7, expected 6 elements in sequence")},
      {kValidation.keyed("embargo", "06"), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {kValidation.keyed("embargo", "c2"), err("invalid type: boolean `false`, expected field identifier")},
      {kValidation.keyed("embargo", s("Embargo")), err("unknown field `Embargo`, expected " + six)},
      {m({s("embargo"), "01", s("embargo"), "01"}), err("duplicate field `embargo`")},
      {"c0", err("invalid type: unit value, expected struct ValidationInputs")},
  });
}

}  // namespace
