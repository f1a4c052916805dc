// Fitting decision heads: the DecisionFit params with their fit and status
// requests, head kinds, label regimes and optimiser settings; the dataset
// sources with labelled datasets, item labels and logged outcomes; the tags of
// the cold start and of the decision-eval operation read as variant identifiers. Each case is read from hand-written
// MessagePack and written back in the one canonical form.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/method.hpp"
#include "protocol/retrieval/retrieval.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::method_body;
using ov::test::repeat;
using ov::test::s;
namespace dc = ov::protocol::decision;

// The method codec that every fit() and submit() body in this file is checked against, bound by
// reference so the tests use the object the protocol exports.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// An array of `n` copies of `item` (16 to 65535 of them).
std::string copies16(const std::string& item, std::size_t n) {
  // Eight bytes hold "dc", four hex digits and the terminator. For n = 33 the header is "dc0021",
  // then 33 copies follow. A count above 65535 would print more than four digits and no longer
  // form an array-16 header. The tests pass counts one over each cap (33, 65, 2049), so the size
  // check is what fails.
  char h[8];
  std::snprintf(h, sizeof h, "dc%04zx", n);
  // The array-16 marker is used even where a shorter header would do, so the cap is tested against
  // a header the decoder must read in full.
  return h + repeat(item, n);
}

// The map form of `e` with one more entry at its end (a repeated key, say).
std::string plus(const Entries& e, const std::string& name, const std::string& value) {
  // substr(2) drops the first byte of e's map form, which is one fixmap byte only while e has at
  // most 15 entries. The largest Entries here has nine. For kRequest the new header counts 10, the
  // nine entries follow, and the extra entry comes last. That is how a duplicate `window` or
  // `items` key is built.
  return header(true, e.items.size() + 1) + e.map().substr(2) + s(name) + value;
}
// The map form of `e` with the tag entry `key`: `tag` first.
std::string tagged(const std::string& key, const std::string& tag, const Entries& e) {
  // Same header trick as plus, but the tag pair goes first. This is the shape an internally tagged
  // enum reads, such as "label": "logged" before the LoggedOutcome fields or "matrix": "blob"
  // before the blob fields.
  return header(true, e.items.size() + 1) + s(key) + s(tag) + e.map().substr(2);
}

// Wraps params as the DecisionFit body of a method message, so every case here goes through the
// full method codec, not the params type alone.
std::string fit(const std::string& params) { return method_body("DecisionFit", params); }
// The params struct has the single field `op`, so this gives the one-entry map that holds an
// operation.
std::string op(const std::string& operation) { return m({s("op"), operation}); }

// ---- the params and the operation

const std::string kStatus = m({s("op"), s("status"), s("request"), m({s("tenant_id"), s("t1"), s("job_id"), s("j9")})});

// The hex below is the canonical form. It is the outer one-field map, then the operation with its
// tag first and the request as a map. The alternate inputs differ only in how they spell the same
// value.
TEST(DecisionFitParams, StatusExample) {
  // 81; a2 op; 82; a2 op; a6 status; a7 request; 82; a9 tenant_id; a2 t1; a6 job_id; a2 j9
  const std::string params = "81a26f7082a26f70a6737461747573a772657175657374"
                             "82a974656e616e745f6964a27431a66a6f625f6964a26a39";
  // The status request in map form, reused by the alternate inputs below.
  const std::string job = m({s("tenant_id"), s("t1"), s("job_id"), s("j9")});
  check(kMethod, {
      {fit(op(kStatus)), fit(params)},
      // The tag may come last, be given as an index or as bytes; the request as a sequence.
      {fit(op(m({s("request"), job, s("op"), s("status")}))), fit(params)},
      {fit(op(m({s("op"), "01", s("request"), job}))), fit(params)},
      {fit(op(m({b("op"), b("status"), "00", a({s("t1"), s("j9")})}))), fit(params)},
      {fit(op(a({s("status"), a({s("t1"), s("j9")})}))), fit(params)},
      {fit(m({"00", kStatus})), fit(params)},
  });
}

