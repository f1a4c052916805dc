"""Axis reductions of `orvane.numeric`: sum, mean, prod, amax, amin, argmax, argmin — the
calling convention, the fixed orders of operations, NaN, signed zeros and empty inputs."""

from __future__ import annotations

import math
import struct

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from orvane import numeric
from numeric_reference import bits

NAN = math.nan
INF = math.inf
REDUCTIONS = ["sum", "mean", "prod", "amax", "amin", "argmax", "argmin"]


def below(x: float) -> float:
    return math.nextafter(x, -INF)


def unrolled_sum(run) -> float:
    """The eight-accumulator fold, one IEEE addition at a time."""
    acc = [0.0] * 8
    n = len(run)
    blocks = n // 8
    for i in range(blocks):
        for j in range(8):
            acc[j] = acc[j] + run[8 * i + j]
    t = 0.0
    if n >= 8:
        t = 0.0 + (acc[0] + acc[4])
        t = t + (acc[1] + acc[5])
        t = t + (acc[2] + acc[6])
        t = t + (acc[3] + acc[7])
    for x in run[8 * blocks:]:
        t = t + x
    return t


def reference_sum_axis(arr: np.ndarray, axis: int) -> np.ndarray:
    moved = np.moveaxis(arr, axis, -1)
    out = np.empty(moved.shape[:-1])
    for index in np.ndindex(*moved.shape[:-1]):
        lane = [float(x) for x in moved[index]]
        if axis == arr.ndim - 1:
            out[index] = unrolled_sum(lane)
        else:
            total = 0.0
            for x in lane:
                total = total + x
            out[index] = total
    return out


EIGHT = [0.1, 0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1]


class TestSummationOrder:
    def test_eight_values(self):
        assert numeric.sum(EIGHT) == below(0.9)
        assert numeric.sum(EIGHT, axis=0) == below(0.9)
        assert numeric.sum([EIGHT], axis=1) == [below(0.9)]
        assert numeric.sum([[x] for x in EIGHT], axis=0) == [0.9]
        assert numeric.mean(EIGHT) == below(0.1125)
        assert numeric.mean(EIGHT, axis=0) == below(0.1125)
        assert numeric.mean([EIGHT], axis=1) == [below(0.1125)]
        assert numeric.mean([[x] for x in EIGHT], axis=0) == [0.1125]

    def test_ten_tenths(self):
        assert numeric.sum([0.1] * 10) == 1.0
        assert numeric.mean([0.1] * 10) == 0.1
        assert numeric.sum([[0.1]] * 10, axis=0) == [below(1.0)]
        assert numeric.mean([[0.1]] * 10, axis=0) == [below(0.1)]

    @settings(max_examples=300, deadline=None)
    @given(st.lists(st.floats(allow_nan=False, allow_infinity=False, width=64), max_size=70))
    def test_whole_array_sum_is_the_unrolled_fold(self, xs):
        assert bits(numeric.sum(xs)) == bits(unrolled_sum(xs))
        if xs:
            assert bits(numeric.mean(xs)) == bits(unrolled_sum(xs) / len(xs))

    @settings(max_examples=150, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=10),
                   elements=st.floats(-1e6, 1e6)),
        st.data(),
    )
    def test_axis_sums_follow_the_documented_order(self, arr, data):
        axis = data.draw(st.integers(-arr.ndim, arr.ndim - 1))
        expected = reference_sum_axis(arr, axis % arr.ndim)
        got = np.array(numeric.sum(arr.tolist(), axis=axis), dtype=np.float64)
        assert np.array_equal(got.reshape(expected.shape).view(np.uint64), expected.view(np.uint64))

    @settings(max_examples=150, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=0, max_dims=3, min_side=1, max_side=6),
                   elements=st.floats(-1e3, 1e3)),
        st.data(),
        st.booleans(),
    )
    def test_sum_and_mean_close_to_numpy(self, arr, data, keepdims):
        axis = data.draw(st.none() | st.integers(-arr.ndim, arr.ndim - 1)) if arr.ndim else None
        for name, ref in (("sum", np.sum), ("mean", np.mean)):
            got = getattr(numeric, name)(arr.tolist(), axis=axis, keepdims=keepdims)
            expected = ref(arr, axis=axis, keepdims=keepdims)
            assert np.shape(got) == np.shape(expected)
            np.testing.assert_allclose(got, expected, rtol=1e-9, atol=1e-9)


