"""Canonical bodies of `MutationOutbox` requests, read from hand-spelled request frames.

The params hold one field, `op`: a status, dead-letters or rewind operation on the outbox of a
graph or of a native store. The operation, the target, the native scope and the rewind target are
internally tagged by the key that holds them ("op", "target", "scope", "to"), given as a map with
the tag among the fields or as a sequence starting with the tag. They are written back as maps,
tag first, every field in declaration order, an absent `after` as nil and an absent scope as the
whole tenant.
"""

from __future__ import annotations

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, enc, NIL, decode_error, f64, fixint, fixstr, i8, negfixint, request, u8, u16, u32, u64,
)


# --- frames and bodies ----------------------------------------------------------------------

def outbox_frame(params) -> bytes:
    return request(fixstr("MutationOutbox"), ("params", enc(params)))


def body(params) -> bytes:
    """The canonical body of a MutationOutbox request with these canonical params."""
    return b"\x82\xa6method\xaeMutationOutbox\xa6params" + enc(params)


def canonical(params) -> bytes:
    return _canonical_request_body(outbox_frame(params))


# --- building blocks -------------------------------------------------------------------------

GRAPH = {"target": "graph", "graph": "g"}
T_2_40 = 2**40  # a creation time that needs more than 32 bits


def native(store="jobs", scope=None, **extra):
    target = {"target": "native_store", "store": store, "tenant_id": "t"}
    if scope is not None:
        target["scope"] = scope
    target.update(extra)
    return target


def native_written(store="jobs", scope=None):
    return {"target": "native_store", "store": store, "tenant_id": "t", "scope": scope or {"scope": "tenant"}}


def position(sequence=7, created=T_2_40, batch="b", ordinal=0):
    return {"sequence": sequence, "created_at_ms": created, "batch_id": batch, "ordinal": ordinal}


def status(target=GRAPH, consumer="c", **extra):
    return {"op": {"op": "status", "target": target, "consumer": consumer, **extra}}


def dead_letters(after=None, limit=10, target=GRAPH):
    return {"op": {"op": "dead_letters", "target": target, "consumer": "c", "after": after, "limit": limit}}


def rewind(to, target=GRAPH):
    return {"op": {"op": "rewind", "target": target, "consumer": "c", "to": to}}


def with_op(**fields):
    return {"op": dict(fields)}


# --- typical requests, byte for byte ---------------------------------------------------------

STATUS_HEX = (
    "a6 70 61 72 61 6d 73 81 a2 6f 70 83 a2 6f 70 a6 73 74 61 74 75 73 a6 74 61 72 67 65 74 82 a6 74"
    " 61 72 67 65 74 a5 67 72 61 70 68 a5 67 72 61 70 68 a1 67 a8 63 6f 6e 73 75 6d 65 72 a1 63"
)
# The op map after "params" and its one-entry map: tag, target {"target": "graph", "graph": "g"},
# consumer "c" (shared by the graph-target examples below).
OP_HEAD = "81 a2 6f 70"
GRAPH_TARGET_HEX = "a6 74 61 72 67 65 74 82 a6 74 61 72 67 65 74 a5 67 72 61 70 68 a5 67 72 61 70 68 a1 67"
CONSUMER_HEX = "a8 63 6f 6e 73 75 6d 65 72 a1 63"

