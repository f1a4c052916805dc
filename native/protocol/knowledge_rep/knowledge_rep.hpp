// Knowledge representation requests: RDF triples, shape validation, OWL
// reasoning, rules and Datalog, ontology inspection and the graph schema.
//
// Every params record is read from a map only and refuses unknown keys. Texts
// (Turtle, N-Triples, shapes, schemas, rules, ontologies) are carried byte for
// byte as received: nothing here parses them.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::knowledge_rep {

// ---- RDF triples, shapes, OWL, rules and Datalog ----

// RdfObject: iri {iri} | literal {lexical, datatype?, language?}, tagged by "kind".
// RdfTriple: {subject, predicate, object}, also as the sequence of its values.
extern const codec::Enum kRdfObject;
extern const codec::Record kRdfTriple;
extern const codec::Type t_rdf_object, t_rdf_triple, t_rdf_triple_list;

// AddTriples and RemoveTriples share one params shape (turtle, ntriples).
extern const codec::Record kAddTriples, kRemoveTriples;
// Shape and constraint validation.
extern const codec::Record kShaclValidate, kIcvConfigure, kShexValidate;
// OWL reasoning and explanation.
extern const codec::Record kOwlReason, kOwlReasonDistributed, kOwlExplain;
// Rules and Datalog reasoning.
extern const codec::Record kRunRules, kRunDatalogReasoning;

// ---- ontology inspection, term matching and the graph schema ----

// OntologyTermKind: class | object_property | datatype_property |
// annotation_property | property (external unit enum, written as the bare name).
extern const codec::Enum kOntologyTermKind;
extern const codec::Type t_ontology_term_kind;
// GraphSchemaOp, tagged by "op" with the fields beside the tag: attach |
// attach_pack | detach | attach_approved | validate_repair.
extern const codec::Enum kGraphSchemaOp;
extern const codec::Type t_graph_schema_op;
// Params of OntologyInspect {documents, source_ids}, MatchOntologyTerms {query},
// GraphSchema {op} and GraphSchemaClasses {kind, cursor, limit}.
extern const codec::Record kOntologyInspect, kMatchOntologyTerms, kGraphSchema, kGraphSchemaClasses;

}  // namespace ov::protocol::knowledge_rep
