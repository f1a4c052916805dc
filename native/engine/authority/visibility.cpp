/*
 * Turns a node's stored MessagePack blob into a RowPolicy and decides whether a principal may see
 * that row. read_row_policy validates and decodes the blob, picks out the five reserved top-level
 * keys, and derives the owner, the shared flag and the grant list from them. can_see_row lets
 * through system principals, the owner, listed grants and the owner's manager, and also any
 * principal when the row is shared. can_see_properties chooses the principal and connects the two
 * steps.
 */
#include "engine/authority/visibility.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/authority/authority.hpp"
#include "msgpack/text.hpp"
#include "codec/codec.hpp"
#include "msgpack/intake.hpp"
#include "msgpack/reader.hpp"

namespace ov::engine {
namespace {

// What the row policy needs to know of one top-level value.
struct Scalar {
  // present means the key exists; is_text is set only for a string value, and text stays empty
  // otherwise.
  bool present = false;
  bool is_text = false;
  std::string_view text;
};

// ASCII-only case-insensitive equality against a lowercase word.
bool equals_ascii_ci(std::string_view text, std::string_view lower_word) {
  // Checking length first is correct because only A-Z are folded, which keeps the byte count;
  // "ORG" matches "org".
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The value of each reserved key.
struct ReservedValues {
  Scalar owner, owner_id, shared_scope, visibility, grants;
};

std::optional<std::string> owner_of(const Scalar& v) {
  // An empty or non-text value counts as no owner.
  if (v.is_text && !v.text.empty()) return std::string(v.text);
  return std::nullopt;
}

}  // namespace

RowPolicy read_row_policy(std::string_view blob) {
  if (blob.empty() || blob.size() > kMaxRowPolicyBlob) return {};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size());
  if (!ov::mp::msgpack_walk_whole(bytes)) return {};

  // The blob is read as a plain JSON document: str keys only, no bin or ext,
  // a later duplicate key replaces an earlier one and a non-finite number reads
  // as null (present, but not text).
  ov::mp::Reader reader(blob);
  ov::mp::Value value;
  codec::Ctx c;
  if (!ov::mp::decode_value(reader, value, c.err) || value.kind != ov::mp::Value::Map) return {};
  codec::Node doc;
  if (!codec::read_json(value, doc, c, codec::JsonRules::PlainTextKeys)) return {};

  ReservedValues r;
  // kids alternates key and value; k + 1 < size stops before an unpaired last key.
  for (std::size_t k = 0; k + 1 < doc.kids.size(); k += 2) {
    const std::string_view key = doc.kids[k].s;
    Scalar* slot = key == "_owner"          ? &r.owner
                   : key == "_owner_id"     ? &r.owner_id
                   : key == "_shared_scope" ? &r.shared_scope
                   : key == "_visibility"   ? &r.visibility
                   : key == "_grants"       ? &r.grants
                                            : nullptr;
    if (!slot) continue;
    const codec::Node& v = doc.kids[k + 1];
    *slot = Scalar{true, v.t == codec::Node::Str, v.t == codec::Node::Str ? v.s : std::string_view{}};
  }

  RowPolicy policy;
  // When _owner is present it decides alone, even if its value is not usable text; in that case
  // there is no owner.
  if (r.owner.present) policy.owner = owner_of(r.owner);
  else if (r.owner_id.present) policy.owner = owner_of(r.owner_id);

  enum class Scope { Unset, Open, Closed };
  Scope scope = Scope::Unset;
  // A non-text scope stays Unset, which counts as open below; "Team" is Closed, while "ORG" and
  // "commons" are Open.
  if (r.shared_scope.is_text)
    scope = (equals_ascii_ci(r.shared_scope.text, "org") || equals_ascii_ci(r.shared_scope.text, "commons"))
                ? Scope::Open
                : Scope::Closed;
  const bool scoped = r.owner_id.present || r.shared_scope.present;

  // A "private" text hides the row; any other text lets the scope, then the owner, then the
  // presence of _grants decide; without text, only a Closed scope hides the row.
  if (r.visibility.is_text && equals_ascii_ci(r.visibility.text, "private")) {
    policy.shared = false;
  } else if (r.visibility.is_text) {
    if (scoped) policy.shared = scope != Scope::Closed;
    else if (policy.owner) policy.shared = true;
    else policy.shared = r.grants.present;
  } else {
    policy.shared = scope != Scope::Closed;
  }

  if (r.grants.is_text) {
    std::string_view rest = r.grants.text;
    // Splits on commas, trims Unicode white space and drops empty names: " a, ,b," gives
    // ["a","b"].
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = ov::mp::trim_unicode_white_space(rest.substr(0, comma));
      if (!name.empty()) policy.grants.emplace_back(name);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }

  policy.has_reserved_keys = r.owner.present || r.owner_id.present || r.shared_scope.present ||
                             r.visibility.present || r.grants.present;
  return policy;
}

bool can_see_row(const EmbeddedAuthority& authority, std::string_view principal, const RowPolicy& policy) {
  if (is_system(authority, principal)) return true;
  // A default RowPolicy{}, which has no reserved keys, is hidden from every principal that is not
  // a system principal.
  if (!policy.owner) return policy.has_reserved_keys && policy.shared;
  const std::string& owner = *policy.owner;
  if (policy.shared || principal == owner) return true;
  if (std::find(policy.grants.begin(), policy.grants.end(), principal) != policy.grants.end()) return true;
  // A Manager sees rows whose owner is one of its subordinates.
  const auto it = authority.identities.find(std::string(principal));
  if (it == authority.identities.end() || it->second.role.kind != IdentityRoleKind::Manager) return false;
  const auto& subs = it->second.role.subordinates;
  return std::find(subs.begin(), subs.end(), owner) != subs.end();
}

bool can_see_properties(const EmbeddedAuthority& authority, const std::optional<std::string>& asserted_agent_id,
                        const std::optional<std::string>& call_agent_id, const std::string* blob) {
  const std::optional<std::string>& principal = call_agent_id ? call_agent_id : asserted_agent_id;
  if (!principal) return true;
  const RowPolicy policy = blob ? read_row_policy(*blob) : RowPolicy{};
  return can_see_row(authority, *principal, policy);
}

}  // namespace ov::engine
