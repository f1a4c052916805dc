// Content versions with their source positions, change cursors, the material
// class and committed versions.
#include <gtest/gtest.h>

#include <string>

#include "protocol/change/change.hpp"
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

// Placed after keys the readers skip, so a case passes only if skipped entries are stepped over
// without being decoded; if a skipped value were read, these cases would turn into errors.
const std::string kOdd = m({"c3", "cb7ff8000000000000"});  // a value no field reader accepts

// Canonical positions: `kind` first, then `value`.
std::string pos(const std::string& kind, const std::string& value_hex) {
  // value_hex goes in as already-encoded bytes, so the same helper builds both inputs and expected
  // outputs, and the value may be any nested encoding, such as the opaque payload built below.
  return m({s("kind"), s(kind), s("value"), value_hex});
}
std::string opaque(const std::string& type, const std::string& value) {
  // The payload puts version_type before value, the order the content-version reader writes back;
  // cursor positions name that field cursor_type instead, so this helper fits only content
  // versions.
  return pos("opaque", m({s("version_type"), s(type), s("value"), s(value)}));
}

// ---- source positions of a content version

TEST(ChangeContentVersionPosition, WritesKindThenValue) {
  // Each pair is an input and the bytes expected back. The timestamp with a one-byte negative
  // value is kept as written because that kind is read as i64, while the sequence kind refuses the
  // same byte (see Refusals); a 16-bit 300 stays 16-bit because no smaller form holds it.
  check(ch::t_content_version_position, {
      {"82a46b696e64a873657175656e6365a576616c756505", "82a46b696e64a873657175656e6365a576616c756505"},
      {pos("timestamp_millis", "ff"), "82a46b696e64b074696d657374616d705f6d696c6c6973a576616c7565ff"},
      {pos("timestamp_millis", "cd012c"), pos("timestamp_millis", "cd012c")},
      {opaque("etag", "v7"),
       "82a46b696e64a66f7061717565a576616c756582ac76657273696f6e5f74797065a465746167a576616c7565a27637"},
  });
}

TEST(ChangeContentVersionPosition, ReadsEveryAcceptedForm) {
  // Canonical sequence 7: every accepted spelling in this test must be written back as exactly
  // these bytes.
  const std::string seq7 = pos("sequence", "07");
  // The kind may be a name, a bin, or a variant index in the 8- or 64-bit form: index 0 is
  // sequence, 1 timestamp_millis and 2 opaque. Integer values are written in their smallest form,
  // so a signed 64-bit 7 comes back as seq7, while the u64 maximum for sequence has no smaller
  // form and is kept. Unknown keys and out-of-range integer keys are skipped together with their
  // values.
  check(ch::t_content_version_position, {
      {m({s("value"), "07", s("kind"), s("sequence")}), seq7},
      {m({s("kind"), s("sequence"), s("note"), kOdd, s("value"), "07"}), seq7},
      {m({"01", "07", "00", s("sequence"), "05", kOdd}), seq7},  // keys 0 and 1; other integers skipped
      {m({"c404" "6b696e64", "c408" "73657175656e6365", "c405" "76616c7565", "07"}), seq7},  // keys and name as bin
      {m({s("kind"), "00", s("value"), "07"}), seq7},  // the kind by index
      {m({s("kind"), "01", s("value"), "ff"}), pos("timestamp_millis", "ff")},
      {m({s("kind"), "cf0000000000000001", s("value"), "ff"}), pos("timestamp_millis", "ff")},
      {a({s("sequence"), "07"}), seq7},
      {a({"02", m({s("version_type"), s("etag"), s("value"), s("v7")})}), opaque("etag", "v7")},
      {pos("sequence", "d30000000000000007"), seq7},
      {pos("sequence", "cfffffffffffffffff"), pos("sequence", "cfffffffffffffffff")},
      {pos("timestamp_millis", "cf0000000000000001"), pos("timestamp_millis", "01")},
      {pos("timestamp_millis", "d38000000000000000"), pos("timestamp_millis", "d38000000000000000")},
      // the opaque payload: keys by name, bin or index; other keys skipped
      {pos("opaque", m({s("x"), kOdd, "01", s("v7"), "00", s("etag"), "07", kOdd})), opaque("etag", "v7")},
      {pos("opaque", m({s("version_type"), "c404" "65746167", s("value"), s("v7"), s("note"), s("n")})),
       opaque("etag", "v7")},
      {pos("opaque", m({s("version_type"), "a0", s("value"), "a0"})), opaque("", "")},
  });
}

