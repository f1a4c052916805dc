"""Canonical bodies of the explanation, knowledge-status, change, materialisation, conflict and
freshness operations, read from hand-spelled frames.

`ExplainProvenanceByIds`, `ExplainBelief`, `GnostalStatus`, `ExplainEvidence`, `WhatChanged`,
`MaterializationStatus`, `ResolveConflict` and `FreshnessFeed` read their params map by one family
rule (map only, keys by name as str or bin or by field index, unknown keys refused, required keys
reported in declaration order, optional keys taking their defaults). Every field is written back,
defaults included, except an absent disclosure level, which is left out. `ExplainProvenance`
carries a query plan; `StaleMaterializations` carries nothing.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap, fixstr, i8, i32, i64,
    mapping, negfixint, request, text, u8, u16, u32, u64, canonical_body, decode_error,
    params_frame, params_body as body, params_error as error, canonical_params as canonical,
    params_map as params, method_expecting as expecting,
)
from params_family import LEFT_OUT, Family, FamilyRules, Operation, opt, req, typed_params, written_params
from request_strategies import unit_spelling

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
TEXTS = "text list"
LEVEL = "disclosure level"
U64 = "u64"
LIMIT = "limit"
OPT_U64 = "optional u64"
SEMANTICS = "semantics"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("ExplainProvenanceByIds", 307, (req("ids", TEXTS),)),
    ("ExplainBelief", 309, (req("node_id", TEXT), opt("disclosure_level", LEVEL))),
    ("GnostalStatus", 310, (req("node_id", TEXT),)),
    ("WhatChanged", 311, (req("tx_from", U64), req("tx_to", U64))),
    ("MaterializationStatus", 313, (req("id", TEXT),)),
    ("ResolveConflict", 315, (req("node_ids", TEXTS), opt("semantics", SEMANTICS))),
    ("ExplainEvidence", 316, (req("node_id", TEXT),)),
    ("FreshnessFeed", 452, (req("after_version", U64), opt("limit", LIMIT), opt("policy_after", OPT_U64))),
))
BY_NAME = {op.name: op for op in OPERATIONS}

# One input and its canonical form per field kind; values differ by field so that a value
# written under the wrong field shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    TEXTS: lambda field: (array(bin8(field), fixstr("")), array(text(field), fixstr(""))),
    LEVEL: lambda field: (mapping((fixint(1), NIL)), fixstr("Skeleton")),
    U64: lambda field: (i64(len(field)), fixint(len(field))),
    LIMIT: lambda field: (u64(70000), u32(70000)),
    OPT_U64: lambda field: (u16(9), fixint(9)),
    SEMANTICS: lambda field: (bin8("preferred"), fixstr("preferred")),
}

DEFAULT = {LEVEL: LEFT_OUT, LIMIT: fixint(0), OPT_U64: NIL, SEMANTICS: fixstr("grounded")}

FAMILY = Family(SAMPLE, default=DEFAULT, texts=frozenset({TEXT, SEMANTICS}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

def hexed(name: str, tail: str) -> str:
    """The hex of a method body: the envelope and `name`, then `tail` (the params, as hex)."""
    head = bytes.fromhex("82 a6 6d 65 74 68 6f 64") + text(name)
    return head.hex(" ") + " " + tail


DOCUMENTED_BODIES = [
    pytest.param(
        "ExplainBelief", params(("node_id", fixstr("a1")), ("disclosure_level", fixstr("Skeleton"))),
        "a6 70 61 72 61 6d 73 82 a7 6e 6f 64 65 5f 69 64 a2 61 31 b0 64 69 73 63 6c 6f 73 75 72 65 5f"
        " 6c 65 76 65 6c a8 53 6b 65 6c 65 74 6f 6e", id="ExplainBelief"),
    pytest.param(
        "GnostalStatus", params(("node_id", fixstr(""))),
        "a6 70 61 72 61 6d 73 81 a7 6e 6f 64 65 5f 69 64 a0", id="GnostalStatus-empty-id"),
    pytest.param(
        "ExplainProvenanceByIds", params(("ids", fixarray(0))),
        "a6 70 61 72 61 6d 73 81 a3 69 64 73 90", id="ExplainProvenanceByIds-empty"),
    pytest.param(
        "WhatChanged", params(("tx_from", fixint(5)), ("tx_to", u16(300))),
        "a6 70 61 72 61 6d 73 82 a7 74 78 5f 66 72 6f 6d 05 a5 74 78 5f 74 6f cd 01 2c", id="WhatChanged"),
    pytest.param(
        "FreshnessFeed", params(("after_version", fixint(7))),
        "a6 70 61 72 61 6d 73 83 ad 61 66 74 65 72 5f 76 65 72 73 69 6f 6e 07 a5 6c 69 6d 69 74 00 ac"
        " 70 6f 6c 69 63 79 5f 61 66 74 65 72 c0", id="FreshnessFeed-defaults"),
    pytest.param(
        "ResolveConflict", params(("node_ids", array(fixstr("a"), fixstr("b")))),
        "a6 70 61 72 61 6d 73 82 a8 6e 6f 64 65 5f 69 64 73 92 a1 61 a1 62 a9 73 65 6d 61 6e 74 69 63"
        " 73 a8 67 72 6f 75 6e 64 65 64", id="ResolveConflict-default-semantics"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out.hex(" ") == hexed(name, expected)
    # The operation may also be named by its index in the operation table.
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out


@pytest.mark.parametrize("params_entry", [[], [("params", NIL)]], ids=["no-params", "nil-params"])
def test_stale_materializations_carries_nothing(params_entry):
    out = _canonical_request_body(request(fixstr("StaleMaterializations"), *params_entry))
    assert out.hex(" ") == "81 a6 6d 65 74 68 6f 64 b5 " + b"StaleMaterializations".hex(" ")
    assert out == canonical_body("StaleMaterializations")


@pytest.mark.parametrize(("given", "found"), [(fixmap(0), "map"), (fixarray(0), "sequence")])
def test_stale_materializations_refuses_params(given, found):
    assert decode_error(request(fixstr("StaleMaterializations"), ("params", given))) == \
        f"invalid type: {found}, expected unit variant Method::StaleMaterializations"


# --- the disclosure level --------------------------------------------------------------------

LEVEL_NAMES = "one of `Full`, `Skeleton`, `ExistenceOnly`"


def belief(level: bytes) -> bytes:
    return params(("node_id", fixstr("n")), ("disclosure_level", level))


@pytest.mark.parametrize(("given", "expected"), [
    (fixstr("Full"), "Full"),
    (fixstr("Skeleton"), "Skeleton"),
    (fixstr("ExistenceOnly"), "ExistenceOnly"),
    (mapping((fixstr("ExistenceOnly"), fixmap(0))), "ExistenceOnly"),
    (mapping((fixint(2), NIL)), "ExistenceOnly"),
    (mapping((bin8("Skeleton"), NIL)), "Skeleton"),
    (mapping((u8(0), fixmap(0))), "Full"),
    (mapping((u64(1), NIL)), "Skeleton"),
    (NIL, None),                                            # nil is absent: left out
    (fixstr("full"), f"unknown variant `full`, expected {LEVEL_NAMES}"),
    (fixstr(""), f"unknown variant ``, expected {LEVEL_NAMES}"),
    (mapping((bin8(b"F\xffll"), NIL)), f"unknown variant `F\ufffdll`, expected {LEVEL_NAMES}"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (bin8("Full"), "invalid type: byte array, expected string or map"),
    (TRUE, "invalid type: boolean `true`, expected string or map"),
    (array(fixstr("Full")), "invalid type: sequence, expected string or map"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixstr("Full"), NIL), (fixstr("Skeleton"), NIL)),
     "invalid value: map, expected map with a single key"),
    (mapping((fixint(0), fixint(0))), "invalid type: integer `0`, expected unit"),
    (mapping((fixstr("Full"), params(("x", NIL)))), "invalid type: map, expected unit"),
    (mapping((fixint(3), NIL)), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (mapping((u16(0), NIL)), "invalid type: integer `0`, expected variant identifier"),
    (mapping((negfixint(-1), NIL)), "invalid type: integer `-1`, expected variant identifier"),
], ids=["full", "skeleton", "existence-only", "map-empty-value", "index-2", "bin-name", "u8-index",
        "u64-index", "nil", "lower-case", "empty-name", "bin-lossy", "bare-index", "bare-bin", "bool",
        "array", "empty-map", "two-entries", "value-not-unit", "value-non-empty-map", "index-3",
        "uint16-key", "negative-key"])
def test_disclosure_level(given, expected):
    if expected is None:
        assert body("ExplainBelief", belief(given)) == canonical("ExplainBelief", ("node_id", fixstr("n")))
    elif expected in ("Full", "Skeleton", "ExistenceOnly"):
        assert body("ExplainBelief", belief(given)) == canonical(
            "ExplainBelief", ("node_id", fixstr("n")), ("disclosure_level", fixstr(expected)))
    else:
        assert error("ExplainBelief", belief(given)) == expected


def test_belief_refusals():
    assert error("ExplainBelief", params(("disclosure_level", fixstr("Full")))) == "missing field `node_id`"
    assert error("ExplainBelief", params(("node_id", fixstr("n")), ("scope", NIL))) == \
        "unknown field `scope`, expected `node_id` or `disclosure_level`"
    # An undeclared key stored first is reported before the missing `node_id`.
    assert error("ExplainBelief", params(("scope", NIL))) == \
        "unknown field `scope`, expected `node_id` or `disclosure_level`"
    assert error("ExplainBelief", params(("disclosure_level", NIL), ("disclosure_level", fixstr("Full")))) == \
        "duplicate field `disclosure_level`"


# --- integers --------------------------------------------------------------------------------

def changed(tx_from: bytes) -> bytes:
    return params(("tx_from", tx_from), ("tx_to", fixint(1)))


@pytest.mark.parametrize(("given", "expected"), [
    (u64(2**64 - 1), bytes.fromhex("cf ff ff ff ff ff ff ff ff")),
    (i32(70000), u32(70000)),
    (i8(0), fixint(0)),
    (negfixint(-1), "invalid value: integer `-1`, expected u64"),
    (i64(-2**63), f"invalid value: integer `{-2**63}`, expected u64"),
    (f64(1.0), "invalid type: floating point `1.0`, expected u64"),
    (f32(2.0), "invalid type: floating point `2.0`, expected u64"),
    (fixstr("1"), 'invalid type: string "1", expected u64'),
    (bin8(b"\x01"), "invalid type: byte array, expected u64"),
    (FALSE, "invalid type: boolean `false`, expected u64"),
    (NIL, "invalid type: unit value, expected u64"),
    (fixarray(0), "invalid type: sequence, expected u64"),
    (fixmap(0), "invalid type: map, expected u64"),
], ids=["max", "int32", "int8-zero", "negative", "i64-min", "integral-float", "single", "text",
        "bytes", "bool", "nil", "array", "map"])
def test_transaction_positions_are_unsigned_64_bit(given, expected):
    if isinstance(expected, str):
        assert error("WhatChanged", changed(given)) == expected
        assert error("FreshnessFeed", params(("after_version", given))) == expected
    else:
        assert body("WhatChanged", changed(given)) == canonical(
            "WhatChanged", ("tx_from", expected), ("tx_to", fixint(1)))


def test_transaction_positions_are_independent():
    assert body("WhatChanged", params(("tx_to", fixint(1)), ("tx_from", fixint(9)))) == \
        canonical("WhatChanged", ("tx_from", fixint(9)), ("tx_to", fixint(1)))
    assert error("WhatChanged", params(("tx_from", fixint(1)))) == "missing field `tx_to`"
    assert error("WhatChanged", fixmap(0)) == "missing field `tx_from`"


def feed(*entries: tuple[str, bytes]) -> bytes:
    return params(("after_version", fixint(7)), *entries)


def feed_body(limit: bytes = fixint(0), policy_after: bytes = NIL) -> bytes:
    return canonical("FreshnessFeed", ("after_version", fixint(7)), ("limit", limit), ("policy_after", policy_after))


@pytest.mark.parametrize(("given", "expected"), [
    ([("limit", u64(4294967295))], feed_body(limit=bytes.fromhex("ce ff ff ff ff"))),
    ([("limit", fixint(0))], feed_body()),
    ([("limit", u64(4294967296))], "invalid value: integer `4294967296`, expected u32"),
    ([("limit", negfixint(-1))], "invalid value: integer `-1`, expected u32"),
    ([("limit", NIL)], "invalid type: unit value, expected u32"),
    ([("limit", f64(5.0))], "invalid type: floating point `5.0`, expected u32"),
    ([("policy_after", NIL)], feed_body()),
    ([("policy_after", u64(2**64 - 1))], feed_body(policy_after=u64(2**64 - 1))),
    ([("policy_after", negfixint(-2))], "invalid value: integer `-2`, expected u64"),
    ([("policy_after", fixstr("3"))], 'invalid type: string "3", expected u64'),
    ([("policy_after", NIL), ("policy_after", fixint(1))], "duplicate field `policy_after`"),
], ids=["limit-max", "limit-zero", "limit-past-max", "limit-negative", "limit-nil", "limit-float",
        "policy-nil", "policy-max", "policy-negative", "policy-text", "policy-repeated"])
def test_freshness_feed(given, expected):
    if isinstance(expected, str):
        assert error("FreshnessFeed", feed(*given)) == expected
    else:
        assert body("FreshnessFeed", feed(*given)) == expected


def test_freshness_feed_keyed_by_position():
    given = mapping((fixint(2), fixint(4)), (fixint(0), fixint(7)))
    assert body("FreshnessFeed", given) == feed_body(policy_after=fixint(4))
    assert error("FreshnessFeed", mapping((fixint(3), fixint(4)))) == \
        "invalid value: integer `3`, expected field index 0 <= i < 3"
    assert error("FreshnessFeed", array(fixint(7), fixint(0), fixint(1))) == \
        f"invalid type: sequence, expected {expecting('FreshnessFeed')}"


# --- texts -----------------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    ([], ("semantics", fixstr("grounded"))),
    ([("semantics", fixstr("grounded"))], ("semantics", fixstr("grounded"))),
    ([("semantics", fixstr("GROUNDED"))], ("semantics", fixstr("GROUNDED"))),
    ([("semantics", fixstr(""))], ("semantics", fixstr(""))),
    ([("semantics", NIL)], "invalid type: unit value, expected a string"),
    ([("semantics", fixint(0))], "invalid type: integer `0`, expected a string"),
], ids=["missing", "given", "any-text", "empty", "nil", "integer"])
def test_conflict_semantics_is_free_text_defaulting_to_grounded(given, expected):
    given_params = params(("node_ids", fixarray(0)), *given)
    if isinstance(expected, str):
        assert error("ResolveConflict", given_params) == expected
    else:
        assert body("ResolveConflict", given_params) == canonical(
            "ResolveConflict", ("node_ids", fixarray(0)), expected)


@pytest.mark.parametrize("name", ["ExplainProvenanceByIds", "ResolveConflict"])
@pytest.mark.parametrize(("given", "expected"), [
    (array(fixstr("a"), fixstr("a"), fixstr("")), array(fixstr("a"), fixstr("a"), fixstr(""))),
    (array(bin8("é")), array(text("é"))),
    (array(fixint(1)), "invalid type: integer `1`, expected a string"),
    (array(bin8(b"\xff")), "invalid value: byte array, expected a string"),
    (fixstr("a"), 'invalid type: string "a", expected a sequence'),
    (NIL, "invalid type: unit value, expected a sequence"),
], ids=["repeats", "bin-element", "integer-element", "bad-utf8", "one-text", "nil"])
def test_id_lists(name, given, expected):
    key = BY_NAME[name].names[0]
    rest = [("semantics", fixstr("grounded"))] if name == "ResolveConflict" else []
    if isinstance(expected, str):
        assert error(name, params((key, given))) == expected
    else:
        assert body(name, params((key, given))) == canonical(name, (key, expected), *rest)


def test_node_id_refusals():
    assert error("ExplainEvidence", array(fixstr("n"))) == \
        f"invalid type: sequence, expected {expecting('ExplainEvidence')}"
    assert error("GnostalStatus", params(("node_id", bin8(b"\xc3\x28")))) == \
        "invalid value: byte array, expected a string"
    assert error("MaterializationStatus", params(("ID", fixstr("m")))) == "unknown field `ID`, expected `id`"
    assert error("ExplainEvidence", params(("node_id", fixstr("a")), ("node_id", fixstr("a")))) == \
        "duplicate field `node_id`"


# --- the provenance of a query plan ----------------------------------------------------------

EMPTY_PLAN = fixmap(1) + fixstr("ops") + fixarray(0)


@pytest.mark.parametrize(("given", "expected"), [
    (params(("plan", EMPTY_PLAN)), EMPTY_PLAN),
    (params(("plan", array(fixarray(0)))), EMPTY_PLAN),                     # a plan of one element
    (params(("plan", params(("note", fixint(1)), ("ops", fixarray(0))))), EMPTY_PLAN),  # skipped key
    (mapping((fixint(0), mapping((bin8("ops"), fixarray(0))))), EMPTY_PLAN),
    (fixmap(0), "missing field `plan`"),
    (params(("plan", fixmap(0))), "missing field `ops`"),
    (params(("plan", fixarray(0))), "invalid length 0, expected struct Plan with 1 element"),
    (params(("plan", EMPTY_PLAN), ("graph", NIL)), "unknown field `graph`, expected `plan`"),
    (array(EMPTY_PLAN), f"invalid type: sequence, expected {expecting('ExplainProvenance')}"),
], ids=["plan", "plan-array", "plan-skips", "by-index", "missing", "no-ops", "short-plan",
        "unknown", "array"])
def test_explain_provenance(given, expected):
    if isinstance(expected, str):
        assert error("ExplainProvenance", given) == expected
    else:
        assert body("ExplainProvenance", given) == canonical("ExplainProvenance", ("plan", expected))


# --- canonical bodies read back to themselves ------------------------------------------------

LEVELS = ("Full", "Skeleton", "ExistenceOnly")
texts = st.text(max_size=8)
STRATEGY = {
    TEXT: texts,
    TEXTS: st.lists(texts, max_size=4),
    LEVEL: st.none() | unit_spelling(LEVELS),
    U64: st.integers(0, 2**64 - 1),
    LIMIT: st.integers(0, 2**32 - 1),
    OPT_U64: st.none() | st.integers(0, 2**64 - 1),
    SEMANTICS: texts,
}


def level_name(spelling):
    if isinstance(spelling, str):
        return spelling
    key = next(iter(spelling))
    return LEVELS[key] if isinstance(key, int) else key


@settings(max_examples=300, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY, shuffled=True))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values, left_out={LEVEL})  # an absent level is left out
    for f in op.fields:
        sent = values.get(f.name)
        if f.kind == LEVEL:
            if sent is None:
                assert f.name not in written  # absent: left out
            else:
                assert written[f.name] == level_name(sent)
        elif f.name not in values:
            assert msgpack.packb(written[f.name]) == DEFAULT[f.kind]
        else:
            assert written[f.name] == sent
