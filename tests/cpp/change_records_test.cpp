// Item records of change envelopes: the upsert/delete operation, feature,
// evidence, lineage, policy and blob records, privacy attestations, and the data
// revision references of market-data requests.
#include <gtest/gtest.h>

#include <string>

#include "protocol/access/policy_record.hpp"
#include "protocol/change/change.hpp"
#include "protocol/storage/blob_reference.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::roundtrip;
using ov::test::header;
using ov::test::m;
using ov::test::a;
using ov::test::s;
namespace ch = ov::protocol::change;

// A value that no field reader accepts, for keys that must be skipped unread.
const std::string kOdd = m({"c3", "cb7ff8000000000000"});

// ---- the upsert/delete operation

TEST(ChangeRecordOperation, ReadsEveryAcceptedFormAndWritesTheName) {
  // Every accepted input form must be written back as the bare name string. The forms are: the
  // plain string; a one-key map whose value is nil or an empty map; the key given as bin; and the
  // key given as a variant index. The index form works as a positive fixint, a uint8 or a uint64.
  // For example, uint64 zero with an empty-map value reads as upsert, and index 1 as a fixint
  // reads as delete.
  const std::string upsert = s("upsert"), del = s("delete");
  check(ch::t_record_operation, {
      {upsert, "a6757073657274"},
      {del, "a664656c657465"},
      {m({del, "c0"}), del},
      {m({del, "80"}), del},
      {m({"c40664656c657465", "c0"}), del},  // the key as bin
      {m({"01", "c0"}), del},                 // by position, in each accepted width
      {m({"cc01", "c0"}), del},
      {m({"cf0000000000000000", "80"}), upsert},
  });
}

