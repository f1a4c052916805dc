// Row-level visibility: what a node's stored MessagePack blob says about who
// may see it (reserved keys `_owner`, `_owner_id`, `_shared_scope`,
// `_visibility`, `_grants`), and the decision for one principal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::engine {

class EmbeddedAuthority;

inline constexpr std::size_t kMaxRowPolicyBlob = 67'108'864;  // 64 MiB

struct RowPolicy {
  std::vector<std::string> grants;   // principals named by `_grants`, in order, duplicates kept
  std::optional<std::string> owner;  // owning principal
  bool shared = true;                // visible to every principal that passed the graph check
  bool has_reserved_keys = false;    // at least one reserved key is present
  friend bool operator==(const RowPolicy&, const RowPolicy&) = default;
};

// The row policy of a blob; never fails: any blob that cannot be read (empty,
// above 64 MiB, not exactly one well-formed value within depth 64 and
// 1,000,000 items, not a map with text keys, bin or ext anywhere, invalid
// UTF-8 text) gives the default RowPolicy{}.
RowPolicy read_row_policy(std::string_view blob);

// Whether `principal` may see a row with `policy`.
bool can_see_row(const EmbeddedAuthority& authority, std::string_view principal, const RowPolicy& policy);

// The principal is `call_agent_id` when given, else `asserted_agent_id`; with
// neither, every row is visible and the blob is not read. A null `blob` (the
// node has no stored blob) is judged by the default row policy.
bool can_see_properties(const EmbeddedAuthority& authority, const std::optional<std::string>& asserted_agent_id,
                        const std::optional<std::string>& call_agent_id, const std::string* blob);

}  // namespace ov::engine
