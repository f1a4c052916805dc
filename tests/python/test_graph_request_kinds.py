"""Every field kind of the graph operations' params (text, optional text, byte payload, text
list, unsigned integers, 64-bit float, boolean, GraphType, page cursor, text-pair list) with
its accepted input forms and canonical output, and its refusals; records whose fields are not
related; the neighbouring edge operations without parameters.
"""

from __future__ import annotations

import math
import struct

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, NIL, TRUE, array, array16, array32, bin8, bin16, bin32, decode_error, f32, f64, fixarray,
    fixext1, fixint, fixmap, fixstr, i8, i16, i32, i64, map16, map32, mapping, negfixint, request,
    str8, str16, str32, text, u8, u16, u32, u64,
)
from graph_operations import (
    U32, U64, USIZE, GRAPH_TYPES, OPERATIONS, pack, canonical_value, method_body, canonical_body,
    canonicalize, refusal, with_field, sample_body_with, spelled, fixmap_of, U32_MAX, U64_MAX,
    integer_forms,
)

# --- kinds: text -----------------------------------------------------------------------------

TEXT_HOSTS = [("HasNode", "node_id"), ("ClaimNext", "label"), ("AddEdge", "target_id"),
              ("SupersedeEdge", "prior_relationship"), ("CreateGraph", "graph_name"),
              ("CompactNodesByType", "node_type"), ("UnionGetNeighbors", "node_id"),
              ("GetContextView", "agent_id"), ("DiffAgainst", "other_graph")]

TEXT_ACCEPTED = [
    pytest.param(fixstr("ab"), fixstr("ab"), id="fixstr"),
    pytest.param(str8("ab"), fixstr("ab"), id="str8-short"),
    pytest.param(str16("ab"), fixstr("ab"), id="str16-short"),
    pytest.param(str32("ab"), fixstr("ab"), id="str32-short"),
    pytest.param(bin8("ab"), fixstr("ab"), id="bin8"),
    pytest.param(bin16("ab"), fixstr("ab"), id="bin16"),
    pytest.param(bin32("ab"), fixstr("ab"), id="bin32"),
    pytest.param(fixstr(""), b"\xa0", id="empty"),
    pytest.param(bin8(b""), b"\xa0", id="empty-bin"),
    pytest.param(fixstr("é€😀"), fixstr("é€😀"), id="multibyte"),
    pytest.param(bin8("é€😀"), fixstr("é€😀"), id="multibyte-bin"),
    pytest.param(fixstr("a\x00b"), fixstr("a\x00b"), id="nul-inside"),
    pytest.param(str8("x" * 31), b"\xbf" + b"x" * 31, id="31-bytes"),
    pytest.param(fixstr("x" * 31), b"\xbf" + b"x" * 31, id="31-bytes-fixstr"),
    pytest.param(str16("x" * 32), b"\xd9\x20" + b"x" * 32, id="32-bytes"),
    pytest.param(bin8("x" * 255), b"\xd9\xff" + b"x" * 255, id="255-bytes"),
    pytest.param(str8("x" * 255), b"\xd9\xff" + b"x" * 255, id="255-bytes-str8"),
    pytest.param(str8(""), b"\xa0", id="empty-str8"),
    pytest.param(str32("x" * 256), b"\xda\x01\x00" + b"x" * 256, id="256-bytes"),
    pytest.param(bin16("x" * 65535), b"\xda\xff\xff" + b"x" * 65535, id="65535-bytes"),
    pytest.param(str32("x" * 65536), b"\xdb\x00\x01\x00\x00" + b"x" * 65536, id="65536-bytes"),
]

TEXT_REFUSED = [
    pytest.param(fixstr(b"\xff"), "invalid value: byte array, expected a string", id="str-invalid-utf8"),
    pytest.param(bin8(b"\xc3\x28"), "invalid value: byte array, expected a string", id="bin-invalid-utf8"),
    pytest.param(str8(b"a\xe2\x82"), "invalid value: byte array, expected a string", id="str-cut-sequence"),
    pytest.param(bin8(b"\xed\xa0\x80"), "invalid value: byte array, expected a string", id="surrogate"),
    pytest.param(fixint(5), "invalid type: integer `5`, expected a string", id="integer"),
    pytest.param(negfixint(-1), "invalid type: integer `-1`, expected a string", id="negative"),
    pytest.param(u64(2**64 - 1), "invalid type: integer `18446744073709551615`, expected a string",
                 id="uint64-max"),
    pytest.param(i64(-2**63), "invalid type: integer `-9223372036854775808`, expected a string",
                 id="int64-min"),
    pytest.param(NIL, "invalid type: unit value, expected a string", id="nil"),
    pytest.param(TRUE, "invalid type: boolean `true`, expected a string", id="true"),
    pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected a string", id="float"),
    pytest.param(f32(2.0), "invalid type: floating point `2.0`, expected a string", id="float32"),
    pytest.param(array(fixstr("a")), "invalid type: sequence, expected a string", id="array"),
    pytest.param(fixmap(0), "invalid type: map, expected a string", id="map"),
    pytest.param(fixext1(1), "invalid type: newtype struct, expected a string", id="ext"),
]


@pytest.mark.parametrize(("encoded", "canonical"), TEXT_ACCEPTED)
@pytest.mark.parametrize(("name", "field"), TEXT_HOSTS[:3])
def test_text_accepted(name, field, encoded, canonical):
    assert canonicalize(name, with_field(name, field, encoded)) == \
        sample_body_with(name, field, canonical)


@pytest.mark.parametrize(("encoded", "message"), TEXT_REFUSED)
@pytest.mark.parametrize(("name", "field"), TEXT_HOSTS)
def test_text_refused(name, field, encoded, message):
    assert refusal(name, with_field(name, field, encoded)) == message


