// The `SemanticIndex` operation read from request bodies and written back
// canonically: the params' single field `op`, the operation tagged by "op"
// inside its own map (or first in its sequence), the 22 operations with their
// fields beside the tag, and the values they carry (queue classes, binding
// states, optional cursors and successors, nested leases, records, drafts,
// transitions and artifacts).
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "msgpack/digest.hpp"
#include "protocol/method.hpp"
#include "protocol/mutation/mutation.hpp"
#include "protocol/semantic/index.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::Entries;
using ov::test::dg;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace mu = ov::protocol::mutation;
namespace se = ov::protocol::semantic;

const ov::codec::Type& kMethod = ov::protocol::t_method;
const std::string kNil = "c0";

// A request body of SemanticIndex whose params hold `op` (hex) under "op".
std::string body(const std::string& op) { return method_body("SemanticIndex", "81" + s("op") + op); }

// An operation in its canonical map form: the tag first, then the fields.
std::string op_map(const std::string& wire, const Entries& fields) {
  std::string out = header(true, fields.items.size() + 1) + s("op") + s(wire);
  for (const auto& [k, v] : fields.items) out += s(k) + v;
  return out;
}
// The sequence form: the wire name (or another tag hex), then the first n values.
std::string op_seq(const std::string& tag_hex, const Entries& fields, std::size_t n) {
  return header(false, n + 1) + tag_hex + fields.values(n);
}

const std::string kOpNames =
    "one of `admit_binding`, `refresh_binding`, `transition_binding`, `drop_binding`, `admit_source_record`, "
    "`admit_source_page`, `admit_source_reconcile`, `admit_source_replacement`, `subscribe_stage_consumer`, "
    "`claim_stage_leases`, `validate_stage_lease`, `stage_status`, `complete_stage`, `complete_generation_stage`, "
    "`complete_sql_source_stage`, `replay_completed_sql_source_stage`, `release_stage_lease`, "
    "`get_binding_request`, `binding`, `sql_source_manifest`, `list_bindings`, `live_generation`";
const std::string kQueueNames = "one of `fast`, `medium`, `slow_heavy`";
const std::string kStateNames = "one of `pending`, `building`, `live`, `disabled`, `failed`, `dropping`";

// ---- nested records, each valid on its own

// The identity digest as the array of 32 unsigned integers it travels as.
std::string identity_digest_hex(const ov::mp::Digest32& d) {
  std::string out = "dc0020";
  for (std::uint8_t x : d) out += (x >= 0x80 ? "cc" : "") + compact_hex(std::string(1, static_cast<char>(x)));
  return out;
}

std::string graph_identity() {
  const std::string scope = m({s("kind"), s("graph"), s("graph"), s("g")});
  const auto d = std::get<ov::mp::Digest32>(mu::compute_mutation_scope_digest("t", mu::ScopeView{false, 0, "g"}, "i"));
  return m({s("tenant"), s("t"), s("scope"), scope, s("incarnation_id"), s("i"), s("identity_digest"),
            identity_digest_hex(d)});
}

const Entries kRecord{{
    {"schema_version", "01"},
    {"batch_id", s("batch")},
    {"ordinal", "00"},
    {"identity", graph_identity()},
    {"committed_version", m({s("graph"), m({s("source"), "01", s("target"), "02"})})},
    {"commit_sequence", "05"},
    {"intent", m({s("topic"), s("semantic"), s("key"), s("k1"), s("payload"), "c403010203", s("headers"), "80"})},
    {"created_at_ms", "cf0000010000000000"},
}};

const Entries kLease{{
    {"record", kRecord.map()},
    {"consumer", s("worker-a")},
    {"lease_epoch", "03"},
    {"lease_until_ms", "cd7530"},
    {"attempt", "01"},
}};

const Entries kIntent{{
    {"binding_id", s("b1")},
    {"binding_digest", dg('1')},
    {"generation", "07"},
    {"scope", m({s("scope"), s("entity"), s("source_entity_id"), s("e1")})},
    {"source_revision", s("r1")},
    {"stage", s("S4")},
    {"predecessor", m({s("proof"), s("none")})},
    {"input_digest", dg('2')},
    {"intent_digest", dg('3')},
}};

const Entries kTransition{{
    {"intent", kIntent.map()},
    {"receipt", m({s("intent_digest"), dg('3'), s("output_digest"), dg('4'), s("cursor"), s("c1"),
                   s("completed_at"), s("t1"), s("outcome"), s("completed")})},
    {"generation_checkpoint", kNil},
}};

const std::string kArtifactNone = m({s("artifact"), s("none")});
const std::string kVector =
    m({s("binding_id"), s("b1"), s("binding_digest"), dg('1'), s("generation"), "03", s("source_entity_id"), s("e1"),
       s("source_revision"), s("r9"), s("model_digest"), s("md"), s("preprocess_digest"), s("pd"), s("dimension"),
       "02", s("purpose_id"), s("search"), s("policy_digest"), s("pol"), s("values"), a({"ca3f800000", "cabf000000"}),
       s("values_digest"), dg('2')});
