"""Statistical records inside request frames: the question of a `Decide` request and the
statistical decision record of a `DecisionLog` commit.

A statistical question is a map or the sequence of its three values (identifier, kind, safety);
kind and safety are unit enumerations read from their name, or from a one-entry map whose key is
the name or the index and whose value is nil or an empty map. The question is written back as a
map of three entries, kind and safety as their names. The tests check the worked bytes, the
accepted spellings and the refusals, and that every canonical body is a fixed point.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, value_body, value_error

KINDS = ("route", "rank", "classify", "resolve_entity", "schema_mapping", "template_choice",
         "retrieval_plan", "ingestion_lane", "enrichment_schedule", "pre_tool_risk",
         "connector_event_triage", "connector_tool_choice", "connector_write_back", "tool_subset",
         "harness_config")
SAFETIES = ("ordinary", "security", "policy", "write_back", "irreversible")

DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}


def decide(question) -> dict:
    return {"request": {"tenant_id": "t", "question": question, "candidates": {"source": "declared", "options": []},
                        "feature_schema": DEP, "policy": {"policy": "default"}}}


def question_of(out: bytes):
    return msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]["question"]


def written_question(out: bytes) -> bytes:
    """The question's bytes as written: from its key to the key after it."""
    start = out.index(b"\xa8question") + len(b"\xa8question")
    return out[start:out.index(b"\xaacandidates")]


def test_worked_bytes():
    out = value_body("Decide", decide({"question_id": "q", "kind": "connector_event_triage", "safety": "write_back"}))
    assert written_question(out) == (b"\x83\xabquestion_id\xa1q\xa4kind\xb6connector_event_triage"
                                     b"\xa6safety\xaawrite_back")
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize("given_question", [
    {"safety": "policy", "question_id": "x", "kind": "rank"},
    ["x", "rank", "policy"],
    {"question_id": "x", "kind": {"rank": None}, "safety": "policy"},
    {"question_id": "x", "kind": {"rank": {}}, "safety": "policy"},
    {"question_id": "x", "kind": {1: None}, "safety": {2: None}},
    {0: "x", 1: "rank", 2: "policy"},
    {b"question_id": "x", b"kind": "rank", "safety": {b"policy": None}},
])
def test_spellings_of_one_question(given_question):
    out = value_body("Decide", decide(given_question))
    assert written_question(out) == b"\x83\xabquestion_id\xa1x\xa4kind\xa4rank\xa6safety\xa6policy"


FIFTEEN = "one of " + ", ".join(f"`{k}`" for k in KINDS)


@pytest.mark.parametrize(("given_question", "message"), [
    ({"question_id": "x", "kind": {"rank": 1}, "safety": "policy"}, "invalid type: integer `1`, expected unit"),
    ({"question_id": "x", "kind": {15: None}, "safety": "policy"},
     "invalid value: integer `15`, expected variant index 0 <= i < 15"),
    ({"question_id": "x", "kind": 1, "safety": "policy"}, "invalid type: integer `1`, expected string or map"),
    ({"question_id": "x", "kind": b"rank", "safety": "policy"}, "invalid type: byte array, expected string or map"),
    ({"question_id": "x", "kind": {}, "safety": "policy"}, "invalid value: map, expected map with a single key"),
    ({"question_id": "x", "kind": "Route", "safety": "policy"}, f"unknown variant `Route`, expected {FIFTEEN}"),
    ({"question_id": "x", "kind": "rank", "safety": {5: None}},
     "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ({"question_id": "x", "kind": "rank", "safety": "policy", "extra": 1},
     "unknown field `extra`, expected one of `question_id`, `kind`, `safety`"),
    ({"question_id": "x"}, "missing field `kind`"),
    ({"question_id": "x", "question_id ": "y"}, "unknown field `question_id `, expected one of `question_id`, "
                                                 "`kind`, `safety`"),
    ({"question_id": "x", 3: "rank"}, "invalid value: integer `3`, expected field index 0 <= i < 3"),
    (["x", "route"], "invalid length 2, expected struct StatisticalQuestion with 3 elements"),
    (["x", "route", "ordinary", None], "invalid length 4, expected 3 elements in sequence"),
])
def test_refusals(given_question, message):
    assert message in value_error("Decide", decide(given_question))


@settings(max_examples=60, deadline=None)
@given(question_id=st.text(max_size=12), kind=st.integers(0, 14), safety=st.integers(0, 4),
       as_index=st.booleans(), as_sequence=st.booleans())
