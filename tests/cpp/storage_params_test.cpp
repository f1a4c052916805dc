// The storage operations read and written as request bodies: key-value
// requests, chunked blob transfer, SQLite file import and export, user-defined
// functions; and the blob references other records carry. Each case is the
// canonical body for an input, or the refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "protocol/method.hpp"
#include "protocol/storage/blob_reference.hpp"
#include "protocol/storage/held_blob_ref.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Each roundtrip test cuts a written body with find at the first occurrence of these bytes and
// compares only what follows, so it relies on this key not appearing earlier in the body.
const std::string kParams = "a6706172616d73";  // the key "params"

// Checks each body read as a request operation (canonical output read again gives the same bytes).
void bodies(std::initializer_list<Case> cases) { check(ov::protocol::t_method, cases); }

// The body of `name` with `params` hex.
std::string op(const std::string& name, const std::string& params) { return method_body(name, params); }

// ---- key-value

const Entries kPut{{{"namespace", s("ns")}, {"key", s("k")}, {"value", b("v")}}};
// Baseline scan request; the cases below derive variants through with and without, so each one
// differs from this valid body in a single field.
const Entries kScan{{{"namespace", s("ns")}, {"prefix", s("p")}, {"limit", "0a"}}};
// Both compare fields are nil here because that is what a CAS with only namespace and key is
// written as: the first KvCas case below reads such a body and expects exactly kCas.map().
const Entries kCas{{{"namespace", s("ns")}, {"key", s("k")}, {"expected", "c0"}, {"new", "c0"}}};

// Each Case pairs an input body with the canonical output it must be written as. The first KvGet
// case shows field order being normalised: key-before-namespace input comes back as namespace then
// key. The KvDelete case names its fields by index instead of by name, one of them in a wider
// integer form than needed, and is still written with the names.
TEST(StorageKv, CanonicalBodies) {
  // The canonical params for both KvGet and KvDelete, namespace first then key, which is the order
  // every output here uses.
  const std::string key = m({s("namespace"), s("ns"), s("key"), s("k")});
  // Each value form is traced through one case. A str value is written as bin with the same UTF-8
  // bytes. An array of small integers becomes bin with one byte per element. An empty array or
  // empty str becomes an empty bin. A prefix may be empty. A limit sent in a wide form is written
  // in its smallest form, while the maximum unsigned value keeps its nine-byte form because
  // nothing shorter holds it.
  bodies({
      {op("KvGet", m({s("key"), s("k"), s("namespace"), s("ns")})), op("KvGet", key)},
      {op("KvDelete", m({"01", s("k"), "cf0000000000000000", s("ns")})), op("KvDelete", key)},
      {op("KvGet", m({"c4036b6579", s("k"), s("namespace"), s("ns")})), op("KvGet", key)},  // "key" as bin
      // The value is bytes from a bin, a str or an array of u8, written as bin.
      {op("KvPut", kPut.map()), op("KvPut", kPut.map())},
      {op("KvPut", kPut.with("value", s("hé")).map()), op("KvPut", kPut.with("value", "c40368c3a9").map())},
      {op("KvPut", kPut.with("value", "9301cc02d000").map()), op("KvPut", kPut.with("value", "c403010200").map())},
      {op("KvPut", kPut.with("value", "90").map()), op("KvPut", kPut.with("value", "c400").map())},
      {op("KvPut", kPut.with("value", "a0").map()), op("KvPut", kPut.with("value", "c400").map())},
      // The prefix may be empty; the limit takes the whole unsigned range, in its smallest form.
      {op("KvScan", kScan.with("prefix", "a0").with("limit", "d30000000000000000").map()),
       op("KvScan", kScan.with("prefix", "a0").with("limit", "00").map())},
      {op("KvScan", kScan.with("limit", "cfffffffffffffffff").map()),
       op("KvScan", kScan.with("limit", "cfffffffffffffffff").map())},
      {op("KvScan", kScan.with("limit", "cd0100").map()), op("KvScan", kScan.with("limit", "cd0100").map())},
      // An absent or nil value to compare or set is none, written as nil; an empty one stays empty.
      {op("KvCas", m({s("namespace"), s("ns"), s("key"), s("k")})), op("KvCas", kCas.map())},
      {op("KvCas", kCas.reversed().map()), op("KvCas", kCas.map())},
      {op("KvCas", kCas.without("new").with("expected", "c400").map()),
       op("KvCas", kCas.with("expected", "c400").map())},
      {op("KvCas", kCas.with("new", s("x")).with("expected", "90").map()),
       op("KvCas", kCas.with("expected", "c400").with("new", b("x")).map())},
  });
}

