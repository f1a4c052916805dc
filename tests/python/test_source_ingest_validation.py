"""The ingestion rules of a SourceIngest batch, seen through `_canonical_request_body`: every
record, relationship, live id and withdrawal agrees with the provider checkpoint's stream and the
batch's connector, labelled texts are bounded, nothing is duplicated, each mode declares exactly
what it may, withdrawn entities stay apart from observed ones, and the canonical batch fits
16,777,216 bytes. A batch that reads cleanly but breaks a rule is refused with that rule's message
unchanged; the first rule broken decides."""

from __future__ import annotations

import os
import subprocess
import sys

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, enc, params_body, params_error, params_frame, str32

DIGEST = "0123456789abcdef" * 4
OTHER_DIGEST = "fedcba9876543210" * 4
STREAM = "orders"
LONG = "x" * 8192
TOO_LONG = "x" * 8193


def prov(**changes) -> dict:
    out = {"connector": "crm", "adapter_kind": "mcp", "server": "srv", "tool": "list",
           "tool_schema_sha256": DIGEST, "source_uri": "crm://orders"}
    out.update(changes)
    return out


def ent(record_id: str, stream: str = STREAM) -> dict:
    return {"stream": stream, "record_id": record_id}


def rec(record_id: str = "r1", **changes) -> dict:
    """A record in canonical key order; `updated_at` only when given."""
    out = {"stream": STREAM, "record_id": record_id, "mapping_reference": "map", "payload": {"a": 1}}
    if "updated_at" in changes:
        out["updated_at"] = changes.pop("updated_at")
    out["provenance"] = prov()
    out.update(changes)
    return out


def rel(source: str | dict = "r1", target: str | dict = "r2", **changes) -> dict:
    """A relationship in canonical key order; `properties` only when given."""
    out = {"source": ent(source) if isinstance(source, str) else source,
           "target": ent(target) if isinstance(target, str) else target,
           "relation_reference": "rel"}
    if "properties" in changes:
        out["properties"] = changes.pop("properties")
    out["provenance"] = prov()
    out.update(changes)
    return out


def cp(**changes) -> dict:
    """A checkpoint in canonical key order; the optional fields only when given."""
    out = {"stream": STREAM, "position": {"offset": 10}}
    for key in ("content_hash", "watermark", "pending_watermark"):
        if key in changes:
            out[key] = changes.pop(key)
    out.update(changes)
    return out


def wd(record_id: str, reason: str = "gone") -> dict:
    return {"entity": ent(record_id), "reason": reason}


def batch(mode: str = "delta", **changes) -> dict:
    """A batch in canonical key order with all ten keys; by default a delta batch of one record
    and one relationship that every rule accepts."""
    out = {"connector": "crm", "mode": mode, "strict_schema": True, "records": [rec()],
           "relationships": [rel()], "provider_checkpoint": cp(),
           "expected_previous_checkpoint": None, "authoritative_live_ids": None,
           "empty_authoritative_approval": None, "withdrawals": []}
    for key, value in changes.items():
        assert key in out, key
        out[key] = value
    return out


def reconcile(**changes) -> dict:
    """A reconcile batch whose live set holds both endpoints of its relationship."""
    return batch("reconcile", **{"authoritative_live_ids": [ent("r1"), ent("r2")], **changes})


def empty_full(approval: str | None = "ticket-7") -> dict:
    return batch("full", records=[], relationships=[], empty_authoritative_approval=approval)


def body(b) -> bytes:
    return params_body("SourceIngest", enc({"request": b}))


def error(b) -> str:
    return params_error("SourceIngest", enc({"request": b}))


def written(b) -> bytes:
    return enc({"method": "SourceIngest", "params": {"request": b}})


def accepted(b) -> bool:
    return body(b) == written(b)


# --- labelled texts: empty, at the bound, one byte past it ---------------------------------------

