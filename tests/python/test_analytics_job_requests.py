"""Canonical bodies of the `AnalyticsJob` operation.

The params hold `op` alone: one of eleven job operations, tagged by its name (or index) in a
one-entry map. `Submit` carries the job (sixteen fields, always all written, optional values as
nil) with its kind; the worker operations carry the lease they act under, and `WorkerStage` the
result with its columns, rows as JSON objects and reproducibility manifest. Payloads skip keys
they do not declare and may arrive as the sequence of their values. The tests check the
documented bytes, the reading rules and that every canonical body reads back to itself.
"""

from __future__ import annotations

import math

import msgpack
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
import pytest

from orvane.numeric import _canonical_request_body
from request_frames import (
    Raw, as_frame, bin8, fixstr, i8, u16, u32, u64, value_body as body,
    value_canonical as canonical, value_error as error, value_frame,
)
from request_strategies import records

SETTINGS = settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])

OPS = ("Submit", "Status", "Cancel", "Resume", "WorkerClaim", "WorkerRenew", "WorkerCheckpoint", "WorkerStage",
       "WorkerPublish", "WorkerFail", "WorkerCancel")
OP_LIST = "one of " + ", ".join(f"`{name}`" for name in OPS)


def op(name, payload):
    return {"op": {name: payload}}


MINE_DEFAULTS = {"transactions": [], "min_support": 0.1, "min_confidence": 0.5, "algorithm": "fpgrowth"}
PROGRAM = {"ProgramOptimize": {"request_msgpack": b"\x01\x02"}}
SPEC_DEFAULTS = {"graph": "g", "tenant": "", "actor": "", "purpose": "", "priority": 0, "deadline_unix_ms": None,
                 "quota_cpu_ms": None, "memory_bytes": None, "io_bytes": None, "output_bytes": None,
                 "worker_pool": "", "worker_region": "", "required_capabilities": [], "max_attempts": 1,
                 "backoff_ms": 0, "kind": PROGRAM}
MANIFEST = {"input_dataset_ref": "x", "input_content_digest": "x", "input_snapshot_version": 5,
            "algorithm_ref": "x", "params_digest": "x", "implementation_version": "x",
            "environment_version": "x", "policy_fingerprint": "x"}
COLUMN = {"name": "a", "logical_type": "i", "nullable": True}
RESULT = {"schema_version": 1, "dataset_ref": "d", "content_digest": "xyz", "schema": [COLUMN], "rows": [],
          "evidence_refs": [], "counterexample_refs": [], "uncertainty": None, "calibration": None,
          "reproducibility": MANIFEST}
LEASE = {"job_id": "j", "worker_instance": "w", "lease_epoch": 3}


def spec_body(spec):
    """The canonical body of a submitted job: the sixteen entries under a map 16 header."""
    entries = b"".join(msgpack.packb(k) + _value(v) for k, v in spec.items())
    return canonical("AnalyticsJob", {"op": {"Submit": Raw(b"\xde\x00\x10" + entries)}})


def _value(v):
    """A canonical value: floats always as doubles, bytes as bin."""
    return msgpack.packb(v, use_bin_type=True, use_single_float=False)


# --- documented bodies -----------------------------------------------------------------------

def test_a_status_byte_for_byte():
    written = bytes.fromhex(
        "82 a6 6d 65 74 68 6f 64 ac 41 6e 61 6c 79 74 69 63 73 4a 6f 62"   # "method" "AnalyticsJob"
        "a6 70 61 72 61 6d 73 81 a2 6f 70 81 a6 53 74 61 74 75 73"         # "params" {"op": {"Status":
        "81 a6 6a 6f 62 5f 69 64 a2 6a 31")                                 # {"job_id": "j1"}}}
    assert body("AnalyticsJob", op("Status", {"job_id": "j1"})) == written
    assert body("AnalyticsJob", op("Status", ["j1"])) == written
    assert body("AnalyticsJob", {"op": {1: {0: "j1"}}}) == written
    assert body("AnalyticsJob", {Raw(u64(0)): {Raw(bin8(b"Status")): {Raw(bin8(b"job_id")): "j1"}}}) == written
    assert _canonical_request_body(value_frame("AnalyticsJob", op("Status", ["j1"]), by_index=True)) == written


