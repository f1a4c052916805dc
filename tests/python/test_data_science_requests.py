"""Canonical bodies of the data-science requests: kernels, losses and optimiser steps; statistics
and splits; estimator fitting; prediction with a fitted model.

Each of the fifteen operations reads its params from a map only (keys by name as str or bin, or by
field index as fixint, uint 8 or uint 64), refuses unknown and repeated keys, and requires every
field except the hyperparameters of `DsFitEstimator`. Values are checked by kind alone: floats take
any integer or float, counts and seeds any non-negative integer, lists any length, rows any shape,
and nothing is compared with anything else. Bodies are written with every field in declaration
order; the hyperparameters are a map of the present ones only, the fitted model a map of "kind"
and "model".
"""

from __future__ import annotations

import math
import struct

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap, fixstr, i8, mapping, text,
    u8, u16, u32, u64, canonical_params as canonical, params_body as body, params_error as error,
    params_map as params, same_bits,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

FLOAT = "f64"
COUNT = "usize"
SEED = "u64"
FLAG = "bool"
FLOATS = "f64 list"
ROWS = "f64 rows"
LABELS = "usize list"
TEXT = "text"
HYPER = "estimator params"
MODEL = "fitted model"

KERNELS = tuple(Operation(*entry) for entry in (
    ("DsSoftmax", 217, (req("logits", FLOATS), req("temperature", FLOAT))),
    ("DsLogSoftmax", 218, (req("logits", FLOATS),)),
    ("DsCrossEntropy", 219, (req("logits", ROWS), req("labels", LABELS))),
    ("DsDpoLoss", 220,
     (req("policy_chosen", FLOATS), req("policy_rejected", FLOATS), req("ref_chosen", FLOATS),
      req("ref_rejected", FLOATS), req("beta", FLOAT))),
    ("DsGrpoSurrogate", 221,
     (req("logprob", FLOATS), req("old_logprob", FLOATS), req("advantage", FLOATS),
      req("clip_eps", FLOAT))),
    ("DsKlDivergence", 222, (req("logprob", FLOATS), req("ref_logprob", FLOATS))),
    ("DsAdamStep", 223,
     (req("params", FLOATS), req("grads", FLOATS), req("m", FLOATS), req("v", FLOATS),
      req("lr", FLOAT), req("beta1", FLOAT), req("beta2", FLOAT), req("eps", FLOAT),
      req("t", SEED))),
    ("DsSgdStep", 224, (req("params", FLOATS), req("grads", FLOATS), req("lr", FLOAT))),
))
STATISTICS = tuple(Operation(*entry) for entry in (
    ("DsLinearRegression", 210, (req("x", ROWS), req("y", FLOATS))),
    ("DsKMeans", 211, (req("data", ROWS), req("k", COUNT), req("max_iter", COUNT))),
    ("DsPca", 212, (req("data", ROWS), req("n_components", COUNT))),
    ("DsComputeStats", 213, (req("data", ROWS),)),
    ("DsTrainTestSplit", 214,
     (req("data", ROWS), req("labels", FLOATS), req("test_ratio", FLOAT), req("shuffle", FLAG),
      req("seed", SEED))),
))
ESTIMATORS = tuple(Operation(*entry) for entry in (
    ("DsFitEstimator", 215,
     (req("estimator", TEXT), req("x", ROWS), req("y", FLOATS), opt("params", HYPER))),
    ("DsPredictEstimator", 216, (req("model", MODEL), req("x", ROWS))),
))
OPERATIONS = KERNELS + STATISTICS + ESTIMATORS

FOREST = mapping((text("kind"), fixstr("Forest")), (text("model"), mapping((text("trees"), fixarray(0)))))

# One input and its canonical form per field kind; integers in, floats out where a float stands.
SAMPLE = {
    FLOAT: lambda field: (fixint(len(field)), f64(len(field))),
    COUNT: lambda field: (u16(len(field)), fixint(len(field))),
    SEED: lambda field: (u64(len(field) + 200), u8(len(field) + 200)),
    FLAG: lambda field: (FALSE, FALSE),
    FLOATS: lambda field: (array(fixint(1), f32(2.5), i8(-3)), array(f64(1.0), f64(2.5), f64(-3.0))),
    ROWS: lambda field: (array(array(fixint(1), f64(0.5)), fixarray(0)),
                         array(array(f64(1.0), f64(0.5)), fixarray(0))),
    LABELS: lambda field: (array(u64(1), i8(2), u16(300)), array(fixint(1), fixint(2), b"\xcd\x01\x2c")),
    TEXT: lambda field: (bin8(field), fixstr(field)),
    HYPER: lambda field: (mapping((text("tol"), fixint(1)), (text("C"), u8(2))),
                          mapping((text("C"), f64(2.0)), (text("tol"), f64(1.0)))),
    MODEL: lambda field: (array(fixstr("Forest"), mapping((bin8("trees"), fixarray(0)))), FOREST),
}


