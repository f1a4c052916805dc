"""Canonical bodies of `KgDelegate`, read from hand-spelled frames.

The params hold one `request`: the delegation request of 21 fields (map or sequence form), with
its one schema version "2", the caller's request context, the target tagged by "target" inside
its own map (an agent-library entry under "entry", or an agent graph under "graph"), free texts
for identifiers and digests, and four scheduling bounds. The body always carries all 21 fields
in declaration order, an absent optional value as nil and a deadline as a 64-bit float.
"""

from __future__ import annotations

import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    Raw, as_frame, enc, f64, fixint, i8, u8, u16, u64, value_body, value_canonical, value_error,
)
from request_strategies import records

NAME = "KgDelegate"
HEAD = b"\x82\xa6method\xaaKgDelegate\xa6params"

CONTEXT = {"schema_version": "2", "request_id": "req", "subject_id": "sub", "tenant_id": "t1", "agent_id": "ag",
           "scopes": ["read"], "audience": "aud", "authentication_method": "oidc", "policy_version": "pv",
           "graph": "g", "placement_epoch": None, "trace_id": "tr", "issued_at_ms": 1, "expires_at_ms": 2}
ENTRY = {"tenant_id": "t1", "agent_id": "planner", "entry_revision": 3, "definition_digest": "dd",
         "source_revision": "r7", "source_revision_digest": "rd", "actor_scope": "scope", "purpose_id": "p",
         "policy_digest": "pd"}
GRAPH = {"tenant_id": "t1", "graph_id": "flow", "entry_revision": 4, "definition_digest": "gd",
         "actor_scope": "scope", "purpose_id": "p", "policy_digest": "pd", "composed_work_ceiling": 10}
AGENT_TARGET = {"target": "agent", "entry": ENTRY}
GRAPH_TARGET = {"target": "graph", "graph": GRAPH}

REQUEST = {"schema_version": "2", "context": CONTEXT, "delegation_id": "dl", "run_id": "run", "trace_id": "tr",
           "target": AGENT_TARGET, "input_ref": "in", "command_digest": "cd", "capability_digest": "cap",
           "catalog_digest": "cat", "policy_digest": "pol", "model_digest": None, "idempotency_key": "k",
           "kind": "plan", "actor_scope": "scope", "purpose": "p", "work_item_id": None, "priority": 5,
           "max_attempts": 3, "deadline_unix": None, "max_tenant_in_flight": 8}
NAMES = tuple(REQUEST)
NAME_LIST = "one of " + ", ".join(f"`{n}`" for n in NAMES)


def written(request) -> dict:
    """The canonical request: every field in declaration order, a deadline as a float."""
    out = {name: request.get(name) for name in NAMES}
    if out["deadline_unix"] is not None:
        out["deadline_unix"] = Raw(f64(float(out["deadline_unix"])))
    return out


def body(request) -> bytes:
    return value_body(NAME, {"request": request})


def canonical(request) -> bytes:
    return value_canonical(NAME, {"request": written(request)})


def error(request) -> str:
    return value_error(NAME, {"request": request})


def with_(**changes) -> dict:
    return {**REQUEST, **changes}


def without(*names) -> dict:
    return {k: v for k, v in REQUEST.items() if k not in names}


# --- the written form, byte for byte ----------------------------------------------------------------

def test_graph_target_request_byte_for_byte():
    out = body(with_(target=GRAPH_TARGET))
    request = (b"\x81\xa7request\xde\x00\x15\xaeschema_version\xa12\xa7context\x8e")
    assert out.startswith(HEAD + request)
    target = (b"\xa6target\x82\xa6target\xa5graph\xa5graph\x88\xa9tenant_id\xa2t1\xa8graph_id\xa4flow"
              b"\xaeentry_revision\x04")
    assert target in out
    assert b"\xadpolicy_digest\xa3pol\xacmodel_digest\xc0\xafidempotency_key\xa1k" in out
    tail = (b"\xacwork_item_id\xc0\xa8priority\x05\xacmax_attempts\x03\xaddeadline_unix\xc0"
            b"\xb4max_tenant_in_flight\x08")
    assert out.endswith(tail)
    assert _canonical_request_body(as_frame(out)) == out


def test_agent_target_entry_written_in_full():
    out = body(REQUEST)
    entry = msgpack.unpackb(out, raw=False)["params"]["request"]["target"]
    assert entry == AGENT_TARGET
    assert b"\xa6target\x82\xa6target\xa5agent\xa5entry\x89\xa9tenant_id" in out


def test_scheduling_bounds_in_their_smallest_form():
    out = body(with_(priority=-1, max_attempts=300, deadline_unix=5))
    assert b"\xa8priority\xff\xacmax_attempts\xcd\x01\x2c\xaddeadline_unix\xcb" + struct.pack(">d", 5.0) in out


# --- accepted spellings --------------------------------------------------------------------------------

