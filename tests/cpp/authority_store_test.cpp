/*
 * Checks InMemoryPolicyStore and the starting state of EmbeddedAuthority. Each save raises a
 * version counter and stores the state, identities and flag; load returns separate copies. A save
 * that would move the version past the uint64 maximum fails with a Backend error and leaves
 * everything stored untouched. RbacPersistError::message puts a prefix chosen by kind in front of
 * the payload. sample_state and sample_identities build fixtures that touch roles, grants, a
 * lease, next_seq, a directory user and both identity role shapes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/authority/authority.hpp"

namespace ov::engine {
namespace {

// Fills roles, grants, a lease, next_seq and the directory, so the equality checks after load
// cover each of these parts. Each call builds a fresh value, so it can also serve as the expected
// result.
PolicyState sample_state() {
  PolicyState s;
  s.roles.emplace("idm:reader", PolicyRole{"idm:reader", {"idm:base"}});
  s.grants.push_back({"idm:reader", GrantResource::graph("g"), GrantAction::Read, GrantEffect::Allow});
  ElevationLease lease;
  lease.elevation_id = "el-1";
  lease.grantee = "alice";
  lease.status = LeaseStatus::Active;
  lease.hard_expires_at_ms = 99;
  s.elevations.leases.emplace("k", lease);
  s.elevations.next_seq = 4;
  s.directory.users.emplace("usr:x", DirectoryUser{"local", {"user"}});
  return s;
}

IdentityMap sample_identities() {
  IdentityMap m;
  m.emplace("sys", EngineIdentity{"sys", IdentityRole::system(), {}, {}});
  m.emplace("boss", EngineIdentity{"boss", IdentityRole::manager({"alice"}), {"t"}, {"r"}});
  return m;
}

// A fresh authority owns a store at version 0 whose load gives an empty state, no identities and a
// false flag.
TEST(AuthorityState, FreshAuthorityIsEmptyAndUnbootstrapped) {
  const EmbeddedAuthority a;
  EXPECT_TRUE(a.policy.roles.empty());
  EXPECT_TRUE(a.policy.grants.empty());
  EXPECT_TRUE(a.policy.elevations.leases.empty());
  EXPECT_TRUE(a.policy.elevations.audit.empty());
  EXPECT_EQ(a.policy.elevations.next_seq, 0u);
  EXPECT_FALSE(a.policy.directory.directory_config.has_value());
  EXPECT_TRUE(a.identities.empty());
  EXPECT_FALSE(a.bootstrapped);
  ASSERT_NE(a.store, nullptr);
  EXPECT_EQ(a.store->version(), 0u);
  const StoredPolicy stored = a.store->load();
  EXPECT_EQ(stored.state, PolicyState{});
  EXPECT_TRUE(stored.identities.empty());
  EXPECT_FALSE(stored.flag);
}

TEST(AuthorityStore, SaveCountsVersionsAndLoadReturnsWhatWasSaved) {
  InMemoryPolicyStore store;
  const PolicyState state = sample_state();
  const IdentityMap ids = sample_identities();
  struct Step { bool flag; std::uint64_t version_after; };
  // The version rises by one on every save whatever the flag, and load always reports the flag
  // from the last save.
  const Step steps[] = {{true, 1}, {false, 2}, {true, 3}};
  for (const Step& s : steps) {
    ASSERT_FALSE(store.save(state, ids, s.flag).has_value());
    EXPECT_EQ(store.version(), s.version_after);
    const StoredPolicy loaded = store.load();
    EXPECT_EQ(loaded.state, state);
    EXPECT_EQ(loaded.identities, ids);
    EXPECT_EQ(loaded.flag, s.flag);
  }
}

TEST(AuthorityStore, SaveAtLastVersionFailsAndChangesNothing) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // The constructor argument sets the starting version, so exactly one save succeeds and reaches
  // the maximum.
  InMemoryPolicyStore store(kMax - 1);
  ASSERT_FALSE(store.save(sample_state(), sample_identities(), true).has_value());
  EXPECT_EQ(store.version(), kMax);

  // This save would need version max + 1, so it must return an error instead of wrapping to 0.
  const auto failure = store.save(PolicyState{}, IdentityMap{}, false);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, RbacPersistError::Kind::Backend);
  EXPECT_EQ(failure->payload, "identity/RBAC state version overflow");
  EXPECT_EQ(failure->message(), "rbac persist store error: identity/RBAC state version overflow");
  // The version and the data from the earlier successful save are unchanged after the failure.
  EXPECT_EQ(store.version(), kMax);
  const StoredPolicy loaded = store.load();
  EXPECT_EQ(loaded.state, sample_state());
  EXPECT_EQ(loaded.identities, sample_identities());
  EXPECT_TRUE(loaded.flag);
}

// Changing the caller's originals after save, or a loaded copy after load, must not reach the
// store's own data.
TEST(AuthorityStore, LoadAndSaveWorkOnCopies) {
  InMemoryPolicyStore store;
  PolicyState state = sample_state();
  IdentityMap ids = sample_identities();
  ASSERT_FALSE(store.save(state, ids, true).has_value());
  state.grants.clear();
  ids.clear();
  StoredPolicy first = store.load();
  EXPECT_EQ(first.state.grants.size(), 1u);
  EXPECT_EQ(first.identities.size(), 2u);
  first.state.roles.clear();
  first.identities.erase("sys");
  const StoredPolicy second = store.load();
  EXPECT_EQ(second.state, sample_state());
  EXPECT_EQ(second.identities, sample_identities());
}

// Both reserved calls answer empty or false even after a save, and neither raises the version.
TEST(AuthorityStore, ReservedOperationsAnswerEmpty) {
  InMemoryPolicyStore store;
  ASSERT_FALSE(store.save(sample_state(), sample_identities(), true).has_value());
  EXPECT_TRUE(store.reserved_query().empty());
  EXPECT_FALSE(store.reserved_flag());
  EXPECT_EQ(store.version(), 1u);
}

TEST(AuthorityStore, PersistErrorMessages) {
  using K = RbacPersistError::Kind;
  struct Case { K kind; const char* payload; const char* message; };
  const Case cases[] = {
      {K::Io, "disk gone", "rbac persist io error: disk gone"},
      {K::Serialization, "bad token", "rbac persist json error: bad token"},
      {K::Backend, "x", "rbac persist store error: x"},
      {K::CurrentState, "stale", "rbac persist current-state error: stale"},
      {K::Io, "", "rbac persist io error: "},
  };
  // The message is the prefix for the kind, then ": ", then the payload; an empty payload leaves
  // the trailing ": ".
  for (const Case& c : cases) EXPECT_EQ((RbacPersistError{c.kind, c.payload}.message()), c.message) << c.payload;
}

}  // namespace
}  // namespace ov::engine
