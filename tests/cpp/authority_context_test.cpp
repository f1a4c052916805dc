// Authority contexts: identifiers with their labels and bounds, the closed
// vocabularies, digests, integers and the nested scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "protocol/access/access.hpp"
#include "roundtrip.hpp"

namespace {

namespace ac = ov::protocol::access;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::roundtrip;
using ov::test::header;
using ov::test::Entries;
using ov::test::s;

// Digest fields must hold exactly 64 lowercase hexadecimal characters, so both constants have that
// length. kZeros fills catalog_digest, and kDigestA fills policy_digest, context_digest and nonce.
const std::string kZeros = std::string(64, '0');
const std::string kDigestA = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The scope's entries are listed in field-index order. tenant and graph_incarnation hold the unit
// value c0, and parent_scope_ids holds an empty list. The tests below show that dropping the two
// optional fields decodes to these same canonical bytes.
const Entries kScope{{
    {"kind", s("graph")},
    {"scope_id", s("g1")},
    {"tenant", "c0"},
    {"parent_scope_ids", "90"},
    {"graph_incarnation", "c0"},
}};

// All 22 context fields appear in field-index order, the same order the unknown-field messages
// list. The by-index test relies on this to key entry k as k. purpose_resource and idempotency_key
// are the optional fields, held as unit, so removing them still yields the canonical map.
const Entries kContext{{
    {"schema_version", s("v1")},
    {"protocol_id", s("ov-proto")},
    {"catalog_digest", s(kZeros)},
    {"request_id", s("req-1")},
    {"trace_id", s("tr-1")},
    {"ingress_surface", s("webui")},
    {"actor", s("alice")},
    {"audience", s("svc")},
    {"tenant", s("acme")},
    {"authority_scope", kScope.map()},
    {"purpose_kind", s("audit")},
    {"purpose_resource", "c0"},
    {"operation", s("audit")},
    {"policy_revision", s("r1")},
    {"policy_epoch", "07"},
    {"policy_decision_id", s("d1")},
    {"policy_digest", s(kDigestA)},
    {"issued_at", "fb"},
    {"expires_at", "0a"},
    {"nonce", s(kDigestA)},
    {"idempotency_key", "c0"},
    {"context_digest", s(kDigestA)},
}};

// Builds a list of n distinct identifiers p0, p1 and so on, under the header form used for lists
// (flag false; maps use true). It hits the parent_scope_ids bound exactly at 64 items and one past
// it.
std::string ids(std::size_t n) {
  std::string out = header(false, n);
  for (std::size_t k = 0; k < n; ++k) out += s("p" + std::to_string(k));
  return out;
}

// Every Case pairs input bytes with the expected canonical output or error text. Reversed key
// order, absent optional fields and the sequence form all collapse to one canonical map, while a
// fully populated scope round-trips exactly as given.
TEST(AuthorityScope, FieldsAndParentScopes) {
  const std::string canonical = kScope.map();
  const Entries full = kScope.with("tenant", s("acme")).with("graph_incarnation", s("inc-1"))
                           .with("parent_scope_ids", "92" + s("p") + s("p"));
  // parent_scope_ids holds at most 64 items. The bound is reported both for 65 real items and for
  // a list written with the wider length header, and unit in place of a list is a type error
  // rather than an empty list. Kind matching is exact and case-sensitive, so Graph fails, and an
  // empty kind fails the length rule before the vocabulary is consulted. Four elements report the
  // struct's expected count, while six report the sequence length.
  const Case cases[] = {
      {canonical, canonical},
      {kScope.reversed().map(), canonical},
      {kScope.without("tenant").without("graph_incarnation").map(), canonical},
      {kScope.seq(), canonical},
      {full.map(), full.map()},
      {kScope.with("parent_scope_ids", ids(64)).map(), kScope.with("parent_scope_ids", ids(64)).map()},
      {kScope.with("parent_scope_ids", ids(65)).map(), "error: collection exceeds 64 items"},
      {kScope.with("parent_scope_ids", "dc0041" + std::string(130, '0')).map(), "error: collection exceeds 64 items"},
      {kScope.with("parent_scope_ids", "c0").map(),
       "error: invalid type: unit value, expected an array containing at most 64 items"},
      {kScope.with("parent_scope_ids", "92" + s("p") + s("a b")).map(),
       "error: resource id must use the canonical ASCII identifier alphabet"},
      {kScope.without("parent_scope_ids").map(), "error: missing field `parent_scope_ids`"},
      {kScope.without("kind").without("scope_id").map(), "error: missing field `kind`"},
      {kScope.with("kind", s("tenants")).map(), "error: tenants is not a recognized scope kind"},
      {kScope.with("kind", s("Graph")).map(), "error: Graph is not a recognized scope kind"},
      {kScope.with("kind", s("")).map(), "error: scope kind must contain 1..=1024 bytes"},
      {kScope.with("tenant", s(std::string(256, 't'))).map(), "error: tenant id must contain 1..=255 bytes"},
      {kScope.with("graph_incarnation", "c402" + compact_hex("ab")).map(),
       "error: invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes"},
      {kScope.with("scope", s("x")).map(),
       "error: unknown field `scope`, expected one of `kind`, `scope_id`, `tenant`, `parent_scope_ids`, `graph_incarnation`"},
      {"8105c0", "error: invalid value: integer `5`, expected field index 0 <= i < 5"},
      {"94" + s("graph") + s("g1") + "c0" "90", "error: invalid length 4, expected struct AuthorityScope with 5 elements"},
      {"96" + s("graph") + s("g1") + "c0" "90" "c0" "c0", "error: invalid length 6, expected 5 elements in sequence"},
      {s("graph"), "error: invalid type: string \"graph\", expected struct AuthorityScope"},
  };
  check(ac::t_authority_scope, cases);
}

// Map, index-keyed and sequence inputs must all decode to the same canonical map.
TEST(AuthorityContext, MapAndSequenceForms) {
  const std::string canonical = kContext.map();
  // The first six hex digits are the map header announcing 22 entries, so canonical output writes
  // the two unit-valued optional fields too instead of omitting them.
  ASSERT_EQ(canonical.substr(0, 6), "de0016");
  // Re-keys every entry by its position k instead of its name. This matches canonical only because
  // kContext lists fields in index order.
  std::string by_index = header(true, 22);
  for (std::size_t k = 0; k < kContext.items.size(); ++k)
    by_index += compact_hex(ov::codec::testing::U(k)) + kContext.items[k].second;
  // A wider integer encoding of policy_epoch narrows back to the canonical form. The i64 minimum
  // for issued_at, the i64 maximum for expires_at and the largest u64 for policy_epoch all survive
  // unchanged.
  const Case cases[] = {
      {canonical, canonical},
      {kContext.reversed().map(), canonical},
      {by_index, canonical},
      {kContext.without("purpose_resource").without("idempotency_key").map(), canonical},
      {kContext.seq(), canonical},
      {kContext.with("purpose_resource", s("res-1")).with("idempotency_key", s("idem-1")).seq(),
       kContext.with("purpose_resource", s("res-1")).with("idempotency_key", s("idem-1")).map()},
      {kContext.with("issued_at", "d3" "8000000000000000").with("expires_at", "cf7fffffffffffffff").map(),
       kContext.with("issued_at", "d3" "8000000000000000").with("expires_at", "cf7fffffffffffffff").map()},
      {kContext.with("policy_epoch", "cfffffffffffffffff").map(), kContext.with("policy_epoch", "cfffffffffffffffff").map()},
      {kContext.with("policy_epoch", "cd0007").map(), canonical},
  };
  check(ac::t_authority_context, cases);
}

// Each input breaks exactly one rule, and the expected text is the first failure the decoder
// reports, which pins both the wording per field label and the order of checks within a field.
TEST(AuthorityContext, Refusals) {
  // The expected-name list follows the field index order, which is also kContext's order.
  const std::string names =
      "one of `schema_version`, `protocol_id`, `catalog_digest`, `request_id`, `trace_id`, `ingress_surface`, "
      "`actor`, `audience`, `tenant`, `authority_scope`, `purpose_kind`, `purpose_resource`, `operation`, "
      "`policy_revision`, `policy_epoch`, `policy_decision_id`, `policy_digest`, `issued_at`, `expires_at`, `nonce`, "
      "`idempotency_key`, `context_digest`";
  // One field short and one field extra, used in sequence form, give differently worded length
  // errors. Twenty-one elements report the struct's 22, while twenty-three report the sequence
  // length.
  Entries seq21 = kContext.without("context_digest");
  Entries seq23 = kContext.with("extra", "c0");
  // The duplicate cases rebuild the map under a 23-entry header and keep the canonical body after
  // its six-digit header (substr(6)). They then append a repeated field, so the repeat is only met
  // after all 22 fields were read. Repeating purpose_resource is refused even though both values
  // are unit. The tenant bound is 255 bytes, while the other identifiers allow 1024.
  const Case cases[] = {
      {kContext.without("actor").without("tenant").map(), "error: missing field `actor`"},
      {kContext.with("nonce2", "c0").map(), "error: unknown field `nonce2`, expected " + names},
      {header(true, 23) + kContext.map().substr(6) + s("nonce") + s(kDigestA),
       "error: duplicate field `nonce`"},
      {header(true, 23) + kContext.map().substr(6) + s("purpose_resource") + "c0", "error: duplicate field `purpose_resource`"},
      {header(true, 1) + s("Nonce") + s(kDigestA), "error: unknown field `Nonce`, expected " + names},
      {header(true, 1) + "16" + s(kDigestA), "error: invalid value: integer `22`, expected field index 0 <= i < 22"},
      {header(true, 1) + "d0fb" + s(kDigestA), "error: invalid type: integer `-5`, expected field identifier"},
      {seq21.seq(), "error: invalid length 21, expected struct AuthorityContext with 22 elements"},
      {seq23.seq(), "error: invalid length 23, expected 22 elements in sequence"},
      {"05", "error: invalid type: integer `5`, expected struct AuthorityContext"},
      // Identifiers: label, bound, alphabet.
      {kContext.with("tenant", s(std::string(256, 't'))).map(), "error: tenant id must contain 1..=255 bytes"},
      {kContext.with("schema_version", s("")).map(), "error: resource id must contain 1..=1024 bytes"},
      {kContext.with("schema_version", "01").map(),
       "error: invalid type: integer `1`, expected a canonical resource id containing at most 1024 bytes"},
      {kContext.with("protocol_id", "c402" + compact_hex("ab")).map(),
       "error: invalid type: byte array, expected a canonical protocol id containing at most 1024 bytes"},
      {kContext.with("actor", s("al ice")).map(), "error: actor id must use the canonical ASCII identifier alphabet"},
      {kContext.with("audience", s("\xC3\xA9")).map(), "error: audience id must use the canonical ASCII identifier alphabet"},
      {kContext.with("request_id", s(std::string(1025, 'r'))).map(), "error: opaque id must contain 1..=1024 bytes"},
      {kContext.with("policy_revision", s("r 1")).map(), "error: policy revision must use the canonical ASCII identifier alphabet"},
      {kContext.with("idempotency_key", s("")).map(), "error: idempotency key must contain 1..=1024 bytes"},
      {kContext.with("purpose_resource", s("a,b")).map(), "error: resource id must use the canonical ASCII identifier alphabet"},
      // Vocabularies, after the identifier rule.
      {kContext.with("ingress_surface", s("Webui")).map(), "error: Webui is not a recognized ingress surface"},
      {kContext.with("ingress_surface", s("web ui")).map(), "error: ingress surface must use the canonical ASCII identifier alphabet"},
      {kContext.with("purpose_kind", s("query")).map(), "error: query is not a recognized purpose"},
      {kContext.with("operation", s("graph_read")).map(), "error: graph_read is not a recognized operation"},
      {kContext.with("operation", s("")).map(), "error: operation must contain 1..=1024 bytes"},
      // Digests.
      {kContext.with("catalog_digest", s(std::string(64, 'A'))).map(), "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {kContext.with("nonce", s(std::string(63, 'a'))).map(), "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {kContext.with("policy_digest", s(std::string(64, 'g'))).map(), "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {kContext.with("context_digest", "c420" + kDigestA).map(),
       "error: invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"},
      // Integers.
      {kContext.with("policy_epoch", "ff").map(), "error: invalid value: integer `-1`, expected u64"},
      {kContext.with("policy_epoch", "cb3ff0000000000000").map(), "error: invalid type: floating point `1.0`, expected u64"},
      {kContext.with("issued_at", "cf8000000000000000").map(), "error: invalid value: integer `9223372036854775808`, expected i64"},
      {kContext.with("expires_at", s("10")).map(), "error: invalid type: string \"10\", expected i64"},
      // The nested scope's failures pass through unchanged.
      {kContext.with("authority_scope", kScope.with("kind", s("tenants")).map()).map(),
       "error: tenants is not a recognized scope kind"},
      {kContext.with("authority_scope", "c0").map(), "error: invalid type: unit value, expected struct AuthorityScope"},
  };
  // Integer fields take integers only. The u64 epoch refuses -1 and a float holding a whole value,
  // and issued_at refuses the first value past the i64 maximum.
  check(ac::t_authority_context, cases);
}

// These values sit on the accepting side of each rule and must round-trip unchanged.
TEST(AuthorityContext, AcceptedValues) {
  // The ends of each letter and digit range plus the punctuation the identifier alphabet admits.
  const std::string alphabet = "AZaz09#-./:@_";
  // Bounds are inclusive. A 255-byte tenant and a 1024-byte schema_version pass, while in Refusals
  // a 256-byte tenant and a 1025-byte request_id fail.
  const Entries accepted[] = {
      kContext.with("tenant", s(std::string(255, 't'))),
      kContext.with("actor", s(alphabet)),
      kContext.with("purpose_kind", s("audit")).with("operation", s("audit")),
      kContext.with("ingress_surface", s("source_control")).with("purpose_kind", s("source_backfeed"))
          .with("operation", s("configure")),
      kContext.with("issued_at", "0a").with("expires_at", "fb"),  // expiry before issue is not checked
      kContext.with("schema_version", s(std::string(1024, 'v'))),
  };
  // Every accepted entry set is already canonical, so decoding and re-encoding must give back its
  // map bytes exactly.
  for (const Entries& e : accepted) EXPECT_EQ(roundtrip(ac::t_authority_context, e.map()), e.map());
}

}  // namespace

namespace {

// Keys by index and as bytes, keys of other kinds, repeats across spellings, and
// texts that arrive as bytes.
TEST(AuthorityContext, KeyForms) {
  // nonce is field 19, written in hex as 13. The bare, cc and cf spellings decode to canonical,
  // but the cd and ce spellings are refused as non-identifier integers.
  const std::string canonical = kContext.map();
  // Every entry but `nonce` by name, `nonce` by its index in each accepted width.
  auto nonce_by = [](const std::string& key) {
    // Writes the other 21 fields by name in kContext order, then appends nonce under the caller's
    // key, so only that key's spelling differs from canonical.
    std::string out = header(true, 22);
    for (const auto& [name, value] : kContext.without("nonce").items) out += s(name) + value;
    return out + key + s(kDigestA);
  };
  // Every key is spelled as bytes instead of text. These keys are still matched as field names and
  // give the canonical map.
  std::string bin_keys = header(true, 22);
  for (const auto& [name, value] : kContext.items) bin_keys += compact_hex(ov::codec::testing::B(name)) + value;
  // cc16 is index 22, one past the last field. The c4 key is a byte string whose first byte is not
  // UTF-8, and the message renders that byte as the replacement character. The duplicate cases
  // pair actor's name with index 06, and index 0b with purpose_resource's name. The second pair is
  // refused even though its value 01 would otherwise be a type error.
  const Case cases[] = {
      {nonce_by("13"), canonical},
      {nonce_by("cc13"), canonical},
      {nonce_by("cf0000000000000013"), canonical},
      {bin_keys, canonical},
      {nonce_by("cd0013"), "error: invalid type: integer `19`, expected field identifier"},
      {nonce_by("ce00000013"), "error: invalid type: integer `19`, expected field identifier"},
      {nonce_by("c3"), "error: invalid type: boolean `true`, expected field identifier"},
      {nonce_by("c0"), "error: invalid type: unit value, expected field identifier"},
      {nonce_by("cc16"), "error: invalid value: integer `22`, expected field index 0 <= i < 22"},
      {nonce_by("c403ff6e6f"), "error: unknown field `\xEF\xBF\xBDno`, expected one of `schema_version`, `protocol_id`, "
                               "`catalog_digest`, `request_id`, `trace_id`, `ingress_surface`, `actor`, `audience`, "
                               "`tenant`, `authority_scope`, `purpose_kind`, `purpose_resource`, `operation`, "
                               "`policy_revision`, `policy_epoch`, `policy_decision_id`, `policy_digest`, "
                               "`issued_at`, `expires_at`, `nonce`, `idempotency_key`, `context_digest`"},
      // A field named once and numbered once is a duplicate, refused before the value is read.
      {header(true, 2) + s("actor") + s("a") + "06" "c0", "error: duplicate field `actor`"},
      {header(true, 2) + "0b" "c0" + s("purpose_resource") + "01", "error: duplicate field `purpose_resource`"},
      // A str that is not UTF-8 is held as bytes, and an identifier is text only.
      {kContext.with("actor", "a2ff61").map(),
       "error: invalid type: byte array, expected a canonical actor id containing at most 1024 bytes"},
      {kContext.with("tenant", "c404" + compact_hex("acme")).map(),
       "error: invalid type: byte array, expected a canonical tenant id containing at most 255 bytes"},
      {kContext.with("purpose_resource", "01").map(),
       "error: invalid type: integer `1`, expected a canonical resource id containing at most 1024 bytes"},
      {kContext.with("catalog_digest", "01").map(),
       "error: invalid type: integer `1`, expected exactly 64 lowercase hexadecimal characters"},
      {kContext.with("catalog_digest", s(kDigestA.substr(0, 63) + "F")).map(),
       "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {kContext.with("nonce", s(kDigestA + "0")).map(), "error: value must be exactly 32 bytes encoded as lowercase hex"},
  };
  // The catalog digest with only its last character in upper case, and the nonce one character too
  // long, show that the hex check covers every position and the exact length.
  check(ac::t_authority_context, cases);
}

// Integer ranges at their edges, in every width that holds them.
TEST(AuthorityContext, IntegerWidths) {
  // An eight-byte encoding of a value re-encodes in its shortest form, ccff here and ff for -1. A
  // negative stays refused for the u64 epoch in any width.
  const Case cases[] = {
      {kContext.with("policy_epoch", "d300000000000000ff").map(), kContext.with("policy_epoch", "ccff").map()},
      {kContext.with("policy_epoch", "d0ff").map(), "error: invalid value: integer `-1`, expected u64"},
      {kContext.with("issued_at", "cf7fffffffffffffff").map(), kContext.with("issued_at", "cf7fffffffffffffff").map()},
      {kContext.with("issued_at", "d3ffffffffffffffff").map(), kContext.with("issued_at", "ff").map()},
      {kContext.with("expires_at", "cb0000000000000000").map(), "error: invalid type: floating point `0.0`, expected i64"},
      {kContext.with("issued_at", "c0").map(), "error: invalid type: unit value, expected i64"},
  };
  // Floats are refused even at zero. Unit is refused for a required integer, whereas for the
  // optional identifiers it stands for absence.
  check(ac::t_authority_context, cases);
}

// The scope by index keys, inside a context in sequence form, and its own refusals.
TEST(AuthorityScope, NestedForms) {
  // Every optional field gets a real value, so the by-index form exercises all five keys with
  // non-unit data.
  const Entries scope_full = kScope.with("tenant", s("acme")).with("graph_incarnation", s("inc-1"));
  const Entries in_context = kContext.with("authority_scope", kScope.seq());
  // Keys 0 to 4 replace the names in field order.
  std::string by_index = header(true, 5);
  for (std::size_t k = 0; k < scope_full.items.size(); ++k) by_index += compact_hex(ov::codec::testing::U(k)) + scope_full.items[k].second;
  // Index 5 is out of range. A name and an index for the same field are a duplicate even when the
  // first value is unit. incarnation and native are accepted kinds besides graph. With two
  // required fields missing, the one earlier in field order is named.
  const Case scope_cases[] = {
      {by_index, scope_full.map()},
      {header(true, 1) + "05" + s("x"), "error: invalid value: integer `5`, expected field index 0 <= i < 5"},
      {kScope.with("tenant", "c0").with("tenant", s("t")).map(), kScope.with("tenant", s("t")).map()},
      {header(true, 2) + s("tenant") + "c0" "02" + s("t"), "error: duplicate field `tenant`"},
      {kScope.with("kind", s("incarnation")).map(), kScope.with("kind", s("incarnation")).map()},
      {kScope.with("kind", s("native")).map(), kScope.with("kind", s("native")).map()},
      {kScope.with("scope_id", s("a b")).map(), "error: resource id must use the canonical ASCII identifier alphabet"},
      {kScope.with("graph_incarnation", s(std::string(1025, 'i'))).map(), "error: opaque id must contain 1..=1024 bytes"},
      {kScope.with("parent_scope_ids", "90").map(), kScope.map()},
      {kScope.without("scope_id").without("parent_scope_ids").map(), "error: missing field `scope_id`"},
  };
  check(ac::t_authority_scope, scope_cases);
  // A scope in sequence form, inside a context in either form, is re-emitted as the canonical
  // nested map. A short scope sequence's length error surfaces through the context unchanged.
  const Case context_cases[] = {
      {in_context.map(), kContext.map()},
      {in_context.seq(), kContext.map()},
      {kContext.with("authority_scope", "94" + kScope.values(4)).map(),
       "error: invalid length 4, expected struct AuthorityScope with 5 elements"},
  };
  check(ac::t_authority_context, context_cases);
}

}  // namespace
