#include "engine/authority/visibility.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/authority/authority.hpp"
#include "engine/core/white_space.hpp"
#include "msgpack/intake.hpp"
#include "msgpack/text.hpp"

namespace ov::engine {
namespace {

// What the row policy needs to know of one top-level value.
struct Scalar {
  bool present = false;
  bool is_text = false;
  std::string_view text;
};

// Reads values by the row-policy value rules, validating as it goes. Runs only
// over input the structural walk accepted, so depth and counts are bounded;
// every access is still checked against the end.
class BlobReader {
 public:
  explicit BlobReader(std::string_view in) : in_(in) {}

  bool at_end() const { return pos_ == in_.size(); }

  // The header of the top-level map; false for any other value.
  bool map_header(std::uint64_t& entries) {
    std::uint8_t m = 0;
    if (!byte(m)) return false;
    if (m >= 0x80 && m <= 0x8f) {
      entries = m & 0x0f;
      return true;
    }
    if (m == 0xde) return be(2, entries);
    if (m == 0xdf) return be(4, entries);
    return false;
  }

  // A map key: str of valid UTF-8 only.
  bool key(std::string_view& out) {
    std::uint8_t m = 0;
    if (!byte(m)) return false;
    return str_body(m, out);
  }

  // One value; `out` learns whether it is text and which.
  bool value(Scalar& out, unsigned depth) {
    if (depth > kMaxNesting) return false;
    std::uint8_t m = 0;
    if (!byte(m)) return false;
    out = Scalar{true, false, {}};
    if (m <= 0x7f || m >= 0xe0) return true;  // fixints
    if ((m >= 0xa0 && m <= 0xbf) || m == 0xd9 || m == 0xda || m == 0xdb) {
      out.is_text = true;
      return str_body(m, out.text);
    }
    std::uint64_t n = 0;
    if (m >= 0x90 && m <= 0x9f) return elements(m & 0x0f, depth);
    if (m >= 0x80 && m <= 0x8f) return entries(m & 0x0f, depth);
    switch (m) {
      case 0xc0: case 0xc2: case 0xc3: return true;        // nil, false, true
      case 0xcc: case 0xd0: return skip(1);                 // uint 8, int 8
      case 0xcd: case 0xd1: return skip(2);                 // uint 16, int 16
      case 0xce: case 0xd2: case 0xca: return skip(4);      // uint 32, int 32, float 32 (NaN reads as null)
      case 0xcf: case 0xd3: case 0xcb: return skip(8);      // uint 64, int 64, float 64
      case 0xdc: return be(2, n) && elements(n, depth);
      case 0xdd: return be(4, n) && elements(n, depth);
      case 0xde: return be(2, n) && entries(n, depth);
      case 0xdf: return be(4, n) && entries(n, depth);
      default: return false;  // bin, ext, fixext and 0xc1
    }
  }

 private:
  static constexpr unsigned kMaxNesting = 1024;

  bool byte(std::uint8_t& out) {
    if (pos_ >= in_.size()) return false;
    out = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
  }
  bool skip(std::uint64_t n) {
    if (n > in_.size() - pos_) return false;
    pos_ += n;
    return true;
  }
  bool be(unsigned width, std::uint64_t& out) {
    if (width > in_.size() - pos_) return false;
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = v << 8 | static_cast<std::uint8_t>(in_[pos_ + i]);
    pos_ += width;
    out = v;
    return true;
  }
  // The body of a str whose marker is `m`; other markers fail.
  bool str_body(std::uint8_t m, std::string_view& out) {
    std::uint64_t len = 0;
    if (m >= 0xa0 && m <= 0xbf) len = m & 0x1f;
    else if (m == 0xd9) { if (!be(1, len)) return false; }
    else if (m == 0xda) { if (!be(2, len)) return false; }
    else if (m == 0xdb) { if (!be(4, len)) return false; }
    else return false;
    if (len > in_.size() - pos_) return false;
    out = in_.substr(pos_, len);
    pos_ += len;
    return ov::mp::is_utf8(out);
  }
  bool elements(std::uint64_t n, unsigned depth) {
    Scalar ignored;
    for (std::uint64_t i = 0; i < n; ++i)
      if (!value(ignored, depth + 1)) return false;
    return true;
  }
  bool entries(std::uint64_t n, unsigned depth) {
    Scalar ignored;
    std::string_view k;
    for (std::uint64_t i = 0; i < n; ++i)
      if (!key(k) || !value(ignored, depth + 1)) return false;
    return true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

// ASCII-only case-insensitive equality against a lowercase word.
bool equals_ascii_ci(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The last value of each reserved key (a later duplicate replaces an earlier one).
struct ReservedValues {
  Scalar owner, owner_id, shared_scope, visibility, grants;
};

Scalar* reserved_slot(ReservedValues& r, std::string_view key) {
  if (key == "_owner") return &r.owner;
  if (key == "_owner_id") return &r.owner_id;
  if (key == "_shared_scope") return &r.shared_scope;
  if (key == "_visibility") return &r.visibility;
  if (key == "_grants") return &r.grants;
  return nullptr;
}

std::optional<std::string> owner_of(const Scalar& v) {
  if (v.is_text && !v.text.empty()) return std::string(v.text);
  return std::nullopt;
}

}  // namespace

RowPolicy read_row_policy(std::string_view blob) {
  if (blob.empty() || blob.size() > kMaxRowPolicyBlob) return {};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size());
  if (!ov::mp::msgpack_walk_whole(bytes)) return {};

  BlobReader reader(blob);
  std::uint64_t count = 0;
  if (!reader.map_header(count)) return {};
  ReservedValues r;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view key;
    Scalar value;
    if (!reader.key(key) || !reader.value(value, 1)) return {};
    if (Scalar* slot = reserved_slot(r, key)) *slot = value;
  }
  if (!reader.at_end()) return {};

  RowPolicy policy;
  if (r.owner.present) policy.owner = owner_of(r.owner);
  else if (r.owner_id.present) policy.owner = owner_of(r.owner_id);

  enum class Scope { Unset, Open, Closed };
  Scope scope = Scope::Unset;
  if (r.shared_scope.is_text)
    scope = (equals_ascii_ci(r.shared_scope.text, "org") || equals_ascii_ci(r.shared_scope.text, "commons"))
                ? Scope::Open
                : Scope::Closed;
  const bool scoped = r.owner_id.present || r.shared_scope.present;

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
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = trim_unicode_white_space(rest.substr(0, comma));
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
  if (!policy.owner) return policy.has_reserved_keys && policy.shared;
  const std::string& owner = *policy.owner;
  if (policy.shared || principal == owner) return true;
  if (std::find(policy.grants.begin(), policy.grants.end(), principal) != policy.grants.end()) return true;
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
