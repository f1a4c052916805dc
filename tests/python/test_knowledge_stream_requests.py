"""Canonical bodies of `KnowledgeStream` requests, read from hand-spelled frames.

The params hold one `request`: a schema version, the query to stream (one of seven families,
tagged by "family" anywhere in its map or by the first element of its sequence, written with the
tag first and every default filled in), a batch size, an optional cursor (left out when none) and
the projection, always written as "arrow_ipc". The request and its cursor skip undeclared keys
unread; the query's families refuse them.
"""

from __future__ import annotations

import math
import struct

import msgpack
from hypothesis import given, settings
from hypothesis import strategies as st
import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, enc, f32, f64, fixint, fixstr, i8, i64, request, u16, u64, value_body,
    value_canonical, value_error, packed,
)
from request_strategies import record, unit_spelling

NAME = "KnowledgeStream"
FAMILIES = ["graph", "sql", "rdf", "vector", "time_series", "job", "cross_modal"]
ONE_OF_FAMILIES = "one of " + ", ".join(f"`{f}`" for f in FAMILIES)
REFS = ["integrity_ref", "tenant_ref", "access_policy_ref", "placement_ref", "snapshot_ref", "query_ref",
        "derivation_ref", "evidence_set_ref"]
CURSOR_FIELDS = ["schema_version", "family", *REFS, "batch_size", "row_offset", "batch_index", "exhausted"]

JOB = {"family": "job", "job_id": "j"}


def cursor(**changes) -> dict:
    values = {"schema_version": 1, "family": "sql", **{ref: ref[0] for ref in REFS},
              "batch_size": 500, "row_offset": 1000, "batch_index": 2, "exhausted": False}
    values.update(changes)
    return {k: v for k, v in values.items() if v is not DROP}


DROP = object()


def req(**changes) -> dict:
    values = {"schema_version": 1, "query": JOB, "batch_size": 500}
    values.update(changes)
    return {k: v for k, v in values.items() if v is not DROP}


def written(cursor_value=None, **changes) -> dict:
    """A request as written: the three required fields, the cursor when given, the projection."""
    out = req(**changes)
    if cursor_value is not None:
        out["cursor"] = cursor_value
    out["projection"] = "arrow_ipc"
    return {"request": out}


def body(request_value) -> bytes:
    return value_body(NAME, {"request": request_value})


def canonical(params) -> bytes:
    return value_canonical(NAME, params)


def error(request_value) -> str:
    return value_error(NAME, {"request": request_value})


# --- the worked example, byte for byte ------------------------------------------------------

def test_worked_example_byte_for_byte():
    out = body({"schema_version": 1, "query": {"family": "job", "job_id": "j"}, "batch_size": 500})
    assert out == (b"\x82\xa6method\xafKnowledgeStream\xa6params\x81\xa7request\x84\xaeschema_version\x01"
                   b"\xa5query\x82\xa6family\xa3job\xa6job_id\xa1j\xaabatch_size\xcd\x01\xf4"
                   b"\xaaprojection\xa9arrow_ipc")


def test_named_by_index():
    frame = request(enc({Raw(u64(302)): None}), ("params", enc({"request": req()})))
    assert _canonical_request_body(frame) == canonical(written())


def test_query_written_with_tag_first_and_defaults():
    out = body(req(query={"limit": 5, "family": "graph"}))
    assert b"\xa5query\x83\xa6family\xa5graph\xa5label\xa0\xa5limit\x05" in out


def test_largest_row_offset_written_as_uint_64():
    out = body(req(cursor=cursor(row_offset=2**64 - 1)))
    assert b"\xaarow_offset\xcf" + b"\xff" * 8 in out


# --- params ----------------------------------------------------------------------------------

