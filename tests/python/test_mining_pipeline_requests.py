"""Canonical bodies of the mining pipeline operations, read from hand-spelled frames.

`MiningPipelineTrain`, `MiningPipelineEvaluate`, `MiningPipelineServe`, `MiningPipelinePredict`
and `MiningPipelineCompare` read their params from a map only (keys by name as str or bin, or by
field index; unknown keys refused), require `name` and, per operation, the specification or the
versions, and write every field back in declaration order, an absent source as nil. The
specification of training and its split and model records are lenient: a map whose unknown keys
are skipped, or the sequence of their values. The tests check the documented bodies byte for
byte, the family's rules per operation, the specification and the canonical fixed point.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    check_documented_body, FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap,
    fixstr, i8, mapping, negfixint, text, u8, u16, u64, params_body as body, params_error as error,
    canonical_params as canonical, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params
from request_strategies import records

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
VERSION = "version"
SOURCE = "graph source"
ROWS = "rows"
LABELS = "labels"
SPEC = "spec"
WRITEBACK = "writeback false"
TRAIN_WRITEBACK = "writeback true"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("MiningPipelineTrain", 410, (req("name", TEXT), opt("source", SOURCE), opt("x", ROWS), opt("y", LABELS),
                                  req("spec", SPEC), opt("writeback", TRAIN_WRITEBACK))),
    ("MiningPipelineEvaluate", 411, (req("name", TEXT), opt("version", VERSION), opt("source", SOURCE),
                                     opt("x", ROWS), opt("y", LABELS))),
    ("MiningPipelineServe", 412, (req("name", TEXT), req("version", VERSION))),
    ("MiningPipelinePredict", 413, (req("name", TEXT), opt("version", VERSION), opt("source", SOURCE),
                                    opt("x", ROWS), opt("writeback", WRITEBACK))),
    ("MiningPipelineCompare", 414, (req("name", TEXT), req("version_a", VERSION), req("version_b", VERSION))),
))
BY_NAME = {op.name: op for op in OPERATIONS}

DEFAULT_SPLIT = params(("test_ratio", f64(0.25)), ("shuffle", TRUE), ("seed", fixint(42)))
DEFAULT_MODEL = params(("family", fixstr("classify")), ("algorithm", fixstr("")), ("params", fixmap(0)))


def written_spec(features=fixarray(0), split=DEFAULT_SPLIT, label=fixstr(""), model=DEFAULT_MODEL) -> bytes:
    """A specification as written: its four fields, defaults unless given."""
    return params(("features", features), ("split", split), ("label_property", label), ("model", model))


SOURCE_N = params(("node_label", fixstr("N")), ("direction", fixstr("any")))

# One input and its canonical form per field kind; texts differ by field so that a field written
# in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    VERSION: lambda field: (u64(len(field)), fixint(len(field))),
    SOURCE: lambda field: (array(fixstr("N")), SOURCE_N),
    ROWS: lambda field: (array(array(fixint(1), f32(0.5)), fixarray(0)), array(array(f64(1.0), f64(0.5)), fixarray(0))),
    LABELS: lambda field: (array(i8(-1), u16(200)), array(negfixint(-1), u8(200))),
    SPEC: lambda field: (mapping((fixint(3), fixmap(0))), written_spec()),
    WRITEBACK: lambda field: (TRUE, TRUE),
    TRAIN_WRITEBACK: lambda field: (FALSE, FALSE),
}

FAMILY = Family(
    SAMPLE,
    default={VERSION: fixint(0), SOURCE: NIL, ROWS: fixarray(0), LABELS: fixarray(0), WRITEBACK: FALSE,
             TRAIN_WRITEBACK: TRUE},
    texts=frozenset({TEXT}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "MiningPipelineServe", params(("name", fixstr("p")), ("version", fixint(3))),
        "82 a6 6d 65 74 68 6f 64 b3 4d 69 6e 69 6e 67 50 69 70 65 6c 69 6e 65 53 65 72 76 65 a6 70 61"
        " 72 61 6d 73 82 a4 6e 61 6d 65 a1 70 a7 76 65 72 73 69 6f 6e 03", id="MiningPipelineServe"),
    pytest.param(
        "MiningPipelineTrain", params(("name", fixstr("p")), ("spec", params(("model", fixmap(0))))),
        "82 a6 6d 65 74 68 6f 64 b3 4d 69 6e 69 6e 67 50 69 70 65 6c 69 6e 65 54 72 61 69 6e a6 70 61"
        " 72 61 6d 73 86 a4 6e 61 6d 65 a1 70 a6 73 6f 75 72 63 65 c0 a1 78 90 a1 79 90 a4 73 70 65 63"
        " 84 a8 66 65 61 74 75 72 65 73 90 a5 73 70 6c 69 74 83 aa 74 65 73 74 5f 72 61 74 69 6f cb 3f"
        " d0 00 00 00 00 00 00 a7 73 68 75 66 66 6c 65 c3 a4 73 65 65 64 2a ae 6c 61 62 65 6c 5f 70 72"
        " 6f 70 65 72 74 79 a0 a5 6d 6f 64 65 6c 83 a6 66 61 6d 69 6c 79 a8 63 6c 61 73 73 69 66 79 a9"
        " 61 6c 67 6f 72 69 74 68 6d a0 a6 70 61 72 61 6d 73 80 a9 77 72 69 74 65 62 61 63 6b c3",
        id="MiningPipelineTrain"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    # The method may also be named by its index in the operation table.
    check_documented_body(name, given, expected)


@pytest.mark.parametrize(("labels", "written"), [
    (array(negfixint(-1)), "91 ff"),
    (array(u8(200)), "91 cc c8"),
    (array(u64(200), i8(-100), u64(2**63 - 1)), "93 cc c8 d0 9c cf 7f ff ff ff ff ff ff ff"),
    (array(b"\xd3" + (-(2**63)).to_bytes(8, "big", signed=True)), "91 d3 80 00 00 00 00 00 00 00"),
])
def test_labels_take_their_smallest_form(labels, written):
    out = body("MiningPipelineEvaluate", params(("name", fixstr("p")), ("y", labels)))
    assert out.endswith(fixstr("y") + bytes.fromhex(written))


@pytest.mark.parametrize(("version", "written"), [
    (u64(0), "00"), (u64(2**32), "cf 00 00 00 01 00 00 00 00"), (u16(300), "cd 01 2c"),
])
def test_versions_take_their_smallest_form(version, written):
    out = body("MiningPipelineServe", params(("name", fixstr("p")), ("version", version)))
    assert out.endswith(fixstr("version") + bytes.fromhex(written))


@pytest.mark.parametrize(("name", "given", "message"), [
    ("MiningPipelineTrain", params(("version", fixint(1))),
     "unknown field `version`, expected one of `name`, `source`, `x`, `y`, `spec`, `writeback`"),
    ("MiningPipelineTrain", params(("name", fixstr("p"))), "missing field `spec`"),
    ("MiningPipelineTrain", params(("spec", params(("model", fixmap(0))))), "missing field `name`"),
    ("MiningPipelineTrain", mapping((fixint(6), FALSE)), "invalid value: integer `6`, expected field index 0 <= i < 6"),
    ("MiningPipelineServe", params(("name", fixstr("p"))), "missing field `version`"),
    ("MiningPipelineCompare", params(("name", fixstr("p")), ("version_a", fixint(1))), "missing field `version_b`"),
    ("MiningPipelineCompare", params(("name", fixstr("p"))), "missing field `version_a`"),
    ("MiningPipelineServe", params(("name", fixstr("p")), ("version", negfixint(-1))),
     "invalid value: integer `-1`, expected u64"),
    ("MiningPipelineServe", params(("name", fixstr("p")), ("version", f64(2.0))),
     "invalid type: floating point `2.0`, expected u64"),
    ("MiningPipelineEvaluate", params(("name", fixstr("p")), ("y", array(f64(1.0)))),
     "invalid type: floating point `1.0`, expected i64"),
    ("MiningPipelineEvaluate", params(("name", fixstr("p")), ("y", array(u64(2**63)))),
     "invalid value: integer `9223372036854775808`, expected i64"),
    ("MiningPipelinePredict", params(("name", fixstr("p")), ("x", array(fixint(1)))),
     "invalid type: integer `1`, expected a sequence"),
    ("MiningPipelinePredict", params(("name", fixstr("p")), ("x", NIL)), "invalid type: unit value, expected a sequence"),
    ("MiningPipelinePredict", params(("name", fixstr("p")), ("source", fixstr("N"))),
     'invalid type: string "N", expected struct GraphSource'),
    ("MiningPipelineEvaluate", params(("name", fixstr("p")), ("source", fixmap(0))), "missing field `node_label`"),
])
def test_pipeline_refusals(name, given, message):
    assert error(name, given) == message


def test_writeback_defaults_differ_between_training_and_prediction():
    train = body("MiningPipelineTrain", params(("name", fixstr("p")), ("spec", params(("model", fixmap(0))))))
    assert train.endswith(fixstr("writeback") + TRUE)
    predict = body("MiningPipelinePredict", params(("name", fixstr("p"))))
    assert predict == canonical("MiningPipelinePredict", ("name", fixstr("p")), ("version", fixint(0)),
                                ("source", NIL), ("x", fixarray(0)), ("writeback", FALSE))


# --- the specification -----------------------------------------------------------------------

def train(spec: bytes) -> bytes:
    return params(("name", fixstr("p")), ("spec", spec))


def train_body(spec: bytes) -> bytes:
    return canonical("MiningPipelineTrain", ("name", fixstr("p")), ("source", NIL), ("x", fixarray(0)),
                     ("y", fixarray(0)), ("spec", spec), ("writeback", TRUE))


NORMALIZE = params(("step", fixstr("normalize")))
GIVEN_MODEL = params(("family", fixstr("regress")), ("algorithm", fixstr("ols")), ("params", params(("a", f64(0.5)))))
FULL = written_spec(array(NORMALIZE), params(("test_ratio", f64(0.3)), ("shuffle", FALSE), ("seed", fixint(7))),
                    fixstr("label"), GIVEN_MODEL)


@pytest.mark.parametrize(("spec", "written"), [
    (array(array(array(fixstr("normalize"))), array(f64(0.3), FALSE, fixint(7)), bin8(b"label"),
           array(fixstr("regress"), fixstr("ols"), params(("a", f64(0.5))))), FULL),
    (mapping((fixint(3), GIVEN_MODEL), (fixstr("extra"), mapping((fixint(1), array(NIL)))), (u8(7), TRUE),
             (fixint(2), fixstr("label")), (u64(1), array(f64(0.3), FALSE, fixint(7))),
             (bin8(b"features"), array(params(("x", fixint(1)), ("step", fixstr("normalize")))))), FULL),
    (params(("split", fixmap(0)), ("model", fixmap(0))), written_spec()),
    (params(("split", fixarray(0)), ("model", fixarray(0))), written_spec()),
    (params(("split", array(f64(0.3))), ("model", fixmap(0))),
     written_spec(split=params(("test_ratio", f64(0.3)), ("shuffle", TRUE), ("seed", fixint(42))))),
    (params(("split", mapping((fixstr("seed"), fixint(0)), (fixint(7), fixmap(0)), (fixstr("more"), array(TRUE)),
                              (fixstr("test_ratio"), fixint(1)))), ("model", fixmap(0))),
     written_spec(split=params(("test_ratio", f64(1.0)), ("shuffle", TRUE), ("seed", fixint(0))))),
    (params(("split", params(("test_ratio", f64(1.5)))), ("model", fixmap(0))),
     written_spec(split=params(("test_ratio", f64(1.5)), ("shuffle", TRUE), ("seed", fixint(42))))),
    (params(("model", params(("algorithm", fixstr("knn"))))),
     written_spec(model=params(("family", fixstr("classify")), ("algorithm", fixstr("knn")), ("params", fixmap(0))))),
    (params(("model", params(("params", NIL)))),
     written_spec(model=params(("family", fixstr("classify")), ("algorithm", fixstr("")), ("params", NIL)))),
    (params(("model", array(fixstr("f"), fixstr("a"), array(fixint(1), f64(2.5))))),
     written_spec(model=params(("family", fixstr("f")), ("algorithm", fixstr("a")),
                               ("params", array(fixint(1), f64(2.5)))))),
    (params(("model", params(("params", params(("b", fixint(1)), ("a", fixint(2)), ("b", f64(float("inf")))))))),
     written_spec(model=params(("family", fixstr("classify")), ("algorithm", fixstr("")),
                               ("params", params(("a", fixint(2)), ("b", NIL)))))),
], ids=["sequence", "index-keys", "empty-split", "empty-sequences", "short-split", "split-skips", "split-no-range",
        "model-algorithm", "model-null-params", "model-sequence", "model-json"])
def test_specification_spellings(spec, written):
    assert body("MiningPipelineTrain", train(spec)) == train_body(written)


@pytest.mark.parametrize(("spec", "message"), [
    (array(fixarray(0)), "invalid length 3, expected struct PipelineSpec with 4 elements"),
    (fixarray(0), "invalid length 3, expected struct PipelineSpec with 4 elements"),
    (array(fixarray(0), fixmap(0), fixstr(""), fixmap(0), NIL), "invalid length 5, expected 4 elements in sequence"),
    (params(("features", fixarray(0))), "missing field `model`"),
    (NIL, "invalid type: unit value, expected struct PipelineSpec"),
    (params(("model", fixmap(0)), ("model", fixmap(0))), "duplicate field `model`"),
    (params(("features", NIL), ("model", fixmap(0))), "invalid type: unit value, expected a sequence"),
    (params(("split", NIL), ("model", fixmap(0))), "invalid type: unit value, expected struct SplitSpec"),
    (params(("label_property", NIL), ("model", fixmap(0))), "invalid type: unit value, expected a string"),
    (params(("model", NIL)), "invalid type: unit value, expected struct ModelSpec"),
    (params(("model", fixstr("x"))), 'invalid type: string "x", expected struct ModelSpec'),
    (params(("split", fixstr("x")), ("model", fixmap(0))), 'invalid type: string "x", expected struct SplitSpec'),
    (params(("split", params(("shuffle", fixint(1)))), ("model", fixmap(0))),
     "invalid type: integer `1`, expected a boolean"),
    (params(("split", params(("seed", negfixint(-1)))), ("model", fixmap(0))),
     "invalid value: integer `-1`, expected u64"),
    (params(("split", array(f64(0.3), TRUE, fixint(1), fixint(2))), ("model", fixmap(0))),
     "invalid length 4, expected 3 elements in sequence"),
    (params(("split", array(f64(0.3), NIL)), ("model", fixmap(0))), "invalid type: unit value, expected a boolean"),
    (params(("model", params(("family", fixstr("a")), ("family", fixstr("a"))))), "duplicate field `family`"),
    (params(("model", params(("params", mapping((bin8(b"k"), NIL)))))), "invalid type: byte array, expected a string key"),
    (params(("model", params(("params", bin8(b"v"))))), "invalid type: byte array, expected any valid JSON value"),
    (params(("model", mapping((u16(0), fixstr("f"))))), "invalid type: integer `0`, expected field identifier"),
    (params(("features", array(params(("step", fixstr("scale"))))), ("model", fixmap(0))),
     "unknown variant `scale`, expected one of `embedding`, `node_vector`, `normalize`"),
])
def test_specification_refusals(spec, message):
    assert error("MiningPipelineTrain", train(spec)) == message


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=20)
floats = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
counts = st.integers(0, 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False, allow_infinity=False)
    | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=8)
graph_sources = records(("node_label", "direction", "relation", "limit"), texts, texts, st.none() | texts, counts)
steps = st.one_of(
    st.sampled_from([{"step": "normalize"}, {"step": "node_vector"}, ["normalize"], {"step": 1}]),
    st.fixed_dictionaries({"step": st.just("embedding")},
                          optional={"method": texts, "dim": counts, "seed": counts}))
splits = records(("test_ratio", "shuffle", "seed"), floats, st.booleans(), counts)
models = records(("family", "algorithm", "params"), texts, texts, json_values)
specs = records(("features", "split", "label_property", "model"), st.lists(steps, max_size=3), splits, texts, models)

STRATEGY = {
    TEXT: texts, VERSION: counts, SOURCE: st.none() | graph_sources,
    ROWS: st.lists(st.lists(floats, max_size=3), max_size=3),
    LABELS: st.lists(st.integers(-2**63, 2**63 - 1), max_size=4),
    SPEC: specs, WRITEBACK: st.booleans(), TRAIN_WRITEBACK: st.booleans(),
}


@settings(max_examples=200, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY))
def test_canonical_body_reads_back_to_itself(case):
    written_params(*case, strict_map_key=False)
