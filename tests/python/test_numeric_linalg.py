"""Matrix products, solvers and inverses of `orvane.numeric`: dot, matmul, solve, lstsq,
inv, det, matrix_power and cholesky — documented examples, the order of argument
conversions and checks, the LU and Cholesky arithmetic, and agreement with NumPy."""

from __future__ import annotations

import math
import threading

import numpy as np
import pytest
from hypothesis import assume, example, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from numeric_reference import blocked_dot, lu_reference
from orvane import numeric

NAN = math.nan
INF = math.inf
LinAlgError = numeric.LinAlgError


def lu_solve_reference(m, swaps, b):
    n = len(m)
    x = list(map(float, b))
    for k, r in swaps:
        x[k], x[r] = x[r], x[k]
    for i in range(n - 1):
        for j in range(i + 1, n):
            x[j] = x[j] - x[i] * m[j][i]
    for i in range(n - 1, -1, -1):
        if m[i][i] == 0:
            raise ZeroDivisionError
        x[i] = x[i] / m[i][i]
        for j in range(i):
            x[j] = x[j] - x[i] * m[j][i]
    return x


def finite_floats(limit=1e3):
    return st.floats(-limit, limit, allow_nan=False, allow_infinity=False, allow_subnormal=False)


def square_matrices(max_n=6):
    return st.integers(1, max_n).flatmap(lambda n: hnp.arrays(np.float64, (n, n), elements=finite_floats()))


