/*
 * Answers whether a principal may read, write or administer a graph. decide_graph_access_outcome
 * looks up the identity and lets System identities through. It then expands the identity's roles
 * with effective_roles and scans every policy grant through grant_action_covers, role membership
 * and grant_matches, keeping the narrowest match. Only when no grant matches does it turn to
 * active_elevation over the policy's leases. Nothing here changes the authority;
 * millis_since_epoch and now_ms supply the clock value a request carries.
 */
#include "engine/authority/access.hpp"

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

#include "engine/authority/authority.hpp"

namespace ov::engine {
namespace {

// The identity's roles and, transitively, their parents. Roles the policy
// does not define still count; cycles end because visited roles are skipped.
std::set<std::string_view> effective_roles(const PolicyState& policy, const EngineIdentity& identity) {
  // The returned views point into identity.roles and the policy's parent lists, so the set must
  // not outlive either or survive changes to them.
  std::set<std::string_view> visited;
  std::vector<std::string_view> stack(identity.roles.begin(), identity.roles.end());
  while (!stack.empty()) {
    const std::string_view role = stack.back();
    stack.pop_back();
    // insert reports false for a role already reached, which is what stops cycles such as a -> b
    // -> a.
    if (!visited.insert(role).second) continue;
    const auto it = policy.roles.find(role);
    if (it == policy.roles.end()) continue;
    for (const std::string& parent : it->second.parents)
      if (!visited.contains(parent)) stack.push_back(parent);
  }
  return visited;
}

std::uint8_t action_byte(AccessAction a) noexcept { return static_cast<std::uint8_t>(a); }
std::uint8_t action_byte(LeaseAction a) noexcept { return static_cast<std::uint8_t>(a); }

}  // namespace

bool grant_action_covers(GrantAction granted, GrantAction requested) noexcept {
  return granted == requested || (granted == GrantAction::Admin && requested == GrantAction::Write);
}

bool grant_matches(const GrantResource& resource, std::string_view graph,
                   std::optional<std::string_view> label) noexcept {
  switch (resource.kind) {
    case ResourceKind::All: return true;
    case ResourceKind::Graph: return resource.text == graph;
    case ResourceKind::Label: return label.has_value() && resource.text == *label;
    case ResourceKind::Pattern: break;
  }
  const std::string_view p = resource.text;
  const std::size_t n = p.size();
  if (n == 0) return graph.empty();
  const bool star_front = p.front() == '*';
  const bool star_back = p.back() == '*';
  if (star_front && star_back) {
    // A pattern of "*" or "**" leaves no middle text and matches every graph, including an empty
    // name.
    if (n <= 2) return true;
    return graph.find(p.substr(1, n - 2)) != std::string_view::npos;
  }
  // Example: "prod*" matches "prod" and "prod-eu" but not "pro".
  if (star_back) return graph.size() >= n - 1 && graph.starts_with(p.substr(0, n - 1));
  if (star_front) return graph.size() >= n - 1 && graph.ends_with(p.substr(1));
  // Without a star at either end the pattern is literal, so a star inside, as in "a*b", matches
  // only that exact text.
  return graph == p;
}

std::optional<std::string> active_elevation(const std::map<std::string, ElevationLease>& leases,
                                            std::string_view principal, std::string_view graph,
                                            AccessAction action, std::uint64_t now_ms) {
  const std::uint8_t wanted = action_byte(action);
  // Orders scopes by graph, then by action byte; the lower_bound below relies on each lease's
  // scopes already being sorted this way.
  const auto less = [](const LeaseScope& s, std::pair<std::string_view, std::uint8_t> key) {
    if (s.graph != key.first) return std::string_view(s.graph) < key.first;
    return action_byte(s.action) < key.second;
  };
  for (const auto& [key, lease] : leases) {
    if (lease.grantee != principal || lease.status != LeaseStatus::Active) continue;
    // A lease without a hard expiry never counts; one expiring at 1000 counts at now_ms 999 but
    // not at 1000.
    if (!lease.hard_expires_at_ms || !(now_ms < *lease.hard_expires_at_ms)) continue;
    const auto it = std::lower_bound(lease.scopes.begin(), lease.scopes.end(), std::pair{graph, wanted}, less);
    // lower_bound yields the first scope not below the key, so both graph and action must be
    // compared to confirm a hit.
    if (it != lease.scopes.end() && it->graph == graph && action_byte(it->action) == wanted)
      return lease.elevation_id;
  }
  return std::nullopt;
}

bool is_system(const EmbeddedAuthority& authority, std::string_view principal) {
  const auto it = authority.identities.find(principal);
  return it != authority.identities.end() && it->second.role.kind == IdentityRoleKind::System;
}

AccessOutcome decide_graph_access_outcome(const EmbeddedAuthority& authority, const AccessRequest& request) {
  if (authority.identities.empty()) return {};
  const auto found = authority.identities.find(request.principal);
  if (found == authority.identities.end()) return {};
  const EngineIdentity& identity = found->second;
  if (identity.role.kind == IdentityRoleKind::System) return {AccessDecision::Allow, {}};

  const std::set<std::string_view> roles = effective_roles(authority.policy, identity);
  std::optional<GrantEffect> decision;
  int best_rank = -1;
  for (const PolicyGrant& grant : authority.policy.grants) {
    if (!grant_action_covers(grant.action, request.action)) continue;
    if (!roles.contains(grant.role)) continue;
    if (!grant_matches(grant.resource, request.graph, std::nullopt)) continue;
    // Example: an Allow on All (rank 0) and a Deny on Graph "g" (rank 3) for the same request end
    // in Deny, whatever their order in the list.
    const int rank = static_cast<int>(grant.resource.kind);
    if (!decision || rank > best_rank) {
      decision = grant.effect;
      best_rank = rank;
    } else if (rank == best_rank && grant.effect == GrantEffect::Deny) {
      decision = GrantEffect::Deny;
    }
  }
  // Any matching grant settles the answer, so an explicit Deny is not overridden by an elevation
  // lease.
  if (decision) return {*decision == GrantEffect::Allow ? AccessDecision::Allow : AccessDecision::Deny, {}};

  if (auto lease = active_elevation(authority.policy.elevations.leases, request.principal, request.graph,
                                    request.action, request.now_ms))
    return {AccessDecision::AllowByElevation, std::move(*lease)};
  return {};
}

AccessDecision decide_graph_access(const EmbeddedAuthority& authority, const AccessRequest& request) {
  return decide_graph_access_outcome(authority, request).decision;
}

std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point t) noexcept {
  const auto since = t.time_since_epoch();
  if (since < std::chrono::system_clock::duration::zero()) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  if constexpr (sizeof(ms) > sizeof(std::uint64_t)) {
    if (ms > static_cast<std::remove_const_t<decltype(ms)>>(UINT64_MAX)) return UINT64_MAX;
  }
  return static_cast<std::uint64_t>(ms);
}

std::uint64_t now_ms() noexcept { return millis_since_epoch(std::chrono::system_clock::now()); }

}  // namespace ov::engine
