"""The source-ingestion operations SourceIngest and SourceIngestStatus: the ingestion batch with
its records, relationships, withdrawals, checkpoints and live set (the single params field
`request`, a map only), its JSON values held in canonical key order within their depth and size
bounds, and the status request's two resource ids; read strictly and written back canonically.

Every batch accepted here also passes the ingestion rules (stream and connector agreement, bounded
texts, what each mode may declare), so the cases hold with those rules in force."""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    Raw, array16, as_frame, enc, fixmap, fixstr, params_body, params_error, request, str32, text,
    with_,
)

DIGEST = "0123456789abcdef" * 4
PROVENANCE = {"connector": "crm", "adapter_kind": "mcp", "server": "srv", "tool": "list",
              "tool_schema_sha256": DIGEST, "source_uri": "crm://orders"}
E1 = {"stream": "orders", "record_id": "r1"}
E2 = {"stream": "orders", "record_id": "r2"}
E3 = {"stream": "orders", "record_id": "r3"}
RECORD = {"stream": "orders", "record_id": "r1", "mapping_reference": "map", "payload": {"a": 1},
          "updated_at": "t1", "provenance": PROVENANCE}
RELATIONSHIP = {"source": E1, "target": E2, "relation_reference": "rel", "properties": {"w": 2},
                "provenance": PROVENANCE}
CHECKPOINT = {"stream": "orders", "position": {"offset": 10}, "content_hash": DIGEST, "watermark": "w1",
              "pending_watermark": "w2"}
WITHDRAWAL = {"entity": E3, "reason": "gone"}
# A delta batch, in canonical order with every key.
BATCH = {"connector": "crm", "mode": "delta", "strict_schema": True, "records": [RECORD],
         "relationships": [RELATIONSHIP], "provider_checkpoint": CHECKPOINT,
         "expected_previous_checkpoint": None, "authoritative_live_ids": None,
         "empty_authoritative_approval": None, "withdrawals": [WITHDRAWAL]}
BATCH_FIELDS = tuple(BATCH)


def body(batch) -> bytes:
    return params_body("SourceIngest", enc({"request": batch}))


def error(batch) -> str:
    return params_error("SourceIngest", enc({"request": batch}))


def written(batch) -> bytes:
    return enc({"method": "SourceIngest", "params": {"request": batch}})


def reversed_(record: dict) -> dict:
    return dict(reversed(list(record.items())))


# --- documented bodies -----------------------------------------------------------------------

def test_status_body_bytes():
    out = params_body("SourceIngestStatus", enc({"stream": "orders", "connector": "crm"}))
    assert out == bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 b2 53 6f 75 72 63 65 49 6e 67 65 73 74 53 74 61 74 75 73"
        " a6 70 61 72 61 6d 73 82 a9 63 6f 6e 6e 65 63 74 6f 72 a3 63 72 6d a6 73 74 72 65 61 6d"
        " a6 6f 72 64 65 72 73")
    assert params_body("SourceIngestStatus", enc({0: "crm", 1: "orders"})) == out


def test_ingest_body_begins_with_the_ten_entry_batch():
    out = body(BATCH)
    assert out == written(BATCH)
    start = bytes.fromhex("a6 70 61 72 61 6d 73 81 a7 72 65 71 75 65 73 74 8a a9 63 6f 6e 6e 65 63 74 6f 72")
    assert out[len(fixmap(2) + fixstr("method") + fixstr("SourceIngest")):].startswith(start)


def test_entity_reference_bytes():
    e1 = bytes.fromhex("82 a6 73 74 72 65 61 6d a6 6f 72 64 65 72 73 a9 72 65 63 6f 72 64 5f 69 64 a2 72 31")
    for sent in ({"record_id": "r1", "stream": "orders"}, ["orders", "r1"]):
        out = body(with_(BATCH, relationships=[with_(RELATIONSHIP, source=sent)]))
        assert e1 in out
        assert out == written(BATCH)


# --- the batch -------------------------------------------------------------------------------

BARE = with_(BATCH, relationships=[], withdrawals=[])
RECONCILE = with_(BATCH, mode="reconcile", authoritative_live_ids=[E1, E2], withdrawals=[])
EMPTY_FULL = with_(BARE, mode="full", records=[], empty_authoritative_approval="ticket-7")


