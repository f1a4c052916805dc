"""Seeded sampling of `orvane.numeric`: normal, uniform, integers, choice_indices and
permutation_indices — draw for draw against a plain-Python model of the generator
(numeric_rng_model), the documented examples, the order of checks and the limits."""

from __future__ import annotations

import math
import statistics

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import numeric_rng_model as model
from orvane import numeric

NAN = math.nan
INF = math.inf
I64_MIN, I64_MAX = -(1 << 63), (1 << 63) - 1
seeds = st.integers(0, (1 << 64) - 1)


# ---- the streams ---------------------------------------------------------------------------


@settings(max_examples=40, deadline=None)
@given(seeds, st.integers(0, 70))
def test_normal_matches_the_model(seed, size):
    assert numeric.normal(1.5, 2.0, size, seed) == model.normal(1.5, 2.0, size, seed)


@settings(max_examples=40, deadline=None)
@given(seeds, st.integers(0, 70), st.sampled_from([(0.0, 1.0), (-3.5, 2.25), (1e10, 1e10 + 1), (-1e300, 1e300),
                                                   (1.0, 1.0000000000000002), (-5e-324, 5e-324)]))
def test_uniform_matches_the_model(seed, size, bounds):
    low, high = bounds
    got = numeric.uniform(low, high, size, seed)
    assert got == model.uniform(low, high, size, seed)
    assert all(low <= v < high for v in got)


@settings(max_examples=40, deadline=None)
@given(seeds, st.integers(0, 70), st.sampled_from([(0, 10), (-5, 5), (0, 1), (I64_MIN, I64_MAX), (7, 1 << 40),
                                                   (-(1 << 62), 1 << 62), (0, 3)]))
def test_integers_match_the_model(seed, size, bounds):
    low, high = bounds
    got = numeric.integers(low, high, size, seed)
    assert got == model.integers(low, high, size, seed)
    assert all(low <= v < high for v in got)


@settings(max_examples=40, deadline=None)
@given(seeds, st.integers(1, 300), st.data())
def test_choice_without_replacement_matches_the_model(seed, population, data):
    size = data.draw(st.integers(0, population))
    got = numeric.choice_indices(population, size, replace=False, seed=seed)
    assert got == model.choice_indices(population, size, replace=False, seed=seed)
    assert len(set(got)) == size and all(0 <= v < population for v in got)


@settings(max_examples=40, deadline=None)
@given(seeds, st.lists(st.sampled_from([0.0, 0.5, 1.0, 2.0, 3.75, 1e-3]), min_size=1, max_size=12), st.booleans(),
       st.data())
def test_weighted_choice_matches_the_model(seed, weights, replace, data):
    if not any(w > 0 for w in weights):
        weights = weights + [1.0]
    population = len(weights)
    positive = sum(1 for w in weights if w > 0)
    size = data.draw(st.integers(0, 20 if replace else positive))
    got = numeric.choice_indices(population, size, replace, weights, seed)
    assert got == model.choice_indices(population, size, replace, weights, seed)
    assert all(weights[i] > 0 for i in got)


@settings(max_examples=30, deadline=None)
@given(seeds, st.integers(0, 200))
def test_permutations_match_the_model(seed, population):
    got = numeric.permutation_indices(population, seed)
    assert got == model.permutation_indices(population, seed)
    assert sorted(got) == list(range(population))


@pytest.mark.parametrize("length, amount", [(600_000, 20), (600_000, 200), (600_000, 20_000), (1_000_000, 1_000),
                                            (100_000, 300), (44_010, 163), (44_009, 163), (5_000, 80)])
def test_index_sampling_methods_match_the_model(length, amount):
    got = numeric.choice_indices(length, amount, replace=False, seed=length + amount)
    assert got == model.choice_indices(length, amount, replace=False, seed=length + amount)


def test_the_model_reproduces_the_ziggurat_anchor_values():
    assert model.ZIG_X[:4] == [3.91075795953709, 3.654152885361009, 3.4492782985609645, 3.320244733839166]
    assert model.ZIG_X[-3:] == [0.2861745917472605, 0.2152418959132738, 0.0]


# ---- documented properties -----------------------------------------------------------------


def test_weighted_ties_follow_the_heap():
    # Weights 0.001 against a largest weight of 2 give keys e^2000, which underflow
    # to 0: the tie is settled by the heap's sifting, not by position.
    weights = [0.5, 0.5, 0.001, 0.5, 2.0, 0.001]
    assert numeric.choice_indices(6, 6, False, weights, 1) == model.choice_indices(6, 6, False, weights, 1)
    heap = model.KeyHeap()
    for q, key in enumerate([0.5, 0.0, 0.9, 0.0, 0.0]):
        heap.push(key, q)
    assert [heap.pop() for _ in range(5)] == [2, 0, 4, 1, 3]


