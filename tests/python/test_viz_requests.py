"""Canonical bodies of the visualisation operation `Viz`, read from hand-spelled frames.

The params map holds `op` alone: `Render` with a render request, the bare `CapabilityMatrix`, or
`RenderProvenance` with a result reference, keyed by their names. The render request and the
records of the struct variants skip keys they do not declare and may arrive as the sequence of
their values; `spec_json` is a lenient JSON value, inline columns a map by name. The tests
check the documented bytes, the spellings and refusals of each part, and the fixed point.
"""

from __future__ import annotations

import math
import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL,
    Raw,
    as_frame,
    bin8,
    f32,
    f64,
    fixstr,
    json_canonical,
    same_json,
    u16,
    u64,
    value_body,
    value_error,
    value_frame,
)
from request_strategies import record, unit_spelling

# --- documented bytes ------------------------------------------------------------------------

RENDER_FIELDS = ("spec_json", "dataset", "width_px", "height_px", "format", "max_primitives", "max_bytes",
                 "dataset_ref")


def render_request(spec=None, dataset=None, **changes):
    values = {"spec_json": {} if spec is None else spec, "dataset": dataset, "width_px": 640, "height_px": 480,
              "format": "svg", "max_primitives": 1000, "max_bytes": 65536, "dataset_ref": ""}
    return {**values, **changes}


def render(request) -> dict:
    return {"op": {"Render": request}}


HEAD = bytes.fromhex("82 a6 6d 65 74 68 6f 64 a3 56 69 7a a6 70 61 72 61 6d 73")
CAPABILITY_BODY = ("82 a6 6d 65 74 68 6f 64 a3 56 69 7a a6 70 61 72 61 6d 73 81 a2 6f 70 b0 43 61 70 61 62 69"
                   " 6c 69 74 79 4d 61 74 72 69 78")
PROVENANCE_R1 = ("81 b0 52 65 6e 64 65 72 50 72 6f 76 65 6e 61 6e 63 65 81 aa 72 65 73 75 6c 74 5f 72 65 66"
                 " a2 72 31")
GRAPH_10_200_7 = ("81 ae 53 79 6e 74 68 65 74 69 63 47 72 61 70 68 83 aa 6e 6f 64 65 5f 63 6f 75 6e 74 0a aa"
                  " 65 64 67 65 5f 63 6f 75 6e 74 cc c8 a4 73 65 65 64 07")
RENDER_PARAMS = ("81 a2 6f 70 81 a6 52 65 6e 64 65 72 88 a9 73 70 65 63 5f 6a 73 6f 6e 80 a7 64 61 74 61 73"
                 " 65 74 c0 a8 77 69 64 74 68 5f 70 78 cd 02 80 a9 68 65 69 67 68 74 5f 70 78 cd 01 e0 a6 66"
                 " 6f 72 6d 61 74 a3 73 76 67 ae 6d 61 78 5f 70 72 69 6d 69 74 69 76 65 73 cd 03 e8 a9 6d 61"
                 " 78 5f 62 79 74 65 73 ce 00 01 00 00 ab 64 61 74 61 73 65 74 5f 72 65 66 a0")


def params_of(out: bytes) -> str:
    assert out.startswith(HEAD)
    return out[len(HEAD):].hex(" ")


def test_capability_matrix_body():
    assert value_body("Viz", {"op": "CapabilityMatrix"}).hex(" ") == CAPABILITY_BODY
    assert value_body("Viz", {"op": "CapabilityMatrix"}, by_index=True).hex(" ") == CAPABILITY_BODY


def test_provenance_op():
    out = value_body("Viz", {"op": {"RenderProvenance": {"result_ref": "r1"}}})
    assert params_of(out) == "81 a2 6f 70 " + PROVENANCE_R1


def test_render_params_without_dataset():
    assert params_of(value_body("Viz", render(render_request()))) == RENDER_PARAMS