def test_the_job_kinds_byte_for_byte():
    program = bytes.fromhex(
        "a4 6b 69 6e 64 81 af 50 72 6f 67 72 61 6d 4f 70 74 69 6d 69 7a 65 81 af 72 65 71 75 65 73 74 5f 6d 73"
        "67 70 61 63 6b c4 02 01 02")
    mine = bytes.fromhex(
        "a4 6b 69 6e 64 81 ad 4d 69 6e 65 41 73 73 6f 63 69 61 74 65 84 ac 74 72 61 6e 73 61 63 74 69 6f 6e 73"
        "90 ab 6d 69 6e 5f 73 75 70 70 6f 72 74 cb 3f b9 99 99 99 99 99 9a ae 6d 69 6e 5f 63 6f 6e 66 69 64 65"
        "6e 63 65 cb 3f e0 00 00 00 00 00 00 a9 61 6c 67 6f 72 69 74 68 6d a8 66 70 67 72 6f 77 74 68")
    out = body("AnalyticsJob", op("Submit", {"graph": "g", "kind": PROGRAM}))
    assert out.endswith(program) and out == spec_body(SPEC_DEFAULTS)
    out = body("AnalyticsJob", op("Submit", {"graph": "g", "kind": {"MineAssociate": {"transactions": []}}}))
    assert out.endswith(mine)
    assert out == spec_body({**SPEC_DEFAULTS, "kind": {"MineAssociate": MINE_DEFAULTS}})


def test_the_manifest_byte_for_byte():
    written = bytes.fromhex(
        "af 72 65 70 72 6f 64 75 63 69 62 69 6c 69 74 79 88 b1 69 6e 70 75 74 5f 64 61 74 61 73 65 74 5f 72 65"
        "66 a1 78 b4 69 6e 70 75 74 5f 63 6f 6e 74 65 6e 74 5f 64 69 67 65 73 74 a1 78 b6 69 6e 70 75 74 5f 73"
        "6e 61 70 73 68 6f 74 5f 76 65 72 73 69 6f 6e 05 ad 61 6c 67 6f 72 69 74 68 6d 5f 72 65 66 a1 78 ad 70"
        "61 72 61 6d 73 5f 64 69 67 65 73 74 a1 78 b6 69 6d 70 6c 65 6d 65 6e 74 61 74 69 6f 6e 5f 76 65 72 73"
        "69 6f 6e a1 78 b3 65 6e 76 69 72 6f 6e 6d 65 6e 74 5f 76 65 72 73 69 6f 6e a1 78 b2 70 6f 6c 69 63 79"
        "5f 66 69 6e 67 65 72 70 72 69 6e 74 a1 78")
    out = body("AnalyticsJob", op("WorkerStage", {**LEASE, "result": {**RESULT, "reproducibility": list(
        MANIFEST.values())}}))
    assert out.endswith(written)
    column = bytes.fromhex(
        "83 a4 6e 61 6d 65 a1 61 ac 6c 6f 67 69 63 61 6c 5f 74 79 70 65 a1 69 a8 6e 75 6c 6c 61 62 6c 65 c3")
    assert fixstr("schema") + b"\x91" + column in out


