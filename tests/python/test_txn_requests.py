"""Canonical bodies of the seventeen transaction operations, read from hand-spelled frames.

`BeginTxn` through `Rollback` read their params map by one family rule (map only, keys by name
as str or bin or by field index, unknown keys refused, every key required, an optional text
given as nil) and write {"method": name, "params": {fields in declaration order}} back, texts
as str, byte payloads as bin, embeddings as float 32, absent optional texts as nil. `TxnUql`
carries a map of typed UQL parameters that may be left out. The tests check the documented
bodies byte for byte, the family's error texts per operation, and each field kind's accepted
input forms and refusals.
"""

from __future__ import annotations

import struct

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    check_documented_body, FALSE, NIL, TRUE, array, array16, bin8, bin16, bin32, f32, f64, fixarray,
    fixint, fixmap, fixstr, mapping, negfixint, str8, str32, text, u8, u16, u32, u64,
    params_body as body, params_error as error, canonical_params as canonical, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
OPT_TEXT = "optional text"
BYTES = "bytes"
FLOATS = "f32 list"
PLAN = "plan"
UQL_PARAMS = "uql params"


NODE = (req("txn_id", TEXT), req("node_id", TEXT), req("graph", OPT_TEXT))

# Every key is required, optional texts included (they are given as nil); the UQL parameter map
# is the one field that may be left out.
OPERATIONS = tuple(Operation(*entry) for entry in (
    ("BeginTxn", 333, (req("graph", OPT_TEXT), req("isolation", OPT_TEXT))),
    ("TxnAddNode", 334,
     (req("txn_id", TEXT), req("node_id", TEXT), req("properties_msgpack", BYTES),
      req("graph", OPT_TEXT))),
    ("TxnRemoveNode", 335, NODE),
    ("TxnAddEdge", 336,
     (req("txn_id", TEXT), req("source_id", TEXT), req("target_id", TEXT),
      req("properties_msgpack", BYTES), req("graph", OPT_TEXT))),
    ("TxnRemoveEdge", 337,
     (req("txn_id", TEXT), req("source_id", TEXT), req("target_id", TEXT), req("graph", OPT_TEXT))),
    ("TxnCas", 338,
     (req("txn_id", TEXT), req("node_id", TEXT), req("conditions_msgpack", BYTES),
      req("updates_msgpack", BYTES), req("graph", OPT_TEXT))),
    ("TxnAddEmbedding", 339,
     (req("txn_id", TEXT), req("node_id", TEXT), req("embedding", FLOATS), req("graph", OPT_TEXT))),
    ("TxnBlobRef", 340,
     (req("txn_id", TEXT), req("node_id", TEXT), req("digest", TEXT), req("graph", OPT_TEXT))),
    ("TxnAddMeasurement", 341,
     (req("txn_id", TEXT), req("series", TEXT), req("points", BYTES), req("graph", OPT_TEXT))),
    ("TxnAxiom", 342, (req("txn_id", TEXT), req("turtle", TEXT), req("graph", OPT_TEXT))),
    ("TxnConstruct", 343, (req("txn_id", TEXT), req("sparql", TEXT), req("graph", OPT_TEXT))),
    ("TxnPlanWriteback", 344,
     (req("txn_id", TEXT), req("plan", PLAN), req("anchor_id", TEXT), req("relationship", TEXT),
      req("graph", OPT_TEXT))),
    ("TxnMaterializeBelief", 345, NODE),
    ("TxnUnifiedQuery", 346, (req("txn_id", TEXT), req("plan", PLAN))),
    ("TxnUql", 347, (req("txn_id", TEXT), req("text", TEXT), opt("params", UQL_PARAMS))),
    ("Commit", 348, (req("txn_id", TEXT), req("idempotency_key", OPT_TEXT))),
    ("Rollback", 349, (req("txn_id", TEXT),)),
))
BY_NAME = {op.name: op for op in OPERATIONS}


# --- frames and canonical bodies -------------------------------------------------------------

EMPTY_PLAN = fixmap(1) + fixstr("ops") + fixarray(0)

# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    OPT_TEXT: lambda field: (fixstr("g1"), fixstr("g1")),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),  # integer list -> bin
    FLOATS: lambda field: (array(fixint(1), f64(2.5)), array(f32(1.0), f32(2.5))),
    PLAN: lambda field: (EMPTY_PLAN, EMPTY_PLAN),
    UQL_PARAMS: lambda field: (params(("k", params(("Num", fixint(1))))),
                               fixmap(1) + fixstr("k") + fixmap(1) + fixstr("Num") + f64(1.0)),
}


