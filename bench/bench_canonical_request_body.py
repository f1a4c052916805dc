#!/usr/bin/env python3
"""Time `orvane.numeric._canonical_request_body` against a msgpack-python round trip.

For every class of frames in the corpus, and for the whole corpus, the script reports the median
time per frame of

    orvane:   _canonical_request_body(frame)                  (ValueError caught)
    msgpack:  msgpack.packb(msgpack.unpackb(frame, strict_map_key=False))   (any error caught)

and the ratio orvane / msgpack (below 1: orvane is faster). The round trip is only a yardstick:
it neither validates the envelope nor re-encodes canonically, but it reads and writes the same
bytes.

Adding frames: write a function returning a list of frames, decorate it with `@frame_class`.
Operations with parameters join the corpus through PARAMETRISED_OPERATIONS (see there).
"""

from __future__ import annotations

import argparse
import gc
import hashlib
import statistics
import struct
import sys
import time
from collections.abc import Callable
from dataclasses import dataclass

import msgpack

from orvane.numeric import _canonical_request_body

from bench_support import map_header, text

# --- MessagePack by hand ---------------------------------------------------------------------
# Frames are written byte by byte where the marker matters (bin keys, wide integer forms).

NIL = b"\xc0"


def fixstr(data: str | bytes) -> bytes:
    raw = data.encode() if isinstance(data, str) else data
    assert len(raw) <= 31
    return bytes([0xA0 | len(raw)]) + raw


def bin8(data: str | bytes) -> bytes:
    raw = data.encode() if isinstance(data, str) else data
    return b"\xc4" + struct.pack(">B", len(raw)) + raw


def u8(n: int) -> bytes:
    return b"\xcc" + struct.pack(">B", n)


def u64(n: int) -> bytes:
    return b"\xcf" + struct.pack(">Q", n)


def frame(*entries: tuple[str | bytes, bytes]) -> bytes:
    """A frame map of (key, encoded value) entries; a str key is written as str."""
    return map_header(len(entries)) + b"".join((text(k) if isinstance(k, str) else k) + v for k, v in entries)


def envelope(graph: bytes = fixstr("g"), auth_token: bytes = fixstr("t"), agent_id: bytes = NIL):
    return [("id", u64(7)), ("graph", graph), ("auth_token", auth_token), ("agent_id", agent_id)]


def request(method: bytes, *extra: tuple[str | bytes, bytes], **fields: bytes) -> bytes:
    return frame(*envelope(**fields), ("method", method), *extra)


def one_entry_map(key: bytes, value: bytes = NIL) -> bytes:
    return b"\x81" + key + value


def large_structure(elements: int) -> bytes:
    """A map of rows, each an array mixing integers, floats, texts and binary: any valid
    MessagePack, a typical bulky payload."""
    rows = []
    for i in range(elements):
        row = msgpack.packb([i, i * 1.5, f"name-{i}", {"k": i, "tags": ["a", "b"]}, bytes([i % 256]) * 8])
        rows.append((f"row-{i}", row))
    return map_header(len(rows)) + b"".join(text(k) + v for k, v in rows)


# --- the operation table ---------------------------------------------------------------------

UNIT_OPERATIONS = {
    "GetNodes": 4, "NodeCount": 89, "NodeIds": 90, "GetEdges": 96, "ClearGraph": 98, "EdgeCount": 101,
    "TopologicalSort": 111, "FindCycle": 112, "DegreeCentralityAll": 116, "BetweennessCentrality": 117,
    "ConnectedComponents": 120, "StronglyConnectedComponents": 121, "MinimumSpanningTree": 122,
    "GraphColoring": 125, "Metrics": 135, "ToMsgpack": 139, "GetLedger": 141, "ClearLedger": 142,
    "AuditVerify": 144, "Fork": 149, "ListGraphs": 163, "CatalogList": 168, "ClusterMembers": 173,
    "ListChannels": 187, "Ping": 189, "Health": 190, "Shutdown": 191, "StaleMaterializations": 314,
    "TsListSeries": 357, "BlobGc": 367, "GetRdf": 377, "DropNamedGraph": 379, "GraphSchemaList": 441,
}
"""The operations without parameters and their indexes."""

def scope_identity(tenant: str, graph: str, incarnation: str) -> dict:
    """A graph-scope identity record with its correct digest (32 integers)."""
    data = b"ov/mutation-scope-identity/v1\x00\x00"
    for part in (tenant, "graph", graph, incarnation):
        raw = part.encode()
        data += struct.pack(">I", len(raw)) + raw
    return {"tenant": tenant, "scope": {"kind": "graph", "graph": graph}, "incarnation_id": incarnation,
            "identity_digest": list(hashlib.sha256(data).digest())}


def change_envelope(index: int) -> dict:
    """A change envelope whose batch carries one nested operation and a few item records."""
    batch = {"schema_version": 1, "batch_id": f"b{index}",
             "envelope": {"maintenance": {"serving_principal": "p", "kind": "k", "subject": "s",
                                          "maintenance_key": "m"}},
             "identity": scope_identity("acme", "orders", "i-7"), "placement_epoch": 3,
             "version_expectation": {"graph": 41}, "operations": [
                 {"ordinal": 0, "surface": "graph", "domain": "graph_rows",
                  "method": {"method": "AddNode", "params": {"node_id": f"n{index}", "properties_msgpack": b"\x80"}}}],
             "outbox": [{"topic": "t", "key": "k", "payload": b"x", "headers": {"a": "b"}}], "created_at_ms": 5}
    evidence = {"evidence_id": f"e{index}", "operation": "upsert", "object_id": "o", "modality": "text",
                "locus_msgpack": b"\x80", "content_digest": "d"}
    return {"schema_version": 1, "envelope_id": f"env-{index}", "mutation": batch,
            "content_version": {"object_id": "o", "digest_algorithm": "sha256", "digest": "d",
                                "source_version": {"kind": "sequence", "value": index}},
            "evidence": [evidence], "privacy": {"policy_version": "1", "sanitizer_version": "1",
                                                "sanitized_payload_digest": "x"}}


