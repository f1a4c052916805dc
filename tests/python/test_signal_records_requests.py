"""Signal-model records inside whole requests: the flip-confidence, signal-replay and
decimation requests of `FinanceMarket`, the flip confidence of an analysis snapshot, the
Bayesian fusion request of `FinanceSignalModels`, and the clocks and streams of a sensor
alignment in a query plan. Each is read in any accepted spelling and written back in one form;
the tests check documented bytes and refusals, and that a canonical body reads back to itself.
"""

from __future__ import annotations

import struct

import pytest
from hypothesis import given
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, value_body, value_error
from request_strategies import records, unit_spelling

MARKET = "FinanceMarket"
MODELS = "FinanceSignalModels"
DIRECTIONS = ("bullish", "bearish")
STATUSES = ("warming", "valid", "stale", "unavailable")
U32 = st.integers(0, 2**32 - 1)
I64 = st.integers(-(2**63), 2**63 - 1)

FEATURES = {"timeframe_agreement": True, "above_200w_sma": False, "regime": 3}
SAMPLE = {"effective_at": 10, "direction": "bullish", "features": FEATURES, "followed_through": True}
REQUEST_NAMES = ("indicator_version", "timeframe", "asset_class", "horizon_bars", "direction", "features",
                 "data_status", "history", "alpha_permille", "n_min")
REQUEST = dict(zip(REQUEST_NAMES, ("v1", {"unit": "day"}, "fx", 5, "bearish", FEATURES, "valid", [SAMPLE],
                                   1000, 20)))


def market(op: str, key: str, value) -> dict:
    return {"op": {"op": op, key: value}}


def flip(request) -> dict:
    return market("flip_confidence", "request", request)


def same_body(given_params, expected_params, name=MARKET) -> None:
    body = value_body(name, given_params)
    assert body == value_body(name, expected_params)
    assert _canonical_request_body(as_frame(body)) == body


# ---- flip-confidence request ---------------------------------------------------------------

def test_flip_request_written_in_declaration_order():
    body = value_body(MARKET, flip(dict(REQUEST, history=[])))
    assert body.endswith(
        b"\x8a\xb1indicator_version\xa2v1\xa9timeframe\x81\xa4unit\xa3day\xabasset_class\xa2fx"
        b"\xachorizon_bars\x05\xa9direction\xa7bearish\xa8features\x83\xb3timeframe_agreement\xc3"
        b"\xaeabove_200w_sma\xc2\xa6regime\x03\xabdata_status\xa5valid\xa7history\x90"
        b"\xaealpha_permille\xcd\x03\xe8\xa5n_min\x14")


def test_negative_effective_at_as_negative_fixint():
    body = value_body(MARKET, flip(dict(REQUEST, history=[dict(SAMPLE, effective_at=-1)])))
    assert b"\xaceffective_at\xff\xa9direction" in body


@pytest.mark.parametrize(("given_request", "expected"), [
    pytest.param(list(REQUEST.values()), REQUEST, id="sequence"),
    pytest.param(dict(reversed(list(REQUEST.items()))), REQUEST, id="reversed-keys"),
    pytest.param(dict(REQUEST, features={0: True, 1: False, 2: 3}), REQUEST, id="features-by-index"),
    pytest.param(dict(REQUEST, direction={"bearish": None}), REQUEST, id="direction-map-by-name"),
    pytest.param(dict(REQUEST, direction={1: None}), REQUEST, id="direction-map-by-index"),
    pytest.param(dict(REQUEST, data_status={"valid": {}}), REQUEST, id="status-map-empty-value"),
    pytest.param(dict(REQUEST, alpha_permille=5000, horizon_bars=0), dict(REQUEST, alpha_permille=5000,
                                                                          horizon_bars=0), id="no-range-check"),
])
def test_flip_request_spellings(given_request, expected):
    same_body(flip(given_request), flip(expected))


def without(record: dict, *names) -> dict:
    return {k: v for k, v in record.items() if k not in names}


REQUEST_LIST = "one of " + ", ".join(f"`{n}`" for n in REQUEST_NAMES)


