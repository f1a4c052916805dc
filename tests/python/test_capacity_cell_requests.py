"""The capacity-cell operations UpdateCapacityCell and ThrottleCapacityCell: their params (the
single field `request`, a map only), the cell with its optional parent and throttle, and the
throttling request with its error-budget sample, read strictly and written back canonically."""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, enc, fixstr, params_body, params_error, request, with_

POLICY = {"error_budget_ppm": 5000, "recovery_ppm": 1000, "min_samples": 20, "decrease_per_mille": 500,
          "increase_step": 2, "floor": 5, "cooldown_ms": 30000}
ACTION = {"at_ms": 1000, "action": "narrowed", "reason": "error_budget_exceeded", "from": 16, "to": 8,
          "requests": 100, "errors": 10, "error_ppm": 100000, "window_end_ms": 1000}
THROTTLE = {"policy": POLICY, "ceiling": 16, "last_change_at_ms": 1000, "last_window_end_ms": 2000,
            "history": [ACTION]}
CELL = {"cell_id": "c1", "resource_class": "gpu", "capacity": 16, "reserved_floor": 2, "epoch": 7,
        "policy_digest": "d", "updated_at_ms": 1000}
UPDATE = {"schema_version": "1", "cell": CELL, "expected_epoch": 7, "now_ms": 2000}
SAMPLE = {"requests": 100, "errors": 200, "window_end_ms": 1000}
THROTTLE_REQUEST = {"schema_version": "1", "cell_id": "c1", "sample": SAMPLE, "now_ms": 2000}


def body(name: str, req) -> bytes:
    return params_body(name, enc({"request": req}))


def error(name: str, req) -> str:
    return params_error(name, enc({"request": req}))


def written(name: str, req) -> bytes:
    return enc({"method": name, "params": {"request": req}})


FULL_CELL = {"cell_id": "c1", "parent_id": "root", **{k: v for k, v in CELL.items() if k != "cell_id"},
             "throttle": THROTTLE}


@pytest.mark.parametrize(("given", "out"), [
    pytest.param(UPDATE, UPDATE, id="seven-entry-cell"),
    pytest.param(with_(UPDATE, cell=FULL_CELL), with_(UPDATE, cell=FULL_CELL), id="nine-entry-cell"),
    pytest.param(with_(UPDATE, expected_epoch=...), with_(UPDATE, expected_epoch=None), id="epoch-left-out"),
    pytest.param(list(with_(UPDATE, expected_epoch=None).values()), with_(UPDATE, expected_epoch=None),
                 id="request-sequence"),
    pytest.param(with_(UPDATE, cell=with_(CELL, parent_id=None, throttle=None)), UPDATE, id="nil-parent-throttle"),
    pytest.param(with_(UPDATE, cell=list({"cell_id": "c1", "parent_id": None, **CELL}.values())),
                 UPDATE, id="eight-value-cell"),
    pytest.param(with_(UPDATE, cell=with_(CELL, reserved_floor=99), expected_epoch=3),
                 with_(UPDATE, cell=with_(CELL, reserved_floor=99), expected_epoch=3), id="unchecked-relations"),
])
def test_update_capacity_cell_canonical(given, out):
    assert body("UpdateCapacityCell", given) == written("UpdateCapacityCell", out)


@pytest.mark.parametrize(("given", "message"), [
    (list(UPDATE.values())[:3], "invalid length 3, expected struct CapacityCellUpdateRequest with 4 elements"),
    (with_(UPDATE, cell=["c1"]), "invalid length 2, expected struct CapacityCell with 9 elements"),
    (with_(UPDATE, cell=with_(CELL, cell_id=None)), "invalid type: unit value, expected a string"),
    (with_(UPDATE, cell=with_(CELL, resource_class="GPU")),
     "unknown variant `GPU`, expected one of `llm_generator`, `llm_embedding`, `gpu`, `worker`, `cpu`, `broker`"),
    (with_(UPDATE, cell=with_(CELL, capacity=..., epoch=...)), "missing field `capacity`"),
    (with_(UPDATE, cell=..., now_ms=...), "missing field `cell`"),
    (with_(UPDATE, schema_version="2"), "unknown variant `2`, expected `1`"),
    (with_(UPDATE, cell=with_(CELL, throttle=with_(THROTTLE, history=None))),
     "invalid type: unit value, expected a sequence"),
    (with_(UPDATE, cell=with_(CELL, throttle=with_(THROTTLE, history=[with_(ACTION, action={"held": 1})]))),
     "invalid type: integer `1`, expected unit"),
])
def test_update_capacity_cell_refusals(given, message):
    assert error("UpdateCapacityCell", given) == message