MUTATION_CONTEXT = {"request_id": 42, "principal": "alice", "caller_principal": "svc", "attempt_nonce": "ab" * 32,
                    "tenant_id": "t1", "actor_scope": "scope", "purpose_id": "p", "policy_revision": "r1",
                    "policy_digest": "pd", "policy_decision_id": "dec", "idempotency_key": "k",
                    "expected_revision": None, "trace_id": None, "created_at_ms": 1_700_000_000_000}


def source_record(index: int) -> dict:
    """One record of a source-ingestion batch."""
    return {"stream": "orders", "record_id": f"r{index}", "mapping_reference": "map",
            "payload": {"id": index, "name": f"order {index}", "lines": [1, 2.5, None]}, "updated_at": "t1",
            "provenance": {"connector": "crm", "adapter_kind": "mcp", "server": "srv", "tool": "list",
                           "tool_schema_sha256": "ab" * 32, "source_uri": "crm://orders"}}


def pack_entry(kind: str, index: int) -> dict:
    """One entry of a connector pack's index."""
    return {"kind": kind, "uri": f"mcp://srv/{index}", "name": f"tool-{index}", "media_type": "application/json",
            "body": {"offset": 10 * index, "length": 10, "sha256": "1" * 64}, "input_schema": None,
            "output_schema": None, "references": [],
            "annotations": {"provides": [], "requires_capabilities": [], "modalities_in": [], "modalities_out": [],
                            "required_scopes": [], "read_only_hint": True, "destructive_hint": None,
                            "idempotent_hint": None, "open_world_hint": None, "contract_version": None, "cost": None,
                            "latency_declared": None, "model": None, "sdk_contract_pin": None, "tool_mode": None}}


def policy_capture(size: int) -> dict:
    """A policy capture whose three held blobs describe `size` tokens."""
    blob = {"digest": "ab" * 32, "length": 4 * size, "encoding": "u32_le", "elements": size}
    return {"capability_id": "cap-1", "sampler_version_id": "sampler@2", "trajectory_id": "traj:7",
            "trajectory_steps": 4, "completion": "terminal", "token_count": size, "policy_token_count": size,
            "token_ids": blob, "log_q": {**blob, "encoding": "f32_le"},
            "action_mask": {**blob, "length": size, "encoding": "u8_mask"}, "sampler_top_k": None,
            "auxiliary_draws": None, "reward": {"value_micros": -2500000, "verifier_id": "verifier/v1",
                                                "verifier_digest": "0" * 64, "evidence": "independent_verifier"},
            "purpose": "training/rl", "trace_fidelity": "full", "captured_at_ms": 1700000000000}