@pytest.mark.parametrize(("request_value", "message"), [
    pytest.param(without(REQUEST, "history"), "missing field `history`", id="no-history"),
    pytest.param(without(REQUEST, "timeframe", "n_min"), "missing field `timeframe`", id="first-missing"),
    pytest.param(dict(REQUEST, alpha=1), f"unknown field `alpha`, expected {REQUEST_LIST}", id="unknown-key"),
    pytest.param(dict(REQUEST, data_status="Stale"),
                 "unknown variant `Stale`, expected one of `warming`, `valid`, `stale`, `unavailable`", id="case"),
    pytest.param(dict(REQUEST, direction="up"), "unknown variant `up`, expected `bullish` or `bearish`",
                 id="direction-name"),
    pytest.param(dict(REQUEST, direction={}), "invalid value: map, expected map with a single key",
                 id="direction-empty-map"),
    pytest.param(dict(REQUEST, direction=b"bullish"),
                 "invalid type: byte array, expected string or map", id="direction-bytes"),
    pytest.param(dict(REQUEST, n_min=2**32), "invalid value: integer `4294967296`, expected u32", id="n-min-wide"),
    pytest.param(dict(REQUEST, history=[dict(SAMPLE, followed_through=1)]),
                 "invalid type: integer `1`, expected a boolean", id="outcome-int"),
    pytest.param(list(REQUEST.values())[:9],
                 "invalid length 9, expected struct FlipConfidenceRequest with 10 elements", id="nine-values"),
    pytest.param(dict(REQUEST, history={}), "invalid type: map, expected a sequence", id="history-map"),
    pytest.param(dict(REQUEST, features=[True, False]),
                 "invalid length 2, expected struct FlipFeatures with 3 elements", id="short-features"),
    pytest.param("x", "invalid type: string \"x\", expected struct FlipConfidenceRequest", id="text"),
])
def test_flip_request_refused(request_value, message):
    assert value_error(MARKET, flip(request_value)) == message


features = records(("timeframe_agreement", "above_200w_sma", "regime"), st.booleans(), st.booleans(), U32)
samples = records(("effective_at", "direction", "features", "followed_through"), I64,
                  unit_spelling(DIRECTIONS), features, st.booleans())


@given(records(REQUEST_NAMES, st.text(max_size=4), st.just({"unit": "week"}), st.text(max_size=4), U32,
               unit_spelling(DIRECTIONS), features, unit_spelling(STATUSES), st.lists(samples, max_size=3),
               U32, U32))
def test_flip_request_fixed_point(request_value):
    body = value_body(MARKET, flip(request_value))
    assert _canonical_request_body(as_frame(body)) == body


# ---- flip confidence of an analysis snapshot -----------------------------------------------

SERIES = {"listing_id": "XAU", "price_basis": "last", "timeframe": {"unit": "day"}, "calendar_id": "c"}
KEY = {"series": SERIES, "indicator_version": "v1", "param_hash": "p", "digest": "d"}
SNAPSHOT = {"key": KEY, "spec": {"version": 1, "kind": {"kind": "heikin_ashi"}},
            "window": {"from_open": 0, "to_close": 10, "bars": 2}, "source_revision": "",
            "data_status": "valid", "flips": [], "created_at": 1}
CALIBRATED = {"outcome": "calibrated", "horizon_bars": 5, "probability": 0.5, "follows_through": True,
              "alpha_permille": 50, "n_calibration": 300}


def snapshot(confidence) -> dict:
    return market("analysis_snapshot", "draft", dict(SNAPSHOT, confidence=confidence))


def abstained(reason) -> dict:
    return {"outcome": "abstained", "horizon_bars": 5, "reason": reason}


def test_calibrated_tag_written_first():
    body = value_body(MARKET, snapshot(dict(without(CALIBRATED, "outcome"), outcome="calibrated")))
    assert (b"\xaaconfidence\x86\xa7outcome\xaacalibrated\xachorizon_bars\x05\xabprobability\xcb\x3f\xe0"
            + bytes(6) + b"\xaffollows_through\xc3\xaealpha_permille\x32\xadn_calibration\xcd\x01\x2c") in body


def test_fieldless_reason_drops_other_entries():
    body = value_body(MARKET, snapshot(abstained({"reason": "ambiguous_set", "note": 1})))
    assert (b"\xaaconfidence\x83\xa7outcome\xa9abstained\xachorizon_bars\x05"
            b"\xa6reason\x81\xa6reason\xadambiguous_set") in body


