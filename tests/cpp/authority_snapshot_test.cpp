/*
 * Checks the exact JSON text that policy_snapshot_json and identity_snapshot_json produce, and the
 * tagged SHA-256 digests that snapshot_digest_hex derives from that text, so any change to key
 * order, field spelling or escaping fails here. Map-backed collections are expected in sorted key
 * order, while vectors keep insertion order. The elevations block appears only when a lease or an
 * audit entry exists, and the directory never appears. InMemoryPolicyStore::snapshot is expected
 * to carry the version, the policy state, the identity map and both digests, each digest equal to
 * what the free functions compute from the same data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/authority/authority.hpp"
#include "msgpack/digest.hpp"

namespace ov::engine {
namespace {

// Independently computed: SHA-256 of the tag, a zero byte and the JSON text.
constexpr const char* kEmptyPolicyDigest = "c9b69c8983fe249f27764adf0d4545f1a4ad36ebd0c62b4be5b37d2f4ba7dbe1";
// Digest of the empty identity text "{}" under the identity tag; DigestsFollowContent recomputes
// it directly from that text.
constexpr const char* kEmptyIdentityDigest = "e963b7a691e757eb0a846a9d2511409d1ea0a17e791ddaa09817d77edb981ac6";
// Digest of the one-entry identity text that bootstrap with system identity "sys" leaves behind;
// the exact text is asserted in BootstrappedAuthoritySnapshotsItsIdentity.
constexpr const char* kRootIdentityDigest = "839c56602c62c496b68fef43103d003d169d85b8bc7e5aa5c8e3c75dfbdfb476";

// A default-constructed store reports version 0, an empty state, no identities and the digests of
// the two empty texts.
TEST(AuthoritySnapshot, EmptyStore) {
  EXPECT_EQ(policy_snapshot_json(PolicyState{}), R"({"roles":{},"grants":[]})");
  EXPECT_EQ(identity_snapshot_json(IdentityMap{}), "{}");
  const InMemoryPolicyStore store;
  const PolicySnapshot snap = store.snapshot();
  EXPECT_EQ(snap.policy_digest, kEmptyPolicyDigest);
  EXPECT_EQ(snap.identity_digest, kEmptyIdentityDigest);
  EXPECT_EQ(snap.version, 0u);
  EXPECT_EQ(snap.state, PolicyState{});
  EXPECT_TRUE(snap.identities.empty());

  // The frame is rebuilt by hand as tag bytes, one NUL separator, then the JSON, and hashed with
  // ov::mp::sha256, so the constant is checked against a path that does not go through the
  // snapshot code.
  std::string framed(kPolicySnapshotTag);
  framed.push_back('\0');
  framed += R"({"roles":{},"grants":[]})";
  EXPECT_EQ(ov::mp::hex_lower(ov::mp::sha256(framed)), kEmptyPolicyDigest);
  // The tag lengths are pinned because the tag is part of every hashed frame; any change to the
  // tag text changes every digest.
  EXPECT_EQ(kPolicySnapshotTag.size(), 26u);
  EXPECT_EQ(kIdentitySnapshotTag.size(), 28u);
}

// bootstrap returns nullopt on success. Afterwards the version is 1, and the policy state is still
// empty, so its digest equals the empty-policy digest while the identity digest does not.
TEST(AuthoritySnapshot, BootstrappedAuthoritySnapshotsItsIdentity) {
  EmbeddedAuthority a;
  ASSERT_EQ(bootstrap(a, system_identity("sys")), std::nullopt);
  const PolicySnapshot snap = a.store->snapshot();
  EXPECT_EQ(snap.version, 1u);
  EXPECT_EQ(snap.policy_digest, kEmptyPolicyDigest);
  EXPECT_EQ(snap.identity_digest, kRootIdentityDigest);
  EXPECT_EQ(identity_snapshot_json(snap.identities), R"({"sys":{"agent_id":"sys","role":"System","teams":[],"roles":[]}})");
}

// Each case pairs a hand-built state with its full expected text; the name is streamed into the
// failure message to show which case broke.
TEST(AuthoritySnapshot, PolicyJsonShapes) {
  struct Case { const char* name; PolicyState state; const char* json; };
  std::vector<Case> cases;
  {
    PolicyState s;
    // "b" is inserted before "a", yet the text lists "a" first, so roles come out sorted by name.
    // The parents "z","a" keep their vector order.
    s.roles.emplace("b", PolicyRole{"b", {"z", "a"}});
    s.roles.emplace("a", PolicyRole{"a", {}});
    cases.push_back({"roles sorted by name, parents in order", s,
                     R"({"roles":{"a":{"name":"a","parents":[]},"b":{"name":"b","parents":["z","a"]}},"grants":[]})"});
  }
  {
    PolicyState s;
    // GrantResource::all() is written as the bare string "All". pattern, label and graph are
    // written as a one-key object named after the kind. Action and effect names are capitalised.
    s.grants = {{"r", GrantResource::all(), GrantAction::Read, GrantEffect::Allow},
                {"r", GrantResource::pattern("s*"), GrantAction::Write, GrantEffect::Deny},
                {"q", GrantResource::label("L"), GrantAction::Admin, GrantEffect::Allow},
                {"q", GrantResource::graph("g"), GrantAction::Read, GrantEffect::Deny}};
    cases.push_back({"grants of every resource kind, action and effect", s,
                     R"({"roles":{},"grants":[{"role":"r","resource":"All","action":"Read","effect":"Allow"},)"
                     R"({"role":"r","resource":{"Pattern":"s*"},"action":"Write","effect":"Deny"},)"
                     R"({"role":"q","resource":{"Label":"L"},"action":"Admin","effect":"Allow"},)"
                     R"({"role":"q","resource":{"Graph":"g"},"action":"Read","effect":"Deny"}]})"});
  }
  {
    PolicyState s;
    // Audit fields are positional here: seq, at_ms, event, elevation_id, actor, revision, prev,
    // chain. The event name is written in lower case, unlike grant actions.
    s.elevations.audit.push_back({1, 2, AuditEvent::Approved, "el", "bob", 3, "p", "c"});
    s.elevations.next_seq = 2;
    // A non-empty audit list alone brings in the whole elevations block, including an empty
    // "leases" object and next_seq.
    cases.push_back({"audit only: empty leases written", s,
                     R"({"roles":{},"grants":[],"elevations":{"leases":{},"audit":[{"seq":1,"at_ms":2,"event":"approved",)"
                     R"("elevation_id":"el","actor":"bob","revision":3,"prev":"p","chain":"c"}],"next_seq":2}})"});
  }
  {
    PolicyState s;
    ElevationLease l;
    l.elevation_id = "el";
    l.kind = "break-glass";
    l.grantee = "alice";
    l.requester_parties = {"alice"};
    l.approver_parties = {"bob", "carol"};
    l.scopes = {{"g", LeaseAction::Read}, {"g", LeaseAction::Write}};
    l.span_ms = 60000;
    l.justification = "incident";
    l.status = LeaseStatus::Active;
    l.requested_at_ms = 10;
    l.approved_at_ms = 11;
    l.hard_expires_at_ms = std::nullopt;
    l.ended_at_ms = std::nullopt;
    l.request_digest = "d";
    // The largest uint64 value must appear as its full decimal digits, with no floating-point
    // rounding.
    l.revision = 18446744073709551615ull;
    s.elevations.leases.emplace("k2", l);
    // A default lease writes empty strings, zero numbers, empty arrays and null for each optional
    // timestamp, including approved_at_ms.
    ElevationLease m;
    m.status = LeaseStatus::Revoked;
    // "k2" is inserted before "k1", and the expected text writes "k1" first.
    s.elevations.leases.emplace("k1", m);
    s.elevations.next_seq = 0;
    cases.push_back({"leases only: empty audit written, keys in order", s,
                     R"({"roles":{},"grants":[],"elevations":{"leases":{)"
                     R"("k1":{"elevation_id":"","kind":"","grantee":"","requester_parties":[],"approver_parties":[],)"
                     R"("scopes":[],"span_ms":0,"justification":"","status":"revoked","requested_at_ms":0,)"
                     R"("approved_at_ms":null,"hard_expires_at_ms":null,"ended_at_ms":null,"request_digest":"","revision":0},)"
                     R"("k2":{"elevation_id":"el","kind":"break-glass","grantee":"alice","requester_parties":["alice"],)"
                     R"("approver_parties":["bob","carol"],"scopes":[{"graph":"g","action":"read"},{"graph":"g","action":"write"}],)"
                     R"("span_ms":60000,"justification":"incident","status":"active","requested_at_ms":10,)"
                     R"("approved_at_ms":11,"hard_expires_at_ms":null,"ended_at_ms":null,"request_digest":"d",)"
                     R"("revision":18446744073709551615}},"audit":[],"next_seq":0}})"});
  }
  {
    PolicyState s;
    s.elevations.next_seq = 9;  // without a lease or an audit entry nothing is written
    s.directory = default_identity_directory();  // the directory is not part of the text
    cases.push_back({"next_seq alone is not written", s, R"({"roles":{},"grants":[]})"});
  }
  // Each expected text must match byte for byte, not just as equivalent JSON.
  for (const Case& c : cases) EXPECT_EQ(policy_snapshot_json(c.state), c.json) << c.name;
}

// Each status and event name is written in lower case. find() is used so the rest of the lease and
// audit text does not need spelling out.
TEST(AuthoritySnapshot, StatusAndEventNames) {
  struct Case { LeaseStatus status; const char* status_name; AuditEvent event; const char* event_name; };
  const Case cases[] = {{LeaseStatus::Requested, "requested", AuditEvent::Requested, "requested"},
                        {LeaseStatus::Active, "active", AuditEvent::Approved, "approved"},
                        {LeaseStatus::Revoked, "revoked", AuditEvent::Revoked, "revoked"},
                        {LeaseStatus::Expired, "expired", AuditEvent::Expired, "expired"}};
  for (const Case& c : cases) {
    PolicyState s;
    ElevationLease l;
    l.status = c.status;
    s.elevations.leases.emplace("k", l);
    // An all-default audit entry except for the event, which is enough to make the "event" field
    // appear.
    s.elevations.audit.push_back({0, 0, c.event, "", "", 0, "", ""});
    const std::string json = policy_snapshot_json(s);
    EXPECT_NE(json.find(std::string("\"status\":\"") + c.status_name + "\""), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"event\":\"") + c.event_name + "\""), std::string::npos) << json;
  }
}

// Identity keys sort bytewise, so "S" comes before "a". System and Agent roles are bare strings, a
// Manager is a nested object whose subordinates keep their given order, and teams and roles also
// keep insertion order.
TEST(AuthoritySnapshot, IdentityJsonShapes) {
  IdentityMap ids;
  ids.emplace("m", EngineIdentity{"m", IdentityRole::manager({}), {}, {}});
  ids.emplace("b", EngineIdentity{"b", IdentityRole::manager({"x", "a"}), {"t1"}, {"r2", "r1"}});
  ids.emplace("a", EngineIdentity{"a", IdentityRole::agent(), {"t"}, {}});
  ids.emplace("S", EngineIdentity{"S", IdentityRole::system(), {}, {}});
  EXPECT_EQ(identity_snapshot_json(ids),
            R"({"S":{"agent_id":"S","role":"System","teams":[],"roles":[]},)"
            R"("a":{"agent_id":"a","role":"Agent","teams":["t"],"roles":[]},)"
            R"("b":{"agent_id":"b","role":{"Manager":{"subordinates":["x","a"]}},"teams":["t1"],"roles":["r2","r1"]},)"
            R"("m":{"agent_id":"m","role":{"Manager":{"subordinates":[]}},"teams":[],"roles":[]}})");
}

TEST(AuthoritySnapshot, StringEscaping) {
  // The NUL case builds its std::string with an explicit length of 2, because a string literal
  // would end at the NUL.
  struct Case { const char* name; std::string text; std::string json; };
  const std::vector<Case> cases = {
      {"quote, backslash, tab", "a\"b\\c\td", R"("a\"b\\c\td")"},
      {"control escapes", "\b\f\n\r", R"("\b\f\n\r")"},
      {"byte 0x01", "\x01", R"("\u0001")"},
      {"byte 0x1f and NUL", std::string("\x1f\0", 2), R"("\u001f\u0000")"},
      {"byte 0x0b", "\x0b", R"("\u000b")"},
      {"0x7f copied", "\x7f", "\"\x7f\""},
      {"non-ASCII copied", "\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
      {"slash not escaped", "a/b", R"("a/b")"},
  };
  for (const Case& c : cases) {
    PolicyState s;
    // The same text serves as the map key and as the name field, so both must be escaped
    // identically.
    s.roles.emplace(c.text, PolicyRole{c.text, {}});
    EXPECT_EQ(policy_snapshot_json(s), R"({"roles":{)" + c.json + R"(:{"name":)" + c.json + R"(,"parents":[]}},"grants":[]})")
        << c.name;
  }
}

// Digests must depend only on the written text: equal text gives equal digests, and any
// order-sensitive change gives a different one.
TEST(AuthoritySnapshot, DigestsFollowContent) {
  const auto digest = [](const PolicyState& s) { return snapshot_digest_hex(kPolicySnapshotTag, policy_snapshot_json(s)); };
  PolicyState base;
  // Eight roles with two parents each, so that insertion order has a real chance to differ from
  // sorted order.
  for (const char* r : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"})
    base.roles.emplace(r, PolicyRole{r, {"p1", "p2"}});
  base.grants = {{"alpha", GrantResource::all(), GrantAction::Read, GrantEffect::Allow},
                 {"beta", GrantResource::graph("g"), GrantAction::Write, GrantEffect::Deny}};

  // Same roles inserted in the opposite order, into maps with their own hash keys.
  PolicyState reversed;
  for (const char* r : {"theta", "eta", "zeta", "epsilon", "delta", "gamma", "beta", "alpha"})
    reversed.roles.emplace(r, PolicyRole{r, {"p1", "p2"}});
  reversed.grants = base.grants;
  // The text is identical despite the reversed insertion, so the digests below must match too.
  EXPECT_EQ(policy_snapshot_json(reversed), policy_snapshot_json(base));
  EXPECT_EQ(digest(reversed), digest(base));
  EXPECT_EQ(digest(base), digest(base));

  PolicyState grants_swapped = base;
  // Swapping the two grants changes the digest, so grant order is significant.
  std::swap(grants_swapped.grants[0], grants_swapped.grants[1]);
  PolicyState parents_swapped = base;
  // Swapping one role's parents also changes the digest, since parents are written in vector
  // order.
  std::swap(parents_swapped.roles.at("gamma").parents[0], parents_swapped.roles.at("gamma").parents[1]);
  PolicyState with_audit = base;
  // A single default audit entry adds the elevations block to the text, which changes the digest.
  with_audit.elevations.audit.push_back({});
  for (const PolicyState* changed : {&grants_swapped, &parents_swapped, &with_audit})
    EXPECT_NE(digest(*changed), digest(base));

  // The identity digest uses its own tag.
  EXPECT_NE(snapshot_digest_hex(kIdentitySnapshotTag, "{}"), snapshot_digest_hex(kPolicySnapshotTag, "{}"));
  // The identity constant equals the identity tag applied to "{}", matching what EmptyStore
  // expects from an empty map.
  EXPECT_EQ(snapshot_digest_hex(kIdentitySnapshotTag, "{}"), kEmptyIdentityDigest);
}

// Each successful save raises the version by one (1, 2, 3), and the snapshot taken after it must
// reflect the saved data and fresh digests.
TEST(AuthoritySnapshot, StoreSnapshotCarriesVersionAndCopies) {
  InMemoryPolicyStore store;
  PolicyState s;
  s.grants.push_back({"r", GrantResource::all(), GrantAction::Read, GrantEffect::Allow});
  IdentityMap ids{{"a", EngineIdentity{"a", IdentityRole::agent(), {}, {}}}};
  for (std::uint64_t n = 1; n <= 3; ++n) {
    ASSERT_FALSE(store.save(s, ids, true).has_value());
    const PolicySnapshot snap = store.snapshot();
    EXPECT_EQ(snap.version, n);
    EXPECT_EQ(snap.state, s);
    EXPECT_EQ(snap.identities, ids);
    EXPECT_EQ(snap.policy_digest, snapshot_digest_hex(kPolicySnapshotTag, policy_snapshot_json(s)));
    EXPECT_EQ(snap.identity_digest, snapshot_digest_hex(kIdentitySnapshotTag, identity_snapshot_json(ids)));
    // 64 lower-case hex characters correspond to the 32-byte SHA-256 output.
    EXPECT_EQ(snap.policy_digest.size(), 64u);
  }
}

}  // namespace
}  // namespace ov::engine