@pytest.mark.parametrize(("given", "out"), [
    pytest.param(BATCH, BATCH, id="canonical"),
    pytest.param(reversed_(BATCH), BATCH, id="keys-reversed"),
    pytest.param(list(BATCH.values()), BATCH, id="ten-element-sequence"),
    pytest.param(list(BARE.values())[:9], BARE, id="nine-element-sequence"),
    pytest.param(with_(BARE, relationships=..., withdrawals=..., expected_previous_checkpoint=...,
                       authoritative_live_ids=..., empty_authoritative_approval=...), BARE, id="keys-left-out"),
    pytest.param({i: v for i, v in enumerate(BATCH.values())}, BATCH, id="integer-keys"),
    pytest.param(with_(BATCH, mode={"delta": None}), BATCH, id="mode-map-nil"),
    pytest.param(with_(BATCH, mode={"delta": {}}), BATCH, id="mode-map-empty"),
    pytest.param(with_(BATCH, mode={1: None}), BATCH, id="mode-index"),
    pytest.param(RECONCILE, RECONCILE, id="reconcile"),
    pytest.param(with_(RECONCILE, records=[], relationships=[], authoritative_live_ids=[],
                       empty_authoritative_approval="ticket-7"),
                 with_(RECONCILE, records=[], relationships=[], authoritative_live_ids=[],
                       empty_authoritative_approval="ticket-7"), id="reconcile-empty-live-set"),
    pytest.param(EMPTY_FULL, EMPTY_FULL, id="full-empty-approved"),
    pytest.param(with_(BATCH, expected_previous_checkpoint=["orders", {"offset": 9}]),
                 with_(BATCH, expected_previous_checkpoint={"stream": "orders", "position": {"offset": 9}}),
                 id="previous-checkpoint-sequence"),
])
def test_batch_canonical(given, out):
    assert body(given) == written(out)


@pytest.mark.parametrize(("given", "out"), [
    pytest.param(reversed_(RECORD), RECORD, id="keys-reversed"),
    pytest.param({i: v for i, v in reversed(list(enumerate(RECORD.values())))}, RECORD, id="integer-keys"),
    pytest.param(list(RECORD.values()), RECORD, id="sequence"),
    pytest.param(with_(RECORD, updated_at=None), with_(RECORD, updated_at=...), id="updated-at-nil"),
    pytest.param(with_(RECORD, updated_at=...), with_(RECORD, updated_at=...), id="updated-at-left-out"),
    pytest.param(with_(RECORD, payload={"b": 1, "a": {"d": [], "c": None}}),
                 with_(RECORD, payload={"a": {"c": None, "d": []}, "b": 1}), id="payload-key-order"),
    pytest.param(with_(RECORD, payload={"f": 1.0, "i": 1, "n": -1, "s": "é"}),
                 with_(RECORD, payload={"f": 1.0, "i": 1, "n": -1, "s": "é"}), id="payload-kinds"),
    pytest.param(with_(RECORD, provenance=list(PROVENANCE.values())), RECORD, id="provenance-sequence"),
])
def test_record_canonical(given, out):
    assert body(with_(BATCH, records=[given])) == written(with_(BATCH, records=[out]))


def test_payload_numbers_keep_their_kind():
    out = body(with_(BATCH, records=[with_(RECORD, payload={"f": 1.0, "i": 1})]))
    assert fixstr("f") + b"\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00" + fixstr("i") + b"\x01" in out
    single = Raw(b"\xca\x3f\xc0\x00\x00")  # 1.5 as a 32-bit float is written as a 64-bit one
    out = body(with_(BATCH, records=[with_(RECORD, payload={"f": single})]))
    assert fixstr("f") + b"\xcb\x3f\xf8\x00\x00\x00\x00\x00\x00" in out


@pytest.mark.parametrize(("given", "out"), [
    pytest.param(reversed_(RELATIONSHIP), RELATIONSHIP, id="keys-reversed"),
    pytest.param(list(RELATIONSHIP.values()), RELATIONSHIP, id="sequence"),
    pytest.param({i: v for i, v in enumerate(RELATIONSHIP.values())}, RELATIONSHIP, id="integer-keys"),
    pytest.param(with_(RELATIONSHIP, properties=None), with_(RELATIONSHIP, properties=...), id="properties-nil"),
    pytest.param(with_(RELATIONSHIP, properties=...), with_(RELATIONSHIP, properties=...), id="properties-left-out"),
    pytest.param(with_(RELATIONSHIP, properties={"b": 1, "a": 2}), with_(RELATIONSHIP, properties={"a": 2, "b": 1}),
                 id="properties-key-order"),
    pytest.param(with_(RELATIONSHIP, source=E2, target=E1), with_(RELATIONSHIP, source=E2, target=E1),
                 id="reversed-endpoints"),
])
def test_relationship_canonical(given, out):
    assert body(with_(BATCH, relationships=[given])) == written(with_(BATCH, relationships=[out]))


