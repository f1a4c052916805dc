"""Array constructors of `orvane.numeric`: zeros, ones, empty, full, eye, diag, arange,
linspace, array, asarray, fill_diagonal, and the shape argument they share."""

from __future__ import annotations

import copy
import math

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane import numeric

NAN = math.nan
INF = math.inf
LIMIT = 1_000_000


class TestShapes:
    @pytest.mark.parametrize(
        "shape, expected",
        [
            ([], 0.0),
            ((), 0.0),
            (0, []),
            (3, [0.0, 0.0, 0.0]),
            (True, [0.0]),
            ([2, 0], [[], []]),
            ([0, 2], []),
            ((2, 1), [[0.0], [0.0]]),
            (np.int64(2), [0.0, 0.0]),
            ([np.int8(1), True], [[0.0]]),
            (range(1, 3), [[0.0, 0.0]]),
        ],
    )
    def test_accepted(self, shape, expected):
        assert numeric.zeros(shape) == expected

    @pytest.mark.parametrize(
        "shape, text",
        [
            (-1, "shape entries must be non-negative"),
            (2**70, "shape must be an integer or a sequence of integers"),
            (2.0, "shape must be an integer or a sequence of integers"),
            (None, "shape must be an integer or a sequence of integers"),
            ({2: 3}, "shape must be an integer or a sequence of integers"),
            ([2.0], "shape entries must be integers"),
            ("ab", "shape entries must be integers"),
            ([2**64], "shape entries must be integers"),
            ([1, None], "shape entries must be integers"),
            ([-1, "x"], "shape entries must be integers"),  # entries are all converted before they are checked
            ([1] * 9, "shape exceeds the rank-8 limit"),
            ([1] * 8 + ["not read"], "shape exceeds the rank-8 limit"),
            (1_000_001, "shape exceeds the 1000000-element limit"),
            ([2_000_000, -1], "shape exceeds the 1000000-element limit"),
            ([0, -1], "shape entries must be non-negative"),
            ([3, 2**63 - 1], "shape overflows the element limit"),
            ([2, 2**63 - 1], "shape exceeds the 1000000-element limit"),
            ([1001, 1000], "shape exceeds the 1000000-element limit"),
        ],
    )
    @pytest.mark.parametrize("function", ["zeros", "ones", "empty"])
    def test_refused(self, function, shape, text):
        with pytest.raises(ValueError) as info:
            getattr(numeric, function)(shape)
        assert info.value.args == (text,)

    def test_limit_itself_passes(self):
        out = numeric.zeros([1000, 1000])
        assert len(out) == 1000 and len(out[0]) == 1000
        assert len(numeric.ones(LIMIT)) == LIMIT

    def test_eight_axes_pass(self):
        assert numeric.ones([1] * 8) == [[[[[[[[1.0]]]]]]]]

    def test_sequence_errors_pass_unchanged(self):
        class Bad(list):
            def __getitem__(self, k):
                raise LookupError("entry")

        with pytest.raises(LookupError, match="entry"):
            numeric.zeros(Bad([1]))


class TestFilled:
    def test_values(self):
        assert numeric.ones([2, 2]) == [[1.0, 1.0], [1.0, 1.0]]
        assert numeric.empty([2]) == [0.0, 0.0]
        assert numeric.full([2, 1], 7) == [[7.0], [7.0]]
        assert numeric.full([], -0.0) == -0.0 and math.copysign(1, numeric.full([], -0.0)) == -1
        out = numeric.full([2], NAN)
        assert all(math.isnan(x) for x in out)
        assert numeric.full(1, INF) == [INF]

    def test_fill_value_is_converted_before_the_shape(self):
        with pytest.raises(TypeError) as info:
            numeric.full([2], "x")
        assert info.value.__notes__ == ["while processing 'fill_value'"]
        with pytest.raises(TypeError) as info:
            numeric.full(-5, "x")
        assert info.value.__notes__ == ["while processing 'fill_value'"]

    @settings(max_examples=50, deadline=None)
    @given(st.lists(st.integers(0, 4), max_size=4), st.floats(allow_nan=False))
    def test_match_numpy(self, shape, value):
        np.testing.assert_array_equal(np.array(numeric.full(shape, value)).reshape(shape), np.full(shape, value))
        np.testing.assert_array_equal(np.array(numeric.zeros(shape)).reshape(shape), np.zeros(shape))


