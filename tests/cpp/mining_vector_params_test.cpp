// The mining params over rows of numbers read and written as typed request
// operations: clustering, anomaly detection, reduction, classifier fitting, and
// prediction with a fitted classifier carried inline; with the vector source and
// plan they share, and the tree nodes of a fitted decision tree.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/data_science/data_science.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// check is the shared entry point of every test below. Each entry puts an input body beside what
// it must yield: the bytes of another body, or an err(...) message. This lets round trips and
// refusals sit in one list.
constexpr auto& check = ov::test::check_methods;

// The canonical params of each operation with every field at its default.
const Entries kCluster{{{"features", "90"}, {"source", "c0"}, {"plan", "c0"}, {"algorithm", s("dbscan")},
                        {"eps", d(0.5)}, {"min_pts", "05"}, {"k", "03"}, {"linkage", s("average")},
                        {"max_iter", "64"}, {"seed", "00"}, {"writeback", "c2"}, {"as_claim", "c2"}}};
// As with kCluster, the entry order here is the field order. It is the order the fields are
// written in and also the index a numeric key selects; index 7 of kCluster is linkage, which is
// why the key "07" later sets the linkage. The 15 entries match the field count in the index
// refusal "0 <= i < 15".
const Entries kAnomaly{{{"features", "90"}, {"values", "90"}, {"source", "c0"}, {"plan", "c0"},
                        {"algorithm", s("zscore")}, {"k", "14"}, {"n_trees", "64"}, {"sample_size", "cd0100"},
                        {"seed", "00"}, {"nu", d(0.1)}, {"gamma", d(0)}, {"kernel", s("rbf")}, {"threshold", "c0"},
                        {"writeback", "c2"}, {"as_claim", "c2"}}};
// The 14 fields here name the input rows x, not features. A MineReduce body carrying features is
// therefore refused as an unknown field.
const Entries kReduce{{{"x", "90"}, {"source", "c0"}, {"plan", "c0"}, {"labels", "90"}, {"algorithm", s("svd")},
                       {"n_components", "02"}, {"n_neighbors", "0f"}, {"min_dist", d(0.1)}, {"perplexity", d(30)},
                       {"epochs", "cd012c"}, {"lr", d(100)}, {"seed", "00"}, {"writeback", "c2"},
                       {"as_claim", "c2"}}};
// MineClassifyFit has 11 fields and no writeback or as_claim, so sending writeback to it is
// refused as an unknown field.
const Entries kFit{{{"x", "90"}, {"source", "c0"}, {"plan", "c0"}, {"y", "90"}, {"algorithm", s("gaussiannb")},
                    {"k", "05"}, {"alpha", d(1)}, {"lr", d(0.1)}, {"epochs", "cd012c"}, {"l2", d(0)}, {"c", d(1)}}};

// A fitted Knn classifier in its tag-and-content form: the tag under "kind" and the parameters
// under "model". It serves as the required model of every predict body below, since model is the
// one field of MineClassifyPredict with no default.
const std::string kKnn = m({s("kind"), s("Knn"), s("model"),
                            m({s("k"), "03", s("classes"), "920001", s("x"), "9191" + d(1), s("y"), "9101"})});
// Only model is filled in by hand; the other five entries are the defaults that an empty predict
// body with just this model must spell out.
const Entries kPredict{{{"model", kKnn}, {"x", "90"}, {"source", "c0"}, {"plan", "c0"}, {"writeback", "c2"},
                        {"as_claim", "c2"}}};

// body builds the params from an Entries, so its fields come out named and in the order the
// Entries holds.
std::string body(const std::string& op, const Entries& e) { return method_body(op, e.map()); }
// given takes keys and values alternating, in the order they should appear. This lets a test send
// index keys, unknown names, odd integer widths or repeated keys, none of which the Entries-based
// body is used for.
std::string given(const std::string& op, std::initializer_list<std::string> kv) { return method_body(op, m(kv)); }

// A plan of one operator: {"ops": [{"Limit": {"k": 5}}]}.
const std::string kPlan = m({s("ops"), a({m({s("Limit"), m({s("k"), "05"})})})});

// ---- documented bytes and defaults ----

