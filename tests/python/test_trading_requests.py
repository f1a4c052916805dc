"""Canonical bodies of the 23 trading-execution operations, read from hand-spelled frames.

Execution schedules and market impact, order matching, market-making quotes, order-book series,
order-flow impact and surveillance, flow toxicity and trade arrivals, and SABR volatility each read
their params map by one rule (map only, keys by name as str or bin or by field index, unknown and
repeated keys refused, every key required, no value checked beyond its type) and write
{"method": name, "params": {fields in declaration order}} back: numbers of float fields as 64-bit
floats, counts and clocks as unsigned integers in their smallest form. The orders of
`FinanceMatchOrders` come as maps or as sequences of their five values, and a key of an order that
names none of its fields is dropped. The tests check the documented bodies byte for byte, the
family's error texts per operation, each field kind's accepted forms and refusals, and that a
canonical body reads back to itself.
"""

from __future__ import annotations

import math
import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, TRUE, array, as_frame, bin8, f32, f64, fixarray, fixint, fixmap, fixstr, i8, i64,
    integer_forms, mapping, negfixint, text, u8, u16, u64, canonical_params as canonical,
    params_body as body, params_error as error, params_map as params,
)
from params_family import Family, FamilyRules, Operation, req, typed_params, written_params
from request_strategies import record

# --- the operations --------------------------------------------------------------------------

F64 = "f64"
USIZE = "usize"
U64 = "u64"
FLOATS = "f64 list"
ORDERS = "orders"


def floats(*names: str) -> tuple:
    return tuple(req(name, F64) for name in names)


def lists(*names: str) -> tuple:
    return tuple(req(name, FLOATS) for name in names)


INVENTORY_RISK = floats("inventory", "sigma", "gamma", "kappa")
SABR_MODEL = floats("t", "alpha", "beta", "rho", "nu")

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("FinanceTwap", 240,
     (req("total_quantity", F64), req("n_slices", USIZE), req("start_time", U64), req("interval_secs", U64))),
    ("FinanceVwap", 241,
     (req("total_quantity", F64), req("volume_profile", FLOATS), req("start_time", U64),
      req("interval_secs", U64))),
    ("FinanceMarketImpact", 242,
     floats("daily_volatility", "order_quantity", "average_daily_volume", "impact_coefficient")),
    ("FinanceMatchOrders", 244, (req("orders", ORDERS),)),
    ("FinanceAvellanedaStoikov", 245, floats("mid") + INVENTORY_RISK + floats("tau")),
    ("FinanceGltQuotes", 246, floats("mid") + INVENTORY_RISK + floats("a")),
    ("FinanceLogitQuotes", 247, floats("p_mid") + INVENTORY_RISK + floats("tau", "boundary_m")),
    ("FinanceGlostenMilgromSpread", 248, floats("alpha", "p")),
    ("FinanceExpectedPnlRate", 249, floats("delta", "a", "kappa", "alpha", "p", "v_h", "v_l")),
    ("FinanceBreakevenAlpha", 250, floats("delta", "p", "v_h", "v_l")),
    ("FinanceOfiSeries", 251, lists("ts", "bid_px", "bid_sz", "ask_px", "ask_sz") + floats("window_secs")),
    ("FinanceMicropriceSeries", 252, lists("bid_px", "bid_sz", "ask_px", "ask_sz")),
    ("FinanceVpinPm", 253, lists("buy_vol", "sell_vol", "p_mean")),
    ("FinanceHawkesMle", 254, lists("times") + floats("t_horizon") + (req("max_iter", USIZE),)),
    ("FinanceHardimanBouchaud", 255, lists("times") + floats("t_horizon") + (req("n_windows", USIZE),)),
    ("FinanceKyleLambda", 256, lists("price_changes", "signed_order_flow")),
    ("FinanceSurveillanceRisk", 257,
     lists("buy_vol", "sell_vol", "p_mean", "signed_flow", "price_changes") + floats("baseline_sigma")),
    ("FinanceOrderBookImbalance", 273, lists("v_bid", "v_ask")),
    ("FinanceQueueImbalance", 274, lists("bid_q", "ask_q", "bid_rate", "ask_rate")),
    ("FinanceRealizedVolTick", 275, (req("mid", FLOATS), req("window", USIZE))),
    ("FinanceSabrImpliedVol", 283, floats("f", "k") + SABR_MODEL),
    ("FinanceSabrSmile", 284, floats("f") + lists("strikes") + SABR_MODEL),
    ("FinanceSabrCalibrate", 285, floats("f", "t") + lists("strikes", "market_vols") + floats("beta")),
))
BY_NAME = {op.name: op for op in OPERATIONS}