def test_integer_drift_bound_written_as_float():
    body = value_body(MARKET, snapshot(abstained(["drift", 1, 2.0, 0.5])))
    assert (b"\x84\xa6reason\xa5drift\xadearlier_lower" + b"\xcb" + struct.pack(">d", 1.0)
            + b"\xadearlier_upper\xcb" + struct.pack(">d", 2.0)) in body


@pytest.mark.parametrize(("given_value", "expected"), [
    pytest.param(list(CALIBRATED.values()), CALIBRATED, id="sequence"),
    pytest.param(dict(CALIBRATED, outcome=0), CALIBRATED, id="tag-by-index"),
    pytest.param(dict(abstained({"reason": "ambiguous_set"}), outcome=1), abstained({"reason": "ambiguous_set"}),
                 id="abstained-by-index"),
    pytest.param(abstained({"n_min": 2**40, "n": 3, "reason": "insufficient_history"}),
                 abstained({"reason": "insufficient_history", "n": 3, "n_min": 2**40}), id="wide-n-min"),
    pytest.param(abstained(["data_not_valid", "valid"]), abstained({"reason": "data_not_valid", "data_status": "valid"}),
                 id="reason-sequence"),
    pytest.param(None, None, id="absent"),
])
def test_confidence_spellings(given_value, expected):
    same_body(snapshot(given_value), snapshot(expected))


REASONS = "one of `data_not_valid`, `insufficient_history`, `regime_unsupported`, `drift`, `ambiguous_set`"


@pytest.mark.parametrize(("confidence", "message"), [
    pytest.param(without(CALIBRATED, "outcome"), "missing field `outcome`", id="no-tag"),
    pytest.param([], "missing field `outcome`", id="empty-sequence"),
    pytest.param(dict(CALIBRATED, outcome="Calibrated"),
                 "unknown variant `Calibrated`, expected `calibrated` or `abstained`", id="tag-case"),
    pytest.param(dict(CALIBRATED, outcome=2), "invalid value: integer `2`, expected variant index 0 <= i < 2",
                 id="tag-index"),
    pytest.param(dict(abstained({"reason": "ambiguous_set"}), probability=0.5),
                 "unknown field `probability`, expected `horizon_bars` or `reason`", id="abstained-extra"),
    pytest.param(abstained(["ambiguous_set", 1]), "invalid length 1, expected 0 elements in sequence",
                 id="fieldless-sequence-extra"),
    pytest.param(["calibrated", 5, 0.5, True],
                 "invalid length 3, expected struct variant FlipConfidence::Calibrated with 5 elements",
                 id="short-calibrated"),
    pytest.param("calibrated", "invalid type: string \"calibrated\", expected internally tagged enum FlipConfidence",
                 id="text"),
    pytest.param(abstained({"reason": "Drift"}), f"unknown variant `Drift`, expected {REASONS}", id="reason-name"),
    pytest.param(abstained({"reason": 5}), "invalid value: integer `5`, expected variant index 0 <= i < 5",
                 id="reason-index"),
    pytest.param(abstained({"reason": "regime_unsupported", "regime": -1, "n": 1, "n_min": 1}),
                 "invalid value: integer `-1`, expected u32", id="negative-regime"),
    pytest.param(abstained({"reason": "drift", "earlier_lower": 1.0}), "missing field `earlier_upper`",
                 id="drift-missing"),
])
def test_confidence_refused(confidence, message):
    assert value_error(MARKET, snapshot(confidence)) == message


reasons = st.one_of(
    st.tuples(st.just("data_not_valid"), unit_spelling(STATUSES)),
    st.tuples(st.just("insufficient_history"), st.integers(0, 2**64 - 1), st.integers(0, 2**64 - 1)),
    st.tuples(st.just("regime_unsupported"), U32, st.integers(0, 2**64 - 1), st.integers(0, 2**64 - 1)),
    st.tuples(st.just("drift"), st.floats(), st.floats(), st.integers(-5, 5)),
    st.tuples(st.just("ambiguous_set")),
).map(list)
confidences = st.one_of(
    st.tuples(st.just("calibrated"), U32, st.floats(), st.booleans(), U32, st.integers(0, 2**64 - 1)).map(list),
    st.tuples(st.just("abstained"), U32, reasons).map(list),
)


