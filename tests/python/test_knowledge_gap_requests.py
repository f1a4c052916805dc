"""Canonical bodies of the knowledge-gap operations and of `Discover`, read from hand-spelled frames.

`GapUpsert`, `GapTransition`, `GapSettle` and `GapList` take one params field, `request`, holding
their record (a map or the sequence of its values); `GapGet` takes `tenant` and `gap_id` directly;
`Discover` takes keywords, a query embedding (written as float 32) and `k`. Every params value is
a map only. The tests check the documented bodies byte for byte, the params reading rule per
operation, the records' defaults, sequence forms and enumerations (whose indices differ between
the gap status and the transition target), and that every canonical body reads back to itself.
"""

from __future__ import annotations

import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    NIL, Raw, array, as_frame, bin8, canonical_params, enc, f32, f64, fixarray, fixint, fixmap,
    fixstr, text, u16, value_body, value_error,
)
from request_strategies import records, unit_spelling

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
UPSERT = "upsert request"
TRANSITION = "transition request"
SETTLE = "settle request"
LIST = "list request"
KEYWORDS = "keywords"
FLOATS = "f32 list"
COUNT = "usize"

OPERATIONS = (
    Operation("Discover", 203, (req("keywords", KEYWORDS), req("query_embedding", FLOATS), req("k", COUNT))),
    Operation("GapUpsert", 456, (req("request", UPSERT),)),
    Operation("GapTransition", 457, (req("request", TRANSITION),)),
    Operation("GapSettle", 458, (req("request", SETTLE),)),
    Operation("GapGet", 460, (req("tenant", TEXT), req("gap_id", TEXT))),
    Operation("GapList", 461, (req("request", LIST),)),
)

UPSERT_NAMES = ("tenant", "gap_id", "source", "signature", "statement", "domain", "severity_ppm",
                "concept_ids", "evidence", "work", "idempotency_key")
TRANSITION_NAMES = ("tenant", "gap_id", "expected_revision", "to", "reference", "idempotency_key")
SETTLE_NAMES = ("tenant", "gap_id", "idempotency_key")
LIST_NAMES = ("tenant", "status", "source", "cursor", "limit")

UPSERT_VALUES = ["t1", "g1", "s", "sig", "why", "dom", 1000, ["c1"], [["d", "k", "r"]], ["probe", 3], "k1"]
UPSERT_WRITTEN = dict(zip(UPSERT_NAMES, UPSERT_VALUES)) | {
    "evidence": [{"digest": "d", "kind": "k", "reference": "r"}],
    "work": {"kind": "probe", "max_attempts": 3}}
TRANSITION_VALUES = ["t1", "g1", 7, "resolved", "ref", "k1"]
SETTLE_VALUES = ["t1", "g1", "k1"]
LIST_VALUES = ["t1", "open", "src", "cur", 20]


def written(names, values) -> bytes:
    return enc(dict(zip(names, values)))


# One input and its canonical form per field kind; a record arrives as its sequence and is written
# back as its map.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    UPSERT: lambda field: (enc(UPSERT_VALUES), enc(UPSERT_WRITTEN)),
    TRANSITION: lambda field: (enc(TRANSITION_VALUES), written(TRANSITION_NAMES, TRANSITION_VALUES)),
    SETTLE: lambda field: (enc(SETTLE_VALUES), written(SETTLE_NAMES, SETTLE_VALUES)),
    LIST: lambda field: (enc(LIST_VALUES), written(LIST_NAMES, LIST_VALUES)),
    KEYWORDS: lambda field: (array(bin8(b"rust"), fixstr("graph")), array(fixstr("rust"), fixstr("graph"))),
    FLOATS: lambda field: (array(fixint(1), f64(2.5)), array(f32(1.0), f32(2.5))),
    COUNT: lambda field: (u16(5), fixint(5)),
}

