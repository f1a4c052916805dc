"""Canonical bodies of the agent-template requests, read from hand-spelled frames.

`AgentTemplate` holds one `op`, tagged by "op" inside its own map (or by the first element of its
sequence) with its fields beside the tag: a publish of a template draft, a retire, the current
definition and the history of a template, the status of an earlier publish or retire, and an
instantiation. Keys beside the tag that the operation does not declare are skipped; the request
records inside are strict. A draft is a library entry draft with typed parameters; an
instantiation names the components that fill the template's bindings, kept once per name in
ascending byte order.
"""

from __future__ import annotations

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    REQUEST_CONTEXT as CONTEXT, Raw, as_frame, enc, fixint, fixstr, request, u16, u64, value_body,
    value_canonical, value_error, packed,
)
from request_strategies import records, unit_spelling

NAME = "AgentTemplate"
HEAD = b"\x82\xa6method\xadAgentTemplate\xa6params"


def body(op) -> bytes:
    return value_body(NAME, {"op": op})


def written(op) -> bytes:
    return value_canonical(NAME, {"op": op})


def error(op) -> str:
    return value_error(NAME, {"op": op})


def decoded(out: bytes) -> dict:
    return msgpack.unpackb(out, raw=False, strict_map_key=False)


def dep(component_id: str, kind: str = "tool") -> dict:
    return {"component_id": component_id, "kind": kind, "definition_digest": "d-" + component_id}


BASE = {"agent_id": "ag", "package_id": "pkg", "version": "1", "role": "r", "role_digest": "rd",
        "system_prompt": dep("sp", "system_prompt"), "tools": [dep("t1")], "skills": [],
        "model_profile": dep("mp", "model_profile"), "model_identity": "mi", "ontologies": [], "tenant_id": "t1",
        "actor_scope": "scope", "purpose_id": "p", "policy_digest": "pd", "source_revision": "sr",
        "source_revision_digest": "srd"}
PARAM = {"name": "model", "replaces": "model_profile", "kind": "model_profile", "required": True,
         "summary": "the model"}


def draft(**values) -> dict:
    record = {"template_id": "tpl", "version": "2", "base": BASE, "params": [PARAM], "tenant_id": "t1",
              "actor_scope": "scope", "purpose_id": "p", "policy_digest": "pd"}
    record.update(values)
    return record


def publish(template) -> dict:
    return {"op": "publish", "request": {"context": CONTEXT, "template": template}}


def written_draft(out: bytes) -> dict:
    return decoded(out)["params"]["op"]["request"]["template"]


INSTANTIATE = {"tenant_id": "t1", "template_id": "tpl", "entry_revision": 5, "agent_id": "ag",
               "bindings": {"model": dep("m1", "model_profile")}}


# --- the worked forms, byte for byte ------------------------------------------------------------

def test_current_params_byte_for_byte():
    out = body({"op": "current", "tenant_id": "t", "template_id": "x"})
    assert out == HEAD + bytes.fromhex("81 a2 6f 70 83 a2 6f 70 a7 63 75 72 72 65 6e 74 a9 74 65 6e 61 6e 74 5f 69 64"
                                       " a1 74 ab 74 65 6d 70 6c 61 74 65 5f 69 64 a1 78")
    assert _canonical_request_body(as_frame(out)) == out


def test_operation_named_by_index():
    frame = request(enc({Raw(u64(32)): None}), ("params", enc({"op": ["history", "t", "x"]})))
    assert _canonical_request_body(frame) == written({"op": "history", "tenant_id": "t", "template_id": "x"})


def test_instantiate_written_in_full():
    out = body({"op": "instantiate", "request": {"agent_id": "ag", "template_id": "tpl", "tenant_id": "t1"}})
    assert out == HEAD + b"\x81\xa2op\x82\xa2op\xabinstantiate\xa7request\x85" + \
        b"\xa9tenant_id\xa2t1\xabtemplate_id\xa3tpl\xaeentry_revision\xc0\xa8agent_id\xa2ag\xa8bindings\x80"


# --- operations ---------------------------------------------------------------------------------

CURRENT = {"op": "current", "tenant_id": "t", "template_id": "x"}
HISTORY = {"op": "history", "tenant_id": "t", "template_id": "x"}
RETIRE = {"op": "retire", "request": {"context": CONTEXT, "template_id": "x"}}
STATUS = {"op": "status", "request": {"context": CONTEXT, "template_id": "x", "kind": "retire"}}
INST = {"op": "instantiate", "request": INSTANTIATE}
SIX = "one of `publish`, `retire`, `current`, `history`, `status`, `instantiate`"

