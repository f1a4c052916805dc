"""Declared options inside `Decide` requests, read from hand-spelled frames.

A decide request may declare its candidates inline: each option names itself, carries up to 16
classification labels, 32 named q32 numbers and 8 named texts, and the request up to 64 options.
The lists are empty when missing but never nil; every list bound is judged on the length before any
item is read; numbers are carried as the signed integers given, texts have no form rule.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, value_body, value_error

DECIDE = "Decide"
DEP = {"component_id": "c", "kind": "feature_schema", "definition_digest": "d"}
QUESTION = {"question_id": "q", "kind": "rank", "safety": "ordinary"}


def decide(options) -> dict:
    return {"request": {"tenant_id": "t", "question": QUESTION,
                        "candidates": {"source": "declared", "options": options},
                        "feature_schema": DEP, "policy": {"policy": "default"}}}


def options_of(out: bytes) -> list:
    return msgpack.unpackb(out, raw=False)["params"]["request"]["candidates"]["options"]


def option(option_id="o", classification=(), numbers=(), texts=()) -> dict:
    return {"option_id": option_id, "classification": list(classification), "numbers": list(numbers),
            "texts": list(texts)}


# --- written forms ---------------------------------------------------------------------------------

def test_option_written_byte_for_byte():
    out = value_body(DECIDE, decide([{"texts": [["k", "v"]], "numbers": [["k", -1]], "option_id": "o"}]))
    assert (b"\xa7options\x91\x84\xa9option_id\xa1o\xaeclassification\x90\xa7numbers\x91"
            b"\x82\xa3key\xa1k\xa3q32\xff\xa5texts\x91\x82\xa3key\xa1k\xa4text\xa1v") in out
    assert _canonical_request_body(as_frame(out)) == out


@pytest.mark.parametrize("given, written", [
    (["o"], option()),
    ({"option_id": "o"}, option()),
    (["o", ["a", "a"]], option(classification=["a", "a"])),
    (["o", [], [{"q32": 1 << 32, "key": "one"}, ["one", -(1 << 63)]]],
     option(numbers=[{"key": "one", "q32": 1 << 32}, {"key": "one", "q32": -(1 << 63)}])),
    ({"option_id": "o", "texts": [{"text": "", "key": ""}]}, option(texts=[{"key": "", "text": ""}])),
    ({Raw(b"\x00"): "o", Raw(b"\x03"): [[b"k", "v"]]}, option(texts=[{"key": "k", "text": "v"}])),
])
def test_option_forms(given, written):
    assert options_of(value_body(DECIDE, decide([given]))) == [written]


def test_one_is_written_in_eight_bytes():
    out = value_body(DECIDE, decide([["o", [], [["k", 1 << 32]]]]))
    assert b"\xa3q32\xcf\x00\x00\x00\x01\x00\x00\x00\x00" in out


# --- refusals --------------------------------------------------------------------------------------

@pytest.mark.parametrize("options, message", [
    ([{"option_id": "o", "numbers": None}], "invalid type: unit value, expected an array containing at most 32 items"),
    ([{"option_id": "o", "classification": [None] * 17}], "collection exceeds 16 items"),
    ([{"option_id": "o", "numbers": [None] * 33}], "collection exceeds 32 items"),
    ([{"option_id": "o", "texts": [None] * 9}], "collection exceeds 8 items"),
    ([None] * 65, "collection exceeds 64 items"),
    ([[]], "invalid length 0, expected struct DeclaredOption with 4 elements"),
    ([{"option_id": "o", "texts": [{"key": "k", "text": "v", "note": "n"}]}],
     "unknown field `note`, expected `key` or `text`"),
    ([{"option_id": "o", "numbers": [["k", 1 << 63]]}], "invalid value: integer `9223372036854775808`, expected i64"),
    ([{"option_id": "o", "numbers": [["k"]]}], "invalid length 1, expected struct DeclaredNumber with 2 elements"),
    ([{"classification": []}], "missing field `option_id`"),
])
def test_option_refusals(options, message):
    assert value_error(DECIDE, decide(options)) == message


def test_sixty_four_options_read():
    assert len(options_of(value_body(DECIDE, decide([["o"]] * 64)))) == 64


# --- fixed point -----------------------------------------------------------------------------------

texts = st.text(max_size=6)
declared = st.fixed_dictionaries({
    "option_id": texts,
    "classification": st.lists(texts, max_size=16),
    "numbers": st.lists(st.fixed_dictionaries({"key": texts, "q32": st.integers(-(1 << 63), (1 << 63) - 1)}),
                        max_size=32),
    "texts": st.lists(st.fixed_dictionaries({"key": texts, "text": texts}), max_size=8),
})


@settings(max_examples=60, deadline=None)
@given(st.lists(declared, max_size=4))
def test_canonical_output_is_a_fixed_point(options):
    out = value_body(DECIDE, decide(options))
    assert options_of(out) == options
    assert _canonical_request_body(as_frame(out)) == out
