// Write-back records and params: the authorisation decision, the source change
// set, the attempt and the reconciliation observation with their enumerations,
// the "op"-tagged write-back operation and its params; and the digest and row
// field forms other records share. Each is read from hand-written MessagePack
// and written back.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/ingest/write_back.hpp"
#include "protocol/sql_source/sql_source.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::Field;
using ov::codec::K;
using ov::codec::Record;
using ov::codec::Type;
using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace ig = ov::protocol::ingest;

// The WriteBack method's params record, which the errors call struct variant Method::WriteBack.
const Type t_params{.k = K::Record, .rec = &ig::kWriteBack};

// Digests as their 64-character texts: str 8 (0xd9 0x40) and the characters.
std::string digest(char c) { return s(std::string(64, c)); }
// 32 zero bytes: 64 characters "0" (0x30).
std::string zero_digest() {
  // The written form of a digest of 32 zero bytes: the str 8 header 0xd9 with length 0x40 (64),
  // then 64 characters '0' (0x30).
  std::string out = "d940";
  for (int k = 0; k < 64; ++k) out += "30";
  return out;
}

// Shared by every text digest of the wrong length or with non-lowercase-hex characters. A bin
// digest draws a type error instead.
const std::string kHexError = err("value must be exactly 32 bytes encoded as lowercase hex");

// ---- authorisation decision

const Entries kDecision{{{"mode", s("standing_policy")}, {"authorization_ref", s("ref")},
                         {"decision_digest", digest('1')}, {"input_digest", digest('2')},
                         {"output_digest", digest('3')}, {"authorized", "c3"}}};
// The decision's field names in declaration order, which also fixes indices 0 to 5 used by the
// index-keyed cases.
const std::string kDecisionFields =
    "one of `mode`, `authorization_ref`, `decision_digest`, `input_digest`, `output_digest`, `authorized`";

TEST(WriteBackAuthorization, FormsAndModes) {
  const std::string out = kDecision.map();
  // The expected output for mode manual_trigger with authorized false. Several mode encodings must
  // write back to it.
  const std::string manual = kDecision.with("mode", s("manual_trigger")).with("authorized", "c2").map();
  // A map keyed by indices 5 down to 0, with the ref as bin, writes canonically. Mode index 2 is
  // manual_trigger, and a bin variant name with an empty-map value also reads. Index 0 sent as
  // uint 64 reads as proposal_approval. An empty ref (0xa0) is kept.
  check(ig::t_write_back_authorization_decision, {
      {out, out},
      {kDecision.seq(), out},
      {kDecision.reversed().map(), out},
      {m({"05", "c3", "04", digest('3'), "03", digest('2'), "02", digest('1'), "01", b("ref"), "00",
          s("standing_policy")}),
       out},
      // a mode by index in a one-entry map; false under any mode is carried
      {kDecision.with("mode", m({"02", "c0"})).with("authorized", "c2").map(), manual},
      {kDecision.with("mode", m({b("manual_trigger"), "80"})).with("authorized", "c2").map(), manual},
      {kDecision.with("mode", m({"cf0000000000000000", "c0"})).map(), kDecision.with("mode", s("proposal_approval")).map()},
      {kDecision.with("authorization_ref", "a0").map(), kDecision.with("authorization_ref", "a0").map()},
  });
}

