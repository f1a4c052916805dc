"""Statistical tests and distributions of `orvane.numeric`: ks_2samp, norm_pdf, norm_ppf
and spearmanr — documented values, the order of checks, error kinds, and agreement with
SciPy."""

from __future__ import annotations

import math

import numpy as np
import pytest
from hypothesis import assume, given, settings
from hypothesis import strategies as st
from scipy import special, stats

from orvane import numeric

NAN = math.nan
INF = math.inf
LinAlgError = numeric.LinAlgError


def same(a, b) -> bool:
    return np.array_equal(np.asarray(a, dtype=float), np.asarray(b, dtype=float), equal_nan=True)


def kolmogorov_series(lam: float) -> float:
    total, sign = 0.0, 1.0
    for k in range(1, 101):
        term = sign * math.exp(lam * (lam * ((k * -2.0) * k)))
        total = total + term
        if abs(term) < 1e-15:
            break
        sign = -sign
    p = total + total
    return min(max(p, 0.0), 1.0)


def ks_statistic(a, b) -> float:
    a, b = sorted(a), sorted(b)
    i = j = 0
    d = 0.0
    while i < len(a) and j < len(b):
        v = min(a[i], b[j])
        while i < len(a) and a[i] == v:
            i += 1
        while j < len(b) and b[j] == v:
            j += 1
        d = max(d, abs(i / len(a) - j / len(b)))
    return d


# ---- Kolmogorov-Smirnov --------------------------------------------------------------------


@pytest.mark.parametrize(
    "a, b, statistic, pvalue",
    [
        ([1, 2, 3], [1, 2, 3], 0.0, 1.0),
        ([1, 2, 3], [4, 5, 6], 1.0, None),
        ([1, 2], [1, 2, 3, 4], 0.5, None),
        ([3, 1, 2, 2], [2, 9], 0.5, None),
        ([0.0], [-0.0], 0.0, 1.0),
    ],
)
def test_ks_documented_values(a, b, statistic, pvalue):
    got = numeric.ks_2samp(a, b)
    assert isinstance(got, tuple) and len(got) == 2
    assert got[0] == statistic
    en = math.sqrt((len(a) * len(b)) / (len(a) + len(b)))
    assert got[1] == (pvalue if pvalue is not None else kolmogorov_series(en * statistic))


@pytest.mark.parametrize("a, b", [([], [1]), ([1], []), ([], [])])
def test_ks_empty_sample(a, b):
    with pytest.raises(ValueError) as info:
        numeric.ks_2samp(a, b)
    assert info.value.args == ("ks_2samp: empty sample",)


def test_ks_terminates_on_nan():
    d, p = numeric.ks_2samp([NAN, 1.0, NAN], [NAN, 2.0])
    assert 0.0 <= d <= 1.0 and 0.0 <= p <= 1.0


@pytest.mark.filterwarnings("ignore::RuntimeWarning")  # SciPy's own asymptotic branch
@settings(max_examples=200, deadline=None)
@given(st.lists(st.integers(-20, 20).map(float), min_size=1, max_size=30),
       st.lists(st.integers(-20, 20).map(float), min_size=1, max_size=30))
def test_ks_statistic_and_asymptotic_pvalue(a, b):
    d, p = numeric.ks_2samp(a, b)
    assert d == ks_statistic(a, b)
    lam = math.sqrt((len(a) * len(b)) / (len(a) + len(b))) * d
    expected = 1.0 if lam <= 0 else kolmogorov_series(lam)
    assert p == pytest.approx(expected, rel=1e-12, abs=1e-15)
    assert d == pytest.approx(stats.ks_2samp(a, b, method="asymp").statistic, abs=1e-12)
    if lam >= 0.3:
        assert p == pytest.approx(special.kolmogorov(lam), rel=1e-9, abs=1e-14)


