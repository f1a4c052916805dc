"""Solver records as `DecisionCommit` carries them inside a decision record: the solver identity of
the inputs, the certificate of a solved outcome (status, incumbent, lower bound, proof), the
eliminations and the why-not entries, read from hand-spelled frames and written back canonically.

Each accepted spelling must give the same canonical body as the plain map spelling; that body,
sent again as a frame, must come back unchanged; and each refusal is the text of the field that
fails.
"""

from __future__ import annotations

from hypothesis import given, settings
from hypothesis import strategies as st

import pytest

from orvane.numeric import _canonical_request_body
from request_frames import Raw, as_frame
from request_strategies import record as spelled
from test_decision_records import DEP, DROP, body, edit, error, inputs, record

ALGORITHM = "depth_first_dual_ascent"
MIN_I128 = -(2**127)
MAX_I128 = 2**127 - 1
CONFIG = {"node_budget": 10, "max_certificate_leaves": 16, "bound_denominator": 1, "accepted_gap": "0"}
EMPTY_DUAL = {"denominator": 0, "entries": []}
SLOT = {"slot": "s1", "component": DEP}
VIOLATION = {"violation": "denied"}
ELIMINATION = {"component_id": "c", "violation": VIOLATION}
STATUS_NAMES = ["optimal", "optimal_by_deterministic_search", "feasible_with_gap", "infeasible",
                "infeasible_by_deterministic_search", "budget_exhausted"]
CERTIFICATE_NAMES = ("`model_digest`, `algorithm`, `config`, `status`, `incumbent`, `lower_bound`, `proof`, "
                     "`nodes_expanded`")


def certificate(**changes) -> dict:
    return edit({
        "model_digest": "5a" * 32,
        "algorithm": ALGORITHM,
        "config": CONFIG,
        "status": "optimal",
        "incumbent": None,
        "lower_bound": None,
        "proof": {"root": {"dual": EMPTY_DUAL}},
        "nodes_expanded": 12,
    }, changes)


def solved(cert=None, **changes) -> dict:
    return edit({"outcome": "solved", "graph_digest": "g", "slots": [SLOT],
                 "certificate": certificate() if cert is None else cert}, changes)


def with_certificate(cert) -> dict:
    return record(resolution_kind="constraint", outcome=solved(cert))


def test_solved_outcome_is_written_tag_first_without_topology():
    out = body(with_certificate(certificate()))
    assert _canonical_request_body(as_frame(out)) == out
    # the record's key "outcome", then the tag key "outcome"; four entries without a topology
    assert b"\xa7outcome\x84\xa7outcome\xa6solved\xacgraph_digest\xa1g" in out
    assert b"\xa8topology" not in out
    assert b"\xa9incumbent\xc0\xablower_bound\xc0\xa5proof\x81\xa4root\x81\xa4dual" in out
    assert b"\xa6solver\x82\xa9algorithm\xb7depth_first_dual_ascent\xabnode_budget\xcd\x27\x10" in out


def test_abstained_outcome_without_reasons():
    out = body(record(outcome={"outcome": "abstained", "reasons": []}))
    assert b"\xa7outcome\x82\xa7outcome\xa9abstained\xa7reasons\x90" in out
    assert body(record(outcome=["abstained", []])) == out


def test_smallest_lower_bound_is_written_as_its_forty_characters():
    out = body(with_certificate(certificate(lower_bound=str(MIN_I128))))
    assert b"\xablower_bound\xd9\x28" + str(MIN_I128).encode() + b"\xa5proof" in out
    assert _canonical_request_body(as_frame(out)) == out


