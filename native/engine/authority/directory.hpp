// The identity directory of the policy state and its default seed.
//
// The directory holds an optional configuration and keyed collections of
// directory users, role definitions, teams and further directory records.
// Nothing in the engine writes it; the seed serves as the reference against
// which the bootstrap decides whether the directory is still pristine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/authority/grant.hpp"

namespace ov::engine {

inline constexpr std::string_view kBootstrapPrincipal = "usr:bootstrap";
inline constexpr std::string_view kLocalProvider = "local";

// A directory record of the collections the engine never interprets.
struct DirectoryRecord {
  std::string kind;
  std::string payload;
  friend bool operator==(const DirectoryRecord&, const DirectoryRecord&) = default;
};
using DirectoryRecordMap = std::map<std::string, DirectoryRecord>;

// Directory settings; the engine does not use their meaning.
struct DirectoryConfig {
  std::optional<std::string> label;
  std::array<std::uint64_t, 6> limits{};
  std::uint32_t revision = 0;
  std::array<bool, 3> flags{};
  friend bool operator==(const DirectoryConfig&, const DirectoryConfig&) = default;
};

struct DirectoryUser {
  std::string provider;
  std::set<std::string> roles;
  friend bool operator==(const DirectoryUser&, const DirectoryUser&) = default;
};

struct RolePermission {
  GrantResource resource;
  GrantAction action = GrantAction::Read;
  GrantEffect effect = GrantEffect::Allow;
  friend bool operator==(const RolePermission&, const RolePermission&) = default;
};

struct RoleDefinition {
  std::string name;
  std::string display_name;
  std::vector<RolePermission> permissions;
  std::optional<std::string> description;
  std::set<std::string> scopes;
  bool builtin = false;
  friend bool operator==(const RoleDefinition&, const RoleDefinition&) = default;
};

struct TeamDefinition {
  std::string name;
  std::string display_name;
  std::string provider;
  std::map<std::string, std::string> members;  // principal id -> provider
  std::set<std::string> roles;
  bool builtin = false;
  bool extra_flag = false;
  friend bool operator==(const TeamDefinition&, const TeamDefinition&) = default;
};

// Collections K1..K17 are named after their number where the engine does not
// interpret them.
struct IdentityDirectory {
  std::deque<DirectoryRecord> first_queue;
  std::uint64_t first_counter = 0;
  std::optional<DirectoryConfig> directory_config;
  std::map<std::string, DirectoryUser> users;            // K1: user id -> user
  std::map<std::string, std::string> user_index;         // K2: second key -> user id
  DirectoryRecordMap k3, k4, k5, k6, k7, k8, k9;         // K3..K9
  std::map<std::string, RoleDefinition> role_definitions;  // K10
  std::map<std::string, TeamDefinition> teams;             // K11
  DirectoryRecordMap k12, k13, k14, k15, k16, k17;       // K12..K17
  std::deque<DirectoryRecord> second_queue;
  std::uint64_t second_counter = 0;
  DirectoryRecordMap last_collection;
  friend bool operator==(const IdentityDirectory&, const IdentityDirectory&) = default;
};

// The five default role definitions, keyed by name.
std::map<std::string, RoleDefinition> default_role_definitions();

// The four default teams, keyed by name. With `with_bootstrap_member` the
// "administrators" team lists "usr:bootstrap" (provider "local").
std::map<std::string, TeamDefinition> default_teams(bool with_bootstrap_member);

// The first-run principal "usr:bootstrap": provider "local", roles {"user"}.
DirectoryUser default_bootstrap_user();

// The complete default seed: a configuration, the bootstrap user in K1, the
// default role definitions and the default teams with the bootstrap member.
IdentityDirectory default_identity_directory();

// True while the directory has no configuration or still equals the default
// seed in everything the comparison looks at.
bool directory_is_pristine(const IdentityDirectory& directory);

}  // namespace ov::engine
