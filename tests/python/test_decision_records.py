"""Decision records as `DecisionCommit` carries them: the policy inside the record's inputs, the
reference to a policy inside its assembly request, the classifications of the record and its
capped lists, read from hand-spelled frames and written back canonically.

Each accepted spelling must give the same canonical body as the plain map spelling, and that
body, sent again as a frame, must come back unchanged.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import REQUEST_CONTEXT as CONTEXT, Raw, as_frame, value_body, value_error

COMMIT = "DecisionCommit"
DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}
DROP = object()


def edit(base: dict, changes: dict) -> dict:
    out = dict(base)
    out.update(changes)
    return {k: v for k, v in out.items() if v is not DROP}


def policy(**changes) -> dict:
    return edit({
        "schema_version": 1,
        "objective": {"order": "lexicographic", "levels": ["uncovered", "components"]},
        "unknown_cost": "exclude_when_strict",
        "accepted_gap": "0",
        "node_budget": 10_000,
        "max_templates": 8,
        "max_slots": 4,
        "max_nogood_rounds": 3,
        "max_why_not_per_slot": 2,
        "a2a_requires_observation": True,
        "cold_start": {"mode": "deterministic_only"},
    }, changes)


def inputs(**changes) -> dict:
    return edit({
        "request": {"tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
                    "policy": {"policy": "default"}},
        "candidates": [],
        "ontology_digest": "o",
        "policy": policy(),
        "policy_digest": "p",
        "catalog_digest": "k",
        "solver": {"algorithm": "depth_first_dual_ascent", "node_budget": 10_000},
    }, changes)


def record(**changes) -> dict:
    return edit({
        "schema_version": 1,
        "record_id": "r1",
        "tenant_id": "t1",
        "caller_principal": "svc",
        "created_at_ms": 1_700_000_000_000,
        "question": "assemble",
        "candidate_source": {"source": "graph", "plan_digest": "g"},
        "inputs": inputs(),
        "inputs_digest": "i",
        "resolution_kind": "abstention",
        "evidence_class": "claim",
        "derivation_class": "proof",
        "trace_fidelity": {"fidelity": "truncated", "dropped": ["step-3"]},
        "premises": [],
        "eliminated": [],
        "derivations": [],
        "outcome": {"outcome": "abstained", "reasons": [{"reason": "insufficient_confidence"}]},
        "why_not": [],
        "record_digest": "d",
    }, changes)


def params(rec) -> dict:
    return {"request": {"context": CONTEXT, "record": rec, "expected_catalog_digest": "k"}}


def body(rec) -> bytes:
    return value_body(COMMIT, params(rec))


def error(rec) -> str:
    return value_error(COMMIT, params(rec))


def test_plain_record_is_a_fixed_point():
    out = body(record())
    assert _canonical_request_body(as_frame(out)) == out
    # an absent statistical policy is written as nil, an absent topology policy left out
    assert b"\xabstatistical\xc0" in out
    assert b"\x8c\xaeschema_version" in out
    assert b"\xa8topology" not in out


SAME_AS_PLAIN = [
    pytest.param(record(resolution_kind={"abstention": None}), id="kind-as-map"),
    pytest.param(record(resolution_kind={Raw(b"\x04"): None}), id="kind-by-index"),
    pytest.param(record(evidence_class={Raw(b"\xc4\x05claim"): {}}), id="class-bin-key"),
    pytest.param(record(question={"assemble": None}), id="question-as-map"),
    pytest.param(dict(reversed(list(record().items()))), id="keys-reversed"),
    pytest.param(list(record().values()), id="record-sequence"),
    pytest.param(record(inputs=list(inputs().values())), id="inputs-sequence"),
    pytest.param(record(inputs=inputs(templates=[], topology=None)), id="inputs-defaults-spelled"),
    pytest.param(record(inputs=inputs(policy=list(policy().values()))), id="policy-sequence"),
    pytest.param(record(inputs=inputs(policy=policy(statistical=None, topology=None))), id="policy-nil-optionals"),
    pytest.param(record(inputs=inputs(policy=policy(unknown_cost={Raw(b"\x00"): None}))), id="unknown-cost-index"),
    pytest.param(record(trace_fidelity=["truncated", ["step-3"]]), id="fidelity-sequence"),
    pytest.param(record(inputs=inputs(request={
        "tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
        "policy": {"policy": "default", "component": DEP}})), id="default-policy-ignores-component"),
]


@pytest.mark.parametrize("rec", SAME_AS_PLAIN)
def test_spellings_of_the_same_record(rec):
    assert body(rec) == body(record())


def test_pinned_policy_reference_is_written_tag_first():
    pinned = {"policy": "pinned", "component": DEP}
    rec = record(inputs=inputs(request={"tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
                                        "policy": {"component": DEP, "policy": 1}}))
    out = body(rec)
    assert _canonical_request_body(as_frame(out)) == out
    assert out == body(record(inputs=inputs(request={"tenant_id": "t1", "requirements": {},
                                                     "candidates": {"kinds": []}, "policy": pinned})))
    assert b"\x82\xa6policy\xa6pinned\xa9component" in out


RECORD_NAMES = ("`schema_version`, `record_id`, `tenant_id`, `caller_principal`, `created_at_ms`, `question`, "
                "`candidate_source`, `inputs`, `inputs_digest`, `resolution_kind`, `evidence_class`, "
                "`derivation_class`, `trace_fidelity`, `premises`, `eliminated`, `derivations`, `outcome`, "
                "`why_not`, `record_digest`")


@pytest.mark.parametrize(
    ("rec", "message"),
    [
        (record(record_digest=DROP), "missing field `record_digest`"),
        (record(schema_version=DROP, record_digest=DROP), "missing field `schema_version`"),
        (record(outcome=DROP), "missing field `outcome`"),
        (record(why_not=DROP), "missing field `why_not`"),
        (record(note=1), "unknown field `note`, expected one of " + RECORD_NAMES),
        (record(schema_version=65536), "invalid value: integer `65536`, expected u16"),
        (record(resolution_kind=3), "invalid type: integer `3`, expected string or map"),
        (record(resolution_kind="Statistical"),
         "unknown variant `Statistical`, expected one of `constraint`, `entailment`, `optimization`, "
         "`statistical`, `abstention`"),
        (record(question="decide"), "unknown variant `decide`, expected `assemble`"),
        (record(derivation_class="claim"), "unknown variant `claim`, expected `proof`"),
        (record(evidence_class={"proof": 1}), "invalid type: integer `1`, expected unit"),
        (record(premises=[None] * 1025), "collection exceeds 1024 items"),
        (record(derivations=[None] * 33), "collection exceeds 32 items"),
        (record(eliminated=[None] * 65), "collection exceeds 64 items"),
        (record(premises=None), "invalid type: unit value, expected an array containing at most 1024 items"),
        (list(record().values())[:18], "invalid length 18, expected struct DecisionRecord with 19 elements"),
        ([*record().values(), None], "invalid length 20, expected 19 elements in sequence"),
        (record(inputs=inputs(solver=DROP)), "missing field `solver`"),
        (record(inputs=inputs(x=1), record_digest=5),
         "unknown field `x`, expected one of `request`, `candidates`, `ontology_digest`, `policy`, "
         "`policy_digest`, `catalog_digest`, `solver`, `templates`, `topology`"),
        (record(inputs=inputs(policy=policy(max_slots=256))), "invalid value: integer `256`, expected u8"),
        (record(inputs=inputs(policy=policy(accepted_gap="0012"))), "not a canonical decimal i128: 0012"),
        (record(inputs=inputs(policy=policy(accepted_gap="+5"))), "not a canonical decimal i128: +5"),
        (record(inputs=inputs(policy=policy(accepted_gap="-0"))), "not a canonical decimal i128: -0"),
        (record(inputs=inputs(policy=policy(accepted_gap=""))), "not a canonical decimal i128: "),
        (record(inputs=inputs(policy=policy(a2a_requires_observation=1))),
         "invalid type: integer `1`, expected a boolean"),
        (record(inputs=inputs(policy=policy(cold_start=DROP))), "missing field `cold_start`"),
        (record(inputs=inputs(policy=list(policy().values())[:10])),
         "invalid length 10, expected struct DecisionPolicy with 13 elements"),
        (record(inputs=inputs(request={"tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
                                       "policy": {"policy": "pinned"}})), "missing field `component`"),
        (record(inputs=inputs(request={"tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
                                       "policy": {"policy": "Default"}})),
         "unknown variant `Default`, expected `default` or `pinned`"),
    ],
)
def test_record_refusals(rec, message):
    assert error(rec) == message


LEVELS = ["uncovered", "components", "declared_cost", "declared_p95_latency"]


@settings(max_examples=60, deadline=None)
@given(
    version=st.integers(0, 2**16 - 1),
    gap=st.integers(-(2**127), 2**127 - 1),
    limits=st.lists(st.integers(0, 255), min_size=4, max_size=4),
    levels=st.lists(st.sampled_from(LEVELS), max_size=8),
    weights=st.lists(st.tuples(st.sampled_from(LEVELS), st.integers(0, 2**64 - 1)), max_size=8),
    weighted=st.booleans(),
    cost=st.sampled_from(["exclude_when_strict", "rank_below_known"]),
    kind=st.sampled_from(["constraint", "entailment", "optimization", "statistical", "abstention"]),
    dropped=st.none() | st.lists(st.text(max_size=8), max_size=16),
)
def test_policy_and_record_fixed_point(version, gap, limits, levels, weights, weighted, cost, kind, dropped):
    objective = ({"order": "weighted", "weights": [{"level": lv, "weight": w} for lv, w in weights]}
                 if weighted else {"order": "lexicographic", "levels": levels})
    pol = policy(schema_version=version, accepted_gap=str(gap), objective=objective, unknown_cost=cost,
                 max_templates=limits[0], max_slots=limits[1], max_nogood_rounds=limits[2],
                 max_why_not_per_slot=limits[3])
    fidelity = {"fidelity": "full_step"} if dropped is None else {"fidelity": "truncated", "dropped": dropped}
    out = body(record(inputs=inputs(policy=pol), resolution_kind=kind, trace_fidelity=fidelity))
    assert _canonical_request_body(as_frame(out)) == out
    # the positional spelling of the policy gives the same body
    assert body(record(inputs=inputs(policy=list(pol.values())), resolution_kind=kind,
                       trace_fidelity=fidelity)) == out
