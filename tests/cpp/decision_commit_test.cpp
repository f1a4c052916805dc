// Decision outcomes with their abstain reasons, abstention resolutions, outcome
// evaluations, and the params of the sealed-record retirement, decision commit
// and decision-log operations. Each case is read from hand-written MessagePack
// and written back in the one canonical form; an accepted output must read back
// to itself.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/decision/decision.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::list;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;
namespace dc = ov::protocol::decision;
using ov::codec::K;
using ov::codec::Type;

// Wraps the retirement descriptor as a record type. The messages below show that it reads the
// RetireSealedRecord params, whose one field is request.
const Type t_retire{.k = K::Record, .rec = &dc::kRetireSealedRecord};
// The decision-log params type, whose one field is op.
const Type t_log{.k = K::Record, .rec = &dc::kDecisionLog};
// The decision-commit params type, whose one field is request.
const Type t_commit{.k = K::Record, .rec = &dc::kDecisionCommit};

// ---- sealed-record retirement

const Entries kRetirement{{
    {"tenant", s("t1")},
    {"node_id", s("n1")},
    {"digest", s("ABCDEF")},
    {"reason", s("superseded")},
    {"retired_at_ms", "cd012c"},
    {"idempotency_key", s("k1")},
    {"retired_by", s("ops")},
}};

