"""Canonical bodies of the development-lane reserve, renew, finish and observe operations, read from
hand-spelled frames.

Each carries its request record under `request`, a map only. Every key of these records is
required; the intent's `host_target_alias` alone may be nil. Values are checked for their kind
only: fences, revisions, disk figures and the caller's clock pass as given.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    METHOD_INDEX, Raw, as_frame, enc, f64, field_list, fixext1, fixint, integer_forms, map_header,
    text, text_forms, u8, u16, u32, u64, value_body as body, value_canonical as canonical,
    value_error as error, by_index, reordered, without,
)

SETTINGS = settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])

INTENT = {
    "schema_version": "1", "tenant_ref": "t", "request_id": "rq", "lane_id": "l",
    "repository_id": "repo", "base_ref": "main", "base_sha": "", "branch": "lane/1",
    "host_target_kind": "inventory_alias", "host_target_alias": None, "host_ref": "h",
    "resource_reservation_id": "rr", "workspace_ref": "ws", "worktree_locator": "../wt",
    "owner_id": "o", "session_id": "se", "fairness_group": "g", "quota_policy_name": "qp",
    "quota_policy_version": "7", "predicted_disk_bytes": 4096, "ttl_ms": 60000,
    "input_fingerprint": "fp",
}

CLAIM = {
    "schema_version": "1", "tenant_ref": "t", "work_item_id": "w", "owner_id": "o", "attempt": 1,
    "lease_epoch": 2, "fencing_token": 3, "work_item_fence": "f",
}

RESERVE = {**CLAIM, "intent": INTENT, "idempotency_key": "ik", "now_ms": 1000}
RENEW = {**CLAIM, "hold_id": "h", "expected_hold_revision": 4, "ttl_ms": 30000,
         "idempotency_key": "ik", "now_ms": 1000}
FINISH = {**CLAIM, "hold_id": "h", "expected_hold_revision": 4, "terminal_state": "failed",
          "idempotency_key": "ik", "now_ms": 1000}
OBSERVE = {**CLAIM, "hold_id": "h", "expected_hold_revision": 4, "observed_disk_bytes": 65536,
           "observation_revision": 5, "idempotency_key": "ik", "now_ms": 1000}

RECORDS = {
    "ReserveDevelopmentLane": ("DevelopmentLaneReserveRequest", RESERVE),
    "RenewDevelopmentLane": ("DevelopmentLaneRenewRequest", RENEW),
    "ObserveDevelopmentLane": ("DevelopmentLaneObserveRequest", OBSERVE),
    "FinishDevelopmentLane": ("DevelopmentLaneFinishRequest", FINISH),
}
OPS = tuple(RECORDS)


def test_positions_in_the_operation_table():
    assert [METHOD_INDEX[name] for name in OPS] == [49, 50, 51, 52]


# --- canonical bodies ------------------------------------------------------------------------

@pytest.mark.parametrize("name", OPS)
def test_every_accepted_spelling_gives_one_body(name):
    _, record = RECORDS[name]
    written = canonical(name, {"request": record})
    assert body(name, {"request": reordered(record)}) == written
    assert body(name, {"request": list(record.values())}) == written
    assert body(name, {"request": by_index(record)}) == written
    assert body(name, {b"request": record}) == written
    for key in (fixint(0), u8(0), u64(0)):
        assert body(name, {Raw(key): record}) == written
    assert body(name, {"request": record}, by_index=True) == written


def test_reserve_body_bytes():
    written = body("ReserveDevelopmentLane", {"request": reordered(RESERVE)})
    params = written[written.index(b"\xa6params"):]
    assert params.startswith(b"\xa6params\x81\xa7request\x8b\xaeschema_version\xa11\xaatenant_ref\xa1t")
    # The intent: its key, a 22-entry map header, then its fields in declaration order.
    intent = params[params.index(b"\xa6intent"):]
    assert intent.startswith(b"\xa6intent\xde\x00\x16\xaeschema_version\xa11")
    assert b"\xb1host_target_alias\xc0\xa8host_ref" in intent
    assert b"\xb4predicted_disk_bytes\xcd\x10\x00\xa6ttl_ms\xcd\xea\x60" in intent
    assert params.endswith(b"\xafidempotency_key\xa2ik\xa6now_ms\xcd\x03\xe8")


def test_renew_body_bytes():
    written = body("RenewDevelopmentLane", {"request": list(RENEW.values())})
    assert written.endswith(
        b"\xa6params\x81\xa7request\x8d\xaeschema_version\xa11\xaatenant_ref\xa1t\xacwork_item_id\xa1w"
        b"\xa8owner_id\xa1o\xa7attempt\x01\xablease_epoch\x02\xadfencing_token\x03"
        b"\xafwork_item_fence\xa1f\xa7hold_id\xa1h\xb6expected_hold_revision\x04"
        b"\xa6ttl_ms\xcd\x75\x30\xafidempotency_key\xa2ik\xa6now_ms\xcd\x03\xe8")


@pytest.mark.parametrize("spelled, name", [
    ("succeeded", b"\xa9succeeded"),
    ({"failed": None}, b"\xa6failed"),
    ({b"cancelled": {}}, b"\xa9cancelled"),
    ({Raw(fixint(3)): {}}, b"\xabdead_letter"),
    ({Raw(u64(3)): None}, b"\xabdead_letter"),
])
def test_finish_terminal_state_is_written_by_name(spelled, name):
    written = body("FinishDevelopmentLane", {"request": dict(FINISH, terminal_state=spelled)})
    assert b"\xb6expected_hold_revision\x04\xaeterminal_state" + name + b"\xafidempotency_key" in written


def test_observe_body_bytes():
    written = body("ObserveDevelopmentLane", {"request": by_index(OBSERVE)})
    assert b"\x81\xa7request\x8e\xaeschema_version" in written
    assert b"\xb6expected_hold_revision\x04\xb3observed_disk_bytes\xce\x00\x01\x00\x00" in written


@pytest.mark.parametrize("name, field", [
    ("ReserveDevelopmentLane", "fencing_token"),
    ("RenewDevelopmentLane", "ttl_ms"),
    ("ObserveDevelopmentLane", "observed_disk_bytes"),
    ("FinishDevelopmentLane", "expected_hold_revision"),
])
@pytest.mark.parametrize("n", [0, 127, 200, 65536, 2**32, 2**64 - 1])
def test_integers_in_any_width_are_written_smallest(name, field, n):
    _, record = RECORDS[name]
    written = canonical(name, {"request": dict(record, **{field: n})})
    for form in integer_forms(n):
        assert body(name, {"request": dict(record, **{field: Raw(form)})}) == written


@pytest.mark.parametrize("content", ["", "Grüße ✓", "x" * 40, "y" * 300])
def test_texts_in_any_form_are_written_as_str(content):
    raw = content.encode()
    for name, field in (("ReserveDevelopmentLane", "work_item_fence"), ("ObserveDevelopmentLane", "hold_id"),
                        ("FinishDevelopmentLane", "idempotency_key")):
        _, record = RECORDS[name]
        written = canonical(name, {"request": dict(record, **{field: content})})
        for form in text_forms(raw):
            assert body(name, {"request": dict(record, **{field: Raw(form)})}) == written


def test_intent_kind_and_alias_are_not_tied():
    for kind in ("local", "inventory_alias"):
        for alias in (None, "", "box"):
            intent = dict(INTENT, host_target_kind=kind, host_target_alias=alias)
            request = dict(RESERVE, intent=intent)
            written = canonical("ReserveDevelopmentLane", {"request": request})
            spelled = dict(RESERVE, intent=list(dict(intent, host_target_kind={kind: None}).values()))
            assert body("ReserveDevelopmentLane", {"request": spelled}) == written


# --- refusals --------------------------------------------------------------------------------

def refused(name: str, request, message: str, id: str):
    return pytest.param(name, {"request": request}, message, id=id)


RESERVE_KEYS = field_list(tuple(RESERVE))
INTENT_KEYS = field_list(tuple(INTENT))
RENEW_KEYS = field_list(tuple(RENEW))
FINISH_KEYS = field_list(tuple(FINISH))
OBSERVE_KEYS = field_list(tuple(OBSERVE))
STATES = "one of `succeeded`, `failed`, `cancelled`, `dead_letter`"


def with_intent(**changes) -> dict:
    return dict(RESERVE, intent=dict(INTENT, **changes))


REFUSALS = [
    # The params wrapper, for each operation.
    *(pytest.param(name, [{"request": RECORDS[name][1]}],
                   f"invalid type: sequence, expected struct variant Method::{name}", id=f"{name}-array")
      for name in OPS),
    *(pytest.param(name, {}, "missing field `request`", id=f"{name}-empty") for name in OPS),
    *(pytest.param(name, dict(request=RECORDS[name][1], note=1), "unknown field `note`, expected `request`",
                   id=f"{name}-note") for name in OPS),
    *(refused(name, None, f"invalid type: unit value, expected struct {RECORDS[name][0]}", f"{name}-nil-record")
      for name in OPS),
    pytest.param("ReserveDevelopmentLane", "request",
                 'invalid type: string "request", expected struct variant Method::ReserveDevelopmentLane',
                 id="params-text"),
    pytest.param("ReserveDevelopmentLane", 7,
                 "invalid type: integer `7`, expected struct variant Method::ReserveDevelopmentLane",
                 id="params-integer"),
    pytest.param("RenewDevelopmentLane", {Raw(fixint(1)): RENEW},
                 "invalid value: integer `1`, expected field index 0 <= i < 1", id="params-index-1"),
    pytest.param("ObserveDevelopmentLane", {Raw(u32(0)): OBSERVE},
                 "invalid type: integer `0`, expected field identifier", id="params-u32-key"),
    pytest.param("FinishDevelopmentLane", {b"request\xff": FINISH},
                 "unknown field `request\ufffd`, expected `request`", id="params-invalid-utf8-key"),
    pytest.param("ReserveDevelopmentLane", Raw(fixext1(1)),
                 "invalid type: newtype struct, expected struct variant Method::ReserveDevelopmentLane",
                 id="params-extension-not-unwrapped"),
    # The reserve request.
    refused("ReserveDevelopmentLane", dict(RESERVE, Tenant_ref="t"),
            f"unknown field `Tenant_ref`, expected {RESERVE_KEYS}", "reserve-case"),
    refused("ReserveDevelopmentLane", dict(RESERVE, ttl_ms=1),
            f"unknown field `ttl_ms`, expected {RESERVE_KEYS}", "reserve-renew-key"),
    refused("ReserveDevelopmentLane", {Raw(fixint(11)): 0},
            "invalid value: integer `11`, expected field index 0 <= i < 11", "reserve-index-11"),
    refused("ReserveDevelopmentLane", {Raw(u16(4)): 0},
            "invalid type: integer `4`, expected field identifier", "reserve-u16-key"),
    refused("ReserveDevelopmentLane", {True: 0},
            "invalid type: boolean `true`, expected field identifier", "reserve-bool-key"),
    refused("ReserveDevelopmentLane", without(RESERVE, "owner_id", "now_ms"),
            "missing field `owner_id`", "reserve-missing-in-order"),
    refused("ReserveDevelopmentLane", without(RESERVE, "intent", "idempotency_key"),
            "missing field `intent`", "reserve-missing-intent"),
    refused("ReserveDevelopmentLane", dict(RESERVE, attempt=-1),
            "invalid value: integer `-1`, expected u64", "reserve-negative"),
    refused("ReserveDevelopmentLane", dict(RESERVE, now_ms=1.5),
            "invalid type: floating point `1.5`, expected u64", "reserve-float-clock"),
    refused("ReserveDevelopmentLane", dict(RESERVE, tenant_ref=None),
            "invalid type: unit value, expected a string", "reserve-nil-text"),
    refused("ReserveDevelopmentLane", dict(RESERVE, owner_id=b"\xc3\x28"),
            "invalid value: byte array, expected a string", "reserve-invalid-utf8"),
    refused("ReserveDevelopmentLane", dict(RESERVE, schema_version="2"),
            "unknown variant `2`, expected `1`", "reserve-version-2"),
    refused("ReserveDevelopmentLane", list(RESERVE.values())[:10],
            "invalid length 10, expected struct DevelopmentLaneReserveRequest with 11 elements", "reserve-short"),
    refused("ReserveDevelopmentLane", list(RESERVE.values()) + [0],
            "invalid length 12, expected 11 elements in sequence", "reserve-long"),
    # The elements are read in order before the length is judged: a bad one decides.
    refused("ReserveDevelopmentLane", list(dict(RESERVE, tenant_ref=5).values()) + [0],
            "invalid type: integer `5`, expected a string", "reserve-long-bad-element"),
    refused("ReserveDevelopmentLane", list(dict(RESERVE, tenant_ref=5).values())[:10],
            "invalid type: integer `5`, expected a string", "reserve-short-bad-element"),
    refused("ReserveDevelopmentLane", {b"own\xffer": 1},
            f"unknown field `own\ufffder`, expected {RESERVE_KEYS}", "reserve-invalid-utf8-key"),
    # The intent.
    refused("ReserveDevelopmentLane", dict(RESERVE, intent=without(INTENT, "host_target_alias")),
            "missing field `host_target_alias`", "intent-alias-key-required"),
    refused("ReserveDevelopmentLane", dict(RESERVE, intent=without(INTENT, "tenant_ref", "lane_id")),
            "missing field `tenant_ref`", "intent-missing-in-order"),
    refused("ReserveDevelopmentLane", with_intent(schema_version=1),
            "invalid type: integer `1`, expected string or map", "intent-version-integer"),
    refused("ReserveDevelopmentLane", with_intent(schema_version="2"),
            "unknown variant `2`, expected `1`", "intent-version-2"),
    refused("ReserveDevelopmentLane", with_intent(host_target_kind={}),
            "invalid value: map, expected map with a single key", "kind-empty-map"),
    refused("ReserveDevelopmentLane", with_intent(host_target_kind="Local"),
            "unknown variant `Local`, expected `local` or `inventory_alias`", "kind-case"),
    refused("ReserveDevelopmentLane", with_intent(host_target_kind={Raw(fixint(2)): None}),
            "invalid value: integer `2`, expected variant index 0 <= i < 2", "kind-index-2"),
    refused("ReserveDevelopmentLane", with_intent(host_target_kind={"local": 0}),
            "invalid type: integer `0`, expected unit", "kind-payload"),
    refused("ReserveDevelopmentLane", with_intent(predicted_disk_bytes=-1),
            "invalid value: integer `-1`, expected u64", "intent-negative"),
    refused("ReserveDevelopmentLane", with_intent(predicted_disk_bytes=1.5),
            "invalid type: floating point `1.5`, expected u64", "intent-float"),
    refused("ReserveDevelopmentLane", with_intent(note="n"),
            f"unknown field `note`, expected {INTENT_KEYS}", "intent-unknown"),
    refused("ReserveDevelopmentLane", dict(RESERVE, intent={Raw(fixint(22)): None}),
            "invalid value: integer `22`, expected field index 0 <= i < 22", "intent-index-22"),
    refused("ReserveDevelopmentLane", dict(RESERVE, intent=list(INTENT.values())[:21]),
            "invalid length 21, expected struct DevelopmentLaneIntent with 22 elements", "intent-short"),
    refused("ReserveDevelopmentLane", dict(RESERVE, intent="i"),
            'invalid type: string "i", expected struct DevelopmentLaneIntent', "intent-text"),
    # Renew and finish.
    refused("RenewDevelopmentLane", dict(RENEW, terminal_state="failed"),
            f"unknown field `terminal_state`, expected {RENEW_KEYS}", "renew-finish-key"),
    refused("RenewDevelopmentLane", dict(RENEW, ttl=1), f"unknown field `ttl`, expected {RENEW_KEYS}", "renew-ttl"),
    refused("RenewDevelopmentLane", {Raw(fixint(13)): 0},
            "invalid value: integer `13`, expected field index 0 <= i < 13", "renew-index-13"),
    refused("RenewDevelopmentLane", without(RENEW, "tenant_ref", "now_ms"),
            "missing field `tenant_ref`", "renew-missing-in-order"),
    refused("RenewDevelopmentLane", dict(RENEW, ttl_ms=-1), "invalid value: integer `-1`, expected u64",
            "renew-negative-ttl"),
    refused("RenewDevelopmentLane", list(RENEW.values())[:12],
            "invalid length 12, expected struct DevelopmentLaneRenewRequest with 13 elements", "renew-short"),
    refused("RenewDevelopmentLane", list(RENEW.values()) + [0],
            "invalid length 14, expected 13 elements in sequence", "renew-long"),
    refused("FinishDevelopmentLane", dict(FINISH, ttl_ms=1),
            f"unknown field `ttl_ms`, expected {FINISH_KEYS}", "finish-renew-key"),
    refused("FinishDevelopmentLane", without(FINISH, "terminal_state", "idempotency_key"),
            "missing field `terminal_state`", "finish-missing-state"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state="Succeeded"),
            f"unknown variant `Succeeded`, expected {STATES}", "finish-state-case"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state={Raw(fixint(4)): None}),
            "invalid value: integer `4`, expected variant index 0 <= i < 4", "finish-state-index-4"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state=0),
            "invalid type: integer `0`, expected string or map", "finish-state-integer"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state=b"failed"),
            "invalid type: byte array, expected string or map", "finish-state-bytes"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state={"failed": "x"}),
            'invalid type: string "x", expected unit', "finish-state-payload"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state={"failed": None, "cancelled": None}),
            "invalid value: map, expected map with a single key", "finish-state-two-entries"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state={b"fail\xffed": None}),
            f"unknown variant `fail\ufffded`, expected {STATES}", "finish-state-invalid-utf8"),
    refused("FinishDevelopmentLane", dict(FINISH, terminal_state={Raw(u16(1)): None}),
            "invalid type: integer `1`, expected variant identifier", "finish-state-u16-index"),
    refused("FinishDevelopmentLane", list(FINISH.values())[:10],
            "invalid length 10, expected struct DevelopmentLaneFinishRequest with 13 elements", "finish-short"),
    # Observe.
    refused("ObserveDevelopmentLane", without(OBSERVE, "observation_revision", "now_ms"),
            "missing field `observation_revision`", "observe-missing-revision"),
    refused("ObserveDevelopmentLane", without(OBSERVE, "hold_id", "now_ms"),
            "missing field `hold_id`", "observe-missing-hold"),
    refused("ObserveDevelopmentLane", dict(OBSERVE, observed_disk_bytes=-1),
            "invalid value: integer `-1`, expected u64", "observe-negative"),
    refused("ObserveDevelopmentLane", dict(OBSERVE, observed_disk_bytes=Raw(f64(1.0))),
            "invalid type: floating point `1.0`, expected u64", "observe-float"),
    refused("ObserveDevelopmentLane", dict(OBSERVE, hold_id=None),
            "invalid type: unit value, expected a string", "observe-nil-hold"),
    refused("ObserveDevelopmentLane", dict(OBSERVE, hold_id=9),
            "invalid type: integer `9`, expected a string", "observe-integer-hold"),
    refused("ObserveDevelopmentLane", dict(OBSERVE, intent=INTENT),
            f"unknown field `intent`, expected {OBSERVE_KEYS}", "observe-reserve-key"),
    refused("ObserveDevelopmentLane", {Raw(fixint(14)): 0},
            "invalid value: integer `14`, expected field index 0 <= i < 14", "observe-index-14"),
    refused("ObserveDevelopmentLane", list(OBSERVE.values())[:13],
            "invalid length 13, expected struct DevelopmentLaneObserveRequest with 14 elements", "observe-short"),
]


@pytest.mark.parametrize("name, params, message", REFUSALS)
def test_refusals(name, params, message):
    assert error(name, params) == message


def repeated(record: dict, name: str, value: Raw) -> Raw:
    """The record's map with `name` given once more, holding `value`."""
    entries = b"".join(enc(k) + enc(v) for k, v in record.items()) + text(name) + value
    return Raw(map_header(len(record) + 1) + entries)


