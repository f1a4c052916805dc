"""Canonical bodies of the graph operations, read from hand-spelled request frames.

Every graph operation (node writes and reads, neighbourhoods and paths, edge writes and reads,
multi-graph union reads, graph lifecycle, maintenance sweeps, and the other domains' operations
that reuse the node-id record) reads its params map by the same rules and writes them back as
{"method": name, "params": {fields in declaration order}}. The tests below check, byte for
byte, the documented worked examples, the per-operation error texts, the key forms, the read
order, and every field kind with its accepted input forms and its refusals.

`OPERATIONS` and the encoders of canonical values are shared with test_graph_properties.py.
"""

from __future__ import annotations

import math
import re
import struct
from dataclasses import dataclass

import msgpack
import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE,
    METHOD_INDEX,
    NIL,
    TRUE,
    array,
    array16,
    array32,
    bin8,
    bin16,
    bin32,
    decode_error,
    f32,
    f64,
    fixarray,
    fixext1,
    fixint,
    fixmap,
    fixstr,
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
)
from request_frames import (
    field_list,
    method_expecting as expectation,
)

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
OPT_TEXT = "optional text"
BYTES = "byte payload"
TEXTS = "text list"
U32 = "u32"
U64 = "u64"
USIZE = "usize"
F64 = "f64"
BOOL = "boolean"
GRAPH_TYPE = "GraphType"
CURSOR = "page cursor"
PAIRS = "text-pair list"

OPTIONAL_KINDS = frozenset({OPT_TEXT, CURSOR})
GRAPH_TYPES = ("Agent", "Team", "Global", "Commons")


@dataclass(frozen=True)
class Operation:
    name: str
    index: int
    fields: tuple[tuple[str, str], ...]

    @property
    def names(self) -> tuple[str, ...]:
        return tuple(name for name, _ in self.fields)

    def kind(self, field: str) -> str:
        return dict(self.fields)[field]


NODE_ID = (("node_id", TEXT),)
NODE_IDS = (("node_ids", TEXTS),)
NODE_PROPERTIES = (("node_id", TEXT), ("properties_msgpack", BYTES))
ENDPOINTS = (("source_id", TEXT), ("target_id", TEXT))
UNION_NODE = (("graphs", TEXTS), ("node_id", TEXT))

_TABLE: tuple[tuple[str, int, tuple[tuple[str, str], ...]], ...] = (
    # node writes
    ("AddNode", 0, NODE_PROPERTIES),
    ("CreateNodeIfAbsent", 1, NODE_PROPERTIES),
    ("RemoveNode", 2, NODE_ID),
    ("CompareAndSetNodeFields", 7,
     (("node_id", TEXT), ("conditions_msgpack", BYTES), ("updates_msgpack", BYTES))),
    ("ClaimNext", 8, (("label", TEXT), ("updates_msgpack", BYTES))),
    ("BatchUpdate", 133, (("operations_msgpack", BYTES),)),
    ("MultiGraphBatchUpdate", 134, (("batches_msgpack", BYTES),)),
    ("TouchNodes", 138, NODE_IDS),
    ("FromMsgpack", 140, (("msgpack", BYTES),)),
    # node reads
    ("HasNode", 3, NODE_ID),
    ("GetNodesByLabel", 5, (("label", TEXT), ("after", OPT_TEXT), ("limit", USIZE))),
    ("GetNodeProperties", 6, NODE_ID),
    ("GetNodePropertiesBatch", 87, NODE_IDS),
    ("HasNodesBatch", 88, NODE_IDS),
    ("GetContextView", 132, (("agent_id", TEXT), ("max_tokens", U32))),
    ("GetSubgraph", 148, NODE_IDS),
    # other domains' operations whose params are the node-id record
    ("SummaryChildren", 76, NODE_ID),
    ("WorldTransform", 81, NODE_ID),
    ("SceneChildren", 82, NODE_ID),
    ("DegreeCentrality", 115, NODE_ID),
    ("GnostalStatus", 310, NODE_ID),
    ("ExplainEvidence", 316, NODE_ID),
    # neighbourhoods and paths
    ("InDegree", 102, NODE_ID),
    ("OutDegree", 103, NODE_ID),
    ("GetPredecessors", 104, NODE_ID),
    ("GetSuccessors", 105, NODE_ID),
    ("GetNeighbors", 106, NODE_ID),
    ("GetNeighborsBatch", 107, NODE_IDS),
    ("GetShortestPath", 113, ENDPOINTS),
    # edge writes
    ("AddEdge", 91, (("source_id", TEXT), ("target_id", TEXT), ("properties_msgpack", BYTES))),
    ("RemoveEdge", 92, ENDPOINTS),
    ("InvalidateEdge", 93,
     (("source_id", TEXT), ("target_id", TEXT), ("relationship", TEXT), ("invalid_at", U64),
      ("tx_now", U64))),
    ("SupersedeEdge", 94,
     (("source_id", TEXT), ("target_id", TEXT), ("properties_msgpack", BYTES),
      ("prior_source", TEXT), ("prior_target", TEXT), ("prior_relationship", TEXT),
      ("valid_at", U64), ("tx_now", U64))),
    # edge reads
    ("HasEdge", 95, ENDPOINTS),
    ("GetEdgesPage", 97, (("after", CURSOR), ("limit", USIZE))),
    ("GetEdgeProperties", 99, ENDPOINTS),
    ("GetEdgePropertiesBatch", 100, (("edges", PAIRS),)),
    # multi-graph union reads
    ("UnionGetNodeProperties", 108, UNION_NODE),
    ("UnionGetNodesByLabel", 109, (("graphs", TEXTS), ("label", TEXT), ("limit", USIZE))),
    ("UnionGetNeighbors", 110, UNION_NODE),
    # graph lifecycle
    ("DiffAgainst", 150, (("other_graph", TEXT),)),
    ("CompactNodesByType", 151, (("node_type", TEXT), ("threshold", USIZE))),
    ("CreateGraph", 161, (("graph_name", TEXT), ("graph_type", GRAPH_TYPE))),
    ("DeleteGraph", 162, (("graph_name", TEXT),)),
    # maintenance sweeps
    ("PruneByLifecycle", 131, (("max_age_secs", U64), ("min_score", F64))),
    ("EvictLRU", 136, (("max_nodes", USIZE),)),
    ("DecaySweep", 137, (("half_life_secs", F64), ("floor", F64), ("prune", BOOL))),
)

