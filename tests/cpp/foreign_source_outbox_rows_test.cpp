// Foreign-source descriptions and outbox targets as their canonical writers lay
// them out, and the rows of an SQL-source batch read from a request's buffered
// values. Every accepted case is also read back from its output, which must
// give the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "protocol/outbox/outbox.hpp"
#include "protocol/sql_source/sql_source.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace sql = ov::protocol::sql_source;
namespace ob = ov::protocol::outbox;

// Hex text of single encoded values, spliced as whole elements into the hex the builders below
// produce; kNil also stands for an absent score field or a null cell value.
const std::string kNil = "c0", kTrue = "c3", kFalse = "c2";

// `times` copies of `item`.
std::string repeat(const std::string& item, std::size_t times) {
  // Building the result in one string keeps the large limit cases cheap, such as the 1,048,577
  // zero bytes of the oversized bytes cell; a `times` of 0 gives an empty string.
  std::string out;
  // Reserving the full size up front means the loop appends without reallocating.
  out.reserve(item.size() * times);
  for (std::size_t k = 0; k < times; ++k) out += item;
  return out;
}

// ---- foreign sources

// {variant: fields}
std::string source(const std::string& variant, const std::string& fields) { return m({s(variant), fields}); }

// The canonical capabilities record has a single key; operation sources given it as a one-element
// array or as a map are both written this way.
std::string capabilities(bool pushdown) { return m({s("key_filter_pushdown"), pushdown ? kTrue : kFalse}); }

// Claims of a remote engine; `node` and `priority` are left out when empty.
std::string claims(const std::string& node = {}, const std::string& priority = {}) {
  // The eight fixed pairs come in the writer's order, from principal to delegation; an empty
  // scopes list is still written.
  std::string out = s("principal") + s("p") + s("tenant") + s("t") + s("audience") + s("a") + s("agent_id") + s("x") +
                    s("roles") + a({s("r1"), s("r2")}) + s("scopes") + a({}) + s("policy_version") + s("v1") +
                    s("delegation") + a({s("d")});
  // The count passed to header must equal the number of pairs appended, or the expected bytes
  // would not match the writer's output; it starts at the eight fixed pairs.
  std::size_t n = 8;
  // Node goes before priority, because the writer puts node first even when the input lists
  // priority first.
  if (!node.empty()) out += s("node") + s(node), ++n;
  if (!priority.empty()) out += s("priority") + s(priority), ++n;
  // The header is prepended only once the count is final, so the optional pairs are counted first.
  return header(true, n) + out;
}

// The four Sql inputs differ in form and completeness, but each must reach the single canonical
// byte sequence held in sql_written.
TEST(ForeignSourceWriting, NamedAndSqlSourcesByteForByte) {
  // The canonical Sql record always has five keys in this order, with nil for a missing score
  // field and an empty array for missing columns.
  const std::string sql_written = source("Sql", m({s("dsn"), s("d"), s("query"), s("q"), s("id_field"), s("i"),
                                                   s("score_field"), kNil, s("columns"), a({})}));
  // The first case feeds in canonical output unchanged, showing that already-canonical bytes pass
  // through as they are.
  check(sql::t_foreign_source_spec, {
      // {"Named": {"name": "n"}}, from the map and from the array of the record.
      {"81a54e616d656481a46e616d65a16e", "81a54e616d656481a46e616d65a16e"},
      {source("Named", a({s("n")})), "81a54e616d656481a46e616d65a16e"},
      // No score field: nil in its place, five fields all the same; no columns: an empty array.
      {source("Sql", m({s("dsn"), s("d"), s("query"), s("q"), s("id_field"), s("i")})), sql_written},
      {source("Sql", a({s("d"), s("q"), s("i"), kNil, a({})})), sql_written},
      {"81a353716c85a364736ea164a57175657279a171a869645f6669656c64a169ab73636f72655f6669656c64c0a7636f6c756d6e7390",
       sql_written},
      // Columns keep their order; a present score field is written as its text.
      {source("Sql", a({s("d"), s("q"), s("i"), s("s"), a({s("z"), s("a"), s("z")})})),
       source("Sql", m({s("dsn"), s("d"), s("query"), s("q"), s("id_field"), s("i"), s("score_field"), s("s"),
                        s("columns"), a({s("z"), s("a"), s("z")})}))},
  });
}

