"""Canonical bodies of the change, ledger and mutation request operations.

`GetLedger` and `ClearLedger` carry no params. The other nine read a small params record from a
map only (keys by name as str or bin, or by index as positive fixint, uint 8 or uint 64; unknown
keys refused) and are written back as {"method": name, "params": {fields in declaration order}}.
Texts are carried as given, lists keep their order and have no cap, and an absent `partition` of
`GetChangeCursor` is the empty text.
"""

from __future__ import annotations

import hashlib
import struct

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, enc, array16, canonical_body, decode_error, f64, fixint, negfixint, request, text, u8, u16,
    u32, u64,
)


# --- frames and bodies ----------------------------------------------------------------------

def op_frame(name: str, params=None, *, with_params: bool = True) -> bytes:
    extra = [("params", enc(params))] if with_params else []
    return request(text(name), *extra)


def body(name: str, params) -> bytes:
    return b"\x82\xa6method" + text(name) + b"\xa6params" + enc(params)


# --- operations without params ---------------------------------------------------------------

@pytest.mark.parametrize("name", ["GetLedger", "ClearLedger"])
@pytest.mark.parametrize("with_params", [False, True], ids=["params absent", "params nil"])
def test_ledger_reads_carry_the_tag_only(name, with_params):
    out = _canonical_request_body(op_frame(name, None, with_params=with_params))
    assert out == canonical_body(name)


def test_get_ledger_bytes():
    assert _canonical_request_body(op_frame("GetLedger")) == b"\x81\xa6method\xa9GetLedger"


@pytest.mark.parametrize("params", [{}, [], 0], ids=["empty map", "empty sequence", "integer"])
@pytest.mark.parametrize("name", ["GetLedger", "ClearLedger"])
def test_ledger_reads_refuse_any_params(name, params):
    assert decode_error(op_frame(name, params)).startswith("invalid type: ")


# --- the operations with params --------------------------------------------------------------

# name -> field names in declaration order
OPERATIONS = {
    "ApplyLedger": ("transactions",),
    "ApplyChangeEnvelope": ("envelope",),
    "ApplyChangeEnvelopes": ("envelopes",),
    "ApplyChangeEnvelopeDraft": ("draft",),
    "ApplyChangeEnvelopeDrafts": ("drafts",),
    "GetChangeEnvelope": ("envelope_id", "tenant"),
    "GetContentVersion": ("object_id", "tenant"),
    "GetChangeCursor": ("source", "partition", "tenant"),
    "ApplyMutation": ("event_type", "query"),
}
TEXT_OPERATIONS = ("GetChangeEnvelope", "GetContentVersion", "GetChangeCursor", "ApplyMutation")


def expected_list(fields) -> str:
    quoted = [f"`{f}`" for f in fields]
    if len(quoted) == 1:
        return quoted[0]
    if len(quoted) == 2:
        return " or ".join(quoted)
    return "one of " + ", ".join(quoted)


def struct_text(name: str) -> str:
    return f"struct variant Method::{name}"


SHAPES = [
    (None, "unit value"),
    ([], "sequence"),
    (["a", "b"], "sequence"),
    ("x", 'string "x"'),
    (Raw(u16(1)), "integer `1`"),
    (b"\x81", "byte array"),
]


@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.parametrize(("params", "shown"), SHAPES, ids=[s[1] for s in SHAPES])
def test_params_must_be_a_map(name, params, shown):
    assert decode_error(op_frame(name, params)) == f"invalid type: {shown}, expected {struct_text(name)}"


@pytest.mark.parametrize("name", OPERATIONS)
def test_unknown_key_lists_the_fields(name):
    fields = OPERATIONS[name]
    message = f"unknown field `graph`, expected {expected_list(fields)}"
    assert decode_error(op_frame(name, {"graph": "g"})) == message
    assert decode_error(op_frame(name, {b"graph": "g"})) == message
    assert decode_error(op_frame(name, {b"\xff": "g"})) == message.replace("`graph`", "`\ufffd`")


