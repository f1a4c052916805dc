"""Faults of `orvane.numeric` that ordinary input must not reach: refusals instead of the
abort exception, calls that end on non-finite input, results bounded by the element limit
before anything is allocated, and values that the plain formulas get wrong."""

from __future__ import annotations

import math

import pytest

from orvane import numeric

NAN = math.nan
INF = math.inf
MAX = 1.7976931348623157e308
LinAlgError = numeric.LinAlgError


def refusal(call, exc):
    """Runs `call`, which must raise exactly `exc` (an ordinary Exception); returns its text."""
    with pytest.raises(exc) as info:
        call()
    assert isinstance(info.value, Exception)
    assert type(info.value).__name__ != "PanicException"
    assert len(info.value.args) == 1
    return info.value.args[0]


# ---- ordinary bad input is refused, never aborted -----------------------------------------


@pytest.mark.parametrize(
    "call, exc, text",
    [
        (lambda: numeric.svd([[]]), LinAlgError, "Cannot compute the SVD of an empty matrix."),
        (lambda: numeric.svdvals([[], []]), LinAlgError, "Cannot compute the SVD of an empty matrix."),
        (lambda: numeric.pinv([[]]), LinAlgError, "Cannot compute the SVD of an empty matrix."),
        (lambda: numeric.lstsq([[], []], [1, 2]), LinAlgError, "Cannot compute the SVD of an empty matrix."),
        (lambda: numeric.svd([[NAN, 0], [0, 1]]), LinAlgError, "Singular value was NaN"),
        (lambda: numeric.svdvals([[1, 2, 3], [4, INF, 6], [7, 8, 9]]), LinAlgError, "Singular value was NaN"),
        (lambda: numeric.pinv([[-INF, 1], [2, 3], [4, 5]]), LinAlgError, "Singular value was NaN"),
        (lambda: numeric.kmeans([[NAN], [1.0]], 2), ValueError, "kmeans: squared distances are not finite"),
        (lambda: numeric.kmeans([[INF, 0.0], [1.0, 2.0], [3.0, 4.0]], 2), ValueError,
         "kmeans: squared distances are not finite"),
        (lambda: numeric.kmeans([[-1e200], [1e200]], 2), ValueError, "kmeans: squared distances are not finite"),
        (lambda: numeric.uniform(-MAX, MAX, 3, 7), ValueError, "uniform requires a finite range high - low"),
        (lambda: numeric.concatenate([[1, 2], [[3]]], 0), ValueError,
         "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
        (lambda: numeric.concatenate([[[1]], [1]], 0), ValueError,
         "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
        (lambda: numeric.concatenate([[[[1]]], [[1]]], 2), ValueError,
         "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
    ],
)
def test_bad_input_is_an_ordinary_refusal(call, exc, text):
    assert refusal(call, exc) == text


def test_kmeans_with_one_cluster_or_finite_data_still_runs():
    labels, centres = numeric.kmeans([[NAN, 1.0], [2.0, 3.0]], 1)
    assert labels == [0, 0] and math.isnan(centres[0][0])
    labels, _ = numeric.kmeans([[0.0], [0.1], [10.0], [10.1]], 2)
    assert labels[0] == labels[1] != labels[2] == labels[3]


def test_uniform_just_inside_the_range_overflow_draws():
    out = numeric.uniform(-MAX / 2, MAX / 2, 50, 3)
    assert all(-MAX / 2 <= x < MAX / 2 for x in out)


# ---- non-finite input ends ----------------------------------------------------------------


@pytest.mark.parametrize(
    "a",
    [
        [[NAN, 1, 2], [1, 2, 3], [2, 3, 4]],
        [[1, 0, 0, 0], [0, INF, 0, 0], [0, 0, 1, 0], [0, 0, 0, -INF]],
        [[NAN] * 5 for _ in range(5)],
    ],
)
def test_eigenproblems_on_non_finite_input_end_with_nan(a):
    w, v = numeric.eigh(a)
    assert len(w) == len(a) and all(math.isnan(x) for x in w)
    assert all(math.isnan(x) for row in v for x in row)
    w2, _ = numeric.eigsh(a, 2)
    assert len(w2) == 2 and all(math.isnan(x) for x in w2)


@pytest.mark.parametrize(
    "a",
    [
        [[NAN] * 6 for _ in range(6)],
        [[1.0, 2.0, 3.0, INF], [4.0, 5.0, 6.0, 7.0], [8.0, 9.0, 1.0, 2.0]],
    ],
)
def test_svd_on_non_finite_input_ends_with_a_refusal(a):
    for call in (numeric.svd, numeric.svdvals, numeric.pinv):
        assert refusal(lambda: call(a), LinAlgError) == "Singular value was NaN"


@pytest.mark.parametrize(
    "a, b, statistic",
    [
        ([NAN, 1.0], [NAN, 2.0], 0.5),
        ([NAN, NAN, 1.0], [NAN, 2.0], 1.0 / 3.0),
        ([NAN], [NAN], 0.0),
    ],
)
def test_ks_2samp_with_nan_at_the_head_of_both_samples_ends(a, b, statistic):
    d, p = numeric.ks_2samp(a, b)
    assert d == pytest.approx(statistic, abs=1e-15)
    assert 0.0 <= p <= 1.0


# ---- results beyond the element limit are refused before allocation -----------------------


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: numeric.matmul([[1.0]] * 1001, [[1.0] * 1000]), "matmul exceeds the 1000000-element limit"),
        (lambda: numeric.matmul([[1.0]] * 1_000_000, [[1.0] * 2]), "matmul exceeds the 1000000-element limit"),
        (lambda: numeric.svd([[1.0]] * 1001), "svd exceeds the 1000000-element limit"),
        (lambda: numeric.svd([[1.0, 2.0] * 600]), "svd exceeds the 1000000-element limit"),
        (lambda: numeric.concatenate([[0.0] * 700_000, [1.0] * 300_001]), "concatenate exceeds the 1000000-element limit"),
        (lambda: numeric.vstack([[[0.0] * 1000] * 1000, [0.0] * 1000]), "vstack exceeds the 1000000-element limit"),
        (lambda: numeric.stack([[0.0] * 1000] * 1001), "stack exceeds the 1000000-element limit"),
        (lambda: numeric.eye(10**12, 0), "numeric output exceeds the 1000000-element limit"),
        (lambda: numeric.eye(1_000_001, 0), "numeric output exceeds the 1000000-element limit"),
        (lambda: numeric.zeros([10**12, 0]), "shape exceeds the 1000000-element limit"),
        (lambda: numeric.ones([2, 10**9, 0]), "shape exceeds the 1000000-element limit"),
        (lambda: numeric.full([10**18, 0, 5], 1.0), "shape exceeds the 1000000-element limit"),
    ],
)
def test_results_beyond_the_element_limit_are_refused(call, text):
    assert refusal(call, ValueError) == text


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: numeric.eye(1_000_000, 0), 1_000_000),
        (lambda: numeric.eye(0, 10**12), 0),
        (lambda: numeric.zeros([0, 10**12]), 0),
        (lambda: numeric.matmul([[1.0]] * 1000, [[2.0] * 1000]), 1000),
        (lambda: numeric.concatenate([[0.0] * 400_000, [1.0] * 600_000]), 1_000_000),
    ],
)
def test_results_at_the_element_limit_pass(call, expected):
    assert len(call()) == expected