class TestSumMean:
    @pytest.mark.parametrize(
        "a, kwargs, expected",
        [
            ([], {}, (0.0, NAN)),
            ([[], []], {"axis": 1}, ([0.0, 0.0], [NAN, NAN])),
            ([[], []], {"axis": 0}, ([], [])),
            ([[], []], {"axis": -1}, ([0.0, 0.0], [NAN, NAN])),
            (5, {}, (5.0, 5.0)),
            (5, {"keepdims": True}, (5.0, 5.0)),
            ([1, 2], {"axis": 0}, (3.0, 1.5)),
            ([1, 2], {"axis": 0, "keepdims": True}, ([3.0], [1.5])),
            ([[1, 2, 3], [4, 5, 6]], {"axis": 0, "keepdims": True}, ([[5.0, 7.0, 9.0]], [[2.5, 3.5, 4.5]])),
            ([[1, 2, 3], [4, 5, 6]], {"keepdims": True}, ([[21.0]], [[3.5]])),
            ([[1, 2, 3], [4, 5, 6]], {"axis": True}, ([6.0, 15.0], [2.0, 5.0])),
            ([[1, 2, 3], [4, 5, 6]], {"axis": None}, (21.0, 3.5)),
            ([INF, -INF], {}, (NAN, NAN)),
            ([1e308, 1e308], {}, (INF, INF)),
            ([NAN, 1.0], {}, (NAN, NAN)),
            ([1, 2], {}, (3.0, 1.5)),
        ],
    )
    def test_values(self, a, kwargs, expected):
        for name, want in zip(("sum", "mean"), expected):
            got = getattr(numeric, name)(a, **kwargs)
            np.testing.assert_array_equal(np.array(got, dtype=np.float64), np.array(want, dtype=np.float64))
            assert type(got) is type(want)

    def test_three_by_zero(self):
        # A (0, 3) input cannot be spelled as nested lists; (3, 0) can.
        assert numeric.sum([[], [], []], axis=0) == []
        assert numeric.mean([[], [], []], axis=0) == []
        assert numeric.sum([[], [], []], axis=1) == [0.0, 0.0, 0.0]
        means = numeric.mean([[], [], []], axis=1)
        assert len(means) == 3 and all(math.isnan(x) for x in means)

    def test_integers_give_a_float(self):
        out = numeric.sum([1, 2])
        assert out == 3.0 and type(out) is float


class TestCallingConvention:
    @pytest.mark.parametrize("name", REDUCTIONS)
    @pytest.mark.parametrize(
        "a, axis, text",
        [
            ([[1, 2]], 2, "axis 2 is out of bounds for array of dimension 2"),
            ([[1, 2]], -3, "axis -3 is out of bounds for array of dimension 2"),
            (5, 0, "axis 0 is out of bounds for array of dimension 0"),
            ([], 1, "axis 1 is out of bounds for array of dimension 1"),
        ],
    )
    def test_axis_out_of_bounds(self, name, a, axis, text):
        with pytest.raises(ValueError) as info:
            getattr(numeric, name)(a, axis=axis)
        assert info.value.args == (text,)

    @pytest.mark.parametrize("name", REDUCTIONS)
    def test_axis_and_keepdims_are_converted_before_the_input(self, name):
        f = getattr(numeric, name)
        with pytest.raises(TypeError) as info:
            f("x", axis=1.0)
        assert info.value.__notes__ == ["while processing 'axis'"]
        with pytest.raises(TypeError) as info:
            f("x", keepdims=None)
        assert info.value.__notes__ == ["while processing 'keepdims'"]
        with pytest.raises(ValueError, match="text"):
            f("x", axis=None, keepdims=False)

    @pytest.mark.parametrize("name", REDUCTIONS)
    def test_positional_arguments(self, name):
        f = getattr(numeric, name)
        assert f([[1, 2]], 1, True) == f([[1, 2]], axis=1, keepdims=True)
        with pytest.raises(TypeError) as info:
            f([1], None, False, 4)
        assert str(info.value) == f"{name}() takes from 1 to 3 positional arguments but 4 were given"


