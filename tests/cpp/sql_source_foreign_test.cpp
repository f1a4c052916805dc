// Foreign-source descriptions (all twelve kinds) with their nested records,
// RegisterForeignSource and QueryForeignColumns through the request road.
// They are decoded and written back; nothing is contacted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "protocol/method.hpp"
#include "sql_source_support.hpp"

namespace {

using namespace ov::sql_test;
namespace sql = ov::protocol::sql_source;
using ov::codec::K;
using sql::t_foreign_source_spec;

// Handles for nested records and the enum, so each can be decoded on its own. Records point at a
// record definition, the enum at an enum definition.
const Type t_field_map{.k = K::Record, .rec = &sql::kHttpFieldMap};
const Type t_capabilities{.k = K::Record, .rec = &sql::kForeignOperationCapabilities};
const Type t_backend{.k = K::Enum, .enm = &sql::kCypherBackend};

// The twelve variant names in index order, as an unknown-variant error lists them. Index 3 reads
// as Named, matching its fourth place here.
const std::string kVariantList =
    "one of `RemoteEngine`, `HttpJson`, `Sql`, `Named`, `Trino`, `Cypher`, `SparkBatch`, `Api`, `Mcp`, `A2a`, "
    "`GraphQl`, `BrainGuarded`";

// Wraps a variant's fields in a one-entry map keyed by the variant name. Every source is written
// in this envelope.
std::string source_of(std::string_view variant, std::string fields) { return map({{S(variant), std::move(fields)}}); }
// Builds a map of str keys to str values. M(kv.size()) writes the header for exactly that many
// pairs, so the count and the appended pairs always agree.
std::string strs(std::initializer_list<std::pair<std::string_view, std::string_view>> kv) {
  std::string out = M(kv.size());
  for (const auto& [k, v] : kv) out += S(k) + S(v);
  return out;
}

// Claims record with all eight fields empty: blank texts and empty lists (90). It is what a
// RemoteEngine written without a context must contain.
const std::string kEmptyClaims = map({{S("principal"), S("")}, {S("tenant"), S("")}, {S("audience"), S("")},
                                      {S("agent_id"), S("")}, {S("roles"), H("90")}, {S("scopes"), H("90")},
                                      {S("policy_version"), S("")}, {S("delegation"), H("90")}});
// Capabilities with the flag false, the written default for Api, Mcp and GraphQl.
const std::string kNoCapabilities = map({{S("key_filter_pushdown"), kFalse}});

TEST(SqlSourceForeignSource, WritesEveryKindWithItsDefaultsSpelledOut) {
  // Each kind is given only its required fields and must come back with every defaulted field
  // spelled out. Texts become blank, score_field becomes nil, columns become the empty list 90,
  // and context and capabilities take the constants above. Named has nothing to default, so its
  // bytes are given raw: a one-entry map, a5 "Named", then its one-entry field map. Cypher, given
  // all six fields, comes back unchanged.
  check_all(t_foreign_source_spec, {
      {"RemoteEngine", source_of("RemoteEngine", strs({{"endpoint", "e"}, {"graph", "g"}})),
       ok(source_of("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("secret"), S("")},
                                    {S("context"), kEmptyClaims}, {S("uql"), S("")}, {S("cypher"), S("")},
                                    {S("id_field"), S("")}})))},
      {"HttpJson", source_of("HttpJson", map({{S("url"), S("u")}, {S("field_map"), strs({{"id", "i"}})}})),
       ok(source_of("HttpJson", map({{S("url"), S("u")}, {S("json_path"), S("")},
                                {S("field_map"), map({{S("id"), S("i")}, {S("score"), kNil}})}})))},
      {"Sql", source_of("Sql", strs({{"dsn", "postgres://h/db"}, {"query", "select 1"}, {"id_field", "id"}})),
       ok(source_of("Sql", map({{S("dsn"), S("postgres://h/db")}, {S("query"), S("select 1")}, {S("id_field"), S("id")},
                           {S("score_field"), kNil}, {S("columns"), H("90")}})))},
      {"Named", source_of("Named", strs({{"name", "n"}})), ok(H("81 a5") + "Named" + H("81 a4") + "name" + H("a1") + "n")},
      {"Trino", source_of("Trino", strs({{"endpoint", "e"}, {"catalog", "c"}, {"schema", "s"}, {"query", "q"}, {"id_field", "i"}})),
       ok(source_of("Trino", map({{S("endpoint"), S("e")}, {S("catalog"), S("c")}, {S("schema"), S("s")}, {S("query"), S("q")},
                             {S("id_field"), S("i")}, {S("score_field"), kNil}})))},
      {"Cypher", source_of("Cypher", map({{S("backend"), S("Age")}, {S("endpoint"), S("e")}, {S("graph"), S("g")},
                                     {S("query"), S("q")}, {S("id_field"), S("i")}, {S("score_field"), S("s")}})),
       ok(source_of("Cypher", map({{S("backend"), S("Age")}, {S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("query"), S("q")},
                              {S("id_field"), S("i")}, {S("score_field"), S("s")}})))},
      {"SparkBatch", source_of("SparkBatch", strs({{"artifact_ref", "a"}, {"id_field", "i"}})),
       ok(source_of("SparkBatch", map({{S("artifact_ref"), S("a")}, {S("id_field"), S("i")}, {S("score_field"), kNil}})))},
      {"Api", source_of("Api", strs({{"operation", "op"}})),
       ok(source_of("Api", map({{S("operation"), S("op")}, {S("capabilities"), kNoCapabilities}})))},
      {"Mcp", source_of("Mcp", strs({{"server", "s"}, {"tool", "t"}})),
       ok(source_of("Mcp", map({{S("server"), S("s")}, {S("tool"), S("t")}, {S("capabilities"), kNoCapabilities}})))},
      {"A2a", source_of("A2a", map({{S("agent"), S("a")}, {S("skill"), S("k")}, {S("capabilities"), map({{S("key_filter_pushdown"), kTrue}})}})),
       ok(source_of("A2a", map({{S("agent"), S("a")}, {S("skill"), S("k")}, {S("capabilities"), map({{S("key_filter_pushdown"), kTrue}})}})))},
      {"GraphQl", source_of("GraphQl", strs({{"endpoint", "e"}, {"operation", "o"}})),
       ok(source_of("GraphQl", map({{S("endpoint"), S("e")}, {S("operation"), S("o")}, {S("capabilities"), kNoCapabilities}})))},
      {"BrainGuarded", source_of("BrainGuarded", strs({{"endpoint", "e"}, {"guard_policy", "p"}, {"query", "q"}, {"id_field", "i"}})),
       ok(source_of("BrainGuarded", map({{S("endpoint"), S("e")}, {S("guard_policy"), S("p")}, {S("query"), S("q")},
                                    {S("id_field"), S("i")}, {S("score_field"), kNil}})))},
  });
}

