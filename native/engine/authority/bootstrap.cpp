/*
 * Provisions the first System identity of an authority once. bootstrap_pending checks that nothing
 * beyond the first-run seed exists. bootstrap then validates the identity, installs it, marks the
 * authority bootstrapped and saves policy and identities to the bound store, rolling the authority
 * back if the save fails or throws. bootstrap_if_idle first checks that the caller's pointer is
 * the sole owner.
 */
#include "engine/authority/bootstrap.hpp"

#include "engine/authority/authority.hpp"
#include "msgpack/text.hpp"

namespace ov::engine {
namespace {

constexpr std::string_view kManagedRolePrefix = "idm:";

// Roles named with the "idm:" prefix do not count as user-created state when deciding whether
// bootstrap is still pending.
bool is_managed_role_name(std::string_view name) { return name.starts_with(kManagedRolePrefix); }

}  // namespace

EngineIdentity system_identity(std::string_view agent_id) {
  return EngineIdentity{std::string(agent_id), IdentityRole::system(), {}, {}};
}

bool bootstrap_pending(const EmbeddedAuthority& authority) {
  if (authority.bootstrapped) return false;
  for (const auto& entry : authority.identities)
    if (entry.first != kBootstrapPrincipal) return false;
  if (!directory_is_pristine(authority.policy.directory)) return false;
  for (const auto& entry : authority.policy.roles)
    if (!is_managed_role_name(entry.first)) return false;
  for (const PolicyGrant& grant : authority.policy.grants)
    if (!is_managed_role_name(grant.role)) return false;
  return true;
}

std::optional<std::string> bootstrap(EmbeddedAuthority& authority, const EngineIdentity& identity) {
  if (!bootstrap_pending(authority)) return std::string(kBootstrapNotPendingText);
  // An agent id made only of white space counts as empty and is refused.
  if (ov::mp::trim_unicode_white_space(identity.agent_id).empty() || identity.role.kind != IdentityRoleKind::System ||
      !identity.teams.empty() || !identity.roles.empty())
    return std::string(kBootstrapBadIdentityText);

  // Everything that can fail for want of memory happens before the authority
  // changes: the new entry, the store's copy of the identities.
  EngineIdentity fresh = identity;
  IdentityMap ordered;
  for (const auto& [key, value] : authority.identities)
    if (key != identity.agent_id) ordered.emplace(key, value);
  ordered.insert_or_assign(identity.agent_id, identity);

  // The entry it replaces (possible only for "usr:bootstrap") is kept so that a
  // roll back restores it.
  std::optional<EngineIdentity> replaced;
  // try_emplace default-constructs the slot only when the id is new; otherwise the old value is
  // moved out first so roll_back can restore it.
  auto [it, inserted] = authority.identities.try_emplace(identity.agent_id);
  if (!inserted) replaced = std::move(it->second);
  it->second = std::move(fresh);
  authority.bootstrapped = true;

  const auto roll_back = [&] {
    auto pos = authority.identities.find(identity.agent_id);
    if (replaced) pos->second = std::move(*replaced);
    else authority.identities.erase(pos);
    authority.bootstrapped = false;
  };

  if (!authority.store) {
    roll_back();
    return std::string(kStoreNotBoundText);
  }
  std::optional<RbacPersistError> failure;
  try {
    failure = authority.store->save(authority.policy, ordered, true);
  } catch (...) {  // only std::bad_alloc: leave the authority as it was, then pass it on
    roll_back();
    throw;
  }
  if (failure) {
    roll_back();
    std::string text(kSaveFailedPrefix);
    text += failure->message();
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> bootstrap_if_idle(const std::shared_ptr<EmbeddedAuthority>& authority,
                                              std::string_view agent_id) {
  // A use_count() of 1 means no other shared_ptr holds the authority, so no handle can read it
  // while bootstrap changes it.
  if (!authority || authority.use_count() != 1) return std::string(kBootstrapNotIdleText);
  return bootstrap(*authority, system_identity(agent_id));
}

}  // namespace ov::engine