class TestEye:
    @pytest.mark.parametrize(
        "args, kwargs, expected",
        [
            ((3,), {"k": 1}, [[0.0, 1.0, 0.0], [0.0, 0.0, 1.0], [0.0, 0.0, 0.0]]),
            ((2, 3), {"k": -5}, [[0.0] * 3, [0.0] * 3]),
            ((0,), {}, []),
            ((2, None), {}, [[1.0, 0.0], [0.0, 1.0]]),
            ((2, 0), {}, [[], []]),
            ((1, 3, 2), {}, [[0.0, 0.0, 1.0]]),
            ((3, 2, -1), {}, [[0.0, 0.0], [1.0, 0.0], [0.0, 1.0]]),
            ((2,), {"k": 2**63 - 1}, [[0.0, 0.0], [0.0, 0.0]]),
            ((2,), {"k": -(2**63)}, [[0.0, 0.0], [0.0, 0.0]]),
        ],
    )
    def test_values(self, args, kwargs, expected):
        assert numeric.eye(*args, **kwargs) == expected

    @pytest.mark.parametrize(
        "args, text",
        [
            ((-1,), "eye dimensions must be non-negative"),
            ((2, -1), "eye dimensions must be non-negative"),
            ((1001,), "eye exceeds the 1000000-element limit"),
            ((2**32, 2**32), "eye exceeds the 1000000-element limit"),
            ((2**62, 8), "eye exceeds the 1000000-element limit"),
        ],
    )
    def test_refused(self, args, text):
        with pytest.raises(ValueError) as info:
            numeric.eye(*args)
        assert info.value.args == (text,)

    def test_limit(self):
        assert len(numeric.eye(1000)) == 1000

    def test_conversion_order(self):
        with pytest.raises(TypeError) as info:
            numeric.eye("n", "m", "k")
        assert info.value.__notes__ == ["while processing 'n'"]
        with pytest.raises(TypeError) as info:
            numeric.eye(-1, 1.5, "k")
        assert info.value.__notes__ == ["while processing 'm'"]

    @settings(max_examples=100, deadline=None)
    @given(st.integers(0, 12), st.one_of(st.none(), st.integers(0, 12)), st.integers(-15, 15))
    def test_matches_numpy(self, n, m, k):
        expected = np.eye(n, m, k)
        got = numeric.eye(n, m, k)
        np.testing.assert_array_equal(np.array(got).reshape(expected.shape), expected)


class TestDiag:
    M = [[1, 2, 3], [4, 5, 6]]

    @pytest.mark.parametrize(
        "a, k, expected",
        [
            ([1, 2], 1, [[0.0, 1.0, 0.0], [0.0, 0.0, 2.0], [0.0, 0.0, 0.0]]),
            ([1, 2], -1, [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 2.0, 0.0]]),
            ([1, 2], 0, [[1.0, 0.0], [0.0, 2.0]]),
            ([], 2, [[0.0, 0.0], [0.0, 0.0]]),
            ([], 0, []),
            (M, 0, [1.0, 5.0]),
            (M, 1, [2.0, 6.0]),
            (M, -1, [4.0]),
            (M, 5, []),
            (M, -2, []),
            (M, 2**63 - 1, []),
            (M, -(2**63), []),
            ([[]], 0, []),
        ],
    )
    def test_values(self, a, k, expected):
        assert numeric.diag(a, k=k) == expected

    @pytest.mark.parametrize(
        "a, k, text",
        [
            (5.0, 0, "diag expects a 1- or 2-dimensional input"),
            ([[[1]]], 0, "diag expects a 1- or 2-dimensional input"),
            ([0.0] * 1001, 0, "diag exceeds the 1000000-element limit"),
            ([1.0], 1000, "diag exceeds the 1000000-element limit"),
            ([1.0], 2**63 - 1, "diag exceeds the 1000000-element limit"),
            ([1.0], -(2**63), "diag exceeds the 1000000-element limit"),
            ([], 2**32, "diag exceeds the 1000000-element limit"),
        ],
    )
    def test_refused(self, a, k, text):
        with pytest.raises(ValueError) as info:
            numeric.diag(a, k)
        assert info.value.args == (text,)

    def test_limit(self):
        assert len(numeric.diag([1.0] * 1000)) == 1000

    def test_k_is_converted_before_a(self):
        with pytest.raises(TypeError) as info:
            numeric.diag("x", k="y")
        assert info.value.__notes__ == ["while processing 'k'"]

    @settings(max_examples=100, deadline=None)
    @given(st.integers(1, 5), st.integers(0, 5), st.integers(-7, 7), st.booleans())
    def test_matches_numpy(self, rows, cols, k, vector):
        a = np.arange(rows * cols, dtype=np.float64).reshape(rows, cols)
        if vector:
            a = a.ravel()
        expected = np.diag(a, k)
        got = numeric.diag(a.tolist(), k)
        np.testing.assert_array_equal(np.array(got, dtype=np.float64).reshape(expected.shape), expected)