TYPICAL = [
    # (id, params as sent, the bytes after the "params" key)
    ("status on a graph", {"op": {"op": "status", "target": {"target": "graph", "graph": "g"}, "consumer": "c"}},
     STATUS_HEX.split(" ", 7)[7]),
    ("dead letters without after: after written as nil",
     {"op": {"op": "dead_letters", "target": GRAPH, "consumer": "c", "limit": 3}},
     f"{OP_HEAD} 85 a2 6f 70 ac 64 65 61 64 5f 6c 65 74 74 65 72 73 {GRAPH_TARGET_HEX} {CONSUMER_HEX}"
     " a5 61 66 74 65 72 c0 a5 6c 69 6d 69 74 03"),
    ("native store without scope: the whole tenant",
     {"op": {"op": "status", "target": {"target": "native_store", "store": "jobs", "tenant_id": "t"}, "consumer": "c"}},
     f"{OP_HEAD} 83 a2 6f 70 a6 73 74 61 74 75 73 a6 74 61 72 67 65 74 84 a6 74 61 72 67 65 74"
     " ac 6e 61 74 69 76 65 5f 73 74 6f 72 65 a5 73 74 6f 72 65 a4 6a 6f 62 73 a9 74 65 6e 61 6e 74 5f 69 64 a1 74"
     f" a5 73 63 6f 70 65 81 a5 73 63 6f 70 65 a6 74 65 6e 61 6e 74 {CONSUMER_HEX}"),
    ("position given as a sequence, time past 32 bits",
     {"op": {"op": "rewind", "target": GRAPH, "consumer": "c", "to": {"to": "at", "position": [7, T_2_40, "b", 0]}}},
     f"{OP_HEAD} 84 a2 6f 70 a6 72 65 77 69 6e 64 {GRAPH_TARGET_HEX} {CONSUMER_HEX}"
     " a2 74 6f 82 a2 74 6f a2 61 74 a8 70 6f 73 69 74 69 6f 6e 84 a8 73 65 71 75 65 6e 63 65 07"
     " ad 63 72 65 61 74 65 64 5f 61 74 5f 6d 73 cf 00 00 01 00 00 00 00 00 a8 62 61 74 63 68 5f 69 64 a1 62"
     " a7 6f 72 64 69 6e 61 6c 00"),
    ("rewind target start by index",
     {"op": {"op": "rewind", "target": GRAPH, "consumer": "c", "to": {"to": 0}}},
     f"{OP_HEAD} 84 a2 6f 70 a6 72 65 77 69 6e 64 {GRAPH_TARGET_HEX} {CONSUMER_HEX} a2 74 6f 81 a2 74 6f"
     " a5 73 74 61 72 74"),
]


def test_status_on_a_graph_is_62_bytes():
    assert len(bytes.fromhex(STATUS_HEX)) == 62
    out = canonical({"op": {"op": "status", "target": {"target": "graph", "graph": "g"}, "consumer": "c"}})
    assert out == b"\x82\xa6method\xaeMutationOutbox" + bytes.fromhex(STATUS_HEX)


@pytest.mark.parametrize(("params", "params_hex"), [c[1:] for c in TYPICAL], ids=[c[0] for c in TYPICAL])
def test_typical_requests_byte_for_byte(params, params_hex):
    assert canonical(params) == b"\x82\xa6method\xaeMutationOutbox\xa6params" + bytes.fromhex(params_hex)


def test_operation_named_by_its_index():
    # The tag as a one-entry map from the operation's index to nil.
    frame = request(enc({Raw(u64(443)): None}), ("params", enc(status())))
    assert _canonical_request_body(frame) == body(status())


# --- accepted spellings and their canonical form ---------------------------------------------