# --- kinds: optional text --------------------------------------------------------------------

@pytest.mark.parametrize(("encoded", "canonical"), [
    pytest.param(None, NIL, id="absent"),
    pytest.param(NIL, NIL, id="nil"),
    pytest.param(fixstr(""), b"\xa0", id="empty"),
    pytest.param(fixstr("x"), fixstr("x"), id="text"),
    pytest.param(bin8("x"), fixstr("x"), id="bin"),
    pytest.param(str16("x" * 40), b"\xd9\x28" + b"x" * 40, id="str16"),
])
def test_optional_text(encoded, canonical):
    entries = [(fixstr("limit"), fixint(1)), (fixstr("label"), fixstr("L"))]
    if encoded is not None:
        entries.insert(1, (fixstr("after"), encoded))
    body = method_body("GetNodesByLabel", spelled('a6 "params" 83 a5 "label" a1 "L" a5 "after"')
                       + canonical + spelled('a5 "limit" 01'))
    assert canonicalize("GetNodesByLabel", mapping(*entries)) == body


@pytest.mark.parametrize(("encoded", "message"), [
    pytest.param(fixint(5), "invalid type: integer `5`, expected a string", id="integer"),
    pytest.param(FALSE, "invalid type: boolean `false`, expected a string", id="false"),
    pytest.param(bin8(b"\x80"), "invalid value: byte array, expected a string", id="invalid-utf8"),
    pytest.param(array(), "invalid type: sequence, expected a string", id="array"),
])
def test_optional_text_refused(encoded, message):
    assert refusal("GetNodesByLabel", with_field("GetNodesByLabel", "after", encoded)) == message


# --- kinds: byte payload ---------------------------------------------------------------------

BYTES_HOSTS = [("AddNode", "properties_msgpack"), ("CompareAndSetNodeFields", "conditions_msgpack"),
               ("CompareAndSetNodeFields", "updates_msgpack"), ("ClaimNext", "updates_msgpack"),
               ("BatchUpdate", "operations_msgpack"), ("MultiGraphBatchUpdate", "batches_msgpack"),
               ("FromMsgpack", "msgpack"), ("AddEdge", "properties_msgpack"),
               ("SupersedeEdge", "properties_msgpack")]

EVERY_INTEGER_FORM = [fixint(1), u8(200), u16(255), u32(7), u64(0), i8(5), i16(6), i32(127), i64(255),
                      u8(0), i8(0)]

BYTES_ACCEPTED = [
    pytest.param(bin8(b"\x80"), b"\xc4\x01\x80", id="bin8"),
    pytest.param(bin16(b"\x80"), b"\xc4\x01\x80", id="bin16-short"),
    pytest.param(bin32(b"\x80"), b"\xc4\x01\x80", id="bin32-short"),
    pytest.param(fixstr(b"x"), b"\xc4\x01\x78", id="str-one-byte"),
    pytest.param(fixstr("abc"), b"\xc4\x03abc", id="str"),
    pytest.param(str16("abc"), b"\xc4\x03abc", id="str16"),
    pytest.param(fixstr(b"\xff\xfe"), b"\xc4\x02\xff\xfe", id="str-not-utf8"),
    pytest.param(array(fixint(1), fixint(2), u8(255)), b"\xc4\x03\x01\x02\xff", id="integers-1-2-255"),
    pytest.param(array(fixint(1), u8(255)), b"\xc4\x02\x01\xff", id="integers-1-255"),
    pytest.param(array(*EVERY_INTEGER_FORM), b"\xc4\x0b" + bytes([1, 200, 255, 7, 0, 5, 6, 127, 255, 0, 0]),
                 id="every-integer-encoding"),
    pytest.param(array16(0), b"\xc4\x00", id="empty-array16"),
    pytest.param(fixarray(0), b"\xc4\x00", id="empty-array"),
    pytest.param(bin8(b""), b"\xc4\x00", id="empty-bin"),
    pytest.param(fixstr(""), b"\xc4\x00", id="empty-str"),
    pytest.param(bin8(b"\xc1\xff\x00"), b"\xc4\x03\xc1\xff\x00", id="not-a-document"),
    pytest.param(bin8(b"\x00" * 255), b"\xc4\xff" + b"\x00" * 255, id="255-bytes"),
    pytest.param(bin16(b"\x01" * 256), b"\xc5\x01\x00" + b"\x01" * 256, id="256-bytes"),
    pytest.param(bin32(b"\x02" * 65535), b"\xc5\xff\xff" + b"\x02" * 65535, id="65535-bytes"),
    pytest.param(bin32(b"\x03" * 65536), b"\xc6\x00\x01\x00\x00" + b"\x03" * 65536, id="65536-bytes"),
    pytest.param(str16(b"\x04" * 256), b"\xc5\x01\x00" + b"\x04" * 256, id="256-bytes-as-str"),
    pytest.param(array16(300) + bytes(range(100)) * 3, b"\xc5\x01\x2c" + bytes(range(100)) * 3,
                 id="300-integers-array16"),
    pytest.param(array32(5000) + u8(0xAB) * 5000, b"\xc5\x13\x88" + b"\xab" * 5000,
                 id="5000-integers-array32"),
]

