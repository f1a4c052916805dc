"""var and std of `orvane.numeric`: the two-pass whole-array variance, the per-axis
Welford update with a fused multiply-add, ddof, keepdims, the calling convention and
the documented values bit for bit."""

from __future__ import annotations

import math
from fractions import Fraction

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from orvane import numeric

NAN = math.nan
INF = math.inf


def unrolled_sum(run) -> float:
    acc = [0.0] * 8
    blocks = len(run) // 8
    for i in range(blocks):
        for j in range(8):
            acc[j] = acc[j] + run[8 * i + j]
    t = 0.0
    if len(run) >= 8:
        t = 0.0 + (acc[0] + acc[4])
        t = t + (acc[1] + acc[5])
        t = t + (acc[2] + acc[6])
        t = t + (acc[3] + acc[7])
    for x in run[8 * blocks:]:
        t = t + x
    return t


def two_pass(values, ddof) -> float:
    n = len(values)
    if n <= ddof:
        return NAN
    mean = unrolled_sum(values) / n
    acc = -0.0
    for x in values:
        acc = acc + (x - mean) * (x - mean)
    return acc / (n - ddof)


def fma(a: float, b: float, c: float) -> float:
    """a * b + c with one rounding (finite operands)."""
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def welford(lane, ddof) -> float:
    if len(lane) <= ddof:
        return NAN
    mean = 0.0
    ss = 0.0
    for i, x in enumerate(lane):
        delta = x - mean
        mean = mean + delta / float(i + 1)
        ss = fma(x - mean, delta, ss)
    return ss / (float(len(lane)) - float(ddof))


def same(a, b) -> bool:
    return np.array_equal(np.asarray(a, dtype=float), np.asarray(b, dtype=float), equal_nan=True)


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: numeric.var([1, 2, 3, 4]), 1.25),
        (lambda: numeric.var([1, 2, 3, 4], ddof=1), 1.6666666666666667),
        (lambda: numeric.std([1, 2, 3, 4]), 1.118033988749895),
        (lambda: numeric.var([0.1, 0.2, 0.3]), 0.006666666666666665),
        (lambda: numeric.var([0.1, 0.2, 0.3], axis=0), 0.0066666666666666645),
        (lambda: numeric.var([3.3, 1.1, 2.2, 5.5, 4.4]), 2.42),
        (lambda: numeric.var([3.3, 1.1, 2.2, 5.5, 4.4], axis=0), 2.4199999999999995),
        (lambda: numeric.var([[1, 2], [3, 4]], axis=0), [1.0, 1.0]),
        (lambda: numeric.var([[1, 2], [3, 4]], axis=0, keepdims=True), [[1.0, 1.0]]),
        (lambda: numeric.var([[1, 2], [3, 4]], axis=-1, keepdims=True), [[0.25], [0.25]]),
        (lambda: numeric.var(5), 0.0),
        (lambda: numeric.var(5, keepdims=True), 0.0),
        (lambda: numeric.var([1, 2], keepdims=True), [0.25]),
        (lambda: numeric.var([[1, 2], [3, 4]], keepdims=True), [[1.25]]),
        (lambda: numeric.std([[1, 2], [3, 5]], None, 0, False), math.sqrt(numeric.var([[1, 2], [3, 5]]))),
        (lambda: numeric.var([[], []], axis=1), [NAN, NAN]),
        (lambda: numeric.var([[], []], axis=0), []),
    ],
)
def test_documented_values(call, expected):
    got = call()
    assert type(got) is type(expected)
    assert same(got, expected)


@pytest.mark.parametrize(
    "call",
    [
        lambda: numeric.var([1, 2, 3], ddof=3),
        lambda: numeric.var([1, 2, 3], ddof=100),
        lambda: numeric.var([]),
        lambda: numeric.std([]),
        lambda: numeric.var(5, ddof=1),
        lambda: numeric.var([1.0, NAN]),
        lambda: numeric.var([1.0, INF]),
        lambda: numeric.var([1.0, INF], axis=0),
        lambda: numeric.var([1.0, NAN], axis=0),
        lambda: numeric.var([1, 2, 3], ddof=(1 << 64) - 1),
    ],
)
def test_nan_results_without_errors(call):
    assert math.isnan(call())


def test_too_large_ddof_along_an_axis_gives_nan_everywhere():
    for ddof in (2, 5):
        got = numeric.var([[1, 2], [3, 4]], axis=1, ddof=ddof)
        assert len(got) == 2 and all(math.isnan(x) for x in got)