TEST(MiningVectorParams, ClusterBodyIsTheDocumentedBytes) {
  // Every field is present even though the inputs set only two, and always in field order. The
  // reversed input in the third case must therefore come out in this same order.
  const std::string params =
      "a6706172616d73"  // "params"
      "8c"
      "a8" "6665617475726573" "90"          // features []
      "a6" "736f75726365" "c0"              // source nil
      "a4" "706c616e" "c0"                  // plan nil
      "a9" "616c676f726974686d" "a6" "64627363616e"  // algorithm dbscan
      "a3" "657073" "cb3fe0000000000000"    // eps 0.5
      "a7" "6d696e5f707473" "05"            // min_pts 5
      "a1" "6b" "03"                        // k 3
      "a7" "6c696e6b616765" "a6" "73696e676c65"  // linkage single
      "a8" "6d61785f69746572" "64"          // max_iter 100
      "a4" "73656564" "2a"                  // seed 42
      "a9" "77726974656261636b" "c2"        // writeback false
      "a8" "61735f636c61696d" "c2";         // as_claim false
  // The whole body is the method name followed by these params. Each input below must re-encode to
  // exactly these bytes.
  const std::string expected = "82" + s("method") + s("MineCluster") + params;
  // The first input sets the two changes by name. The second uses index 9 for seed and index 7 for
  // linkage, their positions in kCluster. Its linkage map with index key 0 picks the first of
  // single, complete, average, which is single.
  check({
      {given("MineCluster", {s("linkage"), s("single"), s("seed"), "2a"}), expected},
      // By index, the seed in its widest form, the linkage as a one-entry map from its index.
      {given("MineCluster", {"09", "cf000000000000002a", "07", m({"00", "c0"})}), expected},
      {body("MineCluster", kCluster.with("linkage", s("single")).with("seed", "2a").reversed()), expected},
  });
}

// An empty params map is accepted by every operation with defaults and is written out in full.
// MineClassifyPredict alone needs a field, its model.
TEST(MiningVectorParams, EmptyParamsSpellOutEveryDefault) {
  check({
      {given("MineCluster", {}), body("MineCluster", kCluster)},
      {given("MineAnomaly", {}), body("MineAnomaly", kAnomaly)},
      {given("MineReduce", {}), body("MineReduce", kReduce)},
      {given("MineClassifyFit", {}), body("MineClassifyFit", kFit)},
      {given("MineClassifyPredict", {}), err("missing field `model`")},
      {given("MineClassifyPredict", {s("model"), kKnn}), body("MineClassifyPredict", kPredict)},
      // Defaults given explicitly give the same bytes.
      {body("MineAnomaly", kAnomaly), body("MineAnomaly", kAnomaly)},
      {method_body("MineReduce", kReduce.by_index()), body("MineReduce", kReduce)},
  });
  // Every field is always written: the headers count 12, 15, 14, 11 and 6 entries.
  EXPECT_NE(body("MineCluster", kCluster).find(s("params") + "8c"), std::string::npos);
  // Searching for the params key followed by its map header pins the field count without pinning
  // the bytes of any field.
  EXPECT_NE(body("MineAnomaly", kAnomaly).find(s("params") + "8f"), std::string::npos);
  EXPECT_NE(body("MineReduce", kReduce).find(s("params") + "8e"), std::string::npos);
  EXPECT_NE(body("MineClassifyFit", kFit).find(s("params") + "8b"), std::string::npos);
  EXPECT_NE(body("MineClassifyPredict", kPredict).find(s("params") + "86"), std::string::npos);
}