FAMILY = Family(SAMPLE, default={HYPER: fixmap(0)}, texts=frozenset({TEXT}), unknown_name="extra",
                other_case=str.upper)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

def test_softmax_body_is_the_documented_bytes():
    expected = (b"\x82\xa6method\xa9DsSoftmax\xa6params\x82\xa6logits\x92"
                + bytes.fromhex("cb3ff0000000000000cb4000000000000000")
                + b"\xabtemperature" + bytes.fromhex("cb3fe0000000000000"))
    for spelled in (
        params(("logits", array(f64(1.0), f64(2.0))), ("temperature", f64(0.5))),
        params(("temperature", f32(0.5)), ("logits", array(fixint(1), fixint(2)))),
        mapping((u64(1), f64(0.5)), (bin8("logits"), array(u8(1), f64(2.0)))),
    ):
        assert body("DsSoftmax", spelled) == expected


def test_train_test_split_body_is_the_documented_bytes():
    expected = (b"\x82\xa6method\xb0DsTrainTestSplit\xa6params\x85\xa4data\x91\x92"
                + bytes.fromhex("cb3ff0000000000000cb4000000000000000") + b"\xa6labels\x91"
                + bytes.fromhex("cb0000000000000000") + b"\xaatest_ratio"
                + bytes.fromhex("cb3fc999999999999a") + b"\xa7shuffle\xc3\xa4seed\x2a")
    given = params(("seed", u64(42)), ("shuffle", TRUE), ("test_ratio", f64(0.2)),
                   ("labels", array(fixint(0))), ("data", array(array(f64(1.0), fixint(2)))))
    assert body("DsTrainTestSplit", given) == expected
    by_index = mapping(*((fixint(k), v) for k, v in enumerate(
        (array(array(f64(1.0), f64(2.0))), array(f64(0.0)), f64(0.2), TRUE, fixint(42)))))
    assert body("DsTrainTestSplit", by_index) == expected


def test_k_means_body_ends_with_the_documented_bytes():
    given = params(("max_iter", u16(300)), ("k", fixint(3)), ("data", array(array(f64(0.5)))))
    assert body("DsKMeans", given).endswith(
        b"\xa6params\x83\xa4data\x91\x91" + bytes.fromhex("cb3fe0000000000000")
        + b"\xa1k\x03\xa8max_iter\xcd\x01\x2c")


def test_fit_estimator_body_is_the_documented_bytes():
    expected = (b"\x82\xa6method\xaeDsFitEstimator\xa6params\x84\xa9estimator\xa6Forest\xa1x\x91\x91"
                + bytes.fromhex("cb3ff0000000000000") + b"\xa1y\x91" + bytes.fromhex("cb4000000000000000")
                + b"\xa6params\x82\xa9max_depth\x03\xacn_estimators\x64")
    given = params(("estimator", fixstr("Forest")), ("x", array(array(f64(1.0)))), ("y", array(f64(2.0))),
                   ("params", params(("n_estimators", fixint(100)), ("max_depth", fixint(3)))))
    assert body("DsFitEstimator", given) == expected


def test_adam_step_carries_the_params_key_twice():
    fields = [("params", fixarray(0)), ("grads", fixarray(0)), ("m", fixarray(0)), ("v", fixarray(0)),
              ("lr", f64(0.001)), ("beta1", f64(0.9)), ("beta2", f64(0.999)), ("eps", f64(1e-8)),
              ("t", fixint(5))]
    out = body("DsAdamStep", params(*reversed(fields)))
    assert out == canonical("DsAdamStep", *fields)
    assert out.count(b"\xa6params") == 2 and b"\xa6params\x89\xa6params\x90" in out


# --- values ----------------------------------------------------------------------------------

