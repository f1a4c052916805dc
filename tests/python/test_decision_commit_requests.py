"""Canonical bodies of `RetireSealedRecord` and `DecisionLog`, read from hand-spelled frames.

`RetireSealedRecord` carries one request naming a sealed record (tenant, node, digest), the
reason, the time, an idempotency key and who retires it; a missing `retired_by` becomes the
empty text and is written out. `DecisionLog` carries one operation on the decision log, tagged
by "op" inside its own map one level below the params' own key "op". The tests check bodies
byte for byte, where each refusal is reported, and that canonical output read again is a fixed
point.
"""

from __future__ import annotations

import msgpack
from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, value_body, value_canonical, value_error, Raw

RETIRE = "RetireSealedRecord"
LOG = "DecisionLog"


def retirement(**changes):
    fields = {
        "tenant": "t1",
        "node_id": "n1",
        "digest": "ABCDEF",
        "reason": "superseded",
        "retired_at_ms": 1_700_000_000_000,
        "idempotency_key": "k1",
        "retired_by": "ops",
    }
    fields.update(changes)
    return {k: v for k, v in fields.items() if v is not DROP}


DROP = object()


@pytest.mark.parametrize(
    ("params", "expected"),
    [
        pytest.param({"request": retirement()}, {"request": retirement()}, id="map"),
        pytest.param({"request": list(retirement().values())}, {"request": retirement()}, id="sequence"),
        pytest.param(
            {"request": retirement(retired_by=DROP)}, {"request": retirement(retired_by="")}, id="retired-by-default"
        ),
        pytest.param(
            {"request": list(retirement().values())[:6]},
            {"request": retirement(retired_by="")},
            id="six-element-sequence",
        ),
        pytest.param(
            {"request": retirement(digest=b"\xc3\xa9")}, {"request": retirement(digest="\u00e9")}, id="digest-bytes"
        ),
        pytest.param(
            {"request": retirement(retired_at_ms=2**64 - 1)},
            {"request": retirement(retired_at_ms=2**64 - 1)},
            id="max-time",
        ),
    ],
)
def test_retirement_bodies(params, expected):
    assert value_body(RETIRE, params) == value_canonical(RETIRE, expected)


@pytest.mark.parametrize(
    ("params", "message"),
    [
        ([retirement()], "invalid type: sequence, expected struct variant Method::RetireSealedRecord"),
        ({"tenant": "t1"}, "unknown field `tenant`, expected `request`"),
        (
            {"request": list(retirement().values())[:5]},
            "invalid length 5, expected struct RetireSealedRecordRequest with 7 elements",
        ),
        ({"request": [*retirement().values(), "x"]}, "invalid length 8, expected 7 elements in sequence"),
        ({"request": retirement(retired_by=None)}, "invalid type: unit value, expected a string"),
        ({"request": retirement(retired_at_ms=-1)}, "invalid value: integer `-1`, expected u64"),
        ({"request": retirement(retired_at_ms=1.5)}, "invalid type: floating point `1.5`, expected u64"),
        ({"request": retirement(node_id=DROP, reason=DROP)}, "missing field `node_id`"),
        ({"request": retirement(digest=b"\xff")}, "invalid value: byte array, expected a string"),
    ],
)
def test_retirement_refusals(params, message):
    assert value_error(RETIRE, params) == message


# ---- decision log

HUMAN = {"resolver": "human"}
RESOLUTION = {"record_id": "r1", "resolution_id": "x1", "option_id": "o1", "resolver": HUMAN}
EVALUATION = {
    "record_id": "r1",
    "evaluation_id": "e1",
    "class": "observation",
    "selected_agent": "a1",
    "lease_holder": "l1",
    "fidelity": "tool_calls",
    "success": True,
}


@pytest.mark.parametrize(
    ("op", "expected"),
    [
        pytest.param(
            {"record_id": "r", "op": "get", "tenant_id": "t"},
            {"op": "get", "tenant_id": "t", "record_id": "r"},
            id="get-tag-anywhere",
        ),
        pytest.param(["verify", "t", "r"], {"op": "verify", "tenant_id": "t", "record_id": "r"}, id="verify-seq"),
        pytest.param(
            {"op": 4, "tenant_id": "t", "policy": {"component": 1, "policy": "default"}, "limit": 2**32 - 1},
            {"op": "compact", "tenant_id": "t", "policy": {"policy": "default"}, "limit": 2**32 - 1},
            id="compact-default-policy",
        ),
        pytest.param(
            ["resolve", "t", ["r1", "x1", "o1", ["model", "p"]]],
            {
                "op": "resolve",
                "tenant_id": "t",
                "resolution": {**RESOLUTION, "resolver": {"resolver": "model", "producer": "p", "prompt_digest": None}},
            },
            id="resolve-by-model",
        ),
        pytest.param(
            {"op": "evaluate", "tenant_id": "t", "evaluation": {**EVALUATION, "success": DROP}},
            {"op": "evaluate", "tenant_id": "t", "evaluation": {**EVALUATION, "success": None}},
            id="evaluate-success-absent",
        ),
        pytest.param(
            {"op": "evaluate", "tenant_id": "t", "evaluation": {**EVALUATION, "fidelity": {"cancelled": None}}},
            {"op": "evaluate", "tenant_id": "t", "evaluation": {**EVALUATION, "fidelity": "cancelled"}},
            id="evaluate-fidelity-map",
        ),
    ],
)
def test_decision_log_bodies(op, expected):
    def strip(v):
        if isinstance(v, dict):
            return {k: strip(x) for k, x in v.items() if x is not DROP}
        return v

    assert value_body(LOG, {"op": strip(op)}) == value_canonical(LOG, {"op": expected})


