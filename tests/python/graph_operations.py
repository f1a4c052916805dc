"""The graph operations' params table and the canonical forms their tests build.

Each graph operation (node writes and reads, neighbourhoods and paths, edge writes and reads,
multi-graph union reads, graph lifecycle, maintenance sweeps, and the other domains' operations
that reuse the node-id record) reads its params map by the same rules and writes it back as
{"method": name, "params": {fields in declaration order}}. Here: the field kinds, the operation
table, encoders of canonical values and bodies, frames of one operation, and every integer
encoding of a value; shared by test_graph_requests.py, test_graph_request_errors.py,
test_graph_request_kinds.py and test_graph_properties.py.
"""

from __future__ import annotations

import re
from dataclasses import dataclass

import msgpack

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, decode_error, f64, fixint, fixmap, fixstr, i8, i16, i32, i64, mapping, negfixint, request,
    text, u8, u16, u32, u64,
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


# --- integer encodings -----------------------------------------------------------------------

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
