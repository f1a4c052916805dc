"""Decompositions, eigenproblems and norms of `orvane.numeric`: qr, svd, svdvals, pinv,
eigh, eigsh, norm and norm_ord — documented examples, sign and order conventions, basis
completion, refusals and aborts, and agreement with NumPy."""

from __future__ import annotations

import math

import numpy as np
import pytest
from hypothesis import assume, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from numeric_reference import blocked_dot
from orvane import numeric

NAN = math.nan
INF = math.inf
LinAlgError = numeric.LinAlgError


def elements(limit=100.0):
    return st.floats(-limit, limit, allow_nan=False, allow_infinity=False, allow_subnormal=False)


def matrices(max_rows=6, max_cols=6):
    shapes = st.tuples(st.integers(1, max_rows), st.integers(1, max_cols))
    return shapes.flatmap(lambda s: hnp.arrays(np.float64, s, elements=elements()))


def symmetric_matrices(max_n=6):
    return st.integers(1, max_n).flatmap(
        lambda n: hnp.arrays(np.float64, (n, n), elements=elements())).map(lambda a: np.tril(a) + np.tril(a, -1).T)


def linalg_message(call) -> str:
    with pytest.raises(LinAlgError) as info:
        call()
    assert isinstance(info.value, Exception)
    assert len(info.value.args) == 1
    return info.value.args[0]


# ---- QR -----------------------------------------------------------------------------------


@pytest.mark.parametrize("magnitude", [1e-300, 1e-200, 1e-160, 1e150, 1e200, 1e300])
def test_qr_of_tiny_and_huge_matrices(magnitude):
    a = np.array([[1.0, 2.0], [1.0, -1.0], [3.0, 0.5]]) * magnitude
    q, r = (np.array(x) for x in numeric.qr(a.tolist()))
    np.testing.assert_allclose(q @ r, a, rtol=1e-14, atol=0)
    np.testing.assert_allclose(q.T @ q, np.eye(2), atol=1e-15)
    unit_q, unit_r = (np.array(x) for x in numeric.qr((a / magnitude).tolist()))
    np.testing.assert_allclose(q, unit_q, rtol=0, atol=1e-15)


def within_two_ulps(got: float, expected: float) -> bool:
    return abs(got - expected) <= 2 * math.ulp(expected)


def test_qr_documented_examples():
    # Householder reflections cannot give q = [[0.6], [0.8]] to the last bit
    # (0.6 and 0.8 are not exact binary fractions): each entry agrees within two
    # units in the last place, and r = [[5.0]] exactly.
    q, r = numeric.qr([[3], [4]])
    assert within_two_ulps(q[0][0], 0.6) and within_two_ulps(q[1][0], 0.8)
    assert r == [[5.0]]
    q, r = numeric.qr([[-3, 1], [4, 2]])
    assert r[0][0] > 0 and r[1][1] >= 0 and r[1][0] == 0.0
    assert numeric.qr([[]]) == ([[]], [])
    q, r = numeric.qr([[], []])
    assert q == [[], []] and r == []


@settings(max_examples=200, deadline=None)
@given(matrices())
def test_qr_reconstructs_with_non_negative_diagonal(a):
    q, r = (np.array(x) for x in numeric.qr(a.tolist()))
    m, n = a.shape
    k = min(m, n)
    assert q.shape == (m, k) and r.shape == (k, n)
    assert np.all(np.tril(r, -1) == 0.0)
    assert np.all(np.diag(r) >= 0.0) and not np.any(np.signbit(np.diag(r)))
    scale = max(1.0, float(np.abs(a).max()))
    np.testing.assert_allclose(q @ r, a, atol=1e-12 * scale)
    np.testing.assert_allclose(q.T @ q, np.eye(k), atol=1e-12)
    # Full column rank: the unique factorisation with a positive diagonal.
    if np.linalg.matrix_rank(a) == n and n <= m and np.linalg.cond(a) < 1e6:
        nq, nr = np.linalg.qr(a)
        signs = np.sign(np.diag(nr))
        np.testing.assert_allclose(r, nr * signs[:, None], atol=1e-9 * scale)
        np.testing.assert_allclose(q, nq * signs[None, :], atol=1e-9)


