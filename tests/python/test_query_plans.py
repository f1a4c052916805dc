"""Plans of tensor, spatial, sensor, probabilistic, belief and decision operators, with predicates
of every kind, spelled in any accepted form: bodies as maps (keys by name as str or bin, or by
position, in any order, with keys that name no field) or as sequences, variants by name or index,
numbers in any integer or float form. Each is accepted through `TxnUnifiedQuery`, and its
canonical body is a fixed point: sent again as a frame it gives the same bytes.
"""

from __future__ import annotations

import struct

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, array, bin8, fixint, fixmap, fixstr, i8, i16, i32, i64, mapping, request, str8, text, u8,
    u16, u32, u64,
)

SETTINGS = settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
NAME = "TxnUnifiedQuery"
HEAD = fixmap(2) + fixstr("method") + text(NAME) + fixstr("params")


# --- scalar spellings ------------------------------------------------------------------------

def integer_forms(n: int) -> list[bytes]:
    """Every MessagePack encoding of the integer `n`."""
    forms = []
    for lo, hi, enc in ((0, 2**7 - 1, fixint), (0, 2**8 - 1, u8), (0, 2**16 - 1, u16), (0, 2**32 - 1, u32),
                        (0, 2**64 - 1, u64), (-(2**7), 2**7 - 1, i8), (-(2**15), 2**15 - 1, i16),
                        (-(2**31), 2**31 - 1, i32), (-(2**63), 2**63 - 1, i64)):
        if lo <= n <= hi:
            forms.append(enc(n))
    return forms


def integers(lo: int, hi: int) -> st.SearchStrategy[bytes]:
    return st.integers(lo, hi).flatmap(lambda n: st.sampled_from(integer_forms(n)))


def index_key(position: int) -> st.SearchStrategy[bytes]:
    """A position as a key or tag: positive fixint, uint 8 or uint 64."""
    return st.sampled_from([fixint(position), u8(position), u64(position)])


def name_key(name: str) -> st.SearchStrategy[bytes]:
    raw = name.encode()
    return st.sampled_from([text(raw), str8(raw), bin8(raw)])


texts = st.text(max_size=12).flatmap(lambda s: name_key(s))
floats = st.one_of(
    integers(-(2**63), 2**64 - 1),
    st.floats(width=32).map(lambda x: b"\xca" + struct.pack(">f", x)),
    st.floats().map(lambda x: b"\xcb" + struct.pack(">d", x)),
)
U64, U32, U8 = integers(0, 2**64 - 1), integers(0, 2**32 - 1), integers(0, 255)
I64 = integers(-(2**63), 2**63 - 1)


def lists(element: st.SearchStrategy[bytes], max_size: int = 3) -> st.SearchStrategy[bytes]:
    return st.lists(element, max_size=max_size).map(lambda items: array(*items))


def optional(inner: st.SearchStrategy[bytes]) -> st.SearchStrategy[bytes]:
    return st.one_of(st.just(NIL), inner)


# --- records and enumerations ----------------------------------------------------------------

Fields = tuple[tuple[str, st.SearchStrategy[bytes]], ...]


@st.composite
def body(draw, fields: Fields) -> bytes:
    """A record body: a map in any key order, keys by name or position, perhaps with a key that
    names no field; or the sequence of the values."""
    values = [draw(strategy) for _, strategy in fields]
    if draw(st.booleans()):
        return array(*values)
    entries = []
    for position, ((name, _), value) in enumerate(zip(fields, values)):
        key = draw(st.one_of(name_key(name), index_key(position)))
        entries.append((key, value))
    if draw(st.booleans()):
        unknown = draw(st.one_of(name_key("note"), index_key(len(fields) + draw(st.integers(0, 3)))))
        entries.append((unknown, draw(st.one_of(texts, U64, st.just(NIL)))))
    return mapping(*draw(st.permutations(entries)))


