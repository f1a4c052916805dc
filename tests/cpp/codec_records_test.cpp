// The declared records RequestContext, RequestContextClaims and the record
// contracts, read from buffered values and written back canonically.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"
#include "protocol/common/contract.hpp"
#include "protocol/request_context.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;
using ov::protocol::t_record_contract;
using ov::protocol::t_request_context;
using ov::protocol::t_request_context_claims;

// Entries of a map as (key bytes, value bytes), for building variations.
using Entries = std::vector<std::pair<std::string, std::string>>;

// Concatenates each key and value after the header that M builds from the entry count, keeping the
// vector's order, so duplicate or reordered entries reach the decoder exactly as listed.
std::string as_map(const Entries& e) {
  std::string out = M(e.size());
  for (const auto& [k, v] : e) out += k + v;
  return out;
}
// Builds the sequence form from the first n values only, dropping every key. n must not exceed
// e.size() because e[i] is read unchecked. With context() and n = 13, the last value
// (expires_at_ms) is left out, which gives the too-short case.
std::string as_array(const Entries& e, std::size_t n) {
  std::string out = A(n);
  // Only the values are appended, so element position alone decides which field each one fills.
  for (std::size_t i = 0; i < n; ++i) out += e[i].second;
  return out;
}
// Removes each entry whose key equals S(key). Entries keyed by an index or by B(...) never match,
// so they stay in place.
Entries without(Entries e, std::string_view key) {
  std::erase_if(e, [&](const auto& kv) { return kv.first == S(key); });
  return e;
}
// Replaces the value of every entry keyed by S(key) and adds nothing when none matches, so the
// field keeps its place in index order.
Entries with(Entries e, std::string_view key, std::string value) {
  for (auto& kv : e)
    if (kv.first == S(key)) kv.second = value;
  return e;
}
// Appends at the end. A key already present becomes a duplicate that the decoder meets after the
// original, and a removed key reappears last.
Entries plus(Entries e, std::string key, std::string value) {
  e.emplace_back(std::move(key), std::move(value));
  return e;
}
// Copies the entries back to front, so with context() the decoder meets expires_at_ms first and
// schema_version last.
Entries reversed(Entries e) { return Entries(e.rbegin(), e.rend()); }

// ------------------------------------------------------------ RequestContext

const char* const kContextNames[] = {"schema_version", "request_id", "subject_id", "tenant_id", "agent_id",
                                     "scopes", "audience", "authentication_method", "policy_version", "graph",
                                     "placement_epoch", "trace_id", "issued_at_ms", "expires_at_ms"};
// Expected-field list quoted by every unknown-field error for RequestContext. Its order follows
// kContextNames and context().
const std::string kContextList =
    "one of `schema_version`, `request_id`, `subject_id`, `tenant_id`, `agent_id`, `scopes`, `audience`, "
    "`authentication_method`, `policy_version`, `graph`, `placement_epoch`, `trace_id`, `issued_at_ms`, "
    "`expires_at_ms`";

// A context in index order, every value already in its canonical form.
Entries context() {
  // agent_id is the empty text and scopes holds an unsorted duplicate. Both come back unchanged in
  // kContext, so the writer keeps scope order and duplicates.
  return {{S("schema_version"), S("2")},
          {S("request_id"), S("req-1")},
          {S("subject_id"), S("subject")},
          {S("tenant_id"), S("tenant")},
          {S("agent_id"), S("")},
          {S("scopes"), texts({"write", "read", "write"})},
          {S("audience"), S("aud")},
          {S("authentication_method"), S("oidc")},
          {S("policy_version"), S("pv-1")},
          {S("graph"), S("g")},
          {S("placement_epoch"), U(7)},
          {S("trace_id"), S("trace")},
          {S("issued_at_ms"), U(1700000000000)},
          {S("expires_at_ms"), U(1700000060000)}};
}
// Reference bytes that every accepted variation of the context is expected to write back.
const std::string kContext = as_map(context());