OPERATIONS: dict[str, Operation] = {name: Operation(name, index, fields)
                                    for name, index, fields in _TABLE}
OPERATION_NAMES = tuple(OPERATIONS)


# --- canonical values and bodies -------------------------------------------------------------

def pack(value) -> bytes:
    return msgpack.packb(value, use_bin_type=True)


def canonical_value(kind: str, value) -> bytes:
    """The canonical bytes of one field value (None: an absent optional value)."""
    if value is None:
        assert kind in OPTIONAL_KINDS, kind
        return NIL
    if kind == F64:
        return f64(float(value))
    if kind == CURSOR:
        return pack(list(value))
    if kind == PAIRS:
        return pack([list(pair) for pair in value])
    if kind == BYTES:
        return pack(bytes(value))
    return pack(value)


def params_record(operation: Operation, encoded: dict[str, bytes]) -> bytes:
    """The canonical "params" entry from each field's canonical value bytes."""
    out = fixstr("params") + fixmap(len(operation.fields))
    for field, _ in operation.fields:
        out += fixstr(field) + encoded[field]
    return out


def method_body(name: str, params: bytes) -> bytes:
    return fixmap(2) + fixstr("method") + text(name) + params


def canonical_body(name: str, values: dict) -> bytes:
    """The canonical body of operation `name` whose fields hold `values` (Python values)."""
    operation = OPERATIONS[name]
    encoded = {field: canonical_value(kind, values.get(field))
               for field, kind in operation.fields}
    return method_body(name, params_record(operation, encoded))


def sample_values(name: str) -> dict:
    """A record of operation `name` whose values differ from field to field."""
    values = {}
    for position, (field, kind) in enumerate(OPERATIONS[name].fields):
        values[field] = {
            TEXT: f"{field}~{position}",
            OPT_TEXT: f"after~{position}",
            BYTES: bytes([0x80 + position, 0xFF, position]) + field.encode(),
            TEXTS: [f"{field}.a", "", f"{field}.a", "z"],
            U32: 70_000 + position,
            U64: 2**40 + position,
            USIZE: 300 + position,
            F64: -2.5 - position,
            BOOL: True,
            GRAPH_TYPE: GRAPH_TYPES[2],
            CURSOR: ("s", "t", 2**32 - 1),
            PAIRS: [("a", "b"), ("", "c"), ("a", "b")],
        }[kind]
    return values


def canonical_entries(name: str, values: dict | None = None) -> list[tuple[bytes, bytes]]:
    """The params entries of a record, in declaration order, keyed by field name as fixstr."""
    operation = OPERATIONS[name]
    values = sample_values(name) if values is None else values
    return [(fixstr(field), canonical_value(kind, values[field]))
            for field, kind in operation.fields]


# --- frames ----------------------------------------------------------------------------------

def frame_of(name: str, params: bytes) -> bytes:
    return request(text(name), ("params", params))


def canonicalize(name: str, params: bytes) -> bytes:
    return _canonical_request_body(frame_of(name, params))


def refusal(name: str, params: bytes) -> str:
    return decode_error(frame_of(name, params))


def with_field(name: str, field: str, encoded: bytes) -> bytes:
    """The sample record's params map with `field`'s value replaced by the `encoded` bytes."""
    values = sample_values(name)
    entries = [(key, encoded if key == fixstr(field) else value)
               for key, value in canonical_entries(name, values)]
    return mapping(*entries)


def sample_body_with(name: str, field: str, canonical: bytes) -> bytes:
    operation = OPERATIONS[name]
    values = sample_values(name)
    encoded = {f: canonical_value(kind, values[f]) for f, kind in operation.fields}
    encoded[field] = canonical
    return method_body(name, params_record(operation, encoded))


def spelled(notation: str) -> bytes:
    """Bytes written as in the documents: hexadecimal bytes and "quoted" ASCII text."""
    out = bytearray()
    for token in re.findall(r'"[^"]*"|\S+', notation):
        out += token[1:-1].encode() if token.startswith('"') else bytes.fromhex(token)
    return bytes(out)


def fixmap_of(*pairs: tuple[bytes, bytes]) -> bytes:
    return mapping(*pairs, header=fixmap)


# --- worked examples -------------------------------------------------------------------------

