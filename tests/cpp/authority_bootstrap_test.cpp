/*
 * Tests the one-time bootstrap that installs the first System identity into an embedded authority.
 * `bootstrap` refuses unless `bootstrap_pending` holds and the identity is a non-blank System
 * identity with no teams or roles. It then inserts the identity and saves policy and identities
 * through the bound store. On any refusal or store failure the identity map is restored,
 * `bootstrapped` stays false and the engine remains pending. `bootstrap_if_idle` also refuses
 * while the authority is shared, and results are nullopt on success or a refusal message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/authority/authority.hpp"

namespace ov::engine {
namespace {

// Refusal texts are compared verbatim, including the ACCESS_DENIED prefix.
const std::string kNotPending = "ACCESS_DENIED: identity bootstrap is not pending";
const std::string kBadIdentity = "ACCESS_DENIED: bootstrap requires a non-empty System identity with no teams or roles";
const std::string kNotIdle = "ACCESS_DENIED: identity bootstrap requires an idle engine";

// A fresh authority has a bound store at version 0. One successful bootstrap saves once, raising
// the version to 1, and the stored record mirrors the in-memory policy and identities with its
// flag set.
TEST(AuthorityBootstrap, FirstCallSucceedsAndSavesTheIdentity) {
  EmbeddedAuthority a;
  EXPECT_TRUE(bootstrap_pending(a));
  EXPECT_EQ(bootstrap(a, system_identity("root")), std::nullopt);
  EXPECT_TRUE(a.bootstrapped);
  EXPECT_FALSE(bootstrap_pending(a));
  ASSERT_EQ(a.identities.size(), 1u);
  EXPECT_EQ(a.identities.at("root"), (EngineIdentity{"root", IdentityRole::system(), {}, {}}));
  EXPECT_TRUE(is_system(a, "root"));

  EXPECT_EQ(a.store->version(), 1u);
  const StoredPolicy stored = a.store->load();
  EXPECT_TRUE(stored.flag);
  EXPECT_EQ(stored.state, a.policy);
  ASSERT_EQ(stored.identities.size(), 1u);
  EXPECT_EQ(stored.identities.at("root"), system_identity("root"));
}

// After one success the engine is no longer pending, so any later call is refused whatever the id.
// Nothing is inserted or saved again.
TEST(AuthorityBootstrap, SecondCallIsRefusedWhateverTheAgentId) {
  for (const char* second : {"root", "other", "", "usr:bootstrap"}) {
    EmbeddedAuthority a;
    ASSERT_EQ(bootstrap(a, system_identity("root")), std::nullopt);
    EXPECT_EQ(bootstrap(a, system_identity(second)), kNotPending) << second;
    EXPECT_EQ(a.identities.size(), 1u);
    EXPECT_EQ(a.store->version(), 1u);
  }
}

// Blank ids are refused, including the whitespace and Unicode space cases listed. So are
// identities that are not System or that carry teams or roles. A refusal saves nothing and leaves
// the engine pending, so a valid call afterwards still succeeds.
TEST(AuthorityBootstrap, BlankOrMalformedIdentityIsRefusedAndStaysPending) {
  struct Case { const char* name; EngineIdentity identity; };
  const std::vector<Case> cases = {
      {"empty", system_identity("")},
      {"spaces", system_identity("   ")},
      {"tabs and line breaks", system_identity("\t\n\r \x0b\x0c")},
      {"no-break space and ideographic space", system_identity("\xc2\xa0\xe3\x80\x80")},
      {"next line, line separator, narrow no-break", system_identity("\xc2\x85\xe2\x80\xa8\xe2\x80\xaf")},
      {"agent role", {"root", IdentityRole::agent(), {}, {}}},
      {"manager role", {"root", IdentityRole::manager({}), {}, {}}},
      {"with teams", {"root", IdentityRole::system(), {"ops"}, {}}},
      {"with roles", {"root", IdentityRole::system(), {}, {"admin"}}},
  };
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    EXPECT_EQ(bootstrap(a, c.identity), kBadIdentity) << c.name;
    EXPECT_TRUE(a.identities.empty()) << c.name;
    EXPECT_FALSE(a.bootstrapped) << c.name;
    EXPECT_EQ(a.store->version(), 0u) << c.name;
    EXPECT_EQ(bootstrap(a, system_identity("root")), std::nullopt) << c.name;
  }
}

// Only fully blank ids are rejected. Ids with surrounding or inner whitespace, a zero width space,
// or bytes that are not UTF-8 are stored exactly as given. is_system then matches only that exact
// string.
TEST(AuthorityBootstrap, AgentIdIsStoredUntrimmed) {
  struct Case { const char* agent_id; };
  const Case cases[] = {{" root "}, {"\troot"}, {"a b"}, {"\xe2\x80\x8b"} /* zero width space is no White_Space */,
                        {"\xff"} /* not UTF-8: not blank */};
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    ASSERT_EQ(bootstrap(a, system_identity(c.agent_id)), std::nullopt) << c.agent_id;
    EXPECT_TRUE(a.identities.contains(c.agent_id));
    EXPECT_TRUE(is_system(a, c.agent_id));
    EXPECT_FALSE(is_system(a, "root"));
  }
}

