"""Canonical bodies of the decision log's `aggregate` operation, read from hand-spelled frames.

An aggregate request names a tenant, optionally one question, a window of records and
optionally a slate attribution (a graph digest and "shapley" or "additive"). The question is
always written, nil when none; the attribution entry is left out when none. The tests check
bodies byte for byte, where each refusal is reported, and that canonical output read again is a
fixed point.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, value_body, value_canonical, value_error

LOG = "DecisionLog"
WINDOW = {"from_ms": 0, "to_ms": 10}


def aggregate(request):
    return {"op": {"op": "aggregate", "request": request}}


def written(question=None, attribution=None, *, tenant="t", window=WINDOW):
    request = {"tenant_id": tenant, "question_id": question, "window": window}
    if attribution is not None:
        request["attribution"] = attribution
    return aggregate(request)


SLATE = {"graph_digest": "g", "method": "additive"}


@pytest.mark.parametrize(
    ("request_value", "expected"),
    [
        pytest.param({"tenant_id": "t", "window": WINDOW}, written(), id="question-and-attribution-absent"),
        pytest.param(
            {"tenant_id": "t", "window": WINDOW, "question_id": None, "attribution": None}, written(), id="nil"
        ),
        pytest.param(["t", None, [0, 10]], written(), id="sequence"),
        pytest.param(["t", "q", [0, 10], ["g", "additive"]], written("q", SLATE), id="sequence-with-attribution"),
        pytest.param(
            {"attribution": {"method": {"shapley": None}, "graph_digest": "g"}, "window": WINDOW, "tenant_id": "t"},
            written(None, {"graph_digest": "g", "method": "shapley"}),
            id="method-as-single-key-map",
        ),
        pytest.param({0: "t", 2: WINDOW, 1: "q"}, written("q"), id="keys-by-index"),
        pytest.param(
            {b"tenant_id": "t", "window": [5, 1]},
            written(window={"from_ms": 5, "to_ms": 1}),
            id="bytes-key-and-window-not-ordered",
        ),
    ],
)
def test_canonical_aggregate(request_value, expected):
    assert value_body(LOG, aggregate(request_value)) == value_canonical(LOG, expected)


@pytest.mark.parametrize(
    ("request_value", "message"),
    [
        pytest.param(["t"], "invalid length 2, expected struct OutcomeAggregateRequest with 4 elements", id="one"),
        pytest.param(["t", "q"], "invalid length 2, expected struct OutcomeAggregateRequest with 4 elements", id="two"),
        pytest.param(
            ["t", None, [0, 1], None, None], "invalid length 5, expected 4 elements in sequence", id="five-elements"
        ),
        pytest.param(
            {"tenant_id": "t", "window": WINDOW, "limit": 3},
            "unknown field `limit`, expected one of `tenant_id`, `question_id`, `window`, `attribution`",
            id="unknown-field",
        ),
        pytest.param({"window": WINDOW}, "missing field `tenant_id`", id="no-tenant"),
        pytest.param({"tenant_id": "t"}, "missing field `window`", id="no-window"),
        pytest.param(
            {"tenant_id": "t", "window": WINDOW, "attribution": {"graph_digest": "g", "method": "Shapley"}},
            "unknown variant `Shapley`, expected `shapley` or `additive`",
            id="method-case",
        ),
        pytest.param(
            {"tenant_id": "t", "window": WINDOW, "attribution": {"graph_digest": "g", "method": {"additive": 1}}},
            "invalid type: integer `1`, expected unit",
            id="method-payload",
        ),
        pytest.param(
            {"tenant_id": "t", "window": WINDOW, 4: 1}, "invalid value: integer `4`, expected field index 0 <= i < 4",
            id="index-past-end",
        ),
        pytest.param({"tenant_id": 1, "window": WINDOW}, "invalid type: integer `1`, expected a string", id="tenant"),
        pytest.param("t", 'invalid type: string "t", expected struct OutcomeAggregateRequest', id="text"),
    ],
)
def test_refused_aggregate(request_value, message):
    assert message in value_error(LOG, aggregate(request_value))


texts = st.text(max_size=8)
millis = st.integers(0, 2**64 - 1)
windows = st.builds(lambda a, b: {"from_ms": a, "to_ms": b}, millis, millis)
slates = st.builds(
    lambda g, m: {"graph_digest": g, "method": m}, texts, st.sampled_from(["shapley", "additive"])
)


@settings(max_examples=60, deadline=None)
@given(
    tenant=texts,
    question=st.none() | texts,
    window=windows,
    attribution=st.none() | slates,
    as_sequence=st.booleans(),
)
def test_aggregate_fixed_point(tenant, question, window, attribution, as_sequence):
    if as_sequence:
        request = [tenant, question, [window["from_ms"], window["to_ms"]], attribution]
    else:
        request = {"attribution": attribution, "window": window, "question_id": question, "tenant_id": tenant}
    body = value_body(LOG, aggregate(request))
    assert body == value_canonical(LOG, written(question, attribution, tenant=tenant, window=window))
    assert _canonical_request_body(as_frame(body)) == body
