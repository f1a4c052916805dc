"""Canonical bodies of the alpha-scoring, mean-reversion, Kalman-filter, position-sizing and
backtest-validation requests.

These twenty-two finance operations read their params from a map only (keys by name as str or
bin, or by field index as fixint, uint 8 or uint 64), refuse unknown and repeated keys, and
require every field except the initial log variance of `FinanceKalmanVolatility`, which is
written as nil when absent. Values are checked by kind alone: floats take any integer or float,
counts and the seed any non-negative integer, lists any length, matrices any shape; no field is
compared with another. Bodies are written with every field in declaration order.
The fills, returns and validation of a backtest run and the points of a resolution, payload
fields of the market-data operation, are checked as written too.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    NIL, array, array32, bin8, f32, f64, fixarray, fixint, fixstr, i8, i16, mapping, method_body,
    negfixint, u8, u16, u32, u64, value_body, canonical_params as canonical, params_body as body,
    params_error as error, params_map as params, as_float_bits, same_floats,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

FLOAT = "f64"
OPT_FLOAT = "optional f64"
COUNT = "usize"
SEED = "u64"
FLOATS = "f64 list"
ROWS = "f64 rows"
COUNTS = "usize list"

OPERATIONS = tuple(Operation(*entry) for entry in (
    # alpha combination and forecast scoring
    ("FinanceInformationRatio", 277, (req("ic", FLOAT), req("n_independent", FLOAT))),
    ("FinanceEffectiveIndependentN", 278, (req("returns_matrix", ROWS),)),
    ("FinanceAlphaCombinationEngine", 279, (req("returns_matrix", ROWS), req("lookback", COUNT))),
    ("FinanceBrierScore", 280, (req("forecasts", FLOATS), req("outcomes", FLOATS))),
    ("FinanceConvergenceGate", 281,
     (req("strengths", FLOATS), req("strong_threshold", FLOAT), req("min_agree", COUNT))),
    # mean reversion and regime transitions
    ("FinancePairsTrading", 243,
     (req("prices_a", FLOATS), req("prices_b", FLOATS), req("lookback", COUNT))),
    ("FinanceAdfTest", 269, (req("series", FLOATS), req("max_lag", COUNT))),
    ("FinanceOuCalibrate", 270, (req("spread", FLOATS), req("dt", FLOAT))),
    ("FinanceOuOptimalThresholds", 271,
     (req("theta", FLOAT), req("mu", FLOAT), req("sigma", FLOAT), req("sigma_eq", FLOAT),
      req("cost", FLOAT))),
    ("FinanceMarkovTransitionMatrix", 272, (req("states", COUNTS), req("n_states", COUNT))),
    ("FinanceSpreadReversion", 276,
     (req("bid_px", FLOATS), req("ask_px", FLOATS), req("window", COUNT))),
    # Kalman filters
    ("FinanceKalmanFilter1d", 266,
     (req("observations", FLOATS), req("f", FLOAT), req("q", FLOAT), req("h", FLOAT),
      req("r", FLOAT), req("x0", FLOAT), req("p0", FLOAT))),
    ("FinanceKalmanBeta", 267,
     (req("market_returns", FLOATS), req("asset_returns", FLOATS), req("q", FLOAT),
      req("r", FLOAT), req("beta0", FLOAT), req("p0", FLOAT))),
    ("FinanceKalmanVolatility", 268,
     (req("returns", FLOATS), req("q", FLOAT), req("r", FLOAT), opt("log_var0", OPT_FLOAT),
      req("p0", FLOAT), req("annualization", FLOAT))),
    # position sizing
    ("FinanceKellyFraction", 258, (req("q", FLOAT), req("c", FLOAT), req("fraction", FLOAT))),
    ("FinanceBayesianKelly", 259,
     (req("alpha", FLOAT), req("beta", FLOAT), req("c", FLOAT), req("n_quadrature", COUNT))),
    ("FinancePosteriorCredibleInterval", 260,
     (req("alpha", FLOAT), req("beta", FLOAT), req("level", FLOAT))),
    ("FinanceEmpiricalKelly", 282,
     (req("p", FLOAT), req("b", FLOAT), req("historical_returns", FLOATS),
      req("n_simulations", COUNT), req("seed", SEED))),
    # backtest validation
    ("FinancePurgedCpcv", 261,
     (req("n_samples", COUNT), req("n_groups", COUNT), req("n_test_groups", COUNT),
      req("purge_window", COUNT), req("embargo", COUNT))),
    ("FinanceDeflatedSharpe", 262,
     (req("observed_sr", FLOAT), req("n_trials", COUNT), req("sr_returns", FLOATS))),
    ("FinanceProbabilityBacktestOverfit", 263, (req("insample", ROWS), req("oos", ROWS))),
    ("FinanceDieboldMariano", 264,
     (req("losses_a", FLOATS), req("losses_b", FLOATS), req("h", COUNT))),
))
BY_NAME = {op.name: op for op in OPERATIONS}

# One input and its canonical form per field kind; values differ by field so that a value
# written under the wrong field shows.
SAMPLE = {
    FLOAT: lambda field: (fixint(len(field)), f64(len(field))),
    OPT_FLOAT: lambda field: (f32(-2.5), f64(-2.5)),
    COUNT: lambda field: (u16(len(field)), fixint(len(field))),
    SEED: lambda field: (u64(300), u16(300)),
    FLOATS: lambda field: (array(fixint(len(field)), f32(2.5), i8(-3)),
                           array(f64(len(field)), f64(2.5), f64(-3.0))),
    ROWS: lambda field: (array(array(fixint(len(field)), f64(0.5)), fixarray(0)),
                         array(array(f64(len(field)), f64(0.5)), fixarray(0))),
    COUNTS: lambda field: (array(i8(len(field)), u64(200), fixint(0)),
                           array(fixint(len(field)), u8(200), fixint(0))),
}

FAMILY = Family(SAMPLE, default={OPT_FLOAT: NIL})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

def hexes(*parts: str) -> bytes:
    return bytes.fromhex("".join(parts))


ONE = f64(1.0)
TWO = f64(2.0)

DOCUMENTED = [
    pytest.param("FinanceBrierScore",
                 params(("forecasts", array(f64(0.5))), ("outcomes", array(fixint(1)))),
                 hexes("82 a9", "forecasts".encode().hex(), "91 cb 3f e0 00 00 00 00 00 00",
                       "a8", "outcomes".encode().hex(), "91 cb 3f f0 00 00 00 00 00 00"),
                 id="brier-score"),
    pytest.param("FinanceEffectiveIndependentN",
                 params(("returns_matrix", array(array(ONE, fixint(2)), array(f64(3.0))))),
                 hexes("81 ae", "returns_matrix".encode().hex(),
                       "92 92 cb 3f f0 00 00 00 00 00 00 cb 40 00 00 00 00 00 00 00",
                       "91 cb 40 08 00 00 00 00 00 00"),
                 id="ragged-matrix"),
    pytest.param("FinanceInformationRatio",
                 params(("n_independent", fixint(50)), ("ic", f64(0.5))),
                 hexes("82 a2", "ic".encode().hex(), "cb 3f e0 00 00 00 00 00 00",
                       "ad", "n_independent".encode().hex(), "cb 40 49 00 00 00 00 00 00"),
                 id="information-ratio"),
    pytest.param("FinanceAdfTest",
                 params(("series", array(fixint(1), f64(2.5))), ("max_lag", fixint(4))),
                 hexes("82 a6", "series".encode().hex(),
                       "92 cb 3f f0 00 00 00 00 00 00 cb 40 04 00 00 00 00 00 00",
                       "a7", "max_lag".encode().hex(), "04"),
                 id="adf-test"),
    pytest.param("FinanceMarkovTransitionMatrix",
                 params(("states", array(i8(0), i8(2), i8(1), i16(200))), ("n_states", i8(3))),
                 hexes("82 a6", "states".encode().hex(), "94 00 02 01 cc c8",
                       "a8", "n_states".encode().hex(), "03"),
                 id="markov-signed-states"),
    pytest.param("FinanceKellyFraction",
                 params(("q", f64(0.6)), ("c", fixint(1)), ("fraction", f64(0.5))),
                 hexes("83 a1 71 cb 3f e3 33 33 33 33 33 33 a1 63 cb 3f f0 00 00 00 00 00 00",
                       "a8", "fraction".encode().hex(), "cb 3f e0 00 00 00 00 00 00"),
                 id="kelly-fraction"),
    pytest.param("FinancePurgedCpcv",
                 mapping((fixint(4), fixint(10)), (fixint(3), fixint(5)), (fixint(2), fixint(2)),
                         (fixint(1), fixint(6)), (fixint(0), u16(1000))),
                 hexes("85 a9", "n_samples".encode().hex(), "cd 03 e8 a8", "n_groups".encode().hex(),
                       "06 ad", "n_test_groups".encode().hex(), "02 ac",
                       "purge_window".encode().hex(), "05 a7", "embargo".encode().hex(), "0a"),
                 id="purged-cpcv"),
    pytest.param("FinanceDeflatedSharpe",
                 params(("observed_sr", f64(1.5)), ("n_trials", fixint(100)), ("sr_returns", fixarray(0))),
                 hexes("83 ab", "observed_sr".encode().hex(), "cb 3f f8 00 00 00 00 00 00 a8",
                       "n_trials".encode().hex(), "64 aa", "sr_returns".encode().hex(), "90"),
                 id="deflated-sharpe"),
    pytest.param("FinanceProbabilityBacktestOverfit",
                 params(("oos", fixarray(0)), ("insample", array(array(ONE, TWO)))),
                 hexes("82 a8", "insample".encode().hex(),
                       "91 92 cb 3f f0 00 00 00 00 00 00 cb 40 00 00 00 00 00 00 00",
                       "a3", "oos".encode().hex(), "90"),
                 id="backtest-overfit"),
    pytest.param("FinanceDieboldMariano",
                 params(("losses_a", array(f64(0.5))), ("losses_b", fixarray(0)), ("h", fixint(1))),
                 hexes("83 a8", "losses_a".encode().hex(), "91 cb 3f e0 00 00 00 00 00 00 a8",
                       "losses_b".encode().hex(), "90 a1 68 01"),
                 id="diebold-mariano"),
]


@pytest.mark.parametrize(("name", "given", "written"), DOCUMENTED)
def test_documented_params(name, given, written):
    assert body(name, given) == method_body(name, written)


@pytest.mark.parametrize(("name", "marker"), [
    ("FinancePosteriorCredibleInterval", "d9 20"),
    ("FinanceProbabilityBacktestOverfit", "d9 21"),
])
def test_the_two_long_operation_names_are_written_as_str8(name, marker):
    op = BY_NAME[name]
    out = body(name, params(*zip(op.names, FAMILY.inputs(op))))
    assert out[:10].hex(" ") == "82 a6 6d 65 74 68 6f 64 " + marker
    assert out[10:10 + len(name)] == name.encode()


# --- the Kalman volatility filter's optional initial log variance ----------------------------

def volatility(*log_var0: tuple[str, bytes], extra: tuple = ()) -> bytes:
    return params(("returns", array(f64(0.01))), ("q", f64(0.1)), ("r", ONE), *log_var0,
                  ("p0", ONE), ("annualization", u8(252)), *extra)


def volatility_body(log_var0: bytes) -> bytes:
    return canonical("FinanceKalmanVolatility", ("returns", array(f64(0.01))), ("q", f64(0.1)),
                     ("r", ONE), ("log_var0", log_var0), ("p0", ONE),
                     ("annualization", bytes.fromhex("cb406f800000000000")))


@pytest.mark.parametrize(("log_var0", "written"), [
    ((), NIL),
    ((("log_var0", NIL),), NIL),
    ((("log_var0", negfixint(-2)),), bytes.fromhex("cbc000000000000000")),
    ((("log_var0", f32(0.5)),), f64(0.5)),
    ((("log_var0", f64(float("-inf"))),), f64(float("-inf"))),
], ids=["absent", "nil", "negative-fixint", "float32", "minus-infinity"])
def test_initial_log_variance_absent_nil_or_a_number(log_var0, written):
    assert body("FinanceKalmanVolatility", volatility(*log_var0)) == volatility_body(written)


@pytest.mark.parametrize(("given", "message"), [
    (volatility(("log_var0", fixstr("x"))), 'invalid type: string "x", expected f64'),
    (volatility(("log_var0", NIL), extra=(("log_var0", ONE),)), "duplicate field `log_var0`"),
    (volatility(("log_var0", ONE), extra=(("log_var0", NIL),)), "duplicate field `log_var0`"),
    (params(("returns", fixarray(0)), ("q", ONE), ("r", ONE), ("p0", ONE)),
     "missing field `annualization`"),
], ids=["text", "nil-then-number", "number-then-nil", "no-annualization"])
def test_initial_log_variance_refusals(given, message):
    assert error("FinanceKalmanVolatility", given) == message


# --- counts, seeds and state numbers ---------------------------------------------------------

def cpcv(embargo: bytes) -> bytes:
    return params(("n_samples", fixint(0)), ("n_groups", fixint(0)), ("n_test_groups", fixint(0)),
                  ("purge_window", fixint(0)), ("embargo", embargo))


def kelly(seed: bytes, n_simulations: bytes = fixint(1)) -> bytes:
    return params(("p", ONE), ("b", ONE), ("historical_returns", fixarray(0)),
                  ("n_simulations", n_simulations), ("seed", seed))


@pytest.mark.parametrize(("given", "written"), [
    (u64(2**64 - 1), u64(2**64 - 1)),
    (u32(2**32 - 1), u32(2**32 - 1)),
    (i16(300), u16(300)),
    (i8(5), fixint(5)),
    (u8(127), fixint(127)),
], ids=["u64-max", "u32-max", "int16", "int8", "uint8-small"])
def test_counts_and_seeds_take_any_non_negative_integer(given, written):
    assert body("FinancePurgedCpcv", cpcv(given)) == canonical(
        "FinancePurgedCpcv", *(("n_samples", fixint(0)), ("n_groups", fixint(0)),
                               ("n_test_groups", fixint(0)), ("purge_window", fixint(0)),
                               ("embargo", written)))
    assert body("FinanceEmpiricalKelly", kelly(given, given)) == canonical(
        "FinanceEmpiricalKelly", ("p", ONE), ("b", ONE), ("historical_returns", fixarray(0)),
        ("n_simulations", written), ("seed", written))


@pytest.mark.parametrize(("name", "given", "message"), [
    ("FinancePurgedCpcv", cpcv(negfixint(-1)), "invalid value: integer `-1`, expected usize"),
    ("FinancePurgedCpcv", cpcv(f64(5.0)), "invalid type: floating point `5.0`, expected usize"),
    ("FinancePurgedCpcv", cpcv(NIL), "invalid type: unit value, expected usize"),
    ("FinanceEmpiricalKelly", kelly(negfixint(-1)), "invalid value: integer `-1`, expected u64"),
    ("FinanceEmpiricalKelly", kelly(i16(-300)), "invalid value: integer `-300`, expected u64"),
    ("FinanceEmpiricalKelly", kelly(f32(42.0)), "invalid type: floating point `42.0`, expected u64"),
    ("FinanceEmpiricalKelly", kelly(fixint(1), negfixint(-1)),
     "invalid value: integer `-1`, expected usize"),
    ("FinanceMarkovTransitionMatrix", params(("states", array(fixint(0), negfixint(-1))),
                                             ("n_states", fixint(2))),
     "invalid value: integer `-1`, expected usize"),
    ("FinanceMarkovTransitionMatrix", params(("states", array(f64(1.0))), ("n_states", fixint(2))),
     "invalid type: floating point `1.0`, expected usize"),
    ("FinanceMarkovTransitionMatrix", params(("states", fixint(3)), ("n_states", fixint(2))),
     "invalid type: integer `3`, expected a sequence"),
    ("FinanceMarkovTransitionMatrix", params(("states", bin8(b"\x00\x01")), ("n_states", fixint(2))),
     "invalid type: byte array, expected a sequence"),
], ids=["negative", "float", "nil", "negative-seed", "int16-seed", "float32-seed",
        "negative-simulations", "negative-state", "float-state", "lone-state", "bin-states"])
def test_count_refusals_name_their_type(name, given, message):
    assert error(name, given) == message


# --- matrices, lists and fields that are never compared --------------------------------------

@pytest.mark.parametrize(("name", "given", "message"), [
    ("FinanceEffectiveIndependentN", params(("returns_matrix", array(ONE, TWO))),
     "invalid type: floating point `1.0`, expected a sequence"),
    ("FinanceProbabilityBacktestOverfit",
     params(("insample", fixarray(0)), ("oos", array(array(ONE), fixint(2)))),
     "invalid type: integer `2`, expected a sequence"),
    ("FinanceProbabilityBacktestOverfit",
     params(("insample", array(array(ONE, fixstr("x")))), ("oos", fixarray(0))),
     'invalid type: string "x", expected f64'),
    ("FinanceProbabilityBacktestOverfit", params(("oos", fixarray(0))), "missing field `insample`"),
    ("FinanceEmpiricalKelly", params(("p", ONE), ("b", ONE), ("historical_returns", f64(0.1)),
                                     ("n_simulations", fixint(1)), ("seed", fixint(1))),
     "invalid type: floating point `0.1`, expected a sequence"),
    ("FinanceBrierScore", params(("forecasts", array(ONE, NIL)), ("outcomes", fixarray(0))),
     "invalid type: unit value, expected f64"),
], ids=["flat-matrix", "row-not-a-list", "text-element", "only-oos", "lone-return", "nil-forecast"])
def test_list_and_matrix_refusals(name, given, message):
    assert error(name, given) == message


NAN = bytes.fromhex("cb7ff8000000000001")


@pytest.mark.parametrize(("name", "fields"), [
    ("FinanceBrierScore", (("forecasts", array(ONE, ONE, ONE)), ("outcomes", array(ONE, ONE)))),
    ("FinanceConvergenceGate", (("strengths", array(ONE)), ("strong_threshold", NAN),
                                ("min_agree", u16(1000)))),
    ("FinancePairsTrading", (("prices_a", array(ONE, TWO, ONE)), ("prices_b", fixarray(0)),
                             ("lookback", u64(2**64 - 1)))),
    ("FinanceSpreadReversion", (("bid_px", fixarray(0)), ("ask_px", array(ONE)), ("window", fixint(0)))),
    ("FinanceAdfTest", (("series", array(ONE)), ("max_lag", u16(1000)))),
    ("FinanceMarkovTransitionMatrix", (("states", array(fixint(9), fixint(7))), ("n_states", fixint(0)))),
    ("FinanceKalmanBeta", (("market_returns", array(ONE, ONE, ONE)), ("asset_returns", array(ONE, ONE)),
                           ("q", f64(-1.0)), ("r", f64(0.0)), ("beta0", ONE), ("p0", ONE))),
    ("FinancePosteriorCredibleInterval", (("alpha", f64(0.0)), ("beta", ONE), ("level", f64(-0.5)))),
    ("FinancePurgedCpcv", (("n_samples", fixint(1)), ("n_groups", fixint(6)), ("n_test_groups", fixint(9)),
                           ("purge_window", fixint(0)), ("embargo", fixint(0)))),
    ("FinanceProbabilityBacktestOverfit", (("insample", array(array(ONE, ONE, ONE), array(ONE))),
                                           ("oos", fixarray(0)))),
    ("FinanceDieboldMariano", (("losses_a", array(ONE, ONE)), ("losses_b", array(ONE)), ("h", fixint(0)))),
], ids=lambda v: v if isinstance(v, str) else "")
def test_no_field_is_checked_against_another(name, fields):
    assert body(name, params(*fields)) == canonical(name, *fields)


@pytest.mark.parametrize(("size", "header"), [(15, "9f"), (16, "dc0010"), (65536, "dd00010000")])
def test_list_headers_follow_the_length(size, header):
    given = params(("series", array(*([fixint(0)] * size), header=array32)), ("max_lag", fixint(0)))
    out = body("FinanceAdfTest", given)
    start = out.index(b"series") + len(b"series")
    assert out[start:start + len(header) // 2].hex() == header
    assert out.count(f64(0.0)) == size


# --- the fills, returns and validation of a backtest run, the points of a resolution ----------
# These payload fields of the market-data operation are written by the same rules as the params
# above: floats as 0xcb, counts and times in their smallest form, every list with its own header.

COSTS = {"fee_bps": 5, "slippage_bps": 2}
RUN = {"strategy": "trend", "signal_keys": [], "data_revisions": [], "universe": [], "costs": COSTS,
       "fill_rule": "next_bar_open", "fills": [], "returns": [],
       "validation": {"n_groups": 6, "n_test_groups": 2, "purge_window": 5, "embargo": 300,
                      "n_trials": 10, "performance": []}}
RUN_VALIDATION = hexes("aa", "validation".encode().hex(), "86 a8", "n_groups".encode().hex(), "06 ad",
                       "n_test_groups".encode().hex(), "02 ac", "purge_window".encode().hex(), "05 a7",
                       "embargo".encode().hex(), "cd 01 2c a8", "n_trials".encode().hex(), "0a ab",
                       "performance".encode().hex(), "90")
FILL = {"listing_id": "XAU", "known_at": 10, "fill_at": -200, "fill_price": -3, "direction": "bearish"}
FILL_WRITTEN = (b"\x85\xaa" b"listing_id\xa3XAU\xa8known_at\x0a\xa7" b"fill_at\xd1\xff\x38"
                b"\xaa" b"fill_price\xfd\xa9" b"direction\xa7" b"bearish")


def run(**values) -> dict:
    return {"op": {"op": "backtest_run", "draft": dict(RUN, **values)}}


def resolve(points) -> dict:
    return {"op": {"op": "resolve", "points": points, "finality": "final_only"}}


@pytest.mark.parametrize(("given", "written"), [
    (run(), b"\xa5" b"fills\x90\xa7returns\x90" + RUN_VALIDATION + b"\xaasupersedes\xc0"),
    (run(fills=[FILL, FILL], returns=[1, float("nan")]),
     b"\xa5" b"fills\x92" + FILL_WRITTEN * 2 + b"\xa7returns\x92" + ONE + f64(float("nan")) + RUN_VALIDATION),
    (run(validation=dict(RUN["validation"], n_trials=2**32 - 1, performance=[[1, 2.5], []])),
     b"\xa8n_trials\xce\xff\xff\xff\xff\xabperformance\x92\x92" + ONE + f64(2.5) + b"\x90\xaasupersedes"),
    (resolve([]), b"\xa6points\x90\xa5" b"as_of"),
    (resolve([{"values": [1], "ts": -1}, [-200, []], [2**40, [2.5]]]),
     b"\xa6points\x93\x82\xa2ts\xff\xa6values\x91" + ONE + b"\x82\xa2ts\xd1\xff\x38\xa6values\x90"
     b"\x82\xa2ts\xcf\x00\x00\x01\x00\x00\x00\x00\x00\xa6values\x91" + f64(2.5) + b"\xa5" b"as_of"),
], ids=["empty-run", "fills-and-returns", "widest-trials", "no-points", "points"])
def test_market_payload_fields_as_written(given, written):
    assert written in value_body("FinanceMarket", given)


# --- canonical bodies read back unchanged ----------------------------------------------------

numbers = st.one_of(st.floats(), st.integers(-2**63, 2**64 - 1))
STRATEGY = {
    FLOAT: numbers,
    OPT_FLOAT: st.none() | numbers,
    COUNT: st.integers(0, 2**64 - 1),
    SEED: st.integers(0, 2**64 - 1),
    FLOATS: st.lists(numbers, max_size=20),
    ROWS: st.lists(st.lists(numbers, max_size=5), max_size=5),
    COUNTS: st.lists(st.integers(0, 2**64 - 1), max_size=20),
}


@settings(max_examples=400, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, shuffled=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values)
    for f in op.fields:
        got, sent = written[f.name], values.get(f.name)
        if f.kind == FLOAT or (f.kind == OPT_FLOAT and sent is not None):
            assert as_float_bits(got) == as_float_bits(sent)
        elif f.kind == FLOATS:
            assert same_floats(got, sent)
        elif f.kind == ROWS:
            assert len(got) == len(sent) and all(same_floats(g, s) for g, s in zip(got, sent))
        else:
            assert got == sent