WORKED_EXAMPLES = [
    pytest.param(
        "AddNode",
        mapping((fixstr("node_id"), fixstr("ab")), (fixstr("properties_msgpack"), bin8(b"\x80"))),
        spelled("a6 70 61 72 61 6d 73 82 a7 6e 6f 64 65 5f 69 64 a2 61 62 b2 70 72 6f 70 65 72 74"
                " 69 65 73 5f 6d 73 67 70 61 63 6b c4 01 80"),
        id="AddNode-names",
    ),
    pytest.param(
        "AddNode",
        mapping((fixint(1), array(u8(128))), (fixint(0), bin8("ab"))),
        spelled("a6 70 61 72 61 6d 73 82 a7 6e 6f 64 65 5f 69 64 a2 61 62 b2 70 72 6f 70 65 72 74"
                " 69 65 73 5f 6d 73 67 70 61 63 6b c4 01 80"),
        id="AddNode-indexes-payload-first-as-integers-id-as-bin",
    ),
    pytest.param(
        "HasNode", mapping((fixstr("node_id"), fixstr("a"))),
        spelled('a6 "params" 81 a7 "node_id" a1 "a"'), id="HasNode",
    ),
    pytest.param(
        "HasNode", mapping((bin8("node_id"), bin8("a"))),
        spelled('a6 "params" 81 a7 "node_id" a1 "a"'), id="HasNode-key-and-id-as-bin",
    ),
    pytest.param(
        "HasNode", mapping((fixint(0), fixstr("a"))),
        spelled('a6 "params" 81 a7 "node_id" a1 "a"'), id="HasNode-index-key",
    ),
    pytest.param(
        "GetNodesByLabel", mapping((fixstr("label"), fixstr("Person")), (fixstr("limit"), fixint(50))),
        spelled('a6 "params" 83 a5 "label" a6 "Person" a5 "after" c0 a5 "limit" 32'),
        id="GetNodesByLabel-without-after",
    ),
    pytest.param(
        "GetNodesByLabel",
        mapping((fixstr("limit"), fixint(50)), (fixstr("after"), NIL), (fixstr("label"), fixstr("Person"))),
        spelled('a6 "params" 83 a5 "label" a6 "Person" a5 "after" c0 a5 "limit" 32'),
        id="GetNodesByLabel-after-nil",
    ),
    pytest.param(
        "GetNodesByLabel",
        mapping((fixstr("label"), fixstr("Person")), (fixstr("after"), fixstr("")), (fixstr("limit"), fixint(50))),
        spelled('a6 "params" 83 a5 "label" a6 "Person" a5 "after" a0 a5 "limit" 32'),
        id="GetNodesByLabel-after-empty",
    ),
    pytest.param(
        "GetNodesByLabel",
        mapping((fixstr("label"), fixstr("L")), (fixstr("limit"), i64(300))),
        spelled('a6 "params" 83 a5 "label" a1 "L" a5 "after" c0 a5 "limit" cd 01 2c'),
        id="GetNodesByLabel-limit-300-as-int64",
    ),
    pytest.param(
        "GetContextView", mapping((fixstr("agent_id"), fixstr("a")), (fixstr("max_tokens"), u16(4096))),
        spelled('a6 "params" 82 a8 "agent_id" a1 "a" aa "max_tokens" cd 10 00'),
        id="GetContextView",
    ),
    pytest.param(
        "GetContextView",
        mapping((fixstr("max_tokens"), u64(4_294_967_295)), (fixstr("agent_id"), fixstr("a"))),
        spelled('a6 "params" 82 a8 "agent_id" a1 "a" aa "max_tokens" ce ff ff ff ff'),
        id="GetContextView-max-tokens-u32-max",
    ),
    pytest.param(
        "HasNodesBatch", mapping((fixstr("node_ids"), array(fixstr("a"), fixstr("b")))),
        spelled('a6 "params" 81 a8 "node_ids" 92 a1 "a" a1 "b"'), id="HasNodesBatch",
    ),
    pytest.param(
        "InDegree", mapping((fixstr("node_id"), fixstr("a"))),
        spelled('a6 "params" 81 a7 "node_id" a1 "a"'), id="InDegree",
    ),
    pytest.param(
        "OutDegree", mapping((fixstr("node_id"), fixstr("a"))),
        spelled('a6 "params" 81 a7 "node_id" a1 "a"'), id="OutDegree",
    ),
    pytest.param(
        "GetNeighborsBatch", mapping((fixstr("node_ids"), array(fixstr("a"), fixstr("b"), fixstr("a")))),
        spelled('a6 "params" 81 a8 "node_ids" 93 a1 "a" a1 "b" a1 "a"'),
        id="GetNeighborsBatch-repeated-id-kept",
    ),
    pytest.param(
        "GetNeighborsBatch", mapping((fixstr("node_ids"), fixarray(0))),
        spelled('a6 "params" 81 a8 "node_ids" 90'), id="GetNeighborsBatch-empty",
    ),
    pytest.param(
        "GetShortestPath",
        mapping((fixstr("target_id"), fixstr("b")), (fixstr("source_id"), fixstr("a"))),
        spelled('a6 "params" 82 a9 "source_id" a1 "a" a9 "target_id" a1 "b"'),
        id="GetShortestPath-target-first",
    ),
    pytest.param(
        "GetEdgeProperties",
        mapping((fixstr("target_id"), fixstr("b")), (fixstr("source_id"), fixstr("a"))),
        spelled('a6 "params" 82 a9 "source_id" a1 "a" a9 "target_id" a1 "b"'),
        id="GetEdgeProperties-target-first",
    ),
    pytest.param(
        "AddEdge",
        mapping((fixint(0), fixstr("a")), (fixint(1), fixstr("b")), (fixint(2), bin8(b"\x80"))),
        spelled('a6 "params" 83 a9 "source_id" a1 "a" a9 "target_id" a1 "b"'
                ' b2 "properties_msgpack" c4 01 80'),
        id="AddEdge-index-keys",
    ),
    pytest.param(
        "AddEdge",
        mapping((fixstr("source_id"), fixstr("")), (fixstr("target_id"), fixstr("")),
                (fixstr("properties_msgpack"), bin8(b""))),
        spelled('a6 "params" 83 a9 "source_id" a0 a9 "target_id" a0 b2 "properties_msgpack" c4 00'),
        id="AddEdge-all-empty",
    ),
    pytest.param(
        "InvalidateEdge",
        mapping((fixstr("source_id"), fixstr("a")), (fixstr("target_id"), fixstr("b")),
                (fixstr("relationship"), fixstr("r")), (fixstr("invalid_at"), fixint(5)),
                (fixstr("tx_now"), u64(300))),
        spelled("a6 70 61 72 61 6d 73 85 a9 73 6f 75 72 63 65 5f 69 64 a1 61 a9 74 61 72 67 65 74"
                " 5f 69 64 a1 62 ac 72 65 6c 61 74 69 6f 6e 73 68 69 70 a1 72 aa 69 6e 76 61 6c 69"
                " 64 5f 61 74 05 a6 74 78 5f 6e 6f 77 cd 01 2c"),
        id="InvalidateEdge",
    ),
    pytest.param(
        "InvalidateEdge",
        mapping((fixint(4), i64(300)), (fixint(3), i8(5)), (fixint(2), bin8("r")),
                (fixint(1), bin8("b")), (fixint(0), str8("a"))),
        spelled("a6 70 61 72 61 6d 73 85 a9 73 6f 75 72 63 65 5f 69 64 a1 61 a9 74 61 72 67 65 74"
                " 5f 69 64 a1 62 ac 72 65 6c 61 74 69 6f 6e 73 68 69 70 a1 72 aa 69 6e 76 61 6c 69"
                " 64 5f 61 74 05 a6 74 78 5f 6e 6f 77 cd 01 2c"),
        id="InvalidateEdge-reversed-indexes-signed-integers",
    ),
    pytest.param(
        "InvalidateEdge",
        mapping((fixstr("source_id"), fixstr("a")), (fixstr("target_id"), fixstr("b")),
                (fixstr("relationship"), fixstr("r")), (fixstr("invalid_at"), fixint(5)),
                (fixstr("tx_now"), fixint(0))),
        spelled('a6 "params" 85 a9 "source_id" a1 "a" a9 "target_id" a1 "b" ac "relationship" a1 "r"'
                ' aa "invalid_at" 05 a6 "tx_now" 00'),
        id="InvalidateEdge-tx-now-zero",
    ),
    pytest.param(
        "GetEdgesPage",
        mapping((fixstr("after"), array(fixstr("a"), fixstr("b"), fixint(7))), (fixstr("limit"), fixint(100))),
        spelled("a6 70 61 72 61 6d 73 82 a5 61 66 74 65 72 93 a1 61 a1 62 07 a5 6c 69 6d 69 74 64"),
        id="GetEdgesPage",
    ),
    pytest.param(
        "GetEdgesPage", mapping((fixstr("limit"), fixint(10))),
        spelled('a6 "params" 82 a5 "after" c0 a5 "limit" 0a'), id="GetEdgesPage-only-limit",
    ),
    pytest.param(
        "GetEdgesPage", mapping((fixstr("after"), NIL), (fixstr("limit"), fixint(0))),
        spelled('a6 "params" 82 a5 "after" c0 a5 "limit" 00'), id="GetEdgesPage-after-nil-limit-0",
    ),
    pytest.param(
        "GetEdgePropertiesBatch", mapping((fixstr("edges"), fixarray(0))),
        spelled('a6 "params" 81 a5 "edges" 90'), id="GetEdgePropertiesBatch-empty",
    ),
    pytest.param(
        "GetEdgePropertiesBatch", mapping((fixstr("edges"), array(array(fixstr("a"), fixstr("b"))))),
        spelled('a6 "params" 81 a5 "edges" 91 92 a1 "a" a1 "b"'), id="GetEdgePropertiesBatch-one-pair",
    ),
    pytest.param(
        "UnionGetNeighbors",
        mapping((fixstr("graphs"), array(fixstr("a"), fixstr("b"))), (fixstr("node_id"), fixstr("n"))),
        spelled("a6 70 61 72 61 6d 73 82 a6 67 72 61 70 68 73 92 a1 61 a1 62 a7 6e 6f 64 65 5f 69 64"
                " a1 6e"),
        id="UnionGetNeighbors",
    ),
    pytest.param(
        "UnionGetNodeProperties",
        mapping((fixstr("graphs"), array(fixstr("a"), fixstr("b"))), (fixstr("node_id"), fixstr("n"))),
        spelled("a6 70 61 72 61 6d 73 82 a6 67 72 61 70 68 73 92 a1 61 a1 62 a7 6e 6f 64 65 5f 69 64"
                " a1 6e"),
        id="UnionGetNodeProperties",
    ),
    pytest.param(
        "UnionGetNodeProperties", mapping((fixint(0), array(fixstr("g"))), (fixint(1), fixstr("n"))),
        spelled('a6 "params" 82 a6 "graphs" 91 a1 "g" a7 "node_id" a1 "n"'),
        id="UnionGetNodeProperties-index-keys",
    ),
    pytest.param(
        "UnionGetNodesByLabel",
        mapping((fixstr("graphs"), fixarray(0)), (fixstr("label"), fixstr("L")), (fixstr("limit"), fixint(0))),
        spelled('a6 "params" 83 a6 "graphs" 90 a5 "label" a1 "L" a5 "limit" 00'),
        id="UnionGetNodesByLabel-no-graphs-limit-0",
    ),
    pytest.param(
        "UnionGetNodesByLabel",
        mapping((fixstr("graphs"), array(fixstr("g"), fixstr("g"))), (fixstr("label"), fixstr("L")),
                (fixstr("limit"), u64(1000))),
        spelled('a6 "params" 83 a6 "graphs" 92 a1 "g" a1 "g" a5 "label" a1 "L" a5 "limit" cd 03 e8'),
        id="UnionGetNodesByLabel-repeated-graph-limit-1000",
    ),
    pytest.param(
        "CreateGraph",
        mapping((fixstr("graph_name"), fixstr("g1")), (fixstr("graph_type"), fixstr("Team"))),
        spelled("a6 70 61 72 61 6d 73 82 aa 67 72 61 70 68 5f 6e 61 6d 65 a2 67 31 aa 67 72 61 70 68"
                " 5f 74 79 70 65 a4 54 65 61 6d"),
        id="CreateGraph",
    ),
    pytest.param(
        "CreateGraph", mapping((fixint(1), mapping((fixint(0), NIL))), (fixint(0), fixstr("g1"))),
        spelled('a6 "params" 82 aa "graph_name" a2 "g1" aa "graph_type" a5 "Agent"'),
        id="CreateGraph-indexes-and-variant-index",
    ),
    pytest.param(
        "CompactNodesByType",
        mapping((fixstr("node_type"), fixstr("T")), (fixstr("threshold"), u64(300))),
        spelled('a6 "params" 82 a9 "node_type" a1 "T" a9 "threshold" cd 01 2c'),
        id="CompactNodesByType-threshold-300-as-u64",
    ),
    pytest.param(
        "DiffAgainst", mapping((fixstr("other_graph"), fixstr("g2"))),
        spelled('a6 "params" 81 ab "other_graph" a2 "g2"'), id="DiffAgainst",
    ),
    pytest.param(
        "DeleteGraph", mapping((fixstr("graph_name"), fixstr(""))),
        spelled('a6 "params" 81 aa "graph_name" a0'), id="DeleteGraph-empty-name",
    ),
    pytest.param(
        "EvictLRU", mapping((fixstr("max_nodes"), u16(1000))),
        spelled("a6 70 61 72 61 6d 73 81 a9 6d 61 78 5f 6e 6f 64 65 73 cd 03 e8"), id="EvictLRU",
    ),
    pytest.param(
        "DecaySweep",
        mapping((fixstr("half_life_secs"), u16(3600)), (fixstr("floor"), f64(0.0)), (fixstr("prune"), FALSE)),
        spelled('a6 "params" 83 ae "half_life_secs" cb 40 ac 20 00 00 00 00 00'
                ' a5 "floor" cb 00 00 00 00 00 00 00 00 a5 "prune" c2'),
        id="DecaySweep-half-life-as-integer",
    ),
    pytest.param(
        "PruneByLifecycle",
        mapping((fixstr("min_score"), f64(-1.0)), (fixstr("max_age_secs"), fixint(0))),
        spelled('a6 "params" 82 ac "max_age_secs" 00 a9 "min_score" cb bf f0 00 00 00 00 00 00'),
        id="PruneByLifecycle-negative-score",
    ),
]


