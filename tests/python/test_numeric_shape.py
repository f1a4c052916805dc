"""Shape and joining operations of `orvane.numeric`: reshape, stack, vstack, concatenate,
diff and isclose."""

from __future__ import annotations

import math

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from orvane import numeric

NAN = math.nan
INF = math.inf


def axis_text(axis, ndim):
    return f"axis {axis} is out of bounds for array of dimension {ndim}"


class TestReshape:
    @pytest.mark.parametrize(
        "a, shape, expected",
        [
            ([1, 2, 3, 4, 5, 6], [2, 3], [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]),
            ([[1, 2], [3, 4]], 4, [1.0, 2.0, 3.0, 4.0]),
            (5, [], 5.0),
            (5, [1, 1], [[5.0]]),
            ([[5]], (), 5.0),
            ([], [0, 3], []),
            ([], [3, 0], [[], [], []]),
            ([[]], 0, []),
        ],
    )
    def test_values(self, a, shape, expected):
        assert numeric.reshape(a, shape) == expected

    @pytest.mark.parametrize(
        "a, shape, text",
        [
            ([1, 2, 3, 4], [2, -1], "shape entries must be non-negative"),
            ([1, 2, 3], [2, 2], "cannot reshape array of size 3 into shape with 4 elements"),
            (5, [0], "cannot reshape array of size 1 into shape with 0 elements"),
            ([], [], "cannot reshape array of size 0 into shape with 1 elements"),
            ([1], 1.0, "shape must be an integer or a sequence of integers"),
        ],
    )
    def test_refused(self, a, shape, text):
        with pytest.raises(ValueError) as info:
            numeric.reshape(a, shape)
        assert info.value.args == (text,)

    def test_a_is_converted_before_the_shape(self):
        with pytest.raises(ValueError, match="numeric input"):
            numeric.reshape("x", -1)

    @settings(max_examples=100, deadline=None)
    @given(hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=4), elements=st.floats(-9, 9)))
    def test_matches_numpy(self, arr):
        target = (arr.size,)
        np.testing.assert_array_equal(numeric.reshape(arr.tolist(), target), arr.reshape(target))
        if arr.size % 2 == 0:
            target = (2, arr.size // 2)
            np.testing.assert_array_equal(numeric.reshape(arr.tolist(), target), arr.reshape(target))


class TestStack:
    @pytest.mark.parametrize(
        "arrays, axis, expected",
        [
            ([[1, 2], [3, 4]], 0, [[1.0, 2.0], [3.0, 4.0]]),
            ([[1, 2], [3, 4]], 1, [[1.0, 3.0], [2.0, 4.0]]),
            ([[1, 2], [3, 4]], -1, [[1.0, 3.0], [2.0, 4.0]]),
            ([[1, 2], [3, 4]], -2, [[1.0, 2.0], [3.0, 4.0]]),
            ([1, 2], 0, [1.0, 2.0]),
            ([1, 2], -1, [1.0, 2.0]),
            (([[]], [[]]), 0, [[[]], [[]]]),
            ([[[1, 2]], [[3, 4]]], 2, [[[1.0, 3.0], [2.0, 4.0]]]),
        ],
    )
    def test_values(self, arrays, axis, expected):
        assert numeric.stack(arrays, axis=axis) == expected

    def test_default_axis(self):
        assert numeric.stack([[1, 2], [3, 4]]) == [[1.0, 2.0], [3.0, 4.0]]

    @pytest.mark.parametrize(
        "arrays, axis, text",
        [
            ([[1, 2], [3, 4]], 2, axis_text(2, 2)),
            ([[1, 2], [3, 4]], -3, axis_text(-3, 2)),
            ([1, 2], 1, axis_text(1, 1)),
            ([[1, 2], [3]], 0, "stack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[1, 2], 3], 0, "stack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[1], [[1]]], 0, "stack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([], 0, "need at least one array to stack"),
            (5, 0, "expected a sequence of numeric sequences"),
            (None, 0, "expected a sequence of numeric sequences"),
            ([[1], "x"], 0, "numeric input cannot be text, bytes, or a mapping"),
        ],
    )
    def test_refused(self, arrays, axis, text):
        with pytest.raises(ValueError) as info:
            numeric.stack(arrays, axis)
        assert info.value.args == (text,)

    def test_axis_is_converted_before_the_arrays(self):
        with pytest.raises(TypeError) as info:
            numeric.stack(5, axis=None)
        assert info.value.__notes__ == ["while processing 'axis'"]

    def test_arrays_are_read_before_the_axis_check(self):
        with pytest.raises(ValueError, match="need at least one"):
            numeric.stack([], axis=99)

    @settings(max_examples=100, deadline=None)
    @given(
        hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=3),
        st.integers(1, 4),
        st.data(),
    )
    def test_matches_numpy(self, shape, count, data):
        arrays = [np.full(shape, float(i)) + np.arange(np.prod(shape)).reshape(shape) for i in range(count)]
        axis = data.draw(st.integers(-len(shape) - 1, len(shape)))
        got = numeric.stack([a.tolist() for a in arrays], axis)
        np.testing.assert_array_equal(np.array(got), np.stack(arrays, axis))


