// Source and mapping descriptors and the column-name list: both readers, the
// canonical writing (metadata always as canonical JSON), and their bounds.
#include <gtest/gtest.h>

#include <string>

#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
namespace sql = ov::protocol::sql_source;
using sql::t_column_names;
using sql::t_sql_source_descriptor;
using sql::t_sql_source_mapping_descriptor;

// Expected-type suffix that every refused provider, dataset or column name reports when the value
// is not a text. It is shared so the cases below can compare whole error strings.
const std::string kIdExp = "a canonical resource id containing at most 1024 bytes";

// Builds the three descriptor fields in declaration order. Metadata defaults to the bin "{}", so a
// caller replaces only the field under test; it is passed as bin because a str metadata is refused
// further down.
Entries descriptor_entries(std::string metadata = B("{}")) {
  return {{S("provider"), S("pg")}, {S("dataset"), S("sales")}, {S("metadata"), std::move(metadata)}};
}
// Builds the two mapping fields in declaration order. Content defaults to the one-byte bin "m",
// which keeps the expected outputs short.
Entries mapping_entries(std::string content = B("m")) {
  return {{S("format"), S("r2rml")}, {S("content"), std::move(content)}};
}

TEST(SqlSourceDescriptors, WriteTheWorkedExample) {
  // Expected bytes written out by hand: a three-entry header, then each key and value behind a
  // header that tracks its length. That gives a8 before the 8-byte "provider", a2 before "pg", a5
  // before "sales", and c4 02 before the two metadata bytes, so metadata is written as bin, not as
  // str.
  const std::string want = H("83 a8") + "provider" + H("a2") + "pg" + H("a7") + "dataset" + H("a5") + "sales" + H("a8") +
                           "metadata" + H("c4 02") + "{}";
  // The same input goes to both readers, and each must write exactly these bytes. The leading
  // string is only the case label.
  check_both(t_sql_source_descriptor, {"pg, sales, {}", as_map(descriptor_entries()), ok(want)});
  // The mapping uses the same layout with two entries: "r2rml" sits behind a5 and the single
  // content byte behind c4 01.
  const std::string mapping_want = H("82 a6") + "format" + H("a5") + "r2rml" + H("a7") + "content" + H("c4 01") + "m";
  check_both(t_sql_source_mapping_descriptor, {"r2rml, m", as_map(mapping_entries()), ok(mapping_want)});
}

TEST(SqlSourceDescriptors, ReadEveryAcceptedForm) {
  // Every accepted spelling below must be written as this one canonical map. Reversed keys, field
  // indexes, the array form and bin keys all collapse to it.
  const std::string d = as_map(descriptor_entries());
  check_both_all(t_sql_source_descriptor, {
      {"reversed", as_map(reversed(descriptor_entries())), ok(d)},
      {"by index", as_map(by_index(descriptor_entries())), ok(d)},
      {"array", as_array(descriptor_entries()), ok(d)},
      {"keys as bin", [] {
         // Copy of the defaults whose keys are rewritten in place by the loop.
         Entries e = descriptor_entries();
         // substr(1) drops the one-byte header that S puts before these short keys (a8 before
         // "provider" in the worked example). B then re-wraps the raw key text as a bin.
         for (auto& kv : e) kv.first = B(kv.first.substr(1));
         return as_map(e);
       }(),
       ok(d)},
      {"metadata with blanks and unsorted keys", as_map(descriptor_entries(B("{ \"z\": 1, \"a\": {\"y\": [1e2], \"b\": null} }\n"))),
       ok(as_map(descriptor_entries(B(R"({"a":{"b":null,"y":[100.0]},"z":1})"))))},
      {"metadata as integers", as_map(descriptor_entries(arr({U('{'), U('}')}))), ok(d)},
      {"metadata holding an array decodes", as_map(descriptor_entries(B("[1, 2]"))),
       ok(as_map(descriptor_entries(B("[1,2]"))))},
      {"provider with the whole alphabet", as_map(with(descriptor_entries(), "provider", S("azAZ09#-./:@_"))),
       ok(as_map(with(descriptor_entries(), "provider", S("azAZ09#-./:@_"))))},
      {"provider of 1024 bytes", as_map(with(descriptor_entries(), "provider", S(std::string(1024, 'p')))),
       ok(as_map(with(descriptor_entries(), "provider", S(std::string(1024, 'p')))))},
  });
  // Unlike metadata, mapping content is never parsed. It may be empty, spacing and key order
  // survive byte for byte, and a str of invalid UTF-8 is kept as its raw bytes.
  const std::string m = as_map(mapping_entries());
  // Content given as an array of integers is read as bytes, so [109] is the same as the bin "m".
  check_both_all(t_sql_source_mapping_descriptor, {
      {"reversed", as_map(reversed(mapping_entries())), ok(m)},
      {"by index", as_map(by_index(mapping_entries())), ok(m)},
      {"array", as_array(mapping_entries()), ok(m)},
      {"empty content decodes", as_map(mapping_entries(B(""))), ok(as_map(mapping_entries(B(""))))},
      {"content as integers", as_map(mapping_entries(arr({U('m')}))), ok(m)},
      {"content from a str of invalid UTF-8", as_map(mapping_entries(H("a2 ff fe"))),
       ok(as_map(mapping_entries(B("\xff\xfe"))))},
      {"content is kept byte for byte", as_map(mapping_entries(B("{ \"b\":1, \"a\":2 }"))),
       ok(as_map(mapping_entries(B("{ \"b\":1, \"a\":2 }"))))},
  });
}