ACCEPTED = [
    ("keys reversed", dict(reversed(list(REQUEST.items()))), REQUEST),
    ("optional fields left out", without("model_digest", "work_item_id", "deadline_unix"), REQUEST),
    ("keys as bin", {k.encode(): v for k, v in REQUEST.items()}, REQUEST),
    ("keys by index", {Raw(fixint(i)): v for i, v in enumerate(REQUEST.values())}, REQUEST),
    ("index keys as uint 8 and uint 64", {**{Raw(u8(i)): v for i, v in enumerate(REQUEST.values()) if i < 10},
                                          **{Raw(u64(i)): v for i, v in enumerate(REQUEST.values()) if i >= 10}},
     REQUEST),
    ("sequence form", list(REQUEST.values()), REQUEST),
    ("optional values given", with_(model_digest="md", work_item_id="wi", deadline_unix=1.5),
     with_(model_digest="md", work_item_id="wi", deadline_unix=1.5)),
    ("version as a one-entry map", with_(schema_version={"2": None}), REQUEST),
    ("version as a map to an empty map", with_(schema_version={"2": {}}), REQUEST),
    ("version by index", with_(schema_version={0: None}), REQUEST),
    ("version key as bin", with_(schema_version={b"2": None}), REQUEST),
    ("graph target", with_(target=GRAPH_TARGET), with_(target=GRAPH_TARGET)),
    ("target tag last", with_(target={"entry": ENTRY, "target": "agent"}), REQUEST),
    ("target tag as bin", with_(target={"target": b"agent", "entry": ENTRY}), REQUEST),
    ("target tag by index", with_(target={"target": 1, "graph": GRAPH}), with_(target=GRAPH_TARGET)),
    ("target with a skipped key", with_(target={"target": "agent", "note": [1], "entry": ENTRY}), REQUEST),
    ("target as a sequence", with_(target=["agent", ENTRY]), REQUEST),
    ("target body as a sequence", with_(target=["graph", list(GRAPH.values())]), with_(target=GRAPH_TARGET)),
    ("texts free and empty", with_(command_digest="", policy_digest="AB CD", delegation_id="  "),
     with_(command_digest="", policy_digest="AB CD", delegation_id="  ")),
    ("text as bin", with_(input_ref=b"in"), REQUEST),
    ("bounds at their limits", with_(priority=-2**63, max_attempts=0, max_tenant_in_flight=2**64 - 1),
     with_(priority=-2**63, max_attempts=0, max_tenant_in_flight=2**64 - 1)),
    ("largest priority as uint 64", with_(priority=Raw(u64(2**63 - 1))), with_(priority=2**63 - 1)),
    ("wide forms of small bounds", with_(priority=Raw(u64(5)), max_attempts=Raw(i8(3))), REQUEST),
    ("integer deadline", with_(deadline_unix=5), with_(deadline_unix=5.0)),
    ("deadline of infinity", with_(deadline_unix=float("inf")), with_(deadline_unix=float("inf"))),
    ("deadline of the largest u64", with_(deadline_unix=2**64 - 1), with_(deadline_unix=2.0**64)),
]