# Where a labelled text stands, as a batch holding `t` there and otherwise accepted; its label;
# whether it is optional (its empty message then says "when present").
TEXT_PLACES = [
    ("checkpoint watermark", True, lambda t: batch(provider_checkpoint=cp(watermark=t))),
    ("checkpoint pending watermark", True, lambda t: batch(provider_checkpoint=cp(pending_watermark=t))),
    ("previous cursor watermark", True,
     lambda t: batch(expected_previous_checkpoint=cp(position={"offset": 9}, watermark=t))),
    ("previous cursor pending watermark", True,
     lambda t: batch(expected_previous_checkpoint=cp(position={"offset": 9}, pending_watermark=t))),
    ("source record id", False, lambda t: batch(records=[rec(t)])),
    ("source updated_at", True, lambda t: batch(records=[rec(updated_at=t)])),
    ("provenance server", False, lambda t: batch(records=[rec(provenance=prov(server=t))])),
    ("provenance tool", False, lambda t: batch(records=[rec(provenance=prov(tool=t))])),
    ("provenance source_uri", False, lambda t: batch(records=[rec(provenance=prov(source_uri=t))])),
    ("relationship provenance server", False, lambda t: batch(relationships=[rel(provenance=prov(server=t))])),
    ("relationship provenance tool", False, lambda t: batch(relationships=[rel(provenance=prov(tool=t))])),
    ("relationship provenance source_uri", False,
     lambda t: batch(relationships=[rel(provenance=prov(source_uri=t))])),
    ("source entity record id", False, lambda t: batch(relationships=[rel(source=t)])),
    ("source entity record id", False, lambda t: batch(relationships=[rel(target=t)])),
    ("source entity record id", False,
     lambda t: batch("reconcile", records=[], relationships=[], authoritative_live_ids=[ent(t)])),
    ("source entity record id", False, lambda t: batch(withdrawals=[{"entity": ent(t), "reason": "gone"}])),
    ("source withdrawal reason", False, lambda t: batch(withdrawals=[wd("r9", t)])),
    ("empty authoritative approval", False, lambda t: empty_full(t)),
    ("empty authoritative approval", False,
     lambda t: batch("reconcile", records=[], relationships=[], authoritative_live_ids=[],
                     empty_authoritative_approval=t)),
]
TEXT_IDS = [f"{label}-{k}" for k, (label, _, _) in enumerate(TEXT_PLACES)]


@pytest.mark.parametrize(("label", "optional", "place"), TEXT_PLACES, ids=TEXT_IDS)
def test_labelled_texts(label, optional, place):
    assert accepted(place("a"))
    assert accepted(place(LONG))
    assert error(place(TOO_LONG)) == f"{label} exceeds 8192 bytes"
    assert error(place("")) == f"{label} must not be empty" + (" when present" if optional else "")


def test_an_optional_text_may_be_left_out():
    assert accepted(batch(records=[rec()], provider_checkpoint=cp()))
    assert accepted(batch(expected_previous_checkpoint=cp(position={"offset": 9})))


def test_a_text_is_measured_in_bytes():
    # 4096 two-byte characters: 8192 bytes; one more is past the bound.
    assert accepted(batch(records=[rec("é" * 4096)]))
    assert error(batch(records=[rec("é" * 4096 + "x")])) == "source record id exceeds 8192 bytes"


@pytest.mark.parametrize("length", [1, 1024])
def test_references_at_their_bounds(length):
    assert accepted(batch(records=[rec(mapping_reference="m" * length)],
                          relationships=[rel(relation_reference="r" * length)]))


@pytest.mark.parametrize("length", [0, 1025])
def test_references_out_of_bounds(length):
    message = "source ingestion requires bounded mapping references"
    assert error(batch(records=[rec(mapping_reference="m" * length)])) == message
    assert error(batch(relationships=[rel(relation_reference="r" * length)])) == message


# --- the rules, one message each -----------------------------------------------------------------

R1, R2, R3 = ent("r1"), ent("r2"), ent("r3")

