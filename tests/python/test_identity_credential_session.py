"""Credential and session operations of the identity directory, as whole `Identity` requests.

Each operation travels in the params of `Identity` under "op": one map holding the family, the
operation's wire name under "op" and its payload under "request". The canonical body always
writes those three entries in that order, the payload as a map keyed by field name.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    as_frame, NIL, TRUE, array, bin8, decode_error, fixint, fixmap, fixstr, mapping, request, text,
    u16, u64,
)


def pack(value) -> bytes:
    return msgpack.packb(value, use_bin_type=True)


def identity_frame(op: bytes, *extra: tuple[str, bytes]) -> bytes:
    """An `Identity` request whose params hold the encoded operation `op` (and `extra` entries)."""
    params = mapping((text("op"), op), *((text(k), v) for k, v in extra))
    return request(fixstr("Identity"), ("params", params))


def body(op: bytes, *extra: tuple[str, bytes]) -> bytes:
    return _canonical_request_body(identity_frame(op, *extra))


def error(op: bytes) -> str:
    return decode_error(identity_frame(op))


def canonical(op: bytes) -> bytes:
    """The canonical body of an `Identity` request holding the canonical operation `op`."""
    return b"\x82\xa6method\xa8Identity\xa6params\x81\xa2op" + op


def family_op(family: str, op: str, request_: bytes) -> bytes:
    """A family's operation in its canonical order: "family", "op", "request"."""
    return mapping((text("family"), text(family)), (text("op"), text(op)), (text("request"), request_))


# --- the written forms -----------------------------------------------------------------------

def test_set_password_written_form():
    op = pack({"family": "credential", "op": "set_password",
               "request": {"principal_id": "p1", "password": "pw"}})
    expected = (b"\x83\xa6family\xaacredential\xa2op\xacset_password\xa7request"
                b"\x83\xacprincipal_id\xa2p1\xa8password\xa2pw\xabmust_change\xc2")
    assert body(op) == canonical(expected)


def test_bootstrap_session_written_form():
    op = pack({"family": "credential", "op": "bootstrap_session", "request": {"session_token": "tok"}})
    expected = (b"\x83\xa6family\xaacredential\xa2op\xb1bootstrap_session\xa7request"
                b"\x82\xadsession_token\xa3tok\xa4code\xa0")
    assert body(op) == canonical(expected)


def test_resolve_and_revoke_all_written_forms():
    resolve = pack({"family": "session", "op": "resolve", "request": {"session_token": "t", "code": "42"}})
    assert body(resolve) == canonical(b"\x83\xa6family\xa7session\xa2op\xa7resolve\xa7request"
                                      b"\x82\xadsession_token\xa1t\xa4code\xa242")
    revoke_all = pack({"family": "session", "op": "revoke_all", "request": {"id": "u1"}})
    assert body(revoke_all) == canonical(b"\x83\xa6family\xa7session\xa2op\xaarevoke_all\xa7request"
                                         b"\x81\xa2id\xa2u1")


# --- reading ---------------------------------------------------------------------------------

CHANGE = family_op("credential", "change_password", pack({"current": "a", "new": "b"}))
AUTH_FOUR = family_op("credential", "authenticate",
                      pack({"username": "u", "password": "p", "session_token": "t", "new_password": ""}))
LOGIN = family_op("credential", "external_login",
                  pack({"idp_id": "okta", "subject": "s", "claims": {"email": [], "groups": ["b", "a"]},
                        "session_token": "t"}))
REVOKE = family_op("session", "revoke", pack({"session_token": "t", "code": "9"}))
LIST = family_op("session", "list", pack({"id": "u1"}))

ACCEPTED = [
    pytest.param(mapping((text("family"), text("credential")), (text("request"), pack({"new": "b", "current": "a"})),
                         (text("op"), text("change_password"))), CHANGE, id="tag-last"),
    pytest.param(mapping((text("op"), text("change_password")), (text("request"), pack({"current": "a", "new": "b"})),
                         (text("family"), text("credential"))), CHANGE, id="family-last"),
    pytest.param(mapping((bin8("family"), bin8("credential")), (bin8("op"), bin8("change_password")),
                         (fixint(0), array(bin8("a"), bin8("b")))), CHANGE, id="bin-and-index"),
    pytest.param(pack(["credential", "change_password", ["a", "b"]]), CHANGE, id="identity-array"),
    pytest.param(mapping((text("family"), fixint(2)), (text("op"), fixint(2)),
                         (text("request"), pack(["u", "p", "t"]))), AUTH_FOUR, id="indexes"),
    pytest.param(pack({"family": "credential", "op": "authenticate",
                       "request": {"username": "u", "password": "p", "session_token": "t", "ip_prefix": None}}),
                 AUTH_FOUR, id="nil-prefix-left-out"),
    pytest.param(pack({"family": "credential", "op": "external_login",
                       "request": {"idp_id": "okta", "subject": "s", "session_token": "t", "username_hint": None,
                                   "claims": {"groups": ["x"], "email": [], b"groups": ["b", "a"]}}}),
                 LOGIN, id="claims-sorted-later-wins"),
    pytest.param(pack(["credential", 3, ["okta", "s", {"groups": ["b", "a"], "email": []}, None, "t"]]),
                 LOGIN, id="login-array-of-five"),
    pytest.param(pack(["session", "revoke", ["t", "9"]]), REVOKE, id="session-array"),
    pytest.param(mapping((text("family"), text("session")), (text("op"), u64(3)),
                         (text("request"), pack(["u1"]))), LIST, id="list-by-index"),
]