PARAMETRISED_OPERATIONS: dict[str, Callable[[int], bytes]] = {
    "AddNode": lambda size: msgpack.packb(
        {"node_id": "n" * 8, "properties_msgpack": msgpack.packb({f"k{i}": i for i in range(size)})}),
    "GetNodePropertiesBatch": lambda size: msgpack.packb({"node_ids": [f"node-{i}" for i in range(size)]}),
    "SupersedeEdge": lambda size: msgpack.packb({
        "source_id": "a", "target_id": "b", "properties_msgpack": b"\x80" * size, "prior_source": "a",
        "prior_target": "c", "prior_relationship": "r", "valid_at": 5, "tx_now": 300}),
    "GetEdgePropertiesBatch": lambda size: msgpack.packb({"edges": [[f"s{i}", f"t{i}"] for i in range(size)]}),
    "GetNodesByLabel": lambda size: msgpack.packb({"label": "Person", "after": None, "limit": 50 * size}),
    "ApplyChangeEnvelopes": lambda size: msgpack.packb({"envelopes": [change_envelope(i) for i in range(size)]}),
    "TxnAddEmbedding": lambda size: msgpack.packb({"txn_id": "t1", "node_id": "n1",
                                                   "embedding": [i / 7 for i in range(128 * size)], "graph": None}),
    "Sql": lambda size: msgpack.packb({"query": "SELECT * FROM t WHERE a = ?" * size,
                                       "params_msgpack": msgpack.packb(list(range(size)))}),
    "GraphQl": lambda size: msgpack.packb({"query": "{ nodes { id } }",
                                           "variables": {f"v{i}": [i, f"s{i}", None] for i in range(size)}}),
    "UnifiedQuery": lambda size: msgpack.packb({"plan": {"ops": [
        {"Scan": {"label": "Person"}},
        {"Filter": {"preds": [{"Eq": {"prop": f"k{i}", "value": f"v{i}"}} for i in range(size)]}},
        {"Limit": {"k": 10}}]}}),
    "Uql": lambda size: msgpack.packb({"text": "MATCH (n) RETURN n",
                                       "params": {f"p{i}": {"Num": i / 3} for i in range(size)}}),
    "CheckAccess": lambda size: msgpack.packb({"agent_id": "a" * size, "access": "write"}),
    "IssueControlLease": lambda size: msgpack.packb({"request": {
        "tenant": "acme", "lease_id": "l1", "kind": "deploy", "grant": {f"g{i}": [i, True] for i in range(size)},
        "issued_at_ms": 1, "expires_at_ms": 2, "hard_expires_at_ms": 3, "idempotency_key": "k"}}),
    "RegisterIdentity": lambda size: msgpack.packb({
        "agent_id": "agent-7", "role": {"Manager": {"subordinates": [f"a{i}" for i in range(size)]}},
        "teams": ["core"], "signature": "sig", "roles": [f"r{i}" for i in range(size)]}),
    "Identity": lambda size: msgpack.packb({
        "op": {"family": "user", "op": "create", "request": {
            "username": "ada", "kind": "human", "principal_id": "p1", "display_name": "Ada", "email": "a@x",
            "roles": [f"role-{(i * 7919) % size:06d}" for i in range(size)], "groups": ["g"],
            "password": "pw", "must_change": True}},
        "stamp": {"actor": {"principal_id": "admin", "delegated": False, "scopes": ["identity"]}}}),
    "SubmitWorkItem": lambda size: msgpack.packb({"request": {
        "schema_version": "1", "context": {
            "schema_version": "2", "request_id": "r1", "subject_id": "s", "tenant_id": "t1", "agent_id": "a",
            "scopes": ["write"], "audience": "aud", "authentication_method": "mutual_tls", "policy_version": "pv",
            "graph": "g", "placement_epoch": None, "trace_id": "tr", "issued_at_ms": 1, "expires_at_ms": 2},
        "work_item_id": "w1", "idempotency_key": "k", "command_digest": "cd", "kind": "build", "priority": 3,
        "depends_on": [f"w{i}" for i in range(size)], "input_ref": "in", "policy_digest": "pd",
        "catalog_digest": "cat", "model_digest": "md", "max_attempts": 2, "deadline_unix": 1.5,
        "metadata": {f"m{i}": i for i in range(size)}, "provenance_refs": [], "max_tenant_in_flight": 9}}),
    "AcquireCapacity": lambda size: msgpack.packb({"request": {
        "schema_version": "1", "tenant_ref": "t1", "work_item_id": "w1", "owner_digest": "o1",
        "idempotency_key": "k1", "priority": "interactive",
        "demands": [{"cell_id": f"c{i}", "resource_class": "gpu", "amount": i} for i in range(size)],
        "lease_id": "l1", "ttl_ms": 1000, "now_ms": 7, "cost_budget_micros": 10, "token_budget": 200}}),
    "ReserveDevelopmentLane": lambda size: msgpack.packb({"request": {
        "schema_version": "1", "tenant_ref": "t", "work_item_id": "w", "owner_id": "o", "attempt": 1,
        "lease_epoch": 2, "fencing_token": 3, "work_item_fence": "f", "intent": {
            "schema_version": "1", "tenant_ref": "t", "request_id": "rq", "lane_id": "l",
            "repository_id": "repo", "base_ref": "main", "base_sha": "0" * 40, "branch": "lane/1" * size,
            "host_target_kind": "inventory_alias", "host_target_alias": "h1", "host_ref": "h",
            "resource_reservation_id": "rr", "workspace_ref": "ws", "worktree_locator": "wt/" * size,
            "owner_id": "o", "session_id": "se", "fairness_group": "g", "quota_policy_name": "qp",
            "quota_policy_version": "7", "predicted_disk_bytes": 4096, "ttl_ms": 60000, "input_fingerprint": "fp"},
        "idempotency_key": "ik", "now_ms": 1000}}),
    "UpdateDevelopmentLaneQuota": lambda size: msgpack.packb({"request": {
        "schema_version": "1", "tenant_ref": "t", "policy": {
            "schema_version": "1", "policy_name": "standard" * size, "policy_version": "2024.1",
            **{scope + group: 1 << 20 for group in ("_count_limit", "_predicted_disk_bytes", "_observed_disk_bytes",
                                                    "_retained_disk_bytes")
               for scope in ("tenant", "owner", "session", "workspace", "repository", "host", "global")},
            "min_ttl_ms": 1000, "max_ttl_ms": 3_600_000, "max_observation_staleness_ms": 30_000, "drain_only": False},
        "expected_policy_revision": 7, "expected_policy_version": None, "idempotency_key": "ik", "now_ms": 1000}}),
    "WriteBack": lambda size: msgpack.packb({"op": {"op": "create", "change_set": {
        "schema_version": 1, "change_set_id": "cs", "change_set_digest": "a" * 64, "tenant_id": "t",
        "actor": "actor", "purpose": "purpose", "connector_id": "conn", "source_instance_id": "inst",
        "entity_id": "e", "field_scope": [f"f{i}" for i in range(size)], "base_source_version": "v7",
        "desired_patch": {f"f{i}": {"v": i, "s": "x"} for i in range(size)}, "source_of_truth_rule": "rule",
        "field_provenance": {f"f{i}": "src" for i in range(size)}, "required_capability": "cap",
        "policy_digest": "b" * 64, "authorization": {
            "mode": "standing_policy", "authorization_ref": "ref", "decision_digest": "1" * 64,
            "input_digest": "2" * 64, "output_digest": "3" * 64, "authorized": True},
        "idempotency_key": "idem", "expires_at_ms": 1024, "reconciliation_procedure": "proc"}}}),
    "FleetCatalog": lambda size: msgpack.packb({"op": {"op": "lookup", "request": {
        "ids": [f"tool-{i}" for i in range(min(size, 256))], "grant_digests": ["c" * 64] * min(size, 64)}}}),
    "ConnectorPack": lambda size: msgpack.packb({"op": {"op": "import", "request": {
        "context": MUTATION_CONTEXT,
        "index": {"schema_version": 1, "connector": "github", "server": pack_entry("mcp_server", 0),
                  "server_package_version": "1.2.0", "archive": {"blob_digest": "blob:1", "length": 4096,
                                                                 "sha256": "2" * 64},
                  "entries": [pack_entry("tool", i) for i in range(min(size, 1024))],
                  "producer": {"name": "packer", "version": "0.1"},
                  "catalog": {"configuration_revision": 1, "catalog_generation": 2, "snapshot_digest": "1" * 64,
                              "child_connection_generation": 3, "authorization_scope_digest": "2" * 64},
                  "pack_digest": "1" * 64}}}}),
    "SemanticIndex": lambda size: msgpack.packb({"op": {
        "op": "list_bindings", "tenant_id": "t", "binding_id": "b",
        "filter": {"source_entity_ids": [f"e{i}" for i in range(size)], "required_source_revision": None,
                   "max_results": 10}, "cursor": "c"}}),
    "AddEmbedding": lambda size: msgpack.packb({"node_id": "n1", "embedding": [i / 7 for i in range(128 * size)]}),
    "EdgeSearch": lambda size: msgpack.packb({"request": {
        "index": "i1", "purpose": "p",
        "query": {"kind": "vector", "vector": [i / 7 for i in range(min(128 * size, 8192))]},
        "k": 5, "edge_type": None, "property_equals": [{"property": "p", "value": {"a": [1, 2.5, None]}}]}}),
    "RankByProvenance": lambda size: msgpack.packb({"candidates": [
        {"id": f"c{i}", "similarity": 0.5, "source_reliability": 0.75, "freshness": 0.25} for i in range(size)],
        "weights": {"similarity": 0.5, "evidence_quality": 0.5}}),
    "SourceIngest": lambda size: msgpack.packb({"request": {
        "connector": "crm", "mode": "delta", "strict_schema": True,
        "records": [source_record(i) for i in range(min(size, 1024))], "relationships": [],
        "provider_checkpoint": {"stream": "orders", "position": {"offset": size}, "content_hash": "ab" * 32,
                                "watermark": "w1", "pending_watermark": None},
        "expected_previous_checkpoint": None, "authoritative_live_ids": None,
        "empty_authoritative_approval": None, "withdrawals": []}}),
    "KgDelegate": lambda size: msgpack.packb({"request": {
        "schema_version": "2", "context": {
            "schema_version": "2", "request_id": "req", "subject_id": "sub", "tenant_id": "t1", "agent_id": "ag",
            "scopes": [f"scope-{i}" for i in range(size)], "audience": "aud", "authentication_method": "oidc",
            "policy_version": "pv", "graph": "g", "placement_epoch": None, "trace_id": "tr", "issued_at_ms": 1,
            "expires_at_ms": 2},
        "delegation_id": "dl", "run_id": "run", "trace_id": "tr", "target": {"target": "agent", "entry": {
            "tenant_id": "t1", "agent_id": "planner", "entry_revision": 3, "definition_digest": "dd",
            "source_revision": "r7", "source_revision_digest": "rd", "actor_scope": "scope", "purpose_id": "p",
            "policy_digest": "pd"}},
        "input_ref": "in", "command_digest": "cd", "capability_digest": "cap", "catalog_digest": "cat",
        "policy_digest": "pol", "model_digest": None, "idempotency_key": "k", "kind": "plan", "actor_scope": "scope",
        "purpose": "p", "work_item_id": None, "priority": 5, "max_attempts": 3, "deadline_unix": None,
        "max_tenant_in_flight": 8}}),
    "AgentGraph": lambda size: msgpack.packb({"op": {"op": "publish", "request": {
        "context": MUTATION_CONTEXT, "graph": {
            "graph_id": "g", "version": "1", "tenant_id": "t", "actor_scope": "sc", "purpose_id": "p",
            "policy_digest": "pd", "synthesis_evidence": None, "shape": {
                "entry_node": "n0", "max_iterations": 8,
                "nodes": [{"node_id": f"n{i}", "kind": {"agent": {"agent_id": f"a{i}", "definition_digest": "d1"}},
                           "deps_contract": None, "output_contract": None} for i in range(size)],
                "edges": [{"from": f"n{i}", "to": f"n{i + 1}", "condition": None} for i in range(size - 1)]}}}}}),
    "AgentAssemble": lambda size: msgpack.packb({"request": {
        "tenant_id": "t", "candidates": {"kinds": []}, "policy": {"policy": "default"},
        "requirements": {"tasks": [f"task-{i}" for i in range(min(size, 32))],
                         "capabilities": [f"cap-{i}" for i in range(min(size, 32))],
                         "task_mappings": [], "unmapped_task_digests": [], "pins": [], "denies": [],
                         "constraints": {"max_components": 8, "context_budget_tokens": None, "cost_budget": None,
                                         "max_p95_latency_ms": None, "require_tools": True,
                                         "require_structured_output": False, "modalities_in": [],
                                         "modalities_out": []}}}}),
    "Decide": lambda size: msgpack.packb({"request": {
        "tenant_id": "t", "question": {"question_id": "q1", "kind": "route", "safety": "ordinary"},
        "candidates": {"source": "declared", "options": [
            {"option_id": f"o{i}", "classification": ["a"], "numbers": [{"key": "cost", "q32": i}],
             "texts": [{"key": "name", "text": f"option {i}"}]} for i in range(min(size, 64))]},
        "feature_schema": {"component_id": "c1", "kind": "tool", "definition_digest": "d1"}, "head": None,
        "policy": {"policy": "default"}, "params": [{"name": "p", "value": {"type": "int", "value": 5}}],
        "max_records": 10, "belief_as_of": [1, 2]}}),
    "MutationOutbox": lambda size: msgpack.packb({"op": {"op": "dead_letters",
                                                         "target": {"target": "graph", "graph": "g"},
                                                         "consumer": "c", "after": None, "limit": 10 * size}}),
    "Solve": lambda size: msgpack.packb({"request": {"model": {
        "variables": [f"x{i}" for i in range(size)],
        "constraints": [{"label": f"c{i}", "body": {"linear": {
            "terms": [{"var": i, "coefficient": 3}, {"var": 0, "coefficient": -1}],
            "relation": "less_equal", "rhs": 10}}} for i in range(size)],
        "objective": [{"label": "cost", "terms": [{"var": i, "coefficient": {"known": i}} for i in range(size)]}]},
        "config": {"node_budget": 1000, "max_certificate_leaves": 16, "bound_denominator": 1, "accepted_gap": "0"}}}),
    "Quantum": lambda size: msgpack.packb({"op": {
        "operation": "optimize_qaoa", "nodes": [f"n{i}" for i in range(size + 1)],
        "edges": [{"source": f"n{i}", "target": f"n{i + 1}", "weight": 0.5} for i in range(size)],
        "p_layers": 2, "shots": 1024, "seed": 7, "backend_id": None}}),
    "DecisionFit": lambda size: msgpack.packb({"op": {"op": "submit", "request": {
        "tenant_id": "t1", "idempotency_key": "k1", "head_kind": "weighted_features",
        "feature_schema": {"component_id": "c1", "kind": "tool", "definition_digest": "d1"},
        "policy": {"policy": "default"}, "label_regime": {"regime": "full_label", "gold_set_digest": "g"},
        "window": {"from_ms": 1, "to_ms": 1000},
        "optimiser": {"max_iterations": 200, "tolerance": {"scale": "pico", "value": 1000}, "seed": 7},
        "source": {"source": "inline", "dataset": {
            "schema_version": 1, "feature_schema_digest": "f", "feature_names": ["a", "b"], "scale": "q32",
            "items": [{"item_id": f"i{i}", "recorded_at_ms": 1024 + i, "class_key": "k",
                       "candidate_ids": ["a", "b", "c"], "features": [i, -i, 3, 4, 5, 6],
                       "label": {"label": "gold", "acceptable": ["a"], "source": "human"},
                       "audit_inclusion": None} for i in range(min(size, 4096))],
            "synthetic": False}}}}}),
    "DecisionEval": lambda size: msgpack.packb({"op": {"op": "submit", "request": {
        "tenant_id": "t1", "idempotency_key": "k1",
        "candidate": {"candidate": "draft_artifact", "sha256": "x", "length": 3},
        "policy": {"policy": "default"}, "estimators": ["ips", "snips", "doubly_robust"], "gold_set_digest": None,
        "window": {"from_ms": 1, "to_ms": 2}, "source": {"source": "logged", "question_id": f"q{size}"},
        "mode": {"mode": "replay", "spec": {
            "folds": {"train": 100 * size, "test": 20, "step": 5, "purge": 2, "embargo": 1},
            "budget": {"cap": {"scale": "pico", "value": 5000}, "rule": "proportional"},
            "env": "policy_dependent", "refit": None, "trials": {"declared": 3, "searched": 2},
            "incumbent": None, "supersedes": None}}}}}),
    "AppendStep": lambda size: msgpack.packb({"traj_id": "traj-1", "action_msgpack": b"\x90" * size,
                                              "reward": 0.25, "state_ref": "s1", "next_state_ref": None, "t": size}),
    "BestTrajectory": lambda size: msgpack.packb({"traj_ids": [f"traj-{i}" for i in range(size)], "gamma": 0.99}),
    "PolicyEvolution": lambda size: msgpack.packb({"op": {"op": "commit_capture", "request": policy_capture(size)}}),
    "PolicyEvolutionStore": lambda size: msgpack.packb({"request": {
        "record_id": "r-1", "tenant_id": "t", "recorded_by": "ops" * size, "recorded_at_ms": 5,
        "record": {"kind": "capture", "record": policy_capture(size)}}}),
    "GapUpsert": lambda size: msgpack.packb({"request": {
        "tenant": "t1", "gap_id": "g1", "source": "s", "signature": "sig", "statement": "why", "domain": "dom",
        "severity_ppm": 1000, "concept_ids": [f"c{i}" for i in range(size)],
        "evidence": [{"digest": f"d{i}", "kind": "k", "reference": "r"} for i in range(size)],
        "work": {"kind": "probe", "max_attempts": 3}, "idempotency_key": "k1"}}),
    "GapList": lambda size: msgpack.packb({"request": {"tenant": "t1", "status": "open", "source": "src",
                                                       "cursor": "c" * size, "limit": 20}}),
    "Discover": lambda size: msgpack.packb({"keywords": [f"kw{i}" for i in range(size)],
                                            "query_embedding": [i / 7 for i in range(size)], "k": 10}),
    "KnowledgeStream": lambda size: msgpack.packb({"request": {
        "schema_version": 1, "query": {"family": "sql", "query": "SELECT 1" * size, "params_msgpack": b"\x90"},
        "batch_size": 500}}),
    "Consolidate": lambda size: msgpack.packb({"episodic_ids": [f"e{i}" for i in range(size)],
                                               "semantic_props_msgpack": b"\x80"}),
    "ResolveConflict": lambda size: msgpack.packb({"node_ids": [f"n{i}" for i in range(size)],
                                                   "semantics": "grounded"}),
    "FreshnessFeed": lambda size: msgpack.packb({"after_version": size, "limit": 100, "policy_after": None}),
    "FinanceMarket": lambda size: msgpack.packb({"op": {"op": "encode_points", "records": [
        {"open_time": 60 * i, "close_time": 60 * i + 59, "open": 100 + i, "high": 105 + i, "low": 99 + i,
         "close": 101 + i, "volume": 1000 * i, "status": "final", "revision": 1, "known_at": 60 * i + 61}
        for i in range(size)]}}),
    "FinanceSignalModels": lambda size: msgpack.packb({"op": {"op": "bayes_fuse", "request": {
        "prior": 0.5, "priors": [{"name": f"s{i}", "directional_accuracy": 0.6, "standalone_sharpe": 1.0,
                                  "pbo": 0.1} for i in range(size)],
        "directions": {f"s{i}": 1 - 2 * (i % 2) for i in range(size)}, "min_sharpe": 0.0, "max_pbo": 0.5,
        "default_weight": 1.0, "default_accuracy": 0.5}}}),
    "FinanceVar": lambda size: msgpack.packb({"returns": [i / 997 - 0.5 for i in range(32 * size)],
                                              "confidence": 0.95}),
    "FinanceOptimizePortfolio": lambda size: msgpack.packb({
        "expected_returns": [0.01 * i for i in range(size)],
        "cov_matrix": [[1.0 if i == j else 0.1 for j in range(size)] for i in range(min(size, 64))],
        "risk_free_rate": 0.02, "min_weight": None, "max_weight": 0.4}),
    "FinanceMatchOrders": lambda size: msgpack.packb({"orders": [
        {"id": f"o{i}", "side": "buy" if i % 2 else "sell", "price": 100 + i / 8, "quantity": 10.0,
         "timestamp": i} for i in range(size)]}),
    "DsKMeans": lambda size: msgpack.packb({"data": [[i / 3, i / 5, i / 7] for i in range(size)], "k": 3,
                                            "max_iter": 100}),
    "AnalyticsJob": lambda size: msgpack.packb({"op": {"Submit": {
        "graph": "g", "tenant": "t", "actor": "a", "purpose": "p" * size, "priority": 0, "deadline_unix_ms": None,
        "quota_cpu_ms": None, "memory_bytes": None, "io_bytes": None, "output_bytes": None, "worker_pool": "",
        "worker_region": "", "required_capabilities": [f"c{i}" for i in range(min(size, 64))], "max_attempts": 1,
        "backoff_ms": 0, "kind": {"ProgramOptimize": {"request_msgpack": b"\x90" * size}}}}}),
    "PageRank": lambda size: msgpack.packb({"damping": 0.85, "iterations": 20 * size}),
    "MineAssociate": lambda size: msgpack.packb({"transactions": [[f"item-{i % 50}", f"item-{i % 7}", "bread"]
                                                                  for i in range(size)]}),
    "MineCluster": lambda size: msgpack.packb({"features": [[i / 3, i / 5, -i / 7] for i in range(size)],
                                               "algorithm": "dbscan", "eps": 0.5, "min_pts": 5}),
    "MineRiskPropagation": lambda size: msgpack.packb({
        "nodes": [f"n{i}" for i in range(size + 1)], "seed": [1.0] + [0.0] * size,
        "edges": [[f"n{i}", f"n{i + 1}", 0.5] for i in range(size)], "damping": 0.85}),
    "MiningPipelineTrain": lambda size: msgpack.packb({"name": "p", "spec": {
        "features": [], "split": {"test_ratio": 0.25, "shuffle": True, "seed": 42}, "label_property": "y",
        "model": {"family": "classify", "algorithm": "logistic", "params": {f"p{i}": i for i in range(size)}}}}),
    "DsFitEstimator": lambda size: msgpack.packb({"estimator": "forest", "x": [[i / 3, i / 5] for i in range(size)],
                                                  "y": [i % 2 for i in range(size)], "params": {"n_estimators": 10}}),
    "PublishEx": lambda size: msgpack.packb({
        "exchange": "orders", "routing_key": "eu.new", "payload": b"\x01" * (64 * size), "priority": 5,
        "delay_ms": None, "ttl_ms": 60000, "now_ms": 1700000000000}),
    "StreamRead": lambda size: msgpack.packb({"stream": "events", "from_offset": size, "max": 100}),
    "KvPut": lambda size: msgpack.packb({"namespace": "ns", "key": "k" * size, "value": b"v" * (16 * size)}),
    "TsAppend": lambda size: msgpack.packb({"series_id": "cpu", "n_fields": 2, "bucket_ns": 60_000_000_000,
                                            "points_msgpack": msgpack.packb([[i, i / 3] for i in range(size)])}),
    "AddTriples": lambda size: msgpack.packb({"turtle": "<urn:a> <urn:p> \"v\" .\n" * size, "ntriples": ""}),
    "ShaclValidate": lambda size: msgpack.packb({"shapes": "@prefix sh: <http://www.w3.org/ns/shacl#> .",
                                                 "data_graph": "g", "data_triples": [
        {"subject": f"urn:s{i}", "predicate": "urn:p", "object": (
            {"kind": "iri", "iri": f"urn:o{i}"} if i % 2 else
            {"kind": "literal", "lexical": str(i), "datatype": "xsd:integer", "language": None})}
        for i in range(size)]}),
    "RunDatalogReasoning": lambda size: msgpack.packb({
        "subclass_relations": [[f"C{i}", f"C{i + 1}"] for i in range(size)], "transitive_properties": ["partOf"],
        "property_chains": [[f"p{i}", "q", "r"] for i in range(size)]}),
    "OwlReasonDistributed": lambda size: msgpack.packb({"graphs": [f"g{i}" for i in range(size)],
                                                        "ontology": "o", "min_confidence": 0.5}),
    "MatchOntologyTerms": lambda size: msgpack.packb({"query": "pers" * size}),
    "ServedModality": lambda size: msgpack.packb({"op": {
        "operation": "native_query", "predicate": {"predicate": "audio_window", "start_ms": 0, "end_ms": 1000 * size,
                                                   "minimum_rms": 0.1},
        "after_occurrence_id": None, "limit": 100, "include_cold": False}}),
    "Asr": lambda size: msgpack.packb({"op": {"TranscribeFile": {
        "model_path": "/models/base.bin", "model_sha256": "0" * 64, "audio_wav": list(range(256)) * size,
        "language": "en", "translate": False, "word_timing": True, "window_ms": 30000}}}),
    "Viz": lambda size: msgpack.packb({"op": {"Render": {
        "spec_json": {"mark": "point", "encoding": {"x": {"field": "a"}, "y": {"field": "b"}}},
        "dataset": {"InlineColumns": {"columns": {"a": {"F64": [i / 3 for i in range(size)]},
                                                  "b": {"Utf8": [f"v{i}" for i in range(size)]}}}},
        "width_px": 640, "height_px": 480, "format": "svg", "max_primitives": 100000, "max_bytes": 1 << 20,
        "dataset_ref": "inline"}}}),
    "AddSceneObject": lambda size: msgpack.packb({"pose_msgpack": b"\x93" * (3 * size), "parent": "root"}),
    "PlacementRoute": lambda size: msgpack.packb({"request": {"schema_version": "1", "tenant_ref": "t" * size,
                                                              "partition_ref": "p", "client_epoch": 7}}),
    "RaftChangeMembership": lambda size: msgpack.packb({"group": 1, "voters": list(range(3 * size))}),
    "RebalancePlan": lambda size: msgpack.packb({"tolerance": 0.1, "max_moves": 10 * size}),
    "AuditAppend": lambda size: msgpack.packb({"op": "AddNode", "surface": "graph", "params_sha256": "0" * 64,
                                               "status": "ok", "request_id": "r" * size, "audit_class": "write"}),
    "Backup": lambda size: msgpack.packb({"destination": "/var/backups/" + "b" * size, "label": "nightly"}),
    "Maintain": lambda size: msgpack.packb({"ids": [f"m{i}" for i in range(size)], "now_ms": 1700000000000,
                                            "half_life_ms": 86400000, "evict_threshold": 0.05, "delete": False}),
    "AgentComponent": lambda size: msgpack.packb({"op": {"op": "current", "tenant_id": "t" * size,
                                                         "component_id": "component-1"}}),
    "QueryForeignColumns": lambda size: msgpack.packb({"name": "src", "columns": [f"c{i}" for i in range(size)],
                                                       "predicates": [[f"c{i}", {"Le": None}, {"v": i / 4}]
                                                                      for i in range(size)]}),
    "TelemetryDerive": lambda size: msgpack.packb({"from_ms": 0, "to_ms": 1000, "streams": [
        f"s{i}" for i in range(size)], "policy_msgpack": msgpack.packb({"window": size})}),
}
"""Operations with parameters whose frames canonicalise: name -> function(size) returning the
encoded `params` value, `size` 1 for a small request and larger for a bulky one. Frames of these
operations form the classes `params-small` and `params-large`.
"""


