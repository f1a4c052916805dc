"""Structure of the core schema documents embedded in the engine.

Parses every Turtle file under native/engine/schemas with rdflib and checks
what the engine relies on: one OWL ontology per ontology document, the catalog
importing the other ontologies it names, "concepts" being a SKOS concept
scheme, every shape set declaring SHACL node shapes, and every cross-document
reference pointing at a declared term of a document that is imported.
"""

from pathlib import Path

import pytest
import rdflib
from rdflib import OWL, RDF, RDFS, SKOS, Literal, Namespace, URIRef

SH = Namespace("http://www.w3.org/ns/shacl#")
SCHEMA_DIR = Path(__file__).parents[2] / "native/engine/schemas"
CORE_BASE = "https://orvane.dev/schema/core/"

# The catalog table in its fixed order.
TABLE = [
    "catalog", "foundation", "capability", "archimate", "enterprise", "governance-shapes",
    "a2a", "action", "argumentation", "calendar", "company", "company_infra", "concepts",
    "documentation", "energy_geopolitics", "government", "harness", "hr", "identity",
    "infrastructure", "medical", "native_source_connector", "orchestration", "personal",
    "process_intelligence", "sdd", "sdlc_lifecycle", "software", "system", "trm", "life",
    "environment", "nutrition", "world-model-shapes", "swarm-topology", "swarm-topology-shapes",
    "finance", "finance-shapes", "worldview", "temporal-shapes", "virtual-graph",
    "virtual-graph-shapes",
]
SHAPES = [n for n in TABLE if n.endswith("-shapes")]
ONTOLOGIES = [n for n in TABLE if not n.endswith("-shapes")]

_graphs: dict[str, "rdflib.Graph"] = {}


def graph(name: str) -> "rdflib.Graph":
    if name not in _graphs:
        g = rdflib.Graph()
        g.parse(SCHEMA_DIR / f"{name}.ttl", format="turtle")
        _graphs[name] = g
    return _graphs[name]


def ontology_iri(name: str) -> URIRef:
    return URIRef(CORE_BASE + name)


def core_document_of(term: URIRef) -> str | None:
    """The document whose namespace holds `term`, if it is a core term."""
    text = str(term)
    if not text.startswith(CORE_BASE) or "#" not in text:
        return None
    return text[len(CORE_BASE) : text.index("#")]


def declared_terms(name: str) -> set[URIRef]:
    g = graph(name)
    kinds = (OWL.Class, OWL.ObjectProperty, OWL.DatatypeProperty, SKOS.Concept, SKOS.ConceptScheme, SH.NodeShape)
    return {s for k in kinds for s in g.subjects(RDF.type, k) if isinstance(s, URIRef)}


def imports_closure(name: str) -> set[str]:
    seen: set[str] = set()
    todo = [name]
    while todo:
        current = todo.pop()
        for target in graph(current).objects(ontology_iri(current), OWL.imports):
            dep = str(target)[len(CORE_BASE) :]
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def test_the_directory_holds_exactly_the_catalog_documents():
    files = sorted(p.name for p in SCHEMA_DIR.glob("*.ttl"))
    assert files == sorted(f"{n}.ttl" for n in TABLE)
    assert len(ONTOLOGIES) == 36
    assert len(SHAPES) == 6


@pytest.mark.parametrize("name", TABLE)
def test_document_is_utf8_turtle_opening_with_prefixes(name):
    data = (SCHEMA_DIR / f"{name}.ttl").read_bytes()
    data.decode("utf-8")
    assert data.startswith(b"@prefix ")
    assert len(graph(name)) > 0


@pytest.mark.parametrize("name", ONTOLOGIES)
def test_ontology_document_declares_exactly_one_ontology(name):
    g = graph(name)
    ontologies = list(g.subjects(RDF.type, OWL.Ontology))
    assert ontologies == [ontology_iri(name)]
    assert g.value(ontology_iri(name), OWL.versionInfo) == Literal("1")
    assert g.value(ontology_iri(name), RDFS.label) is not None