BYTES_REFUSED = [
    pytest.param(array(u16(256)), "invalid value: integer `256`, expected u8", id="element-256"),
    pytest.param(array(negfixint(-1)), "invalid value: integer `-1`, expected u8", id="element-minus-1"),
    pytest.param(array(i64(-2**63)), "invalid value: integer `-9223372036854775808`, expected u8",
                 id="element-int64-min"),
    pytest.param(array(u64(2**64 - 1)), "invalid value: integer `18446744073709551615`, expected u8",
                 id="element-uint64-max"),
    pytest.param(array(f64(1.0)), "invalid type: floating point `1.0`, expected u8", id="element-float"),
    pytest.param(array(fixstr("a")), 'invalid type: string "a", expected u8', id="element-str"),
    pytest.param(array(bin8(b"a")), "invalid type: byte array, expected u8", id="element-bin"),
    pytest.param(array(NIL), "invalid type: unit value, expected u8", id="element-nil"),
    pytest.param(array(TRUE), "invalid type: boolean `true`, expected u8", id="element-true"),
    pytest.param(array(array(fixint(1))), "invalid type: sequence, expected u8", id="element-array"),
    pytest.param(array(fixint(1), u16(300), fixstr("a")), "invalid value: integer `300`, expected u8",
                 id="first-bad-element"),
    pytest.param(NIL, "invalid type: unit value, expected byte array", id="nil"),
    pytest.param(fixint(5), "invalid type: integer `5`, expected byte array", id="integer"),
    pytest.param(FALSE, "invalid type: boolean `false`, expected byte array", id="false"),
    pytest.param(f64(2.0), "invalid type: floating point `2.0`, expected byte array", id="float"),
    pytest.param(fixmap(0), "invalid type: map, expected byte array", id="map"),
    pytest.param(fixext1(1), "invalid type: newtype struct, expected byte array", id="ext"),
]


@pytest.mark.parametrize(("encoded", "canonical"), BYTES_ACCEPTED)
@pytest.mark.parametrize(("name", "field"), BYTES_HOSTS[:2] + BYTES_HOSTS[-2:])
def test_byte_payload_accepted(name, field, encoded, canonical):
    assert canonicalize(name, with_field(name, field, encoded)) == \
        sample_body_with(name, field, canonical)


@pytest.mark.parametrize(("encoded", "message"), BYTES_REFUSED)
@pytest.mark.parametrize(("name", "field"), BYTES_HOSTS)
def test_byte_payload_refused(name, field, encoded, message):
    assert refusal(name, with_field(name, field, encoded)) == message


# --- kinds: text list ------------------------------------------------------------------------

TEXTS_HOSTS = [("TouchNodes", "node_ids"), ("GetNodePropertiesBatch", "node_ids"),
               ("HasNodesBatch", "node_ids"), ("GetSubgraph", "node_ids"),
               ("GetNeighborsBatch", "node_ids"), ("UnionGetNodeProperties", "graphs"),
               ("UnionGetNodesByLabel", "graphs"), ("UnionGetNeighbors", "graphs")]

TEXTS_ACCEPTED = [
    pytest.param(fixarray(0), b"\x90", id="empty"),
    pytest.param(array16(0), b"\x90", id="empty-array16"),
    pytest.param(array32(0), b"\x90", id="empty-array32"),
    pytest.param(array(fixstr("a"), bin8("b")), spelled('92 a1 "a" a1 "b"'), id="str-and-bin"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixstr("a")), spelled('93 a1 "a" a1 "b" a1 "a"'),
                 id="repeated-kept"),
    pytest.param(array32(2) + str8("") + bin16("é"), spelled("92 a0 a2 c3 a9"), id="array32-empty-text"),
    pytest.param(array(*[fixstr(str(i % 10)) for i in range(15)]),
                 b"\x9f" + b"".join(fixstr(str(i % 10)) for i in range(15)), id="15-items"),
    pytest.param(array(*[fixstr(str(i % 10)) for i in range(16)]),
                 b"\xdc\x00\x10" + b"".join(fixstr(str(i % 10)) for i in range(16)), id="16-items"),
    pytest.param(array(str8("x" * 32)), b"\x91\xd9\x20" + b"x" * 32, id="long-item"),
]

TEXTS_REFUSED = [
    pytest.param(fixstr("a"), 'invalid type: string "a", expected a sequence', id="single-str"),
    pytest.param(bin8(b"a"), "invalid type: byte array, expected a sequence", id="bin"),
    pytest.param(NIL, "invalid type: unit value, expected a sequence", id="nil"),
    pytest.param(fixint(1), "invalid type: integer `1`, expected a sequence", id="integer"),
    pytest.param(fixmap(0), "invalid type: map, expected a sequence", id="map"),
    pytest.param(array(fixstr("a"), fixint(5)), "invalid type: integer `5`, expected a string",
                 id="second-element-integer"),
    pytest.param(array(fixstr("a"), NIL, fixint(5)), "invalid type: unit value, expected a string",
                 id="first-bad-element"),
    pytest.param(array(fixstr(b"\xff")), "invalid value: byte array, expected a string",
                 id="element-invalid-utf8"),
    pytest.param(array(array(fixstr("a"))), "invalid type: sequence, expected a string",
                 id="nested-array"),
]


@pytest.mark.parametrize(("encoded", "canonical"), TEXTS_ACCEPTED)
@pytest.mark.parametrize(("name", "field"), TEXTS_HOSTS)
def test_text_list_accepted(name, field, encoded, canonical):
    assert canonicalize(name, with_field(name, field, encoded)) == \
        sample_body_with(name, field, canonical)


@pytest.mark.parametrize(("encoded", "message"), TEXTS_REFUSED)
@pytest.mark.parametrize(("name", "field"), TEXTS_HOSTS)
def test_text_list_refused(name, field, encoded, message):
    assert refusal(name, with_field(name, field, encoded)) == message


def test_text_list_of_100000_ids_is_kept_whole():
    ids = [f"n{i}" for i in range(100_000)]
    params = fixmap_of((fixstr("node_ids"), pack(ids)))
    body = canonicalize("GetNodePropertiesBatch", params)
    assert body == canonical_body("GetNodePropertiesBatch", {"node_ids": ids})
    assert spelled('a8 "node_ids" dd 00 01 86 a0') in body


# --- kinds: unsigned integers ----------------------------------------------------------------