ACCEPTED = [
    ("empty texts", {"op": "current", "tenant_id": "", "template_id": ""},
     {"op": "current", "tenant_id": "", "template_id": ""}),
    ("tag after the payload", {"template_id": "x", "tenant_id": "t", "op": "history"}, HISTORY),
    ("unknown key skipped", {"op": "current", "tenant_id": "t", "template_id": "x", "note": [1, 2]}, CURRENT),
    ("integer key 7 skipped", {"op": "current", Raw(fixint(7)): "y", "tenant_id": "t", "template_id": "x"}, CURRENT),
    ("library tag key skipped", {"op": "current", "operation": "retire", "tenant_id": "t", "template_id": "x"},
     CURRENT),
    ("fields by index", {"op": "current", Raw(fixint(1)): "x", Raw(fixint(0)): "t"}, CURRENT),
    ("sequence form", ["current", "t", "x"], CURRENT),
    ("sequence form by index", [2, "t", "x"], CURRENT),
    ("tag as bin", {b"op": b"history", "tenant_id": b"t", "template_id": "x"}, HISTORY),
    ("retire as a sequence", {"op": "retire", "request": [CONTEXT, "x"]}, RETIRE),
    ("retire by index", {"op": 1, Raw(fixint(0)): {Raw(fixint(1)): "x", Raw(fixint(0)): CONTEXT}}, RETIRE),
    ("status kind as a map", {"op": "status", "request": {"context": CONTEXT, "template_id": "x",
                                                          "kind": {"retire": None}}}, STATUS),
    ("status kind by index", {"op": "status", "request": [CONTEXT, "x", {1: None}]}, STATUS),
    ("status kind with an empty map", {"op": "status", "request": [CONTEXT, "x", {b"retire": {}}]}, STATUS),
    ("instantiate by index", {"op": 5, "request": list(INSTANTIATE.values())}, INST),
    ("instantiate as a sequence", ["instantiate", INSTANTIATE], INST),
]