def test_synthetic_graph_source():
    request = render_request(dataset={"SyntheticGraph": {"node_count": 10, "edge_count": 200, "seed": 7}})
    written = params_of(value_body("Viz", render(request)))
    assert written == RENDER_PARAMS.replace("a7 64 61 74 61 73 65 74 c0", "a7 64 61 74 61 73 65 74 " + GRAPH_10_200_7)


# --- spellings and refusals ------------------------------------------------------------------

CAPABILITY = bytes.fromhex(CAPABILITY_BODY)
PROVENANCE = HEAD + bytes.fromhex("81 a2 6f 70 " + PROVENANCE_R1)
RENDERED = HEAD + bytes.fromhex(RENDER_PARAMS)


@pytest.mark.parametrize(("given", "expected"), [
    ({"op": {"CapabilityMatrix": None}}, CAPABILITY),
    ({"op": {"CapabilityMatrix": {}}}, CAPABILITY),
    ({"op": {1: None}}, CAPABILITY),
    ({0: "CapabilityMatrix"}, CAPABILITY),
    ({"op": {"RenderProvenance": ["r1"]}}, PROVENANCE),
    ({"op": {"RenderProvenance": {"note": Raw(b"\xd4\x01\x00"), "result_ref": "r1", 7: 1}}}, PROVENANCE),
    ({"op": {0: render_request()}}, RENDERED),
    ({"op": {"Render": list(render_request().values())}}, RENDERED),
    ({"op": {"Render": {k: v for k, v in render_request().items() if k != "dataset"}}}, RENDERED),
    ({"op": {"Render": {**render_request(), "theme": "dark", 9: Raw(b"\xd4\x01\x00")}}}, RENDERED),
    ({"op": {"Render": render_request(format={"svg": None})}}, RENDERED),
    ({"op": {"Render": render_request(dataset_ref=b"")}}, RENDERED),
    (["CapabilityMatrix"], "invalid type: sequence, expected struct variant Method::Viz"),
    ({"op": "CapabilityMatrix", "format": "png"}, "unknown field `format`, expected `op`"),
    ({1: "CapabilityMatrix"}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ({Raw(bin8(b"o\xff")): "CapabilityMatrix"}, "unknown field `o\ufffd`, expected `op`"),
    ({"op": {Raw(u64(1)): None}}, CAPABILITY),
    ({"op": {Raw(u16(1)): None}}, "invalid type: integer `1`, expected variant identifier"),
    ({"op": {"CapabilityMatrix": 1}}, "invalid type: integer `1`, expected unit"),
    ({"op": "Render"}, "invalid type: unit variant, expected newtype variant"),
    ({"op": "RenderProvenance"}, "invalid type: unit variant, expected struct variant"),
    ({"op": 0}, "invalid type: integer `0`, expected string or map"),
    ({"op": b"CapabilityMatrix"}, "invalid type: byte array, expected string or map"),
    ({"op": {}}, "invalid value: map, expected map with a single key"),
    ({"op": {"RenderProvenance": []}},
     "invalid length 0, expected struct variant VizOp::RenderProvenance with 1 element"),
    ({"op": {"Render": [{}]}}, "invalid length 2, expected struct VizRenderRequest with 8 elements"),
    ({"op": {"Render": [*render_request().values(), None]}}, "invalid length 9, expected 8 elements in sequence"),
    ({"op": {"Render": {"spec_json": {}, "dataset": None}}}, "missing field `width_px`"),
    ({"op": {"Render": {"spec_json": {}}}}, "missing field `width_px`"),
    ({"op": {"Render": "x"}}, 'invalid type: string "x", expected struct VizRenderRequest'),
    (render(render_request(width_px=4294967296)), "invalid value: integer `4294967296`, expected u32"),
    (render(render_request(height_px=-1)), "invalid value: integer `-1`, expected u32"),
    (render(render_request(max_primitives=1.0)), "invalid type: floating point `1.0`, expected u64"),
    (render(render_request(format="PNG")), "unknown variant `PNG`, expected one of `png`, `svg`, `pdf`"),
    (render(render_request(dataset="SyntheticGraph")), "invalid type: unit variant, expected struct variant"),
    (render(render_request(dataset={"SyntheticGraph": [10, 200]})),
     "invalid length 2, expected struct variant VizDatasetSource::SyntheticGraph with 3 elements"),
    (render(render_request(dataset={"SyntheticScatterClusters": [1, 2**32, 3]})),
     "invalid value: integer `4294967296`, expected u32"),
    (render(render_request(dataset={"InlineColumns": {"columns": []}})),
     "invalid type: sequence, expected a map"),
    (render(render_request(dataset={"InlineColumns": {"columns": {"x": {"F64": {}}}}})),
     "invalid type: map, expected a sequence"),
    (render(render_request(dataset={"InlineColumns": {"columns": {"x": {"I64": []}}}})),
     "unknown variant `I64`, expected `F64` or `Utf8`"),
    (render(render_request(dataset={"InlineColumns": {"columns": {"x": {2: []}}}})),
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (render(render_request(dataset_ref=b"\xff")), "invalid value: byte array, expected a string"),
])
def test_spellings_and_refusals(given, expected):
    if isinstance(expected, str):
        assert value_error("Viz", given) == expected
    else:
        assert value_body("Viz", given) == expected


def columns_request(columns) -> dict:
    return render(render_request(dataset={"InlineColumns": {"columns": columns}}))


def written_dataset(given) -> dict:
    out = value_body("Viz", given)
    return msgpack.unpackb(out, raw=False)["params"]["op"]["Render"]["dataset"]


def test_columns_ascend_and_the_later_name_wins():
    # Entries spelled by hand so that a name may repeat.
    entries = [("yb", {"Utf8": ["a"]}), ("y", {"F64": [3]}), ("x", {"F64": []}), ("y", {"Utf8": []})]
    columns = Raw(bytes([0x80 | len(entries)]) + b"".join(
        msgpack.packb(k) + msgpack.packb(v) for k, v in entries))
    got = written_dataset(columns_request(columns))
    assert same_json(got, {"InlineColumns": {"columns": {"x": {"F64": []}, "y": {"Utf8": []},
                                                          "yb": {"Utf8": ["a"]}}}})


def test_float_columns_keep_every_double():
    # An integer and a single become doubles; a NaN payload and an infinity keep their bits.
    values = Raw(b"\x94" + b"\x03" + f32(0.25) + bytes.fromhex("cb 7f f8 00 00 00 00 00 01") + f64(-math.inf))
    out = value_body("Viz", columns_request({"x": {"F64": values}}))
    dataset = out[out.index(b"\xa7dataset") + 8:out.index(b"\xa8width_px")]
    assert dataset == (b"\x81" + fixstr("InlineColumns") + b"\x81" + fixstr("columns") + b"\x81" + fixstr("x")
                       + b"\x81" + fixstr("F64") + b"\x94" + f64(3.0) + f64(0.25)
                       + bytes.fromhex("cb 7f f8 00 00 00 00 00 01") + f64(-math.inf))


@pytest.mark.parametrize(("spec", "written"), [
    (Raw(b"\x83" + fixstr("b") + b"\x01" + fixstr("a") + b"\x02" + fixstr("ab") + b"\x03"),
     "83 a1 61 02 a2 61 62 03 a1 62 01"),
    (Raw(b"\x82" + fixstr("k") + b"\x01" + fixstr("k") + b"\x02"), "81 a1 6b 02"),
    ({"k": math.nan}, "81 a1 6b c0"),
    ([Raw(f32(math.inf)), Raw(f32(1.0))], "92 c0 cb 3f f0 00 00 00 00 00 00"),
    (Raw(b"\xd0\x05"), "05"),
    (Raw(b"\xd3" + struct.pack(">q", -1)), "ff"),
    (Raw(b"\xd3" + struct.pack(">q", -2**63)), "d3 80 00 00 00 00 00 00 00"),
    (Raw(b"\x82" + fixstr("a") + b"\x01" + bin8(b"b") + b"\x02"), "82 a1 61 01 a1 62 02"),
    (b"\x00", "invalid type: byte array, expected any valid JSON value"),
    ({"k": b""}, "invalid type: byte array, expected any valid JSON value"),
    (Raw(b"\x81" + bin8(b"a") + b"\x01"), "invalid type: byte array, expected a string key"),
], ids=["ascending", "later-wins", "nan", "single-infinity", "signed-5", "signed-minus-1", "signed-least",
        "later-bin-key", "bin-value", "bin-inside", "bin-first-key"])
def test_spec_json(spec, written):
    given = render(render_request(spec=spec))
    if " expected " in written:
        assert value_error("Viz", given) == written
        return
    out = value_body("Viz", given)
    start = out.index(b"\xa9spec_json") + 10
    end = out.index(b"\xa7dataset")
    assert out[start:end].hex(" ") == written


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=8)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=12)
column = st.one_of(
    st.lists(st.floats(allow_nan=False) | st.integers(-2**53, 2**53), max_size=4).map(lambda xs: {"F64": xs}),
    st.lists(texts, max_size=4).map(lambda xs: {"Utf8": xs}))
