"""Identity requests read from hand-spelled frames and written back canonically.

`Identity` carries {"op": one operation of the identity directory, "stamp": optional}. The
operation names its family under "family" and the family's own operation under "op" in one flat
map (or as the sequence [family, operation, ...]); the family's reader gets the rest. The stamp
names the acting principal and carries values that accompany the operation. The checks here are
the ones that hold before any family reader runs: the params record, the family tag and the
stamp; the canonical bodies of whole operations run through the access family's `list_roles`.

`RegisterIdentity` and `GetIdentity` read a flat params record by the family rule of
`params_family.py`, with an agent role that is a plain name or a one-entry map.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    as_frame, FALSE, NIL, TRUE, array, bin8, fixarray, fixint, fixmap, fixstr, i8, mapping,
    negfixint, text, u8, u64, canonical_params as canonical, method_body, params_body as body,
    params_error as error, params_map as params,
)

FAMILIES = "one of `config`, `user`, `credential`, `session`, `token`, `mfa`, `access`, `idp`"
STAMP_FIELDS = ("one of `actor`, `minted_principal_id`, `password_hash`, `password_check`, "
                "`token_hashes`, `sealed_secret`, `totp_step`, `engine_loopback`")


def strings(*items: str) -> bytes:
    return array(*(text(x) for x in items))


# --- agent identities ------------------------------------------------------------------------

TEXT = "text"
TEXT_LIST = "text list"
ROLE = "agent role"

AGENT_OPERATIONS = (
    Operation("RegisterIdentity", 286, (req("agent_id", TEXT), req("role", ROLE),
                                        req("teams", TEXT_LIST), req("signature", TEXT),
                                        req("roles", TEXT_LIST))),
    Operation("GetIdentity", 287, (req("agent_id", TEXT),)),
)

AGENT_SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    # Lists keep their order and repeats.
    TEXT_LIST: lambda field: (array(bin8(field), fixstr("a"), fixstr("a")), strings(field, "a", "a")),
    ROLE: lambda field: (params(("Manager", fixarray(1) + strings("b", "c"))),
                         params(("Manager", params(("subordinates", strings("b", "c")))))),
}


class TestFamilyRules(FamilyRules):
    family = Family(AGENT_SAMPLE, texts=frozenset({TEXT}))
    operations = AGENT_OPERATIONS


REGISTER = (("agent_id", fixstr("a")), ("role", fixstr("Agent")), ("teams", fixarray(0)),
            ("signature", fixstr("s")), ("roles", fixarray(0)))


def register(role: bytes) -> bytes:
    return params(*((k, role if k == "role" else v) for k, v in REGISTER))


def registered(role: bytes) -> bytes:
    return canonical("RegisterIdentity", *((k, role if k == "role" else v) for k, v in REGISTER))


def test_register_identity_body_byte_for_byte():
    assert body("RegisterIdentity", register(fixstr("Agent"))) == bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 b0 52 65 67 69 73 74 65 72 49 64 65 6e 74 69 74 79 a6 70 61 72 61"
        " 6d 73 85 a8 61 67 65 6e 74 5f 69 64 a1 61 a4 72 6f 6c 65 a5 41 67 65 6e 74 a5 74 65 61 6d"
        " 73 90 a9 73 69 67 6e 61 74 75 72 65 a1 73 a5 72 6f 6c 65 73 90")


def test_get_identity_body_byte_for_byte():
    assert body("GetIdentity", params(("agent_id", fixstr("a")))) == bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 ab 47 65 74 49 64 65 6e 74 69 74 79 a6 70 61 72 61 6d 73 81 a8 61"
        " 67 65 6e 74 5f 69 64 a1 61")


MANAGER_BC = params(("Manager", params(("subordinates", strings("b", "c")))))
MANAGER_NONE = bytes.fromhex("81 a7") + b"Manager" + bytes.fromhex("81 ac") + b"subordinates" + b"\x90"


@pytest.mark.parametrize(("role", "written"), [
    (fixstr("System"), fixstr("System")),
    (fixstr("Agent"), fixstr("Agent")),
    (params(("System", NIL)), fixstr("System")),
    (params(("System", fixmap(0))), fixstr("System")),
    (mapping((fixint(0), NIL)), fixstr("System")),
    (mapping((u64(2), fixmap(0))), fixstr("Agent")),
    (mapping((bin8("Agent"), NIL)), fixstr("Agent")),
    (MANAGER_BC, MANAGER_BC),
    (params(("Manager", array(strings("b", "c")))), MANAGER_BC),
    (mapping((fixint(1), mapping((fixint(0), strings("b", "c"))))), MANAGER_BC),
    # The manager's record passes over keys it does not know, names and indexes alike.
    (params(("Manager", params(("note", fixint(1)), ("subordinates", strings("b", "c")),
                               (fixint(5), NIL)))), MANAGER_BC),
    (params(("Manager", params(("subordinates", fixarray(0))))), MANAGER_NONE),
    # Subordinates keep their order and repeats.
    (params(("Manager", array(strings("c", "b", "c")))),
     params(("Manager", params(("subordinates", strings("c", "b", "c")))))),
])
def test_agent_role_forms(role, written):
    assert body("RegisterIdentity", register(role)) == registered(written)


@pytest.mark.parametrize(("role", "message"), [
    (fixstr("system"), "unknown variant `system`, expected one of `System`, `Manager`, `Agent`"),
    (fixstr("Manager"), "invalid type: unit variant, expected struct variant"),
    (params(("System", fixint(1))), "invalid type: integer `1`, expected unit"),
    (params(("Agent", fixarray(0))), "invalid type: sequence, expected unit"),
    (params(("System", NIL), ("Agent", NIL)), "invalid value: map, expected map with a single key"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixint(3), NIL)), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (mapping((negfixint(-1), NIL)), "invalid type: integer `-1`, expected variant identifier"),
    (params(("Manager", fixmap(0))), "missing field `subordinates`"),
    (params(("Manager", fixarray(0))),
     "invalid length 0, expected struct variant AgentRole::Manager with 1 element"),
    (params(("Manager", array(fixarray(0), fixarray(0)))),
     "invalid length 2, expected 1 element in sequence"),
    (params(("Manager", NIL)), "invalid type: unit value, expected struct variant"),
    (params(("Manager", params(("subordinates", fixarray(0)), ("subordinates", fixarray(0))))),
     "duplicate field `subordinates`"),
    (params(("Manager", params(("subordinates", fixstr("b"))))),
     'invalid type: string "b", expected a sequence'),
    (params(("Manager", mapping((TRUE, fixarray(0))))),
     "invalid type: boolean `true`, expected field identifier"),
    (fixint(7), "invalid type: integer `7`, expected string or map"),
    (fixarray(0), "invalid type: sequence, expected string or map"),
])
def test_agent_role_refusals(role, message):
    assert error("RegisterIdentity", register(role)) == message


@pytest.mark.parametrize("field", ["teams", "roles"])
@pytest.mark.parametrize(("value", "message"), [
    (fixstr("t1"), 'invalid type: string "t1", expected a sequence'),
    (NIL, "invalid type: unit value, expected a sequence"),
    (array(fixstr("t1"), fixint(1)), "invalid type: integer `1`, expected a string"),
])
def test_list_refusals(field, value, message):
    given = params(*((k, value if k == field else v) for k, v in REGISTER))
    assert error("RegisterIdentity", given) == message


def test_signature_is_written_as_text():
    given = params(*((k, bin8(b"\x00sig\xe2\x9c\x93") if k == "signature" else v) for k, v in REGISTER))
    written = canonical("RegisterIdentity",
                        *((k, text("\x00sig\u2713") if k == "signature" else v) for k, v in REGISTER))
    assert body("RegisterIdentity", given) == written


# --- the Identity params and the family tag --------------------------------------------------

def identity(*entries: tuple[str | bytes, bytes]) -> str:
    return error("Identity", params(*entries))


ACTOR_IN = params(("principal_id", fixstr("p1")), ("delegated", FALSE),
                  ("scopes", strings("write", "read", "read")))
ACTOR = params(("principal_id", fixstr("p1")), ("delegated", FALSE), ("scopes", strings("read", "write")))
STAMP_IN = params(("actor", ACTOR_IN))


@pytest.mark.parametrize(("given", "message"), [
    (array(fixmap(0), NIL), "invalid type: sequence, expected struct variant Method::Identity"),
    (NIL, "invalid type: unit value, expected struct variant Method::Identity"),
    (fixstr("x"), 'invalid type: string "x", expected struct variant Method::Identity'),
    (fixmap(0), "missing field `op`"),
    (params(("stamp", NIL)), "missing field `op`"),
    (mapping((fixint(1), STAMP_IN)), "missing field `op`"),
    (params(("note", NIL)), "unknown field `note`, expected `op` or `stamp`"),
    (params(("Op", NIL)), "unknown field `Op`, expected `op` or `stamp`"),
    (mapping((bin8(b"op\xff"), NIL)), "unknown field `op\ufffd`, expected `op` or `stamp`"),
    (mapping((fixint(2), NIL)), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (mapping((u64(2), NIL)), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (mapping((i8(0), NIL)), "invalid type: integer `0`, expected field identifier"),
    (mapping((NIL, NIL)), "invalid type: unit value, expected field identifier"),
    (params(("stamp", STAMP_IN), ("stamp", STAMP_IN)), "duplicate field `stamp`"),
    (mapping((fixint(1), NIL), (bin8("stamp"), NIL)), "duplicate field `stamp`"),
])
def test_params_refusals(given, message):
    assert error("Identity", given) == message


@pytest.mark.parametrize(("op", "message"), [
    (params(("op", fixstr("get"))), "missing field `family`"),
    (params(("op", fixstr("get")), ("request", fixmap(0))), "missing field `family`"),
    (fixarray(0), "missing field `family`"),
    (params(("family", fixstr("config")), ("family", fixstr("config"))), "duplicate field `family`"),
    (mapping((bin8("family"), fixstr("user")), (text("family"), fixstr("user"))), "duplicate field `family`"),
    (params(("family", fixstr("users"))), f"unknown variant `users`, expected {FAMILIES}"),
    (params(("family", fixstr("Config"))), f"unknown variant `Config`, expected {FAMILIES}"),
    (params(("family", bin8(b"id\xffp"))), f"unknown variant `id\ufffdp`, expected {FAMILIES}"),
    (array(fixstr("users"), fixstr("get")), f"unknown variant `users`, expected {FAMILIES}"),
    (params(("family", fixint(8))), "invalid value: integer `8`, expected variant index 0 <= i < 8"),
    (params(("family", u64(2**64 - 1))),
     "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 8"),
    (array(u8(8)), "invalid value: integer `8`, expected variant index 0 <= i < 8"),
    (params(("family", NIL)), "invalid type: unit value, expected variant identifier"),
    (params(("family", TRUE)), "invalid type: boolean `true`, expected variant identifier"),
    (fixstr("x"), 'invalid type: string "x", expected internally tagged enum IdentityOp'),
    (NIL, "invalid type: unit value, expected internally tagged enum IdentityOp"),
    (fixint(3), "invalid type: integer `3`, expected internally tagged enum IdentityOp"),
])
def test_operation_family_refusals(op, message):
    assert identity(("op", op)) == message


# The stamp placed before the operation is read first, so its refusals show whatever the
# operation holds.
@pytest.mark.parametrize(("stamp", "message"), [
    (fixmap(0), "missing field `actor`"),
    (fixarray(0), "invalid length 0, expected struct IdentityStamp with 8 elements"),
    (array(ACTOR_IN, NIL, NIL, NIL, fixarray(0), NIL, NIL, FALSE, NIL),
     "invalid length 9, expected 8 elements in sequence"),
    (params(("Actor", ACTOR_IN)), f"unknown field `Actor`, expected {STAMP_FIELDS}"),
    (mapping((fixint(8), NIL)), "invalid value: integer `8`, expected field index 0 <= i < 8"),
    (params(("actor", ACTOR_IN), ("engine_loopback", NIL)), "invalid type: unit value, expected a boolean"),
    (params(("actor", ACTOR_IN), ("token_hashes", NIL)), "invalid type: unit value, expected a sequence"),
    (params(("actor", ACTOR_IN), ("totp_step", negfixint(-1))), "invalid value: integer `-1`, expected u64"),
    (params(("actor", params(("principal_id", fixstr("p1")), ("delegated", TRUE)))),
     "missing field `scopes`"),
    (params(("actor", array(fixstr("p1"), TRUE))),
     "invalid length 2, expected struct IdentityActor with 3 elements"),
    (params(("actor", ACTOR_IN), ("password_check", array(NIL, fixint(3)))),
     "invalid length 2, expected struct PasswordCheck with 4 elements"),
    (params(("actor", ACTOR_IN), ("password_check", fixmap(0))), "missing field `matched`"),
    (fixstr("s"), 'invalid type: string "s", expected struct IdentityStamp'),
])
def test_stamp_refusals(stamp, message):
    assert identity(("stamp", stamp), ("op", fixstr("x"))) == message


# Secret-bearing values are refused by their kind, never shown.
@pytest.mark.parametrize(("field", "value", "message"), [
    ("password_hash", fixint(42), "invalid type: an integer, expected a string"),
    ("sealed_secret", TRUE, "invalid type: a boolean, expected a string"),
    ("token_hashes", array(fixstr("h1"), fixint(42)), "invalid type: an integer, expected a string"),
    ("sealed_secret", bin8(b"\xffsecret"), "invalid value: byte array, expected a string"),
])
def test_stamp_secrets_are_never_shown(field, value, message):
    stamp = params(("actor", ACTOR_IN), (field, value))
    assert identity(("stamp", stamp), ("op", fixstr("x"))) == message


# --- whole operations: through the access family's list_roles --------------------------------

LIST_ROLES_IN = params(("family", fixstr("access")), ("op", fixstr("list_roles")))
LIST_ROLES = bytes.fromhex("82 a6") + b"family" + bytes.fromhex("a6") + b"access" + \
    bytes.fromhex("a2") + b"op" + bytes.fromhex("aa") + b"list_roles"


def with_op(op: bytes, stamp: bytes | None = None) -> bytes:
    inner = fixstr("op") + op + (b"" if stamp is None else fixstr("stamp") + stamp)
    return method_body("Identity", fixmap(1 if stamp is None else 2) + inner)


def test_list_roles_body_byte_for_byte():
    out = body("Identity", params(("op", LIST_ROLES_IN)))
    assert out == bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 a8 49 64 65 6e 74 69 74 79 a6 70 61 72 61 6d 73 81 a2 6f 70 82 a6"
        " 66 61 6d 69 6c 79 a6 61 63 63 65 73 73 a2 6f 70 aa 6c 69 73 74 5f 72 6f 6c 65 73")
    assert len(out) == 57


@pytest.mark.parametrize("given", [
    params(("op", LIST_ROLES_IN)),
    params(("op", LIST_ROLES_IN), ("stamp", NIL)),
    mapping((fixint(0), LIST_ROLES_IN)),
    mapping((u64(0), LIST_ROLES_IN), (u8(1), NIL)),
    params(("op", params(("op", fixstr("list_roles")), ("family", fixstr("access"))))),
    params(("op", mapping((bin8("op"), bin8("list_roles")), (bin8("family"), bin8("access"))))),
    params(("op", params(("family", fixint(6)), ("op", fixstr("list_roles"))))),
    params(("op", params(("family", u64(6)), ("op", fixstr("list_roles"))))),
    params(("op", array(fixstr("access"), fixstr("list_roles")))),
    params(("op", array(fixint(6), fixstr("list_roles")))),
], ids=["named", "nil-stamp", "indexed", "indexed-nil-stamp", "op-first", "bin", "family-index",
        "family-uint64", "sequence", "sequence-index"])
def test_list_roles_spellings(given):
    assert body("Identity", given) == with_op(LIST_ROLES)


def test_operation_given_twice_is_a_duplicate():
    assert identity(("op", LIST_ROLES_IN), ("op", LIST_ROLES_IN)) == "duplicate field `op`"
    assert error("Identity", mapping((text("op"), LIST_ROLES_IN), (fixint(0), LIST_ROLES_IN))) == \
        "duplicate field `op`"


BARE_STAMP = params(("actor", ACTOR), ("token_hashes", fixarray(0)), ("engine_loopback", FALSE))
CHECK = params(("principal_id", NIL), ("matched", TRUE))
FULL_STAMP = params(("actor", ACTOR), ("minted_principal_id", fixstr("p9")),
                    ("password_hash", fixstr("$h")), ("password_check", CHECK),
                    ("token_hashes", strings("b", "a", "a")), ("sealed_secret", fixstr("s1")),
                    ("totp_step", u64(2**64 - 1)), ("engine_loopback", TRUE))


@pytest.mark.parametrize(("stamp", "written"), [
    (STAMP_IN, BARE_STAMP),
    (array(ACTOR_IN), BARE_STAMP),
    (params(("actor", ACTOR_IN), ("minted_principal_id", NIL), ("password_hash", NIL),
            ("password_check", NIL), ("sealed_secret", NIL), ("totp_step", NIL)), BARE_STAMP),
    (FULL_STAMP, FULL_STAMP),
    (array(ACTOR_IN, fixstr("p9"), bin8("$h"), array(NIL, NIL, TRUE), strings("b", "a", "a"),
           fixstr("s1"), u64(2**64 - 1), TRUE), FULL_STAMP),
    (params(("actor", array(fixstr("p1"), FALSE, fixarray(0))), ("engine_loopback", TRUE)),
     params(("actor", params(("principal_id", fixstr("p1")), ("delegated", FALSE),
                             ("scopes", fixarray(0)))),
            ("token_hashes", fixarray(0)), ("engine_loopback", TRUE))),
])
def test_stamp_is_written_after_the_operation(stamp, written):
    assert body("Identity", params(("stamp", stamp), ("op", LIST_ROLES_IN))) == with_op(LIST_ROLES, written)


# --- canonical bodies read back unchanged ----------------------------------------------------

def frame_of(name: str, value) -> bytes:
    return as_frame(method_body(name, msgpack.packb(value, use_bin_type=True)))


texts = st.text(max_size=12)
text_lists = st.lists(texts, max_size=6)
roles = st.one_of(st.sampled_from(["System", "Agent", {"System": None}, {"Agent": {}}]),
                  st.builds(lambda s: {"Manager": {"subordinates": s}}, text_lists),
                  st.builds(lambda s: {"Manager": [s]}, text_lists))
register_params = st.fixed_dictionaries({"agent_id": texts, "role": roles, "teams": text_lists,
                                         "signature": texts, "roles": text_lists})


@settings(max_examples=200, deadline=None)
@given(register_params)
def test_register_identity_reads_back_to_itself(value):
    out = _canonical_request_body(frame_of("RegisterIdentity", value))
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False)["params"]
    assert list(got) == ["agent_id", "role", "teams", "signature", "roles"]
    assert (got["agent_id"], got["teams"], got["signature"], got["roles"]) == \
        (value["agent_id"], value["teams"], value["signature"], value["roles"])


@settings(max_examples=50, deadline=None)
@given(texts)
def test_get_identity_reads_back_to_itself(agent):
    out = _canonical_request_body(frame_of("GetIdentity", {"agent_id": agent}))
    assert out == method_body("GetIdentity", params(("agent_id", text(agent))))
    assert _canonical_request_body(as_frame(out)) == out


optional = lambda s: st.none() | s  # noqa: E731
u64s = st.integers(0, 2**64 - 1)
stamps = st.fixed_dictionaries(
    {"actor": st.fixed_dictionaries({"principal_id": texts, "delegated": st.booleans(),
                                     "scopes": text_lists})},
    optional={"minted_principal_id": optional(texts), "password_hash": optional(texts),
              "password_check": optional(st.fixed_dictionaries(
                  {"matched": st.booleans()},
                  optional={"principal_id": optional(texts), "generation": optional(u64s),
                            "rehash": optional(texts)})),
              "token_hashes": text_lists, "sealed_secret": optional(texts),
              "totp_step": optional(u64s), "engine_loopback": st.booleans()})


@settings(max_examples=200, deadline=None)
@given(stamps)
def test_stamp_reads_back_to_itself(stamp):
    frame = frame_of("Identity", {"op": {"family": "access", "op": "list_roles"}, "stamp": stamp})
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False)["params"]["stamp"]
    assert got["actor"]["scopes"] == sorted(set(stamp["actor"]["scopes"]), key=str.encode)
    assert got["token_hashes"] == stamp.get("token_hashes", [])
    assert got["engine_loopback"] == stamp.get("engine_loopback", False)
    for name in ("minted_principal_id", "password_hash", "sealed_secret", "totp_step"):
        assert got.get(name) == stamp.get(name)
