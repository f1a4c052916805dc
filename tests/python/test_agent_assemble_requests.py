"""Canonical bodies of the agent-assembly requests, read from hand-spelled frames.

`AgentAssemble`, `CapabilityCoverage` and `GuardrailEntailment` each hold one request under
"request" (the params are a map only; the requests are maps or sequences). An assembly request
names one tenant's requirements, the library scope of its candidates, up to eight agent-graph
templates, the decision policy wanted and an optional solver budget; the coverage request the same
requirements and scope; the guardrail request a tenant and a task IRI. Every value is carried as
given: lists keep order and repeats, texts have no form rule.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, enc, fixstr, request, u64, value_body, value_error

GUARD = "GuardrailEntailment"
COVER = "CapabilityCoverage"
ASSEMBLE = "AgentAssemble"


def decoded(out: bytes) -> dict:
    return msgpack.unpackb(out, raw=False, strict_map_key=False)


def params_of(out: bytes) -> dict:
    return decoded(out)["params"]["request"]


CONSTRAINTS = {"max_components": None, "context_budget_tokens": None, "cost_budget": None,
               "max_p95_latency_ms": None, "require_tools": False, "require_structured_output": False,
               "modalities_in": [], "modalities_out": []}
REQUIREMENTS = {"tasks": [], "capabilities": [], "task_mappings": [], "unmapped_task_digests": [],
                "constraints": CONSTRAINTS, "pins": [], "denies": []}
SCOPE = {"kinds": [], "classification_under": None}
DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}
ENTRY = {"tenant_id": "t", "graph_id": "g", "entry_revision": 1, "definition_digest": "d", "actor_scope": "a",
         "purpose_id": "p", "policy_digest": "pd", "composed_work_ceiling": 10}
TOPOLOGY = {"task_classes": ["plan"], "subtasks": 4, "per_agent_subtasks": 2,
            "caps": {"max_width": 2, "max_depth": 1, "max_rounds": 3},
            "capacity": {"cells": ["c"], "priority": "hydration"}}


def minimal(**values) -> dict:
    req = {"tenant_id": "t", "requirements": {}, "candidates": {"kinds": []}, "policy": {"policy": "default"}}
    req.update(values)
    return req


# --- the worked forms, byte for byte --------------------------------------------------------------

def test_guardrail_body_byte_for_byte():
    out = value_body(GUARD, {"request": {"task_iri": "urn:t", "tenant_id": "t1"}})
    assert out == (b"\x82\xa6method\xb3GuardrailEntailment\xa6params\x81\xa7request"
                   b"\x82\xa9tenant_id\xa2t1\xa8task_iri\xa5urn:t")
    assert _canonical_request_body(as_frame(out)) == out


def test_guardrail_request_by_index_and_sequence():
    want = value_body(GUARD, {"request": {"tenant_id": "t", "task_iri": "i"}})
    assert value_body(GUARD, {Raw(b"\x00"): ["t", "i"]}) == want
    assert value_body(GUARD, {"request": ["t", "i"]}, by_index=True) == want
    empty = value_body(GUARD, {"request": {"tenant_id": "", "task_iri": ""}})
    assert empty.endswith(b"\x82\xa9tenant_id\xa0\xa8task_iri\xa0")


def test_coverage_defaults_written_in_full():
    out = value_body(COVER, {"request": {"tenant_id": "t", "requirements": {}, "candidates": {"kinds": []}}})
    assert out.startswith(b"\x82\xa6method\xb2CapabilityCoverage\xa6params\x81\xa7request\x83\xa9tenant_id\xa1t"
                          b"\xacrequirements\x87\xa5tasks\x90")
    assert params_of(out) == {"tenant_id": "t", "requirements": REQUIREMENTS, "candidates": SCOPE}
    assert _canonical_request_body(as_frame(out)) == out


def test_assemble_defaults_written_in_full():
    out = value_body(ASSEMBLE, {"request": minimal()})
    assert params_of(out) == {"tenant_id": "t", "requirements": REQUIREMENTS, "candidates": SCOPE,
                              "templates": [], "policy": {"policy": "default"}, "solver": None}
    assert out.endswith(b"\xa9templates\x90\xa6policy\x81\xa6policy\xa7default\xa6solver\xc0")
    assert _canonical_request_body(as_frame(out)) == out


def test_assemble_full_request():
    requirements = {"tasks": ["summarise"], "capabilities": ["web"],
                    "task_mappings": [{"text_digest": "ab", "task_iris": ["urn:a"],
                                       "provenance": {"producer": "p", "model_profile": DEP,
                                                      "prompt_digest": "pd"}}],
                    "unmapped_task_digests": ["cd"],
                    "constraints": {"max_components": 5, "context_budget_tokens": 2**40,
                                    "cost_budget": {"currency": "EUR", "max_micros": 1000, "strict": True},
                                    "max_p95_latency_ms": 900, "require_tools": True,
                                    "require_structured_output": False, "modalities_in": ["text"],
                                    "modalities_out": ["text", "image"]},
                    "pins": [DEP], "denies": ["x"], "topology": {**TOPOLOGY, "deadline_ms": 1000}}
    req = {"tenant_id": "t", "requirements": requirements,
           "candidates": {"kinds": ["tool", "skill", "tool"], "classification_under": "internal"},
           "templates": [ENTRY], "policy": {"policy": "pinned", "component": DEP},
           "solver": {"node_budget": 10000, "max_why_not_per_slot": 3}}
    out = value_body(ASSEMBLE, {"request": req})
    written = params_of(out)
    assert written == req
    assert list(written["requirements"]["topology"]) == ["task_classes", "subtasks", "per_agent_subtasks",
                                                         "deadline_ms", "caps", "capacity"]
    assert _canonical_request_body(as_frame(out)) == out


# --- forms and key order ------------------------------------------------------------------------

def test_assemble_keys_in_any_order_and_as_sequence():
    want = value_body(ASSEMBLE, {"request": minimal()})
    shuffled = {"policy": {"policy": "default"}, "solver": None, "candidates": [[]], "requirements": [],
                "tenant_id": Raw(b"\xc4\x01t")}
    assert value_body(ASSEMBLE, {"request": shuffled}) == want
    assert value_body(ASSEMBLE, {"request": ["t", {}, [[]], [], ["default"]]}) == want


def test_topology_deadline_left_out_when_none():
    out = value_body(ASSEMBLE, {"request": minimal(requirements={"topology": {**TOPOLOGY, "deadline_ms": None}})})
    topology = params_of(out)["requirements"]["topology"]
    assert "deadline_ms" not in topology and "max_tokens" not in topology["caps"]
    none = params_of(value_body(ASSEMBLE, {"request": minimal(requirements={"topology": None})}))
    assert "topology" not in none["requirements"]


@pytest.mark.parametrize("priority", ["hydration", {"hydration": None}, {Raw(u64(2)): None},
                                      {Raw(b"\xc4\x09hydration"): {}}])
def test_capacity_lane_forms(priority):
    topology = {**TOPOLOGY, "capacity": {"cells": [], "priority": priority}}
    out = value_body(ASSEMBLE, {"request": minimal(requirements={"topology": topology})})
    assert params_of(out)["requirements"]["topology"]["capacity"] == {"cells": [], "priority": "hydration"}


# --- refusals -----------------------------------------------------------------------------------

SIX = "one of `tenant_id`, `requirements`, `candidates`, `templates`, `policy`, `solver`"


@pytest.mark.parametrize(("req", "message"), [
    ({k: v for k, v in minimal().items() if k != "policy"}, "missing field `policy`"),
    ({"requirements": {}, "candidates": [[]]}, "missing field `tenant_id`"),
    (["t", {}, [[]]], "invalid length 4, expected struct AssemblyRequest with 6 elements"),
    (["t", {}, [[]], [], ["default"], None, None], "invalid length 7, expected 6 elements in sequence"),
    (minimal(templates=[None] * 9), "collection exceeds 8 items"),
    (minimal(templates=None), "invalid type: unit value, expected an array containing at most 8 items"),
    (minimal(tenant=""), "unknown field `tenant`, expected " + SIX),
    ({Raw(u64(6)): 0}, "invalid value: integer `6`, expected field index 0 <= i < 6"),
    (minimal(policy="default"), 'invalid type: string "default", expected internally tagged enum DecisionPolicyRef'),
    (minimal(policy={"policy": "pinned"}), "missing field `component`"),
    (minimal(policy={"component": DEP}), "missing field `policy`"),
    (minimal(solver={"node_budget": 1}), "missing field `max_why_not_per_slot`"),
    (minimal(solver={"node_budget": 1, "max_why_not_per_slot": 256}), "invalid value: integer `256`, expected u8"),
    (minimal(candidates={"kinds": ["tool"] * 17}), "collection exceeds 16 items"),
    (minimal(candidates={"kinds": None}), "invalid type: unit value, expected an array containing at most 16 items"),
    (minimal(requirements={"tasks": ["x"] * 33}), "collection exceeds 32 items"),
    (minimal(requirements={"denies": ["x"] * 65}), "collection exceeds 64 items"),
    (minimal(requirements={"constraints": {"modalities_in": ["x"] * 17}}), "collection exceeds 16 items"),
    (minimal(requirements={"constraints": {"require_tools": None}}), "invalid type: unit value, expected a boolean"),
    (minimal(requirements={"constraints": {"max_components": 2**32}}),
     "invalid value: integer `4294967296`, expected u32"),
    (minimal(requirements={"topology": {**TOPOLOGY, "caps": {"max_width": 256}}}),
     "invalid value: integer `256`, expected u8"),
    (minimal(requirements={"topology": {k: v for k, v in TOPOLOGY.items() if k != "capacity"}}),
     "missing field `capacity`"),
    (minimal(requirements={"task_mappings": [{"text_digest": "a", "task_iris": []}]}), "missing field `provenance`"),
])
def test_assemble_refused(req, message):
    assert value_error(ASSEMBLE, {"request": req}) == message


@pytest.mark.parametrize(("name", "params", "message"), [
    (GUARD, [{"tenant_id": "t", "task_iri": "i"}], "invalid type: sequence, expected struct variant "
                                                   "Method::GuardrailEntailment"),
    (GUARD, {"request": {"tenant_id": "t", "task_iri": "i"}, "extra": 1}, "unknown field `extra`, expected `request`"),
    (GUARD, {}, "missing field `request`"),
    (GUARD, {"request": {"tenant_id": "t"}}, "missing field `task_iri`"),
    (GUARD, {"request": {"task_iri": "i"}}, "missing field `tenant_id`"),
    (GUARD, {"request": ["t"]}, "invalid length 1, expected struct GuardrailEntailmentRequest with 2 elements"),
    (GUARD, {"request": ["t", "i", "x"]}, "invalid length 3, expected 2 elements in sequence"),
    (GUARD, {"request": {"tenant_id": 1, "task_iri": "i"}}, "invalid type: integer `1`, expected a string"),
    (GUARD, {"request": {"tenant_id": "t", "task_iri": "i", "scope": "s"}},
     "unknown field `scope`, expected `tenant_id` or `task_iri`"),
    (COVER, {"request": {"tenant_id": "t"}}, "missing field `requirements`"),
    (COVER, {"request": {Raw(b"\xc4\x06tenant"): "t"}},
     "unknown field `tenant`, expected one of `tenant_id`, `requirements`, `candidates`"),
    (COVER, {"request": ["t", {}]}, "invalid length 2, expected struct CapabilityCoverageRequest with 3 elements"),
    (COVER, [{}], "invalid type: sequence, expected struct variant Method::CapabilityCoverage"),
    (ASSEMBLE, [minimal()], "invalid type: sequence, expected struct variant Method::AgentAssemble"),
    (ASSEMBLE, {"request": minimal(), Raw(b"\xa7request"): minimal()}, "duplicate field `request`"),
])
def test_params_refused(name, params, message):
    assert value_error(name, params) == message


# --- canonical output is a fixed point ----------------------------------------------------------

texts = st.text(max_size=6)
kinds = st.sampled_from(["tool", "skill", "model_profile", "guardrail_rule", "rubric"])
maybe = lambda s: st.none() | s  # noqa: E731
scopes = st.fixed_dictionaries({"kinds": st.lists(kinds, max_size=4)},
                               optional={"classification_under": maybe(texts)})
constraints = st.fixed_dictionaries({}, optional={
    "max_components": maybe(st.integers(0, 2**32 - 1)),
    "context_budget_tokens": maybe(st.integers(0, 2**64 - 1)),
    "require_tools": st.booleans(),
    "modalities_out": st.lists(texts, max_size=3),
})
caps = st.fixed_dictionaries({"max_width": st.integers(0, 255), "max_depth": st.integers(0, 255),
                              "max_rounds": st.integers(0, 255)}, optional={"max_tokens": maybe(st.integers(0, 9))})
topologies = st.fixed_dictionaries(
    {"task_classes": st.lists(texts, max_size=3), "subtasks": st.integers(0, 2**32 - 1),
     "per_agent_subtasks": st.integers(0, 5), "caps": caps,
     "capacity": st.fixed_dictionaries({"cells": st.lists(texts, max_size=2),
                                        "priority": st.sampled_from(["interactive", "background_ingestion"])})},
    optional={"deadline_ms": maybe(st.integers(0, 2**32 - 1))})
requirements = st.fixed_dictionaries({}, optional={
    "tasks": st.lists(texts, max_size=3), "denies": st.lists(texts, max_size=3),
    "pins": st.lists(st.just(DEP), max_size=2), "constraints": constraints, "topology": maybe(topologies)})
policies = st.sampled_from([{"policy": "default"}, {"policy": "pinned", "component": DEP}])
solvers = maybe(st.fixed_dictionaries({"node_budget": st.integers(0, 2**64 - 1),
                                       "max_why_not_per_slot": st.integers(0, 255)}))
assemble = st.fixed_dictionaries({"tenant_id": texts, "requirements": requirements, "candidates": scopes,
                                  "policy": policies},
                                 optional={"templates": st.lists(st.just(ENTRY), max_size=2), "solver": solvers})
coverage = st.fixed_dictionaries({"tenant_id": texts, "requirements": requirements, "candidates": scopes})
guardrail = st.fixed_dictionaries({"tenant_id": texts, "task_iri": texts})
operations = (st.tuples(st.just(ASSEMBLE), assemble) | st.tuples(st.just(COVER), coverage)
              | st.tuples(st.just(GUARD), guardrail))


@settings(max_examples=200, deadline=None)
@given(operations, st.booleans())
def test_assembly_bodies_are_fixed_points(operation, as_sequence):
    name, req = operation
    sent = [req["tenant_id"], req["task_iri"]] if as_sequence and name == GUARD else req
    out = _canonical_request_body(request(fixstr(name), ("params", enc({"request": sent}))))
    assert _canonical_request_body(as_frame(out)) == out
    written = params_of(out)
    assert written["tenant_id"] == req["tenant_id"]
    assert list(written)[0] == "tenant_id"