def sgd(lr: bytes, grads: bytes = fixarray(0)) -> bytes:
    return params(("params", fixarray(0)), ("grads", grads), ("lr", lr))


@pytest.mark.parametrize(("given", "written"), [
    (fixint(1), f64(1.0)),
    (i8(-1), f64(-1.0)),
    (u64(2**53 + 1), f64(2.0**53)),
    (f32(0.1), f64(struct.unpack(">f", struct.pack(">f", 0.1))[0])),
    (b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01", b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01"),
    (f64(math.inf), f64(math.inf)),
    (f64(-0.0), b"\xcb\x80" + bytes(7)),
], ids=["fixint", "negative", "2^53+1", "f32", "nan-payload", "inf", "negative-zero"])
def test_a_float_takes_any_number_and_keeps_its_bits(given, written):
    assert body("DsSgdStep", sgd(given, array(given))) == \
        canonical("DsSgdStep", ("params", fixarray(0)), ("grads", array(written)), ("lr", written))


@pytest.mark.parametrize(("op", "fields", "name", "given", "message"), [
    ("DsSgdStep", (("params", fixarray(0)), ("grads", fixarray(0))), "lr", NIL,
     "invalid type: unit value, expected f64"),
    ("DsSoftmax", (("temperature", f64(1)),), "logits", fixint(5),
     "invalid type: integer `5`, expected a sequence"),
    ("DsSoftmax", (("temperature", f64(1)),), "logits", array(fixstr("x")),
     'invalid type: string "x", expected f64'),
    ("DsCrossEntropy", (("logits", fixarray(0)),), "labels", array(b"\xff"),
     "invalid value: integer `-1`, expected usize"),
    ("DsCrossEntropy", (("logits", fixarray(0)),), "labels", array(f64(1.0)),
     "invalid type: floating point `1.0`, expected usize"),
    ("DsCrossEntropy", (("labels", fixarray(0)),), "logits", array(fixint(1)),
     "invalid type: integer `1`, expected a sequence"),
    ("DsKMeans", (("data", fixarray(0)), ("max_iter", fixint(1))), "k", b"\xff",
     "invalid value: integer `-1`, expected usize"),
    ("DsKMeans", (("data", fixarray(0)), ("max_iter", fixint(1))), "k", f64(2.5),
     "invalid type: floating point `2.5`, expected usize"),
    ("DsTrainTestSplit", (("data", NIL),), "labels", fixarray(0),
     "invalid type: unit value, expected a sequence"),
    ("DsTrainTestSplit", (("data", fixarray(0)), ("labels", fixarray(0)), ("test_ratio", f64(0))),
     "shuffle", fixint(1), "invalid type: integer `1`, expected a boolean"),
    ("DsTrainTestSplit", (("data", fixarray(0)), ("labels", fixarray(0)), ("test_ratio", f64(0))),
     "shuffle", NIL, "invalid type: unit value, expected a boolean"),
    ("DsTrainTestSplit", (), "seed", b"\xff", "invalid value: integer `-1`, expected u64"),
    ("DsAdamStep", (), "t", b"\xff", "invalid value: integer `-1`, expected u64"),
    ("DsAdamStep", (), "t", f64(2.5), "invalid type: floating point `2.5`, expected u64"),
], ids=["nil-float", "int-list", "text-element", "negative-label", "float-label", "flat-logits",
        "negative-k", "float-k", "nil-rows", "int-flag", "nil-flag", "negative-seed", "negative-t",
        "float-t"])
def test_a_bad_value_is_reported_before_missing_fields(op, fields, name, given, message):
    assert error(op, params(*fields, (name, given))) == message


def test_no_value_is_compared_with_another():
    """Lengths that should agree, ragged rows, zero counts and out-of-range ratios pass as given."""
    cases = [
        ("DsAdamStep", (("params", array(f64(1), f64(2))), ("grads", array(f64(1))), ("m", fixarray(0)),
                        ("v", array(f64(1), f64(2), f64(3))), ("lr", f64(-1)), ("beta1", f64(1)),
                        ("beta2", f64(2)), ("eps", f64(0)), ("t", fixint(0)))),
        ("DsCrossEntropy", (("logits", array(array(f64(1)), fixarray(0))),
                            ("labels", array(fixint(9), fixint(9), fixint(9))))),
        ("DsTrainTestSplit", (("data", array(array(f64(1)), array(f64(2), f64(3)))), ("labels", fixarray(0)),
                              ("test_ratio", f64(-0.25)), ("shuffle", FALSE), ("seed", u64(2**64 - 1)))),
        ("DsKMeans", (("data", fixarray(0)), ("k", fixint(0)), ("max_iter", fixint(0)))),
        ("DsPca", (("data", array(fixarray(0))), ("n_components", fixint(99)))),
        ("DsLinearRegression", (("x", array(array(f64(1), f64(2)))), ("y", array(f64(1), f64(2), f64(3))))),
    ]
    for name, fields in cases:
        assert body(name, params(*fields)) == canonical(name, *fields)