dataset = st.one_of(
    st.none(),
    st.dictionaries(texts, column, max_size=4).map(lambda cols: {"InlineColumns": {"columns": cols}}),
    st.tuples(u64s, u32s, u64s).flatmap(lambda v: record(("row_count", "clusters", "seed"), v))
      .map(lambda r: {"SyntheticScatterClusters": r}),
    st.tuples(u64s, u64s, u64s).flatmap(lambda v: record(("node_count", "edge_count", "seed"), v))
      .map(lambda r: {"SyntheticGraph": r}),
)
FORMATS = ["png", "svg", "pdf"]
render_requests = st.tuples(json_values, dataset, u32s, u32s, unit_spelling(FORMATS), u64s, u64s, texts).flatmap(
    lambda v: record(RENDER_FIELDS, v))
ops = st.one_of(
    render_requests.map(lambda r: {"Render": r}),
    unit_spelling(["Render", "CapabilityMatrix", "RenderProvenance"]).filter(
        lambda x: x in ("CapabilityMatrix", {"CapabilityMatrix": None}, {"CapabilityMatrix": {}}, {1: None})),
    texts.flatmap(lambda t: st.sampled_from([{"RenderProvenance": {"result_ref": t}}, {"RenderProvenance": [t]}])),
)


def record_fields(value, names):
    return dict(zip(names, value)) if isinstance(value, list) else value


