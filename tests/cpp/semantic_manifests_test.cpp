// Manifests of semantic-index sources and what a stage run leaves: the SQL-source
// identity, the SQL-source manifest and its draft, the graph-projection
// manifest, the authorization receipt with its policy identity, the dead letter
// and the stage artifact that carries them. The records are strict, read from a
// map (by name or by position) or from the sequence of their values, and written
// back as maps with every field in declaration order; the artifact is tagged by
// "artifact" inside its own map.
#include <gtest/gtest.h>

#include <string>

#include "protocol/semantic/stages.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::dg;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace se = ov::protocol::semantic;

// The seven identity fields in declaration order. Every value is already in its accepted form, so
// the map built from them is the canonical encoding that the reader writes back.
const Entries kIdentity{{
    {"tenant_scope", s("tenant-a")},
    {"catalog_id", s("cat")},
    {"schema_id", s("public")},
    {"table_id", s("docs")},
    {"column_id", s("body")},
    {"record_identity_digest", dg('1')},
    {"source_identity_digest", dg('2')},
}};

// The field names that the reader quotes in an unknown-field error, in declaration order. This
// list must change along with any field added to or removed from the identity.
const std::string kIdentityNames =
    "one of `tenant_scope`, `catalog_id`, `schema_id`, `table_id`, `column_id`, `record_identity_digest`, "
    "`source_identity_digest`";

