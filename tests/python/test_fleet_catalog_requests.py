"""Canonical bodies of the server-registry and fleet-catalog requests, read from hand-spelled frames.

`RegisterServer` reads a flat params record (name, url, resources_json, ttl_secs, transport,
desired) whose left-out resources text, transport and desired state are written back as the empty
text, "unspecified" and "enabled". `ListRegisteredServers` holds one `request`: an optional page
size and an optional cursor, both nil when absent, the cursor's digest written as 64 lowercase
hexadecimal characters. `FleetCatalog` holds one `op`, tagged by "op" inside its own map (or by
the first element of its sequence) with its payload under "request": a discovery record, an
override set or cleared, a catalog page or a lookup by ids.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, opt, req
from request_frames import (
    op_method, DIGEST_HEX as D1, Raw, as_frame, bin8, enc, fixint, fixstr, i8, request, str8, text,
    u8, u16, u32, u64, value_body, value_canonical, value_error, packed,
)
from request_strategies import unit_spelling

D2 = "ab" * 32


def fleet(op) -> dict:
    return {"op": op}


fleet_body, fleet_written, fleet_error = op_method("FleetCatalog")


# --- the worked examples, byte for byte --------------------------------------------------------

def test_clear_override_params_byte_for_byte():
    out = fleet_body({"op": "clear_override", "request": {"component_id": "c1", "field": "skill_type"}})
    params = bytes.fromhex(
        "81 a2 6f 70 82 a2 6f 70 ae 63 6c 65 61 72 5f 6f 76 65 72 72 69 64 65 a7 72 65 71 75 65 73 74"
        " 83 ac 63 6f 6d 70 6f 6e 65 6e 74 5f 69 64 a2 63 31 a5 66 69 65 6c 64 aa 73 6b 69 6c 6c 5f 74"
        " 79 70 65 b1 65 78 70 65 63 74 65 64 5f 72 65 76 69 73 69 6f 6e c0")
    assert out == b"\x82\xa6method\xacFleetCatalog\xa6params" + params


def test_discovery_record_byte_for_byte():
    record = {"server_name": "s1", "scope": {"authority": "tenant_local"}, "connector": "c1",
              "outcome": {"status": "reachable"}, "counts": {"tools": 3, "skills": 0, "prompts": 1, "resources": 2}}
    written = bytes.fromhex(
        "86 ab 73 65 72 76 65 72 5f 6e 61 6d 65 a2 73 31 a5 73 63 6f 70 65 81 a9 61 75 74 68 6f 72 69 74 79"
        " ac 74 65 6e 61 6e 74 5f 6c 6f 63 61 6c a9 63 6f 6e 6e 65 63 74 6f 72 a2 63 31 a7 6f 75 74 63 6f"
        " 6d 65 81 a6 73 74 61 74 75 73 a9 72 65 61 63 68 61 62 6c 65 a6 63 6f 75 6e 74 73 84 a5 74 6f 6f"
        " 6c 73 03 a6 73 6b 69 6c 6c 73 00 a7 70 72 6f 6d 70 74 73 01 a9 72 65 73 6f 75 72 63 65 73 02 b1"
        " 65 78 70 65 63 74 65 64 5f 72 65 76 69 73 69 6f 6e c0")
    head = b"\x81\xa2op\x82\xa2op\xb0record_discovery\xa7request"
    assert fleet_body({"op": "record_discovery", "request": record}) == \
        b"\x82\xa6method\xacFleetCatalog\xa6params" + head + written


def test_list_payload_byte_for_byte():
    written = bytes.fromhex("85 a4 6b 69 6e 64 a5 74 6f 6f 6c 73 a5 71 75 65 72 79 c0 ad 67 72 61 6e 74 5f 64"
                            " 69 67 65 73 74 73 90 a5 6c 69 6d 69 74 14 a6 63 75 72 73 6f 72 c0")
    out = fleet_body({"op": "list", "request": {"kind": "tools", "limit": 20}})
    assert out.endswith(b"\xa2op\xa4list\xa7request" + written)


def test_register_server_defaults_byte_for_byte():
    out = value_body("RegisterServer", {"name": "n", "url": "u", "ttl_secs": 5})
    assert out == (b"\x82\xa6method\xaeRegisterServer\xa6params\x86\xa4name\xa1n\xa3url\xa1u"
                   b"\xaeresources_json\xa0\xa8ttl_secs\x05\xa9transport\xabunspecified\xa7desired\xa7enabled")


def test_operations_named_by_index():
    for name, index, params in (("RegisterServer", 174, {"name": "n", "url": "u", "ttl_secs": 1}),
                                ("ListRegisteredServers", 175, {"request": {}}),
                                ("FleetCatalog", 176, fleet(["lookup", [["a"]]]))):
        frame = request(enc({Raw(u64(index)): None}), ("params", enc(params)))
        assert _canonical_request_body(frame) == value_body(name, params)


# --- the flat params records: the shared reading rule -------------------------------------------

TEXT, RESOURCES, U64, TRANSPORT, DESIRED, LIST_REQUEST, OP = (
    "text", "resources", "u64", "transport", "desired", "list request", "op")

FAMILY = Family(
    {
        TEXT: lambda field: (bin8(field.encode()), fixstr(field)),
        RESOURCES: lambda field: (fixstr('{"a":1}'), fixstr('{"a":1}')),
        U64: lambda field: (u32(7), fixint(7)),
        TRANSPORT: lambda field: (enc({"sse": {}}), fixstr("sse")),
        DESIRED: lambda field: (enc({Raw(fixint(1)): None}), fixstr("disabled")),
        LIST_REQUEST: lambda field: (enc([10]), enc({"limit": 10, "cursor": None})),
        OP: lambda field: (enc(["lookup", [["a"]]]), enc({"op": "lookup", "request": {"ids": ["a"], "grant_digests": []}})),
    },
    default={RESOURCES: fixstr(""), TRANSPORT: fixstr("unspecified"), DESIRED: fixstr("enabled")},
    texts=frozenset({TEXT, RESOURCES}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = (
        Operation("RegisterServer", 174, (req("name", TEXT), req("url", TEXT), opt("resources_json", RESOURCES),
                                          req("ttl_secs", U64), opt("transport", TRANSPORT),
                                          opt("desired", DESIRED))),
        Operation("ListRegisteredServers", 175, (req("request", LIST_REQUEST),)),
        Operation("FleetCatalog", 176, (req("op", OP),)),
    )


# --- RegisterServer ---------------------------------------------------------------------------

def server(**values) -> dict:
    return {"name": "n", "url": "u", "ttl_secs": 1, **values}


def server_written(resources="", ttl=1, transport="unspecified", desired="enabled") -> dict:
    return {"name": "n", "url": "u", "resources_json": resources, "ttl_secs": ttl, "transport": transport,
            "desired": desired}


REGISTER_ACCEPTED = [
    # (id, params as sent, params as written back)
    ("transport by name", server(transport="sse"), server_written(transport="sse")),
    ("transport as a map to nil", server(transport={"sse": None}), server_written(transport="sse")),
    ("transport as a map to an empty map", server(transport={"sse": {}}), server_written(transport="sse")),
    ("transport by index", server(transport={Raw(fixint(3)): None}), server_written(transport="sse")),
    ("transport by index as uint 64", server(transport={Raw(u64(4)): None}), server_written(transport="http")),
    ("transport key as bin", server(transport={b"stdio": None}), server_written(transport="stdio")),
    ("http beside streamable_http", server(transport="streamable_http"),
     server_written(transport="streamable_http")),
    ("desired disabled", server(desired="disabled"), server_written(desired="disabled")),
    ("largest ttl", server(ttl_secs=2**64 - 1), server_written(ttl=2**64 - 1)),
    ("ttl as int 8", server(ttl_secs=Raw(i8(9))), server_written(ttl=9)),
    ("resources text not parsed", server(resources_json="not json"), server_written(resources="not json")),
    ("keys by index", {Raw(fixint(0)): "n", Raw(fixint(1)): "u", Raw(fixint(3)): 1}, server_written()),
]

REGISTER_REFUSED = [
    ("array of six", ["n", "u", "", 1, "sse", "enabled"],
     "invalid type: sequence, expected struct variant Method::RegisterServer"),
    ("key 6", {Raw(fixint(6)): 1}, "invalid value: integer `6`, expected field index 0 <= i < 6"),
    ("empty", {}, "missing field `name`"),
    ("name and ttl only", {"name": "n", "ttl_secs": 1}, "missing field `url`"),
    ("no ttl", {"name": "n", "url": "u"}, "missing field `ttl_secs`"),
    ("transport to 1", server(transport={"sse": 1}), "invalid type: integer `1`, expected unit"),
    ("transport empty map", server(transport={}), "invalid value: map, expected map with a single key"),
    ("transport two entries", server(transport={"sse": None, "http": None}),
     "invalid value: map, expected map with a single key"),
    ("transport nil", server(transport=None), "invalid type: unit value, expected string or map"),
    ("transport bare index", server(transport=3), "invalid type: integer `3`, expected string or map"),
    ("transport as bin", server(transport=b"sse"), "invalid type: byte array, expected string or map"),
    ("transport case", server(transport="HTTP"),
     "unknown variant `HTTP`, expected one of `unspecified`, `stdio`, `streamable_http`, `sse`, `http`"),
    ("transport index 5", server(transport={Raw(fixint(5)): None}),
     "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("transport index as uint 16", server(transport={Raw(u16(1)): None}),
     "invalid type: integer `1`, expected variant identifier"),
    ("desired unknown", server(desired="on"), "unknown variant `on`, expected `enabled` or `disabled`"),
    ("desired index 2", server(desired={Raw(fixint(2)): None}),
     "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("desired nil", server(desired=None), "invalid type: unit value, expected string or map"),
    ("ttl -1", server(ttl_secs=-1), "invalid value: integer `-1`, expected u64"),
    ("ttl float", server(ttl_secs=1.0), "invalid type: floating point `1.0`, expected u64"),
    ("ttl nil", server(ttl_secs=None), "invalid type: unit value, expected u64"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in REGISTER_ACCEPTED], ids=[c[0] for c in REGISTER_ACCEPTED])
def test_register_server_accepted(sent, written):
    assert value_body("RegisterServer", sent) == value_canonical("RegisterServer", written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in REGISTER_REFUSED], ids=[c[0] for c in REGISTER_REFUSED])
def test_register_server_refused(sent, message):
    assert value_error("RegisterServer", sent) == message


# --- ListRegisteredServers ----------------------------------------------------------------------

def cursor(name="s", revision=3, digest=D1) -> dict:
    return {"after_name": name, "registry_revision": revision, "registry_digest": digest}


def page(limit=None, cur=None) -> dict:
    return {"request": {"limit": limit, "cursor": cur}}


LIST_ACCEPTED = [
    ("empty map", {"request": {}}, page()),
    ("empty sequence", {"request": []}, page()),
    ("limit alone in a sequence", {"request": [10]}, page(10)),
    ("limit and cursor sequences", {"request": [10, ["s", 3, D1]]}, page(10, cursor())),
    ("nil limit and cursor", {"request": {"limit": None, "cursor": None}}, page()),
    ("largest limit", {"request": {"limit": 65535}}, page(65535)),
    ("limit 0 as uint 64", {"request": {"limit": Raw(u64(0))}}, page(0)),
    ("cursor by keys in another order", {"request": {"cursor": dict(reversed(cursor().items()))}},
     page(cur=cursor())),
    ("cursor keys by index", {"request": {"cursor": {Raw(fixint(2)): D1, Raw(u8(1)): 3, Raw(u64(0)): "s"}}},
     page(cur=cursor())),
    ("cursor name as bin", {"request": {"cursor": cursor(name=b"s")}}, page(cur=cursor())),
    ("request key as bin", {b"request": {}}, page()),
    ("request key by index", {Raw(fixint(0)): {}}, page()),
    ("largest revision", {"request": {"cursor": cursor(revision=2**64 - 1)}}, page(cur=cursor(revision=2**64 - 1))),
]

LIST_REFUSED = [
    ("empty params", {}, "missing field `request`"),
    ("array params", [{}], "invalid type: sequence, expected struct variant Method::ListRegisteredServers"),
    ("request nil", {"request": None}, "invalid type: unit value, expected struct RegisteredServerListRequest"),
    ("request text", {"request": "x"}, 'invalid type: string "x", expected struct RegisteredServerListRequest'),
    ("unknown params key", {"request": {}, "limit": 1}, "unknown field `limit`, expected `request`"),
    ("unknown bin params key", {b"req\xff": {}}, "unknown field `req\ufffd`, expected `request`"),
    ("params key index 1", {Raw(fixint(1)): {}}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("sequence of three", {"request": [1, None, None]}, "invalid length 3, expected 2 elements in sequence"),
    ("limit 65536", {"request": {"limit": 65536}}, "invalid value: integer `65536`, expected u16"),
    ("limit -1", {"request": {"limit": -1}}, "invalid value: integer `-1`, expected u16"),
    ("unknown request key", {"request": {"after": 1}}, "unknown field `after`, expected `limit` or `cursor`"),
    ("request key index 2", {"request": {Raw(fixint(2)): 1}},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("cursor sequence of two", {"request": {"cursor": ["s", 3]}},
     "invalid length 2, expected struct RegisteredServerCursor with 3 elements"),
    ("cursor sequence of four", {"request": {"cursor": ["s", 3, D1, 1]}},
     "invalid length 4, expected 3 elements in sequence"),
    ("cursor text", {"request": {"cursor": "s"}}, 'invalid type: string "s", expected struct RegisteredServerCursor'),
    ("cursor without digest", {"request": {"cursor": {"after_name": "s", "registry_revision": 1}}},
     "missing field `registry_digest`"),
    ("cursor without name", {"request": {"cursor": {"registry_revision": 1}}}, "missing field `after_name`"),
    ("cursor key index 3", {"request": {"cursor": {Raw(fixint(3)): 1}}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("digest upper case", {"request": {"cursor": cursor(digest=D1.upper())}},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("digest of 63 characters", {"request": {"cursor": cursor(digest=D1[:63])}},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("digest with a prefix", {"request": {"cursor": cursor(digest="sha256:" + D1)}},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("digest as bin", {"request": {"cursor": cursor(digest=D1.encode())}},
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ("revision -1", {"request": {"cursor": cursor(revision=-1)}}, "invalid value: integer `-1`, expected u64"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in LIST_ACCEPTED], ids=[c[0] for c in LIST_ACCEPTED])
def test_list_registered_servers_accepted(sent, written):
    assert value_body("ListRegisteredServers", sent) == value_canonical("ListRegisteredServers", written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in LIST_REFUSED], ids=[c[0] for c in LIST_REFUSED])
def test_list_registered_servers_refused(sent, message):
    assert value_error("ListRegisteredServers", sent) == message


# --- FleetCatalog: the operation frame -------------------------------------------------------------

LOOKUP = {"ids": ["a"]}
LOOKUP_WRITTEN = {"op": "lookup", "request": {"ids": ["a"], "grant_digests": []}}
LIST = {"kind": "tools"}
LIST_WRITTEN = {"op": "list", "request": {"kind": "tools", "query": None, "grant_digests": [], "limit": None,
                                          "cursor": None}}
OPS = "one of `record_discovery`, `set_override`, `clear_override`, `list`, `lookup`"

FRAME_ACCEPTED = [
    ("tag first", {"op": "lookup", "request": LOOKUP}, LOOKUP_WRITTEN),
    ("tag after the body", {"request": LOOKUP, "op": "lookup"}, LOOKUP_WRITTEN),
    ("sequence form", ["list", LIST], LIST_WRITTEN),
    ("tag by index", {"op": 3, "request": LIST}, LIST_WRITTEN),
    ("tag by index as uint 8", {"op": Raw(u8(4)), "request": LOOKUP}, LOOKUP_WRITTEN),
    ("tag as bin", {"op": b"list", "request": LIST}, LIST_WRITTEN),
    ("tag key as bin", {b"op": "list", "request": LIST}, LIST_WRITTEN),
    ("request key as bin", {"op": "list", b"request": LIST}, LIST_WRITTEN),
    ("request key by index", {"op": "list", Raw(fixint(0)): LIST}, LIST_WRITTEN),
    ("sequence, tag by index", [Raw(u64(4)), LOOKUP], LOOKUP_WRITTEN),
]

FRAME_REFUSED = [
    ("tag 5", {"op": 5, "request": LIST}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("tag as uint 16", {"op": Raw(u16(3)), "request": LIST}, "invalid type: integer `3`, expected variant identifier"),
    ("tag nil", {"op": None, "request": LIST}, "invalid type: unit value, expected variant identifier"),
    ("tag case", {"op": "List", "request": LIST}, f"unknown variant `List`, expected {OPS}"),
    ("extra key", {"op": "list", "request": LIST, "extra": 1}, "unknown field `extra`, expected `request`"),
    ("request twice", {"op": "list", "request": LIST, Raw(fixint(0)): Raw(b"\xd4\x01\x00")},
     "duplicate field `request`"),
    ("request index 1", {"op": "list", Raw(fixint(1)): LIST},
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("no request", {"op": "list"}, "missing field `request`"),
    ("sequence without payload", ["list"], "invalid length 0, expected struct variant FleetCatalogOp::List with 1 element"),
    ("sequence without payload, record_discovery", ["record_discovery"],
     "invalid length 0, expected struct variant FleetCatalogOp::RecordDiscovery with 1 element"),
    ("sequence with two payloads", ["list", LIST, LIST], "invalid length 2, expected 1 element in sequence"),
    ("empty sequence", [], "missing field `op`"),
    ("empty map", {}, "missing field `op`"),
    ("tag twice", {"op": "list", "request": LIST, b"op": "list"}, "duplicate field `op`"),
    # The tag is identified when met: an unknown first tag is reported before a second one.
    ("unknown tag, then a second", {"op": "nope", "op2": 1, b"op": "list"}, f"unknown variant `nope`, expected {OPS}"),
    # A missing tag is reported before a malformed body.
    ("no tag, bad body", {"request": 1, "x": 2}, "missing field `op`"),
    ("bare wire name", "list", 'invalid type: string "list", expected internally tagged enum FleetCatalogOp'),
    ("nil", None, "invalid type: unit value, expected internally tagged enum FleetCatalogOp"),
    ("payload failure passes through", {"op": "list", "request": {}}, "missing field `kind`"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in FRAME_ACCEPTED], ids=[c[0] for c in FRAME_ACCEPTED])
def test_fleet_operation_accepted(sent, written):
    assert fleet_body(sent) == fleet_written(written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in FRAME_REFUSED], ids=[c[0] for c in FRAME_REFUSED])
def test_fleet_operation_refused(sent, message):
    assert fleet_error(sent) == message


def test_fleet_params_refusals():
    assert value_error("FleetCatalog", {"op": LOOKUP_WRITTEN, "x": 1}) == "unknown field `x`, expected `op`"
    # The wrong key before "op" is reported, not the operation after it.
    assert value_error("FleetCatalog", {"x": 1, "op": "bad"}) == "unknown field `x`, expected `op`"
    # A second "op" is reported before its value is read.
    assert value_error("FleetCatalog", {"op": LOOKUP_WRITTEN, b"op": Raw(b"\xd4\x01\x00")}) == "duplicate field `op`"
    assert value_error("FleetCatalog", ["lookup", LOOKUP]) == \
        "invalid type: sequence, expected struct variant Method::FleetCatalog"
    assert value_error("FleetCatalog", {}) == "missing field `op`"


# --- FleetCatalog: overrides -----------------------------------------------------------------------

def set_written(value="graph", revision=None) -> dict:
    return {"op": "set_override", "request": {"component_id": "c1", "value": {"field": "skill_type", "skill_type": value},
                                              "expected_revision": revision}}


def clear_written(revision=None) -> dict:
    return {"op": "clear_override", "request": {"component_id": "c1", "field": "skill_type",
                                                "expected_revision": revision}}


def set_op(value, **extra) -> dict:
    return {"op": "set_override", "request": {"component_id": "c1", "value": value, **extra}}


def clear_op(field, **extra) -> dict:
    return {"op": "clear_override", "request": {"component_id": "c1", "field": field, **extra}}


SKILL_TYPES = "one of `skill`, `workflow`, `graph`, `mcp_skill`"

OVERRIDE_ACCEPTED = [
    ("set from sequences", ["set_override", ["c1", ["skill_type", "graph"]]], set_written()),
    ("set with revision", set_op({"field": "skill_type", "skill_type": "graph"}, expected_revision=7),
     set_written(revision=7)),
    ("set with nil revision", set_op({"field": "skill_type", "skill_type": "graph"}, expected_revision=None),
     set_written()),
    ("set, value fields before the tag", set_op({"skill_type": "workflow", "field": "skill_type"}),
     set_written("workflow")),
    ("set, value tag by index", set_op({"field": 0, "skill_type": "mcp_skill"}), set_written("mcp_skill")),
    ("set, skill type as a map", set_op({"field": "skill_type", "skill_type": {Raw(fixint(0)): {}}}),
     set_written("skill")),
    ("set, value field by index", set_op({"field": "skill_type", Raw(fixint(0)): "graph"}), set_written()),
    ("set from a sequence of three", ["set_override", ["c1", ["skill_type", "graph"], 2**64 - 1]],
     set_written(revision=2**64 - 1)),
    ("clear", clear_op("skill_type"), clear_written()),
    ("clear, field as a map to nil", clear_op({"skill_type": None}), clear_written()),
    ("clear, field as a map to an empty map", clear_op({"skill_type": {}}), clear_written()),
    ("clear, field by index", clear_op({Raw(fixint(0)): None}), clear_written()),
    ("clear, field key as bin", clear_op({b"skill_type": None}), clear_written()),
    ("clear with revision", clear_op("skill_type", expected_revision=0), clear_written(0)),
    ("clear from a sequence", ["clear_override", ["c1", "skill_type"]], clear_written()),
    ("empty component id", {"op": "clear_override", "request": {"component_id": "", "field": "skill_type"}},
     {"op": "clear_override", "request": {"component_id": "", "field": "skill_type", "expected_revision": None}}),
]

OVERRIDE_REFUSED = [
    ("set without value", {"op": "set_override", "request": {"component_id": "c1"}}, "missing field `value`"),
    ("set without component", {"op": "set_override", "request": {"value": {"field": "skill_type", "skill_type": "graph"}}},
     "missing field `component_id`"),
    ("set, unknown key", set_op({"field": "skill_type", "skill_type": "graph"}, revision=1),
     "unknown field `revision`, expected one of `component_id`, `value`, `expected_revision`"),
    ("set, key index 3", {"op": "set_override", "request": {Raw(fixint(3)): 1}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("set, sequence of one", ["set_override", ["c1"]],
     "invalid length 1, expected struct FleetOverrideSetRequest with 3 elements"),
    ("set, sequence of four", ["set_override", ["c1", ["skill_type", "graph"], 1, 2]],
     "invalid length 4, expected 3 elements in sequence"),
    ("set, payload text", ["set_override", "c1"],
     'invalid type: string "c1", expected struct FleetOverrideSetRequest'),
    ("value without field tag", set_op({"skill_type": "graph"}), "missing field `field`"),
    ("value tag twice", set_op({"field": "skill_type", "skill_type": "graph", b"field": "skill_type"}),
     "duplicate field `field`"),
    ("value unknown tag", set_op({"field": "name"}), "unknown variant `name`, expected `skill_type`"),
    ("value tag index 1", set_op({"field": 1}), "invalid value: integer `1`, expected variant index 0 <= i < 1"),
    ("value without skill type", set_op({"field": "skill_type"}), "missing field `skill_type`"),
    ("value unknown key", set_op({"field": "skill_type", "skill_type": "graph", "x": 1}),
     "unknown field `x`, expected `skill_type`"),
    ("value sequence without body", set_op(["skill_type"]),
     "invalid length 0, expected struct variant FleetOverride::SkillType with 1 element"),
    ("value text", set_op("skill_type"), 'invalid type: string "skill_type", expected internally tagged enum FleetOverride'),
    ("skill type unknown", set_op({"field": "skill_type", "skill_type": "Graph"}),
     f"unknown variant `Graph`, expected {SKILL_TYPES}"),
    ("skill type index 4", set_op({"field": "skill_type", "skill_type": {Raw(fixint(4)): None}}),
     "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ("skill type nil", set_op({"field": "skill_type", "skill_type": None}),
     "invalid type: unit value, expected string or map"),
    ("revision -1", set_op({"field": "skill_type", "skill_type": "graph"}, expected_revision=-1),
     "invalid value: integer `-1`, expected u64"),
    ("clear, field to 1", clear_op({"skill_type": 1}), "invalid type: integer `1`, expected unit"),
    ("clear, field empty map", clear_op({}), "invalid value: map, expected map with a single key"),
    ("clear, field as bin", clear_op(b"skill_type"), "invalid type: byte array, expected string or map"),
    ("clear, field unknown", clear_op("value"), "unknown variant `value`, expected `skill_type`"),
    ("clear, field index 1", clear_op({Raw(fixint(1)): None}),
     "invalid value: integer `1`, expected variant index 0 <= i < 1"),
    ("clear without field", {"op": "clear_override", "request": {"component_id": "c1"}}, "missing field `field`"),
    ("clear, unknown key", clear_op("skill_type", value=1),
     "unknown field `value`, expected one of `component_id`, `field`, `expected_revision`"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in OVERRIDE_ACCEPTED], ids=[c[0] for c in OVERRIDE_ACCEPTED])
def test_override_accepted(sent, written):
    assert fleet_body(sent) == fleet_written(written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in OVERRIDE_REFUSED], ids=[c[0] for c in OVERRIDE_REFUSED])
def test_override_refused(sent, message):
    assert fleet_error(sent) == message


# --- FleetCatalog: discovery records --------------------------------------------------------------

COUNTS = {"tools": 3, "skills": 0, "prompts": 1, "resources": 2}
TENANT = {"authority": "tenant_local"}
REACHABLE = {"status": "reachable"}
DISCOVERY_FIELDS = "one of `server_name`, `scope`, `connector`, `outcome`, `counts`, `expected_revision`"


def discovery(**values) -> dict:
    record = {"server_name": "s1", "scope": TENANT, "connector": "c1", "outcome": REACHABLE, "counts": COUNTS}
    record.update(values)
    return {"op": "record_discovery", "request": record}


def discovery_written(scope=TENANT, connector="c1", outcome=REACHABLE, counts=COUNTS, revision=None, name="s1"):
    return {"op": "record_discovery", "request": {"server_name": name, "scope": scope, "connector": connector,
                                                  "outcome": outcome, "counts": counts,
                                                  "expected_revision": revision}}


def without(op: dict, *keys: str) -> dict:
    return {"op": op["op"], "request": {k: v for k, v in op["request"].items() if k not in keys}}


GRANT = {"authority": "oauth_grant", "grant_digest": D1}
UNREACHABLE = {"status": "unreachable", "error": "timeout"}

DISCOVERY_ACCEPTED = [
    ("revision nil", discovery(expected_revision=None), discovery_written()),
    ("sequence of five", ["record_discovery", ["s1", ["tenant_local"], "c1", ["reachable"], [3, 0, 1, 2]]],
     discovery_written()),
    ("sequence of six", ["record_discovery", ["s1", TENANT, "c1", REACHABLE, COUNTS, 9]], discovery_written(revision=9)),
    ("largest revision", discovery(expected_revision=2**64 - 1), discovery_written(revision=2**64 - 1)),
    ("empty server name", discovery(server_name=""), discovery_written(name="")),
    ("connector with slash and at", discovery(connector="ab/C9@x"), discovery_written(connector="ab/C9@x")),
    ("connector of 1024 bytes", discovery(connector="c" * 1024), discovery_written(connector="c" * 1024)),
    ("connector of the whole alphabet", discovery(connector="#-./:@_aZ09"), discovery_written(connector="#-./:@_aZ09")),
    ("oauth grant", discovery(scope=GRANT), discovery_written(scope=GRANT)),
    ("oauth grant, digest first", discovery(scope={"grant_digest": D1, "authority": "oauth_grant"}),
     discovery_written(scope=GRANT)),
    ("oauth grant as a sequence", discovery(scope=["oauth_grant", D1]), discovery_written(scope=GRANT)),
    ("oauth grant by index, digest by index", discovery(scope={"authority": 1, Raw(fixint(0)): D1}),
     discovery_written(scope=GRANT)),
    ("tenant local ignores other entries", discovery(scope={"authority": "tenant_local", "grant_digest": 5, Raw(u16(1)): []}),
     discovery_written()),
    ("tenant local by bin tag", discovery(scope={"authority": b"tenant_local"}), discovery_written()),
    ("unreachable", discovery(outcome={"error": "timeout", "status": "unreachable"}), discovery_written(outcome=UNREACHABLE)),
    ("unreachable as a sequence", discovery(outcome=["unreachable", "timeout"]), discovery_written(outcome=UNREACHABLE)),
    ("reachable ignores an error", discovery(outcome={"status": 0, "error": 1}), discovery_written()),
    ("counts at their largest", discovery(counts=[2**32 - 1] * 4),
     discovery_written(counts={"tools": 2**32 - 1, "skills": 2**32 - 1, "prompts": 2**32 - 1,
                               "resources": 2**32 - 1})),
    ("counts by index", discovery(counts={Raw(fixint(3)): 2, Raw(fixint(2)): 1, Raw(u8(1)): 0, Raw(u64(0)): 3}),
     discovery_written()),
]

DISCOVERY_REFUSED = [
    ("no scope, no outcome", without(discovery(), "scope", "outcome"), "missing field `scope`"),
    ("no counts", without(discovery(), "counts"), "missing field `counts`"),
    ("no server name", without(discovery(), "server_name"), "missing field `server_name`"),
    ("unknown key", discovery(server="s"), f"unknown field `server`, expected {DISCOVERY_FIELDS}"),
    ("key index 6", discovery(**{}) | {"request": {Raw(fixint(6)): 1}},
     "invalid value: integer `6`, expected field index 0 <= i < 6"),
    ("sequence of four", ["record_discovery", ["s1", TENANT, "c1", REACHABLE]],
     "invalid length 4, expected struct FleetDiscoveryRecordRequest with 6 elements"),
    ("sequence of seven", ["record_discovery", ["s1", TENANT, "c1", REACHABLE, COUNTS, None, 1]],
     "invalid length 7, expected 6 elements in sequence"),
    ("connector with a space", discovery(connector="c 1"), "resource id must use the canonical ASCII identifier alphabet"),
    ("empty connector", discovery(connector=""), "resource id must contain 1..=1024 bytes"),
    ("connector of 1025 bytes", discovery(connector="c" * 1025), "resource id must contain 1..=1024 bytes"),
    ("connector too long before its alphabet", discovery(connector=" " * 1025), "resource id must contain 1..=1024 bytes"),
    ("connector as bin", discovery(connector=b"c1"),
     "invalid type: byte array, expected a canonical resource id containing at most 1024 bytes"),
    ("revision -1", discovery(expected_revision=-1), "invalid value: integer `-1`, expected u64"),
    ("scope without tag", discovery(scope={}), "missing field `authority`"),
    ("scope empty sequence", discovery(scope=[]), "missing field `authority`"),
    ("scope tag twice", discovery(scope={"authority": "tenant_local", b"authority": "tenant_local"}),
     "duplicate field `authority`"),
    ("scope unknown", discovery(scope={"authority": "global"}),
     "unknown variant `global`, expected `tenant_local` or `oauth_grant`"),
    ("scope index 2", discovery(scope={"authority": 2}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("scope text", discovery(scope="tenant_local"),
     'invalid type: string "tenant_local", expected internally tagged enum DiscoveryScope'),
    ("tenant local sequence with more", discovery(scope=["tenant_local", 1]),
     "invalid length 1, expected 0 elements in sequence"),
    ("grant without digest", discovery(scope={"authority": "oauth_grant"}), "missing field `grant_digest`"),
    ("grant unknown key", discovery(scope={"authority": "oauth_grant", "digest": D1}),
     "unknown field `digest`, expected `grant_digest`"),
    ("grant digest twice", discovery(scope={"authority": "oauth_grant", "grant_digest": D1, Raw(fixint(0)): D1}),
     "duplicate field `grant_digest`"),
    ("grant empty body", discovery(scope=["oauth_grant"]),
     "invalid length 0, expected struct variant DiscoveryScope::OauthGrant with 1 element"),
    ("grant digest upper case", discovery(scope={"authority": "oauth_grant", "grant_digest": D1.upper()}),
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("outcome without tag", discovery(outcome={"error": "e"}), "missing field `status`"),
    ("outcome unknown", discovery(outcome={"status": "down"}),
     "unknown variant `down`, expected `reachable` or `unreachable`"),
    ("outcome text", discovery(outcome="reachable"),
     'invalid type: string "reachable", expected internally tagged enum DiscoveryOutcome'),
    ("unreachable without error", discovery(outcome={"status": "unreachable"}), "missing field `error`"),
    ("unreachable unknown key", discovery(outcome={"status": "unreachable", "error": "e", "code": 1}),
     "unknown field `code`, expected `error`"),
    ("unreachable empty body", discovery(outcome=["unreachable"]),
     "invalid length 0, expected struct variant DiscoveryOutcome::Unreachable with 1 element"),
    ("unreachable error nil", discovery(outcome={"status": "unreachable", "error": None}),
     "invalid type: unit value, expected a string"),
    ("counts short", discovery(counts=[1, 2, 3]), "invalid length 3, expected struct DiscoveryCounts with 4 elements"),
    ("counts unknown key", discovery(counts=COUNTS | {"agents": 1}),
     "unknown field `agents`, expected one of `tools`, `skills`, `prompts`, `resources`"),
    ("counts key index 4", discovery(counts={Raw(fixint(4)): 1}), "invalid value: integer `4`, expected field index 0 <= i < 4"),
    ("count too large", discovery(counts=COUNTS | {"prompts": 2**32}), "invalid value: integer `4294967296`, expected u32"),
    ("count negative", discovery(counts=COUNTS | {"tools": -1}), "invalid value: integer `-1`, expected u32"),
    ("counts nil", discovery(counts=None), "invalid type: unit value, expected struct DiscoveryCounts"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in DISCOVERY_ACCEPTED], ids=[c[0] for c in DISCOVERY_ACCEPTED])
def test_discovery_accepted(sent, written):
    assert fleet_body(sent) == fleet_written(written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in DISCOVERY_REFUSED], ids=[c[0] for c in DISCOVERY_REFUSED])
def test_discovery_refused(sent, message):
    assert fleet_error(sent) == message


def test_largest_revision_written_as_uint_64():
    out = fleet_body(discovery(expected_revision=2**64 - 1))
    assert out.endswith(b"\xb1expected_revision\xcf" + b"\xff" * 8)


# --- FleetCatalog: listing and lookup -------------------------------------------------------------

KINDS = "one of `discoveries`, `tools`, `prompts`, `resources`, `skills`"


def listing(**values) -> dict:
    return {"op": "list", "request": {"kind": "tools", **values}}


def listing_written(kind="tools", query=None, grants=(), limit=None, cur=None) -> dict:
    return {"op": "list", "request": {"kind": kind, "query": query, "grant_digests": list(grants), "limit": limit,
                                      "cursor": cur}}


def fleet_cursor(name="n", ident="i", digest=D2) -> dict:
    return {"after_name": name, "after_id": ident, "snapshot_digest": digest}


def lookup(**values) -> dict:
    return {"op": "lookup", "request": values}


def lookup_written(ids=(), grants=()) -> dict:
    return {"op": "lookup", "request": {"ids": list(ids), "grant_digests": list(grants)}}


LISTING_ACCEPTED = [
    ("skills alone", {"op": "list", "request": {"kind": "skills"}}, listing_written("skills")),
    ("kind alone in a sequence", ["list", ["tools"]], listing_written()),
    ("every field in a sequence", ["list", ["tools", "q", [D1], 5, ["n", "i", D2]]],
     listing_written(query="q", grants=[D1], limit=5, cur=fleet_cursor())),
    ("kind as a map to nil", listing(kind={"prompts": None}), listing_written("prompts")),
    ("kind as a map to an empty map", listing(kind={"prompts": {}}), listing_written("prompts")),
    ("kind by index in a map", listing(kind={Raw(fixint(2)): None}), listing_written("prompts")),
    ("kind by bin key in a map", listing(kind={b"resources": None}), listing_written("resources")),
    ("nil query, limit and cursor", listing(query=None, limit=None, cursor=None), listing_written()),
    ("empty query", listing(query=""), listing_written(query="")),
    ("limit 0", listing(limit=0), listing_written(limit=0)),
    ("largest limit", listing(limit=65535), listing_written(limit=65535)),
    ("grants keep order and repeats", listing(grant_digests=[D2, D1, D2]), listing_written(grants=[D2, D1, D2])),
    ("64 grants", listing(grant_digests=[D1] * 64), listing_written(grants=[D1] * 64)),
    ("cursor as a map in another order", listing(cursor=dict(reversed(fleet_cursor().items()))),
     listing_written(cur=fleet_cursor())),
    ("cursor keys by index", listing(cursor={Raw(fixint(2)): D2, Raw(fixint(1)): "i", Raw(fixint(0)): "n"}),
     listing_written(cur=fleet_cursor())),
    ("cursor texts empty", listing(cursor=fleet_cursor("", "")), listing_written(cur=fleet_cursor("", ""))),
    ("lookup with no ids", lookup(ids=[]), lookup_written()),
    ("lookup ids keep order, repeats and empty texts", lookup(ids=["b", "", "b"], grant_digests=[D1]),
     lookup_written(["b", "", "b"], [D1])),
    ("lookup of 256 ids", lookup(ids=["x"] * 256), lookup_written(["x"] * 256)),
    ("lookup as a sequence", ["lookup", [["a"], [D2]]], lookup_written(["a"], [D2])),
    ("lookup, bin id", lookup(ids=[b"a"]), lookup_written(["a"])),
]

LISTING_REFUSED = [
    ("empty sequence", ["list", []], "invalid length 0, expected struct FleetCatalogListRequest with 5 elements"),
    ("sequence of six", ["list", ["tools", None, [], None, None, 1]], "invalid length 6, expected 5 elements in sequence"),
    ("no kind", {"op": "list", "request": {"query": "q"}}, "missing field `kind`"),
    ("unknown key", listing(page=1), "unknown field `page`, expected one of `kind`, `query`, `grant_digests`, `limit`, `cursor`"),
    ("key index 5", {"op": "list", "request": {Raw(fixint(5)): 1}}, "invalid value: integer `5`, expected field index 0 <= i < 5"),
    ("kind repeated", listing(**{}) | {"request": {"kind": "tools", Raw(fixint(0)): "tools"}}, "duplicate field `kind`"),
    ("kind to 1", listing(kind={"prompts": 1}), "invalid type: integer `1`, expected unit"),
    ("kind bare index", listing(kind=2), "invalid type: integer `2`, expected string or map"),
    ("kind as bin", listing(kind=b"tools"), "invalid type: byte array, expected string or map"),
    ("kind empty map", listing(kind={}), "invalid value: map, expected map with a single key"),
    ("kind unknown", listing(kind="Tools"), f"unknown variant `Tools`, expected {KINDS}"),
    ("kind index 5", listing(kind={Raw(fixint(5)): None}), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("grants nil", listing(grant_digests=None), "invalid type: unit value, expected an array containing at most 64 items"),
    ("grants text", listing(grant_digests=D1), f'invalid type: string "{D1}", expected an array containing at most 64 items'),
    ("65 grants", listing(grant_digests=[D1] * 65), "collection exceeds 64 items"),
    ("65 malformed grants", listing(grant_digests=[1] * 65), "collection exceeds 64 items"),
    ("grant upper case", listing(grant_digests=[D1, D1.upper()]), "value must be exactly 32 bytes encoded as lowercase hex"),
    ("grant of 63 characters", listing(grant_digests=[D1[:63]]), "value must be exactly 32 bytes encoded as lowercase hex"),
    ("grant as bin", listing(grant_digests=[D1.encode()]),
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ("limit 65536", listing(limit=65536), "invalid value: integer `65536`, expected u16"),
    ("limit float", listing(limit=1.5), "invalid type: floating point `1.5`, expected u16"),
    ("query integer", listing(query=1), "invalid type: integer `1`, expected a string"),
    ("cursor without digest", listing(cursor={"after_name": "n", "after_id": "i"}), "missing field `snapshot_digest`"),
    ("cursor without id", listing(cursor={"after_name": "n"}), "missing field `after_id`"),
    ("cursor extra key", listing(cursor=fleet_cursor() | {"x": 1}),
     "unknown field `x`, expected one of `after_name`, `after_id`, `snapshot_digest`"),
    ("cursor sequence of two", listing(cursor=["n", "i"]), "invalid length 2, expected struct FleetCatalogCursor with 3 elements"),
    ("cursor sequence of four", listing(cursor=["n", "i", D2, 1]), "invalid length 4, expected 3 elements in sequence"),
    ("cursor digest with a prefix", listing(cursor=fleet_cursor(digest="sha256:" + D2)),
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("lookup, grants alone", lookup(grant_digests=[]), "missing field `ids`"),
    ("lookup of 257 ids", lookup(ids=["x"] * 257), "collection exceeds 256 items"),
    ("lookup ids nil", lookup(ids=None), "invalid type: unit value, expected an array containing at most 256 items"),
    ("lookup id integer", lookup(ids=["a", 1]), "invalid type: integer `1`, expected a string"),
    ("lookup unknown key", lookup(ids=[], kind="tools"), "unknown field `kind`, expected `ids` or `grant_digests`"),
    ("lookup key index 2", lookup(**{}) | {"request": {Raw(fixint(2)): []}},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("lookup empty sequence", ["lookup", []], "invalid length 0, expected struct FleetCatalogLookupRequest with 2 elements"),
    ("lookup sequence of three", ["lookup", [[], [], []]], "invalid length 3, expected 2 elements in sequence"),
    ("lookup, 65 grants", lookup(ids=[], grant_digests=[D1] * 65), "collection exceeds 64 items"),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in LISTING_ACCEPTED], ids=[c[0] for c in LISTING_ACCEPTED])
def test_listing_accepted(sent, written):
    assert fleet_body(sent) == fleet_written(written)


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in LISTING_REFUSED], ids=[c[0] for c in LISTING_REFUSED])
def test_listing_refused(sent, message):
    assert fleet_error(sent) == message


def test_long_texts_take_their_longer_headers():
    long_query = "q" * 40
    out = fleet_body(listing(query=Raw(text(long_query))))
    assert str8(long_query) in out
    assert fleet_body(listing(query=Raw(b"\xda\x00\x01q"))) == fleet_written(listing_written(query="q"))


# --- canonical output is a fixed point -------------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
u32s = st.integers(0, 2**32 - 1)
u16s = st.integers(0, 2**16 - 1)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
connectors = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=8)


server_params = st.fixed_dictionaries(
    {"name": texts, "url": texts, "ttl_secs": u64s},
    optional={"resources_json": texts,
              "transport": unit_spelling(["unspecified", "stdio", "streamable_http", "sse", "http"]),
              "desired": unit_spelling(["enabled", "disabled"])})
server_cursors = st.one_of(
    st.builds(lambda n, r, d: {"after_name": n, "registry_revision": r, "registry_digest": d}, texts, u64s, digests),
    st.builds(lambda n, r, d: [n, r, d], texts, u64s, digests))
list_params = st.one_of(
    st.fixed_dictionaries({}, optional={"limit": st.none() | u16s, "cursor": st.none() | server_cursors}),
    st.lists(st.none() | u16s, max_size=1),
    st.builds(lambda n, c: [n, c], st.none() | u16s, st.none() | server_cursors),
).map(lambda request: {"request": request})
SERVER_CASES = st.one_of(st.tuples(st.just("RegisterServer"), server_params),
                         st.tuples(st.just("ListRegisteredServers"), list_params))


@settings(max_examples=150)
@given(SERVER_CASES)
def test_server_bodies_are_fixed_points(case):
    name, params = case
    out = _canonical_request_body(request(fixstr(name), ("params", packed(params))))
    assert _canonical_request_body(as_frame(out)) == out
    assert msgpack.unpackb(out, raw=False, strict_map_key=False)["method"] == name


scopes = st.one_of(st.just({"authority": "tenant_local"}), st.just(["tenant_local"]),
                   st.builds(lambda d: {"authority": "oauth_grant", "grant_digest": d}, digests),
                   st.builds(lambda d: ["oauth_grant", d], digests))
outcomes = st.one_of(st.just({"status": "reachable"}), st.just([0]),
                     st.builds(lambda e: {"status": "unreachable", "error": e}, texts),
                     st.builds(lambda e: ["unreachable", e], texts))
counts = st.one_of(st.lists(u32s, min_size=4, max_size=4),
                   st.builds(lambda a, b, c, d: {"tools": a, "skills": b, "prompts": c, "resources": d},
                             u32s, u32s, u32s, u32s))
discoveries = st.fixed_dictionaries(
    {"server_name": texts, "scope": scopes, "connector": connectors, "outcome": outcomes, "counts": counts},
    optional={"expected_revision": st.none() | u64s})
overrides = st.builds(lambda t: {"field": "skill_type", "skill_type": t},
                      unit_spelling(["skill", "workflow", "graph", "mcp_skill"]))
set_requests = st.fixed_dictionaries({"component_id": texts, "value": overrides},
                                     optional={"expected_revision": st.none() | u64s})
clear_requests = st.fixed_dictionaries({"component_id": texts, "field": unit_spelling(["skill_type"])},
                                       optional={"expected_revision": st.none() | u64s})
fleet_cursors = st.builds(lambda n, i, d: {"after_name": n, "after_id": i, "snapshot_digest": d}, texts, texts, digests)
list_requests = st.fixed_dictionaries(
    {"kind": unit_spelling(["discoveries", "tools", "prompts", "resources", "skills"])},
    optional={"query": st.none() | texts, "grant_digests": st.lists(digests, max_size=3),
              "limit": st.none() | u16s, "cursor": st.none() | fleet_cursors})
lookup_requests = st.fixed_dictionaries({"ids": st.lists(texts, max_size=4)},
                                        optional={"grant_digests": st.lists(digests, max_size=3)})
fleet_ops = st.one_of(
    st.tuples(st.just("record_discovery"), discoveries),
    st.tuples(st.just("set_override"), set_requests),
    st.tuples(st.just("clear_override"), clear_requests),
    st.tuples(st.just("list"), list_requests),
    st.tuples(st.just("lookup"), lookup_requests),
)


@settings(max_examples=200)
@given(fleet_ops, st.booleans())
def test_fleet_bodies_are_fixed_points(op, as_sequence):
    tag, payload = op
    params = {"op": [tag, payload] if as_sequence else {"request": payload, "op": tag}}
    out = _canonical_request_body(request(fixstr("FleetCatalog"), ("params", packed(params))))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert written["method"] == "FleetCatalog"
    assert list(written["params"]["op"]) == ["op", "request"]
    assert written["params"]["op"]["op"] == tag