# --- hyperparameters -------------------------------------------------------------------------

HYPER_NAMES = ("alpha", "l1_ratio", "max_depth", "min_samples_split", "min_samples_leaf", "n_estimators",
               "learning_rate", "max_features", "subsample", "random_state", "C", "epsilon", "gamma",
               "kernel", "max_iter", "tol")
HYPER_FLOATS = {"alpha", "l1_ratio", "learning_rate", "subsample", "C", "epsilon", "gamma", "tol"}
FIT_HEAD = (("estimator", fixstr("e")), ("x", fixarray(0)), ("y", fixarray(0)))


def fit(hyper: bytes) -> bytes:
    return params(*FIT_HEAD, ("params", hyper))


def fitted(hyper: bytes) -> bytes:
    return canonical("DsFitEstimator", *FIT_HEAD, ("params", hyper))


def all_present(value_of) -> list[tuple[str, bytes]]:
    return [(name, value_of(k, name)) for k, name in enumerate(HYPER_NAMES)]


def given_value(k: int, name: str) -> bytes:
    return bin8("rbf") if name == "kernel" else fixint(k)


def written_value(k: int, name: str) -> bytes:
    return fixstr("rbf") if name == "kernel" else f64(k) if name in HYPER_FLOATS else fixint(k)


WRITTEN_ALL = b"\xde\x00\x10" + b"".join(text(n) + v for n, v in all_present(written_value))


@pytest.mark.parametrize("hyper", [
    params(*all_present(given_value)),
    params(*reversed(all_present(given_value))),
    mapping(*((fixint(k), v) for k, (_, v) in enumerate(all_present(given_value)))),
    array(*(v for _, v in all_present(given_value))),
    params(*all_present(given_value), ("c", TRUE), ("depth", fixmap(1) + fixstr("a") + NIL)),
    mapping(*((u8(k), v) for k, (_, v) in enumerate(all_present(given_value))), (fixint(16), fixstr("x")),
            (u64(99), fixmap(0))),
], ids=["names", "reversed", "indexes", "sequence", "unknown-names", "unknown-indexes"])
def test_all_sixteen_hyperparameters_in_every_form(hyper):
    assert body("DsFitEstimator", fit(hyper)) == fitted(WRITTEN_ALL)


@pytest.mark.parametrize("hyper", [
    fixmap(0),
    params(("alpha", NIL)),
    params(("c", f64(1.0)), ("Alpha", fixint(1))),
    mapping((fixint(16), NIL)),
    array(*([NIL] * 16)),
], ids=["empty", "nil", "unknown-names", "index-16", "sixteen-nils"])
def test_absent_hyperparameters_leave_the_empty_map(hyper):
    assert body("DsFitEstimator", fit(hyper)) == fitted(fixmap(0))


@pytest.mark.parametrize(("hyper", "message"), [
    (NIL, "invalid type: unit value, expected struct EstimatorParams"),
    (fixstr("x"), 'invalid type: string "x", expected struct EstimatorParams'),
    (array(*([NIL] * 15)), "invalid length 15, expected struct EstimatorParams with 16 elements"),
    (fixarray(0), "invalid length 0, expected struct EstimatorParams with 16 elements"),
    (array(*([NIL] * 17)), "invalid length 17, expected 16 elements in sequence"),
    (params(("alpha", NIL), ("alpha", f64(0.5))), "duplicate field `alpha`"),
    (mapping((fixint(10), f64(1)), (text("C"), f64(1))), "duplicate field `C`"),
    (mapping((u16(10), f64(1))), "invalid type: integer `10`, expected field identifier"),
    (mapping((u32(1), f64(1))), "invalid type: integer `1`, expected field identifier"),
    (params(("n_estimators", b"\xff")), "invalid value: integer `-1`, expected usize"),
    (params(("max_depth", f64(2.5))), "invalid type: floating point `2.5`, expected usize"),
    (params(("random_state", b"\xff")), "invalid value: integer `-1`, expected u64"),
    (params(("kernel", fixint(1))), "invalid type: integer `1`, expected a string"),
    (params(("alpha", fixstr("1"))), 'invalid type: string "1", expected f64'),
], ids=["nil", "text", "fifteen", "empty-sequence", "seventeen", "nil-then-value", "index-then-name",
        "uint16-key", "uint32-key", "negative-count", "float-count", "negative-seed", "int-kernel",
        "text-float"])
