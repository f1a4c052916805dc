// The graph-algorithm operations read and written as typed request operations:
// ranking and reach, distributed compute, matching, community detection, the
// cluster hierarchy and graph learning, with the weighted lists they carry.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/analytics/analytics.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace an = ov::protocol::analytics;

using ov::test::d;

// A reference to the shared checker rather than a copy. Each case list below hands it pairs that
// put an input body next to either the body it should come back as or the refusal text wrapped by
// err.
constexpr auto& check = ov::test::check_methods;

// Forwards unchanged to method_body so the cases stay short. Apart from the raw hex rows, every
// input and expected body is wrapped the same way, so two bodies in a pair differ only in their
// params.
std::string body(const std::string& name, const std::string& params) { return method_body(name, params); }

// ---- ranking and reach ----

TEST(AnalyticsRanking, DocumentedBodies) {
  // The canonical PageRank body, with named keys and damping as an f64. Its first row maps it to
  // itself, so the written form reads back to the same bytes. The later rows are other spellings
  // that must land on it.
  const std::string page_rank = body("PageRank", m({s("damping"), d(0.85), s("iterations"), "14"}));
  // Index keys count in declared order, so 00 is damping and 01 is iterations, which matches the
  // index range 0 <= i < 2 in the refusals. Byte-string keys and a byte-string node_id are read as
  // text here. The refusal with byte array c403ff6161 is an invalid value rather than a wrong
  // type, so the bytes' contents decide. An empty node_id is accepted and kept.
  check({
      {body("PageRank", m({s("damping"), d(0.85), s("iterations"), "14"})), page_rank},
      // key order, integer widths and index keys do not change the bytes
      {body("PageRank", m({s("iterations"), "cd0014", s("damping"), d(0.85)})), page_rank},
      {body("PageRank", m({"00", d(0.85), "01", "14"})), page_rank},
      {body("PageRank", m({"cf0000000000000000", d(0.85), "cc01", "d014"})), page_rank},
      // an integral damping is written as a float
      {body("PageRank", m({s("iterations"), "14", s("damping"), "01"})),
       body("PageRank", m({s("damping"), "cb3ff0000000000000", s("iterations"), "14"}))},
      {body("GetBlastRadius", m({s("node_id"), s("a"), s("max_depth"), "00"})),
       body("GetBlastRadius", m({s("node_id"), s("a"), s("max_depth"), "00"}))},
      {body("GetBlastRadius", m({s("max_depth"), "d1012c", s("node_id"), b("a")})),
       "82a66d6574686f64ae476574426c617374526164697573a6706172616d7382a76e6f64655f6964a161a96d61785f6465707468"
       "cd012c"},
      {body("PersonalizedPageRank", m({s("seed_nodes"), "90", s("damping"), d(0.5), s("iterations"), "00"})),
       body("PersonalizedPageRank", m({s("seed_nodes"), "90", s("damping"), d(0.5), s("iterations"), "00"}))},
      // seeds keep their order and repeats; weights become floats
      {body("PersonalizedPageRank",
            m({s("iterations"), "03", s("damping"), d(0.5),
               s("seed_nodes"), a({a({s("b"), "01"}), a({b("a"), "ca3f000000"}), a({s("b"), "ff"})})})),
       body("PersonalizedPageRank",
            m({s("seed_nodes"), a({a({s("b"), d(1)}), a({s("a"), d(0.5)}), a({s("b"), d(-1)})}),
               s("damping"), d(0.5), s("iterations"), "03"}))},
      // no range: NaN and a damping of 7.5 are carried
      {body("PageRank", m({s("damping"), "cb7ff8000000000001", s("iterations"), "00"})),
       body("PageRank", m({s("damping"), "cb7ff8000000000001", s("iterations"), "00"}))},
      {body("DegreeCentrality", m({b("node_id"), s("")})), body("DegreeCentrality", m({s("node_id"), s("")}))},
  });
}

