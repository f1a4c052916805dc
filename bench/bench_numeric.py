#!/usr/bin/env python3
"""Time each function of ``orvane.numeric`` on Python lists against NumPy doing the same.

Both sides start from the same nested Python lists and end with Python lists: the NumPy time
of one call is ``np.asarray(list)`` of every input, the operation, and ``.tolist()`` of the
result (or ``float()`` / ``int()`` of a scalar result). Everything runs single-threaded.

For each cell (function, size) the script prints the median time per call of both, and their
ratio orvane / numpy (below 1 means orvane is faster). A row is marked ``MISS`` when the aim
is missed:

* elementwise functions, reductions, sorts and constructors: faster than NumPy (ratio < 1)
  at every size;
* O(n^3) matrix functions (matmul and the decompositions): ratio <= 1.5 at n = 500 (other
  sizes are shown without an aim).

Run from the repository root after installing the current tree:

    .venv/bin/python -m pip install --no-build-isolation -q .
    .venv/bin/python bench/bench_numeric.py [--quick] [--large] [--only sqrt,solve]
"""

import os

# Single-threaded BLAS / LAPACK: must be set before numpy is first imported.
for _var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[_var] = "1"

import argparse  # noqa: E402
import math  # noqa: E402
import random  # noqa: E402
import statistics  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402

import orvane.numeric as on  # noqa: E402

VECTOR_SIZES = (10, 1_000, 100_000, 1_000_000)
VECTOR_SIZES_QUICK = (10, 1_000)
MATRIX_SIZES = (10, 100, 500)
MATRIX_SIZES_QUICK = (10, 100)
MATRIX_SIZE_LARGE = 1000
MATRIX_AIM_SIZE = 500
MATRIX_AIM_RATIO = 1.5


def _out(x):
    """NumPy result back to Python objects, as orvane returns them."""
    if isinstance(x, tuple):
        return tuple(_out(v) for v in x)
    if isinstance(x, np.ndarray):
        return x.tolist()
    if isinstance(x, np.generic):
        return x.item()
    return x


# --------------------------------------------------------------------------- inputs


class Inputs:
    """Deterministic input lists, cached per (kind, size)."""

    def __init__(self, seed):
        self.seed = seed
        self._cache = {}

    def _rng(self, *key):
        return random.Random(repr((self.seed,) + key))  # str seeds are hashed stably

    def _get(self, key, make):
        if key not in self._cache:
            self._cache[key] = make()
        return self._cache[key]

    def floats(self, n, tag=0):
        """Random floats in [-1, 1)."""
        return self._get(("f", n, tag), lambda: [
            r * 2.0 - 1.0 for r in (self._rng("f", n, tag).random() for _ in range(n))])

    def positive(self, n):
        """Random floats in [0.01, 10)."""
        return self._get(("p", n), lambda: [
            0.01 + 9.99 * r for r in (self._rng("p", n).random() for _ in range(n))])

    def near_one(self, n):
        """Random floats in [0.999, 1.001): products stay in range for a million terms."""
        return self._get(("1", n), lambda: [
            0.999 + 0.002 * r for r in (self._rng("1", n).random() for _ in range(n))])

    def with_nonfinite(self, n):
        """Random floats with about 10 % NaN and 2 % +-inf."""
        def make():
            rng = self._rng("nf", n)
            out = []
            for _ in range(n):
                r = rng.random()
                if r < 0.10:
                    out.append(math.nan)
                elif r < 0.11:
                    out.append(math.inf)
                elif r < 0.12:
                    out.append(-math.inf)
                else:
                    out.append(rng.random() * 2.0 - 1.0)
            return out
        return self._get(("nf", n), make)

    def bools(self, n):
        return self._get(("b", n), lambda: [
            r < 0.5 for r in (self._rng("b", n).random() for _ in range(n))])

    def general(self, n, tag=0):
        """n x n, I + uniform(-0.5, 0.5) / sqrt(n): well conditioned, determinant in range."""
        def make():
            rng = self._rng("g", n, tag)
            s = 1.0 / math.sqrt(n)
            return [[(1.0 if i == j else 0.0) + (rng.random() - 0.5) * s for j in range(n)]
                    for i in range(n)]
        return self._get(("g", n, tag), make)

    def spd(self, n):
        """n x n symmetric positive definite: R R^T / n + I."""
        def make():
            r = np.asarray(self.general(n, tag=7))
            m = r @ r.T / n + np.eye(n)
            m = (m + m.T) / 2.0
            return m.tolist()
        return self._get(("s", n), make)


