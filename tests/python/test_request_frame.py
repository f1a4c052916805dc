"""`orvane.numeric._canonical_request_body`: strict decoding of a request frame and the canonical
method body of the operations without parameters.

Every frame is written byte by byte (see `request_frames`), so each case names the exact
MessagePack markers it sends.
"""

from __future__ import annotations

import itertools
from concurrent.futures import ThreadPoolExecutor

import msgpack
import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    run_on_small_stack,
    AGENT_ID,
    AUTH_TOKEN,
    ENVELOPE,
    FALSE,
    GRAPH,
    ID,
    METHOD_INDEX,
    METHOD_NAMES,
    NIL,
    PREFIX,
    RESERVED,
    TRUE,
    UNIT_OPERATIONS,
    array,
    array16,
    array32,
    bin8,
    bin16,
    bin32,
    canonical_body,
    decode_error,
    envelope,
    ext8,
    f32,
    f64,
    fixarray,
    fixext1,
    fixint,
    fixmap,
    fixstr,
    frame,
    i8,
    i16,
    i32,
    i64,
    map16,
    map32,
    mapping,
    negfixint,
    request,
    str8,
    str16,
    str32,
    text,
    u8,
    u16,
    u32,
    u64,
    unknown_variant,
)

PING = fixstr("Ping")
PING_BODY = b"\x81\xa6method\xa4Ping"
PING_FRAME = request()

FIXEXT2 = b"\xd5\x01\x00\x00"
FIXEXT4 = b"\xd6\x01" + b"\x00" * 4
FIXEXT8 = b"\xd7\x01" + b"\x00" * 8
FIXEXT16 = b"\xd8\x01" + b"\x00" * 16
EXT16 = b"\xc8\x00\x01\x01\x00"
EXT32 = b"\xc9\x00\x00\x00\x01\x01\x00"

MARKER_EOF = "IO error while reading marker: failed to fill whole buffer"
DATA_SHORT = "IO error while reading data: failed to fill whole buffer"
PAYLOAD_SHORT = "IO error while reading data: unexpected end of file"
DEPTH = "depth limit exceeded"


def assert_body(frame_bytes: bytes, expected: bytes) -> None:
    result = _canonical_request_body(frame_bytes)
    assert type(result) is bytes
    assert result == expected


def method_tag(key: bytes, value: bytes = NIL) -> bytes:
    """The one-entry map form of an operation tag."""
    return mapping((key, value))


def chain(depth: int, leaf: bytes = fixint(0)) -> bytes:
    """`depth` arrays nested one in the other around `leaf`."""
    return fixarray(1) * depth + leaf


# --- the Python entry ------------------------------------------------------------------------

def test_ping_frame_gives_its_thirteen_byte_body():
    result = _canonical_request_body(PING_FRAME)
    assert result == PING_BODY
    assert len(result) == 13
    assert msgpack.unpackb(result) == {"method": "Ping"}


def test_frame_given_by_keyword_and_repeated_calls_agree():
    first = _canonical_request_body(PING_FRAME)
    assert _canonical_request_body(frame=PING_FRAME) == first
    assert _canonical_request_body(PING_FRAME) == first


class FrameBytes(bytes):
    """A bytes subclass, as a caller's own buffer type might be."""

    def __bytes__(self):  # never consulted: the contents are read in place
        return b""


@pytest.mark.parametrize(
    "frame_bytes, outcome",
    [
        pytest.param(PING_FRAME, PING_BODY, id="valid"),
        pytest.param(b"", MARKER_EOF, id="empty"),
        pytest.param(frame(*ENVELOPE), "missing field `method`", id="invalid"),
    ],
)
def test_bytes_subclass_behaves_as_bytes(frame_bytes, outcome):
    wrapped = FrameBytes(frame_bytes)
    if isinstance(outcome, bytes):
        assert_body(wrapped, outcome)
    else:
        assert decode_error(wrapped) == outcome


class Outer:
    class Inner:
        pass


@pytest.mark.parametrize(
    "argument, message",
    [
        (bytearray(PING_FRAME), "'bytearray' object is not an instance of 'bytes'"),
        (memoryview(PING_FRAME), "'memoryview' object is not an instance of 'bytes'"),
        (PING_FRAME.decode("latin-1"), "'str' object is not an instance of 'bytes'"),
        (189, "'int' object is not an instance of 'bytes'"),
        ([PING_FRAME], "'list' object is not an instance of 'bytes'"),
        (Outer.Inner(), "'Outer.Inner' object is not an instance of 'bytes'"),
        (None, "'None' is not an instance of 'bytes'"),
    ],
    ids=["bytearray", "memoryview", "str", "int", "list", "nested-class", "None"],
)
@pytest.mark.parametrize("by_keyword", [False, True], ids=["positional", "keyword"])
def test_non_bytes_argument_is_refused_with_note(argument, message, by_keyword):
    with pytest.raises(TypeError) as info:
        if by_keyword:
            _canonical_request_body(frame=argument)
        else:
            _canonical_request_body(argument)
    assert str(info.value) == message
    assert info.value.__notes__ == ["while processing 'frame'"]


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        ((), {}, "_canonical_request_body() missing 1 required positional argument: 'frame'"),
        (
            (PING_FRAME, PING_FRAME),
            {},
            "_canonical_request_body() takes 1 positional arguments but 2 were given",
        ),
        (
            (PING_FRAME, PING_FRAME, PING_FRAME),
            {},
            "_canonical_request_body() takes 1 positional arguments but 3 were given",
        ),
        ((), {"data": PING_FRAME}, "_canonical_request_body() got an unexpected keyword argument 'data'"),
        (
            (PING_FRAME,),
            {"frame": PING_FRAME},
            "_canonical_request_body() got multiple values for argument 'frame'",
        ),
    ],
    ids=["missing", "two-positional", "three-positional", "unknown-keyword", "given-twice"],
)
def test_argument_errors(args, kwargs, message):
    with pytest.raises(TypeError) as info:
        _canonical_request_body(*args, **kwargs)
    assert str(info.value) == message


def test_signature_is_published():
    assert _canonical_request_body.__text_signature__ == "(frame)"


def test_own_output_is_not_a_frame():
    body = _canonical_request_body(PING_FRAME)
    assert decode_error(body) == "missing field `id`"


