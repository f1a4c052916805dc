"""Canonical bodies of the graph operations, read from hand-spelled request frames.

Every graph operation reads its params map by the same rules and writes them back as
{"method": name, "params": {fields in declaration order}} (the table is in graph_operations.py).
The tests below check, byte for byte, the documented worked examples and, for every operation,
the canonical body under every key form, key order and method tag form. The error texts are
checked in test_graph_request_errors.py, the field kinds in test_graph_request_kinds.py.
"""

from __future__ import annotations

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, METHOD_INDEX, NIL, array, bin8, bin32, f64, fixarray, fixint, fixmap, fixstr, i8, i64,
    map16, map32, mapping, request, str8, str16, text, u8, u16, u64,
)
from graph_operations import (
    OPERATIONS, OPERATION_NAMES, canonical_value, method_body, canonical_body, sample_values,
    canonical_entries, canonicalize, spelled, fixmap_of,
)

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
