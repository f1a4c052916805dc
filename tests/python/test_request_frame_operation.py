"""`orvane.numeric._canonical_request_body`: the operation tag of a request frame, and `params`
and its place, written byte by byte.
"""

from __future__ import annotations

import itertools

import msgpack
import pytest

from request_frames import (
    ENVELOPE, FALSE, METHOD_INDEX, METHOD_NAMES, NIL, TRUE, UNIT_OPERATIONS, array, bin8, bin16,
    bin32, canonical_body, decode_error, envelope, f64, fixarray, fixext1, fixint, fixmap, fixstr,
    frame, i8, i64, map16, map32, mapping, negfixint, request, str8, str16, str32, text, u8, u16,
    u32, u64, unknown_variant,
)
from frame_checks import PING, PING_BODY, assert_body, method_tag, METHOD

# --- the operation tag -----------------------------------------------------------------------

@pytest.mark.parametrize(
    "tag, name",
    [
        pytest.param(fixstr("Ping"), "Ping", id="fixstr"),
        pytest.param(str8("Ping"), "Ping", id="str8"),
        pytest.param(str16("Ping"), "Ping", id="str16"),
        pytest.param(str32("Ping"), "Ping", id="str32"),
        pytest.param(method_tag(fixstr("Ping")), "Ping", id="name-to-nil"),
        pytest.param(method_tag(fixstr("Ping"), fixmap(0)), "Ping", id="name-to-empty-map"),
        pytest.param(method_tag(fixstr("Ping"), map16(0)), "Ping", id="name-to-empty-map16"),
        pytest.param(method_tag(fixstr("Ping"), map32(0)), "Ping", id="name-to-empty-map32"),
        pytest.param(method_tag(str8("Ping")), "Ping", id="str8-name"),
        pytest.param(method_tag(bin8("Ping")), "Ping", id="bin-name"),
        pytest.param(method_tag(bin8("GetNodes")), "GetNodes", id="bin-name-getnodes"),
        pytest.param(mapping((fixstr("Ping"), NIL), header=map16), "Ping", id="map16-single-entry"),
        pytest.param(mapping((fixstr("Ping"), NIL), header=map32), "Ping", id="map32-single-entry"),
        pytest.param(method_tag(fixint(4)), "GetNodes", id="fixint-index"),
        pytest.param(method_tag(u8(4)), "GetNodes", id="u8-index"),
        pytest.param(method_tag(u64(4)), "GetNodes", id="u64-index"),
        pytest.param(method_tag(fixint(89), fixmap(0)), "NodeCount", id="fixint-index-to-empty-map"),
        pytest.param(method_tag(u8(189)), "Ping", id="u8-index-ping"),
        pytest.param(method_tag(u64(189)), "Ping", id="u64-index-ping"),
        pytest.param(method_tag(u64(441)), "GraphSchemaList", id="u64-index-441"),
    ],
)
def test_accepted_tag_forms(tag, name):
    body = canonical_body(name)
    assert_body(request(tag), body)
    assert_body(request(tag, ("params", NIL)), body)


@pytest.mark.parametrize(
    "tag",
    [
        pytest.param(fixstr("AddNode"), id="text-addnode"),
        pytest.param(fixstr("RetireSealedRecord"), id="text-last"),
        pytest.param(method_tag(fixint(0)), id="fixint-0"),
        pytest.param(method_tag(fixint(3)), id="fixint-3-hasnode"),
        pytest.param(method_tag(fixint(5), fixmap(0)), id="fixint-5"),
        pytest.param(method_tag(u8(0)), id="u8-0"),
        pytest.param(method_tag(u8(255)), id="u8-255"),
        pytest.param(method_tag(u64(465)), id="u64-465"),
        pytest.param(method_tag(bin8("AddNode")), id="bin-name"),
    ],
)
def test_tag_of_operation_with_parameters_needs_params(tag):
    assert decode_error(request(tag)) == "missing field `params`"


