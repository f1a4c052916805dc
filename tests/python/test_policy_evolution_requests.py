"""Canonical bodies of the `PolicyEvolution` and `PolicyEvolutionStore` operations.

`PolicyEvolution` carries one operation tagged by "op" (put a capability, commit a capture,
register a model policy version, commit a training run or an evaluation, get a record by id),
its payload under "request"; `PolicyEvolutionStore` carries one stored record whose artefact is
tagged by "kind", its payload under "record". Both params arrive as a map only and are written
back tag first, every record as a map of all its keys. The policy capture with its reward and
held blob references is checked here in depth; the other payloads only as far as routing goes.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, fixstr, value_body, value_error
from request_strategies import record, unit_spelling

DIGEST = "ab" * 32
BLOB = {"digest": DIGEST, "length": 64, "encoding": "u32_le", "elements": 16}
REWARD = {"value_micros": -2500000, "verifier_id": "verifier/v1", "verifier_digest": "0" * 64,
          "evidence": "independent_verifier"}

CAPTURE_NAMES = ("capability_id", "sampler_version_id", "trajectory_id", "trajectory_steps",
                 "completion", "token_count", "policy_token_count", "token_ids", "log_q",
                 "action_mask", "sampler_top_k", "auxiliary_draws", "reward", "purpose",
                 "trace_fidelity", "captured_at_ms")


def capture(**changes):
    fields = {"capability_id": "cap-1", "sampler_version_id": "sampler@2", "trajectory_id": "traj:7",
              "trajectory_steps": 4, "completion": "terminal", "token_count": 512,
              "policy_token_count": 256, "token_ids": BLOB, "log_q": {**BLOB, "encoding": "f32_le"},
              "action_mask": {**BLOB, "encoding": "u8_mask"}, "sampler_top_k": None,
              "auxiliary_draws": None, "reward": None, "purpose": "training/rl",
              "trace_fidelity": "full", "captured_at_ms": 1700000000000}
    fields.update(changes)
    return {k: v for k, v in fields.items() if v is not ...}


def evolution(tag, request):
    return {"op": {"op": tag, "request": request}}


def stored(kind, payload, **changes):
    fields = {"record_id": "r-1", "tenant_id": "t", "recorded_by": "ops", "recorded_at_ms": 5,
              "record": {"kind": kind, "record": payload}}
    fields.update(changes)
    return {"request": fields}


# --- the documented bodies -------------------------------------------------------------------

def test_get_worked_example_byte_for_byte():
    expected = (b"\x82\xa6method\xafPolicyEvolution\xa6params\x81\xa2op\x82\xa2op\xa3get"
                b"\xa7request\x81\xa9record_id\xa5rec-1")
    assert value_body("PolicyEvolution", evolution("get", {"record_id": "rec-1"})) == expected
    # the tag after the body, the tag by index, the array forms: the same body
    for spelled in ({"op": {"request": {"record_id": "rec-1"}, "op": "get"}},
                    {"op": {"op": 5, "request": ["rec-1"]}},
                    {"op": ["get", {"record_id": "rec-1"}]},
                    {0: {"op": "get", 0: {0: "rec-1"}}}):
        assert value_body("PolicyEvolution", spelled) == expected


def test_capture_canonical_bytes():
    out = value_body("PolicyEvolution", evolution("commit_capture", capture()))
    head = b"\x82\xa2op\xaecommit_capture\xa7request\xde\x00\x10\xadcapability_id\xa5cap-1"
    assert head in out
    assert b"\xaacompletion\xa8terminal" in out
    assert b"\xadsampler_top_k\xc0\xafauxiliary_draws\xc0\xa6reward\xc0" in out
    assert b"\xa9token_ids\x84\xa6digest\xd9\x40" + DIGEST.encode() + \
        b"\xa6length\x40\xa8encoding\xa6u32_le\xa8elements\x10" in out
    # the optional fields left out are written as nil too
    left_out = capture(sampler_top_k=..., auxiliary_draws=..., reward=...)
    assert value_body("PolicyEvolution", evolution("commit_capture", left_out)) == out
    # the sixteen values as a sequence read like the map
    as_list = list(capture().values())
    assert value_body("PolicyEvolution", evolution("commit_capture", as_list)) == out


@pytest.mark.parametrize(("micros", "written"), [
    (-2500000, "d2 ff d9 da 60"), (1500000, "ce 00 16 e3 60"), (0, "00"), (-1, "ff"),
    (2**63 - 1, "cf 7f ff ff ff ff ff ff ff"), (-2**63, "d3 80 00 00 00 00 00 00 00"),
])
def test_reward_value_in_its_shortest_signed_form(micros, written):
    out = value_body("PolicyEvolution", evolution(
        "commit_capture", capture(reward={**REWARD, "value_micros": micros})))
    assert b"\xa6reward\x84\xacvalue_micros" + bytes.fromhex(written) + b"\xabverifier_id" in out
    assert b"\xafverifier_digest\xd9\x40" + b"0" * 64 + \
        b"\xa8evidence\xb4independent_verifier" in out


@pytest.mark.parametrize(("reward", "message"), [
    ({**REWARD, "value_micros": 1.5}, "invalid type: floating point `1.5`, expected i64"),
    ({**REWARD, "value_micros": 2**63}, "invalid value: integer `9223372036854775808`, expected i64"),
    ({**REWARD, "verifier_digest": "A" * 64}, "value must be exactly 32 bytes encoded as lowercase hex"),
    ({**REWARD, "verifier_digest": "a" * 63}, "value must be exactly 32 bytes encoded as lowercase hex"),
    ({**REWARD, "verifier_digest": bytes(32)},
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ({**REWARD, "evidence": 1}, "invalid type: integer `1`, expected string or map"),
    ({**REWARD, "evidence": {3: None}}, "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ({"value_micros": 1, "verifier_digest": "0" * 64}, "missing field `verifier_id`"),
    (list(REWARD.values())[:3], "invalid length 3, expected struct RewardRecord with 4 elements"),
])
def test_reward_refusals(reward, message):
    assert value_error("PolicyEvolution", evolution("commit_capture", capture(reward=reward))) == message


@pytest.mark.parametrize(("changes", "message"), [
    ({"capability_id": "c" * 1025}, "opaque id must contain 1..=1024 bytes"),
    ({"purpose": "rl training"}, "resource id must use the canonical ASCII identifier alphabet"),
    ({"trace_fidelity": {2: None}}, "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    ({"trace_fidelity": 1}, "invalid type: integer `1`, expected string or map"),
    ({"completion": "finished"},
     "unknown variant `finished`, expected one of `terminal`, `truncated`, `aborted`"),
    ({"token_ids": None}, "invalid type: unit value, expected struct HeldBlobRef"),
    ({"log_q": [DIGEST, 1]}, "invalid length 2, expected struct HeldBlobRef with 4 elements"),
    ({"token_count": 2**32}, "invalid value: integer `4294967296`, expected u32"),
    ({"captured_at_ms": -1}, "invalid value: integer `-1`, expected u64"),
    ({"extra": 1}, "unknown field `extra`, expected one of " + ", ".join(f"`{n}`" for n in CAPTURE_NAMES)),
])
def test_capture_refusals(changes, message):
    assert value_error("PolicyEvolution", evolution("commit_capture", capture(**changes))) == message


def test_capture_takes_no_check_across_fields():
    odd = capture(policy_token_count=9000, token_count=1, trajectory_steps=0,
                  trace_fidelity={1: None}, completion={"aborted": None})
    out = value_body("PolicyEvolution", evolution("commit_capture", odd))
    assert b"\xb2policy_token_count\xcd\x23\x28" in out
    assert b"\xaetrace_fidelity\xa8redacted" in out and b"\xaacompletion\xa7aborted" in out


# --- routing of the other payloads and the envelope ------------------------------------------

CAPABILITY = {
    "provider": "openweights", "endpoint_ref": "ep-1", "base_checkpoint_digest": DIGEST,
    "adapter_digest": None, "tokenizer_digest": DIGEST, "decode_params_digest": DIGEST,
    "artifact_destination_ref": "dest-1",
    "logprobs": {"chosen_token": True, "top_k": 5, "auxiliary_draws": False},
    "probe_digest": DIGEST, "probed_at_ms": 9,
}

PAYLOAD_TYPES = [("put_capability", "capability", "OpenWeightPolicyCapability"),
                 ("commit_capture", "capture", "PolicyCapture"),
                 ("register_model_policy_version", "model_policy_version", "ModelPolicyVersion"),
                 ("commit_training_run", "training_run", "TrainingRun"),
                 ("commit_policy_evaluation", "policy_evaluation", "PolicyEvaluation")]


@pytest.mark.parametrize(("tag", "kind", "type_name"), PAYLOAD_TYPES)
def test_each_tag_and_kind_reads_its_own_payload(tag, kind, type_name):
    expected = f"invalid type: boolean `true`, expected struct {type_name}"
    assert value_error("PolicyEvolution", evolution(tag, True)) == expected
    assert value_error("PolicyEvolutionStore", stored(kind, True)) == expected


def test_capability_and_capture_as_stored_records_match_the_operations():
    for tag, kind, payload in (("put_capability", "capability", CAPABILITY),
                               ("commit_capture", "capture", capture(reward=REWARD))):
        op_out = value_body("PolicyEvolution", evolution(tag, payload))
        request = op_out[op_out.index(b"\xa7request") + 8:]
        store_out = value_body("PolicyEvolutionStore", stored(kind, payload))
        assert store_out.endswith(b"\xa6record\x82\xa4kind" + fixstr(kind) + b"\xa6record" + request)


def test_stored_record_canonical_bytes():
    out = value_body("PolicyEvolutionStore", stored("capture", capture(), recorded_at_ms=0,
                                                    record_id="", tenant_id="a b"))
    assert out.startswith(b"\x82\xa6method\xb4PolicyEvolutionStore\xa6params\x81\xa7request\x85"
                          b"\xa9record_id\xa0\xa9tenant_id\xa3a b\xabrecorded_by\xa3ops"
                          b"\xaerecorded_at_ms\x00\xa6record\x82\xa4kind\xa7capture\xa6record\xde\x00\x10")
    as_array = {"request": ["", "a b", "ops", 0, ["capture", capture()]]}
    assert value_body("PolicyEvolutionStore", as_array) == out
    tag_by_index = stored("capture", capture(), recorded_at_ms=0, record_id="", tenant_id="a b")
    tag_by_index["request"]["record"] = {"record": capture(), "kind": 1}
    assert value_body("PolicyEvolutionStore", tag_by_index) == out
    big = value_body("PolicyEvolutionStore", stored("capture", capture(), recorded_at_ms=2**64 - 1))
    assert b"\xaerecorded_at_ms\xcf" + b"\xff" * 8 in big


@pytest.mark.parametrize(("name", "params", "message"), [
    ("PolicyEvolution", [evolution("get", {"record_id": "r"})["op"]],
     "invalid type: sequence, expected struct variant Method::PolicyEvolution"),
    ("PolicyEvolution", {"op": "get"}, 'invalid type: string "get", expected internally tagged enum PolicyEvolutionOp'),
    ("PolicyEvolution", {"op": {"op": 6}}, "invalid value: integer `6`, expected variant index 0 <= i < 6"),
    ("PolicyEvolution", {"op": {"op": "get"}}, "missing field `request`"),
    ("PolicyEvolution", {"op": ["get"]}, "invalid length 0, expected struct variant PolicyEvolutionOp::Get with 1 element"),
    ("PolicyEvolution", {"op": ["get", ["r"], 1]}, "invalid length 2, expected 1 element in sequence"),
    ("PolicyEvolution", {}, "missing field `op`"),
    ("PolicyEvolution", {"op": {"op": "get", "request": {"record_id": b"r"}}},
     "invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes"),
    ("PolicyEvolutionStore", [stored("capture", capture())["request"]],
     "invalid type: sequence, expected struct variant Method::PolicyEvolutionStore"),
    ("PolicyEvolutionStore", {**stored("capture", capture()), "x": 1}, "unknown field `x`, expected `request`"),
    ("PolicyEvolutionStore", {"request": ["a", "b", "c", 1]},
     "invalid length 4, expected struct StoredPolicyRecord with 5 elements"),
    ("PolicyEvolutionStore", stored("capture", capture(), recorded_at_ms=-1),
     "invalid value: integer `-1`, expected u64"),
    ("PolicyEvolutionStore", stored("capture", capture(), record={"kind": 5, "record": None}),
     "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ("PolicyEvolutionStore", stored("capture", capture(), record={"kind": "capability"}),
     "missing field `record`"),
    ("PolicyEvolutionStore", stored("capture", capture(), record={"record": capture()}),
     "missing field `kind`"),
    ("PolicyEvolutionStore", stored("capture", capture(), record={"kind": "capture", "record": capture(), "x": 1}),
     "unknown field `x`, expected `record`"),
    ("PolicyEvolutionStore", stored("capture", capture(), record=["capture"]),
     "invalid length 0, expected struct variant PolicyEvolutionRecord::Capture with 1 element"),
    ("PolicyEvolutionStore", stored("capture", capture(), record=[]), "missing field `kind`"),
    ("PolicyEvolutionStore", stored("capture", capture(), record={"kind": "Capture", "record": None}),
     "unknown variant `Capture`, expected one of `capability`, `capture`, `model_policy_version`, "
     "`training_run`, `policy_evaluation`"),
])
def test_refusals(name, params, message):
    assert value_error(name, params) == message


def test_repeated_tags_are_refused_before_the_payload():
    # dicts cannot repeat a key: the entries are spelled as raw MessagePack
    get = b"\xa7request\x81\xa9record_id\xa1r"
    twice = b"\x81\xa2op\x83\xa2op\xa3get\xa2op\xa3get" + get
    assert value_error("PolicyEvolution", Raw(twice)) == "duplicate field `op`"
    kind_twice = {"request": {"record_id": "r", "tenant_id": "t", "recorded_by": "b",
                              "recorded_at_ms": 1,
                              "record": Raw(b"\x83\xa4kind\xa7capture\xa4kind\xa7capture\xa6record\xc0")}}
    assert value_error("PolicyEvolutionStore", kind_twice) == "duplicate field `kind`"


# --- canonical output is a fixed point -------------------------------------------------------

ids = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=10)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
blobs = st.tuples(digests, u64s, unit_spelling(("u32_le", "f32_le", "u8_mask", "bytes")), u32s).flatmap(
    lambda v: record(("digest", "length", "encoding", "elements"), v))
rewards = st.tuples(st.integers(-2**63, 2**63 - 1), ids, digests,
                    unit_spelling(("independent_verifier", "rubric", "self_reported"))).flatmap(
    lambda v: record(("value_micros", "verifier_id", "verifier_digest", "evidence"), v))
captures = st.tuples(ids, ids, ids, u32s, unit_spelling(("terminal", "truncated", "aborted")), u32s, u32s,
                     blobs, blobs, blobs, st.none() | blobs, st.none() | blobs, st.none() | rewards, ids,
                     unit_spelling(("full", "redacted")), u64s).flatmap(lambda v: record(CAPTURE_NAMES, v))
gets = ids.flatmap(lambda i: record(("record_id",), (i,)))


@st.composite
def evolution_request(draw):
    if draw(st.booleans()):
        tag, payload = draw(st.sampled_from([("get", gets), ("commit_capture", captures)]))
        body = draw(payload)
        index = {"get": 5, "commit_capture": 1}[tag]
        op = draw(st.sampled_from([{"op": tag, "request": body}, {"request": body, "op": index},
                                   [tag, body]]))
        return "PolicyEvolution", {"op": op}
    kind = draw(st.sampled_from(["capture", 1]))
    rec = draw(st.sampled_from([{"kind": kind, "record": None}, {"record": None, "kind": kind}]))
    rec["record"] = draw(captures)
    fields = (draw(st.text(max_size=8)), draw(st.text(max_size=8)), draw(st.text(max_size=8)),
              draw(u64s), rec)
    return "PolicyEvolutionStore", {"request": draw(record(
        ("record_id", "tenant_id", "recorded_by", "recorded_at_ms", "record"), fields))}


@settings(max_examples=200, deadline=None)
@given(evolution_request())
def test_canonical_body_reads_back_to_itself(case):
    name, params = case
    out = value_body(name, params)
    assert _canonical_request_body(as_frame(out)) == out