// Exercises how an identity is read: keys given by name, by text bytes or by position, the map and
// sequence forms, and which shapes, lengths and key encodings are refused.
TEST(SemanticManifests, SqlSourceIdentity) {
  // Built from the entries in order, this string is the expected output of every accepted case,
  // and it is also an accepted input itself.
  const std::string canon = kIdentity.map();
  // In MessagePack 0x87 is a fixmap of seven entries, so this pins the canonical form as a map
  // holding every field and nothing more.
  ASSERT_EQ(canon.substr(0, 2), "87");
  // Positional keys pass as positive fixint, uint8 or uint64, each giving 3 for `table_id`, but
  // uint16, uint32 and int8 forms are refused as no field identifier, and index 7 is one past the
  // last field. Key bytes that are not UTF-8 show a replacement character in the message. The
  // first missing field is reported in declaration order, so dropping `table_id` and `column_id`
  // names `table_id`. A short sequence and a long one get different messages. Bytes holding no
  // valid UTF-8 are refused as a string, unlike bytes that hold text.
  check(se::t_semantic_sql_source_identity, {
      {canon, canon},
      {kIdentity.reversed().map(), canon},
      {kIdentity.seq(), canon},
      {kIdentity.keyed("table_id", "03"), canon},
      {kIdentity.keyed("table_id", "cc03"), canon},
      {kIdentity.keyed("table_id", "cf0000000000000003"), canon},
      {kIdentity.keyed("table_id", "cd0003"), err("invalid type: integer `3`, expected field identifier")},
      {kIdentity.keyed("table_id", "ce00000003"), err("invalid type: integer `3`, expected field identifier")},
      {kIdentity.keyed("table_id", "d003"), err("invalid type: integer `3`, expected field identifier")},
      {kIdentity.keyed("table_id", "07"), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {kIdentity.keyed("table_id", s("table")), err("unknown field `table`, expected " + kIdentityNames)},
      {kIdentity.keyed("table_id", s("Table_id")), err("unknown field `Table_id`, expected " + kIdentityNames)},
      {kIdentity.keyed("table_id", "c403ff7478"), err("unknown field `\xEF\xBF\xBDtx`, expected " + kIdentityNames)},
      {kIdentity.keyed("table_id", b("table_id")), canon},
      {m({s("tenant_scope"), s("x"), s("tenant_scope"), s("x")}), err("duplicate field `tenant_scope`")},
      {m({}), err("missing field `tenant_scope`")},
      {kIdentity.without("table_id").without("column_id").map(), err("missing field `table_id`")},
      {a({}), err("invalid length 0, expected struct SemanticSqlSourceIdentity with 7 elements")},
      {header(false, 6) + kIdentity.values(6),
       err("invalid length 6, expected struct SemanticSqlSourceIdentity with 7 elements")},
      {kIdentity.seq_plus("0102", 2), err("invalid length 9, expected 7 elements in sequence")},
      {"c3", err("invalid type: boolean `true`, expected struct SemanticSqlSourceIdentity")},
      {"a3616263", err("invalid type: string \"abc\", expected struct SemanticSqlSourceIdentity")},
      // Texts have no bound: empty ones pass, bytes holding UTF-8 are texts.
      {kIdentity.with("tenant_scope", s("")).with("column_id", s("")).map(),
       kIdentity.with("tenant_scope", s("")).with("column_id", s("")).map()},
      {kIdentity.with("schema_id", b("publ\xC3\xA9")).map(), kIdentity.with("schema_id", s("publ\xC3\xA9")).map()},
      {kIdentity.with("schema_id", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kIdentity.with("catalog_id", "2a").map(), err("invalid type: integer `42`, expected a string")},
      {kIdentity.with("catalog_id", "c0").map(), err("invalid type: unit value, expected a string")},
  });
}

// Checks the rule shared by every semantic digest field: a lowercase `sha256:` prefix, then
// exactly 64 lowercase hexadecimal digits.
TEST(SemanticManifests, SemanticDigestForms) {
  // Sixty zeros plus four lowercase hex letters make 64 digits. The uppercase twin below is
  // refused, so case matters.
  const std::string hex64 = std::string(60, '0') + "beef";
  // Swaps in only `record_identity_digest`, so any error comes from the digest and not from the
  // other six fields.
  auto with_digest = [](const std::string& v) { return kIdentity.with("record_identity_digest", v).map(); };
  // The prefix is checked before the length. Empty text and `sha256` fail the prefix, while a bare
  // `sha256:` passes it and then fails with zero digits. Sixty-three digits plus `g` make 64
  // characters, still refused because `g` is not hex. Bytes holding a valid digest are read as
  // text and written back as a string.
  check(se::t_semantic_sql_source_identity, {
      {with_digest(s("sha256:" + hex64)), with_digest(s("sha256:" + hex64))},
      {with_digest(b("sha256:" + hex64)), with_digest(s("sha256:" + hex64))},
      {with_digest(s(std::string(64, '1'))), err("semantic digest must start with 'sha256:'")},
      {with_digest(s("")), err("semantic digest must start with 'sha256:'")},
      {with_digest(s("sha256")), err("semantic digest must start with 'sha256:'")},
      {with_digest(s("SHA256:" + std::string(64, '1'))), err("semantic digest must start with 'sha256:'")},
      {with_digest(s("sha256:" + std::string(60, '0') + "BEEF")),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {with_digest(s("sha256:" + std::string(63, '1'))),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {with_digest(s("sha256:" + std::string(65, '1'))),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {with_digest(s("sha256:" + std::string(63, '1') + "g")),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {with_digest(s("sha256:")), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {with_digest("01"), err("invalid type: integer `1`, expected a string")},
      {with_digest(b("sha256:\xFF")), err("invalid value: byte array, expected a string")},
      // A missing digest is reported like any missing field.
      {kIdentity.without("source_identity_digest").map(), err("missing field `source_identity_digest`")},
  });
}

// Sixteen manifest fields in declaration order. The integer values are already in their smallest
// form: `cd0400` is 1024, which needs the uint16 form, and `cf0000000100000000` is 2^32, one past
// the uint32 range. So the canonical map round-trips unchanged.
const Entries kManifest{{
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"source_identity", kIdentity.map()},
    {"source_entity_id", s("row-9")},
    {"source_revision", s("rev-3")},
    {"source_content_digest", dg('b')},
    {"source_schema_revision", "cd0400"},
    {"source_schema_digest", s("schema-d")},
    {"source_field_set_digest", s("fields-d")},
    {"source_acl_revision", "cf0000000100000000"},
    {"source_acl_digest", s("acl-d")},
    {"authorization_receipt_digest", dg('c')},
    {"completed_receipt_digest", dg('d')},
    {"completed_at", s("2026-01-02T03:04:05Z")},
    {"manifest_digest", dg('e')},
}};
// The draft is the manifest without `source_entity_id` and `manifest_digest`, leaving fourteen
// fields in the same relative order.
const Entries kDraft = kManifest.without("source_entity_id").without("manifest_digest");

// The name list quoted by the manifest's unknown-field error, in declaration order.
const std::string kManifestNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_identity`, `source_entity_id`, "
    "`source_revision`, `source_content_digest`, `source_schema_revision`, `source_schema_digest`, "
    "`source_field_set_digest`, `source_acl_revision`, `source_acl_digest`, `authorization_receipt_digest`, "
    "`completed_receipt_digest`, `completed_at`, `manifest_digest`";
// The same list without the two fields the draft lacks. Positions shift as a result, so
// `completed_at` becomes index 13.
const std::string kDraftNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_identity`, `source_revision`, "
    "`source_content_digest`, `source_schema_revision`, `source_schema_digest`, `source_field_set_digest`, "
    "`source_acl_revision`, `source_acl_digest`, `authorization_receipt_digest`, `completed_receipt_digest`, "
    "`completed_at`";

// Reads of the full manifest and of its draft, showing that each is strict about its own field
// set.
TEST(SemanticManifests, SqlSourceManifestForms) {
  const std::string canon = kManifest.map();
  // The map form of the draft. It serves as the draft's canonical output and also as an input that
  // the full manifest refuses.
  const std::string draft = kDraft.map();
  // Sixteen entries take the 16-bit map header; fourteen a fixmap.
  ASSERT_EQ(canon.substr(0, 6), "de0010");
  // 0x8e is a fixmap of fourteen entries. Fixmaps hold at most fifteen, which is why the
  // sixteen-field manifest needs the longer header.
  ASSERT_EQ(draft.substr(0, 2), "8e");
  // A 16-element array header (`dc0010`) followed by all the values is read as the sequence form.
  // Index 16 is one past `manifest_digest` at 15. The draft is refused as a manifest at its first
  // absent field, `source_entity_id`, before `manifest_digest` is looked at. A nested identity in
  // sequence form is accepted inside a manifest in sequence form too.
  check(se::t_semantic_sql_source_manifest, {
      {canon, canon},
      {kManifest.reversed().map(), canon},
      {kManifest.seq(), canon},
      {"dc0010" + kManifest.values(16), canon},
      // The nested identity may come as its sequence, in either form of the manifest.
      {kManifest.with("source_identity", kIdentity.seq()).seq(), canon},
      {kManifest.keyed("manifest_digest", "0f"), canon},
      {kManifest.keyed("manifest_digest", "10"), err("invalid value: integer `16`, expected field index 0 <= i < 16")},
      {m({}), err("missing field `binding_id`")},
      {draft, err("missing field `source_entity_id`")},
      {header(false, 14) + kManifest.values(14),
       err("invalid length 14, expected struct SemanticSqlSourceManifest with 16 elements")},
      {kManifest.seq_plus("c0", 1), err("invalid length 17, expected 16 elements in sequence")},
      {kManifest.keyed("manifest_digest", s("digest")), err("unknown field `digest`, expected " + kManifestNames)},
      {"c0", err("invalid type: unit value, expected struct SemanticSqlSourceManifest")},
  });
  // The draft refuses the two manifest-only fields as unknown rather than ignoring them. Index 14
  // is already out of range because the draft has fourteen fields, 0 to 13. Appending two extra
  // values makes a sequence of 16 against the 14 expected.
  check(se::t_semantic_sql_source_manifest_draft, {
      {draft, draft},
      {kDraft.reversed().map(), draft},
      {kDraft.seq(), draft},
      {kDraft.keyed("completed_at", "0d"), draft},
      {kDraft.keyed("completed_at", "0f"), err("invalid value: integer `15`, expected field index 0 <= i < 14")},
      {kDraft.keyed("completed_at", "0e"), err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {m({}), err("missing field `binding_id`")},
      {kDraft.with("source_entity_id", s("row-9")).map(),
       err("unknown field `source_entity_id`, expected " + kDraftNames)},
      {kDraft.with("manifest_digest", dg('e')).map(), err("unknown field `manifest_digest`, expected " + kDraftNames)},
      {kDraft.seq_plus(dg('e') + s("x"), 2), err("invalid length 16, expected 14 elements in sequence")},
      {header(false, 13) + kDraft.values(13),
       err("invalid length 13, expected struct SemanticSqlSourceManifestDraft with 14 elements")},
      {"90", err("invalid length 0, expected struct SemanticSqlSourceManifestDraft with 14 elements")},
      {"01", err("invalid type: integer `1`, expected struct SemanticSqlSourceManifestDraft")},
  });
}

// Value rules of the manifest fields: unsigned counts, free texts, semantic digests, and errors
// raised by the nested identity.
TEST(SemanticManifests, SqlSourceManifestValues) {
  // Replaces one field's value and keeps the rest canonical, so each case tests a single value.
  auto manifest = [](const std::string& name, const std::string& value) { return kManifest.with(name, value).map(); };
  // `d005` is int8 5 and is written back as fixint `05`; `cd0000` becomes `00`. The u64 maximum
  // stays in the 8-byte form. Both the negative fixint and the int64 encodings of -1 are refused,
  // and so are floats, strings and nil. Among the digest-named fields tried here,
  // `source_content_digest`, `binding_digest` and `manifest_digest` get the digest rule, while the
  // schema, field-set and ACL digests take any text. `completed_at` is not parsed as a time. A
  // repeated key is refused even when its second value would itself be invalid.
  check(se::t_semantic_sql_source_manifest, {
      // Counts: any non-negative integer of any width, written in the smallest form.
      {manifest("generation", "d005"), manifest("generation", "05")},
      {manifest("generation", "cd0000"), manifest("generation", "00")},
      {manifest("generation", "cfffffffffffffffff"), manifest("generation", "cfffffffffffffffff")},
      {manifest("generation", "ff"), err("invalid value: integer `-1`, expected u64")},
      {manifest("generation", "d3ffffffffffffffff"), err("invalid value: integer `-1`, expected u64")},
      {manifest("generation", "cb3ff8000000000000"), err("invalid type: floating point `1.5`, expected u64")},
      {manifest("generation", s("7")), err("invalid type: string \"7\", expected u64")},
      {manifest("generation", "c0"), err("invalid type: unit value, expected u64")},
      {manifest("source_schema_revision", s("rev-3")), err("invalid type: string \"rev-3\", expected u64")},
      // A revision named like them is a text.
      {manifest("source_revision", "01"), err("invalid type: integer `1`, expected a string")},
      // Three digest-named fields are free texts; the others are semantic digests.
      {manifest("source_schema_digest", s("")), manifest("source_schema_digest", s(""))},
      {manifest("source_field_set_digest", s("x")), manifest("source_field_set_digest", s("x"))},
      {manifest("source_acl_digest", s("SHA256:XYZ")), manifest("source_acl_digest", s("SHA256:XYZ"))},
      {manifest("source_content_digest", s("x")), err("semantic digest must start with 'sha256:'")},
      {manifest("source_content_digest", s("")), err("semantic digest must start with 'sha256:'")},
      {manifest("binding_digest", s("sha256:" + std::string(64, 'A'))),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {manifest("manifest_digest", s(std::string(64, 'e'))), err("semantic digest must start with 'sha256:'")},
      {manifest("completed_at", s("not a time")), manifest("completed_at", s("not a time"))},
      // The nested identity's refusals end the manifest's read unchanged.
      {manifest("source_identity", kIdentity.without("table_id").map()), err("missing field `table_id`")},
      {manifest("source_identity", s("docs")),
       err("invalid type: string \"docs\", expected struct SemanticSqlSourceIdentity")},
      {manifest("source_identity", kIdentity.with("source_identity_digest", s("x")).map()),
       err("semantic digest must start with 'sha256:'")},
      // A repeated field is refused before its second value is read.
      {m({s("binding_id"), s("b"), s("binding_id"), s("b")}), err("duplicate field `binding_id`")},
      {m({s("generation"), "01", s("generation"), s("bad")}), err("duplicate field `generation`")},
  });
  // The draft keeps the same value rules: a zero generation passes, -1 fails as u64, and a bare
  // prefix fails the digest length check.
  check(se::t_semantic_sql_source_manifest_draft, {
      {kDraft.with("generation", "00").map(), kDraft.with("generation", "00").map()},
      {kDraft.with("source_acl_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kDraft.with("authorization_receipt_digest", s("sha256:")).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
  });
}

// The eleven fields of the graph projection manifest. Unlike the SQL manifest it has no
// `source_identity`. Its `completed_at` is the one-character text `t`, which is accepted because
// the canonical map round-trips.
const Entries kProjection{{
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('1')},
    {"generation", "00"},
    {"source_entity_id", s("node-4")},
    {"source_revision", s("rev-2")},
    {"source_manifest_digest", dg('2')},
    {"projection_entity_digest", dg('3')},
    {"projection_content_digest", dg('4')},
    {"completed_receipt_digest", dg('5')},
    {"completed_at", s("t")},
    {"manifest_digest", dg('6')},
}};

// The name list for projection unknown-field errors. The artifact reader quotes the same list when
// it is handed a SQL manifest as a projection payload.
const std::string kProjectionNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_entity_id`, `source_revision`, "
    "`source_manifest_digest`, `projection_entity_digest`, `projection_content_digest`, "
    "`completed_receipt_digest`, `completed_at`, `manifest_digest`";

// Checks the forms and value rules of the projection manifest.
TEST(SemanticManifests, GraphProjectionManifest) {
  const std::string canon = kProjection.map();
  // 0x8b is a fixmap of eleven entries.
  ASSERT_EQ(canon.substr(0, 2), "8b");
  // `manifest_digest` is index 10, so `0b` is one past the end. Dropping `binding_id` and
  // `generation` reports `binding_id`, the earlier of the two in declaration order. Uppercase hex
  // fails the digest rule here as well, and a generation of -1 fails as u64.
  check(se::t_semantic_graph_projection_manifest, {
      {canon, canon},
      {kProjection.seq(), canon},
      {kProjection.reversed().map(), canon},
      {kProjection.keyed("manifest_digest", "0a"), canon},
      {kProjection.keyed("manifest_digest", "0b"), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {kProjection.keyed("manifest_digest", s("source_identity")),
       err("unknown field `source_identity`, expected " + kProjectionNames)},
      {kProjection.without("binding_id").without("generation").map(), err("missing field `binding_id`")},
      {header(false, 10) + kProjection.values(10),
       err("invalid length 10, expected struct SemanticGraphProjectionManifest with 11 elements")},
      {kProjection.seq_plus("00", 1), err("invalid length 12, expected 11 elements in sequence")},
      {kProjection.with("binding_digest", s("sha256:" + std::string(64, 'F'))).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {kProjection.with("projection_content_digest", s("abc")).map(), err("semantic digest must start with 'sha256:'")},
      {kProjection.with("generation", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {"c2", err("invalid type: boolean `false`, expected struct SemanticGraphProjectionManifest")},
  });
}

// ---- the authorization receipt and its policy identity

const Entries kComponents{{
    {"rbac_policy_revision", "01"},
    {"rbac_policy_digest", s("rbac-d")},
    {"row_policy_revision", "cd0200"},
    {"row_policy_digest", s("")},
    {"source_acl_revision", "cfffffffffffffffff"},
    {"source_acl_digest", s("acl")},
}};
// A policy identity of five fields. The fourth field nests the six policy components, and
// `policy_digest` is free text, not a semantic digest.
const Entries kPolicy{{
    {"tenant_id", s("tenant-a")},
    {"effective_actor_scope", s("actor")},
    {"purpose_id", s("search")},
    {"components", kComponents.map()},
    {"policy_digest", s("policy-d")},
}};

// Checks the policy identity and, through it, the rules of its nested components.
TEST(SemanticManifests, PolicyIdentity) {
  const std::string canon = kPolicy.map();
  // 0x85 is a fixmap of five entries.
  ASSERT_EQ(canon.substr(0, 2), "85");
  // The name list quoted by unknown-field errors of the policy identity.
  const std::string names = "one of `tenant_id`, `effective_actor_scope`, `purpose_id`, `components`, `policy_digest`";
  // The nested components may come as a sequence or in any key order and still give the canonical
  // output. `actor_scope` is unknown here, though it is a receipt field. A missing `components` is
  // reported before a missing `policy_digest`, following declaration order.
  check(se::t_semantic_policy_identity, {
      {canon, canon},
      {kPolicy.reversed().map(), canon},
      {kPolicy.with("components", kComponents.seq()).seq(), canon},
      {kPolicy.with("components", kComponents.reversed().map()).map(), canon},
      {kPolicy.keyed("policy_digest", "04"), canon},
      {kPolicy.keyed("policy_digest", "05"), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kPolicy.with("actor_scope", s("x")).map(), err("unknown field `actor_scope`, expected " + names)},
      {kPolicy.without("components").without("policy_digest").map(), err("missing field `components`")},
      // Policy digests are free texts.
      {kPolicy.with("policy_digest", s("")).map(), kPolicy.with("policy_digest", s("")).map()},
      {header(false, 4) + kPolicy.values(4),
       err("invalid length 4, expected struct SemanticPolicyIdentity with 5 elements")},
      {kPolicy.seq_plus("c0", 1), err("invalid length 6, expected 5 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct SemanticPolicyIdentity")},
  });
  // Builds a policy identity whose components differ in one value, so any error comes from the
  // nested components record.
  auto components = [](const std::string& name, const std::string& value) {
    return kPolicy.with("components", kComponents.with(name, value).map()).map();
  };
  // Component revisions are u64, so -1 and the float 2.0 are refused even though 2.0 is integral.
  // A five-element components sequence is one short. Index 6 is one past `source_acl_digest` at 5.
  // Component digests are texts, so nil is refused as no string.
  check(se::t_semantic_policy_identity, {
      {components("rbac_policy_revision", "00"), components("rbac_policy_revision", "00")},
      {components("rbac_policy_revision", "ff"), err("invalid value: integer `-1`, expected u64")},
      {components("row_policy_revision", "cb4000000000000000"),
       err("invalid type: floating point `2.0`, expected u64")},
      {components("row_policy_digest", "c0"), err("invalid type: unit value, expected a string")},
      {kPolicy.with("components", m({s("rbac_policy_revision"), "01", s("rbac_policy_revision"), "01"})).map(),
       err("duplicate field `rbac_policy_revision`")},
      {kPolicy.with("components", header(false, 5) + kComponents.values(5)).map(),
       err("invalid length 5, expected struct SemanticPolicyComponents with 6 elements")},
      {kPolicy.with("components", kComponents.keyed("source_acl_digest", "06")).map(),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
  });
}

// An entity scope and no predecessor: the smallest complete stage intent.
const std::string kEntityScope = m({s("scope"), s("entity"), s("source_entity_id"), s("row-9")});
// A stage intent of nine fields, used inside the dead letter. `stage` names a variant from S1 to
// S6, and `predecessor` is a map tagged by `proof`.
const Entries kIntent{{
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"scope", kEntityScope},
    {"source_revision", s("rev-3")},
    {"stage", s("S2")},
    {"predecessor", m({s("proof"), s("none")})},
    {"input_digest", dg('b')},
    {"intent_digest", dg('c')},
}};

// Thirteen receipt fields. `policy_identity` nests the full policy map and `scope` nests the
// entity scope. `policy_decision_digest` is free text, while `binding_digest` follows the semantic
// digest rule.
const Entries kReceipt{{
    {"tenant_id", s("tenant-a")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("actor-eff")},
    {"purpose_id", s("search")},
    {"policy_identity", kPolicy.map()},
    {"policy_decision_digest", s("decision-d")},
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"scope", kEntityScope},
    {"source_revision", s("rev-3")},
    {"authorized_at", s("2026-01-02T03:04:05Z")},
    {"authorization_receipt_digest", dg('c')},
}};

// Reads of the authorization receipt, covering its nested policy identity and its scope, an
// internally tagged enum.
TEST(SemanticManifests, AuthorizationReceipt) {
  const std::string canon = kReceipt.map();
  // 0x8d is a fixmap of thirteen entries.
  ASSERT_EQ(canon.substr(0, 2), "8d");
  // A scope holding only its tag. The generation variant needs no other entries and round-trips as
  // given.
  const std::string generation_scope = m({s("scope"), s("generation")});
  // In the sequence form the nested policy is a sequence and the scope is the sequence of variant
  // and entity id, and together they give the canonical map. A scope map lacking its `scope` tag
  // is refused as missing field `scope`. That is the same message as a receipt without `scope`, so
  // the message alone does not tell which level failed. `authorized_at` is index 11, and 13 is one
  // past the last index, 12.
  check(se::t_semantic_authorization_receipt, {
      {canon, canon},
      {kReceipt.reversed().map(), canon},
      {kReceipt.with("policy_identity", kPolicy.seq()).with("scope", a({s("entity"), s("row-9")})).seq(), canon},
      {kReceipt.with("scope", generation_scope).map(), kReceipt.with("scope", generation_scope).map()},
      {kReceipt.without("scope").map(), err("missing field `scope`")},
      {kReceipt.with("scope", "c0").map(),
       err("invalid type: unit value, expected internally tagged enum SemanticStageScope")},
      {kReceipt.with("scope", m({s("source_entity_id"), s("row-9")})).map(), err("missing field `scope`")},
      {kReceipt.with("policy_identity", header(false, 4) + kPolicy.values(4)).map(),
       err("invalid length 4, expected struct SemanticPolicyIdentity with 5 elements")},
      {kReceipt.with("policy_decision_digest", s("")).map(), kReceipt.with("policy_decision_digest", s("")).map()},
      {kReceipt.with("binding_digest", s("decision-d")).map(), err("semantic digest must start with 'sha256:'")},
      {kReceipt.with("generation", s("7")).map(), err("invalid type: string \"7\", expected u64")},
      {kReceipt.keyed("authorized_at", "0b"), canon},
      {kReceipt.keyed("authorized_at", "0d"), err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {header(false, 12) + kReceipt.values(12),
       err("invalid length 12, expected struct SemanticAuthorizationReceipt with 13 elements")},
      {"c3", err("invalid type: boolean `true`, expected struct SemanticAuthorizationReceipt")},
  });
}

// ---- dead letters

const Entries kDeadLetter{{
    {"intent", kIntent.map()},
    {"attempt", "03"},
    {"error_code", s("E_TIMEOUT")},
    {"reason", s("source did not answer")},
    {"failure_digest", dg('f')},
    {"failed_at", s("2026-01-02T03:04:06Z")},
}};

// The name list quoted by the dead letter's unknown-field error.
const std::string kDeadLetterNames =
    "one of `intent`, `attempt`, `error_code`, `reason`, `failure_digest`, `failed_at`";

// Forms of the dead letter and of its nested stage intent.
TEST(SemanticManifests, DeadLetterForms) {
  const std::string canon = kDeadLetter.map();
  // 0x86 is a fixmap of six entries.
  ASSERT_EQ(canon.substr(0, 2), "86");
  // The inner intent's form is independent of the outer letter's form. `failed_at` is index 5, and
  // as with the identity, the same index in uint16 form is refused as no field identifier. `a0` is
  // an empty fixstr and is refused by type.
  check(se::t_semantic_dead_letter, {
      {canon, canon},
      {kDeadLetter.reversed().map(), canon},
      {kDeadLetter.seq(), canon},
      // The intent inside either form may itself be a map or a sequence.
      {kDeadLetter.with("intent", kIntent.seq()).map(), canon},
      {kDeadLetter.with("intent", kIntent.reversed().map()).seq(), canon},
      {kDeadLetter.keyed("failed_at", "05"), canon},
      {kDeadLetter.keyed("failed_at", "06"), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {kDeadLetter.keyed("failed_at", "cd0005"), err("invalid type: integer `5`, expected field identifier")},
      {kDeadLetter.keyed("error_code", s("error")), err("unknown field `error`, expected " + kDeadLetterNames)},
      {kDeadLetter.without("intent").without("failure_digest").map(), err("missing field `intent`")},
      {kDeadLetter.without("failure_digest").map(), err("missing field `failure_digest`")},
      {m({s("reason"), s("r"), s("reason"), s("r")}), err("duplicate field `reason`")},
      {header(false, 5) + kDeadLetter.values(5),
       err("invalid length 5, expected struct SemanticDeadLetter with 6 elements")},
      {kDeadLetter.seq_plus(s("x"), 1), err("invalid length 7, expected 6 elements in sequence")},
      {"a0", err("invalid type: string \"\", expected struct SemanticDeadLetter")},
  });
}

// Value rules of the dead letter. `attempt` is a u32, unlike the u64 counts of the manifests.
TEST(SemanticManifests, DeadLetterValues) {
  auto letter = [](const std::string& name, const std::string& value) { return kDeadLetter.with(name, value).map(); };
  // An uppercase digest. It passes as a free-text error code but fails the semantic digest rule.
  const std::string upper = "sha256:" + std::string(64, 'F');
  // uint64 0xffffffff is written back as uint32 `ceffffffff`, the smallest form for 4294967295,
  // while 4294967296 is one past u32 and refused. `cc07` and `d007` both become fixint 7. The
  // float32 1.0 is refused as no integer. Errors from the intent, such as the unknown stage `S7`
  // or a bad input digest, reach the caller unchanged.
  check(se::t_semantic_dead_letter, {
      {letter("attempt", "00"), letter("attempt", "00")},
      {letter("attempt", "ceffffffff"), letter("attempt", "ceffffffff")},
      {letter("attempt", "cf00000000ffffffff"), letter("attempt", "ceffffffff")},
      {letter("attempt", "cc07"), letter("attempt", "07")},
      {letter("attempt", "d007"), letter("attempt", "07")},
      {letter("attempt", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {letter("attempt", "ff"), err("invalid value: integer `-1`, expected u32")},
      {letter("attempt", "ca3f800000"), err("invalid type: floating point `1.0`, expected u32")},
      {letter("attempt", s("3")), err("invalid type: string \"3\", expected u32")},
      // Code, reason and time are free texts, empty ones included.
      {letter("error_code", s("")), letter("error_code", s(""))},
      {letter("reason", s("")), letter("reason", s(""))},
      {letter("failed_at", s("yesterday-ish")), letter("failed_at", s("yesterday-ish"))},
      {letter("error_code", s(upper)), letter("error_code", s(upper))},
      {letter("failure_digest", s(upper)), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {letter("failure_digest", s(std::string(64, 'f'))), err("semantic digest must start with 'sha256:'")},
      {letter("reason", "c3"), err("invalid type: boolean `true`, expected a string")},
      // The intent's own refusals come through unchanged.
      {letter("intent", kIntent.without("scope").map()), err("missing field `scope`")},
      {letter("intent", "c0"), err("invalid type: unit value, expected struct SemanticStageIntent")},
      {letter("intent", kIntent.with("stage", s("S7")).map()),
       err("unknown variant `S7`, expected one of `S1`, `S2`, `S3`, `S4`, `S5`, `S6`")},
      {letter("intent", kIntent.with("input_digest", s("x")).map()), err("semantic digest must start with 'sha256:'")},
  });
}

// ---- stage artifacts

const Entries kVector{{
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"source_entity_id", s("row-9")},
    {"source_revision", s("rev-3")},
    {"model_digest", s("model-d")},
    {"preprocess_digest", s("pre-d")},
    {"dimension", "02"},
    {"purpose_id", s("search")},
    {"policy_digest", s("policy-d")},
    {"values", a({"ca3f800000", "cabf000000"})},
    {"values_digest", dg('9')},
}};

// An artifact in the map form: the tag first, then the payload entries.
std::string artifact(const std::string& tag_hex, std::initializer_list<std::string> kv) {
  // The entry count is one for the tag plus one per key-value pair. So `kv` holds keys and values
  // alternately and has an even size, with the tag always written first.
  std::string out = header(true, 1 + kv.size() / 2) + s("artifact") + tag_hex;
  for (const std::string& x : kv) out += x;
  return out;
}

// The canonical output of each stage artifact variant, followed by the other input forms that read
// to the same artifact.
TEST(SemanticManifests, StageArtifactVariants) {
  // The `none` variant has no payload, so its map holds only the tag.
  const std::string none = artifact(s("none"), {});
  // The SQL variant carries two payload fields, `manifest` then `authorization`, in that order
  // after the tag.
  const std::string sql = artifact(s("sql_source_manifest"),
                                   {s("manifest"), kManifest.map(), s("authorization"), kReceipt.map()});
  const std::string projection = artifact(s("graph_projection_manifest"), {s("manifest"), kProjection.map()});
  const std::string vector = artifact(s("vector"), {s("vector"), kVector.map()});
  const std::string dead = artifact(s("dead_letter"), {s("dead_letter"), kDeadLetter.map()});
  // 0x81 is a fixmap of one entry: the tag key with its variant name.
  ASSERT_EQ(none, "81" + s("artifact") + s("none"));
  // The tag plus two payload entries gives a fixmap of three.
  ASSERT_EQ(sql.substr(0, 2), "83");
  // Variants may be named by index or by name, as text or as bytes: index 0 is none, 1 is the SQL
  // manifest, 2 (here `cc02`) is the projection, 3 is the vector and 4 is the dead letter. For
  // `none`, the map form ignores every other entry, even non-text keys such as true and nil, but
  // the sequence form refuses anything after the tag. Payload keys may be given by position; `00`
  // names the vector variant's only field.
  check(se::t_semantic_stage_artifact, {
      {none, none},
      {sql, sql},
      {projection, projection},
      {vector, vector},
      {dead, dead},
      // Other entries of `none` are dropped; the sequence form takes the tag alone.
      {m({s("artifact"), s("none"), s("manifest"), "01"}), none},
      {m({s("manifest"), "01", s("artifact"), "00"}), none},
      {m({"c3", "c0", s("artifact"), s("none"), "cd0100", kManifest.map()}), none},
      {a({s("none")}), none},
      {a({s("none"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      // The tag may stand anywhere; payload keys by name, bytes or position.
      {m({s("vector"), kVector.map(), s("artifact"), s("vector")}), vector},
      {m({"00", kVector.seq(), s("artifact"), b("vector")}), vector},
      {m({s("artifact"), "04", s("dead_letter"), kDeadLetter.seq()}), dead},
      {m({s("artifact"), "cc02", "00", kProjection.seq()}), projection},
      {m({s("authorization"), kReceipt.map(), s("artifact"), "01", s("manifest"), kManifest.seq()}), sql},
      {a({s("sql_source_manifest"), kManifest.seq(), kReceipt.seq()}), sql},
      {a({"03", kVector.map()}), vector},
      {a({s("dead_letter"), kDeadLetter.map()}), dead},
  });
}

// Every way an artifact read is refused: the tag's shape, the variant choice, the payload fields
// and the nested records.
TEST(SemanticManifests, StageArtifactRefusals) {
  // Variant names in index order 0 to 4, as quoted by unknown-variant errors.
  const std::string variants =
      "one of `none`, `sql_source_manifest`, `graph_projection_manifest`, `vector`, `dead_letter`";
  // The tag must be a map key. A bare string or integer is refused, and an empty sequence reports
  // the tag as missing. Variant index 5 is one past `dead_letter`, and a uint16 variant index is
  // refused as it is for field keys. Payload keys are checked against the chosen variant, so
  // `manifest` is unknown in a vector. A SQL manifest given as a projection payload fails at
  // `source_identity`, the first of its fields that the projection lacks. A sequence short of
  // payload reports the struct variant length, while one too long reports the sequence length.
  check(se::t_semantic_stage_artifact, {
      {"01", err("invalid type: integer `1`, expected internally tagged enum SemanticStageArtifact")},
      {"c0", err("invalid type: unit value, expected internally tagged enum SemanticStageArtifact")},
      {s("none"), err("invalid type: string \"none\", expected internally tagged enum SemanticStageArtifact")},
      {m({}), err("missing field `artifact`")},
      {m({s("vector"), kVector.map()}), err("missing field `artifact`")},
      {a({}), err("missing field `artifact`")},
      {m({s("artifact"), s("none"), s("artifact"), s("none")}), err("duplicate field `artifact`")},
      {m({s("artifact"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("artifact"), s("manifest")}), err("unknown variant `manifest`, expected " + variants)},
      {m({s("artifact"), s("None")}), err("unknown variant `None`, expected " + variants)},
      {m({s("artifact"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {m({s("artifact"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("artifact"), m({s("none"), "c0"})}), err("invalid type: map, expected variant identifier")},
      {a({"c0"}), err("invalid type: unit value, expected variant identifier")},
      // The payload of each variant is a strict record of its fields.
      {m({s("artifact"), s("sql_source_manifest"), s("manifest"), kManifest.map()}),
       err("missing field `authorization`")},
      {m({s("artifact"), s("sql_source_manifest"), s("manifest"), kManifest.map(), s("authorization"), "c0"}),
       err("invalid type: unit value, expected struct SemanticAuthorizationReceipt")},
      {m({s("artifact"), s("sql_source_manifest"), s("vector"), kVector.map()}),
       err("unknown field `vector`, expected `manifest` or `authorization`")},
      {m({s("artifact"), s("sql_source_manifest"), "02", "c0"}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("artifact"), s("vector"), s("vector"), kVector.map(), s("manifest"), kManifest.map()}),
       err("unknown field `manifest`, expected `vector`")},
      {m({s("artifact"), s("vector"), "01", kVector.map()}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("artifact"), s("vector"), s("vector"), kVector.map(), s("vector"), kVector.map()}),
       err("duplicate field `vector`")},
      {m({s("artifact"), s("graph_projection_manifest"), s("manifest"), kManifest.map()}),
       err("unknown field `source_identity`, expected " + kProjectionNames)},
      {m({s("artifact"), s("dead_letter"), s("dead_letter"), "c0"}),
       err("invalid type: unit value, expected struct SemanticDeadLetter")},
      {a({s("sql_source_manifest"), kManifest.map()}),
       err("invalid length 1, expected struct variant SemanticStageArtifact::SqlSourceManifest with 2 elements")},
      {a({s("vector")}),
       err("invalid length 0, expected struct variant SemanticStageArtifact::Vector with 1 element")},
      {a({s("graph_projection_manifest")}),
       err("invalid length 0, expected struct variant SemanticStageArtifact::GraphProjectionManifest with 1 element")},
      {a({s("vector"), kVector.map(), "01"}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("dead_letter"), kDeadLetter.map(), "01"}), err("invalid length 2, expected 1 element in sequence")},
      // A nested record's refusal ends the artifact's read unchanged.
      {m({s("artifact"), s("dead_letter"), s("dead_letter"), kDeadLetter.with("attempt", "cf0000000100000000").map()}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("artifact"), s("dead_letter"), s("dead_letter"),
          kDeadLetter.with("failure_digest", s(std::string(64, 'f'))).map()}),
       err("semantic digest must start with 'sha256:'")},
      {m({s("artifact"), s("vector"), s("vector"), kVector.with("dimension", "cf0000000100000000").map()}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("artifact"), s("sql_source_manifest"), s("manifest"), kManifest.without("source_entity_id").map(),
          s("authorization"), kReceipt.map()}),
       err("missing field `source_entity_id`")},
  });
}

}  // namespace
