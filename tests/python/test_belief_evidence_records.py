"""The belief and evidence vocabulary inside the operations that carry it.

Premise references, trace fidelity and coverage derivations travel in the decision record of
`DecisionCommit`; belief points, belief slices and premises in the statistical record of a
`DecisionLog` commit; returned evidence in the retrieval outcome of a `DecisionLog` learning
write; evidence and lineage records in the draft of `ApplyChangeEnvelopeDraft`; claim provenance
in the task mappings of `AgentAssemble`. Each case is sent as a hand-spelled frame: accepted
spellings must give the bytes of the canonical form, refusals their exact text, and every
canonical body sent again must come back unchanged.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import REQUEST_CONTEXT as CONTEXT, Raw, as_frame, value_body, value_error

DROP = object()
DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}


def edit(base: dict, changes: dict) -> dict:
    out = dict(base)
    out.update(changes)
    return {k: v for k, v in out.items() if v is not DROP}


def fixed_point(out: bytes) -> bytes:
    assert _canonical_request_body(as_frame(out)) == out
    return out


def after(out: bytes, key: bytes) -> bytes:
    """The written bytes that follow the fixstr key `key`."""
    marker = bytes([0xA0 | len(key)]) + key
    return out[out.index(marker) + len(marker):]


# --- the decision record of DecisionCommit ---------------------------------------------------

POLICY = {"schema_version": 1, "objective": {"order": "lexicographic", "levels": ["uncovered"]},
          "unknown_cost": "exclude_when_strict", "accepted_gap": "0", "node_budget": 10, "max_templates": 8,
          "max_slots": 4, "max_nogood_rounds": 3, "max_why_not_per_slot": 2, "a2a_requires_observation": True,
          "cold_start": {"mode": "deterministic_only"}}
INPUTS = {"request": {"tenant_id": "t1", "requirements": {}, "candidates": {"kinds": []},
                      "policy": {"policy": "default"}},
          "candidates": [], "ontology_digest": "o", "policy": POLICY, "policy_digest": "p", "catalog_digest": "k",
          "solver": {"algorithm": "depth_first_dual_ascent", "node_budget": 10}}


def record(**changes) -> dict:
    return edit({
        "schema_version": 1, "record_id": "r1", "tenant_id": "t1", "caller_principal": "svc",
        "created_at_ms": 1_700_000_000_000, "question": "assemble",
        "candidate_source": {"source": "graph", "plan_digest": "g"}, "inputs": INPUTS, "inputs_digest": "i",
        "resolution_kind": "abstention", "evidence_class": "claim", "derivation_class": "proof",
        "trace_fidelity": {"fidelity": "full_step"}, "premises": [], "eliminated": [], "derivations": [],
        "outcome": {"outcome": "abstained", "reasons": [{"reason": "insufficient_confidence"}]},
        "why_not": [], "record_digest": "d",
    }, changes)


def commit_body(**changes) -> bytes:
    return value_body("DecisionCommit", {"request": {"context": CONTEXT, "record": record(**changes),
                                                     "expected_catalog_digest": "k"}})


def commit_error(**changes) -> str:
    return value_error("DecisionCommit", {"request": {"context": CONTEXT, "record": record(**changes),
                                                      "expected_catalog_digest": "k"}})


FULL = b"\x81\xa8fidelity\xa9full_step"
TRUNCATED_A = b"\x82\xa8fidelity\xa9truncated\xa7dropped\x91\xa1a"


@pytest.mark.parametrize(("fidelity", "written"), [
    pytest.param({"fidelity": "full_step", "note": 1}, FULL, id="full-ignores-other-entries"),
    pytest.param({"note": [1, 2], b"fidelity": Raw(b"\x00")}, FULL, id="full-by-index"),
    pytest.param(["full_step"], FULL, id="full-sequence"),
    pytest.param({"dropped": ["a"], "fidelity": 1}, TRUNCATED_A, id="tag-after-field-as-index"),
    pytest.param(["truncated", ["a"]], TRUNCATED_A, id="truncated-sequence"),
    pytest.param({"fidelity": "truncated", "dropped": []}, b"\x82\xa8fidelity\xa9truncated\xa7dropped\x90",
                 id="nothing-dropped"),
    pytest.param({"fidelity": "truncated", "dropped": [""] * 16},
                 b"\x82\xa8fidelity\xa9truncated\xa7dropped\xdc\x00\x10" + b"\xa0" * 16, id="sixteen-dropped"),
])
def test_trace_fidelity_written_tag_first(fidelity, written):
    out = fixed_point(commit_body(trace_fidelity=fidelity))
    assert after(out, b"trace_fidelity").startswith(written + b"\xa8premises")


@pytest.mark.parametrize(("fidelity", "message"), [
    ({"fidelity": "truncated", "dropped": [], "note": 1}, "unknown field `note`, expected `dropped`"),
    ({"fidelity": "truncated"}, "missing field `dropped`"),
    (["full_step", 1], "invalid length 1, expected 0 elements in sequence"),
    ([], "missing field `fidelity`"),
    ("full_step", 'invalid type: string "full_step", expected internally tagged enum TraceFidelity'),
    ({"fidelity": "partial"}, "unknown variant `partial`, expected `full_step` or `truncated`"),
    ({"fidelity": 2}, "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ({"fidelity": "truncated", "dropped": ["x"] * 17}, "collection exceeds 16 items"),
    ({"fidelity": "truncated", "dropped": None},
     "invalid type: unit value, expected an array containing at most 16 items"),
    (["truncated"], "invalid length 0, expected struct variant TraceFidelity::Truncated with 1 element"),
])
def test_trace_fidelity_refusals(fidelity, message):
    assert commit_error(trace_fidelity=fidelity) == message


PREMISE = {"subject": "s", "fact": "f", "class": "claim", "provenance": {"provenance": "policy", "policy_digest": "pd"}}
PREMISE_BYTES = (b"\x84\xa7subject\xa1s\xa4fact\xa1f\xa5class\xa5claim\xaaprovenance"
                 b"\x82\xaaprovenance\xa6policy\xadpolicy_digest\xa2pd")


@pytest.mark.parametrize("premise", [
    pytest.param(PREMISE, id="map"),
    pytest.param(["s", "f", "claim", ["policy", "pd"]], id="sequence"),
    pytest.param({0: "s", 1: "f", 2: "claim", 3: {"provenance": 1, "policy_digest": "pd"}}, id="by-index"),
    pytest.param({"subject": "s", "fact": "f", "class": {"claim": None},
                  "provenance": {"policy_digest": "pd", "provenance": "policy"}}, id="tag-last-class-map"),
    pytest.param({"subject": "s", "fact": "f", "class": {"claim": {}}, "provenance": ["policy", "pd"]},
                 id="class-empty-map"),
])
def test_premise_spellings_write_one_form(premise):
    out = fixed_point(commit_body(premises=[premise]))
    assert after(out, b"premises").startswith(b"\x91" + PREMISE_BYTES + b"\xaaeliminated")


def test_premise_epoch_and_empty_texts():
    premise = {"subject": "", "fact": "", "class": "observation",
               "provenance": ["capacity_cell", "", 2**64 - 1]}
    out = fixed_point(commit_body(premises=[premise]))
    assert (b"\x84\xa7subject\xa0\xa4fact\xa0\xa5class\xabobservation\xaaprovenance\x83\xaaprovenance"
            b"\xadcapacity_cell\xa7cell_id\xa0\xa5epoch\xcf\xff\xff\xff\xff\xff\xff\xff\xff") in out


@pytest.mark.parametrize(("premise", "message"), [
    ({"subject": "s", "fact": "f", "class": "claim", "provenance": {"policy_digest": "pd"}},
     "missing field `provenance`"),
    ({"subject": "s", "fact": "f", "class": "claim",
      "provenance": {"provenance": "policy", "policy_digest": "pd", b"provenance": "policy"}},
     "duplicate field `provenance`"),
    ({**PREMISE, "note": 1}, "unknown field `note`, expected one of `subject`, `fact`, `class`, `provenance`"),
    ({**PREMISE, "provenance": {"provenance": "policy", "policy_digest": "pd", "note": 1}},
     "unknown field `note`, expected `policy_digest`"),
    ({**PREMISE, "class": {"claim": 1}}, "invalid type: integer `1`, expected unit"),
    ({**PREMISE, "class": b"claim"}, "invalid type: byte array, expected string or map"),
    ({**PREMISE, "provenance": {"provenance": "capacity_cell", "cell_id": "c", "epoch": -1}},
     "invalid value: integer `-1`, expected u64"),
    ({**PREMISE, "provenance": ["capacity_cell"]},
     "invalid length 0, expected struct variant PremiseProvenance::CapacityCell with 2 elements"),
])
def test_premise_refusals(premise, message):
    assert commit_error(premises=[premise]) == message


def test_coverage_derivation_written_with_covered_by_nil():
    out = fixed_point(commit_body(derivations=[["x", None, []]]))
    assert after(out, b"derivations").startswith(
        b"\x91\x83\xa8required\xa1x\xaacovered_by\xc0\xa5chain\x90\xa7outcome")
    edge = {"narrower": "a", "broader": "b", "source": {"edge": "native_ontology"}, "class": "proof"}
    out = fixed_point(commit_body(derivations=[{"chain": [edge], "required": "x", "covered_by": "y"}]))
    assert after(out, b"derivations").startswith(
        b"\x91\x83\xa8required\xa1x\xaacovered_by\xa1y\xa5chain\x91\x84\xa8narrower\xa1a\xa7broader\xa1b"
        b"\xa6source\x81\xa4edge\xafnative_ontology\xa5class\xa5proof")


@pytest.mark.parametrize(("derivations", "message"), [
    ([["x", None]], "invalid length 2, expected struct CoverageDerivation with 3 elements"),
    ([["x"]], "invalid length 2, expected struct CoverageDerivation with 3 elements"),
    ([["x", None, [None] * 17]], "collection exceeds 16 items"),
    ([["x", None, []]] * 33, "collection exceeds 32 items"),
])
def test_coverage_derivation_refusals(derivations, message):
    assert commit_error(derivations=derivations) == message


# --- the statistical record of a DecisionLog commit ------------------------------------------

STAT_INPUTS = {"feature_schema": DEP, "head": None, "policy": {"policy": "default"}, "policy_digest": "pd",
               "params": [], "classification_rules": None,
               "feature_matrix": {"matrix": "blob", "sha256": "h", "length": 4, "rows": 2, "columns": 2},
               "shortlist": {"ann_recall_mode": None, "now_ms": 7, "embedder_model_digest": None},
               "exploration": None}
STAT_RECORD = {"schema_version": 1, "record_id": "r", "tenant_id": "t", "caller_principal": "p",
               "created_at_ms": 1024, "question": {"question_id": "q", "kind": "route", "safety": "ordinary"},
               "candidate_source": {"source": "declared", "options_digest": "o"},
               "inputs": STAT_INPUTS, "inputs_digest": "i", "resolution_kind": "statistical",
               "evidence_class": "observation", "trace_fidelity": {"fidelity": "full_step"}, "premises": [],
               "outcome": {"outcome": "explored", "option_id": "a",
                           "propensity": {"numerator": 1, "denominator": 20}},
               "synthetic_evidence": False, "record_digest": "d"}


def log_commit(**changes) -> dict:
    return {"op": {"op": "commit", "record": edit(STAT_RECORD, changes), "evaluator": None}}


def slices(*given) -> dict:
    return {"inputs": edit(STAT_INPUTS, {"belief_slices": list(given)})}


POINT_NONE = b"\x82\xa8as_of_ms\x05\xadprobabilities\xc0"


@pytest.mark.parametrize(("points", "written"), [
    pytest.param([[5]], b"\x91" + POINT_NONE, id="instant-alone"),
    pytest.param([{"as_of_ms": 5}], b"\x91" + POINT_NONE, id="key-missing"),
    pytest.param([{"as_of_ms": 5, "probabilities": None}], b"\x91" + POINT_NONE, id="nil"),
    pytest.param([{"as_of_ms": 5, "probabilities": []}], b"\x91\x82\xa8as_of_ms\x05\xadprobabilities\x90",
                 id="empty-kept-apart"),
    pytest.param([{1: [["q32", -1]], 0: 5}],
                 b"\x91\x82\xa8as_of_ms\x05\xadprobabilities\x91\x82\xa5scale\xa3q32\xa5value\xff",
                 id="by-index"),
])
def test_belief_points(points, written):
    out = fixed_point(value_body("DecisionLog", log_commit(belief=points)))
    assert after(out, b"belief").startswith(written + b"\xb2synthetic_evidence")


@pytest.mark.parametrize(("points", "message"), [
    ([[5]] * 9, "collection exceeds 8 items"),
    ([{"as_of_ms": 5, "probabilities": [["pico", 1]] * 65}], "collection exceeds 64 items"),
    ([{"as_of_ms": -1}], "invalid value: integer `-1`, expected u64"),
    ([{"as_of_ms": 5, "probability": []}], "unknown field `probability`, expected `as_of_ms` or `probabilities`"),
    ([[]], "invalid length 0, expected struct BeliefPoint with 2 elements"),
])
def test_belief_point_refusals(points, message):
    assert value_error("DecisionLog", log_commit(belief=points)) == message


@pytest.mark.parametrize(("given_slices", "written"), [
    pytest.param([{"as_of_ms": 1}], b"\x91\x82\xa8as_of_ms\x01\xa6values\x90", id="values-missing"),
    pytest.param([[1]], b"\x91\x82\xa8as_of_ms\x01\xa6values\x90", id="instant-alone"),
    pytest.param([[1, [-1, 300]]], b"\x91\x82\xa8as_of_ms\x01\xa6values\x92\xff\xcd\x01\x2c", id="signed-forms"),
])
def test_belief_slices(given_slices, written):
    out = fixed_point(value_body("DecisionLog", log_commit(**slices(*given_slices))))
    assert after(out, b"belief_slices").startswith(written + b"\xadinputs_digest")


@pytest.mark.parametrize(("given_slices", "message"), [
    ([{"as_of_ms": 1, "values": None}], "invalid type: unit value, expected an array containing at most 2048 items"),
    ([{"as_of_ms": 1, "values": [2**63]}], "invalid value: integer `9223372036854775808`, expected i64"),
    ([{"as_of_ms": 1, "values": [0] * 2049}], "collection exceeds 2048 items"),
    ([[1]] * 9, "collection exceeds 8 items"),
])
def test_belief_slice_refusals(given_slices, message):
    assert value_error("DecisionLog", log_commit(**slices(*given_slices))) == message


# --- returned evidence in a learning write ---------------------------------------------------

def learn(returned) -> dict:
    return {"op": {"op": "learn", "tenant_id": "t",
                   "write": {"write": "record_outcome", "outcome": {"record_id": "r", "returned": returned}}}}


@pytest.mark.parametrize(("returned", "written"), [
    pytest.param([["e"]], b"\x91\x82\xabevidence_id\xa1e\xadcontent_class\xc0", id="one-element"),
    pytest.param([{"evidence_id": "e", "content_class": None}], b"\x91\x82\xabevidence_id\xa1e\xadcontent_class\xc0",
                 id="nil-class"),
    pytest.param([{1: "any text", 0: "e"}], b"\x91\x82\xabevidence_id\xa1e\xadcontent_class\xa8any text",
                 id="by-index"),
])
def test_returned_evidence(returned, written):
    out = fixed_point(value_body("DecisionLog", learn(returned)))
    assert after(out, b"returned").startswith(written + b"\xa5cited")


@pytest.mark.parametrize(("returned", "message"), [
    ([{"evidence_id": "e", "score": 1}], "unknown field `score`, expected `evidence_id` or `content_class`"),
    ([[]], "invalid length 0, expected struct ReturnedEvidence with 2 elements"),
    ([{2: "e"}], "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ([["e"]] * 257, "collection exceeds 256 items"),
    ({"evidence_id": "e"}, "invalid type: map, expected an array containing at most 256 items"),
])
def test_returned_evidence_refusals(returned, message):
    assert value_error("DecisionLog", learn(returned)) == message


@pytest.mark.parametrize(("write", "message"), [
    ({"write": "fit"}, "unknown variant `fit`, expected one of `record_outcome`, `fit_adapter`, `evaluate_generation`, "
                       "`move_pointer`"),
    ({"write": 4}, "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ({"write": -1}, "invalid type: integer `-1`, expected variant identifier"),
])
def test_learning_write_names(write, message):
    assert value_error("DecisionLog", {"op": {"op": "learn", "tenant_id": "t", "write": write}}) == message


# --- evidence and lineage in a change-envelope draft -----------------------------------------

PRIVACY = {"policy_version": "1", "sanitizer_version": "1", "sanitized_payload_digest": "x"}
CONTENT_VERSION = {"object_id": "o", "digest_algorithm": "sha256", "digest": "d",
                   "source_version": {"kind": "sequence", "value": 1}}
EVIDENCE = {"evidence_id": "e", "operation": "upsert", "object_id": "o", "modality": "text",
            "locus_msgpack": b"\x01", "content_digest": "c"}
EVIDENCE_BYTES = (b"\x86\xabevidence_id\xa1e\xa9operation\xa6upsert\xa9object_id\xa1o\xa8modality\xa4text"
                  b"\xadlocus_msgpack\xc4\x01\x01\xaecontent_digest\xa1c")
LINEAGE = {"lineage_id": "l", "operation": "delete", "object_id": "o", "source_artifact_digest": "a",
           "transform_name": "t", "transform_version": "1", "parent_content_digests": []}
LINEAGE_BYTES = (b"\x87\xaalineage_id\xa1l\xa9operation\xa6delete\xa9object_id\xa1o\xb6source_artifact_digest\xa1a"
                 b"\xaetransform_name\xa1t\xb1transform_version\xa11\xb6parent_content_digests\x90")


def draft(**changes) -> dict:
    return {"draft": edit({"schema_version": 1, "envelope_id": "d1", "mutation": {"batch_id": "b", "operations": []},
                           "privacy": PRIVACY, "content_version": CONTENT_VERSION}, changes)}


@pytest.mark.parametrize("evidence", [
    pytest.param(EVIDENCE, id="map"),
    pytest.param({**EVIDENCE, "note": {"x": 1}, Raw(b"\x09"): "skipped"}, id="extra-keys-skipped"),
    pytest.param(["e", {0: None}, "o", "text", "\x01", "c"], id="sequence-locus-text"),
    pytest.param({**EVIDENCE, "locus_msgpack": [1]}, id="locus-byte-list"),
])
def test_evidence_records(evidence):
    out = fixed_point(value_body("ApplyChangeEnvelopeDraft", draft(evidence=[evidence])))
    assert b"\xa8evidence\x91" + EVIDENCE_BYTES in out


def test_lineage_records():
    out = fixed_point(value_body("ApplyChangeEnvelopeDraft", draft(lineage=[{**LINEAGE, "note": 1, 7: None}])))
    assert b"\xa7lineage\x91" + LINEAGE_BYTES in out
    assert fixed_point(value_body("ApplyChangeEnvelopeDraft", draft(lineage=[list(LINEAGE.values())]))) == out


@pytest.mark.parametrize(("changes", "message"), [
    ({"evidence": [{**EVIDENCE, "locus_msgpack": [256]}]}, "invalid value: integer `256`, expected u8"),
    ({"evidence": [list(EVIDENCE.values())[:5]]}, "invalid length 5, expected struct EvidenceRecord with 6 elements"),
    ({"evidence": EVIDENCE}, "invalid type: map, expected a sequence"),
    ({"lineage": [edit(LINEAGE, {"transform_version": DROP})]}, "missing field `transform_version`"),
    ({"lineage": [{**LINEAGE, "operation": "merge"}]}, "unknown variant `merge`, expected `upsert` or `delete`"),
])
def test_evidence_and_lineage_refusals(changes, message):
    assert value_error("ApplyChangeEnvelopeDraft", draft(**changes)) == message


# --- claim provenance of a task mapping ------------------------------------------------------

def assemble(provenance) -> dict:
    mapping = {"text_digest": "a", "task_iris": [], "provenance": provenance}
    return {"request": {"tenant_id": "t", "requirements": {"task_mappings": [mapping]}, "candidates": {"kinds": []},
                        "policy": {"policy": "default"}}}


def test_claim_provenance_from_the_producer_alone():
    out = fixed_point(value_body("AgentAssemble", assemble(["p"])))
    assert after(out, b"provenance").startswith(b"\x83\xa8producer\xa1p\xadmodel_profile\xc0\xadprompt_digest\xc0")
    out = fixed_point(value_body("AgentAssemble", assemble(["p", list(DEP.values()), "not hex"])))
    assert after(out, b"provenance").startswith(
        b"\x83\xa8producer\xa1p\xadmodel_profile\x83\xaccomponent_id\xa2c1\xa4kind\xa4tool"
        b"\xb1definition_digest\xa2d1\xadprompt_digest\xa7not hex")


@pytest.mark.parametrize(("provenance", "message"), [
    (Raw(b"\x82\xa8producer\xa1p\xa8producer\xa1q"), "duplicate field `producer`"),
    ({"prompt_digest": "h"}, "missing field `producer`"),
    ({"producer": "p", "model": None}, "unknown field `model`, expected one of `producer`, `model_profile`, "
                                       "`prompt_digest`"),
    (["p", None, None, None], "invalid length 4, expected 3 elements in sequence"),
])
def test_claim_provenance_refusals(provenance, message):
    assert value_error("AgentAssemble", assemble(provenance)) == message


# --- canonical bodies are fixed points -------------------------------------------------------

CLASSES = ("definition", "claim", "observation", "proof")
texts = st.text(max_size=6)


@st.composite
def premises(draw):
    cls = draw(st.integers(0, 3))
    class_value = draw(st.sampled_from([CLASSES[cls], {CLASSES[cls]: None}, {Raw(bytes([cls])): {}}]))
    provenance = draw(st.sampled_from([
        {"provenance": "request", "field": draw(texts)},
        ["capacity_cell", draw(texts), draw(st.integers(0, 2**64 - 1))],
        {"entry_digest": "e", "pack_digest": "p", "binding_revision": draw(st.integers(0, 2**64 - 1)),
         "connector": draw(texts), "provenance": 3},
    ]))
    subject, fact = draw(texts), draw(texts)
    if draw(st.booleans()):
        return [subject, fact, class_value, provenance]
    return {"provenance": provenance, "class": class_value, "fact": fact, "subject": subject}


fidelities = st.one_of(
    st.just({"fidelity": "full_step"}),
    st.lists(texts, max_size=16).map(lambda d: {"dropped": d, "fidelity": "truncated"}),
    st.lists(texts, max_size=16).map(lambda d: ["truncated", d]),
)
points = st.tuples(st.integers(0, 2**64 - 1), st.one_of(st.none(), st.lists(st.integers(-2**63, 2**63 - 1),
                                                                             max_size=3)))


@settings(max_examples=60, deadline=None)
@given(given_premises=st.lists(premises(), max_size=4), fidelity=fidelities,
       belief=st.lists(points, max_size=8), slice_values=st.lists(st.integers(-2**63, 2**63 - 1), max_size=5))
def test_statistical_record_is_a_fixed_point(given_premises, fidelity, belief, slice_values):
    given_points = [[t] if p is None else {"as_of_ms": t, "probabilities": [["pico", v] for v in p]}
                    for t, p in belief]
    out = fixed_point(value_body("DecisionLog", log_commit(
        premises=given_premises, trace_fidelity=fidelity, belief=given_points,
        **slices({"as_of_ms": 0, "values": slice_values}))))
    got = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]["record"]
    assert len(got["premises"]) == len(given_premises)
    assert [p["probabilities"] is None for p in got.get("belief", [])] == [p is None for _, p in belief]
    assert got["inputs"]["belief_slices"] == [{"as_of_ms": 0, "values": slice_values}]
