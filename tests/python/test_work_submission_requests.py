"""Canonical bodies of work-item submission, the work-item lookups and the expiry sweep.

`SubmitWorkItem` carries one submission record under `request`, `SubmitWorkItems` a batch of them
with its own context and an optional enrichment budget that is left out of the body when none.
`GetWorkItem` and `GetWorkItemOutcome` name a tenant and an item; `SweepExpired` carries the
caller's clock. The tests check the written forms, the refusals with their texts, the shared rule
of flat params, and that every canonical body reads back to itself.
"""

from __future__ import annotations

import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    METHOD_INDEX, bin8, fixint, text, u8, params_body as body, params_error as error,
)
from params_family import Family, FamilyRules, Operation, req, typed_params, written_params


def pack(value) -> bytes:
    return msgpack.packb(value, use_bin_type=True)


CONTEXT = {
    "schema_version": "2", "request_id": "r1", "subject_id": "s", "tenant_id": "t1", "agent_id": "a",
    "scopes": ["write"], "audience": "aud", "authentication_method": "mutual_tls", "policy_version": "pv",
    "graph": "g", "placement_epoch": None, "trace_id": "tr", "issued_at_ms": 1, "expires_at_ms": 2,
}


def submission(**changes) -> dict:
    record = {
        "schema_version": "1", "context": CONTEXT, "work_item_id": "w1", "idempotency_key": "k",
        "command_digest": "cd", "kind": "build", "priority": 3, "depends_on": ["w0"], "input_ref": "in",
        "policy_digest": "pd", "catalog_digest": "cat", "model_digest": "md", "max_attempts": 2,
        "deadline_unix": 1.5, "metadata": {"a": 1}, "provenance_refs": [], "max_tenant_in_flight": 9,
    }
    record.update(changes)
    return record


def canonical_submission(**changes) -> bytes:
    """The record as the canonical body writes it: all seventeen entries under a 16-bit header."""
    record = submission(**changes)
    out = b"\xde\x00\x11"
    for key, value in record.items():
        if key == "deadline_unix" and value is not None:
            out += pack(key) + b"\xcb" + struct.pack(">d", float(value))
        else:
            out += pack(key) + pack(value)
    return out


def submit_body(record: bytes) -> bytes:
    return pack({"method": "SubmitWorkItem", "params": {}})[:-1] + b"\x81" + pack("request") + record


# --- one submission --------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "written"), [
    pytest.param(submission(), canonical_submission(), id="full"),
    pytest.param(submission(work_item_id=None, deadline_unix=None),
                 canonical_submission(work_item_id=None, deadline_unix=None), id="nil-optionals"),
    pytest.param({k: v for k, v in submission().items() if k not in ("work_item_id", "deadline_unix")},
                 canonical_submission(work_item_id=None, deadline_unix=None), id="absent-optionals"),
    pytest.param(submission(deadline_unix=7), canonical_submission(deadline_unix=7.0), id="integer-deadline"),
    pytest.param(submission(priority=-5), canonical_submission(priority=-5), id="negative-priority"),
    pytest.param(submission(metadata={}), canonical_submission(metadata={}), id="empty-metadata"),
    pytest.param(submission(metadata={"z": float("nan"), "n": {"b": [1.5, True], "a": None}}),
                 canonical_submission(metadata={"n": {"a": None, "b": [1.5, True]}, "z": None}),
                 id="metadata-nested-and-non-finite"),
    pytest.param(submission(kind="", command_digest="not hex!", depends_on=["x"] * 40),
                 canonical_submission(kind="", command_digest="not hex!", depends_on=["x"] * 40),
                 id="opaque-texts"),
])
def test_submission_written_form(given, written):
    assert body("SubmitWorkItem", pack({"request": given})) == submit_body(written)


def test_submission_sequence_form_and_repeated_metadata_keys():
    metadata = b"\x83" + pack("b") + b"\x01" + pack("a") + b"\x02" + pack("b") + b"\x03"
    record = submission()
    values = b"".join(metadata if k == "metadata" else pack(v) for k, v in record.items())
    written = canonical_submission(metadata={"a": 2, "b": 3})
    assert body("SubmitWorkItem", b"\x81" + pack("request") + b"\xdc\x00\x11" + values) == submit_body(written)


NAMES = ("one of `schema_version`, `context`, `work_item_id`, `idempotency_key`, `command_digest`, `kind`, "
         "`priority`, `depends_on`, `input_ref`, `policy_digest`, `catalog_digest`, `model_digest`, "
         "`max_attempts`, `deadline_unix`, `metadata`, `provenance_refs`, `max_tenant_in_flight`")