ACCEPTED = [
    # (id, params as sent, params as written back)
    ("status", status(), status()),
    ("status, fields before the tag",
     {"op": {"consumer": "c", "target": {"graph": "g", "target": "graph"}, "op": "status"}}, status()),
    ("status with an empty consumer", status(consumer=""), status(consumer="")),
    ("status with a bin consumer", status(consumer=b"c"), status()),
    ("params key by index 0", {Raw(fixint(0)): status()["op"]}, status()),
    ("params key as uint 64", {Raw(u64(0)): status()["op"]}, status()),
    ("params key as bin", {b"op": status()["op"]}, status()),
    ("op keys as bin, fields by index",
     {"op": {b"op": "status", Raw(fixint(1)): "c", Raw(u8(0)): GRAPH}}, status()),
    ("op tag by index", with_op(op=0, target=GRAPH, consumer="c"), status()),
    ("op tag 1 selects dead_letters",
     with_op(op=1, target=GRAPH, consumer="c", limit=5), dead_letters(limit=5)),
    ("op tag as uint 64", with_op(op=Raw(u64(1)), target=GRAPH, consumer="c", limit=5), dead_letters(limit=5)),
    ("op tag as bin", with_op(op=b"rewind", target=GRAPH, consumer="c", to={"to": "start"}),
     rewind({"to": "start"})),
    ("dead letters without after", with_op(op="dead_letters", target=GRAPH, consumer="c", limit=3),
     dead_letters(limit=3)),
    ("dead letters with after nil", dead_letters(after=None, limit=3), dead_letters(limit=3)),
    ("dead letters with after", dead_letters(after=position(), limit=3), dead_letters(after=position(), limit=3)),
    ("dead letters, limit 0", dead_letters(limit=0), dead_letters(limit=0)),
    ("dead letters, largest limit as uint 64", dead_letters(limit=Raw(u64(2**32 - 1))),
     dead_letters(limit=2**32 - 1)),
    ("dead letters, limit as int 8", dead_letters(limit=Raw(i8(5))), dead_letters(limit=5)),
    ("dead letters as a sequence", {"op": ["dead_letters", GRAPH, "c", None, 4]}, dead_letters(limit=4)),
    ("dead letters sequence with a position sequence",
     {"op": ["dead_letters", GRAPH, "c", [7, T_2_40, "b", 0], 4]}, dead_letters(after=position(), limit=4)),
    ("rewind to the start", rewind({"to": "start"}), rewind({"to": "start"})),
    ("rewind, start by index", rewind({"to": 0}), rewind({"to": "start"})),
    ("rewind, start ignores a position", rewind({"to": "start", "position": position()}),
     rewind({"to": "start"})),
    ("rewind, start ignores anything", rewind({"to": "start", Raw(u16(9)): [1]}), rewind({"to": "start"})),
    ("rewind, start as a sequence", rewind(["start"]), rewind({"to": "start"})),
    ("rewind to a position", rewind({"to": "at", "position": position()}),
     rewind({"to": "at", "position": position()})),
    ("rewind, position before the tag", rewind({"position": position(), "to": "at"}),
     rewind({"to": "at", "position": position()})),
    ("rewind, position by index", rewind({"to": 1, Raw(fixint(0)): position()}),
     rewind({"to": "at", "position": position()})),
    ("rewind, at as a sequence", rewind(["at", [7, T_2_40, "b", 0]]),
     rewind({"to": "at", "position": position()})),
    ("rewind as a sequence", {"op": ["rewind", GRAPH, "c", ["start"]]}, rewind({"to": "start"})),
    ("position keys reordered, by index and as bin",
     rewind({"to": "at", "position": {Raw(fixint(3)): 0, b"batch_id": "b", "created_at_ms": T_2_40,
                                        Raw(u64(0)): 7}}),
     rewind({"to": "at", "position": position()})),
    ("position with the largest values",
     rewind({"to": "at", "position": position(2**64 - 1, 2**64 - 1, "", 2**32 - 1)}),
     rewind({"to": "at", "position": position(2**64 - 1, 2**64 - 1, "", 2**32 - 1)})),
    ("graph target as a sequence", status(target=["graph", "g"]), status()),
    ("graph target tag by index", status(target={"target": 0, "graph": "g"}), status()),
    ("native store without scope", status(target=native()), status(target=native_written())),
    ("native store as a sequence without scope", status(target=["native_store", "jobs", "t"]),
     status(target=native_written())),
    ("native store as a full sequence",
     status(target=["native_store", "semantic_index", "t", ["semantic_binding", "b"]]),
     status(target=native_written("semantic_index", {"scope": "semantic_binding", "binding_id": "b"}))),
    ("native store, tenant scope", status(target=native(scope={"scope": "tenant"})),
     status(target=native_written())),
    ("native store, tenant scope ignores a resource",
     status(target=native("agent_library", scope={"scope": "tenant", "resource": "r"})),
     status(target=native_written("agent_library"))),
    ("native store, tenant scope as a sequence", status(target=native(scope=["tenant"])),
     status(target=native_written())),
    ("native store, semantic binding",
     status(target=native(scope={"scope": "semantic_binding", "binding_id": "b"})),
     status(target=native_written(scope={"scope": "semantic_binding", "binding_id": "b"}))),
    ("native store, sql resource by index",
     status(target=native("sql_catalog", scope={"scope": 2, Raw(fixint(0)): "r"})),
     status(target=native_written("sql_catalog", {"scope": "sql_resource", "resource": "r"}))),
    ("native store, empty texts",
     status(target={"target": "native_store", "store": "jobs", "tenant_id": "",
                    "scope": {"scope": "sql_resource", "resource": ""}}),
     status(target={"target": "native_store", "store": "jobs", "tenant_id": "",
                    "scope": {"scope": "sql_resource", "resource": ""}})),
    ("native store fields by index",
     status(target={"target": "native_store", Raw(fixint(2)): {"scope": "tenant"}, Raw(fixint(1)): "t",
                    Raw(fixint(0)): "jobs"}),
     status(target=native_written())),
    ("store as a one-entry map to nil", status(target=native({"sql_catalog": None})),
     status(target=native_written("sql_catalog"))),
    ("store as a one-entry map to an empty map", status(target=native({"sql_catalog": {}})),
     status(target=native_written("sql_catalog"))),
    ("store as a one-entry map by index", status(target=native({Raw(fixint(3)): None})),
     status(target=native_written("sql_catalog"))),
    ("store as a one-entry map from bin", status(target=native({b"semantic_index": None})),
     status(target=native_written("semantic_index"))),
    ("store jobs as text", status(target=native("jobs")), status(target=native_written("jobs"))),
    ("store jobs as a one-entry map", status(target=native({"jobs": None})), status(target=native_written("jobs"))),
]


