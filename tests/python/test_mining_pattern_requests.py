"""Canonical bodies of the pattern, graph, text, process, retrieval-quality, forecast and
entity-resolution mining operations: every field has a default, so an empty map is valid params
and is written back with the defaults spelled out (the association params alone leave out what
reads back the same)."""

from __future__ import annotations


import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, NIL, Raw, as_frame, bin8, f64, fixmap, fixstr, params_body, params_error, u64,
    value_body, value_canonical, value_error,
)
from request_strategies import record, unit_spelling

ASSOCIATE_TAIL = {"min_support": 0.1, "min_confidence": 0.5, "algorithm": "fpgrowth", "writeback": False}

DEFAULTS = {
    "MineAssociate": ASSOCIATE_TAIL,
    "MineSequence": {"sequences": [], "source": None, "min_support": 0.1, "algorithm": "prefixspan",
                     "writeback": False, "as_claim": False},
    "MineSubgraph": {"label": None, "min_support": 0.1, "max_edges": 3, "algorithm": "gspan",
                     "writeback": False, "as_claim": False},
    "MineCommunity": {"label": None, "algorithm": "louvain", "resolution": 1.0, "max_iterations": 100,
                      "seed": 0, "weighted": True, "writeback": False, "as_claim": False},
    "MineOntologyGap": {"label": None, "writeback": False, "as_claim": False},
    "MineText": {"docs": [], "source": None, "algorithm": "tfidf", "k": 3, "alpha": 0.1, "beta": 0.01,
                 "iterations": 200, "seed": 0, "top_n": 10, "writeback": False, "as_claim": False},
    "MineProcess": {"traces": [], "process_id": "", "writeback": False, "as_claim": False},
    "MineRetrievalQuality": {"traces": [], "k": 0, "query_id": "", "writeback": False, "as_claim": False},
    "MineEntityResolve": {"records": [], "block_keys": [], "vectors": [], "source": None, "ids": [],
                          "bucket_precision": 1, "threshold": 0.5, "writeback": False, "as_claim": False},
    "MineForecast": {"values": [], "algorithm": "arima", "horizon": 10, "p": 1, "d": 1, "q": 0, "period": 0,
                     "alpha": 0.3, "beta": 0.1, "gamma": 0.1, "confidence": 0.95, "series_id": "",
                     "writeback": False, "as_claim": False},
}


def floats_as_f64(value):
    """A test value with every float marked to be written as a 64-bit float."""
    if isinstance(value, float):
        return Raw(f64(value))
    if isinstance(value, dict):
        return {k: floats_as_f64(v) for k, v in value.items()}
    if isinstance(value, list):
        return [floats_as_f64(v) for v in value]
    return value


def canonical(name: str, params: dict) -> bytes:
    return value_canonical(name, floats_as_f64(params))


@pytest.mark.parametrize("name", list(DEFAULTS))
def test_an_empty_map_is_written_back_with_every_default(name):
    assert params_body(name, fixmap(0)) == canonical(name, DEFAULTS[name])