@pytest.mark.parametrize(("name", "params", "expected_params"), WORKED_EXAMPLES)
def test_worked_examples(name, params, expected_params):
    assert canonicalize(name, params) == method_body(name, expected_params)


@pytest.mark.parametrize(("body", "name", "params"), [
    pytest.param(spelled('82 a6 "method" a7 "HasNode" a6 "params" 81 a7 "node_id" a1 "a"'),
                 "HasNode", mapping((fixstr("node_id"), fixstr("a"))), id="HasNode"),
    pytest.param(spelled('82 a6 "method" af "GetNodesByLabel" a6 "params" 83 a5 "label" a6 "Person"'
                         ' a5 "after" c0 a5 "limit" 32'),
                 "GetNodesByLabel",
                 mapping((fixstr("label"), fixstr("Person")), (fixstr("limit"), fixint(50))),
                 id="GetNodesByLabel"),
    pytest.param(spelled('82 a6 "method" ae "GetContextView" a6 "params" 82 a8 "agent_id" a1 "a"'
                         ' aa "max_tokens" cd 10 00'),
                 "GetContextView",
                 mapping((fixstr("agent_id"), fixstr("a")), (fixstr("max_tokens"), u16(4096))),
                 id="GetContextView"),
    pytest.param(spelled('82 a6 "method" ad "HasNodesBatch" a6 "params" 81 a8 "node_ids" 92 a1 "a"'
                         ' a1 "b"'),
                 "HasNodesBatch", mapping((fixstr("node_ids"), array(fixstr("a"), fixstr("b")))),
                 id="HasNodesBatch"),
    pytest.param(spelled('82 a6 "method" a8 "InDegree" a6 "params" 81 a7 "node_id" a1 "a"'),
                 "InDegree", mapping((fixstr("node_id"), fixstr("a"))), id="InDegree"),
    pytest.param(spelled('82 a6 "method" a9 "OutDegree" a6 "params" 81 a7 "node_id" a1 "a"'),
                 "OutDegree", mapping((fixstr("node_id"), fixstr("a"))), id="OutDegree"),
    pytest.param(spelled('82 a6 "method" af "GetShortestPath" a6 "params" 82 a9 "source_id" a1 "a"'
                         ' a9 "target_id" a1 "b"'),
                 "GetShortestPath",
                 mapping((fixstr("target_id"), fixstr("b")), (fixstr("source_id"), fixstr("a"))),
                 id="GetShortestPath"),
])
def test_complete_bodies_as_documented(body, name, params):
    assert canonicalize(name, params) == body