# ---- normal distribution -------------------------------------------------------------------


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: numeric.norm_pdf(0), 0.39894228040143265),
        (lambda: numeric.norm_pdf(1, 1, 2), 0.19947114020071632),
        (lambda: numeric.norm_pdf(INF), 0.0),
        (lambda: numeric.norm_pdf(0, scale=INF), 0.0),
        (lambda: numeric.norm_pdf(True, loc=False), math.exp(-0.5) / 2.5066282746310007),
        (lambda: numeric.norm_ppf(0.5), 0.0),
        (lambda: numeric.norm_ppf(0), -INF),
        (lambda: numeric.norm_ppf(1), INF),
        (lambda: numeric.norm_ppf(0.5, 3, 2), 3.0),
        (lambda: numeric.norm_ppf(q=0.5, scale=7.0, loc=-1), -1.0),
    ],
)
def test_normal_documented_values(call, expected):
    got = call()
    assert type(got) is float
    assert got == expected


def test_norm_ppf_half_is_positive_zero():
    assert math.copysign(1.0, numeric.norm_ppf(0.5)) == 1.0


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: numeric.norm_pdf(0, scale=0), LinAlgError, "norm.pdf: Standard deviation is NaN, zero or less than zero"),
        (lambda: numeric.norm_pdf(0, scale=-0.0), LinAlgError, "norm.pdf: Standard deviation is NaN, zero or less than zero"),
        (lambda: numeric.norm_pdf(0, scale=NAN), LinAlgError, "norm.pdf: Standard deviation is NaN, zero or less than zero"),
        (lambda: numeric.norm_pdf(0, loc=NAN, scale=-1), LinAlgError, "norm.pdf: Mean is NaN"),
        (lambda: numeric.norm_ppf(1.5), ValueError, "norm.ppf: q must be in [0, 1]"),
        (lambda: numeric.norm_ppf(-1e-300), ValueError, "norm.ppf: q must be in [0, 1]"),
        (lambda: numeric.norm_ppf(NAN), ValueError, "norm.ppf: q must be in [0, 1]"),
        (lambda: numeric.norm_ppf(2, scale=0), ValueError, "norm.ppf: q must be in [0, 1]"),
        (lambda: numeric.norm_ppf(0.5, scale=-1), LinAlgError, "norm.ppf: Standard deviation is NaN, zero or less than zero"),
        (lambda: numeric.norm_ppf(0.5, loc=NAN, scale=NAN), LinAlgError, "norm.ppf: Mean is NaN"),
    ],
)
def test_normal_refusals(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    assert info.value.args == (message,)


@pytest.mark.parametrize(
    "call, param",
    [
        (lambda: numeric.norm_pdf("0"), "x"),
        (lambda: numeric.norm_pdf([0]), "x"),
        (lambda: numeric.norm_pdf(0, None), "loc"),
        (lambda: numeric.norm_pdf(0, 0, "1"), "scale"),
        (lambda: numeric.norm_ppf(None), "q"),
        (lambda: numeric.norm_ppf(0.5, scale=1j), "scale"),
    ],
)
def test_normal_argument_conversion(call, param):
    with pytest.raises(TypeError) as info:
        call()
    assert info.value.__notes__ == [f"while processing '{param}'"]


def test_normal_binding():
    with pytest.raises(TypeError, match=r"^norm_pdf\(\) takes from 1 to 3 positional arguments but 4 were given$"):
        numeric.norm_pdf(0, 0, 1, 2)
    with pytest.raises(TypeError, match=r"^norm_ppf\(\) missing 1 required positional argument: 'q'$"):
        numeric.norm_ppf(loc=1)


@settings(max_examples=300, deadline=None)
@given(st.floats(0.0, 1.0), st.floats(-1e3, 1e3), st.floats(1e-3, 1e3))
def test_norm_ppf_agrees_with_scipy(q, loc, scale):
    got = numeric.norm_ppf(q, loc, scale)
    expected = stats.norm.ppf(q, loc, scale)
    if math.isinf(expected):
        assert got == expected
    else:
        assert got == pytest.approx(expected, rel=1e-13, abs=1e-12 * scale)


@settings(max_examples=300, deadline=None)
@given(st.floats(-50, 50), st.floats(-1e3, 1e3), st.floats(1e-3, 1e3))
def test_norm_pdf_formula_and_scipy(x, loc, scale):
    z = (x - loc) / scale
    assert numeric.norm_pdf(x, loc, scale) == math.exp(z * (z * -0.5)) / (scale * 2.5066282746310007)
    assert numeric.norm_pdf(x, loc, scale) == pytest.approx(stats.norm.pdf(x, loc, scale), rel=1e-12, abs=1e-300)


@settings(max_examples=200, deadline=None)
@given(st.floats(1e-300, 1.0 - 1e-16))
def test_norm_ppf_is_the_scaled_inverse_erfc(q):
    h = special.erfcinv(q + q)
    assert numeric.norm_ppf(q) == pytest.approx(0.0 + (1.0 * -1.4142135623730951) * h, rel=1e-13, abs=1e-15)


# ---- Spearman -------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "a, b, rho, pvalue",
    [
        ([1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 6], 1.0, 0.0),
        ([1, 2, 3, 4, 5, 6], [6, 5, 4, 3, 2, 1], -1.0, 0.0),
        ([1, 2], [2, 1], -0.9999999999999998, NAN),
        ([1, 1, 1], [1, 2, 3], NAN, NAN),
        ([1, 2, 3], [5, 5, 5], NAN, NAN),
        ([1, 2, 3, 4, 5], [2, 5, 3, 1, 4], 0.0, 1.0),
    ],
)
def test_spearman_documented_values(a, b, rho, pvalue):
    got = numeric.spearmanr(a, b)
    assert isinstance(got, tuple)
    assert same(got, (rho, pvalue))