class TestVstack:
    @pytest.mark.parametrize(
        "arrays, expected",
        [
            ([[1, 2], [3, 4]], [[1.0, 2.0], [3.0, 4.0]]),
            ([[[1, 2]], [3, 4]], [[1.0, 2.0], [3.0, 4.0]]),
            ([[], []], [[], []]),
            ([[1, 2]], [[1.0, 2.0]]),
            ([[[1, 2], [3, 4]], [5, 6]], [[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]]),
            ([[[[1]]], [[[2]]]], [[[1.0]], [[2.0]]]),
        ],
    )
    def test_values(self, arrays, expected):
        assert numeric.vstack(arrays) == expected

    @pytest.mark.parametrize(
        "arrays, text",
        [
            ([1, 2], "vstack: ShapeError/OutOfBounds: out of bounds indexing"),
            ([[1, 2], [3]], "vstack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[1, 2], 3], "vstack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[1, 2], [[[1, 2]]]], "vstack: ShapeError/IncompatibleShape: incompatible shapes"),
            ([], "need at least one array to stack"),
            ({1: 2}, "expected a sequence of numeric sequences"),
        ],
    )
    def test_refused(self, arrays, text):
        with pytest.raises(ValueError) as info:
            numeric.vstack(arrays)
        assert info.value.args == (text,)