// Each case pairs an input with err(text), and the text must match exactly. The index bound in
// "field index 0 <= i < N" is the field count of the struct: 2 for KvGet and KvDelete, 4 for
// KvCas. A bin field name with an invalid UTF-8 byte is reported with the replacement character
// rather than refused as a non-string.
TEST(StorageKv, Refusals) {
  // The positional sequence form is refused for every key-value operation, even when the element
  // count matches the field count, as with the two-element KvGet. A value array holding 256, -1 or
  // nil fails on the element, while a bare nil or integer fails as not being a byte array.
  bodies({
      {op("KvGet", m({s("namespace"), s("ns"), "02", s("k")})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op("KvDelete", m({s("namespace"), s("ns"), s("key"), s("k"), s("value"), b("v")})),
       err("unknown field `value`, expected `namespace` or `key`")},
      {op("KvGet", m({"c4026bff", s("k")})), err("unknown field `k\xEF\xBF\xBD`, expected `namespace` or `key`")},
      {op("KvGet", m({"cd0001", s("k")})), err("invalid type: integer `1`, expected field identifier")},
      {op("KvGet", m({s("key"), s("k")})), err("missing field `namespace`")},
      {op("KvGet", m({s("key"), s("k"), "01", s("k")})), err("duplicate field `key`")},
      {op("KvGet", m({s("namespace"), "c0", s("key"), s("k")})), err("invalid type: unit value, expected a string")},
      {op("KvGet", "92" + s("ns") + s("k")), err("invalid type: sequence, expected struct variant Method::KvGet")},
      {op("KvPut", "90"), err("invalid type: sequence, expected struct variant Method::KvPut")},
      {op("KvDelete", "c0"), err("invalid type: unit value, expected struct variant Method::KvDelete")},
      {op("KvScan", "91c0"), err("invalid type: sequence, expected struct variant Method::KvScan")},
      {op("KvCas", "9400000000"), err("invalid type: sequence, expected struct variant Method::KvCas")},
      {op("KvPut", kPut.with("extra", "c0").map()),
       err("unknown field `extra`, expected one of `namespace`, `key`, `value`")},
      {op("KvPut", kPut.with("value", "91cd0100").map()), err("invalid value: integer `256`, expected u8")},
      {op("KvPut", kPut.with("value", "91ff").map()), err("invalid value: integer `-1`, expected u8")},
      {op("KvPut", kPut.with("value", "91c0").map()), err("invalid type: unit value, expected u8")},
      {op("KvPut", kPut.with("value", "c0").map()), err("invalid type: unit value, expected byte array")},
      {op("KvPut", kPut.with("value", "05").map()), err("invalid type: integer `5`, expected byte array")},
      {op("KvPut", kPut.without("value").map()), err("missing field `value`")},
      {op("KvScan", kScan.with("limit", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {op("KvScan", kScan.with("limit", "cb3ff0000000000000").map()),
       err("invalid type: floating point `1.0`, expected usize")},
      {op("KvScan", kScan.with("limit", "c0").map()), err("invalid type: unit value, expected usize")},
      {op("KvScan", kScan.without("limit").map()), err("missing field `limit`")},
      {op("KvScan", kScan.with("key", s("k")).map()),
       err("unknown field `key`, expected one of `namespace`, `prefix`, `limit`")},
      {op("KvCas", m({s("expected"), "c0", s("new"), "c0"})), err("missing field `namespace`")},
      {op("KvCas", kCas.with("new", "05").map()), err("invalid type: integer `5`, expected byte array")},
      {op("KvCas", m({"04", "c0"})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {op("KvCas", kCas.with("value", "c0").map()),
       err("unknown field `value`, expected one of `namespace`, `key`, `expected`, `new`")},
  });
}

// A get and a delete of one key differ only in the operation name.
TEST(StorageKv, GetAndDeleteShareTheirParams) {
  // Both operations take the same two-field params, so one input serves both.
  const std::string params = m({s("namespace"), s("a"), s("key"), s("b")});
  // Roundtripping writes the canonical body; comparing written output rather than input keeps
  // differences in input encoding from mattering.
  const std::string get = ov::test::roundtrip(ov::protocol::t_method, op("KvGet", params));
  const std::string del = ov::test::roundtrip(ov::protocol::t_method, op("KvDelete", params));
  // The suffix from the params key onward excludes the operation name only if the name is written
  // before params; this check depends on that order.
  EXPECT_EQ(get.substr(get.find(kParams)), del.substr(del.find(kParams)));
}

// ---- blob transfer

TEST(StorageBlob, WorkedExamples) {
  // Outputs here are spelled out as full bytes rather than built with m and s, which pins every
  // header. BlobBegin's empty input map does not stay empty: the written params carry one entry.
  // The last case is a complete body given directly rather than through op, and it must come back
  // byte for byte.
  bodies({
      {op("BlobBegin", "80"), op("BlobBegin", "81aa6368756e6b5f73697a6500")},
      {op("BlobChunkGet", m({s("cursor"), "07", s("idx"), "00"})), op("BlobChunkGet", "82a6637572736f7207a369647800")},
      {op("BlobChunkPut", m({s("cursor"), "01", s("data"), "93010203"})),
       op("BlobChunkPut", "82a6637572736f7201a464617461c403010203")},
      {op("BlobRef", m({s("digest"), s("x")})), op("BlobRef", "81a6646967657374a178")},
      {"81a66d6574686f64a6426c6f624763", "81a66d6574686f64a6426c6f624763"},
  });
}

// Cursor values sent in a wider integer form shrink to their smallest form. Values at the top of
// the u32 or u64 range keep their wide form.
TEST(StorageBlob, CanonicalBodies) {
  // Builds single-field params for the operations whose only field is cursor.
  const auto cursor = [](const std::string& v) { return m({s("cursor"), v}); };
  // Builds single-field params for the operations whose only field is digest.
  const auto digest = [](const std::string& v) { return m({s("digest"), v}); };
  // Field indexes "00" and "01" are written as the field names. BlobChunkGet output always puts
  // cursor before idx, whatever the input order. Data from a str or an array of bytes is written
  // as bin. A digest arriving as bin is written as a str.
  bodies({
      {op("BlobBegin", m({s("chunk_size"), "ceffffffff"})), op("BlobBegin", m({s("chunk_size"), "ceffffffff"}))},
      {op("BlobBegin", m({"00", "cd1000"})), op("BlobBegin", m({s("chunk_size"), "cd1000"}))},
      {op("BlobCommit", cursor("cd0007")), op("BlobCommit", cursor("07"))},
      {op("BlobFetchEnd", cursor("cfffffffffffffffff")), op("BlobFetchEnd", cursor("cfffffffffffffffff"))},
      {op("BlobChunkGet", m({"01", "00", "00", "07"})), op("BlobChunkGet", m({s("cursor"), "07", s("idx"), "00"}))},
      {op("BlobChunkGet", m({s("idx"), "ceffffffff", s("cursor"), "cc80"})),
       op("BlobChunkGet", m({s("cursor"), "cc80", s("idx"), "ceffffffff"}))},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), s("abc")})),
       op("BlobChunkPut", m({s("cursor"), "00", s("data"), "c403616263"}))},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), "9200ccff"})),
       op("BlobChunkPut", m({s("cursor"), "00", s("data"), "c40200ff"}))},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), "90"})),
       op("BlobChunkPut", m({s("cursor"), "00", s("data"), "c400"}))},
      // Digests are opaque text: neither hexadecimal nor of any length.
      {op("BlobFetchBegin", digest(s("not-hex"))), op("BlobFetchBegin", digest(s("not-hex")))},
      {op("BlobUnref", digest("a0")), op("BlobUnref", digest("a0"))},
      {op("BlobRef", digest("c4026162")), op("BlobRef", digest(s("ab")))},
  });
}

