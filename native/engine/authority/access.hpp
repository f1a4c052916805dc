// The graph-level access decision: grants attached to roles, role
// inheritance, the narrowest matching grant winning with deny-wins ties, and the fallback to
// an active elevation lease.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/authority/grant.hpp"
#include "engine/authority/policy_types.hpp"

namespace ov::engine {

class EmbeddedAuthority;

// A decision with the lease that granted it (set only for AllowByElevation).
struct AccessOutcome {
  AccessDecision decision = AccessDecision::Deny;
  std::string elevation_id;
  friend bool operator==(const AccessOutcome&, const AccessOutcome&) = default;
};

// May the request's principal perform its action on its graph?
//  - no identities, or an unknown principal: Deny;
//  - a System identity: Allow, for every action;
//  - else the grants of the principal's effective roles (its roles and their
//    parents, transitively; teams play no part) that cover the action and the
//    graph: the narrowest resource kind wins, Deny wins among equals;
//  - no such grant: AllowByElevation when an active lease opens the graph for
//    the action, else Deny.
// A grant covers the requested action when the actions are equal; an Admin
// grant also covers Write. Read requests are answered by Read grants only.
AccessOutcome decide_graph_access_outcome(const EmbeddedAuthority& authority, const AccessRequest& request);
AccessDecision decide_graph_access(const EmbeddedAuthority& authority, const AccessRequest& request);

// Whether a grant of `granted` takes part in a decision on `requested`.
bool grant_action_covers(GrantAction granted, GrantAction requested) noexcept;

// Whether `resource` covers graph `graph` (with an optional node label; graph
// reads carry none).
bool grant_matches(const GrantResource& resource, std::string_view graph,
                   std::optional<std::string_view> label) noexcept;

// The elevation id of the first lease, in key order, granted to `principal`,
// active, with hard_expires_at_ms present and above `now_ms`, whose scopes
// contain (graph, action). Admin is never opened by a lease.
std::optional<std::string> active_elevation(const std::map<std::string, ElevationLease>& leases,
                                            std::string_view principal, std::string_view graph,
                                            AccessAction action, std::uint64_t now_ms);

// True when `identities` holds `principal` with role System.
bool is_system(const EmbeddedAuthority& authority, std::string_view principal);

// Milliseconds since the Unix epoch of `t`: 0 before the epoch, 2^64 - 1 when
// the value does not fit.
std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point t) noexcept;

// The wall clock as an AccessRequest carries it.
std::uint64_t now_ms() noexcept;

}  // namespace ov::engine
