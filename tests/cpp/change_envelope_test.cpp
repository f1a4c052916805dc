// Change envelopes, their drafts and the mutation drafts they hold: which fields
// may be absent, what is left out on output, both forms, and the failures.
#include <gtest/gtest.h>

#include <string>

#include "msgpack/digest.hpp"
#include "protocol/change/change.hpp"
#include "protocol/mutation/mutation.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::roundtrip;
using ov::test::header;
using ov::test::m;
using ov::test::a;
using ov::test::s;
namespace ch = ov::protocol::change;

// A map keyed by `true` holding a float64 NaN. Placed after a key that is skipped, it shows that
// the value is never read; placed after a duplicate, it shows that the duplicate is caught before
// the value would be read.
const std::string kOdd = m({"c3", "cb7ff8000000000000"});  // a value no field reader accepts

// ---- nested values, each in its canonical form

// The scope identity digest of tenant "acme", graph "orders", incarnation "i-7",
// as an array of 32 integers.
std::string identity_digest() {
  // The digest input is a fixed prefix, two zero bytes and four parts. Each part is preceded by
  // its length as four big-endian bytes: 4, 5, 6 and 3, the lengths of "acme", "graph", "orders"
  // and "i-7".
  const std::string input = ov::codec::testing::H(
      "6f762f6d75746174696f6e2d73636f70652d6964656e746974792f7631" "00" "00"
      "00000004" "61636d65" "00000005" "6772617068" "00000006" "6f7264657273" "00000003" "692d37");
  // `dc0020` is array16 with 32 elements.
  std::string out = "dc0020";
  // Bytes below 0x80 are written as positive fixints and others get the uint8 prefix `cc`, so 0x7f
  // stays `7f` and 0x80 becomes `cc80`. That keeps the array canonical, so it writes back
  // unchanged.
  for (std::uint8_t b : ov::mp::sha256(input)) out += (b < 0x80 ? "" : "cc") + compact_hex(std::string(1, static_cast<char>(b)));
  return out;
}

// A mutation batch with a maintenance envelope, no fencing token and no
// authoritative state.
std::string batch() {
  // The identity digest must match these parts; the tampered-digest test shows a mismatch is
  // refused.
  const std::string identity = m({s("tenant"), s("acme"), s("scope"), m({s("kind"), s("graph"), s("graph"), s("orders")}),
                                  s("incarnation_id"), s("i-7"), s("identity_digest"), identity_digest()});
  // Placement epoch 0 with empty operations and outbox, so the batch is the smallest valid one and
  // adds no content of its own.
  return m({s("schema_version"), "01", s("batch_id"), s("b1"), s("envelope"),
            m({s("maintenance"), m({s("serving_principal"), s("sp"), s("kind"), s("k"), s("subject"), s("s"),
                                    s("maintenance_key"), s("mk")})}),
            s("identity"), identity, s("placement_epoch"), "00", s("version_expectation"), s("unversioned"),
            s("operations"), "90", s("outbox"), "90", s("created_at_ms"), "00"});
}

// One operation carrying an operation without parameters, and one outbox intent.
const std::string kOperation = "84a76f7264696e616c00a773757266616365a56772617068a6646f6d61696eaa67726170685f726f7773"
                               "a66d6574686f6481a66d6574686f64a84765744e6f646573";
// The payload `c40100` is bin8 holding one zero byte, and the headers are an empty map.
const std::string kIntent = m({s("topic"), s("t"), s("key"), s("k"), s("payload"), "c40100", s("headers"), "80"});

// The source version is a tagged value: kind `sequence`, value 1.
const std::string kContentVersion = m({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"),
                                       s("source_version"), m({s("kind"), s("sequence"), s("value"), "01"})});
const std::string kCursor = m({s("source"), s("src"), s("partition"), s("p"), s("position"),
                               m({s("kind"), s("sequence"), s("value"), "05"})});
