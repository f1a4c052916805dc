"""Canonical bodies of `SemanticIndex` requests, read from hand-spelled request frames.

The params hold one field, `op`: one of 22 semantic-index operations, tagged by "op" inside its
own map (the tag anywhere among the fields, or first in the sequence form), each operation's
fields beside the tag. They are written back as {"op": {"op": name, fields in declaration
order}}: every field written, an absent cursor or successor as nil, queue classes and binding
states by name, integers in their smallest form.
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
    NIL, Raw, array16, as_frame, bin8, decode_error, enc, fixint, fixstr, i8, mapping, params_frame,
    str16, u16, u32, u64,
)


# --- frames and bodies ----------------------------------------------------------------------

def frame(params, *, by_index: bool = False) -> bytes:
    return params_frame("SemanticIndex", enc(params), by_index=by_index)


def body(params) -> bytes:
    """The canonical body of a SemanticIndex request with these canonical params."""
    return b"\x82\xa6method\xadSemanticIndex\xa6params" + enc(params)


def canonical(params, **kw) -> bytes:
    return _canonical_request_body(frame(params, **kw))


def refusal(params) -> str:
    return decode_error(frame(params))


# --- nested records, each valid on its own --------------------------------------------------

def digest(d: str) -> str:
    return "sha256:" + d * 64


def scope_identity(tenant="t", graph="g", incarnation="i") -> dict:
    """A graph-scope identity record carrying its correct digest."""
    data = b"ov/mutation-scope-identity/v1\x00\x00"
    for part in (tenant, "graph", graph, incarnation):
        raw = part.encode()
        data += struct.pack(">I", len(raw)) + raw
    digest32 = list(hashlib.sha256(data).digest())
    return {"tenant": tenant, "scope": {"kind": "graph", "graph": graph}, "incarnation_id": incarnation,
            "identity_digest": Raw(array16(32) + b"".join(msgpack.packb(b) for b in digest32))}


RECORD = {
    "schema_version": 1, "batch_id": "batch", "ordinal": 0, "identity": scope_identity(),
    "committed_version": {"graph": {"source": 1, "target": 2}}, "commit_sequence": 5,
    "intent": {"topic": "semantic", "key": "k1", "payload": b"\x01\x02\x03", "headers": {}},
    "created_at_ms": 2**40,
}
LEASE = {"record": RECORD, "consumer": "worker-a", "lease_epoch": 3, "lease_until_ms": 30000, "attempt": 1}
INTENT = {
    "binding_id": "b1", "binding_digest": digest("1"), "generation": 7,
    "scope": {"scope": "entity", "source_entity_id": "e1"}, "source_revision": "r1", "stage": "S4",
    "predecessor": {"proof": "none"}, "input_digest": digest("2"), "intent_digest": digest("3"),
}
TRANSITION = {
    "intent": INTENT,
    "receipt": {"intent_digest": digest("3"), "output_digest": digest("4"), "cursor": "c1", "completed_at": "t1",
                "outcome": "completed"},
    "generation_checkpoint": None,
}
ARTIFACT_NONE = {"artifact": "none"}
VECTOR = {
    "binding_id": "b1", "binding_digest": digest("1"), "generation": 3, "source_entity_id": "e1",
    "source_revision": "r9", "model_digest": "md", "preprocess_digest": "pd", "dimension": 2,
    "purpose_id": "search", "policy_digest": "pol", "values": [Raw(b"\xca\x3f\x80\x00\x00")],
    "values_digest": digest("2"),
}
LEXICAL_MANIFEST = {
    "binding_id": "b1", "binding_digest": digest("3"), "generation": 4, "source_revision": "r10",
    "identity": {"binding_id": "b1", "binding_digest": digest("1"), "analyzer_id": "std", "analyzer_revision": "7",
                 "analyzer_config_digest": "abc", "generation": 3, "source_revision": "r9", "purpose_id": "search",
                 "policy_digest": "abc", "lexical_index_digest": digest("2")},
    "artifact_digest": digest("4"), "row_count": 0, "completed_receipt_digest": digest("5"), "completed_at": "t2",
}
GENERATION_ARTIFACT = {"artifact": "lexical_index_manifest", "manifest": LEXICAL_MANIFEST}
MANIFEST_DRAFT = {
    "binding_id": "b1", "binding_digest": digest("a"), "generation": 7,
    "source_identity": {"tenant_scope": "t", "catalog_id": "cat", "schema_id": "public", "table_id": "docs",
                        "column_id": "body", "record_identity_digest": digest("1"),
                        "source_identity_digest": digest("2")},
    "source_revision": "rev-3", "source_content_digest": digest("b"), "source_schema_revision": 1024,
    "source_schema_digest": "schema-d", "source_field_set_digest": "fields-d", "source_acl_revision": 9,
    "source_acl_digest": "acl-d", "authorization_receipt_digest": digest("c"),
    "completed_receipt_digest": digest("d"), "completed_at": "2026-01-02T03:04:05Z",
}
COMPONENTS = {"rbac_policy_revision": 1, "rbac_policy_digest": "rbac-d", "row_policy_revision": 2,
              "row_policy_digest": "row-d", "source_acl_revision": 3, "source_acl_digest": "acl-d"}
# The draft names another tenant than the operations do: nothing compares them.
DRAFT = {
    "binding_id": "b1", "tenant_id": "other-tenant", "actor_scope": "actor", "effective_actor_scope": "actor",
    "purpose_id": "search", "policy": COMPONENTS,
    "source_selector": {"kind": "sql_column_ref",
                        "selector": {"catalog_id": "cat", "schema_id": "public", "table_id": "docs",
                                     "column_id": "body"}},
    "source_schema_digest": "schema-d", "source_revision": "rev-3", "source_field_set_digest": "fields-d",
    "dimension": 384, "metric": "cosine",
    "model": {"model_id": "e5", "model_revision": "r2", "preprocess_digest": "pd", "model_digest": "md"},
    "generation": 0, "maintenance_policy_id": "nightly",
    "lexical_index": {"analyzer_id": "std", "analyzer_revision": "7", "analyzer_config_digest": "abc"},
    "ann_index": {"method": "hnsw", "parameters_digest": "p"},
    "created_at": "2026-01-01T00:00:00Z",
}
REQUEST = {
    "request_id": "r1", "tenant_id": "t", "actor_scope": "actor", "effective_actor_scope": "actor",
    "purpose_id": "search",
    "policy_identity": {"tenant_id": "t", "effective_actor_scope": "actor", "purpose_id": "search",
                        "components": COMPONENTS, "policy_digest": "pol"},
    "command": {"operation": "semantic_binding_get", "binding_id": "b1"},
    "approval": None,
}
FILTER = {"source_entity_ids": ["e1", "e2"], "required_source_revision": None, "max_results": 10}


def tb(**fields) -> dict:
    return {"tenant_id": "t", "binding_id": "b", **fields}


# One canonical value of each operation: the wire name and the fields in declaration order.
OPERATIONS = {
    "admit_binding": tb(draft=DRAFT, idempotency_key="k"),
    "refresh_binding": tb(expected_generation=7, draft=DRAFT, source_manifest=MANIFEST_DRAFT, idempotency_key="k"),
    "transition_binding": tb(expected_generation=7, next_state="live", idempotency_key="k"),
    "drop_binding": tb(expected_generation=7, idempotency_key="k"),
    "admit_source_record": tb(record=RECORD),
    "admit_source_page": tb(record=RECORD, cursor="c"),
    "admit_source_reconcile": tb(record=RECORD),
    "admit_source_replacement": tb(draft=DRAFT, source_manifest=MANIFEST_DRAFT, record=RECORD),
    "subscribe_stage_consumer": tb(consumer="w"),
    "claim_stage_leases": tb(consumer="w", queue_class="medium", limit=10, lease_ms=30000),
    "validate_stage_lease": tb(consumer="w", lease=LEASE),
    "stage_status": tb(consumer="w", queue_class="fast"),
    "complete_stage": tb(lease=LEASE, transition=TRANSITION, artifact=ARTIFACT_NONE, successor=INTENT),
    "complete_generation_stage": tb(lease=LEASE, transition=TRANSITION, artifact=GENERATION_ARTIFACT, successor=None),
    "complete_sql_source_stage": tb(lease=LEASE, transition=TRANSITION, successor=INTENT, page_cursor="p"),
    "replay_completed_sql_source_stage": tb(lease=LEASE, expected_intent=INTENT),
    "release_stage_lease": tb(lease=LEASE),
    "get_binding_request": {"request": REQUEST},
    "binding": tb(),
    "sql_source_manifest": tb(generation=7, source_entity_id="e1"),
    "list_bindings": tb(filter=FILTER, cursor="c"),
    "live_generation": tb(),
}
WIRE_NAMES = list(OPERATIONS)


def op(name: str, **changes) -> dict:
    """The params of operation `name`, fields changed by `changes` (None: written nil; ... dropped)."""
    fields = {k: v for k, v in {**OPERATIONS[name], **changes}.items() if v is not ...}
    return {"op": {"op": name, **fields}}


# --- the worked bodies, byte for byte -------------------------------------------------------

BINDING_BODY = bytes.fromhex(
    "82a66d6574686f64ad53656d616e746963496e646578a6706172616d7381a26f7083a26f70a762696e64696e67"
    "a974656e616e745f6964a27431aa62696e64696e675f6964a26231")


@pytest.mark.parametrize("given", [
    {"op": {"op": "binding", "tenant_id": "t1", "binding_id": "b1"}},
    {"op": {"binding_id": "b1", "op": "binding", "tenant_id": "t1"}},
    {"op": ["binding", "t1", "b1"]},
    {"op": {"op": 18, 1: "b1", 0: "t1"}},
    {"op": {b"op": b"binding", b"tenant_id": b"t1", b"binding_id": b"b1"}},
    {Raw(fixint(0)): {"op": "binding", "tenant_id": "t1", "binding_id": "b1"}},
], ids=["declared order", "tag among the fields", "sequence", "indexes", "bytes", "params key by index"])
def test_binding_body_byte_for_byte(given):
    assert canonical(given) == BINDING_BODY
    assert canonical(given, by_index=True) == BINDING_BODY
    assert _canonical_request_body(as_frame(BINDING_BODY)) == BINDING_BODY


def test_claim_stage_leases_bytes():
    out = canonical(op("claim_stage_leases", limit=300, queue_class={2: None}))
    assert out == body(op("claim_stage_leases", limit=300, queue_class="slow_heavy"))
    assert b"\xa5limit\xcd\x01\x2c\xa8lease_ms\xcd\x75\x30" in out
    assert b"\xabqueue_class\xaaslow_heavy" in out
    assert out.index(b"\x87\xa2op\xb2claim_stage_leases") > 0


def test_drop_binding_from_a_sequence():
    assert canonical({"op": ["drop_binding", "t", "b", Raw(u32(7)), "k"]}) == (
        b"\x82\xa6method\xadSemanticIndex\xa6params\x81\xa2op"
        b"\x85\xa2op\xacdrop_binding\xa9tenant_id\xa1t\xaabinding_id\xa1b\xb3expected_generation\x07"
        b"\xafidempotency_key\xa1k")


def test_the_long_wire_name_is_written_as_str8():
    out = canonical(op("replay_completed_sql_source_stage"))
    assert b"\xa2op\xd9\x21replay_completed_sql_source_stage" in out
    given = {"op": {"op": Raw(str16("replay_completed_sql_source_stage")), **OPERATIONS["replay_completed_sql_source_stage"]}}
    assert canonical(given) == out


# --- every operation ------------------------------------------------------------------------

@pytest.mark.parametrize("name", WIRE_NAMES)
def test_every_operation_in_every_form(name):
    fields = OPERATIONS[name]
    canon = body({"op": {"op": name, **fields}})
    index = WIRE_NAMES.index(name)
    assert canonical({"op": {"op": name, **fields}}) == canon
    assert canonical({"op": {**dict(reversed(fields.items())), "op": name}}) == canon
    assert canonical({"op": [name, *fields.values()]}) == canon
    assert canonical({"op": [index, *fields.values()]}) == canon
    assert canonical({"op": {"op": Raw(u64(index)), **{Raw(fixint(k)): v for k, v in enumerate(fields.values())}}}) == canon
    # The operation's map header counts the tag and every field.
    head = b"\x81\xa2op" + bytes([0x80 | (len(fields) + 1)]) + b"\xa2op" + enc(name)
    assert head in canon
    variant = f"struct variant SemanticIndexOp::{''.join(w.title() for w in name.split('_'))}"
    n = len(fields)
    assert refusal({"op": [name, *list(fields.values())[:-1]]}) == (
        f"invalid length {n - 1}, expected {variant} with {n} element{'s' if n > 1 else ''}")


# --- accepted inputs ------------------------------------------------------------------------

ACCEPTED = [
    ("expected_generation 0", op("drop_binding", expected_generation=0), op("drop_binding", expected_generation=0)),
    ("expected_generation u64 max", op("drop_binding", expected_generation=2**64 - 1),
     op("drop_binding", expected_generation=2**64 - 1)),
    ("expected_generation as uint 32", op("drop_binding", expected_generation=Raw(u32(7))), op("drop_binding")),
    ("expected_generation as int 8", op("drop_binding", expected_generation=Raw(i8(7))), op("drop_binding")),
    ("cursor absent", op("list_bindings", cursor=...), op("list_bindings", cursor=None)),
    ("cursor nil", op("list_bindings", cursor=None), op("list_bindings", cursor=None)),
    ("cursor empty", op("list_bindings", cursor=""), op("list_bindings", cursor="")),
    ("page cursor absent", op("admit_source_page", cursor=...), op("admit_source_page", cursor=None)),
    ("page cursor empty", op("admit_source_page", cursor=""), op("admit_source_page", cursor="")),
    ("page sequence with nil cursor", {"op": ["admit_source_page", "t", "b", RECORD, None]},
     op("admit_source_page", cursor=None)),
    ("successor absent", op("complete_stage", successor=...), op("complete_stage", successor=None)),
    ("sql stage optionals absent", op("complete_sql_source_stage", successor=..., page_cursor=...),
     op("complete_sql_source_stage", successor=None, page_cursor=None)),
    ("sql stage page cursor empty", op("complete_sql_source_stage", page_cursor=""),
     op("complete_sql_source_stage", page_cursor="")),
    ("next state as a one-entry map", op("transition_binding", next_state={"live": None}), op("transition_binding")),
    ("next state by index", op("transition_binding", next_state={5: {}}),
     op("transition_binding", next_state="dropping")),
    ("queue class by bytes key", op("stage_status", queue_class={b"slow_heavy": None}),
     op("stage_status", queue_class="slow_heavy")),
    ("limit 0", op("claim_stage_leases", limit=0), op("claim_stage_leases", limit=0)),
    ("limit u32 max", op("claim_stage_leases", limit=2**32 - 1), op("claim_stage_leases", limit=2**32 - 1)),
    ("generation u64 max", op("sql_source_manifest", generation=2**64 - 1), op("sql_source_manifest", generation=2**64 - 1)),
    ("binding id as bytes", op("binding", binding_id=b"b"), op("binding")),
    ("lease consumer differs", op("validate_stage_lease", consumer="other"), op("validate_stage_lease", consumer="other")),
    ("vector stage artifact", op("complete_stage", artifact={"artifact": "vector", "vector": VECTOR}),
     op("complete_stage", artifact={"artifact": "vector", "vector": VECTOR})),
    ("request key as bytes", {"op": {"op": "get_binding_request", b"request": REQUEST}}, op("get_binding_request")),
    ("tag as bytes key", {"op": {b"op": "binding", **tb()}}, op("binding")),
]


@pytest.mark.parametrize(("given", "written"), [c[1:] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_accepted(given, written):
    out = canonical(given)
    assert out == body(written)
    assert _canonical_request_body(as_frame(out)) == out


def test_record_and_reconcile_differ_only_in_the_name():
    record = canonical(op("admit_source_record"))
    reconcile = canonical({"op": {"op": "admit_source_reconcile", **OPERATIONS["admit_source_record"]}})
    assert record.replace(enc("admit_source_record"), enc("admit_source_reconcile")) == reconcile


# --- refusals -------------------------------------------------------------------------------

OP_NAMES = "one of " + ", ".join(f"`{n}`" for n in WIRE_NAMES)
QUEUE_NAMES = "one of `fast`, `medium`, `slow_heavy`"

REFUSED = [
    # params
    ("params empty", {}, "missing field `op`"),
    ("params with another key", {**op("binding"), "tenant_id": "t"}, "unknown field `tenant_id`, expected `op`"),
    ("params index 1", {1: op("binding")["op"]}, "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("params as a sequence", [op("binding")["op"]], "invalid type: sequence, expected struct variant Method::SemanticIndex"),
    # the tag
    ("tag 22", {"op": {"op": 22}}, "invalid value: integer `22`, expected variant index 0 <= i < 22"),
    ("tag -1", {"op": {"op": -1, **tb()}}, "invalid type: integer `-1`, expected variant identifier"),
    ("tag 18 as uint 16", {"op": {"op": Raw(u16(18)), **tb()}}, "invalid type: integer `18`, expected variant identifier"),
    ("tag in the wrong case", {"op": {"op": "Binding", **tb()}}, f"unknown variant `Binding`, expected {OP_NAMES}"),
    ("two tags", {"op": {"op": "binding", b"op": "binding"}}, "duplicate field `op`"),
    ("no tag", {"op": tb()}, "missing field `op`"),
    ("empty sequence", {"op": []}, "missing field `op`"),
    ("operation as a str", {"op": "binding"},
     "invalid type: string \"binding\", expected internally tagged enum SemanticIndexOp"),
    # payload shapes
    ("binding too short", {"op": ["binding", "t"]},
     "invalid length 1, expected struct variant SemanticIndexOp::Binding with 2 elements"),
    ("binding too long", {"op": ["binding", "t", "b", "x"]}, "invalid length 3, expected 2 elements in sequence"),
    ("binding index 2", {"op": {"op": "binding", 2: "x"}}, "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("binding unknown key", op("binding", graph="g"), "unknown field `graph`, expected `tenant_id` or `binding_id`"),
    ("live generation unknown key", op("live_generation", generation=1),
     "unknown field `generation`, expected `tenant_id` or `binding_id`"),
    ("get binding request with tenant", op("get_binding_request", tenant_id="t"),
     "unknown field `tenant_id`, expected `request`"),
    ("list bindings too short", {"op": ["list_bindings", "t", "b", FILTER]},
     "invalid length 3, expected struct variant SemanticIndexOp::ListBindings with 4 elements"),
    ("list bindings without filter", op("list_bindings", filter=...), "missing field `filter`"),
    ("admit binding without draft and key", op("admit_binding", draft=..., idempotency_key=...), "missing field `draft`"),
    ("refresh without source manifest", op("refresh_binding", source_manifest=...), "missing field `source_manifest`"),
    ("admit source record with cursor", op("admit_source_record", cursor=None),
     "unknown field `cursor`, expected one of `tenant_id`, `binding_id`, `record`"),
    ("replacement without its records", op("admit_source_replacement", draft=..., source_manifest=..., record=...),
     "missing field `draft`"),
    ("claim without lease_ms", op("claim_stage_leases", lease_ms=...), "missing field `lease_ms`"),
    ("claim without consumer and lease_ms", op("claim_stage_leases", consumer=..., lease_ms=...),
     "missing field `consumer`"),
    ("validate with lease_id", op("validate_stage_lease", lease_id="x"),
     "unknown field `lease_id`, expected one of `tenant_id`, `binding_id`, `consumer`, `lease`"),
    ("release index 3", {"op": {"op": "release_stage_lease", 3: None}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("stage status too short", {"op": ["stage_status", "t", "b", "w"]},
     "invalid length 3, expected struct variant SemanticIndexOp::StageStatus with 4 elements"),
    ("complete stage without lease and artifact", op("complete_stage", lease=..., artifact=...), "missing field `lease`"),
    ("complete stage without artifact", op("complete_stage", artifact=...), "missing field `artifact`"),
    ("complete stage of five values", {"op": ["complete_stage", *list(OPERATIONS["complete_stage"].values())[:5]]},
     "invalid length 5, expected struct variant SemanticIndexOp::CompleteStage with 6 elements"),
    ("replay without expected intent", op("replay_completed_sql_source_stage", expected_intent=...),
     "missing field `expected_intent`"),
    # values
    ("expected_generation -1", op("drop_binding", expected_generation=-1), "invalid value: integer `-1`, expected u64"),
    ("expected_generation 3.0", op("drop_binding", expected_generation=3.0),
     "invalid type: floating point `3.0`, expected u64"),
    ("generation -1", op("sql_source_manifest", generation=-1), "invalid value: integer `-1`, expected u64"),
    ("limit 2**32", op("claim_stage_leases", limit=2**32), "invalid value: integer `4294967296`, expected u32"),
    ("limit -1", op("claim_stage_leases", limit=-1), "invalid value: integer `-1`, expected u32"),
    ("limit 1.0", op("claim_stage_leases", limit=1.0), "invalid type: floating point `1.0`, expected u32"),
    ("queue class Fast", op("stage_status", queue_class="Fast"), f"unknown variant `Fast`, expected {QUEUE_NAMES}"),
    ("queue class index 3", op("stage_status", queue_class={3: None}),
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("queue class nil", op("stage_status", queue_class=None), "invalid type: unit value, expected string or map"),
    ("queue class bare index", op("stage_status", queue_class=1), "invalid type: integer `1`, expected string or map"),
    ("queue class as bytes", op("stage_status", queue_class=b"fast"), "invalid type: byte array, expected string or map"),
    ("queue class with a value", op("stage_status", queue_class={"medium": 0}), "invalid type: integer `0`, expected unit"),
    ("queue class of two entries", op("stage_status", queue_class={"medium": None, "fast": None}),
     "invalid value: map, expected map with a single key"),
    ("next state nil", op("transition_binding", next_state=None), "invalid type: unit value, expected string or map"),
    ("next state Live", op("transition_binding", next_state="Live"),
     "unknown variant `Live`, expected one of `pending`, `building`, `live`, `disabled`, `failed`, `dropping`"),
    ("next state index 6", op("transition_binding", next_state={6: None}),
     "invalid value: integer `6`, expected variant index 0 <= i < 6"),
    ("consumer nil", op("stage_status", consumer=None), "invalid type: unit value, expected a string"),
    ("tenant nil", op("binding", tenant_id=None), "invalid type: unit value, expected a string"),
    ("binding id of invalid UTF-8", op("binding", binding_id=Raw(b"\xa1\xff")),
     "invalid value: byte array, expected a string"),
    ("page cursor not a text", op("complete_sql_source_stage", page_cursor=1),
     "invalid type: integer `1`, expected a string"),
    # nested records
    ("record without intent", op("admit_source_record", record={k: v for k, v in RECORD.items() if k != "intent"}),
     "missing field `intent`"),
    ("lease without lease_epoch", op("release_stage_lease", lease={k: v for k, v in LEASE.items() if k != "lease_epoch"}),
     "missing field `lease_epoch`"),
    ("successor an empty map", op("complete_stage", successor={}), "missing field `binding_id`"),
    ("vector as a generation artifact", op("complete_generation_stage", artifact={"artifact": "vector", "vector": VECTOR}),
     "unknown variant `vector`, expected one of `lexical_index_manifest`, `ann_index_manifest`, `activation`"),
    ("draft without created_at", op("admit_binding", draft={k: v for k, v in DRAFT.items() if k != "created_at"}),
     "missing field `created_at`"),
]


@pytest.mark.parametrize(("params", "message"), [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_refused(params, message):
    assert refusal(params) == message


def test_a_repeated_field_is_refused_before_its_value_is_read():
    given = {"op": {"op": "refresh_binding", "draft": DRAFT, b"draft": None}}
    assert refusal(given) == "duplicate field `draft`"
    assert decode_error(params_frame("SemanticIndex", mapping(
        (fixstr("op"), mapping((fixstr("op"), enc("admit_source_replacement")),
                               (fixstr("record"), enc(RECORD)), (fixstr("record"), NIL)))))) == "duplicate field `record`"
    assert refusal({"op": {"op": "claim_stage_leases", "limit": 1, b"limit": 2}}) == "duplicate field `limit`"


def test_the_tag_names_the_operation_before_its_fields_are_read():
    assert refusal({"op": {"graph": None, "op": "nope"}}) == f"unknown variant `nope`, expected {OP_NAMES}"
    assert refusal({"op": {"graph": None, "op": Raw(bin8(b"\xffop"))}}) == (
        f"unknown variant `\ufffdop`, expected {OP_NAMES}")


# --- property: canonical bodies are fixed points ---------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
u32s = st.integers(0, 2**32 - 1)
optional_texts = st.none() | texts
states = st.sampled_from(["pending", "building", "live", "disabled", "failed", "dropping"])
classes = st.sampled_from(["fast", "medium", "slow_heavy"])
successors = st.none() | st.just(INTENT)
stage_artifacts = st.sampled_from([ARTIFACT_NONE, {"artifact": "vector", "vector": VECTOR}])


def with_tb(name, **fields):
    return st.builds(lambda t, b, **f: {"op": name, "tenant_id": t, "binding_id": b, **f}, texts, texts, **fields)


ops = st.one_of(
    with_tb("admit_binding", draft=st.just(DRAFT), idempotency_key=texts),
    with_tb("refresh_binding", expected_generation=u64s, draft=st.just(DRAFT), source_manifest=st.just(MANIFEST_DRAFT),
            idempotency_key=texts),
    with_tb("transition_binding", expected_generation=u64s, next_state=states, idempotency_key=texts),
    with_tb("drop_binding", expected_generation=u64s, idempotency_key=texts),
    with_tb("admit_source_record", record=st.just(RECORD)),
    with_tb("admit_source_page", record=st.just(RECORD), cursor=optional_texts),
    with_tb("admit_source_reconcile", record=st.just(RECORD)),
    with_tb("admit_source_replacement", draft=st.just(DRAFT), source_manifest=st.just(MANIFEST_DRAFT),
            record=st.just(RECORD)),
    with_tb("subscribe_stage_consumer", consumer=texts),
    with_tb("claim_stage_leases", consumer=texts, queue_class=classes, limit=u32s, lease_ms=u64s),
    with_tb("validate_stage_lease", consumer=texts, lease=st.just(LEASE)),
    with_tb("stage_status", consumer=texts, queue_class=classes),
    with_tb("complete_stage", lease=st.just(LEASE), transition=st.just(TRANSITION), artifact=stage_artifacts,
            successor=successors),
    with_tb("complete_generation_stage", lease=st.just(LEASE), transition=st.just(TRANSITION),
            artifact=st.just(GENERATION_ARTIFACT), successor=successors),
    with_tb("complete_sql_source_stage", lease=st.just(LEASE), transition=st.just(TRANSITION), successor=successors,
            page_cursor=optional_texts),
    with_tb("replay_completed_sql_source_stage", lease=st.just(LEASE), expected_intent=st.just(INTENT)),
    with_tb("release_stage_lease", lease=st.just(LEASE)),
    st.just({"op": "get_binding_request", "request": REQUEST}),
    with_tb("binding"),
    with_tb("sql_source_manifest", generation=u64s, source_entity_id=texts),
    with_tb("list_bindings", filter=st.just(FILTER), cursor=optional_texts),
    with_tb("live_generation"),
)


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(ops, st.booleans(), st.booleans())
def test_canonical_body_is_a_fixed_point(operation, as_sequence, by_index):
    fields = {k: v for k, v in operation.items() if k != "op"}
    if as_sequence:
        tag = WIRE_NAMES.index(operation["op"]) if by_index else operation["op"]
        sent = [tag, *fields.values()]
    else:
        sent = dict(reversed(list(operation.items())))  # the tag last, the fields reversed
    out = canonical({"op": sent}, by_index=by_index)
    assert out == body({"op": operation})
    assert _canonical_request_body(as_frame(out)) == out