// Each case names the first fault found. When both provider and dataset are missing, only
// provider, the first declared field, is reported. An index key 0 after a named provider counts as
// a duplicate. Metadata must parse as JSON without repeated keys, and an empty or invalid-UTF-8
// metadata gets the same message as a repeated key. 66 nested brackets pass the nesting limit.
TEST(SqlSourceDescriptors, RefuseMalformedDescriptors) {
  check_both_all(t_sql_source_descriptor, {
      {"extra key", as_map(plus(descriptor_entries(), S("notes"), S("x"))),
       err("unknown field `notes`, expected one of `provider`, `dataset`, `metadata`")},
      {"index 3", as_map(plus(descriptor_entries(), U(3), S("x"))),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {"key nil", as_map(plus(descriptor_entries(), kNil, S("x"))), err("invalid type: unit value, expected field identifier")},
      {"duplicate provider", as_map(plus(descriptor_entries(), U(0), S("x"))), err("duplicate field `provider`")},
      {"without metadata", as_map(without(descriptor_entries(), "metadata")), err("missing field `metadata`")},
      {"without provider and dataset", as_map(without(without(descriptor_entries(), "dataset"), "provider")),
       err("missing field `provider`")},
      {"two elements", as_array(without(descriptor_entries(), "metadata")),
       err("invalid length 2, expected struct SqlSourceDescriptor with 3 elements")},
      {"not a record", S("pg"), err("invalid type: string \"pg\", expected struct SqlSourceDescriptor")},
      {"provider as bin", as_map(with(descriptor_entries(), "provider", B("pg"))),
       err("invalid type: byte array, expected " + kIdExp)},
      {"provider as a number", as_map(with(descriptor_entries(), "provider", U(1))),
       err("invalid type: integer `1`, expected " + kIdExp)},
      {"provider of 1025 bytes", as_map(with(descriptor_entries(), "provider", S(std::string(1025, 'p')))),
       err("resource id must contain 1..=1024 bytes")},
      {"empty dataset", as_map(with(descriptor_entries(), "dataset", S(""))), err("resource id must contain 1..=1024 bytes")},
      {"provider with a blank", as_map(with(descriptor_entries(), "provider", S("p g"))),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {"provider with a non-ASCII letter", as_map(with(descriptor_entries(), "provider", S("pé"))),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {"metadata as a str", as_map(descriptor_entries(S("{}"))),
       err("invalid type: string \"{}\", expected at most 1 MiB of record bytes")},
      {"metadata with a repeated key", as_map(descriptor_entries(B(R"({"a":1,"a":2})"))),
       err("SQL source JSON content is invalid or has duplicate keys")},
      {"metadata of zero bytes", as_map(descriptor_entries(B(""))),
       err("SQL source JSON content is invalid or has duplicate keys")},
      {"metadata nested too deep", as_map(descriptor_entries(B(std::string(66, '[') + std::string(66, ']')))),
       err("SQL source JSON nesting limit exceeded")},
      {"metadata from a str of invalid UTF-8", as_map(descriptor_entries(H("a1 ff"))),
       err("SQL source JSON content is invalid or has duplicate keys")},
  });
  // These refusals mirror the descriptor's, with two fields: index 2 is out of range. A valid str
  // content is refused, even though the invalid-UTF-8 str above was read as bytes.
  check_both_all(t_sql_source_mapping_descriptor, {
      {"extra key", as_map(plus(mapping_entries(), S("notes"), S("x"))),
       err("unknown field `notes`, expected `format` or `content`")},
      {"index 2", as_map(plus(mapping_entries(), U(2), S("x"))),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {"without content", as_map(without(mapping_entries(), "content")), err("missing field `content`")},
      {"one element", as_array(without(mapping_entries(), "content")),
       err("invalid length 1, expected struct SqlSourceMappingDescriptor with 2 elements")},
      {"not a record", kTrue, err("invalid type: boolean `true`, expected struct SqlSourceMappingDescriptor")},
      {"content as a str", as_map(mapping_entries(S("m"))),
       err("invalid type: string \"m\", expected at most 1 MiB of record bytes")},
  });
}

TEST(SqlSourceDescriptors, BoundTheContentAtOneMebibyte) {
  // 1 << 20 = 1,048,576 bytes. Exactly that many content bytes round-trip and one more is refused,
  // so the limit is inclusive.
  const std::size_t mib = 1u << 20;
  check_both(t_sql_source_mapping_descriptor,
             {"1 MiB", as_map(mapping_entries(B(std::string(mib, 'c')))), ok(as_map(mapping_entries(B(std::string(mib, 'c')))))});
  check_both(t_sql_source_mapping_descriptor, {"1 MiB + 1", as_map(mapping_entries(B(std::string(mib + 1, 'c')))),
                                               err("record exceeds the 1 MiB contract limit")});
}

TEST(SqlSourceDescriptors, FollowTheByteStreamRulesOnlyInTheByteStream) {
  // Each case carries two expectations because the readers differ here. The second reads a bin as
  // a sequence of its bytes: "pg" fails on integer 112, and an empty bin fails as length 0. It
  // also accepts a uint 16 index key, which replace(1, 1, ...) swaps in for the one-byte key 0 at
  // offset 1. Invalid UTF-8 in a str is refused instead of turned into bytes. An unknown key with
  // invalid UTF-8 is shown with a replacement character by both readers.
  check_two_way_all(t_sql_source_descriptor, {
      {"descriptor as a bin", B("pg"), err("invalid type: byte array, expected struct SqlSourceDescriptor"),
       err("invalid type: integer `112`, expected " + kIdExp)},
      {"descriptor as an empty bin", B(""), err("invalid type: byte array, expected struct SqlSourceDescriptor"),
       err("invalid length 0, expected struct SqlSourceDescriptor with 3 elements")},
      {"four elements", as_array(plus(descriptor_entries(), S("x"), S("y"))),
       err("invalid length 4, expected 3 elements in sequence"), err("array had incorrect length, expected 3")},
      {"index key as uint 16", as_map(by_index(descriptor_entries())).replace(1, 1, H("cd 00 00")),
       err("invalid type: integer `0`, expected field identifier"), ok(as_map(descriptor_entries()))},
      {"index 3 as uint 32", as_map(plus(descriptor_entries(), H("ce 00 00 00 03"), kNil)),
       err("invalid type: integer `3`, expected field identifier"),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {"provider as a str of invalid UTF-8", as_map(with(descriptor_entries(), "provider", H("a1 ff"))),
       err("invalid type: byte array, expected " + kIdExp),
       err("string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0")},
      {"unknown key as a str of invalid UTF-8", as_map(plus(descriptor_entries(), H("a2 ff 61"), kNil)),
       err("unknown field `\xef\xbf\xbd" "a`, expected one of `provider`, `dataset`, `metadata`"),
       err("unknown field `\xef\xbf\xbd" "a`, expected one of `provider`, `dataset`, `metadata`")},
  });
}

// The 256-item cap is checked from the list header before any element is read. That is why 257 nil
// elements fail on the count, not on the type of nil.
TEST(SqlSourceColumnNames, CapTheListBeforeReadingNames) {
  // A(256) writes a list header announcing 256 items, the largest accepted list. The loop then
  // appends exactly that many names.
  std::string names256 = A(256);
  // Names c0 to c255 are distinct, valid identifiers, so only the count is under test.
  for (int k = 0; k < 256; ++k) names256 += S("c" + std::to_string(k));
  // Duplicate names pass at this level. Each name still obeys the resource-id alphabet and its 1
  // to 1024 byte length.
  check_both_all(t_column_names, {
      {"two names", texts({"id", "name"}), ok(texts({"id", "name"}))},
      {"duplicates are not refused here", texts({"a", "a"}), ok(texts({"a", "a"}))},
      {"empty list", H("90"), ok(H("90"))},
      {"256 names", names256, ok(names256)},
      {"257 elements of anything", A(257) + repeat(kNil, 257), err("collection exceeds 256 items")},
      {"a blank in a name", texts({"a b"}), err("resource id must use the canonical ASCII identifier alphabet")},
      {"an empty name", texts({""}), err("resource id must contain 1..=1024 bytes")},
      {"a name as bin", arr({B("a")}), err("invalid type: byte array, expected " + kIdExp)},
      {"not a list", S("id"), err("invalid type: string \"id\", expected an array containing at most 256 items")},
  });
  // In the second reader a bin is a list of byte integers. An empty bin is written as the empty
  // list 90, "a" fails on integer 97, and 257 bytes hit the cap before any element is checked.
  check_two_way_all(t_column_names, {
      {"an empty bin", B(""), err("invalid type: byte array, expected an array containing at most 256 items"), ok(H("90"))},
      {"a bin", B("a"), err("invalid type: byte array, expected an array containing at most 256 items"),
       err("invalid type: integer `97`, expected " + kIdExp)},
      {"a bin of 257 bytes", B(std::string(257, 'a')),
       err("invalid type: byte array, expected an array containing at most 256 items"), err("collection exceeds 256 items")},
  });
}

}  // namespace