@st.composite
def external(draw, variants: tuple[tuple[str, Fields | None], ...]) -> bytes:
    """An externally tagged value: a unit variant as its name or a one-entry map to nil or {},
    a struct variant as a one-entry map from its name or index to its body."""
    index = draw(st.integers(0, len(variants) - 1))
    name, fields = variants[index]
    tag = draw(st.one_of(name_key(name), index_key(index)))
    if fields is None:
        if draw(st.booleans()):
            return text(name)
        return mapping((tag, draw(st.sampled_from([NIL, fixmap(0)]))))
    return mapping((tag, draw(body(fields))))


@st.composite
def internal(draw, variants: tuple[tuple[str, Fields], ...]) -> bytes:
    """An internally tagged value: the tag under "kind" anywhere among the fields, or first in
    the sequence form."""
    index = draw(st.integers(0, len(variants) - 1))
    name, fields = variants[index]
    tag = draw(st.one_of(name_key(name), index_key(index)))
    values = [draw(strategy) for _, strategy in fields]
    if draw(st.booleans()):
        return array(tag, *values)
    entries = [(draw(name_key("kind")), tag)]
    entries += [(draw(st.one_of(name_key(field), index_key(k))), value)
                for k, ((field, _), value) in enumerate(zip(fields, values))]
    return mapping(*draw(st.permutations(entries)))


def unit_enum(*names: str) -> st.SearchStrategy[bytes]:
    return external(tuple((name, None) for name in names))


# --- predicates ------------------------------------------------------------------------------

@st.composite
def literal_values(draw) -> bytes:
    index = draw(st.integers(0, 2))
    tag = draw(st.one_of(name_key(("Str", "Num", "Bool")[index]), index_key(index)))
    payload = draw((texts, floats, st.sampled_from([b"\xc2", b"\xc3"]))[index])
    return mapping((tag, payload))


json_values = st.recursive(
    st.one_of(st.just(NIL), st.sampled_from([b"\xc2", b"\xc3"]), I64, floats,
              st.text(max_size=6).map(text)),
    lambda inner: st.one_of(
        lists(inner),
        st.lists(st.tuples(st.text(max_size=4).map(text), inner), max_size=3).map(lambda kv: mapping(*kv)),
    ),
    max_leaves=6,
)
COLUMN_WKT: Fields = (("column", texts), ("wkt", texts))
SPATIAL = ("SpatialWithin", "SpatialDWithin", "SpatialContains", "SpatialCovers", "SpatialTouches",
           "SpatialCrosses", "SpatialOverlaps", "SpatialEquals", "SpatialDisjoint")


def predicates(inner: st.SearchStrategy[bytes]) -> st.SearchStrategy[bytes]:
    json_path_op = external((("Exists", None), ("Eq", (("value", json_values),)),
                             ("Contains", (("value", json_values),))))
    variants = (
        ("Eq", (("prop", texts), ("value", texts))),
        ("GtNum", (("prop", texts), ("n", floats))),
        ("LtNum", (("prop", texts), ("n", floats))),
        ("Cmp", (("prop", texts), ("op", unit_enum("Eq", "Ne", "Gt", "Ge", "Lt", "Le")), ("value", literal_values()))),
        ("In", (("prop", texts), ("values", lists(literal_values())))),
        ("Between", (("prop", texts), ("lo", literal_values()), ("hi", literal_values()))),
        ("IsNull", (("prop", texts),)),
        ("And", (("preds", lists(inner)),)),
        ("Or", (("preds", lists(inner)),)),
        ("Not", (("pred", inner),)),
        ("JsonPath", (("path", texts), ("op", json_path_op))),
    ) + tuple((name, COLUMN_WKT + ((("distance", floats),) if name == "SpatialDWithin" else ()))
              for name in SPATIAL)
    return external(variants)


leaf_predicates = st.tuples(st.one_of(name_key("IsNull"), index_key(6)), body((("prop", texts),))).map(
    lambda tag_body: mapping(tag_body))
preds = st.recursive(leaf_predicates, predicates, max_leaves=8)


# --- operators -------------------------------------------------------------------------------

