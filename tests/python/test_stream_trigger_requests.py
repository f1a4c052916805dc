"""Canonical bodies of the stream, change-capture, continuous-query and trigger operations.

Streams are addressed by name (declare with optional bounds, publish, read, trim, and the offsets of
a consumer group); `CdcRead` and `FiredTriggers` share one change-read record whose `limit` is 0
when left out; `Watch` and `RegisterTrigger` have texts and bytes that default to empty. Every
params record is a map only, refuses unknown keys and is written with all its fields in
declaration order: an absent bound as nil, a defaulted field with its default. Payloads,
query specifications and trigger actions are opaque bytes, written back as bin byte for byte.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, array, as_frame, bin8, bin16, fixarray, fixint, fixstr, i8, i64, mapping, negfixint, text,
    u8, u16, u32, u64, canonical_params as canonical, params_body as body, params_error as error,
    params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
BYTES = "bytes"
U64 = "u64"
I64 = "i64"
BOUND = "optional u64"
LIMIT = "u32, 0 by default"
TIMEOUT = "u64, 0 by default"
LABEL = "text, empty by default"
ACTION = "bytes, empty by default"

CHANGE_READ = (req("graph", TEXT), req("from_seq", U64), opt("limit", LIMIT))
NAME = (req("name", TEXT),)

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("StreamDeclare", 58, (req("stream", TEXT), opt("max_messages", BOUND), opt("max_age_ms", BOUND))),
    ("StreamPublish", 59, (req("stream", TEXT), req("payload", BYTES), req("now_ms", U64))),
    ("StreamRead", 60, (req("stream", TEXT), req("from_offset", I64), req("max", U64))),
    ("StreamTrim", 61, (req("stream", TEXT), req("now_ms", U64))),
    ("StreamCommitOffset", 62, (req("stream", TEXT), req("group", TEXT), req("offset", I64))),
    ("StreamCommittedOffset", 63, (req("stream", TEXT), req("group", TEXT))),
    ("CdcRead", 390, CHANGE_READ),
    ("RegisterContinuousQuery", 391, (req("name", TEXT), req("spec_msgpack", BYTES))),
    ("ReadContinuousQuery", 392, NAME),
    ("DropContinuousQuery", 393, NAME),
    ("Watch", 394, (req("graph", TEXT), req("from_seq", U64), opt("label", LABEL),
                    opt("timeout_ms", TIMEOUT))),
    ("RegisterTrigger", 395, (req("name", TEXT), req("graph", TEXT), opt("label", LABEL),
                              req("op", TEXT), opt("action_msgpack", ACTION))),
    ("DropTrigger", 396, NAME),
    ("ListTriggers", 397, (req("graph", TEXT),)),
    ("FiredTriggers", 398, CHANGE_READ),
))
BY_NAME = {op.name: op for op in OPERATIONS}

# One input and its canonical form per field kind; integers arrive wider than needed.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    LABEL: lambda field: (bin8(b"lbl"), fixstr("lbl")),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),
    ACTION: lambda field: (fixstr("act"), bin8(b"act")),
    U64: lambda field: (u64(300), bytes.fromhex("cd 01 2c")),
    I64: lambda field: (i64(-2), negfixint(-2)),
    BOUND: lambda field: (u32(5), fixint(5)),
    LIMIT: lambda field: (u64(7), fixint(7)),
    TIMEOUT: lambda field: (u16(9), fixint(9)),
}

FAMILY = Family(
    SAMPLE,
    default={BOUND: NIL, LIMIT: fixint(0), TIMEOUT: fixint(0), LABEL: fixstr(""), ACTION: bin8(b"")},
    texts=frozenset({TEXT, LABEL}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- worked bodies ---------------------------------------------------------------------------

def hexed(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


WORKED = [
    pytest.param(
        "StreamRead", params(("stream", fixstr("s1")), ("from_offset", negfixint(-2)), ("max", u16(300))),
        "83 a6" + b"stream".hex() + "a2 73 31 ab" + b"from_offset".hex() + "fe a3" + b"max".hex()
        + "cd 01 2c", id="StreamRead"),
    pytest.param(
        "Watch", params(("graph", fixstr("g")), ("from_seq", fixint(7))),
        "84 a5" + b"graph".hex() + "a1 67 a8" + b"from_seq".hex() + "07 a5" + b"label".hex()
        + "a0 aa" + b"timeout_ms".hex() + "00", id="Watch"),
    pytest.param(
        "RegisterTrigger", params(("name", fixstr("t")), ("graph", fixstr("g")), ("op", fixstr("x"))),
        "85 a4" + b"name".hex() + "a1 74 a5" + b"graph".hex() + "a1 67 a5" + b"label".hex()
        + "a0 a2" + b"op".hex() + "a1 78 ae" + b"action_msgpack".hex() + "c4 00",
        id="RegisterTrigger"),
]


@pytest.mark.parametrize(("name", "given", "params_hex"), WORKED)
def test_worked_bodies(name, given, params_hex):
    prefix = hexed("82 a6") + b"method" + text(name) + hexed("a6") + b"params"
    assert body(name, given) == prefix + hexed(params_hex)


# --- streams ---------------------------------------------------------------------------------

def declare(*fields):
    return canonical("StreamDeclare", ("stream", fixstr("s")), *fields)


@pytest.mark.parametrize(("given", "expected"), [
    (params(("stream", fixstr("s"))), declare(("max_messages", NIL), ("max_age_ms", NIL))),
    (params(("stream", fixstr("s")), ("max_messages", NIL), ("max_age_ms", NIL)),
     declare(("max_messages", NIL), ("max_age_ms", NIL))),
    (params(("stream", fixstr("s")), ("max_messages", u64(0))),
     declare(("max_messages", fixint(0)), ("max_age_ms", NIL))),
    (params(("max_age_ms", u64(2**64 - 1)), ("stream", fixstr("s"))),
     declare(("max_messages", NIL), ("max_age_ms", u64(2**64 - 1)))),
    (params(("stream", fixstr("s")), ("max_messages", negfixint(-1))),
     "invalid value: integer `-1`, expected u64"),
    (params(("stream", fixstr("s")), ("max_age_ms", fixstr("1"))),
     'invalid type: string "1", expected u64'),
    (params(("max_messages", fixint(1))), "missing field `stream`"),
], ids=["bounds-absent", "bounds-nil", "zero-kept", "largest", "negative", "text", "no-stream"])
def test_stream_declare(given, expected):
    if isinstance(expected, str):
        assert error("StreamDeclare", given) == expected
    else:
        assert body("StreamDeclare", given) == expected


def read(offset):
    return canonical("StreamRead", ("stream", fixstr("s")), ("from_offset", offset), ("max", fixint(1)))


@pytest.mark.parametrize(("offset", "written"), [
    (negfixint(-2), "fe"),
    (i64(-33), "d0 df"),
    (i8(-128), "d0 80"),
    (i64(-129), "d1 ff 7f"),
    (u64(5), "05"),
    (i64(2**63 - 1), "cf 7f ff ff ff ff ff ff ff"),
    (i64(-(2**63)), "d3 80 00 00 00 00 00 00 00"),
])
def test_stream_read_offsets_take_the_smallest_form(offset, written):
    given = params(("stream", fixstr("s")), ("from_offset", offset), ("max", fixint(1)))
    assert body("StreamRead", given) == read(hexed(written))


@pytest.mark.parametrize(("name", "given", "message"), [
    ("StreamRead", params(("stream", fixstr("s"))), "missing field `from_offset`"),
    ("StreamRead", params(("stream", fixstr("s")), ("from_offset", u64(2**63)), ("max", fixint(1))),
     "invalid value: integer `9223372036854775808`, expected i64"),
    ("StreamRead", params(("stream", fixstr("s")), ("from_offset", fixint(0)), ("max", negfixint(-1))),
     "invalid value: integer `-1`, expected u64"),
    ("StreamRead", params(("stream", fixstr("s")), ("from_offset", fixint(0)), ("max", fixint(1)),
                          ("limit", fixint(1))),
     "unknown field `limit`, expected one of `stream`, `from_offset`, `max`"),
    ("StreamRead", mapping((fixint(3), fixint(1))),
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("StreamTrim", params(("stream", fixstr("s")), ("now_ms", fixint(1)), ("group", fixstr("g"))),
     "unknown field `group`, expected `stream` or `now_ms`"),
    ("StreamCommittedOffset", params(("stream", fixstr("s")), ("offset", fixint(1))),
     "unknown field `offset`, expected `stream` or `group`"),
    ("StreamCommitOffset", params(("stream", fixstr("s")), ("stream", fixstr("s"))),
     "duplicate field `stream`"),
    ("StreamCommitOffset", params(("stream", fixstr("s")), ("group", fixstr("g")), ("offset", NIL)),
     "invalid type: unit value, expected i64"),
    ("StreamPublish", params(("stream", fixstr("s")), ("payload", NIL), ("now_ms", fixint(1))),
     "invalid type: unit value, expected byte array"),
    ("StreamPublish", params(("stream", fixstr("s")), ("payload", array(u16(256))), ("now_ms", fixint(1))),
     "invalid value: integer `256`, expected u8"),
    ("StreamTrim", params(("stream", fixstr("s")), ("now_ms", NIL)),
     "invalid type: unit value, expected u64"),
    ("StreamTrim", array(fixstr("s"), fixint(1)),
     "invalid type: sequence, expected struct variant Method::StreamTrim"),
])
def test_stream_refusals(name, given, message):
    assert error(name, given) == message


def test_commit_offset_signed_and_unsigned_five_are_one_body():
    bodies = {body("StreamCommitOffset", params(("stream", fixstr("s")), ("group", fixstr("g")),
                                                ("offset", spelled)))
              for spelled in (fixint(5), i64(5), u64(5), i8(5))}
    assert bodies == {canonical("StreamCommitOffset", ("stream", fixstr("s")), ("group", fixstr("g")),
                                ("offset", fixint(5)))}


@pytest.mark.parametrize(("payload", "written"), [
    (fixstr("hi"), bin8(b"hi")),
    (array(fixint(1), u8(255)), bin8(b"\x01\xff")),
    (bin8(b""), bin8(b"")),
    (fixarray(0), bin8(b"")),
    (bin8(b"\xc1"), bin8(b"\xc1")),
    (bin16(bytes(300)), hexed("c5 01 2c") + bytes(300)),
])
def test_stream_publish_payload_forms(payload, written):
    given = params(("stream", fixstr("s")), ("payload", payload), ("now_ms", fixint(1)))
    assert body("StreamPublish", given) == canonical(
        "StreamPublish", ("stream", fixstr("s")), ("payload", written), ("now_ms", fixint(1)))


# --- change capture and watches --------------------------------------------------------------

@pytest.mark.parametrize("name", ["CdcRead", "FiredTriggers"])
@pytest.mark.parametrize(("limit", "expected"), [
    (None, fixint(0)),
    (fixint(0), fixint(0)),
    (u64(2**32 - 1), hexed("ce ff ff ff ff")),
    (u64(2**32), "invalid value: integer `4294967296`, expected u32"),
    (NIL, "invalid type: unit value, expected u32"),
    (negfixint(-1), "invalid value: integer `-1`, expected u32"),
])
def test_change_read_limit(name, limit, expected):
    entries = [("graph", fixstr("g")), ("from_seq", fixint(1))]
    given = params(*entries, *([] if limit is None else [("limit", limit)]))
    if isinstance(expected, str):
        assert error(name, given) == expected
    else:
        assert body(name, given) == canonical(name, *entries, ("limit", expected))


def test_cdc_read_and_fired_triggers_differ_only_in_the_tag():
    given = params(("limit", fixint(3)), (bin8(b"from_seq"), u64(9)), ("graph", fixstr("g")))
    cdc = body("CdcRead", given)
    assert body("FiredTriggers", given) == cdc.replace(text("CdcRead"), text("FiredTriggers"))


@pytest.mark.parametrize(("name", "given", "message"), [
    ("Watch", params(("graph", fixstr("g")), ("from_seq", fixint(1)), ("label", NIL)),
     "invalid type: unit value, expected a string"),
    ("Watch", params(("graph", fixstr("g")), ("from_seq", fixint(1)), ("timeout_ms", NIL)),
     "invalid type: unit value, expected u64"),
    ("Watch", params(("graph", fixstr("g")), ("from_seq", fixint(1)), ("limit", fixint(1))),
     "unknown field `limit`, expected one of `graph`, `from_seq`, `label`, `timeout_ms`"),
    ("CdcRead", params(("graph", fixstr("g")), ("from_seq", fixint(1)), ("label", fixstr("l"))),
     "unknown field `label`, expected one of `graph`, `from_seq`, `limit`"),
    ("CdcRead", params(("graph", fixstr("g")), ("from_seq", negfixint(-1))),
     "invalid value: integer `-1`, expected u64"),
    ("CdcRead", params(("limit", fixint(1)), ("from_seq", fixint(1))), "missing field `graph`"),
    ("Watch", params(("label", fixstr("l")), ("graph", fixstr("g"))), "missing field `from_seq`"),
    ("CdcRead", mapping((bin8(b"from\xffseq"), fixint(1))),
     "unknown field `from\ufffdseq`, expected one of `graph`, `from_seq`, `limit`"),
    ("Watch", mapping((u8(4), fixint(1))), "invalid value: integer `4`, expected field index 0 <= i < 4"),
])
def test_change_capture_refusals(name, given, message):
    assert error(name, given) == message


# --- continuous queries and triggers ---------------------------------------------------------

def test_continuous_query_spec_is_carried_unread():
    for spec, written in ((bin8(b"\xc1"), bin8(b"\xc1")), (fixstr("q"), bin8(b"q")),
                          (fixarray(0), bin8(b""))):
        given = params(("name", fixstr("cq")), ("spec_msgpack", spec))
        assert body("RegisterContinuousQuery", given) == canonical(
            "RegisterContinuousQuery", ("name", fixstr("cq")), ("spec_msgpack", written))


@pytest.mark.parametrize(("given", "expected"), [
    (params(("name", fixstr("t")), ("graph", fixstr("g")), ("op", fixstr(""))),
     [("label", fixstr("")), ("op", fixstr("")), ("action_msgpack", bin8(b""))]),
    (params(("action_msgpack", bin16(bytes(300))), ("op", fixstr("x")), ("label", fixstr("l")),
             ("graph", fixstr("g")), ("name", fixstr("t"))),
     [("label", fixstr("l")), ("op", fixstr("x")), ("action_msgpack", hexed("c5 01 2c") + bytes(300))]),
    (params(("name", fixstr("t")), ("graph", fixstr("g")), ("op", fixstr("x")), ("label", NIL)),
     "invalid type: unit value, expected a string"),
    (params(("name", fixstr("t")), ("graph", fixstr("g")), ("op", fixstr("x")),
             ("action_msgpack", NIL)),
     "invalid type: unit value, expected byte array"),
    (params(("name", fixstr("t")), ("graph", fixstr("g")), ("op", NIL)),
     "invalid type: unit value, expected a string"),
    (params(("name", fixstr("t")), ("graph", fixstr("g"))), "missing field `op`"),
    (params(("graph", fixstr("g"))), "missing field `name`"),
    (params(("name", fixstr("t")), ("op", fixstr("x"))), "missing field `graph`"),
], ids=["empty-op", "all-given", "label-nil", "action-nil", "op-nil", "no-op", "no-name", "no-graph"])
def test_register_trigger(given, expected):
    if isinstance(expected, str):
        assert error("RegisterTrigger", given) == expected
    else:
        assert body("RegisterTrigger", given) == canonical(
            "RegisterTrigger", ("name", fixstr("t")), ("graph", fixstr("g")), *expected)


def test_name_records_share_their_bytes():
    given = params(("name", bin8(b"n1")))
    bodies = {name: body(name, given)
              for name in ("ReadContinuousQuery", "DropContinuousQuery", "DropTrigger")}
    for name, out in bodies.items():
        assert out == canonical(name, ("name", fixstr("n1")))
    assert error("DropTrigger", params(("graph", fixstr("g")))) == \
        "unknown field `graph`, expected `name`"
    assert error("ListTriggers", params(("name", fixstr("n")))) == \
        "unknown field `name`, expected `graph`"


# --- the canonical body is a fixed point -----------------------------------------------------

texts = st.text(max_size=12)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-(2**63), 2**63 - 1)
blobs = st.binary(max_size=40)
DRAW = {
    TEXT: texts, LABEL: texts, BYTES: blobs, ACTION: blobs, U64: u64s, I64: i64s,
    BOUND: st.none() | u64s, LIMIT: st.integers(0, 2**32 - 1), TIMEOUT: u64s,
}

# What a field left out reads as: no bound, or the empty or zero default.
LEFT_OUT_READS_AS = {BOUND: None, LIMIT: 0, TIMEOUT: 0, LABEL: "", ACTION: b""}


@st.composite
def typed_request(draw):
    op = draw(st.sampled_from(OPERATIONS))
    values = {}
    for f in draw(st.permutations(op.fields)):
        if f.required or draw(st.booleans()):
            values[f.name] = draw(DRAW[f.kind])
    return op, values


@given(typed_request())
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    sent = msgpack.packb({"method": op.name, "params": values}, use_bin_type=True)
    out = _canonical_request_body(as_frame(sent))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert list(decoded["params"]) == list(op.names)
    for f in op.fields:
        assert decoded["params"][f.name] == values.get(f.name, LEFT_OUT_READS_AS.get(f.kind))