class TestProd:
    @pytest.mark.parametrize(
        "a, kwargs, expected",
        [
            ([], {}, 1.0),
            ([[]], {"axis": 1}, [1.0]),
            ([[]], {"axis": 0}, []),
            ([1e308, 10.0, 1e-308], {}, INF),
            ([[1e308, 10.0, 1e-308]], {"axis": 1}, [INF]),
            ([[2, 3], [4, 5]], {"axis": 0}, [8.0, 15.0]),
            ([[2, 3], [4, 5]], {}, 120.0),
            ([[2, 3], [4, 5]], {"keepdims": True}, [[120.0]]),
            (-0.0, {}, -0.0),
            ([INF, 0.0], {}, NAN),
        ],
    )
    def test_values(self, a, kwargs, expected):
        got = numeric.prod(a, **kwargs)
        np.testing.assert_array_equal(np.array(got, dtype=np.float64), np.array(expected, dtype=np.float64))

    @settings(max_examples=200, deadline=None)
    @given(st.lists(st.floats(allow_nan=False, width=64), max_size=30))
    def test_left_to_right_chain(self, xs):
        acc = 1.0
        for x in xs:
            acc = acc * x
        got = numeric.prod(xs)
        assert bits(got) == bits(acc) or (math.isnan(got) and math.isnan(acc))

    @settings(max_examples=100, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=5), elements=st.floats(-2, 2)),
        st.data(),
    )
    def test_close_to_numpy(self, arr, data):
        axis = data.draw(st.none() | st.integers(-arr.ndim, arr.ndim - 1))
        np.testing.assert_allclose(numeric.prod(arr.tolist(), axis=axis), np.prod(arr, axis=axis), rtol=1e-12, atol=1e-300)


