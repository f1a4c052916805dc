// Identity texts, mutation scopes and the scope identity with its digest.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "msgpack/digest.hpp"
#include "protocol/mutation/mutation.hpp"
#include "roundtrip.hpp"

namespace {

namespace mu = ov::protocol::mutation;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::roundtrip;
using ov::test::s;

// Folds both outcomes of the digest computation into one string, so a test can compare a refusal
// and a hex digest with a single EXPECT_EQ: a refusal gets the "refused: " prefix, and a digest
// becomes 64 lowercase hex characters.
std::string digest_hex(const std::variant<ov::mp::Digest32, std::string>& d) {
  if (const auto* refusal = std::get_if<std::string>(&d)) return "refused: " + *refusal;
  return ov::mp::hex_lower(std::get<ov::mp::Digest32>(d));
}

// The scope argument `{false, 0, graph}` selects the graph kind. Domain 0 is passed here, yet
// graph scopes still get a digest, so the domain refusal seen below applies only when the first
// field is true.
std::string graph_digest(std::string_view tenant, std::string_view graph, std::string_view incarnation) {
  return digest_hex(mu::compute_mutation_scope_digest(tenant, {false, 0, graph}, incarnation));
}
// Builds a native scope `{true, domain, resource}`. Domain 0, 1 and 2 come back as "refused: ..."
// strings rather than hex.
std::string native_digest(std::string_view tenant, std::uint32_t domain, std::string_view resource,
                          std::string_view incarnation) {
  return digest_hex(mu::compute_mutation_scope_digest(tenant, {true, domain, resource}, incarnation));
}

// Pins the digest to an exact byte layout in two steps. First, SHA-256 of each hand-laid input
// must equal the expected hex. Second, the library function must give that same hex for the
// matching arguments. A change to the layout in compute_mutation_scope_digest fails the last two
// checks.
TEST(MutationScopeDigest, WorkedExamples) {
  // The hashed bytes: the 29 tag bytes, 0x00, the scope kind byte, then tenant,
  // kind name, graph or resource name and incarnation, each after its u32be length.
  const std::string graph_input =
      "6f762f6d75746174696f6e2d73636f70652d6964656e746974792f7631" "00" "00"
      "00000004" "61636d65" "00000005" "6772617068" "00000006" "6f7264657273" "00000003" "692d37";
  // Differs from the graph input only in the kind byte (01 instead of 00) and in the third field.
  // That field is the name of domain 5, eight bytes long; domain 5 is kv_store in the variant list
  // at the end of GraphAndNativeScopes. The resource "cache" is five bytes long, so its length
  // prefix is 00000005.
  const std::string native_input =
      "6f762f6d75746174696f6e2d73636f70652d6964656e746974792f7631" "00" "01"
      "00000004" "61636d65" "00000008" "6b765f73746f7265" "00000005" "6361636865" "00000003" "692d37";
  const std::string graph_expected = "cc045418070622745d015959a92c7ecc131265d52884327089e328ad16e3ee75";
  const std::string native_expected = "d2df3c7769775de655c8564902caf3c9618357d2ce953ddec6a0e041225152d9";
  // These two lines check only the hashing of the literal bytes; they do not exercise the mutation
  // code.
  EXPECT_EQ(ov::mp::hex_lower(ov::mp::sha256(ov::codec::testing::H(graph_input))), graph_expected);
  EXPECT_EQ(ov::mp::hex_lower(ov::mp::sha256(ov::codec::testing::H(native_input))), native_expected);
  // Same expected values as above, so the function must frame "acme", "orders" and "i-7" exactly
  // as the literal input does.
  EXPECT_EQ(graph_digest("acme", "orders", "i-7"), graph_expected);
  EXPECT_EQ(native_digest("acme", 5, "cache", "i-7"), native_expected);
}

// Changes each input one at a time against a fixed native base, so each part of the scope has to
// reach the hash.
TEST(MutationScopeDigest, EveryPartChangesTheDigest) {
  const std::string base = native_digest("acme", 5, "cache", "i-7");
  // The graph variant keeps the resource text "cache" and differs from the base only in kind.
  const std::string variants[] = {
      native_digest("acmf", 5, "cache", "i-7"),   native_digest("acme", 6, "cache", "i-7"),
      native_digest("acme", 5, "cachf", "i-7"),   native_digest("acme", 5, "cache", "i-8"),
      graph_digest("acme", "cache", "i-7"),
      // Length framing keeps field boundaries apart.
      native_digest("acmec", 5, "ache", "i-7"),
  };
  // Each variant is compared only with the base, not with the others.
  for (const std::string& d : variants) EXPECT_NE(d, base);
  // The same text "kv_store" as a graph name and as the name of native domain 5 must still differ,
  // because the kind byte and the kind-name field differ.
  EXPECT_NE(graph_digest("acme", "kv_store", "i-7"), native_digest("acme", 5, "kv_store", "i-7"));
}

// Domains 0–2 are refused with a message that names them. Every other domain index up to 13 yields
// a 64-character hex digest, one for each of the 14 domain names listed in GraphAndNativeScopes.
TEST(MutationScopeDigest, DomainsThatCannotOwnANativeScope) {
  const struct { std::uint32_t domain; std::string want; } cases[] = {
      {0, "refused: mutation domain 'graph_rows' cannot own a native scope"},
      {1, "refused: mutation domain 'graph_snapshot' cannot own a native scope"},
      {2, "refused: mutation domain 'rdf_dataset' cannot own a native scope"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_digest("acme", c.domain, "r", "i"), c.want);
  // A size of 64 marks a hex digest; no refusal message checked in this file has that length.
  // Streaming `d` puts the failing domain into the failure output.
  for (std::uint32_t d = 3; d < 14; ++d) EXPECT_EQ(native_digest("acme", d, "r", "i").size(), 64u) << d;
}

// The cases run through the validators in their listed order. Where one text breaks several rules,
// `want` records which rule is reported first.
TEST(MutationIdentityText, RulesInOrder) {
  enum Kind { Tenant, Name, Incarnation };
  // U+00E9 in UTF-8 takes two bytes. The length cases use it to show that the limits count bytes,
  // not code points.
  const std::string e2 = "\xC3\xA9";  // two-byte code point
  // Tenant limit trace: 255 'a' passes and 256 fails. Also 128×2 = 256 bytes fails, while 1 +
  // 127×2 = 255 bytes passes, so 128 code points is rejected only for its byte length. Logical
  // names allow 1024 bytes and incarnations 4096. Control-character cases ("acme\n", DEL, C1
  // U+0085/U+009F, NUL) report "invalid" even where the byte sits at an edge, so the control check
  // runs first. Edge NBSP, U+3000 and U+202F count as boundary white space, but interior spaces
  // are allowed. Only "." and ".." are path-like among dot texts. "a@b/c" reports path semantics,
  // so the path check precedes the address check.
  const struct { Kind kind; std::string text; std::string want; } cases[] = {
      {Tenant, "", "mutation tenant must not be empty"},
      {Tenant, std::string(255, 'a'), ""},
      {Tenant, std::string(256, 'a'), "mutation tenant is invalid"},
      {Tenant, [&] { std::string t; for (int i = 0; i < 128; ++i) t += e2; return t; }(), "mutation tenant is invalid"},
      {Tenant, [&] { std::string t = "a"; for (int i = 0; i < 127; ++i) t += e2; return t; }(), ""},
      {Name, std::string(1024, 'a'), ""},
      {Name, std::string(1025, 'a'), "mutation logical name is invalid"},
      {Incarnation, std::string(4096, 'a'), ""},
      {Incarnation, std::string(4097, 'a'), "mutation incarnation is invalid"},
      {Incarnation, "", "mutation incarnation must not be empty"},
      // Control characters come before the boundary rule.
      {Tenant, "acme\n", "mutation tenant is invalid"},
      {Tenant, "ac\x7fme", "mutation tenant is invalid"},
      {Tenant, "ac\xC2\x85me", "mutation tenant is invalid"},
      {Tenant, "ac\xC2\x9Fme", "mutation tenant is invalid"},
      {Tenant, std::string("ac\0me", 5), "mutation tenant is invalid"},
      {Tenant, " acme", "mutation tenant must use exact non-whitespace boundary bytes"},
      {Tenant, "acme ", "mutation tenant must use exact non-whitespace boundary bytes"},
      {Tenant, "acme\xC2\xA0", "mutation tenant must use exact non-whitespace boundary bytes"},
      {Tenant, "\xE3\x80\x80" "acme", "mutation tenant must use exact non-whitespace boundary bytes"},
      {Tenant, "acme\xE2\x80\xAF", "mutation tenant must use exact non-whitespace boundary bytes"},
      {Tenant, "ac me", ""},
      {Tenant, "ac\xC2\xA0me", ""},
      {Tenant, "acme\xE2\x80\x8B", ""},  // zero-width space is not white space
      // Name rules.
      {Tenant, ".", "mutation tenant must not contain path semantics"},
      {Tenant, "..", "mutation tenant must not contain path semantics"},
      {Tenant, "...", ""},
      {Tenant, "a.b", ""},
      {Tenant, ".hidden", ""},
      {Tenant, "a/b", "mutation tenant must not contain path semantics"},
      {Tenant, "a@b", "mutation tenant must not contain address-shaped text (persistence privacy policy)"},
      {Name, ".", "mutation logical name must not contain path semantics"},
      {Name, "a/b", "mutation logical name must not contain path semantics"},
      {Name, "a\\b", "mutation logical name must not contain path semantics"},
      {Name, "a@b", "mutation logical name must not contain address-shaped text (persistence privacy policy)"},
      {Name, "a@b/c", "mutation logical name must not contain path semantics"},
      // The incarnation has the text rules only.
      {Incarnation, "a/b@c", ""},
      {Incarnation, "..", ""},
      {Incarnation, " x", "mutation incarnation must use exact non-whitespace boundary bytes"},
  };
  // Both checkers return an empty optional when the text is accepted. value_or("") maps that to
  // "", so accepted cases have an empty `want`.
  for (const auto& c : cases) {
    std::optional<std::string> got;
    switch (c.kind) {
      // Tenant and logical name share one checker and differ only in byte limit and label. The
      // incarnation uses the text-only checker, which is why "a/b@c" and ".." pass for it.
      case Tenant: got = mu::check_mutation_identity_name(c.text, mu::kTenantLimit, mu::kTenantLabel); break;
      case Name: got = mu::check_mutation_identity_name(c.text, mu::kLogicalNameLimit, mu::kLogicalNameLabel); break;
      case Incarnation: got = mu::check_mutation_identity_text(c.text, mu::kIncarnationLimit, mu::kIncarnationLabel); break;
    }
    // Only the first 16 bytes are hex-dumped, which keeps failure messages short for the 4097-byte
    // inputs.
    EXPECT_EQ(got.value_or(""), c.want) << c.kind << " " << compact_hex(c.text.substr(0, 16));
  }
}

// The canonical map encodings, used as the expected result of every accepted scope below: fixmap
// 0x82 holds kind plus graph, and 0x83 holds kind, domain and resource.
const std::string kGraphScope = "82" + s("kind") + s("graph") + s("graph") + s("orders");
const std::string kNativeScope = "83" + s("kind") + s("native") + s("domain") + s("kv_store") + s("resource") + s("cache");

// Each Case pairs input bytes with the expected result: the canonical encoding, or the "error: "
// text. Accepted inputs include keys in any order, keys sent as bin8 bytes, keys as integer field
// indexes, array forms, and the variant given by index (01 = native). The 8105c0 input gives the
// domain as a one-entry map from index 5 (kv_store) to nil. Among the errors, the graph variant
// has one field and native two, hence the index bounds <1 and <2. Array lengths that are short and
// long get different messages.
TEST(MutationScope, GraphAndNativeScopes) {
  const Case cases[] = {
      {kGraphScope, kGraphScope},
      {"82" + s("graph") + s("orders") + s("kind") + s("graph"), kGraphScope},
      {"82" "c404" + compact_hex("kind") + "c405" + compact_hex("graph") + "00" + s("orders"), kGraphScope},
      {"92" + s("graph") + s("orders"), kGraphScope},
      {kNativeScope, kNativeScope},
      {"83" + s("resource") + s("cache") + s("kind") + "01" + s("domain") + "8105c0", kNativeScope},
      {"93" + s("native") + s("kv_store") + s("cache"), kNativeScope},
      {"93" "01" + s("kv_store") + s("cache"), kNativeScope},
      // A scope alone may name any domain; the identity refuses the first three.
      {"93" + s("native") + s("rdf_dataset") + s("r"),
       "83" + s("kind") + s("native") + s("domain") + s("rdf_dataset") + s("resource") + s("r")},
      {"83" + s("kind") + s("graph") + s("graph") + s("orders") + s("domain") + s("kv_store"),
       "error: unknown field `domain`, expected `graph`"},
      {"82" + s("kind") + s("native") + s("domain") + s("kv_store"), "error: missing field `resource`"},
      {"81" + s("kind") + s("native"), "error: missing field `domain`"},
      {"81" + s("kind") + s("graph"), "error: missing field `graph`"},
      {"81" + s("graph") + s("orders"), "error: missing field `kind`"},
      {"90", "error: missing field `kind`"},
      {s("graph"), "error: invalid type: string \"graph\", expected internally tagged enum MutationScope"},
      {"c0", "error: invalid type: unit value, expected internally tagged enum MutationScope"},
      {"83" + s("kind") + s("graph") + s("kind") + s("graph") + s("graph") + s("orders"), "error: duplicate field `kind`"},
      {"82" + s("kind") + s("Graph") + s("graph") + s("orders"), "error: unknown variant `Graph`, expected `graph` or `native`"},
      {"92" "02" + s("orders"), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"82" + s("kind") + s("graph") + "01" + s("orders"), "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      {"82" + s("kind") + s("native") + "02" + s("x"), "error: invalid value: integer `2`, expected field index 0 <= i < 2"},
      {"83" + s("kind") + s("native") + s("resource") + s("a") + s("resource") + s("b"), "error: duplicate field `resource`"},
      {"91" + s("graph"), "error: invalid length 0, expected struct variant MutationScope::Graph with 1 element"},
      {"93" + s("graph") + s("a") + s("b"), "error: invalid length 2, expected 1 element in sequence"},
      {"92" + s("native") + s("kv_store"), "error: invalid length 1, expected struct variant MutationScope::Native with 2 elements"},
      {"94" + s("native") + s("kv_store") + s("a") + s("b"), "error: invalid length 3, expected 2 elements in sequence"},
      {"92" + s("graph") + s("a/b"), "error: mutation logical name must not contain path semantics"},
      {"93" + s("native") + s("kv_store") + s("a@b"),
       "error: mutation logical name must not contain address-shaped text (persistence privacy policy)"},
      {"92" + s("graph") + "05", "error: invalid type: integer `5`, expected a string"},
      {"93" + s("native") + s("kv") + s("a"),
       "error: unknown variant `kv`, expected one of `graph_rows`, `graph_snapshot`, `rdf_dataset`, `sql_catalog`, "
       "`blob_store`, `kv_store`, `time_series`, `analytics_job`, `semantic_index`, `broker`, `cross_modal`, "
       "`multi_graph`, `lifecycle`, `control_plane`"},
  };
  // Runs every case through the mutation-scope codec via the shared test helper.
  check(mu::t_mutation_scope, cases);
}

// The elements of a digest as the wire carries it: unsigned integers in the
// smallest form. `first` replaces the first element, `extra` is appended.
std::string digest_elements(const std::string& hex64, std::size_t count = 32, const std::string& first = "") {
  // Parses the 64-hex-character digest into 32 raw bytes.
  const std::string bytes = ov::codec::testing::H(hex64);
  std::string out;
  // Stops at `count` or at the end of the bytes, whichever comes first. Count 31 builds the
  // short-array case, and the extra "00" for length 33 is appended by the caller.
  for (std::size_t k = 0; k < count && k < bytes.size(); ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    // A non-empty `first` is emitted in place of element 0, letting a case inject an out-of-range
    // or wrong-typed element. In MessagePack, values under 0x80 are one-byte positive fixints and
    // larger ones need the 0xcc uint8 prefix. For example, 0x04 encodes as "04" and 0xd2 as
    // "ccd2".
    if (k == 0 && !first.empty()) out += first;
    else out += (b < 0x80 ? "" : "cc") + compact_hex(std::string(1, static_cast<char>(b)));
  }
  return out;
}
// A digest as an array of 32 integers.
std::string digest_array(const std::string& hex64) { return "dc0020" + digest_elements(hex64); }

// Callers pass each field already encoded, so a test can put a non-string or malformed value into
// any slot. The four keys are written in canonical order inside fixmap 0x84.
std::string identity_map(const std::string& tenant, const std::string& scope, const std::string& incarnation,
                         const std::string& digest) {
  return "84" + s("tenant") + tenant + s("scope") + scope + s("incarnation_id") + incarnation + s("identity_digest") + digest;
}

// An identity is accepted only when the digest recomputed from tenant, scope and incarnation
// equals the carried one. Any single changed part, or a digest taken from another scope, gives
// "digest mismatch".
TEST(MutationScopeIdentityWire, DigestIsRecomputedAndCompared) {
  const std::string graph_digest_hex = "cc045418070622745d015959a92c7ecc131265d52884327089e328ad16e3ee75";
  const std::string native_digest_hex = "d2df3c7769775de655c8564902caf3c9618357d2ce953ddec6a0e041225152d9";
  const std::string graph_id = identity_map(s("acme"), kGraphScope, s("i-7"), digest_array(graph_digest_hex));
  const std::string native_id = identity_map(s("acme"), kNativeScope, s("i-7"), digest_array(native_digest_hex));
  // Changes only the last hex digit, so the digest is still 32 valid bytes but no longer matches.
  std::string flipped = native_digest_hex;
  flipped[63] = flipped[63] == '9' ? '8' : '9';
  // A native rdf_dataset scope with the digest laid out by the rules still fails on its domain.
  const std::string rdf_digest = ov::mp::hex_lower(ov::mp::sha256(ov::codec::testing::H(
      "6f762f6d75746174696f6e2d73636f70652d6964656e746974792f7631" "0001" "00000004" "61636d65"
      "0000000b" + compact_hex("rdf_dataset") + "00000001" "72" "00000003" "692d37")));
  // The same scope in array form: the domain is given by name, with resource "r".
  const std::string rdf_scope = "93" + s("native") + s("rdf_dataset") + s("r");
  // The digest carried as a 32-byte bin8 value. It is rejected by type, since the wire form must
  // be an array of integers.
  const std::string bytes32 = "c420" + graph_digest_hex;
  // Accepted forms include the positional four-element array, and a map whose keys are field
  // indexes (02, 01) or a bin8 key, in any order. The rdf_dataset case carries a digest laid out
  // by the same rules, yet reports the domain refusal instead. " acme" paired with the digest for
  // "acme" reports the boundary rule, not a mismatch. "cd0100" is the uint16 value 256, too large
  // for u8. "81cd0000" shows that a uint16-encoded 0 is not taken as a field identifier, although
  // fixint indexes are.
  const Case cases[] = {
      {graph_id, graph_id},
      {native_id, native_id},
      {"94" + s("acme") + "93" + s("native") + s("kv_store") + s("cache") + s("i-7") + digest_array(native_digest_hex),
       native_id},
      {"84" + s("identity_digest") + digest_array(graph_digest_hex) + "02" + s("i-7") + "01" + kGraphScope + "00" "c404" +
           compact_hex("acme"),
       graph_id},
      {identity_map(s("acme"), kNativeScope, s("i-7"), digest_array(flipped)),
       "error: mutation scope identity digest mismatch"},
      {identity_map(s("acmf"), kNativeScope, s("i-7"), digest_array(native_digest_hex)),
       "error: mutation scope identity digest mismatch"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), digest_array(native_digest_hex)),
       "error: mutation scope identity digest mismatch"},
      {identity_map(s("acme"), rdf_scope, s("i-7"), digest_array(rdf_digest)),
       "error: mutation domain 'rdf_dataset' cannot own a native scope"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), bytes32),
       "error: invalid type: byte array, expected an array of length 32"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), "dc001f" + digest_elements(graph_digest_hex, 31)),
       "error: invalid length 31, expected an array of length 32"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), "dc0021" + digest_elements(graph_digest_hex) + "00"),
       "error: invalid length 33, expected 32 elements in sequence"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), "dc0020" + digest_elements(graph_digest_hex, 32, "cd0100")),
       "error: invalid value: integer `256`, expected u8"},
      {identity_map(s("acme"), kGraphScope, s("i-7"), "dc0020" + digest_elements(graph_digest_hex, 32, s("x"))),
       "error: invalid type: string \"x\", expected u8"},
      // The texts are checked before the digest.
      {identity_map(s(" acme"), kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: mutation tenant must use exact non-whitespace boundary bytes"},
      {identity_map(s("a/b"), kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: mutation tenant must not contain path semantics"},
      {identity_map(s(".."), kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: mutation tenant must not contain path semantics"},
      {identity_map(s("a@b"), kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: mutation tenant must not contain address-shaped text (persistence privacy policy)"},
      {identity_map(s(std::string(256, 't')), kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: mutation tenant is invalid"},
      {identity_map(s("acme"), kGraphScope, s(std::string(4097, 'i')), digest_array(graph_digest_hex)),
       "error: mutation incarnation is invalid"},
      {identity_map(s("acme"), kGraphScope, s(""), digest_array(graph_digest_hex)),
       "error: mutation incarnation must not be empty"},
      {identity_map("05", kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: invalid type: integer `5`, expected a string"},
      {identity_map("c401ff", kGraphScope, s("i-7"), digest_array(graph_digest_hex)),
       "error: invalid value: byte array, expected a string"},
      {"85" + s("tenant") + s("acme") + s("tenant") + s("acme") + s("scope") + kGraphScope + s("incarnation_id") + s("i-7") +
           s("identity_digest") + digest_array(graph_digest_hex),
       "error: duplicate field `tenant`"},
      {"83" + s("scope") + kGraphScope + s("incarnation_id") + s("i-7") + s("identity_digest") + digest_array(graph_digest_hex),
       "error: missing field `tenant`"},
      {"83" + s("tenant") + s("acme") + s("scope") + kGraphScope + s("identity_digest") + digest_array(graph_digest_hex),
       "error: missing field `incarnation_id`"},
      {"81" + s("Tenant") + s("acme"),
       "error: unknown field `Tenant`, expected one of `tenant`, `scope`, `incarnation_id`, `identity_digest`"},
      {"8104c0", "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {"81cd0000" + s("acme"), "error: invalid type: integer `0`, expected field identifier"},
      {"93" + s("acme") + kGraphScope + s("i-7"),
       "error: invalid length 3, expected struct MutationScopeIdentityWire with 4 elements"},
      {"95" + s("acme") + kGraphScope + s("i-7") + digest_array(graph_digest_hex) + "c0",
       "error: invalid length 5, expected 4 elements in sequence"},
      {"05", "error: invalid type: integer `5`, expected struct MutationScopeIdentityWire"},
  };
  // Decodes each case as a scope identity wire value and compares the outcome with its expected
  // bytes or error text.
  check(mu::t_mutation_scope_identity_wire, cases);
}

}  // namespace