PARAMS_REFUSED = [
    ("array", [req()], "invalid type: sequence, expected struct variant Method::KnowledgeStream"),
    ("empty map", {}, "missing field `request`"),
    ("format beside request", {"request": req(), "format": "arrow"}, "unknown field `format`, expected `request`"),
    ("key 1", {Raw(fixint(1)): req()}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("key as uint 16", {Raw(u16(0)): req()}, "invalid type: integer `0`, expected field identifier"),
    ("request twice", {"request": req(), b"request": req()}, "duplicate field `request`"),
]


@pytest.mark.parametrize(("params", "message"), [c[1:] for c in PARAMS_REFUSED], ids=[c[0] for c in PARAMS_REFUSED])
def test_params_refused(params, message):
    assert value_error(NAME, params) == message


def test_params_key_by_index_or_bytes():
    assert value_body(NAME, {Raw(fixint(0)): req()}) == canonical(written())
    assert value_body(NAME, {b"request": req()}) == canonical(written())


# --- requests --------------------------------------------------------------------------------

REQUEST_ACCEPTED = [
    ("three fields", req(), written()),
    ("nil cursor", req(cursor=None), written()),
    ("projection by name", req(projection="arrow_ipc"), written()),
    ("projection map to nil", req(projection={"arrow_ipc": None}), written()),
    ("projection map to empty map", req(projection={"arrow_ipc": {}}), written()),
    ("projection by index", req(projection={Raw(fixint(0)): None}), written()),
    ("undeclared key skipped unread", req(format=Raw(b"\x81\x01\x02")), written()),
    ("integer keys", {Raw(fixint(0)): 1, Raw(fixint(1)): JOB, Raw(fixint(2)): 500}, written()),
    ("integer key 7 skipped", {**req(), Raw(fixint(7)): "x"}, written()),
    ("keys reversed", dict(reversed(list(req(cursor=cursor()).items()))), written(cursor())),
    ("sequence of three", [1, JOB, 500], written()),
    ("sequence with nil cursor", [1, JOB, 500, None], written()),
    ("sequence of five", [1, ["job", "j"], 500, list(cursor().values()), "arrow_ipc"], written(cursor())),
    ("batch size 0", req(batch_size=0), written(batch_size=0)),
    ("schema version as int 64", req(schema_version=Raw(i64(7))), written(schema_version=7)),
    ("cursor with empty references", req(cursor=cursor(**{r: "" for r in REFS})),
     written(cursor(**{r: "" for r in REFS}))),
    ("cursor differing from the request", req(cursor=cursor(family="graph", batch_size=1, schema_version=9)),
     written(cursor(family="graph", batch_size=1, schema_version=9))),
    ("cursor family by index", req(cursor=cursor(family={Raw(fixint(2)): None})), written(cursor(family="rdf"))),
    ("cursor undeclared keys", req(cursor={**cursor(), "note": [1], Raw(fixint(14)): None}), written(cursor())),
]

REQUEST_REFUSED = [
    ("projection nil", req(projection=None), "invalid type: unit value, expected string or map"),
    ("projection case", req(projection="Arrow_ipc"), "unknown variant `Arrow_ipc`, expected `arrow_ipc`"),
    ("projection payload 1", req(projection={"arrow_ipc": 1}), "invalid type: integer `1`, expected unit"),
    ("projection empty map", req(projection={}), "invalid value: map, expected map with a single key"),
    ("projection integer", req(projection=0), "invalid type: integer `0`, expected string or map"),
    ("projection bytes", req(projection=b"arrow_ipc"), "invalid type: byte array, expected string or map"),
    ("schema version 70000", req(schema_version=70000), "invalid value: integer `70000`, expected u16"),
    ("schema version -1", req(schema_version=-1), "invalid value: integer `-1`, expected u16"),
    ("schema version 1.5", req(schema_version=1.5), "invalid type: floating point `1.5`, expected u16"),
    ("batch size 2^32", req(batch_size=2**32), "invalid value: integer `4294967296`, expected u32"),
    ("batch size twice", {**req(), b"batch_size": 500}, "duplicate field `batch_size`"),
    ("no batch size", req(batch_size=DROP), "missing field `batch_size`"),
    ("no schema version nor query", req(schema_version=DROP, query=DROP), "missing field `schema_version`"),
    ("sequence of two", [1, JOB], "invalid length 2, expected struct KnowledgeStreamRequest with 5 elements"),
    ("sequence of six", [1, JOB, 500, None, "arrow_ipc", None], "invalid length 6, expected 5 elements in sequence"),
    ("projection where the cursor stands", [1, JOB, 500, "arrow_ipc"],
     "invalid type: string \"arrow_ipc\", expected struct KnowledgeStreamCursor"),
    ("not a record", "r", "invalid type: string \"r\", expected struct KnowledgeStreamRequest"),
    ("signed key", {Raw(i8(0)): 1}, "invalid type: integer `0`, expected field identifier"),
    ("cursor without exhausted", req(cursor=cursor(exhausted=DROP)), "missing field `exhausted`"),
    ("cursor without tenant_ref and exhausted", req(cursor=cursor(exhausted=DROP, tenant_ref=DROP)),
     "missing field `tenant_ref`"),
    ("exhausted 1", req(cursor=cursor(exhausted=1)), "invalid type: integer `1`, expected a boolean"),
    ("cursor of 13", req(cursor=list(cursor().values())[:13]),
     "invalid length 13, expected struct KnowledgeStreamCursor with 14 elements"),
    ("cursor of 15", req(cursor=[*cursor().values(), None]), "invalid length 15, expected 14 elements in sequence"),
    ("cursor family as bare index", req(cursor=cursor(family=4)), "invalid type: integer `4`, expected string or map"),
    ("cursor reference nil", req(cursor=cursor(query_ref=None)), "invalid type: unit value, expected a string"),
]


@pytest.mark.parametrize(("sent", "params"), [c[1:] for c in REQUEST_ACCEPTED], ids=[c[0] for c in REQUEST_ACCEPTED])
def test_request_accepted(sent, params):
    assert body(sent) == canonical(params)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in REQUEST_REFUSED], ids=[c[0] for c in REQUEST_REFUSED])
