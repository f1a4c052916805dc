// The index plugin interface, the registry of a graph, the attach protocol and
// the rebuild counter and events shared by the label and property indexes.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/events.hpp"
#include "engine/core/graph.hpp"
#include "msgpack/writer.hpp"

namespace {

using namespace ov::engine;

// Encodes a one-entry map with key "type" set to the given string; the label lookups below find a
// node by this value and the property tests query the key "type".
std::string typed_node(std::string_view type) {
  ov::mp::Writer w;
  w.map_header(1);
  w.str("type");
  w.str(type);
  return w.out;
}

// Collects the events of one test; the sink is removed again at the end.
class EventCapture {
 public:
  struct Captured {
    Level level;
    std::string target;
    std::vector<std::pair<std::string, std::string>> fields;
  };

  // Events are enabled up to `max_level` for `target` only.
  EventCapture(Level max_level, std::string target) {
    // The first callable is the filter, consulted per level and target; with this comparison a
    // Debug event passes when the limit is Debug or Trace but not Info, as the rows of the events
    // section below check.
    set_event_sink({[max_level, target](Level level, std::string_view t) { return level <= max_level && t == target; },
                    [this](const Event& e) {
                      Captured c{e.level, std::string(e.target), {}};
                      for (const auto& [name, value] : e.fields) c.fields.emplace_back(std::string(name), value);
                      // The mutex keeps the list consistent between this callback and readers
                      // calling events().
                      std::lock_guard lock(mutex_);
                      events_.push_back(std::move(c));
                    }});
  }
  // Installing an empty sink on destruction keeps later tests from calling into a capture whose
  // `this` is gone.
  ~EventCapture() { set_event_sink({}); }

