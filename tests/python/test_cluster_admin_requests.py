"""Canonical bodies of the audit-log, administration, maintenance and telemetry operations.

`AuditAppend`, `AuditReadEvent` and `AuditProveInclusion` append to, read from and prove entries
of the audit log; `Backup`, `Restore`, `CancelRequest`, `ResourceStatsPage` and `Reconcile`
administer a running service; `Maintain` asks for a maintenance sweep and `TelemetryDerive`
for a telemetry derivation. Each reads its params map by the family rule (map only, keys by
name as str or bin or by field index, unknown keys refused, required keys reported in
declaration order) and is written back with every field in declaration order: texts as str,
opaque documents as bin whatever form they came in, integers in their smallest form, the
eviction threshold as a double, absent optional values as nil, an absent audit class as the
empty text, an absent page size as 128, an absent summary as false and absent telemetry
streams as the empty list.
"""

from __future__ import annotations

import math
import struct

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    FALSE,
    NIL,
    TRUE,
    array,
    bin8,
    bin16,
    bin32,
    canonical_body,
    f32,
    f64,
    fixarray,
    fixint,
    fixmap,
    fixstr,
    i8,
    negfixint,
    request,
    text,
    u8,
    u16,
    u32,
    u64,
)
from request_frames import (
    canonical_params as canonical,
    params_body as body,
    params_error as error,
    params_map as params,
)
from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
OPT_TEXT = "optional text"
U64 = "u64"
USIZE = "usize"
OPT_U64 = "optional u64"
BOOL = "bool"
F64 = "f64"
BYTES = "bytes"
TEXTS = "text list"

AUDIT = tuple(Operation(*entry) for entry in (
    ("AuditAppend", 145,
     (req("op", TEXT), req("surface", TEXT), req("params_sha256", TEXT), req("status", TEXT),
      req("request_id", TEXT), opt("audit_class", TEXT))),
    ("AuditReadEvent", 146, (req("seq", U64),)),
    ("AuditProveInclusion", 147, (req("node_id", TEXT), opt("anchor_seq", OPT_U64))),
))
ADMIN = tuple(Operation(*entry) for entry in (
    ("Backup", 179, (req("destination", TEXT), opt("label", OPT_TEXT))),
    ("Restore", 180, (req("source", TEXT), req("target_shards", USIZE))),
    ("CancelRequest", 192, (req("target_req_id", U64),)),
    ("Reconcile", 194, (req("graph_name", TEXT), req("msgpack", BYTES))),
))
# The one operation without a required field: its absent keys are checked below.
STATS_PAGE = Operation("ResourceStatsPage", 193,
                       (opt("cursor", OPT_TEXT), opt("limit", USIZE), opt("summary", BOOL)))
MAINTENANCE = tuple(Operation(*entry) for entry in (
    ("Maintain", 75,
     (req("ids", TEXTS), req("now_ms", U64), req("half_life_ms", U64), req("evict_threshold", F64),
      req("delete", BOOL))),
    ("TelemetryDerive", 462,
     (req("from_ms", U64), req("to_ms", U64), opt("streams", TEXTS), req("policy_msgpack", BYTES))),
))
OPERATIONS = AUDIT + ADMIN + (STATS_PAGE,) + MAINTENANCE

# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    OPT_TEXT: lambda field: (fixstr(field), fixstr(field)),
    U64: lambda field: (u64(7), fixint(7)),
    USIZE: lambda field: (u32(300), u16(300)),
    OPT_U64: lambda field: (u16(9), fixint(9)),
    BOOL: lambda field: (TRUE, TRUE),
    F64: lambda field: (fixint(1), f64(1.0)),  # an integer is written as a double
    BYTES: lambda field: (array(fixint(1), u8(200)), bin8(b"\x01\xc8")),  # integer list -> bin
    TEXTS: lambda field: (array(bin8(b"t1"), fixstr("t1"), fixstr("")),
                          array(fixstr("t1"), fixstr("t1"), fixstr(""))),
}

