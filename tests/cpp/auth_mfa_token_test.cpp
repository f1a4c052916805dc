// The multi-factor and token families of the identity directory, read from the
// map that remains once "family" is taken out (or the sequence after it) and
// written back as "op" and "request".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/auth/auth.hpp"
#include "roundtrip.hpp"

namespace {

namespace au = ov::protocol::auth;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::roundtrip;
using ov::test::s;

using ov::test::b;

// The canonical operation entries: "op" with the wire name, "request" with the payload.
std::string op(const std::string& wire, const std::string& payload) {
  // Builds the form every operation is written in: a two-entry map with "op" first, holding the
  // wire name as a string, then "request" holding the payload. Inputs in other shapes, such as
  // reordered keys, index tags, bin keys or sequences, are compared against this form, so it is
  // the expected output of most cases.
  return m({s("op"), s(wire), s("request"), payload});
}

// A session token plus code payload, shared by verify_totp, confirm_totp and
// consume_recovery_code; the framing test shows its decoded type is SessionTouch. Its sequence
// form is ["st", "123456"], in field order.
const std::string kTouch = m({s("session_token"), s("st"), s("code"), s("123456")});
// The one-field reference payload used by remove_webauthn and revoke_api_key. A one-element
// sequence ["k1"] reads as the same value, while any other key, such as credential_id or key_id,
// is refused with "expected `id`".
const std::string kRef = m({s("id"), s("k1")});

// The MFA variant names in declaration order, which is also the order integer tags index:
// enroll_totp is 0, verify_totp is 2 and set_recovery_codes is 3, so 9 is the first index out of
// range. This text is appended to each unknown-variant message for the family.
const std::string kMfaVariants =
    "expected one of `enroll_totp`, `confirm_totp`, `verify_totp`, `set_recovery_codes`, "
    "`consume_recovery_code`, `register_webauthn`, `webauthn_credentials`, `verify_webauthn`, "
    "`remove_webauthn`";
// The token variant names in index order: revoke_api_key is 4 and issue_password_reset is 5, so
// tag 6 is out of range. This text is appended to each unknown-variant message for TokenOp.
const std::string kTokenVariants =
    "expected one of `issue_one_time`, `redeem_one_time`, `issue_api_key`, `verify_api_key`, "
    "`revoke_api_key`, `issue_password_reset`";

// Covers how the MFA tag and its single "request" field are read: in either key order, by name,
// index or bin, from a map or a two-element sequence. It also covers which error wins when several
// faults are present at once.
TEST(MfaOp, TagAndRequestFraming) {
  // The canonical written bytes for a TOTP check; the accepted framings below are each compared
  // against exactly these bytes.
  const std::string verify = op("verify_totp", kTouch);
  // Each case pairs an input with either the expected written bytes or an err message. The first
  // case spells out the MessagePack form: a two-entry map holding "op" with its name, then
  // "request" with a two-entry map of session_token and code. Index 2 selects verify_totp. An
  // 8-bit or 64-bit unsigned index is accepted, but a 16-bit one is refused as a variant
  // identifier. In the map form with "nope" followed by a second "op", the unknown name is
  // reported rather than the duplicate, because the tag is resolved as soon as it is met.
  const Case cases[] = {
      // The written form of a TOTP check, byte for byte.
      {verify, "82" "a26f70" "ab" + compact_hex("verify_totp") + "a7" + compact_hex("request") + "82" "ad" +
                   compact_hex("session_token") + s("st") + "a4" + compact_hex("code") + s("123456")},
      // The tag may follow the request; the tag and `request` by index or as bin.
      {m({s("request"), kTouch, s("op"), s("verify_totp")}), verify},
      {m({s("op"), "02", "00", kTouch}), verify},
      {m({b("op"), b("verify_totp"), b("request"), kTouch}), verify},
      {m({s("op"), "cc02", "cf0000000000000000", kTouch}), verify},
      {m({s("op"), "03", s("request"), m({s("session_token"), s("st"), s("codes"), a({})})}),
       op("set_recovery_codes", m({s("session_token"), s("st"), s("codes"), "90"}))},
      // The sequence form: the tag, then the payload.
      {a({s("verify_totp"), kTouch}), verify},
      {a({"02", a({s("st"), s("123456")})}), verify},
      // Tag faults, resolved the moment the tag is met.
      {m({s("op"), "09", s("request"), kTouch}), err("invalid value: integer `9`, expected variant index 0 <= i < 9")},
      {m({s("op"), "cd0002", s("request"), kTouch}),
       err("invalid type: integer `2`, expected variant identifier")},
      {m({s("op"), s("EnrollTotp"), s("request"), kTouch}),
       err("unknown variant `EnrollTotp`, " + kMfaVariants)},
      {m({s("op"), s("verify_totp"), s("op"), s("verify_totp"), s("request"), kTouch}),
       err("duplicate field `op`")},
      {m({s("op"), s("nope"), s("op"), s("verify_totp")}), err("unknown variant `nope`, " + kMfaVariants)},
      {m({s("request"), kTouch}), err("missing field `op`")},
      {a({}), err("missing field `op`")},
      {s("verify_totp"), err("invalid type: string \"verify_totp\", expected internally tagged enum MfaOp")},
      // The operation's one field.
      {m({s("op"), s("verify_totp")}), err("missing field `request`")},
      {m({s("op"), s("verify_totp"), s("request"), kTouch, s("stamp"), "c0"}),
       err("unknown field `stamp`, expected `request`")},
      {m({s("op"), s("verify_totp"), "01", kTouch}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), s("verify_totp"), s("request"), kTouch, "00", kTouch}), err("duplicate field `request`")},
      // A faulty payload is reported before a later repeated `request`.
      {m({s("op"), s("verify_totp"), s("request"), "c0", s("request"), kTouch}),
       err("invalid type: unit value, expected struct SessionTouch")},
      {m({s("op"), s("verify_totp"), "c0", kTouch}), err("invalid type: unit value, expected field identifier")},
      {a({s("enroll_totp")}), err("invalid length 0, expected struct variant MfaOp::EnrollTotp with 1 element")},
      {a({s("verify_totp"), kTouch, kTouch, kTouch}), err("invalid length 3, expected 1 element in sequence")},
  };
  // Hands the framing cases to check together with the MFA operation codec from the auth header.
  check(au::t_mfa_op, cases);
}