@pytest.mark.parametrize(("given", "out"), [
    pytest.param(reversed_(CHECKPOINT), CHECKPOINT, id="keys-reversed"),
    pytest.param(list(CHECKPOINT.values()), CHECKPOINT, id="sequence"),
    pytest.param({4: "w2", 3: "w1", 2: DIGEST, 1: {"offset": 10}, 0: "orders"}, CHECKPOINT, id="integer-keys"),
    pytest.param(with_(CHECKPOINT, content_hash=None, watermark=None, pending_watermark=None),
                 {"stream": "orders", "position": {"offset": 10}}, id="optional-nil"),
    pytest.param(["orders", None], {"stream": "orders", "position": None}, id="position-null"),
    pytest.param(with_(CHECKPOINT, position={"b": 1, "a": 2}), with_(CHECKPOINT, position={"a": 2, "b": 1}),
                 id="position-key-order"),
])
def test_checkpoint_canonical(given, out):
    assert body(with_(BATCH, provider_checkpoint=given)) == written(with_(BATCH, provider_checkpoint=out))


def test_withdrawal_canonical():
    out = written(BATCH)
    assert body(with_(BATCH, withdrawals=[reversed_(WITHDRAWAL)])) == out
    assert body(with_(BATCH, withdrawals=[[E3, "gone"]])) == out
    assert body(with_(BATCH, withdrawals=[{0: ["orders", "r3"], 1: "gone"}])) == out


FIELDS_OF = {
    "SourceEntityRef": "`stream` or `record_id`",
    "SourceWithdrawal": "`entity` or `reason`",
    "SourceCheckpoint": "one of `stream`, `position`, `content_hash`, `watermark`, `pending_watermark`",
    "SourceRecord": "one of `stream`, `record_id`, `mapping_reference`, `payload`, `updated_at`, `provenance`",
    "SourceRecordProvenance": "one of `connector`, `adapter_kind`, `server`, `tool`, `tool_schema_sha256`, "
                              "`source_uri`",
    "SourceRelationship": "one of `source`, `target`, `relation_reference`, `properties`, `provenance`",
    "SourceIngestionBatch": "one of " + ", ".join(f"`{name}`" for name in BATCH_FIELDS),
}
ID_LENGTH = "resource id must contain 1..=1024 bytes"
ID_ALPHABET = "resource id must use the canonical ASCII identifier alphabet"
ID_TYPE = "expected a canonical resource id containing at most 1024 bytes"
HEX = "value must be exactly 32 bytes encoded as lowercase hex"


def record_with(**changes):
    return with_(BATCH, records=[with_(RECORD, **changes)])


def relationship_with(**changes):
    return with_(BATCH, relationships=[with_(RELATIONSHIP, **changes)])