class TestArange:
    @pytest.mark.parametrize(
        "args, expected",
        [
            ((5,), [0.0, 1.0, 2.0, 3.0, 4.0]),
            ((3, 1), []),
            ((1, 2, 0.3), [1.0, 1.3, 1.6, 1.9]),
            ((1, 1.3, 0.1), [1.0, 1.1, 1.2, 1.3]),  # the last element equals stop
            ((5, None), [0.0, 1.0, 2.0, 3.0, 4.0]),
            ((0, -3, -1), [0.0, -1.0, -2.0]),
            ((0.5,), [0.0]),
            ((0,), []),
            ((-3,), []),
        ],
    )
    def test_values(self, args, expected):
        assert numeric.arange(*args) == expected

    def test_tenths(self):
        out = numeric.arange(0, 1, 0.1)
        assert len(out) == 10 and out[3] == 0.30000000000000004
        assert out == [0.0 + i * 0.1 for i in range(10)]

    @pytest.mark.parametrize(
        "args, text",
        [
            ((0, 1, 0), "arange step must be non-zero and finite"),
            ((0, 1, -0.0), "arange step must be non-zero and finite"),
            ((0, 1, INF), "arange step must be non-zero and finite"),
            ((NAN, 1, 0), "arange step must be non-zero and finite"),
            ((0, 1, NAN), "arange step must be non-zero and finite"),
            ((INF,), "arange bounds must be finite"),
            ((0, NAN), "arange bounds must be finite"),
            ((0, 1000001), "arange exceeds the 1000000-element limit"),
            ((-1e308, 1e308, 1), "arange exceeds the 1000000-element limit"),
            ((0, 1, 1e-300), "arange exceeds the 1000000-element limit"),
        ],
    )
    def test_refused(self, args, text):
        with pytest.raises(ValueError) as info:
            numeric.arange(*args)
        assert info.value.args == (text,)

    def test_limit(self):
        out = numeric.arange(0, 1000000)
        assert len(out) == LIMIT and out[-1] == 999999.0

    @settings(max_examples=200, deadline=None)
    @given(
        st.floats(-1e6, 1e6), st.floats(-1e6, 1e6),
        st.floats(0.5, 1e6).flatmap(lambda s: st.sampled_from([s, -s])),
    )
    def test_elements_follow_the_formula_and_agree_with_numpy_on_the_count(self, start, stop, step):
        count = math.ceil((stop - start) / step) if (stop - start) / step > 0 else 0
        if count > LIMIT:
            return
        out = numeric.arange(start, stop, step)
        assert out == [start + float(i) * step for i in range(count)]
        if (stop - start) / step == 0 and stop != start:
            return  # the quotient underflows to zero: NumPy counts one element there, the formula none
        assert len(out) == len(np.arange(start, stop, step))

    def test_a_quotient_that_underflows_to_zero_gives_no_element(self):
        assert numeric.arange(5e-324, 0.0, -2.0) == []