TEST(ChangeContentVersionPosition, Refusals) {
  // Variant names in declaration order, which is also the index order that the out-of-range index
  // 3 error counts against.
  const std::string names = "one of `sequence`, `timestamp_millis`, `opaque`";
  // Label used when the value is not a map, or is a sequence too short to hold kind and value; a
  // longer sequence is refused only after both are read, with a different message.
  const std::string enum_text = "adjacently tagged enum ContentVersionPosition";
  // sequence is u64 and timestamp_millis i64, so -1 fails the first and the u64 maximum the
  // second. The opaque payload must be a map with both fields; missing ones are named in
  // declaration order, so the empty payload names version_type. value given by name and again by
  // index 1 is a duplicate. The kind takes only 8- or 64-bit integer forms; a 16-bit 1 is no
  // variant identifier.
  check(ch::t_content_version_position, {
      {pos("sequence", "ff"), "error: invalid value: integer `-1`, expected u64"},
      {pos("sequence", "cb3ff0000000000000"), "error: invalid type: floating point `1.0`, expected u64"},
      {pos("timestamp_millis", "cfffffffffffffffff"),
       "error: invalid value: integer `18446744073709551615`, expected i64"},
      {pos("timestamp_millis", s("1")), "error: invalid type: string \"1\", expected i64"},
      {pos("opaque", a({s("etag"), s("v7")})),
       "error: invalid type: sequence, expected struct variant ContentVersionPosition::Opaque"},
      {pos("opaque", s("etag")),
       "error: invalid type: string \"etag\", expected struct variant ContentVersionPosition::Opaque"},
      {pos("opaque", m({s("value"), s("v7")})), "error: missing field `version_type`"},
      {pos("opaque", m({s("version_type"), s("t")})), "error: missing field `value`"},
      {pos("opaque", "80"), "error: missing field `version_type`"},
      {pos("opaque", m({s("value"), s("a"), "01", s("b")})), "error: duplicate field `value`"},
      {pos("opaque", m({"cd0000", s("a")})), "error: invalid type: integer `0`, expected field identifier"},
      {pos("opaque", m({s("version_type"), "01", s("value"), s("v")})),
       "error: invalid type: integer `1`, expected a string"},
      {m({s("kind"), s("Sequence"), s("value"), "01"}), "error: unknown variant `Sequence`, expected " + names},
      {m({s("kind"), "03", s("value"), "01"}), "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {m({s("kind"), "c0", s("value"), "01"}), "error: invalid type: unit value, expected variant identifier"},
      // the kind is an identifier, never a one-entry map from the name
      {m({s("kind"), m({s("sequence"), "c0"}), s("value"), "01"}), "error: invalid type: map, expected variant identifier"},
      {m({s("kind"), "cd0001", s("value"), "01"}), "error: invalid type: integer `1`, expected variant identifier"},
      {m({s("kind"), s("sequence")}), "error: missing field `value`"},
      {m({s("kind"), s("opaque")}), "error: missing field `value`"},
      {m({s("value"), "01"}), "error: missing field `kind`"},
      {"80", "error: missing field `kind`"},
      {m({s("kind"), s("sequence"), s("kind"), s("sequence")}), "error: duplicate field `kind`"},
      {m({s("value"), "01", s("value"), "01"}), "error: duplicate field `value`"},
      {m({s("kind"), s("sequence"), s("value"), "01", "01", "02"}), "error: duplicate field `value`"},
      {m({"c3", "01"}), "error: invalid type: boolean `true`, expected \"kind\", \"value\", or other ignored fields"},
      {m({"cd0000", "01"}), "error: invalid type: integer `0`, expected \"kind\", \"value\", or other ignored fields"},
      {a({}), "error: invalid length 0, expected " + enum_text},
      {a({"01"}), "error: invalid length 1, expected " + enum_text},
      {a({s("sequence"), "01", "02"}), "error: invalid length 3, expected 2 elements in sequence"},
      {a({s("seq"), "01"}), "error: unknown variant `seq`, expected " + names},
      {s("sequence"), "error: invalid type: string \"sequence\", expected " + enum_text},
      {"c0", "error: invalid type: unit value, expected " + enum_text},
  });
}

// ---- content versions

std::string cv(std::initializer_list<std::string> kv) { return m(kv); }

TEST(ChangeContentVersion, PreviousDigestIsLeftOutWhenNone) {
  // Shared position, so the content-version cases differ only in their digest fields.
  const std::string seq0 = pos("sequence", "00");
  // Expected output without previous_digest: four entries in declaration order, the key left out
  // entirely rather than written as nil.
  const std::string four = cv({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"),
                               s("source_version"), seq0});
  // Expected output with previous_digest, placed between digest and source_version; the
  // reversed-key input below must come back in this order.
  const std::string five = cv({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"),
                               s("previous_digest"), s("p"), s("source_version"), seq0});
  // A nil previous_digest reads as none and is dropped, but an empty string is a present value and
  // is written. By index, 0 to 4 follow declaration order with 3 as previous_digest, and 7 is past
  // the last field so it is skipped with its value. The sequence form must fill all five slots,
  // with nil in slot 3 for none.
  check(ch::t_content_version, {
      {four, four},
      {"84" "a96f626a6563745f6964" "a0" "b0646967657374" "5f616c676f726974686d" "a0" "a6646967657374" "a0"
       "ae736f757263655f76657273696f6e" + seq0,
       "84a96f626a6563745f6964a0b0646967657374" "5f616c676f726974686da0a6646967657374a0"
       "ae736f757263655f76657273696f6e" + seq0},
      {cv({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"), s("previous_digest"), "c0",
           s("source_version"), seq0}),
       four},
      {cv({s("source_version"), seq0, s("previous_digest"), s("p"), s("digest"), s("d"), s("digest_algorithm"),
           s("sha256"), s("object_id"), s("o")}),
       five},
      {cv({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"), s("previous_digest"), "a0",
           s("source_version"), seq0}),
       cv({s("object_id"), s("o"), s("digest_algorithm"), s("sha256"), s("digest"), s("d"), s("previous_digest"), "a0",
           s("source_version"), seq0})},
      // unknown keys and positions of 5 or more are skipped unread
      {cv({s("note"), kOdd, "07", kOdd, "00", s("o"), "01", s("sha256"), "02", s("d"), "04", seq0}), four},
      {a({s("o"), s("sha256"), s("d"), "c0", seq0}), four},
      {a({s("o"), s("sha256"), s("d"), s("p"), seq0}), five},
  });
}

TEST(ChangeContentVersion, Refusals) {
  // Used wherever a valid source_version is needed to reach the check a case is about.
  const std::string seq0 = pos("sequence", "00");
  // Missing fields are named in declaration order: with object_id and digest given,
  // digest_algorithm is reported before source_version. The sequence form reads slots by position,
  // so a four-element list ending in the position has it read as previous_digest and refused as
  // not a string. A 16-bit 1 and a negative -1 are not field identifiers, and nil is refused for
  // object_id.
  check(ch::t_content_version, {
      {cv({s("object_id"), s("o"), s("digest"), s("d")}), "error: missing field `digest_algorithm`"},
      {cv({s("object_id"), s("o"), s("digest_algorithm"), s("a"), s("digest"), s("d")}),
       "error: missing field `source_version`"},
      {"80", "error: missing field `object_id`"},
      {a({s("o"), s("a"), s("d")}), "error: invalid length 4, expected struct ContentVersion with 5 elements"},
      {a({s("o")}), "error: invalid length 1, expected struct ContentVersion with 5 elements"},
      {a({s("o"), s("a"), s("d"), seq0}), "error: invalid type: map, expected a string"},
      {a({s("o"), s("a"), s("d"), "c0", seq0, "c0"}), "error: invalid length 6, expected 5 elements in sequence"},
      {cv({s("digest"), s("d"), "02", s("d")}), "error: duplicate field `digest`"},
      {cv({"cd0001", s("a")}), "error: invalid type: integer `1`, expected field identifier"},
      {cv({"ff", s("a")}), "error: invalid type: integer `-1`, expected field identifier"},
      {cv({s("object_id"), "c402fffe"}), "error: invalid value: byte array, expected a string"},
      {cv({s("object_id"), "c0"}), "error: invalid type: unit value, expected a string"},
      {cv({s("previous_digest"), "01"}), "error: invalid type: integer `1`, expected a string"},
      {cv({s("source_version"), pos("sequence", "ff")}), "error: invalid value: integer `-1`, expected u64"},
      {"c3", "error: invalid type: boolean `true`, expected struct ContentVersion"},
  });
}

// ---- change cursors

std::string cursor_pos(const std::string& value_hex) { return pos("sequence", value_hex); }

TEST(ChangeCursor, PartitionIsAlwaysWrittenAndExpectedPreviousOnlyWhenPresent) {
  // Expected output when partition is absent: it is filled with the empty string and still
  // written, between source and position.
  const std::string three = m({s("source"), s("src"), s("partition"), "a0", s("position"), cursor_pos("05")});
  // Expected output with every field, expected_previous last; it is written only when present.
  const std::string four = m({s("source"), s("src"), s("partition"), s("p"), s("position"), cursor_pos("05"),
                              s("expected_previous"), cursor_pos("04")});
  // A nil expected_previous equals an absent one. By index, 0 is source, 1 partition, 2 position
  // and 3 expected_previous, while 9 is skipped with its value; a bin partition comes back as str.
  // The sequence form takes three or four elements, a trailing nil dropped as none. A position may
  // be the two-element form with index 0, or the opaque kind whose payload names cursor_type, not
  // version_type.
  check(ch::t_change_cursor, {
      {m({s("source"), s("src"), s("position"), cursor_pos("05")}),
       "83a6736f75726365a3737263a9706172746974696f6ea0a8706f736974696f6e" + cursor_pos("05")},
      {m({s("source"), s("src"), s("position"), cursor_pos("05"), s("expected_previous"), "c0"}), three},
      {m({s("note"), kOdd, "09", kOdd, "00", s("src"), "02", cursor_pos("05")}), three},
      {four, four},
      {m({"03", cursor_pos("04"), "02", cursor_pos("05"), "01", "c401" "70", "00", s("src")}), four},
      {a({s("src"), s("p"), cursor_pos("05"), cursor_pos("04")}), four},
      {a({s("src"), "a0", cursor_pos("05")}), three},
      {a({s("src"), "a0", cursor_pos("05"), "c0"}), three},
      // positions in every form their reader takes
      {m({s("source"), s("src"), s("position"), a({"00", "05"})}), three},
      {m({s("source"), s("src"), s("position"),
          m({s("value"), m({s("cursor_type"), s("t"), s("value"), s("v")}), s("kind"), s("opaque")})}),
       m({s("source"), s("src"), s("partition"), "a0", s("position"),
          pos("opaque", m({s("cursor_type"), s("t"), s("value"), s("v")}))})},
  });
}

TEST(ChangeCursor, Refusals) {
  // Source and position are required; partition may be absent but not nil. The position is read by
  // the cursor's own enum, named CursorPosition in its errors, and expected_previous applies the
  // same u64 rule to sequence values.
  check(ch::t_change_cursor, {
      {m({s("source"), s("src")}), "error: missing field `position`"},
      {m({s("position"), cursor_pos("05")}), "error: missing field `source`"},
      {m({s("source"), s("a"), s("source"), s("a")}), "error: duplicate field `source`"},
      {a({s("src")}), "error: invalid length 2, expected struct ChangeCursor with 4 elements"},
      {a({s("src"), s("p")}), "error: invalid length 2, expected struct ChangeCursor with 4 elements"},
      {a({}), "error: invalid length 0, expected struct ChangeCursor with 4 elements"},
      {a({s("src"), s("p"), cursor_pos("05"), "c0", "c0"}), "error: invalid length 5, expected 4 elements in sequence"},
      {m({s("partition"), "c0"}), "error: invalid type: unit value, expected a string"},
      {m({s("source"), "c402fffe"}), "error: invalid value: byte array, expected a string"},
      {m({"cd0000", s("a")}), "error: invalid type: integer `0`, expected field identifier"},
      {m({s("source"), s("s"), s("position"), pos("opaque", m({s("value"), s("v")}))}),
       "error: missing field `cursor_type`"},
      {m({s("source"), s("s"), s("position"), s("x")}),
       "error: invalid type: string \"x\", expected adjacently tagged enum CursorPosition"},
      {m({s("source"), s("s"), s("position"), cursor_pos("05"), s("expected_previous"), pos("sequence", "ff")}),
       "error: invalid value: integer `-1`, expected u64"},
      {s("src"), "error: invalid type: string \"src\", expected struct ChangeCursor"},
  });
  // an optional cursor: nil is none
  EXPECT_EQ(roundtrip(ch::t_opt_change_cursor, "c0"), "c0");
}

// ---- material class

TEST(ChangeMaterialClass, ReadsNamesAndOneEntryMaps) {
  // Variant names; the index cases below show that attested is 0 and repository_snapshot is 1.
  const std::string snapshot = s("repository_snapshot"), attested = s("attested");
  // A unit variant is read from its bare name, or from a map with exactly one entry whose key is
  // the name, a bin name or an 8- or 64-bit index and whose payload is nil or an empty map; it is
  // always written back as the bare name. A bare integer or bin is refused, names match
  // case-sensitively, and a payload other than nil or the empty map is refused.
  check(ch::t_material_class, {
      {snapshot, "b37265706f7369746f72795f736e617073686f74"},
      {attested, attested},
      {m({snapshot, "c0"}), snapshot},
      {m({snapshot, "80"}), snapshot},
      {m({"01", "c0"}), snapshot},
      {m({"cf0000000000000000", "c0"}), attested},
      {m({"c408" "6174746573746564", "c0"}), attested},
      {s("snapshot"), "error: unknown variant `snapshot`, expected `attested` or `repository_snapshot`"},
      {s("Repository_snapshot"),
       "error: unknown variant `Repository_snapshot`, expected `attested` or `repository_snapshot`"},
      {"01", "error: invalid type: integer `1`, expected string or map"},
      {"c408" "6174746573746564", "error: invalid type: byte array, expected string or map"},
      {m({"02", "c0"}), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {m({"cd0001", "c0"}), "error: invalid type: integer `1`, expected variant identifier"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {m({snapshot, "01"}), "error: invalid type: integer `1`, expected unit"},
  });
}

// ---- committed versions

TEST(ChangeCommittedVersion, ReadsAndWritesEachVariant) {
  // graph with source 1 and target 2 in canonical form, as the sequence case that reads into it
  // shows.
  const std::string graph_12 = "81a5677261706882a6736f7572636501a674617267657402";
  // none is index 2 and is written as its bare name. graph and native carry two u64 fields read
  // from a two-element sequence or a map keyed by name, bin name or index, with unknown and
  // out-of-range keys skipped; values sent in a wider form are narrowed, as source 1 is. They are
  // written as a one-entry map, source before target, and the native u64 maximum keeps its 64-bit
  // form.
  check(ch::t_committed_version, {
      {s("none"), "a46e6f6e65"},
      {m({s("none"), "c0"}), "a46e6f6e65"},
      {m({s("none"), "80"}), "a46e6f6e65"},
      {m({"02", "c0"}), "a46e6f6e65"},
      {graph_12, graph_12},
      {m({s("graph"), a({"01", "02"})}), graph_12},
      {m({s("graph"), m({"01", "02", s("note"), kOdd, "00", "cc01", "05", kOdd})}), graph_12},
      {m({"c405" "6772617068", m({s("target"), "02", s("source"), "01"})}), graph_12},
      {m({s("native"), a({"00", "cfffffffffffffffff"})}),
       "81a66e617469766582a6736f7572636500a6746172676574cfffffffffffffffff"},
  });
}

TEST(ChangeCommittedVersion, Refusals) {
  // A struct variant needs a payload, so the bare name graph is refused. Sequence payloads must
  // hold exactly two elements, both fields are required, a field named by text and again by index
  // is a duplicate, and -1 is refused as u64. The outer map must hold exactly one entry, and
  // variant indexes run from 0 to 2.
  check(ch::t_committed_version, {
      {m({s("none"), "01"}), "error: invalid type: integer `1`, expected unit"},
      {s("graph"), "error: invalid type: unit variant, expected struct variant"},
      {m({s("graph"), "05"}), "error: invalid type: integer `5`, expected struct variant"},
      {m({s("graph"), a({"01"})}), "error: invalid length 1, expected struct variant CommittedVersion::Graph with 2 elements"},
      {m({s("native"), a({})}), "error: invalid length 0, expected struct variant CommittedVersion::Native with 2 elements"},
      {m({s("native"), a({"01", "02", "03"})}), "error: invalid length 3, expected 2 elements in sequence"},
      {m({s("graph"), m({s("target"), "02"})}), "error: missing field `source`"},
      {m({s("graph"), m({s("source"), "01"})}), "error: missing field `target`"},
      {m({s("graph"), m({s("source"), "01", "00", "01"})}), "error: duplicate field `source`"},
      {m({s("graph"), m({"cd0000", "01"})}), "error: invalid type: integer `0`, expected field identifier"},
      {m({s("graph"), a({"ff", "01"})}), "error: invalid value: integer `-1`, expected u64"},
      {m({s("graph"), a({"01", "02"}), s("native"), a({"01", "02"})}),
       "error: invalid value: map, expected map with a single key"},
      {m({s("store"), "c0"}), "error: unknown variant `store`, expected one of `graph`, `native`, `none`"},
      {m({"03", "c0"}), "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"c0", "error: invalid type: unit value, expected string or map"},
  });
}

}  // namespace
