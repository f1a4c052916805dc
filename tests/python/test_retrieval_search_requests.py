"""Canonical bodies of the embedding, vector, edge-index and edge-search operations.

`SemanticSearch`, `AddEmbedding` and `BatchL2Normalize` read one flat params map (embeddings as
lists of 32-bit floats, the batch as lists of 64-bit floats). `EdgeIndex` holds one operation
tagged by "op" under the params key "op", whose `create` carries a definition with a kind tagged
by "family"; `EdgeSearch` holds one request under "request", whose query is tagged by "kind".
The tests spell frames byte by byte, check the worked bodies and the refusals that catch real
faults, and feed canonical output back as a frame.
"""

from __future__ import annotations

import math
import struct

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from params_family import Family, FamilyRules, Operation, req
from request_frames import (
    NIL, TRUE, Raw, array, array16, as_frame, bin8, f32, f64, fixarray, fixint, fixmap, fixstr,
    mapping, negfixint, request, text, u8, u16, u32, u64, canonical_params as canonical,
    params_body as body, params_error as error, params_map as params,
)

# --- the flat params rule over the five operations ---------------------------------------------

TEXT = "text"
SINGLES = "f32 list"
COUNT = "count"
VECTORS = "f64 lists"
INDEX_OP = "edge index op"
SEARCH = "edge search request"


def singles(*values: float) -> bytes:
    return array(*(f32(x) for x in values))


def doubles(*values: float) -> bytes:
    return array(*(f64(x) for x in values))


STATUS_OP = params(("op", fixstr("status")))
TEXT_QUERY = params(("kind", fixstr("text")), ("text", fixstr("q")))


def search_request(*tail: tuple[str, bytes], query: bytes = TEXT_QUERY, k: bytes = fixint(5)) -> bytes:
    return params(("index", fixstr("i1")), ("purpose", fixstr("p")), ("query", query), ("k", k), *tail)


SEARCH_WRITTEN = search_request(("edge_type", NIL), ("property_equals", fixarray(0)))

SAMPLE = {
    TEXT: lambda name: (bin8(name.encode() + b"-v"), text(name + "-v")),
    SINGLES: lambda name: (array(fixint(1), f64(2.5)), singles(1.0, 2.5)),
    COUNT: lambda name: (u64(3), fixint(3)),
    VECTORS: lambda name: (array(array(fixint(3), f32(0.5))), array(doubles(3.0, 0.5))),
    INDEX_OP: lambda name: (array(fixstr("status")), STATUS_OP),
    SEARCH: lambda name: (array(fixstr("i1"), fixstr("p"), array(fixstr("text"), fixstr("q")), fixint(5)),
                          SEARCH_WRITTEN),
}

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("AddEmbedding", 201, (req("node_id", TEXT), req("embedding", SINGLES))),
    ("SemanticSearch", 202, (req("query_embedding", SINGLES), req("n_results", COUNT))),
    ("BatchL2Normalize", 205, (req("vectors", VECTORS),)),
    ("EdgeIndex", 444, (req("op", INDEX_OP),)),
    ("EdgeSearch", 445, (req("request", SEARCH),)),
))


class TestFamilyRules(FamilyRules):
    family = Family(SAMPLE, texts=frozenset({TEXT}))
    operations = OPERATIONS


# --- embeddings and vectors ----------------------------------------------------------------------

def search(embedding: bytes, n: bytes = fixint(3)) -> bytes:
    return params(("query_embedding", embedding), ("n_results", n))


def search_body(embedding: bytes, n: bytes = fixint(3)) -> bytes:
    return canonical("SemanticSearch", ("query_embedding", embedding), ("n_results", n))


def test_semantic_search_worked_body():
    given = search(array(fixint(1), f64(2.5)))
    assert body("SemanticSearch", given).hex(" ") == (
        "82 a6 6d 65 74 68 6f 64 ae 53 65 6d 61 6e 74 69 63 53 65 61 72 63 68 a6 70 61 72 61 6d 73"
        " 82 af 71 75 65 72 79 5f 65 6d 62 65 64 64 69 6e 67 92 ca 3f 80 00 00 ca 40 20 00 00 a9 6e"
        " 5f 72 65 73 75 6c 74 73 03")


