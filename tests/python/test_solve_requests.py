"""Canonical bodies of `Solve`, read from hand-spelled frames.

`Solve` carries one request: a model (variables, labelled constraints of seven shapes, objective
levels of weighted terms) and an optional solver configuration, carried exactly as read; a
missing configuration is written as nil under its key. The tests check bodies byte for byte,
where each refusal is reported, and that canonical output read again is a fixed point.
"""

from __future__ import annotations

import msgpack
from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL, Raw, as_frame, bin8, fixarray, fixstr, mapping, params_body, params_error, u16, u64,
    value_body, value_canonical, value_error,
)
from request_strategies import record, records, unit_spelling

SOLVE = "Solve"
MODEL_X = {"variables": ["x"], "constraints": [], "objective": []}
CONFIG = {"node_budget": 1000, "max_certificate_leaves": 16, "bound_denominator": 1, "accepted_gap": "0"}


def solve(request):
    return {"request": request}


def body(model, config=None):
    """The canonical params of a request for `model` under `config`."""
    return value_canonical(SOLVE, solve({"model": model, "config": config}))


def test_one_variable_and_nothing_else_byte_for_byte():
    expected = bytes.fromhex("82 a6") + b"method" + bytes.fromhex("a5") + b"Solve" + (
        b"\xa6params\x81\xa7request\x82\xa5model\x83\xa9variables\x91\xa1x"
        b"\xabconstraints\x90\xa9objective\x90\xa6config\xc0")
    assert value_body(SOLVE, solve({"model": MODEL_X})) == expected
    assert value_body(SOLVE, solve({"model": MODEL_X, "config": None})) == expected
    assert value_body(SOLVE, solve([MODEL_X])) == expected


def test_configuration_is_written_canonically():
    config = {"node_budget": 0, "max_certificate_leaves": 4294967295, "bound_denominator": 0,
              "accepted_gap": "-12"}
    written = value_body(SOLVE, solve([MODEL_X, [0, 4294967295, 0, "-12"]]))
    assert written == body(MODEL_X, config)
    assert written.endswith(b"\xb6max_certificate_leaves\xce\xff\xff\xff\xff\xb1bound_denominator\x00"
                            b"\xacaccepted_gap\xa3-12")
    zero = value_body(SOLVE, solve([MODEL_X, [1, 1, 1, Raw(bin8("0"))]]))
    assert zero.endswith(b"\xacaccepted_gap\xa10")


def test_every_constraint_shape_and_coefficient():
    model = {
        "variables": ["a", "b", "a", ""],
        "constraints": [
            {"label": "sum", "body": {"linear": {"terms": [{"var": 0, "coefficient": -3}],
                                                 "relation": "less_equal", "rhs": -9223372036854775808}}},
            {"label": "if", "body": {"implication": {"antecedent": 0, "consequent": 1}}},
            {"label": "any", "body": {"implies_any": {"antecedent": 0, "consequents": []}}},
            {"label": "one", "body": {"exactly_one": {"vars": [0, 1]}}},
            {"label": "most", "body": {"at_most": {"vars": [0, 1], "k": 1}}},
            {"label": "least", "body": {"at_least": {"vars": [7], "k": 9}}},
            {"label": "fix", "body": {"fix": {"var": 4294967295, "value": False}}},
        ],
        "objective": [
            {"label": "cost", "terms": [{"var": 0, "coefficient": {"known": 5}},
                                        {"var": 9, "coefficient": "unknown"}]},
            {"label": "rest", "terms": []},
        ],
    }
    spelled = {
        "variables": model["variables"],
        "constraints": [[c["label"], {next(iter(c["body"])): list(next(iter(c["body"].values())).values())}]
                        for c in model["constraints"]],
        "objective": [["cost", [[0, {0: 5}], [9, {1: {}}]]], ["rest", []]],
    }
    spelled["constraints"][0][1]["linear"][0] = [[0, -3]]
    spelled["constraints"][0][1]["linear"][1] = {"less_equal": None}
    assert value_body(SOLVE, solve([spelled])) == body(model)


@pytest.mark.parametrize(("params", "message"), [
    pytest.param([solve(MODEL_X)["request"]], "invalid type: sequence, expected struct variant Method::Solve",
                 id="params-sequence"),
    pytest.param(None, "invalid type: unit value, expected struct variant Method::Solve", id="params-nil"),
    pytest.param({"model": MODEL_X, "config": None}, "unknown field `model`, expected `request`", id="no-request"),
    pytest.param({}, "missing field `request`", id="empty"),
    pytest.param({1: MODEL_X}, "invalid value: integer `1`, expected field index 0 <= i < 1", id="index-1"),
    pytest.param(solve([]), "invalid length 0, expected struct SolveRequest with 2 elements", id="request-empty"),
    pytest.param(solve([MODEL_X, None, None]), "invalid length 3, expected 2 elements in sequence",
                 id="request-long"),
    pytest.param(solve({"model": MODEL_X, "config": {**CONFIG, "node_budget": -1}}),
                 "invalid value: integer `-1`, expected u64", id="budget-negative"),
    pytest.param(solve({"model": MODEL_X, "config": {**CONFIG, "node_budget": 1.0}}),
                 "invalid type: floating point `1.0`, expected u64", id="budget-float"),
    pytest.param(solve({"model": MODEL_X, "config": {**CONFIG, "max_certificate_leaves": 2**32}}),
                 "invalid value: integer `4294967296`, expected u32", id="leaves-2-32"),
    pytest.param(solve({"model": MODEL_X, "config": {**CONFIG, "accepted_gap": 0}}),
                 "invalid type: integer `0`, expected a string", id="gap-integer"),
    pytest.param(solve({"model": {**MODEL_X, "budget": 1}}),
                 "unknown field `budget`, expected one of `variables`, `constraints`, `objective`",
                 id="model-fourth-key"),
    pytest.param(solve([{"variables": [], "constraints": [["c", {7: {}}]], "objective": []}]),
                 "invalid value: integer `7`, expected variant index 0 <= i < 7", id="body-index-7"),
    pytest.param(solve([{"variables": [], "constraints": [], "objective": [["l", [[0, "known"]]]]}]),
                 "invalid type: unit variant, expected newtype variant", id="bare-known"),
])
def test_refusals(params, message):
    assert value_error(SOLVE, params) == message


