"""`orvane.numeric` as a module: registration order, constants, LinAlgError, docstrings,
argument binding texts, scalar conversions and their notes."""

from __future__ import annotations

import importlib
import math
import struct
import subprocess
import sys

import numpy as np
import pytest

import orvane.numeric as numeric

NUMERICAL_FUNCTIONS = [
    "sum", "prod", "mean", "var", "std", "amin", "amax", "argmin", "argmax", "argsort",
    "cumsum", "cumprod", "percentile", "quantile", "sqrt", "log", "exp", "absolute", "tanh",
    "clip", "nan_to_num", "isnan", "maximum", "minimum", "where_", "norm", "norm_ord",
    "best_cosine_prototype", "dot", "matmul", "solve", "svdvals", "svd", "eigh", "eigsh",
    "pinv", "lstsq", "qr", "cholesky", "det", "inv", "matrix_power", "spearmanr", "ks_2samp",
    "norm_ppf", "norm_pdf", "kmeans", "normal", "uniform", "integers", "choice_indices",
    "permutation_indices", "zeros", "ones", "empty", "full", "eye", "arange", "linspace",
    "array", "asarray", "isclose", "concatenate", "reshape", "stack", "vstack", "diag",
    "fill_diagonal", "diff", "sort",
]

SIGNATURES = {
    "sum": "(a, axis=None, keepdims=False)",
    "var": "(a, axis=None, ddof=0, keepdims=False)",
    "argsort": "(a)",
    "percentile": "(a, q)",
    "clip": "(a, lo, hi)",
    "nan_to_num": "(a, nan=0.0, posinf=..., neginf=...)",
    "where_": "(cond, a, b)",
    "best_cosine_prototype": "(query, prototypes)",
    "kmeans": "(data, k, max_iter=100, seed=...)",
    "choice_indices": "(population, size, replace=True, weights=None, seed=0)",
    "eye": "(n, m=None, k=0)",
    "arange": "(start, stop=None, step=1.0)",
    "linspace": "(start, stop, num=50, endpoint=True)",
    "isclose": "(a, b, rtol=1e-05, atol=1e-08, equal_nan=False)",
    "diff": "(a, n=1, axis=...)",
    "sort": "(a, axis=...)",
    "_canonical_request_body": "(frame)",
}


def test_all_lists_the_attributes_then_the_functions_in_registration_order():
    head = [
        "__sql_source_codec__",
        "__sql_source_limits__",
        "__method_body_codec__",
        "_canonical_request_body",
        "LinAlgError",
        "__kernel__",
        "pi",
        "inf",
        "nan",
    ]
    # The two SQL-source entries, when registered, stand between the limits and the method codec.
    sql = [n for n in ("_prepare_sql_source_batch", "_canonical_sql_source_json") if n in numeric.__all__]
    expected = head[:2] + sql + head[2:] + NUMERICAL_FUNCTIONS
    assert numeric.__all__ == expected
    assert len(set(numeric.__all__)) == len(numeric.__all__)
    for name in numeric.__all__:
        assert hasattr(numeric, name), name


def test_constants():
    assert numeric.__kernel__ == "ov-numeric"
    assert numeric.__sql_source_codec__ == "ov/sql-source/v1"
    assert numeric.__sql_source_limits__ == (16777216, 1000000, 64)
    assert numeric.__method_body_codec__ == "ov/method-body/v1"
    assert numeric.pi == 3.141592653589793 == math.pi
    assert numeric.inf == math.inf and numeric.inf > sys.float_info.max
    assert numeric.nan != numeric.nan
    assert struct.pack(">d", numeric.nan) == bytes.fromhex("7ff8000000000000")


def test_module_docstring_and_name():
    assert numeric.__doc__ == "The `orvane.numeric` extension module."
    assert numeric.__name__ == "orvane.numeric"


@pytest.mark.parametrize("name", NUMERICAL_FUNCTIONS + ["_canonical_request_body"])
def test_functions_are_bound_to_the_module_with_module_numeric(name):
    function = getattr(numeric, name)
    assert function.__name__ == name
    assert function.__module__ == "numeric"
    assert function.__self__ is numeric
    assert function.__text_signature__ is not None
    assert function.__text_signature__.startswith("(")


@pytest.mark.parametrize("name, signature", sorted(SIGNATURES.items()))
def test_text_signatures(name, signature):
    assert getattr(numeric, name).__text_signature__ == signature


