"""Hand-written MessagePack request frames for the tests of `_canonical_request_body`.

Frames are spelled byte by byte so that the marker of every key and value is the
one a test intends: msgpack-python always picks the shortest form and cannot
write, for instance, a small integer as uint 64 or a key as bin.
"""

from __future__ import annotations

import math
import struct
import threading

import msgpack

from orvane.numeric import _canonical_request_body

PREFIX = "request frame does not decode as a typed Request: "

NIL = b"\xc0"
FALSE = b"\xc2"
TRUE = b"\xc3"
RESERVED = b"\xc1"


# --- scalars ---------------------------------------------------------------------------------

def fixint(n: int) -> bytes:
    assert 0 <= n <= 0x7F
    return bytes([n])


def negfixint(n: int) -> bytes:
    assert -32 <= n <= -1
    return struct.pack(">b", n)


def u8(n: int) -> bytes:
    return b"\xcc" + struct.pack(">B", n)


def u16(n: int) -> bytes:
    return b"\xcd" + struct.pack(">H", n)


def u32(n: int) -> bytes:
    return b"\xce" + struct.pack(">I", n)


def u64(n: int) -> bytes:
    return b"\xcf" + struct.pack(">Q", n)


def i8(n: int) -> bytes:
    return b"\xd0" + struct.pack(">b", n)


def i16(n: int) -> bytes:
    return b"\xd1" + struct.pack(">h", n)


def i32(n: int) -> bytes:
    return b"\xd2" + struct.pack(">i", n)


def i64(n: int) -> bytes:
    return b"\xd3" + struct.pack(">q", n)


def f32(x: float) -> bytes:
    return b"\xca" + struct.pack(">f", x)


def f64(x: float) -> bytes:
    return b"\xcb" + struct.pack(">d", x)


# --- strings and binary ----------------------------------------------------------------------

def _raw(data: str | bytes) -> bytes:
    return data.encode() if isinstance(data, str) else data


def fixstr(data: str | bytes) -> bytes:
    raw = _raw(data)
    assert len(raw) <= 31
    return bytes([0xA0 | len(raw)]) + raw