class TestConcatenate:
    @pytest.mark.parametrize(
        "arrays, axis, expected",
        [
            ([[1, 2], [3]], 0, [1.0, 2.0, 3.0]),
            ([[[1, 2]], [[3, 4]]], 0, [[1.0, 2.0], [3.0, 4.0]]),
            ([[[1, 2]], [[3, 4]]], 1, [[1.0, 2.0, 3.0, 4.0]]),
            ([[[1, 2]], [[3, 4]]], -1, [[1.0, 2.0, 3.0, 4.0]]),
            ([[], [1]], 0, [1.0]),
            ([[[1], [2]], [[3, 4], [5, 6]]], 1, [[1.0, 3.0, 4.0], [2.0, 5.0, 6.0]]),
        ],
    )
    def test_values(self, arrays, axis, expected):
        assert numeric.concatenate(arrays, axis=axis) == expected

    @pytest.mark.parametrize(
        "arrays, axis, text",
        [
            ([1, 2], 0, axis_text(0, 0)),
            ([[1, 2]], 1, axis_text(1, 1)),
            ([[[1]]], -3, axis_text(-3, 2)),
            ([[1, 2], [[3]]], 0, "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[[1, 2]], [[3]]], 0, "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
            # Two rank combinations the joining design leaves open; both are shape errors here.
            ([[1, 2], 3], 0, "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
            ([[[[1]]], [[1]]], 2, "concatenate: ShapeError/IncompatibleShape: incompatible shapes"),
            ([], 0, "need at least one array to stack"),
        ],
    )
    def test_refused(self, arrays, axis, text):
        with pytest.raises(ValueError) as info:
            numeric.concatenate(arrays, axis)
        assert info.value.args == (text,)

    @pytest.mark.parametrize(
        "join, arrays, text",
        [
            (lambda xs: numeric.concatenate(xs), [[0.0] * 600_000] * 2, "concatenate exceeds the 1000000-element limit"),
            (lambda xs: numeric.concatenate(xs, 1), [[[0.0] * 500_001]] * 2, "concatenate exceeds the 1000000-element limit"),
            (numeric.vstack, [[0.0] * 500_000] * 3, "vstack exceeds the 1000000-element limit"),
            (numeric.stack, [[0.0] * 500_000] * 3, "stack exceeds the 1000000-element limit"),
            (lambda xs: numeric.stack(xs, 1), [[0.0] * 400_000] * 3, "stack exceeds the 1000000-element limit"),
        ],
    )
    def test_joined_results_beyond_the_element_limit_are_refused(self, join, arrays, text):
        with pytest.raises(ValueError) as info:
            join(arrays)
        assert info.value.args == (text,)

    @pytest.mark.parametrize(
        "join, arrays, length",
        [
            (lambda xs: numeric.concatenate(xs), [[0.0] * 500_000] * 2, 1_000_000),
            (numeric.vstack, [[0.0] * 500_000] * 2, 2),
            (numeric.stack, [[0.0] * 250_000] * 4, 4),
            (lambda xs: numeric.concatenate(xs), [[]] * 3, 0),
        ],
    )
    def test_joined_results_at_the_element_limit_pass(self, join, arrays, length):
        assert len(join(arrays)) == length

    @settings(max_examples=100, deadline=None)
    @given(st.integers(1, 3), st.integers(1, 3), st.lists(st.integers(0, 3), min_size=1, max_size=4), st.booleans())
    def test_matches_numpy(self, rows, cols, extents, along_columns):
        if along_columns:
            arrays = [np.arange(rows * e, dtype=np.float64).reshape(rows, e) + 10 * i for i, e in enumerate(extents)]
            axis = 1
        else:
            extents = [max(e, 1) for e in extents]
            arrays = [np.arange(e * cols, dtype=np.float64).reshape(e, cols) + 10 * i for i, e in enumerate(extents)]
            axis = 0
        got = numeric.concatenate([a.tolist() for a in arrays], axis)
        expected = np.concatenate(arrays, axis)
        np.testing.assert_array_equal(np.array(got, dtype=np.float64).reshape(expected.shape), expected)


class TestDiff:
    @pytest.mark.parametrize(
        "a, kwargs, expected",
        [
            ([1, 2, 4, 7], {}, [1.0, 2.0, 3.0]),
            ([1, 2, 4, 7], {"n": 2}, [1.0, 1.0]),
            ([1, 2, 4, 7], {"n": 0}, [1.0, 2.0, 4.0, 7.0]),
            ([1, 2, 4, 7], {"n": 10}, []),
            ([1, 2, 4, 7], {"n": 2**63 - 1}, []),
            ([[1, 2], [4, 8]], {}, [[1.0], [4.0]]),
            ([[1, 2], [4, 8]], {"axis": 0}, [[3.0, 6.0]]),
            ([[1, 2], [4, 8]], {"axis": 0, "n": 2}, []),
            ([[1, 2], [4, 8]], {"axis": 1, "n": 5}, [[], []]),
            ([], {}, []),
        ],
    )
    def test_values(self, a, kwargs, expected):
        assert numeric.diff(a, **kwargs) == expected

    def test_infinities(self):
        (x,) = numeric.diff([INF, INF])
        assert math.isnan(x)

    @pytest.mark.parametrize(
        "a, kwargs, text",
        [
            (5, {}, axis_text(-1, 0)),
            (5, {"n": 0}, axis_text(-1, 0)),
            ([1, 2], {"axis": 1}, axis_text(1, 1)),
            ("x", {"n": -1}, "diff order must be non-negative"),
            ([1, 2], {"n": -1, "axis": 7}, "diff order must be non-negative"),
        ],
    )
    def test_refused(self, a, kwargs, text):
        with pytest.raises(ValueError) as info:
            numeric.diff(a, **kwargs)
        assert info.value.args == (text,)

    def test_conversion_order(self):
        with pytest.raises(TypeError) as info:
            numeric.diff("x", n="a", axis="b")
        assert info.value.__notes__ == ["while processing 'n'"]
        with pytest.raises(TypeError) as info:
            numeric.diff("x", n=-1, axis="b")
        assert info.value.__notes__ == ["while processing 'axis'"]

    @settings(max_examples=100, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=5), elements=st.floats(-1e6, 1e6)),
        st.integers(0, 6),
        st.data(),
    )
    def test_matches_numpy_bit_for_bit(self, arr, n, data):
        axis = data.draw(st.integers(-arr.ndim, arr.ndim - 1))
        expected = np.diff(arr, n=n, axis=axis)
        got = numeric.diff(arr.tolist(), n=n, axis=axis)
        if expected.size == 0:
            return  # the nesting of an empty result cannot carry every extent
        np.testing.assert_array_equal(np.array(got), expected)