// Both chunk_size and idx are bounded to u32, so 4294967296 (2^32) is refused even in the u64
// form. Cursor is u64, which rules out negative, float and string values. A digest given as bin
// holding a non-UTF-8 byte is refused as not a string, unlike the ab case above, which reads.
// Single-field operations accept only index 0.
TEST(StorageBlob, Refusals) {
  // The missing-field checks show that a refused body reports the first missing field in
  // declaration order: BlobChunkPut with only data reports cursor, not data.
  bodies({
      {op("BlobBegin", m({s("chunk_size"), "c0"})), err("invalid type: unit value, expected u32")},
      {op("BlobBegin", m({s("chunk_size"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {op("BlobBegin", m({"01", "00"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("BlobCommit", m({"01", "00"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("BlobChunkGet", m({s("cursor"), "07", s("idx"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {op("BlobChunkGet", m({s("cursor"), "07", "02", "00"})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op("BlobChunkGet", "920700"), err("invalid type: sequence, expected struct variant Method::BlobChunkGet")},
      {op("BlobBegin", "90"), err("invalid type: sequence, expected struct variant Method::BlobBegin")},
      {op("BlobFetchEnd", "c0"), err("invalid type: unit value, expected struct variant Method::BlobFetchEnd")},
      {op("BlobCommit", m({s("cursor"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {op("BlobCommit", m({s("cursor"), "cb3ff0000000000000"})), err("invalid type: floating point `1.0`, expected u64")},
      {op("BlobCommit", m({s("cursor"), s("7")})), err("invalid type: string \"7\", expected u64")},
      {op("BlobCommit", m({s("cursor"), "07", s("cursor"), "07"})), err("duplicate field `cursor`")},
      {op("BlobCommit", "80"), err("missing field `cursor`")},
      {op("BlobChunkPut", m({s("data"), "c400"})), err("missing field `cursor`")},
      {op("BlobChunkPut", "80"), err("missing field `cursor`")},
      {op("BlobChunkGet", m({s("cursor"), "07"})), err("missing field `idx`")},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), "91cd0100"})), err("invalid value: integer `256`, expected u8")},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), "c0"})), err("invalid type: unit value, expected byte array")},
      {op("BlobChunkPut", m({s("cursor"), "00", s("data"), "80"})), err("invalid type: map, expected byte array")},
      {op("BlobChunkPut", m({s("cursor"), "00", s("idx"), "00"})),
       err("unknown field `idx`, expected `cursor` or `data`")},
      {op("BlobRef", m({s("digest"), "c401ff"})), err("invalid value: byte array, expected a string")},
      {op("BlobRef", m({s("digest"), "05"})), err("invalid type: integer `5`, expected a string")},
      {op("BlobUnref", "80"), err("missing field `digest`")},
      {op("BlobFetchBegin", m({s("cursor"), "00"})), err("unknown field `cursor`, expected `digest`")},
  });
}

// The operations that share a record shape write the same params bytes.
TEST(StorageBlob, SharedShapesWriteTheSameParams) {
  // Roundtrips one operation and returns the written bytes from the params key onward, so bodies
  // with different names can be compared directly.
  const auto params_of = [](const std::string& name, const std::string& params) {
    const std::string out = ov::test::roundtrip(ov::protocol::t_method, op(name, params));
    return out.substr(out.find(kParams));
  };
  const std::string digest = m({s("digest"), s("ab")});
  // Pins the exact bytes for one digest record so that the two comparisons after it cannot both
  // pass by sharing a wrong encoding.
  EXPECT_EQ(params_of("BlobRef", digest), kParams + "81a6646967657374a26162");
  EXPECT_EQ(params_of("BlobFetchBegin", digest), params_of("BlobRef", digest));
  EXPECT_EQ(params_of("BlobUnref", digest), params_of("BlobRef", digest));
  // A cursor in its 16-bit form (256) is used so that the two operations are compared on a value
  // that is not a single-byte integer.
  const std::string cursor = m({s("cursor"), "cd0100"});
  EXPECT_EQ(params_of("BlobCommit", cursor), params_of("BlobFetchEnd", cursor));
}

// ---- SQLite files and user-defined functions

TEST(StorageFilesAndFunctions, CanonicalBodies) {
  // Holds the path key and its value as adjacent encoded strings, spliced into hand-built maps
  // after an explicit entry-count header.
  const std::string path = s("path") + s("a.db");
  // ExportSqliteFile without tables is still written with a two-entry header, so an absent list is
  // filled in. Table names keep their order, duplicates and empty strings. A path sent as bin is
  // written as a str. RunUdf input from bin, str or an array is written as the same bin, and
  // RegisterUdf wasm from an empty array or empty str becomes an empty bin.
  bodies({
      {op("ExportSqliteFile", m({s("path"), s("a.db")})), op("ExportSqliteFile", "82a470617468a4612e6462a67461626c657390")},
      {op("ExportSqliteFile", m({s("tables"), "90", s("path"), s("a.db")})), op("ExportSqliteFile", "82" + path + s("tables") + "90")},
      {op("ExportSqliteFile", m({"01", "93" + s("t") + s("t") + "a0", "00", "c404612e6462"})),
       op("ExportSqliteFile", "82" + path + s("tables") + "93" + s("t") + s("t") + "a0")},
      {op("ImportSqliteFile", m({"00", "c404612e6462"})), op("ImportSqliteFile", "81" + path)},
      {op("ImportSqliteFile", m({s("path"), "a0"})), op("ImportSqliteFile", "81" + s("path") + "a0")},
      // The input is bytes whatever form it arrives in.
      {op("RunUdf", m({s("id"), s("f"), s("input"), "c403616263"})), op("RunUdf", "82a26964a166a5696e707574c403616263")},
      {op("RunUdf", m({s("input"), s("abc"), s("id"), s("f")})), op("RunUdf", "82a26964a166a5696e707574c403616263")},
      {op("RunUdf", m({"01", "93616263", "00", s("f")})), op("RunUdf", "82a26964a166a5696e707574c403616263")},
      {op("RegisterUdf", m({s("id"), "a0", s("wasm"), "90"})), op("RegisterUdf", m({s("id"), "a0", s("wasm"), "c400"}))},
      {op("RegisterUdf", m({s("id"), s("f"), s("wasm"), "a0"})), op("RegisterUdf", m({s("id"), s("f"), s("wasm"), "c400"}))},
  });
}

// A module arriving in the widest bin form is written in the smallest one for its size.
TEST(StorageFilesAndFunctions, BytesHeaderBySize) {
  // Each pair is a byte count and the bin header expected for it. The counts sit on both sides of
  // each header-size boundary: 255 still takes a one-byte length and 256 moves to a two-byte one,
  // while 65535 and 65536 mark the next step.
  const std::pair<std::size_t, std::string> sizes[] = {
      {0, "c400"}, {255, "c4ff"}, {256, "c50100"}, {65535, "c5ffff"}, {65536, "c600010000"}};
  // Each size is checked as its own roundtrip, so a failure names the size that broke.
  for (const auto& [n, header] : sizes) {
    char wide[16];
    // Writes the widest header with the length as eight hex digits; for n = 256 this gives
    // c600000100. The buffer of 16 holds those ten characters and the terminator.
    std::snprintf(wide, sizeof wide, "c6%08zx", n);
    // Two hex characters per byte, so this is n zero bytes of module content.
    const std::string zeros(2 * n, '0');
    check(ov::protocol::t_method, {{op("RegisterUdf", m({s("id"), s("f"), s("wasm"), wide + zeros})),
                                    op("RegisterUdf", m({s("id"), s("f"), s("wasm"), header + zeros}))}});
  }
}

// Tables must be a sequence whose every element is a string: nil or a lone string fails as a
// non-sequence, and a non-string element fails on that element. ImportSqliteFile has only the path
// field, so a tables entry or field index 1 is refused.
TEST(StorageFilesAndFunctions, Refusals) {
  // RunUdf and RegisterUdf each reject the other's byte field by name. Each lists only its own two
  // fields in the error, so the shared id field does not make their shapes interchangeable.
  bodies({
      {op("ExportSqliteFile", m({s("path"), s("a.db"), s("tables"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {op("ExportSqliteFile", m({s("path"), s("a.db"), s("tables"), s("t")})),
       err("invalid type: string \"t\", expected a sequence")},
      {op("ExportSqliteFile", m({s("path"), s("a.db"), s("tables"), "92" + s("t") + "05"})),
       err("invalid type: integer `5`, expected a string")},
      {op("ExportSqliteFile", m({s("tables"), "90"})), err("missing field `path`")},
      {op("ExportSqliteFile", m({"02", "90"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op("ExportSqliteFile", "91" + s("a.db")), err("invalid type: sequence, expected struct variant Method::ExportSqliteFile")},
      {op("ImportSqliteFile", m({s("path"), s("a.db"), s("tables"), "90"})),
       err("unknown field `tables`, expected `path`")},
      {op("ImportSqliteFile", m({s("path"), s("a.db"), "01", "90"})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {op("ImportSqliteFile", m({s("path"), "c401ff"})), err("invalid value: byte array, expected a string")},
      {op("ImportSqliteFile", "91" + s("a.db")), err("invalid type: sequence, expected struct variant Method::ImportSqliteFile")},
      {op("RunUdf", m({s("id"), s("f"), s("input"), "91cd0100"})), err("invalid value: integer `256`, expected u8")},
      {op("RunUdf", m({s("id"), s("f"), s("input"), "c0"})), err("invalid type: unit value, expected byte array")},
      {op("RunUdf", m({s("id"), s("f"), s("input"), "c3"})), err("invalid type: boolean `true`, expected byte array")},
      {op("RunUdf", m({s("id"), s("f"), s("wasm"), "c400"})), err("unknown field `wasm`, expected `id` or `input`")},
      {op("RegisterUdf", m({s("id"), s("f"), s("input"), "c400"})), err("unknown field `input`, expected `id` or `wasm`")},
      {op("RunUdf", "80"), err("missing field `id`")},
      {op("RegisterUdf", m({s("id"), s("f")})), err("missing field `wasm`")},
      {op("RegisterUdf", m({s("id"), "05", s("wasm"), "c400"})), err("invalid type: integer `5`, expected a string")},
      {op("RunUdf", "92" + s("f") + "c400"), err("invalid type: sequence, expected struct variant Method::RunUdf")},
      {op("RegisterUdf", m({s("id"), s("f"), s("wasm"), "c400", s("id"), s("f")})), err("duplicate field `id`")},
  });
}

}  // namespace
