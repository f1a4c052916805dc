"""Canonical bodies of the `WriteBack` operation, read from hand-spelled frames.

The params hold one field, `op`: an operation tagged by "op" inside its own map (create, get,
record_attempt, record_reconciliation, receipts), or the sequence of the name and the field
values. `create` carries a source change set with its authorisation decision, `record_attempt`
an attempt and `record_reconciliation` an observation; `receipts` starts after sequence 0 when
none is given. Values are carried, never judged: the tests check the documented bodies byte for
byte, the error texts, and that every canonical body reads back to itself.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, enc, f32, f64, fixstr, i16, i64, i8, json_canonical, request, same_json, u16,
    u64, u8, value_body as body, value_canonical as canonical, value_error as error, without,
)
from params_family import Family, FamilyRules, Operation, req

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])

D = {c: c * 64 for c in "0123456789abcdef"}  # digests as their 64 lowercase hexadecimal characters

DECISION = {"mode": "standing_policy", "authorization_ref": "ref", "decision_digest": D["1"],
            "input_digest": D["2"], "output_digest": D["3"], "authorized": True}
CHANGE_SET = {
    "schema_version": 1, "change_set_id": "cs", "change_set_digest": D["a"], "tenant_id": "t",
    "actor": "actor", "purpose": "purpose", "connector_id": "conn", "source_instance_id": "inst",
    "entity_id": "e", "field_scope": ["b", "a", "b"], "base_source_version": "v7",
    "desired_patch": {"a": 7, "z": True}, "source_of_truth_rule": "rule",
    "field_provenance": {"a": "x", "b": "y"}, "required_capability": "cap", "policy_digest": D["b"],
    "authorization": DECISION, "idempotency_key": "idem", "expires_at_ms": 1024,
    "reconciliation_procedure": "proc",
}
ATTEMPT = {
    "tenant_id": "t", "change_set_id": "cs", "change_set_digest": D["a"], "idempotency_key": "idem",
    "kind": "apply", "input_digest": D["1"], "output_digest": D["2"], "pre_source_version": "v1",
    "post_source_version": "v2", "applied_field_digest": D["3"], "outcome": "applied",
    "effect_status": "applied", "connector_observation_digest": D["4"], "provenance_digest": D["5"],
}
OBSERVATION = {
    "tenant_id": "t", "change_set_id": "cs", "change_set_digest": D["a"], "idempotency_key": "idem",
    "observed_source_version": "v2", "effect_status": "applied", "retry_allowed": True,
    "evidence_digest": D["e"], "connector_observation_digest": D["c"], "provenance_digest": D["d"],
}
GET = {"op": "get", "tenant_id": "t", "change_set_id": "c"}
OP_NAMES = "one of `create`, `get`, `record_attempt`, `record_reconciliation`, `receipts`"
HEX_ERROR = "value must be exactly 32 bytes encoded as lowercase hex"


def receipts(**fields) -> dict:
    return {"op": "receipts", "tenant_id": "t", "change_set_id": "c", **fields}


# --- documented bodies -----------------------------------------------------------------------

def test_documented_get_body():
    expected = bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 a9 57 72 69 74 65 42 61 63 6b a6 70 61 72 61 6d 73"
        " 81 a2 6f 70 83 a2 6f 70 a3 67 65 74 a9 74 65 6e 61 6e 74 5f 69 64 a1 74"
        " ad 63 68 61 6e 67 65 5f 73 65 74 5f 69 64 a1 63")
    assert body("WriteBack", {"op": GET}) == expected


def test_change_set_header_and_digest_form():
    out = body("WriteBack", {"op": {"op": "create", "change_set": CHANGE_SET}})
    change_set = out[out.index(b"\xaachange_set") + 11:]
    assert change_set[:3] == b"\xde\x00\x14"
    assert b"\xb1change_set_digest\xd9\x40" + b"a" * 64 in change_set
    assert b"\xadauthorization\x86" in change_set


# Equivalent spellings of the same params: each pair gives the second's canonical body.
SPELLINGS = [
    pytest.param({"op": {"tenant_id": "t", "change_set_id": "c", "op": "get"}}, {"op": GET}, id="tag-last"),
    pytest.param({"op": {"op": 1, "tenant_id": "t", "change_set_id": "c"}}, {"op": GET}, id="tag-by-index"),
    pytest.param({"op": ["get", "t", "c"]}, {"op": GET}, id="sequence-form"),
    pytest.param({Raw(u64(0)): {b"op": Raw(u8(1)), 1: "c", Raw(u64(0)): b"t"}}, {"op": GET},
                 id="keys-by-index-and-bin"),
    pytest.param({"op": ["get", "", b""]}, {"op": {"op": "get", "tenant_id": "", "change_set_id": ""}},
                 id="empty-texts"),
    pytest.param({"op": {"op": "receipts", "limit": 10, "change_set_id": "c", "tenant_id": "t"}},
                 {"op": receipts(after_sequence=0, limit=10)}, id="receipts-from-the-start"),
    pytest.param({"op": ["receipts", "t", "c", Raw(u64(9)), Raw(i16(300))]},
                 {"op": receipts(after_sequence=9, limit=Raw(u16(300)))}, id="receipts-sequence"),
    pytest.param({"op": receipts(after_sequence=2**64 - 1, limit=0)},
                 {"op": receipts(after_sequence=2**64 - 1, limit=0)}, id="receipts-bounds"),
    pytest.param({"op": ["create", list(CHANGE_SET.values())]}, {"op": {"op": "create", "change_set": CHANGE_SET}},
                 id="create-sequences"),
    pytest.param({"op": {"change_set": dict(reversed(list(CHANGE_SET.items()))), "op": 0}},
                 {"op": {"op": "create", "change_set": CHANGE_SET}}, id="create-keys-reversed"),
    pytest.param({"op": ["create", dict(CHANGE_SET, desired_patch={"z": True, "a": 1, Raw(fixstr("a")): 7},
                                          field_provenance={"b": "y", "a": "z", b"a": "x"},
                                          authorization=list(DECISION.values()))]},
                 {"op": {"op": "create", "change_set": CHANGE_SET}}, id="create-maps-ordered-later-wins"),
    # a top-level key of the patch may be a bin of valid UTF-8 (nested keys may not)
    pytest.param({"op": {"op": "create", "change_set": dict(CHANGE_SET, desired_patch={"z": True, b"a": 7})}},
                 {"op": {"op": "create", "change_set": CHANGE_SET}}, id="create-patch-bin-key"),
    pytest.param({"op": {"op": "create", "change_set": dict(
        CHANGE_SET, desired_patch={"n": Raw(f64(math.nan)), "f": Raw(f32(1.5)), "i": Raw(i8(-5)),
                                   "o": {"y": [None], "x": {}}})}},
                 {"op": {"op": "create", "change_set": dict(
                     CHANGE_SET, desired_patch={"f": Raw(f64(1.5)), "i": -5, "n": None,
                                                "o": {"x": {}, "y": [None]}})}}, id="create-json-values"),
    # keys ascend by their UTF-8 bytes ("é" after "z"), a later nested key wins; integers take their
    # smallest form, signed ones that are not negative as unsigned
    pytest.param({"op": {"op": "create", "change_set": dict(
        CHANGE_SET, desired_patch={"é": Raw(i16(300)), "z": 1, "B": -33,
                                   "o": {"z": 1, "é": -200, Raw(fixstr("z")): [Raw(i64(-2**63))]}},
        field_provenance={"é": "1", "z": "2", "": "3"})}},
                 {"op": {"op": "create", "change_set": dict(
                     CHANGE_SET, desired_patch={"B": Raw(bytes.fromhex("d0df")),
                                                "o": {"z": [Raw(bytes.fromhex("d38000000000000000"))],
                                                      "é": Raw(bytes.fromhex("d1ff38"))},
                                                "z": 1, "é": Raw(bytes.fromhex("cd012c"))},
                     field_provenance={"": "3", "z": "2", "é": "1"})}}, id="create-key-bytes-and-integer-forms"),
    # the tag's name may be a bin; an index selects the variant in the sequence form too
    pytest.param({"op": {"op": b"get", "tenant_id": "t", "change_set_id": "c"}}, {"op": GET}, id="tag-as-bin"),
    pytest.param({"op": [Raw(u64(1)), "t", "c"]}, {"op": GET}, id="sequence-tag-by-index"),
    pytest.param({"op": {"op": "create", "change_set": dict(
        CHANGE_SET, authorization=dict(DECISION, mode={2: None}, authorized=False))}},
                 {"op": {"op": "create", "change_set": dict(
                     CHANGE_SET, authorization=dict(DECISION, mode="manual_trigger", authorized=False))}},
                 id="create-mode-by-index"),
    pytest.param({"op": ["record_attempt", dict(ATTEMPT, kind={"apply": None}, outcome={1: {}},
                                                effect_status={b"applied": None})]},
                 {"op": {"op": "record_attempt", "attempt": ATTEMPT}}, id="attempt-enumeration-forms"),
    pytest.param({"op": {"op": "record_attempt", "attempt": dict(
        ATTEMPT, kind="apply", outcome="dry_run_ready", effect_status="no_effect")}},
                 {"op": {"op": "record_attempt", "attempt": dict(
                     ATTEMPT, kind="apply", outcome="dry_run_ready", effect_status="no_effect")}},
                 id="attempt-any-combination"),
    pytest.param({"op": {"observation": list(OBSERVATION.values()), "op": "record_reconciliation"}},
                 {"op": {"op": "record_reconciliation", "observation": OBSERVATION}}, id="observation"),
]


@pytest.mark.parametrize("given_params, written", SPELLINGS)
def test_equivalent_spellings(given_params, written):
    assert body("WriteBack", given_params) == canonical("WriteBack", written)


# --- the params rule ---------------------------------------------------------------------------

WRITE_BACK_OP = "write-back operation"

SAMPLE = {WRITE_BACK_OP: lambda field: (enc(["get", b"t", "c"]), enc(GET))}


class TestFamilyRules(FamilyRules):
    family = Family(SAMPLE)
    operations = (Operation("WriteBack", 439, (req("op", WRITE_BACK_OP),)),)


# --- refusals --------------------------------------------------------------------------------

def create(**changed) -> dict:
    return {"op": {"op": "create", "change_set": dict(CHANGE_SET, **changed)}}


def attempt(**changed) -> dict:
    return {"op": {"op": "record_attempt", "attempt": dict(ATTEMPT, **changed)}}


def observation(**changed) -> dict:
    return {"op": {"op": "record_reconciliation", "observation": dict(OBSERVATION, **changed)}}


def decision(**changed) -> dict:
    return create(authorization=dict(DECISION, **changed))


REFUSALS = [
    ([{"op": "get"}], "invalid type: sequence, expected struct variant Method::WriteBack"),
    ({}, "missing field `op`"),
    ({"op": GET, "x": 1}, "unknown field `x`, expected `op`"),
    ({"op": {"op": "nope"}, "x": 1}, "unknown variant `nope`, expected " + OP_NAMES),
    ({"op": "get"}, 'invalid type: string "get", expected internally tagged enum WriteBackOp'),
    ({"op": {"tenant_id": "t"}}, "missing field `op`"),
    ({"op": []}, "missing field `op`"),
    ({"op": {"op": "get", Raw(fixstr("op")): "get"}}, "duplicate field `op`"),
    ({"op": {"op": "delete"}}, "unknown variant `delete`, expected " + OP_NAMES),
    ({"op": {"op": b"\xffx"}}, "unknown variant `\ufffdx`, expected " + OP_NAMES),
    ({"op": {"op": 5}}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ({"op": {"op": True}}, "invalid type: boolean `true`, expected variant identifier"),
    ({"op": {"tenant_id": 1, "op": "nope"}}, "unknown variant `nope`, expected " + OP_NAMES),
    ({"op": {"op": "get"}}, "missing field `tenant_id`"),
    ({"op": {"op": "get", "change_set_id": "c"}}, "missing field `tenant_id`"),
    ({"op": receipts()}, "missing field `limit`"),
    ({"op": receipts(limit=65536)}, "invalid value: integer `65536`, expected u16"),
    ({"op": receipts(limit=1, after_sequence=-1)}, "invalid value: integer `-1`, expected u64"),
    ({"op": receipts(limit=1, after_sequence=None)}, "invalid type: unit value, expected u64"),
    ({"op": ["receipts", "t", "c"]}, "invalid length 3, expected struct variant WriteBackOp::Receipts with 4 elements"),
    ({"op": ["receipts", "t", "c", 1]},
     "invalid length 3, expected struct variant WriteBackOp::Receipts with 4 elements"),
    ({"op": ["receipts", "t"]}, "invalid length 1, expected struct variant WriteBackOp::Receipts with 4 elements"),
    ({"op": ["receipts", "t", "c", 1, 2, 3]}, "invalid length 5, expected 4 elements in sequence"),
    ({"op": {"op": "create", "change_set": CHANGE_SET, "note": 1}}, "unknown field `note`, expected `change_set`"),
    ({"op": {"op": "get", "tenant_id": b"\xff", "change_set_id": "c"}}, "invalid value: byte array, expected a string"),
    # the change set
    (create(schema_version=65536), "invalid value: integer `65536`, expected u16"),
    (create(schema_version=1.0), "invalid type: floating point `1.0`, expected u16"),
    (create(change_set_digest=D["a"].upper()), HEX_ERROR),
    (create(change_set_digest=D["a"][:63]), HEX_ERROR),
    (create(policy_digest=D["a"] + "a"), HEX_ERROR),
    (create(change_set_digest=bytes(32)), "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    (create(field_scope="a"), 'invalid type: string "a", expected a sequence'),
    (create(desired_patch=["a"]), "invalid type: sequence, expected a map"),
    (create(desired_patch={"a": b"x"}), "invalid type: byte array, expected any valid JSON value"),
    (create(desired_patch={"a": {1: 1}}), "invalid type: integer `1`, expected a string key"),
    # every key of a nested object must be a str, a later one too (a bin of valid UTF-8 included)
    (create(desired_patch={"a": {"k": 1, b"j": 2}}), "invalid type: byte array, expected a string key"),
    (create(desired_patch={"a": [{"k": 1, b"j": 2}]}), "invalid type: byte array, expected a string key"),
    (create(field_provenance={"a": 1}), "invalid type: integer `1`, expected a string"),
    (create(tenant=1), "unknown field `tenant`, expected one of `schema_version`, `change_set_id`, "
     "`change_set_digest`, `tenant_id`, `actor`, `purpose`, `connector_id`, `source_instance_id`, `entity_id`, "
     "`field_scope`, `base_source_version`, `desired_patch`, `source_of_truth_rule`, `field_provenance`, "
     "`required_capability`, `policy_digest`, `authorization`, `idempotency_key`, `expires_at_ms`, "
     "`reconciliation_procedure`"),
    ({"op": {"op": "create", "change_set": without(CHANGE_SET, "reconciliation_procedure")}},
     "missing field `reconciliation_procedure`"),
    ({"op": {"op": "create", "change_set": without(CHANGE_SET, "actor", "policy_digest")}}, "missing field `actor`"),
    ({"op": {"op": "create", "change_set": {20: 1}}}, "invalid value: integer `20`, expected field index 0 <= i < 20"),
    ({"op": {"op": "create", "change_set": {Raw(u16(3)): "t"}}}, "invalid type: integer `3`, expected field identifier"),
    ({"op": ["create", list(CHANGE_SET.values())[:19]]},
     "invalid length 19, expected struct SourceChangeSet with 20 elements"),
    ({"op": ["create", list(CHANGE_SET.values()) + [None]]}, "invalid length 21, expected 20 elements in sequence"),
    # the authorisation decision
    (decision(authorized=1), "invalid type: integer `1`, expected a boolean"),
    (decision(mode={3: None}), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (decision(mode=b"standing_policy"), "invalid type: byte array, expected string or map"),
    (decision(mode="Standing"),
     "unknown variant `Standing`, expected one of `proposal_approval`, `standing_policy`, `manual_trigger`"),
    (create(authorization=without(DECISION, "mode", "authorized")), "missing field `mode`"),
    (create(authorization=list(DECISION.values())[:5]),
     "invalid length 5, expected struct WriteBackAuthorizationDecision with 6 elements"),
    (create(authorization=list(DECISION.values()) + [None]), "invalid length 7, expected 6 elements in sequence"),
    # the attempt
    (attempt(kind="Apply"), "unknown variant `Apply`, expected `dry_run` or `apply`"),
    (attempt(outcome={1: 1}), "invalid type: integer `1`, expected unit"),
    (attempt(outcome=3), "invalid type: integer `3`, expected string or map"),
    (attempt(outcome={5: None}), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (attempt(outcome={}), "invalid value: map, expected map with a single key"),
    (attempt(kind={"apply": []}), "invalid type: sequence, expected unit"),
    ({"op": {"op": Raw(u16(1)), "tenant_id": "t", "change_set_id": "c"}},
     "invalid type: integer `1`, expected variant identifier"),
    ({"op": ["receipts", "t", "c", None, 5]}, "invalid type: unit value, expected u64"),
    (attempt(input_digest=D["f"].upper()), HEX_ERROR),
    ({"op": {"op": "record_attempt", "attempt": without(ATTEMPT, "tenant_id", "kind")}}, "missing field `tenant_id`"),
    ({"op": {"op": "record_attempt", "attempt": {14: None}}},
     "invalid value: integer `14`, expected field index 0 <= i < 14"),
    ({"op": ["record_attempt", list(ATTEMPT.values())[:13]]},
     "invalid length 13, expected struct WriteBackAttempt with 14 elements"),
    # the observation
    (observation(effect_status="Applied"),
     "unknown variant `Applied`, expected one of `no_effect`, `applied`, `outcome_uncertain`"),
    (observation(effect_status={3: None}), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (observation(retry_allowed=0), "invalid type: integer `0`, expected a boolean"),
    ({"op": {"op": "record_reconciliation", "observation": without(OBSERVATION, "evidence_digest")}},
     "missing field `evidence_digest`"),
    ({"op": ["record_reconciliation", list(OBSERVATION.values()) + [None]]},
     "invalid length 11, expected 10 elements in sequence"),
]


@pytest.mark.parametrize("given_params, message", REFUSALS, ids=[f"refusal-{k}" for k in range(len(REFUSALS))])
def test_refusals(given_params, message):
    assert error("WriteBack", given_params) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

def reads_back(params) -> dict:
    out = _canonical_request_body(request(fixstr("WriteBack"), ("params", msgpack.packb(params, use_bin_type=True))))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == "WriteBack"
    assert list(decoded["params"]) == ["op"]
    return decoded["params"]["op"]


texts = st.text(max_size=10)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
u64s = st.integers(0, 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=8)
decisions = st.fixed_dictionaries({
    "mode": st.sampled_from(["proposal_approval", "standing_policy", "manual_trigger"]),
    "authorization_ref": texts, "decision_digest": digests, "input_digest": digests, "output_digest": digests,
    "authorized": st.booleans()})
change_sets = st.fixed_dictionaries({
    "schema_version": st.integers(0, 65535), "change_set_id": texts, "change_set_digest": digests,
    "tenant_id": texts, "actor": texts, "purpose": texts, "connector_id": texts, "source_instance_id": texts,
    "entity_id": texts, "field_scope": st.lists(texts, max_size=4), "base_source_version": texts,
    "desired_patch": st.dictionaries(texts, json_values, max_size=4), "source_of_truth_rule": texts,
    "field_provenance": st.dictionaries(texts, texts, max_size=4), "required_capability": texts,
    "policy_digest": digests, "authorization": decisions, "idempotency_key": texts, "expires_at_ms": u64s,
    "reconciliation_procedure": texts})
effects = st.sampled_from(["no_effect", "applied", "outcome_uncertain"])
attempts = st.fixed_dictionaries({
    "tenant_id": texts, "change_set_id": texts, "change_set_digest": digests, "idempotency_key": texts,
    "kind": st.sampled_from(["dry_run", "apply"]), "input_digest": digests, "output_digest": digests,
    "pre_source_version": texts, "post_source_version": texts, "applied_field_digest": digests,
    "outcome": st.sampled_from(["dry_run_ready", "applied", "conflict", "rejected", "outcome_uncertain"]),
    "effect_status": effects, "connector_observation_digest": digests, "provenance_digest": digests})
observations = st.fixed_dictionaries({
    "tenant_id": texts, "change_set_id": texts, "change_set_digest": digests, "idempotency_key": texts,
    "observed_source_version": texts, "effect_status": effects, "retry_allowed": st.booleans(),
    "evidence_digest": digests, "connector_observation_digest": digests, "provenance_digest": digests})
write_back_ops = st.one_of(
    st.builds(lambda c: {"op": "create", "change_set": c}, change_sets),
    st.builds(lambda t, c: {"op": "get", "tenant_id": t, "change_set_id": c}, texts, texts),
    st.builds(lambda a: {"op": "record_attempt", "attempt": a}, attempts),
    st.builds(lambda o: {"op": "record_reconciliation", "observation": o}, observations),
    st.builds(lambda t, c, s, n: {"op": "receipts", "tenant_id": t, "change_set_id": c, "after_sequence": s,
                                  "limit": n}, texts, texts, u64s, st.integers(0, 65535)),
)


def in_order(record: dict, declared: dict) -> dict:
    """The record's fields in declaration order (the order of `declared`)."""
    return {k: record[k] for k in declared}


def expected_op(op: dict) -> dict:
    """The operation as it reads back: records in declaration order, maps in key order."""
    if op["op"] == "record_attempt":
        return {"op": op["op"], "attempt": in_order(op["attempt"], ATTEMPT)}
    if op["op"] == "record_reconciliation":
        return {"op": op["op"], "observation": in_order(op["observation"], OBSERVATION)}
    if op["op"] != "create":
        return op
    change_set = in_order(op["change_set"], CHANGE_SET)
    change_set["desired_patch"] = json_canonical(change_set["desired_patch"])
    change_set["field_provenance"] = {k: change_set["field_provenance"][k]
                                      for k in sorted(change_set["field_provenance"], key=str.encode)}
    change_set["authorization"] = in_order(change_set["authorization"], DECISION)
    return {"op": "create", "change_set": change_set}


@SETTINGS
@given(write_back_ops, st.booleans())
def test_write_back_reads_back(op, tag_last):
    given_op = dict(list(op.items())[1:] + [("op", op["op"])]) if tag_last else op
    assert same_json(reads_back({"op": given_op}), expected_op(op))