// Names are matched case-sensitively, so "Upsert" is refused. A bin key that is not valid UTF-8 is
// reported with the replacement character. The map value must be a unit, so an integer or an empty
// array is refused. The map must have exactly one key, so both an empty map and a two-key map
// fail. Index 2 is out of range. A uint16 key, even one holding 1, is refused as no variant
// identifier, and so is a negative index.
TEST(ChangeRecordOperation, Refusals) {
  const std::string del = s("delete");
  check(ch::t_record_operation, {
      {s("Upsert"), "error: unknown variant `Upsert`, expected `upsert` or `delete`"},
      {m({s("remove"), "c0"}), "error: unknown variant `remove`, expected `upsert` or `delete`"},
      {m({"c401ff", "c0"}), "error: unknown variant `\xEF\xBF\xBD`, expected `upsert` or `delete`"},
      {m({del, "01"}), "error: invalid type: integer `1`, expected unit"},
      {m({del, "90"}), "error: invalid type: sequence, expected unit"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {m({s("upsert"), "c0", del, "c0"}), "error: invalid value: map, expected map with a single key"},
      {m({"02", "c0"}), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {m({"cd0001", "c0"}), "error: invalid type: integer `1`, expected variant identifier"},
      {m({"ff", "c0"}), "error: invalid type: integer `-1`, expected variant identifier"},
      {"c3", "error: invalid type: boolean `true`, expected string or map"},
      {"01", "error: invalid type: integer `1`, expected string or map"},
      {"c406757073657274", "error: invalid type: byte array, expected string or map"},
      {"c0", "error: invalid type: unit value, expected string or map"},
  });
}

// ---- feature records

std::string feature_map(const std::string& id, const std::string& value_hex) {
  // Builds the six fields as a map in written order, with fixed values except the identifier.
  // value_hex is placed as the payload's encoded value unchanged, so callers can pass any payload
  // form.
  return m({s("feature_id"), s(id), s("operation"), s("upsert"), s("object_id"), s("o1"), s("kind"), s("k"),
            s("value_msgpack"), value_hex, s("model_version"), s("m1")});
}

// The map form, the six-element array form and a map keyed by field indices all produce the same
// canonical map.
TEST(ChangeFeatureRecord, WritesTheFixedLayout) {
  // 0x86, then each key as fixstr followed by its value; the payload as bin.
  const std::string expected =
      "86" "aa666561747572655f6964" "a26631" "a96f7065726174696f6e" "a6757073657274" "a96f626a6563745f6964" "a26f31"
      "a46b696e64" "a16b" "ad76616c75655f6d73677061636b" "c40101" "ad6d6f64656c5f76657273696f6e" "a26d31";
  // In the indexed map, keys 00 to 05 fill the fields in declaration order. The value under key 04
  // is a one-element integer array, and it is written as the one-byte bin. The unknown name
  // "score" and the out-of-range index 06 carry kOdd as their value. They still pass, which shows
  // their values are never read.
  check(ch::t_feature_record, {
      {feature_map("f1", "c40101"), expected},
      {a({s("f1"), s("upsert"), s("o1"), s("k"), "c40101", s("m1")}), expected},
      // keys by position in another order; an extra key and a position past the end are skipped unread
      {m({"05", s("m1"), "04", "9101", "03", s("k"), s("score"), kOdd, "02", s("o1"), "01", s("upsert"), "00", s("f1"),
          "06", kOdd}),
       expected},
  });
}

// Covers where the identifier's string header switches width, and every shape the payload may
// arrive in.
TEST(ChangeFeatureRecord, TextAndPayloadKinds) {
  // 31 bytes is the largest length a fixstr holds, so these two lengths sit on either side of the
  // switch to str 8.
  const std::string id31(31, 'x'), id32(32, 'x');
  // a 31-byte identifier is written as a fixstr, a 32-byte one as a str 8
  EXPECT_EQ(roundtrip(ch::t_feature_record, feature_map(id31, "c400")).substr(24, 2), "bf");
  // Hex offset 24 is byte 12, which is the identifier's string header. Byte 12 follows the
  // one-byte map header and the fixstr key "feature_id" (1 + 10 bytes). Here the header is d9
  // followed by the length 0x20, which is 32.
  EXPECT_EQ(roundtrip(ch::t_feature_record, feature_map(id32, "c400")).substr(24, 4), "d920");
  // Every accepted payload form is normalised to bin. A string gives its UTF-8 bytes. An array of
  // integers gives one byte each, whatever the width: fixint 1, uint8 2 and int8 3 all become
  // 010203. An empty array becomes an empty bin. Bin bytes are copied unparsed, even when they are
  // not valid MessagePack. Array elements must fit u8, so 300 and -1 fail, and a nil element fails
  // too. A nil or integer payload is refused as no byte array.
  check(ch::t_feature_record, {
      // the payload as text, as an array of integers in any width, or bytes that are no MessagePack
      {feature_map("f", s("abc")), feature_map("f", "c403616263")},
      {feature_map("f", "9301cc02d003"), feature_map("f", "c403010203")},
      {feature_map("f", "c402c1c1"), feature_map("f", "c402c1c1")},
      {feature_map("f", "90"), feature_map("f", "c400")},
      {feature_map("f", "930102cd012c"), "error: invalid value: integer `300`, expected u8"},
      {feature_map("f", "930102ff"), "error: invalid value: integer `-1`, expected u8"},
      {feature_map("f", "91c0"), "error: invalid type: unit value, expected u8"},
      {feature_map("f", "c0"), "error: invalid type: unit value, expected byte array"},
      {feature_map("f", "07"), "error: invalid type: integer `7`, expected byte array"},
      // texts as bin holding UTF-8
      {m({s("feature_id"), "c4026631", s("operation"), s("upsert"), s("object_id"), s("o1"), s("kind"), s("k"),
          s("value_msgpack"), "c400", s("model_version"), s("m1")}),
       feature_map("f1", "c400")},
  });
}

// A six-field record needs exactly six positions. Five gives a "struct" length error and seven
// gives a "sequence" length error, so the two bounds produce different texts. Duplicate detection
// fires even when other fields are absent, so it precedes the missing-field check. A name and the
// index 3 both select `kind`. Keys must be a name or a small unsigned index; uint16 and boolean
// keys are refused. A bin string value must be valid UTF-8.
TEST(ChangeFeatureRecord, Refusals) {
  check(ch::t_feature_record, {
      {m({s("feature_id"), s("f"), s("operation"), s("upsert"), s("object_id"), s("o"), s("value_msgpack"), "c400",
          s("model_version"), s("m")}),
       "error: missing field `kind`"},
      {a({s("f"), s("upsert"), s("o"), s("k"), "c400"}),
       "error: invalid length 5, expected struct FeatureRecord with 6 elements"},
      {a({s("f"), s("upsert"), s("o"), s("k"), "c400", s("m"), "c0"}),
       "error: invalid length 7, expected 6 elements in sequence"},
      {"90", "error: invalid length 0, expected struct FeatureRecord with 6 elements"},
      {s("f"), "error: invalid type: string \"f\", expected struct FeatureRecord"},
      {m({s("kind"), s("a"), s("kind"), s("b")}), "error: duplicate field `kind`"},
      {m({s("kind"), s("a"), "03", kOdd}), "error: duplicate field `kind`"},
      {m({"cd0003", s("k")}), "error: invalid type: integer `3`, expected field identifier"},
      {m({"c2", s("k")}), "error: invalid type: boolean `false`, expected field identifier"},
      {m({s("kind"), "c0"}), "error: invalid type: unit value, expected a string"},
      {m({s("kind"), "c402fffe"}), "error: invalid value: byte array, expected a string"},
      {m({s("operation"), s("Delete")}), "error: unknown variant `Delete`, expected `upsert` or `delete`"},
  });
}

// ---- evidence records

std::string evidence_map(const std::string& modality, const std::string& locus_hex) {
  // Builds the six fields as a map with a delete operation. modality and locus_hex are inserted as
  // raw encoded values, so tests can supply wrong types for either.
  return m({s("evidence_id"), s("e1"), s("operation"), s("delete"), s("object_id"), s("o1"), s("modality"), modality,
            s("locus_msgpack"), locus_hex, s("content_digest"), s("d")});
}

// All these inputs write the same canonical map with the locus as bin.
TEST(ChangeEvidenceRecord, ReadsBothForms) {
  // The locus bin holds three bytes that spell "abc", so the string form below normalises to it.
  const std::string canonical = evidence_map(s("text"), "c403616263");
  // In the mixed map, "note" is an unknown name and is dropped. The operation uses its one-key map
  // form, and index 03 sets modality. The locus arrives as an array of three fixints with the same
  // three bytes. An empty digest is kept and written as the empty fixstr a0.
  check(ch::t_evidence_record, {
      {canonical, canonical},
      {evidence_map(s("text"), s("abc")), canonical},
      {a({s("e1"), s("delete"), s("o1"), s("text"), "c403616263", s("d")}), canonical},
      // an extra key is dropped; the integer key 3 sets `modality`, the key 9 is skipped
      {m({s("note"), kOdd, s("evidence_id"), s("e1"), s("operation"), m({s("delete"), "c0"}), s("object_id"), s("o1"),
          "03", s("text"), "09", kOdd, s("locus_msgpack"), "93616263", s("content_digest"), s("d")}),
       canonical},
      // digests are free text
      {a({s("e1"), s("delete"), s("o1"), s("text"), "c403616263", s("")}),
       m({s("evidence_id"), s("e1"), s("operation"), s("delete"), s("object_id"), s("o1"), s("modality"), s("text"),
          s("locus_msgpack"), "c403616263", s("content_digest"), "a0"})},
  });
}

// The length messages match those of the feature record. A nil top-level value is refused as no
// struct, and a duplicate object_id by name alone is refused. With evidence_id absent, it is
// reported as missing even though content_digest is also absent.
TEST(ChangeEvidenceRecord, Refusals) {
  check(ch::t_evidence_record, {
      {a({s("e"), s("upsert"), s("o"), s("t"), "c400"}),
       "error: invalid length 5, expected struct EvidenceRecord with 6 elements"},
      {a({s("e"), s("upsert"), s("o"), s("t"), "c400", s("d"), s("x")}),
       "error: invalid length 7, expected 6 elements in sequence"},
      {"c0", "error: invalid type: unit value, expected struct EvidenceRecord"},
      {m({"cd0003", s("text")}), "error: invalid type: integer `3`, expected field identifier"},
      {m({s("object_id"), s("o"), s("object_id"), s("o")}), "error: duplicate field `object_id`"},
      {m({s("operation"), s("upsert"), s("object_id"), s("o"), s("modality"), s("t"), s("locus_msgpack"), "c400"}),
       "error: missing field `evidence_id`"},
      {evidence_map("c402fffe", "c400"), "error: invalid value: byte array, expected a string"},
      {evidence_map("c0", "c400"), "error: invalid type: unit value, expected a string"},
      {evidence_map(s("t"), "930102cd012c"), "error: invalid value: integer `300`, expected u8"},
  });
  // The list reader requires an array; a map is refused.
  EXPECT_EQ(roundtrip(ch::t_evidence_record_list, "80"), "error: invalid type: map, expected a sequence");
  // Nil is refused rather than read as an empty list.
  EXPECT_EQ(roundtrip(ch::t_evidence_record_list, "c0"), "error: invalid type: unit value, expected a sequence");
  // An empty array is accepted and written back unchanged.
  EXPECT_EQ(roundtrip(ch::t_evidence_record_list, "90"), "90");
}

// ---- lineage records

TEST(ChangeLineageRecord, ParentDigestsAreAListOfText) {
  // The lambda builds a seven-field lineage map, with parents inserted as the raw encoded value of
  // the parent digest list.
  auto lineage = [](const std::string& parents) {
    return m({s("lineage_id"), s("l"), s("operation"), s("upsert"), s("object_id"), s("o"), s("source_artifact_digest"),
              s("sa"), s("transform_name"), s("tn"), s("transform_version"), s("tv"), s("parent_content_digests"),
              parents});
  };
  // Each list element is read as text. A bin element holding UTF-8 is written back as a str, and
  // an empty string is kept as a0. The seven-element array form fills the same fields. A nil list
  // or an integer element is refused. A six-element array lacks the list position and fails the
  // length check.
  check(ch::t_lineage_record, {
      {lineage("90"), lineage("90")},
      {lineage(a({s("p1"), "c402" "7032", s("")})), lineage(a({s("p1"), s("p2"), "a0"}))},
      {a({s("l"), s("upsert"), s("o"), s("sa"), s("tn"), s("tv"), "90"}), lineage("90")},
      {lineage("c0"), "error: invalid type: unit value, expected a sequence"},
      {lineage(a({"01"})), "error: invalid type: integer `1`, expected a string"},
      {a({s("l"), s("upsert"), s("o"), s("sa"), s("tn"), s("tv")}),
       "error: invalid length 6, expected struct LineageRecord with 7 elements"},
      {"01", "error: invalid type: integer `1`, expected struct LineageRecord"},
  });
  // the list keeps its records in input order
  const std::string first = lineage(a({s("x")})), second = lineage("90");
  // Two differing records are used so that any reordering or merging would change the output.
  EXPECT_EQ(roundtrip(ch::t_lineage_record_list, a({first, second})), a({first, second}));
  // One bad element fails the whole list, and the error comes from the record reader, not the list
  // reader.
  EXPECT_EQ(roundtrip(ch::t_lineage_record_list, a({first, "c0"})),
            "error: invalid type: unit value, expected struct LineageRecord");
}

// ---- privacy attestations

TEST(ChangePrivacyAttestation, ThreeRequiredTexts) {
  // The canonical form is a three-entry map with all three fields as fixstr values.
  const std::string canonical = "83" "ae706f6c6963795f76657273696f6e" "a27031" "b173616e6974697a65725f76657273696f6e"
                                "a27332" "b873616e6974697a65645f7061796c6f61645f646967657374" "a26433";
  // Indexed keys 00 to 02 may appear in any order, while index 03 and the unknown name "extra" are
  // skipped unread. The array must hold exactly three elements. A map with only sanitizer_version
  // reports policy_version as missing, and a string top-level is refused.
  check(ch::t_privacy_attestation, {
      {canonical, canonical},
      {a({s("p1"), s("s2"), s("d3")}), canonical},
      {m({"02", s("d3"), "00", s("p1"), "03", kOdd, s("extra"), kOdd, "01", s("s2")}), canonical},
      {a({s("p1"), s("s2")}), "error: invalid length 2, expected struct PrivacyAttestation with 3 elements"},
      {a({s("p1"), s("s2"), s("d3"), s("x")}), "error: invalid length 4, expected 3 elements in sequence"},
      {m({s("sanitizer_version"), s("s")}), "error: missing field `policy_version`"},
      {"90" "", "error: invalid length 0, expected struct PrivacyAttestation with 3 elements"},
      {s("p"), "error: invalid type: string \"p\", expected struct PrivacyAttestation"},
  });
}

// ---- policy records

std::string policy_values(const std::string& op, const std::string& hold) {
  // Concatenates the nine positional values with no array header. Callers prepend the header, for
  // example 99 for nine elements or 9a when an extra element is appended. hold is the raw encoded
  // legal_hold value.
  return s("p") + s(op) + s("o") + s("t") + s("c") + s("v1") + s("ssd") + s("r") + hold;
}

// Builds the nine-key map in declaration order; hold is inserted raw so wrong types can be tested.
std::string policy_map(const std::string& op, const std::string& hold) {
  return m({s("policy_id"), s("p"), s("operation"), s(op), s("object_id"), s("o"), s("tenant"), s("t"),
            s("classification"), s("c"), s("policy_version"), s("v1"), s("subject_set_digest"), s("ssd"),
            s("retention_policy"), s("r"), s("legal_hold"), hold});
}

// The output is always the full nine-entry map, whatever form was read.
TEST(ChangePolicyRecord, WritesAllNineFields) {
  // The header 89 is a fixmap of nine entries, and the trailing c3 is the legal hold written as
  // true.
  const std::string expected = "89" "a9706f6c6963795f6964" "a170" "a96f7065726174696f6e" "a664656c657465"
                               "a96f626a6563745f6964" "a16f" "a674656e616e74" "a174" "ae636c617373696669636174696f6e" "a163"
                               "ae706f6c6963795f76657273696f6e" "a2" "7631" "b27375626a6563745f7365745f646967657374" "a3737364"
                               "b0726574656e74696f6e5f706f6c696379" "a172" "aa6c6567616c5f686f6c64" "c3";
  // An unknown name and index 0x0c are skipped unread, since nine fields end at index 8. The last
  // case shows that empty strings are kept in every text field. That array holds nine values: an
  // empty id, upsert, six a0 texts, and c2, which is false.
  check(ov::protocol::access::t_policy_record, {
      {policy_map("delete", "c3"), expected},
      {"99" + policy_values("delete", "c3"), expected},
      // an extra key and the integer key 12 are skipped unread
      {m({s("note"), kOdd, "0c", kOdd, s("policy_id"), s("p"), s("operation"), s("delete"), s("object_id"), s("o"),
          s("tenant"), s("t"), s("classification"), s("c"), s("policy_version"), s("v1"), s("subject_set_digest"),
          s("ssd"), s("retention_policy"), s("r"), s("legal_hold"), "c3"}),
       expected},
      // empty texts everywhere
      {"99" + s("") + s("upsert") + "a0a0a0a0a0a0c2",
       m({s("policy_id"), "a0", s("operation"), s("upsert"), s("object_id"), "a0", s("tenant"), "a0",
          s("classification"), "a0", s("policy_version"), "a0", s("subject_set_digest"), "a0", s("retention_policy"),
          "a0", s("legal_hold"), "c2"})},
  });
}

// When retention_policy and legal_hold are absent, they default to the empty string and false. The
// output still writes all nine entries.
TEST(ChangePolicyRecord, RetentionAndLegalHoldDefault) {
  // The expected output when both trailing fields are absent.
  const std::string defaulted = m({s("policy_id"), s("p"), s("operation"), s("upsert"), s("object_id"), s("o"),
                                   s("tenant"), s("t"), s("classification"), s("c"), s("policy_version"), s("v1"),
                                   s("subject_set_digest"), s("ssd"), s("retention_policy"), "a0", s("legal_hold"), "c2"});
  // The expected output when only legal_hold is absent.
  const std::string held = m({s("policy_id"), s("p"), s("operation"), s("upsert"), s("object_id"), s("o"),
                              s("tenant"), s("t"), s("classification"), s("c"), s("policy_version"), s("v1"),
                              s("subject_set_digest"), s("ssd"), s("retention_policy"), s("r"), s("legal_hold"), "c2"});
  // Both defaults apply to the seven-key map and to a seven-element array. An eight-element array
  // supplies the retention policy, and only the hold defaults. Seven positions is the shortest
  // array accepted; six fails below.
  check(ov::protocol::access::t_policy_record, {
      {m({s("policy_id"), s("p"), s("operation"), s("upsert"), s("object_id"), s("o"), s("tenant"), s("t"),
          s("classification"), s("c"), s("policy_version"), s("v1"), s("subject_set_digest"), s("ssd")}),
       defaulted},
      {"97" + s("p") + s("upsert") + s("o") + s("t") + s("c") + s("v1") + s("ssd"), defaulted},
      {"98" + s("p") + s("upsert") + s("o") + s("t") + s("c") + s("v1") + s("ssd") + s("r"), held},
  });
}

// Here object_id, the earliest absent field, is the one reported. Ten elements exceed the nine
// positions. tenant is index 3, so the name plus index 03 counts as a duplicate. legal_hold must
// be a boolean; 0, 1 and nil are refused. Keys given as uint16, int8 or nil are refused even when
// their value would be a valid index. Errors from the operation reader are reported unchanged,
// whether they come from an unknown name or an out-of-range index.
TEST(ChangePolicyRecord, RequiredFieldsAndKinds) {
  check(ov::protocol::access::t_policy_record, {
      {m({s("policy_id"), s("p"), s("operation"), s("upsert"), s("tenant"), s("t")}), "error: missing field `object_id`"},
      {"96" + s("p") + s("upsert") + s("o") + s("t") + s("c") + s("v1"),
       "error: invalid length 6, expected struct PolicyRecord with 9 elements"},
      {"9a" + policy_values("upsert", "c2") + "c0", "error: invalid length 10, expected 9 elements in sequence"},
      {m({s("tenant"), s("t"), s("tenant"), s("u")}), "error: duplicate field `tenant`"},
      {m({s("tenant"), s("t"), "03", s("u")}), "error: duplicate field `tenant`"},
      {policy_map("upsert", "00"), "error: invalid type: integer `0`, expected a boolean"},
      {policy_map("upsert", "01"), "error: invalid type: integer `1`, expected a boolean"},
      {policy_map("upsert", "c0"), "error: invalid type: unit value, expected a boolean"},
      {m({s("policy_version"), "03"}), "error: invalid type: integer `3`, expected a string"},
      {m({s("retention_policy"), "c0"}), "error: invalid type: unit value, expected a string"},
      {"81cd0003a0", "error: invalid type: integer `3`, expected field identifier"},
      {"81d003a0", "error: invalid type: integer `3`, expected field identifier"},
      {"81c0a0", "error: invalid type: unit value, expected field identifier"},
      {"c3", "error: invalid type: boolean `true`, expected struct PolicyRecord"},
      // the operation's own refusals pass through
      {policy_map("Upsert", "c2"), "error: unknown variant `Upsert`, expected `upsert` or `delete`"},
      {"99" + s("p") + m({"02", "c0"}) + s("o") + s("t") + s("c") + s("v1") + s("ssd") + s("r") + "c2",
       "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {m({s("object_id"), "c40180"}), "error: invalid value: byte array, expected a string"},
  });
}

// Keys at the edge of the field range: index 9 in every accepted width is no
// field and is skipped like an unknown name, index 8 is `legal_hold`, and a bin
// key holding a field's name selects that field.
TEST(ChangePolicyRecord, KeysAtTheEdgeOfTheFieldRange) {
  // The full record with legal_hold true, which both key-edge inputs must reproduce.
  const std::string written = policy_map("upsert", "c3");
  // The first map lists index 9 as a fixint, a uint8 and a uint64, each carrying kOdd, and all
  // three are skipped. Indices 00 to 08 then fill the nine fields. The second map gives legal_hold
  // through a ten-byte bin key. Naming legal_hold by name and by index 08 is a duplicate.
  check(ov::protocol::access::t_policy_record, {
      {m({"09", kOdd, "cc09", kOdd, "cf0000000000000009", kOdd, "00", s("p"), "01", s("upsert"), "02", s("o"), "03",
          s("t"), "04", s("c"), "05", s("v1"), "06", s("ssd"), "07", s("r"), "08", "c3"}),
       written},
      {m({"c40a6c6567616c5f686f6c64", "c3", s("policy_id"), s("p"), s("operation"), s("upsert"), s("object_id"),
          s("o"), s("tenant"), s("t"), s("classification"), s("c"), s("policy_version"), s("v1"),
          s("subject_set_digest"), s("ssd"), s("retention_policy"), s("r")}),
       written},
      {m({s("legal_hold"), "c3", "08", "c3"}), "error: duplicate field `legal_hold`"},
  });
}

// ---- blob references

TEST(ChangeBlobReference, WorkedExampleAndForms) {
  // The example is a six-entry map that ends with the length 5 as a positive fixint.
  const std::string example =
      "86a7626c6f625f6964a26231a96f7065726174696f6ea6757073657274b0646967657374"
      "5f616c676f726974686da6736861323536a6646967657374a26162aa6d656469615f7479"
      "7065aa746578742f706c61696ea66c656e67746805";
  // These are the five text fields in positional order; callers append the length and prepend the
  // array header.
  const std::string values = s("b1") + s("upsert") + s("sha256") + s("ab") + s("text/plain");
  // A uint64 length of 5 is written back as fixint 05, so lengths take their smallest unsigned
  // form. The indexed map skips "note" and index 06, and reads the operation from its one-key map
  // form keyed by index 0. Text fields are not validated, so an empty algorithm and a non-hex
  // digest pass. The largest u64 needs all eight bytes and keeps the cf form.
  check(ov::protocol::storage::t_blob_reference, {
      {example, example},
      {"96" + values + "05", example},
      {"96" + values + "cf0000000000000005", example},
      {m({s("note"), kOdd, "06", kOdd, "05", "05", "04", s("text/plain"), "03", s("ab"), "02", s("sha256"), "01",
          m({"00", "80"}), "00", s("b1")}),
       example},
      {"96" + s("b") + s("delete") + s("") + s("not hex") + s("") + "cfffffffffffffffff",
       m({s("blob_id"), s("b"), s("operation"), s("delete"), s("digest_algorithm"), "a0", s("digest"), s("not hex"),
          s("media_type"), "a0", s("length"), "cfffffffffffffffff"})},
  });
}

// Arrays of five or seven are refused, with the same two length texts as the other records. The
// length must be a non-negative integer, and a float is refused even when integral, such as 1.0.
// blob_id by name and by index 0 is a duplicate. A uint32 key is refused even when it holds 0.
TEST(ChangeBlobReference, Refusals) {
  // These are the same five positional texts as the worked example.
  const std::string values = s("b1") + s("upsert") + s("sha256") + s("ab") + s("text/plain");
  // With media_type absent, it is reported as missing even though the length is present.
  check(ov::protocol::storage::t_blob_reference, {
      {"95" + values, "error: invalid length 5, expected struct BlobReference with 6 elements"},
      {"97" + values + "05c0", "error: invalid length 7, expected 6 elements in sequence"},
      {"96" + values + "ff", "error: invalid value: integer `-1`, expected u64"},
      {"96" + values + "cb3ff0000000000000", "error: invalid type: floating point `1.0`, expected u64"},
      {m({s("blob_id"), s("b"), s("operation"), s("upsert"), s("digest_algorithm"), s("a"), s("digest"), s("d"),
          s("length"), "00"}),
       "error: missing field `media_type`"},
      {m({s("blob_id"), s("b"), "00", s("b")}), "error: duplicate field `blob_id`"},
      {m({"ce00000000", s("b")}), "error: invalid type: integer `0`, expected field identifier"},
      {"c0", "error: invalid type: unit value, expected struct BlobReference"},
  });
  // The list reader refuses a map.
  EXPECT_EQ(roundtrip(ov::protocol::storage::t_blob_reference_list, "80"), "error: invalid type: map, expected a sequence");
  // An empty array round-trips unchanged.
  EXPECT_EQ(roundtrip(ov::protocol::storage::t_blob_reference_list, "90"), "90");
  // A nil element fails the list, and the error comes from the record reader.
  EXPECT_EQ(roundtrip(ov::protocol::storage::t_blob_reference_list, "91c0"),
            "error: invalid type: unit value, expected struct BlobReference");
}

// ---- data revision references

std::string revision(const std::string& known_hex) {
  // Builds the three-entry map with fixed series_id and source_revision, appending known_hex as
  // the raw encoded known_as_of value.
  return "83" "a97365726965735f6964" "a173" "af736f757263655f7265766973696f6e" "a172" "ab6b6e6f776e5f61735f6f66" + known_hex;
}

// known_as_of is written in the smallest form that holds it. Negative fixint covers -1, and int64
// -1 shrinks to ff. 128 and 200 use uint8 (cc80, ccc8), so non-negative values take unsigned
// markers. -33 falls below the negative fixint range and stays int8, and -200 stays int16. The i64
// extremes keep their eight-byte forms. The last case shows keys in any order, including index 0
// for series_id, and the output is in declaration order.
TEST(ChangeDataRevisionRef, KnownAsOfTakesTheSmallestSignedForm) {
  check(ch::t_data_revision_ref, {
      {revision("ff"), revision("ff")},
      {revision("d3ffffffffffffffff"), revision("ff")},
      {revision("cc80"), revision("cc80")},
      {revision("d300000000000000c8"), revision("ccc8")},
      {revision("d0df"), revision("d0df")},
      {revision("d1ff38"), revision("d1ff38")},
      {revision("cc05"), revision("05")},
      {revision("cf7fffffffffffffff"), revision("cf7fffffffffffffff")},
      {revision("d38000000000000000"), revision("d38000000000000000")},
      {a({s("s"), s("r"), "d1ff38"}), revision("d1ff38")},
      {"83" + s("known_as_of") + "00" + s("source_revision") + s("r") + "00" + s("s"), revision("00")},
  });
}

// Unlike the other records, this reader refuses unknown names instead of skipping them, and
// refuses index 3 as out of range. A bin key that is not valid UTF-8 is reported with the
// replacement character. known_as_of must fit i64, so 2^63 and floats are refused. Exactly three
// positions are needed.
TEST(ChangeDataRevisionRef, RefusesUnknownKeysAndBadValues) {
  // This is the list of accepted names that each unknown-field error repeats.
  const std::string names = "one of `series_id`, `source_revision`, `known_as_of`";
  // series_id by name and by index 0 is a duplicate. With known_as_of alone absent, it is reported
  // as missing.
  check(ch::t_data_revision_ref, {
      {m({s("unit"), s("x")}), "error: unknown field `unit`, expected " + names},
      {m({"c401ff", s("x")}), "error: unknown field `\xEF\xBF\xBD`, expected " + names},
      {m({"03", s("x")}), "error: invalid value: integer `3`, expected field index 0 <= i < 3"},
      {m({"cd0001", s("x")}), "error: invalid type: integer `1`, expected field identifier"},
      {a({s("s"), s("r")}), "error: invalid length 2, expected struct DataRevisionRef with 3 elements"},
      {a({s("s"), s("r"), "05", "06"}), "error: invalid length 4, expected 3 elements in sequence"},
      {revision("cf8000000000000000"), "error: invalid value: integer `9223372036854775808`, expected i64"},
      {revision("cb3ff8000000000000"), "error: invalid type: floating point `1.5`, expected i64"},
      {m({s("series_id"), s("s"), s("source_revision"), s("r")}), "error: missing field `known_as_of`"},
      {m({s("series_id"), s("s"), "00", s("s")}), "error: duplicate field `series_id`"},
  });
  // The revision list refuses nil instead of treating it as empty.
  EXPECT_EQ(roundtrip(ch::t_data_revision_ref_list, "c0"), "error: invalid type: unit value, expected a sequence");
  // An empty array round-trips unchanged.
  EXPECT_EQ(roundtrip(ch::t_data_revision_ref_list, "90"), "90");
}

}  // namespace
