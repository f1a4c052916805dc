"""Canonical bodies of the knowledge-representation operations, read from hand-spelled frames.

`AddTriples` and `RemoveTriples` carry Turtle and N-Triples texts; `ShaclValidate`,
`IcvConfigure` and `ShexValidate` carry shapes, schemas and data (SHACL data also as structured
RDF triples, each object tagged by "kind"); `OwlReason`, `OwlReasonDistributed` and `OwlExplain`
carry ontologies, terms and a confidence; `RunRules` and `RunDatalogReasoning` carry rules and
the schema facts of a Datalog run as texts, pairs and triples of texts. Every params record is
read from a map only, closed, and written with its fields in declaration order, defaults filled
in; a none `data_triples` is the one field left out. The tests check the documented bodies byte
for byte, the family's error texts per operation, the forms of triples and their objects, the
shape-map and Datalog tuples, and that canonical bodies read back to themselves.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    FALSE,
    METHOD_INDEX,
    NIL,
    TRUE,
    array,
    bin8,
    f32,
    f64,
    fixarray,
    fixint,
    fixmap,
    fixstr,
    mapping,
    negfixint,
    request,
    text,
    u8,
    u16,
    u64,
)
from request_frames import (
    canonical_params as canonical,
    params_body as body,
    params_error as error,
    params_frame,
    params_map as params,
)
from params_family import (
    LEFT_OUT,
    Family,
    FamilyRules,
    Operation,
    opt,
    req,
    typed_params,
    written_params,
)

# --- the operations --------------------------------------------------------------------------

TEXT = "text"                  # required text
DTEXT = "defaulted text"       # empty when left out
NTEXT = "nullable text"        # required key, nil is none
OTEXT = "optional text"        # may be left out; none written as nil
TRIPLES = "triple list"        # may be left out; none left out of the body
SHAPE_MAP = "shape map"        # list of two-text arrays
F64 = "f64"
BOOL = "bool"
TEXTS = "text list"
PAIRS = "text pairs"
CHAINS = "text triples"

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("AddTriples", 376, (opt("turtle", DTEXT), opt("ntriples", DTEXT))),
    ("RemoveTriples", 378, (opt("turtle", DTEXT), opt("ntriples", DTEXT))),
    ("ShaclValidate", 386, (opt("shapes", OTEXT), opt("data_graph", DTEXT), opt("data_triples", TRIPLES))),
    ("IcvConfigure", 388, (req("graph", NTEXT), req("mode", TEXT), req("shapes", TEXT))),
    ("ShexValidate", 389, (req("schema", TEXT), opt("data_graph", DTEXT), opt("shape_map", SHAPE_MAP))),
    ("OwlReason", 382, (opt("ontology", DTEXT), opt("target_class", DTEXT), opt("class_base", DTEXT),
                        req("min_confidence", F64))),
    ("OwlReasonDistributed", 383, (req("graphs", TEXTS), opt("ontology", DTEXT), opt("target_class", DTEXT),
                                   opt("class_base", DTEXT), req("min_confidence", F64))),
    ("OwlExplain", 384, (opt("ontology", DTEXT), req("sub", TEXT), req("sup", TEXT))),
    ("RunRules", 385, (opt("ontology_ttl", DTEXT), opt("rules", TEXTS), opt("query_predicate", OTEXT),
                       opt("min_confidence", F64), opt("derived_only", BOOL), opt("explain", BOOL))),
    ("RunDatalogReasoning", 152, (opt("subclass_relations", PAIRS), opt("subproperty_relations", PAIRS),
                                  opt("symmetric_properties", TEXTS), opt("transitive_properties", TEXTS),
                                  opt("inverse_properties", PAIRS), opt("domain_rules", PAIRS),
                                  opt("range_rules", PAIRS), opt("property_chains", CHAINS))),
))
BY_NAME = {op.name: op for op in OPERATIONS}


# --- triples and objects ---------------------------------------------------------------------

def iri(value: str) -> bytes:
    """The canonical `RdfObject::Iri`: "kind" first."""
    return params(("kind", fixstr("iri")), ("iri", text(value)))


def literal(lexical: str, datatype: bytes = NIL, language: bytes = NIL) -> bytes:
    """The canonical `RdfObject::Literal`: four entries, absent optional texts as nil."""
    return params(("kind", fixstr("literal")), ("lexical", text(lexical)), ("datatype", datatype),
                         ("language", language))


def triple(subject: str, predicate: str, obj: bytes) -> bytes:
    """The canonical `RdfTriple`."""
    return params(("subject", text(subject)), ("predicate", text(predicate)), ("object", obj))


# One input and its canonical form per field kind; texts differ by field so that a field
# written in the wrong place shows.
SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),  # bin text -> str
    DTEXT: lambda field: (bin8(field.encode() + b"-d"), text(field + "-d")),
    NTEXT: lambda field: (fixstr("g1"), fixstr("g1")),
    OTEXT: lambda field: (fixstr(field[:3]), fixstr(field[:3])),
    TRIPLES: lambda field: (array(array(fixstr("s"), fixstr("p"), array(fixstr("iri"), fixstr("o")))),
                            array(triple("s", "p", iri("o")))),
    SHAPE_MAP: lambda field: (array(array(bin8("n"), fixstr("S"))), array(array(fixstr("n"), fixstr("S")))),
    F64: lambda field: (fixint(1), f64(1.0)),  # an integer is converted
    BOOL: lambda field: (TRUE, TRUE),
    TEXTS: lambda field: (array(bin8(field[:2]), fixstr("x")), array(text(field[:2]), fixstr("x"))),
    PAIRS: lambda field: (array(array(fixstr(field[:2]), bin8("B"))), array(array(text(field[:2]), fixstr("B")))),
    CHAINS: lambda field: (array(array(fixstr("p"), fixstr("q"), bin8("r"))),
                           array(array(fixstr("p"), fixstr("q"), fixstr("r")))),
}
DEFAULTS = {
    DTEXT: fixstr(""),
    OTEXT: NIL,
    TRIPLES: LEFT_OUT,
    SHAPE_MAP: fixarray(0),
    F64: f64(0.0),
    BOOL: FALSE,
    TEXTS: fixarray(0),
    PAIRS: fixarray(0),
    CHAINS: fixarray(0),
}


class KnowledgeFamily(Family):
    """The family's checks; a record whose every field has a default reads the empty map as a
    complete request, so its absent-key check names no missing field."""

    def check_absent_keys(self, op: Operation) -> None:
        if any(f.required for f in op.fields):
            return super().check_absent_keys(op)
        entries = list(zip(op.names, self.inputs(op)))
        written = self.written(op)
        for left_out, f in enumerate(op.fields):
            default = self.default[f.kind]
            filled = [] if default is LEFT_OUT else [(f.name, default)]
            rest = entries[:left_out] + entries[left_out + 1:]
            assert body(op.name, params(*rest)) == \
                canonical(op.name, *written[:left_out], *filled, *written[left_out + 1:])
        defaults = [(f.name, self.default[f.kind]) for f in op.fields if self.default[f.kind] is not LEFT_OUT]
        assert body(op.name, fixmap(0)) == canonical(op.name, *defaults)


FAMILY = KnowledgeFamily(SAMPLE, default=DEFAULTS, texts=frozenset({TEXT, DTEXT}),
                         nullable_texts=frozenset({NTEXT, OTEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- documented bodies -----------------------------------------------------------------------

DOCUMENTED_BODIES = [
    pytest.param(
        "AddTriples", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 aa 41 64 64 54 72 69 70 6c 65 73 a6 70 61 72 61 6d 73 82 a6 74 75"
        " 72 74 6c 65 a0 a8 6e 74 72 69 70 6c 65 73 a0", id="AddTriples-empty"),
    pytest.param(
        "ShaclValidate", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 ad 53 68 61 63 6c 56 61 6c 69 64 61 74 65 a6 70 61 72 61 6d 73 82"
        " a6 73 68 61 70 65 73 c0 aa 64 61 74 61 5f 67 72 61 70 68 a0", id="ShaclValidate-empty"),
    pytest.param(
        "OwlExplain", params(("sub", fixstr("A")), ("sup", fixstr("B"))),
        "82 a6 6d 65 74 68 6f 64 aa 4f 77 6c 45 78 70 6c 61 69 6e a6 70 61 72 61 6d 73 83 a8 6f 6e"
        " 74 6f 6c 6f 67 79 a0 a3 73 75 62 a1 41 a3 73 75 70 a1 42", id="OwlExplain"),
    pytest.param(
        "OwlReason", params(("min_confidence", f64(0.5))),
        "82 a6 6d 65 74 68 6f 64 a9 4f 77 6c 52 65 61 73 6f 6e a6 70 61 72 61 6d 73 84 a8 6f 6e 74"
        " 6f 6c 6f 67 79 a0 ac 74 61 72 67 65 74 5f 63 6c 61 73 73 a0 aa 63 6c 61 73 73 5f 62 61 73"
        " 65 a0 ae 6d 69 6e 5f 63 6f 6e 66 69 64 65 6e 63 65 cb 3f e0 00 00 00 00 00 00",
        id="OwlReason-confidence-only"),
    pytest.param(
        "RunRules", fixmap(0),
        "82 a6 6d 65 74 68 6f 64 a8 52 75 6e 52 75 6c 65 73 a6 70 61 72 61 6d 73 86 ac 6f 6e 74 6f"
        " 6c 6f 67 79 5f 74 74 6c a0 a5 72 75 6c 65 73 90 af 71 75 65 72 79 5f 70 72 65 64 69 63 61"
        " 74 65 c0 ae 6d 69 6e 5f 63 6f 6e 66 69 64 65 6e 63 65 cb 00 00 00 00 00 00 00 00 ac 64 65"
        " 72 69 76 65 64 5f 6f 6e 6c 79 c2 a7 65 78 70 6c 61 69 6e c2", id="RunRules-empty"),
    pytest.param(
        "RunDatalogReasoning",
        params(("subclass_relations", array(array(fixstr("A"), fixstr("B")))),
               ("property_chains", array(array(fixstr("p"), fixstr("q"), fixstr("r"))))),
        "82 a6 6d 65 74 68 6f 64 b3 52 75 6e 44 61 74 61 6c 6f 67 52 65 61 73 6f 6e 69 6e 67 a6 70"
        " 61 72 61 6d 73 88 b2 73 75 62 63 6c 61 73 73 5f 72 65 6c 61 74 69 6f 6e 73 91 92 a1 41 a1"
        " 42 b5 73 75 62 70 72 6f 70 65 72 74 79 5f 72 65 6c 61 74 69 6f 6e 73 90 b4 73 79 6d 6d 65"
        " 74 72 69 63 5f 70 72 6f 70 65 72 74 69 65 73 90 b5 74 72 61 6e 73 69 74 69 76 65 5f 70 72"
        " 6f 70 65 72 74 69 65 73 90 b2 69 6e 76 65 72 73 65 5f 70 72 6f 70 65 72 74 69 65 73 90 ac"
        " 64 6f 6d 61 69 6e 5f 72 75 6c 65 73 90 ab 72 61 6e 67 65 5f 72 75 6c 65 73 90 af 70 72 6f"
        " 70 65 72 74 79 5f 63 68 61 69 6e 73 91 93 a1 70 a1 71 a1 72", id="RunDatalogReasoning"),
    pytest.param(
        "TxnAxiom", params(("txn_id", fixstr("t1")), ("turtle", fixstr("x")), ("graph", NIL)),
        "82 a6 6d 65 74 68 6f 64 a8 54 78 6e 41 78 69 6f 6d a6 70 61 72 61 6d 73 83 a6 74 78 6e 5f"
        " 69 64 a2 74 31 a6 74 75 72 74 6c 65 a1 78 a5 67 72 61 70 68 c0", id="TxnAxiom-no-graph"),
]


@pytest.mark.parametrize(("name", "given", "expected"), DOCUMENTED_BODIES)
def test_documented_bodies_byte_for_byte(name, given, expected):
    out = body(name, given)
    assert out.hex(" ") == expected
    # The method may also be named by its index in the operation table.
    assert _canonical_request_body(params_frame(mapping((u64(METHOD_INDEX[name]), NIL)), given)) == out


def test_operations_without_params_are_the_method_alone():
    assert _canonical_request_body(request(fixstr("GetRdf"))).hex(" ") == "81 a6 6d 65 74 68 6f 64 a6 47 65 74 52 64 66"


# --- triple-store writes ---------------------------------------------------------------------

def test_add_and_remove_triples_share_their_params_bytes():
    given = params((fixint(1), fixstr("<a> <b> <c> .")), ("turtle", bin8("@prefix x: <y> .")))
    written = (("turtle", fixstr("@prefix x: <y> .")), ("ntriples", fixstr("<a> <b> <c> .")))
    assert body("AddTriples", given) == canonical("AddTriples", *written)
    assert body("RemoveTriples", given) == canonical("RemoveTriples", *written)
    assert error("RemoveTriples", params((fixint(2), fixstr("x")))) == \
        "invalid value: integer `2`, expected field index 0 <= i < 2"
    assert error("RemoveTriples", array(fixstr("t"), fixstr("n"))) == \
        "invalid type: sequence, expected struct variant Method::RemoveTriples"


@pytest.mark.parametrize(("given", "expected"), [
    (params(("txn_id", fixstr("t1")), ("turtle", fixstr("x"))), "missing field `graph`"),
    (params(("txn_id", fixstr("t1")), ("graph", NIL)), "missing field `turtle`"),
    (params(("graph", fixstr("g")), ("turtle", fixstr("x"))), "missing field `txn_id`"),
    (fixmap(0), "missing field `txn_id`"),
    (params(("txn_id", fixstr("t1")), ("turtle", NIL), ("graph", NIL)),
     "invalid type: unit value, expected a string"),
    (params(("txn_id", fixstr("t1")), ("turtle", fixstr("x")), ("graph", fixstr("g")), ("x", NIL)),
     "unknown field `x`, expected one of `txn_id`, `turtle`, `graph`"),
    (params(("graph", bin8("g")), (fixint(1), fixstr("x")), (u8(0), fixstr("t1"))),
     canonical("TxnAxiom", ("txn_id", fixstr("t1")), ("turtle", fixstr("x")), ("graph", fixstr("g")))),
])
def test_txn_axiom_requires_every_key_and_keeps_a_nil_graph(given, expected):
    if isinstance(expected, str):
        assert error("TxnAxiom", given) == expected
    else:
        assert body("TxnAxiom", given) == expected


# --- RDF triples through SHACL validation ----------------------------------------------------

def shacl_triples(items: bytes) -> bytes:
    return params(("data_triples", items))


def shacl_body(items: bytes) -> bytes:
    return canonical("ShaclValidate", ("shapes", NIL), ("data_graph", fixstr("")), ("data_triples", items))


def one_object(obj: bytes) -> bytes:
    return shacl_triples(array(array(fixstr("s"), fixstr("p"), obj)))


@pytest.mark.parametrize(("obj", "written"), [
    (params(("kind", fixstr("iri")), ("iri", fixstr("o"))), iri("o")),
    # The tag may stand anywhere, as a bin, or as a variant index of any accepted width.
    (params(("iri", fixstr("o")), (bin8("kind"), bin8("iri"))), iri("o")),
    (params(("lexical", fixstr("5")), ("kind", fixstr("literal"))), literal("5")),
    (params(("kind", fixint(1)), ("lexical", fixstr("v"))), literal("v")),
    (params(("kind", u8(0)), ("iri", fixstr("o"))), iri("o")),
    (params(("kind", u64(1)), ("lexical", fixstr("v"))), literal("v")),
    (params(("kind", fixstr("literal")), ("lexical", fixstr("v")), ("datatype", NIL), ("language", fixstr("en"))),
     literal("v", NIL, fixstr("en"))),
    (params(("language", fixstr("en")), ("kind", fixstr("literal")), (fixint(1), fixstr("xsd:string")),
            (u8(0), fixstr("v"))),
     literal("v", fixstr("xsd:string"), fixstr("en"))),
    # The sequence form: the tag first, trailing optional fields may be left off.
    (array(fixstr("literal"), fixstr("v")), literal("v")),
    (array(fixstr("literal"), fixstr("v"), fixstr("dt")), literal("v", fixstr("dt"))),
    (array(fixint(0), fixstr("o")), iri("o")),
], ids=["iri", "tag-last-bin", "literal-tag-last", "tag-index", "tag-u8", "tag-u64", "language",
        "keys-by-index", "seq-literal", "seq-datatype", "seq-tag-index"])
def test_rdf_object_forms(obj, written):
    assert body("ShaclValidate", one_object(obj)) == shacl_body(array(triple("s", "p", written)))


@pytest.mark.parametrize(("obj", "message"), [
    (array(fixstr("iri")), "invalid length 0, expected struct variant RdfObject::Iri with 1 element"),
    (array(fixstr("literal")), "invalid length 0, expected struct variant RdfObject::Literal with 3 elements"),
    (array(fixstr("iri"), fixstr("o"), fixstr("x")), "invalid length 2, expected 1 element in sequence"),
    (fixarray(0), "missing field `kind`"),
    (params(("lexical", fixstr("v"))), "missing field `kind`"),
    (params(("kind", fixstr("iri")), ("iri", fixstr("o")), ("kind", TRUE)), "duplicate field `kind`"),
    (params(("kind", fixstr("literal")), ("iri", fixstr("o"))),
     "unknown field `iri`, expected one of `lexical`, `datatype`, `language`"),
    (params(("kind", fixstr("iri")), ("lexical", fixstr("v"))), "unknown field `lexical`, expected `iri`"),
    (params(("kind", fixstr("bnode"))), "unknown variant `bnode`, expected `iri` or `literal`"),
    (params(("kind", fixint(2))), "invalid value: integer `2`, expected variant index 0 <= i < 2"),
    (params(("kind", u16(1))), "invalid type: integer `1`, expected variant identifier"),
    (params(("kind", negfixint(-1))), "invalid type: integer `-1`, expected variant identifier"),
    (params(("kind", fixstr("literal"))), "missing field `lexical`"),
    (params(("kind", fixstr("iri"))), "missing field `iri`"),
    (params(("kind", fixstr("literal")), (fixint(3), NIL)),
     "invalid value: integer `3`, expected field index 0 <= i < 3"),
    (params(("kind", fixstr("iri")), (fixint(1), NIL)),
     "invalid value: integer `1`, expected field index 0 <= i < 1"),
    (params(("kind", fixstr("literal")), ("lexical", fixstr("v")), ("datatype", f32(1.0))),
     "invalid type: floating point `1.0`, expected a string"),
    (fixstr("o"), 'invalid type: string "o", expected internally tagged enum RdfObject'),
], ids=["iri-short", "literal-short", "iri-long", "empty-seq", "no-kind", "kind-twice", "iri-in-literal",
        "lexical-in-iri", "unknown-variant", "index-past-end", "u16-tag", "negative-tag", "no-lexical",
        "no-iri", "literal-index", "iri-index", "datatype-float", "bare-text"])
def test_rdf_object_refusals(obj, message):
    assert error("ShaclValidate", one_object(obj)) == message


@pytest.mark.parametrize(("items", "message"), [
    (params(("subject", fixstr("s"))), "invalid type: map, expected a sequence"),
    (fixstr("s"), 'invalid type: string "s", expected a sequence'),
    (array(fixstr("s")), 'invalid type: string "s", expected struct RdfTriple'),
    (array(array(fixstr("s"), fixstr("p"))), "invalid length 2, expected struct RdfTriple with 3 elements"),
    (array(array(fixstr("s"), fixstr("p"), iri("o"), NIL)), "invalid length 4, expected 3 elements in sequence"),
    (array(params(("subject", fixstr("s")), ("predicate", fixstr("p")))), "missing field `object`"),
    (array(params(("object", iri("o")))), "missing field `subject`"),
    (array(params(("graph", fixstr("g")))),
     "unknown field `graph`, expected one of `subject`, `predicate`, `object`"),
    (array(params((fixint(3), NIL))), "invalid value: integer `3`, expected field index 0 <= i < 3"),
    (array(params(("subject", fixstr("s")), ("subject", TRUE))), "duplicate field `subject`"),
], ids=["map", "text", "text-element", "short", "long", "no-object", "no-subject", "unknown", "index",
        "twice"])
def test_triple_list_refusals(items, message):
    assert error("ShaclValidate", shacl_triples(items)) == message


def test_triples_keep_their_order_and_map_form_is_written():
    given = array(
        params(("object", params(("kind", fixstr("literal")), ("lexical", fixstr("1")))), (fixint(1), fixstr("p")),
               (u8(0), fixstr("s2"))),
        array(fixstr("s1"), bin8("p"), array(fixstr("iri"), fixstr("o"))),
    )
    assert body("ShaclValidate", shacl_triples(given)) == \
        shacl_body(array(triple("s2", "p", literal("1")), triple("s1", "p", iri("o"))))


@pytest.mark.parametrize(("given", "written"), [
    # None (nil or missing) is left out: the map has two entries; an empty list is kept.
    (fixmap(0), (("shapes", NIL), ("data_graph", fixstr("")))),
    (params(("data_triples", NIL), ("shapes", NIL)), (("shapes", NIL), ("data_graph", fixstr("")))),
    (params(("data_triples", fixarray(0))), (("shapes", NIL), ("data_graph", fixstr("")), ("data_triples", fixarray(0)))),
    (params((fixint(2), fixarray(0)), (fixint(1), fixstr("d")), (fixint(0), fixstr("sh"))),
     (("shapes", fixstr("sh")), ("data_graph", fixstr("d")), ("data_triples", fixarray(0)))),
])
def test_shacl_data_triples_left_out_when_none(given, written):
    assert body("ShaclValidate", given) == canonical("ShaclValidate", *written)


# --- ShEx and integrity constraints ----------------------------------------------------------

@pytest.mark.parametrize(("shape_map", "expected"), [
    (fixarray(0), fixarray(0)),
    (array(array(fixstr("n"), fixstr("S")), array(bin8("n"), fixstr("S"))),
     array(array(fixstr("n"), fixstr("S")), array(fixstr("n"), fixstr("S")))),
    (array(array(fixstr("n"), fixstr("S"), fixstr("T"))), "invalid length 3, expected 2 elements in sequence"),
    (array(array(fixstr("n"))), "invalid length 1, expected an array of length 2"),
    (array(fixarray(0)), "invalid length 0, expected an array of length 2"),
    (array(params(("n", fixstr("S")))), "invalid type: map, expected an array of length 2"),
    (array(array(fixstr("n"), NIL)), "invalid type: unit value, expected a string"),
    (array(fixstr("n"), fixstr("S")), 'invalid type: string "n", expected an array of length 2'),
    (params(("n", fixstr("S"))), "invalid type: map, expected a sequence"),
])
def test_shex_shape_map(shape_map, expected):
    given = params(("schema", fixstr("x")), ("shape_map", shape_map))
    if isinstance(expected, str):
        assert error("ShexValidate", given) == expected
    else:
        assert body("ShexValidate", given) == canonical(
            "ShexValidate", ("schema", fixstr("x")), ("data_graph", fixstr("")), ("shape_map", expected))


@pytest.mark.parametrize(("given", "expected"), [
    (params(("graph", NIL), ("mode", fixstr("")), ("shapes", fixstr("x"))),
     (("graph", NIL), ("mode", fixstr("")), ("shapes", fixstr("x")))),
    # The graph key is required even when its value is nil, and is named before the others.
    (params(("shapes", fixstr("x"))), "missing field `graph`"),
    (fixmap(0), "missing field `graph`"),
    (params(("graph", NIL), ("shapes", fixstr("x"))), "missing field `mode`"),
    (params(("graph", NIL), ("mode", fixstr("m"))), "missing field `shapes`"),
    (params(("graph", NIL), ("mode", NIL), ("shapes", fixstr("x"))), "invalid type: unit value, expected a string"),
])
def test_icv_configure(given, expected):
    if isinstance(expected, str):
        assert error("IcvConfigure", given) == expected
    else:
        assert body("IcvConfigure", given) == canonical("IcvConfigure", *expected)


# --- OWL -------------------------------------------------------------------------------------

OWL_TEXTS = (("ontology", fixstr("")), ("target_class", fixstr("")), ("class_base", fixstr("")))


@pytest.mark.parametrize(("given", "confidence"), [
    (fixint(1), f64(1.0)),
    (negfixint(-2), f64(-2.0)),
    (u64(2**53), f64(2.0**53)),
    (f32(0.5), f64(0.5)),
    (b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01", b"\xcb\x7f\xf8\x00\x00\x00\x00\x00\x01"),  # NaN kept
    (f64(float("inf")), f64(float("inf"))),
])
def test_owl_reason_confidence_is_any_number(given, confidence):
    assert body("OwlReason", params(("min_confidence", given))) == \
        canonical("OwlReason", *OWL_TEXTS, ("min_confidence", confidence))


@pytest.mark.parametrize(("name", "given", "expected"), [
    ("OwlReason", fixmap(0), "missing field `min_confidence`"),
    ("OwlReason", params(("min_confidence", fixstr("0.5"))), 'invalid type: string "0.5", expected f64'),
    ("OwlReason", params(("min_confidence", NIL)), "invalid type: unit value, expected f64"),
    ("OwlReasonDistributed", fixmap(0), "missing field `graphs`"),
    ("OwlReasonDistributed", params(("min_confidence", fixint(0))), "missing field `graphs`"),
    ("OwlReasonDistributed", params(("graphs", fixarray(0))), "missing field `min_confidence`"),
    ("OwlReasonDistributed", params(("graphs", fixstr("g")), ("min_confidence", fixint(0))),
     'invalid type: string "g", expected a sequence'),
    ("OwlReasonDistributed", params(("graphs", array(fixstr("g"), NIL)), ("min_confidence", fixint(0))),
     "invalid type: unit value, expected a string"),
    ("OwlExplain", params(("sup", fixstr("B"))), "missing field `sub`"),
    ("OwlExplain", params(("sub", fixstr("A"))), "missing field `sup`"),
    ("OwlExplain", params(("ontology", fixstr("o")), ("ontology", TRUE)), "duplicate field `ontology`"),
])
def test_owl_refusals(name, given, expected):
    assert error(name, given) == expected


def test_owl_reason_distributed_graphs_may_be_empty_or_repeat():
    for graphs in (fixarray(0), array(fixstr("g"), fixstr("g"), fixstr(""))):
        assert body("OwlReasonDistributed", params(("min_confidence", fixint(0)), ("graphs", graphs))) == \
            canonical("OwlReasonDistributed", ("graphs", graphs), *OWL_TEXTS, ("min_confidence", f64(0.0)))


def test_owl_explain_sup_by_index():
    given = params((fixint(2), fixstr("B")), (fixint(1), bin8("A")))
    assert body("OwlExplain", given) == \
        canonical("OwlExplain", ("ontology", fixstr("")), ("sub", fixstr("A")), ("sup", fixstr("B")))


# --- rules and Datalog -----------------------------------------------------------------------

@pytest.mark.parametrize(("field", "value", "message"), [
    ("derived_only", fixint(1), "invalid type: integer `1`, expected a boolean"),
    ("explain", NIL, "invalid type: unit value, expected a boolean"),
    ("rules", fixstr("r"), 'invalid type: string "r", expected a sequence'),
    ("query_predicate", fixint(0), "invalid type: integer `0`, expected a string"),
    ("min_confidence", TRUE, "invalid type: boolean `true`, expected f64"),
])
def test_run_rules_refusals(field, value, message):
    assert error("RunRules", params((field, value))) == message


DATALOG = BY_NAME["RunDatalogReasoning"]


def datalog_body(**lists: bytes) -> bytes:
    return canonical(DATALOG.name, *((f.name, lists.get(f.name, fixarray(0))) for f in DATALOG.fields))


@pytest.mark.parametrize(("field", "value", "expected"), [
    ("subclass_relations", array(array(fixstr("A"))), "invalid length 1, expected a tuple of size 2"),
    ("subclass_relations", array(fixarray(0)), "invalid length 0, expected a tuple of size 2"),
    ("subclass_relations", array(array(fixstr("A"), fixstr("B"), fixstr("C"))),
     "invalid length 3, expected 2 elements in sequence"),
    ("domain_rules", array(params(("A", fixstr("B")))), "invalid type: map, expected a tuple of size 2"),
    ("range_rules", array(fixstr("A")), 'invalid type: string "A", expected a tuple of size 2'),
    ("inverse_properties", array(array(fixstr("p"), fixint(1))), "invalid type: integer `1`, expected a string"),
    ("property_chains", array(array(fixstr("p"), fixstr("q"))), "invalid length 2, expected a tuple of size 3"),
    ("property_chains", array(array(fixstr("p"), fixstr("q"), fixstr("r"), fixstr("s"))),
     "invalid length 4, expected 3 elements in sequence"),
    ("symmetric_properties", fixstr("p"), 'invalid type: string "p", expected a sequence'),
    ("transitive_properties", array(array(fixstr("p"))), "invalid type: sequence, expected a string"),
    # Empty and repeated entries are kept.
    ("subproperty_relations", array(array(fixstr(""), fixstr("")), array(fixstr(""), fixstr(""))),
     array(array(fixstr(""), fixstr("")), array(fixstr(""), fixstr("")))),
    ("transitive_properties", array(bin8("p"), fixstr("p")), array(fixstr("p"), fixstr("p"))),
])
def test_datalog_lists(field, value, expected):
    given = params((field, value))
    if isinstance(expected, str):
        assert error(DATALOG.name, given) == expected
    else:
        assert body(DATALOG.name, given) == datalog_body(**{field: expected})


def test_datalog_property_chains_by_index():
    given = params((fixint(7), array(array(fixstr("p"), fixstr("q"), fixstr("r")))))
    assert body(DATALOG.name, given) == \
        datalog_body(property_chains=array(array(fixstr("p"), fixstr("q"), fixstr("r"))))


# --- canonical bodies read back unchanged ----------------------------------------------------

texts = st.text(max_size=30)
rdf_objects = st.one_of(
    st.builds(lambda v: {"kind": "iri", "iri": v}, texts),
    st.builds(lambda lex, dt, lang: {"kind": "literal", "lexical": lex, "datatype": dt, "language": lang},
              texts, st.none() | texts, st.none() | texts),
)
rdf_triples = st.builds(lambda s, p, o: {"subject": s, "predicate": p, "object": o}, texts, texts, rdf_objects)
STRATEGY = {
    TEXT: texts,
    DTEXT: texts,
    NTEXT: st.none() | texts,
    OTEXT: st.none() | texts,
    TRIPLES: st.none() | st.lists(rdf_triples, max_size=4),
    SHAPE_MAP: st.lists(st.tuples(texts, texts).map(list), max_size=4),
    F64: st.floats(allow_nan=False) | st.integers(-2**53, 2**53),
    BOOL: st.booleans(),
    TEXTS: st.lists(texts, max_size=5),
    PAIRS: st.lists(st.tuples(texts, texts).map(list), max_size=4),
    CHAINS: st.lists(st.tuples(texts, texts, texts).map(list), max_size=4),
}


def check_fixed_point(op: Operation, values: dict) -> None:
    written = written_params(op, values, left_out={TRIPLES})
    for f in op.fields:
        if f.name not in values:
            continue
        got, sent = written.get(f.name), values[f.name]
        if f.kind == F64:
            assert got == float(sent)
        elif f.kind == TRIPLES and sent is not None:
            # Objects are written with "kind" first; a literal always with its four keys.
            assert got == sent
            assert all(list(t["object"])[0] == "kind" for t in got)
        else:
            assert got == sent


FAMILIES = {
    "triples": ("AddTriples", "RemoveTriples"),
    "shapes": ("ShaclValidate", "IcvConfigure", "ShexValidate"),
    "owl": ("OwlReason", "OwlReasonDistributed", "OwlExplain"),
    "rules": ("RunRules", "RunDatalogReasoning"),
}


@settings(max_examples=150, deadline=None)
@given(typed_params(tuple(BY_NAME[n] for n in FAMILIES["triples"]), STRATEGY, shuffled=True))
def test_triple_store_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=300, deadline=None)
@given(typed_params(tuple(BY_NAME[n] for n in FAMILIES["shapes"]), STRATEGY, shuffled=True))
def test_shape_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(typed_params(tuple(BY_NAME[n] for n in FAMILIES["owl"]), STRATEGY, shuffled=True))
def test_owl_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)


@settings(max_examples=200, deadline=None)
@given(typed_params(tuple(BY_NAME[n] for n in FAMILIES["rules"]), STRATEGY, shuffled=True))
def test_rule_bodies_read_back_to_themselves(case):
    check_fixed_point(*case)