// Covers RetireSealedRecordRequest inside its one-key params. Named, reversed, sequence and
// by-index forms all write the named map in field order.
TEST(DecisionRetirement, RequestForms) {
  // The canonical params: a one-entry map whose request value is kRetirement in declaration order.
  const std::string written = m({s("request"), kRetirement.map()});
  // What an input without retired_by writes: the field set to the empty text and still present.
  const std::string anonymous = m({s("request"), kRetirement.with("retired_by", s("")).map()});
  // The seven request fields in declaration order, as the unknown-field message lists them.
  const std::string seven = "one of `tenant`, `node_id`, `digest`, `reason`, `retired_at_ms`, "
                            "`idempotency_key`, `retired_by`";
  // A six-value sequence is accepted because only the last field, retired_by, has a default; five
  // values are refused. keyed("retired_by", "06") gives that field by its index 6, so index 7 is
  // out of range. Bytes holding UTF-8 read as text, while a non-UTF-8 byte array is refused. The
  // request key itself may be given as index 0.
  const Case cases[] = {
      {written, written},
      {m({s("request"), kRetirement.reversed().map()}), written},
      {m({s("request"), kRetirement.seq()}), written},
      {m({s("request"), kRetirement.by_index()}), written},
      {m({"00", kRetirement.map()}), written},
      // retired_by defaults to the empty text, which is written out
      {m({s("request"), kRetirement.without("retired_by").map()}), anonymous},
      {m({s("request"), header(false, 6) + kRetirement.values(6)}), anonymous},
      {m({s("request"), header(false, 5) + kRetirement.values(5)}),
       err("invalid length 5, expected struct RetireSealedRecordRequest with 7 elements")},
      {m({s("request"), kRetirement.seq_plus("c0", 1)}), err("invalid length 8, expected 7 elements in sequence")},
      {m({s("request"), kRetirement.with("retired_by", "c0").map()}),
       err("invalid type: unit value, expected a string")},
      // the digest is any text; bytes holding UTF-8 read as text
      {m({s("request"), kRetirement.with("digest", s("")).map()}),
       m({s("request"), kRetirement.with("digest", s("")).map()})},
      {m({s("request"), kRetirement.with("digest", "c4026869").map()}),
       m({s("request"), kRetirement.with("digest", s("hi")).map()})},
      {m({s("request"), kRetirement.with("digest", "c401ff").map()}),
       err("invalid value: byte array, expected a string")},
      // retired_at_ms is any u64
      {m({s("request"), kRetirement.with("retired_at_ms", "cfffffffffffffffff").map()}),
       m({s("request"), kRetirement.with("retired_at_ms", "cfffffffffffffffff").map()})},
      {m({s("request"), kRetirement.with("retired_at_ms", "ff").map()}),
       err("invalid value: integer `-1`, expected u64")},
      {m({s("request"), kRetirement.with("retired_at_ms", "cb3ff0000000000000").map()}),
       err("invalid type: floating point `1.0`, expected u64")},
      // missing fields are reported in position order
      {m({s("request"), kRetirement.without("node_id").without("reason").map()}), err("missing field `node_id`")},
      {m({s("request"), kRetirement.keyed("retired_at_ms", s("retired_at"))}),
       err("unknown field `retired_at`, expected " + seven)},
      {m({s("request"), kRetirement.keyed("retired_by", "06")}), written},
      {m({s("request"), kRetirement.keyed("retired_by", "07")}),
       err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {m({s("request"), s("x")}), err("invalid type: string \"x\", expected struct RetireSealedRecordRequest")},
      // the params: a map whose one key is `request`
      {a({kRetirement.map()}), err("invalid type: sequence, expected struct variant Method::RetireSealedRecord")},
      {m({s("tenant"), s("t1")}), err("unknown field `tenant`, expected `request`")},
      {m({"01", kRetirement.map()}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("request"), kRetirement.map(), s("request"), kRetirement.map()}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
  };
  // Each pair is read through the local params type, not a module-level one.
  check(t_retire, cases);
}

// ---- abstain reasons and decision outcomes

std::string reason(const std::string& name, std::initializer_list<std::string> fields) {
  // Counts map entries from the field list. fields alternates keys and values, so half its size
  // plus one for the reason tag gives the header: two keys with their values (four strings) give a
  // three-entry map.
  std::string out = header(true, 1 + fields.size() / 2) + s("reason") + s(name);
  // Appends keys and values as given, so a test can order them freely or leave one out.
  for (const std::string& x : fields) out += x;
  return out;
}

// AbstainReason is internally tagged by reason. Each variant reads from a map holding the tag and
// from a sequence led by the tag, and is always written as a map.
TEST(DecisionAbstainReason, VariantsAndFields) {
  // A two-entry fixmap (0x82) holding the tag and bytes.
  const std::string too_large = "82" + s("reason") + s("record_too_large") + s("bytes") + "cd012c";
  // A one-entry fixmap (0x81): the unit variant carries only its tag.
  const std::string unsure = "81" + s("reason") + s("insufficient_confidence");
  // The written budget_exhausted form: incumbent present as nil, lower_bound as decimal text.
  const std::string budget = reason("budget_exhausted", {s("incumbent"), "c0", s("lower_bound"), s("-42")});
  // The ten variant names in variant-index order, so index 7 is record_too_large and 9 is
  // insufficient_confidence, as the index-tag cases use.
  const std::string ten = "one of `uncovered_capability`, `unresolved_capability_iri`, `unmapped_task`, "
                          "`infeasible`, `budget_exhausted`, `unknown_fact`, `ineligible_external_agent`, "
                          "`record_too_large`, `policy_loosening`, `insufficient_confidence`";
  // Unit variants skip an unknown key such as note, but struct variants refuse one, and a sequence
  // for a unit variant must hold only the tag. lower_bound must be canonical decimal text: a
  // leading zero, a plus sign, negative zero and the empty text are refused. infeasible takes at
  // most 64 constraints, so 64 pass and 65 fail.
  const Case cases[] = {
      {too_large, too_large},
      {a({s("record_too_large"), "cd012c"}), too_large},
      {"82" + s("bytes") + "d1012c" + s("reason") + "07", too_large},  // signed form, index tag, tag last
      {unsure, unsure},
      {a({s("insufficient_confidence")}), unsure},
      {"82" + s("reason") + s("insufficient_confidence") + s("note") + "01", unsure},
      {a({s("insufficient_confidence"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      // budget_exhausted: the incumbent is optional, the bound canonical decimal text
      {reason("budget_exhausted", {s("lower_bound"), s("-42")}), budget},
      {a({s("budget_exhausted"), "c0", s("-42")}), budget},
      {a({s("budget_exhausted"), s("i1"), s("7")}),
       reason("budget_exhausted", {s("incumbent"), s("i1"), s("lower_bound"), s("7")})},
      {a({s("budget_exhausted")}),
       err("invalid length 1, expected struct variant AbstainReason::BudgetExhausted with 2 elements")},
      {reason("budget_exhausted", {s("lower_bound"), s("007")}), err("not a canonical decimal i128: 007")},
      {reason("budget_exhausted", {s("lower_bound"), s("+5")}), err("not a canonical decimal i128: +5")},
      {reason("budget_exhausted", {s("lower_bound"), s("-0")}), err("not a canonical decimal i128: -0")},
      {reason("budget_exhausted", {s("lower_bound"), s("")}), err("not a canonical decimal i128: ")},
      {reason("budget_exhausted", {s("incumbent"), "c0"}), err("missing field `lower_bound`")},
      // the other variants
      {reason("uncovered_capability", {s("iri"), s("urn:c")}), reason("uncovered_capability", {s("iri"), s("urn:c")})},
      {a({s("unmapped_task"), s("d")}), reason("unmapped_task", {s("text_digest"), s("d")})},
      {a({s("unknown_fact"), s("c1"), s("cost")}),
       reason("unknown_fact", {s("component_id"), s("c1"), s("field"), s("cost")})},
      {a({s("policy_loosening"), s("max_slots")}), reason("policy_loosening", {s("field"), s("max_slots")})},
      {reason("infeasible", {s("constraints"), "90"}), reason("infeasible", {s("constraints"), "90"})},
      {reason("infeasible", {s("constraints"), list(64, s("c"))}),
       reason("infeasible", {s("constraints"), list(64, s("c"))})},
      {reason("infeasible", {s("constraints"), list(65, s("c"))}), err("collection exceeds 64 items")},
      {reason("record_too_large", {s("bytes"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {reason("record_too_large", {s("bytes"), s("1")}), err("invalid type: string \"1\", expected u64")},
      {reason("record_too_large", {s("bytes"), "c0"}), err("invalid type: unit value, expected u64")},
      // tags and keys
      {reason("uncovered_capability", {s("iri"), s("x"), s("extra"), "01"}),
       err("unknown field `extra`, expected `iri`")},
      {reason("unknown_fact", {"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {"81" + s("reason") + "0a", err("invalid value: integer `10`, expected variant index 0 <= i < 10")},
      {"81" + s("reason") + s("Infeasible"), err("unknown variant `Infeasible`, expected " + ten)},
      {"81" + s("iri") + s("x"), err("missing field `reason`")},
      {"81" + s("reason") + "cd0001", err("invalid type: integer `1`, expected variant identifier")},
      {"81" + s("reason") + "cc09", unsure},
      {"90", err("missing field `reason`")},
      {s("infeasible"), err("invalid type: string \"infeasible\", expected internally tagged enum AbstainReason")},
  };
  check(dc::t_abstain_reason, cases);
}

// A certificate whose status is optimal, every optional field nil.
const std::string kCertificate =
    m({s("model_digest"), s(std::string(64, 'a')), s("algorithm"), s("depth_first_dual_ascent"), s("config"),
       m({s("node_budget"), "0a", s("max_certificate_leaves"), "10", s("bound_denominator"), "01", s("accepted_gap"),
          s("0")}),
       s("status"), s("optimal"), s("incumbent"), "c0", s("lower_bound"), "c0", s("proof"),
       m({s("root"), m({s("dual"), m({s("denominator"), "00", s("entries"), "90"})})}), s("nodes_expanded"), "0c"});
// One solved slot naming a component, reused in the outcome lists.
const std::string kSlot =
    m({s("slot"), s("s1"),
       s("component"), m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")})});

// A topology plan with no slots, a round cap, no leases and no allowances, its
// makespan left out.
const std::string kPlan =
    m({s("class_iri"), s("urn:topo:star"), s("slots"), "90", s("stop"), m({s("rule"), s("max_rounds"), s("n"), "03"}),
       s("lease"), m({s("per_cell"), "90", s("priority"), s("interactive")}), s("allowances"), "90"});

// DecisionOutcome is internally tagged by outcome, with solved at index 0 and abstained at 1.
TEST(DecisionOutcome, SolvedAndAbstained) {
  // The written solved form has four entries; an absent topology is left out.
  const std::string solved = m({s("outcome"), s("solved"), s("graph_digest"), s("g"), s("slots"), a({kSlot}),
                                s("certificate"), kCertificate});
  // With a topology present, it is written as a fifth entry.
  const std::string solved_planned = m({s("outcome"), s("solved"), s("graph_digest"), s("g"), s("slots"), a({kSlot}),
                                        s("certificate"), kCertificate, s("topology"), kPlan});
  // abstained with an empty reasons list.
  const std::string abstained = m({s("outcome"), s("abstained"), s("reasons"), "90"});
  // The smallest reason, used to fill reason lists up to the 64-item limit.
  const std::string one_reason = "81" + s("reason") + s("insufficient_confidence");
  // A nil topology in input is written as though absent. A solved sequence needs at least
  // graph_digest, slots and certificate after the tag, and a fourth value is read as the topology.
  // Slots and reasons both stop at 64 items.
  const Case cases[] = {
      {solved, solved},
      {m({s("graph_digest"), s("g"), s("slots"), a({kSlot}), s("certificate"), kCertificate, s("topology"), "c0",
          s("outcome"), "00"}),
       solved},
      {a({s("solved"), s("g"), a({kSlot}), kCertificate}), solved},
      {solved_planned, solved_planned},  // a planned topology is written: five entries
      {a({s("solved"), s("g"), a({kSlot}), kCertificate, kPlan}), solved_planned},
      {a({s("solved"), s("g"), a({kSlot})}),
       err("invalid length 2, expected struct variant DecisionOutcome::Solved with 4 elements")},
      {m({s("outcome"), s("solved"), s("graph_digest"), s("g"), s("slots"), list(65, kSlot), s("certificate"),
          kCertificate}),
       err("collection exceeds 64 items")},
      {m({s("outcome"), s("solved"), "04", s("g")}),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {abstained, abstained},
      {a({s("abstained"), "90"}), abstained},
      {m({s("outcome"), "01", s("reasons"), "90"}), abstained},
      {m({s("outcome"), s("abstained"), s("reasons"), list(64, one_reason)}),
       m({s("outcome"), s("abstained"), s("reasons"), list(64, one_reason)})},
      {m({s("outcome"), s("abstained"), s("reasons"), list(65, one_reason)}), err("collection exceeds 64 items")},
      {m({s("outcome"), s("abstained"), s("reasons"), "90", s("why"), "01"}),
       err("unknown field `why`, expected `reasons`")},
      {m({s("outcome"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("outcome"), s("abstained"), s("outcome"), s("abstained")}), err("duplicate field `outcome`")},
      {m({s("reasons"), "90"}), err("missing field `outcome`")},
      {"c0", err("invalid type: unit value, expected internally tagged enum DecisionOutcome")},
  };
  check(dc::t_decision_outcome, cases);
}

// ---- abstention resolutions

TEST(DecisionAbstention, ResolverForms) {
  // The written human form: only the tag, in a one-entry fixmap.
  const std::string human = "81" + s("resolver") + s("human");
  // The written model form keeps prompt_digest as nil when it is absent, unlike the omitted
  // topology of a solved outcome.
  const std::string model = m({s("resolver"), s("model"), s("producer"), s("p"), s("prompt_digest"), "c0"});
  // resolver index 1 names model. human skips an unknown key. A model sequence needs producer and
  // may add prompt_digest, so zero or three values after the tag are refused. An empty map or an
  // empty sequence is reported as a missing resolver.
  const Case cases[] = {
      {human, human},
      {m({s("resolver"), s("human"), s("note"), "01"}), human},
      {a({s("human")}), human},
      {a({s("human"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("producer"), s("p"), s("resolver"), s("model")}), model},
      {m({s("resolver"), "01", s("producer"), s("p")}), model},
      {a({s("model"), s("p")}), model},
      {a({s("model"), s("p"), s("d")}), m({s("resolver"), s("model"), s("producer"), s("p"), s("prompt_digest"), s("d")})},
      {a({s("model")}), err("invalid length 0, expected struct variant AbstentionResolver::Model with 2 elements")},
      {a({s("model"), s("p"), s("d"), "01"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("resolver"), s("model")}), err("missing field `producer`")},
      {m({s("resolver"), s("model"), s("producer"), s("p"), "02", s("d")}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("resolver"), s("model"), s("producer"), s("p"), s("prompt"), s("d")}),
       err("unknown field `prompt`, expected `producer` or `prompt_digest`")},
      {m({s("resolver"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("resolver"), s("Model")}), err("unknown variant `Model`, expected `human` or `model`")},
      {m({s("resolver"), s("human"), s("resolver"), s("human")}), err("duplicate field `resolver`")},
      {"80", err("missing field `resolver`")},
      {"90", err("missing field `resolver`")},
      {s("human"), err("invalid type: string \"human\", expected internally tagged enum AbstentionResolver")},
  };
  check(dc::t_abstention_resolver, cases);
}

// A resolution whose resolver is the human form, reused inside the resolve operation of the
// decision log.
const Entries kResolution{{
    {"record_id", s("r1")},
    {"resolution_id", s("x1")},
    {"option_id", s("o1")},
    {"resolver", "81" + s("resolver") + s("human")},
}};

// All four resolution fields are required, so a three-value sequence is refused. With two fields
// missing, the first in declaration order is named.
TEST(DecisionAbstention, ResolutionRecord) {
  // The canonical form is the named map in declaration order.
  const std::string written = kResolution.map();
  const Case cases[] = {
      {written, written},
      {kResolution.reversed().map(), written},
      {kResolution.seq(), written},
      {kResolution.by_index(), written},
      {header(false, 3) + kResolution.values(3),
       err("invalid length 3, expected struct AbstentionResolution with 4 elements")},
      {kResolution.seq_plus("c0", 1), err("invalid length 5, expected 4 elements in sequence")},
      {kResolution.without("resolver").map(), err("missing field `resolver`")},
      {kResolution.without("resolver").without("option_id").map(), err("missing field `option_id`")},
      {kResolution.with("resolver", s("human")).map(),
       err("invalid type: string \"human\", expected internally tagged enum AbstentionResolver")},
      {kResolution.keyed("option_id", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kResolution.keyed("option_id", s("option")),
       err("unknown field `option`, expected " + kResolution.names())},
  };
  check(dc::t_abstention_resolution, cases);
}

// ---- outcome evaluations

const Entries kEvaluation{{
    {"record_id", s("r1")},
    {"evaluation_id", s("e1")},
    {"class", s("observation")},
    {"selected_agent", s("a1")},
    {"lease_holder", s("l1")},
    {"fidelity", s("tool_calls")},
    {"success", "c3"},
}};

// success is optional: absent in input, it is written as nil, while false (0xc2) is kept. fidelity
// is read from its name or from a one-entry map of the name to nil, and is written as the name.
TEST(DecisionOutcomeEvaluation, Forms) {
  const std::string written = kEvaluation.map();
  // The written form for an evaluation whose success is unknown.
  const std::string unknown = kEvaluation.with("success", "c0").map();
  const Case cases[] = {
      {written, written},
      {kEvaluation.seq(), written},
      {kEvaluation.reversed().map(), written},
      // an absent success stays absent and is written as nil; false stays false
      {kEvaluation.without("success").map(), unknown},
      {header(false, 6) + kEvaluation.values(6), unknown},
      {kEvaluation.with("success", "c2").map(), kEvaluation.with("success", "c2").map()},
      {kEvaluation.with("success", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {header(false, 5) + kEvaluation.values(5),
       err("invalid length 5, expected struct DecisionOutcomeEvaluation with 7 elements")},
      {kEvaluation.seq_plus("c0", 1), err("invalid length 8, expected 7 elements in sequence")},
      // the fidelity: a name, or a one-entry map of the name to nil or an empty map
      {kEvaluation.with("fidelity", m({s("cancelled"), "c0"})).map(),
       kEvaluation.with("fidelity", s("cancelled")).map()},
      {kEvaluation.with("fidelity", "05").map(), err("invalid type: integer `5`, expected string or map")},
      {kEvaluation.with("class", s("Proof")).map(),
       err("unknown variant `Proof`, expected one of `proof`, `observation`, `claim`")},
      {"82" + s("record_id") + s("r1") + "00" + s("r1"), err("duplicate field `record_id`")},
      {kEvaluation.without("fidelity").without("class").map(), err("missing field `class`")},
      {kEvaluation.keyed("success", "07"), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
  };
  check(dc::t_decision_outcome_evaluation, cases);
}

// The producer form of an evaluation is a separate type carrying producer instead of record_id,
// and record_id is unknown to it.
TEST(DecisionOutcomeEvaluation, ProducerForm) {
  // Seven fields in this type's order, with success false.
  const Entries labelled{{{"evaluation_id", s("e1")}, {"class", s("claim")}, {"producer", s("p")},
                          {"selected_agent", s("a1")}, {"lease_holder", s("l1")}, {"fidelity", s("cancelled")},
                          {"success", "c2"}}};
  // An absent success is written as nil here too, and a five-value sequence is refused.
  check(dc::t_outcome_evaluation, {
      {labelled.map(), labelled.map()},
      {labelled.seq(), labelled.map()},
      {labelled.without("success").map(), labelled.with("success", "c0").map()},
      {labelled.with("record_id", s("r")).map(), err("unknown field `record_id`, expected " + labelled.names())},
      {header(false, 5) + labelled.values(5), err("invalid length 5, expected struct OutcomeEvaluation with 7 elements")},
  });
}

// ---- decision-log operations

std::string log(const std::string& op) { return m({s("op"), op}); }
// Same entry counting as reason(): half the alternating keys and values, plus one for the op tag.
std::string op(const std::string& name, std::initializer_list<std::string> fields) {
  std::string out = header(true, 1 + fields.size() / 2) + s("op") + s(name);
  for (const std::string& x : fields) out += x;
  return out;
}

// DecisionLogOp is internally tagged by op. Each operation is shown in map, sequence and index-key
// forms, with its own field limits and refusals.
TEST(DecisionLog, OperationsAndTags) {
  const std::string get = log(op("get", {s("tenant_id"), s("t"), s("record_id"), s("r")}));
  const std::string verify = log(op("verify", {s("tenant_id"), s("t"), s("record_id"), s("r")}));
  // The default compaction policy, a tagged map of its own.
  const std::string policy = "81" + s("policy") + s("default");
  // limit is given as the largest uint 32 value. The field is a u32, so the value one above it, in
  // uint 64 form, is refused.
  const std::string compact = log(op("compact", {s("tenant_id"), s("t"), s("policy"), policy, s("limit"), "ceffffffff"}));
  const std::string resolve = log(op("resolve", {s("tenant_id"), s("t"), s("resolution"), kResolution.map()}));
  const std::string evaluate = log(op("evaluate", {s("tenant_id"), s("t"), s("evaluation"), kEvaluation.map()}));
  // The aggregate request: question_id is nil and window holds from_ms and to_ms, which a sequence
  // gives as a pair.
  const std::string aggregate_request =
      m({s("tenant_id"), s("t"), s("question_id"), "c0", s("window"), m({s("from_ms"), "01", s("to_ms"), "02"})});
  // aggregate has the request as its only field.
  const std::string aggregate = log(op("aggregate", {s("request"), aggregate_request}));
  // The eight op names in variant-index order, so get is index 2, as the index-key get case uses.
  const std::string eight = "one of `commit`, `evaluate`, `get`, `aggregate`, `compact`, `verify`, `resolve`, `learn`";
  // Nested records such as the resolution and evaluation may come in sequence form inside a
  // sequence op, and are written as maps. learn holds a write tagged by write one level down,
  // whose own refusals surface unchanged.
  const Case cases[] = {
      {get, get},
      {log(m({s("record_id"), s("r"), s("tenant_id"), s("t"), s("op"), s("get")})), get},
      {log(m({s("op"), "02", "00", s("t"), "01", s("r")})), get},
      {log(a({s("verify"), s("t"), s("r")})), verify},
      {log(a({s("verify"), s("t")})), err("invalid length 1, expected struct variant DecisionLogOp::Verify with 2 elements")},
      {log(a({s("verify"), s("t"), s("r"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      {compact, compact},
      {log(a({s("compact"), s("t"), policy, "ce00000000"})),
       log(op("compact", {s("tenant_id"), s("t"), s("policy"), policy, s("limit"), "00"}))},
      {log(op("compact", {s("tenant_id"), s("t"), s("policy"), policy, s("limit"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {log(op("compact", {s("tenant_id"), s("t"), s("policy"), policy, s("limit"), "ff"})),
       err("invalid value: integer `-1`, expected u32")},
      {log(op("compact", {s("tenant_id"), s("t"), s("limit"), "01"})), err("missing field `policy`")},
      {log(op("compact", {s("tenant_id"), s("t"), "03", "01"})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {log(op("compact", {s("tenant"), s("t")})),
       err("unknown field `tenant`, expected one of `tenant_id`, `policy`, `limit`")},
      {resolve, resolve},
      {log(a({s("resolve"), s("t"), kResolution.seq()})), resolve},
      {evaluate, evaluate},
      {log(a({s("evaluate"), s("t"), kEvaluation.seq()})), evaluate},
      // aggregate: its one field is the request
      {log(a({s("aggregate"), a({s("t"), "c0", a({"01", "02"})})})), aggregate},
      {log(op("aggregate", {s("request"), aggregate_request, s("tenant_id"), s("t")})),
       err("unknown field `tenant_id`, expected `request`")},
      {log(op("aggregate", {"01", aggregate_request})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {log(a({s("aggregate"), aggregate_request, "c0"})), err("invalid length 2, expected 1 element in sequence")},
      // learn: its write is tagged by "write" one level down
      {log(op("learn", {s("tenant_id"), s("t"), s("write"), m({s("write"), s("fit_adapter")})})),
       err("missing field `request`")},
      {log(op("learn", {s("tenant_id"), s("t"), s("write"), s("record_outcome")})),
       err("invalid type: string \"record_outcome\", expected internally tagged enum LearningWrite")},
      {log(op("learn", {s("tenant_id"), s("t"), s("write"), m({s("write"), "04"})})),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {log(op("learn", {s("tenant_id"), s("t"), s("write"), m({s("write"), s("move_pointer")})})),
       err("missing field `pointer`")},
      // tags
      {log(op("Get", {})), err("unknown variant `Get`, expected " + eight)},
      {log(m({s("op"), "08"})), err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      {log(m({s("tenant_id"), s("t")})), err("missing field `op`")},
      {log("90"), err("missing field `op`")},
      {log(m({s("op"), s("get"), s("op"), s("get")})), err("duplicate field `op`")},
      {log(op("get", {s("tenant_id"), s("t"), s("record"), s("r")})),
       err("unknown field `record`, expected `tenant_id` or `record_id`")},
      {log(op("get", {s("tenant_id"), s("t"), "02", s("r")})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {log(op("learn", {s("tenant_id"), s("t"), "02", s("r")})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      // the params: a map whose one key is `op`
      {m({s("op"), s("get"), s("tenant_id"), s("t")}),
       err("invalid type: string \"get\", expected internally tagged enum DecisionLogOp")},
      {m({s("tenant_id"), s("t"), s("op"), s("get")}), err("unknown field `tenant_id`, expected `op`")},
      {a({op("get", {s("tenant_id"), s("t"), s("record_id"), s("r")})}),
       err("invalid type: sequence, expected struct variant Method::DecisionLog")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"80", err("missing field `op`")},
  };
  check(t_log, cases);
}

// ---- decision commits

const Entries kContext{{{"request_id", "00"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", "d940" + repeat("30", 64)}, {"tenant_id", s("t1")},
                        {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_revision", s("r1")},
                        {"policy_digest", s("pd")}, {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "c0"}, {"trace_id", "c0"}, {"created_at_ms", "cf0000018bcfe56800"}}};

// A record that abstained with no reasons; its inputs name a default policy and
// leave out the templates, which the canonical form writes as the empty list.
const std::string kPolicy =
    m({s("schema_version"), "01", s("objective"), m({s("order"), s("lexicographic"), s("levels"), "90"}),
       s("unknown_cost"), s("exclude_when_strict"), s("accepted_gap"), s("0"), s("node_budget"), "cd2710",
       s("max_templates"), "08", s("max_slots"), "04", s("max_nogood_rounds"), "03", s("max_why_not_per_slot"), "02",
       s("a2a_requires_observation"), "c3", s("cold_start"), m({s("mode"), s("deterministic_only")})});
// Inputs of kRecord: a request with a default policy, the full policy record, no candidates, and
// the solver settings.
const std::string kInputs =
    m({s("request"), m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"),
                        m({s("kinds"), "90", s("classification_under"), "c0"}), s("policy"),
                        m({s("policy"), s("default")})}),
       s("candidates"), "90", s("ontology_digest"), s("o"), s("policy"), kPolicy, s("policy_digest"), s("p"),
       s("catalog_digest"), s("k"), s("solver"),
       m({s("algorithm"), s("depth_first_dual_ascent"), s("node_budget"), "cd2710"})});
// A decision record of nineteen fields with an abstained outcome. It is round-tripped before use,
// so the test needs no hand-written canonical form for it.
const Entries kRecord{{{"schema_version", "01"},
                       {"record_id", s("r1")},
                       {"tenant_id", s("t")},
                       {"caller_principal", s("u")},
                       {"created_at_ms", "cf0000018c0a1b2c3d"},
                       {"question", s("assemble")},
                       {"candidate_source", m({s("source"), s("agent_library"), s("kinds"), "90",
                                               s("classification_under"), "c0"})},
                       {"inputs", kInputs},
                       {"inputs_digest", s("i")},
                       {"resolution_kind", s("abstention")},
                       {"evidence_class", s("proof")},
                       {"derivation_class", s("proof")},
                       {"trace_fidelity", m({s("fidelity"), s("full_step")})},
                       {"premises", "90"},
                       {"eliminated", "90"},
                       {"derivations", "90"},
                       {"outcome", m({s("outcome"), s("abstained"), s("reasons"), "90"})},
                       {"why_not", "90"},
                       {"record_digest", s("d")}}};

// The commit request nests a mutation context and a decision record. Both are first written
// through their own types, and the request must embed those written forms.
TEST(DecisionCommit, RequestForms) {
  // The record as its own type writes it; the expected commit output is built from this.
  const std::string record = ov::test::roundtrip(dc::t_decision_record, kRecord.map());
  // roundtrip reports failure as text beginning with error:, so this stops the test there rather
  // than comparing later cases against error text.
  ASSERT_EQ(record.rfind("error:", 0), std::string::npos) << record;
  // The context as the agent-library mutation-context type writes it, for the same reason.
  const std::string context = ov::test::roundtrip(ov::protocol::agent_library::t_agent_library_mutation_context, kContext.map());
  // The request as given, with the raw context and record.
  const Entries request{{{"context", kContext.map()}, {"record", kRecord.map()}, {"expected_catalog_digest", s("cat")}}};
  // The same request with the written context and record, the form every accepted input must
  // reach.
  const Entries written{{{"context", context}, {"record", record}, {"expected_catalog_digest", s("cat")}}};
  const std::string out = m({s("request"), written.map()});
  // The three request fields in declaration order, as the unknown-field message lists them.
  const std::string three = "one of `context`, `record`, `expected_catalog_digest`";
  // record is index 1 of the three fields, and 3 is out of range. A sequence of two values, or one
  // of four, is refused. A bad nested record or context is reported with its own message.
  const Case cases[] = {
      {m({s("request"), request.map()}), out},
      {m({s("request"), request.seq()}), out},
      {m({s("request"), request.reversed().map()}), out},
      {m({"00", request.by_index()}), out},
      {m({s("request"), request.with("expected_catalog_digest", s("")).map()}),
       m({s("request"), written.with("expected_catalog_digest", s("")).map()})},
      // the request's own refusals
      {m({s("request"), request.without("context").map()}), err("missing field `context`")},
      {m({s("request"), request.keyed("record", "01")}), out},
      {m({s("request"), request.keyed("record", "03")}),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("request"), request.keyed("expected_catalog_digest", s("catalog_digest"))}),
       err("unknown field `catalog_digest`, expected " + three)},
      {m({s("request"), header(false, 2) + request.values(2)}),
       err("invalid length 2, expected struct DecisionCommitRequest with 3 elements")},
      {m({s("request"), request.seq_plus("c0", 1)}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("request"), s("x")}), err("invalid type: string \"x\", expected struct DecisionCommitRequest")},
      // a bad record is reported with the record's own message
      {m({s("request"), request.with("record", kRecord.without("record_digest").map()).map()}),
       err("missing field `record_digest`")},
      {m({s("request"), request.with("context", kContext.without("principal").map()).map()}),
       err("missing field `principal`")},
      // the params: a map whose one key is `request`
      {a({request.map()}), err("invalid type: sequence, expected struct variant Method::DecisionCommit")},
      {m({s("record"), kRecord.map()}), err("unknown field `record`, expected `request`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("request"), request.map(), s("request"), request.map()}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
  };
  check(t_commit, cases);
}

// ---- commit outcome bundles

const Entries kBundle{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                       {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                       {"work_item_id", s("i")}, {"fence_token", "03"}, {"run_id", s("r")},
                       {"artifacts", "90"}, {"trace_ref", s("tr")}, {"tool_call_refs", "90"},
                       {"outcome_ref", s("or")}, {"capability_digest", s("c")}, {"catalog_digest", s("g")},
                       {"policy_digest", s("pd")}, {"model_digest", s("md")}, {"event_sequence", "04"},
                       {"completeness", s("complete")}, {"missing_refs", "90"}, {"outbox_id", s("ob")},
                       {"langfuse_observation_refs", "90"}}};

TEST(DecisionCommitOutcomeBundle, DefaultedListsAndRefusals) {
  const std::string out = kBundle.map();  // 22 entries: no result reference or digest
  // All twenty-four field names in declaration order, including result_ref and result_digest,
  // which kBundle omits.
  const std::string names =
      "one of `schema_version`, `delegation_id`, `delegator_id`, `selected_agent_id`, `executor_lease_actor`, "
      "`outcome`, `work_item_id`, `fence_token`, `run_id`, `result_ref`, `result_digest`, `artifacts`, `trace_ref`, "
      "`tool_call_refs`, `outcome_ref`, `capability_digest`, `catalog_digest`, `policy_digest`, `model_digest`, "
      "`event_sequence`, `completeness`, `missing_refs`, `outbox_id`, `langfuse_observation_refs`";
  // kBundle without its four list fields, to show each one defaults to empty.
  const Entries required = kBundle.without("artifacts").without("tool_call_refs").without("missing_refs")
                               .without("langfuse_observation_refs");
  // The sequence form: nil in the places of the two optional references.
  std::string seq23 = "dc0017";
  // Takes the first 21 of kBundle's 22 values, through outbox_id, and puts two nils after run_id
  // (k = 8) for result_ref and result_digest. That gives 21 + 2 = 23 values, matching the array 16
  // header for 23.
  for (std::size_t k = 0; k < 21; ++k) seq23 += kBundle.items[k].second + (k == 8 ? "c0c0" : "");
  // The 22-value case drops outbox_id from seq23, so too few values fail. In the key cases,
  // substr(6) strips a 3-byte map 16 header and a new one is written. Removing fence_token and
  // adding it back under index 7 restores the 22 entries. Index 24 is out of range.
  const Case cases[] = {
      {out, out},
      {required.map(), out},  // the four lists read as empty and are written out
      {required.reversed().map(), out},
      {seq23, out},  // the observation references alone may be left out of a sequence
      {"dc0016" + seq23.substr(6, seq23.size() - 6 - kBundle.items[20].second.size()),
       err("invalid length 22, expected struct CommitOutcomeBundle with 24 elements")},
      {kBundle.with("artifacts", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kBundle.with("fence_token", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kBundle.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kBundle.without("delegation_id").without("outbox_id").map(), err("missing field `delegation_id`")},
      {"de0018" + kBundle.with("result_ref", "c0").map().substr(6) + s("result_ref") + s("x"),
       err("duplicate field `result_ref`")},
      // Keys: an 8-bit index names its field; a wider or signed integer is no identifier.
      {"de0016" + kBundle.without("fence_token").map().substr(6) + "07" + "03", out},
      {"de0017" + out.substr(6) + "18" + "00", err("invalid value: integer `24`, expected field index 0 <= i < 24")},
      {"de0017" + out.substr(6) + "ff" + "00", err("invalid type: integer `-1`, expected field identifier")},
      {"de0017" + out.substr(6) + "cd0007" + "03", err("invalid type: integer `7`, expected field identifier")},
      // Names match exactly, and an unknown name is reported ahead of a missing field.
      {"de0016" + kBundle.without("outcome").map().substr(6) + s("Outcome") + s("o"),
       err("unknown field `Outcome`, expected " + names)},
      {"de0016" + kBundle.without("outbox_id").map().substr(6) + s("zzz") + "01",
       err("unknown field `zzz`, expected " + names)},
  };
  check(dc::t_commit_outcome_bundle, cases);
}

// ---- the commit operation of the decision log

// A statistical record that explored one option: its nested records in the
// forms their own writers give, so the record is canonical as it stands.
const std::string kDep = m({s("component_id"), s("fs"), s("kind"), s("schema"), s("definition_digest"), s("d")});
// The propensity rational carried by the explored outcome.
const std::string kOneInTwenty = m({s("numerator"), "01", s("denominator"), "14"});
// Inputs of the statistical record: feature schema, policy, feature matrix, shortlist and
// exploration settings, with the optional parts nil.
const std::string kStatInputs =
    m({s("feature_schema"), kDep, s("head"), "c0", s("policy"), m({s("policy"), s("default")}), s("policy_digest"),
       s("pd"), s("params"), "90", s("classification_rules"), s("r"), s("feature_matrix"),
       m({s("matrix"), s("blob"), s("sha256"), s("h"), s("length"), "cd0400", s("rows"), "02", s("columns"), "03"}),
       s("shortlist"), m({s("ann_recall_mode"), s("exact"), s("now_ms"), "07", s("embedder_model_digest"), s("e")}),
       s("exploration"), m({s("seed_commitment"), s("c"), s("revealed_seed"), "c0", s("budget_digest"), s("d")})});
// A statistical decision record whose outcome explored option a. Its nested records are already
// canonical, and the test still round-trips it before use.
const Entries kStatRecord{{
    {"schema_version", "01"},
    {"record_id", s("r")},
    {"tenant_id", s("t")},
    {"caller_principal", s("p")},
    {"created_at_ms", "cd0400"},
    {"question", m({s("question_id"), s("q"), s("kind"), s("connector_event_triage"), s("safety"), s("write_back")})},
    {"candidate_source", m({s("source"), s("declared"), s("options_digest"), s("o")})},
    {"inputs", kStatInputs},
    {"inputs_digest", s("i")},
    {"resolution_kind", s("statistical")},
    {"evidence_class", s("observation")},
    {"trace_fidelity", m({s("fidelity"), s("full_step")})},
    {"premises", "90"},
    {"outcome", m({s("outcome"), s("explored"), s("option_id"), s("a"), s("propensity"), kOneInTwenty})},
    {"calibration", "c0"},
    {"explanation", "c0"},
    {"audit", "c0"},
    {"logging_propensities", "90"},
    {"nl_binding", "c0"},
    {"synthetic_evidence", "c2"},
    {"record_digest", s("d")},
}};

// The commit op takes a statistical record and an optional evaluator. A missing evaluator reads as
// none and is written as nil, and the record's own refusal passes through unchanged.
TEST(DecisionLog, CommitWithOptionalEvaluator) {
  // The record as its own type writes it, embedded in every expected output.
  const std::string record = ov::test::roundtrip(dc::t_statistical_decision_record, kStatRecord.map());
  // Stops on a round-trip failure so that later cases do not compare against error text.
  ASSERT_EQ(record.rfind("error:", 0), std::string::npos) << record;
  // A written evaluator with role nil; an input that leaves role out writes the same.
  const std::string evaluator = m({s("principal"), s("p"), s("role"), "c0", s("expires_at_ms"), "cd03e8"});
  // The written commit with no evaluator: the evaluator entry is kept, as nil.
  const std::string bare = log(op("commit", {s("record"), record, s("evaluator"), "c0"}));
  const std::string named = log(op("commit", {s("record"), record, s("evaluator"), evaluator}));
  // In sequence form the evaluator follows the record, and the evaluator's own sequence gives
  // principal, role and expiry by position.
  const Case cases[] = {
      {bare, bare},
      {log(op("commit", {s("record"), kStatRecord.map()})), bare},  // a missing evaluator is none, written as nil
      {log(a({s("commit"), kStatRecord.map(), "c0"})), bare},
      {named, named},
      {log(a({s("commit"), record, a({s("p"), "c0", "cd03e8"})})), named},
      {log(op("commit", {s("record"), record, s("evaluator"), m({s("principal"), s("p"), s("expires_at_ms"), "cd03e8"})})),
       named},
      {log(op("commit", {s("record"), record, s("evaluator"), m({s("principal"), s("p")})})),
       err("missing field `expires_at_ms`")},
      {log(op("commit", {s("record"), record, s("evaluator"), "c0", s("x"), "01"})),
       err("unknown field `x`, expected `record` or `evaluator`")},
      {log(op("commit", {s("evaluator"), "c0"})), err("missing field `record`")},
      {log(a({s("commit")})), err("invalid length 0, expected struct variant DecisionLogOp::Commit with 2 elements")},
      // the record's own refusal is passed on unchanged
      {log(op("commit", {s("record"), kStatRecord.without("outcome").map()})), err("missing field `outcome`")},
  };
  check(t_log, cases);
}

}  // namespace
