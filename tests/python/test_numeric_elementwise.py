"""Elementwise functions of `orvane.numeric`: exp, log, sqrt, tanh, absolute, isnan,
cumsum, cumprod, clip, maximum, minimum, where_ and nan_to_num."""

from __future__ import annotations

import itertools
import math

import numpy as np
import pytest
from hypothesis import assume, given, settings
from hypothesis import strategies as st

from orvane import numeric
from numeric_reference import bits, from_bits

NAN = math.nan
INF = math.inf
MAX = 1.7976931348623157e308
ONE_DIM = "expected a one-dimensional numeric sequence"


def same(a: float, b: float) -> bool:
    return bits(a) == bits(b) or (math.isnan(a) and math.isnan(b))


def ulps(a: float, b: float) -> int:
    def key(x):
        b_ = bits(x)
        return -(b_ & 0x7FFFFFFFFFFFFFFF) if b_ >> 63 else b_

    return abs(key(a) - key(b))


# ---- the documented reference algorithms, one IEEE operation at a time -------------


def reference_exp(x: float) -> float:
    hx = (bits(x) >> 32) & 0x7FFFFFFF
    negative = bits(x) >> 63
    if hx >= 0x4086232B:
        if math.isnan(x):
            return x
        if x > 709.782712893384:
            return INF
        if x < -745.1332191019411:
            return 0.0
    if hx > 0x3FD62E42:
        if hx >= 0x3FF0A2B2:
            k = int(1.4426950408889634 * x + (-0.5 if negative else 0.5))
        else:
            k = -1 if negative else 1
        hi = x - k * 0.6931471803691238
        lo = k * 1.9082149292705877e-10
        r = hi - lo
    elif hx > 0x3E300000:
        k, hi, lo, r = 0, x, 0.0, x
    else:
        return 1 + x
    P1, P2, P3, P4, P5 = (
        0.16666666666666602,
        -0.0027777777777015593,
        6.613756321437934e-05,
        -1.6533902205465252e-06,
        4.1381367970572385e-08,
    )
    xx = r * r
    c = r - xx * (P1 + xx * (P2 + xx * (P3 + xx * (P4 + xx * P5))))
    y = 1 + (r * c / (2 - c) - lo + hi)
    return y if k == 0 else math.ldexp(y, k)


def reference_log(x: float) -> float:
    b = bits(x)
    if x == 0:
        return -INF
    if b >> 63:
        return NAN
    if math.isinf(x) or math.isnan(x):
        return x
    if x == 1.0:
        return 0.0
    k = 0
    if x < 2.2250738585072014e-308:
        x *= 2.0**54
        k = -54
        b = bits(x)
    hx = b >> 32
    hx += 0x3FF00000 - 0x3FE6A09E
    k += (hx >> 20) - 1023
    hx = (hx & 0xFFFFF) + 0x3FE6A09E
    x = from_bits((hx << 32) | (b & 0xFFFFFFFF))
    f = x - 1
    hfsq = (0.5 * f) * f
    s = f / (2 + f)
    z = s * s
    w = z * z
    Lg1, Lg2, Lg3, Lg4, Lg5, Lg6, Lg7 = (
        0.6666666666666735,
        0.3999999999940942,
        0.2857142874366239,
        0.22222198432149784,
        0.1818357216161805,
        0.15313837699209373,
        0.14798198605116586,
    )
    t1 = w * (Lg2 + w * (Lg4 + w * Lg6))
    t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)))
    R = t2 + t1
    return ((((s * (hfsq + R)) + k * 1.9082149292705877e-10) - hfsq) + f) + k * 0.6931471803691238


any_float = st.floats(width=64)
finite = st.floats(allow_nan=False, allow_infinity=False, width=64)
vectors = st.lists(finite, max_size=40)


