// The SQL-source batch: its shapes in both intakes, the field readers' refusals,
// validation in its fixed order with its limits exactly at their bounds, the
// three digests, the prepared result (the reference batch byte for byte with its
// digests and request body), the request road, and hostile input refused before
// anything large is allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "heap_probe.hpp"
#include "msgpack/digest.hpp"
#include "protocol/method.hpp"
#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
namespace sql = ov::protocol::sql_source;
using sql::t_sql_source_batch;

// The tail of the unknown-field message, naming the eleven fields in field-index order; `table` is
// seventh, so index 6 reads as `table`, which the duplicate-field case below relies on.
const std::string kFieldList =
    "one of `source`, `partition`, `position`, `expected_previous`, `source_descriptor`, `mapping_descriptor`, "
    "`table`, `columns`, `rows`, `expected_schema_version`, `expected_schema_digest`";

// The canonical map encoding of the reference batch. Every accepting case in the shape test
// expects exactly these bytes back, so any accepted input form must be rewritten to them byte for
// byte.
const std::string kReference = as_map(reference_batch());

// The reference batch with a field replaced.
std::string ref_with(std::string_view key, std::string value) { return as_map(with(reference_batch(), key, std::move(value))); }

// ------------------------------------------------------------ shapes

TEST(SqlSourceBatch, ReadsEveryShapeToTheSameCanonicalBytes) {
  // Each case is a name, an input and one expected outcome, checked through both intakes; ok(x)
  // means the read succeeds and the value writes back as x.
  check_both_all(t_sql_source_batch, {
      {"canonical map", kReference, ok(kReference)},
      {"keys in reverse order", as_map(reversed(reference_batch())), ok(kReference)},
      {"keys as field indexes", as_map(by_index(reference_batch())), ok(kReference)},
      {"array of 11 elements", as_array(reference_batch()), ok(kReference)},
      {"keys as bin", [] {
         Entries e = reference_batch();
         // substr(1) drops the one-byte fixstr header of the key and wraps the bare name as bin.
         // This works only because every field name is shorter than 32 bytes; the longest,
         // `expected_schema_version`, has 23.
         for (auto& kv : e) kv.first = B(kv.first.substr(1));
         return as_map(e);
       }(),
       ok(kReference)},
      {"non-canonical cells and metadata",
       as_map(with(with(reference_batch(), "rows",
                        arr({arr({arr({S("int"), U(1)}), map({{S("value"), S("a")}, {S("kind"), U(3)}})}),
                             arr({map({{U(0), S("int")}, {U(1), H("cf 00 00 00 00 00 00 00 02")}}), arr({S("null"), kNil})})})),
                   "source_descriptor", descriptor("pg", "sales", "{ \"region\" : \"eu\" }"))),
       ok(kReference)},
      {"largest schema version", ref_with("expected_schema_version", H("cf ff ff ff ff ff ff ff ff")),
       ok(ref_with("expected_schema_version", H("cf ff ff ff ff ff ff ff ff")))},
      {"schema version in a signed form", ref_with("expected_schema_version", H("d3 00 00 00 00 00 00 00 03")), ok(kReference)},
      {"partition as bin of UTF-8", ref_with("partition", B("p0")), ok(kReference)},
  });
  // Without expected_previous, or with it nil: the same batch, written with nil.
  const std::string none = ref_with("expected_previous", kNil);
  // Absent and nil both come out with nil written explicitly, so the canonical batch always
  // carries all eleven fields. The array form of eleven elements can only say "none" with nil.
  check_both_all(t_sql_source_batch, {
      {"expected_previous absent", as_map(without(reference_batch(), "expected_previous")), ok(none)},
      {"expected_previous nil", none, ok(none)},
      {"expected_previous nil in the array", as_array(with(reference_batch(), "expected_previous", kNil)), ok(none)},
  });
}

