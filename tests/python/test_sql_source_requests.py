"""The SQL-source operations on the request road: `SqlSourceBatch`, `RegisterForeignSource` and
`QueryForeignColumns` read from request frames by `_canonical_request_body`.

The batch read from a frame is validated as part of reading, and each failure's own text reaches
Python inside the request-frame message; the canonical body carries the batch in the same bytes
that `_prepare_sql_source_batch` returns.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import NIL, PREFIX, decode_error, f64, fixstr, u16
from sql_source_batches import (
    BODY_PREFIX, batch_frame, cell, descriptor, mapping_descriptor, pack, params_of, reference,
    replaced, sequence,
)

REFERENCE = pack(reference())


def body(batch: dict | bytes) -> bytes:
    data = batch if isinstance(batch, bytes) else pack(batch)
    return _canonical_request_body(batch_frame(params_of(data)))


def error(batch: dict | bytes) -> str:
    data = batch if isinstance(batch, bytes) else pack(batch)
    return decode_error(batch_frame(params_of(data)))


def test_the_reference_batch_is_carried_byte_for_byte():
    assert body(reference()) == BODY_PREFIX + REFERENCE
    assert len(REFERENCE) == 433


@pytest.mark.parametrize(
    "spelling",
    [
        pytest.param(lambda b: pack(dict(reversed(list(b.items())))), id="keys-reversed"),
        pytest.param(lambda b: pack({i: v for i, v in enumerate(b.values())}), id="index-keys"),
        pytest.param(lambda b: pack(list(b.values())), id="array-form"),
        pytest.param(
            lambda b: pack(replaced(b, source_descriptor=descriptor(b'{ "region" :\n "eu" }'))), id="json-spelling"
        ),
        pytest.param(
            lambda b: pack(replaced(b, rows=[[["int", 1], {"value": "a", "kind": 3}], [{0: "int", 1: 2}, ["null", None]]])),
            id="cell-forms",
        ),
    ],
)
def test_every_spelling_gives_the_canonical_body(spelling):
    assert body(spelling(reference())) == BODY_PREFIX + REFERENCE


@pytest.mark.parametrize(
    "batch, message",
    [
        pytest.param(replaced(reference(), rows=[[]]), "SQL source row width must match columns", id="row-width"),
        pytest.param(replaced(reference(), rows=[]), "SQL source batch requires distinct columns and nonempty rows",
                     id="no-rows"),
        pytest.param(replaced(reference(), columns=["a", "a"]),
                     "SQL source batch requires distinct columns and nonempty rows", id="repeated-column"),
        pytest.param(replaced(reference(), expected_previous=sequence(5)),
                     "SQL source position must advance expected_previous", id="no-advance"),
        pytest.param(replaced(reference(), partition="p" * 1025), "SQL source partition exceeds the cursor token limit",
                     id="partition"),
        pytest.param(replaced(reference(), mapping_descriptor=mapping_descriptor(b"")),
                     "SQL source descriptors require object metadata and mapping content", id="empty-mapping"),
        pytest.param(replaced(reference(), position={"kind": "opaque", "value": {"cursor_type": "page", "value": ""}},
                              expected_previous=None),
                     "SQL source opaque position requires a bounded nonempty token", id="empty-token"),
        pytest.param(replaced(reference(), rows=[[cell("finite_float", math.inf), cell("null")]]),
                     "SQL source float must be finite", id="infinite-float"),
        pytest.param(replaced(reference(), rows=[[cell("json", b'{"a":1,"a":2}'), cell("null")]]),
                     "SQL source JSON content is invalid or has duplicate keys", id="json-repeated-key"),
        pytest.param(replaced(reference(), columns=["id", "na me"]),
                     "resource id must use the canonical ASCII identifier alphabet", id="column-alphabet"),
        pytest.param(replaced(reference(), expected_schema_digest="A" * 64),
                     "value must be exactly 32 bytes encoded as lowercase hex", id="digest-capitals"),
        pytest.param({**reference(), "sources": 1}, "unknown field `sources`, expected one of `source`, `partition`, "
                     "`position`, `expected_previous`, `source_descriptor`, `mapping_descriptor`, `table`, `columns`, "
                     "`rows`, `expected_schema_version`, `expected_schema_digest`", id="unknown-field"),
        pytest.param(pack(list(reference().values()) + [None]), "invalid length 12, expected 11 elements in sequence",
                     id="twelve-elements"),
    ],
)
def test_each_failure_shows_its_own_text(batch, message):
    assert error(batch) == message


def test_the_byte_stream_forms_are_refused_in_a_request():
    as_uint16 = b"\x8b" + b"".join(u16(i) + pack(v) for i, v in enumerate(reference().values()))
    assert error(as_uint16) == "invalid type: integer `0`, expected field identifier"
    position_bin = pack(replaced(reference(), position=b"\x00\x06"))
    assert error(position_bin) == "invalid type: byte array, expected adjacently tagged enum CursorPosition"


@pytest.mark.parametrize(
    "params, message",
    [
        pytest.param(b"\x82\xa5batch" + REFERENCE + b"\xa5extra" + NIL, "unknown field `extra`, expected `batch`",
                     id="extra-key"),
        pytest.param(b"\x91" + REFERENCE, "invalid type: sequence, expected struct variant Method::SqlSourceBatch",
                     id="params-array"),
        pytest.param(b"\x80", "missing field `batch`", id="empty-params"),
        pytest.param(b"\x81\x01" + REFERENCE, "invalid value: integer `1`, expected field index 0 <= i < 1",
                     id="key-1"),
        pytest.param(b"\x82\xa5batch" + REFERENCE + b"\x00" + REFERENCE, "duplicate field `batch`", id="twice"),
    ],
)
def test_the_parameter_record(params, message):
    assert decode_error(batch_frame(params)) == message


def test_the_parameter_key_as_index_0():
    assert _canonical_request_body(batch_frame(b"\x81\x00" + REFERENCE)) == BODY_PREFIX + REFERENCE


# --- RegisterForeignSource and QueryForeignColumns -----------------------------------------

def register(params: object) -> bytes:
    return _canonical_request_body(batch_frame(pack(params), fixstr("RegisterForeignSource")))


def query(params: object) -> bytes:
    return _canonical_request_body(batch_frame(pack(params), fixstr("QueryForeignColumns")))


def test_register_foreign_source_writes_name_then_the_whole_source():
    got = register({"source": {"Sql": {"query": "select 1", "dsn": "postgres://h/db", "id_field": "id"}}, "name": "src"})
    want = pack({"method": "RegisterForeignSource", "params": {"name": "src", "source": {"Sql": {
        "dsn": "postgres://h/db", "query": "select 1", "id_field": "id", "score_field": None, "columns": []}}}})
    assert got == want


def test_a_remote_engine_secret_is_written_and_never_shown():
    got = register({"name": "r", "source": {"RemoteEngine": {"endpoint": "e", "graph": "g", "secret": "hunter2"}}})
    assert b"\xa6secret\xa7hunter2" in got
    with pytest.raises(ValueError) as info:
        register({"name": "r", "source": {"RemoteEngine": {"endpoint": "e", "graph": "g", "secret": 8675309}}})
    assert "8675309" not in str(info.value)
    assert str(info.value) == PREFIX + "invalid type: an integer, expected a string"


def test_query_foreign_columns_writes_both_lists_and_native_values():
    got = query({"name": "src", "predicates": [["price", {"Le": None}, {"b": 1.5, "a": math.nan}]]})
    want = pack({"method": "QueryForeignColumns", "params": {"name": "src", "columns": [], "predicates": [
        {"column": "price", "comparison": "Le", "value": {"a": None, "b": 1.5}}]}})
    assert got == want


@pytest.mark.parametrize(
    "method, params, message",
    [
        ("RegisterForeignSource", ["n", {"Named": {"name": "x"}}],
         "invalid type: sequence, expected struct variant Method::RegisterForeignSource"),
        ("RegisterForeignSource", {"name": "n"}, "missing field `source`"),
        ("RegisterForeignSource", {"name": "n", "source": {"Oracle": {}}},
         "unknown variant `Oracle`, expected one of `RemoteEngine`, `HttpJson`, `Sql`, `Named`, `Trino`, `Cypher`, "
         "`SparkBatch`, `Api`, `Mcp`, `A2a`, `GraphQl`, `BrainGuarded`"),
        ("RegisterForeignSource", {"name": "n", "source": "Named"}, "invalid type: unit variant, expected struct variant"),
        ("QueryForeignColumns", {"name": "n", "x": 1}, "unknown field `x`, expected one of `name`, `columns`, `predicates`"),
        ("QueryForeignColumns", {"name": "n", "predicates": [["c", "Gt"]]},
         "invalid length 2, expected struct ForeignColumnPredicate with 3 elements"),
        ("QueryForeignColumns", {"name": "n", "predicates": [["c", {"Le": 1}, 0]]}, "invalid type: integer `1`, expected unit"),
    ],
)
def test_foreign_source_refusals(method, params, message):
    assert decode_error(batch_frame(pack(params), fixstr(method))) == message


# --- properties ------------------------------------------------------------------------------

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])

ids = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=12)
finite = st.floats(allow_nan=False, allow_infinity=False)
cells = st.one_of(
    st.just(cell("null")),
    st.integers(-(2**63), 2**63 - 1).map(lambda n: cell("int", n)),
    finite.map(lambda x: cell("finite_float", x)),
    st.text(max_size=20).map(lambda s: cell("text", s)),
    st.booleans().map(lambda b: cell("bool", b)),
    st.integers(-(2**63), 2**63 - 1).map(lambda n: cell("timestamp", n)),
    st.binary(max_size=20).map(lambda b: cell("bytes", b)),
    st.lists(st.floats(width=32, allow_nan=False, allow_infinity=False), min_size=1, max_size=5).map(
        lambda v: cell("finite_vector", v)),
)


@st.composite
def batches(draw) -> dict:
    columns = draw(st.lists(ids, min_size=1, max_size=4, unique=True))
    rows = draw(st.lists(st.lists(cells, min_size=len(columns), max_size=len(columns)), min_size=1, max_size=4))
    return replaced(reference(), columns=columns, rows=rows, expected_schema_version=draw(st.integers(0, 2**64 - 1)))


def respelled(batch: dict, form: str) -> bytes:
    if form == "reversed":
        return pack(dict(reversed(list(batch.items()))))
    if form == "index":
        return pack({i: v for i, v in enumerate(batch.values())})
    return pack(list(batch.values()))


@SETTINGS
@given(batches(), st.sampled_from(["reversed", "index", "array"]))
def test_equal_batches_give_equal_bodies_and_the_body_is_a_fixed_point(batch, form):
    first = body(batch)
    assert body(respelled(batch, form)) == first
    assert first.startswith(BODY_PREFIX)
    canonical = first[len(BODY_PREFIX):]
    assert body(canonical) == first
    # Floats of vectors are written as float 32, everything else as read.
    decoded = msgpack.unpackb(canonical, raw=False)
    assert decoded["columns"] == batch["columns"]
    assert len(decoded["rows"]) == len(batch["rows"])


@SETTINGS
@given(st.binary(max_size=64))
def test_arbitrary_params_give_bytes_or_value_error(data):
    try:
        result = _canonical_request_body(batch_frame(params_of(data)))
    except ValueError as exc:
        assert str(exc).startswith(PREFIX)
    else:
        assert isinstance(result, bytes)


def test_a_float_cell_is_written_as_float_64():
    batch = replaced(reference(), rows=[[cell("finite_float", 3), cell("finite_float", 0.5)]])
    assert pack(cell("finite_float", 0.5)) in body(batch)
    assert b"\xa5value" + f64(3.0) in body(batch)