@pytest.mark.parametrize("name", SHAPES)
def test_shape_set_declares_node_shapes_over_declared_classes(name):
    g = graph(name)
    shapes = set(g.subjects(RDF.type, SH.NodeShape))
    assert shapes, f"{name} declares no sh:NodeShape"
    assert not list(g.subjects(RDF.type, OWL.Ontology))
    all_classes = {c for n in ONTOLOGIES for c in graph(n).subjects(RDF.type, OWL.Class)}
    targets = list(g.objects(None, SH.targetClass))
    assert targets, f"{name} targets no class"
    for target in targets:
        assert target in all_classes, f"{name}: sh:targetClass {target} is not a declared class"
    for shape in shapes:
        for prop in g.objects(shape, SH.property):
            assert g.value(prop, SH.path) is not None, f"{name}: property shape of {shape} has no sh:path"


def test_catalog_imports_the_other_ontologies_it_names():
    imported = set(graph("catalog").objects(ontology_iri("catalog"), OWL.imports))
    others = {ontology_iri(n) for n in ONTOLOGIES if n != "catalog"}
    assert len(imported) == 34
    assert imported <= others
    assert ontology_iri("catalog") not in imported
    # Every name the catalog imports is an ontology document that declares that IRI.
    for iri in imported:
        name = str(iri)[len(CORE_BASE) :]
        assert list(graph(name).subjects(RDF.type, OWL.Ontology)) == [iri]


@pytest.mark.parametrize("name", ONTOLOGIES)
def test_imports_name_core_ontologies_without_cycles(name):
    for target in graph(name).objects(ontology_iri(name), OWL.imports):
        dep = str(target)[len(CORE_BASE) :]
        assert dep in ONTOLOGIES and dep != name, f"{name} imports unknown {target}"
    assert name not in imports_closure(name), f"{name} imports itself through a cycle"


def test_concepts_is_a_skos_concept_scheme():
    g = graph("concepts")
    schemes = list(g.subjects(RDF.type, SKOS.ConceptScheme))
    assert len(schemes) == 1
    scheme = schemes[0]
    concepts = set(g.subjects(RDF.type, SKOS.Concept))
    tops = set(g.objects(scheme, SKOS.hasTopConcept))
    assert tops and tops <= concepts
    for concept in concepts:
        assert (concept, SKOS.inScheme, scheme) in g, concept
        assert g.value(concept, SKOS.prefLabel) is not None, concept
        if concept in tops:
            assert (concept, SKOS.topConceptOf, scheme) in g, concept
        else:
            parents = set(g.objects(concept, SKOS.broader))
            assert parents, f"{concept} is neither top nor narrower"
            for parent in parents:
                assert (parent, SKOS.narrower, concept) in g, (parent, concept)


@pytest.mark.parametrize("name", TABLE)
def test_core_terms_used_are_declared_where_they_live(name):
    """A core term from another document is declared there, and ontologies import that document."""
    g = graph(name)
    reachable = imports_closure(name) if name in ONTOLOGIES else set(ONTOLOGIES)
    declared = {n: declared_terms(n) for n in TABLE}
    for triple in g:
        for term in triple:
            if not isinstance(term, URIRef):
                continue
            home = core_document_of(term)
            if home is None:
                continue
            assert home in declared, f"{name}: {term} is in no core document's namespace"
            assert term in declared[home], f"{name}: {term} is not declared in {home}"
            if home != name:
                assert home in reachable, f"{name} uses {term} without importing {home}"


@pytest.mark.parametrize("name", ONTOLOGIES)
def test_declared_terms_are_labelled_and_explained(name):
    g = graph(name)
    for kind in (OWL.Class, OWL.ObjectProperty, OWL.DatatypeProperty):
        for term in g.subjects(RDF.type, kind):
            assert core_document_of(term) == name, f"{name} declares foreign {term}"
            assert g.value(term, RDFS.label) is not None, term
            assert g.value(term, RDFS.comment) is not None, term