@pytest.mark.parametrize(("given", "message"), [
    pytest.param(pack({"request": {"kind": "x"}}), "missing field `schema_version`", id="missing-first"),
    pytest.param(pack({"request": submission(schema_version=1)}),
                 "invalid type: integer `1`, expected string or map", id="version-integer"),
    pytest.param(pack({"request": submission(schema_version="2")}),
                 "unknown variant `2`, expected `1`", id="version-2"),
    pytest.param(pack({"request": submission(max_attempts=-1)}),
                 "invalid value: integer `-1`, expected u64", id="negative-attempts"),
    pytest.param(pack({"request": submission(priority=2**63)}),
                 "invalid value: integer `9223372036854775808`, expected i64", id="priority-past-i64"),
    pytest.param(pack({"request": submission(depends_on="w0")}),
                 'invalid type: string "w0", expected a sequence', id="depends-on-text"),
    pytest.param(pack({"request": submission(metadata=[1])}),
                 "invalid type: sequence, expected a map", id="metadata-list"),
    pytest.param(pack({"request": submission(metadata={"a": b"\x00"})}),
                 "invalid type: byte array, expected any valid JSON value", id="metadata-bytes"),
    pytest.param(pack({"request": {"Kind": "x"}}), f"unknown field `Kind`, expected {NAMES}", id="letter-case"),
    pytest.param(b"\x81" + pack("request") + b"\x82" + pack("work_item_id") + b"\xc0" + pack("work_item_id")
                 + b"\xc0", "duplicate field `work_item_id`", id="repeated-nil"),
    pytest.param(pack({"request": list(submission().values())[:16]}),
                 "invalid length 16, expected struct SubmitWorkItemRequest with 17 elements", id="short-seq"),
    pytest.param(pack({"request": list(submission().values()) + [None]}),
                 "invalid length 18, expected 17 elements in sequence", id="long-seq"),
    pytest.param(pack([submission()]), "invalid type: sequence, expected struct variant Method::SubmitWorkItem",
                 id="params-array"),
    pytest.param(pack({"request": submission(context={**CONTEXT, "schema_version": "1"})}),
                 "unknown variant `1`, expected `2`", id="context-version"),
])
def test_submission_refusals(given, message):
    assert error("SubmitWorkItem", given) == message


# --- batches ---------------------------------------------------------------------------------

BUDGET = {"schema_version": "1", "snapshot_digest": "sd", "source_envelope": "se", "page_key": "pk",
          "expected_next_index": 1, "end_index": 2, "expected_page_number": 3,
          "expected_remaining_units": 4, "reserve_units": 5, "total_budget_units": 6}


def batch_body(items: list[bytes], budget: dict | None, key: str = "batch") -> bytes:
    entries = [("schema_version", pack("1")), ("context", pack(CONTEXT)), ("idempotency_key", pack(key)),
               ("requests", bytes([0x90 + len(items)]) + b"".join(items))]
    if budget is not None:
        entries.append(("enrichment_budget", pack(budget)))
    record = bytes([0x80 + len(entries)]) + b"".join(pack(k) + v for k, v in entries)
    return pack({"method": "SubmitWorkItems", "params": {}})[:-1] + b"\x81" + pack("request") + record


def batch(**changes) -> dict:
    record = {"schema_version": "1", "context": CONTEXT, "idempotency_key": "batch",
              "requests": [submission()], "enrichment_budget": BUDGET}
    record.update(changes)
    return {k: v for k, v in record.items() if v is not ...}


@pytest.mark.parametrize(("given", "written"), [
    pytest.param(batch(), batch_body([canonical_submission()], BUDGET), id="with-budget"),
    pytest.param(batch(enrichment_budget=None), batch_body([canonical_submission()], None), id="nil-budget"),
    pytest.param(batch(enrichment_budget=...), batch_body([canonical_submission()], None), id="absent-budget"),
    pytest.param(batch(requests=[]), batch_body([], BUDGET), id="empty"),
    pytest.param(list(batch().values())[:4], batch_body([canonical_submission()], None), id="four-values"),
    pytest.param(list(batch().values()), batch_body([canonical_submission()], BUDGET), id="five-values"),
    pytest.param(batch(idempotency_key="k"), batch_body([canonical_submission()], BUDGET, "k"),
                 id="same-key-as-item"),
])
def test_batch_written_form(given, written):
    assert body("SubmitWorkItems", pack({"request": given})) == written


@pytest.mark.parametrize(("given", "message"), [
    pytest.param(list(batch().values())[:3],
                 "invalid length 3, expected struct SubmitWorkItemsRequest with 5 elements", id="three"),
    pytest.param(list(batch().values()) + [None], "invalid length 6, expected 5 elements in sequence", id="six"),
    pytest.param(batch(context=..., requests=...), "missing field `context`", id="missing-context"),
    pytest.param(batch(requests={}), "invalid type: map, expected a sequence", id="requests-map"),
    pytest.param(batch(requests=[submission(), submission(),
                                 {k: v for k, v in submission().items() if k != "metadata"}]),
                 "missing field `metadata`", id="third-item"),
    pytest.param(batch(enrichment_budget={**BUDGET, "end_index": 2**32}),
                 "invalid value: integer `4294967296`, expected u32", id="budget-index"),
])
def test_batch_refusals(given, message):
    assert error("SubmitWorkItems", pack({"request": given})) == message