@pytest.mark.parametrize("gap", ["+1", "007", "-0", "", " 1", "1.5", str(2**127), "-", "-007", "1e3", "1 ",
                                 str(-2**127 - 1), "\uff11"])
def test_gap_must_be_canonical_decimal(gap):
    config = {**CONFIG, "accepted_gap": gap}
    assert value_error(SOLVE, solve({"model": MODEL_X, "config": config})) == \
        f"not a canonical decimal i128: {gap}"


@pytest.mark.parametrize("gap", ["0", "-17", str(2**127 - 1), str(-2**127)])
def test_gap_range(gap):
    config = {**CONFIG, "accepted_gap": gap}
    assert value_body(SOLVE, solve({"model": MODEL_X, "config": config})) == body(MODEL_X, config)


def test_duplicate_config_both_nil():
    request = (b"\x83" + fixstr("model") + msgpack.packb(MODEL_X) + fixstr("config") + NIL
               + fixstr("config") + NIL)
    assert params_error(SOLVE, b"\x81" + fixstr("request") + request) == "duplicate field `config`"


@pytest.mark.parametrize(("key", "inner"), [
    pytest.param(fixstr("request"), fixstr("model"), id="str"),
    pytest.param(bin8("request"), bin8("model"), id="bin"),
    pytest.param(b"\x00", b"\xcc\x00", id="fixint-u8"),
    pytest.param(u64(0), u64(0), id="u64"),
])
def test_keys_by_name_bytes_or_index(key, inner):
    params = mapping((key, mapping((inner, msgpack.packb(MODEL_X)))))
    assert params_body(SOLVE, params) == body(MODEL_X)


@pytest.mark.parametrize(("key", "inner"), [
    pytest.param(u16(0), fixstr("model"), id="top-u16"),
    pytest.param(fixstr("request"), u16(0), id="request-u16"),
])
def test_sixteen_bit_index_keys_are_refused(key, inner):
    params = mapping((key, mapping((inner, msgpack.packb(MODEL_X)))))
    assert params_error(SOLVE, params) == "invalid type: integer `0`, expected field identifier"


def test_constraint_body_variant_by_sixteen_bit_index_is_refused():
    linear = mapping((u16(0), fixarray(3) + fixarray(0) + fixstr("equal") + b"\x05"))
    model = b"\x93" + fixarray(0) + b"\x91\x92" + fixstr("c") + linear + fixarray(0)
    assert params_error(SOLVE, b"\x81" + fixstr("request") + b"\x91" + model) == \
        "invalid type: integer `0`, expected variant identifier"


# ---- canonical output is a fixed point

u32s = st.integers(0, 2**32 - 1)
i64s = st.integers(-2**63, 2**63 - 1)
u64s = st.integers(0, 2**64 - 1)
texts = st.text(max_size=6)
var_lists = st.lists(u32s, max_size=3)
terms = st.lists(records(["var", "coefficient"], u32s, i64s), max_size=3)
relations = unit_spelling(["less_equal", "greater_equal", "equal"])


def shape(name, index, fields, *strategies):
    """A constraint body: its payload record in any spelling, under its name or index."""
    return st.tuples(st.sampled_from([name, index]), records(fields, *strategies)).map(lambda p: {p[0]: p[1]})


bodies = st.one_of(
    shape("linear", 0, ["terms", "relation", "rhs"], terms, relations, i64s),
    shape("implication", 1, ["antecedent", "consequent"], u32s, u32s),
    shape("implies_any", 2, ["antecedent", "consequents"], u32s, var_lists),
    shape("exactly_one", 3, ["vars"], var_lists),
    shape("at_most", 4, ["vars", "k"], var_lists, u32s),
    shape("at_least", 5, ["vars", "k"], var_lists, u32s),
    shape("fix", 6, ["var", "value"], u32s, st.booleans()),
)
coefficients = st.one_of(i64s.map(lambda n: {"known": n}), i64s.map(lambda n: {0: n}),
                         st.sampled_from(["unknown", {"unknown": None}, {"unknown": {}}, {1: None}, {1: {}}]))
objective_terms = st.lists(records(["var", "coefficient"], u32s, coefficients), max_size=3)
levels = st.lists(records(["label", "terms"], texts, objective_terms), max_size=3)
constraints = st.lists(records(["label", "body"], texts, bodies), max_size=4)
models = records(["variables", "constraints", "objective"], st.lists(texts, max_size=3), constraints, levels)
gaps = st.integers(-2**127, 2**127 - 1).map(str)
configs = st.none() | records(["node_budget", "max_certificate_leaves", "bound_denominator", "accepted_gap"],
                              u64s, u32s, u64s, gaps)
requests = st.one_of(
    st.builds(lambda m: {"model": m}, models),
    st.builds(lambda m: [m], models),
    st.tuples(models, configs).flatmap(lambda mc: record(["model", "config"], list(mc))),
)


@settings(max_examples=200, deadline=None)
@given(requests)
def test_canonical_body_reads_back_to_itself(request):
    out = value_body(SOLVE, solve(request))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]
    assert list(written) == ["model", "config"]
    assert list(written["model"]) == ["variables", "constraints", "objective"]