# ---- SVD ----------------------------------------------------------------------------------


def test_svd_documented_examples():
    assert numeric.svdvals([[3, 0], [0, -4]]) == pytest.approx([4.0, 3.0], abs=1e-15)
    u, s, vt = numeric.svd([[1], [2], [2]])
    assert np.array(u).shape == (3, 3) and len(s) == 1 and np.array(vt).shape == (1, 1)
    u, s, vt = numeric.svd([[1, 2, 2]])
    assert np.array(u).shape == (1, 1) and np.array(vt).shape == (3, 3)


def test_svd_completion_drops_the_first_unit_vector():
    u, s, vt = numeric.svd([[1], [0], [0]])
    assert s == [1.0]
    assert [abs(x) for x in (u[0][0], u[1][0], u[2][0])] == [1.0, 0.0, 0.0]
    assert [row[1] for row in u] == [0.0, 1.0, 0.0]
    assert [row[2] for row in u] == [0.0, 0.0, 1.0]
    assert vt in ([[1.0]], [[-1.0]])


def completion(cols, r, passes=1):
    """The basis completion: unit vectors in row order, orthogonalised against every
    column so far (modified Gram-Schmidt) and kept above 2^-46."""
    cols = [list(c) for c in cols]
    for i in range(r):
        if len(cols) >= r:
            break
        v = [1.0 if t == i else 0.0 for t in range(r)]
        for _ in range(passes):
            for q in cols:
                d = blocked_dot(q, v)
                v = [v[t] - q[t] * d for t in range(r)]
        length = math.sqrt(blocked_dot(v, v))
        if length > 2.0**-46:
            cols.append([x / length for x in v])
    return cols


def orthonormal(cols, r) -> bool:
    tolerance = max(4.0 * r * 2.0**-52, 2.0**-44)
    return len(cols) == r and all(
        abs(blocked_dot(cols[i], cols[j]) - (1.0 if i == j else 0.0)) <= tolerance
        for i in range(r) for j in range(i + 1))


def expected_completion(cols, r):
    """One pass when that gives an orthonormal basis, otherwise two passes."""
    once = completion(cols, r)
    return once if orthonormal(once, r) else completion(cols, r, passes=2)


def test_completion_stays_orthonormal_when_one_pass_would_not():
    # e_0 is nearly the first singular vector: one pass leaves e_4 a remainder of
    # rounding noise above the cut-off, which is not orthogonal to the others.
    a = np.array([[1000.0, 1, 1, 1, 1, 0]])
    once = completion([(a[0] / np.linalg.norm(a[0])).tolist()], 6)
    assert not orthonormal(once, 6)
    u, s, vt = numeric.svd(a.tolist())
    vt = np.array(vt)
    np.testing.assert_allclose(vt @ vt.T, np.eye(6), atol=1e-14)
    assert np.array_equal(vt, np.array(completion(vt[:1].tolist(), 6, passes=2)))
    u, s, vt = numeric.svd(a.T.tolist())
    np.testing.assert_allclose(np.array(u).T @ np.array(u), np.eye(6), atol=1e-14)