TEST(SqlSourceForeignSource, ReadsTheEnvelopeAndFieldsInEveryAcceptedForm) {
  // Named and sql_source are the canonical outputs the cases compare against. Columns are given as
  // b, a to show they are not sorted.
  const std::string named = source_of("Named", strs({{"name", "n"}}));
  const std::string sql_source = source_of("Sql", map({{S("dsn"), S("d")}, {S("query"), S("q")}, {S("id_field"), S("i")},
                                                {S("score_field"), kNil}, {S("columns"), texts({"b", "a"})}}));
  // The envelope key may be a variant index, including a uint 64 index. Inside the fields, unknown
  // keys are dropped even when repeated. Index 1 of the one-field Named is skipped rather than
  // refused. The array form maps by position, and a three-text Sql array gets its defaults. A
  // context keeps its extra "node" key, the secret is written as given, and Cypher backend index 2
  // reads as FalkorDb.
  check_all(t_foreign_source_spec, {
      {"variant by index 3", map({{U(3), strs({{"name", "n"}})}}), ok(named)},
      {"variant by uint 64", map({{H("cf 00 00 00 00 00 00 00 03"), strs({{"name", "n"}})}}), ok(named)},
      {"variant name as bin", map({{B("Named"), strs({{"name", "n"}})}}), ok(named)},
      {"an extra key is dropped", source_of("Named", map({{S("name"), S("n")}, {S("extra"), arr({U(1)})}})), ok(named)},
      {"the extra key twice", source_of("Named", map({{S("x"), U(1)}, {S("name"), S("n")}, {S("x"), U(2)}})), ok(named)},
      {"field by index 0", source_of("Named", map({{U(0), S("n")}})), ok(named)},
      {"an index equal to the field count is skipped", source_of("Named", map({{U(0), S("n")}, {U(1), S("x")}})), ok(named)},
      {"field name as bin", source_of("Named", map({{B("name"), S("n")}})), ok(named)},
      {"field as bin of UTF-8", source_of("Named", map({{S("name"), B("n")}})), ok(named)},
      {"array form", source_of("Named", texts({"n"})), ok(named)},
      {"score_field nil is absent", sql_source, ok(sql_source)},
      {"columns keep their order", source_of("Sql", map({{S("dsn"), S("d")}, {S("query"), S("q")}, {S("id_field"), S("i")},
                                                     {S("columns"), texts({"b", "a"})}})),
       ok(sql_source)},
      {"Sql as an array without its defaults", source_of("Sql", texts({"d", "q", "i"})),
       ok(source_of("Sql", map({{S("dsn"), S("d")}, {S("query"), S("q")}, {S("id_field"), S("i")}, {S("score_field"), kNil},
                           {S("columns"), H("90")}})))},
      {"RemoteEngine with a context", source_of("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")},
                                                                 {S("context"), map({{S("principal"), S("p")}, {S("tenant"), S("t")},
                                                                                     {S("audience"), S("a")}, {S("agent_id"), S("x")},
                                                                                     {S("roles"), texts({"r"})}, {S("scopes"), H("90")},
                                                                                     {S("policy_version"), S("v")}, {S("delegation"), H("90")},
                                                                                     {S("node"), S("n1")}})}})),
       ok(source_of("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("secret"), S("")},
                                    {S("context"), map({{S("principal"), S("p")}, {S("tenant"), S("t")}, {S("audience"), S("a")},
                                                        {S("agent_id"), S("x")}, {S("roles"), texts({"r"})}, {S("scopes"), H("90")},
                                                        {S("policy_version"), S("v")}, {S("delegation"), H("90")}, {S("node"), S("n1")}})},
                                    {S("uql"), S("")}, {S("cypher"), S("")}, {S("id_field"), S("")}})))},
      {"the secret is written as given", source_of("RemoteEngine", strs({{"endpoint", "e"}, {"graph", "g"}, {"secret", "s3cr3t"}})),
       ok(source_of("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("secret"), S("s3cr3t")},
                                    {S("context"), kEmptyClaims}, {S("uql"), S("")}, {S("cypher"), S("")},
                                    {S("id_field"), S("")}})))},
      {"Cypher backend by index", source_of("Cypher", map({{S("backend"), map({{U(2), kNil}})}, {S("endpoint"), S("e")}, {S("graph"), S("g")},
                                                       {S("query"), S("q")}, {S("id_field"), S("i")}})),
       ok(source_of("Cypher", map({{S("backend"), S("FalkorDb")}, {S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("query"), S("q")},
                              {S("id_field"), S("i")}, {S("score_field"), kNil}})))},
  });
}