REFUSED = [
    # checkpoints
    ("previous-stream", batch(expected_previous_checkpoint=cp(stream="invoices", position={"offset": 9})),
     "previous checkpoint stream must match the submitted checkpoint"),
    ("previous-equal", batch(provider_checkpoint=cp(content_hash=DIGEST, watermark="w", pending_watermark="p"),
                             expected_previous_checkpoint=cp(content_hash=DIGEST, watermark="w",
                                                             pending_watermark="p")),
     "provider checkpoint must differ from expected_previous_checkpoint"),
    # An empty watermark counts like none in the digest, so the checkpoints are the same before
    # the previous checkpoint's own texts are looked at.
    ("previous-empty-watermark", batch(expected_previous_checkpoint=cp(watermark="")),
     "provider checkpoint must differ from expected_previous_checkpoint"),
    ("previous-position-reordered", batch(provider_checkpoint=cp(position={"a": 1, "b": 2}),
                                          expected_previous_checkpoint=cp(position={"b": 2, "a": 1})),
     "provider checkpoint must differ from expected_previous_checkpoint"),
    # records
    ("record-stream", batch(records=[rec(stream="invoices")]),
     "every source record stream must match the provider checkpoint"),
    ("record-connector", batch(records=[rec(provenance=prov(connector="erp"))]),
     "source record provenance connector must match the batch connector"),
    ("payload-nil", batch(records=[rec(payload=None)]), "source record payload must be a JSON object"),
    ("payload-array", batch(records=[rec(payload=[])]), "source record payload must be a JSON object"),
    ("payload-string", batch(records=[rec(payload="{}")]), "source record payload must be a JSON object"),
    ("payload-number", batch(records=[rec(payload=1)]), "source record payload must be a JSON object"),
    ("record-duplicate", batch(records=[rec(), rec(payload={"other": True})]),
     "source ingestion batch contains a duplicate source identity"),
    # relationships
    ("endpoint-stream-source", batch(relationships=[rel(source=ent("r1", "invoices"))]),
     "source entity stream must match the provider checkpoint"),
    ("endpoint-stream-target", batch(relationships=[rel(target=ent("r2", "invoices"))]),
     "source entity stream must match the provider checkpoint"),
    ("endpoints-same", batch(relationships=[rel("r1", "r1")]), "source relationship endpoints must differ"),
    ("relationship-connector", batch(relationships=[rel(provenance=prov(connector="erp"))]),
     "source relationship provenance connector must match the batch connector"),
    ("properties-false", batch(relationships=[rel(properties=False)]),
     "source relationship properties must be a JSON object"),
    ("properties-array", batch(relationships=[rel(properties=[])]),
     "source relationship properties must be a JSON object"),
    ("relationship-duplicate", batch(relationships=[rel(), rel(relation_reference="other")]),
     "source ingestion batch contains duplicate relationship endpoints"),
    # modes
    ("full-live-ids", batch("full", authoritative_live_ids=[]),
     "full ingestion is non-authoritative and cannot declare reconciliation state"),
    ("full-withdrawals", batch("full", withdrawals=[wd("r9")]),
     "full ingestion is non-authoritative and cannot declare reconciliation state"),
    ("full-empty-unapproved", empty_full(None),
     "empty full ingestion requires a governed authoritative-empty approval"),
    ("full-approved-not-empty", batch("full", empty_authoritative_approval="ticket-7"),
     "empty authoritative approval is valid only for an empty full snapshot"),
    ("full-approved-relationship-only", batch("full", records=[], empty_authoritative_approval="ticket-7"),
     "empty authoritative approval is valid only for an empty full snapshot"),
    ("delta-live-ids", batch(authoritative_live_ids=[]), "delta ingestion cannot declare an authoritative live set"),
    ("delta-approval", batch(empty_authoritative_approval="ticket-7"),
     "delta ingestion cannot declare an authoritative live set"),
    ("reconcile-withdrawals", reconcile(withdrawals=[wd("r9")]),
     "reconcile ingestion derives tombstones and forbids caller withdrawals"),
    ("reconcile-no-live-ids", reconcile(authoritative_live_ids=None),
     "reconcile ingestion requires authoritative_live_ids"),
    ("reconcile-empty-unapproved", reconcile(records=[], relationships=[], authoritative_live_ids=[]),
     "empty authoritative reconciliation requires a governed approval"),
    ("reconcile-approved-not-empty", reconcile(empty_authoritative_approval="ticket-7"),
     "empty authoritative approval is valid only for an empty live set"),
    # live ids
    ("live-stream", reconcile(authoritative_live_ids=[R1, R2, ent("r3", "invoices")]),
     "source entity stream must match the provider checkpoint"),
    ("live-duplicate", reconcile(authoritative_live_ids=[R1, R2, R1]), "authoritative live ids must be unique"),
    # withdrawals
    ("withdrawal-stream", batch(withdrawals=[{"entity": ent("r9", "invoices"), "reason": "gone"}]),
     "source entity stream must match the provider checkpoint"),
    ("withdrawal-duplicate", batch(withdrawals=[wd("r9", "gone"), wd("r9", "moved")]),
     "source withdrawals must be unique"),
    # across lists
    ("observed-and-withdrawn", batch(relationships=[], withdrawals=[wd("r1")]),
     "a source entity cannot be both observed and withdrawn"),
    ("relationship-source-withdrawn", batch(records=[], withdrawals=[wd("r1")]),
     "a source relationship cannot reference a withdrawn entity"),
    ("relationship-target-withdrawn", batch(withdrawals=[wd("r2")]),
     "a source relationship cannot reference a withdrawn entity"),
    ("reconcile-record-not-live", reconcile(records=[rec(), rec("r3")]),
     "every reconciled source record must be in authoritative_live_ids"),
    ("reconcile-source-not-live", reconcile(relationships=[rel(), rel("r3", "r2")]),
     "reconciled relationship endpoints must be authoritative live ids"),
    ("reconcile-target-not-live", reconcile(relationships=[rel(), rel("r1", "r3")]),
     "reconciled relationship endpoints must be authoritative live ids"),
    ("reconcile-empty-approved-with-record", reconcile(relationships=[], authoritative_live_ids=[],
                                                       empty_authoritative_approval="ticket-7"),
     "every reconciled source record must be in authoritative_live_ids"),
]


