"""Canonical bodies of the `FinanceMarket` operation, read from hand-spelled frames.

The params are {"op": operation}, a map only; the operation is tagged by "op" inside its own map
(or leads the sequence of its payload values). The tests check the documented bodies byte for
byte, the refusals of the params, the tag and the payloads (bars, calendars, timeframes), and
that a canonical body sent again reads back to itself.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, params_frame, value_body, value_error
from request_strategies import record, records, unit_spelling

NAME = "FinanceMarket"
OPS = ("encode_points", "resolve", "rollup", "indicators", "signal_replay", "signal_advance",
       "signal_scan", "flip_confidence", "backtest_run", "decimate", "analysis_snapshot")
OP_LIST = "one of " + ", ".join(f"`{op}`" for op in OPS)

BAR_NAMES = ("open_time", "close_time", "open", "high", "low", "close", "volume", "status",
             "revision", "known_at")
BAR = dict(zip(BAR_NAMES, (1, 2, 3, 4, 5, 6, 7, "final", 1, 9)))
UTC = {"kind": "utc24x7"}
DAY = {"unit": "day"}
CALENDAR = {"id": "XNYS", "offsets": [{"from": 0, "offset_minutes": -300}],
            "session_open_minute": 570, "session_close_minute": 960, "trading_weekdays": 31,
            "holidays": [20000, 19000, 20000], "early_closes": [{"day": 19000, "close_minute": 780}],
            "pre_market_open_minute": 240, "post_market_close_minute": None}


def body(params) -> bytes:
    return value_body(NAME, params)


def error(params) -> str:
    return value_error(NAME, params)


def canonical(op_entries: bytes) -> bytes:
    """The body with the params {"op": <op_entries>} already spelled canonically."""
    return b"\x82\xa6method\xadFinanceMarket\xa6params\x81\xa2op" + op_entries


def rollup(watermark, **extra):
    return {"op": {"op": "rollup", "bars": [], "calendar": UTC, "timeframe": DAY,
                   "watermark": watermark, **extra}}


@pytest.mark.parametrize(("given", "expected"), [
    pytest.param({"op": {"op": "encode_points", "records": []}},
                 b"\x82\xa2op\xadencode_points\xa7records\x90", id="encode-points"),
    pytest.param({"op": {"records": [], "op": "encode_points"}},
                 b"\x82\xa2op\xadencode_points\xa7records\x90", id="tag-after-payload"),
    pytest.param({0: {"op": 0, 0: []}},
                 b"\x82\xa2op\xadencode_points\xa7records\x90", id="by-index"),
    pytest.param({"op": ["encode_points", []]},
                 b"\x82\xa2op\xadencode_points\xa7records\x90", id="op-as-sequence"),
    pytest.param({"op": {"op": "resolve", "finality": "final_only"}},
                 b"\x85\xa2op\xa7resolve\xa7records\x90\xa6points\x90\xa5as_of\xc0"
                 b"\xa8finality\xaafinal_only", id="resolve-defaults"),
    pytest.param({"op": {"op": "resolve", "as_of": None, "finality": "include_provisional"}},
                 b"\x85\xa2op\xa7resolve\xa7records\x90\xa6points\x90\xa5as_of\xc0"
                 b"\xa8finality\xb3include_provisional", id="resolve-as-of-nil"),
    pytest.param({"op": {"op": "resolve", "finality": {1: None}, "as_of": -33,
                         "points": [[5, [1.0, 2.5]]], "records": [list(BAR.values())]}},
                 b"\x85\xa2op\xa7resolve\xa7records\x91" + msgpack.packb(BAR)
                 + b"\xa6points\x91\x82\xa2ts\x05\xa6values\x92\xcb"
                 + bytes.fromhex("3ff0000000000000") + b"\xcb" + bytes.fromhex("4004000000000000")
                 + b"\xa5as_of\xd0\xdf\xa8finality\xb3include_provisional", id="resolve-full"),
    pytest.param(rollup(0),
                 b"\x85\xa2op\xa6rollup\xa4bars\x90\xa8calendar\x81\xa4kind\xa7utc24x7"
                 b"\xa9timeframe\x81\xa4unit\xa3day\xa9watermark\x00", id="rollup"),
])
def test_documented_bodies(given, expected):
    out = body(given)
    assert out == canonical(expected)
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize(("watermark", "spelled"), [(-1, b"\xff"), (128, b"\xcc\x80"), (-33, b"\xd0\xdf")])
def test_watermark_smallest_forms(watermark, spelled):
    assert body(rollup(watermark)).endswith(b"\xa9watermark" + spelled)


def test_exchange_calendar_and_seventeen_bars():
    out = body({"op": {"op": "rollup", "bars": [BAR] * 17, "calendar": {"kind": "exchange", "calendar": CALENDAR},
                       "timeframe": {"unit": "minutes", "n": 15}, "watermark": 1000}})
    assert b"\xa4bars\xdc\x00\x11" in out
    decoded = msgpack.unpackb(out, strict_map_key=False)
    assert decoded["params"]["op"]["calendar"] == {"kind": "exchange", "calendar": CALENDAR}
    assert decoded["params"]["op"]["timeframe"] == {"unit": "minutes", "n": 15}


ENC = "internally tagged enum FinanceMarketOp"


@pytest.mark.parametrize(("given", "expected"), [
    ({}, "missing field `op`"),
    ({"op": {"op": "encode_points", "records": []}, "x": 1}, "unknown field `x`, expected `op`"),
    ({1: {}}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ([{"op": "encode_points", "records": []}], "invalid type: sequence, expected struct variant Method::FinanceMarket"),
    ({"op": {"op": 11}}, "invalid value: integer `11`, expected variant index 0 <= i < 11"),
    ({"op": {"op": -1}}, "invalid type: integer `-1`, expected variant identifier"),
    ({"op": {"op": "Rollup"}}, f"unknown variant `Rollup`, expected {OP_LIST}"),
    ({"op": {"records": []}}, "missing field `op`"),
    ({"op": "encode_points"}, f'invalid type: string "encode_points", expected {ENC}'),
    ({"op": None}, f"invalid type: unit value, expected {ENC}"),
    ({"op": []}, "missing field `op`"),
    ({"op": {"op": "resolve"}}, "missing field `finality`"),
    ({"op": ["resolve"]}, "invalid length 3, expected struct variant FinanceMarketOp::Resolve with 4 elements"),
    ({"op": ["resolve", [], []]}, "invalid length 3, expected struct variant FinanceMarketOp::Resolve with 4 elements"),
    ({"op": ["encode_points"]}, "invalid length 0, expected struct variant FinanceMarketOp::EncodePoints with 1 element"),
    ({"op": ["encode_points", [], 1]}, "invalid length 2, expected 1 element in sequence"),
    ({"op": {"op": "rollup", "bars": []}}, "missing field `calendar`"),
    (rollup(None), "invalid type: unit value, expected i64"),
    (rollup(Raw(b"\xcf\x80\x00\x00\x00\x00\x00\x00\x00")),
     "invalid value: integer `9223372036854775808`, expected i64"),
    ({"op": {"op": "indicators", 2: 1}}, "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ({"op": {"op": "signal_advance", "bars": []}}, "missing field `state`"),
    ({"op": {"op": "backtest_run", "request": {}}}, "unknown field `request`, expected `draft`"),
    ({"op": {"op": "encode_points", "records": {}}}, "invalid type: map, expected a sequence"),
    ({"op": {"op": "encode_points", "records": [BAR, {**BAR, "volume": 1.5}]}},
     "invalid type: floating point `1.5`, expected i64"),
    (rollup(0, timeframe="day"), 'invalid type: string "day", expected internally tagged enum Timeframe'),
    (rollup(0, calendar={"kind": "exchange", "calendar": {**CALENDAR, "session_open_minute": 65536}}),
     "invalid value: integer `65536`, expected u16"),
])
def test_refusals(given, expected):
    assert error(given) == expected


def test_duplicates_spelled_by_hand():
    # Python dicts cannot hold a key twice: the entries are spelled as bytes.
    op_map = b"\x83\xa2op\xadencode_points\xa7records\x90\xa7records\x90"
    assert error(Raw(b"\x81\xa2op" + op_map)) == "duplicate field `records`"
    tags = b"\x83\xa2op\xa7resolve\xa2op\xa6rollup\xa8finality\xaafinal_only"
    assert error(Raw(b"\x81\xa2op" + tags)) == "duplicate field `op`"
    valid = b"\x82\xa2op\xadencode_points\xa7records\x90"
    assert error(Raw(b"\x82\xa2op" + valid + b"\xa2op\x80")) == "duplicate field `op`"


# --- canonical output reads back to itself ---------------------------------------------------

i64 = st.integers(-(2**63), 2**63 - 1)
u16 = st.integers(0, 2**16 - 1)
status = unit_spelling(("provisional", "final"))
bar = records(BAR_NAMES, i64, i64, i64, i64, i64, i64, i64, status, st.integers(0, 2**32 - 1), i64)
timeframe = st.one_of(
    st.tuples(st.sampled_from(["minutes", "hours"]), st.integers(0, 2**32 - 1)).flatmap(
        lambda t: st.sampled_from([{"unit": t[0], "n": t[1]}, {"n": t[1], "unit": t[0]}, list(t)])),
    st.sampled_from(["day", "week", "month"]).flatmap(lambda u: st.sampled_from([{"unit": u}, [u]])))
span = records(("from", "offset_minutes"), i64, st.integers(-(2**15), 2**15 - 1))
early = records(("day", "close_minute"), st.integers(-(2**31), 2**31 - 1), u16)
exchange = records(
    ("id", "offsets", "session_open_minute", "session_close_minute", "trading_weekdays", "holidays",
     "early_closes", "pre_market_open_minute", "post_market_close_minute"),
    st.text(max_size=8), st.lists(span, max_size=3), u16, u16, st.integers(0, 255),
    st.lists(st.integers(-(2**31), 2**31 - 1), max_size=4), st.lists(early, max_size=3),
    st.none() | u16, st.none() | u16)
calendar = st.one_of(st.sampled_from([UTC, ["utc24x7"]]),
                     exchange.flatmap(lambda c: st.sampled_from([{"kind": "exchange", "calendar": c},
                                                                  ["exchange", c]])))
bars = st.lists(bar, max_size=3)
point = records(("ts", "values"), i64, st.lists(st.floats(allow_nan=False), max_size=3))
operation = st.one_of(
    bars.map(lambda b: {"op": "encode_points", "records": b}),
    st.tuples(bars, st.lists(point, max_size=3), st.none() | i64,
              unit_spelling(("final_only", "include_provisional"))).flatmap(
        lambda t: st.sampled_from([{"op": "resolve", "records": t[0], "points": t[1], "as_of": t[2],
                                    "finality": t[3]},
                                   ["resolve", *t], {"finality": t[3], "op": "resolve"}])),
    st.tuples(bars, calendar, timeframe, i64).flatmap(
        lambda t: record(("op", "bars", "calendar", "timeframe", "watermark"), ("rollup", *t))),
)


@given(operation)
def test_canonical_body_reads_back_to_itself(op):
    frame_params = msgpack.packb({"op": op}, use_bin_type=True)
    out = _canonical_request_body(params_frame(NAME, frame_params))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, strict_map_key=False)
    assert decoded["method"] == NAME
    written = decoded["params"]["op"]
    name = op["op"] if isinstance(op, dict) else op[0]
    assert written["op"] == name
    assert list(written) == ["op", *{"encode_points": ["records"],
                                     "resolve": ["records", "points", "as_of", "finality"],
                                     "rollup": ["bars", "calendar", "timeframe", "watermark"]}[name]]
