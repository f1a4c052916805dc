"""Canonical bodies of the development-lane upkeep operations, read from hand-spelled frames.

`CleanupDevelopmentLane`, `QueryDevelopmentLane`, `DevelopmentLaneStatus` and
`UpdateDevelopmentLaneQuota` carry their request record under the one params field `request`,
read from a map only. The records read from a map (keys by name, as str or bin, or by index) or a
full sequence, and are written as maps of fixed size in declaration order. Every key is
required, those of optional values too (nil means absent and is written as nil). Values are
carried, never judged: fences, clocks, limits and the order of TTL bounds pass as given.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, field_list, fixext1, fixint, i64, u16, u64, value_body as body,
    value_canonical as canonical, value_error as error, by_index, reordered, without,
)

SETTINGS = settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])

CLEANUP = {
    "schema_version": "1", "tenant_ref": "t", "work_item_id": "w", "owner_id": "o", "attempt": 1,
    "lease_epoch": 2, "fencing_token": 200, "work_item_fence": "f", "cleanup_work_item_id": "cw",
    "cleanup_work_item_fence": "cf", "cleanup_attempt": 3, "cleanup_lease_epoch": 4,
    "cleanup_fencing_token": 2**32, "hold_id": "h", "expected_hold_revision": 5,
    "removal_proof_ref": "proof", "idempotency_key": "ik", "now_ms": 1000,
}

QUERY = {"schema_version": "1", "tenant_ref": "", "hold_id": "", "now_ms": 0}

STATUS = {
    "schema_version": "1", "tenant_ref": "t", "hold_id": None, "lane_id": None,
    "work_item_id": None, "limit": 0, "cursor": None, "now_ms": 1500,
}

SCOPES = ("tenant", "owner", "session", "workspace", "repository", "host", "global")
LIMIT_GROUPS = ("_count_limit", "_predicted_disk_bytes", "_observed_disk_bytes",
                "_retained_disk_bytes")

POLICY = {"schema_version": "1", "policy_name": "standard", "policy_version": "2024.1"}
POLICY.update({scope + group: 10 * g + s for g, group in enumerate(LIMIT_GROUPS)
               for s, scope in enumerate(SCOPES)})
POLICY.update({"min_ttl_ms": 1000, "max_ttl_ms": 3_600_000, "max_observation_staleness_ms": 30_000,
               "drain_only": False})

UPDATE = {
    "schema_version": "1", "tenant_ref": "t", "policy": POLICY, "expected_policy_revision": 7,
    "expected_policy_version": None, "idempotency_key": "ik", "now_ms": 1000,
}

RECORDS = {
    "CleanupDevelopmentLane": (CLEANUP, "DevelopmentLaneCleanupCompleteRequest"),
    "QueryDevelopmentLane": (QUERY, "DevelopmentLaneQueryRequest"),
    "DevelopmentLaneStatus": (STATUS, "DevelopmentLaneStatusRequest"),
    "UpdateDevelopmentLaneQuota": (UPDATE, "DevelopmentLaneQuotaUpdateRequest"),
}
OPERATIONS = tuple(RECORDS)


# --- canonical bodies ------------------------------------------------------------------------

@pytest.mark.parametrize("name", OPERATIONS)
def test_every_record_form_gives_the_canonical_body(name):
    record, _ = RECORDS[name]
    written = canonical(name, {"request": record})
    assert body(name, {"request": reordered(record)}) == written
    assert body(name, {"request": list(record.values())}) == written
    assert body(name, {"request": by_index(record)}) == written
    # The params key as bytes, or as the field index 0 in the 8- and 64-bit forms.
    assert body(name, {b"request": record}) == written
    assert body(name, {Raw(fixint(0)): record}) == written
    assert body(name, {Raw(u64(0)): record}) == written
    assert body(name, {"request": record}, by_index=True) == written


def test_cleanup_bytes():
    written = body("CleanupDevelopmentLane", {"request": reordered(CLEANUP)})
    params = written[written.index(b"\xa6params") + 7:]
    # Eighteen entries: a map 16 header, then the keys in declaration order.
    assert params.startswith(b"\x81\xa7request\xde\x00\x12\xaeschema_version\xa11\xaatenant_ref\xa1t")
    assert b"\xadfencing_token\xcc\xc8" in params
    assert b"\xb5cleanup_fencing_token\xcf\x00\x00\x00\x01\x00\x00\x00\x00" in params
    assert params.endswith(b"\xa6now_ms\xcd\x03\xe8")


def test_status_bytes():
    written = body("DevelopmentLaneStatus", {"request": STATUS})
    params = written[written.index(b"\xa6params") + 7:]
    assert params == (b"\x81\xa7request\x88\xaeschema_version\xa11\xaatenant_ref\xa1t"
                      b"\xa7hold_id\xc0\xa7lane_id\xc0\xacwork_item_id\xc0\xa5limit\x00"
                      b"\xa6cursor\xc0\xa6now_ms\xcd\x05\xdc")


def test_quota_bytes():
    big = dict(POLICY, global_retained_disk_bytes=1_099_511_627_776, drain_only=True)
    written = body("UpdateDevelopmentLaneQuota", {"request": dict(UPDATE, policy=list(big.values()))})
    assert b"\xa6policy\xde\x00\x23\xaeschema_version\xa11" in written
    assert b"\xbaglobal_retained_disk_bytes\xcf\x00\x00\x01\x00\x00\x00\x00\x00" in written
    assert b"\xaadrain_only\xc3\xb8expected_policy_revision\x07\xb7expected_policy_version\xc0" in written


ACCEPTED = [
    pytest.param("CleanupDevelopmentLane",
                 dict(CLEANUP, cleanup_work_item_id="w", cleanup_work_item_fence="f", cleanup_attempt=1,
                      cleanup_lease_epoch=2, cleanup_fencing_token=200),
                 id="cleanup-same-claims"),
    pytest.param("CleanupDevelopmentLane", dict(CLEANUP, removal_proof_ref=""), id="cleanup-empty-proof"),
    pytest.param("QueryDevelopmentLane", dict(QUERY, now_ms=2**64 - 1), id="query-largest-clock"),
    pytest.param("DevelopmentLaneStatus", dict(STATUS, cursor="", lane_id="l"), id="status-empty-cursor"),
    pytest.param("DevelopmentLaneStatus",
                 dict(STATUS, hold_id="h", lane_id="l", work_item_id="w", limit=2**64 - 1, cursor="c"),
                 id="status-all-present"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 dict(UPDATE, policy=dict(POLICY, min_ttl_ms=10, max_ttl_ms=5)), id="quota-ttl-inverted"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 dict(UPDATE, policy={k: (0 if isinstance(v, int) and not isinstance(v, bool) else v)
                                      for k, v in POLICY.items()}), id="quota-zero-limits"),
    pytest.param("UpdateDevelopmentLaneQuota", dict(UPDATE, expected_policy_version=""),
                 id="quota-empty-version"),
]


@pytest.mark.parametrize("name, request_record", ACCEPTED)
def test_values_are_carried_as_given(name, request_record):
    assert body(name, {"request": request_record}) == canonical(name, {"request": request_record})


def test_wider_or_byte_spelled_values_are_written_canonically():
    given_record = dict(CLEANUP, attempt=Raw(u64(1)), cleanup_fencing_token=Raw(i64(2**32)),
                        removal_proof_ref=b"proof")
    assert body("CleanupDevelopmentLane", {"request": given_record}) == \
        canonical("CleanupDevelopmentLane", {"request": CLEANUP})
    assert body("DevelopmentLaneStatus", {"request": dict(STATUS, hold_id=b"h")}) == \
        canonical("DevelopmentLaneStatus", {"request": dict(STATUS, hold_id="h")})
    # The schema marker as a one-entry map naming its variant.
    assert body("QueryDevelopmentLane", {"request": dict(QUERY, schema_version={"1": None})}) == \
        canonical("QueryDevelopmentLane", {"request": QUERY})


# --- refusals --------------------------------------------------------------------------------

CLEANUP_LIST = field_list(tuple(CLEANUP))
QUERY_LIST = field_list(tuple(QUERY))
STATUS_LIST = field_list(tuple(STATUS))
POLICY_LIST = field_list(tuple(POLICY))
UPDATE_LIST = field_list(tuple(UPDATE))


def quota(**policy) -> dict:
    return {"request": dict(UPDATE, policy=dict(POLICY, **policy))}


def quota_without(*names: str) -> dict:
    return {"request": dict(UPDATE, policy=without(POLICY, *names))}


REFUSALS = [
    # Cleanup.
    pytest.param("CleanupDevelopmentLane", {"request": without(CLEANUP, "removal_proof_ref")},
                 "missing field `removal_proof_ref`", id="cleanup-missing-proof"),
    pytest.param("CleanupDevelopmentLane",
                 {"request": without(CLEANUP, "removal_proof_ref", "cleanup_attempt")},
                 "missing field `cleanup_attempt`", id="cleanup-missing-in-order"),
    pytest.param("CleanupDevelopmentLane", {"request": without(CLEANUP, "hold_id", "cleanup_attempt")},
                 "missing field `cleanup_attempt`", id="cleanup-missing-hold-and-attempt"),
    pytest.param("CleanupDevelopmentLane", {"request": dict(CLEANUP, cleanup_owner_id="o")},
                 "unknown field `cleanup_owner_id`, expected " + CLEANUP_LIST, id="cleanup-owner"),
    pytest.param("CleanupDevelopmentLane", {"request": dict(CLEANUP, cleanup_attemptx=1)},
                 "unknown field `cleanup_attemptx`, expected " + CLEANUP_LIST, id="cleanup-longer-name"),
    pytest.param("CleanupDevelopmentLane", {"request": {Raw(fixint(18)): 1}},
                 "invalid value: integer `18`, expected field index 0 <= i < 18", id="cleanup-index-18"),
    pytest.param("CleanupDevelopmentLane", {"request": dict(CLEANUP, removal_proof_ref=None)},
                 "invalid type: unit value, expected a string", id="cleanup-nil-proof"),
    pytest.param("CleanupDevelopmentLane", {"request": dict(CLEANUP, cleanup_lease_epoch=-1)},
                 "invalid value: integer `-1`, expected u64", id="cleanup-negative-epoch"),
    pytest.param("CleanupDevelopmentLane", {"request": list(CLEANUP.values())[:17]},
                 "invalid length 17, expected struct DevelopmentLaneCleanupCompleteRequest with 18 elements",
                 id="cleanup-short-array"),
    pytest.param("CleanupDevelopmentLane", {"request": list(CLEANUP.values()) + [0]},
                 "invalid length 19, expected 18 elements in sequence", id="cleanup-long-array"),
    pytest.param("CleanupDevelopmentLane", {"request": "x"},
                 'invalid type: string "x", expected struct DevelopmentLaneCleanupCompleteRequest',
                 id="cleanup-request-text"),
    # Query.
    pytest.param("QueryDevelopmentLane", {"request": list(QUERY.values())[:3]},
                 "invalid length 3, expected struct DevelopmentLaneQueryRequest with 4 elements",
                 id="query-short-array"),
    pytest.param("QueryDevelopmentLane", {"request": dict(QUERY, work_item_id="w")},
                 "unknown field `work_item_id`, expected " + QUERY_LIST, id="query-work-item"),
    pytest.param("QueryDevelopmentLane", {"request": dict(QUERY, cursor=None)},
                 "unknown field `cursor`, expected one of `schema_version`, `tenant_ref`, `hold_id`, `now_ms`",
                 id="query-cursor"),
    pytest.param("QueryDevelopmentLane", {"request": without(QUERY, "hold_id", "now_ms")},
                 "missing field `hold_id`", id="query-missing-in-order"),
    pytest.param("QueryDevelopmentLane", {"request": dict(QUERY, hold_id=None)},
                 "invalid type: unit value, expected a string", id="query-nil-hold"),
    pytest.param("QueryDevelopmentLane", {b"Request": QUERY},
                 "unknown field `Request`, expected `request`", id="query-params-capital-bytes"),
    pytest.param("QueryDevelopmentLane", {b"requ\xffest": QUERY},
                 "unknown field `requ\ufffdest`, expected `request`", id="query-params-invalid-utf8"),
    pytest.param("QueryDevelopmentLane", {"Request": QUERY},
                 "unknown field `Request`, expected `request`", id="query-params-capital-text"),
    # Status.
    pytest.param("DevelopmentLaneStatus", {"request": without(STATUS, "cursor")},
                 "missing field `cursor`", id="status-missing-cursor"),
    pytest.param("DevelopmentLaneStatus", {"request": without(STATUS, "limit", "lane_id")},
                 "missing field `lane_id`", id="status-missing-in-order"),
    pytest.param("DevelopmentLaneStatus", {"request": without(STATUS, "now_ms", "hold_id")},
                 "missing field `hold_id`", id="status-missing-hold"),
    pytest.param("DevelopmentLaneStatus", {"request": list(STATUS.values())[:7]},
                 "invalid length 7, expected struct DevelopmentLaneStatusRequest with 8 elements",
                 id="status-short-array"),
    pytest.param("DevelopmentLaneStatus", {"request": list(STATUS.values()) + [None]},
                 "invalid length 9, expected 8 elements in sequence", id="status-long-array"),
    pytest.param("DevelopmentLaneStatus", {"request": dict(STATUS, page=1)},
                 "unknown field `page`, expected " + STATUS_LIST, id="status-unknown"),
    pytest.param("DevelopmentLaneStatus", {"request": {Raw(fixint(8)): 1}},
                 "invalid value: integer `8`, expected field index 0 <= i < 8", id="status-index-8"),
    pytest.param("DevelopmentLaneStatus", {"request": {Raw(u16(5)): 1}},
                 "invalid type: integer `5`, expected field identifier", id="status-u16-key"),
    pytest.param("DevelopmentLaneStatus", {"request": dict(STATUS, limit=-5)},
                 "invalid value: integer `-5`, expected u64", id="status-negative-limit"),
    pytest.param("DevelopmentLaneStatus", {"request": dict(STATUS, limit=1.5)},
                 "invalid type: floating point `1.5`, expected u64", id="status-float-limit"),
    pytest.param("DevelopmentLaneStatus", {"request": dict(STATUS, hold_id=b"\xff")},
                 "invalid value: byte array, expected a string", id="status-invalid-utf8"),
    pytest.param("DevelopmentLaneStatus", [{"request": STATUS}],
                 "invalid type: sequence, expected struct variant Method::DevelopmentLaneStatus",
                 id="status-params-as-array"),
    pytest.param("DevelopmentLaneStatus", None,
                 "invalid type: unit value, expected struct variant Method::DevelopmentLaneStatus",
                 id="status-params-nil"),
    # Quota.
    pytest.param("UpdateDevelopmentLaneQuota", {"request": without(UPDATE, "expected_policy_version")},
                 "missing field `expected_policy_version`", id="quota-missing-version"),
    pytest.param("UpdateDevelopmentLaneQuota", quota_without("host_count_limit", "global_count_limit"),
                 "missing field `host_count_limit`", id="quota-missing-limits"),
    pytest.param("UpdateDevelopmentLaneQuota", quota_without("drain_only", "policy_name"),
                 "missing field `policy_name`", id="quota-missing-name"),
    pytest.param("UpdateDevelopmentLaneQuota", quota_without("drain_only"),
                 "missing field `drain_only`", id="quota-missing-drain"),
    pytest.param("UpdateDevelopmentLaneQuota", quota(drain_only=1),
                 "invalid type: integer `1`, expected a boolean", id="quota-integer-flag"),
    pytest.param("UpdateDevelopmentLaneQuota", quota(global_retained_disk_bytes=-1),
                 "invalid value: integer `-1`, expected u64", id="quota-negative-limit"),
    pytest.param("UpdateDevelopmentLaneQuota", quota(policy_version=2024),
                 "invalid type: integer `2024`, expected a string", id="quota-numeric-version"),
    pytest.param("UpdateDevelopmentLaneQuota", quota(schema_version="2"),
                 "unknown variant `2`, expected `1`", id="quota-policy-version-2"),
    pytest.param("UpdateDevelopmentLaneQuota", quota(cluster_count_limit=1),
                 "unknown field `cluster_count_limit`, expected " + POLICY_LIST, id="quota-unknown-scope"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 {"request": dict(UPDATE, policy=list(POLICY.values())[:34])},
                 "invalid length 34, expected struct DevelopmentLaneQuotaPolicy with 35 elements",
                 id="quota-short-policy"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 {"request": dict(UPDATE, policy=list(POLICY.values()) + [True])},
                 "invalid length 36, expected 35 elements in sequence", id="quota-long-policy"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 {"request": dict(UPDATE, policy=by_index(POLICY) | {Raw(fixint(35)): 1})},
                 "invalid value: integer `35`, expected field index 0 <= i < 35", id="quota-policy-index-35"),
    pytest.param("UpdateDevelopmentLaneQuota", {"request": dict(UPDATE, policy="x")},
                 'invalid type: string "x", expected struct DevelopmentLaneQuotaPolicy', id="quota-policy-text"),
    pytest.param("UpdateDevelopmentLaneQuota", {"request": {Raw(fixint(7)): 1}},
                 "invalid value: integer `7`, expected field index 0 <= i < 7", id="quota-index-7"),
    pytest.param("UpdateDevelopmentLaneQuota", {"request": dict(UPDATE, note="n")},
                 "unknown field `note`, expected " + UPDATE_LIST, id="quota-unknown"),
    pytest.param("UpdateDevelopmentLaneQuota", {"request": list(UPDATE.values())[:6]},
                 "invalid length 6, expected struct DevelopmentLaneQuotaUpdateRequest with 7 elements",
                 id="quota-short-array"),
    pytest.param("UpdateDevelopmentLaneQuota", {"request": dict(UPDATE, schema_version=1)},
                 "invalid type: integer `1`, expected string or map", id="quota-version-integer"),
    # A failure inside the policy ends the read before later keys of the update are looked at.
    pytest.param("UpdateDevelopmentLaneQuota",
                 {"request": {"policy": dict(POLICY, drain_only=1), "note": 1}},
                 "invalid type: integer `1`, expected a boolean", id="quota-policy-fails-first"),
    pytest.param("UpdateDevelopmentLaneQuota",
                 {"request": dict(UPDATE, policy=list(dict(POLICY, drain_only=0).values()))},
                 "invalid type: integer `0`, expected a boolean", id="quota-policy-array-integer-flag"),
]


@pytest.mark.parametrize("name, params, message", REFUSALS)
def test_refusals(name, params, message):
    assert error(name, params) == message


@pytest.mark.parametrize("name", OPERATIONS)
def test_params_wrapper_rules(name):
    record, record_name = RECORDS[name]
    assert error(name, [{"request": record}]) == \
        f"invalid type: sequence, expected struct variant Method::{name}"
    assert error(name, "request") == f'invalid type: string "request", expected struct variant Method::{name}'
    # An extension is a wrapped value, refused as such rather than unwrapped.
    assert error(name, Raw(fixext1(1))) == f"invalid type: newtype struct, expected struct variant Method::{name}"
    assert error(name, {}) == "missing field `request`"
    assert error(name, {"note": record}) == "unknown field `note`, expected `request`"
    assert error(name, {Raw(fixint(1)): record}) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert error(name, {Raw(u16(0)): record}) == "invalid type: integer `0`, expected field identifier"
    assert error(name, {"request": 7}) == f"invalid type: integer `7`, expected struct {record_name}"
    assert error(name, {"request": record, b"request": record}) == "duplicate field `request`"


@pytest.mark.parametrize("name", OPERATIONS)
def test_a_repeated_key_is_refused_before_its_value(name):
    record, _ = RECORDS[name]
    for position, key in enumerate(record):
        # The repeat comes by index; its value (an extension, which no field reads) is never looked at.
        repeated = dict(record) | {Raw(fixint(position)): Raw(b"\xd4\x01\x00")}
        assert error(name, {"request": repeated}) == f"duplicate field `{key}`"


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
opt_texts = st.none() | texts


def _record(template: dict, overrides: dict) -> st.SearchStrategy:
    def value_for(key, sample):
        if key in overrides:
            return overrides[key]
        if key == "schema_version":
            return st.just("1")
        if isinstance(sample, bool):
            return st.booleans()
        if isinstance(sample, int):
            return u64s
        return texts
    # Drawn values put back in declaration order, the order the body is written in.
    return st.fixed_dictionaries({k: value_for(k, v) for k, v in template.items()}).map(
        lambda drawn: {k: drawn[k] for k in template})


cleanups = _record(CLEANUP, {})
queries = _record(QUERY, {})
statuses = _record(STATUS, {k: opt_texts for k in ("hold_id", "lane_id", "work_item_id", "cursor")})
policies = _record(POLICY, {})
updates = _record(UPDATE, {"policy": policies, "expected_policy_version": opt_texts})


def _fixed_point(name: str, request: dict, as_array: bool) -> None:
    given_request = list(request.values()) if as_array else reordered(request)
    written = body(name, {"request": given_request})
    assert written == canonical(name, {"request": request})
    assert _canonical_request_body(as_frame(written)) == written


@SETTINGS
@given(cleanups, st.booleans())
def test_cleanup_reads_back(request, as_array):
    _fixed_point("CleanupDevelopmentLane", request, as_array)


@SETTINGS
@given(queries, st.booleans())
def test_query_reads_back(request, as_array):
    _fixed_point("QueryDevelopmentLane", request, as_array)


@SETTINGS
@given(statuses, st.booleans())
def test_status_reads_back(request, as_array):
    _fixed_point("DevelopmentLaneStatus", request, as_array)


@SETTINGS
@given(updates, st.booleans(), st.booleans())
def test_quota_update_reads_back(request, as_array, policy_as_array):
    given_policy = list(request["policy"].values()) if policy_as_array else reordered(request["policy"])
    given_request = dict(request, policy=given_policy)
    given_request = list(given_request.values()) if as_array else reordered(given_request)
    written = body("UpdateDevelopmentLaneQuota", {"request": given_request})
    assert written == canonical("UpdateDevelopmentLaneQuota", {"request": request})
    assert _canonical_request_body(as_frame(written)) == written