class TestLinspace:
    @pytest.mark.parametrize(
        "args, kwargs, expected",
        [
            ((0, 1, 5), {}, [0.0, 0.25, 0.5, 0.75, 1.0]),
            ((0, 1, 4), {"endpoint": False}, [0.0, 0.25, 0.5, 0.75]),
            ((2, 3, 1), {}, [2.0]),
            ((2, 3, 1), {"endpoint": False}, [2.0]),
            ((2, 3, 0), {}, []),
            ((0.1, 0.001, 2), {}, [0.1, 0.0010000000000000009]),
            ((1, 1, 3), {}, [1.0, 1.0, 1.0]),
        ],
    )
    def test_values(self, args, kwargs, expected):
        assert numeric.linspace(*args, **kwargs) == expected

    def test_default_num_is_fifty(self):
        out = numeric.linspace(0, 49)
        assert out == [float(i) for i in range(50)]

    @pytest.mark.parametrize(
        "start, stop, num, expected",
        [
            (-1e308, 1e308, 3, [-1e308, 0.0, 1e308]),
            (1e308, -1e308, 3, [1e308, 0.0, -1e308]),
            (-1e308, 1e308, 2, [-1e308, 1e308]),
        ],
    )
    def test_overflowing_difference_gives_finite_points(self, start, stop, num, expected):
        assert numeric.linspace(start, stop, num) == expected

    @pytest.mark.parametrize(
        "args, text",
        [
            ((0, 1, -1), "linspace num must be non-negative"),
            ((INF, 0, -1), "linspace num must be non-negative"),
            ((0, 1, 1000001), "linspace exceeds the 1000000-element limit"),
            ((INF, 1, 1000001), "linspace exceeds the 1000000-element limit"),
            ((INF, 1, 0), "linspace bounds must be finite"),
            ((0, NAN), "linspace bounds must be finite"),
        ],
    )
    def test_refused(self, args, text):
        with pytest.raises(ValueError) as info:
            numeric.linspace(*args)
        assert info.value.args == (text,)

    def test_endpoint_is_a_strict_bool(self):
        with pytest.raises(TypeError) as info:
            numeric.linspace(0, 1, 3, 1)
        assert str(info.value) == "'int' object is not an instance of 'bool'"
        assert info.value.__notes__ == ["while processing 'endpoint'"]

    @settings(max_examples=200, deadline=None)
    @given(st.floats(-1e6, 1e6), st.floats(-1e6, 1e6), st.integers(0, 50), st.booleans())
    def test_formula_and_numpy(self, start, stop, num, endpoint):
        out = numeric.linspace(start, stop, num, endpoint)
        d = num - 1 if endpoint else num
        if num == 0:
            assert out == []
        elif d == 0:
            assert out == [start]
        else:
            delta = stop - start
            assert out == [start + ((float(i) * delta) / float(d)) for i in range(num)]
        np.testing.assert_allclose(out, np.linspace(start, stop, num, endpoint=endpoint), rtol=1e-12, atol=1e-9)


class TestArray:
    @pytest.mark.parametrize("function", ["array", "asarray"])
    def test_normalises(self, function):
        f = getattr(numeric, function)
        assert f(3) == 3.0 and type(f(3)) is float
        assert f([[1, 2], (3, True)]) == [[1.0, 2.0], [3.0, 1.0]]
        with pytest.raises(ValueError, match="rectangular"):
            f([[1], [2, 3]])


class TestFillDiagonal:
    def test_returns_a_new_value(self):
        a = [[1, 2, 3], [4, 5, 6]]
        before = copy.deepcopy(a)
        assert numeric.fill_diagonal(a, 9) == [[9.0, 2.0, 3.0], [4.0, 9.0, 6.0]]
        assert a == before

    @pytest.mark.parametrize(
        "a, value, expected",
        [
            ([[1], [2], [3]], 0, [[0.0], [2.0], [3.0]]),
            ([[]], 1, [[]]),
            ([[1, 2], [3, 4]], NAN, None),
        ],
    )
    def test_values(self, a, value, expected):
        out = numeric.fill_diagonal(a, value)
        if expected is None:
            assert math.isnan(out[0][0]) and math.isnan(out[1][1]) and out[0][1] == 2.0
        else:
            assert out == expected

    @pytest.mark.parametrize("a", [[1, 2], 5, [[[1]]]])
    def test_refused(self, a):
        with pytest.raises(ValueError) as info:
            numeric.fill_diagonal(a, 0)
        assert info.value.args == ("fill_diagonal expects a two-dimensional input",)

    def test_value_is_converted_first(self):
        with pytest.raises(TypeError) as info:
            numeric.fill_diagonal("x", "y")
        assert info.value.__notes__ == ["while processing 'value'"]