// Nested records are normalized like top-level ones: missing optional parts are dropped or filled
// in, column maps are sorted, and positional forms are expanded to named maps.
TEST(ForeignSourceWriting, NestedRecordsOfHttpJsonCypherAndOperationSources) {
  // When columns are absent, the canonical field map keeps exactly two entries with a nil score,
  // and no empty columns key is written.
  const std::string two_entry_map = m({s("id"), s("i"), s("score"), kNil});
  // In the array form, the field map is [id, score, columns]; an empty columns map there is
  // written the same as absent columns.
  check(sql::t_foreign_source_spec, {
      // A field map without columns has exactly "id" and "score".
      {source("HttpJson", m({s("url"), s("u"), s("json_path"), s("$.x"), s("field_map"), m({s("id"), s("i")})})),
       source("HttpJson", m({s("url"), s("u"), s("json_path"), s("$.x"), s("field_map"), two_entry_map}))},
      {source("HttpJson", a({s("u"), s("$.x"), a({s("i"), kNil, m({})})})),
       source("HttpJson", m({s("url"), s("u"), s("json_path"), s("$.x"), s("field_map"), two_entry_map}))},
      // Columns given as "b" then "a" are written "a" first.
      {source("HttpJson", m({s("url"), s("u"), s("json_path"), s("$"),
                             s("field_map"), m({s("id"), s("i"), s("score"), s("sc"),
                                                s("columns"), m({s("b"), s("B"), s("a"), s("A")})})})),
       source("HttpJson", m({s("url"), s("u"), s("json_path"), s("$"),
                             s("field_map"), m({s("id"), s("i"), s("score"), s("sc"),
                                                s("columns"), m({s("a"), s("A"), s("b"), s("B")})})}))},
      // The backend comes first and is written by its name.
      {source("Cypher", a({m({"02", kNil}), s("e"), s("g"), s("q"), s("i"), kNil})),
       source("Cypher", m({s("backend"), s("FalkorDb"), s("endpoint"), s("e"), s("graph"), s("g"), s("query"), s("q"),
                           s("id_field"), s("i"), s("score_field"), kNil}))},
      {source("Cypher", a({s("Neo4j"), s("e"), s("g"), s("q"), s("i"), s("sc")})),
       source("Cypher", m({s("backend"), s("Neo4j"), s("endpoint"), s("e"), s("graph"), s("g"), s("query"), s("q"),
                           s("id_field"), s("i"), s("score_field"), s("sc")}))},
      // Operation sources end with their capabilities, one boolean.
      {source("Api", a({s("op"), a({kTrue})})),
       source("Api", m({s("operation"), s("op"), s("capabilities"), capabilities(true)}))},
      {source("Mcp", a({s("srv"), s("tool"), a({kFalse})})),
       source("Mcp", m({s("server"), s("srv"), s("tool"), s("tool"), s("capabilities"), capabilities(false)}))},
      {source("A2a", a({s("ag"), s("sk"), m({s("key_filter_pushdown"), kTrue})})),
       source("A2a", m({s("agent"), s("ag"), s("skill"), s("sk"), s("capabilities"), capabilities(true)}))},
      {source("GraphQl", a({s("e"), s("o"), a({kFalse})})),
       source("GraphQl", m({s("endpoint"), s("e"), s("operation"), s("o"), s("capabilities"), capabilities(false)}))},
      // The other sources with an optional score field.
      {source("Trino", a({s("e"), s("c"), s("sch"), s("q"), s("i"), kNil})),
       source("Trino", m({s("endpoint"), s("e"), s("catalog"), s("c"), s("schema"), s("sch"), s("query"), s("q"),
                          s("id_field"), s("i"), s("score_field"), kNil}))},
      {source("SparkBatch", a({s("art"), s("i"), s("sc")})),
       source("SparkBatch", m({s("artifact_ref"), s("art"), s("id_field"), s("i"), s("score_field"), s("sc")}))},
      {source("BrainGuarded", a({s("e"), s("gp"), s("q"), s("i"), kNil})),
       source("BrainGuarded", m({s("endpoint"), s("e"), s("guard_policy"), s("gp"), s("query"), s("q"),
                                 s("id_field"), s("i"), s("score_field"), kNil}))},
  });
}

