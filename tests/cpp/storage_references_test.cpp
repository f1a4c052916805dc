// Blob references of change envelopes, held blob references of policy records
// and the written form of index tombstones: the forms each accepts, the
// refusals of their digests, encodings and counts, and the one form each is
// written in.
#include <gtest/gtest.h>

#include <string>

#include "protocol/retrieval/retrieval.hpp"
#include "protocol/storage/blob_reference.hpp"
#include "protocol/storage/held_blob_ref.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace st = ov::protocol::storage;

// ---- blob references

const std::string kExample =
    "86a7626c6f625f6964a26231a96f7065726174696f6ea6757073657274b0646967657374"
    "5f616c676f726974686da6736861323536a6646967657374a26162aa6d656469615f7479"
    "7065aa746578742f706c61696ea66c656e67746805";
// The six entries of one blob reference in field order. Each case builds its variant from these by
// dropping, replacing, re-keying or reordering entries. Every accepted form is expected to be
// written as kExample.
const Entries kRef{{
    {"blob_id", s("b1")},
    {"operation", s("upsert")},
    {"digest_algorithm", s("sha256")},
    {"digest", s("ab")},
    {"media_type", s("text/plain")},
    {"length", "05"},
}};

// The map by name, the map by field position, the reversed map and the bare sequence are all
// expected to write back as kExample, so the order and kind of keys on input leave no trace in the
// output.
TEST(StorageBlobReference, FormsOfOneReference) {
  // In the two header(true, 7) cases, substr(2) cuts the two hex digits of the six-entry map's own
  // header so a seven-entry header can lead. The appended seventh key, given by an unused position
  // or as unknown bin, vanishes from the written form along with its value.
  check(st::t_blob_reference, {
      {kRef.map(), kExample},
      {kRef.by_index(), kExample},
      {kRef.reversed().map(), kExample},
      {kRef.seq(), kExample},
      {kRef.keyed("blob_id", "c407626c6f625f6964"), kExample},  // a name given as bin
      // Keys that name no field, by name or position, are dropped with their values.
      {kRef.with("note", m({s("x"), "90"})).map(), kExample},
      {header(true, 7) + kRef.map().substr(2) + "cf0000000000000006" + "c0", kExample},
      {header(true, 7) + kRef.map().substr(2) + "c403ff6e6f" + "c3", kExample},
      // The operation by its one-entry map, name or position, nil or empty content.
      {kRef.with("operation", m({s("delete"), "c0"})).map(), kRef.with("operation", s("delete")).map()},
      {kRef.with("operation", m({"01", "80"})).map(), kRef.with("operation", s("delete")).map()},
      // The digest is opaque text; the length takes the whole unsigned range.
      {kRef.with("digest", "a0").with("length", "cfffffffffffffffff").map(),
       kRef.with("digest", "a0").with("length", "cfffffffffffffffff").map()},
      {kRef.with("digest", s("NOT HEX!")).with("length", "d100ff").map(),
       kRef.with("digest", s("NOT HEX!")).with("length", "ccff").map()},
  });
}

