"""Canonical bodies of the governance operations, read from hand-spelled frames.

`GovernedChange` carries an "op"-tagged operation (propose, approve, revoke, get, list) and an
optional actor, left out of the body when there is none; `ApplyMultisigMutation` carries
signatures, a threshold, a mutation type and query text; the four control-lease operations carry
their record under `request` (issue, transition, listing) or name the lease directly (read).
Values are carried, never judged: the tests check the documented bodies byte for byte, the error
texts of each operation, and that every canonical body reads back to itself.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    METHOD_INDEX, Raw, enc, f32, fixint, fixstr, i16, i64, i8, json_canonical, request, same_json,
    u16, u32, u64, u8, value_body as body, value_canonical as canonical, value_error as error,
    reads_back,
)
from params_family import LEFT_OUT, Family, FamilyRules, Operation, opt, req

SETTINGS = settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])


def hexbytes(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


PROPOSAL = {"change_id": "c1", "kind": "k", "target": "t", "digest": "d", "justification": "j",
            "proposal_ttl_ms": 300, "window_ms": 0}
ACTOR = {"agent_id": "a", "parties": ["p2", "p1"], "delegated": True, "scopes": ["read", "write"]}


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED = [
    pytest.param(
        "GovernedChange", {"op": {"op": "list"}},
        "82 a6 6d 65 74 68 6f 64 ae 47 6f 76 65 72 6e 65 64 43 68 61 6e 67 65 a6 70 61 72 61 6d 73"
        " 81 a2 6f 70 81 a2 6f 70 a4 6c 69 73 74", id="governed-list"),
    pytest.param(
        "GovernedChange", {"op": {"op": "revoke", "change_id": "c1"}},
        "82 a6 6d 65 74 68 6f 64 ae 47 6f 76 65 72 6e 65 64 43 68 61 6e 67 65 a6 70 61 72 61 6d 73"
        " 81 a2 6f 70 82 a2 6f 70 a6 72 65 76 6f 6b 65 a9 63 68 61 6e 67 65 5f 69 64 a2 63 31",
        id="governed-revoke"),
    pytest.param(
        "ApplyMultisigMutation",
        {"signatures": ["a", "b"], "threshold": 2, "mutation_type": "t", "query": "q"},
        "82 a6 6d 65 74 68 6f 64 b5 41 70 70 6c 79 4d 75 6c 74 69 73 69 67 4d 75 74 61 74 69 6f 6e"
        " a6 70 61 72 61 6d 73 84 aa 73 69 67 6e 61 74 75 72 65 73 92 a1 61 a1 62 a9 74 68 72 65 73"
        " 68 6f 6c 64 02 ad 6d 75 74 61 74 69 6f 6e 5f 74 79 70 65 a1 74 a5 71 75 65 72 79 a1 71",
        id="multisig"),
]


@pytest.mark.parametrize("name, params, expected", DOCUMENTED)
def test_documented_bodies(name, params, expected):
    assert body(name, params) == hexbytes(expected)


# Equivalent spellings of the same params: each pair gives the second's canonical body.
SPELLINGS = [
    pytest.param("GovernedChange", {"op": {"change_id": "c1", "op": "revoke"}},
                 {"op": {"op": "revoke", "change_id": "c1"}}, id="tag-after-payload"),
    pytest.param("GovernedChange", {"op": {"op": 2, "change_id": "c1"}},
                 {"op": {"op": "revoke", "change_id": "c1"}}, id="tag-by-index"),
    pytest.param("GovernedChange", {"op": ["revoke", "c1"]},
                 {"op": {"op": "revoke", "change_id": "c1"}}, id="sequence-form"),
    pytest.param("GovernedChange", {Raw(fixint(0)): {b"op": "get", Raw(u64(0)): b"c1"}},
                 {"op": {"op": "get", "change_id": "c1"}}, id="keys-by-index-and-bin"),
    pytest.param("GovernedChange", {"op": ["list"]}, {"op": {"op": "list"}}, id="list-sequence"),
    pytest.param("GovernedChange", {"op": {"op": "list", "limit": 10}}, {"op": {"op": "list"}},
                 id="list-drops-extra-entries"),
    pytest.param("GovernedChange", {"actor": None, "op": {"op": "list"}}, {"op": {"op": "list"}},
                 id="nil-actor-left-out"),
    pytest.param("GovernedChange",
                 {"op": ["propose", list(PROPOSAL.values())],
                  "actor": ["a", ["p2", "p1"], True, ["write", "read", "write"]]},
                 {"op": {"op": "propose", "request": PROPOSAL}, "actor": ACTOR}, id="propose-with-actor"),
    pytest.param("GovernedChange",
                 {"op": {"request": {1: "d1", 0: "c1"}, "op": "approve"}},
                 {"op": {"op": "approve", "request": {"change_id": "c1", "digest": "d1"}}}, id="approve"),
    pytest.param("ApplyMultisigMutation",
                 {"query": "q", "mutation_type": "t", "threshold": Raw(i16(300)), "signatures": [b"a", "a"]},
                 {"signatures": ["a", "a"], "threshold": Raw(u16(300)), "mutation_type": "t", "query": "q"},
                 id="multisig-any-order"),
    pytest.param("ApplyMultisigMutation",
                 {"signatures": [], "threshold": 0, "mutation_type": "", "query": ""},
                 {"signatures": [], "threshold": 0, "mutation_type": "", "query": ""}, id="multisig-empty"),
    pytest.param("GetControlLease", {"lease_id": "l", "tenant": b"t"}, {"tenant": "t", "lease_id": "l"},
                 id="get-lease"),
    pytest.param("TransitionControlLease",
                 {"request": ["t", "l", Raw(u64(0)), {Raw(u8(1)): {}}, "i"]},
                 {"request": {"tenant": "t", "lease_id": "l", "expected_revision": 0, "to": "revoked",
                              "idempotency_key": "i"}}, id="transition"),
    pytest.param("ListControlLeases", {"request": {"limit": 0, "tenant": "t"}},
                 {"request": {"tenant": "t", "kind": None, "status": None, "grant_match": None,
                              "cursor": None, "limit": 0}}, id="list-bare"),
    pytest.param("ListControlLeases",
                 {"request": ["t", "k", {0: None}, {}, "c", Raw(u64(2**32 - 1))]},
                 {"request": {"tenant": "t", "kind": "k", "status": "active", "grant_match": {},
                              "cursor": "c", "limit": Raw(u32(2**32 - 1))}}, id="list-full"),
]


@pytest.mark.parametrize("name, given_params, written", SPELLINGS)
def test_equivalent_spellings(name, given_params, written):
    assert body(name, given_params) == canonical(name, written)


LEASE = {"tenant": "t", "lease_id": "l", "kind": "k", "grant": {}, "issued_at_ms": 9,
         "expires_at_ms": 5, "hard_expires_at_ms": 5, "idempotency_key": "i"}


@pytest.mark.parametrize("grant, written", [
    pytest.param({"b": 1, "a": 2}, {"a": 2, "b": 1}, id="keys-ascending"),
    pytest.param({"a": 1, Raw(fixstr("a")): 2}, {"a": 2}, id="later-key-wins"),
    pytest.param({"n": Raw(f32(math.nan)), "f": Raw(f32(1.5))}, {"f": 1.5, "n": None}, id="floats"),
    pytest.param({"i": Raw(i64(5)), "j": Raw(i8(-5))}, {"i": 5, "j": -5}, id="signed-forms"),
    pytest.param({"a": {"x": [True, None]}, b"b": "later bin key"}, {"a": {"x": [True, None]}, "b": "later bin key"},
                 id="nested"),
    pytest.param({b"b": 1, "a": 2}, {"a": 2, "b": 1}, id="first-top-level-key-as-bin"),
])
def test_issue_lease_grant(grant, written):
    given_params = {"request": dict(LEASE, grant=grant)}
    assert body("IssueControlLease", given_params) == canonical(
        "IssueControlLease", {"request": dict(LEASE, grant=written)})


def test_issue_lease_sequence_and_index_keys():
    values = list(LEASE.values())
    expected = canonical("IssueControlLease", {"request": LEASE})
    assert body("IssueControlLease", {"request": values}) == expected
    assert body("IssueControlLease", {0: dict(enumerate(values))}) == expected


# --- the family rules, per operation ---------------------------------------------------------

TEXT = "text"
TEXTS = "text list"
USIZE = "usize"
GOVERNED_OP = "governed change operation"
ACTING = "acting party"
ISSUE = "lease issue"
TRANSITION = "lease transition"
LISTING = "lease listing"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("GovernedChange", 291, (req("op", GOVERNED_OP), opt("actor", ACTING))),
    ("ApplyMultisigMutation", 293,
     (req("signatures", TEXTS), req("threshold", USIZE), req("mutation_type", TEXT), req("query", TEXT))),
    ("IssueControlLease", 449, (req("request", ISSUE),)),
    ("TransitionControlLease", 450, (req("request", TRANSITION),)),
    ("GetControlLease", 451, (req("tenant", TEXT), req("lease_id", TEXT))),
    ("ListControlLeases", 455, (req("request", LISTING),)),
))

# One input and its canonical form per field kind.
SAMPLE = {
    TEXT: lambda field: (enc(f"{field}-v".encode()), enc(f"{field}-v")),  # bin text -> str
    TEXTS: lambda field: (enc([b"a", "a"]), enc(["a", "a"])),
    USIZE: lambda field: (enc(Raw(i16(300))), enc(Raw(u16(300)))),
    GOVERNED_OP: lambda field: (enc(["list"]), enc({"op": "list"})),
    ACTING: lambda field: (enc(["a", ["p2", "p1"], True, ["write", "read", "write"]]), enc(ACTOR)),
    ISSUE: lambda field: (enc(list(LEASE.values())), enc(LEASE)),
    TRANSITION: lambda field: (enc(["t", "l", Raw(u64(0)), {Raw(u8(1)): {}}, "i"]),
                               enc({"tenant": "t", "lease_id": "l", "expected_revision": 0, "to": "revoked",
                                    "idempotency_key": "i"})),
    LISTING: lambda field: (enc({"limit": 0, "tenant": "t"}),
                            enc({"tenant": "t", "kind": None, "status": None, "grant_match": None,
                                 "cursor": None, "limit": 0})),
}
# An absent acting party is left out of the body.
FAMILY = Family(SAMPLE, default={ACTING: LEFT_OUT}, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- refusals --------------------------------------------------------------------------------

REFUSALS = [
    ("GovernedChange", [{"op": "list"}], "invalid type: sequence, expected struct variant Method::GovernedChange"),
    ("GovernedChange", {"op": "list"},
     'invalid type: string "list", expected internally tagged enum GovernedChangeOp'),
    ("GovernedChange", {"op": {}}, "missing field `op`"),
    ("GovernedChange", {"op": []}, "missing field `op`"),
    ("GovernedChange", {"op": ["list", 1]}, "invalid length 1, expected 0 elements in sequence"),
    ("GovernedChange", {"op": {"op": "Revoke", "change_id": "c1"}},
     "unknown variant `Revoke`, expected one of `propose`, `approve`, `revoke`, `get`, `list`"),
    ("GovernedChange", {"op": {"op": 5}}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("GovernedChange", {"op": {"op": "get", Raw(fixstr("op")): "list"}}, "duplicate field `op`"),
    ("GovernedChange", {"op": {"op": "get", "change_id": "c1", "digest": "d"}},
     "unknown field `digest`, expected `change_id`"),
    ("GovernedChange", {"op": {"op": "get"}}, "missing field `change_id`"),
    ("GovernedChange", {"op": {"op": "propose"}}, "missing field `request`"),
    ("GovernedChange", {"op": {"op": "list"}, Raw(fixstr("op")): {"op": "list"}}, "duplicate field `op`"),
    ("GovernedChange", {Raw(u16(0)): None}, "invalid type: integer `0`, expected field identifier"),
    ("GovernedChange", {"op": {"op": "propose", "request": dict(PROPOSAL, proposal_ttl_ms=-1)}},
     "invalid value: integer `-1`, expected u64"),
    ("GovernedChange", {"op": {"op": "propose", "request": dict(PROPOSAL, ttl_ms=1)}},
     "unknown field `ttl_ms`, expected one of `change_id`, `kind`, `target`, `digest`, `justification`, "
     "`proposal_ttl_ms`, `window_ms`"),
    ("GovernedChange", {"op": {"op": "list"}, "actor": dict(ACTOR, delegated=1)},
     "invalid type: integer `1`, expected a boolean"),
    ("ApplyMultisigMutation", {"signatures": ["a"], "threshold": 2.0, "mutation_type": "t", "query": "q"},
     "invalid type: floating point `2.0`, expected usize"),
    ("ApplyMultisigMutation", {"signatures": ["a"], "threshold": -1, "mutation_type": "t", "query": "q"},
     "invalid value: integer `-1`, expected usize"),
    ("ApplyMultisigMutation", {"signatures": [b"\xff"], "threshold": 1, "mutation_type": "t", "query": "q"},
     "invalid value: byte array, expected a string"),
    ("ApplyMultisigMutation", {"signature": []},
     "unknown field `signature`, expected one of `signatures`, `threshold`, `mutation_type`, `query`"),
    ("ApplyMultisigMutation", {"signatures": [], "mutation_type": "t"}, "missing field `threshold`"),
    ("IssueControlLease", {"lease": None}, "unknown field `lease`, expected `request`"),
    ("IssueControlLease", {"request": ["t", "l", "k"]},
     "invalid length 3, expected struct IssueControlLeaseRequest with 8 elements"),
    ("IssueControlLease", {"request": list(LEASE.values()) + [None]},
     "invalid length 9, expected 8 elements in sequence"),
    ("IssueControlLease", {"request": {k: v for k, v in LEASE.items() if k not in ("kind", "grant")}},
     "missing field `kind`"),
    ("IssueControlLease", {"request": dict(LEASE, issued_at_ms=-5)}, "invalid value: integer `-5`, expected u64"),
    ("IssueControlLease", {"request": dict(LEASE, grant=None)}, "invalid type: unit value, expected a map"),
    ("IssueControlLease", {"request": dict(LEASE, grant={"a": b"x"})},
     "invalid type: byte array, expected any valid JSON value"),
    ("IssueControlLease", {"request": dict(LEASE, grant={"a": {b"b": 1}})},
     "invalid type: byte array, expected a string key"),
    ("IssueControlLease", {"request": dict(LEASE, grant={b"\xff": 1})},
     "invalid value: byte array, expected a string"),
    ("IssueControlLease", {"request": dict(LEASE, grant={7: 1})},
     "invalid type: integer `7`, expected a string"),
    ("TransitionControlLease", {"request": ["t", "l", 0, "active", "i"]},
     "unknown variant `active`, expected one of `consumed`, `revoked`, `expired`"),
    ("TransitionControlLease", {"request": ["t", "l", 0, {"revoked": 1}, "i"]},
     "invalid type: integer `1`, expected unit"),
    ("TransitionControlLease", {"request": ["t", "l", 0, {}, "i"]},
     "invalid value: map, expected map with a single key"),
    ("TransitionControlLease", {"request": ["t", "l", 0, 1, "i"]},
     "invalid type: integer `1`, expected string or map"),
    ("TransitionControlLease", {"request": ["t", "l", 0, {3: None}, "i"]},
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("TransitionControlLease", {"request": ["t", "l", 0, "revoked"]},
     "invalid length 4, expected struct TransitionControlLeaseRequest with 5 elements"),
    ("GetControlLease", {"tenant": "t", "lease_id": "l", "kind": "k"},
     "unknown field `kind`, expected `tenant` or `lease_id`"),
    ("GetControlLease", ["t", "l"], "invalid type: sequence, expected struct variant Method::GetControlLease"),
    ("GetControlLease", {"lease_id": "l"}, "missing field `tenant`"),
    ("ListControlLeases", {"request": {"tenant": "t"}}, "missing field `limit`"),
    ("ListControlLeases", {"request": {}}, "missing field `tenant`"),
    ("ListControlLeases", {"request": {"tenant": "t", "limit": 2**32}},
     "invalid value: integer `4294967296`, expected u32"),
    ("ListControlLeases", {"request": ["t"]},
     "invalid length 5, expected struct ListControlLeasesRequest with 6 elements"),
    ("ListControlLeases", {"request": {"kind": None, Raw(fixstr("kind")): None}}, "duplicate field `kind`"),
    ("ListControlLeases", {"request": {"tenant": "t", "status": "Active", "limit": 1}},
     "unknown variant `Active`, expected one of `active`, `consumed`, `revoked`, `expired`"),
    ("ListControlLeases", {"request": {"tenant": "t", "grant_match": "g", "limit": 1}},
     'invalid type: string "g", expected a map'),
]


@pytest.mark.parametrize("name, given_params, message", REFUSALS,
                         ids=[f"{name}-{k}" for k, (name, _, _) in enumerate(REFUSALS)])
def test_refusals(name, given_params, message):
    assert error(name, given_params) == message


def test_operations_are_reached_by_index():
    by_index = request(enc({Raw(fixstr("GovernedChange")): None}), ("params", enc({"op": ["list"]})))
    assert _canonical_request_body(by_index) == canonical("GovernedChange", {"op": {"op": "list"}})
    by_number = request(enc({Raw(u64(METHOD_INDEX["GetControlLease"])): None}),
                        ("params", enc({"tenant": "t", "lease_id": "l"})))
    assert _canonical_request_body(by_number) == canonical("GetControlLease", {"tenant": "t", "lease_id": "l"})


# --- canonical bodies read back unchanged ----------------------------------------------------


texts = st.text(max_size=12)
u64s = st.integers(0, 2**64 - 1)
proposals = st.fixed_dictionaries({
    "change_id": texts, "kind": texts, "target": texts, "digest": texts, "justification": texts,
    "proposal_ttl_ms": u64s, "window_ms": u64s})
approvals = st.fixed_dictionaries({"change_id": texts, "digest": texts})
actors = st.fixed_dictionaries({"agent_id": texts, "parties": st.lists(texts, max_size=4),
                                "delegated": st.booleans(), "scopes": st.lists(texts, max_size=4)})
governed_ops = st.one_of(
    st.builds(lambda r: {"op": "propose", "request": r}, proposals),
    st.builds(lambda r: {"op": "approve", "request": r}, approvals),
    st.builds(lambda c: {"op": "revoke", "change_id": c}, texts),
    st.builds(lambda c: {"op": "get", "change_id": c}, texts),
    st.just({"op": "list"}),
)


@SETTINGS
@given(governed_ops, st.none() | actors, st.booleans())
def test_governed_change_reads_back(op, actor, send_actor):
    params = {"op": op}
    if send_actor:
        params["actor"] = actor
    got = reads_back("GovernedChange", params)
    assert got["op"] == op
    if actor is None or not send_actor:
        assert list(got) == ["op"]
    else:
        assert got["actor"] == dict(actor, scopes=sorted(set(actor["scopes"]), key=str.encode))


@SETTINGS
@given(st.lists(texts, max_size=5), u64s, texts, texts)
def test_multisig_reads_back(signatures, threshold, mutation_type, query):
    params = {"query": query, "mutation_type": mutation_type, "threshold": threshold, "signatures": signatures}
    got = reads_back("ApplyMultisigMutation", params)
    assert list(got.items()) == [("signatures", signatures), ("threshold", threshold),
                                 ("mutation_type", mutation_type), ("query", query)]


json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=8)
json_objects = st.dictionaries(texts, json_values, max_size=4)


LEASE_FIELDS = {
    "IssueControlLease": ("tenant", "lease_id", "kind", "grant", "issued_at_ms", "expires_at_ms",
                          "hard_expires_at_ms", "idempotency_key"),
    "TransitionControlLease": ("tenant", "lease_id", "expected_revision", "to", "idempotency_key"),
    "GetControlLease": ("tenant", "lease_id"),
    "ListControlLeases": ("tenant", "kind", "status", "grant_match", "cursor", "limit"),
}
statuses = st.sampled_from(["active", "consumed", "revoked", "expired"])
lease_requests = st.one_of(
    st.tuples(st.just("IssueControlLease"), st.fixed_dictionaries({
        "request": st.fixed_dictionaries({
            "tenant": texts, "lease_id": texts, "kind": texts, "grant": json_objects, "issued_at_ms": u64s,
            "expires_at_ms": u64s, "hard_expires_at_ms": u64s, "idempotency_key": texts})})),
    st.tuples(st.just("TransitionControlLease"), st.fixed_dictionaries({
        "request": st.fixed_dictionaries({
            "tenant": texts, "lease_id": texts, "expected_revision": u64s,
            "to": st.sampled_from(["consumed", "revoked", "expired"]), "idempotency_key": texts})})),
    st.tuples(st.just("GetControlLease"), st.fixed_dictionaries({"tenant": texts, "lease_id": texts})),
    st.tuples(st.just("ListControlLeases"), st.fixed_dictionaries({
        "request": st.fixed_dictionaries({
            "tenant": texts, "kind": st.none() | texts, "status": st.none() | statuses,
            "grant_match": st.none() | json_objects, "cursor": st.none() | texts,
            "limit": st.integers(0, 2**32 - 1)})})),
)


@SETTINGS
@given(lease_requests)
def test_control_lease_reads_back(case):
    name, params = case
    got = reads_back(name, params)
    # Fields come back in declaration order whatever order they were sent in; JSON objects sorted.
    record = params.get("request", params)
    want = {k: json_canonical(record[k]) if k in ("grant", "grant_match") else record[k] for k in LEASE_FIELDS[name]}
    assert same_json(got, {"request": want} if "request" in params else want)
