// Knowledge streams: the `KnowledgeStream` params read as a request operation,
// and the stream query, family, projection, cursor and request read on their own
// and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "protocol/knowledge/knowledge.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace kn = ov::protocol::knowledge;

// The codec type descriptors these cases run against. Each check call pairs an input hex with
// either the expected canonical output hex or an err(...) text, so one table covers both reading
// and rewriting.
const ov::codec::Type& kMethod = ov::protocol::t_method;
// The query is an internally tagged enum: a family entry picks the variant, and the remaining
// entries are that variant's fields.
const ov::codec::Type& kQuery = kn::t_knowledge_stream_query;
// The family on its own, read as a bare string or a single-key map naming one of the seven
// variants in kFamilies.
const ov::codec::Type& kFamily = kn::t_knowledge_stream_family;
// A cursor struct of fourteen fields, readable as a map, as a sequence or with index keys.
const ov::codec::Type& kCursor = kn::t_knowledge_stream_cursor;
// The request struct of five fields, of which a cursor and a projection may be left out.
const ov::codec::Type& kRequest = kn::t_knowledge_stream_request;

// Hex for a nil value. A nil cursor reads as none, while the string, number and struct fields
// below refuse it as a unit value.
const std::string kNil = "c0";
// The list that ends every unknown-variant message. Its order is also the index order, so 0 reads
// as graph, 1 as sql, 2 as rdf and 3 as vector, and 7 is out of range.
const std::string kFamilies =
    "one of `graph`, `sql`, `rdf`, `vector`, `time_series`, `job`, `cross_modal`";

// The tag entry: the key family, then the variant name, both as strings.
std::string fam(const std::string& name) { return s("family") + s(name); }
// A written query: the tag first, then the fields as given (name, value hex).
std::string written_query(const std::string& name, const Entries& fields) {
  // The header counts the given fields plus one for the tag, so graph_query's label and limit give
  // a header for three entries.
  std::string out = ov::test::header(true, fields.items.size() + 1) + fam(name);
  // Values are already hex and are appended unchanged, so the order of the Entries fixes the
  // canonical field order the reader is expected to write.
  for (const auto& [k, v] : fields.items) out += s(k) + v;
  return out;
}
// A graph query with both fields written out. The limit is raw hex, so cases can pass "00", "07"
// or a wider encoding of their own.
std::string graph_query(const std::string& label, const std::string& limit) {
  // Label comes before limit, which is the canonical order for graph.
  return written_query("graph", Entries{{{"label", s(label)}, {"limit", limit}}});
}

// ---- queries

TEST(KnowledgeStreamQuery, GraphDefaultsAndKeyOrder) {
  // A tag with nothing else reads as an empty label and a zero limit. These are the graph defaults
  // that the shorter forms below fall back to.
  const std::string bare = graph_query("", "00");
  // The map form takes keys in any order, as strings, as bytes or by field index (1 is limit), and
  // writes the limit in its shortest form. The sequence form names the family by name or by index
  // and fills trailing fields with defaults. Three values after the tag are refused because graph
  // has two fields.
  check(kQuery, {
      {m({s("family"), s("graph")}), bare},
      // a "limit" before the tag: written with the tag first and the label filled in
      {m({s("limit"), "05", s("family"), s("graph")}),
       "83a666616d696c79a56772617068a56c6162656ca0a56c696d697405"},
      {m({s("label"), s("x"), s("family"), s("graph")}), graph_query("x", "00")},
      {m({b("family"), s("graph"), "01", "cf0000000000000007"}), graph_query("", "07")},
      {a({s("graph")}), bare},
      {a({s("graph"), s("x")}), graph_query("x", "00")},
      {a({"00", s("x"), "07"}), graph_query("x", "07")},
      {a({s("graph"), s("x"), "07", "07"}), err("invalid length 3, expected 2 elements in sequence")},
  });
}