UNSIGNED_HOSTS = [
    ("GetContextView", "max_tokens", U32), ("InvalidateEdge", "invalid_at", U64),
    ("InvalidateEdge", "tx_now", U64), ("SupersedeEdge", "valid_at", U64),
    ("SupersedeEdge", "tx_now", U64), ("PruneByLifecycle", "max_age_secs", U64),
    ("GetNodesByLabel", "limit", USIZE), ("GetEdgesPage", "limit", USIZE),
    ("UnionGetNodesByLabel", "limit", USIZE), ("CompactNodesByType", "threshold", USIZE),
    ("EvictLRU", "max_nodes", USIZE),
]

UNSIGNED_VALUES = [0, 1, 127, 128, 255, 256, 300, 65535, 65536, U32_MAX, U32_MAX + 1, 2**63 - 1, 2**63,
                   U64_MAX]
UNSIGNED_CASES = [pytest.param(value, form, encoded, id=f"{value}-{form}")
                  for value in UNSIGNED_VALUES for form, encoded in integer_forms(value).items()]


@pytest.mark.parametrize(("value", "form", "encoded"), UNSIGNED_CASES)
@pytest.mark.parametrize(("name", "field", "kind"), UNSIGNED_HOSTS)
def test_unsigned_integer_in_every_encoding(name, field, kind, value, form, encoded):
    bound = U32_MAX if kind == U32 else U64_MAX
    params = with_field(name, field, encoded)
    if value <= bound:
        assert canonicalize(name, params) == sample_body_with(name, field, pack(value))
    else:
        assert refusal(name, params) == f"invalid value: integer `{value}`, expected {kind}"


NEGATIVE_CASES = [pytest.param(value, form, encoded, id=f"{value}-{form}")
                  for value in (-1, -32, -33, -300, -2**63)
                  for form, encoded in integer_forms(value).items()]


@pytest.mark.parametrize(("value", "form", "encoded"), NEGATIVE_CASES)
@pytest.mark.parametrize(("name", "field", "kind"), UNSIGNED_HOSTS)
def test_negative_integer_is_an_invalid_value(name, field, kind, value, form, encoded):
    assert refusal(name, with_field(name, field, encoded)) == \
        f"invalid value: integer `{value}`, expected {kind}"


@pytest.mark.parametrize(("encoded", "found"), [
    pytest.param(f64(1.5), "floating point `1.5`", id="float-1.5"),
    pytest.param(f64(2.0), "floating point `2.0`", id="float-2.0"),
    pytest.param(f64(1.0), "floating point `1.0`", id="float-1.0"),
    pytest.param(f32(4.0), "floating point `4.0`", id="float32"),
    pytest.param(NIL, "unit value", id="nil"),
    pytest.param(TRUE, "boolean `true`", id="true"),
    pytest.param(fixstr("5"), 'string "5"', id="str"),
    pytest.param(bin8(b"\x05"), "byte array", id="bin"),
    pytest.param(array(fixint(5)), "sequence", id="array"),
    pytest.param(fixmap(0), "map", id="map"),
    pytest.param(fixext1(5), "newtype struct", id="ext"),
])
@pytest.mark.parametrize(("name", "field", "kind"), UNSIGNED_HOSTS)
def test_unsigned_integer_refuses_other_kinds(name, field, kind, encoded, found):
    assert refusal(name, with_field(name, field, encoded)) == f"invalid type: {found}, expected {kind}"


@pytest.mark.parametrize(("encoded", "found"), [
    pytest.param(fixstr('a"b'), r'string "a\"b"', id="quote"),
    pytest.param(fixstr("a\\b"), r'string "a\\b"', id="backslash"),
    pytest.param(fixstr("\t\r\n\x00"), r'string "\t\r\n\0"', id="control-escapes"),
    pytest.param(fixstr("\x1b"), r'string "\u{1b}"', id="other-control"),
    pytest.param(fixstr("é'"), "string \"é'\"", id="printable-non-ascii-and-single-quote"),
    pytest.param(f64(1e21), "floating point `1000000000000000000000.0`", id="float-1e21"),
    pytest.param(f64(1e-7), "floating point `0.0000001`", id="float-1e-7"),
    pytest.param(f64(-0.0), "floating point `-0.0`", id="float-negative-zero"),
    pytest.param(f64(math.inf), "floating point `inf`", id="float-infinity"),
    pytest.param(f64(-math.inf), "floating point `-inf`", id="float-negative-infinity"),
    pytest.param(f64(math.nan), "floating point `NaN`", id="float-nan"),
    pytest.param(f64(0.1), "floating point `0.1`", id="float-shortest-digits"),
    pytest.param(f32(0.1), "floating point `0.10000000149011612`", id="float32-widened"),
])
def test_found_value_wording(encoded, found):
    assert refusal("EvictLRU", fixmap_of((fixstr("max_nodes"), encoded))) == \
        f"invalid type: {found}, expected usize"


# --- kinds: 64-bit float ---------------------------------------------------------------------

F64_HOSTS = [("PruneByLifecycle", "min_score"), ("DecaySweep", "half_life_secs"), ("DecaySweep", "floor")]


def bits(value: int) -> bytes:
    return b"\xcb" + value.to_bytes(8, "big")


def f32_widened(value: float) -> bytes:
    return f64(struct.unpack(">f", struct.pack(">f", value))[0])