@pytest.mark.parametrize(("sent", "expected"), [c[1:] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_accepted(sent, expected):
    assert body(sent) == canonical(expected)


def test_params_by_index_with_a_sequence_request():
    assert value_body(NAME, {0: list(REQUEST.values())}) == canonical(REQUEST)


# --- refusals --------------------------------------------------------------------------------------

REFUSED = [
    ("not a record", "x", 'invalid type: string "x", expected struct KgDelegateRequest'),
    ("first missing in declaration order", without("context", "priority"), "missing field `context`"),
    ("missing version", without("schema_version"), "missing field `schema_version`"),
    ("missing target", without("target"), "missing field `target`"),
    ("unknown key", with_(deadline=1), f"unknown field `deadline`, expected {NAME_LIST}"),
    ("capitalised key", {"Kind": "x"}, f"unknown field `Kind`, expected {NAME_LIST}"),
    ("index past the end", {21: None}, "invalid value: integer `21`, expected field index 0 <= i < 21"),
    ("index of another width", {Raw(u16(0)): "2"}, "invalid type: integer `0`, expected field identifier"),
    ("repeated key", {"kind": "a", b"kind": "b"}, "duplicate field `kind`"),
    ("version 1", with_(schema_version="1"), "unknown variant `1`, expected `2`"),
    ("version as integer 0", with_(schema_version=0), "invalid type: integer `0`, expected string or map"),
    ("version as integer 2", with_(schema_version=2), "invalid type: integer `2`, expected string or map"),
    ("version as bin", with_(schema_version=b"2"), "invalid type: byte array, expected string or map"),
    ("version index 2", with_(schema_version={2: None}),
     "invalid value: integer `2`, expected variant index 0 <= i < 1"),
    ("version with a payload", with_(schema_version={"2": 1}), "invalid type: integer `1`, expected unit"),
    ("version of two entries", with_(schema_version={"2": None, b"2": None}),
     "invalid value: map, expected map with a single key"),
    ("priority above i64", with_(priority=2**63), "invalid value: integer `9223372036854775808`, expected i64"),
    ("priority as float", with_(priority=1.5), "invalid type: floating point `1.5`, expected i64"),
    ("negative attempts", with_(max_attempts=-1), "invalid value: integer `-1`, expected u64"),
    ("negative in-flight cap", with_(max_tenant_in_flight=-3), "invalid value: integer `-3`, expected u64"),
    ("attempts as float", with_(max_attempts=2.0), "invalid type: floating point `2.0`, expected u64"),
    ("deadline as text", with_(deadline_unix="soon"), 'invalid type: string "soon", expected f64'),
    ("nil text", with_(kind=None), "invalid type: unit value, expected a string"),
    ("text of invalid UTF-8", with_(command_digest=b"\xff"), "invalid value: byte array, expected a string"),
    ("context refusal", with_(context={**CONTEXT, "schema_version": "1"}), "unknown variant `1`, expected `2`"),
    ("sequence of 20", list(REQUEST.values())[:20],
     "invalid length 20, expected struct KgDelegateRequest with 21 elements"),
    ("sequence ending before the model digest", list(REQUEST.values())[:11],
     "invalid length 12, expected struct KgDelegateRequest with 21 elements"),
    ("sequence ending before the work item", list(REQUEST.values())[:16],
     "invalid length 16, expected struct KgDelegateRequest with 21 elements"),
    ("sequence of 22", list(REQUEST.values()) + [None], "invalid length 22, expected 21 elements in sequence"),
    ("target without its tag", with_(target={"entry": ENTRY}), "missing field `target`"),
    ("empty target sequence", with_(target=[]), "missing field `target`"),
    ("unknown target", with_(target={"target": "robot"}), "unknown variant `robot`, expected `agent` or `graph`"),
    ("target index 2", with_(target={"target": 2}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("two target tags", with_(target={"target": "agent", b"target": "agent"}), "duplicate field `target`"),
    ("graph body under entry", with_(target={"target": "graph", "entry": ENTRY}), "missing field `graph`"),
    ("tag alone in a sequence", with_(target=["agent"]),
     "invalid length 0, expected struct variant DelegationTarget::Agent with 1 element"),
    ("target sequence too long", with_(target=["agent", ENTRY, None]),
     "invalid length 2, expected 1 element in sequence"),
    ("target as text", with_(target="agent"),
     'invalid type: string "agent", expected internally tagged enum DelegationTarget'),
    ("entry with a graph key", with_(target={"target": "agent", "entry": {**ENTRY, "graph_id": "g"}}),
     "unknown field `graph_id`, expected one of " + ", ".join(f"`{n}`" for n in ENTRY)),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_refused(sent, message):
    assert error(sent) == message


# --- the params record -----------------------------------------------------------------------------

FAMILY = Family({"request": lambda field: (enc(list(REQUEST.values())), enc(written(REQUEST)))})


class TestParamsRules(FamilyRules):
    family = FAMILY
    operations = (Operation(NAME, 34, (req("request", "request"),)),)


def test_params_refusals():
    assert value_error(NAME, {"request": REQUEST, "extra": 1}) == "unknown field `extra`, expected `request`"
    assert value_error(NAME, {}) == "missing field `request`"
    assert value_error(NAME, [REQUEST]) == "invalid type: sequence, expected struct variant Method::KgDelegate"
    # the request's failure is the params' failure, before a later unknown key
    assert value_error(NAME, {"request": without("run_id"), "x": 1}) == "missing field `run_id`"


# --- any request, as a map or a sequence, is a fixed point ---------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-2**63, 2**63 - 1)


contexts = records(tuple(CONTEXT), st.just("2"), texts, texts, texts, texts, st.lists(texts, max_size=2), texts,
                   st.just("oidc"), texts, texts, st.none() | u64s, texts, u64s, u64s)
entries = records(tuple(ENTRY), texts, texts, u64s, texts, texts, texts, texts, texts, texts)
graphs = records(tuple(GRAPH), texts, texts, u64s, texts, texts, texts, texts, u64s)
targets = st.one_of(
    entries.flatmap(lambda e: st.sampled_from([{"target": "agent", "entry": e}, ["agent", e], {"entry": e, "target": 0}])),
    graphs.flatmap(lambda g: st.sampled_from([{"target": "graph", "graph": g}, ["graph", g], {"target": b"graph", "graph": g}])),
)
versions = st.sampled_from(["2", {"2": None}, {0: {}}])
deadlines = st.none() | st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
requests = records(NAMES, versions, contexts, texts, texts, texts, targets, texts, texts, texts, texts, texts,
                   st.none() | texts, texts, texts, texts, texts, st.none() | texts, i64s, u64s, deadlines, u64s)


@settings(max_examples=150, deadline=None)
@given(requests)
def test_canonical_body_is_a_fixed_point(request):
    out = body(request)
    assert _canonical_request_body(as_frame(out)) == out
    written_request = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]
    assert list(written_request) == list(NAMES)