SAME_CERTIFICATE = [
    pytest.param(list(certificate().values()), id="sequence"),
    pytest.param({Raw(bytes([k])): v for k, v in enumerate(certificate().values())}, id="keys-by-index"),
    pytest.param(dict(reversed(list(certificate().items()))), id="keys-reversed"),
    pytest.param(certificate(incumbent=DROP, lower_bound=DROP), id="optionals-left-out"),
    pytest.param(certificate(algorithm=Raw(b"\x00")), id="algorithm-by-index"),
    pytest.param(certificate(algorithm=Raw(b"\xcf" + bytes(8))), id="algorithm-by-u64-index"),
    pytest.param(certificate(algorithm={ALGORITHM: None}), id="algorithm-map-nil"),
    pytest.param(certificate(algorithm={ALGORITHM: {}}), id="algorithm-map-empty"),
    pytest.param(certificate(status=Raw(b"\x00")), id="status-by-index"),
    pytest.param(certificate(status={"optimal": {}}), id="status-map-empty"),
    pytest.param(certificate(status={Raw(b"\x00"): None}), id="status-index-key"),
    pytest.param(certificate(model_digest=("5a" * 32).encode()), id="digest-as-bytes"),
    pytest.param(certificate(config=list(CONFIG.values())), id="config-sequence"),
    pytest.param(certificate(proof={"root": [[0, []]]}), id="proof-sequences"),
]


@pytest.mark.parametrize("cert", SAME_CERTIFICATE)
def test_spellings_of_the_same_certificate(cert):
    assert body(with_certificate(cert)) == body(with_certificate(certificate()))


SAME_IDENTITY = [
    pytest.param([ALGORITHM, 10_000], id="sequence"),
    pytest.param({"node_budget": 10_000, "algorithm": ALGORITHM}, id="keys-reversed"),
    pytest.param({"algorithm": Raw(b"\x00"), "node_budget": 10_000}, id="algorithm-by-index"),
    pytest.param({"algorithm": {ALGORITHM: {}}, "node_budget": Raw(b"\xcf" + (10_000).to_bytes(8, "big"))},
                 id="algorithm-map-wide-budget"),
    pytest.param({Raw(b"\xc4\x09algorithm"): ALGORITHM, Raw(b"\x01"): 10_000}, id="keys-bin-and-index"),
]


@pytest.mark.parametrize("identity", SAME_IDENTITY)
def test_spellings_of_the_same_solver_identity(identity):
    assert body(record(inputs=inputs(solver=identity))) == body(record())


def test_decision_lists_are_written_whole():
    why_not = [{"component_id": "c", "slot": "s"}, ["c", "s", {"levels": [], "scalar": "-3"}, ["denied"]]]
    out = body(record(eliminated=[ELIMINATION] * 64, why_not=why_not))
    assert _canonical_request_body(as_frame(out)) == out
    # an entry without objective and violation keeps both keys, with nil
    assert (b"\x84\xaccomponent_id\xa1c\xa4slot\xa1s\xb0forced_objective\xc0\xa9violation\xc0"
            b"\x84\xaccomponent_id\xa1c\xa4slot\xa1s\xb0forced_objective\x82\xa6levels\x90\xa6scalar\xa2-3") in out
    assert b"\xaaeliminated\xdc\x00\x40\x82\xaccomponent_id" in out
    assert b"\xaaeliminated\x90" in body(record())


def config(**changes) -> dict:
    return edit(CONFIG, changes)