# --- samples ---------------------------------------------------------------------------------

def seed(field: str) -> int:
    """A small number drawn from a field's name, so that a value written under another field shows."""
    return sum(field.encode()) % 97


ORDER_NAMES = ("id", "side", "price", "quantity", "timestamp")


def order_map(id_: str, side: str, price: float, quantity: float, timestamp: bytes) -> bytes:
    """An order as written: a map of its five fields in declaration order."""
    return params(("id", text(id_)), ("side", text(side)), ("price", f64(price)),
                  ("quantity", f64(quantity)), ("timestamp", timestamp))


# One input spelling and its canonical form per field kind.
SAMPLE = {
    F64: lambda field: (i8(seed(field)), f64(float(seed(field)))),
    USIZE: lambda field: (u64(seed(field) + 150), u8(seed(field) + 150)),
    U64: lambda field: (u16(seed(field)), fixint(seed(field))),
    FLOATS: lambda field: (array(fixint(seed(field)), f32(0.5)), array(f64(float(seed(field))), f64(0.5))),
    # The first order as a sequence, the second as a map with a note of the client's own.
    ORDERS: lambda field: (
        array(array(fixstr("o1"), fixstr("buy"), fixint(100), f32(2.5), u16(300)),
              params(("note", TRUE), ("id", bin8(b"o2")), ("side", fixstr("sell")), ("price", f64(99.5)),
                     ("quantity", fixint(1)), ("timestamp", fixint(7)))),
        array(order_map("o1", "buy", 100.0, 2.5, u16(300)), order_map("o2", "sell", 99.5, 1.0, fixint(7)))),
}

FAMILY = Family(SAMPLE)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


def one_field(op: Operation, name: str, value: bytes) -> bytes:
    """The params of `op` with every field given its sample input but `name`, given `value`."""
    return params(*((f.name, value if f.name == name else SAMPLE[f.kind](f.name)[0]) for f in op.fields))


def one_written(op: Operation, name: str, value: bytes) -> bytes:
    """The canonical body of `op` with every field its sample's canonical form but `name`'s, `value`."""
    return canonical(op.name, *((f.name, value if f.name == name else SAMPLE[f.kind](f.name)[1])
                                for f in op.fields))


# --- documented bodies -----------------------------------------------------------------------

def hx(spaced: str) -> bytes:
    return bytes.fromhex(spaced)


def after_tag(name: str, rest: str) -> bytes:
    """A body: the frame header, the tag and then `rest` (the key "params" and the record)."""
    return fixmap(2) + fixstr("method") + text(name) + hx(rest)


