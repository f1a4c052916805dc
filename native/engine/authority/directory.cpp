/*
 * Builds the default identity-directory seed and compares a live directory against it. The seed
 * tables below feed default_role_definitions and default_teams, which default_identity_directory
 * combines with the bootstrap user. directory_is_pristine rebuilds the same defaults on each call
 * and compares them field by field with the same_* helpers. Editing the tables therefore changes
 * both the seed and what counts as pristine.
 */
#include "engine/authority/directory.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace ov::engine {
namespace {

struct RoleSeed {
  std::string_view name;
  std::initializer_list<std::string_view> scopes;  // in configured order
};

// Scopes of each default role in their configured order.
const RoleSeed kRoleSeeds[] = {
    {"admin", {"kg:admin", "webui:admin", "identity:admin", "identity:read", "identity:self"}},
    {"user", {"kg:read", "identity:self"}},
    {"elevation-approver", {"rbac:approve-elevation"}},
    {"live-order-approver", {"finance:approve-live-order"}},
    {"schema-approver", {"governance:approve-schema-repair", "governance:read"}},
};

struct TeamSeed {
  std::string_view name;
  std::string_view role;
};

// Each team carries exactly one of the seeded roles; kAdminTeam picks the team that may receive
// the bootstrap member.
const TeamSeed kTeamSeeds[] = {
    {"administrators", "admin"},
    {"elevation-approvers", "elevation-approver"},
    {"live-order-approvers", "live-order-approver"},
    {"schema-approvers", "schema-approver"},
};

constexpr std::string_view kAdminTeam = "administrators";
constexpr std::string_view kAdminRole = "admin";
constexpr std::string_view kUserRole = "user";

// Order-sensitive: the same permissions listed in a different order compare unequal.
bool same_permissions(const std::vector<RolePermission>& a, const std::vector<RolePermission>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // GrantResource's equality compares the text only for kinds that carry one.
    if (!(a[i].resource == b[i].resource) || a[i].action != b[i].action || a[i].effect != b[i].effect) return false;
  }
  return true;
}

bool same_role_definition(const RoleDefinition& a, const RoleDefinition& b) {
  return a.builtin == b.builtin && a.name == b.name && a.display_name == b.display_name &&
         a.description == b.description && a.scopes == b.scopes && same_permissions(a.permissions, b.permissions);
}

bool same_team(const TeamDefinition& a, const TeamDefinition& b) {
  return a.builtin == b.builtin && a.extra_flag == b.extra_flag && a.name == b.name &&
         a.display_name == b.display_name && a.provider == b.provider && a.members == b.members &&
         a.roles == b.roles;
}

// Pairwise in key order: equal sizes, equal keys and equal values by `same`.
template <class Map, class Same>
bool same_keyed(const Map& actual, const Map& expected, Same same) {
  if (actual.size() != expected.size()) return false;
  // The size check comes first because this three-iterator std::equal reads as many elements of
  // expected as actual has.
  return std::equal(actual.begin(), actual.end(), expected.begin(), [&](const auto& a, const auto& e) {
    return a.first == e.first && same(a.second, e.second);
  });
}

}  // namespace

std::map<std::string, RoleDefinition> default_role_definitions() {
  std::map<std::string, RoleDefinition> out;
  for (const RoleSeed& seed : kRoleSeeds) {
    RoleDefinition def;
    def.name = std::string(seed.name);
    def.display_name = std::string(seed.name);
    def.scopes = std::set<std::string>(seed.scopes.begin(), seed.scopes.end());
    def.builtin = true;
    // Only the admin role carries permissions: Allow on every resource for Read, Write and Admin;
    // the other roles have scopes alone.
    if (seed.name == kAdminRole) {
      for (GrantAction action : {GrantAction::Read, GrantAction::Write, GrantAction::Admin})
        def.permissions.push_back({GrantResource::all(), action, GrantEffect::Allow});
    }
    out.emplace(def.name, std::move(def));
  }
  return out;
}

std::map<std::string, TeamDefinition> default_teams(bool with_bootstrap_member) {
  std::map<std::string, TeamDefinition> out;
  for (const TeamSeed& seed : kTeamSeeds) {
    TeamDefinition team;
    team.name = std::string(seed.name);
    team.display_name = std::string(seed.name);
    team.provider = std::string(kLocalProvider);
    team.roles.emplace(seed.role);
    team.builtin = true;
    team.extra_flag = false;
    // Only the administrators team can list usr:bootstrap, keyed by principal id with provider
    // local.
    if (with_bootstrap_member && seed.name == kAdminTeam)
      team.members.emplace(std::string(kBootstrapPrincipal), std::string(kLocalProvider));
    out.emplace(team.name, std::move(team));
  }
  return out;
}

DirectoryUser default_bootstrap_user() {
  DirectoryUser user;
  user.provider = std::string(kLocalProvider);
  user.roles.emplace(kUserRole);
  return user;
}

IdentityDirectory default_identity_directory() {
  IdentityDirectory dir;
  dir.directory_config = DirectoryConfig{};
  dir.users.emplace(std::string(kBootstrapPrincipal), default_bootstrap_user());
  dir.role_definitions = default_role_definitions();
  dir.teams = default_teams(true);
  return dir;
}

bool directory_is_pristine(const IdentityDirectory& dir) {
  // A directory that was never configured counts as pristine, whatever its collections hold.
  if (!dir.directory_config) return true;

  const bool bootstrap_user_present = dir.users.contains(std::string(kBootstrapPrincipal));
  const std::set<std::string> user_roles{std::string(kUserRole)};
  // Any user other than usr:bootstrap, or a bootstrap user whose roles differ from exactly
  // {"user"}, makes the directory non-pristine; the user's provider is not compared.
  for (const auto& [id, user] : dir.users) {
    if (id != kBootstrapPrincipal) return false;
    if (user.roles != user_roles) return false;
  }

  if (!same_keyed(dir.role_definitions, default_role_definitions(), same_role_definition)) return false;
  // The expected teams follow the users: with usr:bootstrap present, administrators must list it;
  // with no users at all, every team must have no members.
  if (!same_keyed(dir.teams, default_teams(bootstrap_user_present), same_team)) return false;

  // K2, K4, K17, the queues, the counters, the last collection and the configuration's contents
  // take no part in this comparison.
  for (const DirectoryRecordMap* m : {&dir.k3, &dir.k5, &dir.k6, &dir.k7, &dir.k8, &dir.k9, &dir.k12, &dir.k13,
                                      &dir.k14, &dir.k15, &dir.k16}) {
    if (!m->empty()) return false;
  }
  return true;
}

}  // namespace ov::engine