@pytest.mark.parametrize(
    "name, words",
    [
        ("exp", None),
        ("sum", None),
        ("asarray", None),
        ("empty", ["zero-filled", "arbitrary memory", "call-site parity"]),
        ("array", ["rectangularity", "floats"]),
        ("fill_diagonal", ["new value", "in place"]),
        ("diag", ["diagonal", "one-dimensional", "two-dimensional"]),
        ("arange", ["one argument", "stop"]),
        ("vstack", ["row-wise", "promoted"]),
    ],
)
def test_docstring_paragraphs(name, words):
    doc = getattr(numeric, name).__doc__
    if words is None:
        assert not doc  # the text signature alone
    else:
        assert doc
        for word in words:
            assert word.lower() in doc.lower(), (name, word)


class TestLinAlgError:
    def test_class(self):
        cls = numeric.LinAlgError
        assert isinstance(cls, type)
        assert cls.__module__ == "numeric"
        assert cls.__name__ == "LinAlgError"
        assert cls.__qualname__ == "LinAlgError"
        assert cls.__bases__ == (Exception,)
        assert cls.__doc__ is None

    def test_a_second_module_object_publishes_the_same_class(self):
        fresh = load_fresh_module()
        assert fresh is not numeric
        assert fresh.LinAlgError is numeric.LinAlgError
        assert fresh.__all__ == numeric.__all__
        assert fresh.exp([0]) == [1.0]
        assert fresh.exp.__self__ is fresh

    def test_import_in_threads_of_a_fresh_process(self):
        probe = (
            "import sys, threading, importlib, orvane\n"
            "lock = threading.Lock()\n"
            "found = []\n"
            "def load():\n"
            "    with lock:\n"
            "        sys.modules.pop('orvane.numeric', None)\n"
            "        m = importlib.import_module('orvane.numeric')\n"
            "    found.append(m)\n"
            "threads = [threading.Thread(target=load) for _ in range(8)]\n"
            "[t.start() for t in threads]\n"
            "[t.join() for t in threads]\n"
            "print(len({id(m) for m in found}), len({id(m.LinAlgError) for m in found}))\n"
        )
        out = subprocess.run([sys.executable, "-c", probe], check=True, capture_output=True, text=True)
        assert out.stdout.split() == ["8", "1"]


def load_fresh_module():
    """Imports orvane.numeric again as a new module object, leaving the first in place."""
    import orvane

    saved = sys.modules.pop("orvane.numeric")
    try:
        return importlib.import_module("orvane.numeric")
    finally:
        sys.modules["orvane.numeric"] = saved
        orvane.numeric = saved


BINDING_CASES = [
    (lambda: numeric.exp(), "exp() missing 1 required positional argument: 'a'"),
    (lambda: numeric.clip(), "clip() missing 3 required positional arguments: 'a', 'lo', and 'hi'"),
    (lambda: numeric.clip([1]), "clip() missing 2 required positional arguments: 'lo' and 'hi'"),
    (lambda: numeric.clip(hi=1), "clip() missing 2 required positional arguments: 'a' and 'lo'"),
    (lambda: numeric.maximum([1]), "maximum() missing 1 required positional argument: 'b'"),
    (lambda: numeric.exp([1], [2]), "exp() takes 1 positional arguments but 2 were given"),
    (lambda: numeric.maximum(1, 2, 3), "maximum() takes 2 positional arguments but 3 were given"),
    (lambda: numeric.sum([1], None, False, 4), "sum() takes from 1 to 3 positional arguments but 4 were given"),
    (lambda: numeric.zeros(1, 2, 3), "zeros() takes 1 positional arguments but 3 were given"),
    (lambda: numeric.exp(a=[1], b=2), "exp() got an unexpected keyword argument 'b'"),
    (lambda: numeric.exp([1], a=[2]), "exp() got multiple values for argument 'a'"),
    (lambda: numeric.sum([1], 0, axis=0), "sum() got multiple values for argument 'axis'"),
    (lambda: numeric.where_(a=[1], b=[2]), "where_() missing 1 required positional argument: 'cond'"),
    (lambda: numeric.linspace(0, stop=1, bogus=2), "linspace() got an unexpected keyword argument 'bogus'"),
]