@pytest.mark.parametrize(("b", "message"), [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_rule_refusals(b, message):
    assert error(b) == message


ACCEPTED = [
    ("delta", batch()),
    ("delta-with-withdrawals", batch(withdrawals=[wd("r3"), wd("r4", "moved")])),
    ("delta-empty", batch(records=[], relationships=[])),
    ("both-directions", batch(relationships=[rel("r1", "r2"), rel("r2", "r1")])),
    ("endpoints-differing-by-one-byte", batch(relationships=[rel("r1", "r2"), rel("r1", "r2 ")])),
    ("endpoints-need-not-be-records", batch(records=[], relationships=[rel("a", "b")])),
    ("properties-object", batch(relationships=[rel(properties={"a": [2], "b": 1})])),
    ("properties-empty-object", batch(relationships=[rel(properties={})])),
    ("payload-empty-object", batch(records=[rec(payload={})])),
    ("full", batch("full")),
    ("full-relationship-only", batch("full", records=[])),
    ("full-empty-approved", empty_full("t")),
    ("reconcile", reconcile()),
    ("reconcile-live-beyond-records", reconcile(records=[], relationships=[],
                                                authoritative_live_ids=[R1, R2, R3])),
    ("reconcile-empty-approved", reconcile(records=[], relationships=[], authoritative_live_ids=[],
                                           empty_authoritative_approval="t")),
    ("previous-differs-by-hash", batch(provider_checkpoint=cp(content_hash=DIGEST),
                                       expected_previous_checkpoint=cp(content_hash=OTHER_DIGEST))),
    ("previous-differs-by-watermark-field", batch(provider_checkpoint=cp(watermark="w"),
                                                  expected_previous_checkpoint=cp(pending_watermark="w"))),
    ("previous-differs-by-hash-presence", batch(expected_previous_checkpoint=cp(content_hash=DIGEST))),
    ("two-records", batch(records=[rec("r1"), rec("r2")])),
]


@pytest.mark.parametrize("b", [c[1] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_rule_abiding_batches(b):
    assert accepted(b)


def test_relationship_without_or_with_nil_properties_passes():
    expected = written(batch())
    assert body(batch(relationships=[{**rel(), "properties": None}])) == expected


# --- the first rule broken decides ---------------------------------------------------------------

FIRST = [
    # The checkpoints come before the records, the records before the relationships, and so on.
    ("watermark-before-record", batch(provider_checkpoint=cp(watermark=""), records=[rec(stream="invoices")]),
     "checkpoint watermark must not be empty when present"),
    ("previous-stream-before-digest", batch(expected_previous_checkpoint=cp(stream="invoices")),
     "previous checkpoint stream must match the submitted checkpoint"),
    ("previous-watermark-after-digest", batch(expected_previous_checkpoint=cp(position={"offset": 9},
                                                                               watermark="")),
     "previous cursor watermark must not be empty when present"),
    ("records-before-relationships", batch(records=[rec(payload=[])], relationships=[rel("r1", "r1")]),
     "source record payload must be a JSON object"),
    ("relationships-before-mode", batch(relationships=[rel("r1", "r1")], empty_authoritative_approval="x"),
     "source relationship endpoints must differ"),
    ("mode-before-live-ids", reconcile(authoritative_live_ids=[R1, R1], empty_authoritative_approval="x"),
     "empty authoritative approval is valid only for an empty live set"),
    ("live-ids-before-cross", reconcile(records=[rec("r5")], authoritative_live_ids=[R1, R2, R2]),
     "authoritative live ids must be unique"),
    ("withdrawals-before-cross", batch(withdrawals=[wd("r1"), wd("r1")]), "source withdrawals must be unique"),
    ("observed-before-referenced", batch(withdrawals=[wd("r1"), wd("r2")]),
     "a source entity cannot be both observed and withdrawn"),
    ("records-not-live-before-endpoints", reconcile(records=[rec("r5")], relationships=[rel("r1", "r6")]),
     "every reconciled source record must be in authoritative_live_ids"),
    # Within a record: stream, connector, record id, mapping reference, updated_at, provenance
    # texts, payload, duplicate.
    ("record-stream-first", batch(records=[rec("", stream="invoices", provenance=prov(connector="erp"))]),
     "every source record stream must match the provider checkpoint"),
    ("record-connector-then", batch(records=[rec("", provenance=prov(connector="erp"))]),
     "source record provenance connector must match the batch connector"),
    ("record-id-then", batch(records=[rec("", mapping_reference="")]), "source record id must not be empty"),
    ("mapping-reference-then", batch(records=[rec(mapping_reference="", updated_at="")]),
     "source ingestion requires bounded mapping references"),
    ("updated-at-then", batch(records=[rec(updated_at="", provenance=prov(server=""))]),
     "source updated_at must not be empty when present"),
    ("server-tool-uri", batch(records=[rec(provenance=prov(tool="", source_uri=""))]),
     "provenance tool must not be empty"),
    ("provenance-before-payload", batch(records=[rec(payload=None, provenance=prov(source_uri=""))]),
     "provenance source_uri must not be empty"),
    ("payload-before-duplicate", batch(records=[rec(), rec(payload=None)]),
     "source record payload must be a JSON object"),
    # Within a relationship: reference, endpoints, sameness, connector, provenance texts,
    # properties, duplicate.
    ("relation-reference-first", batch(relationships=[rel(ent("r1", "x"), relation_reference="")]),
     "source ingestion requires bounded mapping references"),
    ("source-endpoint-then", batch(relationships=[rel(ent("", "x"), ent("r1", "y"))]),
     "source entity stream must match the provider checkpoint"),
    ("source-record-id-before-target", batch(relationships=[rel("", ent("r1", "y"))]),
     "source entity record id must not be empty"),
    ("sameness-before-connector", batch(relationships=[rel("r1", "r1", provenance=prov(connector="erp"))]),
     "source relationship endpoints must differ"),
    ("connector-before-texts", batch(relationships=[rel(provenance=prov(connector="erp", server=""))]),
     "source relationship provenance connector must match the batch connector"),
    ("texts-before-properties", batch(relationships=[rel(properties=1, provenance=prov(server=""))]),
     "relationship provenance server must not be empty"),
    ("properties-before-duplicate", batch(relationships=[rel(), rel(properties=[])]),
     "source relationship properties must be a JSON object"),
    # Within a live id or a withdrawal: the entity first.
    ("live-ids-in-list-order", reconcile(authoritative_live_ids=[R1, R2, R1, ent("r1", "x")]),
     "authoritative live ids must be unique"),
    ("withdrawal-entity-before-reason", batch(withdrawals=[{"entity": ent("", "x"), "reason": ""}]),
     "source entity stream must match the provider checkpoint"),
    ("withdrawal-reason-before-duplicate", batch(withdrawals=[wd("r9"), wd("r9", "")]),
     "source withdrawal reason must not be empty"),
    # The mode's rows in their order.
    ("full-mode-first-row", batch("full", authoritative_live_ids=[], empty_authoritative_approval="x"),
     "full ingestion is non-authoritative and cannot declare reconciliation state"),
]


@pytest.mark.parametrize(("b", "message"), [c[1:] for c in FIRST], ids=[c[0] for c in FIRST])
def test_first_broken_rule_decides(b, message):
    assert error(b) == message


# --- the params around the batch -----------------------------------------------------------------

BROKEN = batch(records=[rec(payload=None)])
PAYLOAD_MESSAGE = "source record payload must be a JSON object"


def test_the_batch_is_checked_before_the_next_params_entry():
    assert params_error("SourceIngest", enc({"request": BROKEN, "batch": 1})) == PAYLOAD_MESSAGE
    assert params_error("SourceIngest", enc({"batch": 1, "request": BROKEN})) == (
        "unknown field `batch`, expected `request`")
    assert params_error("SourceIngest", enc({0: BROKEN, 1: None})) == PAYLOAD_MESSAGE
    assert params_error("SourceIngest", enc({1: None, 0: BROKEN})) == (
        "invalid value: integer `1`, expected field index 0 <= i < 1")


def test_a_second_request_is_refused_before_it_is_read():
    # enc keeps dict order but not repeated keys: spell the two entries by hand.
    params = b"\x82" + b"\xa7request" + enc(batch()) + b"\xa7request" + enc(BROKEN)
    assert params_error("SourceIngest", params) == "duplicate field `request`"
    params = b"\x82" + b"\xa7request" + enc(BROKEN) + b"\xa7request" + enc(batch())
    assert params_error("SourceIngest", params) == PAYLOAD_MESSAGE


def test_rules_hold_for_every_form_of_the_batch():
    b = BROKEN
    assert error(list(b.values())) == PAYLOAD_MESSAGE
    assert error({k: v for k, v in enumerate(b.values())}) == PAYLOAD_MESSAGE
    assert error(dict(reversed(list(b.items())))) == PAYLOAD_MESSAGE


# --- sets at the list bounds ---------------------------------------------------------------------

def test_live_set_of_16384_distinct_ids_and_a_late_duplicate():
    live = [ent(f"r{k}") for k in range(16384)]
    b = reconcile(records=[], relationships=[], authoritative_live_ids=live)
    assert accepted(b)
    assert error(reconcile(records=[], relationships=[], authoritative_live_ids=live[:-1] + [live[0]])) == (
        "authoritative live ids must be unique")


def test_full_lists_with_one_late_fault():
    records = [rec(f"r{k}") for k in range(1024)]
    relationships = [rel(f"r{k}", f"r{k + 1}") for k in range(4095)] + [rel("r0", "r4095")]
    b = batch(records=records, relationships=relationships)
    assert accepted(b)
    assert error(batch(records=records, relationships=relationships[:-1] + [rel("r0", "r1")])) == (
        "source ingestion batch contains duplicate relationship endpoints")
    withdrawals = [wd(f"w{k}") for k in range(1023)] + [wd("r1023")]
    assert error(batch(records=records, withdrawals=withdrawals)) == (
        "a source entity cannot be both observed and withdrawn")


# --- the envelope: the canonical batch within 16,777,216 bytes -----------------------------------

ENVELOPE = 16_777_216
ENVELOPE_MESSAGE = "source ingestion batch exceeds the mutation envelope byte limit"


def sized(total: int, **changes) -> dict:
    """A delta batch whose canonical encoding is `total` bytes (about 16 MiB): 17 records whose
    payloads carry one long text each, each payload within the 1 MiB source-JSON bound."""
    def make(last: int) -> dict:
        lengths = [1_000_000] * 16 + [last]
        records = [rec(f"r{k}", payload={"p": "x" * n}) for k, n in enumerate(lengths)]
        return batch(records=records, relationships=[], **changes)

    guess = 700_000
    last = guess + total - len(enc(make(guess)))
    assert 65_536 <= last <= 1_048_568  # same str header form as the guess; within the text bound
    out = make(last)
    assert len(enc(out)) == total
    return out


def test_batch_of_exactly_the_envelope_is_accepted_one_byte_more_is_not():
    exact = sized(ENVELOPE)
    assert accepted(exact)
    assert error(sized(ENVELOPE + 1)) == ENVELOPE_MESSAGE


def test_envelope_counts_the_canonical_form_not_the_input():
    # The batch sent with its ten keys spelled as str 32 is past the limit as given, but its
    # canonical form is within it.
    exact = sized(ENVELOPE)
    long_spelled = {Raw(str32(key)): value for key, value in exact.items()}
    assert len(enc(long_spelled)) > ENVELOPE
    assert body(long_spelled) == written(exact)


def test_rules_are_checked_before_the_envelope():
    oversized = sized(ENVELOPE + 1, mode="full", empty_authoritative_approval="ticket-7")
    assert error(oversized) == "empty authoritative approval is valid only for an empty full snapshot"


# --- properties --------------------------------------------------------------------------------

ids = st.sampled_from(["r1", "r2", "r3", "r4", "r5"])


@st.composite
def abiding_batches(draw):
    """Batches that every rule accepts, in canonical order: distinct records and relationship
    endpoint pairs, withdrawals (delta only) apart from every record and endpoint, and in
    reconcile mode a live set covering every record and endpoint."""
    mode = draw(st.sampled_from(["full", "delta", "reconcile"]))
    record_ids = draw(st.lists(ids, unique=True, max_size=4))
    pairs = draw(st.lists(st.tuples(ids, ids).filter(lambda p: p[0] != p[1]), unique=True, max_size=4))
    payloads = st.dictionaries(st.text(max_size=3), st.integers(0, 9), max_size=3).map(
        lambda d: dict(sorted(d.items(), key=lambda kv: kv[0].encode())))  # canonical member order
    records = [rec(r, payload=draw(payloads)) for r in record_ids]
    relationships = [rel(s, t, properties={"w": k}) if k % 2 else rel(s, t) for k, (s, t) in enumerate(pairs)]
    used = set(record_ids) | {e for p in pairs for e in p}
    changes = {"records": records, "relationships": relationships}
    if mode == "delta":
        spare = sorted({"r6", "r7", "r8"} - used)
        changes["withdrawals"] = [wd(r, "gone") for r in draw(st.lists(st.sampled_from(spare), unique=True))]
    elif mode == "reconcile":
        extra = draw(st.lists(ids, unique=True, max_size=2))
        live = sorted(used | set(extra))
        changes["authoritative_live_ids"] = [ent(r) for r in live]
        if not live:
            changes["empty_authoritative_approval"] = "ticket"
    elif not records and not relationships:
        changes["empty_authoritative_approval"] = "ticket"
    if draw(st.booleans()):
        changes["expected_previous_checkpoint"] = cp(position={"offset": draw(st.integers(0, 9))})
    return batch(mode, **changes)


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(abiding_batches())
def test_abiding_batches_are_accepted_and_their_body_is_a_fixed_point(b):
    out = body(b)
    assert out == written(b)
    assert _canonical_request_body(as_frame(out)) == out


# A fault added to a rule-abiding batch, and the message it must give.
FAULTS = {
    "duplicate record": (lambda b: b["records"] and {**b, "records": b["records"] + [b["records"][0]]},
                         "source ingestion batch contains a duplicate source identity"),
    "duplicate relationship": (
        lambda b: b["relationships"] and {**b, "relationships": b["relationships"] + [b["relationships"][0]]},
        "source ingestion batch contains duplicate relationship endpoints"),
    "foreign stream": (lambda b: {**b, "records": b["records"] + [rec("r9", stream="invoices")]},
                       "every source record stream must match the provider checkpoint"),
    "foreign connector": (lambda b: {**b, "relationships": b["relationships"] + [
                              rel("r1", "r9", provenance=prov(connector="erp"))]},
                          "source relationship provenance connector must match the batch connector"),
}


@settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(abiding_batches(), st.sampled_from(sorted(FAULTS)))
def test_one_fault_gives_its_message(b, fault):
    add, message = FAULTS[fault]
    broken = add(b)
    if not broken:
        return  # nothing to repeat in this batch
    assert error(broken) == message


# --- the envelope is counted, not buffered -------------------------------------------------------

MEASURE_CHILD = """
import resource, sys
from orvane.numeric import _canonical_request_body

with open(sys.argv[1], "rb") as f:
    frame = f.read()
with open("/proc/self/statm") as f:
    pages = int(f.read().split()[0])
in_use = pages * resource.getpagesize()
# Room to read the batch (its texts stay in the frame), far less than the 16 MiB a buffered
# measure would take.
resource.setrlimit(resource.RLIMIT_AS, (in_use + 8 * 1024 * 1024, resource.RLIM_INFINITY))
try:
    _canonical_request_body(frame)
except MemoryError:
    print("MemoryError")
except ValueError as error:
    print(error.args[0])
"""


@pytest.mark.skipif(os.environ.get("OV_SANITIZED") == "1",
                    reason="the sanitizer reserves address space far beyond any cap set here")
def test_the_envelope_measure_holds_no_copy_of_the_batch(tmp_path):
    # The frame is built here: the child holds it once, with no heap left free by building it.
    path = tmp_path / "frame"
    path.write_bytes(params_frame("SourceIngest", enc({"request": sized(ENVELOPE + 1)})))
    child = subprocess.run([sys.executable, "-c", MEASURE_CHILD, str(path)], capture_output=True, text=True,
                           timeout=120)
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == "request frame does not decode as a typed Request: " + ENVELOPE_MESSAGE
