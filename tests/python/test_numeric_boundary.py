"""The nested-sequence boundary of `orvane.numeric`, observed through `array` (input then
output conversion), the one- and two-dimensional expectations and the axis check."""

from __future__ import annotations

import collections.abc
import math
import struct
import sys
from fractions import Fraction

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from orvane import numeric

TEXT = "numeric input cannot be text, bytes, or a mapping"
NOT_REAL = "numeric input must contain only real numbers and sequences"
RAGGED = "numeric input must be rectangular"
RANK = "numeric input exceeds the rank-8 limit"
TOO_MANY = "numeric input exceeds the 1000000-element limit"
ONE_DIM = "expected a one-dimensional numeric sequence"


def bits(x: float) -> bytes:
    return struct.pack(">d", x)


def nested(depth: int, leaf):
    value = leaf
    for _ in range(depth):
        value = [value]
    return value


class TestAccepted:
    @pytest.mark.parametrize(
        "value, expected",
        [
            (3, 3.0),
            (True, 1.0),
            (False, 0.0),
            (2.5, 2.5),
            ([], []),
            ([[]], [[]]),
            ([[], []], [[], []]),
            ([[1, 2], [3, 4]], [[1.0, 2.0], [3.0, 4.0]]),
            ((1, 2), [1.0, 2.0]),
            (range(3), [0.0, 1.0, 2.0]),
            ([(1, 2), [3, 4]], [[1.0, 2.0], [3.0, 4.0]]),
            ([Fraction(1, 2)], [0.5]),
            ([np.float64(1.5), np.int8(-2), np.bool_(True)], [1.5, -2.0, 1.0]),
            ([[[1], [2]], [[3], [4]]], [[[1.0], [2.0]], [[3.0], [4.0]]]),
        ],
    )
    def test_values(self, value, expected):
        result = numeric.array(value)
        assert result == expected
        assert type(result) is type(expected)

    def test_scalars_become_python_floats(self):
        for value in (3, True, np.float32(0.25), Fraction(3, 4)):
            assert type(numeric.array(value)) is float
        assert type(numeric.array([[1]])[0][0]) is float

    def test_rank_eight_is_accepted(self):
        assert numeric.array(nested(8, 1)) == nested(8, 1.0)
        assert numeric.array(nested(7, [])) == nested(7, [])  # eight levels, the last of extent 0

    def test_one_million_elements_pass(self):
        out = numeric.array([0.5] * 1_000_000)
        assert len(out) == 1_000_000 and out[-1] == 0.5
        assert numeric.array([[1.0] * 1000] * 1000)[999][999] == 1.0

    def test_non_finite_values_and_signed_zeros_pass_unchanged(self):
        negative_nan = struct.unpack(">d", bytes.fromhex("fff8000000000001"))[0]
        values = [math.nan, math.inf, -math.inf, -0.0, 0.0, negative_nan, 5e-324]
        out = numeric.array(values)
        assert [bits(x) for x in out] == [bits(x) for x in values]

    def test_objects_with_float_or_index_conversions_are_scalars(self):
        class WithFloat:
            def __float__(self):
                return 1.25

        class WithIndex:
            def __index__(self):
                return 7

        class ListWithFloat(list):
            def __float__(self):
                return 9.0

        assert numeric.array([WithFloat(), WithIndex()]) == [1.25, 7.0]
        # The float conversion comes before the sequence test.
        assert numeric.array(ListWithFloat([1, 2])) == 9.0

    def test_registered_and_custom_sequences(self):
        class Seq(collections.abc.Sequence):
            def __init__(self, items):
                self.items = items

            def __len__(self):
                return len(self.items)

            def __getitem__(self, k):
                return self.items[k]

        class Plain:
            def __len__(self):
                return 2

            def __getitem__(self, k):
                if k >= 2:
                    raise IndexError(k)
                return k * 10

        collections.abc.Sequence.register(Plain)
        assert numeric.array(Seq([Seq([1, 2]), (3, 4)])) == [[1.0, 2.0], [3.0, 4.0]]
        assert numeric.array([Plain(), Plain()]) == [[0.0, 10.0], [0.0, 10.0]]

    def test_input_objects_are_not_changed(self):
        value = [[1, 2], [3, 4]]
        out = numeric.array(value)
        out[0][0] = 99.0
        assert value == [[1, 2], [3, 4]]
        assert numeric.array(value) is not value