const std::string kPrivacy = m({s("policy_version"), s("pv"), s("sanitizer_version"), s("sv"),
                                s("sanitized_payload_digest"), s("spd")});
const std::string kBlob = m({s("blob_id"), s("b"), s("operation"), s("upsert"), s("digest_algorithm"), s("a"),
                             s("digest"), s("d"), s("media_type"), s("m"), s("length"), "05"});
const std::string kFeature = m({s("feature_id"), s("f"), s("operation"), s("upsert"), s("object_id"), s("o"),
                                s("kind"), s("k"), s("value_msgpack"), "c400", s("model_version"), s("mv")});
const std::string kEvidence = m({s("evidence_id"), s("e"), s("operation"), s("delete"), s("object_id"), s("o"),
                                 s("modality"), s("t"), s("locus_msgpack"), "c400", s("content_digest"), s("cd")});
// `a0` is the empty string and `c2` is false, so empty and false values survive inside a list
// entry.
const std::string kPolicy = m({s("policy_id"), s("p"), s("operation"), s("upsert"), s("object_id"), s("o"),
                               s("tenant"), s("t"), s("classification"), s("c"), s("policy_version"), s("v"),
                               s("subject_set_digest"), s("d"), s("retention_policy"), "a0", s("legal_hold"), "c2"});
const std::string kLineage = m({s("lineage_id"), s("l"), s("operation"), s("upsert"), s("object_id"), s("o"),
                                s("source_artifact_digest"), s("sa"), s("transform_name"), s("tn"),
                                s("transform_version"), s("tv"), s("parent_content_digests"), a({s("pc")})});

// The expected outputs below embed these parts verbatim, which holds only if each part is already
// canonical.
TEST(ChangeEnvelopeParts, NestedValuesAreCanonical) {
  // The cases below compose canonical nested values; each must write back as given.
  EXPECT_EQ(roundtrip(ov::protocol::mutation::t_mutation_batch, batch()), batch());
  EXPECT_EQ(roundtrip(ov::protocol::mutation::t_mutation_operation, kOperation), kOperation);
  EXPECT_EQ(roundtrip(ov::protocol::mutation::t_mutation_outbox_intent, kIntent), kIntent);
}

// ---- change envelopes

// The five required fields.
std::string minimal_envelope() {
  // Only the five required fields: the optional lists, the cursor, the material class and the
  // commit fields are all absent.
  return m({s("schema_version"), "01", s("envelope_id"), s("env"), s("mutation"), batch(), s("content_version"),
            kContentVersion, s("privacy"), kPrivacy});
}

// The canonical form of the minimal envelope: ten entries, the lists written empty.
std::string minimal_envelope_out() {
  // `8a` is a fixmap of 10: the five required fields plus the five lists, which are always
  // written, empty here. The cursor, `material_class` at its default and the commit fields are
  // left out.
  return "8a" + s("schema_version") + "01" + s("envelope_id") + s("env") + s("mutation") + batch() +
         s("content_version") + kContentVersion + s("blobs") + "90" + s("features") + "90" + s("evidence") + "90" +
         s("policies") + "90" + s("lineage") + "90" + s("privacy") + kPrivacy;
}

std::string full_envelope_out() {
  // `8e` is 14 entries, every field present. The schema version `cd0100` is uint16 256 and the
  // commit sequence `cd1000` is 4096.
  return "8e" + s("schema_version") + "cd0100" + s("envelope_id") + s("env") + s("mutation") + batch() +
         s("content_version") + kContentVersion + s("cursor") + kCursor + s("blobs") + a({kBlob}) + s("features") +
         a({kFeature}) + s("evidence") + a({kEvidence}) + s("policies") + a({kPolicy}) + s("lineage") + a({kLineage}) +
         s("privacy") + kPrivacy + s("material_class") + s("repository_snapshot") + s("commit_seq") + "cd1000" +
         s("commit_descriptor_ref") + s("ref");
}

