// Source ingestion batches and their records, the SourceIngest and
// SourceIngestStatus params: read strictly and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "codec/json_text.hpp"
#include "protocol/ingest/source.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::repeat;
using ov::test::s;
namespace ig = ov::protocol::ingest;

// Largest JSON text, in bytes, that a source value may render to: object_of(kSourceJsonText - 8)
// renders to exactly this many bytes and is accepted, while one byte more is refused with the
// record byte limit error.
constexpr std::size_t kSourceJsonText = 1048576;
// Sixty-four lowercase hex characters, the only accepted form for content_hash and
// tool_schema_sha256; the hex cases below alter its case, length or alphabet to reach kHexText.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Longest resource id that is accepted; the cases pair it with 1025-byte ids, which fail with
// kIdLength.
const std::string kRid1024(1024, 'a');

// Entity references differ only in record_id, so a relationship can point from r1 to r2 with
// kEntity as its source and kEntity2 as its target.
const Entries kEntity{{{"stream", s("orders")}, {"record_id", s("r1")}}};
const Entries kEntity2{{{"stream", s("orders")}, {"record_id", s("r2")}}};
// Provenance items are listed in declaration order, because seq() and values(n) produce positional
// forms and the field-index cases rely on the same order.
const Entries kProvenance{{{"connector", s("crm")}, {"adapter_kind", s("mcp")}, {"server", s("srv")},
                           {"tool", s("list")}, {"tool_schema_sha256", s(kDigest)}, {"source_uri", s("crm://o")}}};
// Each item is listed in field-index order: the by_index loop in the SourceRecord test pairs
// items[k] with index k, and payload is the JSON object {"a":1}.
const Entries kRecord{{{"stream", s("orders")}, {"record_id", s("r1")}, {"mapping_reference", s("map")},
                       {"payload", m({s("a"), "01"})}, {"updated_at", s("t1")}, {"provenance", kProvenance.map()}}};
// Properties is the JSON object {"w":2}; the source and target are full entity maps.
const Entries kRelationship{{{"source", kEntity.map()}, {"target", kEntity2.map()}, {"relation_reference", s("rel")},
                             {"properties", m({s("w"), "02"})}, {"provenance", kProvenance.map()}}};
// All five checkpoint fields are present, with position as {"offset":10}; the checkpoint test
// strips the last three to build its minimal form.
const Entries kCheckpoint{{{"stream", s("orders")}, {"position", m({s("offset"), "0a"})},
                           {"content_hash", s(kDigest)}, {"watermark", s("w1")}, {"pending_watermark", s("w2")}}};
// A third record id keeps the withdrawn entity apart from the two that records and relationships
// use.
const Entries kEntity3{{{"stream", s("orders")}, {"record_id", s("r3")}}};
const Entries kWithdrawal{{{"entity", kEntity3.map()}, {"reason", s("gone")}}};

// The batch record as read, before the ingestion rules that the params apply.
constexpr ov::codec::Type t_batch_as_read = ov::codec::testing::record_type(ig::kSourceIngestionBatch);

// A delta batch that every ingestion rule accepts.
Entries batch() {
  // Ten fields in declaration order: strict_schema is MessagePack true, and the three optional
  // values after provider_checkpoint are nil, so full.values(n) yields the first n positional
  // elements for the sequence-length cases.
  return Entries{{{"connector", s("crm")}, {"mode", s("delta")}, {"strict_schema", "c3"}, {"records", a({kRecord.map()})},
                  {"relationships", a({kRelationship.map()})}, {"provider_checkpoint", kCheckpoint.map()},
                  {"expected_previous_checkpoint", "c0"}, {"authoritative_live_ids", "c0"},
                  {"empty_authoritative_approval", "c0"}, {"withdrawals", a({kWithdrawal.map()})}}};
}

// Wraps a batch as the one-entry params map {"request": batch} inside a SourceIngest method body.
std::string ingest(const std::string& request) { return method_body("SourceIngest", m({s("request"), request})); }
// Passes params through unchanged, so the tests can also send malformed params shapes.
std::string status(const std::string& params) { return method_body("SourceIngestStatus", params); }

// Shared error texts: a resource id fails on length for an empty or 1025-byte value, and fails on
// its alphabet for spaces or non-ASCII bytes.
const std::string kIdLength = "resource id must contain 1..=1024 bytes";
const std::string kIdAlphabet = "resource id must use the canonical ASCII identifier alphabet";
// The 32 bytes appear as 64 hex characters; uppercase, wrong length and non-hex letters all give
// this same text.
const std::string kHexText = "value must be exactly 32 bytes encoded as lowercase hex";

// ---- entity references