@pytest.mark.parametrize(("given", "message"), [
    # The batch record.
    pytest.param(with_(BATCH, provider_checkpoint=...), "missing field `provider_checkpoint`", id="no-checkpoint"),
    pytest.param(with_(BATCH, mode=..., records=...), "missing field `mode`", id="no-mode-no-records"),
    pytest.param(with_(BATCH, Mode="full"), f"unknown field `Mode`, expected {FIELDS_OF['SourceIngestionBatch']}",
                 id="capitalised-key"),
    pytest.param({10: None}, "invalid value: integer `10`, expected field index 0 <= i < 10", id="index-10"),
    pytest.param(list(BATCH.values())[:4], "invalid length 5, expected struct SourceIngestionBatch with 10 elements",
                 id="four-elements"),
    pytest.param(list(BATCH.values())[:8], "invalid length 8, expected struct SourceIngestionBatch with 10 elements",
                 id="eight-elements"),
    pytest.param(list(BATCH.values()) + [None], "invalid length 11, expected 10 elements in sequence",
                 id="eleven-elements"),
    pytest.param("batch", 'invalid type: string "batch", expected struct SourceIngestionBatch', id="text"),
    pytest.param(with_(BATCH, strict_schema=1), "invalid type: integer `1`, expected a boolean", id="strict-int"),
    pytest.param(with_(BATCH, relationships=None),
                 "invalid type: unit value, expected an array containing at most 4096 items", id="relationships-nil"),
    pytest.param(with_(BATCH, withdrawals=None),
                 "invalid type: unit value, expected an array containing at most 1024 items", id="withdrawals-nil"),
    pytest.param(with_(BATCH, records={}), "invalid type: map, expected an array containing at most 1024 items",
                 id="records-map"),
    pytest.param(with_(BATCH, provider_checkpoint=None), "invalid type: unit value, expected struct SourceCheckpoint",
                 id="checkpoint-nil"),
    pytest.param(with_(BATCH, empty_authoritative_approval=b"\xff"), "invalid value: byte array, expected a string",
                 id="approval-bad-utf8"),
    pytest.param(with_(BATCH, authoritative_live_ids=E1),
                 "invalid type: map, expected an array containing at most 16384 items", id="live-ids-map"),
    # The mode.
    pytest.param(with_(BATCH, mode={"delta": 1}), "invalid type: integer `1`, expected unit", id="mode-payload"),
    pytest.param(with_(BATCH, mode={}), "invalid value: map, expected map with a single key", id="mode-empty-map"),
    pytest.param(with_(BATCH, mode={3: None}), "invalid value: integer `3`, expected variant index 0 <= i < 3",
                 id="mode-index-3"),
    pytest.param(with_(BATCH, mode="Full"), "unknown variant `Full`, expected one of `full`, `delta`, `reconcile`",
                 id="mode-capitalised"),
    pytest.param(with_(BATCH, mode=0), "invalid type: integer `0`, expected string or map", id="mode-int"),
    pytest.param(with_(BATCH, mode=b"full"), "invalid type: byte array, expected string or map", id="mode-bin"),
    # The connector.
    pytest.param(with_(BATCH, connector=""), ID_LENGTH, id="connector-empty"),
    pytest.param(with_(BATCH, connector="c" * 1025), ID_LENGTH, id="connector-1025"),
    pytest.param(with_(BATCH, connector="c rm"), ID_ALPHABET, id="connector-blank"),
    pytest.param(with_(BATCH, connector=b"crm"), f"invalid type: byte array, {ID_TYPE}", id="connector-bin"),
    # Records.
    pytest.param(with_(BATCH, records=[with_(RECORD, note=1)]),
                 f"unknown field `note`, expected {FIELDS_OF['SourceRecord']}", id="record-unknown"),
    pytest.param(with_(BATCH, records=[with_(RECORD, record_id=..., provenance=...)]), "missing field `record_id`",
                 id="record-missing"),
    pytest.param(with_(BATCH, records=[list(RECORD.values())[:4]]),
                 "invalid length 5, expected struct SourceRecord with 6 elements", id="record-four"),
    pytest.param(with_(BATCH, records=[list(RECORD.values()) + [None]]),
                 "invalid length 7, expected 6 elements in sequence", id="record-seven"),
    pytest.param(with_(BATCH, records=[{6: None}]), "invalid value: integer `6`, expected field index 0 <= i < 6",
                 id="record-index-6"),
    pytest.param(record_with(stream="or ders"), ID_ALPHABET, id="record-stream-blank"),
    pytest.param(record_with(stream="s" * 1025), ID_LENGTH, id="record-stream-1025"),
    pytest.param(record_with(payload=Raw(b"\xcb\x7f\xf8" + b"\x00" * 6)), "non-finite JSON number", id="payload-nan"),
    pytest.param(record_with(payload=Raw(fixmap(2) + fixstr("a") + b"\x01" + fixstr("a") + b"\x02")),
                 "duplicate MessagePack map key", id="payload-repeated-key"),
    pytest.param(record_with(payload={"k": b"x"}),
                 "invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys",
                 id="payload-bin"),
    pytest.param(record_with(provenance=with_(PROVENANCE, tool_schema_sha256=DIGEST.upper())), HEX,
                 id="schema-digest-upper"),
    pytest.param(record_with(provenance=with_(PROVENANCE, tool_schema_sha256=DIGEST[:63])), HEX,
                 id="schema-digest-63"),
    pytest.param(record_with(provenance=with_(PROVENANCE, tool_schema_sha256=DIGEST[:63] + "g")), HEX,
                 id="schema-digest-g"),
    pytest.param(record_with(provenance=with_(PROVENANCE, tool_schema_sha256=DIGEST.encode())),
                 "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters",
                 id="schema-digest-bin"),
    pytest.param(record_with(provenance=with_(PROVENANCE, adapter_kind="a" * 1025)), ID_LENGTH, id="adapter-1025"),
    pytest.param(record_with(provenance=with_(PROVENANCE, extra=1)),
                 f"unknown field `extra`, expected {FIELDS_OF['SourceRecordProvenance']}", id="provenance-unknown"),
    pytest.param(record_with(provenance=with_(PROVENANCE, connector=..., source_uri=...)),
                 "missing field `connector`", id="provenance-missing"),
    # Relationships.
    pytest.param(relationship_with(kind="x"), f"unknown field `kind`, expected {FIELDS_OF['SourceRelationship']}",
                 id="relationship-unknown"),
    pytest.param(relationship_with(target=..., provenance=...), "missing field `target`", id="relationship-missing"),
    pytest.param(with_(BATCH, relationships=[list(RELATIONSHIP.values())[:3]]),
                 "invalid length 4, expected struct SourceRelationship with 5 elements", id="relationship-three"),
    pytest.param(relationship_with(source=with_(E1, kind="x")),
                 f"unknown field `kind`, expected {FIELDS_OF['SourceEntityRef']}", id="entity-unknown"),
    pytest.param(relationship_with(source={2: "x"}), "invalid value: integer `2`, expected field index 0 <= i < 2",
                 id="entity-index-2"),
    pytest.param(relationship_with(source=["orders"]), "invalid length 1, expected struct SourceEntityRef with 2 elements",
                 id="entity-one"),
    pytest.param(relationship_with(source=with_(E1, stream="or ders")), ID_ALPHABET, id="entity-stream-blank"),
    pytest.param(relationship_with(source=with_(E1, stream="")), ID_LENGTH, id="entity-stream-empty"),
    # Checkpoints.
    pytest.param(with_(BATCH, provider_checkpoint=["orders"]),
                 "invalid length 1, expected struct SourceCheckpoint with 5 elements", id="checkpoint-one"),
    pytest.param(with_(BATCH, provider_checkpoint=with_(CHECKPOINT, cursor=1)),
                 f"unknown field `cursor`, expected {FIELDS_OF['SourceCheckpoint']}", id="checkpoint-unknown"),
    pytest.param(with_(BATCH, provider_checkpoint=with_(CHECKPOINT, content_hash=DIGEST.upper())), HEX,
                 id="content-hash-upper"),
    pytest.param(with_(BATCH, provider_checkpoint=with_(CHECKPOINT, content_hash=DIGEST[1:])), HEX,
                 id="content-hash-63"),
    # Withdrawals.
    pytest.param(with_(BATCH, withdrawals=[with_(WITHDRAWAL, note="x")]),
                 f"unknown field `note`, expected {FIELDS_OF['SourceWithdrawal']}", id="withdrawal-unknown"),
    pytest.param(with_(BATCH, withdrawals=[[E3]]), "invalid length 1, expected struct SourceWithdrawal with 2 elements",
                 id="withdrawal-one"),
    pytest.param(with_(BATCH, withdrawals=[[E3, "gone", "x"]]), "invalid length 3, expected 2 elements in sequence",
                 id="withdrawal-three"),
])
def test_batch_refusals(given, message):
    assert error(given) == message


