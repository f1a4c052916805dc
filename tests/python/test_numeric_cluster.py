"""k-means and cosine prototype matching of `orvane.numeric`: the seeded k-means++
initialisation and Lloyd iterations checked step for step against a plain-Python
model, the documented examples, intake limits and refusals."""

from __future__ import annotations

import math

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import numeric_rng_model as model
from orvane import numeric

NAN = math.nan
INF = math.inf


def squared_distance(x, c) -> float:
    acc = -0.0
    for a, b in zip(x, c):
        acc = acc + (a - b) * (a - b)
    return acc


def kmeans_model(data, k, max_iter=100, seed=42):
    n, d = len(data), len(data[0])
    g = model.Generator(seed)
    kk = min(k, n)
    centres = [list(data[g.below(n)])]
    nearest = [squared_distance(x, centres[0]) for x in data]
    for _ in range(1, kk):
        total = -0.0
        for v in nearest:
            total = total + v
        if total <= 0:
            chosen = g.below(n)
        else:
            assert math.isfinite(total)
            r = model.FloatRange(0.0, total).draw(g)
            chosen, running = n - 1, 0.0
            for i, v in enumerate(nearest):
                running = running + v
                if running >= r:
                    chosen = i
                    break
        centres.append(list(data[chosen]))
        for i, x in enumerate(data):
            dist = squared_distance(x, centres[-1])
            if dist < nearest[i]:
                nearest[i] = dist
    labels = [None] * n
    for _ in range(max(max_iter, 1)):
        changed = False
        for i, x in enumerate(data):
            best, label = INF, 0
            for c, centre in enumerate(centres):
                dist = squared_distance(x, centre)
                if dist < best:
                    best, label = dist, c
            if label != labels[i]:
                labels[i], changed = label, True
        sums = [[0.0] * d for _ in range(kk)]
        counts = [0] * kk
        for i, x in enumerate(data):
            counts[labels[i]] += 1
            sums[labels[i]] = [s + v for s, v in zip(sums[labels[i]], x)]
        reseeded = False
        for c in range(kk):
            if counts[c]:
                w = 1.0 / counts[c]
                centres[c] = [s * w for s in sums[c]]
            else:
                far, far_row = -INF, 0
                for i, x in enumerate(data):
                    near = INF
                    for centre in centres:
                        dist = squared_distance(x, centre)
                        if dist < near:
                            near = dist
                    if near > far:
                        far, far_row = near, i
                centres[c] = list(data[far_row])
                reseeded = True
        if not changed and not reseeded:
            break
    return labels, centres


# ---- k-means ----------------------------------------------------------------------------


@settings(max_examples=60, deadline=None)
@given(st.tuples(st.integers(1, 25), st.integers(1, 3)).flatmap(
           lambda s: hnp.arrays(np.float64, s, elements=st.integers(-6, 6).map(float))),
       st.integers(1, 6), st.integers(0, 6), st.integers(0, (1 << 64) - 1))
def test_kmeans_matches_the_model(data, k, max_iter, seed):
    rows = data.tolist()
    labels, centres = numeric.kmeans(rows, k, max_iter, seed)
    expected_labels, expected_centres = kmeans_model(rows, k, max_iter, seed)
    assert labels == expected_labels
    assert centres == expected_centres
    assert all(type(v) is int and 0 <= v < min(k, len(rows)) for v in labels)


def test_identical_rows_keep_reseeding_the_empty_cluster():
    assert numeric.kmeans([[0.0], [0.0], [0.0]], 2) == ([0, 0, 0], [[0.0], [0.0]])


def test_more_clusters_than_rows():
    labels, centres = numeric.kmeans([[0, 0], [5, 5], [9, 1]], 5)
    assert len(centres) == 3 and sorted(labels) == [0, 1, 2]


def test_single_cluster_is_the_mean_by_reciprocal():
    labels, centres = numeric.kmeans([[1, 2], [2, 4], [2, 7]], 1)
    assert labels == [0, 0, 0]
    assert centres == [[5.0 * (1.0 / 3.0), 13.0 * (1.0 / 3.0)]]