@pytest.mark.parametrize(("op", "expected"), ACCEPTED)
def test_accepted_spellings_write_the_canonical_form(op, expected):
    out = body(op)
    assert out == canonical(expected)
    assert body(expected) == out


def test_absent_stamp_stays_out():
    assert body(REVOKE, ("stamp", NIL)) == canonical(REVOKE)


CRED_OPS = "one of `set_password`, `change_password`, `authenticate`, `external_login`, `bootstrap_session`"
SESSION_OPS = "one of `resolve`, `revoke`, `revoke_all`, `list`"

REFUSED = [
    pytest.param({"family": "credential", "op": "SetPassword", "request": {}},
                 f"unknown variant `SetPassword`, expected {CRED_OPS}", id="variant-name"),
    pytest.param({"family": "credential", "op": 5, "request": {}},
                 "invalid value: integer `5`, expected variant index 0 <= i < 5", id="op-index-past-end"),
    pytest.param({"family": "credential", "op": "set_password", "request": {"principal_id": "p", "password": "x"},
                  "stamp": None},
                 "unknown field `stamp`, expected `request`", id="extra-entry"),
    pytest.param({"family": "credential", "request": {}}, "missing field `op`", id="no-tag"),
    pytest.param({"family": "credential", "op": "change_password"}, "missing field `request`", id="no-request"),
    pytest.param({"family": "credential", "op": "set_password",
                  "request": {"principal_id": "p", "password": "x", "must_change": None}},
                 "invalid type: unit value, expected a boolean", id="must-change-nil"),
    pytest.param({"family": "credential", "op": "set_password",
                  "request": {"principal_id": "p", "password": "x", "must_change": 1}},
                 "invalid type: integer `1`, expected a boolean", id="must-change-integer"),
    pytest.param({"family": "credential", "op": "authenticate",
                  "request": {"username": "u", "password": "p"}},
                 "missing field `session_token`", id="no-session-token"),
    pytest.param({"family": "credential", "op": "external_login",
                  "request": {"idp_id": "i", "subject": "s", "session_token": "t", "claims": None}},
                 "invalid type: unit value, expected a map", id="claims-nil"),
    pytest.param({"family": "credential", "op": "external_login",
                  "request": {"idp_id": "i", "subject": "s", "session_token": "t", "claims": {"email": "a@b"}}},
                 'invalid type: string "a@b", expected a sequence', id="claim-not-a-list"),
    pytest.param({"family": "credential", "op": "external_login", "request": ["i", "s"]},
                 "invalid length 4, expected struct ExternalLogin with 6 elements", id="login-array-of-two"),
    pytest.param({"family": "credential", "op": "change_password", "request": ["a", "b", "c"]},
                 "invalid length 3, expected 2 elements in sequence", id="change-array-of-three"),
    pytest.param({"family": "credential", "op": "change_password", "request": ["a"]},
                 "invalid length 1, expected struct PasswordChange with 2 elements", id="change-array-of-one"),
    pytest.param({"family": "session", "op": "RevokeAll", "request": {"id": "u"}},
                 f"unknown variant `RevokeAll`, expected {SESSION_OPS}", id="session-variant-name"),
    pytest.param({"family": "session", "op": 4, "request": {"id": "u"}},
                 "invalid value: integer `4`, expected variant index 0 <= i < 4", id="session-index-past-end"),
    pytest.param({"family": "session", "op": "resolve", "request": {"session_token": "t", "code": None}},
                 "invalid type: unit value, expected a string", id="code-nil"),
    pytest.param({"family": "session", "op": "resolve", "request": {"session_token": "t", "ip_prefix": "10"}},
                 "unknown field `ip_prefix`, expected `session_token` or `code`", id="touch-extra-key"),
    pytest.param({"family": "session", "op": "resolve", "request": {"code": "1"}},
                 "missing field `session_token`", id="touch-without-token"),
    pytest.param({"family": "session", "op": "resolve", "request": ["a", "b", "c"]},
                 "invalid length 3, expected 2 elements in sequence", id="touch-array-of-three"),
    pytest.param({"family": "session", "op": "revoke_all", "request": {"session_token": "t"}},
                 "unknown field `session_token`, expected `id`", id="revoke-all-with-touch"),
    pytest.param({"family": "session", "op": "revoke", "request": {"id": "u"}},
                 "unknown field `id`, expected `session_token` or `code`", id="revoke-with-ref"),
    pytest.param(["session", "list"],
                 "invalid length 0, expected struct variant SessionOp::List with 1 element", id="array-without-payload"),
]