DOCUMENTED_BODIES = [
    pytest.param(
        "FinanceTwap",
        params(("total_quantity", f64(1000.0)), ("n_slices", fixint(10)), ("start_time", u16(300)),
               ("interval_secs", fixint(60))),
        after_tag("FinanceTwap",
                  "a6 70 61 72 61 6d 73 84 ae 74 6f 74 61 6c 5f 71 75 61 6e 74 69 74 79 cb 40 8f 40 00 00 00 00 00"
                  " a8 6e 5f 73 6c 69 63 65 73 0a aa 73 74 61 72 74 5f 74 69 6d 65 cd 01 2c"
                  " ad 69 6e 74 65 72 76 61 6c 5f 73 65 63 73 3c"),
        id="FinanceTwap"),
    pytest.param(
        "FinanceMatchOrders",
        params(("orders", array(params(("id", fixstr("o1")), ("side", fixstr("buy")), ("price", f64(100.5)),
                                       ("quantity", fixint(2)), ("timestamp", u16(300)))))),
        after_tag("FinanceMatchOrders",
                  "a6 70 61 72 61 6d 73 81 a6 6f 72 64 65 72 73 91 85 a2 69 64 a2 6f 31 a4 73 69 64 65 a3 62 75 79"
                  " a5 70 72 69 63 65 cb 40 59 20 00 00 00 00 00 a8 71 75 61 6e 74 69 74 79 cb 40 00 00 00 00 00"
                  " 00 00 a9 74 69 6d 65 73 74 61 6d 70 cd 01 2c"),
        id="FinanceMatchOrders"),
    pytest.param(
        "FinanceGlostenMilgromSpread", params(("alpha", f64(0.5)), ("p", f64(0.25))),
        after_tag("FinanceGlostenMilgromSpread",
                  "a6 70 61 72 61 6d 73 82 a5 61 6c 70 68 61 cb 3f e0 00 00 00 00 00 00 a1 70"
                  " cb 3f d0 00 00 00 00 00 00"),
        id="FinanceGlostenMilgromSpread"),
    pytest.param(
        "FinanceOrderBookImbalance", params(("v_bid", array(f64(1.0))), ("v_ask", fixarray(0))),
        after_tag("FinanceOrderBookImbalance",
                  "a6 70 61 72 61 6d 73 82 a5 76 5f 62 69 64 91 cb 3f f0 00 00 00 00 00 00 a5 76 5f 61 73 6b 90"),
        id="FinanceOrderBookImbalance"),
    pytest.param(
        "FinanceKyleLambda", params(("price_changes", array(f64(0.5))), ("signed_order_flow", array(negfixint(-2)))),
        after_tag("FinanceKyleLambda",
                  "a6 70 61 72 61 6d 73 82 ad 70 72 69 63 65 5f 63 68 61 6e 67 65 73 91 cb 3f e0 00 00 00 00 00 00"
                  " b1 73 69 67 6e 65 64 5f 6f 72 64 65 72 5f 66 6c 6f 77 91 cb c0 00 00 00 00 00 00 00"),
        id="FinanceKyleLambda"),
    pytest.param(
        "FinanceHawkesMle",
        params(("times", array(f64(0.5), f64(1.5))), ("t_horizon", fixint(2)), ("max_iter", u8(200))),
        after_tag("FinanceHawkesMle",
                  "a6 70 61 72 61 6d 73 83 a5 74 69 6d 65 73 92 cb 3f e0 00 00 00 00 00 00"
                  " cb 3f f8 00 00 00 00 00 00 a9 74 5f 68 6f 72 69 7a 6f 6e cb 40 00 00 00 00 00 00 00"
                  " a8 6d 61 78 5f 69 74 65 72 cc c8"),
        id="FinanceHawkesMle"),
    pytest.param(
        "FinanceSabrCalibrate",
        params(("f", fixint(100)), ("t", fixint(1)), ("strikes", array(fixint(100))),
               ("market_vols", array(f64(0.2))), ("beta", f64(0.5))),
        after_tag("FinanceSabrCalibrate",
                  "a6 70 61 72 61 6d 73 85 a1 66 cb 40 59 00 00 00 00 00 00 a1 74 cb 3f f0 00 00 00 00 00 00"
                  " a7 73 74 72 69 6b 65 73 91 cb 40 59 00 00 00 00 00 00"
                  " ab 6d 61 72 6b 65 74 5f 76 6f 6c 73 91 cb 3f c9 99 99 99 99 99 9a"
                  " a4 62 65 74 61 cb 3f e0 00 00 00 00 00 00"),
        id="FinanceSabrCalibrate"),
]


@pytest.mark.parametrize(("name", "given", "written"), DOCUMENTED_BODIES)
def test_documented_bodies(name, given, written):
    assert body(name, given) == written
    assert _canonical_request_body(as_frame(written)) == written


# --- field kinds -----------------------------------------------------------------------------

FLOAT_FIELDS = [(op.name, f.name) for op in OPERATIONS for f in op.fields if f.kind == F64]
COUNT_FIELDS = [(op.name, f.name, f.kind) for op in OPERATIONS for f in op.fields if f.kind in (USIZE, U64)]
LIST_FIELDS = [(op.name, f.name) for op in OPERATIONS for f in op.fields if f.kind == FLOATS]

# Float spellings and the 64-bit float each is written as.
FLOAT_INPUTS = [
    (fixint(3), 3.0), (negfixint(-2), -2.0), (u64(2**53 + 1), 2.0**53), (i64(-(2**63)), -(2.0**63)),
    (f32(0.1), float(struct.unpack(">f", struct.pack(">f", 0.1))[0])), (f64(-0.0), -0.0),
]


