// The label index and the node-id list behind nodes_by_label.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/graph.hpp"
#include "msgpack/writer.hpp"

namespace {

using namespace ov::engine;
using ov::mp::Writer;

using Put = std::function<void(Writer&)>;

// Each Put helper captures its argument by value, so the returned step can be stored in row tables
// and replayed into any Writer later.
Put text(std::string s) { return [s](Writer& w) { w.str(s); }; }
Put uint(std::uint64_t v) { return [v](Writer& w) { w.uint(v); }; }
Put nil() { return [](Writer& w) { w.nil(); }; }
// The array header carries the item count, and the items are then replayed in order, so lists and
// maps nest to build any msgpack tree.
Put list(std::vector<Put> items) {
  return [items](Writer& w) {
    w.array_header(items.size());
    for (const Put& p : items) p(w);
  };
}
// Entries are written in the order given, and repeated keys are not merged; the map header counts
// entries, not distinct keys.
Put map(std::vector<std::pair<std::string, Put>> entries) {
  return [entries](Writer& w) {
    w.map_header(entries.size());
    for (const auto& [k, p] : entries) {
      w.str(k);
      p(w);
    }
  };
}
// Runs one Put against a fresh Writer and returns the bytes it gathered in out, which is the blob
// form add_node takes.
std::string blob(const Put& p) {
  Writer w;
  p(w);
  return w.out;
}
// The most common test blob: a one-entry map whose "type" key holds the given text.
std::string typed(std::string_view type) { return blob(map({{"type", text(std::string(type))}})); }

// Keeps the ids in the order nodes_by_label returned them, so comparisons with expected vectors
// also check ordering.
std::vector<std::string> ids(const std::vector<LabeledNode>& nodes) {
  std::vector<std::string> out;
  for (const LabeledNode& n : nodes) out.push_back(n.id);
  return out;
}

// For each node id, the labels the built index lists it under.
std::map<std::string, std::set<std::string>> labels_by_node(const GraphRecord& graph) {
  // Inverts label_index.map under its shared lock. It dereferences map, so it needs a map already
  // built by a lookup of a non-empty label. Nodes that no list names are absent from the result.
  std::map<std::string, std::set<std::string>> out;
  std::shared_lock lock(graph.label_index.map_lock);
  for (const auto& [label, list] : *graph.label_index.map)
    for (const std::string& id : list) out[id].insert(label);
  return out;
}

using Labels = std::set<std::string>;

// The rows show which keys give labels: texts under "type", "node_type" and "label", and each text
// entry of a "labels" list. In all-keys, A comes from type and label, B from node_type and labels,
// and C from labels; the uint(1) entry is skipped. Other value kinds, nested lists, other letter
// cases, nested maps, non-map blobs and undecodable blobs give nothing.
TEST(IndexLabel, LabelsOfANode) {
  struct Row {
    const char* id;
    std::string blob;
    Labels labels;
  };
  // The empty-type row shows that an empty text is still a label. The two-values row shows that a
  // blob with a second value after the first map gives no labels.
  const Row rows[] = {
      {"all-keys",
       blob(map({{"type", text("A")},
                 {"node_type", text("B")},
                 {"label", text("A")},
                 {"labels", list({text("B"), uint(1), text("C")})}})),
       {"A", "B", "C"}},
      {"labels-text", blob(map({{"labels", text("X")}})), {}},
      {"labels-map", blob(map({{"labels", map({{"X", text("Y")}})}})), {}},
      {"type-number", blob(map({{"type", uint(5)}})), {}},
      {"type-null", blob(map({{"type", nil()}})), {}},
      {"type-list", blob(map({{"type", list({text("L")})}})), {}},
      {"nested-list", blob(map({{"labels", list({list({text("N")}), nil()})}})), {}},
      {"node-type-only", blob(map({{"node_type", text("NT")}})), {"NT"}},
      {"label-only", blob(map({{"label", text("L1")}})), {"L1"}},
      {"labels-only", blob(map({{"labels", list({text("P"), text("Q"), text("P")})}})), {"P", "Q"}},
      {"empty-type", blob(map({{"type", text("")}})), {""}},
      {"other-case", blob(map({{"Type", text("U")}, {"LABELS", list({text("V")})}})), {}},
      {"label-key-of-descriptor", blob(map({{"__label__", text("W")}})), {}},
      {"not-a-map", blob(list({text("A")})), {}},
      {"text-blob", blob(text("A")), {}},
      {"empty-blob", "", {}},
      {"bad-msgpack", "\xc1", {}},
      {"two-values", typed("A") + typed("A"), {}},
      {"duplicate-keys", "\x82\xa4type\xa1" "A\xa4type\xa1" "B", {}},
      {"nested-type", blob(map({{"props", map({{"type", text("Z")}})}})), {}},
  };
  // Every row goes into one graph, so a single build indexes all of them. The lookup of "A" only
  // triggers that build, and its answer is ignored.
  GraphRecord graph;
  for (const Row& r : rows) graph.add_node(r.id, r.blob);
  nodes_by_label(graph, "A");
  const auto listed = labels_by_node(graph);
  for (const Row& r : rows) {
    // A node missing from the inverted map compares as an empty set, which matches the rows that
    // expect no labels.
    const auto it = listed.find(r.id);
    EXPECT_EQ(it == listed.end() ? Labels{} : it->second, r.labels) << r.id;
  }
}

TEST(IndexLabel, ListsAreSortedWithoutRepeats) {
  GraphRecord graph;
  // The ids go in unsorted and include the empty id. The expected order is byte-wise: "" first,
  // and "aa" between "a" and "b".
  for (std::string_view id : {"c", "a", "b", "aa", ""}) graph.add_node(id, typed("T"));
  // Re-adding "a" with T under three keys must still list it only once.
  graph.add_node("a", blob(map({{"type", text("T")}, {"label", text("T")}, {"labels", list({text("T")})}})));
  // Both the answer and the stored list are checked, because the answer alone would not show
  // whether the stored list itself is sorted and free of repeats.
  EXPECT_EQ(ids(nodes_by_label(graph, "T")), (std::vector<std::string>{"", "a", "aa", "b", "c"}));
  std::shared_lock lock(graph.label_index.map_lock);
  EXPECT_EQ(graph.label_index.map->at("T"), (std::vector<std::string>{"", "a", "aa", "b", "c"}));
}

// The cursor is exclusive and need not be a listed id. For "bb", answers start at the first
// greater id, "c". "0" and "" sort before every id, so all three come back. A limit of 0 means no
// limit, and a limit above the remaining count returns what is left.
TEST(IndexLabel, CursorAndLimit) {
  struct Row {
    std::optional<std::string> after;
    std::uint64_t limit;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {std::nullopt, 0, {"a", "b", "c"}},
      {"b", 0, {"c"}},
      {"bb", 0, {"c"}},
      {"", 0, {"a", "b", "c"}},
      {std::nullopt, 2, {"a", "b"}},
      {"a", 1, {"b"}},
      {"a", 5, {"b", "c"}},
      {"c", 0, {}},
      {"d", 3, {}},
      {"0", 0, {"a", "b", "c"}},
      {std::nullopt, 1, {"a"}},
      {std::nullopt, 3, {"a", "b", "c"}},
  };
  GraphRecord graph;
  // Inserting b, c, a proves that the answers are sorted rather than kept in insertion order.
  for (std::string_view id : {"b", "c", "a"}) graph.add_node(id, typed("L"));
  // The same answers from the label's list and from the node-id list (the
  // graph holds just these three nodes).
  for (const std::string label : {"L", ""}) {
    for (const Row& r : rows) {
      // The string_view points into the row's string, which lives in rows for the whole loop.
      const std::optional<std::string_view> after = r.after ? std::optional<std::string_view>(*r.after) : std::nullopt;
      EXPECT_EQ(ids(nodes_by_label(graph, label, after, r.limit)), r.expected)
          << "label '" << label << "' after " << r.after.value_or("<none>") << " limit " << r.limit;
    }
  }
}

// Under "L" only a and b are listed. The empty label lists every stored node, including "odd",
// whose array blob has no label.
TEST(IndexLabel, AnswersCarryTheStoredBlobs) {
  GraphRecord graph;
  const std::string a = blob(map({{"type", text("L")}, {"n", uint(1)}}));
  const std::string b = blob(map({{"type", text("L")}, {"n", uint(2)}}));
  graph.add_node("a", a);
  graph.add_node("b", b);
  graph.add_node("odd", "\x93\x01\x02\x03");  // a list: no label, but a node
  for (const std::string label : {"L", ""}) {
    const auto nodes = nodes_by_label(graph, label);
    std::map<std::string, std::string> got;
    // blob is dereferenced, so the comparison is of the stored bytes.
    for (const auto& n : nodes) got[n.id] = *n.blob;
    std::map<std::string, std::string> expected = {{"a", a}, {"b", b}};
    if (label.empty()) expected["odd"] = "\x93\x01\x02\x03";
    EXPECT_EQ(got, expected) << "label '" << label << "'";
  }
}

// The first non-empty lookup does one rebuild that files every label at once. Later labels,
// including one that no node has, answer from that map. The empty label uses the node-id list and
// adds no rebuild.
TEST(IndexLabel, FirstLookupRebuildsOnceAndLaterLookupsDoNot) {
  struct Step {
    const char* label;
    std::vector<std::string> expected;
    std::uint64_t rebuilds_after;
  };
  const Step steps[] = {
      {"A", {"a1", "a2"}, 1},
      {"A", {"a1", "a2"}, 1},
      {"B", {"b1"}, 1},
      {"nobody", {}, 1},
      {"", {"a1", "a2", "b1"}, 1},
  };
  GraphRecord graph;
  graph.add_node("a1", typed("A"));
  graph.add_node("a2", typed("A"));
  graph.add_node("b1", typed("B"));
  // Adding nodes alone builds nothing.
  EXPECT_EQ(graph.total_rebuilds.load(), 0u);
  for (const Step& s : steps) {
    EXPECT_EQ(ids(nodes_by_label(graph, s.label)), s.expected) << s.label;
    EXPECT_EQ(graph.total_rebuilds.load(), s.rebuilds_after) << s.label;
  }
}

// The empty label builds only node_ids. map stays unset, and total_rebuilds counts only builds of
// the map.
TEST(IndexLabel, EmptyLabelBuildsTheNodeListWithoutRebuild) {
  GraphRecord graph;
  graph.add_node("x", typed("A"));
  EXPECT_EQ(ids(nodes_by_label(graph, "")), std::vector<std::string>{"x"});
  EXPECT_EQ(graph.total_rebuilds.load(), 0u);
  EXPECT_TRUE(graph.label_index.node_ids.has_value());
  EXPECT_FALSE(graph.label_index.map.has_value());
}

// A node with an empty type text is filed under the "" key of the map, but a lookup of "" reads
// node_ids instead, so it returns "t" as well.
TEST(IndexLabel, EmptyTypeIsListedUnderTheEmptyLabelWhichNoLookupReaches) {
  GraphRecord graph;
  graph.add_node("e", typed(""));
  graph.add_node("t", typed("T"));
  nodes_by_label(graph, "T");
  {
    std::shared_lock lock(graph.label_index.map_lock);
    EXPECT_EQ(graph.label_index.map->at(""), std::vector<std::string>{"e"});
  }
  // The empty label lists every node instead.
  EXPECT_EQ(ids(nodes_by_label(graph, "")), (std::vector<std::string>{"e", "t"}));
}

// Both indexes are snapshots taken when built. "b" appears in neither, "a" stays under "A", and
// "Changed" gets no entry. Only the blob is read live.
TEST(IndexLabel, WritesAfterTheBuildDoNotReachTheIndexes) {
  GraphRecord graph;
  graph.add_node("a", typed("A"));
  EXPECT_EQ(ids(nodes_by_label(graph, "A")), std::vector<std::string>{"a"});
  EXPECT_EQ(ids(nodes_by_label(graph, "")), std::vector<std::string>{"a"});

  graph.add_node("b", typed("A"));        // a new node with the label
  graph.add_node("a", typed("Changed"));  // a's label changes; the index keeps the old one

  struct Row {
    const char* label;
    std::vector<std::string> expected;
  };
  const Row rows[] = {{"A", {"a"}}, {"Changed", {}}, {"", {"a"}}};
  for (const Row& r : rows) EXPECT_EQ(ids(nodes_by_label(graph, r.label)), r.expected) << r.label;
  // Reusing both snapshots costs no further rebuild after the first.
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
  // The answer carries the node's current blob, read from the node store.
  EXPECT_EQ(*nodes_by_label(graph, "A").at(0).blob, typed("Changed"));
}

// A listed id with no stored node is dropped and does not use up the limit. With limit 2 the
// answer is a and c. After "a" with limit 1, "b" is passed over and "c" returned.
TEST(IndexLabel, ListedIdsMissingFromTheStoreAreSkippedAndNotCounted) {
  GraphRecord graph;
  for (std::string_view id : {"a", "c", "d"}) graph.add_node(id, typed("L"));
  nodes_by_label(graph, "L");
  {
    std::unique_lock lock(graph.label_index.map_lock);
    // Plants an id that no stored node has, under the exclusive lock that writes to the map take.
    graph.label_index.map->at("L") = {"a", "b", "c", "d"};  // "b" is not stored
  }
  struct Row {
    std::optional<std::string_view> after;
    std::uint64_t limit;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {std::nullopt, 0, {"a", "c", "d"}},
      {std::nullopt, 2, {"a", "c"}},
      {"a", 1, {"c"}},
  };
  for (const Row& r : rows) EXPECT_EQ(ids(nodes_by_label(graph, "L", r.after, r.limit)), r.expected) << r.limit;
}

// The ids are "n" plus two letters: k=0 gives "naa" and k=27 gives "nbb". Any k not divisible by 3
// goes under L, which makes 33 of the 50 ids. Insertion is not in sorted order, so expected is
// sorted here.
TEST(IndexLabel, ConcurrentColdLookupsAllAnswerFromAFullBuild) {
  GraphRecord graph;
  std::vector<std::string> expected;
  for (int k = 0; k < 50; ++k) {
    std::string id = "n";
    id += static_cast<char>('a' + k % 26);
    id += static_cast<char>('a' + k / 26);
    graph.add_node(id, typed(k % 3 ? "L" : "M"));
    if (k % 3) expected.push_back(id);
  }
  std::sort(expected.begin(), expected.end());
  constexpr int kThreads = 8;
  std::vector<std::vector<std::string>> answers(kThreads);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot of answers. The joins finish before any slot is read.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { answers[t] = ids(nodes_by_label(graph, "L")); });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[t], expected) << t;
  // Racing cold lookups may each rebuild; the map installed last stays.
  const std::uint64_t rebuilds = graph.total_rebuilds.load();
  // Each racing thread rebuilds at most once, which bounds the count by kThreads.
  EXPECT_GE(rebuilds, 1u);
  EXPECT_LE(rebuilds, static_cast<std::uint64_t>(kThreads));
  EXPECT_EQ(ids(nodes_by_label(graph, "L")), expected);
  // A warm lookup after the race adds no rebuild.
  EXPECT_EQ(graph.total_rebuilds.load(), rebuilds);
}

