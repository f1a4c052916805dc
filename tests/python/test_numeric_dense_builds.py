"""The cubic dense kernels of `orvane.numeric` in both of their builds: the process picks the
AVX2 build where the CPU has it and the baseline build otherwise, or the baseline build when
ORVANE_NUMERIC_DISPATCH=baseline. LU-based results and Cholesky are the same bits in both builds
(and those of the step-by-step loops, also at sizes where the kernels work by blocks); QR, SVD,
eigen-decomposition, pseudo-inverse and least squares agree within rounding."""

from __future__ import annotations

import json
import math
import os
import random
import subprocess
import sys
import textwrap

import numpy as np
import pytest

from numeric_reference import lu_reference
from orvane import numeric

# Computes every function on the same inputs as this module and prints the results as JSON
# (floats written with repr, so the bits survive).
_CHILD = textwrap.dedent(
    """
    import json, random, sys
    from orvane import numeric

    def matrices():
        rng = random.Random(2024)
        out = {}
        for m, n in ((1, 1), (3, 3), (40, 40), (70, 70), (45, 30), (30, 45)):
            out[f"{m}x{n}"] = [[rng.uniform(-1, 1) for _ in range(n)] for _ in range(m)]
        return out

    def spd(a):
        n = len(a)
        return [[sum(a[i][k] * a[j][k] for k in range(n)) + (1.0 if i == j else 0.0) for j in range(n)]
                for i in range(n)]

    results = {}
    for key, a in matrices().items():
        m, n = len(a), len(a[0])
        b = [float(i % 7) - 3.0 for i in range(m)]
        r = results[key] = {}
        r["qr"] = numeric.qr(a)
        r["svd"] = numeric.svd(a)
        r["svdvals"] = numeric.svdvals(a)
        r["pinv"] = numeric.pinv(a)
        r["lstsq"] = numeric.lstsq(a, b)
        if m == n:
            s = spd(a)
            r["det"] = numeric.det(a)
            r["solve"] = numeric.solve(a, b)
            r["inv"] = numeric.inv(a)
            r["matrix_power"] = numeric.matrix_power(a, -2)
            r["cholesky"] = numeric.cholesky(s)
            r["eigh"] = numeric.eigh(s)
            r["eigsh"] = numeric.eigsh(s, max(1, n // 3))
    json.dump(results, sys.stdout)
    """
)

EXACT = ("det", "solve", "inv", "matrix_power", "cholesky")


def _run(dispatch):
    env = dict(os.environ)
    env.pop("ORVANE_NUMERIC_DISPATCH", None)
    if dispatch is not None:
        env["ORVANE_NUMERIC_DISPATCH"] = dispatch
    done = subprocess.run([sys.executable, "-c", _CHILD], env=env, capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


@pytest.fixture(scope="module")
def both_builds():
    return _run(None), _run("baseline")


def _flat(x):
    if isinstance(x, (list, tuple)):
        for v in x:
            yield from _flat(v)
    else:
        yield float(x)


@pytest.mark.parametrize("name", EXACT)
def test_lu_and_cholesky_results_are_the_same_bits_in_both_builds(both_builds, name):
    chosen, baseline = both_builds
    for key in chosen:
        if name in chosen[key]:
            assert chosen[key][name] == baseline[key][name], key


def _aligned(x, y):
    """Distance between two orthonormal-column matrices, each column compared up to its sign."""
    x, y = np.asarray(x), np.asarray(y)
    signs = np.where(np.sum(x * y, axis=0) < 0, -1.0, 1.0)
    return float(np.max(np.abs(x - y * signs))) if x.size else 0.0


@pytest.mark.parametrize("name", ["qr", "svdvals", "pinv", "lstsq", "svd", "eigh", "eigsh"])
def test_decompositions_agree_between_builds(both_builds, name):
    chosen, baseline = both_builds
    for key in chosen:
        if name not in chosen[key]:
            continue
        got, want = chosen[key][name], baseline[key][name]
        if name in ("svdvals", "pinv", "lstsq"):
            assert np.allclose(got, want, rtol=1e-9, atol=1e-9), key
        elif name == "qr":  # unique for full rank with r's diagonal non-negative
            assert np.allclose(got[0], want[0], atol=1e-10) and np.allclose(got[1], want[1], atol=1e-10), key
        elif name == "svd":
            u, s, vt = got
            u0, s0, vt0 = want
            assert np.allclose(s, s0, rtol=1e-10, atol=1e-12), key
            k = len(s)
            assert _aligned(np.asarray(u)[:, :k], np.asarray(u0)[:, :k]) < 1e-8, key
            assert _aligned(np.asarray(vt).T[:, :k], np.asarray(vt0).T[:, :k]) < 1e-8, key
        else:  # eigh, eigsh
            w, v = got
            w0, v0 = want
            assert np.allclose(w, w0, rtol=1e-10, atol=1e-10), key
            assert _aligned(v, v0) < 1e-8, key


def _cholesky_reference(a):
    n = len(a)
    m = [[float(a[i][j]) if j <= i else 0.0 for j in range(n)] for i in range(n)]
    for j in range(n):
        for i in range(j, n):
            acc = m[i][j]
            for k in range(j):
                acc = acc - m[j][k] * m[i][k]
            m[i][j] = acc
        root = math.sqrt(m[j][j])
        m[j][j] = root
        for i in range(j + 1, n):
            m[i][j] = m[i][j] / root
    return m


@pytest.mark.parametrize("n, zero_column", [(33, None), (70, None), (70, 40), (97, 5)])
def test_blocked_det_and_cholesky_follow_the_step_by_step_loops(n, zero_column):
    rng = random.Random(n)
    a = [[rng.uniform(-1, 1) for _ in range(n)] for _ in range(n)]
    if zero_column is not None:  # a skipped elimination step in the middle of a block
        for row in a:
            row[zero_column] = 0.0
    m, swaps = lu_reference(a)
    d = 1.0
    for i in range(n):
        d = d * m[i][i]
    assert numeric.det(a) == (-d if len(swaps) % 2 else d)
    s = [[sum(a[i][k] * a[j][k] for k in range(n)) + (1.0 if i == j else 0.0) for j in range(n)] for i in range(n)]
    assert numeric.cholesky(s) == _cholesky_reference(s)
