"""`orvane.numeric._prepare_sql_source_batch`: the module's SQL-source constants and the batch
entry, its argument rules, its size gate, its one refusal text, and its 5-tuple (the canonical
batch, its three framed digests and the request body), checked against msgpack-python, hashlib
and `_canonical_request_body`.
"""

from __future__ import annotations

import math
import threading

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import orvane.numeric as numeric
from orvane.numeric import _canonical_request_body, _prepare_sql_source_batch
from sql_source_batches import (
    BODY_PREFIX, INVALID, REFERENCE_DIGESTS, batch_frame, cell, descriptor, expected_digests,
    mapping_descriptor, pack, params_of, reference, replaced, sequence,
)

LIMIT = 16_777_216
REFERENCE = pack(reference())


def invalid(data: bytes) -> str:
    with pytest.raises(ValueError) as info:
        _prepare_sql_source_batch(data)
    assert len(info.value.args) == 1
    return info.value.args[0]


# --- the module ------------------------------------------------------------------------------

def test_the_module_publishes_the_codec_constants_and_entries_in_order():
    assert numeric.__all__[:4] == [
        "__sql_source_codec__", "__sql_source_limits__", "_prepare_sql_source_batch", "_canonical_sql_source_json",
    ]
    assert numeric.__sql_source_codec__ == "ov/sql-source/v1"
    assert numeric.__sql_source_limits__ == (16777216, 1000000, 64)
    assert _prepare_sql_source_batch.__text_signature__ == "(input)"
    assert numeric._canonical_sql_source_json.__text_signature__ == "(input, *, raw_json=False)"
    assert _prepare_sql_source_batch.__module__ == "numeric"


# --- the result ------------------------------------------------------------------------------

def test_the_reference_batch_comes_back_with_its_digests_and_request_body():
    result = _prepare_sql_source_batch(REFERENCE)
    assert isinstance(result, tuple) and len(result) == 5
    assert [type(x) for x in result] == [bytes, str, str, str, bytes]
    assert result[0] == REFERENCE
    assert result[1:4] == REFERENCE_DIGESTS
    assert result[1:4] == expected_digests(reference(), REFERENCE)
    assert result[4] == BODY_PREFIX + REFERENCE
    assert result[4] == pack({"method": "SqlSourceBatch", "params": {"batch": reference()}})
    assert result[4] == _canonical_request_body(batch_frame(params_of(REFERENCE)))
    assert _prepare_sql_source_batch(result[0]) == result


@pytest.mark.parametrize(
    "spelling",
    [
        pytest.param(lambda b: pack(list(b.values())), id="array-form"),
        pytest.param(lambda b: pack({i: v for i, v in enumerate(b.values())}), id="index-keys"),
        pytest.param(lambda b: pack(replaced(b, source_descriptor=descriptor(b'{\n "region": "eu"\n}'))), id="json-spelling"),
        pytest.param(lambda b: pack({k: v for k, v in b.items() if k != "expected_previous"} | {"expected_previous": sequence(4)}),
                     id="key-order"),
    ],
)
def test_other_spellings_come_back_in_the_canonical_named_form(spelling):
    data = spelling(reference())
    assert data != REFERENCE
    assert _prepare_sql_source_batch(data) == _prepare_sql_source_batch(REFERENCE)


def test_byte_stream_forms_that_the_request_road_refuses():
    # Keys as uint 16, a position and a cell given as bins: read by the byte-stream rules.
    wide_keys = b"\x8b" + b"".join(b"\xcd\x00" + bytes([i]) + pack(v) for i, v in enumerate(reference().values()))
    assert _prepare_sql_source_batch(wide_keys)[0] == REFERENCE
    as_bins = pack(replaced(reference(), position=b"\x00\x05", rows=[[b"\x01\x01", cell("text", "a")], [cell("int", 2), cell("null")]]))
    assert _prepare_sql_source_batch(as_bins)[0] == REFERENCE
    vector_bin = pack(replaced(reference(), rows=[[cell("finite_vector", b"\x01\x02"), cell("null")]] * 2))
    result = _prepare_sql_source_batch(vector_bin)
    assert msgpack.unpackb(result[0])["rows"][0][0] == {"kind": "finite_vector", "value": [1.0, 2.0]}


def test_digests_cover_what_they_name():
    base = _prepare_sql_source_batch(REFERENCE)
    other_rows = _prepare_sql_source_batch(pack(replaced(reference(), rows=[[cell("int", 9), cell("text", "z")]])))
    assert other_rows[1:3] == base[1:3] and other_rows[3] != base[3]
    other_metadata = _prepare_sql_source_batch(pack(replaced(reference(), source_descriptor=descriptor(b'{"region":"us"}'))))
    assert other_metadata[1] != base[1] and other_metadata[2] == base[2]
    other_mapping = _prepare_sql_source_batch(pack(replaced(reference(), mapping_descriptor=mapping_descriptor(b"m2"))))
    assert other_mapping[1] == base[1] and other_mapping[2] != base[2]