@pytest.mark.parametrize(
    ("params", "message"),
    [
        ({"op": "get", "tenant_id": "t"}, "invalid type: string \"get\", expected internally tagged enum DecisionLogOp"),
        ({"tenant_id": "t", "op": "get"}, "unknown field `tenant_id`, expected `op`"),
        ({"op": {"op": 8}}, "invalid value: integer `8`, expected variant index 0 <= i < 8"),
        (
            {"op": {"op": "Get"}},
            "unknown variant `Get`, expected one of `commit`, `evaluate`, `get`, `aggregate`, `compact`, "
            "`verify`, `resolve`, `learn`",
        ),
        ({"op": {"tenant_id": "t"}}, "missing field `op`"),
        pytest.param(
            {"op": {"tenant_id": 5, "op": "Get"}},
            "unknown variant `Get`, expected one of `commit`, `evaluate`, `get`, `aggregate`, `compact`, "
            "`verify`, `resolve`, `learn`",
            id="tag-before-body",
        ),
        ({"op": []}, "missing field `op`"),
        ({"op": Raw(b"\x82\xa2op\xa3get\xa2op\xa3get")}, "duplicate field `op`"),
        (
            {"op": ["verify", "t"]},
            "invalid length 1, expected struct variant DecisionLogOp::Verify with 2 elements",
        ),
        ({"op": ["verify", "t", "r", "x"]}, "invalid length 3, expected 2 elements in sequence"),
        ({"op": {"op": "compact", "tenant_id": "t", "limit": 1}}, "missing field `policy`"),
        (
            {"op": {"op": "compact", "tenant_id": "t", "policy": {"policy": "default"}, "limit": 2**32}},
            "invalid value: integer `4294967296`, expected u32",
        ),
        ({"op": {"op": "learn", "tenant_id": "t", 2: "x"}}, "invalid value: integer `2`, expected field index 0 <= i < 2"),
        ({"op": {"op": "resolve", "tenant_id": "t", "resolution": {**RESOLUTION, "resolver": "human"}}},
         "invalid type: string \"human\", expected internally tagged enum AbstentionResolver"),
        ([{"op": "get"}], "invalid type: sequence, expected struct variant Method::DecisionLog"),
    ],
)
def test_decision_log_refusals(params, message):
    assert value_error(LOG, params) == message


# ---- canonical output is a fixed point

texts = st.text(max_size=8)
resolvers = st.one_of(
    st.builds(lambda: {"resolver": "human"}),
    st.builds(lambda p, d: {"resolver": "model", "producer": p, **({} if d is None else {"prompt_digest": d})},
              texts, st.none() | texts),
)
evaluations = st.fixed_dictionaries(
    {
        "record_id": texts,
        "evaluation_id": texts,
        "class": st.sampled_from(["proof", "observation", "claim"]),
        "selected_agent": texts,
        "lease_holder": texts,
        "fidelity": st.sampled_from(
            ["full_step", "tool_calls", "final_output", "trace_incomplete", "outcome_uncertain", "cancelled"]
        ),
    },
    optional={"success": st.booleans()},
)
log_ops = st.one_of(
    st.builds(lambda n, t, r: {"op": n, "tenant_id": t, "record_id": r}, st.sampled_from(["get", "verify"]), texts, texts),
    st.builds(lambda t, e: {"op": "evaluate", "tenant_id": t, "evaluation": e}, texts, evaluations),
    st.builds(
        lambda t, r, x, o, v: {
            "op": "resolve",
            "tenant_id": t,
            "resolution": {"record_id": r, "resolution_id": x, "option_id": o, "resolver": v},
        },
        texts, texts, texts, texts, resolvers,
    ),
    st.builds(
        lambda t, n: {"op": "compact", "tenant_id": t, "policy": {"policy": "default"}, "limit": n},
        texts, st.integers(0, 2**32 - 1),
    ),
)
requests = st.fixed_dictionaries(
    {
        "tenant": texts,
        "node_id": texts,
        "digest": texts,
        "reason": texts,
        "retired_at_ms": st.integers(0, 2**64 - 1),
        "idempotency_key": texts,
    },
    optional={"retired_by": texts},
)