@pytest.mark.parametrize(
    "tag, expected",
    [
        pytest.param(
            method_tag(u16(300)),
            "invalid type: integer `300`, expected variant identifier",
            id="u16-300",
        ),
        pytest.param(method_tag(u16(4)), "invalid type: integer `4`, expected variant identifier", id="u16-4"),
        pytest.param(method_tag(u32(189)), "invalid type: integer `189`, expected variant identifier", id="u32"),
        pytest.param(
            method_tag(u64(466)), "invalid value: integer `466`, expected variant index 0 <= i < 466", id="u64-466"
        ),
        pytest.param(
            method_tag(u64(2**64 - 1)),
            "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 466",
            id="u64-max",
        ),
        pytest.param(method_tag(i8(0)), "invalid type: integer `0`, expected variant identifier", id="i8-0"),
        pytest.param(method_tag(i8(4)), "invalid type: integer `4`, expected variant identifier", id="i8-4"),
        pytest.param(method_tag(i64(189)), "invalid type: integer `189`, expected variant identifier", id="i64"),
        pytest.param(
            method_tag(negfixint(-1)),
            "invalid type: integer `-1`, expected variant identifier",
            id="negative",
        ),
        pytest.param(method_tag(NIL), "invalid type: unit value, expected variant identifier", id="nil-key"),
        pytest.param(method_tag(TRUE), "invalid type: boolean `true`, expected variant identifier", id="bool-key"),
        pytest.param(
            method_tag(f64(4.0)),
            "invalid type: floating point `4.0`, expected variant identifier",
            id="float-key",
        ),
        pytest.param(
            method_tag(fixarray(0)),
            "invalid type: sequence, expected variant identifier",
            id="array-key",
        ),
        pytest.param(method_tag(fixmap(0)), "invalid type: map, expected variant identifier", id="map-key"),
        pytest.param(
            method_tag(fixext1(1)),
            "invalid type: newtype struct, expected variant identifier",
            id="ext-key",
        ),
        pytest.param(fixint(5), "invalid type: integer `5`, expected string or map", id="bare-int"),
        pytest.param(fixint(3), "invalid type: integer `3`, expected string or map", id="bare-int-3"),
        pytest.param(u64(189), "invalid type: integer `189`, expected string or map", id="bare-u64"),
        pytest.param(negfixint(-2), "invalid type: integer `-2`, expected string or map", id="bare-negative"),
        pytest.param(bin8("Ping"), "invalid type: byte array, expected string or map", id="bare-bin"),
        pytest.param(bin8("GetNodes"), "invalid type: byte array, expected string or map", id="bare-bin-getnodes"),
        pytest.param(fixstr(b"\xffA"), "invalid type: byte array, expected string or map", id="bare-str-not-utf8"),
        pytest.param(NIL, "invalid type: unit value, expected string or map", id="bare-nil"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected string or map", id="bare-bool"),
        pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected string or map", id="bare-float"),
        pytest.param(array(PING, NIL), "invalid type: sequence, expected string or map", id="bare-array"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected string or map", id="bare-ext"),
        pytest.param(fixmap(0), "invalid value: map, expected map with a single key", id="empty-map"),
        pytest.param(map16(0), "invalid value: map, expected map with a single key", id="empty-map16"),
        pytest.param(
            mapping((PING, NIL), (fixstr("Health"), NIL)),
            "invalid value: map, expected map with a single key",
            id="two-entries",
        ),
        pytest.param(
            mapping((PING, NIL), (PING, NIL)),
            "invalid value: map, expected map with a single key",
            id="same-twice",
        ),
        pytest.param(method_tag(PING, fixint(1)), "invalid type: integer `1`, expected unit", id="value-int"),
        pytest.param(method_tag(PING, fixstr("x")), 'invalid type: string "x", expected unit', id="value-str"),
        pytest.param(method_tag(PING, FALSE), "invalid type: boolean `false`, expected unit", id="value-bool"),
        pytest.param(
            method_tag(PING, f64(0.0)),
            "invalid type: floating point `0.0`, expected unit",
            id="value-float",
        ),
        pytest.param(method_tag(PING, bin8("")), "invalid type: byte array, expected unit", id="value-bin"),
        pytest.param(
            method_tag(PING, fixstr(b"\xff")), "invalid type: byte array, expected unit", id="value-str-not-utf8"
        ),
        pytest.param(method_tag(PING, fixarray(0)), "invalid type: sequence, expected unit", id="value-array"),
        pytest.param(
            method_tag(PING, mapping((fixstr("a"), NIL))),
            "invalid type: map, expected unit",
            id="value-map",
        ),
        pytest.param(
            method_tag(u8(4), fixint(1)),
            "invalid type: integer `1`, expected unit",
            id="index-value-int",
        ),
        pytest.param(method_tag(fixstr("Nope"), fixint(1)), unknown_variant("Nope"), id="name-before-value"),
        pytest.param(
            method_tag(u64(466), fixint(1)),
            "invalid value: integer `466`, expected variant index 0 <= i < 466",
            id="index-before-value",
        ),
        pytest.param(
            method_tag(u16(4), fixint(1)),
            "invalid type: integer `4`, expected variant identifier",
            id="index-kind-before-value",
        ),
    ],
)
def test_refused_tag_forms(tag, expected):
    assert decode_error(request(tag)) == expected


@pytest.mark.parametrize(
    "tag, shown",
    [
        pytest.param(fixstr("Foo"), "Foo", id="foo"),
        pytest.param(fixstr("addnode"), "addnode", id="lower-case"),
        pytest.param(fixstr("ADDNODE"), "ADDNODE", id="upper-case"),
        pytest.param(fixstr("AddNod"), "AddNod", id="last-letter-dropped"),
        pytest.param(fixstr("AddNodes"), "AddNodes", id="letter-appended"),
        pytest.param(fixstr("AddNode "), "AddNode ", id="trailing-blank"),
        pytest.param(fixstr(" Ping"), " Ping", id="leading-blank"),
        pytest.param(fixstr("ping"), "ping", id="lower-case-ping"),
        pytest.param(fixstr(""), "", id="empty"),
        pytest.param(fixstr("Pi"), "Pi", id="too-short"),
        pytest.param(text("A" * 34), "A" * 34, id="too-long"),
        pytest.param(text("GetNodes\0"), "GetNodes\0", id="nul-appended"),
        pytest.param(fixstr("Pïng"), "Pïng", id="non-ascii"),
        pytest.param(method_tag(fixstr("ping")), "ping", id="map-key"),
        pytest.param(method_tag(bin8("ping")), "ping", id="bin-key"),
        pytest.param(method_tag(bin8(b"\xffA")), "\ufffdA", id="bin-key-not-utf8"),
        pytest.param(method_tag(bin8(b"Ping\xff")), "Ping\ufffd", id="bin-key-bad-last-byte"),
        pytest.param(method_tag(bin8(b"a\xe2\x82b")), "a\ufffdb", id="bin-key-cut-sequence"),
        pytest.param(method_tag(bin8(b"\xff\xfe\xfd")), "\ufffd\ufffd\ufffd", id="bin-key-three-bad-bytes"),
        pytest.param(method_tag(fixstr(b"\xffA")), "\ufffdA", id="str-key-not-utf8"),
    ],
)
def test_unknown_operation_names(tag, shown):
    assert decode_error(request(tag)) == unknown_variant(shown)


def test_unknown_variant_lists_every_name_in_table_order():
    message = decode_error(request(fixstr("Foo")))
    head, _, names = message.partition(", expected one of ")
    assert head == "unknown variant `Foo`"
    listed = names.split(", ")
    assert len(listed) == 466
    assert listed[0] == "`AddNode`"
    assert listed[-1] == "`RetireSealedRecord`"
    assert listed == [f"`{name}`" for name in METHOD_NAMES]


@pytest.mark.parametrize("name", METHOD_NAMES)
def test_every_name_resolves_by_text_bytes_and_index(name):
    index = METHOD_INDEX[name]
    tags = [text(name), method_tag(text(name)), method_tag(bin8(name)), method_tag(u64(index))]
    if index < 256:
        tags.append(method_tag(u8(index)))
    if index < 128:
        tags.append(method_tag(fixint(index)))
    for tag in tags:
        if name in UNIT_OPERATIONS:
            assert_body(request(tag), canonical_body(name))
        else:
            assert decode_error(request(tag)) == "missing field `params`"


# --- `params` and its place ------------------------------------------------------------------

@pytest.mark.parametrize("name", UNIT_OPERATIONS)
def test_unit_operations_give_a_method_only_body(name):
    body = canonical_body(name)
    assert body == b"\x81\xa6method" + bytes([0xA0 | len(name)]) + name.encode()
    assert msgpack.unpackb(body) == {"method": name}
    index = METHOD_INDEX[name]
    for tag in [fixstr(name), method_tag(bin8(name), fixmap(0)), method_tag(u64(index))]:
        assert_body(request(tag), body)
        assert_body(request(tag, ("params", NIL)), body)
        assert_body(frame(("params", NIL), *ENVELOPE, ("method", tag)), body)


@pytest.mark.parametrize("name", UNIT_OPERATIONS)
def test_unit_operations_refuse_an_empty_params_map(name):
    expected = f"invalid type: map, expected unit variant Method::{name}"
    assert decode_error(request(fixstr(name), ("params", fixmap(0)))) == expected
    assert decode_error(frame(("params", fixmap(0)), *ENVELOPE, ("method", fixstr(name)))) == expected


@pytest.mark.parametrize(
    "params, found",
    [
        pytest.param(fixmap(0), "map", id="empty-map"),
        pytest.param(map16(0), "map", id="empty-map16"),
        pytest.param(mapping((fixstr("a"), NIL)), "map", id="map"),
        pytest.param(fixarray(0), "sequence", id="empty-array"),
        pytest.param(fixint(1), "integer `1`", id="int"),
        pytest.param(negfixint(-1), "integer `-1`", id="negative"),
        pytest.param(FALSE, "boolean `false`", id="bool"),
        pytest.param(f64(0.5), "floating point `0.5`", id="float"),
        pytest.param(fixstr(""), 'string ""', id="str"),
        pytest.param(bin8(""), "byte array", id="bin"),
        pytest.param(fixstr(b"\xff"), "byte array", id="str-not-utf8"),
        pytest.param(fixext1(1), "newtype struct", id="ext"),
    ],
)
def test_params_of_a_unit_operation_must_be_nil(params, found):
    expected = f"invalid type: {found}, expected unit variant Method::Ping"
    assert decode_error(request(PING, ("params", params))) == expected
    assert decode_error(frame(("params", params), *ENVELOPE, METHOD)) == expected


def test_params_position_does_not_change_the_body():
    entries = [*ENVELOPE, METHOD, ("params", NIL)]
    for order in itertools.permutations(entries):
        assert_body(frame(*order), PING_BODY)


PARAMS = ("params", NIL)


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([METHOD, METHOD], "duplicate field `method`", id="method-method"),
        pytest.param([METHOD, ("method", fixint(5))], "duplicate field `method`", id="second-tag-unread"),
        pytest.param([METHOD, (bin8("method"), PING)], "duplicate field `method`", id="method-method-bin"),
        pytest.param([("method", fixstr("Nope")), METHOD], unknown_variant("Nope"), id="first-tag-resolved-first"),
        pytest.param(
            [("method", fixstr("AddNode")), METHOD],
            "duplicate field `method`",
            id="before-missing-params",
        ),
        pytest.param([PARAMS, PARAMS], "duplicate field `params`", id="params-params"),
        pytest.param([PARAMS, PARAMS, METHOD], "duplicate field `params`", id="params-params-method"),
        pytest.param([PARAMS, (str8("params"), fixint(1))], "duplicate field `params`", id="params-params-str8"),
        pytest.param([PARAMS], "missing field `method`", id="params-only"),
        pytest.param([(fixint(0), PING)], "missing field `method`", id="integer-key-0-is-not-method"),
        pytest.param([METHOD, (fixint(1), NIL)], "unexpected map key", id="integer-key-1-is-not-params"),
        pytest.param([("METHOD", PING)], "missing field `method`", id="upper-case-method"),
        pytest.param([METHOD, PARAMS, METHOD], "duplicate field `method`", id="method-params-method"),
        pytest.param([METHOD, PARAMS, PARAMS], "duplicate field `params`", id="method-params-params"),
        pytest.param([PARAMS, METHOD, PARAMS], "duplicate field `params`", id="params-method-params"),
        pytest.param([PARAMS, METHOD, METHOD], "duplicate field `method`", id="params-method-method"),
        pytest.param(
            [METHOD, ("params", fixmap(0)), METHOD],
            "invalid type: map, expected unit variant Method::Ping",
            id="params-judged-before-duplicate",
        ),
        pytest.param(
            [("params", fixmap(0)), ("method", fixstr("Nope"))],
            unknown_variant("Nope"),
            id="tag-before-params",
        ),
        pytest.param([PARAMS, ("trace", NIL), METHOD], "unknown field `trace`", id="unknown-between"),
    ],
)
def test_method_and_params_keys(entries, expected):
    assert decode_error(frame(*envelope(), *entries)) == expected


@pytest.mark.parametrize(
    "method_key, params_key",
    [(bin8("method"), bin8("params")), (str8("method"), bin16("params")), (bin32("method"), fixstr("params"))],
    ids=["both-bin", "str8-and-bin16", "bin32-and-fixstr"],
)
def test_method_and_params_keys_are_claimed_in_bin_form(method_key, params_key):
    assert_body(frame(*ENVELOPE, (params_key, NIL), (method_key, PING)), PING_BODY)
    assert decode_error(frame(*ENVELOPE, (method_key, PING), (params_key, fixmap(0)))) == (
        "invalid type: map, expected unit variant Method::Ping"
    )
