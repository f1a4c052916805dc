"""Canonical bodies of the message-broker and agent-channel operations, and the finality names
of a market-data resolution.

The broker's topology (exchanges, queues, bindings), publishing and consumption operations and
the agent-channel operations read their params map by one family rule (map only, keys by name as
str or bin or by field index, unknown keys refused, missing required keys reported in declaration
order) and write {"method": name, "params": {fields in declaration order}} back: texts as str,
payloads as bin, integers in their smallest form (signed ones in the signed forms), an absent
option as nil, a defaulted priority or sequence number as 0, the channel type as its bare name and
a summary embedding as 32-bit floats. Nothing is checked beyond each value's type and range.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE, NIL, TRUE, Raw, array, as_frame, bin8, bin16, f32, f64, fixint, fixmap, fixstr, i64,
    mapping, negfixint, text, u8, u16, u32, u64, value_body, value_error,
    canonical_params as canonical, params_body as body, params_error as error, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

TEXT = "text"
OPT_TEXT = "optional text"
BYTES = "bytes"
I64 = "i64"
DEFAULT_I64 = "defaulted i64"
U64 = "u64"
U32 = "u32"
OPT_U64 = "optional u64"
OPT_U32 = "optional u32"
OPT_U8 = "optional u8"
BOOL = "bool"
CHANNEL_TYPE = "channel type"
TEXTS = "text list"
OPT_F32S = "optional f32 list"
OPT_USIZE = "optional usize"

BINDING = (req("exchange", TEXT), req("queue", TEXT), req("routing_key", TEXT))
PUBLISH = (req("exchange", TEXT), req("routing_key", TEXT), req("payload", BYTES))
PUBLISH_OPTIONS = (opt("delay_ms", OPT_U64), opt("ttl_ms", OPT_U64), opt("now_ms", OPT_U64))
MEMBERSHIP = (req("channel_id", TEXT), req("agent_id", TEXT))

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("DeclareExchange", 9, (req("exchange", TEXT), req("kind", TEXT))),
    ("DeleteExchange", 10, (req("exchange", TEXT),)),
    ("BindQueue", 11, BINDING),
    ("UnbindQueue", 12, BINDING),
    ("Publish", 13, PUBLISH),
    ("DeclareQueue", 14,
     (req("queue", TEXT), opt("dl_exchange", OPT_TEXT), opt("dl_routing_key", OPT_TEXT),
      opt("max_delivery_count", OPT_U32), opt("message_ttl_ms", OPT_U64),
      opt("queue_expiry_ms", OPT_U64), opt("max_priority", OPT_U8))),
    ("PublishEx", 15, PUBLISH + (opt("priority", DEFAULT_I64),) + PUBLISH_OPTIONS),
    ("PublishConfirmed", 64, PUBLISH + (opt("priority", DEFAULT_I64),) + PUBLISH_OPTIONS),
    ("PublishIdempotent", 65,
     PUBLISH + (opt("producer_id", OPT_TEXT), opt("seq", DEFAULT_I64), opt("priority", DEFAULT_I64))
     + PUBLISH_OPTIONS),
    ("BrokerConsume", 16,
     (req("queue", TEXT), req("group", TEXT), req("consumer", TEXT), req("now_ms", U64),
      req("lease_ms", U64), req("prefetch", U32))),
    ("BrokerAck", 17, (req("queue", TEXT), req("node_id", TEXT))),
    ("BrokerReject", 18,
     (req("queue", TEXT), req("node_id", TEXT), req("requeue", BOOL), req("now_ms", U64))),
    ("BrokerAckTag", 66, (req("delivery_tag", I64), req("consumer", TEXT))),
    ("BrokerNackTag", 67,
     (req("delivery_tag", I64), req("consumer", TEXT), req("requeue", BOOL), req("now_ms", U64))),
    ("BrokerRenewTag", 68,
     (req("delivery_tag", I64), req("consumer", TEXT), req("now_ms", U64), req("lease_ms", U64))),
    ("CreateChannel", 181,
     (req("channel_id", TEXT), req("channel_type", CHANNEL_TYPE), req("creator", TEXT),
      req("initial_members", TEXTS))),
    ("JoinChannel", 182, MEMBERSHIP),
    ("LeaveChannel", 183, MEMBERSHIP),
    ("CloseChannel", 184,
     (req("channel_id", TEXT), opt("summary_embedding", OPT_F32S), opt("topic_metadata", OPT_TEXT))),
    ("SendMessage", 185, (req("channel_id", TEXT), req("sender", TEXT), req("payload", TEXT))),
    ("GetChannelMessages", 186, (req("channel_id", TEXT), opt("limit", OPT_USIZE))),
    ("GetChannelMembers", 188, (req("channel_id", TEXT),)),
))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    OPT_TEXT: lambda field: (fixstr(field[:4]), fixstr(field[:4])),
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),  # integer list -> bin
    I64: lambda field: (i64(-5), negfixint(-5)),
    DEFAULT_I64: lambda field: (u64(200), u8(200)),
    U64: lambda field: (u32(1000), u16(1000)),
    U32: lambda field: (u64(70000), u32(70000)),
    OPT_U64: lambda field: (i64(7), fixint(7)),
    OPT_U32: lambda field: (i64(5), fixint(5)),
    OPT_U8: lambda field: (u64(255), u8(255)),
    BOOL: lambda field: (TRUE, TRUE),
    CHANNEL_TYPE: lambda field: (mapping((fixint(1), NIL)), fixstr("Group")),
    TEXTS: lambda field: (array(fixstr("b"), bin8(b"a")), array(fixstr("b"), fixstr("a"))),
    OPT_F32S: lambda field: (array(fixint(1), f64(2.5)), array(f32(1.0), f32(2.5))),
    OPT_USIZE: lambda field: (u64(3), fixint(3)),
}

FAMILY = Family(
    SAMPLE,
    default={OPT_TEXT: NIL, DEFAULT_I64: fixint(0), OPT_U64: NIL, OPT_U32: NIL, OPT_U8: NIL,
             OPT_F32S: NIL, OPT_USIZE: NIL},
    texts=frozenset({TEXT}),
    nullable_texts=frozenset({OPT_TEXT}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- the documented bodies -------------------------------------------------------------------

def test_declare_exchange_worked_example_byte_for_byte():
    given = params(("kind", fixstr("topic")), ("exchange", fixstr("ex")))
    assert body("DeclareExchange", given) == \
        b"\x82\xa6method\xafDeclareExchange" + bytes.fromhex(
            "a6706172616d7382a865786368616e6765a26578a46b696e64a5746f706963")


def test_publish_ex_worked_example_is_shared_with_publish_confirmed():
    given = params(("exchange", fixstr("ex")), ("routing_key", fixstr("k")),
                   ("payload", bin8(b"\x01\x02")))
    written = bytes.fromhex(
        "a6706172616d7387a865786368616e6765a26578ab726f7574696e675f6b6579a16ba77061796c6f6164c40201"
        "02a87072696f7269747900a864656c61795f6d73c0a674746c5f6d73c0a66e6f775f6d73c0")
    assert body("PublishEx", given) == b"\x82\xa6method\xa9PublishEx" + written
    assert body("PublishConfirmed", given) == b"\x82\xa6method\xb0PublishConfirmed" + written


def test_settlement_worked_examples_byte_for_byte():
    ack = params(("delivery_tag", i64(-1)), ("consumer", fixstr("c1")))
    assert body("BrokerAckTag", ack) == b"\x82\xa6method\xacBrokerAckTag" + bytes.fromhex(
        "a6706172616d7382ac64656c69766572795f746167ffa8636f6e73756d6572a26331")
    reject = params(("queue", fixstr("q")), ("node_id", fixstr("ab")), ("requeue", TRUE),
                    ("now_ms", u64(1000)))
    assert body("BrokerReject", reject) == b"\x82\xa6method\xacBrokerReject" + bytes.fromhex(
        "a6706172616d7384a57175657565a171a76e6f64655f6964a26162a77265"
        "7175657565c3a66e6f775f6d73cd03e8")


def test_summary_embedding_worked_example():
    given = params(("channel_id", fixstr("c")), ("summary_embedding", array(fixint(1), f64(2.5))))
    assert body("CloseChannel", given) == canonical(
        "CloseChannel", ("channel_id", fixstr("c")),
        ("summary_embedding", bytes.fromhex("92ca3f800000ca40200000")), ("topic_metadata", NIL))


# --- publishing: payloads, priorities and sequence numbers -----------------------------------

def publish_ex(**values) -> bytes:
    fields = {"exchange": fixstr("ex"), "routing_key": fixstr("k"), "payload": bin8(b"")}
    fields.update(values)
    return params(*fields.items())


def publish_ex_body(name="PublishEx", **values) -> bytes:
    fields = {"exchange": fixstr("ex"), "routing_key": fixstr("k"), "payload": bin8(b""),
              "priority": fixint(0), "delay_ms": NIL, "ttl_ms": NIL, "now_ms": NIL}
    fields.update(values)
    return canonical(name, *fields.items())


@pytest.mark.parametrize(("given", "written"), [
    (bin8(b""), b"\xc4\x00"),
    (fixstr("abc"), b"\xc4\x03abc"),
    (array(fixint(97), fixint(98), fixint(99)), b"\xc4\x03abc"),
    (bin8(b"\xc1\xff"), b"\xc4\x02\xc1\xff"),  # not MessagePack, carried as sent
    (bin16(bytes(300)), b"\xc5\x01\x2c" + bytes(300)),
    (Raw(b"\xc6\x00\x01\x00\x00" + bytes(65536)), b"\xc6\x00\x01\x00\x00" + bytes(65536)),
], ids=["empty", "text", "integers", "not-msgpack", "bin16", "bin32"])
def test_payload_forms_are_written_as_bin(given, written):
    assert body("PublishEx", publish_ex(payload=bytes(given))) == publish_ex_body(payload=written)


@pytest.mark.parametrize(("given", "expected"), [
    (array(u16(256)), "invalid value: integer `256`, expected u8"),
    (array(negfixint(-1)), "invalid value: integer `-1`, expected u8"),
    (array(f64(1.0)), "invalid type: floating point `1.0`, expected u8"),
    (fixmap(0), "invalid type: map, expected byte array"),
    (FALSE, "invalid type: boolean `false`, expected byte array"),
    (NIL, "invalid type: unit value, expected byte array"),
])
def test_payload_refusals(given, expected):
    assert error("Publish", publish_ex(payload=given)) == expected


@pytest.mark.parametrize(("given", "written"), [
    (fixint(0), b"\x00"),
    (negfixint(-1), b"\xff"),
    (u64(200), b"\xcc\xc8"),
    (i64(-200), b"\xd1\xff\x38"),
    (i64(-(2**63)), b"\xd3\x80" + bytes(7)),
    (u64(2**63 - 1), b"\xcf\x7f" + b"\xff" * 7),
])
def test_priority_takes_the_smallest_signed_form(given, written):
    assert body("PublishConfirmed", publish_ex(priority=given)) == \
        publish_ex_body("PublishConfirmed", priority=written)


@pytest.mark.parametrize("name", ["PublishEx", "PublishIdempotent"])
def test_a_nil_priority_is_refused_unlike_a_nil_delay(name):
    assert error(name, publish_ex(priority=NIL)) == "invalid type: unit value, expected i64"
    assert error(name, publish_ex(priority=u64(2**63))) == \
        "invalid value: integer `9223372036854775808`, expected i64"
    assert error(name, publish_ex(delay_ms=negfixint(-1))) == \
        "invalid value: integer `-1`, expected u64"
    if name == "PublishEx":
        assert body(name, publish_ex(delay_ms=NIL, ttl_ms=u64(0))) == publish_ex_body(ttl_ms=b"\x00")


def test_idempotent_publish_defaults_and_bounds():
    base = dict(exchange=fixstr("ex"), routing_key=fixstr("k"), payload=bin8(b""))

    def written(**values):
        fields = {**base, "producer_id": NIL, "seq": fixint(0), "priority": fixint(0),
                  "delay_ms": NIL, "ttl_ms": NIL, "now_ms": NIL}
        fields.update(values)
        return canonical("PublishIdempotent", *fields.items())

    assert body("PublishIdempotent", params(*base.items())) == written()
    assert body("PublishIdempotent", params(*base.items(), ("seq", u64(2**63 - 1)))) == \
        written(seq=b"\xcf\x7f" + b"\xff" * 7)
    assert error("PublishIdempotent", params(*base.items(), ("seq", u64(2**63)))) == \
        "invalid value: integer `9223372036854775808`, expected i64"
    # Index 7 names ttl_ms here, but lies past the end of the extended publish.
    assert body("PublishIdempotent", params(*base.items(), (fixint(7), fixint(9)))) == \
        written(ttl_ms=fixint(9))
    assert error("PublishEx", params(*base.items(), (fixint(7), fixint(9)))) == \
        "invalid value: integer `7`, expected field index 0 <= i < 7"
    assert error("PublishIdempotent", params(("exchange", fixstr("ex")), ("routing_key", fixstr("k")))) \
        == "missing field `payload`"
    assert error("PublishIdempotent", params(("routing_key", fixstr("k")))) == "missing field `exchange`"


# --- topology and consumption: integer ranges ------------------------------------------------

@pytest.mark.parametrize(("field", "given", "expected"), [
    ("max_priority", u8(255), u8(255)),
    ("max_priority", u64(7), fixint(7)),
    ("max_priority", u16(256), "invalid value: integer `256`, expected u8"),
    ("max_priority", negfixint(-1), "invalid value: integer `-1`, expected u8"),
    ("max_delivery_count", u64(2**32), "invalid value: integer `4294967296`, expected u32"),
    ("message_ttl_ms", negfixint(-1), "invalid value: integer `-1`, expected u64"),
    ("queue_expiry_ms", f64(1.5), "invalid type: floating point `1.5`, expected u64"),
    ("queue_expiry_ms", fixstr("1"), 'invalid type: string "1", expected u64'),
])
def test_queue_bounds(field, given, expected):
    given_params = params(("queue", fixstr("q")), (field, given))
    if isinstance(expected, str):
        assert error("DeclareQueue", given_params) == expected
        return
    options = ["dl_exchange", "dl_routing_key", "max_delivery_count", "message_ttl_ms",
               "queue_expiry_ms", "max_priority"]
    assert body("DeclareQueue", given_params) == canonical(
        "DeclareQueue", ("queue", fixstr("q")), *((f, expected if f == field else NIL) for f in options))


@pytest.mark.parametrize(("field", "given", "expected"), [
    ("delivery_tag", negfixint(-1), b"\xff"),
    ("delivery_tag", u64(2**63 - 1), b"\xcf\x7f" + b"\xff" * 7),
    ("delivery_tag", u64(2**63), "invalid value: integer `9223372036854775808`, expected i64"),
    ("requeue", fixint(1), "invalid type: integer `1`, expected a boolean"),
    ("requeue", NIL, "invalid type: unit value, expected a boolean"),
    ("now_ms", negfixint(-1), "invalid value: integer `-1`, expected u64"),
    ("now_ms", u64(5), fixint(5)),
])
def test_nack_values(field, given, expected):
    fields = {"delivery_tag": fixint(1), "consumer": fixstr("c"), "requeue": FALSE, "now_ms": fixint(0)}
    given_params = params(*{**fields, field: given}.items())
    if isinstance(expected, str):
        assert error("BrokerNackTag", given_params) == expected
    else:
        assert body("BrokerNackTag", given_params) == \
            canonical("BrokerNackTag", *{**fields, field: expected}.items())


@pytest.mark.parametrize(("given", "expected"), [
    (u32(2**32 - 1), b"\xce\xff\xff\xff\xff"),
    (u64(2**32), "invalid value: integer `4294967296`, expected u32"),
])
def test_prefetch_bound(given, expected):
    fields = {"queue": fixstr("q"), "group": fixstr("g"), "consumer": fixstr("c"),
              "now_ms": fixint(0), "lease_ms": fixint(0)}
    given_params = params(*fields.items(), ("prefetch", given))
    if isinstance(expected, str):
        assert error("BrokerConsume", given_params) == expected
    else:
        assert body("BrokerConsume", given_params) == \
            canonical("BrokerConsume", *fields.items(), ("prefetch", expected))


# --- agent channels --------------------------------------------------------------------------

def create(channel_type: bytes) -> bytes:
    return params(("channel_id", fixstr("c")), ("channel_type", channel_type),
                  ("creator", fixstr("a")), ("initial_members", array()))


def create_body(name: str) -> bytes:
    return canonical("CreateChannel", ("channel_id", fixstr("c")), ("channel_type", fixstr(name)),
                     ("creator", fixstr("a")), ("initial_members", b"\x90"))


@pytest.mark.parametrize("given", [
    fixstr("Group"),
    mapping((fixstr("Group"), NIL)),
    mapping((fixstr("Group"), fixmap(0))),
    mapping((bin8(b"Group"), NIL)),
    mapping((fixint(1), NIL)),
    mapping((u8(1), NIL)),
    mapping((u64(1), fixmap(0))),
], ids=["name", "map-nil", "map-empty", "bin-key", "index", "index-u8", "index-u64"])
def test_channel_type_forms(given):
    assert body("CreateChannel", create(given)) == create_body("Group")


@pytest.mark.parametrize(("given", "expected"), [
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (bin8(b"Group"), "invalid type: byte array, expected string or map"),
    (NIL, "invalid type: unit value, expected string or map"),
    (mapping((fixstr("Group"), fixint(0))), "invalid type: integer `0`, expected unit"),
    (mapping((fixstr("Group"), FALSE)), "invalid type: boolean `false`, expected unit"),
    (fixstr("group"), "unknown variant `group`, expected `PeerToPeer` or `Group`"),
    (mapping((bin8(b"Gr\xffup"), NIL)), "unknown variant `Gr\ufffdup`, expected `PeerToPeer` or `Group`"),
    (mapping((fixstr("group"), fixint(0))), "unknown variant `group`, expected `PeerToPeer` or `Group`"),
    (mapping((fixint(2), NIL)), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
    (mapping((negfixint(-1), NIL)), "invalid type: integer `-1`, expected variant identifier"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixstr("Group"), NIL), (fixstr("PeerToPeer"), NIL)),
     "invalid value: map, expected map with a single key"),
])
def test_channel_type_refusals(given, expected):
    assert error("CreateChannel", create(given)) == expected


def test_missing_members_are_reported_after_the_fields_before_them():
    given = params(("channel_id", fixstr("c")), ("channel_type", fixstr("PeerToPeer")),
                   ("creator", fixstr("a")))
    assert error("CreateChannel", given) == "missing field `initial_members`"
    assert body("CreateChannel", create(fixstr("PeerToPeer"))) == create_body("PeerToPeer")


@pytest.mark.parametrize(("given", "written"), [
    (array(fixint(1), f64(2.5)), bytes.fromhex("92ca3f800000ca40200000")),
    (array(), b"\x90"),
    (array(f64(math.inf), f64(-math.inf)), bytes.fromhex("92ca7f800000caff800000")),
    (array(f64(1e39), f64(-1e39)), bytes.fromhex("92ca7f800000caff800000")),  # past the single range
    (array(f64(0.1)), b"\x91" + f32(0.1)),
    (array(u64(2**64 - 1)), b"\x91" + f32(float(2**64))),
    (array(f32(math.nan)), b"\x91\xca\x7f\xc0\x00\x00"),
    (NIL, NIL),
])
def test_summary_embedding_is_written_as_singles(given, written):
    given_params = params(("channel_id", fixstr("c")), ("summary_embedding", given))
    assert body("CloseChannel", given_params) == canonical(
        "CloseChannel", ("channel_id", fixstr("c")), ("summary_embedding", written),
        ("topic_metadata", NIL))


@pytest.mark.parametrize(("name", "given", "expected"), [
    ("CloseChannel", params(("channel_id", fixstr("c")), ("summary_embedding", fixstr("x"))),
     'invalid type: string "x", expected a sequence'),
    ("CloseChannel", params(("channel_id", fixstr("c")), ("summary_embedding", array(NIL))),
     "invalid type: unit value, expected f32"),
    ("GetChannelMessages", params(("channel_id", fixstr("c")), ("limit", negfixint(-1))),
     "invalid value: integer `-1`, expected usize"),
    ("SendMessage", params(("channel_id", fixstr("c")), ("sender", fixstr("a")), ("payload", fixmap(0))),
     "invalid type: map, expected a string"),
    ("SendMessage", params(("channel_id", fixstr("c")), ("sender", fixstr("a")), ("payload", fixint(1))),
     "invalid type: integer `1`, expected a string"),
])
def test_channel_value_refusals(name, given, expected):
    assert error(name, given) == expected


def test_join_and_leave_differ_only_in_the_method_name():
    given = params(("agent_id", fixstr("a")), ("channel_id", fixstr("c")))
    join, leave = body("JoinChannel", given), body("LeaveChannel", given)
    assert join.split(b"\xa6params")[1] == leave.split(b"\xa6params")[1]
    assert join != leave


# --- the finality of a market-data resolution ------------------------------------------------

def resolve(finality) -> dict:
    return {"op": {"op": "resolve", "finality": finality}}


INCLUDE = Raw(fixstr("include_provisional"))


@pytest.mark.parametrize("given", [
    INCLUDE,
    {"include_provisional": None},
    {"include_provisional": {}},
    Raw(mapping((bin8(b"include_provisional"), NIL))),
    {1: None},
    Raw(mapping((u8(1), NIL))),
    Raw(mapping((u64(1), NIL))),
], ids=["name", "map-nil", "map-empty", "bin-key", "index", "index-u8", "index-u64"])
def test_finality_forms_are_written_as_the_bare_name(given):
    out = value_body("FinanceMarket", resolve(given))
    assert out == value_body("FinanceMarket", resolve(INCLUDE))
    assert out.endswith(b"\xa8finality\xb3include_provisional")


UNKNOWN = "unknown variant `{}`, expected `final_only` or `include_provisional`"


@pytest.mark.parametrize(("given", "expected"), [
    ("Final_only", UNKNOWN.format("Final_only")),
    ("final_only ", UNKNOWN.format("final_only ")),
    (Raw(mapping((bin8(b"final\xff"), NIL))), UNKNOWN.format("final\ufffd")),
    (Raw(bin8(b"final_only")), "invalid type: byte array, expected string or map"),
    (0, "invalid type: integer `0`, expected string or map"),
    (None, "invalid type: unit value, expected string or map"),
    ({2: None}, "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (Raw(mapping((u16(1), NIL))), "invalid type: integer `1`, expected variant identifier"),
    ({"final_only": None, "include_provisional": None},
     "invalid value: map, expected map with a single key"),
    ({}, "invalid value: map, expected map with a single key"),
    ({"final_only": 0}, "invalid type: integer `0`, expected unit"),
    ({"final_only": False}, "invalid type: boolean `false`, expected unit"),
    ({"final_only": "x"}, 'invalid type: string "x", expected unit'),
    ({"final": 0}, UNKNOWN.format("final")),  # the name is judged before the content
])
def test_finality_refusals(given, expected):
    assert value_error("FinanceMarket", resolve(given)) == expected


def test_finality_is_required_and_read_once():
    assert value_error("FinanceMarket", {"op": {"op": "resolve"}}) == "missing field `finality`"
    repeated = Raw(fixstr("x"))  # never read: the repeat is refused first
    given = Raw(b"\x81\xa2op\x83\xa2op\xa7resolve\xa8finality\xaafinal_only\xa8finality" + repeated)
    assert error("FinanceMarket", given) == "duplicate field `finality`"


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=10)
payloads = st.binary(max_size=40) | st.lists(st.integers(0, 255), max_size=8) | texts
u64s = st.integers(0, 2**64 - 1)
i64s = st.integers(-(2**63), 2**63 - 1)


ABSENT = object()  # a key left out of the params map


def maybe(strategy):
    return st.one_of(st.just(ABSENT), st.none(), strategy)


def permuted(draw, fields: dict) -> dict:
    fields = {k: v for k, v in fields.items() if v is not ABSENT}
    return dict(draw(st.permutations(list(fields.items()))))


@st.composite
def topology_or_publish(draw):
    name = draw(st.sampled_from(["DeclareExchange", "DeleteExchange", "BindQueue", "UnbindQueue",
                                 "DeclareQueue", "Publish", "PublishEx", "PublishConfirmed",
                                 "PublishIdempotent"]))
    if name == "DeclareExchange":
        fields = {"exchange": draw(texts), "kind": draw(texts)}
    elif name == "DeleteExchange":
        fields = {"exchange": draw(texts)}
    elif name in ("BindQueue", "UnbindQueue"):
        fields = {"exchange": draw(texts), "queue": draw(texts), "routing_key": draw(texts)}
    elif name == "DeclareQueue":
        fields = {"queue": draw(texts), "dl_exchange": draw(maybe(texts)),
                  "dl_routing_key": draw(maybe(texts)),
                  "max_delivery_count": draw(maybe(st.integers(0, 2**32 - 1))),
                  "message_ttl_ms": draw(maybe(u64s)), "queue_expiry_ms": draw(maybe(u64s)),
                  "max_priority": draw(maybe(st.integers(0, 255)))}
    else:
        fields = {"exchange": draw(texts), "routing_key": draw(texts), "payload": draw(payloads)}
        if name != "Publish":
            fields.update({"priority": draw(st.just(ABSENT) | i64s),
                           "delay_ms": draw(maybe(u64s)), "ttl_ms": draw(maybe(u64s)),
                           "now_ms": draw(maybe(u64s))})
        if name == "PublishIdempotent":
            fields.update({"producer_id": draw(maybe(texts)), "seq": draw(st.just(ABSENT) | i64s)})
    return name, permuted(draw, fields)


@st.composite
def consumption(draw):
    name = draw(st.sampled_from(["BrokerConsume", "BrokerAck", "BrokerReject", "BrokerAckTag",
                                 "BrokerNackTag", "BrokerRenewTag"]))
    fields = {
        "BrokerConsume": lambda: {"queue": draw(texts), "group": draw(texts), "consumer": draw(texts),
                                  "now_ms": draw(u64s), "lease_ms": draw(u64s),
                                  "prefetch": draw(st.integers(0, 2**32 - 1))},
        "BrokerAck": lambda: {"queue": draw(texts), "node_id": draw(texts)},
        "BrokerReject": lambda: {"queue": draw(texts), "node_id": draw(texts),
                                 "requeue": draw(st.booleans()), "now_ms": draw(u64s)},
        "BrokerAckTag": lambda: {"delivery_tag": draw(i64s), "consumer": draw(texts)},
        "BrokerNackTag": lambda: {"delivery_tag": draw(i64s), "consumer": draw(texts),
                                  "requeue": draw(st.booleans()), "now_ms": draw(u64s)},
        "BrokerRenewTag": lambda: {"delivery_tag": draw(i64s), "consumer": draw(texts),
                                   "now_ms": draw(u64s), "lease_ms": draw(u64s)},
    }[name]()
    return name, permuted(draw, fields)


floats = st.floats(allow_nan=True, allow_infinity=True) | st.integers(-2**63, 2**64 - 1)
channel_types = st.sampled_from(["PeerToPeer", "Group", {"Group": None}, {0: {}}, {1: None}])


@st.composite
def channel_request(draw):
    name = draw(st.sampled_from(["CreateChannel", "JoinChannel", "LeaveChannel", "CloseChannel",
                                 "SendMessage", "GetChannelMessages", "GetChannelMembers"]))
    fields = {
        "CreateChannel": lambda: {"channel_id": draw(texts), "channel_type": draw(channel_types),
                                  "creator": draw(texts),
                                  "initial_members": draw(st.lists(texts, max_size=4))},
        "JoinChannel": lambda: {"channel_id": draw(texts), "agent_id": draw(texts)},
        "LeaveChannel": lambda: {"channel_id": draw(texts), "agent_id": draw(texts)},
        "CloseChannel": lambda: {"channel_id": draw(texts),
                                 "summary_embedding": draw(maybe(st.lists(floats, max_size=4))),
                                 "topic_metadata": draw(maybe(texts))},
        "SendMessage": lambda: {"channel_id": draw(texts), "sender": draw(texts),
                                "payload": draw(texts)},
        "GetChannelMessages": lambda: {"channel_id": draw(texts), "limit": draw(maybe(u64s))},
        "GetChannelMembers": lambda: {"channel_id": draw(texts)},
    }[name]()
    return name, permuted(draw, fields)


@settings(max_examples=300, deadline=None)
@given(topology_or_publish())
def test_topology_and_publish_bodies_read_back_to_themselves(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out


@settings(max_examples=300, deadline=None)
@given(consumption())
def test_consumption_bodies_read_back_to_themselves(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out


@settings(max_examples=300, deadline=None)
@given(channel_request())
def test_channel_bodies_read_back_to_themselves(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out


@settings(max_examples=100, deadline=None)
@given(st.sampled_from(["final_only", "include_provisional", {"final_only": None},
                        {"include_provisional": {}}, {0: None}, {1: {}}]))
def test_resolution_bodies_read_back_to_themselves(finality):
    out = value_body("FinanceMarket", resolve(finality))
    assert _canonical_request_body(as_frame(out)) == out