class TestExp:
    @pytest.mark.parametrize(
        "x, expected",
        [(0, 1.0), (-0.0, 1.0), (1000, INF), (-1000, 0.0), (INF, INF), (-INF, 0.0), (1e-300, 1.0)],
    )
    def test_special_values(self, x, expected):
        assert numeric.exp([x]) == [expected]

    def test_nan_is_returned_as_it_is(self):
        (out,) = numeric.exp([NAN])
        assert math.isnan(out)

    def test_exp_of_one_is_the_algorithm_value_not_the_rounded_e(self):
        assert numeric.exp([1])[0] == reference_exp(1.0) == 2.7182818284590455

    @pytest.mark.parametrize(
        "x",
        [0.5 * math.log(2), 0.35, 0.3466, 1.5 * math.log(2), 1.04, 2.0**-28, 2.0**-27, 708.39, 709.78,
         709.782712893384, -708.4, -720.0, -745.0, -745.1332191019411, -745.14, 88.7, -0.75, 1e-5],
    )
    def test_branch_boundaries_match_the_reference(self, x):
        for v in (x, -x):
            assert same(numeric.exp([v])[0], reference_exp(v)), v

    def test_subnormal_results_are_rounded_once(self):
        for x in (-709.0, -730.0, -740.0, -744.5):
            got = numeric.exp([x])[0]
            assert same(got, reference_exp(x))
            assert 0 < got < 2.2250738585072014e-308

    @settings(max_examples=500, deadline=None)
    @given(st.lists(any_float, max_size=20))
    def test_bit_exact_against_the_documented_algorithm(self, xs):
        out = numeric.exp(xs)
        assert all(same(a, reference_exp(x)) for a, x in zip(out, xs))

    @settings(max_examples=300, deadline=None)
    @given(st.floats(min_value=-700, max_value=700))
    def test_within_one_ulp_of_the_c_library(self, x):
        assert ulps(numeric.exp([x])[0], math.exp(x)) <= 1


class TestLog:
    def test_examples(self):
        out = numeric.log([1, 0, -1])
        assert out[:2] == [0.0, -INF] and math.isnan(out[2])

    @pytest.mark.parametrize("x", [-0.0, 0.0])
    def test_zeros_give_minus_infinity(self, x):
        assert numeric.log([x]) == [-INF]

    @pytest.mark.parametrize("x", [-INF, -1e-300, -5e-324, from_bits(0xFFF8000000000000)])
    def test_sign_bit_set_gives_nan(self, x):
        assert math.isnan(numeric.log([x])[0])

    def test_positive_infinity_and_nan_pass(self):
        out = numeric.log([INF, NAN])
        assert out[0] == INF and math.isnan(out[1])

    @pytest.mark.parametrize("x", [5e-324, 1e-310, 2.2250738585072014e-308, 0.7071067811865476, 1.4142135623730951,
                                   2.0, 0.5, 10.0, 1e308, MAX, 1.0000000000000002, 0.9999999999999999])
    def test_reference_points(self, x):
        assert same(numeric.log([x])[0], reference_log(x))

    @settings(max_examples=500, deadline=None)
    @given(st.lists(any_float, max_size=20))
    def test_bit_exact_against_the_documented_algorithm(self, xs):
        out = numeric.log(xs)
        assert all(same(a, reference_log(x)) for a, x in zip(out, xs))

    @settings(max_examples=300, deadline=None)
    @given(st.floats(min_value=5e-324, allow_infinity=False))
    def test_within_one_ulp_of_the_c_library(self, x):
        assert ulps(numeric.log([x])[0], math.log(x)) <= 1


class TestTanh:
    @pytest.mark.parametrize("x, expected", [(25, 1.0), (-25, -1.0), (INF, 1.0), (-INF, -1.0), (0.0, 0.0), (5e-324, 5e-324)])
    def test_special_values(self, x, expected):
        assert numeric.tanh([x]) == [expected]

    def test_signed_zero_and_nan(self):
        (z,) = numeric.tanh([-0.0])
        assert bits(z) == bits(-0.0)
        assert math.isnan(numeric.tanh([NAN])[0])

    @pytest.mark.parametrize("x", [0.2554, 0.2555, 0.5493, 0.5494, 1.0, 5.0, 19.99, 20.0, 20.01, 1e-10, 3e-308, 38.0])
    def test_branches_are_accurate_and_odd(self, x):
        pos, neg = numeric.tanh([x, -x])
        assert bits(neg) == bits(-pos)
        assert ulps(pos, math.tanh(x)) <= 2

    @settings(max_examples=300, deadline=None)
    @given(finite)
    def test_close_to_the_c_library(self, x):
        assert ulps(numeric.tanh([x])[0], math.tanh(x)) <= 2


