"""Canonical bodies of the portfolio, risk-measure, forensic-report and signal-statistics requests.

Each of these twenty finance operations reads its params from a map only (keys by name as str or
bin, or by field index as fixint, uint 8 or uint 64), refuses unknown and repeated keys, and
requires every field except the two weight bounds of `FinanceOptimizePortfolio`. Values are
checked by kind alone: floats take any integer or float, counts any non-negative integer, lists
any length, rows any shape. The body is written back with every field in declaration order,
floats as float 64 and counts in their smallest unsigned form; an absent bound is written as nil.
The forensic report's two years are read from a map (unknown keys dropped) or a sequence of 17.
"""

from __future__ import annotations

import math
import struct

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixstr, i8, i16, mapping, negfixint, text,
    u8, u16, u64, canonical_params as canonical, params_body as body, params_error as error,
    params_map as params, as_float_bits, same_floats,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

FLOAT = "f64"
COUNT = "usize"
BOUND = "optional f64"
FLOATS = "f64 list"
ROWS = "f64 rows"
YEAR = "year"

YEAR_FIELDS = ("sales", "cogs", "sga", "net_income", "cfo", "receivables", "current_assets",
               "current_liabilities", "ppe_net", "depreciation", "total_assets",
               "total_liabilities", "long_term_debt", "retained_earnings", "ebit", "market_cap",
               "shares")

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("FinanceOptimizePortfolio", 206,
     (req("expected_returns", FLOATS), req("cov_matrix", ROWS), req("risk_free_rate", FLOAT),
      opt("min_weight", BOUND), opt("max_weight", BOUND))),
    ("FinanceRiskParity", 207, (req("cov_matrix", ROWS),)),
    ("FinanceBlackLitterman", 208,
     (req("market_weights", FLOATS), req("cov_matrix", ROWS), req("views", FLOATS),
      req("pick_matrix", ROWS), req("tau", FLOAT), req("risk_aversion", FLOAT))),
    ("FinanceEfficientFrontier", 209,
     (req("expected_returns", FLOATS), req("cov_matrix", ROWS), req("target_return", FLOAT))),
    ("FinanceVar", 225, (req("returns", FLOATS), req("confidence", FLOAT))),
    ("FinanceCvar", 226, (req("returns", FLOATS), req("confidence", FLOAT))),
    ("FinanceMaxDrawdown", 227, (req("returns", FLOATS),)),
    ("FinanceDrawdownSeries", 228, (req("returns", FLOATS),)),
    ("FinanceDownsideDeviation", 229, (req("returns", FLOATS), req("target", FLOAT))),
    ("FinanceRiskMetrics", 230, (req("returns", FLOATS), req("risk_free_rate", FLOAT))),
    ("FinanceMonteCarloVar", 231,
     (req("mean", FLOAT), req("std_dev", FLOAT), req("n_simulations", COUNT),
      req("confidence", FLOAT))),
    ("FinanceStressTest", 232,
     (req("weights", FLOATS), req("expected_returns", FLOATS), req("cov_matrix", ROWS),
      req("shock_factors", FLOATS))),
    ("FinanceDetectRegimes", 233,
     (req("observations", FLOATS), req("n_states", COUNT), req("max_iter", COUNT),
      req("tol", FLOAT))),
    ("FinanceSignalDecay", 234, (req("signal", FLOATS), req("half_life", FLOAT))),
    ("FinanceCombineAlphas", 235, (req("signals", ROWS), req("weights", FLOATS))),
    ("FinanceCrossSectionalRank", 236, (req("cross_section", ROWS),)),
    ("FinanceMomentum", 237, (req("prices", FLOATS), req("lookback", COUNT))),
    ("FinanceMeanReversion", 238, (req("values", FLOATS), req("window", COUNT))),
    ("FinanceInformationCoefficient", 239, (req("signal", FLOATS), req("forward_returns", FLOATS))),
    ("FinanceForensicReport", 265, (req("this_year", YEAR), req("prior_year", YEAR))),
))
BY_NAME = {op.name: op for op in OPERATIONS}


def year_written(base: int) -> bytes:
    return b"\xde\x00\x11" + b"".join(fixstr(name) + f64(base + k)
                                      for k, name in enumerate(YEAR_FIELDS))


