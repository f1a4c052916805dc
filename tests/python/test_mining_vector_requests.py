"""Canonical bodies of the mining requests over rows of numbers: clustering, anomaly detection,
reduction, classifier fitting, and prediction with a fitted classifier carried inline.

Each of the five operations reads its params from a map only (keys by name as str or bin, or by
field index as fixint, uint 8 or uint 64) and refuses unknown and repeated keys. Every field has a
default except the model of a prediction, so an empty map is valid params for the other four;
every field is written back in declaration order, defaults spelled out and an absent source, plan
or threshold as nil. The vector source drops a zero limit; the fitted classifier is a map of
"kind" and "model" whose parameter record requires every parameter and skips unknown ones.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, NIL, TRUE, array, as_frame, bin8, f32, f64, fixarray, fixint, fixmap, fixstr, i8,
    mapping, negfixint, request, text, u8, u16, u64, canonical_params as canonical, field_list,
    params_body as body, params_error as error, params_map as params, same_bits,
)
from params_family import Family, FamilyRules, Operation, opt, req
from request_strategies import records, unit_spelling

# --- the operations --------------------------------------------------------------------------

ROWS = "f64 rows"
FLOATS = "f64 list"
LABELS = "i64 list"
SOURCE = "vector source"
PLAN = "plan"
FLAG = "bool"
THRESHOLD = "optional f64"
MODEL = "fitted classifier"

ENUMS = {
    "ClusterAlgorithm": ("dbscan", "hierarchical", "gmm", "kmedoids"),
    "ClusterLinkage": ("single", "complete", "average"),
    "AnomalyAlgorithm": ("zscore", "isoforest", "lof", "ocsvm", "matrix_profile_discord"),
    "AnomalyKernel": ("rbf", "linear"),
    "ReduceAlgorithm": ("svd", "lda", "umap", "tsne"),
    "ClassifierAlgorithm": ("gaussiannb", "multinomialnb", "knn", "logistic", "svc"),
}


def floating(default: float) -> str:
    return f"f64={default!r}"


def count(default: int) -> str:
    return f"usize={default}"


def enum(name: str, default: str) -> str:
    return f"{name}={default}"


SEED = "u64=0"

CLUSTER = Operation("MineCluster", 403, (
    opt("features", ROWS), opt("source", SOURCE), opt("plan", PLAN),
    opt("algorithm", enum("ClusterAlgorithm", "dbscan")), opt("eps", floating(0.5)), opt("min_pts", count(5)),
    opt("k", count(3)), opt("linkage", enum("ClusterLinkage", "average")), opt("max_iter", count(100)),
    opt("seed", SEED), opt("writeback", FLAG), opt("as_claim", FLAG)))
ANOMALY = Operation("MineAnomaly", 404, (
    opt("features", ROWS), opt("values", FLOATS), opt("source", SOURCE), opt("plan", PLAN),
    opt("algorithm", enum("AnomalyAlgorithm", "zscore")), opt("k", count(20)), opt("n_trees", count(100)),
    opt("sample_size", count(256)), opt("seed", SEED), opt("nu", floating(0.1)), opt("gamma", floating(0.0)),
    opt("kernel", enum("AnomalyKernel", "rbf")), opt("threshold", THRESHOLD), opt("writeback", FLAG),
    opt("as_claim", FLAG)))
FIT = Operation("MineClassifyFit", 405, (
    opt("x", ROWS), opt("source", SOURCE), opt("plan", PLAN), opt("y", LABELS),
    opt("algorithm", enum("ClassifierAlgorithm", "gaussiannb")), opt("k", count(5)), opt("alpha", floating(1.0)),
    opt("lr", floating(0.1)), opt("epochs", count(300)), opt("l2", floating(0.0)), opt("c", floating(1.0))))
PREDICT = Operation("MineClassifyPredict", 406, (
    req("model", MODEL), opt("x", ROWS), opt("source", SOURCE), opt("plan", PLAN), opt("writeback", FLAG),
    opt("as_claim", FLAG)))
REDUCE = Operation("MineReduce", 407, (
    opt("x", ROWS), opt("source", SOURCE), opt("plan", PLAN), opt("labels", LABELS),
    opt("algorithm", enum("ReduceAlgorithm", "svd")), opt("n_components", count(2)), opt("n_neighbors", count(15)),
    opt("min_dist", floating(0.1)), opt("perplexity", floating(30.0)), opt("epochs", count(300)),
    opt("lr", floating(100.0)), opt("seed", SEED), opt("writeback", FLAG), opt("as_claim", FLAG)))
OPERATIONS = (CLUSTER, ANOMALY, FIT, PREDICT, REDUCE)
BY_NAME = {op.name: op for op in OPERATIONS}

EMPTY_PLAN = fixmap(1) + fixstr("ops") + fixarray(0)
KNN_PARAMS = mapping((text("k"), fixint(3)), (text("classes"), array(fixint(0), fixint(1))),
                     (text("x"), array(array(f64(1.0)))), (text("y"), array(fixint(1))))
KNN = mapping((text("kind"), fixstr("Knn")), (text("model"), KNN_PARAMS))
SOURCE_A_500 = mapping((text("node_label"), fixstr("A")), (text("limit"), b"\xcd\x01\xf4"))

# One input and its canonical form per field kind; integers in, floats out where a float stands.
SAMPLE = {
    ROWS: lambda field: (array(array(fixint(1), f32(0.5)), fixarray(0)),
                         array(array(f64(1.0), f64(0.5)), fixarray(0))),
    FLOATS: lambda field: (array(fixint(1), i8(-3)), array(f64(1.0), f64(-3.0))),
    LABELS: lambda field: (array(negfixint(-1), u16(300), u64(2)), array(negfixint(-1), b"\xcd\x01\x2c", fixint(2))),
    SOURCE: lambda field: (array(bin8("A"), u16(500)), SOURCE_A_500),
    PLAN: lambda field: (array(fixarray(0)), EMPTY_PLAN),
    FLAG: lambda field: (TRUE, TRUE),
    THRESHOLD: lambda field: (fixint(0), f64(0.0)),
    MODEL: lambda field: (array(fixstr("Knn"), mapping((bin8("y"), array(u8(1))), (fixint(0), u64(3)),
                                                      (text("classes"), array(fixint(0), fixint(1))),
                                                      (text("x"), array(array(fixint(1)))))), KNN),
    SEED: lambda field: (u64(len(field) + 200), u8(len(field) + 200)),
}
DEFAULT = {ROWS: fixarray(0), FLOATS: fixarray(0), LABELS: fixarray(0), SOURCE: NIL, PLAN: NIL, FLAG: FALSE,
           THRESHOLD: NIL, SEED: fixint(0)}
for op in OPERATIONS:
    for f in op.fields:
        kind, _, value = f.kind.partition("=")
        if kind == "f64":
            SAMPLE[f.kind] = lambda field: (fixint(len(field)), f64(len(field)))
            DEFAULT[f.kind] = f64(float(value))
        elif kind == "usize":
            SAMPLE[f.kind] = lambda field: (u64(len(field) + 200), u8(len(field) + 200))
            DEFAULT[f.kind] = msgpack.packb(int(value))
        elif kind in ENUMS:
            # The sample is the second variant, by index in a one-entry map; no default is second.
            second = ENUMS[kind][1]
            SAMPLE[f.kind] = lambda field, second=second: (mapping((fixint(1), NIL)), fixstr(second))
            DEFAULT[f.kind] = fixstr(value)


FAMILY = Family(SAMPLE, default=DEFAULT, unknown_name="extra")


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bytes and defaults ------------------------------------------------------------

def test_cluster_body_is_the_documented_bytes():
    expected = (b"\x82\xa6method\xabMineCluster\xa6params\x8c\xa8features\x90\xa6source\xc0\xa4plan\xc0"
                b"\xa9algorithm\xa6dbscan\xa3eps\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00\xa7min_pts\x05\xa1k\x03"
                b"\xa7linkage\xa6single\xa8max_iter\x64\xa4seed\x2a\xa9writeback\xc2\xa8as_claim\xc2")
    assert body("MineCluster", params(("linkage", fixstr("single")), ("seed", fixint(42)))) == expected
    assert body("MineCluster", mapping((u64(9), u8(42)), (bin8("linkage"), mapping((fixint(0), fixmap(0)))),
                                       (fixint(4), f32(0.5)))) == expected


def test_knn_model_is_the_documented_bytes():
    model_field = (b"\xa5model\x82\xa4kind\xa3Knn\xa5model\x84\xa1k\x03\xa7classes\x92\x00\x01"
                   b"\xa1x\x91\x91\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00\xa1y\x91\x01")
    out = body("MineClassifyPredict", params(("model", KNN)))
    assert out == (b"\x82\xa6method\xb3MineClassifyPredict\xa6params\x86" + model_field
                   + b"\xa1x\x90\xa6source\xc0\xa4plan\xc0\xa9writeback\xc2\xa8as_claim\xc2")


EMPTY_READS_AS = {
    "MineCluster": {"features": [], "source": None, "plan": None, "algorithm": "dbscan", "eps": 0.5, "min_pts": 5,
                    "k": 3, "linkage": "average", "max_iter": 100, "seed": 0, "writeback": False,
                    "as_claim": False},
    "MineAnomaly": {"features": [], "values": [], "source": None, "plan": None, "algorithm": "zscore", "k": 20,
                    "n_trees": 100, "sample_size": 256, "seed": 0, "nu": 0.1, "gamma": 0.0, "kernel": "rbf",
                    "threshold": None, "writeback": False, "as_claim": False},
    "MineReduce": {"x": [], "source": None, "plan": None, "labels": [], "algorithm": "svd", "n_components": 2,
                   "n_neighbors": 15, "min_dist": 0.1, "perplexity": 30.0, "epochs": 300, "lr": 100.0, "seed": 0,
                   "writeback": False, "as_claim": False},
    "MineClassifyFit": {"x": [], "source": None, "plan": None, "y": [], "algorithm": "gaussiannb", "k": 5,
                        "alpha": 1.0, "lr": 0.1, "epochs": 300, "l2": 0.0, "c": 1.0},
}


@pytest.mark.parametrize("name", list(EMPTY_READS_AS))
def test_empty_params_read_as_every_default(name):
    decoded = msgpack.unpackb(body(name, fixmap(0)))
    assert list(decoded["params"].items()) == list(EMPTY_READS_AS[name].items())
    # Counts stay integers and settings stay floats, however they compare.
    assert [type(v) for v in decoded["params"].values()] == [type(v) for v in EMPTY_READS_AS[name].values()]


# --- the vector source and the plan -----------------------------------------------------------

SOURCE_A = mapping((text("node_label"), fixstr("A")))


@pytest.mark.parametrize(("given", "expected"), [
    (SOURCE_A, SOURCE_A),
    (SOURCE_A_500, SOURCE_A_500),
    (mapping((text("limit"), fixint(0)), (text("node_label"), fixstr("A"))), SOURCE_A),
    (array(fixstr("A"), u16(500)), SOURCE_A_500),
    (array(fixstr("A")), SOURCE_A),
    (mapping((u8(1), u64(500)), (fixint(0), bin8("A"))), SOURCE_A_500),
    (mapping((text("node_label"), fixstr("A")), (text("depth"), array(fixint(1))), (fixint(7), NIL)), SOURCE_A),
    (mapping((text("node_label"), fixstr(""))), mapping((text("node_label"), b"\xa0"))),
    (NIL, NIL),
    (fixarray(0), "invalid length 0, expected struct VectorSource with 2 elements"),
    (mapping((text("limit"), fixint(5))), "missing field `node_label`"),
    (mapping((text("node_label"), fixstr("A")), (text("limit"), negfixint(-1))),
     "invalid value: integer `-1`, expected usize"),
    (mapping((text("node_label"), fixstr("A")), (text("limit"), NIL)), "invalid type: unit value, expected usize"),
    (mapping((text("node_label"), fixstr("A")), (text("node_label"), NIL)), "duplicate field `node_label`"),
    (mapping((text("node_label"), fixint(1))), "invalid type: integer `1`, expected a string"),
    (fixstr("A"), 'invalid type: string "A", expected struct VectorSource'),
])
@pytest.mark.parametrize("op", [CLUSTER, ANOMALY, FIT, PREDICT, REDUCE], ids=lambda op: op.name)
def test_vector_source(op, given, expected):
    base = [("model", KNN)] if op is PREDICT else []
    sent = params(*base, ("source", given))
    if isinstance(expected, str):
        assert error(op.name, sent) == expected
    else:
        defaults = [(f.name, FAMILY.default.get(f.kind)) for f in op.fields]
        fields = [(name, KNN if name == "model" else expected if name == "source" else value)
                  for name, value in defaults]
        assert body(op.name, sent) == canonical(op.name, *fields)


@pytest.mark.parametrize(("given", "expected"), [
    (EMPTY_PLAN, EMPTY_PLAN),
    (array(array(mapping((text("Limit"), array(fixint(5)))))),
     fixmap(1) + fixstr("ops") + array(mapping((text("Limit"), mapping((text("k"), fixint(5))))))),
    (NIL, NIL),
    (fixint(5), "invalid type: integer `5`, expected struct Plan"),
    (fixarray(0), "invalid length 0, expected struct Plan with 1 element"),
])
def test_plan_is_carried_whole(given, expected):
    sent = params(("plan", given))
    if isinstance(expected, str):
        assert error("MineReduce", sent) == expected
    else:
        decoded = msgpack.unpackb(body("MineReduce", sent))
        assert msgpack.packb(decoded["params"]["plan"]) == expected


# --- the unit enumerations --------------------------------------------------------------------

@pytest.mark.parametrize(("name", "field", "given", "expected"), [
    ("MineCluster", "algorithm", mapping((fixint(3), NIL)), "kmedoids"),
    ("MineCluster", "algorithm", mapping((fixstr("gmm"), NIL)), "gmm"),
    ("MineCluster", "algorithm", mapping((bin8("gmm"), fixmap(0))), "gmm"),
    ("MineCluster", "algorithm", mapping((u64(1), NIL)), "hierarchical"),
    ("MineCluster", "algorithm", mapping((fixint(4), NIL)), "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ("MineCluster", "algorithm", fixint(3), "invalid type: integer `3`, expected string or map"),
    ("MineCluster", "algorithm", bin8("gmm"), "invalid type: byte array, expected string or map"),
    ("MineCluster", "algorithm", mapping((fixstr("gmm"), fixint(1))), "invalid type: integer `1`, expected unit"),
    ("MineCluster", "algorithm", fixmap(0), "invalid value: map, expected map with a single key"),
    ("MineCluster", "algorithm", mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
    ("MineCluster", "algorithm", fixstr("DBSCAN"),
     "unknown variant `DBSCAN`, expected one of `dbscan`, `hierarchical`, `gmm`, `kmedoids`"),
    ("MineCluster", "algorithm", NIL, "invalid type: unit value, expected string or map"),
    ("MineCluster", "algorithm", fixstr("hierarchical"), "hierarchical"),
    ("MineCluster", "linkage", mapping((fixint(3), NIL)), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("MineCluster", "linkage", fixstr("ward"), "unknown variant `ward`, expected one of `single`, `complete`, `average`"),
    ("MineAnomaly", "algorithm", mapping((fixint(4), NIL)), "matrix_profile_discord"),
    ("MineAnomaly", "algorithm", mapping((fixint(5), NIL)), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("MineAnomaly", "algorithm", fixint(4), "invalid type: integer `4`, expected string or map"),
    ("MineAnomaly", "kernel", fixstr("linear"), "linear"),
    ("MineAnomaly", "kernel", mapping((fixint(2), NIL)), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("MineAnomaly", "kernel", fixstr("poly"), "unknown variant `poly`, expected `rbf` or `linear`"),
    ("MineReduce", "algorithm", mapping((fixint(3), fixmap(0))), "tsne"),
    ("MineReduce", "algorithm", mapping((fixint(4), fixmap(0))), "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ("MineClassifyFit", "algorithm", mapping((fixint(4), NIL)), "svc"),
    ("MineClassifyFit", "algorithm", mapping((fixint(5), NIL)), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("MineClassifyFit", "algorithm", fixint(4), "invalid type: integer `4`, expected string or map"),
    ("MineClassifyFit", "algorithm", fixstr("GaussianNb"),
     "unknown variant `GaussianNb`, expected one of `gaussiannb`, `multinomialnb`, `knn`, `logistic`, `svc`"),
])
def test_enumerations(name, field, given, expected):
    sent = params((field, given))
    if " " in expected:
        assert error(name, sent) == expected
    else:
        decoded = msgpack.unpackb(body(name, sent))["params"]
        assert decoded[field] == expected
        # Every other setting keeps its default, whatever the algorithm.
        assert {k: v for k, v in decoded.items() if k != field} == \
            {k: v for k, v in EMPTY_READS_AS[name].items() if k != field}


# --- values -----------------------------------------------------------------------------------

NAN = b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01"


@pytest.mark.parametrize(("name", "field", "given", "written"), [
    ("MineCluster", "eps", fixint(1), f64(1.0)),
    ("MineCluster", "eps", f64(-3.5), f64(-3.5)),
    ("MineCluster", "eps", NAN, NAN),
    ("MineCluster", "k", fixint(0), fixint(0)),
    ("MineCluster", "k", negfixint(-1), "invalid value: integer `-1`, expected usize"),
    ("MineCluster", "k", f64(2.5), "invalid type: floating point `2.5`, expected usize"),
    ("MineCluster", "k", f64(3.0), "invalid type: floating point `3.0`, expected usize"),
    ("MineCluster", "min_pts", u16(128), b"\xcc\x80"),
    ("MineCluster", "min_pts", u64(65536), b"\xce\x00\x01\x00\x00"),
    ("MineCluster", "seed", negfixint(-1), "invalid value: integer `-1`, expected u64"),
    ("MineCluster", "features", array(array(fixint(1)), fixarray(0)), array(array(f64(1.0)), fixarray(0))),
    ("MineCluster", "features", NIL, "invalid type: unit value, expected a sequence"),
    ("MineCluster", "writeback", NIL, "invalid type: unit value, expected a boolean"),
    ("MineCluster", "as_claim", fixint(1), "invalid type: integer `1`, expected a boolean"),
    ("MineAnomaly", "threshold", fixint(0), f64(0.0)),
    ("MineAnomaly", "threshold", NIL, NIL),
    ("MineAnomaly", "threshold", fixstr("x"), 'invalid type: string "x", expected f64'),
    ("MineAnomaly", "values", array(fixint(1), fixint(2)), array(f64(1.0), f64(2.0))),
    ("MineAnomaly", "values", NIL, "invalid type: unit value, expected a sequence"),
    ("MineReduce", "labels", array(negfixint(-1), fixint(3)), array(negfixint(-1), fixint(3))),
    ("MineReduce", "labels", array(f64(2.5)), "invalid type: floating point `2.5`, expected i64"),
    ("MineReduce", "labels", NIL, "invalid type: unit value, expected a sequence"),
    ("MineReduce", "labels", array(u64(2**63)), "invalid value: integer `9223372036854775808`, expected i64"),
    ("MineReduce", "n_components", fixint(0), fixint(0)),
    ("MineReduce", "perplexity", negfixint(-1), f64(-1.0)),
    ("MineClassifyFit", "y", array(negfixint(-1), u8(200)), array(negfixint(-1), b"\xcc\xc8")),
    ("MineClassifyFit", "y", NIL, "invalid type: unit value, expected a sequence"),
])
def test_values_are_checked_by_kind_only(name, field, given, written):
    if isinstance(written, str):
        assert error(name, params((field, given))) == written
    else:
        op = BY_NAME[name]
        fields = [(f.name, written if f.name == field else FAMILY.default[f.kind]) for f in op.fields]
        assert body(name, params((field, given))) == canonical(name, *fields)


@pytest.mark.parametrize(("name", "key"), [
    ("MineReduce", "features"), ("MineAnomaly", "x"), ("MineClassifyFit", "writeback"),
    ("MineCluster", "min_points"), ("MineCluster", "Writeback"), ("MineAnomaly", "Gamma"),
    ("MineCluster", "max_iterations"), ("MineClassifyPredict", "y"),
])
def test_names_of_other_operations_are_unknown(name, key):
    assert error(name, params((key, NIL))) == \
        f"unknown field `{key}`, expected {field_list(BY_NAME[name].names)}"


# --- fitted classifiers -----------------------------------------------------------------------

GAUSSIAN = mapping((text("classes"), array(fixint(0), fixint(1))), (text("priors"), array(f64(0.5), f64(0.5))),
                   (text("means"), array(array(f64(1.0)), array(f64(2.0)))),
                   (text("vars"), array(array(f64(1.0)), fixarray(0))))
MULTINOMIAL = mapping((text("classes"), array(negfixint(-1))), (text("class_log_prior"), array(f64(-1.0))),
                      (text("feature_log_prob"), array(array(f64(-2.0), f64(-3.0)))))
LINEAR_OVR = mapping((text("kind"), fixstr("logistic")), (text("classes"), array(fixint(0), fixint(1), fixint(2))),
                     (text("weights"), array(array(f64(0.5)))), (text("biases"), array(f64(0.0))))


def kind(name: str, content: bytes) -> bytes:
    return mapping((text("kind"), fixstr(name)), (text("model"), content))


@pytest.mark.parametrize(("given", "expected"), [
    (KNN, KNN),
    (mapping((text("model"), KNN_PARAMS), (text("version"), fixint(2)), (text("kind"), fixstr("Knn"))), KNN),
    (mapping((fixint(0), fixint(2)), (fixint(1), KNN_PARAMS)), KNN),
    (array(fixstr("Knn"), KNN_PARAMS), KNN),
    (kind("GaussianNb", GAUSSIAN), kind("GaussianNb", GAUSSIAN)),
    (kind("MultinomialNb", MULTINOMIAL), kind("MultinomialNb", MULTINOMIAL)),
    (array(fixstr("LinearOvr"), LINEAR_OVR), kind("LinearOvr", LINEAR_OVR)),
    (mapping((text("kind"), u64(3)), (text("model"), LINEAR_OVR)), kind("LinearOvr", LINEAR_OVR)),
    # An unknown parameter is dropped; integers where floats stand are written as floats.
    (kind("GaussianNb", mapping((text("epsilon"), f64(1.0)), (text("classes"), array(fixint(0), fixint(1))),
                                (text("priors"), array(f64(0.5), f64(0.5))),
                                (text("means"), array(array(fixint(1)), array(fixint(2)))),
                                (text("vars"), array(array(fixint(1)), fixarray(0))))),
     kind("GaussianNb", GAUSSIAN)),
    (mapping((text("kind"), fixstr("Knn"))), "missing field `model`"),
    (mapping((text("model"), KNN_PARAMS)), "missing field `kind`"),
    (mapping((text("kind"), fixstr("Knn")), (text("kind"), fixstr("Knn"))), "duplicate field `kind`"),
    (mapping((text("model"), KNN_PARAMS), (fixint(1), KNN_PARAMS)), "duplicate field `model`"),
    (array(fixstr("LinearOvr")), "invalid length 1, expected adjacently tagged enum FittedClassifier"),
    (fixarray(0), "invalid length 0, expected adjacently tagged enum FittedClassifier"),
    (NIL, "invalid type: unit value, expected adjacently tagged enum FittedClassifier"),
    (kind("knn", KNN_PARAMS), "unknown variant `knn`, expected one of `GaussianNb`, `MultinomialNb`, `Knn`, `LinearOvr`"),
    (mapping((text("kind"), fixint(4)), (text("model"), KNN_PARAMS)),
     "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    (kind("GaussianNb", mapping((text("classes"), fixarray(0)), (text("priors"), fixarray(0)),
                                (text("means"), fixarray(0)))), "missing field `vars`"),
    (kind("MultinomialNb", array(fixarray(0), fixarray(0), fixarray(0))),
     "invalid type: sequence, expected struct variant FittedClassifier::MultinomialNb"),
    (kind("LinearOvr", mapping((text("kind"), fixint(1)))), "invalid type: integer `1`, expected a string"),
    (kind("Knn", mapping((u16(0), fixint(3)))), "invalid type: integer `0`, expected field identifier"),
])
def test_fitted_classifier(given, expected):
    sent = params(("model", given))
    if isinstance(expected, str):
        assert error("MineClassifyPredict", sent) == expected
    else:
        out = body("MineClassifyPredict", sent)
        assert out.startswith(b"\x82\xa6method\xb3MineClassifyPredict\xa6params\x86\xa5model" + expected)


def test_linear_model_holds_kind_at_two_levels():
    out = body("MineClassifyPredict", params(("model", kind("LinearOvr", LINEAR_OVR))))
    assert b"\xa4kind\xa9LinearOvr\xa5model\x84\xa4kind\xa8logistic" in out


# --- canonical bodies read back to themselves -------------------------------------------------

numbers = st.one_of(st.integers(-2**63, 2**64 - 1), st.floats(allow_nan=False, width=64))
counts = st.integers(0, 2**64 - 1)
labels = st.lists(st.integers(-2**63, 2**63 - 1), max_size=6)
floats = st.lists(numbers, max_size=4)
rows = st.lists(floats, max_size=3)
vector_source = st.one_of(st.none(), records(("node_label", "limit"), st.text(max_size=8), counts))
plan = st.one_of(st.none(), st.sampled_from([{"ops": []}, [[]]]))
classifier_payload = {
    "GaussianNb": st.fixed_dictionaries({"classes": labels, "priors": floats, "means": rows, "vars": rows}),
    "MultinomialNb": st.fixed_dictionaries({"classes": labels, "class_log_prior": floats, "feature_log_prob": rows}),
    "Knn": st.fixed_dictionaries({"k": counts, "classes": labels, "x": rows, "y": labels}),
    "LinearOvr": st.fixed_dictionaries({"kind": st.text(max_size=8), "classes": labels, "weights": rows,
                                        "biases": floats}),
}
fitted_classifier = st.sampled_from(list(classifier_payload)).flatmap(lambda name: classifier_payload[name].flatmap(
    lambda content: st.sampled_from([{"kind": name, "model": content}, {"model": content, "kind": name},
                                     [name, content], [list(classifier_payload).index(name), content]])))


def strategy(kind: str):
    base, _, _ = kind.partition("=")
    if base in ENUMS:
        return unit_spelling(ENUMS[base])
    return {
        ROWS: rows, FLOATS: floats, LABELS: labels, SOURCE: vector_source, PLAN: plan, FLAG: st.booleans(),
        THRESHOLD: st.one_of(st.none(), numbers), MODEL: fitted_classifier, "f64": numbers, "usize": counts,
        "u64": counts,
    }[kind if kind in (ROWS, FLOATS, LABELS, SOURCE, PLAN, FLAG, THRESHOLD, MODEL) else base]


@st.composite
def mining_request(draw):
    op = draw(st.sampled_from(OPERATIONS))
    values = {f.name: draw(strategy(f.kind)) for f in op.fields if f.required or draw(st.booleans())}
    return op, draw(st.permutations(list(values.items())))


@settings(max_examples=400, deadline=None)
@given(mining_request())
def test_mining_bodies_read_back_to_themselves(case):
    op, entries = case
    frame = request(fixstr(op.name), ("params", msgpack.packb(dict(entries), use_bin_type=True)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    got = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]
    assert list(got) == list(op.names)  # every field, in declaration order
    kinds = {f.name: f.kind for f in op.fields}
    for name, sent in entries:
        k = kinds[name]
        if k.startswith("f64="):
            assert same_bits(got[name], sent)
        elif k == FLOATS:
            assert len(got[name]) == len(sent) and all(map(same_bits, got[name], sent))
        elif k == ROWS:
            assert [len(r) for r in got[name]] == [len(r) for r in sent]
        elif k == THRESHOLD:
            assert (got[name] is None) if sent is None else same_bits(got[name], sent)
        elif k.partition("=")[0] in ENUMS:
            names = ENUMS[k.partition("=")[0]]
            spelled = sent if isinstance(sent, str) else next(iter(sent))
            assert got[name] == (spelled if isinstance(spelled, str) else names[spelled])
        elif k == SOURCE:
            if sent is None:
                assert got[name] is None
            else:
                label, limit = (sent["node_label"], sent["limit"]) if isinstance(sent, dict) else sent
                assert got[name] == ({"node_label": label, "limit": limit} if limit else {"node_label": label})
        elif k == PLAN:
            assert got[name] == (None if sent is None else {"ops": []})
        elif k == MODEL:
            tag = sent["kind"] if isinstance(sent, dict) else sent[0]
            assert list(got[name]) == ["kind", "model"]
            assert got[name]["kind"] == (tag if isinstance(tag, str) else list(classifier_payload)[tag])
        else:
            assert got[name] == sent
