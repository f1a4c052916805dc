"""Canonical bodies of ontology inspection, term matching and the graph schema operations.

`OntologyInspect` takes two lists of texts that default to empty, `MatchOntologyTerms` one query
text, `GraphSchema` one schema operation tagged by "op" with its fields beside the tag (or the
sequence of the name and the fields), and `GraphSchemaClasses` an optional term kind, an optional
cursor and a 32-bit limit. Params are maps only; every field is written, optional ones as nil.
"""

from __future__ import annotations

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from orvane.numeric import _canonical_request_body
from request_frames import (
    NIL,
    Raw,
    array,
    as_frame,
    bin8,
    fixarray,
    fixint,
    fixmap,
    fixstr,
    mapping,
    text,
    u16,
    u32,
    u64,
    value_body,
    value_canonical,
    value_error,
)
from request_frames import (
    canonical_params as canonical,
    params_body as body,
    params_error as error,
    params_map as params,
)
from params_family import Family, FamilyRules, Operation, opt, req

TEXT = "text"
OPT_TEXT = "optional text"
TERM_KIND = "term kind"
U32 = "u32"
SCHEMA_OP = "schema operation"

DETACH = params(("op", fixstr("detach")), ("source_id", fixstr("s1")), ("if_composed_digest", NIL))

OPERATIONS = tuple(Operation(*entry) for entry in (
    ("MatchOntologyTerms", 204, (req("query", TEXT),)),
    ("GraphSchema", 440, (req("op", SCHEMA_OP),)),
    ("GraphSchemaClasses", 442, (opt("kind", TERM_KIND), opt("cursor", OPT_TEXT), req("limit", U32))),
))

SAMPLE = {
    TEXT: lambda field: (bin8(field.encode() + b"-v"), text(field + "-v")),
    OPT_TEXT: lambda field: (bin8(b"c-7"), fixstr("c-7")),
    TERM_KIND: lambda field: (mapping((fixint(1), NIL)), fixstr("object_property")),
    U32: lambda field: (u64(50), fixint(50)),
    SCHEMA_OP: lambda field: (array(fixstr("detach"), fixstr("s1")), DETACH),
}

FAMILY = Family(SAMPLE, default={OPT_TEXT: NIL, TERM_KIND: NIL}, texts=frozenset({TEXT}),
                nullable_texts=frozenset({OPT_TEXT}))


class TestFamilyRules(FamilyRules):
    family = FAMILY
    operations = OPERATIONS


# --- ontology inspection and term matching ---------------------------------------------------

EMPTY_INSPECT = b"\x82\xa6method\xafOntologyInspect\xa6params\x82\xa9documents\x90\xaasource_ids\x90"


@pytest.mark.parametrize(("given", "expected"), [
    (fixmap(0), EMPTY_INSPECT),
    (params(("documents", fixarray(0))), EMPTY_INSPECT),
    (params((u64(1), array(fixstr("s"))), ("documents", array(bin8(b"d2"), fixstr("d1")))),
     canonical("OntologyInspect", ("documents", array(fixstr("d2"), fixstr("d1"))),
               ("source_ids", array(fixstr("s"))))),
    (params(("documents", fixstr("d"))), 'invalid type: string "d", expected a sequence'),
    (params(("source_ids", array(NIL))), "invalid type: unit value, expected a string"),
    (params(("source_ids", fixarray(0)), ("source_ids", fixarray(0))), "duplicate field `source_ids`"),
    (params((fixint(2), fixarray(0))), "invalid value: integer `2`, expected field index 0 <= i < 2"),
    (params(("document", fixarray(0))), "unknown field `document`, expected `documents` or `source_ids`"),
    (array(fixarray(0), fixarray(0)), "invalid type: sequence, expected struct variant Method::OntologyInspect"),
], ids=["empty", "one-left-out", "index-and-bin", "not-a-list", "nil-element", "repeated", "index-2",
        "unknown", "sequence"])
def test_ontology_inspect(given, expected):
    if isinstance(expected, str):
        assert error("OntologyInspect", given) == expected
    else:
        assert body("OntologyInspect", given) == expected


def test_match_ontology_terms_query():
    assert body("MatchOntologyTerms", params(("query", fixstr("")))) == \
        b"\x82\xa6method\xb2MatchOntologyTerms\xa6params\x81\xa5query\xa0"
    assert error("MatchOntologyTerms", fixmap(0)) == "missing field `query`"


# --- the graph schema operation --------------------------------------------------------------

def schema(op: bytes) -> bytes:
    return params(("op", op))


def test_detach_worked_example_byte_for_byte():
    expected = (b"\x82\xa6method\xabGraphSchema\xa6params\x81\xa2op\x83\xa2op\xa6detach"
                b"\xa9source_id\xa2s1\xb2if_composed_digest\xc0")
    for op in (params(("op", fixstr("detach")), ("source_id", fixstr("s1"))),
               params(("source_id", fixstr("s1")), ("op", fixstr("detach"))),
               params(("op", fixint(2)), ("source_id", bin8(b"s1"))),
               array(fixstr("detach"), fixstr("s1"))):
        assert body("GraphSchema", schema(op)) == expected