def test_request_refused(sent, message):
    assert error(sent) == message


# --- queries ---------------------------------------------------------------------------------

def q(family, **fields) -> dict:
    return {"family": family, **fields}


QUERY_ACCEPTED = [
    ("graph alone", q("graph"), q("graph", label="", limit=0)),
    ("label before the tag", {"label": "x", "family": "graph"}, q("graph", label="x", limit=0)),
    ("tag as bytes", {b"family": "graph", "limit": Raw(u64(3))}, q("graph", label="", limit=3)),
    ("graph sequence alone", ["graph"], q("graph", label="", limit=0)),
    ("sql without params", q("sql", query="q"), q("sql", query="q", params_msgpack=b"")),
    ("sql params as text", q("sql", query="q", params_msgpack="ab"), q("sql", query="q", params_msgpack=b"ab")),
    ("sql params as integers", q("sql", query="q", params_msgpack=[1, 255]),
     q("sql", query="q", params_msgpack=b"\x01\xff")),
    ("rdf empty query", q("rdf", query=""), q("rdf", query="", base_iri="", type_convention="")),
    ("vector by index", {"family": Raw(fixint(3)), "k": 10}, q("vector", keywords=[], query_embedding=[], k=10)),
    ("time series reversed bounds", ["time_series", "s", 5, -3], q("time_series", series_id="s", **{"from": 5, "to": -3})),
    ("job", ["job", "j"], q("job", job_id="j")),
    ("cross modal", q("cross_modal", text=b"t"), q("cross_modal", text="t")),
]

QUERY_REFUSED = [
    ("sql without query", q("sql"), "missing field `query`"),
    ("sql with limit", q("sql", query="q", limit=1),
     "unknown field `limit`, expected `query` or `params_msgpack`"),
    ("rdf unknown key", q("rdf", query="q", iri="x"),
     "unknown field `iri`, expected one of `query`, `base_iri`, `type_convention`"),
    ("job id twice", {"family": "job", "job_id": "j", b"job_id": "j"}, "duplicate field `job_id`"),
    ("family twice", {"family": "job", b"family": "job", "job_id": "j"}, "duplicate field `family`"),
    ("family case", q("Graph"), f"unknown variant `Graph`, expected {ONE_OF_FAMILIES}"),
    ("family index 7", {"family": 7}, "invalid value: integer `7`, expected variant index 0 <= i < 7"),
    ("family as uint 16", {"family": Raw(u16(1))}, "invalid type: integer `1`, expected variant identifier"),
    ("vector without k", q("vector"), "missing field `k`"),
    ("k -1", q("vector", k=-1), "invalid value: integer `-1`, expected usize"),
    ("time series short", ["time_series", "s", 1],
     "invalid length 2, expected struct variant KnowledgeStreamQuery::TimeSeries with 3 elements"),
    ("job long", ["job", "j", "x"], "invalid length 2, expected 1 element in sequence"),
    ("empty sequence", [], "missing field `family`"),
    ("graph key 2", {"family": "graph", Raw(fixint(2)): 1},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("text nil", q("cross_modal", text=None), "invalid type: unit value, expected a string"),
    ("params byte 300", q("sql", query="q", params_msgpack=[300]), "invalid value: integer `300`, expected u8"),
    ("embedding text element", q("vector", k=1, query_embedding=["x"]), "invalid type: string \"x\", expected f32"),
    ("from above i64", ["time_series", "s", 2**63, 0], "invalid value: integer `9223372036854775808`, expected i64"),
    ("not a record", 1, "invalid type: integer `1`, expected internally tagged enum KnowledgeStreamQuery"),
]


@pytest.mark.parametrize(("sent", "query"), [c[1:] for c in QUERY_ACCEPTED], ids=[c[0] for c in QUERY_ACCEPTED])
def test_query_accepted(sent, query):
    assert body(req(query=sent)) == canonical(written(query=query))


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in QUERY_REFUSED], ids=[c[0] for c in QUERY_REFUSED])
def test_query_refused(sent, message):
    assert error(req(query=sent)) == message


