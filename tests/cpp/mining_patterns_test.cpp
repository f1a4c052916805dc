// The params of the pattern, graph, text, process, retrieval-quality,
// entity-resolution and forecast mining operations, read and written as typed
// request operations: defaults spelled out, the association params' omissions,
// algorithm spellings and the nested source and trace records.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::Case;
using ov::test::err;
using ov::test::m;
using ov::test::a;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// The alias lets every test below pass its list of cases straight to the shared checker. Each case
// pairs a request body with one of two things: the body expected after it is read and written
// back, or the error expected when reading it.
constexpr auto& check = ov::test::check_methods;

// These are the three one-byte values used below for the boolean flags and for nil. Throughout the
// expectations, F is what an omitted writeback or as_claim is written as.
const std::string F = "c2", T = "c3", NIL = "c0";

// ---- association ----

std::string assoc(const std::string& params) { return method_body("MineAssociate", params); }
// The association params as written: the four entries always there, then the flag.
const std::string kAssocTail = s("min_support") + d(0.1) + s("min_confidence") + d(0.5) + s("algorithm") +
                               s("fpgrowth") + s("writeback") + F;

// Association params are written back in a fixed order. transactions comes first, then source,
// then the four always-present entries, then as_claim. An empty transaction list, a nil source and
// a false as_claim are dropped from the output, so the map length grows with what was given: four
// entries with nothing given, up to seven with a claim, a source and one transaction.
TEST(MiningPatterns, AssociateWritesOnlyWhatDoesNotReadBackTheSame) {
  // This is a single transaction holding the items a and b. It is used both as input and as the
  // expected written list.
  const std::string ab = "91" + a({s("a"), s("b")});
  const std::string order = m({s("node_label"), s("Order")});
  // A source naming only node_label is written back with a direction of "out" added. This is the
  // form the seven-entry case expects.
  const std::string order_out = m({s("node_label"), s("Order"), s("direction"), s("out")});
  // The integer-support case shows the field is converted on reading. The written value equals
  // d(1.0), not the integer that was given.
  check({
      // One transaction, everything else at its default: five entries.
      {assoc(m({s("transactions"), ab})),
       assoc("85" + s("transactions") + "91" + "92a161a162" + s("min_support") + "cb3fb999999999999a" +
             s("min_confidence") + "cb3fe0000000000000" + s("algorithm") + "a8" + ov::test::compact_hex("fpgrowth") +
             s("writeback") + "c2")},
      // Nothing given: four entries; an empty list and a nil source read as nothing.
      {assoc("80"), assoc("84" + kAssocTail)},
      {assoc(m({s("transactions"), "90", s("source"), NIL, s("as_claim"), F})), assoc("84" + kAssocTail)},
      {assoc(m({s("as_claim"), T})), assoc("85" + kAssocTail + s("as_claim") + T)},
      // With a claim and one transaction: six entries, seven with a source.
      {assoc(m({s("as_claim"), T, s("transactions"), ab})),
       assoc("86" + s("transactions") + ab + kAssocTail + s("as_claim") + T)},
      {assoc(m({s("as_claim"), T, s("source"), order, s("transactions"), ab})),
       assoc("87" + s("transactions") + ab + s("source") + order_out + kAssocTail + s("as_claim") + T)},
      // An integer support reads as a float.
      {assoc(m({s("min_support"), "01"})),
       assoc("84" + s("min_support") + d(1.0) + s("min_confidence") + d(0.5) + s("algorithm") + s("fpgrowth") +
             s("writeback") + F)},
  });
}