F64_ACCEPTED = [
    pytest.param(f64(0.5), f64(0.5), id="float64"),
    pytest.param(f64(-3.25), f64(-3.25), id="negative"),
    pytest.param(f64(0.0), bits(0), id="zero"),
    pytest.param(f64(-0.0), bits(0x8000_0000_0000_0000), id="negative-zero"),
    pytest.param(bits(0x7FF8_0000_0000_0000), bits(0x7FF8_0000_0000_0000), id="nan"),
    pytest.param(bits(0xFFF8_0000_0000_0001), bits(0xFFF8_0000_0000_0001), id="negative-nan-payload"),
    pytest.param(bits(0x7FF0_0000_0000_0000), bits(0x7FF0_0000_0000_0000), id="infinity"),
    pytest.param(bits(0xFFF0_0000_0000_0000), bits(0xFFF0_0000_0000_0000), id="negative-infinity"),
    pytest.param(bits(1), bits(1), id="smallest-subnormal"),
    pytest.param(f64(1.7976931348623157e308), f64(1.7976931348623157e308), id="largest"),
    pytest.param(f32(1.5), f64(1.5), id="float32-1.5"),
    pytest.param(f32(0.1), f32_widened(0.1), id="float32-0.1-widened"),
    pytest.param(f32(-0.0), bits(0x8000_0000_0000_0000), id="float32-negative-zero"),
    pytest.param(f32(math.inf), bits(0x7FF0_0000_0000_0000), id="float32-infinity"),
    pytest.param(u16(3600), spelled("cb 40 ac 20 00 00 00 00 00"), id="integer-3600"),
    pytest.param(fixint(0), bits(0), id="integer-0"),
    pytest.param(negfixint(-1), f64(-1.0), id="integer-minus-1"),
    pytest.param(i8(-128), f64(-128.0), id="int8"),
    pytest.param(i64(-2**63), f64(-2.0**63), id="int64-min"),
    pytest.param(u64(U64_MAX), f64(2.0**64), id="uint64-max-rounds-up"),
    pytest.param(u64(2**53 + 1), f64(2.0**53), id="2-pow-53-plus-1-rounds-to-even"),
    pytest.param(u64(2**53 + 3), f64(2.0**53 + 4), id="2-pow-53-plus-3-rounds-to-even"),
    pytest.param(i64(2**53 + 1), f64(2.0**53), id="int64-2-pow-53-plus-1"),
    pytest.param(u32(U32_MAX), f64(float(U32_MAX)), id="uint32-max"),
]

F64_REFUSED = [
    pytest.param(fixstr("1.5"), 'invalid type: string "1.5", expected f64', id="str"),
    pytest.param(NIL, "invalid type: unit value, expected f64", id="nil"),
    pytest.param(TRUE, "invalid type: boolean `true`, expected f64", id="true"),
    pytest.param(bin8(b"\x00" * 8), "invalid type: byte array, expected f64", id="bin"),
    pytest.param(array(f64(1.0)), "invalid type: sequence, expected f64", id="array"),
    pytest.param(fixmap(0), "invalid type: map, expected f64", id="map"),
    pytest.param(fixext1(1), "invalid type: newtype struct, expected f64", id="ext"),
]


@pytest.mark.parametrize(("encoded", "canonical"), F64_ACCEPTED)
@pytest.mark.parametrize(("name", "field"), F64_HOSTS)
def test_float_accepted_and_written_as_float64(name, field, encoded, canonical):
    assert canonicalize(name, with_field(name, field, encoded)) == \
        sample_body_with(name, field, canonical)


@pytest.mark.parametrize(("encoded", "message"), F64_REFUSED)
@pytest.mark.parametrize(("name", "field"), F64_HOSTS)
def test_float_refused(name, field, encoded, message):
    assert refusal(name, with_field(name, field, encoded)) == message


# --- kinds: boolean --------------------------------------------------------------------------

@pytest.mark.parametrize("encoded", [TRUE, FALSE])
def test_boolean_accepted(encoded):
    assert canonicalize("DecaySweep", with_field("DecaySweep", "prune", encoded)) == \
        sample_body_with("DecaySweep", "prune", encoded)


@pytest.mark.parametrize(("encoded", "found"), [
    pytest.param(fixint(1), "integer `1`", id="integer-1"),
    pytest.param(fixint(0), "integer `0`", id="integer-0"),
    pytest.param(u8(1), "integer `1`", id="uint8-1"),
    pytest.param(NIL, "unit value", id="nil"),
    pytest.param(fixstr("true"), 'string "true"', id="str"),
    pytest.param(f64(1.0), "floating point `1.0`", id="float"),
    pytest.param(bin8(b"\x01"), "byte array", id="bin"),
    pytest.param(array(TRUE), "sequence", id="array"),
    pytest.param(fixmap(0), "map", id="map"),
])
def test_boolean_refuses_other_kinds(encoded, found):
    assert refusal("DecaySweep", with_field("DecaySweep", "prune", encoded)) == \
        f"invalid type: {found}, expected a boolean"


# --- kinds: GraphType ------------------------------------------------------------------------

def graph_type_body(variant: str) -> bytes:
    return canonical_body("CreateGraph", {"graph_name": "g", "graph_type": variant})


def create_graph(graph_type: bytes) -> bytes:
    return fixmap_of((fixstr("graph_name"), fixstr("g")), (fixstr("graph_type"), graph_type))


GRAPH_TYPE_ACCEPTED = [
    pytest.param(fixstr("Team"), "Team", id="str"),
    pytest.param(str8("Team"), "Team", id="str8"),
    pytest.param(fixmap_of((fixstr("Team"), NIL)), "Team", id="map-to-nil"),
    pytest.param(fixmap_of((fixstr("Team"), fixmap(0))), "Team", id="map-to-empty-map"),
    pytest.param(fixmap_of((fixstr("Team"), map16(0))), "Team", id="map-to-empty-map16"),
    pytest.param(fixmap_of((fixint(1), NIL)), "Team", id="index-fixint"),
    pytest.param(fixmap_of((u8(1), NIL)), "Team", id="index-uint8"),
    pytest.param(fixmap_of((u64(1), fixmap(0))), "Team", id="index-uint64"),
    pytest.param(fixmap_of((bin8("Team"), NIL)), "Team", id="bin-key"),
    pytest.param(mapping((fixstr("Team"), NIL), header=map16), "Team", id="map16-header"),
    pytest.param(mapping((fixstr("Team"), NIL), header=map32), "Team", id="map32-header"),
    *[pytest.param(fixstr(variant), variant, id=f"str-{variant}") for variant in GRAPH_TYPES],
    *[pytest.param(fixmap_of((fixint(index), NIL)), variant, id=f"index-{index}")
      for index, variant in enumerate(GRAPH_TYPES)],
    *[pytest.param(fixmap_of((bin8(variant), fixmap(0))), variant, id=f"bin-{variant}")
      for variant in GRAPH_TYPES],
]

