"""`orvane.numeric._canonical_request_body`: strict decoding of a request frame and the canonical
method body of the operations without parameters; here the Python entry, the top-level value,
truncated input or oversized counts, and the nesting depth limit. The envelope fields and frame
keys are checked in test_request_frame_envelope.py, the operation tag and `params` in
test_request_frame_operation.py.

Every frame is written byte by byte (see `request_frames`), so each case names the exact
MessagePack markers it sends.
"""

from __future__ import annotations

from concurrent.futures import ThreadPoolExecutor

import msgpack
import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    run_on_small_stack, AUTH_TOKEN, ENVELOPE, FALSE, GRAPH, ID, NIL, PREFIX, RESERVED, TRUE, array,
    array16, array32, bin8, bin32, decode_error, ext8, f32, f64, fixarray, fixext1, fixint, fixmap,
    fixstr, frame, i8, i64, map16, map32, mapping, negfixint, request, str16, u64,
)
from frame_checks import (
    PING, PING_BODY, PING_FRAME, MARKER_EOF, DATA_SHORT, PAYLOAD_SHORT, DEPTH, assert_body,
    method_tag, chain, METHOD,
)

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
