// The triple-store, shape-validation, OWL and rule operations read and written
// as typed request operations, and the RDF triples that SHACL validation
// carries: worked bodies, defaults, the triple and object forms, and the
// refusals that name a field, a tag or a length.
#include <gtest/gtest.h>

#include <string>

#include "protocol/knowledge_rep/knowledge_rep.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::d;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Each ov::test::check call below takes one of these types and a list of pairs: an input, then
// either the form it must be written back as or an err(...) refusal whose text must match exactly.
// kMethod reads a whole method envelope, and the other three read the RDF value types on their
// own.
const ov::codec::Type& kMethod = ov::protocol::t_method;
const ov::codec::Type& kTriple = ov::protocol::knowledge_rep::t_rdf_triple;
const ov::codec::Type& kObject = ov::protocol::knowledge_rep::t_rdf_object;
// The list type takes only a sequence, so a single triple map given in its place is refused as a
// map before any field is looked at.
const ov::codec::Type& kTriples = ov::protocol::knowledge_rep::t_rdf_triple_list;

// The expected written form of an IRI object, with the kind tag first and then its single field.
// Whatever order an accepted IRI input used, it must come back in exactly this order.
std::string iri(const std::string& v) { return m({s("kind"), s("iri"), s("iri"), s(v)}); }
// The "c0" defaults are the nil that an absent datatype or language is written as. So literal("5")
// is the form that a map holding only kind and lexical is rewritten to. Callers pass
// already-encoded values, such as s("xsd:int"), not plain text.
std::string literal(const std::string& lexical, const std::string& datatype = "c0", const std::string& language = "c0") {
  return m({s("kind"), s("literal"), s("lexical"), s(lexical), s("datatype"), datatype, s("language"), language});
}

// AddTriples and RemoveTriples share the turtle and ntriples pair. A missing key is written as an
// empty string, and output always puts turtle before ntriples. Key index 1 means ntriples, as the
// RemoveTriples case shows, so index 2 is out of range. Both methods refuse the sequence form of
// their params. A repeated turtle key is reported as a duplicate, not as a type fault in the
// boolean that follows it.
TEST(KnowledgeRepTriples, WorkedBodies) {
  ov::test::check(kMethod, {
      // The empty params map: both texts present and empty, byte for byte.
      {method_body("AddTriples", "80"),
       "82a66d6574686f64aa416464547269706c6573a6706172616d7382a6747572746c65a0a86e747269706c6573a0"},
      {method_body("RemoveTriples", "81" "01" + s("<a> <b> <c> .")),
       method_body("RemoveTriples", m({s("turtle"), "a0", s("ntriples"), s("<a> <b> <c> .")}))},
      {method_body("AddTriples", m({s("ntriples"), b("n"), s("turtle"), s("t")})),
       method_body("AddTriples", m({s("turtle"), s("t"), s("ntriples"), s("n")}))},
      {method_body("RemoveTriples", "81" "02" + s("x")),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("AddTriples", "81" + s("Turtle") + s("x")),
       err("unknown field `Turtle`, expected `turtle` or `ntriples`")},
      {method_body("AddTriples", "92" + s("t") + s("n")),
       err("invalid type: sequence, expected struct variant Method::AddTriples")},
      {method_body("RemoveTriples", "92" + s("t") + s("n")),
       err("invalid type: sequence, expected struct variant Method::RemoveTriples")},
      {method_body("AddTriples", "82" + s("turtle") + s("a") + s("turtle") + "c3"), err("duplicate field `turtle`")},
      {method_body("AddTriples", "81" + s("turtle") + "c0"), err("invalid type: unit value, expected a string")},
      // GetRdf carries no params.
      {"81a66d6574686f64a6476574526466", "81a66d6574686f64a6476574526466"},
  });
}