@pytest.mark.parametrize(("name", "field"), FLOAT_FIELDS)
def test_float_fields(name, field):
    op = BY_NAME[name]
    for spelled, value in FLOAT_INPUTS:
        assert body(name, one_field(op, field, spelled)) == one_written(op, field, f64(value))
    # Non-finite values keep their bits, a NaN payload and sign included.
    for bits in ("7ff8000000000001", "fff0000000000000", "7ff0000000000000"):
        assert body(name, one_field(op, field, hx("cb" + bits))) == one_written(op, field, hx("cb" + bits))
    for spelled, shown in ((TRUE, "boolean `true`"), (NIL, "unit value"), (fixstr("1"), 'string "1"'),
                         (fixarray(0), "sequence"), (bin8(b"1"), "byte array")):
        assert error(name, one_field(op, field, spelled)) == f"invalid type: {shown}, expected f64"


@pytest.mark.parametrize(("name", "field", "kind"), COUNT_FIELDS)
def test_count_and_clock_fields(name, field, kind):
    op = BY_NAME[name]
    for n in (0, 5, 127, 200, 70000, 2**32, 2**64 - 1):
        written = msgpack.packb(n)
        for spelled in integer_forms(n):
            assert body(name, one_field(op, field, spelled)) == one_written(op, field, written)
    for spelled, shown in ((negfixint(-1), "-1"), (i64(-(2**63)), str(-(2**63)))):
        assert error(name, one_field(op, field, spelled)) == f"invalid value: integer `{shown}`, expected {kind}"
    for spelled, shown in ((f64(2.0), "floating point `2.0`"), (f32(1.5), "floating point `1.5`"),
                         (NIL, "unit value"), (fixstr("5"), 'string "5"')):
        assert error(name, one_field(op, field, spelled)) == f"invalid type: {shown}, expected {kind}"


@pytest.mark.parametrize(("name", "field"), LIST_FIELDS)
def test_list_fields(name, field):
    op = BY_NAME[name]
    assert body(name, one_field(op, field, fixarray(0))) == one_written(op, field, fixarray(0))
    sixteen = [fixint(k) for k in range(16)]
    assert body(name, one_field(op, field, array(*sixteen))) == \
        one_written(op, field, b"\xdc\x00\x10" + b"".join(f64(float(k)) for k in range(16)))
    for spelled, shown in ((f64(0.5), "floating point `0.5`"), (NIL, "unit value"), (fixmap(0), "map"),
                         (bin8(b"\x01"), "byte array")):
        assert error(name, one_field(op, field, spelled)) == f"invalid type: {shown}, expected a sequence"
    assert error(name, one_field(op, field, array(fixint(1), fixstr("x")))) == \
        'invalid type: string "x", expected f64'


def test_lists_need_not_agree_in_length():
    spelled = params(("bid_px", array(fixint(1), fixint(2), fixint(3))), ("bid_sz", fixarray(0)),
                   ("ask_px", array(*[fixint(1)] * 5)), ("ask_sz", array(fixint(4))))
    assert body("FinanceMicropriceSeries", spelled) == canonical(
        "FinanceMicropriceSeries", ("bid_px", array(f64(1.0), f64(2.0), f64(3.0))), ("bid_sz", fixarray(0)),
        ("ask_px", array(*[f64(1.0)] * 5)), ("ask_sz", array(f64(4.0))))


# --- per-operation texts ---------------------------------------------------------------------

@pytest.mark.parametrize(("name", "key", "expected"), [
    ("FinanceMarketImpact", "quantity",
     "one of `daily_volatility`, `order_quantity`, `average_daily_volume`, `impact_coefficient`"),
    ("FinanceLogitQuotes", "mid",
     "one of `p_mid`, `inventory`, `sigma`, `gamma`, `kappa`, `tau`, `boundary_m`"),
    ("FinanceGltQuotes", "tau", "one of `mid`, `inventory`, `sigma`, `gamma`, `kappa`, `a`"),
    ("FinanceGlostenMilgromSpread", "q", "`alpha` or `p`"),
    ("FinanceMatchOrders", "order", "`orders`"),
    ("FinanceOfiSeries", "window_sec",
     "one of `ts`, `bid_px`, `bid_sz`, `ask_px`, `ask_sz`, `window_secs`"),
    ("FinanceKyleLambda", "signed_flow", "`price_changes` or `signed_order_flow`"),
    ("FinanceHardimanBouchaud", "max_iter", "one of `times`, `t_horizon`, `n_windows`"),
    ("FinanceHawkesMle", "n_windows", "one of `times`, `t_horizon`, `max_iter`"),
    ("FinanceSabrSmile", "k", "one of `f`, `strikes`, `t`, `alpha`, `beta`, `rho`, `nu`"),
    ("FinanceSabrCalibrate", "alpha", "one of `f`, `t`, `strikes`, `market_vols`, `beta`"),
])
def test_a_neighbouring_operations_field_is_unknown(name, key, expected):
    assert error(name, params((key, fixint(1)))) == f"unknown field `{key}`, expected {expected}"


