"""Canonical bodies of the agent-component requests, read from hand-spelled frames.

`AgentComponent` holds one `op`, tagged by "op" inside its own map (or by the first element of its
sequence): a publish of a component draft, a retire, a status question for one kind of change, a
search, a content fetch (each under "request"), and the current and history lookups, which name the
tenant and the component beside the tag. A draft carries kind-specific facts (tagged by "facts"),
its provenance (tagged by "origin"), dependencies on other components and the governance context
it is published under; a model profile's measured facts name the evaluation run behind them, whose
texts must pass the component text rule.
"""

from __future__ import annotations

import msgpack
from hypothesis import given, settings
from hypothesis import strategies as st
import pytest

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    REQUEST_CONTEXT as CONTEXT, Raw, as_frame, enc, fixint, fixstr, i8, request, u16, u64,
    value_body, value_canonical, value_error, packed,
)
from request_strategies import records, unit_spelling

HEAD = b"\x82\xa6method\xaeAgentComponent\xa6params"
SEVEN = "one of `publish`, `retire`, `current`, `history`, `status`, `search`, `content`"


def body(op) -> bytes:
    return value_body("AgentComponent", {"op": op})


def written(op) -> bytes:
    return value_canonical("AgentComponent", {"op": op})


def error(op) -> str:
    return value_error("AgentComponent", {"op": op})


DRAFT_REQUIRED = {"component_id": "c", "kind": "tool", "version": "1", "content_digest": "cd",
                  "facts": {"facts": "opaque"}, "provenance": {"origin": "native"}, "summary": "s",
                  "tenant_id": "t", "actor_scope": "a", "purpose_id": "p", "policy_digest": "pd",
                  "source_revision": "r", "source_revision_digest": "rd"}


def draft(**values) -> dict:
    """A draft in canonical field order, every field present."""
    out = {"component_id": "c", "kind": "tool", "version": "1", "content_digest": "cd", "content_ref": None,
           "facts": {"facts": "opaque"}, "provenance": {"origin": "native"}, "summary": "s", "classification": [],
           "requires": [], "declared_capabilities": [], "required_capabilities": [],
           "declared_required_capabilities": [], "attributes": {}, "tenant_id": "t", "actor_scope": "a",
           "purpose_id": "p", "policy_digest": "pd", "source_revision": "r", "source_revision_digest": "rd"}
    out.update(values)
    return out


def publish(component, digest=None) -> dict:
    return {"op": "publish", "request": {"context": CONTEXT, "component": component,
                                         "evaluation_receipt_digest": digest}}


def draft_bytes(component: dict) -> bytes:
    """The canonical draft: map 16 with the count 20, then every field in order."""
    assert len(component) == 20
    return b"\xde\x00\x14" + b"".join(enc(k) + enc(v) for k, v in component.items())


# --- worked bodies, byte for byte ---------------------------------------------------------------

def test_retire_body_nests_op_twice():
    out = body({"request": {"component_id": "c", "context": CONTEXT}, "op": "retire"})
    assert out == HEAD + b"\x81\xa2op\x82\xa2op\xa6retire\xa7request\x82\xa7context" + enc(CONTEXT) + \
        b"\xaccomponent_id\xa1c"
    assert _canonical_request_body(as_frame(out)) == out


def test_current_and_history_bodies():
    current = HEAD + b"\x81\xa2op\x83\xa2op\xa7current\xa9tenant_id\xa0\xaccomponent_id\xa1c"
    assert body({"component_id": "c", "tenant_id": "", "op": "current"}) == current
    history = HEAD + b"\x81\xa2op\x83\xa2op\xa7history\xa9tenant_id\xa1t\xaccomponent_id\xa1c"
    assert body(["history", "t", "c"]) == history