# --- every operation: canonical body, key forms, order, method tag ---------------------------

KEY_FORMS = {
    "fixstr": lambda field, index: fixstr(field),
    "str8": lambda field, index: str8(field),
    "str16": lambda field, index: str16(field),
    "bin8": lambda field, index: bin8(field),
    "bin32": lambda field, index: bin32(field),
    "fixint": lambda field, index: fixint(index),
    "uint8": lambda field, index: u8(index),
    "uint64": lambda field, index: u64(index),
}


def keyed_entries(name: str, form, order=None) -> list[tuple[bytes, bytes]]:
    operation = OPERATIONS[name]
    values = sample_values(name)
    entries = [(form(field, index), canonical_value(kind, values[field]))
               for index, (field, kind) in enumerate(operation.fields)]
    return entries if order is None else [entries[i] for i in order]


@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_sample_record_is_written_in_declaration_order(name):
    params = mapping(*canonical_entries(name))
    assert canonicalize(name, params) == canonical_body(name, sample_values(name))


@pytest.mark.parametrize("form", KEY_FORMS)
@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_every_key_form_in_reverse_order_gives_the_same_body(name, form):
    count = len(OPERATIONS[name].fields)
    params = mapping(*keyed_entries(name, KEY_FORMS[form], order=range(count - 1, -1, -1)))
    assert canonicalize(name, params) == canonical_body(name, sample_values(name))


@pytest.mark.parametrize("name", [n for n in OPERATION_NAMES if len(OPERATIONS[n].fields) > 1])
def test_mixed_key_forms_and_rotated_order_give_the_same_body(name):
    forms = list(KEY_FORMS.values())
    operation = OPERATIONS[name]
    values = sample_values(name)
    entries = [(forms[(index * 3 + 1) % len(forms)](field, index), canonical_value(kind, values[field]))
               for index, (field, kind) in enumerate(operation.fields)]
    rotated = entries[1:] + entries[:1]
    for header in (fixmap, map16, map32):
        params = mapping(*rotated, header=header)
        assert canonicalize(name, params) == canonical_body(name, values)


@pytest.mark.parametrize("tag", ["index-uint8", "index-uint64", "bin-name-key", "name-key", "str8"])
@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_method_tag_forms_read_the_same_operation(name, tag):
    """The tag by name, or as the key of a one-entry map: the name, the name as bin, the index."""
    index = OPERATIONS[name].index
    assert METHOD_INDEX[name] == index
    method = {"index-uint8": lambda: fixmap_of((u8(index) if index < 256 else u64(index), NIL)),
              "index-uint64": lambda: fixmap_of((u64(index), fixmap(0))),
              "bin-name-key": lambda: fixmap_of((bin8(name), NIL)),
              "name-key": lambda: fixmap_of((text(name), fixmap(0))),
              "str8": lambda: str8(name)}[tag]()
    frame = request(method, ("params", mapping(*canonical_entries(name))))
    assert _canonical_request_body(frame) == canonical_body(name, sample_values(name))