# --- refusals --------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "data",
    [
        pytest.param(b"", id="empty"),
        pytest.param(REFERENCE + b"\xc0", id="a-byte-after"),
        pytest.param(REFERENCE[:-1], id="truncated"),
        pytest.param(b"\xc1", id="reserved-marker"),
        pytest.param(pack(replaced(reference(), rows=[[]])), id="row-width"),
        pytest.param(pack(replaced(reference(), columns=["a", "a"])), id="repeated-column"),
        pytest.param(pack(replaced(reference(), partition="p" * 1025)), id="partition"),
        pytest.param(pack(replaced(reference(), rows=[[cell("finite_float", math.nan), cell("null")]])), id="nan"),
        pytest.param(pack({**reference(), "extra": 1}), id="unknown-field"),
        pytest.param(pack(None), id="nil"),
        pytest.param(b"\x91" * 65 + b"\xc0", id="65-levels"),
        pytest.param(b"\xdd\xff\xff\xff\xff", id="huge-count"),
        pytest.param(b"\xdb\xff\xff\xff\xff", id="huge-string"),
    ],
)
def test_every_refusal_has_one_text(data):
    assert invalid(data) == INVALID


def test_the_size_gate_is_inclusive():
    assert invalid(b"\xc1" * LIMIT) == INVALID
    assert invalid(b"\x00" * (LIMIT + 1)) == "SQL source input exceeds the byte limit"


def test_sixteen_mebibytes_of_small_items_are_refused():
    data = b"\xdd" + (LIMIT - 5).to_bytes(4, "big") + b"\x00" * (LIMIT - 5)
    assert len(data) == LIMIT
    assert invalid(data) == INVALID


# --- arguments -------------------------------------------------------------------------------

class Bytes(bytes):
    pass


def test_arguments():
    assert _prepare_sql_source_batch(input=REFERENCE)[0] == REFERENCE
    assert _prepare_sql_source_batch(Bytes(REFERENCE))[0] == REFERENCE
    for wrong in (bytearray(REFERENCE), memoryview(REFERENCE), REFERENCE.decode("latin-1"), None, 1):
        with pytest.raises(TypeError) as info:
            _prepare_sql_source_batch(wrong)
        assert info.value.__notes__ == ["while processing 'input'"]
    with pytest.raises(TypeError, match=r"^_prepare_sql_source_batch\(\) missing 1 required positional argument: 'input'$"):
        _prepare_sql_source_batch()
    with pytest.raises(TypeError, match=r"takes 1 positional arguments but 2 were given"):
        _prepare_sql_source_batch(REFERENCE, REFERENCE)
    with pytest.raises(TypeError, match=r"got an unexpected keyword argument 'data'"):
        _prepare_sql_source_batch(data=REFERENCE)


def test_concurrent_calls_give_the_same_results():
    inputs = [pack(replaced(reference(), expected_schema_version=k)) for k in range(8)]
    want = [_prepare_sql_source_batch(x) for x in inputs]
    got: dict[int, list] = {}

    def work(k: int) -> None:
        got[k] = [_prepare_sql_source_batch(x) for x in inputs for _ in range(20)][::20]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(got[k] == want for k in range(6))


# --- properties ------------------------------------------------------------------------------

SETTINGS = settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])

texts = st.text(max_size=16)
cells = st.one_of(
    st.just(cell("null")),
    st.integers(-(2**63), 2**63 - 1).map(lambda n: cell("int", n)),
    st.floats(allow_nan=False, allow_infinity=False).map(lambda x: cell("finite_float", x)),
    texts.map(lambda s: cell("text", s)),
    st.booleans().map(lambda b: cell("bool", b)),
    st.binary(max_size=16).map(lambda b: cell("bytes", b)),
)


@st.composite
def batches(draw) -> dict:
    width = draw(st.integers(1, 4))
    columns = [f"c{k}" for k in range(width)]
    rows = draw(st.lists(st.lists(cells, min_size=width, max_size=width), min_size=1, max_size=5))
    return replaced(reference(), columns=columns, rows=rows, partition=draw(st.text(max_size=10)))


@SETTINGS
@given(batches())
def test_prepared_output_is_a_fixed_point_and_matches_the_request_road(batch):
    first = _prepare_sql_source_batch(pack(batch))
    assert _prepare_sql_source_batch(first[0]) == first
    assert first[4] == BODY_PREFIX + first[0]
    assert first[4] == _canonical_request_body(batch_frame(params_of(first[0])))
    assert first[1:4] == expected_digests(batch, first[0])
    assert _prepare_sql_source_batch(pack(list(batch.values()))) == first


@SETTINGS
@given(st.binary(max_size=200))
def test_arbitrary_bytes_give_a_result_or_the_one_text(data):
    try:
        result = _prepare_sql_source_batch(data)
    except ValueError as exc:
        assert exc.args == (INVALID,)
    else:
        assert len(result) == 5