@pytest.mark.parametrize("name", OPS)
def test_a_repeated_key_is_refused_before_its_value(name):
    _, record = RECORDS[name]
    unreadable = Raw(b"\xd4\x01\x00")  # an extension value, which no field reads
    for field in record:
        assert error(name, {"request": repeated(record, field, unreadable)}) == f"duplicate field `{field}`"


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
texts_or_bytes = texts | texts.map(str.encode)


def _record(template: dict, overrides: dict) -> st.SearchStrategy:
    def value_for(key, sample):
        if key in overrides:
            return overrides[key]
        if key == "schema_version":
            return st.sampled_from(["1", {"1": None}, {Raw(fixint(0)): {}}])
        if isinstance(sample, int):
            return u64s
        return texts_or_bytes
    return st.fixed_dictionaries({k: value_for(k, v) for k, v in template.items()}).map(
        lambda drawn: {k: drawn[k] for k in template})


def _as_given(shape: int, record: dict):
    """The record as a map in declaration order, reversed, or as an array."""
    return (record, reordered(record), list(record.values()))[shape]


intents = _record(INTENT, {
    "host_target_kind": st.sampled_from(["local", "inventory_alias", {"local": None}, {Raw(fixint(1)): {}}]),
    "host_target_alias": st.none() | texts_or_bytes,
})
shapes = st.integers(0, 2)
reserves = st.tuples(_record(RESERVE, {"intent": st.tuples(intents, shapes)}), shapes)
states = st.sampled_from(["succeeded", "failed", "cancelled", "dead_letter", {"failed": None},
                          {Raw(fixint(3)): {}}, {b"cancelled": None}])


def _fixed_point(name: str, request) -> None:
    written = body(name, {"request": request})
    assert _canonical_request_body(as_frame(written)) == written


@SETTINGS
@given(reserves)
def test_reserve_reads_back(drawn):
    record, shape = drawn
    intent, intent_shape = record["intent"]
    _fixed_point("ReserveDevelopmentLane", _as_given(shape, dict(record, intent=_as_given(intent_shape, intent))))


@SETTINGS
@given(st.sampled_from(["RenewDevelopmentLane", "FinishDevelopmentLane"]), st.data(), shapes)
def test_renew_and_finish_read_back(name, data, shape):
    template = RECORDS[name][1]
    record = data.draw(_record(template, {"terminal_state": states}))
    _fixed_point(name, _as_given(shape, record))


@SETTINGS
@given(_record(OBSERVE, {}), shapes)
def test_observe_reads_back(record, shape):
    _fixed_point("ObserveDevelopmentLane", _as_given(shape, record))