def test_hyperparameter_refusals(hyper, message):
    assert error("DsFitEstimator", fit(hyper)) == message


def test_hyperparameter_values_keep_their_wire_form():
    cases = [
        (("alpha", fixint(1)), f64(1.0)),
        (("tol", f32(0.25)), f64(0.25)),
        (("random_state", u64(2**64 - 1)), u64(2**64 - 1)),
        (("kernel", bin8("rbf")), fixstr("rbf")),
        (("max_iter", u64(300)), b"\xcd\x01\x2c"),
    ]
    for (name, sent), written in cases:
        assert body("DsFitEstimator", fit(params((name, sent)))) == fitted(params((name, written)))


def test_estimator_is_any_text():
    for name in ("", "Forest", "no such estimator", "Grüße"):
        fields = (("estimator", text(name)), ("x", fixarray(0)), ("y", fixarray(0)))
        assert body("DsFitEstimator", params(*fields)) == \
            canonical("DsFitEstimator", *fields, ("params", fixmap(0)))


# --- fitted models ---------------------------------------------------------------------------

def predict(model: bytes, x: bytes = fixarray(0)) -> bytes:
    return params(("model", model), ("x", x))


def model_of(kind: str, payload: bytes) -> bytes:
    return params(("kind", fixstr(kind)), ("model", payload))


NODE = params(("feature", fixint(0)), ("threshold", f64(0.5)), ("left", fixint(1)), ("right", b"\xff"),
              ("value", f64(2.0)))
TREE = params(("nodes", array(NODE)))
NODE_SEQUENCE = array(fixint(0), f32(0.5), u8(1), i8(-1), fixint(2))

MODELS = {
    "Linear": (params(("intercept", fixint(3)), ("coefficients", array(fixint(1)))),
               params(("coefficients", array(f64(1))), ("intercept", f64(3)))),
    "Tree": (array(array(NODE_SEQUENCE)), TREE),
    "Forest": (params(("trees", array(TREE, array(fixarray(0))))),
               params(("trees", array(TREE, params(("nodes", fixarray(0))))))),
    "GradientBoosting": (params(("trees", fixarray(0)), ("learning_rate", fixint(1)), ("init", fixint(0))),
                         params(("init", f64(0)), ("learning_rate", f64(1)), ("trees", fixarray(0)))),
    "AdaBoost": (params(("weights", array(fixint(1))), ("trees", array(array(array(NODE_SEQUENCE))))),
                 params(("trees", array(TREE)), ("weights", array(f64(1))))),
    "Svr": (params(("gamma", fixint(1)), ("kernel", bin8("rbf")), ("intercept", fixint(0)),
                   ("dual_coef", fixarray(0)), ("support_vectors", array(array(fixint(1)), fixarray(0)))),
            params(("support_vectors", array(array(f64(1)), fixarray(0))), ("dual_coef", fixarray(0)),
                   ("intercept", f64(0)), ("kernel", fixstr("rbf")), ("gamma", f64(1)))),
}


@pytest.mark.parametrize("kind", list(MODELS))
def test_every_model_kind_in_every_spelling(kind):
    given, written = MODELS[kind]
    index = list(MODELS).index(kind)
    expected = canonical("DsPredictEstimator", ("model", model_of(kind, written)), ("x", fixarray(0)))
    for model in (
        model_of(kind, given),
        params(("model", given), ("kind", fixstr(kind))),
        mapping((fixint(1), given), (bin8("kind"), fixint(index))),
        mapping((text("note"), fixmap(1) + fixstr("a") + NIL), (u8(0), u64(index)), (fixint(7), NIL),
                (text("model"), given)),
        array(fixstr(kind), given),
        array(fixint(index), given),
    ):
        assert body("DsPredictEstimator", predict(model)) == expected