// Replaces each key with its position, so schema_version becomes U(0), graph U(9) and
// expires_at_ms U(13). These match the field indexes the decoder accepts.
Entries by_index(Entries e) {
  for (std::size_t i = 0; i < e.size(); ++i) e[i].first = U(i);
  return e;
}

// Every accepted input form (reversed entries, index keys, bin keys, the 14-element sequence)
// writes back kContext in index order. Values are normalised: wide integer forms shrink to U(1)
// and U(0), a bin graph becomes text, and each accepted spelling of schema_version collapses to
// the text "2". A nil epoch and an empty scopes list are kept as given. Authentication method
// index 3 comes back as `local_process`, the fourth variant in the order shown by the `OIDC` error
// below.
TEST(CodecRequestContext, ReadsAllFourteenFieldsAndWritesThemInIndexOrder) {
  check_all(t_request_context, {
      {"index order", kContext, ok(kContext)},
      {"reversed order", as_map(reversed(context())), ok(kContext)},
      {"index keys", as_map(by_index(context())), ok(kContext)},
      {"bin keys", [] { Entries e = context(); for (auto& kv : e) kv.first = B(kv.first.substr(1)); return as_map(e); }(),
       ok(kContext)},
      {"sequence form", as_array(context(), 14), ok(kContext)},
      {"absent epoch written as nil", as_map(with(context(), "placement_epoch", kNil)),
       ok(as_map(with(context(), "placement_epoch", kNil)))},
      {"times in wide forms", as_map(with(with(context(), "issued_at_ms", H("d3 00 00 00 00 00 00 00 01")),
                                          "expires_at_ms", H("cf 00 00 00 00 00 00 00 00"))),
       ok(as_map(with(with(context(), "issued_at_ms", U(1)), "expires_at_ms", U(0))))},
      {"largest epoch", as_map(with(context(), "placement_epoch", H("cf ff ff ff ff ff ff ff ff"))),
       ok(as_map(with(context(), "placement_epoch", H("cf ff ff ff ff ff ff ff ff"))))},
      {"empty scopes", as_map(with(context(), "scopes", H("90"))), ok(as_map(with(context(), "scopes", H("90"))))},
      {"text as bin", as_map(with(context(), "graph", B("g"))), ok(kContext)},
      {"schema version as a one-entry map", as_map(with(context(), "schema_version", map({{S("2"), kNil}}))),
       ok(kContext)},
      {"schema version by index", as_map(with(context(), "schema_version", map({{U(0), kNil}}))), ok(kContext)},
      {"schema version to an empty map", as_map(with(context(), "schema_version", map({{S("2"), H("80")}}))),
       ok(kContext)},
      {"authentication method by index", as_map(with(context(), "authentication_method", map({{U(3), kNil}}))),
       ok(as_map(with(context(), "authentication_method", S("local_process"))))},
  });
}