class TestRefused:
    @pytest.mark.parametrize(
        "value, text",
        [
            ("abc", TEXT),
            (b"ab", TEXT),
            (bytearray(b"a"), TEXT),
            ({0: 1}, TEXT),
            ([[1], "2"], TEXT),
            ([1, b"x"], TEXT),
            (collections.OrderedDict(), TEXT),
            ([None], NOT_REAL),
            ([1 + 2j], NOT_REAL),
            ([{1}], NOT_REAL),
            ([10**400], NOT_REAL),
            (None, NOT_REAL),
            (object(), NOT_REAL),
            ({1, 2}, NOT_REAL),
            ([[1, 2], [3]], RAGGED),
            ([[1, 2], 3], RAGGED),
            ([1, [2, 3]], RAGGED),
            ([[1, 2], [[3], [4]]], RAGGED),
            ([[], [1]], RAGGED),
            ([[1], []], RAGGED),
            ([[], 5], RAGGED),
            (nested(9, 1), RANK),
            (nested(9, []), RANK),
            ([0.0] * 1_000_001, TOO_MANY),
            ([[0] * 1001] * 1000, TOO_MANY),
        ],
    )
    def test_texts(self, value, text):
        with pytest.raises(ValueError) as info:
            numeric.array(value)
        assert info.value.args == (text,)
        assert not getattr(info.value, "__notes__", None)

    def test_text_check_comes_before_the_float_conversion(self):
        class FloatStr(str):
            def __float__(self):
                return 1.0

        with pytest.raises(ValueError, match="cannot be text"):
            numeric.array(FloatStr("1"))

    def test_mapping_abstract_class_is_refused(self):
        class Map(collections.abc.Mapping):
            def __getitem__(self, k):
                raise KeyError(k)

            def __iter__(self):
                return iter(())

            def __len__(self):
                return 0

        with pytest.raises(ValueError) as info:
            numeric.array([Map()])
        assert info.value.args == (TEXT,)

    def test_first_fault_in_depth_first_order_is_reported(self):
        with pytest.raises(ValueError, match="rectangular"):
            numeric.array([[1, 2], [3], "x"])
        with pytest.raises(ValueError, match="text"):
            numeric.array([[1, "x"], [3]])

    def test_element_limit_is_checked_before_inner_items_are_read(self):
        reads = []

        class Inner(collections.abc.Sequence):
            def __len__(self):
                return 1001

            def __getitem__(self, k):
                reads.append(k)
                return 0

        with pytest.raises(ValueError) as info:
            numeric.array([Inner() for _ in range(1000)])
        assert info.value.args == (TOO_MANY,)
        assert reads == []

    @pytest.mark.parametrize(
        "count, text",
        [
            (1, TOO_MANY),
            (2, TOO_MANY),  # 2 * (2**63 - 1) still fits in 64 bits
            (3, "numeric input shape overflows the element limit"),
        ],
    )
    def test_shape_overflow(self, count, text):
        class Huge(collections.abc.Sequence):
            def __len__(self):
                return sys.maxsize

            def __getitem__(self, k):
                raise AssertionError("no item is read")

        with pytest.raises(ValueError) as info:
            numeric.array([Huge() for _ in range(count)])
        assert info.value.args == (text,)

    def test_interpreter_errors_of_the_sequence_protocol_pass_unchanged(self):
        class BadLen(collections.abc.Sequence):
            def __len__(self):
                raise ZeroDivisionError("no length")

            def __getitem__(self, k):
                return 0

        class BadItem(collections.abc.Sequence):
            def __len__(self):
                return 2

            def __getitem__(self, k):
                raise KeyError("no item")

        with pytest.raises(ZeroDivisionError, match="no length"):
            numeric.array([BadLen()])
        with pytest.raises(KeyError, match="no item"):
            numeric.array(BadItem())

    def test_shrinking_list_during_the_walk_raises_index_error(self):
        data = [1.0, 2.0, 3.0]

        class Shrinker:
            def __float__(self):
                data.clear()
                return 0.0

        data.insert(0, Shrinker())
        with pytest.raises(IndexError):
            numeric.array(data)

    def test_a_failing_instance_test_goes_to_the_unraisable_hook(self, monkeypatch):
        class Weird:
            @property
            def __class__(self):
                raise RuntimeError("instance test failed")

        seen = []
        monkeypatch.setattr(sys, "unraisablehook", lambda unraisable: seen.append(unraisable.exc_type))
        with pytest.raises(ValueError) as info:
            numeric.array([Weird()])
        assert info.value.args == (NOT_REAL,)
        assert RuntimeError in seen