// A remote engine has seven fields, and its context is the claims record, so each case varies only
// the context.
TEST(ForeignSourceWriting, RemoteEngineWritesSevenFieldsWithItsClaims) {
  // Builds the canonical named form; the expected output of every case uses it.
  const auto remote = [](const std::string& context) {
    return source("RemoteEngine", m({s("endpoint"), s("https://e"), s("graph"), s("g"), s("secret"), s("k"),
                                     s("context"), context, s("uql"), s("u"), s("cypher"), s("c"),
                                     s("id_field"), s("id")}));
  };
  // Builds the positional form, with the same seven values in the same order as the named form.
  const auto remote_seq = [](const std::string& context) {
    return source("RemoteEngine", a({s("https://e"), s("g"), s("k"), context, s("u"), s("c"), s("id")}));
  };
  // Node and priority given as nil are dropped like absent ones; in the array form of the claims,
  // node and priority take the ninth and tenth positions, so nil then "hi" gives nine entries.
  check(sql::t_foreign_source_spec, {
      // Claims without node and priority: eight entries.
      {remote_seq(claims()), remote(claims())},
      {remote(m({s("principal"), s("p"), s("tenant"), s("t"), s("audience"), s("a"), s("agent_id"), s("x"),
                 s("roles"), a({s("r1"), s("r2")}), s("scopes"), a({}), s("policy_version"), s("v1"),
                 s("delegation"), a({s("d")}), s("node"), kNil, s("priority"), kNil})),
       remote(claims())},
      // With both: ten, node before priority.
      {remote(m({s("priority"), s("hi"), s("node"), s("n1"), s("principal"), s("p"), s("tenant"), s("t"),
                 s("audience"), s("a"), s("agent_id"), s("x"), s("roles"), a({s("r1"), s("r2")}), s("scopes"), a({}),
                 s("policy_version"), s("v1"), s("delegation"), a({s("d")})})),
       remote(claims("n1", "hi"))},
      {remote_seq(a({s("p"), s("t"), s("a"), s("x"), a({s("r1"), s("r2")}), a({}), s("v1"), a({s("d")}), kNil, s("hi")})),
       remote(claims({}, "hi"))},
  });
}

// ---- outbox targets

std::string native(const std::string& store, const std::string& scope) {
  // Expected canonical native_store target: the tag comes first, then store, tenant_id and scope;
  // only the store name and scope record vary here.
  return m({s("target"), s("native_store"), s("store"), s(store), s("tenant_id"), s("t1"), s("scope"), scope});
}

// Whatever order or form the input uses, including a tag or store given as an integer instead of a
// name, the output starts with the target tag and names each variant.
TEST(OutboxTargetWriting, TagsFirstInEveryVariant) {
  // A tenant-wide scope needs only its tag, so its record has one entry.
  const std::string tenant = m({s("scope"), s("tenant")});
  // The array form gives the tag, store, tenant and scope by position, and the scope's own array
  // starts with its tag.
  check(ob::t_outbox_target, {
      // {"target": "graph", "graph": "g1"}, from either form.
      {"82a6746172676574a56772617068a56772617068a26731", "82a6746172676574a56772617068a56772617068a26731"},
      {a({s("graph"), s("g1")}), "82a6746172676574a56772617068a56772617068a26731"},
      {m({s("graph"), s("g1"), s("target"), "00"}), "82a6746172676574a56772617068a56772617068a26731"},
      // The jobs store for the whole tenant: a scope record of one entry.
      {a({s("native_store"), s("jobs"), s("t1"), a({s("tenant")})}), native("jobs", tenant)},
      {m({s("scope"), m({s("scope"), "00"}), s("tenant_id"), s("t1"), s("store"), m({"02", kNil}),
          s("target"), s("native_store")}),
       native("jobs", tenant)},
      // Narrower scopes: two entries, the scope's tag first.
      {a({s("native_store"), m({"01", kNil}), s("t1"), a({s("semantic_binding"), s("bind-7")})}),
       native("semantic_index", m({s("scope"), s("semantic_binding"), s("binding_id"), s("bind-7")}))},
      {a({"01", s("sql_catalog"), s("t1"), m({s("resource"), s("orders"), s("scope"), "02"})}),
       native("sql_catalog", m({s("scope"), s("sql_resource"), s("resource"), s("orders")}))},
      {a({s("native_store"), s("agent_library"), s("t1"), a({s("tenant")})}), native("agent_library", tenant)},
  });
}