TEST(WriteBackAuthorization, Refusals) {
  // authorized must be a boolean, not 1 or "true". Mode names are case-sensitive, bin is refused
  // for a mode, and an empty map has no variant. With authorized and mode both absent, mode is
  // named first. A bin key "A" is read as the field name "A". The bin 0x80 is refused as text, and
  // uppercase hex is refused for a digest.
  check(ig::t_write_back_authorization_decision, {
      {kDecision.with("authorized", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kDecision.with("authorized", s("true")).map(), err("invalid type: string \"true\", expected a boolean")},
      {kDecision.with("mode", m({"03", "c0"})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {kDecision.with("mode", b("standing_policy")).map(), err("invalid type: byte array, expected string or map")},
      {kDecision.with("mode", s("Standing_policy")).map(),
       err("unknown variant `Standing_policy`, expected one of `proposal_approval`, `standing_policy`, `manual_trigger`")},
      {kDecision.with("mode", m({s("manual_trigger"), "00"})).map(), err("invalid type: integer `0`, expected unit")},
      {kDecision.with("mode", m({"cd0001", "c0"})).map(), err("invalid type: integer `1`, expected variant identifier")},
      {kDecision.with("mode", "80").map(), err("invalid value: map, expected map with a single key")},
      {kDecision.without("authorized").map(), err("missing field `authorized`")},
      {kDecision.without("authorized").without("mode").map(), err("missing field `mode`")},
      {"95" + kDecision.values(5), err("invalid length 5, expected struct WriteBackAuthorizationDecision with 6 elements")},
      {"97" + kDecision.values(6) + "c0", err("invalid length 7, expected 6 elements in sequence")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {m({s("Mode"), "c0"}), err("unknown field `Mode`, expected " + kDecisionFields)},
      {m({"c40141", "c0"}), err("unknown field `A`, expected " + kDecisionFields)},
      {m({"d000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("mode"), s("manual_trigger"), s("mode"), s("manual_trigger")}), err("duplicate field `mode`")},
      {kDecision.with("authorization_ref", "c40180").map(), err("invalid value: byte array, expected a string")},
      {kDecision.with("decision_digest", s(std::string(64, 'A'))).map(), kHexError},
      {kDecision.with("input_digest", b(std::string(32, '\0'))).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {s("x"), err("invalid type: string \"x\", expected struct WriteBackAuthorizationDecision")},
  });
}

// ---- source change set

const Entries kChangeSet{{
    {"schema_version", "01"},
    {"change_set_id", s("cs")},
    {"change_set_digest", digest('a')},
    {"tenant_id", s("t")},
    {"actor", s("actor")},
    {"purpose", s("purpose")},
    {"connector_id", s("conn")},
    {"source_instance_id", s("inst")},
    {"entity_id", s("e")},
    {"field_scope", a({s("b"), s("a"), s("b")})},
    {"base_source_version", s("v7")},
    {"desired_patch", m({s("a"), "07", s("z"), "c3"})},
    {"source_of_truth_rule", s("rule")},
    {"field_provenance", m({s("a"), s("x"), s("b"), s("y")})},
    {"required_capability", s("cap")},
    {"policy_digest", digest('b')},
    {"authorization", kDecision.map()},
    {"idempotency_key", s("idem")},
    {"expires_at_ms", "cd0400"},
    {"reconciliation_procedure", s("proc")},
}};
// The change set's twenty field names in declaration order. Index 19 is reconciliation_procedure.
const std::string kChangeSetFields =
    "one of `schema_version`, `change_set_id`, `change_set_digest`, `tenant_id`, `actor`, `purpose`, "
    "`connector_id`, `source_instance_id`, `entity_id`, `field_scope`, `base_source_version`, `desired_patch`, "
    "`source_of_truth_rule`, `field_provenance`, `required_capability`, `policy_digest`, `authorization`, "
    "`idempotency_key`, `expires_at_ms`, `reconciliation_procedure`";

TEST(SourceChangeSet, FormsAndCanonicalMaps) {
  const std::string out = kChangeSet.map();
  // Twenty entries exceed the fixmap limit of 15, so the written map must open with the map 16
  // header and count 0x0014.
  ASSERT_EQ(out.substr(0, 6), "de0014");
  // The change set as a map with one field replaced, for cases that vary a single value.
  const auto with = [](const std::string& name, const std::string& value) { return kChangeSet.with(name, value).map(); };
  // field_scope ["b","a","b"] writes back as it stands, neither sorted nor deduplicated, while
  // patch and provenance maps are sorted. The bin key "a" with "x" overrides the earlier "a" with
  // "z". A float 32 1.5 is written as float 64, and int8 -16 as fixint 0xf0. A u16 version of
  // 65535 sent as int 64 is written as uint 16.
  check(ig::t_source_change_set, {
      {out, out},
      {kChangeSet.seq(), out},
      {kChangeSet.reversed().map(), out},
      {kChangeSet.with("authorization", kDecision.seq()).with("tenant_id", b("t")).seq(), out},
      // the patch's and the provenance's entries come back in key order; a later repeated key wins
      {with("desired_patch", m({s("z"), "c3", b("a"), "07"})), out},
      {with("desired_patch", m({s("k"), "01", s("k"), "02"})), with("desired_patch", m({s("k"), "02"}))},
      {with("field_provenance", m({s("b"), s("y"), s("a"), s("z"), b("a"), b("x")})), out},
      // NaN reads as null; 1.5 stays a double; nested objects are ordered too
      {with("desired_patch", m({s("n"), "cbfff8000000000000", s("f"), "ca3fc00000", s("o"), m({s("y"), "90", s("x"), "d0f0"})})),
       with("desired_patch", m({s("f"), "cb3ff8000000000000", s("n"), "c0", s("o"), m({s("x"), "f0", s("y"), "90"})}))},
      // empty list and maps; zero and the type's bounds
      {kChangeSet.with("field_scope", "90").with("desired_patch", "80").with("field_provenance", "80").map(),
       kChangeSet.with("field_scope", "90").with("desired_patch", "80").with("field_provenance", "80").map()},
      {kChangeSet.with("schema_version", "00").with("expires_at_ms", "00").map(),
       kChangeSet.with("schema_version", "00").with("expires_at_ms", "00").map()},
      {with("schema_version", "cdffff"), with("schema_version", "cdffff")},
      {with("schema_version", "d3000000000000ffff"), with("schema_version", "cdffff")},
      {with("expires_at_ms", "cfffffffffffffffff"), with("expires_at_ms", "cfffffffffffffffff")},
      // a digest of 32 zero bytes
      {with("change_set_digest", digest('0')), with("change_set_digest", zero_digest())},
  });
  // The last field in declaration order has no default. Leaving it out fails directly through
  // roundtrip.
  EXPECT_EQ(ov::test::roundtrip(ig::t_source_change_set, kChangeSet.without("reconciliation_procedure").map()),
            err("missing field `reconciliation_procedure`"));
  // every field by its index (19 is `reconciliation_procedure`)
  std::string indexed = ov::test::header(true, 20);
  // Builds the map key for index k as two hex digits: for k = 19, k / 16 gives '1' and k % 16
  // gives '3', so the key is fixint 0x13. All twenty indices fit positive fixint.
  for (std::size_t k = 0; k < kChangeSet.items.size(); ++k) {
    indexed += "0123456789abcdef"[k / 16];
    indexed += "0123456789abcdef"[k % 16];
    // The value stays exactly as kChangeSet encodes it, so only the key form changes.
    indexed += kChangeSet.items[k].second;
  }
  // The all-index map must write back to the same name-keyed canonical map.
  check(ig::t_source_change_set, {{indexed, out}});
}

TEST(SourceChangeSet, Refusals) {
  const auto with = [](const std::string& name, const std::string& value) { return kChangeSet.with(name, value).map(); };
  // actor is named before policy_digest by declaration order. The text "actor" followed by index 4
  // counts as a duplicate. A uint 16 3 key is refused while fixints are taken. The version must be
  // an integer from 0 to 65535. Patch values must be JSON-like, so bin is refused, and nested keys
  // must be text. The nested decision's errors come through as it gives them.
  check(ig::t_source_change_set, {
      {kChangeSet.without("actor").without("policy_digest").map(), err("missing field `actor`")},
      {with("tenant", s("t")), err("unknown field `tenant`, expected " + kChangeSetFields)},
      {m({"14", s("x")}), err("invalid value: integer `20`, expected field index 0 <= i < 20")},
      {m({"cd0003", s("t")}), err("invalid type: integer `3`, expected field identifier")},
      {m({s("actor"), s("a"), s("actor"), s("a")}), err("duplicate field `actor`")},
      {m({s("actor"), s("a"), "04", "c0"}), err("duplicate field `actor`")},
      {with("schema_version", "d0ff"), err("invalid value: integer `-1`, expected u16")},
      {with("schema_version", "ce00010000"), err("invalid value: integer `65536`, expected u16")},
      {with("schema_version", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected u16")},
      {with("schema_version", "c0"), err("invalid type: unit value, expected u16")},
      {with("expires_at_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {with("expires_at_ms", s("1")), err("invalid type: string \"1\", expected u64")},
      {with("change_set_digest", s(std::string(64, 'A'))), kHexError},
      {with("change_set_digest", s(std::string(63, 'a'))), kHexError},
      {with("policy_digest", s(std::string(65, 'a'))), kHexError},
      {with("policy_digest", s(std::string(63, 'a') + "g")), kHexError},
      {with("change_set_digest", b(std::string(32, '\x11'))),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {with("field_scope", s("a")), err("invalid type: string \"a\", expected a sequence")},
      {with("field_scope", a({s("a"), "01"})), err("invalid type: integer `1`, expected a string")},
      {with("desired_patch", a({s("a")})), err("invalid type: sequence, expected a map")},
      {with("desired_patch", "c0"), err("invalid type: unit value, expected a map")},
      {with("desired_patch", m({"01", "01"})), err("invalid type: integer `1`, expected a string")},
      {with("desired_patch", m({"c40180", "01"})), err("invalid value: byte array, expected a string")},
      {with("desired_patch", m({s("a"), b("x")})), err("invalid type: byte array, expected any valid JSON value")},
      {with("desired_patch", m({s("a"), m({b("k"), "01"})})), err("invalid type: byte array, expected a string key")},
      {with("desired_patch", m({s("a"), m({"01", "01"})})), err("invalid type: integer `1`, expected a string key")},
      {with("field_provenance", a({})), err("invalid type: sequence, expected a map")},
      {with("field_provenance", m({s("a"), "01"})), err("invalid type: integer `1`, expected a string")},
      {with("base_source_version", "07"), err("invalid type: integer `7`, expected a string")},
      {with("entity_id", "c401ff"), err("invalid value: byte array, expected a string")},
      // the decision's own refusals come through unchanged
      {with("authorization", kDecision.with("authorized", "01").map()), err("invalid type: integer `1`, expected a boolean")},
      {with("authorization", s("x")), err("invalid type: string \"x\", expected struct WriteBackAuthorizationDecision")},
      {"dc0013" + kChangeSet.values(19), err("invalid length 19, expected struct SourceChangeSet with 20 elements")},
      {"dc0015" + kChangeSet.values(20) + "c0", err("invalid length 21, expected 20 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct SourceChangeSet")},
  });
}

// ---- attempt

const Entries kAttempt{{
    {"tenant_id", s("t")},
    {"change_set_id", s("cs")},
    {"change_set_digest", digest('a')},
    {"idempotency_key", s("idem")},
    {"kind", s("apply")},
    {"input_digest", digest('1')},
    {"output_digest", digest('2')},
    {"pre_source_version", s("v1")},
    {"post_source_version", s("v2")},
    {"applied_field_digest", digest('3')},
    {"outcome", s("applied")},
    {"effect_status", s("applied")},
    {"connector_observation_digest", digest('4')},
    {"provenance_digest", digest('5')},
}};
// The attempt's fourteen field names in declaration order.
const std::string kAttemptFields =
    "one of `tenant_id`, `change_set_id`, `change_set_digest`, `idempotency_key`, `kind`, `input_digest`, "
    "`output_digest`, `pre_source_version`, `post_source_version`, `applied_field_digest`, `outcome`, "
    "`effect_status`, `connector_observation_digest`, `provenance_digest`";

TEST(WriteBackAttempt, FormsAndEnumerations) {
  const std::string out = kAttempt.map();
  // Fourteen entries fit a fixmap, so the header is 0x8e.
  ASSERT_EQ(out.substr(0, 2), "8e");
  // The attempt as a map with one field replaced.
  const auto with = [](const std::string& name, const std::string& value) { return kAttempt.with(name, value).map(); };
  // kind reads from unit-variant forms or from index 1 (apply). A map with only key 4 reads kind
  // and then names tenant_id as absent. Kind, outcome and effect are not checked against each
  // other. Here kind index 0 is dry_run, outcome index 4 is outcome_uncertain and effect index 2
  // is outcome_uncertain.
  check(ig::t_write_back_attempt, {
      {out, out},
      {kAttempt.seq(), out},
      {kAttempt.reversed().map(), out},
      {kAttempt.with("tenant_id", b("t")).map(), out},
      {with("kind", m({s("apply"), "c0"})), out},
      {with("kind", m({s("apply"), "80"})), out},
      {with("kind", m({"01", "c0"})), out},
      {m({"04", s("apply")}), err("missing field `tenant_id`")},
      // no combination of mode, outcome and effect is refused
      {kAttempt.with("outcome", s("dry_run_ready")).with("effect_status", s("no_effect")).map(),
       kAttempt.with("outcome", s("dry_run_ready")).with("effect_status", s("no_effect")).map()},
      {kAttempt.with("kind", m({"00", "c0"})).with("outcome", m({"04", "c0"})).with("effect_status", m({"02", "80"})).map(),
       kAttempt.with("kind", s("dry_run")).with("outcome", s("outcome_uncertain")).with("effect_status", s("outcome_uncertain")).map()},
      {with("pre_source_version", "a0"), with("pre_source_version", "a0")},
  });
}

TEST(WriteBackAttempt, Refusals) {
  const auto with = [](const std::string& name, const std::string& value) { return kAttempt.with(name, value).map(); };
  // Index 14 is one past the fields, and a uint 16 key is refused. Names and variants are
  // case-sensitive. kind has two variants, outcome five and effect status three. An outcome map
  // with two keys is refused. "a1ff" is a one-byte str holding 0xff. The last digest is a str 8 of
  // 64 bytes ending in 0xff.
  check(ig::t_write_back_attempt, {
      {m({"0e", "c0"}), err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {m({"cd0004", s("apply")}), err("invalid type: integer `4`, expected field identifier")},
      {m({s("Kind"), s("apply")}), err("unknown field `Kind`, expected " + kAttemptFields)},
      {m({s("kind"), s("apply"), s("kind"), s("apply")}), err("duplicate field `kind`")},
      {kAttempt.without("provenance_digest").map(), err("missing field `provenance_digest`")},
      {kAttempt.without("kind").without("tenant_id").map(), err("missing field `tenant_id`")},
      {with("kind", s("Apply")), err("unknown variant `Apply`, expected `dry_run` or `apply`")},
      {with("kind", m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {with("outcome", m({s("applied"), "01"})), err("invalid type: integer `1`, expected unit")},
      {with("outcome", "03"), err("invalid type: integer `3`, expected string or map")},
      {with("outcome", m({"05", "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {with("outcome", s("ok")),
       err("unknown variant `ok`, expected one of `dry_run_ready`, `applied`, `conflict`, `rejected`, `outcome_uncertain`")},
      {with("outcome", m({s("applied"), "c0", s("conflict"), "c0"})), err("invalid value: map, expected map with a single key")},
      {with("effect_status", s("Applied")),
       err("unknown variant `Applied`, expected one of `no_effect`, `applied`, `outcome_uncertain`")},
      {with("effect_status", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("input_digest", s(std::string(64, 'F'))), kHexError},
      {with("output_digest", b(std::string(32, '\0'))),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      // a str of invalid UTF-8 is buffered as bytes: refused as a text and as a digest
      {with("tenant_id", "a1ff"), err("invalid value: byte array, expected a string")},
      {with("provenance_digest", "d940" + std::string(126, '6') + "ff"),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {"9d" + kAttempt.values(13), err("invalid length 13, expected struct WriteBackAttempt with 14 elements")},
      {"9f" + kAttempt.values(14) + "c0", err("invalid length 15, expected 14 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct WriteBackAttempt")},
  });
}

// ---- reconciliation observation

const Entries kObservation{{
    {"tenant_id", s("t")},
    {"change_set_id", s("cs")},
    {"change_set_digest", digest('a')},
    {"idempotency_key", s("idem")},
    {"observed_source_version", s("v2")},
    {"effect_status", s("applied")},
    {"retry_allowed", "c3"},
    {"evidence_digest", digest('e')},
    {"connector_observation_digest", digest('c')},
    {"provenance_digest", digest('d')},
}};
// The observation's ten field names in declaration order.
const std::string kObservationFields =
    "one of `tenant_id`, `change_set_id`, `change_set_digest`, `idempotency_key`, `observed_source_version`, "
    "`effect_status`, `retry_allowed`, `evidence_digest`, `connector_observation_digest`, `provenance_digest`";

TEST(ReconciliationObservation, FormsAndEffectStatus) {
  const std::string out = kObservation.map();
  // Ten entries fit a fixmap, so the header is 0x8a.
  ASSERT_EQ(out.substr(0, 2), "8a");
  const auto with = [](const std::string& name, const std::string& value) { return kObservation.with(name, value).map(); };
  // effect_status reads as a single-key map with nil or an empty-map value, by index 1, or with a
  // bin name. Alone, the effect status writes as a fixstr: "applied" has length 7 (0xa7), and
  // index 2 writes "outcome_uncertain" under 0xb1 (17). A bin value is refused.
  check(ig::t_reconciliation_observation, {
      {out, out},
      {kObservation.seq(), out},
      {kObservation.reversed().map(), out},
      {with("effect_status", m({s("applied"), "c0"})), out},
      {with("effect_status", m({"01", "80"})), out},
      {with("effect_status", m({b("applied"), "c0"})), out},
      {with("retry_allowed", "c2"), with("retry_allowed", "c2")},
  });
  // the effect status alone, as attempts carry it too
  check(ig::t_write_back_effect_status, {
      {s("applied"), "a7" + std::string("6170706c696564")},
      {s("no_effect"), "a96e6f5f656666656374"},
      {m({"02", "c0"}), "b16f7574636f6d655f756e6365727461696e"},
      {b("applied"), err("invalid type: byte array, expected string or map")},
  });
}

TEST(ReconciliationObservation, Refusals) {
  const auto with = [](const std::string& name, const std::string& value) { return kObservation.with(name, value).map(); };
  // An int8 1 is refused as a variant identifier. retry_allowed accepts only booleans. Index 5 is
  // effect_status, so "nope" fails as a variant. A bin key with byte 0xff is shown with U+FFFD (EF
  // BF BD) in the error. An empty map names tenant_id first.
  check(ig::t_reconciliation_observation, {
      {with("effect_status", s("Applied")),
       err("unknown variant `Applied`, expected one of `no_effect`, `applied`, `outcome_uncertain`")},
      {with("effect_status", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("effect_status", m({"d001", "c0"})), err("invalid type: integer `1`, expected variant identifier")},
      {with("retry_allowed", "00"), err("invalid type: integer `0`, expected a boolean")},
      {with("retry_allowed", "c0"), err("invalid type: unit value, expected a boolean")},
      {m({"05", s("nope")}), err("unknown variant `nope`, expected one of `no_effect`, `applied`, `outcome_uncertain`")},
      {m({"0a", "c0"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {m({"c4027866", "c0"}), err("unknown field `xf`, expected " + kObservationFields)},
      {m({"c40278ff", "c0"}), err("unknown field `x\xEF\xBF\xBD`, expected " + kObservationFields)},
      {kObservation.without("evidence_digest").map(), err("missing field `evidence_digest`")},
      {kObservation.without("provenance_digest").without("observed_source_version").map(),
       err("missing field `observed_source_version`")},
      {"99" + kObservation.values(9), err("invalid length 9, expected struct ReconciliationObservation with 10 elements")},
      {"9b" + kObservation.values(10) + "c0", err("invalid length 11, expected 10 elements in sequence")},
      {"80", err("missing field `tenant_id`")},
      {s("x"), err("invalid type: string \"x\", expected struct ReconciliationObservation")},
  });
}

// ---- the write-back operation and its params

const std::string kGet = m({s("op"), s("get"), s("tenant_id"), s("t"), s("change_set_id"), s("c")});
// A receipts op in map form, with the given after_sequence and limit encodings spliced in.
std::string receipts(const std::string& after, const std::string& limit) {
  return m({s("op"), s("receipts"), s("tenant_id"), s("t"), s("change_set_id"), s("c"), s("after_sequence"), after,
            s("limit"), limit});
}
// The five op tags in variant order, giving indices 0 to 4.
const std::string kOpNames = "one of `create`, `get`, `record_attempt`, `record_reconciliation`, `receipts`";

TEST(WriteBackOp, EveryVariantInEveryForm) {
  // Each non-lookup op carries one nested record under its own key: change_set, attempt or
  // observation.
  const std::string create = m({s("op"), s("create"), s("change_set"), kChangeSet.map()});
  const std::string attempt = m({s("op"), s("record_attempt"), s("attempt"), kAttempt.map()});
  const std::string observed = m({s("op"), s("record_reconciliation"), s("observation"), kObservation.map()});
  // The get op has three entries, so its canonical form is a fixmap 0x83.
  ASSERT_EQ(kGet.substr(0, 2), "83");
  // The tag may follow the fields, and may be index 1, uint 64 1 or under a bin "op" key. Array
  // forms put the tag first. Empty strings are written as 0xa0. With after_sequence absent it
  // reads 0 and is written out. int16 256 (0xd1) is written as uint 16. In the last case, op index
  // 4 is receipts, key 3 (limit) is 0, and keys 0 and 1 give tenant and change set.
  check(ig::t_write_back_op, {
      {kGet, kGet},
      {m({s("tenant_id"), s("t"), s("change_set_id"), s("c"), s("op"), s("get")}), kGet},
      {m({s("op"), "01", s("tenant_id"), s("t"), s("change_set_id"), s("c")}), kGet},
      {a({s("get"), s("t"), s("c")}), kGet},
      {m({b("op"), "cf0000000000000001", "01", s("c"), "00", b("t")}), kGet},
      {a({s("get"), s(""), s("")}), m({s("op"), s("get"), s("tenant_id"), "a0", s("change_set_id"), "a0"})},
      {create, create},
      {a({s("create"), kChangeSet.seq()}), create},
      {m({s("change_set"), kChangeSet.reversed().map(), s("op"), "00"}), create},
      {attempt, attempt},
      {a({"02", kAttempt.seq()}), attempt},
      {observed, observed},
      {m({"00", kObservation.seq(), s("op"), s("record_reconciliation")}), observed},
      // receipts: a sequence left out starts at 0 and is written
      {receipts("00", "0a"), receipts("00", "0a")},
      {m({s("op"), s("receipts"), s("limit"), "0a", s("change_set_id"), s("c"), s("tenant_id"), s("t")}),
       receipts("00", "0a")},
      {a({s("receipts"), s("t"), s("c"), "cf0000000000000009", "d10100"}), receipts("09", "cd0100")},
      {receipts("cfffffffffffffffff", "cdffff"), receipts("cfffffffffffffffff", "cdffff")},
      {m({s("op"), "04", "03", "00", "00", s("t"), "01", s("c")}), receipts("00", "00")},
  });
}

TEST(WriteBackOp, Refusals) {
  // An empty map and an empty array both name op as absent. A bin tag "op" is read as a variant
  // name. The tag is checked before fields, so "nope" wins over a bad tenant. limit is required
  // and must fit u16. In receipts arrays, the length counts values after the tag, up to the first
  // absent required field. So ["receipts","t","c"] lets after_sequence default and fails at limit,
  // index 3.
  check(ig::t_write_back_op, {
      {s("get"), err("invalid type: string \"get\", expected internally tagged enum WriteBackOp")},
      {"80", err("missing field `op`")},
      {"90", err("missing field `op`")},
      {m({s("tenant_id"), s("t")}), err("missing field `op`")},
      {m({s("op"), s("get"), s("op"), s("get")}), err("duplicate field `op`")},
      {m({s("op"), s("delete")}), err("unknown variant `delete`, expected " + kOpNames)},
      {m({s("op"), "c4026f70"}), err("unknown variant `op`, expected " + kOpNames)},
      {m({s("op"), b("Get")}), err("unknown variant `Get`, expected " + kOpNames)},
      {m({s("op"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("op"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("op"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      // the tag is resolved before any field is read
      {m({s("tenant_id"), "01", s("op"), s("nope")}), err("unknown variant `nope`, expected " + kOpNames)},
      {m({s("op"), s("get")}), err("missing field `tenant_id`")},
      {m({s("op"), s("get"), s("change_set_id"), s("c")}), err("missing field `tenant_id`")},
      {m({s("op"), s("get"), s("tenant_id"), s("t"), s("x"), "c0"}),
       err("unknown field `x`, expected `tenant_id` or `change_set_id`")},
      {m({s("op"), s("get"), "02", s("c")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("op"), s("get"), "c2", s("c")}), err("invalid type: boolean `false`, expected field identifier")},
      {m({s("op"), s("get"), s("tenant_id"), s("t"), "00", s("t")}), err("duplicate field `tenant_id`")},
      {m({s("op"), s("get"), s("tenant_id"), "07"}), err("invalid type: integer `7`, expected a string")},
      {m({s("op"), s("receipts"), s("tenant_id"), s("t"), s("change_set_id"), s("c")}), err("missing field `limit`")},
      {receipts("00", "ce00010000"), err("invalid value: integer `65536`, expected u16")},
      {receipts("ff", "01"), err("invalid value: integer `-1`, expected u64")},
      {receipts("c0", "01"), err("invalid type: unit value, expected u64")},
      {receipts("cb0000000000000000", "01"), err("invalid type: floating point `0.0`, expected u64")},
      {m({s("op"), s("receipts"), "04", "00"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("op"), s("receipts"), s("Limit"), "00"}),
       err("unknown field `Limit`, expected one of `tenant_id`, `change_set_id`, `after_sequence`, `limit`")},
      {a({s("receipts"), s("t")}), err("invalid length 1, expected struct variant WriteBackOp::Receipts with 4 elements")},
      {a({s("receipts"), s("t"), s("c")}), err("invalid length 3, expected struct variant WriteBackOp::Receipts with 4 elements")},
      {a({s("receipts"), s("t"), s("c"), "01"}),
       err("invalid length 3, expected struct variant WriteBackOp::Receipts with 4 elements")},
      {a({s("receipts"), s("t"), s("c"), "01", "02", "03"}), err("invalid length 5, expected 4 elements in sequence")},
      {a({s("get"), s("t")}), err("invalid length 1, expected struct variant WriteBackOp::Get with 2 elements")},
      {a({s("get"), s("t"), s("c"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("create")}), err("invalid length 0, expected struct variant WriteBackOp::Create with 1 element")},
      {a({s("record_attempt")}), err("invalid length 0, expected struct variant WriteBackOp::RecordAttempt with 1 element")},
      {a({s("record_reconciliation")}),
       err("invalid length 0, expected struct variant WriteBackOp::RecordReconciliation with 1 element")},
      {a({s("create"), kChangeSet.seq(), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("op"), s("create"), s("change_set"), kChangeSet.map(), s("note"), "c0"}),
       err("unknown field `note`, expected `change_set`")},
      {m({s("op"), s("record_attempt"), "01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("record_reconciliation"), s("attempt"), "c0"}), err("unknown field `attempt`, expected `observation`")},
      {m({s("op"), s("create")}), err("missing field `change_set`")},
      // the nested records' refusals come through unchanged
      {a({s("create"), "c0"}), err("invalid type: unit value, expected struct SourceChangeSet")},
      {a({s("record_attempt"), "9d" + kAttempt.values(13)}),
       err("invalid length 13, expected struct WriteBackAttempt with 14 elements")},
      {a({s("record_reconciliation"), kObservation.with("retry_allowed", "00").map()}),
       err("invalid type: integer `0`, expected a boolean")},
  });
}

TEST(WriteBackParams, OpIsTheOnlyField) {
  // The only field, op, reads by name, as bin, or as index 0 in fixint or uint 64. A uint 16 0 and
  // fixint -1 are refused as identifiers. With a nil op ahead of an unknown x, the op value fails
  // first, so fields are read in order.
  check(t_params, {
      {m({s("op"), kGet}), m({s("op"), kGet})},
      {m({"00", a({s("get"), s("t"), s("c")})}), m({s("op"), kGet})},
      {m({b("op"), kGet}), m({s("op"), kGet})},
      {m({"cf0000000000000000", kGet}), m({s("op"), kGet})},
      {"80", err("missing field `op`")},
      {a({kGet}), err("invalid type: sequence, expected struct variant Method::WriteBack")},
      {s("op"), err("invalid type: string \"op\", expected struct variant Method::WriteBack")},
      {m({s("op"), kGet, s("x"), "c0"}), err("unknown field `x`, expected `op`")},
      {m({s("op"), "c0", s("x"), "c0"}), err("invalid type: unit value, expected internally tagged enum WriteBackOp")},
      {m({s("op"), kGet, s("op"), kGet}), err("duplicate field `op`")},
      {m({"01", kGet}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", kGet}), err("invalid type: integer `0`, expected field identifier")},
      {m({"ff", kGet}), err("invalid type: integer `-1`, expected field identifier")},
  });
}

// ---- digest and row fields shared with other records

const Type t_opt_hex32{K::Opt, &ov::codec::t_hex32};
// A required hex32 digest and an optional one through t_opt_hex32, which wraps t_hex32 in K::Opt.
constexpr Field kDigestFields[] = {{"digest", &ov::codec::t_hex32}, {"content_hash", &t_opt_hex32}};
// A small record built here to test how the shared digest fields are written, independent of any
// protocol record.
constinit const Record kDigests{"Digests", {}, kDigestFields};
const Type t_digests{.k = K::Record, .rec = &kDigests};
// A one-field record around the SQL source rows type, for the same purpose.
constexpr Field kRowsFields[] = {{"rows", &ov::protocol::sql_source::t_sql_source_rows}};
constinit const Record kRows{"Rows", {}, kRowsFields};
const Type t_rows{.k = K::Record, .rec = &kRows};

TEST(SharedFieldWriters, DigestsAndRows) {
  const std::string zeros = zero_digest();
  // A zero text digest is written as str 8 with 64 '0' characters, and a nil content_hash stays
  // under its key as nil. The two-element array reads by position, the second digest becoming its
  // 64-character text.
  check(t_digests, {
      // a required digest, and an absent optional one written as nil under its key
      {m({s("digest"), s(std::string(64, '0')), s("content_hash"), "c0"}),
       "82" + s("digest") + zeros + "ac636f6e74656e745f68617368c0"},
      {a({s(std::string(64, '0')), s(std::string(64, 'f'))}),
       "82" + s("digest") + zeros + s("content_hash") + "d940" + std::string(128, '6')},
  });
  // An empty rows list and a list of two empty rows are both kept, each under the single "rows"
  // key.
  check(t_rows, {
      {m({s("rows"), "90"}), "81a4726f777390"},
      {m({s("rows"), a({a({}), a({})})}), "81a4726f7773929090"},
  });
}

}  // namespace
