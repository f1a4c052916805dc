// The graph registry, node store, mutation ledger and refusal texts of the engine core.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/events.hpp"
#include "engine/core/graph.hpp"
#include "engine/core/refusal.hpp"

namespace {

using namespace ov::engine;

// split_refusal takes a code only from the text before the first ": ", or from the whole text when
// there is no separator, and only when it is a recognized uppercase code. An empty message after
// the separator stays an empty string. Anything else becomes INTERNAL with a fixed message, so a
// lowercase code, a missing space or an empty text is not split.
TEST(EngineRefusal, SplitsKnownCodesOnly) {
  struct Case {
    std::string text, code;
    std::optional<std::string> message;
  };
  const std::optional<std::string> unclassified = "unclassified engine refusal";
  const Case cases[] = {
      {"INVALID_ARGUMENT: graph 'g' not found", "INVALID_ARGUMENT", "graph 'g' not found"},
      {"RESULT_TOO_LARGE: too big: really", "RESULT_TOO_LARGE", "too big: really"},
      {"CONFLICT", "CONFLICT", std::nullopt},
      {"INVALID_ARGUMENT: ", "INVALID_ARGUMENT", ""},
      {"UQL_CREDENTIAL_BEARING_SPEC: x", "UQL_CREDENTIAL_BEARING_SPEC", "x"},
      {"VALIDATION_BUDGET_EXCEEDED: x", "VALIDATION_BUDGET_EXCEEDED", "x"},
      {"not a code: INVALID_ARGUMENT: x", "INTERNAL", unclassified},  // only the first ": " counts
      {"graph incarnation id must not be empty", "INTERNAL", unclassified},
      {"invalid_argument: x", "INTERNAL", unclassified},
      {"CONFLICT:x", "INTERNAL", unclassified},
      {"", "INTERNAL", unclassified},
  };
  for (const Case& c : cases) {
    const Refusal r = split_refusal(c.text);
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
}

// A fresh registry already holds __commons__. create returns nullopt on success or the refusal
// text, and it refuses the reserved prefix even when nothing follows it.
TEST(GraphRegistry, HoldsTheCommonsGraphAndRefusesInOrder) {
  GraphRegistry reg;
  ASSERT_NE(reg.find("__commons__"), nullptr);
  EXPECT_EQ(reg.find("__commons__")->incarnation_id, "incarnation:commons:v1");
  EXPECT_EQ(reg.find("__commons__")->graph_kind, 3);
  const std::string reserved =
      "RESERVED_GRAPH_NAME: graph names starting with 'foreign-source:' are reserved for non-graph RBAC resources";
  EXPECT_EQ(reg.create("foreign-source:", 2, "incarnation:local:1", 0), reserved);
  EXPECT_EQ(reg.create("foreign-source:x", 2, "incarnation:local:1", 0), reserved);
  EXPECT_EQ(reg.create("__commons__", 2, "incarnation:local:1", 0), "INVALID_ARGUMENT: Graph '__commons__' already exists");
  // An incarnation id made only of whitespace, including an ideographic space, counts as empty,
  // and the graph is not created.
  EXPECT_EQ(reg.create("g", 2, " \t\u3000", 0), "graph incarnation id must not be empty");
  EXPECT_EQ(reg.find("g"), nullptr);
  // The last argument becomes the graph's materialized_version.
  EXPECT_EQ(reg.create("g", 2, "incarnation:local:7", 5), std::nullopt);
  EXPECT_EQ(reg.find("g")->graph->materialized_version.load(), 5u);
  EXPECT_EQ(reg.create("g", 2, "incarnation:local:8", 0), "INVALID_ARGUMENT: Graph 'g' already exists");
}

TEST(GraphRecord, StoresBlobsAndKeepsTheLedger) {
  GraphRecord g;
  // Adding an existing id replaces its blob but still appends a ledger entry. Each entry joins
  // ADD_NODE, the id and the blob in lowercase hex with |, and a | inside an id is left as is.
  g.add_node("a", std::string("\x01", 1));
  g.add_node("a", std::string("\x01\xff", 2));
  g.add_node("x|y", "");
  EXPECT_EQ(g.node_count(), 2u);
  EXPECT_EQ(*g.blob("a"), std::string("\x01\xff", 2));
  EXPECT_EQ(g.blob("b"), nullptr);
  EXPECT_TRUE(g.contains("x|y"));
  EXPECT_TRUE(g.bloom.contains("a"));
  EXPECT_EQ(g.ledger.entries(), (std::vector<std::string>{"ADD_NODE|a|01", "ADD_NODE|a|01ff", "ADD_NODE|x|y|"}));
}

TEST(GraphRecord, LedgerTrimsPastItsCapAndReportsIt) {
  std::vector<Event> seen;
  // The filter admits levels ordered at or before Warn, so the trim event reaches seen.
  set_event_sink({[](Level l, std::string_view) { return l <= Level::Warn; },
                  [&](const Event& e) { seen.push_back(e); }});
  GraphRecord g;
  // The cap is exactly 100000: reaching it trims nothing. The next entry makes 100001 and drops
  // the oldest 50000, leaving 50001.
  for (int k = 0; k < 100'000; ++k) g.add_node("n", "");
  EXPECT_EQ(g.ledger.size(), 100'000u);
  EXPECT_TRUE(seen.empty());
  g.add_node("n", "");
  EXPECT_EQ(g.ledger.size(), 50'001u);
  EXPECT_EQ(g.ledger.total_dropped(), 50'000u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "ov_core::graph::core_helpers");
  ASSERT_EQ(seen[0].fields.size(), 4u);
  EXPECT_EQ(seen[0].fields[0].second,
            "graph mutation ledger exceeded its 100000-entry cap and dropped its oldest 50000 entries -- GetLedger "
            "watermark advanced to 50000; durable state is unaffected, only the in-memory audit ledger lost this history");
  EXPECT_EQ(seen[0].fields[1], (std::pair<std::string_view, std::string>{"dropped", "50000"}));
  EXPECT_EQ(seen[0].fields[2], (std::pair<std::string_view, std::string>{"total_dropped", "50000"}));
  EXPECT_EQ(seen[0].fields[3], (std::pair<std::string_view, std::string>{"retained", "50001"}));
  // Another 50000 entries bring the ledger back to 100001, so the same trim runs again:
  // total_dropped accumulates and a second event is sent. The id n is reused, so only one node
  // exists.
  for (int k = 0; k < 50'000; ++k) g.add_node("n", "");
  EXPECT_EQ(g.ledger.size(), 50'001u);
  EXPECT_EQ(g.ledger.total_dropped(), 100'000u);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(g.node_count(), 1u);
  // The sink captures seen by reference; resetting it keeps later tests from writing into a
  // destroyed vector.
  set_event_sink({});
}

TEST(GraphRecord, ConcurrentWritersAndReadersLoseNothing) {
  GraphRegistry reg;
  for (int k = 0; k < 4; ++k) ASSERT_FALSE(reg.create("g" + std::to_string(k), 2, "incarnation:local:1", 0));
  constexpr int kThreads = 8, kPerThread = 2000;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::shared_ptr<GraphRecord> g;
        {
          // The registry lock is held only while looking up the record, and the shared_ptr keeps
          // the graph alive after the lock is released. add_node and blob therefore run with no
          // registry lock and must synchronize on their own.
          std::shared_lock lock(reg.lock);
          g = reg.find("g" + std::to_string(i % 4))->graph;
        }
        const std::string id = std::to_string(t) + ":" + std::to_string(i);
        g->add_node(id, id);
        const Blob b = g->blob(id);
        if (!b || *b != id || !g->contains(id)) ++mismatches;
        g->node_count();
      }
    });
  }
  // Creates graphs under the exclusive lock while readers take shared locks, so lookups race
  // against inserts into the registry.
  threads.emplace_back([&] {  // graph creation under the write lock while the others work
    for (int k = 0; k < 200; ++k) {
      std::unique_lock lock(reg.lock);
      reg.create("extra" + std::to_string(k), 2, "incarnation:local:" + std::to_string(k), 0);
    }
  });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  std::uint64_t total = 0;
  // Each thread adds 2000 distinct ids across the four graphs, so the counts must sum to 16000.
  for (int k = 0; k < 4; ++k) total += reg.find("g" + std::to_string(k))->graph->node_count();
  EXPECT_EQ(total, std::uint64_t{kThreads} * kPerThread);
}

TEST(Incarnations, NumbersAreDistinctAcrossThreads) {
  std::vector<std::uint64_t> seen(8 * 1000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) seen[t * 1000 + i] = next_local_incarnation();
    });
  for (auto& th : threads) th.join();
  // After sorting, adjacent_find finding no equal neighbours means all 8000 numbers are distinct.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
