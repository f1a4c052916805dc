// First-run provisioning of the System identity.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/authority/policy_types.hpp"

namespace ov::engine {

class EmbeddedAuthority;

inline constexpr std::string_view kBootstrapNotIdleText = "ACCESS_DENIED: identity bootstrap requires an idle engine";
inline constexpr std::string_view kBootstrapNotPendingText = "ACCESS_DENIED: identity bootstrap is not pending";
inline constexpr std::string_view kBootstrapBadIdentityText =
    "ACCESS_DENIED: bootstrap requires a non-empty System identity with no teams or roles";
inline constexpr std::string_view kStoreNotBoundText = "identity/RBAC policy store is not bound";
inline constexpr std::string_view kSaveFailedPrefix = "identity/RBAC policy save failed: ";

// The identity that the engine's bootstrap_system_identity provisions: `agent_id` unchanged,
// role System, no teams, no roles.
EngineIdentity system_identity(std::string_view agent_id);

// True while the authority may still be bootstrapped: not bootstrapped, no
// identity other than "usr:bootstrap", a pristine directory, and every role
// and every grant's role named "idm:...". No side effects.
bool bootstrap_pending(const EmbeddedAuthority& authority);

// Provisions `identity` and saves the state to the bound store. Returns the
// refusal text, or nothing on success. The caller must hold the authority
// exclusively (see bootstrap_if_idle). A refusal leaves the authority
// as it was.
std::optional<std::string> bootstrap(EmbeddedAuthority& authority, const EngineIdentity& identity);

// The whole engine-side operation for an authority held by shared_ptr: the
// idle check (this pointer is the only owner: use_count() == 1), then
// bootstrap(system_identity(agent_id)). A null pointer counts as not idle.
// std::shared_ptr cannot report outstanding weak references; an engine that
// hands out weak references must check them itself before calling bootstrap.
std::optional<std::string> bootstrap_if_idle(const std::shared_ptr<EmbeddedAuthority>& authority,
                                             std::string_view agent_id);

}  // namespace ov::engine