def test_unknown_keys_inside_payloads_trees_and_nodes_are_dropped():
    node = params(("feature", fixint(0)), ("depth", fixint(9)), ("threshold", f64(0.5)), ("left", fixint(1)),
                  ("right", b"\xff"), ("value", f64(2.0)), ("parent", fixstr("x")))
    tree = mapping((text("nodes"), array(node)), (fixint(1), TRUE))
    forest = params(("trees", array(tree)), ("n", fixint(1)))
    assert body("DsPredictEstimator", predict(model_of("Forest", forest))) == canonical(
        "DsPredictEstimator", ("model", model_of("Forest", params(("trees", array(TREE))))), ("x", fixarray(0)))


SIX = "one of `Linear`, `Tree`, `Forest`, `GradientBoosting`, `AdaBoost`, `Svr`"


@pytest.mark.parametrize(("model", "message"), [
    (model_of("linear", fixmap(0)), f"unknown variant `linear`, expected {SIX}"),
    (params(("kind", fixint(6)), ("model", fixmap(0))), "invalid value: integer `6`, expected variant index 0 <= i < 6"),
    (params(("kind", NIL), ("model", fixmap(0))), "invalid type: unit value, expected variant identifier"),
    (params(("kind", fixstr("Tree"))), "missing field `model`"),
    (params(("model", TREE)), "missing field `kind`"),
    (params(("kind", fixstr("Tree")), ("model", TREE), ("kind", fixstr("Tree"))), "duplicate field `kind`"),
    (params(("model", TREE), ("model", NIL)), "duplicate field `model`"),
    (fixarray(0), "invalid length 0, expected adjacently tagged enum FittedModel"),
    (array(fixstr("Tree")), "invalid length 1, expected adjacently tagged enum FittedModel"),
    (array(fixstr("Tree"), TREE, NIL), "invalid length 3, expected 2 elements in sequence"),
    (fixstr("Tree"), 'invalid type: string "Tree", expected adjacently tagged enum FittedModel'),
    (model_of("Linear", array(fixarray(0), f64(1))),
     "invalid type: sequence, expected struct variant FittedModel::Linear"),
    (model_of("GradientBoosting", NIL), "invalid type: unit value, expected struct variant FittedModel::GradientBoosting"),
    (model_of("Linear", params(("coefficients", fixarray(0)))), "missing field `intercept`"),
    (model_of("Svr", params(("gamma", f64(1)), ("gamma", f64(1)))), "duplicate field `gamma`"),
    (model_of("AdaBoost", params(("trees", fixarray(0)))), "missing field `weights`"),
    (model_of("Tree", fixarray(0)), "invalid length 0, expected struct DecisionTree with 1 element"),
    (model_of("Tree", fixmap(0)), "missing field `nodes`"),
    (model_of("Tree", NIL), "invalid type: unit value, expected struct DecisionTree"),
    (model_of("Tree", params(("nodes", fixmap(0)))), "invalid type: map, expected a sequence"),
    (model_of("Tree", params(("nodes", array(fixint(1))))), "invalid type: integer `1`, expected struct TreeNode"),
    (model_of("Tree", params(("nodes", array(array(fixint(0), f64(0), fixint(1), fixint(2)))))),
     "invalid length 4, expected struct TreeNode with 5 elements"),
    (model_of("Tree", params(("nodes", array(params(("feature", f64(1.5))))))),
     "invalid type: floating point `1.5`, expected i64"),
    (model_of("Tree", params(("nodes", array(params(("feature", fixint(1))))))), "missing field `threshold`"),
], ids=["lower-case", "index-6", "nil-tag", "no-content", "no-tag", "two-tags", "two-contents",
        "empty-sequence", "tag-only", "three-elements", "text", "linear-sequence", "nil-payload",
        "no-intercept", "two-gammas", "no-weights", "empty-tree-sequence", "tree-without-nodes",
        "nil-tree", "nodes-map", "int-node", "short-node", "float-feature", "node-without-threshold"])
def test_fitted_model_refusals(model, message):
    assert error("DsPredictEstimator", predict(model)) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

numbers = st.one_of(st.floats(), st.integers(-2**63, 2**64 - 1))
counts = st.integers(0, 2**64 - 1)
floats = st.lists(numbers, max_size=8)
rows = st.lists(st.lists(numbers, max_size=4), max_size=4)
hyper_value = {name: (st.text(max_size=8) if name == "kernel" else numbers if name in HYPER_FLOATS else counts)
               for name in HYPER_NAMES}