  // Returns a copy taken under the lock, so callers can iterate it without holding the mutex.
  std::vector<Captured> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  // mutable so the const events() can still lock it.
  mutable std::mutex mutex_;
  std::vector<Captured> events_;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// ---- the built-ins through the interface ----

TEST(IndexRegistry, NewGraphHoldsTheFourBuiltinsInOrderAndNothingAttached) {
  GraphRecord graph;
  // A default-constructed graph already holds the built-ins; nothing has to be registered first.
  const auto& builtins = graph.indexes.builtins();
  ASSERT_EQ(builtins.size(), 4u);
  // Each built-in's kind equals its position: 0 label, 1 property, 2 noop, 3 vector, the order the
  // other tests index into.
  for (std::uint8_t k = 0; k < 4; ++k) EXPECT_EQ(builtins[k]->kind(), k);
  EXPECT_NE(builtins[0]->as<LabelIndexPlugin>(), nullptr);
  EXPECT_NE(builtins[1]->as<PropertyValueIndexPlugin>(), nullptr);
  EXPECT_NE(builtins[2]->as<NoopIndexPlugin>(), nullptr);
  EXPECT_NE(builtins[3]->as<VectorIndexPlugin>(), nullptr);
  EXPECT_TRUE(graph.indexes.attached().empty());
  EXPECT_FALSE(graph.indexes.attach_flag());
}

// Each row pins a built-in's descriptor and which query kinds it accepts: the label index watches
// only the reserved label key, the property index all keys, noop and vector none.
TEST(IndexRegistry, BuiltinsAnswerAsTabled) {
  struct Row {
    std::size_t position;
    std::uint8_t kind;
    IndexDescriptor descriptor;
    bool answers_label;
    bool answers_property;
  };
  const Row rows[] = {
      {0, 0, {{WatchedKeys::Tag::Keys, {"__label__"}}, true, 0}, true, false},
      {1, 1, {{WatchedKeys::Tag::AllKeys, {}}, true, 1}, false, true},
      {2, 2, {{WatchedKeys::Tag::NoKeys, {}}, false, 2}, false, false},
      {3, 3, {{WatchedKeys::Tag::NoKeys, {}}, false, 3}, false, false},
  };
  GraphRecord graph;
  const IndexQuery label = LabelQuery{"A"};
  const IndexQuery property = PropertyEqualsQuery{"k", "v"};
  // Beyond their rows, all four share the same default answers: no attach flag, no second flag,
  // report Value2, a default status, and as<IndexPlugin>() giving back the plugin itself.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    IndexPlugin& plugin = *graph.indexes.builtins()[r.position];
    EXPECT_EQ(plugin.kind(), r.kind);
    EXPECT_EQ(plugin.describe(), r.descriptor);
    EXPECT_EQ(plugin.can_answer(label), r.answers_label);
    EXPECT_EQ(plugin.can_answer(property), r.answers_property);
    EXPECT_FALSE(plugin.attach_flag());
    EXPECT_FALSE(plugin.second_flag());
    EXPECT_EQ(plugin.report(), IndexReport::Value2);
    EXPECT_EQ(plugin.status(), IndexStatus{});
    EXPECT_EQ(plugin.as<IndexPlugin>(), &plugin);
    // Recording a status and giving a hint leave no trace.
    plugin.record_status({9, 9, 9, true, 7, index_state::kReady});
    plugin.hint(42);
    EXPECT_EQ(plugin.status(), IndexStatus{});
    // An empty change and a rebuild both report no error even though these built-ins keep nothing
    // of what they are told.
    EXPECT_EQ(plugin.apply_change(graph, {}), std::nullopt);
    EXPECT_EQ(plugin.rebuild(graph), std::nullopt);
  }
}

// Field order used by the brace lists elsewhere is version, nodes, edges, ready, revision, state;
// every field starts at zero or false except revision, which starts at 1.
TEST(IndexRegistry, DefaultStatus) {
  const IndexStatus s;
  EXPECT_EQ(s.version, 0u);
  EXPECT_EQ(s.nodes, 0u);
  EXPECT_EQ(s.edges, 0u);
  EXPECT_FALSE(s.ready);
  EXPECT_EQ(s.revision, 1u);
  EXPECT_EQ(s.state, 0u);
}

// The noop plugin answers no query, not even the empty label, and its change and rebuild calls
// neither build the label or property caches nor bump the rebuild counter.
TEST(IndexRegistry, NoopPluginLooksUpNothingAndLeavesTheGraphAlone) {
  GraphRecord graph;
  graph.add_node("n", typed_node("A"));
  IndexPlugin& noop = *graph.indexes.builtins()[2];
  const IndexQuery queries[] = {LabelQuery{"A"}, LabelQuery{""}, PropertyEqualsQuery{"type", "A"}};
  for (const IndexQuery& q : queries) EXPECT_EQ(noop.lookup(graph, q), std::nullopt);
  EXPECT_EQ(noop.apply_change(graph, {{"n"}}), std::nullopt);
  EXPECT_EQ(noop.rebuild(graph), std::nullopt);
  EXPECT_EQ(graph.total_rebuilds.load(), 0u);
  // The caches are optional and built lazily, so still being unset proves no noop call built them.
  EXPECT_FALSE(graph.label_index.map.has_value());
  EXPECT_FALSE(graph.label_index.node_ids.has_value());
  EXPECT_FALSE(graph.property_index.map.has_value());
  EXPECT_TRUE(graph.contains("n"));
}

TEST(IndexRegistry, LookupOfTheOtherQueryKindIsAbsent) {
  GraphRecord graph;
  graph.add_node("n", typed_node("A"));
  IndexPlugin& label = *graph.indexes.builtins()[0];
  IndexPlugin& property = *graph.indexes.builtins()[1];
  // A query of the other kind is refused with nullopt before any cache is built, so the counter
  // stays at zero.
  EXPECT_EQ(label.lookup(graph, PropertyEqualsQuery{"type", "A"}), std::nullopt);
  EXPECT_EQ(property.lookup(graph, LabelQuery{"A"}), std::nullopt);
  EXPECT_EQ(graph.total_rebuilds.load(), 0u);  // neither built anything
  // Only a matching query builds its cache lazily; the node whose type is "A" answers both the
  // label and the property query.
  EXPECT_EQ(label.lookup(graph, LabelQuery{"A"}), NodeIds{"n"});
  EXPECT_EQ(property.lookup(graph, PropertyEqualsQuery{"type", "A"}), NodeIds{"n"});
}

// ---- attaching ----

// A plugin that remembers the statuses it was told.
class RecordingPlugin : public IndexPlugin {
 public:
  // flag feeds attach_flag(), rebuild_error is returned unchanged by rebuild(), and own is what
  // status() reports, which the attach protocol uses for the failed status.
  RecordingPlugin(bool flag, std::optional<std::string> rebuild_error, IndexStatus own = {})
      : flag_(flag), error_(std::move(rebuild_error)), own_(own) {}