// Method params are read only from a map: a sequence is refused here, though the DistAlgo variants
// below accept one. Missing fields are named in declared order, so an empty map reports damping
// before iterations.
TEST(AnalyticsRanking, Refusals) {
  // A repeated damping is reported even though the second value is a string, so the repeat is
  // caught before that value's type is read. One integer key is refused as a field identifier (the
  // message shows 0), although index keys are accepted in DocumentedBodies, so the key's wire form
  // matters and not only its value. A short pair says "tuple of size 2" and a long one says "2
  // elements in sequence", so the wording shows which side of the length failed.
  check({
      {body("PageRank", a({d(0.85), "14"})), err("invalid type: sequence, expected struct variant Method::PageRank")},
      {body("PersonalizedPageRank", "c0"),
       err("invalid type: unit value, expected struct variant Method::PersonalizedPageRank")},
      {body("GetBlastRadius", a({s("a"), "00"})),
       err("invalid type: sequence, expected struct variant Method::GetBlastRadius")},
      {body("PageRank", m({s("damping"), d(0.85)})), err("missing field `iterations`")},
      {body("PageRank", "80"), err("missing field `damping`")},
      {body("PersonalizedPageRank", m({s("iterations"), "14"})), err("missing field `seed_nodes`")},
      {body("GetBlastRadius", m({s("node_id"), s("a")})), err("missing field `max_depth`")},
      {body("PageRank", m({s("damping"), d(0.85), s("iterations"), "14", s("tolerance"), d(0.001)})),
       err("unknown field `tolerance`, expected `damping` or `iterations`")},
      {body("PersonalizedPageRank", m({s("seeds"), "90"})),
       err("unknown field `seeds`, expected one of `seed_nodes`, `damping`, `iterations`")},
      {body("DegreeCentrality", m({s("node"), s("a")})), err("unknown field `node`, expected `node_id`")},
      {body("PageRank", m({"02", d(0.85)})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {body("PersonalizedPageRank", m({"03", "90"})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("PageRank", m({"cd0000", d(0.85)})), err("invalid type: integer `0`, expected field identifier")},
      {body("PageRank", m({s("damping"), d(0.85), s("damping"), s("x")})), err("duplicate field `damping`")},
      {body("PageRank", m({s("damping"), d(0.85), s("iterations"), "ff"})),
       err("invalid value: integer `-1`, expected usize")},
      {body("PageRank", m({s("damping"), d(0.85), s("iterations"), d(2.5)})),
       err("invalid type: floating point `2.5`, expected usize")},
      {body("PageRank", m({s("damping"), "c3"})), err("invalid type: boolean `true`, expected f64")},
      {body("GetBlastRadius", m({s("node_id"), "c403ff6161"})), err("invalid value: byte array, expected a string")},
      {body("GetBlastRadius", m({s("node_id"), "01"})), err("invalid type: integer `1`, expected a string")},
      // the weighted name list: a sequence of [name, weight] pairs
      {body("PersonalizedPageRank", m({s("seed_nodes"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {body("PersonalizedPageRank", m({s("seed_nodes"), a({a({s("a")})})})),
       err("invalid length 1, expected a tuple of size 2")},
      {body("PersonalizedPageRank", m({s("seed_nodes"), a({a({s("a"), "01", "02"})})})),
       err("invalid length 3, expected 2 elements in sequence")},
      {body("PersonalizedPageRank", m({s("seed_nodes"), a({m({s("a"), "01"})})})),
       err("invalid type: map, expected a tuple of size 2")},
      {body("PersonalizedPageRank", m({s("seed_nodes"), a({a({s("a"), s("1")})})})),
       err("invalid type: string \"1\", expected f64")},
  });
}

// ---- distributed compute ----

TEST(AnalyticsDistributedCompute, DocumentedBodies) {
  // Builds a DistributedCompute body with graphs before algo. Both arguments are already-encoded
  // pieces, so any spelling of either can be dropped in.
  const auto dc = [](const std::string& graphs, const std::string& algo) {
    return body("DistributedCompute", m({s("graphs"), graphs, s("algo"), algo}));
  };
  // Two graph names in order. The later g, g row shows that names keep their repeats and are not
  // deduplicated.
  const std::string g12 = a({s("g1"), s("g2")});
  // The canonical PageRank algorithm: a single-key map from the variant name to its fields by
  // name, with damping as an f64. An integer damping, a two-element sequence and index-keyed
  // fields must all write back as this.
  const std::string page_rank = m({s("PageRank"), m({s("damping"), d(1), s("iterations"), "0a"})});
  // The canonical Bfs carries only source. Inputs with an extra depth field or an unknown index
  // key 05 still land here. So, unlike Method params, the algorithm's fields drop unknown keys
  // instead of refusing them.
  const std::string bfs = m({s("Bfs"), m({s("source"), s("a")})});
  // Variant indexes follow the order PageRank, ConnectedComponents, Bfs given in the refusal
  // messages, so 01 is ConnectedComponents and 02 is Bfs. The unit variant reads from a bare name,
  // or from a single-key map holding unit or an empty map, and is written as a bare name. In the
  // index-keyed PageRank, 01 is iterations and 00 is damping, and the narrower float is written
  // back as the f64 in page_rank.
  check({
      {dc(g12, s("ConnectedComponents")),
       "82a66d6574686f64b24469737472696275746564436f6d70757465a6706172616d7382a667726170687392a26731a26732a4616c"
       "676fb3436f6e6e6563746564436f6d706f6e656e7473"},
      {body("DistributedCompute", m({s("algo"), m({s("ConnectedComponents"), "c0"}), "00", g12})),
       dc(g12, s("ConnectedComponents"))},
      {dc("90", m({s("ConnectedComponents"), "80"})), dc("90", s("ConnectedComponents"))},
      {dc("90", m({"01", "c0"})), dc("90", s("ConnectedComponents"))},
      {dc("90", m({s("PageRank"), m({s("damping"), "01", s("iterations"), "0a"})})), dc("90", page_rank)},
      {dc("90", m({s("PageRank"), a({"01", "0a"})})), dc("90", page_rank)},
      {dc("90", m({"00", m({"01", "0a", "00", "ca3f800000"})})), dc("90", page_rank)},
      {dc("90", m({s("Bfs"), m({s("source"), s("a"), s("depth"), "03"})})), dc("90", bfs)},
      {dc("90", m({"02", a({s("a")})})), dc("90", bfs)},
      {dc("90", m({b("Bfs"), m({b("source"), b("a"), "05", "c0"})})), dc("90", bfs)},
      // no range, no length: an empty source and zero iterations are carried
      {dc(a({s("g"), s("g")}), m({s("PageRank"), a({"00", "00"})})),
       dc(a({s("g"), s("g")}), m({s("PageRank"), m({s("damping"), d(0), s("iterations"), "00"})}))},
  });
}

// Each case below keeps params as a map and holds graphs fixed, so every refusal comes from the
// algo value alone.
TEST(AnalyticsDistributedCompute, Refusals) {
  // Fixing graphs lets each case vary only the encoded algo argument.
  const auto dc = [](const std::string& algo) { return body("DistributedCompute", m({s("graphs"), "90", s("algo"), algo})); };
  // A struct variant given as a bare name, or with a unit value, is refused. A unit variant given
  // anything but unit or an empty map is refused as expected unit. Variant names are
  // case-sensitive and must be text: a bare byte array is refused, though a byte-string name is
  // read as a map key. A short PageRank sequence names the variant and its two elements, while a
  // long one gets the generic count. A boolean field key is refused even where unknown keys are
  // dropped.
  check({
      {body("DistributedCompute", a({a({s("g1")}), s("ConnectedComponents")})),
       err("invalid type: sequence, expected struct variant Method::DistributedCompute")},
      {body("DistributedCompute", m({s("algo"), s("ConnectedComponents")})), err("missing field `graphs`")},
      {body("DistributedCompute", m({s("graphs"), "90"})), err("missing field `algo`")},
      {body("DistributedCompute", m({s("graph"), "90"})), err("unknown field `graph`, expected `graphs` or `algo`")},
      {body("DistributedCompute", m({"02", "90"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {body("DistributedCompute", m({s("graphs"), s("g")})), err("invalid type: string \"g\", expected a sequence")},
      {body("DistributedCompute", m({s("graphs"), a({"01"})})), err("invalid type: integer `1`, expected a string")},
      {dc(s("PageRank")), err("invalid type: unit variant, expected struct variant")},
      {dc(m({s("PageRank"), "c0"})), err("invalid type: unit value, expected struct variant")},
      {dc("80"), err("invalid value: map, expected map with a single key")},
      {dc(m({s("PageRank"), a({"01", "01"}), s("Bfs"), a({s("a")})})),
       err("invalid value: map, expected map with a single key")},
      {dc(m({s("Dfs"), "c0"})), err("unknown variant `Dfs`, expected one of `PageRank`, `ConnectedComponents`, `Bfs`")},
      {dc(s("bfs")), err("unknown variant `bfs`, expected one of `PageRank`, `ConnectedComponents`, `Bfs`")},
      {dc(m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {dc(m({"c3", "c0"})), err("invalid type: boolean `true`, expected variant identifier")},
      {dc(b("Bfs")), err("invalid type: byte array, expected string or map")},
      {dc("c0"), err("invalid type: unit value, expected string or map")},
      {dc(m({s("ConnectedComponents"), "01"})), err("invalid type: integer `1`, expected unit")},
      {dc(m({s("ConnectedComponents"), "90"})), err("invalid type: sequence, expected unit")},
      {dc(m({s("PageRank"), a({d(0.85)})})),
       err("invalid length 1, expected struct variant DistAlgo::PageRank with 2 elements")},
      {dc(m({s("PageRank"), a({d(0.85), "0a", "01"})})), err("invalid length 3, expected 2 elements in sequence")},
      {dc(m({s("Bfs"), a({s("a"), s("b")})})), err("invalid length 2, expected 1 element in sequence")},
      {dc(m({s("Bfs"), "80"})), err("missing field `source`")},
      {dc(m({s("PageRank"), m({s("iterations"), "05"})})), err("missing field `damping`")},
      {dc(m({s("PageRank"), m({s("damping"), "01", s("damping"), "01"})})), err("duplicate field `damping`")},
      {dc(m({s("PageRank"), m({s("damping"), "01", s("iterations"), "ff"})})),
       err("invalid value: integer `-1`, expected usize")},
      {dc(m({s("PageRank"), m({"c3", "01"})})), err("invalid type: boolean `true`, expected field identifier")},
  });
}

// Reads the algorithm through its own descriptor an::t_dist_algo, with no method envelope around
// it. The positional PageRank comes back as named fields with damping as an f64, so a sequence is
// accepted on reading but written by name. The unit variant stays a bare name.
TEST(AnalyticsDistributedCompute, SequenceFormIsWrittenPositionally) {
  // The algorithm alone, as a field of another record would carry it, reads in both forms.
  ov::test::check(an::t_dist_algo, {
      {m({s("PageRank"), a({"01", "0a"})}), m({s("PageRank"), m({s("damping"), d(1), s("iterations"), "0a"})})},
      {s("ConnectedComponents"), s("ConnectedComponents")},
  });
}

// ---- matching ----

TEST(AnalyticsMatching, DocumentedBodies) {
  // The canonical match body with all three fields. A body that gives only pattern_graph_name
  // writes back with max_results and max_steps present, so absent counts are filled in with the
  // values vf2 holds rather than left out.
  const std::string vf2 = body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s("p"), s("max_results"), "00",
                                                      s("max_steps"), "00"}));
  // The canonical resolve body. The first ResolveCandidates row omits node_type and still lands
  // here, so node_type is written even when not given.
  const std::string resolve = body("ResolveCandidates", m({s("sim_threshold"), d(0.9), s("merge_threshold"), d(0.95),
                                                           s("node_type"), "c0"}));
  // Input key order does not matter: max_steps given before max_results writes back the same. An
  // empty pattern name is carried. For ResolveCandidates, index 02 is node_type, 01 is
  // merge_threshold and 00 is sim_threshold. The integer thresholds are written as f64, and a
  // merge threshold of 0 below a sim threshold of 1 is accepted.
  check({
      {body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s("p")})),
       "82a66d6574686f64b056663253756267726170684d61746368a6706172616d7383b27061747465726e5f67726170685f6e616d65"
       "a170ab6d61785f726573756c747300a96d61785f737465707300"},
      {body("Vf2SubgraphMatch", m({s("max_steps"), "00", "00", s("p")})), vf2},
      {body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s(""), s("max_steps"), "ce00011170", s("max_results"), "ccff"})),
       body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s(""), s("max_results"), "ccff", s("max_steps"), "ce00011170"}))},
      {body("ResolveCandidates", m({s("sim_threshold"), d(0.9), s("merge_threshold"), d(0.95)})), resolve},
      {body("ResolveCandidates", m({s("merge_threshold"), d(0.95), s("node_type"), "c0", s("sim_threshold"), d(0.9)})),
       resolve},
      // no order between the thresholds
      {body("ResolveCandidates", m({"02", b("Person"), "01", "00", "00", "01"})),
       body("ResolveCandidates", m({s("sim_threshold"), d(1), s("merge_threshold"), d(0), s("node_type"), s("Person")}))},
      {body("ComputeSimilarityEdges", m({s("threshold"), "01"})),
       "82a66d6574686f64b6436f6d7075746553696d696c61726974794564676573a6706172616d7381a97468726573686f6c64cb3ff0"
       "000000000000"},
      {body("ComputeSimilarityEdges", m({"00", d(0.5)})), body("ComputeSimilarityEdges", m({s("threshold"), d(0.5)}))},
  });
}

// Each case below changes one thing about a single params map, so the message names that field or
// key alone.
TEST(AnalyticsMatching, Refusals) {
  // max_steps may be left out but not given as unit: a unit value is refused as expected usize, so
  // absence and unit differ here. A repeated node_type is found even though its first value is
  // unit. With both thresholds required, an omitted sim_threshold is named first, in declared
  // order. An index key past the three fields is refused rather than dropped.
  check({
      {body("Vf2SubgraphMatch", m({s("max_results"), "0a"})), err("missing field `pattern_graph_name`")},
      {body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s("p"), s("max_results"), "ff"})),
       err("invalid value: integer `-1`, expected usize")},
      {body("Vf2SubgraphMatch", m({s("pattern_graph_name"), s("p"), s("max_steps"), "c0"})),
       err("invalid type: unit value, expected usize")},
      {body("Vf2SubgraphMatch", m({s("pattern"), s("p")})),
       err("unknown field `pattern`, expected one of `pattern_graph_name`, `max_results`, `max_steps`")},
      {body("ResolveCandidates", m({s("sim_threshold"), d(0.9), s("node_type"), "c0", s("node_type"), s("P")})),
       err("duplicate field `node_type`")},
      {body("ResolveCandidates", m({s("merge_threshold"), d(0.95), s("node_type"), s("Person")})),
       err("missing field `sim_threshold`")},
      {body("ResolveCandidates", m({s("sim_threshold"), d(0.9)})), err("missing field `merge_threshold`")},
      {body("ResolveCandidates", a({d(0.9), d(0.95), "c0"})),
       err("invalid type: sequence, expected struct variant Method::ResolveCandidates")},
      {body("ResolveCandidates", m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("ComputeSimilarityEdges", m({"01", d(0.5)})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {body("ComputeSimilarityEdges", m({s("threshold"), d(0.5), s("metric"), s("cosine")})),
       err("unknown field `metric`, expected `threshold`")},
      {body("ComputeSimilarityEdges", m({s("threshold"), s("x")})), err("invalid type: string \"x\", expected f64")},
  });
}

// ---- community detection ----

TEST(AnalyticsCommunity, DocumentedBodies) {
  // The canonical ephemeral fields in declared order: node_ids, edges, resolution and quality. It
  // holds one edge as a [from, to, weight] triple, and quality is written as modularity. The cases
  // derive their variants from it through the Entries helpers instead of repeating the map.
  const Entries eph{{{"node_ids", a({s("a"), s("b")})}, {"edges", a({a({s("a"), s("b"), d(3)})})},
                     {"resolution", d(1)}, {"quality", s("modularity")}}};
  // The same fields with quality cpm as a bare name. The rows after it give cpm in other spellings
  // that must write back as this.
  const std::string cpm = body("CommunityDetectEphemeral", eph.with("quality", s("cpm")).map());
  // An integer given at index 00 of CommunityDetection writes back as the f64 resolution. The
  // ephemeral edge weight given as an integer becomes d(3), and a byte-string node name becomes
  // text. Quality cpm is read from a bare name, a single-key map holding unit or an empty map,
  // index 01 (second of modularity and cpm), and a byte-string map key. Empty node and edge lists
  // are accepted with resolution 0.
  check({
      {body("CommunityDetection", m({s("resolution"), d(1)})),
       "82a66d6574686f64b2436f6d6d756e697479446574656374696f6ea6706172616d7381aa7265736f6c7574696f6ecb3ff0000000"
       "000000"},
      {body("CommunityDetection", m({"00", "02"})), body("CommunityDetection", m({s("resolution"), d(2)}))},
      {body("CommunityDetection", m({s("resolution"), "cbfff0000000000000"})),
       body("CommunityDetection", m({s("resolution"), "cbfff0000000000000"}))},
      // a missing quality is modularity; edge weights become floats; input order is free
      {body("CommunityDetectEphemeral",
            m({s("resolution"), "01", s("edges"), a({a({s("a"), b("b"), "03"})}), s("node_ids"), a({s("a"), s("b")})})),
       body("CommunityDetectEphemeral", eph.map())},
      {body("CommunityDetectEphemeral", eph.with("quality", s("cpm")).reversed().map()), cpm},
      {body("CommunityDetectEphemeral", eph.with("quality", m({s("cpm"), "c0"})).map()), cpm},
      {body("CommunityDetectEphemeral", eph.with("quality", m({s("cpm"), "80"})).map()), cpm},
      {body("CommunityDetectEphemeral", eph.with("quality", m({"01", "c0"})).map()), cpm},
      {body("CommunityDetectEphemeral", eph.with("quality", m({b("cpm"), "c0"})).by_index()), cpm},
      {body("CommunityDetectEphemeral", m({s("node_ids"), "90", s("edges"), "90", s("resolution"), "00"})),
       body("CommunityDetectEphemeral", m({s("node_ids"), "90", s("edges"), "90", s("resolution"), d(0),
                                           s("quality"), s("modularity")}))},
  });
}

// Minimal valid fields without quality, so each case built from them fails only on the field it
// changes.
TEST(AnalyticsCommunity, Refusals) {
  const Entries eph{{{"node_ids", "90"}, {"edges", "90"}, {"resolution", d(1)}}};
  // q varies only the quality argument passed in.
  const auto q = [&](const std::string& quality) {
    return body("CommunityDetectEphemeral", eph.with("quality", quality).map());
  };
  // e varies only the edges argument. Each edge must be a triple of two names and a weight.
  const auto e = [&](const std::string& edges) {
    return body("CommunityDetectEphemeral", eph.with("edges", edges).map());
  };
  // Quality names are case-sensitive, so CPM is refused. A bare byte array is refused as a
  // variant, though a byte-string key inside a map is read. One integer variant key is refused as
  // an identifier (the message shows 1) while 01 is accepted, which matches the field-key case
  // under ranking. For edges, a short triple reports "tuple of size 3" and a long one "3 elements
  // in sequence". A node name must be text.
  check({
      {body("CommunityDetection", "80"), err("missing field `resolution`")},
      {body("CommunityDetection", a({d(1)})), err("invalid type: sequence, expected struct variant Method::CommunityDetection")},
      {body("CommunityDetection", m({s("resolution"), d(1), s("seed"), "00"})),
       err("unknown field `seed`, expected `resolution`")},
      {body("CommunityDetection", m({"01", d(1)})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {body("CommunityDetectEphemeral", m({s("resolution"), d(1)})), err("missing field `node_ids`")},
      {body("CommunityDetectEphemeral", m({s("node_ids"), "90", s("resolution"), d(1)})), err("missing field `edges`")},
      {body("CommunityDetectEphemeral", eph.without("resolution").map()), err("missing field `resolution`")},
      {body("CommunityDetectEphemeral", eph.with("nodes", "90").map()),
       err("unknown field `nodes`, expected one of `node_ids`, `edges`, `resolution`, `quality`")},
      {body("CommunityDetectEphemeral", m({"04", "c0"})),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {body("CommunityDetectEphemeral", eph.with("node_ids", s("a")).map()),
       err("invalid type: string \"a\", expected a sequence")},
      {q(s("CPM")), err("unknown variant `CPM`, expected `modularity` or `cpm`")},
      {q(m({s("cpm"), "01"})), err("invalid type: integer `1`, expected unit")},
      {q(m({s("cpm"), "c0", s("modularity"), "c0"})), err("invalid value: map, expected map with a single key")},
      {q("80"), err("invalid value: map, expected map with a single key")},
      {q("c0"), err("invalid type: unit value, expected string or map")},
      {q("01"), err("invalid type: integer `1`, expected string or map")},
      {q(b("cpm")), err("invalid type: byte array, expected string or map")},
      {q(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {q(m({"cd0001", "c0"})), err("invalid type: integer `1`, expected variant identifier")},
      {e("c0"), err("invalid type: unit value, expected a sequence")},
      {e(a({s("a")})), err("invalid type: string \"a\", expected a tuple of size 3")},
      {e(a({a({s("a"), s("b")})})), err("invalid length 2, expected a tuple of size 3")},
      {e(a({a({})})), err("invalid length 0, expected a tuple of size 3")},
      {e(a({a({s("a"), s("b"), "01", "02"})})), err("invalid length 4, expected 3 elements in sequence")},
      {e(a({a({s("a"), "01", "01"})})), err("invalid type: integer `1`, expected a string")},
  });
}

// ---- cluster hierarchy ----

TEST(AnalyticsClusterHierarchy, DocumentedBodies) {
  // Every Refresh field is optional: an empty map writes back as refresh, with resolution 1.0 and
  // label and seed as carried here. Index keys count label as 00, resolution as 01 and seed as 02.
  const std::string refresh =
      body("ClusterHierarchyRefresh", m({s("label"), "c0", s("resolution"), d(1), s("seed"), "00"}));
  // In the index-keyed row, the integer resolution 3 is written as an f64 while seed keeps its
  // integer spelling, and a byte-string label becomes text. The Clusters hex row shows
  // parent_cluster_id is written even when not given. A level given as d000 writes back the same
  // as level 00. An empty cluster_id is kept.
  check({
      {body("ClusterHierarchyRefresh", "80"), refresh},
      {body("ClusterHierarchyRefresh", m({s("label"), "c0"})), refresh},
      {body("ClusterHierarchyRefresh", m({s("seed"), "cf0000000000000000", s("resolution"), "01"})), refresh},
      {body("ClusterHierarchyRefresh", m({"02", "cd012c", "01", "03", "00", b("Person")})),
       body("ClusterHierarchyRefresh", m({s("label"), s("Person"), s("resolution"), d(3), s("seed"), "cd012c"}))},
      {body("ClusterHierarchyClusters", m({s("level"), "02"})),
       "82a66d6574686f64b8436c7573746572486965726172636879436c757374657273a6706172616d7382a56c6576656c02b17061"
       "72656e745f636c75737465725f6964c0"},
      {body("ClusterHierarchyClusters", m({s("parent_cluster_id"), s("c"), s("level"), "d000"})),
       body("ClusterHierarchyClusters", m({s("level"), "00", s("parent_cluster_id"), s("c")}))},
      {body("ClusterHierarchyExpand", m({"00", s("")})), body("ClusterHierarchyExpand", m({s("cluster_id"), s("")}))},
  });
}

// Each case below fails on one field of one cluster-hierarchy request, covering its type, name,
// index and params shape.
TEST(AnalyticsClusterHierarchy, Refusals) {
  // seed is a u64: it refuses a negative value and even the integral float 1.0, unlike the f64
  // fields, which take integers. level refuses a fractional float. cluster_id refuses unit, so it
  // cannot be emptied that way, and an empty map reports it missing.
  check({
      {body("ClusterHierarchyRefresh", m({s("seed"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {body("ClusterHierarchyRefresh", m({s("seed"), d(1)})), err("invalid type: floating point `1.0`, expected u64")},
      {body("ClusterHierarchyRefresh", m({s("resolution"), s("1")})), err("invalid type: string \"1\", expected f64")},
      {body("ClusterHierarchyRefresh", m({s("label"), "01"})), err("invalid type: integer `1`, expected a string")},
      {body("ClusterHierarchyRefresh", m({s("labels"), "c0"})),
       err("unknown field `labels`, expected one of `label`, `resolution`, `seed`")},
      {body("ClusterHierarchyRefresh", m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("ClusterHierarchyRefresh", a({})),
       err("invalid type: sequence, expected struct variant Method::ClusterHierarchyRefresh")},
      {body("ClusterHierarchyClusters", m({s("level"), d(1.5)})), err("invalid type: floating point `1.5`, expected usize")},
      {body("ClusterHierarchyClusters", "80"), err("missing field `level`")},
      {body("ClusterHierarchyClusters", m({"02", "c0"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {body("ClusterHierarchyClusters", m({s("parent"), "c0"})),
       err("unknown field `parent`, expected `level` or `parent_cluster_id`")},
      {body("ClusterHierarchyClusters", a({"02"})),
       err("invalid type: sequence, expected struct variant Method::ClusterHierarchyClusters")},
      {body("ClusterHierarchyExpand", m({s("cluster_id"), s("c"), s("depth"), "01"})),
       err("unknown field `depth`, expected `cluster_id`")},
      {body("ClusterHierarchyExpand", m({s("cluster_id"), "c0"})), err("invalid type: unit value, expected a string")},
      {body("ClusterHierarchyExpand", "80"), err("missing field `cluster_id`")},
      {body("ClusterHierarchyExpand", a({s("c")})),
       err("invalid type: sequence, expected struct variant Method::ClusterHierarchyExpand")},
  });
}

// CreateSummaryNode's params follow the same reading and writing as the requests above.
TEST(AnalyticsClusterHierarchy, SummaryNodeParamsShareTheWritingRules) {
  // props_msgpack given as b("") and as raw c400 must write back alike. Only this one pairing is
  // checked here.
  check({
      {body("CreateSummaryNode", m({s("level"), "cd012c", s("child_ids"), a({s("a")}), s("props_msgpack"), b("")})),
       body("CreateSummaryNode", m({s("level"), "cd012c", s("child_ids"), a({s("a")}), s("props_msgpack"), "c400"}))},
  });
}

// ---- graph learning ----

// Every learning setting at its default, as written.
const std::string kDefaultSettings =
    "88a56261736973a9636865627973686576a664656772656504a668696464656e00a665706f636873ccc8a26c72cb3fa999999999999a"
    "a96e65675f726174696fcb3ff0000000000000a4736565642aa5616c706861cb3fe0000000000000";
// The canonical source for learning requests. A one-element sequence holding only the label reads
// back to this, so direction is filled in as any when not given.
const std::string kSourceA = m({s("node_label"), s("A"), s("direction"), s("any")});

// Builds the full learning settings in declared order, with basis and alpha chosen by the caller.
// The other six take the values a partial settings input is filled with, as the rows using it
// show. There are eight fields, matching the 8-element sequence limit in the refusals.
std::string settings_with(const std::string& basis, const std::string& alpha) {
  return m({s("basis"), basis, s("degree"), "04", s("hidden"), "00", s("epochs"), "ccc8", s("lr"), d(0.05),
            s("neg_ratio"), d(1), s("seed"), "2a", s("alpha"), alpha});
}

TEST(AnalyticsGraphLearn, DocumentedBodies) {
  // The canonical fit body: source, the default settings and writeback as c2. Rows reach it from
  // an empty map or sequence as params, and from index keys 00 for source and 02 for writeback.
  // Params with an extra name or an index key 09 also land here, because those keys are dropped
  // instead of refused.
  const std::string fit = body("GraphLearnFit", m({s("source"), kSourceA, s("params"), kDefaultSettings,
                                                   s("writeback"), "c2"}));
  // The canonical predict body. The row giving only model and source writes back as this, so
  // candidate_pairs, top_k and writeback are filled with the values shown.
  const std::string predict = body("GraphLearnPredict", m({s("model"), "c0", s("source"), kSourceA,
                                                           s("candidate_pairs"), "90", s("top_k"), "32",
                                                           s("writeback"), "c2"}));
  // A one-element params sequence sets only basis, and alpha then comes out as d(0.5). Index key
  // 07 is alpha, the last of eight, so the integer 1 becomes d(1). A full eight-element sequence
  // maps positionally. A writeback given as c3 is kept. Candidate pairs keep a self-pair and read
  // a byte-string name as text.
  check({
      // the worked bytes: label A, direction any, nothing else given
      {body("GraphLearnFit", m({s("source"), m({s("node_label"), s("A"), s("direction"), s("any")})})),
       "82a66d6574686f64ad47726170684c6561726e466974a6706172616d7383a6736f7572636582aa6e6f64655f6c6162656ca141a9"
       "646972656374696f6ea3616e79a6706172616d7388a56261736973a9636865627973686576a664656772656504a668696464656e"
       "00a665706f636873ccc8a26c72cb3fa999999999999aa96e65675f726174696fcb3ff0000000000000a4736565642aa5616c7068"
       "61cb3fe0000000000000a977726974656261636bc2"},
      {body("GraphLearnFit", m({s("params"), "80", s("source"), a({s("A")})})), fit},
      {body("GraphLearnFit", m({s("params"), "90", "00", kSourceA, "02", "c2"})), fit},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("params"), m({s("extra"), a({"01"}), "09", "c0"})})), fit},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("params"), a({s("x")})})),
       body("GraphLearnFit", m({s("source"), kSourceA, s("params"), settings_with(s("x"), d(0.5)),
                                s("writeback"), "c2"}))},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("params"), m({"07", "01", b("basis"), s("")}),
                                s("writeback"), "c3"})),
       body("GraphLearnFit", m({s("source"), kSourceA, s("params"), settings_with(s(""), d(1)),
                                s("writeback"), "c3"}))},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("params"),
                                a({s("b"), "00", "01", "00", "01", "00", "cf0000000000000000", "00"})})),
       body("GraphLearnFit", m({s("source"), kSourceA, s("params"),
                                m({s("basis"), s("b"), s("degree"), "00", s("hidden"), "01", s("epochs"), "00",
                                   s("lr"), d(1), s("neg_ratio"), d(0), s("seed"), "00", s("alpha"), d(0)}),
                                s("writeback"), "c2"}))},
      {body("GraphLearnPredict", m({s("model"), "c0", s("source"), a({s("A")})})), predict},
      // JSON model: object keys sorted, a later duplicate wins, non-finite numbers become null
      {body("GraphLearnPredict",
            m({s("source"), kSourceA, s("model"),
               m({s("b"), "cb7ff0000000000000", s("a"), a({"ff", "ca3fc00000", "c3"}), s("b"), "01"}),
               s("candidate_pairs"), a({a({s("x"), b("y")}), a({s("x"), s("x")})}), s("top_k"), "00"})),
       body("GraphLearnPredict",
            m({s("model"), m({s("a"), a({"ff", d(1.5), "c3"}), s("b"), "01"}), s("source"), kSourceA,
               s("candidate_pairs"), a({a({s("x"), s("y")}), a({s("x"), s("x")})}), s("top_k"), "00",
               s("writeback"), "c2"}))},
  });
}

// Each case below isolates one fault; the two helpers fix every other field.
TEST(AnalyticsGraphLearn, Refusals) {
  // fit leaves out writeback, so a refusal here comes from params alone.
  const auto fit = [](const std::string& settings) {
    return body("GraphLearnFit", m({s("source"), kSourceA, s("params"), settings}));
  };
  // pairs varies only candidate_pairs, and each pair must hold exactly two names.
  const auto pairs = [](const std::string& p) {
    return body("GraphLearnPredict", m({s("model"), "c0", s("source"), kSourceA, s("candidate_pairs"), p}));
  };
  // A missing field is named in declared order, so Predict reports model before source. Inside
  // params, a boolean key is refused as a field identifier, while unknown string and index keys
  // are dropped. writeback must be a boolean, and unit does not count as absent. The JSON model
  // needs string keys and refuses a bare byte array. A nine-element settings sequence is refused
  // by its count.
  check({
      {body("GraphLearnFit", a({kSourceA})), err("invalid type: sequence, expected struct variant Method::GraphLearnFit")},
      {body("GraphLearnPredict", a({})), err("invalid type: sequence, expected struct variant Method::GraphLearnPredict")},
      {body("GraphLearnFit", m({s("params"), "80"})), err("missing field `source`")},
      {body("GraphLearnPredict", "80"), err("missing field `model`")},
      {body("GraphLearnPredict", m({s("model"), "c0"})), err("missing field `source`")},
      {body("GraphLearnFit", m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("GraphLearnPredict", m({"05", "c0"})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {body("GraphLearnFit", m({s("model"), "c0"})),
       err("unknown field `model`, expected one of `source`, `params`, `writeback`")},
      {body("GraphLearnPredict", m({s("params"), "c0"})),
       err("unknown field `params`, expected one of `model`, `source`, `candidate_pairs`, `top_k`, `writeback`")},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("writeback"), "01"})),
       err("invalid type: integer `1`, expected a boolean")},
      {body("GraphLearnFit", m({s("source"), kSourceA, s("writeback"), "c0"})),
       err("invalid type: unit value, expected a boolean")},
      {fit("c0"), err("invalid type: unit value, expected struct GraphLearnParams")},
      {fit(s("x")), err("invalid type: string \"x\", expected struct GraphLearnParams")},
      {fit(a({s("b"), "00", "00", "00", "00", "00", "00", "00", "00"})),
       err("invalid length 9, expected 8 elements in sequence")},
      {fit(m({s("degree"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {fit(m({s("seed"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {fit(m({s("lr"), s("x")})), err("invalid type: string \"x\", expected f64")},
      {fit(m({s("basis"), "01"})), err("invalid type: integer `1`, expected a string")},
      {fit(m({s("lr"), "01", s("lr"), "01"})), err("duplicate field `lr`")},
      {fit(m({"c3", "01"})), err("invalid type: boolean `true`, expected field identifier")},
      {body("GraphLearnPredict", m({s("model"), m({"01", "01"}), s("source"), kSourceA})),
       err("invalid type: integer `1`, expected a string key")},
      {body("GraphLearnPredict", m({s("model"), m({b("k"), "01"}), s("source"), kSourceA})),
       err("invalid type: byte array, expected a string key")},
      {body("GraphLearnPredict", m({s("model"), b("k"), s("source"), kSourceA})),
       err("invalid type: byte array, expected any valid JSON value")},
      {body("GraphLearnPredict", m({s("model"), "c0", s("source"), kSourceA, s("top_k"), "ff"})),
       err("invalid value: integer `-1`, expected usize")},
      {pairs("c0"), err("invalid type: unit value, expected a sequence")},
      {pairs(a({s("a")})), err("invalid type: string \"a\", expected a tuple of size 2")},
      {pairs(a({a({s("a")})})), err("invalid length 1, expected a tuple of size 2")},
      {pairs(a({a({s("a"), s("b"), s("c")})})), err("invalid length 3, expected 2 elements in sequence")},
      // a bad value is met before the missing fields are examined
      {body("GraphLearnPredict", m({s("candidate_pairs"), "c0"})), err("invalid type: unit value, expected a sequence")},
  });
}

}  // namespace
