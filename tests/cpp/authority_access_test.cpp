/*
 * Exercises graph access decisions of an embedded authority. Identities go into `identities`, and
 * roles, grants and leases go into `policy`. Each test then asks `decide_graph_access` or
 * `decide_graph_access_outcome` for a verdict on one principal, graph and action at a given time.
 * The cases pin the resolution rules: unknown principals are denied, a System identity is allowed
 * whatever the grants say, the most specific matching grant wins and Deny wins ties, roles inherit
 * through their parents, and an elevation lease counts only when no grant matched. Pattern
 * matching, action coverage, lease lookup and clock conversion are also checked directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "engine/authority/authority.hpp"

namespace ov::engine {
namespace {

using A = AccessAction;
using D = AccessDecision;
using E = GrantEffect;

// Fixed request time used by every decision unless a case overrides it; lease expiries are written
// relative to it, so results never depend on the real clock.
constexpr std::uint64_t kNow = 1'000'000;

// Binds one role to a resource, action and effect. The tests give alice only role "r", so grants
// for any other role show that grants are filtered by role.
PolicyGrant grant(std::string role, GrantResource r, A action, E effect) {
  return PolicyGrant{std::move(role), std::move(r), action, effect};
}

// Returns the full outcome so tests can compare both the verdict and the elevation id that
// produced it; `now` defaults to kNow.
AccessOutcome decide(const EmbeddedAuthority& a, std::string_view principal, std::string_view graph, A action,
                     std::uint64_t now = kNow) {
  return decide_graph_access_outcome(a, AccessRequest{principal, graph, now, action});
}

// Registers an agent identity keyed by its id; emplace would keep an existing entry, which is why
// every case builds a fresh authority.
void add_agent(EmbeddedAuthority& a, const std::string& id, std::vector<std::string> roles,
               std::vector<std::string> teams = {}) {
  a.identities.emplace(id, EngineIdentity{id, IdentityRole::agent(), std::move(teams), std::move(roles)});
}

// With no identities at all, even a Read allow on every graph and System-looking names such as
// "root" are denied, so nobody counts as privileged before bootstrap.
TEST(AuthorityAccess, NoIdentitiesDeniesEveryPrincipalAndAction) {
  EmbeddedAuthority a;
  a.policy.grants.push_back(grant("r", GrantResource::all(), A::Read, E::Allow));
  // Every action is tried with every principal, including the empty id.
  for (A action : {A::Read, A::Write, A::Admin})
    for (const char* p : {"", "root", "usr:bootstrap"}) EXPECT_EQ(decide_graph_access(a, {p, "g", kNow, action}), D::Deny);
}

// Principal lookup uses the exact string: a different case, a trailing space or an empty id all
// miss alice and are denied despite the matching grant.
TEST(AuthorityAccess, UnknownPrincipalIsDeniedEvenWithGrants) {
  EmbeddedAuthority a;
  add_agent(a, "alice", {"r"});
  a.policy.grants.push_back(grant("r", GrantResource::all(), A::Read, E::Allow));
  EXPECT_EQ(decide(a, "alice", "g", A::Read).decision, D::Allow);
  for (const char* p : {"bob", "Alice", "alice ", ""}) EXPECT_EQ(decide(a, p, "g", A::Read).decision, D::Deny) << p;
}

// After root is bootstrapped as System, even a Deny on all graphs does not bind it. Every action
// on every graph name, including empty and wildcard-looking ones, yields Allow with no elevation
// id.
TEST(AuthorityAccess, SystemIsAllowedEverywhereForEveryAction) {
  EmbeddedAuthority a;
  ASSERT_EQ(bootstrap(a, system_identity("root")), std::nullopt);
  a.policy.grants.push_back(grant("r", GrantResource::all(), A::Read, E::Deny));  // grants do not bind System
  for (A action : {A::Read, A::Write, A::Admin})
    for (const char* g : {"", "__commons__", "sales", "x*y"})
      EXPECT_EQ(decide(a, "root", g, action), (AccessOutcome{D::Allow, {}})) << g;
  // System status belongs to the exact id; a case variant is an unknown principal.
  EXPECT_EQ(decide(a, "ROOT", "g", A::Read).decision, D::Deny);
}

// One row of a table-driven decision test; its name and graph are printed on failure.
struct DecisionCase {
  const char* name;
  std::vector<PolicyGrant> grants;
  const char* graph;
  A action;
  D expected;
};

// Each case gets a fresh authority where alice holds only role "r", so grants never leak between
// rows.
void run_decisions(const std::vector<DecisionCase>& cases) {
  for (const DecisionCase& c : cases) {
    EmbeddedAuthority a;
    add_agent(a, "alice", {"r"});
    a.policy.grants = c.grants;
    EXPECT_EQ(decide(a, "alice", c.graph, c.action).decision, c.expected) << c.name << " on " << c.graph;
  }
}

// Specificity as these rows fix it: a graph grant beats any pattern, even "*", and a pattern beats
// all. Two patterns that both match tie, and Deny wins whatever their order, so "sales*" allow and
// "*eu" deny deny "sales-eu". Label grants never apply to a plain graph request, not even to deny
// it.
TEST(AuthorityAccess, NarrowestGrantWinsAndDenyWinsTies) {
  const auto P = GrantResource::pattern;
  const auto G = GrantResource::graph;
  const auto L = GrantResource::label;
  // All is a ready resource value; P, G and L are factories taking the pattern, graph name or
  // label text.
  const auto All = GrantResource::all();
  run_decisions({
      {"allow sales*, deny sales-eu", {grant("r", P("sales*"), A::Read, E::Allow), grant("r", G("sales-eu"), A::Read, E::Deny)}, "sales-eu", A::Read, D::Deny},
      {"allow sales*, deny sales-eu", {grant("r", P("sales*"), A::Read, E::Allow), grant("r", G("sales-eu"), A::Read, E::Deny)}, "sales-us", A::Read, D::Allow},
      {"deny *eu, allow sales*", {grant("r", P("*eu"), A::Read, E::Deny), grant("r", P("sales*"), A::Read, E::Allow)}, "sales-eu", A::Read, D::Deny},
      {"allow sales*, deny *eu (order)", {grant("r", P("sales*"), A::Read, E::Allow), grant("r", P("*eu"), A::Read, E::Deny)}, "sales-eu", A::Read, D::Deny},
      {"deny all, allow sales*", {grant("r", All, A::Read, E::Deny), grant("r", P("sales*"), A::Read, E::Allow)}, "sales-eu", A::Read, D::Allow},
      {"allow sales*, deny all (order)", {grant("r", P("sales*"), A::Read, E::Allow), grant("r", All, A::Read, E::Deny)}, "sales-eu", A::Read, D::Allow},
      {"deny all, allow sales*", {grant("r", All, A::Read, E::Deny), grant("r", P("sales*"), A::Read, E::Allow)}, "hr", A::Read, D::Deny},
      {"deny graph beats allow pattern", {grant("r", G("g"), A::Read, E::Deny), grant("r", P("*"), A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"allow graph beats deny pattern", {grant("r", P("*"), A::Read, E::Deny), grant("r", G("g"), A::Read, E::Allow)}, "g", A::Read, D::Allow},
      {"allow then deny on graph", {grant("r", G("g"), A::Read, E::Allow), grant("r", G("g"), A::Read, E::Deny)}, "g", A::Read, D::Deny},
      {"deny then allow on graph", {grant("r", G("g"), A::Read, E::Deny), grant("r", G("g"), A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"two allows", {grant("r", All, A::Read, E::Allow), grant("r", All, A::Read, E::Allow)}, "g", A::Read, D::Allow},
      {"label grant never matches a graph read", {grant("r", L("g"), A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"label deny is ignored", {grant("r", L("g"), A::Read, E::Deny), grant("r", All, A::Read, E::Allow)}, "g", A::Read, D::Allow},
      {"graph grant on another graph", {grant("r", G("h"), A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"graph name is exact bytes", {grant("r", G("G"), A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"grant of another role", {grant("other", All, A::Read, E::Allow)}, "g", A::Read, D::Deny},
      {"deny of another role is ignored", {grant("other", G("g"), A::Read, E::Deny), grant("r", All, A::Read, E::Allow)}, "g", A::Read, D::Allow},
      {"no grants", {}, "g", A::Read, D::Deny},
  });
}

// Coverage is not a simple ladder: Read is covered only by Read, Write by Write or Admin, and
// Admin only by Admin. Once several grants cover the request, specificity still decides first, and
// Deny wins ties. For example, an Admin deny on all ties with a Write allow on all and denies the
// write.
TEST(AuthorityAccess, ActionsCoverAsDecided) {
  const auto All = GrantResource::all();
  const auto G = GrantResource::graph;
  run_decisions({
      {"write grant never allows a read", {grant("r", All, A::Write, E::Allow)}, "g", A::Read, D::Deny},
      {"admin grant does not allow a read", {grant("r", All, A::Admin, E::Allow)}, "g", A::Read, D::Deny},
      {"read grant allows a read", {grant("r", All, A::Read, E::Allow)}, "g", A::Read, D::Allow},
      {"read grant never allows a write", {grant("r", All, A::Read, E::Allow)}, "g", A::Write, D::Deny},
      {"write grant allows a write", {grant("r", All, A::Write, E::Allow)}, "g", A::Write, D::Allow},
      {"admin grant allows a write", {grant("r", All, A::Admin, E::Allow)}, "g", A::Write, D::Allow},
      {"admin grant allows admin", {grant("r", All, A::Admin, E::Allow)}, "g", A::Admin, D::Allow},
      {"write grant does not allow admin", {grant("r", All, A::Write, E::Allow)}, "g", A::Admin, D::Deny},
      {"read grant does not allow admin", {grant("r", All, A::Read, E::Allow)}, "g", A::Admin, D::Deny},
      {"graph write deny beats all admin allow", {grant("r", All, A::Admin, E::Allow), grant("r", G("g"), A::Write, E::Deny)}, "g", A::Write, D::Deny},
      {"graph admin deny beats all write allow", {grant("r", All, A::Write, E::Allow), grant("r", G("g"), A::Admin, E::Deny)}, "g", A::Write, D::Deny},
      {"admin deny ties with write allow", {grant("r", All, A::Write, E::Allow), grant("r", All, A::Admin, E::Deny)}, "g", A::Write, D::Deny},
      {"graph write allow beats all admin deny", {grant("r", All, A::Admin, E::Deny), grant("r", G("g"), A::Write, E::Allow)}, "g", A::Write, D::Allow},
      {"write deny does not touch a read", {grant("r", All, A::Read, E::Allow), grant("r", G("g"), A::Write, E::Deny)}, "g", A::Read, D::Allow},
      {"read deny does not touch a write", {grant("r", All, A::Write, E::Allow), grant("r", G("g"), A::Read, E::Deny)}, "g", A::Write, D::Allow},
      {"admin deny does not touch a read", {grant("r", All, A::Read, E::Allow), grant("r", G("g"), A::Admin, E::Deny)}, "g", A::Read, D::Allow},
  });
  // Full 3x3 table for grant_action_covers, the rule the decision rows above depend on.
  struct Cover { A granted; A requested; bool covers; };
  const Cover covers[] = {
      {A::Read, A::Read, true},   {A::Read, A::Write, false},  {A::Read, A::Admin, false},
      {A::Write, A::Read, false}, {A::Write, A::Write, true},  {A::Write, A::Admin, false},
      {A::Admin, A::Read, false}, {A::Admin, A::Write, true},  {A::Admin, A::Admin, true},
  };
  // Actions are printed as their integer values on failure.
  for (const Cover& c : covers)
    EXPECT_EQ(grant_action_covers(c.granted, c.requested), c.covers)
        << static_cast<int>(c.granted) << "->" << static_cast<int>(c.requested);
}

// Roles are followed transitively from the identity's own roles through each PolicyRole's parents,
// and cycles terminate. A role need not be defined in policy to match a grant, inheritance runs
// only from child to parent, and team names never stand in for roles.
TEST(AuthorityAccess, RolesInheritTransitivelyAndTeamsPlayNoPart) {
  struct Case {
    const char* name;
    std::vector<PolicyRole> roles;
    std::vector<std::string> identity_roles;
    std::vector<std::string> teams;
    const char* grant_role;
    D expected;
  };
  // Each row lists the defined roles with their parents, alice's roles and teams, and the role
  // that receives a Read allow on all graphs.
  const std::vector<Case> cases = {
      {"direct role", {}, {"r"}, {}, "r", D::Allow},
      {"undefined role still counts", {}, {"ghost"}, {}, "ghost", D::Allow},
      {"parent", {{"r", {"p"}}}, {"r"}, {}, "p", D::Allow},
      {"parent of a parent", {{"r", {"p"}}, {"p", {"gp"}}}, {"r"}, {}, "gp", D::Allow},
      {"second parent", {{"r", {"x", "p2"}}}, {"r"}, {}, "p2", D::Allow},
      {"cycle ends", {{"r", {"p"}}, {"p", {"r"}}}, {"r"}, {}, "p", D::Allow},
      {"cycle without the role", {{"r", {"p"}}, {"p", {"r"}}}, {"r"}, {}, "q", D::Deny},
      {"self parent", {{"r", {"r"}}}, {"r"}, {}, "r", D::Allow},
      {"child role is not inherited upward", {{"c", {"r"}}}, {"r"}, {}, "c", D::Deny},
      {"team named like the role", {}, {}, {"r"}, "r", D::Deny},
      {"team named like a role with the grant", {{"admin", {}}}, {"u"}, {"administrators", "admin"}, "admin", D::Deny},
      {"no roles", {{"r", {"p"}}}, {}, {}, "p", D::Deny},
  };
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    for (const PolicyRole& r : c.roles) a.policy.roles.emplace(r.name, r);
    add_agent(a, "alice", c.identity_roles, c.teams);
    a.policy.grants.push_back(grant(c.grant_role, GrantResource::all(), A::Read, E::Allow));
    EXPECT_EQ(decide(a, "alice", "g", A::Read).decision, c.expected) << c.name;
  }
}

// Only one leading and one trailing * act as wildcards; every other * is a literal character.
// "a*b" therefore matches only "a*b", "*a*b*" needs the literal "a*b" inside ("xa*by" yes, "xaby"
// no), and "**x**" needs "*x*". A pattern without wildcards must equal the graph, case included.
TEST(AuthorityAccess, PatternMatching) {
  struct Case { const char* pattern; const char* graph; bool matches; };
  const Case cases[] = {
      {"a*b", "a*b", true},        {"a*b", "ab", false},         {"a*b", "axb", false},
      {"*", "", true},             {"*", "anything", true},      {"**", "", true},
      {"**", "x", true},           {"**x**", "a*x*b", true},     {"**x**", "*x*", true},
      {"**x**", "x", false},       {"**x**", "a*xb", false},     {"*x*", "x", true},
      {"*x*", "axb", true},        {"*x*", "ab", false},         {"", "", true},
      {"", "a", false},            {"sales*", "sales", true},    {"sales*", "sales-eu", true},
      {"sales*", "sale", false},   {"sales*", "xsales", false},  {"*eu", "eu", true},
      {"*eu", "sales-eu", true},   {"*eu", "eu-x", false},       {"*eu", "u", false},
      {"sales", "sales", true},    {"sales", "Sales", false},    {"sales", "sales-eu", false},
      {"a**", "a*", true},         {"a**", "a", false},          {"**a", "*a", true},
      {"**a", "a", false},         {"*a*b*", "xa*by", true},     {"*a*b*", "xaby", false},
  };
  // No label is passed, so only the pattern and graph name take part.
  for (const Case& c : cases)
    EXPECT_EQ(grant_matches(GrantResource::pattern(c.pattern), c.graph, std::nullopt), c.matches)
        << "'" << c.pattern << "' vs '" << c.graph << "'";
}

// all() matches any graph with or without a label, and a graph resource compares names exactly. A
// label resource matches only when a label is supplied and equals its text. Empty text still
// matches an empty graph name or an empty label.
TEST(AuthorityAccess, ResourceMatching) {
  struct Case { GrantResource resource; const char* graph; std::optional<std::string_view> label; bool matches; };
  const std::vector<Case> cases = {
      {GrantResource::all(), "", std::nullopt, true},
      {GrantResource::all(), "g", "L", true},
      {GrantResource::graph("g"), "g", std::nullopt, true},
      {GrantResource::graph("g"), "g2", std::nullopt, false},
      {GrantResource::graph(""), "", std::nullopt, true},
      {GrantResource::label("L"), "g", std::nullopt, false},
      {GrantResource::label("L"), "g", "L", true},
      {GrantResource::label("L"), "g", "l", false},
      {GrantResource::label(""), "g", "", true},
  };
  // The resource kind is printed as its integer value next to its text.
  for (const Case& c : cases)
    EXPECT_EQ(grant_matches(c.resource, c.graph, c.label), c.matches)
        << static_cast<int>(c.resource.kind) << " '" << c.resource.text << "' vs '" << c.graph << "'";
}

// Builds a lease whose scopes each pair one graph with a lease action. The expiry is an absolute
// time in the same units as the request time, and status defaults to Active.
ElevationLease lease(std::string id, std::string grantee, std::vector<LeaseScope> scopes,
                     std::optional<std::uint64_t> expires, LeaseStatus status = LeaseStatus::Active) {
  ElevationLease l;
  l.elevation_id = std::move(id);
  l.grantee = std::move(grantee);
  l.scopes = std::move(scopes);
  l.hard_expires_at_ms = expires;
  l.status = status;
  return l;
}

// A lease opens access only if it is Active, names the requester, has a hard expiry strictly after
// now, and has a scope for the exact graph with the requested action. A missing expiry denies, a
// Write scope does not open a Read, and no lease opens Admin. With now 0 and expiry 1 the lease is
// live, so zero is an ordinary time.
TEST(AuthorityAccess, ElevationLeases) {
  const LeaseScope read_g{"g", LeaseAction::Read};
  const LeaseScope write_g{"g", LeaseAction::Write};
  struct Case {
    const char* name;
    ElevationLease lease;
    A action;
    std::uint64_t now;
    AccessOutcome expected;
  };
  const std::vector<Case> cases = {
      {"active, expires at now + 1", lease("el", "alice", {read_g}, kNow + 1), A::Read, kNow, {D::AllowByElevation, "el"}},
      {"active, expires at now", lease("el", "alice", {read_g}, kNow), A::Read, kNow, {D::Deny, {}}},
      {"active, expired", lease("el", "alice", {read_g}, kNow - 1), A::Read, kNow, {D::Deny, {}}},
      {"no hard expiry", lease("el", "alice", {read_g}, std::nullopt), A::Read, kNow, {D::Deny, {}}},
      {"requested", lease("el", "alice", {read_g}, kNow + 1, LeaseStatus::Requested), A::Read, kNow, {D::Deny, {}}},
      {"revoked", lease("el", "alice", {read_g}, kNow + 1, LeaseStatus::Revoked), A::Read, kNow, {D::Deny, {}}},
      {"expired status", lease("el", "alice", {read_g}, kNow + 1, LeaseStatus::Expired), A::Read, kNow, {D::Deny, {}}},
      {"another grantee", lease("el", "bob", {read_g}, kNow + 1), A::Read, kNow, {D::Deny, {}}},
      {"another graph", lease("el", "alice", {{"h", LeaseAction::Read}}, kNow + 1), A::Read, kNow, {D::Deny, {}}},
      {"write scope does not open a read", lease("el", "alice", {write_g}, kNow + 1), A::Read, kNow, {D::Deny, {}}},
      {"write scope opens a write", lease("el", "alice", {write_g}, kNow + 1), A::Write, kNow, {D::AllowByElevation, "el"}},
      {"read scope does not open a write", lease("el", "alice", {read_g}, kNow + 1), A::Write, kNow, {D::Deny, {}}},
      {"no lease opens admin", lease("el", "alice", {read_g, write_g}, kNow + 1), A::Admin, kNow, {D::Deny, {}}},
      {"found among several scopes",
       lease("el", "alice", {{"a", LeaseAction::Write}, read_g, write_g, {"z", LeaseAction::Read}}, kNow + 1), A::Read,
       kNow, {D::AllowByElevation, "el"}},
      {"now at zero", lease("el", "alice", {read_g}, 1), A::Read, 0, {D::AllowByElevation, "el"}},
  };
  // Alice holds role "r" but there are no grants, so any Allow can only come from the lease; both
  // decision entry points must agree.
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    add_agent(a, "alice", {"r"});
    // The map key is arbitrary here; the grantee is read from the lease itself.
    a.policy.elevations.leases.emplace("key", c.lease);
    EXPECT_EQ(decide(a, "alice", "g", c.action, c.now), c.expected) << c.name;
    EXPECT_EQ(decide_graph_access(a, {"alice", "g", c.now, c.action}), c.expected.decision) << c.name;
  }
}

// A grant matching the role, graph and action settles the request, Deny included. The Read lease
// on "g" is used only when every grant misses on role, graph or action.
TEST(AuthorityAccess, LeaseIsConsultedOnlyWhenNoGrantMatched) {
  struct Case { const char* name; std::vector<PolicyGrant> grants; AccessOutcome expected; };
  const std::vector<Case> cases = {
      {"matching deny is final", {grant("r", GrantResource::graph("g"), A::Read, E::Deny)}, {D::Deny, {}}},
      {"matching allow", {grant("r", GrantResource::graph("g"), A::Read, E::Allow)}, {D::Allow, {}}},
      {"grant of another action", {grant("r", GrantResource::graph("g"), A::Write, E::Deny)}, {D::AllowByElevation, "el"}},
      {"grant on another graph", {grant("r", GrantResource::graph("h"), A::Read, E::Deny)}, {D::AllowByElevation, "el"}},
      {"grant of another role", {grant("x", GrantResource::all(), A::Read, E::Deny)}, {D::AllowByElevation, "el"}},
  };
  for (const Case& c : cases) {
    EmbeddedAuthority a;
    add_agent(a, "alice", {"r"});
    a.policy.grants = c.grants;
    a.policy.elevations.leases.emplace("key", lease("el", "alice", {{"g", LeaseAction::Read}}, kNow + 1));
    EXPECT_EQ(decide(a, "alice", "g", A::Read), c.expected) << c.name;
  }
}

// Leases are scanned in map key order, not insertion order, and the first live match wins. Key "0"
// sorts first but expires exactly at now, so "a" beats "b". An unmatched graph or an empty map
// gives no elevation.
TEST(AuthorityAccess, FirstMatchingLeaseInKeyOrderWins) {
  std::map<std::string, ElevationLease> leases;
  leases.emplace("b", lease("second", "alice", {{"g", LeaseAction::Read}}, kNow + 1));
  leases.emplace("a", lease("first", "alice", {{"g", LeaseAction::Read}}, kNow + 1));
  leases.emplace("0", lease("expired", "alice", {{"g", LeaseAction::Read}}, kNow));
  EXPECT_EQ(active_elevation(leases, "alice", "g", A::Read, kNow), "first");
  EXPECT_EQ(active_elevation(leases, "alice", "h", A::Read, kNow), std::nullopt);
  EXPECT_EQ(active_elevation({}, "alice", "g", A::Read, kNow), std::nullopt);
}

// millis_since_epoch drops the sub-millisecond part and clamps any time before the epoch to 0. For
// example, 2,999 microseconds gives 2, and one microsecond before the epoch gives 0 rather than a
// negative value.
TEST(AuthorityAccess, ClockConversion) {
  using namespace std::chrono;
  using TP = system_clock::time_point;
  struct Case { const char* name; TP t; std::uint64_t ms; };
  const Case cases[] = {
      {"epoch", TP{}, 0},
      {"before the epoch", TP{} - seconds(5), 0},
      {"just before the epoch", TP{} - duration_cast<system_clock::duration>(microseconds(1)), 0},
      {"whole milliseconds", TP{} + duration_cast<system_clock::duration>(milliseconds(1'700'000'000'123)), 1'700'000'000'123},
      {"sub-millisecond part dropped", TP{} + duration_cast<system_clock::duration>(microseconds(2'999)), 2},
      {"seconds", TP{} + seconds(42), 42'000},
  };
  // Each case's name is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(millis_since_epoch(c.t), c.ms) << c.name;
  EXPECT_GT(now_ms(), 1'600'000'000'000u);  // any clock of this era is past September 2020
}

}  // namespace
}  // namespace ov::engine