@given(confidences)
def test_confidence_fixed_point(confidence):
    body = value_body(MARKET, snapshot(confidence))
    assert _canonical_request_body(as_frame(body)) == body


# ---- Bayesian fusion -----------------------------------------------------------------------

FUSE_NAMES = ("prior", "priors", "directions", "min_sharpe", "max_pbo", "default_weight", "default_accuracy")
FUSE_DEFAULTS = dict(zip(FUSE_NAMES, (0.5, [], {}, 0.0, 0.5, 0.5, 0.55)))


def fuse(request) -> dict:
    return {"op": {"op": "bayes_fuse", "request": request}}


def f(x: float) -> bytes:
    return b"\xcb" + struct.pack(">d", x)


def test_left_out_fields_take_their_defaults():
    body = value_body(MODELS, fuse({"directions": {}}))
    assert body.endswith(b"\x87\xa5prior" + f(0.5) + b"\xa6priors\x90\xaadirections\x80\xaamin_sharpe" + f(0.0)
                         + b"\xa7max_pbo" + f(0.5) + b"\xaedefault_weight" + f(0.5) + b"\xb0default_accuracy"
                         + b"\xcb\x3f\xe1\x99\x99\x99\x99\x99\x9a")


@pytest.mark.parametrize(("given_request", "expected"), [
    pytest.param({"directions": {}}, FUSE_DEFAULTS, id="only-directions"),
    pytest.param({2: {}}, FUSE_DEFAULTS, id="directions-by-index"),
    pytest.param([0.5, [], {}], FUSE_DEFAULTS, id="three-values"),
    pytest.param(dict(FUSE_DEFAULTS, prior=1), dict(FUSE_DEFAULTS, prior=1.0), id="integer-prior"),
    pytest.param({"directions": {"b ": 2, "b": 127, "a": -1}},
                 dict(FUSE_DEFAULTS, directions={"a": -1, "b": 127, "b ": 2}), id="ascending-byte-order"),
    pytest.param({"directions": {"x": -128}}, dict(FUSE_DEFAULTS, directions={"x": -128}), id="i8-floor"),
])
def test_fuse_spellings(given_request, expected):
    same_body(fuse(given_request), fuse(expected), MODELS)


@pytest.mark.parametrize(("request_value", "message"), [
    pytest.param(without(FUSE_DEFAULTS, "directions"), "missing field `directions`", id="no-directions"),
    pytest.param([], "invalid length 2, expected struct BayesFuseRequest with 7 elements", id="empty-sequence"),
    pytest.param([0.5, []], "invalid length 2, expected struct BayesFuseRequest with 7 elements", id="two-values"),
    pytest.param(dict(FUSE_DEFAULTS, prior=None), "invalid type: unit value, expected f64", id="nil-prior"),
    pytest.param({"directions": {"a": 128}}, "invalid value: integer `128`, expected i8", id="i8-over"),
    pytest.param({"directions": {"a": -129}}, "invalid value: integer `-129`, expected i8", id="i8-under"),
    pytest.param({"directions": {"a": 1.0}}, "invalid type: floating point `1.0`, expected i8", id="i8-float"),
    pytest.param({"directions": {}, 7: 1}, "invalid value: integer `7`, expected field index 0 <= i < 7",
                 id="index-7"),
    pytest.param({"directions": {}, "priors": {}}, "invalid type: map, expected a sequence", id="priors-map"),
    pytest.param({"directions": {}, "priors": [["rsi", 0.5, 1.0]]},
                 "invalid length 3, expected struct FusionPrior with 4 elements", id="short-prior"),
    pytest.param({"directions": {}, "priors": [{"name": "rsi", "directional_accuracy": 0.5,
                                                "standalone_sharpe": 1.0}]}, "missing field `pbo`", id="no-pbo"),
])
def test_fuse_refused(request_value, message):
    assert value_error(MODELS, fuse(request_value)) == message


prior = records(("name", "directional_accuracy", "standalone_sharpe", "pbo"), st.text(max_size=3),
                st.floats(), st.floats(), st.integers(-3, 3))