const std::string kArtifactVector = m({s("artifact"), s("vector"), s("vector"), kVector});

const std::string kLexicalManifest = m({
    s("binding_id"), s("b1"), s("binding_digest"), dg('3'), s("generation"), "04", s("source_revision"), s("r10"),
    s("identity"),
    m({s("binding_id"), s("b1"), s("binding_digest"), dg('1'), s("analyzer_id"), s("std"), s("analyzer_revision"),
       s("7"), s("analyzer_config_digest"), s("abc"), s("generation"), "03", s("source_revision"), s("r9"),
       s("purpose_id"), s("search"), s("policy_digest"), s("abc"), s("lexical_index_digest"), dg('2')}),
    s("artifact_digest"), dg('4'), s("row_count"), "00", s("completed_receipt_digest"), dg('5'), s("completed_at"),
    s("t2"),
});
const std::string kGenerationArtifact = m({s("artifact"), s("lexical_index_manifest"), s("manifest"), kLexicalManifest});

const Entries kManifestDraft{{
    {"binding_id", s("b1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"source_identity",
     m({s("tenant_scope"), s("t"), s("catalog_id"), s("cat"), s("schema_id"), s("public"), s("table_id"), s("docs"),
        s("column_id"), s("body"), s("record_identity_digest"), dg('1'), s("source_identity_digest"), dg('2')})},
    {"source_revision", s("rev-3")},
    {"source_content_digest", dg('b')},
    {"source_schema_revision", "cd0400"},
    {"source_schema_digest", s("schema-d")},
    {"source_field_set_digest", s("fields-d")},
    {"source_acl_revision", "09"},
    {"source_acl_digest", s("acl-d")},
    {"authorization_receipt_digest", dg('c')},
    {"completed_receipt_digest", dg('d')},
    {"completed_at", s("2026-01-02T03:04:05Z")},
}};

const std::string kComponents =
    m({s("rbac_policy_revision"), "01", s("rbac_policy_digest"), s("rbac-d"), s("row_policy_revision"), "02",
       s("row_policy_digest"), s("row-d"), s("source_acl_revision"), "03", s("source_acl_digest"), s("acl-d")});

// The draft's tenant differs from the operations' "t": nothing compares them.
const Entries kDraft{{
    {"binding_id", s("b1")},
    {"tenant_id", s("other-tenant")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("actor")},
    {"purpose_id", s("search")},
    {"policy", kComponents},
    {"source_selector", m({s("kind"), s("sql_column_ref"), s("selector"),
                           m({s("catalog_id"), s("cat"), s("schema_id"), s("public"), s("table_id"), s("docs"),
                              s("column_id"), s("body")})})},
    {"source_schema_digest", s("schema-d")},
    {"source_revision", s("rev-3")},
    {"source_field_set_digest", s("fields-d")},
    {"dimension", "cd0180"},
    {"metric", s("cosine")},
    {"model", m({s("model_id"), s("e5"), s("model_revision"), s("r2"), s("preprocess_digest"), s("pd"),
                 s("model_digest"), s("md")})},
    {"generation", "00"},
    {"maintenance_policy_id", s("nightly")},
    {"lexical_index", m({s("analyzer_id"), s("std"), s("analyzer_revision"), s("7"), s("analyzer_config_digest"),
                         s("abc")})},
    {"ann_index", m({s("method"), s("hnsw"), s("parameters_digest"), s("p")})},
    {"created_at", s("2026-01-01T00:00:00Z")},
}};

const Entries kRequest{{
    {"request_id", s("r1")},
    {"tenant_id", s("t")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("actor")},
    {"purpose_id", s("search")},
    {"policy_identity", m({s("tenant_id"), s("t"), s("effective_actor_scope"), s("actor"), s("purpose_id"),
                           s("search"), s("components"), kComponents, s("policy_digest"), s("pol")})},
    {"command", m({s("operation"), s("semantic_binding_get"), s("binding_id"), s("b1")})},
    {"approval", kNil},
}};

const std::string kFilter =
    m({s("source_entity_ids"), a({s("e1"), s("e2")}), s("required_source_revision"), kNil, s("max_results"), "0a"});

// ---- the 22 operations, one valid value of each in canonical order

struct Op {
  std::string wire;
  std::string name;
  Entries fields;
};

Entries tb(std::initializer_list<std::pair<std::string, std::string>> rest) {
  Entries e{{{"tenant_id", s("t")}, {"binding_id", s("b")}}};
  for (const auto& kv : rest) e.items.push_back(kv);
  return e;
}

const std::vector<Op>& operations() {
  static const std::vector<Op> ops = {
      {"admit_binding", "AdmitBinding", tb({{"draft", kDraft.map()}, {"idempotency_key", s("k")}})},
      {"refresh_binding", "RefreshBinding",
       tb({{"expected_generation", "07"}, {"draft", kDraft.map()}, {"source_manifest", kManifestDraft.map()},
           {"idempotency_key", s("k")}})},
      {"transition_binding", "TransitionBinding",
       tb({{"expected_generation", "07"}, {"next_state", s("live")}, {"idempotency_key", s("k")}})},
      {"drop_binding", "DropBinding", tb({{"expected_generation", "07"}, {"idempotency_key", s("k")}})},
      {"admit_source_record", "AdmitSourceRecord", tb({{"record", kRecord.map()}})},
      {"admit_source_page", "AdmitSourcePage", tb({{"record", kRecord.map()}, {"cursor", s("c")}})},
      {"admit_source_reconcile", "AdmitSourceReconcile", tb({{"record", kRecord.map()}})},
      {"admit_source_replacement", "AdmitSourceReplacement",
       tb({{"draft", kDraft.map()}, {"source_manifest", kManifestDraft.map()}, {"record", kRecord.map()}})},
      {"subscribe_stage_consumer", "SubscribeStageConsumer", tb({{"consumer", s("w")}})},
      {"claim_stage_leases", "ClaimStageLeases",
       tb({{"consumer", s("w")}, {"queue_class", s("medium")}, {"limit", "0a"}, {"lease_ms", "cd7530"}})},
      {"validate_stage_lease", "ValidateStageLease", tb({{"consumer", s("w")}, {"lease", kLease.map()}})},
      {"stage_status", "StageStatus", tb({{"consumer", s("w")}, {"queue_class", s("fast")}})},
      {"complete_stage", "CompleteStage",
       tb({{"lease", kLease.map()}, {"transition", kTransition.map()}, {"artifact", kArtifactNone},
           {"successor", kIntent.map()}})},
      {"complete_generation_stage", "CompleteGenerationStage",
       tb({{"lease", kLease.map()}, {"transition", kTransition.map()}, {"artifact", kGenerationArtifact},
           {"successor", kNil}})},
      {"complete_sql_source_stage", "CompleteSqlSourceStage",
       tb({{"lease", kLease.map()}, {"transition", kTransition.map()}, {"successor", kIntent.map()},
           {"page_cursor", s("p")}})},
      {"replay_completed_sql_source_stage", "ReplayCompletedSqlSourceStage",
       tb({{"lease", kLease.map()}, {"expected_intent", kIntent.map()}})},
      {"release_stage_lease", "ReleaseStageLease", tb({{"lease", kLease.map()}})},
      {"get_binding_request", "GetBindingRequest", Entries{{{"request", kRequest.map()}}}},
      {"binding", "Binding", tb({})},
      {"sql_source_manifest", "SqlSourceManifest", tb({{"generation", "07"}, {"source_entity_id", s("e1")}})},
      {"list_bindings", "ListBindings", tb({{"filter", kFilter}, {"cursor", s("c")}})},
      {"live_generation", "LiveGeneration", tb({})},
  };
  return ops;
}

const Op& op(const std::string& wire) {
  for (const Op& o : operations())
    if (o.wire == wire) return o;
  throw std::logic_error("no operation " + wire);
}

// The expected part of a variant's unknown-field message.
std::string names(const Entries& e) {
  if (e.items.size() == 1) return "`" + e.items[0].first + "`";
  if (e.items.size() == 2) return "`" + e.items[0].first + "` or `" + e.items[1].first + "`";
  return e.names();
}
std::string elements(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

// ---- the worked examples, byte for byte

TEST(SemanticIndexOp, WorkedBodies) {
  // 82, a6 "method", ad "SemanticIndex", a6 "params", 81, a2 "op", 83, a2 "op", a7 "binding",
  // a9 "tenant_id", a2 "t1", aa "binding_id", a2 "b1"
  const std::string binding =
      "82a66d6574686f64ad53656d616e746963496e646578a6706172616d7381a26f7083a26f70a762696e64696e67"
      "a974656e616e745f6964a27431aa62696e64696e675f6964a26231";
  check(kMethod, {
      {body(m({s("op"), s("binding"), s("tenant_id"), s("t1"), s("binding_id"), s("b1")})), binding},
      // The tag may stand anywhere; it is written first.
      {body(m({s("binding_id"), s("b1"), s("op"), s("binding"), s("tenant_id"), s("t1")})), binding},
      {body(a({s("binding"), s("t1"), s("b1")})), binding},
      {body(m({s("op"), "12", "01", s("b1"), "00", s("t1")})), binding},
      {body(m({b("op"), b("binding"), b("tenant_id"), b("t1"), b("binding_id"), b("b1")})), binding},
      {method_body("SemanticIndex", m({"00", a({s("binding"), s("t1"), s("b1")})})), binding},
      {method_body("SemanticIndex", m({b("op"), a({s("binding"), s("t1"), s("b1")})})), binding},
  });
  // claim_stage_leases: limit 300 as cd 01 2c, lease_ms 30000 as cd 75 30, the class as its bare name.
  const std::string claim = op_map("claim_stage_leases", tb({{"consumer", s("w")}, {"queue_class", s("slow_heavy")},
                                                             {"limit", "cd012c"}, {"lease_ms", "cd7530"}}));
  ASSERT_NE(claim.find("ab" + compact_hex("queue_class") + "aa" + compact_hex("slow_heavy")), std::string::npos);
  check(kMethod, {
      {body(op_seq(s("claim_stage_leases"), tb({{"consumer", s("w")}, {"queue_class", m({"02", kNil})},
                                                {"limit", "ce0000012c"}, {"lease_ms", "cf0000000000007530"}}),
                   6)),
       body(claim)},
  });
}

// ---- every operation in every input form

TEST(SemanticIndexOp, EveryOperationReadsInEveryForm) {
  ASSERT_EQ(operations().size(), 22u);
  for (std::size_t i = 0; i < operations().size(); ++i) {
    const Op& o = operations()[i];
    const std::size_t n = o.fields.items.size();
    const std::string canon = op_map(o.wire, o.fields);
    const std::string index_tag = compact_hex(std::string(1, static_cast<char>(i)));
    const std::string variant = "struct variant SemanticIndexOp::" + o.name;
    SCOPED_TRACE(o.wire);
    // A map of n + 1 entries: a single header byte.
    ASSERT_EQ(canon.substr(0, 2), compact_hex(std::string(1, static_cast<char>(0x80 | (n + 1)))));
    std::string reversed = header(true, n + 1);
    for (const auto& [k, v] : o.fields.reversed().items) reversed += s(k) + v;
    reversed += s("op") + s(o.wire);
    std::string by_index = header(true, n + 1) + s("op") + index_tag;
    for (std::size_t k = 0; k < n; ++k) by_index += compact_hex(std::string(1, static_cast<char>(k))) + o.fields.items[k].second;
    check(kMethod, {
        {body(canon), body(canon)},
        {body(reversed), body(canon)},
        {body(by_index), body(canon)},
        {body(op_seq(s(o.wire), o.fields, n)), body(canon)},
        {body(op_seq(index_tag, o.fields, n)), body(canon)},
        {body(op_seq(b(o.wire), o.fields, n)), body(canon)},
        // A short sequence, a long one, an unknown key, an index past the fields, a key repeated.
        {body(op_seq(s(o.wire), o.fields, n - 1)),
         err("invalid length " + std::to_string(n - 1) + ", expected " + variant + " with " + elements(n))},
        {body(header(false, n + 2) + s(o.wire) + o.fields.values(n) + kNil),
         err("invalid length " + std::to_string(n + 1) + ", expected " + elements(n) + " in sequence")},
        {body(op_map(o.wire, o.fields.with("graph", kNil))), err("unknown field `graph`, expected " + names(o.fields))},
        {body(m({s("op"), s(o.wire), compact_hex(std::string(1, static_cast<char>(n))), kNil})),
         err("invalid value: integer `" + std::to_string(n) + "`, expected field index 0 <= i < " + std::to_string(n))},
        {body(m({s("op"), s(o.wire), s(o.fields.items[0].first), o.fields.items[0].second, s(o.fields.items[0].first),
                 o.fields.items[0].second})),
         err("duplicate field `" + o.fields.items[0].first + "`")},
        {body(m({s("op"), s(o.wire)})), err("missing field `" + o.fields.items[0].first + "`")},
        {body(m({s("op"), s(o.wire), "cd0000", kNil})), err("invalid type: integer `0`, expected field identifier")},
    });
  }
}

// ---- params and the tag

TEST(SemanticIndexOp, ParamsAndTag) {
  const std::string binding = op_map("binding", tb({}));
  check(kMethod, {
      {method_body("SemanticIndex", "80"), err("missing field `op`")},
      {method_body("SemanticIndex", m({s("op"), binding, s("tenant_id"), s("t")})),
       err("unknown field `tenant_id`, expected `op`")},
      {method_body("SemanticIndex", m({s("op"), binding, s("op"), binding})), err("duplicate field `op`")},
      {method_body("SemanticIndex", m({"01", binding})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("SemanticIndex", a({binding})),
       err("invalid type: sequence, expected struct variant Method::SemanticIndex")},
      {method_body("SemanticIndex", a({})), err("invalid type: sequence, expected struct variant Method::SemanticIndex")},
      {method_body("SemanticIndex", kNil), err("invalid type: unit value, expected struct variant Method::SemanticIndex")},
      // The tag: index 18 is binding, 22 is past the end; uint 16 and signed forms are no index.
      {body(m({s("op"), "cc12", s("tenant_id"), s("t"), s("binding_id"), s("b")})), body(binding)},
      {body(m({s("op"), "cf0000000000000012", s("tenant_id"), s("t"), s("binding_id"), s("b")})), body(binding)},
      {body(m({s("op"), "16"})), err("invalid value: integer `22`, expected variant index 0 <= i < 22")},
      {body(m({s("op"), "cd0012"})), err("invalid type: integer `18`, expected variant identifier")},
      {body(m({s("op"), "ce00000012"})), err("invalid type: integer `18`, expected variant identifier")},
      {body(m({s("op"), "ff"})), err("invalid type: integer `-1`, expected variant identifier")},
      {body(m({s("op"), "d012"})), err("invalid type: integer `18`, expected variant identifier")},
      {body(m({s("op"), kNil})), err("invalid type: unit value, expected variant identifier")},
      {body(m({s("op"), m({s("binding"), kNil})})), err("invalid type: map, expected variant identifier")},
      {body(m({s("op"), s("Binding")})), err("unknown variant `Binding`, expected " + kOpNames)},
      {body(m({s("op"), s("bind")})), err("unknown variant `bind`, expected " + kOpNames)},
      {body(m({s("op"), "c403ff6f70"})), err("unknown variant `\xef\xbf\xbdop`, expected " + kOpNames)},
      // Two tags, none, an empty sequence, a value of another kind.
      {body(m({s("op"), s("binding"), b("op"), s("binding")})), err("duplicate field `op`")},
      // A second tag is refused before its value is looked at; a first tag naming nothing is
      // reported before a second one is met.
      {body(m({s("op"), s("binding"), s("op"), "d40100"})), err("duplicate field `op`")},
      {body(m({s("op"), s("nope"), s("op"), s("binding")})), err("unknown variant `nope`, expected " + kOpNames)},
      {body(m({s("tenant_id"), s("t"), s("binding_id"), s("b")})), err("missing field `op`")},
      {body("80"), err("missing field `op`")},
      {body("90"), err("missing field `op`")},
      {body(s("binding")), err("invalid type: string \"binding\", expected internally tagged enum SemanticIndexOp")},
      {body(kNil), err("invalid type: unit value, expected internally tagged enum SemanticIndexOp")},
      // The tag is resolved where it stands: an earlier unknown payload key is not looked at before it.
      {body(m({s("graph"), kNil, s("op"), s("nope")})), err("unknown variant `nope`, expected " + kOpNames)},
  });
}

// ---- the binding life cycle

TEST(SemanticIndexOp, BindingLifeCycle) {
  const Entries drop = op("drop_binding").fields;
  const Entries transition = op("transition_binding").fields;
  const Entries list = op("list_bindings").fields;
  const Entries refresh = op("refresh_binding").fields;
  const Entries admit = op("admit_binding").fields;
  auto drop_gen = [&](const std::string& g) { return body(op_map("drop_binding", drop.with("expected_generation", g))); };
  check(kMethod, {
      // [drop_binding, t, b, 7, k] reads as the five-entry map.
      {body(a({s("drop_binding"), s("t"), s("b"), "07", s("k")})),
       body("85" + s("op") + s("drop_binding") + s("tenant_id") + s("t") + s("binding_id") + s("b") +
            s("expected_generation") + "07" + s("idempotency_key") + s("k"))},
      {drop_gen("00"), drop_gen("00")},
      {drop_gen("cfffffffffffffffff"), drop_gen("cfffffffffffffffff")},
      {drop_gen("ce00000007"), drop_gen("07")},
      {drop_gen("d007"), drop_gen("07")},
      {drop_gen("ff"), err("invalid value: integer `-1`, expected u64")},
      {drop_gen("cb4008000000000000"), err("invalid type: floating point `3.0`, expected u64")},
      {drop_gen(kNil), err("invalid type: unit value, expected u64")},
      // An absent or nil cursor is written as nil; an empty one as the empty str.
      {body(op_map("list_bindings", list.without("cursor"))), body(op_map("list_bindings", list.with("cursor", kNil)))},
      {body(op_map("list_bindings", list.with("cursor", kNil))), body(op_map("list_bindings", list.with("cursor", kNil)))},
      {body(op_map("list_bindings", list.with("cursor", s("")))), body(op_map("list_bindings", list.with("cursor", "a0")))},
      {body(op_map("list_bindings", list.with("cursor", "01"))), err("invalid type: integer `1`, expected a string")},
      {body(op_map("list_bindings", list.without("filter"))), err("missing field `filter`")},
      {body(op_seq(s("list_bindings"), list, 3)),
       err("invalid length 3, expected struct variant SemanticIndexOp::ListBindings with 4 elements")},
      // The next state: a name or a one-entry map naming it, written by name.
      {body(op_map("transition_binding", transition.with("next_state", m({s("live"), kNil})))),
       body(op_map("transition_binding", transition))},
      {body(op_map("transition_binding", transition.with("next_state", m({"05", "80"})))),
       body(op_map("transition_binding", transition.with("next_state", s("dropping"))))},
      {body(op_map("transition_binding", transition.with("next_state", m({"06", kNil})))),
       err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {body(op_map("transition_binding", transition.with("next_state", s("Live")))),
       err("unknown variant `Live`, expected " + kStateNames)},
      {body(op_map("transition_binding", transition.with("next_state", "02"))),
       err("invalid type: integer `2`, expected string or map")},
      {body(op_map("transition_binding", transition.with("next_state", kNil))),
       err("invalid type: unit value, expected string or map")},
      {body(op_map("transition_binding", transition.with("next_state", m({s("failed"), "c3"})))),
       err("invalid type: boolean `true`, expected unit")},
      {body(op_map("transition_binding", transition.with("next_state", m({s("live"), kNil, s("failed"), kNil})))),
       err("invalid value: map, expected map with a single key")},
      // Keys in any order give the declared order; a draft twice or a missing manifest draft is refused.
      {body(op_map("admit_binding", admit.reversed())), body(op_map("admit_binding", admit))},
      {body(op_map("admit_binding", admit.without("draft").without("idempotency_key"))), err("missing field `draft`")},
      {body(m({s("op"), s("refresh_binding"), s("draft"), kDraft.map(), s("draft"), kDraft.map()})),
       err("duplicate field `draft`")},
      {body(op_map("refresh_binding", refresh.without("source_manifest"))), err("missing field `source_manifest`")},
      // The draft's and the manifest draft's own refusals pass through.
      {body(op_map("admit_binding", admit.with("draft", kDraft.without("created_at").map()))),
       err("missing field `created_at`")},
      {body(op_map("refresh_binding", refresh.with("source_manifest", kManifestDraft.with("binding_digest", s("x")).map()))),
       err("semantic digest must start with 'sha256:'")},
      {body(op_map("admit_binding", admit.with("draft", kNil))), err("invalid type: unit value, expected struct SemanticBindingDraft")},
  });
}

TEST(SemanticIndexOp, LookUps) {
  const Entries get = op("get_binding_request").fields;
  check(kMethod, {
      {body(op_map("binding", tb({{"graph", s("g")}}))), err("unknown field `graph`, expected `tenant_id` or `binding_id`")},
      {body(m({s("op"), s("binding"), "02", kNil})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {body(op_seq(s("binding"), tb({}), 1)),
       err("invalid length 1, expected struct variant SemanticIndexOp::Binding with 2 elements")},
      {body(a({s("binding"), s("t"), s("b"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      // The request is the only field of get_binding_request; its key as bytes too.
      {body(m({s("op"), s("get_binding_request"), b("request"), kRequest.map()})), body(op_map("get_binding_request", get))},
      {body(op_map("get_binding_request", get.with("tenant_id", s("t")))),
       err("unknown field `tenant_id`, expected `request`")},
      {body(m({s("op"), s("get_binding_request"), "c402ff78", kNil})),
       err("unknown field `\xef\xbf\xbdx`, expected `request`")},
      {body(op_seq(s("get_binding_request"), get, 0)),
       err("invalid length 0, expected struct variant SemanticIndexOp::GetBindingRequest with 1 element")},
      {body(a({s("get_binding_request"), kRequest.map(), kNil})), err("invalid length 2, expected 1 element in sequence")},
      {body(op_map("get_binding_request", get.with("request", kRequest.without("command").map()))),
       err("missing field `command`")},
      // live_generation has the same two keys as binding.
      {body(op_map("live_generation", tb({{"generation", "01"}}))),
       err("unknown field `generation`, expected `tenant_id` or `binding_id`")},
      {body(op_map("sql_source_manifest", op("sql_source_manifest").fields.with("generation", "cfffffffffffffffff"))),
       body(op_map("sql_source_manifest", op("sql_source_manifest").fields.with("generation", "cfffffffffffffffff")))},
      {body(op_map("sql_source_manifest", op("sql_source_manifest").fields.with("generation", "ff"))),
       err("invalid value: integer `-1`, expected u64")},
  });
}

// ---- texts

TEST(SemanticIndexOp, Texts) {
  const Entries fields = tb({});
  check(kMethod, {
      {body(op_map("binding", fields.with("binding_id", b("b")))), body(op_map("binding", fields))},
      {body(op_map("binding", fields.with("binding_id", s("")))), body(op_map("binding", fields.with("binding_id", "a0")))},
      {body(op_map("binding", fields.with("binding_id", "a1ff"))), err("invalid value: byte array, expected a string")},
      {body(op_map("binding", fields.with("binding_id", "c401ff"))), err("invalid value: byte array, expected a string")},
      {body(op_map("binding", fields.with("tenant_id", kNil))), err("invalid type: unit value, expected a string")},
      {body(op_map("stage_status", op("stage_status").fields.with("consumer", kNil))),
       err("invalid type: unit value, expected a string")},
      // No form is asked of a text: identifiers with blanks and upper case pass.
      {body(op_map("binding", fields.with("tenant_id", s("Tenant A/1")))),
       body(op_map("binding", fields.with("tenant_id", s("Tenant A/1"))))},
  });
}

// ---- source admission

TEST(SemanticIndexOp, SourceAdmission) {
  const Entries page = op("admit_source_page").fields;
  const Entries replacement = op("admit_source_replacement").fields;
  const std::string record = op_map("admit_source_record", op("admit_source_record").fields);
  const std::string reconcile = op_map("admit_source_reconcile", op("admit_source_record").fields);
  // The same three values under the two names differ only in the wire name.
  ASSERT_EQ(record.substr(0, 2 + s("op").size()), reconcile.substr(0, 2 + s("op").size()));
  ASSERT_EQ(record.substr(2 + s("op").size() + s("admit_source_record").size()),
            reconcile.substr(2 + s("op").size() + s("admit_source_reconcile").size()));
  check(kMethod, {
      {body(reconcile), body(reconcile)},
      {body(op_map("admit_source_page", page.without("cursor"))), body(op_map("admit_source_page", page.with("cursor", kNil)))},
      {body(op_map("admit_source_page", page.with("cursor", s("")))), body(op_map("admit_source_page", page.with("cursor", "a0")))},
      {body(op_seq(s("admit_source_page"), page, 3)),
       err("invalid length 3, expected struct variant SemanticIndexOp::AdmitSourcePage with 4 elements")},
      // The sequence form holds the cursor's place even when it is none.
      {body(header(false, 5) + s("admit_source_page") + page.values(3) + kNil),
       body(op_map("admit_source_page", page.with("cursor", kNil)))},
      {body(op_map("admit_source_record", op("admit_source_record").fields.with("cursor", kNil))),
       err("unknown field `cursor`, expected one of `tenant_id`, `binding_id`, `record`")},
      {body(m({s("op"), s("admit_source_record"), "03", kNil})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body(m({s("op"), s("admit_source_replacement"), s("record"), kRecord.map(), s("record"), kRecord.map()})),
       err("duplicate field `record`")},
      {body(op_map("admit_source_replacement", replacement.without("draft").without("source_manifest").without("record"))),
       err("missing field `draft`")},
      // The record's own refusal ends the reading.
      {body(op_map("admit_source_record", op("admit_source_record").fields.with("record", kRecord.without("intent").map()))),
       err("missing field `intent`")},
      {body(op_map("admit_source_record", op("admit_source_record").fields.with("record", kNil))),
       err("invalid type: unit value, expected struct MutationOutboxRecord")},
  });
}

// ---- stage leases

TEST(SemanticIndexOp, StageLeases) {
  const Entries claim = op("claim_stage_leases").fields;
  const Entries status = op("stage_status").fields;
  const Entries validate = op("validate_stage_lease").fields;
  auto claim_with = [&](const std::string& k, const std::string& v) { return body(op_map("claim_stage_leases", claim.with(k, v))); };
  auto status_class = [&](const std::string& v) { return body(op_map("stage_status", status.with("queue_class", v))); };
  check(kMethod, {
      {claim_with("limit", "00"), claim_with("limit", "00")},
      {claim_with("limit", "ceffffffff"), claim_with("limit", "ceffffffff")},
      {claim_with("limit", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {claim_with("limit", "ff"), err("invalid value: integer `-1`, expected u32")},
      {claim_with("limit", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected u32")},
      {claim_with("lease_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {body(op_map("claim_stage_leases", claim.without("lease_ms"))), err("missing field `lease_ms`")},
      {body(op_map("claim_stage_leases", claim.without("consumer").without("lease_ms"))), err("missing field `consumer`")},
      {body(m({s("op"), s("claim_stage_leases"), s("limit"), "01", s("limit"), "02"})), err("duplicate field `limit`")},
      // Queue classes: a name or a one-entry map naming it (text, bytes, index), written by name.
      {status_class(m({s("slow_heavy"), kNil})), status_class(s("slow_heavy"))},
      {status_class(m({"02", kNil})), status_class(s("slow_heavy"))},
      {status_class(m({"01", "80"})), status_class(s("medium"))},
      {status_class(m({b("medium"), kNil})), status_class(s("medium"))},
      {status_class(s("Fast")), err("unknown variant `Fast`, expected " + kQueueNames)},
      {status_class(s("slow-heavy")), err("unknown variant `slow-heavy`, expected " + kQueueNames)},
      {status_class(m({"03", kNil})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {status_class(m({"cd0001", kNil})), err("invalid type: integer `1`, expected variant identifier")},
      {status_class(m({s("medium"), "00"})), err("invalid type: integer `0`, expected unit")},
      {status_class(m({})), err("invalid value: map, expected map with a single key")},
      {status_class(m({s("fast"), kNil, s("medium"), kNil})), err("invalid value: map, expected map with a single key")},
      {status_class("01"), err("invalid type: integer `1`, expected string or map")},
      {status_class(b("fast")), err("invalid type: byte array, expected string or map")},
      {status_class(kNil), err("invalid type: unit value, expected string or map")},
      {body(op_seq(s("stage_status"), status, 3)),
       err("invalid length 3, expected struct variant SemanticIndexOp::StageStatus with 4 elements")},
      // The lease: its consumer need not be the operation's; its own refusals pass through.
      {body(op_map("validate_stage_lease", validate.with("consumer", s("someone-else")))),
       body(op_map("validate_stage_lease", validate.with("consumer", s("someone-else"))))},
      {body(op_map("validate_stage_lease", validate.with("lease", kLease.seq()))), body(op_map("validate_stage_lease", validate))},
      {body(op_map("validate_stage_lease", validate.with("lease_id", s("x")))),
       err("unknown field `lease_id`, expected one of `tenant_id`, `binding_id`, `consumer`, `lease`")},
      {body(op_map("validate_stage_lease", validate.with("lease", kLease.without("lease_epoch").map()))),
       err("missing field `lease_epoch`")},
      {body(m({s("op"), s("release_stage_lease"), "03", kNil})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// ---- stage completions

TEST(SemanticIndexOp, StageCompletions) {
  const Entries complete = op("complete_stage").fields;
  const Entries generation = op("complete_generation_stage").fields;
  const Entries sql = op("complete_sql_source_stage").fields;
  const Entries replay = op("replay_completed_sql_source_stage").fields;
  const std::string no_successor = body(op_map("complete_stage", complete.with("successor", kNil)));
  const std::string replay_out = body(op_map("replay_completed_sql_source_stage", replay));
  // The 33-letter wire name is the one written as str 8.
  ASSERT_NE(replay_out.find("d921" + compact_hex("replay_completed_sql_source_stage")), std::string::npos);
  // The field "artifact" holds a value whose own tag key is "artifact".
  ASSERT_NE(no_successor.find(s("artifact") + "81" + s("artifact") + s("none")), std::string::npos);
  const std::string vector_artifact = op_map("complete_stage", complete.with("artifact", kArtifactVector));
  check(kMethod, {
      {body(op_map("complete_stage", complete.without("successor"))), no_successor},
      {no_successor, no_successor},
      {body(op_map("complete_stage", complete.without("lease").without("artifact"))), err("missing field `lease`")},
      {body(op_map("complete_stage", complete.without("artifact"))), err("missing field `artifact`")},
      {body(op_map("complete_generation_stage", generation.without("artifact"))), err("missing field `artifact`")},
      {body(vector_artifact), body(vector_artifact)},
      {body(op_map("complete_generation_stage", generation.with("artifact", kArtifactVector))),
       err("unknown variant `vector`, expected one of `lexical_index_manifest`, `ann_index_manifest`, `activation`")},
      {body(op_map("complete_stage", complete.with("artifact", kGenerationArtifact))),
       err("unknown variant `lexical_index_manifest`, expected one of `none`, `sql_source_manifest`, "
           "`graph_projection_manifest`, `vector`, `dead_letter`")},
      {body(op_seq(s("complete_stage"), complete, 5)),
       err("invalid length 5, expected struct variant SemanticIndexOp::CompleteStage with 6 elements")},
      {body(header(false, 7) + s("complete_stage") + complete.values(5) + kNil), no_successor},
      // A successor that is no intent, an empty map included, is refused by the intent's reader.
      {body(op_map("complete_stage", complete.with("successor", "80"))), err("missing field `binding_id`")},
      {body(op_map("complete_stage", complete.with("successor", s("x")))),
       err("invalid type: string \"x\", expected struct SemanticStageIntent")},
      {body(op_map("complete_sql_source_stage", sql.without("successor").without("page_cursor"))),
       body(op_map("complete_sql_source_stage", sql.with("successor", kNil).with("page_cursor", kNil)))},
      {body(op_map("complete_sql_source_stage", sql.with("page_cursor", s("")))),
       body(op_map("complete_sql_source_stage", sql.with("page_cursor", "a0")))},
      {body(op_map("complete_sql_source_stage", sql.with("page_cursor", "01"))),
       err("invalid type: integer `1`, expected a string")},
      {body(op_map("complete_sql_source_stage", sql.with("transition", kTransition.without("receipt").map()))),
       err("missing field `receipt`")},
      // The long wire name is read from any str form.
      {body(m({s("op"), "da0021" + compact_hex("replay_completed_sql_source_stage"), s("tenant_id"), s("t"),
               s("binding_id"), s("b"), s("lease"), kLease.map(), s("expected_intent"), kIntent.map()})),
       replay_out},
      {body(op_map("replay_completed_sql_source_stage", replay.without("expected_intent"))),
       err("missing field `expected_intent`")},
      {body(op_map("replay_completed_sql_source_stage", replay.with("expected_intent", kNil))),
       err("invalid type: unit value, expected struct SemanticStageIntent")},
  });
}

}  // namespace