// A source limit of 0 is treated as no limit and is not written: the body with limit 0 and
// node_label A comes out equal to label_a. A nil limit is refused outright rather than read as
// absent.
TEST(MiningVectorParams, VectorSourceIsWrittenWithoutAZeroLimit) {
  // The smallest valid source: a node label and no limit.
  const std::string label_a = m({s("node_label"), s("A")});
  // The documented field bytes: a label with no limit, then with a limit of 500.
  EXPECT_EQ(s("source") + label_a, "a6736f75726365" "81" "aa6e6f64655f6c6162656c" "a141");
  // The same label with the limit of 500, used to show that a non-zero limit survives and is
  // written back.
  const std::string with_limit = m({s("node_label"), s("A"), s("limit"), "cd01f4"});
  const auto cluster = [](const std::string& source) { return body("MineCluster", kCluster.with("source", source)); };
  const auto fit = [](const std::string& source) { return body("MineClassifyFit", kFit.with("source", source)); };
  // The source reads in three shapes, all giving the same bytes. It reads as a named map; as a
  // sequence [label] or [label, limit], where a one-element sequence means no limit; or as a map
  // with index keys, where 0 is node_label and 1 is limit. An empty node_label is kept as an empty
  // string. A nil source means the default, while an empty sequence is refused for its length.
  check({
      {cluster(label_a), cluster(label_a)},
      {cluster(with_limit), cluster(with_limit)},
      {cluster(m({s("limit"), "00", s("node_label"), s("A")})), cluster(label_a)},
      {cluster(a({s("A"), "cd01f4"})), cluster(with_limit)},
      {cluster(a({s("A")})), cluster(label_a)},
      {cluster(m({"01", "cd01f4", "00", s("A")})), cluster(with_limit)},
      // Unknown names and indexes past the end are skipped with their values.
      {cluster(m({s("node_label"), s("A"), s("depth"), "93010203", "05", "c0"})), cluster(label_a)},
      {cluster(m({s("node_label"), s("")})), cluster(m({s("node_label"), "a0"}))},
      {fit(m({s("node_label"), s("A")})), fit(label_a)},
      {cluster("c0"), body("MineCluster", kCluster)},
      {cluster("90"), err("invalid length 0, expected struct VectorSource with 2 elements")},
      {cluster(m({s("limit"), "05"})), err("missing field `node_label`")},
      {cluster(m({s("node_label"), s("A"), s("limit"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {cluster(m({s("node_label"), s("A"), s("limit"), "c0"})), err("invalid type: unit value, expected usize")},
      {cluster(m({s("node_label"), s("A"), s("node_label"), s("B")})), err("duplicate field `node_label`")},
      {cluster(s("A")), err("invalid type: string \"A\", expected struct VectorSource")},
  });
}

// A plan is read and written back as a whole, with the same bytes on both sides. The sequence form
// [[{Limit: [5]}]] equals kPlan, so the plan and its Limit operator both also read by position.
TEST(MiningVectorParams, PlanIsCarriedWhole) {
  // Each operation carries the plan field the same way. An integer plan is refused by type and an
  // empty sequence by length, since the plan expects one element.
  check({
      {body("MineCluster", kCluster.with("plan", kPlan)), body("MineCluster", kCluster.with("plan", kPlan))},
      {body("MineAnomaly", kAnomaly.with("plan", a({a({m({s("Limit"), a({"05"})})})}))),
       body("MineAnomaly", kAnomaly.with("plan", kPlan))},
      {body("MineReduce", kReduce.with("plan", kPlan)), body("MineReduce", kReduce.with("plan", kPlan))},
      {body("MineClassifyFit", kFit.with("plan", kPlan)), body("MineClassifyFit", kFit.with("plan", kPlan))},
      {body("MineClassifyPredict", kPredict.with("plan", kPlan)),
       body("MineClassifyPredict", kPredict.with("plan", kPlan))},
      {body("MineReduce", kReduce.with("plan", "05")), err("invalid type: integer `5`, expected struct Plan")},
      {body("MineReduce", kReduce.with("plan", "90")), err("invalid length 0, expected struct Plan with 1 element")},
  });
}

// ---- the unit enumerations ----

TEST(MiningVectorParams, AlgorithmsReadByNameIndexOrOneEntryMap) {
  // These helpers vary one field of each operation's defaults, so any difference from the default
  // body comes from that field alone.
  const auto cluster = [](const std::string& name, const std::string& value) {
    return body("MineCluster", kCluster.with(name, value));
  };
  const auto anomaly = [](const std::string& name, const std::string& value) {
    return body("MineAnomaly", kAnomaly.with(name, value));
  };
  const auto reduce = [](const std::string& value) { return body("MineReduce", kReduce.with("algorithm", value)); };
  const auto fit = [](const std::string& value) { return body("MineClassifyFit", kFit.with("algorithm", value)); };
  // A variant reads as its exact name, or as a one-entry map whose key is a name or an index and
  // whose value is nil or an empty map. Index 3 of dbscan, hierarchical, gmm, kmedoids gives
  // kmedoids. Per the cases here, an index written with the cf marker is accepted and one with the
  // cd marker is refused. A bare integer, bare bytes, an empty map, a non-unit value, nil or a
  // name in the wrong case is refused. Linkage index 2 gives average, the default, so that case
  // equals the plain defaults.
  check({
      {cluster("algorithm", m({"03", "c0"})), cluster("algorithm", s("kmedoids"))},
      {cluster("algorithm", m({s("gmm"), "c0"})), cluster("algorithm", s("gmm"))},
      {cluster("algorithm", m({s("gmm"), "80"})), cluster("algorithm", s("gmm"))},
      {cluster("algorithm", m({"c403" + ov::test::compact_hex("gmm"), "c0"})), cluster("algorithm", s("gmm"))},
      {cluster("algorithm", m({"cf0000000000000001", "c0"})), cluster("algorithm", s("hierarchical"))},
      {cluster("algorithm", m({"04", "c0"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {cluster("algorithm", "03"), err("invalid type: integer `3`, expected string or map")},
      {cluster("algorithm", "c403" + ov::test::compact_hex("gmm")),
       err("invalid type: byte array, expected string or map")},
      {cluster("algorithm", m({s("gmm"), "01"})), err("invalid type: integer `1`, expected unit")},
      {cluster("algorithm", "80"), err("invalid value: map, expected map with a single key")},
      {cluster("algorithm", m({"cd0001", "c0"})), err("invalid type: integer `1`, expected variant identifier")},
      {cluster("algorithm", s("DBSCAN")),
       err("unknown variant `DBSCAN`, expected one of `dbscan`, `hierarchical`, `gmm`, `kmedoids`")},
      {cluster("algorithm", "c0"), err("invalid type: unit value, expected string or map")},
      {cluster("linkage", m({"02", "c0"})), body("MineCluster", kCluster)},
      {cluster("linkage", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {cluster("linkage", s("ward")), err("unknown variant `ward`, expected one of `single`, `complete`, `average`")},
      {anomaly("algorithm", m({"04", "c0"})), anomaly("algorithm", s("matrix_profile_discord"))},
      {anomaly("algorithm", m({"05", "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {anomaly("algorithm", "04"), err("invalid type: integer `4`, expected string or map")},
      {anomaly("kernel", s("linear")), anomaly("kernel", s("linear"))},
      {anomaly("kernel", m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {anomaly("kernel", s("poly")), err("unknown variant `poly`, expected `rbf` or `linear`")},
      {reduce(m({"03", "80"})), reduce(s("tsne"))},
      {reduce(m({"04", "80"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {reduce(s("pca")), err("unknown variant `pca`, expected one of `svd`, `lda`, `umap`, `tsne`")},
      {fit(m({"04", "c0"})), fit(s("svc"))},
      {fit(m({"05", "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {fit("04"), err("invalid type: integer `4`, expected string or map")},
      {fit(s("GaussianNb")), err("unknown variant `GaussianNb`, expected one of `gaussiannb`, `multinomialnb`, "
                                 "`knn`, `logistic`, `svc`")},
  });
  // The longest wire name takes the fixstr header 0xb6; the linkage is written whatever the algorithm.
  EXPECT_EQ(s("matrix_profile_discord").substr(0, 2), "b6");
  // The linkage is written even when the algorithm is dbscan, so the default body holds linkage
  // average.
  EXPECT_NE(body("MineCluster", kCluster).find(s("linkage") + s("average")), std::string::npos);
}

// ---- keys ----

TEST(MiningVectorParams, KeysAndTheirRefusals) {
  // The unknown-field messages list every field name of the operation, so the expected text is
  // built from the same defaults.
  const std::string cluster_names = kCluster.names(), anomaly_names = kAnomaly.names();
  // A field key may be a name, a byte string holding the name, or an index; index 7 is linkage in
  // both its short and cc-marked forms. An index equal to the field count, a cd- or ce-marked
  // index, or a negative key is refused. A name must match exactly, so case, a trailing space or a
  // near spelling fails. Bytes that are not valid UTF-8 show up in the message with a replacement
  // character. A name and an index for the same field count as a duplicate. The sequence form of
  // any operation's params is refused, including the complete one from kReduce.
  check({
      {given("MineCluster", {"07", s("single")}), body("MineCluster", kCluster.with("linkage", s("single")))},
      {given("MineCluster", {"cc07", s("single")}), body("MineCluster", kCluster.with("linkage", s("single")))},
      {given("MineCluster", {"c403" + ov::test::compact_hex("eps"), "01"}),
       body("MineCluster", kCluster.with("eps", d(1)))},
      {given("MineCluster", {"0c", "c0"}), err("invalid value: integer `12`, expected field index 0 <= i < 12")},
      {given("MineAnomaly", {"0f", "c0"}), err("invalid value: integer `15`, expected field index 0 <= i < 15")},
      {given("MineReduce", {"0e", "c0"}), err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {given("MineClassifyFit", {"0b", "c0"}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {given("MineClassifyPredict", {"06", "c0"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {given("MineCluster", {"cd0004", "c0"}), err("invalid type: integer `4`, expected field identifier")},
      {given("MineCluster", {"ce00000004", "c0"}), err("invalid type: integer `4`, expected field identifier")},
      {given("MineCluster", {"ff", "c0"}), err("invalid type: integer `-1`, expected field identifier")},
      {given("MineCluster", {s("min_points"), "03"}), err("unknown field `min_points`, expected " + cluster_names)},
      {given("MineCluster", {s("Eps"), "03"}), err("unknown field `Eps`, expected " + cluster_names)},
      {given("MineCluster", {s("eps "), "03"}), err("unknown field `eps `, expected " + cluster_names)},
      {given("MineCluster", {s("epsilon"), "03"}), err("unknown field `epsilon`, expected " + cluster_names)},
      {given("MineCluster", {s("Writeback"), "c3"}), err("unknown field `Writeback`, expected " + cluster_names)},
      {given("MineCluster", {"c402ff65", "c0"}), err("unknown field `\xEF\xBF\xBD" "e`, expected " + cluster_names)},
      {given("MineAnomaly", {s("Gamma"), "00"}), err("unknown field `Gamma`, expected " + anomaly_names)},
      {given("MineAnomaly", {s("x"), "90"}), err("unknown field `x`, expected " + anomaly_names)},
      {given("MineReduce", {s("features"), "90"}), err("unknown field `features`, expected " + kReduce.names())},
      {given("MineClassifyFit", {s("writeback"), "c3"}), err("unknown field `writeback`, expected " + kFit.names())},
      {given("MineClassifyPredict", {s("y"), "90"}), err("unknown field `y`, expected " + kPredict.names())},
      // A repeated field is refused before its value is read, also when both values are equal or the first is nil.
      {given("MineCluster", {s("eps"), "01", s("eps"), "01"}), err("duplicate field `eps`")},
      {given("MineCluster", {s("source"), "c0", "01", "01"}), err("duplicate field `source`")},
      {given("MineClassifyPredict", {s("model"), kKnn, "00", kKnn}), err("duplicate field `model`")},
      {method_body("MineCluster", a({})), err("invalid type: sequence, expected struct variant Method::MineCluster")},
      {method_body("MineAnomaly", a({})), err("invalid type: sequence, expected struct variant Method::MineAnomaly")},
      {method_body("MineReduce", kReduce.seq()), err("invalid type: sequence, expected struct variant Method::MineReduce")},
      {method_body("MineClassifyFit", "c0"), err("invalid type: unit value, expected struct variant Method::MineClassifyFit")},
      {method_body("MineClassifyPredict", a({kKnn})),
       err("invalid type: sequence, expected struct variant Method::MineClassifyPredict")},
      // A bad value ends the read before a missing model is noticed.
      {given("MineClassifyPredict", {s("x"), "c0"}), err("invalid type: unit value, expected a sequence")},
  });
}

// ---- values ----

TEST(MiningVectorParams, ValuesAreCheckedByKindOnly) {
  // One helper per operation, each varying a single field of that operation's defaults.
  const auto cluster = [](const std::string& name, const std::string& value) {
    return body("MineCluster", kCluster.with(name, value));
  };
  const auto anomaly = [](const std::string& name, const std::string& value) {
    return body("MineAnomaly", kAnomaly.with(name, value));
  };
  const auto reduce = [](const std::string& name, const std::string& value) {
    return body("MineReduce", kReduce.with(name, value));
  };
  const auto fit = [](const std::string& name, const std::string& value) {
    return body("MineClassifyFit", kFit.with(name, value));
  };
  // The value named nan is only compared with itself, so its exact bytes must come back unchanged.
  // ragged holds two rows of different lengths, and rows are never checked against each other.
  const std::string nan = "cb7ff8000000000001", ragged = "92" + ("91" + d(1)) + "90";
  // Floating fields accept integers and narrower floats and write them back as f64: eps given 1
  // equals eps 1.0. Integer fields refuse floats, even 3.0, and refuse negatives where unsigned.
  // Accepted integers come back in their shortest form, so an int8 zero becomes a plain 0. Integer
  // cells in a row of floats are widened too. Labels are i64, so a u64 past the i64 maximum is
  // refused. A zero k, n_components or epochs is accepted.
  check({
      {cluster("eps", "01"), cluster("eps", d(1))},
      {cluster("eps", d(-3.5)), cluster("eps", d(-3.5))},
      {cluster("eps", nan), cluster("eps", nan)},
      {cluster("eps", "ca3fc00000"), cluster("eps", d(1.5))},
      {cluster("k", "00"), cluster("k", "00")},
      {cluster("k", "ff"), err("invalid value: integer `-1`, expected usize")},
      {cluster("k", d(2.5)), err("invalid type: floating point `2.5`, expected usize")},
      {cluster("k", d(3)), err("invalid type: floating point `3.0`, expected usize")},
      {cluster("min_pts", "d000"), cluster("min_pts", "00")},
      {cluster("min_pts", "cd0080"), cluster("min_pts", "cc80")},
      {cluster("min_pts", "cf0000000000010000"), cluster("min_pts", "ce00010000")},
      {cluster("seed", "cfffffffffffffffff"), cluster("seed", "cfffffffffffffffff")},
      {cluster("seed", "ff"), err("invalid value: integer `-1`, expected u64")},
      {cluster("features", "92" + ("91" + std::string("01")) + "90"), cluster("features", ragged)},
      {cluster("features", "c0"), err("invalid type: unit value, expected a sequence")},
      {cluster("features", "91" + d(1)), err("invalid type: floating point `1.0`, expected a sequence")},
      {cluster("features", "9191" + s("x")), err("invalid type: string \"x\", expected f64")},
      {cluster("writeback", "c3"), cluster("writeback", "c3")},
      {cluster("writeback", "c0"), err("invalid type: unit value, expected a boolean")},
      {cluster("as_claim", "01"), err("invalid type: integer `1`, expected a boolean")},
      {anomaly("threshold", "00"), anomaly("threshold", d(0))},
      {anomaly("threshold", d(-1)), anomaly("threshold", d(-1))},
      {anomaly("threshold", s("x")), err("invalid type: string \"x\", expected f64")},
      {anomaly("values", "920102"), anomaly("values", "92" + d(1) + d(2))},
      {anomaly("values", "c0"), err("invalid type: unit value, expected a sequence")},
      {anomaly("values", "9190"), err("invalid type: sequence, expected f64")},
      {anomaly("sample_size", "cd0100"), body("MineAnomaly", kAnomaly)},
      {reduce("labels", "92ff03"), reduce("labels", "92ff03")},
      {reduce("labels", "92d0ffd1fc00"), reduce("labels", "92ffd1fc00")},
      {reduce("labels", "91" + d(2.5)), err("invalid type: floating point `2.5`, expected i64")},
      {reduce("labels", "91cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {reduce("labels", "c0"), err("invalid type: unit value, expected a sequence")},
      {reduce("n_components", "00"), reduce("n_components", "00")},
      {reduce("perplexity", "ff"), reduce("perplexity", d(-1))},
      {reduce("x", ragged), reduce("x", ragged)},
      {fit("y", "93ffcc0000"), fit("y", "93ff0000")},
      {fit("y", "92ffccc8"), fit("y", "92ffccc8")},
      {fit("y", "c0"), err("invalid type: unit value, expected a sequence")},
      {fit("epochs", "00"), fit("epochs", "00")},
  });
}

// ---- fitted classifiers ----

std::string predict(const std::string& model) { return body("MineClassifyPredict", kPredict.with("model", model)); }
// Builds a classifier in its tag-and-content form from a variant name and that variant's
// parameters.
std::string kind(const std::string& name, const std::string& params) {
  return m({s("kind"), s(name), s("model"), params});
}

// The second vars row is empty while its mean row is not. This shape mismatch is accepted
// unchanged.
const std::string kGaussian = m({s("classes"), "920001", s("priors"), "92" + d(0.5) + d(0.5), s("means"),
                                 "92" + ("91" + d(1)) + ("91" + d(2)), s("vars"), "92" + ("91" + d(1)) + "90"});
// Classes may be negative here; the single class is -1.
const std::string kMultinomial = m({s("classes"), "91ff", s("class_log_prior"), "91" + d(-1),
                                    s("feature_log_prob"), "91" + ("92" + d(-2) + d(-3))});
// This linear model carries its own "kind" text inside its parameters, separate from the tag that
// picks the LinearOvr variant.
const std::string kLinearOvr = m({s("kind"), s("logistic"), s("classes"), "93000102", s("weights"),
                                  "91" + ("91" + d(0.5)), s("biases"), "91" + d(0)});

TEST(MiningVectorParams, KnnModelIsTheDocumentedBytes) {
  // The expected model field: the tag Knn and its four parameters k, classes, x and y, written in
  // that order.
  const std::string model_field = "a56d6f64656c" "82" "a46b696e64" "a34b6e6e" "a56d6f64656c" "84"
                                  "a16b" "03" "a7636c6173736573" "920001" "a178" "9191cb3ff0000000000000"
                                  "a179" "9101";
  // kKnn must encode to exactly these bytes, so the predict body below can be checked against them
  // piece by piece.
  EXPECT_EQ(s("model") + kKnn, model_field);
  // Each input must re-encode to the canonical predict body. The first puts the content before the
  // tag, adds an unknown version key and lists the Knn fields in reverse. The second uses index
  // keys throughout: tag index 2 of GaussianNb, MultinomialNb, Knn, LinearOvr gives Knn. The third
  // is the two-element [tag, content] sequence, whose unknown names and index 9 are skipped.
  check({
      {body("MineClassifyPredict", kPredict), "82" + s("method") + s("MineClassifyPredict") + s("params") + "86" +
                                                  model_field + s("x") + "90" + s("source") + "c0" + s("plan") +
                                                  "c0" + s("writeback") + "c2" + s("as_claim") + "c2"},
      // The content before the tag, an extra key beside them, integer keys for tag and content.
      {predict(m({s("model"), m({s("y"), "9101", s("x"), "91910" "1", s("classes"), "920001", s("k"), "03"}),
                  s("version"), "02", s("kind"), s("Knn")})),
       body("MineClassifyPredict", kPredict)},
      {predict(m({"00", "02", "01", m({"00", "03", "01", "920001", "02", "9191" + d(1), "03", "9101"})})),
       body("MineClassifyPredict", kPredict)},
      {predict(a({s("Knn"), m({s("k"), "03", s("classes"), "920001", s("x"), "9191" + d(1), s("y"), "9101",
                               s("epsilon"), "c0", "09", "c0"})})),
       body("MineClassifyPredict", kPredict)},
  });
}

// Each of the four variants round-trips, and their bytes are taken as they come. Tag index 3, even
// in its cf-marked form, selects LinearOvr. An integer cell in a vars row is widened to the float
// it equals, and an unknown parameter such as epsilon is dropped.
TEST(MiningVectorParams, FittedClassifierKinds) {
  check({
      {predict(kind("GaussianNb", kGaussian)), predict(kind("GaussianNb", kGaussian))},
      {predict(kind("MultinomialNb", kMultinomial)), predict(kind("MultinomialNb", kMultinomial))},
      {predict(a({s("LinearOvr"), kLinearOvr})), predict(kind("LinearOvr", kLinearOvr))},
      // Shapes are not compared: empty classes and rows, weights shorter than classes.
      {predict(kind("GaussianNb", m({s("classes"), "90", s("priors"), "90", s("means"), "90", s("vars"), "90"}))),
       predict(kind("GaussianNb", m({s("classes"), "90", s("priors"), "90", s("means"), "90", s("vars"), "90"})))},
      {predict(kind("Knn", m({s("k"), "00", s("classes"), "90", s("x"), "90", s("y"), "90"}))),
       predict(kind("Knn", m({s("k"), "00", s("classes"), "90", s("x"), "90", s("y"), "90"})))},
      {predict(m({s("kind"), "02", s("model"), kKnn.substr(kKnn.find("84"))})), body("MineClassifyPredict", kPredict)},
      {predict(m({s("kind"), "cf0000000000000003", s("model"), kLinearOvr})),
       predict(kind("LinearOvr", kLinearOvr))},
      // An unknown parameter is dropped.
      {predict(kind("GaussianNb", m({s("epsilon"), d(1), s("classes"), "920001", s("priors"), "92" + d(0.5) + d(0.5),
                                     s("means"), "92" + ("91" + d(1)) + ("91" + d(2)), s("vars"),
                                     std::string("92") + "9101" + "90"}))),
       predict(kind("GaussianNb", kGaussian))},
  });
  // A linear model holds "kind" at two levels: the tag and its own text.
  EXPECT_NE(predict(kind("LinearOvr", kLinearOvr)).find(s("kind") + s("LinearOvr") + s("model") + "84" + s("kind") +
                                                        s("logistic")),
            std::string::npos);
}

// Both tag and content are required, and a repeat of either is refused. The sequence form must
// have exactly two elements. Unlike the algorithm fields, the tag is refused as a one-entry map,
// and its names are case-sensitive. Inside the content, a duplicate key is refused before its
// value is checked, and a bad value such as a negative k ends the read before the missing classes,
// x and y are reported.
TEST(MiningVectorParams, FittedClassifierRefusals) {
  // The Knn parameters alone, cut from kKnn at the header of its inner four-entry map, for tests
  // that supply their own tag.
  const std::string knn_params = kKnn.substr(kKnn.find("84"));
  check({
      {predict(m({s("kind"), s("Knn")})), err("missing field `model`")},
      {predict(m({s("model"), knn_params})), err("missing field `kind`")},
      {predict(m({s("version"), "01"})), err("missing field `kind`")},
      {predict(m({s("kind"), s("Knn"), s("kind"), s("Knn")})), err("duplicate field `kind`")},
      {predict(m({s("model"), knn_params, "01", knn_params})), err("duplicate field `model`")},
      {predict(a({s("LinearOvr")})), err("invalid length 1, expected adjacently tagged enum FittedClassifier")},
      {predict(a({})), err("invalid length 0, expected adjacently tagged enum FittedClassifier")},
      {predict(a({s("Knn"), knn_params, "c0"})), err("invalid length 3, expected 2 elements in sequence")},
      {predict("c0"), err("invalid type: unit value, expected adjacently tagged enum FittedClassifier")},
      {predict(s("Knn")), err("invalid type: string \"Knn\", expected adjacently tagged enum FittedClassifier")},
      {predict(kind("knn", knn_params)),
       err("unknown variant `knn`, expected one of `GaussianNb`, `MultinomialNb`, `Knn`, `LinearOvr`")},
      {predict(m({s("kind"), "04", s("model"), knn_params})),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {predict(m({s("kind"), m({s("Knn"), "c0"}), s("model"), knn_params})),
       err("invalid type: map, expected variant identifier")},
      {predict(kind("GaussianNb", m({s("classes"), "90", s("priors"), "90", s("means"), "90"}))),
       err("missing field `vars`")},
      {predict(kind("MultinomialNb", a({"90", "90", "90"}))),
       err("invalid type: sequence, expected struct variant FittedClassifier::MultinomialNb")},
      {predict(kind("Knn", "c0")), err("invalid type: unit value, expected struct variant FittedClassifier::Knn")},
      {predict(kind("LinearOvr", m({"cd0000", s("x")}))), err("invalid type: integer `0`, expected field identifier")},
      {predict(kind("LinearOvr", m({s("kind"), "01"}))), err("invalid type: integer `1`, expected a string")},
      {predict(kind("Knn", m({s("k"), "03", s("k"), d(1)}))), err("duplicate field `k`")},
      {predict(kind("Knn", m({s("k"), "ff"}))), err("invalid value: integer `-1`, expected usize")},
      {predict(kind("Knn", m({s("y"), "91" + d(1)}))), err("invalid type: floating point `1.0`, expected i64")},
  });
}

// ---- tree nodes of a fitted decision tree ----

TEST(MiningVectorParams, TreeNodesReadByPositionOrName) {
  // Wraps a list of nodes in a Tree model predicted through DsPredictEstimator with an empty x.
  // Only the node decoding differs between cases.
  const auto tree = [](const std::string& nodes) {
    return method_body("DsPredictEstimator",
                       m({s("model"), m({s("kind"), s("Tree"), s("model"), m({s("nodes"), nodes})}), s("x"), "90"}));
  };
  // The canonical node: feature 3, threshold 0.5, children 1 and 2, value 0.0, written by name in
  // this order.
  const std::string node = m({s("feature"), "03", s("threshold"), d(0.5), s("left"), "01", s("right"), "02",
                              s("value"), d(0)});
  // A node reads as a five-element sequence, or as a map keyed by names or indexes: 1 is
  // threshold, 2 is left and 3 is right, with cc- and cf-marked indexes accepted. The unknown
  // depth key and index 9 are skipped. An empty node list is accepted. feature, left and right are
  // i64, so a float feature is refused while negative values pass unchanged. Integer thresholds
  // and values are widened to floats.
  check({
      {tree(a({a({"03", d(0.5), "01", "02", "00"})})), tree(a({node}))},
      {tree(a({m({s("depth"), "07", "09", "c0", s("feature"), "03", "01", d(0.5), "cc02", "01", "cf0000000000000003",
                  "02", s("value"), "00"})})),
       tree(a({node}))},
      {tree("90"), tree("90")},
      {tree(a({m({s("left"), "01", s("left"), s("bad")})})), err("duplicate field `left`")},
      {tree(a({m({s("feature"), "01", s("left"), "01", s("right"), "02"})})), err("missing field `threshold`")},
      {tree(a({m({"cd0001", d(0.5)})})), err("invalid type: integer `1`, expected field identifier")},
      {tree(a({m({s("threshold"), "02", s("value"), "00", s("feature"), d(2), s("left"), "00", s("right"), "00"})})),
       err("invalid type: floating point `2.0`, expected i64")},
      {tree(a({m({s("feature"), "ff", s("threshold"), "02", s("left"), "e0", s("right"), "d1fc00", s("value"),
                  "00"})})),
       tree(a({m({s("feature"), "ff", s("threshold"), d(2), s("left"), "e0", s("right"), "d1fc00", s("value"),
                  d(0)})}))},
  });
}

}  // namespace
