"""Canonical bodies of the graph-algorithm operations, read from hand-spelled frames.

Ranking and reach (`PageRank`, `PersonalizedPageRank`, `GetBlastRadius`), distributed compute,
matching (`ComputeSimilarityEdges`, `ResolveCandidates`, `Vf2SubgraphMatch`), community detection,
the cluster hierarchy and graph learning read their params from a map only (keys by name as str
or bin or by field index, unknown keys refused) and write every field back in declaration order,
defaults included and absent optional texts as nil. The tests check the documented bodies byte
for byte, the family's rules per operation, the nested records (the algorithm, the quality
function, weighted names and edges, learning settings, the JSON model, candidate pairs) and the
canonical fixed point.
"""

from __future__ import annotations

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    check_documented_body, FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap,
    fixstr, mapping, negfixint, text, u8, u16, u32, u64, params_body as body, params_error as error,
    canonical_params as canonical, params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params
from request_strategies import records, unit_spelling

# --- the operations --------------------------------------------------------------------------

F64 = "f64"
USIZE = "usize"
U64 = "u64"
TEXT = "text"
OPT_TEXT = "optional text"
WEIGHTED = "weighted names"
STR_LIST = "texts"
EDGES = "edges"
QUALITY = "quality"
ALGO = "algorithm"
SOURCE = "graph source"
SETTINGS = "learning settings"
JSON = "json"
PAIRS = "pairs"
BOOL = "bool"
TOP_K = "top k"
RESOLUTION = "resolution 1.0"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("GetBlastRadius", 114, (req("node_id", TEXT), req("max_depth", USIZE))),
    ("PageRank", 118, (req("damping", F64), req("iterations", USIZE))),
    ("PersonalizedPageRank", 119,
     (req("seed_nodes", WEIGHTED), req("damping", F64), req("iterations", USIZE))),
    ("CommunityDetection", 123, (req("resolution", F64),)),
    ("CommunityDetectEphemeral", 124,
     (req("node_ids", STR_LIST), req("edges", EDGES), req("resolution", F64), opt("quality", QUALITY))),
    ("ComputeSimilarityEdges", 126, (req("threshold", F64),)),
    ("ResolveCandidates", 127,
     (req("sim_threshold", F64), req("merge_threshold", F64), opt("node_type", OPT_TEXT))),
    ("ClusterHierarchyRefresh", 128,
     (opt("label", OPT_TEXT), opt("resolution", RESOLUTION), opt("seed", U64))),
    ("ClusterHierarchyClusters", 129, (req("level", USIZE), opt("parent_cluster_id", OPT_TEXT))),
    ("ClusterHierarchyExpand", 130, (req("cluster_id", TEXT),)),
    ("Vf2SubgraphMatch", 196,
     (req("pattern_graph_name", TEXT), opt("max_results", USIZE), opt("max_steps", USIZE))),
    ("DistributedCompute", 325, (req("graphs", STR_LIST), req("algo", ALGO))),
    ("GraphLearnFit", 408, (req("source", SOURCE), opt("params", SETTINGS), opt("writeback", BOOL))),
    ("GraphLearnPredict", 409,
     (req("model", JSON), req("source", SOURCE), opt("candidate_pairs", PAIRS), opt("top_k", TOP_K),
      opt("writeback", BOOL))),
))
BY_NAME = {op.name: op for op in OPERATIONS}

SOURCE_A = params(("node_label", fixstr("A")), ("direction", fixstr("any")))


def learning_settings(basis="chebyshev", degree=fixint(4), hidden=fixint(0), epochs=u8(200), lr=f64(0.05),
                      neg_ratio=f64(1.0), seed=fixint(42), alpha=f64(0.5)) -> bytes:
    """The eight learning settings as written, defaults unless given."""
    return params(("basis", text(basis)), ("degree", degree), ("hidden", hidden), ("epochs", epochs),
                  ("lr", lr), ("neg_ratio", neg_ratio), ("seed", seed), ("alpha", alpha))


DEFAULT_SETTINGS = learning_settings()