@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.parametrize("index", [fixint, u8, u64], ids=["fixint", "uint 8", "uint 64"])
def test_index_key_past_the_fields(name, index):
    n = len(OPERATIONS[name])
    assert decode_error(op_frame(name, {Raw(index(n)): 1})) == \
        f"invalid value: integer `{n}`, expected field index 0 <= i < {n}"


KEY_KINDS = [
    (Raw(u16(0)), "integer `0`"),
    (Raw(u32(0)), "integer `0`"),
    (Raw(negfixint(-1)), "integer `-1`"),
    (Raw(f64(0.5)), "floating point `0.5`"),
    (True, "boolean `true`"),
    (None, "unit value"),
]


@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.parametrize(("key", "shown"), KEY_KINDS, ids=[k[1] for k in KEY_KINDS])
def test_key_of_another_kind(name, key, shown):
    assert decode_error(op_frame(name, {key: 1})) == f"invalid type: {shown}, expected field identifier"


# A valid value of each operation's first field (the whole-envelope operations are covered with
# real envelopes below).
FIRST_VALUES = {
    "ApplyLedger": [],
    "ApplyChangeEnvelopes": [],
    "ApplyChangeEnvelopeDrafts": [],
    "GetChangeEnvelope": "e",
    "GetContentVersion": "o",
    "GetChangeCursor": "s",
    "ApplyMutation": "e",
}


@pytest.mark.parametrize("name", FIRST_VALUES)
@pytest.mark.parametrize("second_key", ["name", "bin", "index"])
def test_duplicate_field_is_refused_before_its_second_value(name, second_key):
    first = OPERATIONS[name][0]
    key = {"name": first, "bin": first.encode(), "index": Raw(fixint(0))}[second_key]
    # The second value is not of the field's type: the repetition is reported first.
    params = {Raw(text(first)): FIRST_VALUES[name], key: Raw(u16(7))}
    assert decode_error(op_frame(name, params)) == f"duplicate field `{first}`"


@pytest.mark.parametrize("name", OPERATIONS)
def test_empty_params_name_the_first_required_field(name):
    assert decode_error(op_frame(name, {})) == f"missing field `{OPERATIONS[name][0]}`"


# --- the operations' positions in the operation table ---------------------------------------

POSITIONS = [
    ("GetLedger", 141, None), ("ClearLedger", 142, None), ("ApplyLedger", 143, {"transactions": ["x"]}),
    ("ApplyChangeEnvelopes", 154, {"envelopes": []}), ("ApplyChangeEnvelopeDrafts", 156, {"drafts": []}),
    ("GetChangeEnvelope", 157, {"envelope_id": "e", "tenant": "t"}),
    ("GetContentVersion", 158, {"object_id": "o", "tenant": "t"}),
    ("GetChangeCursor", 159, {"source": "s", "partition": "p", "tenant": "t"}),
    ("ApplyMutation", 195, {"event_type": "e", "query": "q"}),
]


@pytest.mark.parametrize(("name", "index", "params"), POSITIONS, ids=[p[0] for p in POSITIONS])
def test_operation_named_by_its_index(name, index, params):
    # The tag as a one-entry map from the operation's index to nil reads as the name does.
    by_index = request(enc({Raw(u64(index)): None}), ("params", enc(params)))
    assert _canonical_request_body(by_index) == _canonical_request_body(op_frame(name, params))


# --- text operations -------------------------------------------------------------------------