@pytest.mark.parametrize(("given", "written"), [
    pytest.param(op("WorkerClaim", {}), op("WorkerClaim", {"worker_instance": "", "capabilities": [],
                                                           "lease_ms": 60000}), id="claim-empty"),
    pytest.param({"op": {4: []}}, op("WorkerClaim", {"worker_instance": "", "capabilities": [], "lease_ms": 60000}),
                 id="claim-by-index"),
    pytest.param(op("WorkerRenew", ["j", "w", 3]), op("WorkerRenew", {**LEASE, "lease_ms": 60000}),
                 id="renew-default-lease"),
    pytest.param(op("WorkerCheckpoint", {**LEASE, "progress": 1, "stage": "s"}),
                 op("WorkerCheckpoint", {**LEASE, "progress": 1.0, "stage": "s", "state_ref": None}),
                 id="checkpoint-integer-progress"),
    pytest.param(op("WorkerCheckpoint", ["j", "w", 3, math.inf, "s", "st"]),
                 op("WorkerCheckpoint", {**LEASE, "progress": math.inf, "stage": "s", "state_ref": "st"}),
                 id="checkpoint-sequence"),
    pytest.param(op("Status", {"job_id": "j", "extra": {"x": [1]}, 1: "k"}), op("Status", {"job_id": "j"}),
                 id="status-extra-keys"),
    pytest.param(op("WorkerFail", {"reason_code": "oom", **LEASE}), op("WorkerFail", {**LEASE, "reason_code": "oom"}),
                 id="fail-reordered"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {k: RESULT[k] for k in (
        "schema_version", "dataset_ref", "content_digest", "schema", "rows", "reproducibility")}}),
                 op("WorkerStage", {**LEASE, "result": RESULT}), id="result-required-only"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "rows": [{"b": 1, "a": 2.5}, {"n": math.nan}],
                                                        "calibration": [1, 2], "uncertainty": 0}}),
                 op("WorkerStage", {**LEASE, "result": {**RESULT, "rows": [{"a": 2.5, "b": 1}, {"n": None}],
                                                        "calibration": [1.0, 2.0], "uncertainty": 0.0}}),
                 id="result-rows-and-figures"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "schema_version": 65535, "note": 1,
                                                        "reproducibility": {**MANIFEST, "extra": 1,
                                                                            "input_snapshot_version": 2**64 - 1}}}),
                 op("WorkerStage", {**LEASE, "result": {**RESULT, "schema_version": 65535, "reproducibility": {
                     **MANIFEST, "input_snapshot_version": 2**64 - 1}}}), id="result-extremes"),
])
def test_canonical_forms(given, written):
    assert body("AnalyticsJob", given) == canonical("AnalyticsJob", written)


@pytest.mark.parametrize(("spec", "written"), [
    pytest.param({"graph": "g", "kind": PROGRAM, "priority": -1, "max_attempts": 0, "deadline_unix_ms": -5},
                 {"priority": -1, "max_attempts": 0, "deadline_unix_ms": -5}, id="negative-priority-and-deadline"),
    pytest.param({"graph": "g", "kind": PROGRAM, "quota_cpu_ms": None, "io_bytes": Raw(u16(7)), "unknown": [1],
                  16: {}}, {"io_bytes": 7}, id="nil-quota-and-skipped-keys"),
    pytest.param({"graph": "g", "kind": {1: {"request_msgpack": "abc"}}}, {"kind": {"ProgramOptimize": {
        "request_msgpack": b"abc"}}}, id="program-as-text"),
    pytest.param({"graph": "g", "kind": {"MineAssociate": [[["a", "b"], ["b"]], 0.2]}},
                 {"kind": {"MineAssociate": {**MINE_DEFAULTS, "transactions": [["a", "b"], ["b"]],
                                             "min_support": 0.2}}}, id="mine-two-values"),
    pytest.param({"graph": "g", "kind": {"MineAssociate": {"transactions": [], "min_support": 1, 7: 0,
                                                           "algorithm": "apriori"}}},
                 {"kind": {"MineAssociate": {**MINE_DEFAULTS, "min_support": 1.0, "algorithm": "apriori"}}},
                 id="mine-integer-support"),
])
def test_submitted_jobs(spec, written):
    assert body("AnalyticsJob", op("Submit", spec)) == spec_body({**SPEC_DEFAULTS, **written})


# --- refusals --------------------------------------------------------------------------------

STAGE = {**LEASE, "result": RESULT}