DOCUMENTED_BODIES = [
    pytest.param(
        "MineAssociate", {"transactions": [["a", "b"]]},
        b"\xa6params\x85\xactransactions\x91\x92\xa1a\xa1b\xabmin_support\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"
        b"\xaemin_confidence\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00\xa9algorithm\xa8fpgrowth\xa9writeback\xc2",
        id="associate-one-transaction"),
    pytest.param(
        "MineCommunity", {},
        b"\xa6params\x88\xa5label\xc0\xa9algorithm\xa7louvain\xaaresolution\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00"
        b"\xaemax_iterations\x64\xa4seed\x00\xa8weighted\xc3\xa9writeback\xc2\xa8as_claim\xc2",
        id="community-defaults"),
    pytest.param(
        "MineSubgraph", {"label": "Person", "algorithm": "motif"},
        b"\xa6params\x86\xa5label\xa6Person\xabmin_support\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a\xa9max_edges\x03"
        b"\xa9algorithm\xa5motif\xa9writeback\xc2\xa8as_claim\xc2",
        id="subgraph-motif"),
    pytest.param(
        "MineProcess", {"traces": [["a", "b"], ["a"]], "process_id": "p1"},
        b"\xa6params\x84\xa6traces\x92\x92\xa1a\xa1b\x91\xa1a\xaaprocess_id\xa2p1\xa9writeback\xc2\xa8as_claim\xc2",
        id="process-two-traces"),
    pytest.param(
        "MineText", {},
        b"\xa6params\x8b\xa4docs\x90\xa6source\xc0\xa9algorithm\xa5tfidf\xa1k\x03"
        b"\xa5alpha\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a\xa4beta\xcb\x3f\x84\x7a\xe1\x47\xae\x14\x7b"
        b"\xaaiterations\xcc\xc8\xa4seed\x00\xa5top_n\x0a\xa9writeback\xc2\xa8as_claim\xc2",
        id="text-defaults"),
]


@pytest.mark.parametrize(("name", "given", "params"), DOCUMENTED_BODIES)
def test_documented_bodies(name, given, params):
    assert value_body(name, given) == b"\x82\xa6method" + fixstr(name) + params


def test_forecast_documented_body_begins_and_ends_as_stated():
    given = {"values": [1, 2], "algorithm": "holtwinters", "horizon": 3, "p": 0, "d": 0, "q": 0, "period": 12,
             "alpha": 0.5, "beta": 0, "gamma": 0, "series_id": "s1"}
    body = value_body("MineForecast", given)
    head = (b"\xa6params\x8e\xa6values\x92\xcb\x3f\xf0" + bytes(6) + b"\xcb\x40\x00" + bytes(6) +
            b"\xa9algorithm\xabholtwinters\xa7horizon\x03\xa1p\x00\xa1d\x00\xa1q\x00\xa6period\x0c"
            b"\xa5alpha\xcb\x3f\xe0" + bytes(6))
    assert body.startswith(b"\x82\xa6method\xacMineForecast" + head)
    assert body.endswith(b"\xa9series_id\xa2s1\xa9writeback\xc2\xa8as_claim\xc2")


ASSOCIATE_WRITTEN = [
    pytest.param({"as_claim": True}, {**ASSOCIATE_TAIL, "as_claim": True}, id="claim-only"),
    pytest.param({"as_claim": True, "transactions": [["x"]]},
                 {"transactions": [["x"]], **ASSOCIATE_TAIL, "as_claim": True}, id="six-without-source"),
    pytest.param({"source": ["Order", "in", None, "has"], "as_claim": True, "transactions": [["x"]]},
                 {"transactions": [["x"]], "source": {"node_label": "Order", "direction": "in", "relation": "has"},
                  **ASSOCIATE_TAIL, "as_claim": True}, id="seven-with-source"),
    pytest.param({"transactions": [], "source": None, "as_claim": False}, ASSOCIATE_TAIL, id="empty-values-left-out"),
    pytest.param({"min_support": 1}, {**ASSOCIATE_TAIL, "min_support": 1.0}, id="integer-support"),
    pytest.param({"algorithm": {"apriori": {}}}, {**ASSOCIATE_TAIL, "algorithm": "apriori"}, id="unit-map"),
    pytest.param({"algorithm": {Raw(u64(1)): None}}, {**ASSOCIATE_TAIL, "algorithm": "apriori"}, id="index-u64"),
]


@pytest.mark.parametrize(("given", "written"), ASSOCIATE_WRITTEN)
def test_associate_leaves_out_what_reads_back_the_same(given, written):
    assert value_body("MineAssociate", given) == canonical("MineAssociate", written)