// Bootstrap stays pending while the authority looks unconfigured. That means no bootstrapped flag,
// no identity other than "usr:bootstrap", a directory equal to the default seed, and roles and
// grants only under the case-sensitive "idm:" prefix. Leases are ignored. Every non-pending row
// must be refused without adding root.
TEST(AuthorityBootstrap, PendingConditions) {
  using Edit = std::function<void(EmbeddedAuthority&)>;
  struct Case { const char* name; Edit edit; bool pending; };
  const std::vector<Case> cases = {
      {"fresh", [](EmbeddedAuthority&) {}, true},
      {"bootstrapped flag", [](EmbeddedAuthority& a) { a.bootstrapped = true; }, false},
      {"only usr:bootstrap identity",
       [](EmbeddedAuthority& a) { a.identities.emplace("usr:bootstrap", EngineIdentity{"usr:bootstrap"}); }, true},
      {"another identity", [](EmbeddedAuthority& a) { a.identities.emplace("alice", EngineIdentity{"alice"}); }, false},
      {"pristine seeded directory", [](EmbeddedAuthority& a) { a.policy.directory = default_identity_directory(); }, true},
      {"configured empty directory",
       [](EmbeddedAuthority& a) { a.policy.directory.directory_config = DirectoryConfig{}; }, false},
      {"idm: role", [](EmbeddedAuthority& a) { a.policy.roles.emplace("idm:x", PolicyRole{"idm:x", {}}); }, true},
      {"role named exactly idm:", [](EmbeddedAuthority& a) { a.policy.roles.emplace("idm:", PolicyRole{"idm:", {}}); }, true},
      {"other role", [](EmbeddedAuthority& a) { a.policy.roles.emplace("admin", PolicyRole{"admin", {}}); }, false},
      {"short role", [](EmbeddedAuthority& a) { a.policy.roles.emplace("idm", PolicyRole{"idm", {}}); }, false},
      {"upper-case prefix", [](EmbeddedAuthority& a) { a.policy.roles.emplace("IDM:x", PolicyRole{"IDM:x", {}}); }, false},
      {"idm: grant",
       [](EmbeddedAuthority& a) {
         a.policy.grants.push_back({"idm:r", GrantResource::all(), GrantAction::Read, GrantEffect::Allow});
       },
       true},
      {"other grant",
       [](EmbeddedAuthority& a) {
         a.policy.grants.push_back({"reader", GrantResource::all(), GrantAction::Read, GrantEffect::Allow});
       },
       false},
      {"leases do not matter",
       [](EmbeddedAuthority& a) { a.policy.elevations.leases.emplace("k", ElevationLease{}); }, true},
  };
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    c.edit(a);
    EXPECT_EQ(bootstrap_pending(a), c.pending) << c.name;
    // Captured so a refused call can be shown to leave the flag as the edit set it.
    const bool was_bootstrapped = a.bootstrapped;
    const auto result = bootstrap(a, system_identity("root"));
    if (c.pending) {
      EXPECT_EQ(result, std::nullopt) << c.name;
    } else {
      EXPECT_EQ(result, kNotPending) << c.name;
      EXPECT_FALSE(a.identities.contains("root")) << c.name;
      EXPECT_EQ(a.bootstrapped, was_bootstrapped) << c.name;
    }
  }
}