// ---- rows of an SQL-source batch from buffered values

std::string cell(const std::string& kind, const std::string& payload) {
  // A canonical cell is a two-key map, kind before value; each expected output below is written
  // this way.
  return m({s("kind"), s(kind), s("value"), payload});
}
// The canonical null cell has no value key; inputs that give a nil value are written in this
// shorter form.
const std::string kNullCell = m({s("kind"), s("null")});
const std::string kInt5 = cell("int", "05");
// The unknown-variant error lists nine names, which matches the bound in the "variant index 0 <= i
// < 9" error.
const std::string kNames =
    "one of `null`, `int`, `finite_float`, `text`, `bool`, `timestamp`, `bytes`, `json`, `finite_vector`";
// This is the tail of the error for any cell-map key that is neither name.
const std::string kKeys = "\"kind\" or \"value\"";

// Rows holding one cell.
std::string one(const std::string& c) { return a({a({c})}); }

// A cell is accepted as a map in either key order, as a two-element array, with its kind as text,
// bytes or an integer index, and with its keys given as integers 0 and 1 in narrow or wide
// encodings; every spelling is written as kInt5.
TEST(SqlSourceRowsFromRequestValues, EverySpellingOfOneCell) {
  // Null still needs two elements in the array form, and its value must be nil, so an integer 0
  // there is refused as the wrong type.
  check(sql::t_sql_source_rows, {
      {one(m({s("kind"), s("int"), s("value"), "05"})), one(kInt5)},
      {one(m({s("value"), "05", s("kind"), s("int")})), one(kInt5)},
      {one(a({s("int"), "05"})), one(kInt5)},
      {one(a({"01", "05"})), one(kInt5)},
      {one(m({"00", s("int"), "01", "05"})), one(kInt5)},
      {one(m({"cc00", s("int"), "cf0000000000000001", "05"})), one(kInt5)},
      {one(a({b("int"), "05"})), one(kInt5)},
      // The kind of the map form is read as in the array form: a name as text
      // or bytes, or an index.
      {one(m({s("kind"), "01", s("value"), "05"})), one(kInt5)},
      {one(m({s("kind"), b("int"), s("value"), "05"})), one(kInt5)},
      {one(m({s("kind"), m({s("int"), kNil}), s("value"), "05"})),
       err("invalid type: map, expected variant identifier")},
      // The null cell.
      {one(kNullCell), one(kNullCell)},
      {one(a({s("null"), kNil})), one(kNullCell)},
      {one(m({s("value"), kNil, s("kind"), s("null")})), one(kNullCell)},
      {one(a({s("null")})), err("invalid length 1, expected adjacently tagged enum SqlSourceCell")},
      {one(a({})), err("invalid length 0, expected adjacently tagged enum SqlSourceCell")},
      {one(m({s("kind"), s("null"), s("value"), "00"})),
       err("invalid type: integer `0`, expected unit variant SqlSourceCell::Null")},
  });
}