# --------------------------------------------------------------------------- cases
#
# A case: (name, group, make) where make(inputs, size) returns
# (orvane_call, numpy_call), two argument-less callables producing Python results.

ELEMENTWISE, REDUCTION, SORT, CONSTRUCTOR, MATRIX = (
    "elementwise", "reduction", "sort", "constructor", "matrix")

CASES = []


def case(name, group):
    def deco(make):
        CASES.append((name, group, make))
        return make
    return deco


def _unary(name, np_func, data="floats"):
    o = getattr(on, name)

    @case(name, ELEMENTWISE)
    def make(inp, n):
        a = getattr(inp, data)(n)
        return (lambda: o(a)), (lambda: np_func(np.asarray(a)).tolist())


_unary("sqrt", np.sqrt, "positive")
_unary("log", np.log, "positive")
_unary("exp", np.exp)
_unary("absolute", np.absolute)
_unary("tanh", np.tanh)
_unary("isnan", np.isnan, "with_nonfinite")


@case("clip", ELEMENTWISE)
def _clip(inp, n):
    a = inp.floats(n)
    return (lambda: on.clip(a, -0.5, 0.5)), (lambda: np.clip(np.asarray(a), -0.5, 0.5).tolist())


@case("nan_to_num", ELEMENTWISE)
def _nan_to_num(inp, n):
    a = inp.with_nonfinite(n)
    return (lambda: on.nan_to_num(a)), (lambda: np.nan_to_num(np.asarray(a)).tolist())


def _binary(name, np_func):
    o = getattr(on, name)

    @case(name, ELEMENTWISE)
    def make(inp, n):
        a, b = inp.floats(n), inp.floats(n, tag=1)
        return ((lambda: o(a, b)),
                (lambda: np_func(np.asarray(a), np.asarray(b)).tolist()))


_binary("maximum", np.maximum)
_binary("minimum", np.minimum)


@case("where_", ELEMENTWISE)
def _where(inp, n):
    c, a, b = inp.bools(n), inp.floats(n), inp.floats(n, tag=1)
    return ((lambda: on.where_(c, a, b)),
            (lambda: np.where(np.asarray(c), np.asarray(a), np.asarray(b)).tolist()))


@case("cumsum", ELEMENTWISE)
def _cumsum(inp, n):
    a = inp.floats(n)
    return (lambda: on.cumsum(a)), (lambda: np.cumsum(np.asarray(a)).tolist())


@case("cumprod", ELEMENTWISE)
def _cumprod(inp, n):
    a = inp.near_one(n)
    return (lambda: on.cumprod(a)), (lambda: np.cumprod(np.asarray(a)).tolist())


def _reduction(name, np_func, data="floats"):
    o = getattr(on, name)

    @case(name, REDUCTION)
    def make(inp, n):
        a = getattr(inp, data)(n)
        return (lambda: o(a)), (lambda: _out(np_func(np.asarray(a))))


_reduction("sum", np.sum)
_reduction("prod", np.prod, "near_one")
_reduction("mean", np.mean)
_reduction("var", np.var)
_reduction("std", np.std)
_reduction("amin", np.amin)
_reduction("amax", np.amax)
_reduction("argmin", np.argmin)
_reduction("argmax", np.argmax)


@case("sort", SORT)
def _sort(inp, n):
    a = inp.floats(n)
    return (lambda: on.sort(a)), (lambda: np.sort(np.asarray(a)).tolist())


@case("argsort", SORT)
def _argsort(inp, n):
    a = inp.floats(n)
    return (lambda: on.argsort(a)), (lambda: np.argsort(np.asarray(a)).tolist())


@case("percentile", SORT)
def _percentile(inp, n):
    a = inp.floats(n)
    return (lambda: on.percentile(a, 37.5)), (lambda: _out(np.percentile(np.asarray(a), 37.5)))


@case("quantile", SORT)
def _quantile(inp, n):
    a = inp.floats(n)
    return (lambda: on.quantile(a, 0.375)), (lambda: _out(np.quantile(np.asarray(a), 0.375)))


@case("zeros", CONSTRUCTOR)
def _zeros(inp, n):
    return (lambda: on.zeros(n)), (lambda: np.zeros(n).tolist())


@case("ones", CONSTRUCTOR)
def _ones(inp, n):
    return (lambda: on.ones(n)), (lambda: np.ones(n).tolist())


@case("full", CONSTRUCTOR)
def _full(inp, n):
    return (lambda: on.full(n, 2.5)), (lambda: np.full(n, 2.5).tolist())


