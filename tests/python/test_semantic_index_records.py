"""The records that `SemanticIndex` operations carry, read from whole request frames.

A `get_binding_request` operation carries a `SemanticIndexRequest` (its command tagged by
"operation", its optional approval); `admit_binding` carries a `SemanticBindingDraft` with its
adjacently tagged source selector; `list_bindings` carries a `SemanticIndexFilter`. The tests
check canonical bodies byte for byte, the refusals that travel unchanged from the nested
records up to the frame, and that canonical bodies read back to themselves.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, decode_error, enc, method_body, request, text, u16


def op_frame(op: dict) -> bytes:
    return request(text("SemanticIndex"), ("params", enc({"op": op})))


def op_body(op: dict) -> bytes:
    return _canonical_request_body(op_frame(op))


def op_error(op: dict) -> str:
    return decode_error(op_frame(op))


def canonical(op: dict) -> bytes:
    return method_body("SemanticIndex", enc({"op": op}))


DIGEST = "sha256:" + "0123456789abcdef" * 4

COMPONENTS = {
    "rbac_policy_revision": 1, "rbac_policy_digest": "r",
    "row_policy_revision": 2, "row_policy_digest": "w",
    "source_acl_revision": 3, "source_acl_digest": "a",
}
POLICY = {"tenant_id": "t", "effective_actor_scope": "e", "purpose_id": "p",
          "components": COMPONENTS, "policy_digest": "pd"}
APPROVAL = {
    "approval_id": "ap", "approval_digest": DIGEST, "operation": "semantic_binding_get",
    "binding_id": "b1", "tenant_id": "t", "actor_scope": "a", "effective_actor_scope": "e",
    "purpose_id": "p", "policy_digest": "free text", "approved_at_ms": 1000, "expires_at_ms": 2000,
}
GET = {"operation": "semantic_binding_get", "binding_id": "b1"}


def index_request(**changes) -> dict:
    value = {"request_id": "r1", "tenant_id": "t", "actor_scope": "a", "effective_actor_scope": "e",
             "purpose_id": "p", "policy_identity": POLICY, "command": GET, "approval": APPROVAL}
    value.update(changes)
    return value


def get_request(value) -> dict:
    return {"op": "get_binding_request", "request": value}


SQL_COLUMN = {"catalog_id": "c", "schema_id": "s", "table_id": "t", "column_id": "x"}


def draft(**changes) -> dict:
    value = {
        "binding_id": "b1", "tenant_id": "t", "actor_scope": "a", "effective_actor_scope": "e",
        "purpose_id": "p", "policy": COMPONENTS,
        "source_selector": {"kind": "sql_column_ref", "selector": SQL_COLUMN},
        "source_schema_digest": "sd", "source_revision": "sr", "source_field_set_digest": "fs",
        "dimension": 384, "metric": "cosine",
        "model": {"model_id": "m", "model_revision": "1", "preprocess_digest": "pp", "model_digest": "md"},
        "generation": 1, "maintenance_policy_id": "nightly",
        "lexical_index": {"analyzer_id": "std", "analyzer_revision": "1", "analyzer_config_digest": "c"},
        "ann_index": {"method": "hnsw", "parameters_digest": "m16"},
        "created_at": "2026-12-15T00:00:00Z",
    }
    value.update(changes)
    return value


def admit(value) -> dict:
    return {"op": "admit_binding", "tenant_id": "t", "binding_id": "b1", "draft": value, "idempotency_key": "k"}


def test_request_body_carries_the_request_in_declaration_order():
    body = op_body(get_request(dict(reversed(list(index_request().items())))))
    assert body == canonical(get_request(index_request()))
    # {"op": {"op": "get_binding_request", "request": {...8 entries, "request_id" first}}}
    assert text("request") + b"\x88" + text("request_id") in body


def test_command_in_sequence_form_and_absent_approval():
    given = index_request(command=["semantic_binding_get", "b1"])
    del given["approval"]
    assert op_body(get_request(given)) == canonical(get_request(index_request(approval=None)))
    # The worked bytes of the command inside the request.
    assert bytes.fromhex(
        "a7636f6d6d616e6482a96f7065726174696f6eb473656d616e7469635f62696e64696e675f676574"
        "aa62696e64696e675f6964a26231") in op_body(get_request(given))


@pytest.mark.parametrize(("given", "written"), [
    ({"operation": "semantic_queue_status"}, {"operation": "semantic_queue_status", "binding_id": None}),
    (["semantic_queue_status", None], {"operation": "semantic_queue_status", "binding_id": None}),
    ({"operation": "semantic_binding_list", "filter": {"source_entity_ids": [], "max_results": 0}},
     {"operation": "semantic_binding_list",
      "filter": {"source_entity_ids": [], "required_source_revision": None, "max_results": 0}, "cursor": None}),
    ({"binding_id": "b", "operation": "semantic_binding_drop", "expected_generation": 2**64 - 1},
     {"operation": "semantic_binding_drop", "binding_id": "b", "expected_generation": 2**64 - 1}),
    ({"operation": 6, "binding_id": "b", "filter": [["e"], None, 10],
      "probe": ["canonical_text", "x", "m", "p"]},
     {"operation": "semantic_search", "binding_id": "b",
      "probe": {"probe": "canonical_text", "text": "x", "model_digest": "m", "preprocess_digest": "p"},
      "filter": {"source_entity_ids": ["e"], "required_source_revision": None, "max_results": 10}}),
])
def test_commands_are_written_with_every_field(given, written):
    assert op_body(get_request(index_request(command=given))) == canonical(get_request(index_request(command=written)))


@pytest.mark.parametrize(("changes", "message"), [
    ({"command": {"binding_id": "b1"}}, "missing field `operation`"),
    ({"command": ["semantic_queue_status"]},
     "invalid length 0, expected struct variant SemanticIndexCommand::QueueStatus with 1 element"),
    ({"command": {"operation": "semantic_search", "binding_id": "b", "limit": 1}},
     "unknown field `limit`, expected one of `binding_id`, `probe`, `filter`"),
    ({"command": {"operation": Raw(u16(1)), "binding_id": "b"}},
     "invalid type: integer `1`, expected variant identifier"),
    ({"approval": dict(APPROVAL, approval_digest=DIGEST.upper().replace("SHA256", "sha256"))},
     "semantic digest must contain exactly 64 hexadecimal digits"),
    ({"approval": dict(APPROVAL, operation=6)}, "invalid type: integer `6`, expected string or map"),
    ({"policy_identity": dict(POLICY, components=dict(COMPONENTS, rbac_policy_revision=-1))},
     "invalid value: integer `-1`, expected u64"),
    ({"Request_id": "x"},
     "unknown field `Request_id`, expected one of `request_id`, `tenant_id`, `actor_scope`, "
     "`effective_actor_scope`, `purpose_id`, `policy_identity`, `command`, `approval`"),
])
def test_request_refusals_reach_the_frame_unchanged(changes, message):
    assert op_error(get_request(index_request(**changes))) == message


@pytest.mark.parametrize("selector", [
    {"selector": SQL_COLUMN, "kind": "sql_column_ref"},
    ["sql_column_ref", SQL_COLUMN],
    [0, list(SQL_COLUMN.values())],
    {"kind": {"sql_column_ref": None}, "selector": {0: "c", 1: "s", 2: "t", 3: "x"}},
    {0: "sql_column_ref", 1: SQL_COLUMN},
])
def test_selector_forms_write_one_body(selector):
    assert op_body(admit(draft(source_selector=selector))) == canonical(admit(draft()))


def test_draft_in_sequence_form_and_its_map_header():
    body = op_body(admit(list(draft().values())))
    assert body == canonical(admit(draft()))
    # 18 entries take the map 16 header.
    assert text("draft") + b"\xde\x00\x12" + text("binding_id") in body


@pytest.mark.parametrize(("changes", "message"), [
    ({"source_selector": {"kind": 0, "selector": SQL_COLUMN}}, "invalid type: integer `0`, expected string or map"),
    ({"source_selector": {"kind": "sql_column_ref"}}, "missing field `selector`"),
    ({"source_selector": {"kind": "sql_column_ref", "selector": SQL_COLUMN, "extra": 1}},
     "invalid value: string \"extra\", expected \"kind\" or \"selector\""),
    ({"source_selector": [7, SQL_COLUMN]}, "invalid value: integer `7`, expected variant index 0 <= i < 7"),
    ({"source_selector": {"kind": "agent_library_composite", "selector": ["a", "b", "c", "d", "e", "f"]}},
     "invalid length 6, expected struct AgentLibraryCompositeRef with 7 elements"),
    ({"dimension": 2**32}, "invalid value: integer `4294967296`, expected u32"),
    ({"metric": "Cosine"}, "unknown variant `Cosine`, expected one of `cosine`, `dot_product`, `euclidean`"),
    ({"created_at": None}, "invalid type: unit value, expected a string"),
])
def test_draft_refusals_reach_the_frame_unchanged(changes, message):
    assert op_error(admit(draft(**changes))) == message


def test_draft_missing_field_reports_the_first_in_declaration_order():
    value = draft()
    del value["ann_index"], value["tenant_id"]
    assert op_error(admit(value)) == "missing field `tenant_id`"


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=12)
u64s = st.integers(0, 2**64 - 1)
components = st.fixed_dictionaries({
    "rbac_policy_revision": u64s, "rbac_policy_digest": texts, "row_policy_revision": u64s,
    "row_policy_digest": texts, "source_acl_revision": u64s, "source_acl_digest": texts})
digests = st.binary(min_size=32, max_size=32).map(lambda b: "sha256:" + b.hex())
filters = st.fixed_dictionaries({"source_entity_ids": st.lists(texts, max_size=3),
                                 "required_source_revision": st.none() | texts,
                                 "max_results": st.integers(0, 2**32 - 1)})
probes = st.fixed_dictionaries({"probe": st.just("canonical_text"), "text": texts,
                                "model_digest": texts, "preprocess_digest": texts})
commands = st.one_of(
    st.fixed_dictionaries({"operation": st.just("semantic_binding_get"), "binding_id": texts}),
    st.fixed_dictionaries({"operation": st.just("semantic_binding_list"), "filter": filters,
                           "cursor": st.none() | texts}),
    st.fixed_dictionaries({"operation": st.sampled_from(["semantic_binding_refresh", "semantic_binding_disable",
                                                         "semantic_binding_drop"]),
                           "binding_id": texts, "expected_generation": u64s}),
    st.fixed_dictionaries({"operation": st.just("semantic_search"), "binding_id": texts, "probe": probes,
                           "filter": filters}),
    st.fixed_dictionaries({"operation": st.just("semantic_queue_status"), "binding_id": st.none() | texts}),
)
approvals = st.none() | st.fixed_dictionaries({
    "approval_id": texts, "approval_digest": digests,
    "operation": st.sampled_from(["semantic_binding_create", "semantic_search", "semantic_queue_status"]),
    "binding_id": texts, "tenant_id": texts, "actor_scope": texts, "effective_actor_scope": texts,
    "purpose_id": texts, "policy_digest": texts, "approved_at_ms": u64s, "expires_at_ms": u64s})
requests = st.fixed_dictionaries({
    "request_id": texts, "tenant_id": texts, "actor_scope": texts, "effective_actor_scope": texts,
    "purpose_id": texts,
    "policy_identity": st.fixed_dictionaries({"tenant_id": texts, "effective_actor_scope": texts,
                                              "purpose_id": texts, "components": components,
                                              "policy_digest": texts}),
    "command": commands, "approval": approvals})
selectors = st.one_of(
    st.fixed_dictionaries({"kind": st.just("sql_column_ref"), "selector": st.fixed_dictionaries(
        {"catalog_id": texts, "schema_id": texts, "table_id": texts, "column_id": texts})}),
    st.fixed_dictionaries({"kind": st.just("time_series_window_ref"), "selector": st.fixed_dictionaries(
        {"series_id": texts, "window_start": texts, "window_end": texts, "source_revision": texts})}),
)
drafts = st.builds(lambda sel, dim, gen, metric, pol: draft(source_selector=sel, dimension=dim, generation=gen,
                                                              metric=metric, policy=pol),
                   selectors, st.integers(0, 2**32 - 1), u64s,
                   st.sampled_from(["cosine", "dot_product", "euclidean"]), components)
operations = st.one_of(requests.map(get_request), drafts.map(admit))


@settings(max_examples=200, deadline=None)
@given(operations)
def test_canonical_body_reads_back_to_itself(op):
    frame = request(text("SemanticIndex"), ("params", msgpack.packb({"op": op}, use_bin_type=True)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    assert msgpack.unpackb(out, raw=False) == {"method": "SemanticIndex", "params": {"op": op}}
