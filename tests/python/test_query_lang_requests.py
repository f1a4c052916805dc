"""Canonical bodies of the query-language, view and plan-carrying operations.

SQL, Cypher, GraphQL, natural-language and SPARQL queries, planned and materialized views, the
operations that address an object by its name alone, and the operations that carry a query plan
all read their params map by one family rule (map only, keys by name as str or bin or by field
index, unknown keys refused, required keys reported in declaration order, optional keys taking
their defaults) and write {"method": name, "params": {every field in declaration order}} back.
The tests check the documented bodies byte for byte, the family's error texts per operation,
each field kind's accepted forms and refusals, and that canonical bodies read back to themselves.
"""

from __future__ import annotations

import math

import msgpack
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from request_frames import (
    check_documented_body, FALSE, NIL, TRUE, array, bin8, f32, f64, fixarray, fixint, fixmap,
    fixstr, i8, i64, mapping, negfixint, text, u8, u16, u64, params_body as body,
    params_error as error, canonical_params as canonical, params_map as params,
    method_expecting as expecting,
)
from params_family import Family, FamilyRules, Operation, opt, req, typed_params, written_params

# --- the operations --------------------------------------------------------------------------

TEXT = "text"
BYTES = "bytes"
MODE = "access mode"
JSON = "json"
BOOL = "bool"
TEXTS = "text list"
SOURCES = "external sources"
PLAN = "plan"
ALGO = "algorithm"
U64 = "u64"

EMPTY_PLAN = fixmap(1) + fixstr("ops") + fixarray(0)

# The canonical value an absent optional field takes.
DEFAULT = {TEXT: fixstr(""), BYTES: bin8(b""), BOOL: FALSE, SOURCES: fixarray(0)}


NAME_ONLY = (req("name", TEXT),)
PLAN_ONLY = (req("plan", PLAN),)

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("Sql", 299, (req("query", TEXT), opt("params_msgpack", BYTES))),
    ("CypherQuery", 300, (req("query", TEXT), req("mode", MODE))),
    ("GraphQl", 301, (req("query", TEXT), req("variables", JSON))),
    ("NlQuery", 320, (req("text", TEXT), opt("graph", TEXT))),
    ("Sparql", 380, (req("query", TEXT), opt("base_iri", TEXT), opt("type_convention", TEXT),
                     opt("explain", BOOL))),
    ("SparqlVirtual", 381, (req("query", TEXT), req("mapping", TEXT), req("tables", TEXTS),
                            opt("external_sources", SOURCES))),
    ("UnifiedQuery", 303, PLAN_ONLY),
    ("ExplainPlan", 305, PLAN_ONLY),
    ("ExplainProvenance", 306, PLAN_ONLY),
    ("ExplainPolicy", 308, PLAN_ONLY),
    ("RecomputeMaterialization", 312,
     (req("derived_id", TEXT), req("expected_source_graph_version", U64))),
    ("CreateMatView", 326, (req("name", TEXT), req("graphs", TEXTS), req("algo", ALGO))),
    ("GetMatView", 327, NAME_ONLY),
    ("RefreshMatView", 328, NAME_ONLY),
    ("PlanMatViewDefine", 329, (req("name", TEXT), req("graph", TEXT), req("plan", PLAN))),
    ("PlanMatViewGet", 330, NAME_ONLY),
    ("PlanMatViewRefresh", 331, NAME_ONLY),
    ("PlanMatViewDrop", 332, NAME_ONLY),
    ("ReadContinuousQuery", 392, NAME_ONLY),
    ("DropContinuousQuery", 393, NAME_ONLY),
    ("DropTrigger", 396, NAME_ONLY),
))
BY_NAME = {op.name: op for op in OPERATIONS}
NAME_ONLY_OPS = [op.name for op in OPERATIONS if op.fields == NAME_ONLY]
PLAN_OPS = [op.name for op in OPERATIONS if op.fields == PLAN_ONLY]


# --- frames and canonical bodies -------------------------------------------------------------

def source(name: str, dsn: str, table: str) -> bytes:
    return params(("name", fixstr(name)), ("dsn", fixstr(dsn)), ("table", fixstr(table)))


# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    BYTES: lambda field: (array(fixint(1), fixint(2)), bin8(b"\x01\x02")),  # integer list -> bin
    MODE: lambda field: (params(("write", NIL)), fixstr("write")),
    JSON: lambda field: (params(("b", i8(1)), ("a", f32(1.5))),
                         params(("a", f64(1.5)), ("b", fixint(1)))),
    BOOL: lambda field: (TRUE, TRUE),
    TEXTS: lambda field: (array(fixstr("t1"), bin8("t2"), fixstr("t1")),
                          array(fixstr("t1"), fixstr("t2"), fixstr("t1"))),
    SOURCES: lambda field: (array(array(fixstr("s"), fixstr("dsn"), fixstr("tab"))),
                            array(source("s", "dsn", "tab"))),
    PLAN: lambda field: (array(array(params(("Limit", array(fixint(5)))))),
                         fixmap(1) + fixstr("ops") + array(params(("Limit", params(("k", fixint(5))))))),
    ALGO: lambda field: (params(("Bfs", array(fixstr("a")))),
                         params(("Bfs", params(("source", fixstr("a")))))),
    U64: lambda field: (u64(300), u16(300)),
}


