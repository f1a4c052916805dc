// Mutation domains and surfaces, and the operations of a batch with the method
// each one carries.
#include <gtest/gtest.h>

#include <string>

#include "codec/codec.hpp"
#include "protocol/method.hpp"
#include "protocol/mutation/mutation.hpp"
#include "roundtrip.hpp"

namespace {

namespace mu = ov::protocol::mutation;
using ov::codec::Node;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::roundtrip;
using ov::test::s;

// The names in variant-index order, as the "unknown variant" errors list them: index 4 is
// `lifecycle` and index 7 is `other`, so index 8 is out of range in the cases below.
const std::string kSurfaceNames =
    "one of `graph`, `transaction`, `query`, `rdf`, `lifecycle`, `job`, `broker`, `other`";
// The domain names in variant-index order: `kv_store` is index 5 and `control_plane` is 13, which
// is why index 14 (hex 0e) is refused below.
const std::string kDomainNames =
    "one of `graph_rows`, `graph_snapshot`, `rdf_dataset`, `sql_catalog`, `blob_store`, `kv_store`, "
    "`time_series`, `analytics_job`, `semantic_index`, `broker`, `cross_modal`, `multi_graph`, `lifecycle`, "
    "`control_plane`";

// Builds a MessagePack bin8 value as hex: the c4 tag, one length byte, then the bytes. For
// example, bin("broker") gives "c406" followed by the hex of the six letters. The length goes
// through a char, so only texts shorter than 256 bytes encode correctly.
std::string bin(const std::string& text) {
  return "c4" + compact_hex(std::string(1, static_cast<char>(text.size()))) + compact_hex(text);
}

// A surface is accepted as a bare name string or as a one-entry map. The map's key is a name
// (string or byte array) or a variant index, and its value is nil or an empty map. Every accepted
// form writes back as the bare name string. The cases also show which index encodings are taken: a
// fixint, uint8 (cc) and uint64 (cf) are accepted, while uint16 (cd) and negative fixints are
// refused. A name that is not valid UTF-8 is reported with the replacement character.
TEST(MutationSurface, NamesIndexesAndPayloads) {
  const Case cases[] = {
      {s("graph"), s("graph")},
      {"81" + s("graph") + "c0", s("graph")},
      {"81" + s("graph") + "80", s("graph")},
      {"81" + bin("broker") + "c0", s("broker")},
      {"8107c0", s("other")},
      {"81cc07c0", s("other")},
      {"81cf0000000000000004c0", s("lifecycle")},
      {"8108c0", "error: invalid value: integer `8`, expected variant index 0 <= i < 8"},
      {"81cd0001c0", "error: invalid type: integer `1`, expected variant identifier"},
      {"81ffc0", "error: invalid type: integer `-1`, expected variant identifier"},
      {"07", "error: invalid type: integer `7`, expected string or map"},
      {bin("graph"), "error: invalid type: byte array, expected string or map"},
      {"c0", "error: invalid type: unit value, expected string or map"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("graph") + "c0" + s("job") + "c0", "error: invalid value: map, expected map with a single key"},
      {"81" + s("graph") + "00", "error: invalid type: integer `0`, expected unit"},
      {"81" + s("graph") + "90", "error: invalid type: sequence, expected unit"},
      {s("Graph"), "error: unknown variant `Graph`, expected " + kSurfaceNames},
      {"81" + bin("\xff") + "c0", "error: unknown variant `\xEF\xBF\xBD`, expected " + kSurfaceNames},
  };
  // Each case pairs input hex with either the expected re-encoded hex or the expected error text.
  check(mu::t_mutation_surface, cases);
}

// Name matching is exact: a capital letter, a hyphen in place of the underscore, or a trailing
// space each gives "unknown variant".
TEST(MutationDomain, NamesIndexesAndPayloads) {
  const Case cases[] = {
      {s("kv_store"), s("kv_store")},
      {"81" + s("kv_store") + "c0", s("kv_store")},
      {"81" + s("kv_store") + "80", s("kv_store")},
      {"8105c0", s("kv_store")},
      {"810dc0", s("control_plane")},
      {"810ec0", "error: invalid value: integer `14`, expected variant index 0 <= i < 14"},
      {"0d", "error: invalid type: integer `13`, expected string or map"},
      {s("Kv_store"), "error: unknown variant `Kv_store`, expected " + kDomainNames},
      {s("kv-store"), "error: unknown variant `kv-store`, expected " + kDomainNames},
      {s("kv_store "), "error: unknown variant `kv_store `, expected " + kDomainNames},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("broker") + "c0" + s("lifecycle") + "c0", "error: invalid value: map, expected map with a single key"},
      {"81" + s("broker") + "00", "error: invalid type: integer `0`, expected unit"},
      {"81" + s("graph_rows") + "c3", "error: invalid type: boolean `true`, expected unit"},
      {s("broker"), s("broker")},
      {s("lifecycle"), s("lifecycle")},
  };
  check(mu::t_mutation_domain, cases);
}