@pytest.mark.parametrize(("name", "missing", "left_out"), [
    ("FinanceMarketImpact", "daily_volatility", ("daily_volatility", "impact_coefficient")),
    ("FinanceLogitQuotes", "boundary_m", ("boundary_m",)),
    ("FinanceQueueImbalance", "bid_rate", ("bid_rate", "ask_rate")),
    ("FinanceSurveillanceRisk", "baseline_sigma", ("baseline_sigma",)),
    ("FinanceVpinPm", "sell_vol", ("sell_vol", "p_mean")),
    ("FinanceSabrCalibrate", "beta", ("beta",)),
    ("FinanceSabrCalibrate", "strikes", ("beta", "strikes")),
])
def test_the_first_missing_field_in_declaration_order(name, missing, left_out):
    op = BY_NAME[name]
    given = params(*((f.name, SAMPLE[f.kind](f.name)[0]) for f in reversed(op.fields) if f.name not in left_out))
    assert error(name, given) == f"missing field `{missing}`"


# --- orders ----------------------------------------------------------------------------------

O1 = order_map("o1", "buy", 100.5, 2.0, u16(300))


def match(*orders: bytes) -> bytes:
    return params(("orders", array(*orders)))


def matched(*orders: bytes) -> bytes:
    return canonical("FinanceMatchOrders", ("orders", array(*orders)))


def o1_with(*entries: tuple[bytes, bytes], first: bool = False) -> bytes:
    """The documented order with `entries` added before or after its five fields."""
    fields = [(text(k), v) for k, v in (("id", fixstr("o1")), ("side", fixstr("buy")), ("price", f64(100.5)),
                                        ("quantity", fixint(2)), ("timestamp", u16(300)))]
    return mapping(*(list(entries) + fields if first else fields + list(entries)))


@pytest.mark.parametrize("extra", [
    pytest.param((fixstr("note"), fixstr("x")), id="text"),
    pytest.param((fixstr("note"), b"\xd4\x01\x00"), id="unread-extension"),
    pytest.param((bin8(b"memo"), fixmap(0)), id="bin"),
    pytest.param((bin8(b"\xff\x61"), NIL), id="bin-not-utf8"),
    pytest.param((fixstr("ID"), fixint(5)), id="case"),
    pytest.param((fixint(5), TRUE), id="index-5"),
    pytest.param((u8(200), NIL), id="uint8-index"),
    pytest.param((u64(2**64 - 1), NIL), id="uint64-index"),
])
@pytest.mark.parametrize("first", [True, False], ids=["before", "after"])
def test_order_keys_naming_no_field_are_dropped(extra, first):
    assert body("FinanceMatchOrders", match(o1_with(extra, extra, first=first))) == matched(O1)


@pytest.mark.parametrize(("key", "shown"), [
    (u16(2), "integer `2`"), (b"\xce\x00\x00\x00\x07", "integer `7`"), (negfixint(-1), "integer `-1`"),
    (i8(0), "integer `0`"), (TRUE, "boolean `true`"), (f64(1.5), "floating point `1.5`"), (NIL, "unit value"),
])
def test_order_keys_of_other_kinds_are_refused(key, shown):
    assert error("FinanceMatchOrders", match(o1_with((key, NIL)))) == \
        f"invalid type: {shown}, expected field identifier"


