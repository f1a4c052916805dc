"""`orvane.numeric._canonical_request_body`: the envelope fields of a request frame (presence and
repetition, the `id` field, the text fields `graph`, `auth_token` and `agent_id`) and the keys
of the frame map, written byte by byte.
"""

from __future__ import annotations

import pytest

from request_frames import (
    AGENT_ID, AUTH_TOKEN, ENVELOPE, FALSE, GRAPH, ID, NIL, RESERVED, TRUE, array, array16, array32,
    bin8, bin16, bin32, decode_error, ext8, f32, f64, fixarray, fixext1, fixint, fixmap, fixstr,
    frame, i8, i16, i32, i64, map16, map32, mapping, negfixint, request, str8, str16, str32, text,
    u8, u16, u32, u64, unknown_variant,
)
from frame_checks import (
    PING, PING_BODY, FIXEXT2, FIXEXT4, FIXEXT8, FIXEXT16, EXT16, EXT32, assert_body, chain, METHOD,
)

# --- envelope fields: presence and repetition ------------------------------------------------


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([], "missing field `id`", id="empty-map"),
        pytest.param([GRAPH, AUTH_TOKEN, AGENT_ID, METHOD], "missing field `id`", id="no-id"),
        pytest.param([ID, AUTH_TOKEN, AGENT_ID, METHOD], "missing field `graph`", id="no-graph"),
        pytest.param([ID, GRAPH, AGENT_ID, METHOD], "missing field `auth_token`", id="no-auth-token"),
        pytest.param([ID, GRAPH, AUTH_TOKEN, METHOD], "missing field `agent_id`", id="no-agent-id"),
        pytest.param([METHOD, AGENT_ID, AUTH_TOKEN, GRAPH], "missing field `id`", id="no-id-reordered"),
        pytest.param([METHOD, AUTH_TOKEN, ID, GRAPH], "missing field `agent_id`", id="no-agent-id-reordered"),
        pytest.param([AUTH_TOKEN, AGENT_ID, METHOD], "missing field `id`", id="no-id-nor-graph"),
        pytest.param([GRAPH, AUTH_TOKEN, AGENT_ID], "missing field `id`", id="no-id-nor-method"),
        pytest.param([ID, AGENT_ID, METHOD], "missing field `graph`", id="no-graph-nor-auth-token"),
        pytest.param([ID, GRAPH, AUTH_TOKEN], "missing field `agent_id`", id="no-agent-id-nor-method"),
        pytest.param([METHOD], "missing field `id`", id="method-only"),
        pytest.param([("trace", NIL), ID], "missing field `graph`", id="unknown-key-and-no-graph"),
        pytest.param([*ENVELOPE], "missing field `method`", id="no-method"),
        pytest.param([*ENVELOPE, ("trace", NIL)], "missing field `method`", id="no-method-unknown-key"),
        pytest.param([*ENVELOPE, ("params", NIL)], "missing field `method`", id="params-without-method"),
        pytest.param([*ENVELOPE, ("method", fixstr("AddNode"))], "missing field `params`", id="addnode-no-params"),
    ],
)
def test_missing_fields_in_order(entries, expected):
    assert decode_error(frame(*entries)) == expected


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param([ID, ID], "duplicate field `id`", id="id"),
        pytest.param([*ENVELOPE, METHOD, ("id", fixint(1))], "duplicate field `id`", id="id-after-all"),
        pytest.param([ID, ("id", RESERVED)], "duplicate field `id`", id="id-value-unread"),
        pytest.param([ID, ("id", b"")], "duplicate field `id`", id="id-value-missing"),
        pytest.param([ID, (bin8("id"), fixint(2))], "duplicate field `id`", id="id-again-as-bin"),
        pytest.param([(bin8("id"), fixint(2)), ID], "duplicate field `id`", id="id-first-as-bin"),
        pytest.param([ID, (str8("id"), fixint(2))], "duplicate field `id`", id="id-again-as-str8"),
        pytest.param([GRAPH, GRAPH], "duplicate field `graph`", id="graph"),
        pytest.param([GRAPH, ("graph", fixint(1))], "duplicate field `graph`", id="graph-value-unread"),
        pytest.param([*ENVELOPE, GRAPH, ("x", RESERVED)], "duplicate field `graph`", id="graph-whatever-follows"),
        pytest.param([AUTH_TOKEN, ("auth_token", b"")], "duplicate field `auth_token`", id="auth-token"),
        pytest.param([AGENT_ID, ("agent_id", RESERVED)], "duplicate field `agent_id`", id="agent-id"),
        pytest.param(
            [("agent_id", fixstr("a")), (bin16("agent_id"), NIL)], "duplicate field `agent_id`", id="agent-id-text"
        ),
        pytest.param(
            [("graph", fixint(1)), GRAPH],
            "invalid type: integer `1`, expected a string",
            id="first-error-wins",
        ),
    ],
)
def test_envelope_field_repeated_is_refused_at_the_second_key(entries, expected):
    assert decode_error(frame(*entries)) == expected


