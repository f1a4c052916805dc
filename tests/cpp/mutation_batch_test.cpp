// Mutation batches and the parts they carry: version expectations, state
// descriptors, operation and maintenance envelopes, outbox intents.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocol/mutation/mutation.hpp"
#include "roundtrip.hpp"

namespace {

namespace mu = ov::protocol::mutation;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::roundtrip;
using ov::test::header;
using ov::test::Entries;
using ov::test::s;

std::string bin(const std::string& bytes) { return compact_hex(ov::codec::testing::B(bytes)); }

// ------------------------------------------------------------ version expectations

TEST(VersionExpectation, WrittenAsNameOrOneEntryMap) {
  const Case cases[] = {
      {s("unversioned"), s("unversioned")},
      {"81" + s("unversioned") + "c0", s("unversioned")},
      {"81" + s("graph") + "07", "81" + s("graph") + "07"},
      {"81" + s("native") + "cf000000000000012c", "81" + s("native") + "cd012c"},
      {s("graph"), "error: invalid type: unit variant, expected newtype variant"},
      {"81" + s("Graph") + "07", "error: unknown variant `Graph`, expected one of `graph`, `native`, `unversioned`"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundtrip(mu::t_mutation_version_expectation, c.in), c.out) << c.in;
}

TEST(MutationVersionExpectation, VariantsAndPayloads) {
  const Case cases[] = {
      {s("unversioned"), s("unversioned")},
      {"81" + s("unversioned") + "c0", s("unversioned")},
      {"81" + s("unversioned") + "80", s("unversioned")},
      {"8102c0", s("unversioned")},
      {"81" + s("graph") + "00", "81" + s("graph") + "00"},
      {"81" + s("graph") + "cd0005", "81" + s("graph") + "05"},
      {"81" + bin("native") + "cfffffffffffffffff", "81" + s("native") + "cfffffffffffffffff"},
      {"8101d005", "81" + s("native") + "05"},
      {s("graph"), "error: invalid type: unit variant, expected newtype variant"},
      {s("native"), "error: invalid type: unit variant, expected newtype variant"},
      {"81" + s("graph") + "ff", "error: invalid value: integer `-1`, expected u64"},
      {"81" + s("graph") + s("1"), "error: invalid type: string \"1\", expected u64"},
      {"81" + s("graph") + "c0", "error: invalid type: unit value, expected u64"},
      {"8103c0", "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"81cd0002c0", "error: invalid type: integer `2`, expected variant identifier"},
      {"82" + s("graph") + "01" + s("native") + "02", "error: invalid value: map, expected map with a single key"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"81" + s("unversioned") + "01", "error: invalid type: integer `1`, expected unit"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {s("Graph"), "error: unknown variant `Graph`, expected one of `graph`, `native`, `unversioned`"},
  };
  check(mu::t_mutation_version_expectation, cases);
}

// ------------------------------------------------------------ state descriptors

const Entries kState{{
    {"algorithm", s("")},
    {"digest", s("not hex")},
    {"source_graph_version", "09"},
    {"target_graph_version", "03"},
}};

TEST(MutationStateDescriptor, ShapesOnly) {
  const std::string canonical = kState.map();
  const Case cases[] = {
      {canonical, canonical},  // empty algorithm, free digest text, source after target
      {kState.seq(), canonical},
      {"84" "03" "03" "02" "09" "01" + s("not hex") + "00" + bin(""), canonical},
      {kState.without("target_graph_version").map(), "error: missing field `target_graph_version`"},
      {kState.without("algorithm").without("digest").map(), "error: missing field `algorithm`"},
      {"93" + kState.values(3), "error: invalid length 3, expected struct MutationStateDescriptor with 4 elements"},
      {"95" + kState.values(4) + "c0", "error: invalid length 5, expected 4 elements in sequence"},
      {kState.with("version", "01").map(),
       "error: unknown field `version`, expected one of `algorithm`, `digest`, `source_graph_version`, "
       "`target_graph_version`"},
      {"8104c0", "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {"82" + s("digest") + s("a") + s("digest") + s("a"), "error: duplicate field `digest`"},
      {kState.with("source_graph_version", "ff").map(), "error: invalid value: integer `-1`, expected u64"},
      {s("x"), "error: invalid type: string \"x\", expected struct MutationStateDescriptor"},
  };
  check(mu::t_mutation_state_descriptor, cases);
}

// ------------------------------------------------------------ envelopes

const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A canonical authority context (written as read).
std::string authority() {
  const std::string scope = "85" + s("kind") + s("graph") + s("scope_id") + s("g1") + s("tenant") + "c0" +
                            s("parent_scope_ids") + "90" + s("graph_incarnation") + "c0";
  return "de0016" + s("schema_version") + s("v1") + s("protocol_id") + s("p1") + s("catalog_digest") + s(kDigest) +
         s("request_id") + s("r1") + s("trace_id") + s("t1") + s("ingress_surface") + s("tq_cli") + s("actor") +
         s("alice") + s("audience") + s("svc") + s("tenant") + s("acme") + s("authority_scope") + scope +
         s("purpose_kind") + s("graph_write") + s("purpose_resource") + "c0" + s("operation") + s("mutation") +
         s("policy_revision") + s("r1") + s("policy_epoch") + "01" + s("policy_decision_id") + s("d1") +
         s("policy_digest") + s(kDigest) + s("issued_at") + "e0" + s("expires_at") + "cd0100" + s("nonce") +
         s(kDigest) + s("idempotency_key") + "c0" + s("context_digest") + s(kDigest);
}

const std::string kCapability = s("unversioned_system_mutation");

Entries operation_envelope() {
  return Entries{{
      {"authority", authority()},
      {"method", s("AddNode")},
      {"method_schema_id", s("ov:graph/AddNode")},
      {"method_schema_digest", s(kDigest)},
      {"canonical_payload_digest", s(kDigest)},
      {"serving_principal", s("")},
      {"verified_capabilities", "90"},
  }};
}

const Entries kMaintenance{{
    {"serving_principal", s("")},
    {"kind", s("compaction")},
    {"subject", s("graph:orders")},
    {"maintenance_key", s("idem-1")},
}};

std::string wrap(const std::string& variant, const std::string& payload) { return "81" + s(variant) + payload; }

TEST(MutationEnvelope, OperationEnvelopes) {
  const Entries op = operation_envelope();
  const std::string canonical = wrap("operation", op.map());
  const std::string with_cap = wrap("operation", op.with("verified_capabilities", "91" + kCapability).map());
  const Case cases[] = {
      {canonical, canonical},
      {wrap("operation", op.seq()), canonical},
      {"8100" + op.map(), canonical},
      {wrap("operation", op.with("verified_capabilities", "91" + kCapability).map()), with_cap},
      {wrap("operation", op.with("verified_capabilities", "92" + kCapability + kCapability).map()), with_cap},
      {wrap("operation", op.with("verified_capabilities", "91" "81" + kCapability + "c0").map()), with_cap},
      {wrap("operation", op.with("verified_capabilities", "91" "8100" "80").map()), with_cap},
      {wrap("operation", op.with("verified_capabilities", "91" "81" + kCapability + "01").map()),
       "error: invalid type: integer `1`, expected unit"},
      {wrap("operation", op.with("verified_capabilities", "91" + s("admin")).map()),
       "error: unknown variant `admin`, expected `unversioned_system_mutation`"},
      {wrap("operation", op.with("verified_capabilities", "91" "8101c0").map()),
       "error: invalid value: integer `1`, expected variant index 0 <= i < 1"},
      {wrap("operation", op.with("verified_capabilities", "9100").map()),
       "error: invalid type: integer `0`, expected string or map"},
      {wrap("operation", op.with("verified_capabilities", "c0").map()),
       "error: invalid type: unit value, expected a sequence"},
      {wrap("operation", op.with("method", s(std::string(255, 'm'))).map()),
       wrap("operation", op.with("method", s(std::string(255, 'm'))).map())},
      {wrap("operation", op.with("method", s(std::string(256, 'm'))).map()), "error: method id must contain 1..=255 bytes"},
      {wrap("operation", op.with("method", bin("AddNode")).map()),
       "error: invalid type: byte array, expected a canonical method id containing at most 255 bytes"},
      {wrap("operation", op.with("method_schema_id", s(std::string(1024, 's'))).map()),
       wrap("operation", op.with("method_schema_id", s(std::string(1024, 's'))).map())},
      {wrap("operation", op.with("method_schema_id", s("a b")).map()),
       "error: schema id must use the canonical ASCII identifier alphabet"},
      {wrap("operation", op.with("method_schema_digest", s(std::string(64, 'F'))).map()),
       "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {wrap("operation", op.with("canonical_payload_digest", bin(std::string(32, 'x'))).map()),
       "error: invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"},
      {wrap("operation", op.with("serving_principal", "c0").map()), "error: invalid type: unit value, expected a string"},
      {wrap("operation", op.with("authority", "c0").map()),
       "error: invalid type: unit value, expected struct AuthorityContext"},
      {wrap("operation", op.without("verified_capabilities").map()), "error: missing field `verified_capabilities`"},
      {wrap("operation", "96" + op.values(6)),
       "error: invalid length 6, expected struct OperationEnvelope with 7 elements"},
      {wrap("operation", "98" + op.values(7) + "c0"), "error: invalid length 8, expected 7 elements in sequence"},
      {wrap("operation", "8107c0"), "error: invalid value: integer `7`, expected field index 0 <= i < 7"},
      {wrap("operation", s("x")), "error: invalid type: string \"x\", expected struct OperationEnvelope"},
  };
  check(mu::t_mutation_envelope, cases);
}

TEST(MutationEnvelope, MaintenanceEnvelopes) {
  const std::string canonical = wrap("maintenance", kMaintenance.map());
  ASSERT_EQ(canonical.substr(0, 28), "81ab6d61696e74656e616e636584");
  const Case cases[] = {
      {canonical, canonical},
      {wrap("maintenance", kMaintenance.seq()), canonical},
      {"8101" + kMaintenance.map(), canonical},
      {"81" + bin("maintenance") + kMaintenance.map(), canonical},
      {s("maintenance"), "error: invalid type: unit variant, expected newtype variant"},
      {s("operation"), "error: invalid type: unit variant, expected newtype variant"},
      {wrap("maintenance", "93" + kMaintenance.values(3)),
       "error: invalid length 3, expected struct MaintenanceEnvelope with 4 elements"},
      {wrap("maintenance", "95" + kMaintenance.values(4) + s("x")), "error: invalid length 5, expected 4 elements in sequence"},
      {wrap("maintenance", kMaintenance.with("kind", s("")).map()), "error: resource id must contain 1..=1024 bytes"},
      {wrap("maintenance", kMaintenance.with("subject", s(std::string(1025, 's'))).map()),
       "error: resource id must contain 1..=1024 bytes"},
      {wrap("maintenance", kMaintenance.with("maintenance_key", s("idem 1")).map()),
       "error: idempotency key must use the canonical ASCII identifier alphabet"},
      {wrap("maintenance", kMaintenance.with("note", s("x")).map()),
       "error: unknown field `note`, expected one of `serving_principal`, `kind`, `subject`, `maintenance_key`"},
      {wrap("maintenance", "8104" + s("x")), "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {wrap("maintenance", kMaintenance.without("subject").map()), "error: missing field `subject`"},
      {wrap("maintenance", "05"), "error: invalid type: integer `5`, expected struct MaintenanceEnvelope"},
      {"8102" + kMaintenance.map(), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"81" + s("op") + kMaintenance.map(), "error: unknown variant `op`, expected `operation` or `maintenance`"},
      {"81c3" + kMaintenance.map(), "error: invalid type: boolean `true`, expected variant identifier"},
      {"82" + s("maintenance") + kMaintenance.map() + s("operation") + "c0",
       "error: invalid value: map, expected map with a single key"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
  };
  check(mu::t_mutation_envelope, cases);
}

// ------------------------------------------------------------ outbox intents

std::string intent(const std::string& topic, const std::string& key, const std::string& payload,
                   const std::string& headers) {
  return "84" + s("topic") + topic + s("key") + key + s("payload") + payload + s("headers") + headers;
}

TEST(MutationOutboxIntentList, IntentsInOrder) {
  const std::string empty = intent(s(""), s(""), "c400", "80");
  const std::string one = intent(s("t"), s("k"), "c4020102", "81" + s("h") + s("v"));
  const Case cases[] = {
      {"90", "90"},
      {"91" + empty, "91" + empty},
      {"91" "94" "a0" "a0" "c400" "80", "91" + empty},
      {"92" + one + empty, "92" + one + empty},
      {"91" "84" "03" "81" + s("h") + s("v") + "02" "c4020102" "01" + s("k") + "00" + s("t"), "91" + one},
      {"91" + intent(s("t"), s("k"), "c4020102", "83" + s("b") + s("2") + s("a") + s("1") + s("b") + s("3")),
       "91" + intent(s("t"), s("k"), "c4020102", "82" + s("a") + s("1") + s("b") + s("3"))},
      {"91" + intent(s("t"), s("k"), s("ab"), "80"), "91" + intent(s("t"), s("k"), "c4026162", "80")},
      {"91" + intent(s("t"), s("k"), "920102", "80"), "91" + intent(s("t"), s("k"), "c4020102", "80")},
      {"91" + intent(bin("t"), bin("k"), "c4020102", "81" + bin("h") + bin("v")), "91" + one},
      {"91" + intent(s("t"), s("k"), "92" "01" "cd0100", "80"), "error: invalid value: integer `256`, expected u8"},
      {"91" + intent(s("t"), s("k"), "05", "80"), "error: invalid type: integer `5`, expected byte array"},
      {"91" + intent(s("t"), s("k"), "c400", "90"), "error: invalid type: sequence, expected a map"},
      {"91" + intent(s("t"), s("k"), "c400", "81" + s("h") + "05"), "error: invalid type: integer `5`, expected a string"},
      {"91" + intent("c0", s("k"), "c400", "80"), "error: invalid type: unit value, expected a string"},
      {"91" + intent("c401ff", s("k"), "c400", "80"), "error: invalid value: byte array, expected a string"},
      {"91" "81" "04" "c0", "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {"91" "81" + s("value") + "c0", "error: unknown field `value`, expected one of `topic`, `key`, `payload`, `headers`"},
      {"91" "83" + s("topic") + s("t") + s("key") + s("k") + s("payload") + "c400", "error: missing field `headers`"},
      {"91" "93" "a0" "a0" "c400", "error: invalid length 3, expected struct MutationOutboxIntent with 4 elements"},
      {"91" "95" "a0" "a0" "c400" "80" "c0", "error: invalid length 5, expected 4 elements in sequence"},
      {"9105", "error: invalid type: integer `5`, expected struct MutationOutboxIntent"},
      {"c0", "error: invalid type: unit value, expected a sequence"},
      {"80", "error: invalid type: map, expected a sequence"},
  };
  check(mu::t_mutation_outbox_intent_list, cases);
}

// ------------------------------------------------------------ batches

// The identity of tenant "acme", graph "orders", incarnation "i-7".
std::string identity(const std::string& tenant = s("acme")) {
  const std::string digest =
      "cccc045418070622745d015959cca92c7ecccc131265ccd528cc843270cc89cce328ccad16cce3ccee75";
  return "84" + s("tenant") + tenant + s("scope") + "82" + s("kind") + s("graph") + s("graph") + s("orders") +
         s("incarnation_id") + s("i-7") + s("identity_digest") + "dc0020" + digest;
}

const Entries kBatch{{
    {"schema_version", "01"},
    {"batch_id", s("b1")},
    {"envelope", wrap("maintenance", kMaintenance.map())},
    {"identity", identity()},
    {"placement_epoch", "03"},
    {"version_expectation", s("unversioned")},
    {"fencing_token", "c0"},
    {"authoritative_state", "c0"},
    {"operations", "90"},
    {"outbox", "90"},
    {"created_at_ms", "cd03e8"},
}};

const std::string kElevenNames =
    "one of `schema_version`, `batch_id`, `envelope`, `identity`, `placement_epoch`, `version_expectation`, "
    "`fencing_token`, `authoritative_state`, `operations`, `outbox`, `created_at_ms`";

TEST(MutationBatch, FormsAndOptionalFields) {
  const Entries bare = kBatch.without("fencing_token").without("authoritative_state");
  const std::string canonical = bare.map();
  ASSERT_EQ(canonical.substr(0, 2), "89");
  const Entries full = kBatch.with("fencing_token", "05").with("authoritative_state", kState.map())
                           .with("operations", "91" "84" + s("ordinal") + "00" + s("surface") + s("graph") + s("domain") +
                                                   s("graph_rows") + s("method") + "81" + s("method") + s("GetNodes"))
                           .with("outbox", "91" + intent(s("t"), s("k"), "c400", "80"))
                           .with("version_expectation", "81" + s("graph") + "05")
                           .with("envelope", wrap("operation", operation_envelope().map()));
  std::string by_index = header(true, 11);
  for (std::size_t k = 0; k < full.items.size(); ++k)
    by_index += compact_hex(ov::codec::testing::U(k)) + full.items[k].second;
  const Case cases[] = {
      {canonical, canonical},
      {kBatch.map(), canonical},  // nil options are none and are left out
      {kBatch.seq(), canonical},
      {full.map(), "8b" + full.map().substr(2)},
      {full.seq(), "8b" + full.map().substr(2)},
      {by_index, "8b" + full.map().substr(2)},
      {bare.with("batch_id", bin("b1")).map(), canonical},
      {bare.with("schema_version", "cdffff").map(), bare.with("schema_version", "cdffff").map()},
  };
  check(mu::t_mutation_batch, cases);
}

TEST(MutationBatch, Refusals) {
  const Entries bare = kBatch.without("fencing_token").without("authoritative_state");
  const Case cases[] = {
      {"80", "error: missing field `schema_version`"},
      {kBatch.without("created_at_ms").map(), "error: missing field `created_at_ms`"},
      {kBatch.without("identity").without("outbox").map(), "error: missing field `identity`"},
      {"90", "error: invalid length 0, expected struct MutationBatch with 11 elements"},
      {"9a" + kBatch.values(10), "error: invalid length 10, expected struct MutationBatch with 11 elements"},
      {"9c" + kBatch.values(11) + "c0", "error: invalid length 12, expected 11 elements in sequence"},
      {"05", "error: invalid type: integer `5`, expected struct MutationBatch"},
      {bare.with("schema_version", "ce00010000").map(), "error: invalid value: integer `65536`, expected u16"},
      {bare.with("schema_version", s("1")).map(), "error: invalid type: string \"1\", expected u16"},
      {bare.with("placement_epoch", "ff").map(), "error: invalid value: integer `-1`, expected u64"},
      {bare.with("created_at_ms", "cb0000000000000000").map(), "error: invalid type: floating point `0.0`, expected u64"},
      {bare.with("fencing_token", "ff").map(), "error: invalid value: integer `-1`, expected u64"},
      {bare.with("Identity", identity()).map(), "error: unknown field `Identity`, expected " + kElevenNames},
      {"81" + bin("Batch_id") + s("b1"), "error: unknown field `Batch_id`, expected " + kElevenNames},
      {"810b01", "error: invalid value: integer `11`, expected field index 0 <= i < 11"},
      {"81cd000101", "error: invalid type: integer `1`, expected field identifier"},
      {"81c301", "error: invalid type: boolean `true`, expected field identifier"},
      {"82" "0001" + s("schema_version") + "01", "error: duplicate field `schema_version`"},
      {"82" + s("fencing_token") + "c0" + s("fencing_token") + "c0", "error: duplicate field `fencing_token`"},
      {bare.with("batch_id", "c401ff").map(), "error: invalid value: byte array, expected a string"},
      {bare.with("batch_id", "05").map(), "error: invalid type: integer `5`, expected a string"},
      {bare.with("operations", "c0").map(), "error: invalid type: unit value, expected a sequence"},
      {bare.with("outbox", "80").map(), "error: invalid type: map, expected a sequence"},
      {bare.with("version_expectation", s("graph")).map(), "error: invalid type: unit variant, expected newtype variant"},
      {bare.with("authoritative_state", kState.without("digest").map()).map(), "error: missing field `digest`"},
      {bare.with("envelope", s("maintenance")).map(), "error: invalid type: unit variant, expected newtype variant"},
      // The identity's texts and digest.
      {bare.with("identity", identity(s(" acme"))).map(),
       "error: mutation tenant must use exact non-whitespace boundary bytes"},
      {bare.with("identity", identity(s("a/b"))).map(), "error: mutation tenant must not contain path semantics"},
      {bare.with("identity", identity(s(".."))).map(), "error: mutation tenant must not contain path semantics"},
      {bare.with("identity", identity(s("a@b"))).map(),
       "error: mutation tenant must not contain address-shaped text (persistence privacy policy)"},
      {bare.with("identity", identity(s(std::string(256, 't')))).map(), "error: mutation tenant is invalid"},
      {bare.with("identity", identity(s("acmf"))).map(), "error: mutation scope identity digest mismatch"},
      {bare.with("identity", "83" + s("scope") + "82" + s("kind") + s("graph") + s("graph") + s("orders") +
                                 s("incarnation_id") + s("i-7") + s("identity_digest") + "dc0020" + std::string(64, '0'))
           .map(),
       "error: missing field `tenant`"},
  };
  check(mu::t_mutation_batch, cases);
}

}  // namespace