@pytest.mark.parametrize("name", ["UpdateCapacityCell", "ThrottleCapacityCell"])
def test_params_are_a_map_only(name):
    req = UPDATE if name == "UpdateCapacityCell" else THROTTLE_REQUEST
    assert params_error(name, enc([req])) == f"invalid type: sequence, expected struct variant Method::{name}"
    assert params_error(name, enc({"request": req, "extra": 1})) == "unknown field `extra`, expected `request`"
    assert params_error(name, enc({})) == "missing field `request`"


def test_throttle_capacity_cell():
    out = written("ThrottleCapacityCell", THROTTLE_REQUEST)
    assert body("ThrottleCapacityCell", THROTTLE_REQUEST) == out
    assert body("ThrottleCapacityCell", ["1", "c1", [100, 200, 1000], 2000]) == out
    assert error("ThrottleCapacityCell", with_(THROTTLE_REQUEST, tenant_ref="t")) == \
        "unknown field `tenant_ref`, expected one of `schema_version`, `cell_id`, `sample`, `now_ms`"
    assert error("ThrottleCapacityCell", with_(THROTTLE_REQUEST, cell_id=..., now_ms=...)) == \
        "missing field `cell_id`"
    assert error("ThrottleCapacityCell", with_(THROTTLE_REQUEST, now_ms=-1)) == \
        "invalid value: integer `-1`, expected u64"


u64s = st.integers(0, 2**64 - 1)
texts = st.text(max_size=12)
actions = st.fixed_dictionaries({
    "at_ms": u64s, "action": st.sampled_from(["narrowed", "recovered", "held"]),
    "reason": st.sampled_from(["error_budget_exceeded", "healthy_window", "insufficient_samples",
                               "within_budget", "cooling_down", "at_floor", "at_declared_ceiling"]),
    "from": u64s, "to": u64s, "requests": u64s, "errors": u64s, "error_ppm": u64s, "window_end_ms": u64s})
throttles = st.fixed_dictionaries({
    "policy": st.fixed_dictionaries({k: u64s for k in POLICY}), "ceiling": u64s, "last_change_at_ms": u64s,
    "last_window_end_ms": u64s, "history": st.lists(actions, max_size=3)})
cells = st.fixed_dictionaries(
    {"cell_id": texts, "resource_class": st.sampled_from(["llm_generator", "llm_embedding", "gpu", "worker",
                                                          "cpu", "broker"]),
     "capacity": u64s, "reserved_floor": u64s, "epoch": u64s, "policy_digest": texts, "updated_at_ms": u64s},
    optional={"parent_id": st.none() | texts, "throttle": st.none() | throttles})
requests = st.one_of(
    st.tuples(st.just("UpdateCapacityCell"),
              st.fixed_dictionaries({"schema_version": st.just("1"), "cell": cells,
                                     "expected_epoch": st.none() | u64s, "now_ms": u64s})),
    st.tuples(st.just("ThrottleCapacityCell"),
              st.fixed_dictionaries({"schema_version": st.just("1"), "cell_id": texts,
                                     "sample": st.fixed_dictionaries({k: u64s for k in SAMPLE}),
                                     "now_ms": u64s})))


@settings(max_examples=200, deadline=None)
@given(requests)
def test_canonical_body_reads_back_to_itself(case):
    name, req = case
    frame = request(fixstr(name), ("params", enc({"request": Raw(msgpack.packb(req))})))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == name
    got = decoded["params"]["request"]
    if name == "UpdateCapacityCell":
        cell = {k: v for k, v in req["cell"].items() if v is not None}
        assert got["cell"] == cell
        assert list(got["cell"]) == [k for k in ["cell_id", "parent_id", "resource_class", "capacity",
                                                 "reserved_floor", "epoch", "policy_digest", "updated_at_ms",
                                                 "throttle"] if k in cell]
        assert got["expected_epoch"] == req["expected_epoch"]
    else:
        assert got == req
