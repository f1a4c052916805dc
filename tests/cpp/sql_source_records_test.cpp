// The small records other requests carry: SQL dumps, derived columns with their
// series expressions, OBDA external sources and the SparqlVirtual keys; and the
// written forms of source relationships, their provenance and entity references.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
namespace sql = ov::protocol::sql_source;

// The record types under test are bound by const reference, so every case reads through the
// protocol's own declarations rather than through local copies of them.
const Type& t_dump = sql::t_sql_dump;
const Type& t_obda = sql::t_obda_external_source;
const Type& t_derive = sql::t_derive_columns;
const Type& t_expr = sql::t_series_expr;
const Type& t_relationship = sql::t_source_relationship;

// Builds the expected written form of a series expression naming one channel: a one-entry map from
// the variant name Channel to a record holding only its name, which is also what the reader writes
// back after skipping unknown keys.
std::string channel(std::string_view name) { return map({{S("Channel"), map({{S("name"), S(name)}})}}); }

// SqlDump has the single field sql. It is accepted as a map by name, as a one-element list, or as
// a map keyed by index 0, and all three write back as the same map. Unlike ObdaExternalSource
// below, a second key is refused rather than skipped.
TEST(SqlSourceRecords, ReadSqlDumps) {
  const std::string dump = map({{S("sql"), S("CREATE TABLE t (a INT); DROP TABLE t;")}});
  // The empty list and empty map are the MessagePack bytes 0x90 and 0x80. Their errors differ: the
  // list fails on its length, while the map fails on the first missing field.
  check_all(t_dump, {
      {"map", dump, ok(dump)},
      {"one-element list", texts({"CREATE TABLE t (a INT); DROP TABLE t;"}), ok(dump)},
      {"by index", map({{U(0), S("CREATE TABLE t (a INT); DROP TABLE t;")}}), ok(dump)},
      {"a second key", map({{S("sql"), S("x")}, {S("y"), S("z")}}), err("unknown field `y`, expected `sql`")},
      {"index 1", map({{U(1), S("x")}}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"empty list", H("90"), err("invalid length 0, expected struct SqlDump with 1 element")},
      {"two-element list", texts({"a", "b"}), err("invalid length 2, expected 1 element in sequence")},
      {"not a record", S("x"), err("invalid type: string \"x\", expected struct SqlDump")},
      {"sql not text", map({{S("sql"), U(1)}}), err("invalid type: integer `1`, expected a string")},
      {"empty map", H("80"), err("missing field `sql`")},
  });
}

// ObdaExternalSource has three text fields, name, dsn and table, and is written as a map in that
// order whatever order the input used. Extra keys, whether named or an index past the last field
// such as 3, are skipped with their values. A field given once by name and once by index counts as
// a duplicate.
TEST(SqlSourceRecords, ReadObdaExternalSources) {
  // The expected bytes are spelled out. 0x83 is a three-entry fixmap, and each of 0xa1 to 0xa5 is
  // a fixstr header whose low bits give the length, so a4 precedes the four letters of name and a1
  // the single letter n.
  const std::string ndt = H("83 a4") + "name" + H("a1") + "n" + H("a3") + "dsn" + H("a1") + "d" + H("a5") + "table" + H("a1") + "t";
  check_all(t_obda, {
      {"the worked example", map({{S("name"), S("n")}, {S("dsn"), S("d")}, {S("table"), S("t")}}), ok(ndt)},
      {"keys in any order", map({{S("table"), S("t")}, {S("name"), S("n")}, {S("dsn"), S("d")}}), ok(ndt)},
      {"an extra key is dropped", map({{S("table"), S("t")}, {S("x"), arr({U(1)})}, {S("name"), S("n")}, {S("dsn"), S("d")}}), ok(ndt)},
      {"by index", map({{U(2), S("t")}, {U(0), S("n")}, {U(1), S("d")}, {U(3), kNil}}), ok(ndt)},
      {"list", texts({"n", "d", "t"}), ok(ndt)},
      {"without table", map({{S("name"), S("n")}, {S("dsn"), S("d")}}), err("missing field `table`")},
      {"two elements", texts({"n", "d"}), err("invalid length 2, expected struct ObdaExternalSource with 3 elements")},
      {"four elements", texts({"n", "d", "t", "x"}), err("invalid length 4, expected 3 elements in sequence")},
      {"not a record", U(1), err("invalid type: integer `1`, expected struct ObdaExternalSource")},
      {"dsn twice", map({{S("dsn"), S("a")}, {U(1), S("b")}}), err("duplicate field `dsn`")},
  });
  // The plural type is a list whose elements follow the single-source rules, so a three-text list
  // inside it writes back as the full map.
  check(sql::t_obda_external_sources, {"a list of sources", arr({texts({"n", "d", "t"})}), ok(arr({ndt}))});
  // The outer type takes only a sequence, so a bare text gets the sequence error rather than a
  // record error.
  check(sql::t_obda_external_sources, {"not a list", S("x"), err("invalid type: string \"x\", expected a sequence")});
}

// sparql_virtual_key turns a field name into its position, reporting success through its bool
// result and failure through the Err argument. The four known names must map to indexes 0 to 3 in
// the order listed.
TEST(SqlSourceRecords, RecogniseTheSparqlVirtualKeys) {
  const char* names[] = {"query", "mapping", "tables", "external_sources"};
  for (std::size_t k = 0; k < 4; ++k) {
    // The index starts at 99, so the equality check passes only if the call actually wrote the
    // index.
    std::size_t index = 99;
    ov::mp::Err e;
    EXPECT_TRUE(sql::sparql_virtual_key(names[k], index, e));
    EXPECT_EQ(index, k);
  }
  std::size_t index = 0;
  ov::mp::Err e;
  // A near miss, the singular external_source, must be refused. The error lists every accepted
  // name in the same order as the indexes checked above.
  EXPECT_FALSE(sql::sparql_virtual_key("external_source", index, e));
  EXPECT_EQ(e.text, "unknown field `external_source`, expected one of `query`, `mapping`, `tables`, `external_sources`");
}

// A derive-columns value is a list of DeriveColumn records, each with expr and name. Elements may
// be maps or two-element lists and are written back as maps with expr first. An element missing
// both fields reports expr, the first declared field.
TEST(SqlSourceRecords, ReadDerivedColumnsAndTheirExpressions) {
  const std::string column = map({{S("expr"), channel("px")}, {S("name"), S("out")}});
  check_all(t_derive, {
      {"one column", arr({column}), ok(arr({column}))},
      {"a two-element list", arr({arr({channel("px"), S("out")})}), ok(arr({column}))},
      {"an extra key is dropped", arr({map({{S("name"), S("out")}, {S("x"), U(1)}, {S("expr"), channel("px")}})}), ok(arr({column}))},
      {"name without expr", arr({map({{S("name"), S("out")}})}), err("missing field `expr`")},
      {"neither field", arr({H("80")}), err("missing field `expr`")},
      {"not a list", map({{S("expr"), channel("px")}}), err("invalid type: map, expected a sequence")},
      {"one element", arr({arr({channel("px")})}), err("invalid length 1, expected struct DeriveColumn with 2 elements")},
  });
  // The worked examples of the series expression.
  const std::string const25 = H("81 a5") + "Const" + H("81 a5") + "value" + H("cb 40 04 00 00 00 00 00 00");
  // Call written by hand: a one-entry map from Call to a three-entry map of func, args and params.
  // args is a one-element array holding the channel px, and params a one-element array holding the
  // float64 1.0.
  const std::string call = H("81 a4") + "Call" + H("83 a4") + "func" + H("a3") + "lag" + H("a4") + "args" + H("91 81 a7") +
                           "Channel" + H("81 a4") + "name" + H("a2 70 78 a6") + "params" + H("91 cb 3f f0 00 00 00 00 00 00");
  // The unknown-function error lists 31 function names. The index case below uses 31, the first
  // index past them.
  const std::string names31 =
      "one of `lag`, `diff`, `ret`, `logret`, `rmean`, `rstd`, `rsum`, `rmin`, `rmax`, `rrank`, `zscore`, `ewma`, "
      "`ewma_halflife`, `abs`, `sign`, `neg`, `clip`, `add`, `sub`, `mul`, `div`, `rcorr`, `ic`, `wsum`, `kalman`, "
      "`kbeta`, `gt`, `lt`, `greatest`, `least`, `mprofile`";
  // Series expressions are externally tagged: a one-entry map from the variant name, or its index
  // (2 for Call), to the body. Const's value is a float64, so integer 0 is widened to 0.0 and NaN
  // is written back as given. Call written with every part as an index or a list must give exactly
  // the bytes of the named form. A bare variant name is refused because each variant carries a
  // body.
  check_all(t_expr, {
      {"Const 2.5", map({{S("Const"), map({{S("value"), F64(2.5)}})}}), ok(const25)},
      {"Const from an integer in an array", map({{S("Const"), arr({U(0)})}}),
       ok(H("81 a5") + "Const" + H("81 a5") + "value" + H("cb 00 00 00 00 00 00 00 00"))},
      {"Const NaN is kept", map({{S("Const"), arr({F64(std::numeric_limits<double>::quiet_NaN())})}}),
       ok(H("81 a5") + "Const" + H("81 a5") + "value" + F64(std::numeric_limits<double>::quiet_NaN()))},
      {"Call of lag", map({{S("Call"), map({{S("func"), S("lag")}, {S("args"), arr({channel("px")})}, {S("params"), arr({F64(1.0)})}})}}),
       ok(call)},
      {"Call by indexes and forms", map({{U(2), arr({map({{U(0), kNil}}), arr({map({{B("Channel"), arr({S("px")})}})}), arr({U(1)})})}}),
       ok(call)},
      {"unknown keys skipped", map({{S("Channel"), map({{S("x"), U(1)}, {S("name"), S("px")}, {U(5), kNil}})}}), ok(channel("px"))},
      {"bare name", S("Channel"), err("invalid type: unit variant, expected struct variant")},
      {"unknown expression", map({{S("Chan"), H("80")}}), err("unknown variant `Chan`, expected one of `Channel`, `Const`, `Call`")},
      {"unknown function", map({{S("Call"), map({{S("func"), S("LAG")}})}}), err("unknown variant `LAG`, expected " + names31)},
      {"function index 31", map({{S("Call"), map({{S("func"), map({{U(31), kNil}})}})}}),
       err("invalid value: integer `31`, expected variant index 0 <= i < 31")},
      {"args not a list", map({{S("Call"), map({{S("func"), S("abs")}, {S("args"), kNil}})}}),
       err("invalid type: unit value, expected a sequence")},
      {"Call missing params", map({{S("Call"), map({{S("func"), S("abs")}, {S("args"), H("90")}})}}), err("missing field `params`")},
      {"Call of two elements", map({{S("Call"), arr({S("abs"), H("90")})}}),
       err("invalid length 2, expected struct variant SeriesExpr::Call with 3 elements")},
      {"Const of two elements", map({{S("Const"), arr({U(1), U(2)})}}), err("invalid length 2, expected 1 element in sequence")},
      {"Const as text", map({{S("Const"), map({{S("value"), S("1")}})}}), err("invalid type: string \"1\", expected f64")},
  });
}

// SourceRelationship carries source, target, relation_reference, an optional properties value and
// provenance. The expected outputs below show that properties sits between relation_reference and
// provenance in the written form.
TEST(SqlSourceRecords, WriteRelationshipsWithTheirProvenance) {
  const std::string ref_a = map({{S("stream"), S("s")}, {S("record_id"), S("a")}});
  const std::string ref_b = map({{S("stream"), S("s")}, {S("record_id"), S("b")}});
  // The digest must be 64 lowercase hex characters, the text form of 32 bytes. Its content plays
  // no part here; the capitals case swaps these 64 characters so that only the lowercase rule is
  // broken.
  const std::string zeros(64, '0');
  const std::string provenance = map({{S("connector"), S("c")}, {S("adapter_kind"), S("k")}, {S("server"), S("srv")},
                                      {S("tool"), S("t")}, {S("tool_schema_sha256"), S(zeros)}, {S("source_uri"), S("u")}});
  // Each call builds a fresh map from the same captured references and provenance, placing any
  // extra entries before provenance. as_map writes the entry count first, so adding properties
  // changes the header byte.
  auto relationship = [&](std::initializer_list<std::pair<std::string, std::string>> extra) {
    Entries e = {{S("source"), ref_a}, {S("target"), ref_b}, {S("relation_reference"), S("knows")}};
    for (const auto& kv : extra) e.push_back(kv);
    e.emplace_back(S("provenance"), provenance);
    return as_map(e);
  };
  // The digest travels as a str8 of 64 characters: d9 40 and the digits.
  EXPECT_NE(provenance.find(H("d9 40") + zeros), std::string::npos);
  // properties may hold any value. A map comes back with its keys sorted (b, a becomes a, b), a
  // float stays a float64, and an integer sent as a full uint 64 shrinks to its shortest form (cf
  // ... 07 becomes 07). nil counts as absent, so the entry is dropped instead of written.
  check_all(t_relationship, {
      {"without properties", relationship({}), ok(relationship({}))},
      {"properties with keys b then a", relationship({{S("properties"), map({{S("b"), U(1)}, {S("a"), U(2)}})}}),
       ok(relationship({{S("properties"), map({{S("a"), U(2)}, {S("b"), U(1)}})}}))},
      {"properties 1.5", relationship({{S("properties"), F64(1.5)}}),
       ok(relationship({{S("properties"), H("cb 3f f8 00 00 00 00 00 00")}}))},
      {"properties 7", relationship({{S("properties"), H("cf 00 00 00 00 00 00 00 07")}}), ok(relationship({{S("properties"), H("07")}}))},
      {"properties nil is absent", relationship({{S("properties"), kNil}}), ok(relationship({}))},
      {"a digest in capitals", relationship({}).replace(relationship({}).find(zeros), 64, std::string(64, 'A')),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
  });
  // Without properties the record has four entries, fixmap header 0x84. With properties present,
  // even as an empty map, it has five, 0x85.
  EXPECT_EQ(static_cast<unsigned char>(run(t_relationship, relationship({})).bytes[0]), 0x84);
  EXPECT_EQ(static_cast<unsigned char>(run(t_relationship, relationship({{S("properties"), H("80")}})).bytes[0]), 0x85);
}

}  // namespace
