"""Refusals of the graph operations' params: each operation's own error texts, the key forms
that name no field, and the read order in which the first error wins.
"""

from __future__ import annotations

import pytest

from request_frames import (
    FALSE, NIL, TRUE, array, bin8, bin16, f32, f64, fixarray, fixext1, fixint, fixmap, fixstr, i8,
    i16, i32, i64, mapping, negfixint, str32, u8, u16, u32, u64, field_list,
    method_expecting as expectation,
)
from graph_operations import (
    OPTIONAL_KINDS, OPERATIONS, OPERATION_NAMES, canonical_body, sample_values, canonical_entries,
    canonicalize, refusal, fixmap_of,
)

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