@pytest.mark.parametrize("layout", ["params-first", "bin-keys", "envelope-last", "agent-id-text"])
def test_frame_layout_does_not_change_the_body(layout):
    name = "SupersedeEdge"
    params = mapping(*canonical_entries(name))
    method = fixstr(name)
    envelope = [(fixstr("id"), u64(7)), (fixstr("graph"), fixstr("g")),
                (fixstr("auth_token"), fixstr("t")), (fixstr("agent_id"), NIL)]
    operation = [(fixstr("method"), method), (fixstr("params"), params)]
    if layout == "params-first":
        entries = envelope + operation[::-1]
    elif layout == "bin-keys":
        entries = envelope + [(bin8("method"), method), (bin8("params"), params)]
    elif layout == "envelope-last":
        entries = operation + envelope
    else:
        entries = envelope[:3] + [(fixstr("agent_id"), fixstr("agent"))] + operation
    assert _canonical_request_body(mapping(*entries)) == canonical_body(name, sample_values(name))


# --- every operation: its own error texts ----------------------------------------------------

NOT_A_MAP = {
    "nil": (NIL, "unit value"),
    "true": (TRUE, "boolean `true`"),
    "integer": (fixint(3), "integer `3`"),
    "negative": (negfixint(-2), "integer `-2`"),
    "float": (f64(0.5), "floating point `0.5`"),
    "str": (fixstr("x"), 'string "x"'),
    "bin": (bin8(b"x"), "byte array"),
    "empty-array": (fixarray(0), "sequence"),
    "ext": (fixext1(1), "newtype struct"),
}


@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_params_as_array_of_field_values_is_refused(name):
    """No positional form: the array-mode layout of the record is not a params value."""
    values = [value for _, value in canonical_entries(name)]
    assert refusal(name, array(*values)) == f"invalid type: sequence, expected {expectation(name)}"


@pytest.mark.parametrize("kind", NOT_A_MAP)
@pytest.mark.parametrize("name", ["AddNode", "GetShortestPath", "CreateGraph", "DecaySweep",
                                  "GetEdgesPage", "ExplainEvidence"])
def test_params_of_a_kind_other_than_map_are_refused(name, kind):
    value, found = NOT_A_MAP[kind]
    assert refusal(name, value) == f"invalid type: {found}, expected {expectation(name)}"


@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_unknown_name_lists_the_fields(name):
    operation = OPERATIONS[name]
    entries = canonical_entries(name) + [(fixstr("extra"), fixint(1))]
    assert refusal(name, mapping(*entries)) == \
        f"unknown field `extra`, expected {field_list(operation.names)}"


@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_index_past_the_last_field_is_refused(name):
    count = len(OPERATIONS[name].fields)
    entries = canonical_entries(name)[:1] + [(fixint(count), fixint(1))]
    assert refusal(name, mapping(*entries)) == \
        f"invalid value: integer `{count}`, expected field index 0 <= i < {count}"


@pytest.mark.parametrize("name", OPERATION_NAMES)
def test_empty_params_report_the_first_required_field(name):
    first = next(field for field, kind in OPERATIONS[name].fields if kind not in OPTIONAL_KINDS)
    assert refusal(name, fixmap(0)) == f"missing field `{first}`"


FIELDS = [(name, field) for name in OPERATION_NAMES for field, _ in OPERATIONS[name].fields]


@pytest.mark.parametrize(("name", "field"), FIELDS)
def test_each_field_left_out(name, field):
    """A required field left out is reported; an optional one is written as nil."""
    operation = OPERATIONS[name]
    entries = [entry for entry in canonical_entries(name) if entry[0] != fixstr(field)]
    params = mapping(*entries[::-1])
    if operation.kind(field) in OPTIONAL_KINDS:
        values = dict(sample_values(name), **{field: None})
        assert canonicalize(name, params) == canonical_body(name, values)
    else:
        assert refusal(name, params) == f"missing field `{field}`"


@pytest.mark.parametrize(("name", "field"), FIELDS)
def test_each_field_given_twice(name, field):
    """The second occurrence is refused before its value, here one no kind takes, is read."""
    index = OPERATIONS[name].names.index(field)
    entries = canonical_entries(name)
    for second_key in (fixstr(field), bin8(field), fixint(index), u64(index)):
        params = mapping(*entries[: index + 1], (second_key, fixext1(1)), *entries[index + 1:])
        assert refusal(name, params) == f"duplicate field `{field}`"


@pytest.mark.parametrize(("name", "message"), [
    ("AddNode", "unknown field `Node_id`, expected `node_id` or `properties_msgpack`"),
    ("CompareAndSetNodeFields",
     "unknown field `Node_id`, expected one of `node_id`, `conditions_msgpack`, `updates_msgpack`"),
    ("TouchNodes", "unknown field `Node_id`, expected `node_ids`"),
    ("HasNode", "unknown field `Node_id`, expected `node_id`"),
    ("GetContextView", "unknown field `Node_id`, expected `agent_id` or `max_tokens`"),
    ("GetNodesByLabel", "unknown field `Node_id`, expected one of `label`, `after`, `limit`"),
    ("GetShortestPath", "unknown field `Node_id`, expected `source_id` or `target_id`"),
    ("AddEdge",
     "unknown field `Node_id`, expected one of `source_id`, `target_id`, `properties_msgpack`"),
    ("SupersedeEdge",
     "unknown field `Node_id`, expected one of `source_id`, `target_id`, `properties_msgpack`,"
     " `prior_source`, `prior_target`, `prior_relationship`, `valid_at`, `tx_now`"),
    ("UnionGetNodesByLabel", "unknown field `Node_id`, expected one of `graphs`, `label`, `limit`"),
    ("DecaySweep", "unknown field `Node_id`, expected one of `half_life_secs`, `floor`, `prune`"),
    ("EvictLRU", "unknown field `Node_id`, expected `max_nodes`"),
])
def test_unknown_field_texts_as_documented(name, message):
    assert refusal(name, fixmap_of((fixstr("Node_id"), fixstr("a")))) == message