ranges = lists(st.tuples(U64, U64).map(lambda pair: array(*pair)))
tensor_op_kind = external((
    ("Slice", (("ranges", ranges),)),
    ("Reduce", (("axis", U64), ("kind", unit_enum("Sum", "Mean", "Max", "Min")))),
    ("Elementwise", (("op", unit_enum("Add", "Sub", "Mul", "Div")), ("scalar", floats))),
))
spatial_op_kind = external((
    ("Buffer", (("distance", floats),)), ("ConvexHull", None), ("Simplify", (("tolerance", floats),)),
    ("Centroid", None), ("Union", (("wkt", texts),)), ("Intersection", (("wkt", texts),)),
    ("Difference", (("wkt", texts),)),
))
fuse_stream = body((("layer", texts), ("interp", unit_enum("nearest", "linear", "asof_hold"))))
fuse_clock = external((
    ("uniform", (("from_ns", I64), ("to_ns", I64), ("step_ns", I64))),
    ("tumbling", (("width_ns", I64), ("step_ns", I64))),
))
evidence = internal((
    ("bernoulli", (("successes", floats), ("failures", floats))),
    ("gaussian", (("observations", lists(floats)), ("known_variance", floats))),
))
prob_query = st.one_of(
    internal((("expectation", ()), ("marginal", (("at", floats), ("label", optional(texts)))),
              ("conditional", (("evidence", evidence),)), ("sample", (("seed", U64),)))),
    # A marginal may leave out its defaulted fields.
    st.sampled_from([mapping((fixstr("kind"), fixstr("marginal"))), array(fixstr("marginal"))]),
)
attribution = (
    ("input", external((("Score", None), ("Property", (("name", texts),))))),
    ("value", external((("Sum", None), ("Mean", None), ("Max", None), ("Min", None),
                        ("Percentile", (("p", U8),))))),
    ("method", external((("Linear", None), ("Shapley", None), ("ShapleySampled", (("samples", U32), ("seed", U64))),
                         ("Owen", (("by", texts),))))),
)

# Operators with their index in the operator enumeration.
OPERATORS: dict[str, tuple[int, Fields]] = {
    "SpatialScan": (22, (("layer", texts), ("bbox", st.tuples(floats, floats, floats, floats).map(lambda b: array(*b))))),
    "Reproject": (23, (("to_epsg", U32), ("from_epsg", optional(U32)))),
    "SpatialOp": (24, (("kind", spatial_op_kind),)),
    "TensorScan": (25, (("layer", texts),)),
    "TensorOp": (26, (("kind", tensor_op_kind),)),
    "SensorFuse": (28, (("streams", lists(texts)), ("tolerance_ns", U64))),
    "SensorAlign": (29, (("streams", lists(fuse_stream)), ("clock", fuse_clock), ("tolerance_ns", optional(U64)))),
    "TsScan": (30, (("series", lists(texts)), ("from", floats), ("to", floats))),
    "Probabilistic": (35, (("query", prob_query),)),
    "EvidenceFor": (36, (("claim_id", texts),)),
    "Contradicts": (37, (("node_id", texts),)),
    "SupportedBy": (38, (("node_id", texts),)),
    "BeliefAsOf": (39, (("ts", floats),)),
    "SourceReliability": (40, (("source_id", texts),)),
    "ConfidenceOp": (41, ()),
    "ExplainBelief": (42, (("node_id", texts),)),
    "Attribute": (43, attribution),
    "DecisionScan": (44, (("preds", lists(preds)),)),
}


@st.composite
def operators(draw) -> bytes:
    name = draw(st.sampled_from(sorted(OPERATORS)))
    index, fields = OPERATORS[name]
    tag = draw(st.one_of(name_key(name), index_key(index)))
    return mapping((tag, draw(body(fields))))


def plan_frame(ops: bytes) -> bytes:
    params = mapping((fixstr("txn_id"), fixstr("t")), (fixstr("plan"), mapping((fixstr("ops"), ops))))
    return request(text(NAME), ("params", params))


@SETTINGS
@given(st.lists(operators(), min_size=1, max_size=4))
def test_plans_are_accepted_and_canonical_output_is_a_fixed_point(ops):
    written = _canonical_request_body(plan_frame(array(*ops)))
    assert written.startswith(HEAD)
    again = _canonical_request_body(request(text(NAME), ("params", written[len(HEAD):])))
    assert again == written
