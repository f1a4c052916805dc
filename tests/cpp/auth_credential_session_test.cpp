// The credential and session families of identity operations, the session
// touch record they share, and how a request's caller was authenticated: read
// as a family's operation map (the identity wrapper has taken "family" out)
// and written back in the canonical form.
#include <gtest/gtest.h>

#include <string>

#include "protocol/auth/auth.hpp"
#include "roundtrip.hpp"

namespace {

namespace au = ov::protocol::auth;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::err;
using ov::test::m;
using ov::test::s;

using ov::test::b;
// One family operation in its canonical form: "op" then "request".
std::string op(const std::string& wire, const std::string& request) { return m({s("op"), s(wire), s("request"), request}); }

// Session touch in canonical form: the token, then the code, which is written even when empty.
std::string touch(const std::string& token, const std::string& code) {
  return m({s("session_token"), s(token), s("code"), s(code)});
}
// One-field reference by `id`, the request body of `revoke_all` and `list`.
std::string ref(const std::string& id) { return m({s("id"), s(id)}); }
// Password-set request whose `must_change` value is passed as raw bytes, so cases can supply
// false, true, nil or an integer there.
std::string password_set(const std::string& must_change) {
  return m({s("principal_id"), s("p1"), s("password"), s("hunter2"), s("must_change"), must_change});
}

// Credential variant names in index order, as quoted by unknown-variant errors.
const std::string kCredentialOps =
    "expected one of `set_password`, `change_password`, `authenticate`, `external_login`, `bootstrap_session`";
// Session variant names, likewise in index order.
const std::string kSessionOps = "expected one of `resolve`, `revoke`, `revoke_all`, `list`";

// The `op` tag may come before or after `request`, or be given as bin or as an index. Indexes in
// one byte, in the 8-bit form or in the 64-bit form are read, while 16- and 32-bit encodings of
// the same number are refused as not being variant identifiers.
TEST(CredentialOp, TagAndRequestEntry) {
  // Canonical set-password operation with `must_change` false.
  const std::string set = op("set_password", password_set("c2"));
  // Canonical change-password operation, which index 1 also selects.
  const std::string change = op("change_password", m({s("current"), s("a"), s("new"), s("b")}));
  // Names are matched exactly, so other casings fail, and a tag index of 5 or more is out of
  // range. A repeated `op` fails before the body is checked. In array form the body must be one
  // element, and its payload is decoded before the surplus is counted, so a short payload reports
  // its own length first.
  const Case cases[] = {
      {set, set},
      // The tag may stand anywhere, as bin, or as an index of 8 or 64 bits.
      {m({s("request"), password_set("c2"), s("op"), s("set_password")}), set},
      {m({b("op"), b("set_password"), b("request"), password_set("c2")}), set},
      {m({s("op"), "01", s("request"), m({s("current"), s("a"), s("new"), s("b")})}), change},
      {m({s("op"), "cc01", "00", m({s("current"), s("a"), s("new"), s("b")})}), change},
      {m({s("op"), "cf0000000000000001", s("request"), m({s("current"), s("a"), s("new"), s("b")})}), change},
      // The sequence form: tag, then the payload.
      {a({s("set_password"), a({s("p1"), s("hunter2")})}), set},
      {a({"00", a({s("p1"), s("hunter2"), "c2"})}), set},
      // Tag refusals, decided the moment the tag is met.
      {m({s("op"), s("SetPassword"), s("request"), password_set("c2")}), err("unknown variant `SetPassword`, " + kCredentialOps)},
      {m({s("op"), s("SET_PASSWORD"), s("request"), password_set("c2")}), err("unknown variant `SET_PASSWORD`, " + kCredentialOps)},
      {m({s("op"), b("set\xFF"), s("request"), password_set("c2")}), err("unknown variant `set\xEF\xBF\xBD`, " + kCredentialOps)},
      {m({s("op"), "05", s("request"), password_set("c2")}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("op"), "cd0002", s("request"), password_set("c2")}), err("invalid type: integer `2`, expected variant identifier")},
      {m({s("op"), "ce00000002", s("request"), password_set("c2")}), err("invalid type: integer `2`, expected variant identifier")},
      {m({s("op"), "c0", s("request"), password_set("c2")}), err("invalid type: unit value, expected variant identifier")},
      {m({s("op"), "07", s("op"), s("set_password")}), err("invalid value: integer `7`, expected variant index 0 <= i < 5")},
      {m({s("op"), s("set_password"), s("request"), password_set("c2"), s("op"), s("set_password")}), err("duplicate field `op`")},
      {m({s("request"), password_set("c2")}), err("missing field `op`")},
      {a({}), err("missing field `op`")},
      {s("set_password"), err("invalid type: string \"set_password\", expected internally tagged enum CredentialOp")},
      // The body holds `request` only.
      {m({s("op"), s("set_password"), s("request"), password_set("c2"), s("stamp"), "c0"}),
       err("unknown field `stamp`, expected `request`")},
      {m({s("op"), s("set_password"), "01", password_set("c2")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("set_password"), "cd0000", password_set("c2")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("op"), s("set_password"), s("request"), password_set("c2"), s("request"), password_set("c3")}),
       err("duplicate field `request`")},
      {m({s("op"), s("set_password")}), err("missing field `request`")},
      {a({s("change_password")}), err("invalid length 0, expected struct variant CredentialOp::ChangePassword with 1 element")},
      {a({s("bootstrap_session")}), err("invalid length 0, expected struct variant CredentialOp::BootstrapSession with 1 element")},
      {a({s("set_password"), a({s("p1"), s("x")}), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      // The payload is read before the extra element is counted.
      {a({s("set_password"), a({s("p1")}), "c0"}), err("invalid length 1, expected struct PasswordSet with 3 elements")},
  };
  check(au::t_credential_op, cases);
}

// An absent `must_change` decodes as false and is always written, but an explicit nil is refused
// as not a boolean. This holds even when a valid duplicate follows: the nil value is judged before
// the repeat is seen.
TEST(CredentialOp, PasswordRecords) {
  const std::string set_false = op("set_password", password_set("c2"));
  const std::string set_true = op("set_password", password_set("c3"));
  // Wraps a request body as a set-password operation.
  auto set = [](const std::string& request) { return op("set_password", request); };
  // Wraps a request body as a change-password operation.
  auto change = [](const std::string& request) { return op("change_password", request); };
  const std::string changed = change(m({s("current"), s("a"), s("new"), s("b")}));
  // Field list quoted when a set-password key is unknown.
  const std::string kSetFields = "expected one of `principal_id`, `password`, `must_change`";
  // Password type errors name only the kind of value, so an integer or boolean password is not
  // echoed, whereas a mistyped principal id shows its number. Empty principal ids and passwords
  // are accepted and written with `must_change` added as false.
  const Case cases[] = {
      // An absent must_change is false, and always written.
      {set(m({s("principal_id"), s("p1"), s("password"), s("hunter2")})), set_false},
      {set(m({s("must_change"), "c3", s("password"), s("hunter2"), s("principal_id"), s("p1")})), set_true},
      {set(m({"00", s("p1"), "cc01", b("hunter2"), "cf0000000000000002", "c3"})), set_true},
      {set(password_set("c0")), err("invalid type: unit value, expected a boolean")},
      {set(password_set("01")), err("invalid type: integer `1`, expected a boolean")},
      {set(m({s("principal_id"), s("p1"), s("password"), s("x"), s("must_change"), "c0", s("must_change"), "c2"})),
       err("invalid type: unit value, expected a boolean")},
      {set(m({s("password"), s("x"), s("must_change"), "c2"})), err("missing field `principal_id`")},
      {set(m({s("must_change"), "c2"})), err("missing field `principal_id`")},
      {set(m({s("principal_id"), s("p1")})), err("missing field `password`")},
      {set(m({s("principal_id"), s("p1"), s("principal_id"), s("p2")})), err("duplicate field `principal_id`")},
      {set(m({s("principal_id"), s("p1"), s("pasword"), s("x")})), err("unknown field `pasword`, " + kSetFields)},
      {set(m({s("principal_id"), s("p1"), "03", s("x")})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {set(m({s("principal_id"), s("p1"), "c0", s("x")})), err("invalid type: unit value, expected field identifier")},
      {set(a({s("p1"), s("hunter2"), "c2", "c2"})), err("invalid length 4, expected 3 elements in sequence")},
      {set(a({s("p1")})), err("invalid length 1, expected struct PasswordSet with 3 elements")},
      {set(s("p1")), err("invalid type: string \"p1\", expected struct PasswordSet")},
      // The password is described by its kind only, whatever was sent.
      {set(m({s("principal_id"), s("p1"), s("password"), "cd1234"})), err("invalid type: an integer, expected a string")},
      {set(m({s("principal_id"), s("p1"), s("password"), "c3"})), err("invalid type: a boolean, expected a string")},
      {set(m({s("principal_id"), s("p1"), s("password"), "c0"})), err("invalid type: unit value, expected a string")},
      {set(m({s("principal_id"), s("p1"), s("password"), b("\xFFsecret")})), err("invalid value: byte array, expected a string")},
      {set(m({s("principal_id"), "05", s("password"), s("x")})), err("invalid type: integer `5`, expected a string")},
      // Empty texts are kept.
      {set(m({s("principal_id"), s(""), s("password"), s("")})),
       set(m({s("principal_id"), s(""), s("password"), s(""), s("must_change"), "c2"}))},
      {changed, changed},
      {change(m({s("new"), s("b"), s("current"), s("a")})), changed},
      {change(a({s("a"), s("b")})), changed},
      {change(a({s("a"), s("b"), s("c")})), err("invalid length 3, expected 2 elements in sequence")},
      {change(a({s("a")})), err("invalid length 1, expected struct PasswordChange with 2 elements")},
      {change(m({s("new"), s("b")})), err("missing field `current`")},
      {change(m({s("current"), s("a")})), err("missing field `new`")},
      {change(m({s("current"), s("a"), s("old"), s("b")})), err("unknown field `old`, expected `current` or `new`")},
      {change(m({s("current"), s("a"), s("new"), "cb3ff0000000000000"})),
       err("invalid type: a floating point number, expected a string")},
  };
  check(au::t_credential_op, cases);
}

// `ip_prefix` and `new_password` are both optional but canonicalise differently: a nil or absent
// `ip_prefix` is left out, while an absent `new_password` is written as an empty string.
TEST(CredentialOp, AuthenticateRequest) {
  auto auth = [](const std::string& request) { return op("authenticate", request); };
  // Canonical form without an IP prefix: four entries ending in an empty new password.
  const std::string four = auth(m({s("username"), s("u"), s("password"), s("pw"), s("session_token"), s("t"),
                                   s("new_password"), s("")}));
  // Canonical form with every field set, in declaration order.
  const std::string five = auth(m({s("username"), s("u"), s("password"), s("pw"), s("session_token"), s("t"),
                                   s("ip_prefix"), s("10.0.0.0/8"), s("new_password"), s("np")}));
  // In array form three leading values suffice, and a fourth nil stands for the absent prefix; two
  // values are refused against the five-field struct. A nil `new_password` is refused even though
  // absence is allowed. Index 2 selects `authenticate`.
  const Case cases[] = {
      {auth(m({s("username"), s("u"), s("password"), s("pw"), s("session_token"), s("t")})), four},
      {auth(m({s("username"), s("u"), s("password"), s("pw"), s("session_token"), s("t"), s("ip_prefix"), "c0"})), four},
      {auth(m({s("new_password"), s("np"), s("ip_prefix"), s("10.0.0.0/8"), s("session_token"), s("t"), s("password"),
               s("pw"), s("username"), s("u")})), five},
      {auth(a({s("u"), s("pw"), s("t")})), four},
      {auth(a({s("u"), s("pw"), s("t"), "c0"})), four},
      {auth(a({s("u"), s("pw"), s("t"), s("10.0.0.0/8"), s("np")})), five},
      {m({s("op"), "02", s("request"), a({s("u"), s("pw"), s("t")})}), four},
      {auth(a({s("u"), s("pw")})), err("invalid length 2, expected struct AuthenticateRequest with 5 elements")},
      {auth(a({s("u"), s("pw"), s("t"), "c0", s(""), s("")})), err("invalid length 6, expected 5 elements in sequence")},
      {auth(m({s("username"), s("u"), s("password"), s("pw")})), err("missing field `session_token`")},
      {auth(m({s("password"), s("pw"), s("session_token"), s("t")})), err("missing field `username`")},
      {auth(m({s("username"), s("u"), s("password"), s("pw"), s("session_token"), s("t"), s("new_password"), "c0"})),
       err("invalid type: unit value, expected a string")},
      {auth(m({s("username"), s("u"), s("session_token"), "2a"})), err("invalid type: an integer, expected a string")},
      {auth(m({s("username"), s("u"), s("mfa"), s("1")})),
       err("unknown field `mfa`, expected one of `username`, `password`, `session_token`, `ip_prefix`, `new_password`")},
      {auth(m({"05", s("u")})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      // A repeat is refused before its value is looked at, also after a nil.
      {auth(m({s("username"), s("u"), s("ip_prefix"), "c0", s("ip_prefix"), s("10")})), err("duplicate field `ip_prefix`")},
      {auth(m({s("username"), s("u"), "03", "c0", b("ip_prefix"), "c0"})), err("duplicate field `ip_prefix`")},
  };
  check(au::t_credential_op, cases);
}

// External login fills `claims` with an empty map when it is absent, drops a nil `username_hint`
// and `ip_prefix`, and writes claims sorted by key.
TEST(CredentialOp, ExternalLogin) {
  auto login = [](const std::string& request) { return op("external_login", request); };
  const std::string groups = a({s("admins"), s("dev")});
  // Claims in sorted key order, the form every claims map is written in; each key maps to a list
  // of strings.
  const std::string sorted_claims = m({s("email"), a({}), s("groups"), groups});
  // Canonical login with only the required fields: empty claims and no hint or prefix.
  const std::string bare = login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1"), s("claims"), "80",
                                    s("session_token"), s("t")}));
  // Canonical login with every field set, in declaration order.
  const std::string full = login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1"), s("claims"), sorted_claims,
                                    s("username_hint"), s("ann"), s("session_token"), s("t"), s("ip_prefix"), s("10.1")}));
  // A repeated claim key, even one given as bin, replaces the earlier list rather than being
  // refused. The array form needs at least five elements, up to the session token. A claims value
  // that is nil or not a list, a non-string list entry and an integer key are all refused by type.
  const Case cases[] = {
      {login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1"), s("session_token"), s("t")})), bare},
      {login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1"), s("claims"), "80", s("username_hint"), "c0",
                s("session_token"), s("t"), s("ip_prefix"), "c0"})), bare},
      // Claims sorted by key, each list in its own order, empty lists kept.
      {login(m({s("ip_prefix"), s("10.1"), s("session_token"), s("t"), s("username_hint"), s("ann"), s("claims"),
                m({s("groups"), groups, s("email"), a({})}), s("subject"), s("sub-1"), s("idp_id"), s("okta")})), full},
      // A repeated claim key: the later list is kept.
      {login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1"), s("claims"),
                m({s("groups"), a({s("x")}), s("email"), a({}), b("groups"), groups}), s("username_hint"), s("ann"),
                s("session_token"), s("t"), s("ip_prefix"), s("10.1")})), full},
      {login(a({s("okta"), s("sub-1"), "80", "c0", s("t")})), bare},
      {login(a({s("okta"), s("sub-1"), sorted_claims, s("ann"), s("t"), s("10.1")})), full},
      {login(a({s("okta"), s("sub-1")})), err("invalid length 4, expected struct ExternalLogin with 6 elements")},
      {login(a({s("okta"), s("sub-1"), "80"})), err("invalid length 4, expected struct ExternalLogin with 6 elements")},
      {login(a({s("okta"), s("sub-1"), "80", "c0"})), err("invalid length 4, expected struct ExternalLogin with 6 elements")},
      {login(a({s("okta"), s("sub-1"), "80", "c0", s("t"), "c0", "c0"})), err("invalid length 7, expected 6 elements in sequence")},
      {login(m({s("idp_id"), s("okta"), s("claims"), "c0"})), err("invalid type: unit value, expected a map")},
      {login(m({s("idp_id"), s("okta"), s("claims"), m({s("email"), s("a@b")})})),
       err("invalid type: string \"a@b\", expected a sequence")},
      {login(m({s("idp_id"), s("okta"), s("claims"), m({s("groups"), a({"01"})})})),
       err("invalid type: integer `1`, expected a string")},
      {login(m({s("idp_id"), s("okta"), s("claims"), m({"01", a({})})})), err("invalid type: integer `1`, expected a string")},
      {login(m({s("idp_id"), s("okta"), s("subject"), s("sub-1")})), err("missing field `session_token`")},
      {login(m({s("subject"), s("sub-1"), s("session_token"), s("t")})), err("missing field `idp_id`")},
      {login(m({s("idp_id"), s("okta"), s("session_token"), s("t")})), err("missing field `subject`")},
      {login(m({s("idp_id"), s("okta"), s("email"), s("t")})),
       err("unknown field `email`, expected one of `idp_id`, `subject`, `claims`, `username_hint`, `session_token`, "
           "`ip_prefix`")},
  };
  check(au::t_credential_op, cases);
}