// The order of checks decides which error is reported: duplicate keys are caught as the key is
// read, while unknown keys and extra elements are caught only after the payload has been read.
TEST(SqlSourceRowsFromRequestValues, RefusesMalformedCellMapsAndKinds) {
  // Key 2 gives "invalid value" while a wide-encoded 0 gives "invalid type"; both cases pin the
  // exact error text.
  check(sql::t_sql_source_rows, {
      {one(m({s("kind"), s("text")})), err("missing field `value`")},
      {one(m({s("value"), s("x")})), err("missing field `kind`")},
      {one(m({})), err("missing field `kind`")},
      // The second kind is refused before it is read.
      {one(m({s("kind"), s("int"), s("kind"), "63"})), err("duplicate field `kind`")},
      {one(m({s("value"), "01", s("value"), "02"})), err("duplicate field `value`")},
      {one(m({s("kind"), s("int"), s("value"), "05", s("kind"), s("int")})), err("duplicate field `kind`")},
      // A third key fails after the payload was read.
      {one(m({s("kind"), s("int"), s("value"), "05", s("note"), "01"})),
       err("invalid value: string \"note\", expected " + kKeys)},
      {one(m({s("kind"), s("int"), s("value"), "c3", s("note"), "01"})),
       err("invalid type: boolean `true`, expected i64")},
      {one(m({"02", s("int")})), err("invalid value: integer `2`, expected " + kKeys)},
      {one(m({b("kinds"), s("int")})), err("invalid value: byte array, expected " + kKeys)},
      {one(m({"cd0000", s("int")})), err("invalid type: integer `0`, expected " + kKeys)},
      {one(m({"ff", s("int")})), err("invalid type: integer `-1`, expected " + kKeys)},
      // Surplus elements fail once the payload was read.
      {one(a({s("int"), "05", "06"})), err("invalid length 3, expected 2 elements in sequence")},
      {one(a({s("int"), s("x"), "06"})), err("invalid type: string \"x\", expected i64")},
      {one(kNil), err("invalid type: unit value, expected adjacently tagged enum SqlSourceCell")},
      // Kinds.
      {one(a({"09", "05"})), err("invalid value: integer `9`, expected variant index 0 <= i < 9")},
      {one(a({"cd0003", s("x")})), err("invalid type: integer `3`, expected variant identifier")},
      {one(a({"ff", s("x")})), err("invalid type: integer `-1`, expected variant identifier")},
      {one(a({"cb3ff0000000000000", s("x")})), err("invalid type: floating point `1.0`, expected variant identifier")},
      {one(m({s("kind"), kNil, s("value"), "05"})), err("invalid type: unit value, expected variant identifier")},
      {one(a({s("Int"), "05"})), err("unknown variant `Int`, expected " + kNames)},
      {one(a({s("float"), "05"})), err("unknown variant `float`, expected " + kNames)},
      {one(a({"c402ff69", "05"})), err("unknown variant `\xEF\xBF\xBDi`, expected " + kNames)},
  });
}