// The fourteen values in declaration order, with all optional ones present.
std::string full_envelope_values() {
  // In array form `material_class` is given by its name.
  return "cd0100" + s("env") + batch() + kContentVersion + kCursor + a({kBlob}) + a({kFeature}) + a({kEvidence}) +
         a({kPolicy}) + a({kLineage}) + kPrivacy + s("repository_snapshot") + "cd1000" + s("ref");
}

TEST(ChangeEnvelope, MinimalAndFullCanonicalForms) {
  const std::string out = minimal_envelope_out();
  // The field order is schema_version, envelope_id, mutation, content_version, cursor, the five
  // lists, privacy (index 10), then material_class, commit_seq and commit_descriptor_ref. `9b`
  // holds 11 elements and ends at privacy. `9e` holds all 14, with `attested` and two nils, which
  // all fall back to the minimal output.
  check(ch::t_change_envelope, {
      {minimal_envelope(), out},
      {out, out},
      {full_envelope_out(), full_envelope_out()},
      {"9e" + full_envelope_values(), full_envelope_out()},
      // the sequence may end after `privacy`: the remaining fields take their defaults
      {"9b" "01" + s("env") + batch() + kContentVersion + "c0" "90909090" "90" + kPrivacy, out},
      {"9e" "01" + s("env") + batch() + kContentVersion + "c0" "90909090" "90" + kPrivacy + s("attested") + "c0c0", out},
  });
  EXPECT_EQ(out.substr(0, 2), "8a");
  EXPECT_EQ(full_envelope_out().substr(0, 2), "8e");
}

TEST(ChangeEnvelope, AbsentAndDefaultedFields) {
  const std::string out = minimal_envelope_out();
  // The first four values in array order, up to `content_version`.
  const std::string base = "01" + s("env") + batch() + kContentVersion;
  // `material_class` "repository_snapshot" is written after `privacy`; "attested" not at all
  const std::string snapshot_out = "8b" + out.substr(2) + s("material_class") + s("repository_snapshot");
  // Swaps the minimal envelope's `85` header (five entries) for `86` and appends one entry.
  // `substr(2)` drops exactly the two hex digits of the old header.
  auto with = [&](const std::string& key, const std::string& value) {
    return "86" + minimal_envelope().substr(2) + s(key) + value;
  };
  // `{0: nil}` is variant 0, `attested`, and `{1: nil}` is variant 1, `repository_snapshot`. Nil
  // optionals are dropped, but a commit sequence of 0 and an empty reference are kept. The bin8
  // reference `c403726566` reads as the string `ref`. The last two inputs key fields by index:
  // `03` is content_version and `0a` is privacy.
  check(ch::t_change_envelope, {
      {with("material_class", s("attested")), out},
      {with("material_class", m({"00", "c0"})), out},
      {with("material_class", s("repository_snapshot")), snapshot_out},
      {with("material_class", m({s("repository_snapshot"), "c0"})), snapshot_out},
      {with("material_class", m({"01", "c0"})), snapshot_out},
      {with("cursor", "c0"), out},
      {with("commit_seq", "c0"), out},
      {with("commit_descriptor_ref", "c0"), out},
      {with("commit_seq", "00"), "8b" + out.substr(2) + s("commit_seq") + "00"},
      {with("commit_descriptor_ref", "a0"), "8b" + out.substr(2) + s("commit_descriptor_ref") + "a0"},
      {with("commit_descriptor_ref", "c403726566"), "8b" + out.substr(2) + s("commit_descriptor_ref") + s("ref")},
      {with("blobs", "90"), out},
      // keys that name no field, and positions of 14 or more, are skipped unread
      {with("extra", kOdd), out},
      {with("0e", kOdd), out},
      {with("cc0e", kOdd), out},
      // the key 3 fills `content_version`
      {m({s("schema_version"), "01", s("envelope_id"), s("env"), s("mutation"), batch(), "03", kContentVersion,
          s("privacy"), kPrivacy}),
       out},
      {"85" "0001" "01" + s("env") + "02" + batch() + "03" + kContentVersion + "0a" + kPrivacy, out},
      {"9b" + base + "c0" "90909090" "90" + kPrivacy, out},
  });
}

