// The server registry and the fleet catalog: the params of `RegisterServer`,
// `ListRegisteredServers` and `FleetCatalog` read as request operations, and
// their nested records (discovery scopes and outcomes, counts, overrides,
// catalog pages and lookups) read on their own and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "protocol/cluster/cluster.hpp"
#include "protocol/connector/fleet.hpp"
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
namespace cn = ov::protocol::connector;
namespace kn = ov::protocol::knowledge;

// kMethod is the request-operation type. check against it takes whole method bodies, and check
// against a nested type takes that record alone.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// kDigest and kOtherDigest are 64 lowercase hex characters each, the form every digest field here
// requires. Cases derive malformed digests from them by cutting a character or changing its case.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kOtherDigest = "abababababababababababababababababababababababababababababababab";
const std::string kNil = "c0";
// Digest fields given as strings report this message on a wrong length or uppercase letters.
// Digests given as byte arrays get a type error instead.
const std::string kHexError = "value must be exactly 32 bytes encoded as lowercase hex";

// repeat concatenates encoded items with no separator. It also builds the 1024-character names
// used at the resource-id length bound.
std::string repeat(const std::string& item, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += item;
  return out;
}
// An array of `n` copies of `item` (n below 65536).
std::string copies(const std::string& item, std::size_t n) {
  // Each item must already be a complete encoded value, because only one header is placed in
  // front. Counts of 64, 65, 256 and 257 put the cases on either side of the grant_digests and ids
  // caps.
  return ov::test::header(false, n) + repeat(item, n);
}

// fleet wraps an operation value as the single op field of FleetCatalog params, so tests can vary
// the operation alone.
std::string fleet(const std::string& op) { return method_body("FleetCatalog", "81" + s("op") + op); }
std::string fleet_op(const std::string& tag, const std::string& request) {
  // An operation is written as a map of its op tag and its request. This is the form every
  // FleetCatalog case expects back.
  return m({s("op"), s(tag), s("request"), request});
}

// ---- the worked examples, byte for byte

TEST(FleetCatalog, ClearOverrideParams) {
  // 81, A2 "op", 82, A2 "op", AE "clear_override", A7 "request", 83, AC "component_id", A2 "c1",
  // A5 "field", AA "skill_type", B1 "expected_revision", C0
  const std::string params =
      "81a26f7082a26f70ae636c6561725f6f76657272696465a772657175657374"
      "83ac636f6d706f6e656e745f6964a26331a56669656c64aa736b696c6c5f74797065"
      "b1" + ov::test::compact_hex("expected_revision") + "c0";
  // given omits expected_revision. The written form spells it out as nil after component_id and
  // field.
  const std::string given = "81" + s("op") + fleet_op("clear_override", m({s("component_id"), s("c1"), s("field"), s("skill_type")}));
  // Omitting expected_revision and giving it as nil read alike, and the written form always
  // carries it.
  check(kMethod, {{method_body("FleetCatalog", given), method_body("FleetCatalog", params)}});
}

// kCounts lists the four counts in declaration order: tools, skills, prompts, resources.
const std::string kCounts = m({s("tools"), "03", s("skills"), "00", s("prompts"), "01", s("resources"), "02"});
const std::string kTenantLocal = m({s("authority"), s("tenant_local")});
// kReachable is the field-less outcome variant; its status tag alone selects it.
const std::string kReachable = m({s("status"), s("reachable")});

// kDiscovery holds the six fields in declaration order, so map() is already the written form.
// expected_revision is nil.
const Entries kDiscovery{{
    {"server_name", s("s1")},
    {"scope", kTenantLocal},
    {"connector", s("c1")},
    {"outcome", kReachable},
    {"counts", kCounts},
    {"expected_revision", kNil},
}};

TEST(FleetCatalog, DiscoveryRecord) {
  // 86, AB "server_name", A2 "s1", A5 "scope", 81, A9 "authority", AC "tenant_local", A9 "connector",
  // A2 "c1", A7 "outcome", 81, A6 "status", A9 "reachable", A6 "counts", 84, A5 "tools", 03, A6 "skills",
  // 00, A7 "prompts", 01, A9 "resources", 02, B1 "expected_revision", C0
  const std::string written =
      "86ab7365727665725f6e616d65a27331a573636f706581a9617574686f72697479ac74656e616e745f6c6f63616c"
      "a9636f6e6e6563746f72a26331a76f7574636f6d6581a6737461747573a9726561636861626c65"
      "a6636f756e747384a5746f6f6c7303a6736b696c6c7300a770726f6d70747301a97265736f757263657302"
      "b1" + ov::test::compact_hex("expected_revision") + "c0";
  // This pins the helper's own output to the byte-level form, so the later cases built from
  // kDiscovery compare against known bytes.
  EXPECT_EQ(kDiscovery.map(), written);
  // expected_revision may be left out of both the map form and the array form. The five-element
  // array, with its nested scope, outcome and counts also given as arrays, writes back as the full
  // six-field map.
  check(cn::t_fleet_discovery_record_request, {
      {kDiscovery.without("expected_revision").map(), written},
      {kDiscovery.reversed().map(), written},
      {a({s("s1"), a({s("tenant_local")}), s("c1"), a({s("reachable")}), a({"03", "00", "01", "02"})}), written},
  });
  // Inside a FleetCatalog body, the operation itself may be a two-element array of tag and
  // request, and the request may be an array too. Both are written back as maps.
  check(kMethod, {{fleet(a({s("record_discovery"), kDiscovery.seq()})),
                   fleet(fleet_op("record_discovery", written))}});
}

