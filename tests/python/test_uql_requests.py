"""Canonical bodies of `Uql` requests, read from hand-spelled frames.

`Uql` carries a query text and a map of named parameter values. Its params are read from a map
only (keys by name as str or bin, or by field index), `text` is required and `params` reads as
the empty map when left out. The body is {"method": "Uql", "params": {"text": ..., "params":
{...}}} with the parameter names in ascending byte order, every `Num` as a float 64 and every
`Vector` element as a float 32. The transactional `TxnUql` reads and writes the same map.
"""

from __future__ import annotations

import math
import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    as_frame, FALSE, METHOD_INDEX, NIL, TRUE, array, bin8, decode_error, f32, f64, fixarray, fixint,
    fixmap, fixstr, mapping, request, str8, text, u8, u16, u32, u64, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

VARIANTS = "one of `Str`, `Num`, `Bool`, `Vector`, `List`"


def frame(params: bytes, method: bytes = fixstr("Uql")) -> bytes:
    return request(method, ("params", params))


def body(params: bytes) -> bytes:
    return _canonical_request_body(frame(params))


def error(params: bytes) -> str:
    return decode_error(frame(params))


def uql_body(query: str, written_map: bytes) -> bytes:
    return (fixmap(2) + fixstr("method") + fixstr("Uql") + fixstr("params")
            + fixmap(2) + fixstr("text") + text(query) + fixstr("params") + written_map)


def one(name: str | bytes, payload: bytes) -> bytes:
    """A value as a one-entry map from the variant (name or encoded key) to its payload."""
    return mapping((fixstr(name) if isinstance(name, str) else name, payload))


def with_map(param_map: bytes) -> bytes:
    return params(("text", fixstr("q")), ("params", param_map))


def test_uql_is_operation_304():
    assert METHOD_INDEX["Uql"] == 304
    by_index = request(mapping((u64(304), NIL)), ("params", params(("text", fixstr("q")))))
    assert _canonical_request_body(by_index) == uql_body("q", fixmap(0))


# --- the params record -----------------------------------------------------------------------

@pytest.mark.parametrize(("given", "expected"), [
    # Only the text: the parameter map is written, empty.
    (params(("text", fixstr("MATCH (n) RETURN n"))), uql_body("MATCH (n) RETURN n", fixmap(0))),
    (params(("text", fixstr(""))), uql_body("", fixmap(0))),
    (params(("params", fixmap(0)), ("text", bin8("q"))), uql_body("q", fixmap(0))),
    (params((fixint(0), str8("q")), (u8(1), fixmap(0))), uql_body("q", fixmap(0))),
    (params((u64(1), fixmap(0)), (bin8("text"), fixstr("q"))), uql_body("q", fixmap(0))),
    (params(("text", text("\u00e9" * 40))), uql_body("\u00e9" * 40, fixmap(0))),
], ids=["text-only", "empty-text", "bin-text", "index-keys", "u64-and-bin-keys", "long-text"])
def test_documented_bodies(given, expected):
    assert body(given) == expected


def test_text_only_ends_with_the_empty_map():
    assert body(params(("text", fixstr("q")))).endswith(b"\xa6params\x82\xa4text\xa1q\xa6params\x80")