TEST(ChangeEnvelope, SchemaVersionAndCommitSequenceRanges) {
  // The minimal envelope with only the schema version's bytes varied.
  auto schema = [](const std::string& v) {
    return m({s("schema_version"), v, s("envelope_id"), s("env"), s("mutation"), batch(), s("content_version"),
              kContentVersion, s("privacy"), kPrivacy});
  };
  // Splices the given value into the minimal output. The offset skips the header, the key and the
  // two digits of its `01` value, so it relies on that value being one byte.
  auto schema_out = [](const std::string& v) {
    return "8a" + s("schema_version") + v + minimal_envelope_out().substr(2 + s("schema_version").size() + 2);
  };
  // 0 and 65535 (`cdffff`) are kept; int64 7 shrinks to `07`. 65536 overflows u16, and even the
  // integral float 1.0 is refused. The commit sequence accepts the full u64 range.
  check(ch::t_change_envelope, {
      {schema("00"), schema_out("00")},
      {schema("cdffff"), schema_out("cdffff")},
      {schema("d30000000000000007"), schema_out("07")},
      {schema("ce00010000"), "error: invalid value: integer `65536`, expected u16"},
      {schema("ff"), "error: invalid value: integer `-1`, expected u16"},
      {schema(s("1")), "error: invalid type: string \"1\", expected u16"},
      {schema("cb3ff0000000000000"), "error: invalid type: floating point `1.0`, expected u16"},
      {"86" + minimal_envelope().substr(2) + s("commit_seq") + "ff", "error: invalid value: integer `-1`, expected u64"},
      {"86" + minimal_envelope().substr(2) + s("commit_seq") + s("1"), "error: invalid type: string \"1\", expected u64"},
      {"86" + minimal_envelope().substr(2) + s("commit_seq") + "cfffffffffffffffff",
       "8b" + minimal_envelope_out().substr(2) + s("commit_seq") + "cfffffffffffffffff"},
  });
}

