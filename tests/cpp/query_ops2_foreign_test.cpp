// Foreign-source operators: a scan with its source description, and a named source.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// All cases decode through the top-level operator type; source descriptions are checked only from
// inside a ForeignScan.
const Type& t_op = q::t_op;

// A Named source shared by the ForeignScan cases. tagged wraps the body in a map keyed by the
// variant name.
const std::string kSource = tagged("Named", map({{S("name"), S("crm")}}));

// Expected ForeignScan bytes, with source first and join second. Join is always written, so a scan
// that omits it is expected with false.
std::string scan(bool join) {
  return H("81 ab") + "ForeignScan" + H("82 a6") + "source" + kSource + H("a4") + "join" + (join ? kTrue : kFalse);
}

// Join is optional and defaults to false, so a sequence of one or two elements is read. Index 17
// selects ForeignScan. Join must be an actual boolean: nil, 1.0 and 1 are each refused. Positions
// 0 and 1 work as keys, and the unknown "note" is skipped. Errors from inside the source come out
// unchanged.
TEST(QueryOps2Foreign, ForeignScan) {
  check_cases(t_op, {
      {"join defaults to false", tagged("ForeignScan", map({{S("source"), kSource}})), ok(scan(false))},
      {"sequence of one", tagged("ForeignScan", arr({kSource})), ok(scan(false))},
      {"sequence of two", tagged("ForeignScan", arr({kSource, kTrue})), ok(scan(true))},
      {"index 17", map({{U(17), arr({kSource, kTrue})}}), ok(scan(true))},
      {"sequence of three", tagged("ForeignScan", arr({kSource, kTrue, U(1)})), err("invalid length 3, expected 2 elements in sequence")},
      {"empty sequence", tagged("ForeignScan", H("90")), err("invalid length 0, expected struct variant Op::ForeignScan with 2 elements")},
      {"source missing", tagged("ForeignScan", map({{S("join"), kTrue}})), err("missing field `source`")},
      {"join nil", tagged("ForeignScan", map({{S("source"), kSource}, {S("join"), kNil}})),
       err("invalid type: unit value, expected a boolean")},
      {"join true by name", tagged("ForeignScan", map({{S("join"), kTrue}, {S("source"), kSource}})), ok(scan(true))},
      {"join float", tagged("ForeignScan", arr({kSource, F64(1)})), err("invalid type: floating point `1.0`, expected a boolean")},
      {"join integer", tagged("ForeignScan", arr({kSource, U(1)})), err("invalid type: integer `1`, expected a boolean")},
      {"keys by position", tagged("ForeignScan", map({{U(0), kSource}, {U(1), kTrue}, {S("note"), U(5)}})), ok(scan(true))},
      {"join twice", tagged("ForeignScan", map({{S("join"), kTrue}, {S("join"), kTrue}})), err("duplicate field `join`")},
      {"source bare name", tagged("ForeignScan", arr({S("Named")})), err("invalid type: unit variant, expected struct variant")},
      {"source integer", tagged("ForeignScan", arr({U(1)})), err("invalid type: integer `1`, expected string or map")},
      {"source empty map", tagged("ForeignScan", arr({H("80")})), err("invalid value: map, expected map with a single key")},
      {"bare name", S("ForeignScan"), err("invalid type: unit variant, expected struct variant")},
  });
}

TEST(QueryOps2Foreign, SourceFieldsWrittenInside) {
  // Api and Mcp sources are expected to write a capabilities map with one flag, either set or
  // cleared.
  const std::string caps_set = H("ac") + "capabilities" + H("81 b3") + "key_filter_pushdown" + H("c3");
  const std::string caps_clear = H("ac") + "capabilities" + H("81 b3") + "key_filter_pushdown" + H("c2");
  // The expected field_map keeps the key id with text x and writes score as nil. When columns is
  // present, it is written after those.
  const std::string field_map = H("a9") + "field_map" + H("82 a2") + "id" + H("a1") + "x" + H("a5") + "score" + H("c0");
  const std::string field_map_columns = H("a9") + "field_map" + H("83 a2") + "id" + H("a1") + "x" + H("a5") + "score" + H("c0") +
                                        H("a7") + "columns" + H("82 a1") + "a" + H("a1") + "1" + H("a1") + "b" + H("a1") + "2";
  // Expected output for a scan that gives only a source, with join filled in as false.
  auto wrap = [](const std::string& source) {
    return H("81 ab") + "ForeignScan" + H("82 a6") + "source" + source + H("a4") + "join" + kFalse;
  };
  // Sources are given as sequences and are written as maps with named fields. Api's sequence
  // [true] sets the flag. Mcp, given only a server and a tool, is written with the flag cleared.
  // An absent or empty columns map is left out. Columns given as b then a are written as a then b.
  check_cases(t_op, {
      {"api capabilities set", tagged("ForeignScan", arr({tagged("Api", arr({S("op"), arr({kTrue})}))})),
       ok(wrap(H("81 a3") + "Api" + H("82 a9") + "operation" + H("a2") + "op" + caps_set))},
      {"mcp capabilities cleared", tagged("ForeignScan", arr({tagged("Mcp", arr({S("s"), S("t")}))})),
       ok(wrap(H("81 a3") + "Mcp" + H("83 a6") + "server" + H("a1") + "s" + H("a4") + "tool" + H("a1") + "t" + caps_clear))},
      {"field map without columns", tagged("ForeignScan", arr({tagged("HttpJson", arr({S("u"), S("$"), map({{S("id"), S("x")}})}))})),
       ok(wrap(H("81 a8") + "HttpJson" + H("83 a3") + "url" + H("a1") + "u" + H("a9") + "json_path" + H("a1") + "$" + field_map))},
      {"field map with empty columns", tagged("ForeignScan", arr({tagged("HttpJson", arr({S("u"), S("$"),
                                            map({{S("id"), S("x")}, {S("columns"), H("80")}})}))})),
       ok(wrap(H("81 a8") + "HttpJson" + H("83 a3") + "url" + H("a1") + "u" + H("a9") + "json_path" + H("a1") + "$" + field_map))},
      {"field map with columns", tagged("ForeignScan", arr({tagged("HttpJson", arr({S("u"), S("$"),
                                     map({{S("id"), S("x")}, {S("columns"), map({{S("b"), S("2")}, {S("a"), S("1")}})}})}))})),
       ok(wrap(H("81 a8") + "HttpJson" + H("83 a3") + "url" + H("a1") + "u" + H("a9") + "json_path" + H("a1") + "$" + field_map_columns))},
  });
}

