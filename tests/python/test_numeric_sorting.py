"""Sorting and order statistics of `orvane.numeric`: sort, argsort, percentile, quantile."""

from __future__ import annotations

import math
import struct

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from orvane import numeric
from numeric_reference import bits, from_bits

NAN = math.nan
INF = math.inf
EMPTY = "percentile of empty array"
RANGE = "q must be in [0, 1] (or [0, 100] for percentile)"


def total_order_key(x: float) -> int:
    b = struct.unpack(">q", struct.pack(">d", x))[0]
    return b ^ 0x7FFFFFFFFFFFFFFF if b < 0 else b


NEG_NAN = from_bits(0xFFF8000000000000)


class TestSort:
    @pytest.mark.parametrize(
        "a, kwargs, expected",
        [
            ([3, 1, 2], {}, [1.0, 2.0, 3.0]),
            ([[3, 1], [2, 0]], {}, [[1.0, 3.0], [0.0, 2.0]]),
            ([[3, 1], [2, 0]], {"axis": 0}, [[2.0, 0.0], [3.0, 1.0]]),
            ([[3, 1], [2, 0]], {"axis": -2}, [[2.0, 0.0], [3.0, 1.0]]),
            ([], {}, []),
            ([[], []], {}, [[], []]),
            ([[], []], {"axis": 0}, [[], []]),
        ],
    )
    def test_values(self, a, kwargs, expected):
        assert numeric.sort(a, **kwargs) == expected

    def test_total_order_with_signed_zeros_and_nans(self):
        values = [NAN, 1.0, -INF, 0.0, -0.0, NEG_NAN, INF, -1.0, from_bits(0x7FF8000000000001)]
        out = numeric.sort(values)
        assert [bits(x) for x in out] == [bits(x) for x in sorted(values, key=total_order_key)]
        assert bits(out[0]) == bits(NEG_NAN) and out[1] == -INF
        assert [bits(x) for x in numeric.sort([0.0, -0.0])] == [bits(-0.0), bits(0.0)]

    def test_examples_with_nan(self):
        out = numeric.sort([NAN, 1, -INF])
        assert out[:2] == [-INF, 1.0] and math.isnan(out[2])

    @pytest.mark.parametrize("a, axis, text", [(5, -1, "axis -1 is out of bounds for array of dimension 0"),
                                               ([1], 1, "axis 1 is out of bounds for array of dimension 1"),
                                               ([[1]], -3, "axis -3 is out of bounds for array of dimension 2")])
    def test_axis_refused(self, a, axis, text):
        with pytest.raises(ValueError) as info:
            numeric.sort(a, axis)
        assert info.value.args == (text,)

    def test_axis_is_converted_first_and_none_is_refused(self):
        with pytest.raises(TypeError) as info:
            numeric.sort("x", axis=None)
        assert info.value.__notes__ == ["while processing 'axis'"]

    @settings(max_examples=200, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=5), elements=st.floats()),
        st.data(),
    )
    def test_lanes_sorted_by_total_order(self, arr, data):
        axis = data.draw(st.integers(-arr.ndim, arr.ndim - 1))
        got = np.array(numeric.sort(arr.tolist(), axis=axis), dtype=np.float64)
        keys = np.vectorize(total_order_key, otypes=[object])(arr)
        order = np.argsort(keys, axis=axis, kind="stable")
        expected = np.take_along_axis(arr, order, axis=axis)
        assert np.array_equal(got.view(np.uint64), expected.view(np.uint64))

    @settings(max_examples=100, deadline=None)
    @given(st.lists(st.floats(allow_nan=False), max_size=30))
    def test_matches_numpy_without_nan(self, xs):
        got = numeric.sort(xs)
        expected = np.sort(np.array(xs, dtype=np.float64))
        np.testing.assert_array_equal(got, expected)


class TestArgsort:
    @pytest.mark.parametrize(
        "a, expected",
        [
            ([3, 1, 2], [1, 2, 0]),
            ([2, 1, 2, 1], [1, 3, 0, 2]),
            ([1, NAN, 0, NAN], [2, 0, 1, 3]),
            ([NEG_NAN, -INF, NAN], [1, 0, 2]),
            ([0.0, -0.0], [0, 1]),
            ([-0.0, 0.0], [0, 1]),
            ([], []),
            ((INF, -INF), [1, 0]),
        ],
    )
    def test_values(self, a, expected):
        out = numeric.argsort(a)
        assert out == expected
        assert all(type(i) is int for i in out)

    @pytest.mark.parametrize("a", [[[1, 2]], 5])
    def test_refused(self, a):
        with pytest.raises(ValueError) as info:
            numeric.argsort(a)
        assert info.value.args == ("expected a one-dimensional numeric sequence",)

    @settings(max_examples=200, deadline=None)
    @given(st.lists(st.floats(), max_size=40))
    def test_stable_order_with_nans_last(self, xs):
        expected = sorted(range(len(xs)), key=lambda i: (math.isnan(xs[i]), 0.0 if math.isnan(xs[i]) else xs[i], i))
        assert numeric.argsort(xs) == expected

    @settings(max_examples=100, deadline=None)
    @given(st.lists(st.floats(), max_size=40))
    def test_matches_numpy_stable_argsort(self, xs):
        assert numeric.argsort(xs) == np.argsort(np.array(xs, dtype=np.float64), kind="stable").tolist()


