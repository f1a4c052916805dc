"""Canonical bodies of the complex-event subscription operations, and complex-event patterns and
record windows as the requests that carry them write them back.

`CepSubscribe`, `CepPoll` and `CepUnsubscribe` read their params map by the family rule (map
only, keys by name as str or bin or by field index, unknown keys refused); the pattern bytes of a
subscription are opaque and written as bin, the buffer size and the poll timeout default to 0 and
are always written. A pattern carried by the `Cep` plan operator is read through its records,
which also accept the sequence form and pass over keys that name no field; `Within` nests without
a limit of its own until the frame's depth budget ends it.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, opt, req
from request_frames import (
    NIL, PREFIX, array, as_frame, bin8, bin16, f64, fixarray, fixint, fixmap, fixstr, mapping,
    negfixint, request, run_on_small_stack, text, u8, u16, u32, u64, canonical_params as canonical,
    params_body as body, params_error as error, params_frame, params_map as params,
)

# --- the operations --------------------------------------------------------------------------

BYTES = "bytes"
U32 = "u32"
U64 = "u64"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("CepSubscribe", 399, (req("pattern_msgpack", BYTES), opt("buffer", U32))),
    ("CepPoll", 400, (req("sub_id", U64), opt("timeout_ms", U64))),
    ("CepUnsubscribe", 401, (req("sub_id", U64),)),
))

# One input and its canonical form per field kind; values differ by field so that a value
# written under the wrong field shows.
SAMPLE = {
    BYTES: lambda field: (array(fixint(1), u8(200)), bin8(b"\x01\xc8")),
    U32: lambda field: (u64(300), u16(300)),
    U64: lambda field: (u32(7) if field == "sub_id" else u64(70000), fixint(7) if field == "sub_id" else u32(70000)),
}

FAMILY = Family(SAMPLE, default={U32: fixint(0), U64: fixint(0)})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

@pytest.mark.parametrize(("name", "given", "expected"), [
    pytest.param("CepSubscribe", params(("buffer", fixint(16)), ("pattern_msgpack", fixstr("abc"))),
                 "82 a6 6d 65 74 68 6f 64 ac 43 65 70 53 75 62 73 63 72 69 62 65 a6 70 61 72 61 6d 73"
                 " 82 af 70 61 74 74 65 72 6e 5f 6d 73 67 70 61 63 6b c4 03 61 62 63 a6 62 75 66 66 65"
                 " 72 10", id="CepSubscribe"),
    pytest.param("CepPoll", params(("sub_id", fixint(7))),
                 "82 a6 6d 65 74 68 6f 64 a7 43 65 70 50 6f 6c 6c a6 70 61 72 61 6d 73 82 a6 73 75 62"
                 " 5f 69 64 07 aa 74 69 6d 65 6f 75 74 5f 6d 73 00", id="CepPoll"),
    pytest.param("CepUnsubscribe", mapping((fixint(0), u64(7))),
                 "82 a6 6d 65 74 68 6f 64 ae 43 65 70 55 6e 73 75 62 73 63 72 69 62 65 a6 70 61 72 61"
                 " 6d 73 81 a6 73 75 62 5f 69 64 07", id="CepUnsubscribe"),
])
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out.hex(" ") == expected
    # The operation may also be named by its index in the operation table.
    assert _canonical_request_body(params_frame(name, given, by_index=True)) == out


# --- subscriptions ---------------------------------------------------------------------------

def subscribe(pattern: bytes, buffer: bytes = fixint(0)) -> bytes:
    return canonical("CepSubscribe", ("pattern_msgpack", pattern), ("buffer", buffer))


BIG = bytes(range(256)) * 100  # 25600 bytes


@pytest.mark.parametrize(("given", "expected"), [
    (params(("pattern_msgpack", bin8(b""))), subscribe(bin8(b""))),
    (params(("pattern_msgpack", fixstr(""))), subscribe(bin8(b""))),
    (params(("pattern_msgpack", fixarray(0)), ("buffer", fixint(0))), subscribe(bin8(b""))),
    (params(("pattern_msgpack", array(fixint(0x61), u16(0x62), u64(0x63)))), subscribe(bin8(b"abc"))),
    # The payload is never decoded: bytes that are not MessagePack pass unchanged.
    (params(("pattern_msgpack", bin8(b"\xc1\xc1\xff"))), subscribe(bin8(b"\xc1\xc1\xff"))),
    (params(("pattern_msgpack", bin8(b"\x81\xa3x"))), subscribe(bin8(b"\x81\xa3x"))),
    (params(("pattern_msgpack", bin16(BIG)), ("buffer", u8(1))),
     subscribe(b"\xc5\x64\x00" + BIG, fixint(1))),
    (params(("pattern_msgpack", bin8(b"p")), ("buffer", u32(4294967295))), subscribe(bin8(b"p"), u32(4294967295))),
    (params(("buffer", u64(4294967296)), ("pattern_msgpack", bin8(b"p"))),
     "invalid value: integer `4294967296`, expected u32"),
    (params(("pattern_msgpack", bin8(b"p")), ("buffer", negfixint(-1))), "invalid value: integer `-1`, expected u32"),
    (params(("pattern_msgpack", bin8(b"p")), ("buffer", NIL)), "invalid type: unit value, expected u32"),
    (params(("pattern_msgpack", bin8(b"p")), ("buffer", f64(1.0))), "invalid type: floating point `1.0`, expected u32"),
    (params(("pattern_msgpack", array(fixint(1), u16(256)))), "invalid value: integer `256`, expected u8"),
    (params(("pattern_msgpack", NIL)), "invalid type: unit value, expected byte array"),
    (params(("pattern_msgpack", fixmap(0))), "invalid type: map, expected byte array"),
    (params(("buffer", fixint(1))), "missing field `pattern_msgpack`"),
    (fixmap(0), "missing field `pattern_msgpack`"),
], ids=["empty-bin", "empty-str", "empty-array", "integers", "not-msgpack", "truncated-msgpack", "bin16",
        "largest-buffer", "buffer-too-large", "buffer-negative", "buffer-nil", "buffer-float", "element-too-large",
        "pattern-nil", "pattern-map", "pattern-missing", "empty"])
def test_subscribe(given, expected):
    if isinstance(expected, str):
        assert error("CepSubscribe", given) == expected
    else:
        assert body("CepSubscribe", given) == expected


def test_poll_and_unsubscribe():
    largest = u64(2**64 - 1)
    assert body("CepPoll", params(("timeout_ms", largest), ("sub_id", largest))) == \
        canonical("CepPoll", ("sub_id", largest), ("timeout_ms", largest))
    assert body("CepPoll", mapping((fixint(1), u16(1000)), (u8(0), fixint(0)))) == \
        canonical("CepPoll", ("sub_id", fixint(0)), ("timeout_ms", u16(1000)))
    assert error("CepPoll", params(("sub_id", fixint(1)), ("timeout_ms", NIL))) == \
        "invalid type: unit value, expected u64"
    assert error("CepPoll", params(("sub_id", negfixint(-3)))) == "invalid value: integer `-3`, expected u64"
    assert error("CepPoll", params(("sub_id", fixint(1)), (fixint(0), fixint(1)))) == "duplicate field `sub_id`"
    assert error("CepUnsubscribe", params(("sub_id", fixint(1)), ("timeout_ms", fixint(0)))) == \
        "unknown field `timeout_ms`, expected `sub_id`"
    assert error("CepUnsubscribe", mapping((fixint(1), fixint(1)))) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"


# --- patterns carried by the Cep plan operator -----------------------------------------------

NAME = "TxnUnifiedQuery"
HEAD = fixmap(2) + fixstr("method") + text(NAME) + fixstr("params")


def plan_params(ops: bytes) -> bytes:
    return fixmap(2) + fixstr("txn_id") + fixstr("t") + fixstr("plan") + fixmap(1) + fixstr("ops") + ops


def cep_ops(pattern: bytes) -> bytes:
    """The ops of a plan: one Cep operator carrying `pattern`."""
    return fixarray(1) + fixmap(1) + fixstr("Cep") + fixmap(1) + fixstr("pattern") + pattern


def cep_frame(pattern: bytes) -> bytes:
    return request(text(NAME), ("params", plan_params(cep_ops(pattern))))


def cep_body(pattern: bytes) -> bytes:
    return HEAD + plan_params(cep_ops(pattern))


def outcome(frame_bytes: bytes) -> bytes | str:
    try:
        return _canonical_request_body(frame_bytes)
    except ValueError as error_:
        return str(error_)


def tagged(name: str, content: bytes) -> bytes:
    return fixmap(1) + fixstr(name) + content


EMPTY_MATCHER = fixmap(2) + fixstr("key") + NIL + fixstr("preds") + fixarray(0)
SLIDING_5 = tagged("Sliding", fixmap(1) + fixstr("size") + fixint(5))
TWO_MATCHERS = (fixmap(2) + fixstr("pattern") + tagged("Sequence", fixarray(2) + EMPTY_MATCHER * 2)
                + fixstr("window") + SLIDING_5)


@pytest.mark.parametrize(("given", "expected"), [
    # The pattern of a two-matcher sequence in a sliding window of 5.
    (TWO_MATCHERS, TWO_MATCHERS),
    (array(tagged("Sequence", array(fixmap(0), fixarray(0))), tagged("Sliding", array(fixint(5)))), TWO_MATCHERS),
    (mapping((fixstr("window"), mapping((fixint(0), array(u64(5))))), (fixstr("extra"), fixmap(0)),
             (fixint(7), NIL), (bin8("pattern"), tagged("Sequence", array(mapping((fixstr("key"), NIL)), fixarray(0))))),
     TWO_MATCHERS),
    (array(tagged("Sequence", fixarray(0)), tagged("Tumbling", mapping((fixstr("size"), fixint(10)), (fixstr("x"), NIL)))),
     fixmap(2) + fixstr("pattern") + tagged("Sequence", fixarray(0)) + fixstr("window")
     + tagged("Tumbling", fixmap(1) + fixstr("size") + fixint(10))),
    # Gt on "temp" with the value 3 given as an integer is written as a double.
    (array(tagged("Sequence", array(array(NIL, array(tagged("Gt", array(fixstr("temp"), fixint(3))))))), SLIDING_5),
     fixmap(2) + fixstr("pattern") + tagged("Sequence", fixarray(1) + fixmap(2) + fixstr("key") + NIL + fixstr("preds")
                                           + fixarray(1) + tagged("Gt", fixmap(2) + fixstr("field") + fixstr("temp")
                                                                  + fixstr("value") + f64(3.0)))
     + fixstr("window") + SLIDING_5),
    (array(tagged("Sequence", fixarray(0))), "invalid length 1, expected struct CepPatternSpec with 2 elements"),
    (array(tagged("Sequence", fixarray(0)), SLIDING_5, NIL), "invalid length 3, expected 2 elements in sequence"),
    (array(fixstr("Within"), SLIDING_5), "invalid type: unit variant, expected struct variant"),
    (array(fixstr("Sequence"), SLIDING_5), "invalid type: unit variant, expected newtype variant"),
    (array(tagged("Sequence", fixarray(0)), fixmap(0)), "invalid value: map, expected map with a single key"),
    (array(tagged("Sequence", fixarray(0)), mapping((fixint(5), fixmap(0)))),
     "invalid value: integer `5`, expected variant index 0 <= i < 2"),
    (array(tagged("Within", fixmap(0)), SLIDING_5), "missing field `within`"),
    (array(tagged("Sequence", array(mapping((fixstr("preds"), NIL)))), SLIDING_5),
     "invalid type: unit value, expected a sequence"),
], ids=["canonical", "sequences", "stray-keys", "tumbling", "gt-integer", "short", "long", "bare-within",
        "bare-sequence", "empty-window", "window-index-5", "within-empty", "preds-nil"])
def test_patterns_in_a_plan(given, expected):
    if isinstance(expected, str):
        assert outcome(cep_frame(given)) == PREFIX + expected
    else:
        assert outcome(cep_frame(given)) == cep_body(expected)


def test_eq_keeps_json_and_gt_keeps_nan():
    nan = b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x2a"

    def matcher(*preds: bytes) -> bytes:
        return fixmap(2) + fixstr("key") + fixstr("k") + fixstr("preds") + fixarray(len(preds)) + b"".join(preds)

    def pattern(*preds: bytes) -> bytes:
        return array(tagged("Sequence", array(matcher(*preds))), SLIDING_5)

    def written(*preds: bytes) -> bytes:
        return (fixmap(2) + fixstr("pattern") + tagged("Sequence", fixarray(1) + matcher(*preds))
                + fixstr("window") + SLIDING_5)

    eq_in = tagged("Eq", array(fixstr("f"), array(nan, mapping((fixstr("b"), fixint(1)), (fixstr("a"), fixint(2)),
                                                               (bin8("b"), fixint(3))))))
    eq_out = tagged("Eq", fixmap(2) + fixstr("field") + fixstr("f") + fixstr("value")
                    + array(NIL, mapping((fixstr("a"), fixint(2)), (fixstr("b"), fixint(3)))))
    lt = tagged("Lt", fixmap(2) + fixstr("field") + fixstr("f") + fixstr("value") + nan)
    assert outcome(cep_frame(pattern(eq_in, lt))) == cep_body(written(eq_out, lt))
    assert outcome(cep_frame(pattern(tagged("Eq", array(fixstr("f"), bin8(b"x")))))) == \
        PREFIX + "invalid type: byte array, expected any valid JSON value"


# The frame, params, plan, ops, the Cep operator, its body and the pattern take seven
# containers; each Within two (its tag map and its body), the innermost empty Sequence two:
# 507 levels end at depth 1023 and 508 cross the budget.
DEEPEST_WITHIN = 507


def within_chain(levels: int) -> bytes:
    node = tagged("Sequence", fixarray(0))
    for _ in range(levels):
        node = tagged("Within", fixmap(2) + fixstr("within") + fixint(1) + fixstr("pattern") + node)
    return fixmap(2) + fixstr("pattern") + node + fixstr("window") + SLIDING_5


def test_within_nests_until_the_depth_budget():
    results: list[bytes | str] = []

    def run():
        for levels in (3, DEEPEST_WITHIN, DEEPEST_WITHIN + 1):
            results.append(outcome(cep_frame(within_chain(levels))))

    run_on_small_stack(run)
    three, deepest, past = results
    assert three == cep_body(within_chain(3))
    assert deepest == cep_body(within_chain(DEEPEST_WITHIN))
    assert past == PREFIX + "depth limit exceeded"


# --- canonical output is a fixed point -------------------------------------------------------

U32S = st.integers(0, 2**32 - 1)
U64S = st.integers(0, 2**64 - 1)


@st.composite
def subscription_request(draw):
    name = draw(st.sampled_from(["CepSubscribe", "CepPoll", "CepUnsubscribe"]))
    if name == "CepSubscribe":
        pattern = draw(st.one_of(st.binary(max_size=300), st.text(max_size=40),
                                 st.lists(st.integers(0, 255), max_size=40)))
        values = {"pattern_msgpack": pattern}
        if draw(st.booleans()):
            values["buffer"] = draw(U32S)
    elif name == "CepPoll":
        values = {"sub_id": draw(U64S)}
        if draw(st.booleans()):
            values["timeout_ms"] = draw(U64S)
    else:
        values = {"sub_id": draw(U64S)}
    items = draw(st.permutations(list(values.items())))
    return name, dict(items)


@settings(max_examples=300, deadline=None)
@given(subscription_request())
def test_subscription_bodies_read_back_to_themselves(case):
    name, values = case
    frame = request(fixstr(name), ("params", msgpack.packb(values, use_bin_type=True)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False)
    assert decoded["method"] == name
    got = decoded["params"]
    if name == "CepSubscribe":
        sent = values["pattern_msgpack"]
        assert list(got) == ["pattern_msgpack", "buffer"]
        assert got["pattern_msgpack"] == (sent.encode() if isinstance(sent, str) else bytes(sent))
        assert got["buffer"] == values.get("buffer", 0)
    elif name == "CepPoll":
        assert got == {"sub_id": values["sub_id"], "timeout_ms": values.get("timeout_ms", 0)}
        assert list(got) == ["sub_id", "timeout_ms"]
    else:
        assert got == values


# Patterns drawn as Python values, in map or sequence spelling.
FIELDS = st.text(max_size=6)
JSON = st.recursive(st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | st.text(max_size=5),
                    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(max_size=4), inner, max_size=3),
                    max_leaves=8)


def spelled(names, values, draw):
    if draw(st.booleans()):
        return list(values)
    return dict(draw(st.permutations(list(zip(names, values)))))


@st.composite
def predicate(draw):
    kind = draw(st.sampled_from(["Eq", "Gt", "Lt", "Exists"]))
    if kind == "Exists":
        return {kind: spelled(["field"], [draw(FIELDS)], draw)}
    value = draw(JSON) if kind == "Eq" else draw(st.floats() | st.integers(-2**63, 2**64 - 1))
    return {kind: spelled(["field", "value"], [draw(FIELDS), value], draw)}


@st.composite
def matcher_value(draw):
    key = draw(st.none() | FIELDS)
    preds = draw(st.lists(predicate(), max_size=3))
    return spelled(["key", "preds"], [key, preds], draw)


def node(depth):
    sequence = st.lists(matcher_value(), max_size=3).map(lambda ms: {"Sequence": ms})
    if depth == 0:
        return sequence

    @st.composite
    def compound(draw):
        if draw(st.booleans()):
            child = draw(node(depth - 1))
            return {"Within": spelled(["within", "pattern"], [draw(U64S), child], draw)}
        return {"Absence": spelled(["a", "b", "within"], [draw(matcher_value()), draw(matcher_value()), draw(U64S)], draw)}

    return sequence | compound()


@st.composite
def pattern_value(draw):
    window = {draw(st.sampled_from(["Sliding", "Tumbling"])): spelled(["size"], [draw(U64S)], draw)}
    return spelled(["pattern", "window"], [draw(node(3)), window], draw)


@settings(max_examples=300, deadline=None)
@given(pattern_value())
def test_pattern_bodies_read_back_to_themselves(pattern):
    out = _canonical_request_body(cep_frame(msgpack.packb(pattern, use_bin_type=True)))
    assert out.startswith(HEAD)
    again = _canonical_request_body(request(text(NAME), ("params", out[len(HEAD):])))
    assert again == out
    written = msgpack.unpackb(out, raw=False)["params"]["plan"]["ops"][0]["Cep"]["pattern"]
    assert list(written) == ["pattern", "window"]
    window = pattern["window"] if isinstance(pattern, dict) else pattern[1]
    (kind, size), = window.items()
    assert written["window"] == {kind: {"size": size["size"] if isinstance(size, dict) else size[0]}}