class TestSimpleMaps:
    def test_sqrt(self):
        out = numeric.sqrt([-1, 4, -0.0, INF, 2])
        assert math.isnan(out[0])
        assert out[1] == 2.0 and bits(out[2]) == bits(-0.0) and out[3] == INF and out[4] == math.sqrt(2)

    def test_absolute(self):
        out = numeric.absolute([-0.0, -2, -INF, from_bits(0xFFF8000000000001)])
        assert [bits(x) for x in out] == [bits(0.0), bits(2.0), bits(INF), 0x7FF8000000000001]

    def test_isnan(self):
        assert numeric.isnan([1, NAN, INF, -NAN]) == [False, True, False, True]
        assert all(type(x) is bool for x in numeric.isnan([1, NAN]))

    @pytest.mark.parametrize("name", ["exp", "log", "sqrt", "tanh", "absolute", "isnan", "cumsum", "cumprod"])
    @pytest.mark.parametrize("value", [5, [[1]], [[]]])
    def test_vector_functions_want_one_dimension(self, name, value):
        with pytest.raises(ValueError) as info:
            getattr(numeric, name)(value)
        assert info.value.args == (ONE_DIM,)

    @pytest.mark.parametrize("name", ["exp", "log", "sqrt", "tanh", "absolute", "isnan", "cumsum", "cumprod"])
    def test_empty_vector(self, name):
        assert getattr(numeric, name)([]) == []

    @settings(max_examples=200, deadline=None)
    @given(st.lists(any_float, max_size=30))
    def test_sqrt_and_absolute_match_the_c_library(self, xs):
        assert all(same(a, math.sqrt(x) if x >= 0 or math.isnan(x) else NAN) for a, x in zip(numeric.sqrt(xs), xs))
        assert all(same(a, math.fabs(x)) for a, x in zip(numeric.absolute(xs), xs))


class TestRunningTotals:
    @pytest.mark.parametrize(
        "name, value, expected",
        [
            ("cumsum", [1, 2, 3], [1.0, 3.0, 6.0]),
            ("cumsum", [-0.0], [0.0]),
            ("cumsum", [INF, -INF], [INF, NAN]),
            ("cumprod", [2, 3], [2.0, 6.0]),
            ("cumprod", [-0.0, 5], [-0.0, -0.0]),
            ("cumprod", [1e308, 10, 0], [1e308, INF, NAN]),
        ],
    )
    def test_examples(self, name, value, expected):
        out = getattr(numeric, name)(value)
        assert all(same(a, b) for a, b in zip(out, expected)) and len(out) == len(expected)

    @settings(max_examples=200, deadline=None)
    @given(vectors)
    def test_strictly_sequential_like_a_left_fold(self, xs):
        sums = list(itertools.accumulate(xs, initial=0.0))[1:]
        products = list(itertools.accumulate(xs, lambda a, b: a * b))
        assert all(same(a, b) for a, b in zip(numeric.cumsum(xs), sums))
        assert all(same(a, b) for a, b in zip(numeric.cumprod(xs), products))

    @settings(max_examples=100, deadline=None)
    @given(vectors)
    def test_cumsum_matches_numpy(self, xs):
        assume(not any(bits(x) == bits(-0.0) for x in xs[:1]))
        with np.errstate(over="ignore", invalid="ignore"):
            expected = np.cumsum(np.array(xs, dtype=np.float64))
        np.testing.assert_array_equal(numeric.cumsum(xs), expected)