  // Kind 9 lies outside the built-ins' 0 to 3.
  std::uint8_t kind() const override { return 9; }
  IndexDescriptor describe() const override { return {{WatchedKeys::Tag::NoKeys, {}}, false, 9}; }
  bool attach_flag() const override { return flag_; }
  IndexStatus status() const override { return own_; }
  // Appends instead of overwriting so a test sees every status the protocol announced, in order.
  void record_status(const IndexStatus& s) override { told.push_back(s); }
  IndexError rebuild(GraphRecord& graph) override {
    // Records the node count at rebuild time so the tests can show the rebuild ran against the
    // populated graph.
    nodes_seen_by_rebuild = graph.node_count();
    return error_;
  }

  std::vector<IndexStatus> told;
  std::uint64_t nodes_seen_by_rebuild = 0;

 private:
  bool flag_;
  std::optional<std::string> error_;
  IndexStatus own_;
};

TEST(IndexRegistry, AttachFlagIsSetByAFlaggedPluginAndNeverCleared) {
  struct Row {
    std::vector<bool> flags;  // attach order
    bool expected;
  };
  const Row rows[] = {
      {{}, false},
      {{false}, false},
      {{false, false}, false},
      {{true}, true},
      {{true, false}, true},
      {{false, true, false}, true},
  };
  // A fresh registry per row keeps a flag set in one row from carrying into the next.
  for (const Row& r : rows) {
    IndexRegistry registry;
    std::vector<IndexPluginPtr> plugins;
    for (bool f : r.flags) {
      plugins.push_back(std::make_shared<RecordingPlugin>(f, std::nullopt));
      registry.attach(plugins.back());
    }
    // The registry flag is true as soon as any attached plugin is flagged, wherever it sits in the
    // attach order, and later unflagged plugins do not clear it.
    EXPECT_EQ(registry.attach_flag(), r.expected) << r.flags.size();
    // attached() keeps attach order and holds only attached plugins; the built-ins stay separate
    // at four.
    EXPECT_EQ(registry.attached(), plugins);
    EXPECT_EQ(registry.builtins().size(), 4u);
  }
}

TEST(IndexRegistry, AttachProtocolTellsStatusesRebuildsAndAttaches) {
  GraphRecord graph;
  // The materialized version 7 and the three nodes become the version and node count of the
  // statuses the protocol hands out.
  graph.materialized_version.store(7);
  for (std::string_view id : {"a", "b", "c"}) graph.add_node(id, typed_node("T"));

  const IndexStatus own{5, 6, 0, true, 1, index_state::kReady};
  auto ok = std::make_shared<RecordingPlugin>(false, std::nullopt);
  auto failing = std::make_shared<RecordingPlugin>(false, "boom", own);
  auto flagged = std::make_shared<RecordingPlugin>(true, std::nullopt);
  std::vector<std::string> asked_for;
  // The provider is asked with the graph name; asked_for shows it is called exactly once.
  const IndexPluginProvider provider = [&](std::string_view name) {
    asked_for.emplace_back(name);
    return std::vector<IndexPluginPtr>{ok, failing, flagged};
  };

  // Each provided plugin is told a starting status, rebuilt, then told the outcome, and all three
  // end up attached in the provider's order, the failing one included.
  attach_provided_plugins(graph, "g1", provider);

  EXPECT_EQ(asked_for, std::vector<std::string>{"g1"});
  EXPECT_EQ(graph.indexes.attached(), (std::vector<IndexPluginPtr>{ok, failing, flagged}));
  EXPECT_TRUE(graph.indexes.attach_flag());

  // Starting: version 7, 3 nodes, 0 edges, not ready, revision 1; ready differs only in ready and
  // state.
  const IndexStatus starting{7, 3, 0, false, 1, index_state::kStarting};
  const IndexStatus ready{7, 3, 0, true, 1, index_state::kReady};
  // The failed status starts from the plugin's own status(), so it keeps version 5 and 6 nodes
  // from own rather than the graph's 7 and 3, then is marked failed and not ready.
  IndexStatus failed = own;
  failed.state = index_state::kFailed;
  failed.ready = false;
  struct Row {
    const char* name;
    const RecordingPlugin& plugin;
    std::vector<IndexStatus> told;
  };
  const Row rows[] = {
      {"ok", *ok, {starting, ready}},
      {"failing", *failing, {starting, failed}},
      {"flagged", *flagged, {starting, ready}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.plugin.told, r.told) << r.name;
    // Every rebuild, failing or not, saw all three nodes.
    EXPECT_EQ(r.plugin.nodes_seen_by_rebuild, 3u) << r.name;
  }
}

TEST(IndexRegistry, AttachProtocolWithoutProviderAttachesNothing) {
  GraphRecord graph;
  // An empty std::function provider is accepted and attaches nothing.
  attach_provided_plugins(graph, "g", IndexPluginProvider{});
  EXPECT_TRUE(graph.indexes.attached().empty());
  EXPECT_FALSE(graph.indexes.attach_flag());
  // A provider offering nothing attaches nothing either.
  attach_provided_plugins(graph, "g", [](std::string_view) { return std::vector<IndexPluginPtr>{}; });
  EXPECT_TRUE(graph.indexes.attached().empty());
}

TEST(IndexRegistry, ReadyStatusCountsNodesAddedByTheRebuild) {
  // The counts of the ready status are read again after the rebuild.
  class Growing : public RecordingPlugin {
   public:
    Growing() : RecordingPlugin(false, std::nullopt) {}
    // Adding a node inside rebuild makes the count differ between the starting status (1 node) and
    // the ready status (2 nodes).
    IndexError rebuild(GraphRecord& graph) override {
      graph.add_node("late", typed_node("T"));
      return std::nullopt;
    }
  };
  GraphRecord graph;
  graph.add_node("a", typed_node("T"));
  auto plugin = std::make_shared<Growing>();
  attach_provided_plugins(graph, "g", [&](std::string_view) { return std::vector<IndexPluginPtr>{plugin}; });
  ASSERT_EQ(plugin->told.size(), 2u);
  EXPECT_EQ(plugin->told[0].nodes, 1u);
  EXPECT_EQ(plugin->told[1].nodes, 2u);
  EXPECT_TRUE(plugin->told[1].ready);
}

// ---- rebuild counter and events ----

TEST(IndexRebuildEvents, DebugEventsCarryTheDocumentedFieldsInOrder) {
  GraphRecord graph;
  // Three nodes so each event's nodes field reads 3.
  for (std::string_view id : {"a", "b", "c"}) graph.add_node(id, typed_node("T"));
  // Both variables are cleared so the property lookup runs with no environment setting of its own.
  unsetenv("ORVANE_INDEXED_PROPERTIES");
  unsetenv("ORVANE_MAX_INDEXED_PROPERTIES");

  EventCapture capture(Level::Debug, "orvane::index_rebuild");
  // On the cold graph the label lookup triggers a full rebuild (counter 1) and the property lookup
  // on the cold key "type" another (counter 2).
  nodes_by_label(graph, "T");
  property_value_lookup(graph, "type", "T");
  nodes_by_label(graph, "");  // the node-id list is no rebuild

  const auto events = capture.events();
  ASSERT_EQ(events.size(), 2u);
  // Field order is message, index, the key for the property index only, nodes, then total_rebuilds
  // holding the graph's counter after that rebuild, 1 and then 2.
  const Fields expected[] = {
      {{"message", "full label-index rebuild (cold cache); warm ingest maintains it incrementally"},
       {"index", "label"},
       {"nodes", "3"},
       {"total_rebuilds", "1"}},
      {{"message", "full property-value-map rebuild (cold key); warm ingest maintains it incrementally"},
       {"index", "property"},
       {"key", "type"},
       {"nodes", "3"},
       {"total_rebuilds", "2"}},
  };
  for (std::size_t k = 0; k < events.size(); ++k) {
    EXPECT_EQ(events[k].level, Level::Debug);
    EXPECT_EQ(events[k].target, "orvane::index_rebuild");
    EXPECT_EQ(events[k].fields, expected[k]) << k;
  }
  EXPECT_EQ(graph.total_rebuilds.load(), 2u);
}

TEST(IndexRebuildEvents, NoEventUnlessDebugIsEnabledForTheTarget) {
  struct Row {
    const char* name;
    Level max_level;
    std::string target;
    std::size_t events;
  };
  const Row rows[] = {
      {"debug for the target", Level::Debug, "orvane::index_rebuild", 2},
      {"trace for the target", Level::Trace, "orvane::index_rebuild", 2},
      {"info for the target", Level::Info, "orvane::index_rebuild", 0},
      {"debug for another target", Level::Trace, "orvane::other", 0},
  };
  unsetenv("ORVANE_INDEXED_PROPERTIES");
  unsetenv("ORVANE_MAX_INDEXED_PROPERTIES");
  // A fresh graph and capture per row, so each row counts events and rebuilds from zero.
  for (const Row& r : rows) {
    GraphRecord graph;
    graph.add_node("a", typed_node("T"));
    EventCapture capture(r.max_level, r.target);
    // One label and one property rebuild per row: two events when the filter lets Debug through
    // for this target, none otherwise.
    nodes_by_label(graph, "T");
    property_value_lookup(graph, "type", "T");
    EXPECT_EQ(capture.events().size(), r.events) << r.name;
    EXPECT_EQ(graph.total_rebuilds.load(), 2u) << r.name;  // counted either way
  }
}

TEST(IndexRebuildEvents, WithoutAnySinkTheCounterStillCounts) {
  // Removes any sink a previous test left, so no event can be delivered.
  set_event_sink({});
  GraphRecord graph;
  graph.add_node("a", typed_node("T"));
  // "X" matches no node, yet the cold cache is still built once, so the counter reads 1.
  nodes_by_label(graph, "X");
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
}

TEST(IndexRebuildEvents, CounterIsPerGraph) {
  unsetenv("ORVANE_INDEXED_PROPERTIES");
  unsetenv("ORVANE_MAX_INDEXED_PROPERTIES");
  // Each GraphRecord owns its counter: the first reaches 2 from a label and a property rebuild,
  // the second only 1; empty graphs still rebuild on their first lookup.
  GraphRecord first, second;
  nodes_by_label(first, "T");
  property_value_lookup(first, "k", "v");
  nodes_by_label(second, "T");
  EXPECT_EQ(first.total_rebuilds.load(), 2u);
  EXPECT_EQ(second.total_rebuilds.load(), 1u);
}

}  // namespace