FAMILY = Family(SAMPLE, default={UQL_PARAMS: fixmap(0)}, texts=frozenset({TEXT}),
                nullable_texts=frozenset({OPT_TEXT}))


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "BeginTxn", params(("graph", fixstr("g1")), ("isolation", NIL)),
        "82 a6 6d 65 74 68 6f 64 a8 42 65 67 69 6e 54 78 6e a6 70 61 72 61 6d 73 82 a5 67 72 61 70"
        " 68 a2 67 31 a9 69 73 6f 6c 61 74 69 6f 6e c0", id="BeginTxn"),
    pytest.param(
        "Rollback", params(("txn_id", fixstr("t1"))),
        "82 a6 6d 65 74 68 6f 64 a8 52 6f 6c 6c 62 61 63 6b a6 70 61 72 61 6d 73 81 a6 74 78 6e 5f"
        " 69 64 a2 74 31", id="Rollback"),
    pytest.param(
        "TxnAddNode",
        params(("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
               ("properties_msgpack", bin8(b"\x80")), ("graph", NIL)),
        "82 a6 6d 65 74 68 6f 64 aa 54 78 6e 41 64 64 4e 6f 64 65 a6 70 61 72 61 6d 73 84 a6 74 78"
        " 6e 5f 69 64 a2 74 31 a7 6e 6f 64 65 5f 69 64 a1 6e b2 70 72 6f 70 65 72 74 69 65 73 5f 6d"
        " 73 67 70 61 63 6b c4 01 80 a5 67 72 61 70 68 c0", id="TxnAddNode"),
    pytest.param(
        "TxnRemoveEdge",
        params(("txn_id", fixstr("t1")), ("source_id", fixstr("a")), ("target_id", fixstr("b")),
               ("graph", fixstr("g1"))),
        "82 a6 6d 65 74 68 6f 64 ad 54 78 6e 52 65 6d 6f 76 65 45 64 67 65 a6 70 61 72 61 6d 73 84"
        " a6 74 78 6e 5f 69 64 a2 74 31 a9 73 6f 75 72 63 65 5f 69 64 a1 61 a9 74 61 72 67 65 74 5f"
        " 69 64 a1 62 a5 67 72 61 70 68 a2 67 31", id="TxnRemoveEdge"),
    pytest.param(
        "TxnCas",
        params(("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
               ("conditions_msgpack", bin8(b"\x80")), ("updates_msgpack", bin8(b"\x81\xa1x\x01")),
               ("graph", NIL)),
        "82 a6 6d 65 74 68 6f 64 a6 54 78 6e 43 61 73 a6 70 61 72 61 6d 73 85 a6 74 78 6e 5f 69 64"
        " a2 74 31 a7 6e 6f 64 65 5f 69 64 a1 6e b2 63 6f 6e 64 69 74 69 6f 6e 73 5f 6d 73 67 70 61"
        " 63 6b c4 01 80 af 75 70 64 61 74 65 73 5f 6d 73 67 70 61 63 6b c4 04 81 a1 78 01 a5 67 72"
        " 61 70 68 c0", id="TxnCas"),
    pytest.param(
        "TxnAddEmbedding",
        params(("txn_id", fixstr("t1")), ("node_id", fixstr("n1")),
               ("embedding", array(fixint(1), fixint(2))), ("graph", NIL)),
        "82 a6 6d 65 74 68 6f 64 af 54 78 6e 41 64 64 45 6d 62 65 64 64 69 6e 67 a6 70 61 72 61 6d"
        " 73 84 a6 74 78 6e 5f 69 64 a2 74 31 a7 6e 6f 64 65 5f 69 64 a2 6e 31 a9 65 6d 62 65 64 64"
        " 69 6e 67 92 ca 3f 80 00 00 ca 40 00 00 00 a5 67 72 61 70 68 c0", id="TxnAddEmbedding"),
    pytest.param(
        "TxnUql",
        params(("txn_id", fixstr("t1")), ("text", fixstr("q")),
               ("params", params(("k", params(("Num", fixint(1))))))),
        "82 a6 6d 65 74 68 6f 64 a6 54 78 6e 55 71 6c a6 70 61 72 61 6d 73 83 a6 74 78 6e 5f 69 64"
        " a2 74 31 a4 74 65 78 74 a1 71 a6 70 61 72 61 6d 73 81 a1 6b 81 a3 4e 75 6d cb 3f f0 00 00"
        " 00 00 00 00", id="TxnUql"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    # The method may also be named by its index in the operation table.
    check_documented_body(name, given, expected)


# --- the family rules, per operation ---------------------------------------------------------

class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- control operations ----------------------------------------------------------------------

BEGIN_G1 = canonical("BeginTxn", ("graph", fixstr("g1")), ("isolation", NIL))


@pytest.mark.parametrize(("given", "expected"), [
    (params(("isolation", NIL), ("graph", fixstr("g1"))), BEGIN_G1),
    (mapping((fixint(0), fixstr("g1")), (fixint(1), NIL)), BEGIN_G1),
    (params(("graph", NIL), ("isolation", NIL)), canonical("BeginTxn", ("graph", NIL), ("isolation", NIL))),
    (params(("graph", NIL), ("isolation", fixstr("serializable"))),
     canonical("BeginTxn", ("graph", NIL), ("isolation", fixstr("serializable")))),
    (params(("graph", str32("g1")), ("isolation", bin8("any words at all"))),
     canonical("BeginTxn", ("graph", fixstr("g1")), ("isolation", fixstr("any words at all")))),
    (params(("graph", NIL)), "missing field `isolation`"),
    (params(("isolation", NIL)), "missing field `graph`"),
], ids=["reordered", "indexes", "both-nil", "level-name", "free-text", "graph-only", "isolation-only"])
def test_begin_txn(given, expected):
    if isinstance(expected, str):
        assert error("BeginTxn", given) == expected
    else:
        assert body("BeginTxn", given) == expected


ROLLBACK_T1 = canonical("Rollback", ("txn_id", fixstr("t1")))


@pytest.mark.parametrize(("given", "expected"), [
    (array(fixstr("t1")), "invalid type: sequence, expected struct variant Method::Rollback"),
    (fixstr("t1"), 'invalid type: string "t1", expected struct variant Method::Rollback'),
    (bin8(b"t1"), "invalid type: byte array, expected struct variant Method::Rollback"),
    (params(("txn_id", fixstr("t1")), ("graph", fixstr("g"))),
     "unknown field `graph`, expected `txn_id`"),
    (params(("txn_id", fixstr("t1")), ("txn_id", fixstr("t2"))), "duplicate field `txn_id`"),
    (mapping((fixint(1), fixstr("t1"))),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (params(("txn_id", fixstr(""))), canonical("Rollback", ("txn_id", fixstr("")))),
    (params(("txn_id", bin8("t1"))), ROLLBACK_T1),
    (mapping((bin8("txn_id"), fixstr("t1"))), ROLLBACK_T1),
    (mapping((fixint(0), fixstr("t1"))), ROLLBACK_T1),
    (mapping((u64(0), fixstr("t1"))), ROLLBACK_T1),
    (mapping((b"\xcd\x00\x00", fixstr("t1"))),
     "invalid type: integer `0`, expected field identifier"),
    (mapping((b"\xce\x00\x00\x00\x00", fixstr("t1"))),
     "invalid type: integer `0`, expected field identifier"),
    (mapping((bin8(b"txn\xffid"), fixstr("t1"))),
     "unknown field `txn\ufffdid`, expected `txn_id`"),
    (params(("TXN_ID", fixstr("t1"))), "unknown field `TXN_ID`, expected `txn_id`"),
    (params((" txn_id", fixstr("t1"))), "unknown field ` txn_id`, expected `txn_id`"),
])
def test_rollback(given, expected):
    if isinstance(expected, str):
        assert error("Rollback", given) == expected
    else:
        assert body("Rollback", given) == expected


@pytest.mark.parametrize(("given", "expected"), [
    (params(("txn_id", fixstr("t1")), ("idempotency_key", NIL)),
     canonical("Commit", ("txn_id", fixstr("t1")), ("idempotency_key", NIL))),
    (params(("idempotency_key", str8("k" * 40)), ("txn_id", fixstr("t1"))),
     canonical("Commit", ("txn_id", fixstr("t1")), ("idempotency_key", str8("k" * 40)))),
    (params(("txn_id", fixstr("t1"))), "missing field `idempotency_key`"),
    (params(("idempotency_key", NIL)), "missing field `txn_id`"),
    (params(("txn_id", fixstr("t1")), ("isolation", NIL)),
     "unknown field `isolation`, expected `txn_id` or `idempotency_key`"),
])
def test_commit(given, expected):
    if isinstance(expected, str):
        assert error("Commit", given) == expected
    else:
        assert body("Commit", given) == expected


# --- byte payloads ---------------------------------------------------------------------------

def add_node(props: bytes, graph: bytes = NIL) -> bytes:
    return params(("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
                  ("properties_msgpack", props), ("graph", graph))


def add_node_body(props: bytes, graph: bytes = NIL) -> bytes:
    return canonical("TxnAddNode", ("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
                     ("properties_msgpack", props), ("graph", graph))


BIG = bytes(range(256)) * 256  # 65536 bytes


@pytest.mark.parametrize(("given", "written"), [
    (bin8(b"\x80"), "c4 01 80"),
    (array(fixint(1), fixint(2), fixint(3)), "c4 03 01 02 03"),
    (array(u8(255), u64(0), u16(7)), "c4 03 ff 00 07"),
    (fixstr("abc"), "c4 03 61 62 63"),
    (bin8(b"\xff\xff"), "c4 02 ff ff"),
    (bin8(b""), "c4 00"),
    (fixarray(0), "c4 00"),
    (fixstr(""), "c4 00"),
    (bin32(b"\x80"), "c4 01 80"),
], ids=["bin", "integers", "integer-widths", "str", "not-msgpack", "empty", "empty-array",
        "empty-str", "bin32"])
def test_byte_payload_forms(given, written):
    assert body("TxnAddNode", add_node(given)) == add_node_body(bytes.fromhex(written))


@pytest.mark.parametrize(("size", "header"), [
    (255, "c4 ff"), (256, "c5 01 00"), (65535, "c5 ff ff"), (65536, "c6 00 01 00 00")])
def test_byte_payload_header_is_the_smallest(size, header):
    blob = BIG[:size]
    out = body("TxnAddNode", add_node(bin32(blob)))
    assert out == add_node_body(bytes.fromhex(header) + blob)


def test_byte_payload_from_a_long_integer_list():
    items = bytes(range(256)) * 80  # 20480 integers
    given = array16(len(items)) + b"".join(
        fixint(b) if b < 128 else u8(b) for b in items)
    assert body("TxnAddNode", add_node(given)) == add_node_body(bin16(items))


@pytest.mark.parametrize(("given", "message"), [
    (array(fixint(1), u16(256)), "invalid value: integer `256`, expected u8"),
    (array(negfixint(-1)), "invalid value: integer `-1`, expected u8"),
    (array(fixint(1), fixstr("a")), 'invalid type: string "a", expected u8'),
    (array(f64(1.0)), "invalid type: floating point `1.0`, expected u8"),
    (array(NIL), "invalid type: unit value, expected u8"),
    (fixmap(0), "invalid type: map, expected byte array"),
    (TRUE, "invalid type: boolean `true`, expected byte array"),
    (fixint(7), "invalid type: integer `7`, expected byte array"),
    (f64(1.5), "invalid type: floating point `1.5`, expected byte array"),
    (NIL, "invalid type: unit value, expected byte array"),
])
def test_byte_payload_refusals(given, message):
    assert error("TxnAddNode", add_node(given)) == message


@pytest.mark.parametrize(("name", "field"), [
    ("TxnAddEdge", "properties_msgpack"), ("TxnCas", "conditions_msgpack"),
    ("TxnCas", "updates_msgpack"), ("TxnAddMeasurement", "points")])
def test_every_byte_field_takes_str_and_integer_lists(name, field):
    op = BY_NAME[name]
    for sent in (fixstr("abc"), array(fixint(0x61), fixint(0x62), fixint(0x63)), bin8(b"abc")):
        values = dict(zip(op.names, FAMILY.inputs(op)))
        values[field] = sent
        expected = [(f, bin8(b"abc") if f == field else v) for f, v in FAMILY.written(op)]
        assert body(name, params(*values.items())) == canonical(name, *expected)
    values[field] = NIL
    assert error(name, params(*values.items())) == "invalid type: unit value, expected byte array"


def test_add_node_graph_key_must_be_present():
    entries = [("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
               ("properties_msgpack", bin8(b"\x80"))]
    assert error("TxnAddNode", params(*entries)) == "missing field `graph`"
    assert body("TxnAddNode", params(*entries, ("graph", NIL))) == add_node_body(bin8(b"\x80"))
    assert error("TxnAddNode", params(*entries, ("graph", NIL), ("labels", fixarray(0)))) == \
        "unknown field `labels`, expected one of `txn_id`, `node_id`, `properties_msgpack`, `graph`"
    assert error("TxnAddNode", params(*entries, (fixint(4), NIL))) == \
        "invalid value: integer `4`, expected field index 0 <= i < 4"


# --- node and edge writes --------------------------------------------------------------------

def test_remove_edge_refuses_a_property_blob():
    given = params(("txn_id", fixstr("t1")), ("source_id", fixstr("a")), ("target_id", fixstr("b")),
                   ("properties_msgpack", bin8(b"\x80")), ("graph", NIL))
    assert error("TxnRemoveEdge", given) == (
        "unknown field `properties_msgpack`, expected one of `txn_id`, `source_id`, `target_id`, `graph`")


def test_no_relation_between_fields_is_checked():
    edge = params(("txn_id", fixstr("")), ("source_id", fixstr("a")), ("target_id", fixstr("a")),
                  ("properties_msgpack", bin8(b"")), ("graph", fixstr("")))
    assert body("TxnAddEdge", edge) == canonical(
        "TxnAddEdge", ("txn_id", fixstr("")), ("source_id", fixstr("a")), ("target_id", fixstr("a")),
        ("properties_msgpack", bin8(b"")), ("graph", fixstr("")))
    for conditions, updates in ((b"", b""), (b"\x80", b"\x80")):
        cas = params(("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
                     ("conditions_msgpack", bin8(conditions)), ("updates_msgpack", bin8(updates)),
                     ("graph", NIL))
        assert body("TxnCas", cas) == canonical(
            "TxnCas", ("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
            ("conditions_msgpack", bin8(conditions)), ("updates_msgpack", bin8(updates)),
            ("graph", NIL))


def test_cas_missing_byte_strings():
    head = [("txn_id", fixstr("t1")), ("node_id", fixstr("n"))]
    assert error("TxnCas", params(*head, ("conditions_msgpack", bin8(b"\x80")), ("graph", NIL))) == \
        "missing field `updates_msgpack`"
    assert error("TxnCas", params(*head, ("graph", NIL))) == "missing field `conditions_msgpack`"


def test_remove_node_and_materialize_belief_differ_only_in_the_name():
    given = params(("graph", fixstr("g")), ("node_id", bin8("n")), ("txn_id", fixstr("t1")))
    remove = body("TxnRemoveNode", given)
    belief = body("TxnMaterializeBelief", given)
    assert remove == canonical("TxnRemoveNode", ("txn_id", fixstr("t1")), ("node_id", fixstr("n")),
                               ("graph", fixstr("g")))
    assert belief == remove.replace(text("TxnRemoveNode"), text("TxnMaterializeBelief"))
    assert error("TxnMaterializeBelief", fixarray(0)) == \
        "invalid type: sequence, expected struct variant Method::TxnMaterializeBelief"


# --- embeddings, blob references, measurements -----------------------------------------------

def embedding(values: bytes) -> bytes:
    return params(("txn_id", fixstr("t1")), ("node_id", fixstr("n1")), ("embedding", values),
                  ("graph", NIL))


def embedding_body(values: bytes) -> bytes:
    return canonical("TxnAddEmbedding", ("txn_id", fixstr("t1")), ("node_id", fixstr("n1")),
                     ("embedding", values), ("graph", NIL))


def singles(*bits: int) -> bytes:
    return array(*(b"\xca" + struct.pack(">I", b) for b in bits))


@pytest.mark.parametrize(("given", "written"), [
    (fixarray(0), fixarray(0)),
    (array(fixint(1), f64(2.5), negfixint(-3)), singles(0x3F800000, 0x40200000, 0xC0400000)),
    (array(f64(1e39)), singles(0x7F800000)),
    (array(f64(-1e39)), singles(0xFF800000)),
    (array(u32(16777217)), singles(0x4B800000)),  # nearest single, ties to even
    (array(u64(2**64 - 1)), singles(0x5F800000)),
    (array(b"\xd3" + struct.pack(">q", -(2**63))), singles(0xDF000000)),
    (array(f64(0.1)), singles(0x3DCCCCCD)),
    (array(f64(-0.0)), singles(0x80000000)),
    (array(f32(float("inf")), f32(float("-inf"))), singles(0x7F800000, 0xFF800000)),
    (array(b"\xca\x7f\xc0\x01\x23"), singles(0x7FC00123)),  # a single NaN keeps its payload
    (array(b"\xca\x7f\x80\x00\x01", b"\xca\xff\xbf\xff\xff"), singles(0x7F800001, 0xFFBFFFFF)),  # signalling
    (array(f64(float("nan"))), singles(0x7FC00000)),
    (array(b"\xcb\xff\xf8\x00\x00\x00\x00\x00\x00"), singles(0xFFC00000)),  # NaN keeps its sign
    (array16(16) + f32(1.0) * 16, array16(16) + f32(1.0) * 16),
    (array16(3) + f32(1.0) * 3, fixarray(3) + f32(1.0) * 3),
], ids=["empty", "mixed", "overflow", "negative-overflow", "rounded-integer", "u64-max",
        "i64-min", "tenth", "negative-zero", "infinities", "nan-payload", "signalling-nan", "nan", "negative-nan",
        "array16", "smallest-header"])
def test_embedding_is_a_list_of_singles(given, written):
    assert body("TxnAddEmbedding", embedding(given)) == embedding_body(written)


def test_long_embedding_takes_the_32_bit_header():
    n = 65536
    given = b"\xdd" + struct.pack(">I", n) + fixint(0) * n
    assert body("TxnAddEmbedding", embedding(given)) == \
        embedding_body(b"\xdd" + struct.pack(">I", n) + f32(0.0) * n)


@pytest.mark.parametrize(("given", "message"), [
    (NIL, "invalid type: unit value, expected a sequence"),
    (fixmap(0), "invalid type: map, expected a sequence"),
    (bin8(b"\x01"), "invalid type: byte array, expected a sequence"),
    (f64(1.0), "invalid type: floating point `1.0`, expected a sequence"),
    (array(fixint(1), fixstr("x")), 'invalid type: string "x", expected f32'),
    (array(TRUE), "invalid type: boolean `true`, expected f32"),
    (array(NIL), "invalid type: unit value, expected f32"),
    (array(fixarray(0)), "invalid type: sequence, expected f32"),
    (array(bin8(b"")), "invalid type: byte array, expected f32"),
])
def test_embedding_refusals(given, message):
    assert error("TxnAddEmbedding", embedding(given)) == message


@pytest.mark.parametrize("digest", ["", "x", "not-a-digest", "A" * 64, "ab" * 40])
def test_blob_digest_is_any_text(digest):
    head = [("txn_id", fixstr("t1")), ("node_id", fixstr("n"))]
    given = params(*head, ("digest", bin8(digest)), ("graph", NIL))
    assert body("TxnBlobRef", given) == canonical(
        "TxnBlobRef", ("txn_id", fixstr("t1")), ("node_id", fixstr("n")), ("digest", text(digest)),
        ("graph", NIL))


def test_blob_ref_graph_key_must_be_present():
    entries = [("txn_id", fixstr("t1")), ("node_id", fixstr("n")), ("digest", fixstr("d"))]
    assert error("TxnBlobRef", params(*entries)) == "missing field `graph`"
    assert body("TxnBlobRef", params(*entries, ("graph", NIL))) == canonical(
        "TxnBlobRef", *((k, v) for k, v in entries), ("graph", NIL))


@pytest.mark.parametrize(("points", "written"), [
    (fixstr("abc"), "c4 03 61 62 63"), (array(fixint(1), fixint(2), fixint(3)), "c4 03 01 02 03")])
def test_measurement_points(points, written):
    given = params(("txn_id", fixstr("t1")), ("series", fixstr("s")), ("points", points),
                   ("graph", NIL))
    assert body("TxnAddMeasurement", given) == canonical(
        "TxnAddMeasurement", ("txn_id", fixstr("t1")), ("series", fixstr("s")),
        ("points", bytes.fromhex(written)), ("graph", NIL))
    assert error("TxnAddMeasurement", params(("unit", fixstr("ms")))) == \
        "unknown field `unit`, expected one of `txn_id`, `series`, `points`, `graph`"


# --- knowledge and query operations ----------------------------------------------------------

@pytest.mark.parametrize(("name", "field"), [
    ("TxnAxiom", "turtle"), ("TxnConstruct", "sparql"), ("TxnUql", "text")])
@pytest.mark.parametrize("content", ["", "@prefix : <x> .\n:a :b :c .", "SELECT * WHERE { ?s ?p ?o }",
                                     "\u00e9\u4e2d\U0001F600", "q" * 300])
def test_query_texts_are_carried_unchanged(name, field, content):
    last = ("params", fixmap(0)) if name == "TxnUql" else ("graph", NIL)
    given = params(("txn_id", fixstr("t1")), (field, str32(content)), last)
    assert body(name, given) == canonical(name, ("txn_id", fixstr("t1")), (field, text(content)), last)


@pytest.mark.parametrize(("name", "fields"), [
    ("TxnUnifiedQuery", "`txn_id` or `plan`"),
    ("TxnUql", "one of `txn_id`, `text`, `params`"),
])
def test_query_operations_have_no_graph(name, fields):
    assert error(name, params(("txn_id", fixstr("t1")), ("graph", fixstr("g")))) == \
        f"unknown field `graph`, expected {fields}"


def test_plan_writeback():
    head = [("txn_id", fixstr("t1")), ("plan", EMPTY_PLAN), ("anchor_id", fixstr("a"))]
    assert error("TxnPlanWriteback", params(*head, ("graph", NIL))) == "missing field `relationship`"
    given = params(*head, ("relationship", fixstr("r")), ("graph", NIL))
    assert body("TxnPlanWriteback", given) == canonical("TxnPlanWriteback", *head,
                                                          ("relationship", fixstr("r")), ("graph", NIL))


@pytest.mark.parametrize(("plan", "expected"), [
    (EMPTY_PLAN, EMPTY_PLAN),
    (mapping((bin8("ops"), fixarray(0))), EMPTY_PLAN),
    (mapping((fixint(0), fixarray(0))), EMPTY_PLAN),
    (array(fixarray(0)), EMPTY_PLAN),
    (fixmap(0), "missing field `ops`"),
    (mapping((fixstr("ops"), fixarray(0)), (fixstr("ops"), fixarray(0))), "duplicate field `ops`"),
    (fixarray(0), "invalid length 0, expected struct Plan with 1 element"),
    (NIL, "invalid type: unit value, expected struct Plan"),
])
def test_unified_query_plan(plan, expected):
    given = params(("txn_id", fixstr("t1")), ("plan", plan))
    if isinstance(expected, str):
        assert error("TxnUnifiedQuery", given) == expected
    else:
        assert body("TxnUnifiedQuery", given) == canonical(
            "TxnUnifiedQuery", ("txn_id", fixstr("t1")), ("plan", expected))


# --- UQL parameters --------------------------------------------------------------------------

def uql(param_map: bytes | None = None) -> bytes:
    """`TxnUql` params with the given parameter map (None: the key left out)."""
    head = [("txn_id", fixstr("t1")), ("text", fixstr("q"))]
    return params(*head) if param_map is None else params(*head, ("params", param_map))


def uql_body(written_map: bytes) -> bytes:
    return canonical("TxnUql", ("txn_id", fixstr("t1")), ("text", fixstr("q")),
                     ("params", written_map))


def one(name: str | bytes, payload: bytes) -> bytes:
    """A UQL value as a one-entry map from the variant (name or encoded key) to its payload."""
    return mapping((fixstr(name) if isinstance(name, str) else name, payload))


NUM_3 = bytes.fromhex("81 a3 4e 75 6d cb 40 08 00 00 00 00 00 00")


@pytest.mark.parametrize(("entries", "written"), [
    ([], fixmap(0)),
    ([("k", one("Num", fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one("Num", f32(3.0)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one("Num", negfixint(-1)))], fixmap(1) + fixstr("k") + one("Num", f64(-1.0))),
    ([("k", one("Num", u64(2**64 - 1)))], fixmap(1) + fixstr("k") + one("Num", f64(2.0**64))),
    ([("k", one("Num", f64(float("inf"))))], fixmap(1) + fixstr("k") + one("Num", f64(float("inf")))),
    ([("k", one(fixint(1), fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one(u64(1), fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one(bin8("Num"), fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one("Str", bin8("x")))], fixmap(1) + fixstr("k") + one("Str", fixstr("x"))),
    ([("k", one("Str", str8("")))], fixmap(1) + fixstr("k") + one("Str", fixstr(""))),
    ([("k", one("Bool", TRUE))], fixmap(1) + fixstr("k") + one("Bool", TRUE)),
    ([("k", one(fixint(2), FALSE))], fixmap(1) + fixstr("k") + one("Bool", FALSE)),
    ([("k", one(fixint(3), array(fixint(1), f64(0.1), f64(1e300))))],
     fixmap(1) + fixstr("k") + one("Vector", singles(0x3F800000, 0x3DCCCCCD, 0x7F800000))),
    ([("k", one("Vector", fixarray(0)))], fixmap(1) + fixstr("k") + one("Vector", fixarray(0))),
    ([("b", one("Num", fixint(1))), ("a", one("Num", fixint(2)))],
     fixmap(2) + fixstr("a") + one("Num", f64(2.0)) + fixstr("b") + one("Num", f64(1.0))),
    ([("b", one("Bool", TRUE)), ("a", one("Bool", TRUE)), ("ab", one("Bool", TRUE))],
     fixmap(3) + fixstr("a") + one("Bool", TRUE) + fixstr("ab") + one("Bool", TRUE)
     + fixstr("b") + one("Bool", TRUE)),
    ([("k", one("Num", fixint(1))), ("k", one("Str", fixstr("x")))],
     fixmap(1) + fixstr("k") + one("Str", fixstr("x"))),
    ([("", one("Bool", FALSE)), (bin8("\u00e9"), one("Bool", TRUE))],
     fixmap(2) + fixstr("") + one("Bool", FALSE) + text("\u00e9") + one("Bool", TRUE)),
], ids=["empty", "num-int", "num-f32", "num-negative", "num-u64-max", "num-inf", "index-key",
        "index-key-u64", "bin-key", "str-bin", "str-empty", "bool", "bool-by-index", "vector",
        "vector-empty", "ordered", "prefix-order", "later-wins", "key-forms"])
def test_uql_parameters(entries, written):
    given = params(*entries) if entries else fixmap(0)
    assert body("TxnUql", uql(given)) == uql_body(written)


def test_uql_parameters_may_be_left_out():
    assert body("TxnUql", uql()) == uql_body(fixmap(0))
    assert body("TxnUql", uql()).endswith(b"\xa6params\x80")


def test_uql_list_of_literals():
    literals = array(one("Str", fixstr("x")), one("Num", fixint(2)), one("Bool", TRUE),
                     one(fixint(1), f32(0.5)), one(bin8("Str"), bin8("y")))
    written = array(one("Str", fixstr("x")), one("Num", f64(2.0)), one("Bool", TRUE),
                    one("Num", f64(0.5)), one("Str", fixstr("y")))
    assert body("TxnUql", uql(params(("k", one("List", literals))))) == \
        uql_body(fixmap(1) + fixstr("k") + one("List", written))
    assert body("TxnUql", uql(params(("k", one(fixint(4), fixarray(0)))))) == \
        uql_body(fixmap(1) + fixstr("k") + one("List", fixarray(0)))


def test_many_uql_parameters_take_the_16_bit_header():
    names = [f"p{i:02}" for i in range(20)]
    given = mapping(*((fixstr(n), one("Bool", TRUE)) for n in reversed(names)))
    written = b"\xde" + struct.pack(">H", 20) + b"".join(fixstr(n) + one("Bool", TRUE) for n in names)
    assert body("TxnUql", uql(given)) == uql_body(written)


@pytest.mark.parametrize(("value", "message"), [
    (fixstr("Num"), "invalid type: unit variant, expected newtype variant"),
    (fixstr("Str"), "invalid type: unit variant, expected newtype variant"),
    (fixstr("Nope"), "unknown variant `Nope`, expected one of `Str`, `Num`, `Bool`, `Vector`, `List`"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixstr("Num"), fixint(1)), (fixstr("Str"), fixstr("x"))),
     "invalid value: map, expected map with a single key"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (NIL, "invalid type: unit value, expected string or map"),
    (bin8("Num"), "invalid type: byte array, expected string or map"),
    (array(fixstr("Num"), fixint(1)), "invalid type: sequence, expected string or map"),
    (one(fixint(5), fixint(1)), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (one(fixstr("1"), fixint(1)),
     "unknown variant `1`, expected one of `Str`, `Num`, `Bool`, `Vector`, `List`"),
    (one(fixstr("num"), fixint(1)),
     "unknown variant `num`, expected one of `Str`, `Num`, `Bool`, `Vector`, `List`"),
    (one(bin8(b"N\xffm"), fixint(1)),
     "unknown variant `N\ufffdm`, expected one of `Str`, `Num`, `Bool`, `Vector`, `List`"),
    (one(u16(1), fixint(1)), "invalid type: integer `1`, expected variant identifier"),
    (one(NIL, fixint(1)), "invalid type: unit value, expected variant identifier"),
    (one("Bool", fixint(1)), "invalid type: integer `1`, expected a boolean"),
    (one("Bool", NIL), "invalid type: unit value, expected a boolean"),
    (one("Num", fixstr("1")), 'invalid type: string "1", expected f64'),
    (one("Num", NIL), "invalid type: unit value, expected f64"),
    (one("Str", fixint(1)), "invalid type: integer `1`, expected a string"),
    (one("Str", bin8(b"\xff")), "invalid value: byte array, expected a string"),
    (one("Vector", fixmap(0)), "invalid type: map, expected a sequence"),
    (one("Vector", array(fixint(1), TRUE)), "invalid type: boolean `true`, expected f32"),
    (one("List", NIL), "invalid type: unit value, expected a sequence"),
    (one("List", array(one("Vector", fixarray(0)))),
     "unknown variant `Vector`, expected one of `Str`, `Num`, `Bool`"),
    (one("List", array(one(fixint(3), fixint(1)))),
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (one("List", array(fixstr("Num"))), "invalid type: unit variant, expected newtype variant"),
    (one("List", array(fixmap(0))), "invalid value: map, expected map with a single key"),
    (one("List", array(fixint(1))), "invalid type: integer `1`, expected string or map"),
    (one("List", array(one("Bool", fixint(0)))), "invalid type: integer `0`, expected a boolean"),
])
def test_uql_value_refusals(value, message):
    assert error("TxnUql", uql(params(("k", value)))) == message


@pytest.mark.parametrize(("param_map", "message"), [
    (NIL, "invalid type: unit value, expected a map"),
    (fixarray(0), "invalid type: sequence, expected a map"),
    (fixstr("k"), 'invalid type: string "k", expected a map'),
    (mapping((fixint(1), one("Bool", TRUE))), "invalid type: integer `1`, expected a string"),
    (mapping((NIL, one("Bool", TRUE))), "invalid type: unit value, expected a string"),
    (mapping((bin8(b"\xff"), one("Bool", TRUE))), "invalid value: byte array, expected a string"),
    # The first failing entry ends the reading, also when a later one would replace it.
    (mapping((fixstr("k"), fixmap(0)), (fixstr("k"), one("Bool", TRUE))),
     "invalid value: map, expected map with a single key"),
])
def test_uql_parameter_map_refusals(param_map, message):
    assert error("TxnUql", uql(param_map)) == message


def test_uql_params_key_twice_is_a_duplicate():
    given = params(("txn_id", fixstr("t1")), ("text", fixstr("q")), ("params", fixmap(0)),
                   ("params", NIL))
    assert error("TxnUql", given) == "duplicate field `params`"
    assert error("TxnUql", params(("params", fixmap(0)))) == "missing field `txn_id`"


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=40)
singles_in = st.floats(width=32, allow_nan=False)
literal = st.one_of(st.builds(lambda s: {"Str": s}, texts),
                    st.builds(lambda x: {"Num": x}, st.floats(allow_nan=False)),
                    st.builds(lambda b: {"Bool": b}, st.booleans()))
uql_value = st.one_of(literal,
                      st.builds(lambda v: {"Vector": v}, st.lists(singles_in, max_size=6)),
                      st.builds(lambda v: {"List": v}, st.lists(literal, max_size=4)))
STRATEGY = {
    TEXT: texts,
    OPT_TEXT: st.none() | texts,
    BYTES: st.binary(max_size=64),
    FLOATS: st.lists(singles_in | st.integers(-2**53, 2**53), max_size=8),
    UQL_PARAMS: st.dictionaries(texts, uql_value, max_size=5),
    PLAN: st.sampled_from([{"ops": []}, [[]]]),
}


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, all_fields=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values)
    for field, kind, _ in op.fields:
        got, sent = written[field], values[field]
        if kind == FLOATS:
            assert got == [struct.unpack(">f", struct.pack(">f", float(x)))[0] for x in sent]
        elif kind == PLAN:
            assert got == {"ops": []}
        elif kind == UQL_PARAMS:
            assert list(got) == sorted(sent, key=lambda name: name.encode())
        else:
            assert got == sent