TEST(SqlSourceForeignSource, RefusesMalformedSources) {
  // The envelope must be a single-entry map or a bare name, and a bare name is refused because
  // every kind carries fields. Variant names are case sensitive, index 12 is one past the last,
  // and a uint 16 index is refused although uint 64 was read above. A field repeated by name or
  // index is a duplicate, and the duplicate query is reported before its nil value is checked.
  // Short arrays name the struct and its full count, long ones the expected count. Errors inside
  // the context surface unchanged.
  check_all(t_foreign_source_spec, {
      {"index 12", map({{U(12), H("80")}}), err("invalid value: integer `12`, expected variant index 0 <= i < 12")},
      {"bare name", S("Trino"), err("invalid type: unit variant, expected struct variant")},
      {"a string as the fields", source_of("Trino", S("x")), err("invalid type: string \"x\", expected struct variant")},
      {"nil as the fields", source_of("Named", kNil), err("invalid type: unit value, expected struct variant")},
      {"empty map", H("80"), err("invalid value: map, expected map with a single key")},
      {"two entries", map({{S("Sql"), H("80")}, {S("Named"), H("80")}}), err("invalid value: map, expected map with a single key")},
      {"a number", U(5), err("invalid type: integer `5`, expected string or map")},
      {"bytes", B("Named"), err("invalid type: byte array, expected string or map")},
      {"unknown name", source_of("sql", H("80")), err("unknown variant `sql`, expected " + kVariantList)},
      {"unknown name as bin", map({{B("N\xffx"), H("80")}}), err("unknown variant `N\xef\xbf\xbdx`, expected " + kVariantList)},
      {"variant key of another kind", map({{kTrue, H("80")}}), err("invalid type: boolean `true`, expected variant identifier")},
      {"variant key as uint 16", map({{H("cd 00 03"), H("80")}}), err("invalid type: integer `3`, expected variant identifier")},
      {"name twice", source_of("Named", map({{S("name"), S("a")}, {S("name"), S("b")}})), err("duplicate field `name`")},
      {"a defaulted field twice", source_of("Sql", map({{S("columns"), H("90")}, {U(4), H("90")}})), err("duplicate field `columns`")},
      {"empty Named", source_of("Named", H("80")), err("missing field `name`")},
      {"Trino without catalog and query", source_of("Trino", strs({{"endpoint", "e"}, {"schema", "s"}, {"id_field", "i"}})),
       err("missing field `catalog`")},
      {"Named as an empty array", source_of("Named", H("90")),
       err("invalid length 0, expected struct variant ForeignSourceSpec::Named with 1 element")},
      {"Named as two texts", source_of("Named", texts({"a", "b"})), err("invalid length 2, expected 1 element in sequence")},
      {"HttpJson with only its url", source_of("HttpJson", texts({"u"})),
       err("invalid length 2, expected struct variant ForeignSourceSpec::HttpJson with 3 elements")},
      {"RemoteEngine of eight elements", source_of("RemoteEngine", A(8) + repeat(S(""), 3) + kEmptyClaims + repeat(S(""), 4)),
       err("invalid length 8, expected 7 elements in sequence")},
      {"field key nil", source_of("Named", map({{kNil, S("n")}})), err("invalid type: unit value, expected field identifier")},
      {"field key as uint 16", source_of("Named", map({{H("cd 00 00"), S("n")}})), err("invalid type: integer `0`, expected field identifier")},
      {"a defaulted text given nil", source_of("Sql", map({{S("dsn"), S("d")}, {S("query"), S("q")}, {S("id_field"), S("i")}, {S("query"), kNil}})),
       err("duplicate field `query`")},
      {"json_path nil", source_of("HttpJson", map({{S("url"), S("u")}, {S("json_path"), kNil}})), err("invalid type: unit value, expected a string")},
      {"a text of invalid UTF-8", source_of("Named", map({{S("name"), B("\xff")}})), err("invalid value: byte array, expected a string")},
      {"columns not an array", source_of("Sql", map({{S("columns"), S("a")}})), err("invalid type: string \"a\", expected a sequence")},
      {"score_field as a number", source_of("Sql", map({{S("score_field"), U(1)}})), err("invalid type: integer `1`, expected a string")},
      {"an error inside the context", source_of("RemoteEngine", map({{S("context"), H("80")}})), err("missing field `principal`")},
  });
}

