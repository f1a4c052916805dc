"""Canonical bodies of the agent library requests, read from hand-spelled frames.

`AgentLibrary` holds one `op`, tagged by "operation" inside its own map (or by the first element of
its sequence) with its payload fields beside the tag: publish an entry draft, retire an agent, read
an agent's current entry or history, or ask for the status of an earlier publish or retire. Every
publish, retire and status request opens with the agent library's mutation context. The canonical
operation writes the tag first and every record in full, absent optional values as nil, a draft
read without a runtime contract with the default contract.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    op_method, REQUEST_CONTEXT as CONTEXT, Raw, as_frame, enc, fixint, fixstr, i8, request, u8, u16,
    u64, value_error, packed, without,
)
from request_strategies import record, records, unit_spelling

HEAD = b"\x82\xa6method\xacAgentLibrary\xa6params"


def library(op) -> dict:
    return {"op": op}


library_body, library_written, library_error = op_method("AgentLibrary")


def dep(component_id: str, kind: str) -> dict:
    return {"component_id": component_id, "kind": kind, "definition_digest": "d-" + component_id}


DEFAULT_RUNTIME = {
    "deps_contract": None, "output_contract": None, "output_mode": None, "output_validator_refs": [],
    "toolset_refs": [],
    "model_settings": {"temperature_milli": None, "top_p_milli": None, "max_output_tokens": None, "seed": None,
                       "parallel_tool_calls": None, "stop_sequences": [], "request_timeout_ms": None},
    "retry_policy": {"model_retries": 0, "output_retries": 0},
    "usage_limits": {"request_limit": None, "input_tokens_limit": None, "output_tokens_limit": None,
                     "tool_calls_limit": None},
    "prompt_mode": None,
}


def draft(**values) -> dict:
    """A draft without runtime contract and template instance (both left out)."""
    record = {"agent_id": "planner", "package_id": "pkg", "version": "1.0.0", "role": "plans", "role_digest": "abc",
              "system_prompt": dep("sp", "system_prompt"), "tools": [dep("t1", "tool")], "skills": [],
              "model_profile": dep("mp", "model_profile"), "model_identity": "m-1",
              "ontologies": [dep("o1", "ontology")], "tenant_id": "t1", "actor_scope": "scope", "purpose_id": "p",
              "policy_digest": "pd", "source_revision": "r7", "source_revision_digest": "rd"}
    record.update(values)
    return record


def draft_written(**values) -> dict:
    return {**draft(), "runtime": DEFAULT_RUNTIME, "instantiated_from": None, **values}


def publish(entry) -> dict:
    return {"operation": "publish", "request": {"context": CONTEXT, "entry": entry}}


def retire(agent="a") -> dict:
    return {"operation": "retire", "request": {"context": CONTEXT, "agent_id": agent}}


def status(kind="retire", agent="a") -> dict:
    return {"operation": "status", "request": {"context": CONTEXT, "agent_id": agent, "kind": kind}}


CURRENT = {"operation": "current", "tenant_id": "t", "agent_id": "a"}
HISTORY = {"operation": "history", "tenant_id": "t", "agent_id": "a"}


# --- the worked examples, byte for byte --------------------------------------------------------

def test_current_params_byte_for_byte():
    out = library_body({"operation": "current", "tenant_id": "", "agent_id": ""})
    assert out == HEAD + b"\x81\xa2op\x83\xa9operation\xa7current\xa9tenant_id\xa0\xa8agent_id\xa0"
    assert _canonical_request_body(as_frame(out)) == out


def test_tag_after_the_payload_is_written_first():
    out = library_body({"agent_id": "a", "tenant_id": "t", "operation": "history"})
    assert out == HEAD + b"\x81\xa2op\x83\xa9operation\xa7history\xa9tenant_id\xa1t\xa8agent_id\xa1a"


def test_operation_named_by_index():
    frame = request(enc({Raw(u64(29)): None}), ("params", enc(library(CURRENT))))
    assert _canonical_request_body(frame) == library_written(CURRENT)


def test_publish_writes_the_draft_in_full():
    out = library_body(publish(draft()))
    assert out == library_written(publish(draft_written()))
    # the draft's header has 19 entries in the 16-bit form, the context 14
    assert b"\xa5entry\xde\x00\x13\xa8agent_id" in out
    assert b"\xa7context\x8e\xaarequest_id" in out
    assert out.endswith(b"\xabprompt_mode\xc0\xb1instantiated_from\xc0")


def test_context_written_in_full():
    bare = {k: v for k, v in CONTEXT.items() if k not in ("expected_revision", "trace_id")}
    zero = {**bare, "attempt_nonce": "0" * 64, "request_id": 0}
    out = library_body({"operation": "retire", "request": {"context": zero, "agent_id": "a"}})
    written = {k: zero.get(k) for k in CONTEXT}
    assert out == library_written({"operation": "retire", "request": {"context": written, "agent_id": "a"}})
    assert b"\xaarequest_id\x00" in out
    assert b"\xadattempt_nonce\xd9\x40" + b"0" * 64 in out
    assert b"\xb1expected_revision\xc0\xa8trace_id\xc0\xadcreated_at_ms\xcf\x00\x00\x01\x8b\xcf\xe5\x68\x00" in out


# --- the params record: the shared reading rule ---------------------------------------------------

OP = "op"
FAMILY = Family({OP: lambda field: (enc(["current", "t", "a"]), enc(CURRENT))})


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = (Operation("AgentLibrary", 29, (req("op", OP),)),)


# --- the operation value --------------------------------------------------------------------------

FIVE = "one of `publish`, `retire`, `current`, `history`, `status`"

OPERATION_ACCEPTED = [
    ("empty texts", {"operation": "current", "tenant_id": "", "agent_id": ""},
     {"operation": "current", "tenant_id": "", "agent_id": ""}),
    ("tag as bin", {b"operation": b"current", "tenant_id": "t", "agent_id": "a"}, CURRENT),
    ("tag by index", {"operation": 2, "tenant_id": "t", "agent_id": "a"}, CURRENT),
    ("tag by index as uint 8", {"operation": Raw(u8(3)), "tenant_id": "t", "agent_id": "a"}, HISTORY),
    ("tag by index as uint 64", {"operation": Raw(u64(3)), "tenant_id": "t", "agent_id": "a"}, HISTORY),
    ("sequence form", ["current", "t", "a"], CURRENT),
    ("sequence form by index", [2, "t", "a"], CURRENT),
    ("payload keys by index", {"operation": "history", Raw(fixint(1)): "a", Raw(fixint(0)): "t"}, HISTORY),
    ("payload keys as bin", {"operation": "current", b"tenant_id": "t", b"agent_id": "a"}, CURRENT),
    ("agent as bin of UTF-8", {"operation": "current", "tenant_id": "t", "agent_id": b"a"}, CURRENT),
    ("retire as sequences", ["retire", [CONTEXT, "a"]], retire()),
    ("status kind in a map", status({"retire": None}), status()),
    ("status kind in a map to an empty map", status({"publish": {}}), status("publish")),
    ("status kind by index", status({Raw(fixint(1)): None}), status()),
    ("status request as sequence", ["status", [CONTEXT, "a", "retire"]], status()),
    ("request under its index", {"operation": "retire", Raw(fixint(0)): {"agent_id": "a", "context": CONTEXT}},
     retire()),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in OPERATION_ACCEPTED], ids=[c[0] for c in OPERATION_ACCEPTED])
def test_operation_accepted(sent, written):
    assert library_body(sent) == library_written(written)


OPERATION_REFUSED = [
    ("text", "current", 'invalid type: string "current", expected internally tagged enum AgentLibraryOp'),
    ("nil", None, "invalid type: unit value, expected internally tagged enum AgentLibraryOp"),
    ("empty sequence", [], "missing field `operation`"),
    ("no tag", {"tenant_id": "t", "agent_id": "a"}, "missing field `operation`"),
    ("the other families' tag", {"op": "current", "tenant_id": "t", "agent_id": "a"}, "missing field `operation`"),
    ("integer key is no tag", {Raw(fixint(0)): "current"}, "missing field `operation`"),
    ("tag in capitals", {"operation": "Current", "tenant_id": "t", "agent_id": "a"},
     f"unknown variant `Current`, expected {FIVE}"),
    ("tag 5", {"operation": 5}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("tag as uint 16", {"operation": Raw(u16(2))}, "invalid type: integer `2`, expected variant identifier"),
    ("tag -1", {"operation": -1}, "invalid type: integer `-1`, expected variant identifier"),
    ("tag of invalid UTF-8", {"operation": b"cur\xffrent"}, f"unknown variant `cur\ufffdrent`, expected {FIVE}"),
    ("second tag", {"operation": "retire", b"operation": "retire"}, "duplicate field `operation`"),
    ("bad tag before a bad payload", {"x": 1, "operation": "nope"}, f"unknown variant `nope`, expected {FIVE}"),
    ("extra key", {**CURRENT, "extra": 1}, "unknown field `extra`, expected `tenant_id` or `agent_id`"),
    ("extra index", {**CURRENT, Raw(fixint(2)): 1}, "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("extra index beside a request", {**retire(), Raw(fixint(1)): 1},
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    ("payload key of another kind", {**CURRENT, Raw(i8(0)): "t"}, "invalid type: integer `0`, expected field identifier"),
    ("repeated payload key", {"operation": "current", "tenant_id": "t", Raw(fixint(0)): "t"},
     "duplicate field `tenant_id`"),
    ("no agent", {"operation": "current", "tenant_id": "t"}, "missing field `agent_id`"),
    ("no request", {"operation": "publish"}, "missing field `request`"),
    ("short sequence", ["current", "t"], "invalid length 1, expected struct variant AgentLibraryOp::Current with 2 elements"),
    ("long sequence", ["history", "t", "a", "x"], "invalid length 3, expected 2 elements in sequence"),
    ("empty publish sequence", ["publish"], "invalid length 0, expected struct variant AgentLibraryOp::Publish with 1 element"),
    ("agent of another kind", {**CURRENT, "agent_id": 1}, "invalid type: integer `1`, expected a string"),
    ("agent of invalid UTF-8", {**CURRENT, "agent_id": b"\xff"}, "invalid value: byte array, expected a string"),
    # the requests
    ("retire request of three elements", ["retire", [CONTEXT, "a", "b"]], "invalid length 3, expected 2 elements in sequence"),
    ("retire request of another kind", {"operation": "retire", "request": "a"},
     'invalid type: string "a", expected struct AgentLibraryRetireRequest'),
    ("retire request index 2", {"operation": "retire", "request": {Raw(fixint(2)): "a"}},
     "invalid value: integer `2`, expected field index 0 <= i < 2"),
    ("status request index 3", {"operation": "status", "request": {Raw(fixint(3)): "a"}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("status request short", ["status", [CONTEXT, "a"]],
     "invalid length 2, expected struct AgentLibraryStatusRequest with 3 elements"),
    ("status without kind", {"operation": "status", "request": {"context": CONTEXT, "agent_id": "a"}},
     "missing field `kind`"),
    ("status without context", {"operation": "status", "request": {"agent_id": "a"}}, "missing field `context`"),
    ("publish with an agent", {"operation": "publish", "request": {"context": CONTEXT, "agent_id": "a"}},
     "unknown field `agent_id`, expected `context` or `entry`"),
    ("status with an unknown key", {"operation": "status", "request": {"component_id": "c"}},
     "unknown field `component_id`, expected one of `context`, `agent_id`, `kind`"),
    # the status selector
    ("kind as an empty map", status({}), "invalid value: map, expected map with a single key"),
    ("kind in a map of two", status({"retire": None, "publish": None}), "invalid value: map, expected map with a single key"),
    ("kind to a value", status({"retire": 1}), "invalid type: integer `1`, expected unit"),
    ("kind as bin", status(b"retire"), "invalid type: byte array, expected string or map"),
    ("kind as integer", status(1), "invalid type: integer `1`, expected string or map"),
    ("kind in capitals", status("Retire"), "unknown variant `Retire`, expected `publish` or `retire`"),
    ("kind withdraw", status("withdraw"), "unknown variant `withdraw`, expected `publish` or `retire`"),
    ("kind index 2", status({Raw(fixint(2)): None}), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ("kind index as uint 16", status({Raw(u16(1)): None}), "invalid type: integer `1`, expected variant identifier"),
    # the context
    ("context nil", {"operation": "retire", "request": {"context": None, "agent_id": "a"}},
     "invalid type: unit value, expected struct AgentLibraryMutationContext"),
    ("nonce in capitals", {"operation": "retire", "request": {"context": {**CONTEXT, "attempt_nonce": "A" * 64},
                                                              "agent_id": "a"}},
     "value must be exactly 32 bytes encoded as lowercase hex"),
    ("nonce as bytes", {"operation": "retire", "request": {"context": {**CONTEXT, "attempt_nonce": b"\x00" * 32},
                                                           "agent_id": "a"}},
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in OPERATION_REFUSED], ids=[c[0] for c in OPERATION_REFUSED])
def test_operation_refused(sent, message):
    assert library_error(sent) == message


def test_params_refusals():
    assert value_error("AgentLibrary", [CURRENT]) == \
        "invalid type: sequence, expected struct variant Method::AgentLibrary"
    assert value_error("AgentLibrary", {"op": CURRENT, "x": 1}) == "unknown field `x`, expected `op`"
    # a bad operation is reported before a later unknown key
    assert value_error("AgentLibrary", {"op": {"operation": "bad"}, "x": 1}) == \
        f"unknown variant `bad`, expected {FIVE}"
    # the operation's fields flattened into the params are no params keys
    assert value_error("AgentLibrary", CURRENT) == "unknown field `operation`, expected `op`"
    assert value_error("AgentLibrary", {Raw(fixint(1)): CURRENT}) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert value_error("AgentLibrary", {"op": CURRENT, b"op": CURRENT}) == "duplicate field `op`"
    assert value_error("AgentLibrary", {}) == "missing field `op`"


# --- entries --------------------------------------------------------------------------------------

DRAFT_NAMES = ("one of `agent_id`, `package_id`, `version`, `role`, `role_digest`, `system_prompt`, `tools`, "
               "`skills`, `model_profile`, `model_identity`, `ontologies`, `tenant_id`, `actor_scope`, `purpose_id`, "
               "`policy_digest`, `source_revision`, `source_revision_digest`, `runtime`, `instantiated_from`")

DRAFT_ACCEPTED = [
    ("runtime and instance left out", draft(), draft_written()),
    ("instance nil", draft(instantiated_from=None), draft_written()),
    ("default runtime sent", draft(runtime=DEFAULT_RUNTIME), draft_written()),
    ("keys reversed", dict(reversed(list(draft().items()))), draft_written()),
    ("sequence of 17", list(draft().values()), draft_written()),
    ("sequence of 18", [*draft().values(), DEFAULT_RUNTIME], draft_written()),
    ("empty texts", draft(agent_id="", policy_digest=""), draft_written(agent_id="", policy_digest="")),
    ("a component named twice", draft(skills=[dep("s", "skill"), dep("s", "skill")]),
     draft_written(skills=[dep("s", "skill"), dep("s", "skill")])),
    ("empty tools", draft(tools=[]), draft_written(tools=[])),
    ("version under its index", {**{k: v for k, v in draft().items() if k != "version"}, Raw(fixint(2)): "1.0.0"},
     draft_written()),
]


@pytest.mark.parametrize(("sent", "written"), [c[1:] for c in DRAFT_ACCEPTED], ids=[c[0] for c in DRAFT_ACCEPTED])
def test_draft_accepted(sent, written):
    assert library_body(publish(sent)) == library_written(publish(written))


DRAFT_REFUSED = [
    ("no version nor tools", without(draft(), "version", "tools"), "missing field `version`"),
    ("no agent nor role", without(draft(), "agent_id", "role"), "missing field `agent_id`"),
    ("no tools", without(draft(), "tools"), "missing field `tools`"),
    ("unknown key", draft(notes="n"), f"unknown field `notes`, expected {DRAFT_NAMES}"),
    ("key as uint 16", {Raw(u16(2)): "1.0.0"}, "invalid type: integer `2`, expected field identifier"),
    ("key 19", {Raw(fixint(19)): "x"}, "invalid value: integer `19`, expected field index 0 <= i < 19"),
    ("tools as a map", draft(tools={}), "invalid type: map, expected a sequence"),
    ("tool of another kind", draft(tools=["t"]), 'invalid type: string "t", expected struct ComponentDependency'),
    ("runtime nil", draft(runtime=None), "invalid type: unit value, expected struct AgentRuntimeContract"),
    ("runtime nil in a sequence", [*draft().values(), None],
     "invalid type: unit value, expected struct AgentRuntimeContract"),
    ("sequence of 16", list(draft().values())[:16],
     "invalid length 16, expected struct AgentLibraryEntryDraft with 19 elements"),
    ("sequence of 20", [*draft().values(), DEFAULT_RUNTIME, None, None],
     "invalid length 20, expected 19 elements in sequence"),
    ("draft of another kind", "d", 'invalid type: string "d", expected struct AgentLibraryEntryDraft'),
    ("component kind unknown", draft(model_profile=dep("mp", "model")),
     "unknown variant `model`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, `mcp_server`, "
     "`mcp_prompt`, `mcp_resource`, `skill`, `ontology`, `schema`, `output_validator`, `predicate`, `shapes`, "
     "`a2a_agent_card`, `decision_record`, `decision_policy`, `decision_head`, `feature_schema`, `rubric`, "
     "`nl_template`, `guardrail_rule`"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in DRAFT_REFUSED], ids=[c[0] for c in DRAFT_REFUSED])
def test_draft_refused(sent, message):
    assert library_error(publish(sent)) == message


# --- canonical bodies are fixed points ------------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)


contexts = records(tuple(CONTEXT), u64s, texts, texts, digests, texts, texts, texts, texts, texts, texts, texts,
                   st.none() | u64s, st.none() | texts, u64s)
deps = records(("component_id", "kind", "definition_digest"), texts,
               unit_spelling(["tool", "skill", "ontology", "model_profile", "system_prompt"]), texts)
dep_lists = st.lists(deps, max_size=3)
drafts = st.tuples(texts, texts, texts, texts, texts, deps, dep_lists, dep_lists, deps, texts, dep_lists, texts,
                   texts, texts, texts, texts, texts).flatmap(lambda values: record(tuple(draft()), values))


def operation(tag, names, *strategies):
    """An operation as the sequence of its tag and values, or as a map with the tag anywhere."""
    return st.tuples(*strategies).flatmap(lambda values: st.one_of(
        st.just([tag, *values]), st.permutations([("operation", tag), *zip(names, values)]).map(dict)))


library_ops = st.one_of(
    operation("publish", ("request",), records(("context", "entry"), contexts, drafts)),
    operation("retire", ("request",), records(("context", "agent_id"), contexts, texts)),
    st.sampled_from(["current", "history"]).flatmap(
        lambda tag: operation(tag, ("tenant_id", "agent_id"), texts, texts)),
    operation("status", ("request",), records(("context", "agent_id", "kind"), contexts, texts,
                                              unit_spelling(["publish", "retire"]))),
)


@settings(max_examples=200, deadline=None)
@given(library_ops)
def test_agent_library_bodies_are_fixed_points(op):
    tag = op[0] if isinstance(op, list) else op["operation"]
    out = _canonical_request_body(request(fixstr("AgentLibrary"), ("params", packed({"op": op}))))
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert written["method"] == "AgentLibrary"
    assert next(iter(written["params"]["op"])) == "operation"
    assert written["params"]["op"]["operation"] == tag