TEXT_ACCEPTED = [
    # (id, operation, params as sent, params as written back)
    ("apply mutation", "ApplyMutation", {"event_type": "e", "query": "q"}, {"event_type": "e", "query": "q"}),
    ("apply mutation reordered", "ApplyMutation", {"query": "q", "event_type": "e"},
     {"event_type": "e", "query": "q"}),
    ("apply mutation by index", "ApplyMutation", {Raw(fixint(1)): "q", Raw(u8(0)): "e"},
     {"event_type": "e", "query": "q"}),
    ("apply mutation bin key and bin text", "ApplyMutation", {b"query": b"q", "event_type": "e"},
     {"event_type": "e", "query": "q"}),
    ("apply mutation long texts", "ApplyMutation", {"event_type": "e" * 300, "query": "q" * 70000},
     {"event_type": "e" * 300, "query": "q" * 70000}),
    ("content version by index", "GetContentVersion", {Raw(fixint(0)): "o", Raw(u64(1)): "t"},
     {"object_id": "o", "tenant": "t"}),
    ("change envelope with empty texts", "GetChangeEnvelope", {"envelope_id": "", "tenant": ""},
     {"envelope_id": "", "tenant": ""}),
    ("tenant with blanks and a slash", "GetChangeEnvelope", {"envelope_id": "e", "tenant": " a/b@c "},
     {"envelope_id": "e", "tenant": " a/b@c "}),
    ("content version, tenant with path text", "GetContentVersion", {"object_id": "..", "tenant": "../t"},
     {"object_id": "..", "tenant": "../t"}),
    ("cursor without partition", "GetChangeCursor", {"source": "s", "tenant": "t"},
     {"source": "s", "partition": "", "tenant": "t"}),
    ("cursor with partition", "GetChangeCursor", {"tenant": "t", "partition": "p", "source": "s"},
     {"source": "s", "partition": "p", "tenant": "t"}),
    ("cursor by index", "GetChangeCursor", {Raw(fixint(2)): "t", Raw(fixint(1)): "p", Raw(fixint(0)): "s"},
     {"source": "s", "partition": "p", "tenant": "t"}),
    ("cursor with empty partition", "GetChangeCursor", {"source": "s", "partition": "", "tenant": "t"},
     {"source": "s", "partition": "", "tenant": "t"}),
]


@pytest.mark.parametrize(("name", "sent", "written"), [c[1:] for c in TEXT_ACCEPTED], ids=[c[0] for c in TEXT_ACCEPTED])
def test_text_params_are_written_canonically(name, sent, written):
    out = _canonical_request_body(op_frame(name, sent))
    assert out == body(name, written)
    assert _canonical_request_body(op_frame(name, written)) == out


def test_cursor_without_partition_writes_an_empty_str():
    out = _canonical_request_body(op_frame("GetChangeCursor", {"source": "s", "tenant": "t"}))
    assert out.endswith(b"\xa9partition\xa0\xa6tenant\xa1t")