hyperparameters = st.one_of(
    st.fixed_dictionaries({}, optional={name: st.none() | hyper_value[name] for name in HYPER_NAMES}),
    st.tuples(*(st.none() | hyper_value[name] for name in HYPER_NAMES)).map(list),
)
node = st.tuples(st.integers(-2**63, 2**63 - 1), numbers, st.integers(-2**63, 2**63 - 1),
                 st.integers(-2**63, 2**63 - 1), numbers).map(list)
tree = st.lists(node, max_size=3).map(lambda nodes: {"nodes": nodes})
trees = st.lists(tree, max_size=3)
payload = {
    "Linear": st.fixed_dictionaries({"coefficients": floats, "intercept": numbers}),
    "Tree": tree,
    "Forest": st.fixed_dictionaries({"trees": trees}),
    "GradientBoosting": st.fixed_dictionaries({"init": numbers, "learning_rate": numbers, "trees": trees}),
    "AdaBoost": st.fixed_dictionaries({"trees": trees, "weights": floats}),
    "Svr": st.fixed_dictionaries({"support_vectors": rows, "dual_coef": floats, "intercept": numbers,
                                  "kernel": st.text(max_size=8), "gamma": numbers}),
}
fitted_model = st.sampled_from(list(payload)).flatmap(lambda kind: payload[kind].flatmap(
    lambda content: st.sampled_from([{"kind": kind, "model": content}, {"model": content, "kind": kind},
                                     [kind, content], [list(payload).index(kind), content]])))
STRATEGY = {
    FLOAT: numbers,
    COUNT: counts,
    SEED: counts,
    FLAG: st.booleans(),
    FLOATS: floats,
    ROWS: rows,
    LABELS: st.lists(counts, max_size=8),
    TEXT: st.text(max_size=12),
    HYPER: hyperparameters,
    MODEL: fitted_model,
}


@settings(max_examples=300, deadline=None)
@given(typed_params(KERNELS, STRATEGY, shuffled=True))
def test_kernel_bodies_read_back_to_themselves(case):
    op, values = case
    got = written_params(op, values, strict_map_key=False)
    for name, sent in values.items():
        if isinstance(sent, list) and sent and isinstance(sent[0], list):
            assert all(len(g) == len(s) and all(map(same_bits, g, s)) for g, s in zip(got[name], sent))
        elif isinstance(sent, list):
            assert got[name] == sent if name == "labels" else all(map(same_bits, got[name], sent))
        elif name == "t":
            assert got[name] == sent
        else:
            assert same_bits(got[name], sent)


@settings(max_examples=300, deadline=None)
@given(typed_params(STATISTICS, STRATEGY, shuffled=True))
def test_statistics_bodies_read_back_to_themselves(case):
    op, values = case
    got = written_params(op, values, strict_map_key=False)
    for name, sent in values.items():
        if isinstance(sent, bool) or name in ("k", "max_iter", "n_components", "seed"):
            assert got[name] == sent
        elif name in ("x", "data"):
            assert all(len(g) == len(s) and all(map(same_bits, g, s)) for g, s in zip(got[name], sent))
        elif isinstance(sent, list):
            assert len(got[name]) == len(sent) and all(map(same_bits, got[name], sent))
        else:
            assert same_bits(got[name], sent)


@settings(max_examples=300, deadline=None)
@given(typed_params(ESTIMATORS, STRATEGY, shuffled=True))
def test_estimator_bodies_read_back_to_themselves(case):
    op, sent = case
    got = written_params(op, sent, strict_map_key=False)
    if op.name == "DsFitEstimator":
        assert got["estimator"] == sent["estimator"]
        hyper = sent.get("params", {})
        if isinstance(hyper, list):
            hyper = dict(zip(HYPER_NAMES, hyper))
        present = [name for name in HYPER_NAMES if hyper.get(name) is not None]
        assert list(got["params"]) == present  # absent ones left out, the rest in declaration order
    else:
        model = sent["model"]
        kind = model["kind"] if isinstance(model, dict) else model[0]
        assert got["model"]["kind"] == (kind if isinstance(kind, str) else list(payload)[kind])
        assert list(got["model"]) == ["kind", "model"]