class TestClip:
    @pytest.mark.parametrize(
        "value, lo, hi, expected",
        [
            ([1, 5, 10], 2, 8, [2.0, 5.0, 8.0]),
            ([1, 5], 8, 2, [2.0, 2.0]),
            ([1], NAN, 0, [0.0]),
            ([1], 0, NAN, [1.0]),
            ([NAN, 3], 0, 1, [NAN, 1.0]),
            ([-INF, INF], -1, 1, [-1.0, 1.0]),
            ([], 0, 1, []),
        ],
    )
    def test_examples(self, value, lo, hi, expected):
        out = numeric.clip(value, lo, hi)
        assert len(out) == len(expected) and all(same(a, b) for a, b in zip(out, expected))

    def test_bounds_are_read_before_the_array(self):
        with pytest.raises(TypeError) as info:
            numeric.clip("x", "y", 2)
        assert info.value.__notes__ == ["while processing 'lo'"]
        with pytest.raises(TypeError) as info:
            numeric.clip("x", 1, None)
        assert info.value.__notes__ == ["while processing 'hi'"]
        with pytest.raises(ValueError, match="text"):
            numeric.clip("x", 1, 2)

    @settings(max_examples=100, deadline=None)
    @given(vectors, finite, finite)
    def test_matches_numpy_when_lo_le_hi(self, xs, lo, hi):
        lo, hi = min(lo, hi), max(lo, hi)
        assume(not (lo == hi == 0))
        np.testing.assert_array_equal(numeric.clip(xs, lo, hi), np.clip(np.array(xs, dtype=np.float64), lo, hi))


class TestMaximumMinimum:
    @pytest.mark.parametrize(
        "name, a, b, expected",
        [
            ("maximum", [1, NAN], [2, 0], [2.0, NAN]),
            ("maximum", [-0.0], [0.0], [0.0]),
            ("maximum", [0.0], [-0.0], [0.0]),
            ("minimum", [-0.0], [0.0], [-0.0]),
            ("minimum", [0.0], [-0.0], [-0.0]),
            ("minimum", [1, -INF], [NAN, 0], [NAN, -INF]),
            ("maximum", [], [], []),
        ],
    )
    def test_examples(self, name, a, b, expected):
        out = getattr(numeric, name)(a, b)
        assert len(out) == len(expected) and all(same(x, y) for x, y in zip(out, expected))

    @pytest.mark.parametrize("name", ["maximum", "minimum"])
    def test_nan_is_the_canonical_quiet_nan(self, name):
        negative_payload = from_bits(0xFFF8000000000123)
        out = getattr(numeric, name)([negative_payload, 1.0], [0.0, negative_payload])
        assert [bits(x) for x in out] == [0x7FF8000000000000] * 2

    @pytest.mark.parametrize("name", ["maximum", "minimum"])
    def test_length_mismatch(self, name):
        with pytest.raises(ValueError) as info:
            getattr(numeric, name)([1], [1, 2])
        assert info.value.args == (f"{name}: shape mismatch",)

    def test_a_is_converted_before_b(self):
        with pytest.raises(ValueError, match="text"):
            numeric.maximum("a", [[1]])
        with pytest.raises(ValueError, match="one-dimensional"):
            numeric.maximum([[1]], "b")

    @settings(max_examples=100, deadline=None)
    @given(st.lists(st.tuples(any_float, any_float), max_size=30))
    def test_match_numpy(self, pairs):
        a = [p[0] for p in pairs]
        b = [p[1] for p in pairs]
        na, nb = np.array(a, dtype=np.float64), np.array(b, dtype=np.float64)
        np.testing.assert_array_equal(numeric.maximum(a, b), np.maximum(na, nb))
        np.testing.assert_array_equal(numeric.minimum(a, b), np.minimum(na, nb))