@pytest.mark.parametrize(("given", "written"), [
    (fixarray(0), fixarray(0)),
    (array(u32(16777217)), array(Raw(b"\xca\x4b\x80\x00\x00"))),  # nearest single, ties to even
    (array(f64(1e40), f64(-1e40)), array(Raw(b"\xca\x7f\x80\x00\x00"), Raw(b"\xca\xff\x80\x00\x00"))),
    (array(negfixint(-3), u64(2**64 - 1)), singles(-3.0, 2.0**64)),
    (array(b"\xcb\xff\xf8\x00\x00\x00\x00\x00\x00"), array(Raw(b"\xca\xff\xc0\x00\x00"))),  # sign kept
    (array(b"\xca\x7f\x80\x00\x01"), array(Raw(b"\xca\x7f\x80\x00\x01"))),  # a single taken as it is
    (array16(2) + f32(1.0) * 2, singles(1.0, 1.0)),  # smallest header
], ids=["empty", "rounded-integer", "beyond-single-range", "integers", "negative-nan", "signalling-nan",
        "header"])
def test_embeddings_are_singles(given, written):
    assert body("SemanticSearch", search(given)) == search_body(written)
    assert body("AddEmbedding", params(("node_id", fixstr("n")), ("embedding", given))) == \
        canonical("AddEmbedding", ("node_id", fixstr("n")), ("embedding", written))