class TestIsclose:
    @pytest.mark.parametrize(
        "a, b, kwargs, expected",
        [
            ([1.0, 1.0], [1.000000001, 1.1], {}, [True, False]),
            (NAN, NAN, {}, False),
            (NAN, NAN, {"equal_nan": True}, True),
            (NAN, 1.0, {"equal_nan": True}, False),
            (1.0, NAN, {"equal_nan": True}, False),
            (INF, INF, {}, True),
            (INF, -INF, {}, False),
            (INF, 1e308, {}, False),
            (1e308, INF, {"rtol": INF}, False),
            (1, 2, {"rtol": 0.5, "atol": 0}, True),
            (2, 1, {"rtol": 0.5, "atol": 0}, False),
            (1.0, 1.0, {}, True),
            (0.0, 1e-8, {}, True),
            (0.0, 1e-7, {}, False),
            (1.0, 1.0, {"atol": -1}, False),
            ([[1, 2], [3, 4]], [[1, 2], [3, 5]], {}, [[True, True], [True, False]]),
            ([], [], {}, []),
        ],
    )
    def test_values(self, a, b, kwargs, expected):
        out = numeric.isclose(a, b, **kwargs)
        assert out == expected
        assert type(out) is type(expected)

    @pytest.mark.parametrize("a, b", [([1, 2], [1]), (1, [1]), ([[1]], [1]), ([[]], [])])
    def test_shape_mismatch(self, a, b):
        with pytest.raises(ValueError) as info:
            numeric.isclose(a, b)
        assert info.value.args == ("isclose: shape mismatch",)

    def test_conversion_order(self):
        with pytest.raises(TypeError) as info:
            numeric.isclose("a", "b", rtol="r", atol="t", equal_nan=1)
        assert info.value.__notes__ == ["while processing 'rtol'"]
        with pytest.raises(TypeError) as info:
            numeric.isclose("a", "b", atol="t", equal_nan=1)
        assert info.value.__notes__ == ["while processing 'atol'"]
        with pytest.raises(TypeError) as info:
            numeric.isclose("a", "b", equal_nan=1)
        assert info.value.__notes__ == ["while processing 'equal_nan'"]
        with pytest.raises(ValueError, match="text"):
            numeric.isclose("a", [[1]])

    @settings(max_examples=200, deadline=None)
    @given(
        st.lists(st.tuples(st.floats(), st.floats()), max_size=20),
        st.floats(0, 1), st.floats(0, 1), st.booleans(),
    )
    def test_matches_numpy(self, pairs, rtol, atol, equal_nan):
        a = [p[0] for p in pairs]
        b = [p[1] for p in pairs]
        expected = np.isclose(np.array(a, dtype=np.float64), np.array(b, dtype=np.float64), rtol=rtol, atol=atol, equal_nan=equal_nan)
        assert numeric.isclose(a, b, rtol=rtol, atol=atol, equal_nan=equal_nan) == expected.tolist()