@pytest.mark.parametrize(("name", "key", "message"), [
    ("GetNeighbors", "depth", "unknown field `depth`, expected `node_id`"),
    ("GetShortestPath", "max_hops", "unknown field `max_hops`, expected `source_id` or `target_id`"),
    ("HasEdge", "relationship", "unknown field `relationship`, expected `source_id` or `target_id`"),
    ("AddEdge", "relationship",
     "unknown field `relationship`, expected one of `source_id`, `target_id`, `properties_msgpack`"),
    ("SupersedeEdge", "relationship",
     "unknown field `relationship`, expected one of `source_id`, `target_id`, `properties_msgpack`,"
     " `prior_source`, `prior_target`, `prior_relationship`, `valid_at`, `tx_now`"),
    ("UnionGetNodesByLabel", "after", "unknown field `after`, expected one of `graphs`, `label`, `limit`"),
    ("DiffAgainst", "version_expectation", "unknown field `version_expectation`, expected `other_graph`"),
    ("GetContextView", "node_id", "unknown field `node_id`, expected `agent_id` or `max_tokens`"),
    ("EvictLRU", "x", "unknown field `x`, expected `max_nodes`"),
    ("HasNode", "nodeId", "unknown field `nodeId`, expected `node_id`"),
    ("HasNode", "node_ids", "unknown field `node_ids`, expected `node_id`"),
    ("TouchNodes", "node_id", "unknown field `node_id`, expected `node_ids`"),
])
def test_documented_extra_keys_after_valid_fields(name, key, message):
    entries = canonical_entries(name) + [(fixstr(key), fixint(1))]
    assert refusal(name, mapping(*entries)) == message


@pytest.mark.parametrize(("params", "message"), [
    pytest.param(fixmap_of((fixstr("properties_msgpack"), bin8(b""))), "missing field `node_id`",
                 id="AddNode-only-payload"),
    pytest.param(fixmap_of((fixstr("node_id"), fixstr("n"))), "missing field `properties_msgpack`",
                 id="AddNode-only-id"),
])
def test_add_node_missing_fields(params, message):
    assert refusal("AddNode", params) == message


@pytest.mark.parametrize(("name", "present", "missing"), [
    ("GetNodesByLabel", {"after": fixstr("x")}, "label"),
    ("GetNodesByLabel", {"label": fixstr("x"), "after": NIL}, "limit"),
    ("GetContextView", {}, "agent_id"),
    ("GetShortestPath", {"target_id": fixstr("b")}, "source_id"),
    ("InvalidateEdge", {"source_id": fixstr("a"), "target_id": fixstr("b"), "invalid_at": fixint(1)},
     "relationship"),
    ("InvalidateEdge", {"source_id": fixstr("a"), "target_id": fixstr("b"), "relationship": fixstr("r"),
                        "invalid_at": fixint(1)}, "tx_now"),
    ("GetEdgesPage", {"after": NIL}, "limit"),
    ("GetEdgePropertiesBatch", {}, "edges"),
    ("UnionGetNodesByLabel", {"graphs": fixarray(0)}, "label"),
    ("UnionGetNodesByLabel", {"graphs": fixarray(0), "label": fixstr("L")}, "limit"),
    ("CreateGraph", {}, "graph_name"),
    ("CreateGraph", {"graph_name": fixstr("g")}, "graph_type"),
    ("CompactNodesByType", {"threshold": fixint(1)}, "node_type"),
    ("PruneByLifecycle", {"min_score": f64(1.0)}, "max_age_secs"),
    ("DecaySweep", {"prune": TRUE}, "half_life_secs"),
    ("DecaySweep", {"prune": TRUE, "half_life_secs": f64(1.0)}, "floor"),
    ("EvictLRU", {}, "max_nodes"),
])
def test_missing_field_is_the_first_absent_in_declaration_order(name, present, missing):
    params = mapping(*[(fixstr(key), value) for key, value in present.items()])
    assert refusal(name, params) == f"missing field `{missing}`"


@pytest.mark.parametrize(("name", "field", "first", "second"), [
    ("HasNode", "node_id", fixstr("a"), fixstr("a")),
    ("GetNodesByLabel", "after", NIL, fixstr("x")),
    ("GetNodesByLabel", "after", NIL, NIL),
    ("GetEdgesPage", "after", NIL, array(fixstr("a"), fixstr("b"), fixint(1))),
    ("SupersedeEdge", "prior_relationship", fixstr("r"), fixstr("r")),
    ("UnionGetNodeProperties", "graphs", array(fixstr("g")), array(fixstr("g"))),
    ("DeleteGraph", "graph_name", fixstr("g"), fixstr("g")),
    ("EvictLRU", "max_nodes", fixint(5), fixint(5)),
])
def test_duplicate_field_even_with_equal_or_nil_values(name, field, first, second):
    params = mapping((fixstr(field), first), (fixstr(field), second))
    assert refusal(name, params) == f"duplicate field `{field}`"


# --- key forms -------------------------------------------------------------------------------

@pytest.mark.parametrize(("key", "found"), [
    pytest.param(u16(0), "integer `0`", id="uint16"),
    pytest.param(u32(0), "integer `0`", id="uint32"),
    pytest.param(i8(0), "integer `0`", id="int8"),
    pytest.param(i16(0), "integer `0`", id="int16"),
    pytest.param(i32(0), "integer `0`", id="int32"),
    pytest.param(i64(0), "integer `0`", id="int64"),
    pytest.param(u16(1), "integer `1`", id="uint16-1"),
    pytest.param(negfixint(-1), "integer `-1`", id="negative-fixint"),
    pytest.param(NIL, "unit value", id="nil"),
    pytest.param(TRUE, "boolean `true`", id="true"),
    pytest.param(FALSE, "boolean `false`", id="false"),
    pytest.param(f64(0.0), "floating point `0.0`", id="float64"),
    pytest.param(f32(1.0), "floating point `1.0`", id="float32"),
    pytest.param(array(fixstr("node_id")), "sequence", id="array"),
    pytest.param(fixmap(0), "map", id="map"),
    pytest.param(fixext1(0), "newtype struct", id="ext"),
])
@pytest.mark.parametrize("name", ["HasNode", "AddNode"])
def test_key_of_a_refused_kind(name, key, found):
    assert refusal(name, fixmap_of((key, fixstr("a")))) == \
        f"invalid type: {found}, expected field identifier"


@pytest.mark.parametrize(("name", "key", "shown", "bound"), [
    ("HasNode", fixint(1), 1, 1),
    ("HasNode", u8(255), 255, 1),
    ("HasNode", u64(2**64 - 1), 2**64 - 1, 1),
    ("AddNode", fixint(2), 2, 2),
    ("AddNode", u8(2), 2, 2),
    ("AddNode", fixint(127), 127, 2),
    ("AddEdge", fixint(3), 3, 3),
    ("GetNodesByLabel", u64(3), 3, 3),
    ("InvalidateEdge", u8(5), 5, 5),
    ("SupersedeEdge", fixint(8), 8, 8),
    ("UnionGetNodeProperties", fixint(2), 2, 2),
])
def test_index_key_not_below_the_field_count(name, key, shown, bound):
    """The key is refused; its value, of a kind no field takes, is never read."""
    params = fixmap_of((key, fixext1(1)))
    assert refusal(name, params) == \
        f"invalid value: integer `{shown}`, expected field index 0 <= i < {bound}"


