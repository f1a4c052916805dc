// Retrieval requests read strictly and written back in their canonical form:
// the embedding, vector, edge-index and edge-search params as typed request
// operations, and the sources and retrieval traces that mining requests carry.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "protocol/retrieval/retrieval.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace rt = ov::protocol::retrieval;

// Every method-level case decodes against this one method type, so each expected output is the
// full method_body envelope and not bare params; record-level tests below use the rt types
// instead.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// ---- embeddings and vectors ----

TEST(RetrievalEmbeddings, SearchAndAddCanonicalise) {
  // Builds SemanticSearch params with keys in declared order (query_embedding, then n_results),
  // which is the order canonical output uses; both arguments are already hex.
  const auto search = [](const std::string& e, const std::string& n) {
    return method_body("SemanticSearch", m({s("query_embedding"), e, s("n_results"), n}));
  };
  // Each case pairs input hex with either canonical output hex or err text; check reads every
  // accepted output again, so each right-hand search(...) must itself write back unchanged.
  const Case cases[] = {
      // Integers and doubles become singles; the count takes its smallest form.
      {search("9201cb4004000000000000", "cf0000000000000003"), search("92ca3f800000ca40200000", "03")},
      {search("90", "00"), search("90", "00")},
      // 16777217 has no single: the nearest even one is 16777216; 1e40 is past the range.
      {search("91ce01000001", "01"), search("91ca4b800000", "01")},
      {search("92cb483d6329f1c35ca5cbc83d6329f1c35ca5", "01"), search("92ca7f800000caff800000", "01")},
      // Keys by index, and in reverse order.
      {method_body("SemanticSearch", m({"01", "03", "00", "9101"})), search("91ca3f800000", "03")},
      {search("90", "cb4004000000000000"), err("invalid type: floating point `2.5`, expected usize")},
      {search("90", "ff"), err("invalid value: integer `-1`, expected usize")},
      {search("91c3", "01"), err("invalid type: boolean `true`, expected f32")},
      {method_body("SemanticSearch", m({s("n_results"), "03"})), err("missing field `query_embedding`")},
      {method_body("SemanticSearch", m({"02", "01"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("SemanticSearch", "92" + a({"01"}) + "03"),
       err("invalid type: sequence, expected struct variant Method::SemanticSearch")},
      {method_body("AddEmbedding", m({s("embedding"), "9100", s("node_id"), ov::test::b("n1")})),
       method_body("AddEmbedding", m({s("node_id"), s("n1"), s("embedding"), "91ca00000000"}))},
      {method_body("AddEmbedding", m({s("node_id"), s("a"), s("node_id"), s("b")})), err("duplicate field `node_id`")},
      {method_body("AddEmbedding", m({s("node_id"), s("a"), s("vector"), "90"})),
       err("unknown field `vector`, expected `node_id` or `embedding`")},
  };
  // The span overload runs each case through roundtrip; a mismatch reports at most the first 200
  // input characters, so long cases stay readable.
  ov::test::check(kMethod, cases);
}

// BatchL2Normalize vectors are read as sequences of doubles: each inner list may have its own
// length, and an empty outer list passes through unchanged.
TEST(RetrievalEmbeddings, VectorBatchesAreDoubles) {
  // Wraps one hex value as the only field, vectors, of the params.
  const auto batch = [](const std::string& v) { return method_body("BatchL2Normalize", m({s("vectors"), v})); };
  // The error cases cover each nesting level in turn: a non-sequence element, a non-number entry,
  // a unit outer value and an absent field.
  const Case cases[] = {
      // Three vectors of unequal lengths; 3 is written as 3.0, a single widened.
      {batch(a({"920304", "90", "91ca3fc00000"})),
       batch(a({"92cb4008000000000000cb4010000000000000", "90", "91cb3ff8000000000000"}))},
      {batch("90"), batch("90")},
      {batch("920102"), err("invalid type: integer `1`, expected a sequence")},
      {batch(a({"91a178"})), err("invalid type: string \"x\", expected f64")},
      {batch("c0"), err("invalid type: unit value, expected a sequence")},
      {method_body("BatchL2Normalize", "80"), err("missing field `vectors`")},
  };
  ov::test::check(kMethod, cases);
}

// ---- edge index ----

const std::string kCosine = m({s("family"), s("vector"), s("metric"), s("cosine")});
// The text kind carries no metric, so a text kind sent with a metric still writes back as this
// one-field map, as the kinds cases show.
const std::string kText = m({s("family"), s("text")});
// Four fields in declared order: by_index keys them 0 to 3, reversed flips them, and values(n)
// feeds the sequence-length checks in DefinitionKindAndMetric.
const Entries kDefinition{{{"name", s("i1")}, {"property", s("emb")}, {"kind", kCosine}, {"purpose", s("p")}}};

// Wraps an EdgeIndex operation as the single op field of the method params.
std::string index_op(const std::string& op) { return method_body("EdgeIndex", m({s("op"), op})); }
// Canonical create op: the tag first, then the definition, which is the order every create output
// is compared in.
std::string create(const std::string& definition) { return m({s("op"), s("create"), s("definition"), definition}); }
// Canonical form of a name-only op such as drop or refresh; name is raw hex, so a non-string can
// be passed to test type errors.
std::string named(const std::string& op, const std::string& name) { return m({s("op"), s(op), s("name"), name}); }

// The op is a tagged variant read either as a map with an op key or as a sequence whose first
// element is the tag; the output is always the tagged map.
TEST(RetrievalEdgeIndex, OperationsCanonicalise) {
  // Status has no fields, so its canonical form is the tag alone.
  const std::string status = m({s("op"), s("status")});
  // Tags may be names or variant indexes; an index written in a wider integer encoding still
  // selects a variant (1 gives refresh), while 4 is past the four variants.
  const Case cases[] = {
      {index_op(create(kDefinition.map())), index_op(create(kDefinition.map()))},
      // The definition in any order, by index or as a sequence; the tag anywhere.
      {index_op(create(kDefinition.reversed().map())), index_op(create(kDefinition.map()))},
      {index_op(create(kDefinition.by_index())), index_op(create(kDefinition.map()))},
      {index_op(m({s("definition"), kDefinition.seq(), s("op"), "00"})), index_op(create(kDefinition.map()))},
      {index_op(a({s("create"), kDefinition.seq()})), index_op(create(kDefinition.map()))},
      {index_op(a({s("drop"), s("i1")})), index_op(named("drop", s("i1")))},
      {index_op(m({s("op"), "cf0000000000000001", s("name"), s("i1")})), index_op(named("refresh", s("i1")))},
      // `status` drops what else its map holds; its sequence holds the tag alone.
      {index_op(m({s("op"), s("status"), s("name"), s("x")})), index_op(status)},
      {index_op(a({"03"})), index_op(status)},
      {index_op(a({s("status"), s("x")})), err("invalid length 1, expected 0 elements in sequence")},
      {index_op(a({s("refresh")})), err("invalid length 0, expected struct variant EdgeIndexOp::Refresh with 1 element")},
      {index_op(a({s("refresh"), s("a"), s("b")})), err("invalid length 2, expected 1 element in sequence")},
      {index_op("90"), err("missing field `op`")},
      {index_op(m({s("name"), s("i1")})), err("missing field `op`")},
      {index_op(m({s("op"), s("drop"), s("op"), s("drop")})), err("duplicate field `op`")},
      {index_op(m({s("op"), "04", s("name"), s("i1")})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {index_op(m({s("op"), "cd0001"})), err("invalid type: integer `1`, expected variant identifier")},
      {index_op(m({s("op"), s("drop"), s("name"), s("i1"), s("force"), "c3"})),
       err("unknown field `force`, expected `name`")},
      {index_op(named("drop", "05")), err("invalid type: integer `5`, expected a string")},
      {method_body("EdgeIndex", m({s("op"), status, s("graph"), s("g")})), err("unknown field `graph`, expected `op`")},
      {method_body("EdgeIndex", "80"), err("missing field `op`")},
      {method_body("EdgeIndex", a({a({s("status")})})), err("invalid type: sequence, expected struct variant Method::EdgeIndex")},
  };
  ov::test::check(kMethod, cases);
}

// The kind and definition records are checked on their own types, without the method envelope
// around them.
TEST(RetrievalEdgeIndex, DefinitionKindAndMetric) {
  // A vector kind with the metric given as raw hex, so each metric spelling can be compared
  // against the plain string form.
  const auto vector = [](const std::string& metric) { return m({s("family"), s("vector"), s("metric"), metric}); };
  // The metric is read as a string, or as a map with exactly one key naming the variant by string,
  // bytes or index whose value must be unit; the family is a tag field inside the kind's own map.
  const Case kinds[] = {
      {kCosine, kCosine},
      {m({s("metric"), s("cosine"), s("family"), s("vector")}), kCosine},
      {a({s("vector"), s("cosine")}), kCosine},
      {m({s("family"), s("text"), s("metric"), s("l2")}), kText},
      {a({s("text")}), kText},
      {vector(m({s("inner_product"), "c0"})), vector(s("inner_product"))},
      {vector(m({"00", "80"})), vector(s("l2"))},
      {vector(m({ov::test::b("cosine"), "c0"})), kCosine},
      {m({s("family"), s("vector")}), err("missing field `metric`")},
      {m({s("family"), s("graph")}), err("unknown variant `graph`, expected `vector` or `text`")},
      {m({s("family"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("metric"), s("l2")}), err("missing field `family`")},
      {a({s("vector")}), err("invalid length 0, expected struct variant EdgeIndexKind::Vector with 1 element")},
      {a({s("text"), s("l2")}), err("invalid length 1, expected 0 elements in sequence")},
      {s("text"), err("invalid type: string \"text\", expected internally tagged enum EdgeIndexKind")},
      {vector(s("dot")), err("unknown variant `dot`, expected one of `l2`, `cosine`, `inner_product`")},
      {vector("01"), err("invalid type: integer `1`, expected string or map")},
      {vector(ov::test::b("l2")), err("invalid type: byte array, expected string or map")},
      {vector("80"), err("invalid value: map, expected map with a single key")},
      {vector(m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {vector(m({s("l2"), "00"})), err("invalid type: integer `0`, expected unit")},
  };
  // Kinds decode against the kind type directly, so the family and metric errors here come from it
  // and not from a surrounding definition.
  ov::test::check(rt::t_edge_index_kind, kinds);
  // With two fields removed only property is reported, the first missing one in field order;
  // names() builds the quoted list of all four field names for the unknown-field message.
  const Case definitions[] = {
      {kDefinition.without("property").without("purpose").map(), err("missing field `property`")},
      {"93" + kDefinition.values(3), err("invalid length 3, expected struct EdgeIndexDefinition with 4 elements")},
      {"95" + kDefinition.values(4) + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kDefinition.with("label", "c0").map(), err("unknown field `label`, expected " + kDefinition.names())},
      {"c0", err("invalid type: unit value, expected struct EdgeIndexDefinition")},
      // Texts are carried as sent, the empty one included.
      {kDefinition.with("name", ov::test::b("")).map(), kDefinition.with("name", "a0").map()},
  };
  ov::test::check(rt::t_edge_index_definition, definitions);
}

// ---- edge search ----

const std::string kTextQuery = m({s("kind"), s("text"), s("text"), s("q")});
// Six fields in declared order; edge_type and property_equals hold nil and an empty list, the
// values a request without them writes back with.
const Entries kRequest{{{"index", s("i1")}, {"purpose", s("p")}, {"query", kTextQuery}, {"k", "05"},
                        {"edge_type", "c0"}, {"property_equals", "90"}}};

// A vector query in canonical order, kind tag first; v is the hex of the element array.
std::string vector_query(const std::string& v) { return m({s("kind"), s("vector"), s("vector"), v}); }
// One property_equals entry in canonical order; value is raw hex, so JSON-like values and bad
// types can both be tried.
std::string filter(const std::string& property, const std::string& value) {
  return m({s("property"), s(property), s("value"), value});
}

// A request reads as a map in any order or as a sequence of at least four values; absent trailing
// optional fields take the defaults held in kRequest.
TEST(RetrievalEdgeSearch, RequestsCanonicalise) {
  // The canonical map; every accepted request in this test writes back as this or as one of its
  // with(...) edits.
  const std::string canonical = kRequest.map();
  // with replaces edge_type in place, so field order is kept; this is the expected output when a
  // fifth positional value names an edge type.
  const std::string cites = kRequest.with("edge_type", s("cites")).map();
  // k is a u32: the largest u32 sent in a wider integer encoding comes back in its smaller form,
  // while 4294967296, one past it, is refused.
  const Case cases[] = {
      {canonical, canonical},
      {kRequest.reversed().map(), canonical},
      // The four required values alone, then with an edge type.
      {"94" + kRequest.values(4), canonical},
      {"95" + kRequest.values(4) + s("cites"), cites},
      {kRequest.without("edge_type").without("property_equals").map(), canonical},
      {"93" + kRequest.values(3), err("invalid length 3, expected struct EdgeSearchRequest with 6 elements")},
      {"97" + kRequest.values(6) + "c0", err("invalid length 7, expected 6 elements in sequence")},
      {kRequest.without("k").without("purpose").map(), err("missing field `purpose`")},
      {kRequest.without("k").map(), err("missing field `k`")},
      {kRequest.with("k", "cf00000000ffffffff").map(), kRequest.with("k", "ceffffffff").map()},
      {kRequest.with("k", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kRequest.with("k", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kRequest.with("k", "cb4004000000000000").map(), err("invalid type: floating point `2.5`, expected u32")},
      {kRequest.with("edge_type", "01").map(), err("invalid type: integer `1`, expected a string")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {"c0", err("invalid type: unit value, expected struct EdgeSearchRequest")},
      // The query: tag anywhere, by name, bytes or index; a sequence of tag and value.
      {kRequest.with("query", m({s("text"), s("q"), s("kind"), "01"})).map(), canonical},
      {kRequest.with("query", m({s("kind"), ov::test::b("text"), "00", s("q")})).map(), canonical},
      {kRequest.with("query", a({s("vector"), "92cb3fe000000000000001"})).map(),
       kRequest.with("query", vector_query("92ca3f000000ca3f800000")).map()},
      {kRequest.with("query", vector_query("91cb483d6329f1c35ca5")).map(),
       kRequest.with("query", vector_query("91ca7f800000")).map()},
      {kRequest.with("query", m({s("text"), s("x")})).map(), err("missing field `kind`")},
      {kRequest.with("query", m({s("kind"), s("text"), s("text"), s("x"), s("lang"), s("en")})).map(),
       err("unknown field `lang`, expected `text`")},
      {kRequest.with("query", m({s("kind"), s("image")})).map(), err("unknown variant `image`, expected `vector` or `text`")},
      {kRequest.with("query", m({s("kind"), s("vector")})).map(), err("missing field `vector`")},
      {kRequest.with("query", a({s("text")})).map(),
       err("invalid length 0, expected struct variant EdgeSearchQuery::Text with 1 element")},
      {kRequest.with("query", "90").map(), err("missing field `kind`")},
      {kRequest.with("query", vector_query("80")).map(), err("invalid type: map, expected an array containing at most 8192 items")},
      {kRequest.with("query", vector_query("91c0")).map(), err("invalid type: unit value, expected f32")},
  };
  ov::test::check(rt::t_edge_search_request, cases);
}

// Length caps come from the array header: the query vector holds at most 8192 entries and
// property_equals at most 16.
TEST(RetrievalEdgeSearch, BoundedListsAndFilters) {
  // Builds an array of n copies of item behind the smallest header for n, so large counts get the
  // wider header form.
  const auto repeated = [](std::size_t n, const std::string& item) {
    std::string out = ov::test::header(false, n);
    // Copies are appended after the header; 8192 copies of a ten-character item come to 81920 hex
    // characters.
    for (std::size_t k = 0; k < n; ++k) out += item;
    return out;
  };
  // A filter whose value is nil; sixteen of these fill property_equals exactly to its cap.
  const std::string p_nil = filter("p", "c0");
  // The over-cap cases use elements that would fail on their own (nil in a float list, true as a
  // filter), so the cap message shows the count is checked first.
  const Case cases[] = {
      // Exactly the caps are accepted; one more is refused before any element is read.
      {kRequest.with("query", vector_query(repeated(8192, "01"))).map(),
       kRequest.with("query", vector_query(repeated(8192, "ca3f800000"))).map()},
      {kRequest.with("query", vector_query(repeated(8193, "c0"))).map(), err("collection exceeds 8192 items")},
      {kRequest.with("property_equals", repeated(16, p_nil)).map(), kRequest.with("property_equals", repeated(16, p_nil)).map()},
      {kRequest.with("property_equals", repeated(17, "c3")).map(), err("collection exceeds 16 items")},
      {kRequest.with("property_equals", "c0").map(), err("invalid type: unit value, expected an array containing at most 16 items")},
      // Filter values are lenient JSON: members in key order, the last repeated key kept,
      // non-finite numbers as null, integers in their smallest form, floats as doubles.
      {kRequest.with("property_equals", a({filter("m", m({s("b"), "01", s("a"), "02"}))})).map(),
       kRequest.with("property_equals", a({filter("m", m({s("a"), "02", s("b"), "01"}))})).map()},
      {kRequest.with("property_equals", a({filter("m", m({s("a"), "01", s("a"), "02"}))})).map(),
       kRequest.with("property_equals", a({filter("m", m({s("a"), "02"}))})).map()},
      {kRequest.with("property_equals", a({a({s("w"), "cb7ff8000000000000"}), filter("n", "cf0000000000000007")})).map(),
       kRequest.with("property_equals", a({filter("w", "c0"), filter("n", "07")})).map()},
      {kRequest.with("property_equals", a({filter("v", "92ca3f000000d0fb")})).map(),
       kRequest.with("property_equals", a({filter("v", "92cb3fe0000000000000fb")})).map()},
      {kRequest.with("property_equals", a({filter("p", ov::test::b("x"))})).map(),
       err("invalid type: byte array, expected any valid JSON value")},
      {kRequest.with("property_equals", a({filter("p", m({"01", "c0"}))})).map(),
       err("invalid type: integer `1`, expected a string key")},
      {kRequest.with("property_equals", a({m({s("value"), "c0"})})).map(), err("missing field `property`")},
      {kRequest.with("property_equals", a({m({s("property"), s("p")})})).map(), err("missing field `value`")},
      {kRequest.with("property_equals", a({m({s("op"), "c0"})})).map(), err("unknown field `op`, expected `property` or `value`")},
      {kRequest.with("property_equals", a({m({"02", "c0"})})).map(), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {kRequest.with("property_equals", a({a({s("p")})})).map(),
       err("invalid length 1, expected struct EdgePropertyEquals with 2 elements")},
  };
  ov::test::check(rt::t_edge_search_request, cases);
}

// EdgeSearch params wrap exactly one request field, and the request inside is canonicalised the
// same way as on its own.
TEST(RetrievalEdgeSearch, ParamsHoldOneRequest) {
  const std::string written = kRequest.map();
  // A four-value sequence request inside params comes back as the full six-field map; field index
  // 0 names request, and 1 is past the single field.
  const Case cases[] = {
      {method_body("EdgeSearch", m({s("request"), "94" + kRequest.values(4)})),
       method_body("EdgeSearch", m({s("request"), written}))},
      {method_body("EdgeSearch", m({"00", written})), method_body("EdgeSearch", m({s("request"), written}))},
      {method_body("EdgeSearch", "80"), err("missing field `request`")},
      {method_body("EdgeSearch", m({s("query"), kTextQuery})), err("unknown field `query`, expected `request`")},
      {method_body("EdgeSearch", m({"01", "c0"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("EdgeSearch", m({s("request"), written, s("request"), "c0"})), err("duplicate field `request`")},
      {method_body("EdgeSearch", a({written})), err("invalid type: sequence, expected struct variant Method::EdgeSearch")},
  };
  ov::test::check(kMethod, cases);
}

// ---- sources and traces ----

TEST(RetrievalSources, TextAndVectorSources) {
  // Only the two required fields; limit is absent, which is also how a zero limit is written.
  const Entries text{{{"node_label", s("Doc")}, {"field", s("body")}}};
  // with appends limit after the two fields, which is its canonical position too.
  const Entries limited = text.with("limit", "19");
  // Unlike most records here, unknown keys are skipped while a sequence longer than three values
  // is still refused; a limit in the widest unsigned encoding is kept as written.
  const Case texts[] = {
      // A zero limit is left out; another is written.
      {text.with("limit", "00").map(), text.map()},
      {limited.map(), limited.map()},
      {limited.reversed().map(), limited.map()},
      // Unknown names and field indexes past the last are skipped with their values.
      {text.with("lang", s("en")).map(), text.map()},
      {m({"00", s("Doc"), "01", s("body"), "cf0000000000000003", "c3", "07", "80"}), text.map()},
      {text.seq(), text.map()},
      {limited.seq(), limited.map()},
      {"91" + s("Doc"), err("invalid length 1, expected struct TextSource with 3 elements")},
      {"94" + limited.values(3) + "c0", err("invalid length 4, expected 3 elements in sequence")},
      {m({s("field"), s("body")}), err("missing field `node_label`")},
      {m({s("node_label"), s("Doc")}), err("missing field `field`")},
      {text.with("limit", "ff").map(), err("invalid value: integer `-1`, expected usize")},
      {text.with("limit", "c0").map(), err("invalid type: unit value, expected usize")},
      {text.with("limit", "cfffffffffffffffff").map(), text.with("limit", "cfffffffffffffffff").map()},
      {m({s("node_label"), s("a"), s("node_label"), s("b")}), err("duplicate field `node_label`")},
      {m({"cd0000", s("Doc")}), err("invalid type: integer `0`, expected field identifier")},
      {s("Doc"), err("invalid type: string \"Doc\", expected struct TextSource")},
  };
  ov::test::check(rt::t_text_source, texts);
  // VectorSource holds node_label and limit: a zero limit in a sequence is dropped as in
  // TextSource, and the unknown field x is skipped, not refused.
  const Case vectors[] = {
      {a({s("Doc")}), m({s("node_label"), s("Doc")})},
      {a({s("Doc"), "00"}), m({s("node_label"), s("Doc")})},
      {m({s("limit"), "0a", s("node_label"), s("Doc"), s("field"), s("x")}), m({s("node_label"), s("Doc"), s("limit"), "0a"})},
      {"90", err("invalid length 0, expected struct VectorSource with 2 elements")},
      {a({s("Doc"), "01", "02"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("limit"), "01"}), err("missing field `node_label`")},
      {m({s("limit"), "01", s("limit"), "02"}), err("duplicate field `limit`")},
      {"c0", err("invalid type: unit value, expected struct VectorSource")},
  };
  ov::test::check(rt::t_vector_source, vectors);
}

// Trace lists are string sequences; names and indexes past the two fields are dropped, and a bin
// element is read and written back as a string.
TEST(RetrievalSources, RetrievalTraces) {
  // retrieved repeats b and lists it before a, so the output shows the list is neither sorted nor
  // deduplicated.
  const Entries trace{{{"retrieved", a({s("b"), s("a"), s("b")})}, {"relevant", a({s("a")})}}};
  const Case cases[] = {
      // Order and repeats kept; an empty list stays an empty array.
      {trace.map(), trace.map()},
      {trace.reversed().map(), trace.map()},
      {trace.seq(), trace.map()},
      {trace.with("retrieved", "90").map(), trace.with("retrieved", "90").map()},
      {trace.with("score", "01").map(), trace.map()},
      {m({"01", a({ov::test::b("a")}), "00", "90", "02", "c0"}), trace.with("retrieved", "90").map()},
      {trace.without("relevant").map(), err("missing field `relevant`")},
      {"80", err("missing field `retrieved`")},
      {"91" + a({s("a")}), err("invalid length 1, expected struct RetrievalTraceSpec with 2 elements")},
      {"93" + trace.values(2) + "90", err("invalid length 3, expected 2 elements in sequence")},
      {trace.with("relevant", s("a")).map(), err("invalid type: string \"a\", expected a sequence")},
      {trace.with("relevant", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {m({s("retrieved"), "90", s("retrieved"), "90"}), err("duplicate field `retrieved`")},
      {"c3", err("invalid type: boolean `true`, expected struct RetrievalTraceSpec")},
  };
  ov::test::check(rt::t_retrieval_trace_spec, cases);
}

}  // namespace