@given(st.fixed_dictionaries({"directions": st.dictionaries(st.text(max_size=3), st.integers(-128, 127), max_size=4)},
                             optional={"prior": st.floats(), "priors": st.lists(prior, max_size=2),
                                       "min_sharpe": st.integers(-5, 5), "max_pbo": st.floats(),
                                       "default_weight": st.floats(), "default_accuracy": st.floats()}))
def test_fuse_fixed_point(request_value):
    body = value_body(MODELS, fuse(request_value))
    assert _canonical_request_body(as_frame(body)) == body


# ---- signal replay and decimation ----------------------------------------------------------

SPEC = {"version": 1, "kind": {"kind": "heikin_ashi"}}
REPLAY = {"series": SERIES, "spec": SPEC, "records": [], "as_of": None, "stale_after": None}
POINT = {"open_time": 1, "close_time": 2, "value": {"kind": "warming"}}
DECIMATE = {"bars": [], "indicators": [], "width": 0}


@pytest.mark.parametrize(("given_params", "expected"), [
    pytest.param(market("signal_replay", "request", without(REPLAY, "as_of", "stale_after")),
                 market("signal_replay", "request", REPLAY), id="replay-optionals-left-out"),
    pytest.param(market("signal_replay", "request", [SERIES, SPEC, []]),
                 market("signal_replay", "request", REPLAY), id="replay-three-values"),
    pytest.param(market("signal_replay", "request", [SERIES, SPEC, [], -10]),
                 market("signal_replay", "request", dict(REPLAY, as_of=-10)), id="replay-four-values"),
    pytest.param(market("decimate", "request", without(DECIMATE, "indicators")),
                 market("decimate", "request", DECIMATE), id="decimate-indicators-left-out"),
    pytest.param(market("decimate", "request", dict(DECIMATE, indicators=[[POINT], []])),
                 market("decimate", "request", dict(DECIMATE, indicators=[[POINT], []])), id="decimate-series"),
])
def test_replay_and_decimate_spellings(given_params, expected):
    same_body(given_params, expected)


def test_replay_absent_instants_written_as_nil():
    body = value_body(MARKET, market("signal_replay", "request", without(REPLAY, "as_of", "stale_after")))
    assert body.endswith(b"\xa7records\x90\xa5as_of\xc0\xabstale_after\xc0")


@pytest.mark.parametrize(("params", "message"), [
    pytest.param(market("signal_replay", "request", [SERIES, SPEC]),
                 "invalid length 2, expected struct SignalReplayRequest with 5 elements", id="replay-two-values"),
    pytest.param(market("signal_replay", "request", without(REPLAY, "spec", "series")), "missing field `series`",
                 id="replay-first-missing"),
    pytest.param(market("signal_replay", "request", dict(REPLAY, as_of=1.5)),
                 "invalid type: floating point `1.5`, expected i64", id="replay-float-instant"),
    pytest.param(market("decimate", "request", [[]]),
                 "invalid length 2, expected struct DecimateRequest with 3 elements", id="decimate-one-value"),
    pytest.param(market("decimate", "request", []),
                 "invalid length 0, expected struct DecimateRequest with 3 elements", id="decimate-empty"),
    pytest.param(market("decimate", "request", dict(DECIMATE, indicators=None)),
                 "invalid type: unit value, expected a sequence", id="decimate-nil-series"),
    pytest.param(market("decimate", "request", dict(DECIMATE, indicators=[POINT])),
                 "invalid type: map, expected a sequence", id="decimate-flat-series"),
    pytest.param(market("decimate", "request", dict(DECIMATE, width=2.0)),
                 "invalid type: floating point `2.0`, expected u32", id="decimate-float-width"),
    pytest.param(market("decimate", "request", without(DECIMATE, "bars", "width")), "missing field `bars`",
                 id="decimate-first-missing"),
])
def test_replay_and_decimate_refused(params, message):
    assert value_error(MARKET, params) == message


@given(st.fixed_dictionaries({"bars": st.just([]), "width": U32},
                             optional={"indicators": st.lists(st.lists(st.just(POINT), max_size=2), max_size=2)}),
       st.fixed_dictionaries({"series": st.just(SERIES), "spec": st.just(SPEC), "records": st.just([])},
                             optional={"as_of": st.one_of(st.none(), I64), "stale_after": st.one_of(st.none(), I64)}))