@pytest.mark.parametrize(
    "call, exc, message, note",
    [
        (lambda: numeric.var([1, 2], ddof=-1), OverflowError, None, "ddof"),
        (lambda: numeric.var([1, 2], ddof=1.0), TypeError, None, "ddof"),
        (lambda: numeric.var([1, 2], ddof=None), TypeError, None, "ddof"),
        (lambda: numeric.var([1, 2], axis=0.0), TypeError, None, "axis"),
        (lambda: numeric.var([1, 2], keepdims=1), TypeError, "'int' object is not an instance of 'bool'", "keepdims"),
        (lambda: numeric.std([1, 2], keepdims=None), TypeError, "'None' is not an instance of 'bool'", "keepdims"),
        (lambda: numeric.var(5, axis=0), ValueError, "axis 0 is out of bounds for array of dimension 0", None),
        (lambda: numeric.var([[1]], axis=-3), ValueError, "axis -3 is out of bounds for array of dimension 2", None),
        (lambda: numeric.std("x"), ValueError, "numeric input cannot be text, bytes, or a mapping", None),
    ],
)
def test_refusals(call, exc, message, note):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value) == message
    if note is not None:
        assert info.value.__notes__ == [f"while processing '{note}'"]
    else:
        assert not hasattr(info.value, "__notes__")


def test_arguments_are_read_before_the_array():
    # The ddof error wins over an unconvertible array; the array error over the axis range.
    with pytest.raises(OverflowError):
        numeric.var("not numeric", ddof=-1)
    with pytest.raises(ValueError, match="^numeric input cannot be text, bytes, or a mapping$"):
        numeric.var("not numeric", axis=7)


def test_binding():
    with pytest.raises(TypeError, match=r"^var\(\) takes from 1 to 4 positional arguments but 5 were given$"):
        numeric.var([1], None, 0, False, 1)
    with pytest.raises(TypeError, match=r"^std\(\) missing 1 required positional argument: 'a'$"):
        numeric.std()
    assert numeric.var([1, 2, 3, 4], None, 1) == 1.6666666666666667
    assert numeric.std(a=[[1, 2], [3, 4]], keepdims=True, axis=1, ddof=0) == [[0.5], [0.5]]


@settings(max_examples=200, deadline=None)
@given(hnp.arrays(np.float64, hnp.array_shapes(min_dims=0, max_dims=3, min_side=0, max_side=5),
                  elements=st.floats(-1e6, 1e6, allow_nan=False)),
       st.integers(0, 3), st.booleans())
def test_orders_of_operations(arr, ddof, keepdims):
    arr = np.array(arr.tolist(), dtype=float)  # the shape the nested lists carry ([] has one dimension)
    values = [float(x) for x in arr.reshape(-1)]
    expected = two_pass(values, ddof)
    assert same(numeric.var(arr.tolist(), ddof=ddof), expected)
    assert same(numeric.std(arr.tolist(), ddof=ddof), math.sqrt(expected) if not math.isnan(expected) else NAN)
    kept = numeric.var(arr.tolist(), ddof=ddof, keepdims=keepdims)
    assert same(kept, np.full((1,) * arr.ndim if keepdims else (), expected))
    for axis in range(arr.ndim):
        moved = np.moveaxis(arr, axis, -1)
        out = np.empty(moved.shape[:-1])
        for index in np.ndindex(*moved.shape[:-1]):
            out[index] = welford([float(x) for x in moved[index]], ddof)
        got = numeric.var(arr.tolist(), axis=axis, ddof=ddof, keepdims=keepdims)
        assert same(got, np.expand_dims(out, axis) if keepdims else out)
        assert same(numeric.std(arr.tolist(), axis=axis - arr.ndim, ddof=ddof), np.sqrt(out))


@settings(max_examples=100, deadline=None)
@given(hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=6),
                  elements=st.floats(-1e3, 1e3, allow_nan=False)))
def test_agrees_with_numpy(arr):
    np.testing.assert_allclose(numeric.var(arr.tolist()), np.var(arr), rtol=1e-9, atol=1e-9)
    for axis in range(arr.ndim):
        np.testing.assert_allclose(numeric.std(arr.tolist(), axis=axis), np.std(arr, axis=axis), rtol=1e-9, atol=1e-6)