@pytest.mark.parametrize(("sent", "written"), [case[1:] for case in ACCEPTED], ids=[case[0] for case in ACCEPTED])
def test_accepted_params_are_written_canonically(sent, written):
    out = canonical(sent)
    assert out == body(written)
    # The canonical body, as params of a new frame, is a fixed point.
    assert canonical(written) == out


def test_status_without_target_fields_in_map_order():
    # A value is read when its entry is met: the first bad value in map order decides.
    assert decode_error(outbox_frame(with_op(op="status", consumer=1, target=None))) == \
        "invalid type: integer `1`, expected a string"
    assert decode_error(outbox_frame(with_op(op="status", target=None, consumer=1))) == \
        "invalid type: unit value, expected internally tagged enum OutboxTarget"


# --- refusals --------------------------------------------------------------------------------

OP_VARIANTS = "one of `status`, `dead_letters`, `rewind`"
STORES = "one of `agent_library`, `semantic_index`, `jobs`, `sql_catalog`"
POSITION_FIELDS = "one of `sequence`, `created_at_ms`, `batch_id`, `ordinal`"
DEAD_LETTERS_4 = "struct variant MutationOutboxOp::DeadLetters with 4 elements"

REFUSED = [
    # params
    ("params as a sequence", [status()["op"]],
     "invalid type: sequence, expected struct variant Method::MutationOutbox"),
    ("params nil", None, "invalid type: unit value, expected struct variant Method::MutationOutbox"),
    ("params text", "status", 'invalid type: string "status", expected struct variant Method::MutationOutbox'),
    ("params empty", {}, "missing field `op`"),
    ("params key ops", {"ops": status()["op"]}, "unknown field `ops`, expected `op`"),
    ("params key not UTF-8", {b"o\xffp": 1}, "unknown field `o\ufffdp`, expected `op`"),
    ("params key 1", {Raw(fixint(1)): 1}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("params key as uint 16", {Raw(u16(0)): status()["op"]}, "invalid type: integer `0`, expected field identifier"),
    ("params key negative", {Raw(negfixint(-1)): 1}, "invalid type: integer `-1`, expected field identifier"),
    ("params key nil", {None: 1}, "invalid type: unit value, expected field identifier"),
    ("params op twice", {"op": status()["op"], b"op": status()["op"]}, "duplicate field `op`"),
    # the operation and its tag
    ("op as a bare name", {"op": "status"},
     'invalid type: string "status", expected internally tagged enum MutationOutboxOp'),
    ("op nil", {"op": None}, "invalid type: unit value, expected internally tagged enum MutationOutboxOp"),
    ("op empty sequence", {"op": []}, "missing field `op`"),
    ("op map without tag", {"op": {"target": GRAPH, "consumer": "c"}}, "missing field `op`"),
    ("op tag twice", {"op": {"op": "status", "target": GRAPH, b"op": "status", "consumer": "c"}},
     "duplicate field `op`"),
    ("op tag purge", with_op(op="purge"), f"unknown variant `purge`, expected {OP_VARIANTS}"),
    ("op tag rebuild", with_op(op="rebuild", target=GRAPH), f"unknown variant `rebuild`, expected {OP_VARIANTS}"),
    ("op tag 3", with_op(op=3), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("op tag as uint 16", with_op(op=Raw(u16(1))), "invalid type: integer `1`, expected variant identifier"),
    ("op tag boolean", with_op(op=True), "invalid type: boolean `true`, expected variant identifier"),
    ("op tag nil", with_op(op=None), "invalid type: unit value, expected variant identifier"),
    ("op sequence with a bad tag", {"op": [9]}, "invalid value: integer `9`, expected variant index 0 <= i < 3"),
    # status
    ("status with limit", status(limit=1), "unknown field `limit`, expected `target` or `consumer`"),
    ("status with after", status(after=None), "unknown field `after`, expected `target` or `consumer`"),
    ("status unknown key", with_op(op="status", target=GRAPH, consumer="c", x=0),
     "unknown field `x`, expected `target` or `consumer`"),
    ("status key index past the fields", {"op": {"op": "status", Raw(fixint(2)): 1}},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("status without target", with_op(op="status", consumer="c"), "missing field `target`"),
    ("status without either", with_op(op="status"), "missing field `target`"),
    ("status without consumer", with_op(op="status", target=GRAPH), "missing field `consumer`"),
    ("status consumer twice", {"op": {"op": "status", "consumer": "c", Raw(fixint(1)): "d"}},
     "duplicate field `consumer`"),
    ("status consumer integer", status(consumer=1), "invalid type: integer `1`, expected a string"),
    ("status consumer nil", status(consumer=None), "invalid type: unit value, expected a string"),
    ("status consumer bin not UTF-8", status(consumer=b"\xff"), "invalid value: byte array, expected a string"),
    ("status sequence too long", {"op": ["status", GRAPH, "c", 1]},
     "invalid length 3, expected 2 elements in sequence"),
    ("status sequence of the tag alone", {"op": ["status"]},
     "invalid length 0, expected struct variant MutationOutboxOp::Status with 2 elements"),
    # dead letters
    ("dead letters without limit", with_op(op="dead_letters", target=GRAPH, consumer="c"), "missing field `limit`"),
    ("dead letters limit past u32", dead_letters(limit=2**32), "invalid value: integer `4294967296`, expected u32"),
    ("dead letters limit negative", dead_letters(limit=-1), "invalid value: integer `-1`, expected u32"),
    ("dead letters limit float", dead_letters(limit=Raw(f64(1.5))), "invalid type: floating point `1.5`, expected u32"),
    ("dead letters limit text", dead_letters(limit="1"), 'invalid type: string "1", expected u32'),
    ("dead letters sequence ending after consumer", {"op": ["dead_letters", GRAPH, "c"]},
     f"invalid length 3, expected {DEAD_LETTERS_4}"),
    ("dead letters sequence ending after target", {"op": ["dead_letters", GRAPH]},
     f"invalid length 1, expected {DEAD_LETTERS_4}"),
    ("dead letters sequence ending after after", {"op": ["dead_letters", GRAPH, "c", None]},
     f"invalid length 3, expected {DEAD_LETTERS_4}"),
    ("dead letters sequence too long", {"op": ["dead_letters", GRAPH, "c", None, 1, 2]},
     "invalid length 5, expected 4 elements in sequence"),
    ("dead letters unknown key", {"op": {"op": "dead_letters", "to": 1}},
     "unknown field `to`, expected one of `target`, `consumer`, `after`, `limit`"),
    ("dead letters key index 4", {"op": {"op": "dead_letters", Raw(fixint(4)): 1}},
     "invalid value: integer `4`, expected field index 0 <= i < 4"),
    ("dead letters after as text", dead_letters(after="x"), 'invalid type: string "x", expected struct OutboxPositionView'),
    # rewind
    ("rewind sequence without to", {"op": ["rewind", GRAPH, "c"]},
     "invalid length 2, expected struct variant MutationOutboxOp::Rewind with 3 elements"),
    ("rewind without to", with_op(op="rewind", target=GRAPH, consumer="c"), "missing field `to`"),
    ("rewind unknown key", {"op": {"op": "rewind", "limit": 1}},
     "unknown field `limit`, expected one of `target`, `consumer`, `to`"),
    ("rewind key index 3", {"op": {"op": "rewind", Raw(fixint(3)): 1}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("rewind to nil", rewind(None), "invalid type: unit value, expected internally tagged enum RewindTarget"),
    ("rewind to a bare name", rewind("start"), 'invalid type: string "start", expected internally tagged enum RewindTarget'),
    ("rewind to without tag", rewind({"position": position()}), "missing field `to`"),
    ("rewind to empty sequence", rewind([]), "missing field `to`"),
    ("rewind to tag twice", rewind({"to": "start", b"to": "start"}), "duplicate field `to`"),
    ("rewind to end", rewind({"to": "end"}), "unknown variant `end`, expected `start` or `at`"),
    ("rewind to tag 2", rewind({"to": 2}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("rewind to tag float", rewind({"to": Raw(f64(0.0))}), "invalid type: floating point `0.0`, expected variant identifier"),
    ("rewind start with more elements", rewind(["start", 1]), "invalid length 1, expected 0 elements in sequence"),
    ("rewind at without position", rewind({"to": "at"}), "missing field `position`"),
    ("rewind at sequence without position", rewind(["at"]),
     "invalid length 0, expected struct variant RewindTarget::At with 1 element"),
    ("rewind at sequence too long", rewind(["at", position(), position()]),
     "invalid length 2, expected 1 element in sequence"),
    ("rewind at unknown key", rewind({"to": "at", "offset": 1}), "unknown field `offset`, expected `position`"),
    ("rewind at key 1", rewind({"to": "at", Raw(fixint(1)): 1}),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("rewind at position twice", rewind({"to": "at", "position": position(), Raw(fixint(0)): position()}),
     "duplicate field `position`"),
    # positions
    ("position without ordinal",
     rewind({"to": "at", "position": {"sequence": 7, "created_at_ms": 1, "batch_id": "b"}}),
     "missing field `ordinal`"),
    ("position empty", rewind({"to": "at", "position": {}}), "missing field `sequence`"),
    ("position ordinal past u32", rewind({"to": "at", "position": position(ordinal=2**32)}),
     "invalid value: integer `4294967296`, expected u32"),
    ("position sequence negative", rewind({"to": "at", "position": position(sequence=-1)}),
     "invalid value: integer `-1`, expected u64"),
    ("position created_at_ms float", rewind({"to": "at", "position": position(created=Raw(f64(2.5)))}),
     "invalid type: floating point `2.5`, expected u64"),
    ("position batch_id integer", rewind({"to": "at", "position": position(batch=1)}),
     "invalid type: integer `1`, expected a string"),
    ("position extra key offset", rewind({"to": "at", "position": {**position(), "offset": 1}}),
     f"unknown field `offset`, expected {POSITION_FIELDS}"),
    ("position key index 4", rewind({"to": "at", "position": {Raw(fixint(4)): 1}}),
     "invalid value: integer `4`, expected field index 0 <= i < 4"),
    ("position key as uint 32", rewind({"to": "at", "position": {Raw(u32(0)): 1}}),
     "invalid type: integer `0`, expected field identifier"),
    ("position key twice", rewind({"to": "at", "position": {"sequence": 1, Raw(fixint(0)): 1}}),
     "duplicate field `sequence`"),
    ("position sequence of three", rewind(["at", [7, 1, "b"]]),
     "invalid length 3, expected struct OutboxPositionView with 4 elements"),
    ("position sequence of five", rewind(["at", [7, 1, "b", 0, 0]]),
     "invalid length 5, expected 4 elements in sequence"),
    # targets
    ("target nil", status(target=None), "invalid type: unit value, expected internally tagged enum OutboxTarget"),
    ("target a bare name", status(target="graph"), 'invalid type: string "graph", expected internally tagged enum OutboxTarget'),
    ("target without tag", status(target={"graph": "g"}), "missing field `target`"),
    ("target empty sequence", status(target=[]), "missing field `target`"),
    ("target tag twice", status(target={"target": "graph", b"target": "graph"}), "duplicate field `target`"),
    ("target tag blob", status(target={"target": "blob"}), "unknown variant `blob`, expected `graph` or `native_store`"),
    ("target tag 2", status(target={"target": 2}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("graph target with tenant_id", status(target={"target": "graph", "graph": "g", "tenant_id": "t"}),
     "unknown field `tenant_id`, expected `graph`"),
    ("graph target without graph", status(target={"target": "graph"}), "missing field `graph`"),
    ("graph target key 1", status(target={"target": "graph", Raw(fixint(1)): "g"}),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("graph target sequence too long", status(target=["graph", "g", "h"]),
     "invalid length 2, expected 1 element in sequence"),
    ("graph target sequence of the tag alone", status(target=["graph"]),
     "invalid length 0, expected struct variant OutboxTarget::Graph with 1 element"),
    ("native store sequence without tenant", status(target=["native_store", "jobs"]),
     "invalid length 1, expected struct variant OutboxTarget::NativeStore with 3 elements"),
    ("native store sequence too long", status(target=["native_store", "jobs", "t", ["tenant"], 1]),
     "invalid length 4, expected 3 elements in sequence"),
    ("native store without store", status(target={"target": "native_store", "tenant_id": "t"}),
     "missing field `store`"),
    ("native store without tenant_id", status(target={"target": "native_store", "store": "jobs"}),
     "missing field `tenant_id`"),
    ("native store unknown key", status(target=native(graph="g")),
     "unknown field `graph`, expected one of `store`, `tenant_id`, `scope`"),
    ("native store key index 3", status(target={"target": "native_store", Raw(fixint(3)): 1}),
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("native store scope nil", status(target=native(scope=Raw(NIL))),
     "invalid type: unit value, expected internally tagged enum NativeOutboxScope"),
    ("native store scope text", status(target=native(scope="tenant")),
     'invalid type: string "tenant", expected internally tagged enum NativeOutboxScope'),
    # stores
    ("store integer", status(target=native(Raw(fixint(3)))), "invalid type: integer `3`, expected string or map"),
    ("store bin", status(target=native(b"jobs")), "invalid type: byte array, expected string or map"),
    ("store nil", status(target=native(None)), "invalid type: unit value, expected string or map"),
    ("store unknown", status(target=native("blob")), f"unknown variant `blob`, expected {STORES}"),
    ("store map to 1", status(target=native({"jobs": 1})), "invalid type: integer `1`, expected unit"),
    ("store map to a non-empty map", status(target=native({"jobs": {"a": 1}})), "invalid type: map, expected unit"),
    ("store empty map", status(target=native({})), "invalid value: map, expected map with a single key"),
    ("store map of two entries", status(target=native({"jobs": None, "sql_catalog": None})),
     "invalid value: map, expected map with a single key"),
    ("store map index 4", status(target=native({Raw(fixint(4)): None})),
     "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ("store map key boolean", status(target=native({True: None})),
     "invalid type: boolean `true`, expected variant identifier"),
    # scopes
    ("scope without tag", status(target=native(scope={"resource": "r"})), "missing field `scope`"),
    ("scope empty sequence", status(target=native(scope=[])), "missing field `scope`"),
    ("scope tag unknown", status(target=native(scope={"scope": "graph"})),
     "unknown variant `graph`, expected one of `tenant`, `semantic_binding`, `sql_resource`"),
    ("scope tag 3", status(target=native(scope={"scope": 3})),
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("tenant scope sequence with more", status(target=native(scope=["tenant", "x"])),
     "invalid length 1, expected 0 elements in sequence"),
    ("semantic binding without binding_id",
     status(target=native("semantic_index", scope={"scope": "semantic_binding"})), "missing field `binding_id`"),
    ("sql resource without resource", status(target=native(scope={"scope": "sql_resource"})),
     "missing field `resource`"),
    ("sql resource with binding_id", status(target=native(scope={"scope": "sql_resource", "binding_id": "b"})),
     "unknown field `binding_id`, expected `resource`"),
    ("sql resource sequence of the tag alone", status(target=native(scope=["sql_resource"])),
     "invalid length 0, expected struct variant NativeOutboxScope::SqlResource with 1 element"),
    ("semantic binding sequence too long", status(target=native(scope=["semantic_binding", "b", "c"])),
     "invalid length 2, expected 1 element in sequence"),
    ("semantic binding integer", status(target=native(scope={"scope": "semantic_binding", "binding_id": 1})),
     "invalid type: integer `1`, expected a string"),
]


@pytest.mark.parametrize(("params", "message"), [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_refused_params(params, message):
    assert decode_error(outbox_frame(params)) == message


# --- property: canonical bodies are fixed points ---------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
u32s = st.integers(0, 2**32 - 1)
positions = st.builds(position, u64s, u64s, texts, u32s)
scopes = st.one_of(
    st.just({"scope": "tenant"}),
    st.builds(lambda b: {"scope": "semantic_binding", "binding_id": b}, texts),
    st.builds(lambda r: {"scope": "sql_resource", "resource": r}, texts),
)
targets = st.one_of(
    st.builds(lambda g: {"target": "graph", "graph": g}, texts),
    st.builds(lambda s, t, sc: {"target": "native_store", "store": s, "tenant_id": t, "scope": sc},
              st.sampled_from(["agent_library", "semantic_index", "jobs", "sql_catalog"]), texts, scopes),
)
ops = st.one_of(
    st.builds(lambda t, c: {"op": "status", "target": t, "consumer": c}, targets, texts),
    st.builds(lambda t, c, a, n: {"op": "dead_letters", "target": t, "consumer": c, "after": a, "limit": n},
              targets, texts, st.none() | positions, u32s),
    st.builds(lambda t, c, to: {"op": "rewind", "target": t, "consumer": c, "to": to},
              targets, texts, st.just({"to": "start"}) | st.builds(lambda p: {"to": "at", "position": p}, positions)),
)


def as_sequence(value):
    """The sequence spelling of a canonical tagged value: the tag, then the field values."""
    if isinstance(value, dict) and value and next(iter(value)) in ("op", "target", "scope", "to"):
        return [as_sequence(v) for v in value.values()]
    if isinstance(value, dict) and "sequence" in value:
        return list(value.values())
    return value


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(ops, st.booleans())
def test_canonical_body_is_a_fixed_point(op, spell_as_sequence):
    sent = {"op": as_sequence(op) if spell_as_sequence else op}
    out = canonical(sent)
    assert out == body({"op": op})
    assert canonical({"op": op}) == out