def test_list_bounds_are_checked_on_the_count():
    def over(n: int) -> Raw:
        # `n` elements, the first malformed: refused before any element is read.
        return Raw(array16(n) + fixstr("x") + b"\xc0" * (n - 1))

    assert error(with_(BATCH, records=over(1025))) == "collection exceeds 1024 items"
    assert error(with_(BATCH, relationships=over(4097))) == "collection exceeds 4096 items"
    assert error(with_(BATCH, withdrawals=over(1025))) == "collection exceeds 1024 items"
    assert error(with_(BATCH, mode="reconcile", withdrawals=[], authoritative_live_ids=over(16385))) == \
        "collection exceeds 16384 items"


def test_lists_at_their_bounds_are_read():
    records = [with_(RECORD, record_id=f"r{k}") for k in range(1024)]
    batch = with_(BARE, records=records)
    assert body(batch) == written(batch)
    live = [{"stream": "orders", "record_id": f"r{k}"} for k in range(16384)]
    batch = with_(BARE, mode="reconcile", records=[], authoritative_live_ids=live)
    assert body(batch) == written(batch)


# --- source JSON bounds ----------------------------------------------------------------------

def payload_text(n: int) -> Raw:
    """{"a": "x" * n}: its canonical text {"a":"..."} has n + 8 bytes."""
    return Raw(fixmap(1) + fixstr("a") + str32("x" * n))


