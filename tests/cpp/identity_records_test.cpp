// The identity stamp with its actor and password check, the agent identity
// operations, and the framing of the `Identity` operation up to its family.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/identity/identity.hpp"
#include "protocol/method.hpp"

namespace {

namespace id = ov::protocol::identity;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::roundtrip;
using ov::test::s;

using ov::test::b;

// These are the eight stamp field names in declaration order, as quoted by every unknown-field
// refusal. A field given by number follows this order, so key 00 is `actor`, 07 is
// `engine_loopback`, and 08 is refused.
const std::string kStampFields =
    "expected one of `actor`, `minted_principal_id`, `password_hash`, `password_check`, `token_hashes`, "
    "`sealed_secret`, `totp_step`, `engine_loopback`";

// The actor as written: scopes sorted, repeats dropped.
const Entries kActor{{{"principal_id", s("p1")}, {"delegated", "c2"}, {"scopes", a({s("read"), s("write")})}}};
// This is the actor as a writer might send it, with scopes out of order and `read` twice. Reading
// it must give kActor, so this one value checks both the sorting and the dropping of repeats.
const std::string kActorIn =
    m({s("principal_id"), s("p1"), s("delegated"), "c2", s("scopes"), a({s("write"), s("read"), s("read")})});

// A stamp of the actor alone, as written: the token hashes and the loopback flag are always there.
const std::string kBareStamp = m({s("actor"), kActor.map(), s("token_hashes"), "90", s("engine_loopback"), "c2"});

// Each accepted form of the actor is written back as the same canonical map, so each case compares
// against `written` rather than against its input. Those forms are a map in any key order, a
// three-element sequence, and keys given by index (00, or 1 in the wider cc01 form) or as byte
// arrays.
TEST(IdentityActor, FieldsAndForms) {
  const std::string written = kActor.map();
  // The empty scope list (90) passes through unchanged. In the sort case "Z" comes before "a" and
  // "a" before "ab", and the two-byte text C3 A9 sorts last because its first byte is the highest.
  // A short sequence names the struct and its three elements, while an overlong one is reported as
  // "3 elements in sequence" instead.
  const Case cases[] = {
      {kActorIn, written},
      {kActor.reversed().map(), written},
      {kActor.seq(), written},
      {m({"00", s("p1"), "cc01", "c2", b("scopes"), a({s("read"), s("write")})}), written},
      {kActor.with("scopes", "90").map(), kActor.with("scopes", "90").map()},
      // A text that is a prefix of another sorts first; the order is that of the bytes.
      {kActor.with("scopes", a({s("ab"), s("a"), s("\xC3\xA9"), s("Z")})).map(),
       kActor.with("scopes", a({s("Z"), s("a"), s("ab"), s("\xC3\xA9")})).map()},
      {kActor.without("scopes").map(), err("missing field `scopes`")},
      {kActor.without("delegated").map(), err("missing field `delegated`")},
      {"90", err("invalid length 0, expected struct IdentityActor with 3 elements")},
      {a({s("p1")}), err("invalid length 1, expected struct IdentityActor with 3 elements")},
      {a({s("p1"), "c2"}), err("invalid length 2, expected struct IdentityActor with 3 elements")},
      {a({s("p1"), "c2", "90", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {kActor.with("delegated", "c0").map(), err("invalid type: unit value, expected a boolean")},
      {kActor.with("scopes", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kActor.with("scopes", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {m({"03", s("x")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({"c0", s("x")}), err("invalid type: unit value, expected field identifier")},
      {m({s("principal_id"), s("p1"), s("principal_id"), s("p1")}), err("duplicate field `principal_id`")},
      {m({s("scope"), "90"}), err("unknown field `scope`, expected one of `principal_id`, `delegated`, `scopes`")},
      {s("p1"), err("invalid type: string \"p1\", expected struct IdentityActor")},
  };
  // Each pair gives an input and either the bytes expected back or, through `err`, the exact
  // refusal text.
  check(id::t_identity_actor, cases);
}

// The written check always has `principal_id`, even when it is nil, and has `generation` and
// `rehash` only when they are set. `matched` is the one field a reader insists on. Nil for an
// optional field, as in the third case, reads the same as leaving it out.
TEST(PasswordCheck, PrincipalAlwaysWrittenOthersWhenPresent) {
  // This is the canonical form of a check that carries only `matched` true: the principal is
  // filled in as nil (c0) and the other two fields are dropped.
  const std::string matched_only = m({s("principal_id"), "c0", s("matched"), "c3"});
  const std::string full = m({s("principal_id"), s("p1"), s("generation"), "03", s("matched"), "c2", s("rehash"),
                              s("$argon2id$v=19$x")});
  // A three-element sequence may stop before `rehash`. Generation given in its widest form (cf
  // plus eight bytes) is written back as 03, and ff is refused as -1 because generation is
  // unsigned. The rehash refusals name only the kind ("an integer", "byte array") and never quote
  // the value.
  const Case cases[] = {
      {m({s("matched"), "c3"}), matched_only},
      {matched_only, matched_only},
      {m({s("rehash"), "c0", s("generation"), "c0", s("matched"), "c3"}), matched_only},
      {full, full},
      {a({s("p1"), "03", "c2", s("$argon2id$v=19$x")}), full},
      {a({"c0", "03", "c3"}), m({s("principal_id"), "c0", s("generation"), "03", s("matched"), "c3"})},
      {m({s("generation"), "cf0000000000000003", s("matched"), "c3"}),
       m({s("principal_id"), "c0", s("generation"), "03", s("matched"), "c3"})},
      // The principal may be left out of the map but not off the sequence.
      {"90", err("invalid length 0, expected struct PasswordCheck with 4 elements")},
      {a({"c0"}), err("invalid length 2, expected struct PasswordCheck with 4 elements")},
      {a({"c0", "03"}), err("invalid length 2, expected struct PasswordCheck with 4 elements")},
      {a({"c0", "03", "c3", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("principal_id"), s("p1")}), err("missing field `matched`")},
      {m({s("matched"), "c0"}), err("invalid type: unit value, expected a boolean")},
      {m({s("matched"), "c3", s("generation"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({"04", "c3"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("match"), "c3"}),
       err("unknown field `match`, expected one of `principal_id`, `generation`, `matched`, `rehash`")},
      // A refused password hash is described by its kind, never by its content.
      {m({s("matched"), "c3", s("rehash"), "cd3039"}), err("invalid type: an integer, expected a string")},
      {m({s("matched"), "c3", s("rehash"), b("\xff")}), err("invalid value: byte array, expected a string")},
      {"c3", err("invalid type: boolean `true`, expected struct PasswordCheck")},
  };
  check(id::t_password_check, cases);
}

// Only `actor` is needed. The written stamp always carries `token_hashes`, as an empty list (90)
// when absent, and `engine_loopback`, as false (c2) when absent. Every other field is dropped when
// it is absent or nil.
TEST(IdentityStamp, DefaultsAndPresence) {
  // This is the nested password check in its written form. The case that gives only `matched`
  // inside `full` still writes back `full.map()`, because the nested reader adds the nil
  // principal.
  const std::string check_written = m({s("principal_id"), "c0", s("matched"), "c3"});
  // The token hashes here are b, a, a. Unlike actor scopes, they come back in the same order with
  // the repeat kept.
  const Entries full{{
      {"actor", kActor.map()},
      {"minted_principal_id", s("p9")},
      {"password_hash", s("$argon2id$h")},
      {"password_check", check_written},
      {"token_hashes", a({s("b"), s("a"), s("a")})},
      {"sealed_secret", s("sealed:1")},
      {"totp_step", "cd012c"},
      {"engine_loopback", "c3"},
  }};
  // The eight-element sequence of nils and an empty list reads as the bare stamp. A totp_step of
  // all ff bytes is kept at full width, cc05 shrinks to 05, and a byte-array minted id is written
  // as text. The last case sets engine_loopback true by index: 00 is actor, and cf…07 is index 7
  // in its widest form.
  const Case cases[] = {
      {m({s("actor"), kActorIn}), kBareStamp},
      {a({kActorIn}), kBareStamp},
      {kBareStamp, kBareStamp},
      // Nil optional values are absent and left out.
      {m({s("actor"), kActorIn, s("minted_principal_id"), "c0", s("password_hash"), "c0", s("password_check"), "c0",
          s("sealed_secret"), "c0", s("totp_step"), "c0"}),
       kBareStamp},
      {a({kActorIn, "c0", "c0", "c0", "90", "c0", "c0", "c2"}), kBareStamp},
      {full.map(), full.map()},
      {full.reversed().map(), full.map()},
      {full.seq(), full.map()},
      {full.with("password_check", m({s("matched"), "c3"})).map(), full.map()},
      // Token hashes keep their order and repeats.
      {m({s("actor"), kActorIn, s("token_hashes"), a({s("b"), s("a"), s("a")})}),
       m({s("actor"), kActor.map(), s("token_hashes"), a({s("b"), s("a"), s("a")}), s("engine_loopback"), "c2"})},
      {m({s("actor"), kActorIn, s("totp_step"), "cfffffffffffffffff"}),
       m({s("actor"), kActor.map(), s("token_hashes"), "90", s("totp_step"), "cfffffffffffffffff",
          s("engine_loopback"), "c2"})},
      {m({s("actor"), kActorIn, s("totp_step"), "cc05", s("minted_principal_id"), b("p2")}),
       m({s("actor"), kActor.map(), s("minted_principal_id"), s("p2"), s("token_hashes"), "90", s("totp_step"), "05",
          s("engine_loopback"), "c2"})},
      {m({"00", kActorIn, "cf0000000000000007", "c3"}),
       m({s("actor"), kActor.map(), s("token_hashes"), "90", s("engine_loopback"), "c3"})},
  };
  check(id::t_identity_stamp, cases);
}

// `actor` is reported missing even when another field is present. An unsigned key names a field,
// but d000, the signed form of 0, is refused as "integer `0`". An unknown key holding an invalid
// byte is quoted with EF BF BD, the UTF-8 replacement character, in its place.
TEST(IdentityStamp, Refusals) {
  const Case cases[] = {
      {m({}), err("missing field `actor`")},
      {m({s("engine_loopback"), "c3"}), err("missing field `actor`")},
      {"90", err("invalid length 0, expected struct IdentityStamp with 8 elements")},
      {a({kActorIn, "c0", "c0", "c0", "90", "c0", "c0", "c2", "c0"}),
       err("invalid length 9, expected 8 elements in sequence")},
      {m({s("actor"), kActorIn, s("engine_loopback"), "c0"}), err("invalid type: unit value, expected a boolean")},
      {m({s("actor"), kActorIn, s("token_hashes"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {m({s("actor"), kActorIn, s("totp_step"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("actor"), kActorIn, s("totp_step"), s("1")}), err("invalid type: string \"1\", expected u64")},
      {m({s("Actor"), kActorIn}), err("unknown field `Actor`, " + kStampFields)},
      {m({b("act\xff"), kActorIn}), err("unknown field `act\xEF\xBF\xBD`, " + kStampFields)},
      {m({"08", "c3"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({"d000", kActorIn}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("actor"), kActorIn, s("actor"), kActorIn}), err("duplicate field `actor`")},
      {m({s("actor"), "c0"}), err("invalid type: unit value, expected struct IdentityActor")},
      {s("p1"), err("invalid type: string \"p1\", expected struct IdentityStamp")},
      // Secret-bearing values are described by their kind only.
      {m({s("actor"), kActorIn, s("password_hash"), "c3"}), err("invalid type: a boolean, expected a string")},
      {m({s("actor"), kActorIn, s("sealed_secret"), "cb3ff0000000000000"}),
       err("invalid type: a floating point number, expected a string")},
      {m({s("actor"), kActorIn, s("token_hashes"), a({s("t1"), "2a"})}),
       err("invalid type: an integer, expected a string")},
      {m({s("actor"), kActorIn, s("minted_principal_id"), "2a"}), err("invalid type: integer `42`, expected a string")},
  };
  // The secret-bearing fields (password_hash, sealed_secret, token hashes) name only the kind they
  // refused. minted_principal_id, outside that group, quotes "integer `42`".
  check(id::t_identity_stamp, cases);
}

// ---- the operations ----

using ov::test::check_methods;
using ov::test::method_body;

// Each of the five fields is required, as the refusals show one by one. The lists start empty
// (90), so each variation below changes one entry through `with`.
const Entries kRegister{{
    {"agent_id", s("a")},
    {"role", s("Agent")},
    {"teams", "90"},
    {"signature", s("s")},
    {"roles", "90"},
}};

// Builds a Manager role: a one-key map naming the variant, whose payload is a struct holding only
// `subordinates`, set to the encoded list passed in.
std::string manager(const std::string& subordinates) {
  return m({s("Manager"), m({s("subordinates"), subordinates})});
}

// The first case pins the exact bytes of the written base request, and the rest are inputs
// equivalent to it. Keys may be indices (00 to 02, and cc03 for signature) or byte arrays. System
// may be a plain string or a one-key map whose unit payload is nil, an empty map, or index 00.
// Manager accepts its struct as a map, as a one-element sequence, or through indices 01 and 00.
TEST(RegisterIdentityMethod, ParamsAndRole) {
  const std::string bc = a({s("b"), s("c")});
  const std::string as_manager = method_body("RegisterIdentity", kRegister.with("role", manager(bc)).map());
  const std::string as_system = method_body("RegisterIdentity", kRegister.with("role", s("System")).map());
  // Teams and roles are given unsorted with repeats, and both round-trip exactly as given.
  const std::string listed = method_body("RegisterIdentity", kRegister.with("teams", a({s("t2"), s("t1"), s("t2")}))
                                                        .with("roles", a({s("w"), s("r"), s("w")}))
                                                        .map());
  // The last case shows manager("90") equals a map written by hand with single-entry 81 headers.
  // Unknown keys inside the Manager struct, numeric ones included, are skipped.
  check_methods({
      {method_body("RegisterIdentity", kRegister.map()),
       "82a66d6574686f64b052656769737465724964656e74697479a6706172616d7385a86167656e745f6964a161a4726f6c65a5"
       "4167656e74a57465616d7390a97369676e6174757265a173a5726f6c657390"},
      {method_body("RegisterIdentity", kRegister.reversed().map()), method_body("RegisterIdentity", kRegister.map())},
      {method_body("RegisterIdentity", m({"00", s("a"), "01", s("System"), "02", "90", "cc03", s("s"), b("roles"), "90"})),
       as_system},
      // Lists keep their order and repeats.
      {listed, listed},
      {method_body("RegisterIdentity", kRegister.with("role", m({s("System"), "c0"})).map()), as_system},
      {method_body("RegisterIdentity", kRegister.with("role", m({s("System"), "80"})).map()), as_system},
      {method_body("RegisterIdentity", kRegister.with("role", m({"00", "c0"})).map()), as_system},
      {method_body("RegisterIdentity", kRegister.with("role", m({b("Agent"), "c0"})).map()),
       method_body("RegisterIdentity", kRegister.map())},
      {method_body("RegisterIdentity", kRegister.with("role", manager(bc)).map()), as_manager},
      {method_body("RegisterIdentity", kRegister.with("role", m({s("Manager"), a({bc})})).map()), as_manager},
      {method_body("RegisterIdentity", kRegister.with("role", m({"01", m({"00", bc})})).map()), as_manager},
      // A manager's record passes over keys it does not know.
      {method_body("RegisterIdentity",
          kRegister.with("role", m({s("Manager"), m({s("note"), "01", "07", "c0", s("subordinates"), bc})})).map()),
       as_manager},
      {method_body("RegisterIdentity", kRegister.with("role", manager("90")).map()),
       method_body("RegisterIdentity", kRegister.with("role", "81" + s("Manager") + "81" + s("subordinates") + "90").map())},
  });
}

// Variant names are case-sensitive, so "system" is refused. Manager must carry its struct, and
// System must carry nil or an empty map, not 01. A role map needs exactly one key, so both an
// empty map and a two-key map fail. The params must be a map, so a sequence or nil is refused even
// though a stamp accepts its fields as a sequence.
TEST(RegisterIdentityMethod, Refusals) {
  const std::string fields = "expected one of `agent_id`, `role`, `teams`, `signature`, `roles`";
  // Puts a role value into an otherwise valid request, so each refusal below comes from the role
  // alone.
  const auto with_role = [](const std::string& role) { return method_body("RegisterIdentity", kRegister.with("role", role).map()); };
  check_methods({
      {method_body("RegisterIdentity", kRegister.without("agent_id").map()), err("missing field `agent_id`")},
      {method_body("RegisterIdentity", kRegister.without("role").map()), err("missing field `role`")},
      {method_body("RegisterIdentity", kRegister.without("teams").map()), err("missing field `teams`")},
      {method_body("RegisterIdentity", kRegister.without("signature").map()), err("missing field `signature`")},
      {method_body("RegisterIdentity", kRegister.without("roles").map()), err("missing field `roles`")},
      {method_body("RegisterIdentity", kRegister.with("note", s("x")).map()), err("unknown field `note`, " + fields)},
      {method_body("RegisterIdentity", kRegister.seq()),
       err("invalid type: sequence, expected struct variant Method::RegisterIdentity")},
      {method_body("RegisterIdentity", "c0"), err("invalid type: unit value, expected struct variant Method::RegisterIdentity")},
      {method_body("RegisterIdentity", m({"05", s("x")})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {method_body("RegisterIdentity", m({"c3", s("x")})), err("invalid type: boolean `true`, expected field identifier")},
      {method_body("RegisterIdentity", m({s("agent_id"), s("a"), s("agent_id"), s("a")})), err("duplicate field `agent_id`")},
      {method_body("RegisterIdentity", kRegister.with("teams", s("t1")).map()),
       err("invalid type: string \"t1\", expected a sequence")},
      {method_body("RegisterIdentity", kRegister.with("roles", a({s("r"), "01"})).map()),
       err("invalid type: integer `1`, expected a string")},
      {with_role(s("system")), err("unknown variant `system`, expected one of `System`, `Manager`, `Agent`")},
      {with_role(s("Manager")), err("invalid type: unit variant, expected struct variant")},
      {with_role(m({s("System"), "01"})), err("invalid type: integer `1`, expected unit")},
      {with_role(m({s("System"), "c0", s("Agent"), "c0"})), err("invalid value: map, expected map with a single key")},
      {with_role(m({})), err("invalid value: map, expected map with a single key")},
      {with_role(m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with_role(m({"c2", "c0"})), err("invalid type: boolean `false`, expected variant identifier")},
      {with_role(m({s("Manager"), m({})})), err("missing field `subordinates`")},
      {with_role(m({s("Manager"), "90"})),
       err("invalid length 0, expected struct variant AgentRole::Manager with 1 element")},
      {with_role(m({s("Manager"), a({"90", "90"})})), err("invalid length 2, expected 1 element in sequence")},
      {with_role(m({s("Manager"), "c0"})), err("invalid type: unit value, expected struct variant")},
      {with_role(m({s("Manager"), m({s("subordinates"), "90", s("subordinates"), "90"})})),
       err("duplicate field `subordinates`")},
      {with_role(m({s("Manager"), m({"c0", "90"})})), err("invalid type: unit value, expected field identifier")},
      {with_role("2a"), err("invalid type: integer `42`, expected string or map")},
  });
}

// GetIdentity has only `agent_id`, which is also accepted as a byte array under index key 00.
// Index 01 is out of range for a one-field struct, and params given as a sequence are refused.
TEST(GetIdentityMethod, AgentOnly) {
  const std::string written = method_body("GetIdentity", m({s("agent_id"), s("a")}));
  check_methods({
      {written, "82a66d6574686f64ab4765744964656e74697479a6706172616d7381a86167656e745f6964a161"},
      {method_body("GetIdentity", m({"00", b("a")})), written},
      {method_body("GetIdentity", a({s("a")})), err("invalid type: sequence, expected struct variant Method::GetIdentity")},
      {method_body("GetIdentity", m({})), err("missing field `agent_id`")},
      {method_body("GetIdentity", m({s("agent"), s("a")})), err("unknown field `agent`, expected `agent_id`")},
      {method_body("GetIdentity", m({"01", s("a")})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
  });
}

// The params and the family tag are read before the family's own reader sees
// anything, so these refusals hold whatever each family declares.
TEST(IdentityMethod, FramingRefusals) {
  // These are the eight operation families in declaration order, so family index 8 is one past the
  // end.
  const std::string families =
      "expected one of `config`, `user`, `credential`, `session`, `token`, `mfa`, `access`, `idp`";
  // A stamp with only the actor passes the stamp reader, so the cases that include it can fail
  // only on `op`.
  const std::string stamp = m({s("actor"), kActorIn});
  // The params know only `op` (index 00) and `stamp` (01), and `op` stays required whatever else
  // is given. An empty-sequence stamp fails with the stamp's own length error, not with the
  // missing `op`. Inside `op`, `family` is the tag; in sequence form it is the first element, so
  // ["Users", "get"] fails on the name. A plain string or nil for `op` is refused as not being the
  // tagged enum.
  check_methods({
      {method_body("Identity", a({m({}), "c0"})), err("invalid type: sequence, expected struct variant Method::Identity")},
      {method_body("Identity", s("x")), err("invalid type: string \"x\", expected struct variant Method::Identity")},
      {method_body("Identity", m({})), err("missing field `op`")},
      {method_body("Identity", m({s("stamp"), "c0"})), err("missing field `op`")},
      {method_body("Identity", m({"01", stamp})), err("missing field `op`")},
      {method_body("Identity", m({s("note"), "c0"})), err("unknown field `note`, expected `op` or `stamp`")},
      {method_body("Identity", m({"02", "c0"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("Identity", m({"c0", "c0"})), err("invalid type: unit value, expected field identifier")},
      {method_body("Identity", m({s("stamp"), stamp, s("stamp"), stamp})), err("duplicate field `stamp`")},
      {method_body("Identity", m({s("stamp"), "90"})),
       err("invalid length 0, expected struct IdentityStamp with 8 elements")},
      {method_body("Identity", m({s("op"), m({s("op"), s("get")})})), err("missing field `family`")},
      {method_body("Identity", m({s("op"), "90"})), err("missing field `family`")},
      {method_body("Identity", m({s("op"), m({s("family"), s("config"), s("family"), s("config")})})),
       err("duplicate field `family`")},
      {method_body("Identity", m({s("op"), m({s("family"), s("users")})})), err("unknown variant `users`, " + families)},
      {method_body("Identity", m({s("op"), a({s("Users"), s("get")})})), err("unknown variant `Users`, " + families)},
      {method_body("Identity", m({s("op"), m({s("family"), "08"})})),
       err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      {method_body("Identity", m({s("op"), m({s("family"), "c0"})})),
       err("invalid type: unit value, expected variant identifier")},
      {method_body("Identity", m({s("op"), s("x")})), err("invalid type: string \"x\", expected internally tagged enum IdentityOp")},
      {method_body("Identity", m({s("op"), "c0"})), err("invalid type: unit value, expected internally tagged enum IdentityOp")},
  });
}

}  // namespace