VARIANTS_LIST = "one of `Agent`, `Team`, `Global`, `Commons`"

GRAPH_TYPE_REFUSED = [
    pytest.param(fixstr("agent"), f"unknown variant `agent`, expected {VARIANTS_LIST}", id="lower-case"),
    pytest.param(fixstr("TEAM"), f"unknown variant `TEAM`, expected {VARIANTS_LIST}", id="upper-case"),
    pytest.param(fixstr(""), f"unknown variant ``, expected {VARIANTS_LIST}", id="empty"),
    pytest.param(fixmap_of((fixstr("agent"), NIL)), f"unknown variant `agent`, expected {VARIANTS_LIST}",
                 id="map-lower-case"),
    pytest.param(fixmap_of((bin8("Teams"), NIL)), f"unknown variant `Teams`, expected {VARIANTS_LIST}",
                 id="bin-key-unknown"),
    pytest.param(fixmap_of((bin8(b"\xffTeam"), NIL)),
                 f"unknown variant `\ufffdTeam`, expected {VARIANTS_LIST}", id="bin-key-invalid-utf8"),
    pytest.param(fixmap_of((fixstr(b"T\xe2\x82"), NIL)),
                 f"unknown variant `T\ufffd`, expected {VARIANTS_LIST}", id="str-key-invalid-utf8"),
    pytest.param(fixint(2), "invalid type: integer `2`, expected string or map", id="bare-integer"),
    pytest.param(bin8("Agent"), "invalid type: byte array, expected string or map", id="bare-bin"),
    pytest.param(NIL, "invalid type: unit value, expected string or map", id="nil"),
    pytest.param(TRUE, "invalid type: boolean `true`, expected string or map", id="true"),
    pytest.param(f64(1.0), "invalid type: floating point `1.0`, expected string or map", id="float"),
    pytest.param(array(fixstr("Team")), "invalid type: sequence, expected string or map", id="array"),
    pytest.param(fixext1(1), "invalid type: newtype struct, expected string or map", id="ext"),
    pytest.param(fixmap_of((fixint(7), NIL)), "invalid value: integer `7`, expected variant index 0 <= i < 4",
                 id="index-7"),
    pytest.param(fixmap_of((fixint(4), NIL)), "invalid value: integer `4`, expected variant index 0 <= i < 4",
                 id="index-4"),
    pytest.param(fixmap_of((u64(U64_MAX), NIL)),
                 f"invalid value: integer `{U64_MAX}`, expected variant index 0 <= i < 4", id="index-max"),
    pytest.param(fixmap_of((fixint(7), fixint(1))),
                 "invalid value: integer `7`, expected variant index 0 <= i < 4",
                 id="index-settled-before-payload"),
    pytest.param(fixmap_of((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier",
                 id="index-uint16"),
    pytest.param(fixmap_of((u32(1), NIL)), "invalid type: integer `1`, expected variant identifier",
                 id="index-uint32"),
    pytest.param(fixmap_of((i8(1), NIL)), "invalid type: integer `1`, expected variant identifier",
                 id="index-int8"),
    pytest.param(fixmap_of((negfixint(-1), NIL)), "invalid type: integer `-1`, expected variant identifier",
                 id="index-negative"),
    pytest.param(fixmap_of((NIL, NIL)), "invalid type: unit value, expected variant identifier",
                 id="nil-identifier"),
    pytest.param(fixmap_of((TRUE, NIL)), "invalid type: boolean `true`, expected variant identifier",
                 id="boolean-identifier"),
    pytest.param(fixmap_of((fixstr("Agent"), fixint(1))), "invalid type: integer `1`, expected unit",
                 id="payload-integer"),
    pytest.param(fixmap_of((fixstr("Agent"), fixstr("x"))), 'invalid type: string "x", expected unit',
                 id="payload-str"),
    pytest.param(fixmap_of((fixstr("Agent"), fixarray(0))), "invalid type: sequence, expected unit",
                 id="payload-empty-array"),
    pytest.param(fixmap_of((fixstr("Agent"), FALSE)), "invalid type: boolean `false`, expected unit",
                 id="payload-false"),
    pytest.param(fixmap_of((fixstr("Agent"), fixmap_of((fixstr("a"), fixint(1))))),
                 "invalid type: map, expected unit", id="payload-non-empty-map"),
    pytest.param(fixmap_of((fixint(0), fixint(1))), "invalid type: integer `1`, expected unit",
                 id="payload-after-index"),
    pytest.param(fixmap_of((fixstr("agent"), fixint(1))), f"unknown variant `agent`, expected {VARIANTS_LIST}",
                 id="identifier-settled-first"),
    pytest.param(fixmap_of((fixstr("Agent"), NIL), (fixstr("Team"), NIL)),
                 "invalid value: map, expected map with a single key", id="two-entries"),
    pytest.param(fixmap(0), "invalid value: map, expected map with a single key", id="empty-map"),
    pytest.param(map16(0), "invalid value: map, expected map with a single key", id="empty-map16"),
]


@pytest.mark.parametrize(("encoded", "variant"), GRAPH_TYPE_ACCEPTED)
def test_graph_type_accepted(encoded, variant):
    assert canonicalize("CreateGraph", create_graph(encoded)) == graph_type_body(variant)


@pytest.mark.parametrize(("variant", "written"), [
    ("Agent", "a5 41 67 65 6e 74"), ("Team", "a4 54 65 61 6d"), ("Global", "a6 47 6c 6f 62 61 6c"),
    ("Commons", "a7 43 6f 6d 6d 6f 6e 73"),
])
def test_graph_type_written_as_its_name(variant, written):
    index = GRAPH_TYPES.index(variant)
    body = method_body("CreateGraph", spelled(f'a6 "params" 82 aa "graph_name" a1 "g" aa "graph_type" {written}'))
    for encoded in (fixstr(variant), fixmap_of((u8(index), fixmap(0)))):
        assert canonicalize("CreateGraph", create_graph(encoded)) == body


@pytest.mark.parametrize(("encoded", "message"), GRAPH_TYPE_REFUSED)
def test_graph_type_refused(encoded, message):
    assert refusal("CreateGraph", create_graph(encoded)) == message


@pytest.mark.parametrize("graph_name", ["", "commons", "__commons__", "g" * 40])
def test_graph_names_are_not_checked(graph_name):
    for name, field in [("CreateGraph", "graph_name"), ("DeleteGraph", "graph_name"),
                        ("DiffAgainst", "other_graph")]:
        assert canonicalize(name, with_field(name, field, text(graph_name))) == \
            sample_body_with(name, field, text(graph_name))


# --- kinds: page cursor ----------------------------------------------------------------------

def edges_page(after: bytes) -> bytes:
    return fixmap_of((fixstr("after"), after), (fixstr("limit"), fixint(9)))


def edges_page_body(after: bytes) -> bytes:
    return method_body("GetEdgesPage", spelled('a6 "params" 82 a5 "after"') + after + spelled('a5 "limit" 09'))


@pytest.mark.parametrize(("encoded", "canonical"), [
    pytest.param(NIL, NIL, id="nil"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixint(7)), spelled('93 a1 "a" a1 "b" 07'), id="array"),
    pytest.param(array(bin8("a"), str8("b"), u64(7)), spelled('93 a1 "a" a1 "b" 07'), id="bin-str8-uint64"),
    pytest.param(array16(3) + fixstr("a") + fixstr("b") + i64(7), spelled('93 a1 "a" a1 "b" 07'),
                 id="array16-int64"),
    pytest.param(array32(3) + fixstr("") + fixstr("") + fixint(0), spelled("93 a0 a0 00"), id="array32-empty"),
    pytest.param(array(fixstr("a"), fixstr("b"), u32(U32_MAX)), spelled('93 a1 "a" a1 "b" ce ff ff ff ff'),
                 id="u32-max"),
    pytest.param(array(fixstr("a"), fixstr("b"), u64(300)), spelled('93 a1 "a" a1 "b" cd 01 2c'), id="300"),
])
def test_page_cursor_accepted(encoded, canonical):
    assert canonicalize("GetEdgesPage", edges_page(encoded)) == edges_page_body(canonical)


@pytest.mark.parametrize(("encoded", "message"), [
    pytest.param(array(fixstr("a"), fixstr("b")), "invalid length 2, expected a tuple of size 3", id="two"),
    pytest.param(fixarray(0), "invalid length 0, expected a tuple of size 3", id="empty"),
    pytest.param(array(fixstr("a")), "invalid length 1, expected a tuple of size 3", id="one"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixint(1), fixint(2)),
                 "invalid length 4, expected 3 elements in sequence", id="four"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixint(1), fixstr("c"), fixstr("d")),
                 "invalid length 5, expected 3 elements in sequence", id="five"),
    pytest.param(array(fixstr("a"), fixstr("b"), u64(2**32)),
                 "invalid value: integer `4294967296`, expected u32", id="third-2-pow-32"),
    pytest.param(array(fixstr("a"), fixstr("b"), negfixint(-1)),
                 "invalid value: integer `-1`, expected u32", id="third-negative"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixstr("7")), 'invalid type: string "7", expected u32',
                 id="third-str"),
    pytest.param(array(fixstr("a"), fixstr("b"), f64(7.0)), "invalid type: floating point `7.0`, expected u32",
                 id="third-float"),
    pytest.param(array(fixint(1), fixstr("b"), fixint(7)), "invalid type: integer `1`, expected a string",
                 id="first-integer"),
    pytest.param(array(fixstr("a"), bin8(b"\xff"), fixint(7)), "invalid value: byte array, expected a string",
                 id="second-invalid-utf8"),
    pytest.param(array(fixstr("a"), fixint(5)), "invalid type: integer `5`, expected a string",
                 id="short-with-bad-element"),
    pytest.param(array(fixstr("a"), fixstr("b"), fixstr("x"), fixint(9)),
                 'invalid type: string "x", expected u32', id="long-with-bad-third"),
    pytest.param(fixmap_of((fixstr("a"), fixstr("b"))), "invalid type: map, expected a tuple of size 3", id="map"),
    pytest.param(fixstr("a"), 'invalid type: string "a", expected a tuple of size 3', id="str"),
    pytest.param(bin8(b"abc"), "invalid type: byte array, expected a tuple of size 3", id="bin"),
    pytest.param(fixint(3), "invalid type: integer `3`, expected a tuple of size 3", id="integer"),
    pytest.param(TRUE, "invalid type: boolean `true`, expected a tuple of size 3", id="true"),
])
def test_page_cursor_refused(encoded, message):
    assert refusal("GetEdgesPage", edges_page(encoded)) == message