// Each index records materialized_version when it is built, and reuse never updates it. The map is
// built at 11 by "A" and the node list at 12 by "". The lookups at 13 reuse both, so neither value
// moves.
TEST(IndexLabel, VersionsRecordTheMaterializedVersionAtBuild) {
  GraphRecord graph;
  graph.materialized_version.store(11);
  nodes_by_label(graph, "A");
  graph.materialized_version.store(12);
  nodes_by_label(graph, "");
  graph.materialized_version.store(13);
  nodes_by_label(graph, "B");
  nodes_by_label(graph, "");
  EXPECT_EQ(graph.label_index.label_index_version.load(), 11u);
  EXPECT_EQ(graph.label_index.node_id_list_version.load(), 12u);
}

TEST(IndexLabel, PluginAnswersLabelQueriesWithoutCursorOrLimit) {
  GraphRecord graph;
  for (std::string_view id : {"z", "m", "a"}) graph.add_node(id, typed("L"));
  graph.add_node("other", typed("O"));
  // In this set, builtins()[0] answers LabelQuery like nodes_by_label with no cursor or limit,
  // returning sorted ids. An unknown label gives an empty list, while a query kind it does not
  // handle gives nullopt.
  IndexPlugin& plugin = *graph.indexes.builtins()[0];
  struct Row {
    IndexQuery query;
    std::optional<NodeIds> expected;
  };
  const Row rows[] = {
      {LabelQuery{"L"}, NodeIds{"a", "m", "z"}},
      {LabelQuery{""}, NodeIds{"a", "m", "other", "z"}},
      {LabelQuery{"none"}, NodeIds{}},
      {PropertyEqualsQuery{"type", "L"}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(plugin.lookup(graph, r.query), r.expected);
}

}  // namespace