@pytest.mark.parametrize(("order", "expected"), [
    (o1_with((fixstr("price"), TRUE)), "duplicate field `price`"),
    (o1_with((fixint(4), b"\xd4\x01\x00")), "duplicate field `timestamp`"),
    (o1_with((bin8(b"id"), NIL)), "duplicate field `id`"),
    (params(("id", fixstr("o1")), ("side", fixstr("b")), ("price", fixint(1)), ("quantity", fixint(1))),
     "missing field `timestamp`"),
    (params(("price", fixint(1))), "missing field `id`"),
    (array(fixstr("o1"), fixstr("buy"), f64(100.5)), "invalid length 3, expected struct Order with 5 elements"),
    (fixarray(0), "invalid length 0, expected struct Order with 5 elements"),
    (array(fixstr("o1"), fixstr("buy"), fixint(1), fixint(1), fixint(1), NIL),
     "invalid length 6, expected 5 elements in sequence"),
    (array(fixstr("o1"), fixstr("buy"), fixint(1), fixstr("q"), fixint(1), NIL),
     'invalid type: string "q", expected f64'),
    (NIL, "invalid type: unit value, expected struct Order"),
    (fixstr("o1"), 'invalid type: string "o1", expected struct Order'),
    (params(("id", fixint(5))), "invalid type: integer `5`, expected a string"),
    (params(("id", bin8(b"\xff"))), "invalid value: byte array, expected a string"),
    (params(("side", NIL)), "invalid type: unit value, expected a string"),
    (params(("timestamp", negfixint(-1))), "invalid value: integer `-1`, expected u64"),
    (params(("timestamp", f64(2.0))), "invalid type: floating point `2.0`, expected u64"),
    (params(("quantity", fixstr("2"))), 'invalid type: string "2", expected f64'),
])
def test_order_refusals(order, expected):
    # A good order before the faulty one: the refusal does not say which order failed.
    assert error("FinanceMatchOrders", match(O1, order)) == expected


def test_orders_are_a_sequence():
    assert error("FinanceMatchOrders", params(("orders", fixmap(0)))) == \
        "invalid type: map, expected a sequence"
    assert body("FinanceMatchOrders", match()) == matched()


@pytest.mark.parametrize("side", ["sell", "SELL", "", "achat \u00e0 cours limit\u00e9", "s" * 40])
def test_any_side_is_carried(side):
    given = params(("id", bin8(b"o1")), ("side", text(side)), ("price", fixint(1)), ("quantity", fixint(1)),
                   ("timestamp", i8(5)))
    assert body("FinanceMatchOrders", match(given)) == matched(order_map("o1", side, 1.0, 1.0, fixint(5)))


def test_orders_keep_their_order_and_their_duplicates():
    o2 = order_map("o1", "sell", 99.0, 1.0, fixint(0))
    assert body("FinanceMatchOrders", match(o2, O1, o2)) == matched(o2, O1, o2)


# --- canonical bodies read back unchanged ----------------------------------------------------

numbers = st.one_of(st.floats(), st.floats(width=32), st.integers(-2**63, 2**64 - 1))
counts = st.integers(0, 2**64 - 1)
texts = st.text(max_size=20)
order_values = st.tuples(texts, texts, numbers, numbers, counts)
extra_entries = st.dictionaries(st.sampled_from(["note", "ID", "tag"]), st.none() | texts, max_size=2)


@st.composite
def orders(draw):
    values = draw(order_values)
    spelled = draw(record(ORDER_NAMES, values))
    if isinstance(spelled, dict):
        spelled = {**draw(extra_entries), **spelled}
    return spelled


STRATEGY = {
    F64: numbers,
    USIZE: counts,
    U64: counts,
    FLOATS: st.lists(numbers, max_size=8),
    ORDERS: st.lists(orders(), max_size=4),
}


def as_f64(x) -> float:
    return float(x)


def same_float(got: float, sent) -> bool:
    want = as_f64(sent)
    return (math.isnan(got) and math.isnan(want)) or struct.pack(">d", got) == struct.pack(">d", want)


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, all_fields=True, shuffled=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values, strict_map_key=False)
    for f in op.fields:
        got, sent = written[f.name], values[f.name]
        if f.kind == F64:
            assert same_float(got, sent)
        elif f.kind == FLOATS:
            assert len(got) == len(sent) and all(same_float(g, s) for g, s in zip(got, sent))
        elif f.kind == ORDERS:
            assert len(got) == len(sent)
            for g, s in zip(got, sent):
                fields = s if isinstance(s, list) else [s[name] for name in ORDER_NAMES]
                assert list(g) == list(ORDER_NAMES)
                assert [g["id"], g["side"], g["timestamp"]] == [fields[0], fields[1], fields[4]]
                assert same_float(g["price"], fields[2]) and same_float(g["quantity"], fields[3])
        else:
            assert got == sent