// Each family has its own fields and defaults. The sequence forms show that job and cross_modal
// take one field, sql two and rdf three, and field indexes in the map form are bounded by those
// same counts.
TEST(KnowledgeStreamQuery, FamiliesAndTheirFields) {
  // A sql query as it is written back. params_msgpack appears even when the input left it out, so
  // it has a default.
  const std::string sql = written_query("sql", Entries{{{"query", s("q")}, {"params_msgpack", "c400"}}});
  // A few more things are pinned here. Opaque bytes accept a list only if each integer fits u8, so
  // 300 is refused. A byte key that is not valid UTF-8 shows up in the message with the
  // replacement character. Field identifiers given in some wider integer encodings are refused
  // rather than read as index 0.
  check(kQuery, {
      {m({s("family"), s("sql")}), err("missing field `query`")},
      {m({s("family"), s("sql"), s("query"), s("q")}), sql},
      {m({s("family"), s("sql"), s("query"), s("q"), s("limit"), "05"}),
       err("unknown field `limit`, expected `query` or `params_msgpack`")},
      // opaque bytes: text and a list of integers are kept as bytes, written as bin
      {m({s("family"), s("sql"), s("query"), s("q"), s("params_msgpack"), s("ab")}),
       written_query("sql", Entries{{{"query", s("q")}, {"params_msgpack", "c4026162"}}})},
      {m({s("family"), s("sql"), s("query"), s("q"), s("params_msgpack"), a({"01", "ccff"})}),
       written_query("sql", Entries{{{"query", s("q")}, {"params_msgpack", "c40201ff"}}})},
      {m({s("family"), s("sql"), s("query"), s("q"), s("params_msgpack"), a({"cd012c"})}),
       err("invalid value: integer `300`, expected u8")},
      {m({s("family"), s("sql"), s("query"), s("q"), s("params_msgpack"), "01"}),
       err("invalid type: integer `1`, expected byte array")},
      {m({s("family"), s("rdf"), s("query"), s("")}),
       written_query("rdf", Entries{{{"query", s("")}, {"base_iri", s("")}, {"type_convention", s("")}}})},
      {a({s("rdf"), s("q"), s("http://x/"), s("camel")}),
       written_query("rdf", Entries{{{"query", s("q")}, {"base_iri", s("http://x/")}, {"type_convention", s("camel")}}})},
      {m({s("family"), s("job"), s("job_id"), s("j"), s("job_id"), s("j")}), err("duplicate field `job_id`")},
      {m({s("family"), s("job"), s("job_id"), s("j")}), written_query("job", Entries{{{"job_id", s("j")}}})},
      {a({s("job"), s("j"), s("x")}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("job")}), err("invalid length 0, expected struct variant KnowledgeStreamQuery::Job with 1 element")},
      {m({s("family"), s("job"), s("job_id"), s("j"), "01", s("j")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("family"), s("job"), "d000", s("j")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("family"), s("job"), s("id"), s("j")}), err("unknown field `id`, expected `job_id`")},
      {m({s("family"), s("job"), b("id\xff"), s("j")}), err("unknown field `id\xef\xbf\xbd`, expected `job_id`")},
      {m({s("family"), s("job"), "cd0000", s("j")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("family"), s("cross_modal"), s("text"), kNil}), err("invalid type: unit value, expected a string")},
      {m({s("family"), s("cross_modal"), s("text"), b("t")}), written_query("cross_modal", Entries{{{"text", s("t")}}})},
      {m({s("family"), s("cross_modal"), s("text"), "c401ff"}), err("invalid value: byte array, expected a string")},
      {a({s("cross_modal")}),
       err("invalid length 0, expected struct variant KnowledgeStreamQuery::CrossModal with 1 element")},
      {a({s("sql")}), err("invalid length 0, expected struct variant KnowledgeStreamQuery::Sql with 2 elements")},
      {a({s("rdf")}), err("invalid length 0, expected struct variant KnowledgeStreamQuery::Rdf with 3 elements")},
      {m({s("family"), s("graph"), "02", "00"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("family"), s("rdf"), "03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// The vector family requires k as a non-negative integer that fits usize, refusing floats. It
// defaults keywords and query_embedding to empty lists, and embedding numbers are written back as
// 32-bit floats. The time_series family takes series_id, from and to, and each bound must fit an
// i64.
TEST(KnowledgeStreamQuery, VectorAndTimeSeries) {
  // The expected vector query when only k is given: both lists are written out empty and k is
  // written as given.
  const std::string empty_vector =
      written_query("vector", Entries{{{"keywords", "90"}, {"query_embedding", "90"}, {"k", "0a"}}});
  // The family may be an index here as well: 3, in its one-byte form or in one wider unsigned
  // form, reads as vector. A sequence that carries keywords, query_embedding and k is accepted,
  // and its wide k is written back shortest.
  check(kQuery, {
      // the family by index, with both lists left out
      {m({s("family"), "03", s("k"), "0a"}), empty_vector},
      {m({s("family"), "cc03", s("k"), "0a"}), empty_vector},
      {m({s("family"), s("vector")}), err("missing field `k`")},
      {m({s("family"), s("vector"), s("k"), "ff"}), err("invalid value: integer `-1`, expected usize")},
      {m({s("family"), s("vector"), s("k"), "cb3ff8000000000000"}),
       err("invalid type: floating point `1.5`, expected usize")},
      {a({s("vector")}), err("invalid length 2, expected struct variant KnowledgeStreamQuery::Vector with 3 elements")},
      {a({s("vector"), a({s("a")})}),
       err("invalid length 2, expected struct variant KnowledgeStreamQuery::Vector with 3 elements")},
      {a({s("vector"), a({s("a"), s("b")}), "90", "cf0000000000000002"}),
       written_query("vector", Entries{{{"keywords", a({s("a"), s("b")})}, {"query_embedding", "90"}, {"k", "02"}}})},
      // an integer, a 32-bit float and a 64-bit float narrowed to the nearest single
      {m({s("family"), s("vector"), s("k"), "01", s("query_embedding"), a({"01", "ca40200000", "cb3fb999999999999a"})}),
       written_query("vector", Entries{{{"keywords", "90"},
                                        {"query_embedding", a({"ca3f800000", "ca40200000", "ca3dcccccd"})},
                                        {"k", "01"}}})},
      // NaN and the infinities pass; a double past the single range becomes infinity
      {m({s("family"), s("vector"), s("k"), "01", s("query_embedding"),
          a({"cb7ff8000000000000", "cbfff0000000000000", "ca7f800000", "cb7e37e43c8800759c"})}),
       written_query("vector", Entries{{{"keywords", "90"},
                                        {"query_embedding", a({"ca7fc00000", "caff800000", "ca7f800000", "ca7f800000"})},
                                        {"k", "01"}}})},
      {m({s("family"), s("vector"), s("k"), "01", s("query_embedding"), a({s("x")})}),
       err("invalid type: string \"x\", expected f32")},
      {m({s("family"), s("vector"), s("k"), "01", s("keywords"), s("a")}),
       err("invalid type: string \"a\", expected a sequence")},
      {m({s("family"), s("vector"), s("k"), "01", s("query_embedding"), kNil}),
       err("invalid type: unit value, expected a sequence")},
      {a({s("time_series"), s("s"), "01"}),
       err("invalid length 2, expected struct variant KnowledgeStreamQuery::TimeSeries with 3 elements")},
      // no order between the bounds; negative bounds in their shortest signed form
      {a({s("time_series"), s("s"), "05", "d1ff00"}),
       written_query("time_series", Entries{{{"series_id", s("s")}, {"from", "05"}, {"to", "d1ff00"}}})},
      {a({s("time_series"), s("s"), "d3fffffffffffffffb", "cd0100"}),
       written_query("time_series", Entries{{{"series_id", s("s")}, {"from", "fb"}, {"to", "cd0100"}}})},
      {a({s("time_series"), s("s"), "cf8000000000000000", "00"}),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {m({s("family"), s("time_series"), s("series_id"), s("s"), s("to"), "01"}), err("missing field `from`")},
  });
}

// Tag problems are judged on their own. Names are case-sensitive, indexes must be below 7, and a
// repeated family key is refused. An empty map and an empty sequence both report the missing tag,
// and a bare integer or string is refused as not the tagged enum.
TEST(KnowledgeStreamQuery, TagRefusals) {
  // Values beside the tag are held until the tag is known. In these cases the nil job_id is never
  // the error reported while the family is duplicated, unknown or missing.
  check(kQuery, {
      {m({s("family"), s("Graph")}), err("unknown variant `Graph`, expected " + kFamilies)},
      {m({b("family"), b("grap\xff")}), err("unknown variant `grap\xef\xbf\xbd`, expected " + kFamilies)},
      {m({s("family"), "07"}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {m({s("family"), "cd0003"}), err("invalid type: integer `3`, expected variant identifier")},
      {m({s("family"), "d003"}), err("invalid type: integer `3`, expected variant identifier")},
      {m({s("family"), kNil}), err("invalid type: unit value, expected variant identifier")},
      {m({s("family"), s("job"), s("family"), s("job"), s("job_id"), s("j")}), err("duplicate field `family`")},
      {m({s("job_id"), s("j")}), err("missing field `family`")},
      // the tag is read during the walk, before any field set aside beside it
      {m({s("family"), s("job"), s("job_id"), kNil, b("family"), s("job")}), err("duplicate field `family`")},
      {m({s("job_id"), kNil, s("family"), s("x")}), err("unknown variant `x`, expected " + kFamilies)},
      {m({s("job_id"), kNil}), err("missing field `family`")},
      {"90", err("missing field `family`")},
      {"80", err("missing field `family`")},
      {"01", err("invalid type: integer `1`, expected internally tagged enum KnowledgeStreamQuery")},
      {s("graph"), err("invalid type: string \"graph\", expected internally tagged enum KnowledgeStreamQuery")},
  });
}

// ---- families and projections

TEST(KnowledgeStreamFamily, Spellings) {
  // A family reads from a string, or from a map with exactly one key whose value is nil or an
  // empty map. That key may be a name, bytes or an index (2 is rdf), and each accepted form is
  // written back as the plain string. Bytes on their own, a bare integer, a non-unit value and a
  // map of zero or two keys are refused.
  check(kFamily, {
      {s("rdf"), s("rdf")},
      {m({s("rdf"), kNil}), s("rdf")},
      {m({s("rdf"), "80"}), s("rdf")},
      {m({"02", kNil}), s("rdf")},
      {m({b("time_series"), kNil}), s("time_series")},
      {m({s("sql"), "01"}), err("invalid type: integer `1`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("sql"), kNil, s("rdf"), kNil}), err("invalid value: map, expected map with a single key")},
      {"04", err("invalid type: integer `4`, expected string or map")},
      {b("rdf"), err("invalid type: byte array, expected string or map")},
      {s("Rdf"), err("unknown variant `Rdf`, expected " + kFamilies)},
      {m({"07", kNil}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {m({"d002", kNil}), err("invalid type: integer `2`, expected variant identifier")},
  });
}

// ---- cursors

const Entries kCursorEntries{{
    {"schema_version", "01"},
    {"family", s("sql")},
    {"integrity_ref", s("i")},
    {"tenant_ref", s("t")},
    {"access_policy_ref", s("a")},
    {"placement_ref", s("p")},
    {"snapshot_ref", s("s")},
    {"query_ref", s("q")},
    {"derivation_ref", s("d")},
    {"evidence_set_ref", s("e")},
    {"batch_size", "cd01f4"},
    {"row_offset", "cd03e8"},
    {"batch_index", "02"},
    {"exhausted", "c2"},
}};

// A cursor reads from a map in either key order, from a sequence or with index keys, and it writes
// one canonical map. A family given as a map index is written by name. The full u64 range of
// row_offset is kept, and a wide signed batch_index is written shortest.
TEST(KnowledgeStreamCursor, FormsAndDefaults) {
  // The canonical cursor: kCursorEntries as a map in declaration order.
  const std::string written = kCursorEntries.map();
  // The map header must count all fourteen entries, fixmap 0x80 plus 14, so every case below
  // compares against a well-formed reference.
  EXPECT_EQ(written.substr(0, 2), "8e");
  // The same cursor with every reference field empty. It shows that empty strings are read and
  // kept rather than refused or dropped.
  Entries blank = kCursorEntries;
  // Eight reference fields, each set to the empty string.
  for (const char* ref : {"integrity_ref", "tenant_ref", "access_policy_ref", "placement_ref", "snapshot_ref",
                          "query_ref", "derivation_ref", "evidence_set_ref"})
    blank = blank.with(ref, s(""));
  // Where a case changes one field's value, the expected output carries the same change, so only
  // that field's reading and rewriting is under test.
  check(kCursor, {
      {written, written},
      {kCursorEntries.reversed().map(), written},
      {kCursorEntries.seq(), written},
      {kCursorEntries.by_index(), written},
      {blank.map(), blank.map()},
      {kCursorEntries.with("family", m({"01", kNil})).map(), written},
      {kCursorEntries.with("exhausted", "c3").map(), kCursorEntries.with("exhausted", "c3").map()},
      {kCursorEntries.with("row_offset", "cfffffffffffffffff").map(),
       kCursorEntries.with("row_offset", "cfffffffffffffffff").map()},
      {kCursorEntries.with("batch_index", "d3000000000000000a").map(), kCursorEntries.with("batch_index", "0a").map()},
      // undeclared keys, named or by a position past the last, are skipped unread
      {kCursorEntries.with("unused", m({"01", "02"})).map(), written},
      {kCursorEntries.keyed("exhausted", "0d"), written},
      {kCursorEntries.with("extra", "ff").keyed("extra", "0e"), written},
  });
}

// With several fields missing, the first one in declaration order is named (tenant_ref before
// exhausted). schema_version must fit u16, batch_size u32 and row_offset u64, and exhausted takes
// only a boolean. A sequence must hold exactly fourteen values. Index 13 as a plain key is
// accepted, but the same 13 in a wider encoding is refused.
TEST(KnowledgeStreamCursor, Refusals) {
  // The duplicate case renames the extra entry's key to batch_size, so that name appears twice in
  // one map.
  check(kCursor, {
      {kCursorEntries.without("exhausted").map(), err("missing field `exhausted`")},
      {kCursorEntries.without("exhausted").without("tenant_ref").map(), err("missing field `tenant_ref`")},
      {kCursorEntries.with("exhausted", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kCursorEntries.with("schema_version", "ce00011170").map(), err("invalid value: integer `70000`, expected u16")},
      {kCursorEntries.with("batch_size", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kCursorEntries.with("row_offset", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kCursorEntries.with("query_ref", kNil).map(), err("invalid type: unit value, expected a string")},
      {kCursorEntries.with("family", s("Sql")).map(), err("unknown variant `Sql`, expected " + kFamilies)},
      {kCursorEntries.with("family", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kCursorEntries.with("extra", kNil).keyed("extra", s("batch_size")), err("duplicate field `batch_size`")},
      {kCursorEntries.keyed("exhausted", "cd000d"), err("invalid type: integer `13`, expected field identifier")},
      {ov::test::header(false, 13) + kCursorEntries.values(13),
       err("invalid length 13, expected struct KnowledgeStreamCursor with 14 elements")},
      {kCursorEntries.seq_plus(kNil, 1), err("invalid length 15, expected 14 elements in sequence")},
      {"90", err("invalid length 0, expected struct KnowledgeStreamCursor with 14 elements")},
      {s("c"), err("invalid type: string \"c\", expected struct KnowledgeStreamCursor")},
  });
}

// ---- requests

const std::string kJob = m({s("family"), s("job"), s("job_id"), s("j")});
// The request fields these cases start from. query is kJob, the job query in map form, and cursor
// and projection are left to their defaults.
const Entries kRequestEntries{{
    {"schema_version", "01"},
    {"query", kJob},
    {"batch_size", "cd01f4"},
}};
// arrow_ipc is the one projection variant, at index 0, and it is what an omitted projection is
// written as.
const std::string kArrow = s("arrow_ipc");
// A written request: its fields as given, then the projection.
std::string written_request(const Entries& fields) { return fields.with("projection", kArrow).map(); }
// The canonical request without a cursor: no cursor key is written, and the projection is added
// last.
const std::string kPlain = written_request(kRequestEntries);
// The canonical request with a cursor, which appears as the canonical cursor map whatever form it
// was read in.
const std::string kWithCursor = written_request(kRequestEntries.with("cursor", kCursorEntries.map()));

// A request reads as a map in any order, with index keys, or as a sequence of three to five
// values. A nil cursor is the same as none, and the cursor's own batch_size and family are not
// checked against the request's. Undeclared names and indexes past the last (5 and 7) are skipped,
// and a query key given as bytes is accepted.
TEST(KnowledgeStreamRequest, FormsAndDefaults) {
  check(kRequest, {
      {kRequestEntries.map(), kPlain},
      {kRequestEntries.with("cursor", kNil).map(), kPlain},
      {kRequestEntries.with("projection", kArrow).with("cursor", kCursorEntries.seq()).map(), kWithCursor},
      {kRequestEntries.with("cursor", kCursorEntries.map()).reversed().map(), kWithCursor},
      {kRequestEntries.by_index(), kPlain},
      {kRequestEntries.seq(), kPlain},
      {a({"01", kJob, "cd01f4", kNil}), kPlain},
      {a({"01", kJob, "cd01f4", kNil, kArrow}), kPlain},
      {a({"01", a({s("job"), s("j")}), "cd01f4", kCursorEntries.seq(), m({"00", kNil})}), kWithCursor},
      // a cursor whose family and batch size differ from the request's is carried as it is
      {kRequestEntries.with("cursor", kCursorEntries.with("batch_size", "00").map()).map(),
       written_request(kRequestEntries.with("cursor", kCursorEntries.with("batch_size", "00").map()))},
      {kRequestEntries.with("batch_size", "00").map(), written_request(kRequestEntries.with("batch_size", "00"))},
      // undeclared keys are skipped with their values unread
      {kRequestEntries.with("format", m({"01", "02"})).map(), kPlain},
      {kRequestEntries.with("unused", "ff").keyed("unused", "07"), kPlain},
      {kRequestEntries.with("unused", "ff").keyed("unused", "05"), kPlain},
      {kRequestEntries.keyed("query", b("query")), kPlain},
  });
}

// A projection reads like a family: a string, or a single-key map keyed by name, bytes or index 0
// with a nil or empty-map value. Nil, an uppercase name, bytes alone, index 1 and a non-unit value
// are refused.
TEST(KnowledgeStreamRequest, Projection) {
  // Writes the base request with only its projection replaced, so each case varies that one value.
  const auto with = [](const std::string& projection) { return kRequestEntries.with("projection", projection).map(); };
  check(kRequest, {
      {with(m({kArrow, kNil})), kPlain},
      {with(m({kArrow, "80"})), kPlain},
      {with(m({"00", kNil})), kPlain},
      {with(m({b("arrow_ipc"), kNil})), kPlain},
      {with(kNil), err("invalid type: unit value, expected string or map")},
      {with(s("ARROW_IPC")), err("unknown variant `ARROW_IPC`, expected `arrow_ipc`")},
      {with(m({kArrow, "01"})), err("invalid type: integer `1`, expected unit")},
      {with("80"), err("invalid value: map, expected map with a single key")},
      {with("00"), err("invalid type: integer `0`, expected string or map")},
      {with(b("arrow_ipc")), err("invalid type: byte array, expected string or map")},
      {with(m({"01", kNil})), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {with(m({"d000", kNil})), err("invalid type: integer `0`, expected variant identifier")},
  });
}

// schema_version must be a u16 integer, refusing negatives and floats, and batch_size a u32 that
// is not nil. Missing fields are named in declaration order. A nil query is refused, a sequence
// must hold three to five values, and a cursor that is present is checked in full.
TEST(KnowledgeStreamRequest, Refusals) {
  check(kRequest, {
      {kRequestEntries.with("schema_version", "ce00011170").map(), err("invalid value: integer `70000`, expected u16")},
      {kRequestEntries.with("schema_version", "ff").map(), err("invalid value: integer `-1`, expected u16")},
      {kRequestEntries.with("schema_version", "cb3ff8000000000000").map(),
       err("invalid type: floating point `1.5`, expected u16")},
      {kRequestEntries.with("batch_size", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kRequestEntries.with("batch_size", kNil).map(), err("invalid type: unit value, expected u32")},
      {kRequestEntries.with("format", "01").keyed("format", s("batch_size")), err("duplicate field `batch_size`")},
      // a nil cursor is none, yet its key counts as seen
      {kRequestEntries.with("cursor", kNil).with("again", kNil).keyed("again", s("cursor")), err("duplicate field `cursor`")},
      {kRequestEntries.without("batch_size").map(), err("missing field `batch_size`")},
      {kRequestEntries.without("query").without("schema_version").map(), err("missing field `schema_version`")},
      {kRequestEntries.with("query", kNil).map(),
       err("invalid type: unit value, expected internally tagged enum KnowledgeStreamQuery")},
      // the first bad entry in map order decides
      {m({s("batch_size"), s("x"), s("schema_version"), "ff"}), err("invalid type: string \"x\", expected u32")},
      {kRequestEntries.with("cursor", s("c")).map(), err("invalid type: string \"c\", expected struct KnowledgeStreamCursor")},
      {kRequestEntries.with("cursor", kCursorEntries.without("exhausted").map()).map(), err("missing field `exhausted`")},
      {kRequestEntries.keyed("query", "d001"), err("invalid type: integer `1`, expected field identifier")},
      {a({"01", kJob}), err("invalid length 2, expected struct KnowledgeStreamRequest with 5 elements")},
      {"90", err("invalid length 0, expected struct KnowledgeStreamRequest with 5 elements")},
      {kRequestEntries.seq_plus(kNil + kArrow + kNil, 3), err("invalid length 6, expected 5 elements in sequence")},
      // position 3 of a sequence is the cursor: a projection standing there is refused
      {a({"01", kJob, "cd01f4", kArrow}), err("invalid type: string \"arrow_ipc\", expected struct KnowledgeStreamCursor")},
      {s("r"), err("invalid type: string \"r\", expected struct KnowledgeStreamRequest")},
  });
}

// ---- the operation

std::string stream(const std::string& params) { return method_body("KnowledgeStream", params); }

// The expected body is spelled out in hex to pin the whole method frame. The input request omits
// the projection, and the output gains it after batch_size.
TEST(KnowledgeStreamMethod, WorkedExample) {
  // 82, A6 "method", AF "KnowledgeStream", A6 "params", 81, A7 "request", 84, AE "schema_version", 01,
  // A5 "query", 82, A6 "family", A3 "job", A6 "job_id", A1 "j", AA "batch_size", CD 01 F4,
  // AA "projection", A9 "arrow_ipc"
  const std::string body =
      "82a66d6574686f64af4b6e6f776c6564676553747265616da6706172616d7381a77265717565737484"
      "ae736368656d615f76657273696f6e01a5717565727982a666616d696c79a36a6f62a66a6f625f6964a16a"
      "aa62617463685f73697a65cd01f4aa70726f6a656374696f6ea9" + ov::test::compact_hex("arrow_ipc");
  // The params map holds the single key request, with the base request as its value.
  check(kMethod, {{stream(m({s("request"), kRequestEntries.map()})), body}});
}

// Unlike the request and the cursor, the params map refuses any key other than request. That key
// may be the name, bytes, or index 0 in one-byte or 64-bit form. A sequence or nil in place of the
// map is refused.
TEST(KnowledgeStreamMethod, Params) {
  // The request in the form it is read, without a projection.
  const std::string request = kRequestEntries.map();
  // The expected method body, with the request written as kPlain.
  const std::string written = stream(m({s("request"), kPlain}));
  // A cursor given as a sequence inside the params is written back as the canonical cursor map.
  check(kMethod, {
      {stream(m({"00", request})), written},
      {stream(m({"cf0000000000000000", request})), written},
      {stream(m({b("request"), request})), written},
      {stream(m({s("request"), kRequestEntries.with("cursor", kCursorEntries.seq()).map()})),
       stream(m({s("request"), kWithCursor}))},
      {stream(a({request})), err("invalid type: sequence, expected struct variant Method::KnowledgeStream")},
      {stream(kNil), err("invalid type: unit value, expected struct variant Method::KnowledgeStream")},
      {stream("80"), err("missing field `request`")},
      {stream(m({s("request"), request, s("format"), s("arrow")})),
       err("unknown field `format`, expected `request`")},
      {stream(m({b("form\xff"), kNil})), err("unknown field `form\xef\xbf\xbd`, expected `request`")},
      {stream(m({"01", request})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {stream(m({"cd0000", request})), err("invalid type: integer `0`, expected field identifier")},
      {stream(m({s("request"), request, s("request"), request})), err("duplicate field `request`")},
      // the first value is read before the second key is met
      {stream(m({s("request"), kNil, s("request"), request})),
       err("invalid type: unit value, expected struct KnowledgeStreamRequest")},
  });
}

}  // namespace
