"""Canonical bodies of the work-item resource reservation, reservation status and resource host
operations, read from hand-spelled frames.

Each carries its request record under `request`: the three reservation operations share one
record, the two status queries another, and `UpdateResourceHost` its own. Every key of these
records is required, optional values included (nil means absent and is written as nil). Values
are carried, never judged: fences, clocks and self-reported figures pass as given.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, field_list, fixint, u16, value_body as body, value_canonical as canonical,
    value_error as error, reordered,
)

SETTINGS = settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])

RESERVATION_OPS = ("ReserveWorkItemResources", "ReleaseWorkItemResources", "ReclaimWorkItemResources")
STATUS_OPS = ("QueryWorkItemReservation", "ResourceReservationStatus")


REQUIREMENT = {"cpu_weight": 1, "memory_mib": 2, "disk_mib": 3, "process_slots": 4}

RESERVATION = {
    "schema_version": "1", "tenant_ref": "t", "work_item_id": "w", "owner_id": "o", "fence": "f",
    "lease_epoch": 5, "fencing_token": 6, "attempt": 7, "reservation_id": "r",
    "input_fingerprint": "fp", "profile_name": "p", "profile_version": "v", "host_ref": "h",
    "requirement": REQUIREMENT, "target_kind": "local", "target_alias": None, "repository_id": "repo",
    "branch": "main", "concurrency_key": "ck", "concurrency_limit": None,
    "repository_exclusive": True, "branch_exclusive": False, "required_labels": ["gpu"],
    "anti_affinity": [], "fairness_group": "g", "fairness_cost": 1,
    "disk_low_watermark_mib": 900, "disk_high_watermark_mib": 100, "disk_policy_key": "d",
    "reserved_at_ms": 2000, "expires_at_ms": 1000, "idempotency_key": "ik", "now_ms": 1500,
    "expected_host_revision": None, "expected_lifecycle_revision": 2**64 - 1,
}

STATUS = {
    "schema_version": "1", "tenant_ref": "", "work_item_id": None, "reservation_id": "r",
    "host_ref": None, "owner_id": None, "fence": None, "attempt": None, "lease_epoch": None,
    "fencing_token": 9, "input_fingerprint": None, "fairness_group": None, "limit": 0,
    "cursor": None, "now_ms": 1,
}

HOST = {
    "schema_version": "1", "tenant_ref": "t", "host_ref": "h", "revision": 3,
    "capacity": REQUIREMENT, "observed": {k: v * 10 for k, v in REQUIREMENT.items()},
    "heartbeat_at_ms": 10, "heartbeat_ttl_ms": 0, "now_ms": 11, "draining": False,
    "quarantined": True, "labels": [], "target_kind": "inventory_alias", "target_alias": None,
    "disk_used_mib": 50, "disk_capacity_mib": 40,
}


# --- canonical bodies ------------------------------------------------------------------------

@pytest.mark.parametrize("name", RESERVATION_OPS)
def test_reservation_operations_share_the_record(name):
    written = canonical(name, {"request": RESERVATION})
    assert body(name, {"request": reordered(RESERVATION)}) == written
    assert body(name, {"request": list(RESERVATION.values())}) == written
    assert body(name, {Raw(fixint(0)): RESERVATION}) == written
    assert body(name, {"request": RESERVATION}, by_index=True) == written


@pytest.mark.parametrize("name", STATUS_OPS)
def test_status_operations_share_the_record(name):
    written = canonical(name, {"request": STATUS})
    assert body(name, {"request": reordered(STATUS)}) == written
    assert body(name, {b"request": list(STATUS.values())}) == written
    # Keys by field index.
    by_index = {Raw(fixint(k)): v for k, v in enumerate(STATUS.values())}
    assert body(name, {"request": by_index}) == written


def test_update_resource_host():
    written = canonical("UpdateResourceHost", {"request": HOST})
    assert body("UpdateResourceHost", {"request": reordered(HOST)}) == written
    as_arrays = dict(HOST, capacity=[1, 2, 3, 4], target_kind={"inventory_alias": None})
    assert body("UpdateResourceHost", {"request": as_arrays}) == written


# --- refusals --------------------------------------------------------------------------------

RESERVATION_NAMES = tuple(RESERVATION)
STATUS_NAMES = tuple(STATUS)

REFUSALS = [
    pytest.param("ReleaseWorkItemResources", [{"request": RESERVATION}],
                 "invalid type: sequence, expected struct variant Method::ReleaseWorkItemResources",
                 id="params-as-array"),
    pytest.param("ReclaimWorkItemResources", {}, "missing field `request`", id="no-request"),
    pytest.param("ReserveWorkItemResources", {Raw(fixint(1)): RESERVATION},
                 "invalid value: integer `1`, expected field index 0 <= i < 1", id="params-index-1"),
    pytest.param("ReserveWorkItemResources", {Raw(u16(0)): RESERVATION},
                 "invalid type: integer `0`, expected field identifier", id="params-u16-key"),
    pytest.param("ReserveWorkItemResources",
                 {"request": {k: v for k, v in RESERVATION.items() if k != "expected_host_revision"}},
                 "missing field `expected_host_revision`", id="optional-key-still-required"),
    pytest.param("ReserveWorkItemResources", {"request": list(RESERVATION.values())[:34]},
                 "invalid length 34, expected struct ResourceReservationRequest with 35 elements",
                 id="short-array"),
    pytest.param("ReserveWorkItemResources", {"request": dict(RESERVATION, ttl_ms=1)},
                 "unknown field `ttl_ms`, expected " + field_list(RESERVATION_NAMES), id="unknown-key"),
    pytest.param("ReserveWorkItemResources", {"request": dict(RESERVATION, branch_exclusive=0)},
                 "invalid type: integer `0`, expected a boolean", id="integer-flag"),
    pytest.param("ReserveWorkItemResources", {"request": dict(RESERVATION, fence=b"\xff")},
                 "invalid value: byte array, expected a string", id="invalid-utf8-bytes"),
    pytest.param("ReserveWorkItemResources",
                 {"request": dict(RESERVATION, requirement=dict(REQUIREMENT, gpu=1))},
                 "unknown field `gpu`, expected one of `cpu_weight`, `memory_mib`, `disk_mib`, "
                 "`process_slots`", id="requirement-unknown-key"),
    pytest.param("ReserveWorkItemResources", {"request": dict(RESERVATION, target_kind="remote")},
                 "unknown variant `remote`, expected `local` or `inventory_alias`", id="target-kind"),
    pytest.param("ResourceReservationStatus", [{"request": STATUS}],
                 "invalid type: sequence, expected struct variant Method::ResourceReservationStatus",
                 id="status-params-as-array"),
    pytest.param("QueryWorkItemReservation",
                 {"request": {k: v for k, v in STATUS.items() if k != "cursor"}},
                 "missing field `cursor`", id="status-missing-cursor"),
    pytest.param("QueryWorkItemReservation", {"request": dict(STATUS, ttl_ms=1)},
                 "unknown field `ttl_ms`, expected " + field_list(STATUS_NAMES), id="status-unknown"),
    pytest.param("QueryWorkItemReservation", {"request": dict(STATUS, limit=-1)},
                 "invalid value: integer `-1`, expected u64", id="status-negative-limit"),
    pytest.param("QueryWorkItemReservation", {"request": dict(STATUS, schema_version="2")},
                 "unknown variant `2`, expected `1`", id="status-version-2"),
    pytest.param("QueryWorkItemReservation", {"request": dict(STATUS, schema_version=1)},
                 "invalid type: integer `1`, expected string or map", id="status-version-integer"),
    pytest.param("UpdateResourceHost", {"request": dict(HOST, draining=1)},
                 "invalid type: integer `1`, expected a boolean", id="host-integer-flag"),
    pytest.param("UpdateResourceHost",
                 {"request": {k: v for k, v in HOST.items() if k not in ("observed", "labels")}},
                 "missing field `observed`", id="host-missing-in-order"),
    pytest.param("UpdateResourceHost", {"request": dict(HOST, labels="x")},
                 "invalid type: string \"x\", expected a sequence", id="host-labels-text"),
    pytest.param("UpdateResourceHost", {"request": dict(HOST, capacity=[1, 2, 3])},
                 "invalid length 3, expected struct ResourceCapacity with 4 elements",
                 id="host-short-capacity"),
    pytest.param("UpdateResourceHost", {"request": list(HOST.values()) + [0]},
                 "invalid length 17, expected 16 elements in sequence", id="host-long-array"),
]


@pytest.mark.parametrize("name, params, message", REFUSALS)
def test_refusals(name, params, message):
    assert error(name, params) == message


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
opt_texts = st.none() | texts
opt_u64s = st.none() | u64s
labels = st.lists(texts, max_size=4)
amounts = st.fixed_dictionaries({k: u64s for k in REQUIREMENT}).map(
    lambda drawn: {k: drawn[k] for k in REQUIREMENT})
kinds = st.sampled_from(["local", "inventory_alias"])


def _record(template: dict, overrides: dict) -> st.SearchStrategy:
    def value_for(key, sample):
        if key in overrides:
            return overrides[key]
        if isinstance(sample, bool):
            return st.booleans()
        if key == "schema_version":
            return st.just("1")
        if isinstance(sample, int) or sample is None:
            return u64s
        return texts
    # Drawn values put back in declaration order, the order the body is written in.
    return st.fixed_dictionaries({k: value_for(k, v) for k, v in template.items()}).map(
        lambda drawn: {k: drawn[k] for k in template})


reservations = _record(RESERVATION, {
    "requirement": amounts, "target_kind": kinds, "target_alias": opt_texts,
    "concurrency_limit": opt_u64s, "required_labels": labels, "anti_affinity": labels,
    "disk_low_watermark_mib": opt_u64s, "disk_high_watermark_mib": opt_u64s,
    "expected_host_revision": opt_u64s, "expected_lifecycle_revision": opt_u64s,
})
statuses = _record(STATUS, {k: (opt_u64s if k in ("attempt", "lease_epoch", "fencing_token") else opt_texts)
                            for k in STATUS if k not in ("schema_version", "tenant_ref", "limit", "now_ms")})
hosts = _record(HOST, {"capacity": amounts, "observed": amounts, "labels": labels, "target_kind": kinds,
                       "target_alias": opt_texts})


def _fixed_point(name: str, request: dict, as_array: bool) -> None:
    given_request = list(request.values()) if as_array else reordered(request)
    written = body(name, {"request": given_request})
    assert written == canonical(name, {"request": request})
    assert _canonical_request_body(as_frame(written)) == written


@SETTINGS
@given(st.sampled_from(RESERVATION_OPS), reservations, st.booleans())
def test_reservation_reads_back(name, request, as_array):
    _fixed_point(name, request, as_array)


@SETTINGS
@given(st.sampled_from(STATUS_OPS), statuses, st.booleans())
def test_status_reads_back(name, request, as_array):
    _fixed_point(name, request, as_array)


@SETTINGS
@given(hosts, st.booleans())
def test_host_update_reads_back(request, as_array):
    _fixed_point("UpdateResourceHost", request, as_array)