FAMILY = Family(SAMPLE, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "GapSettle", {"request": {"gap_id": "g1", "idempotency_key": "k1", "tenant": "t1"}},
        "82 a6 6d 65 74 68 6f 64 a9 47 61 70 53 65 74 74 6c 65 a6 70 61 72 61 6d 73 81 a7 72 65 71 75"
        " 65 73 74 83 a6 74 65 6e 61 6e 74 a2 74 31 a6 67 61 70 5f 69 64 a2 67 31 af 69 64 65 6d 70 6f"
        " 74 65 6e 63 79 5f 6b 65 79 a2 6b 31", id="GapSettle"),
    pytest.param(
        "GapList", {"request": {"limit": 20, "tenant": "t1"}},
        "82 a6 6d 65 74 68 6f 64 a7 47 61 70 4c 69 73 74 a6 70 61 72 61 6d 73 81 a7 72 65 71 75 65 73"
        " 74 85 a6 74 65 6e 61 6e 74 a2 74 31 a6 73 74 61 74 75 73 c0 a6 73 6f 75 72 63 65 c0 a6 63 75"
        " 72 73 6f 72 c0 a5 6c 69 6d 69 74 14", id="GapList"),
    pytest.param(
        "GapGet", {"gap_id": "g1", "tenant": "t1"},
        "82 a6 6d 65 74 68 6f 64 a6 47 61 70 47 65 74 a6 70 61 72 61 6d 73 82 a6 74 65 6e 61 6e 74 a2"
        " 74 31 a6 67 61 70 5f 69 64 a2 67 31", id="GapGet"),
    pytest.param(
        "GapTransition", {"request": ["t1", "g1", Raw(b"\xcf" + b"\xff" * 8), {1: None}, "", ""]},
        "82 a6 6d 65 74 68 6f 64 ad 47 61 70 54 72 61 6e 73 69 74 69 6f 6e a6 70 61 72 61 6d 73 81 a7"
        " 72 65 71 75 65 73 74 86 a6 74 65 6e 61 6e 74 a2 74 31 a6 67 61 70 5f 69 64 a2 67 31 b1 65 78"
        " 70 65 63 74 65 64 5f 72 65 76 69 73 69 6f 6e cf ff ff ff ff ff ff ff ff a2 74 6f a8 72 65 73"
        " 6f 6c 76 65 64 a9 72 65 66 65 72 65 6e 63 65 a0 af 69 64 65 6d 70 6f 74 65 6e 63 79 5f 6b 65"
        " 79 a0", id="GapTransition"),
    pytest.param(
        "GapUpsert", {"request": {
            "tenant": "t1", "gap_id": "g1", "source": "s", "signature": "sig", "statement": "why",
            "severity_ppm": 2000000, "evidence": [["d", "k", "r"]],
            "work": {"kind": "probe", "max_attempts": 3}, "idempotency_key": "k1"}},
        "82 a6 6d 65 74 68 6f 64 a9 47 61 70 55 70 73 65 72 74 a6 70 61 72 61 6d 73 81 a7 72 65 71 75"
        " 65 73 74 8b a6 74 65 6e 61 6e 74 a2 74 31 a6 67 61 70 5f 69 64 a2 67 31 a6 73 6f 75 72 63 65"
        " a1 73 a9 73 69 67 6e 61 74 75 72 65 a3 73 69 67 a9 73 74 61 74 65 6d 65 6e 74 a3 77 68 79 a6"
        " 64 6f 6d 61 69 6e a0 ac 73 65 76 65 72 69 74 79 5f 70 70 6d ce 00 1e 84 80 ab 63 6f 6e 63 65"
        " 70 74 5f 69 64 73 90 a8 65 76 69 64 65 6e 63 65 91 83 a6 64 69 67 65 73 74 a1 64 a4 6b 69 6e"
        " 64 a1 6b a9 72 65 66 65 72 65 6e 63 65 a1 72 a4 77 6f 72 6b 82 a4 6b 69 6e 64 a5 70 72 6f 62"
        " 65 ac 6d 61 78 5f 61 74 74 65 6d 70 74 73 03 af 69 64 65 6d 70 6f 74 65 6e 63 79 5f 6b 65 79"
        " a2 6b 31", id="GapUpsert"),
    pytest.param(
        "Discover", {"k": 0, "query_embedding": [], "keywords": []},
        "82 a6 6d 65 74 68 6f 64 a8 44 69 73 63 6f 76 65 72 a6 70 61 72 61 6d 73 83 a8 6b 65 79 77 6f"
        " 72 64 73 90 af 71 75 65 72 79 5f 65 6d 62 65 64 64 69 6e 67 90 a1 6b 00", id="Discover"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = value_body(name, given)
    assert out.hex(" ") == expected
    # The method may also be named by its index in the operation table.
    assert value_body(name, given, by_index=True) == out


# --- GapUpsert -------------------------------------------------------------------------------

UPSERT_MAP = dict(zip(UPSERT_NAMES, UPSERT_VALUES))
UPSERT_FIELDS = "one of " + ", ".join(f"`{name}`" for name in UPSERT_NAMES)


def upsert(**changes):
    """The upsert params with fields changed (a value of ... drops the field)."""
    record = {k: v for k, v in (UPSERT_MAP | changes).items() if v is not ...}
    return {"request": record}


def upsert_written(**changes) -> bytes:
    return value_body("GapUpsert", {"request": UPSERT_WRITTEN | changes})


@pytest.mark.parametrize(("given", "expected"), [
    (upsert(domain=..., concept_ids=...), upsert_written(domain="", concept_ids=[])),
    (upsert(severity_ppm=2000000), upsert_written(severity_ppm=2000000)),
    (upsert(severity_ppm=2**32 - 1), upsert_written(severity_ppm=2**32 - 1)),
    (upsert(work=["probe", 0]), upsert_written(work={"kind": "probe", "max_attempts": 0})),
    (upsert(work=["probe", 2**64 - 1]), upsert_written(work={"kind": "probe", "max_attempts": 2**64 - 1})),
    (upsert(evidence=[]), upsert_written(evidence=[])),
    (upsert(evidence=[{"reference": "r", 1: "k", "digest": "d"}]), upsert_written()),
    (upsert(statement=b"why"), upsert_written(statement="why")),
    (upsert(concept_ids=["", "c1", "c1"]), upsert_written(concept_ids=["", "c1", "c1"])),
    (upsert(work=...), "missing field `work`"),
    (upsert(work=None), "invalid type: unit value, expected struct GapWorkSpec"),
    (upsert(source=..., evidence=...), "missing field `source`"),
    (upsert(severity_ppm=2**32), "invalid value: integer `4294967296`, expected u32"),
    (upsert(severity_ppm=-1), "invalid value: integer `-1`, expected u32"),
    (upsert(severity_ppm=1.0), "invalid type: floating point `1.0`, expected u32"),
    (upsert(evidence={"digest": "d", "kind": "k", "reference": "r"}), "invalid type: map, expected a sequence"),
    (upsert(evidence=[{"digest": "d", "reference": "r"}]), "missing field `kind`"),
    (upsert(evidence=[{"hash": "d"}]), "unknown field `hash`, expected one of `digest`, `kind`, `reference`"),
    (upsert(work={"kind": "k", "max_attempts": 1, "x": 1}), "unknown field `x`, expected `kind` or `max_attempts`"),
    (upsert(statement=b"\xff"), "invalid value: byte array, expected a string"),
    (upsert(extra=1), f"unknown field `extra`, expected {UPSERT_FIELDS}"),
    ({"request": {Raw(fixint(11)): 1}}, "invalid value: integer `11`, expected field index 0 <= i < 11"),
    ({"request": {Raw(u16(6)): 1}}, "invalid type: integer `6`, expected field identifier"),
    ({"request": UPSERT_VALUES[:10]}, "invalid length 10, expected struct GapUpsertRequest with 11 elements"),
    ({"request": UPSERT_VALUES[:5]}, "invalid length 6, expected struct GapUpsertRequest with 11 elements"),
    ({"request": UPSERT_VALUES[:7]}, "invalid length 8, expected struct GapUpsertRequest with 11 elements"),
    ({"request": UPSERT_VALUES + ["x"]}, "invalid length 12, expected 11 elements in sequence"),
    ([UPSERT_MAP], "invalid type: sequence, expected struct variant Method::GapUpsert"),
    ({"requests": UPSERT_MAP}, "unknown field `requests`, expected `request`"),
], ids=["defaults", "severity-above-a-million", "severity-max", "attempts-zero", "attempts-max",
        "no-evidence", "evidence-by-index", "bin-text", "concepts-repeated", "no-work", "nil-work",
        "no-source-no-evidence", "severity-past-u32", "severity-negative", "severity-float",
        "evidence-not-a-list", "evidence-without-kind", "evidence-unknown", "work-unknown",
        "invalid-utf8", "unknown-field", "index-past-end", "index-uint16", "ten-values",
        "five-values", "seven-values", "twelve-values", "params-array", "params-unknown"])
def test_gap_upsert(given, expected):
    if isinstance(expected, str):
        assert value_error("GapUpsert", given) == expected
    else:
        assert value_body("GapUpsert", given) == expected


# --- GapTransition and GapSettle -------------------------------------------------------------

TRANSITION_MAP = dict(zip(TRANSITION_NAMES, TRANSITION_VALUES))
TARGETS = "one of `specified`, `resolved`, `deferred`"


def transition(**changes):
    return {"request": {k: v for k, v in (TRANSITION_MAP | changes).items() if v is not ...}}


def transition_written(**changes) -> bytes:
    return value_body("GapTransition", {"request": TRANSITION_MAP | changes})


@pytest.mark.parametrize(("given", "expected"), [
    (transition(to={"resolved": None}), transition_written()),
    (transition(to={"resolved": {}}), transition_written()),
    (transition(to={1: None}), transition_written()),
    (transition(to={0: None}), transition_written(to="specified")),
    (transition(to="deferred"), transition_written(to="deferred")),
    (transition(expected_revision=0), transition_written(expected_revision=0)),
    (transition(reference="", idempotency_key=""), transition_written(reference="", idempotency_key="")),
    ({"request": TRANSITION_VALUES}, transition_written()),
    ({"request": {Raw(fixint(3)): "deferred", **{k: v for k, v in TRANSITION_MAP.items() if k != "to"}}},
     transition_written(to="deferred")),
    (transition(to="open"), f"unknown variant `open`, expected {TARGETS}"),
    (transition(to={"resolved": 1}), "invalid type: integer `1`, expected unit"),
    (transition(to=1), "invalid type: integer `1`, expected string or map"),
    (transition(to={"resolved": None, "deferred": None}), "invalid value: map, expected map with a single key"),
    (transition(to={3: None}), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (transition(expected_revision=-1), "invalid value: integer `-1`, expected u64"),
    (transition(expected_revision=1.0), "invalid type: floating point `1.0`, expected u64"),
    (transition(idempotency_key=None), "invalid type: unit value, expected a string"),
    (transition(gap_id=..., reference=...), "missing field `gap_id`"),
    (transition(note="x"), "unknown field `note`, expected one of `tenant`, `gap_id`, `expected_revision`, "
                           "`to`, `reference`, `idempotency_key`"),
    ({"request": {Raw(fixint(6)): 1}}, "invalid value: integer `6`, expected field index 0 <= i < 6"),
    ({"request": TRANSITION_VALUES[:5]}, "invalid length 5, expected struct GapTransitionRequest with 6 elements"),
    ({"request": TRANSITION_VALUES + [1]}, "invalid length 7, expected 6 elements in sequence"),
    ([TRANSITION_MAP], "invalid type: sequence, expected struct variant Method::GapTransition"),
], ids=["unit-map-nil", "unit-map-empty", "index-1-is-resolved", "index-0-is-specified", "deferred",
        "revision-zero", "empty-texts", "sequence", "to-by-index-key", "open-is-no-target",
        "unit-with-value", "integer-target", "two-entry-map", "index-past-end", "revision-negative",
        "revision-float", "nil-key", "missing-gap-id-first", "unknown-field", "field-index-past-end",
        "five-values", "seven-values", "params-array"])
def test_gap_transition(given, expected):
    if isinstance(expected, str):
        assert value_error("GapTransition", given) == expected
    else:
        assert value_body("GapTransition", given) == expected


def test_transition_revision_extremes_are_written_in_their_smallest_form():
    assert b"\xb1expected_revision\x00\xa2to" in value_body("GapTransition", transition(expected_revision=0))
    assert b"\xb1expected_revision\xcf" + b"\xff" * 8 + b"\xa2to" in \
        value_body("GapTransition", transition(expected_revision=2**64 - 1))


@pytest.mark.parametrize(("given", "expected"), [
    ({"request": SETTLE_VALUES}, value_body("GapSettle", {"request": dict(zip(SETTLE_NAMES, SETTLE_VALUES))})),
    ({}, "missing field `request`"),
    (Raw(fixmap(2) + text("request") + enc(SETTLE_VALUES) + text("request") + NIL), "duplicate field `request`"),
    ({"request": SETTLE_VALUES[:2]}, "invalid length 2, expected struct GapSettleRequest with 3 elements"),
    ({"request": {"tenant": "t", "gap_id": "g"}}, "missing field `idempotency_key`"),
    ({"request": "t"}, 'invalid type: string "t", expected struct GapSettleRequest'),
], ids=["sequence", "no-request", "request-twice", "two-values", "no-key", "not-a-record"])
def test_gap_settle(given, expected):
    if isinstance(expected, str):
        assert value_error("GapSettle", given) == expected
    else:
        assert value_body("GapSettle", given) == expected


# --- GapGet and GapList ----------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    ({"request": {"tenant": "t", "gap_id": "g"}}, "unknown field `request`, expected `tenant` or `gap_id`"),
    ({"tenant": "t"}, "missing field `gap_id`"),
    (Raw(fixmap(2) + text("tenant") + text("t") + text("tenant") + text("u")), "duplicate field `tenant`"),
    ({"tenant": "t", Raw(fixint(1)): "g"}, value_body("GapGet", {"tenant": "t", "gap_id": "g"})),
    ({Raw(fixint(2)): "g"}, "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (["t", "g"], "invalid type: sequence, expected struct variant Method::GapGet"),
], ids=["wrapped", "no-gap-id", "tenant-twice", "index-key", "index-past-end", "params-array"])
def test_gap_get(given, expected):
    if isinstance(expected, str):
        assert value_error("GapGet", given) == expected
    else:
        assert value_body("GapGet", given) == expected


STATUSES = "one of `open`, `specified`, `resolved`, `deferred`"


def listing(**fields):
    return {"request": {"tenant": "t"} | fields}


def listing_written(status=None, source=None, cursor=None, limit=5) -> bytes:
    return value_body("GapList", {"request": {"tenant": "t", "status": status, "source": source,
                                              "cursor": cursor, "limit": limit}})


@pytest.mark.parametrize(("given", "expected"), [
    (listing(limit=5), listing_written()),
    (listing(limit=5, status=None, source=None, cursor=None), listing_written()),
    ({"request": ["t", None, None, None, 5]}, listing_written()),
    (listing(limit=5, source="", cursor=""), listing_written(source="", cursor="")),
    (listing(limit=0), listing_written(limit=0)),
    (listing(limit=2**32 - 1), listing_written(limit=2**32 - 1)),
    (listing(limit=5, status="open"), listing_written(status="open")),
    (listing(limit=5, status={"deferred": None}), listing_written(status="deferred")),
    (listing(limit=5, status={3: None}), listing_written(status="deferred")),
    (listing(limit=5, status={1: None}), listing_written(status="specified")),
    (listing(limit=5, status="Open"), f"unknown variant `Open`, expected {STATUSES}"),
    (listing(limit=5, status={"open": None, "resolved": None}), "invalid value: map, expected map with a single key"),
    (listing(limit=5, status=0), "invalid type: integer `0`, expected string or map"),
    (listing(limit=5, status={4: None}), "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    (listing(), "missing field `limit`"),
    ({"request": {}}, "missing field `tenant`"),
    (listing(limit=2**32), "invalid value: integer `4294967296`, expected u32"),
    (listing(limit=-1), "invalid value: integer `-1`, expected u32"),
    (listing(limit=None), "invalid type: unit value, expected u32"),
    ({"request": ["t"]}, "invalid length 4, expected struct GapListRequest with 5 elements"),
    ({"request": ["t", None, None, None]}, "invalid length 4, expected struct GapListRequest with 5 elements"),
    ({"request": []}, "invalid length 0, expected struct GapListRequest with 5 elements"),
    ({"request": ["t", None, None, None, 5, 6]}, "invalid length 6, expected 5 elements in sequence"),
    ([{"tenant": "t", "limit": 5}], "invalid type: sequence, expected struct variant Method::GapList"),
], ids=["tenant-and-limit", "nils", "sequence", "empty-texts", "limit-zero", "limit-max", "open",
        "unit-map", "index-3", "index-1-is-specified", "wrong-case", "two-entry-map",
        "integer-status", "status-index-past-end", "no-limit", "no-tenant-no-limit",
        "limit-past-u32", "limit-negative", "limit-nil", "tenant-only", "four-values", "empty",
        "six-values", "params-array"])
def test_gap_list(given, expected):
    if isinstance(expected, str):
        assert value_error("GapList", given) == expected
    else:
        assert value_body("GapList", given) == expected


def test_limit_extremes_are_written_in_their_smallest_form():
    assert listing_written(limit=0).endswith(b"\xa5limit\x00")
    assert listing_written(limit=2**32 - 1).endswith(b"\xa5limit\xce\xff\xff\xff\xff")


# --- Discover --------------------------------------------------------------------------------

def discover(**changes):
    return {"keywords": ["a"], "query_embedding": [1.5], "k": 3} | changes


@pytest.mark.parametrize(("given", "expected"), [
    ({"k": 3, "keywords": ["a"], "query_embedding": [1.5]}, value_body("Discover", discover())),
    (discover(keywords=[], query_embedding=[], k=0),
     canonical_params("Discover", ("keywords", fixarray(0)), ("query_embedding", fixarray(0)), ("k", fixint(0)))),
    ({Raw(fixint(2)): 3, "keywords": ["a"], "query_embedding": [1.5]}, value_body("Discover", discover())),
    ({"keywords": ["a"], "query_embedding": [1.5]}, "missing field `k`"),
    ({}, "missing field `keywords`"),
    (discover(k=5.0), "invalid type: floating point `5.0`, expected usize"),
    (discover(k=-1), "invalid value: integer `-1`, expected usize"),
    (["a"], "invalid type: sequence, expected struct variant Method::Discover"),
    (discover(limit=1), "unknown field `limit`, expected one of `keywords`, `query_embedding`, `k`"),
    (Raw(fixmap(2) + text("k") + fixint(1) + text("k") + fixint(2)), "duplicate field `k`"),
    ({Raw(fixint(3)): 1}, "invalid value: integer `3`, expected field index 0 <= i < 3"),
    (discover(keywords="a"), 'invalid type: string "a", expected a sequence'),
    (discover(query_embedding=["x"]), 'invalid type: string "x", expected f32'),
], ids=["any-key-order", "empty", "index-key", "no-k", "nothing", "k-float", "k-negative",
        "params-array", "unknown-field", "k-twice", "index-past-end", "keywords-not-a-list",
        "embedding-element"])
def test_discover(given, expected):
    if isinstance(expected, str):
        assert value_error("Discover", given) == expected
    else:
        assert value_body("Discover", given) == expected


def test_embedding_values_are_kept_as_32_bit_floats():
    out = value_body("Discover", discover(query_embedding=[0.1, float("nan"), float("-inf"), 1e300, 7]))
    floats = msgpack.unpackb(out)["params"]["query_embedding"]
    assert out.count(b"\xca") == 5
    assert floats[0] == struct.unpack(">f", struct.pack(">f", 0.1))[0]
    assert floats[1] != floats[1] and floats[2] == float("-inf") and floats[3] == float("inf") and floats[4] == 7.0


# --- canonical bodies read back to themselves ------------------------------------------------

texts = st.text(max_size=8)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
maybe = lambda strategy: st.one_of(st.none(), strategy)  # noqa: E731

evidence = records(("digest", "kind", "reference"), texts, texts, texts)
work = records(("kind", "max_attempts"), texts, u64s)
target = unit_spelling(("specified", "resolved", "deferred"))
status = unit_spelling(("open", "specified", "resolved", "deferred"))

gap_requests = st.one_of(
    st.tuples(st.just("GapUpsert"), records(
        UPSERT_NAMES, texts, texts, texts, texts, texts, texts, u32s, st.lists(texts, max_size=3),
        st.lists(evidence, max_size=3), work, texts).map(lambda r: {"request": r})),
    st.tuples(st.just("GapTransition"), records(
        TRANSITION_NAMES, texts, texts, u64s, target, texts, texts).map(lambda r: {"request": r})),
    st.tuples(st.just("GapSettle"), records(SETTLE_NAMES, texts, texts, texts).map(lambda r: {"request": r})),
    st.tuples(st.just("GapGet"), st.permutations([("tenant", "t"), ("gap_id", "g")]).flatmap(
        lambda order: st.tuples(texts, texts).map(lambda v: dict(zip([k for k, _ in order], v))))),
    st.tuples(st.just("GapList"), records(
        LIST_NAMES, texts, maybe(status), maybe(texts), maybe(texts), u32s).map(lambda r: {"request": r})),
)


@settings(max_examples=300, deadline=None)
@given(gap_requests)
def test_gap_bodies_read_back_to_themselves(case):
    name, params = case
    out = value_body(name, params)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == name
    if name == "GapGet":
        assert decoded["params"] == params and list(decoded["params"]) == ["tenant", "gap_id"]
        return
    written_request = decoded["params"]["request"]
    names = {"GapUpsert": UPSERT_NAMES, "GapTransition": TRANSITION_NAMES, "GapSettle": SETTLE_NAMES,
             "GapList": LIST_NAMES}[name]
    assert tuple(written_request) == names  # every field, in declaration order


@settings(max_examples=200, deadline=None)
@given(st.lists(texts, max_size=4),
       st.lists(st.one_of(st.integers(-2**63, 2**64 - 1), st.floats(width=32), st.floats()), max_size=4),
       u64s, st.permutations(["keywords", "query_embedding", "k"]))
def test_discover_bodies_read_back_to_themselves(keywords, embedding, k, order):
    values = {"keywords": keywords, "query_embedding": embedding, "k": k}
    out = value_body("Discover", {name: values[name] for name in order})
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert list(decoded["params"]) == ["keywords", "query_embedding", "k"]
    assert decoded["params"]["keywords"] == keywords and decoded["params"]["k"] == k
    assert len(decoded["params"]["query_embedding"]) == len(embedding)