@pytest.mark.parametrize(("sent", "canonical"), [c[1:] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_accepted(sent, canonical):
    assert body(sent) == written(canonical)


REFUSED = [
    ("sequence too short", ["current", "t"],
     "invalid length 1, expected struct variant AgentTemplateOp::Current with 2 elements"),
    ("sequence too long", ["current", "t", "x", "y"], "invalid length 3, expected 2 elements in sequence"),
    ("empty sequence", [], "missing field `op`"),
    ("empty map", {}, "missing field `op`"),
    ("library tag key only", {"operation": "current", "tenant_id": "t", "template_id": "x"}, "missing field `op`"),
    ("tag 6", {"op": 6, "request": INSTANTIATE}, "invalid value: integer `6`, expected variant index 0 <= i < 6"),
    ("tag in capitals", {"op": "Instantiate", "request": INSTANTIATE},
     f"unknown variant `Instantiate`, expected {SIX}"),
    ("tag as uint 16", {"op": Raw(u16(2))}, "invalid type: integer `2`, expected variant identifier"),
    ("second tag", {"op": "retire", b"op": "retire", "request": [CONTEXT, "x"]}, "duplicate field `op`"),
    ("bad tag before bad payload", {"request": None, "op": "bad"}, f"unknown variant `bad`, expected {SIX}"),
    ("second request", {"op": "retire", "request": [CONTEXT, "x"], Raw(fixint(0)): [CONTEXT, "x"]},
     "duplicate field `request`"),
    ("no request", {"op": "publish"}, "missing field `request`"),
    ("no template id", {"op": "current", "tenant_id": "t"}, "missing field `template_id`"),
    ("text field as integer", {"op": "history", "tenant_id": 1, "template_id": "x"},
     "invalid type: integer `1`, expected a string"),
    ("retire with a reason", {"op": "retire", "request": {"context": CONTEXT, "template_id": "x", "reason": "r"}},
     "unknown field `reason`, expected `context` or `template_id`"),
    ("retire of three", {"op": "retire", "request": [CONTEXT, "x", "r"]},
     "invalid length 3, expected 2 elements in sequence"),
    ("status kind empty map", {"op": "status", "request": [CONTEXT, "x", {}]},
     "invalid value: map, expected map with a single key"),
    ("status kind with a value", {"op": "status", "request": [CONTEXT, "x", {"retire": 1}]},
     "invalid type: integer `1`, expected unit"),
    ("status kind integer", {"op": "status", "request": [CONTEXT, "x", 1]},
     "invalid type: integer `1`, expected string or map"),
    ("status without kind", {"op": "status", "request": {"context": CONTEXT, "template_id": "x"}},
     "missing field `kind`"),
    ("status without context", {"op": "status", "request": {"template_id": "x"}}, "missing field `context`"),
    ("status key 3", {"op": "status", "request": {Raw(fixint(3)): "x"}},
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    ("publish draft refused", publish(draft(params={})), "invalid type: map, expected a sequence"),
    ("instantiate refused", {"op": "instantiate", "request": {"tenant_id": "t", "template_id": "x"}},
     "missing field `agent_id`"),
]


@pytest.mark.parametrize(("sent", "message"), [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_refused(sent, message):
    assert error(sent) == message


def test_params_refusals():
    assert value_error(NAME, {}) == "missing field `op`"
    assert value_error(NAME, [CURRENT]) == "invalid type: sequence, expected struct variant Method::AgentTemplate"
    assert value_error(NAME, {"op": CURRENT, "note": 1}) == "unknown field `note`, expected `op`"
    assert value_error(NAME, {Raw(fixint(1)): CURRENT}) == "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert value_error(NAME, {Raw(u16(0)): CURRENT}) == "invalid type: integer `0`, expected field identifier"
    assert value_error(NAME, {"op": CURRENT, Raw(fixint(0)): CURRENT}) == "duplicate field `op`"


# --- instantiation ------------------------------------------------------------------------------

def inst(**values) -> dict:
    return {"op": "instantiate", "request": {**INSTANTIATE, **values}}


def test_bindings_sorted_once_each():
    sent = inst(bindings={"zeta": dep("z"), "alpha": dep("a"), "abc": dep("x"), "ab": dep("y"), b"alpha": dep("a2"),
                          "": dep("e")})
    assert body(sent) == written(inst(bindings={"": dep("e"), "ab": dep("y"), "abc": dep("x"), "alpha": dep("a2"),
                                                "zeta": dep("z")}))


@pytest.mark.parametrize(("values", "message"), [
    ({"bindings": None}, "invalid type: unit value, expected a map"),
    ({"bindings": []}, "invalid type: sequence, expected a map"),
    ({"bindings": {"k": {"component_id": "c", "kind": "tools", "definition_digest": ""}}},
     "unknown variant `tools`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, `mcp_server`, "
     "`mcp_prompt`, `mcp_resource`, `skill`, `ontology`, `schema`, `output_validator`, `predicate`, `shapes`, "
     "`a2a_agent_card`, `decision_record`, `decision_policy`, `decision_head`, `feature_schema`, `rubric`, "
     "`nl_template`, `guardrail_rule`"),
    ({"entry_revision": -1}, "invalid value: integer `-1`, expected u64"),
    ({"revision": 1}, "unknown field `revision`, expected one of `tenant_id`, `template_id`, `entry_revision`, "
                      "`agent_id`, `bindings`"),
])
def test_instantiate_refused(values, message):
    assert error(inst(**values)) == message


def test_instantiate_short_sequences():
    exp = "expected struct AgentTemplateInstantiateRequest with 5 elements"
    assert error({"op": "instantiate", "request": ["t"]}) == f"invalid length 1, {exp}"
    assert error({"op": "instantiate", "request": ["t", "x"]}) == f"invalid length 3, {exp}"
    assert error({"op": "instantiate", "request": ["t", "x", None]}) == f"invalid length 3, {exp}"
    assert error({"op": "instantiate", "request": ["t", "x", "ag"]}) == 'invalid type: string "ag", expected u64'
    assert body({"op": "instantiate", "request": ["t", "x", None, "ag"]}) == \
        written({"op": "instantiate", "request": {"tenant_id": "t", "template_id": "x", "entry_revision": None,
                                                  "agent_id": "ag", "bindings": {}}})


# --- publishing a draft ---------------------------------------------------------------------------

def test_publish_writes_the_draft_in_declaration_order():
    out = body(publish(draft()))
    assert _canonical_request_body(as_frame(out)) == out
    template = written_draft(out)
    assert list(template) == ["template_id", "version", "base", "params", "tenant_id", "actor_scope", "purpose_id",
                              "policy_digest"]
    assert template["params"] == [PARAM]
    assert {k: template["base"][k] for k in BASE} == BASE
    assert template["base"]["instantiated_from"] is None
    # the same draft sent in reverse key order, as a sequence and keyed by index reads the same
    reverse = dict(reversed(list(draft().items())))
    assert body(publish(reverse)) == out
    assert body({"op": "publish", "request": [CONTEXT, list(draft().values())]}) == out
    assert body(publish({Raw(fixint(k)): v for k, v in enumerate(draft().values())})) == out


def test_publish_parameters_carried_as_given():
    same = {**PARAM, "required": False}
    empty = {**PARAM, "name": "", "replaces": "nothing in base"}
    out = body(publish(draft(params=[PARAM, same, empty, list(PARAM.values()),
                                     {**PARAM, "kind": {"tool": None}}])))
    assert written_draft(out)["params"] == [PARAM, same, empty, PARAM, {**PARAM, "kind": "tool"}]
    assert written_draft(body(publish(draft(params=[]))))["params"] == []


@pytest.mark.parametrize(("template", "message"), [
    ({k: v for k, v in draft().items() if k not in ("base", "params")}, "missing field `base`"),
    (draft(params=[{k: v for k, v in PARAM.items() if k != "summary"}]), "missing field `summary`"),
    (draft(params=[{k: v for k, v in PARAM.items() if k not in ("name", "kind")}]), "missing field `name`"),
    (draft(params=[{**PARAM, "required": 1}]), "invalid type: integer `1`, expected a boolean"),
    (draft(params=[{**PARAM, "required": None}]), "invalid type: unit value, expected a boolean"),
    (draft(params=[{**PARAM, "required": "true"}]), 'invalid type: string "true", expected a boolean'),
    (draft(params=[list(PARAM.values())[:4]]), "invalid length 4, expected struct TemplateParam with 5 elements"),
    (draft(params=["p"]), 'invalid type: string "p", expected struct TemplateParam'),
    ({**draft(), "parameters": []}, "unknown field `parameters`, expected one of `template_id`, `version`, `base`, "
                                    "`params`, `tenant_id`, `actor_scope`, `purpose_id`, `policy_digest`"),
    ({Raw(u16(3)): []}, "invalid type: integer `3`, expected field identifier"),
    (list(draft().values())[:7], "invalid length 7, expected struct AgentTemplateDraft with 8 elements"),
])
def test_publish_draft_refused(template, message):
    assert error(publish(template)) == message


def test_publish_draft_integer_key_sets_params():
    sent = {k: v for k, v in draft().items() if k != "params"}
    sent[Raw(fixint(3))] = []
    assert written_draft(body(publish(sent)))["params"] == []


# --- fixed points -----------------------------------------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
KINDS = ["model_profile", "system_prompt", "tool", "toolset", "mcp_server", "mcp_prompt", "mcp_resource", "skill",
         "ontology", "schema", "output_validator", "predicate", "shapes", "a2a_agent_card", "decision_record",
         "decision_policy", "decision_head", "feature_schema", "rubric", "nl_template", "guardrail_rule"]


kinds = unit_spelling(KINDS)
deps = records(("component_id", "kind", "definition_digest"), texts, kinds, texts)
bindings = st.dictionaries(texts, deps, max_size=4)
contexts = records(tuple(CONTEXT), u64s, texts, texts, digests, texts, texts, texts, texts, texts, texts, texts,
                   st.none() | u64s, st.none() | texts, u64s)
template_params = records(tuple(PARAM), texts, texts, kinds, st.booleans(), texts)
drafts = st.lists(template_params, max_size=3).flatmap(lambda ps: records(tuple(draft()), texts, texts,
                                                                           st.just(BASE), st.just(ps), texts, texts,
                                                                           texts, texts))
instantiations = st.fixed_dictionaries({"tenant_id": texts, "template_id": texts, "agent_id": texts},
                                       optional={"entry_revision": st.none() | u64s, "bindings": bindings})
ops = st.one_of(
    st.tuples(st.just("publish"), st.just("request"), records(("context", "template"), contexts, drafts)),
    st.tuples(st.just("retire"), st.just("request"), records(("context", "template_id"), contexts, texts)),
    st.tuples(st.just("status"), st.just("request"),
              records(("context", "template_id", "kind"), contexts, texts, unit_spelling(["publish", "retire"]))),
    st.tuples(st.just("instantiate"), st.just("request"), instantiations),
    st.tuples(st.sampled_from(["current", "history"]), st.none(), st.tuples(texts, texts)),
)


@settings(max_examples=200, deadline=None)
@given(ops, st.booleans())
def test_agent_template_bodies_are_fixed_points(op, as_sequence):
    tag, key, payload = op
    if key is None:
        operation = [tag, *payload] if as_sequence else {"template_id": payload[1], "op": tag, "tenant_id": payload[0]}
    else:
        operation = [tag, payload] if as_sequence else {key: payload, "op": tag}
    out = _canonical_request_body(request(fixstr(NAME), ("params", packed({"op": operation}))))
    assert _canonical_request_body(as_frame(out)) == out
    written_op = decoded(out)["params"]["op"]
    assert next(iter(written_op)) == "op" and written_op["op"] == tag