class TestOrderStatistics:
    @pytest.mark.parametrize(
        "function, a, q, expected",
        [
            ("percentile", [1, 2, 3, 4], 50, 2.5),
            ("quantile", [3, 1, 2], 0, 1.0),
            ("quantile", [3, 1, 2], 1, 3.0),
            ("quantile", [5], 0.3, 5.0),
            ("quantile", [5], 0.0, 5.0),
            ("percentile", [1, 2], -0.0, 1.0),
            ("quantile", [1, INF], 0.5, INF),
            ("percentile", [10, 20, 30], 25, 15.0),
            ("quantile", (4, 1, 3, 2), 0.75, 3.25),
        ],
    )
    def test_values(self, function, a, q, expected):
        out = getattr(numeric, function)(a, q)
        assert out == expected and type(out) is float

    @pytest.mark.parametrize(
        "function, a, q, expected",
        [
            ("quantile", [1, INF], 1, INF),
            ("percentile", [1, INF], 100, INF),
            ("quantile", [-INF, 1], 0, -INF),
            ("percentile", [INF, 2, -INF], 50, 2.0),
        ],
    )
    def test_infinite_value_at_an_exact_rank_is_returned(self, function, a, q, expected):
        assert getattr(numeric, function)(a, q) == expected

    def test_single_value_is_returned_unchanged(self):
        assert math.isnan(numeric.quantile([NAN], 0.5))
        assert bits(numeric.quantile([-0.0], 1)) == bits(-0.0)

    @pytest.mark.parametrize(
        "function, a, q, text",
        [
            ("quantile", [], 0.5, EMPTY),
            ("quantile", [], 2, EMPTY),
            ("percentile", [], NAN, EMPTY),
            ("quantile", [1, 2], 1.5, RANGE),
            ("quantile", [1, 2], -1e-300, RANGE),
            ("percentile", [1, 2], 101, RANGE),
            ("percentile", [1, 2], NAN, RANGE),
            ("quantile", [5], INF, RANGE),
            ("percentile", [[1, 2]], 50, "expected a one-dimensional numeric sequence"),
            ("quantile", 5, 0.5, "expected a one-dimensional numeric sequence"),
        ],
    )
    def test_refused(self, function, a, q, text):
        with pytest.raises(ValueError) as info:
            getattr(numeric, function)(a, q)
        assert info.value.args == (text,)

    def test_q_is_converted_first(self):
        with pytest.raises(TypeError) as info:
            numeric.quantile([1, 2], [0.5])
        assert info.value.__notes__ == ["while processing 'q'"]
        with pytest.raises(TypeError) as info:
            numeric.percentile("x", "y")
        assert info.value.__notes__ == ["while processing 'q'"]

    def test_input_is_not_reordered(self):
        data = [3, 1, 2]
        numeric.quantile(data, 0.5)
        assert data == [3, 1, 2]

    @settings(max_examples=200, deadline=None)
    @given(st.lists(st.floats(-1e6, 1e6), min_size=1, max_size=30), st.floats(0, 1))
    def test_formula_and_numpy(self, xs, fraction):
        v = sorted(xs)
        g = fraction * (len(v) - 1)
        lo, hi = math.floor(g), math.ceil(g)
        expected = v[0] if len(v) == 1 else v[lo] + (g - lo) * (v[hi] - v[lo])
        assert numeric.quantile(xs, fraction) == expected
        assert numeric.quantile(xs, fraction) == pytest.approx(np.quantile(np.array(xs), fraction), rel=1e-12, abs=1e-9)
        assert numeric.percentile(xs, fraction * 100) == pytest.approx(np.percentile(np.array(xs), fraction * 100), rel=1e-12, abs=1e-9)

    @settings(max_examples=50, deadline=None)
    @given(st.lists(st.floats(), min_size=1, max_size=10), st.floats(0, 1))
    def test_inputs_with_nan_give_a_float_without_failing(self, xs, fraction):
        assert type(numeric.quantile(xs, fraction)) is float


class TestLongInputs:
    """Inputs long enough for the non-comparison paths, with ties, zeros of both signs and NaN."""

    POOL = [0.0, -0.0, 1.0, -1.0, INF, -INF, NAN, NEG_NAN, 5e-324, -5e-324, 2.5]

    @staticmethod
    def _inputs():
        import random

        rng = random.Random(20261214)
        out = []
        for n in (255, 256, 257, 1000, 4099):
            out.append([rng.uniform(-1, 1) for _ in range(n)])
            out.append([rng.choice(TestLongInputs.POOL) for _ in range(n)])
            out.append([float(rng.randrange(-3, 4)) for _ in range(n)])
            out.append([rng.choice([0.0, -0.0, 1.0]) for _ in range(n)])
        return out

    def test_argsort_matches_numpy_stable(self):
        for xs in self._inputs():
            assert numeric.argsort(xs) == np.argsort(np.asarray(xs), kind="stable").tolist()

    def test_sort_is_total_order(self):
        for xs in self._inputs():
            got = numeric.sort(xs)
            assert [total_order_key(x) for x in got] == sorted(total_order_key(x) for x in xs)

    def test_order_statistics_bits(self):
        for xs in self._inputs():
            if any(math.isnan(x) for x in xs):
                continue
            s = sorted(xs)
            for q in (0.0, 0.1, 0.25, 0.5, 0.77, 0.999, 1.0):
                g = q * (len(s) - 1)
                lo, hi = math.floor(g), math.ceil(g)
                expected = s[lo] + 0.0 if g == lo else s[lo] + (g - lo) * (s[hi] - s[lo])
                assert bits(numeric.quantile(xs, q)) == bits(expected)