// A failing case must produce exactly this message. The wording records which check fired first:
// for example, an empty map or array for the operation fails on the missing tag before anything
// else is read.
TEST(DecisionFitParams, Refusals) {
  // The same request map as in StatusExample, so only the part under test differs from an accepted
  // input.
  const std::string job = m({s("tenant_id"), s("t1"), s("job_id"), s("j9")});
  // A tag written as 1 in the 16-bit encoding "cd0001" is refused as a variant identifier,
  // although the one-byte "01" is accepted. The integer's wire width decides, not its value.
  check(kMethod, {
      {fit(a({kStatus})), err("invalid type: sequence, expected struct variant Method::DecisionFit")},
      {fit("80"), err("missing field `op`")},
      {fit(op("80")), err("missing field `op`")},
      {fit(op("90")), err("missing field `op`")},
      {fit(op(s("status"))), err("invalid type: string \"status\", expected internally tagged enum DecisionFitOp")},
      {fit(op(m({s("op"), "02", s("request"), job}))), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {fit(op(m({s("op"), s("Submit")}))), err("unknown variant `Submit`, expected `submit` or `status`")},
      {fit(op(m({s("op"), "cd0001", s("request"), job}))), err("invalid type: integer `1`, expected variant identifier")},
      {fit(op(m({s("op"), s("submit")}))), err("missing field `request`")},
      {fit(op(a({s("submit")}))), err("invalid length 0, expected struct variant DecisionFitOp::Submit with 1 element")},
      {fit(op(a({s("status"), job, job}))), err("invalid length 2, expected 1 element in sequence")},
      {fit(op(m({s("op"), s("status"), s("request"), job, s("job"), "01"}))),
       err("unknown field `job`, expected `request`")},
      {fit(op(m({s("op"), s("status"), s("request"), job, s("request"), job}))), err("duplicate field `request`")},
      {fit(op(m({s("op"), s("status"), s("op"), s("status"), s("request"), job}))), err("duplicate field `op`")},
      {fit(m({s("op"), kStatus, s("note"), "01"})), err("unknown field `note`, expected `op`")},
      {fit(m({s("op"), kStatus, s("op"), kStatus})), err("duplicate field `op`")},
      {fit(m({"01", kStatus})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {fit(op(m({s("op"), s("status"), s("request"), m({s("tenant_id"), s("t1")})}))), err("missing field `job_id`")},
  });
}

// ---- the fit request

const std::string kDep = m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")});
// Named constants keep each request field in one place, so a test can swap a single field with
// Entries::with and compare against the untouched canonical form.
const std::string kPolicy = m({s("policy"), s("default")});
// to_ms uses the 16-bit unsigned marker cd; the canonical writer keeps it, because its value does
// not fit a positive fixint.
const std::string kWindow = m({s("from_ms"), "01", s("to_ms"), "cd03e8"});
// The bandit regime carries no fields beside its tag, so it is the shortest regime form;
// LabelRegimeFieldBytes pins its exact bytes.
const std::string kBandit = m({s("regime"), s("bandit_label")});
// The full-label regime needs gold_set_digest; the tests show the field is required, may be empty
// text, and may be any length.
const std::string kFull = m({s("regime"), s("full_label"), s("gold_set_digest"), s("g")});
// The tolerance is a scale tag plus an integer value; Optimiser shows the scale may also be given
// as a single-key map and is written back as bare text.
const std::string kTolerance = m({s("scale"), s("pico"), s("value"), "cd03e8"});
// Entries rather than a string, so the tests can take its map, sequence, reversed and by-index
// forms and drop or replace single fields.
const Entries kOptimiser{{{"max_iterations", "ccc8"}, {"tolerance", kTolerance}, {"seed", "07"}}};
// The logged source names only a question id. It is the last field of kRequest, which
// DatasetSource.FieldBytes relies on.
const std::string kLoggedSource = m({s("source"), s("logged"), s("question_id"), s("x")});

// Field order here is the declared order. The sequence and by-index forms follow it, reversed
// input is written back in it, and index 0..8 in error messages counts along it.
const Entries kRequest{{
    {"tenant_id", s("t1")},
    {"idempotency_key", s("k1")},
    {"head_kind", s("listwise_logistic")},
    {"feature_schema", kDep},
    {"policy", kPolicy},
    {"label_regime", kFull},
    {"window", kWindow},
    {"optimiser", kOptimiser.map()},
    {"source", kLoggedSource},
}};

// Builds a full method message whose operation is submit with the given request, so request-level
// cases are checked end to end.
std::string submit(const std::string& request) {
  return fit(op(m({s("op"), s("submit"), s("request"), request})));
}

// Every input here must write back as `want`. Head kind may arrive as a single-key map whose value
// is unit (c0) or an empty map (80), or with key index 1. This shows listwise_logistic is variant
// 1, matching the order in the HeadKinds error listing.
TEST(DecisionFitRequest, Forms) {
  // The canonical form: kRequest as a map in declared order, under submit.
  const std::string want = submit(kRequest.map());
  check(kMethod, {
      {want, want},
      {submit(kRequest.reversed().map()), want},
      {submit(kRequest.seq()), want},
      {submit(kRequest.by_index()), want},
      {submit(kRequest.with("optimiser", kOptimiser.seq()).map()), want},
      {submit(kRequest.with("optimiser", kOptimiser.reversed().map()).map()), want},
      {submit(kRequest.with("label_regime", a({s("full_label"), s("g")})).map()), want},
      {submit(kRequest.with("source", a({s("logged"), s("x")})).map()), want},
      {submit(kRequest.with("head_kind", m({s("listwise_logistic"), "c0"})).map()), want},
      {submit(kRequest.with("head_kind", m({s("listwise_logistic"), "80"})).map()), want},
      {submit(kRequest.with("head_kind", m({"01", "c0"})).map()), want},
      // Empty texts are carried as they are.
      {submit(kRequest.with("tenant_id", "a0").with("idempotency_key", "a0").map()),
       submit(kRequest.with("tenant_id", "a0").with("idempotency_key", "a0").map())},
  });
}

// With both policy and source removed, only `policy` is reported, which shows missing fields are
// reported one at a time and policy comes first. The 16-bit field key "cd0004" is refused even
// though 4 is in range, the same width rule as variant tags. A byte array is refused where a
// string is due, although byte keys are accepted elsewhere.
TEST(DecisionFitRequest, Refusals) {
  // The expected-fields listing for the nine request fields, taken from kRequest so it follows any
  // change to the field set.
  const std::string nine = kRequest.names();
  check(kMethod, {
      {submit(kRequest.with("note", "01").map()), err("unknown field `note`, expected " + nine)},
      {submit(kRequest.without("policy").without("source").map()), err("missing field `policy`")},
      {submit(plus(kRequest, "window", kWindow)), err("duplicate field `window`")},
      {submit(header(false, 8) + kRequest.values(8)),
       err("invalid length 8, expected struct DecisionFitRequest with 9 elements")},
      {submit(kRequest.seq_plus("c0", 1)), err("invalid length 10, expected 9 elements in sequence")},
      {submit(s("r")), err("invalid type: string \"r\", expected struct DecisionFitRequest")},
      {submit(kRequest.keyed("policy", "09")), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {submit(kRequest.keyed("policy", "cd0004")), err("invalid type: integer `4`, expected field identifier")},
      {submit(kRequest.with("tenant_id", "c4028080").map()), err("invalid value: byte array, expected a string")},
      {submit(kRequest.with("idempotency_key", "01").map()), err("invalid type: integer `1`, expected a string")},
  });
}

// A head kind may be bare text or a map with exactly one key whose value is unit or empty. The key
// may be text, bytes or an index; a 64-bit 0 selects weighted_features. Bare bytes are refused
// where map keys in bytes are not. Output is always the bare name.
TEST(DecisionFitRequest, HeadKinds) {
  // Tested on its own type, so the cases need no request around them.
  const ov::codec::Type& t = dc::t_head_kind;
  check(t, {
      {s("weighted_features"), s("weighted_features")},
      {s("option_attention"), s("option_attention")},
      {m({s("listwise_logistic"), "c0"}), s("listwise_logistic")},
      {m({b("option_attention"), "80"}), s("option_attention")},
      {m({"cf0000000000000000", "c0"}), s("weighted_features")},
      {m({s("listwise_logistic"), "01"}), err("invalid type: integer `1`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("listwise_logistic"), "c0", s("option_attention"), "c0"}),
       err("invalid value: map, expected map with a single key")},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {b("option_attention"), err("invalid type: byte array, expected string or map")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("linear"), err("unknown variant `linear`, expected one of `weighted_features`, `listwise_logistic`, "
                        "`option_attention`")},
  });
  // `weighted_features` and `listwise_logistic` take the 17-letter header, `option_attention` the 16-letter one.
  EXPECT_EQ(s("weighted_features").substr(0, 2), "b1");
  // b0 and b1 are the fixstr markers for 16 and 17 bytes (a0 plus the length), so a name change
  // that alters its length changes the request's byte size.
  EXPECT_EQ(s("option_attention").substr(0, 2), "b0");
}

// An index tag works for both regimes: "00" picks full_label and "01" bandit_label. In m({regime,
// 00, 00, g}) the second 00 is field index 0, gold_set_digest. A sequence form for the bandit
// regime must be exactly the tag, so a stray digest is refused there but skipped in map form.
TEST(DecisionFitRequest, LabelRegimes) {
  // A 64-character digest is longer than a fixstr's 31 bytes. The canonical writer puts it as
  // str8: marker d9, length byte 40, then the text.
  const std::string digest64 = repeat("a", 64);
  check(dc::t_label_regime, {
      {kFull, kFull},
      {kBandit, kBandit},
      {m({s("gold_set_digest"), s("g"), s("regime"), s("full_label")}), kFull},
      {a({s("full_label"), s("g")}), kFull},
      {m({s("regime"), "00", "00", s("g")}), kFull},
      // A bandit label passes over what stands beside its tag, a digest included.
      {m({s("regime"), s("bandit_label"), s("gold_set_digest"), s("g")}), kBandit},
      {a({s("bandit_label")}), kBandit},
      {m({s("regime"), "01"}), kBandit},
      {m({s("regime"), s("full_label"), s("gold_set_digest"), s(digest64)}),
       m({s("regime"), s("full_label"), s("gold_set_digest"), "d940" + compact_hex(digest64)})},
      {m({s("regime"), s("full_label"), s("gold_set_digest"), "a0"}),
       m({s("regime"), s("full_label"), s("gold_set_digest"), "a0"})},
      {a({s("bandit_label"), s("g")}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("regime"), s("full_label"), s("gold_set_digest"), s("g"), s("note"), "01"}),
       err("unknown field `note`, expected `gold_set_digest`")},
      {m({s("regime"), s("full_label")}), err("missing field `gold_set_digest`")},
      {a({s("full_label")}), err("invalid length 0, expected struct variant LabelRegime::FullLabel with 1 element")},
      {a({s("full_label"), s("g"), s("h")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("gold_set_digest"), s("g")}), err("missing field `regime`")},
      {m({s("regime"), s("bandit_label"), s("regime"), s("bandit_label")}), err("duplicate field `regime`")},
      {m({s("regime"), s("gold")}), err("unknown variant `gold`, expected `full_label` or `bandit_label`")},
      {m({s("regime"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {s("bandit_label"), err("invalid type: string \"bandit_label\", expected internally tagged enum LabelRegime")},
  });
}

// 34 bytes: the 12-letter key with its one-byte header (13), a one-entry map byte (1), the
// 6-letter "regime" with header (7), and the 12-letter tag with header (13). Doubled in hex that
// is 68 digits.
TEST(DecisionFitRequest, LabelRegimeFieldBytes) {
  // The bandit regime under its key is exactly these 34 bytes.
  const std::string field = compact_hex(std::string("\xac" "label_regime" "\x81\xa6" "regime" "\xac" "bandit_label"));
  // Guards the count so a change to compact_hex or the names fails here first, not in the search
  // below.
  ASSERT_EQ(field.size(), 68u);
  // The field is looked for inside the whole canonical request, so the bandit regime is known to
  // be written at the first level of the label_regime key, with no wrapper.
  const std::string want = submit(kRequest.with("label_regime", kBandit).map());
  EXPECT_NE(want.find(field), std::string::npos);
  // The single-element sequence form of the bandit regime must produce that same canonical
  // request.
  check(kMethod, {{submit(kRequest.with("label_regime", a({s("bandit_label")})).map()), want}});
}

// Signed wire forms are accepted for unsigned fields: d100c8 (int16) and d007 (int8) come back as
// ccc8 and 07, the smallest encodings. The tolerance scale given as {pico: nil} comes back as bare
// "pico". The bounds are u32 for max_iterations and u64 for seed: the maxima round-trip, while
// 4294967296, -1 and a float are refused.
TEST(DecisionFitRequest, Optimiser) {
  // a9 optimiser; 83; ae max_iterations cc c8; a9 tolerance 82 a5 scale a4 pico a5 value cd 03 e8; a4 seed 07
  const std::string example = "83ae6d61785f697465726174696f6e73ccc8a9746f6c6572616e636582a57363616c65a47069636f"
                              "a576616c7565cd03e8a473656564" "07";
  // Fixes the tolerance so only the two integer fields vary between cases; each edge value must
  // round-trip unchanged or fail with the type named in the message.
  const auto opt = [](const std::string& iterations, const std::string& seed) {
    return m({s("max_iterations"), iterations, s("tolerance"), kTolerance, s("seed"), seed});
  };
  // Checked on the optimiser type alone. The unit value c0 is refused as the whole spec, since the
  // spec is a struct with no default.
  check(dc::t_optimiser_spec, {
      {kOptimiser.map(), example},
      {kOptimiser.seq(), example},
      {kOptimiser.reversed().map(), example},
      {a({"d100c8", m({s("value"), "cd03e8", s("scale"), m({s("pico"), "c0"})}), "d007"}), example},
      {opt("00", "00"), opt("00", "00")},
      {opt("cd03e8", "00"), opt("cd03e8", "00")},
      {opt("ceffffffff", "cfffffffffffffffff"), opt("ceffffffff", "cfffffffffffffffff")},
      {opt("cf0000000100000000", "00"), err("invalid value: integer `4294967296`, expected u32")},
      {opt("00", "ff"), err("invalid value: integer `-1`, expected u64")},
      {opt("cb3ff0000000000000", "00"), err("invalid type: floating point `1.0`, expected u32")},
      {kOptimiser.without("seed").map(), err("missing field `seed`")},
      {kOptimiser.without("tolerance").without("seed").map(), err("missing field `tolerance`")},
      {header(false, 2) + kOptimiser.values(2), err("invalid length 2, expected struct OptimiserSpec with 3 elements")},
      {kOptimiser.seq_plus("00", 1), err("invalid length 4, expected 3 elements in sequence")},
      {kOptimiser.with("rate", "01").map(), err("unknown field `rate`, expected " + kOptimiser.names())},
      {kOptimiser.keyed("seed", "03"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {"c0", err("invalid type: unit value, expected struct OptimiserSpec")},
  });
}

// ---- dataset sources and labelled datasets

const std::string kEvaluation = m({s("evaluation_id"), s("e"), s("class"), s("observation"), s("producer"), s("p"),
                                   s("selected_agent"), s("g"), s("lease_holder"), s("l"),
                                   s("fidelity"), s("final_output"), s("success"), "c0"});
// One half as a rational; used for each logging propensity and as an audit inclusion. A zero
// denominator is refused with its own message in Items and LoggedOutcomes.
const std::string kHalf = m({s("numerator"), "01", s("denominator"), "02"});
// Gold labels carry an acceptable-ids list (capped at 64) and a source chosen from three named
// variants.
const std::string kGold = m({s("label"), s("gold"), s("acceptable"), a({s("a")}), s("source"), s("human")});
// The six LoggedOutcome fields without the tag, so tagged() can put "label": "logged" in front and
// with() can vary a single field.
const Entries kLoggedOutcome{{
    {"executed", s("z")},
    {"logging_propensities", a({kHalf, kHalf, kHalf})},
    {"propensity_source", s("executed_policy")},
    {"pinned", "c2"},
    {"commit_principal", s("c")},
    {"evaluation", kEvaluation},
}};
// The canonical logged label: the tag first, then the six fields in the order of kLoggedOutcome.
// tagged("label", "logged", kLoggedOutcome) must give these same bytes.
const std::string kLogged = m({s("label"), s("logged"), s("executed"), s("z"),
                               s("logging_propensities"), a({kHalf, kHalf, kHalf}),
                               s("propensity_source"), s("executed_policy"), s("pinned"), "c2",
                               s("commit_principal"), s("c"), s("evaluation"), kEvaluation});

// Seven fields with audit_inclusion last and nil. Items shows that a six-element sequence or an
// omitted key gives the same canonical item, so nil is what an absent inclusion becomes.
const Entries kItem{{
    {"item_id", s("i")},
    {"recorded_at_ms", "cd0400"},
    {"class_key", s("k")},
    {"candidate_ids", a({s("a"), s("b"), s("c")})},
    {"features", a({"01", "02", "03", "04", "ff"})},
    {"label", kGold},
    {"audit_inclusion", "c0"},
}};

// Six fields. Their positions give the indices used below: items is 4 and synthetic is 5, so "04"
// as a key means items and "06" is out of range.
const Entries kDataset{{
    {"schema_version", "01"},
    {"feature_schema_digest", s("f")},
    {"feature_names", a({s("n")})},
    {"scale", s("q32")},
    {"items", a({kItem.map()})},
    {"synthetic", "c2"},
}};

// An inline source carries the whole labelled dataset under `dataset`, beside the tag.
std::string inline_source(const std::string& dataset) { return m({s("source"), s("inline"), s("dataset"), dataset}); }

// Tag index 01 picks logged, so inline is 0, as the listing `inline` or `logged` shows. A logged
// source refuses a `dataset` field, so fields are checked per variant. The unit value is refused
// as a tag.
TEST(DatasetSource, Sources) {
  const std::string inl = inline_source(kDataset.map());
  check(dc::t_dataset_source, {
      {kLoggedSource, kLoggedSource},
      {m({s("question_id"), s("x"), s("source"), s("logged")}), kLoggedSource},
      {m({s("source"), "01", s("question_id"), s("x")}), kLoggedSource},
      {m({b("source"), b("logged"), "00", s("x")}), kLoggedSource},
      {a({s("logged"), s("x")}), kLoggedSource},
      {inl, inl},
      {a({s("inline"), kDataset.seq()}), inl},
      {m({s("source"), s("logged")}), err("missing field `question_id`")},
      {m({s("source"), s("logged"), s("question_id"), s("x"), s("dataset"), kDataset.map()}),
       err("unknown field `dataset`, expected `question_id`")},
      {m({s("source"), s("submit")}), err("unknown variant `submit`, expected `inline` or `logged`")},
      {m({s("source"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"90", err("missing field `source`")},
      {a({s("inline")}), err("invalid length 0, expected struct variant DatasetSource::Inline with 1 element")},
      {a({s("logged")}), err("invalid length 0, expected struct variant DatasetSource::Logged with 1 element")},
      {a({s("logged"), s("x"), "01"}), err("invalid length 2, expected 1 element in sequence")},
      {s("logged"), err("invalid type: string \"logged\", expected internally tagged enum DatasetSource")},
      {m({s("source"), s("logged"), s("source"), s("logged"), s("question_id"), s("x")}),
       err("duplicate field `source`")},
      {m({s("source"), "c0"}), err("invalid type: unit value, expected variant identifier")},
  });
}

// Scale accepts a single-key map with unit or empty value; index 1 means q32 and index 0 means
// pico. Whichever is given, it is written back as its bare name. schema_version is u16: cdffff
// round-trips and 65536 is refused.
TEST(DatasetSource, Datasets) {
  const std::string want = inline_source(kDataset.map());
  const auto with = [](const std::string& name, const std::string& value) {
    return inline_source(kDataset.with(name, value).map());
  };
  // Empty feature_names and items are accepted and written back empty, so neither list has a lower
  // bound.
  const std::string empty = inline_source(kDataset.with("feature_names", "90").with("items", "90").map());
  check(dc::t_dataset_source, {
      {inline_source(kDataset.reversed().map()), want},
      {inline_source(kDataset.keyed("items", b("items"))), want},
      {inline_source(kDataset.keyed("items", "04")), want},
      {empty, empty},
      {with("scale", m({s("q32"), "c0"})), want},
      {with("scale", m({s("q32"), "80"})), want},
      {with("scale", m({"01", "c0"})), want},
      // Each scale is written as its own name, whichever it is.
      {with("scale", s("pico")), with("scale", s("pico"))},
      {with("scale", m({"00", "80"})), with("scale", s("pico"))},
      {with("schema_version", "00"), with("schema_version", "00")},
      {with("schema_version", "cdffff"), with("schema_version", "cdffff")},
      {with("schema_version", "ce00010000"), err("invalid value: integer `65536`, expected u16")},
      {with("scale", m({s("q32"), "00"})), err("invalid type: integer `0`, expected unit")},
      {with("scale", "80"), err("invalid value: map, expected map with a single key")},
      {with("scale", m({s("pico"), "c0", s("q32"), "c0"})), err("invalid value: map, expected map with a single key")},
      {with("scale", "03"), err("invalid type: integer `3`, expected string or map")},
      {with("scale", s("milli")), err("unknown variant `milli`, expected `pico` or `q32`")},
      {with("synthetic", "01"), err("invalid type: integer `1`, expected a boolean")},
      {with("feature_names", copies16(s("n"), 33)), err("collection exceeds 32 items")},
      {with("feature_names", s("n")), err("invalid type: string \"n\", expected an array containing at most 32 items")},
      // The cap is met before any item is looked at.
      {with("items", "dd00001001" + repeat("c0", 4097)), err("collection exceeds 4096 items")},
      {with("items", "01"), err("invalid type: integer `1`, expected an array containing at most 4096 items")},
      {inline_source(kDataset.without("synthetic").map()), err("missing field `synthetic`")},
      {inline_source(kDataset.without("schema_version").without("synthetic").map()),
       err("missing field `schema_version`")},
      {inline_source(plus(kDataset, "items", "90")), err("duplicate field `items`")},
      {with("item", "90"), err("unknown field `item`, expected " + kDataset.names())},
      {inline_source(kDataset.keyed("items", "06")), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {inline_source(kDataset.seq_plus("c0", 1)), err("invalid length 7, expected 6 elements in sequence")},
      {inline_source(header(false, 5) + kDataset.values(5)),
       err("invalid length 5, expected struct LabelledDataset with 6 elements")},
      {inline_source(s("d")), err("invalid type: string \"d\", expected struct LabelledDataset")},
  });
}

// features are i64. Both extremes round-trip, d0ff (int8 -1) is written back as ff, and 2^63 and
// floats are refused. The caps are 2048 features and 64 candidate ids, exceeded by one in each
// case.
TEST(DatasetSource, Items) {
  // Builds a dataset with exactly one item, that item being kItem with one field replaced, so a
  // failure points at that field.
  const auto with = [](const std::string& name, const std::string& value) {
    return inline_source(kDataset.with("items", a({kItem.with(name, value).map()})).map());
  };
  // Wraps a hand-built item encoding as the sole item, for cases that need raw headers or sequence
  // forms.
  const auto items = [](const std::string& item) { return inline_source(kDataset.with("items", a({item})).map()); };
  const std::string want = items(kItem.map());
  check(dc::t_dataset_source, {
      // Six elements: the audit inclusion is none, written as nil.
      {items(header(false, 6) + kItem.values(6)), want},
      {items(kItem.without("audit_inclusion").map()), want},
      {with("audit_inclusion", kHalf), with("audit_inclusion", kHalf)},
      {items(kItem.with("candidate_ids", "90").with("features", "90").map()),
       items(kItem.with("candidate_ids", "90").with("features", "90").map())},
      {with("features", a({"cf7fffffffffffffff", "d38000000000000000", "d0ff"})),
       with("features", a({"cf7fffffffffffffff", "d38000000000000000", "ff"}))},
      {with("features", a({"cb3ff8000000000000"})), err("invalid type: floating point `1.5`, expected i64")},
      {with("features", a({"cf8000000000000000"})), err("invalid value: integer `9223372036854775808`, expected i64")},
      {with("features", "dc0801" + repeat("c0", 2049)), err("collection exceeds 2048 items")},
      {with("candidate_ids", copies16(s("c"), 65)), err("collection exceeds 64 items")},
      {with("recorded_at_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {items(plus(kItem, "audit_inclusion", "c0")), err("duplicate field `audit_inclusion`")},
      {with("audit_inclusion", m({s("numerator"), "01", s("denominator"), "00"})),
       err("unit rational denominator must be non-zero")},
      {items(kItem.seq_plus("c0", 1)), err("invalid length 8, expected 7 elements in sequence")},
      {items(header(false, 5) + kItem.values(5)), err("invalid length 5, expected struct LabelledItem with 7 elements")},
      {items(kItem.keyed("label", "07")), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {items("c0"), err("invalid type: unit value, expected struct LabelledItem")},
  });
}

// The source field of a fit request as written under its key.
TEST(DatasetSource, FieldBytes) {
  // a6 source; 82; a6 source; a6 logged; ab question_id; a1 x
  const std::string field = "a6736f75726365" "82a6736f75726365a66c6f67676564ab7175657374696f6e5f6964a178";
  // source is the last of kRequest's nine fields, so its key and value are the final bytes of the
  // canonical request; the check compares only that tail.
  const std::string want = submit(kRequest.map());
  EXPECT_EQ(want.substr(want.size() - field.size()), field);
}

// ---- item labels and logged outcomes

TEST(ItemLabel, GoldLabels) {
  // A gold label with an empty acceptable list. The expectation below pins its exact bytes, the 90
  // showing the empty array.
  const std::string empty = m({s("label"), s("gold"), s("acceptable"), "90", s("source"), s("human")});
  // a5 label; 83; a5 label; a4 gold; aa acceptable; 90; a6 source; a5 human
  EXPECT_EQ(m({s("label"), empty}), "81a56c6162656c" "83a56c6162656ca4676f6c64aa61636365707461626c6590a6736f75726365a568756d616e");
  // Varies only the label source. Given as a single-key map with a unit value it is written back
  // as bare text, and index 3 is out of range for the three sources.
  const auto source = [](const std::string& v) {
    return m({s("label"), s("gold"), s("acceptable"), a({s("a")}), s("source"), v});
  };
  // The sequence form of a gold label is [tag, acceptable, source], so a sequence holding the tag
  // alone reports length 0 against the two fields. A field that belongs to logged outcomes is
  // refused here.
  check(dc::t_item_label, {
      {kGold, kGold},
      {empty, empty},
      {m({s("source"), s("human"), s("acceptable"), a({s("a")}), s("label"), s("gold")}), kGold},
      {m({s("label"), "00", s("acceptable"), a({s("a")}), s("source"), s("human")}), kGold},
      {a({s("gold"), a({s("a")}), s("human")}), kGold},
      {m({s("label"), s("gold"), s("acceptable"), a({s("a")})}), err("missing field `source`")},
      {m({s("label"), s("gold"), s("acceptable"), "90", s("source"), s("human"), s("executed"), s("a")}),
       err("unknown field `executed`, expected `acceptable` or `source`")},
      {"90", err("missing field `label`")},
      {a({s("gold")}), err("invalid length 0, expected struct variant ItemLabel::Gold with 2 elements")},
      {a({s("gold"), "90", s("human"), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("label"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("label"), s("human")}), err("unknown variant `human`, expected `gold` or `logged`")},
      {s("gold"), err("invalid type: string \"gold\", expected internally tagged enum ItemLabel")},
      {m({s("label"), s("gold"), s("acceptable"), copies16(s("c"), 65), s("source"), s("human")}),
       err("collection exceeds 64 items")},
      {source(s("service")),
       err("unknown variant `service`, expected one of `human`, `synthetic_construction`, `llm_resolved`")},
      {source(m({s("llm_resolved"), "c0"})), source(s("llm_resolved"))},
      {source(m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {source(b("human")), err("invalid type: byte array, expected string or map")},
  });
}

// In sequence form the tag is the first element and the lengths in errors count only the fields
// after it. Seven elements minus the tag leaves 6 and round-trips. Five fields give "invalid
// length 5", and seven give "invalid length 7, expected 6". Propensity source index 01 with an
// empty map value picks head_mass. The propensities list may be empty and is capped at 64.
TEST(ItemLabel, LoggedOutcomes) {
  // Each case varies one logged-outcome field while keeping the tag first.
  const auto with = [](const std::string& name, const std::string& value) {
    return tagged("label", "logged", kLoggedOutcome.with(name, value));
  };
  check(dc::t_item_label, {
      {kLogged, kLogged},
      {header(false, 7) + s("logged") + kLoggedOutcome.values(6), kLogged},
      {header(true, 7) + s("label") + s("logged") + kLoggedOutcome.by_index().substr(2), kLogged},
      {with("propensity_source", m({"01", "80"})), with("propensity_source", s("head_mass"))},
      {with("propensity_source", "01"), err("invalid type: integer `1`, expected string or map")},
      {with("propensity_source", s("logged")), err("unknown variant `logged`, expected `executed_policy` or `head_mass`")},
      {with("pinned", "01"), err("invalid type: integer `1`, expected a boolean")},
      {with("logging_propensities", "90"), with("logging_propensities", "90")},
      {with("logging_propensities", copies16("c0", 65)), err("collection exceeds 64 items")},
      {with("logging_propensities", a({m({s("numerator"), "00", s("denominator"), "00"})})),
       err("unit rational denominator must be non-zero")},
      {with("logging_propensities", s("p")), err("invalid type: string \"p\", expected an array containing at most 64 items")},
      {tagged("label", "logged", kLoggedOutcome.without("evaluation")), err("missing field `evaluation`")},
      {with("acceptable", "90"), err("unknown field `acceptable`, expected " + kLoggedOutcome.names())},
      {header(false, 6) + s("logged") + kLoggedOutcome.values(5),
       err("invalid length 5, expected struct LoggedOutcome with 6 elements")},
      {header(false, 8) + s("logged") + kLoggedOutcome.values(6) + "c0",
       err("invalid length 7, expected 6 elements in sequence")},
      {m({s("label"), s("logged"), "06", "c0"}),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
  });
}

// ---- feature matrices

TEST(FeatureMatrix, Refusals) {
  // A stored matrix is four fields. FormsAndBounds shows sha256 is taken as any text and rows is
  // u32.
  const Entries blob{{{"sha256", s("h")}, {"length", "04"}, {"rows", "02"}, {"columns", "02"}}};
  // Every list here is empty, so the inline matrix is valid with no candidates, features or
  // values.
  const Entries inl{{{"candidate_ids", "90"}, {"feature_names", "90"}, {"scale", s("pico")}, {"values", "90"}}};
  // Canonical blob reference: the tag first, then the four fields in declared order. A tag given
  // last, or the sequence [blob, four values], must come back as this.
  const std::string want = tagged("matrix", "blob", blob);
  check(dc::t_feature_matrix_ref, {
      {header(true, 5) + blob.map().substr(2) + s("matrix") + s("blob"), want},
      {header(false, 5) + s("blob") + blob.values(4), want},
      {tagged("matrix", "inline", inl.with("scale", m({s("pico"), "80"}))), tagged("matrix", "inline", inl)},
      {m({s("matrix"), s("dense")}), err("unknown variant `dense`, expected `inline` or `blob`")},
      {m({s("matrix"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("matrix"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {tagged("matrix", "inline", inl.with("rows", "02")),
       err("unknown field `rows`, expected one of `candidate_ids`, `feature_names`, `scale`, `values`")},
      {header(true, 6) + s("matrix") + s("inline") + inl.map().substr(2) + s("matrix") + s("inline"),
       err("duplicate field `matrix`")},
      {header(true, 5) + s("matrix") + s("blob") + blob.keyed("rows", "04").substr(2),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {header(false, 6) + s("blob") + blob.values(4) + "00", err("invalid length 5, expected 4 elements in sequence")},
      {m({s("matrix"), s("blob")}), err("missing field `sha256`")},
      {a({s("inline")}), err("invalid length 0, expected struct variant FeatureMatrixRef::Inline with 4 elements")},
      {s("blob"), err("invalid type: string \"blob\", expected internally tagged enum FeatureMatrixRef")},
  });
}

// An inline matrix holds at most 64 candidates, 32 feature names and 2048
// values, counted before any element is read; nothing relates the three lists.
// A stored matrix is named by any text, its length and its shape.
TEST(FeatureMatrix, FormsAndBounds) {
  // The same two field sets as in Refusals, kept local so each test stands alone.
  const Entries blob{{{"sha256", s("h")}, {"length", "04"}, {"rows", "02"}, {"columns", "02"}}};
  const Entries inl{{{"candidate_ids", "90"}, {"feature_names", "90"}, {"scale", s("pico")}, {"values", "90"}}};
  // Replaces one inline field while keeping the tag first; used for the caps and the integer
  // types.
  const auto inline_with = [&](const std::string& name, const std::string& value) {
    return tagged("matrix", "inline", inl.with(name, value));
  };
  // Same for the stored form; the u32 and u64 limits of rows and length are probed through it.
  const auto blob_with = [&](const std::string& name, const std::string& value) {
    return tagged("matrix", "blob", blob.with(name, value));
  };
  // The i64 maximum (cf) and minimum (d3) are written back unchanged, since no shorter encoding
  // holds them.
  const std::string extremes = inline_with("values", a({"cf7fffffffffffffff", "d38000000000000000"}));
  // Three candidates, two feature names and five values are accepted together, so no product or
  // shape check runs on an inline matrix.
  const std::string uneven = tagged("matrix", "inline", inl.with("candidate_ids", a({s("a"), s("b"), s("c")}))
                                                           .with("feature_names", a({s("x"), s("y")}))
                                                           .with("values", a({"01", "02", "03", "04", "05"})));
  check(dc::t_feature_matrix_ref, {
      {tagged("matrix", "inline", inl), tagged("matrix", "inline", inl)},
      {uneven, uneven},
      {extremes, extremes},
      {inline_with("values", a({"d3000000000000002a", "d1fffe"})), inline_with("values", a({"2a", "fe"}))},
      {header(true, 5) + s("matrix") + "01" + blob.map().substr(2), tagged("matrix", "blob", blob)},
      {blob_with("rows", "ceffffffff"), blob_with("rows", "ceffffffff")},
      {blob_with("sha256", s("not hex at all")), blob_with("sha256", s("not hex at all"))},
      {inline_with("candidate_ids", copies16(s("c"), 65)), err("collection exceeds 64 items")},
      {inline_with("feature_names", copies16("c0", 33)), err("collection exceeds 32 items")},
      {inline_with("values", copies16("c0", 2049)), err("collection exceeds 2048 items")},
      {inline_with("values", "80"), err("invalid type: map, expected an array containing at most 2048 items")},
      {inline_with("candidate_ids", "c0"), err("invalid type: unit value, expected an array containing at most 64 items")},
      {inline_with("values", a({"cf8000000000000000"})),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {inline_with("values", a({"cb3ff8000000000000"})), err("invalid type: floating point `1.5`, expected i64")},
      {blob_with("rows", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {blob_with("length", "ff"), err("invalid value: integer `-1`, expected u64")},
      {blob_with("length", "cb4004000000000000"), err("invalid type: floating point `2.5`, expected u64")},
      {a({s("blob"), s("h"), "04"}), err("invalid length 2, expected struct variant FeatureMatrixRef::Blob with 4 elements")},
      {m({s("matrix"), s("inline")}), err("missing field `candidate_ids`")},
      {"90", err("missing field `matrix`")},
  });
}

// Index 02 with an empty-map value selects text, the third of the four listed variants, and is
// written back as the bare string.
TEST(VariantTags, RetrievalRank) {
  check(ov::protocol::retrieval::t_retrieval_path_rank, {
      {s("vector"), s("vector")},
      {m({s("fuse_rrf"), "c0"}), s("fuse_rrf")},
      {m({"02", "80"}), s("text")},
      {s("ranked"), err("unknown variant `ranked`, expected one of `unranked`, `vector`, `text`, `fuse_rrf`")},
  });
}

// ---- the tags of a decision policy's cold start and of a decision evaluation's
// operation, each read as a variant identifier

TEST(VariantTags, ColdStart) {
  // The tag may come as bytes, and as an integer only in fixint (01), uint8 (cc01) or uint64
  // (cf…01) form. uint16, uint32 and int8 forms of the same 1 are refused as variant identifiers.
  // Matching is exact, so case or a trailing space fails. In the bin8 "c403ff6578" the bytes are
  // not valid UTF-8, and the error shows the replacement character before "ex".
  const std::string det = m({s("mode"), s("deterministic_only")});
  const std::string adv = m({s("mode"), s("advisory_uncalibrated")});
  // The three cold-start variants in index order; index 1 is advisory_uncalibrated, and 3 is out
  // of range.
  const std::string three =
      "one of `deterministic_only`, `advisory_uncalibrated`, `explore`";
  check(dc::t_cold_start, {
      {m({s("mode"), b("deterministic_only")}), det},
      {m({s("mode"), "01"}), adv},
      {m({s("mode"), "cc01"}), adv},
      {m({s("mode"), "cf0000000000000001"}), adv},
      {m({s("mode"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("mode"), "ce00000001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("mode"), "d001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("mode"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {m({s("mode"), "cb3ff0000000000000"}), err("invalid type: floating point `1.0`, expected variant identifier")},
      {m({s("mode"), s("Explore")}), err("unknown variant `Explore`, expected " + three)},
      {m({s("mode"), s("explore ")}), err("unknown variant `explore `, expected " + three)},
      {m({s("mode"), "c403ff6578"}), err("unknown variant `\xef\xbf\xbd" "ex`, expected " + three)},
      {m({s("mode"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
  });
}

// Index 02 selects receipt and a uint64 3 selects receipts, matching their places in the
// five-variant listing. The int8 d002 and uint16 cd0002 are refused as variant identifiers even
// though their value is in range.
TEST(VariantTags, DecisionEvalOp) {
  // The receipt request: a tenant and the digest of one receipt.
  const std::string get = m({s("tenant_id"), s("t"), s("receipt_digest"), s("d")});
  // The page request with a nil cursor; nil is kept on output, so an absent `after` is written as
  // c0.
  const std::string page = m({s("tenant_id"), s("t"), s("after"), "c0", s("limit"), "05"});
  const std::string receipt = m({s("op"), s("receipt"), s("request"), get});
  const std::string receipts = m({s("op"), s("receipts"), s("request"), page});
  // The five operation tags in index order, which fixes what each integer tag below selects.
  const std::string five = "one of `submit`, `status`, `receipt`, `receipts`, `timeline`";
  check(dc::t_decision_eval_op, {
      // "receipt" and "receipts" are told apart by their length.
      {receipt, receipt},
      {receipts, receipts},
      {m({s("op"), "02", s("request"), get}), receipt},
      {m({s("op"), b("receipts"), s("request"), page}), receipts},
      {m({s("op"), "cf0000000000000003", s("request"), page}), receipts},
      {m({s("op"), s("receipt "), s("request"), get}), err("unknown variant `receipt `, expected " + five)},
      {m({s("op"), s("Submit")}), err("unknown variant `Submit`, expected " + five)},
      {m({s("op"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("op"), "cd0002"}), err("invalid type: integer `2`, expected variant identifier")},
      {m({s("op"), "d002"}), err("invalid type: integer `2`, expected variant identifier")},
      {m({s("op"), "c0"}), err("invalid type: unit value, expected variant identifier")},
  });
}

}  // namespace