@settings(max_examples=150, deadline=None)
@given(st.one_of(
    st.builds(lambda op: (LOG, {"op": op}), log_ops),
    st.builds(lambda r: (RETIRE, {"request": r}), requests),
))
def test_canonical_body_reads_back_to_itself(case):
    name, params = case
    out = value_body(name, params)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == name
    if name == RETIRE:
        assert decoded["params"]["request"] == {"retired_by": "", **params["request"]}
        assert list(decoded["params"]["request"])[-1] == "retired_by"
    else:
        assert decoded["params"]["op"]["op"] == params["op"]["op"]


# ---- decision commit

COMMIT = "DecisionCommit"
CONTEXT = {
    "request_id": 0,
    "principal": "alice",
    "caller_principal": "svc",
    "attempt_nonce": "0" * 64,
    "tenant_id": "t1",
    "actor_scope": "scope",
    "purpose_id": "p",
    "policy_revision": "r1",
    "policy_digest": "pd",
    "policy_decision_id": "dec",
    "idempotency_key": "k",
    "expected_revision": None,
    "trace_id": None,
    "created_at_ms": 1_700_000_000_000,
}
POLICY = {
    "schema_version": 1,
    "objective": {"order": "lexicographic", "levels": []},
    "unknown_cost": "exclude_when_strict",
    "accepted_gap": "0",
    "node_budget": 10_000,
    "max_templates": 8,
    "max_slots": 4,
    "max_nogood_rounds": 3,
    "max_why_not_per_slot": 2,
    "a2a_requires_observation": True,
    "cold_start": {"mode": "deterministic_only"},
}
RECORD = {
    "schema_version": 1,
    "record_id": "r1",
    "tenant_id": "t",
    "caller_principal": "u",
    "created_at_ms": 1_700_000_000_000,
    "question": "assemble",
    "candidate_source": {"source": "agent_library", "kinds": [], "classification_under": None},
    "inputs": {
        "request": {
            "tenant_id": "t",
            "requirements": {},
            "candidates": {"kinds": [], "classification_under": None},
            "policy": {"policy": "default"},
        },
        "candidates": [],
        "ontology_digest": "o",
        "policy": POLICY,
        "policy_digest": "p",
        "catalog_digest": "k",
        "solver": {"algorithm": "depth_first_dual_ascent", "node_budget": 10_000},
    },
    "inputs_digest": "i",
    "resolution_kind": "abstention",
    "evidence_class": "proof",
    "derivation_class": "proof",
    "trace_fidelity": {"fidelity": "full_step"},
    "premises": [],
    "eliminated": [],
    "derivations": [],
    "outcome": {"outcome": "abstained", "reasons": [{"reason": "insufficient_confidence"}]},
    "why_not": [],
    "record_digest": "d",
}


def commit_request(**changes):
    fields = {"context": CONTEXT, "record": RECORD, "expected_catalog_digest": "cat"}
    fields.update(changes)
    return {k: v for k, v in fields.items() if v is not DROP}


def test_commit_forms_agree():
    written = value_body(COMMIT, {"request": commit_request()})
    assert _canonical_request_body(as_frame(written)) == written
    assert value_body(COMMIT, {"request": list(commit_request().values())}) == written
    assert value_body(COMMIT, {"request": dict(reversed(list(commit_request().items())))}) == written
    decoded = msgpack.unpackb(written, raw=False)
    assert list(decoded["params"]["request"]) == ["context", "record", "expected_catalog_digest"]
    assert decoded["params"]["request"]["record"]["outcome"] == RECORD["outcome"]
    empty = value_body(COMMIT, {"request": commit_request(expected_catalog_digest="")})
    assert msgpack.unpackb(empty, raw=False)["params"]["request"]["expected_catalog_digest"] == ""


@pytest.mark.parametrize(
    ("params", "message"),
    [
        ([commit_request()], "invalid type: sequence, expected struct variant Method::DecisionCommit"),
        ({"request": commit_request(context=DROP)}, "missing field `context`"),
        (
            {"request": {**commit_request(expected_catalog_digest=DROP), "catalog_digest": "c"}},
            "unknown field `catalog_digest`, expected one of `context`, `record`, `expected_catalog_digest`",
        ),
        ({"request": {3: "x"}}, "invalid value: integer `3`, expected field index 0 <= i < 3"),
        (
            {"request": list(commit_request().values())[:2]},
            "invalid length 2, expected struct DecisionCommitRequest with 3 elements",
        ),
        (
            {"request": commit_request(record={k: v for k, v in RECORD.items() if k != "record_digest"})},
            "missing field `record_digest`",
        ),
        (
            {"request": commit_request(record={**RECORD, "outcome": {"outcome": 2}})},
            "invalid value: integer `2`, expected variant index 0 <= i < 2",
        ),
        (
            {"request": commit_request(record={**RECORD, "outcome": {
                "outcome": "abstained", "reasons": [{"reason": "budget_exhausted", "lower_bound": "-0"}]}})},
            "not a canonical decimal i128: -0",
        ),
    ],
)
def test_commit_refusals(params, message):
    assert value_error(COMMIT, params) == message