// Unlike AddTriples, TxnAxiom gives no defaults: txn_id, turtle and graph must all be present.
// Only graph may hold nil, and nil is kept as written rather than dropped. The output order is
// txn_id, turtle, graph, even when the input lists graph first.
TEST(KnowledgeRepTriples, TxnAxiomKeepsAKeyedNilGraph) {
  // Every key except graph is present, which shows that a missing graph is refused rather than
  // filled in.
  const std::string both = m({s("txn_id"), s("t1"), s("turtle"), s("x")});
  // A turtle set to nil is refused as a type fault, while a graph set to nil is accepted. So being
  // present is not enough for turtle: its value must be a string.
  ov::test::check(kMethod, {
      {method_body("TxnAxiom", m({s("txn_id"), s("t1"), s("turtle"), s("x"), s("graph"), "c0"})),
       method_body("TxnAxiom", m({s("txn_id"), s("t1"), s("turtle"), s("x"), s("graph"), "c0"}))},
      {method_body("TxnAxiom", m({s("graph"), s("g"), s("turtle"), b("x"), s("txn_id"), s("t1")})),
       method_body("TxnAxiom", m({s("txn_id"), s("t1"), s("turtle"), s("x"), s("graph"), s("g")}))},
      // Every key is required, checked in declaration order; the turtle has no default here.
      {method_body("TxnAxiom", both), err("missing field `graph`")},
      {method_body("TxnAxiom", m({s("txn_id"), s("t1"), s("graph"), "c0"})), err("missing field `turtle`")},
      {method_body("TxnAxiom", "80"), err("missing field `txn_id`")},
      {method_body("TxnAxiom", m({s("txn_id"), s("t1"), s("turtle"), "c0", s("graph"), "c0"})),
       err("invalid type: unit value, expected a string")},
  });
}

