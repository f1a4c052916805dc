"""Canonical bodies of the eight memory operations, read from hand-spelled frames.

`CreateSummaryNode`, `Consolidate`, `SummaryChildren`, `SummariesAtLevel`, `Reinforce`,
`DecayNode`, `DecayMemories` and `EvictBelow` read their params map by one family rule (map only,
keys by name as str or bin or by field index, unknown keys refused, every key required, nil
refused everywhere) and write {"method": name, "params": {fields in declaration order}} back:
levels and times as the shortest unsigned integer, weights and thresholds as 0xcb doubles bit for
bit, ids as str, property blobs as bin. Nothing is checked beyond the wire type.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    as_frame, FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap, fixstr, i8, i16,
    i64, mapping, negfixint, text, u8, u16, u32, u64, params_frame, params_body as body,
    params_error as error, canonical_params as canonical, params_map as params,
    method_expecting as expecting,
)
from params_family import Family, FamilyRules, Operation, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
TEXTS = "text list"
BYTES = "bytes"
U32 = "u32"
U64 = "u64"
F64 = "f64"
BOOL = "bool"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("CreateSummaryNode", 69,
     (req("level", U32), req("child_ids", TEXTS), req("props_msgpack", BYTES))),
    ("Consolidate", 70, (req("episodic_ids", TEXTS), req("semantic_props_msgpack", BYTES))),
    ("Reinforce", 71, (req("node_id", TEXT), req("now_ms", U64), req("weight", F64))),
    ("DecayNode", 72, (req("node_id", TEXT), req("now_ms", U64), req("half_life_ms", U64))),
    ("DecayMemories", 73, (req("now_ms", U64), req("half_life_ms", U64), req("ids", TEXTS))),
    ("EvictBelow", 74, (req("ids", TEXTS), req("threshold", F64), req("delete", BOOL))),
    ("SummaryChildren", 76, (req("node_id", TEXT),)),
    ("SummariesAtLevel", 77, (req("level", U32),)),
))
BY_NAME = {op.name: op for op in OPERATIONS}

# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),      # bin text -> str
    TEXTS: lambda field: (array(bin8(field), fixstr("x")), array(text(field), fixstr("x"))),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),     # integer list -> bin
    U32: lambda field: (u64(300), u16(300)),                                   # any width -> shortest
    U64: lambda field: (i64(len(field)), fixint(len(field))),
    F64: lambda field: (fixint(2), f64(2.0)),                                  # integer -> double
    BOOL: lambda field: (TRUE, TRUE),
}

FAMILY = Family(SAMPLE, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "SummariesAtLevel", params(("level", fixint(3))),
        "82 a6 6d 65 74 68 6f 64 b0 53 75 6d 6d 61 72 69 65 73 41 74 4c 65 76 65 6c a6 70 61 72 61"
        " 6d 73 81 a5 6c 65 76 65 6c 03", id="SummariesAtLevel"),
    pytest.param(
        "CreateSummaryNode",
        params(("level", fixint(0)), ("child_ids", fixarray(0)), ("props_msgpack", bin8(b""))),
        "82 a6 6d 65 74 68 6f 64 b1 43 72 65 61 74 65 53 75 6d 6d 61 72 79 4e 6f 64 65 a6 70 61 72"
        " 61 6d 73 83 a5 6c 65 76 65 6c 00 a9 63 68 69 6c 64 5f 69 64 73 90 ad 70 72 6f 70 73 5f 6d"
        " 73 67 70 61 63 6b c4 00", id="CreateSummaryNode-empty"),
    pytest.param(
        "SummaryChildren", params(("node_id", fixstr(""))),
        "82 a6 6d 65 74 68 6f 64 af 53 75 6d 6d 61 72 79 43 68 69 6c 64 72 65 6e a6 70 61 72 61 6d"
        " 73 81 a7 6e 6f 64 65 5f 69 64 a0", id="SummaryChildren-empty-id"),
    pytest.param(
        "EvictBelow", params(("ids", fixarray(0)), ("threshold", fixint(0)), ("delete", FALSE)),
        "82 a6 6d 65 74 68 6f 64 aa 45 76 69 63 74 42 65 6c 6f 77 a6 70 61 72 61 6d 73 83 a3 69 64"
        " 73 90 a9 74 68 72 65 73 68 6f 6c 64 cb 00 00 00 00 00 00 00 00 a6 64 65 6c 65 74 65 c2",
        id="EvictBelow-empty"),
    pytest.param(
        "Reinforce", params(("node_id", fixstr("n")), ("now_ms", fixint(0)), ("weight", fixint(2))),
        "82 a6 6d 65 74 68 6f 64 a9 52 65 69 6e 66 6f 72 63 65 a6 70 61 72 61 6d 73 83 a7 6e 6f 64"
        " 65 5f 69 64 a1 6e a6 6e 6f 77 5f 6d 73 00 a6 77 65 69 67 68 74 cb 40 00 00 00 00 00 00 00",
        id="Reinforce-integer-weight"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out.hex(" ") == expected
    # The operation may also be named by its index in the operation table.
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out


# --- field kinds -----------------------------------------------------------------------------

def level(value: bytes) -> bytes:
    return params(("level", value))


@pytest.mark.parametrize(("given", "expected"), [
    (fixint(0), fixint(0)),
    (u8(200), u8(200)),
    (u64(65536), u32(65536)),
    (i64(7), fixint(7)),
    (u32(4294967295), u32(4294967295)),
    (u64(4294967295), bytes.fromhex("ce ff ff ff ff")),
    (u64(4294967296), "invalid value: integer `4294967296`, expected u32"),
    (negfixint(-1), "invalid value: integer `-1`, expected u32"),
    (i16(-300), "invalid value: integer `-300`, expected u32"),
    (f64(1.0), "invalid type: floating point `1.0`, expected u32"),
    (f32(3.0), "invalid type: floating point `3.0`, expected u32"),
    (fixstr("3"), 'invalid type: string "3", expected u32'),
    (NIL, "invalid type: unit value, expected u32"),
], ids=["zero", "u8", "u64-held", "i64-held", "max", "max-as-u64", "past-max", "negative",
        "int16-negative", "float", "single", "text", "nil"])
def test_level_is_any_integer_in_the_u32_range(given, expected):
    if isinstance(expected, str):
        assert error("SummariesAtLevel", level(given)) == expected
    else:
        assert body("SummariesAtLevel", level(given)) == canonical("SummariesAtLevel", ("level", expected))


def decay(now_ms: bytes, half_life_ms: bytes = fixint(0)) -> bytes:
    return params(("node_id", fixstr("n")), ("now_ms", now_ms), ("half_life_ms", half_life_ms))


@pytest.mark.parametrize(("given", "expected"), [
    (fixint(0), fixint(0)),
    (u64(2**64 - 1), bytes.fromhex("cf ff ff ff ff ff ff ff ff")),
    (i64(2**63 - 1), bytes.fromhex("cf 7f ff ff ff ff ff ff ff")),
    (i8(5), fixint(5)),
    (negfixint(-1), "invalid value: integer `-1`, expected u64"),
    (i64(-2**63), f"invalid value: integer `{-2**63}`, expected u64"),
    (f64(1.5), "invalid type: floating point `1.5`, expected u64"),
    (f64(1.0), "invalid type: floating point `1.0`, expected u64"),
    (TRUE, "invalid type: boolean `true`, expected u64"),
    (NIL, "invalid type: unit value, expected u64"),
], ids=["zero", "max", "i64-max", "int8", "negative", "i64-min", "fraction", "integral-float",
        "bool", "nil"])
def test_times_are_unsigned_64_bit(given, expected):
    for field in ("now_ms", "half_life_ms"):
        given_params = decay(given) if field == "now_ms" else decay(fixint(1), given)
        if isinstance(expected, str):
            assert error("DecayNode", given_params) == expected
        else:
            written = (("now_ms", expected), ("half_life_ms", fixint(0))) if field == "now_ms" \
                else (("now_ms", fixint(1)), ("half_life_ms", expected))
            assert body("DecayNode", given_params) == canonical("DecayNode", ("node_id", fixstr("n")), *written)


def double(hex_bits: str) -> bytes:
    return b"\xcb" + bytes.fromhex(hex_bits)


@pytest.mark.parametrize(("given", "expected"), [
    (fixint(2), double("40 00 00 00 00 00 00 00")),
    (f32(0.5), double("3f e0 00 00 00 00 00 00")),
    (negfixint(-3), f64(-3.0)),
    (u64(2**64 - 1), f64(2.0**64)),            # the nearest double
    (u64(2**53 + 1), f64(2.0**53)),
    (double("7f f8 00 00 00 00 00 01"), double("7f f8 00 00 00 00 00 01")),  # NaN payload kept
    (double("ff f0 00 00 00 00 00 00"), double("ff f0 00 00 00 00 00 00")),  # -inf
    (double("7f f0 00 00 00 00 00 00"), double("7f f0 00 00 00 00 00 00")),  # +inf
    (double("80 00 00 00 00 00 00 00"), double("80 00 00 00 00 00 00 00")),  # -0
    (b"\xca\x80\x00\x00\x00", double("80 00 00 00 00 00 00 00")),          # -0 as a single
    (b"\xca\x7f\x80\x00\x00", double("7f f0 00 00 00 00 00 00")),          # +inf as a single
    (f64(-1e300), f64(-1e300)),
    (fixstr("1.0"), 'invalid type: string "1.0", expected f64'),
    (NIL, "invalid type: unit value, expected f64"),
    (FALSE, "invalid type: boolean `false`, expected f64"),
], ids=["integer", "single", "negative-int", "u64-max", "past-2^53", "nan-payload", "neg-inf",
        "inf", "neg-zero", "neg-zero-single", "inf-single", "negative", "text", "nil", "bool"])
def test_weights_and_thresholds_are_doubles_kept_bit_for_bit(given, expected):
    reinforce = params(("node_id", fixstr("n")), ("now_ms", fixint(1)), ("weight", given))
    evict = params(("ids", fixarray(0)), ("threshold", given), ("delete", TRUE))
    if isinstance(expected, str):
        assert error("Reinforce", reinforce) == expected
        assert error("EvictBelow", evict) == expected
    else:
        assert body("Reinforce", reinforce) == canonical(
            "Reinforce", ("node_id", fixstr("n")), ("now_ms", fixint(1)), ("weight", expected))
        assert body("EvictBelow", evict) == canonical(
            "EvictBelow", ("ids", fixarray(0)), ("threshold", expected), ("delete", TRUE))


@pytest.mark.parametrize(("given", "expected"), [
    (TRUE, TRUE),
    (FALSE, FALSE),
    (fixint(1), "invalid type: integer `1`, expected a boolean"),
    (fixint(0), "invalid type: integer `0`, expected a boolean"),
    (NIL, "invalid type: unit value, expected a boolean"),
    (fixstr("true"), 'invalid type: string "true", expected a boolean'),
])
def test_delete_is_a_boolean_only(given, expected):
    given_params = params(("ids", fixarray(0)), ("threshold", fixint(1)), ("delete", given))
    if isinstance(expected, str):
        assert error("EvictBelow", given_params) == expected
    else:
        assert body("EvictBelow", given_params) == canonical(
            "EvictBelow", ("ids", fixarray(0)), ("threshold", f64(1.0)), ("delete", expected))


def summary(props: bytes) -> bytes:
    return params(("level", fixint(1)), ("child_ids", fixarray(0)), ("props_msgpack", props))


@pytest.mark.parametrize(("given", "expected"), [
    (fixstr("abc"), bin8(b"abc")),
    (array(fixint(1), fixint(2), fixint(3)), bin8(b"\x01\x02\x03")),
    (array(u64(255), i8(0)), bin8(b"\xff\x00")),
    (fixarray(0), bin8(b"")),
    (bin8(b"\xc1\xff"), bin8(b"\xc1\xff")),                 # not MessagePack: carried unchanged
    (bin8(b"\x81\xa1a\x01"), bin8(b"\x81\xa1a\x01")),       # never decoded or reordered
    (array(fixint(1), u16(256)), "invalid value: integer `256`, expected u8"),
    (array(negfixint(-1)), "invalid value: integer `-1`, expected u8"),
    (array(fixstr("a")), 'invalid type: string "a", expected u8'),
    (NIL, "invalid type: unit value, expected byte array"),
    (fixint(1), "invalid type: integer `1`, expected byte array"),
    (fixmap(0), "invalid type: map, expected byte array"),
], ids=["text", "integers", "integer-widths", "empty-list", "not-msgpack", "map-blob", "256",
        "negative", "text-element", "nil", "integer", "map"])
def test_property_blobs(given, expected):
    if isinstance(expected, str):
        assert error("CreateSummaryNode", summary(given)) == expected
        assert error("Consolidate", params(("episodic_ids", fixarray(0)),
                                           ("semantic_props_msgpack", given))) == expected
    else:
        assert body("CreateSummaryNode", summary(given)) == canonical(
            "CreateSummaryNode", ("level", fixint(1)), ("child_ids", fixarray(0)), ("props_msgpack", expected))
        assert body("Consolidate", params(("episodic_ids", fixarray(0)), ("semantic_props_msgpack", given))) == \
            canonical("Consolidate", ("episodic_ids", fixarray(0)), ("semantic_props_msgpack", expected))


@pytest.mark.parametrize(("size", "header"), [(255, "c4 ff"), (256, "c5 01 00"), (65536, "c6 00 01 00 00")])
def test_blob_header_is_the_smallest(size, header):
    given = params(("episodic_ids", fixarray(0)), ("semantic_props_msgpack", text("x" * size)))
    assert body("Consolidate", given).endswith(bytes.fromhex(header) + b"x" * size)


@pytest.mark.parametrize(("given", "expected"), [
    (array(fixstr("a"), fixstr("a")), array(fixstr("a"), fixstr("a"))),   # repeats kept
    (array(fixstr("b"), fixstr("a")), array(fixstr("b"), fixstr("a"))),   # order kept
    (array(bin8("é"), fixstr("")), array(text("é"), fixstr(""))),
    (array(fixstr("a"), fixint(1)), "invalid type: integer `1`, expected a string"),
    (array(NIL), "invalid type: unit value, expected a string"),
    (array(bin8(b"\xff")), "invalid value: byte array, expected a string"),
    (fixstr("a"), 'invalid type: string "a", expected a sequence'),
    (NIL, "invalid type: unit value, expected a sequence"),
    (fixmap(0), "invalid type: map, expected a sequence"),
], ids=["repeat", "order", "bin-element", "integer-element", "nil-element", "bad-utf8-element",
        "one-text", "nil", "map"])
def test_id_lists(given, expected):
    memories = params(("now_ms", fixint(1)), ("half_life_ms", fixint(2)), ("ids", given))
    children = params(("level", fixint(1)), ("child_ids", given), ("props_msgpack", bin8(b"")))
    if isinstance(expected, str):
        assert error("DecayMemories", memories) == expected
        assert error("CreateSummaryNode", children) == expected
    else:
        assert body("DecayMemories", memories) == canonical(
            "DecayMemories", ("now_ms", fixint(1)), ("half_life_ms", fixint(2)), ("ids", expected))
        assert body("CreateSummaryNode", children) == canonical(
            "CreateSummaryNode", ("level", fixint(1)), ("child_ids", expected), ("props_msgpack", bin8(b"")))


def test_a_long_id_list_is_accepted_whole():
    ids = [f"n{i}" for i in range(100_000)]
    given = params(("episodic_ids", msgpack.packb(ids)), ("semantic_props_msgpack", bin8(b"")))
    out = body("Consolidate", given)
    assert msgpack.unpackb(out)["params"]["episodic_ids"] == ids
    assert _canonical_request_body(as_frame(out)) == out


# --- the reading order -----------------------------------------------------------------------

@pytest.mark.parametrize(("name", "given", "expected"), [
    # The first failure in stored order wins; missing fields come last, in declaration order.
    ("CreateSummaryNode", params(("other", NIL), ("level", f64(1.0))),
     "unknown field `other`, expected one of `level`, `child_ids`, `props_msgpack`"),
    ("CreateSummaryNode", params(("level", f64(1.0)), ("other", NIL)),
     "invalid type: floating point `1.0`, expected u32"),
    ("CreateSummaryNode", params(("level", fixint(0))), "missing field `child_ids`"),
    ("CreateSummaryNode", params(("Level", fixint(0))),
     "unknown field `Level`, expected one of `level`, `child_ids`, `props_msgpack`"),
    ("CreateSummaryNode", mapping((u16(0), fixint(0))), "invalid type: integer `0`, expected field identifier"),
    ("CreateSummaryNode", mapping((fixint(3), fixint(0))),
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("Consolidate", params(("episodic_ids", fixarray(0)), ("extra", NIL)),
     "unknown field `extra`, expected `episodic_ids` or `semantic_props_msgpack`"),
    ("SummariesAtLevel", params(("level", fixint(3)), ("level", fixint(3))), "duplicate field `level`"),
    ("SummariesAtLevel", fixmap(0), "missing field `level`"),
    ("SummaryChildren", mapping((fixint(1), fixstr("n"))),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("EvictBelow", params(("ids", fixarray(0)), ("threshold", fixint(0))), "missing field `delete`"),
    ("EvictBelow", fixmap(0), "missing field `ids`"),
    ("Reinforce", params(("weight", fixint(1)), ("weight", fixint(1))), "duplicate field `weight`"),
    ("Reinforce", params(("node_id", fixstr("n")), ("boost", NIL)),
     "unknown field `boost`, expected one of `node_id`, `now_ms`, `weight`"),
    ("DecayMemories", params(("now_ms", fixint(1)), ("half_life_ms", fixint(1))), "missing field `ids`"),
    ("DecayMemories", params(("ids", fixarray(0))), "missing field `now_ms`"),
], ids=["unknown-before-type", "type-before-unknown", "missing", "case-sensitive", "uint16-key",
        "index-3", "consolidate-unknown", "repeated-equal", "empty", "node-id-index-1", "evict-delete",
        "evict-empty", "reinforce-repeat", "reinforce-unknown", "decay-ids", "decay-now"])
def test_reading_order_and_refusals(name, given, expected):
    assert error(name, given) == expected


@pytest.mark.parametrize("name", ["CreateSummaryNode", "DecayNode", "SummariesAtLevel"])
def test_params_as_an_array_are_refused(name):
    given = array(*FAMILY.inputs(BY_NAME[name]))
    assert error(name, given) == f"invalid type: sequence, expected {expecting(name)}"
    assert error(name, NIL) == f"invalid type: unit value, expected {expecting(name)}"


def test_decay_memories_keyed_by_position():
    given = mapping((fixint(2), array(fixstr("a"))), (fixint(0), fixint(5)), (fixint(1), fixint(9)))
    assert body("DecayMemories", given) == canonical(
        "DecayMemories", ("now_ms", fixint(5)), ("half_life_ms", fixint(9)), ("ids", array(fixstr("a"))))


# --- canonical bodies read back to themselves ------------------------------------------------

texts = st.text(max_size=8)
STRATEGY = {
    TEXT: texts,
    TEXTS: st.lists(texts, max_size=4),
    BYTES: st.binary(max_size=8) | st.lists(st.integers(0, 255), max_size=8),
    U32: st.integers(0, 2**32 - 1),
    U64: st.integers(0, 2**64 - 1),
    F64: st.floats(allow_nan=False) | st.integers(-2**63, 2**64 - 1),
    BOOL: st.booleans(),
}


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, all_fields=True, shuffled=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values)
    for f in op.fields:
        got, sent = written[f.name], values[f.name]
        if f.kind == BYTES:
            assert got == bytes(sent)
        elif f.kind == F64:
            assert got == float(sent) and math.copysign(1, got) == math.copysign(1, float(sent))
        else:
            assert got == sent