# One input and its canonical form per field kind; texts differ by field so that a field written
# in the wrong place shows.
SAMPLE = {
    F64: lambda field: (fixint(2), f64(2.0)),
    USIZE: lambda field: (u64(300), u16(300)),
    U64: lambda field: (u32(7), fixint(7)),
    RESOLUTION: lambda field: (fixint(3), f64(3.0)),
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    OPT_TEXT: lambda field: (fixstr(field[:4]), fixstr(field[:4])),
    WEIGHTED: lambda field: (array(array(bin8(b"a"), fixint(1))), array(array(fixstr("a"), f64(1.0)))),
    STR_LIST: lambda field: (array(bin8(field.encode())), array(text(field))),
    EDGES: lambda field: (array(array(fixstr("a"), fixstr("b"), fixint(3))),
                          array(array(fixstr("a"), fixstr("b"), f64(3.0)))),
    QUALITY: lambda field: (mapping((fixint(1), NIL)), fixstr("cpm")),
    ALGO: lambda field: (mapping((fixstr("Bfs"), array(fixstr("a")))),
                         mapping((fixstr("Bfs"), mapping((fixstr("source"), fixstr("a")))))),
    SOURCE: lambda field: (array(fixstr("A")), SOURCE_A),
    SETTINGS: lambda field: (array(fixstr("x")), learning_settings(basis="x")),
    JSON: lambda field: (mapping((fixstr("b"), fixint(1)), (fixstr("a"), NIL)),
                         mapping((fixstr("a"), NIL), (fixstr("b"), fixint(1)))),
    PAIRS: lambda field: (array(array(fixstr("x"), bin8(b"y"))), array(array(fixstr("x"), fixstr("y")))),
    BOOL: lambda field: (TRUE, TRUE),
    TOP_K: lambda field: (fixint(0), fixint(0)),
}