def unit_name(value, names):
    if isinstance(value, str):
        return value
    (key,) = value
    return names[key] if isinstance(key, int) else key


def expected_dataset(value):
    if value is None:
        return None
    (name, payload), = value.items()
    if name == "InlineColumns":
        cols = payload["columns"]
        return {name: {"columns": {k: ({"F64": [float(x) for x in cols[k]["F64"]]} if "F64" in cols[k] else cols[k])
                                   for k in sorted(cols, key=str.encode)}}}
    names = ("row_count", "clusters", "seed") if name == "SyntheticScatterClusters" else (
        "node_count", "edge_count", "seed")
    fields = record_fields(payload, names)
    return {name: {n: fields[n] for n in names}}


def expected_op(op):
    if unit_name(op, ["Render", "CapabilityMatrix", "RenderProvenance"]) == "CapabilityMatrix":
        return "CapabilityMatrix"
    (name, payload), = op.items()
    if name == "RenderProvenance":
        return {name: record_fields(payload, ("result_ref",))}
    fields = record_fields(payload, RENDER_FIELDS)
    return {"Render": {
        "spec_json": json_canonical(fields["spec_json"]),
        "dataset": expected_dataset(fields["dataset"]),
        **{n: fields[n] for n in ("width_px", "height_px")},
        "format": unit_name(fields["format"], FORMATS),
        **{n: fields[n] for n in ("max_primitives", "max_bytes", "dataset_ref")},
    }}


@settings(max_examples=300, deadline=None)
@given(ops)
def test_canonical_body_reads_back_to_itself(op):
    frame = value_frame("Viz", {"op": Raw(msgpack.packb(op, use_bin_type=True, strict_types=False))})
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == "Viz"
    assert same_json(decoded["params"], {"op": expected_op(op)})