TEST(ChangeEnvelope, Refusals) {
  const std::string base = "01" + s("env") + batch() + kContentVersion;
  auto with = [&](const std::string& key, const std::string& value) {
    return "86" + minimal_envelope().substr(2) + s(key) + value;
  };
  // For short arrays the reported length is the position of the first required value missing. With
  // four values the cursor and lists default, so privacy at index 10 is named. Key `01` duplicates
  // `envelope_id` like its name. Fixint 3 is a field key, uint16 3 is not. `fffe` is invalid UTF-8
  // and is refused as a string. A map32 header reads like a fixmap.
  check(ch::t_change_envelope, {
      {s("env"), "error: invalid type: string \"env\", expected struct ChangeEnvelope"},
      {"c0", "error: invalid type: unit value, expected struct ChangeEnvelope"},
      {m({s("schema_version"), "01", s("mutation"), batch(), s("content_version"), kContentVersion}),
       "error: missing field `envelope_id`"},
      {m({s("schema_version"), "01", s("envelope_id"), s("e"), s("mutation"), batch(), s("content_version"),
          kContentVersion}),
       "error: missing field `privacy`"},
      {"80", "error: missing field `schema_version`"},
      {m({s("envelope_id"), s("a"), s("envelope_id"), kOdd}), "error: duplicate field `envelope_id`"},
      {m({s("envelope_id"), s("a"), "01", kOdd}), "error: duplicate field `envelope_id`"},
      {m({"cd0003", kContentVersion}), "error: invalid type: integer `3`, expected field identifier"},
      {m({"ff", kContentVersion}), "error: invalid type: integer `-1`, expected field identifier"},
      {"92" "01" + s("env"), "error: invalid length 2, expected struct ChangeEnvelope with 14 elements"},
      {"94" + base, "error: invalid length 10, expected struct ChangeEnvelope with 14 elements"},
      {"9a" + base + "c0" "9090909090", "error: invalid length 10, expected struct ChangeEnvelope with 14 elements"},
      {"90", "error: invalid length 0, expected struct ChangeEnvelope with 14 elements"},
      {"df0000000e" + full_envelope_out().substr(2), full_envelope_out()},  // a map 32 header reads the same
      {"dc000f" + full_envelope_values() + "c0", "error: invalid length 15, expected 14 elements in sequence"},
      {with("blobs", "c0"), "error: invalid type: unit value, expected a sequence"},
      {with("features", "80"), "error: invalid type: map, expected a sequence"},
      {with("lineage", s("x")), "error: invalid type: string \"x\", expected a sequence"},
      {with("envelope_id", "c0"), "error: duplicate field `envelope_id`"},
      {with("material_class", "80"), "error: invalid value: map, expected map with a single key"},
      {with("material_class", s("Attested")),
       "error: unknown variant `Attested`, expected `attested` or `repository_snapshot`"},
      {with("material_class", "01"), "error: invalid type: integer `1`, expected string or map"},
      {with("commit_descriptor_ref", "c402fffe"), "error: invalid value: byte array, expected a string"},
      {with("commit_descriptor_ref", "01"), "error: invalid type: integer `1`, expected a string"},
      {m({s("envelope_id"), "c402fffe"}), "error: invalid value: byte array, expected a string"},
      {m({s("envelope_id"), "c3"}), "error: invalid type: boolean `true`, expected a string"},
      // failures of nested values pass through unchanged
      {with("cursor", m({s("source"), s("s")})), "error: missing field `position`"},
      {with("policies", a({m({s("policy_id"), s("p")})})), "error: missing field `operation`"},
      {with("blobs", a({kBlob, "c0"})), "error: invalid type: unit value, expected struct BlobReference"},
      {with("evidence", a({"90"})), "error: invalid length 0, expected struct EvidenceRecord with 6 elements"},
      {m({s("privacy"), a({s("pv")})}), "error: invalid length 1, expected struct PrivacyAttestation with 3 elements"},
      {m({s("content_version"), "80"}), "error: missing field `object_id`"},
      {m({s("mutation"), "80"}), "error: missing field `schema_version`"},
  });
}

// The mutation batch's identity digest is checked against the parts it covers, even inside an
// envelope.
TEST(ChangeEnvelope, TheBatchIdentityDigestIsChecked) {
  std::string tampered = batch();
  const std::string digest = identity_digest();
  // Finds the digest array inside the batch bytes; the assert stops the test if it is not there.
  const std::size_t at = tampered.find(digest);
  ASSERT_NE(at, std::string::npos);
  // the digest's last byte, one more or one less
  std::string changed = digest;
  // The last hex digit is set to `1` if it was `0`, otherwise to `0`, so it always differs. Only
  // the low nibble changes, so a fixint byte stays below 0x80 and a `cc` byte stays a valid uint8.
  changed[changed.size() - 1] = changed.back() == '0' ? '1' : '0';
  tampered.replace(at, digest.size(), changed);
  EXPECT_EQ(roundtrip(ch::t_change_envelope,
                      m({s("schema_version"), "01", s("envelope_id"), s("env"), s("mutation"), tampered,
                         s("content_version"), kContentVersion, s("privacy"), kPrivacy})),
            "error: mutation scope identity digest mismatch");
}