def test_spearman_three_points_is_not_exactly_one():
    rho, p = numeric.spearmanr([1, 2, 3], [1, 2, 3])
    assert rho == 0.9999999999999998
    assert 0.0 < p < 1e-6


@pytest.mark.parametrize(
    "a, b, message",
    [
        ([1], [1], "spearmanr: need at least 2 observations"),
        ([], [], "spearmanr: need at least 2 observations"),
        ([1, 2], [1, 2, 3], "spearmanr: x and y length mismatch"),
        ([1], [1, 2], "spearmanr: x and y length mismatch"),
    ],
)
def test_spearman_refusals(a, b, message):
    with pytest.raises(ValueError) as info:
        numeric.spearmanr(a, b)
    assert info.value.args == (message,)


def test_ties_are_averaged():
    # Ranks [1, 2.5, 2.5, 4] against [1, 2, 3, 4].
    rho, _ = numeric.spearmanr([10, 20, 20, 30], [1, 2, 3, 4])
    rx, ry = [1.0, 2.5, 2.5, 4.0], [1.0, 2.0, 3.0, 4.0]
    mx, my = sum(rx) / 4, sum(ry) / 4
    sxy = sum((x - mx) * (y - my) for x, y in zip(rx, ry))
    sxx = sum((x - mx) ** 2 for x in rx)
    syy = sum((y - my) ** 2 for y in ry)
    assert rho == sxy / (math.sqrt(sxx) * math.sqrt(syy))


@settings(max_examples=200, deadline=None)
@given(st.integers(3, 30).flatmap(lambda n: st.tuples(
    st.lists(st.integers(-10, 10).map(float), min_size=n, max_size=n),
    st.lists(st.floats(-1e3, 1e3, allow_nan=False), min_size=n, max_size=n))))
def test_spearman_agrees_with_scipy(pair):
    a, b = pair
    assume(len(set(a)) > 1 and len(set(b)) > 1)
    rho, p = numeric.spearmanr(a, b)
    expected = stats.spearmanr(a, b)
    assert rho == pytest.approx(expected.statistic, abs=1e-12)
    if abs(rho) < 1 - 1e-9:
        assert p == pytest.approx(expected.pvalue, rel=1e-8, abs=1e-12)