def test_publish_body_writes_the_draft_inline():
    out = body({"op": "publish", "request": {"context": CONTEXT, "component": DRAFT_REQUIRED}})
    assert out == HEAD + b"\x81\xa2op\x82\xa2op\xa7publish\xa7request\x83\xa7context" + enc(CONTEXT) + \
        b"\xa9component" + draft_bytes(draft()) + b"\xb9evaluation_receipt_digest\xc0"
    # the draft's defaults in place: no content reference, five empty lists, an empty map
    assert b"\xabcontent_ref\xc0" in out and b"\xaaattributes\x80" in out
    assert b"\xa5facts\x81\xa5facts\xa6opaque" in out


def test_operation_named_by_index():
    op = {"op": "content", "request": ["t", "c"]}
    frame = request(enc({Raw(fixint(31)): None}), ("params", enc({"op": op})))
    assert _canonical_request_body(frame) == body(op)


# --- the params record: the shared reading rule ---------------------------------------------------

FAMILY = Family({"op": lambda field: (enc(["current", "t", "c"]),
                                      enc({"op": "current", "tenant_id": "t", "component_id": "c"}))})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = (Operation("AgentComponent", 31, (req("op", "op"),)),)


# --- the operation value ------------------------------------------------------------------------

CURRENT = {"op": "current", "tenant_id": "t", "component_id": "c"}
CONTENT = {"op": "content", "request": {"tenant_id": "t", "component_id": "c", "entry_revision": None}}

OPERATION_ACCEPTED = [
    ("fields before the tag", {"component_id": "c", "tenant_id": "t", "op": "current"}, CURRENT),
    ("tag as bin", {b"op": b"current", "tenant_id": "t", "component_id": "c"}, CURRENT),
    ("tag by index as uint 8", {"op": Raw(b"\xcc\x02"), "tenant_id": "t", "component_id": "c"}, CURRENT),
    ("tag by index as uint 64", {"op": Raw(u64(6)), "request": ["t", "c"]}, CONTENT),
    ("fields by index", {"op": "current", Raw(fixint(1)): "c", Raw(fixint(0)): "t"}, CURRENT),
    ("sequence form", ["current", "t", "c"], CURRENT),
    ("unknown payload keys dropped", {"op": "current", "tenant_id": "t", "component_id": "c", "why": [1],
                                      Raw(fixint(9)): None}, CURRENT),
    ("request by index", {"op": "content", Raw(fixint(0)): {"tenant_id": "t", "component_id": "c"}}, CONTENT),
    ("texts as bin of UTF-8", {"op": "current", "tenant_id": b"t", "component_id": b"c"}, CURRENT),
]


@pytest.mark.parametrize(("sent", "out"), [c[1:] for c in OPERATION_ACCEPTED], ids=[c[0] for c in OPERATION_ACCEPTED])
def test_operation_accepted(sent, out):
    assert body(sent) == written(out)


OPERATION_REFUSED = [
    ("text", "current", 'invalid type: string "current", expected internally tagged enum AgentComponentOp'),
    ("nil", None, "invalid type: unit value, expected internally tagged enum AgentComponentOp"),
    ("no tag", {"tenant_id": "t", "component_id": "c"}, "missing field `op`"),
    ("integer key is no tag", {Raw(fixint(0)): "current"}, "missing field `op`"),
    ("empty sequence", [], "missing field `op`"),
    ("tag 7", {"op": 7}, "invalid value: integer `7`, expected variant index 0 <= i < 7"),
    ("tag as uint 16", {"op": Raw(u16(2))}, "invalid type: integer `2`, expected variant identifier"),
    ("tag -1", {"op": -1}, "invalid type: integer `-1`, expected variant identifier"),
    ("tag capitalised", {"op": "Publish"}, f"unknown variant `Publish`, expected {SEVEN}"),
    ("tag in capitals", {"op": "RETIRE"}, f"unknown variant `RETIRE`, expected {SEVEN}"),
    ("second tag", {"op": "current", b"op": "current"}, "duplicate field `op`"),
    ("publish alone", ["publish"], "invalid length 0, expected struct variant AgentComponentOp::Publish with 1 element"),
    ("current short", ["current", "t"], "invalid length 1, expected struct variant AgentComponentOp::Current with 2 elements"),
    ("history long", ["history", "t", "c", "x"], "invalid length 3, expected 2 elements in sequence"),
    ("no request", {"op": "search"}, "missing field `request`"),
    ("no component", {"op": "history", "tenant_id": "t"}, "missing field `component_id`"),
    ("repeated field", {"op": "current", "tenant_id": "t", Raw(fixint(0)): "u"}, "duplicate field `tenant_id`"),
    ("key of another kind", {"op": "current", Raw(i8(0)): "t"}, "invalid type: integer `0`, expected field identifier"),
    ("tenant as integer", {"op": "current", "tenant_id": 1, "component_id": "c"},
     "invalid type: integer `1`, expected a string"),
    ("tenant of invalid UTF-8", {"op": "current", "tenant_id": b"\xff", "component_id": "c"},
     "invalid value: byte array, expected a string"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in OPERATION_REFUSED], ids=[c[0] for c in OPERATION_REFUSED])