def test_canonical_body_is_a_fixed_point(question_id, kind, safety, as_index, as_sequence):
    k = {kind: None} if as_index else KINDS[kind]
    s = {SAFETIES[safety]: {}} if as_index else SAFETIES[safety]
    question = [question_id, k, s] if as_sequence else {"safety": s, "kind": k, "question_id": question_id}
    out = value_body("Decide", decide(question))
    assert question_of(out) == {"question_id": question_id, "kind": KINDS[kind], "safety": SAFETIES[safety]}
    assert _canonical_request_body(as_frame(out)) == out


# --- the statistical decision record inside a DecisionLog commit ------------------------------

UR = {"numerator": 1, "denominator": 20}
INPUTS = {"feature_schema": DEP, "head": None, "policy": {"policy": "default"}, "policy_digest": "pd",
          "params": [], "classification_rules": None,
          "feature_matrix": {"matrix": "blob", "sha256": "h", "length": 4, "rows": 2, "columns": 2},
          "shortlist": {"ann_recall_mode": None, "now_ms": 7, "embedder_model_digest": None},
          "exploration": None}
REQUIRED = {"schema_version": 1, "record_id": "r", "tenant_id": "t", "caller_principal": "p", "created_at_ms": 1024,
            "question": {"question_id": "q", "kind": "route", "safety": "ordinary"},
            "candidate_source": {"source": "declared", "options_digest": "o"},
            "inputs": INPUTS, "inputs_digest": "i", "resolution_kind": "statistical",
            "evidence_class": "observation", "trace_fidelity": {"fidelity": "full_step"}, "premises": [],
            "outcome": {"outcome": "explored", "option_id": "a", "propensity": UR},
            "synthetic_evidence": False, "record_digest": "d"}


def written_record(**values) -> dict:
    record = dict(REQUIRED)
    del record["synthetic_evidence"], record["record_digest"]
    record.update({"calibration": None, "explanation": None, "audit": None, "logging_propensities": [],
                   "nl_binding": None})
    record.update(values)
    record["synthetic_evidence"] = False
    record["record_digest"] = "d"
    return record


def commit(record) -> dict:
    return {"op": {"op": "commit", "record": record, "evaluator": None}}


def record_of(out: bytes) -> dict:
    return msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]["record"]


def test_commit_of_the_required_fields():
    out = value_body("DecisionLog", commit(REQUIRED))
    assert record_of(out) == written_record()
    start = out.index(b"\xa6record") + len(b"\xa6record")
    assert out[start:start + 3] == b"\xde\x00\x15"
    assert out.endswith(b"\xb4logging_propensities\x90\xaanl_binding\xc0\xb2synthetic_evidence\xc2"
                        b"\xadrecord_digest\xa1d\xa9evaluator\xc0")
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize(("changes", "message"), [
    ({"synthetic_evidence": 1}, "invalid type: integer `1`, expected a boolean"),
    ({"belief": None}, "invalid type: unit value, expected an array containing at most 8 items"),
    ({"logging_propensities": [{"numerator": 3, "denominator": 2}]}, "unit rational numerator exceeds its denominator"),
    ({"premises": [None] * 1025}, "collection exceeds 1024 items"),
    ({"extra": 1}, "unknown field `extra`"),
])
def test_commit_refusals(changes, message):
    record = dict(REQUIRED)
    record.update(changes)
    assert message in value_error("DecisionLog", commit(record))


@settings(max_examples=40, deadline=None)
@given(propensities=st.lists(st.tuples(st.integers(0, 10), st.integers(10, 10**12)), max_size=4),
       belief=st.lists(st.tuples(st.integers(0, 2**64 - 1), st.lists(st.integers(-2**63, 2**63 - 1), max_size=3)),
                       max_size=3),
       synthetic=st.booleans(), reverse=st.booleans())
def test_commit_is_a_fixed_point(propensities, belief, synthetic, reverse):
    record = dict(REQUIRED, synthetic_evidence=synthetic,
                  logging_propensities=[{"numerator": n, "denominator": d} for n, d in propensities],
                  belief=[{"as_of_ms": t, "probabilities": [{"scale": "q32", "value": v} for v in vs]}
                          for t, vs in belief])
    if reverse:
        record = dict(reversed(list(record.items())))
    out = value_body("DecisionLog", commit(record))
    got = record_of(out)
    assert ("belief" in got) == bool(belief)
    assert got["synthetic_evidence"] is synthetic
    assert _canonical_request_body(as_frame(out)) == out