TEST(QueryOps2Foreign, ContextWithPriorityOnly) {
  // Eight required claims plus priority, the only optional claim present.
  const std::string claims_in = map({{S("principal"), S("p")}, {S("tenant"), S("t")}, {S("audience"), S("a")}, {S("agent_id"), S("g")},
                                     {S("roles"), H("90")}, {S("scopes"), H("90")}, {S("policy_version"), S("1")},
                                     {S("delegation"), H("90")}, {S("priority"), S("high")}});
  // Claims are expected in input order with priority last; the test does not check the endpoint or
  // graph bytes.
  const std::string claims_out = H("89 a9") + "principal" + S("p") + H("a6") + "tenant" + S("t") + H("a8") + "audience" + S("a") +
                                 H("a8") + "agent_id" + S("g") + H("a5") + "roles" + H("90 a6") + "scopes" + H("90 ae") + "policy_version" +
                                 S("1") + H("aa") + "delegation" + H("90 a8") + "priority" + S("high");
  const std::string engine = tagged("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("context"), claims_in}}));
  // run decodes and re-encodes the input, and reports ok, an error text and the written bytes.
  const Outcome o = run(t_op, tagged("ForeignScan", arr({engine})));
  ASSERT_TRUE(o.ok) << o.error;
  // Only the context portion is searched for, so the assertion holds whatever surrounds it in the
  // written scan.
  EXPECT_NE(o.bytes.find(H("a7") + "context" + claims_out), std::string::npos) << hex(o.bytes);
}

TEST(QueryOps2Foreign, ContextHeaderCountsTheOptionalFields) {
  // Builds a written context whose map header counts the eight required fields plus each optional
  // one added, so the header always matches its entries.
  auto claims = [](std::initializer_list<std::pair<std::string, std::string>> optional) {
    std::string m = H("a9") + "principal" + S("p") + H("a6") + "tenant" + S("t") + H("a8") + "audience" + S("a") + H("a8") +
                    "agent_id" + S("g") + H("a5") + "roles" + H("91 a1") + "r" + H("a6") + "scopes" + H("90 ae") +
                    "policy_version" + S("1") + H("aa") + "delegation" + H("90");
    for (const auto& [k, v] : optional) m += S(k) + v;
    return M(8 + optional.size()) + m;
  };
  auto scan_of = [](const std::string& context) {
    const std::string engine = tagged("RemoteEngine", map({{S("endpoint"), S("e")}, {S("graph"), S("g")}, {S("context"), context}}));
    return tagged("ForeignScan", arr({engine}));
  };
  // Contexts with zero, one or two optional claims each come back byte-for-byte, which shows that
  // the written header counts just the claims present.
  for (const auto& written : {claims({}), claims({{"node", S("n1")}}), claims({{"node", S("n1")}, {"priority", S("high")}})}) {
    const Outcome o = run(t_op, scan_of(written));
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_NE(o.bytes.find(H("a7") + "context" + written), std::string::npos) << hex(o.bytes);
  }
  // Given as nil, an optional claim is absent and left out.
  const std::string with_nil = M(9) + claims({}).substr(1) + S("node") + kNil;
  const Outcome o = run(t_op, scan_of(with_nil));
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_NE(o.bytes.find(H("a7") + "context" + claims({})), std::string::npos) << hex(o.bytes);
}

// Foreign needs a text name given by key or as a one-element sequence. Index 21 selects it.
// Duplicate, missing, wrong-length and non-text names are each refused with their own error.
TEST(QueryOps2Foreign, NamedForeign) {
  check_cases(t_op, {
      {"name", tagged("Foreign", map({{S("name"), S("crm")}})), ok(H("81 a7") + "Foreign" + H("81 a4") + "name" + H("a3") + "crm")},
      {"index 21", map({{U(21), texts({"crm"})}}), ok(tagged("Foreign", map({{S("name"), S("crm")}})))},
      {"name twice", tagged("Foreign", map({{S("name"), S("crm")}, {S("name"), S("erp")}})), err("duplicate field `name`")},
      {"missing", tagged("Foreign", H("80")), err("missing field `name`")},
      {"empty sequence", tagged("Foreign", H("90")), err("invalid length 0, expected struct variant Op::Foreign with 1 element")},
      {"long sequence", tagged("Foreign", texts({"a", "b"})), err("invalid length 2, expected 1 element in sequence")},
      {"not text", tagged("Foreign", arr({U(1)})), err("invalid type: integer `1`, expected a string")},
  });
}

}  // namespace
