"""`orvane.numeric._canonical_sql_source_json`: JSON text (`raw_json=True`) or one JSON-compatible
MessagePack value to the canonical SQL-source JSON text, with its gates and messages.

For documents without floats the canonical text equals Python's
`json.dumps(sort_keys=True, separators=(",", ":"), ensure_ascii=False)`, which gives an
independent reference; floats are checked by reading the text back.
"""

from __future__ import annotations

import json
import math

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_sql_source_json

MIB = 1_048_576
INVALID_TEXT = "SQL source JSON content is invalid or has duplicate keys"
INVALID_MSGPACK = "SQL source JSON MessagePack input is invalid"


def canonical(data: bytes, raw_json: bool = True) -> bytes:
    return _canonical_sql_source_json(data, raw_json=raw_json)


def refused(data: bytes, raw_json: bool = True) -> str:
    with pytest.raises(ValueError) as info:
        _canonical_sql_source_json(data, raw_json=raw_json)
    assert len(info.value.args) == 1
    return info.value.args[0]


@pytest.mark.parametrize(
    "text, want",
    [
        (b'{"b": 1, "a": [true, null]}\n', b'{"a":[true,null],"b":1}'),
        (b"1.0", b"1.0"),
        (b"1", b"1"),
        (b"1e2", b"100.0"),
        (b"-0", b"-0.0"),
        (b"1e-400", b"0.0"),
        (b'"tab\\t\\u00e9"', '"tab\\té"'.encode()),
        (b'"\\u0001"', b'"\\u0001"'),
        (b"18446744073709551616", b"1.8446744073709552e19"),
        (b"[" * 64 + b"1" + b"]" * 64, b"[" * 64 + b"1" + b"]" * 64),
    ],
)
def test_text_examples(text, want):
    assert canonical(text) == want


@pytest.mark.parametrize(
    "text, message",
    [
        (b"", INVALID_TEXT),
        (b'{"a":1,"a":2}', INVALID_TEXT),
        (b"{} {}", INVALID_TEXT),
        (b"{}x", INVALID_TEXT),
        (b"1e400", INVALID_TEXT),
        (b"[" * 65 + b"1" + b"]" * 65, "SQL source JSON nesting limit exceeded"),
        (b"[" * 128 + b"1" + b"]" * 128, INVALID_TEXT),
        (b"[" + b"1e2," * 200_000 + b"0]", "SQL source JSON byte limit exceeded"),
    ],
)
def test_text_refusals(text, message):
    assert refused(text) == message


def test_the_raw_text_gate_is_one_mebibyte_and_the_value_road_has_none():
    doc = b'"' + b"a" * (MIB - 2) + b'"'
    assert canonical(doc) == doc
    padded = doc + b" "
    assert refused(padded) == "record exceeds the 1 MiB contract limit"
    # The same document as MessagePack passes, bounded only by its canonical text.
    assert canonical(msgpack.packb("a" * (MIB - 2)), raw_json=False) == doc
    assert refused(msgpack.packb("a" * (MIB - 1)), raw_json=False) == "SQL source JSON byte limit exceeded"
    assert refused(b" " * (16_777_216 + 1)) == "SQL source input exceeds the byte limit"


def test_the_byte_limit_is_decided_after_every_content_rule():
    # Whether the canonical text passes 1 MiB is known only once the whole
    # document has been read: a fault anywhere in it (here a key repeated at the
    # very end) is refused as such, however long the text would be.
    entries = [(f"k{i:06d}", "x" * 100) for i in range(12_000)]
    body = b"".join(msgpack.packb(k) + msgpack.packb(v) for k, v in entries)
    too_long = b"\xde" + len(entries).to_bytes(2, "big") + body
    repeated = b"\xde" + (len(entries) + 1).to_bytes(2, "big") + body + msgpack.packb("k000000") + b"\x00"
    assert refused(too_long, raw_json=False) == "SQL source JSON byte limit exceeded"
    assert refused(repeated, raw_json=False) == INVALID_MSGPACK
    grows = b'{"a":[' + b"1e2," * 200_000 + b'0]}'  # 1e2 is written 100.0
    assert len(grows) < MIB
    assert refused(grows) == "SQL source JSON byte limit exceeded"
    assert refused(grows[:-1] + b',"a":1}') == INVALID_TEXT


