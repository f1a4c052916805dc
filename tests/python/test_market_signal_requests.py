"""Indicator specifications, signal states and scans through `FinanceMarket` request bodies.

The `indicators` operation carries an indicator specification beside its bars, `signal_advance`
a signal state (signal key, specification, direction and status, the latest values and the
SuperTrend kernel checkpoint), `signal_scan` a scan request (states, filter, limit), and the
signal-model payloads of `signal_replay` and `decimate` a series identity and indicator series.
The tests check the documented bytes, that nested records come back in their canonical form
whatever spelling they arrived in, the refusals of nested readers as the request's one error,
and that a canonical body read again is written unchanged.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, i64, u16, u64, value_body, value_canonical, value_error, without,
)

METHOD = "FinanceMarket"


def market(op: str, **fields):
    """FinanceMarket params: {"op": {"op": name, fields...}}."""
    return {"op": {"op": op, **fields}}


def body(op: str, **fields) -> bytes:
    return value_body(METHOD, market(op, **fields))


def canonical(op: str, **fields) -> bytes:
    return value_canonical(METHOD, market(op, **fields))


def error(op: str, **fields) -> str:
    return value_error(METHOD, market(op, **fields))


# --- canonical values ------------------------------------------------------------------------

SPEC = {"version": 1, "kind": {"kind": "super_trend", "atr_period": 10, "multiplier_milli": 3000,
                               "basis": "raw"}}
SERIES = {"listing_id": "XNYS:IBM", "price_basis": "adjusted", "timeframe": {"unit": "minutes", "n": 5},
          "calendar_id": "xnys"}
KEY = {"series": SERIES, "indicator_version": "st-1", "param_hash": "ab12", "digest": "ffee"}
KERNEL = {"bars": 3, "true_range_sum": 450, "atr": None, "prev_close": 10100, "upper": None,
          "lower": None, "direction": None, "ha_open": None, "ha_close": None}
STATE = {"key": KEY, "spec": SPEC, "direction": None, "data_status": "warming", "line": None,
         "atr": None, "last_bar_open": None, "last_bar_close": None, "last_close": None,
         "last_flip_at": None, "flip_reference_price": None, "source_revision": "", "kernel": KERNEL}
EMPTY_FILTER = {"direction": None, "statuses": [], "flipped_since": None, "timeframe": None}
STATE_FIELDS = ", ".join(f"`{name}`" for name in STATE)


def with_(record: dict, **changes) -> dict:
    return {**record, **changes}


# --- documented bytes ------------------------------------------------------------------------

def test_spec_is_written_version_then_kind():
    spec = {"version": 2, "kind": {"kind": "atr", "period": 14}}
    out = body("indicators", bars=[], spec=spec)
    assert out == canonical("indicators", bars=[], spec=spec)
    assert bytes.fromhex(
        "a473706563 82 a776657273696f6e 02 a46b696e64 82 a46b696e64 a3617472 a6706572696f64 0e"
    ) in out
    # the sequence form of the specification and of its kind reads the same
    assert body("indicators", bars=[], spec=[2, ["atr", 14]]) == out
    assert body("indicators", bars=[], spec={1: {0: 14, "kind": 0}, 0: 2}) == out


def test_super_trend_fields_follow_the_tag():
    spec = {"version": 2, "kind": {"kind": "super_trend", "atr_period": 10, "multiplier_milli": 3000,
                                   "basis": {"heikin_ashi": None}}}
    out = body("indicators", bars=[], spec=spec)
    assert bytes.fromhex(
        "84 a46b696e64 ab73757065725f7472656e64 aa6174725f706572696f64 0a b06d756c7469706c6965725f6d696c6c69"
        " cd0bb8 a56261736973 ab6865696b696e5f61736869") in out


def test_signal_state_written_with_all_thirteen_fields():
    required_only = {"key": KEY, "spec": SPEC, "data_status": "warming", "source_revision": "",
                     "kernel": {"bars": 3, "true_range_sum": 450, "prev_close": 10100}}
    out = body("signal_advance", state=required_only, bars=[])
    assert out == canonical("signal_advance", state=STATE, bars=[])
    # the kernel as documented: nine keys, none as nil
    assert bytes.fromhex(
        "a66b65726e656c 89 a462617273 03 ae747275655f72616e67655f73756d cd01c2 a3617472 c0"
        " aa707265765f636c6f7365 cd2774 a57570706572 c0 a56c6f776572 c0 a9646972656374696f6e c0"
        " a768615f6f70656e c0 a868615f636c6f7365 c0") in out


def test_signal_state_integers_in_their_shortest_forms():
    state = with_(STATE, line=Raw(i64(-1)), atr=Raw(u64(200)), last_close=Raw(i64(2**63 - 1)))
    out = body("signal_advance", state=state, bars=[])
    assert out == canonical("signal_advance", state=with_(STATE, line=-1, atr=200, last_close=2**63 - 1),
                            bars=[])
    assert bytes.fromhex("a46c696e65 ff a3617472 ccc8") in out


def test_signal_state_sequence_forms_are_written_as_maps():
    seq_state = [[list(SERIES.values())[:2] + [["minutes", 5], "xnys"], "st-1", "ab12", "ffee"],
                 [1, ["super_trend", 10, 3000, {1: {}}]], {"bearish": None}, {"stale": {}},
                 None, None, None, None, None, None, None, b"rev", list(KERNEL.values())]
    expected = with_(STATE, spec=with_(SPEC, kind=with_(SPEC["kind"], basis="heikin_ashi")),
                     direction="bearish", data_status="stale", source_revision="rev")
    assert body("signal_advance", state=seq_state, bars=[]) == canonical("signal_advance", state=expected,
                                                                         bars=[])


def test_scan_without_filter_writes_the_empty_filter():
    out = body("signal_scan", request={"states": [], "limit": 0})
    assert out == canonical("signal_scan", request={"states": [], "filter": EMPTY_FILTER, "limit": 0})
    assert bytes.fromhex(
        "a666696c746572 84 a9646972656374696f6e c0 a8737461747573657390 ad666c69707065645f73696e6365 c0"
        " a974696d656672616d65 c0") in out


def test_scan_keeps_states_and_statuses_in_order():
    states = [with_(STATE, source_revision=str(k)) for k in range(17)]
    request = {"states": states, "filter": [None, ["valid", {"valid": None}, "stale"]], "limit": 2**32 - 1}
    out = body("signal_scan", request=request)
    expected_filter = with_(EMPTY_FILTER, statuses=["valid", "valid", "stale"])
    assert out == canonical("signal_scan", request={"states": states, "filter": expected_filter,
                                                    "limit": 2**32 - 1})
    assert b"\xa6states\xdc\x00\x11" in out


def test_replay_series_and_decimate_points():
    replay = {"series": list(SERIES.values())[:2] + [{"n": 5, "unit": "minutes"}, "xnys"], "spec": SPEC,
              "records": [], "as_of": None, "stale_after": None}
    out = body("signal_replay", request=replay)
    assert out == canonical("signal_replay", request=with_(replay, series=SERIES))
    # open 60, close 120, band with sma -1 and ema 300, as documented
    point = bytes.fromhex("83a96f70656e5f74696d653caa636c6f73655f74696d6578a576616c756583a46b696e64a462616e64"
                          "a3736d61ffa3656d61cd012c")
    decimate = {"bars": [], "indicators": [[[60, 120, ["band", -1, 300]]], []], "width": 0}
    out = body("decimate", request=decimate)
    assert b"\xaaindicators\x92\x91" + point + b"\x90" in out


# --- refusals --------------------------------------------------------------------------------

REFUSALS = [
    pytest.param("indicators", dict(bars=[], spec={"version": 1, "kind": "atr"}),
                 "invalid type: string \"atr\", expected internally tagged enum IndicatorKind", id="bare-kind"),
    pytest.param("indicators", dict(bars=[], spec={"kind": {"kind": "atr", "period": 1}}),
                 "missing field `version`", id="spec-no-version"),
    pytest.param("indicators", dict(bars=[], spec={"version": 1, "kind": {"kind": "atr", "period": 5, "x": 1}}),
                 "unknown field `x`, expected `period`", id="atr-unknown"),
    pytest.param("indicators", dict(bars=[], spec=[1, ["band", 20]]),
                 "invalid length 1, expected struct variant IndicatorKind::Band with 2 elements", id="band-short"),
    pytest.param("indicators", dict(bars=[], spec=[1, ["atr", 14, 15]]),
                 "invalid length 2, expected 1 element in sequence", id="atr-long"),
    pytest.param("indicators", dict(bars=[], spec=[1, ["heikin_ashi", 1]]),
                 "invalid length 1, expected 0 elements in sequence", id="heikin-ashi-long"),
    pytest.param("indicators", dict(bars=[], spec=[1, {"kind": 6}]),
                 "invalid value: integer `6`, expected variant index 0 <= i < 6", id="kind-index"),
    pytest.param("indicators", dict(bars=[], spec=[Raw(u64(2**32)), ["atr", 1]]),
                 "invalid value: integer `4294967296`, expected u32", id="version-wide"),
    pytest.param("indicators", dict(bars=[], spec=[1, ["super_trend", 10, 3000, b"raw"]]),
                 "invalid type: byte array, expected string or map", id="basis-bytes"),
    pytest.param("indicators", dict(bars=[], spec=[1, ["super_trend", 10, 3000, {}]]),
                 "invalid value: map, expected map with a single key", id="basis-empty-map"),
    pytest.param("signal_advance", dict(state=with_(STATE, data_status=None), bars=[]),
                 "invalid type: unit value, expected string or map", id="status-nil"),
    pytest.param("signal_advance", dict(state=without(STATE, "data_status"), bars=[]),
                 "missing field `data_status`", id="status-missing"),
    pytest.param("signal_advance", dict(state=without(STATE, "key", "kernel"), bars=[]),
                 "missing field `key`", id="key-first"),
    pytest.param("signal_advance", dict(state=list(STATE.values())[:12], bars=[]),
                 "invalid length 12, expected struct SignalState with 13 elements", id="state-twelve"),
    pytest.param("signal_advance", dict(state=list(STATE.values()) + [None], bars=[]),
                 "invalid length 14, expected 13 elements in sequence", id="state-fourteen"),
    pytest.param("signal_advance", dict(state={13: None}, bars=[]),
                 "invalid value: integer `13`, expected field index 0 <= i < 13", id="state-index"),
    pytest.param("signal_advance", dict(state={"status": "valid"}, bars=[]),
                 f"unknown field `status`, expected one of {STATE_FIELDS}", id="state-unknown"),
    pytest.param("signal_advance", dict(state=with_(STATE, kernel=with_(KERNEL, bars=-1)), bars=[]),
                 "invalid value: integer `-1`, expected u64", id="bars-negative"),
    pytest.param("signal_advance", dict(state=with_(STATE, kernel={"bars": 1}), bars=[]),
                 "missing field `true_range_sum`", id="kernel-short"),
    pytest.param("signal_advance", dict(state=with_(STATE, kernel=list(KERNEL.values())[:8]), bars=[]),
                 "invalid length 8, expected struct SuperTrendCheckpoint with 9 elements", id="kernel-eight"),
    pytest.param("signal_advance", dict(state=with_(STATE, line=Raw(u64(2**63))), bars=[]),
                 "invalid value: integer `9223372036854775808`, expected i64", id="line-wide"),
    pytest.param("signal_advance", dict(state=with_(STATE, key=with_(KEY, series=without(SERIES, "timeframe"))),
                                        bars=[]),
                 "missing field `timeframe`", id="series-no-timeframe"),
    pytest.param("signal_advance", dict(state=with_(STATE, key=with_(KEY, series=with_(SERIES, digest="x"))),
                                        bars=[]),
                 "unknown field `digest`, expected one of `listing_id`, `price_basis`, `timeframe`, `calendar_id`",
                 id="series-unknown"),
    pytest.param("signal_advance", dict(state=with_(STATE, key=list(KEY.values())[:3]), bars=[]),
                 "invalid length 3, expected struct SignalKey with 4 elements", id="key-short"),
    pytest.param("signal_scan", dict(request={"states": []}), "missing field `limit`", id="no-limit"),
    pytest.param("signal_scan", dict(request={"filter": EMPTY_FILTER}), "missing field `states`", id="no-states"),
    pytest.param("signal_scan", dict(request=[[]]),
                 "invalid length 2, expected struct ScanRequest with 3 elements", id="states-only"),
    pytest.param("signal_scan", dict(request={"states": [], "limit": -1}),
                 "invalid value: integer `-1`, expected u32", id="limit-negative"),
    pytest.param("signal_scan", dict(request={"states": [], "limit": 2**32}),
                 "invalid value: integer `4294967296`, expected u32", id="limit-wide"),
    pytest.param("signal_scan", dict(request={"states": {}, "limit": 0}),
                 "invalid type: map, expected a sequence", id="states-map"),
    pytest.param("signal_scan", dict(request={"states": [], "filter": {"statuses": None}, "limit": 0}),
                 "invalid type: unit value, expected a sequence", id="statuses-nil"),
    pytest.param("signal_scan", dict(request={"states": [], "filter": {"limit": 1}, "limit": 0}),
                 "unknown field `limit`, expected one of `direction`, `statuses`, `flipped_since`, `timeframe`",
                 id="filter-unknown"),
    pytest.param("signal_scan", dict(request={"states": [STATE, without(STATE, "kernel")], "limit": 0}),
                 "missing field `kernel`", id="second-state"),
    pytest.param("decimate", dict(request={"bars": [], "indicators": [{}], "width": 1}),
                 "invalid type: map, expected a sequence", id="series-map"),
    pytest.param("decimate", dict(request={"bars": [], "indicators": [[[1, 2, {"value": 5}]]], "width": 1}),
                 "missing field `kind`", id="value-untagged"),
    pytest.param("decimate", dict(request={"bars": [], "indicators": [[[1, 2, ["warming", 5]]]], "width": 1}),
                 "invalid length 1, expected 0 elements in sequence", id="warming-long"),
    pytest.param("decimate", dict(request={"bars": [], "indicators": [[[1, 2, {"kind": "Line"}]]], "width": 1}),
                 "unknown variant `Line`, expected one of `warming`, `line`, `band`, `trail`, `candle`",
                 id="value-case"),
]


@pytest.mark.parametrize(("op", "fields", "expected"), REFUSALS)
def test_refusals(op, fields, expected):
    assert error(op, **fields) == expected


def test_repeated_keys_refused_also_after_nil():
    # Python dicts cannot repeat a key: the maps are spelled by hand.
    line_twice = Raw(b"\x82\xa4line\xc0\xa4line\x05")
    assert error("signal_advance", state=line_twice, bars=[]) == "duplicate field `line`"
    atr_twice = Raw(b"\x83\xa4bars\x01\xa3atr\xc0\xa3atr\x05")
    assert error("signal_advance", state=with_(STATE, kernel=atr_twice), bars=[]) == "duplicate field `atr`"
    kind_twice = Raw(b"\x83\xa4kind\xa3atr\xa4kind\xa3atr\xa6period\x01")
    assert error("indicators", bars=[], spec={"version": 1, "kind": kind_twice}) == "duplicate field `kind`"


def test_identifiers_in_other_widths_are_refused():
    assert error("signal_scan", request={Raw(u16(0)): [], "limit": 0}) == \
        "invalid type: integer `0`, expected field identifier"
    assert error("indicators", bars=[], spec=[1, {"kind": Raw(u16(1))}]) == \
        "invalid type: integer `1`, expected variant identifier"


# --- canonical output is a fixed point ---------------------------------------------------------

i64s = st.integers(-(2**63), 2**63 - 1)
u32s = st.integers(0, 2**32 - 1)
texts = st.text(max_size=8)


def pair(strategy):
    """A value spelled as its canonical form."""
    return strategy.map(lambda v: (v, v))


def unit(names):
    """A unit value in any spelling (by name, or a one-entry map keyed by name or index), with
    its canonical name."""
    return st.sampled_from(range(len(names))).flatmap(lambda i: st.sampled_from(
        [names[i], {names[i]: None}, {names[i]: {}}, {i: None}]).map(lambda s: (s, names[i])))


def optional(pairs):
    return st.one_of(st.just((None, None)), pairs)


def record(names, *pairs, optional_names=()):
    """A record in any spelling: a map in any key order (optional fields with value none left out
    or not), or the sequence of its values; with its canonical dict."""
    def build(values):
        spelled = [v[0] for v in values]
        canon = dict(zip(names, (v[1] for v in values)))
        as_map = st.permutations([(n, s) for n, s in zip(names, spelled)
                                  if n not in optional_names or s is not None]).map(dict)
        return st.one_of(st.just(spelled), as_map, st.just(dict(zip(names, spelled)))).map(lambda s: (s, canon))
    return st.tuples(*pairs).flatmap(build)


def tagged(tag_value, names, *pairs):
    """An internally tagged variant: {"kind": name, fields...} in any order, or [name, values...]."""
    def build(values):
        spelled = [v[0] for v in values]
        canon = {"kind": tag_value, **dict(zip(names, (v[1] for v in values)))}
        as_map = st.permutations([("kind", tag_value)] + list(zip(names, spelled))).map(dict)
        return st.one_of(st.just([tag_value, *spelled]), as_map).map(lambda s: (s, canon))
    return st.tuples(*pairs).flatmap(build)


DIRECTIONS = ["bullish", "bearish"]
STATUSES = ["warming", "valid", "stale", "unavailable"]

kinds = st.one_of(
    tagged("atr", ["period"], pair(u32s)),
    tagged("super_trend", ["atr_period", "multiplier_milli", "basis"], pair(u32s), pair(u32s),
           unit(["raw", "heikin_ashi"])),
    tagged("sma", ["period"], pair(u32s)),
    tagged("ema", ["period"], pair(u32s)),
    tagged("band", ["sma_period", "ema_period"], pair(u32s), pair(u32s)),
    tagged("heikin_ashi", []),
)
specs = record(["version", "kind"], pair(u32s), kinds)
timeframes = st.one_of(
    st.sampled_from(["day", "week", "month"]).flatmap(
        lambda u: st.sampled_from([{"unit": u}, [u]]).map(lambda s: (s, {"unit": u}))),
    st.tuples(st.sampled_from(["minutes", "hours"]), u32s).flatmap(
        lambda t: st.sampled_from([{"unit": t[0], "n": t[1]}, {"n": t[1], "unit": t[0]}, list(t)]).map(
            lambda s: (s, {"unit": t[0], "n": t[1]}))),
)
series = record(["listing_id", "price_basis", "timeframe", "calendar_id"], pair(texts), pair(texts), timeframes,
                pair(texts))
keys = record(["series", "indicator_version", "param_hash", "digest"], series, pair(texts), pair(texts),
              pair(texts))
KERNEL_OPTIONAL = ("atr", "prev_close", "upper", "lower", "direction", "ha_open", "ha_close")
kernels = record(list(KERNEL), pair(st.integers(0, 2**64 - 1)), pair(i64s), *[optional(pair(i64s))] * 4,
                 optional(unit(DIRECTIONS)), *[optional(pair(i64s))] * 2, optional_names=KERNEL_OPTIONAL)
STATE_OPTIONAL = ("direction", "line", "atr", "last_bar_open", "last_bar_close", "last_close", "last_flip_at",
                  "flip_reference_price")
states = record(list(STATE), keys, specs, optional(unit(DIRECTIONS)), unit(STATUSES),
                *[optional(pair(i64s))] * 7, pair(texts), kernels, optional_names=STATE_OPTIONAL)
filters = st.tuples(optional(unit(DIRECTIONS)), st.lists(unit(STATUSES), max_size=3),
                    optional(pair(i64s))).map(
    lambda t: ({"direction": t[0][0], "statuses": [s for s, _ in t[1]], "flipped_since": t[2][0]},
               {**EMPTY_FILTER, "direction": t[0][1], "statuses": [c for _, c in t[1]],
                "flipped_since": t[2][1]}))


@settings(max_examples=60, deadline=None)
@given(st.lists(states, max_size=3), filters, u32s)
def test_scan_canonical_body_reads_back_to_itself(spelled_states, filter_pair, limit):
    request = {"states": [s for s, _ in spelled_states], "filter": filter_pair[0], "limit": limit}
    out = body("signal_scan", request=request)
    expected = {"states": [c for _, c in spelled_states], "filter": filter_pair[1], "limit": limit}
    assert out == canonical("signal_scan", request=expected)
    assert _canonical_request_body(as_frame(out)) == out


@settings(max_examples=60, deadline=None)
@given(states, specs)
def test_advance_and_indicators_read_back_to_themselves(state_pair, spec_pair):
    out = body("signal_advance", state=state_pair[0], bars=[])
    assert out == canonical("signal_advance", state=state_pair[1], bars=[])
    assert _canonical_request_body(as_frame(out)) == out
    out = body("indicators", bars=[], spec=spec_pair[0])
    assert out == canonical("indicators", bars=[], spec=spec_pair[1])
    assert _canonical_request_body(as_frame(out)) == out
