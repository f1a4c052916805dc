"""Canonical bodies of the time-series, derived-series and statechart operations, and of the
series records that other requests carry (series expressions of derived plan columns, the
point-encoding record of market data), read from hand-spelled frames.

The seven time-series operations and `TsDefineSeries` read their params map by the flat params
rule (map only, keys by name or index, unknown keys refused); `field_names` and `tolerance` take
their defaults when absent and are always written. `Statechart` carries one externally tagged
operation whose record may arrive as a map (unknown keys skipped) or a sequence (trailing
defaulted fields left off). Payload bytes are opaque and written back as bin.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, Raw, array, as_frame, bin8, f64, fixarray, fixint, fixmap, fixstr, i8, i64, mapping,
    negfixint, request, run_on_small_stack, text, u8, u16, u64, canonical_params as canonical,
    params_body as body, params_error as error, params_map as params, value_body, value_canonical,
    value_error,
)
from params_family import Family, FamilyRules, Operation, opt, req

# --- the time-series family ------------------------------------------------------------------

TEXT = "text"
USIZE = "usize"
U64 = "u64"
I64 = "i64"
NAMES = "field names"
BYTES = "bytes"
TOLERANCE = "tolerance"

SERIES = req("series_id", TEXT)
OPERATIONS = tuple(Operation(*entry) for entry in (
    ("TsAppend", 350, (SERIES, req("n_fields", USIZE), req("bucket_ns", U64), opt("field_names", NAMES),
                       req("points_msgpack", BYTES))),
    ("TsRange", 351, (SERIES, req("from", I64), req("to", I64))),
    ("TsAsofJoin", 352, (SERIES, req("left_ts_msgpack", BYTES), opt("tolerance", TOLERANCE))),
    ("TsWindow", 353, (SERIES, req("from", I64), req("to", I64), req("width", I64), req("agg", TEXT))),
    ("TsGapFill", 354, (SERIES, req("from", I64), req("to", I64), req("step", I64))),
    ("TsEvict", 355, (SERIES, req("cutoff", I64))),
    ("TsDeleteSeries", 356, (SERIES,)),
    ("TsDefineSeries", 358, (SERIES, req("source", TEXT), req("expr", TEXT))),
))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    USIZE: lambda field: (u64(300), u16(300)),
    U64: lambda field: (u8(7), fixint(7)),
    I64: lambda field: (i64(-5), negfixint(-5)),
    NAMES: lambda field: (array(bin8(b"b"), fixstr("a")), array(fixstr("b"), fixstr("a"))),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),
    TOLERANCE: lambda field: (i8(9), fixint(9)),
}

FAMILY = Family(SAMPLE, default={NAMES: fixarray(0), TOLERANCE: fixint(0)}, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


def hexbytes(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


PREFIX = lambda name: fixmap(2) + fixstr("method") + text(name)  # noqa: E731

DOCUMENTED = [
    pytest.param("TsRange", params(("series_id", fixstr("s1")), ("from", fixint(0)), ("to", negfixint(-1))),
                 "a6 70 61 72 61 6d 73 83 a9 73 65 72 69 65 73 5f 69 64 a2 73 31 a4 66 72 6f 6d 00 a2 74 6f ff",
                 id="TsRange"),
    pytest.param("TsAsofJoin", params(("series_id", fixstr("s1")), ("left_ts_msgpack", bin8(b"\x90"))),
                 "a6 70 61 72 61 6d 73 83 a9 73 65 72 69 65 73 5f 69 64 a2 73 31 af 6c 65 66 74 5f 74 73 5f 6d 73"
                 " 67 70 61 63 6b c4 01 90 a9 74 6f 6c 65 72 61 6e 63 65 00", id="TsAsofJoin"),
    pytest.param("TsAppend", params(("series_id", fixstr("s1")), ("n_fields", fixint(2)), ("bucket_ns", fixint(0)),
                                    ("points_msgpack", bin8(b""))),
                 "a6 70 61 72 61 6d 73 85 a9 73 65 72 69 65 73 5f 69 64 a2 73 31 a8 6e 5f 66 69 65 6c 64 73 02 a9"
                 " 62 75 63 6b 65 74 5f 6e 73 00 ab 66 69 65 6c 64 5f 6e 61 6d 65 73 90 ae 70 6f 69 6e 74 73 5f 6d"
                 " 73 67 70 61 63 6b c4 00", id="TsAppend"),
]


@pytest.mark.parametrize(("name", "given", "params_hex"), DOCUMENTED)
def test_documented_params_byte_for_byte(name, given, params_hex):
    assert body(name, given) == PREFIX(name) + hexbytes(params_hex)


def append(**fields):
    """TsAppend params in declaration order; `field_names` only when given."""
    base = {"series_id": "s", "n_fields": 1, "bucket_ns": 0, "field_names": None, "points_msgpack": b""}
    given = {**base, **fields}
    return {k: v for k, v in given.items() if k != "field_names" or "field_names" in fields}


@pytest.mark.parametrize(("given", "message"), [
    (append(field_names=None), "invalid type: unit value, expected a sequence"),
    (append(field_names="a"), 'invalid type: string "a", expected a sequence'),
    (append(field_names=["a", 1]), "invalid type: integer `1`, expected a string"),
    (append(n_fields=-1), "invalid value: integer `-1`, expected usize"),
    (append(bucket_ns=-1), "invalid value: integer `-1`, expected u64"),
    (append(points_msgpack=[1, 256]), "invalid value: integer `256`, expected u8"),
    (append(points_msgpack=None), "invalid type: unit value, expected byte array"),
])
def test_append_refusals(given, message):
    assert value_error("TsAppend", given) == message


def test_append_field_names_absent_or_empty_are_one_value():
    assert value_body("TsAppend", append()) == value_body("TsAppend", append(field_names=[]))


@pytest.mark.parametrize("points", [Raw(fixstr("ab")), [0x61, 0x62], Raw(bin8(b"ab"))])
def test_append_points_in_every_byte_form(points):
    written = value_body("TsAppend", append(points_msgpack=points))
    assert msgpack.unpackb(written)["params"]["points_msgpack"] == b"ab"
    assert written.endswith(fixstr("points_msgpack") + bin8(b"ab"))


@pytest.mark.parametrize(("name", "given"), [
    ("TsRange", {"series_id": "", "from": 10, "to": -10}),
    ("TsWindow", {"series_id": "s", "from": 0, "to": 1, "width": 0, "agg": ""}),
    ("TsWindow", {"series_id": "s", "from": 0, "to": 1, "width": -3, "agg": "no such aggregation"}),
    ("TsGapFill", {"series_id": "s", "from": 0, "to": 0, "step": 0}),
    ("TsAppend", append(n_fields=0, field_names=["a", "a", ""])),
])
def test_no_relation_between_fields_is_checked(name, given):
    assert value_body(name, given) == value_canonical(name, given)


@pytest.mark.parametrize(("name", "given", "message"), [
    ("TsAsofJoin", {"series_id": "s", "left_ts_msgpack": b"", "tolerance": None},
     "invalid type: unit value, expected i64"),
    ("TsWindow", {"series_id": "s", "from": 0, "to": 1, "width": 1, "agg": 1},
     "invalid type: integer `1`, expected a string"),
    ("TsRange", {"series_id": "s", "from": Raw(u64(2**63)), "to": 0},
     "invalid value: integer `9223372036854775808`, expected i64"),
    ("TsRange", {"series_id": "s", "from": 1.5, "to": 0}, "invalid type: floating point `1.5`, expected i64"),
    ("TsEvict", {"series_id": "s", "from": 0}, "unknown field `from`, expected `series_id` or `cutoff`"),
    ("TsDeleteSeries", {1: "s"}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
])
def test_time_value_refusals(name, given, message):
    assert value_error(name, given) == message


def test_wide_time_values_shrink_to_their_smallest_form():
    given = params(("series_id", fixstr("s")), ("cutoff", hexbytes("d3 00 00 00 00 00 00 00 05")))
    assert body("TsEvict", given) == canonical("TsEvict", ("series_id", fixstr("s")), ("cutoff", fixint(5)))


def test_list_series_has_no_params():
    out = _canonical_request_body(request(fixstr("TsListSeries")))
    assert out == fixmap(1) + fixstr("method") + fixstr("TsListSeries")


# --- statecharts -----------------------------------------------------------------------------

def chart(op) -> dict:
    return {"op": op}


def chart_body(variant: str, record: bytes) -> bytes:
    return canonical("Statechart", ("op", fixmap(1) + text(variant) + record))


SEND_EVENT = (fixmap(4) + fixstr("instance_id") + fixstr("i1") + fixstr("event") + fixstr("go")
              + fixstr("payload") + NIL + fixstr("expected_version") + NIL)


def test_send_event_documented_bytes():
    out = value_body("Statechart", chart({"SendEvent": {"instance_id": "i1", "event": "go"}}))
    assert out == PREFIX("Statechart") + fixstr("params") + hexbytes(
        "81 a2 6f 70 81 a9 53 65 6e 64 45 76 65 6e 74 84 ab 69 6e 73 74 61 6e 63 65 5f 69 64 a2 69 31"
        " a5 65 76 65 6e 74 a2 67 6f a7 70 61 79 6c 6f 61 64 c0 b0 65 78 70 65 63 74 65 64 5f 76 65"
        " 72 73 69 6f 6e c0")
    assert out == chart_body("SendEvent", SEND_EVENT)


@pytest.mark.parametrize("op", [
    {"SendEvent": ["i1", "go"]},
    {"SendEvent": ["i1", "go", None, None]},
    {"SendEvent": {"event": "go", "instance_id": "i1", "note": [1, 2]}},
    {2: {0: "i1", 1: "go", 3: None}},
    {Raw(bin8(b"SendEvent")): {"instance_id": Raw(bin8(b"i1")), "event": "go"}},
])
def test_send_event_forms(op):
    assert value_body("Statechart", chart(op)) == chart_body("SendEvent", SEND_EVENT)


@pytest.mark.parametrize(("op", "variant", "record"), [
    ({"List": {}}, "List", {"def_id": None}),
    ({"List": []}, "List", {"def_id": None}),
    ({"List": [None]}, "List", {"def_id": None}),
    ({4: {"def_id": "d"}}, "List", {"def_id": "d"}),
    ({"GetState": {"instance_id": "x", "other": 1}}, "GetState", {"instance_id": "x"}),
    ({3: ["x"]}, "GetState", {"instance_id": "x"}),
    ({"Instantiate": ["d"]}, "Instantiate", {"def_id": "d", "context": None}),
    ({"Instantiate": {"def_id": "d", "context": {"b": 1, "a": 2, "b ": 3}}},
     "Instantiate", {"def_id": "d", "context": {"a": 2, "b": 1, "b ": 3}}),
    ({"Instantiate": {"def_id": "d", "context": Raw(hexbytes("83 a1 62 01 a1 61 02 a1 62 03"))}},
     "Instantiate", {"def_id": "d", "context": {"a": 2, "b": 3}}),
    ({"Define": {"def_msgpack": [1, 2, 3]}}, "Define", {"def_msgpack": b"\x01\x02\x03"}),
    ({"Define": ["abc"]}, "Define", {"def_msgpack": b"abc"}),
    ({"SendEvent": ["i", "e", [float("nan"), Raw(i8(5)), float("inf")], 7]},
     "SendEvent", {"instance_id": "i", "event": "e", "payload": [None, 5, None], "expected_version": 7}),
])
def test_statechart_operations(op, variant, record):
    assert value_body("Statechart", chart(op)) == value_canonical("Statechart", chart({variant: record}))


@pytest.mark.parametrize(("given", "message"), [
    (chart("List"), "invalid type: unit variant, expected struct variant"),
    (chart("GetState"), "invalid type: unit variant, expected struct variant"),
    (chart({}), "invalid value: map, expected map with a single key"),
    (chart({"List": {}, "GetState": {}}), "invalid value: map, expected map with a single key"),
    (chart({"define": {}}),
     "unknown variant `define`, expected one of `Define`, `Instantiate`, `SendEvent`, `GetState`, `List`"),
    (chart({Raw(bin8(b"Li\xffst")): {}}),
     "unknown variant `Li\ufffdst`, expected one of `Define`, `Instantiate`, `SendEvent`, `GetState`, `List`"),
    (chart({5: {}}), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (chart({-1: {}}), "invalid type: integer `-1`, expected variant identifier"),
    (chart(3), "invalid type: integer `3`, expected string or map"),
    (chart(Raw(bin8(b"List"))), "invalid type: byte array, expected string or map"),
    (chart({"List": 1}), "invalid type: integer `1`, expected struct variant"),
    (chart({"GetState": {"instance_id": "x", "instance_id ": 1, 0: "y"}}), "duplicate field `instance_id`"),
    (chart({"SendEvent": {}}), "missing field `instance_id`"),
    (chart({"SendEvent": {"instance_id": "i"}}), "missing field `event`"),
    (chart({"Instantiate": []}), "invalid length 0, expected struct variant StatechartOp::Instantiate with 2 elements"),
    (chart({"Instantiate": ["d", None, None]}), "invalid length 3, expected 2 elements in sequence"),
    (chart({"GetState": []}), "invalid length 0, expected struct variant StatechartOp::GetState with 1 element"),
    (chart({"Define": ["a", "b"]}), "invalid length 2, expected 1 element in sequence"),
    (chart({"SendEvent": ["i"]}), "invalid length 1, expected struct variant StatechartOp::SendEvent with 4 elements"),
    (chart({"SendEvent": ["i", "e", None, -1]}), "invalid value: integer `-1`, expected u64"),
    (chart({"Define": {"def_msgpack": [256]}}), "invalid value: integer `256`, expected u8"),
    (chart({"Define": {"def_msgpack": {}}}), "invalid type: map, expected byte array"),
    (chart({"Instantiate": ["d", {"k": [Raw(bin8(b"x"))]}]}),
     "invalid type: byte array, expected any valid JSON value"),
    (chart({"Instantiate": ["d", {Raw(bin8(b"k")): 1}]}), "invalid type: byte array, expected a string key"),
    ([{"List": {}}], "invalid type: sequence, expected struct variant Method::Statechart"),
    ({"ops": {"List": {}}}, "unknown field `ops`, expected `op`"),
    ({1: {"List": {}}}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ({}, "missing field `op`"),
    ({"op": {"List": {}}, Raw(fixstr("op")): "x"}, "duplicate field `op`"),
])
def test_statechart_refusals(given, message):
    assert value_error("Statechart", given) == message


def test_statechart_later_json_key_may_be_bin():
    given = chart({"Instantiate": ["d", {"a": 1, Raw(bin8(b"b")): 2}]})
    assert value_body("Statechart", given) == value_canonical(
        "Statechart", chart({"Instantiate": {"def_id": "d", "context": {"a": 1, "b": 2}}}))


# --- series expressions in derived plan columns ------------------------------------------------

def derive_plan(expr) -> dict:
    return {"ops": [{"Derive": {"columns": [{"expr": expr, "name": "c"}]}}]}


def unified_query(plan) -> dict:
    return {"txn_id": "t", "plan": plan}


def derive_body(expr) -> bytes:
    return value_body("TxnUnifiedQuery", unified_query(derive_plan(expr)))


CONST_25 = hexbytes("81 a5 43 6f 6e 73 74 81 a5 76 61 6c 75 65 cb 40 04 00 00 00 00 00 00")
LAG_PX = hexbytes("81 a4 43 61 6c 6c 83 a4 66 75 6e 63 a3 6c 61 67 a4 61 72 67 73 91 81 a7 43 68 61 6e 6e 65 6c"
                  " 81 a4 6e 61 6d 65 a2 70 78 a6 70 61 72 61 6d 73 91 cb 3f f0 00 00 00 00 00 00")
EMPTY_LAG = {"Call": {"func": "lag", "args": [], "params": []}}


@pytest.mark.parametrize(("expr", "written"), [
    ({"Const": {"value": 2.5}}, CONST_25),
    ({"Const": [Raw(b"\xca\x40\x20\x00\x00")]}, CONST_25),
    ({"Call": {"func": "lag", "args": [{"Channel": {"name": "px"}}], "params": [1]}}, LAG_PX),
    ({"Call": [{"lag": None}, [{"Channel": ["px"]}], [1.0]]}, LAG_PX),
])
def test_series_expression_documented_bytes(expr, written):
    out = derive_body(expr)
    assert written in out
    assert out == derive_body(Raw(written))


@pytest.mark.parametrize("expr", [
    {"Call": ["lag", [], []]},
    {2: {0: "lag", 1: [], 2: []}},
    {Raw(bin8(b"Call")): {7: None, "func": {0: {}}, "args": [], "params": [], "x": "y"}},
])
def test_series_expression_spellings(expr):
    assert derive_body(expr) == derive_body(EMPTY_LAG)


@pytest.mark.parametrize(("expr", "message"), [
    ("Const", "invalid type: unit variant, expected struct variant"),
    ("Nope", "unknown variant `Nope`, expected one of `Channel`, `Const`, `Call`"),
    ({}, "invalid value: map, expected map with a single key"),
    ({"Const": [1.0], "Channel": ["a"]}, "invalid value: map, expected map with a single key"),
    ({"Channel": Raw(fixmap(2) + fixstr("name") + fixstr("a") + fixstr("name") + fixstr("b"))},
     "duplicate field `name`"),
    ({"Call": {"func": "lag", "args": []}}, "missing field `params`"),
    ({"Call": ["lag", []]}, "invalid length 2, expected struct variant SeriesExpr::Call with 3 elements"),
    ({"Const": [1.0, 2.0]}, "invalid length 2, expected 1 element in sequence"),
    ({"Call": [{"lag": 1}, [], []]}, "invalid type: integer `1`, expected unit"),
    ({"Call": [12, [], []]}, "invalid type: integer `12`, expected string or map"),
    ({"Call": [{31: None}, [], []]}, "invalid value: integer `31`, expected variant index 0 <= i < 31"),
    ({"Call": ["lag", {}, []]}, "invalid type: map, expected a sequence"),
    ({"Call": ["lag", [], 1]}, "invalid type: integer `1`, expected a sequence"),
    ({"Call": ["lag", [], ["x"]]}, 'invalid type: string "x", expected f64'),
    ({"Call": ["lag", [{"Call": ["lag", ["Const"], []]}], []]}, "invalid type: unit variant, expected struct variant"),
])
def test_series_expression_refusals(expr, message):
    assert value_error("TxnUnifiedQuery", unified_query(derive_plan(expr))) == message


@pytest.mark.parametrize("func", ["ewma_halflife", {"ewma_halflife": None}, {"ewma_halflife": {}}, {12: None}])
def test_series_function_spellings(func):
    assert derive_body({"Call": [func, [], []]}) == derive_body({"Call": ["ewma_halflife", [], []]})


def test_series_expression_constants_keep_non_finite_values():
    out = derive_body({"Call": ["clip", [], [float("nan"), float("-inf"), 3]]})
    assert f64(float("-inf")) + f64(3.0) in out
    expr = msgpack.unpackb(out)["params"]["plan"]["ops"][0]["Derive"]["columns"][0]["expr"]
    assert math.isnan(expr["Call"]["params"][0])


# --- the point-encoding record of market data ----------------------------------------------

def encode_points(*entries) -> bytes:
    return params(("op", mapping((fixstr("op"), fixstr("encode_points")), *entries)))


ENCODED = canonical("FinanceMarket", ("op", hexbytes("82 a2 6f 70 ad") + b"encode_points" + fixstr("records") + fixarray(0)))


@pytest.mark.parametrize("key", [fixstr("records"), bin8(b"records"), fixint(0), u64(0)])
def test_encode_points_key_forms(key):
    assert body("FinanceMarket", encode_points((key, fixarray(0)))) == ENCODED


@pytest.mark.parametrize(("entries", "message"), [
    ((fixstr("Records"), fixarray(0)), "unknown field `Records`, expected `records`"),
    ((fixstr("record"), fixarray(0)), "unknown field `record`, expected `records`"),
    ((bin8(b"rec\xffords"), fixarray(0)), "unknown field `rec\ufffdords`, expected `records`"),
    ((fixint(1), fixarray(0)), "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ((u16(0), fixarray(0)), "invalid type: integer `0`, expected field identifier"),
    ((fixstr("records"), NIL), "invalid type: unit value, expected a sequence"),
    ((fixstr("records"), fixmap(0)), "invalid type: map, expected a sequence"),
])
def test_encode_points_key_refusals(entries, message):
    assert error("FinanceMarket", encode_points(entries)) == message


def test_encode_points_missing_and_repeated_records():
    assert error("FinanceMarket", encode_points()) == "missing field `records`"
    twice = encode_points((fixstr("records"), fixarray(0)), (fixstr("records"), fixarray(0)))
    assert error("FinanceMarket", twice) == "duplicate field `records`"


def test_encode_points_sequence_form():
    seq = lambda *items: params(("op", array(fixstr("encode_points"), *items)))  # noqa: E731
    assert body("FinanceMarket", seq(fixarray(0))) == ENCODED
    assert error("FinanceMarket", seq()) == \
        "invalid length 0, expected struct variant FinanceMarketOp::EncodePoints with 1 element"
    assert error("FinanceMarket", seq(fixarray(0), fixarray(0))) == \
        "invalid length 2, expected 1 element in sequence"


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=20)
i64s = st.integers(-2**63, 2**63 - 1)
STRATEGY = {
    TEXT: texts,
    USIZE: st.integers(0, 2**64 - 1),
    U64: st.integers(0, 2**64 - 1),
    I64: i64s,
    NAMES: st.lists(texts, max_size=4),
    BYTES: st.binary(max_size=32),
    TOLERANCE: i64s,
}


@st.composite
def series_request(draw):
    op = draw(st.sampled_from(OPERATIONS))
    values = {f.name: draw(STRATEGY[f.kind]) for f in op.fields
              if f.required or draw(st.booleans())}
    return op, values


def reads_back(frame: bytes) -> bytes:
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    return out


@settings(max_examples=300, deadline=None)
@given(series_request())
def test_series_bodies_read_back_to_themselves(case):
    op, values = case
    out = reads_back(request(fixstr(op.name), ("params", msgpack.packb(values, use_bin_type=True))))
    assert list(msgpack.unpackb(out)["params"]) == list(op.names)


json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3), max_leaves=8)
statechart_ops = st.one_of(
    st.builds(lambda b: {"Define": [b]}, st.binary(max_size=16)),
    st.builds(lambda d, c: {"Instantiate": {"def_id": d, "context": c}}, texts, json_values),
    st.builds(lambda i, e, p, v: {"SendEvent": [i, e, p, v]}, texts, texts, json_values,
              st.none() | st.integers(0, 2**64 - 1)),
    st.builds(lambda i: {"GetState": {"instance_id": i}}, texts),
    st.builds(lambda d: {"List": [d]}, st.none() | texts),
)


@settings(max_examples=300, deadline=None)
@given(statechart_ops)
def test_statechart_bodies_read_back_to_themselves(op):
    reads_back(request(fixstr("Statechart"), ("params", msgpack.packb({"op": op}, use_bin_type=True))))


series_exprs = st.recursive(
    st.builds(lambda n: {"Channel": {"name": n}}, texts) | st.builds(lambda x: {"Const": [x]}, st.floats()),
    lambda inner: st.builds(lambda f, a, p: {"Call": [f, a, p]},
                            st.sampled_from(["lag", "ewma", "mprofile", {"kbeta": None}, {30: {}}]),
                            st.lists(inner, max_size=3), st.lists(st.floats() | st.integers(-9, 9), max_size=3)),
    max_leaves=10)


@settings(max_examples=200, deadline=None)
@given(series_exprs)
def test_series_expression_bodies_read_back_to_themselves(expr):
    plan = msgpack.packb(unified_query(derive_plan(expr)), use_bin_type=True)
    reads_back(request(fixstr("TxnUnifiedQuery"), ("params", plan)))


# --- deep expression trees --------------------------------------------------------------------

CALL_HEAD = (fixmap(1) + fixstr("Call") + fixmap(3) + fixstr("func") + fixstr("lag") + fixstr("args")
             + fixarray(1))
CALL_END = fixstr("params") + fixarray(0)
CHANNEL = fixmap(1) + fixstr("Channel") + fixmap(1) + fixstr("name") + fixstr("px")


def nested_calls(levels: int) -> bytes:
    """`levels` calls of lag, each the only argument of the one above, around one channel."""
    return CALL_HEAD * levels + CHANNEL + CALL_END * levels


def derive_params(expr: bytes) -> bytes:
    """TxnUnifiedQuery params whose plan is one Derive of one column holding `expr`."""
    column = params(("expr", expr), ("name", fixstr("c")))
    derive = params(("Derive", params(("columns", array(column)))))
    return params(("txn_id", fixstr("t")), ("plan", params(("ops", array(derive)))))


# The frame, params, plan, ops, the Derive tag map and body, the column list and the column take
# eight containers; each call three (tag map, body, argument list), the channel two: 337 calls
# end at depth 1021 and 338 cross the budget of 1023 nested containers.
DEEPEST_CALLS = 337


def test_deep_expression_trees_on_a_small_stack():
    results = []

    def run():
        for levels in (DEEPEST_CALLS, DEEPEST_CALLS + 1):
            frame = request(fixstr("TxnUnifiedQuery"), ("params", derive_params(nested_calls(levels))))
            try:
                out = _canonical_request_body(frame)
                results.append((out, _canonical_request_body(as_frame(out))))
            except ValueError as refusal:
                results.append(str(refusal))

    run_on_small_stack(run)
    deepest, past = results
    assert deepest[0] == PREFIX("TxnUnifiedQuery") + fixstr("params") + derive_params(nested_calls(DEEPEST_CALLS))
    assert deepest[1] == deepest[0]
    assert past.endswith("depth limit exceeded")