def test_payload_text_is_bounded_at_one_mebibyte():
    limit = 1 << 20
    accepted = record_with(payload=payload_text(limit - 8))
    assert body(accepted) == written(record_with(payload={"a": "x" * (limit - 8)}))
    assert error(record_with(payload=payload_text(limit - 7))) == "source JSON exceeds the record byte limit"
    # Escapes count as written: a control byte takes six bytes of text.
    controls = (limit - 8) // 6
    tight = {"a": "\x01" * controls + "x" * (limit - 8 - 6 * controls)}
    assert body(record_with(payload=tight)) == written(record_with(payload=tight))
    assert error(record_with(payload={"a": "\x01" * controls + "x" * (limit - 7 - 6 * controls)})) == \
        "source JSON exceeds the record byte limit"
    # The same bound on properties and on a position.
    assert error(relationship_with(properties=payload_text(limit - 7))) == "source JSON exceeds the record byte limit"
    assert error(with_(BATCH, provider_checkpoint=with_(CHECKPOINT, position=payload_text(limit - 7)))) == \
        "source JSON exceeds the record byte limit"


def nested(depth: int, inner) -> dict:
    """An object holding `depth` levels of one-element arrays around `inner`."""
    value = inner
    for _ in range(depth):
        value = [value]
    return {"a": value}


def test_payload_depth_is_bounded_at_64():
    # The object is at depth 0; 63 arrays put `inner` at depth 64.
    assert body(record_with(payload=nested(63, 1))) == written(record_with(payload=nested(63, 1)))
    assert body(record_with(payload=nested(63, []))) == written(record_with(payload=nested(63, [])))
    assert error(record_with(payload=nested(64, 1))) == "source JSON nesting limit exceeded"
    # Any value past depth 64 is refused, an empty object too.
    assert error(relationship_with(properties=nested(64, {}))) == "source JSON nesting limit exceeded"


# --- SourceIngestStatus ----------------------------------------------------------------------

STATUS = {"connector": "crm", "stream": "orders"}


@pytest.mark.parametrize(("given", "message"), [
    ({"connector": "crm"}, "missing field `stream`"),
    ({}, "missing field `connector`"),
    (with_(STATUS, limit=1), "unknown field `limit`, expected `connector` or `stream`"),
    (["crm", "orders"], "invalid type: sequence, expected struct variant Method::SourceIngestStatus"),
    (with_(STATUS, connector="c" * 1025), ID_LENGTH),
    (with_(STATUS, connector=""), ID_LENGTH),
    (with_(STATUS, stream="ordérs"), ID_ALPHABET),
    (with_(STATUS, stream=b"orders"), f"invalid type: byte array, {ID_TYPE}"),
    (with_(STATUS, stream=7), f"invalid type: integer `7`, {ID_TYPE}"),
])
def test_status_refusals(given, message):
    assert params_error("SourceIngestStatus", enc(given)) == message


def test_status_bounds():
    longest = with_(STATUS, connector="#-./:@_" + "c" * 1017)
    assert params_body("SourceIngestStatus", enc(longest)) == \
        enc({"method": "SourceIngestStatus", "params": longest})


# --- the params reading rule -----------------------------------------------------------------

def _rid(name: str) -> tuple[bytes, bytes]:
    return text(f"{name}-id"), text(f"{name}-id")


def _batch(name: str) -> tuple[bytes, bytes]:
    return enc(list(BARE.values())[:9]), enc(BARE)


class TestFamilyRules(FamilyRules):
    family = Family(sample={"rid": _rid, "batch": _batch})
    operations = (
        Operation("SourceIngest", 437, (req("request", "batch"),)),
        Operation("SourceIngestStatus", 438, (req("connector", "rid"), req("stream", "rid"))),
    )