# --- lookups and the sweep: the shared rule of flat params -----------------------------------

TEXT = "text"
CLOCK = "clock"

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    CLOCK: lambda field: (u8(7), fixint(7)),
}


class TestFamilyRules(FamilyRules):
    family = Family(SAMPLE, texts=frozenset({TEXT}))
    operations = tuple(Operation(*entry) for entry in (
        ("GetWorkItem", 446, (req("tenant", TEXT), req("work_item_id", TEXT))),
        ("GetWorkItemOutcome", 448, (req("tenant", TEXT), req("work_item_id", TEXT))),
        ("SweepExpired", 57, (req("now_ms", CLOCK),)),
    ))


def test_lookups_share_their_params_bytes():
    given = pack({"work_item_id": "w", "tenant": "t"})
    a = body("GetWorkItem", given)
    b = body("GetWorkItemOutcome", given)
    assert a.split(b"params", 1)[1] == b.split(b"params", 1)[1] == b"\x82" + pack("tenant") + pack("t") \
        + pack("work_item_id") + pack("w")


@pytest.mark.parametrize(("given", "message"), [
    pytest.param(pack({"now_ms": -1}), "invalid value: integer `-1`, expected u64", id="negative"),
    pytest.param(pack({"now_ms": 1.0}), "invalid type: floating point `1.0`, expected u64", id="float"),
])
def test_sweep_refusals(given, message):
    assert error("SweepExpired", given) == message


def test_sweep_at_zero():
    assert body("SweepExpired", pack({"now_ms": 0})).endswith(b"\x81" + pack("now_ms") + b"\x00")


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=12)
u64s = st.integers(0, 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False) | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3), max_leaves=8)
contexts = st.fixed_dictionaries({
    "schema_version": st.just("2"), "request_id": texts, "subject_id": texts, "tenant_id": texts,
    "agent_id": texts, "scopes": st.lists(texts, max_size=3), "audience": texts,
    "authentication_method": st.sampled_from(["workload_identity", "oidc", "mutual_tls", "local_process"]),
    "policy_version": texts, "graph": texts, "placement_epoch": st.none() | u64s, "trace_id": texts,
    "issued_at_ms": u64s, "expires_at_ms": u64s})
submissions = st.fixed_dictionaries({
    "schema_version": st.just("1"), "context": contexts, "idempotency_key": texts, "command_digest": texts,
    "kind": texts, "priority": st.integers(-2**63, 2**63 - 1), "depends_on": st.lists(texts, max_size=3),
    "input_ref": texts, "policy_digest": texts, "catalog_digest": texts, "model_digest": texts,
    "max_attempts": u64s, "metadata": st.dictionaries(texts, json_values, max_size=3),
    "provenance_refs": st.lists(texts, max_size=3), "max_tenant_in_flight": u64s,
}, optional={"work_item_id": st.none() | texts,
             "deadline_unix": st.none() | st.integers(0, 2**40) | st.floats(allow_nan=False, allow_infinity=False)})
budgets = st.fixed_dictionaries({
    "schema_version": st.just("1"), "snapshot_digest": texts, "source_envelope": texts, "page_key": texts,
    "expected_next_index": st.integers(0, 2**32 - 1), "end_index": st.integers(0, 2**32 - 1),
    "expected_page_number": st.integers(0, 2**32 - 1), "expected_remaining_units": u64s,
    "reserve_units": u64s, "total_budget_units": u64s})
batches = st.fixed_dictionaries({
    "schema_version": st.just("1"), "context": contexts, "idempotency_key": texts,
    "requests": st.lists(submissions, max_size=2)}, optional={"enrichment_budget": st.none() | budgets})


SUBMISSION = "work submission"
BATCH = "work submission batch"
PROPERTY_OPERATIONS = TestFamilyRules.operations + tuple(
    Operation(name, METHOD_INDEX[name], (req("request", kind),))
    for name, kind in (("SubmitWorkItem", SUBMISSION), ("SubmitWorkItems", BATCH)))
STRATEGY = {SUBMISSION: submissions, BATCH: batches, TEXT: texts, CLOCK: u64s}


@settings(max_examples=200, deadline=None)
@given(typed_params(PROPERTY_OPERATIONS, STRATEGY))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    params = written_params(op, values)
    if op.name == "SubmitWorkItems":
        assert ("enrichment_budget" in params["request"]) == (values["request"].get("enrichment_budget") is not None)
    if op.name == "SubmitWorkItem":
        deadline = params["request"]["deadline_unix"]
        given = values["request"].get("deadline_unix")
        assert (deadline is None) == (given is None)
        # An integer deadline is held, and written, as a float.
        assert deadline is None or (isinstance(deadline, float) and deadline == float(given))