FAMILY = Family(
    SAMPLE,
    default={USIZE: fixint(0), U64: fixint(0), RESOLUTION: f64(1.0), OPT_TEXT: NIL,
             QUALITY: text("modularity"), SETTINGS: DEFAULT_SETTINGS, PAIRS: fixarray(0), BOOL: FALSE,
             TOP_K: fixint(50)},
    texts=frozenset({TEXT}),
    nullable_texts=frozenset({OPT_TEXT}),
)


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "PageRank", params(("damping", f64(0.85)), ("iterations", fixint(20))),
        "82 a6 6d 65 74 68 6f 64 a8 50 61 67 65 52 61 6e 6b a6 70 61 72 61 6d 73 82 a7 64 61 6d 70 69"
        " 6e 67 cb 3f eb 33 33 33 33 33 33 aa 69 74 65 72 61 74 69 6f 6e 73 14", id="PageRank"),
    pytest.param(
        "GetBlastRadius", params(("node_id", fixstr("a")), ("max_depth", u16(300))),
        "82 a6 6d 65 74 68 6f 64 ae 47 65 74 42 6c 61 73 74 52 61 64 69 75 73 a6 70 61 72 61 6d 73 82"
        " a7 6e 6f 64 65 5f 69 64 a1 61 a9 6d 61 78 5f 64 65 70 74 68 cd 01 2c", id="GetBlastRadius"),
    pytest.param(
        "DistributedCompute",
        params(("graphs", array(fixstr("g1"), fixstr("g2"))), ("algo", fixstr("ConnectedComponents"))),
        "82 a6 6d 65 74 68 6f 64 b2 44 69 73 74 72 69 62 75 74 65 64 43 6f 6d 70 75 74 65 a6 70 61 72"
        " 61 6d 73 82 a6 67 72 61 70 68 73 92 a2 67 31 a2 67 32 a4 61 6c 67 6f b3 43 6f 6e 6e 65 63 74"
        " 65 64 43 6f 6d 70 6f 6e 65 6e 74 73", id="DistributedCompute"),
    pytest.param(
        "Vf2SubgraphMatch", params(("pattern_graph_name", fixstr("p"))),
        "82 a6 6d 65 74 68 6f 64 b0 56 66 32 53 75 62 67 72 61 70 68 4d 61 74 63 68 a6 70 61 72 61 6d"
        " 73 83 b2 70 61 74 74 65 72 6e 5f 67 72 61 70 68 5f 6e 61 6d 65 a1 70 ab 6d 61 78 5f 72 65 73"
        " 75 6c 74 73 00 a9 6d 61 78 5f 73 74 65 70 73 00", id="Vf2SubgraphMatch"),
    pytest.param(
        "CommunityDetection", params(("resolution", fixint(1))),
        "82 a6 6d 65 74 68 6f 64 b2 43 6f 6d 6d 75 6e 69 74 79 44 65 74 65 63 74 69 6f 6e a6 70 61 72"
        " 61 6d 73 81 aa 72 65 73 6f 6c 75 74 69 6f 6e cb 3f f0 00 00 00 00 00 00",
        id="CommunityDetection"),
    pytest.param(
        "ClusterHierarchyClusters", params(("level", fixint(2))),
        "82 a6 6d 65 74 68 6f 64 b8 43 6c 75 73 74 65 72 48 69 65 72 61 72 63 68 79 43 6c 75 73 74 65"
        " 72 73 a6 70 61 72 61 6d 73 82 a5 6c 65 76 65 6c 02 b1 70 61 72 65 6e 74 5f 63 6c 75 73 74 65"
        " 72 5f 69 64 c0", id="ClusterHierarchyClusters"),
    pytest.param(
        "GraphLearnFit", params(("source", SOURCE_A)),
        "82 a6 6d 65 74 68 6f 64 ad 47 72 61 70 68 4c 65 61 72 6e 46 69 74 a6 70 61 72 61 6d 73 83 a6"
        " 73 6f 75 72 63 65 82 aa 6e 6f 64 65 5f 6c 61 62 65 6c a1 41 a9 64 69 72 65 63 74 69 6f 6e a3"
        " 61 6e 79 a6 70 61 72 61 6d 73 88 a5 62 61 73 69 73 a9 63 68 65 62 79 73 68 65 76 a6 64 65 67"
        " 72 65 65 04 a6 68 69 64 64 65 6e 00 a6 65 70 6f 63 68 73 cc c8 a2 6c 72 cb 3f a9 99 99 99 99"
        " 99 9a a9 6e 65 67 5f 72 61 74 69 6f cb 3f f0 00 00 00 00 00 00 a4 73 65 65 64 2a a5 61 6c 70"
        " 68 61 cb 3f e0 00 00 00 00 00 00 a9 77 72 69 74 65 62 61 63 6b c2", id="GraphLearnFit"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    # The method may also be named by its index in the operation table.
    check_documented_body(name, given, expected)


# --- ranking and reach -----------------------------------------------------------------------

RANKING_CASES = [
    # An integral damping is written as a float; fields by index read like names.
    (params(("iterations", fixint(20)), ("damping", fixint(1))),
     canonical("PageRank", ("damping", f64(1.0)), ("iterations", fixint(20)))),
    (mapping((fixint(0), f64(0.85)), (fixint(1), fixint(20))),
     canonical("PageRank", ("damping", f64(0.85)), ("iterations", fixint(20)))),
    # No range: NaN, negative, zero iterations are carried.
    (params(("damping", f64(-7.5)), ("iterations", fixint(0))),
     canonical("PageRank", ("damping", f64(-7.5)), ("iterations", fixint(0)))),
]


@pytest.mark.parametrize(("given", "expected"), RANKING_CASES)
def test_page_rank_values(given, expected):
    assert body("PageRank", given) == expected


@pytest.mark.parametrize(("given", "message"), [
    (array(f64(0.85), fixint(20)), "invalid type: sequence, expected struct variant Method::PageRank"),
    (params(("damping", f64(0.85))), "missing field `iterations`"),
    (fixmap(0), "missing field `damping`"),
    (params(("damping", f64(0.85)), ("iterations", fixint(20)), ("tolerance", f64(0.001))),
     "unknown field `tolerance`, expected `damping` or `iterations`"),
    (mapping((fixint(2), f64(0.85))), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (params(("damping", f64(0.85)), ("damping", TRUE)), "duplicate field `damping`"),
    (params(("damping", f64(0.85)), ("iterations", negfixint(-1))),
     "invalid value: integer `-1`, expected usize"),
    (params(("damping", f64(0.85)), ("iterations", f64(2.5))),
     "invalid type: floating point `2.5`, expected usize"),
])
def test_page_rank_refusals(given, message):
    assert error("PageRank", given) == message


def test_personalized_seeds_keep_order_and_repeats():
    seeds = array(array(fixstr("b"), fixint(1)), array(bin8(b"a"), f32(0.5)), array(fixstr("b"), negfixint(-1)))
    written = array(array(fixstr("b"), f64(1.0)), array(fixstr("a"), f64(0.5)), array(fixstr("b"), f64(-1.0)))
    given = params(("damping", f64(0.5)), ("iterations", fixint(3)), ("seed_nodes", seeds))
    assert body("PersonalizedPageRank", given) == canonical(
        "PersonalizedPageRank", ("seed_nodes", written), ("damping", f64(0.5)), ("iterations", fixint(3)))
    assert error("PersonalizedPageRank", params(("iterations", fixint(20)))) == "missing field `seed_nodes`"


@pytest.mark.parametrize(("seeds", "message"), [
    (NIL, "invalid type: unit value, expected a sequence"),
    (array(array(fixstr("a"))), "invalid length 1, expected a tuple of size 2"),
    (array(array()), "invalid length 0, expected a tuple of size 2"),
    (array(array(fixstr("a"), fixint(1), fixint(2))), "invalid length 3, expected 2 elements in sequence"),
    (array(params(("a", fixint(1)))), "invalid type: map, expected a tuple of size 2"),
    (array(array(fixint(1), fixint(1))), "invalid type: integer `1`, expected a string"),
])
def test_weighted_name_list_refusals(seeds, message):
    given = params(("seed_nodes", seeds), ("damping", f64(0.5)), ("iterations", fixint(3)))
    assert error("PersonalizedPageRank", given) == message


def test_degree_centrality_keys():
    assert body("DegreeCentrality", mapping((bin8(b"node_id"), fixstr("a")))) == \
        canonical("DegreeCentrality", ("node_id", fixstr("a")))
    assert error("DegreeCentrality", params(("node", fixstr("a")))) == \
        "unknown field `node`, expected `node_id`"


# --- distributed compute ---------------------------------------------------------------------

def compute(algo: bytes, graphs: bytes = fixarray(0)) -> bytes:
    return params(("graphs", graphs), ("algo", algo))


PAGE_RANK_ALGO = mapping((fixstr("PageRank"), params(("damping", f64(1.0)), ("iterations", fixint(10)))))
BFS_ALGO = mapping((fixstr("Bfs"), params(("source", fixstr("a")))))


@pytest.mark.parametrize(("algo", "written"), [
    (mapping((fixstr("PageRank"), params(("damping", fixint(1)), ("iterations", fixint(10))))), PAGE_RANK_ALGO),
    (mapping((fixstr("PageRank"), array(f64(1.0), fixint(10)))), PAGE_RANK_ALGO),
    (mapping((fixint(0), mapping((u64(1), u8(10)), (u8(0), f32(1.0))))), PAGE_RANK_ALGO),
    (mapping((fixstr("Bfs"), params(("source", fixstr("a")), ("depth", fixint(3))))), BFS_ALGO),
    (mapping((fixint(2), array(fixstr("a")))), BFS_ALGO),
    (mapping((bin8(b"Bfs"), mapping((bin8(b"source"), bin8(b"a")), (fixint(9), NIL)))), BFS_ALGO),
    (fixstr("ConnectedComponents"), fixstr("ConnectedComponents")),
    (mapping((fixstr("ConnectedComponents"), NIL)), fixstr("ConnectedComponents")),
    (mapping((fixstr("ConnectedComponents"), fixmap(0))), fixstr("ConnectedComponents")),
    (mapping((fixint(1), NIL)), fixstr("ConnectedComponents")),
])
def test_algorithm_spellings(algo, written):
    assert body("DistributedCompute", compute(algo)) == \
        canonical("DistributedCompute", ("graphs", fixarray(0)), ("algo", written))


ALGORITHM_NAMES = "one of `PageRank`, `ConnectedComponents`, `Bfs`"


@pytest.mark.parametrize(("algo", "message"), [
    (fixstr("PageRank"), "invalid type: unit variant, expected struct variant"),
    (fixstr("Bfs"), "invalid type: unit variant, expected struct variant"),
    (mapping((fixstr("PageRank"), NIL)), "invalid type: unit value, expected struct variant"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (mapping((fixstr("PageRank"), array(fixint(1), fixint(1))), (fixstr("Bfs"), array(fixstr("a")))),
     "invalid value: map, expected map with a single key"),
    (mapping((fixstr("Dfs"), NIL)), f"unknown variant `Dfs`, expected {ALGORITHM_NAMES}"),
    (fixstr("pagerank"), f"unknown variant `pagerank`, expected {ALGORITHM_NAMES}"),
    (mapping((bin8(b"D\xfffs"), NIL)), f"unknown variant `D\ufffdfs`, expected {ALGORITHM_NAMES}"),
    (mapping((fixint(3), NIL)), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
    (bin8(b"Bfs"), "invalid type: byte array, expected string or map"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (NIL, "invalid type: unit value, expected string or map"),
    (array(fixstr("Bfs")), "invalid type: sequence, expected string or map"),
    (mapping((fixstr("ConnectedComponents"), fixint(1))), "invalid type: integer `1`, expected unit"),
    (mapping((fixstr("ConnectedComponents"), fixarray(0))), "invalid type: sequence, expected unit"),
    (mapping((fixstr("PageRank"), array(f64(0.85)))),
     "invalid length 1, expected struct variant DistAlgo::PageRank with 2 elements"),
    (mapping((fixstr("PageRank"), array(f64(0.85), fixint(10), fixint(1)))),
     "invalid length 3, expected 2 elements in sequence"),
    (mapping((fixstr("Bfs"), fixarray(0))), "invalid length 0, expected struct variant DistAlgo::Bfs with 1 element"),
    (mapping((fixstr("Bfs"), array(fixstr("a"), fixstr("b")))), "invalid length 2, expected 1 element in sequence"),
    (mapping((fixstr("Bfs"), fixmap(0))), "missing field `source`"),
    (mapping((fixstr("PageRank"), params(("iterations", fixint(5))))), "missing field `damping`"),
    (mapping((fixstr("PageRank"), params(("damping", fixint(1)), ("iterations", negfixint(-1))))),
     "invalid value: integer `-1`, expected usize"),
])
def test_algorithm_refusals(algo, message):
    assert error("DistributedCompute", compute(algo)) == message


def test_distributed_graphs_list():
    assert error("DistributedCompute", params(("algo", fixstr("ConnectedComponents")))) == \
        "missing field `graphs`"
    assert error("DistributedCompute", array(array(fixstr("g1")), fixstr("ConnectedComponents"))) == \
        "invalid type: sequence, expected struct variant Method::DistributedCompute"
    assert error("DistributedCompute", compute(fixstr("ConnectedComponents"), graphs=fixstr("g"))) == \
        'invalid type: string "g", expected a sequence'
    # Duplicates kept, order kept.
    graphs = array(fixstr("b"), fixstr("a"), fixstr("b"))
    assert body("DistributedCompute", compute(fixstr("ConnectedComponents"), graphs)) == \
        canonical("DistributedCompute", ("graphs", graphs), ("algo", fixstr("ConnectedComponents")))


# --- matching --------------------------------------------------------------------------------

def test_resolve_candidates_node_type():
    expected = canonical("ResolveCandidates", ("sim_threshold", f64(0.9)), ("merge_threshold", f64(0.95)),
                         ("node_type", NIL))
    given = params(("sim_threshold", f64(0.9)), ("merge_threshold", f64(0.95)))
    assert body("ResolveCandidates", given) == expected
    assert body("ResolveCandidates", params(("node_type", NIL), ("merge_threshold", f64(0.95)),
                                            ("sim_threshold", f64(0.9)))) == expected
    # A nil node type counts as given.
    assert error("ResolveCandidates", params(("sim_threshold", f64(0.9)), ("node_type", NIL),
                                             ("node_type", fixstr("P")))) == "duplicate field `node_type`"
    assert error("ResolveCandidates", params(("merge_threshold", f64(0.95)), ("node_type", fixstr("P")))) == \
        "missing field `sim_threshold`"


@pytest.mark.parametrize(("n", "written"), [(255, u8(255)), (70000, u32(70000)), (2**64 - 1, u64(2**64 - 1))])
def test_match_limits_smallest_form(n, written):
    given = params(("pattern_graph_name", fixstr("p")), ("max_steps", u64(n)), ("max_results", u64(n)))
    assert body("Vf2SubgraphMatch", given) == canonical(
        "Vf2SubgraphMatch", ("pattern_graph_name", fixstr("p")), ("max_results", written), ("max_steps", written))


# --- community detection ---------------------------------------------------------------------

def ephemeral(**extra: bytes) -> bytes:
    fields = {"node_ids": fixarray(0), "edges": fixarray(0), "resolution": f64(1.0), **extra}
    return params(*fields.items())


def ephemeral_body(quality: str, edges: bytes = fixarray(0)) -> bytes:
    return canonical("CommunityDetectEphemeral", ("node_ids", fixarray(0)), ("edges", edges),
                     ("resolution", f64(1.0)), ("quality", text(quality)))


@pytest.mark.parametrize("quality", [
    fixstr("cpm"), mapping((fixstr("cpm"), NIL)), mapping((fixstr("cpm"), fixmap(0))),
    mapping((fixint(1), NIL)), mapping((u64(1), NIL)), mapping((bin8(b"cpm"), NIL)),
])
def test_quality_spellings(quality):
    assert body("CommunityDetectEphemeral", ephemeral(quality=quality)) == ephemeral_body("cpm")


@pytest.mark.parametrize(("quality", "message"), [
    (fixstr("CPM"), "unknown variant `CPM`, expected `modularity` or `cpm`"),
    (mapping((fixstr("cpm"), fixint(1))), "invalid type: integer `1`, expected unit"),
    (mapping((fixstr("cpm"), NIL), (fixstr("modularity"), NIL)),
     "invalid value: map, expected map with a single key"),
    (NIL, "invalid type: unit value, expected string or map"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (bin8(b"cpm"), "invalid type: byte array, expected string or map"),
    (array(fixstr("cpm")), "invalid type: sequence, expected string or map"),
    (mapping((fixint(2), NIL)), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
])
def test_quality_refusals(quality, message):
    assert error("CommunityDetectEphemeral", ephemeral(quality=quality)) == message


@pytest.mark.parametrize(("edges", "outcome"), [
    (array(array(fixstr("a"), bin8(b"b"), fixint(3))),
     array(array(fixstr("a"), fixstr("b"), f64(3.0)))),
    (array(array(fixstr("x"), fixstr("y"), f64(math.inf)), array(fixstr("x"), fixstr("y"), f64(-0.0))),
     array(array(fixstr("x"), fixstr("y"), f64(math.inf)), array(fixstr("x"), fixstr("y"), f64(-0.0)))),
    (array(array(fixstr("a"), fixstr("b"))), "invalid length 2, expected a tuple of size 3"),
    (array(array(fixstr("a"), fixstr("b"), fixint(1), fixint(2))), "invalid length 4, expected 3 elements in sequence"),
    (array(fixstr("a")), 'invalid type: string "a", expected a tuple of size 3'),
    (NIL, "invalid type: unit value, expected a sequence"),
    (array(array(fixstr("a"), fixstr("b"), fixstr("w"))), 'invalid type: string "w", expected f64'),
])
def test_edge_list(edges, outcome):
    if isinstance(outcome, str):
        assert error("CommunityDetectEphemeral", ephemeral(edges=edges)) == outcome
    else:
        assert body("CommunityDetectEphemeral", ephemeral(edges=edges)) == ephemeral_body("modularity", outcome)


# --- cluster hierarchy -----------------------------------------------------------------------

def test_refresh_defaults_are_written():
    expected = canonical("ClusterHierarchyRefresh", ("label", NIL), ("resolution", f64(1.0)), ("seed", fixint(0)))
    assert body("ClusterHierarchyRefresh", fixmap(0)) == expected
    assert body("ClusterHierarchyRefresh", params(("label", NIL))) == expected
    assert error("ClusterHierarchyRefresh", params(("seed", negfixint(-1)))) == \
        "invalid value: integer `-1`, expected u64"
    assert error("ClusterHierarchyClusters", params(("level", f64(1.5)))) == \
        "invalid type: floating point `1.5`, expected usize"


# --- graph learning --------------------------------------------------------------------------

def fit(settings_value: bytes) -> bytes:
    return params(("source", SOURCE_A), ("params", settings_value))


def fit_body(settings_written: bytes, writeback: bytes = FALSE) -> bytes:
    return canonical("GraphLearnFit", ("source", SOURCE_A), ("params", settings_written), ("writeback", writeback))


@pytest.mark.parametrize(("given", "written"), [
    (fixmap(0), DEFAULT_SETTINGS),
    (fixarray(0), DEFAULT_SETTINGS),
    (array(fixstr("b")), learning_settings(basis="b")),
    (params(("extra", array(fixint(1))), ("alpha", fixint(1))), learning_settings(alpha=f64(1.0))),
    (mapping((fixint(7), fixint(1)), (fixint(9), params(("x", NIL))), (u64(4), u8(2))),
     learning_settings(lr=f64(2.0), alpha=f64(1.0))),
    (array(fixstr(""), fixint(0), u16(300), fixint(0), fixint(1), f32(0.5), u64(2**64 - 1), negfixint(-2)),
     learning_settings(basis="", degree=fixint(0), hidden=u16(300), epochs=fixint(0), lr=f64(1.0),
                       neg_ratio=f64(0.5), seed=u64(2**64 - 1), alpha=f64(-2.0))),
])
def test_learning_settings(given, written):
    assert body("GraphLearnFit", fit(given)) == fit_body(written)


@pytest.mark.parametrize(("given", "message"), [
    (NIL, "invalid type: unit value, expected struct GraphLearnParams"),
    (fixstr("x"), 'invalid type: string "x", expected struct GraphLearnParams'),
    (array(*[fixstr("b")] + [fixint(0)] * 8), "invalid length 9, expected 8 elements in sequence"),
    (params(("degree", negfixint(-1))), "invalid value: integer `-1`, expected usize"),
    (params(("seed", negfixint(-1))), "invalid value: integer `-1`, expected u64"),
    (params(("lr", fixstr("x"))), 'invalid type: string "x", expected f64'),
    (params(("basis", NIL)), "invalid type: unit value, expected a string"),
    (params(("lr", fixint(1)), ("lr", TRUE)), "duplicate field `lr`"),
    (mapping((TRUE, fixint(1))), "invalid type: boolean `true`, expected field identifier"),
])
def test_learning_settings_refusals(given, message):
    assert error("GraphLearnFit", fit(given)) == message


def predict(**fields: bytes) -> bytes:
    return params(*fields.items())


@pytest.mark.parametrize(("model", "written"), [
    (NIL, NIL),
    (f64(math.nan), NIL),
    (f32(1.5), f64(1.5)),
    (negfixint(-3), negfixint(-3)),
    (array(TRUE, fixstr("x"), fixmap(0)), array(TRUE, fixstr("x"), fixmap(0))),
    # keys sorted, the later of two equal keys wins
    (params(("b", fixint(1)), ("a", fixint(2)), ("b", fixint(3))), params(("a", fixint(2)), ("b", fixint(3)))),
])
def test_model_is_any_json_value(model, written):
    out = body("GraphLearnPredict", predict(model=model, source=SOURCE_A))
    assert out == canonical("GraphLearnPredict", ("model", written), ("source", SOURCE_A),
                            ("candidate_pairs", fixarray(0)), ("top_k", fixint(50)), ("writeback", FALSE))


@pytest.mark.parametrize(("fields", "message"), [
    (dict(source=SOURCE_A), "missing field `model`"),
    (dict(top_k=fixint(1)), "missing field `model`"),
    (dict(model=NIL), "missing field `source`"),
    (dict(model=bin8(b"x"), source=SOURCE_A), "invalid type: byte array, expected any valid JSON value"),
    (dict(model=mapping((bin8(b"k"), NIL)), source=SOURCE_A), "invalid type: byte array, expected a string key"),
    (dict(model=mapping((fixint(1), NIL)), source=SOURCE_A), "invalid type: integer `1`, expected a string key"),
    (dict(model=NIL, source=SOURCE_A, candidate_pairs=NIL), "invalid type: unit value, expected a sequence"),
    (dict(model=NIL, source=SOURCE_A, candidate_pairs=array(fixstr("a"))),
     'invalid type: string "a", expected a tuple of size 2'),
    (dict(model=NIL, source=SOURCE_A, candidate_pairs=array(array(fixstr("a")))),
     "invalid length 1, expected a tuple of size 2"),
    (dict(model=NIL, source=SOURCE_A, candidate_pairs=array(array(fixstr("a"), fixstr("b"), fixstr("c")))),
     "invalid length 3, expected 2 elements in sequence"),
    (dict(model=NIL, source=SOURCE_A, top_k=negfixint(-1)), "invalid value: integer `-1`, expected usize"),
    (dict(model=NIL, source=SOURCE_A, writeback=fixint(1)), "invalid type: integer `1`, expected a boolean"),
    (dict(model=NIL, source=fixmap(0)), "missing field `node_label`"),
])
def test_predict_refusals(fields, message):
    assert error("GraphLearnPredict", predict(**fields)) == message


# --- the canonical fixed point ---------------------------------------------------------------

texts = st.text(max_size=20)
floats = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
counts = st.integers(0, 2**64 - 1)
json_values = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False, allow_infinity=False)
    | texts,
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
    max_leaves=8)
graph_sources = records(("node_label", "direction", "relation", "limit"),
                        texts, texts, st.none() | texts, counts)
learning = records(("basis", "degree", "hidden", "epochs", "lr", "neg_ratio", "seed", "alpha"),
                   texts, counts, counts, counts, floats, floats, counts, floats)
algorithms = st.one_of(
    unit_spelling(["PageRank", "ConnectedComponents", "Bfs"]).filter(
        lambda v: v in ("ConnectedComponents", {"ConnectedComponents": None}, {"ConnectedComponents": {}},
                        {1: None})),
    records(("damping", "iterations"), floats, counts).map(lambda p: {"PageRank": p}),
    records(("source",), texts).map(lambda p: {"Bfs": p}))

STRATEGY = {
    F64: floats, USIZE: counts, U64: counts, RESOLUTION: floats, TEXT: texts, OPT_TEXT: st.none() | texts,
    WEIGHTED: st.lists(st.tuples(texts, floats), max_size=4),
    STR_LIST: st.lists(texts, max_size=4),
    EDGES: st.lists(st.tuples(texts, texts, floats), max_size=4),
    QUALITY: unit_spelling(["modularity", "cpm"]),
    ALGO: algorithms, SOURCE: graph_sources, SETTINGS: learning, JSON: json_values,
    PAIRS: st.lists(st.tuples(texts, texts), max_size=4), BOOL: st.booleans(), TOP_K: counts,
}

FAMILIES = {
    "ranking": ("GetBlastRadius", "PageRank", "PersonalizedPageRank"),
    "distributed": ("DistributedCompute",),
    "matching": ("ComputeSimilarityEdges", "ResolveCandidates", "Vf2SubgraphMatch"),
    "community": ("CommunityDetection", "CommunityDetectEphemeral"),
    "cluster hierarchy": ("ClusterHierarchyRefresh", "ClusterHierarchyClusters", "ClusterHierarchyExpand"),
    "graph learning": ("GraphLearnFit", "GraphLearnPredict"),
}


@pytest.mark.parametrize("family", FAMILIES)
def test_canonical_body_reads_back_to_itself(family):
    @settings(max_examples=150, deadline=None)
    @given(typed_params([BY_NAME[name] for name in FAMILIES[family]], STRATEGY))
    def check(case):
        written_params(*case, strict_map_key=False)

    check()