// Bootstrap carries a session touch, so an absent code becomes an empty string and keys foreign to
// the touch are refused.
TEST(CredentialOp, BootstrapSessionCarriesTheSessionTouch) {
  const std::string boot = op("bootstrap_session", touch("t", ""));
  // In array form index 4 selects `bootstrap_session`.
  const Case cases[] = {
      {op("bootstrap_session", m({s("session_token"), s("t")})), boot},
      {a({"04", a({s("t")})}), boot},
      {op("bootstrap_session", m({s("id"), s("t")})), err("unknown field `id`, expected `session_token` or `code`")},
  };
  check(au::t_credential_op, cases);
}

// `resolve` and `revoke` carry a session touch, and `revoke_all` and `list` carry an id reference.
// A body of the other kind is refused at its first unknown key.
TEST(SessionOp, Operations) {
  // Canonical resolve with a code.
  const std::string resolve = op("resolve", touch("tok", "123456"));
  // Canonical resolve where the code was absent or empty: the empty code is still written.
  const std::string resolve_empty = op("resolve", touch("tok", ""));
  const std::string revoke_all = op("revoke_all", ref("u1"));
  const std::string list = op("list", ref("u1"));
  // The tag is judged as soon as it is met, so a bad name wins over an earlier nil `code`. A
  // `family` key inside the operation is unknown, since the operation body holds only `request`.
  const Case cases[] = {
      {resolve, resolve},
      {op("resolve", m({s("session_token"), s("tok")})), resolve_empty},
      {op("resolve", touch("tok", "")), resolve_empty},
      {m({s("request"), m({s("code"), s("123456"), s("session_token"), s("tok")}), s("op"), s("resolve")}), resolve},
      {a({s("revoke"), a({s("tok"), s("123456")})}), op("revoke", touch("tok", "123456"))},
      {m({s("op"), "03", s("request"), ref("u1")}), list},
      {m({s("op"), s("revoke_all"), "00", a({s("u1")})}), revoke_all},
      {m({s("op"), "02", s("request"), m({"00", b("u1")})}), revoke_all},
      {m({s("op"), "04", s("request"), ref("u1")}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("op"), s("RevokeAll"), s("request"), ref("u1")}), err("unknown variant `RevokeAll`, " + kSessionOps)},
      {m({s("op"), s("revoke-all"), s("request"), ref("u1")}), err("unknown variant `revoke-all`, " + kSessionOps)},
      {m({s("op"), s("Resolve"), s("request"), ref("u1")}), err("unknown variant `Resolve`, " + kSessionOps)},
      {m({s("op"), "cd0003", s("request"), ref("u1")}), err("invalid type: integer `3`, expected variant identifier")},
      // The tag is judged before a later faulty body entry.
      {m({s("code"), "c0", s("op"), s("nope")}), err("unknown variant `nope`, " + kSessionOps)},
      {m({s("op"), s("revoke_all"), s("request"), touch("tok", "")}), err("unknown field `session_token`, expected `id`")},
      {m({s("op"), s("revoke"), s("request"), ref("u1")}), err("unknown field `id`, expected `session_token` or `code`")},
      {m({s("op"), s("list"), s("request"), m({})}), err("missing field `id`")},
      {m({s("op"), s("list"), s("request"), a({s("u1"), s("u2")})}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("list")}), err("invalid length 0, expected struct variant SessionOp::List with 1 element")},
      {a({s("resolve")}), err("invalid length 0, expected struct variant SessionOp::Resolve with 1 element")},
      {a({s("revoke_all"), ref("u1"), ref("u2")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("op"), s("resolve"), s("request"), touch("tok", ""), s("family"), s("session")}),
       err("unknown field `family`, expected `request`")},
      {"c0", err("invalid type: unit value, expected internally tagged enum SessionOp")},
  };
  check(au::t_session_op, cases);
}