@pytest.mark.parametrize("seed", [0, 1, 42, 12345, (1 << 64) - 1])
def test_integers_and_choice_share_draw_below(seed):
    first = numeric.integers(0, 10, 5, seed)
    assert numeric.choice_indices(10, 5, seed=seed) == first
    assert numeric.choice_indices(10, 4, seed=seed) == first[:4]


def test_same_seed_same_list_and_seeds_differ():
    for call in (lambda s: numeric.normal(0.0, 1.0, 20, s), lambda s: numeric.uniform(0.0, 1.0, 20, s),
                 lambda s: numeric.integers(0, 1 << 40, 20, s), lambda s: numeric.permutation_indices(50, s),
                 lambda s: numeric.choice_indices(1000, 20, replace=False, seed=s)):
        assert call(0) == call(0)
        assert call(1) != call(0)


def test_defaults():
    assert numeric.choice_indices(10, 3) == numeric.choice_indices(10, 3, True, None, 0)
    assert numeric.permutation_indices(9) == numeric.permutation_indices(9, 0)
    assert numeric.choice_indices(10, 3, weights=None) == numeric.choice_indices(10, 3)


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: numeric.normal(0.0, 0.0, 3, 5), [0.0, 0.0, 0.0]),
        (lambda: numeric.normal(2.5, -0.0, 2, 5), [2.5, 2.5]),
        (lambda: numeric.choice_indices(0, 0), []),
        (lambda: numeric.choice_indices(3, 2, weights=[0, 0, 1]), [2, 2]),
        (lambda: numeric.choice_indices(3, 1, replace=False, weights=[0, 0, 1]), [2]),
        (lambda: numeric.choice_indices(2, 1, weights=[1, -0.0]), [0]),
        (lambda: numeric.choice_indices(1, 3, weights=[2.5]), [0, 0, 0]),
        (lambda: numeric.choice_indices(3, 0, replace=False, weights=[1, 2, 3]), []),
        (lambda: numeric.permutation_indices(0), []),
        (lambda: numeric.permutation_indices(1), [0]),
        (lambda: numeric.normal(0.0, 1.0, 0, 0), []),
        (lambda: numeric.uniform(0.0, 1.0, 0, 0), []),
        (lambda: numeric.integers(0, 1, 0, 0), []),
        (lambda: numeric.integers(-3, -2, 4, 9), [-3, -3, -3, -3]),
    ],
)
def test_documented_results(call, expected):
    assert call() == expected


def test_choice_with_replacement_may_exceed_the_population():
    got = numeric.choice_indices(3, 5)
    assert len(got) == 5 and all(0 <= v < 3 for v in got)


def test_integers_over_the_whole_range():
    got = numeric.integers(I64_MIN, I64_MAX, 2000, 0)
    assert I64_MAX not in got
    assert min(got) < 0 < max(got)
    assert all(type(v) is int for v in got)


def test_samples_are_plausible():
    z = numeric.normal(3.0, 2.0, 20000, 11)
    assert statistics.fmean(z) == pytest.approx(3.0, abs=0.05)
    assert statistics.pstdev(z) == pytest.approx(2.0, abs=0.05)
    u = numeric.uniform(-1.0, 3.0, 20000, 12)
    assert statistics.fmean(u) == pytest.approx(1.0, abs=0.05)
    counts = np.bincount(numeric.choice_indices(4, 40000, weights=[1, 0, 2, 1], seed=13), minlength=4)
    assert counts[1] == 0
    np.testing.assert_allclose(counts / 40000, [0.25, 0.0, 0.5, 0.25], atol=0.02)


