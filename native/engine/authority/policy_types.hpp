// The records of the authority's policy state: actions, grants, roles,
// elevation leases with their audit trail, and the known identities.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/authority/directory.hpp"
#include "engine/authority/grant.hpp"
#include "engine/core/sharded_map.hpp"

namespace ov::engine {

struct PolicyGrant {
  std::string role;
  GrantResource resource;
  GrantAction action = GrantAction::Read;
  GrantEffect effect = GrantEffect::Allow;
  friend bool operator==(const PolicyGrant&, const PolicyGrant&) = default;
};

struct PolicyRole {
  std::string name;
  std::vector<std::string> parents;  // inherited roles, in stored order
  friend bool operator==(const PolicyRole&, const PolicyRole&) = default;
};

enum class LeaseAction : std::uint8_t { Read, Write };

struct LeaseScope {
  std::string graph;
  LeaseAction action = LeaseAction::Read;
  friend bool operator==(const LeaseScope&, const LeaseScope&) = default;
};

// Scopes are kept sorted by (graph bytes, action byte).
inline bool lease_scope_less(const LeaseScope& a, const LeaseScope& b) {
  if (a.graph != b.graph) return a.graph < b.graph;
  return static_cast<std::uint8_t>(a.action) < static_cast<std::uint8_t>(b.action);
}

enum class LeaseStatus : std::uint8_t { Requested, Active, Revoked, Expired };

// A time-boxed elevation of one principal.
struct ElevationLease {
  std::string elevation_id;
  std::string kind;
  std::string grantee;
  std::vector<std::string> requester_parties;
  std::vector<std::string> approver_parties;
  std::vector<LeaseScope> scopes;  // sorted by lease_scope_less
  std::uint64_t span_ms = 0;
  std::string justification;
  LeaseStatus status = LeaseStatus::Requested;
  std::uint64_t requested_at_ms = 0;
  std::optional<std::uint64_t> approved_at_ms;
  std::optional<std::uint64_t> hard_expires_at_ms;
  std::optional<std::uint64_t> ended_at_ms;
  std::string request_digest;
  std::uint64_t revision = 0;
  friend bool operator==(const ElevationLease&, const ElevationLease&) = default;
};

enum class AuditEvent : std::uint8_t { Requested, Approved, Revoked, Expired };

struct ElevationAuditEntry {
  std::uint64_t seq = 0;
  std::uint64_t at_ms = 0;
  AuditEvent event = AuditEvent::Requested;
  std::string elevation_id;
  std::string actor;
  std::uint64_t revision = 0;
  std::string prev;
  std::string chain;
  friend bool operator==(const ElevationAuditEntry&, const ElevationAuditEntry&) = default;
};

struct ElevationState {
  std::map<std::string, ElevationLease> leases;  // iterated in byte order of the key
  std::vector<ElevationAuditEntry> audit;         // append-only
  std::uint64_t next_seq = 0;
  friend bool operator==(const ElevationState&, const ElevationState&) = default;
};

struct PolicyState {
  TextMap<PolicyRole> roles;  // keyed by role name; order never observed
  std::vector<PolicyGrant> grants;                    // insertion order
  ElevationState elevations;
  IdentityDirectory directory;
  friend bool operator==(const PolicyState&, const PolicyState&) = default;
};

enum class IdentityRoleKind : std::uint8_t { System, Manager, Agent };

// System, Agent, or Manager with the agent ids it manages.
struct IdentityRole {
  IdentityRoleKind kind = IdentityRoleKind::Agent;
  std::vector<std::string> subordinates;  // only meaningful for Manager

  static IdentityRole system() { return {IdentityRoleKind::System, {}}; }
  static IdentityRole agent() { return {IdentityRoleKind::Agent, {}}; }
  static IdentityRole manager(std::vector<std::string> subs) { return {IdentityRoleKind::Manager, std::move(subs)}; }
  friend bool operator==(const IdentityRole&, const IdentityRole&) = default;
};

// One known principal.
struct EngineIdentity {
  std::string agent_id;
  IdentityRole role;
  std::vector<std::string> teams;
  std::vector<std::string> roles;  // role names
  friend bool operator==(const EngineIdentity&, const EngineIdentity&) = default;
};

// Identities as the store keeps them: ordered by agent id bytes.
using IdentityMap = std::map<std::string, EngineIdentity>;

}  // namespace ov::engine