def test_defaults_and_determinism():
    data = [[0.0, 0.1], [0.2, 0.0], [5.0, 5.1], [5.2, 4.9], [9.0, 0.0], [9.1, 0.3]]
    assert numeric.kmeans(data, 3) == numeric.kmeans(data, 3, seed=42) == numeric.kmeans(data, 3, 100, 42)
    labels, _ = numeric.kmeans(data, 3)
    assert labels[0] == labels[1] and labels[2] == labels[3] and labels[4] == labels[5]
    assert len(set(labels)) == 3
    assert numeric.kmeans(data, 2, max_iter=0) == kmeans_model(data, 2, 0, 42)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: numeric.kmeans([[]], 1), "kmeans: empty data matrix"),
        (lambda: numeric.kmeans([[], []], 0), "kmeans: empty data matrix"),
        (lambda: numeric.kmeans([], 1), "expected a two-dimensional numeric sequence"),
        (lambda: numeric.kmeans([[1.0]], 0), "kmeans: k must be >= 1"),
        (lambda: numeric.kmeans([[1.0]], 1, max_iter=10001), "max_iter exceeds the 10000-iteration limit"),
        (lambda: numeric.kmeans("not data", 2_000_000), "k exceeds the 1000000-element limit"),
        (lambda: numeric.kmeans("not data", 1, 10_001), "max_iter exceeds the 10000-iteration limit"),
    ],
)
def test_kmeans_refusals(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert info.value.args == (message,)


@pytest.mark.parametrize(
    "call, exc, param",
    [
        (lambda: numeric.kmeans([[1.0]], 1.0), TypeError, "k"),
        (lambda: numeric.kmeans([[1.0]], -1), OverflowError, "k"),
        (lambda: numeric.kmeans([[1.0]], 1, None), TypeError, "max_iter"),
        (lambda: numeric.kmeans([[1.0]], 1, seed=-1), OverflowError, "seed"),
    ],
)
def test_kmeans_argument_errors(call, exc, param):
    with pytest.raises(exc) as info:
        call()
    assert info.value.__notes__ == [f"while processing '{param}'"]


def test_kmeans_with_non_finite_data():
    with pytest.raises(ValueError) as info:
        numeric.kmeans([[NAN], [1.0]], 2)
    assert info.value.args == ("kmeans: squared distances are not finite",)
    labels, centres = numeric.kmeans([[NAN, 1.0], [2.0, 3.0]], 1)
    assert labels == [0, 0] and math.isnan(centres[0][0]) and centres[0][1] == 2.0


# ---- cosine prototypes -------------------------------------------------------------------


@pytest.mark.parametrize(
    "query, prototypes, expected",
    [
        ([1, 0], [[1, 0], [0, 1]], (0, 1.0)),
        ([1, 0], [[0, 0, 0], [2, 0]], (1, 1.0)),
        ([1, 0], [[-1, 0]], None),
        ([1, 0], [[0, 1]], None),
        ([0, 0], [[1, 0]], None),
        ([1, 0], [], None),
        ([1, 0], [[1, 0], [1, 0]], (0, 1.0)),
        ([1, 2], [[3, 1]], (0, 5.0 / (math.sqrt(5.0) * math.sqrt(10.0)))),
        ([1, 0], ([0.0], (3, 4), range(1, 3)), (1, 0.6)),
        ([1, 0], [[NAN, 0], [1, 1]], (1, 1.0 / (math.sqrt(1.0) * math.sqrt(2.0)))),
        ([], [[]], None),
    ],
)
def test_best_cosine_prototype_examples(query, prototypes, expected):
    got = numeric.best_cosine_prototype(query, prototypes)
    assert got == expected
    if got is not None:
        assert type(got) is tuple and type(got[0]) is int and type(got[1]) is float


@pytest.mark.parametrize(
    "query, prototypes, exc, message",
    [
        ([1, 0], [[1, 0, 0]], ValueError, "dot: shape mismatch"),
        ([1e-300, 0], [[1, 0, 0]], ValueError, "dot: shape mismatch"),
        ([1, 0], "ab", ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], b"ab", ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], bytearray(b"ab"), ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], {0: [1, 0]}, ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], 5, ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], {1, 2}, ValueError, "prototypes must be a sequence of vectors"),
        ([1, 0], [[1, 0], "ab"], ValueError, "numeric input cannot be text, bytes, or a mapping"),
        ([1, 0], [[[1, 0]]], ValueError, "expected a one-dimensional numeric sequence"),
        ([[1, 0]], [[1, 0]], ValueError, "expected a one-dimensional numeric sequence"),
    ],
)
def test_best_cosine_prototype_refusals(query, prototypes, exc, message):
    with pytest.raises(exc) as info:
        numeric.best_cosine_prototype(query, prototypes)
    assert info.value.args == (message,)


def test_entry_without_a_length_is_the_interpreters_type_error():
    with pytest.raises(TypeError, match="has no len"):
        numeric.best_cosine_prototype([1, 0], [5])


def test_all_zero_query_still_reads_the_prototypes():
    with pytest.raises(TypeError):
        numeric.best_cosine_prototype([0, 0], [[1, 0], 7])


def test_element_budget_is_checked_before_conversion():
    class Huge:
        """Claims a length over the budget; converting it would fail differently."""

        def __len__(self):
            return 2_000_000

        def __getitem__(self, i):
            raise AssertionError("must not be read")

    with pytest.raises(ValueError, match="^prototypes exceed the element limit$"):
        numeric.best_cosine_prototype([1.0], [Huge()])
    query = [1.0] + [0.0] * 999_998
    with pytest.raises(ValueError, match="^prototypes exceed the element limit$"):
        numeric.best_cosine_prototype(query, [[1.0], [1.0]])


def test_prototype_count_limit():
    class Many:
        def __len__(self):
            return 1_000_001

        def __getitem__(self, i):
            raise AssertionError("must not be read")

    import collections.abc

    collections.abc.Sequence.register(Many)
    with pytest.raises(ValueError, match="^prototype count exceeds the element limit$"):
        numeric.best_cosine_prototype([1.0], Many())


coordinates = st.floats(-10, 10).filter(lambda v: v == 0 or abs(v) > 1e-6)


@settings(max_examples=150, deadline=None)
@given(st.integers(1, 6).flatmap(lambda m: st.tuples(
    st.lists(coordinates, min_size=m, max_size=m),
    st.lists(st.lists(coordinates, min_size=m, max_size=m), max_size=8))))
def test_best_cosine_prototype_is_the_first_greatest_positive_similarity(case):
    query, prototypes = case
    got = numeric.best_cosine_prototype(query, prototypes)
    q = np.array(query)
    scores = []
    for p in prototypes:
        p = np.array(p)
        scores.append(float(q @ p / (np.linalg.norm(q) * np.linalg.norm(p))) if p.any() and q.any() else -INF)
    positive = [s for s in scores if s > 1e-12]
    if not positive:
        assert got is None or got[1] <= 1e-12
        return
    assert got is not None
    assert got[1] == pytest.approx(max(scores), rel=1e-12)
    assert scores[got[0]] == pytest.approx(max(scores), rel=1e-12)