// Checks the TOTP enrollment and recovery-code payloads in map, reversed-map and sequence forms.
// It also checks the errors for short, long, incomplete, unknown-keyed and wrongly typed payloads.
TEST(MfaOp, TotpEnrollAndRecoveryCodes) {
  // The expected output repeats this exact text, so the decoder keeps the secret as given and does
  // not check its alphabet.
  const Entries enroll{{{"session_token", s("st")}, {"secret_base32", s("not base32 at all!")}}};
  // Four codes, with a repeat and an empty string. The written list keeps all four in input order,
  // unlike API key scopes, which are sorted and deduplicated.
  const Entries codes{{{"session_token", s("st")}, {"codes", a({s("b"), s(""), s("a"), s("b")})}}};
  // Builds the same op/request map as op(). Cases compare its result against op() output, so the
  // two must stay byte-identical.
  const auto mfa = [](const std::string& wire, const std::string& payload) {
    return m({s("op"), s(wire), s("request"), payload});
  };
  // A two-field struct needs exactly two sequence elements: one element gives the "with 2
  // elements" message, three give "2 elements in sequence". The integer key 2 is out of range
  // because TotpEnroll's fields are indexed 0 and 1. The codes field must be a sequence, so nil
  // and a plain string are both refused.
  const Case cases[] = {
      // Any secret text passes; codes keep their order, repeats and empties included.
      {mfa("enroll_totp", enroll.map()), op("enroll_totp", enroll.map())},
      {mfa("enroll_totp", enroll.reversed().map()), op("enroll_totp", enroll.map())},
      {mfa("enroll_totp", enroll.seq()), op("enroll_totp", enroll.map())},
      {mfa("set_recovery_codes", codes.map()), op("set_recovery_codes", codes.map())},
      {mfa("set_recovery_codes", codes.seq()), op("set_recovery_codes", codes.map())},
      {mfa("enroll_totp", a({s("st")})), err("invalid length 1, expected struct TotpEnroll with 2 elements")},
      {mfa("enroll_totp", a({s("st"), s("x"), s("y")})), err("invalid length 3, expected 2 elements in sequence")},
      {mfa("enroll_totp", m({})), err("missing field `session_token`")},
      {mfa("enroll_totp", enroll.without("secret_base32").map()), err("missing field `secret_base32`")},
      {mfa("enroll_totp", enroll.with("secret", s("x")).map()),
       err("unknown field `secret`, expected `session_token` or `secret_base32`")},
      {mfa("enroll_totp", m({"02", s("x")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {mfa("enroll_totp", s("x")), err("invalid type: string \"x\", expected struct TotpEnroll")},
      {mfa("set_recovery_codes", codes.with("codes", "c0").map()),
       err("invalid type: unit value, expected a sequence")},
      {mfa("set_recovery_codes", m({s("session_token"), s("st"), s("codes"), s("a")})),
       err("invalid type: a string, expected a sequence")},
      {mfa("set_recovery_codes", codes.with("extra", "c0").map()),
       err("unknown field `extra`, expected `session_token` or `codes`")},
      {mfa("set_recovery_codes", s("x")), err("invalid type: string \"x\", expected struct RecoveryCodesSet")},
  };
  check(au::t_mfa_op, cases);
}

// A refused secret is described by its kind only.
TEST(MfaOp, RefusedSecretsShowNoContent) {
  // Fields holding tokens, codes, secrets and credential material report only the kind of a wrong
  // value ("an integer", "a boolean"), never the value itself. This differs from sign_count
  // errors, which print `-1`. A bin is accepted as text only when it is valid UTF-8: \xff\xfe is
  // refused, while a readable bin secret is written back as a string.
  const Case cases[] = {
      {op("set_recovery_codes", m({s("session_token"), s("st"), s("codes"), a({s("a"), "07"})})),
       err("invalid type: an integer, expected a string")},
      {op("set_recovery_codes", m({s("session_token"), "c3", s("codes"), a({})})),
       err("invalid type: a boolean, expected a string")},
      {op("enroll_totp", m({s("session_token"), s("st"), s("secret_base32"), b("\xff\xfe")})),
       err("invalid value: byte array, expected a string")},
      {op("enroll_totp", m({s("session_token"), s("st"), s("secret_base32"), b("JBSWY3DP")})),
       op("enroll_totp", m({s("session_token"), s("st"), s("secret_base32"), s("JBSWY3DP")}))},
      // Credential material counts as a credential.
      {op("register_webauthn", m({s("credential_id"), "cd3039"})), err("invalid type: an integer, expected a string")},
      {op("register_webauthn", m({s("public_key_cose"), "cb3ff8000000000000"})),
       err("invalid type: a floating point number, expected a string")},
      {op("register_webauthn", m({s("aaguid"), "07"})), err("invalid type: an integer, expected a string")},
      {op("verify_webauthn", m({s("credential_id"), "c2"})), err("invalid type: a boolean, expected a string")},
  };
  check(au::t_mfa_op, cases);
}

// Covers WebAuthn registration: the optional aaguid, the defaulted transports, the sign counter's
// integer range, key material given as text, and the sequence form with trailing optional fields.
TEST(MfaOp, WebauthnCredential) {
  // Seven fields in declaration order. transports holds a repeat, and because the list round-trips
  // unchanged, its order and duplicates are kept.
  const Entries cred{{{"session_token", s("st")},
                      {"credential_id", s("cid")},
                      {"name", s("key")},
                      {"public_key_cose", s("pk")},
                      {"sign_count", "07"},
                      {"aaguid", s("ag")},
                      {"transports", a({s("usb"), s("nfc"), s("usb")})}}};
  // The expected form when aaguid is absent or nil: the key is left out of the written map,
  // leaving six entries.
  const std::string no_aaguid = cred.without("aaguid").map();
  // The shortest written form: no aaguid, and transports as the empty array 90, which is still
  // written.
  const std::string bare = cred.without("aaguid").with("transports", "90").map();
  const auto reg = [](const std::string& payload) { return op("register_webauthn", payload); };
  // Counter cases: ceffffffff is the top of u32 and passes. The value 7 given in 8-bit signed or
  // 64-bit unsigned width is written as the plain 07 of cred. 4294967296 is one past the top, and
  // -1 is below zero. The sequence form needs the first five fields; a sixth nil aaguid is dropped
  // and the missing transports is filled in as empty, so both give bare. An integer map key 7 is
  // out of range for seven fields indexed 0 to 6.
  const Case cases[] = {
      {reg(cred.map()), reg(cred.map())},
      {reg(cred.reversed().map()), reg(cred.map())},
      // Without aaguid, or with it nil: six entries; an empty aaguid is kept.
      {reg(cred.without("aaguid").map()), reg(no_aaguid)},
      {reg(cred.with("aaguid", "c0").map()), reg(no_aaguid)},
      {reg(cred.with("aaguid", s("")).map()), reg(cred.with("aaguid", s("")).map())},
      // Without transports: the empty list, always written.
      {reg(cred.without("aaguid").without("transports").map()), reg(bare)},
      {reg(cred.with("transports", "c0").map()), err("invalid type: unit value, expected a sequence")},
      // The counter: the whole u32 range, in any integer width.
      {reg(cred.with("sign_count", "ceffffffff").map()), reg(cred.with("sign_count", "ceffffffff").map())},
      {reg(cred.with("sign_count", "cf0000000000000007").map()), reg(cred.map())},
      {reg(cred.with("sign_count", "d007").map()), reg(cred.map())},
      {reg(cred.with("sign_count", "d300000000ffffffff").map()), reg(cred.with("sign_count", "ceffffffff").map())},
      {reg(cred.with("sign_count", "cf0000000100000000").map()),
       err("invalid value: integer `4294967296`, expected u32")},
      {reg(cred.with("sign_count", "ff").map()), err("invalid value: integer `-1`, expected u32")},
      {reg(cred.with("sign_count", "cb3ff8000000000000").map()),
       err("invalid type: floating point `1.5`, expected u32")},
      // Key material as text: a UTF-8 bin is text, any other bin refused.
      {reg(cred.with("public_key_cose", b("pk")).map()), reg(cred.map())},
      {reg(cred.with("public_key_cose", b("\xc3\x28")).map()), err("invalid value: byte array, expected a string")},
      // The sequence form: five elements suffice, four do not, eight are too many.
      {reg(a({s("st"), s("cid"), s("key"), s("pk"), "07"})), reg(bare)},
      {reg(a({s("st"), s("cid"), s("key"), s("pk"), "07", "c0"})), reg(bare)},
      {reg(cred.seq()), reg(cred.map())},
      {reg(a({s("st"), s("cid"), s("key"), s("pk")})),
       err("invalid length 4, expected struct WebauthnCredential with 7 elements")},
      {reg(a({s("st"), s("cid"), s("key"), s("pk"), "07", "c0", "90", "c0"})),
       err("invalid length 8, expected 7 elements in sequence")},
      {reg(cred.with("counter", "00").map()),
       err("unknown field `counter`, expected one of `session_token`, `credential_id`, `name`, `public_key_cose`, "
           "`sign_count`, `aaguid`, `transports`")},
      {reg(m({"07", "00"})), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {reg(cred.without("name").map()), err("missing field `name`")},
      {reg(m({s("name"), s("a"), s("name"), s("b")})), err("duplicate field `name`")},
      // A faulty value is reported before a later repeated or unknown key.
      {reg(m({s("sign_count"), "ff", s("sign_count"), "00"})), err("invalid value: integer `-1`, expected u32")},
      {reg(m({s("sign_count"), "ff", s("x"), "00"})), err("invalid value: integer `-1`, expected u32")},
      {reg("c0"), err("invalid type: unit value, expected struct WebauthnCredential")},
  };
  check(au::t_mfa_op, cases);
}

// Covers verify_webauthn with its new counter, the session-only credential listing, and the
// reference payload used for removal.
TEST(MfaOp, WebauthnUseListAndRemoval) {
  // All three fields are required: dropping new_sign_count is an error, a two-element sequence is
  // too short, and four elements are one too many.
  const Entries use{{{"session_token", s("st")}, {"credential_id", s("cid")}, {"new_sign_count", "cd0100"}}};
  // webauthn_credentials takes a map holding only session_token and writes it back with a code
  // entry set to the empty string, giving the same two keys as kTouch. confirm_totp,
  // consume_recovery_code and remove_webauthn round-trip their payloads unchanged, and removal
  // accepts the one-element sequence form of kRef.
  const Case cases[] = {
      {op("verify_webauthn", use.map()), op("verify_webauthn", use.map())},
      {op("verify_webauthn", use.seq()), op("verify_webauthn", use.map())},
      {op("verify_webauthn", use.without("new_sign_count").map()), err("missing field `new_sign_count`")},
      {op("verify_webauthn", a({s("st"), s("cid")})),
       err("invalid length 2, expected struct WebauthnUse with 3 elements")},
      {op("verify_webauthn", a({s("st"), s("cid"), "00", "00"})),
       err("invalid length 4, expected 3 elements in sequence")},
      {op("verify_webauthn", use.with("x", "00").map()),
       err("unknown field `x`, expected one of `session_token`, `credential_id`, `new_sign_count`")},
      {op("verify_webauthn", m({"03", "00"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {op("verify_webauthn", "07"), err("invalid type: integer `7`, expected struct WebauthnUse")},
      {op("webauthn_credentials", m({s("session_token"), s("st")})),
       op("webauthn_credentials", m({s("session_token"), s("st"), s("code"), s("")}))},
      {op("confirm_totp", kTouch), op("confirm_totp", kTouch)},
      {op("consume_recovery_code", kTouch), op("consume_recovery_code", kTouch)},
      {op("remove_webauthn", kRef), op("remove_webauthn", kRef)},
      {op("remove_webauthn", a({s("k1")})), op("remove_webauthn", kRef)},
      {op("remove_webauthn", m({s("credential_id"), s("k1")})), err("unknown field `credential_id`, expected `id`")},
  };
  check(au::t_mfa_op, cases);
}

// Token operation framing, mirroring the MFA framing test with six variants.
TEST(TokenOp, TagAndRequestFraming) {
  // The canonical revoke operation; revoke_api_key is index 4 in kTokenVariants.
  const std::string revoke = op("revoke_api_key", kRef);
  // Tag 4 as an 8-bit index is accepted, but as a 16-bit or 32-bit index it is refused as a
  // variant identifier. Names match case-sensitively. A bin tag holding a non-UTF-8 byte is still
  // read as a name, and the bad byte shows up as the replacement character U+FFFD in the
  // unknown-variant message. The last case reads a three-element sequence into the password
  // reset's named fields username, token and ttl_ms.
  const Case cases[] = {
      {revoke, revoke},
      {m({s("request"), kRef, s("op"), s("revoke_api_key")}), revoke},
      {m({s("op"), "04", "00", kRef}), revoke},
      {m({s("op"), "cc04", s("request"), kRef}), revoke},
      {m({s("op"), "cd0004", s("request"), kRef}), err("invalid type: integer `4`, expected variant identifier")},
      {m({s("op"), "ce00000004", s("request"), kRef}), err("invalid type: integer `4`, expected variant identifier")},
      {m({s("op"), "06", s("request"), kRef}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({s("op"), s("Revoke_Api_Key"), s("request"), kRef}),
       err("unknown variant `Revoke_Api_Key`, " + kTokenVariants)},
      {m({s("op"), b("revoke\xffkey"), s("request"), kRef}),
       err("unknown variant `revoke\xEF\xBF\xBDkey`, " + kTokenVariants)},
      {m({s("op"), s("revoke_api_key"), s("op"), s("revoke_api_key"), s("request"), kRef}),
       err("duplicate field `op`")},
      {m({s("request"), kRef}), err("missing field `op`")},
      {m({s("op"), s("revoke_api_key"), s("stamp"), "c0", s("request"), kRef}),
       err("unknown field `stamp`, expected `request`")},
      {m({s("op"), s("revoke_api_key"), s("request"), m({s("key_id"), s("k1")})}),
       err("unknown field `key_id`, expected `id`")},
      {a({s("revoke_api_key")}), err("invalid length 0, expected struct variant TokenOp::RevokeApiKey with 1 element")},
      {a({s("revoke_api_key"), kRef, kRef}), err("invalid length 2, expected 1 element in sequence")},
      {"c3", err("invalid type: boolean `true`, expected internally tagged enum TokenOp")},
      // The sequence form with a password reset given as a sequence.
      {a({s("issue_password_reset"), a({s("u"), s("t"), "cd03e8"})}),
       op("issue_password_reset", m({s("username"), s("u"), s("token"), s("t"), s("ttl_ms"), "cd03e8"}))},
  };
  check(au::t_token_op, cases);
}

// Covers issuing a one-time token: the optional principal_id, the purpose enum in plain string or
// single-key map form, and the u64 lifetime.
TEST(TokenOp, OneTimeTokensAndPurposes) {
  // Five fields in declaration order. purpose is given as a plain string, which is also the form
  // it is written in.
  const Entries issue{{{"session_token", s("st")},
                       {"purpose", s("invite")},
                       {"principal_id", s("p")},
                       {"token", s("tok")},
                       {"ttl_ms", "00"}}};
  // The expected output when principal_id is absent or nil: four entries, with the key omitted.
  const std::string four = issue.without("principal_id").map();
  const auto iss = [](const std::string& payload) { return op("issue_one_time", payload); };
  // In the sequence form, principal_id must still hold its place as nil, because a four-element
  // sequence is too short. A purpose map needs exactly one key, mapping to nil or an empty map. An
  // integer key indexes the purpose list, so 2 gives invite and 5 is out of range; a bin key reads
  // as its name. An empty or two-key map is refused, and so is a bare bin or integer purpose. The
  // iss("90") case shows that an empty sequence reports the struct length error.
  const Case cases[] = {
      {iss(issue.map()), iss(issue.map())},
      {iss(issue.with("principal_id", "c0").map()), iss(four)},
      {iss(four), iss(four)},
      {iss(issue.seq()), iss(issue.map())},
      {iss(a({s("st"), s("invite"), "c0", s("tok"), "00"})), iss(four)},
      {iss(a({s("st"), s("invite"), "c0", s("tok")})),
       err("invalid length 4, expected struct OneTimeTokenIssue with 5 elements")},
      {iss(a({s("st"), s("invite"), "c0", s("tok"), "00", "00"})),
       err("invalid length 6, expected 5 elements in sequence")},
      // A purpose as a one-entry map by name or index, always written as its name.
      {iss(issue.with("purpose", m({s("invite"), "c0"})).map()), iss(issue.map())},
      {iss(issue.with("purpose", m({s("invite"), "80"})).map()), iss(issue.map())},
      {iss(issue.with("purpose", m({"02", "c0"})).map()), iss(issue.map())},
      {iss(issue.with("purpose", m({b("invite"), "c0"})).map()), iss(issue.map())},
      {iss(issue.with("purpose", m({s("invite"), "01"})).map()), err("invalid type: integer `1`, expected unit")},
      {iss(issue.with("purpose", "80").map()), err("invalid value: map, expected map with a single key")},
      {iss(issue.with("purpose", m({s("invite"), "c0", s("link_claim"), "c0"})).map()),
       err("invalid value: map, expected map with a single key")},
      {iss(issue.with("purpose", m({"05", "c0"})).map()),
       err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {iss(issue.with("purpose", m({"c0", "c0"})).map()), err("invalid type: unit value, expected variant identifier")},
      {iss(issue.with("purpose", b("invite")).map()), err("invalid type: byte array, expected string or map")},
      {iss(issue.with("purpose", "02").map()), err("invalid type: integer `2`, expected string or map")},
      {iss(issue.with("purpose", s("Invite")).map()),
       err("unknown variant `Invite`, expected one of `credential_reset`, `email_verify`, `invite`, `link_claim`, "
           "`admin_reset`")},
      // Lifetimes: the whole u64 range, nothing negative.
      {iss(issue.with("ttl_ms", "cfffffffffffffffff").map()), iss(issue.with("ttl_ms", "cfffffffffffffffff").map())},
      {iss(issue.with("ttl_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {iss(issue.without("token").map()), err("missing field `token`")},
      {iss(issue.with("scopes", "90").map()),
       err("unknown field `scopes`, expected one of `session_token`, `purpose`, `principal_id`, `token`, `ttl_ms`")},
      {iss("90"), err("invalid length 0, expected struct OneTimeTokenIssue with 5 elements")},
  };
  check(au::t_token_op, cases);
}

// Covers redeeming a one-time token, with its optional new password and account link, and the
// payload that issues a password reset.
TEST(TokenOp, RedeemAndPasswordReset) {
  // The account link sub-struct, in which subject is required. When the link arrives as a
  // two-element sequence, principal_id is written as the empty string.
  const std::string link = m({s("idp_id"), s("i"), s("subject"), s("sub"), s("principal_id"), s("p")});
  // Four fields in declaration order. link is optional: when it is nil or absent, it is left out
  // of the written map.
  const Entries redeem{{{"purpose", s("link_claim")}, {"token", s("t")}, {"new_password", s("pw")}, {"link", link}}};
  // The expected output without a link: three entries.
  const std::string three = redeem.without("link").map();
  const auto red = [](const std::string& payload) { return op("redeem_one_time", payload); };
  const Entries reset{{{"username", s("u")}, {"token", s("t")}, {"ttl_ms", "00"}}};
  const auto rst = [](const std::string& payload) { return op("issue_password_reset", payload); };
  // An absent new_password is written as the empty string, but an explicit nil is refused, so only
  // a missing key takes the default. A sequence needs at least purpose and token: two elements
  // give new_password "", and four elements ending in a nil link give three. For the reset
  // payload, ttl_ms rejects -1 and even the whole-valued float 1.0.
  const Case cases[] = {
      {red(redeem.map()), red(redeem.map())},
      {red(redeem.with("link", "c0").map()), red(three)},
      {red(redeem.without("new_password").without("link").map()),
       red(m({s("purpose"), s("link_claim"), s("token"), s("t"), s("new_password"), s("")}))},
      {red(redeem.with("new_password", "c0").map()), err("invalid type: unit value, expected a string")},
      // A sequence of the first two or three fields is complete.
      {red(a({s("link_claim"), s("t")})),
       red(m({s("purpose"), s("link_claim"), s("token"), s("t"), s("new_password"), s("")}))},
      {red(a({s("link_claim"), s("t"), s("pw")})), red(three)},
      {red(a({s("link_claim"), s("t"), s("pw"), "c0"})), red(three)},
      {red(a({s("link_claim"), s("t"), s("pw"), a({s("i"), s("sub")})})),
       red(redeem.with("link", m({s("idp_id"), s("i"), s("subject"), s("sub"), s("principal_id"), s("")})).map())},
      {red(a({s("link_claim")})), err("invalid length 1, expected struct TokenRedeem with 4 elements")},
      {red(a({s("link_claim"), s("t"), s("pw"), "c0", "c0"})), err("invalid length 5, expected 4 elements in sequence")},
      {red(redeem.with("link", m({s("idp_id"), s("i")})).map()), err("missing field `subject`")},
      {red(m({"04", "c0"})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {rst(reset.map()), rst(reset.map())},
      {rst(reset.with("ttl_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {rst(reset.with("ttl_ms", "cb3ff0000000000000").map()), err("invalid type: floating point `1.0`, expected u64")},
      {rst(reset.without("username").map()), err("missing field `username`")},
      {rst(m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {rst("c0"), err("invalid type: unit value, expected struct PasswordResetIssue")},
  };
  check(au::t_token_op, cases);
}

// Covers issuing and verifying API keys, with scopes normalised into a sorted set.
TEST(TokenOp, ApiKeys) {
  // Six fields. scopes is already sorted and unique, so this map is its own written form.
  const Entries issue{{{"session_token", s("st")},
                       {"principal_id", s("p")},
                       {"key_id", s("k")},
                       {"secret", s("sec")},
                       {"scopes", a({s("read"), s("write")})},
                       {"ttl_ms", "cd03e8"}}};
  // The verify payload holds only key_id and secret; any other key, such as principal_id, is
  // unknown.
  const Entries use{{{"key_id", s("k")}, {"secret", s("sec")}}};
  const auto iss = [](const std::string& payload) { return op("issue_api_key", payload); };
  const auto ver = [](const std::string& payload) { return op("verify_api_key", payload); };
  // Scopes are ordered bytewise: "B" comes before "a" because uppercase sorts below lowercase in
  // ASCII, and "a" comes before "ab" because a prefix is smaller. An empty list is kept, but nil
  // is refused, and a missing scopes key is an error. With two fields missing, the one earlier in
  // declaration order is reported. The same ttl_ms given in 64-bit width is written in the shorter
  // form of issue.
  const Case cases[] = {
      {iss(issue.map()), iss(issue.map())},
      // Scopes are a set in byte order; repeats collapse; a prefix sorts first.
      {iss(issue.with("scopes", a({s("write"), s("read"), s("write")})).map()), iss(issue.map())},
      {iss(issue.with("scopes", a({s("ab"), s("a"), s("B")})).map()),
       iss(issue.with("scopes", a({s("B"), s("a"), s("ab")})).map())},
      {iss(issue.with("scopes", "90").map()), iss(issue.with("scopes", "90").map())},
      {iss(issue.with("scopes", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {iss(issue.with("scopes", a({s("a"), "01"})).map()), err("invalid type: integer `1`, expected a string")},
      {iss(issue.with("ttl_ms", "cf00000000000003e8").map()), iss(issue.map())},
      {iss(issue.seq()), iss(issue.map())},
      // Missing fields in declaration order; scopes have no default.
      {iss(issue.without("scopes").without("ttl_ms").map()), err("missing field `scopes`")},
      {iss(issue.without("session_token").without("ttl_ms").map()), err("missing field `session_token`")},
      {iss(issue.with("principal_id", "c0").map()), err("invalid type: unit value, expected a string")},
      {iss(m({"06", "c0"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {iss(a({s("st"), s("p"), s("k"), s("sec"), "90"})),
       err("invalid length 5, expected struct ApiKeyIssue with 6 elements")},
      {ver(use.map()), ver(use.map())},
      {ver(use.seq()), ver(use.map())},
      {ver(use.with("principal_id", s("p")).map()), err("unknown field `principal_id`, expected `key_id` or `secret`")},
      {ver(a({s("k")})), err("invalid length 1, expected struct ApiKeyUse with 2 elements")},
      {ver(a({s("k"), s("sec"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      {ver(use.with("secret", "cd1234").map()), err("invalid type: an integer, expected a string")},
      {ver(use.with("secret", "c0").map()), err("invalid type: unit value, expected a string")},
  };
  check(au::t_token_op, cases);
}

// A large set of scopes is read in one sort, whatever the input order.
TEST(TokenOp, ManyScopes) {
  // `in` collects the input scope strings, and `sorted` collects the expected ones.
  std::string in, sorted;
  // Each name from scope4999 down to scope0 is added twice, so the input holds 10000 strings in
  // reverse numeric order, with every one repeated.
  for (int k = 4999; k >= 0; --k) in += s("scope" + std::to_string(k)) + s("scope" + std::to_string(k));
  // Holds the 5000 distinct names, built separately so their order can come from std::sort.
  std::vector<std::string> names;
  for (int k = 0; k < 5000; ++k) names.push_back("scope" + std::to_string(k));
  // std::sort orders strings bytewise, matching the codec's scope order. So scope10 lands between
  // scope1 and scope100, not after scope9.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) sorted += s(n);
  // The scopes array uses the 32-bit length header dd so it can announce the 10000 items produced
  // by the first loop; ttl_ms is 0.
  const std::string issue_in = op("issue_api_key", m({s("session_token"), s("st"), s("principal_id"), s("p"),
                                                     s("key_id"), s("k"), s("secret"), s("sec"), s("scopes"),
                                                     "dd00002710" + in, s("ttl_ms"), "00"}));
  // The expected output has a 16-bit length header dc for the 5000 distinct names in sorted order.
  // This shows the written header takes the smallest form that fits the deduplicated count.
  const std::string issue_out = op("issue_api_key", m({s("session_token"), s("st"), s("principal_id"), s("p"),
                                                      s("key_id"), s("k"), s("secret"), s("sec"), s("scopes"),
                                                      "dc1388" + sorted, s("ttl_ms"), "00"}));
  // A single input/output pair, passed to check as a braced list.
  check(au::t_token_op, {{issue_in, issue_out}});
}

}  // namespace