def test_operation_refused(sent, message):
    assert error(sent) == message


def test_params_refusals():
    assert value_error("AgentComponent", {"op": CURRENT, "x": 1}) == "unknown field `x`, expected `op`"
    assert value_error("AgentComponent", {"op": "current", "tenant_id": "t", "component_id": "c"}) == \
        'invalid type: string "current", expected internally tagged enum AgentComponentOp'
    assert value_error("AgentComponent", [CURRENT]) == \
        "invalid type: sequence, expected struct variant Method::AgentComponent"


# --- the requests ---------------------------------------------------------------------------------

SEARCH_DEFAULTS = {"tenant_id": "t", "task": None, "capabilities": [], "kinds": [], "read_only": False,
                   "limit": None, "cursor": None}

REQUEST_ACCEPTED = [
    ("publish with the required draft fields", {"op": "publish", "request": {"context": CONTEXT,
                                                                              "component": DRAFT_REQUIRED}},
     publish(draft())),
    ("publish as a sequence", ["publish", [CONTEXT, DRAFT_REQUIRED]], publish(draft())),
    ("publish with a receipt digest", ["publish", [CONTEXT, DRAFT_REQUIRED, "not hex"]], publish(draft(), "not hex")),
    ("publish nil digest", ["publish", [CONTEXT, DRAFT_REQUIRED, None]], publish(draft())),
    ("search tenant only", {"op": "search", "request": {"tenant_id": "t"}}, {"op": "search", "request": SEARCH_DEFAULTS}),
    ("search one element", ["search", ["t"]], {"op": "search", "request": SEARCH_DEFAULTS}),
    ("search nil limit", ["search", {"tenant_id": "t", "limit": None}], {"op": "search", "request": SEARCH_DEFAULTS}),
    ("search full", ["search", ["t", "task", ["b", "a", "b"], ["tool", {"skill": None}, {Raw(fixint(0)): {}}], True,
                                0, "cur"]],
     {"op": "search", "request": {"tenant_id": "t", "task": "task", "capabilities": ["b", "a", "b"],
                                  "kinds": ["tool", "skill", "model_profile"], "read_only": True, "limit": 0,
                                  "cursor": "cur"}}),
    ("search top limit", ["search", {"tenant_id": "t", "limit": 2**32 - 1}],
     {"op": "search", "request": {**SEARCH_DEFAULTS, "limit": 2**32 - 1}}),
    ("status withdraw", ["status", [CONTEXT, "c", "withdraw"]],
     {"op": "status", "request": {"context": CONTEXT, "component_id": "c", "kind": "withdraw"}}),
    ("status kind by index", ["status", [CONTEXT, "c", {Raw(fixint(3)): {}}]],
     {"op": "status", "request": {"context": CONTEXT, "component_id": "c", "kind": "republish"}}),
    ("retire key 1", ["retire", {Raw(fixint(1)): "c", "context": CONTEXT}],
     {"op": "retire", "request": {"context": CONTEXT, "component_id": "c"}}),
    ("content two elements", ["content", ["t", "c"]], CONTENT),
    ("content revision", ["content", ["t", "c", 2**64 - 1]],
     {"op": "content", "request": {"tenant_id": "t", "component_id": "c", "entry_revision": 2**64 - 1}}),
]


