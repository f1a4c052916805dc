"""Canonical bodies of the work-item claim, lease renewal, deferral, cancellation and result commit.

A claim carries its ten-key request record under `request`; the other four operations carry
their fields directly. Values are carried, never judged: the tests check the documented bodies
byte for byte, the reading rule of each operation, the outcome extension of a delegated item, and
that every canonical body reads back to itself.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from request_frames import (
    FALSE, NIL, Raw, TRUE, enc, fixint, fixstr, u64, value_body as body,
    value_canonical as canonical, value_error as error, reads_back,
)
from params_family import Family, FamilyRules, Operation, opt, req

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])


CLAIM = {"schema_version": "1", "tenant_ref": "t", "work_item_id": None, "queue_ref": None,
         "resource_class": None, "fairness_group": None, "worker_ref": "w", "now_ms": 1000,
         "lease_ms": 30000, "max_tenant_in_flight": 4}
CANCEL = {"tenant": "t", "work_item_id": "i", "idempotency_key": "k", "reason_ref": None, "now_ms": 7}
COMMIT_MIN = {"tenant": "t", "work_item_id": "i", "worker_id": "w", "lease_epoch": 1, "fencing_token": 2,
              "idempotency_key": "k", "outcome": "succeeded", "now_ms": 9}
COMMIT = {**{k: v for k, v in COMMIT_MIN.items() if k != "now_ms"}, "result_ref": None,
          "outcome_extension": None, "error_ref": None, "retryable": False, "now_ms": 9}

BUNDLE = {"schema_version": 1, "delegation_id": "d", "delegator_id": "p", "selected_agent_id": "a",
          "executor_lease_actor": "x", "outcome": "o", "work_item_id": "i", "fence_token": 3, "run_id": "r",
          "artifacts": [], "trace_ref": "tr", "tool_call_refs": [], "outcome_ref": "or",
          "capability_digest": "c", "catalog_digest": "g", "policy_digest": "pd", "model_digest": "md",
          "event_sequence": 4, "completeness": "complete", "missing_refs": [], "outbox_id": "ob",
          "langfuse_observation_refs": []}
EVENT = {"schema_version": 1, "delegation_id": "d", "delegator_id": "p", "selected_agent_id": "a",
         "executor_lease_actor": "x", "outcome": "o", "work_item_id": "i", "run_id": "r", "fence_token": 3,
         "outbox_id": "ob", "capability_digest": "c", "catalog_digest": "g", "policy_digest": "pd",
         "model_digest": "md", "event_sequence": 4, "completeness": "degraded", "missing_refs": ["m"],
         "kind": "k", "payload_digest": "pg", "timestamp_ms": 5, "cursor_token": "ct", "carrier_digest": "cd"}
NODE = {"node_id": "n", "kind": "run_trace", "delegation_id": "d", "work_item_id": "i", "run_id": "r",
        "fence_token": 3, "outbox_id": "ob", "payload_ref": "pr", "payload_digest": "pg",
        "properties_msgpack": b"\x80"}
EXTENSION = {"outcome_bundle": BUNDLE, "receipt_nodes": [NODE], "run_event": EVENT}
# The sequence forms: nil stands for each absent reference.
BUNDLE_SEQ = list(BUNDLE.values())[:9] + [None, None] + list(BUNDLE.values())[9:]
NODE_SEQ = list(NODE.values())[:6] + [None] + list(NODE.values())[6:]


# --- documented bodies -----------------------------------------------------------------------

def test_claim_naming_no_item_begins_as_documented():
    out = body("ClaimWorkItem", {"request": CLAIM})
    params = out[out.index(fixstr("params")):]
    assert params.startswith(bytes.fromhex(
        "a6 706172616d73 81 a7 72657175657374 8a ae 736368656d615f76657273696f6e a1 31"
        " aa 74656e616e745f726566 a1 74 ac 776f726b5f6974656d5f6964 c0"))
    assert out == canonical("ClaimWorkItem", {"request": CLAIM})


def test_cancellation_without_a_reason_is_documented():
    out = body("CancelWorkItem", {k: v for k, v in CANCEL.items() if k != "reason_ref"})
    assert out[out.index(fixstr("params")):] == bytes.fromhex(
        "a6 706172616d73 85 a6 74656e616e74 a1 74 ac 776f726b5f6974656d5f6964 a1 69"
        " af 6964656d706f74656e63795f6b6579 a1 6b aa 726561736f6e5f726566 c0 a6 6e6f775f6d73 07")


def test_commit_with_required_fields_only_writes_all_twelve():
    out = body("CommitWorkItemResult", COMMIT_MIN)
    assert out == canonical("CommitWorkItemResult", COMMIT)
    assert out.endswith(fixstr("retryable") + FALSE + fixstr("now_ms") + b"\x09")


def test_commit_with_an_outcome_extension():
    params = {**COMMIT, "outcome_extension": EXTENSION}
    out = body("CommitWorkItemResult", params)
    assert out == canonical("CommitWorkItemResult", params)
    # 22 entries each: the bundle and the event leave out their absent references
    assert fixstr("outcome_bundle") + b"\xde\x00\x16" in out
    assert fixstr("run_event") + b"\xde\x00\x16" in out
    # the sequence form of the extension and of its records, receipt nodes left out
    seq = {**COMMIT, "outcome_extension": {"outcome_bundle": BUNDLE_SEQ,
                                           "run_event": EVENT}}
    assert body("CommitWorkItemResult", seq) == canonical(
        "CommitWorkItemResult", {**COMMIT, "outcome_extension": {**EXTENSION, "receipt_nodes": []}})


# --- edge cases ------------------------------------------------------------------------------

CASES = [
    pytest.param("ClaimWorkItem", {"request": {**CLAIM, "schema_version": 1}},
                 "invalid type: integer `1`, expected string or map", id="claim-version-integer"),
    pytest.param("ClaimWorkItem", {"request": {**CLAIM, "schema_version": "2"}},
                 "unknown variant `2`, expected `1`", id="claim-version-2"),
    pytest.param("ClaimWorkItem", {"request": {k: v for k, v in CLAIM.items() if k != "queue_ref"}},
                 "missing field `queue_ref`", id="claim-nullable-key-required"),
    pytest.param("ClaimWorkItem", [CLAIM], "invalid type: sequence, expected struct variant Method::ClaimWorkItem",
                 id="claim-params-sequence"),
    pytest.param("ClaimWorkItem", {"request": list(CLAIM.values())[:9]},
                 "invalid length 9, expected struct ClaimWorkItemRequest with 10 elements", id="claim-short"),
    pytest.param("ClaimWorkItem", {"request": {**CLAIM, "now_ms": 1.5}},
                 "invalid type: floating point `1.5`, expected u64", id="claim-float-clock"),
    pytest.param("RenewWorkItemLease", {"tenant": "t", "work_item_id": "i", "worker_ref": "w"},
                 "unknown field `worker_ref`, expected one of `tenant`, `work_item_id`, `worker_id`, `lease_epoch`, "
                 "`fencing_token`, `now_ms`, `lease_ms`", id="renew-worker-ref"),
    pytest.param("DeferWorkItem", {"request": {}},
                 "unknown field `request`, expected one of `tenant`, `work_item_id`, `worker_id`, `lease_epoch`, "
                 "`fencing_token`, `idempotency_key`, `next_retry_at_ms`, `reason_ref`, `now_ms`",
                 id="defer-request-key"),
    pytest.param("CancelWorkItem", {Raw(fixint(5)): None}, "invalid value: integer `5`, expected field index 0 <= i < 5",
                 id="cancel-index-5"),
    pytest.param("CommitWorkItemResult", {**COMMIT, "retryable": None},
                 "invalid type: unit value, expected a boolean", id="commit-retryable-nil"),
    pytest.param("CommitWorkItemResult", {**COMMIT, "retryable": 1},
                 "invalid type: integer `1`, expected a boolean", id="commit-retryable-integer"),
    pytest.param("CommitWorkItemResult", {**COMMIT, "outcome_extension": {"outcome_bundle": BUNDLE}},
                 "missing field `run_event`", id="commit-extension-without-event"),
    pytest.param("CommitWorkItemResult",
                 {**COMMIT, "outcome_extension": {**EXTENSION, "run_event": {**EVENT, "completeness": "done"}}},
                 "unknown variant `done`, expected one of `complete`, `degraded`, `reconciling`",
                 id="commit-event-completeness"),
]


@pytest.mark.parametrize("name, params, expected", CASES)
def test_refusals(name, params, expected):
    assert error(name, params) == expected


def test_lease_values_are_carried_unchanged():
    renew = {"tenant": "t", "work_item_id": "i", "worker_id": "", "lease_epoch": 0,
             "fencing_token": 2**64 - 1, "now_ms": 5, "lease_ms": 0}
    out = body("RenewWorkItemLease", renew)
    assert out == canonical("RenewWorkItemLease", renew)
    assert fixstr("fencing_token") + b"\xcf" + b"\xff" * 8 in out
    # a retry before the caller's clock is accepted
    defer = {"tenant": "t", "work_item_id": "i", "worker_id": "w", "lease_epoch": 1, "fencing_token": 1,
             "idempotency_key": "k", "next_retry_at_ms": 1, "reason_ref": "r", "now_ms": 100}
    assert body("DeferWorkItem", defer) == canonical("DeferWorkItem", defer)
    # a free-text outcome, upper case or empty
    for outcome in ("SUCCEEDED", "", "dead-letter"):
        assert body("CommitWorkItemResult", {**COMMIT, "outcome": outcome}) == \
            canonical("CommitWorkItemResult", {**COMMIT, "outcome": outcome})


# --- the reading rule of every operation -----------------------------------------------------

TEXT = "text"
U64 = "u64"
OPT_TEXT = "optional text"
BOOL = "boolean"
EXT = "outcome extension"
CLAIM_REQUEST = "claim request"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("ClaimWorkItem", 19, (req("request", CLAIM_REQUEST),)),
    ("RenewWorkItemLease", 38,
     (req("tenant", TEXT), req("work_item_id", TEXT), req("worker_id", TEXT), req("lease_epoch", U64),
      req("fencing_token", U64), req("now_ms", U64), req("lease_ms", U64))),
    ("CommitWorkItemResult", 39,
     (req("tenant", TEXT), req("work_item_id", TEXT), req("worker_id", TEXT), req("lease_epoch", U64),
      req("fencing_token", U64), req("idempotency_key", TEXT), req("outcome", TEXT), opt("result_ref", OPT_TEXT),
      opt("outcome_extension", EXT), opt("error_ref", OPT_TEXT), opt("retryable", BOOL), req("now_ms", U64))),
    ("CancelWorkItem", 40,
     (req("tenant", TEXT), req("work_item_id", TEXT), req("idempotency_key", TEXT), opt("reason_ref", OPT_TEXT),
      req("now_ms", U64))),
    ("DeferWorkItem", 41,
     (req("tenant", TEXT), req("work_item_id", TEXT), req("worker_id", TEXT), req("lease_epoch", U64),
      req("fencing_token", U64), req("idempotency_key", TEXT), req("next_retry_at_ms", U64),
      opt("reason_ref", OPT_TEXT), req("now_ms", U64))),
))

SAMPLE = {
    TEXT: lambda field: (enc(f"{field}-v".encode()), enc(f"{field}-v")),
    OPT_TEXT: lambda field: (enc(f"{field}-v".encode()), enc(f"{field}-v")),
    U64: lambda field: (u64(len(field)), fixint(len(field))),
    BOOL: lambda field: (TRUE, TRUE),
    EXT: lambda field: (enc([BUNDLE_SEQ, [NODE_SEQ], EVENT]), enc(EXTENSION)),
    CLAIM_REQUEST: lambda field: (enc(list(CLAIM.values())), enc(CLAIM)),
}
FAMILY = Family(SAMPLE, default={OPT_TEXT: NIL, EXT: NIL, BOOL: FALSE}, texts=frozenset({TEXT}),
                nullable_texts=frozenset({OPT_TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- canonical bodies read back unchanged ----------------------------------------------------


texts = st.text(max_size=10)
u64s = st.integers(0, 2**64 - 1)
opt_texts = st.none() | texts


claims = st.fixed_dictionaries({
    "schema_version": st.just("1"), "tenant_ref": texts, "work_item_id": opt_texts, "queue_ref": opt_texts,
    "resource_class": opt_texts, "fairness_group": opt_texts, "worker_ref": texts, "now_ms": u64s,
    "lease_ms": u64s, "max_tenant_in_flight": u64s})
fence = {"tenant": texts, "work_item_id": texts, "worker_id": texts, "lease_epoch": u64s, "fencing_token": u64s}
renewals = st.fixed_dictionaries({**fence, "now_ms": u64s, "lease_ms": u64s})
deferrals = st.fixed_dictionaries({**fence, "idempotency_key": texts, "next_retry_at_ms": u64s, "now_ms": u64s},
                                   optional={"reason_ref": opt_texts})
cancellations = st.fixed_dictionaries({"tenant": texts, "work_item_id": texts, "idempotency_key": texts,
                                       "now_ms": u64s}, optional={"reason_ref": opt_texts})
nodes = st.fixed_dictionaries(
    {"node_id": texts, "kind": st.sampled_from(["run_trace", "tool_call", "outcome_evaluation"]),
     "delegation_id": texts, "work_item_id": texts, "run_id": texts, "fence_token": u64s, "outbox_id": texts,
     "payload_ref": texts, "payload_digest": texts, "properties_msgpack": st.binary(max_size=8)},
    optional={"result_ref": opt_texts})
states = st.sampled_from(["complete", "degraded", "reconciling"])
bundles = st.fixed_dictionaries(
    {**{k: texts for k, v in BUNDLE.items() if isinstance(v, str)}, "schema_version": st.integers(0, 0xFFFF),
     "fence_token": u64s, "event_sequence": u64s, "completeness": states,
     "artifacts": st.lists(st.fixed_dictionaries({"artifact_ref": texts, "digest": texts, "kind": texts,
                                                  "size_bytes": u64s, "classification": texts}), max_size=2),
     "tool_call_refs": st.lists(texts, max_size=3), "missing_refs": st.lists(texts, max_size=3),
     "langfuse_observation_refs": st.lists(st.fixed_dictionaries({"observation_id": texts, "digest": texts}),
                                           max_size=2)},
    optional={"result_ref": opt_texts, "result_digest": opt_texts})
events = st.fixed_dictionaries(
    {**{k: texts for k, v in EVENT.items() if isinstance(v, str)}, "schema_version": st.integers(0, 0xFFFF),
     "fence_token": u64s, "event_sequence": u64s, "timestamp_ms": u64s, "completeness": states,
     "missing_refs": st.lists(texts, max_size=3)},
    optional={"result_ref": opt_texts, "tool_call_ref": opt_texts, "outcome_ref": opt_texts})
extensions = st.fixed_dictionaries({"outcome_bundle": bundles, "run_event": events},
                                   optional={"receipt_nodes": st.lists(nodes, max_size=2)})
commits = st.fixed_dictionaries(
    {**fence, "idempotency_key": texts, "outcome": texts, "now_ms": u64s},
    optional={"result_ref": opt_texts, "outcome_extension": st.none() | extensions, "error_ref": opt_texts,
              "retryable": st.booleans()})


@SETTINGS
@given(claims)
def test_claim_reads_back(claim):
    assert reads_back("ClaimWorkItem", {"request": claim}) == {"request": claim}


@SETTINGS
@given(st.one_of(st.tuples(st.just("RenewWorkItemLease"), renewals),
                 st.tuples(st.just("DeferWorkItem"), deferrals),
                 st.tuples(st.just("CancelWorkItem"), cancellations)))
def test_lease_operations_read_back(case):
    name, params = case
    got = reads_back(name, params)
    assert got == ({"reason_ref": None} | params if name != "RenewWorkItemLease" else params)


@SETTINGS
@given(commits)
def test_commit_reads_back(params):
    got = reads_back("CommitWorkItemResult", params)
    assert got["retryable"] == params.get("retryable", False)
    assert got["result_ref"] == params.get("result_ref")
    extension = params.get("outcome_extension")
    if extension is None:
        assert got["outcome_extension"] is None
    else:
        written = got["outcome_extension"]
        assert len(written["receipt_nodes"]) == len(extension.get("receipt_nodes", []))
        # absent references are left out of the bundle and the event
        for record, key in (("outcome_bundle", "result_ref"), ("outcome_bundle", "result_digest"),
                            ("run_event", "tool_call_ref"), ("run_event", "outcome_ref")):
            assert (key in written[record]) == (extension[record].get(key) is not None)
