"""The multi-factor and token families of `Identity`, read from hand-spelled frames.

An operation of either family is one map inside the params' "op": "family" names the family,
"op" the operation (snake_case wire name or index) and "request" carries its payload record. The
entries may stand in any order, the operation may also be the sequence (family, wire name,
payload), and the canonical body always writes "family", "op", "request". Payload records are
strict (unknown keys refused) and may arrive as the sequence of their values. The tests check the
written form byte for byte, the reading rules through whole frames, and the canonical fixed point.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    as_frame, NIL, array, bin8, fixint, fixmap, fixstr, text, u8, u16, u32, u64, decode_error,
    method_body, params_frame, params_map,
)


def identity_frame(op: bytes) -> bytes:
    """A frame of `Identity` whose params hold the operation `op` and no stamp."""
    return params_frame("Identity", params_map(("op", op)))


def body(op: bytes) -> bytes:
    return _canonical_request_body(identity_frame(op))


def error(op: bytes) -> str:
    return decode_error(identity_frame(op))


def written(family: str, wire: str, payload: bytes) -> bytes:
    """The canonical body of one operation: {"family", "op", "request"} in that order."""
    op = fixmap(3) + fixstr("family") + text(family) + fixstr("op") + text(wire) + fixstr("request") + payload
    return method_body("Identity", fixmap(1) + fixstr("op") + op)


def m(*entries: tuple[str | bytes, bytes]) -> bytes:
    return params_map(*entries)


TOUCH = m(("session_token", fixstr("st")), ("code", fixstr("123456")))
REF = m(("id", fixstr("k1")))


# --- the written form ------------------------------------------------------------------------

def test_totp_check_is_written_byte_for_byte():
    op = m(("family", fixstr("mfa")), ("op", fixstr("verify_totp")), ("request", TOUCH))
    expected = (
        b"\x83\xa6family\xa3mfa\xa2op\xabverify_totp\xa7request"
        b"\x82\xadsession_token\xa2st\xa4code\xa6123456"
    )
    assert body(op) == method_body("Identity", b"\x81\xa2op" + expected)


@pytest.mark.parametrize("op", [
    # The family and the tag anywhere among the entries, by name or by index.
    m(("request", TOUCH), ("op", fixstr("verify_totp")), ("family", fixstr("mfa"))),
    m(("op", fixint(2)), ("family", fixint(5)), (fixint(0), TOUCH)),
    m((bin8(b"family"), bin8(b"mfa")), (bin8(b"op"), u64(2)), (bin8(b"request"), TOUCH)),
    # The sequence form, its payload a sequence too.
    array(fixstr("mfa"), fixstr("verify_totp"), array(fixstr("st"), fixstr("123456"))),
    array(fixint(5), u8(2), TOUCH),
])
def test_operation_forms_share_one_canonical_body(op):
    assert body(op) == written("mfa", "verify_totp", TOUCH)


# --- the multi-factor family -----------------------------------------------------------------

MFA_VARIANTS = ("enroll_totp", "confirm_totp", "verify_totp", "set_recovery_codes",
                "consume_recovery_code", "register_webauthn", "webauthn_credentials",
                "verify_webauthn", "remove_webauthn")
TOKEN_VARIANTS = ("issue_one_time", "redeem_one_time", "issue_api_key", "verify_api_key",
                  "revoke_api_key", "issue_password_reset")


def listing(names) -> str:
    return "one of " + ", ".join(f"`{n}`" for n in names)


def mfa(wire: bytes, payload: bytes, *extra: tuple[str | bytes, bytes]) -> bytes:
    return m(("family", fixstr("mfa")), ("op", wire), ("request", payload), *extra)


def token(wire: bytes, payload: bytes, *extra: tuple[str | bytes, bytes]) -> bytes:
    return m(("family", fixstr("token")), ("op", wire), ("request", payload), *extra)


CREDENTIAL = m(("session_token", fixstr("st")), ("credential_id", fixstr("cid")), ("name", fixstr("key")),
               ("public_key_cose", fixstr("pk")), ("sign_count", u32(7)))
CREDENTIAL_OUT = m(("session_token", fixstr("st")), ("credential_id", fixstr("cid")), ("name", fixstr("key")),
                   ("public_key_cose", fixstr("pk")), ("sign_count", fixint(7)), ("transports", array()))


@pytest.mark.parametrize(("op", "family", "wire", "payload"), [
    (mfa(fixint(3), m(("session_token", fixstr("st")), ("codes", array()))),
     "mfa", "set_recovery_codes", m(("session_token", fixstr("st")), ("codes", array()))),
    (mfa(fixstr("set_recovery_codes"), array(fixstr("st"), array(fixstr("b"), fixstr(""), fixstr("b")))),
     "mfa", "set_recovery_codes", m(("session_token", fixstr("st")), ("codes", array(fixstr("b"), fixstr(""), fixstr("b"))))),
    (mfa(fixstr("enroll_totp"), array(fixstr("st"), fixstr("not base32!"))),
     "mfa", "enroll_totp", m(("session_token", fixstr("st")), ("secret_base32", fixstr("not base32!")))),
    # Without aaguid (or with it nil) six entries; transports always written.
    (mfa(fixstr("register_webauthn"), CREDENTIAL), "mfa", "register_webauthn", CREDENTIAL_OUT),
    (mfa(fixstr("register_webauthn"), array(fixstr("st"), fixstr("cid"), fixstr("key"), bin8(b"pk"), u64(7), NIL)),
     "mfa", "register_webauthn", CREDENTIAL_OUT),
    (mfa(fixstr("verify_webauthn"), array(fixstr("st"), fixstr("cid"), u32(0xFFFFFFFF))),
     "mfa", "verify_webauthn",
     m(("session_token", fixstr("st")), ("credential_id", fixstr("cid")), ("new_sign_count", b"\xce\xff\xff\xff\xff"))),
    (mfa(fixstr("remove_webauthn"), array(fixstr("k1"))), "mfa", "remove_webauthn", REF),
    (mfa(fixstr("webauthn_credentials"), m(("session_token", fixstr("st")))),
     "mfa", "webauthn_credentials", m(("session_token", fixstr("st")), ("code", fixstr("")))),
])
def test_mfa_operations(op, family, wire, payload):
    assert body(op) == written(family, wire, payload)


@pytest.mark.parametrize(("op", "message"), [
    (mfa(fixint(9), TOUCH), "invalid value: integer `9`, expected variant index 0 <= i < 9"),
    (mfa(fixstr("EnrollTotp"), TOUCH), f"unknown variant `EnrollTotp`, expected {listing(MFA_VARIANTS)}"),
    (mfa(fixstr("verify_totp"), TOUCH, ("stamp", NIL)), "unknown field `stamp`, expected `request`"),
    (m(("family", fixstr("mfa")), ("op", fixstr("verify_totp"))), "missing field `request`"),
    (m(("family", fixstr("mfa")), ("request", TOUCH)), "missing field `op`"),
    (array(fixstr("mfa"), fixstr("enroll_totp")),
     "invalid length 0, expected struct variant MfaOp::EnrollTotp with 1 element"),
    (array(fixstr("mfa"), fixstr("verify_totp"), TOUCH, TOUCH),
     "invalid length 2, expected 1 element in sequence"),
    (mfa(fixstr("enroll_totp"), array(fixstr("st"))), "invalid length 1, expected struct TotpEnroll with 2 elements"),
    (mfa(fixstr("set_recovery_codes"), m(("session_token", fixstr("st")), ("codes", NIL))),
     "invalid type: unit value, expected a sequence"),
    # Refused secrets are described by their kind only.
    (mfa(fixstr("set_recovery_codes"), m(("session_token", fixstr("st")), ("codes", fixstr("hunter2")))),
     "invalid type: a string, expected a sequence"),
    (mfa(fixstr("set_recovery_codes"), m(("session_token", fixstr("st")), ("codes", array(fixint(1))))),
     "invalid type: an integer, expected a string"),
    (mfa(fixstr("register_webauthn"), m(("public_key_cose", fixint(5)))), "invalid type: an integer, expected a string"),
    (mfa(fixstr("register_webauthn"), m(("aaguid", b"\xc3"))), "invalid type: a boolean, expected a string"),
    (mfa(fixstr("verify_webauthn"), m(("credential_id", u16(4660)))), "invalid type: an integer, expected a string"),
    (mfa(fixstr("register_webauthn"), m(("sign_count", u64(2**32)))),
     "invalid value: integer `4294967296`, expected u32"),
    (mfa(fixstr("register_webauthn"), array(fixstr("st"), fixstr("cid"), fixstr("key"), fixstr("pk"))),
     "invalid length 4, expected struct WebauthnCredential with 7 elements"),
    (mfa(fixstr("register_webauthn"), m(("transports", NIL))), "invalid type: unit value, expected a sequence"),
    (mfa(fixstr("verify_webauthn"), m(("session_token", fixstr("st")), ("credential_id", fixstr("c")))),
     "missing field `new_sign_count`"),
    (fixstr("mfa"), "invalid type: string \"mfa\", expected internally tagged enum IdentityOp"),
])
def test_mfa_refusals(op, message):
    assert error(op) == message


# --- the token family ------------------------------------------------------------------------

ISSUE = m(("session_token", fixstr("st")), ("purpose", fixstr("invite")), ("token", fixstr("tok")),
          ("ttl_ms", fixint(0)))
LINK = m(("idp_id", fixstr("i")), ("subject", fixstr("s")), ("principal_id", fixstr("")))
REDEEM = m(("purpose", fixstr("email_verify")), ("token", fixstr("t")), ("new_password", fixstr("")))
RESET = m(("username", fixstr("u")), ("token", fixstr("t")), ("ttl_ms", b"\xcd\x03\xe8"))
API_KEY = m(("session_token", fixstr("st")), ("principal_id", fixstr("p")), ("key_id", fixstr("k")),
            ("secret", fixstr("sec")), ("scopes", array(fixstr("read"), fixstr("write"))),
            ("ttl_ms", b"\xcd\x03\xe8"))


@pytest.mark.parametrize(("op", "wire", "payload"), [
    (m(("family", fixstr("token")), ("request", REDEEM), ("op", fixstr("redeem_one_time"))),
     "redeem_one_time", REDEEM),
    (token(fixstr("redeem_one_time"), array(fixstr("email_verify"), fixstr("t"))), "redeem_one_time", REDEEM),
    (token(fixstr("redeem_one_time"), array(fixstr("email_verify"), fixstr("t"), fixstr(""), array(fixstr("i"), fixstr("s")))),
     "redeem_one_time", m(("purpose", fixstr("email_verify")), ("token", fixstr("t")), ("new_password", fixstr("")),
                          ("link", LINK))),
    # A nil principal is left out; a purpose as a one-entry map is written as its name.
    (token(fixstr("issue_one_time"), m(("session_token", fixstr("st")), ("purpose", m(("invite", NIL))),
                                       ("principal_id", NIL), ("token", fixstr("tok")), ("ttl_ms", u64(0)))),
     "issue_one_time", ISSUE),
    (token(fixstr("issue_one_time"), m(("session_token", fixstr("st")), ("purpose", m((fixint(2), fixmap(0)))),
                                       ("token", fixstr("tok")), ("ttl_ms", fixint(0)))),
     "issue_one_time", ISSUE),
    (array(fixstr("token"), fixstr("issue_password_reset"), array(fixstr("u"), fixstr("t"), u64(1000))),
     "issue_password_reset", RESET),
    (token(fixint(2), m(("session_token", fixstr("st")), ("principal_id", fixstr("p")), ("key_id", fixstr("k")),
                        ("secret", fixstr("sec")),
                        ("scopes", array(fixstr("write"), fixstr("read"), fixstr("write"))),
                        ("ttl_ms", u64(1000)))),
     "issue_api_key", API_KEY),
    (token(fixstr("verify_api_key"), array(fixstr("k"), bin8(b"sec"))),
     "verify_api_key", m(("key_id", fixstr("k")), ("secret", fixstr("sec")))),
    (token(fixint(4), REF), "revoke_api_key", REF),
])
def test_token_operations(op, wire, payload):
    assert body(op) == written("token", wire, payload)


@pytest.mark.parametrize(("op", "message"), [
    (token(fixstr("revoke_api_key"), REF, ("op", fixstr("revoke_api_key"))), "duplicate field `op`"),
    (token(u16(4), REF), "invalid type: integer `4`, expected variant identifier"),
    (token(fixint(6), REF), "invalid value: integer `6`, expected variant index 0 <= i < 6"),
    (token(fixstr("Revoke_api_key"), REF), f"unknown variant `Revoke_api_key`, expected {listing(TOKEN_VARIANTS)}"),
    (token(fixstr("revoke_api_key"), REF, ("stamp", NIL)), "unknown field `stamp`, expected `request`"),
    (token(fixstr("revoke_api_key"), m(("key_id", fixstr("k")))), "unknown field `key_id`, expected `id`"),
    (token(fixstr("issue_password_reset"), m(("ttl_ms", b"\xff"))), "invalid value: integer `-1`, expected u64"),
    (token(fixstr("issue_one_time"), m(("purpose", m(("invite", fixint(1)))))),
     "invalid type: integer `1`, expected unit"),
    (token(fixstr("issue_one_time"), m(("purpose", fixmap(0)))), "invalid value: map, expected map with a single key"),
    (token(fixstr("issue_one_time"), array(fixstr("st"), fixstr("invite"), NIL, fixstr("t"))),
     "invalid length 4, expected struct OneTimeTokenIssue with 5 elements"),
    (token(fixstr("issue_one_time"), array(fixstr("st"), fixstr("invite"), NIL, fixstr("t"), fixint(0), NIL)),
     "invalid length 6, expected 5 elements in sequence"),
    (token(fixstr("redeem_one_time"), m(("new_password", NIL))), "invalid type: unit value, expected a string"),
    (token(fixstr("issue_api_key"), m(("scopes", NIL))), "invalid type: unit value, expected a sequence"),
    (token(fixstr("issue_api_key"), m(("session_token", fixstr("s")), ("principal_id", fixstr("p")),
                                      ("key_id", fixstr("k")), ("secret", fixstr("x")))),
     "missing field `scopes`"),
    (token(fixstr("issue_api_key"), m(("principal_id", NIL))), "invalid type: unit value, expected a string"),
    (token(fixstr("verify_api_key"), m(("key_id", fixstr("k")), ("secret", fixstr("s")), ("principal_id", NIL))),
     "unknown field `principal_id`, expected `key_id` or `secret`"),
    (token(fixstr("verify_api_key"), m(("secret", fixint(5)))), "invalid type: an integer, expected a string"),
    (token(fixstr("verify_api_key"), array(fixstr("k"))), "invalid length 1, expected struct ApiKeyUse with 2 elements"),
])
def test_token_refusals(op, message):
    assert error(op) == message


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=12)
text_list = st.lists(texts, max_size=5)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
purposes = st.sampled_from(["credential_reset", "email_verify", "invite", "link_claim", "admin_reset"])
touch = st.fixed_dictionaries({"session_token": texts}, optional={"code": texts})
object_ref = st.fixed_dictionaries({"id": texts})
link = st.fixed_dictionaries({"idp_id": texts, "subject": texts}, optional={"principal_id": texts})

PAYLOADS = {
    ("mfa", "enroll_totp"): st.fixed_dictionaries({"session_token": texts, "secret_base32": texts}),
    ("mfa", "confirm_totp"): touch,
    ("mfa", "verify_totp"): touch,
    ("mfa", "set_recovery_codes"): st.fixed_dictionaries({"session_token": texts, "codes": text_list}),
    ("mfa", "consume_recovery_code"): touch,
    ("mfa", "register_webauthn"): st.fixed_dictionaries(
        {"session_token": texts, "credential_id": texts, "name": texts, "public_key_cose": texts,
         "sign_count": u32s},
        optional={"aaguid": st.none() | texts, "transports": text_list}),
    ("mfa", "webauthn_credentials"): touch,
    ("mfa", "verify_webauthn"): st.fixed_dictionaries(
        {"session_token": texts, "credential_id": texts, "new_sign_count": u32s}),
    ("mfa", "remove_webauthn"): object_ref,
    ("token", "issue_one_time"): st.fixed_dictionaries(
        {"session_token": texts, "purpose": purposes, "token": texts, "ttl_ms": u64s},
        optional={"principal_id": st.none() | texts}),
    ("token", "redeem_one_time"): st.fixed_dictionaries(
        {"purpose": purposes, "token": texts},
        optional={"new_password": texts, "link": st.none() | link}),
    ("token", "issue_api_key"): st.fixed_dictionaries(
        {"session_token": texts, "principal_id": texts, "key_id": texts, "secret": texts,
         "scopes": text_list, "ttl_ms": u64s}),
    ("token", "verify_api_key"): st.fixed_dictionaries({"key_id": texts, "secret": texts}),
    ("token", "revoke_api_key"): object_ref,
    ("token", "issue_password_reset"): st.fixed_dictionaries({"username": texts, "token": texts, "ttl_ms": u64s}),
}

operation = st.sampled_from(sorted(PAYLOADS)).flatmap(
    lambda key: st.tuples(st.just(key), PAYLOADS[key]))


@settings(max_examples=300, deadline=None)
@given(operation, st.randoms(use_true_random=False))
def test_canonical_body_reads_back_to_itself(case, rng):
    (family, wire), payload = case
    entries = [("family", family), ("op", wire), ("request", payload)]
    rng.shuffle(entries)  # the entries may stand in any order
    op = msgpack.packb(dict(entries), use_bin_type=True)
    out = body(op)
    assert _canonical_request_body(as_frame(out)) == out
    written_op = msgpack.unpackb(out, raw=False)["params"]["op"]
    assert list(written_op) == ["family", "op", "request"]
    assert (written_op["family"], written_op["op"]) == (family, wire)
    request = written_op["request"]
    for name, value in payload.items():
        if value is None:
            assert name not in request  # a none optional is left out
        elif name == "scopes":
            assert request[name] == sorted(set(value), key=lambda s: s.encode())
        elif name == "link":
            assert request[name] == {"principal_id": "", **value}
        else:
            assert request[name] == value