// An existing "usr:bootstrap" entry, even one with teams and roles, is overwritten when
// bootstrapping under that id. Under another id it stays beside the new System identity. The
// stored map is ordered by id, so "admin" comes before "usr:bootstrap".
TEST(AuthorityBootstrap, ReplacesUsrBootstrapEntryAndSavesSorted) {
  EmbeddedAuthority a;
  a.identities.emplace("usr:bootstrap", EngineIdentity{"usr:bootstrap", IdentityRole::agent(), {"t"}, {"r"}});
  ASSERT_EQ(bootstrap(a, system_identity("usr:bootstrap")), std::nullopt);
  EXPECT_EQ(a.identities.at("usr:bootstrap"), system_identity("usr:bootstrap"));
  EXPECT_EQ(a.store->load().identities, (IdentityMap{{"usr:bootstrap", system_identity("usr:bootstrap")}}));

  EmbeddedAuthority b;
  b.identities.emplace("usr:bootstrap", EngineIdentity{"usr:bootstrap", IdentityRole::agent(), {}, {}});
  ASSERT_EQ(bootstrap(b, system_identity("admin")), std::nullopt);
  const IdentityMap stored = b.store->load().identities;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored.begin()->first, "admin");
  EXPECT_EQ(stored.rbegin()->first, "usr:bootstrap");
}

// A missing store and a failing save both undo the insert: bootstrapped stays false and any
// replaced entry comes back. The save is made to fail by starting the store at the maximum
// version, so the next save overflows. The store's error text is embedded in the returned message.
TEST(AuthorityBootstrap, StoreFailuresRollBack) {
  struct Case { const char* name; bool unbound; bool preexisting; const char* text; };
  const Case cases[] = {
      {"no store", true, false, "identity/RBAC policy store is not bound"},
      {"no store, replaced entry restored", true, true, "identity/RBAC policy store is not bound"},
      {"save fails", false, false,
       "identity/RBAC policy save failed: rbac persist store error: identity/RBAC state version overflow"},
      {"save fails, replaced entry restored", false, true,
       "identity/RBAC policy save failed: rbac persist store error: identity/RBAC state version overflow"},
  };
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    const EngineIdentity old{"usr:bootstrap", IdentityRole::agent(), {"t"}, {}};
    if (c.preexisting) a.identities.emplace(old.agent_id, old);
    if (c.unbound) a.store.reset();
    else a.store = std::make_shared<InMemoryPolicyStore>(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(bootstrap(a, system_identity("usr:bootstrap")), c.text) << c.name;
    EXPECT_FALSE(a.bootstrapped) << c.name;
    if (c.preexisting) {
      ASSERT_EQ(a.identities.size(), 1u) << c.name;
      EXPECT_EQ(a.identities.at("usr:bootstrap"), old) << c.name;
    } else {
      EXPECT_TRUE(a.identities.empty()) << c.name;
    }
    EXPECT_TRUE(bootstrap_pending(a)) << c.name;
    // Once a working store is bound the engine can still be bootstrapped.
    a.store = std::make_shared<InMemoryPolicyStore>();
    EXPECT_EQ(bootstrap(a, system_identity("usr:bootstrap")), std::nullopt) << c.name;
  }
}

// bootstrap_if_idle refuses a null authority and one that another shared_ptr also owns. With a
// single owner it builds a System identity from the id and validates it as bootstrap does, and a
// second success is refused as not pending.
TEST(AuthorityBootstrap, SharedAuthorityIsNotIdle) {
  auto authority = std::make_shared<EmbeddedAuthority>();
  {
    const auto handle = authority;  // a live domain handle shares the authority
    EXPECT_EQ(bootstrap_if_idle(authority, "root"), kNotIdle);
    EXPECT_FALSE(authority->bootstrapped);
  }
  EXPECT_EQ(bootstrap_if_idle(nullptr, "root"), kNotIdle);
  EXPECT_EQ(bootstrap_if_idle(authority, " "), kBadIdentity);
  EXPECT_EQ(bootstrap_if_idle(authority, "root"), std::nullopt);
  EXPECT_TRUE(is_system(*authority, "root"));
  EXPECT_EQ(bootstrap_if_idle(authority, "root"), kNotPending);
}

// Bootstrap changes only identities and the flag; existing "idm:" roles and grants are kept and
// saved unchanged.
TEST(AuthorityBootstrap, PolicyStateIsNotChanged) {
  EmbeddedAuthority a;
  a.policy.roles.emplace("idm:r", PolicyRole{"idm:r", {"idm:p"}});
  a.policy.grants.push_back({"idm:r", GrantResource::graph("g"), GrantAction::Read, GrantEffect::Allow});
  const PolicyState before = a.policy;
  ASSERT_EQ(bootstrap(a, system_identity("root")), std::nullopt);
  EXPECT_EQ(a.policy, before);
  EXPECT_EQ(a.store->load().state, before);
}

}  // namespace
}  // namespace ov::engine