# --- kinds: text-pair list -------------------------------------------------------------------

def edge_batch(edges: bytes) -> bytes:
    return fixmap_of((fixstr("edges"), edges))


def edge_batch_body(edges: bytes) -> bytes:
    return method_body("GetEdgePropertiesBatch", spelled('a6 "params" 81 a5 "edges"') + edges)


@pytest.mark.parametrize(("encoded", "canonical"), [
    pytest.param(fixarray(0), b"\x90", id="empty"),
    pytest.param(array32(0), b"\x90", id="empty-array32"),
    pytest.param(array(array(fixstr("a"), fixstr("b"))), spelled('91 92 a1 "a" a1 "b"'), id="one"),
    pytest.param(array(array16(2) + bin8("a") + str16("b"), array(fixstr(""), fixstr("c"))),
                 spelled('92 92 a1 "a" a1 "b" 92 a0 a1 "c"'), id="bin-and-long-forms"),
    pytest.param(array(array(fixstr("a"), fixstr("b")), array(fixstr("a"), fixstr("b"))),
                 spelled('92 92 a1 "a" a1 "b" 92 a1 "a" a1 "b"'), id="repeated-pair-kept"),
    pytest.param(array(*[array(fixstr("s"), fixstr("t"))] * 16),
                 b"\xdc\x00\x10" + spelled('92 a1 "s" a1 "t"') * 16, id="16-pairs"),
])
def test_text_pairs_accepted(encoded, canonical):
    assert canonicalize("GetEdgePropertiesBatch", edge_batch(encoded)) == edge_batch_body(canonical)


