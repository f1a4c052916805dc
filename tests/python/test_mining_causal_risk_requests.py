"""Canonical bodies of the causal questions, causal impact, risk propagation and root-cause
search, read from hand-spelled frames.

`CausalEstimate` and `CausalCounterfactual` require all three fields: the model as a list of
structural equations and the named values (intervention, observation); `MineCausalImpact`,
`MineRiskPropagation` and `MineRootCause` default every field. All read their params from a map
only (keys by name as str or bin, or by field index; unknown keys refused) and write every field
back in declaration order. The tests check the documented bodies byte for byte, the family's
rules per operation, the nested records (equations, named values, the causal mode, the risk
models with their options, edges) and the canonical fixed point.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    check_documented_body, FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap,
    fixstr, mapping, negfixint, text, u8, u16, u32, u64, params_body as body, params_error as error,
    canonical_params as canonical, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params
from request_strategies import records, unit_spelling

# --- the operations --------------------------------------------------------------------------

EQUATIONS = "equations"
VALUES = "named values"
MODE = "mode"
F64S = "floats"
USIZE = "usize"
TEXT = "text"
BOOL = "bool"
TEXTS = "texts"
EDGES = "edges"
HOPS = "max hops"
FACTOR = "factor 0.85"
TOLERANCE = "tolerance"
ITERATIONS = "iterations"
MODEL = "risk model"

FLAGS = (opt("writeback", BOOL), opt("as_claim", BOOL))
OPERATIONS = tuple(Operation(*entry) for entry in (
    ("CausalEstimate", 317, (req("variables", EQUATIONS), req("do_values", VALUES), req("mode", MODE))),
    ("CausalCounterfactual", 318, (req("variables", EQUATIONS), req("actual", VALUES), req("do_values", VALUES))),
    ("MineCausalImpact", 420, (opt("series", F64S), opt("control", F64S), opt("intervention_index", USIZE),
                               opt("series_id", TEXT)) + FLAGS),
    ("MineRootCause", 422, (opt("nodes", TEXTS), opt("scores", F64S), opt("edges", EDGES), opt("symptom", TEXT),
                            opt("max_hops", HOPS), opt("decay", FACTOR)) + FLAGS),
    ("MineRiskPropagation", 423, (opt("nodes", TEXTS), opt("seed", F64S), opt("edges", EDGES), opt("damping", FACTOR),
                                  opt("tolerance", TOLERANCE), opt("max_iterations", ITERATIONS),
                                  opt("model", MODEL)) + FLAGS),
))
BY_NAME = {op.name: op for op in OPERATIONS}


def equation(id_: str, parents: list[tuple[str, float]], bias: float, noise: float) -> bytes:
    """One structural equation as written."""
    return params(("id", text(id_)), ("parents", array(*(array(text(n), f64(w)) for n, w in parents))),
                  ("bias", f64(bias)), ("noise_var", f64(noise)))


SHARE = params(("kind", fixstr("share")))


def impact(kind: str, hops=fixint(8), samples=u16(2000), rng_seed=fixint(0), top_paths=fixint(10),
           attribute_seeds=FALSE, assess=fixarray(0), scope=fixstr(""), as_of_ms=fixint(0)) -> bytes:
    """An impact model as written: its tag first, then the eight options."""
    return params(("kind", text(kind)), ("hops", hops), ("samples", samples), ("rng_seed", rng_seed),
                  ("top_paths", top_paths), ("attribute_seeds", attribute_seeds), ("assess", assess),
                  ("scope", scope), ("as_of_ms", as_of_ms))


# One input and its canonical form per field kind; values differ by field so that a field written
# in the wrong place shows.
SAMPLE = {
    EQUATIONS: lambda field: (array(array(bin8(b"y"), array(array(fixstr("x"), fixint(2))), fixint(0), f32(0.5))),
                              array(equation("y", [("x", 2.0)], 0.0, 0.5))),
    VALUES: lambda field: (mapping((text(field), fixint(1)), (fixstr("a"), f32(2.0))),
                           mapping((fixstr("a"), f64(2.0)), (text(field), f64(1.0)))),
    MODE: lambda field: (mapping((fixint(1), NIL)), fixstr("Observe")),
    F64S: lambda field: (array(fixint(len(field)), f32(0.5)), array(f64(len(field)), f64(0.5))),
    USIZE: lambda field: (u64(300), u16(300)),
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    BOOL: lambda field: (TRUE, TRUE),
    TEXTS: lambda field: (array(bin8(field.encode())), array(text(field))),
    EDGES: lambda field: (array(array(fixstr("a"), bin8(b"b"), fixint(3))),
                          array(array(fixstr("a"), fixstr("b"), f64(3.0)))),
    HOPS: lambda field: (u32(7), fixint(7)),
    FACTOR: lambda field: (fixint(len(field)), f64(len(field))),
    TOLERANCE: lambda field: (f32(0.25), f64(0.25)),
    ITERATIONS: lambda field: (u64(1000), u16(1000)),
    MODEL: lambda field: (array(fixstr("noisy_or"), fixint(3)), impact("noisy_or", hops=fixint(3))),
}

FAMILY = Family(
    SAMPLE,
    default={F64S: fixarray(0), USIZE: fixint(0), TEXT: fixstr(""), BOOL: FALSE, TEXTS: fixarray(0),
             EDGES: fixarray(0), HOPS: fixint(5), FACTOR: f64(0.85), TOLERANCE: f64(1e-9),
             ITERATIONS: fixint(100), MODEL: SHARE},
    texts=frozenset({TEXT}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "CausalEstimate", params(("variables", fixarray(0)), ("do_values", fixmap(0)), ("mode", fixstr("Intervene"))),
        "82 a6 6d 65 74 68 6f 64 ae 43 61 75 73 61 6c 45 73 74 69 6d 61 74 65 a6 70 61 72 61 6d 73 83"
        " a9 76 61 72 69 61 62 6c 65 73 90 a9 64 6f 5f 76 61 6c 75 65 73 80 a4 6d 6f 64 65 a9 49 6e 74"
        " 65 72 76 65 6e 65", id="CausalEstimate"),
    pytest.param(
        "MineRootCause", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 ad 4d 69 6e 65 52 6f 6f 74 43 61 75 73 65 a6 70 61 72 61 6d 73 88 a5"
        " 6e 6f 64 65 73 90 a6 73 63 6f 72 65 73 90 a5 65 64 67 65 73 90 a7 73 79 6d 70 74 6f 6d a0 a8"
        " 6d 61 78 5f 68 6f 70 73 05 a5 64 65 63 61 79 cb 3f eb 33 33 33 33 33 33 a9 77 72 69 74 65 62"
        " 61 63 6b c2 a8 61 73 5f 63 6c 61 69 6d c2", id="MineRootCause"),
    pytest.param(
        "MineRiskPropagation", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 b3 4d 69 6e 65 52 69 73 6b 50 72 6f 70 61 67 61 74 69 6f 6e a6 70 61"
        " 72 61 6d 73 89 a5 6e 6f 64 65 73 90 a4 73 65 65 64 90 a5 65 64 67 65 73 90 a7 64 61 6d 70 69"
        " 6e 67 cb 3f eb 33 33 33 33 33 33 a9 74 6f 6c 65 72 61 6e 63 65 cb 3e 11 2e 0b e8 26 d6 95 ae"
        " 6d 61 78 5f 69 74 65 72 61 74 69 6f 6e 73 64 a5 6d 6f 64 65 6c 81 a4 6b 69 6e 64 a5 73 68 61"
        " 72 65 a9 77 72 69 74 65 62 61 63 6b c2 a8 61 73 5f 63 6c 61 69 6d c2", id="MineRiskPropagation"),
    pytest.param(
        "MineCausalImpact", params(("intervention_index", u64(300))),
        "82 a6 6d 65 74 68 6f 64 b0 4d 69 6e 65 43 61 75 73 61 6c 49 6d 70 61 63 74 a6 70 61 72 61 6d"
        " 73 86 a6 73 65 72 69 65 73 90 a7 63 6f 6e 74 72 6f 6c 90 b2 69 6e 74 65 72 76 65 6e 74 69 6f"
        " 6e 5f 69 6e 64 65 78 cd 01 2c a9 73 65 72 69 65 73 5f 69 64 a0 a9 77 72 69 74 65 62 61 63 6b"
        " c2 a8 61 73 5f 63 6c 61 69 6d c2", id="MineCausalImpact"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    # The method may also be named by its index in the operation table.
    check_documented_body(name, given, expected)


# --- causal questions ------------------------------------------------------------------------

def estimate(variables: bytes = fixarray(0), do_values: bytes = fixmap(0), mode: bytes = fixstr("Observe")) -> bytes:
    return params(("variables", variables), ("do_values", do_values), ("mode", mode))


def estimate_body(variables: bytes = fixarray(0), do_values: bytes = fixmap(0), mode: str = "Observe") -> bytes:
    return canonical("CausalEstimate", ("variables", variables), ("do_values", do_values), ("mode", text(mode)))


Y = equation("y", [("x", 2.0)], 0.5, 1.0)


@pytest.mark.parametrize("spelled", [
    # map in another key order, integer weight, integer noise
    params(("noise_var", fixint(1)), ("bias", f64(0.5)), ("parents", array(array(fixstr("x"), fixint(2)))),
           ("id", fixstr("y"))),
    # the sequence of its four values, names as bin, a single-precision weight
    array(bin8(b"y"), array(array(bin8(b"x"), f32(2.0))), f64(0.5), u8(1)),
    # index keys in every accepted width
    mapping((fixint(0), fixstr("y")), (u8(1), array(array(fixstr("x"), fixint(2)))), (u64(2), f64(0.5)),
            (fixint(3), fixint(1))),
    # names and indexes that are no field are dropped with their values, whatever these hold
    mapping((fixstr("weight"), array(TRUE)), (fixint(4), NIL), (u64(2**64 - 1), fixmap(0)), (fixstr("id"), fixstr("y")),
            (fixstr("parents"), array(array(fixstr("x"), fixint(2)))), (fixstr("bias"), f64(0.5)),
            (bin8(b"noise\xff"), fixint(9)), (fixstr("noise_var"), fixint(1))),
], ids=["map", "sequence", "index-keys", "unknown-keys"])
def test_equation_spellings(spelled):
    assert body("CausalEstimate", estimate(array(spelled))) == estimate_body(array(Y))


def test_equations_and_parents_keep_order_repeats_and_cycles():
    a = equation("a", [("a", -1.0), ("b", 0.0), ("a", 1.0)], 0.0, -3.0)
    assert body("CausalEstimate", estimate(array(a, Y, a))) == estimate_body(array(a, Y, a))


@pytest.mark.parametrize(("given", "written"), [
    (mapping((fixstr("b"), f64(1.0)), (fixstr("a"), f64(2.0))), mapping((fixstr("a"), f64(2.0)), (fixstr("b"), f64(1.0)))),
    (mapping((fixstr("a"), fixint(1)), (bin8(b"a"), fixint(2))), mapping((fixstr("a"), f64(2.0)))),
    (mapping((fixstr("\u00e9"), negfixint(-1)), (fixstr("z"), u64(2**64 - 1))),
     mapping((fixstr("z"), f64(2.0**64)), (fixstr("\u00e9"), f64(-1.0)))),
    (mapping((fixstr("x"), f64(math.inf))), mapping((fixstr("x"), f64(math.inf)))),
], ids=["ascending", "last-of-repeated", "byte-order", "infinite"])
def test_named_values(given, written):
    assert body("CausalEstimate", estimate(do_values=given)) == estimate_body(do_values=written)
    counterfactual = params(("variables", fixarray(0)), ("actual", given), ("do_values", given))
    assert body("CausalCounterfactual", counterfactual) == canonical(
        "CausalCounterfactual", ("variables", fixarray(0)), ("actual", written), ("do_values", written))


@pytest.mark.parametrize("mode", [
    fixstr("Intervene"), mapping((fixstr("Intervene"), NIL)), mapping((bin8(b"Intervene"), fixmap(0))),
    mapping((fixint(0), NIL)), mapping((u8(0), NIL)), mapping((u64(0), fixmap(0))),
])
def test_mode_spellings(mode):
    assert body("CausalEstimate", estimate(mode=mode)) == estimate_body(mode="Intervene")


MODES = "`Intervene` or `Observe`"


@pytest.mark.parametrize(("mode", "message"), [
    (fixstr("intervene"), f"unknown variant `intervene`, expected {MODES}"),
    (fixstr("Observed"), f"unknown variant `Observed`, expected {MODES}"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (bin8(b"Observe"), "invalid type: byte array, expected string or map"),
    (NIL, "invalid type: unit value, expected string or map"),
    (array(fixstr("Observe")), "invalid type: sequence, expected string or map"),
    (mapping((fixstr("Observe"), fixint(0))), "invalid type: integer `0`, expected unit"),
    (mapping((fixint(2), NIL)), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixstr("Observe"), NIL), (fixstr("Intervene"), NIL)), "invalid value: map, expected map with a single key"),
])
def test_mode_refusals(mode, message):
    assert error("CausalEstimate", estimate(mode=mode)) == message


def partial_equation(*entries: tuple[str, bytes]) -> bytes:
    return estimate(array(params(*entries)))


@pytest.mark.parametrize(("given", "message"), [
    (params(("variables", fixarray(0)), ("do_values", fixmap(0))), "missing field `mode`"),
    (params(("do_values", fixmap(0))), "missing field `variables`"),
    (estimate(NIL), "invalid type: unit value, expected a sequence"),
    (estimate(array(fixstr("y"))), 'invalid type: string "y", expected struct StructuralEquationWire'),
    (estimate(array(array(fixstr("y"), fixarray(0), fixint(0)))),
     "invalid length 3, expected struct StructuralEquationWire with 4 elements"),
    (estimate(array(array(fixstr("y"), fixarray(0), fixint(0), fixint(0), fixint(0)))),
     "invalid length 5, expected 4 elements in sequence"),
    (partial_equation(("id", fixstr("y")), ("parents", fixarray(0)), ("bias", fixint(0))), "missing field `noise_var`"),
    (partial_equation(("id", fixstr("y")), ("parents", fixarray(0))), "missing field `bias`"),
    (partial_equation(("id", fixstr("y")), ("id", fixstr("z"))), "duplicate field `id`"),
    (estimate(array(mapping((negfixint(-1), fixstr("y"))))), "invalid type: integer `-1`, expected field identifier"),
    (partial_equation(("id", NIL)), "invalid type: unit value, expected a string"),
    (partial_equation(("bias", fixstr("0"))), 'invalid type: string "0", expected f64'),
    (partial_equation(("parents", array(array(fixstr("x"), fixint(1), fixint(2))))),
     "invalid length 3, expected 2 elements in sequence"),
    (partial_equation(("parents", array(array(fixstr("x"))))), "invalid length 1, expected a tuple of size 2"),
    (partial_equation(("parents", array(params(("x", fixint(1)))))), "invalid type: map, expected a tuple of size 2"),
    (partial_equation(("parents", fixmap(0))), "invalid type: map, expected a sequence"),
    (estimate(do_values=array(fixstr("a"))), "invalid type: sequence, expected a map"),
    (estimate(do_values=mapping((fixstr("a"), NIL))), "invalid type: unit value, expected f64"),
    (estimate(do_values=mapping((fixint(1), f64(1.0)))), "invalid type: integer `1`, expected a string"),
    (estimate(do_values=mapping((bin8(b"\xff"), f64(1.0)))), "invalid value: byte array, expected a string"),
])
def test_causal_refusals(given, message):
    assert error("CausalEstimate", given) == message


def test_an_unknown_key_is_dropped_in_an_equation_but_refused_in_the_params():
    spelled = params(("id", fixstr("y")), ("parents", array(array(fixstr("x"), fixint(2)))), ("bias", f64(0.5)),
                     ("noise_var", fixint(1)), ("weight", fixint(1)))
    assert body("CausalEstimate", estimate(array(spelled))) == estimate_body(array(Y))
    assert error("CausalEstimate", params(("variables", fixarray(0)), ("weight", fixint(1)))) == \
        "unknown field `weight`, expected one of `variables`, `do_values`, `mode`"


# --- risk propagation ------------------------------------------------------------------------

RISK_FIELDS = [("nodes", fixarray(0)), ("seed", fixarray(0)), ("edges", fixarray(0)), ("damping", f64(0.85)),
               ("tolerance", f64(1e-9)), ("max_iterations", fixint(100)), ("model", SHARE), ("writeback", FALSE),
               ("as_claim", FALSE)]


def risk_body(model: bytes) -> bytes:
    return canonical("MineRiskPropagation", *(("model", model) if k == "model" else (k, v) for k, v in RISK_FIELDS))


NOISY_OR_DEFAULTS = (
    "89 a4 6b 69 6e 64 a8 6e 6f 69 73 79 5f 6f 72 a4 68 6f 70 73 08 a7 73 61 6d 70 6c 65 73 cd 07 d0 a8 72 6e 67"
    " 5f 73 65 65 64 00 a9 74 6f 70 5f 70 61 74 68 73 0a af 61 74 74 72 69 62 75 74 65 5f 73 65 65 64 73 c2 a6 61"
    " 73 73 65 73 73 90 a5 73 63 6f 70 65 a0 a8 61 73 5f 6f 66 5f 6d 73 00")


def test_noisy_or_defaults_byte_for_byte():
    model = params(("kind", fixstr("noisy_or")))
    assert body("MineRiskPropagation", params(("model", model))) == risk_body(bytes.fromhex(NOISY_OR_DEFAULTS))
    assert impact("noisy_or").hex(" ") == NOISY_OR_DEFAULTS


@pytest.mark.parametrize(("model", "written"), [
    (params(("kind", fixstr("share")), ("hops", fixint(3))), SHARE),
    (mapping((fixstr("hops"), array(NIL)), (bin8(b"kind"), bin8(b"share")), (fixint(0), TRUE)), SHARE),
    (params(("kind", fixint(0))), SHARE),
    (array(fixstr("share")), SHARE),
    (params(("kind", fixint(2))), impact("independent_cascade")),
    (params(("kind", u64(1))), impact("noisy_or")),
    (array(fixstr("independent_cascade"), fixint(2), u16(500)),
     impact("independent_cascade", hops=fixint(2), samples=u16(500))),
    (array(fixint(1), u8(0), fixint(0), fixint(0), fixint(0), TRUE, array(bin8(b"a")), bin8(b"s"), u64(5)),
     impact("noisy_or", hops=fixint(0), samples=fixint(0), top_paths=fixint(0), attribute_seeds=TRUE,
            assess=array(fixstr("a")), scope=fixstr("s"), as_of_ms=fixint(5))),
    # options beside the tag in any order, integer keys as option indexes, unknown ones skipped
    (mapping((fixstr("scope"), fixstr("team")), (fixstr("extra"), params(("k", fixint(1)))), (fixint(0), fixint(3)),
             (fixstr("kind"), fixstr("noisy_or")), (fixint(8), NIL), (u64(2), u16(256)), (fixstr("hops_"), TRUE)),
     impact("noisy_or", hops=fixint(3), rng_seed=u16(256), scope=fixstr("team"))),
    (params(("kind", fixstr("noisy_or")), ("hops", u32(2**32 - 1))), impact("noisy_or", hops=u32(2**32 - 1))),
], ids=["share-drops-options", "share-bin-tag", "share-index", "share-sequence", "cascade-index", "noisy-or-u64-index",
        "cascade-sequence", "full-sequence", "options-by-map", "largest-hops"])
def test_risk_model_spellings(model, written):
    assert body("MineRiskPropagation", params(("model", model))) == risk_body(written)


KINDS = "one of `share`, `noisy_or`, `independent_cascade`"


@pytest.mark.parametrize(("model", "message"), [
    (NIL, "invalid type: unit value, expected internally tagged enum RiskModel"),
    (fixstr("share"), 'invalid type: string "share", expected internally tagged enum RiskModel'),
    (bin8(b"share"), "invalid type: byte array, expected internally tagged enum RiskModel"),
    (params(("hops", fixint(3))), "missing field `kind`"),
    (fixmap(0), "missing field `kind`"),
    (fixarray(0), "missing field `kind`"),
    (params(("kind", fixstr("share")), ("kind", fixstr("share"))), "duplicate field `kind`"),
    (params(("kind", fixstr("Share"))), f"unknown variant `Share`, expected {KINDS}"),
    (params(("kind", bin8(b"casc\xffade"))), f"unknown variant `casc\ufffdade`, expected {KINDS}"),
    (params(("kind", fixint(3))), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (params(("kind", u16(1))), "invalid type: integer `1`, expected variant identifier"),
    (params(("kind", NIL)), "invalid type: unit value, expected variant identifier"),
    (array(fixstr("share"), fixint(1)), "invalid length 1, expected 0 elements in sequence"),
    (params(("kind", fixstr("noisy_or")), ("hops", u64(2**32))), "invalid value: integer `4294967296`, expected u32"),
    (params(("kind", fixstr("noisy_or")), ("samples", negfixint(-1))), "invalid value: integer `-1`, expected u32"),
    (params(("kind", fixstr("noisy_or")), ("rng_seed", f64(1.0))), "invalid type: floating point `1.0`, expected u64"),
    (params(("kind", fixstr("noisy_or")), ("attribute_seeds", array(fixstr("a")))),
     "invalid type: sequence, expected a boolean"),
    (params(("kind", fixstr("noisy_or")), ("assess", TRUE)), "invalid type: boolean `true`, expected a sequence"),
    (params(("kind", fixstr("noisy_or")), ("scope", NIL)), "invalid type: unit value, expected a string"),
    (mapping((fixstr("kind"), fixstr("noisy_or")), (fixstr("hops"), fixint(1)), (fixint(0), fixint(2))),
     "duplicate field `hops`"),
    (mapping((fixstr("kind"), fixstr("noisy_or")), (u16(0), fixint(1))),
     "invalid type: integer `0`, expected field identifier"),
    (array(fixstr("noisy_or"), *([fixint(0)] * 4), FALSE, fixarray(0), fixstr(""), fixint(0), fixint(0)),
     "invalid length 9, expected 8 elements in sequence"),
])
def test_risk_model_refusals(model, message):
    assert error("MineRiskPropagation", params(("model", model))) == message


@pytest.mark.parametrize(("edges", "outcome"), [
    (array(array(fixstr("a"), bin8(b"b"), fixint(1))), array(array(fixstr("a"), fixstr("b"), f64(1.0)))),
    (array(array(fixstr("x"), fixstr("x"), f64(math.nan)), array(fixstr("x"), fixstr("x"), f64(-0.0))),
     array(array(fixstr("x"), fixstr("x"), f64(math.nan)), array(fixstr("x"), fixstr("x"), f64(-0.0)))),
    (array(array(fixstr("a"), fixstr("b"))), "invalid length 2, expected a tuple of size 3"),
    (array(array(fixstr("a"), fixstr("b"), fixint(1), fixint(2))), "invalid length 4, expected 3 elements in sequence"),
    (array(fixstr("a")), 'invalid type: string "a", expected a tuple of size 3'),
    (array(params(("a", fixstr("b")))), "invalid type: map, expected a tuple of size 3"),
    (array(array(fixstr("a"), fixint(1), fixint(1))), "invalid type: integer `1`, expected a string"),
    (NIL, "invalid type: unit value, expected a sequence"),
])
@pytest.mark.parametrize("name", ["MineRiskPropagation", "MineRootCause"])
def test_edges(name, edges, outcome):
    given = params(("edges", edges))
    if isinstance(outcome, str):
        assert error(name, given) == outcome
    else:
        written = body(name, fixmap(0)).replace(fixstr("edges") + fixarray(0), fixstr("edges") + outcome)
        assert body(name, given) == written


def test_root_cause_symptom_is_plain_text():
    assert error("MineRootCause", params(("symptom", NIL))) == "invalid type: unit value, expected a string"
    assert error("MineRootCause", params(("max_hop", fixint(5)))) == (
        "unknown field `max_hop`, expected one of `nodes`, `scores`, `edges`, `symptom`, `max_hops`, `decay`, "
        "`writeback`, `as_claim`")
    assert body("MineRootCause", mapping((fixint(7), TRUE))) == body("MineRootCause", params(("as_claim", TRUE)))


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=20)
floats = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
counts = st.integers(0, 2**64 - 1)
u32s = st.integers(0, 2**32 - 1)
equations = records(("id", "parents", "bias", "noise_var"),
                    texts, st.lists(st.tuples(texts, floats), max_size=3), floats, floats)
option_names = ("hops", "samples", "rng_seed", "top_paths", "attribute_seeds", "assess", "scope", "as_of_ms")
option_values = (u32s, u32s, counts, u32s, st.booleans(), st.lists(texts, max_size=3), texts, counts)


@st.composite
def risk_models(draw):
    kind = draw(st.sampled_from(["share", "noisy_or", "independent_cascade"]))
    tag = draw(st.sampled_from([kind, ["share", "noisy_or", "independent_cascade"].index(kind)]))
    if kind == "share":
        extra = draw(st.dictionaries(st.sampled_from(option_names + ("x",)), st.integers(0, 5), max_size=2))
        return draw(st.sampled_from([{"kind": tag, **extra}, {**extra, "kind": tag}, [tag]]))
    values = [draw(s) for s in option_values]
    n = draw(st.integers(0, 8))
    if draw(st.booleans()):
        return [tag, *values[:n]]
    options = dict(draw(st.permutations(list(zip(option_names, values))))[:n])
    return {**options, "kind": tag}


STRATEGY = {
    EQUATIONS: st.lists(equations, max_size=3), VALUES: st.dictionaries(texts, floats, max_size=3),
    MODE: unit_spelling(["Intervene", "Observe"]), F64S: st.lists(floats, max_size=4), USIZE: counts, TEXT: texts,
    BOOL: st.booleans(), TEXTS: st.lists(texts, max_size=4), EDGES: st.lists(st.tuples(texts, texts, floats), max_size=4),
    HOPS: counts, FACTOR: floats, TOLERANCE: floats, ITERATIONS: counts, MODEL: risk_models(),
}

FAMILIES = {
    "causal": ("CausalEstimate", "CausalCounterfactual", "MineCausalImpact"),
    "risk": ("MineRiskPropagation", "MineRootCause"),
}


@pytest.mark.parametrize("family", FAMILIES)
def test_canonical_body_reads_back_to_itself(family):
    @settings(max_examples=150, deadline=None)
    @given(typed_params([BY_NAME[name] for name in FAMILIES[family]], STRATEGY))
    def check(case):
        written_params(*case, strict_map_key=False)

    check()