class TestExtrema:
    @pytest.mark.parametrize(
        "name, text",
        [("amax", "max of empty array"), ("amin", "min of empty array"),
         ("argmax", "argmax of empty array"), ("argmin", "argmin of empty array")],
    )
    @pytest.mark.parametrize("a", [[], [[]], [[], []]])
    def test_empty_without_axis(self, name, text, a):
        with pytest.raises(ValueError) as info:
            getattr(numeric, name)(a)
        assert info.value.args == (text,)

    @pytest.mark.parametrize(
        "name, a, kwargs, expected",
        [
            ("amax", [], {"axis": 0}, -INF),
            ("amin", [[], []], {"axis": 1}, [INF, INF]),
            ("argmax", [[], []], {"axis": 1}, [0, 0]),
            ("argmax", [[], []], {"axis": 1, "keepdims": True}, [[0], [0]]),
            ("argmin", [], {"axis": 0}, 0),
            ("amax", [[]], {"axis": 0}, []),
        ],
    )
    def test_empty_lanes_along_an_axis(self, name, a, kwargs, expected):
        assert getattr(numeric, name)(a, **kwargs) == expected

    def test_nan_rules(self):
        for name, a in (("amax", [1.0, NAN, 3.0]), ("amin", [NAN, -5.0])):
            out = getattr(numeric, name)(a)
            assert bits(out) == 0x7FF8000000000000
        negative_nan = struct.unpack(">d", bytes.fromhex("fff8000000000001"))[0]
        assert bits(numeric.amax([negative_nan])) == 0x7FF8000000000000
        assert bits(numeric.amin(negative_nan)) == 0x7FF8000000000000
        assert numeric.argmax([1.0, NAN, 3.0, NAN]) == 1
        assert numeric.argmin([2.0, NAN]) == 1
        assert numeric.argmax([[1.0, NAN], [3.0, 2.0]], axis=1) == [1, 0]
        assert [bits(x) for x in numeric.amax([[1.0, NAN], [3.0, 2.0]], axis=1)] == [0x7FF8000000000000, bits(3.0)]

    @pytest.mark.parametrize(
        "name, a, expected",
        [
            ("argmax", [3.0, 1.0, 3.0], 0),
            ("argmin", [2.0, 1.0, 1.0], 1),
            ("argmax", [-0.0, 0.0], 0),
            ("argmin", [0.0, -0.0], 0),
            ("argmax", [-INF, -INF], 0),
            ("argmin", [INF, INF], 0),
            ("argmax", [[1, 5, 3], [7, 2, 8]], 5),
            ("argmin", 7.0, 0),
            ("argmax", NAN, 0),
        ],
    )
    def test_positions(self, name, a, expected):
        out = getattr(numeric, name)(a)
        assert out == expected and type(out) is int

    @pytest.mark.parametrize(
        "name, a, expected_bits",
        [
            ("amax", [-0.0, 0.0], bits(0.0)),
            ("amax", [0.0, -0.0], bits(0.0)),
            ("amin", [-0.0, 0.0], bits(-0.0)),
            ("amin", [0.0, -0.0], bits(-0.0)),
            ("amax", [-0.0, -0.0], bits(-0.0)),
            ("amax", [-INF, -INF], bits(-INF)),
            ("amin", -0.0, bits(-0.0)),
        ],
    )
    def test_signed_zeros_and_infinities(self, name, a, expected_bits):
        assert bits(getattr(numeric, name)(a)) == expected_bits

    @pytest.mark.parametrize(
        "name, kwargs, expected",
        [
            ("argmax", {"keepdims": True}, [[5]]),
            ("argmax", {"axis": 0}, [1, 0, 1]),
            ("argmax", {"axis": 1}, [1, 2]),
            ("argmax", {"axis": -1}, [1, 2]),
            ("argmax", {"axis": 1, "keepdims": True}, [[1], [2]]),
            ("argmin", {"axis": 0}, [0, 1, 0]),
            ("amax", {"axis": 0}, [7.0, 5.0, 8.0]),
            ("amin", {"axis": 1, "keepdims": True}, [[1.0], [2.0]]),
        ],
    )
    def test_along_axes(self, name, kwargs, expected):
        assert getattr(numeric, name)([[1, 5, 3], [7, 2, 8]], **kwargs) == expected

    def test_keepdims(self):
        assert numeric.amax([[1, 5], [3, 2]], keepdims=True) == [[5.0]]
        assert numeric.amax([[1, 5], [3, 2]], axis=0, keepdims=True) == [[3.0, 5.0]]
        assert numeric.amax([1, 2], axis=0) == 2.0
        assert numeric.argmax([1, 2], axis=0) == 1
        assert numeric.argmax(5.0, keepdims=True) == 0
        assert numeric.amax(5.0, keepdims=True) == 5.0

    def test_axis_check_precedes_the_emptiness_check(self):
        with pytest.raises(ValueError) as info:
            numeric.amax([], axis=1)
        assert info.value.args == ("axis 1 is out of bounds for array of dimension 1",)

    @settings(max_examples=200, deadline=None)
    @given(
        hnp.arrays(np.float64, hnp.array_shapes(min_dims=1, max_dims=3, min_side=1, max_side=5), elements=st.floats()),
        st.data(),
        st.booleans(),
    )
    def test_match_numpy(self, arr, data, keepdims):
        axis = data.draw(st.none() | st.integers(-arr.ndim, arr.ndim - 1))
        a = arr.tolist()
        for name, ref in (("amax", np.max), ("amin", np.min), ("argmax", np.argmax), ("argmin", np.argmin)):
            got = getattr(numeric, name)(a, axis=axis, keepdims=keepdims)
            expected = ref(arr, axis=axis, keepdims=keepdims)
            assert np.shape(got) == np.shape(expected), name
            np.testing.assert_array_equal(np.array(got), expected)
