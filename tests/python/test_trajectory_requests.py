"""Canonical bodies of the four trajectory operations, read from hand-spelled frames.

`StartTrajectory`, `AppendStep`, `DiscountedReturn` and `BestTrajectory` read their params map
by one family rule (map only, keys by name as str or bin or by field index, unknown keys refused,
the two state references optional) and write {"method": name, "params": {fields in declaration
order}} back: texts as str, byte payloads as bin, floats as float 64, the step position as the
shortest unsigned integer, absent state references as nil. Nothing is checked beyond each
value's type: texts may be empty, payloads need not be MessagePack, floats take any value.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, array, as_frame, bin8, f32, f64, fixarray, fixint, fixstr, i64, negfixint, text, u8, u16,
    u64, value_body, canonical_params as canonical, params_body as body, params_error as error,
    params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

TEXT = "text"
OPT_TEXT = "optional text"
BYTES = "bytes"
FLOAT = "f64"
U64 = "u64"
TEXTS = "text list"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("StartTrajectory", 83, (req("props_msgpack", BYTES),)),
    ("AppendStep", 84,
     (req("traj_id", TEXT), req("action_msgpack", BYTES), req("reward", FLOAT),
      opt("state_ref", OPT_TEXT), opt("next_state_ref", OPT_TEXT), req("t", U64))),
    ("DiscountedReturn", 85, (req("traj_id", TEXT), req("gamma", FLOAT))),
    ("BestTrajectory", 86, (req("traj_ids", TEXTS), req("gamma", FLOAT))),
))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    OPT_TEXT: lambda field: (fixstr(field[:4]), fixstr(field[:4])),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),  # integer list -> bin
    FLOAT: lambda field: (fixint(3), f64(3.0)),                              # integer -> float
    U64: lambda field: (u64(7), fixint(7)),
    TEXTS: lambda field: (array(fixstr("b"), bin8(b"a")), array(fixstr("b"), fixstr("a"))),
}

FAMILY = Family(SAMPLE, default={OPT_TEXT: NIL}, texts=frozenset({TEXT}),
                nullable_texts=frozenset({OPT_TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- the documented bodies -------------------------------------------------------------------

def test_append_step_worked_example_byte_for_byte():
    given = params(("traj_id", fixstr("t1")), ("action_msgpack", bin8(b"\x80")),
                   ("reward", f64(1.5)), ("next_state_ref", fixstr("s2")), ("t", fixint(3)))
    expected = (b"\x82\xa6method\xaaAppendStep\xa6params\x86\xa7traj_id\xa2t1"
                b"\xaeaction_msgpack\xc4\x01\x80\xa6reward\xcb\x3f\xf8\x00\x00\x00\x00\x00\x00"
                b"\xa9state_ref\xc0\xaenext_state_ref\xa2s2\xa1t\x03")
    assert body("AppendStep", given) == expected
    # keys in the reverse order, the absent reference given as nil: the same body
    reversed_given = params(("t", fixint(3)), ("next_state_ref", fixstr("s2")), ("state_ref", NIL),
                            ("reward", f64(1.5)), ("action_msgpack", bin8(b"\x80")),
                            ("traj_id", fixstr("t1")))
    assert body("AppendStep", reversed_given) == expected


@pytest.mark.parametrize(("given", "written"), [
    (bin8(b""), b"\xc4\x00"),
    (fixstr("abc"), b"\xc4\x03abc"),
    (array(fixint(1), fixint(2), fixint(3)), b"\xc4\x03\x01\x02\x03"),
    (bin8(b"\xc1\xff"), b"\xc4\x02\xc1\xff"),  # not MessagePack, carried as sent
    (bin8(bytes(200)), b"\xc4\xc8" + bytes(200)),
], ids=["empty", "text", "integers", "not-msgpack", "long"])
def test_start_trajectory_payload_forms(given, written):
    assert body("StartTrajectory", params(("props_msgpack", given))) == \
        canonical("StartTrajectory", ("props_msgpack", written))


def test_start_trajectory_refusals():
    assert error("StartTrajectory", array(bin8(b"\x80"))) == \
        "invalid type: sequence, expected struct variant Method::StartTrajectory"
    assert error("StartTrajectory", params()) == "missing field `props_msgpack`"
    assert error("StartTrajectory", params(("props_msgpack", array(fixint(1), u16(256))))) == \
        "invalid value: integer `256`, expected u8"


# --- floats and the step position ------------------------------------------------------------

def step(**values) -> bytes:
    fields = {"traj_id": fixstr("t"), "action_msgpack": bin8(b""), "reward": f64(0.0),
              "t": fixint(0)}
    fields.update(values)
    return params(*fields.items())


def step_body(**values) -> bytes:
    fields = {"traj_id": fixstr("t"), "action_msgpack": bin8(b""), "reward": f64(0.0),
              "state_ref": NIL, "next_state_ref": NIL, "t": fixint(0)}
    fields.update(values)
    return canonical("AppendStep", *fields.items())


@pytest.mark.parametrize(("given", "written"), [
    (fixint(3), f64(3.0)),
    (negfixint(-2), f64(-2.0)),
    (u64(2**64 - 1), f64(float(2**64))),
    (f32(0.5), f64(0.5)),
    (f64(math.inf), f64(math.inf)),
    (f64(-math.inf), f64(-math.inf)),
    (b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01", b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01"),  # NaN bits kept
    (f64(-0.0), f64(-0.0)),
], ids=["int", "negative", "u64-max", "f32", "inf", "-inf", "nan", "negative-zero"])
def test_reward_takes_any_float(given, written):
    assert body("AppendStep", step(reward=given)) == step_body(reward=written)


@pytest.mark.parametrize("gamma", [0.0, -0.5, 1.0, 2.5, math.inf])
def test_gamma_has_no_range(gamma):
    assert body("DiscountedReturn", params(("traj_id", fixstr("x")), ("gamma", f64(gamma)))) == \
        canonical("DiscountedReturn", ("traj_id", fixstr("x")), ("gamma", f64(gamma)))


@pytest.mark.parametrize(("given", "expected"), [
    (u64(2**64 - 1), b"\xcf" + b"\xff" * 8),
    (i64(300), b"\xcd\x01\x2c"),
    (u8(0), b"\x00"),
    (negfixint(-1), "invalid value: integer `-1`, expected u64"),
    (f64(1.0), "invalid type: floating point `1.0`, expected u64"),
    (NIL, "invalid type: unit value, expected u64"),
])
def test_step_position(given, expected):
    if isinstance(expected, str):
        assert error("AppendStep", step(t=given)) == expected
    else:
        assert body("AppendStep", step(t=given)) == step_body(t=expected)


def test_append_step_missing_and_repeated_fields():
    full = dict(traj_id=fixstr("t"), action_msgpack=bin8(b""), reward=f64(0.0), t=fixint(0))
    without = lambda *names: params(*((k, v) for k, v in full.items() if k not in names))
    assert error("AppendStep", without("traj_id", "t")) == "missing field `traj_id`"
    assert error("AppendStep", without("reward", "t")) == "missing field `reward`"
    assert error("AppendStep", params(*full.items(), ("state_ref", NIL), ("state_ref", NIL))) == \
        "duplicate field `state_ref`"


# --- lists of trajectories -------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    (fixarray(0), fixarray(0)),
    (array(fixstr("a"), fixstr("a"), fixstr("")), array(fixstr("a"), fixstr("a"), fixstr(""))),
    (fixstr("a"), 'invalid type: string "a", expected a sequence'),
    (array(fixint(1)), "invalid type: integer `1`, expected a string"),
    (NIL, "invalid type: unit value, expected a sequence"),
])
def test_best_trajectory_ids(given, expected):
    given_params = params(("traj_ids", given), ("gamma", f64(0.9)))
    if isinstance(expected, str):
        assert error("BestTrajectory", given_params) == expected
    else:
        assert body("BestTrajectory", given_params) == \
            canonical("BestTrajectory", ("traj_ids", expected), ("gamma", f64(0.9)))


def test_best_trajectory_many_ids_take_the_16_bit_header():
    ids = [f"t{k}" for k in range(20)]
    out = value_body("BestTrajectory", {"traj_ids": ids, "gamma": 1.0})
    assert b"\xa8traj_ids\xdc\x00\x14" in out


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=12)
floats = st.floats(allow_nan=True, allow_infinity=True) | st.integers(-2**63, 2**64 - 1)
payloads = st.binary(max_size=40) | st.lists(st.integers(0, 255), max_size=8) | texts


@st.composite
def trajectory_request(draw):
    name = draw(st.sampled_from([op.name for op in OPERATIONS]))
    if name == "StartTrajectory":
        fields = {"props_msgpack": draw(payloads)}
    elif name == "AppendStep":
        fields = {"traj_id": draw(texts), "action_msgpack": draw(payloads), "reward": draw(floats),
                  "t": draw(st.integers(0, 2**64 - 1))}
        for ref in ("state_ref", "next_state_ref"):
            choice = draw(st.sampled_from(["absent", "nil", "text"]))
            if choice != "absent":
                fields[ref] = None if choice == "nil" else draw(texts)
    elif name == "DiscountedReturn":
        fields = {"traj_id": draw(texts), "gamma": draw(floats)}
    else:
        fields = {"traj_ids": draw(st.lists(texts, max_size=5)), "gamma": draw(floats)}
    items = list(fields.items())
    return name, dict(draw(st.permutations(items)))


@settings(max_examples=300, deadline=None)
@given(trajectory_request())
def test_canonical_body_reads_back_to_itself(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out