# One input and its canonical form per field kind; integers in, floats out where a float stands.
SAMPLE = {
    FLOAT: lambda field: (fixint(len(field)), f64(len(field))),
    COUNT: lambda field: (u16(len(field)), fixint(len(field))),
    BOUND: lambda field: (f32(0.5), f64(0.5)),
    FLOATS: lambda field: (array(fixint(1), f32(2.5), i8(-3)), array(f64(1.0), f64(2.5), f64(-3.0))),
    ROWS: lambda field: (array(array(fixint(1), f64(0.5)), fixarray(0)),
                         array(array(f64(1.0), f64(0.5)), fixarray(0))),
    YEAR: lambda field: (array(*(fixint(len(field) + k) for k in range(17)), header=None),
                         year_written(len(field))),
}

FAMILY = Family(SAMPLE, default={BOUND: NIL})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

def test_var_body_is_the_documented_74_bytes():
    expected = bytes.fromhex(
        "82a66d6574686f64aa46696e616e6365566172a6706172616d7382a772657475726e7392cb3f847ae147ae147b"
        "cbbf947ae147ae147baa636f6e666964656e6365cb3fee666666666666")
    assert len(expected) == 74
    given_forms = [
        params(("returns", array(f64(0.01), f64(-0.02))), ("confidence", f64(0.95))),
        mapping((fixint(1), f64(0.95)), (bin8("returns"), array(f64(0.01), f64(-0.02)))),
        mapping((u64(0), array(f64(0.01), f64(-0.02))), (u8(1), f64(0.95))),
    ]
    for spelled in given_forms:
        assert body("FinanceVar", spelled) == expected


def test_var_and_cvar_bodies_differ_only_in_the_name():
    given = params(("returns", array(f64(0.01))), ("confidence", f64(0.95)))
    var, cvar = body("FinanceVar", given), body("FinanceCvar", given)
    assert var.split(b"params")[1] == cvar.split(b"params")[1]
    assert var.replace(b"\xaaFinanceVar", b"\xabFinanceCvar") == cvar


def test_monte_carlo_var_params_are_the_documented_bytes():
    expected = bytes.fromhex(
        "a6706172616d7384a46d65616ecb0000000000000000a77374645f646576cb3f947ae147ae147bad6e5f73696d"
        "756c6174696f6e73cd2710aa636f6e666964656e6365cb3fefae147ae147ae")
    assert len(expected) == 76
    given = params(("confidence", f64(0.99)), ("n_simulations", i16(10000)), ("std_dev", f64(0.02)),
                   ("mean", fixint(0)))
    out = body("FinanceMonteCarloVar", given)
    assert out.endswith(expected) and out.index(b"\xa6params") == len(out) - 76


def test_risk_parity_body_is_the_documented_84_bytes():
    expected = bytes.fromhex(
        "82a66d6574686f64b146696e616e63655269736b506172697479a6706172616d7381aa636f765f6d617472697892"
        "92cb3ff0000000000000cb000000000000000092cb0000000000000000cb3ff0000000000000")
    assert len(expected) == 84
    given = params(("cov_matrix", array(array(fixint(1), fixint(0)), array(fixint(0), fixint(1)))))
    assert body("FinanceRiskParity", given) == expected


def test_optimize_portfolio_writes_both_bounds():
    expected_params = bytes.fromhex(
        "85b065787065637465645f72657475726e7391cb3fb999999999999aaa636f765f6d61747269789191cb3fa47a"
        "e147ae147bae7269736b5f667265655f72617465cb3f947ae147ae147baa6d696e5f776569676874c0aa6d61"
        "785f776569676874cb3fe0000000000000")
    given = params(("max_weight", f64(0.5)), ("risk_free_rate", f64(0.02)),
                   ("cov_matrix", array(array(f64(0.04)))), ("expected_returns", array(f64(0.1))))
    assert body("FinanceOptimizePortfolio", given).endswith(b"\xa6params" + expected_params)


def test_detect_regimes_and_combine_alphas_documented_params():
    regimes = params(("observations", array(f64(0.5), f64(-1.0))), ("n_states", fixint(2)),
                     ("max_iter", fixint(100)), ("tol", f64(0.0001)))
    assert body("FinanceDetectRegimes", regimes).endswith(bytes.fromhex(
        "84ac6f62736572766174696f6e7392cb3fe0000000000000cbbff0000000000000a86e5f73746174657302a86d"
        "61785f6974657264a3746f6ccb3f1a36e2eb1c432d"))
    alphas = params(("signals", array(array(f64(1.0), f64(2.0)), fixarray(0))),
                    ("weights", array(f64(0.5))))
    assert body("FinanceCombineAlphas", alphas).endswith(bytes.fromhex(
        "82a77369676e616c739292cb3ff0000000000000cb400000000000000090a77765696768747391cb3fe00000000"
        "00000"))


