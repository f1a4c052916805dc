"""Canonical bodies of the six capacity lease operations, read from hand-spelled frames.

`AcquireCapacity`, `RenewCapacity`, `ReleaseCapacity`, `ReclaimExpiredCapacity`,
`ReconcileCapacity` and `CapacityStatus` carry their request record under the one params field
`request`, read from a map only. The request records read from a map or a full sequence and are
written as maps of fixed size in declaration order, an absent option as nil; the schema marker
is always the text "1". Renewal and release share one record, as do reconciliation and status:
the same request gives the same params bytes under either name.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, array, as_frame, bin8, fixint, fixstr, mapping, u16, u64, field_list, method_body,
    method_expecting, params_body as body, params_error as error, params_frame, params_map,
)

ONE = fixstr("1")


def packed(value) -> bytes:
    return msgpack.packb(value, use_bin_type=True)


def request_params(record: bytes) -> bytes:
    return params_map(("request", record))


def canonical(name: str, record: dict) -> bytes:
    """The expected body: the record as a map in the order given, ints shortest, texts as str."""
    return method_body(name, packed({"request": record}))


# --- records and their field names -----------------------------------------------------------

ACQUIRE_NAMES = ("schema_version", "tenant_ref", "work_item_id", "owner_digest", "idempotency_key",
                 "priority", "demands", "lease_id", "ttl_ms", "now_ms", "cost_budget_micros",
                 "token_budget")
MUTATION_NAMES = ("schema_version", "tenant_ref", "owner_digest", "leases", "now_ms", "ttl_ms",
                  "idempotency_key")
RECLAIM_NAMES = ("schema_version", "tenant_ref", "cell_id", "max_count", "now_ms", "cursor")
STATUS_NAMES = ("schema_version", "tenant_ref", "cell_id", "lease_id", "max_count", "cursor")

DEMAND = {"cell_id": "c1", "resource_class": "gpu", "amount": 5}
ACQUIRE = {"schema_version": "1", "tenant_ref": "t1", "work_item_id": "w1", "owner_digest": "o1",
           "idempotency_key": "k1", "priority": "interactive", "demands": [DEMAND],
           "lease_id": "l1", "ttl_ms": 1000, "now_ms": 7, "cost_budget_micros": 10,
           "token_budget": 200}
FENCE = {"lease_id": "l1", "lease_epoch": 3, "fence_token": 256}
MUTATION = {"schema_version": "1", "tenant_ref": "t1", "owner_digest": "o1", "leases": [FENCE],
            "now_ms": 9, "ttl_ms": 0, "idempotency_key": "k"}
RECLAIM = {"schema_version": "1", "tenant_ref": "t1", "cell_id": "c1", "max_count": 2**32 - 1,
           "now_ms": 9, "cursor": ""}
STATUS = {"schema_version": "1", "tenant_ref": "t1", "cell_id": None, "lease_id": "l1",
          "max_count": 0, "cursor": "p2"}

OPERATIONS = (
    ("AcquireCapacity", ACQUIRE, ACQUIRE_NAMES, "CapacityAcquireRequest"),
    ("RenewCapacity", MUTATION, MUTATION_NAMES, "CapacityLeaseMutationRequest"),
    ("ReleaseCapacity", MUTATION, MUTATION_NAMES, "CapacityLeaseMutationRequest"),
    ("ReclaimExpiredCapacity", RECLAIM, RECLAIM_NAMES, "CapacityReclaimRequest"),
    ("ReconcileCapacity", STATUS, STATUS_NAMES, "CapacityStatusRequest"),
    ("CapacityStatus", STATUS, STATUS_NAMES, "CapacityStatusRequest"),
)
OPS = [pytest.param(*op, id=op[0]) for op in OPERATIONS]


# --- documented bodies -----------------------------------------------------------------------

def test_acquire_body_byte_for_byte():
    record = packed({**ACQUIRE, "demands": []})
    out = body("AcquireCapacity", request_params(record))
    assert out.hex(" ") == (
        "82 a6 6d 65 74 68 6f 64 af 41 63 71 75 69 72 65 43 61 70 61 63 69 74 79 a6 70 61 72 61 6d"
        " 73 81 a7 72 65 71 75 65 73 74 8c ae 73 63 68 65 6d 61 5f 76 65 72 73 69 6f 6e a1 31 aa 74"
        " 65 6e 61 6e 74 5f 72 65 66 a2 74 31 ac 77 6f 72 6b 5f 69 74 65 6d 5f 69 64 a2 77 31 ac 6f"
        " 77 6e 65 72 5f 64 69 67 65 73 74 a2 6f 31 af 69 64 65 6d 70 6f 74 65 6e 63 79 5f 6b 65 79"
        " a2 6b 31 a8 70 72 69 6f 72 69 74 79 ab 69 6e 74 65 72 61 63 74 69 76 65 a7 64 65 6d 61 6e"
        " 64 73 90 a8 6c 65 61 73 65 5f 69 64 a2 6c 31 a6 74 74 6c 5f 6d 73 cd 03 e8 a6 6e 6f 77 5f"
        " 6d 73 07 b2 63 6f 73 74 5f 62 75 64 67 65 74 5f 6d 69 63 72 6f 73 0a ac 74 6f 6b 65 6e 5f"
        " 62 75 64 67 65 74 cc c8")


@pytest.mark.parametrize("name, record, names, struct", OPS)
def test_map_and_sequence_forms_write_the_declared_map(name, record, names, struct):
    expected = canonical(name, record)
    assert body(name, request_params(packed(record))) == expected
    assert body(name, request_params(packed([record[n] for n in names]))) == expected
    reordered = dict(reversed(list(record.items())))
    assert body(name, request_params(packed(reordered))) == expected
    by_index = mapping(*((fixint(names.index(k)), packed(v)) for k, v in reordered.items()))
    assert body(name, request_params(by_index)) == expected
    assert body(name, params_map((bin8(b"request"), packed(record)))) == expected
    assert body(name, params_map((fixint(0), packed(record)))) == expected
    assert _canonical_request_body(params_frame(name, request_params(packed(record)), by_index=True)) \
        == expected


def test_shared_records_give_the_same_params_bytes():
    for pair, record in ((("RenewCapacity", "ReleaseCapacity"), MUTATION),
                         (("ReconcileCapacity", "CapacityStatus"), STATUS)):
        first, second = (body(n, request_params(packed(record))) for n in pair)
        assert first[first.index(b"\xa6params"):] == second[second.index(b"\xa6params"):]


OPTIONAL = {
    "AcquireCapacity": ("lease_id", "cost_budget_micros", "token_budget"),
    "RenewCapacity": ("ttl_ms", "idempotency_key"),
    "ReleaseCapacity": ("ttl_ms", "idempotency_key"),
    "ReclaimExpiredCapacity": ("cell_id", "cursor"),
    "ReconcileCapacity": ("cell_id", "lease_id", "cursor"),
    "CapacityStatus": ("cell_id", "lease_id", "cursor"),
}


@pytest.mark.parametrize("name, record, names, struct", OPS)
def test_left_out_options_are_written_as_nil(name, record, names, struct):
    optional = OPTIONAL[name]
    bare = {k: v for k, v in record.items() if k not in optional}
    with_nil = {k: (None if k in optional else v) for k, v in record.items()}
    expected = canonical(name, with_nil)
    assert body(name, request_params(packed(bare))) == expected
    assert body(name, request_params(packed(with_nil))) == expected


# --- refusals --------------------------------------------------------------------------------

@pytest.mark.parametrize("name, record, names, struct", OPS)
def test_family_refusals(name, record, names, struct):
    seq = packed([record[n] for n in names])
    assert error(name, array(seq)) == f"invalid type: sequence, expected {method_expecting(name)}"
    assert error(name, NIL) == f"invalid type: unit value, expected {method_expecting(name)}"
    assert error(name, params_map(("req", seq))) == "unknown field `req`, expected `request`"
    assert error(name, params_map((fixint(1), seq))) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert error(name, params_map((u16(0), seq))) == \
        "invalid type: integer `0`, expected field identifier"
    assert error(name, params_map(("request", seq), ("request", NIL))) == "duplicate field `request`"
    assert error(name, params_map()) == "missing field `request`"
    n = len(names)
    assert error(name, request_params(packed([record[k] for k in names[:-1]]))) == \
        f"invalid length {n - 1}, expected struct {struct} with {n} elements"
    assert error(name, request_params(packed({**record, "extra": 1}))) == \
        f"unknown field `extra`, expected {field_list(names)}"
    assert error(name, request_params(mapping((u64(n), fixint(0))))) == \
        f"invalid value: integer `{n}`, expected field index 0 <= i < {n}"
    assert error(name, request_params(packed({}))) == "missing field `schema_version`"
    assert error(name, request_params(packed({**record, "schema_version": 1}))) == \
        "invalid type: integer `1`, expected string or map"
    assert error(name, request_params(packed({**record, "schema_version": "2"}))) == \
        "unknown variant `2`, expected `1`"
    last_optional = OPTIONAL[name][-1]
    twice = params_map((last_optional, NIL), (last_optional, NIL))
    assert error(name, request_params(twice)) == f"duplicate field `{last_optional}`"
    assert error(name, request_params(fixstr("x"))) == f"invalid type: string \"x\", expected struct {struct}"


@pytest.mark.parametrize("name", ["ReclaimExpiredCapacity", "ReconcileCapacity", "CapacityStatus"])
def test_max_count_is_a_32_bit_count(name):
    record = RECLAIM if name == "ReclaimExpiredCapacity" else STATUS
    out = body(name, request_params(packed({**record, "max_count": 2**32 - 1})))
    assert b"\xa9max_count\xce\xff\xff\xff\xff" in out
    assert error(name, request_params(packed({**record, "max_count": 2**32}))) == \
        "invalid value: integer `4294967296`, expected u32"
    assert error(name, request_params(packed({**record, "max_count": -1}))) == \
        "invalid value: integer `-1`, expected u32"


def test_nested_demands_and_fences_refuse_with_their_texts():
    demand_error = error("AcquireCapacity", request_params(packed({**ACQUIRE, "demands": [{**DEMAND, "x": 1}]})))
    assert demand_error == "unknown field `x`, expected one of `cell_id`, `resource_class`, `amount`"
    assert error("AcquireCapacity", request_params(packed({**ACQUIRE, "demands": DEMAND}))) == \
        "invalid type: map, expected a sequence"
    assert error("AcquireCapacity", request_params(packed({**ACQUIRE, "priority": "urgent"}))) == \
        "unknown variant `urgent`, expected one of `interactive`, `orchestration`, `hydration`, " \
        "`background_ingestion`"
    assert error("AcquireCapacity", request_params(packed({**ACQUIRE, "demands": [
        {**DEMAND, "resource_class": "GPU"}]}))) == \
        "unknown variant `GPU`, expected one of `llm_generator`, `llm_embedding`, `gpu`, `worker`, " \
        "`cpu`, `broker`"
    assert error("RenewCapacity", request_params(packed({**MUTATION, "leases": [[ "l1", 1]]}))) == \
        "invalid length 2, expected struct CapacityLeaseFence with 3 elements"
    assert error("ReleaseCapacity", request_params(packed({**MUTATION, "leases": FENCE}))) == \
        "invalid type: map, expected a sequence"
    assert error("RenewCapacity", request_params(packed({**MUTATION, "now_ms": 1.0}))) == \
        "invalid type: floating point `1.0`, expected u64"
    assert error("RenewCapacity", request_params(packed({**MUTATION, "now_ms": -1}))) == \
        "invalid value: integer `-1`, expected u64"


def test_schema_marker_forms_are_written_as_the_text_one():
    for marker in (mapping((ONE, NIL)), mapping((bin8(b"1"), packed({}))), mapping((fixint(0), NIL))):
        record = params_map(*((k, marker if k == "schema_version" else packed(v)) for k, v in STATUS.items()))
        assert body("CapacityStatus", request_params(record)) == canonical("CapacityStatus", STATUS)
    bad = params_map(*((k, mapping((fixint(1), NIL)) if k == "schema_version" else packed(v))
                       for k, v in STATUS.items()))
    assert error("CapacityStatus", request_params(bad)) == \
        "invalid value: integer `1`, expected variant index 0 <= i < 1"


# --- canonical fixed point -------------------------------------------------------------------

u64s = st.integers(0, 2**64 - 1)
texts = st.text(max_size=8)


def opt(strategy):
    return st.none() | strategy


demands = st.lists(st.fixed_dictionaries({
    "cell_id": texts,
    "resource_class": st.sampled_from(["llm_generator", "llm_embedding", "gpu", "worker", "cpu", "broker"]),
    "amount": u64s}), max_size=3)
fences = st.lists(st.fixed_dictionaries({"lease_id": texts, "lease_epoch": u64s, "fence_token": u64s}),
                  max_size=3)

RECORDS = {
    "AcquireCapacity": st.fixed_dictionaries({
        "schema_version": st.just("1"), "tenant_ref": texts, "work_item_id": texts, "owner_digest": texts,
        "idempotency_key": texts,
        "priority": st.sampled_from(["interactive", "orchestration", "hydration", "background_ingestion"]),
        "demands": demands, "lease_id": opt(texts), "ttl_ms": u64s, "now_ms": u64s,
        "cost_budget_micros": opt(u64s), "token_budget": opt(u64s)}),
    "RenewCapacity": st.fixed_dictionaries({
        "schema_version": st.just("1"), "tenant_ref": texts, "owner_digest": texts, "leases": fences,
        "now_ms": u64s, "ttl_ms": opt(u64s), "idempotency_key": opt(texts)}),
    "ReclaimExpiredCapacity": st.fixed_dictionaries({
        "schema_version": st.just("1"), "tenant_ref": texts, "cell_id": opt(texts),
        "max_count": st.integers(0, 2**32 - 1), "now_ms": u64s, "cursor": opt(texts)}),
    "CapacityStatus": st.fixed_dictionaries({
        "schema_version": st.just("1"), "tenant_ref": texts, "cell_id": opt(texts), "lease_id": opt(texts),
        "max_count": st.integers(0, 2**32 - 1), "cursor": opt(texts)}),
}
RECORDS["ReleaseCapacity"] = RECORDS["RenewCapacity"]
NAMES = {name: names for name, _, names, _ in OPERATIONS}
NESTED = {"demands": ("cell_id", "resource_class", "amount"),
          "leases": ("lease_id", "lease_epoch", "fence_token")}


def ordered(name: str, record: dict) -> dict:
    """The record with its fields, and those of its demands or fences, in declaration order."""
    def field(key):
        value = record[key]
        if key in NESTED:
            return [{k: item[k] for k in NESTED[key]} for item in value]
        return value
    return {key: field(key) for key in NAMES[name]}
RECORDS["ReconcileCapacity"] = RECORDS["CapacityStatus"]


@given(st.sampled_from(sorted(RECORDS)).flatmap(lambda name: st.tuples(st.just(name), RECORDS[name])))
def test_canonical_body_reads_back_to_itself(case):
    name, drawn = case
    record = ordered(name, drawn)
    out = body(name, request_params(packed(drawn)))
    assert out == canonical(name, record)
    assert _canonical_request_body(as_frame(out)) == out