TEXT_REFUSED = [
    ("cursor without source", "GetChangeCursor", {"partition": "p", "tenant": "t"}, "missing field `source`"),
    ("cursor without tenant", "GetChangeCursor", {"source": "s"}, "missing field `tenant`"),
    ("cursor without both", "GetChangeCursor", {"partition": "p"}, "missing field `source`"),
    ("cursor partition nil", "GetChangeCursor", {"source": "s", "partition": None, "tenant": "t"},
     "invalid type: unit value, expected a string"),
    ("content version without tenant", "GetContentVersion", {"object_id": "o"}, "missing field `tenant`"),
    ("content version key 2", "GetContentVersion", {"object_id": "o", "tenant": "t", Raw(fixint(2)): "x"},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("change envelope without envelope_id", "GetChangeEnvelope", {"tenant": "t"}, "missing field `envelope_id`"),
    ("apply mutation extra key", "ApplyMutation", {"event_type": "e", "query": "q", "graph": "g"},
     "unknown field `graph`, expected `event_type` or `query`"),
    ("apply mutation without query", "ApplyMutation", {"event_type": "e"}, "missing field `query`"),
    ("apply mutation query nil", "ApplyMutation", {"event_type": "e", "query": None},
     "invalid type: unit value, expected a string"),
    ("apply mutation query integer", "ApplyMutation", {"event_type": "e", "query": 1},
     "invalid type: integer `1`, expected a string"),
    ("apply mutation query sequence", "ApplyMutation", {"event_type": "e", "query": ["q"]},
     "invalid type: sequence, expected a string"),
    ("apply mutation query bin not UTF-8", "ApplyMutation", {"event_type": "e", "query": b"\xc3\x28"},
     "invalid value: byte array, expected a string"),
    ("apply mutation bad value before a missing field", "ApplyMutation", {"query": 1},
     "invalid type: integer `1`, expected a string"),
]


@pytest.mark.parametrize(("name", "params", "message"), [c[1:] for c in TEXT_REFUSED], ids=[c[0] for c in TEXT_REFUSED])
def test_text_params_refused(name, params, message):
    assert decode_error(op_frame(name, params)) == message


# Any accepted spelling of a text operation's params (keys by name as str or bin, or by index in
# the three index forms, in any order; texts as str or bin) is written as the record in
# declaration order, and that body is a fixed point.

def key_forms(name: str, index: int):
    return st.sampled_from([name, name.encode(), Raw(fixint(index)), Raw(u8(index)), Raw(u64(index))])


@st.composite
def spelled_text_params(draw):
    name = draw(st.sampled_from(TEXT_OPERATIONS))
    fields = OPERATIONS[name]
    values = {f: draw(st.text(max_size=8)) for f in fields}
    present = [f for f in fields if f != "partition" or draw(st.booleans())]
    order = draw(st.permutations(present))
    sent = {}
    for f in order:
        key = draw(key_forms(f, fields.index(f)))
        sent[key] = values[f].encode() if draw(st.booleans()) else values[f]
    written = {f: values[f] if f in present else "" for f in fields}
    return name, sent, written


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(spelled_text_params())
def test_text_params_spellings_are_written_canonically(case):
    name, sent, written = case
    out = _canonical_request_body(op_frame(name, sent))
    assert out == body(name, written)
    assert _canonical_request_body(op_frame(name, written)) == out


# --- the ledger ------------------------------------------------------------------------------

@pytest.mark.parametrize(("transactions", "written"), [
    ([], []),
    (["a"], ["a"]),
    (["b", "a", "b", ""], ["b", "a", "b", ""]),
    ([b"x", "y"], ["x", "y"]),
    ([str(n) for n in range(40)], [str(n) for n in range(40)]),
], ids=["empty", "one", "order and repeats kept", "bin item", "forty items"])
def test_apply_ledger_keeps_the_list(transactions, written):
    out = _canonical_request_body(op_frame("ApplyLedger", {"transactions": transactions}))
    assert out == body("ApplyLedger", {"transactions": written})


def test_apply_ledger_empty_list_is_an_empty_array():
    out = _canonical_request_body(op_frame("ApplyLedger", {"transactions": []}))
    assert out == b"\x82\xa6method\xabApplyLedger\xa6params\x81\xactransactions\x90"


@pytest.mark.parametrize(("transactions", "message"), [
    (None, "invalid type: unit value, expected a sequence"),
    ({}, "invalid type: map, expected a sequence"),
    ("a", 'invalid type: string "a", expected a sequence'),
    (["a", 1, None], "invalid type: integer `1`, expected a string"),
    (["a", b"\xff"], "invalid value: byte array, expected a string"),
    ([None], "invalid type: unit value, expected a string"),
], ids=["nil", "map", "text", "integer item", "bin item not UTF-8", "nil item"])
def test_apply_ledger_refusals(transactions, message):
    assert decode_error(op_frame("ApplyLedger", {"transactions": transactions})) == message


# --- envelope operations: the params records -------------------------------------------------

LIST_OPERATIONS = {"ApplyChangeEnvelopes": "envelopes", "ApplyChangeEnvelopeDrafts": "drafts"}
SINGLE_OPERATIONS = {"ApplyChangeEnvelope": "envelope", "ApplyChangeEnvelopeDraft": "draft"}


@pytest.mark.parametrize("name", LIST_OPERATIONS)
def test_empty_envelope_lists_are_written_as_empty_arrays(name):
    field = LIST_OPERATIONS[name]
    out = _canonical_request_body(op_frame(name, {field: []}))
    assert out == body(name, {field: []})
    assert out.endswith(text(field) + b"\x90")


@pytest.mark.parametrize("name", LIST_OPERATIONS)
@pytest.mark.parametrize(("value", "shown"), [(None, "unit value"), ({}, "map"), (1, "integer `1`")],
                         ids=["nil", "map", "integer"])
def test_envelope_lists_must_be_sequences(name, value, shown):
    field = LIST_OPERATIONS[name]
    assert decode_error(op_frame(name, {field: value})) == f"invalid type: {shown}, expected a sequence"


@pytest.mark.parametrize("name", SINGLE_OPERATIONS)
def test_single_envelope_field_rules(name):
    field = SINGLE_OPERATIONS[name]
    assert decode_error(op_frame(name, {})) == f"missing field `{field}`"
    assert decode_error(op_frame(name, {"envelopes": []})) == f"unknown field `envelopes`, expected `{field}`"


# --- envelope operations with whole envelopes ------------------------------------------------

def scope_identity(tenant="t", graph="g", incarnation="i") -> dict:
    """A graph-scope identity record carrying its correct digest."""
    data = b"ov/mutation-scope-identity/v1\x00\x00"
    for part in (tenant, "graph", graph, incarnation):
        raw = part.encode()
        data += struct.pack(">I", len(raw)) + raw
    digest = list(hashlib.sha256(data).digest())
    return {"tenant": tenant, "scope": {"kind": "graph", "graph": graph}, "incarnation_id": incarnation,
            "identity_digest": Raw(array16(32) + b"".join(msgpack.packb(b) for b in digest))}


MAINTENANCE = {"maintenance": {"serving_principal": "p", "kind": "k", "subject": "s", "maintenance_key": "m"}}
CONTENT_VERSION = {"object_id": "o", "digest_algorithm": "sha256", "digest": "d",
                   "source_version": {"kind": "sequence", "value": 1}}
PRIVACY = {"policy_version": "1", "sanitizer_version": "1", "sanitized_payload_digest": "x"}


def envelope(envelope_id="e1") -> dict:
    batch = {"schema_version": 1, "batch_id": "b", "envelope": MAINTENANCE, "identity": scope_identity(),
             "placement_epoch": 0, "version_expectation": "unversioned", "operations": [], "outbox": [],
             "created_at_ms": 5}
    return {"schema_version": 1, "envelope_id": envelope_id, "mutation": batch, "content_version": CONTENT_VERSION,
            "privacy": PRIVACY}


def draft(envelope_id="d1") -> dict:
    return {"schema_version": 1, "envelope_id": envelope_id, "mutation": {"batch_id": "b", "operations": []},
            "privacy": PRIVACY, "content_version": CONTENT_VERSION}


# operation -> (field, list operation, list field, builder, record text)
ENVELOPE_KINDS = {
    "envelope": ("ApplyChangeEnvelope", "envelope", "ApplyChangeEnvelopes", "envelopes", envelope,
                 "struct ChangeEnvelope"),
    "draft": ("ApplyChangeEnvelopeDraft", "draft", "ApplyChangeEnvelopeDrafts", "drafts", draft,
              "struct ChangeEnvelopeDraft"),
}


def canonical_item(kind: str, item: dict) -> bytes:
    """The canonical bytes of one envelope or draft, as the single operation writes it."""
    name, field, *_ = ENVELOPE_KINDS[kind]
    out = _canonical_request_body(op_frame(name, {field: item}))
    prefix = body(name, {field: Raw(b"")})
    assert out.startswith(prefix)
    return out[len(prefix):]


@pytest.mark.parametrize("kind", ENVELOPE_KINDS)
def test_single_envelope_is_written_under_its_field(kind):
    name, field, _, _, build, _ = ENVELOPE_KINDS[kind]
    item = canonical_item(kind, build())
    # Only the required fields and the empty lists are written: ten entries.
    assert item[0] == 0x8A
    assert len(msgpack.unpackb(item, strict_map_key=False)) == 10
    # Fed back as params, the canonical body is a fixed point.
    out = _canonical_request_body(op_frame(name, {field: Raw(item)}))
    assert out == body(name, {field: Raw(item)})


@pytest.mark.parametrize("kind", ENVELOPE_KINDS)
def test_envelope_lists_keep_their_order(kind):
    _, _, name, field, build, _ = ENVELOPE_KINDS[kind]
    first, second, third = (canonical_item(kind, build(f"id{n}")) for n in range(3))
    out = _canonical_request_body(op_frame(name, {field: [build("id2"), build("id0"), build("id1"), build("id2")]}))
    assert out == body(name, {field: [Raw(third), Raw(first), Raw(second), Raw(third)]})


@pytest.mark.parametrize("kind", ENVELOPE_KINDS)
def test_envelope_field_twice_is_refused_before_its_second_value(kind):
    name, field, _, _, build, _ = ENVELOPE_KINDS[kind]
    params = {field: build(), field.encode(): Raw(u16(7))}
    assert decode_error(op_frame(name, params)) == f"duplicate field `{field}`"
    params = {Raw(fixint(0)): build(), field: Raw(u16(7))}
    assert decode_error(op_frame(name, params)) == f"duplicate field `{field}`"


@pytest.mark.parametrize("kind", ENVELOPE_KINDS)
def test_envelope_failures_pass_through_unchanged(kind):
    name, field, list_name, list_field, build, record = ENVELOPE_KINDS[kind]
    assert decode_error(op_frame(name, {field: None})) == f"invalid type: unit value, expected {record}"
    assert decode_error(op_frame(list_name, {list_field: [build(), 1]})) == \
        f"invalid type: integer `1`, expected {record}"
    broken = build()
    del broken["privacy"]
    assert decode_error(op_frame(name, {field: broken})) == "missing field `privacy`"
    assert decode_error(op_frame(list_name, {list_field: [build(), broken]})) == "missing field `privacy`"


# --- the scope identity digest through a whole request ---------------------------------------

GRAPH_DIGEST = "cc045418070622745d015959a92c7ecc131265d52884327089e328ad16e3ee75"
NATIVE_DIGEST = "d2df3c7769775de655c8564902caf3c9618357d2ce953ddec6a0e041225152d9"


def identity_with(scope: dict, digest_hex: str) -> dict:
    digest = bytes.fromhex(digest_hex)
    return {"tenant": "acme", "scope": scope, "incarnation_id": "i-7",
            "identity_digest": Raw(array16(32) + b"".join(msgpack.packb(b) for b in digest))}


def flipped(digest_hex: str) -> str:
    return digest_hex[:-1] + ("4" if digest_hex[-1] != "4" else "5")


@pytest.mark.parametrize(("scope", "digest", "outcome"), [
    ({"kind": "graph", "graph": "orders"}, GRAPH_DIGEST, None),
    ({"kind": "native", "domain": "kv_store", "resource": "cache"}, NATIVE_DIGEST, None),
    ({"kind": "graph", "graph": "orders"}, flipped(GRAPH_DIGEST), "mutation scope identity digest mismatch"),
    ({"kind": "graph", "graph": "orders"}, NATIVE_DIGEST, "mutation scope identity digest mismatch"),
    ({"kind": "native", "domain": "kv_store", "resource": "cache"}, GRAPH_DIGEST,
     "mutation scope identity digest mismatch"),
    ({"kind": "native", "domain": "graph_rows", "resource": "cache"}, NATIVE_DIGEST,
     "mutation domain 'graph_rows' cannot own a native scope"),
], ids=["graph", "native", "graph-flipped", "graph-given-native", "native-given-graph", "graph-domain-native"])
def test_scope_identity_digest_is_recomputed(scope, digest, outcome):
    item = envelope()
    item["mutation"]["identity"] = identity_with(scope, digest)
    frame_bytes = op_frame("ApplyChangeEnvelope", {"envelope": item})
    if outcome is not None:
        assert decode_error(frame_bytes) == outcome
        return
    out = _canonical_request_body(frame_bytes)
    # The digest is written back as the 32 integers it was read from.
    written = bytes(msgpack.unpackb(out, strict_map_key=False)["params"]["envelope"]["mutation"]["identity"]
                    ["identity_digest"])
    assert written.hex() == digest
