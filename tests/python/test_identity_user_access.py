"""Canonical bodies of `Identity` requests of the user and access families, read from spelled frames.

The params of `Identity` hold {"op": ..., "stamp": ...}; the op is one flat map holding "family",
the family's "op" tag and, where the operation carries one, its "request" payload (or the sequence
of the family, the tag and the payload). The user family creates, updates, sets the status of,
unlocks, gets, lists and resolves users; the access family upserts and removes roles and groups,
changes memberships and a principal's roles, and lists roles and groups. The tests check the
documented bytes, the accepted spellings of each payload, the error texts, and that a canonical
body read again gives the same bytes.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, array16, bin8, enc, fixmap, fixstr, text
from request_frames import as_frame
from request_frames import params_body, params_error


def op_body(op) -> bytes:
    """The canonical body of an `Identity` request with operation `op` and no stamp."""
    return params_body("Identity", enc({"op": op}))


def op_error(op) -> str:
    return params_error("Identity", enc({"op": op}))


def written(op_bytes: bytes) -> bytes:
    """{"method": "Identity", "params": {"op": op_bytes}} as written back."""
    return (fixmap(2) + fixstr("method") + fixstr("Identity") + fixstr("params") + fixmap(1)
            + fixstr("op") + op_bytes)


def h(spelled: str) -> bytes:
    """Bytes from hexadecimal with quoted texts standing for their UTF-8 bytes: 'a2 "op"'."""
    out = b""
    for k, part in enumerate(spelled.split('"')):
        out += part.encode() if k % 2 else bytes.fromhex(part)
    return out


USER_OPS = "one of `create`, `update`, `set_status`, `unlock`, `get`, `list`, `resolve`"
ACCESS_OPS = ("one of `upsert_role`, `remove_role`, `upsert_group`, `remove_group`, `change_membership`, "
              "`change_user_role`, `list_roles`, `list_groups`")
STATUSES = "one of `active`, `disabled`, `pending_reset`, `pending_verification`, `deprovisioned`"

ANN = {"family": "user", "op": "create", "request": {
    "username": "ann", "kind": "human", "roles": [], "groups": [], "password": "", "must_change": False}}


# --- documented bytes ------------------------------------------------------------------------

@pytest.mark.parametrize(("op", "expected"), [
    pytest.param({"family": "user", "op": "get", "request": {"id": "p1"}},
                 h('83 a6"family" a4"user" a2"op" a3"get" a7"request" 81 a2"id" a2"p1"'), id="get"),
    pytest.param(["user", "get", ["p1"]],
                 h('83 a6"family" a4"user" a2"op" a3"get" a7"request" 81 a2"id" a2"p1"'), id="get-seq"),
    pytest.param({"family": "user", "op": "list", "request": {"limit": 50}},
                 h('83 a6"family" a4"user" a2"op" a4"list" a7"request" 81 a5"limit" 32'), id="list"),
    pytest.param({"family": "access", "op": "list_roles"},
                 h('82 a6"family" a6"access" a2"op" aa"list_roles"'), id="list-roles"),
    pytest.param({"family": "user", "op": "set_status",
                  "request": {"principal_id": "p1", "status": "pending_verification"}},
                 h('83 a6"family" a4"user" a2"op" aa"set_status" a7"request" 82 ac"principal_id" a2"p1"'
                   ' a6"status" b4"pending_verification"'), id="status"),
    pytest.param(["user", "create", ["ann", "human"]],
                 h('83 a6"family" a4"user" a2"op" a6"create" a7"request" 86 a8"username" a3"ann"'
                   ' a4"kind" a5"human" a5"roles" 90 a6"groups" 90 a8"password" a0 ab"must_change" c2'),
                 id="create"),
])
def test_documented_bytes(op, expected):
    assert op_body(op) == written(expected)


# --- user family -----------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    (["user", "create", ["ann", "human"]], ANN),
    ({"family": "user", "op": "create", "request": {"kind": "human", "username": "ann", "email": None,
                                                   "password": "", "must_change": False}}, ANN),
    ({"family": "user", "op": "create",
      "request": ["ann", "service", "p1", "Ann", "a@x", ["ops", "admin", "ops"], ["g"], "pw", True]},
     {"family": "user", "op": "create", "request": {
         "username": "ann", "kind": "service", "principal_id": "p1", "display_name": "Ann", "email": "a@x",
         "roles": ["admin", "ops"], "groups": ["g"], "password": "pw", "must_change": True}}),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": {"service": None}}},
     {**ANN, "request": {**ANN["request"], "kind": "service"}}),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": {0: {}}}}, ANN),
    ({"family": "user", "op": "update", "request": ["p1", None, "Ann"]},
     {"family": "user", "op": "update", "request": {"principal_id": "p1", "display_name": "Ann"}}),
    ({"family": "user", "op": "update", "request": {"principal_id": "p1", "email": None}},
     {"family": "user", "op": "update", "request": {"principal_id": "p1"}}),
    ({"family": "user", "op": "set_status", "request": ["p1", {4: None}]},
     {"family": "user", "op": "set_status", "request": {"principal_id": "p1", "status": "deprovisioned"}}),
    ({"family": "user", "request": {"id": "p1"}, "op": "unlock"},
     {"family": "user", "op": "unlock", "request": {"id": "p1"}}),
    ({"op": 4, "family": "user", 0: {"id": "p1"}},
     {"family": "user", "op": "get", "request": {"id": "p1"}}),
    ({"family": "user", Raw(bin8("op")): Raw(bin8("resolve")), "request": ["r"]},
     {"family": "user", "op": "resolve", "request": {"id": "r"}}),
    ({"family": "user", "op": "list", "request": ["p9", 0]},
     {"family": "user", "op": "list", "request": {"after": "p9", "limit": 0}}),
])
def test_user_operations(given, expected):
    assert op_body(given) == written(enc(expected))


@pytest.mark.parametrize(("op", "message"), [
    ({"family": "user", "op": "Get", "request": {"id": "p1"}}, f"unknown variant `Get`, expected {USER_OPS}"),
    ({"family": "user", "op": 7, "request": {"id": "p1"}},
     "invalid value: integer `7`, expected variant index 0 <= i < 7"),
    ({"family": "user", "request": {"id": "p1"}}, "missing field `op`"),
    (["user"], "missing field `op`"),
    ({"family": "user", "op": "get"}, "missing field `request`"),
    ({"family": "user", "op": "get", "request": {"id": "p1"}, "note": "x"},
     "unknown field `note`, expected `request`"),
    ({"family": "user", "op": "get", 1: {"id": "p1"}}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (["user", "resolve"], "invalid length 0, expected struct variant UserOp::Resolve with 1 element"),
    (["user", "resolve", ["r"], ["r"]], "invalid length 2, expected 1 element in sequence"),
    ({"family": "user", "op": "get", "request": "p1"}, 'invalid type: string "p1", expected struct ObjectRef'),
    ({"family": "user", "op": "create", "request": {}}, "missing field `username`"),
    ({"family": "user", "op": "create", "request": {"username": "ann"}}, "missing field `kind`"),
    (["user", "create", []], "invalid length 0, expected struct CreateUserRequest with 9 elements"),
    (["user", "create", ["ann", "human", None, None, None, [], [], "", False, None]],
     "invalid length 10, expected 9 elements in sequence"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": "human", "roles": None}},
     "invalid type: unit value, expected a sequence"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": "human", "roles": [5]}},
     "invalid type: integer `5`, expected a string"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": "human", "must_change": 1}},
     "invalid type: integer `1`, expected a boolean"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": 0}},
     "invalid type: integer `0`, expected string or map"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": {"human": 1}}},
     "invalid type: integer `1`, expected unit"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": {}}},
     "invalid value: map, expected map with a single key"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": {2: None}}},
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ({"family": "user", "op": "create", "request": {"username": "ann", "kind": "Human"}},
     "unknown variant `Human`, expected `human` or `service`"),
    ({"family": "user", "op": "set_status", "request": ["p1", "locked"]},
     f"unknown variant `locked`, expected {STATUSES}"),
    ({"family": "user", "op": "set_status", "request": {"status": "active"}}, "missing field `principal_id`"),
    (["user", "set_status", ["p1"]], "invalid length 1, expected struct UserStatusChange with 2 elements"),
    ({"family": "user", "op": "update", "request": {"principal_id": "p1", "note": 1}},
     "unknown field `note`, expected one of `principal_id`, `username`, `display_name`, `email`"),
])
def test_user_refusals(op, message):
    assert op_error(op) == message


@pytest.mark.parametrize("password", [None, 12345, [b"hunter2"], {"secret": "hunter2"}, 1.5, True])
def test_a_refused_password_is_described_by_its_kind_only(password):
    message = op_error({"family": "user", "op": "create",
                        "request": {"username": "ann", "kind": "human", "password": password}})
    assert message.startswith("invalid type: ") and message.endswith(", expected a string")
    for shown in ("hunter2", "12345", "1.5", "true", "secret"):
        assert shown not in message


def test_ten_thousand_roles_are_held_once_each_in_byte_order():
    roles = [f"role-{k:05d}" for k in range(10_000)]
    given_roles = roles[::-1] + roles[:10]
    out = op_body(["user", "create", ["ann", "human", None, None, None, given_roles]])
    params = msgpack.unpackb(out, raw=False)["params"]
    assert params["op"]["request"]["roles"] == roles
    assert array16(10_000) + b"".join(text(r) for r in roles) in out


# --- access family ---------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    ({"family": "access", "op": "list_roles", "request": {"x": 1}, "extra": 1},
     {"family": "access", "op": "list_roles"}),
    (["access", "list_roles"], {"family": "access", "op": "list_roles"}),
    (["access", 6], {"family": "access", "op": "list_roles"}),
    (["access", 7], {"family": "access", "op": "list_groups"}),
    ({"family": "access", "request": {"id": "r1"}, "op": "remove_role"},
     {"family": "access", "op": "remove_role", "request": {"id": "r1"}}),
    ({"family": "access", "op": "remove_group", 0: {"id": "g1"}},
     {"family": "access", "op": "remove_group", "request": {"id": "g1"}}),
    (["access", "upsert_group", ["g1", "Ops"]],
     {"family": "access", "op": "upsert_group",
      "request": {"group_id": "g1", "name": "Ops", "roles": [], "mfa_required": False}}),
    ({"family": "access", "op": "upsert_group",
      "request": {"group_id": "g1", "name": "Ops", "roles": ["writer", "admin", "writer"], "mfa_required": True}},
     {"family": "access", "op": "upsert_group",
      "request": {"group_id": "g1", "name": "Ops", "roles": ["admin", "writer"], "mfa_required": True}}),
    ({"family": "access", "op": 4, "request": ["g1", "p1", "add"]},
     {"family": "access", "op": "change_membership",
      "request": {"group_id": "g1", "principal_id": "p1", "change": "add"}}),
    (["access", "change_user_role", ["p1", "r1", {1: None}]],
     {"family": "access", "op": "change_user_role",
      "request": {"principal_id": "p1", "role_id": "r1", "change": "remove"}}),
    (["access", "change_user_role", ["", "", {"add": {}}]],
     {"family": "access", "op": "change_user_role", "request": {"principal_id": "", "role_id": "", "change": "add"}}),
    ({"family": "access", "op": "upsert_role", "request": ["r1", "Reader", None, ["b", "a", "b"],
                                                           [[{"Label": "L"}, "Read", "Allow"]]]},
     {"family": "access", "op": "upsert_role", "request": {
         "role_id": "r1", "name": "Reader", "scopes": ["a", "b"],
         "graph_grants": [{"resource": {"Label": "L"}, "action": "Read", "effect": "Allow"}]}}),
])
def test_access_operations(given, expected):
    assert op_body(given) == written(enc(expected))


@pytest.mark.parametrize(("op", "message"), [
    (["access", "list_groups", 1], "invalid length 1, expected 0 elements in sequence"),
    ({"family": "access", "op": "remove_group"}, "missing field `request`"),
    ({"family": "access", "op": "remove_group", "request": {"id": "g1"}, "note": "x"},
     "unknown field `note`, expected `request`"),
    ({"family": "access", "op": 8}, "invalid value: integer `8`, expected variant index 0 <= i < 8"),
    ({"family": "access", "op": "UpsertRole"}, f"unknown variant `UpsertRole`, expected {ACCESS_OPS}"),
    (["access", "upsert_group"], "invalid length 0, expected struct variant AccessOp::UpsertGroup with 1 element"),
    (["access", "upsert_group", ["g1", "Ops"], ["g1", "Ops"]], "invalid length 2, expected 1 element in sequence"),
    ({"family": "access", "op": "upsert_group", "request": {"name": "Ops"}}, "missing field `group_id`"),
    ({"family": "access", "op": "upsert_group", "request": {"group_id": "g1"}}, "missing field `name`"),
    ({"family": "access", "op": "upsert_group", "request": {"group_id": "g1", "name": "Ops", "members": []}},
     "unknown field `members`, expected one of `group_id`, `name`, `roles`, `mfa_required`"),
    ({"family": "access", "op": "upsert_group", "request": {"group_id": "g1", "name": "Ops", "roles": "admin"}},
     'invalid type: string "admin", expected a sequence'),
    ({"family": "access", "op": "upsert_group", "request": ["g1", "Ops", [], None]},
     "invalid type: unit value, expected a boolean"),
    (["access", "change_membership", ["g1", "p1"]],
     "invalid length 2, expected struct GroupMembershipChange with 3 elements"),
    (["access", "change_user_role", ["p1", "r1", "add", None]], "invalid length 4, expected 3 elements in sequence"),
    (["access", "change_user_role", ["p1", "r1", "Add"]], "unknown variant `Add`, expected `add` or `remove`"),
    (["access", "change_user_role", ["p1", "r1", {"add": 1}]], "invalid type: integer `1`, expected unit"),
    (["access", "change_user_role", ["p1", "r1", {"add": None, "remove": None}]],
     "invalid value: map, expected map with a single key"),
    (["access", "change_user_role", ["p1", "r1", b"add"]], "invalid type: byte array, expected string or map"),
    (["access", "change_user_role", ["p1", "r1", {2: None}]],
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (["access", "change_user_role", ["p1", Raw(bin8(b"\xff"))]], "invalid value: byte array, expected a string"),
])
def test_access_refusals(op, message):
    assert op_error(op) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=12)
opt_texts = st.none() | texts
text_sets = st.lists(texts, max_size=6)
ref = st.fixed_dictionaries({"id": texts})
kind = st.sampled_from(["human", "service"])
status = st.sampled_from(["active", "disabled", "pending_reset", "pending_verification", "deprovisioned"])
change = st.sampled_from(["add", "remove", {"add": None}, {1: {}}])


def op_of(name, payload):
    return st.builds(lambda p: {"op": name, "request": p}, payload)


user_op = st.one_of(
    op_of("create", st.fixed_dictionaries(
        {"username": texts, "kind": kind},
        optional={"principal_id": opt_texts, "display_name": opt_texts, "email": opt_texts, "roles": text_sets,
                  "groups": text_sets, "password": texts, "must_change": st.booleans()})),
    op_of("update", st.fixed_dictionaries(
        {"principal_id": texts}, optional={"username": opt_texts, "display_name": opt_texts, "email": opt_texts})),
    op_of("set_status", st.fixed_dictionaries({"principal_id": texts, "status": status})),
    op_of("unlock", ref),
    op_of("get", ref),
    op_of("resolve", ref),
    op_of("list", st.fixed_dictionaries({"limit": st.integers(0, 2**32 - 1)}, optional={"after": opt_texts})),
)
access_op = st.one_of(
    op_of("upsert_role", st.fixed_dictionaries({"role_id": texts, "name": texts},
                                               optional={"description": opt_texts, "scopes": text_sets})),
    op_of("remove_role", ref),
    op_of("upsert_group", st.fixed_dictionaries({"group_id": texts, "name": texts},
                                                optional={"roles": text_sets, "mfa_required": st.booleans()})),
    op_of("remove_group", ref),
    op_of("change_membership", st.fixed_dictionaries({"group_id": texts, "principal_id": texts, "change": change})),
    op_of("change_user_role", st.fixed_dictionaries({"principal_id": texts, "role_id": texts, "change": change})),
    st.sampled_from([{"op": "list_roles"}, {"op": "list_groups"}]),
)


@settings(max_examples=300, deadline=None)
@given(st.one_of(st.builds(lambda o: {"family": "user", **o}, user_op),
                 st.builds(lambda o: {"family": "access", **o}, access_op)))
def test_canonical_body_reads_back_to_itself(op):
    out = op_body(op)
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]
    assert list(got)[:2] == ["family", "op"] and got["op"] == op["op"]
    for name in ("roles", "groups", "scopes"):
        if isinstance(op.get("request"), dict) and name in op["request"]:
            assert got["request"][name] == sorted(set(op["request"][name]), key=str.encode)


# Texts that share long prefixes and differ past the first sixteen bytes, hold NUL bytes
# (a text and the same text followed by NULs), or end where another goes on.
prefixed_texts = st.builds(lambda head, tail: head + tail,
                           st.sampled_from(["", "role-000", "http://example.org/ontology#", "\x00" * 17]),
                           st.text(alphabet="\x00\x01az\xe9\U0001f600", max_size=20))


@settings(max_examples=300, deadline=None)
@given(st.lists(prefixed_texts, max_size=40))
def test_role_sets_are_written_in_byte_order_once_each(roles):
    op = {"family": "access", "op": "upsert_group", "request": {"group_id": "g", "name": "n", "roles": roles}}
    out = op_body(op)
    got = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]["request"]["roles"]
    assert got == sorted(set(roles), key=str.encode)
    assert _canonical_request_body(as_frame(out)) == out
