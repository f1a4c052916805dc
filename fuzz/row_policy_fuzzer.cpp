// Node blobs, as the engine reads them for row-level visibility: the row
// policy of the reserved keys, decided under every kind of principal.
//
// Properties, besides the sanitizers' own:
//  - reading never fails and is deterministic; an unreadable blob gives the
//    default policy;
//  - an owner is non-empty; grants are non-empty, trimmed of white space,
//    and the reserved-keys flag is set when either is present;
//  - decisions: with no principal every row is visible and the blob is not
//    needed; System sees every row; the owner sees its row; a grantee sees a
//    row that has an owner; the manager of the owner sees it; a stranger sees a
//    row exactly when it has reserved keys and is shared; the call's agent id
//    takes precedence over the asserted one;
//  - one read's heap growth stays within kHeapPerInputByte (256) times the input
//    plus kHeapAllowance (1 MiB).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/authority/authority.hpp"
#include "msgpack/text.hpp"
#include "fuzz_support.hpp"
#include "msgpack/intake.hpp"

using namespace ov::engine;

namespace {

// System "root"; manager "boss" of "alice" and "dave"; agents "alice", "bob", "dave".
const EmbeddedAuthority& authority() {
  static EmbeddedAuthority* a = [] {
    auto* made = new EmbeddedAuthority;
    made->identities.emplace("root", EngineIdentity{"root", IdentityRole::system(), {}, {}});
    made->identities.emplace("boss", EngineIdentity{"boss", IdentityRole::manager({"alice", "dave"}), {}, {}});
    for (const char* id : {"alice", "bob", "dave"})
      made->identities.emplace(id, EngineIdentity{id, IdentityRole::agent(), {}, {}});
    return made;
  }();
  return *a;
}

bool sees(const std::string& principal, const std::string& blob) {
  return can_see_properties(authority(), std::nullopt, principal, &blob);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string blob(reinterpret_cast<const char*>(data), size);
  RowPolicy policy;
  {
    ov::fuzz::AllocWatch watch;
    policy = read_row_policy(blob);
    watch.check(size, ov::fuzz::kHeapPerInputByte, ov::fuzz::kHeapAllowance, "row policy: heap growth");
  }
  if (!(read_row_policy(blob) == policy)) ov::fuzz::fail("row policy is not deterministic");
  if (!ov::mp::msgpack_walk_whole(std::span<const std::uint8_t>(data, size)) && !(policy == RowPolicy{}))
    ov::fuzz::fail("an unreadable blob gives a policy other than the default");
  if (policy.owner && policy.owner->empty()) ov::fuzz::fail("empty owner");
  for (const std::string& g : policy.grants)
    if (g.empty() || ov::mp::trim_unicode_white_space(g) != g) ov::fuzz::fail("grant is empty or untrimmed", g);
  if ((policy.owner || !policy.grants.empty()) && !policy.has_reserved_keys) ov::fuzz::fail("reserved keys not flagged");

  const EmbeddedAuthority& a = authority();
  // No principal: visible, and the blob is not consulted.
  if (!can_see_properties(a, std::nullopt, std::nullopt, &blob) || !can_see_properties(a, std::nullopt, std::nullopt, nullptr))
    ov::fuzz::fail("a call without a principal does not see the row");
  if (!sees("root", blob)) ov::fuzz::fail("System does not see the row");
  // A principal the policy does not name: "zed", lengthened until it is neither owner nor grantee.
  std::string zed = "zed";
  while ((policy.owner && *policy.owner == zed) || std::find(policy.grants.begin(), policy.grants.end(), zed) != policy.grants.end())
    zed += 'z';
  const bool stranger = sees(zed, blob);
  if (stranger != (policy.owner ? policy.shared : policy.has_reserved_keys && policy.shared))
    ov::fuzz::fail("a stranger's view differs from the policy's sharing");
  if (sees("bob", blob) != (stranger || (policy.owner && (*policy.owner == "bob" || std::find(policy.grants.begin(), policy.grants.end(), "bob") != policy.grants.end()))))
    ov::fuzz::fail("an agent's view differs from ownership, grants and sharing");
  if (policy.owner) {
    if (!sees(*policy.owner, blob)) ov::fuzz::fail("the owner does not see the row");
    for (const std::string& g : policy.grants)
      if (!sees(g, blob)) ov::fuzz::fail("a grantee does not see the row", g);
    const bool managed = *policy.owner == "alice" || *policy.owner == "dave";
    if (managed && !sees("boss", blob)) ov::fuzz::fail("the owner's manager does not see the row");
  }
  // The call's agent id wins over the asserted one.
  if (can_see_properties(a, std::string("root"), zed, &blob) != stranger ||
      !can_see_properties(a, zed, std::string("root"), &blob))
    ov::fuzz::fail("the call's agent id does not take precedence");
  return 0;
}
