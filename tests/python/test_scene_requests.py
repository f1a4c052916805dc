"""Canonical bodies of the scene edits and of screen observation.

`AddSceneObject` (a pose blob and an optional parent), `SetPose` (a node and its pose blob),
`Reparent` (a node and an optional new parent), `WorldTransform` and `SceneChildren` (a node) and
`ObserveScreen` (an observation blob) read their params map by one family rule and write every
field back: node ids as str, blobs as bin (never opened), absent parents as nil.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL,
    array,
    as_frame,
    bin8,
    bin16,
    bin32,
    fixint,
    fixmap,
    fixstr,
    str16,
    text,
    u16,
    value_body,
)
from request_frames import (
    canonical_params as canonical,
    params_body as body,
    params_error as error,
    params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

TEXT = "text"
OPT_TEXT = "optional text"
BYTES = "bytes"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("AddSceneObject", 78, (req("pose_msgpack", BYTES), opt("parent", OPT_TEXT))),
    ("SetPose", 79, (req("node_id", TEXT), req("pose_msgpack", BYTES))),
    ("Reparent", 80, (req("node_id", TEXT), opt("new_parent", OPT_TEXT))),
    ("WorldTransform", 81, (req("node_id", TEXT),)),
    ("SceneChildren", 82, (req("node_id", TEXT),)),
    ("ObserveScreen", 200, (req("obs_msgpack", BYTES),)),
))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    OPT_TEXT: lambda field: (fixstr(field[:3]), fixstr(field[:3])),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),
}

FAMILY = Family(SAMPLE, default={OPT_TEXT: NIL}, texts=frozenset({TEXT}),
                nullable_texts=frozenset({OPT_TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


def test_add_scene_object_worked_example_byte_for_byte():
    expected = (b"\x82\xa6method\xaeAddSceneObject\xa6params\x82\xacpose_msgpack\xc4\x01\x80"
                b"\xa6parent\xc0")
    assert body("AddSceneObject", params(("pose_msgpack", bin8(b"\x80")))) == expected
    # parent given as nil, the pose as a list of one byte value
    assert body("AddSceneObject", params(("parent", NIL), ("pose_msgpack", array(b"\xcc\x80")))) == expected


@pytest.mark.parametrize(("given", "written"), [
    (fixstr("ab"), bin8(b"ab")),
    (array(fixint(1), fixint(2), fixint(3)), b"\xc4\x03\x01\x02\x03"),
    (bin8(b"\xc1"), b"\xc4\x01\xc1"),
    (bin8(b""), b"\xc4\x00"),
    (bin32(b"p" * 300), b"\xc5\x01\x2c" + b"p" * 300),
    (str16("q" * 300), bin16(b"q" * 300)),
    (bin32(b"\x00" * 70000), b"\xc6\x00\x01\x11\x70" + b"\x00" * 70000),
], ids=["text", "integers", "not-msgpack", "empty", "300", "text-300", "70000"])
def test_blobs_keep_their_bytes(given, written):
    assert body("AddSceneObject", params(("pose_msgpack", given))) == \
        canonical("AddSceneObject", ("pose_msgpack", written), ("parent", NIL))
    assert body("ObserveScreen", params(("obs_msgpack", given))) == \
        canonical("ObserveScreen", ("obs_msgpack", written))


@pytest.mark.parametrize(("given", "expected"), [
    (array(fixint(1), u16(256)), "invalid value: integer `256`, expected u8"),
    (NIL, "invalid type: unit value, expected byte array"),
    (fixmap(0), "invalid type: map, expected byte array"),
], ids=["element-256", "nil", "map"])
def test_blob_refusals(given, expected):
    assert error("SetPose", params(("node_id", fixstr("n")), ("pose_msgpack", given))) == expected


def test_refusals_named_by_the_edge_cases():
    assert error("SetPose", params(("pose_msgpack", bin8(b"")))) == "missing field `node_id`"
    assert error("SetPose", fixmap(0)) == "missing field `node_id`"
    assert error("AddSceneObject", params(("parent", NIL), ("parent", NIL))) == "duplicate field `parent`"
    assert error("Reparent", params((fixint(2), NIL))) == "invalid value: integer `2`, expected field index 0 <= i < 2"
    assert error("WorldTransform", params((fixint(1), NIL))) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert error("SceneChildren", array(fixstr("n"))) == \
        "invalid type: sequence, expected struct variant Method::SceneChildren"
    assert error("AddSceneObject", params(("pose_msgpack", bin8(b"")), ("parent", NIL), ("x", NIL))) == \
        "unknown field `x`, expected `pose_msgpack` or `parent`"
    assert body("Reparent", params((fixint(1), fixstr("p")), ("node_id", fixstr("")))) == \
        canonical("Reparent", ("node_id", fixstr("")), ("new_parent", fixstr("p")))


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=10)
blobs = st.binary(max_size=40) | st.lists(st.integers(0, 255), max_size=8) | texts
FIELDS = {
    "AddSceneObject": (("pose_msgpack", blobs, True), ("parent", st.none() | texts, False)),
    "SetPose": (("node_id", texts, True), ("pose_msgpack", blobs, True)),
    "Reparent": (("node_id", texts, True), ("new_parent", st.none() | texts, False)),
    "WorldTransform": (("node_id", texts, True),),
    "SceneChildren": (("node_id", texts, True),),
    "ObserveScreen": (("obs_msgpack", blobs, True),),
}


@st.composite
def scene_request(draw):
    name = draw(st.sampled_from(sorted(FIELDS)))
    items = [(key, draw(strategy)) for key, strategy, required in FIELDS[name] if required or draw(st.booleans())]
    return name, dict(draw(st.permutations(items)))


@settings(max_examples=300, deadline=None)
@given(scene_request())
def test_canonical_body_reads_back_to_itself(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out