// List entries are written in input order, not sorted: `b2` stays ahead of `b`.
TEST(ChangeEnvelope, ListsKeepInputOrder) {
  const std::string blob2 = m({s("blob_id"), s("b2"), s("operation"), s("delete"), s("digest_algorithm"), s("a"),
                               s("digest"), s("d"), s("media_type"), s("m"), s("length"), "00"});
  const std::string in = "86" + minimal_envelope().substr(2) + s("blobs") + a({blob2, kBlob});
  const std::string out = minimal_envelope_out();
  const std::string blobs_at = s("blobs") + "90";
  std::string expected = out;
  // The expected bytes are the minimal output with its empty `blobs` list replaced by the
  // two-entry list.
  expected.replace(expected.find(blobs_at), blobs_at.size(), s("blobs") + a({blob2, kBlob}));
  EXPECT_EQ(roundtrip(ch::t_change_envelope, in), expected);
}

// ---- mutation drafts

const std::string kDraftNames =
    "one of `batch_id`, `placement_epoch`, `expected_graph_version`, `fencing_token`, `operations`, `outbox`";

// The canonical draft with both optional versions left out: four entries, with `placement_epoch` 0
// and an empty outbox.
std::string draft4(const std::string& operations) {
  return m({s("batch_id"), s("b"), s("placement_epoch"), "00", s("operations"), operations, s("outbox"), "90"});
}

TEST(ChangeMutationDraft, OptionalVersionsAreLeftOutWhenNone) {
  // All six fields set; the fencing token `cc80` is 128, which needs uint8.
  const std::string six = m({s("batch_id"), s("b"), s("placement_epoch"), "07", s("expected_graph_version"), "00",
                             s("fencing_token"), "cc80", s("operations"), a({kOperation}), s("outbox"), a({kIntent})});
  // A missing epoch is written as 0 and a missing outbox as an empty list. Nil versions are
  // dropped, but a version of 0 is kept. Fields keyed by index (4 is operations), five- and
  // six-element arrays, and binary keys all read the same.
  check(ch::t_change_mutation_draft, {
      {m({s("batch_id"), s("b"), s("operations"), "90"}),
       "84a862617463685f6964a162af706c6163656d656e745f65706f636800aa6f7065726174696f6e7390a66f7574626f7890"},
      {draft4(a({kOperation})), draft4(a({kOperation}))},
      {six, six},
      {"96" + s("b") + "07" "00" "cc80" + a({kOperation}) + a({kIntent}), six},
      {m({s("batch_id"), s("b"), s("fencing_token"), "c0", s("expected_graph_version"), "c0", s("operations"), "90"}),
       draft4("90")},
      {m({s("batch_id"), s("b"), s("expected_graph_version"), "00", s("operations"), "90"}),
       m({s("batch_id"), s("b"), s("placement_epoch"), "00", s("expected_graph_version"), "00", s("operations"), "90",
          s("outbox"), "90"})},
      {m({"04", "90", "00", s("b")}), draft4("90")},
      {m({"cf0000000000000004", "90", "cc00", s("b")}), draft4("90")},
      {"95" + s("b") + "00c0c0" "90", draft4("90")},
      {"96" + s("b") + "00c0c0" "9090", draft4("90")},
      {m({"c408" "62617463685f6964", "c401" "62", s("operations"), "90"}), draft4("90")},
  });
}

