"""Canonical bodies of the connector-pack requests, read from hand-spelled frames.

`ConnectorPack` holds one `op`, tagged by "op" inside its own map (or by the first element of its
sequence) with its payload under "request": a connector's pack status, an import of a pack index,
a bind, unbind, retire, reproject or body reconciliation of a connector, a catalog
reconciliation, a self-served catalog attestation and four catalog queries sharing one payload.
Every mutating payload opens with the agent library's mutation context. The pack index carries
pack entries whose annotations may describe the model behind an item, with measured facts that
name the evaluation run behind them.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    op_method, REQUEST_CONTEXT as CONTEXT, DIGEST_HEX as D1, Raw, as_frame, enc, fixint, fixstr, i8,
    request, u8, u16, u64, value_body, value_error, packed,
)
from request_strategies import records, unit_spelling

D2 = "ab" * 32
HEAD = b"\x82\xa6method\xadConnectorPack\xa6params"


def pack(op) -> dict:
    return {"op": op}


pack_body, pack_written, pack_error = op_method("ConnectorPack")


CONTEXT_BARE = {**CONTEXT, "expected_revision": None, "trace_id": None}


# --- the worked examples, byte for byte --------------------------------------------------------

def test_status_params_byte_for_byte():
    status = bytes.fromhex("82 a9 74 65 6e 61 6e 74 5f 69 64 a2 74 31 a9 63 6f 6e 6e 65 63 74 6f 72 a2 63 31")
    params = bytes.fromhex("a6 70 61 72 61 6d 73 81 a2 6f 70 82 a2 6f 70 a6 73 74 61 74 75 73 a7 72 65 71 75 65 73"
                           " 74") + status
    assert len(status) == 27 and len(params) == 57
    out = pack_body({"op": "status", "request": {"tenant_id": "t1", "connector": "c1"}})
    assert out == HEAD[:-7] + params
    # sent back as a frame, the body reads to itself
    assert _canonical_request_body(as_frame(out)) == out


def test_operation_heads_byte_for_byte():
    attest = pack_body({"op": "attest_self_served_catalog", "request": attestation()})
    assert attest.startswith(HEAD + b"\x81\xa2op\x82\xa2op\xbaattest_self_served_catalog\xa7request\x89\xa7context")
    reconcile = pack_body({"op": "reconcile_catalog", "request": catalog_reconcile()})
    assert reconcile.startswith(HEAD + b"\x81\xa2op\x82\xa2op\xb1reconcile_catalog\xa7request\x8e\xa7context")
    assert reconcile.endswith(b"\xbbexpected_catalog_generation\xc0")
    binding = pack_body({"op": "catalog_binding_status", "request": {"tenant_id": "t", "server_name": "s"}})
    assert binding == HEAD + (b"\x81\xa2op\x82\xa2op\xb6catalog_binding_status\xa7request"
                              b"\x82\xa9tenant_id\xa1t\xabserver_name\xa1s")
    unbind = pack_body({"op": "unbind", "request": {"connector": "c1", "context": CONTEXT}})
    assert unbind == HEAD + b"\x81\xa2op\x82\xa2op\xa6unbind\xa7request\x82\xa7context" + enc(CONTEXT) + \
        b"\xa9connector\xa2c1"


def test_operation_named_by_index():
    params = pack({"op": "status", "request": ["t1", "c1"]})
    frame = request(enc({Raw(u64(436)): None}), ("params", enc(params)))
    assert _canonical_request_body(frame) == value_body("ConnectorPack", params)


# --- the params record: the shared reading rule ---------------------------------------------------

OP = "op"
FAMILY = Family({OP: lambda field: (enc(["status", ["t", "c"]]),
                                    enc({"op": "status", "request": {"tenant_id": "t", "connector": "c"}}))})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = (Operation("ConnectorPack", 436, (req("op", OP),)),)


# --- the operation value --------------------------------------------------------------------------

STATUS = {"tenant_id": "t1", "connector": "c1"}
STATUS_OP = {"op": "status", "request": STATUS}
THIRTEEN = ("one of `status`, `import`, `bind`, `unbind`, `retire`, `reproject`, `reconcile_bodies`, "
            "`reconcile_catalog`, `attest_self_served_catalog`, `catalog_authority_status`, "
            "`catalog_owner_principal`, `catalog_binding_status`, `catalog_request_owner_principal`")

OPERATION_ACCEPTED = [
    ("tag after the payload", {"request": STATUS, "op": "status"}, STATUS_OP),
    ("tag as bin", {b"op": b"status", "request": STATUS}, STATUS_OP),
    ("tag by index", {"op": 0, "request": STATUS}, STATUS_OP),
    ("tag by index as uint 8", {"op": Raw(u8(0)), "request": STATUS}, STATUS_OP),
    ("tag by index as uint 64", {"op": Raw(u64(0)), "request": STATUS}, STATUS_OP),
    ("sequence form", ["status", STATUS], STATUS_OP),
    ("sequence payload", ["status", ["t1", "c1"]], STATUS_OP),
    ("payload under its index", {"op": "status", Raw(fixint(0)): STATUS}, STATUS_OP),
    ("payload keys by index", {"op": "status", "request": {Raw(fixint(1)): "c1", Raw(fixint(0)): "t1"}}, STATUS_OP),
    ("payload keys as bin", {"op": "status", "request": {b"tenant_id": "t1", b"connector": "c1"}}, STATUS_OP),
    ("tenant as bin of UTF-8", {"op": "status", "request": {"tenant_id": b"t1", "connector": "c1"}}, STATUS_OP),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in OPERATION_ACCEPTED], ids=[c[0] for c in OPERATION_ACCEPTED])
def test_operation_accepted(sent, written):
    assert pack_body(sent) == pack_written(written)


def test_import_tag_as_uint64_reaches_the_import_reader():
    # index 1 is the import, whose pack index is refused as nil
    assert pack_error({"op": Raw(u64(1)), "request": {"context": CONTEXT, "index": None}}) == \
        "invalid type: unit value, expected struct ConnectorPackIndex"


OPERATION_REFUSED = [
    ("text", "status", 'invalid type: string "status", expected internally tagged enum ConnectorPackOp'),
    ("nil", None, "invalid type: unit value, expected internally tagged enum ConnectorPackOp"),
    ("no tag", {"request": STATUS}, "missing field `op`"),
    ("integer key is no tag", {Raw(fixint(0)): "status"}, "missing field `op`"),
    ("empty sequence", [], "missing field `op`"),
    ("no payload", {"op": "unbind"}, "missing field `request`"),
    ("empty body sequence", ["import"], "invalid length 0, expected struct variant ConnectorPackOp::Import with 1 element"),
    ("long body sequence", ["status", STATUS, 1], "invalid length 2, expected 1 element in sequence"),
    ("tag 13", {"op": 13}, "invalid value: integer `13`, expected variant index 0 <= i < 13"),
    ("tag -1", {"op": -1}, "invalid type: integer `-1`, expected variant identifier"),
    ("tag as uint 16", {"op": Raw(u16(0))}, "invalid type: integer `0`, expected variant identifier"),
    ("tag in capitals", {"op": "Status"}, f"unknown variant `Status`, expected {THIRTEEN}"),
    ("tag of invalid UTF-8", {"op": b"st\xffatus"}, f"unknown variant `st\ufffdatus`, expected {THIRTEEN}"),
    ("second tag", {"op": "status", b"op": "bind"}, "duplicate field `op`"),
    ("second payload", {"op": "status", "request": STATUS, Raw(fixint(0)): STATUS}, "duplicate field `request`"),
    ("extra key", {"op": "status", "request": STATUS, "x": None}, "unknown field `x`, expected `request`"),
    ("payload index 1", {"op": "status", Raw(fixint(1)): STATUS},
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("payload key of another kind", {"op": "status", Raw(i8(0)): STATUS},
     "invalid type: integer `0`, expected field identifier"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in OPERATION_REFUSED], ids=[c[0] for c in OPERATION_REFUSED])
def test_operation_refused(sent, message):
    assert pack_error(sent) == message


def test_params_refusals():
    assert value_error("ConnectorPack", {"op": STATUS_OP, "x": 1}) == "unknown field `x`, expected `op`"
    # a bad operation is reported before a later unknown key
    assert value_error("ConnectorPack", {"op": {"op": "bad"}, "x": 1}) == \
        f"unknown variant `bad`, expected {THIRTEEN}"
    # flattened params: the tag's text is no operation value, or "request" is no params key
    assert value_error("ConnectorPack", {"op": "status", "request": STATUS}) == \
        'invalid type: string "status", expected internally tagged enum ConnectorPackOp'
    assert value_error("ConnectorPack", {"request": STATUS, "op": "status"}) == \
        "unknown field `request`, expected `op`"
    assert value_error("ConnectorPack", {Raw(fixint(1)): STATUS_OP}) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert value_error("ConnectorPack", {Raw(fixint(0)): STATUS_OP, "op": STATUS_OP}) == "duplicate field `op`"


# --- the payloads -------------------------------------------------------------------------------

def catalog_reconcile(**values) -> dict:
    record = {"context": CONTEXT, "server_name": "srv", "component_id": "comp", "component_revision": 3,
              "component_digest": D1, "registry_revision": 5, "registry_digest": D2,
              "registration_config_digest": D1, "four_family_digest": D2, "child_id": "child",
              "discovery_tenant": "t1", "local_catalog_epoch": 6, "child_connection_generation": 7,
              "expected_catalog_generation": None}
    record.update(values)
    return record


def attestation(**values) -> dict:
    record = {"context": CONTEXT, "connector": "github", "server_name": "srv", "server_entry_digest": D1,
              "registry_revision": 5, "registry_digest": D2, "registration_config_digest": D1,
              "four_family_digest": D2, "expected_catalog_generation": None}
    record.update(values)
    return record


def without(record: dict, *keys: str) -> dict:
    return {k: v for k, v in record.items() if k not in keys}


CONNECTOR = "Az09#-./:@_" + "c" * 1013  # 1024 bytes of the whole alphabet

PAYLOAD_ACCEPTED = [
    ("bind in any key order", {"op": "bind", "request": {"importer": "me", "connector": "c1", "context": CONTEXT}},
     {"op": "bind", "request": {"context": CONTEXT, "connector": "c1", "importer": "me"}}),
    ("context without its optional keys",
     {"op": "bind", "request": {"context": without(CONTEXT, "expected_revision", "trace_id"), "connector": "c",
                                "importer": ""}},
     {"op": "bind", "request": {"context": CONTEXT_BARE, "connector": "c", "importer": ""}}),
    ("context as a sequence", {"op": "reconcile_bodies", "request": [list(CONTEXT.values())]},
     {"op": "reconcile_bodies", "request": {"context": CONTEXT}}),
    ("unbind by index", {"op": "unbind", "request": {Raw(fixint(1)): CONNECTOR, Raw(fixint(0)): CONTEXT}},
     {"op": "unbind", "request": {"context": CONTEXT, "connector": CONNECTOR}}),
    ("reproject from a sequence", ["reproject", [CONTEXT, "c1"]],
     {"op": "reproject", "request": {"context": CONTEXT, "connector": "c1"}}),
    ("retire keeps order and repeats", {"op": "retire", "request": [CONTEXT, "c1", ["u", b"u", ""]]},
     {"op": "retire", "request": {"context": CONTEXT, "connector": "c1", "uris": ["u", "u", ""]}}),
    ("retire 1024 uris", {"op": "retire", "request": [CONTEXT, "c1", ["u"] * 1024]},
     {"op": "retire", "request": {"context": CONTEXT, "connector": "c1", "uris": ["u"] * 1024}}),
    ("reconcile catalog without expectation", {"op": "reconcile_catalog",
                                               "request": without(catalog_reconcile(), "expected_catalog_generation")},
     {"op": "reconcile_catalog", "request": catalog_reconcile()}),
    ("reconcile catalog of 13 elements", ["reconcile_catalog", list(catalog_reconcile().values())[:13]],
     {"op": "reconcile_catalog", "request": catalog_reconcile()}),
    ("reconcile catalog at the limits", {"op": "reconcile_catalog", "request": catalog_reconcile(
        component_revision=2**64 - 1, local_catalog_epoch=0, expected_catalog_generation=0, server_name="",
        component_id="", child_id="", discovery_tenant="")},
     {"op": "reconcile_catalog", "request": catalog_reconcile(
         component_revision=2**64 - 1, local_catalog_epoch=0, expected_catalog_generation=0, server_name="",
         component_id="", child_id="", discovery_tenant="")}),
    ("attestation of 8 elements", ["attest_self_served_catalog", list(attestation().values())[:8]],
     {"op": "attest_self_served_catalog", "request": attestation()}),
    ("attestation with expectation", {"op": "attest_self_served_catalog",
                                      "request": attestation(expected_catalog_generation=9)},
     {"op": "attest_self_served_catalog", "request": attestation(expected_catalog_generation=9)}),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in PAYLOAD_ACCEPTED], ids=[c[0] for c in PAYLOAD_ACCEPTED])
def test_payload_accepted(sent, written):
    assert pack_body(sent) == pack_written(written)


@pytest.mark.parametrize("name", ["catalog_authority_status", "catalog_owner_principal", "catalog_binding_status",
                                  "catalog_request_owner_principal"])
def test_catalog_queries_share_one_payload(name):
    written = {"op": name, "request": {"tenant_id": "", "server_name": "s"}}
    for payload in ({"server_name": "s", "tenant_id": ""}, ["", "s"], {Raw(fixint(0)): "", Raw(fixint(1)): "s"}):
        assert pack_body({"op": name, "request": payload}) == pack_written(written)
    assert pack_error({"op": name, "request": ["t"]}) == \
        "invalid length 1, expected struct McpCatalogAuthorityStatusRequest with 2 elements"
    assert pack_error({"op": name, "request": ["t", "s", "c"]}) == "invalid length 3, expected 2 elements in sequence"
    assert pack_error({"op": name, "request": {"tenant_id": "t", "server_name": "s", "connector": "c"}}) == \
        "unknown field `connector`, expected `tenant_id` or `server_name`"


PAYLOAD_REFUSED = [
    ("status connector empty", {"op": "status", "request": {"tenant_id": "t", "connector": ""}},
     "resource id must contain 1..=1024 bytes"),
    ("status connector of 1025 bytes", {"op": "status", "request": {"tenant_id": "t", "connector": "c" * 1025}},
     "resource id must contain 1..=1024 bytes"),
    ("status connector with a blank", {"op": "status", "request": {"tenant_id": "t", "connector": "a b"}},
     "resource id must use the canonical ASCII identifier alphabet"),
    ("status connector beyond ASCII", {"op": "status", "request": {"tenant_id": "t", "connector": "caf\u00e9"}},
     "resource id must use the canonical ASCII identifier alphabet"),
    ("status connector as bin", {"op": "status", "request": {"tenant_id": "t", "connector": b"c1"}},
     "invalid type: byte array, expected a canonical resource id containing at most 1024 bytes"),
    ("status tenant of invalid UTF-8", {"op": "status", "request": {"tenant_id": b"\xff", "connector": "c"}},
     "invalid value: byte array, expected a string"),
    ("status key 2", {"op": "status", "request": {Raw(fixint(2)): "x"}},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("status importer", {"op": "status", "request": {"importer": "x"}},
     "unknown field `importer`, expected `tenant_id` or `connector`"),
    ("bind without importer", {"op": "bind", "request": {"context": CONTEXT, "connector": "c1"}},
     "missing field `importer`"),
    ("bind with nil context", {"op": "bind", "request": {"context": None, "connector": "c1", "importer": "i"}},
     "invalid type: unit value, expected struct AgentLibraryMutationContext"),
    ("context of 13 elements", {"op": "reconcile_bodies", "request": [list(CONTEXT.values())[:13]]},
     "invalid length 13, expected struct AgentLibraryMutationContext with 14 elements"),
    ("context nonce in capitals", {"op": "reconcile_bodies", "request": [{**CONTEXT, "attempt_nonce": D2.upper()}]},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("unbind empty", {"op": "unbind", "request": {}}, "missing field `context`"),
    ("unbind context only", {"op": "unbind", "request": {"context": CONTEXT}}, "missing field `connector`"),
    ("unbind connector twice", {"op": "unbind", "request": {"connector": "c", "context": CONTEXT, b"connector": "c"}},
     "duplicate field `connector`"),
    ("unbind of one element", {"op": "unbind", "request": [CONTEXT]},
     "invalid length 1, expected struct ConnectorPackUnbindRequest with 2 elements"),
    ("unbind of three elements", {"op": "unbind", "request": [CONTEXT, "c", "x"]},
     "invalid length 3, expected 2 elements in sequence"),
    ("reproject of one element", {"op": "reproject", "request": [CONTEXT]},
     "invalid length 1, expected struct ConnectorPackReprojectRequest with 2 elements"),
    ("retire uri key", {"op": "retire", "request": {"uri": []}},
     "unknown field `uri`, expected one of `context`, `connector`, `uris`"),
    ("retire nil uris", {"op": "retire", "request": [CONTEXT, "c", None]},
     "invalid type: unit value, expected an array containing at most 1024 items"),
    ("retire 1025 uris", {"op": "retire", "request": [CONTEXT, "c", [None] * 1025]}, "collection exceeds 1024 items"),
    ("retire uri integer", {"op": "retire", "request": [CONTEXT, "c", [1]]},
     "invalid type: integer `1`, expected a string"),
    ("reconcile bodies with connector", {"op": "reconcile_bodies", "request": {"context": CONTEXT, "connector": "c"}},
     "unknown field `connector`, expected `context`"),
    ("reconcile bodies of two", {"op": "reconcile_bodies", "request": [CONTEXT, None]},
     "invalid length 2, expected 1 element in sequence"),
    ("reconcile catalog of 12", ["reconcile_catalog", list(catalog_reconcile().values())[:12]],
     "invalid length 12, expected struct McpCatalogReconcileRequest with 14 elements"),
    ("reconcile catalog of 15", ["reconcile_catalog", [*catalog_reconcile().values(), None]],
     "invalid length 15, expected 14 elements in sequence"),
    ("reconcile catalog without component digest",
     {"op": "reconcile_catalog", "request": without(catalog_reconcile(), "component_digest")},
     "missing field `component_digest`"),
    ("reconcile catalog without server and child",
     {"op": "reconcile_catalog", "request": without(catalog_reconcile(), "child_id", "server_name")},
     "missing field `server_name`"),
    ("digest with prefix", {"op": "reconcile_catalog", "request": catalog_reconcile(registry_digest="sha256:" + D1)},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("digest of 63", {"op": "reconcile_catalog", "request": catalog_reconcile(registry_digest=D1[:63])},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("digest as bin", {"op": "reconcile_catalog", "request": catalog_reconcile(registry_digest=bytes(32))},
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ("revision -1", {"op": "reconcile_catalog", "request": catalog_reconcile(component_revision=-1)},
     "invalid value: integer `-1`, expected u64"),
    ("revision 1.0", {"op": "reconcile_catalog", "request": catalog_reconcile(component_revision=1.0)},
     "invalid type: floating point `1.0`, expected u64"),
    ("reconcile catalog key 14", {"op": "reconcile_catalog", "request": {Raw(fixint(14)): 1}},
     "invalid value: integer `14`, expected field index 0 <= i < 14"),
    ("attestation of 7", ["attest_self_served_catalog", list(attestation().values())[:7]],
     "invalid length 7, expected struct McpSelfServedCatalogAttestRequest with 9 elements"),
    ("attestation connector of 1025", {"op": "attest_self_served_catalog", "request": attestation(connector="c" * 1025)},
     "resource id must contain 1..=1024 bytes"),
    ("attestation digest in capitals",
     {"op": "attest_self_served_catalog", "request": attestation(server_entry_digest=D1.upper())},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("attestation without connector and registry digest",
     {"op": "attest_self_served_catalog", "request": without(attestation(), "connector", "registry_digest")},
     "missing field `connector`"),
    ("attestation without context", {"op": "attest_self_served_catalog",
                                     "request": without(attestation(), "context", "connector")},
     "missing field `context`"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in PAYLOAD_REFUSED], ids=[c[0] for c in PAYLOAD_REFUSED])
def test_payload_refused(sent, message):
    assert pack_error(sent) == message


# --- the import and its pack index ------------------------------------------------------------------

SECTION = {"offset": 0, "length": 10, "sha256": D1}
ANNOTATIONS = {"provides": [], "requires_capabilities": [], "modalities_in": [], "modalities_out": [],
               "required_scopes": [], "read_only_hint": None, "destructive_hint": None, "idempotent_hint": None,
               "open_world_hint": None, "contract_version": None, "cost": None, "latency_declared": None,
               "model": None, "sdk_contract_pin": None, "tool_mode": None}


def entry(**values) -> dict:
    record = {"kind": "mcp_server", "uri": "mcp://srv", "name": "srv", "media_type": "application/json",
              "body": SECTION, "input_schema": None, "output_schema": None, "annotations": ANNOTATIONS,
              "references": []}
    record.update(values)
    return record


CATALOG = {"configuration_revision": 1, "catalog_generation": 2, "snapshot_digest": D1,
           "child_connection_generation": 3, "authorization_scope_digest": D2}


def index(**values) -> dict:
    record = {"schema_version": 1, "connector": "github", "server": entry(), "server_package_version": "1.2.0",
              "archive": {"blob_digest": "blob:1", "length": 4096, "sha256": D2}, "entries": [],
              "producer": {"name": "packer", "version": "0.1"}, "catalog": CATALOG, "pack_digest": D1}
    record.update(values)
    return record


def import_op(request) -> dict:
    return {"op": "import", "request": request}


def import_written(idx=None, head=None, allow=False) -> dict:
    return import_op({"context": CONTEXT, "index": idx or index(), "expected_head": head,
                      "allow_mass_withdrawal": allow})


RUN_REF = {"evaluation_id": "ev1", "digest": "d1"}
MODEL = {"provider": "acme", "model_identity": "m-1", "context_window_tokens": 200_000, "max_output_tokens": 8192,
         "supports_tools": True, "supports_structured_output": None, "supports_vision": False}
SHELL = {"value": "medium", "evaluation_run_ref": RUN_REF}
STOPPING = {"value": "balanced", "evaluation_run_ref": RUN_REF}


def with_model(model) -> dict:
    return index(entries=[entry(kind="tool", annotations={**ANNOTATIONS, "model": model})])


IMPORT_ACCEPTED = [
    ("context and index only", import_op({"context": CONTEXT, "index": index()}), import_written()),
    ("nil head", import_op({"context": CONTEXT, "index": index(), "expected_head": None}), import_written()),
    ("two elements", import_op([CONTEXT, index()]), import_written()),
    ("three elements", import_op([CONTEXT, index(), [9, D2]]),
     import_written(head={"binding_revision": 9, "pack_digest": D2})),
    ("withdrawal allowed", import_op({"allow_mass_withdrawal": True, "index": index(), "context": CONTEXT}),
     import_written(allow=True)),
    ("index as a sequence", import_op([CONTEXT, list(index().values())]), import_written()),
    ("index keys reversed", import_op([CONTEXT, dict(reversed(index().items()))]), import_written()),
    ("schema version 65535", import_op([CONTEXT, index(schema_version=Raw(u64(65535)))]),
     import_written(index(schema_version=65535))),
    ("server entry with left-out fields", import_op([CONTEXT, index(server=["mcp_server", "mcp://srv", "srv",
                                                                            "application/json", SECTION])]),
     import_written()),
    ("package version as bin", import_op([CONTEXT, index(server_package_version=b"1.2.0")]), import_written()),
    ("catalog binding as a sequence", import_op([CONTEXT, index(catalog=list(CATALOG.values()))]), import_written()),
    ("model facts, seven entries", import_op([CONTEXT, with_model(MODEL)]), import_written(with_model(MODEL))),
    ("model facts from aliases", import_op([CONTEXT, with_model(
        {**without(MODEL, "context_window_tokens"), "contextWindowTokens": 200_000, "shellProficiency": SHELL,
         "stoppingBehaviour": STOPPING})]),
     import_written(with_model({**MODEL, "shell_proficiency": SHELL, "stopping_behaviour": STOPPING}))),
    ("model facts from four elements", import_op([CONTEXT, with_model(["acme", "m-1", 200_000, 8192])]),
     import_written(with_model({**MODEL, "supports_tools": None, "supports_vision": None}))),
    ("measured fact nil is left out",
     import_op([CONTEXT, with_model({**MODEL, "shell_proficiency": None, "stopping_behaviour": ["stops_early",
                                                                                              ["ev1", "d1"]]})]),
     import_written(with_model({**MODEL, "stopping_behaviour": {"value": "stops_early",
                                                                "evaluation_run_ref": RUN_REF}}))),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in IMPORT_ACCEPTED], ids=[c[0] for c in IMPORT_ACCEPTED])
def test_import_accepted(sent, written):
    assert pack_body(sent) == pack_written(written)


def test_model_facts_written_without_absent_measured_facts():
    out = pack_body(import_op([CONTEXT, with_model({**MODEL, "stopping_behaviour": STOPPING})]))
    written = msgpack.unpackb(out, raw=False)
    model = written["params"]["op"]["request"]["index"]["entries"][0]["annotations"]["model"]
    assert list(model) == [*MODEL, "stopping_behaviour"]
    # eight entries: the map header 0x88 stands before "provider"
    assert b"\x88\xa8provider" in out


def test_import_of_1024_entries():
    many = index(entries=[entry()] * 1024)
    assert pack_body(import_op([CONTEXT, many])) == pack_written(import_written(many))
    assert pack_error(import_op([CONTEXT, index(entries=[entry()] * 1025)])) == "collection exceeds 1024 items"


TWELVE_MODEL_KEYS = ("one of `provider`, `model_identity`, `contextWindowTokens`, `context_window_tokens`, "
                     "`max_output_tokens`, `supports_tools`, `supports_structured_output`, `supports_vision`, "
                     "`shellProficiency`, `shell_proficiency`, `stoppingBehaviour`, `stopping_behaviour`")

IMPORT_REFUSED = [
    ("flag nil", import_op({"context": CONTEXT, "index": index(), "allow_mass_withdrawal": None}),
     "invalid type: unit value, expected a boolean"),
    ("flag 1", import_op([CONTEXT, index(), None, 1]), "invalid type: integer `1`, expected a boolean"),
    ("one element", import_op([CONTEXT]), "invalid length 1, expected struct ConnectorPackImportRequest with 4 elements"),
    ("five elements", import_op([CONTEXT, index(), None, False, None]),
     "invalid length 5, expected 4 elements in sequence"),
    ("key 4", import_op({Raw(fixint(4)): None}), "invalid value: integer `4`, expected field index 0 <= i < 4"),
    ("unknown key", import_op({"head": None}),
     "unknown field `head`, expected one of `context`, `index`, `expected_head`, `allow_mass_withdrawal`"),
    ("schema version 65536", import_op([CONTEXT, index(schema_version=65536)]),
     "invalid value: integer `65536`, expected u16"),
    ("schema version -1", import_op([CONTEXT, index(schema_version=-1)]), "invalid value: integer `-1`, expected u16"),
    ("schema version text", import_op([CONTEXT, index(schema_version="1")]),
     'invalid type: string "1", expected u16'),
    ("connector as bin", import_op([CONTEXT, index(connector=b"gh")]),
     "invalid type: byte array, expected a canonical resource id containing at most 1024 bytes"),
    ("entries as a map", import_op([CONTEXT, index(entries={})]),
     "invalid type: map, expected an array containing at most 1024 items"),
    ("pack digest in capitals", import_op([CONTEXT, index(pack_digest=D1.upper())]),
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("index of ten keys", import_op([CONTEXT, {**index(), "extra": 1}]),
     "unknown field `extra`, expected one of `schema_version`, `connector`, `server`, `server_package_version`, "
     "`archive`, `entries`, `producer`, `catalog`, `pack_digest`"),
    ("index of eight elements", import_op([CONTEXT, list(index().values())[:8]]),
     "invalid length 8, expected struct ConnectorPackIndex with 9 elements"),
    ("head without digest", import_op([CONTEXT, index(), {"binding_revision": 9}]), "missing field `pack_digest`"),
    ("catalog without scope digest", import_op([CONTEXT, index(catalog=without(CATALOG, "authorization_scope_digest"))]),
     "missing field `authorization_scope_digest`"),
    ("catalog key 5", import_op([CONTEXT, index(catalog={Raw(fixint(5)): 1})]),
     "invalid value: integer `5`, expected field index 0 <= i < 5"),
    ("model alias twice", import_op([CONTEXT, with_model({**MODEL, "contextWindowTokens": 1})]),
     "duplicate field `context_window_tokens`"),
    ("model key in other case", import_op([CONTEXT, with_model({**MODEL, "Provider": "x"})]),
     f"unknown field `Provider`, expected {TWELVE_MODEL_KEYS}"),
    ("model of three elements", import_op([CONTEXT, with_model(["acme", "m-1", 1])]),
     "invalid length 3, expected struct PackModelFacts with 9 elements"),
    ("model vision 1", import_op([CONTEXT, with_model({**MODEL, "supports_vision": 1})]),
     "invalid type: integer `1`, expected a boolean"),
    ("measured level unknown", import_op([CONTEXT, with_model({**MODEL, "shell_proficiency": ["Medium", RUN_REF]})]),
     "unknown variant `Medium`, expected one of `low`, `medium`, `high`"),
    ("evaluation id padded", import_op([CONTEXT, with_model(
        {**MODEL, "stopping_behaviour": ["balanced", {"evaluation_id": "ev1 ", "digest": "d1"}]})]),
     "agent component latency_observed_ref.evaluation_id is invalid"),
    ("evaluation digest empty", import_op([CONTEXT, with_model(
        {**MODEL, "shell_proficiency": ["low", ["ev1", ""]]})]),
     "agent component latency_observed_ref.digest is invalid"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in IMPORT_REFUSED], ids=[c[0] for c in IMPORT_REFUSED])
def test_import_refused(sent, message):
    assert pack_error(sent) == message


# --- fixed points ---------------------------------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
u16s = st.integers(0, 2**16 - 1)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
connectors = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=8)
component_texts = st.text(alphabet="ab c\u00e9\u3000", min_size=1, max_size=6).map(lambda t: "x" + t + "x")


contexts = records(tuple(CONTEXT), u64s, texts, texts, digests, texts, texts, texts, texts, texts, texts, texts,
                   st.none() | u64s, st.none() | texts, u64s)
run_refs = records(("evaluation_id", "digest"), component_texts, component_texts)
shells = records(("value", "evaluation_run_ref"), unit_spelling(["low", "medium", "high"]), run_refs)
stoppings = records(("value", "evaluation_run_ref"), unit_spelling(["stops_early", "balanced", "over_verifies"]),
                    run_refs)
opt_bools = st.none() | st.booleans()
models = st.fixed_dictionaries(
    {"provider": texts, "model_identity": texts, "max_output_tokens": u64s},
    optional={"supports_tools": opt_bools, "supports_structured_output": opt_bools, "supports_vision": opt_bools,
              "shell_proficiency": st.none() | shells, "stoppingBehaviour": st.none() | stoppings}).flatmap(
    lambda m: st.sampled_from(["context_window_tokens", "contextWindowTokens"]).flatmap(
        lambda key: u64s.map(lambda n: {**m, key: n})))
annotations = st.fixed_dictionaries({}, optional={
    "provides": st.lists(texts, max_size=3), "read_only_hint": opt_bools, "contract_version": st.none() | texts,
    "cost": st.none() | records(("currency", "per_call_micros"), texts, st.none() | u64s),
    "latency_declared": st.none() | records(("p50_ms", "p95_ms"), st.integers(0, 2**32 - 1), st.integers(0, 2**32 - 1)),
    "model": st.none() | models, "tool_mode": st.none() | unit_spelling(["condensed", "verbose"])})
sections = records(("offset", "length", "sha256"), u64s, u64s, digests)
kinds = unit_spelling(["mcp_server", "tool", "skill", "prompt", "resource", "resource_template", "ontology",
                       "shapes", "model_profile", "a2a_card", "manifest", "skill_file"])
entries = st.fixed_dictionaries(
    {"kind": kinds, "uri": texts, "name": texts, "media_type": texts, "body": sections},
    optional={"input_schema": st.none() | sections, "annotations": annotations,
              "references": st.lists(records(("uri", "kind"), texts, kinds), max_size=2)})
catalogs = records(tuple(CATALOG), u64s, u64s, digests, u64s, digests)
indexes = records(tuple(index()), u16s, connectors, entries, texts,
                  records(("blob_digest", "length", "sha256"), texts, u64s, digests),
                  st.lists(entries, max_size=2), records(("name", "version"), texts, texts), catalogs, digests)
imports = st.fixed_dictionaries({"context": contexts, "index": indexes}, optional={
    "expected_head": st.none() | records(("binding_revision", "pack_digest"), u64s, digests),
    "allow_mass_withdrawal": st.booleans()})
opt_u64s = st.none() | u64s
pack_ops = st.one_of(
    st.tuples(st.just("status"), records(("tenant_id", "connector"), texts, connectors)),
    st.tuples(st.just("import"), imports),
    st.tuples(st.just("bind"), records(("context", "connector", "importer"), contexts, connectors, texts)),
    st.tuples(st.sampled_from(["unbind", "reproject"]), records(("context", "connector"), contexts, connectors)),
    st.tuples(st.just("retire"), records(("context", "connector", "uris"), contexts, connectors,
                                         st.lists(texts, max_size=3))),
    st.tuples(st.just("reconcile_bodies"), records(("context",), contexts)),
    st.tuples(st.just("reconcile_catalog"), records(tuple(catalog_reconcile()), contexts, texts, texts, u64s, digests,
                                                    u64s, digests, digests, digests, texts, texts, u64s, u64s,
                                                    opt_u64s)),
    st.tuples(st.just("attest_self_served_catalog"), records(tuple(attestation()), contexts, connectors, texts,
                                                             digests, u64s, digests, digests, digests, opt_u64s)),
    st.tuples(st.sampled_from(["catalog_authority_status", "catalog_owner_principal", "catalog_binding_status",
                               "catalog_request_owner_principal"]),
              records(("tenant_id", "server_name"), texts, texts)),
)


@settings(max_examples=200, deadline=None)
@given(pack_ops, st.booleans())
def test_connector_pack_bodies_are_fixed_points(op, as_sequence):
    tag, payload = op
    params = {"op": [tag, payload] if as_sequence else {"request": payload, "op": tag}}
    out = _canonical_request_body(request(fixstr("ConnectorPack"), ("params", packed(params))))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert written["method"] == "ConnectorPack"
    assert list(written["params"]["op"]) == ["op", "request"]
    assert written["params"]["op"]["op"] == tag