# ---- refusals and their order -------------------------------------------------------------------


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: numeric.normal(INF, 1.0, 2_000_000, 0), "output size exceeds the 1000000-element limit"),
        (lambda: numeric.normal(0.0, -1.0, 0, 5), "normal requires finite loc and non-negative finite scale"),
        (lambda: numeric.normal(NAN, 1.0, 1, 5), "normal requires finite loc and non-negative finite scale"),
        (lambda: numeric.normal(0.0, INF, 1, 5), "normal requires finite loc and non-negative finite scale"),
        (lambda: numeric.uniform(1.0, 1.0, 1, 0), "uniform requires finite low < high"),
        (lambda: numeric.uniform(0.0, NAN, 1, 0), "uniform requires finite low < high"),
        (lambda: numeric.uniform(-INF, 0.0, 1, 0), "uniform requires finite low < high"),
        (lambda: numeric.uniform(0.0, 1.0, 1_000_001, 0), "output size exceeds the 1000000-element limit"),
        (lambda: numeric.integers(5, 5, 1, 0), "integers requires low < high"),
        (lambda: numeric.integers(6, 5, 0, 0), "integers requires low < high"),
        (lambda: numeric.integers(0, 10, 1_000_001, 0), "output size exceeds the 1000000-element limit"),
        (lambda: numeric.choice_indices(1_000_001, 0), "population size exceeds the 1000000-element limit"),
        (lambda: numeric.choice_indices(1_000_001, 2_000_000, weights="x"), "population size exceeds the 1000000-element limit"),
        (lambda: numeric.choice_indices(10, 1_000_001, weights="x"), "output size exceeds the 1000000-element limit"),
        (lambda: numeric.choice_indices(0, 0, weights=[]), "choice cannot sample an empty population"),
        (lambda: numeric.choice_indices(0, 1), "choice cannot sample an empty population"),
        (lambda: numeric.choice_indices(3, 5, replace=False), "cannot take a larger sample than population without replacement"),
        (lambda: numeric.choice_indices(3, 2, replace=False, weights=[0, 0, 1]),
         "cannot take a sample larger than the number of positive weights without replacement"),
        (lambda: numeric.choice_indices(2, 1, weights=[1, -1]), "choice weights must be finite and non-negative"),
        (lambda: numeric.choice_indices(2, 1, weights=[1, INF]), "choice weights must be finite and non-negative"),
        (lambda: numeric.choice_indices(2, 1, weights=[1, NAN]), "choice weights must be finite and non-negative"),
        (lambda: numeric.choice_indices(2, 1, weights=[0, 0]), "choice weights must contain a positive value"),
        (lambda: numeric.choice_indices(2, 1, weights=[1, 1, 1]), "choice weights must match the population size"),
        (lambda: numeric.choice_indices(2, 1, weights=[[1, 1]]), "expected a one-dimensional numeric sequence"),
        (lambda: numeric.choice_indices(2, 1, weights="ab"), "numeric input cannot be text, bytes, or a mapping"),
        (lambda: numeric.permutation_indices(1_000_001), "population size exceeds the 1000000-element limit"),
    ],
)
def test_value_errors(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert type(info.value) is ValueError
    assert info.value.args == (message,)


@pytest.mark.parametrize("low, high", [(-1e308, 1e308), (-1.7976931348623157e308, 1e300), (-1e300, 1.7976931348623157e308)])
def test_uniform_range_overflow_is_refused(low, high):
    with pytest.raises(ValueError) as info:
        numeric.uniform(low, high, 1, 0)
    assert info.value.args == ("uniform requires a finite range high - low",)


@pytest.mark.parametrize(
    "call, exc, param",
    [
        (lambda: numeric.normal(0.0, 1.0, -1, 0), OverflowError, "size"),
        (lambda: numeric.normal(0.0, 1.0, 1, -1), OverflowError, "seed"),
        (lambda: numeric.normal(0.0, 1.0, 1.0, 0), TypeError, "size"),
        (lambda: numeric.normal("0", 1.0, 1, 0), TypeError, "loc"),
        (lambda: numeric.uniform(0.0, None, 1, 0), TypeError, "high"),
        (lambda: numeric.integers(0.0, 1, 1, 0), TypeError, "low"),
        (lambda: numeric.integers(0, 1 << 63, 1, 0), OverflowError, "high"),
        (lambda: numeric.integers(0, 1, 1, 1 << 64), OverflowError, "seed"),
        (lambda: numeric.choice_indices(3, 1, replace=1), TypeError, "replace"),
        (lambda: numeric.choice_indices(3, 1, replace=None), TypeError, "replace"),
        (lambda: numeric.choice_indices(3, 1, seed=None), TypeError, "seed"),
        (lambda: numeric.choice_indices(-3, 1), OverflowError, "population"),
        (lambda: numeric.permutation_indices(3, seed="0"), TypeError, "seed"),
    ],
)
def test_argument_conversion_errors(call, exc, param):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    assert info.value.__notes__ == [f"while processing '{param}'"]


def test_replace_refusal_text():
    with pytest.raises(TypeError) as info:
        numeric.choice_indices(3, 1, replace=1)
    assert str(info.value) == "'int' object is not an instance of 'bool'"


def test_integers_converts_all_arguments_before_checking():
    with pytest.raises(TypeError):
        numeric.integers(5, 5, 1, "seed")
    with pytest.raises(OverflowError):
        numeric.normal(INF, 1.0, -1, 0)


def test_binding():
    with pytest.raises(TypeError, match=r"^normal\(\) missing 2 required positional arguments: 'size' and 'seed'$"):
        numeric.normal(0.0, 1.0)
    with pytest.raises(TypeError, match=r"^choice_indices\(\) takes from 2 to 5 positional arguments but 6 were given$"):
        numeric.choice_indices(1, 1, True, None, 0, 0)
    with pytest.raises(TypeError, match=r"^permutation_indices\(\) got an unexpected keyword argument 'size'$"):
        numeric.permutation_indices(3, size=2)
    assert numeric.integers(size=3, seed=1, high=5, low=0) == numeric.integers(0, 5, 3, 1)