def test_calls_from_many_threads_are_independent():
    frames = [
        PING_FRAME,
        request(fixstr("Health")),
        request(method_tag(u64(441))),
        b"",
        frame(*ENVELOPE),
        request(fixstr("Nope")),
        request(PING, ("x", chain(1022))),
        request(PING, ("x", chain(1023))),
    ]

    def outcome(frame_bytes):
        try:
            return _canonical_request_body(frame_bytes)
        except ValueError as error:
            return str(error)

    expected = [outcome(f) for f in frames]
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(outcome, frames * 50))
    assert results == expected * 50


# --- the top-level value ---------------------------------------------------------------------

@pytest.mark.parametrize(
    "frame_bytes, expected",
    [
        pytest.param(b"", MARKER_EOF, id="empty"),
        pytest.param(fixarray(0), "invalid type: sequence, expected struct Request", id="fixarray"),
        pytest.param(
            array(fixint(1), fixstr("g"), fixstr("t"), NIL, PING),
            "invalid type: sequence, expected struct Request",
            id="array-of-field-values",
        ),
        pytest.param(array16(0), "invalid type: sequence, expected struct Request", id="array16"),
        pytest.param(array32(0), "invalid type: sequence, expected struct Request", id="array32"),
        pytest.param(chain(2000), "invalid type: sequence, expected struct Request", id="deep-array"),
        pytest.param(NIL, "invalid type: unit value, expected struct Request", id="nil"),
        pytest.param(FALSE, "invalid type: boolean `false`, expected struct Request", id="false"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected struct Request", id="true"),
        pytest.param(fixint(5), "invalid type: integer `5`, expected struct Request", id="fixint"),
        pytest.param(
            u64(2**64 - 1),
            "invalid type: integer `18446744073709551615`, expected struct Request",
            id="u64-max",
        ),
        pytest.param(negfixint(-1), "invalid type: integer `-1`, expected struct Request", id="negfixint"),
        pytest.param(i8(5), "invalid type: integer `5`, expected struct Request", id="i8-positive"),
        pytest.param(
            i64(-(2**63)),
            "invalid type: integer `-9223372036854775808`, expected struct Request",
            id="i64-min",
        ),
        pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected struct Request", id="f64"),
        pytest.param(f64(2.0), "invalid type: floating point `2.0`, expected struct Request", id="f64-integral"),
        pytest.param(f64(-0.0), "invalid type: floating point `-0.0`, expected struct Request", id="f64-neg-zero"),
        pytest.param(
            f64(1e21),
            "invalid type: floating point `1000000000000000000000.0`, expected struct Request",
            id="f64-1e21",
        ),
        pytest.param(
            f64(1e-7), "invalid type: floating point `0.0000001`, expected struct Request", id="f64-1e-7"
        ),
        pytest.param(
            f32(0.1),
            "invalid type: floating point `0.10000000149011612`, expected struct Request",
            id="f32-widened",
        ),
        pytest.param(f64(float("inf")), "invalid type: floating point `inf`, expected struct Request", id="inf"),
        pytest.param(
            f64(float("-inf")), "invalid type: floating point `-inf`, expected struct Request", id="neg-inf"
        ),
        pytest.param(f64(float("nan")), "invalid type: floating point `NaN`, expected struct Request", id="nan"),
        pytest.param(fixstr("id"), 'invalid type: string "id", expected struct Request', id="fixstr"),
        pytest.param(str16("Ping"), 'invalid type: string "Ping", expected struct Request', id="str16"),
        pytest.param(
            fixstr('q"b\\t\tr\rn\nz\0'),
            'invalid type: string "q\\"b\\\\t\\tr\\rn\\nz\\0", expected struct Request',
            id="str-escapes",
        ),
        pytest.param(
            fixstr("\x1b\x7f"),
            'invalid type: string "\\u{1b}\\u{7f}", expected struct Request',
            id="str-control",
        ),
        pytest.param(
            fixstr("e\u0301 'é' ☃"),
            'invalid type: string "e\\u{301} \'é\' ☃", expected struct Request',
            id="str-non-ascii",
        ),
        pytest.param(
            fixstr(b"\xff"),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0",
            id="str-not-utf8",
        ),
        pytest.param(bin8(b""), "invalid type: byte array, expected struct Request", id="bin8"),
        pytest.param(bin32(b"id"), "invalid type: byte array, expected struct Request", id="bin32"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected struct Request", id="fixext1"),
        pytest.param(ext8(5, b"abc"), "invalid type: newtype struct, expected struct Request", id="ext8"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
def test_top_level_value_must_be_a_map(frame_bytes, expected):
    assert decode_error(frame_bytes) == expected


@pytest.mark.parametrize("header", [fixmap, map16, map32], ids=["fixmap", "map16", "map32"])
def test_frame_map_header_forms_agree(header):
    assert_body(frame(*ENVELOPE, ("method", PING), header=header), PING_BODY)


# --- truncated input and oversized counts ----------------------------------------------------

@pytest.mark.parametrize(
    "frame_bytes, expected",
    [
        pytest.param(b"\xde", DATA_SHORT, id="map16-without-count"),
        pytest.param(b"\xde\x00", DATA_SHORT, id="map16-count-cut"),
        pytest.param(b"\xdf\x00\x00\x00", DATA_SHORT, id="map32-count-cut"),
        pytest.param(b"\x81", MARKER_EOF, id="map-without-entries"),
        pytest.param(fixmap(6) + PING_FRAME[1:], MARKER_EOF, id="map-promising-one-more"),
        pytest.param(map32(0xFFFFFFFF) + PING_FRAME[1:], MARKER_EOF, id="map-promising-4-billion"),
        pytest.param(b"\x81\xa5id", PAYLOAD_SHORT, id="key-payload-cut"),
        pytest.param(b"\x81\xd9", DATA_SHORT, id="key-length-missing"),
        pytest.param(b"\x81\xa2id", MARKER_EOF, id="key-without-value"),
        pytest.param(b"\x81\xa2id\xcd\x00", DATA_SHORT, id="id-u16-cut"),
        pytest.param(b"\x81\xa2id\xcf\x00\x00\x00", DATA_SHORT, id="id-u64-cut"),
        pytest.param(b"\x81\xa2id\xcb\x00\x00", DATA_SHORT, id="id-f64-cut"),
        pytest.param(b"\x81\xa5graph\xa5ab", PAYLOAD_SHORT, id="graph-str-cut"),
        pytest.param(b"\x81\xa5graph\xc4\x05ab", PAYLOAD_SHORT, id="graph-bin-cut"),
        pytest.param(b"\x81\xa5graph\xda\x00", DATA_SHORT, id="graph-str16-length-cut"),
        pytest.param(b"\x81\xa8agent_id", MARKER_EOF, id="agent-id-without-value"),
        pytest.param(frame(*ENVELOPE, ("method", b"\xa4Pi")), PAYLOAD_SHORT, id="method-cut"),
        pytest.param(request(PING, ("x", b"\x92\x01")), MARKER_EOF, id="pending-array-cut"),
        pytest.param(request(PING, ("x", b"\x81\xa1k")), MARKER_EOF, id="pending-map-value-missing"),
        pytest.param(request(PING, ("x", array32(0xFFFFFFFF))), MARKER_EOF, id="pending-array-4-billion"),
        pytest.param(request(PING, ("x", map32(0xFFFFFFFF))), MARKER_EOF, id="pending-map-4-billion"),
        pytest.param(request(PING, ("params", map32(0xFFFFFFFF))), MARKER_EOF, id="params-map-4-billion"),
        pytest.param(request(PING, ("x", b"\xdb\xff\xff\xff\xff")), PAYLOAD_SHORT, id="pending-str-4-gib"),
        pytest.param(request(PING, ("x", b"\xc6\xff\xff\xff\xff")), PAYLOAD_SHORT, id="pending-bin-4-gib"),
        pytest.param(request(PING, ("x", b"\xd6\x01\x00")), PAYLOAD_SHORT, id="pending-fixext4-cut"),
        pytest.param(request(PING, ("x", b"\xc7\x05")), DATA_SHORT, id="pending-ext8-type-missing"),
        pytest.param(request(PING, ("x", b"\xc7\x05\x01ab")), PAYLOAD_SHORT, id="pending-ext8-cut"),
    ],
)
def test_truncated_frames(frame_bytes, expected):
    assert decode_error(frame_bytes) == expected


@pytest.mark.parametrize(
    "suffix",
    [b"\x00", RESERVED, b"\xff" * 100, b"\xdf", request(fixstr("Health")), b"\x81\xa5id"],
    ids=["zero", "reserved", "junk", "cut-header", "second-frame", "cut-frame"],
)
def test_bytes_after_the_frame_are_not_examined(suffix):
    assert_body(PING_FRAME + suffix, PING_BODY)
    assert decode_error(frame(ID, GRAPH, AUTH_TOKEN, ("method", PING)) + suffix) == (
        "missing field `agent_id`"
    )


# --- envelope fields: presence and repetition ------------------------------------------------

METHOD = ("method", PING)


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([], "missing field `id`", id="empty-map"),
        pytest.param([GRAPH, AUTH_TOKEN, AGENT_ID, METHOD], "missing field `id`", id="no-id"),
        pytest.param([ID, AUTH_TOKEN, AGENT_ID, METHOD], "missing field `graph`", id="no-graph"),
        pytest.param([ID, GRAPH, AGENT_ID, METHOD], "missing field `auth_token`", id="no-auth-token"),
        pytest.param([ID, GRAPH, AUTH_TOKEN, METHOD], "missing field `agent_id`", id="no-agent-id"),
        pytest.param([METHOD, AGENT_ID, AUTH_TOKEN, GRAPH], "missing field `id`", id="no-id-reordered"),
        pytest.param([METHOD, AUTH_TOKEN, ID, GRAPH], "missing field `agent_id`", id="no-agent-id-reordered"),
        pytest.param([AUTH_TOKEN, AGENT_ID, METHOD], "missing field `id`", id="no-id-nor-graph"),
        pytest.param([GRAPH, AUTH_TOKEN, AGENT_ID], "missing field `id`", id="no-id-nor-method"),
        pytest.param([ID, AGENT_ID, METHOD], "missing field `graph`", id="no-graph-nor-auth-token"),
        pytest.param([ID, GRAPH, AUTH_TOKEN], "missing field `agent_id`", id="no-agent-id-nor-method"),
        pytest.param([METHOD], "missing field `id`", id="method-only"),
        pytest.param([("trace", NIL), ID], "missing field `graph`", id="unknown-key-and-no-graph"),
        pytest.param([*ENVELOPE], "missing field `method`", id="no-method"),
        pytest.param([*ENVELOPE, ("trace", NIL)], "missing field `method`", id="no-method-unknown-key"),
        pytest.param([*ENVELOPE, ("params", NIL)], "missing field `method`", id="params-without-method"),
        pytest.param([*ENVELOPE, ("method", fixstr("AddNode"))], "missing field `params`", id="addnode-no-params"),
    ],
)
def test_missing_fields_in_order(entries, expected):
    assert decode_error(frame(*entries)) == expected


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([ID, ID], "duplicate field `id`", id="id"),
        pytest.param([*ENVELOPE, METHOD, ("id", fixint(1))], "duplicate field `id`", id="id-after-all"),
        pytest.param([ID, ("id", RESERVED)], "duplicate field `id`", id="id-value-unread"),
        pytest.param([ID, ("id", b"")], "duplicate field `id`", id="id-value-missing"),
        pytest.param([ID, (bin8("id"), fixint(2))], "duplicate field `id`", id="id-again-as-bin"),
        pytest.param([(bin8("id"), fixint(2)), ID], "duplicate field `id`", id="id-first-as-bin"),
        pytest.param([ID, (str8("id"), fixint(2))], "duplicate field `id`", id="id-again-as-str8"),
        pytest.param([GRAPH, GRAPH], "duplicate field `graph`", id="graph"),
        pytest.param([GRAPH, ("graph", fixint(1))], "duplicate field `graph`", id="graph-value-unread"),
        pytest.param([*ENVELOPE, GRAPH, ("x", RESERVED)], "duplicate field `graph`", id="graph-whatever-follows"),
        pytest.param([AUTH_TOKEN, ("auth_token", b"")], "duplicate field `auth_token`", id="auth-token"),
        pytest.param([AGENT_ID, ("agent_id", RESERVED)], "duplicate field `agent_id`", id="agent-id"),
        pytest.param(
            [("agent_id", fixstr("a")), (bin16("agent_id"), NIL)], "duplicate field `agent_id`", id="agent-id-text"
        ),
        pytest.param(
            [("graph", fixint(1)), GRAPH],
            "invalid type: integer `1`, expected a string",
            id="first-error-wins",
        ),
    ],
)
def test_envelope_field_repeated_is_refused_at_the_second_key(entries, expected):
    assert decode_error(frame(*entries)) == expected


# --- the `id` field --------------------------------------------------------------------------

@pytest.mark.parametrize(
    "value",
    [
        fixint(0), fixint(127), u8(0), u8(255), u16(0), u16(65535), u32(2**32 - 1),
        u64(1), u64(2**64 - 1), i8(0), i8(127), i16(300), i32(2**31 - 1), i64(0), i64(2**63 - 1),
    ],
    ids=[
        "fixint-0", "fixint-127", "u8-0", "u8-255", "u16-0", "u16-max", "u32-max",
        "u64-small", "u64-max", "i8-0", "i8-127", "i16", "i32-max", "i64-0", "i64-max",
    ],
)
def test_id_accepts_every_non_negative_integer_form(value):
    assert_body(request(id=value), PING_BODY)


@pytest.mark.parametrize(
    "value, expected",
    [
        pytest.param(negfixint(-1), "invalid value: integer `-1`, expected u64", id="negfixint"),
        pytest.param(i8(-5), "invalid value: integer `-5`, expected u64", id="i8"),
        pytest.param(i16(-300), "invalid value: integer `-300`, expected u64", id="i16"),
        pytest.param(i32(-70000), "invalid value: integer `-70000`, expected u64", id="i32"),
        pytest.param(i64(-(2**63)), "invalid value: integer `-9223372036854775808`, expected u64", id="i64-min"),
        pytest.param(NIL, "invalid type: unit value, expected u64", id="nil"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected u64", id="true"),
        pytest.param(FALSE, "invalid type: boolean `false`, expected u64", id="false"),
        pytest.param(f32(1.5), "invalid type: floating point `1.5`, expected u64", id="f32"),
        pytest.param(
            f32(0.1),
            "invalid type: floating point `0.10000000149011612`, expected u64",
            id="f32-widened",
        ),
        pytest.param(f64(7.0), "invalid type: floating point `7.0`, expected u64", id="f64-integral"),
        pytest.param(fixstr("7"), "wrong msgpack marker FixStr(1)", id="fixstr"),
        pytest.param(fixstr(""), "wrong msgpack marker FixStr(0)", id="fixstr-empty"),
        pytest.param(fixstr(b"\xff"), "wrong msgpack marker FixStr(1)", id="fixstr-not-utf8"),
        pytest.param(str8("7"), "wrong msgpack marker Str8", id="str8"),
        pytest.param(str16("7"), "wrong msgpack marker Str16", id="str16"),
        pytest.param(str32("7"), "wrong msgpack marker Str32", id="str32"),
        pytest.param(bin8("7"), "wrong msgpack marker Bin8", id="bin8"),
        pytest.param(bin16("7"), "wrong msgpack marker Bin16", id="bin16"),
        pytest.param(bin32("7"), "wrong msgpack marker Bin32", id="bin32"),
        pytest.param(fixarray(0), "wrong msgpack marker FixArray(0)", id="fixarray-empty"),
        pytest.param(array(fixint(7)), "wrong msgpack marker FixArray(1)", id="fixarray"),
        pytest.param(array16(0), "wrong msgpack marker Array16", id="array16"),
        pytest.param(array32(0), "wrong msgpack marker Array32", id="array32"),
        pytest.param(fixmap(0), "wrong msgpack marker FixMap(0)", id="fixmap-empty"),
        pytest.param(map16(0), "wrong msgpack marker Map16", id="map16"),
        pytest.param(map32(0), "wrong msgpack marker Map32", id="map32"),
        pytest.param(fixext1(1), "wrong msgpack marker FixExt1", id="fixext1"),
        pytest.param(FIXEXT2, "wrong msgpack marker FixExt2", id="fixext2"),
        pytest.param(FIXEXT4, "wrong msgpack marker FixExt4", id="fixext4"),
        pytest.param(FIXEXT8, "wrong msgpack marker FixExt8", id="fixext8"),
        pytest.param(FIXEXT16, "wrong msgpack marker FixExt16", id="fixext16"),
        pytest.param(ext8(1, b"\x00"), "wrong msgpack marker Ext8", id="ext8"),
        pytest.param(EXT16, "wrong msgpack marker Ext16", id="ext16"),
        pytest.param(EXT32, "wrong msgpack marker Ext32", id="ext32"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
def test_id_refusals(value, expected):
    assert decode_error(request(id=value)) == expected


# --- the text fields: `graph`, `auth_token`, `agent_id` --------------------------------------

TEXT_FIELDS = ["graph", "auth_token", "agent_id"]


@pytest.mark.parametrize("field", TEXT_FIELDS)
@pytest.mark.parametrize(
    "value",
    [
        fixstr(""), fixstr("g"), str8("g"), str16("g"), str32("g"), text("x" * 300),
        text("é☃\U0001f600"), bin8(""), bin8("g"), bin16("g"), bin32("g"), bin8("é☃".encode()),
    ],
    ids=[
        "fixstr-empty", "fixstr", "str8", "str16", "str32", "long", "non-ascii",
        "bin8-empty", "bin8", "bin16", "bin32", "bin-non-ascii",
    ],
)
def test_text_fields_accept_str_and_utf8_bin(field, value):
    assert_body(request(**{field: value}), PING_BODY)


def test_agent_id_accepts_nil():
    assert_body(request(agent_id=NIL), PING_BODY)


@pytest.mark.parametrize("field", TEXT_FIELDS)
@pytest.mark.parametrize(
    "value, expected",
    [
        pytest.param(bin8(b"\xff"), "invalid value: byte array, expected a string", id="bin-not-utf8"),
        pytest.param(bin16(b"a\xe2\x82"), "invalid value: byte array, expected a string", id="bin16-cut-sequence"),
        pytest.param(
            fixstr(b"\xff"),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0",
            id="str-not-utf8",
        ),
        pytest.param(
            fixstr(b"ab\xed\xa0\x80"),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 2",
            id="str-surrogate",
        ),
        pytest.param(
            str8(b"\xf0\x90\x28"),
            "string found to be invalid utf8: invalid utf-8 sequence of 2 bytes from index 0",
            id="str-two-bad-bytes",
        ),
        pytest.param(
            fixstr(b"a\xe2\x82"),
            "string found to be invalid utf8: incomplete utf-8 byte sequence from index 1",
            id="str-incomplete",
        ),
        pytest.param(fixint(5), "invalid type: integer `5`, expected a string", id="fixint"),
        pytest.param(negfixint(-1), "invalid type: integer `-1`, expected a string", id="negfixint"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected a string", id="true"),
        pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected a string", id="f64"),
        pytest.param(array(fixstr("g")), "invalid type: sequence, expected a string", id="array"),
        pytest.param(fixmap(0), "invalid type: map, expected a string", id="map"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected a string", id="ext"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
def test_text_field_refusals(field, value, expected):
    assert decode_error(request(**{field: value})) == expected


@pytest.mark.parametrize("field", ["graph", "auth_token"])
def test_required_text_refuses_nil(field):
    assert decode_error(request(**{field: NIL})) == "invalid type: unit value, expected a string"


# --- keys of the frame map -------------------------------------------------------------------

@pytest.mark.parametrize(
    "encode",
    [fixstr, str8, str16, str32, bin8, bin16, bin32],
    ids=["fixstr", "str8", "str16", "str32", "bin8", "bin16", "bin32"],
)
def test_keys_match_in_every_str_and_bin_form(encode):
    entries = [(encode(name), value) for name, value in [*ENVELOPE, METHOD, ("params", NIL)]]
    assert_body(frame(*entries), PING_BODY)


@pytest.mark.parametrize(
    "key, expected",
    [
        pytest.param(fixmap(0), "invalid type: map, expected field identifier", id="fixmap"),
        pytest.param(mapping((fixstr("id"), fixint(1))), "invalid type: map, expected field identifier", id="map"),
        pytest.param(map16(0), "invalid type: map, expected field identifier", id="map16"),
        pytest.param(fixarray(0), "invalid type: sequence, expected field identifier", id="fixarray"),
        pytest.param(array(fixstr("id")), "invalid type: sequence, expected field identifier", id="array"),
        pytest.param(array32(0), "invalid type: sequence, expected field identifier", id="array32"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected field identifier", id="ext"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
@pytest.mark.parametrize("position", ["alone", "first", "last"])
def test_container_keys_are_refused_at_once(key, expected, position):
    entries = {
        "alone": [(key, NIL)],
        "first": [(key, NIL), *ENVELOPE, METHOD],
        "last": [*ENVELOPE, METHOD, (key, NIL)],
    }[position]
    assert decode_error(frame(*entries)) == expected


@pytest.mark.parametrize(
    "extra, expected",
    [
        pytest.param([("trace", NIL)], "unknown field `trace`", id="trace"),
        pytest.param([("ID", fixint(1))], "unknown field `ID`", id="upper-case-id"),
        pytest.param([("id ", fixint(1))], "unknown field `id `", id="trailing-blank"),
        pytest.param([("Method", PING)], "unknown field `Method`", id="capitalised-method"),
        pytest.param([("", NIL)], "unknown field ``", id="empty-key"),
        pytest.param([("é", NIL)], "unknown field `é`", id="non-ascii"),
        pytest.param([('a"b`\t', NIL)], 'unknown field `a"b`\t`', id="written-as-is"),
        pytest.param([("a\0b", NIL)], "unknown field `a\0b`", id="nul-inside"),
        pytest.param([(bin8("foo"), NIL)], "unknown field `foo`", id="bin-key"),
        pytest.param([(str16("trace"), NIL)], "unknown field `trace`", id="str16-key"),
        pytest.param([(fixint(7), NIL)], "unexpected map key", id="fixint-key"),
        pytest.param([(fixint(5), NIL)], "unexpected map key", id="fixint-5-key"),
        pytest.param([(u64(0), NIL)], "unexpected map key", id="u64-key"),
        pytest.param([(negfixint(-1), NIL)], "unexpected map key", id="negative-key"),
        pytest.param([(NIL, NIL)], "unexpected map key", id="nil-key"),
        pytest.param([(TRUE, NIL)], "unexpected map key", id="bool-key"),
        pytest.param([(f64(1.5), NIL)], "unexpected map key", id="float-key"),
        pytest.param([(bin8(b"\xff"), NIL)], "unexpected map key", id="bin-key-not-utf8"),
        pytest.param([(fixstr(b"\xff\xfe"), NIL)], "unexpected map key", id="str-key-not-utf8"),
        pytest.param([("trace", NIL), (fixint(7), NIL)], "unknown field `trace`", id="first-reported-text"),
        pytest.param([(fixint(7), NIL), ("trace", NIL)], "unexpected map key", id="first-reported-integer"),
        pytest.param([("a", NIL), ("b", NIL)], "unknown field `a`", id="first-of-two"),
        pytest.param(
            [("x", mapping((array(fixint(1)), fixext1(3)), (NIL, fixstr(b"\xff"))))],
            "unknown field `x`",
            id="value-of-any-shape",
        ),
        pytest.param([("x", fixstr(b"\xff"))], "unknown field `x`", id="value-str-not-utf8"),
        pytest.param([("x", chain(50, fixmap(0)))], "unknown field `x`", id="value-nested"),
    ],
)
def test_unknown_keys_are_refused_after_the_operation(extra, expected):
    assert decode_error(request(PING, *extra)) == expected
    # The position of the unknown key in the frame does not matter.
    assert decode_error(frame(*extra, *ENVELOPE, METHOD)) == expected


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param(
            [("x", RESERVED), *ENVELOPE, METHOD],
            "wrong msgpack marker Reserved",
            id="value-before-envelope",
        ),
        pytest.param([("x", RESERVED)], "wrong msgpack marker Reserved", id="value-before-missing-id"),
        pytest.param(
            [*ENVELOPE, METHOD, ("x", array(fixint(1), RESERVED))],
            "wrong msgpack marker Reserved",
            id="nested",
        ),
        pytest.param(
            [*ENVELOPE, ("x", NIL), ("method", fixstr("Nope"))], unknown_variant("Nope"), id="unknown-operation"
        ),
        pytest.param(
            [("x", NIL), *ENVELOPE, ("method", fixstr("AddNode"))], "missing field `params`", id="missing-params"
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), METHOD, ("params", fixmap(0))],
            "invalid type: map, expected unit variant Method::Ping",
            id="params-refused",
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), METHOD, METHOD],
            "duplicate field `method`",
            id="duplicate-method",
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), ("method", fixint(3))],
            "invalid type: integer `3`, expected string or map",
            id="bad-tag",
        ),
    ],
)
def test_unknown_key_yields_to_earlier_errors(entries, expected):
    assert decode_error(frame(*entries)) == expected


# --- the operation tag -----------------------------------------------------------------------

@pytest.mark.parametrize(
    "tag, name",
    [
        pytest.param(fixstr("Ping"), "Ping", id="fixstr"),
        pytest.param(str8("Ping"), "Ping", id="str8"),
        pytest.param(str16("Ping"), "Ping", id="str16"),
        pytest.param(str32("Ping"), "Ping", id="str32"),
        pytest.param(method_tag(fixstr("Ping")), "Ping", id="name-to-nil"),
        pytest.param(method_tag(fixstr("Ping"), fixmap(0)), "Ping", id="name-to-empty-map"),
        pytest.param(method_tag(fixstr("Ping"), map16(0)), "Ping", id="name-to-empty-map16"),
        pytest.param(method_tag(fixstr("Ping"), map32(0)), "Ping", id="name-to-empty-map32"),
        pytest.param(method_tag(str8("Ping")), "Ping", id="str8-name"),
        pytest.param(method_tag(bin8("Ping")), "Ping", id="bin-name"),
        pytest.param(method_tag(bin8("GetNodes")), "GetNodes", id="bin-name-getnodes"),
        pytest.param(mapping((fixstr("Ping"), NIL), header=map16), "Ping", id="map16-single-entry"),
        pytest.param(mapping((fixstr("Ping"), NIL), header=map32), "Ping", id="map32-single-entry"),
        pytest.param(method_tag(fixint(4)), "GetNodes", id="fixint-index"),
        pytest.param(method_tag(u8(4)), "GetNodes", id="u8-index"),
        pytest.param(method_tag(u64(4)), "GetNodes", id="u64-index"),
        pytest.param(method_tag(fixint(89), fixmap(0)), "NodeCount", id="fixint-index-to-empty-map"),
        pytest.param(method_tag(u8(189)), "Ping", id="u8-index-ping"),
        pytest.param(method_tag(u64(189)), "Ping", id="u64-index-ping"),
        pytest.param(method_tag(u64(441)), "GraphSchemaList", id="u64-index-441"),
    ],
)
def test_accepted_tag_forms(tag, name):
    body = canonical_body(name)
    assert_body(request(tag), body)
    assert_body(request(tag, ("params", NIL)), body)


@pytest.mark.parametrize(
    "tag",
    [
        pytest.param(fixstr("AddNode"), id="text-addnode"),
        pytest.param(fixstr("RetireSealedRecord"), id="text-last"),
        pytest.param(method_tag(fixint(0)), id="fixint-0"),
        pytest.param(method_tag(fixint(3)), id="fixint-3-hasnode"),
        pytest.param(method_tag(fixint(5), fixmap(0)), id="fixint-5"),
        pytest.param(method_tag(u8(0)), id="u8-0"),
        pytest.param(method_tag(u8(255)), id="u8-255"),
        pytest.param(method_tag(u64(465)), id="u64-465"),
        pytest.param(method_tag(bin8("AddNode")), id="bin-name"),
    ],
)
def test_tag_of_operation_with_parameters_needs_params(tag):
    assert decode_error(request(tag)) == "missing field `params`"


@pytest.mark.parametrize(
    "tag, expected",
    [
        pytest.param(
            method_tag(u16(300)),
            "invalid type: integer `300`, expected variant identifier",
            id="u16-300",
        ),
        pytest.param(method_tag(u16(4)), "invalid type: integer `4`, expected variant identifier", id="u16-4"),
        pytest.param(method_tag(u32(189)), "invalid type: integer `189`, expected variant identifier", id="u32"),
        pytest.param(
            method_tag(u64(466)), "invalid value: integer `466`, expected variant index 0 <= i < 466", id="u64-466"
        ),
        pytest.param(
            method_tag(u64(2**64 - 1)),
            "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 466",
            id="u64-max",
        ),
        pytest.param(method_tag(i8(0)), "invalid type: integer `0`, expected variant identifier", id="i8-0"),
        pytest.param(method_tag(i8(4)), "invalid type: integer `4`, expected variant identifier", id="i8-4"),
        pytest.param(method_tag(i64(189)), "invalid type: integer `189`, expected variant identifier", id="i64"),
        pytest.param(
            method_tag(negfixint(-1)),
            "invalid type: integer `-1`, expected variant identifier",
            id="negative",
        ),
        pytest.param(method_tag(NIL), "invalid type: unit value, expected variant identifier", id="nil-key"),
        pytest.param(method_tag(TRUE), "invalid type: boolean `true`, expected variant identifier", id="bool-key"),
        pytest.param(
            method_tag(f64(4.0)),
            "invalid type: floating point `4.0`, expected variant identifier",
            id="float-key",
        ),
        pytest.param(
            method_tag(fixarray(0)),
            "invalid type: sequence, expected variant identifier",
            id="array-key",
        ),
        pytest.param(method_tag(fixmap(0)), "invalid type: map, expected variant identifier", id="map-key"),
        pytest.param(
            method_tag(fixext1(1)),
            "invalid type: newtype struct, expected variant identifier",
            id="ext-key",
        ),
        pytest.param(fixint(5), "invalid type: integer `5`, expected string or map", id="bare-int"),
        pytest.param(fixint(3), "invalid type: integer `3`, expected string or map", id="bare-int-3"),
        pytest.param(u64(189), "invalid type: integer `189`, expected string or map", id="bare-u64"),
        pytest.param(negfixint(-2), "invalid type: integer `-2`, expected string or map", id="bare-negative"),
        pytest.param(bin8("Ping"), "invalid type: byte array, expected string or map", id="bare-bin"),
        pytest.param(bin8("GetNodes"), "invalid type: byte array, expected string or map", id="bare-bin-getnodes"),
        pytest.param(fixstr(b"\xffA"), "invalid type: byte array, expected string or map", id="bare-str-not-utf8"),
        pytest.param(NIL, "invalid type: unit value, expected string or map", id="bare-nil"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected string or map", id="bare-bool"),
        pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected string or map", id="bare-float"),
        pytest.param(array(PING, NIL), "invalid type: sequence, expected string or map", id="bare-array"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected string or map", id="bare-ext"),
        pytest.param(fixmap(0), "invalid value: map, expected map with a single key", id="empty-map"),
        pytest.param(map16(0), "invalid value: map, expected map with a single key", id="empty-map16"),
        pytest.param(
            mapping((PING, NIL), (fixstr("Health"), NIL)),
            "invalid value: map, expected map with a single key",
            id="two-entries",
        ),
        pytest.param(
            mapping((PING, NIL), (PING, NIL)),
            "invalid value: map, expected map with a single key",
            id="same-twice",
        ),
        pytest.param(method_tag(PING, fixint(1)), "invalid type: integer `1`, expected unit", id="value-int"),
        pytest.param(method_tag(PING, fixstr("x")), 'invalid type: string "x", expected unit', id="value-str"),
        pytest.param(method_tag(PING, FALSE), "invalid type: boolean `false`, expected unit", id="value-bool"),
        pytest.param(
            method_tag(PING, f64(0.0)),
            "invalid type: floating point `0.0`, expected unit",
            id="value-float",
        ),
        pytest.param(method_tag(PING, bin8("")), "invalid type: byte array, expected unit", id="value-bin"),
        pytest.param(
            method_tag(PING, fixstr(b"\xff")), "invalid type: byte array, expected unit", id="value-str-not-utf8"
        ),
        pytest.param(method_tag(PING, fixarray(0)), "invalid type: sequence, expected unit", id="value-array"),
        pytest.param(
            method_tag(PING, mapping((fixstr("a"), NIL))),
            "invalid type: map, expected unit",
            id="value-map",
        ),
        pytest.param(
            method_tag(u8(4), fixint(1)),
            "invalid type: integer `1`, expected unit",
            id="index-value-int",
        ),
        pytest.param(method_tag(fixstr("Nope"), fixint(1)), unknown_variant("Nope"), id="name-before-value"),
        pytest.param(
            method_tag(u64(466), fixint(1)),
            "invalid value: integer `466`, expected variant index 0 <= i < 466",
            id="index-before-value",
        ),
        pytest.param(
            method_tag(u16(4), fixint(1)),
            "invalid type: integer `4`, expected variant identifier",
            id="index-kind-before-value",
        ),
    ],
)
def test_refused_tag_forms(tag, expected):
    assert decode_error(request(tag)) == expected


@pytest.mark.parametrize(
    "tag, shown",
    [
        pytest.param(fixstr("Foo"), "Foo", id="foo"),
        pytest.param(fixstr("addnode"), "addnode", id="lower-case"),
        pytest.param(fixstr("ADDNODE"), "ADDNODE", id="upper-case"),
        pytest.param(fixstr("AddNod"), "AddNod", id="last-letter-dropped"),
        pytest.param(fixstr("AddNodes"), "AddNodes", id="letter-appended"),
        pytest.param(fixstr("AddNode "), "AddNode ", id="trailing-blank"),
        pytest.param(fixstr(" Ping"), " Ping", id="leading-blank"),
        pytest.param(fixstr("ping"), "ping", id="lower-case-ping"),
        pytest.param(fixstr(""), "", id="empty"),
        pytest.param(fixstr("Pi"), "Pi", id="too-short"),
        pytest.param(text("A" * 34), "A" * 34, id="too-long"),
        pytest.param(text("GetNodes\0"), "GetNodes\0", id="nul-appended"),
        pytest.param(fixstr("Pïng"), "Pïng", id="non-ascii"),
        pytest.param(method_tag(fixstr("ping")), "ping", id="map-key"),
        pytest.param(method_tag(bin8("ping")), "ping", id="bin-key"),
        pytest.param(method_tag(bin8(b"\xffA")), "\ufffdA", id="bin-key-not-utf8"),
        pytest.param(method_tag(bin8(b"Ping\xff")), "Ping\ufffd", id="bin-key-bad-last-byte"),
        pytest.param(method_tag(bin8(b"a\xe2\x82b")), "a\ufffdb", id="bin-key-cut-sequence"),
        pytest.param(method_tag(bin8(b"\xff\xfe\xfd")), "\ufffd\ufffd\ufffd", id="bin-key-three-bad-bytes"),
        pytest.param(method_tag(fixstr(b"\xffA")), "\ufffdA", id="str-key-not-utf8"),
    ],
)
def test_unknown_operation_names(tag, shown):
    assert decode_error(request(tag)) == unknown_variant(shown)


def test_unknown_variant_lists_every_name_in_table_order():
    message = decode_error(request(fixstr("Foo")))
    head, _, names = message.partition(", expected one of ")
    assert head == "unknown variant `Foo`"
    listed = names.split(", ")
    assert len(listed) == 466
    assert listed[0] == "`AddNode`"
    assert listed[-1] == "`RetireSealedRecord`"
    assert listed == [f"`{name}`" for name in METHOD_NAMES]


@pytest.mark.parametrize("name", METHOD_NAMES)
def test_every_name_resolves_by_text_bytes_and_index(name):
    index = METHOD_INDEX[name]
    tags = [text(name), method_tag(text(name)), method_tag(bin8(name)), method_tag(u64(index))]
    if index < 256:
        tags.append(method_tag(u8(index)))
    if index < 128:
        tags.append(method_tag(fixint(index)))
    for tag in tags:
        if name in UNIT_OPERATIONS:
            assert_body(request(tag), canonical_body(name))
        else:
            assert decode_error(request(tag)) == "missing field `params`"


# --- `params` and its place ------------------------------------------------------------------

@pytest.mark.parametrize("name", UNIT_OPERATIONS)
def test_unit_operations_give_a_method_only_body(name):
    body = canonical_body(name)
    assert body == b"\x81\xa6method" + bytes([0xA0 | len(name)]) + name.encode()
    assert msgpack.unpackb(body) == {"method": name}
    index = METHOD_INDEX[name]
    for tag in [fixstr(name), method_tag(bin8(name), fixmap(0)), method_tag(u64(index))]:
        assert_body(request(tag), body)
        assert_body(request(tag, ("params", NIL)), body)
        assert_body(frame(("params", NIL), *ENVELOPE, ("method", tag)), body)


@pytest.mark.parametrize("name", UNIT_OPERATIONS)
def test_unit_operations_refuse_an_empty_params_map(name):
    expected = f"invalid type: map, expected unit variant Method::{name}"
    assert decode_error(request(fixstr(name), ("params", fixmap(0)))) == expected
    assert decode_error(frame(("params", fixmap(0)), *ENVELOPE, ("method", fixstr(name)))) == expected


@pytest.mark.parametrize(
    "params, found",
    [
        pytest.param(fixmap(0), "map", id="empty-map"),
        pytest.param(map16(0), "map", id="empty-map16"),
        pytest.param(mapping((fixstr("a"), NIL)), "map", id="map"),
        pytest.param(fixarray(0), "sequence", id="empty-array"),
        pytest.param(fixint(1), "integer `1`", id="int"),
        pytest.param(negfixint(-1), "integer `-1`", id="negative"),
        pytest.param(FALSE, "boolean `false`", id="bool"),
        pytest.param(f64(0.5), "floating point `0.5`", id="float"),
        pytest.param(fixstr(""), 'string ""', id="str"),
        pytest.param(bin8(""), "byte array", id="bin"),
        pytest.param(fixstr(b"\xff"), "byte array", id="str-not-utf8"),
        pytest.param(fixext1(1), "newtype struct", id="ext"),
    ],
)
def test_params_of_a_unit_operation_must_be_nil(params, found):
    expected = f"invalid type: {found}, expected unit variant Method::Ping"
    assert decode_error(request(PING, ("params", params))) == expected
    assert decode_error(frame(("params", params), *ENVELOPE, METHOD)) == expected


def test_params_position_does_not_change_the_body():
    entries = [*ENVELOPE, METHOD, ("params", NIL)]
    for order in itertools.permutations(entries):
        assert_body(frame(*order), PING_BODY)


PARAMS = ("params", NIL)


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([METHOD, METHOD], "duplicate field `method`", id="method-method"),
        pytest.param([METHOD, ("method", fixint(5))], "duplicate field `method`", id="second-tag-unread"),
        pytest.param([METHOD, (bin8("method"), PING)], "duplicate field `method`", id="method-method-bin"),
        pytest.param([("method", fixstr("Nope")), METHOD], unknown_variant("Nope"), id="first-tag-resolved-first"),
        pytest.param(
            [("method", fixstr("AddNode")), METHOD],
            "duplicate field `method`",
            id="before-missing-params",
        ),
        pytest.param([PARAMS, PARAMS], "duplicate field `params`", id="params-params"),
        pytest.param([PARAMS, PARAMS, METHOD], "duplicate field `params`", id="params-params-method"),
        pytest.param([PARAMS, (str8("params"), fixint(1))], "duplicate field `params`", id="params-params-str8"),
        pytest.param([PARAMS], "missing field `method`", id="params-only"),
        pytest.param([(fixint(0), PING)], "missing field `method`", id="integer-key-0-is-not-method"),
        pytest.param([METHOD, (fixint(1), NIL)], "unexpected map key", id="integer-key-1-is-not-params"),
        pytest.param([("METHOD", PING)], "missing field `method`", id="upper-case-method"),
        pytest.param([METHOD, PARAMS, METHOD], "duplicate field `method`", id="method-params-method"),
        pytest.param([METHOD, PARAMS, PARAMS], "duplicate field `params`", id="method-params-params"),
        pytest.param([PARAMS, METHOD, PARAMS], "duplicate field `params`", id="params-method-params"),
        pytest.param([PARAMS, METHOD, METHOD], "duplicate field `method`", id="params-method-method"),
        pytest.param(
            [METHOD, ("params", fixmap(0)), METHOD],
            "invalid type: map, expected unit variant Method::Ping",
            id="params-judged-before-duplicate",
        ),
        pytest.param(
            [("params", fixmap(0)), ("method", fixstr("Nope"))],
            unknown_variant("Nope"),
            id="tag-before-params",
        ),
        pytest.param([PARAMS, ("trace", NIL), METHOD], "unknown field `trace`", id="unknown-between"),
    ],
)
def test_method_and_params_keys(entries, expected):
    assert decode_error(frame(*envelope(), *entries)) == expected


@pytest.mark.parametrize(
    "method_key, params_key",
    [(bin8("method"), bin8("params")), (str8("method"), bin16("params")), (bin32("method"), fixstr("params"))],
    ids=["both-bin", "str8-and-bin16", "bin32-and-fixstr"],
)
def test_method_and_params_keys_are_claimed_in_bin_form(method_key, params_key):
    assert_body(frame(*ENVELOPE, (params_key, NIL), (method_key, PING)), PING_BODY)
    assert decode_error(frame(*ENVELOPE, (method_key, PING), (params_key, fixmap(0)))) == (
        "invalid type: map, expected unit variant Method::Ping"
    )


# --- nesting depth ---------------------------------------------------------------------------

def nested_value(levels: int, innermost: str) -> bytes:
    """The value of a frame key whose deepest container sits at `levels`, the frame map being
    level 1."""
    leaf = {
        "array": array(fixint(1)),
        "empty-array": fixarray(0),
        "map": mapping((fixstr("k"), fixint(1))),
        "ext": fixext1(1),
    }[innermost]
    return fixarray(1) * (levels - 2) + leaf


def map_chain(levels: int) -> bytes:
    return b"\x81\xa1a" * (levels - 2) + fixmap(0)


@pytest.mark.parametrize("innermost", ["array", "empty-array", "map", "ext"])
@pytest.mark.parametrize("levels, expected", [(1023, "unknown field `x`"), (1024, DEPTH), (5000, DEPTH)])
def test_nesting_limit_under_an_unknown_key(levels, innermost, expected):
    assert decode_error(request(PING, ("x", nested_value(levels, innermost)))) == expected


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([METHOD, ("x", map_chain(1023))], "unknown field `x`", id="maps-1023"),
        pytest.param([METHOD, ("x", map_chain(1024))], DEPTH, id="maps-1024"),
        pytest.param(
            [METHOD, ("x", array(chain(1021), chain(1021), chain(1021)))], "unknown field `x`", id="per-path"
        ),
        pytest.param([METHOD, ("x", array(chain(1021), chain(1022)))], DEPTH, id="per-path-one-too-deep"),
        pytest.param(
            [METHOD, ("params", chain(1022))],
            "invalid type: sequence, expected unit variant Method::Ping",
            id="params-1023",
        ),
        pytest.param([METHOD, ("params", chain(1023))], DEPTH, id="params-1024"),
        pytest.param(
            [("method", method_tag(PING, chain(1021)))], "invalid type: sequence, expected unit", id="tag-1023"
        ),
        pytest.param([("method", method_tag(PING, chain(1022)))], DEPTH, id="tag-1024"),
        pytest.param([("x", chain(1023))], DEPTH, id="before-missing-method"),
        pytest.param([METHOD, ("x", chain(100_000))], DEPTH, id="far-too-deep"),
    ],
)
def test_nesting_limit_elsewhere_in_the_frame(entries, expected):
    assert decode_error(frame(*ENVELOPE, *entries)) == expected


def test_nesting_limit_on_a_small_thread_stack():
    cases = [
        (request(PING, ("x", chain(1022))), "unknown field `x`"),
        (request(PING, ("x", chain(1023))), DEPTH),
        (request(PING, ("x", map_chain(1024))), DEPTH),
        (request(PING, ("params", chain(1023))), DEPTH),
        (request(PING, ("x", chain(100_000))), DEPTH),
    ]
    outcomes: list[str] = []

    def run():
        for frame_bytes, _ in cases:
            try:
                _canonical_request_body(frame_bytes)
                outcomes.append("accepted")
            except ValueError as error:
                outcomes.append(str(error))

    run_on_small_stack(run)
    assert outcomes == [PREFIX + expected for _, expected in cases]