REFUSALS = [
    ("MineAssociate", {"writeback": None}, "invalid type: unit value, expected a boolean"),
    ("MineAssociate", {"algorithm": 1}, "invalid type: integer `1`, expected string or map"),
    ("MineAssociate", {"algorithm": {"apriori": 0}}, "invalid type: integer `0`, expected unit"),
    ("MineAssociate", {"algorithm": "gsp"}, "unknown variant `gsp`, expected one of `fpgrowth`, `apriori`, `eclat`"),
    ("MineAssociate", {"transactions": [["a", 1]]}, "invalid type: integer `1`, expected a string"),
    ("MineAssociate", {"writeback": True, Raw(fixstr("writeback")): True}, "duplicate field `writeback`"),
    ("MineSequence", {"source": {"direction": "in"}}, "missing field `node_label`"),
    ("MineSequence", {"source": []}, "invalid length 0, expected struct SequenceSource with 5 elements"),
    ("MineText", {"k": -1}, "invalid value: integer `-1`, expected usize"),
    ("MineText", {"k": 3.0}, "invalid type: floating point `3.0`, expected usize"),
    ("MineForecast", {"algorithm": "holt_winters"},
     "unknown variant `holt_winters`, expected one of `arima`, `holtwinters`, `stl`"),
    ("MineForecast", {"values": [[1.0]]}, "invalid type: sequence, expected f64"),
    ("MineProcess", {"traces": [[1]]}, "invalid type: integer `1`, expected a string"),
    ("MineRetrievalQuality", {"traces": [{"retrieved": []}]}, "missing field `relevant`"),
    ("MineRetrievalQuality", {"traces": [[[]]]},
     "invalid length 1, expected struct RetrievalTraceSpec with 2 elements"),
    ("MineRetrievalQuality", {"extra": 1},
     "unknown field `extra`, expected one of `traces`, `k`, `query_id`, `writeback`, `as_claim`"),
    ("MineEntityResolve", {"bucket_precision": 2**31}, "invalid value: integer `2147483648`, expected i32"),
    ("MineOntologyGap", {Raw(b"\x03"): True}, "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("MineCommunity", {"weighted": None}, "invalid type: unit value, expected a boolean"),
]


@pytest.mark.parametrize(("name", "given", "message"), REFUSALS)
def test_refusals(name, given, message):
    assert value_error(name, given) == message


def test_params_are_a_map_only():
    assert params_error("MineProcess", b"\x94\x90\xa0" + FALSE + FALSE) == \
        "invalid type: sequence, expected struct variant Method::MineProcess"


def test_a_trace_pair_and_a_trace_map_are_the_same_record():
    pair = value_body("MineRetrievalQuality", {"traces": [[["x"], ["y"]]], "k": 5})
    keyed = value_body("MineRetrievalQuality", {"traces": [{"relevant": ["y"], "other": 1, "retrieved": ["x"]}],
                                                "k": 5})
    assert pair == keyed == canonical("MineRetrievalQuality", {**DEFAULTS["MineRetrievalQuality"], "k": 5,
                                                               "traces": [{"retrieved": ["x"], "relevant": ["y"]}]})


def test_a_forecast_key_may_be_bytes():
    assert params_body("MineForecast", fixmap(1) + bin8(b"period") + b"\x0c") == \
        canonical("MineForecast", {**DEFAULTS["MineForecast"], "period": 12})
    assert params_error("MineForecast", fixmap(1) + bin8(b"p\xff") + NIL).startswith("unknown field `p\ufffd`")


def test_nil_label_and_no_label_are_written_alike():
    assert value_body("MineSubgraph", {"label": None}) == params_body("MineSubgraph", fixmap(0))
    assert value_body("MineOntologyGap", {"label": None, 2: True}) == \
        canonical("MineOntologyGap", {"label": None, "writeback": False, "as_claim": True})
    assert value_body("MineSubgraph", {"label": ""}) != params_body("MineSubgraph", fixmap(0))


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=12)
text_rows = st.lists(st.lists(texts, max_size=4), max_size=4)
numbers = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
sizes = st.integers(0, 2**64 - 1)
flags = st.booleans()
source = st.none() | record(("node_label", "direction", "item_field", "relation", "limit"),
                            ("n", "out", None, "r", 3))


