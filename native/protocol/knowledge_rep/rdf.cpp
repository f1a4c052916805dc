// RDF statements: the params of the triple-store writes and the structured
// triples that shape validation carries. Statements and texts travel as
// received; nothing here parses or normalises RDF.
#include "protocol/knowledge_rep/knowledge_rep.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

// RdfObject::Iri {iri}.
constexpr Field kIriFields[] = {{"iri", &t_str}};
// RdfObject::Literal {lexical, datatype?, language?}: the two optional texts
// read nil or a missing key (or a short sequence) as none and are written as nil.
constexpr Field kLiteralFields[] = {
    {"lexical", &t_str},
    {"datatype", &t_opt_str, Presence::Default},
    {"language", &t_opt_str, Presence::Default},
};
constexpr Record kIri{"Iri", "RdfObject", kIriFields};
constexpr Record kLiteral{"Literal", "RdfObject", kLiteralFields};

constexpr Variant kRdfObjects[] = {
    {"iri", "Iri", Form::Struct, nullptr, &kIri},
    {"literal", "Literal", Form::Struct, nullptr, &kLiteral},
};

}  // namespace

// Tagged by "kind", which may stand anywhere in a map and is written first.
constinit const Enum kRdfObject{"RdfObject", Repr::Internal, "kind", {}, kRdfObjects};
constinit const Type t_rdf_object{.k = K::Enum, .enm = &kRdfObject};

namespace {

constexpr Field kRdfTripleFields[] = {
    {"subject", &t_str},
    {"predicate", &t_str},
    {"object", &t_rdf_object},
};

// AddTriples and RemoveTriples: the statements as Turtle and as N-Triples text,
// each empty when its key is missing; no check relates the two.
constexpr Field kTriplesFields[] = {
    {"turtle", &t_str, Presence::Default},
    {"ntriples", &t_str, Presence::Default},
};

}  // namespace

constinit const Record kRdfTriple{"RdfTriple", {}, kRdfTripleFields};
constinit const Type t_rdf_triple{.k = K::Record, .rec = &kRdfTriple};
constinit const Type t_rdf_triple_list{.k = K::List, .sub = &t_rdf_triple};  // unbounded, in order received

constinit const Record kAddTriples{"AddTriples", "Method", kTriplesFields, kDenyUnknown};
constinit const Record kRemoveTriples{"RemoveTriples", "Method", kTriplesFields, kDenyUnknown};

}  // namespace ov::protocol::knowledge_rep