// The touch requires the token and defaults the code to an empty string. An explicit nil code
// fails, even when a valid code follows it.
TEST(SessionTouch, Fields) {
  const std::string tok = touch("tok", "");
  // In array form one or two strings are accepted and an empty array fails against the two-element
  // struct. Integer and bin values for the token or code report only their kind.
  const Case cases[] = {
      {touch("tok", "9"), touch("tok", "9")},
      {m({s("session_token"), s("tok")}), tok},
      {m({"01", s("9"), "00", s("tok")}), touch("tok", "9")},
      {m({b("session_token"), b("tok"), b("code"), b("9")}), touch("tok", "9")},
      {a({s("tok")}), tok},
      {a({s("tok"), s("9")}), touch("tok", "9")},
      {a({}), err("invalid length 0, expected struct SessionTouch with 2 elements")},
      {a({s("a"), s("b"), s("c")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("code"), s("9")}), err("missing field `session_token`")},
      {m({s("session_token"), s("tok"), s("code"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("session_token"), s("tok"), s("ip_prefix"), s("10")}),
       err("unknown field `ip_prefix`, expected `session_token` or `code`")},
      {m({s("session_token"), s("tok"), "02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("session_token"), s("tok"), s("session_token"), s("tok")}), err("duplicate field `session_token`")},
      {m({s("code"), "c0", s("code"), s("9")}), err("invalid type: unit value, expected a string")},
      // Tokens and codes are never shown in an error.
      {m({s("session_token"), "d3000000e8d4a51000"}), err("invalid type: an integer, expected a string")},
      {m({s("session_token"), s("t"), s("code"), "cd3039"}), err("invalid type: an integer, expected a string")},
      {m({s("session_token"), b("\xC3\x28")}), err("invalid value: byte array, expected a string")},
      {b("tok"), err("invalid type: byte array, expected struct SessionTouch")},
  };
  check(au::t_session_touch, cases);
}

// A method is read either as a bare name or as a single-key map keyed by name, bin or index whose
// value is nil or an empty map, and it is always written back as the bare name.
TEST(AuthenticationMethod, NamesAndSingleEntryMaps) {
  const std::string kNames = "expected one of `workload_identity`, `oidc`, `mutual_tls`, `local_process`";
  // Indexes follow the listed order, so 3 is `local_process`. Refused inputs include 16-bit
  // indexes, non-unit map values, empty or multi-key maps, other casings, and inputs that are
  // neither string nor map.
  const Case cases[] = {
      {s("workload_identity"), "b1" + compact_hex("workload_identity")},
      {s("mutual_tls"), s("mutual_tls")},
      {m({s("oidc"), "c0"}), "a4" + compact_hex("oidc")},
      {m({s("oidc"), "80"}), s("oidc")},
      {m({b("mutual_tls"), "c0"}), s("mutual_tls")},
      {m({"03", "c0"}), s("local_process")},
      {m({"cc00", "80"}), s("workload_identity")},
      {m({"cf0000000000000001", "c0"}), s("oidc")},
      {m({s("oidc"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({s("oidc"), m({s("a"), "c0"})}), err("invalid type: map, expected unit")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({"c0", "c0"}), err("invalid type: unit value, expected variant identifier")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("oidc"), "c0", s("mutual_tls"), "c0"}), err("invalid value: map, expected map with a single key")},
      {s("OIDC"), err("unknown variant `OIDC`, " + kNames)},
      {s("mutual-tls"), err("unknown variant `mutual-tls`, " + kNames)},
      {s("MutualTls"), err("unknown variant `MutualTls`, " + kNames)},
      {m({b("oidc\xFF"), "c0"}), err("unknown variant `oidc\xEF\xBF\xBD`, " + kNames)},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {b("oidc"), err("invalid type: byte array, expected string or map")},
      {a({s("oidc")}), err("invalid type: sequence, expected string or map")},
  };
  check(au::t_authentication_method, cases);
}

}  // namespace