TEST(SqlSourceBatch, RefusesFieldsAsTheirReadersDo) {
  // Each refusal is the reader's own message. In "the first failing entry wins", the badly typed
  // `source` comes before the unknown key `zzz`, and only the `source` error is reported, so
  // reading stops at the first entry that fails.
  check_both_all(t_sql_source_batch, {
      {"without partition and rows", as_map(without(without(reference_batch(), "rows"), "partition")),
       err("missing field `partition`")},
      {"without the digest", as_map(without(reference_batch(), "expected_schema_digest")),
       err("missing field `expected_schema_digest`")},
      {"key sources", as_map(plus(reference_batch(), S("sources"), S("x"))), err("unknown field `sources`, expected " + kFieldList)},
      {"key 11", as_map(plus(reference_batch(), U(11), S("x"))),
       err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {"key -1", as_map(plus(reference_batch(), I(-1), S("x"))), err("invalid type: integer `-1`, expected field identifier")},
      {"key nil", as_map(plus(reference_batch(), kNil, S("x"))), err("invalid type: unit value, expected field identifier")},
      {"a field twice", as_map(plus(reference_batch(), U(6), S("t"))), err("duplicate field `table`")},
      {"the first failing entry wins", as_map(plus(with(reference_batch(), "source", U(1)), S("zzz"), kNil)),
       err("invalid type: integer `1`, expected a canonical resource id containing at most 1024 bytes")},
      {"257 columns", ref_with("columns", A(257) + repeat(S("c"), 257)), err("collection exceeds 256 items")},
      {"a column with a blank", ref_with("columns", texts({"id", "na me"})),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {"an empty column name", ref_with("columns", texts({"id", ""})), err("resource id must contain 1..=1024 bytes")},
      {"source as bin", ref_with("source", B("pg-main")),
       err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {"table of 1025 bytes", ref_with("table", S(std::string(1025, 't'))), err("resource id must contain 1..=1024 bytes")},
      {"partition as a number", ref_with("partition", U(0)), err("invalid type: integer `0`, expected a string")},
      {"digest in capitals", ref_with("expected_schema_digest", S("0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef")),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {"digest of 63 characters", ref_with("expected_schema_digest", S(kDigestHex.substr(1))),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {"digest as 32 raw bytes", ref_with("expected_schema_digest", B(std::string(32, 'x'))),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {"schema version -1", ref_with("expected_schema_version", I(-1)), err("invalid value: integer `-1`, expected u64")},
      {"schema version as text", ref_with("expected_schema_version", S("3")), err("invalid type: string \"3\", expected u64")},
      {"ten elements", as_array(without(reference_batch(), "expected_schema_digest")),
       err("invalid length 10, expected struct SqlSourceBatch with 11 elements")},
      {"empty array", H("90"), err("invalid length 0, expected struct SqlSourceBatch with 11 elements")},
      {"nil", kNil, err("invalid type: unit value, expected struct SqlSourceBatch")},
      {"a string", S("batch"), err("invalid type: string \"batch\", expected struct SqlSourceBatch")},
      {"an extension value", H("d4 01 00"), err("invalid type: newtype struct, expected struct SqlSourceBatch")},
      {"position of an unknown kind", ref_with("position", position("offset", U(1))),
       err("unknown variant `offset`, expected one of `sequence`, `timestamp_millis`, `opaque`")},
      {"a cell failing deep inside", ref_with("rows", arr({arr({cell("int", U(1)), cell("finite_float", F64(INFINITY))})})),
       err("SQL source float must be finite")},
  });
}

TEST(SqlSourceBatch, FollowsTheByteStreamRulesOnlyInTheByteStream) {
  // Each case carries two outcomes: the first for the other intake, the second for the byte
  // stream. In the byte stream a bin is taken as the sequence of its bytes. For example, c4 02 00
  // 06 reads as the pair (0, 6), which is variant 0 with value 6, so it is sequence(6). Likewise
  // B("\x01") is a one-element sequence whose first field, `source`, is the integer 1.
  check_two_way_all(t_sql_source_batch, {
      {"twelve elements", as_array(plus(reference_batch(), S("x"), kNil)),
       err("invalid length 12, expected 11 elements in sequence"), err("array had incorrect length, expected 11")},
      {"a bin", B("\x01"), err("invalid type: byte array, expected struct SqlSourceBatch"),
       err("invalid type: integer `1`, expected a canonical resource id containing at most 1024 bytes")},
      {"an empty bin", B(""), err("invalid type: byte array, expected struct SqlSourceBatch"),
       err("invalid length 0, expected struct SqlSourceBatch with 11 elements")},
      {"keys as uint 16", [] {
         Entries e = reference_batch();
         // Replaces each key with its field index k in the three-byte uint 16 form cd 00 k. This
         // needs the entries to be in field order and fewer than 256.
         for (std::size_t k = 0; k < e.size(); ++k) e[k].first = H("cd 00") + std::string(1, static_cast<char>(k));
         return as_map(e);
       }(),
       err("invalid type: integer `0`, expected field identifier"), ok(kReference)},
      {"key 11 as uint 32", as_map(plus(reference_batch(), H("ce 00 00 00 0b"), kNil)),
       err("invalid type: integer `11`, expected field identifier"),
       err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {"columns as an empty bin", ref_with("columns", B("")),
       err("invalid type: byte array, expected an array containing at most 256 items"),
       err("SQL source batch requires distinct columns and nonempty rows")},
      {"a position from a bin", ref_with("position", H("c4 02 00 06")),
       err("invalid type: byte array, expected adjacently tagged enum CursorPosition"), ok(ref_with("position", sequence(6)))},
      {"a cell from a bin", ref_with("rows", arr({arr({H("c4 02 01 01"), cell("text", S("a"))}), arr({cell("int", U(2)), null_cell()})})),
       err("invalid type: byte array, expected adjacently tagged enum SqlSourceCell"), ok(kReference)},
  });
}

// ------------------------------------------------------------ validation

TEST(SqlSourceBatchValidation, RunsItsChecksInTheirFixedOrder) {
  // The smallest batch that passes every check: one column and one row holding one cell.
  const std::string one_by_one = as_map(with(with(reference_batch(), "columns", texts({"id"})), "rows", arr({arr({cell("int", U(1))})})));
  // One row of two null cells, matching the two-column lists used below.
  const std::string rows2 = arr({arr({null_cell(), null_cell()})});
  // Several cases below carry two faults and expect only one message, which fixes the order of the
  // checks. The opaque token is checked first, then the advance over expected_previous, then the
  // partition, then the descriptors, then distinct columns with nonempty rows, and the row width
  // last.
  const std::string columns_msg = "SQL source batch requires distinct columns and nonempty rows";
  const std::string width_msg = "SQL source row width must match columns";
  const std::string token_msg = "SQL source opaque position requires a bounded nonempty token";
  const std::string advance_msg = "SQL source position must advance expected_previous";
  const std::string partition_msg = "SQL source partition exceeds the cursor token limit";
  const std::string descriptors_msg = "SQL source descriptors require object metadata and mapping content";
  // A single row with no cells; on its own it fails only the width check. Pairing it with an
  // over-long partition shows that the partition check runs first.
  const Entries bad_rows = with(reference_batch(), "rows", arr({H("90")}));
  // "columns a and A" passes, so distinctness compares names case-sensitively. An equal sequence
  // and a smaller timestamp both fail, so the position must be strictly past expected_previous.
  check_both_all(t_sql_source_batch, {
      {"one column, one row of one cell", one_by_one, ok(one_by_one)},
      {"columns a and A", as_map(with(with(reference_batch(), "columns", texts({"a", "A"})), "rows", rows2)),
       ok(as_map(with(with(reference_batch(), "columns", texts({"a", "A"})), "rows", rows2)))},
      {"columns a and a", as_map(with(with(reference_batch(), "columns", texts({"a", "a"})), "rows", rows2)), err(columns_msg)},
      {"no columns", as_map(with(with(reference_batch(), "columns", H("90")), "rows", arr({H("90")}))), err(columns_msg)},
      {"no rows", ref_with("rows", H("90")), err(columns_msg)},
      {"a row of no cells", ref_with("rows", arr({H("90")})), err(width_msg)},
      {"the second row too wide", ref_with("rows", arr({rows2.substr(1), arr({null_cell(), null_cell(), null_cell()})})),
       err(width_msg)},
      {"partition of 1024 bytes", ref_with("partition", S(std::string(1024, 'p'))),
       ok(ref_with("partition", S(std::string(1024, 'p'))))},
      {"partition of 1025 bytes, rows wrong too", as_map(with(bad_rows, "partition", S(std::string(1025, 'p')))),
       err(partition_msg)},
      {"partition past the record limit", ref_with("partition", [] {
         ov::mp::Writer w;
         // A text of 2^20 + 1 bytes, written with a str 32 header. It is refused with the text
         // reader's record-limit message rather than the partition message a 1025-byte partition
         // gets.
         w.str(std::string((1u << 20) + 1, 'p'));
         return w.out;
       }()),
       err("SQL source text exceeds the record byte limit")},
      {"empty opaque token before the advance and the columns",
       as_map(with(with(with(reference_batch(), "position", opaque("page", "")), "expected_previous", opaque("page", "")),
                   "columns", texts({"a", "a"}))),
       err(token_msg)},
      {"opaque token of 1025 bytes", as_map(with(with(reference_batch(), "position", opaque("page", std::string(1025, 't'))),
                                                "expected_previous", kNil)),
       err(token_msg)},
      {"opaque cursor type with a blank", as_map(with(with(reference_batch(), "position", opaque("pa ge", "t")),
                                                     "expected_previous", kNil)),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {"bad token of the expected previous", ref_with("expected_previous", opaque("page", "")), err(token_msg)},
      {"expected previous of another variant", ref_with("expected_previous", position("timestamp_millis", U(1))),
       err(advance_msg)},
      {"an equal sequence", ref_with("expected_previous", sequence(5)), err(advance_msg)},
      {"a smaller timestamp", as_map(with(with(reference_batch(), "position", position("timestamp_millis", I(-2))),
                                         "expected_previous", position("timestamp_millis", I(-1)))),
       err(advance_msg)},
      {"opaque positions that advance", as_map(with(with(reference_batch(), "position", opaque("page", "b")),
                                                   "expected_previous", opaque("page", "a"))),
       ok(as_map(with(with(reference_batch(), "position", opaque("page", "b")), "expected_previous", opaque("page", "a"))))},
      {"the advance before the partition", as_map(with(with(reference_batch(), "expected_previous", sequence(9)),
                                                      "partition", S(std::string(1025, 'p')))),
       err(advance_msg)},
      {"metadata holding an array", ref_with("source_descriptor", descriptor("pg", "sales", "[1]")), err(descriptors_msg)},
      {"metadata holding a string", ref_with("source_descriptor", descriptor("pg", "sales", "\"{}\"")), err(descriptors_msg)},
      {"metadata holding null", ref_with("source_descriptor", descriptor("pg", "sales", "null")), err(descriptors_msg)},
      {"empty mapping content", ref_with("mapping_descriptor", mapping("r2rml", "")), err(descriptors_msg)},
      {"descriptors before columns", as_map(with(with(reference_batch(), "mapping_descriptor", mapping("r2rml", "")),
                                                "columns", texts({"a", "a"}))),
       err(descriptors_msg)},
      {"columns before row width", as_map(with(with(reference_batch(), "columns", texts({"a", "a", "b"})), "rows", rows2)),
       err(columns_msg)},
  });
}

// A batch of `n` rows of one text cell, whose canonical encoding is exactly
// `target` bytes.
std::string batch_of_size(std::size_t target) {
  // Seventeen rows keep every text under the 2^20-byte record limit (1,000,000 < 1,048,576) while
  // the batch as a whole can pass 16 MiB.
  const std::size_t rows = 17;
  auto build = [&](std::size_t last) {
    std::string out = A(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      ov::mp::Writer w;
      // The first sixteen rows hold one million bytes each; only the last row's length varies.
      w.str(std::string(r + 1 < rows ? 1'000'000 : last, 'x'));
      out += arr({cell("text", w.out)});
    }
    return as_map(with(with(reference_batch(), "columns", texts({"c"})), "rows", out));
  };
  // Measures the size with a last text of 100,000 bytes; the final length is then shifted by the
  // shortfall from target.
  const std::size_t base = build(100'000).size();
  // The size grows byte for byte with `last` as long as its str header keeps the same width. Both
  // 100,000 and the adjusted value (about 777,000 for a 16 MiB target) use str 32, and the row
  // count stays 17, so no other header changes.
  const std::size_t last = 100'000 + (target - base);
  std::string b = build(last);
  EXPECT_EQ(b.size(), target);
  return b;
}

TEST(SqlSourceBatchValidation, BoundsTheCanonicalBatchAtSixteenMebibytes) {
  // The exact limit is accepted and one byte more is refused, so the bound is inclusive and
  // measured on the canonical encoding.
  const std::string exact = batch_of_size(sql::kBatchByteLimit);
  check_both(t_sql_source_batch, {"exactly 16 MiB", exact, ok(exact)});
  check_both(t_sql_source_batch, {"one byte more", batch_of_size(sql::kBatchByteLimit + 1),
                                  err("SQL source batch byte limit exceeded")});
}

// ------------------------------------------------------------ digests and the prepared result

std::string framed_hex(std::string_view domain, std::string_view field) {
  const std::string_view fields[] = {field};
  // std::get throws if framed_sha256 returns its other alternative, so a framing failure fails the
  // test instead of yielding a digest.
  return ov::mp::hex_lower(std::get<ov::mp::Digest32>(ov::mp::framed_sha256(domain, fields)));
}

// The SHA-256 of the framing spelled out byte by byte.
std::string framing_by_hand(std::string_view domain, std::string_view field) {
  // Writes v big-endian in n bytes, most significant first; be(22, 4) gives 00 00 00 16.
  auto be = [](std::uint64_t v, int n) {
    std::string s;
    for (int k = n - 1; k >= 0; --k) s.push_back(static_cast<char>(v >> (8 * k)));
    return s;
  };
  // The framing prefix, a NUL byte, the 4-byte domain length and the domain, the field count 1 in
  // 4 bytes, then the field with an 8-byte length. For "ov/sql-source-batch/v1" the domain length
  // is 22.
  std::string framing = std::string("ov/framed-sha256/v1") + '\0' + be(domain.size(), 4) + std::string(domain) + be(1, 4) +
                        be(field.size(), 8) + std::string(field);
  return ov::mp::hex_lower(ov::mp::sha256(framing));
}

sql::PreparedBatch prepare(std::string_view input) {
  // On failure this records a test failure but still returns p as prepare_batch left it, so later
  // checks in the same test keep running.
  sql::PreparedBatch p;
  std::string error;
  EXPECT_TRUE(sql::prepare_batch(input, p, error)) << error;
  return p;
}

std::string prepare_error(std::string_view input) {
  sql::PreparedBatch p;
  std::string error;
  // Folds success into the text "ok", so a single string comparison covers both accepted and
  // refused inputs.
  if (sql::prepare_batch(input, p, error)) return "ok";
  return error;
}

// A map of 2 holding `method` (fixstr 6) and `SqlSourceBatch` (0xae, 14 bytes), then `params` as a
// map of 1 under the key `batch` (fixstr 5). The canonical batch bytes follow this prefix
// directly.
const std::string kBodyPrefix = H("82 a6") + "method" + H("ae") + "SqlSourceBatch" + H("a6") + "params" + H("81 a5") + "batch";

TEST(SqlSourcePrepare, GivesTheReferenceBatchWithItsDigestsAndRequestBody) {
  const sql::PreparedBatch p = prepare(kReference);
  EXPECT_EQ(hex(p.batch), hex(kReference));
  // The reference batch is 433 canonical bytes; its digests are pinned as known answers.
  EXPECT_EQ(p.batch.size(), 433u);
  EXPECT_EQ(p.descriptor_digest, "a6cc99c348dc96894e0f5d6f08cb0c76caf61776d9cf43cef2ecc4a90bb0d0fb");
  EXPECT_EQ(p.mapping_digest, "56b60a2ab5d0ece790ee47b834f75b8203c2262c288803ee060a74885dccff4f");
  EXPECT_EQ(p.batch_digest, "f4c6cd120c0eb776027d1ad60733e991a5b5bf7e455081a535888d64647a9189");
  // Each digest is checked against the hand-built framing. The batch digest covers the canonical
  // batch; the other two cover the descriptor values as the reference encodes them, so those
  // encodings must already be canonical.
  EXPECT_EQ(p.batch_digest, framing_by_hand("ov/sql-source-batch/v1", p.batch));
  EXPECT_EQ(p.descriptor_digest, framing_by_hand("ov/sql-source-descriptor/v1", value_of(reference_batch(), "source_descriptor")));
  EXPECT_EQ(p.mapping_digest, framing_by_hand("ov/sql-source-mapping/v1", value_of(reference_batch(), "mapping_descriptor")));
  EXPECT_EQ(hex(p.request_body), hex(kBodyPrefix + kReference));
  // Feeding the batch back gives the same five results.
  const sql::PreparedBatch again = prepare(p.batch);
  EXPECT_EQ(again.batch, p.batch);
  EXPECT_EQ(again.descriptor_digest, p.descriptor_digest);
  EXPECT_EQ(again.mapping_digest, p.mapping_digest);
  EXPECT_EQ(again.batch_digest, p.batch_digest);
  EXPECT_EQ(again.request_body, p.request_body);
}

TEST(SqlSourcePrepare, DigestsDependOnlyOnWhatTheyCover) {
  const sql::PreparedBatch ref = prepare(kReference);
  struct C {
    std::string name;
    std::string input;
    bool same_descriptor, same_mapping, same_batch;
  };
  // Each flag says whether that digest must stay equal to the reference's. Rows and schema version
  // move only the batch digest. Reformatting the metadata JSON moves none, so the descriptor
  // digest covers canonical JSON, not the raw text. Other metadata or mapping content moves its
  // own digest and the batch digest. Changes of shape alone move nothing.
  for (const C& c : std::initializer_list<C>{
           {"other rows", ref_with("rows", arr({arr({cell("int", U(9)), cell("text", S("z"))})})), true, true, false},
           {"metadata keys reordered, with blanks",
            ref_with("source_descriptor", descriptor("pg", "sales", " {\n\"region\" :\t\"eu\" } ")), true, true, true},
           {"other metadata", ref_with("source_descriptor", descriptor("pg", "sales", R"({"region":"us"})")), false, true, false},
           {"other mapping content", ref_with("mapping_descriptor", mapping("r2rml", "map2")), true, false, false},
           {"keys by index", as_map(by_index(reference_batch())), true, true, true},
           {"array form", as_array(reference_batch()), true, true, true},
           {"keys reversed", as_map(reversed(reference_batch())), true, true, true},
           {"another schema version", ref_with("expected_schema_version", U(4)), true, true, false},
       }) {
    const sql::PreparedBatch p = prepare(c.input);
    EXPECT_EQ(p.descriptor_digest == ref.descriptor_digest, c.same_descriptor) << c.name;
    EXPECT_EQ(p.mapping_digest == ref.mapping_digest, c.same_mapping) << c.name;
    EXPECT_EQ(p.batch_digest == ref.batch_digest, c.same_batch) << c.name;
    // Whatever the input, the batch digest is the framed hash of the batch returned, and the body
    // is the fixed prefix followed by that batch.
    EXPECT_EQ(p.batch_digest, framed_hex("ov/sql-source-batch/v1", p.batch)) << c.name;
    EXPECT_EQ(p.request_body, kBodyPrefix + p.batch) << c.name;
  }
  // Absent or nil expected_previous: one batch.
  EXPECT_EQ(prepare(as_map(without(reference_batch(), "expected_previous"))).batch_digest,
            prepare(ref_with("expected_previous", kNil)).batch_digest);
}

TEST(SqlSourcePrepare, ReportsEveryRefusalWithOneText) {
  const std::string invalid = "SQL source MessagePack input is invalid";
  struct C {
    std::string name;
    std::string input;
    std::string want;
  };
  // prepare_batch hides the cause behind one text, whether the input is malformed MessagePack, too
  // deep, out of range, or a validation failure such as a wrong row width. The single accepted
  // case shows the byte stream takes uint 16 keys, as the two-way test expects.
  for (const C& c : std::initializer_list<C>{
           {"empty", "", invalid},
           {"a byte after the batch", kReference + H("c0"), invalid},
           {"a truncated batch", kReference.substr(0, kReference.size() - 1), invalid},
           {"the reserved marker", H("c1"), invalid},
           {"a row of the wrong width", ref_with("rows", arr({H("90")})), invalid},
           {"an unknown field", as_map(plus(reference_batch(), S("x"), kNil)), invalid},
           {"65 levels", ref_with("source", repeat(A(1), 64) + kNil), invalid},
           {"64 levels are walked, then refused by the reader", ref_with("source", repeat(A(1), 62) + kNil), invalid},
           {"a cell of 2^63", ref_with("rows", arr({arr({cell("int", U(1ull << 63)), null_cell()})})), invalid},
           {"the byte stream accepts uint 16 keys", [] {
              Entries e = reference_batch();
              for (std::size_t k = 0; k < e.size(); ++k) e[k].first = H("cd 00") + std::string(1, static_cast<char>(k));
              return as_map(e);
            }(),
            "ok"},
       })
    EXPECT_EQ(prepare_error(c.input), c.want) << c.name;
  // A canonical batch one byte past the limit from an input within it: array-form
  // cells are shorter than their canonical maps.
  auto short_cells = [](std::size_t last) {
    std::string rows = A(17);
    for (int r = 0; r < 17; ++r) {
      ov::mp::Writer w;
      w.str(std::string(r < 16 ? 1'000'000 : last, 'x'));
      // Cells in array form, kind index 3 and a text, are shorter than the canonical map form they
      // are written back as. The input therefore grows when canonicalised.
      rows += arr({arr({U(3), w.out})});
    }
    return as_map(with(with(reference_batch(), "columns", texts({"c"})), "rows", rows));
  };
  // Measures the canonical size at a 70,000-byte last text, then shifts that text so the canonical
  // batch lands exactly on the limit.
  const std::size_t canonical = prepare(short_cells(70'000)).batch.size();
  const std::size_t last = 70'000 + sql::kBatchByteLimit - canonical;
  EXPECT_EQ(prepare(short_cells(last)).batch.size(), sql::kBatchByteLimit);
  const std::string over = short_cells(last + 1);
  // The over-limit input is itself under the input limit, so the refusal comes from the canonical
  // batch bound, not the input size check.
  ASSERT_LT(over.size(), sql::kInputLimit);
  EXPECT_EQ(prepare_error(over), invalid);
}

TEST(SqlSourcePrepare, RefusesHostileInputBeforeAllocatingForIt) {
  const std::string invalid = "SQL source MessagePack input is invalid";
  struct C {
    std::string name;
    std::string input;
    std::string want;
  };
  // 16 MiB of fixints in one array whose count matches the bytes present.
  std::string small_items = H("dd") + std::string("\x00\xff\xff\xfb", 4);
  small_items += std::string(sql::kInputLimit - small_items.size(), '\0');
  // Two arrays of 600,000 items: each count fits the budget, together they spend it.
  const std::string budget_spent = H("92 dd 00 09 27 c0") + std::string(600000, '\0') + H("dd 00 09 27 c0") + std::string(600000, '\0');
  // 100,000 nested one-element arrays ending in nil.
  std::string deep = std::string(100000, '\x91') + H("c0");
  for (const C& c : std::initializer_list<C>{
           {"16 MiB of small items", small_items, invalid},
           {"1,200,001 small items", budget_spent, invalid},
           {"16 MiB of the reserved marker", std::string(sql::kInputLimit, '\xc1'), invalid},
           {"a huge declared count", H("dd ff ff ff ff c0"), invalid},
           {"a huge declared map", H("df ff ff ff ff"), invalid},
           {"a huge declared string", H("db ff ff ff ff 61"), invalid},
           {"deep nesting", deep, invalid},
           {"one byte too many", std::string(sql::kInputLimit + 1, '\0'), "SQL source input exceeds the byte limit"},
       }) {
    std::size_t largest = 0, total = 0;
    {
      ov::test::HeapProbe probe;
      EXPECT_EQ(prepare_error(c.input), c.want) << c.name;
      largest = probe.largest();
      total = probe.total();
    }
    // Under 4096 bytes for the largest single allocation and under 16384 in total: neither
    // declared counts nor input length may drive an allocation.
    EXPECT_LT(largest, 4096u) << c.name;
    EXPECT_LT(total, 16384u) << c.name;
  }
  // The probe does see the allocations of an accepted batch.
  ov::test::HeapProbe probe;
  EXPECT_EQ(prepare_error(kReference), "ok");
  // An accepted batch does register allocations above 4096 bytes, so the small numbers above are
  // not just the probe seeing nothing.
  EXPECT_GT(probe.total(), 4096u);
}

// ------------------------------------------------------------ the request road

std::string frame(const std::string& params) {
  // A complete request frame with `agent_id` nil and the method fixed to SqlSourceBatch; only
  // `params` varies between cases.
  return map({{S("id"), U(1)},
              {S("graph"), S("g")},
              {S("auth_token"), S("t")},
              {S("agent_id"), kNil},
              {S("method"), S("SqlSourceBatch")},
              {S("params"), params}});
}

std::string request(const std::string& params) {
  std::string out, error;
  // Prefixes "ok: " or "error: " so each case compares a single string for both success and
  // failure.
  if (!ov::protocol::canonical_request_body(frame(params), out, error)) return "error: " + error;
  return "ok: " + hex(out);
}

TEST(SqlSourceRequest, CanonicalisesTheBatchAsThePreparedBodyDoes) {
  const std::string prefix = "request frame does not decode as a typed Request: ";
  // An accepted request must canonicalise to exactly the body prepare_batch builds for the
  // reference batch.
  const std::string body = "ok: " + hex(prepare(kReference).request_body);
  struct C {
    std::string name;
    std::string params;
    std::string want;
  };
  // Unlike prepare_batch, this path keeps the detailed message after the typed-request prefix. It
  // refuses uint 16 keys, both in params and inside the batch. Entries are checked in order, so an
  // invalid batch is reported before a following unknown key.
  for (const C& c : std::initializer_list<C>{
           {"the reference batch", map({{S("batch"), kReference}}), body},
           {"the batch in array form", map({{S("batch"), as_array(reference_batch())}}), body},
           {"the key as index 0", map({{U(0), kReference}}), body},
           {"the key as bin", map({{B("batch"), kReference}}), body},
           {"a row of the wrong width", map({{S("batch"), ref_with("rows", arr({H("90")}))}}),
            "error: " + prefix + "SQL source row width must match columns"},
           {"a second key after the batch", map({{S("batch"), kReference}, {S("extra"), kNil}}),
            "error: " + prefix + "unknown field `extra`, expected `batch`"},
           {"an invalid batch before the extra key", map({{S("batch"), ref_with("rows", H("90"))}, {S("extra"), kNil}}),
            "error: " + prefix + "SQL source batch requires distinct columns and nonempty rows"},
           {"params as an array", arr({kReference}),
            "error: " + prefix + "invalid type: sequence, expected struct variant Method::SqlSourceBatch"},
           {"empty params", H("80"), "error: " + prefix + "missing field `batch`"},
           {"key 1", map({{U(1), kReference}}),
            "error: " + prefix + "invalid value: integer `1`, expected field index 0 <= i < 1"},
           {"batch twice", map({{S("batch"), kReference}, {U(0), kReference}}), "error: " + prefix + "duplicate field `batch`"},
           {"key as uint 16", map({{H("cd 00 00"), kReference}}),
            "error: " + prefix + "invalid type: integer `0`, expected field identifier"},
           {"a batch key as uint 16", map({{S("batch"), as_map(plus(without(reference_batch(), "table"), H("cd 00 06"), S("orders")))}}),
            "error: " + prefix + "invalid type: integer `6`, expected field identifier"},
           {"a bin as the position", map({{S("batch"), ref_with("position", H("c4 02 00 06"))}}),
            "error: " + prefix + "invalid type: byte array, expected adjacently tagged enum CursorPosition"},
           {"twelve elements", map({{S("batch"), as_array(plus(reference_batch(), S("x"), kNil))}}),
            "error: " + prefix + "invalid length 12, expected 11 elements in sequence"},
       })
    EXPECT_EQ(request(c.params), c.want) << c.name;
}

}  // namespace