// Missing fields are named in index order: with trace_id and subject_id both gone, subject_id at
// index 2 is reported before trace_id at 11. A key given by index names its field, so U(9) after
// "graph" is a duplicate, and U(13) fills the place of a removed expires_at_ms. Short and long
// sequences fail with different messages. The first entry that fails in arrival order decides the
// error, so request_id's bad value hides the later negative expires_at_ms.
TEST(CodecRequestContext, RefusesMalformedInput) {
  check_all(t_request_context, {
      {"missing placement_epoch", as_map(without(context(), "placement_epoch")), err("missing field `placement_epoch`")},
      {"missing fields in index order", as_map(without(without(context(), "trace_id"), "subject_id")),
       err("missing field `subject_id`")},
      {"fifteenth key", as_map(plus(context(), S("extra"), U(1))), err("unknown field `extra`, expected " + kContextList)},
      {"capitalised key", as_map(plus(without(context(), "tenant_id"), S("Tenant_id"), S("t"))),
       err("unknown field `Tenant_id`, expected " + kContextList)},
      {"key 13 names expires_at_ms", as_map(plus(without(context(), "expires_at_ms"), U(13), U(5))),
       ok(as_map(with(context(), "expires_at_ms", U(5))))},
      {"key 13 as uint 64", as_map(plus(without(context(), "expires_at_ms"), H("cf 00 00 00 00 00 00 00 0d"), U(5))),
       ok(as_map(with(context(), "expires_at_ms", U(5))))},
      {"key 14", as_map(plus(context(), U(14), U(5))),
       err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {"key as uint 16", as_map(plus(context(), H("cd 00 01"), U(5))),
       err("invalid type: integer `1`, expected field identifier")},
      {"duplicate key", as_map(plus(context(), S("graph"), S("h"))), err("duplicate field `graph`")},
      {"duplicate by index", as_map(plus(context(), U(9), S("h"))), err("duplicate field `graph`")},
      {"13 elements", as_array(context(), 13), err("invalid length 13, expected struct RequestContext with 14 elements")},
      {"15 elements", as_array(context(), 14).replace(0, 1, A(15)) + U(1),
       err("invalid length 15, expected 14 elements in sequence")},
      {"empty sequence", H("90"), err("invalid length 0, expected struct RequestContext with 14 elements")},
      {"not a record", U(5), err("invalid type: integer `5`, expected struct RequestContext")},
      {"nil", kNil, err("invalid type: unit value, expected struct RequestContext")},
      {"schema version as an integer", as_map(with(context(), "schema_version", U(2))),
       err("invalid type: integer `2`, expected string or map")},
      {"schema version 1", as_map(with(context(), "schema_version", S("1"))), err("unknown variant `1`, expected `2`")},
      {"schema version map to text", as_map(with(context(), "schema_version", map({{S("2"), S("x")}}))),
       err("invalid type: string \"x\", expected unit")},
      {"schema version index 1", as_map(with(context(), "schema_version", map({{U(1), kNil}}))),
       err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {"authentication method OIDC", as_map(with(context(), "authentication_method", S("OIDC"))),
       err("unknown variant `OIDC`, expected one of `workload_identity`, `oidc`, `mutual_tls`, `local_process`")},
      {"authentication method index 4", as_map(with(context(), "authentication_method", map({{U(4), kNil}}))),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {"authentication method as a two-entry map",
       as_map(with(context(), "authentication_method", map({{S("oidc"), kNil}, {S("mutual_tls"), kNil}}))),
       err("invalid value: map, expected map with a single key")},
      {"authentication method as bin", as_map(with(context(), "authentication_method", B("oidc"))),
       err("invalid type: byte array, expected string or map")},
      {"issued_at_ms -1", as_map(with(context(), "issued_at_ms", I(-1))), err("invalid value: integer `-1`, expected u64")},
      {"issued_at_ms as a float", as_map(with(context(), "issued_at_ms", F64(1.0))),
       err("invalid type: floating point `1.0`, expected u64")},
      {"placement_epoch -1", as_map(with(context(), "placement_epoch", I(-1))),
       err("invalid value: integer `-1`, expected u64")},
      {"placement_epoch as text", as_map(with(context(), "placement_epoch", S("7"))),
       err("invalid type: string \"7\", expected u64")},
      {"scopes as text", as_map(with(context(), "scopes", S("read"))), err("invalid type: string \"read\", expected a sequence")},
      {"a scope that is not text", as_map(with(context(), "scopes", arr({S("a"), U(1)}))),
       err("invalid type: integer `1`, expected a string")},
      {"request_id nil", as_map(with(context(), "request_id", kNil)), err("invalid type: unit value, expected a string")},
      {"request_id bin of invalid UTF-8", as_map(with(context(), "request_id", B("\xff"))),
       err("invalid value: byte array, expected a string")},
      {"first failing entry wins", as_map(with(with(context(), "request_id", U(1)), "expires_at_ms", I(-1))),
       err("invalid type: integer `1`, expected a string")},
  });
}

// No check relates fields to each other: an expiry of 0 before an issue time of 1 is accepted.
TEST(CodecRequestContext, KeepsUnrelatedValuesAsTheyAre) {
  const Entries e = with(with(context(), "issued_at_ms", U(1)), "expires_at_ms", U(0));
  // The input comes back byte for byte, showing that neither time is reordered or adjusted on
  // write.
  check(t_request_context, {"expiry before issue", as_map(e), ok(as_map(e))});
  // Drops one field at a time, so each of the fourteen names is shown to be required on its own,
  // with the error naming exactly that field.
  for (const char* name : kContextNames) {
    // Each field alone is required.
    check(t_request_context, {name, as_map(without(context(), name)), err("missing field `" + std::string(name) + "`")});
  }
}

// ------------------------------------------------------------ RequestContextClaims

const std::string kClaimsList =
    "one of `principal`, `tenant`, `audience`, `agent_id`, `roles`, `scopes`, `policy_version`, `delegation`, "
    "`node`, `priority`";

// Eight required entries. node and priority are optional and absent here. roles keeps an unsorted
// duplicate, scopes is empty and delegation is out of order, and the tests expect all three
// written back unchanged.
Entries claims() {
  return {{S("principal"), S("alice")},
          {S("tenant"), S("t1")},
          {S("audience"), S("aud")},
          {S("agent_id"), S("agent")},
          {S("roles"), texts({"reader", "admin", "reader"})},
          {S("scopes"), texts({})},
          {S("policy_version"), S("pv")},
          {S("delegation"), texts({"b", "a"})}};
}
// Canonical bytes for claims(), which carries no optional field.
const std::string kClaims = as_map(claims());

// An optional set to nil is dropped on write rather than kept as nil, unlike placement_epoch in
// RequestContext. node is written before priority whatever the input order, and key 9 names
// priority. The sequence form takes 8 to 10 elements: trailing optionals may be left off, while 7
// is too short and 11 too long. A nil node in the ninth element is dropped as in the map form.
TEST(CodecRequestContextClaims, LeavesAbsentOptionalFieldsOut) {
  // Reference with both optionals present, node written before priority.
  const std::string both = as_map(plus(plus(claims(), S("node"), S("n1")), S("priority"), S("high")));
  check_all(t_request_context_claims, {
      {"eight required keys", kClaims, ok(kClaims)},
      {"reversed", as_map(reversed(claims())), ok(kClaims)},
      {"node nil is not reproduced", as_map(plus(claims(), S("node"), kNil)), ok(kClaims)},
      {"both optionals nil", as_map(plus(plus(claims(), S("priority"), kNil), S("node"), kNil)), ok(kClaims)},
      {"node present", as_map(plus(claims(), S("node"), S("n1"))), ok(as_map(plus(claims(), S("node"), S("n1"))))},
      {"priority present", as_map(plus(claims(), S("priority"), S("p"))),
       ok(as_map(plus(claims(), S("priority"), S("p"))))},
      {"priority before node", as_map(plus(plus(claims(), S("priority"), S("high")), S("node"), S("n1"))), ok(both)},
      {"key 9 names priority", as_map(plus(plus(claims(), S("node"), S("n1")), U(9), S("high"))), ok(both)},
      {"key 10", as_map(plus(claims(), U(10), S("x"))),
       err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {"8 elements", as_array(claims(), 8), ok(kClaims)},
      {"9 elements set node", as_array(plus(claims(), S("node"), S("n1")), 9), ok(as_map(plus(claims(), S("node"), S("n1"))))},
      {"9 elements with node nil", as_array(plus(claims(), S("node"), kNil), 9), ok(kClaims)},
      {"10 elements", as_array(plus(plus(claims(), S("node"), S("n1")), S("priority"), S("high")), 10), ok(both)},
      {"11 elements", as_array(plus(plus(claims(), S("node"), S("n1")), S("priority"), S("high")), 10).replace(0, 1, A(11)) + S("x"),
       err("invalid length 11, expected 10 elements in sequence")},
      {"7 elements", as_array(claims(), 7), err("invalid length 7, expected struct RequestContextClaims with 10 elements")},
      {"empty delegation", as_map(with(claims(), "delegation", H("90"))), ok(as_map(with(claims(), "delegation", H("90"))))},
  });
}

// Presence is tracked per key, not per value, so a second node is a duplicate even when the first
// was nil. With two required fields gone, principal is named because it comes first in declaration
// order. A bin key is reported as text in the unknown-field error, and a negative key is refused
// by type.
TEST(CodecRequestContextClaims, RefusesMalformedInput) {
  check_all(t_request_context_claims, {
      {"missing delegation", as_map(without(claims(), "delegation")), err("missing field `delegation`")},
      {"missing principal first", as_map(without(without(claims(), "delegation"), "principal")),
       err("missing field `principal`")},
      {"node twice, the first nil", as_map(plus(plus(claims(), S("node"), kNil), S("node"), S("n"))),
       err("duplicate field `node`")},
      {"roles as text", as_map(with(claims(), "roles", S("admin"))), err("invalid type: string \"admin\", expected a sequence")},
      {"node as an integer", as_map(plus(claims(), S("node"), U(5))), err("invalid type: integer `5`, expected a string")},
      {"unknown key", as_map(plus(claims(), S("extra"), U(1))), err("unknown field `extra`, expected " + kClaimsList)},
      {"unknown bin key", as_map(plus(claims(), B("Node"), U(1))), err("unknown field `Node`, expected " + kClaimsList)},
      {"key as negative fixint", as_map(plus(claims(), I(-1), U(1))), err("invalid type: integer `-1`, expected field identifier")},
      {"not a record", S("claims"), err("invalid type: string \"claims\", expected struct RequestContextClaims")},
  });
}

// ------------------------------------------------------------ record contracts

const Type t_field_contract = record_type(ov::protocol::kFieldContract);
// Key of FieldContract's first field, reused to build maps by hand.
const std::string kRequired = S("required");
// Key of FieldContract's second field.
const std::string kTypes = S("types");

// Writes required before types, the order the canonical output uses, so the result serves both as
// input and as expected bytes. types go in as given, duplicates included.
std::string field_contract(bool required, std::initializer_list<std::string_view> types) {
  return M(2) + kRequired + (required ? kTrue : kFalse) + kTypes + texts(types);
}

// The hand-written example must round-trip byte for byte.
TEST(CodecRecordContract, WritesCanonicalBytes) {
  // FieldContract {required: true, types: [string, null]}
  const std::string example = H("82 a8 72 65 71 75 69 72 65 64 c3 a5 74 79 70 65 73 92 a6 73 74 72 69 6e 67 a4 6e 75 6c 6c");
  // The types list is neither sorted nor deduplicated: string twice then null comes back as three
  // entries in that order.
  check_all(t_field_contract, {
      {"the written example", example, ok(example)},
      {"types kept in order with duplicates", field_contract(false, {"string", "string", "null"}),
       ok(H("82 a8 72 65 71 75 69 72 65 64 c2 a5 74 79 70 65 73 93 a6 73 74 72 69 6e 67 a6 73 74 72 69 6e 67 a4 6e 75 6c 6c"))},
  });
  // Key of RecordContract's only field.
  const std::string fields = S("fields");
  // The fields map is written sorted by name, so input b, a comes out a, b. Unlike record keys, a
  // repeated name is no error: the later contract replaces the earlier. The empty name is
  // accepted, and a bin name is written back as text.
  check_all(t_record_contract, {
      {"no fields", map({{fields, H("80")}}), ok(H("81 a6 66 69 65 6c 64 73 80"))},
      {"entries b, a written a, b", map({{fields, map({{S("b"), field_contract(true, {})}, {S("a"), field_contract(false, {"object"})}})}}),
       ok(M(1) + fields + M(2) + S("a") + field_contract(false, {"object"}) + S("b") + field_contract(true, {}))},
      {"a later entry replaces an earlier one",
       map({{fields, map({{S("a"), field_contract(true, {"null"})}, {S("a"), field_contract(false, {"array"})}})}}),
       ok(M(1) + fields + M(1) + S("a") + field_contract(false, {"array"}))},
      {"the empty name", map({{fields, map({{S(""), field_contract(true, {})}})}}),
       ok(M(1) + fields + M(1) + S("") + field_contract(true, {}))},
      {"a bin name", map({{fields, map({{B("n"), field_contract(true, {})}})}}),
       ok(M(1) + fields + M(1) + S("n") + field_contract(true, {}))},
  });
}

// The RecordContract's one key may be its name, index 0 in a small or 64-bit form, or bin. The
// one-element sequence form is also accepted. The value of the first fields entry is read, and
// fails, before a second fields key is seen. Likewise the first sequence element is read before
// the two-element length is refused.
TEST(CodecRecordContract, ReadsTheRecordContract) {
  const std::string fields = S("fields");
  // Canonical bytes of a RecordContract with no fields, the result each accepted key form below
  // must give.
  const std::string empty = H("81 a6 66 69 65 6c 64 73 80");
  check_all(t_record_contract, {
      {"key by index", map({{U(0), H("80")}}), ok(empty)},
      {"key by uint 64 index", map({{H("cf 00 00 00 00 00 00 00 00"), H("80")}}), ok(empty)},
      {"key as bin", map({{B("fields"), H("80")}}), ok(empty)},
      {"sequence", arr({H("80")}), ok(empty)},
      {"unknown key", map({{S("field"), H("80")}}), err("unknown field `field`, expected `fields`")},
      {"index 1", map({{U(1), H("80")}}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"uint 16 key", map({{H("cd 00 00"), H("80")}}), err("invalid type: integer `0`, expected field identifier")},
      {"boolean key", map({{kTrue, H("80")}}), err("invalid type: boolean `true`, expected field identifier")},
      {"fields twice", map({{fields, H("80")}, {fields, H("80")}}), err("duplicate field `fields`")},
      {"fields read before the duplicate is seen", map({{fields, U(1)}, {fields, H("80")}}),
       err("invalid type: integer `1`, expected a map")},
      {"no fields", H("80"), err("missing field `fields`")},
      {"empty sequence", H("90"), err("invalid length 0, expected struct RecordContract with 1 element")},
      {"two elements", arr({H("80"), U(1)}), err("invalid length 2, expected 1 element in sequence")},
      {"the first element read before the length", arr({U(5), U(1)}), err("invalid type: integer `5`, expected a map")},
      {"not a record", U(5), err("invalid type: integer `5`, expected struct RecordContract")},
      {"fields as a sequence", map({{fields, H("90")}}), err("invalid type: sequence, expected a map")},
      {"an integer name", map({{fields, map({{U(5), field_contract(true, {})}})}}),
       err("invalid type: integer `5`, expected a string")},
      {"a bin name of invalid UTF-8", map({{fields, map({{B("\xff"), field_contract(true, {})}})}}),
       err("invalid value: byte array, expected a string")},
      {"a bad field contract", map({{fields, map({{S("a"), U(7)}})}}),
       err("invalid type: integer `7`, expected struct FieldContract")},
  });
}

// Index keys given as 1 then 0 still yield required then types on write. Entries are checked in
// arrival order, so a bad types value placed first is reported ahead of a bad required. With both
// fields absent, required is named first.
TEST(CodecRecordContract, ReadsFieldContracts) {
  // required true with no types, the result expected from each accepted input here.
  const std::string none = field_contract(true, {});
  check_all(t_field_contract, {
      {"index keys", map({{U(1), H("90")}, {U(0), kTrue}}), ok(none)},
      {"index 2", map({{U(2), H("90")}}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {"extra key", map({{kRequired, kTrue}, {kTypes, H("90")}, {S("extra"), U(1)}}),
       err("unknown field `extra`, expected `required` or `types`")},
      {"required as an integer", map({{kRequired, U(1)}, {kTypes, H("90")}}),
       err("invalid type: integer `1`, expected a boolean")},
      {"types as text", map({{kRequired, kTrue}, {kTypes, S("string")}}),
       err("invalid type: string \"string\", expected a sequence")},
      {"required missing first", H("80"), err("missing field `required`")},
      {"types missing", map({{kRequired, kTrue}}), err("missing field `types`")},
      {"required missing", map({{kTypes, H("90")}}), err("missing field `required`")},
      {"required twice", map({{kRequired, kTrue}, {kRequired, kTrue}}), err("duplicate field `required`")},
      {"types twice", map({{kTypes, H("90")}, {kTypes, H("90")}}), err("duplicate field `types`")},
      {"entries in input order", map({{kTypes, U(5)}, {kRequired, U(5)}}),
       err("invalid type: integer `5`, expected a sequence")},
      {"sequence", arr({kTrue, H("90")}), ok(none)},
      {"sequence holding only true", arr({kTrue}), err("invalid length 1, expected struct FieldContract with 2 elements")},
      {"empty sequence", H("90"), err("invalid length 0, expected struct FieldContract with 2 elements")},
      {"three elements", arr({kTrue, H("90"), U(1)}), err("invalid length 3, expected 2 elements in sequence")},
      {"not a record", kNil, err("invalid type: unit value, expected struct FieldContract")},
  });
}

// A types element is a variant named by text, or by a one-entry map to nil or an empty map whose
// key is the name, the index or bin. Index 2 reads as integer, the third name in the seven-name
// list.
TEST(CodecRecordContract, ReadsJsonValueTypes) {
  // Wraps one types element, as given, into a contract with required true.
  auto one = [](const std::string& element) { return map({{kRequired, kTrue}, {kTypes, arr({element})}}); };
  const std::string integer = field_contract(true, {"integer"});
  // Variant list quoted by each unknown-variant error; its order fixes the indexes 0 to 6.
  const std::string seven = "one of `null`, `boolean`, `integer`, `number`, `string`, `array`, `object`";
  // Matching is exact, with no case folding or trimming. Only seven indexes exist, so index 7 is
  // refused. The read stops at the first bad element, leaving `nope` unreported.
  check_all(t_field_contract, {
      {"every name", field_contract(true, {"null", "boolean", "integer", "number", "string", "array", "object"}),
       ok(H("82 a8 72 65 71 75 69 72 65 64 c3 a5 74 79 70 65 73 97 a4 6e 75 6c 6c a7 62 6f 6f 6c 65 61 6e "
            "a7 69 6e 74 65 67 65 72 a6 6e 75 6d 62 65 72 a6 73 74 72 69 6e 67 a5 61 72 72 61 79 a6 6f 62 6a 65 63 74"))},
      {"map to nil", one(map({{S("integer"), kNil}})), ok(integer)},
      {"map to an empty map", one(map({{S("integer"), H("80")}})), ok(integer)},
      {"map from the index", one(map({{U(2), kNil}})), ok(integer)},
      {"map from bin", one(map({{B("integer"), kNil}})), ok(integer)},
      {"map to an integer", one(map({{S("integer"), U(1)}})), err("invalid type: integer `1`, expected unit")},
      {"bare integer", one(U(2)), err("invalid type: integer `2`, expected string or map")},
      {"capital letter", one(S("Integer")), err("unknown variant `Integer`, expected " + seven)},
      {"no trimming", one(S(" integer")), err("unknown variant ` integer`, expected " + seven)},
      {"index 7", one(map({{U(7), kNil}})), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {"uint 16 index", one(map({{H("cd 00 02"), kNil}})), err("invalid type: integer `2`, expected variant identifier")},
      {"boolean identifier", one(map({{kTrue, kNil}})), err("invalid type: boolean `true`, expected variant identifier")},
      {"empty map", one(H("80")), err("invalid value: map, expected map with a single key")},
      {"two entries", one(map({{S("null"), kNil}, {S("array"), kNil}})),
       err("invalid value: map, expected map with a single key")},
      {"bin", one(B("integer")), err("invalid type: byte array, expected string or map")},
      {"boolean", one(kTrue), err("invalid type: boolean `true`, expected string or map")},
      {"sequence", one(texts({"integer"})), err("invalid type: sequence, expected string or map")},
      {"nil", one(kNil), err("invalid type: unit value, expected string or map")},
      {"unknown bin shown lossily", one(map({{B("int\xff"), kNil}})),
       err("unknown variant `int\xef\xbf\xbd`, expected " + seven)},
      {"the first bad element ends the read", map({{kRequired, kTrue}, {kTypes, arr({S("null"), U(1), S("nope")})}}),
       err("invalid type: integer `1`, expected string or map")},
  });
}

}  // namespace
}  // namespace ov::codec