@case("eye", CONSTRUCTOR)
def _eye(inp, n):
    # size = element count: a k x k identity with k = round(sqrt(size))
    k = max(1, round(math.sqrt(n)))
    return (lambda: on.eye(k)), (lambda: np.eye(k).tolist())


@case("arange", CONSTRUCTOR)
def _arange(inp, n):
    stop = float(n)
    return (lambda: on.arange(stop)), (lambda: np.arange(stop).tolist())


@case("linspace", CONSTRUCTOR)
def _linspace(inp, n):
    return (lambda: on.linspace(0.0, 1.0, n)), (lambda: np.linspace(0.0, 1.0, n).tolist())


@case("matmul", MATRIX)
def _matmul(inp, n):
    a, b = inp.general(n), inp.general(n, tag=1)
    return (lambda: on.matmul(a, b)), (lambda: (np.asarray(a) @ np.asarray(b)).tolist())


@case("solve", MATRIX)
def _solve(inp, n):
    a, b = inp.general(n), inp.floats(n, tag=2)
    return ((lambda: on.solve(a, b)),
            (lambda: np.linalg.solve(np.asarray(a), np.asarray(b)).tolist()))


@case("inv", MATRIX)
def _inv(inp, n):
    a = inp.general(n)
    return (lambda: on.inv(a)), (lambda: np.linalg.inv(np.asarray(a)).tolist())


@case("det", MATRIX)
def _det(inp, n):
    a = inp.general(n)
    return (lambda: on.det(a)), (lambda: float(np.linalg.det(np.asarray(a))))


@case("qr", MATRIX)
def _qr(inp, n):
    a = inp.general(n)
    return (lambda: on.qr(a)), (lambda: _out(tuple(np.linalg.qr(np.asarray(a)))))


@case("svd", MATRIX)
def _svd(inp, n):
    a = inp.general(n)
    return (lambda: on.svd(a)), (lambda: _out(tuple(np.linalg.svd(np.asarray(a)))))


@case("eigh", MATRIX)
def _eigh(inp, n):
    a = inp.spd(n)
    return (lambda: on.eigh(a)), (lambda: _out(tuple(np.linalg.eigh(np.asarray(a)))))