@settings(max_examples=150, deadline=None)
@given(matrices())
def test_svd_reconstructs_and_completes_bases(a):
    u, s, vt = numeric.svd(a.tolist())
    u, s, vt = np.array(u), np.array(s), np.array(vt)
    m, n = a.shape
    k = min(m, n)
    assert u.shape == (m, m) and s.shape == (k,) and vt.shape == (n, n)
    assert np.all(s >= 0.0) and np.all(np.diff(s) <= 0.0)
    scale = max(1.0, float(np.abs(a).max()))
    np.testing.assert_allclose((u[:, :k] * s) @ vt[:k, :], a, atol=1e-11 * scale)
    np.testing.assert_allclose(u.T @ u, np.eye(m), atol=1e-11)
    np.testing.assert_allclose(vt @ vt.T, np.eye(n), atol=1e-11)
    np.testing.assert_allclose(s, np.linalg.svd(a, compute_uv=False), atol=1e-11 * scale)
    assert numeric.svdvals(a.tolist()) == pytest.approx(s.tolist(), abs=1e-11 * scale)
    # The extra columns are exactly the completion of the thin factors.
    assert np.array_equal(u, np.array(expected_completion(u[:, :k].T.tolist(), m)).T)
    assert np.array_equal(vt, np.array(expected_completion(vt[:k, :].tolist(), n)))


@pytest.mark.parametrize("call", [numeric.svd, numeric.svdvals, numeric.pinv])
@pytest.mark.parametrize("empty", [[[]], [[], [], []]])
def test_svd_of_a_matrix_without_columns_is_refused(call, empty):
    assert linalg_message(lambda: call(empty)) == "Cannot compute the SVD of an empty matrix."


@pytest.mark.parametrize("call", [numeric.svd, numeric.svdvals, numeric.pinv, lambda a: numeric.lstsq(a, [1, 1])])
@pytest.mark.parametrize("bad", [[[NAN, 0], [0, 1]], [[1, INF], [0, 1]], [[-INF, 1], [2, 3]]])
def test_svd_of_non_finite_input_with_several_values_is_refused(call, bad):
    assert linalg_message(lambda: call(bad)) == "Singular value was NaN"


def test_svd_of_non_finite_input_with_one_value_is_nan():
    assert math.isnan(numeric.svdvals([[NAN], [1]])[0])
    u, s, vt = numeric.svd([[1, INF]])
    assert math.isnan(s[0]) and all(math.isnan(x) for row in u + vt for x in row)
    assert all(math.isnan(x) for row in numeric.pinv([[NAN, 1]]) for x in row)


def test_svd_square_factors_are_bounded():
    with pytest.raises(ValueError, match="^svd exceeds the 1000000-element limit$"):
        numeric.svd([[1.0]] * 1001)
    with pytest.raises(ValueError, match="^svd exceeds the 1000000-element limit$"):
        numeric.svd([[1.0] * 1001])
    assert len(numeric.svdvals([[1.0]] * 1001)) == 1
    assert np.array(numeric.pinv([[1.0]] * 1001)).shape == (1, 1001)


# ---- pseudo-inverse -----------------------------------------------------------------------


def test_pinv_documented_examples():
    p = numeric.pinv([[2, 0], [0, 0]])
    assert p[0][0] == pytest.approx(0.5, abs=1e-16)
    assert p[0][1] == 0.0 and p[1][0] == 0.0 and p[1][1] == 0.0
    assert np.array(numeric.pinv([[1, 2, 3], [4, 5, 6]])).shape == (3, 2)
    assert numeric.pinv([[0, 0], [0, 0]]) == [[0.0, 0.0], [0.0, 0.0]]


@settings(max_examples=150, deadline=None)
@given(matrices())
def test_pinv_agrees_with_numpy(a):
    cond = np.linalg.cond(a)
    assume(cond < 1e8)
    got = np.array(numeric.pinv(a.tolist()))
    assert got.shape == (a.shape[1], a.shape[0])
    expected = np.linalg.pinv(a)
    # Two pseudo-inverses differ by up to about cond * eps times the largest entry.
    relative = max(1e-9, 16 * cond * np.finfo(float).eps)
    np.testing.assert_allclose(got, expected, rtol=1e-6, atol=relative * max(1.0, float(np.abs(expected).max())))


# ---- symmetric eigenproblems ------------------------------------------------------------------