@pytest.mark.parametrize(
    ("rec", "message"),
    [
        # the certificate's configuration, checked as soon as it is read
        (with_certificate(certificate(config=config(node_budget=1_000_000_001))),
         "invalid solver config: NodeBudgetOutOfRange { value: 1000000001 }"),
        (with_certificate(certificate(config=config(node_budget=0))),
         "invalid solver config: NodeBudgetOutOfRange { value: 0 }"),
        (with_certificate(certificate(config=config(max_certificate_leaves=0, bound_denominator=0))),
         "invalid solver config: CertificateLeavesOutOfRange { value: 0 }"),
        (with_certificate(certificate(config=config(bound_denominator=65_537))),
         "invalid solver config: DenominatorOutOfRange { value: 65537 }"),
        (with_certificate(certificate(config=config(accepted_gap="-1"))), "invalid solver config: NegativeAcceptedGap"),
        (with_certificate(certificate(config=config(node_budget=0), nodes_expanded="x")),
         "invalid solver config: NodeBudgetOutOfRange { value: 0 }"),
        # the certificate's own fields
        (with_certificate(certificate(model_digest="5A" * 32)), "value must be exactly 32 bytes encoded as lowercase hex"),
        (with_certificate(certificate(model_digest="5a" * 31 + "5")),
         "value must be exactly 32 bytes encoded as lowercase hex"),
        (with_certificate(certificate(algorithm=1)), "invalid value: integer `1`, expected variant index 0 <= i < 1"),
        (with_certificate(certificate(algorithm="DEPTH_FIRST_DUAL_ASCENT")),
         "unknown variant `DEPTH_FIRST_DUAL_ASCENT`, expected `depth_first_dual_ascent`"),
        (with_certificate(certificate(algorithm={ALGORITHM: 0})), "invalid type: integer `0`, expected unit"),
        (with_certificate(certificate(status="infeasible")), "invalid type: unit variant, expected struct variant"),
        (with_certificate(certificate(status={"optimal": 5})), "invalid type: integer `5`, expected unit"),
        (with_certificate(certificate(status={"optimal": None, "budget_exhausted": None})),
         "invalid value: map, expected map with a single key"),
        (with_certificate(certificate(status=6)), "invalid value: integer `6`, expected variant index 0 <= i < 6"),
        (with_certificate(certificate(status={"feasible_with_gap": {"gap": "01"}})), "not a canonical decimal i128: 01"),
        (with_certificate(certificate(status={"optimal_by_deterministic_search": {"nodes_expanded": 1, "gap": "1"}})),
         "unknown field `gap`, expected `nodes_expanded`"),
        (with_certificate(certificate(lower_bound=5)), "invalid type: integer `5`, expected a string"),
        (with_certificate(certificate(lower_bound="+5")), "not a canonical decimal i128: +5"),
        (with_certificate(certificate(incumbent={"selected": [1], "objective": {"levels": [], "scalar": "0"}})),
         "invalid type: integer `1`, expected a boolean"),
        (with_certificate(list(certificate().values())[:7]),
         "invalid length 7, expected struct Certificate with 8 elements"),
        (with_certificate(certificate(seed=1)), "unknown field `seed`, expected one of " + CERTIFICATE_NAMES),
        (with_certificate({Raw(b"\x08"): None}), "invalid value: integer `8`, expected field index 0 <= i < 8"),
        (with_certificate(certificate(proof={"tree": {"nodes": [{"branch": [3, True, 1]}]}})),
         "invalid length 3, expected 2 elements in sequence"),
        (with_certificate(certificate(proof={"tree": {"nodes": [{"forced": [1, False]}]}})),
         "invalid length 2, expected struct variant ProofNode::Forced with 3 elements"),
        (with_certificate(certificate(proof={"tree": {"nodes": ["leaf"]}})),
         "invalid type: unit variant, expected struct variant"),
        (with_certificate(certificate(proof={"tree": {"nodes": [{Raw(b"\x03"): []}]}})),
         "invalid value: integer `3`, expected variant index 0 <= i < 3"),
        # the solver identity of the inputs
        (record(inputs=inputs(solver={"algorithm": ALGORITHM})), "missing field `node_budget`"),
        (record(inputs=inputs(solver={"algorithm": ALGORITHM, "node_budget": 1, "seed": 2})),
         "unknown field `seed`, expected `algorithm` or `node_budget`"),
        (record(inputs=inputs(solver=[ALGORITHM, 5, 6])), "invalid length 3, expected 2 elements in sequence"),
        (record(inputs=inputs(solver=[ALGORITHM])), "invalid length 1, expected struct SolverIdentity with 2 elements"),
        (record(inputs=inputs(solver={"algorithm": 1, "node_budget": 1})),
         "invalid value: integer `1`, expected variant index 0 <= i < 1"),
        (record(inputs=inputs(solver="dfs")), "invalid type: string \"dfs\", expected struct SolverIdentity"),
        # eliminations and why-not entries
        (record(eliminated=[ELIMINATION] * 65), "collection exceeds 64 items"),
        (record(eliminated={}), "invalid type: map, expected an array containing at most 64 items"),
        (record(eliminated=[{"component_id": "c"}]), "missing field `violation`"),
        (record(why_not=[{"component_id": "c", "slot": "s", "forced_objective": {"levels": []}}]),
         "missing field `scalar`"),
    ],
)
def test_solver_record_refusals(rec, message):
    assert error(rec) == message


