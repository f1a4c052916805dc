"""Canonical bodies of `FinanceSignalModels`, read from hand-spelled frames.

The params are the one field "op" whose value is the operation, tagged by "op" inside its own
map, its payload under "request": a Bayesian fusion request (a prior, the priors of named
signals, their directions, thresholds and defaults) or an insider equilibrium request (eight
model inputs, `gap_var` the only optional one, and a step count). The tests check bodies byte for
byte, where each refusal is reported, and that canonical output read again is a fixed point.
"""

from __future__ import annotations

import math
import struct

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, f32, i64, method_body, u64, value_body, value_canonical, value_error, twice,
)
from request_strategies import records

MODELS = "FinanceSignalModels"
INPUT_NAMES = ("sigma_v", "sigma_u", "gap_var", "enforcement", "surveillance_kappa", "criminal_penalty",
               "civil_penalty_rate", "horizon")
INPUTS = dict(zip(INPUT_NAMES, (2.0, 1.0, None, 0.5, 0.25, 1.0, 0.5, 1.0)))
PRIOR = {"name": "rsi", "directional_accuracy": 0.6, "standalone_sharpe": 1.0, "pbo": 0.1}
FUSE_NAMES = ("prior", "priors", "directions", "min_sharpe", "max_pbo", "default_weight", "default_accuracy")
FUSE = {"prior": 0.5, "priors": [PRIOR], "directions": {"a": -1, "b": 1}, "min_sharpe": 0.0, "max_pbo": 0.5,
        "default_weight": 1.0, "default_accuracy": 0.5}


def models(op: str, request) -> dict:
    return {"op": {"op": op, "request": request}}


def equilibrium(inputs=None, steps=10) -> dict:
    return models("insider_equilibrium", {"inputs": INPUTS if inputs is None else inputs, "steps": steps})


def f(x: float) -> bytes:
    return b"\xcb" + struct.pack(">d", x)


def test_insider_equilibrium_byte_for_byte():
    inputs = (b"\x88\xa7sigma_v" + f(2.0) + b"\xa7sigma_u" + f(1.0) + b"\xa7gap_var\xc0\xab" b"enforcement" + f(0.5)
              + b"\xb2surveillance_kappa" + f(0.25) + b"\xb0" b"criminal_penalty" + f(1.0)
              + b"\xb2" b"civil_penalty_rate" + f(0.5) + b"\xa7horizon" + f(1.0))
    params = (b"\x81\xa2op\x82\xa2op\xb3insider_equilibrium\xa7request\x82\xa6inputs" + inputs
              + b"\xa5steps\x0a")
    given_inputs = dict(INPUTS, sigma_v=2)
    del given_inputs["gap_var"]
    assert value_body(MODELS, equilibrium(given_inputs)) == method_body(MODELS, params)
    assert value_body(MODELS, equilibrium()) == method_body(MODELS, params)


def test_directions_in_ascending_key_order():
    body = value_body(MODELS, models("bayes_fuse", dict(FUSE, directions={"b": 1, "a": -1})))
    assert b"\xaadirections\x82\xa1a\xff\xa1b\x01" in body
    body = value_body(MODELS, models("bayes_fuse", dict(FUSE, directions={"c": -100})))
    assert b"\xaadirections\x81\xa1c\xd0\x9c" in body


@pytest.mark.parametrize(
    ("params", "expected"),
    [
        pytest.param({"op": {"request": FUSE, "op": "bayes_fuse"}}, models("bayes_fuse", FUSE), id="tag-last"),
        pytest.param({"op": {"op": 1, "request": {"inputs": INPUTS, "steps": 10}}}, equilibrium(), id="tag-index"),
        pytest.param({"op": {"op": Raw(u64(0)), "request": FUSE}}, models("bayes_fuse", FUSE), id="tag-index-u64"),
        pytest.param({"op": {"op": b"bayes_fuse", "request": FUSE}}, models("bayes_fuse", FUSE), id="tag-as-bytes"),
        pytest.param({"op": ["insider_equilibrium", [list(INPUTS.values()), 10]]}, equilibrium(), id="sequences"),
        pytest.param({"op": ["bayes_fuse", list(FUSE.values())]}, models("bayes_fuse", FUSE), id="fuse-sequence"),
        pytest.param({"op": {"op": "bayes_fuse", 0: FUSE}}, models("bayes_fuse", FUSE), id="request-by-index"),
        pytest.param(models("bayes_fuse", dict(FUSE, directions={"a": 1, "b": 1, "a ": 0}, priors=[])),
                     models("bayes_fuse", dict(FUSE, directions={"a": 1, "a ": 0, "b": 1}, priors=[])),
                     id="directions-sorted"),
        pytest.param(models("bayes_fuse", dict(FUSE, priors=[list(PRIOR.values())])), models("bayes_fuse", FUSE),
                     id="prior-sequence"),
        pytest.param(equilibrium(dict(INPUTS, gap_var=Raw(f32(0.5)))), equilibrium(dict(INPUTS, gap_var=0.5)),
                     id="single-float-widened"),
        pytest.param(equilibrium(dict(INPUTS, sigma_u=Raw(i64(-3)))), equilibrium(dict(INPUTS, sigma_u=-3.0)),
                     id="integer-as-float"),
        pytest.param(equilibrium(steps=4294967295), equilibrium(steps=4294967295), id="steps-max"),
        pytest.param(equilibrium(steps=0), equilibrium(steps=0), id="steps-zero"),
    ],
)
def test_canonical_signal_models(params, expected):
    assert value_body(MODELS, params) == value_canonical(MODELS, expected)