def test_forensic_report_is_711_bytes_from_params_on():
    years = params(("this_year", SAMPLE[YEAR]("x")[0]), ("prior_year", SAMPLE[YEAR]("yy")[0]))
    out = body("FinanceForensicReport", years)
    assert len(out) - out.index(b"\xa6params") == 711
    assert out == canonical("FinanceForensicReport", ("this_year", year_written(1)),
                            ("prior_year", year_written(2)))


# --- values ----------------------------------------------------------------------------------

def var(returns: bytes, confidence: bytes) -> bytes:
    return params(("returns", returns), ("confidence", confidence))


@pytest.mark.parametrize(("given", "written"), [
    (fixint(1), f64(1.0)),
    (i8(-1), f64(-1.0)),
    (u64(2**53 + 1), f64(2.0**53)),
    (f32(0.1), f64(struct.unpack(">f", struct.pack(">f", 0.1))[0])),
    (b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01", b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01"),
    (f64(math.inf), f64(math.inf)),
    (f64(-math.inf), f64(-math.inf)),
    (f64(1.5), f64(1.5)),
], ids=["fixint", "negative", "2^53+1", "f32", "nan-payload", "inf", "-inf", "confidence-1.5"])
def test_a_float_field_takes_any_number(given, written):
    assert body("FinanceVar", var(fixarray(0), given)) == \
        canonical("FinanceVar", ("returns", fixarray(0)), ("confidence", written))


@pytest.mark.parametrize(("returns", "confidence", "message"), [
    (fixarray(0), TRUE, "invalid type: boolean `true`, expected f64"),
    (fixarray(0), NIL, "invalid type: unit value, expected f64"),
    (fixarray(0), fixstr("x"), 'invalid type: string "x", expected f64'),
    (f64(0.5), f64(1.0), "invalid type: floating point `0.5`, expected a sequence"),
    (bin8(b"\x01"), f64(1.0), "invalid type: byte array, expected a sequence"),
    (array(f64(1.0), fixstr("x")), f64(1.0), 'invalid type: string "x", expected f64'),
    (array(fixarray(0)), f64(1.0), "invalid type: sequence, expected f64"),
], ids=["bool", "nil", "text", "float-list", "bin-list", "text-element", "nested-element"])
def test_float_and_list_refusals(returns, confidence, message):
    assert error("FinanceVar", var(returns, confidence)) == message


@pytest.mark.parametrize(("size", "header"), [
    (15, b"\x9f"), (16, b"\xdc\x00\x10"), (65535, b"\xdc\xff\xff"), (65536, b"\xdd\x00\x01\x00\x00"),
])
def test_list_headers_follow_the_length(size, header):
    given = params(("returns", array(*([fixint(0)] * size), header=lambda n: b"\xdd" + struct.pack(">I", n))))
    written = header + f64(0.0) * size
    assert body("FinanceMaxDrawdown", given) == canonical("FinanceMaxDrawdown", ("returns", written))


def momentum(lookback: bytes) -> bytes:
    return params(("prices", fixarray(0)), ("lookback", lookback))


@pytest.mark.parametrize(("given", "written"), [
    (fixint(0), fixint(0)),
    (i8(5), fixint(5)),
    (i16(300), b"\xcd\x01\x2c"),
    (u8(200), b"\xcc\xc8"),
    (u64(2**64 - 1), b"\xcf" + b"\xff" * 8),
])
def test_a_count_takes_any_non_negative_integer(given, written):
    assert body("FinanceMomentum", momentum(given)) == \
        canonical("FinanceMomentum", ("prices", fixarray(0)), ("lookback", written))


@pytest.mark.parametrize(("given", "message"), [
    (b"\xff", "invalid value: integer `-1`, expected usize"),
    (f64(2.0), "invalid type: floating point `2.0`, expected usize"),
    (f32(2.5), "invalid type: floating point `2.5`, expected usize"),
    (fixstr("3"), 'invalid type: string "3", expected usize'),
    (NIL, "invalid type: unit value, expected usize"),
])
def test_count_refusals(given, message):
    assert error("FinanceMomentum", momentum(given)) == message