# ---- every certificate, read in any spelling, is written back as a fixed point

i128 = st.integers(MIN_I128, MAX_I128)
u32 = st.integers(0, 2**32 - 1)
u64 = st.integers(0, 2**64 - 1)
duals = st.builds(lambda d, es: {"denominator": d, "entries": [{"row": r, "numerator": str(n)} for r, n in es]},
                  u64, st.lists(st.tuples(u32, i128), max_size=3))
leaf_proofs = st.tuples(st.sampled_from(["bound", "infeasible"]), duals).map(lambda p: {p[0]: {"dual": p[1]}})
nodes = st.one_of(
    st.builds(lambda v, f: {"branch": {"var": v, "first": f}}, u32, st.booleans()),
    st.builds(lambda v, x, r: {"forced": {"var": v, "value": x, "row": r}}, u32, st.booleans(), u32),
    leaf_proofs.map(lambda p: {"leaf": {"proof": p}}),
)
proofs = st.one_of(duals.map(lambda d: {"root": {"dual": d}}),
                   st.lists(nodes, max_size=4).map(lambda ns: {"tree": {"nodes": ns}}))
statuses = st.one_of(
    st.sampled_from(["optimal", "budget_exhausted"]),
    u64.map(lambda n: {"optimal_by_deterministic_search": {"nodes_expanded": n}}),
    u64.map(lambda n: {"infeasible_by_deterministic_search": {"nodes_expanded": n}}),
    i128.map(lambda g: {"feasible_with_gap": {"gap": str(g)}}),
    st.lists(u32, max_size=4).map(lambda c: {"infeasible": {"core": c}}),
)
objectives = st.builds(
    lambda levels, scalar: {"levels": [{"known": str(k), "unknown_selected": u} for k, u in levels],
                            "scalar": str(scalar)},
    st.lists(st.tuples(i128, u32), max_size=3), i128)
incumbents = st.none() | st.builds(lambda sel, obj: {"selected": sel, "objective": obj},
                                   st.lists(st.booleans(), max_size=5), objectives)
configs = st.builds(lambda n, l, d, g: {"node_budget": n, "max_certificate_leaves": l, "bound_denominator": d,
                                        "accepted_gap": str(g)},
                    st.integers(1, 10**9), st.integers(1, 2**20), st.integers(1, 2**16), st.integers(0, MAX_I128))
certificates = st.builds(
    lambda digest, cfg, status, inc, low, proof, n: certificate(
        model_digest=digest.hex(), config=cfg, status=status, incumbent=inc,
        lower_bound=None if low is None else str(low), proof=proof, nodes_expanded=n),
    st.binary(min_size=32, max_size=32), configs, statuses, incumbents, st.none() | i128, proofs, u64)


@settings(max_examples=60, deadline=None)
@given(cert=certificates, data=st.data())
def test_certificate_fixed_point(cert, data):
    out = body(with_certificate(cert))
    assert _canonical_request_body(as_frame(out)) == out
    # the certificate as a map in any key order or as the sequence of its values reads alike
    assert body(with_certificate(data.draw(spelled(list(cert), list(cert.values()))))) == out