@pytest.mark.parametrize("call, text", BINDING_CASES)
def test_argument_binding_texts(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == text
    assert info.value.args == (text,)


def test_keyword_arguments_fill_positional_parameters():
    assert numeric.clip(hi=8, lo=2, a=[1, 5, 10]) == [2.0, 5.0, 8.0]
    assert numeric.sum(keepdims=True, a=[[1, 2]]) == [[3.0]]


def _notes(exc):
    return getattr(exc, "__notes__", [])


class TestScalarConversions:
    @pytest.mark.parametrize(
        "call, kind, param",
        [
            (lambda: numeric.clip([1], "x", 2), TypeError, "lo"),
            (lambda: numeric.clip([1], 0, None), TypeError, "hi"),
            (lambda: numeric.clip([1], 10**400, 2), OverflowError, "lo"),
            (lambda: numeric.eye(2.0), TypeError, "n"),
            (lambda: numeric.eye(2**64), OverflowError, "n"),
            (lambda: numeric.eye(2, k="1"), TypeError, "k"),
            (lambda: numeric.sum([1], axis=1.0), TypeError, "axis"),
            (lambda: numeric.sum([1], axis=2**63), OverflowError, "axis"),
            (lambda: numeric.sum([1], axis=[0]), TypeError, "axis"),
            (lambda: numeric.sum([1], keepdims=1), TypeError, "keepdims"),
            (lambda: numeric.sum([1], keepdims=None), TypeError, "keepdims"),
            (lambda: numeric.linspace(0, 1, endpoint="yes"), TypeError, "endpoint"),
            (lambda: numeric.quantile([1, 2], [0.5]), TypeError, "q"),
            (lambda: numeric.full([2], "x"), TypeError, "fill_value"),
        ],
    )
    def test_failures_keep_the_interpreter_exception_and_gain_a_note(self, call, kind, param):
        with pytest.raises(kind) as info:
            call()
        assert type(info.value) is kind
        assert _notes(info.value) == [f"while processing '{param}'"]

    def test_real_conversion_uses_the_interpreter_text(self):
        with pytest.raises(TypeError) as reference:
            math.fsum(["x"])  # the interpreter's own float conversion
        with pytest.raises(TypeError) as info:
            numeric.clip([1], "x", 2)
        assert str(info.value) == str(reference.value)

    @pytest.mark.parametrize(
        "value, text",
        [
            (1, "'int' object is not an instance of 'bool'"),
            (0, "'int' object is not an instance of 'bool'"),
            (1.0, "'float' object is not an instance of 'bool'"),
            ("True", "'str' object is not an instance of 'bool'"),
            (None, "'None' is not an instance of 'bool'"),
            (np.int64(1), "'int64' object is not an instance of 'bool'"),
        ],
    )
    def test_strict_bool_refusals(self, value, text):
        with pytest.raises(TypeError) as info:
            numeric.sum([1, 2], keepdims=value)
        assert str(info.value) == text
        assert _notes(info.value) == ["while processing 'keepdims'"]

    @pytest.mark.parametrize("value, expected", [(True, [3.0]), (False, 3.0), (np.True_, [3.0]), (np.False_, 3.0)])
    def test_strict_bool_accepts_bool_and_numpy_bool(self, value, expected):
        assert numeric.sum([1, 2], keepdims=value) == expected

    def test_index_protocol_for_integers(self):
        class Index:
            def __index__(self):
                return 1

        assert numeric.sum([[1, 2], [3, 4]], axis=Index()) == [3.0, 7.0]
        assert numeric.sum([[1, 2], [3, 4]], axis=True) == [3.0, 7.0]
        assert numeric.eye(np.int32(2)) == [[1.0, 0.0], [0.0, 1.0]]

    def test_real_conversion_accepts_int_bool_float_and_dunder_float(self):
        class Real:
            def __float__(self):
                return 2.5

        assert numeric.full([1], Real()) == [2.5]
        assert numeric.full([1], True) == [1.0]
        assert numeric.full([1], 3) == [3.0]
        assert numeric.full([1], np.float32(0.5)) == [0.5]


def test_numeric_errors_map_by_kind():
    # A LinAlg failure is LinAlgError with the message as its single argument;
    # a Value failure is ValueError likewise.
    with pytest.raises(numeric.LinAlgError) as linalg:
        numeric.inv([[0.0]])
    assert linalg.value.args == ("Singular matrix",)
    assert type(linalg.value) is numeric.LinAlgError
    with pytest.raises(ValueError) as value:
        numeric.maximum([1], [1, 2])
    assert value.value.args == ("maximum: shape mismatch",)
    assert type(value.value) is ValueError