@pytest.mark.parametrize(("given", "message"), [
    pytest.param([op("Status", ["j"])["op"]], "invalid type: sequence, expected struct variant Method::AnalyticsJob",
                 id="params-sequence"),
    pytest.param({"op": {"Status": ["j"]}, "job_id": "j"}, "unknown field `job_id`, expected `op`", id="params-extra"),
    pytest.param({}, "missing field `op`", id="params-empty"),
    pytest.param({Raw(u16(0)): None}, "invalid type: integer `0`, expected field identifier", id="op-key-u16"),
    pytest.param({"op": "Status"}, "invalid type: unit variant, expected struct variant", id="status-bare"),
    pytest.param({"op": "Submit"}, "invalid type: unit variant, expected newtype variant", id="submit-bare"),
    pytest.param({"op": "Stop"}, f"unknown variant `Stop`, expected {OP_LIST}", id="unknown-name"),
    pytest.param({"op": {}}, "invalid value: map, expected map with a single key", id="op-empty-map"),
    pytest.param({"op": {"Status": ["j"], "Cancel": ["j"]}}, "invalid value: map, expected map with a single key",
                 id="op-two-entries"),
    pytest.param({"op": 1}, "invalid type: integer `1`, expected string or map", id="op-integer"),
    pytest.param({"op": {11: []}}, "invalid value: integer `11`, expected variant index 0 <= i < 11", id="index-11"),
    pytest.param({"op": {Raw(u32(1)): []}}, "invalid type: integer `1`, expected variant identifier",
                 id="index-u32"),
    pytest.param(op("Status", None), "invalid type: unit value, expected struct variant", id="payload-nil"),
    pytest.param(op("Submit", "g"), 'invalid type: string "g", expected struct SubmitJobSpec', id="submit-text"),
    pytest.param(op("WorkerRenew", ["j", "w"]),
                 "invalid length 2, expected struct variant JobOp::WorkerRenew with 4 elements", id="renew-short"),
    pytest.param(op("WorkerRenew", ["j", "w", 3, 4, 5]), "invalid length 5, expected 4 elements in sequence",
                 id="renew-long"),
    pytest.param(op("WorkerFail", LEASE), "missing field `reason_code`", id="fail-no-reason"),
    pytest.param(op("WorkerStage", LEASE), "missing field `result`", id="stage-no-result"),
    pytest.param(op("WorkerRenew", {"worker_instance": "w"}), "missing field `job_id`", id="renew-first-missing"),
    pytest.param(op("WorkerRenew", {**LEASE, "lease_epoch": -1}), "invalid value: integer `-1`, expected u64",
                 id="epoch-negative"),
    pytest.param(op("Status", {"job_id": "j", Raw(fixstr("job_id")): "k"}), "duplicate field `job_id`",
                 id="job-id-twice"),
    pytest.param(op("Status", {Raw(i8(0)): "j"}), "invalid type: integer `0`, expected field identifier",
                 id="payload-key-signed"),
    # the submitted job
    pytest.param(op("Submit", {"kind": PROGRAM}), "missing field `graph`", id="spec-no-graph"),
    pytest.param(op("Submit", {}), "missing field `graph`", id="spec-empty"),
    pytest.param(op("Submit", {"graph": "g"}), "missing field `kind`", id="spec-no-kind"),
    pytest.param(op("Submit", ["g"]), "invalid length 15, expected struct SubmitJobSpec with 16 elements",
                 id="spec-one-value"),
    pytest.param(op("Submit", []), "invalid length 0, expected struct SubmitJobSpec with 16 elements",
                 id="spec-no-value"),
    pytest.param(op("Submit", list(SPEC_DEFAULTS.values()) + [None]),
                 "invalid length 17, expected 16 elements in sequence", id="spec-seventeen-values"),
    pytest.param(op("Submit", {"graph": "g", "kind": PROGRAM, "priority": 2**31}),
                 "invalid value: integer `2147483648`, expected i32", id="priority-too-large"),
    pytest.param(op("Submit", {"graph": "g", "kind": PROGRAM, "priority": 1.0}),
                 "invalid type: floating point `1.0`, expected i32", id="priority-float"),
    pytest.param(op("Submit", {"graph": "g", "kind": PROGRAM, "max_attempts": -1}),
                 "invalid value: integer `-1`, expected u32", id="attempts-negative"),
    pytest.param(op("Submit", {"graph": "g", "kind": PROGRAM, "memory_bytes": -1}),
                 "invalid value: integer `-1`, expected u64", id="quota-negative"),
    pytest.param(op("Submit", {"graph": "g", "kind": PROGRAM, "deadline_unix_ms": 2**63}),
                 "invalid value: integer `9223372036854775808`, expected i64", id="deadline-too-large"),
    # the kind
    pytest.param(op("Submit", {"graph": "g", "kind": "ProgramOptimize"}),
                 "invalid type: unit variant, expected struct variant", id="kind-bare"),
    pytest.param(op("Submit", {"graph": "g", "kind": {"MineAssociate": []}}),
                 "invalid length 0, expected struct variant JobKind::MineAssociate with 4 elements", id="mine-empty"),
    pytest.param(op("Submit", {"graph": "g", "kind": {"MineAssociate": [[], 0.1, 0.5, "x", 1]}}),
                 "invalid length 5, expected 4 elements in sequence", id="mine-five"),
    pytest.param(op("Submit", {"graph": "g", "kind": {"Mine": {}}}),
                 "unknown variant `Mine`, expected `MineAssociate` or `ProgramOptimize`", id="kind-unknown"),
    pytest.param(op("Submit", {"graph": "g", "kind": {2: {}}}),
                 "invalid value: integer `2`, expected variant index 0 <= i < 2", id="kind-index-2"),
    pytest.param(op("Submit", {"graph": "g", "kind": {"MineAssociate": {"transactions": [], Raw(
        fixstr("transactions")): []}}}), "duplicate field `transactions`", id="transactions-twice"),
    pytest.param(op("Submit", {"graph": "g", "kind": {"ProgramOptimize": {"request_msgpack": 1}}}),
                 "invalid type: integer `1`, expected byte array", id="program-integer"),
    # the result
    pytest.param(op("WorkerStage", {**LEASE, "result": list(RESULT.values())[:9]}),
                 "invalid length 9, expected struct JobResult with 10 elements", id="result-nine"),
    pytest.param(op("WorkerStage", {**LEASE, "result": list(RESULT.values())[:3]}),
                 "invalid length 3, expected struct JobResult with 10 elements", id="result-three"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "schema_version": 65536}}),
                 "invalid value: integer `65536`, expected u16", id="version-too-large"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "schema": [{**COLUMN, "nullable": 1}]}}),
                 "invalid type: integer `1`, expected a boolean", id="nullable-integer"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "rows": [{"a": b"\x01"}]}}),
                 "invalid type: byte array, expected any valid JSON value", id="row-bytes"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "evidence_refs": None}}),
                 "invalid type: unit value, expected a sequence", id="evidence-nil"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "calibration": [1]}}),
                 "invalid length 1, expected a tuple of size 2", id="calibration-one"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "calibration": [1, 2, 3]}}),
                 "invalid length 3, expected 2 elements in sequence", id="calibration-three"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "reproducibility": list(MANIFEST.values())[:7]}}),
                 "invalid length 7, expected struct JobReproducibilityManifest with 8 elements", id="manifest-seven"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "reproducibility": {
        k: v for k, v in MANIFEST.items() if k not in ("input_dataset_ref", "policy_fingerprint")}}}),
                 "missing field `input_dataset_ref`", id="manifest-first-missing"),
    pytest.param(op("WorkerStage", {**LEASE, "result": {**RESULT, "reproducibility": {
        **MANIFEST, "input_snapshot_version": 1.5}}}),
                 "invalid type: floating point `1.5`, expected u64", id="snapshot-float"),
])
def test_refusals(given, message):
    assert error("AnalyticsJob", given) == message


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=6)
u64s = st.integers(0, 2**64 - 1)
numbers = st.floats(width=64) | st.integers(-(2**63), 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-(2**63), 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3), max_leaves=8)
kinds = st.one_of(
    st.fixed_dictionaries({"transactions": st.lists(st.lists(texts, max_size=3), max_size=3)},
                          optional={"min_support": numbers, "min_confidence": numbers, "algorithm": texts}),
    st.fixed_dictionaries({"request_msgpack": st.binary(max_size=8)}).map(lambda p: ("ProgramOptimize", p)),
).map(lambda p: {p[0]: p[1]} if isinstance(p, tuple) else {"MineAssociate": p})
opt_u64 = st.none() | u64s
specs = st.fixed_dictionaries({"graph": texts, "kind": kinds}, optional={
    "tenant": texts, "actor": texts, "purpose": texts, "priority": st.integers(-(2**31), 2**31 - 1),
    "deadline_unix_ms": st.none() | st.integers(-(2**63), 2**63 - 1), "quota_cpu_ms": opt_u64,
    "memory_bytes": opt_u64, "io_bytes": opt_u64, "output_bytes": opt_u64, "worker_pool": texts,
    "worker_region": texts, "required_capabilities": st.lists(texts, max_size=3),
    "max_attempts": st.integers(0, 2**32 - 1), "backoff_ms": u64s})
