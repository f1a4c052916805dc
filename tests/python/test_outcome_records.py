"""What a delegated run left behind, as a committed work item's result carries it.

The outcome extension of `CommitWorkItemResult` holds the run's outcome bundle (with its artifact
references), its receipt nodes (empty when the key is left out) and its final run event. Artifact
references are descriptive: their texts and sizes are carried as given. The tests check the
documented bytes, the reading rules of both records, and that canonical bodies read back to
themselves.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, bin8, fixint, fixstr, u64, value_body as body, value_canonical as canonical,
    value_error as error,
)
from request_strategies import record

SETTINGS = settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])

COMMIT = {"tenant": "t", "work_item_id": "i", "worker_id": "w", "lease_epoch": 1, "fencing_token": 2,
          "idempotency_key": "k", "outcome": "succeeded", "result_ref": None, "outcome_extension": None,
          "error_ref": None, "retryable": False, "now_ms": 9}
BUNDLE = {"schema_version": 1, "delegation_id": "d", "delegator_id": "p", "selected_agent_id": "a",
          "executor_lease_actor": "x", "outcome": "o", "work_item_id": "i", "fence_token": 3, "run_id": "r",
          "artifacts": [], "trace_ref": "tr", "tool_call_refs": [], "outcome_ref": "or",
          "capability_digest": "c", "catalog_digest": "g", "policy_digest": "pd", "model_digest": "md",
          "event_sequence": 4, "completeness": "complete", "missing_refs": [], "outbox_id": "ob",
          "langfuse_observation_refs": []}
EVENT = {"schema_version": 1, "delegation_id": "d", "delegator_id": "p", "selected_agent_id": "a",
         "executor_lease_actor": "x", "outcome": "o", "work_item_id": "i", "run_id": "r", "fence_token": 3,
         "outbox_id": "ob", "capability_digest": "c", "catalog_digest": "g", "policy_digest": "pd",
         "model_digest": "md", "event_sequence": 4, "completeness": "degraded", "missing_refs": [],
         "kind": "k", "payload_digest": "pg", "timestamp_ms": 5, "cursor_token": "ct", "carrier_digest": "cd"}
EXTENSION = {"outcome_bundle": BUNDLE, "receipt_nodes": [], "run_event": EVENT}
ARTIFACT = {"artifact_ref": "blob://r/1", "digest": "d", "kind": "log", "size_bytes": 256,
            "classification": "internal"}
ARTIFACT_KEYS = "one of `artifact_ref`, `digest`, `kind`, `size_bytes`, `classification`"


def commit(extension=None, **bundle):
    """The commit params with an extension (EXTENSION when none is given) whose bundle takes `bundle`."""
    extension = EXTENSION if extension is None else extension
    if bundle:
        extension = dict(extension)
        extension["outcome_bundle"] = {**extension["outcome_bundle"], **bundle}
    return {**COMMIT, "outcome_extension": extension}


# --- documented bodies -----------------------------------------------------------------------

def test_an_artifact_is_written_as_a_five_entry_map_in_declaration_order():
    reordered = {k: ARTIFACT[k] for k in ("kind", "size_bytes", "digest", "classification", "artifact_ref")}
    out = body("CommitWorkItemResult", commit(artifacts=[reordered]))
    assert out == canonical("CommitWorkItemResult", commit(artifacts=[ARTIFACT]))
    assert (fixstr("artifacts") + b"\x91\x85" + fixstr("artifact_ref") + fixstr("blob://r/1") + fixstr("digest")
            + fixstr("d") + fixstr("kind") + fixstr("log") + fixstr("size_bytes") + b"\xcd\x01\x00"
            + fixstr("classification") + fixstr("internal")) in out


@pytest.mark.parametrize(("given", "written"), [
    pytest.param(commit(artifacts=[list(ARTIFACT.values())]), commit(artifacts=[ARTIFACT]), id="artifact-sequence"),
    pytest.param(commit(artifacts=[{Raw(fixint(k)): v for k, v in enumerate(ARTIFACT.values())}]),
                 commit(artifacts=[ARTIFACT]), id="artifact-by-index"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "digest": "NOT-HEX", "kind": ""}]),
                 commit(artifacts=[{**ARTIFACT, "digest": "NOT-HEX", "kind": ""}]), id="digest-any-text"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "size_bytes": 0}, {**ARTIFACT, "size_bytes": Raw(u64(2**64 - 1))}]),
                 commit(artifacts=[{**ARTIFACT, "size_bytes": 0}, {**ARTIFACT, "size_bytes": 2**64 - 1}]),
                 id="size-bounds"),
    pytest.param(commit({"outcome_bundle": BUNDLE, "run_event": EVENT}), commit(), id="receipt-nodes-absent"),
    pytest.param(commit([BUNDLE, [], EVENT]), commit(), id="extension-sequence"),
])
def test_canonical_forms(given, written):
    assert body("CommitWorkItemResult", given) == canonical("CommitWorkItemResult", written)


def test_absent_receipt_nodes_are_written_as_an_empty_array():
    out = body("CommitWorkItemResult", commit({"run_event": EVENT, "outcome_bundle": BUNDLE}))
    assert fixstr("receipt_nodes") + b"\x90" + fixstr("run_event") in out


def test_the_largest_size_is_written_in_nine_bytes():
    out = body("CommitWorkItemResult", commit(artifacts=[{**ARTIFACT, "size_bytes": 2**64 - 1}]))
    assert fixstr("size_bytes") + b"\xcf" + b"\xff" * 8 in out


# --- refusals --------------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "message"), [
    pytest.param(commit(artifacts={}), "invalid type: map, expected a sequence", id="artifacts-map"),
    pytest.param(commit(artifacts=None), "invalid type: unit value, expected a sequence", id="artifacts-nil"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "size_bytes": -1}]), "invalid value: integer `-1`, expected u64",
                 id="size-negative"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "size_bytes": 1.5}]),
                 "invalid type: floating point `1.5`, expected u64", id="size-float"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "sha256": "x"}]), f"unknown field `sha256`, expected {ARTIFACT_KEYS}",
                 id="artifact-sha256"),
    pytest.param(commit(artifacts=[{k: v for k, v in ARTIFACT.items() if k not in ("digest", "kind")}]),
                 "missing field `digest`", id="artifact-digest-and-kind-missing"),
    pytest.param(commit(artifacts=[list(ARTIFACT.values())[:4]]),
                 "invalid length 4, expected struct OutcomeArtifactRef with 5 elements", id="artifact-four"),
    pytest.param(commit(artifacts=[[*ARTIFACT.values(), None]]), "invalid length 6, expected 5 elements in sequence",
                 id="artifact-six"),
    pytest.param(commit(artifacts=[{Raw(fixint(5)): None}]),
                 "invalid value: integer `5`, expected field index 0 <= i < 5", id="artifact-index-5"),
    pytest.param(commit(artifacts=[{**ARTIFACT, "kind": Raw(bin8(b"\xff"))}]),
                 "invalid value: byte array, expected a string", id="kind-invalid-utf8"),
    pytest.param(commit(artifacts=[ARTIFACT, {**ARTIFACT, "classification": 7}, {"x": 1}]),
                 "invalid type: integer `7`, expected a string", id="second-of-three"),
    pytest.param(commit(artifacts=["blob://r/1"]),
                 'invalid type: string "blob://r/1", expected struct OutcomeArtifactRef', id="artifact-text"),
    pytest.param(commit({**EXTENSION, "receipt_nodes": None}), "invalid type: unit value, expected a sequence",
                 id="receipt-nodes-nil"),
    pytest.param(commit({**EXTENSION, "receipt_nodes": {}}), "invalid type: map, expected a sequence",
                 id="receipt-nodes-map"),
    pytest.param(commit([BUNDLE, []]), "invalid length 2, expected struct TerminalOutcomeExtension with 3 elements",
                 id="extension-two"),
    pytest.param(commit([]), "invalid length 0, expected struct TerminalOutcomeExtension with 3 elements",
                 id="extension-empty"),
    pytest.param(commit([BUNDLE, [], EVENT, None]), "invalid length 4, expected 3 elements in sequence",
                 id="extension-four"),
    pytest.param(commit({"receipt_nodes": []}), "missing field `outcome_bundle`", id="extension-bundle-and-event"),
    pytest.param(commit({**EXTENSION, "nodes": []}),
                 "unknown field `nodes`, expected one of `outcome_bundle`, `receipt_nodes`, `run_event`",
                 id="extension-unknown-key"),
    pytest.param(commit({Raw(fixint(3)): None}), "invalid value: integer `3`, expected field index 0 <= i < 3",
                 id="extension-index-3"),
    pytest.param(commit({**EXTENSION, Raw(fixint(2)): EVENT}), "duplicate field `run_event`",
                 id="extension-event-twice"),
    pytest.param({**COMMIT, "outcome_extension": 1.5},
                 "invalid type: floating point `1.5`, expected struct TerminalOutcomeExtension",
                 id="extension-float"),
])
def test_refusals(given, message):
    assert error("CommitWorkItemResult", given) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=8)
artifacts = st.lists(st.tuples(texts, texts, texts, st.integers(0, 2**64 - 1), texts).flatmap(
    lambda v: record(list(ARTIFACT), list(v))), max_size=3)


@SETTINGS
@given(artifacts, st.booleans())
def test_artifacts_read_back_in_declaration_order(given_artifacts, as_sequence):
    extension = [BUNDLE | {"artifacts": given_artifacts}, [], EVENT] if as_sequence else \
        {"outcome_bundle": BUNDLE | {"artifacts": given_artifacts}, "run_event": EVENT}
    out = body("CommitWorkItemResult", {**COMMIT, "outcome_extension": extension})
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False)["params"]["outcome_extension"]
    assert list(written) == ["outcome_bundle", "receipt_nodes", "run_event"]
    for got, sent in zip(written["outcome_bundle"]["artifacts"], given_artifacts, strict=True):
        assert list(got) == list(ARTIFACT)
        assert list(got.values()) == (sent if isinstance(sent, list) else [sent[k] for k in ARTIFACT])