class TestExpectations:
    @pytest.mark.parametrize("value", [5, [[1]], [[]], nested(3, 1.0)])
    def test_one_dimensional(self, value):
        with pytest.raises(ValueError) as info:
            numeric.exp(value)
        assert info.value.args == (ONE_DIM,)

    def test_one_dimensional_accepts_empty(self):
        assert numeric.exp([]) == []

    @pytest.mark.parametrize("value", [5, [], [1, 2], nested(3, 1.0)])
    def test_two_dimensional(self, value):
        # fill_diagonal reads its input through the same conversion and then wants rank two.
        with pytest.raises(ValueError) as info:
            numeric.fill_diagonal(value, 0)
        assert info.value.args == ("fill_diagonal expects a two-dimensional input",)

    def test_two_by_zero_matrix_comes_back_as_empty_rows(self):
        assert numeric.fill_diagonal([[], []], 1) == [[], []]


class TestAxisCheck:
    @pytest.mark.parametrize(
        "value, axis, expected",
        [
            ([[1, 2], [3, 4]], -1, [3.0, 7.0]),
            ([[1, 2], [3, 4]], 1, [3.0, 7.0]),
            ([[1, 2], [3, 4]], -2, [4.0, 6.0]),
            ([[1, 2], [3, 4]], 0, [4.0, 6.0]),
        ],
    )
    def test_normalised(self, value, axis, expected):
        assert numeric.sum(value, axis=axis) == expected

    @pytest.mark.parametrize(
        "value, axis, text",
        [
            ([[1, 2]], 2, "axis 2 is out of bounds for array of dimension 2"),
            ([[1, 2]], -3, "axis -3 is out of bounds for array of dimension 2"),
            (5, 0, "axis 0 is out of bounds for array of dimension 0"),
            (5, -1, "axis -1 is out of bounds for array of dimension 0"),
            ([1], -(2**63), f"axis {-(2**63)} is out of bounds for array of dimension 1"),
            ([1], 2**63 - 1, f"axis {2**63 - 1} is out of bounds for array of dimension 1"),
        ],
    )
    def test_refused(self, value, axis, text):
        with pytest.raises(ValueError) as info:
            numeric.sum(value, axis=axis)
        assert info.value.args == (text,)


class TestOutput:
    def test_booleans_and_integers(self):
        assert numeric.isclose(1.0, 1.0) is True
        assert numeric.isclose([[1.0]], [[2.0]]) == [[False]]
        assert numeric.argmax([3, 1]) == 0 and type(numeric.argmax([3, 1])) is int

    def test_empty_extents(self):
        assert numeric.zeros([2, 0]) == [[], []]
        assert numeric.zeros([0, 2]) == []
        assert numeric.zeros([2, 3, 0]) == [[[], [], []], [[], [], []]]

    def test_empty_arrays_with_huge_leading_extents_are_bounded(self):
        # An empty array still yields one list per index before its first zero extent;
        # those lists are bounded like elements.
        assert numeric.eye(1_000_000, 0) == [[]] * 1_000_000
        with pytest.raises(ValueError) as info:
            numeric.eye(10**12, 0)
        assert info.value.args == ("numeric output exceeds the 1000000-element limit",)
        assert numeric.zeros([0, 10**12]) == []


finite = st.floats(allow_nan=False, allow_infinity=False, width=64)
any_float = st.floats(width=64)


def same_bits(a, b) -> bool:
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(same_bits(x, y) for x, y in zip(a, b))
    return type(a) is float and type(b) is float and bits(a) == bits(b)


@settings(max_examples=200, deadline=None)
@given(
    hnp.arrays(np.float64, hnp.array_shapes(min_dims=0, max_dims=4, min_side=0, max_side=4), elements=any_float),
    st.booleans(),
)
def test_round_trip_is_bit_exact(arr, as_tuples):
    value = arr.tolist()

    def tuples(v):
        return tuple(tuples(x) for x in v) if isinstance(v, list) else v

    out = numeric.array(tuples(value) if as_tuples else value)
    assert same_bits(out, value)
    # A value that went through `array` is a fixed point.
    assert same_bits(numeric.array(out), out)