def operation(name, fields):
    """`name` with some of its fields drawn, in any order."""
    return st.fixed_dictionaries({}, optional=fields).map(lambda params: (name, params))


def check_fixed_point(name, params):
    out = _canonical_request_body(as_frame(value_canonical(name, params)))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == name
    written = list(decoded["params"])
    if name == "MineAssociate":  # declaration order, the always-written four at least
        order = ["transactions", "source", *ASSOCIATE_TAIL, "as_claim"]
        assert written == [f for f in order if f in written] and set(ASSOCIATE_TAIL) <= set(written)
    else:
        assert written == list(DEFAULTS[name])  # every field, in declaration order


PATTERN = st.one_of(
    operation("MineAssociate", {"transactions": text_rows, "source": source, "min_support": numbers,
                                "min_confidence": numbers, "algorithm": unit_spelling(["fpgrowth", "apriori", "eclat"]),
                                "writeback": flags, "as_claim": flags}),
    operation("MineSequence", {"sequences": text_rows, "source": source, "min_support": numbers,
                               "algorithm": unit_spelling(["prefixspan", "gsp"]), "writeback": flags,
                               "as_claim": flags}),
    operation("MineSubgraph", {"label": st.none() | texts, "min_support": numbers, "max_edges": sizes,
                               "algorithm": unit_spelling(["gspan", "motif"]), "writeback": flags,
                               "as_claim": flags}),
)
GRAPH = st.one_of(
    operation("MineCommunity", {"label": st.none() | texts, "algorithm": unit_spelling(["louvain", "labelprop"]),
                                "resolution": numbers, "max_iterations": sizes, "seed": sizes, "weighted": flags,
                                "writeback": flags, "as_claim": flags}),
    operation("MineOntologyGap", {"label": st.none() | texts, "writeback": flags, "as_claim": flags}),
)
TEXTS = st.one_of(
    operation("MineText", {"docs": text_rows, "source": st.none() | record(("node_label", "field", "limit"),
                                                                          ("Doc", "body", 500)),
                           "algorithm": unit_spelling(["tfidf", "lda", "nmf"]), "k": sizes, "alpha": numbers,
                           "beta": numbers, "iterations": sizes, "seed": sizes, "top_n": sizes,
                           "writeback": flags, "as_claim": flags}),
    operation("MineProcess", {"traces": text_rows, "process_id": texts, "writeback": flags, "as_claim": flags}),
    operation("MineRetrievalQuality", {
        "traces": st.lists(st.lists(texts, max_size=3).flatmap(
            lambda r: record(("retrieved", "relevant"), (r, r[::-1]))), max_size=3),
        "k": sizes, "query_id": texts, "writeback": flags, "as_claim": flags}),
)
SERIES = st.one_of(
    operation("MineForecast", {"values": st.lists(numbers, max_size=5),
                               "algorithm": unit_spelling(["arima", "holtwinters", "stl"]), "horizon": sizes,
                               "p": sizes, "d": sizes, "q": sizes, "period": sizes, "alpha": numbers,
                               "beta": numbers, "gamma": numbers, "confidence": numbers, "series_id": texts,
                               "writeback": flags, "as_claim": flags}),
    operation("MineEntityResolve", {"records": text_rows, "block_keys": st.lists(texts, max_size=3),
                                    "vectors": st.lists(st.lists(numbers, max_size=3), max_size=3),
                                    "source": st.none() | record(("node_label", "limit"), ("P", 2)),
                                    "ids": st.lists(texts, max_size=3),
                                    "bucket_precision": st.integers(-2**31, 2**31 - 1), "threshold": numbers,
                                    "writeback": flags, "as_claim": flags}),
)


@settings(max_examples=200, deadline=None)
@given(PATTERN)
def test_pattern_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=100, deadline=None)
@given(GRAPH)
def test_graph_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(TEXTS)
def test_text_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(SERIES)
def test_series_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)
