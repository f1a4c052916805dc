"""Canonical bodies of `Decide`, read from hand-spelled frames.

The params are a map holding one `DecideRequest` under "request"; the request is a map or the
sequence of its values: tenant, statistical question, candidate source, feature-schema component,
optional decision head, policy reference, at most 64 typed parameters, an optional u16 bound on
records and at most eight u64 as-of marks. It is written back with its nine fields in declaration
order, an absent head or bound as nil and an empty list of as-of marks left out, so an empty list
and a missing one give the same body.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, enc, fixstr, request, u16, u64, value_body, value_error

DECIDE = "Decide"

QUESTION = {"question_id": "q1", "kind": "route", "safety": "ordinary"}
DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}
HEAD = {"component_id": "h1", "kind": "model_profile", "definition_digest": "d2"}
DECLARED = {"source": "declared", "options": []}
DEFAULT = {"policy": "default"}
PARAM = {"name": "p", "value": {"type": "int", "value": 5}}
NINE = ("one of `tenant_id`, `question`, `candidates`, `feature_schema`, `head`, `policy`, `params`, "
        "`max_records`, `belief_as_of`")


def required(**values) -> dict:
    req = {"tenant_id": "t", "question": QUESTION, "candidates": DECLARED, "feature_schema": DEP,
           "policy": DEFAULT}
    req.update(values)
    return req


def written(**values) -> dict:
    """The canonical request: the nine fields in order, the defaults filled in."""
    req = {"tenant_id": "t", "question": QUESTION, "candidates": DECLARED, "feature_schema": DEP,
           "head": None, "policy": DEFAULT, "params": [], "max_records": None}
    req.update(values)
    return req


def decide(req) -> bytes:
    return value_body(DECIDE, {"request": req})


def request_of(out: bytes) -> dict:
    return msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]


# --- the written forms, byte for byte -----------------------------------------------------------

def test_minimal_request_byte_for_byte():
    out = decide({"tenant_id": "t", "question": QUESTION, "candidates": DECLARED,
                  "feature_schema": DEP, "policy": DEFAULT})
    assert out == (b"\x82\xa6method\xa6Decide\xa6params\x81\xa7request\x88"
                   b"\xa9tenant_id\xa1t"
                   b"\xa8question\x83\xabquestion_id\xa2q1\xa4kind\xa5route\xa6safety\xa8ordinary"
                   b"\xaacandidates\x82\xa6source\xa8declared\xa7options\x90"
                   b"\xaefeature_schema\x83\xaccomponent_id\xa2c1\xa4kind\xa4tool\xb1definition_digest\xa2d1"
                   b"\xa4head\xc0\xa6policy\x81\xa6policy\xa7default\xa6params\x90\xabmax_records\xc0")
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize(("given_values", "tail"), [
    ({}, b"\xabmax_records\xc0"),
    ({"belief_as_of": []}, b"\xabmax_records\xc0"),
    ({"belief_as_of": [0]}, b"\xabmax_records\xc0\xacbelief_as_of\x91\x00"),
    ({"max_records": 300}, b"\xabmax_records\xcd\x01\x2c"),
    ({"max_records": None, "head": None}, b"\xabmax_records\xc0"),
])
def test_request_tail_and_header(given_values, tail):
    out = decide(required(**given_values))
    assert out.endswith(tail)
    count = 9 if given_values.get("belief_as_of") else 8
    assert out[len(b"\x82\xa6method\xa6Decide\xa6params\x81\xa7request")] == 0x80 | count
    assert _canonical_request_body(as_frame(out)) == out


def test_full_request_keeps_every_value():
    req = {"tenant_id": "t", "question": {"question_id": "q", "kind": "harness_config", "safety": "irreversible"},
           "candidates": {"source": "graph", "graph": "g", "plan": {"ops": []}}, "feature_schema": DEP,
           "head": HEAD, "policy": {"policy": "pinned", "component": DEP}, "params": [PARAM, PARAM],
           "max_records": 65535, "belief_as_of": [2**64 - 1, 0, 0]}
    out = decide(req)
    assert request_of(out) == req
    assert list(request_of(out)["candidates"]) == ["source", "graph", "plan"]
    assert _canonical_request_body(as_frame(out)) == out


# --- forms and key order ------------------------------------------------------------------------

SEQ = ["t", QUESTION, DECLARED, DEP, None, DEFAULT]


@pytest.mark.parametrize("req", [
    dict(reversed(list(required().items()))),
    {Raw(b"\x05"): DEFAULT, Raw(b"\x03"): DEP, Raw(b"\x02"): DECLARED, Raw(b"\x01"): QUESTION, Raw(b"\x00"): "t"},
    {Raw(b"\xc4\x09tenant_id"): Raw(b"\xc4\x01t"), **{k: v for k, v in required().items() if k != "tenant_id"}},
    {Raw(u64(3)): DEP, **{k: v for k, v in required().items() if k != "feature_schema"}},
    SEQ,
    SEQ + [[]],
    SEQ + [[], None],
    SEQ + [[], None, []],
    ["t", [Raw(b"\xc4\x02q1"), "route", "ordinary"], ["declared", []], ["c1", "tool", "d1"], None, ["default"]],
])
def test_forms_that_read_as_the_minimal_request(req):
    assert request_of(decide(req)) == written()


# --- refusals -----------------------------------------------------------------------------------

@pytest.mark.parametrize(("req", "message"), [
    (SEQ[:4], "invalid length 5, expected struct DecideRequest with 9 elements"),
    (SEQ[:2], "invalid length 2, expected struct DecideRequest with 9 elements"),
    ([], "invalid length 0, expected struct DecideRequest with 9 elements"),
    (SEQ + [[], None, [], None], "invalid length 10, expected 9 elements in sequence"),
    ({"tenant_id": "t"}, "missing field `question`"),
    ({k: v for k, v in required().items() if k not in ("question", "policy")}, "missing field `question`"),
    ({k: v for k, v in required().items() if k != "policy"}, "missing field `policy`"),
    ({"tenant_id": "t", "trace": 1}, "unknown field `trace`, expected " + NINE),
    (required(trace=1), "unknown field `trace`, expected " + NINE),
    ({Raw(b"\x09"): 0}, "invalid value: integer `9`, expected field index 0 <= i < 9"),
    ({Raw(u16(1)): 0}, "invalid type: integer `1`, expected field identifier"),
    ({"tenant_id": "t", Raw(b"\xa9tenant_id"): "t"}, "duplicate field `tenant_id`"),
    (required(params=None), "invalid type: unit value, expected an array containing at most 64 items"),
    (required(params=[PARAM] * 65), "collection exceeds 64 items"),
    (required(params=[None] * 65), "collection exceeds 64 items"),
    (required(belief_as_of=[0] * 9), "collection exceeds 8 items"),
    (required(belief_as_of=None), "invalid type: unit value, expected an array containing at most 8 items"),
    (required(belief_as_of=[-1]), "invalid value: integer `-1`, expected u64"),
    (required(max_records=65536), "invalid value: integer `65536`, expected u16"),
    (required(max_records=-1), "invalid value: integer `-1`, expected u16"),
    (required(tenant_id=None), "invalid type: unit value, expected a string"),
    (required(tenant_id=Raw(b"\xc4\x01\xff")), "invalid value: byte array, expected a string"),
    (required(question={"question_id": "q", "kind": "guess", "safety": "ordinary"}),
     "unknown variant `guess`, expected one of `route`, `rank`, `classify`, `resolve_entity`, `schema_mapping`, "
     "`template_choice`, `retrieval_plan`, `ingestion_lane`, `enrichment_schedule`, `pre_tool_risk`, "
     "`connector_event_triage`, `connector_tool_choice`, `connector_write_back`, `tool_subset`, `harness_config`"),
    (required(candidates={"source": "graph", "graph": "g"}), "missing field `plan`"),
    (required(policy="default"), 'invalid type: string "default", expected internally tagged enum DecisionPolicyRef'),
    (required(head="h"), 'invalid type: string "h", expected struct ComponentDependency'),
    ("t", 'invalid type: string "t", expected struct DecideRequest'),
])
def test_request_refused(req, message):
    assert value_error(DECIDE, {"request": req}) == message


@pytest.mark.parametrize(("params", "message"), [
    ([required()], "invalid type: sequence, expected struct variant Method::Decide"),
    ({}, "missing field `request`"),
    ({"request": required(), "extra": 1}, "unknown field `extra`, expected `request`"),
    ({Raw(b"\x01"): required()}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ({"request": required(), Raw(b"\xc4\x07request"): required()}, "duplicate field `request`"),
])
def test_params_refused(params, message):
    assert value_error(DECIDE, params) == message


# --- canonical output is a fixed point ----------------------------------------------------------

texts = st.text(max_size=6)
maybe = lambda s: st.none() | s  # noqa: E731
questions = st.fixed_dictionaries({
    "question_id": texts, "kind": st.sampled_from(["route", "rank", "tool_subset", "harness_config"]),
    "safety": st.sampled_from(["ordinary", "security", "irreversible"])})
deps = st.fixed_dictionaries({"component_id": texts, "kind": st.sampled_from(["tool", "skill", "model_profile"]),
                              "definition_digest": texts})
sources = st.sampled_from([DECLARED, {"source": "graph", "graph": "g", "plan": {"ops": []}},
                           {"source": "agent_library", "scope": {"kinds": ["tool"]}}])
policies = st.sampled_from([DEFAULT, {"policy": "pinned", "component": DEP}])
params = st.lists(st.fixed_dictionaries({"name": texts, "value": st.sampled_from(
    [{"type": "int", "value": -3}, {"type": "text", "value": "x"}, {"type": "bool", "value": True}])}), max_size=3)
decides = st.fixed_dictionaries(
    {"tenant_id": texts, "question": questions, "candidates": sources, "feature_schema": deps, "policy": policies},
    optional={"head": maybe(deps), "params": params, "max_records": maybe(st.integers(0, 65535)),
              "belief_as_of": st.lists(st.integers(0, 2**64 - 1), max_size=8)})


@settings(max_examples=200, deadline=None)
@given(decides)
def test_decide_bodies_are_fixed_points(req):
    out = _canonical_request_body(request(fixstr(DECIDE), ("params", enc({"request": req}))))
    assert _canonical_request_body(as_frame(out)) == out
    got = request_of(out)
    assert list(got)[:8] == ["tenant_id", "question", "candidates", "feature_schema", "head", "policy", "params",
                             "max_records"]
    assert got.get("belief_as_of", []) == req.get("belief_as_of", [])
    assert ("belief_as_of" in got) == bool(req.get("belief_as_of"))
    assert got["max_records"] == req.get("max_records")