def test_rows_may_be_ragged_or_empty_but_must_be_lists():
    ragged = array(array(fixint(1), fixint(2), fixint(3)), fixarray(0), array(fixint(4)))
    assert body("FinanceCrossSectionalRank", params(("cross_section", ragged))) == canonical(
        "FinanceCrossSectionalRank",
        ("cross_section", array(array(f64(1), f64(2), f64(3)), fixarray(0), array(f64(4)))))
    assert body("FinanceCrossSectionalRank", params(("cross_section", fixarray(0)))) == \
        canonical("FinanceCrossSectionalRank", ("cross_section", fixarray(0)))
    for flat, shown in ((array(f64(1.0), f64(2.0)), "floating point `1.0`"), (f64(1.0), "floating point `1.0`"),
                        (array(fixint(1)), "integer `1`")):
        assert error("FinanceCrossSectionalRank", params(("cross_section", flat))) == \
            f"invalid type: {shown}, expected a sequence"
    assert error("FinanceCrossSectionalRank", params(("cross_section", array(array(fixstr("x")))))) == \
        'invalid type: string "x", expected f64'


def test_no_field_is_checked_against_another():
    """Mismatched lengths, out-of-range numbers and non-square matrices are carried as given."""
    cases = [
        ("FinanceStressTest", (("weights", array(f64(1), f64(2))), ("expected_returns", array(f64(1))),
                               ("cov_matrix", array(array(f64(1), f64(2)))), ("shock_factors", fixarray(0)))),
        ("FinanceInformationCoefficient", (("signal", array(f64(1), f64(2), f64(3))),
                                           ("forward_returns", array(f64(1), f64(2))))),
        ("FinanceCombineAlphas", (("signals", array(array(f64(1)), array(f64(2)))),
                                  ("weights", array(f64(0.5))))),
        ("FinanceOptimizePortfolio", (("expected_returns", fixarray(0)), ("cov_matrix", fixarray(0)),
                                      ("risk_free_rate", f64(-1)), ("min_weight", f64(2)),
                                      ("max_weight", f64(1)))),
        ("FinanceMonteCarloVar", (("mean", f64(0)), ("std_dev", f64(-1)), ("n_simulations", fixint(0)),
                                  ("confidence", f64(7)))),
    ]
    for name, fields in cases:
        assert body(name, params(*fields)) == canonical(name, *fields)


# --- the weight bounds -----------------------------------------------------------------------

PORTFOLIO = (("expected_returns", fixarray(0)), ("cov_matrix", fixarray(0)), ("risk_free_rate", f64(0.0)))


@pytest.mark.parametrize(("given", "written"), [
    ((), (NIL, NIL)),
    ((("max_weight", NIL),), (NIL, NIL)),
    ((("min_weight", fixint(0)),), (f64(0.0), NIL)),
    (((fixint(3), f32(0.25)), (fixint(4), NIL)), (f64(0.25), NIL)),
])
def test_weight_bounds_absent_or_nil_are_written_as_nil(given, written):
    entries = [(text(k), v) for k, v in PORTFOLIO] + [(text(k) if isinstance(k, str) else k, v)
                                                      for k, v in given]
    assert body("FinanceOptimizePortfolio", mapping(*entries)) == canonical(
        "FinanceOptimizePortfolio", *PORTFOLIO, ("min_weight", written[0]), ("max_weight", written[1]))


def test_weight_bound_refusals():
    assert error("FinanceOptimizePortfolio", params(*PORTFOLIO, ("min_weight", fixstr("0.1")))) == \
        'invalid type: string "0.1", expected f64'
    assert error("FinanceOptimizePortfolio", params(*PORTFOLIO, ("max_weight", NIL), ("max_weight", f64(1)))) == \
        "duplicate field `max_weight`"
    assert error("FinanceOptimizePortfolio", params(("min_weight", NIL), ("max_weight", NIL))) == \
        "missing field `expected_returns`"


# --- the years of the forensic report --------------------------------------------------------

def year_map(*extra: tuple[bytes, bytes], base: int = 1) -> bytes:
    entries = [(text(name), fixint(base + k)) for k, name in enumerate(YEAR_FIELDS)] + list(extra)
    return mapping(*entries)


def report(this_year: bytes, prior_year: bytes = SAMPLE[YEAR]("yy")[0]) -> bytes:
    return params(("this_year", this_year), ("prior_year", prior_year))


REPORT = canonical("FinanceForensicReport", ("this_year", year_written(1)), ("prior_year", year_written(2)))