@pytest.mark.parametrize(("op", "message"), REFUSED)
def test_refusals(op, message):
    assert error(pack(op)) == message


def test_tag_is_judged_before_later_entries():
    # The bad tag decides, though a faulty body entry and a second tag come after it.
    op = mapping((text("family"), text("session")), (text("op"), fixint(9)), (text("request"), NIL),
                 (text("op"), text("list")))
    assert error(op) == "invalid value: integer `9`, expected variant index 0 <= i < 4"
    wide = mapping((text("family"), text("credential")), (text("op"), u16(2)), (text("request"), fixmap(0)))
    assert error(wide) == "invalid type: integer `2`, expected variant identifier"


def test_bin_password_must_be_utf8():
    good = mapping((text("family"), text("credential")), (text("op"), text("set_password")),
                   (text("request"), mapping((text("principal_id"), text("p")), (text("password"), bin8("pw")),
                                             (text("must_change"), TRUE))))
    assert body(good) == canonical(family_op("credential", "set_password",
                                             pack({"principal_id": "p", "password": "pw", "must_change": True})))
    bad = mapping((text("family"), text("credential")), (text("op"), text("set_password")),
                  (text("request"), mapping((text("principal_id"), text("p")), (text("password"), bin8(b"\xff\xfe")))))
    assert error(bad) == "invalid value: byte array, expected a string"


# Every field that carries a credential, with the operation and payload it sits in.
SECRET_FIELDS = [
    ("credential", "set_password", {"principal_id": "p"}, "password"),
    ("credential", "change_password", {"new": "n"}, "current"),
    ("credential", "change_password", {"current": "c"}, "new"),
    ("credential", "authenticate", {"username": "u", "session_token": "t"}, "password"),
    ("credential", "authenticate", {"username": "u", "password": "p"}, "session_token"),
    ("credential", "authenticate", {"username": "u", "password": "p", "session_token": "t"}, "new_password"),
    ("credential", "external_login", {"idp_id": "i", "subject": "s"}, "session_token"),
    ("credential", "bootstrap_session", {}, "session_token"),
    ("session", "resolve", {"session_token": "t"}, "code"),
    ("session", "revoke", {}, "session_token"),
]


@pytest.mark.parametrize(("family", "op", "others", "field"), SECRET_FIELDS,
                         ids=[f"{f[1]}-{f[3]}" for f in SECRET_FIELDS])
@pytest.mark.parametrize("value", [987654321, -987654321, 98765.4321, True],
                         ids=["positive", "negative", "float", "bool"])
def test_a_refused_credential_is_described_by_its_kind_only(family, op, others, field, value):
    message = error(pack({"family": family, "op": op, "request": {**others, field: value}}))
    assert message.startswith("invalid type: ") and message.endswith(", expected a string")
    assert "98765" not in message and "true" not in message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=12)
opt_texts = st.none() | texts
touch = st.fixed_dictionaries({"session_token": texts}, optional={"code": texts})
ref = st.fixed_dictionaries({"id": texts})
PAYLOADS = {
    ("credential", "set_password"): st.fixed_dictionaries({"principal_id": texts, "password": texts},
                                                          optional={"must_change": st.booleans()}),
    ("credential", "change_password"): st.fixed_dictionaries({"current": texts, "new": texts}),
    ("credential", "authenticate"): st.fixed_dictionaries(
        {"username": texts, "password": texts, "session_token": texts},
        optional={"ip_prefix": opt_texts, "new_password": texts}),
    ("credential", "external_login"): st.fixed_dictionaries(
        {"idp_id": texts, "subject": texts, "session_token": texts},
        optional={"claims": st.dictionaries(texts, st.lists(texts, max_size=3), max_size=4),
                  "username_hint": opt_texts, "ip_prefix": opt_texts}),
    ("credential", "bootstrap_session"): touch,
    ("session", "resolve"): touch,
    ("session", "revoke"): touch,
    ("session", "revoke_all"): ref,
    ("session", "list"): ref,
}


@st.composite
def operations(draw):
    family, op = draw(st.sampled_from(sorted(PAYLOADS)))
    payload = draw(PAYLOADS[(family, op)])
    entries = [("family", family), ("op", op), ("request", payload)]
    return dict(draw(st.permutations(entries))), payload


@settings(max_examples=300, deadline=None)
@given(operations())
def test_canonical_body_reads_back_to_itself(case):
    op, payload = case
    out = body(pack(op))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False)["params"]["op"]
    assert list(written) == ["family", "op", "request"]
    assert (written["family"], written["op"]) == (op["family"], op["op"])
    for name, value in payload.items():
        if value is None:
            assert name not in written["request"]
        elif name == "claims":
            assert list(written["request"][name]) == sorted(value, key=str.encode)
            assert written["request"][name] == value
        else:
            assert written["request"][name] == value