// Each kind checks its own payload rules, and several accepted payloads are rewritten: integers
// and single-precision floats widen to doubles, vector elements narrow to singles, byte arrays
// become bytes, and JSON is made canonical.
TEST(SqlSourceRowsFromRequestValues, PayloadRulesOfEachKind) {
  // 1,048,576 bytes is the largest text accepted; the next case adds one byte and is refused.
  const std::string mib(1'048'576, 'x');
  // nested(d) gives d opening brackets then d closing ones, so nested(2) is "[[]]"; depth 65
  // passes and 66 is refused.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // In the JSON byte-limit case the input is 1 + 262,143 × 4 + 262,142 bytes of commas after the
  // first, about 1,048,573 bytes, under the limit; canonical output writes each 1E2 as the five
  // bytes 100.0, giving 1,572,859 bytes, over it.
  check(sql::t_sql_source_rows, {
      {one(cell("int", "ff")), one(cell("int", "ff"))},
      {one(cell("int", "cf7fffffffffffffff")), one(cell("int", "cf7fffffffffffffff"))},
      {one(cell("timestamp", "d38000000000000000")), one(cell("timestamp", "d38000000000000000"))},
      {one(cell("int", "cf8000000000000000")), err("invalid value: integer `9223372036854775808`, expected i64")},
      {one(cell("int", "cb3ff0000000000000")), err("invalid type: floating point `1.0`, expected i64")},
      {one(cell("finite_float", "03")), one(cell("finite_float", "cb4008000000000000"))},
      {one(cell("finite_float", "ca3fc00000")), one(cell("finite_float", "cb3ff8000000000000"))},
      {one(cell("finite_float", "cb7ff8000000000000")), err("SQL source float must be finite")},
      {one(cell("finite_float", "cbfff0000000000000")), err("SQL source float must be finite")},
      {one(cell("finite_float", s("1"))), err("invalid type: string \"1\", expected f64")},
      {one(cell("text", s(mib))), one(cell("text", s(mib)))},
      {one(cell("text", s(mib + "x"))), err("SQL source text exceeds the record byte limit")},
      {one(cell("text", b("h\xC3\xA9"))), one(cell("text", s("h\xC3\xA9")))},
      {one(cell("text", b("\xff"))), err("invalid value: byte array, expected a string")},
      {one(cell("text", "01")), err("invalid type: integer `1`, expected a string")},
      {one(cell("bool", "01")), err("invalid type: integer `1`, expected a boolean")},
      {one(cell("bool", kFalse)), one(cell("bool", kFalse))},
      {one(cell("bytes", s("x"))), err("invalid type: string \"x\", expected at most 1 MiB of record bytes")},
      {one(cell("bytes", a({"00", "ccff"}))), one(cell("bytes", "c40200ff"))},
      {one(cell("bytes", a({"cd0100"}))), err("invalid value: integer `256`, expected u8")},
      {one(cell("bytes", a({s("x")}))), err("invalid type: string \"x\", expected u8")},
      {one(cell("bytes", "c6" "00100001" + repeat("00", 1'048'577))), err("record exceeds the 1 MiB contract limit")},
      {one(cell("json", b("{\"a\":1,\"a\":2}"))), err("SQL source JSON content is invalid or has duplicate keys")},
      {one(cell("json", s("{\"a\":1}"))),
       err("invalid type: string \"{\\\"a\\\":1}\", expected at most 1 MiB of record bytes")},
      {one(cell("json", b(" {\"b\":1,\"a\":null}\n"))), one(cell("json", b("{\"a\":null,\"b\":1}")))},
      {one(cell("json", b(nested(65)))), one(cell("json", b(nested(65))))},
      {one(cell("json", b(nested(66)))), err("SQL source JSON nesting limit exceeded")},
      {one(cell("json", b("1e400"))), err("SQL source JSON content is invalid or has duplicate keys")},
      // Within the byte limit as given, beyond it once canonical: 1E2 is written 100.0.
      {one(cell("json", b("[1E2" + repeat(",1E2", 262'142) + "]"))), err("SQL source JSON byte limit exceeded")},
      {one(cell("finite_vector", a({}))), err("SQL source vector must contain finite values")},
      {one(cell("finite_vector", a({"01", "cb4004000000000000"}))),
       one(cell("finite_vector", a({"ca3f800000", "ca40200000"})))},
      {one(cell("finite_vector", a({"cb48078287f49c4a1d"}))), err("SQL source vector must contain finite values")},
      {one(cell("finite_vector", "dc1001" + repeat("01", 4097))), err("collection exceeds 4096 items")},
      {one(cell("finite_vector", a({"01", s("x")}))), err("invalid type: string \"x\", expected f32")},
      {one(cell("finite_vector", b("\x01"))),
       err("invalid type: byte array, expected an array containing at most 4096 items")},
  });
}

// Rows are capped at 1024 and cells at 256 per row; a count over the cap fails as soon as its
// header is read, before any element, but only when that row is reached.
TEST(SqlSourceRowsFromRequestValues, RowsAreBoundedAndReadInOrder) {
  // This is the canonical form of a row that mixes the array spelling of an int cell with the
  // short map spelling of a null cell.
  const std::string two = a({kInt5, kNullCell});
  // When the first row is malformed and a later row holds 257 cells, the first row's error is
  // reported, because rows are read in order; an outer count of 1025 still fails first, before its
  // malformed first row is read.
  check(sql::t_sql_source_rows, {
      {a({}), a({})},
      {a({a({})}), a({a({})})},
      // Rows of different lengths, and forms mixed in one row.
      {a({a({a({s("int"), "05"}), m({s("kind"), s("null")})}), a({}), a({kInt5})}), a({two, a({}), a({kInt5})})},
      {header(false, 1024) + repeat(a({}), 1024), header(false, 1024) + repeat(a({}), 1024)},
      // 1025 rows fail even when the first one is malformed.
      {header(false, 1025) + "c0" + repeat(a({}), 1024), err("collection exceeds 1024 items")},
      {a({header(false, 256) + repeat(kNullCell, 256)}), a({header(false, 256) + repeat(kNullCell, 256)})},
      {a({a({kInt5}), header(false, 257) + repeat(kNullCell, 257)}), err("collection exceeds 256 items")},
      // The rows before it are read first.
      {a({a({a({s("int")})}), header(false, 257) + repeat(kNullCell, 257)}),
       err("invalid length 1, expected adjacently tagged enum SqlSourceCell")},
      {kNil, err("invalid type: unit value, expected an array containing at most 1024 items")},
      {m({}), err("invalid type: map, expected an array containing at most 1024 items")},
      {a({m({})}), err("invalid type: map, expected an array containing at most 256 items")},
      {b(""), err("invalid type: byte array, expected an array containing at most 1024 items")},
  });
}

}  // namespace
