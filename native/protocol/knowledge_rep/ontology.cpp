// Ontology inspection and term matching, and the kind of an ontology term.
//
// Documents, source ids and query texts are carried as received: nothing here
// parses an ontology. The inspection lists have no length bound; an absent list
// is the empty one and is written back as an empty array.
#include "protocol/knowledge_rep/knowledge_rep.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

constexpr Variant kTermKinds[] = {
    {"class"}, {"object_property"}, {"datatype_property"}, {"annotation_property"}, {"property"},
};

constexpr Field kInspectFields[] = {
    {"documents", &t_str_list, Presence::Default},
    {"source_ids", &t_str_list, Presence::Default},
};
constexpr Field kMatchFields[] = {{"query", &t_str}};

}  // namespace

// Written as the bare name; read from a str or a one-entry map {name or position: nil or {}}.
constinit const Enum kOntologyTermKind{"OntologyTermKind", Repr::External, {}, {}, kTermKinds};
constinit const Type t_ontology_term_kind{.k = K::Enum, .enm = &kOntologyTermKind};

constinit const Record kOntologyInspect{"OntologyInspect", "Method", kInspectFields, kDenyUnknown};
constinit const Record kMatchOntologyTerms{"MatchOntologyTerms", "Method", kMatchFields, kDenyUnknown};

}  // namespace ov::protocol::knowledge_rep
