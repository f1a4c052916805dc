"""Canonical bodies of the agent-graph requests, read from hand-spelled frames.

`AgentGraph` holds one `op`, tagged by "op" inside its own map (or by the first element of its
sequence), with its fields beside the tag: a publish of a graph draft, a retire of a graph, the
current definition or the history of a graph, and the status of an earlier publish or retire.
Keys beside the tag that the operation does not declare are skipped; the request records refuse
theirs. A draft carries the graph's shape (nodes of seven kinds, edges with optional conditions),
optional synthesis evidence and optional topology facts, left out of the body when absent.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    op_method, REQUEST_CONTEXT, Raw, as_frame, enc, fixint, i8, request, u8, u16, u32, u64,
    value_error, packed,
)
from request_strategies import records, unit_spelling

HEAD = b"\x82\xa6method\xaaAgentGraph\xa6params"
FIVE = "one of `publish`, `retire`, `current`, `history`, `status`"


graph_body, graph_written, graph_error = op_method("AgentGraph")


CONTEXT = {**REQUEST_CONTEXT, "attempt_nonce": "ab" * 32, "expected_revision": None, "trace_id": None}


def dep(component_id: str, kind: str = "tool") -> dict:
    return {"component_id": component_id, "kind": kind, "definition_digest": "d"}


AGENT = {"agent": {"agent_id": "a1", "definition_digest": "d1"}}
NODE = {"node_id": "n1", "kind": AGENT, "deps_contract": None, "output_contract": None}
EDGE = {"from": "n1", "to": "n2", "condition": None}
SHAPE = {"entry_node": "n1", "nodes": [NODE], "edges": [EDGE], "max_iterations": 8}
SLOT = {"node_id": "n1", "role": "peer", "min_width": 1, "max_width": 3, "max_rounds": 2, "lease": []}
FACTS = {"class_iri": "urn:topology:ring", "depth": 1, "slots": [SLOT], "stop": {"rule": "budget"}}
DRAFT = {"graph_id": "g", "version": "1", "shape": SHAPE, "tenant_id": "t", "actor_scope": "sc",
         "purpose_id": "p", "policy_digest": "pd", "synthesis_evidence": None}


def publish(draft) -> dict:
    return {"op": "publish", "request": {"context": CONTEXT, "graph": draft}}


# --- the worked examples, byte for byte --------------------------------------------------------

def test_current_params_byte_for_byte():
    out = graph_body({"op": "current", "tenant_id": "t", "graph_id": "g"})
    assert out == HEAD + bytes.fromhex("81 a2 6f 70 83 a2 6f 70 a7 63 75 72 72 65 6e 74 a9 74 65 6e 61 6e 74 5f 69 64"
                                       " a1 74 a8 67 72 61 70 68 5f 69 64 a1 67")
    assert _canonical_request_body(as_frame(out)) == out


def test_graph_node_kind_byte_for_byte():
    graph_kind = bytes.fromhex("81 a5 67 72 61 70 68 82 a8 67 72 61 70 68 5f 69 64 a2 67 31 ac 73 68 61 70 65 5f 64 69"
                               " 67 65 73 74 a2 73 31")
    node = {"node_id": "n", "kind": Raw(bytes.fromhex("81 a5 67 72 61 70 68 92 a2 67 31 a2 73 31"))}
    out = graph_body(publish({**DRAFT, "shape": {**SHAPE, "nodes": [node]}}))
    assert b"\xa4kind" + graph_kind + b"\xaddeps_contract\xc0" in out
    fanout = graph_body(publish({**DRAFT, "shape": {**SHAPE, "nodes": [{"node_id": "n", "kind": {"fanout": {}}}]}}))
    assert b"\xa4kind\xa6fanout\xad" in fanout


def test_draft_topology_left_out_when_absent():
    without = graph_body(publish(DRAFT))
    written = msgpack.unpackb(without, raw=False)["params"]["op"]["request"]["graph"]
    assert list(written) == ["graph_id", "version", "shape", "tenant_id", "actor_scope", "purpose_id",
                             "policy_digest", "synthesis_evidence"]
    assert graph_body(publish({**DRAFT, "topology": None})) == without
    with_facts = msgpack.unpackb(graph_body(publish({**DRAFT, "topology": FACTS})), raw=False)
    facts = with_facts["params"]["op"]["request"]["graph"]["topology"]
    assert facts == FACTS
    # a slot's optional fields are left out, its lease written as an empty array
    assert list(facts["slots"][0]) == ["node_id", "role", "min_width", "max_width", "max_rounds", "lease"]


# --- the params record: the shared reading rule ---------------------------------------------------

OP = "op"
FAMILY = Family({OP: lambda field: (enc(["current", "t", "g"]),
                                    enc({"op": "current", "tenant_id": "t", "graph_id": "g"}))})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = (Operation("AgentGraph", 30, (req("op", OP),)),)


# --- the operation value --------------------------------------------------------------------------

CURRENT = {"op": "current", "tenant_id": "t", "graph_id": "g"}
HISTORY = {"op": "history", "tenant_id": "t", "graph_id": "g"}
RETIRE = {"op": "retire", "request": {"context": CONTEXT, "graph_id": "g"}}
STATUS = {"op": "status", "request": {"context": CONTEXT, "graph_id": "g", "kind": "retire"}}

OPERATION_ACCEPTED = [
    ("empty texts", {"op": "current", "tenant_id": "", "graph_id": ""},
     {"op": "current", "tenant_id": "", "graph_id": ""}),
    ("tag after the payload", {"graph_id": "g", "tenant_id": "t", "op": "history"}, HISTORY),
    ("skipped key", {"op": "current", "tenant_id": "t", "graph_id": "g", "note": [1, 2]}, CURRENT),
    ("skipped integer key", {"op": "current", Raw(fixint(7)): "x", "tenant_id": "t", "graph_id": "g"}, CURRENT),
    ("skipped library tag", {"op": "current", "operation": "retire", "tenant_id": "t", "graph_id": "g"}, CURRENT),
    ("sequence form", ["current", "t", "g"], CURRENT),
    ("sequence by index", [2, "t", "g"], CURRENT),
    ("tag by index as uint 8", {"op": Raw(u8(3)), "tenant_id": "t", "graph_id": "g"}, HISTORY),
    ("tag by index as uint 64", {"op": Raw(u64(3)), "tenant_id": "t", "graph_id": "g"}, HISTORY),
    ("tag and keys as bin", {b"op": b"history", b"tenant_id": b"t", b"graph_id": "g"}, HISTORY),
    ("payload keys by index", {"op": "history", Raw(fixint(1)): "g", Raw(u64(0)): "t"}, HISTORY),
    ("retire as sequences", ["retire", [list(CONTEXT.values()), "g"]], RETIRE),
    ("status kind in a one-entry map", {"op": "status", "request": {"context": CONTEXT, "graph_id": "g",
                                                                    "kind": {"retire": None}}}, STATUS),
    ("status kind by index", {"op": 4, "request": {"context": CONTEXT, "graph_id": "g", "kind": {1: {}}}}, STATUS),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in OPERATION_ACCEPTED], ids=[c[0] for c in OPERATION_ACCEPTED])
def test_operation_accepted(sent, written):
    assert graph_body(sent) == graph_written(written)


def status_with(kind) -> dict:
    return {"op": "status", "request": {"context": CONTEXT, "graph_id": "g", "kind": kind}}


OPERATION_REFUSED = [
    ("text", "current", 'invalid type: string "current", expected internally tagged enum AgentGraphOp'),
    ("empty map", {}, "missing field `op`"),
    ("empty sequence", [], "missing field `op`"),
    ("library tag key", {"operation": "current", "tenant_id": "t", "graph_id": "g"}, "missing field `op`"),
    ("integer key is no tag", {Raw(fixint(0)): "current"}, "missing field `op`"),
    ("capital name", {"op": "Publish"}, f"unknown variant `Publish`, expected {FIVE}"),
    ("tag 5", {"op": 5}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("tag as uint 16", {"op": Raw(u16(2))}, "invalid type: integer `2`, expected variant identifier"),
    ("tag as uint 32", {"op": Raw(u32(2))}, "invalid type: integer `2`, expected variant identifier"),
    ("second tag", {"op": "retire", b"op": "retire"}, "duplicate field `op`"),
    ("bad tag before payload faults", {"request": 1, "op": "x"}, f"unknown variant `x`, expected {FIVE}"),
    ("second tag before payload faults", {"request": 1, "op": "retire", b"op": "x"}, "duplicate field `op`"),
    ("short sequence", ["current", "t"],
     "invalid length 1, expected struct variant AgentGraphOp::Current with 2 elements"),
    ("long sequence", ["history", "t", "g", "x"], "invalid length 3, expected 2 elements in sequence"),
    ("publish without request", {"op": "publish"}, "missing field `request`"),
    ("empty publish sequence", ["publish"],
     "invalid length 0, expected struct variant AgentGraphOp::Publish with 1 element"),
    ("missing graph id", {"op": "current", "tenant_id": "t"}, "missing field `graph_id`"),
    ("missing tenant first", {"op": "history"}, "missing field `tenant_id`"),
    ("repeated field", {"op": "current", "tenant_id": "t", Raw(fixint(0)): "t"}, "duplicate field `tenant_id`"),
    ("payload key of another kind", {"op": "current", Raw(i8(0)): "t"},
     "invalid type: integer `0`, expected field identifier"),
    ("tenant of invalid UTF-8", {"op": "current", "tenant_id": b"\xff", "graph_id": "g"},
     "invalid value: byte array, expected a string"),
    ("retire with reason", {"op": "retire", "request": {"context": CONTEXT, "graph_id": "g", "reason": "x"}},
     "unknown field `reason`, expected `context` or `graph_id`"),
    ("retire of three", {"op": "retire", "request": [CONTEXT, "g", "x"]},
     "invalid length 3, expected 2 elements in sequence"),
    ("publish without context", {"op": "publish", "request": {"graph": DRAFT}}, "missing field `context`"),
    ("status without kind", {"op": "status", "request": {"context": CONTEXT, "graph_id": "g"}},
     "missing field `kind`"),
    ("status without context", {"op": "status", "request": {"graph_id": "g"}}, "missing field `context`"),
    ("kind empty map", status_with({}), "invalid value: map, expected map with a single key"),
    ("kind with payload", status_with({"retire": 1}), "invalid type: integer `1`, expected unit"),
    ("kind as integer", status_with(1), "invalid type: integer `1`, expected string or map"),
    ("kind as bin", status_with(b"retire"), "invalid type: byte array, expected string or map"),
    ("kind index 2", status_with({2: None}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("kind unknown", status_with("Retire"), "unknown variant `Retire`, expected `publish` or `retire`"),
    ("bad nonce", {"op": "retire", "request": {"context": {**CONTEXT, "attempt_nonce": "AB" * 32}, "graph_id": "g"}},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("draft refusal unchanged", publish({**DRAFT, "shape": {**SHAPE, "max_iterations": 2**32}}),
     "invalid value: integer `4294967296`, expected u32"),
    ("seven slots", publish({**DRAFT, "topology": {**FACTS, "slots": [1] * 7}}), "collection exceeds 6 items"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in OPERATION_REFUSED], ids=[c[0] for c in OPERATION_REFUSED])
def test_operation_refused(sent, message):
    assert graph_error(sent) == message


def test_params_refusals():
    assert value_error("AgentGraph", {"op": CURRENT, "note": 1}) == "unknown field `note`, expected `op`"
    assert value_error("AgentGraph", [CURRENT]) == \
        "invalid type: sequence, expected struct variant Method::AgentGraph"
    # a bad operation is reported before a later unknown key
    assert value_error("AgentGraph", {"op": {"op": "bad"}, "x": 1}) == f"unknown variant `bad`, expected {FIVE}"
    assert value_error("AgentGraph", {Raw(fixint(1)): CURRENT}) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"


# --- every operation, as maps and sequences, is a fixed point -------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
u32s = st.integers(0, 2**32 - 1)
u8s = st.integers(0, 255)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)


contexts = records(tuple(CONTEXT), u64s, texts, texts, digests, texts, texts, texts, texts, texts, texts, texts,
                   st.none() | u64s, st.none() | texts, u64s)
deps = records(("component_id", "kind", "definition_digest"), texts,
               unit_spelling(["model_profile", "tool", "toolset", "rubric"]), texts)
kinds = st.one_of(
    # the control nodes stand at indexes 4 to 6
    st.sampled_from(["fanout", {"join": None}, {"end": {}}, {4: None}, {6: {}}, {b"join": None}]),
    records(("agent_id", "definition_digest"), texts, texts).map(lambda p: {"agent": p}),
    records(("template_id", "definition_digest", "bindings"), texts, texts,
            st.dictionaries(texts, deps, max_size=3)).map(lambda p: {"template": p}),
    records(("graph_id", "shape_digest"), texts, texts).map(lambda p: {"graph": p}),
    records(("decision",), deps).map(lambda p: {"decision": p}),
)
nodes = records(("node_id", "kind", "deps_contract", "output_contract"), texts, kinds, st.none() | deps,
                st.none() | deps)
edges = records(("from", "to", "condition"), texts, texts, st.none() | deps)
shapes = records(("entry_node", "nodes", "edges", "max_iterations"), texts, st.lists(nodes, max_size=3),
                 st.lists(edges, max_size=3), u32s)
leases = records(("class", "amount"), unit_spelling(["llm_generator", "llm_embedding", "gpu", "worker", "cpu",
                                                     "broker"]), u64s)
slots = st.fixed_dictionaries(
    {"node_id": texts, "role": unit_spelling(["parent", "child", "peer", "aggregator", "verifier"]),
     "min_width": u8s, "max_width": u8s, "max_rounds": u8s},
    optional={"p95_ms": st.none() | u32s, "tokens": st.none() | u64s, "lease": st.lists(leases, max_size=6),
              "harness": st.none() | texts})
stops = st.one_of(
    st.builds(lambda n: {"rule": "max_rounds", "n": n}, u8s),
    st.builds(lambda k, n: {"n": n, "rule": "quorum", "k": k}, u8s, u8s),
    st.builds(lambda m: ["verifier_pass", m], u8s),
    st.sampled_from([{"rule": "budget", "extra": 1}, ["deadline"], {"rule": 3}]),
)
facts = records(("class_iri", "depth", "slots", "stop"), texts, u8s, st.lists(slots, max_size=6), stops)
drafts = st.fixed_dictionaries(
    {"graph_id": texts, "version": texts, "shape": shapes, "tenant_id": texts, "actor_scope": texts,
     "purpose_id": texts, "policy_digest": texts},
    optional={"synthesis_evidence": st.none() | deps, "topology": st.none() | facts})


def payload(tag, names, *strategies):
    """An operation's tag with its fields, names in declaration order."""
    return st.tuples(*strategies).map(lambda values: (tag, dict(zip(names, values))))


graph_ops = st.one_of(
    payload("publish", ("request",), records(("context", "graph"), contexts, drafts)),
    payload("retire", ("request",), records(("context", "graph_id"), contexts, texts)),
    st.sampled_from(["current", "history"]).flatmap(lambda tag: payload(tag, ("tenant_id", "graph_id"), texts, texts)),
    payload("status", ("request",), records(("context", "graph_id", "kind"), contexts, texts,
                                            unit_spelling(["publish", "retire"]))),
)


@settings(max_examples=200, deadline=None)
@given(graph_ops, st.booleans())
def test_agent_graph_bodies_are_fixed_points(op, as_sequence):
    tag, payload = op
    params = {"op": [tag, *payload.values()] if as_sequence else {**payload, "op": tag}}
    out = _canonical_request_body(request(b"\xaaAgentGraph", ("params", packed(params))))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert written["method"] == "AgentGraph"
    assert list(written["params"]["op"]) == ["op", *payload]
    assert written["params"]["op"]["op"] == tag