CONTRACT = {"fields": {"b": {"required": True, "types": ["string"]}, "a": {"required": False, "types": []}}}
CONTRACT_SORTED = {"fields": {"a": {"required": False, "types": []}, "b": {"required": True, "types": ["string"]}}}


@pytest.mark.parametrize(("given", "written"), [
    ({"op": "attach", "source_id": "s", "shapes_ttl": None},
     {"op": "attach", "source_id": "s", "shapes_ttl": None, "ontology_ttl": None, "if_composed_digest": None}),
    (["attach", "s", "@prefix x: <u> ."],
     {"op": "attach", "source_id": "s", "shapes_ttl": "@prefix x: <u> .", "ontology_ttl": None,
      "if_composed_digest": None}),
    ({"connector": "a#-./:@_Z9", "op": "attach_pack"},
     {"op": "attach_pack", "connector": "a#-./:@_Z9", "if_composed_digest": None}),
    ({"op": "attach_approved", "source_id": "s", "contract": CONTRACT, "approval_lease_id": "l",
      "if_composed_digest": "any text"},
     {"op": "attach_approved", "source_id": "s", "contract": CONTRACT_SORTED, "approval_lease_id": "l",
      "if_composed_digest": "any text"}),
    ([4, "s", CONTRACT],
     {"op": "validate_repair", "source_id": "s", "contract": CONTRACT_SORTED, "if_composed_digest": None}),
], ids=["attach-nil-and-absent", "attach-sequence", "attach-pack", "attach-approved", "validate-repair"])
def test_schema_operations(given, written):
    assert value_body("GraphSchema", {"op": given}) == value_canonical("GraphSchema", {"op": written})


OPS = "one of `attach`, `attach_pack`, `detach`, `attach_approved`, `validate_repair`"