@pytest.mark.parametrize("this_year", [
    year_map(),
    year_map((text("this_year"), TRUE)),
    year_map((fixint(17), fixstr("x")), (u8(200), NIL), (u64(17), b"\xd4\x01\x00")),
    mapping(*((fixint(k), fixint(1 + k)) for k in range(17))),
    mapping(*((bin8(name), fixint(1 + k)) for k, name in enumerate(YEAR_FIELDS))),
    array(*(fixint(1 + k) for k in range(17))),
], ids=["names", "unknown-name", "unknown-index", "indexes", "bin-names", "sequence"])
def test_a_year_is_a_map_or_a_sequence_of_17(this_year):
    assert body("FinanceForensicReport", report(this_year)) == REPORT


@pytest.mark.parametrize(("this_year", "message"), [
    (mapping((bin8("sales"), fixint(100))), "missing field `cogs`"),
    (mapping((u16(5), fixint(1))), "invalid type: integer `5`, expected field identifier"),
    (mapping((fixstr("sales"), fixint(1)), (fixint(0), TRUE)), "duplicate field `sales`"),
    (mapping((fixstr("sales"), TRUE)), "invalid type: boolean `true`, expected f64"),
    (array(*([fixint(1)] * 16)), "invalid length 16, expected struct YearData with 17 elements"),
    (array(*([fixint(1)] * 18)), "invalid length 18, expected 17 elements in sequence"),
    (fixarray(0), "invalid length 0, expected struct YearData with 17 elements"),
    # Elements are read before the length is judged: a bad element of a short sequence is
    # reported as such, and an 18th element is never read.
    (array(fixint(1), fixint(1), fixstr("x"), *([fixint(1)] * 13)), 'invalid type: string "x", expected f64'),
    (array(*([fixint(1)] * 17), fixstr("x")), "invalid length 18, expected 17 elements in sequence"),
    (mapping((negfixint(-1), fixint(1))), "invalid type: integer `-1`, expected field identifier"),
    (mapping((NIL, fixint(1))), "invalid type: unit value, expected field identifier"),
    (bin8(b"\x01" * 17), "invalid type: byte array, expected struct YearData"),
    (NIL, "invalid type: unit value, expected struct YearData"),
    (fixint(3), "invalid type: integer `3`, expected struct YearData"),
    (fixstr("y"), 'invalid type: string "y", expected struct YearData'),
])
def test_year_refusals(this_year, message):
    assert error("FinanceForensicReport", report(this_year)) == message


def test_the_report_itself_refuses_unknown_keys():
    assert error("FinanceForensicReport", params(("sales", fixint(1)))) == \
        "unknown field `sales`, expected `this_year` or `prior_year`"
    assert error("FinanceForensicReport", params(("this_year", year_map()), ("this_year", NIL))) == \
        "duplicate field `this_year`"
    assert error("FinanceForensicReport", params(("prior_year", year_map()))) == "missing field `this_year`"
    # A year is read as soon as its entry is taken: the first failing entry decides.
    assert error("FinanceForensicReport", params(("this_year", NIL), ("sales", NIL))) == \
        "invalid type: unit value, expected struct YearData"
    assert error("FinanceForensicReport", params(("sales", NIL), ("this_year", NIL))) == \
        "unknown field `sales`, expected `this_year` or `prior_year`"


# --- canonical bodies read back unchanged ----------------------------------------------------

numbers = st.one_of(st.floats(), st.integers(-2**63, 2**64 - 1))
STRATEGY = {
    FLOAT: numbers,
    COUNT: st.integers(0, 2**64 - 1),
    BOUND: st.none() | numbers,
    FLOATS: st.lists(numbers, max_size=20),
    ROWS: st.lists(st.lists(numbers, max_size=5), max_size=5),
    YEAR: st.lists(numbers, min_size=17, max_size=17)
    | st.lists(numbers, min_size=17, max_size=17).map(lambda v: dict(zip(YEAR_FIELDS, v))),
}


@settings(max_examples=400, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values)
    for f in op.fields:
        got, sent = written[f.name], values.get(f.name)
        if f.kind == FLOAT or (f.kind == BOUND and sent is not None):
            assert as_float_bits(got) == as_float_bits(sent)
        elif f.kind == FLOATS:
            assert same_floats(got, sent)
        elif f.kind == ROWS:
            assert len(got) == len(sent) and all(same_floats(g, s) for g, s in zip(got, sent))
        elif f.kind == YEAR:
            assert same_floats(list(got.values()), list(sent.values()) if isinstance(sent, dict) else sent)
        else:
            assert got == sent