def test_messagepack_examples():
    assert canonical(msgpack.packb({"b": 0.5, "a": 1}), raw_json=False) == b'{"a":1,"b":0.5}'
    assert canonical(b'{"b": 0.5, "a": 1}') == b'{"a":1,"b":0.5}'
    assert canonical(msgpack.packb(-0.0), raw_json=False) == b"-0.0"
    for bad in (b"", msgpack.packb(math.nan), b"\x82\xa1a\x01\xa1a\x02", b"\xc4\x01x", b"\x01\x02", b"\x91" * 65 + b"\x01"):
        assert refused(bad, raw_json=False) == INVALID_MSGPACK
    assert canonical(b"\x91" * 64 + b"\x01", raw_json=False) == b"[" * 64 + b"1" + b"]" * 64


def test_arguments():
    assert _canonical_sql_source_json(b"1") == b"49"  # without raw_json the byte 0x31 is the integer 49
    assert _canonical_sql_source_json(input=b"[]", raw_json=True) == b"[]"
    with pytest.raises(TypeError) as info:
        _canonical_sql_source_json(b"1", raw_json=1)
    assert str(info.value) == "'int' object is not an instance of 'bool'"
    assert info.value.__notes__ == ["while processing 'raw_json'"]
    with pytest.raises(TypeError) as info:
        _canonical_sql_source_json(b"1", raw_json=None)
    assert str(info.value) == "'None' is not an instance of 'bool'"
    with pytest.raises(TypeError, match=r"^_canonical_sql_source_json\(\) takes 1 positional arguments but 2 were given$"):
        _canonical_sql_source_json(b"1", True)
    # The input's type is tested before raw_json is read.
    with pytest.raises(TypeError) as info:
        _canonical_sql_source_json(bytearray(b"1"), raw_json="yes")
    assert info.value.__notes__ == ["while processing 'input'"]


def test_a_numpy_boolean_is_a_boolean():
    numpy = pytest.importorskip("numpy")
    assert _canonical_sql_source_json(b"[1]", raw_json=numpy.bool_(True)) == b"[1]"


# --- properties ------------------------------------------------------------------------------

SETTINGS = settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])

keys = st.text(max_size=8)
no_floats = st.recursive(
    st.none() | st.booleans() | st.integers(-(2**63), 2**64 - 1) | st.text(max_size=12),
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(keys, inner, max_size=4),
    max_leaves=20,
)
with_floats = st.recursive(
    st.none() | st.booleans() | st.integers(-(2**63), 2**64 - 1) | st.text(max_size=12)
    | st.floats(allow_nan=False, allow_infinity=False),
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(keys, inner, max_size=4),
    max_leaves=20,
)


def reference(value) -> bytes:
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()


@st.composite
def spelled(draw, value) -> str:
    """`value` as JSON text with random white space and member order."""
    ws = st.sampled_from(["", " ", "\n", "\t", "\r\n  "])
    if isinstance(value, dict):
        items = draw(st.permutations(list(value.items())))
        inner = ",".join(draw(ws) + json.dumps(k) + draw(ws) + ":" + draw(spelled(v)) for k, v in items)
        return "{" + inner + draw(ws) + "}"
    if isinstance(value, list):
        return "[" + ",".join(draw(ws) + draw(spelled(v)) + draw(ws) for v in value) + "]"
    return json.dumps(value)


@SETTINGS
@given(st.data())
def test_equal_documents_give_the_reference_text(data):
    value = data.draw(no_floats)
    text = data.draw(spelled(value)).encode()
    assert canonical(text) == reference(value)
    assert canonical(msgpack.packb(value), raw_json=False) == reference(value)


@SETTINGS
@given(with_floats)
def test_canonical_text_is_a_fixed_point_that_reads_back_to_the_document(value):
    text = canonical(json.dumps(value).encode())
    assert canonical(text) == text
    assert canonical(msgpack.packb(value), raw_json=False) == text
    assert json.loads(text) == value


def significant_digits(text: str) -> str:
    mantissa = text.lower().split("e")[0].lstrip("-").replace(".", "")
    return mantissa.strip("0") or "0"


@SETTINGS
@given(st.floats(allow_nan=False, allow_infinity=False))
def test_floats_are_shortest_and_show_a_fraction_or_an_exponent(x):
    text = canonical(msgpack.packb(x), raw_json=False).decode()
    assert float(text) == x and math.copysign(1, float(text)) == math.copysign(1, x)
    assert "." in text or "e" in text
    # Python's repr is the shortest round-trip form too: the same significant digits.
    assert significant_digits(text) == significant_digits(repr(x))