def test_eigh_documented_examples():
    w, v = numeric.eigh([[2, 1], [1, 2]])
    assert w == pytest.approx([1.0, 3.0], abs=1e-15)
    v = np.array(v)
    np.testing.assert_allclose(np.abs(v), np.full((2, 2), math.sqrt(0.5)), atol=1e-15)
    np.testing.assert_allclose(v[:, 0][0], -v[:, 0][1], atol=1e-15)  # (1, -1) for 1.0
    np.testing.assert_allclose(v[:, 1][0], v[:, 1][1], atol=1e-15)  # (1, 1) for 3.0
    assert numeric.eigh([[5]]) == ([5.0], [[1.0]])
    assert numeric.eigh([[1, 100], [0, 1]])[0] == pytest.approx([1.0, 1.0], abs=1e-15)
    with pytest.raises(LinAlgError, match=r"^eigh: matrix must be square$"):
        numeric.eigh([[1, 2, 3]])


@settings(max_examples=200, deadline=None)
@given(symmetric_matrices())
def test_eigh_agrees_with_numpy_up_to_sign(a):
    w, v = numeric.eigh(a.tolist())
    w, v = np.array(w), np.array(v)
    nw, nv = np.linalg.eigh(a)
    scale = max(1.0, float(np.abs(a).max()))
    assert np.all(np.diff(w) >= 0.0)
    np.testing.assert_allclose(w, nw, atol=1e-12 * scale)
    np.testing.assert_allclose(np.linalg.norm(v, axis=0), 1.0, atol=1e-12)
    np.testing.assert_allclose(a @ v, v * w, atol=1e-11 * scale)
    # Eigenvectors of well separated eigenvalues match NumPy's up to sign.
    gaps = np.diff(nw)
    for j in range(len(nw)):
        left = gaps[j - 1] if j > 0 else INF
        right = gaps[j] if j < len(gaps) else INF
        if min(left, right) > 1e-3 * scale:
            sign = 1.0 if np.dot(v[:, j], nv[:, j]) >= 0 else -1.0
            np.testing.assert_allclose(v[:, j], sign * nv[:, j], atol=1e-8)


def test_eigh_reads_only_the_lower_triangle_but_scales_by_every_entry():
    lower = [[4.0, 0.0], [1.0, 2.0]]
    assert numeric.eigh([[4.0, -77.0], [1.0, 2.0]])[0] == pytest.approx(numeric.eigh(lower)[0], rel=1e-15)
    w, _ = numeric.eigh([[3.0, INF], [0.0, 7.0]])
    assert all(math.isnan(x) for x in w)


def test_eigsh_documented_examples():
    d = [[2, 0, 0], [0, -1, 0], [0, 0, 0.5]]
    assert numeric.eigsh(d, 2)[0] == [-1.0, 0.5]
    assert numeric.eigsh(d, 3)[0] == [-1.0, 0.5, 2.0]
    assert numeric.eigsh([[1, 0], [0, -1]], 1)[0] == [-1.0]
    w, v = numeric.eigsh(d, 2)
    assert np.array(v).shape == (3, 2)
    assert [abs(row[0]) for row in v] == [0.0, 1.0, 0.0]
    assert [abs(row[1]) for row in v] == [0.0, 0.0, 1.0]


@pytest.mark.parametrize(
    "a, k, exc, message",
    [
        ([[2, 0, 0], [0, -1, 0], [0, 0, 0.5]], 0, ValueError, "eigsh: k must be >= 1"),
        ([[2, 0, 0], [0, -1, 0], [0, 0, 0.5]], 4, ValueError, "eigsh: k must be <= n (the matrix order)"),
        ([[1, 2, 3]], 0, LinAlgError, "eigsh: matrix must be square"),
        ([[1, 2, 3]], 1, LinAlgError, "eigsh: matrix must be square"),
    ],
)
def test_eigsh_refusals(a, k, exc, message):
    with pytest.raises(exc) as info:
        numeric.eigsh(a, k)
    assert type(info.value) is exc and info.value.args == (message,)


@pytest.mark.parametrize("bad", [-1, 1.0, "1", None])
def test_eigsh_k_is_converted_before_the_matrix(bad):
    with pytest.raises((TypeError, OverflowError)) as info:
        numeric.eigsh("not a matrix", bad)
    assert "while processing 'k'" in getattr(info.value, "__notes__", [])