@pytest.mark.parametrize(("given", "message"), [
    (search(fixmap(0)), "invalid type: map, expected a sequence"),
    (search(NIL), "invalid type: unit value, expected a sequence"),
    (search(array(fixint(1), TRUE)), "invalid type: boolean `true`, expected f32"),
    (search(array(fixstr("1"))), 'invalid type: string "1", expected f32'),
    (search(fixarray(0), f64(2.5)), "invalid type: floating point `2.5`, expected usize"),
    (search(fixarray(0), negfixint(-1)), "invalid value: integer `-1`, expected usize"),
    (search(fixarray(0), NIL), "invalid type: unit value, expected usize"),
    (params(("n_results", fixint(3))), "missing field `query_embedding`"),
    (mapping((fixint(2), fixint(1))), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (params(("query_embedding", array(fixint(1), f64(2.5))), ("n_results", fixint(3)), ("graph", fixstr("g"))),
     "unknown field `graph`, expected `query_embedding` or `n_results`"),
    (array(array(f64(0.5), f64(1.0)), fixint(3)),
     "invalid type: sequence, expected struct variant Method::SemanticSearch"),
])
def test_semantic_search_refusals(given, message):
    assert error("SemanticSearch", given) == message


def test_semantic_search_counts():
    assert body("SemanticSearch", search(fixarray(0), fixint(0))) == search_body(fixarray(0), fixint(0))
    assert body("SemanticSearch", search(fixarray(0), u64(2**64 - 1))) == search_body(fixarray(0), u64(2**64 - 1))
    assert body("SemanticSearch", search(fixarray(0), Raw(b"\xd3" + struct.pack(">q", 300)))) == \
        search_body(fixarray(0), u16(300))
    by_index = mapping((fixint(0), array(fixint(1))), (u8(1), fixint(3)))
    assert body("SemanticSearch", by_index) == search_body(singles(1.0))


def test_add_embedding_refusals():
    assert error("AddEmbedding", params(("node_id", fixstr("a")), ("node_id", fixstr("b")))) == \
        "duplicate field `node_id`"
    assert error("AddEmbedding", params(("embedding", fixarray(0)))) == "missing field `node_id`"
    assert error("AddEmbedding", params(("node_id", fixstr("a")))) == "missing field `embedding`"


def vectors(value: bytes) -> bytes:
    return params(("vectors", value))


def test_vectors_of_any_lengths_are_doubles():
    given = vectors(array(array(fixint(3), fixint(4)), fixarray(0), array(f32(1.5))))
    assert body("BatchL2Normalize", given) == canonical(
        "BatchL2Normalize", ("vectors", array(doubles(3.0, 4.0), fixarray(0), doubles(1.5))))
    assert body("BatchL2Normalize", vectors(fixarray(0))) == canonical("BatchL2Normalize", ("vectors", fixarray(0)))
    # A float 64 is kept to the bit, a non-finite one included.
    exact = array(array(f64(0.1), f64(math.inf), u64(2**53 + 1)))
    assert body("BatchL2Normalize", vectors(exact)) == canonical(
        "BatchL2Normalize", ("vectors", array(doubles(0.1, math.inf, float(2**53)))))


@pytest.mark.parametrize(("given", "message"), [
    (vectors(array(fixint(1), fixint(2))), "invalid type: integer `1`, expected a sequence"),
    (vectors(fixmap(0)), "invalid type: map, expected a sequence"),
    (vectors(array(array(fixstr("x")))), 'invalid type: string "x", expected f64'),
    (vectors(array(array(NIL))), "invalid type: unit value, expected f64"),
    (fixmap(0), "missing field `vectors`"),
    (mapping((fixint(1), fixarray(0))), "invalid value: integer `1`, expected field index 0 <= i < 1"),
])
def test_vectors_refusals(given, message):
    assert error("BatchL2Normalize", given) == message


# --- edge index ------------------------------------------------------------------------------------

def index_op(op: bytes) -> bytes:
    return params(("op", op))


def index_body(op: bytes) -> bytes:
    return canonical("EdgeIndex", ("op", op))


def definition(kind: bytes, order=("name", "property", "kind", "purpose")) -> bytes:
    values = {"name": fixstr("i1"), "property": fixstr("emb"), "kind": kind, "purpose": fixstr("p")}
    return params(*((key, values[key]) for key in order))


VECTOR_COSINE = params(("family", fixstr("vector")), ("metric", fixstr("cosine")))
TEXT_KIND = params(("family", fixstr("text")))


def create(kind: bytes = VECTOR_COSINE, **kw) -> bytes:
    return params(("op", fixstr("create")), ("definition", definition(kind, **kw)))


def test_edge_index_worked_body():
    assert body("EdgeIndex", index_op(create())).hex(" ") == (
        "82 a6 6d 65 74 68 6f 64 a9 45 64 67 65 49 6e 64 65 78 a6 70 61 72 61 6d 73 81 a2 6f 70 82"
        " a2 6f 70 a6 63 72 65 61 74 65 aa 64 65 66 69 6e 69 74 69 6f 6e 84 a4 6e 61 6d 65 a2 69 31"
        " a8 70 72 6f 70 65 72 74 79 a3 65 6d 62 a4 6b 69 6e 64 82 a6 66 61 6d 69 6c 79 a6 76 65 63"
        " 74 6f 72 a6 6d 65 74 72 69 63 a6 63 6f 73 69 6e 65 a7 70 75 72 70 6f 73 65 a1 70")


@pytest.mark.parametrize(("given", "written"), [
    (STATUS_OP, STATUS_OP),
    (params(("op", fixstr("status")), ("name", fixstr("x"))), STATUS_OP),  # other entries dropped
    (params(("name", fixint(7)), ("op", fixint(3))), STATUS_OP),
    (array(fixstr("status")), STATUS_OP),
    (params(("op", fixint(2)), ("name", fixstr("i1"))), params(("op", fixstr("drop")), ("name", fixstr("i1")))),
    (params(("name", fixstr("i1")), ("op", bin8(b"refresh"))),
     params(("op", fixstr("refresh")), ("name", fixstr("i1")))),
    (array(fixstr("refresh"), fixstr("i1")), params(("op", fixstr("refresh")), ("name", fixstr("i1")))),
    (mapping((fixstr("op"), u64(1)), (fixint(0), fixstr("i1"))),
     params(("op", fixstr("refresh")), ("name", fixstr("i1")))),
    # A definition in any key order, or as a sequence, is written in declaration order.
    (create(order=("kind", "property", "purpose", "name")), create()),
    (array(fixstr("create"), array(fixstr("i1"), fixstr("emb"), array(fixstr("vector"), fixstr("cosine")),
                                   fixstr("p"))), create()),
    (create(params(("metric", fixstr("cosine")), ("family", fixstr("vector")))), create()),
    (create(params(("family", fixstr("text")), ("metric", fixstr("l2")))), create(TEXT_KIND)),
    (create(params(("family", fixint(1)))), create(TEXT_KIND)),
    (create(params(("family", fixstr("vector")), ("metric", params(("inner_product", NIL))))),
     create(params(("family", fixstr("vector")), ("metric", fixstr("inner_product"))))),
    (create(params(("family", fixstr("vector")), ("metric", mapping((fixint(0), fixmap(0)))))),
     create(params(("family", fixstr("vector")), ("metric", fixstr("l2"))))),
    # Texts are carried as sent: empty and unchecked.
    (params(("op", fixstr("drop")), ("name", bin8(b""))), params(("op", fixstr("drop")), ("name", fixstr("")))),
], ids=["status", "status-drops-entries", "status-by-index", "status-sequence", "drop-by-index", "bin-tag",
        "refresh-sequence", "field-by-index", "definition-order", "definition-sequence", "tag-last",
        "text-drops-metric", "text-by-index", "metric-map", "metric-index", "empty-name"])
def test_edge_index_operations(given, written):
    assert body("EdgeIndex", index_op(given)) == index_body(written)


def kind_error(kind: bytes) -> str:
    return error("EdgeIndex", index_op(create(kind)))


@pytest.mark.parametrize(("given", "message"), [
    (params(("op", fixstr("drop")), ("name", fixstr("i1")), ("force", TRUE)),
     "unknown field `force`, expected `name`"),
    (params(("op", fixint(4)), ("name", fixstr("i1"))), "invalid value: integer `4`, expected variant index 0 <= i < 4"),
    (params(("op", u16(1))), "invalid type: integer `1`, expected variant identifier"),
    (params(("op", fixstr("rebuild"))),
     "unknown variant `rebuild`, expected one of `create`, `refresh`, `drop`, `status`"),
    (params(("name", fixstr("i1"))), "missing field `op`"),
    (params(("op", fixstr("drop"))), "missing field `name`"),
    (params(("op", fixstr("create"))), "missing field `definition`"),
    (params(("op", fixstr("drop")), ("op", fixint(9))), "duplicate field `op`"),
    (params(("op", fixstr("drop")), ("name", fixstr("a")), ("name", fixstr("b"))), "duplicate field `name`"),
    (params(("op", fixstr("drop")), (fixint(1), fixstr("a"))),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (array(fixstr("status"), fixstr("x")), "invalid length 1, expected 0 elements in sequence"),
    (fixarray(0), "missing field `op`"),
    (array(fixstr("drop")), "invalid length 0, expected struct variant EdgeIndexOp::Drop with 1 element"),
    (array(fixstr("create")), "invalid length 0, expected struct variant EdgeIndexOp::Create with 1 element"),
    (array(fixstr("drop"), fixstr("a"), fixstr("b")), "invalid length 2, expected 1 element in sequence"),
    (fixstr("status"), 'invalid type: string "status", expected internally tagged enum EdgeIndexOp'),
    (params(("op", fixstr("drop")), ("name", fixint(5))), "invalid type: integer `5`, expected a string"),
])
def test_edge_index_operation_refusals(given, message):
    assert error("EdgeIndex", index_op(given)) == message


def test_edge_index_params_refusals():
    assert error("EdgeIndex", fixmap(0)) == "missing field `op`"
    assert error("EdgeIndex", params(("op", STATUS_OP), ("graph", fixstr("g")))) == \
        "unknown field `graph`, expected `op`"
    # The sequence the writer gives without the struct-map flag is not read as params.
    assert error("EdgeIndex", array(array(fixstr("status")))) == \
        "invalid type: sequence, expected struct variant Method::EdgeIndex"


@pytest.mark.parametrize(("kind", "message"), [
    (params(("family", fixstr("vector"))), "missing field `metric`"),
    (params(("family", fixstr("graph"))), "unknown variant `graph`, expected `vector` or `text`"),
    (params(("metric", fixstr("l2"))), "missing field `family`"),
    (params(("family", fixint(2))), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (params(("family", fixstr("vector")), ("metric", fixstr("l2")), ("dims", fixint(3))),
     "unknown field `dims`, expected `metric`"),
    (array(fixstr("vector")), "invalid length 0, expected struct variant EdgeIndexKind::Vector with 1 element"),
    (array(fixstr("text"), fixstr("l2")), "invalid length 1, expected 0 elements in sequence"),
    (NIL, "invalid type: unit value, expected internally tagged enum EdgeIndexKind"),
    (params(("family", fixstr("vector")), ("metric", fixstr("dot"))),
     "unknown variant `dot`, expected one of `l2`, `cosine`, `inner_product`"),
    (params(("family", fixstr("vector")), ("metric", fixint(1))),
     "invalid type: integer `1`, expected string or map"),
    (params(("family", fixstr("vector")), ("metric", bin8(b"l2"))),
     "invalid type: byte array, expected string or map"),
    (params(("family", fixstr("vector")), ("metric", fixmap(0))),
     "invalid value: map, expected map with a single key"),
    (params(("family", fixstr("vector")), ("metric", params(("l2", NIL), ("cosine", NIL)))),
     "invalid value: map, expected map with a single key"),
    (params(("family", fixstr("vector")), ("metric", mapping((fixint(3), NIL)))),
     "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (params(("family", fixstr("vector")), ("metric", params(("l2", TRUE)))),
     "invalid type: boolean `true`, expected unit"),
])
def test_edge_index_kind_refusals(kind, message):
    assert kind_error(kind) == message


def test_definition_refusals():
    def definition_error(value: bytes) -> str:
        return error("EdgeIndex", index_op(params(("op", fixstr("create")), ("definition", value))))

    assert definition_error(params(("name", fixstr("i1")), ("kind", TEXT_KIND))) == "missing field `property`"
    assert definition_error(array(fixstr("i1"), fixstr("emb"), TEXT_KIND)) == \
        "invalid length 3, expected struct EdgeIndexDefinition with 4 elements"
    assert definition_error(array(fixstr("i1"), fixstr("emb"), TEXT_KIND, fixstr("p"), NIL)) == \
        "invalid length 5, expected 4 elements in sequence"
    assert definition_error(mapping((fixint(4), NIL))) == "invalid value: integer `4`, expected field index 0 <= i < 4"
    assert definition_error(params(("label", NIL))) == \
        "unknown field `label`, expected one of `name`, `property`, `kind`, `purpose`"
    assert definition_error(fixstr("i1")) == 'invalid type: string "i1", expected struct EdgeIndexDefinition'


# --- edge search -----------------------------------------------------------------------------------

def search_params(request_value: bytes) -> bytes:
    return params(("request", request_value))


def search_written(*, query: bytes = TEXT_QUERY, k: bytes = fixint(5), edge_type: bytes = NIL,
                   filters: bytes = fixarray(0)) -> bytes:
    return canonical("EdgeSearch", ("request", search_request(("edge_type", edge_type),
                                                              ("property_equals", filters),
                                                              query=query, k=k)))


def vector_query(vector: bytes) -> bytes:
    return params(("kind", fixstr("vector")), ("vector", vector))


def filter_(prop: str, value: bytes) -> bytes:
    return params(("property", fixstr(prop)), ("value", value))


def test_edge_search_worked_body():
    given = search_params(search_request(("edge_type", fixstr("cites")),
                                         ("property_equals", array(filter_("lang", fixstr("en")))),
                                         query=vector_query(array(f64(0.5), fixint(1)))))
    assert body("EdgeSearch", given).hex(" ") == (
        "82 a6 6d 65 74 68 6f 64 aa 45 64 67 65 53 65 61 72 63 68 a6 70 61 72 61 6d 73 81 a7 72 65"
        " 71 75 65 73 74 86 a5 69 6e 64 65 78 a2 69 31 a7 70 75 72 70 6f 73 65 a1 70 a5 71 75 65 72"
        " 79 82 a4 6b 69 6e 64 a6 76 65 63 74 6f 72 a6 76 65 63 74 6f 72 92 ca 3f 00 00 00 ca 3f 80"
        " 00 00 a1 6b 05 a9 65 64 67 65 5f 74 79 70 65 a5 63 69 74 65 73 af 70 72 6f 70 65 72 74 79"
        " 5f 65 71 75 61 6c 73 91 82 a8 70 72 6f 70 65 72 74 79 a4 6c 61 6e 67 a5 76 61 6c 75 65 a2"
        " 65 6e")


@pytest.mark.parametrize(("given", "written"), [
    # The four required values as a sequence: no edge type, no filters.
    (array(fixstr("i1"), fixstr("p"), TEXT_QUERY, fixint(5)), search_written()),
    (array(fixstr("i1"), fixstr("p"), TEXT_QUERY, fixint(5), fixstr("cites")), search_written(edge_type=fixstr("cites"))),
    (search_request(("edge_type", NIL)), search_written()),
    (search_request(query=params(("kind", fixint(1)), ("text", fixstr("q")))), search_written()),
    (search_request(query=params(("text", fixstr("q")), ("kind", bin8(b"text")))), search_written()),
    (search_request(query=array(fixstr("vector"), array(f64(0.5), fixint(1)))),
     search_written(query=vector_query(singles(0.5, 1.0)))),
    (search_request(query=vector_query(array(f64(1e40)))),
     search_written(query=vector_query(array(Raw(b"\xca\x7f\x80\x00\x00"))))),
    (search_request(k=u64(4294967295)), search_written(k=u32(4294967295))),
    # Filter values are lenient JSON: object members in key order, the last repeated key wins,
    # a non-finite number becomes null, integers take their smallest form.
    (search_request(("property_equals", array(filter_("m", params(("b", fixint(1)), ("a", fixint(2))))))),
     search_written(filters=array(filter_("m", params(("a", fixint(2)), ("b", fixint(1))))))),
    (search_request(("property_equals", array(filter_("m", params(("a", fixint(1)), ("a", fixint(2))))))),
     search_written(filters=array(filter_("m", params(("a", fixint(2))))))),
    (search_request(("property_equals", array(array(fixstr("w"), f64(math.nan)), filter_("n", u64(7))))),
     search_written(filters=array(filter_("w", NIL), filter_("n", fixint(7))))),
    (search_request(("property_equals", array(filter_("v", array(f32(0.5), TRUE, Raw(b"\xd0\x05")))))),
     search_written(filters=array(filter_("v", array(f64(0.5), TRUE, fixint(5)))))),
], ids=["four-values", "five-values", "nil-edge-type", "tag-index", "tag-last-as-bin", "vector-sequence",
        "beyond-single-range", "k-max", "object-order", "repeated-key", "nan-to-null", "json-numbers"])
def test_edge_search_requests(given, written):
    assert body("EdgeSearch", search_params(given)) == written


@pytest.mark.parametrize("n", [8192, 16])
def test_bounded_lists_take_exactly_their_cap(n):
    if n == 8192:
        given = search_request(query=vector_query(array16(n) + fixint(1) * n))
        written = search_written(query=vector_query(array16(n) + f32(1.0) * n))
    else:
        given = search_request(("property_equals", array16(n) + filter_("p", NIL) * n))
        written = search_written(filters=array16(n) + filter_("p", NIL) * n)
    assert body("EdgeSearch", search_params(given)) == written


@pytest.mark.parametrize(("given", "message"), [
    (search_request(query=vector_query(array16(8193) + NIL * 8193)), "collection exceeds 8192 items"),
    (search_request(("property_equals", array16(17) + TRUE * 17)), "collection exceeds 16 items"),
    (search_request(query=vector_query(fixmap(0))), "invalid type: map, expected an array containing at most 8192 items"),
    (search_request(("property_equals", NIL)), "invalid type: unit value, expected an array containing at most 16 items"),
    (search_request(query=vector_query(array(fixstr("x")))), 'invalid type: string "x", expected f32'),
    (params(("index", fixstr("i1")), ("query", TEXT_QUERY)), "missing field `purpose`"),
    (params(("index", fixstr("i1")), ("purpose", fixstr("p")), ("query", TEXT_QUERY)), "missing field `k`"),
    (search_request(k=u64(4294967296)), "invalid value: integer `4294967296`, expected u32"),
    (search_request(k=negfixint(-1)), "invalid value: integer `-1`, expected u32"),
    (search_request(k=f64(2.5)), "invalid type: floating point `2.5`, expected u32"),
    (search_request(("edge_type", fixint(1))), "invalid type: integer `1`, expected a string"),
    (search_request(("index", fixstr("again"))), "duplicate field `index`"),
    (mapping((fixint(6), NIL)), "invalid value: integer `6`, expected field index 0 <= i < 6"),
    (params(("limit", NIL)),
     "unknown field `limit`, expected one of `index`, `purpose`, `query`, `k`, `edge_type`, `property_equals`"),
    (array(fixstr("i1"), fixstr("p"), TEXT_QUERY), "invalid length 3, expected struct EdgeSearchRequest with 6 elements"),
    (array(fixstr("i1"), fixstr("p"), TEXT_QUERY, fixint(5), NIL, fixarray(0), NIL),
     "invalid length 7, expected 6 elements in sequence"),
    (NIL, "invalid type: unit value, expected struct EdgeSearchRequest"),
    # The query.
    (search_request(query=params(("text", fixstr("x")))), "missing field `kind`"),
    (search_request(query=params(("kind", fixstr("text")), ("text", fixstr("x")), ("lang", fixstr("en")))),
     "unknown field `lang`, expected `text`"),
    (search_request(query=params(("kind", fixstr("image")))), "unknown variant `image`, expected `vector` or `text`"),
    (search_request(query=params(("kind", fixint(2)))), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (search_request(query=params(("kind", fixstr("text")), ("kind", fixstr("text")))), "duplicate field `kind`"),
    (search_request(query=params(("kind", fixstr("vector")))), "missing field `vector`"),
    (search_request(query=params(("kind", fixstr("text")), (fixint(1), fixstr("x")))),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (search_request(query=array(fixstr("text"))),
     "invalid length 0, expected struct variant EdgeSearchQuery::Text with 1 element"),
    (search_request(query=array(fixstr("text"), fixstr("a"), fixstr("b"))),
     "invalid length 2, expected 1 element in sequence"),
    (search_request(query=fixarray(0)), "missing field `kind`"),
    (search_request(query=fixstr("q")), 'invalid type: string "q", expected internally tagged enum EdgeSearchQuery'),
    # The property filters.
    (search_request(("property_equals", array(filter_("p", bin8(b"x"))))),
     "invalid type: byte array, expected any valid JSON value"),
    (search_request(("property_equals", array(filter_("p", mapping((fixint(1), NIL)))))),
     "invalid type: integer `1`, expected a string key"),
    (search_request(("property_equals", array(params(("value", NIL))))), "missing field `property`"),
    (search_request(("property_equals", array(params(("property", fixstr("p")))))), "missing field `value`"),
    (search_request(("property_equals", array(params(("op", NIL))))),
     "unknown field `op`, expected `property` or `value`"),
    (search_request(("property_equals", array(array(fixstr("p"))))),
     "invalid length 1, expected struct EdgePropertyEquals with 2 elements"),
    (search_request(("property_equals", array(fixstr("p")))),
     'invalid type: string "p", expected struct EdgePropertyEquals'),
])
def test_edge_search_refusals(given, message):
    assert error("EdgeSearch", search_params(given)) == message


def test_edge_search_params_refusals():
    assert error("EdgeSearch", fixmap(0)) == "missing field `request`"
    assert error("EdgeSearch", params(("query", TEXT_QUERY))) == "unknown field `query`, expected `request`"
    assert error("EdgeSearch", array(array(fixstr("i1"), fixstr("p"), TEXT_QUERY, fixint(5)))) == \
        "invalid type: sequence, expected struct variant Method::EdgeSearch"


# --- canonical bodies read back unchanged ----------------------------------------------------------

texts = st.text(max_size=20)
numbers = st.floats(width=32, allow_nan=False) | st.integers(-2**63, 2**64 - 1)
doubles_in = st.floats(allow_nan=False) | st.integers(-2**53, 2**53)
json_leaf = st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False) | texts
json_value = st.recursive(json_leaf, lambda inner: st.lists(inner, max_size=3) |
                          st.dictionaries(texts, inner, max_size=3), max_leaves=8)


def fixed_point(name: str, value) -> bytes:
    out = _canonical_request_body(request(fixstr(name), ("params", msgpack.packb(value, use_bin_type=True))))
    assert _canonical_request_body(as_frame(out)) == out
    return out


@settings(max_examples=200, deadline=None)
@given(st.one_of(
    st.builds(lambda e, n: ("SemanticSearch", {"query_embedding": e, "n_results": n}),
              st.lists(numbers, max_size=8), st.integers(0, 2**64 - 1)),
    st.builds(lambda i, e: ("AddEmbedding", {"embedding": e, "node_id": i}), texts, st.lists(numbers, max_size=8)),
    st.builds(lambda v: ("BatchL2Normalize", {"vectors": v}), st.lists(st.lists(doubles_in, max_size=4), max_size=4)),
))
def test_embedding_bodies_read_back_to_themselves(case):
    name, value = case
    decoded = msgpack.unpackb(fixed_point(name, value))
    assert decoded["method"] == name
    if name == "BatchL2Normalize":
        assert decoded["params"]["vectors"] == [[float(x) for x in v] for v in value["vectors"]]


metrics = st.sampled_from(["l2", "cosine", "inner_product"])
kinds = st.one_of(st.builds(lambda m: {"metric": m, "family": "vector"}, metrics), st.just(["text"]),
                  st.builds(lambda m: ["vector", m], metrics))
index_ops = st.one_of(
    st.builds(lambda n, p, k, u: {"definition": [n, p, k, u], "op": "create"}, texts, texts, kinds, texts),
    st.builds(lambda o, n: {"name": n, "op": o}, st.sampled_from(["refresh", "drop"]), texts),
    st.builds(lambda o, n: [o, n], st.sampled_from([1, 2]), texts),
    st.just({"op": "status", "extra": 1}),
)


@settings(max_examples=200, deadline=None)
@given(index_ops)
def test_edge_index_bodies_read_back_to_themselves(op):
    decoded = msgpack.unpackb(fixed_point("EdgeIndex", {"op": op}))
    assert list(decoded["params"]["op"])[0] == "op"  # the tag is written first


queries = st.one_of(st.builds(lambda t: {"text": t, "kind": "text"}, texts),
                    st.builds(lambda v: ["vector", v], st.lists(numbers, max_size=8)))
filters = st.lists(st.builds(lambda p, v: {"value": v, "property": p}, texts, json_value), max_size=4)


@settings(max_examples=200, deadline=None)
@given(texts, texts, queries, st.integers(0, 2**32 - 1), st.none() | texts, filters)
def test_edge_search_bodies_read_back_to_themselves(index, purpose, query, k, edge_type, filter_list):
    value = {"request": {"property_equals": filter_list, "k": k, "query": query, "purpose": purpose,
                         "index": index, "edge_type": edge_type}}
    decoded = msgpack.unpackb(fixed_point("EdgeSearch", value))
    assert list(decoded["params"]["request"]) == ["index", "purpose", "query", "k", "edge_type", "property_equals"]