@pytest.mark.parametrize(("sent", "out"), [c[1:] for c in REQUEST_ACCEPTED], ids=[c[0] for c in REQUEST_ACCEPTED])
def test_request_accepted(sent, out):
    assert body(sent) == written(out)


REQUEST_REFUSED = [
    ("search empty sequence", ["search", []], "invalid length 0, expected struct AgentComponentSearchRequest with 7 elements"),
    ("search nil read_only", ["search", {"tenant_id": "t", "read_only": None}],
     "invalid type: unit value, expected a boolean"),
    ("search limit past 32 bits", ["search", {"tenant_id": "t", "limit": 2**32}],
     "invalid value: integer `4294967296`, expected u32"),
    ("search negative limit", ["search", {"tenant_id": "t", "limit": -1}], "invalid value: integer `-1`, expected u32"),
    ("search unknown kind", ["search", {"tenant_id": "t", "kinds": ["tool", "Tool"]}],
     "unknown variant `Tool`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, `mcp_server`, "
     "`mcp_prompt`, `mcp_resource`, `skill`, `ontology`, `schema`, `output_validator`, `predicate`, `shapes`, "
     "`a2a_agent_card`, `decision_record`, `decision_policy`, `decision_head`, `feature_schema`, `rubric`, "
     "`nl_template`, `guardrail_rule`"),
    ("search kinds not a list", ["search", {"tenant_id": "t", "kinds": {"tool": None}}],
     "invalid type: map, expected a sequence"),
    ("search capabilities nil", ["search", {"tenant_id": "t", "capabilities": None}],
     "invalid type: unit value, expected a sequence"),
    ("search key 7", ["search", {"tenant_id": "t", Raw(fixint(7)): 1}],
     "invalid value: integer `7`, expected field index 0 <= i < 7"),
    ("retire reason", ["retire", {"context": CONTEXT, "component_id": "c", "reason": "r"}],
     "unknown field `reason`, expected `context` or `component_id`"),
    ("retire key 2", ["retire", {"context": CONTEXT, Raw(fixint(2)): "c"}],
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("retire one element", ["retire", [CONTEXT]], "invalid length 1, expected struct AgentComponentRetireRequest with 2 elements"),
    ("status without kind", ["status", {"context": CONTEXT, "component_id": "c"}], "missing field `kind`"),
    ("status two elements", ["status", [CONTEXT, "c"]],
     "invalid length 2, expected struct AgentComponentStatusRequest with 3 elements"),
    ("status unknown kind", ["status", [CONTEXT, "c", "revoke"]],
     "unknown variant `revoke`, expected one of `publish`, `retire`, `withdraw`, `republish`"),
    ("status kind as bin", ["status", [CONTEXT, "c", b"retire"]], "invalid type: byte array, expected string or map"),
    ("status kind index 4", ["status", [CONTEXT, "c", {Raw(fixint(4)): None}]],
     "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    ("status kind with payload", ["status", [CONTEXT, "c", {"retire": 1}]], "invalid type: integer `1`, expected unit"),
    ("status kind of two entries", ["status", [CONTEXT, "c", {"retire": None, "publish": None}]],
     "invalid value: map, expected map with a single key"),
    ("content four elements", ["content", ["t", "c", None, None]], "invalid length 4, expected 3 elements in sequence"),
    ("content negative revision", ["content", ["t", "c", -1]], "invalid value: integer `-1`, expected u64"),
    ("publish one element", ["publish", [CONTEXT]],
     "invalid length 1, expected struct AgentComponentPublishRequest with 3 elements"),
    ("publish nil context", ["publish", [None, DRAFT_REQUIRED]],
     "invalid type: unit value, expected struct AgentLibraryMutationContext"),
    ("publish extra key", ["publish", {"context": CONTEXT, "component": DRAFT_REQUIRED, "x": 1}],
     "unknown field `x`, expected one of `context`, `component`, `evaluation_receipt_digest`"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in REQUEST_REFUSED], ids=[c[0] for c in REQUEST_REFUSED])
def test_request_refused(sent, message):
    assert error(sent) == message


# --- the draft and what it carries ----------------------------------------------------------------

TOOL_DEFAULTS = {"facts": "tool", "effect": "read", "required_scopes": [], "input_schema_digest": None,
                 "output_schema_digest": None, "read_only_hint": None, "destructive_hint": None,
                 "idempotent_hint": None, "open_world_hint": None, "modalities": {"input": [], "output": []},
                 "cost": None, "latency_declared": None}
RUN = {"evaluation_id": "eval-1", "digest": "d1"}
PROFILE = {"facts": "model_profile", "provider": "p", "model_identity": "m", "context_window_tokens": 8192,
           "max_output_tokens": 4096, "supports_tools": True, "supports_structured_output": False,
           "supports_vision": False}
PROFILE_OUT = {**PROFILE, "modalities": {"input": [], "output": []}, "cost": None, "latency_declared": None,
               "latency_observed_ref": None}
COST = {"currency": "USD", "per_call_micros": 5, "input_per_mtok_micros": None, "output_per_mtok_micros": None,
        "price_source": {"source": "connector_pack", "connector": "c", "entry_digest": "E"}, "quality": "declared"}
DEP = {"component_id": "srv", "kind": "mcp_server", "definition_digest": "sha256:AB"}


def with_draft(**values) -> dict:
    return {"op": "publish", "request": {"context": CONTEXT, "component": {**DRAFT_REQUIRED, **values}}}


DRAFT_ACCEPTED = [
    ("tool facts by index tag", {"facts": {"facts": 2, "effect": "read", "required_scopes": []}},
     {"facts": TOOL_DEFAULTS}),
    ("tool facts as a sequence", {"facts": ["tool", "read", []]}, {"facts": TOOL_DEFAULTS}),
    ("toolset", {"facts": {"transport": {"mcp": None}, "facts": "toolset"}},
     {"facts": {"facts": "toolset", "transport": "mcp"}}),
    ("profile without measured facts", {"facts": PROFILE}, {"facts": PROFILE_OUT}),
    ("profile with one measured fact", {"facts": {**PROFILE, "shell_proficiency": None,
                                                  "stopping_behaviour": ["over_verifies", RUN]}},
     {"facts": {**PROFILE_OUT, "stopping_behaviour": {"value": "over_verifies", "evaluation_run_ref": RUN}}}),
    ("profile with cost and latencies", {"facts": {**PROFILE, "cost": {"quality": "declared", "per_call_micros": 5,
                                                                       "price_source": ["connector_pack", "c", "E"],
                                                                       "currency": "USD"},
                                                   "latency_declared": [10, 5],
                                                   "latency_observed_ref": {"evaluation_id": "", "digest": " "}}},
     {"facts": {**PROFILE_OUT, "cost": COST, "latency_declared": {"p50_ms": 10, "p95_ms": 5},
                "latency_observed_ref": {"evaluation_id": "", "digest": " "}}}),
    ("source package provenance", {"provenance": {"package_version": "1", "channel": "x", "origin": "source_package",
                                                  "package_id": "pkg"}},
     {"provenance": {"origin": "source_package", "package_id": "pkg", "package_version": "1"}}),
    ("mcp server provenance", {"provenance": ["mcp_server", ["srv", "mcp_server", "sha256:AB"], "up"]},
     {"provenance": {"origin": "mcp_server", "server": DEP, "upstream_name": "up"}}),
    ("requires in any key order", {"requires": [{"definition_digest": "sha256:AB", "kind": {"mcp_server": None},
                                                 "component_id": "srv"}]}, {"requires": [DEP]}),
    ("lists keep order and repeats", {"classification": ["b", "a", "b"], "declared_capabilities": [""]},
     {"classification": ["b", "a", "b"], "declared_capabilities": [""]}),
    ("attributes in key order", {"attributes": {"b": "2", "ab": "1", "a": "0"}},
     {"attributes": {"a": "0", "ab": "1", "b": "2"}}),
    ("content reference", {"content_ref": "blob://x"}, {"content_ref": "blob://x"}),
]


@pytest.mark.parametrize(("sent", "out"), [c[1:] for c in DRAFT_ACCEPTED], ids=[c[0] for c in DRAFT_ACCEPTED])
def test_draft_accepted(sent, out):
    assert body(with_draft(**sent)) == written(publish(draft(**out)))


def test_attributes_repeated_key_keeps_the_later_value():
    attributes = Raw(b"\x83" + enc("b") + enc("2") + enc("a") + enc("1") + enc("b") + enc("3"))
    assert body(with_draft(attributes=attributes)) == written(publish(draft(attributes={"a": "1", "b": "3"})))


BAD_RUN = "agent component latency_observed_ref.evaluation_id is invalid"
BAD_DIGEST = "agent component latency_observed_ref.digest is invalid"

DRAFT_REFUSED = [
    ("facts without tag", {"facts": {"effect": "read", "required_scopes": []}}, "missing field `facts`"),
    ("facts tag 5", {"facts": {"facts": 5}}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("opaque sequence with more", {"facts": ["opaque", None]}, "invalid length 1, expected 0 elements in sequence"),
    ("tool short", {"facts": ["tool", "read"]},
     "invalid length 1, expected struct variant AgentComponentFacts::Tool with 11 elements"),
    ("profile missing two", {"facts": {k: v for k, v in PROFILE.items()
                                       if k not in ("supports_vision", "max_output_tokens")}},
     "missing field `max_output_tokens`"),
    ("profile window past 32 bits", {"facts": {**PROFILE, "context_window_tokens": 2**32}},
     "invalid value: integer `4294967296`, expected u32"),
    ("profile window float", {"facts": {**PROFILE, "context_window_tokens": 1.0}},
     "invalid type: floating point `1.0`, expected u32"),
    ("profile nil boolean", {"facts": {**PROFILE, "supports_tools": None}}, "invalid type: unit value, expected a boolean"),
    ("profile nil modalities", {"facts": {**PROFILE, "modalities": None}},
     "invalid type: unit value, expected struct ModalityFacts"),
    ("profile cost as sequence", {"facts": {**PROFILE, "cost": ["USD"]}}, "invalid type: sequence, expected struct CostFacts"),
    ("cost with extra key", {"facts": {**PROFILE, "cost": {**COST, "note": 1}}}, "unknown field `note`"),
    ("cost with integer key", {"facts": {**PROFILE, "cost": {**COST, 0: 1}}}, "unexpected map key"),
    ("cost without source", {"facts": {**PROFILE, "cost": {"currency": "USD", "quality": "declared", "note": 1}}},
     "missing field `price_source`"),
    ("cost without source before a bad price",
     {"facts": {**PROFILE, "cost": {"currency": "USD", "quality": "declared", "per_call_micros": -1}}},
     "missing field `price_source`"),
    ("cost without source before a repeated currency",
     {"facts": {**PROFILE, "cost": Raw(b"\x83\xa8currency\xa1A\xa8currency\xa1A\xa7quality\xa8declared")}},
     "missing field `price_source`"),
    ("cost without quality before a bad price",
     {"facts": {**PROFILE, "cost": {"per_call_micros": "x", "currency": "USD",
                                    "price_source": {"source": "publisher"}}}},
     "missing field `quality`"),
    ("cost source read before an earlier bad currency",
     {"facts": {**PROFILE, "cost": {"currency": 1, "price_source": {"source": "x"}, "quality": "declared"}}},
     "unknown variant `x`, expected one of `publisher`, `connector_pack`, `operator`"),
    ("cost repeated currency once source and quality are read",
     {"facts": {**PROFILE, "cost": Raw(b"\x84\xa8currency\xa1A\xa7quality\xa8declared\xa8currency\xa1A"
                                       b"\xacprice_source\x81\xa6source\xa9publisher")}},
     "duplicate field `currency`"),
    ("cost bad price after source and quality", {"facts": {**PROFILE, "cost": {**COST, "per_call_micros": -1}}},
     "invalid value: integer `-1`, expected u64"),
    ("measured fact empty id", {"facts": {**PROFILE, "shell_proficiency": ["low", {"evaluation_id": "", "digest": ""}]}},
     BAD_RUN),
    ("measured fact padded id", {"facts": {**PROFILE, "stopping_behaviour": ["balanced", ["e ", "d"]]}}, BAD_RUN),
    ("measured fact control in digest", {"facts": {**PROFILE, "stopping_behaviour": ["balanced", ["e", "a\u0085b"]]}},
     BAD_DIGEST),
    ("measured fact id past 4096 bytes", {"facts": {**PROFILE, "shell_proficiency": ["high", ["x" * 4097, "d"]]}},
     BAD_RUN),
    ("measured fact extra key", {"facts": {**PROFILE, "shell_proficiency": {"value": "low", "evaluation_run_ref": RUN,
                                                                           "x": 1}}},
     "unknown field `x`, expected `value` or `evaluation_run_ref`"),
    ("provenance capitalised", {"provenance": {"origin": "Native"}},
     "unknown variant `Native`, expected one of `native`, `source_package`, `mcp_server`"),
    ("provenance without origin", {"provenance": {"package_id": "p"}}, "missing field `origin`"),
    ("server with unknown key", {"provenance": {"origin": "mcp_server", "server": {**DEP, "note": 1},
                                                "upstream_name": "u"}},
     "unknown field `note`, expected one of `component_id`, `kind`, `definition_digest`"),
    ("classification nil", {"classification": None}, "invalid type: unit value, expected a sequence"),
    ("dependency short", {"requires": [["srv", "tool"]]},
     "invalid length 2, expected struct ComponentDependency with 3 elements"),
    ("attribute value integer", {"attributes": {"a": 1}}, "invalid type: integer `1`, expected a string"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in DRAFT_REFUSED], ids=[c[0] for c in DRAFT_REFUSED])
def test_draft_refused(sent, message):
    assert error(with_draft(**sent)) == message


def test_draft_missing_fields_named_in_order():
    def without(*keys):
        return {"op": "publish", "request": {"context": CONTEXT, "component": {
            k: v for k, v in DRAFT_REQUIRED.items() if k not in keys}}}
    assert error(without("version", "tenant_id")) == "missing field `version`"
    assert error(without("facts", "summary")) == "missing field `facts`"
    assert error(without("source_revision_digest")) == "missing field `source_revision_digest`"


# --- canonical output is a fixed point ---------------------------------------------------------------

texts = st.text(max_size=6)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
component_texts = st.text(alphabet="ab c\u00e9\u3000", min_size=1, max_size=6).map(lambda t: "x" + t + "x")
KINDS = ["model_profile", "system_prompt", "tool", "toolset", "mcp_server", "skill", "guardrail_rule"]


contexts = records(tuple(CONTEXT), u64s, texts, texts, st.binary(min_size=32, max_size=32).map(bytes.hex), texts,
                   texts, texts, texts, texts, texts, texts, st.none() | u64s, st.none() | texts, u64s)
kinds = unit_spelling(KINDS)
dependencies = records(("component_id", "kind", "definition_digest"), texts, kinds, texts)
run_refs = records(("evaluation_id", "digest"), component_texts, component_texts)
measured = records(("value", "evaluation_run_ref"), unit_spelling(["low", "medium", "high"]), run_refs)
stoppings = records(("value", "evaluation_run_ref"), unit_spelling(["stops_early", "balanced", "over_verifies"]),
                    run_refs)
sources = st.one_of(st.just({"source": "publisher"}), st.just(["publisher"]),
                    st.tuples(texts, texts).map(lambda t: {"source": "connector_pack", "connector": t[0],
                                                           "entry_digest": t[1]}),
                    texts.map(lambda t: ["operator", t]))
costs = st.fixed_dictionaries({"currency": texts, "price_source": sources,
                               "quality": unit_spelling(["measured", "estimated", "declared", "unavailable"])},
                              optional={"per_call_micros": st.none() | u64s, "output_per_mtok_micros": u64s})
modalities = records(("input", "output"), st.lists(texts, max_size=2), st.lists(texts, max_size=2))
profiles = st.fixed_dictionaries(
    {"facts": st.just("model_profile"), "provider": texts, "model_identity": texts, "context_window_tokens": u32s,
     "max_output_tokens": u32s, "supports_tools": st.booleans(), "supports_structured_output": st.booleans(),
     "supports_vision": st.booleans()},
    optional={"modalities": modalities, "cost": st.none() | costs,
              "latency_declared": st.none() | records(("p50_ms", "p95_ms"), u32s, u32s),
              "latency_observed_ref": st.none() | records(("evaluation_id", "digest"), texts, texts),
              "shell_proficiency": st.none() | measured, "stopping_behaviour": st.none() | stoppings})
tools = st.fixed_dictionaries(
    {"facts": st.sampled_from(["tool", 2]), "effect": unit_spelling(["read", "write"]),
     "required_scopes": st.lists(texts, max_size=2)},
    optional={"input_schema_digest": st.none() | texts, "read_only_hint": st.none() | st.booleans(),
              "modalities": modalities, "cost": st.none() | costs})
facts = st.one_of(profiles, tools, st.just({"facts": "opaque", "x": 1}),
                  st.tuples(unit_spelling(["static", "dynamic"]), u32s, st.lists(texts, max_size=2)).map(
                      lambda t: ["system_prompt", *t]),
                  unit_spelling(["mcp", "function", "skill"]).map(lambda t: {"facts": "toolset", "transport": t}))
provenances = st.one_of(st.just({"origin": "native"}),
                        st.tuples(texts, texts).map(lambda t: ["source_package", *t]),
                        st.tuples(dependencies, texts).map(lambda t: {"origin": "mcp_server", "server": t[0],
                                                                      "upstream_name": t[1]}))
drafts = st.fixed_dictionaries(
    {"component_id": texts, "kind": kinds, "version": texts, "content_digest": texts, "facts": facts,
     "provenance": provenances, "summary": texts, "tenant_id": texts, "actor_scope": texts, "purpose_id": texts,
     "policy_digest": texts, "source_revision": texts, "source_revision_digest": texts},
    optional={"content_ref": st.none() | texts, "classification": st.lists(texts, max_size=2),
              "requires": st.lists(dependencies, max_size=2), "attributes": st.dictionaries(texts, texts, max_size=3)})
ops = st.one_of(
    st.tuples(st.just("publish"), records(("context", "component", "evaluation_receipt_digest"), contexts, drafts,
                                          st.none() | texts)),
    st.tuples(st.just("retire"), records(("context", "component_id"), contexts, texts)),
    st.tuples(st.just("status"), records(("context", "component_id", "kind"), contexts, texts,
                                         unit_spelling(["publish", "retire", "withdraw", "republish"]))),
    st.tuples(st.just("search"), records(("tenant_id", "task", "capabilities", "kinds", "read_only", "limit", "cursor"),
                                         texts, st.none() | texts, st.lists(texts, max_size=2),
                                         st.lists(kinds, max_size=2), st.booleans(), st.none() | u32s,
                                         st.none() | texts)),
    st.tuples(st.just("content"), records(("tenant_id", "component_id", "entry_revision"), texts, texts,
                                          st.none() | u64s)),
    st.tuples(st.sampled_from(["current", "history"]), st.tuples(texts, texts)),
)


@settings(max_examples=150, deadline=None)
@given(ops, st.booleans())
def test_agent_component_bodies_are_fixed_points(op, as_sequence):
    tag, payload = op
    if tag in ("current", "history"):
        params = {"op": [tag, *payload] if as_sequence else {"component_id": payload[1], "op": tag,
                                                               "tenant_id": payload[0]}}
    else:
        params = {"op": [tag, payload] if as_sequence else {"request": payload, "op": tag}}
    out = _canonical_request_body(request(fixstr("AgentComponent"), ("params", packed(params))))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == "AgentComponent"
    assert decoded["params"]["op"]["op"] == tag