@case("eigsh", MATRIX)
def _eigsh(inp, n):
    a, k = inp.spd(n), max(1, n // 10)

    def numpy_eigsh():
        w, v = np.linalg.eigh(np.asarray(a))
        pick = np.sort(np.argsort(np.abs(w), kind="stable")[:k])  # ascending w among the k smallest |w|
        return w[pick].tolist(), v[:, pick].tolist()

    return (lambda: on.eigsh(a, k)), numpy_eigsh


@case("cholesky", MATRIX)
def _cholesky(inp, n):
    a = inp.spd(n)
    return (lambda: on.cholesky(a)), (lambda: np.linalg.cholesky(np.asarray(a)).tolist())


@case("pinv", MATRIX)
def _pinv(inp, n):
    a = inp.general(n)
    return (lambda: on.pinv(a)), (lambda: np.linalg.pinv(np.asarray(a)).tolist())


@case("lstsq", MATRIX)
def _lstsq(inp, n):
    a, b = inp.general(n), inp.floats(n, tag=2)
    return ((lambda: on.lstsq(a, b)),
            (lambda: np.linalg.lstsq(np.asarray(a), np.asarray(b), rcond=None)[0].tolist()))


# Results that are unique (no sign / basis freedom) are compared once per cell before timing.
UNCHECKED = {"qr", "svd", "eigh", "eigsh"}


def _close(x, y):
    try:
        return bool(np.allclose(np.asarray(x, dtype=float), np.asarray(y, dtype=float),
                                rtol=1e-6, atol=1e-8, equal_nan=True))
    except (TypeError, ValueError):
        return False


# --------------------------------------------------------------------------- timing


def median_ns_per_call(func, min_time_ns, min_samples):
    """Median time per call in ns.

    Fast calls are grouped: each sample runs ``k`` calls, with ``k`` chosen so one sample
    lasts at least 1/50 of the budget. Samples are taken until both ``min_samples`` samples
    and ``min_time_ns`` in total are reached.
    """
    clock = time.perf_counter_ns
    t0 = clock()
    func()  # warm-up, and a first estimate
    first = max(clock() - t0, 1)
    k = max(1, (min_time_ns // 50) // first)
    samples = []
    total = 0
    while len(samples) < min_samples or total < min_time_ns:
        t0 = clock()
        for _ in range(k):
            func()
        dt = clock() - t0
        samples.append(dt / k)
        total += dt
    return statistics.median(samples)


def fmt_ns(ns):
    if ns < 1e3:
        return f"{ns:.0f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.2f} us"
    if ns < 1e9:
        return f"{ns / 1e6:.2f} ms"
    return f"{ns / 1e9:.3f} s"


def fmt_size(group, n):
    if group == MATRIX:
        return f"{n}x{n}"
    return f"{n:,}"


def aim(group, n, ratio):
    """'' when the aim is met, 'MISS' when missed, '-' when the cell has no aim."""
    if group == MATRIX:
        if n != MATRIX_AIM_SIZE:
            return "-"
        return "" if ratio <= MATRIX_AIM_RATIO else "MISS"
    return "" if ratio < 1.0 else "MISS"


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--quick", action="store_true",
                   help="small sizes only (10 and 1,000 elements; 10x10 and 100x100)")
    p.add_argument("--large", action="store_true",
                   help="add 1000x1000 matrices")
    p.add_argument("--only", metavar="NAME[,NAME]", action="append", default=[],
                   help="time only these functions (comma separated, repeatable)")
    p.add_argument("--min-time", type=float, default=0.05, metavar="S",
                   help="least total measured time per cell and side, in seconds (default 0.05)")
    p.add_argument("--min-samples", type=int, default=5, metavar="N",
                   help="least number of timed samples per cell and side (default 5)")
    p.add_argument("--seed", type=int, default=12345)
    p.add_argument("--no-check", action="store_true",
                   help="skip comparing orvane's result with NumPy's before timing")
    args = p.parse_args(argv)

    only = {x.strip() for arg in args.only for x in arg.split(",") if x.strip()}
    known = {name for name, _, _ in CASES}
    unknown = only - known
    if unknown:
        p.error(f"unknown function(s): {', '.join(sorted(unknown))}; "
                f"known: {', '.join(name for name, _, _ in CASES)}")

    vec_sizes = VECTOR_SIZES_QUICK if args.quick else VECTOR_SIZES
    mat_sizes = list(MATRIX_SIZES_QUICK if args.quick else MATRIX_SIZES)
    if args.large:
        mat_sizes.append(MATRIX_SIZE_LARGE)

    inp = Inputs(args.seed)
    min_ns = int(args.min_time * 1e9)
    print(f"numpy {np.__version__}, python {sys.version.split()[0]}, single-threaded; "
          f"min time {args.min_time} s per cell and side, median per call")
    print("ratio = orvane / numpy (below 1: orvane faster); "
          "aim: < 1 for elementwise, reductions, sorts, constructors at every size; "
          f"<= {MATRIX_AIM_RATIO} for matrix functions at {MATRIX_AIM_SIZE}x{MATRIX_AIM_SIZE}")
    header = f"{'function':<12} {'group':<12} {'size':>11} {'orvane':>11} {'numpy':>11} " \
             f"{'ratio':>7}  aim"
    print()
    print(header)
    print("-" * len(header))

    misses = []
    errors = []
    for name, group, make in CASES:
        if only and name not in only:
            continue
        sizes = mat_sizes if group == MATRIX else vec_sizes
        for n in sizes:
            o_call, np_call = make(inp, n)
            try:
                got = o_call()
            except Exception as e:  # report and go on: one failure must not hide the rest
                errors.append(f"{name} {fmt_size(group, n)}: {type(e).__name__}: {e}")
                print(f"{name:<12} {group:<12} {fmt_size(group, n):>11} "
                      f"{'ERROR':>11} {'':>11} {'':>7}  {type(e).__name__}", flush=True)
                continue
            if not args.no_check and name not in UNCHECKED:
                if not _close(got, np_call()):
                    errors.append(f"{name} {fmt_size(group, n)}: result differs from NumPy")
            del got
            t_o = median_ns_per_call(o_call, min_ns, args.min_samples)
            t_n = median_ns_per_call(np_call, min_ns, args.min_samples)
            ratio = t_o / t_n
            mark = aim(group, n, ratio)
            if mark == "MISS":
                misses.append(f"{name} {fmt_size(group, n)}")
            print(f"{name:<12} {group:<12} {fmt_size(group, n):>11} {fmt_ns(t_o):>11} "
                  f"{fmt_ns(t_n):>11} {ratio:>7.2f}  {mark}", flush=True)

    print()
    print(f"aim missed in {len(misses)} cell(s)" + (": " + ", ".join(misses) if misses else ""))
    if errors:
        print(f"{len(errors)} problem(s):")
        for e in errors:
            print("  " + e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