FAMILY = Family(SAMPLE,
                default={TEXT: fixstr(""), OPT_TEXT: NIL, OPT_U64: NIL, USIZE: u8(128), BOOL: FALSE,
                         TEXTS: fixarray(0)},
                texts=frozenset({TEXT}), nullable_texts=frozenset({OPT_TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS

    def test_absent_keys_are_reported_or_defaulted_in_declaration_order(self, op):
        if op is STATS_PAGE:  # nothing is required: the empty map reads as the first page of 128
            assert body(op.name, fixmap(0)) == canonical(
                op.name, ("cursor", NIL), ("limit", u8(128)), ("summary", FALSE))
            return
        super().test_absent_keys_are_reported_or_defaulted_in_declaration_order(op)


# --- documented bodies -----------------------------------------------------------------------

def hexbytes(spaced: str) -> bytes:
    return bytes.fromhex(spaced.replace(" ", ""))


METHOD_KEY = "82 a6 6d 65 74 68 6f 64 "
PARAMS_KEY = "a6 70 61 72 61 6d 73 "

DOCUMENTED = [
    pytest.param("AuditReadEvent", params(("seq", u16(300))),
                 "81 a3 73 65 71 cd 01 2c", id="AuditReadEvent-300"),
    pytest.param("AuditProveInclusion", params(("node_id", fixstr("ab"))),
                 "82 a7 6e 6f 64 65 5f 69 64 a2 61 62 aa 61 6e 63 68 6f 72 5f 73 65 71 c0",
                 id="AuditProveInclusion-no-anchor"),
    pytest.param("ResourceStatsPage", fixmap(0),
                 "83 a6 63 75 72 73 6f 72 c0 a5 6c 69 6d 69 74 cc 80 a7 73 75 6d 6d 61 72 79 c2",
                 id="ResourceStatsPage-empty"),
    pytest.param("Backup", params(("destination", fixstr("d"))),
                 "82 ab 64 65 73 74 69 6e 61 74 69 6f 6e a1 64 a5 6c 61 62 65 6c c0", id="Backup-no-label"),
    pytest.param("Maintain",
                 params(("ids", array(fixstr("a"))), ("now_ms", u16(1000)), ("half_life_ms", u16(60000)),
                        ("evict_threshold", f64(0.5)), ("delete", FALSE)),
                 "85 a3 69 64 73 91 a1 61 a6 6e 6f 77 5f 6d 73 cd 03 e8"
                 " ac 68 61 6c 66 5f 6c 69 66 65 5f 6d 73 cd ea 60"
                 " af 65 76 69 63 74 5f 74 68 72 65 73 68 6f 6c 64 cb 3f e0 00 00 00 00 00 00"
                 " a6 64 65 6c 65 74 65 c2", id="Maintain"),
]


@pytest.mark.parametrize(("name", "given", "written"), DOCUMENTED)
def test_documented_params(name, given, written):
    assert body(name, given) == hexbytes(METHOD_KEY) + text(name) + hexbytes(PARAMS_KEY + written)


def test_audit_append_without_a_class_writes_the_empty_class():
    entries = (("op", fixstr("o")), ("surface", fixstr("s")), ("params_sha256", fixstr("x")),
               ("status", fixstr("ok")), ("request_id", fixstr("r")))
    out = body("AuditAppend", params(*entries))
    assert out == canonical("AuditAppend", *entries, ("audit_class", fixstr("")))
    assert out.endswith(hexbytes("ab 61 75 64 69 74 5f 63 6c 61 73 73 a0"))


@pytest.mark.parametrize(("name", "written"), [
    ("AuditVerify", "81 a6 6d 65 74 68 6f 64 ab 41 75 64 69 74 56 65 72 69 66 79"),
    ("Ping", "81 a6 6d 65 74 68 6f 64 a4 50 69 6e 67"),
    ("Health", "81 a6 6d 65 74 68 6f 64 a6 48 65 61 6c 74 68"),
    ("Shutdown", "81 a6 6d 65 74 68 6f 64 a8 53 68 75 74 64 6f 77 6e"),
])
def test_operations_without_params_are_the_tag_alone(name, written):
    assert _canonical_request_body(request(fixstr(name))) == hexbytes(written) == canonical_body(name)
    assert _canonical_request_body(request(fixstr(name), ("params", NIL))) == hexbytes(written)
    assert error(name, fixmap(0)) == f"invalid type: map, expected unit variant Method::{name}"


# --- field kinds -----------------------------------------------------------------------------

@pytest.mark.parametrize(("given", "written"), [
    (fixint(0), fixint(0)),
    (fixint(127), fixint(127)),
    (u64(128), u8(128)),
    (i8(5), fixint(5)),  # a signed form that is not negative
    (u16(300), u16(300)),
    (u64(2**64 - 1), u64(2**64 - 1)),
])
def test_unsigned_fields_take_their_smallest_form(given, written):
    assert body("AuditReadEvent", params(("seq", given))) == canonical("AuditReadEvent", ("seq", written))
    assert body("CancelRequest", params(("target_req_id", given))) == \
        canonical("CancelRequest", ("target_req_id", written))
    assert body("Restore", params(("source", fixstr("s")), ("target_shards", given))) == \
        canonical("Restore", ("source", fixstr("s")), ("target_shards", written))
    assert body("ResourceStatsPage", params(("limit", given))) == \
        canonical("ResourceStatsPage", ("cursor", NIL), ("limit", written), ("summary", FALSE))


# (operation, the params without the field, the field, its expected text)
UNSIGNED_FIELDS = [
    ("AuditReadEvent", (), "seq", "u64"),
    ("AuditProveInclusion", (("node_id", fixstr("n")),), "anchor_seq", "u64"),
    ("CancelRequest", (), "target_req_id", "u64"),
    ("Restore", (("source", fixstr("s")),), "target_shards", "usize"),
    ("ResourceStatsPage", (), "limit", "usize"),
    ("Maintain", (("ids", fixarray(0)), ("half_life_ms", fixint(0)), ("evict_threshold", fixint(0)),
                  ("delete", FALSE)), "now_ms", "u64"),
    ("TelemetryDerive", (("from_ms", fixint(0)), ("policy_msgpack", bin8(b""))), "to_ms", "u64"),
]


@pytest.mark.parametrize(("name", "rest", "field", "expected"), UNSIGNED_FIELDS,
                         ids=[f"{n}-{f}" for n, _, f, _ in UNSIGNED_FIELDS])
@pytest.mark.parametrize(("given", "found", "how"), [
    (negfixint(-1), "integer `-1`", "value"),
    (f64(1.0), "floating point `1.0`", "type"),
    (f32(5.0), "floating point `5.0`", "type"),
    (fixstr("1"), 'string "1"', "type"),
    (TRUE, "boolean `true`", "type"),
], ids=["negative", "float64", "float32", "str", "bool"])
def test_unsigned_field_refusals(name, rest, field, expected, given, found, how):
    assert error(name, params(*rest, (field, given))) == f"invalid {how}: {found}, expected {expected}"


@pytest.mark.parametrize(("name", "rest", "field", "expected"), [
    ("AuditReadEvent", (), "seq", "u64"),
    ("CancelRequest", (), "target_req_id", "u64"),
    ("ResourceStatsPage", (), "limit", "usize"),
    ("Maintain", (), "delete", "a boolean"),
    ("ResourceStatsPage", (), "summary", "a boolean"),
    ("Maintain", (), "evict_threshold", "f64"),
    ("TelemetryDerive", (), "streams", "a sequence"),
    ("Maintain", (), "ids", "a sequence"),
    ("Reconcile", (("graph_name", fixstr("g")),), "msgpack", "byte array"),
    ("AuditAppend", (), "audit_class", "a string"),
])
def test_nil_is_no_value_where_the_field_is_not_optional(name, rest, field, expected):
    assert error(name, params(*rest, (field, NIL))) == f"invalid type: unit value, expected {expected}"


@pytest.mark.parametrize(("given", "found"), [
    (fixint(0), "integer `0`"),
    (fixint(1), "integer `1`"),
    (fixstr("true"), 'string "true"'),
])
def test_switches_take_only_a_boolean(given, found):
    assert error("ResourceStatsPage", params(("summary", given))) == \
        f"invalid type: {found}, expected a boolean"
    assert error("Maintain", params(("delete", given))) == f"invalid type: {found}, expected a boolean"


def maintain(threshold: bytes) -> bytes:
    return params(("ids", fixarray(0)), ("now_ms", fixint(0)), ("half_life_ms", fixint(0)),
                  ("evict_threshold", threshold), ("delete", TRUE))


def maintained(threshold: bytes) -> bytes:
    return canonical("Maintain", ("ids", fixarray(0)), ("now_ms", fixint(0)), ("half_life_ms", fixint(0)),
                     ("evict_threshold", threshold), ("delete", TRUE))


@pytest.mark.parametrize(("given", "written"), [
    (fixint(1), "cb 3f f0 00 00 00 00 00 00"),
    (negfixint(-2), "cb c0 00 00 00 00 00 00 00"),
    (u64(2**53), "cb 43 40 00 00 00 00 00 00"),
    (f32(0.5), "cb 3f e0 00 00 00 00 00 00"),
    (f64(-0.0), "cb 80 00 00 00 00 00 00 00"),
    (f64(math.inf), "cb 7f f0 00 00 00 00 00 00"),
    (b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01", "cb 7f f8 00 00 00 00 00 01"),  # a NaN, payload kept
])
def test_the_threshold_is_written_as_a_double_without_a_range_check(given, written):
    assert body("Maintain", maintain(given)) == maintained(hexbytes(written))


@pytest.mark.parametrize(("name", "rest", "field"), [
    ("Reconcile", (("graph_name", fixstr("g")),), "msgpack"),
    ("TelemetryDerive", (("from_ms", fixint(1)), ("to_ms", fixint(0)), ("streams", array(fixstr("s")))),
     "policy_msgpack"),
], ids=["Reconcile", "TelemetryDerive"])
@pytest.mark.parametrize(("given", "written"), [
    (fixstr("héllo"), bin8("héllo".encode())),  # a str: its UTF-8 bytes
    (fixstr(""), bin8(b"")),
    (fixarray(0), bin8(b"")),
    (array(u8(0xc1), fixint(0)), bin8(b"\xc1\x00")),  # never checked to be MessagePack
    (bin32(b"\x01" * 300), b"\xc5\x01\x2c" + b"\x01" * 300),
    (bin16(b"\x02" * 65535), b"\xc5\xff\xff" + b"\x02" * 65535),
    (bin32(b"\x03" * 65536), b"\xc6\x00\x01\x00\x00" + b"\x03" * 65536),
], ids=["str", "empty-str", "empty-array", "byte-list", "300-bytes", "65535-bytes", "65536-bytes"])
def test_documents_are_opaque_bytes_written_as_bin(name, rest, field, given, written):
    assert body(name, params(*rest, (field, given))) == canonical(name, *rest, (field, written))


def test_telemetry_streams_absent_are_the_empty_list_in_four_entries():
    out = body("TelemetryDerive", params(("to_ms", fixint(2)), ("from_ms", fixint(9)),
                                         ("policy_msgpack", bin8(b"p"))))
    assert out == canonical("TelemetryDerive", ("from_ms", fixint(9)), ("to_ms", fixint(2)),
                            ("streams", fixarray(0)), ("policy_msgpack", bin8(b"p")))


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=40)
STRATEGY = {
    TEXT: texts,
    OPT_TEXT: st.none() | texts,
    U64: st.integers(0, 2**64 - 1),
    USIZE: st.integers(0, 2**64 - 1),
    OPT_U64: st.none() | st.integers(0, 2**64 - 1),
    BOOL: st.booleans(),
    F64: st.floats() | st.integers(-2**63, 2**64 - 1),
    BYTES: st.binary(max_size=300),
    TEXTS: st.lists(texts, max_size=5),
}
LEFT_OUT = {TEXT: "", OPT_TEXT: None, OPT_U64: None, USIZE: 128, BOOL: False, TEXTS: []}


def same(got, sent, kind) -> bool:
    if kind == F64:
        return struct.pack(">d", got) == struct.pack(">d", float(sent))
    return got == sent


def check_fixed_point(op, values):
    written = written_params(op, values)
    for field, kind, required in op.fields:
        sent = values[field] if field in values else LEFT_OUT[kind]
        assert same(written[field], sent, kind), field


@settings(max_examples=200, deadline=None)
@given(typed_params(AUDIT, STRATEGY, shuffled=True))
def test_audit_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(typed_params(ADMIN + (STATS_PAGE,), STRATEGY, shuffled=True))
def test_administration_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(typed_params(MAINTENANCE, STRATEGY, shuffled=True))
def test_maintenance_and_telemetry_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)
