"""Canonical bodies of the access check, role administration and elevation operations.

`CheckAccess` asks about an agent's read or write access, `RbacAdmin` adds or removes roles and
grants (or lists them), and `RbacElevation` asks for, approves, revokes or lists temporary
elevations, its operation tagged by "op" inside its own map, with an optional acting party left
out of the body when there is none. The params are read strictly from hand-spelled frames and
written back as {"method": name, "params": {...}}. The tests check the documented bodies byte for
byte, the refusals with their texts, and that every canonical body reads back to itself.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, TRUE, array, bin8, fixarray, fixint, fixmap, fixstr, mapping, negfixint, text, u8, u16,
    u32, u64, params_frame, params_body as body, params_error as error, params_map as params,
    method_body as canonical,
)
from params_family import (
    LEFT_OUT, Family, FamilyRules, Operation, opt, req, typed_params, written_params,
)


def hexes(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


# --- documented bodies -----------------------------------------------------------------------

E1 = params(("elevation_id", fixstr("e1")))
ACTOR = params(("agent_id", fixstr("a1")), ("parties", fixarray(0)), ("delegation", fixstr("direct")),
               ("standing", fixstr("approver")))

DOCUMENTED = [
    pytest.param(
        "CheckAccess", params(("agent_id", fixstr("a1")), ("access", fixstr("write"))),
        "82 a6 6d 65 74 68 6f 64 ab 43 68 65 63 6b 41 63 63 65 73 73 a6 70 61 72 61 6d 73 82 a8 61 67"
        " 65 6e 74 5f 69 64 a2 61 31 a6 61 63 63 65 73 73 a5 77 72 69 74 65", id="CheckAccess"),
    pytest.param(
        "RbacAdmin", params(("op", fixstr("List"))),
        "82 a6 6d 65 74 68 6f 64 a9 52 62 61 63 41 64 6d 69 6e a6 70 61 72 61 6d 73 81 a2 6f 70 a4 4c"
        " 69 73 74", id="RbacAdmin-List"),
    pytest.param(
        "RbacAdmin",
        params(("op", params(("AddGrant", params(("role", fixstr("r")), ("resource", fixstr("All")),
                                                 ("action", fixstr("Admin")), ("effect", fixstr("Deny"))))))),
        "82 a6 6d 65 74 68 6f 64 a9 52 62 61 63 41 64 6d 69 6e a6 70 61 72 61 6d 73 81 a2 6f 70 81 a8"
        " 41 64 64 47 72 61 6e 74 84 a4 72 6f 6c 65 a1 72 a8 72 65 73 6f 75 72 63 65 a3 41 6c 6c a6 61"
        " 63 74 69 6f 6e a5 41 64 6d 69 6e a6 65 66 66 65 63 74 a4 44 65 6e 79", id="RbacAdmin-AddGrant"),
    pytest.param(
        "RbacElevation", params(("op", params(("op", fixstr("list"))))),
        "82 a6 6d 65 74 68 6f 64 ad 52 62 61 63 45 6c 65 76 61 74 69 6f 6e"
        " a6 70 61 72 61 6d 73 81 a2 6f 70 81 a2 6f 70 a4 6c 69 73 74", id="RbacElevation-list"),
    pytest.param(
        "RbacElevation", params(("op", params(("op", fixstr("revoke")), ("request", E1)))),
        "82 a6 6d 65 74 68 6f 64 ad 52 62 61 63 45 6c 65 76 61 74 69 6f 6e"
        " a6 70 61 72 61 6d 73 81 a2 6f 70 82 a2 6f 70 a6 72 65 76 6f 6b 65 a7 72 65 71 75 65 73 74 81"
        " ac 65 6c 65 76 61 74 69 6f 6e 5f 69 64 a2 65 31", id="RbacElevation-revoke"),
    pytest.param(
        "RbacElevation",
        params(("op", params(("op", fixstr("approve")),
                             ("request", params(("elevation_id", fixstr("e1")),
                                                ("request_digest", fixstr("d1")))))),
               ("actor", ACTOR)),
        "82 a6 6d 65 74 68 6f 64 ad 52 62 61 63 45 6c 65 76 61 74 69 6f 6e"
        " a6 70 61 72 61 6d 73 82 a2 6f 70 82 a2 6f 70 a7 61 70 70 72 6f 76 65 a7 72 65 71 75 65 73 74"
        " 82 ac 65 6c 65 76 61 74 69 6f 6e 5f 69 64 a2 65 31 ae 72 65 71 75 65 73 74 5f 64 69 67 65 73"
        " 74 a2 64 31 a5 61 63 74 6f 72 84 a8 61 67 65 6e 74 5f 69 64 a2 61 31 a7 70 61 72 74 69 65 73"
        " 90 aa 64 65 6c 65 67 61 74 69 6f 6e a6 64 69 72 65 63 74 a8 73 74 61 6e 64 69 6e 67 a8 61 70"
        " 70 72 6f 76 65 72", id="RbacElevation-approve"),
    pytest.param(
        "RbacElevation",
        params(("op", params(("op", fixstr("request")),
                             ("request", params(("elevation_id", fixstr("e1")), ("scopes", fixarray(0)),
                                                ("span_ms", fixint(0)), ("justification", fixstr("j"))))))),
        "82 a6 6d 65 74 68 6f 64 ad 52 62 61 63 45 6c 65 76 61 74 69 6f 6e"
        " a6 70 61 72 61 6d 73 81 a2 6f 70 82 a2 6f 70 a7 72 65 71 75 65 73 74 a7 72 65 71 75 65 73 74"
        " 84 ac 65 6c 65 76 61 74 69 6f 6e 5f 69 64 a2 65 31 a6 73 63 6f 70 65 73 90 a7 73 70 61 6e 5f"
        " 6d 73 00 ad 6a 75 73 74 69 66 69 63 61 74 69 6f 6e a1 6a", id="RbacElevation-request"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out == hexes(expected)
    # The operation named by its index in a one-entry map writes the same body.
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out


# --- the family rules, per operation ---------------------------------------------------------

TEXT = "text"
MODE = "access mode"
ADMIN_OP = "role administration"
ELEVATION_OP = "elevation operation"
ACTING = "acting party"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("CheckAccess", 288, (req("agent_id", TEXT), req("access", MODE))),
    ("RbacAdmin", 289, (req("op", ADMIN_OP),)),
    ("RbacElevation", 290, (req("op", ELEVATION_OP), opt("actor", ACTING))),
))

# One input and its canonical form per field kind.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    MODE: lambda field: (mapping((fixint(1), NIL)), fixstr("write")),
    ADMIN_OP: lambda field: (mapping((fixint(4), NIL)), fixstr("List")),
    ELEVATION_OP: lambda field: (array(fixstr("list")), params(("op", fixstr("list")))),
    ACTING: lambda field: (array(fixstr("a1"), fixarray(0), fixstr("direct"), fixstr("approver")),
                          ACTOR),
}
# An absent acting party is left out of the body.
FAMILY = Family(SAMPLE, default={ACTING: LEFT_OUT}, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- CheckAccess -----------------------------------------------------------------------------

def check_access_body(agent: str, mode: str) -> bytes:
    return canonical("CheckAccess", params(("agent_id", text(agent)), ("access", text(mode))))


@pytest.mark.parametrize(("given", "expected"), [
    (params(("access", mapping((fixint(1), NIL))), ("agent_id", bin8("a1"))), ("a1", "write")),
    (params((fixint(0), fixstr("a1")), (u8(1), fixstr("read"))), ("a1", "read")),
    (params((u64(1), mapping((fixstr("read"), fixmap(0)))), ("agent_id", fixstr(""))), ("", "read")),
    (params(("agent_id", fixstr("a1")), ("access", mapping((bin8("write"), NIL)))), ("a1", "write")),
], ids=["map-index-and-bin-text", "index-keys", "uint64-key-empty-agent", "bin-variant-key"])
def test_check_access_spellings(given, expected):
    assert body("CheckAccess", given) == check_access_body(*expected)


@pytest.mark.parametrize(("given", "message"), [
    (params(("agent_id", fixstr("a1"))), "missing field `access`"),
    (params(("access", fixstr("read"))), "missing field `agent_id`"),
    (array(fixstr("a1"), fixstr("write")), "invalid type: sequence, expected struct variant Method::CheckAccess"),
    (params(("agent_id", fixstr("a1")), ("access", fixstr("read")), ("graph", fixstr("g"))),
     "unknown field `graph`, expected `agent_id` or `access`"),
    (params((fixint(2), fixstr("a1"))), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (params((u16(0), fixstr("a1"))), "invalid type: integer `0`, expected field identifier"),
    (params((u32(1), fixstr("read"))), "invalid type: integer `1`, expected field identifier"),
    (params((negfixint(-1), fixstr("read"))), "invalid type: integer `-1`, expected field identifier"),
    (params(("agent_id", fixstr("a1")), ("access", fixstr("Read"))),
     "unknown variant `Read`, expected `read` or `write`"),
    (params(("agent_id", fixstr("a1")), ("access", mapping((fixint(2), NIL)))),
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (params(("agent_id", fixstr("a1")), ("access", mapping((fixstr("read"), TRUE)))),
     "invalid type: boolean `true`, expected unit"),
    (params(("agent_id", fixstr("a1")), ("access", bin8("read"))),
     "invalid type: byte array, expected string or map"),
    (params(("agent_id", fixstr("a1")), ("access", fixmap(0))),
     "invalid value: map, expected map with a single key"),
    (params(("agent_id", fixint(1)), ("access", fixstr("read"))),
     "invalid type: integer `1`, expected a string"),
    (params(("agent_id", bin8(b"\xff")), ("access", fixstr("read"))),
     "invalid value: byte array, expected a string"),
    (params(("agent_id", fixstr("a1")), (fixint(0), fixstr("a2"))), "duplicate field `agent_id`"),
    (params((bin8(b"\xffx"), NIL)), "unknown field `\ufffdx`, expected `agent_id` or `access`"),
])
def test_check_access_refusals(given, message):
    assert error("CheckAccess", given) == message


# --- RbacAdmin -------------------------------------------------------------------------------

def admin(op: bytes) -> bytes:
    return params(("op", op))


def admin_body(op: bytes) -> bytes:
    return canonical("RbacAdmin", admin(op))


def variant(name: str, payload: bytes) -> bytes:
    return mapping((text(name), payload))


def grant(role: bytes, resource: bytes, action: bytes, effect: bytes) -> bytes:
    return params(("role", role), ("resource", resource), ("action", action), ("effect", effect))


def role(name: str, *parents: str) -> bytes:
    return params(("name", text(name)), ("parents", array(*(text(p) for p in parents))))


GRANT_RAD = grant(fixstr("r"), fixstr("All"), fixstr("Admin"), fixstr("Deny"))


@pytest.mark.parametrize(("op", "written"), [
    (mapping((fixint(4), NIL)), fixstr("List")),
    (variant("RemoveRole", fixstr("ops")), variant("RemoveRole", fixstr("ops"))),
    (variant("RemoveRole", bin8("")), variant("RemoveRole", fixstr(""))),
    (variant("AddRole", array(fixstr("ops"))), variant("AddRole", role("ops"))),
    (variant("AddRole", params(("parents", array(fixstr("b"), fixstr("a"), fixstr("b"))), ("name", fixstr("ops")),
                               ("note", fixstr("x")), (fixint(7), NIL))),
     variant("AddRole", role("ops", "b", "a", "b"))),
    (mapping((fixint(2), array(fixstr("r"), fixstr("All"), fixstr("Admin"), fixstr("Deny")))),
     variant("AddGrant", GRANT_RAD)),
    (variant("RemoveGrant", params(("effect", fixstr("Deny")), ("comment", fixstr("c")), ("action", fixstr("Admin")),
                                   ("resource", fixstr("All")), (fixint(9), TRUE), ("role", fixstr("r")))),
     variant("RemoveGrant", GRANT_RAD)),
    (variant("AddGrant", grant(fixstr("r"), mapping((fixstr("Graph"), fixstr("g1"))), mapping((fixint(0), NIL)),
                               mapping((fixstr("Allow"), fixmap(0))))),
     variant("AddGrant", grant(fixstr("r"), mapping((fixstr("Graph"), fixstr("g1"))), fixstr("Read"),
                               fixstr("Allow")))),
    (variant("AddGrant", grant(fixstr("r"), mapping((fixint(1), bin8("*.x"))), fixstr("Write"), fixstr("Allow"))),
     variant("AddGrant", grant(fixstr("r"), mapping((fixstr("Pattern"), fixstr("*.x"))), fixstr("Write"),
                               fixstr("Allow")))),
], ids=["list-by-index", "remove-role", "remove-role-empty", "add-role-sequence", "add-role-map",
        "add-grant-sequence", "remove-grant-unknown-keys", "graph-scope-unit-maps", "pattern-by-index"])
def test_rbac_admin_operations(op, written):
    assert body("RbacAdmin", admin(op)) == admin_body(written)


@pytest.mark.parametrize(("given", "message"), [
    (admin(fixstr("AddRole")), "invalid type: unit variant, expected newtype variant"),
    (admin(fixstr("AddGrant")), "invalid type: unit variant, expected newtype variant"),
    (admin(mapping((fixint(5), NIL))), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (admin(fixstr("list")),
     "unknown variant `list`, expected one of `AddRole`, `RemoveRole`, `AddGrant`, `RemoveGrant`, `List`"),
    (admin(fixint(4)), "invalid type: integer `4`, expected string or map"),
    (admin(variant("List", fixstr("x"))), 'invalid type: string "x", expected unit'),
    (admin(variant("AddRole", fixarray(0))), "invalid length 0, expected struct Role with 2 elements"),
    (admin(variant("AddRole", array(fixstr("a"), fixarray(0), NIL))),
     "invalid length 3, expected 2 elements in sequence"),
    (admin(variant("AddRole", fixstr("ops"))), 'invalid type: string "ops", expected struct Role'),
    (admin(variant("AddGrant", params(("role", fixstr("r")), ("resource", fixstr("All")),
                                      ("action", fixstr("Admin"))))), "missing field `effect`"),
    (admin(variant("AddGrant", params(("resource", fixstr("All"))))), "missing field `role`"),
    (admin(variant("AddGrant", grant(fixstr("r"), fixstr("Graph"), fixstr("Read"), fixstr("Allow")))),
     "invalid type: unit variant, expected newtype variant"),
    (admin(variant("AddGrant", grant(fixstr("r"), fixstr("All"), fixstr("read"), fixstr("Allow")))),
     "unknown variant `read`, expected one of `Read`, `Write`, `Admin`"),
    (admin(variant("AddGrant", grant(fixstr("r"), fixstr("All"), mapping((fixstr("Read"), fixint(1))),
                                     fixstr("Allow")))), "invalid type: integer `1`, expected unit"),
    (admin(variant("AddGrant", grant(fixstr("r"), fixstr("All"), fixstr("Read"),
                                     mapping((fixstr("Allow"), NIL), (fixstr("Deny"), NIL))))),
     "invalid value: map, expected map with a single key"),
    (admin(variant("AddGrant", params((u16(0), fixstr("r"))))), "invalid type: integer `0`, expected field identifier"),
    (params(("op", fixstr("List")), ("op", TRUE)), "duplicate field `op`"),
    (params(("ops", fixstr("List"))), "unknown field `ops`, expected `op`"),
    (params((fixint(1), fixstr("List"))), "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (array(fixstr("List")), "invalid type: sequence, expected struct variant Method::RbacAdmin"),
])
def test_rbac_admin_refusals(given, message):
    assert error("RbacAdmin", given) == message


# --- RbacElevation ---------------------------------------------------------------------------

def elevation(op: bytes, *extra: tuple[str | bytes, bytes]) -> bytes:
    return params(("op", op), *extra)


LIST_BODY = canonical("RbacElevation", elevation(params(("op", fixstr("list")))))
REVOKE_BODY = canonical("RbacElevation", elevation(params(("op", fixstr("revoke")), ("request", E1))))


@pytest.mark.parametrize(("given", "written"), [
    (elevation(params(("op", fixstr("list")), ("limit", fixint(10)))), LIST_BODY),
    (elevation(params((fixint(0), TRUE), ("op", u8(3)))), LIST_BODY),
    (elevation(array(fixstr("list"))), LIST_BODY),
    (params(("actor", NIL), ("op", params(("op", fixstr("list"))))), LIST_BODY),
    (params((fixint(1), NIL), (fixint(0), params((bin8("op"), bin8("list"))))), LIST_BODY),
    (elevation(params(("request", E1), ("op", fixstr("revoke")))), REVOKE_BODY),
    (elevation(params(("op", fixint(2)), ("request", E1))), REVOKE_BODY),
    (elevation(params(("op", fixstr("revoke")), (fixint(0), E1))), REVOKE_BODY),
    (elevation(params(("op", fixstr("revoke")), (bin8("request"), params((fixint(0), bin8("e1")))))), REVOKE_BODY),
    (elevation(array(fixstr("revoke"), array(fixstr("e1")))), REVOKE_BODY),
], ids=["list-drops-entries", "list-by-index-after-other-keys", "list-sequence", "nil-actor", "index-keys",
        "tag-after-payload", "tag-by-index", "payload-key-by-index", "bin-keys", "sequence"])
def test_rbac_elevation_spellings(given, written):
    assert body("RbacElevation", given) == written


def test_rbac_elevation_records_keep_their_values():
    scopes = array(params(("graph", fixstr("g2")), ("action", fixstr("write"))),
                   array(fixstr("g1"), mapping((fixint(0), NIL))),
                   array(fixstr("g2"), fixstr("write")))
    req = params(("justification", fixstr("")), ("span_ms", u64(300000)), ("scopes", scopes),
                 ("elevation_id", bin8("e1")))
    actor = array(fixstr("a1"), array(fixstr("p2"), fixstr("p1"), fixstr("p2")), fixstr("delegated"),
                  mapping((fixint(0), NIL)))
    out = body("RbacElevation", params(("actor", actor), ("op", params(("op", fixstr("request")), ("request", req)))))
    decoded = msgpack.unpackb(out)
    assert decoded == {"method": "RbacElevation", "params": {
        "op": {"op": "request", "request": {
            "elevation_id": "e1",
            "scopes": [{"graph": "g2", "action": "write"}, {"graph": "g1", "action": "read"},
                       {"graph": "g2", "action": "write"}],
            "span_ms": 300000, "justification": ""}},
        "actor": {"agent_id": "a1", "parties": ["p2", "p1", "p2"], "delegation": "delegated",
                  "standing": "requester"}}}
    assert list(decoded["params"]) == ["op", "actor"]
    assert b"\xce\x00\x04\x93\xe0" in out  # the smallest unsigned form


LIST_OP = params(("op", fixstr("list")))
OP_NAMES = "one of `request`, `approve`, `revoke`, `list`"


@pytest.mark.parametrize(("given", "message"), [
    (elevation(array(fixstr("list"), fixint(1))), "invalid length 1, expected 0 elements in sequence"),
    (elevation(array(fixstr("request"))),
     "invalid length 0, expected struct variant RbacElevationOp::Request with 1 element"),
    (elevation(array(fixstr("approve"))),
     "invalid length 0, expected struct variant RbacElevationOp::Approve with 1 element"),
    (elevation(array(fixstr("revoke"), array(fixstr("e1")), array(fixstr("e2")))),
     "invalid length 2, expected 1 element in sequence"),
    (elevation(params(("op", fixstr("revoke")), ("request", E1), ("reason", fixstr("x")))),
     "unknown field `reason`, expected `request`"),
    (elevation(params(("op", fixstr("revoke")), ("elevation_id", fixstr("e1")))),
     "unknown field `elevation_id`, expected `request`"),
    (elevation(params(("op", fixstr("revoke")), (bin8(b"req\xff"), E1))),
     "unknown field `req\ufffd`, expected `request`"),
    (elevation(params(("op", fixstr("revoke")), (fixint(1), E1))),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (elevation(params(("op", fixstr("revoke")), (u16(0), E1))),
     "invalid type: integer `0`, expected field identifier"),
    (elevation(params(("op", fixstr("revoke")), ("request", E1), (fixint(0), E1))),
     "duplicate field `request`"),
    (elevation(params(("op", fixstr("approve")))), "missing field `request`"),
    (elevation(params(("op", fixstr("Approve")))), f"unknown variant `Approve`, expected {OP_NAMES}"),
    (elevation(params(("request", fixint(1)), ("op", fixstr("Request")))),
     f"unknown variant `Request`, expected {OP_NAMES}"),
    (elevation(params(("op", fixint(4)))), "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    (elevation(params(("op", u16(1)))), "invalid type: integer `1`, expected variant identifier"),
    (elevation(params(("op", TRUE))), "invalid type: boolean `true`, expected variant identifier"),
    (elevation(params(("op", fixstr("revoke")), ("op", fixstr("list")))), "duplicate field `op`"),
    (elevation(fixmap(0)), "missing field `op`"),
    (elevation(params((fixint(0), fixstr("list")))), "missing field `op`"),
    (elevation(fixarray(0)), "missing field `op`"),
    (elevation(fixstr("list")), 'invalid type: string "list", expected internally tagged enum RbacElevationOp'),
    (elevation(NIL), "invalid type: unit value, expected internally tagged enum RbacElevationOp"),
    # The records inside.
    (elevation(params(("op", fixstr("revoke")), ("request", params(("elevation_id", fixstr("e1")),
                                                                   ("note", fixstr("x")))))),
     "unknown field `note`, expected `elevation_id`"),
    (elevation(params(("op", fixstr("approve")), ("request", array(fixstr("e1"))))),
     "invalid length 1, expected struct ElevationApproval with 2 elements"),
    (elevation(params(("op", fixstr("request")),
                      ("request", params(("elevation_id", fixstr("e1")), ("span_ms", fixint(0)))))),
     "missing field `scopes`"),
    (elevation(params(("op", fixstr("request")),
                      ("request", array(fixstr("e1"), fixarray(0), negfixint(-1), fixstr("j"))))),
     "invalid value: integer `-1`, expected u64"),
    (elevation(params(("op", fixstr("request")),
                      ("request", array(fixstr("e1"), array(array(fixstr("g"), fixstr("Write"))), fixint(0),
                                        fixstr("j"))))),
     "unknown variant `Write`, expected `read` or `write`"),
    (elevation(params(("op", fixstr("request")),
                      ("request", array(fixstr("e1"), array(fixstr("g")), fixint(0), fixstr("j"))))),
     'invalid type: string "g", expected struct ElevationScope'),
    # The params.
    (params(("op", LIST_OP), ("actor", NIL), ("actor", NIL)), "duplicate field `actor`"),
    (array(LIST_OP), "invalid type: sequence, expected struct variant Method::RbacElevation"),
    (params(("op", LIST_OP), ("actor", array(fixstr("a1"), fixarray(0), fixstr("direct")))),
     "invalid length 3, expected struct ElevationActor with 4 elements"),
    (params(("op", LIST_OP), ("actor", params(("agent_id", fixstr("a1")), ("parties", fixarray(0)),
                                              ("delegation", fixstr("direct")), ("standing", fixstr("owner"))))),
     "unknown variant `owner`, expected `requester` or `approver`"),
])
def test_rbac_elevation_refusals(given, message):
    assert error("RbacElevation", given) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=20)
modes = st.sampled_from(["read", "write"])
u64s = st.integers(0, 2**64 - 1)


def one_entry(name: str, payload) -> dict:
    return {name: payload}


grant_scope = st.one_of(st.just("All"),
                        st.builds(one_entry, st.sampled_from(["Pattern", "Label", "Graph"]), texts))
grants = st.fixed_dictionaries({"role": texts, "resource": grant_scope,
                                "action": st.sampled_from(["Read", "Write", "Admin"]),
                                "effect": st.sampled_from(["Allow", "Deny"])})
roles = st.fixed_dictionaries({"name": texts}, optional={"parents": st.lists(texts, max_size=4)})
admin_ops = st.one_of(
    st.just("List"),
    st.builds(one_entry, st.just("AddRole"), roles),
    st.builds(one_entry, st.just("RemoveRole"), texts),
    st.builds(one_entry, st.sampled_from(["AddGrant", "RemoveGrant"]), grants))

scopes = st.lists(st.fixed_dictionaries({"graph": texts, "action": modes}), max_size=4)
actors = st.fixed_dictionaries({"agent_id": texts, "parties": st.lists(texts, max_size=4),
                                "delegation": st.sampled_from(["direct", "delegated"]),
                                "standing": st.sampled_from(["requester", "approver"])})
elevation_ops = st.one_of(
    st.just({"op": "list"}),
    st.builds(lambda r: {"op": "request", "request": r},
              st.fixed_dictionaries({"elevation_id": texts, "scopes": scopes, "span_ms": u64s,
                                     "justification": texts})),
    st.builds(lambda r: {"op": "approve", "request": r},
              st.fixed_dictionaries({"elevation_id": texts, "request_digest": texts})),
    st.builds(lambda r: {"op": "revoke", "request": r}, st.fixed_dictionaries({"elevation_id": texts})))


STRATEGY = {TEXT: texts, MODE: modes, ADMIN_OP: admin_ops, ELEVATION_OP: elevation_ops,
            ACTING: st.none() | actors}


def expected_params(family: str, values: dict) -> dict:
    """The params as the canonical body holds them: defaults filled in, an absent actor left out."""
    if family == "RbacAdmin" and isinstance(values["op"], dict) and "AddRole" in values["op"]:
        return {"op": {"AddRole": {"name": values["op"]["AddRole"]["name"],
                                   "parents": values["op"]["AddRole"].get("parents", [])}}}
    if family == "RbacElevation" and values.get("actor") is None:
        return {"op": values["op"]}
    return values


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    assert written_params(op, values, left_out={ACTING}) == expected_params(op.name, values)