@pytest.mark.parametrize(("key", "shown"), [
    pytest.param(fixstr("Node_id"), "Node_id", id="case"),
    pytest.param(fixstr("node_id "), "node_id ", id="trailing-blank"),
    pytest.param(fixstr("node_i"), "node_i", id="prefix"),
    pytest.param(fixstr(""), "", id="empty"),
    pytest.param(fixstr("node_id\x00"), "node_id\x00", id="trailing-nul"),
    pytest.param(bin8("nodeId"), "nodeId", id="bin"),
    pytest.param(fixstr("nœud"), "nœud", id="non-ascii"),
    pytest.param(fixstr('a"b\\\n'), 'a"b\\\n', id="quote-backslash-newline-unescaped"),
    pytest.param(bin8(b"\xffx"), "\ufffdx", id="bin-invalid-utf8"),
    pytest.param(fixstr(b"n\xc3"), "n\ufffd", id="str-truncated-utf8"),
    pytest.param(bin8(b"a\xff\xfeb"), "a\ufffd\ufffdb", id="bin-two-invalid-bytes"),
    pytest.param(bin8(b"\xe2\x82z"), "\ufffdz", id="bin-cut-three-byte-sequence"),
    pytest.param(bin8(b"\xed\xa0\x80"), "\ufffd\ufffd\ufffd", id="bin-surrogate"),
])
def test_unknown_key_is_shown_as_text(key, shown):
    assert refusal("HasNode", fixmap_of((key, fixstr("a")))) == \
        f"unknown field `{shown}`, expected `node_id`"


@pytest.mark.parametrize("key", [fixint(0), u8(0), u64(0), fixstr("node_id"), bin8("node_id"),
                                 bin16("node_id"), str32("node_id")])
def test_keys_naming_the_first_field(key):
    assert canonicalize("HasNode", fixmap_of((key, fixstr("a")))) == \
        canonical_body("HasNode", {"node_id": "a"})


@pytest.mark.parametrize(("first", "second"), [
    pytest.param(fixstr("node_id"), fixint(0), id="name-then-index"),
    pytest.param(u64(0), fixstr("node_id"), id="uint64-then-name"),
    pytest.param(bin8("node_id"), fixstr("node_id"), id="bin-then-str"),
    pytest.param(u8(0), fixint(0), id="uint8-then-fixint"),
])
def test_one_field_named_twice_in_different_forms(first, second):
    params = fixmap_of((first, fixstr("a")), (fixstr("properties_msgpack"), bin8(b"")), (second, fixstr("a")))
    assert refusal("AddNode", params) == "duplicate field `node_id`"


# --- read order: the first error wins --------------------------------------------------------

@pytest.mark.parametrize(("name", "entries", "message"), [
    pytest.param("HasNode", [(fixstr("nodeId"), fixstr("a")), (fixstr("node_id"), fixint(5))],
                 "unknown field `nodeId`, expected `node_id`", id="unknown-then-bad-value"),
    pytest.param("HasNode", [(fixstr("node_id"), fixint(5)), (fixstr("nodeId"), fixstr("a"))],
                 "invalid type: integer `5`, expected a string", id="bad-value-then-unknown"),
    pytest.param("HasNode", [(fixstr("node_id"), fixstr("a")), (fixstr("node_id"), fixint(5))],
                 "duplicate field `node_id`", id="second-value-not-read"),
    pytest.param("HasNode", [(fixstr("node_id"), fixint(5)), (fixstr("node_id"), fixstr("a"))],
                 "invalid type: integer `5`, expected a string", id="bad-first-then-duplicate"),
    pytest.param("AddNode", [(fixstr("properties_msgpack"), NIL)],
                 "invalid type: unit value, expected byte array", id="value-error-before-missing"),
    pytest.param("AddNode", [(fixstr("x"), fixint(1))],
                 "unknown field `x`, expected `node_id` or `properties_msgpack`",
                 id="unknown-before-missing"),
    pytest.param("AddNode", [(fixint(2), fixstr("a")), (fixstr("node_id"), fixint(1))],
                 "invalid value: integer `2`, expected field index 0 <= i < 2",
                 id="index-error-then-bad-value"),
    pytest.param("AddNode", [(u16(0), fixstr("a")), (fixstr("x"), fixint(1))],
                 "invalid type: integer `0`, expected field identifier",
                 id="refused-key-then-unknown"),
    pytest.param("InvalidateEdge",
                 [(fixstr("tx_now"), negfixint(-1)), (fixstr("invalid_at"), f64(1.5))],
                 "invalid value: integer `-1`, expected u64", id="two-bad-values"),
    pytest.param("DecaySweep", [(fixstr("prune"), fixint(1)), (fixstr("floor"), fixstr("x"))],
                 "invalid type: integer `1`, expected a boolean", id="bad-bool-then-bad-float"),
])
def test_first_error_in_arrival_order(name, entries, message):
    assert refusal(name, mapping(*entries)) == message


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

U32_MAX = 2**32 - 1
U64_MAX = 2**64 - 1


def integer_forms(value: int) -> dict[str, bytes]:
    """Every MessagePack integer encoding that holds `value`."""
    forms = {}
    for label, low, high, encode in [
        ("fixint", 0, 127, fixint), ("negfixint", -32, -1, negfixint),
        ("uint8", 0, 2**8 - 1, u8), ("uint16", 0, 2**16 - 1, u16), ("uint32", 0, U32_MAX, u32),
        ("uint64", 0, U64_MAX, u64), ("int8", -2**7, 2**7 - 1, i8), ("int16", -2**15, 2**15 - 1, i16),
        ("int32", -2**31, 2**31 - 1, i32), ("int64", -2**63, 2**63 - 1, i64),
    ]:
        if low <= value <= high:
            forms[label] = encode(value)
    return forms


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