FAMILY = Family(SAMPLE, DEFAULT, texts=frozenset({TEXT}))


# --- documented bodies -----------------------------------------------------------------------

def hexed(*parts: str | bytes) -> str:
    return b"".join(p.encode() if isinstance(p, str) else p for p in parts).hex(" ")


def method(name: str) -> bytes:
    return b"\x82\xa6method" + fixstr(name) + b"\xa6params"


DOCUMENTED_BODIES = [
    pytest.param("Sql", params(("query", fixstr("SELECT 1"))),
                 hexed(method("Sql"), b"\x82\xa5query\xa8SELECT 1\xaeparams_msgpack\xc4\x00"),
                 id="Sql-query-only"),
    pytest.param("Sql", params(("query", fixstr("q")), ("params_msgpack", fixstr("abc"))),
                 hexed(method("Sql"), b"\x82\xa5query\xa1q\xaeparams_msgpack\xc4\x03abc"),
                 id="Sql-str-payload"),
    pytest.param("CypherQuery", params(("query", fixstr("q")), ("mode", params(("write", fixmap(0))))),
                 hexed(method("CypherQuery"), b"\x82\xa5query\xa1q\xa4mode\xa5write"),
                 id="CypherQuery"),
    pytest.param("GraphQl", params(("query", fixstr("q")), ("variables", NIL)),
                 hexed(method("GraphQl"), b"\x82\xa5query\xa1q\xa9variables\xc0"),
                 id="GraphQl-no-variables"),
    pytest.param("GraphQl",
                 params(("query", fixstr("q")),
                        ("variables", params(("b", fixint(1)), ("a", fixint(2)), ("a", fixint(3))))),
                 hexed(method("GraphQl"), b"\x82\xa5query\xa1q\xa9variables\x82\xa1a\x03\xa1b\x01"),
                 id="GraphQl-duplicate-key"),
    pytest.param("NlQuery", params(("text", fixstr("who?"))),
                 hexed(method("NlQuery"), b"\x82\xa4text\xa4who?\xa5graph\xa0"), id="NlQuery"),
    pytest.param("Sparql", params(("query", fixstr("q"))),
                 hexed(method("Sparql"),
                       b"\x84\xa5query\xa1q\xa8base_iri\xa0\xaftype_convention\xa0\xa7explain\xc2"),
                 id="Sparql-query-only"),
    pytest.param("SparqlVirtual",
                 params(("query", fixstr("q")), ("mapping", fixstr("m")), ("tables", fixarray(0))),
                 hexed(method("SparqlVirtual"),
                       b"\x84\xa5query\xa1q\xa7mapping\xa1m\xa6tables\x90\xb0external_sources\x90"),
                 id="SparqlVirtual-no-sources"),
    pytest.param("PlanMatViewGet", params(("name", fixstr("v"))),
                 hexed(method("PlanMatViewGet"), b"\x81\xa4name\xa1v"), id="PlanMatViewGet"),
    pytest.param("PlanMatViewDefine",
                 params(("name", fixstr("v")), ("graph", fixstr("g")), ("plan", EMPTY_PLAN)),
                 hexed(method("PlanMatViewDefine"),
                       b"\x83\xa4name\xa1v\xa5graph\xa1g\xa4plan\x81\xa3ops\x90"),
                 id="PlanMatViewDefine"),
    pytest.param("CreateMatView",
                 params(("name", fixstr("v")), ("graphs", fixarray(0)),
                        ("algo", fixstr("ConnectedComponents"))),
                 hexed(method("CreateMatView"),
                       b"\x83\xa4name\xa1v\xa6graphs\x90\xa4algo\xb3ConnectedComponents"),
                 id="CreateMatView"),
    pytest.param("RecomputeMaterialization",
                 params(("derived_id", fixstr("d")), ("expected_source_graph_version", u16(300))),
                 hexed(method("RecomputeMaterialization"),
                       b"\x82\xaaderived_id\xa1d\xbdexpected_source_graph_version\xcd\x01\x2c"),
                 id="RecomputeMaterialization"),
    pytest.param("ExplainPlan", params(("plan", EMPTY_PLAN)),
                 hexed(method("ExplainPlan"), b"\x81\xa4plan\x81\xa3ops\x90"), id="ExplainPlan"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    # The method may also be named by its index in the operation table.
    check_documented_body(name, given, expected)


# --- the family rules, per operation ---------------------------------------------------------

class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- SQL -------------------------------------------------------------------------------------

def sql(payload: bytes) -> bytes:
    return params(("query", fixstr("q")), ("params_msgpack", payload))


def sql_body(payload: bytes) -> bytes:
    return canonical("Sql", ("query", fixstr("q")), ("params_msgpack", payload))


@pytest.mark.parametrize(("payload", "expected"), [
    (bin8(b""), sql_body(bin8(b""))),
    (fixstr(""), sql_body(bin8(b""))),
    (fixarray(0), sql_body(bin8(b""))),
    (fixstr("abc"), sql_body(b"\xc4\x03abc")),
    (array(fixint(1), u8(255), u64(0)), sql_body(bin8(b"\x01\xff\x00"))),
    # Opaque: bytes that are no MessagePack at all pass unchanged.
    (bin8(b"\xc1\xc1"), sql_body(bin8(b"\xc1\xc1"))),
    (b"\xc5\x01\x00" + b"\x07" * 256, sql_body(b"\xc5\x01\x00" + b"\x07" * 256)),
    (array(fixint(1), fixint(2), u16(300)), "invalid value: integer `300`, expected u8"),
    (array(negfixint(-1)), "invalid value: integer `-1`, expected u8"),
    (array(fixstr("x")), 'invalid type: string "x", expected u8'),
    (array(f64(1.0)), "invalid type: floating point `1.0`, expected u8"),
    (fixint(5), "invalid type: integer `5`, expected byte array"),
    (NIL, "invalid type: unit value, expected byte array"),
    (fixmap(0), "invalid type: map, expected byte array"),
], ids=["empty-bin", "empty-str", "empty-array", "str", "integers", "not-msgpack", "bin16",
        "300", "negative", "text-element", "float-element", "integer", "nil", "map"])
def test_sql_params_msgpack(payload, expected):
    if isinstance(expected, str):
        assert error("Sql", sql(payload)) == expected
    else:
        assert body("Sql", sql(payload)) == expected


# --- Cypher access mode ----------------------------------------------------------------------

def cypher(mode: bytes) -> bytes:
    return params(("query", fixstr("q")), ("mode", mode))


@pytest.mark.parametrize(("mode", "expected"), [
    (fixstr("read"), "read"),
    (fixstr("write"), "write"),
    (bin8("read"), "invalid type: byte array, expected string or map"),
    (params(("write", NIL)), "write"),
    (params(("write", fixmap(0))), "write"),
    (params(("read", NIL)), "read"),
    (mapping((bin8("write"), NIL)), "write"),
    (mapping((fixint(1), NIL)), "write"),
    (mapping((u8(0), NIL)), "read"),
    (mapping((u64(1), fixmap(0))), "write"),
    (fixstr("READ"), "unknown variant `READ`, expected `read` or `write`"),
    (params(("Write", NIL)), "unknown variant `Write`, expected `read` or `write`"),
    (params(("write", fixint(1))), "invalid type: integer `1`, expected unit"),
    (params(("write", params(("x", NIL)))), "invalid type: map, expected unit"),
    (params(("write", fixarray(0))), "invalid type: sequence, expected unit"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (params(("read", NIL), ("write", NIL)), "invalid value: map, expected map with a single key"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (NIL, "invalid type: unit value, expected string or map"),
    (array(fixstr("read")), "invalid type: sequence, expected string or map"),
    (mapping((fixint(2), NIL)), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (mapping((u16(1), NIL)), "invalid type: integer `1`, expected variant identifier"),
    (mapping((TRUE, NIL)), "invalid type: boolean `true`, expected variant identifier"),
])
def test_cypher_mode(mode, expected):
    if expected in ("read", "write"):
        assert body("CypherQuery", cypher(mode)) == canonical(
            "CypherQuery", ("query", fixstr("q")), ("mode", fixstr(expected)))
    else:
        assert error("CypherQuery", cypher(mode)) == expected


def test_cypher_missing_fields_in_declaration_order():
    assert error("CypherQuery", params(("query", fixstr("q")))) == "missing field `mode`"
    assert error("CypherQuery", fixmap(0)) == "missing field `query`"
    # The mode is read, and refused, before the missing query is reported.
    assert error("CypherQuery", params(("mode", fixstr("READ")))) == \
        "unknown variant `READ`, expected `read` or `write`"


# --- GraphQL variables -----------------------------------------------------------------------

def graphql(variables: bytes) -> bytes:
    return params(("query", fixstr("q")), ("variables", variables))


def graphql_body(variables: bytes) -> bytes:
    return canonical("GraphQl", ("query", fixstr("q")), ("variables", variables))


@pytest.mark.parametrize(("variables", "expected"), [
    (NIL, NIL),
    (TRUE, TRUE),
    (i8(5), fixint(5)),
    (i64(-40), b"\xd0\xd8"),
    (u64(2**64 - 1), u64(2**64 - 1)),
    (i64(-2**63), i64(-2**63)),
    (f32(1.5), f64(1.5)),
    (f64(float("nan")), NIL),
    (f64(float("inf")), NIL),
    (fixstr("x"), fixstr("x")),
    (array(NIL, f32(float("-inf")), fixint(1)), array(NIL, NIL, fixint(1))),
    (params(("b", fixint(1)), ("a", fixint(2)), ("a", fixint(3))),
     params(("a", fixint(3)), ("b", fixint(1)))),
    (params(("a", i8(5)), ("b", f32(1.5))), params(("a", fixint(5)), ("b", f64(1.5)))),
    (mapping((fixstr("z"), NIL), (bin8("y"), params(("k", TRUE))))
     , params(("y", params(("k", TRUE))), ("z", NIL))),
    (fixmap(0), fixmap(0)),
    (mapping((fixint(1), NIL)), "invalid type: integer `1`, expected a string key"),
    (mapping((bin8("a"), NIL)), "invalid type: byte array, expected a string key"),
    (mapping((fixstr("a"), NIL), (fixint(1), NIL)), "invalid type: integer `1`, expected a string"),
    (mapping((fixstr("a"), NIL), (bin8(b"\xff"), NIL)),
     "invalid value: byte array, expected a string"),
    (bin8(b"x"), "invalid type: byte array, expected any valid JSON value"),
    (array(fixint(1), bin8(b"x")), "invalid type: byte array, expected any valid JSON value"),
    (params(("a", bin8(b"x"))), "invalid type: byte array, expected any valid JSON value"),
], ids=["nil", "bool", "int8", "negative", "u64-max", "i64-min", "f32", "nan", "inf", "text",
        "array", "duplicate-key", "widened", "later-bin-key", "empty-map", "first-key-int",
        "first-key-bin", "later-key-int", "later-key-bad-utf8", "bin", "bin-in-array",
        "bin-in-map"])
def test_graphql_variables(variables, expected):
    if isinstance(expected, str):
        assert error("GraphQl", graphql(variables)) == expected
    else:
        assert body("GraphQl", graphql(variables)) == graphql_body(expected)


def test_graphql_variables_key_is_required():
    assert error("GraphQl", params(("query", fixstr("q")))) == "missing field `variables`"


# --- SPARQL ----------------------------------------------------------------------------------

@pytest.mark.parametrize(("value", "found"), [
    (fixint(1), "integer `1`"),
    (NIL, "unit value"),
    (fixstr("true"), 'string "true"'),
])
def test_sparql_explain_is_a_boolean_only(value, found):
    assert error("Sparql", params(("query", fixstr("q")), ("explain", value))) == \
        f"invalid type: {found}, expected a boolean"


def test_sparql_keys_by_index():
    given = mapping((fixint(3), TRUE), (fixint(0), fixstr("q")))
    assert body("Sparql", given) == canonical(
        "Sparql", ("query", fixstr("q")), ("base_iri", fixstr("")), ("type_convention", fixstr("")),
        ("explain", TRUE))
    assert error("Sparql", mapping((fixint(4), TRUE))) == \
        "invalid value: integer `4`, expected field index 0 <= i < 4"


def virtual(*extra: tuple[str, bytes], tables: bytes | None = fixarray(0)) -> bytes:
    head = [("query", fixstr("q")), ("mapping", fixstr("m"))]
    if tables is not None:
        head.append(("tables", tables))
    return params(*head, *extra)


def virtual_body(sources: bytes, tables: bytes = fixarray(0)) -> bytes:
    return canonical("SparqlVirtual", ("query", fixstr("q")), ("mapping", fixstr("m")),
                     ("tables", tables), ("external_sources", sources))


SOURCE_ABC = source("a", "b", "c")


@pytest.mark.parametrize(("sources", "expected"), [
    (fixarray(0), fixarray(0)),
    (array(array(fixstr("a"), fixstr("b"), fixstr("c"))), array(SOURCE_ABC)),
    (array(params(("table", fixstr("c")), ("dsn", fixstr("b")), ("name", fixstr("a")))),
     array(SOURCE_ABC)),
    (array(mapping((fixint(0), fixstr("a")), (bin8("dsn"), fixstr("b")), (u64(2), bin8("c")))),
     array(SOURCE_ABC)),
    # Keys that name no field, and indexes past the end, are passed over unread.
    (array(params(("name", fixstr("a")), ("comment", b"\xd4\x01\x00"), ("dsn", fixstr("b")),
                  ("table", fixstr("c")))), array(SOURCE_ABC)),
    (array(mapping((fixstr("name"), fixstr("a")), (fixint(3), NIL), (fixstr("dsn"), fixstr("b")),
                   (fixstr("table"), fixstr("c")))), array(SOURCE_ABC)),
    (array(SOURCE_ABC, array(fixstr("d"), fixstr("e"), fixstr("f")), SOURCE_ABC),
     array(SOURCE_ABC, source("d", "e", "f"), SOURCE_ABC)),
    (array(array(fixstr("a"), fixstr("b"))),
     "invalid length 2, expected struct ObdaExternalSource with 3 elements"),
    (array(fixarray(0)), "invalid length 0, expected struct ObdaExternalSource with 3 elements"),
    (array(array(fixstr("a"), fixstr("b"), fixstr("c"), fixstr("d"))),
     "invalid length 4, expected 3 elements in sequence"),
    (array(params(("name", fixstr("a")), ("table", fixstr("c")))), "missing field `dsn`"),
    (array(params(("name", fixstr("a")), ("name", fixstr("a")))), "duplicate field `name`"),
    (array(mapping((u16(0), fixstr("a")))), "invalid type: integer `0`, expected field identifier"),
    (array(params(("name", fixint(1)))), "invalid type: integer `1`, expected a string"),
    (array(fixstr("s")), 'invalid type: string "s", expected struct ObdaExternalSource'),
    (array(SOURCE_ABC, NIL), "invalid type: unit value, expected struct ObdaExternalSource"),
    (SOURCE_ABC, "invalid type: map, expected a sequence"),
    (NIL, "invalid type: unit value, expected a sequence"),
], ids=["empty", "sequence", "reordered", "index-and-bin-keys", "extra-key", "index-past-end",
        "several", "short", "empty-sequence", "long", "missing-dsn", "duplicate", "uint16-key",
        "integer-text", "str", "nil-element", "map", "nil"])
def test_sparql_virtual_external_sources(sources, expected):
    given = virtual(("external_sources", sources))
    if isinstance(expected, str):
        assert error("SparqlVirtual", given) == expected
    else:
        assert body("SparqlVirtual", given) == virtual_body(expected)


@pytest.mark.parametrize(("tables", "expected"), [
    (array(fixstr("t"), fixstr("t"), bin8("u")), array(fixstr("t"), fixstr("t"), fixstr("u"))),
    (fixstr("t"), 'invalid type: string "t", expected a sequence'),
    (params(("t", NIL)), "invalid type: map, expected a sequence"),
    (array(fixint(1)), "invalid type: integer `1`, expected a string"),
    (array(fixstr("t"), bin8(b"\xc3\x28")), "invalid value: byte array, expected a string"),
])
def test_sparql_virtual_tables(tables, expected):
    if isinstance(expected, str):
        assert error("SparqlVirtual", virtual(tables=tables)) == expected
    else:
        assert body("SparqlVirtual", virtual(tables=tables)) == virtual_body(fixarray(0), expected)


def test_sparql_virtual_missing_tables_is_reported_after_query_and_mapping():
    assert error("SparqlVirtual", virtual(tables=None)) == "missing field `tables`"
    assert error("SparqlVirtual", params(("tables", fixarray(0)))) == "missing field `query`"
    assert error("SparqlVirtual", params(("query", fixstr("q")))) == "missing field `mapping`"


# --- name-only params ------------------------------------------------------------------------

NAME_V = b"\x81\xa4name\xa1v"


@pytest.mark.parametrize("name", NAME_ONLY_OPS)
def test_name_only_params_are_the_same_bytes_for_every_operation(name):
    out = body(name, params(("name", fixstr("v"))))
    assert out == method(name) + NAME_V
    assert body(name, mapping((fixint(0), fixstr("v")))) == out
    assert body(name, mapping((bin8("name"), bin8("v")))) == out
    assert body(name, params(("name", fixstr("")))) == method(name) + b"\x81\xa4name\xa0"


@pytest.mark.parametrize(("given", "expected"), [
    (mapping((fixint(1), fixstr("v"))), "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (params(("Name", fixstr("v"))), "unknown field `Name`, expected `name`"),
    (mapping((bin8(b"nam\xe9"), fixstr("v"))), "unknown field `nam\ufffd`, expected `name`"),
    (params(("name", fixint(5))), "invalid type: integer `5`, expected a string"),
    (params(("name", fixstr("v")), ("name", fixstr("v"))), "duplicate field `name`"),
])
@pytest.mark.parametrize("name", NAME_ONLY_OPS)
def test_name_only_refusals(name, given, expected):
    assert error(name, given) == expected


# --- planned views ---------------------------------------------------------------------------

def plan_view(plan: bytes) -> bytes:
    return params(("name", fixstr("v")), ("graph", fixstr("g")), ("plan", plan))


def plan_view_body(plan: bytes) -> bytes:
    return canonical("PlanMatViewDefine", ("name", fixstr("v")), ("graph", fixstr("g")), ("plan", plan))


LIMIT_5 = params(("Limit", params(("k", fixint(5)))))


@pytest.mark.parametrize(("plan", "expected"), [
    (EMPTY_PLAN, EMPTY_PLAN),
    (array(fixarray(0)), EMPTY_PLAN),
    (mapping((fixint(0), array(LIMIT_5))), fixmap(1) + fixstr("ops") + array(LIMIT_5)),
    # A key that the plan does not declare is passed over and not written back.
    (params(("note", fixstr("x")), ("ops", fixarray(0)), ("extra", array(TRUE))), EMPTY_PLAN),
    (mapping((fixint(7), NIL), (bin8("ops"), fixarray(0))), EMPTY_PLAN),
    (fixarray(0), "invalid length 0, expected struct Plan with 1 element"),
    (fixmap(0), "missing field `ops`"),
    (params(("ops", fixarray(0)), ("ops", fixarray(0))), "duplicate field `ops`"),
    (fixstr("x"), 'invalid type: string "x", expected struct Plan'),
    (NIL, "invalid type: unit value, expected struct Plan"),
], ids=["map", "sequence", "index-key", "extra-keys", "extra-index", "empty-sequence", "empty-map",
        "duplicate-ops", "str", "nil"])
def test_plan_view_plan(plan, expected):
    if isinstance(expected, str):
        assert error("PlanMatViewDefine", plan_view(plan)) == expected
    else:
        assert body("PlanMatViewDefine", plan_view(plan)) == plan_view_body(expected)


def test_plan_view_params_stay_strict():
    given = params(("name", fixstr("v")), ("graphs", fixarray(0)))
    assert error("PlanMatViewDefine", given) == \
        "unknown field `graphs`, expected one of `name`, `graph`, `plan`"
    given = params(("name", fixstr("v")), ("graph", fixstr("g")))
    assert error("PlanMatViewDefine", given) == "missing field `plan`"


# --- materialized views ----------------------------------------------------------------------

MAT_VIEW_ARRAY_PARAMS = b"\x93\xa1v\x90\xb3ConnectedComponents"  # the record's array form


def mat_view(*, name: bytes = fixstr("v"), graphs: bytes = fixarray(0),
             algo: bytes = fixstr("ConnectedComponents")) -> bytes:
    return params(("name", name), ("graphs", graphs), ("algo", algo))


def mat_view_body(*, name: bytes = fixstr("v"), graphs: bytes = fixarray(0),
                  algo: bytes = fixstr("ConnectedComponents")) -> bytes:
    return canonical("CreateMatView", ("name", name), ("graphs", graphs), ("algo", algo))


def test_create_mat_view_key_orders_and_indexes():
    expected = mat_view_body()
    given = params(("algo", fixstr("ConnectedComponents")), ("name", fixstr("v")), ("graphs", fixarray(0)))
    assert body("CreateMatView", given) == expected
    given = mapping((fixint(2), fixstr("ConnectedComponents")), (fixint(0), fixstr("v")),
                    (fixint(1), fixarray(0)))
    assert body("CreateMatView", given) == expected
    # The array form of these params is no input: params come as a map only.
    assert error("CreateMatView", MAT_VIEW_ARRAY_PARAMS) == \
        "invalid type: sequence, expected struct variant Method::CreateMatView"


@pytest.mark.parametrize(("given", "expected"), [
    (mat_view(graphs=array(fixstr("g"), fixstr("g"), fixstr(""))),
     mat_view_body(graphs=array(fixstr("g"), fixstr("g"), fixstr("")))),
    (mat_view(name=bin8("vé")), mat_view_body(name=fixstr("vé"))),
    (mat_view(graphs=fixstr("g")), 'invalid type: string "g", expected a sequence'),
    (mat_view(graphs=array(fixint(1))), "invalid type: integer `1`, expected a string"),
    (mat_view(name=bin8(b"\xff")), "invalid value: byte array, expected a string"),
    (params(("graph", fixarray(0))), "unknown field `graph`, expected one of `name`, `graphs`, `algo`"),
    (params(("graphs", fixarray(0)), ("graphs", fixarray(0))), "duplicate field `graphs`"),
    (params(("graphs", fixarray(0))), "missing field `name`"),
], ids=["repeated-graphs", "bin-name", "graphs-str", "graphs-integer", "bad-utf8", "graph-key",
        "duplicate", "missing-name"])
def test_create_mat_view(given, expected):
    if isinstance(expected, str):
        assert error("CreateMatView", given) == expected
    else:
        assert body("CreateMatView", given) == expected


def algo_of(payload: bytes) -> bytes:
    return mat_view_body(algo=payload)


PAGE_RANK = params(("PageRank", params(("damping", f64(0.85)), ("iterations", fixint(20)))))
BFS_A = params(("Bfs", params(("source", fixstr("a")))))
ALGOS = "one of `PageRank`, `ConnectedComponents`, `Bfs`"


@pytest.mark.parametrize(("algo", "expected"), [
    (PAGE_RANK, PAGE_RANK),
    (params(("PageRank", array(f32(0.5), u64(20)))),
     params(("PageRank", params(("damping", f64(0.5)), ("iterations", fixint(20)))))),
    (params(("PageRank", params(("iterations", fixint(20)), ("damping", fixint(1)), ("tol", NIL)))),
     params(("PageRank", params(("damping", f64(1.0)), ("iterations", fixint(20)))))),
    (mapping((fixint(0), mapping((fixint(1), fixint(20)), (fixint(0), f64(0.85))))), PAGE_RANK),
    (params(("ConnectedComponents", NIL)), fixstr("ConnectedComponents")),
    (params(("ConnectedComponents", fixmap(0))), fixstr("ConnectedComponents")),
    (mapping((fixint(1), NIL)), fixstr("ConnectedComponents")),
    (params(("Bfs", array(bin8("a")))), BFS_A),
    (mapping((bin8("Bfs"), params(("source", fixstr("a")), ("depth", fixint(3))))), BFS_A),
    (params(("PageRank", array(f64(0.85)))),
     "invalid length 1, expected struct variant DistAlgo::PageRank with 2 elements"),
    (params(("Bfs", array(fixstr("a"), fixstr("b")))), "invalid length 2, expected 1 element in sequence"),
    (params(("PageRank", params(("damping", f64(0.85))))), "missing field `iterations`"),
    (params(("Bfs", params(("source", fixstr("a")), ("source", fixstr("b"))))),
     "duplicate field `source`"),
    (params(("PageRank", array(f64(0.85), negfixint(-1)))),
     "invalid value: integer `-1`, expected usize"),
    (params(("Bfs", params(("source", fixint(1))))), "invalid type: integer `1`, expected a string"),
    (fixstr("Dfs"), f"unknown variant `Dfs`, expected {ALGOS}"),
    (params(("pagerank", NIL)), f"unknown variant `pagerank`, expected {ALGOS}"),
    (mapping((fixint(3), NIL)), "invalid value: integer `3`, expected variant index 0 <= i < 3"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (params(("Bfs", array(fixstr("a"))), ("ConnectedComponents", NIL)),
     "invalid value: map, expected map with a single key"),
    (fixint(1), "invalid type: integer `1`, expected string or map"),
    (array(fixstr("ConnectedComponents")), "invalid type: sequence, expected string or map"),
    (params(("ConnectedComponents", fixint(0))), "invalid type: integer `0`, expected unit"),
], ids=["page-rank", "page-rank-sequence", "page-rank-extra-key", "by-index",
        "unit-nil", "unit-empty-map", "unit-index", "bfs-sequence", "bfs-extra-key",
        "page-rank-short", "bfs-long", "missing-iterations", "duplicate-source", "negative-iterations",
        "source-integer", "unknown", "case", "index-3", "empty-map", "two-entries", "integer",
        "sequence", "unit-payload"])
def test_create_mat_view_algorithm(algo, expected):
    if isinstance(expected, str):
        assert error("CreateMatView", mat_view(algo=algo)) == expected
    else:
        assert body("CreateMatView", mat_view(algo=algo)) == algo_of(expected)


@pytest.mark.parametrize("variant", ["PageRank", "Bfs"])
def test_an_algorithm_with_settings_is_no_bare_name(variant):
    message = error("CreateMatView", mat_view(algo=fixstr(variant)))
    assert message.startswith("invalid type: unit variant, expected ")


def recompute(version: bytes) -> bytes:
    return params(("derived_id", fixstr("d")), ("expected_source_graph_version", version))


@pytest.mark.parametrize(("version", "expected"), [
    (fixint(0), fixint(0)),
    (u16(300), b"\xcd\x01\x2c"),
    (u64(300), b"\xcd\x01\x2c"),
    (i64(300), b"\xcd\x01\x2c"),
    (u64(2**64 - 1), b"\xcf" + b"\xff" * 8),
    (negfixint(-1), "invalid value: integer `-1`, expected u64"),
    (f64(1.0), "invalid type: floating point `1.0`, expected u64"),
    (fixstr("1"), 'invalid type: string "1", expected u64'),
    (NIL, "invalid type: unit value, expected u64"),
])
def test_recompute_materialization_version(version, expected):
    if isinstance(expected, str):
        assert error("RecomputeMaterialization", recompute(version)) == expected
    else:
        assert body("RecomputeMaterialization", recompute(version)) == canonical(
            "RecomputeMaterialization", ("derived_id", fixstr("d")),
            ("expected_source_graph_version", expected))


def test_recompute_materialization_requires_the_version():
    assert error("RecomputeMaterialization", params(("derived_id", fixstr("d")))) == \
        "missing field `expected_source_graph_version`"


# --- plan-carrying operations ----------------------------------------------------------------

@pytest.mark.parametrize("name", PLAN_OPS)
def test_plan_params(name):
    out = body(name, params(("plan", EMPTY_PLAN)))
    assert out == method(name) + b"\x81\xa4plan\x81\xa3ops\x90"
    assert body(name, mapping((fixint(0), array(fixarray(0))))) == out
    assert error(name, mapping((fixint(1), EMPTY_PLAN))) == \
        "invalid value: integer `1`, expected field index 0 <= i < 1"
    assert error(name, params(("plans", EMPTY_PLAN))) == "unknown field `plans`, expected `plan`"
    # The plan may come as a sequence; the params may not.
    assert error(name, array(array(fixarray(0)))) == f"invalid type: sequence, expected {expecting(name)}"
    assert error(name, fixmap(0)) == "missing field `plan`"
    assert error(name, params(("plan", fixarray(0)))) == \
        "invalid length 0, expected struct Plan with 1 element"


def test_plan_params_are_the_same_bytes_for_every_operation():
    plan = params(("ops", array(LIMIT_5, params(("Limit", array(fixint(0)))))))
    outs = {name: body(name, params(("plan", plan))) for name in PLAN_OPS}
    written = b"\x81\xa4plan" + fixmap(1) + fixstr("ops") + array(
        LIMIT_5, params(("Limit", params(("k", fixint(0))))))
    for name, out in outs.items():
        assert out == method(name) + written


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=40)
json_value = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats() | texts,
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(texts, inner, max_size=4),
    max_leaves=12)
source_record = st.builds(lambda n, d, t: {"name": n, "dsn": d, "table": t}, texts, texts, texts)
algo = st.one_of(
    st.just("ConnectedComponents"),
    st.builds(lambda d, i: {"PageRank": {"damping": d, "iterations": i}},
              st.floats(allow_nan=False), st.integers(0, 2**64 - 1)),
    st.builds(lambda s: {"Bfs": {"source": s}}, texts))
plan = st.sampled_from([{"ops": []}, [[]], {"ops": [{"Limit": {"k": 3}}]}, [[{"Limit": [9]}]]])
STRATEGY = {
    TEXT: texts,
    BYTES: st.binary(max_size=64),
    MODE: st.sampled_from(["read", "write", {"read": None}, {"write": {}}]),
    JSON: json_value,
    BOOL: st.booleans(),
    TEXTS: st.lists(texts, max_size=5),
    SOURCES: st.lists(source_record | st.builds(list, st.tuples(texts, texts, texts)), max_size=3),
    PLAN: plan,
    ALGO: algo,
    U64: st.integers(0, 2**64 - 1),
}


def same_json(got, sent) -> bool:
    if isinstance(sent, float) and not math.isfinite(sent):
        return got is None
    if isinstance(sent, list):
        return isinstance(got, list) and len(got) == len(sent) and all(map(same_json, got, sent))
    if isinstance(sent, dict):
        return (isinstance(got, dict) and list(got) == sorted(sent, key=str.encode)
                and all(same_json(got[k], sent[k]) for k in sent))
    return got == sent and type(got) is type(sent)


@settings(max_examples=400, deadline=None)
@given(typed_params(OPERATIONS, STRATEGY))
def test_canonical_body_reads_back_to_itself(case):
    op, values = case
    written = written_params(op, values, strict_map_key=False)
    for field, kind, _ in op.fields:
        got = written[field]
        if field not in values:
            assert msgpack.packb(got, use_bin_type=True) == DEFAULT[kind]
            continue
        sent = values[field]
        if kind == JSON:
            assert same_json(got, sent)
        elif kind == MODE:
            assert got == (sent if isinstance(sent, str) else next(iter(sent)))
        elif kind == SOURCES:
            assert got == [s if isinstance(s, dict) else dict(zip(("name", "dsn", "table"), s))
                           for s in sent]
        elif kind == PLAN:
            assert list(got) == ["ops"]
        elif kind == ALGO and isinstance(sent, dict) and "PageRank" in sent:
            assert got == sent and isinstance(got["PageRank"]["damping"], float)
        else:
            assert got == sent