// RdfObject is read as an internally tagged value. The kind entry picks iri (variant 0) or literal
// (variant 1), and the other entries are then read as that variant's fields. So lexical is valid
// beside a literal tag but unknown beside an iri tag, and field index ranges differ too: 0 <= i <
// 1 for iri, 0 <= i < 3 for literal.
TEST(KnowledgeRepTriples, RdfObjectForms) {
  // Integer tags are accepted in several widths: 01 and the wide cf form of 1 both select literal,
  // and cc00 selects iri. Yet cd0001, whose error text reports it as integer 1, is refused as not
  // a variant identifier. In sequence form the tag comes first and then the fields in order.
  // lexical is required and the two trailing literal fields are optional, while extra elements are
  // refused with their count.
  ov::test::check(kObject, {
      {iri("http://x/a"), iri("http://x/a")},
      // The tag may stand anywhere; it is written first.
      {m({s("lexical"), s("5"), s("kind"), s("literal")}), literal("5")},
      {m({s("iri"), s("i"), b("kind"), b("iri")}), iri("i")},
      // The tag by index; absent optional fields written as nil, four entries always.
      {m({s("kind"), "01", s("lexical"), s("v")}), literal("v")},
      {m({s("kind"), "cc00", s("iri"), s("i")}), iri("i")},
      {m({s("kind"), "cf0000000000000001", s("lexical"), s("v")}), literal("v")},
      {m({s("kind"), "02", s("lexical"), s("v")}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("kind"), "cd0001", s("lexical"), s("v")}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("kind"), s("blank")}), err("unknown variant `blank`, expected `iri` or `literal`")},
      {m({s("lexical"), s("v")}), err("missing field `kind`")},
      {m({s("kind"), s("iri"), s("kind"), s("iri")}), err("duplicate field `kind`")},
      {m({s("kind"), s("literal"), s("lexical"), s("v"), s("datatype"), s("xsd:int"), s("language"), s("en")}),
       literal("v", s("xsd:int"), s("en"))},
      {m({s("language"), s("en"), s("kind"), s("literal"), s("lexical"), s("v")}), literal("v", "c0", s("en"))},
      // An iri beside a literal tag is an unknown field of the literal.
      {m({s("kind"), s("literal"), s("iri"), s("i")}),
       err("unknown field `iri`, expected one of `lexical`, `datatype`, `language`")},
      {m({s("kind"), s("iri"), s("lexical"), s("v")}), err("unknown field `lexical`, expected `iri`")},
      {m({s("kind"), s("literal"), "03", s("v")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("kind"), s("iri"), "01", s("v")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("kind"), s("literal")}), err("missing field `lexical`")},
      {m({s("kind"), s("iri")}), err("missing field `iri`")},
      {m({s("kind"), s("literal"), s("lexical"), s("v"), s("lexical"), s("w")}), err("duplicate field `lexical`")},
      {m({s("kind"), s("literal"), s("lexical"), s("v"), s("datatype"), "01"}),
       err("invalid type: integer `1`, expected a string")},
      // Sequence form: the tag first, then the fields; trailing optional fields may be left off.
      {a({s("literal"), s("v")}), literal("v")},
      {a({s("literal"), s("v"), s("dt")}), literal("v", s("dt"))},
      {a({s("literal"), s("v"), "c0", s("de")}), literal("v", "c0", s("de"))},
      {a({s("iri"), s("i")}), iri("i")},
      {a({s("iri")}), err("invalid length 0, expected struct variant RdfObject::Iri with 1 element")},
      {a({s("literal")}), err("invalid length 0, expected struct variant RdfObject::Literal with 3 elements")},
      {a({s("iri"), s("i"), s("j")}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("literal"), s("v"), "c0", "c0", s("x")}), err("invalid length 4, expected 3 elements in sequence")},
      {"90", err("missing field `kind`")},
      {s("iri"), err("invalid type: string \"iri\", expected internally tagged enum RdfObject")},
      // The other entries of a map are set aside unread until the tag is known: a faulty body
      // value, a repeated body key or a key no body field takes never hides a tag fault.
      {m({s("lexical"), "01", s("kind"), s("blank")}), err("unknown variant `blank`, expected `iri` or `literal`")},
      {m({s("lexical"), "01"}), err("missing field `kind`")},
      {m({s("iri"), s("a"), s("iri"), s("b")}), err("missing field `kind`")},
      {m({"c0", "01", s("kind"), s("literal")}), err("invalid type: unit value, expected field identifier")},
      {m({s("lexical"), "01", s("kind"), s("literal")}), err("invalid type: integer `1`, expected a string")},
      // The tag value is read when its key is met, before a second tag key is.
      {m({s("kind"), s("bnode"), s("kind"), s("iri")}), err("unknown variant `bnode`, expected `iri` or `literal`")},
      // Only the name "kind" is the tag: an integer key belongs to the body, as its field index.
      {m({"00", s("o"), s("kind"), s("iri")}), iri("o")},
      {m({"cc00", s("iri")}), err("missing field `kind`")},
      {m({s("Kind"), s("iri"), s("iri"), s("o")}), err("missing field `kind`")},
      // A tag of bytes that are not UTF-8 is shown with the replacement character.
      {m({s("kind"), "c40278ff"}), err("unknown variant `x\xEF\xBF\xBD`, expected `iri` or `literal`")},
      {m({s("kind"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {a({"c0", s("o")}), err("invalid type: unit value, expected variant identifier")},
      {a({"cc01", s("v")}), literal("v")},
  });
}

// RdfTriple takes a map keyed by name, a map keyed by field index (subject 0, predicate 1, object
// 2, as the mixed-key case traces), or a three-element sequence. It always writes the named map.
// Its object is read as an RdfObject, so a nested [iri, o] sequence is rewritten into the tagged
// map form.
TEST(KnowledgeRepTriples, RdfTripleAndListForms) {
  // The named-map triple that every accepted input form in this test must be rewritten to, with an
  // IRI object whose value is o.
  const std::string t = m({s("subject"), s("s"), s("predicate"), s("p"), s("object"), iri("o")});
  // The missing-field cases show that subject is named before object when both are absent. A key
  // of index 3 is one past object and is refused as out of range. graph is not a triple field at
  // all.
  ov::test::check(kTriple, {
      {t, t},
      {a({s("s"), s("p"), a({s("iri"), s("o")})}), t},
      {m({s("object"), iri("o"), "01", s("p"), "cc00", s("s")}), t},
      {a({s("s"), s("p")}), err("invalid length 2, expected struct RdfTriple with 3 elements")},
      {a({s("s"), s("p"), iri("o"), s("x")}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("subject"), s("s"), s("predicate"), s("p")}), err("missing field `object`")},
      {m({s("object"), iri("o")}), err("missing field `subject`")},
      {"8103c0", err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("graph"), s("g")}), err("unknown field `graph`, expected one of `subject`, `predicate`, `object`")},
      {m({s("subject"), s("s"), s("subject"), s("s")}), err("duplicate field `subject`")},
      {s("x"), err("invalid type: string \"x\", expected struct RdfTriple")},
  });
  // Each element of the list is rewritten as a triple on its own. For example, the sequence [s2,
  // p, [literal, 1, xsd:int]] becomes a named map whose literal object gains a nil language. An
  // empty sequence comes back unchanged.
  ov::test::check(kTriples, {
      {"90", "90"},
      {a({t, a({s("s2"), s("p"), a({s("literal"), s("1"), s("xsd:int")})})}),
       a({t, m({s("subject"), s("s2"), s("predicate"), s("p"), s("object"), literal("1", s("xsd:int"))})})},
      {m({s("subject"), s("s")}), err("invalid type: map, expected a sequence")},
      {a({s("x")}), err("invalid type: string \"x\", expected struct RdfTriple")},
  });
}