def test_non_finite_inputs_kept():
    body = value_body(MODELS, equilibrium(dict(INPUTS, horizon=math.inf, sigma_v=-math.inf)))
    assert b"\xa7horizon" + f(math.inf) in body and b"\xa7sigma_v" + f(-math.inf) in body


INPUT_FIELDS = "one of " + ", ".join(f"`{n}`" for n in INPUT_NAMES)


@pytest.mark.parametrize(
    ("params", "message"),
    [
        pytest.param({"op": {"op": 2, "request": FUSE}}, "invalid value: integer `2`, expected variant index 0 <= i < 2",
                     id="tag-index-too-large"),
        pytest.param({"op": {"op": "Bayes_fuse", "request": FUSE}},
                     "unknown variant `Bayes_fuse`, expected `bayes_fuse` or `insider_equilibrium`", id="tag-capital"),
        pytest.param({"op": {"op": None}}, "invalid type: unit value, expected variant identifier", id="tag-nil"),
        pytest.param({"op": {"op": "bayes_fuse"}}, "missing field `request`", id="no-request"),
        pytest.param({"op": {"op": "bayes_fuse", "request": FUSE, "note": 1}}, "unknown field `note`, expected `request`",
                     id="extra-payload-key"),
        pytest.param({"op": {"op": "bayes_fuse", "op ": 1}}, "unknown field `op `, expected `request`",
                     id="near-tag-key"),
        pytest.param({"op": equilibrium()["op"], "note": 1}, "unknown field `note`, expected `op`", id="extra-params-key"),
        pytest.param({"op": []}, "missing field `op`", id="empty-sequence"),
        pytest.param({"op": {}}, "missing field `op`", id="empty-map"),
        pytest.param({}, "missing field `op`", id="empty-params"),
        pytest.param({"op": ["bayes_fuse"]},
                     "invalid length 0, expected struct variant FinanceSignalModelsOp::BayesFuse with 1 element",
                     id="sequence-without-request"),
        pytest.param({"op": ["insider_equilibrium"]},
                     "invalid length 0, expected struct variant FinanceSignalModelsOp::InsiderEquilibrium with 1 element",
                     id="equilibrium-sequence-without-request"),
        pytest.param({"op": "bayes_fuse"},
                     "invalid type: string \"bayes_fuse\", expected internally tagged enum FinanceSignalModelsOp",
                     id="operation-as-name"),
        pytest.param([equilibrium()["op"]], "invalid type: sequence, expected struct variant Method::FinanceSignalModels",
                     id="params-as-sequence"),
        pytest.param(equilibrium(steps=-1), "invalid value: integer `-1`, expected u32", id="steps-negative"),
        pytest.param(equilibrium(steps=4294967296), "invalid value: integer `4294967296`, expected u32",
                     id="steps-too-large"),
        pytest.param(equilibrium(steps=1.0), "invalid type: floating point `1.0`, expected u32", id="steps-float"),
        pytest.param(models("insider_equilibrium", {"steps": 1}), "missing field `inputs`", id="no-inputs"),
        pytest.param(models("insider_equilibrium", {"inputs": INPUTS, "step": 1}),
                     "unknown field `step`, expected `inputs` or `steps`", id="equilibrium-unknown-key"),
        pytest.param(models("insider_equilibrium", [INPUTS]),
                     "invalid length 1, expected struct InsiderEquilibriumRequest with 2 elements",
                     id="equilibrium-short-sequence"),
        pytest.param(equilibrium([2.0, 1.0]), "invalid length 3, expected struct InsiderInputs with 8 elements",
                     id="inputs-two-elements"),
        pytest.param(equilibrium([2.0]), "invalid length 1, expected struct InsiderInputs with 8 elements",
                     id="inputs-one-element"),
        pytest.param(equilibrium(list(INPUTS.values())[:6]),
                     "invalid length 6, expected struct InsiderInputs with 8 elements", id="inputs-six-elements"),
        pytest.param(equilibrium(list(INPUTS.values()) + [1.0]), "invalid length 9, expected 8 elements in sequence",
                     id="inputs-nine-elements"),
        pytest.param(equilibrium({k: v for k, v in INPUTS.items() if k != "horizon"}), "missing field `horizon`",
                     id="inputs-no-horizon"),
        pytest.param(equilibrium({k: v for k, v in INPUTS.items() if k not in ("sigma_u", "horizon")}),
                     "missing field `sigma_u`", id="inputs-first-missing"),
        pytest.param(equilibrium(dict(INPUTS, sigma=1.0)), f"unknown field `sigma`, expected {INPUT_FIELDS}",
                     id="inputs-unknown-key"),
        pytest.param(equilibrium({**INPUTS, 8: 1.0}), "invalid value: integer `8`, expected field index 0 <= i < 8",
                     id="inputs-index-too-large"),
        pytest.param(equilibrium(dict(INPUTS, sigma_u="x")), "invalid type: string \"x\", expected f64",
                     id="input-text"),
        pytest.param(equilibrium(dict(INPUTS, horizon=None)), "invalid type: unit value, expected f64",
                     id="input-nil"),
        pytest.param(equilibrium("x"), "invalid type: string \"x\", expected struct InsiderInputs", id="inputs-text"),
        pytest.param(models("bayes_fuse", dict(FUSE, directions={"a": 128})), "invalid value: integer `128`, expected i8",
                     id="direction-too-large"),
        pytest.param(models("bayes_fuse", dict(FUSE, directions=[["a", 1]])),
                     "invalid type: sequence, expected a map", id="directions-as-pairs"),
        pytest.param(models("bayes_fuse", {k: v for k, v in FUSE.items() if k != "directions"}),
                     "missing field `directions`", id="fuse-missing"),
        pytest.param(models("bayes_fuse", dict(FUSE, priors=[dict(PRIOR, weight=1.0)])),
                     "unknown field `weight`, expected one of `name`, `directional_accuracy`, `standalone_sharpe`, `pbo`",
                     id="prior-unknown-key"),
        pytest.param(models("bayes_fuse", dict(FUSE, priors=None)), "invalid type: unit value, expected a sequence",
                     id="priors-nil"),
    ],
)
def test_refused_signal_models(params, message):
    assert value_error(MODELS, params) == message


