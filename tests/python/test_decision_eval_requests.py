"""Canonical bodies of `DecisionEval` and of the learning writes that the decision log's `learn`
operation carries, read from hand-spelled frames.

`DecisionEval` params are the one field "op" whose value is the operation, tagged by "op" inside
its own map, its payload under "request". A submission names a candidate, a policy, at most
eight off-policy estimators, an optional gold-set digest, a window, a dataset source and a mode
(off-policy when missing). A learning write is tagged by "write"; its `fit_adapter` and
`evaluate_generation` variants carry an adapter-fit and a generation-evaluation request. The
tests check bodies byte for byte, where each refusal is reported, and that canonical output read
again is a fixed point.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, method_body, value_body, value_canonical, value_error
from request_strategies import records

EVAL = "DecisionEval"
LOG = "DecisionLog"
WINDOW = {"from_ms": 1, "to_ms": 2}
DRAFT = {"candidate": "draft_artifact", "sha256": "x", "length": 3}
HEAD = {"component_id": "c", "kind": "model_profile", "definition_digest": "d"}
LOGGED = {"source": "logged", "question_id": "q"}
OFF = {"mode": "off_policy"}
FOLDS = {"train": 100, "test": 20, "step": 5, "purge": 2, "embargo": 1}
BUDGET = {"cap": {"scale": "pico", "value": 5000}, "rule": "proportional"}
TRIALS = {"declared": 3, "searched": 2}
ESTIMATORS = ("ips", "clipped_ips", "snips", "switch", "doubly_robust")


def evaluation(op: str, request) -> dict:
    return {"op": {"op": op, "request": request}}


def submit(**changes) -> dict:
    out = {"tenant_id": "t1", "idempotency_key": "k1", "candidate": DRAFT, "policy": {"policy": "default"},
           "estimators": ["ips"], "gold_set_digest": None, "window": WINDOW, "source": LOGGED, "mode": OFF}
    out.update(changes)
    return out


def spec(**changes) -> dict:
    out = {"folds": FOLDS, "budget": BUDGET, "env": "policy_dependent", "refit": None, "trials": TRIALS,
           "incumbent": None, "supersedes": None}
    out.update(changes)
    return out


def test_receipt_params_byte_for_byte():
    params = (b"\x81\xa2op\x82\xa2op\xa7receipt\xa7request\x82\xa9tenant_id\xa2t1"
              b"\xae" b"receipt_digest" b"\xa2d9")
    assert value_body(EVAL, evaluation("receipt", {"tenant_id": "t1", "receipt_digest": "d9"})) == \
        method_body(EVAL, params)


def test_replay_mode_byte_for_byte():
    mode = (b"\x82\xa4mode\xa6replay\xa4spec\x87"
            b"\xa5folds\x85\xa5train\x64\xa4test\x14\xa4step\x05\xa5purge\x02\xa7embargo\x01"
            b"\xa6budget\x82\xa3cap\x82\xa5scale\xa4pico\xa5value\xcd\x13\x88\xa4rule\xacproportional"
            b"\xa3env\xb0policy_dependent\xa5refit\xc0"
            b"\xa6trials\x82\xa8declared\x03\xa8searched\x02\xa9incumbent\xc0\xaasupersedes\xc0")
    body = value_body(EVAL, evaluation("submit", submit(mode={"spec": {k: v for k, v in spec().items()
                                                                       if v is not None}, "mode": 1})))
    assert body.endswith(b"\xa4mode" + mode)


@pytest.mark.parametrize(
    ("params", "expected"),
    [
        pytest.param(evaluation("submit", {k: v for k, v in submit().items() if k not in ("gold_set_digest", "mode")}),
                     evaluation("submit", submit()), id="digest-and-mode-missing"),
        pytest.param(evaluation("submit", list(submit().values())[:8]), evaluation("submit", submit()),
                     id="sequence-of-eight"),
        pytest.param(evaluation("submit", submit(estimators=[{"snips": None}, {"switch": {}}, {0: None}, "ips"])),
                     evaluation("submit", submit(estimators=["snips", "switch", "ips", "ips"])),
                     id="estimator-spellings"),
        pytest.param(evaluation("submit", submit(tenant_id="", gold_set_digest="NOT-HEX")),
                     evaluation("submit", submit(tenant_id="", gold_set_digest="NOT-HEX")), id="texts-as-given"),
        pytest.param(evaluation("submit", submit(candidate={"head": HEAD, "candidate": 1})),
                     evaluation("submit", submit(candidate={"candidate": "published_head", "head": HEAD})),
                     id="published-head-by-index"),
        pytest.param({"op": {"request": {"tenant_id": "t", "job_id": "j"}, "op": "status"}},
                     evaluation("status", {"tenant_id": "t", "job_id": "j"}), id="request-before-tag"),
        pytest.param({"op": ["timeline", ["t", None, 5]]},
                     evaluation("timeline", {"tenant_id": "t", "after": None, "limit": 5}), id="operation-sequence"),
        pytest.param({"op": {"op": 3, "request": {"tenant_id": "t", "limit": 5}}},
                     evaluation("receipts", {"tenant_id": "t", "after": None, "limit": 5}), id="tag-by-index"),
    ],
)
def test_canonical_evaluations(params, expected):
    assert value_body(EVAL, params) == value_canonical(EVAL, expected)


PAGE = {"tenant_id": "t", "after": None, "limit": 1}


@pytest.mark.parametrize(
    ("params", "message"),
    [
        pytest.param([evaluation("status", {})["op"]], "expected struct variant Method::DecisionEval", id="sequence"),
        pytest.param(None, "invalid type: unit value, expected struct variant Method::DecisionEval", id="nil"),
        pytest.param({}, "missing field `op`", id="empty"),
        pytest.param({"op": evaluation("receipts", PAGE)["op"], "x": 1}, "unknown field `x`, expected `op`",
                     id="extra-key"),
        pytest.param({"op": ["timeline"]},
                     "invalid length 0, expected struct variant DecisionEvalOp::Timeline with 1 element",
                     id="sequence-without-request"),
        pytest.param({"op": []}, "missing field `op`", id="empty-sequence"),
        pytest.param({"op": {"op": 5}}, "invalid value: integer `5`, expected variant index 0 <= i < 5",
                     id="tag-index"),
        pytest.param(evaluation("submit", list(submit().values())[:5]),
                     "invalid length 6, expected struct DecisionEvalRequest with 9 elements", id="sequence-of-five"),
        pytest.param(evaluation("submit", list(submit().values()) + [None]),
                     "invalid length 10, expected 9 elements in sequence", id="sequence-of-ten"),
        pytest.param(evaluation("submit", submit(estimators=["ips"] * 9)), "collection exceeds 8 items",
                     id="nine-estimators"),
        pytest.param(evaluation("submit", submit(estimators=[0])), "invalid type: integer `0`, expected string or map",
                     id="estimator-index"),
        pytest.param(evaluation("submit", submit(estimators=[{"ips": 1}])),
                     "invalid type: integer `1`, expected unit", id="estimator-payload"),
        pytest.param(evaluation("submit", submit(mode={"mode": "replay", "spec": None})),
                     "invalid type: unit value, expected struct ReplaySpec", id="replay-without-spec"),
        pytest.param(evaluation("submit", submit(mode={"mode": "replay", "spec": spec(env={"policy_dependent": 1})})),
                     "invalid type: integer `1`, expected unit", id="env-payload"),
        pytest.param(evaluation("submit", submit(candidate={"candidate": "draft_artifact", "sha256": "ABC"})),
                     "missing field `length`", id="draft-without-length"),
    ],
)
def test_refused_evaluations(params, message):
    assert message in value_error(EVAL, params)


def test_off_policy_mode_drops_what_stands_beside_it():
    given_mode = {"mode": "off_policy", "spec": spec(), "x": 1}
    assert value_body(EVAL, evaluation("submit", submit(mode=given_mode))) == \
        value_canonical(EVAL, evaluation("submit", submit()))


texts = st.text(max_size=6)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-2**63, 2**63 - 1)
windows = st.builds(lambda a, b: {"from_ms": a, "to_ms": b}, u64s, u64s)
candidates = st.one_of(
    st.builds(lambda s, n: {"candidate": "draft_artifact", "sha256": s, "length": n}, texts, u64s),
    st.just({"candidate": "published_head", "head": HEAD}),
)
specs = st.builds(
    lambda folds, cap, env, trials, incumbent, supersedes: spec(
        folds=dict(zip(("train", "test", "step", "purge", "embargo"), folds)),
        budget={"cap": {"scale": cap[0], "value": cap[1]}, "rule": "proportional"},
        env=env, trials={"declared": trials[0], "searched": trials[1]}, incumbent=incumbent, supersedes=supersedes),
    st.tuples(u32s, u32s, u32s, u32s, u32s), st.tuples(st.sampled_from(["pico", "q32"]), i64s),
    st.sampled_from(["policy_independent", "policy_dependent"]), st.tuples(u32s, u32s),
    st.none() | candidates, st.none() | texts)
modes = st.just(OFF) | specs.map(lambda s: {"mode": "replay", "spec": s})
submissions = st.builds(
    lambda tenant, key, cand, est, gold, window, mode: submit(
        tenant_id=tenant, idempotency_key=key, candidate=cand, estimators=est, gold_set_digest=gold,
        window=window, mode=mode),
    texts, texts, candidates, st.lists(st.sampled_from(ESTIMATORS), max_size=8), st.none() | texts, windows, modes)
NAMES = tuple(submit().keys())


def estimator_spelling(name: str):
    """An estimator by name, or in a one-entry map keyed by its name or index."""
    return st.sampled_from([name, {name: None}, {name: {}}, {ESTIMATORS.index(name): None}])


@settings(max_examples=80, deadline=None)
@given(request=submissions, data=st.data())
def test_evaluation_fixed_point(request, data):
    spelled = dict(request, estimators=[data.draw(estimator_spelling(e)) for e in request["estimators"]])
    given_request = data.draw(records(NAMES, *[st.just(spelled[n]) for n in NAMES]))
    body = value_body(EVAL, evaluation("submit", given_request))
    assert body == value_canonical(EVAL, evaluation("submit", request))
    assert _canonical_request_body(as_frame(body)) == body


# ---- learning writes

FIT = {"graph": "g1", "space_digest": "sp", "question_id": None, "window": WINDOW, "rank": 8,
       "max_gain_q16": -256, "holdout_per_mille": 200, "min_eval_items": 32}
ITEM = {"record_id": "r1", "active_q16": [65536, -1], "shadow_q16": []}
GEN = {"logical": "L", "active_graph": "ag", "active_space": "as", "shadow_graph": "sg", "shadow_space": "ss",
       "items": [ITEM], "top_k": 10, "min_eval_items": 1, "max_score_psi_q16": -16}


def learn(write) -> dict:
    return {"op": {"op": "learn", "tenant_id": "t", "write": write}}


def test_generation_item_byte_for_byte():
    item = (b"\x83\xa9record_id\xa2r1\xaaactive_q16\x92\xce\x00\x01\x00\x00\xff\xaashadow_q16\x90")
    body = value_body(LOG, learn({"write": "evaluate_generation", "request": GEN}))
    assert b"\xa5items\x91" + item in body


@pytest.mark.parametrize(
    ("write", "expected"),
    [
        pytest.param({"request": FIT, "write": "fit_adapter"}, {"write": "fit_adapter", "request": FIT},
                     id="tag-last"),
        pytest.param(["fit_adapter", list(FIT.values())], {"write": "fit_adapter", "request": FIT}, id="sequences"),
        pytest.param({"write": "fit_adapter", "request": {k: v for k, v in FIT.items() if k != "question_id"}},
                     {"write": "fit_adapter", "request": FIT}, id="question-missing"),
        pytest.param({"write": 2, "request": GEN}, {"write": "evaluate_generation", "request": GEN}, id="tag-index"),
        pytest.param({"write": "evaluate_generation", "request": dict(GEN, items=[dict(ITEM, shadow_q16=[1, 2, 3])], top_k=0)},
                     {"write": "evaluate_generation",
                      "request": dict(GEN, items=[dict(ITEM, shadow_q16=[1, 2, 3])], top_k=0)},
                     id="unequal-score-lists"),
        pytest.param({"write": "fit_adapter", "request": dict(FIT, holdout_per_mille=5000, rank=0)},
                     {"write": "fit_adapter", "request": dict(FIT, holdout_per_mille=5000, rank=0)},
                     id="quantities-as-given"),
    ],
)
def test_canonical_learning_writes(write, expected):
    assert value_body(LOG, learn(write)) == value_canonical(LOG, learn(expected))


@pytest.mark.parametrize(
    ("write", "message"),
    [
        pytest.param(["fit_adapter"], "invalid length 0, expected struct variant LearningWrite::FitAdapter with 1 element",
                     id="sequence-without-request"),
        pytest.param(["fit_adapter", FIT, FIT], "invalid length 2, expected 1 element in sequence", id="two-requests"),
        pytest.param({"write": 4}, "invalid value: integer `4`, expected variant index 0 <= i < 4", id="tag-index"),
        pytest.param({"write": "Fit_adapter"}, "unknown variant `Fit_adapter`", id="tag-case"),
        pytest.param({"write": "fit_adapter"}, "missing field `request`", id="no-request"),
        pytest.param(["fit_adapter", ["g1", "sp"]],
                     "invalid length 3, expected struct AdapterFitRequest with 8 elements", id="fit-too-short"),
        pytest.param({"write": "fit_adapter", "request": dict(FIT, rank=256)},
                     "invalid value: integer `256`, expected u8", id="rank"),
        pytest.param({"write": "fit_adapter", "request": dict(FIT, max_gain_q16=2**31)},
                     "invalid value: integer `2147483648`, expected i32", id="gain"),
        pytest.param({"write": "fit_adapter", "request": dict(FIT, min_eval_items=-1)},
                     "invalid value: integer `-1`, expected u32", id="min-items"),
        pytest.param({"write": "fit_adapter", "request": {"graph": "a", "Graph": "b"}}, "unknown field `Graph`",
                     id="key-case"),
        pytest.param({"write": "evaluate_generation", "request": dict(GEN, items=[None] * 1025)},
                     "collection exceeds 1024 items", id="items-cap"),
        pytest.param({"write": "evaluate_generation", "request": dict(GEN, items=[dict(ITEM, active_q16=[0] * 4097)])},
                     "collection exceeds 4096 items", id="scores-cap"),
        pytest.param({"write": "evaluate_generation", "request": list(GEN.values())[:8]},
                     "invalid length 8, expected struct GenerationEvalRequest with 9 elements", id="eval-too-short"),
        pytest.param({"write": "evaluate_generation", "request": list(GEN.values()) + [0]},
                     "invalid length 10, expected 9 elements in sequence", id="eval-too-long"),
    ],
)
def test_refused_learning_writes(write, message):
    assert message in value_error(LOG, learn(write))


i32s = st.integers(-2**31, 2**31 - 1)
fits = st.builds(
    lambda g, sp, q, w, rank, gain, hold, n: dict(FIT, graph=g, space_digest=sp, question_id=q, window=w, rank=rank,
                                                  max_gain_q16=gain, holdout_per_mille=hold, min_eval_items=n),
    texts, texts, st.none() | texts, windows, st.integers(0, 255), i32s, st.integers(0, 65535), u32s)
items = st.builds(lambda r, a, s: {"record_id": r, "active_q16": a, "shadow_q16": s},
                  texts, st.lists(i32s, max_size=4), st.lists(i32s, max_size=4))
gens = st.builds(
    lambda names, its, k, n, psi: dict(zip(("logical", "active_graph", "active_space", "shadow_graph",
                                            "shadow_space"), names)) | {"items": its, "top_k": k,
                                                                          "min_eval_items": n,
                                                                          "max_score_psi_q16": psi},
    st.tuples(texts, texts, texts, texts, texts), st.lists(items, max_size=3), st.integers(0, 65535), u32s, i64s)
writes = st.one_of(fits.map(lambda r: {"write": "fit_adapter", "request": r}),
                   gens.map(lambda r: {"write": "evaluate_generation", "request": r}))


@settings(max_examples=80, deadline=None)
@given(write=writes, data=st.data())
def test_learning_write_fixed_point(write, data):
    request = write["request"]
    names = tuple(request.keys())
    spelled = data.draw(records(names, *[st.just(request[n]) for n in names]))
    given_write = data.draw(st.sampled_from([{"request": spelled, "write": write["write"]},
                                             [write["write"], spelled]]))
    body = value_body(LOG, learn(given_write))
    assert body == value_canonical(LOG, learn(write))
    assert _canonical_request_body(as_frame(body)) == body