class TestWhere:
    def test_selects(self):
        assert numeric.where_([True, False], [1, 2], [3, 4]) == [1.0, 4.0]
        assert numeric.where_([np.True_, np.False_], [1, 2], [3, 4]) == [1.0, 4.0]
        assert numeric.where_((), [], []) == []

    @pytest.mark.parametrize(
        "cond, text",
        [
            ([1, 0], "condition must contain only boolean scalars"),
            ([True, None], "condition must contain only boolean scalars"),
            ([True, 1.0], "condition must contain only boolean scalars"),
            ([True, "x"], "condition must contain only boolean scalars"),
            ([True, [False]], "condition must contain only boolean scalars"),
            ([True, {}], "condition must contain only boolean scalars"),
            ("ab", "condition cannot be text, bytes, or a mapping"),
            (b"\x01\x00", "condition cannot be text, bytes, or a mapping"),
            ({0: True}, "condition cannot be text, bytes, or a mapping"),
            (5, "condition must be a one-dimensional sequence"),
            (None, "condition must be a one-dimensional sequence"),
            ({True, False}, "condition must be a one-dimensional sequence"),
            ([True] * 1_000_001, "condition exceeds the 1000000-element limit"),
        ],
    )
    def test_condition_refusals(self, cond, text):
        with pytest.raises(ValueError) as info:
            numeric.where_(cond, [1, 2], [3, 4])
        assert info.value.args == (text,)

    def test_length_mismatch(self):
        for cond, a, b in [([True], [1, 2], [3, 4]), ([True, False], [1], [3, 4]), ([True], [1], [2, 3])]:
            with pytest.raises(ValueError) as info:
                numeric.where_(cond, a, b)
            assert info.value.args == ("where: shape mismatch",)

    def test_condition_is_read_before_the_arrays(self):
        with pytest.raises(ValueError, match="boolean scalars"):
            numeric.where_([1], "a", "b")
        with pytest.raises(ValueError, match="one-dimensional numeric"):
            numeric.where_([True], [[1]], "b")

    def test_condition_length_errors_pass_unchanged(self):
        class Bad(list):
            def __len__(self):
                raise RuntimeError("length")

        with pytest.raises(RuntimeError, match="length"):
            numeric.where_(Bad(), [], [])


class TestNanToNum:
    def test_defaults(self):
        out = numeric.nan_to_num([NAN, INF, -INF, 1])
        assert out == [0.0, MAX, -MAX, 1.0]

    @pytest.mark.parametrize(
        "args, kwargs, expected",
        [
            ((NAN,), {"nan": 5}, 5.0),
            (([[INF]],), {"posinf": 9}, [[9.0]]),
            (([[-INF, NAN]],), {"neginf": -1, "nan": 2}, [[-1.0, 2.0]]),
            (([1, NAN], 3.5), {}, [1.0, 3.5]),
            (([INF, -INF], 0, 1, 2), {}, [1.0, 2.0]),
            ((-0.0,), {}, -0.0),
            (([],), {}, []),
        ],
    )
    def test_replacements(self, args, kwargs, expected):
        out = numeric.nan_to_num(*args, **kwargs)
        assert out == expected
        assert type(out) is type(expected)

    @pytest.mark.parametrize("param", ["nan", "posinf", "neginf"])
    def test_none_is_refused_with_a_note(self, param):
        with pytest.raises(TypeError) as info:
            numeric.nan_to_num([1], **{param: None})
        assert info.value.__notes__ == [f"while processing '{param}'"]

    def test_replacements_are_read_in_order_before_the_array(self):
        with pytest.raises(TypeError) as info:
            numeric.nan_to_num("x", neginf="a", posinf="b")
        assert info.value.__notes__ == ["while processing 'posinf'"]

    @settings(max_examples=100, deadline=None)
    @given(st.lists(st.lists(any_float, min_size=2, max_size=2), max_size=5), finite, finite, finite)
    def test_matches_numpy(self, rows, nan, posinf, neginf):
        expected = np.nan_to_num(np.array(rows, dtype=np.float64).reshape(len(rows), 2), nan=nan, posinf=posinf, neginf=neginf)
        got = numeric.nan_to_num(rows, nan=nan, posinf=posinf, neginf=neginf)
        np.testing.assert_array_equal(np.array(got, dtype=np.float64).reshape(len(rows), 2), expected)