def test_keys_twice_refused():
    # gap_var's first value is nil: it still counts as given.
    assert value_error(MODELS, equilibrium(twice(INPUTS, "gap_var", 1.0))) == "duplicate field `gap_var`"
    operation = twice({"op": "bayes_fuse", "request": FUSE}, "op", "bayes_fuse")
    assert value_error(MODELS, {"op": operation}) == "duplicate field `op`"
    assert value_error(MODELS, twice(equilibrium(), "op", 1)) == "duplicate field `op`"


# ---- fixed point

floats = st.floats(allow_nan=False, width=64)
texts = st.text(max_size=6)
priors = st.fixed_dictionaries({"name": texts, "directional_accuracy": floats, "standalone_sharpe": floats,
                                "pbo": floats})
fuse_requests = st.fixed_dictionaries({
    "prior": floats, "priors": st.lists(priors, max_size=3),
    "directions": st.dictionaries(texts, st.integers(-128, 127), max_size=4),
    "min_sharpe": floats, "max_pbo": floats, "default_weight": floats, "default_accuracy": floats})
inputs = st.fixed_dictionaries({n: (st.none() | floats) if n == "gap_var" else floats for n in INPUT_NAMES})
steps = st.integers(0, 2**32 - 1)


@settings(max_examples=80, deadline=None)
@given(request=fuse_requests, data=st.data())
def test_bayes_fuse_fixed_point(request, data):
    spelled_priors = [data.draw(records(tuple(PRIOR), *[st.just(p[n]) for n in PRIOR])) for p in request["priors"]]
    spelled = data.draw(records(FUSE_NAMES, *[st.just(dict(request, priors=spelled_priors)[n]) for n in FUSE_NAMES]))
    params = data.draw(st.sampled_from([{"op": {"op": "bayes_fuse", "request": spelled}},
                                        {"op": {"request": spelled, "op": "bayes_fuse"}},
                                        {"op": ["bayes_fuse", spelled]}]))
    body = value_body(MODELS, params)
    expected = {n: request[n] for n in FUSE_NAMES}
    expected["priors"] = [{n: p[n] for n in PRIOR} for p in request["priors"]]
    expected["directions"] = dict(sorted(request["directions"].items(), key=lambda kv: kv[0].encode()))
    assert body == value_canonical(MODELS, models("bayes_fuse", expected))
    assert _canonical_request_body(as_frame(body)) == body


@settings(max_examples=80, deadline=None)
@given(given_inputs=inputs, count=steps, data=st.data())
def test_insider_equilibrium_fixed_point(given_inputs, count, data):
    spelled_inputs = data.draw(records(INPUT_NAMES, *[st.just(given_inputs[n]) for n in INPUT_NAMES]))
    spelled = data.draw(records(("inputs", "steps"), st.just(spelled_inputs), st.just(count)))
    body = value_body(MODELS, {"op": {"op": "insider_equilibrium", "request": spelled}})
    assert body == value_canonical(MODELS, equilibrium({n: given_inputs[n] for n in INPUT_NAMES}, count))
    assert _canonical_request_body(as_frame(body)) == body