def test_text_pairs_many():
    pairs = [[f"s{i}", f"t{i}"] for i in range(30_000)]
    body = canonicalize("GetEdgePropertiesBatch", edge_batch(pack(pairs)))
    assert body == edge_batch_body(pack(pairs))


@pytest.mark.parametrize(("encoded", "message"), [
    pytest.param(array(array(fixstr("a"))), "invalid length 1, expected a tuple of size 2", id="one-member"),
    pytest.param(array(fixarray(0)), "invalid length 0, expected a tuple of size 2", id="no-member"),
    pytest.param(array(array(fixstr("a"), fixstr("b"), fixstr("c"))),
                 "invalid length 3, expected 2 elements in sequence", id="three-members"),
    pytest.param(NIL, "invalid type: unit value, expected a sequence", id="nil"),
    pytest.param(fixstr("ab"), 'invalid type: string "ab", expected a sequence', id="str"),
    pytest.param(fixmap(0), "invalid type: map, expected a sequence", id="map"),
    pytest.param(array(fixstr("ab")), 'invalid type: string "ab", expected a tuple of size 2',
                 id="element-str"),
    pytest.param(array(fixmap_of((fixstr("a"), fixstr("b")))), "invalid type: map, expected a tuple of size 2",
                 id="element-map"),
    pytest.param(array(NIL), "invalid type: unit value, expected a tuple of size 2", id="element-nil"),
    pytest.param(array(array(fixstr("a"), fixint(1))), "invalid type: integer `1`, expected a string",
                 id="member-integer"),
    pytest.param(array(array(bin8(b"\xfe"), fixstr("b"))), "invalid value: byte array, expected a string",
                 id="member-invalid-utf8"),
    pytest.param(array(array(fixstr("a"), fixstr("b")), array(fixstr("c"))),
                 "invalid length 1, expected a tuple of size 2", id="second-pair-short"),
    pytest.param(array(array(fixstr("a"), NIL), array(fixstr("c"))),
                 "invalid type: unit value, expected a string", id="first-failure-wins"),
])
def test_text_pairs_refused(encoded, message):
    assert refusal("GetEdgePropertiesBatch", edge_batch(encoded)) == message


# --- records whose fields are not related ----------------------------------------------------

def test_supersede_edge_fields_are_not_related():
    values = {"source_id": "a", "target_id": "b", "properties_msgpack": b"",
              "prior_source": "a", "prior_target": "b", "prior_relationship": "",
              "valid_at": 2**64 - 1, "tx_now": 0}
    params = mapping(*[(fixstr(k), canonical_value(OPERATIONS["SupersedeEdge"].kind(k), v))
                       for k, v in values.items()][::-1])
    assert canonicalize("SupersedeEdge", params) == canonical_body("SupersedeEdge", values)


@pytest.mark.parametrize(("name", "values"), [
    ("CompactNodesByType", {"node_type": "", "threshold": 0}),
    ("EvictLRU", {"max_nodes": 0}),
    ("GetContextView", {"agent_id": "", "max_tokens": 0}),
    ("UnionGetNodesByLabel", {"graphs": [], "label": "", "limit": 0}),
    ("PruneByLifecycle", {"max_age_secs": U64_MAX, "min_score": -math.inf}),
    ("DecaySweep", {"half_life_secs": 0.0, "floor": -1.0, "prune": False}),
    ("ClaimNext", {"label": "", "updates_msgpack": b""}),
    ("GetEdgesPage", {"after": ("", "", 0), "limit": U64_MAX}),
])
def test_zero_and_extreme_values_are_valid(name, values):
    operation = OPERATIONS[name]
    params = mapping(*[(fixstr(f), canonical_value(kind, values[f])) for f, kind in operation.fields])
    assert canonicalize(name, params) == canonical_body(name, values)


# --- the neighbouring operations without parameters ------------------------------------------

@pytest.mark.parametrize("name", ["GetEdges", "EdgeCount"])
def test_edge_operations_without_params(name):
    body = fixmap(1) + fixstr("method") + text(name)
    assert _canonical_request_body(request(text(name))) == body
    assert _canonical_request_body(request(text(name), ("params", NIL))) == body
    assert decode_error(request(text(name), ("params", fixmap(0)))) == \
        f"invalid type: map, expected unit variant Method::{name}"