manifests = records(list(MANIFEST), texts, texts, u64s, texts, texts, texts, texts, texts)
columns = records(["name", "logical_type", "nullable"], texts, texts, st.booleans())
results = st.fixed_dictionaries({
    "schema_version": st.integers(0, 65535), "dataset_ref": texts, "content_digest": texts,
    "schema": st.lists(columns, max_size=2), "rows": st.lists(st.dictionaries(texts, json_values, max_size=3),
                                                               max_size=2),
    "reproducibility": manifests}, optional={
    "evidence_refs": st.lists(texts, max_size=2), "counterexample_refs": st.lists(texts, max_size=2),
    "uncertainty": st.none() | numbers, "calibration": st.none() | st.tuples(numbers, numbers).map(list)})
leases = {"job_id": texts, "worker_instance": texts, "lease_epoch": u64s}
operations = st.one_of(
    specs.map(lambda s: ("Submit", s)),
    st.sampled_from(["Status", "Cancel", "Resume"]).flatmap(
        lambda name: records(["job_id"], texts).map(lambda p: (name, p))),
    st.fixed_dictionaries({}, optional={"worker_instance": texts, "capabilities": st.lists(texts, max_size=3),
                                        "lease_ms": u64s}).map(lambda p: ("WorkerClaim", p)),
    st.fixed_dictionaries(leases, optional={"lease_ms": u64s}).map(lambda p: ("WorkerRenew", p)),
    st.fixed_dictionaries({**leases, "progress": numbers, "stage": texts},
                          optional={"state_ref": st.none() | texts}).map(lambda p: ("WorkerCheckpoint", p)),
    st.fixed_dictionaries({**leases, "result": results}).map(lambda p: ("WorkerStage", p)),
    st.sampled_from(["WorkerPublish", "WorkerCancel"]).flatmap(
        lambda name: records(list(leases), *leases.values()).map(lambda p: (name, p))),
    st.fixed_dictionaries({**leases, "reason_code": texts}).map(lambda p: ("WorkerFail", p)),
)


@SETTINGS
@given(operations, st.booleans())
def test_canonical_bodies_read_back(operation, by_index):
    name, payload = operation
    tag = OPS.index(name) if by_index else name
    out = body("AnalyticsJob", {"op": {tag: payload}})
    assert _canonical_request_body(as_frame(out)) == out
    written = msgpack.unpackb(out, raw=False, strict_map_key=False)["params"]["op"]
    assert list(written) == [name]
    fields = written[name]
    if name == "Submit":
        assert len(fields) == 16 and fields["max_attempts"] == payload.get("max_attempts", 1)
    elif name == "WorkerClaim":
        assert fields["lease_ms"] == payload.get("lease_ms", 60000)
    elif name == "WorkerStage":
        assert len(fields["result"]) == 10 and len(fields["result"]["reproducibility"]) == 8