// An algorithm may be given in several forms. It can be a bare name string. It can be a single-key
// map whose key is the name, a variant index, or the name as a byte string, with a value of nil or
// an empty map. Every accepted form is written back as the plain name string. A bare integer, a
// bare byte string, a nil, a map with zero or two keys, or a non-unit value under the key are
// refused.
TEST(MiningPatterns, AlgorithmSpellings) {
  // This is the expected written form for apriori with every other association field at its
  // default. Each accepted spelling in the cases below must produce exactly these bytes.
  const std::string apriori = assoc("84" + s("min_support") + d(0.1) + s("min_confidence") + d(0.5) + s("algorithm") +
                                    s("apriori") + s("writeback") + F);
  // The unknown-variant errors quote this list verbatim. Matching is case-sensitive, so "FPGrowth"
  // is refused even though fpgrowth is a variant.
  const std::string names = "`fpgrowth`, `apriori`, `eclat`";
  // The index cases pin the range. Association has three variants, so index 3 is refused, while
  // index 1 in two different integer encodings reads as apriori. A further encoding of 1 is
  // refused as "expected variant identifier". MineSequence and MineCommunity have their own
  // variant sets, with two variants each for the index check.
  check({
      {assoc(m({s("algorithm"), s("apriori")})), apriori},
      {assoc(m({s("algorithm"), m({s("apriori"), NIL})})), apriori},
      {assoc(m({s("algorithm"), m({s("apriori"), "80"})})), apriori},
      {assoc(m({s("algorithm"), m({"01", NIL})})), apriori},
      {assoc(m({s("algorithm"), m({"cc01", NIL})})), apriori},
      {assoc(m({s("algorithm"), m({"cf0000000000000001", NIL})})), apriori},
      {assoc(m({s("algorithm"), m({"c407" + ov::test::compact_hex("apriori"), NIL})})), apriori},
      {assoc(m({s("algorithm"), "01"})), err("invalid type: integer `1`, expected string or map")},
      {assoc(m({s("algorithm"), "c407" + ov::test::compact_hex("apriori")})),
       err("invalid type: byte array, expected string or map")},
      {assoc(m({s("algorithm"), m({s("apriori"), "00"})})), err("invalid type: integer `0`, expected unit")},
      {assoc(m({s("algorithm"), m({"03", NIL})})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {assoc(m({s("algorithm"), m({"cd0001", NIL})})), err("invalid type: integer `1`, expected variant identifier")},
      {assoc(m({s("algorithm"), "80"})), err("invalid value: map, expected map with a single key")},
      {assoc(m({s("algorithm"), m({s("apriori"), NIL, s("eclat"), NIL})})),
       err("invalid value: map, expected map with a single key")},
      {assoc(m({s("algorithm"), s("FPGrowth")})), err("unknown variant `FPGrowth`, expected one of " + names)},
      {assoc(m({s("algorithm"), s("gsp")})), err("unknown variant `gsp`, expected one of " + names)},
      {assoc(m({s("algorithm"), NIL})), err("invalid type: unit value, expected string or map")},
      {method_body("MineSequence", m({s("algorithm"), s("fpgrowth")})),
       err("unknown variant `fpgrowth`, expected `prefixspan` or `gsp`")},
      {method_body("MineCommunity", m({s("algorithm"), m({"02", NIL})})),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
  });
}

// These refusals are common to the mining params. The params themselves must be a map, so a
// sequence or nil is refused and named after the method's struct variant. Booleans accept only
// true and false, and numeric fields reject strings. MineText's k and seed reject negatives and
// floats.
TEST(MiningPatterns, SharedRefusals) {
  // The seven names appear in written order. The index checks rely on that order: index 1 is
  // source, so a map holding both "source" and key 1 is reported as a duplicate of source. Key 7
  // is refused because the valid indexes are 0 to 6.
  const std::string assoc_names =
      "one of `transactions`, `source`, `min_support`, `min_confidence`, `algorithm`, `writeback`, `as_claim`";
  // Some cases test the shape of transactions. Each transaction must be a list of strings. A flat
  // list of strings is refused because each element must itself be a sequence, and a byte-string
  // item is refused as "expected a string". For source, the struct may be a map or a five-element
  // sequence, so an empty sequence is refused for its length rather than its type.
  check({
      {assoc("90"), err("invalid type: sequence, expected struct variant Method::MineAssociate")},
      {assoc(NIL), err("invalid type: unit value, expected struct variant Method::MineAssociate")},
      {method_body("MineProcess", "94" "90" "a0" + F + F),
       err("invalid type: sequence, expected struct variant Method::MineProcess")},
      {assoc(m({s("writeback"), NIL})), err("invalid type: unit value, expected a boolean")},
      {assoc(m({s("as_claim"), "01"})), err("invalid type: integer `1`, expected a boolean")},
      {assoc(m({s("Writeback"), T})), err("unknown field `Writeback`, expected " + assoc_names)},
      {assoc(m({s("writeback"), T, s("writeback"), T})), err("duplicate field `writeback`")},
      {assoc(m({s("source"), NIL, "01", NIL})), err("duplicate field `source`")},
      {assoc(m({"07", T})), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {assoc(m({"cd0005", T})), err("invalid type: integer `5`, expected field identifier")},
      {assoc(m({s("min_support"), s("x")})), err("invalid type: string \"x\", expected f64")},
      {assoc(m({s("transactions"), a({a({s("a"), "01"})})})), err("invalid type: integer `1`, expected a string")},
      {assoc(m({s("transactions"), a({s("a")})})), err("invalid type: string \"a\", expected a sequence")},
      {assoc(m({s("transactions"), NIL})), err("invalid type: unit value, expected a sequence")},
      // The association source is a transaction source, named so in its errors.
      {assoc(m({s("source"), "90"})), err("invalid length 0, expected struct TransactionSource with 5 elements")},
      {assoc(m({s("source"), s("x")})), err("invalid type: string \"x\", expected struct TransactionSource")},
      {assoc(m({s("transactions"), a({a({"c403616aff"})})})),
       err("invalid value: byte array, expected a string")},
      {method_body("MineText", m({s("k"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {method_body("MineText", m({s("k"), d(3.0)})), err("invalid type: floating point `3.0`, expected usize")},
      {method_body("MineText", m({s("seed"), "ff"})), err("invalid value: integer `-1`, expected u64")},
  });
}

// ---- sequences and their source ----

std::string seq(const std::string& params) { return method_body("MineSequence", params); }
// This builds the expected written MineSequence params: always six entries. Sequences and source
// come first, then the default min_support and algorithm, then both flags false. Unlike
// association, a nil source is still written here, so seq("80") reads back as seq_out(NIL).
std::string seq_out(const std::string& source) {
  return seq("86" + s("sequences") + "90" + s("source") + source + s("min_support") + d(0.1) + s("algorithm") +
             s("prefixspan") + s("writeback") + F + s("as_claim") + F);
}
// This builds MineSequence params holding only a source, for the source-reading cases. Each one's
// expectation is seq_out of the source as written.
std::string src(const std::string& source) { return seq(m({s("source"), source})); }

// Unknown top-level field names are refused with the full six-name list. This differs from the
// source record below, whose unknown keys are skipped.
TEST(MiningPatterns, SequenceWritesEverySixEntries) {
  check({
      {seq("80"), seq_out(NIL)},
      {seq(m({s("source"), NIL})), seq_out(NIL)},
      {seq(m({s("algorithm"), s("gsp"), s("sequences"), a({a({s("x"), s("y")}), "90"})})),
       seq("86" + s("sequences") + a({a({s("x"), s("y")}), "90"}) + s("source") + NIL + s("min_support") + d(0.1) +
           s("algorithm") + s("gsp") + s("writeback") + F + s("as_claim") + F)},
      {seq(m({s("Algorithm"), s("gsp")})),
       err("unknown field `Algorithm`, expected one of `sequences`, `source`, `min_support`, `algorithm`, "
           "`writeback`, `as_claim`")},
  });
}

// In a sequence source, unknown keys are ignored. The written form drops an item_field given as
// nil and a limit given as 0, and adds direction "out" when it is missing. node_label is the only
// required field. Duplicates, non-string directions and negative or fractional limits are refused.
TEST(MiningPatterns, SequenceSourceReading) {
  // This is a hand-written two-entry form of a source. The first case shows that a source naming
  // only node_label Order is written as exactly these bytes.
  const std::string order = "82" + s("node_label") + "a54f72646572" + s("direction") + "a36f7574";
  // This holds all five positional elements. With the index case above it fixes the order:
  // node_label at 0, direction at 1, item_field at 2, relation at 3 and limit at 4. The item_field
  // given as nil is left out of the written map. A sixth element is refused, while a one-element
  // sequence takes defaults for the rest.
  const std::string five = a({s("n"), s("in"), NIL, s("r"), "0a"});
  // The index-key case traces the mapping. Key 0 gives node_label n, key 2 gives item_field p and
  // key 4 gives the limit. A key 7 carrying a list is skipped along with its value.
  check({
      {src(m({s("node_label"), s("Order")})), seq_out(order)},
      // Unknown names and indexes are skipped with their values; index 4 is the limit.
      {src(m({s("node_label"), s("Order"), s("other"), "d40100", "07", a({"01"})})), seq_out(order)},
      {src(m({"00", s("n"), "04", "cd01f4", "cc02", s("p")})),
       seq_out(m({s("node_label"), s("n"), s("direction"), s("out"), s("item_field"), s("p"), s("limit"), "cd01f4"}))},
      {src(m({s("node_label"), s("n"), s("limit"), "00", s("item_field"), NIL})),
       seq_out(m({s("node_label"), s("n"), s("direction"), s("out")}))},
      {src(m({s("direction"), s("in")})), err("missing field `node_label`")},
      {src(m({s("node_label"), s("n"), s("node_label"), s("n")})), err("duplicate field `node_label`")},
      {src(m({s("node_label"), s("n"), s("direction"), NIL})), err("invalid type: unit value, expected a string")},
      {src(m({s("node_label"), s("n"), s("limit"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {src(m({s("node_label"), s("n"), s("limit"), d(1.5)})),
       err("invalid type: floating point `1.5`, expected usize")},
      {src(m({s("node_label"), s("n"), "cd0000", s("x")})), err("invalid type: integer `0`, expected field identifier")},
      // The sequence form: a missing tail takes its defaults.
      {src("90"), err("invalid length 0, expected struct SequenceSource with 5 elements")},
      {src(a({s("n")})), seq_out(m({s("node_label"), s("n"), s("direction"), s("out")}))},
      {src(five), seq_out(m({s("node_label"), s("n"), s("direction"), s("in"), s("relation"), s("r"), s("limit"), "0a"}))},
      {src(a({s("n"), s("in"), NIL, s("r"), "0a", NIL})),
       err("invalid length 6, expected 5 elements in sequence")},
      {src(s("n")), err("invalid type: string \"n\", expected struct SequenceSource")},
  });
}

// ---- subgraphs, communities, ontology gaps ----

TEST(MiningPatterns, SubgraphCommunityAndGapBodies) {
  // This is the tail shared by the written MineSubgraph params when algorithm and the flags are
  // not given. It holds the default algorithm and both flags false.
  const std::string sub_tail = s("algorithm") + s("gspan") + s("writeback") + F + s("as_claim") + F;
  // This is the eight-entry written form of MineCommunity with every field at its default, spelled
  // out as raw hex. The first community case, given empty params, must reproduce it byte for byte.
  // label is written as nil even when omitted.
  const std::string community = method_body(
      "MineCommunity", "88" + s("label") + NIL + s("algorithm") + "a76c6f757661696e" + s("resolution") +
                           "cb3ff0000000000000" + s("max_iterations") + "64" + s("seed") + "00" + s("weighted") +
                           "c3" + s("writeback") + "c2" + s("as_claim") + "c2");
  // For subgraphs, a nil label, an empty label and a max_edges of 0 are all kept in the written
  // params, not dropped. Only min_support and the unstated entries fall back to defaults. For
  // MineOntologyGap, key 2 is as_claim, as the T written back shows, so key 3 is out of range for
  // its three fields.
  check({
      {method_body("MineSubgraph", m({s("label"), s("Person"), s("algorithm"), s("motif")})),
       method_body("MineSubgraph", "86" + s("label") + "a6506572736f6e" + s("min_support") + "cb3fb999999999999a" +
                                       s("max_edges") + "03" + s("algorithm") + "a56d6f746966" + s("writeback") +
                                       F + s("as_claim") + F)},
      {method_body("MineSubgraph", m({s("label"), NIL, s("max_edges"), "cd012c"})),
       method_body("MineSubgraph", "86" + s("label") + NIL + s("min_support") + d(0.1) + s("max_edges") + "cd012c" +
                                       sub_tail)},
      {method_body("MineSubgraph", m({s("label"), "a0", s("max_edges"), "00"})),
       method_body("MineSubgraph", "86" + s("label") + "a0" + s("min_support") + d(0.1) + s("max_edges") + "00" +
                                       sub_tail)},
      {method_body("MineSubgraph", m({s("maxEdges"), "01"})),
       err("unknown field `maxEdges`, expected one of `label`, `min_support`, `max_edges`, `algorithm`, "
           "`writeback`, `as_claim`")},
      {method_body("MineCommunity", "80"), community},
      {method_body("MineCommunity", m({s("resolution"), "02", s("max_iterations"), "cd03e8", s("seed"),
                                       "cf0000000100000000", s("weighted"), F, s("algorithm"), s("labelprop")})),
       method_body("MineCommunity", "88" + s("label") + NIL + s("algorithm") + "a96c6162656c70726f70" +
                                        s("resolution") + "cb4000000000000000" + s("max_iterations") + "cd03e8" +
                                        s("seed") + "cf0000000100000000" + s("weighted") + F + s("writeback") + F +
                                        s("as_claim") + F)},
      {method_body("MineCommunity", m({s("weighted"), NIL})), err("invalid type: unit value, expected a boolean")},
      {method_body("MineCommunity", m({s("max_iteration"), "01"})),
       err("unknown field `max_iteration`, expected one of `label`, `algorithm`, `resolution`, `max_iterations`, "
           "`seed`, `weighted`, `writeback`, `as_claim`")},
      {method_body("MineOntologyGap", "80"),
       method_body("MineOntologyGap", "83" + s("label") + NIL + s("writeback") + F + s("as_claim") + F)},
      {method_body("MineOntologyGap", m({s("label"), NIL, "02", T})),
       method_body("MineOntologyGap", "83" + s("label") + NIL + s("writeback") + F + s("as_claim") + T)},
      {method_body("MineOntologyGap", m({"03", T})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// ---- text, process, retrieval quality ----

std::string text_out(const std::string& source, const std::string& seed = "00") {
  // This builds the expected eleven-entry MineText params. They use the default docs, algorithm,
  // k, alpha, beta, iterations and top_n, with the flags false. Only the source and the seed vary,
  // and seed defaults to the hex the cases use when it is omitted.
  return method_body("MineText", "8b" + s("docs") + "90" + s("source") + source + s("algorithm") + s("tfidf") + s("k") +
                                      "03" + s("alpha") + "cb3fb999999999999a" + s("beta") + "cb3f847ae147ae147b" +
                                      s("iterations") + "ccc8" + s("seed") + seed + s("top_n") + "0a" +
                                      s("writeback") + F + s("as_claim") + F);
}

// A seed given in a full-width encoding is written back unchanged, which keeps the whole u64 range
// intact. A text source given as a map drops a limit of 0. Given as a sequence, it is read
// positionally as node_label, field, limit. A float for iterations is refused even when it has no
// fraction.
TEST(MiningPatterns, TextBodies) {
  check({
      {method_body("MineText", "80"), text_out(NIL)},
      {method_body("MineText", m({s("seed"), "cfffffffffffffffff"})), text_out(NIL, "cfffffffffffffffff")},
      {method_body("MineText", m({s("source"), m({s("node_label"), s("Doc"), s("field"), s("body"), s("limit"), "00"})})),
       text_out(m({s("node_label"), s("Doc"), s("field"), s("body")}))},
      {method_body("MineText", m({s("source"), a({s("Doc"), s("body"), "cd01f4"})})),
       text_out(m({s("node_label"), s("Doc"), s("field"), s("body"), s("limit"), "cd01f4"}))},
      {method_body("MineText", m({s("iterations"), d(10.0)})),
       err("invalid type: floating point `10.0`, expected usize")},
      {method_body("MineText", m({s("topN"), "01"})),
       err("unknown field `topN`, expected one of `docs`, `source`, `algorithm`, `k`, `alpha`, `beta`, `iterations`, "
           "`seed`, `top_n`, `writeback`, `as_claim`")},
  });
}

// MineProcess writes four entries: its traces as nested string lists, process_id, and both flags.
// An empty input fills empty traces and an empty id. MineRetrievalQuality writes five entries.
// Each of its traces is a record of retrieved and relevant lists, which may be given positionally
// or as a map.
TEST(MiningPatterns, ProcessAndRetrievalQualityBodies) {
  // These are two traces of different lengths, the first with a and b, the second with a alone.
  // They check that the nesting is carried through as given.
  const std::string traces = a({a({s("a"), s("b")}), a({s("a")})});
  const std::string process = method_body("MineProcess", "84" + s("traces") + "92" "92a161a162" "91a161" +
                                                               s("process_id") + "a27031" + s("writeback") + F +
                                                               s("as_claim") + F);
  // This is the written form of one retrieval trace. The relevant list keeps its given order, y
  // before x, and is not sorted or deduplicated against retrieved.
  const std::string spec = m({s("retrieved"), a({s("x")}), s("relevant"), a({s("y"), s("x")})});
  // This builds the expected MineRetrievalQuality params from a written trace list and a k value.
  // query_id is empty and both flags are false, matching what an empty input produces.
  const auto rq = [](const std::string& trace_list, const std::string& k) {
    return method_body("MineRetrievalQuality", "85" + s("traces") + trace_list + s("k") + k + s("query_id") + "a0" +
                                                   s("writeback") + F + s("as_claim") + F);
  };
  // In the map-form trace, key 1 fills relevant and key 0 fills retrieved. The name "extra" and
  // key 9 are skipped whatever their values. A duplicate is caught across a name and its index, as
  // in relevant then key 1. A short sequence is refused for its length against the struct. A long
  // one is refused with "expected 2 elements in sequence", a different message.
  check({
      {method_body("MineProcess", m({s("traces"), traces, s("process_id"), s("p1")})), process},
      {method_body("MineProcess", "80"),
       method_body("MineProcess", "84" + s("traces") + "90" + s("process_id") + "a0" + s("writeback") + F +
                                      s("as_claim") + F)},
      {method_body("MineProcess", m({s("traces"), a({a({"07"})})})), err("invalid type: integer `7`, expected a string")},
      {method_body("MineProcess", m({s("process"), s("p")})),
       err("unknown field `process`, expected one of `traces`, `process_id`, `writeback`, `as_claim`")},
      {method_body("MineRetrievalQuality", "80"), rq("90", "00")},
      // A trace as its pair of lists, as a map by name or index (unknown keys skipped): the same record.
      {method_body("MineRetrievalQuality", m({s("traces"), a({a({a({s("x")}), a({s("y"), s("x")})})}), s("k"), "05"})),
       rq("91" + spec, "05")},
      {method_body("MineRetrievalQuality",
                   m({s("traces"), a({m({"01", a({s("y"), s("x")}), s("extra"), "d40100", "00", a({s("x")}), "09", NIL}),
                                      m({s("retrieved"), "90", s("relevant"), "90"})}),
                      s("k"), "05"})),
       rq("92" + spec + "82" + s("retrieved") + "90" + s("relevant") + "90", "05")},
      {method_body("MineRetrievalQuality", m({s("extra"), NIL})),
       err("unknown field `extra`, expected one of `traces`, `k`, `query_id`, `writeback`, `as_claim`")},
      {method_body("MineRetrievalQuality", m({s("K"), "01"})),
       err("unknown field `K`, expected one of `traces`, `k`, `query_id`, `writeback`, `as_claim`")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({m({s("retrieved"), "90"})})})),
       err("missing field `relevant`")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({m({s("relevant"), "90"})})})),
       err("missing field `retrieved`")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({m({s("relevant"), "90", "01", "90"})})})),
       err("duplicate field `relevant`")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({a({"90"})})})),
       err("invalid length 1, expected struct RetrievalTraceSpec with 2 elements")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({a({"90", "90", "90"})})})),
       err("invalid length 3, expected 2 elements in sequence")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({s("x")})})),
       err("invalid type: string \"x\", expected struct RetrievalTraceSpec")},
      {method_body("MineRetrievalQuality", m({s("traces"), a({m({"cd0000", "90"})})})),
       err("invalid type: integer `0`, expected field identifier")},
  });
}

// ---- forecasting and entity resolution ----

TEST(MiningPatterns, ForecastBodies) {
  // This builds the expected fourteen-entry MineForecast params. They hold values, algorithm, the
  // seven settings passed as mid, the default confidence, series_id and both flags false. The
  // settings are passed as one block so each case can replace just the ones it changes.
  const auto body = [](const std::string& values, const std::string& algorithm, const std::string& mid,
                       const std::string& series) {
    return method_body("MineForecast", "8e" + s("values") + values + s("algorithm") + s(algorithm) + mid +
                                           s("confidence") + d(0.95) + s("series_id") + series + s("writeback") + F +
                                           s("as_claim") + F);
  };
  // These are the seven settings written when none are given. Every one is written regardless of
  // the algorithm, so holtwinters still carries p, d and q, and stl still carries alpha, beta and
  // gamma.
  const std::string defaults = s("horizon") + "0a" + s("p") + "01" + s("d") + "01" + s("q") + "00" + s("period") +
                               "00" + s("alpha") + d(0.3) + s("beta") + d(0.1) + s("gamma") + d(0.1);
  // This list holds all fourteen field names in written order, as the unknown-field errors quote
  // them. The same list appears for a misspelled key, a wrong-case key and a key that is not valid
  // UTF-8. For the last, the message shows the replacement character in place of the bad byte.
  const std::string names =
      "one of `values`, `algorithm`, `horizon`, `p`, `d`, `q`, `period`, `alpha`, `beta`, `gamma`, `confidence`, "
      "`series_id`, `writeback`, `as_claim`";
  // A field name given as a byte string with valid UTF-8 content is accepted like the string form.
  // Here it sets period. Integer values and integer alpha, beta and gamma are written as floats. A
  // nested list in values is refused as "expected f64", and a nil series_id is refused.
  check({
      {method_body("MineForecast", "80"), body("90", "arima", defaults, "a0")},
      // The documented series: integers read as floats, settings of other algorithms carried.
      {method_body("MineForecast", m({s("values"), "9201" "02", s("algorithm"), s("holtwinters"), s("horizon"), "03",
                                      s("p"), "00", s("d"), "00", s("q"), "00", s("period"), "0c", s("alpha"), d(0.5),
                                      s("beta"), "00", s("gamma"), "00", s("series_id"), s("s1")})),
       body("92cb3ff0000000000000cb4000000000000000", "holtwinters",
            s("horizon") + "03" + s("p") + "00" + s("d") + "00" + s("q") + "00" + s("period") + "0c" + s("alpha") +
                "cb3fe0000000000000" + s("beta") + d(0.0) + s("gamma") + d(0.0),
            "a27331")},
      {method_body("MineForecast", m({s("algorithm"), s("stl"), s("p"), "05"})),
       body("90", "stl",
            s("horizon") + "0a" + s("p") + "05" + s("d") + "01" + s("q") + "00" + s("period") + "00" + s("alpha") +
                d(0.3) + s("beta") + d(0.1) + s("gamma") + d(0.1),
            "a0")},
      {method_body("MineForecast", m({"c406" + ov::test::compact_hex("period"), "0c"})),
       body("90", "arima",
            s("horizon") + "0a" + s("p") + "01" + s("d") + "01" + s("q") + "00" + s("period") + "0c" + s("alpha") +
                d(0.3) + s("beta") + d(0.1) + s("gamma") + d(0.1),
            "a0")},
      {method_body("MineForecast", m({"c40270ff", "0c"})), err("unknown field `p\xef\xbf\xbd`, expected " + names)},
      {method_body("MineForecast", m({s("P"), "01"})), err("unknown field `P`, expected " + names)},
      {method_body("MineForecast", m({s("pq"), "01"})), err("unknown field `pq`, expected " + names)},
      {method_body("MineForecast", m({s("algorithm"), s("holt_winters")})),
       err("unknown variant `holt_winters`, expected one of `arima`, `holtwinters`, `stl`")},
      {method_body("MineForecast", m({s("values"), a({a({"01"})})})),
       err("invalid type: sequence, expected f64")},
      {method_body("MineForecast", m({s("series_id"), NIL})), err("invalid type: unit value, expected a string")},
  });
}

// MineEntityResolve writes nine entries. bucket_precision is a signed 32-bit field. Negative
// values are kept, and a value given in a wider integer encoding is written back in the compact
// form the expectation shows. A value one past the i32 maximum is refused. Integer vector entries
// are written as floats.
TEST(MiningPatterns, EntityResolveBodies) {
  // This builds the expected params. records, block_keys and ids are empty and the threshold is
  // the default, while the source, bucket_precision and vectors vary. vectors defaults to an empty
  // list.
  const auto body = [](const std::string& source, const std::string& precision, const std::string& vectors = "90") {
    return method_body("MineEntityResolve", "89" + s("records") + "90" + s("block_keys") + "90" + s("vectors") +
                                                vectors + s("source") + source + s("ids") + "90" +
                                                s("bucket_precision") + precision + s("threshold") + d(0.5) +
                                                s("writeback") + F + s("as_claim") + F);
  };
  // The source case shows the source record's rules hold here too. A limit of 0 and the unknown
  // key x are dropped, leaving only node_label. The params themselves refuse unknown names such as
  // plan.
  check({
      {method_body("MineEntityResolve", "80"), body(NIL, "01")},
      {method_body("MineEntityResolve", m({s("bucket_precision"), "fd"})), body(NIL, "fd")},
      {method_body("MineEntityResolve", m({s("bucket_precision"), "d1ff38"})), body(NIL, "d1ff38")},
      {method_body("MineEntityResolve", m({s("bucket_precision"), "d3000000000000012c"})), body(NIL, "cd012c")},
      {method_body("MineEntityResolve", m({s("bucket_precision"), "ce80000000"})),
       err("invalid value: integer `2147483648`, expected i32")},
      {method_body("MineEntityResolve", m({s("vectors"), a({a({"01", d(0.5)}), "90"})})),
       body(NIL, "01", a({a({d(1.0), d(0.5)}), "90"}))},
      {method_body("MineEntityResolve", m({s("source"), m({s("node_label"), s("P"), s("limit"), "00", s("x"), "01"})})),
       body(m({s("node_label"), s("P")}), "01")},
      {method_body("MineEntityResolve", m({s("plan"), NIL})),
       err("unknown field `plan`, expected one of `records`, `block_keys`, `vectors`, `source`, `ids`, "
           "`bucket_precision`, `threshold`, `writeback`, `as_claim`")},
  });
}

}  // namespace