def test_replay_and_decimate_fixed_point(decimate, replay):
    for params in (market("decimate", "request", decimate), market("signal_replay", "request", replay)):
        body = value_body(MARKET, params)
        assert _canonical_request_body(as_frame(body)) == body


# ---- clocks and streams of a sensor alignment ------------------------------------------------

QUERY = "TxnUnifiedQuery"
STREAM = {"layer": "imu", "interp": "linear"}
UNIFORM = {"uniform": {"from_ns": 0, "to_ns": 10, "step_ns": 5}}


def align(streams, clock) -> dict:
    return {"txn_id": "t1", "plan": {"ops": [{"SensorAlign": {"streams": streams, "clock": clock,
                                                              "tolerance_ns": None}}]}}


@pytest.mark.parametrize(("streams", "clock", "expected_streams", "expected_clock"), [
    pytest.param([STREAM], {"uniform": [0, 10, 5]}, [STREAM], UNIFORM, id="uniform-sequence"),
    pytest.param([STREAM], {"tumbling": {"width_ns": 60, "note": 1, "step_ns": 30}}, [STREAM],
                 {"tumbling": {"width_ns": 60, "step_ns": 30}}, id="tumbling-extra-key-dropped"),
    pytest.param([STREAM], {1: [60, 30]}, [STREAM], {"tumbling": {"width_ns": 60, "step_ns": 30}},
                 id="tumbling-by-index"),
    pytest.param([{"layer": "imu", "interp": {"linear": None}}], UNIFORM, [STREAM], UNIFORM, id="interp-map-nil"),
    pytest.param([{"layer": "imu", "interp": {"linear": {}}, "weight": 2}], UNIFORM, [STREAM], UNIFORM,
                 id="interp-map-empty-extra-key"),
    pytest.param([], UNIFORM, [], UNIFORM, id="no-streams"),
])
def test_clock_and_stream_spellings(streams, clock, expected_streams, expected_clock):
    same_body(align(streams, clock), align(expected_streams, expected_clock), QUERY)


@pytest.mark.parametrize(("streams", "clock", "message"), [
    pytest.param([STREAM], {"tumbling": {"step_ns": 30}}, "missing field `width_ns`", id="no-width"),
    pytest.param([STREAM], "uniform", "invalid type: unit variant, expected struct variant", id="bare-name"),
    pytest.param([STREAM], {"uniform": 5}, "invalid type: integer `5`, expected struct variant", id="fields-int"),
    pytest.param([STREAM], {}, "invalid value: map, expected map with a single key", id="empty-map"),
    pytest.param([STREAM], {"sliding": {}}, "unknown variant `sliding`, expected `uniform` or `tumbling`",
                 id="unknown-clock"),
    pytest.param([STREAM], {2: {}}, "invalid value: integer `2`, expected variant index 0 <= i < 2", id="index-2"),
    pytest.param([STREAM], {"uniform": [0, 10]},
                 "invalid length 2, expected struct variant FuseClock::Uniform with 3 elements", id="short-uniform"),
    pytest.param([{"layer": "imu", "interp": {"linear": 1}}], UNIFORM, "invalid type: integer `1`, expected unit",
                 id="interp-value"),
    pytest.param([{"layer": "imu"}], UNIFORM, "missing field `interp`", id="no-interp"),
    pytest.param({"imu": "linear"}, UNIFORM, "invalid type: map, expected a sequence", id="streams-map"),
])
def test_clock_and_stream_refused(streams, clock, message):
    assert value_error(QUERY, align(streams, clock)) == message


clocks = st.one_of(
    st.tuples(I64, I64, I64).map(lambda v: {"uniform": list(v)}),
    st.tuples(I64, I64).map(lambda v: {"tumbling": {"step_ns": v[1], "width_ns": v[0]}}),
)


@given(st.lists(records(("layer", "interp"), st.text(max_size=3), unit_spelling(("nearest", "linear", "asof_hold"))),
                max_size=3), clocks)
def test_clock_and_stream_fixed_point(streams, clock):
    body = value_body(QUERY, align(streams, clock))
    assert _canonical_request_body(as_frame(body)) == body