// {"method": "GetNodes"}, an operation without params.
const std::string kGetNodes = "81" + s("method") + s("GetNodes");

// Builds a fixmap of four entries, with keys in field order: ordinal, surface, domain, method.
// Every argument must already be hex-encoded MessagePack.
std::string op_map(const std::string& ordinal, const std::string& surface, const std::string& domain,
                   const std::string& method) {
  return "84" + s("ordinal") + ordinal + s("surface") + surface + s("domain") + domain + s("method") + method;
}

// An operation is read from a named map, a four-element array, or a map keyed by field index in
// any order. All three forms write back as the named map in field order, and a list keeps its
// items in input order. The ordinal must be an unsigned integer that fits in u32, so 2^32, -1 and
// 1.0 are refused. Field keys beyond index 3, uint16-encoded indexes, misspelt names and repeated
// fields are errors.
TEST(MutationOperationList, ReadsMapsAndSequencesInOrder) {
  const std::string one = op_map("00", s("graph"), s("graph_rows"), kGetNodes);
  // AddNode with params: node_id "n1" and properties_msgpack as a one-byte binary value.
  const std::string add_node = "82" + s("method") + s("AddNode") + s("params") + "82" + s("node_id") + s("n1") +
                               s("properties_msgpack") + "c40180";
  const Case cases[] = {
      {"90", "90"},
      {"91" + one, "91" + one},
      {"91" "94" "00" + s("graph") + s("graph_rows") + kGetNodes, "91" + one},
      {"91" "94" "00" + s("graph") + s("graph_rows") + "92" + s("GetNodes") + "c0", "91" + one},
      {"91" "84" "03" + kGetNodes + "02" + s("graph_rows") + "01" + s("graph") + "00" "00", "91" + one},
      // Repeated ordinals keep their input order.
      {"92" + op_map("07", s("job"), s("analytics_job"), kGetNodes) + op_map("07", s("rdf"), s("rdf_dataset"), kGetNodes),
       "92" + op_map("07", s("job"), s("analytics_job"), kGetNodes) + op_map("07", s("rdf"), s("rdf_dataset"), kGetNodes)},
      {"91" + op_map("ceffffffff", s("other"), s("control_plane"), add_node),
       "91" + op_map("ceffffffff", s("other"), s("control_plane"),
                     "82" + s("method") + s("AddNode") + s("params") + "82" + s("node_id") + s("n1") +
                         s("properties_msgpack") + "c40180")},
      {"c0", "error: invalid type: unit value, expected a sequence"},
      {"80", "error: invalid type: map, expected a sequence"},
      {"9105", "error: invalid type: integer `5`, expected struct MutationOperation"},
      {"91" "93" "00" + s("graph") + s("graph_rows"),
       "error: invalid length 3, expected struct MutationOperation with 4 elements"},
      {"91" "95" "00" + s("graph") + s("graph_rows") + kGetNodes + "c0",
       "error: invalid length 5, expected 4 elements in sequence"},
      {"91" "83" + s("ordinal") + "00" + s("surface") + s("graph") + s("domain") + s("graph_rows"),
       "error: missing field `method`"},
      {"91" "82" + s("surface") + s("graph") + s("domain") + s("graph_rows"), "error: missing field `ordinal`"},
      {"91" + op_map("cf0000000100000000", s("graph"), s("graph_rows"), kGetNodes),
       "error: invalid value: integer `4294967296`, expected u32"},
      {"91" + op_map("ff", s("graph"), s("graph_rows"), kGetNodes), "error: invalid value: integer `-1`, expected u32"},
      {"91" + op_map("cb3ff0000000000000", s("graph"), s("graph_rows"), kGetNodes),
       "error: invalid type: floating point `1.0`, expected u32"},
      {"91" "81" "04" "c0", "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {"91" "81" "cd0000" "00", "error: invalid type: integer `0`, expected field identifier"},
      {"91" "81" + s("Ordinal") + "00",
       "error: unknown field `Ordinal`, expected one of `ordinal`, `surface`, `domain`, `method`"},
      {"91" "82" + s("ordinal") + "00" "00" "01", "error: duplicate field `ordinal`"},
      {"91" + op_map("00", s("graph"), s("kv"), kGetNodes), "error: unknown variant `kv`, expected " + kDomainNames},
      {"91" + op_map("00", "81" "08" "c0", s("kv_store"), kGetNodes),
       "error: invalid value: integer `8`, expected variant index 0 <= i < 8"},
      // A failure deep inside the embedded method's params is the operation's failure.
      {"91" + op_map("00", s("graph"), s("graph_rows"),
                     "82" + s("method") + s("AddNode") + s("params") + "81" + s("node_id") + s("n1")),
       "error: missing field `properties_msgpack`"},
      // The first failing item ends the read.
      {"92" + one + "05", "error: invalid type: integer `5`, expected struct MutationOperation"},
  };
  check(mu::t_mutation_operation_list, cases);
}

// Stores the address of `en`, so the enum descriptor must outlive the returned node. No children
// are added, so a method variant built here carries no params.
Node variant(const ov::codec::Enum& en, std::uint32_t index) {
  Node n;
  n.t = Node::Var;
  n.enm = &en;
  n.variant = index;
  return n;
}

// A record node with children in field order: ordinal as UInt, then surface, domain and method as
// variants indexed into their own enums.
Node operation(std::uint64_t ordinal, std::uint32_t surface, std::uint32_t domain, std::uint32_t method) {
  Node op;
  op.t = Node::Rec;
  op.rec = &mu::kMutationOperation;
  op.kids.resize(4);
  op.kids[0].t = Node::UInt;
  op.kids[0].u = ordinal;
  op.kids[1] = variant(mu::kMutationSurface, surface);
  op.kids[2] = variant(mu::kMutationDomain, domain);
  op.kids[3] = variant(ov::protocol::kMethod, method);
  return op;
}

// Serialises the node with the codec writer and returns the output as compact hex, the form the
// expected strings use.
std::string written(const Node& n) {
  ov::mp::Writer w;
  ov::codec::write(w, n);
  return compact_hex(w.out);
}

// A method variant with no children encodes as a one-entry map that has no `params` key. Index 4
// of kMethod is the method the trailing comment names.
TEST(MethodWriter, OperationWithoutParamsIsTheTagAlone) {
  EXPECT_EQ(compact_hex(ov::protocol::encode_method(variant(ov::protocol::kMethod, 4))),
            "81a66d6574686f64a84765744e6f646573");  // {"method": "GetNodes"}
}

// The expected bytes are the named map in field order. Surface index 0 is written as "graph" and
// domain index 0 as "graph_rows", always by name, never by index.
TEST(MutationOperationWriter, WritesOrdinalSurfaceDomainAndMethod) {
  EXPECT_EQ(written(operation(0, 0, 0, 4)),
            "84a76f7264696e616c00a773757266616365a56772617068a6646f6d61696eaa67726170685f726f7773"
            "a66d6574686f6481a66d6574686f64a84765744e6f646573");
}

// The ordinal uses the shortest MessagePack unsigned form. 127 fits a positive fixint, 128 and 200
// need uint8 (cc), and 65536 and 70000 exceed uint16 so they take uint32 (ce). The prefix fixes
// the ordinal bytes and surface 7 ("other"). Domain 13 is only searched for anywhere in the
// output.
TEST(MutationOperationWriter, OrdinalTakesTheSmallestForm) {
  struct OrdinalCase { std::uint64_t ordinal; const char* bytes; };
  const OrdinalCase cases[] = {{127, "7f"}, {128, "cc80"}, {200, "ccc8"}, {65536, "ce00010000"},
                               {70000, "ce00011170"}, {4294967295u, "ceffffffff"}};
  for (const OrdinalCase& c : cases) {
    const std::string out = written(operation(c.ordinal, 7, 13, 189));
    const std::string prefix = "84a76f7264696e616c" + std::string(c.bytes) + "a773757266616365a56f74686572";
    EXPECT_EQ(out.substr(0, prefix.size()), prefix) << c.ordinal;
    EXPECT_NE(out.find("ad636f6e74726f6c5f706c616e65"), std::string::npos);  // "control_plane"
  }
}

}  // namespace