def test_request_failure_comes_before_a_later_key():
    given = enc({"request": with_(BATCH, mode=...), "batch": None})
    assert params_error("SourceIngest", given) == "missing field `mode`"
    assert params_error("SourceIngest", enc({"request": BATCH, "request2": None})) == \
        "unknown field `request2`, expected `request`"


# --- fixed point -----------------------------------------------------------------------------

ids = st.text(alphabet="abcdefghijklmnopqrstuvwxyz0123456789#-./:@_", min_size=1, max_size=8)
words = st.text(min_size=1, max_size=10)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False, allow_infinity=False)
    | st.text(max_size=10),
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(max_size=5), inner, max_size=3),
    max_leaves=10)
objects = st.dictionaries(st.text(max_size=5), json_values, max_size=4)


@st.composite
def batches(draw):
    stream, connector = draw(ids), draw(ids)
    provenance = {"connector": connector, "adapter_kind": draw(ids), "server": draw(words), "tool": draw(words),
                  "tool_schema_sha256": draw(st.binary(min_size=32, max_size=32)).hex(),
                  "source_uri": draw(words)}
    record_ids = draw(st.lists(words, max_size=4, unique=True))
    records = []
    for rid in record_ids:
        record = {"stream": stream, "record_id": rid, "mapping_reference": draw(words), "payload": draw(objects)}
        if draw(st.booleans()):
            record["updated_at"] = draw(words)
        record["provenance"] = provenance
        records.append(record)
    pairs = draw(st.lists(st.tuples(words, words).filter(lambda p: p[0] != p[1]), max_size=3,
                          unique=True))
    relationships = []
    for source, target in pairs:
        relationship = {"source": {"stream": stream, "record_id": source},
                        "target": {"stream": stream, "record_id": target}, "relation_reference": draw(words)}
        if draw(st.booleans()):
            relationship["properties"] = draw(objects)
        relationship["provenance"] = provenance
        relationships.append(relationship)
    checkpoint = {"stream": stream, "position": draw(json_values)}
    if draw(st.booleans()):
        checkpoint["watermark"] = draw(words)
    mode = draw(st.sampled_from(["full", "delta", "reconcile"]))
    live, approval, withdrawals = None, None, []
    endpoints = set(record_ids) | {p for pair in pairs for p in pair}
    if mode == "full" and not records and not relationships:
        approval = draw(words)
    elif mode == "delta":
        gone = draw(st.lists(words.filter(lambda w: w not in endpoints), max_size=3, unique=True))
        withdrawals = [{"entity": {"stream": stream, "record_id": w}, "reason": draw(words)} for w in gone]
    elif mode == "reconcile":
        live = [{"stream": stream, "record_id": w} for w in sorted(endpoints)]
        if not live:
            approval = draw(words)
    return {"connector": connector, "mode": mode, "strict_schema": draw(st.booleans()), "records": records,
            "relationships": relationships, "provider_checkpoint": checkpoint,
            "expected_previous_checkpoint": None, "authoritative_live_ids": live,
            "empty_authoritative_approval": approval, "withdrawals": withdrawals}


def _sorted_json(value):
    """The value as it is written back: object members in key order."""
    if isinstance(value, dict):
        return {k: _sorted_json(value[k]) for k in sorted(value, key=lambda k: k.encode())}
    if isinstance(value, list):
        return [_sorted_json(v) for v in value]
    return value


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(batches(), st.booleans())
def test_canonical_body_reads_back_to_itself(batch, as_sequence):
    sent = list(batch.values()) if as_sequence else batch
    frame = request(fixstr("SourceIngest"), ("params", enc({"request": Raw(msgpack.packb(sent))})))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]
    assert list(got) == list(BATCH_FIELDS)
    for written_record, record in zip(got["records"], batch["records"]):
        assert list(written_record) == [k for k in RECORD if k in record]
        assert list(written_record["payload"]) == sorted(record["payload"], key=lambda k: k.encode())
        assert msgpack.packb(_sorted_json(record["payload"])) in out
    assert got["provider_checkpoint"]["position"] == batch["provider_checkpoint"]["position"]


@settings(max_examples=100, deadline=None)
@given(ids, ids)
def test_status_reads_back_to_itself(connector, stream):
    frame = request(fixstr("SourceIngestStatus"), ("params", enc({"stream": stream, "connector": connector})))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    assert out == enc({"method": "SourceIngestStatus", "params": {"connector": connector, "stream": stream}})