// A list request names only kind and limit. The other fields take their defaults: query and cursor
// nil, grant_digests an empty array.
TEST(FleetCatalog, ListPayload) {
  // 85, A4 "kind", A5 "tools", A5 "query", C0, AD "grant_digests", 90, A5 "limit", 14, A6 "cursor", C0
  const std::string written = "85a46b696e64a5746f6f6c73a57175657279c0ad" + ov::test::compact_hex("grant_digests") +
                              "90a56c696d697414a6637572736f72c0";
  // limit is kept as given, while kind moves to the front of the written form.
  check(cn::t_fleet_catalog_list_request, {{m({s("limit"), "14", s("kind"), s("tools")}), written}});
}

// ---- RegisterServer and ListRegisteredServers

const Entries kServer{{
    {"name", s("n")},
    {"url", s("u")},
    {"resources_json", s("")},
    {"ttl_secs", "05"},
    {"transport", s("unspecified")},
    {"desired", s("enabled")},
}};

// server wraps a RegisterServer record as a method body, and the expected side of each case is
// built the same way.
std::string server(const Entries& e) { return method_body("RegisterServer", e.map()); }

// resources_json, transport and desired are optional and default to an empty string, unspecified
// and enabled. name, url and ttl_secs are required.
TEST(RegisteredServers, RegisterServerDefaultsAndForms) {
  // bare gives only the three required fields. It must write back equal to kServer, which spells
  // out the defaults.
  const std::string bare = m({s("name"), s("n"), s("url"), s("u"), s("ttl_secs"), "05"});
  // Index keys 0, 1 and 3 stand for name, url and ttl_secs. transport given as a single-key map
  // whose key is variant index 3 reads as sse, the fourth of the listed variants, and an empty map
  // also counts as the unit value. A variant index in a wider integer encoding is refused as an
  // identifier. resources_json and transport refuse nil outright rather than falling back to their
  // defaults.
  check(kMethod, {
      {server(kServer.without("resources_json").without("transport").without("desired")), server(kServer)},
      {method_body("RegisterServer", bare), server(kServer)},
      {method_body("RegisterServer", m({"00", s("n"), "01", s("u"), "03", "05"})), server(kServer)},
      {server(kServer.reversed()), server(kServer)},
      {server(kServer.with("name", b("n"))), server(kServer)},
      {server(kServer.with("ttl_secs", "cfffffffffffffffff")), server(kServer.with("ttl_secs", "cfffffffffffffffff"))},
      {server(kServer.with("transport", m({"03", kNil}))), server(kServer.with("transport", s("sse")))},
      {server(kServer.with("transport", m({s("sse"), "80"}))), server(kServer.with("transport", s("sse")))},
      {server(kServer.with("transport", s("http"))), server(kServer.with("transport", s("http")))},
      {server(kServer.with("desired", m({b("disabled"), kNil}))), server(kServer.with("desired", s("disabled")))},
      {method_body("RegisterServer", m({"06", "01"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {method_body("RegisterServer", kServer.seq()), err("invalid type: sequence, expected struct variant Method::RegisterServer")},
      {method_body("RegisterServer", "80"), err("missing field `name`")},
      {method_body("RegisterServer", m({s("name"), s("n"), s("ttl_secs"), "01"})), err("missing field `url`")},
      {server(kServer.with("ttl_secs", "ff")), err("invalid value: integer `-1`, expected u64")},
      {server(kServer.with("resources_json", kNil)), err("invalid type: unit value, expected a string")},
      {server(kServer.with("transport", kNil)), err("invalid type: unit value, expected string or map")},
      {server(kServer.with("transport", "03")), err("invalid type: integer `3`, expected string or map")},
      {server(kServer.with("transport", m({s("sse"), "01"}))), err("invalid type: integer `1`, expected unit")},
      {server(kServer.with("transport", "80")), err("invalid value: map, expected map with a single key")},
      {server(kServer.with("transport", m({s("sse"), kNil, s("http"), kNil}))),
       err("invalid value: map, expected map with a single key")},
      {server(kServer.with("transport", s("HTTP"))),
       err("unknown variant `HTTP`, expected one of `unspecified`, `stdio`, `streamable_http`, `sse`, `http`")},
      {server(kServer.with("transport", m({"05", kNil}))), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {server(kServer.with("desired", m({"cd0001", kNil}))), err("invalid type: integer `1`, expected variant identifier")},
  });
}

// kServerCursor is the written cursor: after_name, registry_revision, then registry_digest as a
// 64-character hex string.
const std::string kServerCursor = m({s("after_name"), s("s"), s("registry_revision"), "03", s("registry_digest"), s(kDigest)});

// page builds the written list request. Both fields are always present, with nil for absent
// values.
std::string page(const std::string& limit, const std::string& cursor) {
  return m({s("limit"), limit, s("cursor"), cursor});
}

// The list request accepts an empty map or an empty array, writing back nil for both fields. limit
// is u16, so 65536 is refused, and a zero sent in a wider encoding is written back compactly.
TEST(RegisteredServers, ListRequestAndCursor) {
  // A three-element array is refused because the request has two fields. A cursor with too few or
  // too many elements fails with the cursor's own length message.
  check(cn::t_registered_server_list_request, {
      {"80", page(kNil, kNil)},
      {"90", page(kNil, kNil)},
      {a({"0a"}), page("0a", kNil)},
      {a({"cdffff", a({s("s"), "03", s(kDigest)})}), page("cdffff", kServerCursor)},
      {m({s("cursor"), kServerCursor, s("limit"), "cf0000000000000000"}), page("00", kServerCursor)},
      {a({"01", kNil, kNil}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("limit"), "ce00010000"}), err("invalid value: integer `65536`, expected u16")},
      {kNil, err("invalid type: unit value, expected struct RegisteredServerListRequest")},
      {m({s("cursor"), a({s("s"), "03"})}), err("invalid length 2, expected struct RegisteredServerCursor with 3 elements")},
      {m({s("cursor"), a({s("s"), "03", s(kDigest), "01"})}), err("invalid length 4, expected 3 elements in sequence")},
  });
  // Cursor fields may come by index in any order: keys 2, 1, 0 here map to the digest, revision
  // and name. The digest must be a lowercase hex string of exact length, so a byte array, an
  // uppercase run or a 63-character string is refused.
  check(cn::t_registered_server_cursor, {
      {kServerCursor, kServerCursor},
      {m({"02", s(kDigest), "01", "03", "00", s("s")}), kServerCursor},
      {m({s("after_name"), s("s"), s("registry_revision"), "03"}), err("missing field `registry_digest`")},
      {m({s("registry_digest"), s(kDigest)}), err("missing field `after_name`")},
      {a({s("s"), "03", b(kDigest)}), err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {a({s("s"), "03", s("0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef")}), err(kHexError)},
      {a({s("s"), "03", s(kDigest.substr(1))}), err(kHexError)},
  });
  // body is the expected ListRegisteredServers params: one request field holding an empty page.
  const std::string body = method_body("ListRegisteredServers", "81" + s("request") + page(kNil, kNil));
  // The request key may be a byte string or index 0, and an empty array or map inside reads as the
  // empty page. A nil request is refused, as is a whole array for the params.
  check(kMethod, {
      {method_body("ListRegisteredServers", "81" + b("request") + "90"), body},
      {method_body("ListRegisteredServers", "81" + std::string("00") + "80"), body},
      {method_body("ListRegisteredServers", "80"), err("missing field `request`")},
      {method_body("ListRegisteredServers", "81" + s("request") + kNil),
       err("invalid type: unit value, expected struct RegisteredServerListRequest")},
      {method_body("ListRegisteredServers", "81" + b("requesu") + "80"), err("unknown field `requesu`, expected `request`")},
      {method_body("ListRegisteredServers", a({"80"})),
       err("invalid type: sequence, expected struct variant Method::ListRegisteredServers")},
  });
}

// ---- FleetCatalog: the operation frame

const std::string kLookup = m({s("ids"), a({s("a")})});
// kLookupWritten adds the defaulted empty grant_digests that kLookup leaves out.
const std::string kLookupWritten = fleet_op("lookup", m({s("ids"), a({s("a")}), s("grant_digests"), "90"}));
// kOps is the variant list in declaration order. Index 4 in it names lookup, which the
// index-tagged case below relies on.
const std::string kOps = "one of `record_discovery`, `set_override`, `clear_override`, `list`, `lookup`";

// These cases exercise the operation frame, where op is the tag and request the body. They also
// cover the outer FleetCatalog map, whose only field is op.
TEST(FleetCatalog, OperationTagAndBody) {
  // The tag may come after request, as index 4, or as a byte string. A wide-encoded index is
  // refused as an identifier. When two op keys are given, an unknown first tag is reported before
  // the duplicate, and a byte-string op counts as the same key as the string one. In the outer
  // map, the unknown field x is reported even when the op value after it is also bad.
  check(kMethod, {
      {fleet(m({s("request"), kLookup, s("op"), s("lookup")})), fleet(kLookupWritten)},
      {fleet(a({s("lookup"), kLookup})), fleet(kLookupWritten)},
      {fleet(m({s("op"), "04", "00", kLookup})), fleet(kLookupWritten)},
      {fleet(m({b("op"), b("lookup"), b("request"), kLookup})), fleet(kLookupWritten)},
      {fleet(m({s("op"), "05"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {fleet(m({s("op"), "cd0004"})), err("invalid type: integer `4`, expected variant identifier")},
      {fleet(m({s("op"), s("Lookup")})), err("unknown variant `Lookup`, expected " + kOps)},
      {fleet(m({s("op"), s("lookup"), s("request"), kLookup, s("extra"), "01"})), err("unknown field `extra`, expected `request`")},
      {fleet(m({s("op"), s("lookup"), s("request"), kLookup, "00", "d40100"})), err("duplicate field `request`")},
      {fleet(m({s("op"), s("lookup")})), err("missing field `request`")},
      {fleet(a({s("list")})), err("invalid length 0, expected struct variant FleetCatalogOp::List with 1 element")},
      {fleet(a({s("set_override")})), err("invalid length 0, expected struct variant FleetCatalogOp::SetOverride with 1 element")},
      {fleet(a({s("lookup"), kLookup, kLookup})), err("invalid length 2, expected 1 element in sequence")},
      {fleet("90"), err("missing field `op`")},
      {fleet("80"), err("missing field `op`")},
      {fleet(m({s("op"), s("nope"), b("op"), s("list")})), err("unknown variant `nope`, expected " + kOps)},
      {fleet(m({s("op"), s("lookup"), b("op"), s("list")})), err("duplicate field `op`")},
      {fleet(m({s("request"), "01"})), err("missing field `op`")},
      {fleet(s("list")), err("invalid type: string \"list\", expected internally tagged enum FleetCatalogOp")},
      {method_body("FleetCatalog", m({s("op"), kLookupWritten, s("x"), "01"})), err("unknown field `x`, expected `op`")},
      {method_body("FleetCatalog", m({s("x"), "01", s("op"), s("bad")})), err("unknown field `x`, expected `op`")},
      {method_body("FleetCatalog", m({s("op"), kLookupWritten, "00", "d40100"})), err("duplicate field `op`")},
      {method_body("FleetCatalog", a({kLookupWritten})), err("invalid type: sequence, expected struct variant Method::FleetCatalog")},
      {method_body("FleetCatalog", m({"01", kLookupWritten})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
  });
}

// ---- overrides

std::string override_value(const std::string& skill_type) {
  // An override value holds its field tag plus one member named by that tag. skill_type is the
  // only field tag these cases accept.
  return m({s("field"), s("skill_type"), s("skill_type"), s(skill_type)});
}
std::string set_request(const std::string& value, const std::string& revision = kNil) {
  // expected_revision defaults to nil, so a set request written without a revision still carries
  // the key.
  return m({s("component_id"), s("c1"), s("value"), value, s("expected_revision"), revision});
}
std::string clear_request(const std::string& revision = kNil) {
  // A clear request names its field as a plain string in written form, although readers also
  // accept a single-key map.
  return m({s("component_id"), s("c1"), s("field"), s("skill_type"), s("expected_revision"), revision});
}

// The override cases cover three related types: the set request, the override value it carries and
// the clear request.
TEST(FleetCatalog, Overrides) {
  const std::string graph = override_value("graph");
  // An array-form value starts with its tag. Within the map-form value, index 0 names skill_type,
  // and a single-key map holding variant index 3 reads as mcp_skill, the fourth of skill,
  // workflow, graph and mcp_skill. A revision of 7 is kept, and a fourth array element is refused.
  check(cn::t_fleet_override_set_request, {
      {a({s("c1"), a({s("skill_type"), s("graph")})}), set_request(graph)},
      {a({s("c1"), graph, "07"}), set_request(graph, "07")},
      {m({s("value"), m({s("skill_type"), s("workflow"), s("field"), "00"}), s("component_id"), s("c1")}),
       set_request(override_value("workflow"))},
      {m({s("component_id"), s("c1"), s("value"), m({s("field"), s("skill_type"), "00", m({"03", "80"})})}),
       set_request(override_value("mcp_skill"))},
      {m({s("component_id"), s("c1")}), err("missing field `value`")},
      {a({s("c1")}), err("invalid length 1, expected struct FleetOverrideSetRequest with 3 elements")},
      {a({s("c1"), graph, kNil, kNil}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("revision"), "01"}), err("unknown field `revision`, expected one of `component_id`, `value`, `expected_revision`")},
      {m({"03", "01"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
  // The override tag has one variant, so variant index 1 is refused. An empty array or map lacks
  // the tag, and a byte-string field key duplicates the string one. Members other than skill_type
  // are unknown, and the skill_type value must be a listed variant matched case-sensitively.
  check(ov::protocol::cluster::t_fleet_override, {
      {m({s("field"), s("skill_type"), s("skill_type"), s("skill")}), override_value("skill")},
      {m({s("skill_type"), s("graph")}), err("missing field `field`")},
      {"90", err("missing field `field`")},
      {m({s("field"), s("skill_type"), b("field"), s("skill_type")}), err("duplicate field `field`")},
      {m({s("field"), s("name")}), err("unknown variant `name`, expected `skill_type`")},
      {m({s("field"), "01"}), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {m({s("field"), s("skill_type")}), err("missing field `skill_type`")},
      {m({s("field"), s("skill_type"), s("skill_type"), s("graph"), s("x"), "01"}), err("unknown field `x`, expected `skill_type`")},
      {a({s("skill_type")}), err("invalid length 0, expected struct variant FleetOverride::SkillType with 1 element")},
      {s("skill_type"), err("invalid type: string \"skill_type\", expected internally tagged enum FleetOverride")},
      {m({s("field"), s("skill_type"), s("skill_type"), s("Graph")}),
       err("unknown variant `Graph`, expected one of `skill`, `workflow`, `graph`, `mcp_skill`")},
      {m({s("field"), s("skill_type"), s("skill_type"), m({"04", kNil})}),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
  });
  // field reads from a single-key map, by name or by index 0, whose value must be the unit value.
  // Nil and an empty map both count. A byte string or an empty map for field itself is refused. A
  // revision of 0 is kept as given rather than treated as absent.
  check(cn::t_fleet_override_clear_request, {
      {m({s("component_id"), s("c1"), s("field"), m({s("skill_type"), kNil})}), clear_request()},
      {m({s("component_id"), s("c1"), s("field"), m({"00", "80"}), s("expected_revision"), "00"}), clear_request("00")},
      {a({s("c1"), m({b("skill_type"), kNil})}), clear_request()},
      {m({s("component_id"), s("c1")}), err("missing field `field`")},
      {m({s("component_id"), s("c1"), s("field"), m({s("skill_type"), "01"})}), err("invalid type: integer `1`, expected unit")},
      {m({s("component_id"), s("c1"), s("field"), "80"}), err("invalid value: map, expected map with a single key")},
      {m({s("component_id"), s("c1"), s("field"), b("skill_type")}), err("invalid type: byte array, expected string or map")},
      {m({s("component_id"), s("c1"), s("field"), s("value")}), err("unknown variant `value`, expected `skill_type`")},
      {m({s("value"), "01"}), err("unknown field `value`, expected one of `component_id`, `field`, `expected_revision`")},
  });
  // The set payload from its array form, written back in map form.
  check(kMethod, {{fleet(a({s("set_override"), a({s("c1"), a({s("skill_type"), s("graph")})})})),
                   fleet(fleet_op("set_override", set_request(graph)))}});
}

// ---- discovery records and their nested types

const std::string kGrant = m({s("authority"), s("oauth_grant"), s("grant_digest"), s(kDigest)});
// kUnreachable is the outcome variant that carries an error string alongside its status.
const std::string kUnreachable = m({s("status"), s("unreachable"), s("error"), s("timeout")});

// Both scope and outcome are tagged by one field, authority and status respectively. The array
// form puts the tag first and the variant's members after it.
TEST(FleetCatalog, DiscoveryScopeAndOutcome) {
  // Once the field-less tenant_local variant is picked by index 0, the remaining entries are
  // ignored, including a wrongly typed grant_digest and an index-keyed entry. In array form, a
  // member after tenant_local is refused. oauth_grant, at index 1, needs exactly one grant_digest
  // in the lowercase hex form.
  check(kn::t_discovery_scope, {
      {kTenantLocal, kTenantLocal},
      {a({s("tenant_local")}), kTenantLocal},
      {m({s("authority"), "00", s("grant_digest"), "01", "cd0001", "90"}), kTenantLocal},
      {m({s("grant_digest"), s(kDigest), s("authority"), s("oauth_grant")}), kGrant},
      {a({s("oauth_grant"), s(kDigest)}), kGrant},
      {m({s("authority"), "01", "00", s(kDigest)}), kGrant},
      {a({s("tenant_local"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {"80", err("missing field `authority`")},
      {"90", err("missing field `authority`")},
      {m({s("authority"), s("tenant_local"), b("authority"), s("tenant_local")}), err("duplicate field `authority`")},
      {m({s("authority"), s("global")}), err("unknown variant `global`, expected `tenant_local` or `oauth_grant`")},
      {m({s("authority"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("authority"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {s("tenant_local"), err("invalid type: string \"tenant_local\", expected internally tagged enum DiscoveryScope")},
      {m({s("authority"), s("oauth_grant")}), err("missing field `grant_digest`")},
      {m({s("authority"), s("oauth_grant"), s("digest"), s(kDigest)}), err("unknown field `digest`, expected `grant_digest`")},
      {m({s("authority"), s("oauth_grant"), s("grant_digest"), s(kDigest), "00", s(kDigest)}), err("duplicate field `grant_digest`")},
      {a({s("oauth_grant")}), err("invalid length 0, expected struct variant DiscoveryScope::OauthGrant with 1 element")},
      {a({s("oauth_grant"), b(kDigest)}), err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {a({s("oauth_grant"), s("sha256:" + kDigest)}), err(kHexError)},
  });
  // As with scope, picking the field-less reachable variant ignores an error entry, while
  // unreachable, at index 1, requires a string error and refuses other members.
  check(kn::t_discovery_outcome, {
      {kReachable, kReachable},
      {m({s("status"), "00", s("error"), "01"}), kReachable},
      {a({s("unreachable"), s("timeout")}), kUnreachable},
      {m({s("error"), s("timeout"), s("status"), "01"}), kUnreachable},
      {a({s("reachable"), s("x")}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("error"), s("e")}), err("missing field `status`")},
      {m({s("status"), s("down")}), err("unknown variant `down`, expected `reachable` or `unreachable`")},
      {m({s("status"), s("unreachable")}), err("missing field `error`")},
      {m({s("status"), s("unreachable"), s("error"), s("e"), s("code"), "01"}), err("unknown field `code`, expected `error`")},
      {a({s("unreachable")}), err("invalid length 0, expected struct variant DiscoveryOutcome::Unreachable with 1 element")},
      {m({s("status"), s("unreachable"), s("error"), kNil}), err("invalid type: unit value, expected a string")},
      {s("reachable"), err("invalid type: string \"reachable\", expected internally tagged enum DiscoveryOutcome")},
  });
  // largest is the four-byte form whose value the counts cases accept and keep, which shows each
  // count is stored as u32.
  const std::string largest = "ceffffffff";
  // Index keys given out of order fill fields by position: key 3 sets resources to 2, key 2 sets
  // prompts to 1, key 1 sets skills to 0 and key 0 sets tools to 3, which together make kCounts. A
  // value past the u32 range or a negative value is refused.
  check(kn::t_discovery_counts, {
      {a({largest, largest, largest, largest}),
       m({s("tools"), largest, s("skills"), largest, s("prompts"), largest, s("resources"), largest})},
      {m({"03", "02", "02", "01", "01", "00", "00", "03"}), kCounts},
      {a({"01", "02", "03"}), err("invalid length 3, expected struct DiscoveryCounts with 4 elements")},
      {m({s("agents"), "01"}), err("unknown field `agents`, expected one of `tools`, `skills`, `prompts`, `resources`")},
      {m({"04", "01"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("prompts"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("tools"), "ff"}), err("invalid value: integer `-1`, expected u32")},
  });
}

// The record's connector is a resource id with its own rules. server_name is an ordinary string,
// so an empty name is accepted where an empty connector is not.
TEST(FleetCatalog, DiscoveryRecordFields) {
  const auto& t = cn::t_fleet_discovery_record_request;
  // Exactly 1024 characters is the largest connector accepted. One more character fails the length
  // rule.
  const std::string name_1024 = repeat("c", 1024);
  // Length is checked before the alphabet: 1025 spaces report the length error, not the alphabet
  // one. A space alone breaks the alphabet, while the characters in the other accepted examples
  // pass it. A byte-array connector is refused by type. Arrays of four or seven elements are
  // refused, while five or six are accepted.
  check(t, {
      {kDiscovery.with("expected_revision", "cfffffffffffffffff").map(),
       kDiscovery.with("expected_revision", "cfffffffffffffffff").map()},
      {kDiscovery.with("server_name", s("")).map(), kDiscovery.with("server_name", s("")).map()},
      {kDiscovery.with("connector", s("ab/C9@x")).map(), kDiscovery.with("connector", s("ab/C9@x")).map()},
      {kDiscovery.with("connector", s("#-./:@_aZ09")).map(), kDiscovery.with("connector", s("#-./:@_aZ09")).map()},
      {kDiscovery.with("connector", s(name_1024)).map(), kDiscovery.with("connector", s(name_1024)).map()},
      {kDiscovery.with("scope", a({s("oauth_grant"), s(kDigest)})).map(), kDiscovery.with("scope", kGrant).map()},
      {kDiscovery.with("outcome", a({s("unreachable"), s("timeout")})).map(), kDiscovery.with("outcome", kUnreachable).map()},
      {kDiscovery.with("connector", s("c 1")).map(), err("resource id must use the canonical ASCII identifier alphabet")},
      {kDiscovery.with("connector", s("")).map(), err("resource id must contain 1..=1024 bytes")},
      {kDiscovery.with("connector", s(name_1024 + "c")).map(), err("resource id must contain 1..=1024 bytes")},
      {kDiscovery.with("connector", s(repeat(" ", 1025))).map(), err("resource id must contain 1..=1024 bytes")},
      {kDiscovery.with("connector", b("c1")).map(),
       err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {kDiscovery.with("expected_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kDiscovery.without("scope").without("outcome").map(), err("missing field `scope`")},
      {kDiscovery.without("counts").map(), err("missing field `counts`")},
      {kDiscovery.with("server", s("s")).map(),
       err("unknown field `server`, expected one of `server_name`, `scope`, `connector`, `outcome`, `counts`, "
           "`expected_revision`")},
      {m({"06", "01"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {a({s("s1"), kTenantLocal, s("c1"), kReachable}),
       err("invalid length 4, expected struct FleetDiscoveryRecordRequest with 6 elements")},
      {a({s("s1"), kTenantLocal, s("c1"), kReachable, kCounts, kNil, "01"}),
       err("invalid length 7, expected 6 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct FleetDiscoveryRecordRequest")},
  });
}

// ---- listing and lookup

const std::string kFleetCursor = m({s("after_name"), s("n"), s("after_id"), s("i"), s("snapshot_digest"), s(kOtherDigest)});

// listing writes all five fields in declaration order with their defaults, so each case states
// only what differs.
std::string listing(const std::string& kind, const std::string& query = kNil, const std::string& grants = "90",
                    const std::string& limit = kNil, const std::string& cursor = kNil) {
  return m({s("kind"), s(kind), s("query"), query, s("grant_digests"), grants, s("limit"), limit, s("cursor"), cursor});
}

// kind takes a string, or a single-key map holding a unit value. Its variant list starts with
// discoveries, so index 2 is prompts.
TEST(FleetCatalog, ListRequest) {
  // tools is the fully defaulted listing that the sparse and the all-nil inputs must both reach.
  const std::string tools = listing("tools");
  // An empty query string is kept distinct from nil. A limit of 0 and the largest u16 are kept.
  // Repeated and unordered grant_digests are kept as given, up to 64 of them. A one-element array
  // that gives only kind is accepted, but an empty array is refused because kind is required. A
  // digest whose final character is uppercase fails the hex rule.
  check(cn::t_fleet_catalog_list_request, {
      {m({s("kind"), s("skills")}), listing("skills")},
      {a({s("tools")}), tools},
      {a({s("tools"), s("q"), a({s(kDigest)}), "05", a({s("n"), s("i"), s(kOtherDigest)})}),
       listing("tools", s("q"), a({s(kDigest)}), "05", kFleetCursor)},
      {m({s("kind"), m({s("prompts"), kNil})}), listing("prompts")},
      {m({s("kind"), m({"02", kNil})}), listing("prompts")},
      {m({s("kind"), m({b("resources"), "80"})}), listing("resources")},
      {m({s("kind"), s("tools"), s("query"), kNil, s("limit"), kNil, s("cursor"), kNil}), tools},
      {m({s("kind"), s("tools"), s("query"), s("")}), listing("tools", s(""))},
      {m({s("kind"), s("tools"), s("limit"), "00"}), listing("tools", kNil, "90", "00")},
      {m({s("kind"), s("tools"), s("limit"), "cdffff"}), listing("tools", kNil, "90", "cdffff")},
      {m({s("kind"), s("tools"), s("grant_digests"), copies(s(kDigest), 64)}), listing("tools", kNil, copies(s(kDigest), 64))},
      {m({s("kind"), s("tools"), s("grant_digests"), a({s(kOtherDigest), s(kDigest), s(kOtherDigest)})}),
       listing("tools", kNil, a({s(kOtherDigest), s(kDigest), s(kOtherDigest)}))},
      {"90", err("invalid length 0, expected struct FleetCatalogListRequest with 5 elements")},
      {a({s("tools"), kNil, "90", kNil, kNil, "01"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("query"), s("q")}), err("missing field `kind`")},
      {m({s("page"), "01"}), err("unknown field `page`, expected one of `kind`, `query`, `grant_digests`, `limit`, `cursor`")},
      {m({"05", "01"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("kind"), m({s("prompts"), "01"})}), err("invalid type: integer `1`, expected unit")},
      {m({s("kind"), "02"}), err("invalid type: integer `2`, expected string or map")},
      {m({s("kind"), b("tools")}), err("invalid type: byte array, expected string or map")},
      {m({s("kind"), "80"}), err("invalid value: map, expected map with a single key")},
      {m({s("kind"), s("Tools")}),
       err("unknown variant `Tools`, expected one of `discoveries`, `tools`, `prompts`, `resources`, `skills`")},
      {m({s("kind"), m({"05", kNil})}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("kind"), s("tools"), s("grant_digests"), kNil}),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {m({s("kind"), s("tools"), s("grant_digests"), copies(s(kDigest), 65)}), err("collection exceeds 64 items")},
      // The count is checked before any element: 65 malformed digests fail alike.
      {m({s("kind"), s("tools"), s("grant_digests"), copies("01", 65)}), err("collection exceeds 64 items")},
      {m({s("kind"), s("tools"), s("grant_digests"), a({s(kDigest), s(kDigest.substr(1) + "A")})}), err(kHexError)},
      {m({s("kind"), s("tools"), s("grant_digests"), a({s(kDigest.substr(1))})}), err(kHexError)},
      {m({s("kind"), s("tools"), s("limit"), "ce00010000"}), err("invalid value: integer `65536`, expected u16")},
      {m({s("kind"), s("tools"), s("query"), "01"}), err("invalid type: integer `1`, expected a string")},
  });
  // The catalog cursor reads by position or by index keys in any order. All three fields are
  // required, and each missing-field error names the first one absent.
  check(cn::t_fleet_catalog_cursor, {
      {a({s("n"), s("i"), s(kOtherDigest)}), kFleetCursor},
      {m({"02", s(kOtherDigest), "01", s("i"), "00", s("n")}), kFleetCursor},
      {m({s("after_name"), s("n"), s("after_id"), s("i")}), err("missing field `snapshot_digest`")},
      {m({s("after_name"), s("n")}), err("missing field `after_id`")},
      {m({s("x"), "01"}), err("unknown field `x`, expected one of `after_name`, `after_id`, `snapshot_digest`")},
      {a({s("n"), s("i")}), err("invalid length 2, expected struct FleetCatalogCursor with 3 elements")},
      {a({s("n"), s("i"), s(kOtherDigest), "01"}), err("invalid length 4, expected 3 elements in sequence")},
  });
}

// A lookup request defaults grant_digests to an empty array, which lookup writes out.
TEST(FleetCatalog, LookupRequest) {
  const auto lookup = [](const std::string& ids, const std::string& grants = "90") {
    return m({s("ids"), ids, s("grant_digests"), grants});
  };
  // ids may be empty and may hold duplicates and empty strings, all kept as given. Up to 256 ids
  // are allowed. Byte-string ids read as strings, but integers are refused. grant_digests keeps
  // its own cap of 64 here.
  check(cn::t_fleet_catalog_lookup_request, {
      {m({s("ids"), "90"}), lookup("90")},
      {a({a({s("b"), s(""), s("b")}), a({s(kDigest)})}), lookup(a({s("b"), s(""), s("b")}), a({s(kDigest)}))},
      {m({s("ids"), copies(s("x"), 256)}), lookup(copies(s("x"), 256))},
      {m({s("ids"), a({b("a")})}), lookup(a({s("a")}))},
      {m({s("grant_digests"), "90"}), err("missing field `ids`")},
      {m({s("ids"), copies(s("x"), 257)}), err("collection exceeds 256 items")},
      {m({s("ids"), kNil}), err("invalid type: unit value, expected an array containing at most 256 items")},
      {m({s("ids"), a({s("a"), "01"})}), err("invalid type: integer `1`, expected a string")},
      {m({s("kind"), "01"}), err("unknown field `kind`, expected `ids` or `grant_digests`")},
      {m({"02", "90"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {"90", err("invalid length 0, expected struct FleetCatalogLookupRequest with 2 elements")},
      {a({"90", "90", "90"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("ids"), "90", s("grant_digests"), copies(s(kDigest), 65)}), err("collection exceeds 64 items")},
  });
}

}  // namespace