@settings(max_examples=150, deadline=None)
@given(symmetric_matrices(), st.data())
def test_eigsh_selects_the_smallest_magnitudes(a, data):
    n = a.shape[0]
    k = data.draw(st.integers(1, n))
    w_all, v_all = (np.array(x) for x in numeric.eigh(a.tolist()))
    w, v = (np.array(x) for x in numeric.eigsh(a.tolist(), k))
    chosen = sorted(sorted(range(n), key=lambda j: abs(w_all[j]))[:k], key=lambda j: w_all[j])
    assert w.tolist() == [w_all[j] for j in chosen]
    assert v.tolist() == v_all[:, chosen].tolist()


# ---- norms -------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "a, ord_, expected",
    [
        ([3, -4], 1, 7.0),
        ([3, -4], INF, 4.0),
        ([3, -4], -INF, 3.0),
        ([3, -4], 2, 5.0),
        ([], INF, 0.0),
        ([], -INF, INF),
        ([1, 2], 0, INF),
        ([5], 0, 1.0),
        ([], 0, 0.0),
        ([NAN, 2], INF, 2.0),
        ([NAN, 2], -INF, 2.0),
        ([NAN, 2], 0, INF),
        ([1, 1, 1, 1], 0.5, 16.0),
        ([2, 2], -1, 1.0),
        ([], -1, -INF),  # pow(-0.0, -1)
        ([], -2, INF),
    ],
)
def test_norm_ord_table(a, ord_, expected):
    assert numeric.norm_ord(a, ord_) == expected


def test_norm_examples_and_signed_zero():
    assert numeric.norm([3, 4]) == 5.0
    assert numeric.norm([]) == 0.0
    empty_one = numeric.norm_ord([], 1)
    assert empty_one == 0.0 and math.copysign(1.0, empty_one) == -1.0
    for order in (1, 2, 3, -2.5):
        assert math.isnan(numeric.norm_ord([NAN, 2], order))
    assert math.isnan(numeric.norm_ord([1, 2], NAN))
    with pytest.raises(ValueError, match="^expected a one-dimensional numeric sequence$"):
        numeric.norm([[3, 4]])


def test_norm_ord_converts_ord_before_a():
    with pytest.raises(TypeError) as info:
        numeric.norm_ord([[1]], "x")
    assert info.value.__notes__ == ["while processing 'ord'"]


def c_pow(x: float, y: float) -> float:
    """The C power function for x >= 0 or x = -0.0 (math.pow raises where C returns infinity)."""
    if x == 0 and y < 0:
        odd = y.is_integer() and int(y) % 2 == 1
        return math.copysign(INF, x) if odd else INF
    try:
        return math.pow(x, y)
    except OverflowError:
        return INF


@settings(max_examples=200, deadline=None)
@given(st.lists(st.floats(-1e6, 1e6, allow_nan=False), max_size=40),
       st.sampled_from([1.0, 2.0, 3.0, 0.5, -1.0, INF, -INF]))
def test_norms_follow_their_orders(x, order):
    if order == 2.0:
        expected = math.sqrt(blocked_dot(x, x))
        assert numeric.norm(x) == expected
    elif order == 1.0:
        expected = -0.0
        for v in x:
            expected = expected + abs(v)
    elif order == INF:
        expected = max([abs(v) for v in x], default=0.0)
    elif order == -INF:
        expected = min([abs(v) for v in x], default=INF)
    else:
        s = -0.0
        for v in x:
            s = s + c_pow(abs(v), order)
        expected = c_pow(s, 1.0 / order)
    got = numeric.norm_ord(x, order)
    assert got == expected or (math.isnan(got) and math.isnan(expected))
    if x and order in (1.0, 2.0, INF):
        np.testing.assert_allclose(got, np.linalg.norm(np.array(x), order), rtol=1e-12)
