"""Declared options inside `Decide` requests, read from hand-spelled frames.

A decide request may declare its candidates inline: each option names itself, carries up to 16
classification labels, 32 named q32 numbers and 8 named texts, and the request up to 64 options.
The lists are empty when missing but never nil; every list bound is judged on the length before any
item is read; numbers are carried as the signed integers given, texts have no form rule.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import REQUEST_CONTEXT, Raw, as_frame, value_body, value_error

DECIDE = "Decide"
DEP = {"component_id": "c", "kind": "feature_schema", "definition_digest": "d"}
QUESTION = {"question_id": "q", "kind": "rank", "safety": "ordinary"}


def decide(options) -> dict:
    return {"request": {"tenant_id": "t", "question": QUESTION,
                        "candidates": {"source": "declared", "options": options},
                        "feature_schema": DEP, "policy": {"policy": "default"}}}


def options_of(out: bytes) -> list:
    return msgpack.unpackb(out, raw=False)["params"]["request"]["candidates"]["options"]


def option(option_id="o", classification=(), numbers=(), texts=()) -> dict:
    return {"option_id": option_id, "classification": list(classification), "numbers": list(numbers),
            "texts": list(texts)}


# --- written forms ---------------------------------------------------------------------------------

def test_option_written_byte_for_byte():
    out = value_body(DECIDE, decide([{"texts": [["k", "v"]], "numbers": [["k", -1]], "option_id": "o"}]))
    assert (b"\xa7options\x91\x84\xa9option_id\xa1o\xaeclassification\x90\xa7numbers\x91"
            b"\x82\xa3key\xa1k\xa3q32\xff\xa5texts\x91\x82\xa3key\xa1k\xa4text\xa1v") in out
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize("given, written", [
    (["o"], option()),
    ({"option_id": "o"}, option()),
    (["o", ["a", "a"]], option(classification=["a", "a"])),
    (["o", [], [{"q32": 1 << 32, "key": "one"}, ["one", -(1 << 63)]]],
     option(numbers=[{"key": "one", "q32": 1 << 32}, {"key": "one", "q32": -(1 << 63)}])),
    ({"option_id": "o", "texts": [{"text": "", "key": ""}]}, option(texts=[{"key": "", "text": ""}])),
    ({Raw(b"\x00"): "o", Raw(b"\x03"): [[b"k", "v"]]}, option(texts=[{"key": "k", "text": "v"}])),
])
def test_option_forms(given, written):
    assert options_of(value_body(DECIDE, decide([given]))) == [written]


def test_one_is_written_in_eight_bytes():
    out = value_body(DECIDE, decide([["o", [], [["k", 1 << 32]]]]))
    assert b"\xa3q32\xcf\x00\x00\x00\x01\x00\x00\x00\x00" in out


# --- refusals --------------------------------------------------------------------------------------

@pytest.mark.parametrize("options, message", [
    ([{"option_id": "o", "numbers": None}], "invalid type: unit value, expected an array containing at most 32 items"),
    ([{"option_id": "o", "classification": [None] * 17}], "collection exceeds 16 items"),
    ([{"option_id": "o", "numbers": [None] * 33}], "collection exceeds 32 items"),
    ([{"option_id": "o", "texts": [None] * 9}], "collection exceeds 8 items"),
    ([None] * 65, "collection exceeds 64 items"),
    ([[]], "invalid length 0, expected struct DeclaredOption with 4 elements"),
    ([{"option_id": "o", "texts": [{"key": "k", "text": "v", "note": "n"}]}],
     "unknown field `note`, expected `key` or `text`"),
    ([{"option_id": "o", "numbers": [["k", 1 << 63]]}], "invalid value: integer `9223372036854775808`, expected i64"),
    ([{"option_id": "o", "numbers": [["k"]]}], "invalid length 1, expected struct DeclaredNumber with 2 elements"),
    ([{"classification": []}], "missing field `option_id`"),
])
def test_option_refusals(options, message):
    assert value_error(DECIDE, decide(options)) == message


def test_sixty_four_options_read():
    assert len(options_of(value_body(DECIDE, decide([["o"]] * 64)))) == 64


# --- fixed point -----------------------------------------------------------------------------------

texts = st.text(max_size=6)
declared = st.fixed_dictionaries({
    "option_id": texts,
    "classification": st.lists(texts, max_size=16),
    "numbers": st.lists(st.fixed_dictionaries({"key": texts, "q32": st.integers(-(1 << 63), (1 << 63) - 1)}),
                        max_size=32),
    "texts": st.lists(st.fixed_dictionaries({"key": texts, "text": texts}), max_size=8),
})


@settings(max_examples=60, deadline=None)
@given(st.lists(declared, max_size=4))
def test_canonical_output_is_a_fixed_point(options):
    out = value_body(DECIDE, decide(options))
    assert options_of(out) == options
    assert _canonical_request_body(as_frame(out)) == out


# --- decision inputs inside a committed decision record -------------------------------------------

COMMIT = "DecisionCommit"
CONTEXT = {**REQUEST_CONTEXT, "attempt_nonce": "ab" * 32, "expected_revision": None, "trace_id": None}
CONSTRAINTS = {"max_components": None, "context_budget_tokens": None, "cost_budget": None,
               "max_p95_latency_ms": None, "require_tools": False, "require_structured_output": False,
               "modalities_in": [], "modalities_out": []}
REQUIREMENTS = {"tasks": [], "capabilities": [], "task_mappings": [], "unmapped_task_digests": [],
                "constraints": CONSTRAINTS, "pins": [], "denies": []}
ASSEMBLY = {"tenant_id": "t", "requirements": REQUIREMENTS,
            "candidates": {"kinds": [], "classification_under": None}, "templates": [],
            "policy": {"policy": "default"}, "solver": None}
CANDIDATE = {"component_id": "c", "kind": "tool", "entry_revision": 7, "definition_digest": "d",
             "lifecycle": "published", "classification": [], "required_capabilities": [],
             "declared_capabilities": [], "requires": [], "facts": {"facts": "toolset", "transport": "mcp"},
             "fact_premises": []}
POLICY = {"schema_version": 1, "objective": {"order": "lexicographic", "levels": ["uncovered"]},
          "unknown_cost": "rank_below_known", "accepted_gap": "0", "node_budget": 100, "max_templates": 1,
          "max_slots": 2, "max_nogood_rounds": 3, "max_why_not_per_slot": 4, "a2a_requires_observation": False,
          "cold_start": {"mode": "deterministic_only"}, "statistical": None}
SOLVER = {"algorithm": "depth_first_dual_ascent", "node_budget": 100}
INPUTS = {"request": ASSEMBLY, "candidates": [CANDIDATE], "ontology_digest": "abc", "policy": POLICY,
          "policy_digest": "p", "catalog_digest": "c", "solver": SOLVER, "templates": []}
TOPOLOGY = {"schema_digest": "x", "admissions": [], "verify_required_by": ["v"], "headroom": []}


def commit(inputs) -> dict:
    record = {"schema_version": 1, "record_id": "r", "tenant_id": "t", "caller_principal": "svc",
              "created_at_ms": 5, "question": "assemble",
              "candidate_source": {"source": "declared", "options_digest": "od"}, "inputs": inputs,
              "inputs_digest": "id", "resolution_kind": "abstention", "evidence_class": "claim",
              "derivation_class": "proof", "trace_fidelity": {"fidelity": "full_step"}, "premises": [],
              "eliminated": [], "derivations": [],
              "outcome": {"outcome": "abstained", "reasons": [{"reason": "insufficient_confidence"}]},
              "why_not": [], "record_digest": "rd"}
    return {"request": {"context": CONTEXT, "record": record, "expected_catalog_digest": "c"}}


def inputs_of(out: bytes) -> dict:
    return msgpack.unpackb(out, raw=False)["params"]["request"]["record"]["inputs"]


def without(mapping: dict, *keys: str) -> dict:
    return {k: v for k, v in mapping.items() if k not in keys}


@pytest.mark.parametrize("given, written", [
    (without(INPUTS, "templates"), INPUTS),
    (dict(INPUTS, topology=None), INPUTS),
    (list(INPUTS.values())[:7], INPUTS),
    (dict(INPUTS, solver=["depth_first_dual_ascent", 100]), INPUTS),
    (dict(INPUTS, topology=TOPOLOGY), dict(INPUTS, topology=TOPOLOGY)),
    ({Raw(bytes([k])): v for k, v in enumerate(INPUTS.values())}, INPUTS),
])
def test_inputs_forms(given, written):
    out = value_body(COMMIT, commit(given))
    assert inputs_of(out) == written
    assert _canonical_request_body(as_frame(out)) == out


def test_inputs_without_topology_have_eight_entries():
    out = value_body(COMMIT, commit(INPUTS))
    assert b"\xa6inputs\x88\xa7request" in out
    assert b"\xa6solver\x82\xa9algorithm\xb7depth_first_dual_ascent\xabnode_budget\x64\xa9templates\x90" in out


@pytest.mark.parametrize("inputs, message", [
    (without(INPUTS, "policy", "solver"), "missing field `policy`"),
    (dict(INPUTS, extra=1), "unknown field `extra`, expected one of `request`, `candidates`, `ontology_digest`, "
                            "`policy`, `policy_digest`, `catalog_digest`, `solver`, `templates`, `topology`"),
    (dict(INPUTS, candidates=[None] * 65), "collection exceeds 64 items"),
    (dict(INPUTS, templates=[None] * 9), "collection exceeds 8 items"),
    (list(INPUTS.values())[:6], "invalid length 6, expected struct DecisionInputs with 9 elements"),
    (list(INPUTS.values()) + [None, None], "invalid length 10, expected 9 elements in sequence"),
    ({**INPUTS, Raw(b"\x09"): None}, "invalid value: integer `9`, expected field index 0 <= i < 9"),
])
def test_inputs_refusals(inputs, message):
    assert value_error(COMMIT, commit(inputs)) == message