# ---- plainly wrong values -----------------------------------------------------------------


def test_ks_pvalue_for_a_tiny_lambda_is_one():
    # Samples of 20000 interleaved values: D = 1/20000, en = 100, so lambda = 0.005.
    a = [float(i) for i in range(20_000)]
    b = [i + 0.5 for i in range(20_000)]
    d, p = numeric.ks_2samp(a, b)
    assert d == pytest.approx(1 / 20_000, rel=1e-9)
    assert p == 1.0


@pytest.mark.parametrize(
    "a, b, lam",
    [
        # D = 1, en = sqrt(3 * 3 / 6): the series converges, its value stands.
        ([1.0, 2.0, 3.0], [4.0, 5.0, 6.0], math.sqrt(1.5)),
        # D = 0.5, en = sqrt(200 * 200 / 400) = 10: lambda = 5.
        ([float(i) for i in range(200)], [i + 100.0 for i in range(200)], 5.0),
        # D = 0.01, en = 10: lambda = 0.1, still converged within 100 terms.
        ([float(i) for i in range(200)], [i + 1.5 for i in range(200)], 0.1),
    ],
)
def test_ks_pvalue_agrees_with_the_kolmogorov_distribution(a, b, lam):
    from scipy.special import kolmogorov

    d, p = numeric.ks_2samp(a, b)
    assert d * math.sqrt(len(a) * len(b) / (len(a) + len(b))) == pytest.approx(lam, rel=1e-15)
    assert p == pytest.approx(kolmogorov(lam), rel=1e-12, abs=1e-300)


@pytest.mark.parametrize(
    "function, a, q, expected",
    [
        (numeric.quantile, [1, INF], 1, INF),
        (numeric.quantile, [INF, 1], 1.0, INF),
        (numeric.quantile, [-INF, 1], 0, -INF),
        (numeric.quantile, [-INF, 0, INF], 0.5, 0.0),
        (numeric.quantile, [1, INF], 0.5, INF),
        (numeric.quantile, [1, 2, 3], 0.5, 2.0),
        (numeric.percentile, [1, INF], 100, INF),
        (numeric.percentile, [-INF, 5], 0, -INF),
        (numeric.percentile, [1, 3, INF], 50, 3.0),
    ],
)
def test_quantile_at_an_infinite_element(function, a, q, expected):
    assert function(a, q) == expected


def test_quantile_at_an_exact_position_keeps_the_formula_sign():
    # The formula adds +0 at an exact position: -0.0 becomes +0.0.
    assert math.copysign(1.0, numeric.quantile([-0.0, 1.0], 0)) == 1.0
    assert math.isnan(numeric.quantile([1.0, NAN], 1))


@pytest.mark.parametrize(
    "start, stop, num, endpoint",
    [
        (-MAX, MAX, 5, True),
        (MAX, -MAX, 7, True),
        (-MAX, MAX, 4, False),
        (-1e308, 1e308, 1001, True),
    ],
)
def test_linspace_with_an_overflowing_difference_is_finite(start, stop, num, endpoint):
    out = numeric.linspace(start, stop, num, endpoint)
    assert len(out) == num
    assert all(math.isfinite(x) for x in out)
    assert out[0] == start
    if endpoint:
        assert out[-1] == stop
    lo, hi = min(start, stop), max(start, stop)
    assert all(lo <= x <= hi for x in out)
    step = 1 if stop > start else -1
    assert all((y - x) * step >= 0 for x, y in zip(out, out[1:]))


def test_linspace_with_an_overflowing_difference_has_the_midpoint():
    assert numeric.linspace(-MAX, MAX, 3) == [-MAX, 0.0, MAX]


def test_linspace_with_a_finite_difference_keeps_the_formula():
    # start + ((i * delta) / d): the last element is not forced to stop.
    out = numeric.linspace(0.1, 0.7, 4)
    delta = 0.7 - 0.1
    assert out == [0.1 + ((i * delta) / 3) for i in range(4)]
