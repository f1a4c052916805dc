/*
 * Checks read_row_policy, which turns a MessagePack map blob into a RowPolicy (grants, owner,
 * shared flag, has_reserved_keys), and the visibility checks can_see_properties, can_see_row and
 * decide_graph_access. The blobs are assembled byte by byte with the helpers below, independent of
 * the project's writer. Blobs that are not a single well-formed map are expected to give the
 * default policy; the tests show that only a System identity, or a call with no principal at all,
 * can see such rows. populated() supplies identities for the owner, manager, grant and System
 * paths, and principal resolution prefers the call agent over the asserted one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/authority/authority.hpp"

namespace ov::engine {
namespace {

// Hand-assembled MessagePack, independent of the project's writer.
std::string raw(std::initializer_list<int> bytes) {
  // Each int is narrowed to one char, so callers pass values 0 to 255.
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}
// Writes v as width big-endian bytes, most significant first; for example be(1, 2) gives 0x00
// 0x01.
std::string be(std::uint64_t v, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}
// Picks the MessagePack text header by length: fixstr with the length in the low 5 bits below 32,
// str 8 below 256, and str 16 otherwise.
std::string str(std::string_view s) {
  if (s.size() < 32) return raw({0xa0 | static_cast<int>(s.size())}) + std::string(s);
  if (s.size() < 256) return raw({0xd9}) + be(s.size(), 1) + std::string(s);
  return raw({0xda}) + be(s.size(), 2) + std::string(s);
}
// Keys and values must already be encoded, which lets tests use non-text keys. The count goes into
// the fixmap header's low 4 bits, so a call must have at most 15 entries.
std::string fixmap(std::vector<std::pair<std::string, std::string>> entries) {
  std::string out = raw({0x80 | static_cast<int>(entries.size())});
  for (auto& [k, v] : entries) out += k + v;
  return out;
}
// A map of text keys.
std::string map(std::vector<std::pair<std::string_view, std::string>> entries) {
  // Keys are encoded as text with str(); values are used as given.
  std::vector<std::pair<std::string, std::string>> e;
  for (auto& [k, v] : entries) e.emplace_back(str(k), v);
  return fixmap(std::move(e));
}
const std::string kNil = raw({0xc0});
const std::string kTrue = raw({0xc3});
const std::string kFive = raw({0x05});
// Used only to show that these float values do not make a blob unreadable.
const std::string kNaN32 = raw({0xca, 0x7f, 0xc0, 0x00, 0x00});
const std::string kNaN64 = raw({0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0});

// Arguments follow the RowPolicy field order: grants, owner, shared, has_reserved_keys.
RowPolicy policy(std::vector<std::string> grants, std::optional<std::string> owner, bool shared, bool reserved) {
  return RowPolicy{std::move(grants), std::move(owner), shared, reserved};
}
// The policy that every absent or unreadable blob is expected to yield.
const RowPolicy kDefault{};

// The default is shared but marks no reserved keys, which is what can_see_row later rejects for
// non-System principals.
TEST(AuthorityRowPolicy, DefaultPolicy) {
  EXPECT_TRUE(kDefault.grants.empty());
  EXPECT_FALSE(kDefault.owner.has_value());
  EXPECT_TRUE(kDefault.shared);
  EXPECT_FALSE(kDefault.has_reserved_keys);
}

// has_reserved_keys becomes true once any reserved key is present, whatever its value. Key names
// are matched case-sensitively, and a later duplicate key replaces the earlier value, so a
// non-text later value can drop an owner.
TEST(AuthorityRowPolicy, ReservedKeyCombinations) {
  // The expected RowPolicy is built with policy(), so each case lists grants, owner, shared and
  // the reserved flag.
  struct Case { const char* name; std::string blob; RowPolicy expected; };
  // "private" matches ASCII case-insensitively and exactly, so a trailing blank makes it other
  // text. "private" or a "team" or empty _shared_scope clears shared, while "org", "commons" or a
  // non-text scope leave it set. "public" alone clears shared unless _owner, _grants or _owner_id
  // is present. _owner wins over _owner_id, and an empty _owner leaves the owner unset without
  // falling back. _grants splits on commas, trims Unicode White_Space (the zero-width space is
  // kept), drops empty pieces and keeps duplicates and order.
  const std::vector<Case> cases = {
      {"empty map", map({}), policy({}, {}, true, false)},
      {"no reserved key", map({{"name", str("x")}}), policy({}, {}, true, false)},
      {"owner", map({{"_owner", str("alice")}}), policy({}, "alice", true, true)},
      {"owner, private", map({{"_owner", str("alice")}, {"_visibility", str("Private")}}), policy({}, "alice", false, true)},
      {"owner, PRIVATE", map({{"_owner", str("alice")}, {"_visibility", str("PRIVATE")}}), policy({}, "alice", false, true)},
      {"owner, private with trailing blank is other text",
       map({{"_owner", str("alice")}, {"_visibility", str("private ")}}), policy({}, "alice", true, true)},
      {"owner, private, grants",
       map({{"_owner", str("alice")}, {"_visibility", str("private")}, {"_grants", str(" bob , ,carol")}}),
       policy({"bob", "carol"}, "alice", false, true)},
      {"grants trimmed by Unicode White_Space",
       map({{"_owner", str("a")}, {"_visibility", str("private")}, {"_grants", str("\xe3\x80\x80" "bob\xc2\xa0,\tcarol\n,\xe2\x80\x8b")}}),
       policy({"bob", "carol", "\xe2\x80\x8b"}, "a", false, true)},
      {"grants keep duplicates and order",
       map({{"_owner", str("a")}, {"_grants", str("z,a,z")}}), policy({"z", "a", "z"}, "a", true, true)},
      {"grants only commas", map({{"_grants", str(",,, ,")}}), policy({}, {}, true, true)},
      {"grants not text", map({{"_grants", kFive}}), policy({}, {}, true, true)},
      {"owner, team scope", map({{"_owner", str("alice")}, {"_shared_scope", str("team")}}), policy({}, "alice", false, true)},
      {"owner, ORG scope", map({{"_owner", str("alice")}, {"_shared_scope", str("ORG")}}), policy({}, "alice", true, true)},
      {"owner, Commons scope", map({{"_owner", str("alice")}, {"_shared_scope", str("Commons")}}), policy({}, "alice", true, true)},
      {"owner, empty scope is closed", map({{"_owner", str("alice")}, {"_shared_scope", str("")}}), policy({}, "alice", false, true)},
      {"owner, non-text scope is unset", map({{"_owner", str("alice")}, {"_shared_scope", kFive}}), policy({}, "alice", true, true)},
      {"public without owner or grants", map({{"_visibility", str("public")}}), policy({}, {}, false, true)},
      {"public with grants key of any value", map({{"_visibility", str("public")}, {"_grants", kNil}}), policy({}, {}, true, true)},
      {"public with owner", map({{"_visibility", str("public")}, {"_owner", str("o")}}), policy({}, "o", true, true)},
      {"public, scoped by owner_id key", map({{"_visibility", str("public")}, {"_owner_id", kNil}}), policy({}, {}, true, true)},
      {"public, closed scope", map({{"_visibility", str("public")}, {"_shared_scope", str("team")}}), policy({}, {}, false, true)},
      {"public, open scope", map({{"_visibility", str("public")}, {"_shared_scope", str("org")}}), policy({}, {}, true, true)},
      {"public, non-text scope", map({{"_visibility", str("public")}, {"_shared_scope", kTrue}}), policy({}, {}, true, true)},
      {"private beats open scope", map({{"_visibility", str("private")}, {"_shared_scope", str("org")}}), policy({}, {}, false, true)},
      {"visibility not text, closed scope", map({{"_visibility", kFive}, {"_shared_scope", str("x")}}), policy({}, {}, false, true)},
      {"visibility not text", map({{"_visibility", kNil}}), policy({}, {}, true, true)},
      {"owner not text", map({{"_owner", kFive}}), policy({}, {}, true, true)},
      {"owner empty, owner_id not consulted", map({{"_owner", str("")}, {"_owner_id", str("bob")}}), policy({}, {}, true, true)},
      {"owner_id", map({{"_owner_id", str("bob")}}), policy({}, "bob", true, true)},
      {"owner_id empty", map({{"_owner_id", str("")}}), policy({}, {}, true, true)},
      {"owner wins over owner_id", map({{"_owner_id", str("bob")}, {"_owner", str("alice")}}), policy({}, "alice", true, true)},
      {"key names are case-sensitive", map({{"_Owner", str("a")}, {"_VISIBILITY", str("private")}}), policy({}, {}, true, false)},
      {"later duplicate replaces earlier", map({{"_owner", str("a")}, {"_owner", str("b")}}), policy({}, "b", true, true)},
      {"later duplicate may drop the owner", map({{"_owner", str("a")}, {"_owner", kFive}}), policy({}, {}, true, true)},
      {"non-ASCII letters are not folded", map({{"_visibility", str("PR\xc4\xb0VATE")}}), policy({}, {}, false, true)},
      {"float NaN does not make it unreadable",
       map({{"_owner", str("a")}, {"n", kNaN64}, {"m", raw({0x91}) + kNaN32}}), policy({}, "a", true, true)},
      {"nested values are read",
       map({{"_owner", str("a")}, {"x", map({{"k", raw({0x92, 0xc2, 0xd3, 0, 0, 0, 0, 0, 0, 0, 1})}})}}),
       policy({}, "a", true, true)},
      {"map 16 top level", raw({0xde}) + be(1, 2) + str("_owner") + str("a"), policy({}, "a", true, true)},
      {"map 32 top level", raw({0xdf}) + be(1, 4) + str("_owner") + str("a"), policy({}, "a", true, true)},
      {"str 8 and str 16 keys and values",
       fixmap({{raw({0xd9, 6}) + "_owner", raw({0xda, 0, 1}) + "a"}}), policy({}, "a", true, true)},
      {"str 32 key", fixmap({{raw({0xdb, 0, 0, 0, 6}) + "_owner", str("a")}}), policy({}, "a", true, true)},
      {"every scalar kind",
       map({{"_owner", str("a")}, {"v", raw({0x9d, 0xc0, 0xc2, 0x7f, 0xe0, 0xcc, 1, 0xcd, 0, 1, 0xce, 0, 0, 0, 1,
                                            0xcf, 0, 0, 0, 0, 0, 0, 0, 1, 0xd0, 0xff, 0xd1, 0, 1, 0xd2, 0, 0, 0, 1,
                                            0xca, 0, 0, 0, 0, 0xcb, 0, 0, 0, 0, 0, 0, 0, 0})}}),
       policy({}, "a", true, true)},
      {"array 16 and 32", map({{"_owner", str("a")}, {"v", raw({0xdc, 0, 1, 0xdd, 0, 0, 0, 0})}}), policy({}, "a", true, true)},
  };
  // RowPolicy equality compares all four fields, so each case pins every one of them.
  for (const Case& c : cases) EXPECT_EQ(read_row_policy(c.blob), c.expected) << c.name;
}

// Every case here must collapse to kDefault, not a partial policy built from the keys read before
// the problem.
TEST(AuthorityRowPolicy, UnreadableBlobsGiveTheDefault) {
  std::string nested = kNil;
  for (int i = 0; i < 64; ++i) nested = raw({0x91}) + nested;  // 64 arrays: nil at depth 65
  std::string deepest_ok = kNil;
  for (int i = 0; i < 63; ++i) deepest_ok = raw({0x91}) + deepest_ok;  // nil at depth 64 inside the map
  struct Case { const char* name; std::string blob; };
  // Rejected inputs: empty or non-map input, truncation, trailing data, bin or ext values
  // anywhere, bin or integer keys at any level, the reserved marker byte, invalid UTF-8 in keys or
  // values, nesting past the limit, and declared lengths beyond the input.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not a map: text", str("_owner")},
      {"not a map: array", raw({0x91}) + map({{"_owner", str("a")}})},
      {"not a map: nil", kNil},
      {"truncated", map({{"_owner", str("alice")}}).substr(0, 5)},
      {"trailing bytes", map({{"_owner", str("a")}}) + kNil},
      {"two maps", map({{"_owner", str("a")}}) + map({})},
      {"bin value", map({{"_owner", str("a")}, {"b", raw({0xc4, 1, 0x41})}})},
      {"bin nested deeply", map({{"_owner", str("a")}, {"b", raw({0x91, 0x91, 0xc4, 0})}})},
      {"bin as the owner", map({{"_owner", raw({0xc4, 1, 'a'})}})},
      {"bin key", fixmap({{raw({0xc4, 6}) + "_owner", str("a")}})},
      {"bin key after a text key", fixmap({{str("x"), kNil}, {raw({0xc4, 6}) + "_owner", str("a")}})},
      {"nested bin key after a text key", map({{"_owner", str("a")}, {"m", fixmap({{str("x"), kNil}, {raw({0xc4, 1}) + "y", kNil}})}})},
      {"integer key", fixmap({{kFive, str("a")}, {str("_owner"), str("a")}})},
      {"nested map with integer key", map({{"_owner", str("a")}, {"m", fixmap({{kFive, kNil}})}})},
      {"ext value", map({{"_owner", str("a")}, {"e", raw({0xd4, 1, 2})}})},
      {"ext 8 value", map({{"_owner", str("a")}, {"e", raw({0xc7, 1, 5, 0})}})},
      {"reserved marker", map({{"_owner", str("a")}, {"e", raw({0xc1})}})},
      {"invalid UTF-8 value", map({{"_owner", raw({0xa2, 0xc3, 0x28})}})},
      {"invalid UTF-8 nested text", map({{"_owner", str("a")}, {"x", raw({0x91, 0xa1, 0xff})}})},
      {"invalid UTF-8 key", fixmap({{raw({0xa1, 0xff}), kNil}, {str("_owner"), str("a")}})},
      {"too deep", map({{"_owner", str("a")}, {"x", nested}})},
      {"declared length beyond input", raw({0xdf, 0xff, 0xff, 0xff, 0xff})},
      {"array length beyond input", map({{"_owner", str("a")}, {"x", raw({0xdd, 0xff, 0xff, 0xff, 0xff})}})},
  };
  // The check after the loop marks the boundary: one array level fewer than the "too deep" case
  // still parses.
  for (const Case& c : cases) EXPECT_EQ(read_row_policy(c.blob), kDefault) << c.name;
  // The deepest value the walk accepts still reads.
  EXPECT_EQ(read_row_policy(map({{"_owner", str("a")}, {"x", deepest_ok}})), policy({}, "a", true, true));
}

// A blob of exactly kMaxRowPolicyBlob bytes is read, and one byte more gives the default.
TEST(AuthorityRowPolicy, SizeGate) {
  // A map 32 whose single entry carries a str 32 padding value of the given size.
  const auto blob_of = [](std::size_t total) {
    // The header is map 32 declaring 2 entries: "_owner" to "a", then "p" to a str 32 value whose
    // 4-byte length follows. This head is 1+4+7+2+2+1 = 17 bytes.
    const std::string head = raw({0xdf}) + be(2, 4) + str("_owner") + str("a") + str("p") + raw({0xdb});
    // The pad makes the whole blob exactly total bytes: 17 head bytes, 4 length bytes, then pad
    // bytes. total must therefore be at least 21.
    const std::size_t pad = total - head.size() - 4;
    return head + be(pad, 4) + std::string(pad, 'x');
  };
  EXPECT_EQ(read_row_policy(blob_of(kMaxRowPolicyBlob)), policy({}, "a", true, true));
  EXPECT_EQ(read_row_policy(blob_of(kMaxRowPolicyBlob + 1)), kDefault);
}

// An authority with a System identity "root", a manager "boss" of "alice" and
// "dave", a manager "idle" of nobody and agents "bob", "carol", "alice".
std::shared_ptr<EmbeddedAuthority> populated() {
  // A shared_ptr is used because populated() hands the authority to several tests; the tests only
  // dereference it.
  auto a = std::make_shared<EmbeddedAuthority>();
  a->identities.emplace("root", EngineIdentity{"root", IdentityRole::system(), {}, {}});
  // boss lists dave as a subordinate even though no dave identity is added.
  a->identities.emplace("boss", EngineIdentity{"boss", IdentityRole::manager({"dave", "alice"}), {}, {}});
  a->identities.emplace("idle", EngineIdentity{"idle", IdentityRole::manager({}), {}, {}});
  for (const char* id : {"alice", "bob", "carol"})
    a->identities.emplace(id, EngineIdentity{id, IdentityRole::agent(), {}, {}});
  return a;
}

// For every principal and every case, the principal must see the row exactly when it is listed in
// visible_to.
TEST(AuthorityVisibility, WhoSeesWhat) {
  const auto a = populated();
  const std::vector<std::string> principals = {"root", "alice", "bob", "carol", "boss", "idle", "stranger"};
  struct Case { const char* name; std::optional<std::string> blob; std::vector<std::string> visible_to; };
  // Rows with no blob, no reserved key or an unreadable blob are visible only to root. A shared
  // owned row is visible to everyone, including "stranger", who has no identity. A private row is
  // visible to its owner and to a manager listing that owner, so boss yes and idle no. Grants add
  // principals by exact match only. An unknown or non-text owner leaves only root.
  const std::vector<Case> cases = {
      {"no blob", std::nullopt, {"root"}},
      {"no reserved key", map({{"name", str("x")}}), {"root"}},
      {"not a map", str("x"), {"root"}},
      {"truncated", map({{"_owner", str("alice")}}).substr(0, 4), {"root"}},
      {"trailing bytes", map({{"_owner", str("alice")}}) + kNil, {"root"}},
      {"bin anywhere", map({{"_owner", str("alice")}, {"b", raw({0xc4, 0})}}), {"root"}},
      {"empty blob", std::string(), {"root"}},
      {"owner only", map({{"_owner", str("alice")}}), principals},
      {"owner, private", map({{"_owner", str("alice")}, {"_visibility", str("Private")}}), {"root", "alice", "boss"}},
      {"owner, private, grants",
       map({{"_owner", str("alice")}, {"_visibility", str("private")}, {"_grants", str(" bob , ,carol")}}),
       {"root", "alice", "bob", "carol", "boss"}},
      {"owner, team scope", map({{"_owner", str("alice")}, {"_shared_scope", str("team")}}), {"root", "alice", "boss"}},
      {"owner, ORG scope", map({{"_owner", str("alice")}, {"_shared_scope", str("ORG")}}), principals},
      {"owner bob, private", map({{"_owner", str("bob")}, {"_visibility", str("private")}}), {"root", "bob"}},
      {"unknown owner, private", map({{"_owner", str("zed")}, {"_visibility", str("private")}}), {"root"}},
      {"owner stranger, private", map({{"_owner", str("stranger")}, {"_visibility", str("private")}}), {"root", "stranger"}},
      {"grant names exact principal", map({{"_owner", str("alice")}, {"_visibility", str("private")}, {"_grants", str("Bob,bo")}}),
       {"root", "alice", "boss"}},
      {"public without owner or grants", map({{"_visibility", str("public")}}), {"root"}},
      {"public with grants key", map({{"_visibility", str("public")}, {"_grants", kFive}}), principals},
      {"owner not text", map({{"_owner", kFive}}), principals},
      {"owner not text, private", map({{"_owner", kFive}, {"_visibility", str("private")}}), {"root"}},
      {"empty owner with owner_id", map({{"_owner", str("")}, {"_owner_id", str("bob")}, {"_visibility", str("private")}}),
       {"root"}},
      {"owner_id, private", map({{"_owner_id", str("bob")}, {"_visibility", str("private")}}), {"root", "bob"}},
      {"no owner, grants, private", map({{"_grants", str("bob")}, {"_visibility", str("private")}}), {"root"}},
      {"no owner, only grants", map({{"_grants", str("bob")}}), principals},
  };
  for (const Case& c : cases) {
    for (const std::string& p : principals) {
      const bool expected = std::find(c.visible_to.begin(), c.visible_to.end(), p) != c.visible_to.end();
      // nullptr stands for a node with no blob at all, which is a different case from an empty
      // blob.
      const std::string* blob = c.blob ? &*c.blob : nullptr;
      // The principal is passed once as the call agent and once as the asserted agent; both routes
      // must give the same answer.
      EXPECT_EQ(can_see_properties(*a, std::nullopt, p, blob), expected) << c.name << " / " << p;
      EXPECT_EQ(can_see_properties(*a, p, std::nullopt, blob), expected) << c.name << " / asserted " << p;
    }
  }
}

TEST(AuthorityVisibility, PrincipalResolution) {
  const auto a = populated();
  const std::string private_to_bob = map({{"_owner", str("bob")}, {"_visibility", str("private")}});
  const std::string unreadable = raw({0xc1});
  struct Case {
    const char* name;
    std::optional<std::string> asserted;
    std::optional<std::string> call;
    const std::string* blob;
    bool visible;
  };
  // With neither principal given, everything is visible, even an unreadable row. A present call
  // agent replaces the asserted one, even when it is the empty string, and an empty string matches
  // no identity or owner, so the private row is hidden.
  const std::vector<Case> cases = {
      {"no principal sees a private row", std::nullopt, std::nullopt, &private_to_bob, true},
      {"no principal sees an unreadable row", std::nullopt, std::nullopt, &unreadable, true},
      {"no principal sees a node without blob", std::nullopt, std::nullopt, nullptr, true},
      {"call agent overrides asserted", std::string("bob"), std::string("carol"), &private_to_bob, false},
      {"call agent overrides asserted (allowed)", std::string("carol"), std::string("bob"), &private_to_bob, true},
      {"asserted used without call agent", std::string("bob"), std::nullopt, &private_to_bob, true},
      {"System call agent", std::string("carol"), std::string("root"), &unreadable, true},
      {"empty call agent is a principal", std::string("root"), std::string(""), &private_to_bob, false},
  };
  // Arguments are the authority, the asserted agent, the call agent and the blob pointer.
  for (const Case& c : cases) EXPECT_EQ(can_see_properties(*a, c.asserted, c.call, c.blob), c.visible) << c.name;
}

// With no identities, nobody is System or a manager, so visibility depends only on the RowPolicy.
// A row without reserved keys is hidden. A shared row is visible. An unshared row needs "p" as
// owner or as a grant holder when the row has an owner; an unowned unshared row stays hidden even
// when it grants "p".
TEST(AuthorityVisibility, WithoutIdentitiesOnlyOpenRowsAreVisible) {
  const EmbeddedAuthority empty;
  struct Case { const char* name; RowPolicy row; bool visible; };
  const std::vector<Case> cases = {
      {"default", kDefault, false},
      {"shared owned row", policy({}, "alice", true, true), true},
      {"private row of the principal", policy({}, "p", false, true), true},
      {"private row granted", policy({"x", "p"}, "alice", false, true), true},
      {"private row of another", policy({}, "alice", false, true), false},
      {"unowned shared reserved row", policy({}, {}, true, true), true},
      {"unowned unshared row", policy({"p"}, {}, false, true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(can_see_row(empty, "p", c.row), c.visible) << c.name;
}

// bootstrap_if_idle makes "root" a System identity, which then sees the default row and unshared
// rows, whether owned by someone else or unowned.
TEST(AuthorityVisibility, BootstrappedSystemSeesEveryRow) {
  auto a = std::make_shared<EmbeddedAuthority>();
  ASSERT_EQ(bootstrap_if_idle(a, "root"), std::nullopt);
  for (const RowPolicy& row : {kDefault, policy({}, "alice", false, true), policy({}, {}, false, true)})
    EXPECT_TRUE(can_see_row(*a, "root", row));
  // A Read request from root is allowed as well.
  EXPECT_EQ(decide_graph_access(*a, {"root", "any", now_ms(), AccessAction::Read}), AccessDecision::Allow);
}

}  // namespace
}  // namespace ov::engine