// In `91` and `94` the first required value missing is operations at index 4, so both report
// length 4. Key `06` is one past index 5, and the uint16 key `cd0000` is no field identifier.
// Unknown names are refused here, unlike in an envelope.
TEST(ChangeMutationDraft, Refusals) {
  check(ch::t_change_mutation_draft, {
      {m({s("batch_id"), s("b"), s("operations"), "90", s("note"), "c0"}),
       "error: unknown field `note`, expected " + kDraftNames},
      {m({"c401ff", "c0"}), "error: unknown field `\xEF\xBF\xBD`, expected " + kDraftNames},
      {m({"06", "c0"}), "error: invalid value: integer `6`, expected field index 0 <= i < 6"},
      {m({"cd0000", s("b")}), "error: invalid type: integer `0`, expected field identifier"},
      {m({s("placement_epoch"), "00"}), "error: missing field `batch_id`"},
      {m({s("batch_id"), s("b")}), "error: missing field `operations`"},
      {m({s("batch_id"), s("b"), "00", s("b")}), "error: duplicate field `batch_id`"},
      {"90", "error: invalid length 0, expected struct ChangeMutationDraft with 6 elements"},
      {"91" + s("b"), "error: invalid length 4, expected struct ChangeMutationDraft with 6 elements"},
      {"94" + s("b") + "00c0c0", "error: invalid length 4, expected struct ChangeMutationDraft with 6 elements"},
      {"97" + s("b") + "00c0c0" "9090c0", "error: invalid length 7, expected 6 elements in sequence"},
      {m({s("placement_epoch"), "ff"}), "error: invalid value: integer `-1`, expected u64"},
      {m({s("fencing_token"), "ff"}), "error: invalid value: integer `-1`, expected u64"},
      {m({s("expected_graph_version"), s("1")}), "error: invalid type: string \"1\", expected u64"},
      {m({s("operations"), "c0"}), "error: invalid type: unit value, expected a sequence"},
      {m({s("outbox"), "80"}), "error: invalid type: map, expected a sequence"},
      {m({s("batch_id"), "01"}), "error: invalid type: integer `1`, expected a string"},
      {s("b"), "error: invalid type: string \"b\", expected struct ChangeMutationDraft"},
      {m({s("operations"), a({"c0"})}), "error: invalid type: unit value, expected struct MutationOperation"},
  });
}

// ---- change envelope drafts

std::string minimal_draft() {
  // Keys in the draft's own canonical order, which differs from an envelope's: privacy comes
  // before content_version.
  return m({s("schema_version"), "01", s("envelope_id"), s("env"), s("mutation"), draft4("90"), s("privacy"), kPrivacy,
            s("content_version"), kContentVersion});
}

// Ten entries: the five given plus the five lists, written in reverse of an envelope's list order.
std::string minimal_draft_out() {
  return "8a" + s("schema_version") + "01" + s("envelope_id") + s("env") + s("mutation") + draft4("90") + s("privacy") +
         kPrivacy + s("content_version") + kContentVersion + s("lineage") + "90" + s("policies") + "90" +
         s("evidence") + "90" + s("features") + "90" + s("blobs") + "90";
}

TEST(ChangeEnvelopeDraft, MinimalAndFullCanonicalForms) {
  const std::string mutation6 = m({s("batch_id"), s("b"), s("placement_epoch"), "01", s("expected_graph_version"), "02",
                                   s("fencing_token"), "03", s("operations"), a({kOperation}), s("outbox"), a({kIntent})});
  // `8c` is all 12 draft fields. The draft order is schema_version, envelope_id, mutation,
  // privacy, material_class, content_version, cursor, then lineage, policies, evidence, features
  // and blobs.
  const std::string full = "8c" + s("schema_version") + "01" + s("envelope_id") + s("env") + s("mutation") + mutation6 +
                           s("privacy") + kPrivacy + s("material_class") + s("repository_snapshot") +
                           s("content_version") + kContentVersion + s("cursor") + kCursor + s("lineage") +
                           a({kLineage}) + s("policies") + a({kPolicy}) + s("evidence") + a({kEvidence}) +
                           s("features") + a({kFeature}) + s("blobs") + a({kBlob});
  const std::string full_values = "01" + s("env") + mutation6 + kPrivacy + s("repository_snapshot") + kContentVersion +
                                  kCursor + a({kLineage}) + a({kPolicy}) + a({kEvidence}) + a({kFeature}) + a({kBlob});
  // `96` stops after content_version, and the lists default to empty. Unknown keys and index 12
  // are skipped unread. The last case gives variant 1 an empty map as content, and it reads as
  // `repository_snapshot`.
  check(ch::t_change_envelope_draft, {
      {minimal_draft(), minimal_draft_out()},
      {minimal_draft_out(), minimal_draft_out()},
      {full, full},
      {"9c" + full_values, full},
      {"96" "01" + s("env") + draft4("90") + kPrivacy + s("attested") + kContentVersion, minimal_draft_out()},
      {"97" "01" + s("env") + draft4("90") + kPrivacy + s("attested") + kContentVersion + "c0", minimal_draft_out()},
      {"86" + minimal_draft().substr(2) + s("note") + kOdd, minimal_draft_out()},
      {"86" + minimal_draft().substr(2) + "0c" + kOdd, minimal_draft_out()},
      {"86" + minimal_draft().substr(2) + s("cursor") + "c0", minimal_draft_out()},
      {"86" + minimal_draft().substr(2) + s("material_class") + s("attested"), minimal_draft_out()},
      {"86" + minimal_draft().substr(2) + s("material_class") + m({"01", "80"}),
       "8b" + s("schema_version") + "01" + s("envelope_id") + s("env") + s("mutation") + draft4("90") + s("privacy") +
           kPrivacy + s("material_class") + s("repository_snapshot") + s("content_version") + kContentVersion +
           s("lineage") + "90" + s("policies") + "90" + s("evidence") + "90" + s("features") + "90" + s("blobs") + "90"},
  });
  EXPECT_EQ(full.substr(0, 2), "8c");
}