TEST(SourceEntityRef, MapAndSequenceFormsWriteOneCanonicalMap) {
  // Canonical entity as hex: a two-entry fixmap (82) whose keys and values are fixstrs, each
  // headed by its length, so a6 covers the six bytes of stream and orders, a9 the nine of
  // record_id and a2 the two of r1.
  const std::string canonical = "82a6" + ov::test::compact_hex("stream") + "a6" + ov::test::compact_hex("orders") +
                                "a9" + ov::test::compact_hex("record_id") + "a2" + ov::test::compact_hex("r1");
  // The accepted forms are a map in any key order, a two-element array and a map keyed by field
  // index, and every one is written back as the same named map in declaration order.
  const Case cases[] = {
      {kEntity.reversed().map(), canonical},
      {a({s("orders"), s("r1")}), canonical},
      {m({"01", s("r1"), "00", s("orders")}), canonical},
      // A record id sent as valid UTF-8 bytes comes back as a str.
      {kEntity.with("record_id", ov::test::b("r1")).map(), canonical},
      {kEntity.with("kind", s("x")).map(), err("unknown field `kind`, expected `stream` or `record_id`")},
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"c3", s("x")}), err("invalid type: boolean `true`, expected field identifier")},
      {m({s("stream"), s("a"), s("stream"), s("b")}), err("duplicate field `stream`")},
      {m({}), err("missing field `stream`")},
      {kEntity.without("stream").map(), err("missing field `stream`")},
      {kEntity.without("record_id").map(), err("missing field `record_id`")},
      {"90", err("invalid length 0, expected struct SourceEntityRef with 2 elements")},
      {a({s("orders")}), err("invalid length 1, expected struct SourceEntityRef with 2 elements")},
      {a({s("orders"), s("r1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {s("orders"), err("invalid type: string \"orders\", expected struct SourceEntityRef")},
      // The stream is a resource id; the record id is any text here.
      {kEntity.with("stream", s("or ders")).map(), err(kIdAlphabet)},
      {kEntity.with("stream", s("")).map(), err(kIdLength)},
      {kEntity.with("stream", s(std::string(1025, 'a'))).map(), err(kIdLength)},
      {kEntity.with("stream", s(kRid1024)).map(), kEntity.with("stream", s(kRid1024)).map()},
      {kEntity.with("stream", ov::test::b("orders")).map(),
       err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {kEntity.with("record_id", s("")).map(), kEntity.with("record_id", s("")).map()},
      {kEntity.with("record_id", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kEntity.with("record_id", "c4" "02" "c3a9").map(), kEntity.with("record_id", s("\xc3\xa9")).map()},
      {kEntity.with("record_id", "c4" "01" "ff").map(), err("invalid value: byte array, expected a string")},
  };
  // Each Case pairs an input hex with the hex expected back or with an error text, and is run
  // against the entity reference type.
  ov::test::check(ig::t_source_entity_ref, cases);
}

// ---- checkpoints

TEST(SourceCheckpoint, OptionalFieldsAreLeftOutWhenAbsent) {
  // Only stream and position are required; removing the other three gives the smallest map a
  // checkpoint accepts.
  const Entries bare = kCheckpoint.without("content_hash").without("watermark").without("pending_watermark");
  // Serves both as an input and as the form that nil optional values collapse to.
  const std::string two = bare.map();
  // Sequence form lets trailing optional elements be left out: two elements give the bare map, and
  // a nil content_hash in position three is dropped while watermark stays. The cb7ff0000000000000
  // case is a non-finite double and is refused as JSON.
  const Case cases[] = {
      {kCheckpoint.map(), kCheckpoint.map()},
      {kCheckpoint.reversed().map(), kCheckpoint.map()},
      {kCheckpoint.seq(), kCheckpoint.map()},
      {m({"04", s("w2"), "03", s("w1"), "02", s(kDigest), "01", m({s("offset"), "0a"}), "00", s("orders")}),
       kCheckpoint.map()},
      // Only the stream and the position are required; nil optional values are absent.
      {two, two},
      {bare.with("content_hash", "c0").with("watermark", "c0").with("pending_watermark", "c0").map(), two},
      {a({s("orders"), m({s("offset"), "0a"})}), two},
      {a({s("orders"), m({s("offset"), "0a"}), "c0", s("w1")}), bare.with("watermark", s("w1")).map()},
      {a({s("orders")}), err("invalid length 1, expected struct SourceCheckpoint with 5 elements")},
      {"90", err("invalid length 0, expected struct SourceCheckpoint with 5 elements")},
      {kCheckpoint.seq().replace(0, 2, "96") + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct SourceCheckpoint")},
      {bare.without("stream").without("position").map(), err("missing field `stream`")},
      {bare.without("position").map(), err("missing field `position`")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {bare.with("cursor", "c0").map(),
       err("unknown field `cursor`, expected one of `stream`, `position`, `content_hash`, `watermark`, "
           "`pending_watermark`")},
      {m({s("watermark"), s("a"), s("watermark"), s("b")}), err("duplicate field `watermark`")},
      // The position: nil is JSON null, members in key order.
      {bare.with("position", "c0").map(), bare.with("position", "c0").map()},
      {bare.with("position", m({s("b"), "01", s("a"), "02"})).map(),
       bare.with("position", m({s("a"), "02", s("b"), "01"})).map()},
      {bare.with("position", m({s("a"), "01", s("a"), "02"})).map(), err("duplicate MessagePack map key")},
      {bare.with("position", "cb7ff0000000000000").map(), err("non-finite JSON number")},
      // The content hash: 64 lowercase hexadecimal characters, as text only.
      {bare.with("content_hash", s(std::string(64, 'A'))).map(), err(kHexText)},
      {bare.with("content_hash", s(kDigest.substr(1))).map(), err(kHexText)},
      {bare.with("content_hash", ov::test::b(kDigest)).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      // An empty watermark is kept (the ingestion rules refuse it).
      {bare.with("watermark", s("")).map(), bare.with("watermark", s("")).map()},
      {bare.with("stream", s("a b")).map(), err(kIdAlphabet)},
  };
  // Runs the cases against the checkpoint type as a standalone value.
  ov::test::check(ig::t_source_checkpoint, cases);
}

// ---- source JSON

TEST(SourceJson, DepthAndTextBounds) {
  // 65 nested arrays around nothing stand at depth 64; a scalar inside them at 65.
  const std::string deepest_empty = repeat("91", 64) + "90";
  // Sixty-five single-element arrays put the scalar at depth 65, one past the limit that
  // deepest_empty reaches.
  const std::string too_deep = repeat("91", 65) + "01";
  // Each 81a161 opens a one-entry map keyed "a", so 64 of them hold the value at depth 64; one
  // more prefix, as in the next case, is refused.
  const std::string deep_map = repeat("81a161", 64) + "01";  // a value at depth 64
  // {"a":"..."}: 8 bytes around the text.
  const auto object_of = [](std::size_t n) {
    // The text's own n bytes plus the eight around it make the rendered length, so n =
    // kSourceJsonText - 8 lands exactly on the limit.
    const std::string text(n, 'x');
    return m({s("a"), ov::test::compact_hex(ov::codec::testing::S(text))});
  };
  // A control byte takes six bytes of text, `"` two.
  const auto escaped = [](std::size_t controls, std::size_t quotes) {
    // Control bytes and quotes stress the escaped length: the rendered size grows by six per
    // control byte and two per quote, not by one per input byte.
    return s(std::string(controls, '\x01') + std::string(quotes, '"'));
  };
  // The d0ff input, an int8 of -1, is written back in its shortest form ff, while cd0100 stays a
  // uint16 because 256 does not fit a fixint.
  const Case cases[] = {
      {deepest_empty, deepest_empty},
      {too_deep, err("source JSON nesting limit exceeded")},
      {deep_map, deep_map},
      {"81a161" + deep_map, err("source JSON nesting limit exceeded")},
      {object_of(kSourceJsonText - 8), object_of(kSourceJsonText - 8)},
      {object_of(kSourceJsonText - 7), err("source JSON exceeds the record byte limit")},
      // 174762 control bytes and one quote: 2 + 1048572 + 2 = 1048576 bytes.
      {escaped(174762, 1), escaped(174762, 1)},
      {escaped(174762, 2), err("source JSON exceeds the record byte limit")},
      // Nesting is refused before the length is counted.
      {a({too_deep, object_of(kSourceJsonText)}), err("source JSON nesting limit exceeded")},
      // Values keep their MessagePack kinds: 1.0 stays a double, 1 a fixint, a single widens.
      {a({"cb3ff0000000000000", "01", "d0ff", "ca3f800000", "cd0100"}),
       a({"cb3ff0000000000000", "01", "ff", "cb3ff0000000000000", "cd0100"})},
      {"c0", "c0"},
      {ov::test::b("x"), err("invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys")},
  };
  // Runs against the source JSON type itself, where nil and any scalar are accepted at the top
  // level.
  ov::test::check(ig::t_source_json, cases);
}

// The counted length is the length of the text itself.
TEST(SourceJson, CountedLengthIsTheTextLength) {
  // Covers nil, both booleans, integer extremes, signed zero and edge doubles, strings with every
  // escape class and multibyte UTF-8, and empty and nested containers, so each rendering branch
  // has its size checked.
  const std::string values[] = {
      "c0", "c3", "c2", "00", "cfffffffffffffffff", "d380000000" "00000000", "ff", "cb0000000000000000",
      "cb8000000000000000", "cb3fb999999999999a", "cb7fefffffffffffff", "cb0000000000000001", "cb44b52d02c7e14af6",
      s(""), s(std::string("\x00\x01\x08\x09\x0a\x0b\x0c\x0d\x1f\x20\"\\/\x7f", 14)), s("caf\xc3\xa9"),
      "90", "80", a({"01", a({}), m({})}), m({s("b"), a({"01", "02"}), s("a\n"), m({s("x"), "c0"})}),
  };
  // For each input, the computed size is compared with the length of the text actually rendered,
  // so the two code paths must agree byte for byte.
  for (const std::string& hex : values) {
    // Turns the hex into raw bytes, then decodes one MessagePack value from them.
    const std::string bytes = ov::codec::testing::H(hex);
    ov::mp::Reader r(bytes);
    ov::mp::Value v;
    ov::mp::Err e;
    // ASSERT ends the test at the first decode failure, since later steps would read an empty
    // value; the hex is streamed to identify the input.
    ASSERT_TRUE(ov::mp::decode_value(r, v, e)) << hex;
    ov::codec::Ctx c;
    ov::codec::Node n;
    // The read can fail on a value that decodes but breaks the JSON rules; c.err.text carries the
    // reason.
    ASSERT_TRUE(ov::codec::read(ig::t_source_json, v, n, c)) << hex << ": " << c.err.text;
    std::string text;
    ig::append_source_json_text(n, text);
    // canonical_size is computed from the node without building text; a mismatch prints both the
    // input and the rendered text.
    EXPECT_EQ(ov::codec::json_text::canonical_size(n), text.size()) << hex << " -> " << text;
  }
}

// ---- provenance, records, relationships, withdrawals

TEST(SourceRecordProvenance, ReadsIdentifiersAndDigest) {
  // Short sequences report the index of the first missing element, so five elements give length 5.
  // With connector and source_uri both gone, only connector is named, the first in declaration
  // order. Empty server, tool and source_uri are accepted because they are free text.
  const Case cases[] = {
      {kProvenance.map(), kProvenance.map()},
      {kProvenance.reversed().map(), kProvenance.map()},
      {kProvenance.seq(), kProvenance.map()},
      {"95" + kProvenance.values(5), err("invalid length 5, expected struct SourceRecordProvenance with 6 elements")},
      {kProvenance.seq().replace(0, 2, "97") + s("x"), err("invalid length 7, expected 6 elements in sequence")},
      {kProvenance.without("tool_schema_sha256").map(), err("missing field `tool_schema_sha256`")},
      {kProvenance.without("connector").without("source_uri").map(), err("missing field `connector`")},
      {kProvenance.with("tool_schema_sha256", s(std::string(64, 'F'))).map(), err(kHexText)},
      {kProvenance.with("tool_schema_sha256", s(kDigest + "0")).map(), err(kHexText)},
      {kProvenance.with("tool_schema_sha256", s(kDigest.substr(0, 63) + "g")).map(), err(kHexText)},
      {kProvenance.with("tool_schema_sha256", ov::test::b(kDigest)).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {kProvenance.with("adapter_kind", s(std::string(1025, 'k'))).map(), err(kIdLength)},
      {kProvenance.with("adapter_kind", s("m cp")).map(), err(kIdAlphabet)},
      {kProvenance.with("server", s("")).with("tool", s("")).with("source_uri", s("")).map(),
       kProvenance.with("server", s("")).with("tool", s("")).with("source_uri", s("")).map()},
      {kProvenance.with("extra", "c0").map(),
       err("unknown field `extra`, expected one of `connector`, `adapter_kind`, `server`, `tool`, "
           "`tool_schema_sha256`, `source_uri`")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {"01", err("invalid type: integer `1`, expected struct SourceRecordProvenance")},
  };
  // Checks the provenance type on its own, apart from any record.
  ov::test::check(ig::t_source_record_provenance, cases);
}

// Two independent reorderings of the same fields must all write back in declaration order: by
// field-index keys and by reversed names.
TEST(SourceRecord, ReadsAndWritesInDeclarationOrder) {
  std::string by_index = "86";
  // Builds a six-entry fixmap keyed by indices 5 down to 0; "0" plus one digit is a valid positive
  // fixint hex only because k stays below 10.
  for (int k = 5; k >= 0; --k) by_index += "0" + std::to_string(k) + kRecord.items[k].second;
  // Serves as the canonical form whenever updated_at is nil or absent.
  const std::string five = kRecord.without("updated_at").map();
  // A four-element sequence reports length 5: updated_at at index 4 may be left out, so the first
  // missing required element is provenance at index 5. Three elements stop at payload, index 3.
  const Case cases[] = {
      {kRecord.map(), kRecord.map()},
      {kRecord.reversed().map(), kRecord.map()},
      {by_index, kRecord.map()},
      {kRecord.seq(), kRecord.map()},
      // updated_at: nil and missing are absent and left out; empty text stays.
      {kRecord.with("updated_at", "c0").map(), five},
      {five, five},
      {kRecord.with("updated_at", s("")).map(), kRecord.with("updated_at", s("")).map()},
      {"94" + kRecord.values(4), err("invalid length 5, expected struct SourceRecord with 6 elements")},
      {"95" + kRecord.values(5), err("invalid length 5, expected struct SourceRecord with 6 elements")},
      {"93" + kRecord.values(3), err("invalid length 3, expected struct SourceRecord with 6 elements")},
      {kRecord.seq().replace(0, 2, "97") + "c0", err("invalid length 7, expected 6 elements in sequence")},
      {m({s("payload"), "c0", s("payload"), "c0"}), err("duplicate field `payload`")},
      {kRecord.without("record_id").without("provenance").map(), err("missing field `record_id`")},
      {kRecord.without("payload").map(), err("missing field `payload`")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {kRecord.with("note", "c0").map(),
       err("unknown field `note`, expected one of `stream`, `record_id`, `mapping_reference`, `payload`, "
           "`updated_at`, `provenance`")},
      // The payload: nil is JSON null (refused later, not here), members in key order, kinds kept.
      {kRecord.with("payload", "c0").map(), kRecord.with("payload", "c0").map()},
      {kRecord.with("payload", m({s("b"), "01", s("a"), "cb3ff0000000000000"})).map(),
       kRecord.with("payload", m({s("a"), "cb3ff0000000000000", s("b"), "01"})).map()},
      {kRecord.with("payload", repeat("91", 65) + "01").map(), err("source JSON nesting limit exceeded")},
      {kRecord.with("payload", m({s("k"), ov::test::b("x")})).map(),
       err("invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys")},
      // The stream is a resource id; the free texts are any text.
      {kRecord.with("stream", s(kRid1024)).map(), kRecord.with("stream", s(kRid1024)).map()},
      {kRecord.with("stream", s(std::string(1025, 'a'))).map(), err(kIdLength)},
      {kRecord.with("stream", s("")).map(), err(kIdLength)},
      {kRecord.with("stream", s("a b")).map(), err(kIdAlphabet)},
      {kRecord.with("mapping_reference", s("")).with("record_id", s("")).map(),
       kRecord.with("mapping_reference", s("")).with("record_id", s("")).map()},
      {kRecord.with("provenance", "c0").map(), err("invalid type: unit value, expected struct SourceRecordProvenance")},
  };
  // Checks the single record type; the list bound is tested separately below.
  ov::test::check(ig::t_source_record, cases);
}

// Bounds the records list at 1024 elements, with the count checked before any element is read.
TEST(SourceRecord, ListIsBoundedBeforeItsElements) {
  // Reused as every element of the 1024-record list, so only the count varies.
  const std::string one = kRecord.map();
  // dc0400 is an array16 header for exactly 1024 elements and is accepted; dc0401 announces 1025.
  const Case cases[] = {
      {"90", "90"},
      {a({one, one}), a({one, one})},
      {m({}), err("invalid type: map, expected an array containing at most 1024 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 1024 items")},
      {"dc0400" + repeat(one, 1024), "dc0400" + repeat(one, 1024)},
      // 1025 elements, the first malformed: refused on the count.
      {"dc0401" + s("bad") + repeat(one, 1024), err("collection exceeds 1024 items")},
  };
  // Checks the records list type, not the single record.
  ov::test::check(ig::t_source_records, cases);
}

// The same reordering checks as for records, but with ascending index keys.
TEST(SourceRelationship, PropertiesAreOptionalJson) {
  std::string by_index = "85";
  // Builds a five-entry fixmap (85) keyed by indices 0 to 4, in ascending order this time.
  for (int k = 0; k < 5; ++k) by_index += "0" + std::to_string(k) + kRelationship.items[k].second;
  // Canonical form when properties is nil or absent.
  const std::string four = kRelationship.without("properties").map();
  // Properties accepts any JSON value except nil, so false (c2) and an empty array are kept as
  // written. A three-element sequence reports length 4 because properties at index 3 may be left
  // out, and the first missing required element is provenance.
  const Case cases[] = {
      {kRelationship.map(), kRelationship.map()},
      {kRelationship.reversed().map(), kRelationship.map()},
      {by_index, kRelationship.map()},
      {kRelationship.seq(), kRelationship.map()},
      {kRelationship.with("properties", "c0").map(), four},
      {four, four},
      {kRelationship.with("properties", "c2").map(), kRelationship.with("properties", "c2").map()},
      {kRelationship.with("properties", "90").map(), kRelationship.with("properties", "90").map()},
      {kRelationship.with("properties", m({s("b"), "01", s("a"), "02"})).map(),
       kRelationship.with("properties", m({s("a"), "02", s("b"), "01"})).map()},
      {kRelationship.with("properties", m({s("a"), "01", s("a"), "01"})).map(), err("duplicate MessagePack map key")},
      {"93" + kRelationship.values(3), err("invalid length 4, expected struct SourceRelationship with 5 elements")},
      {"94" + kRelationship.values(4), err("invalid length 4, expected struct SourceRelationship with 5 elements")},
      {"92" + kRelationship.values(2), err("invalid length 2, expected struct SourceRelationship with 5 elements")},
      {kRelationship.seq().replace(0, 2, "96") + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {m({s("source"), kEntity.map(), s("source"), kEntity.map()}), err("duplicate field `source`")},
      {kRelationship.without("target").without("provenance").map(), err("missing field `target`")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kRelationship.with("kind", "c0").map(),
       err("unknown field `kind`, expected one of `source`, `target`, `relation_reference`, `properties`, "
           "`provenance`")},
      {kRelationship.with("target", a({s("orders")})).map(),
       err("invalid length 1, expected struct SourceEntityRef with 2 elements")},
      {"c3", err("invalid type: boolean `true`, expected struct SourceRelationship")},
  };
  // Checks single relationships; the list bound follows.
  ov::test::check(ig::t_source_relationship, cases);
  // Reused for every element of the 4096-element list.
  const std::string one = kRelationship.map();
  // An array32 header for 4096 elements (dd00001000) comes back as the shorter array16 header
  // dc1000, so the canonical writer picks the smallest length form. The 4097 case holds nil
  // elements and still fails on its count.
  const Case lists[] = {
      {"90", "90"},
      {"dd00001000" + repeat(one, 4096), "dc1000" + repeat(one, 4096)},
      {"dc1001" + s("bad") + repeat("c0", 4096), err("collection exceeds 4096 items")},
      {one, err("invalid type: map, expected an array containing at most 4096 items")},
  };
  // The relationships list allows four times as many elements as records or withdrawals.
  ov::test::check(ig::t_source_relationships, lists);
}

// The reason is free text, so an empty reason is accepted; the entity inside must be a valid
// entity reference.
TEST(SourceWithdrawal, EntityAndReason) {
  const std::string one = kWithdrawal.map();
  const Case cases[] = {
      {one, one},
      {kWithdrawal.reversed().map(), one},
      {kWithdrawal.seq(), one},
      {kWithdrawal.with("note", s("x")).map(), err("unknown field `note`, expected `entity` or `reason`")},
      {a({kEntity.map()}), err("invalid length 1, expected struct SourceWithdrawal with 2 elements")},
      {a({kEntity.map(), s("gone"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {kWithdrawal.without("entity").without("reason").map(), err("missing field `entity`")},
      {kWithdrawal.without("reason").map(), err("missing field `reason`")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {kWithdrawal.with("reason", s("")).map(), kWithdrawal.with("reason", s("")).map()},
      {s("x"), err("invalid type: string \"x\", expected struct SourceWithdrawal")},
  };
  // Checks a single withdrawal before the list bound.
  ov::test::check(ig::t_source_withdrawal, cases);
  // Withdrawals share the 1024 bound of records; 1025 nils fail on the count alone.
  const Case lists[] = {
      {"dc0400" + repeat(one, 1024), "dc0400" + repeat(one, 1024)},
      {"dc0401" + repeat("c0", 1025), err("collection exceeds 1024 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 1024 items")},
  };
  // Checks the withdrawals list type.
  ov::test::check(ig::t_source_withdrawals, lists);
}

// ---- the batch

TEST(SourceIngestionBatch, LeftOutFieldsAndOptionalValues) {
  // Starts from a batch that every ingestion rule accepts and varies one field per case.
  const Entries full = batch();
  // Empty lists with nil optionals are what a batch that omits those five fields reads back as;
  // all ten fields are always written.
  const Entries bare = full.with("relationships", "90").with("withdrawals", "90");
  // In sequence form only the trailing withdrawals may be left out: nine elements are accepted,
  // but eight fail at index 8. The three optional values must be present there, even as nil, and a
  // four-element sequence reports 5 because relationships at index 4 may be omitted.
  const Case cases[] = {
      {full.map(), full.map()},
      {full.reversed().map(), full.map()},
      {full.seq(), full.map()},
      // Left out: empty lists; the three optional values written as nil.
      {bare.without("relationships").without("withdrawals").without("expected_previous_checkpoint")
           .without("authoritative_live_ids").without("empty_authoritative_approval").map(),
       bare.map()},
      {"99" + bare.values(9), bare.map()},
      {"94" + full.values(4), err("invalid length 5, expected struct SourceIngestionBatch with 10 elements")},
      {"98" + full.values(8), err("invalid length 8, expected struct SourceIngestionBatch with 10 elements")},
      {"96" + full.values(6), err("invalid length 6, expected struct SourceIngestionBatch with 10 elements")},
      {"90", err("invalid length 0, expected struct SourceIngestionBatch with 10 elements")},
      {"9b" + full.values(10) + "c0", err("invalid length 11, expected 10 elements in sequence")},
      {full.without("provider_checkpoint").map(), err("missing field `provider_checkpoint`")},
      {full.without("mode").without("records").map(), err("missing field `mode`")},
      {full.with("provider_checkpoint", "c0").map(), err("invalid type: unit value, expected struct SourceCheckpoint")},
      {full.with("relationships", "c0").map(), err("invalid type: unit value, expected an array containing at most 4096 items")},
      {full.with("withdrawals", "c0").map(), err("invalid type: unit value, expected an array containing at most 1024 items")},
      {full.with("Mode", s("full")).map(),
       err("unknown field `Mode`, expected one of `connector`, `mode`, `strict_schema`, `records`, `relationships`, "
           "`provider_checkpoint`, `expected_previous_checkpoint`, `authoritative_live_ids`, "
           "`empty_authoritative_approval`, `withdrawals`")},
      {m({"0a", "c0"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {m({s("mode"), s("full"), s("mode"), s("full")}), err("duplicate field `mode`")},
      {full.with("strict_schema", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {s("batch"), err("invalid type: string \"batch\", expected struct SourceIngestionBatch")},
      // Present optional values; an empty live list is not an absent one.
      {full.with("expected_previous_checkpoint", kCheckpoint.seq()).with("authoritative_live_ids", "90")
           .with("empty_authoritative_approval", s("ok")).map(),
       full.with("expected_previous_checkpoint", kCheckpoint.map()).with("authoritative_live_ids", "90")
           .with("empty_authoritative_approval", s("ok")).map()},
      {full.with("authoritative_live_ids", a({kEntity.seq(), kEntity2.map()})).map(),
       full.with("authoritative_live_ids", a({kEntity.map(), kEntity2.map()})).map()},
      {full.with("authoritative_live_ids", "dc4000" + repeat(kEntity.map(), 16384)).map(),
       full.with("authoritative_live_ids", "dc4000" + repeat(kEntity.map(), 16384)).map()},
      {full.with("authoritative_live_ids", "dc4001" + repeat("c0", 16385)).map(), err("collection exceeds 16384 items")},
      {full.with("authoritative_live_ids", kEntity.map()).map(),
       err("invalid type: map, expected an array containing at most 16384 items")},
      {full.with("empty_authoritative_approval", "c4" "01" "ff").map(), err("invalid value: byte array, expected a string")},
      {full.with("empty_authoritative_approval", "00").map(), err("invalid type: integer `0`, expected a string")},
      {full.with("empty_authoritative_approval", "c4" "02" "6f6b").map(),
       full.with("empty_authoritative_approval", s("ok")).map()},
      // The connector is a resource id.
      {full.with("connector", s("")).map(), err(kIdLength)},
      {full.with("connector", s(std::string(1025, 'c'))).map(), err(kIdLength)},
      {full.with("connector", s(kRid1024)).map(), full.with("connector", s(kRid1024)).map()},
      {full.with("connector", s("c r m")).map(), err(kIdAlphabet)},
      {full.with("connector", ov::test::b("crm")).map(),
       err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
  };
  // Reads the batch record type directly, so only the shape is tested here and not the later
  // ingestion rules.
  ov::test::check(t_batch_as_read, cases);
}

// Mode is an enum of three unit variants; whichever form it is read in, it is written back as the
// plain variant name.
TEST(SourceIngestionBatch, ModeIsWrittenAsItsName) {
  const Entries full = batch();
  // Every accepted spelling of delta must write back to this map.
  const std::string delta = full.map();
  // A one-key map whose value is nil or an empty map selects a variant by name, by bin name or by
  // index; index 1 is delta in the order full, delta, reconcile. Any other value, more than one
  // key, an index of 3 or a case-changed name is refused.
  const Case cases[] = {
      {full.with("mode", m({s("delta"), "c0"})).map(), delta},
      {full.with("mode", m({s("delta"), "80"})).map(), delta},
      {full.with("mode", m({"01", "c0"})).map(), delta},
      {full.with("mode", m({ov::test::b("delta"), "c0"})).map(), delta},
      {full.with("mode", s("full")).map(), full.with("mode", s("full")).map()},
      {full.with("mode", s("reconcile")).map(), full.with("mode", s("reconcile")).map()},
      {full.with("mode", m({s("delta"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {full.with("mode", "80").map(), err("invalid value: map, expected map with a single key")},
      {full.with("mode", m({s("delta"), "c0", s("full"), "c0"})).map(),
       err("invalid value: map, expected map with a single key")},
      {full.with("mode", m({"03", "c0"})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {full.with("mode", m({"c2", "c0"})).map(), err("invalid type: boolean `false`, expected variant identifier")},
      {full.with("mode", s("Full")).map(), err("unknown variant `Full`, expected one of `full`, `delta`, `reconcile`")},
      {full.with("mode", "00").map(), err("invalid type: integer `0`, expected string or map")},
      {full.with("mode", ov::test::b("full")).map(), err("invalid type: byte array, expected string or map")},
  };
  // Runs against the read-time batch type, as the previous test does.
  ov::test::check(t_batch_as_read, cases);
}

// ---- the operations

TEST(SourceIngestParams, RequestHoldsTheBatch) {
  // The reference batch for the method-level checks.
  const Entries full = batch();
  // The canonical form every accepted params spelling below must write back to.
  const std::string canonical = ingest(full.map());
  // The canonical body begins with method, then params as a one-entry map keyed "request" (a7
  // covers seven bytes), whose value is a ten-entry map (8a) that starts with connector.
  const std::string body_head = "82" + s("method") + s("SourceIngest") + "a6" + ov::test::compact_hex("params") + "81a7" +
                                ov::test::compact_hex("request") + "8aa9" + ov::test::compact_hex("connector");
  // Checks only the prefix, which pins key order and the request wrapper without restating the
  // whole batch.
  EXPECT_EQ(canonical.substr(0, body_head.size()), body_head);
  // The request may be keyed by index 0 or by a bin name, and may hold a sequence-form batch, but
  // params itself must be a map, not a sequence or nil.
  const Case cases[] = {
      {canonical, canonical},
      {method_body("SourceIngest", m({"00", full.seq()})), canonical},
      {method_body("SourceIngest", m({ov::test::b("request"), full.map()})), canonical},
      {method_body("SourceIngest", a({full.map()})),
       err("invalid type: sequence, expected struct variant Method::SourceIngest")},
      {method_body("SourceIngest", "c0"), err("invalid type: unit value, expected struct variant Method::SourceIngest")},
      {method_body("SourceIngest", "80"), err("missing field `request`")},
      {method_body("SourceIngest", m({s("request"), full.map(), s("request"), full.map()})),
       err("duplicate field `request`")},
      {method_body("SourceIngest", m({s("batch"), full.map()})), err("unknown field `batch`, expected `request`")},
      {method_body("SourceIngest", m({"01", full.map()})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      // The request's own failure comes first when it precedes a bad key.
      {method_body("SourceIngest", m({s("request"), full.without("mode").map(), s("batch"), "c0"})),
       err("missing field `mode`")},
  };
  // Runs through the top-level method type, so the wrapping and the variant dispatch are tested
  // along with the batch.
  ov::test::check(ov::protocol::t_method, cases);
}

// Both params are resource ids, and both are required.
TEST(SourceIngestStatusParams, ConnectorAndStream) {
  // Key order in the input is reversed in the first case below and must not change this output.
  const std::string canonical = status(m({s("connector"), s("crm"), s("stream"), s("orders")}));
  // Spells out the whole canonical body: a two-entry params map (82) with connector first and
  // stream second, where a3 heads the three bytes of crm.
  EXPECT_EQ(canonical, "82" + s("method") + s("SourceIngestStatus") + "a6" + ov::test::compact_hex("params") + "82a9" +
                           ov::test::compact_hex("connector") + "a3" + ov::test::compact_hex("crm") + "a6" +
                           ov::test::compact_hex("stream") + "a6" + ov::test::compact_hex("orders"));
  // As with SourceIngest, sequence params are refused; a nil key fails as a field identifier
  // before its value is read, and the non-ASCII stream, c3a9, fails on the alphabet rather than
  // the length.
  const Case cases[] = {
      {status(m({s("stream"), s("orders"), s("connector"), s("crm")})), canonical},
      {status(m({"00", s("crm"), "01", s("orders")})), canonical},
      {status(m({ov::test::b("connector"), s("crm"), ov::test::b("stream"), s("orders")})), canonical},
      {status(a({s("crm"), s("orders")})), err("invalid type: sequence, expected struct variant Method::SourceIngestStatus")},
      {status(m({s("connector"), s("crm"), s("stream"), s("orders"), s("limit"), "01"})),
       err("unknown field `limit`, expected `connector` or `stream`")},
      {status(m({"02", s("x")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {status(m({"c0", s("x")})), err("invalid type: unit value, expected field identifier")},
      {status(m({s("connector"), s("crm"), s("connector"), s("crm")})), err("duplicate field `connector`")},
      {status(m({s("connector"), s(std::string(1025, 'c')), s("stream"), s("orders")})), err(kIdLength)},
      {status(m({s("connector"), s("crm"), s("stream"), s("\xc3\xa9")})), err(kIdAlphabet)},
      {status(m({s("connector"), "01"})),
       err("invalid type: integer `1`, expected a canonical resource id containing at most 1024 bytes")},
      {status(m({s("connector"), s("crm")})), err("missing field `stream`")},
      {status("80"), err("missing field `connector`")},
  };
  // Checked through the full method type, as the ingest params are.
  ov::test::check(ov::protocol::t_method, cases);
}

}  // namespace
