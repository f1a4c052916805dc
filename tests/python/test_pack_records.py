"""Pack entries and the records they hold, read inside a connector-pack import and written back.

An import carries a pack index whose `server` is one entry and whose `entries` are more; its
`expected_head` is a head reference, its `archive` and `producer` the archive and producer
references. Each entry has a kind, texts, a body section and optional schema sections, annotations
(lists, hints, versions, cost, latency, model facts and a tool mode) and references to other items.
Every record comes back complete, in declaration order: absent schemas and optional annotations as
nil, absent annotations as the fifteen-entry empty record, absent references as an empty array.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import REQUEST_CONTEXT as CONTEXT, DIGEST_HEX as D1, Raw, as_frame, fixstr, request, u8, u16, u64, value_body, value_canonical, value_error

D2 = "ab" * 32
SECTION = {"offset": 0, "length": 10, "sha256": D1}
ANNOTATION_KEYS = ("provides", "requires_capabilities", "modalities_in", "modalities_out", "required_scopes",
                   "read_only_hint", "destructive_hint", "idempotent_hint", "open_world_hint", "contract_version",
                   "cost", "latency_declared", "model", "sdk_contract_pin", "tool_mode")
ANNOTATIONS = {key: [] if k < 5 else None for k, key in enumerate(ANNOTATION_KEYS)}
BARE = {"kind": "tool", "uri": "pack://t", "name": "t", "media_type": "application/json", "body": SECTION}
REF = {"uri": "pack://other", "kind": "skill"}


def entry(**values) -> dict:
    """An entry as written: the five given values, then the defaults, then `values`."""
    return {**BARE, "input_schema": None, "output_schema": None, "annotations": ANNOTATIONS, "references": [],
            **values}


def annotated(**values) -> dict:
    return entry(annotations={**ANNOTATIONS, **values})


def index(server=None, entries=(), **values) -> dict:
    record = {"schema_version": 1, "connector": "github", "server": entry() if server is None else server,
              "server_package_version": "1.2.0", "archive": {"blob_digest": "blob:1", "length": 4096, "sha256": D2},
              "entries": list(entries), "producer": {"name": "packer", "version": "0.1"},
              "catalog": {"configuration_revision": 1, "catalog_generation": 2, "snapshot_digest": D1,
                          "child_connection_generation": 3, "authorization_scope_digest": D2},
              "pack_digest": D1}
    record.update(values)
    return record


def imported(idx: dict, head=None) -> dict:
    return {"op": {"op": "import", "request": {"context": CONTEXT, "index": idx, "expected_head": head,
                                               "allow_mass_withdrawal": False}}}


def sent(idx: dict, head=None) -> dict:
    request = {"context": CONTEXT, "index": idx}
    if head is not None:
        request["expected_head"] = head
    return {"op": {"op": "import", "request": request}}


def body(idx: dict, head=None) -> bytes:
    return value_body("ConnectorPack", sent(idx, head))


def written(idx: dict, head=None) -> bytes:
    return value_canonical("ConnectorPack", imported(idx, head))


def error(idx: dict, head=None) -> str:
    return value_error("ConnectorPack", sent(idx, head))


def test_bare_entry_written_complete_byte_for_byte():
    out = body(index(server=BARE))
    assert out == written(index())
    # the empty annotations: 0x8f, then each key with 0x90 for the lists and 0xc0 for the rest
    empty = b"\x8f" + b"".join(fixstr(key) + (b"\x90" if k < 5 else b"\xc0") for k, key in enumerate(ANNOTATION_KEYS))
    server = (b"\x89" + fixstr("kind") + fixstr("tool") + fixstr("uri") + fixstr("pack://t") + fixstr("name") +
              fixstr("t") + fixstr("media_type") + fixstr("application/json") + fixstr("body") + b"\x83" +
              fixstr("offset") + b"\x00" + fixstr("length") + b"\x0a" + fixstr("sha256") + b"\xd9\x40" +
              D1.encode() + fixstr("input_schema") + b"\xc0" + fixstr("output_schema") + b"\xc0" +
              fixstr("annotations") + empty + fixstr("references") + b"\x90")
    assert fixstr("server") + server in out


# (name, index sent, index written, head sent, head written)
ACCEPTED = [
    ("entry as five elements", index(server=list(BARE.values())), index(), None, None),
    ("entry as nine elements, nil schema", index(server=[*BARE.values(), None, None, [], []]), index(), None, None),
    ("entry keys reversed", index(server=dict(reversed(entry(references=[REF]).items()))),
     index(server=entry(references=[REF])), None, None),
    ("entry keyed by index", index(server=dict(enumerate(BARE.values()))), index(), None, None),
    ("empty texts", index(server={**BARE, "uri": "", "name": "", "media_type": ""}),
     index(server=entry(uri="", name="", media_type="")), None, None),
    ("section integers in long forms",
     index(server={**BARE, "body": {"offset": Raw(u64(5)), "length": Raw(u16(10)), "sha256": D1}}),
     index(server=entry(body={"offset": 5, "length": 10, "sha256": D1})), None, None),
    ("section as a sequence, offset 2^64-1", index(server={**BARE, "body": [2**64 - 1, 10, D1]}),
     index(server=entry(body={**SECTION, "offset": 2**64 - 1})), None, None),
    ("input schema keys reversed", index(server={**BARE, "input_schema": dict(reversed(SECTION.items()))}),
     index(server=entry(input_schema=SECTION)), None, None),
    ("kind as a one-entry map", index(server={**BARE, "kind": {"tool": None}}), index(), None, None),
    ("kind as a one-entry map to an empty map", index(server={**BARE, "kind": {"tool": {}}}), index(), None, None),
    ("kind by index", index(server={**BARE, "kind": {1: None}}), index(), None, None),
    ("kind key as bytes", index(server={**BARE, "kind": {b"tool": None}}), index(), None, None),
    ("64 references", index(entries=[{**BARE, "references": [REF] * 64}]),
     index(entries=[entry(references=[REF] * 64)]), None, None),
    ("reference as a sequence, kind first in a map",
     index(server={**BARE, "references": [["pack://other", "skill"], {"kind": {2: None}, "uri": "pack://other"}]}),
     index(server=entry(references=[REF, REF])), None, None),
    ("annotations as an empty sequence", index(server={**BARE, "annotations": []}), index(), None, None),
    ("annotations as three arrays", index(server={**BARE, "annotations": [["p"], ["c"], ["text"]]}),
     index(server=annotated(provides=["p"], requires_capabilities=["c"], modalities_in=["text"])), None, None),
    ("hints nil and false", index(server={**BARE, "annotations": {"read_only_hint": None, "destructive_hint": False}}),
     index(server=annotated(destructive_hint=False)), None, None),
    ("repeated modalities kept", index(server={**BARE, "annotations": {"modalities_in": ["a", "a"]}}),
     index(server=annotated(modalities_in=["a", "a"])), None, None),
    ("64 scopes", index(server={**BARE, "annotations": {"required_scopes": ["s"] * 64}}),
     index(server=annotated(required_scopes=["s"] * 64)), None, None),
    ("tool mode by index", index(server={**BARE, "annotations": {"tool_mode": {1: None}}}),
     index(server=annotated(tool_mode="verbose")), None, None),
    ("cost and latency", index(server={**BARE, "annotations": {"cost": ["USD", 5], "latency_declared": [10, 20]}}),
     index(server=annotated(cost={"currency": "USD", "per_call_micros": 5, "input_per_mtok_micros": None,
                                  "output_per_mtok_micros": None},
                            latency_declared={"p50_ms": 10, "p95_ms": 20})), None, None),
    ("blob digest carried as received", index(archive={"blob_digest": "SHA256:FF", "length": 0, "sha256": D2}),
     index(archive={"blob_digest": "SHA256:FF", "length": 0, "sha256": D2}), None, None),
    ("archive and producer as sequences", index(archive=["", 2**64 - 1, D2], producer=["p", ""]),
     index(archive={"blob_digest": "", "length": 2**64 - 1, "sha256": D2}, producer={"name": "p", "version": ""}),
     None, None),
    ("head of revision 0", index(), index(), {"pack_digest": D2, "binding_revision": 0},
     {"binding_revision": 0, "pack_digest": D2}),
    ("head by index, revision 2^64-1", index(), index(), {0: 2**64 - 1, 1: D2},
     {"binding_revision": 2**64 - 1, "pack_digest": D2}),
]


@pytest.mark.parametrize(("idx", "want", "head", "head_want"), [c[1:] for c in ACCEPTED],
                         ids=[c[0] for c in ACCEPTED])
def test_pack_records_accepted(idx, want, head, head_want):
    assert body(idx, head) == written(want, head_want)


NINE = ("one of `kind`, `uri`, `name`, `media_type`, `body`, `input_schema`, `output_schema`, `annotations`, "
        "`references`")
TWELVE_KINDS = ("one of `mcp_server`, `tool`, `skill`, `prompt`, `resource`, `resource_template`, `ontology`, "
                "`shapes`, `model_profile`, `a2a_card`, `manifest`, `skill_file`")
NOT_HEX = "value must be exactly 32 bytes encoded as lowercase hex"
MODEL = {"provider": "acme", "model_identity": "m-1", "context_window_tokens": 1, "max_output_tokens": 1}

# (name, index sent, head sent, message)
REFUSED = [
    ("entry of four elements", index(server=list(BARE.values())[:4]), None,
     "invalid length 4, expected struct PackEntry with 9 elements"),
    ("entry of ten elements", index(server=[*BARE.values(), None, None, [], [], None]), None,
     "invalid length 10, expected 9 elements in sequence"),
    ("extra key holding nil", index(server={**BARE, "extra": None}), None, f"unknown field `extra`, expected {NINE}"),
    ("nil annotations", index(server={**BARE, "annotations": None}), None,
     "invalid type: unit value, expected struct PackAnnotations"),
    ("nil references", index(server={**BARE, "references": None}), None,
     "invalid type: unit value, expected an array containing at most 64 items"),
    ("references as a map", index(server={**BARE, "references": {}}), None,
     "invalid type: map, expected an array containing at most 64 items"),
    ("65 malformed references", index(entries=[{**BARE, "references": [None] * 65}]), None,
     "collection exceeds 64 items"),
    ("reference with a third key", index(server={**BARE, "references": [{**REF, "note": 1}]}), None,
     "unknown field `note`, expected `uri` or `kind`"),
    ("reference of one element", index(server={**BARE, "references": [["pack://other"]]}), None,
     "invalid length 1, expected struct PackRef with 2 elements"),
    ("reference key 2", index(server={**BARE, "references": [{2: "x"}]}), None,
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("kind capitalised", index(server={**BARE, "kind": "Tool"}), None,
     f"unknown variant `Tool`, expected {TWELVE_KINDS}"),
    ("kind as bytes", index(server={**BARE, "kind": b"tool"}), None,
     "invalid type: byte array, expected string or map"),
    ("kind as an empty map", index(server={**BARE, "kind": {}}), None,
     "invalid value: map, expected map with a single key"),
    ("kind index 12", index(server={**BARE, "kind": {12: None}}), None,
     "invalid value: integer `12`, expected variant index 0 <= i < 12"),
    ("kind map to 1", index(server={**BARE, "kind": {"tool": 1}}), None, "invalid type: integer `1`, expected unit"),
    ("section digest with an upper-case letter", index(server={**BARE, "body": {**SECTION, "sha256": D1[:-1] + "F"}}),
     None, NOT_HEX),
    ("section digest prefixed", index(server={**BARE, "body": {**SECTION, "sha256": "sha256:" + D1}}), None, NOT_HEX),
    ("section digest as bytes", index(server={**BARE, "body": {**SECTION, "sha256": bytes(32)}}), None,
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ("section of two elements", index(server={**BARE, "body": [0, 10]}), None,
     "invalid length 2, expected struct PackSection with 3 elements"),
    ("section without digest", index(server={**BARE, "body": {"offset": 0, "length": 1}}), None,
     "missing field `sha256`"),
    ("negative offset", index(server={**BARE, "body": {**SECTION, "offset": -1}}), None,
     "invalid value: integer `-1`, expected u64"),
    ("nil provides", index(server={**BARE, "annotations": {"provides": None}}), None,
     "invalid type: unit value, expected an array containing at most 64 items"),
    ("65 scopes", index(server={**BARE, "annotations": {"required_scopes": ["s"] * 65}}), None,
     "collection exceeds 64 items"),
    ("annotation key with a trailing blank", index(server={**BARE, "annotations": {"tool_mode ": None}}), None,
     "unknown field `tool_mode `, expected one of " + ", ".join(f"`{k}`" for k in ANNOTATION_KEYS)),
    ("tool mode as an integer", index(server={**BARE, "annotations": {"tool_mode": 1}}), None,
     "invalid type: integer `1`, expected string or map"),
    ("hint as an integer", index(server={**BARE, "annotations": {"open_world_hint": 1}}), None,
     "invalid type: integer `1`, expected a boolean"),
    ("model facts under both spellings", index(server={**BARE, "annotations": {"model": {
        **MODEL, "contextWindowTokens": 2}}}), None, "duplicate field `context_window_tokens`"),
    ("model facts of three elements", index(server={**BARE, "annotations": {"model": ["acme", "m-1", 1]}}), None,
     "invalid length 3, expected struct PackModelFacts with 9 elements"),
    ("model facts key 9", index(server={**BARE, "annotations": {"model": {9: None}}}), None,
     "invalid value: integer `9`, expected field index 0 <= i < 9"),
    ("head digest upper-case", index(), {"binding_revision": 1, "pack_digest": D2.upper()}, NOT_HEX),
    ("head revision -1", index(), {"binding_revision": -1, "pack_digest": D2},
     "invalid value: integer `-1`, expected u64"),
    ("head revision 1.0", index(), {"binding_revision": 1.0, "pack_digest": D2},
     "invalid type: floating point `1.0`, expected u64"),
    ("archive with an extra key", index(archive={"blob_digest": "b", "length": 0, "sha256": D2, "x": 1}), None,
     "unknown field `x`, expected one of `blob_digest`, `length`, `sha256`"),
    ("producer of three elements", index(producer=["p", "1", "x"]), None,
     "invalid length 3, expected 2 elements in sequence"),
]


@pytest.mark.parametrize(("idx", "head", "message"), [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_pack_records_refused(idx, head, message):
    assert error(idx, head) == message


def test_duplicate_tool_mode_refused_before_its_value():
    annotations = Raw(b"\x82" + fixstr("tool_mode") + b"\xc0" + fixstr("tool_mode") + b"\xc0")
    assert error(index(server={**BARE, "annotations": annotations})) == "duplicate field `tool_mode`"


def test_reference_keyed_by_uint8_and_uint64_indexes():
    ref = Raw(b"\x82" + u8(0) + fixstr("pack://other") + u64(1) + fixstr("skill"))
    assert body(index(server={**BARE, "references": [ref]})) == written(index(server=entry(references=[REF])))
    # a uint 16 key is not a field index
    ref = Raw(b"\x81" + u16(0) + fixstr("pack://other"))
    assert error(index(server={**BARE, "references": [ref]})) == "invalid type: integer `0`, expected field identifier"


# --- canonical bodies are fixed points -------------------------------------------------------------
texts = st.text(max_size=5)
u64s = st.integers(0, 2**64 - 1)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
opt_bools = st.none() | st.booleans()
kinds = st.sampled_from(range(12)).flatmap(lambda i: st.sampled_from(
    [["mcp_server", "tool", "skill", "prompt", "resource", "resource_template", "ontology", "shapes",
      "model_profile", "a2a_card", "manifest", "skill_file"][i], {i: None}]))
sections = st.tuples(u64s, u64s, digests).flatmap(
    lambda v: st.sampled_from([list(v), dict(zip(("offset", "length", "sha256"), v))]))
text_lists = st.lists(texts, max_size=3)
annotations = st.fixed_dictionaries({}, optional={
    "provides": text_lists, "requires_capabilities": text_lists, "modalities_in": text_lists,
    "modalities_out": text_lists, "required_scopes": text_lists, "read_only_hint": opt_bools,
    "destructive_hint": opt_bools, "idempotent_hint": opt_bools, "open_world_hint": opt_bools,
    "contract_version": st.none() | texts, "sdk_contract_pin": st.none() | texts,
    "tool_mode": st.none() | st.sampled_from(["condensed", "verbose", {0: None}, {"verbose": {}}]),
    "model": st.none() | st.fixed_dictionaries(
        {"provider": texts, "model_identity": texts, "contextWindowTokens": u64s, "max_output_tokens": u64s},
        optional={"supports_vision": opt_bools})})
entries = st.fixed_dictionaries(
    {"kind": kinds, "uri": texts, "name": texts, "media_type": texts, "body": sections},
    optional={"input_schema": st.none() | sections, "output_schema": st.none() | sections,
              "annotations": annotations, "references": st.lists(st.tuples(texts, kinds).map(list), max_size=3)})


@settings(max_examples=150, deadline=None)
@given(entries, st.lists(entries, max_size=2), st.none() | st.tuples(u64s, digests).map(list))
def test_pack_bodies_are_fixed_points(server, more, head):
    params = {"op": {"op": "import", "request": {"context": CONTEXT, "index": index(server=server, entries=more),
                                                 "expected_head": head}}}
    frame = request(fixstr("ConnectorPack"), ("params", msgpack.packb(params, use_bin_type=True,
                                                                         strict_types=False)))
    out = _canonical_request_body(frame)
    assert _canonical_request_body(as_frame(out)) == out
    idx = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]["request"]["index"]
    for written_entry in [idx["server"], *idx["entries"]]:
        assert list(written_entry) == list(entry())
        assert list(written_entry["annotations"]) == list(ANNOTATION_KEYS)