// In `94`, `95` and `93` the reported length is the position of the first required value missing:
// content_version at 5, then privacy at 3. `commit_seq` belongs to envelopes, not drafts, so it is
// skipped unread. A full batch is refused as a mutation draft because its `schema_version` key is
// no draft field.
TEST(ChangeEnvelopeDraft, Refusals) {
  auto with = [](const std::string& key, const std::string& value) {
    return "86" + minimal_draft().substr(2) + s(key) + value;
  };
  check(ch::t_change_envelope_draft, {
      {"94" "01" + s("env") + draft4("90") + kPrivacy,
       "error: invalid length 5, expected struct ChangeEnvelopeDraft with 12 elements"},
      {"95" "01" + s("env") + draft4("90") + kPrivacy + s("attested"),
       "error: invalid length 5, expected struct ChangeEnvelopeDraft with 12 elements"},
      {"93" "01" + s("env") + draft4("90"), "error: invalid length 3, expected struct ChangeEnvelopeDraft with 12 elements"},
      {"9d" "01" + s("env") + draft4("90") + kPrivacy + s("attested") + kContentVersion + "c0" "9090909090" "c0",
       "error: invalid length 13, expected 12 elements in sequence"},
      {m({s("schema_version"), "01", s("envelope_id"), s("e"), s("mutation"), draft4("90"), s("content_version"),
          kContentVersion}),
       "error: missing field `privacy`"},
      {m({s("schema_version"), "01", s("envelope_id"), s("e"), s("mutation"), draft4("90"), s("privacy"), kPrivacy}),
       "error: missing field `content_version`"},
      {m({s("envelope_id"), s("e")}), "error: missing field `schema_version`"},
      {with("schema_version", "01"), "error: duplicate field `schema_version`"},
      {with("commit_seq", kOdd), minimal_draft_out()},  // an envelope's field is no draft field
      {with("blobs", "c0"), "error: invalid type: unit value, expected a sequence"},
      {with("material_class", s("snapshot")),
       "error: unknown variant `snapshot`, expected `attested` or `repository_snapshot`"},
      {m({s("schema_version"), "ce00010000"}), "error: invalid value: integer `65536`, expected u16"},
      {m({s("mutation"), m({s("note"), "c0"})}), "error: unknown field `note`, expected " + kDraftNames},
      {m({s("mutation"), batch()}), "error: unknown field `schema_version`, expected " + kDraftNames},
      {m({"cd0002", "c0"}), "error: invalid type: integer `2`, expected field identifier"},
      {"c2", "error: invalid type: boolean `false`, expected struct ChangeEnvelopeDraft"},
  });
}

}  // namespace
