"""Canonical bodies of `DecisionFit`, read from hand-spelled frames.

`DecisionFit` submits the fitting of a decision head over a dataset (an inline labelled dataset
or the logged decisions of a question) or asks after a submitted fit by its job id; the
operation is tagged by "op" inside its own map, one level below the params' own key "op". The
tests check the worked bodies byte for byte, where refusals are reported, and that canonical
output read again is a fixed point whatever spelling the request arrived in.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, field_list, value_body, value_canonical, value_error
from request_strategies import records, unit_spelling

FIT = "DecisionFit"

DEP = {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}
OPTIMISER = {"max_iterations": 200, "tolerance": {"scale": "pico", "value": 1000}, "seed": 7}
EVALUATION = {"evaluation_id": "e", "class": "observation", "producer": "p", "selected_agent": "g",
              "lease_holder": "l", "fidelity": "final_output", "success": None}
HALF = {"numerator": 1, "denominator": 2}
REQUEST_KEYS = ("tenant_id", "idempotency_key", "head_kind", "feature_schema", "policy", "label_regime",
                "window", "optimiser", "source")


def fit_request(**changes):
    fields = {
        "tenant_id": "t1",
        "idempotency_key": "k1",
        "head_kind": "weighted_features",
        "feature_schema": DEP,
        "policy": {"policy": "default"},
        "label_regime": {"regime": "full_label", "gold_set_digest": "g"},
        "window": {"from_ms": 1, "to_ms": 1000},
        "optimiser": OPTIMISER,
        "source": {"source": "logged", "question_id": "x"},
    }
    fields.update(changes)
    return fields


def submit(request):
    return {"op": {"op": "submit", "request": request}}


def item(**changes):
    fields = {
        "item_id": "i",
        "recorded_at_ms": 1024,
        "class_key": "k",
        "candidate_ids": ["a", "b", "c"],
        "features": [1, 2, 3, 4, -1],
        "label": {"label": "gold", "acceptable": ["a"], "source": "human"},
        "audit_inclusion": None,
    }
    fields.update(changes)
    return fields


def dataset(items):
    return {"source": "inline", "dataset": {"schema_version": 1, "feature_schema_digest": "f",
                                            "feature_names": ["n"], "scale": "q32", "items": items,
                                            "synthetic": False}}


LOGGED = {"label": "logged", "executed": "z", "logging_propensities": [HALF], "propensity_source": "head_mass",
          "pinned": True, "commit_principal": "c", "evaluation": EVALUATION}


def test_status_example():
    body = (b"\x82\xa6method\xabDecisionFit\xa6params\x81\xa2op\x82\xa2op\xa6status\xa7request"
            b"\x82\xa9tenant_id\xa2t1\xa6job_id\xa2j9")
    assert value_body(FIT, {"op": {"op": "status", "request": {"tenant_id": "t1", "job_id": "j9"}}}) == body
    assert value_body(FIT, {"op": {"request": ["t1", "j9"], "op": 1}}) == body
    assert value_body(FIT, {"op": ["status", ["t1", "j9"]]}) == body


def test_optimiser_bytes():
    field = (b"\xa9optimiser\x83\xaemax_iterations\xcc\xc8\xa9tolerance\x82\xa5scale\xa4pico"
             b"\xa5value\xcd\x03\xe8\xa4seed\x07")
    assert field in value_body(FIT, submit(fit_request()))


@pytest.mark.parametrize(
    ("params", "expected"),
    [
        pytest.param(submit(list(fit_request().values())), submit(fit_request()), id="request-sequence"),
        pytest.param(submit(fit_request(head_kind={"listwise_logistic": {}})),
                     submit(fit_request(head_kind="listwise_logistic")), id="head-kind-map"),
        pytest.param(submit(fit_request(label_regime={"regime": "bandit_label", "gold_set_digest": "g"})),
                     submit(fit_request(label_regime={"regime": "bandit_label"})), id="bandit-drops-digest"),
        pytest.param(submit(fit_request(label_regime=["bandit_label"])),
                     submit(fit_request(label_regime={"regime": "bandit_label"})), id="bandit-sequence"),
        pytest.param(submit(fit_request(source=["logged", "x"])), submit(fit_request()), id="source-sequence"),
        pytest.param(submit(fit_request(tenant_id="", idempotency_key="")),
                     submit(fit_request(tenant_id="", idempotency_key="")), id="empty-texts"),
        pytest.param(submit(fit_request(source=dataset([list(item().values())[:6]]))),
                     submit(fit_request(source=dataset([item()]))), id="item-without-audit"),
        pytest.param(submit(fit_request(source=dataset([item(label=["logged", *list(LOGGED.values())[1:]])]))),
                     submit(fit_request(source=dataset([item(label=LOGGED)]))), id="logged-label-sequence"),
        pytest.param(submit(fit_request(source=dataset([item(features=[2**63 - 1, -2**63])]))),
                     submit(fit_request(source=dataset([item(features=[2**63 - 1, -2**63])]))), id="feature-extremes"),
    ],
)
def test_fit_bodies(params, expected):
    assert value_body(FIT, params) == value_canonical(FIT, expected)


@pytest.mark.parametrize(
    ("params", "message"),
    [
        ([{"op": "status"}], "invalid type: sequence, expected struct variant Method::DecisionFit"),
        ({}, "missing field `op`"),
        ({"op": {}}, "missing field `op`"),
        ({"op": []}, "missing field `op`"),
        ({"op": {"op": "submit"}}, "missing field `request`"),
        ({"op": ["submit"]}, "invalid length 0, expected struct variant DecisionFitOp::Submit with 1 element"),
        ({"op": {"op": 2}}, "invalid value: integer `2`, expected variant index 0 <= i < 2"),
        ({"op": {"op": "Submit"}}, "unknown variant `Submit`, expected `submit` or `status`"),
        ({"op": {"op": "status", "request": ["t", "j"]}, "note": 1}, "unknown field `note`, expected `op`"),
        (submit(fit_request(note=1)), "unknown field `note`, expected " + field_list(REQUEST_KEYS)),
        (submit({k: v for k, v in fit_request().items() if k not in ("policy", "source")}), "missing field `policy`"),
        (submit(list(fit_request().values())[:8]), "invalid length 8, expected struct DecisionFitRequest with 9 elements"),
        (submit([*fit_request().values(), None]), "invalid length 10, expected 9 elements in sequence"),
        (submit(fit_request(head_kind={"listwise_logistic": 1})), "invalid type: integer `1`, expected unit"),
        (submit(fit_request(head_kind={})), "invalid value: map, expected map with a single key"),
        (submit(fit_request(head_kind=1)), "invalid type: integer `1`, expected string or map"),
        (submit(fit_request(label_regime={"regime": "full_label", "gold_set_digest": "g", "note": 1})),
         "unknown field `note`, expected `gold_set_digest`"),
        (submit(fit_request(label_regime=["bandit_label", "g"])), "invalid length 1, expected 0 elements in sequence"),
        (submit(fit_request(optimiser={**OPTIMISER, "max_iterations": 2**32})),
         "invalid value: integer `4294967296`, expected u32"),
        (submit(fit_request(optimiser={**OPTIMISER, "seed": -1})), "invalid value: integer `-1`, expected u64"),
        (submit(fit_request(source=dataset([item(features=[1.5])]))),
         "invalid type: floating point `1.5`, expected i64"),
        (submit(fit_request(source=dataset([item(recorded_at_ms=-1)]))), "invalid value: integer `-1`, expected u64"),
        (submit(fit_request(source=dataset([None] * 4097))), "collection exceeds 4096 items"),
        (submit(fit_request(source=dataset([item(label={**LOGGED, "logging_propensities": [None] * 65})]))),
         "collection exceeds 64 items"),
        (submit(fit_request(source=dataset([item(label={**LOGGED, "pinned": 1})]))),
         "invalid type: integer `1`, expected a boolean"),
        (submit(fit_request(source=dataset([item(label=["logged", *list(LOGGED.values())[1:6]])]))),
         "invalid length 5, expected struct LoggedOutcome with 6 elements"),
        (submit(fit_request(source={"source": "logged"})), "missing field `question_id`"),
        (submit(fit_request(source="logged")), "invalid type: string \"logged\", expected internally tagged enum DatasetSource"),
    ],
)
def test_fit_refusals(params, message):
    assert value_error(FIT, params) == message


# --- canonical output is a fixed point ----------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-2**63, 2**63 - 1)
scales = unit_spelling(["pico", "q32"])
rationals = st.integers(1, 10**12).flatmap(lambda d: st.integers(0, d).map(
    lambda n: {"numerator": n, "denominator": d}))
gold_labels = st.builds(lambda acc, src: {"label": "gold", "acceptable": acc, "source": src},
                        st.lists(texts, max_size=4),
                        unit_spelling(["human", "synthetic_construction", "llm_resolved"]))
logged_labels = st.builds(
    lambda executed, props, src, pinned, who: {"label": "logged", "executed": executed,
                                               "logging_propensities": props, "propensity_source": src,
                                               "pinned": pinned, "commit_principal": who,
                                               "evaluation": EVALUATION},
    texts, st.lists(rationals, max_size=3), unit_spelling(["executed_policy", "head_mass"]), st.booleans(), texts)
items = records(
    ("item_id", "recorded_at_ms", "class_key", "candidate_ids", "features", "label", "audit_inclusion"),
    texts, u64s, texts, st.lists(texts, max_size=4), st.lists(i64s, max_size=6), gold_labels | logged_labels,
    st.none() | rationals)
sources = st.one_of(
    texts.map(lambda q: {"source": "logged", "question_id": q}),
    records(("schema_version", "feature_schema_digest", "feature_names", "scale", "items", "synthetic"),
            st.integers(0, 65535), texts, st.lists(texts, max_size=3), scales, st.lists(items, max_size=3),
            st.booleans()).map(lambda d: {"source": "inline", "dataset": d}),
)
regimes = st.one_of(texts.map(lambda g: {"regime": "full_label", "gold_set_digest": g}),
                    st.just({"regime": "bandit_label"}), st.just(["bandit_label"]))
optimisers = records(("max_iterations", "tolerance", "seed"), st.integers(0, 2**32 - 1),
                     st.builds(lambda sc, v: {"scale": sc, "value": v}, scales, i64s), u64s)
requests = records(
    REQUEST_KEYS, texts, texts, unit_spelling(["weighted_features", "listwise_logistic", "option_attention"]),
    st.just(DEP), st.just({"policy": "default"}), regimes,
    st.builds(lambda a, b: {"from_ms": a, "to_ms": b}, u64s, u64s), optimisers, sources)
operations = st.one_of(
    requests.map(lambda r: {"op": "submit", "request": r}),
    st.builds(lambda t, j: {"op": "status", "request": {"tenant_id": t, "job_id": j}}, texts, texts),
)


@settings(max_examples=150, deadline=None)
@given(operation=operations)
def test_fit_fixed_point(operation):
    out = value_body(FIT, {"op": operation})
    assert _canonical_request_body(as_frame(out)) == out
