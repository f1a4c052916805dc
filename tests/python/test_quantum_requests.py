"""Canonical bodies of the `Quantum` operation.

The params hold `op` alone: a ranking of weighted candidates, a QAOA optimisation over a graph of
named nodes, or the expectation value of a program, tagged by "operation" beside its fields.
Absent shots, seed and backend are written as nil, an absent `p_layers` as 1, weights as doubles;
candidates and edges drop keys they do not declare. The tests check the documented bytes, the
reading rule of the tag and of each operation, and that every canonical body reads back to itself.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, Raw, as_frame, bin8, fixstr, i8, u16, u64, value_body as body,
    value_canonical as canonical, value_error as error, value_frame,
)
from request_strategies import record

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])

NONE3 = {"shots": None, "seed": None, "backend_id": None}
RANK = {"operation": "rank", "candidates": [], **NONE3}
EDGE = {"source": "a", "target": "b", "weight": 0.5}
QAOA = {"operation": "optimize_qaoa", "nodes": ["a", "b"], "edges": [EDGE], "p_layers": 1, **NONE3}
EXPECTATION = {"operation": "expectation", "program": {"gates": []}, "observable_qubits": [0, 1], **NONE3}
VARIANTS = "one of `rank`, `optimize_qaoa`, `expectation`"


def op(**fields):
    return {"op": fields}


# --- documented bodies -----------------------------------------------------------------------

def test_the_empty_ranking_byte_for_byte():
    written = bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 a7 51 75 61 6e 74 75 6d"      # "method" "Quantum"
        "a6 70 61 72 61 6d 73 81 a2 6f 70 85"                    # "params" {"op": {5 entries
        "a9 6f 70 65 72 61 74 69 6f 6e a4 72 61 6e 6b"           # "operation" "rank"
        "aa 63 61 6e 64 69 64 61 74 65 73 90"                    # "candidates" []
        "a5 73 68 6f 74 73 c0 a4 73 65 65 64 c0"                 # "shots" nil "seed" nil
        "aa 62 61 63 6b 65 6e 64 5f 69 64 c0")                   # "backend_id" nil
    assert body("Quantum", op(operation="rank", candidates=[])) == written
    assert body("Quantum", {"op": ["rank", []]}) == written
    assert _canonical_request_body(value_frame("Quantum", {"op": RANK}, by_index=True)) == written


@pytest.mark.parametrize(("given", "written"), [
    pytest.param({"op": {"candidates": [], "operation": "rank"}}, {"op": RANK}, id="tag-last"),
    pytest.param({"op": {"operation": 1, "nodes": ["a", "b"], "edges": [EDGE]}}, {"op": QAOA}, id="tag-index"),
    pytest.param({"op": {Raw(bin8(b"operation")): Raw(bin8(b"rank")), "candidates": []}}, {"op": RANK},
                 id="tag-bytes"),
    pytest.param({Raw(u64(0)): {"operation": "rank", "candidates": []}}, {"op": RANK}, id="op-by-index"),
    pytest.param(op(operation="optimize_qaoa", nodes=["a", "b"], edges=[EDGE]), {"op": QAOA}, id="qaoa-defaults"),
    pytest.param(op(operation="optimize_qaoa", nodes=["a", "b"], edges=[EDGE], p_layers=0),
                 {"op": {**QAOA, "p_layers": 0}}, id="qaoa-zero-layers"),
    pytest.param(op(operation="optimize_qaoa", nodes=["a", "b"], edges=[{"source": "a", "target": "b"}]),
                 {"op": {**QAOA, "edges": [{**EDGE, "weight": 1.0}]}}, id="edge-weight-absent"),
    pytest.param(op(operation="optimize_qaoa", nodes=["a", "b"], edges=[["a", "b", 2]]),
                 {"op": {**QAOA, "edges": [{**EDGE, "weight": 2.0}]}}, id="edge-sequence"),
    pytest.param(op(operation="rank", candidates=[{"id": "x", "weight": 3, "label": "l"}]),
                 {"op": {**RANK, "candidates": [{"id": "x", "weight": 3.0}]}}, id="candidate-extra-key"),
    pytest.param(op(operation="rank", candidates=[], shots=None, seed=Raw(u16(7)), backend_id="qpu"),
                 {"op": {**RANK, "seed": 7, "backend_id": "qpu"}}, id="rank-options"),
    pytest.param(op(operation="expectation", observable_qubits=[0, 1], program={"gates": []}),
                 {"op": EXPECTATION}, id="expectation-reordered"),
    pytest.param(op(operation="expectation", program="h 0", observable_qubits=[]),
                 {"op": {**EXPECTATION, "program": "h 0", "observable_qubits": []}}, id="program-text"),
    pytest.param({"op": ["expectation", None, [4294967295], 0, 0, None]},
                 {"op": {**EXPECTATION, "program": None, "observable_qubits": [4294967295], "shots": 0, "seed": 0}},
                 id="expectation-sequence"),
])
def test_canonical_forms(given, written):
    assert body("Quantum", given) == canonical("Quantum", written)


def test_absent_layers_shots_and_integer_weights_are_written_in_their_canonical_bytes():
    out = body("Quantum", op(operation="optimize_qaoa", nodes=[], edges=[]))
    assert fixstr("p_layers") + b"\x01" + fixstr("shots") + NIL in out
    out = body("Quantum", op(operation="rank", candidates=[{"id": "x", "weight": 3}]))
    assert fixstr("weight") + bytes.fromhex("cb 40 08 00 00 00 00 00 00") in out


def test_a_non_finite_number_in_a_program_is_written_as_null():
    out = body("Quantum", op(operation="expectation", program={"b": math.inf, "a": 1}, observable_qubits=[]))
    assert out == canonical("Quantum", {"op": {**EXPECTATION, "program": {"a": 1, "b": None},
                                               "observable_qubits": []}})


# --- refusals --------------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "message"), [
    pytest.param([{"op": RANK}], "invalid type: sequence, expected struct variant Method::Quantum", id="params-seq"),
    pytest.param({"operation": "rank", "candidates": []}, "unknown field `operation`, expected `op`",
                 id="fields-without-op"),
    pytest.param({}, "missing field `op`", id="params-empty"),
    pytest.param({Raw(u64(1)): None}, "invalid value: integer `1`, expected field index 0 <= i < 1", id="op-index-1"),
    pytest.param(op(candidates=[]), "missing field `operation`", id="no-tag"),
    pytest.param({"op": []}, "missing field `operation`", id="empty-sequence"),
    pytest.param({"op": "rank"}, 'invalid type: string "rank", expected internally tagged enum QuantumOp',
                 id="op-text"),
    pytest.param({"op": {"operation": "rank", Raw(bin8(b"operation")): "rank"}}, "duplicate field `operation`",
                 id="tag-twice"),
    pytest.param(op(operation=3), "invalid value: integer `3`, expected variant index 0 <= i < 3", id="tag-3"),
    pytest.param(op(operation=Raw(i8(1))), "invalid type: integer `1`, expected variant identifier", id="tag-signed"),
    pytest.param(op(operation="Rank"), f"unknown variant `Rank`, expected {VARIANTS}", id="tag-capitalised"),
    pytest.param(op(operation=Raw(bin8(b"r\xffk"))), f"unknown variant `r\ufffdk`, expected {VARIANTS}",
                 id="tag-bytes-invalid-utf8"),
    pytest.param({"op": ["rank"]}, "invalid length 0, expected struct variant QuantumOp::Rank with 4 elements",
                 id="rank-tag-only"),
    pytest.param({"op": ["rank", [], None, None, None, None]}, "invalid length 5, expected 4 elements in sequence",
                 id="rank-five-values"),
    pytest.param(op(operation="rank", candidates=[], shots=-1), "invalid value: integer `-1`, expected u64",
                 id="shots-negative"),
    pytest.param(op(operation="rank", candidates=[], seed=1.0), "invalid type: floating point `1.0`, expected u64",
                 id="seed-float"),
    pytest.param({"op": {"operation": "rank", "candidates": [], "shots": None, Raw(fixstr("shots")): 1}},
                 "duplicate field `shots`", id="shots-twice-after-nil"),
    pytest.param(op(operation="rank", candidates=[{"id": "x"}]), "missing field `weight`", id="candidate-no-weight"),
    pytest.param(op(operation="rank", candidates=[["x"]]),
                 "invalid length 1, expected struct QuantumRankCandidate with 2 elements", id="candidate-short"),
    pytest.param(op(operation="rank", candidates=["x"]),
                 'invalid type: string "x", expected struct QuantumRankCandidate', id="candidate-text"),
    pytest.param(op(operation="rank", candidates={}), "invalid type: map, expected a sequence", id="candidates-map"),
    pytest.param(op(operation="optimize_qaoa", nodes=[], edges=[["a", "b"]]),
                 "invalid length 2, expected struct QuantumQaoaEdge with 3 elements", id="edge-two-texts"),
    pytest.param(op(operation="optimize_qaoa", nodes=[], edges=[{"source": "a", "weight": 1.0}]),
                 "missing field `target`", id="edge-no-target"),
    pytest.param(op(operation="optimize_qaoa", nodes=[], edges=[], p_layers=2**32),
                 "invalid value: integer `4294967296`, expected u32", id="layers-too-wide"),
    pytest.param(op(operation="optimize_qaoa", nodes=["a"]), "missing field `edges`", id="qaoa-no-edges"),
    pytest.param(op(operation="expectation", program={}), "missing field `observable_qubits`",
                 id="expectation-no-qubits"),
    pytest.param(op(operation="expectation", program={}, observable_qubits=[-1]),
                 "invalid value: integer `-1`, expected u32", id="qubit-negative"),
    pytest.param(op(operation="expectation", program={}, observable_qubits=[], candidates=[]),
                 "unknown field `candidates`, expected one of `program`, `observable_qubits`, `shots`, `seed`, "
                 "`backend_id`", id="expectation-candidates"),
    pytest.param(op(operation="rank", candidates=[], nodes=[]),
                 "unknown field `nodes`, expected one of `candidates`, `shots`, `seed`, `backend_id`",
                 id="rank-nodes"),
    pytest.param({"op": {"operation": "optimize_qaoa", Raw(b"\x06"): None}},
                 "invalid value: integer `6`, expected field index 0 <= i < 6", id="qaoa-index-6"),
])
def test_refusals(given, message):
    assert error("Quantum", given) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=8)
u64s = st.integers(0, 2**64 - 1)
options = {"shots": st.none() | u64s, "seed": st.none() | u64s, "backend_id": st.none() | texts}
weights = st.floats(allow_nan=False, width=64) | st.integers(-(2**53), 2**53)
candidates = st.lists(record(["id", "weight"], ["c", 1.5]) | st.tuples(texts, weights).flatmap(
    lambda v: record(["id", "weight"], list(v))), max_size=3)
edges = st.lists(st.tuples(texts, texts, weights).flatmap(
    lambda v: record(["source", "target", "weight"], list(v)) | st.just({"source": v[0], "target": v[1]})),
    max_size=3)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-(2**63), 2**64 - 1) | st.floats(allow_nan=False) | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3), max_leaves=8)
operations = st.one_of(
    st.fixed_dictionaries({"operation": st.just("rank"), "candidates": candidates}, optional=options),
    st.fixed_dictionaries({"operation": st.sampled_from(["optimize_qaoa", 1]), "nodes": st.lists(texts, max_size=3),
                           "edges": edges}, optional={"p_layers": st.integers(0, 2**32 - 1), **options}),
    st.fixed_dictionaries({"operation": st.just("expectation"), "program": json_values,
                           "observable_qubits": st.lists(st.integers(0, 2**32 - 1), max_size=4)}, optional=options),
)


@SETTINGS
@given(operations)
def test_canonical_bodies_read_back(operation):
    out = body("Quantum", {"op": operation})
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]
    assert list(written)[0] == "operation"
    assert all(written[key] == operation.get(key) for key in ("shots", "seed", "backend_id"))
    if "edges" in operation:
        assert written["p_layers"] == operation.get("p_layers", 1)
        assert all(isinstance(edge["weight"], float) and list(edge) == ["source", "target", "weight"]
                   for edge in written["edges"])