// Defaults differ per field. shapes becomes nil and data_graph becomes an empty string.
// data_triples is left out of the output when it is absent or nil, but written when given, even as
// an empty sequence. Each element of data_triples is read as an RdfTriple, so one triple map given
// in place of the list is refused.
TEST(KnowledgeRepShapes, ShaclValidate) {
  // The same canonical triple is used here. In the index-keyed case, key 02 is data_triples, 00 is
  // shapes and 01 is data_graph, and the output follows that declaration order.
  const std::string t = m({s("subject"), s("s"), s("predicate"), s("p"), s("object"), iri("o")});
  // As with the other methods, a sequence in place of the params map is refused. Index 3 is out of
  // range for the three fields.
  ov::test::check(kMethod, {
      // The empty map: shapes none (nil), data_graph empty, data_triples left out.
      {method_body("ShaclValidate", "80"), method_body("ShaclValidate", "82a6736861706573c0aa646174615f6772617068a0")},
      {method_body("ShaclValidate", m({s("shapes"), "c0", s("data_triples"), "c0"})),
       method_body("ShaclValidate", m({s("shapes"), "c0", s("data_graph"), "a0"}))},
      {method_body("ShaclValidate", m({s("data_triples"), "90"})),
       method_body("ShaclValidate", m({s("shapes"), "c0", s("data_graph"), "a0", s("data_triples"), "90"}))},
      {method_body("ShaclValidate", m({"02", a({a({s("s"), s("p"), a({s("iri"), s("o")})})}), "00", s("sh"), "01", s("d")})),
       method_body("ShaclValidate", m({s("shapes"), s("sh"), s("data_graph"), s("d"), s("data_triples"), a({t})}))},
      {method_body("ShaclValidate", m({s("data_triples"), t})), err("invalid type: map, expected a sequence")},
      {method_body("ShaclValidate", m({s("data_triples"), a({s("x")})})),
       err("invalid type: string \"x\", expected struct RdfTriple")},
      {method_body("ShaclValidate", "8103c0"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("ShaclValidate", a({"c0", "a0"})),
       err("invalid type: sequence, expected struct variant Method::ShaclValidate")},
  });
}

// IcvConfigure has no default for graph or shapes: both must appear, though graph may hold nil.
// Its index keys trace as 00 graph, 01 mode and 02 shapes. ShexValidate needs only schema, and
// fills data_graph with an empty string and shape_map with an empty sequence when they are left
// out.
TEST(KnowledgeRepShapes, IcvConfigureAndShexValidate) {
  // One shape-map entry, a node then a shape. Every entry must be an array of exactly two
  // elements. Three elements and fewer than two are refused with differently worded messages, and
  // a map, a bare string or a non-sequence shape_map is refused by type.
  const std::string pair = a({s("n"), s("S")});
  // In the ShexValidate case, key 02 is shape_map and 00 is schema. Its second entry, given with
  // b, is written back the same way as the first pair.
  ov::test::check(kMethod, {
      {method_body("IcvConfigure", m({s("graph"), "c0", s("mode"), "a0", s("shapes"), s("x")})),
       method_body("IcvConfigure", m({s("graph"), "c0", s("mode"), "a0", s("shapes"), s("x")}))},
      {method_body("IcvConfigure", m({"02", s("x"), "01", s("strict"), "00", s("g")})),
       method_body("IcvConfigure", m({s("graph"), s("g"), s("mode"), s("strict"), s("shapes"), s("x")}))},
      // The graph key is required even though its value may be nil, and is named first.
      {method_body("IcvConfigure", m({s("shapes"), s("x")})), err("missing field `graph`")},
      {method_body("IcvConfigure", m({s("graph"), "c0", s("mode"), s("m")})), err("missing field `shapes`")},
      {method_body("IcvConfigure", "8103c0"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("ShexValidate", m({s("schema"), s("x")})),
       method_body("ShexValidate", m({s("schema"), s("x"), s("data_graph"), "a0", s("shape_map"), "90"}))},
      {method_body("ShexValidate", m({"02", a({pair, a({b("m"), s("T")})}), "00", s("x")})),
       method_body("ShexValidate", m({s("schema"), s("x"), s("data_graph"), "a0", s("shape_map"),
                                      a({pair, a({s("m"), s("T")})})}))},
      {method_body("ShexValidate", m({s("data_graph"), s("d")})), err("missing field `schema`")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), a({a({s("n"), s("S"), s("T")})})})),
       err("invalid length 3, expected 2 elements in sequence")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), a({a({s("n")})})})),
       err("invalid length 1, expected an array of length 2")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), a({"90"})})),
       err("invalid length 0, expected an array of length 2")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), a({m({s("n"), s("S")})})})),
       err("invalid type: map, expected an array of length 2")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), pair})),
       err("invalid type: string \"n\", expected an array of length 2")},
      {method_body("ShexValidate", m({s("schema"), s("x"), s("shape_map"), s("n")})),
       err("invalid type: string \"n\", expected a sequence")},
      {method_body("ShexValidate", "8103c0"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// OwlExplain requires sub, and fills ontology with an empty string when it is absent. Its index
// keys trace as 01 sub and 02 sup. OwlReason needs only min_confidence, which is always written as
// an f64: integer 01 comes back as the same 1.0 that RunRules writes as d(1.0), and a string is
// refused. ontology, target_class and class_base each default to an empty string.
TEST(KnowledgeRepOwl, WorkedBodiesAndRefusals) {
  // OwlReasonDistributed has five fields in the order graphs, ontology, target_class, class_base,
  // min_confidence, so 04 is min_confidence and 00 is graphs. Its integer confidence is widened as
  // well: d0ff becomes d(-1.0) and 00 becomes d(0.0). graphs is required and reported first, and
  // repeated names in it are kept as given.
  ov::test::check(kMethod, {
      // Explanation of A below B, ontology left out: byte for byte.
      {method_body("OwlExplain", m({s("sub"), s("A"), s("sup"), s("B")})),
       method_body("OwlExplain", "83a86f6e746f6c6f6779a0a3737562a141a3737570a142")},
      {method_body("OwlExplain", m({"02", s("B"), s("sub"), b("A")})),
       method_body("OwlExplain", "83a86f6e746f6c6f6779a0a3737562a141a3737570a142")},
      {method_body("OwlExplain", "8103c0"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("OwlExplain", m({s("sup"), s("B")})), err("missing field `sub`")},
      {method_body("OwlReason", "80"), err("missing field `min_confidence`")},
      {method_body("OwlReason", m({s("min_confidence"), "cb3fe0000000000000"})),
       method_body("OwlReason", m({s("ontology"), "a0", s("target_class"), "a0", s("class_base"), "a0",
                                   s("min_confidence"), "cb3fe0000000000000"}))},
      {method_body("OwlReason", m({s("min_confidence"), "01"})),
       method_body("OwlReason", m({s("ontology"), "a0", s("target_class"), "a0", s("class_base"), "a0",
                                   s("min_confidence"), "cb3ff0000000000000"}))},
      {method_body("OwlReason", m({s("min_confidence"), "ca7fc00000"})),
       method_body("OwlReason", m({s("ontology"), "a0", s("target_class"), "a0", s("class_base"), "a0",
                                   s("min_confidence"), "cb7ff8000000000000"}))},
      {method_body("OwlReason", m({s("min_confidence"), s("high")})),
       err("invalid type: string \"high\", expected f64")},
      {method_body("OwlReason", m({s("ontology"), s("o"), s("ontology"), "c3"})), err("duplicate field `ontology`")},
      {method_body("OwlReason", m({s("min_confidence"), "00", s("graph"), s("g")})),
       err("unknown field `graph`, expected one of `ontology`, `target_class`, `class_base`, `min_confidence`")},
      {method_body("OwlReasonDistributed", "80"), err("missing field `graphs`")},
      {method_body("OwlReasonDistributed", m({s("min_confidence"), "00"})), err("missing field `graphs`")},
      {method_body("OwlReasonDistributed", m({s("graphs"), "90", s("min_confidence"), "00"})),
       method_body("OwlReasonDistributed", m({s("graphs"), "90", s("ontology"), "a0", s("target_class"), "a0",
                                              s("class_base"), "a0", s("min_confidence"), d(0.0)}))},
      {method_body("OwlReasonDistributed", m({"04", "d0ff", "00", a({s("g"), s("g")})})),
       method_body("OwlReasonDistributed", m({s("graphs"), a({s("g"), s("g")}), s("ontology"), "a0",
                                              s("target_class"), "a0", s("class_base"), "a0", s("min_confidence"), d(-1.0)}))},
      {method_body("OwlReasonDistributed", m({s("graphs"), s("g"), s("min_confidence"), "00"})),
       err("invalid type: string \"g\", expected a sequence")},
      {method_body("OwlReasonDistributed", "8105c0"), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {method_body("OwlReason", a({"a0", "a0", "a0", d(0.5)})),
       err("invalid type: sequence, expected struct variant Method::OwlReason")},
  });
}

// Each of RunRules' six fields has a default, so an empty map and a nil query_predicate both give
// rules_defaults. min_confidence 01 is written as d(1.0), the rules list keeps its repeated r1,
// and the output follows declaration order however the input was ordered. derived_only must be a
// real boolean: integer 1 is refused.
TEST(KnowledgeRepRules, WorkedBodiesAndRefusals) {
  // The expected output for an empty RunRules body: an empty ontology_ttl, an empty rules list, a
  // nil query_predicate, a zero min_confidence, and both flags false.
  const std::string rules_defaults =
      m({s("ontology_ttl"), "a0", s("rules"), "90", s("query_predicate"), "c0", s("min_confidence"),
         "cb0000000000000000", s("derived_only"), "c2", s("explain"), "c2"});
  // Builds the expected RunDatalogReasoning body, with every relation list empty except
  // subclass_relations and property_chains, whose encoded forms the caller passes. The keys are in
  // declaration order, so index 07 is property_chains.
  auto datalog = [](const std::string& subclass, const std::string& chains) {
    return m({s("subclass_relations"), subclass, s("subproperty_relations"), "90", s("symmetric_properties"), "90",
              s("transitive_properties"), "90", s("inverse_properties"), "90", s("domain_rules"), "90",
              s("range_rules"), "90", s("property_chains"), chains});
  };
  // Datalog relations are fixed-size tuples: subclass and domain pairs take exactly two elements,
  // and property chains take exactly three. A short tuple, a long tuple and a map in place of a
  // tuple are each refused with different wording. A bare string where a list of properties
  // belongs is refused as not a sequence.
  ov::test::check(kMethod, {
      {method_body("RunRules", "80"), method_body("RunRules", rules_defaults)},
      {method_body("RunRules", m({s("query_predicate"), "c0"})), method_body("RunRules", rules_defaults)},
      {method_body("RunRules", m({s("explain"), "c3", s("min_confidence"), "01", s("rules"), a({s("r1"), s("r1")}),
                                  s("query_predicate"), s("q")})),
       method_body("RunRules", m({s("ontology_ttl"), "a0", s("rules"), a({s("r1"), s("r1")}), s("query_predicate"),
                                  s("q"), s("min_confidence"), d(1.0), s("derived_only"), "c2", s("explain"), "c3"}))},
      {method_body("RunRules", m({s("derived_only"), "01"})), err("invalid type: integer `1`, expected a boolean")},
      {method_body("RunRules", m({s("rules"), "90", s("rules"), s("r")})), err("duplicate field `rules`")},
      {method_body("RunRules", "8106c0"), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      // The worked Datalog body: one subclass pair and one property chain.
      {method_body("RunDatalogReasoning", m({s("subclass_relations"), a({a({s("A"), s("B")})}),
                                             s("property_chains"), a({a({s("p"), s("q"), s("r")})})})),
       method_body("RunDatalogReasoning", datalog("9192a141a142", "9193a170a171a172"))},
      {method_body("RunDatalogReasoning", "80"), method_body("RunDatalogReasoning", datalog("90", "90"))},
      {method_body("RunDatalogReasoning", m({"07", a({a({s("p"), s("q"), b("r")})})})),
       method_body("RunDatalogReasoning", datalog("90", "9193a170a171a172"))},
      {method_body("RunDatalogReasoning", "8108c0"), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {method_body("RunDatalogReasoning", m({s("subclass_relations"), a({a({s("A")})})})),
       err("invalid length 1, expected a tuple of size 2")},
      {method_body("RunDatalogReasoning", m({s("subclass_relations"), a({a({s("A"), s("B"), s("C")})})})),
       err("invalid length 3, expected 2 elements in sequence")},
      {method_body("RunDatalogReasoning", m({s("domain_rules"), a({m({s("A"), s("B")})})})),
       err("invalid type: map, expected a tuple of size 2")},
      {method_body("RunDatalogReasoning", m({s("property_chains"), a({a({s("p"), s("q")})})})),
       err("invalid length 2, expected a tuple of size 3")},
      {method_body("RunDatalogReasoning", m({s("symmetric_properties"), s("p")})),
       err("invalid type: string \"p\", expected a sequence")},
  });
}

}  // namespace