// Missing fields are reported one at a time: with both length and blob_id dropped, only blob_id is
// named, as it comes first in field order. The duplicate case appends operation again under its
// position 1, so a name and a position for the same field count as a repeat.
TEST(StorageBlobReference, Refusals) {
  // Position 3 (digest) is refused as a field identifier in two wider integer encodings, as are
  // negative and nil keys. A sequence one short names the struct and its six elements, while one
  // too long reports only the expected count.
  check(st::t_blob_reference, {
      {kRef.without("media_type").map(), err("missing field `media_type`")},
      {kRef.without("length").without("blob_id").map(), err("missing field `blob_id`")},
      {header(true, 7) + kRef.map().substr(2) + "01" + s("upsert"), err("duplicate field `operation`")},
      {kRef.keyed("digest", "cd0003"), err("invalid type: integer `3`, expected field identifier")},
      {kRef.keyed("digest", "ce00000003"), err("invalid type: integer `3`, expected field identifier")},
      {kRef.keyed("digest", "ff"), err("invalid type: integer `-1`, expected field identifier")},
      {kRef.keyed("digest", "c0"), err("invalid type: unit value, expected field identifier")},
      {kRef.with("operation", s("merge")).map(), err("unknown variant `merge`, expected `upsert` or `delete`")},
      {kRef.with("operation", m({"02", "c0"})).map(), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {kRef.with("length", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kRef.with("length", s("5")).map(), err("invalid type: string \"5\", expected u64")},
      {kRef.with("digest", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kRef.with("digest", "05").map(), err("invalid type: integer `5`, expected a string")},
      {header(false, 5) + kRef.values(5), err("invalid length 5, expected struct BlobReference with 6 elements")},
      {kRef.seq_plus("c0", 1), err("invalid length 7, expected 6 elements in sequence")},
      {s("b1"), err("invalid type: string \"b1\", expected struct BlobReference")},
  });
}

// Each list element is read by the blob reference rules, so a sequence element comes back as
// kExample and a map element keeps its own map form. A map or nil in place of the list is refused.
TEST(StorageBlobReference, Lists) {
  // The last two cases show the read stopping at the first bad element: the nil element is
  // reported and the later integer never is. One element missing digest fails the whole list.
  check(st::t_blob_reference_list, {
      {"90", "90"},
      {a({kRef.seq(), kRef.with("blob_id", s("b2")).map()}), a({kExample, kRef.with("blob_id", s("b2")).map()})},
      {"dc0001" + kRef.map(), a({kExample})},
      {m({}), err("invalid type: map, expected a sequence")},
      {"c0", err("invalid type: unit value, expected a sequence")},
      // The first failing element ends the read.
      {a({kRef.map(), "c0", "05"}), err("invalid type: unit value, expected struct BlobReference")},
      {a({kRef.map(), kRef.without("digest").map()}), err("missing field `digest`")},
  });
}

// ---- held blob references

const std::string kDigestText = std::string(60, 'a') + "0f9e";
// kDigestText is 60 'a' plus four more lowercase hex characters, 64 in all, which meets the
// exactly-64-lowercase-hex rule enforced by the refusals below.
const Entries kHeld{{
    {"digest", "d940" + ov::test::compact_hex(kDigestText)},
    {"length", "cd0100"},
    {"encoding", s("u32_le")},
    {"elements", "40"},
}};

// The EXPECT_EQ pins the map form to a literal, so every check case that uses written as its
// expected output rests on known bytes.
TEST(StorageHeldBlobRef, WorkedExampleAndForms) {
  const std::string written = kHeld.map();
  EXPECT_EQ(written, "84a6646967657374d940" + ov::test::compact_hex(kDigestText) +
                         "a66c656e677468cd0100a8656e636f64696e67a67533325f6c65a8656c656d656e747340");
  // Encoding variants run u32_le, f32_le, u8_mask, bytes, as in the unknown-variant message below.
  // So index 2 writes u8_mask, index 1 in a wide encoding writes f32_le, and a one-entry map with
  // nil or empty content writes the bare name. The elements key is accepted here by position in a
  // wide encoding that the refusals turn down in another width.
  check(st::t_held_blob_ref, {
      {written, written},
      {kHeld.keyed("elements", "cf0000000000000003"), written},
      // The count, the length and the encoding are tied to nothing.
      {kHeld.with("length", "00").with("encoding", s("bytes")).with("elements", "cd03e8").map(),
       kHeld.with("length", "00").with("encoding", s("bytes")).with("elements", "cd03e8").map()},
      {kHeld.with("length", "cfffffffffffffffff").with("elements", "ceffffffff").map(),
       kHeld.with("length", "cfffffffffffffffff").with("elements", "ceffffffff").map()},
      {kHeld.with("encoding", m({s("u8_mask"), "c0"})).map(), kHeld.with("encoding", s("u8_mask")).map()},
      {kHeld.with("encoding", m({"c40775385f6d61736b", "80"})).map(), kHeld.with("encoding", s("u8_mask")).map()},
      {kHeld.with("encoding", m({"02", "c0"})).map(), kHeld.with("encoding", s("u8_mask")).map()},
      {kHeld.with("encoding", m({"cf0000000000000001", "c0"})).map(), kHeld.with("encoding", s("f32_le")).map()},
      // The sequence of its values, the count last and optional.
      {kHeld.seq(), written},
      {header(false, 3) + kHeld.values(3), kHeld.with("elements", "00").map()},
  });
}

// Digests given as text fail with bad_digest if one character is uppercase or not hex, if the
// length is 63 or 65, or if the text is empty. Bytes and nil fail as wrong types instead. Unlike
// blob references, an unknown key such as note is refused, though a bad digest beside it is
// reported first.
TEST(StorageHeldBlobRef, Refusals) {
  const std::string bad_digest = "value must be exactly 32 bytes encoded as lowercase hex";
  // An encoding's content must be nil and its map must hold exactly one key. A bare integer or bin
  // is refused, so an index is taken only as a map key. Positions run 0 to 3 for the four fields
  // and the four variants. Elements must fit in 32 bits, so 4294967296 is refused.
  check(st::t_held_blob_ref, {
      {kHeld.with("digest", s(std::string(63, 'a') + "A")).map(), err(bad_digest)},
      {kHeld.with("digest", s(std::string(63, 'a'))).map(), err(bad_digest)},
      {kHeld.with("digest", s(std::string(65, 'a'))).map(), err(bad_digest)},
      {kHeld.with("digest", s(std::string(63, 'a') + "g")).map(), err(bad_digest)},
      {kHeld.with("digest", "a0").map(), err(bad_digest)},
      {kHeld.with("digest", "c440" + ov::test::compact_hex(kDigestText)).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {kHeld.with("digest", "c0").map(), err("invalid type: unit value, expected exactly 64 lowercase hexadecimal characters")},
      {kHeld.with("encoding", m({s("u8_mask"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kHeld.with("encoding", m({s("u8_mask"), "c0", s("bytes"), "c0"})).map(),
       err("invalid value: map, expected map with a single key")},
      {kHeld.with("encoding", "80").map(), err("invalid value: map, expected map with a single key")},
      {kHeld.with("encoding", "02").map(), err("invalid type: integer `2`, expected string or map")},
      {kHeld.with("encoding", "c40775385f6d61736b").map(), err("invalid type: byte array, expected string or map")},
      {kHeld.with("encoding", "c0").map(), err("invalid type: unit value, expected string or map")},
      {kHeld.with("encoding", m({"cd0002", "c0"})).map(), err("invalid type: integer `2`, expected variant identifier")},
      {kHeld.with("encoding", m({"04", "c0"})).map(), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {kHeld.with("elements", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kHeld.with("elements", "c0").map(), err("invalid type: unit value, expected u32")},
      {kHeld.with("length", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kHeld.without("encoding").without("length").map(), err("missing field `length`")},
      {kHeld.keyed("elements", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kHeld.keyed("elements", "cd0003"), err("invalid type: integer `3`, expected field identifier")},
      {kHeld.with("digest", s("x")).with("note", "c0").map(), err(bad_digest)},  // the first error wins
      {kHeld.with("note", "c0").map(),
       err("unknown field `note`, expected one of `digest`, `length`, `encoding`, `elements`")},
      {"05", err("invalid type: integer `5`, expected struct HeldBlobRef")},
      {header(false, 2) + kHeld.values(2), err("invalid length 2, expected struct HeldBlobRef with 4 elements")},
      {kHeld.seq_plus("c0", 1), err("invalid length 5, expected 4 elements in sequence")},
      {kHeld.with("elements", "c0").seq(), err("invalid type: unit value, expected u32")},
      {kHeld.with("encoding", s("U32_le")).map(),
       err("unknown variant `U32_le`, expected one of `u32_le`, `f32_le`, `u8_mask`, `bytes`")},
  });
}

// ---- index tombstones

TEST(StorageIndexTombstone, WrittenForm) {
  // The one written form of a tombstone: ref_name, path, prior_blob_digest and successor_path as a
  // map in that order, with an absent successor written as nil.
  const std::string written =
      "84a87265665f6e616d65a46d61696ea470617468a5612e747874b1707269"
      "6f725f626c6f625f646967657374a26431ae737563636573736f725f7061"
      "7468c0";
  // A four-value sequence and a map listing the fields in reverse both come out as written, so
  // input field order carries no meaning. In the third case, bytes given for the prior digest are
  // written back as text.
  check(ov::protocol::retrieval::t_index_tombstone, {
      {a({s("main"), s("a.txt"), s("d1"), "c0"}), written},
      {m({s("successor_path"), "c0", s("prior_blob_digest"), s("d1"), s("path"), s("a.txt"), s("ref_name"), s("main")}),
       written},
      // The prior digest is text, never bytes; a successor is written as its path.
      {a({s("main"), s("a.txt"), "c4026431", s("b.txt")}),
       m({s("ref_name"), s("main"), s("path"), s("a.txt"), s("prior_blob_digest"), s("d1"), s("successor_path"),
          s("b.txt")})},
  });
}

}  // namespace