# --- the corpus ------------------------------------------------------------------------------

@dataclass
class FrameClass:
    name: str
    description: str
    accepted: bool  # every frame of the class canonicalises (else every frame is refused)
    frames: list[bytes]


@dataclass
class Builder:
    name: str
    description: str
    accepted: bool
    build: Callable[[int], list[bytes]]


BUILDERS: list[Builder] = []


def frame_class(name: str, description: str, *, accepted: bool):
    """Register a corpus builder: a function of the scale returning a list of frames."""

    def register(build: Callable[[int], list[bytes]]):
        BUILDERS.append(Builder(name, description, accepted, build))
        return build

    return register


@frame_class("unit-small", "operations without parameters, every tag form", accepted=True)
def _unit_small(scale: int) -> list[bytes]:
    frames = []
    for name, index in UNIT_OPERATIONS.items():
        frames.append(request(fixstr(name)))
        frames.append(request(fixstr(name), ("params", NIL)))
        frames.append(frame(("params", NIL), *envelope(), ("method", one_entry_map(bin8(name)))))
        frames.append(request(one_entry_map(u64(index), b"\x80")))
        if index < 256:
            frames.append(request(one_entry_map(u8(index))))
    return frames


@frame_class("unit-large-envelope", "operations without parameters, 64 KiB x scale texts", accepted=True)
def _unit_large_envelope(scale: int) -> list[bytes]:
    size = 64 * 1024 * scale
    return [
        request(fixstr("Ping"), graph=text("g" * size), auth_token=text("t" * size)),
        request(fixstr("Health"), auth_token=text("é" * (size // 2)), agent_id=text("a" * size)),
        request(fixstr("NodeCount"), graph=b"\xc6" + struct.pack(">I", size) + b"b" * size),
    ]


@frame_class("params-small", "operations with parameters, small params", accepted=True)
def _params_small(scale: int) -> list[bytes]:
    return [request(fixstr(name), ("params", make(1))) for name, make in PARAMETRISED_OPERATIONS.items()]


@frame_class("params-large", "operations with parameters, bulky params", accepted=True)
def _params_large(scale: int) -> list[bytes]:
    return [
        request(fixstr(name), ("params", make(1000 * scale))) for name, make in PARAMETRISED_OPERATIONS.items()
    ]


@frame_class("unknown-key-large", "a bulky value under an unknown key, refused after decoding", accepted=False)
def _unknown_key_large(scale: int) -> list[bytes]:
    bulk = large_structure(2000 * scale)
    return [
        request(fixstr("Ping"), ("trace", bulk)),
        frame(("x", bulk), *envelope(), ("method", fixstr("Health"))),
    ]


@frame_class("params-refused-large", "bulky params given to an operation without parameters", accepted=False)
def _params_refused_large(scale: int) -> list[bytes]:
    bulk = large_structure(2000 * scale)
    return [
        request(fixstr("Ping"), ("params", bulk)),
        frame(("params", bulk), *envelope(), ("method", fixstr("Fork"))),
    ]


@frame_class("deep-nesting", "1022 and 1023 nested arrays (limit and one past it)", accepted=False)
def _deep_nesting(scale: int) -> list[bytes]:
    return [request(fixstr("Ping"), ("x", b"\x91" * depth + b"\x00")) for depth in (1022, 1023)]


@frame_class("truncated", "valid frames cut short at every tenth of their length", accepted=False)
def _truncated(scale: int) -> list[bytes]:
    sources = [request(fixstr("Ping")), request(fixstr("StronglyConnectedComponents"), ("params", NIL))]
    return [source[: len(source) * k // 10] for source in sources for k in range(10)]


@frame_class("wrong-marker", "envelope and tag values of the wrong kind", accepted=False)
def _wrong_marker(scale: int) -> list[bytes]:
    ping = fixstr("Ping")
    return [
        frame(("id", fixstr("7")), *envelope()[1:], ("method", ping)),
        frame(("id", b"\x90"), *envelope()[1:], ("method", ping)),
        request(ping, graph=b"\x05"),
        request(ping, auth_token=bin8(b"\xff")),
        request(bin8("Ping")),
        request(one_entry_map(b"\xcd\x00\xbd")),
        request(one_entry_map(fixstr("Ping"), b"\x01")),
        b"\x90",
        b"\xc1",
    ]


@frame_class("unknown-operation", "unknown operation names (the message lists all 466)", accepted=False)
def _unknown_operation(scale: int) -> list[bytes]:
    return [request(fixstr("ping")), request(one_entry_map(bin8(b"\xffA"))), request(one_entry_map(u64(466)))]


def build_corpus(scale: int, selected: set[str] | None) -> list[FrameClass]:
    classes = []
    for builder in BUILDERS:
        if selected and builder.name not in selected:
            continue
        frames = builder.build(scale)
        if frames:
            classes.append(FrameClass(builder.name, builder.description, builder.accepted, frames))
    return classes


# --- measuring -------------------------------------------------------------------------------

def run_orvane(frames: list[bytes]) -> None:
    for f in frames:
        try:
            _canonical_request_body(f)
        except ValueError:
            pass


def run_msgpack(frames: list[bytes]) -> None:
    for f in frames:
        try:
            msgpack.packb(msgpack.unpackb(f, strict_map_key=False))
        except Exception:
            pass


def check_class(frame_class_: FrameClass) -> list[str]:
    """The frames whose outcome differs from the class's expectation."""
    problems = []
    for number, f in enumerate(frame_class_.frames):
        try:
            _canonical_request_body(f)
            outcome = "accepted"
        except ValueError as error:
            outcome = f"refused: {str(error)[:100]}"
        if (outcome == "accepted") != frame_class_.accepted:
            problems.append(f"{frame_class_.name}[{number}]: {outcome}")
    return problems


def median_ns_per_frame(
    run: Callable[[list[bytes]], None], frames: list[bytes], repeats: int, min_time_ns: int
) -> float:
    """Median over `repeats` of the time per frame of passes over `frames`; each repeat runs as
    many passes as it takes to last at least `min_time_ns`."""
    passes = 1
    while True:
        start = time.perf_counter_ns()
        for _ in range(passes):
            run(frames)
        elapsed = time.perf_counter_ns() - start
        if elapsed >= min_time_ns:
            break
        passes *= 2 if elapsed * 2 >= min_time_ns else max(2, min_time_ns // max(elapsed, 1))
    samples = [elapsed]
    for _ in range(repeats - 1):
        start = time.perf_counter_ns()
        for _ in range(passes):
            run(frames)
        samples.append(time.perf_counter_ns() - start)
    return statistics.median(samples) / (passes * len(frames))


def format_ns(ns: float) -> str:
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.0f} ns"


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=7, help="timed repeats per measurement (median reported)")
    parser.add_argument("--min-time", type=float, default=0.05, help="least seconds per repeat")
    parser.add_argument("--scale", type=int, default=1, help="size factor of the bulky frames")
    parser.add_argument("--class", dest="classes", action="append", help="time only this class (repeatable)")
    parser.add_argument("--list", action="store_true", help="list the frame classes and exit")
    parser.add_argument("--no-check", action="store_true", help="skip checking each class's expected outcome")
    args = parser.parse_args(argv)

    if args.list:
        for builder in BUILDERS:
            print(f"{builder.name:22} {'accepted' if builder.accepted else 'refused':9} {builder.description}")
        return 0

    corpus = build_corpus(args.scale, set(args.classes) if args.classes else None)
    if not corpus:
        print("no frames selected", file=sys.stderr)
        return 2
    if not args.no_check:
        problems = [p for c in corpus for p in check_class(c)]
        if problems:
            print("frames whose outcome is not the expected one:", file=sys.stderr)
            for problem in problems:
                print("  " + problem, file=sys.stderr)
            return 1

    min_time_ns = int(args.min_time * 1e9)
    rows = []
    gc_was_enabled = gc.isenabled()
    gc.disable()
    try:
        for c in corpus:
            ours = median_ns_per_frame(run_orvane, c.frames, args.repeats, min_time_ns)
            theirs = median_ns_per_frame(run_msgpack, c.frames, args.repeats, min_time_ns)
            size = sum(map(len, c.frames)) / len(c.frames)
            rows.append((c.name, len(c.frames), size, ours, theirs))
        everything = [f for c in corpus for f in c.frames]
        ours = median_ns_per_frame(run_orvane, everything, args.repeats, min_time_ns)
        theirs = median_ns_per_frame(run_msgpack, everything, args.repeats, min_time_ns)
        rows.append(("overall", len(everything), sum(map(len, everything)) / len(everything), ours, theirs))
    finally:
        if gc_was_enabled:
            gc.enable()

    print(f"median of {args.repeats} repeats, at least {args.min_time:g} s each; time per frame")
    header = f"{'class':22} {'frames':>6} {'avg bytes':>10} {'orvane':>11} {'msgpack':>11} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    for name, count, size, ours, theirs in rows:
        print(
            f"{name:22} {count:6d} {size:10.0f} {format_ns(ours):>11} {format_ns(theirs):>11}"
            f" {ours / theirs:6.2f}"
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
