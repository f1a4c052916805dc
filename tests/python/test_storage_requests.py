"""Canonical bodies of the storage operations, read from hand-spelled frames.

Key-value requests (`KvGet` to `KvCas`), chunked blob transfer (`BlobBegin` to `BlobUnref`; `BlobGc`
carries no params), SQLite file import and export, and user-defined functions given as
WebAssembly modules. Each reads its params map by the family rule (map only, keys by name as str
or bin or by field index, unknown keys refused, required keys reported in declaration order) and
is written back with every field in declaration order: texts as str, byte values as bin whatever
form they arrived in, integers in their smallest unsigned form, an absent compare-and-set value
as nil, an absent chunk size as 0 and absent export tables as the empty list.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, array, as_frame, bin8, bin16, bin32, canonical_body, fixarray, fixint, fixmap, fixstr, i8,
    negfixint, request, text, u8, u16, u32, u64, canonical_params as canonical, params_body as body,
    params_error as error, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
BYTES = "bytes"
OPT_BYTES = "optional bytes"
U64 = "u64"
USIZE = "usize"
U32 = "u32"
TEXTS = "text list"

KEY = (req("namespace", TEXT), req("key", TEXT))
CURSOR = (req("cursor", U64),)
DIGEST = (req("digest", TEXT),)

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("RegisterUdf", 323, (req("id", TEXT), req("wasm", BYTES))),
    ("RunUdf", 324, (req("id", TEXT), req("input", BYTES))),
    ("BlobChunkPut", 360, (req("cursor", U64), req("data", BYTES))),
    ("BlobCommit", 361, CURSOR),
    ("BlobFetchBegin", 362, DIGEST),
    ("BlobChunkGet", 363, (req("cursor", U64), req("idx", U32))),
    ("BlobFetchEnd", 364, CURSOR),
    ("BlobRef", 365, DIGEST),
    ("BlobUnref", 366, DIGEST),
    ("KvGet", 368, KEY),
    ("KvPut", 369, KEY + (req("value", BYTES),)),
    ("KvDelete", 370, KEY),
    ("KvScan", 371, (req("namespace", TEXT), req("prefix", TEXT), req("limit", USIZE))),
    ("KvCas", 372, KEY + (opt("expected", OPT_BYTES), opt("new", OPT_BYTES))),
    ("ImportSqliteFile", 374, (req("path", TEXT),)),
    ("ExportSqliteFile", 375, (req("path", TEXT), opt("tables", TEXTS))),
))
# The one operation without a required field: its checks are spelled out below.
BLOB_BEGIN = Operation("BlobBegin", 359, (opt("chunk_size", U32),))

# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    BYTES: lambda field: (array(fixint(1), u8(200)), bin8(b"\x01\xc8")),  # integer list -> bin
    OPT_BYTES: lambda field: (fixstr(field), bin8(field)),  # str -> bin
    U64: lambda field: (u64(7), fixint(7)),
    USIZE: lambda field: (u32(300), u16(300)),
    U32: lambda field: (u64(200), u8(200)),
    TEXTS: lambda field: (array(bin8(b"t1"), fixstr("t1"), fixstr("")),
                          array(fixstr("t1"), fixstr("t1"), fixstr(""))),
}

FAMILY = Family(SAMPLE, default={OPT_BYTES: NIL, TEXTS: fixarray(0), U32: fixint(0)},
                texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS + (BLOB_BEGIN,)


# --- documented bodies -----------------------------------------------------------------------

def hexbytes(spaced: str) -> bytes:
    return bytes.fromhex(spaced.replace(" ", ""))


PARAMS_KEY = "a6 70 61 72 61 6d 73 "

DOCUMENTED_PARAMS = [
    pytest.param("BlobBegin", fixmap(0), "81 aa 63 68 75 6e 6b 5f 73 69 7a 65 00", id="BlobBegin-empty"),
    pytest.param("BlobChunkGet", params(("cursor", fixint(7)), ("idx", fixint(0))),
                 "82 a6 63 75 72 73 6f 72 07 a3 69 64 78 00", id="BlobChunkGet"),
    pytest.param("BlobChunkPut", params(("cursor", fixint(1)), ("data", array(fixint(1), fixint(2), fixint(3)))),
                 "82 a6 63 75 72 73 6f 72 01 a4 64 61 74 61 c4 03 01 02 03", id="BlobChunkPut"),
    pytest.param("BlobRef", params(("digest", fixstr("x"))), "81 a6 64 69 67 65 73 74 a1 78", id="BlobRef"),
    pytest.param("BlobRef", params(("digest", fixstr("ab"))), "81 a6 64 69 67 65 73 74 a2 61 62", id="BlobRef-ab"),
    pytest.param("ExportSqliteFile", params(("path", fixstr("a.db"))),
                 "82 a4 70 61 74 68 a4 61 2e 64 62 a6 74 61 62 6c 65 73 90", id="ExportSqliteFile"),
    *(pytest.param("RunUdf", params(("id", fixstr("f")), ("input", given_input)),
                   "82 a2 69 64 a1 66 a5 69 6e 70 75 74 c4 03 61 62 63", id=f"RunUdf-{form}")
      for form, given_input in (("bin", bin8(b"abc")), ("str", fixstr("abc")),
                                ("array", array(fixint(97), fixint(98), fixint(99))))),
]


@pytest.mark.parametrize(("name", "given", "written"), DOCUMENTED_PARAMS)
def test_documented_params(name, given, written):
    out = body(name, given)
    assert out == hexbytes("82 a6 6d 65 74 68 6f 64") + text(name) + hexbytes(PARAMS_KEY + written)


def test_blob_gc_is_the_method_name_alone():
    assert _canonical_request_body(request(fixstr("BlobGc"))) == \
        hexbytes("81 a6 6d 65 74 68 6f 64 a6 42 6c 6f 62 47 63") == canonical_body("BlobGc")


@pytest.mark.parametrize(("names", "given"), [
    (("KvGet", "KvDelete"), params(("namespace", fixstr("n")), ("key", fixstr("k")))),
    (("BlobCommit", "BlobFetchEnd"), params(("cursor", u16(9)))),
    (("BlobFetchBegin", "BlobRef", "BlobUnref"), params(("digest", fixstr("not-hex")))),
])
def test_operations_of_one_shape_write_the_same_params(names, given):
    tails = {body(name, given)[len(fixstr("method")) + 1 + len(text(name)):] for name in names}
    assert len(tails) == 1


# --- field kinds -----------------------------------------------------------------------------

def put(value: bytes) -> bytes:
    return params(("namespace", fixstr("n")), ("key", fixstr("k")), ("value", value))


def put_body(value: bytes) -> bytes:
    return canonical("KvPut", ("namespace", fixstr("n")), ("key", fixstr("k")), ("value", value))


@pytest.mark.parametrize(("given", "written"), [
    (fixstr("hé"), bin8("hé".encode())),
    (bin32(b"\x00\xff"), bin8(b"\x00\xff")),
    (array(fixint(0), u64(255), i8(5)), bin8(b"\x00\xff\x05")),
    (fixarray(0), bin8(b"")),
    (fixstr(""), bin8(b"")),
    (bin32(b"\x01" * 255), bin8(b"\x01" * 255)),
    (bin32(b"\x01" * 256), bin16(b"\x01" * 256)),
    (bin32(b"\x01" * 65535), bin16(b"\x01" * 65535)),
    (bin16(b"\x01" * 65535), bin16(b"\x01" * 65535)),
    (bin8(b"\x01"), bin8(b"\x01")),
])
def test_byte_values_are_written_as_the_smallest_bin(given, written):
    assert body("KvPut", put(given)) == put_body(written)


def test_a_module_of_65536_bytes_takes_the_widest_bin_header():
    module = bytes(range(256)) * 256
    out = body("RegisterUdf", params(("id", fixstr("f")), ("wasm", bin32(module))))
    assert out.endswith(b"\xa4wasm\xc6\x00\x01\x00\x00" + module)


@pytest.mark.parametrize(("given", "message"), [
    (array(u16(256)), "invalid value: integer `256`, expected u8"),
    (array(negfixint(-1)), "invalid value: integer `-1`, expected u8"),
    (array(fixstr("a")), 'invalid type: string "a", expected u8'),
    (array(NIL), "invalid type: unit value, expected u8"),
    (NIL, "invalid type: unit value, expected byte array"),
    (fixint(5), "invalid type: integer `5`, expected byte array"),
    (fixmap(0), "invalid type: map, expected byte array"),
])
def test_byte_value_refusals(given, message):
    assert error("KvPut", put(given)) == message
    assert error("RunUdf", params(("id", fixstr("f")), ("input", given))) == message
    assert error("BlobChunkPut", params(("cursor", fixint(0)), ("data", given))) == message


def cas(*entries) -> bytes:
    return params(("namespace", fixstr("n")), ("key", fixstr("k")), *entries)


@pytest.mark.parametrize(("given", "expected", "new"), [
    ((), NIL, NIL),
    ((("expected", NIL), ("new", NIL)), NIL, NIL),
    ((("expected", bin8(b"")),), bin8(b""), NIL),  # empty is not absent
    ((("new", fixarray(0)),), NIL, bin8(b"")),
    ((("new", fixstr("b")), ("expected", array(fixint(97)))), bin8(b"a"), bin8(b"b")),
])
def test_compare_and_set_values_none_and_empty(given, expected, new):
    assert body("KvCas", cas(*given)) == canonical(
        "KvCas", ("namespace", fixstr("n")), ("key", fixstr("k")), ("expected", expected), ("new", new))


def scan(limit: bytes) -> bytes:
    return params(("namespace", fixstr("n")), ("prefix", fixstr("")), ("limit", limit))


@pytest.mark.parametrize(("given", "written"), [
    (fixint(0), fixint(0)),
    (u64(0), fixint(0)),
    (i8(100), fixint(100)),
    (u64(2**16), u32(2**16)),
    (u64(2**64 - 1), u64(2**64 - 1)),
])
def test_scan_limit_takes_the_whole_unsigned_range(given, written):
    assert body("KvScan", scan(given)) == canonical(
        "KvScan", ("namespace", fixstr("n")), ("prefix", fixstr("")), ("limit", written))


@pytest.mark.parametrize(("given", "found", "how"), [
    (negfixint(-1), "integer `-1`", "value"),
    (msgpack.packb(1.0), "floating point `1.0`", "type"),
    (NIL, "unit value", "type"),
    (fixstr("1"), 'string "1"', "type"),
])
def test_scan_limit_refusals(given, found, how):
    assert error("KvScan", scan(given)) == f"invalid {how}: {found}, expected usize"


@pytest.mark.parametrize(("name", "field", "given", "message"), [
    ("BlobBegin", "chunk_size", NIL, "invalid type: unit value, expected u32"),
    ("BlobBegin", "chunk_size", u64(2**32), "invalid value: integer `4294967296`, expected u32"),
    ("BlobBegin", "chunk_size", negfixint(-1), "invalid value: integer `-1`, expected u32"),
    ("BlobCommit", "cursor", negfixint(-1), "invalid value: integer `-1`, expected u64"),
    ("BlobFetchEnd", "cursor", NIL, "invalid type: unit value, expected u64"),
    ("BlobCommit", "cursor", msgpack.packb(7.0), "invalid type: floating point `7.0`, expected u64"),
])
def test_blob_number_refusals(name, field, given, message):
    assert error(name, params((field, given))) == message


@pytest.mark.parametrize(("given", "written"), [
    (u32(2**32 - 1), u32(2**32 - 1)),
    (u64(0), fixint(0)),
])
def test_chunk_size_and_index_bounds(given, written):
    assert body("BlobBegin", params(("chunk_size", given))) == canonical("BlobBegin", ("chunk_size", written))
    assert body("BlobChunkGet", params(("cursor", u16(7)), ("idx", given))) == \
        canonical("BlobChunkGet", ("cursor", fixint(7)), ("idx", written))
    assert error("BlobChunkGet", params(("cursor", fixint(7)), ("idx", u64(2**32)))) == \
        "invalid value: integer `4294967296`, expected u32"


@pytest.mark.parametrize(("tables", "message"), [
    (NIL, "invalid type: unit value, expected a sequence"),
    (fixstr("t"), 'invalid type: string "t", expected a sequence'),
    (fixmap(0), "invalid type: map, expected a sequence"),
    (array(fixstr("t"), fixint(1)), "invalid type: integer `1`, expected a string"),
    (array(bin8(b"\xff")), "invalid value: byte array, expected a string"),
])
def test_export_tables_refusals(tables, message):
    assert error("ExportSqliteFile", params(("path", fixstr("a.db")), ("tables", tables))) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=40)
STRATEGY = {
    TEXT: texts,
    BYTES: st.binary(max_size=300),
    OPT_BYTES: st.none() | st.binary(max_size=40),
    U64: st.integers(0, 2**64 - 1),
    USIZE: st.integers(0, 2**64 - 1),
    U32: st.integers(0, 2**32 - 1),
    TEXTS: st.lists(texts, max_size=5),
}


@st.composite
def typed_request(draw):
    op = draw(st.sampled_from(OPERATIONS + (BLOB_BEGIN,)))
    values = {field: draw(STRATEGY[kind]) for field, kind, required in op.fields
              if required or draw(st.booleans())}
    return op, values


@settings(max_examples=300, deadline=None)
@given(typed_request())
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    frame = request(fixstr(op.name), ("params", msgpack.packb(values, use_bin_type=True)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == op.name
    assert list(decoded["params"]) == list(op.names)  # every field, in declaration order
    left_out = {OPT_BYTES: None, TEXTS: [], U32: 0}
    for field, kind, _ in op.fields:
        assert decoded["params"][field] == values.get(field, left_out.get(kind))