@pytest.mark.parametrize(("given", "message"), [
    (params(("params", fixmap(0))), "missing field `text`"),
    (params(("text", fixstr("a")), ("text", fixstr("b"))), "duplicate field `text`"),
    (params(("text", fixstr("a")), (fixint(0), fixstr("b"))), "duplicate field `text`"),
    (params(("params", fixmap(0)), ("params", fixmap(0)), ("text", fixstr("q"))),
     "duplicate field `params`"),
    # The repeated key is refused before its value is read.
    (params(("text", fixstr("a")), ("text", NIL)), "duplicate field `text`"),
    (params(("query", fixstr("q"))), "unknown field `query`, expected `text` or `params`"),
    (params((bin8(b"t\xffx"), fixstr("q"))), "unknown field `t\ufffdx`, expected `text` or `params`"),
    (params(("Text", fixstr("q"))), "unknown field `Text`, expected `text` or `params`"),
    (params((fixint(2), fixstr("q"))), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (params((u16(0), fixstr("q"))), "invalid type: integer `0`, expected field identifier"),
    (params((u32(1), fixmap(0))), "invalid type: integer `1`, expected field identifier"),
    (params((NIL, fixstr("q"))), "invalid type: unit value, expected field identifier"),
    (params(("text", bin8(b"\xff"))), "invalid value: byte array, expected a string"),
    (params(("text", fixint(1))), "invalid type: integer `1`, expected a string"),
    (params(("text", NIL)), "invalid type: unit value, expected a string"),
    (params(("text", fixstr("q")), ("params", NIL)), "invalid type: unit value, expected a map"),
    (params(("text", fixstr("q")), ("params", fixarray(0))), "invalid type: sequence, expected a map"),
    (array(fixstr("q"), fixmap(0)), "invalid type: sequence, expected struct variant Method::Uql"),
])
def test_params_refusals(given, message):
    assert error(given) == message


# --- the family rules ------------------------------------------------------------------------

TEXT = "text"
UQL_PARAMS = "uql params"

OPERATIONS = (Operation("Uql", 304, (req("text", TEXT), opt("params", UQL_PARAMS))),)

# One input and its canonical form per field kind.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    UQL_PARAMS: lambda field: (params(("k", one(fixint(1), fixint(1)))),
                               fixmap(1) + fixstr("k") + one("Num", f64(1.0))),
}
FAMILY = Family(SAMPLE, default={UQL_PARAMS: fixmap(0)}, texts=frozenset({TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- the parameter map -----------------------------------------------------------------------

NUM_3 = one("Num", f64(3.0))


@pytest.mark.parametrize(("entries", "written"), [
    ([("k", one("Num", fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one(fixint(1), fixint(3)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one(u64(1), f32(3.0)))], fixmap(1) + fixstr("k") + NUM_3),
    ([("k", one("Num", f64(math.nan)))], fixmap(1) + fixstr("k") + one("Num", f64(math.nan))),
    ([("k", one("Str", bin8("x")))], fixmap(1) + fixstr("k") + one("Str", fixstr("x"))),
    ([("k", one(bin8("Bool"), FALSE))], fixmap(1) + fixstr("k") + one("Bool", FALSE)),
    ([("k", one("Vector", array(fixint(1), f64(0.1), f64(1e300))))],
     fixmap(1) + fixstr("k") + one("Vector", array(f32(1.0), f32(0.1), f32(math.inf)))),
    ([("k", one("List", array(one("Bool", TRUE), one("Num", fixint(2)), one("Str", fixstr("s")))))],
     fixmap(1) + fixstr("k")
     + one("List", array(one("Bool", TRUE), one("Num", f64(2.0)), one("Str", fixstr("s"))))),
    # Names in ascending byte order; the last occurrence of a name wins.
    ([("b", one("Bool", TRUE)), ("a", one("Bool", TRUE)), ("ab", one("Bool", TRUE))],
     fixmap(3) + fixstr("a") + one("Bool", TRUE) + fixstr("ab") + one("Bool", TRUE)
     + fixstr("b") + one("Bool", TRUE)),
    ([("k", one("Num", fixint(1))), ("k", one("Str", fixstr("x")))],
     fixmap(1) + fixstr("k") + one("Str", fixstr("x"))),
    ([("", one("Bool", FALSE)), (bin8("\u00e9"), one("Bool", TRUE))],
     fixmap(2) + fixstr("") + one("Bool", FALSE) + text("\u00e9") + one("Bool", TRUE)),
], ids=["num-int", "num-by-index", "num-f32-by-u64-index", "num-nan", "str-bin", "bool-bin-name",
        "vector", "list", "ordered", "later-wins", "name-forms"])
def test_parameter_values(entries, written):
    assert body(with_map(params(*entries))) == uql_body("q", written)


@pytest.mark.parametrize(("value", "message"), [
    (fixstr("Num"), "invalid type: unit variant, expected newtype variant"),
    (fixstr("Nope"), f"unknown variant `Nope`, expected {VARIANTS}"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (one(fixstr("1"), fixint(1)), f"unknown variant `1`, expected {VARIANTS}"),
    (one(fixint(5), fixint(1)), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (one(u16(1), fixint(1)), "invalid type: integer `1`, expected variant identifier"),
    (one("Bool", fixint(1)), "invalid type: integer `1`, expected a boolean"),
    (one("Num", TRUE), "invalid type: boolean `true`, expected f64"),
    (one("Vector", array(fixstr("x"))), 'invalid type: string "x", expected f32'),
    (one("List", array(one("Vector", fixarray(0)))),
     "unknown variant `Vector`, expected one of `Str`, `Num`, `Bool`"),
    (one("List", array(one(fixint(3), fixint(1)))),
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
])
def test_parameter_value_refusals(value, message):
    assert error(with_map(params(("k", value)))) == message


def test_the_transactional_query_shares_the_map():
    given = params(("b", one("Num", fixint(1))), ("a", one(fixint(3), array(fixint(2)))),
                   ("a", one("List", array(one("Str", bin8("x"))))))
    written = body(with_map(given))
    txn = _canonical_request_body(request(fixstr("TxnUql"), ("params", params(
        ("txn_id", fixstr("t")), ("text", fixstr("q")), ("params", given)))))
    uql_map = written[len(uql_body("q", b"")):]
    assert txn.endswith(b"\xa6params" + uql_map)
    bad = params(("k", fixstr("Vector")))
    assert error(with_map(bad)) == decode_error(request(fixstr("TxnUql"), ("params", params(
        ("txn_id", fixstr("t")), ("text", fixstr("q")), ("params", bad)))))


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=40)
literal = st.one_of(st.builds(lambda s: {"Str": s}, texts),
                    st.builds(lambda x: {"Num": x}, st.floats(allow_nan=False) | st.integers(-2**63, 2**64 - 1)),
                    st.builds(lambda b: {"Bool": b}, st.booleans()))
uql_value = st.one_of(literal,
                      st.builds(lambda v: {"Vector": v},
                                st.lists(st.floats(width=32, allow_nan=False), max_size=6)),
                      st.builds(lambda v: {"List": v}, st.lists(literal, max_size=4)))


@settings(max_examples=300, deadline=None)
@given(query=texts, values=st.none() | st.dictionaries(texts, uql_value, max_size=6))
def test_canonical_body_reads_back_to_itself(query, values):
    sent = {"text": query} if values is None else {"text": query, "params": values}
    out = _canonical_request_body(frame(msgpack.packb(sent, use_bin_type=True)))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == "Uql"
    assert list(decoded["params"]) == ["text", "params"]
    assert decoded["params"]["text"] == query
    got = decoded["params"]["params"]
    assert list(got) == sorted(values or {}, key=lambda name: name.encode())
    for name, value in (values or {}).items():
        (kind, payload), = value.items()
        if kind == "Vector":
            assert got[name] == {kind: [struct.unpack(">f", struct.pack(">f", x))[0] for x in payload]}
        elif kind == "Num":
            assert got[name] == {kind: float(payload)}
        elif kind == "List":
            assert got[name] == {kind: [{k: float(v) if k == "Num" else v for k, v in item.items()}
                                        for item in payload]}
        else:
            assert got[name] == value