TEST(SqlSourceForeignSource, NeverShowsTheSecretInAnError) {
  // One secret case: a label, the encoded value placed in the secret, and the exact error
  // expected.
  struct C {
    std::string name;
    std::string secret;
    std::string want;
  };
  // Each wrong secret carries 271828 or 2.71828. The error may name only the kind, such as "an
  // integer", while other fields quote their value, as in "integer `1`".
  for (const C& c : std::initializer_list<C>{
           {"a number", U(271828), "invalid type: an integer, expected a string"},
           {"a negative number", I(-271828), "invalid type: an integer, expected a string"},
           {"a float", F64(2.71828), "invalid type: a floating point number, expected a string"},
           {"a boolean", kTrue, "invalid type: a boolean, expected a string"},
           {"bytes of invalid UTF-8", B("\xff" "271828"), "invalid value: byte array, expected a string"},
           {"a list", arr({S("271828")}), "invalid type: sequence, expected a string"},
       }) {
    // Endpoint and graph are valid and the rest default, so the secret is the only fault in the
    // source.
    const auto o = run(t_foreign_source_spec, source_of("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("secret"), c.secret}})));
    EXPECT_EQ(o.error, c.want) << c.name;
    // Checks the digits are absent as well as the exact text, so a changed message cannot start
    // quoting the value unnoticed.
    EXPECT_EQ(o.error.find("271828"), std::string::npos) << c.name;
    // Also checks the float spelling, which the integer search above would miss.
    EXPECT_EQ(o.error.find("2.71828"), std::string::npos) << c.name;
  }
}

TEST(SqlSourceForeignSource, WrittenFormsReadBackToEqualSources) {
  // One non-canonical input per kind: reordered keys, array forms and unsorted field_map columns,
  // so the first write has work to do.
  const std::string sources[] = {
      source_of("RemoteEngine", map({{S("secret"), S("k")}, {S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("uql"), S("MATCH")}})),
      source_of("HttpJson", map({{S("url"), S("u")}, {S("field_map"), map({{S("id"), S("i")}, {S("columns"), strs({{"b", "1"}, {"a", "2"}})}})}})),
      source_of("Sql", texts({"d", "q", "i"})),
      source_of("Named", texts({"n"})),
      source_of("Trino", texts({"e", "c", "s", "q", "i"})),
      source_of("Cypher", arr({S("Neo4j"), S("e"), S("g"), S("q"), S("i")})),
      source_of("SparkBatch", texts({"a", "i"})),
      source_of("Api", texts({"o"})),
      source_of("Mcp", arr({S("s"), S("t"), arr({kTrue})})),
      source_of("A2a", texts({"a", "s"})),
      source_of("GraphQl", texts({"e", "o"})),
      source_of("BrainGuarded", texts({"e", "p", "q", "i"})),
  };
  for (const std::string& s : sources) {
    // The first pass turns the loose input into canonical bytes. ASSERT stops the case there and
    // shows the input in hex if it is refused.
    const auto first = run(t_foreign_source_spec, s);
    ASSERT_TRUE(first.ok) << first.error << "\n  input: " << hex(s);
    // The written bytes are read back through the same decoder.
    const auto second = run(t_foreign_source_spec, first.bytes);
    ASSERT_TRUE(second.ok) << second.error;
    // The second write must equal the first, so writing a written source changes nothing.
    EXPECT_EQ(hex(second.bytes), hex(first.bytes));
  }
}

TEST(SqlSourceForeignNested, ReadHttpFieldMaps) {
  // Canonical field map without columns: id, plus score nil.
  const std::string id_only = map({{S("id"), S("i")}, {S("score"), kNil}});
  // Columns come out sorted by key, with "a" before "ab", and a repeated key keeps its later
  // value. Empty columns are left out. Unknown keys, including index 7, are dropped. The array
  // form takes at most three elements, while id is required and may appear only once.
  check_all(t_field_map, {
      {"id alone", strs({{"id", "i"}}), ok(id_only)},
      {"columns in key order", map({{S("id"), S("i")}, {S("columns"), strs({{"b", "1"}, {"a", "2"}})}}),
       ok(map({{S("id"), S("i")}, {S("score"), kNil}, {S("columns"), strs({{"a", "2"}, {"b", "1"}})}}))},
      {"a repeated column keeps the last value", map({{S("id"), S("i")}, {S("columns"), strs({{"a", "1"}, {"a", "2"}})}}),
       ok(map({{S("id"), S("i")}, {S("score"), kNil}, {S("columns"), strs({{"a", "2"}})}}))},
      {"a shorter key first", map({{S("id"), S("i")}, {S("columns"), strs({{"ab", "1"}, {"a", "2"}})}}),
       ok(map({{S("id"), S("i")}, {S("score"), kNil}, {S("columns"), strs({{"a", "2"}, {"ab", "1"}})}}))},
      {"empty columns are left out", map({{S("id"), S("i")}, {S("columns"), H("80")}}), ok(id_only)},
      {"score", strs({{"id", "i"}, {"score", "s"}}), ok(strs({{"id", "i"}, {"score", "s"}}))},
      {"one text", texts({"i"}), ok(id_only)},
      {"three elements", arr({S("i"), kNil, strs({{"c", "d"}})}),
       ok(map({{S("id"), S("i")}, {S("score"), kNil}, {S("columns"), strs({{"c", "d"}})}}))},
      {"an extra key is dropped", map({{S("id"), S("i")}, {S("x"), U(1)}, {U(7), kNil}}), ok(id_only)},
      {"an empty array", H("90"), err("invalid length 0, expected struct HttpFieldMap with 3 elements")},
      {"four elements", arr({S("i"), kNil, H("80"), kNil}), err("invalid length 4, expected 3 elements in sequence")},
      {"without id", strs({{"score", "s"}}), err("missing field `id`")},
      {"id twice", map({{S("id"), S("a")}, {U(0), S("b")}}), err("duplicate field `id`")},
      {"columns as a list", map({{S("id"), S("i")}, {S("columns"), texts({"a"})}}), err("invalid type: sequence, expected a map")},
      {"a column value that is not text", map({{S("id"), S("i")}, {S("columns"), map({{S("a"), U(1)}})}}),
       err("invalid type: integer `1`, expected a string")},
      {"not a record", S("i"), err("invalid type: string \"i\", expected struct HttpFieldMap")},
  });
}

TEST(SqlSourceForeignNested, ReadCapabilitiesAndBackends) {
  // Every capability field is optional: an empty map or an empty array yields the flag false.
  // Unknown names and index 3 are skipped. The flag must be a real boolean, so 1 is refused.
  check_all(t_capabilities, {
      {"empty map", H("80"), ok(kNoCapabilities)},
      {"empty array", H("90"), ok(kNoCapabilities)},
      {"true", map({{S("key_filter_pushdown"), kTrue}}), ok(map({{S("key_filter_pushdown"), kTrue}}))},
      {"by index", map({{U(0), kTrue}}), ok(map({{S("key_filter_pushdown"), kTrue}}))},
      {"other keys are skipped", map({{S("x"), U(1)}, {U(3), U(2)}}), ok(kNoCapabilities)},
      {"one element", arr({kTrue}), ok(map({{S("key_filter_pushdown"), kTrue}}))},
      {"two elements", arr({kTrue, kFalse}), err("invalid length 2, expected 1 element in sequence")},
      {"the integer 1", U(1), err("invalid type: integer `1`, expected struct ForeignOperationCapabilities")},
      {"the flag as 1", map({{S("key_filter_pushdown"), U(1)}}), err("invalid type: integer `1`, expected a boolean")},
      {"the flag twice", map({{S("key_filter_pushdown"), kTrue}, {U(0), kTrue}}), err("duplicate field `key_filter_pushdown`")},
      {"a key of another kind", map({{kNil, kTrue}}), err("invalid type: unit value, expected field identifier")},
  });
  // Backend names in index order, as an unknown-variant error lists them.
  const std::string names = "one of `Neo4j`, `Age`, `FalkorDb`";
  // A backend is a bare name, a one-entry map to nil or an empty map, or an index. Names are case
  // sensitive, a payload other than unit is refused, and a bare integer is refused.
  check_all(t_backend, {
      {"a name", S("Neo4j"), ok(S("Neo4j"))},
      {"a map to nil", map({{S("Neo4j"), kNil}}), ok(S("Neo4j"))},
      {"a map to an empty map", map({{S("Neo4j"), H("80")}}), ok(S("Neo4j"))},
      {"index 2", map({{U(2), kNil}}), ok(S("FalkorDb"))},
      {"bin key", map({{B("Age"), kNil}}), ok(S("Age"))},
      {"lower case", S("neo4j"), err("unknown variant `neo4j`, expected " + names)},
      {"index 3", map({{U(3), kNil}}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"a payload", map({{S("Age"), S("x")}}), err("invalid type: string \"x\", expected unit")},
      {"two entries", map({{S("Age"), kNil}, {S("Neo4j"), kNil}}), err("invalid value: map, expected map with a single key")},
      {"an integer", U(2), err("invalid type: integer `2`, expected string or map")},
      {"a key of another kind", map({{kFalse, kNil}}), err("invalid type: boolean `false`, expected variant identifier")},
  });
}

// ------------------------------------------------------------ the request road

std::string frame(std::string_view method, const std::string& params) {
  // Request envelope with fixed id, graph, token and a nil agent_id, so only method and params
  // vary between cases.
  return map({{S("id"), U(1)}, {S("graph"), S("g")}, {S("auth_token"), S("t")}, {S("agent_id"), kNil},
              {S("method"), S(method)}, {S("params"), params}});
}

// Returns "ok: " plus the hex of the canonical body, or "error: " plus the message. One string
// compare then covers both outcomes.
std::string request(std::string_view method, const std::string& params) {
  std::string out, error;
  // canonical_request_body reports failure by returning false and filling error. out is only read
  // on success.
  if (!ov::protocol::canonical_request_body(frame(method, params), out, error)) return "error: " + error;
  return "ok: " + hex(out);
}

// Prefix of every decode failure produced by request().
const std::string kPrefix = "error: request frame does not decode as a typed Request: ";

TEST(SqlSourceForeignRequest, RegistersAForeignSource) {
  // The canonical source every accepted spelling must write inside params.
  const std::string named = source_of("Named", strs({{"name", "n"}}));
  // The canonical body keeps only method and params, as a two-entry map: b5 precedes the 21-byte
  // "RegisterForeignSource". The frame's id, graph, token and agent_id do not appear in it.
  const std::string body = "ok: " + hex(H("82 a6") + "method" + H("b5") + "RegisterForeignSource" + H("a6") + "params" +
                                        map({{S("name"), S("src")}, {S("source"), named}}));
  // One request case: a label, the encoded params, and the whole expected request() result.
  struct C {
    std::string name;
    std::string params;
    std::string want;
  };
  // Params are accepted as a map in either key order, by index or with bin keys, but not as an
  // array. Here an unknown key is refused, unlike inside source fields. Errors from the nested
  // source come through with the same prefix.
  for (const C& c : std::initializer_list<C>{
           {"name then source", map({{S("name"), S("src")}, {S("source"), named}}), body},
           {"source then name", map({{S("source"), named}, {S("name"), S("src")}}), body},
           {"keys 0 and 1", map({{U(1), named}, {U(0), S("src")}}), body},
           {"keys as bin", map({{B("name"), S("src")}, {B("source"), named}}), body},
           {"as an array", arr({S("src"), named}),
            kPrefix + "invalid type: sequence, expected struct variant Method::RegisterForeignSource"},
           {"as text", S("src"), kPrefix + "invalid type: string \"src\", expected struct variant Method::RegisterForeignSource"},
           {"an extra key", map({{S("name"), S("src")}, {S("source"), named}, {S("x"), kNil}}),
            kPrefix + "unknown field `x`, expected `name` or `source`"},
           {"key 2", map({{U(2), kNil}}), kPrefix + "invalid value: integer `2`, expected field index 0 <= i < 2"},
           {"a key of another kind", map({{kNil, kNil}}), kPrefix + "invalid type: unit value, expected field identifier"},
           {"neither field", H("80"), kPrefix + "missing field `name`"},
           {"name alone", map({{S("name"), S("src")}}), kPrefix + "missing field `source`"},
           {"name twice", map({{S("name"), S("a")}, {U(0), S("b")}}), kPrefix + "duplicate field `name`"},
           {"a source that does not exist", map({{S("name"), S("src")}, {S("source"), source_of("Oracle", H("80"))}}),
            kPrefix + "unknown variant `Oracle`, expected " + kVariantList},
       })
    EXPECT_EQ(request("RegisterForeignSource", c.params), c.want) << c.name;
}

TEST(SqlSourceForeignRequest, QueriesForeignColumns) {
  // Expected body for a QueryForeignColumns request: b3 precedes the 19-byte method name, followed
  // by the canonical params.
  auto body = [](const std::string& params) {
    return "ok: " + hex(H("82 a6") + "method" + H("b3") + "QueryForeignColumns" + H("a6") + "params" + params);
  };
  // Builds a predicate map in declaration order, the form every predicate is written in.
  auto pred = [](std::string column, std::string comparison, std::string value) {
    return map({{S("column"), std::move(column)}, {S("comparison"), std::move(comparison)}, {S("value"), std::move(value)}});
  };
  // Canonical predicates: c greater than 5, and c at most nil.
  const std::string gt5 = pred(S("c"), S("Gt"), U(5));
  const std::string le = pred(S("c"), S("Le"), kNil);
  // Params with the name, an empty column list and a single predicate, the canonical form. The
  // same helper builds both input and expected output.
  auto with_pred = [](const std::string& p) {
    return map({{S("name"), S("src")}, {S("columns"), H("90")}, {S("predicates"), arr({p})}});
  };
  struct C {
    std::string name;
    std::string params;
    std::string want;
  };
  // Columns and predicates default to empty lists, and columns keep their order. A predicate may
  // be a three-element list and drops unknown keys. Comparison index 3 reads as Le, matching the
  // order Eq, Ne, Lt, Le, Gt, Ge. NaN and infinite floats are written as nil. Map values are
  // sorted with the later duplicate winning, and f32 0.5 becomes f64 0.5. A uint 64 value 7 is
  // written in its short form. Byte strings are refused as values.
  for (const C& c : std::initializer_list<C>{
           {"only the name", map({{S("name"), S("src")}}),
            body(map({{S("name"), S("src")}, {S("columns"), H("90")}, {S("predicates"), H("90")}}))},
           {"columns kept in order", map({{S("columns"), texts({"b", "a"})}, {S("name"), S("src")}}),
            body(map({{S("name"), S("src")}, {S("columns"), texts({"b", "a"})}, {S("predicates"), H("90")}}))},
           {"a predicate", with_pred(gt5), body(with_pred(gt5))},
           {"a predicate as a list", with_pred(arr({S("c"), S("Gt"), U(5)})), body(with_pred(gt5))},
           {"a predicate with an extra key", with_pred(map({{S("x"), U(1)}, {S("column"), S("c")}, {S("comparison"), S("Gt")},
                                                            {S("value"), U(5)}, {U(9), kNil}})),
            body(with_pred(gt5))},
           {"comparison to nil", with_pred(pred(S("c"), map({{S("Le"), kNil}}), kNil)), body(with_pred(le))},
           {"comparison to an empty map", with_pred(pred(S("c"), map({{S("Le"), H("80")}}), kNil)), body(with_pred(le))},
           {"comparison by index", with_pred(pred(S("c"), map({{U(3), kNil}}), kNil)), body(with_pred(le))},
           {"a NaN value becomes nil", with_pred(pred(S("c"), S("Le"), F64(std::nan("")))), body(with_pred(le))},
           {"an infinite float 32 becomes nil", with_pred(pred(S("c"), S("Le"), F32(INFINITY))), body(with_pred(le))},
           {"a map value: later key wins, keys in order",
            with_pred(pred(S("c"), S("Eq"), map({{S("b"), U(1)}, {S("a"), F32(0.5f)}, {S("b"), I(-2)}}))),
            body(with_pred(pred(S("c"), S("Eq"), map({{S("a"), F64(0.5)}, {S("b"), I(-2)}}))))},
           {"an integer in a wide form", with_pred(pred(S("c"), S("Eq"), H("cf 00 00 00 00 00 00 00 07"))),
            body(with_pred(pred(S("c"), S("Eq"), U(7))))},
           {"as an array", arr({S("src")}), kPrefix + "invalid type: sequence, expected struct variant Method::QueryForeignColumns"},
           {"an extra key", map({{S("name"), S("src")}, {S("x"), kNil}}),
            kPrefix + "unknown field `x`, expected one of `name`, `columns`, `predicates`"},
           {"key 3", map({{U(3), kNil}}), kPrefix + "invalid value: integer `3`, expected field index 0 <= i < 3"},
           {"without a name", map({{S("columns"), H("90")}}), kPrefix + "missing field `name`"},
           {"columns twice", map({{S("columns"), H("90")}, {U(1), H("90")}}), kPrefix + "duplicate field `columns`"},
           {"a column that is not text", map({{S("name"), S("s")}, {S("columns"), arr({U(1)})}}),
            kPrefix + "invalid type: integer `1`, expected a string"},
           {"a predicate of two elements", with_pred(arr({S("c"), S("Gt")})),
            kPrefix + "invalid length 2, expected struct ForeignColumnPredicate with 3 elements"},
           {"a predicate of four elements", with_pred(arr({S("c"), S("Gt"), U(5), U(6)})),
            kPrefix + "invalid length 4, expected 3 elements in sequence"},
           {"a predicate that is text", with_pred(S("c")), kPrefix + "invalid type: string \"c\", expected struct ForeignColumnPredicate"},
           {"a predicate without value", with_pred(map({{S("column"), S("c")}, {S("comparison"), S("Gt")}})),
            kPrefix + "missing field `value`"},
           {"a predicate with nothing", with_pred(H("80")), kPrefix + "missing field `column`"},
           {"comparison to 1", with_pred(pred(S("c"), map({{S("Le"), U(1)}}), kNil)),
            kPrefix + "invalid type: integer `1`, expected unit"},
           {"comparison as an integer", with_pred(pred(S("c"), U(3), kNil)),
            kPrefix + "invalid type: integer `3`, expected string or map"},
           {"comparison as bin", with_pred(pred(S("c"), B("Le"), kNil)),
            kPrefix + "invalid type: byte array, expected string or map"},
           {"two comparisons", with_pred(pred(S("c"), map({{S("Le"), kNil}, {S("Ge"), kNil}}), kNil)),
            kPrefix + "invalid value: map, expected map with a single key"},
           {"comparison in lower case", with_pred(pred(S("c"), S("le"), kNil)),
            kPrefix + "unknown variant `le`, expected one of `Eq`, `Ne`, `Lt`, `Le`, `Gt`, `Ge`"},
           {"comparison index 6", with_pred(pred(S("c"), map({{U(6), kNil}}), kNil)),
            kPrefix + "invalid value: integer `6`, expected variant index 0 <= i < 6"},
           {"comparison key of another kind", with_pred(pred(S("c"), map({{kTrue, kNil}}), kNil)),
            kPrefix + "invalid type: boolean `true`, expected variant identifier"},
           {"a byte string value", with_pred(pred(S("c"), S("Eq"), B("x"))),
            kPrefix + "invalid type: byte array, expected any valid JSON value"},
       })
    EXPECT_EQ(request("QueryForeignColumns", c.params), c.want) << c.name;
}

}  // namespace
