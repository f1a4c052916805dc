"""Canonical bodies of the `FinanceMarket` operations that carry drafts: `backtest_run` (a
strategy, its signal keys and data revisions, universe, costs, fill rule, fills, returns,
validation inputs and the run it supersedes) and `analysis_snapshot` (a signal key, indicator
spec, bar window, direction and status, flips, a flip confidence, references, layers, claims and
the creation time). Every field of a draft is written, none left out: an absent optional value
as nil, an empty list as an empty array. The tests check bodies byte for byte, where each refusal
is reported, and that canonical output read again is a fixed point.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import as_frame, enc, value_body, value_canonical, value_error, twice
from request_strategies import records, unit_spelling

MARKET = "FinanceMarket"
DIRECTIONS = ("bullish", "bearish")
STATUSES = ("warming", "valid", "stale", "unavailable")
FILL_RULES = ("next_bar_open", "first_price_after_known")

VALIDATION = {"n_groups": 6, "n_test_groups": 2, "purge_window": 1, "embargo": 1, "n_trials": 3,
              "performance": [[1.0, -0.5]]}
COSTS = {"fee_bps": 5, "slippage_bps": 2}
DRAFT_NAMES = ("strategy", "signal_keys", "data_revisions", "universe", "costs", "fill_rule", "fills", "returns",
               "validation", "supersedes")
DRAFT = dict(zip(DRAFT_NAMES, ("trend", [], [], [], COSTS, "next_bar_open", [], [], VALIDATION, None)))
FILL = {"listing_id": "XAU", "known_at": 10, "fill_at": 5, "fill_price": -3, "direction": "bearish"}
MEMBER = {"listing_id": "XAU", "from": 5, "until": None}
REVISION = {"series_id": "s", "source_revision": "r", "known_as_of": -1}

SERIES = {"listing_id": "XAU", "price_basis": "last", "timeframe": {"unit": "day"}, "calendar_id": "c"}
KEY = {"series": SERIES, "indicator_version": "v1", "param_hash": "p", "digest": "d"}
SPEC = {"version": 1, "kind": {"kind": "heikin_ashi"}}
WINDOW = {"from_open": 0, "to_close": 10, "bars": 2}
SNAPSHOT_NAMES = ("key", "spec", "window", "source_revision", "as_of", "direction", "data_status", "last_close",
                  "line", "flips", "confidence", "decision_refs", "layers", "claims", "created_at")
SNAPSHOT = dict(zip(SNAPSHOT_NAMES, (KEY, SPEC, WINDOW, "", None, None, "valid", None, None, [], None, [], [], [],
                                     1024)))
REQUIRED = ("key", "spec", "window", "source_revision", "data_status", "flips", "created_at")
FLIP = {"event_id": "e", "key_digest": "k", "from": "bullish", "to": "bearish", "bar_open": 1, "effective_at": 2,
        "observed_at": 3, "price": -1, "line": -64, "bar_revision": 70000}
CALIBRATED = {"outcome": "calibrated", "horizon_bars": 5, "probability": 0.5, "follows_through": True,
              "alpha_permille": 50, "n_calibration": 300}
CLAIM = {"text": "up", "author": "agent", "sources": [{"title": "t", "url": None, "record_ref": "r"}]}


def backtest(draft) -> dict:
    return {"op": {"op": "backtest_run", "draft": draft}}


def snapshot(draft) -> dict:
    return {"op": {"op": "analysis_snapshot", "draft": draft}}


def test_backtest_draft_byte_for_byte():
    draft = (b"\x8a\xa8strategy\xa5trend\xabsignal_keys\x90\xae" b"data_revisions\x90\xa8universe\x90"
             b"\xa5" b"costs\x82\xa7" b"fee_bps\x05\xac" b"slippage_bps\x02\xa9" b"fill_rule\xad" b"next_bar_open"
             b"\xa5" b"fills\x90\xa7returns\x90\xaavalidation" + enc(VALIDATION) + b"\xaasupersedes\xc0")
    assert value_body(MARKET, backtest({k: v for k, v in DRAFT.items() if k != "supersedes"})).endswith(
        b"\xa5" b"draft" + draft)


def test_snapshot_draft_written_whole():
    body = value_body(MARKET, snapshot({k: SNAPSHOT[k] for k in REQUIRED}))
    tail = (b"\xa5" b"as_of\xc0\xa9" b"direction\xc0\xab" b"data_status\xa5valid\xaa" b"last_close\xc0\xa4line\xc0"
            b"\xa5" b"flips\x90\xaa" b"confidence\xc0\xad" b"decision_refs\x90\xa6layers\x90\xa6" b"claims\x90"
            b"\xaa" b"created_at\xcd\x04\x00")
    assert b"\xa5" b"draft\x8f\xa3key" in body and body.endswith(tail)


def test_flip_and_confidence_bytes():
    body = value_body(MARKET, snapshot(dict(SNAPSHOT, flips=[FLIP] * 20, confidence=CALIBRATED, last_close=-3)))
    assert b"\xa5" b"flips\xdc\x00\x14\x8a" in body
    assert b"\xa5price\xff\xa4line\xd0\xc0\xac" b"bar_revision\xce\x00\x01\x11\x70" in body
    assert b"\xaa" b"last_close\xfd" in body
    assert (b"\x86\xa7outcome\xaa" b"calibrated\xac" b"horizon_bars\x05\xab" b"probability\xcb\x3f\xe0" + bytes(6)
            + b"\xaf" b"follows_through\xc3\xae" b"alpha_permille\x32\xad" b"n_calibration\xcd\x01\x2c") in body


@pytest.mark.parametrize(
    ("params", "expected"),
    [
        pytest.param(backtest(list(DRAFT.values())[:9]), backtest(DRAFT), id="backtest-nine-elements"),
        pytest.param(backtest(dict(reversed(list(DRAFT.items())))), backtest(DRAFT), id="backtest-keys-reversed"),
        pytest.param(backtest(dict(DRAFT, returns=[1, -2, 0.5])), backtest(dict(DRAFT, returns=[1.0, -2.0, 0.5])),
                     id="returns-as-floats"),
        pytest.param(backtest(dict(DRAFT, fill_rule={1: None})), backtest(dict(DRAFT, fill_rule="first_price_after_known")),
                     id="fill-rule-by-index"),
        pytest.param(backtest(dict(DRAFT, fills=[list(FILL.values())], universe=[["XAU", 5]], data_revisions=[REVISION],
                                   signal_keys=["k", "k"], supersedes="")),
                     backtest(dict(DRAFT, fills=[FILL], universe=[MEMBER], data_revisions=[REVISION],
                                   signal_keys=["k", "k"], supersedes="")), id="lists-as-given"),
        pytest.param(backtest(dict(DRAFT, costs={"fee_bps": 4294967295, "slippage_bps": 0})),
                     backtest(dict(DRAFT, costs={"fee_bps": 4294967295, "slippage_bps": 0})), id="fee-max"),
        pytest.param(snapshot(list(SNAPSHOT.values())), snapshot(SNAPSHOT), id="snapshot-sequence"),
        pytest.param(snapshot(dict(SNAPSHOT, direction={"bearish": None}, confidence=None, decision_refs=["d", "d"],
                                   claims=[CLAIM])),
                     snapshot(dict(SNAPSHOT, direction="bearish", decision_refs=["d", "d"], claims=[CLAIM])),
                     id="snapshot-values"),
        pytest.param(snapshot({**{k: SNAPSHOT[k] for k in SNAPSHOT_NAMES[:-1]}, 14: 1024}), snapshot(SNAPSHOT),
                     id="created-at-by-index"),
    ],
)
def test_canonical_drafts(params, expected):
    assert value_body(MARKET, params) == value_canonical(MARKET, expected)


BACKTEST_FIELDS = "one of " + ", ".join(f"`{n}`" for n in DRAFT_NAMES)
SNAPSHOT_FIELDS = "one of " + ", ".join(f"`{n}`" for n in SNAPSHOT_NAMES)


@pytest.mark.parametrize(
    ("params", "message"),
    [
        pytest.param(backtest({}), "missing field `strategy`", id="backtest-empty"),
        pytest.param(backtest({k: v for k, v in DRAFT.items() if k != "validation"}), "missing field `validation`",
                     id="backtest-no-validation"),
        pytest.param(backtest(twice(DRAFT, "fills", [])), "duplicate field `fills`", id="fills-twice"),
        pytest.param(backtest(dict(DRAFT, fee_bps=5)), f"unknown field `fee_bps`, expected {BACKTEST_FIELDS}",
                     id="fee-at-top"),
        pytest.param(backtest({**DRAFT, 10: None}), "invalid value: integer `10`, expected field index 0 <= i < 10",
                     id="backtest-index-10"),
        pytest.param(backtest(list(DRAFT.values())[:8]),
                     "invalid length 8, expected struct BacktestRunDraft with 10 elements", id="backtest-eight"),
        pytest.param(backtest(list(DRAFT.values()) + [None]), "invalid length 11, expected 10 elements in sequence",
                     id="backtest-eleven"),
        pytest.param(backtest(dict(DRAFT, fill_rule={"next_bar_open": 0})), "invalid type: integer `0`, expected unit",
                     id="fill-rule-payload"),
        pytest.param(backtest(dict(DRAFT, fill_rule={2: None})),
                     "invalid value: integer `2`, expected variant index 0 <= i < 2", id="fill-rule-index"),
        pytest.param(backtest(dict(DRAFT, fill_rule=b"next_bar_open")),
                     "invalid type: byte array, expected string or map", id="fill-rule-bytes"),
        pytest.param(backtest(dict(DRAFT, costs={"fee_bps": 4294967296, "slippage_bps": 0})),
                     "invalid value: integer `4294967296`, expected u32", id="fee-too-large"),
        pytest.param(backtest(dict(DRAFT, fills=[dict(FILL, price=1)])),
                     "unknown field `price`, expected one of `listing_id`, `known_at`, `fill_at`, `fill_price`, `direction`",
                     id="fill-extra-key"),
        pytest.param(backtest(dict(DRAFT, fills=[dict(FILL, fill_price=12.5)])),
                     "invalid type: floating point `12.5`, expected i64", id="fill-price-float"),
        pytest.param(backtest(dict(DRAFT, fills=None)), "invalid type: unit value, expected a sequence", id="fills-nil"),
        pytest.param(backtest(dict(DRAFT, universe=[twice({"listing_id": "X", "until": None}, "until", 1)])),
                     "duplicate field `until`", id="until-twice"),
        pytest.param(backtest(dict(DRAFT, returns=["x"])), "invalid type: string \"x\", expected f64", id="return-text"),
        pytest.param(snapshot({k: SNAPSHOT[k] for k in REQUIRED if k != "flips"}), "missing field `flips`",
                     id="snapshot-no-flips"),
        pytest.param(snapshot({k: SNAPSHOT[k] for k in REQUIRED if k not in ("window", "created_at")}),
                     "missing field `window`", id="snapshot-first-missing"),
        pytest.param(snapshot(dict(SNAPSHOT, data_status=None)), "invalid type: unit value, expected string or map",
                     id="status-nil"),
        pytest.param(snapshot(dict(SNAPSHOT, flips=None)), "invalid type: unit value, expected a sequence",
                     id="flips-nil"),
        pytest.param(snapshot(twice(SNAPSHOT, "layers", [])), "duplicate field `layers`", id="layers-twice"),
        pytest.param(snapshot({**SNAPSHOT, "Key": KEY}), f"unknown field `Key`, expected {SNAPSHOT_FIELDS}",
                     id="key-capital"),
        pytest.param(snapshot({**SNAPSHOT, 15: 0}), "invalid value: integer `15`, expected field index 0 <= i < 15",
                     id="snapshot-index-15"),
        pytest.param(snapshot(dict(SNAPSHOT, last_close=1.5)), "invalid type: floating point `1.5`, expected i64",
                     id="last-close-float"),
        pytest.param(snapshot(list(SNAPSHOT.values())[:7]),
                     "invalid length 9, expected struct AnalysisSnapshotDraft with 15 elements", id="snapshot-seven"),
        pytest.param(snapshot(list(SNAPSHOT.values())[:5]),
                     "invalid length 5, expected struct AnalysisSnapshotDraft with 15 elements", id="snapshot-five"),
        pytest.param(snapshot(list(SNAPSHOT.values()) + [None]), "invalid length 16, expected 15 elements in sequence",
                     id="snapshot-sixteen"),
        pytest.param(snapshot(dict(SNAPSHOT, confidence={"outcome": "abstained", "horizon_bars": 1,
                                                         "reason": {"reason": "drift"}})),
                     "missing field `earlier_lower`", id="drift-without-bounds"),
        pytest.param(snapshot(dict(SNAPSHOT, claims=[dict(CLAIM, author="bot")])),
                     "unknown variant `bot`, expected `agent` or `person`", id="claim-author"),
    ],
)
def test_refused_drafts(params, message):
    assert value_error(MARKET, params) == message


# ---- fixed point

i64s = st.integers(-2**63, 2**63 - 1)
u32s = st.integers(0, 2**32 - 1)
texts = st.text(max_size=5)
floats = st.floats(allow_nan=False, width=64)


def fixed(fields: dict):
    """A record drawn field by field, its keys in the order given."""
    names = tuple(fields)
    return st.tuples(*fields.values()).map(lambda values: dict(zip(names, values)))


fills = fixed({"listing_id": texts, "known_at": i64s, "fill_at": i64s, "fill_price": i64s,
                               "direction": st.sampled_from(DIRECTIONS)})
members = fixed({"listing_id": texts, "from": i64s, "until": st.none() | i64s})
drafts = fixed({
    "strategy": texts, "signal_keys": st.lists(texts, max_size=3), "data_revisions": st.just([REVISION]),
    "universe": st.lists(members, max_size=2),
    "costs": fixed({"fee_bps": u32s, "slippage_bps": u32s}),
    "fill_rule": st.sampled_from(FILL_RULES), "fills": st.lists(fills, max_size=2),
    "returns": st.lists(floats, max_size=3), "validation": st.just(VALIDATION), "supersedes": st.none() | texts})


def _names(spelling, names) -> str:
    """The variant name a unit spelling stands for."""
    if isinstance(spelling, str):
        return spelling
    (key,) = spelling
    return names[key] if isinstance(key, int) else key


@settings(max_examples=80, deadline=None)
@given(draft=drafts, data=st.data())
def test_backtest_fixed_point(draft, data):
    fill_names = tuple(FILL)
    member_names = tuple(MEMBER)
    spelled = dict(draft,
                   fills=[data.draw(records(fill_names, *[st.just(f[n]) for n in fill_names[:4]],
                                            unit_spelling(DIRECTIONS).filter(lambda d, f=f: _names(d, DIRECTIONS) == f["direction"])))
                          for f in draft["fills"]],
                   universe=[data.draw(records(member_names, *[st.just(u[n]) for n in member_names]))
                             for u in draft["universe"]],
                   fill_rule=data.draw(unit_spelling(FILL_RULES).filter(lambda r: _names(r, FILL_RULES) == draft["fill_rule"])))
    given_draft = data.draw(records(DRAFT_NAMES, *[st.just(spelled[n]) for n in DRAFT_NAMES]))
    body = value_body(MARKET, backtest(given_draft))
    assert body == value_canonical(MARKET, backtest(draft))
    assert _canonical_request_body(as_frame(body)) == body


flips = fixed({"event_id": texts, "key_digest": texts, "from": st.sampled_from(DIRECTIONS),
                               "to": st.sampled_from(DIRECTIONS), "bar_open": i64s, "effective_at": i64s,
                               "observed_at": i64s, "price": i64s, "line": i64s, "bar_revision": u32s})
reasons = st.one_of(
    fixed({"reason": st.just("data_not_valid"), "data_status": st.sampled_from(STATUSES)}),
    fixed({"reason": st.just("insufficient_history"), "n": st.integers(0, 2**64 - 1),
                           "n_min": st.integers(0, 2**64 - 1)}),
    fixed({"reason": st.just("drift"), "earlier_lower": floats, "earlier_upper": floats,
                           "recent_rate": floats}),
    st.just({"reason": "ambiguous_set"}))
confidences = st.none() | fixed({"outcome": st.just("abstained"), "horizon_bars": u32s,
                                                 "reason": reasons})
snapshots = fixed({
    "key": st.just(KEY), "spec": st.just(SPEC), "window": st.just(WINDOW), "source_revision": texts,
    "as_of": st.none() | i64s, "direction": st.none() | st.sampled_from(DIRECTIONS),
    "data_status": st.sampled_from(STATUSES), "last_close": st.none() | i64s, "line": st.none() | i64s,
    "flips": st.lists(flips, max_size=2), "confidence": confidences, "decision_refs": st.lists(texts, max_size=2),
    "layers": st.lists(texts, max_size=2), "claims": st.just([CLAIM]), "created_at": i64s})


@settings(max_examples=80, deadline=None)
@given(draft=snapshots, data=st.data())
def test_snapshot_fixed_point(draft, data):
    flip_names = tuple(FLIP)
    spelled = dict(draft, flips=[data.draw(records(flip_names, *[st.just(f[n]) for n in flip_names]))
                                 for f in draft["flips"]])
    given_draft = data.draw(records(SNAPSHOT_NAMES, *[st.just(spelled[n]) for n in SNAPSHOT_NAMES]))
    body = value_body(MARKET, snapshot(given_draft))
    assert body == value_canonical(MARKET, snapshot(draft))
    assert _canonical_request_body(as_frame(body)) == body