@pytest.mark.parametrize(("op", "expected"), [
    ({"op": 5, "source_id": "s"}, "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    ({"source_id": "s"}, "missing field `op`"),
    ([], "missing field `op`"),
    ({"op": "remove", "source_id": "s"}, "unknown variant `remove`, expected " + OPS),
    ({"op": "detach", "source_id": "s", "graph": "g"},
     "unknown field `graph`, expected `source_id` or `if_composed_digest`"),
    (["attach_approved", "s", CONTRACT],
     "invalid length 2, expected struct variant GraphSchemaOp::AttachApproved with 4 elements"),
    (["attach"], "invalid length 0, expected struct variant GraphSchemaOp::Attach with 4 elements"),
    (["detach", "s", None, None], "invalid length 3, expected 2 elements in sequence"),
    ({"op": "attach_pack", "connector": "a b"}, "resource id must use the canonical ASCII identifier alphabet"),
    ({"op": "attach_pack", "connector": ""}, "resource id must contain 1..=1024 bytes"),
    ({"op": "attach_pack", "connector": "c" * 1025}, "resource id must contain 1..=1024 bytes"),
    ({"op": "attach_pack", "connector": b"c"},
     "invalid type: byte array, expected a canonical resource id containing at most 1024 bytes"),
    ({"op": "attach_approved", "source_id": "s", "approval_lease_id": "l"}, "missing field `contract`"),
    ("detach", 'invalid type: string "detach", expected internally tagged enum GraphSchemaOp'),
    # The tag is resolved before any field beside it is read.
    ({"source_id": 1, "graph": 2, "op": "remove"}, "unknown variant `remove`, expected " + OPS),
    ({"op": Raw(u16(2)), "source_id": "s"}, "invalid type: integer `2`, expected variant identifier"),
    ([None, "s"], "invalid type: unit value, expected variant identifier"),
    ({"op": "detach", "source_id": "s", Raw(u16(0)): "s"}, "invalid type: integer `0`, expected field identifier"),
], ids=["index-5", "no-tag", "empty-sequence", "unknown-variant", "unknown-field", "short-approved",
        "short-attach", "long-detach", "connector-blank", "connector-empty", "connector-1025",
        "connector-bin", "no-contract", "bare-name", "tag-before-fields", "tag-u16", "tag-nil",
        "field-key-u16"])
def test_schema_operation_refusals(op, expected):
    assert value_error("GraphSchema", {"op": op}) == expected


def test_a_repeated_tag_is_a_duplicate_op():
    op = params(("op", fixstr("detach")), ("op", fixstr("attach")), ("source_id", fixstr("s")))
    assert error("GraphSchema", schema(op)) == "duplicate field `op`"


# --- listing schema terms --------------------------------------------------------------------

def classes(kind=NIL, cursor=NIL, limit=fixint(1)) -> bytes:
    return canonical("GraphSchemaClasses", ("kind", kind), ("cursor", cursor), ("limit", limit))


def test_classes_worked_example_byte_for_byte():
    assert body("GraphSchemaClasses", params(("limit", fixint(50)))) == \
        b"\x82\xa6method\xb2GraphSchemaClasses\xa6params\x83\xa4kind\xc0\xa6cursor\xc0\xa5limit\x32"


KINDS = "one of `class`, `object_property`, `datatype_property`, `annotation_property`, `property`"


@pytest.mark.parametrize(("kind", "expected"), [
    (fixstr("property"), fixstr("property")),
    (mapping((fixstr("class"), NIL)), fixstr("class")),
    (mapping((bin8(b"annotation_property"), fixmap(0))), fixstr("annotation_property")),
    (mapping((u64(2), NIL)), fixstr("datatype_property")),
    (fixint(4), "invalid type: integer `4`, expected string or map"),
    (bin8(b"class"), "invalid type: byte array, expected string or map"),
    (mapping((fixstr("class"), fixint(1))), "invalid type: integer `1`, expected unit"),
    (mapping((fixint(5), NIL)), "invalid value: integer `5`, expected variant index 0 <= i < 5"),
    (fixmap(0), "invalid value: map, expected map with a single key"),
    (fixstr("Class"), "unknown variant `Class`, expected " + KINDS),
], ids=["name", "map-nil", "bin-key-empty-map", "index", "bare-integer", "bare-bin", "payload-1",
        "index-5", "empty-map", "capitalised"])
def test_term_kind(kind, expected):
    given = params(("kind", kind), ("limit", fixint(1)))
    if isinstance(expected, str):
        assert error("GraphSchemaClasses", given) == expected
    else:
        assert body("GraphSchemaClasses", given) == classes(kind=expected)


@pytest.mark.parametrize(("limit", "expected"), [
    (u32(2**32 - 1), b"\xce\xff\xff\xff\xff"),
    (u64(0), fixint(0)),
    (u64(2**32), "invalid value: integer `4294967296`, expected u32"),
    (b"\xff", "invalid value: integer `-1`, expected u32"),
], ids=["max", "zero", "2^32", "-1"])
def test_limit(limit, expected):
    given = params(("limit", limit))
    if isinstance(expected, str):
        assert error("GraphSchemaClasses", given) == expected
    else:
        assert body("GraphSchemaClasses", given) == classes(limit=expected)


# --- canonical output is a fixed point -------------------------------------------------------

texts = st.text(max_size=10)
opt_texts = st.none() | texts
connectors = st.text(alphabet="abcXYZ019#-./:@_", min_size=1, max_size=12)
json_types = st.sampled_from(["null", "boolean", "integer", "number", "string", "array", "object"])
contracts = st.builds(lambda fields: {"fields": fields},
                      st.dictionaries(texts, st.fixed_dictionaries(
                          {"required": st.booleans(), "types": st.lists(json_types, max_size=3)}), max_size=3))

VARIANT_FIELDS = {
    "attach": (("source_id", texts), ("shapes_ttl", opt_texts), ("ontology_ttl", opt_texts)),
    "attach_pack": (("connector", connectors),),
    "detach": (("source_id", texts),),
    "attach_approved": (("source_id", texts), ("contract", contracts), ("approval_lease_id", texts)),
    "validate_repair": (("source_id", texts), ("contract", contracts)),
}


@st.composite
def schema_request(draw):
    name = draw(st.sampled_from(["OntologyInspect", "MatchOntologyTerms", "GraphSchema", "GraphSchemaClasses"]))
    if name == "OntologyInspect":
        fields = {k: draw(st.lists(texts, max_size=4)) for k in ("documents", "source_ids") if draw(st.booleans())}
    elif name == "MatchOntologyTerms":
        fields = {"query": draw(texts)}
    elif name == "GraphSchema":
        variant = draw(st.sampled_from(sorted(VARIANT_FIELDS)))
        op = {key: draw(strategy) for key, strategy in VARIANT_FIELDS[variant]}
        if draw(st.booleans()):
            op["if_composed_digest"] = draw(opt_texts)
        items = draw(st.permutations(list(op.items()) + [("op", variant)]))
        fields = {"op": dict(items)}
    else:
        fields = {"limit": draw(st.integers(0, 2**32 - 1))}
        if draw(st.booleans()):
            fields["kind"] = draw(st.none() | st.sampled_from(
                ["class", "object_property", "datatype_property", "annotation_property", "property"]))
        if draw(st.booleans()):
            fields["cursor"] = draw(opt_texts)
    return name, dict(draw(st.permutations(list(fields.items()))))


@settings(max_examples=300, deadline=None)
@given(schema_request())
def test_canonical_body_reads_back_to_itself(case):
    name, fields = case
    out = value_body(name, fields)
    assert _canonical_request_body(as_frame(out)) == out
