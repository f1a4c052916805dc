/*
 * Checks the seeded identity directory and the pristine test built over it. The default role, team
 * and bootstrap-user builders are compared field by field. The whole seed must combine them with
 * exactly one user, carry administrators membership, and itself count as pristine.
 * directory_is_pristine is then probed by applying one edit at a time to a configured copy of the
 * defaults, recording which departures it notices and which fields it ignores.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/authority/directory.hpp"

namespace ov::engine {
namespace {

using Strings = std::set<std::string>;

// Roles are keyed by name. Each default role is builtin, has no description and shows its name as
// display name, and only admin carries permissions.
TEST(AuthorityDirectorySeed, DefaultRoleDefinitions) {
  const auto roles = default_role_definitions();
  struct Case { const char* name; Strings scopes; std::size_t permissions; };
  const Case cases[] = {
      {"admin", {"identity:admin", "identity:read", "identity:self", "kg:admin", "webui:admin"}, 3},
      {"user", {"identity:self", "kg:read"}, 0},
      {"elevation-approver", {"rbac:approve-elevation"}, 0},
      {"live-order-approver", {"finance:approve-live-order"}, 0},
      {"schema-approver", {"governance:approve-schema-repair", "governance:read"}, 0},
  };
  // The exact count catches an extra default role, which the per-name lookups alone would miss.
  ASSERT_EQ(roles.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto it = roles.find(c.name);
    ASSERT_NE(it, roles.end()) << c.name;
    const RoleDefinition& r = it->second;
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.display_name, c.name);
    EXPECT_FALSE(r.description.has_value()) << c.name;
    EXPECT_TRUE(r.builtin) << c.name;
    EXPECT_EQ(r.scopes, c.scopes) << c.name;
    EXPECT_EQ(r.permissions.size(), c.permissions) << c.name;
  }
  // Admin's three grants cover all resources in Read, Write, Admin order. The pristine cases treat
  // reordering them as a change.
  const std::vector<RolePermission> admin = {
      {GrantResource::all(), GrantAction::Read, GrantEffect::Allow},
      {GrantResource::all(), GrantAction::Write, GrantEffect::Allow},
      {GrantResource::all(), GrantAction::Admin, GrantEffect::Allow},
  };
  EXPECT_EQ(roles.at("admin").permissions, admin);
}

TEST(AuthorityDirectorySeed, DefaultTeams) {
  struct Case { const char* name; const char* role; };
  const Case cases[] = {{"administrators", "admin"},
                        {"elevation-approvers", "elevation-approver"},
                        {"live-order-approvers", "live-order-approver"},
                        {"schema-approvers", "schema-approver"}};
  // Both forms of default_teams are checked. The flag only adds usr:bootstrap, with provider
  // local, to administrators, and leaves every other team and field identical.
  for (bool member : {false, true}) {
    const auto teams = default_teams(member);
    ASSERT_EQ(teams.size(), std::size(cases));
    for (const Case& c : cases) {
      const TeamDefinition& t = teams.at(c.name);
      EXPECT_EQ(t.name, c.name);
      EXPECT_EQ(t.display_name, c.name);
      EXPECT_EQ(t.provider, "local");
      EXPECT_EQ(t.roles, Strings{c.role});
      EXPECT_TRUE(t.builtin);
      EXPECT_FALSE(t.extra_flag);
      const bool expect_member = member && std::string(c.name) == "administrators";
      if (expect_member) {
        EXPECT_EQ(t.members, (std::map<std::string, std::string>{{"usr:bootstrap", "local"}}));
      } else {
        EXPECT_TRUE(t.members.empty()) << c.name;
      }
    }
  }
}

// The bootstrap user is local with only the user role.
TEST(AuthorityDirectorySeed, DefaultPrincipalAndWholeSeed) {
  const DirectoryUser u = default_bootstrap_user();
  EXPECT_EQ(u.provider, "local");
  EXPECT_EQ(u.roles, Strings{"user"});

  // The full seed has a configuration, that single user, the default roles and the teams built
  // with membership.
  const IdentityDirectory seed = default_identity_directory();
  EXPECT_TRUE(seed.directory_config.has_value());
  ASSERT_EQ(seed.users.size(), 1u);
  EXPECT_EQ(seed.users.at("usr:bootstrap"), u);
  EXPECT_EQ(seed.role_definitions, default_role_definitions());
  EXPECT_EQ(seed.teams, default_teams(true));
  // The seed must satisfy its own pristine test, which ties the builders above to the rules probed
  // below.
  EXPECT_TRUE(directory_is_pristine(seed));
}

// A configured directory holding the defaults without the bootstrap user.
IdentityDirectory configured_defaults() {
  IdentityDirectory d;
  d.directory_config = DirectoryConfig{};
  d.role_definitions = default_role_definitions();
  // Teams without membership match the missing bootstrap user, so this base is pristine as it
  // stands. The cases add the user and the membership together.
  d.teams = default_teams(false);
  return d;
}

// Each case names one edit and whether the edited directory must still count as pristine.
TEST(AuthorityDirectoryPristine, Cases) {
  using Edit = std::function<void(IdentityDirectory&)>;
  struct Case { const char* name; Edit edit; bool pristine; };
  // One record is shared by reference across cases and never varies, so only whether a collection
  // holds anything is tested.
  const DirectoryRecord rec{"x", "y"};
  // Without a configuration, any content is pristine. With one, the default roles and teams must
  // be present exactly, so empty collections are not pristine.
  const std::vector<Case> cases = {
      {"no configuration, empty", [](IdentityDirectory& d) { d = IdentityDirectory{}; }, true},
      {"no configuration, anything in the collections",
       [&](IdentityDirectory& d) {
         d = IdentityDirectory{};
         d.users.emplace("someone", DirectoryUser{"ldap", {"admin"}});
         d.k3.emplace("a", rec);
         d.role_definitions.clear();
       },
       true},
      {"configuration, all collections empty", [](IdentityDirectory& d) { d = IdentityDirectory{}; d.directory_config = DirectoryConfig{}; }, false},
      {"configuration, defaults, empty K1", [](IdentityDirectory&) {}, true},
      {"bootstrap user without administrators member",
       [](IdentityDirectory& d) { d.users.emplace("usr:bootstrap", default_bootstrap_user()); }, false},
      {"bootstrap user with administrators member",
       [](IdentityDirectory& d) {
         // The bootstrap user and administrators membership count only together. Either alone, in
         // the neighbouring cases, is not pristine.
         d.users.emplace("usr:bootstrap", default_bootstrap_user());
         d.teams = default_teams(true);
       },
       true},
      {"administrators member without bootstrap user", [](IdentityDirectory& d) { d.teams = default_teams(true); }, false},
      {"bootstrap user with other roles",
       [](IdentityDirectory& d) {
         // The bootstrap user's roles must be exactly user, but its provider is not compared, as
         // the next case shows.
         d.users.emplace("usr:bootstrap", DirectoryUser{"local", {"user", "admin"}});
         d.teams = default_teams(true);
       },
       false},
      {"bootstrap user with another provider still pristine",
       [](IdentityDirectory& d) {
         d.users.emplace("usr:bootstrap", DirectoryUser{"ldap", {"user"}});
         d.teams = default_teams(true);
       },
       true},
      {"second user", [](IdentityDirectory& d) { d.users.emplace("usr:alice", default_bootstrap_user()); }, false},
      {"second user beside bootstrap",
       [](IdentityDirectory& d) {
         d.users.emplace("usr:bootstrap", default_bootstrap_user());
         // Any user besides usr:bootstrap, even one equal to the default user, makes the directory
         // non-pristine.
         d.users.emplace("a", default_bootstrap_user());
         d.teams = default_teams(true);
       },
       false},
      {"role not builtin", [](IdentityDirectory& d) { d.role_definitions.at("user").builtin = false; }, false},
      {"extra scope", [](IdentityDirectory& d) { d.role_definitions.at("user").scopes.insert("kg:write"); }, false},
      {"admin permissions reordered",
       [](IdentityDirectory& d) {
         // Permissions are compared as an ordered list, so swapping the first and last grant
         // counts as a change.
         auto& p = d.role_definitions.at("admin").permissions;
         std::swap(p[0], p[2]);
       },
       false},
      {"permission effect changed",
       [](IdentityDirectory& d) { d.role_definitions.at("admin").permissions[1].effect = GrantEffect::Deny; }, false},
      {"permission resource kind changed",
       [](IdentityDirectory& d) { d.role_definitions.at("admin").permissions[0].resource = GrantResource::graph(""); },
       false},
      {"description set", [](IdentityDirectory& d) { d.role_definitions.at("user").description = "u"; }, false},
      {"display name changed", [](IdentityDirectory& d) { d.role_definitions.at("user").display_name = "User"; }, false},
      {"sixth role", [](IdentityDirectory& d) { d.role_definitions.emplace("zz", RoleDefinition{"zz", "zz"}); }, false},
      {"role missing", [](IdentityDirectory& d) { d.role_definitions.erase("user"); }, false},
      {"role key differs from name",
       [](IdentityDirectory& d) {
         // Re-keying the node while its record keeps the name user leaves no entry keyed user, and
         // the directory is refused.
         auto node = d.role_definitions.extract("user");
         node.key() = "user2";
         d.role_definitions.insert(std::move(node));
       },
       false},
      {"team extra flag", [](IdentityDirectory& d) { d.teams.at("schema-approvers").extra_flag = true; }, false},
      {"team provider", [](IdentityDirectory& d) { d.teams.at("schema-approvers").provider = "ldap"; }, false},
      {"team extra role", [](IdentityDirectory& d) { d.teams.at("schema-approvers").roles.insert("admin"); }, false},
      {"team member added", [](IdentityDirectory& d) { d.teams.at("schema-approvers").members.emplace("bob", "local"); }, false},
      {"team missing", [](IdentityDirectory& d) { d.teams.erase("schema-approvers"); }, false},
      {"K3 non-empty", [&](IdentityDirectory& d) { d.k3.emplace("a", rec); }, false},
      {"K5 non-empty", [&](IdentityDirectory& d) { d.k5.emplace("a", rec); }, false},
      {"K9 non-empty", [&](IdentityDirectory& d) { d.k9.emplace("a", rec); }, false},
      {"K12 non-empty", [&](IdentityDirectory& d) { d.k12.emplace("a", rec); }, false},
      {"K16 non-empty", [&](IdentityDirectory& d) { d.k16.emplace("a", rec); }, false},
      {"K2 not compared", [](IdentityDirectory& d) { d.user_index.emplace("mail", "usr:x"); }, true},
      {"K4 not compared", [&](IdentityDirectory& d) { d.k4.emplace("a", rec); }, true},
      {"K17 not compared", [&](IdentityDirectory& d) { d.k17.emplace("a", rec); }, true},
      {"queues, counters and last collection not compared",
       [&](IdentityDirectory& d) {
         // These fields, like the user index and the other maps marked not compared above, may
         // hold anything without changing the result.
         d.first_queue.push_back(rec);
         d.second_queue.push_back(rec);
         d.first_counter = 7;
         d.second_counter = 9;
         d.last_collection.emplace("a", rec);
       },
       true},
      {"configuration content not compared",
       [](IdentityDirectory& d) {
         // Only the presence of a configuration matters; its label and revision are not compared.
         d.directory_config->label = "x";
         d.directory_config->revision = 3;
       },
       true},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's edit from leaking into the next.
    IdentityDirectory d = configured_defaults();
    c.edit(d);
    EXPECT_EQ(directory_is_pristine(d), c.pristine) << c.name;
  }
}

}  // namespace
}  // namespace ov::engine