# --- the `id` field --------------------------------------------------------------------------

@pytest.mark.parametrize(
    "value",
    [
        fixint(0), fixint(127), u8(0), u8(255), u16(0), u16(65535), u32(2**32 - 1),
        u64(1), u64(2**64 - 1), i8(0), i8(127), i16(300), i32(2**31 - 1), i64(0), i64(2**63 - 1),
    ],
    ids=[
        "fixint-0", "fixint-127", "u8-0", "u8-255", "u16-0", "u16-max", "u32-max",
        "u64-small", "u64-max", "i8-0", "i8-127", "i16", "i32-max", "i64-0", "i64-max",
    ],
)
def test_id_accepts_every_non_negative_integer_form(value):
    assert_body(request(id=value), PING_BODY)


@pytest.mark.parametrize(
    "value, expected",
    [
        pytest.param(negfixint(-1), "invalid value: integer `-1`, expected u64", id="negfixint"),
        pytest.param(i8(-5), "invalid value: integer `-5`, expected u64", id="i8"),
        pytest.param(i16(-300), "invalid value: integer `-300`, expected u64", id="i16"),
        pytest.param(i32(-70000), "invalid value: integer `-70000`, expected u64", id="i32"),
        pytest.param(i64(-(2**63)), "invalid value: integer `-9223372036854775808`, expected u64", id="i64-min"),
        pytest.param(NIL, "invalid type: unit value, expected u64", id="nil"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected u64", id="true"),
        pytest.param(FALSE, "invalid type: boolean `false`, expected u64", id="false"),
        pytest.param(f32(1.5), "invalid type: floating point `1.5`, expected u64", id="f32"),
        pytest.param(
            f32(0.1),
            "invalid type: floating point `0.10000000149011612`, expected u64",
            id="f32-widened",
        ),
        pytest.param(f64(7.0), "invalid type: floating point `7.0`, expected u64", id="f64-integral"),
        pytest.param(fixstr("7"), "wrong msgpack marker FixStr(1)", id="fixstr"),
        pytest.param(fixstr(""), "wrong msgpack marker FixStr(0)", id="fixstr-empty"),
        pytest.param(fixstr(b"\xff"), "wrong msgpack marker FixStr(1)", id="fixstr-not-utf8"),
        pytest.param(str8("7"), "wrong msgpack marker Str8", id="str8"),
        pytest.param(str16("7"), "wrong msgpack marker Str16", id="str16"),
        pytest.param(str32("7"), "wrong msgpack marker Str32", id="str32"),
        pytest.param(bin8("7"), "wrong msgpack marker Bin8", id="bin8"),
        pytest.param(bin16("7"), "wrong msgpack marker Bin16", id="bin16"),
        pytest.param(bin32("7"), "wrong msgpack marker Bin32", id="bin32"),
        pytest.param(fixarray(0), "wrong msgpack marker FixArray(0)", id="fixarray-empty"),
        pytest.param(array(fixint(7)), "wrong msgpack marker FixArray(1)", id="fixarray"),
        pytest.param(array16(0), "wrong msgpack marker Array16", id="array16"),
        pytest.param(array32(0), "wrong msgpack marker Array32", id="array32"),
        pytest.param(fixmap(0), "wrong msgpack marker FixMap(0)", id="fixmap-empty"),
        pytest.param(map16(0), "wrong msgpack marker Map16", id="map16"),
        pytest.param(map32(0), "wrong msgpack marker Map32", id="map32"),
        pytest.param(fixext1(1), "wrong msgpack marker FixExt1", id="fixext1"),
        pytest.param(FIXEXT2, "wrong msgpack marker FixExt2", id="fixext2"),
        pytest.param(FIXEXT4, "wrong msgpack marker FixExt4", id="fixext4"),
        pytest.param(FIXEXT8, "wrong msgpack marker FixExt8", id="fixext8"),
        pytest.param(FIXEXT16, "wrong msgpack marker FixExt16", id="fixext16"),
        pytest.param(ext8(1, b"\x00"), "wrong msgpack marker Ext8", id="ext8"),
        pytest.param(EXT16, "wrong msgpack marker Ext16", id="ext16"),
        pytest.param(EXT32, "wrong msgpack marker Ext32", id="ext32"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
def test_id_refusals(value, expected):
    assert decode_error(request(id=value)) == expected


# --- the text fields: `graph`, `auth_token`, `agent_id` --------------------------------------

TEXT_FIELDS = ["graph", "auth_token", "agent_id"]


@pytest.mark.parametrize("field", TEXT_FIELDS)
@pytest.mark.parametrize(
    "value",
    [
        fixstr(""), fixstr("g"), str8("g"), str16("g"), str32("g"), text("x" * 300),
        text("é☃\U0001f600"), bin8(""), bin8("g"), bin16("g"), bin32("g"), bin8("é☃".encode()),
    ],
    ids=[
        "fixstr-empty", "fixstr", "str8", "str16", "str32", "long", "non-ascii",
        "bin8-empty", "bin8", "bin16", "bin32", "bin-non-ascii",
    ],
)
def test_text_fields_accept_str_and_utf8_bin(field, value):
    assert_body(request(**{field: value}), PING_BODY)


def test_agent_id_accepts_nil():
    assert_body(request(agent_id=NIL), PING_BODY)


@pytest.mark.parametrize("field", TEXT_FIELDS)
@pytest.mark.parametrize(
    "value, expected",
    [
        pytest.param(bin8(b"\xff"), "invalid value: byte array, expected a string", id="bin-not-utf8"),
        pytest.param(bin16(b"a\xe2\x82"), "invalid value: byte array, expected a string", id="bin16-cut-sequence"),
        pytest.param(
            fixstr(b"\xff"),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0",
            id="str-not-utf8",
        ),
        pytest.param(
            fixstr(b"ab\xed\xa0\x80"),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 2",
            id="str-surrogate",
        ),
        pytest.param(
            str8(b"\xf0\x90\x28"),
            "string found to be invalid utf8: invalid utf-8 sequence of 2 bytes from index 0",
            id="str-two-bad-bytes",
        ),
        pytest.param(
            fixstr(b"a\xe2\x82"),
            "string found to be invalid utf8: incomplete utf-8 byte sequence from index 1",
            id="str-incomplete",
        ),
        pytest.param(fixint(5), "invalid type: integer `5`, expected a string", id="fixint"),
        pytest.param(negfixint(-1), "invalid type: integer `-1`, expected a string", id="negfixint"),
        pytest.param(TRUE, "invalid type: boolean `true`, expected a string", id="true"),
        pytest.param(f64(1.5), "invalid type: floating point `1.5`, expected a string", id="f64"),
        pytest.param(array(fixstr("g")), "invalid type: sequence, expected a string", id="array"),
        pytest.param(fixmap(0), "invalid type: map, expected a string", id="map"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected a string", id="ext"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
def test_text_field_refusals(field, value, expected):
    assert decode_error(request(**{field: value})) == expected


@pytest.mark.parametrize("field", ["graph", "auth_token"])
def test_required_text_refuses_nil(field):
    assert decode_error(request(**{field: NIL})) == "invalid type: unit value, expected a string"


# --- keys of the frame map -------------------------------------------------------------------

@pytest.mark.parametrize(
    "encode",
    [fixstr, str8, str16, str32, bin8, bin16, bin32],
    ids=["fixstr", "str8", "str16", "str32", "bin8", "bin16", "bin32"],
)
def test_keys_match_in_every_str_and_bin_form(encode):
    entries = [(encode(name), value) for name, value in [*ENVELOPE, METHOD, ("params", NIL)]]
    assert_body(frame(*entries), PING_BODY)


@pytest.mark.parametrize(
    "key, expected",
    [
        pytest.param(fixmap(0), "invalid type: map, expected field identifier", id="fixmap"),
        pytest.param(mapping((fixstr("id"), fixint(1))), "invalid type: map, expected field identifier", id="map"),
        pytest.param(map16(0), "invalid type: map, expected field identifier", id="map16"),
        pytest.param(fixarray(0), "invalid type: sequence, expected field identifier", id="fixarray"),
        pytest.param(array(fixstr("id")), "invalid type: sequence, expected field identifier", id="array"),
        pytest.param(array32(0), "invalid type: sequence, expected field identifier", id="array32"),
        pytest.param(fixext1(1), "invalid type: newtype struct, expected field identifier", id="ext"),
        pytest.param(RESERVED, "wrong msgpack marker Reserved", id="reserved"),
    ],
)
@pytest.mark.parametrize("position", ["alone", "first", "last"])
def test_container_keys_are_refused_at_once(key, expected, position):
    entries = {
        "alone": [(key, NIL)],
        "first": [(key, NIL), *ENVELOPE, METHOD],
        "last": [*ENVELOPE, METHOD, (key, NIL)],
    }[position]
    assert decode_error(frame(*entries)) == expected


@pytest.mark.parametrize(
    "extra, expected",
    [
        pytest.param([("trace", NIL)], "unknown field `trace`", id="trace"),
        pytest.param([("ID", fixint(1))], "unknown field `ID`", id="upper-case-id"),
        pytest.param([("id ", fixint(1))], "unknown field `id `", id="trailing-blank"),
        pytest.param([("Method", PING)], "unknown field `Method`", id="capitalised-method"),
        pytest.param([("", NIL)], "unknown field ``", id="empty-key"),
        pytest.param([("é", NIL)], "unknown field `é`", id="non-ascii"),
        pytest.param([('a"b`\t', NIL)], 'unknown field `a"b`\t`', id="written-as-is"),
        pytest.param([("a\0b", NIL)], "unknown field `a\0b`", id="nul-inside"),
        pytest.param([(bin8("foo"), NIL)], "unknown field `foo`", id="bin-key"),
        pytest.param([(str16("trace"), NIL)], "unknown field `trace`", id="str16-key"),
        pytest.param([(fixint(7), NIL)], "unexpected map key", id="fixint-key"),
        pytest.param([(fixint(5), NIL)], "unexpected map key", id="fixint-5-key"),
        pytest.param([(u64(0), NIL)], "unexpected map key", id="u64-key"),
        pytest.param([(negfixint(-1), NIL)], "unexpected map key", id="negative-key"),
        pytest.param([(NIL, NIL)], "unexpected map key", id="nil-key"),
        pytest.param([(TRUE, NIL)], "unexpected map key", id="bool-key"),
        pytest.param([(f64(1.5), NIL)], "unexpected map key", id="float-key"),
        pytest.param([(bin8(b"\xff"), NIL)], "unexpected map key", id="bin-key-not-utf8"),
        pytest.param([(fixstr(b"\xff\xfe"), NIL)], "unexpected map key", id="str-key-not-utf8"),
        pytest.param([("trace", NIL), (fixint(7), NIL)], "unknown field `trace`", id="first-reported-text"),
        pytest.param([(fixint(7), NIL), ("trace", NIL)], "unexpected map key", id="first-reported-integer"),
        pytest.param([("a", NIL), ("b", NIL)], "unknown field `a`", id="first-of-two"),
        pytest.param(
            [("x", mapping((array(fixint(1)), fixext1(3)), (NIL, fixstr(b"\xff"))))],
            "unknown field `x`",
            id="value-of-any-shape",
        ),
        pytest.param([("x", fixstr(b"\xff"))], "unknown field `x`", id="value-str-not-utf8"),
        pytest.param([("x", chain(50, fixmap(0)))], "unknown field `x`", id="value-nested"),
    ],
)
def test_unknown_keys_are_refused_after_the_operation(extra, expected):
    assert decode_error(request(PING, *extra)) == expected
    # The position of the unknown key in the frame does not matter.
    assert decode_error(frame(*extra, *ENVELOPE, METHOD)) == expected


@pytest.mark.parametrize(
    "entries, expected",
    [
        pytest.param(
            [("x", RESERVED), *ENVELOPE, METHOD],
            "wrong msgpack marker Reserved",
            id="value-before-envelope",
        ),
        pytest.param([("x", RESERVED)], "wrong msgpack marker Reserved", id="value-before-missing-id"),
        pytest.param(
            [*ENVELOPE, METHOD, ("x", array(fixint(1), RESERVED))],
            "wrong msgpack marker Reserved",
            id="nested",
        ),
        pytest.param(
            [*ENVELOPE, ("x", NIL), ("method", fixstr("Nope"))], unknown_variant("Nope"), id="unknown-operation"
        ),
        pytest.param(
            [("x", NIL), *ENVELOPE, ("method", fixstr("AddNode"))], "missing field `params`", id="missing-params"
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), METHOD, ("params", fixmap(0))],
            "invalid type: map, expected unit variant Method::Ping",
            id="params-refused",
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), METHOD, METHOD],
            "duplicate field `method`",
            id="duplicate-method",
        ),
        pytest.param(
            [*ENVELOPE, ("trace", NIL), ("method", fixint(3))],
            "invalid type: integer `3`, expected string or map",
            id="bad-tag",
        ),
    ],
)
def test_unknown_key_yields_to_earlier_errors(entries, expected):
    assert decode_error(frame(*entries)) == expected
