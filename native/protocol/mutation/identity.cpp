// The identity of a mutation scope: the tenant, the logical name of the graph or
// native resource, the incarnation, and one SHA-256 digest that binds them. The
// identity record's reader recomputes the digest and refuses a record that
// carries another one.
#include <array>
#include <cstdint>
#include <stdexcept>

#include "codec/node.hpp"
#include "msgpack/error.hpp"
#include "msgpack/text.hpp"
#include "protocol/mutation/mutation.hpp"

namespace ov::protocol::mutation {

using namespace ov::codec;

namespace {

constexpr std::string_view kScopeIdentityTag = "ov/mutation-scope-identity/v1";

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

std::string labelled(std::string_view label, std::string_view rest) {
  std::string m(label);
  m += rest;
  return m;
}

// Feeds one field with its length as a 32-bit big-endian prefix. Every field is
// a validated identity text (at most 4096 bytes) or a domain name, so a longer
// one is a broken invariant, not bad input.
void append_lp32(std::string& out, std::string_view field) {
  if (field.size() > UINT32_MAX) throw std::logic_error("validated mutation identity field fits LP32");
  const auto n = static_cast<std::uint32_t>(field.size());
  out.push_back(static_cast<char>(n >> 24));
  out.push_back(static_cast<char>(n >> 16));
  out.push_back(static_cast<char>(n >> 8));
  out.push_back(static_cast<char>(n));
  out.append(field);
}

// Identity texts: a text read as usual, then its kind's rules.
bool tenant_rules(Node& v, Ctx& c) {
  if (auto m = check_mutation_identity_name(v.s, kTenantLimit, kTenantLabel)) return c.err.fail(std::move(*m));
  return true;
}
bool logical_name_rules(Node& v, Ctx& c) {
  if (auto m = check_mutation_identity_name(v.s, kLogicalNameLimit, kLogicalNameLabel)) return c.err.fail(std::move(*m));
  return true;
}
bool incarnation_rules(Node& v, Ctx& c) {
  if (auto m = check_mutation_identity_text(v.s, kIncarnationLimit, kIncarnationLabel)) return c.err.fail(std::move(*m));
  return true;
}

// ---- MutationScope: internally tagged by "kind"

constexpr Field kGraphScopeFields[] = {{"graph", &t_mutation_logical_name}};
constexpr Field kNativeScopeFields[] = {
    {"domain", &t_mutation_domain},
    {"resource", &t_mutation_logical_name},
};
constexpr Record kGraphScope{"Graph", "MutationScope", kGraphScopeFields};
constexpr Record kNativeScope{"Native", "MutationScope", kNativeScopeFields};
constexpr Variant kScopeVariants[] = {
    {"graph", "Graph", Form::Struct, nullptr, &kGraphScope},
    {"native", "Native", Form::Struct, nullptr, &kNativeScope},
};

// ---- MutationScopeIdentityWire

constexpr Type t_identity_digest{.k = K::Array, .sub = &t_u8, .n = 32};  // 32 integers 0..255

constexpr Field kIdentityFields[] = {
    {"tenant", &t_mutation_tenant},
    {"scope", &t_mutation_scope},
    {"incarnation_id", &t_mutation_incarnation},
    {"identity_digest", &t_identity_digest},
};

ScopeView scope_view(const Node& scope) {
  const Node& fields = scope.kids[0];
  if (scope.variant == 0) return {false, 0, fields.kids[0].s};
  return {true, fields.kids[0].variant, fields.kids[1].s};
}

// Runs once every field was read and passed its own rules: the native-domain
// rule, then the carried digest against the recomputed one.
bool identity_matches(Node& record, Ctx& c) {
  const auto computed = compute_mutation_scope_digest(record.kids[0].s, scope_view(record.kids[1]), record.kids[2].s);
  if (const auto* refusal = std::get_if<std::string>(&computed)) return c.err.fail(*refusal);
  const auto& digest = std::get<mp::Digest32>(computed);
  const Node& carried = record.kids[3];
  for (std::size_t k = 0; k < digest.size(); ++k)
    if (carried.kids[k].u != digest[k]) return c.err.fail("mutation scope identity digest mismatch");
  return true;
}

}  // namespace

std::optional<std::string> check_mutation_identity_text(std::string_view text, std::size_t max_bytes,
                                                        std::string_view label) {
  if (text.empty()) return labelled(label, " must not be empty");
  if (text.size() > max_bytes) return labelled(label, " is invalid");
  for (std::size_t at = 0; at < text.size();) {
    const mp::Utf8CodePoint d = mp::decode_utf8_at(text, at);
    if (d.len == 0 || is_control(d.cp)) return labelled(label, " is invalid");
    at += d.len;
  }
  if (mp::trim_unicode_white_space(text).size() != text.size())
    return labelled(label, " must use exact non-whitespace boundary bytes");
  return std::nullopt;
}

std::optional<std::string> check_mutation_identity_name(std::string_view text, std::size_t max_bytes,
                                                        std::string_view label) {
  if (auto m = check_mutation_identity_text(text, max_bytes, label)) return m;
  if (text == "." || text == ".." || text.find('/') != std::string_view::npos ||
      text.find('\\') != std::string_view::npos)
    return labelled(label, " must not contain path semantics");
  if (text.find('@') != std::string_view::npos)
    return labelled(label, " must not contain address-shaped text (persistence privacy policy)");
  return std::nullopt;
}

std::variant<mp::Digest32, std::string> compute_mutation_scope_digest(std::string_view tenant, const ScopeView& scope,
                                                                      std::string_view incarnation) {
  std::string_view kind = "graph";
  if (scope.native) {
    kind = kMutationDomain.variants[scope.domain].wire;
    if (scope.domain == kDomainGraphRows || scope.domain == kDomainGraphSnapshot || scope.domain == kDomainRdfDataset)
      return "mutation domain '" + std::string(kind) + "' cannot own a native scope";
  }
  // Tag, a zero byte, the scope kind byte, then four length-framed fields; the
  // whole input is a few kilobytes at most (the texts are bounded).
  std::string input;
  input.reserve(kScopeIdentityTag.size() + 2 + 16 + tenant.size() + kind.size() + scope.name.size() + incarnation.size());
  input.append(kScopeIdentityTag);
  input.push_back('\0');
  input.push_back(scope.native ? '\1' : '\0');
  append_lp32(input, tenant);
  append_lp32(input, kind);
  append_lp32(input, scope.name);
  append_lp32(input, incarnation);
  return mp::sha256(input);
}

constinit const Type t_mutation_tenant{.k = K::Str, .check = &tenant_rules};
constinit const Type t_mutation_logical_name{.k = K::Str, .check = &logical_name_rules};
constinit const Type t_mutation_incarnation{.k = K::Str, .check = &incarnation_rules};

// Which domains may own a native scope is checked with the identity, not here.
constinit const Enum kMutationScope{"MutationScope", Repr::Internal, "kind", {}, kScopeVariants};
constinit const Type t_mutation_scope{.k = K::Enum, .enm = &kMutationScope};

constinit const Record kMutationScopeIdentityWire{"MutationScopeIdentityWire", {}, kIdentityFields,
                                                  kStrict, &identity_matches};
constinit const Type t_mutation_scope_identity_wire{.k = K::Record, .rec = &kMutationScopeIdentityWire};

}  // namespace ov::protocol::mutation