# ---- documented examples ---------------------------------------------------------------


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: numeric.dot([1, 2, 3], [4, 5, 6]), 32.0),
        (lambda: numeric.dot([], []), 0.0),
        (lambda: numeric.matmul([[1, 2]], [[3], [4]]), [[11.0]]),
        (lambda: numeric.matmul([[1], [2]], [[]]), [[], []]),
        (lambda: numeric.det([[1, 2], [3, 4]]), -2.0),
        (lambda: numeric.det([[5]]), 5.0),
        (lambda: numeric.inv([[2, 0], [0, 4]]), [[0.5, 0.0], [0.0, 0.25]]),
        (lambda: numeric.solve([[2, 0], [0, 4]], [2, 8]), [1.0, 2.0]),
        (lambda: numeric.matrix_power([[2, 0], [0, 2]], 3), [[8.0, 0.0], [0.0, 8.0]]),
        (lambda: numeric.matrix_power([[2, 0], [0, 4]], -1), [[0.5, 0.0], [0.0, 0.25]]),
        (lambda: numeric.matrix_power([[NAN, 1], [2, NAN]], 0), [[1.0, 0.0], [0.0, 1.0]]),
        (lambda: numeric.matrix_power([[7.5]], 0), [[1.0]]),
        (lambda: numeric.cholesky([[4, 2], [2, 3]]), [[2.0, 0.0], [1.0, 1.4142135623730951]]),
        (lambda: numeric.cholesky([[4, 999], [2, 3]]), [[2.0, 0.0], [1.0, 1.4142135623730951]]),
        (lambda: numeric.lstsq([[1, 0], [0, 1], [0, 0]], [1, 2, 3]), [1.0, 2.0]),
    ],
)
def test_documented_results(call, expected):
    assert call() == expected


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: numeric.dot([1, 2], [1, 2, 3]), ValueError, "dot: shape mismatch"),
        (lambda: numeric.dot([[1, 2]], [1, 2]), ValueError, "expected a one-dimensional numeric sequence"),
        (lambda: numeric.matmul([[1, 2]], [[1, 2]]), ValueError, "matmul: shape mismatch"),
        (lambda: numeric.matmul([1, 2], [[1, 2]]), ValueError, "expected a two-dimensional numeric sequence"),
        (lambda: numeric.det([[1, 2, 3]]), LinAlgError, "det: matrix must be square"),
        (lambda: numeric.inv([[1, 2], [2, 4]]), LinAlgError, "Singular matrix"),
        (lambda: numeric.inv([[1, 2, 3]]), LinAlgError, "inv: matrix must be square"),
        (lambda: numeric.solve([[1, 2]], [1]), LinAlgError, "solve: matrix must be square"),
        (lambda: numeric.solve([[1, 2]], [1, 2, 3]), LinAlgError, "solve: matrix must be square"),
        (lambda: numeric.solve([[1, 0], [0, 1]], [1, 2, 3]), ValueError, "solve: b length mismatch"),
        (lambda: numeric.solve([[1, 2], [2, 4]], [1, 2]), LinAlgError, "Singular matrix"),
        (lambda: numeric.matrix_power([[1, 2], [2, 4]], -1), LinAlgError, "Singular matrix"),
        (lambda: numeric.matrix_power([[1, 2, 3]], 2), LinAlgError, "matrix_power: matrix must be square"),
        (lambda: numeric.cholesky([[1, 2], [2, 1]]), LinAlgError, "Matrix is not positive definite"),
        (lambda: numeric.cholesky([[0]]), LinAlgError, "Matrix is not positive definite"),
        (lambda: numeric.cholesky([[NAN]]), LinAlgError, "Matrix is not positive definite"),
        (lambda: numeric.cholesky([[1, 2]]), LinAlgError, "cholesky: matrix must be square"),
        (lambda: numeric.lstsq([[1, 2]], [1, 2]), ValueError, "lstsq: b length mismatch"),
        (lambda: numeric.det([]), ValueError, "expected a two-dimensional numeric sequence"),
        (lambda: numeric.det("ab"), ValueError, "numeric input cannot be text, bytes, or a mapping"),
    ],
)
def test_refusals(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    assert info.value.args == (message,)


def test_linalg_error_is_not_a_value_error():
    with pytest.raises(LinAlgError) as info:
        numeric.inv([[0.0]])
    assert not isinstance(info.value, ValueError)
    assert isinstance(info.value, Exception)


def test_det_of_singular_matrix_is_zero_without_error():
    assert numeric.det([[0, 0], [0, 0]]) == 0.0
    assert numeric.det([[1, 2], [2, 4]]) == 0.0


def test_nan_is_a_value_not_a_zero():
    # A NaN pivot is not "Singular matrix": the NaN spreads through the elimination.
    assert all(math.isnan(v) for v in numeric.solve([[NAN, 0], [0, 1]], [1, 1]))
    assert math.isnan(numeric.det([[NAN, 1], [1, 1]]))
    assert numeric.inv([[INF, 0], [0, 1]]) == [[0.0, 0.0], [0.0, 1.0]]


def test_lstsq_of_a_matrix_without_columns_is_refused():
    with pytest.raises(LinAlgError) as info:
        numeric.lstsq([[]], [1])
    assert info.value.args == ("Cannot compute the SVD of an empty matrix.",)


def test_matmul_product_beyond_the_element_limit_is_refused():
    with pytest.raises(ValueError, match="^matmul exceeds the 1000000-element limit$"):
        numeric.matmul([[1.0]] * 1001, [[1.0] * 1000])
    assert len(numeric.matmul([[1.0]] * 1000, [[2.0] * 1000])) == 1000


# ---- argument binding and conversion order ------------------------------------------------


def test_binding_texts():
    with pytest.raises(TypeError, match=r"^dot\(\) missing 1 required positional argument: 'b'$"):
        numeric.dot([1])
    with pytest.raises(TypeError, match=r"^solve\(\) missing 2 required positional arguments: 'a' and 'b'$"):
        numeric.solve()
    with pytest.raises(TypeError, match=r"^inv\(\) takes 1 positional arguments but 2 were given$"):
        numeric.inv([[1]], [[1]])
    with pytest.raises(TypeError, match=r"^matmul\(\) got an unexpected keyword argument 'c'$"):
        numeric.matmul([[1]], [[1]], c=1)
    with pytest.raises(TypeError, match=r"^det\(\) got multiple values for argument 'a'$"):
        numeric.det([[1]], a=[[1]])
    assert numeric.solve(b=[2, 8], a=[[2, 0], [0, 4]]) == [1.0, 2.0]
    assert numeric.matrix_power(p=2, a=[[3]]) == [[9.0]]


@pytest.mark.parametrize("bad", [2.0, "2", None, 1 << 63])
def test_matrix_power_exponent_is_converted_before_the_matrix(bad):
    with pytest.raises((TypeError, OverflowError)) as info:
        numeric.matrix_power("not a matrix", bad)
    assert "while processing 'p'" in getattr(info.value, "__notes__", [])


def test_matrix_power_exponent_accepts_index_objects():
    class Two:
        def __index__(self):
            return 2

    assert numeric.matrix_power([[3]], Two()) == [[9.0]]
    assert numeric.matrix_power([[3]], True) == [[3.0]]
    assert numeric.matrix_power([[1, 0], [0, 1]], -(1 << 63)) == [[1.0, 0.0], [0.0, 1.0]]


def test_a_is_converted_before_b():
    with pytest.raises(ValueError, match="^expected a two-dimensional numeric sequence$"):
        numeric.solve([1, 2], "also bad")
    with pytest.raises(ValueError, match="^numeric input cannot be text, bytes, or a mapping$"):
        numeric.dot("ab", [[1]])


# ---- the fixed arithmetic ------------------------------------------------------------------


@settings(max_examples=200, deadline=None)
@given(st.integers(0, 40).flatmap(lambda n: st.tuples(st.lists(finite_floats(1e6), min_size=n, max_size=n),
                                                        st.lists(finite_floats(1e6), min_size=n, max_size=n))))
def test_dot_follows_the_blocked_order(pair):
    x, y = pair
    assert numeric.dot(x, y) == blocked_dot(x, y)


@settings(max_examples=150, deadline=None)
@given(square_matrices())
def test_det_is_the_lu_diagonal_product(a):
    m, swaps = lu_reference(a.tolist())
    d = 1.0
    for i in range(len(m)):
        d = d * m[i][i]
    expected = -d if len(swaps) % 2 else d
    got = numeric.det(a.tolist())
    assert got == expected or (math.isnan(got) and math.isnan(expected))


@settings(max_examples=150, deadline=None)
@given(square_matrices(), st.data())
def test_solve_and_inv_follow_the_lu_substitutions(a, data):
    n = a.shape[0]
    b = data.draw(st.lists(finite_floats(), min_size=n, max_size=n))
    m, swaps = lu_reference(a.tolist())
    try:
        expected = lu_solve_reference(m, swaps, b)
    except ZeroDivisionError:
        with pytest.raises(LinAlgError, match="^Singular matrix$"):
            numeric.solve(a.tolist(), b)
        with pytest.raises(LinAlgError, match="^Singular matrix$"):
            numeric.inv(a.tolist())
        return
    got = numeric.solve(a.tolist(), b)
    assert np.array_equal(np.array(got), np.array(expected), equal_nan=True)
    columns = [lu_solve_reference(m, swaps, [1.0 if i == j else 0.0 for i in range(n)]) for j in range(n)]
    assert np.array_equal(np.array(numeric.inv(a.tolist())), np.array(columns).T, equal_nan=True)


# A determinant's relative rounding error grows with the condition number (about
# n * cond * eps for elimination with partial pivoting), so two correct results may
# differ by that much; a fault (a wrong sign, pivot or row) is off by far more.
DETERMINANT_NEAR_SINGULAR = np.array([[8, 0, 8, 0.9375, 0], [8, 8, 0, 8, 8], [1e-5, 8, 8, 8, 8],
                                      [0, 8, 8, 8, 8], [8, 0, 8, 8, 8]], dtype=np.float64)  # cond ~1e8


@settings(max_examples=150, deadline=None)
@given(st.integers(1, 6).flatmap(lambda n: hnp.arrays(np.float64, (n, n), elements=finite_floats(10))))
@example(DETERMINANT_NEAR_SINGULAR)
def test_solve_and_inv_agree_with_numpy(a):
    assume(abs(np.linalg.det(a)) > 1e-3 and np.linalg.cond(a) < 1e8)
    b = np.arange(1.0, a.shape[0] + 1)
    np.testing.assert_allclose(numeric.solve(a.tolist(), b.tolist()), np.linalg.solve(a, b), rtol=1e-6, atol=1e-8)
    inverse = np.linalg.inv(a)
    np.testing.assert_allclose(numeric.inv(a.tolist()), inverse, rtol=1e-6,
                               atol=1e-8 * max(1.0, float(np.abs(inverse).max())))
    det_rtol = max(1e-9, 4 * a.shape[0] * np.linalg.cond(a) * np.finfo(np.float64).eps)
    np.testing.assert_allclose(numeric.det(a.tolist()), np.linalg.det(a), rtol=det_rtol)
    expected = np.linalg.matrix_power(a, -2)
    np.testing.assert_allclose(numeric.matrix_power(a.tolist(), -2), expected, rtol=1e-5,
                               atol=1e-8 * max(1.0, float(np.abs(expected).max())))


@settings(max_examples=100, deadline=None)
@given(st.integers(1, 5).flatmap(lambda n: hnp.arrays(np.float64, (n, n), elements=finite_floats(2))),
       st.integers(0, 12))
def test_matrix_power_agrees_with_numpy(a, p):
    np.testing.assert_allclose(numeric.matrix_power(a.tolist(), p), np.linalg.matrix_power(a, p),
                               rtol=1e-9, atol=1e-9 * 2.0**p * a.shape[0] ** p)


@settings(max_examples=100, deadline=None)
@given(st.integers(1, 5), st.integers(1, 5), st.integers(1, 5), st.data())
def test_matmul_agrees_with_numpy(m, k, n, data):
    a = data.draw(hnp.arrays(np.float64, (m, k), elements=finite_floats()))
    b = data.draw(hnp.arrays(np.float64, (k, n), elements=finite_floats()))
    np.testing.assert_allclose(numeric.matmul(a.tolist(), b.tolist()), a @ b, rtol=1e-12, atol=1e-9)


@settings(max_examples=150, deadline=None)
@given(st.integers(1, 6).flatmap(lambda n: hnp.arrays(np.float64, (n, n), elements=finite_floats(10))))
def test_cholesky_reproduces_the_lower_triangle(g):
    a = g @ g.T + np.eye(g.shape[0])
    got = np.array(numeric.cholesky(a.tolist()))
    assert np.all(np.triu(got, 1) == 0.0)
    np.testing.assert_allclose(got, np.linalg.cholesky(a), rtol=1e-9, atol=1e-9)
    # Only the lower triangle is read.
    scrambled = np.tril(a) + np.triu(np.full_like(a, 12345.0), 1)
    assert numeric.cholesky(scrambled.tolist()) == got.tolist()


@settings(max_examples=150, deadline=None)
@given(st.integers(1, 6), st.integers(1, 6), st.data())
def test_lstsq_is_the_pseudo_inverse_solution(m, n, data):
    a = data.draw(hnp.arrays(np.float64, (m, n), elements=finite_floats(10)))
    b = data.draw(hnp.arrays(np.float64, (m,), elements=finite_floats(10)))
    got = np.array(numeric.lstsq(a.tolist(), b.tolist()))
    assert got.shape == (n,)
    # Bit for bit: row i of the module's own pseudo-inverse dotted with b in the blocked order.
    p = numeric.pinv(a.tolist())
    assert np.array_equal(got, np.array([blocked_dot(row, b.tolist()) for row in p]), equal_nan=True)
    # The agreement with NumPy holds for well-conditioned matrices only; the others were
    # checked bit for bit above (rejecting them instead would starve the health check).
    if not (np.all((a == 0) | (np.abs(a) > 1e-100)) and np.linalg.cond(a) < 1e6):
        return
    # NumPy's pseudo-inverse times b, not np.linalg.lstsq: LAPACK's QR-based driver loses the
    # solution when b lies almost outside the range of a (a = [[0], [1.4e-45]], b = [1, 1.4e-45]
    # gives -0.0 instead of 1.0), while both pseudo-inverse products are accurate there.
    expected = np.linalg.pinv(a) @ b
    # Entries that cancel carry rounding noise relative to the largest entry.
    scale = max(1.0, float(np.max(np.abs(expected))))
    np.testing.assert_allclose(got, expected, rtol=1e-6, atol=1e-6 * scale)


def test_heavy_kernels_run_in_parallel_threads_with_the_same_results():
    rng = np.random.default_rng(5)
    a = rng.standard_normal((60, 60)).tolist()
    expected = numeric.inv(a)
    results = [None] * 8

    def work(i):
        results[i] = numeric.inv(a)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)