def str8(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xd9" + struct.pack(">B", len(raw)) + raw


def str16(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xda" + struct.pack(">H", len(raw)) + raw


def str32(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xdb" + struct.pack(">I", len(raw)) + raw


def text(data: str | bytes) -> bytes:
    """The shortest str form."""
    raw = _raw(data)
    if len(raw) <= 31:
        return fixstr(raw)
    if len(raw) <= 0xFF:
        return str8(raw)
    if len(raw) <= 0xFFFF:
        return str16(raw)
    return str32(raw)


def bin8(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xc4" + struct.pack(">B", len(raw)) + raw


def bin16(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xc5" + struct.pack(">H", len(raw)) + raw


def bin32(data: str | bytes) -> bytes:
    raw = _raw(data)
    return b"\xc6" + struct.pack(">I", len(raw)) + raw


# --- containers and extensions ---------------------------------------------------------------

def fixmap(n: int) -> bytes:
    assert 0 <= n <= 15
    return bytes([0x80 | n])


def map16(n: int) -> bytes:
    return b"\xde" + struct.pack(">H", n)


def map32(n: int) -> bytes:
    return b"\xdf" + struct.pack(">I", n)


def map_header(n: int) -> bytes:
    return fixmap(n) if n <= 15 else map16(n) if n <= 0xFFFF else map32(n)


def fixarray(n: int) -> bytes:
    assert 0 <= n <= 15
    return bytes([0x90 | n])


def array16(n: int) -> bytes:
    return b"\xdc" + struct.pack(">H", n)


def array32(n: int) -> bytes:
    return b"\xdd" + struct.pack(">I", n)


def fixext1(kind: int, data: bytes = b"\x00") -> bytes:
    assert len(data) == 1
    return b"\xd4" + struct.pack(">b", kind) + data


def ext8(kind: int, data: bytes) -> bytes:
    return b"\xc7" + struct.pack(">Bb", len(data), kind) + data


def mapping(*pairs: tuple[bytes, bytes], header=map_header) -> bytes:
    """A map of already encoded keys and values, headed by `header(len(pairs))`."""
    return header(len(pairs)) + b"".join(k + v for k, v in pairs)


def array(*items: bytes, header=None) -> bytes:
    header = header or (lambda n: fixarray(n) if n <= 15 else array16(n))
    return header(len(items)) + b"".join(items)


# --- request frames --------------------------------------------------------------------------

Entry = tuple[str | bytes, bytes]
"""A frame entry: a key (a str is written as the shortest str, bytes stand as encoded) and an
encoded value."""


def _key(key: str | bytes) -> bytes:
    return text(key) if isinstance(key, str) else key


def frame(*entries: Entry, header=map_header) -> bytes:
    """A request frame map holding `entries` in the order given."""
    return header(len(entries)) + b"".join(_key(k) + v for k, v in entries)


ID: Entry = ("id", fixint(1))
GRAPH: Entry = ("graph", fixstr("g"))
AUTH_TOKEN: Entry = ("auth_token", fixstr("t"))
AGENT_ID: Entry = ("agent_id", NIL)
ENVELOPE: tuple[Entry, ...] = (ID, GRAPH, AUTH_TOKEN, AGENT_ID)


def envelope(**values: bytes) -> list[Entry]:
    """The four envelope entries in field order, with some values replaced."""
    unknown = set(values) - {"id", "graph", "auth_token", "agent_id"}
    assert not unknown, unknown
    return [(name, values.get(name, value)) for name, value in ENVELOPE]


def request(method: bytes = fixstr("Ping"), *extra: Entry, **values: bytes) -> bytes:
    """The envelope (values overridable by keyword), `method`, then `extra` entries."""
    return frame(*envelope(**values), ("method", method), *extra)


def canonical_body(name: str) -> bytes:
    """The canonical body of an operation without parameters: {"method": name}."""
    return b"\x81\xa6method" + fixstr(name)


# --- every encoding of a value -------------------------------------------------------------

def integer_forms(n: int) -> list[bytes]:
    """Every MessagePack encoding of the non-negative integer `n`."""
    forms = [u64(n)]
    if n < 2**7:
        forms += [fixint(n), i8(n)]
    if n < 2**8:
        forms.append(u8(n))
    if n < 2**15:
        forms.append(i16(n))
    if n < 2**16:
        forms.append(u16(n))
    if n < 2**31:
        forms.append(i32(n))
    if n < 2**32:
        forms.append(u32(n))
    if n < 2**63:
        forms.append(i64(n))
    return forms



def text_forms(raw: bytes, *, with_bin: bool = True) -> list[bytes]:
    """Every str (and, optionally, bin) encoding of `raw`."""
    forms = [str16(raw), str32(raw)]
    if len(raw) <= 31:
        forms.append(fixstr(raw))
    if len(raw) <= 0xFF:
        forms.append(str8(raw))
    if with_bin:
        forms += [bin16(raw), bin32(raw)]
        if len(raw) <= 0xFF:
            forms.append(bin8(raw))
    return forms



# --- operations with params ------------------------------------------------------------------

def params_frame(name: str | bytes, params: bytes, *, by_index: bool = False) -> bytes:
    """A frame of operation `name` (its name, or the method value as encoded) with `params`;
    `by_index` names the operation by its index in a one-entry map instead."""
    if by_index:
        method = mapping((u64(METHOD_INDEX[name]), NIL))
    else:
        method = text(name) if isinstance(name, str) else name
    return request(method, ("params", params))


def params_body(name: str | bytes, params: bytes) -> bytes:
    """The canonical body `_canonical_request_body` writes for operation `name` with `params`."""
    return _canonical_request_body(params_frame(name, params))


def check_documented_body(name: str, params: bytes, expected: str) -> None:
    """The canonical body of operation `name` with `params` is `expected` (hex, bytes spaced), the
    method named by its index in the operation table as well as by its name."""
    out = params_body(name, params)
    assert out.hex(" ") == expected
    assert _canonical_request_body(params_frame(name, params, by_index=True)) == out


def params_error(name: str | bytes, params: bytes) -> str:
    """The decode error text for operation `name` with `params`."""
    return decode_error(params_frame(name, params))


def params_map(*entries: tuple[str | bytes, bytes]) -> bytes:
    """A map; a str key is written as the shortest str, bytes keys stand as encoded."""
    return mapping(*((text(k) if isinstance(k, str) else k, v) for k, v in entries))


def method_body(name: str, params: bytes) -> bytes:
    """{"method": name, "params": params} with `params` already encoded."""
    return fixmap(2) + fixstr("method") + text(name) + fixstr("params") + params


def canonical_params(name: str, *fields: tuple[str, bytes]) -> bytes:
    """{"method": name, "params": {field: canonical value, ...}} in the order given."""
    return method_body(name, mapping(*((text(key), value) for key, value in fields)))


def method_expecting(name: str) -> str:
    """The expected part of a refused params value: "struct variant Method::{name}"."""
    return f"struct variant Method::{name}"


def field_list(names: tuple[str, ...]) -> str:
    """The list of the unknown-field error: `a`; `a` or `b`; one of `a`, `b`, `c`."""
    quoted = [f"`{name}`" for name in names]
    if len(quoted) == 1:
        return quoted[0]
    if len(quoted) == 2:
        return " or ".join(quoted)
    return "one of " + ", ".join(quoted)


def as_frame(canonical_body: bytes) -> bytes:
    """A canonical method body {"method", "params"} sent again as a request frame: the envelope,
    then the body's two entries."""
    assert canonical_body[0] == 0x82
    return map_header(len(ENVELOPE) + 2) + b"".join(text(k) + v for k, v in ENVELOPE) + canonical_body[1:]


# The same with params given as a test value, spelled by `enc` (dict order kept).

def value_frame(name: str, params, *, by_index: bool = False) -> bytes:
    return params_frame(name, enc(params), by_index=by_index)


def value_body(name: str, params, **kw) -> bytes:
    return _canonical_request_body(value_frame(name, params, **kw))


def value_error(name: str, params) -> str:
    return params_error(name, enc(params))


def value_canonical(name: str, params) -> bytes:
    """{"method": name, "params": params}, with `params` spelled by `enc`."""
    return method_body(name, enc(params))


def op_method(name: str):
    """For operation `name` whose params are {"op": op}: the functions giving, from the test value
    `op`, the canonical body of its frame, the body as written back, and the refusal text."""
    def body(op) -> bytes:
        return value_body(name, {"op": op})

    def written(op) -> bytes:
        return value_canonical(name, {"op": op})

    def error(op) -> str:
        return value_error(name, {"op": op})

    return body, written, error


DIGEST_HEX = "0123456789abcdef" * 4
"""A digest as 64 lowercase hexadecimal characters."""

REQUEST_CONTEXT = {
    "request_id": 42, "principal": "alice", "caller_principal": "svc", "attempt_nonce": DIGEST_HEX,
    "tenant_id": "t1", "actor_scope": "scope", "purpose_id": "p", "policy_revision": "r1",
    "policy_digest": "pd", "policy_decision_id": "dec", "idempotency_key": "k", "expected_revision": 7,
    "trace_id": "tr", "created_at_ms": 1_700_000_000_000,
}
"""A request context of the catalog and decision operations with every optional field given."""


def decode_error(frame_bytes: bytes) -> str:
    """The decode error text `_canonical_request_body` reports for `frame_bytes`."""
    try:
        result = _canonical_request_body(frame_bytes)
    except ValueError as error:
        assert len(error.args) == 1, error.args
        message = error.args[0]
        assert isinstance(message, str)
        assert message.startswith(PREFIX), message
        return message[len(PREFIX):]
    raise AssertionError(f"frame was accepted: {result!r}")


# --- the operation table ---------------------------------------------------------------------

METHOD_NAMES: tuple[str, ...] = (
    # 0-9
    "AddNode", "CreateNodeIfAbsent", "RemoveNode", "HasNode", "GetNodes", "GetNodesByLabel",
    "GetNodeProperties", "CompareAndSetNodeFields", "ClaimNext", "DeclareExchange",
    # 10-19
    "DeleteExchange", "BindQueue", "UnbindQueue", "Publish", "DeclareQueue", "PublishEx",
    "BrokerConsume", "BrokerAck", "BrokerReject", "ClaimWorkItem",
    # 20-29
    "AcquireCapacity", "RenewCapacity", "ReleaseCapacity", "ReclaimExpiredCapacity",
    "ReconcileCapacity", "CapacityStatus", "UpdateCapacityCell", "ThrottleCapacityCell",
    "SubmitWorkItem", "AgentLibrary",
    # 30-39
    "AgentGraph", "AgentComponent", "AgentTemplate", "SemanticIndex", "KgDelegate",
    "SubmitWorkItems", "MintWorkItemClaimCapability", "VerifyWorkItemClaimCapability",
    "RenewWorkItemLease", "CommitWorkItemResult",
    # 40-49
    "CancelWorkItem", "DeferWorkItem", "CasWorkItemMetadata", "ReserveWorkItemResources",
    "ReleaseWorkItemResources", "ReclaimWorkItemResources", "QueryWorkItemReservation",
    "ResourceReservationStatus", "UpdateResourceHost", "ReserveDevelopmentLane",
    # 50-59
    "RenewDevelopmentLane", "ObserveDevelopmentLane", "FinishDevelopmentLane",
    "CleanupDevelopmentLane", "QueryDevelopmentLane", "DevelopmentLaneStatus",
    "UpdateDevelopmentLaneQuota", "SweepExpired", "StreamDeclare", "StreamPublish",
    # 60-69
    "StreamRead", "StreamTrim", "StreamCommitOffset", "StreamCommittedOffset", "PublishConfirmed",
    "PublishIdempotent", "BrokerAckTag", "BrokerNackTag", "BrokerRenewTag", "CreateSummaryNode",
    # 70-79
    "Consolidate", "Reinforce", "DecayNode", "DecayMemories", "EvictBelow", "Maintain",
    "SummaryChildren", "SummariesAtLevel", "AddSceneObject", "SetPose",
    # 80-89
    "Reparent", "WorldTransform", "SceneChildren", "StartTrajectory", "AppendStep",
    "DiscountedReturn", "BestTrajectory", "GetNodePropertiesBatch", "HasNodesBatch", "NodeCount",
    # 90-99
    "NodeIds", "AddEdge", "RemoveEdge", "InvalidateEdge", "SupersedeEdge", "HasEdge", "GetEdges",
    "GetEdgesPage", "ClearGraph", "GetEdgeProperties",
    # 100-109
    "GetEdgePropertiesBatch", "EdgeCount", "InDegree", "OutDegree", "GetPredecessors",
    "GetSuccessors", "GetNeighbors", "GetNeighborsBatch", "UnionGetNodeProperties",
    "UnionGetNodesByLabel",
    # 110-119
    "UnionGetNeighbors", "TopologicalSort", "FindCycle", "GetShortestPath", "GetBlastRadius",
    "DegreeCentrality", "DegreeCentralityAll", "BetweennessCentrality", "PageRank",
    "PersonalizedPageRank",
    # 120-129
    "ConnectedComponents", "StronglyConnectedComponents", "MinimumSpanningTree",
    "CommunityDetection", "CommunityDetectEphemeral", "GraphColoring", "ComputeSimilarityEdges",
    "ResolveCandidates", "ClusterHierarchyRefresh", "ClusterHierarchyClusters",
    # 130-139
    "ClusterHierarchyExpand", "PruneByLifecycle", "GetContextView", "BatchUpdate",
    "MultiGraphBatchUpdate", "Metrics", "EvictLRU", "DecaySweep", "TouchNodes", "ToMsgpack",
    # 140-149
    "FromMsgpack", "GetLedger", "ClearLedger", "ApplyLedger", "AuditVerify", "AuditAppend",
    "AuditReadEvent", "AuditProveInclusion", "GetSubgraph", "Fork",
    # 150-159
    "DiffAgainst", "CompactNodesByType", "RunDatalogReasoning", "ApplyChangeEnvelope",
    "ApplyChangeEnvelopes", "ApplyChangeEnvelopeDraft", "ApplyChangeEnvelopeDrafts",
    "GetChangeEnvelope", "GetContentVersion", "GetChangeCursor",
    # 160-169
    "ServedModality", "CreateGraph", "DeleteGraph", "ListGraphs", "Reshard", "CatalogAssign",
    "CatalogReassign", "CatalogRemove", "CatalogList", "RebalancePlan",
    # 170-179
    "RebalanceExecute", "RaftAddLearner", "RaftChangeMembership", "ClusterMembers",
    "RegisterServer", "ListRegisteredServers", "FleetCatalog", "PlacementRoute", "PlacementAdmin",
    "Backup",
    # 180-189
    "Restore", "CreateChannel", "JoinChannel", "LeaveChannel", "CloseChannel", "SendMessage",
    "GetChannelMessages", "ListChannels", "GetChannelMembers", "Ping",
    # 190-199
    "Health", "Shutdown", "CancelRequest", "ResourceStatsPage", "Reconcile", "ApplyMutation",
    "Vf2SubgraphMatch", "ParseFile", "ParseFiles", "IndexRepository",
    # 200-209
    "ObserveScreen", "AddEmbedding", "SemanticSearch", "Discover", "MatchOntologyTerms",
    "BatchL2Normalize", "FinanceOptimizePortfolio", "FinanceRiskParity", "FinanceBlackLitterman",
    "FinanceEfficientFrontier",
    # 210-219
    "DsLinearRegression", "DsKMeans", "DsPca", "DsComputeStats", "DsTrainTestSplit",
    "DsFitEstimator", "DsPredictEstimator", "DsSoftmax", "DsLogSoftmax", "DsCrossEntropy",
    # 220-229
    "DsDpoLoss", "DsGrpoSurrogate", "DsKlDivergence", "DsAdamStep", "DsSgdStep", "FinanceVar",
    "FinanceCvar", "FinanceMaxDrawdown", "FinanceDrawdownSeries", "FinanceDownsideDeviation",
    # 230-239
    "FinanceRiskMetrics", "FinanceMonteCarloVar", "FinanceStressTest", "FinanceDetectRegimes",
    "FinanceSignalDecay", "FinanceCombineAlphas", "FinanceCrossSectionalRank", "FinanceMomentum",
    "FinanceMeanReversion", "FinanceInformationCoefficient",
    # 240-249
    "FinanceTwap", "FinanceVwap", "FinanceMarketImpact", "FinancePairsTrading",
    "FinanceMatchOrders", "FinanceAvellanedaStoikov", "FinanceGltQuotes", "FinanceLogitQuotes",
    "FinanceGlostenMilgromSpread", "FinanceExpectedPnlRate",
    # 250-259
    "FinanceBreakevenAlpha", "FinanceOfiSeries", "FinanceMicropriceSeries", "FinanceVpinPm",
    "FinanceHawkesMle", "FinanceHardimanBouchaud", "FinanceKyleLambda", "FinanceSurveillanceRisk",
    "FinanceKellyFraction", "FinanceBayesianKelly",
    # 260-269
    "FinancePosteriorCredibleInterval", "FinancePurgedCpcv", "FinanceDeflatedSharpe",
    "FinanceProbabilityBacktestOverfit", "FinanceDieboldMariano", "FinanceForensicReport",
    "FinanceKalmanFilter1d", "FinanceKalmanBeta", "FinanceKalmanVolatility", "FinanceAdfTest",
    # 270-279
    "FinanceOuCalibrate", "FinanceOuOptimalThresholds", "FinanceMarkovTransitionMatrix",
    "FinanceOrderBookImbalance", "FinanceQueueImbalance", "FinanceRealizedVolTick",
    "FinanceSpreadReversion", "FinanceInformationRatio", "FinanceEffectiveIndependentN",
    "FinanceAlphaCombinationEngine",
    # 280-289
    "FinanceBrierScore", "FinanceConvergenceGate", "FinanceEmpiricalKelly", "FinanceSabrImpliedVol",
    "FinanceSabrSmile", "FinanceSabrCalibrate", "RegisterIdentity", "GetIdentity", "CheckAccess",
    "RbacAdmin",
    # 290-299
    "RbacElevation", "GovernedChange", "Identity", "ApplyMultisigMutation", "AnalyticsJob",
    "Statechart", "Quantum", "Asr", "Viz", "Sql",
    # 300-309
    "CypherQuery", "GraphQl", "KnowledgeStream", "UnifiedQuery", "Uql", "ExplainPlan",
    "ExplainProvenance", "ExplainProvenanceByIds", "ExplainPolicy", "ExplainBelief",
    # 310-319
    "GnostalStatus", "WhatChanged", "RecomputeMaterialization", "MaterializationStatus",
    "StaleMaterializations", "ResolveConflict", "ExplainEvidence", "CausalEstimate",
    "CausalCounterfactual", "RankByProvenance",
    # 320-329
    "NlQuery", "RegisterForeignSource", "QueryForeignColumns", "RegisterUdf", "RunUdf",
    "DistributedCompute", "CreateMatView", "GetMatView", "RefreshMatView", "PlanMatViewDefine",
    # 330-339
    "PlanMatViewGet", "PlanMatViewRefresh", "PlanMatViewDrop", "BeginTxn", "TxnAddNode",
    "TxnRemoveNode", "TxnAddEdge", "TxnRemoveEdge", "TxnCas", "TxnAddEmbedding",
    # 340-349
    "TxnBlobRef", "TxnAddMeasurement", "TxnAxiom", "TxnConstruct", "TxnPlanWriteback",
    "TxnMaterializeBelief", "TxnUnifiedQuery", "TxnUql", "Commit", "Rollback",
    # 350-359
    "TsAppend", "TsRange", "TsAsofJoin", "TsWindow", "TsGapFill", "TsEvict", "TsDeleteSeries",
    "TsListSeries", "TsDefineSeries", "BlobBegin",
    # 360-369
    "BlobChunkPut", "BlobCommit", "BlobFetchBegin", "BlobChunkGet", "BlobFetchEnd", "BlobRef",
    "BlobUnref", "BlobGc", "KvGet", "KvPut",
    # 370-379
    "KvDelete", "KvScan", "KvCas", "SqlSourceBatch", "ImportSqliteFile", "ExportSqliteFile",
    "AddTriples", "GetRdf", "RemoveTriples", "DropNamedGraph",
    # 380-389
    "Sparql", "SparqlVirtual", "OwlReason", "OwlReasonDistributed", "OwlExplain", "RunRules",
    "ShaclValidate", "OntologyInspect", "IcvConfigure", "ShexValidate",
    # 390-399
    "CdcRead", "RegisterContinuousQuery", "ReadContinuousQuery", "DropContinuousQuery", "Watch",
    "RegisterTrigger", "DropTrigger", "ListTriggers", "FiredTriggers", "CepSubscribe",
    # 400-409
    "CepPoll", "CepUnsubscribe", "MineAssociate", "MineCluster", "MineAnomaly", "MineClassifyFit",
    "MineClassifyPredict", "MineReduce", "GraphLearnFit", "GraphLearnPredict",
    # 410-419
    "MiningPipelineTrain", "MiningPipelineEvaluate", "MiningPipelineServe", "MiningPipelinePredict",
    "MiningPipelineCompare", "MineSequence", "MineForecast", "MineText", "MineSubgraph",
    "MineEntityResolve",
    # 420-429
    "MineCausalImpact", "MineProcess", "MineRootCause", "MineRiskPropagation", "MineOntologyGap",
    "MineRetrievalQuality", "MineCommunity", "AgentAssemble", "CapabilityCoverage",
    "GuardrailEntailment",
    # 430-439
    "DecisionCommit", "Decide", "DecisionFit", "DecisionEval", "DecisionLog", "Solve",
    "ConnectorPack", "SourceIngest", "SourceIngestStatus", "WriteBack",
    # 440-449
    "GraphSchema", "GraphSchemaList", "GraphSchemaClasses", "MutationOutbox", "EdgeIndex",
    "EdgeSearch", "GetWorkItem", "ListWorkItems", "GetWorkItemOutcome", "IssueControlLease",
    # 450-459
    "TransitionControlLease", "GetControlLease", "FreshnessFeed", "PolicyEvolution",
    "PolicyEvolutionStore", "ListControlLeases", "GapUpsert", "GapTransition", "GapSettle",
    "WorkOfferPut",
    # 460-465
    "GapGet", "GapList", "TelemetryDerive", "FinanceMarket", "FinanceSignalModels",
    "RetireSealedRecord",
)

METHOD_INDEX: dict[str, int] = {name: index for index, name in enumerate(METHOD_NAMES)}

UNIT_OPERATIONS: tuple[str, ...] = (
    "GetNodes", "NodeCount", "NodeIds", "GetEdges", "ClearGraph", "EdgeCount", "TopologicalSort",
    "FindCycle", "DegreeCentralityAll", "BetweennessCentrality", "ConnectedComponents",
    "StronglyConnectedComponents", "MinimumSpanningTree", "GraphColoring", "Metrics", "ToMsgpack",
    "GetLedger", "ClearLedger", "AuditVerify", "Fork", "ListGraphs", "CatalogList",
    "ClusterMembers", "ListChannels", "Ping", "Health", "Shutdown", "StaleMaterializations",
    "TsListSeries", "BlobGc", "GetRdf", "DropNamedGraph", "GraphSchemaList",
)
"""The operations without parameters, in table order."""

UNKNOWN_VARIANT_TAIL = ", expected one of " + ", ".join(f"`{name}`" for name in METHOD_NAMES)


def unknown_variant(shown: str) -> str:
    return f"unknown variant `{shown}`" + UNKNOWN_VARIANT_TAIL


# --- test values spelled as MessagePack ------------------------------------------------------

class Raw(bytes):
    """Bytes that stand in a value as they are (a marker the test chooses)."""


def enc(value) -> bytes:
    """MessagePack of a test value: dicts keep their order, Raw is copied, str is the shortest
    str, bytes a bin 8, integers and floats in msgpack-python's shortest form."""
    if isinstance(value, Raw):
        return bytes(value)
    if value is None:
        return NIL
    if isinstance(value, bool):
        return TRUE if value else FALSE
    if isinstance(value, dict):
        return map_header(len(value)) + b"".join(enc(k) + enc(v) for k, v in value.items())
    if isinstance(value, (list, tuple)):
        header = bytes([0x90 | len(value)]) if len(value) <= 15 else array16(len(value))
        return header + b"".join(enc(v) for v in value)
    if isinstance(value, str):
        return text(value)
    if isinstance(value, bytes):
        return bin8(value)
    return msgpack.packb(value)


def packed(params) -> bytes:
    """A test value as msgpack-python writes it (str as str, bytes as bin)."""
    return msgpack.packb(params, use_bin_type=True, strict_types=False)


def reads_back(name: str, params) -> dict:
    """The params of the canonical body of operation `name` with `params` (packed), once that body
    is checked to read back to itself and to keep the method name."""
    out = _canonical_request_body(request(fixstr(name), ("params", msgpack.packb(params, use_bin_type=True))))
    assert _canonical_request_body(as_frame(out)) == out
    decoded = msgpack.unpackb(out, raw=False, strict_map_key=False)
    assert decoded["method"] == name
    return decoded["params"]


# Records as dicts: edited copies and other key spellings.

def without(record: dict, *names: str) -> dict:
    return {k: v for k, v in record.items() if k not in names}


def with_(record: dict, **changes) -> dict:
    """`record` with `changes` made: a key given `...` is taken out, any other is set."""
    out = dict(record)
    for key, value in changes.items():
        if value is ...:
            out.pop(key, None)
        else:
            out[key] = value
    return out


def reordered(record: dict) -> dict:
    return dict(reversed(record.items()))


def by_index(record: dict) -> dict:
    return {Raw(fixint(k)): v for k, v in enumerate(record.values())}


def twice(record: dict, key, value) -> Raw:
    """`record` as a map with one more entry, `key` again."""
    return Raw(map_header(len(record) + 1) + b"".join(enc(k) + enc(v) for k, v in record.items()) + enc(key) + enc(value))


# Floats compared by their bits (NaN payloads and signed zeros included).

def as_float_bits(x) -> bytes:
    return struct.pack(">d", float(x))


def same_bits(x, y) -> bool:
    return struct.pack(">d", float(x)) == struct.pack(">d", float(y))


def same_floats(got, sent) -> bool:
    return len(got) == len(sent) and all(as_float_bits(a) == as_float_bits(b) for a, b in zip(got, sent))


def run_on_small_stack(work, stack_bytes: int = 512 * 1024) -> None:
    """Runs `work()` to its end on a new thread whose stack has `stack_bytes`."""
    previous = threading.stack_size(stack_bytes)
    try:
        worker = threading.Thread(target=work)
        worker.start()
    finally:
        threading.stack_size(previous)
    worker.join()


def json_canonical(value):
    """A JSON value as it reads back: NaN and infinities as null, object keys ascending."""
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, list):
        return [json_canonical(v) for v in value]
    if isinstance(value, dict):
        return {k: json_canonical(value[k]) for k in sorted(value, key=str.encode)}
    return value


def same_json(got, want) -> bool:
    """Equal values with equal key order and equal types (1 is not 1.0)."""
    if isinstance(want, dict):
        return isinstance(got, dict) and list(got) == list(want) and all(same_json(got[k], want[k]) for k in want)
    if isinstance(want, list):
        return isinstance(got, list) and len(got) == len(want) and all(map(same_json, got, want))
    return type(got) is type(want) and got == want
