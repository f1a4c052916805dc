"""Canonical bodies of the resharding, catalog, rebalancing, Raft membership and placement operations.

Each reads its params map by the one family rule (map only, keys by name as str or bin or by field
index, unknown keys refused) and writes {"method": name, "params": {fields in declaration order}}
back: texts as str, integers in their smallest form, the tolerance as a 64-bit float, and an absent
optional field as nil with its key kept. The placement route carries a request record that may also
arrive as the sequence of its values; the placement administration carries an operation tagged by
"operation", written with the tag first. The tests check the documented bodies byte for byte, the
family's rules per operation, the accepted spellings of the nested records and the fixed point.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL,
    METHOD_INDEX,
    array,
    bin8,
    f32,
    f64,
    fixint,
    fixmap,
    fixstr,
    i64,
    mapping,
    negfixint,
    text,
    u8,
    u16,
    u32,
    u64,
)
from request_frames import (
    canonical_params as canonical,
    params_body as body,
    params_error as error,
    params_frame,
    params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params
from request_strategies import records, unit_spelling

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
U32 = "u32"
OPT_U32 = "optional u32"
OPT_F64 = "optional f64"
OPT_USIZE = "optional usize"
U64 = "u64"
OPT_U64 = "optional u64"
U64_LIST = "u64 list"
ROUTE = "route request"
ADMIN = "admin op"

REBALANCE = (opt("tolerance", OPT_F64), opt("max_moves", OPT_USIZE))

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("Reshard", 164, (req("graph", TEXT), req("to_shard", U32))),
    ("CatalogAssign", 165, (req("graph", TEXT), req("shard", U32), opt("node", OPT_U32))),
    ("CatalogReassign", 166, (req("graph", TEXT), req("shard", U32))),
    ("CatalogRemove", 167, (req("graph", TEXT),)),
    ("RebalancePlan", 169, REBALANCE),
    ("RebalanceExecute", 170, REBALANCE),
    ("RaftAddLearner", 171, (opt("group", OPT_U64), req("node_id", U64), req("addr", TEXT))),
    ("RaftChangeMembership", 172, (opt("group", OPT_U64), req("voters", U64_LIST))),
    ("PlacementRoute", 177, (req("request", ROUTE),)),
    ("PlacementAdmin", 178, (req("op", ADMIN),)),
))
BY_NAME = {op.name: op for op in OPERATIONS}


def route_request(tenant: str, partition: str, epoch: bytes) -> bytes:
    return params(("schema_version", fixstr("1")), ("tenant_ref", text(tenant)),
                  ("partition_ref", text(partition)), ("client_epoch", epoch))


# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    U32: lambda field: (u64(300), u16(300)),
    OPT_U32: lambda field: (u8(9), fixint(9)),
    OPT_F64: lambda field: (fixint(1), f64(1.0)),
    OPT_USIZE: lambda field: (u64(70000), u32(70000)),
    U64: lambda field: (u64(5), fixint(5)),
    OPT_U64: lambda field: (u8(3), fixint(3)),
    U64_LIST: lambda field: (array(u64(1), u8(2)), array(fixint(1), fixint(2))),
    ROUTE: lambda field: (array(fixstr("1"), bin8("t"), fixstr("p"), u8(9)), route_request("t", "p", fixint(9))),
    ADMIN: lambda field: (array(fixstr("abort_move"), fixstr("m")),
                          params(("operation", fixstr("abort_move")), ("move_id", fixstr("m")))),
}


class ClusterFamily(Family):
    def check_absent_keys(self, op: Operation) -> None:
        if any(f.required for f in op.fields):
            return super().check_absent_keys(op)
        # Every field optional: each left out in turn is written as nil, and so are all.
        entries = list(zip(op.names, self.inputs(op)))
        written = self.written(op)
        for left_out in range(len(entries)):
            rest = entries[:left_out] + entries[left_out + 1:]
            filled = written[:left_out] + [(op.names[left_out], NIL)] + written[left_out + 1:]
            assert body(op.name, params(*rest)) == canonical(op.name, *filled)
        assert body(op.name, fixmap(0)) == canonical(op.name, *((name, NIL) for name in op.names))


FAMILY = ClusterFamily(SAMPLE, default={OPT_U32: NIL, OPT_F64: NIL, OPT_USIZE: NIL, OPT_U64: NIL},
                       texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "Reshard", params(("graph", fixstr("g")), ("to_shard", fixint(3))),
        "82 a6 6d 65 74 68 6f 64 a7 52 65 73 68 61 72 64 a6 70 61 72 61 6d 73 82 a5 67 72 61 70 68"
        " a1 67 a8 74 6f 5f 73 68 61 72 64 03", id="Reshard"),
    pytest.param(
        "CatalogAssign", params(("graph", fixstr("g")), ("shard", fixint(0))),
        "82 a6 6d 65 74 68 6f 64 ad 43 61 74 61 6c 6f 67 41 73 73 69 67 6e a6 70 61 72 61 6d 73 83"
        " a5 67 72 61 70 68 a1 67 a5 73 68 61 72 64 00 a4 6e 6f 64 65 c0", id="CatalogAssign"),
    pytest.param(
        "RebalancePlan", params(("tolerance", f64(0.5))),
        "82 a6 6d 65 74 68 6f 64 ad 52 65 62 61 6c 61 6e 63 65 50 6c 61 6e a6 70 61 72 61 6d 73 82"
        " a9 74 6f 6c 65 72 61 6e 63 65 cb 3f e0 00 00 00 00 00 00 a9 6d 61 78 5f 6d 6f 76 65 73 c0",
        id="RebalancePlan"),
    pytest.param(
        "RebalanceExecute", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 b0 52 65 62 61 6c 61 6e 63 65 45 78 65 63 75 74 65 a6 70 61 72 61"
        " 6d 73 82 a9 74 6f 6c 65 72 61 6e 63 65 c0 a9 6d 61 78 5f 6d 6f 76 65 73 c0",
        id="RebalanceExecute"),
    pytest.param(
        "RaftAddLearner", params(("node_id", fixint(7)), ("addr", fixstr("learner"))),
        "82 a6 6d 65 74 68 6f 64 ae 52 61 66 74 41 64 64 4c 65 61 72 6e 65 72 a6 70 61 72 61 6d 73"
        " 83 a5 67 72 6f 75 70 c0 a7 6e 6f 64 65 5f 69 64 07 a4 61 64 64 72 a7 6c 65 61 72 6e 65 72",
        id="RaftAddLearner"),
    pytest.param(
        "RaftChangeMembership", params(("group", fixint(3)), ("voters", array(fixint(1), fixint(2), u16(300)))),
        "82 a6 6d 65 74 68 6f 64 b4 52 61 66 74 43 68 61 6e 67 65 4d 65 6d 62 65 72 73 68 69 70 a6"
        " 70 61 72 61 6d 73 82 a5 67 72 6f 75 70 03 a6 76 6f 74 65 72 73 93 01 02 cd 01 2c",
        id="RaftChangeMembership"),
    pytest.param(
        "PlacementRoute", params(("request", route_request("t1", "p1", fixint(5)))),
        "82 a6 6d 65 74 68 6f 64 ae 50 6c 61 63 65 6d 65 6e 74 52 6f 75 74 65 a6 70 61 72 61 6d 73"
        " 81 a7 72 65 71 75 65 73 74 84 ae 73 63 68 65 6d 61 5f 76 65 72 73 69 6f 6e a1 31 aa 74 65"
        " 6e 61 6e 74 5f 72 65 66 a2 74 31 ad 70 61 72 74 69 74 69 6f 6e 5f 72 65 66 a2 70 31 ac 63"
        " 6c 69 65 6e 74 5f 65 70 6f 63 68 05", id="PlacementRoute"),
    pytest.param(
        "PlacementAdmin",
        params(("op", params(("operation", fixstr("abort_move")), ("move_id", fixstr("m1"))))),
        "82 a6 6d 65 74 68 6f 64 ae 50 6c 61 63 65 6d 65 6e 74 41 64 6d 69 6e a6 70 61 72 61 6d 73"
        " 81 a2 6f 70 82 a9 6f 70 65 72 61 74 69 6f 6e aa 61 62 6f 72 74 5f 6d 6f 76 65 a7 6d 6f 76"
        " 65 5f 69 64 a2 6d 31", id="PlacementAdmin"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out.hex(" ") == expected
    # The method may also be named by its index in the operation table.
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out


def test_learner_body_is_sixty_bytes():
    assert len(body("RaftAddLearner", params(("node_id", fixint(7)), ("addr", fixstr("learner"))))) == 60


def test_catalog_removal_writes_the_trigger_listing_params():
    for given in (params(("graph", fixstr("g1"))), mapping((bin8("graph"), bin8("g1"))),
                  mapping((fixint(0), fixstr("g1")))):
        removal = body("CatalogRemove", given)
        listing = body("ListTriggers", given)
        assert removal[removal.index(b"\xa6params"):] == listing[listing.index(b"\xa6params"):]
        assert removal == canonical("CatalogRemove", ("graph", fixstr("g1")))


# --- numbers ---------------------------------------------------------------------------------

def reshard(to_shard: bytes) -> bytes:
    return params(("graph", fixstr("g")), ("to_shard", to_shard))


@pytest.mark.parametrize(("given", "expected"), [
    (u32(4294967295), "ce ff ff ff ff"),
    (u64(4294967295), "ce ff ff ff ff"),
    (bytes.fromhex("d0 05"), "05"),
    (u64(4294967296), "invalid value: integer `4294967296`, expected u32"),
    (negfixint(-1), "invalid value: integer `-1`, expected u32"),
    (f64(3.0), "invalid type: floating point `3.0`, expected u32"),
    (NIL, "invalid type: unit value, expected u32"),
])
def test_shard_numbers(given, expected):
    if " expected " in expected:
        assert error("Reshard", reshard(given)) == expected
    else:
        assert body("Reshard", reshard(given)) == canonical(
            "Reshard", ("graph", fixstr("g")), ("to_shard", bytes.fromhex(expected)))


@pytest.mark.parametrize(("field", "given", "written"), [
    ("tolerance", fixint(1), "cb 3f f0 00 00 00 00 00 00"),
    ("tolerance", f32(0.25), "cb 3f d0 00 00 00 00 00 00"),
    ("tolerance", f64(-2.5), "cb c0 04 00 00 00 00 00 00"),
    ("tolerance", f64(math.inf), "cb 7f f0 00 00 00 00 00 00"),
    ("tolerance", bytes.fromhex("cb 7f f8 00 00 00 00 00 01"), "cb 7f f8 00 00 00 00 00 01"),
    ("max_moves", fixint(0), "00"),
    ("max_moves", u64(2**64 - 1), "cf ff ff ff ff ff ff ff ff"),
    ("max_moves", i64(5), "05"),
    ("max_moves", f64(1.0), "invalid type: floating point `1.0`, expected usize"),
    ("tolerance", u64(2**64 - 1), "cb 43 f0 00 00 00 00 00 00"),
    ("tolerance", bytes.fromhex("ca ff 80 00 01"), "cb ff f0 00 00 20 00 00 00"),
    ("max_moves", negfixint(-1), "invalid value: integer `-1`, expected usize"),
    ("tolerance", fixstr("x"), 'invalid type: string "x", expected f64'),
])
def test_rebalance_numbers(field, given, written):
    for name in ("RebalancePlan", "RebalanceExecute"):
        if " expected " in written:
            assert error(name, params((field, given))) == written
            continue
        fields = {"tolerance": NIL, "max_moves": NIL, field: bytes.fromhex(written)}
        assert body(name, params((field, given))) == canonical(name, *fields.items())


def test_a_nil_optional_still_counts_as_met():
    given = params(("graph", fixstr("g")), ("shard", fixint(1)), ("node", NIL), ("node", fixint(7)))
    assert error("CatalogAssign", given) == "duplicate field `node`"


# --- the placement route request -------------------------------------------------------------

def route(request: bytes) -> bytes:
    return params(("request", request))


ROUTE_T_P_9 = canonical("PlacementRoute", ("request", route_request("t", "p", fixint(9))))


def with_version(version: bytes) -> bytes:
    return params(("schema_version", version), ("tenant_ref", fixstr("t")), ("partition_ref", fixstr("p")),
                  ("client_epoch", fixint(9)))


@pytest.mark.parametrize(("given", "expected"), [
    (with_version(fixstr("1")), ROUTE_T_P_9),
    (with_version(mapping((fixstr("1"), NIL))), ROUTE_T_P_9),
    (with_version(mapping((fixstr("1"), fixmap(0)))), ROUTE_T_P_9),
    (with_version(mapping((fixint(0), NIL))), ROUTE_T_P_9),
    (with_version(mapping((u64(0), NIL))), ROUTE_T_P_9),
    (array(fixstr("1"), fixstr("t"), fixstr("p"), fixint(9)), ROUTE_T_P_9),
    (with_version(fixstr("2")), "unknown variant `2`, expected `1`"),
    (with_version(mapping((fixstr("1"), fixint(5)))), "invalid type: integer `5`, expected unit"),
    (with_version(fixint(1)), "invalid type: integer `1`, expected string or map"),
    (with_version(bin8("1")), "invalid type: byte array, expected string or map"),
    (with_version(fixmap(0)), "invalid value: map, expected map with a single key"),
    (with_version(mapping((fixint(1), NIL))), "invalid value: integer `1`, expected variant index 0 <= i < 1"),
    (with_version(mapping((u16(0), NIL))), "invalid type: integer `0`, expected variant identifier"),
    (array(fixstr("1"), fixstr("t")), "invalid length 2, expected struct PlacementRouteRequest with 4 elements"),
    (array(fixstr("1"), fixstr("t"), fixstr("p"), fixint(9), NIL),
     "invalid length 5, expected 4 elements in sequence"),
    (fixstr("1"), 'invalid type: string "1", expected struct PlacementRouteRequest'),
    (params(("tenant_ref", fixstr("t"))), "missing field `schema_version`"),
], ids=["str", "map-nil", "map-empty", "index", "index-u64", "sequence", "unknown", "payload", "integer",
        "bin", "empty-map", "index-past", "index-u16", "short", "long", "text", "missing"])
def test_route_request(given, expected):
    if isinstance(expected, str):
        assert error("PlacementRoute", route(given)) == expected
    else:
        assert body("PlacementRoute", route(given)) == expected


# --- placement administration ----------------------------------------------------------------

def admin(op: bytes) -> bytes:
    return params(("op", op))


ASSIGN = canonical("PlacementAdmin", ("op", params(("operation", fixstr("assign")), ("tenant", fixstr("t")),
                                                    ("group", fixint(2)))))
# A range may run backwards: it is carried as given.
MOVE = canonical("PlacementAdmin", ("op", params(
    ("operation", fixstr("move")), ("tenant", fixstr("t")), ("range_start", fixint(10)), ("range_end", fixint(5)),
    ("target", fixint(3)))))


@pytest.mark.parametrize(("given", "expected"), [
    (params(("tenant", fixstr("t")), ("operation", fixstr("assign")), ("group", fixint(2))), ASSIGN),
    (array(fixstr("assign"), fixstr("t"), fixint(2)), ASSIGN),
    (mapping((fixint(1), fixint(2)), (bin8("operation"), u8(0)), (fixint(0), bin8("t"))), ASSIGN),
    (array(fixint(1), fixstr("t"), fixint(10), fixint(5), fixint(3)), MOVE),
    (params(("tenant", fixstr("t"))), "missing field `operation`"),
    (array(), "missing field `operation`"),
    (params(("operation", fixstr("assign")), ("operation", fixstr("move"))), "duplicate field `operation`"),
    (params(("operation", fixstr("assign"))), "missing field `tenant`"),
    (params(("operation", fixstr("assign")), ("tenant", fixstr("t")), ("group", fixint(2)), ("note", fixstr("x"))),
     "unknown field `note`, expected `tenant` or `group`"),
    (params(("operation", fixstr("Move"))), "unknown variant `Move`, expected one of `assign`, `move`, `abort_move`"),
    (params(("operation", fixint(3))), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (fixstr("assign"), 'invalid type: string "assign", expected internally tagged enum PlacementAdminOp'),
    (array(fixstr("assign"), fixstr("t")),
     "invalid length 1, expected struct variant PlacementAdminOp::Assign with 2 elements"),
    (array(fixstr("abort_move"), fixstr("m1"), fixstr("m2")), "invalid length 2, expected 1 element in sequence"),
    (array(fixstr("move"), fixstr("t"), fixint(1), fixint(2), negfixint(-1)),
     "invalid value: integer `-1`, expected u64"),
], ids=["tag-in-the-middle", "sequence", "keys-by-index", "move-backwards", "no-tag", "empty-sequence",
        "two-tags", "no-tenant", "extra-key", "capitalised", "index-past", "text", "short", "long", "negative"])
def test_admin_operation(given, expected):
    if isinstance(expected, str):
        assert error("PlacementAdmin", admin(given)) == expected
    else:
        assert body("PlacementAdmin", admin(given)) == expected


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=12)
u64s = st.integers(0, 2**64 - 1)
ADMIN_FIELDS = {
    "assign": (("tenant", texts), ("group", u64s)),
    "move": (("tenant", texts), ("range_start", u64s), ("range_end", u64s), ("target", u64s)),
    "abort_move": (("move_id", texts),),
}


@st.composite
def admin_ops(draw):
    tag = draw(st.sampled_from(list(ADMIN_FIELDS)))
    values = [(name, draw(strategy)) for name, strategy in ADMIN_FIELDS[tag]]
    if draw(st.booleans()):
        return [tag, *(v for _, v in values)]
    return dict(draw(st.permutations([("operation", tag), *values])))


STRATEGY = {
    TEXT: texts,
    U32: st.integers(0, 2**32 - 1),
    OPT_U32: st.none() | st.integers(0, 2**32 - 1),
    OPT_F64: st.none() | st.floats(allow_nan=False),
    OPT_USIZE: st.none() | u64s,
    U64: u64s,
    OPT_U64: st.none() | u64s,
    U64_LIST: st.lists(u64s, max_size=6),
    ROUTE: records(("schema_version", "tenant_ref", "partition_ref", "client_epoch"),
                   unit_spelling(["1"]), texts, texts, u64s),
    ADMIN: admin_ops(),
}


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, shuffled=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values, strict_map_key=False)
    for field, kind, _ in op.fields:
        got, sent = written[field], values.get(field)
        if kind == ROUTE:
            names = ["schema_version", "tenant_ref", "partition_ref", "client_epoch"]
            sent = [sent[n] for n in names] if isinstance(sent, dict) else sent
            assert list(got) == names
            assert list(got.values()) == ["1", *sent[1:]]
        elif kind == ADMIN:
            tag = sent[0] if isinstance(sent, list) else sent["operation"]
            names = [name for name, _ in ADMIN_FIELDS[tag]]
            fields = dict(zip(names, sent[1:])) if isinstance(sent, list) else sent
            assert list(got) == ["operation", *names]
            assert got == {"operation": tag, **{n: fields[n] for n in names}}
        else:
            assert got == sent
