"""Training runs, model policy versions, policy evaluations and capabilities inside the
policy-evolution operations.

Each payload is read strictly and written back as a map of all its keys in declaration order:
absent optional values as nil, absent resources as three zero counters, absent controls as three
disabled settings. The training method, its KL estimator and the adapter are tagged inside their
own maps and written tag first; status and origin likewise. Nothing ties one field to another.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame, value_body, value_error
from request_strategies import records, unit_spelling

D = {c: c * 64 for c in "0123456789abcdef"}
BLOB = {"digest": D["7"], "length": 1024, "encoding": "bytes", "elements": 0}
ZERO_RESOURCES = {"wall_ms": 0, "gpu_seconds": 0, "peak_memory_bytes": 0}

RUN_NAMES = ("capability_id", "work_item_id", "base_version_id", "input_capture_ids", "method",
             "adapter", "trainer_image_digest", "hyperparameters_digest", "resources", "status", "log")
VERSION_NAMES = ("checkpoint_digest", "adapter_digest", "tokenizer_digest", "artifact_ref",
                 "parent_version_id", "origin")
EVALUATION_NAMES = ("version_id", "baseline_version_id", "evaluation_set_digest", "evaluator_digest",
                    "metrics", "safety", "verdict", "report")
METRIC_NAMES = ("task_success_ppm", "baseline_task_success_ppm", "cost_micros", "latency_p50_ms",
                "latency_p95_ms", "gpu_seconds", "trace_completeness_ppm", "unsupported_replay_mass_ppm")
CAPABILITY_NAMES = ("provider", "endpoint_ref", "base_checkpoint_digest", "adapter_digest",
                    "tokenizer_digest", "decode_params_digest", "artifact_destination_ref", "logprobs",
                    "controls", "probe_digest", "probed_at_ms")


def evolution(tag, request):
    return {"op": {"op": tag, "request": request}}


def written(tag, request_bytes):
    """The canonical body of a policy-evolution operation whose payload is written as given."""
    return (b"\x82\xa6method\xafPolicyEvolution\xa6params\x81\xa2op\x82\xa2op" + bytes([0xA0 | len(tag)])
            + tag.encode() + b"\xa7request" + request_bytes)


def hexd(c):
    return b"\xd9\x40" + (c * 64).encode()


def run(**changes):
    fields = {"capability_id": "cap:1", "work_item_id": "wi/2", "base_version_id": "v1",
              "input_capture_ids": ["c1", "c2"], "method": {"method": "sft"},
              "adapter": {"adapter": "lora", "rank": 16}, "trainer_image_digest": D["a"],
              "hyperparameters_digest": D["b"], "status": {"status": "failed"}}
    fields.update(changes)
    return fields


def version(**changes):
    fields = {"checkpoint_digest": D["1"], "tokenizer_digest": D["3"], "artifact_ref": "models/v2",
              "origin": {"origin": "base"}}
    fields.update(changes)
    return fields


METRICS = dict(zip(METRIC_NAMES, (2_500_000, 900_000, 0, 150, 900, 3600, 1_000_000, 0)))


def evaluation(**changes):
    fields = {"version_id": "v2", "evaluation_set_digest": D["c"], "evaluator_digest": D["d"],
              "metrics": METRICS, "safety": "passed", "verdict": "accepted"}
    fields.update(changes)
    return fields


def capability(**changes):
    fields = {"provider": "acme", "endpoint_ref": "ep:1/a@b", "base_checkpoint_digest": D["1"],
              "tokenizer_digest": D["2"], "decode_params_digest": D["3"],
              "artifact_destination_ref": "bucket/out", "logprobs": {"chosen_token": True},
              "probe_digest": D["4"], "probed_at_ms": 1_700_000_000_000}
    fields.update(changes)
    return fields


# --- the written bytes -----------------------------------------------------------------------

def test_training_run_written_with_eleven_entries():
    expected = written("commit_training_run", (
        b"\x8b\xadcapability_id\xa5cap:1\xacwork_item_id\xa4wi/2\xafbase_version_id\xa2v1"
        b"\xb1input_capture_ids\x92\xa2c1\xa2c2\xa6method\x81\xa6method\xa3sft"
        b"\xa7adapter\x82\xa7adapter\xa4lora\xa4rank\x10"
        b"\xb4trainer_image_digest" + hexd("a") + b"\xb6hyperparameters_digest" + hexd("b")
        + b"\xa9resources\x83\xa7wall_ms\x00\xabgpu_seconds\x00\xb1peak_memory_bytes\x00"
        b"\xa6status\x81\xa6status\xa6failed\xa3log\xc0"))
    assert value_body("PolicyEvolution", evolution("commit_training_run", run())) == expected
    # the same run as a stored record carries the same payload bytes
    stored = {"request": {"record_id": "r", "tenant_id": "t", "recorded_by": "b", "recorded_at_ms": 1,
                          "record": {"kind": "training_run", "record": run()}}}
    payload = expected[expected.index(b"\xa7request") + 8:]
    assert value_body("PolicyEvolutionStore", stored).endswith(b"\xa6record" + payload)


@pytest.mark.parametrize(("method", "written_method"), [
    ({"method": "dpo"}, b"\x81\xa6method\xa3dpo"),
    ({"estimator": {"estimator": "top_k", "k": 5}, "method": "klpo"},
     b"\x82\xa6method\xa4klpo\xa9estimator\x82\xa9estimator\xa5top_k\xa1k\x05"),
    (["klpo", ["monte_carlo", 200]],
     b"\x82\xa6method\xa4klpo\xa9estimator\x82\xa9estimator\xabmonte_carlo\xa5draws\xcc\xc8"),
    ({"method": 3, "estimator": {"estimator": "binary", "draws": 4}},
     b"\x82\xa6method\xa4klpo\xa9estimator\x81\xa9estimator\xa6binary"),
    ({"method": "sft", "estimator": {"estimator": "binary"}}, b"\x81\xa6method\xa3sft"),
])
def test_methods_written_tag_first(method, written_method):
    out = value_body("PolicyEvolution", evolution("commit_training_run", run(method=method)))
    assert b"\xa6method" + written_method + b"\xa7adapter" in out


def test_succeeded_run_with_resources_and_log():
    status = {"output": {"artifact_ref": "out#1", "artifact_digest": D["9"]}, "status": "succeeded"}
    resources = {"wall_ms": 1000, "gpu_seconds": 60, "peak_memory_bytes": 2**40}
    out = value_body("PolicyEvolution", evolution("commit_training_run",
                                                  run(status=status, resources=resources, log=BLOB)))
    assert out.endswith(
        b"\xa9resources\x83\xa7wall_ms\xcd\x03\xe8\xabgpu_seconds\x3c\xb1peak_memory_bytes\xcf"
        + (2**40).to_bytes(8, "big")
        + b"\xa6status\x82\xa6status\xa9succeeded\xa6output\x82\xafartifact_digest" + hexd("9")
        + b"\xacartifact_ref\xa5out#1"
        + b"\xa3log\x84\xa6digest" + hexd("7") + b"\xa6length\xcd\x04\x00\xa8encoding\xa5bytes\xa8elements\x00")


def test_model_policy_version_written_with_six_entries():
    expected = written("register_model_policy_version", (
        b"\x86\xb1checkpoint_digest" + hexd("1") + b"\xaeadapter_digest\xc0\xb0tokenizer_digest" + hexd("3")
        + b"\xacartifact_ref\xa9models/v2\xb1parent_version_id\xc0\xa6origin\x81\xa6origin\xa4base"))
    assert value_body("PolicyEvolution", evolution("register_model_policy_version", version())) == expected
    assert value_body("PolicyEvolution", evolution("register_model_policy_version",
                                                   version(adapter_digest=None, parent_version_id=None))) == expected
    trained = value_body("PolicyEvolution", evolution("register_model_policy_version", version(
        origin={"training_run_id": "run-7", "origin": "trained"}, parent_version_id="v1")))
    assert trained.endswith(b"\xb1parent_version_id\xa2v1\xa6origin\x82\xa6origin\xa7trained"
                            b"\xaftraining_run_id\xa5run-7")


def test_policy_evaluation_written_with_eight_entries():
    expected = written("commit_policy_evaluation", (
        b"\x88\xaaversion_id\xa2v2\xb3baseline_version_id\xc0\xb5evaluation_set_digest" + hexd("c")
        + b"\xb0evaluator_digest" + hexd("d")
        + b"\xa7metrics\x88\xb0task_success_ppm\xce\x00\x26\x25\xa0\xb9baseline_task_success_ppm\xce\x00\x0d\xbb\xa0"
        b"\xabcost_micros\x00\xaelatency_p50_ms\xcc\x96\xaelatency_p95_ms\xcd\x03\x84\xabgpu_seconds\xcd\x0e\x10"
        b"\xb6trace_completeness_ppm\xce\x00\x0f\x42\x40\xbbunsupported_replay_mass_ppm\x00"
        b"\xa6safety\xa6passed\xa7verdict\xa8accepted\xa6report\xc0"))
    assert value_body("PolicyEvolution", evolution("commit_policy_evaluation", evaluation())) == expected
    as_array = [evaluation()[k] if k in evaluation() else None for k in EVALUATION_NAMES[:7]]
    assert value_body("PolicyEvolution", evolution("commit_policy_evaluation", as_array)) == expected
    # a failed safety result may go with an accepted verdict
    out = value_body("PolicyEvolution", evolution("commit_policy_evaluation", evaluation(
        safety={"failed": None}, verdict={1: None})))
    assert b"\xa6safety\xa6failed\xa7verdict\xa8rejected\xa6report\xc0" in out


def test_capability_written_with_defaults_spelled_out():
    out = value_body("PolicyEvolution", evolution("put_capability", capability()))
    off = b"\x82\xa7enabled\xc2\xa5scope\xc0"
    assert b"\xaeadapter_digest\xc0" in out
    assert (b"\xa8logprobs\x83\xacchosen_token\xc3\xa5top_k\x00\xafauxiliary_draws\xc2"
            b"\xa8controls\x83\xa7capture" + off + b"\xa5train" + off + b"\xa7promote" + off) in out
    trained = value_body("PolicyEvolution", evolution("put_capability", capability(
        controls={"train": {"enabled": True, "scope": "tenant-a/rl"}})))
    assert (b"\xa7capture" + off + b"\xa5train\x82\xa7enabled\xc3\xa5scope\xabtenant-a/rl\xa7promote" + off
            in trained)


# --- refusals --------------------------------------------------------------------------------

RUN_KEYS = "one of " + ", ".join(f"`{k}`" for k in RUN_NAMES)


@pytest.mark.parametrize(("tag", "payload", "message"), [
    ("commit_training_run", run(input_capture_ids=["c"] * 256 + ["bad id"]), "collection exceeds 256 items"),
    ("commit_training_run", run(input_capture_ids="c1"),
     'invalid type: string "c1", expected an array containing at most 256 items'),
    ("commit_training_run", run(resources=None), "invalid type: unit value, expected struct ResourceObservation"),
    ("commit_training_run", run(note=1), f"unknown field `note`, expected {RUN_KEYS}"),
    ("commit_training_run", {"status": {"status": "failed"}}, "missing field `capability_id`"),
    ("commit_training_run", list(run().values())[:8], "invalid length 9, expected struct TrainingRun with 11 elements"),
    ("commit_training_run", run(status={"status": "succeeded"}), "missing field `output`"),
    ("commit_training_run", run(status={"status": 3}), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    ("commit_training_run", run(method={"method": "klpo"}), "missing field `estimator`"),
    ("commit_training_run", run(method={"method": "Sft"}),
     "unknown variant `Sft`, expected one of `sft`, `dpo`, `grpo`, `klpo`"),
    ("commit_training_run", run(method="sft"), 'invalid type: string "sft", expected internally tagged enum TrainingMethod'),
    ("commit_training_run", run(method=["sft", 1]), "invalid length 1, expected 0 elements in sequence"),
    ("commit_training_run", run(method={"method": "klpo", "estimator": {"estimator": "top_k", "k": 70000}}),
     "invalid value: integer `70000`, expected u16"),
    ("commit_training_run", run(adapter={"adapter": "lora"}), "missing field `rank`"),
    ("commit_training_run", run(adapter={"adapter": "lora", "rank": 8, "alpha": 16}),
     "unknown field `alpha`, expected `rank`"),
    ("commit_training_run", run(trainer_image_digest="A" * 64), "value must be exactly 32 bytes encoded as lowercase hex"),
    ("commit_training_run", run(capability_id="cap 1"), "opaque id must use the canonical ASCII identifier alphabet"),
    ("register_model_policy_version", version(tokenizer_digest=None),
     "invalid type: unit value, expected exactly 64 lowercase hexadecimal characters"),
    ("register_model_policy_version", {"tokenizer_digest": D["3"]}, "missing field `checkpoint_digest`"),
    ("register_model_policy_version", [D["1"], None, D["3"], "a", "v1"],
     "invalid length 5, expected struct ModelPolicyVersion with 6 elements"),
    ("register_model_policy_version", version(origin={"origin": "trained"}), "missing field `training_run_id`"),
    ("commit_policy_evaluation", [ "v2" ], "invalid length 2, expected struct PolicyEvaluation with 8 elements"),
    ("commit_policy_evaluation", evaluation(metrics={**METRICS, "task_success_ppm": -1}),
     "invalid value: integer `-1`, expected u32"),
    ("commit_policy_evaluation", evaluation(safety={"failed": 1}), "invalid type: integer `1`, expected unit"),
    ("commit_policy_evaluation", evaluation(verdict="approved"),
     "unknown variant `approved`, expected `accepted` or `rejected`"),
    ("commit_policy_evaluation", evaluation(version_id=b"v2"),
     "invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes"),
    ("commit_policy_evaluation", evaluation(evaluation_set_digest=bytes(32)),
     "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters"),
    ("put_capability", capability(logprobs={"top_k": 1}), "missing field `chosen_token`"),
    ("put_capability", capability(logprobs={"chosen_token": 1}), "invalid type: integer `1`, expected a boolean"),
    ("put_capability", capability(provider=""), "resource id must contain 1..=1024 bytes"),
    ("put_capability", capability(probed_at_ms=-1), "invalid value: integer `-1`, expected u64"),
    ("put_capability", capability(controls={"capture": {"enabled": True, "note": 1}}),
     "unknown field `note`, expected `enabled` or `scope`"),
])
def test_refusals(tag, payload, message):
    assert value_error("PolicyEvolution", evolution(tag, payload)) == message


def test_a_repeated_key_is_refused_even_after_nil():
    twice = Raw(b"\x82\xaeadapter_digest\xc0\xaeadapter_digest\xd9\x40" + b"2" * 64)
    assert value_error("PolicyEvolution", evolution("register_model_policy_version", twice)) == \
        "duplicate field `adapter_digest`"


# --- canonical output is a fixed point -------------------------------------------------------

ids = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=10)
digests = st.binary(min_size=32, max_size=32).map(bytes.hex)
u16s = st.integers(0, 2**16 - 1)
u32s = st.integers(0, 2**32 - 1)
u64s = st.integers(0, 2**64 - 1)
blobs = records(("digest", "length", "encoding", "elements"), digests, u64s,
                unit_spelling(("u32_le", "f32_le", "u8_mask", "bytes")), u32s)


def tagged(tag, name, names=(), values=()):
    """An internally tagged value: the tag anywhere in a map, or first in a sequence."""
    entries = list(zip(names, values))
    return st.one_of(st.just([name, *values]),
                     st.integers(0, len(entries)).map(lambda k: dict([*entries[:k], (tag, name), *entries[k:]])))


estimators = st.one_of(
    st.sampled_from(["sampled_token", "binary", "full_vocabulary"]).flatmap(lambda n: tagged("estimator", n)),
    u16s.flatmap(lambda k: tagged("estimator", "top_k", ("k",), (k,))),
    u16s.flatmap(lambda d: tagged("estimator", "monte_carlo", ("draws",), (d,))))
methods = st.one_of(st.sampled_from(["sft", "dpo", "grpo"]).flatmap(lambda n: tagged("method", n)),
                    estimators.flatmap(lambda e: tagged("method", "klpo", ("estimator",), (e,))))
adapters = u16s.flatmap(lambda r: tagged("adapter", "lora", ("rank",), (r,)))
statuses = st.one_of(
    st.sampled_from(["failed", "cancelled"]).flatmap(lambda n: tagged("status", n)),
    records(("artifact_digest", "artifact_ref"), digests, ids).flatmap(
        lambda o: tagged("status", "succeeded", ("output",), (o,))))
resources = records(("wall_ms", "gpu_seconds", "peak_memory_bytes"), u64s, u64s, u64s)
runs = records(RUN_NAMES, ids, ids, ids, st.lists(ids, max_size=4), methods, adapters, digests, digests,
               resources, statuses, st.none() | blobs)
origins = st.one_of(tagged("origin", "base"), ids.flatmap(lambda r: tagged("origin", "trained", ("training_run_id",), (r,))))
versions = records(VERSION_NAMES, digests, st.none() | digests, digests, ids, st.none() | ids, origins)
metrics = records(METRIC_NAMES, u32s, u32s, u64s, u32s, u32s, u64s, u32s, u32s)
evaluations = records(EVALUATION_NAMES, ids, st.none() | ids, digests, digests, metrics,
                      unit_spelling(("passed", "failed")), unit_spelling(("accepted", "rejected")), st.none() | blobs)
settings_ = records(("enabled", "scope"), st.booleans(), st.none() | ids)
capabilities = records(CAPABILITY_NAMES, ids, ids, digests, st.none() | digests, digests, digests, ids,
                       records(("chosen_token", "top_k", "auxiliary_draws"), st.booleans(), u16s, st.booleans()),
                       records(("capture", "train", "promote"), settings_, settings_, settings_), digests, u64s)
payloads = st.one_of(runs.map(lambda p: ("commit_training_run", p)),
                     versions.map(lambda p: ("register_model_policy_version", p)),
                     evaluations.map(lambda p: ("commit_policy_evaluation", p)),
                     capabilities.map(lambda p: ("put_capability", p)))


@settings(max_examples=300, deadline=None)
@given(payloads)
def test_canonical_body_reads_back_to_itself(case):
    tag, payload = case
    out = value_body("PolicyEvolution", evolution(tag, payload))
    assert _canonical_request_body(as_frame(out)) == out