def embedding_written(out: bytes) -> list[bytes]:
    """The raw 32-bit floats of the written query embedding."""
    query = msgpack.unpackb(out, raw=False)["params"]["request"]["query"]
    assert list(query) == ["family", "keywords", "query_embedding", "k"]
    marker = b"\xafquery_embedding"
    start = out.index(marker) + len(marker)
    count = out[start] & 0x0F
    items = out[start + 1:start + 1 + 5 * count]
    assert all(items[5 * i] == 0xCA for i in range(count))
    return [items[5 * i + 1:5 * i + 5] for i in range(count)]


def test_embedding_narrowed_to_single_floats():
    out = body(req(query=q("vector", k=1, query_embedding=[1, Raw(f32(2.5)), Raw(f64(0.1)), Raw(f64(1e300)),
                                                          Raw(f64(-math.inf)), Raw(f64(math.nan))])))
    singles = embedding_written(out)
    assert singles[:5] == [struct.pack(">f", x) for x in (1.0, 2.5, 0.1, math.inf, -math.inf)]
    assert math.isnan(struct.unpack(">f", singles[5])[0])


# --- canonical output is a fixed point ------------------------------------------------------

texts = st.text(max_size=5)
u16s = st.integers(0, 2**16 - 1)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-(2**63), 2**63 - 1)
singles = st.floats(width=32, allow_nan=False)

QUERY_FIELDS = {
    "graph": (("label", texts, True), ("limit", u64s, True)),
    "sql": (("query", texts, False), ("params_msgpack", st.binary(max_size=6), True)),
    "rdf": (("query", texts, False), ("base_iri", texts, True), ("type_convention", texts, True)),
    "vector": (("keywords", st.lists(texts, max_size=3), True),
               ("query_embedding", st.lists(singles, max_size=3), True), ("k", u64s, False)),
    "time_series": (("series_id", texts, False), ("from", i64s, False), ("to", i64s, False)),
    "job": (("job_id", texts, False),),
    "cross_modal": (("text", texts, False),),
}


@st.composite
def queries(draw):
    family = draw(st.sampled_from(FAMILIES))
    tag = draw(st.sampled_from([family, FAMILIES.index(family)]))
    fields = QUERY_FIELDS[family]
    values = [draw(strategy) for _, strategy, _ in fields]
    if draw(st.booleans()):  # the sequence after the tag; trailing defaults may be left off
        keep = len(values)
        while keep and fields[keep - 1][2] and draw(st.booleans()):
            keep -= 1
        return [tag, *values[:keep]]
    entries = [(name, value) for (name, _, has_default), value in zip(fields, values)
               if not has_default or draw(st.booleans())]
    entries.insert(draw(st.integers(0, len(entries))), ("family", tag))
    return dict(entries)


cursors = st.tuples(u16s, unit_spelling(FAMILIES), *[texts] * 8, u32s, u64s, u64s, st.booleans()).flatmap(
    lambda values: record(CURSOR_FIELDS, values))


@st.composite
def requests(draw):
    values = [draw(u16s), draw(queries()), draw(u32s)]
    cursor_value = draw(st.none() | cursors)
    projection = draw(unit_spelling(["arrow_ipc"]))
    if draw(st.booleans()):
        return [*values, cursor_value, projection]
    entries = list(zip(["schema_version", "query", "batch_size"], values))
    if cursor_value is not None or draw(st.booleans()):
        entries.append(("cursor", cursor_value))
    if draw(st.booleans()):
        entries.append(("projection", projection))
    return dict(draw(st.permutations(entries)))


@settings(max_examples=300)
@given(requests())
def test_stream_bodies_are_fixed_points(sent):
    out = _canonical_request_body(request(fixstr(NAME), ("params", packed({"request": sent}))))
    assert _canonical_request_body(as_frame(out)) == out
    written_request = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["request"]
    keys = list(written_request)
    assert keys[:3] == ["schema_version", "query", "batch_size"] and keys[-1] == "projection"
    assert list(written_request["query"])[0] == "family"
    if "cursor" in written_request:
        assert list(written_request["cursor"]) == CURSOR_FIELDS
