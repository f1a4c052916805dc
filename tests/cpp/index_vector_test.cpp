// The vector store, its ANN slot and the vector plugin.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/graph.hpp"

namespace {

using namespace ov::engine;

// Produces "v0", "v1", ... so a test can name the vector stored for a given k.
std::string id_of(int k) {
  std::string id = "v";
  id += std::to_string(k);
  return id;
}

// A vector of `dim` elements that differs per k.
std::vector<float> vec(int k, std::size_t dim = 4) {
  // Each element is (k+1)(j+1) mod 7 plus 1, so values lie in 1..7 and none is zero; k=0 gives
  // 2,3,4,5 and k=1 gives 3,5,7,2.
  std::vector<float> v(dim, 0.0f);
  for (std::size_t j = 0; j < dim; ++j) v[j] = static_cast<float>((k + 1) * (j + 1) % 7 + 1);
  return v;
}

// A graph with `n` stored vectors and an index built over them.
void fill(GraphRecord& graph, int n) {
  // Vectors are stored before the build, since the index only covers vectors present when it is
  // created.
  for (int k = 0; k < n; ++k) graph.vectors.put_vector(id_of(k), vec(k));
  // An ASSERT inside a void helper leaves only the helper; the calling test keeps running after a
  // failure here.
  ASSERT_TRUE(graph.vectors.create_index());
}

// Position 3 is the vector built-in in the registry order.
IndexPlugin& vector_plugin(GraphRecord& graph) { return *graph.indexes.builtins()[3]; }

struct SlotView {
  bool has_index;
  std::size_t index_size;
  std::vector<std::string> entry_ids;
  std::size_t positions;
  std::size_t deleted;
  std::uint64_t vector_count;
  std::uint64_t dimension;
};

// Copies the slot fields under both locks so tests compare plain values without holding either
// lock.
SlotView view(const VectorState& state) {
  // Store lock then slot lock, in the same order as expect_fresh_build; both shared, so readers do
  // not exclude each other.
  std::shared_lock store(state.lock);
  std::shared_lock slot(state.ann_lock);
  const AnnSlot& a = state.ann;
  // The index size is read only when an index exists; otherwise it is reported as 0.
  return {a.index != nullptr, a.index ? a.index->size() : 0, a.entry_ids, a.positions.size(),
          a.deleted.size(),    a.vector_count,                a.dimension};
}

std::size_t stored(const VectorState& state) {
  std::shared_lock store(state.lock);
  return state.vectors.size();
}

// After a build: entries numbered densely in entry order, every stored id once.
void expect_fresh_build(const VectorState& state, std::uint64_t dim) {
  std::shared_lock store(state.lock);
  std::shared_lock slot(state.ann_lock);
  const AnnSlot& a = state.ann;
  ASSERT_NE(a.index, nullptr);
  EXPECT_EQ(a.index->size(), state.vectors.size());
  EXPECT_EQ(a.index->dim(), dim);
  EXPECT_TRUE(a.deleted.empty());
  EXPECT_EQ(a.vector_count, state.vectors.size());
  EXPECT_EQ(a.dimension, dim);
  ASSERT_EQ(a.entry_ids.size(), state.vectors.size());
  // The set being as large as the list means no id appears twice among the entries.
  EXPECT_EQ(std::set<std::string>(a.entry_ids.begin(), a.entry_ids.end()).size(), a.entry_ids.size());
  ASSERT_EQ(a.positions.size(), a.entry_ids.size());
  // Positions map each id back to its entry number, so positions[entry_ids[n]] == n for n from 0
  // up, with no gaps.
  for (std::uint64_t n = 0; n < a.entry_ids.size(); ++n) {
    EXPECT_TRUE(state.vectors.count(a.entry_ids[n])) << a.entry_ids[n];
    EXPECT_EQ(a.positions.at(a.entry_ids[n]), n);
  }
}

TEST(IndexVector, NewStateIsEmptyWithoutIndex) {
  GraphRecord graph;
  const SlotView v = view(graph.vectors);
  EXPECT_FALSE(v.has_index);
  EXPECT_TRUE(v.entry_ids.empty());
  EXPECT_EQ(v.positions, 0u);
  EXPECT_EQ(v.deleted, 0u);
  EXPECT_EQ(v.vector_count, 0u);
  EXPECT_EQ(v.dimension, 0u);
  EXPECT_EQ(stored(graph.vectors), 0u);
}

// The row comments compare removals times 100 with entries times 30: the index is dropped once
// deletions reach 30% of entries, and only from 32 entries up; 40 entries keep it at 11 removals
// (1100) and lose it at 12 (1200).
TEST(IndexVector, DeletionThreshold) {
  struct Row {
    int entries;
    int removals;
    bool index_kept;
  };
  const Row rows[] = {
      {40, 11, true},   // 1100 < 1200
      {40, 12, false},  // 1200 >= 1200
      {31, 31, true},   // under 32 entries the threshold never applies
      {32, 9, true},    // 900 < 960
      {32, 10, false},  // 1000 >= 960
      {40, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.entries) + " entries, " + std::to_string(r.removals) + " removals");
    GraphRecord graph;
    fill(graph, r.entries);
    // Removing one id at a time, the index survives every removal before the last.
    for (int k = 0; k < r.removals; ++k) {
      // Checking before every removal shows a discarding row loses the index exactly at its last
      // removal.
      EXPECT_TRUE(view(graph.vectors).has_index) << "before removal " << k + 1;
      IndexChange change{{id_of(k)}};
      EXPECT_EQ(vector_plugin(graph).apply_change(graph, change), std::nullopt);
    }
    const SlotView v = view(graph.vectors);
    EXPECT_EQ(v.has_index, r.index_kept);
    // Discarding keeps the bookkeeping as it was.
    EXPECT_EQ(v.entry_ids.size(), static_cast<std::size_t>(r.entries));
    EXPECT_EQ(v.deleted, static_cast<std::size_t>(r.removals));
    // Removed ids leave positions and the count but stay in entry_ids and are listed in deleted;
    // 40 entries and 12 removals give 40, 12, 28, 28 and 28 stored.
    EXPECT_EQ(v.positions, static_cast<std::size_t>(r.entries - r.removals));
    EXPECT_EQ(v.vector_count, static_cast<std::uint64_t>(r.entries - r.removals));
    EXPECT_EQ(stored(graph.vectors), static_cast<std::size_t>(r.entries - r.removals));
  }
}

// Twelve ids in one notice on 40 entries reach the threshold; the unknown id and the repeated id
// add nothing, so deleted stays 12.
TEST(IndexVector, OneNoticeRemovesEveryListedIdInOrder) {
  GraphRecord graph;
  fill(graph, 40);
  IndexChange change;
  for (int k = 0; k < 12; ++k) change.removed_ids.push_back(id_of(k));
  change.removed_ids.push_back("unknown");
  change.removed_ids.push_back(id_of(0));  // already gone: no-op
  EXPECT_EQ(vector_plugin(graph).apply_change(graph, change), std::nullopt);
  const SlotView v = view(graph.vectors);
  EXPECT_FALSE(v.has_index);
  EXPECT_EQ(v.deleted, 12u);
  EXPECT_EQ(stored(graph.vectors), 28u);
}

// With no index only the stored vector is removed; deleted and vector_count stay 0.
TEST(IndexVector, RemovalWithoutIndexOnlyDropsTheVector) {
  GraphRecord graph;
  graph.vectors.put_vector("a", vec(1));
  graph.vectors.put_vector("b", vec(2));
  vector_plugin(graph).apply_change(graph, {{"a"}});
  const SlotView v = view(graph.vectors);
  EXPECT_FALSE(v.has_index);
  EXPECT_EQ(v.deleted, 0u);
  EXPECT_EQ(v.vector_count, 0u);  // not touched without an index
  EXPECT_EQ(stored(graph.vectors), 1u);
}

// "late" was stored after the build, so it has no entry or position; removing it leaves 3
// positions, 3 counted vectors and the index in place.
TEST(IndexVector, RemovingAVectorStoredAfterTheBuildMarksNoEntry) {
  GraphRecord graph;
  fill(graph, 3);
  graph.vectors.put_vector("late", vec(9));
  vector_plugin(graph).apply_change(graph, {{"late"}});
  const SlotView v = view(graph.vectors);
  EXPECT_TRUE(v.has_index);
  EXPECT_EQ(v.deleted, 0u);
  EXPECT_EQ(v.positions, 3u);
  EXPECT_EQ(v.vector_count, 3u);
}

// All rows share one graph in order, so the second "a" finds it already gone.
TEST(IndexVector, RemoveVectorAnswersWhetherAVectorWasRemoved) {
  struct Row {
    const char* id;
    bool removed;
    bool stamp_moves;
  };
  const Row rows[] = {
      {"a", true, true},
      {"a", false, false},  // already removed
      {"nobody", false, false},
      {"", true, true},  // the empty id is an id like any other
  };
  GraphRecord graph;
  graph.vectors.put_vector("a", vec(1));
  graph.vectors.put_vector("", vec(2));
  graph.vectors.put_vector("b", vec(3));
  for (const Row& r : rows) {
    const std::uint64_t before = graph.vectors.change_stamp.load();
    bool removed;
    {
      std::unique_lock store(graph.vectors.lock);
      removed = graph.vectors.remove_vector_locked(r.id);
    }
    EXPECT_EQ(removed, r.removed) << r.id;
    const std::uint64_t after = graph.vectors.change_stamp.load();
    // The stamp moves only when a vector was actually removed.
    if (r.stamp_moves) EXPECT_GT(after, before) << r.id;
    else EXPECT_EQ(after, before) << r.id;
  }
  // Only "b" is left once "a" and "" are removed.
  EXPECT_EQ(stored(graph.vectors), 1u);
}

// Stamps come from one counter shared by all graphs: the second graph's initial stamp follows the
// first's, a put and a removal each take a later number, and next_change_stamp() gives a later one
// still.
TEST(IndexVector, ChangeStampsComeFromOneProcessWideSequence) {
  GraphRecord first;
  GraphRecord second;
  const std::uint64_t a = first.vectors.change_stamp.load();
  const std::uint64_t b = second.vectors.change_stamp.load();
  EXPECT_GE(a, 1u);
  EXPECT_GT(b, a);
  // A removal in the first graph takes a number after the second graph's.
  first.vectors.put_vector("x", vec(1));
  const std::uint64_t put = first.vectors.change_stamp.load();
  EXPECT_GT(put, b);
  vector_plugin(first).apply_change(first, {{"x"}});
  const std::uint64_t removed = first.vectors.change_stamp.load();
  EXPECT_GT(removed, put);
  EXPECT_GT(next_change_stamp(), removed);
}

TEST(IndexVector, EmptyNoticeTakesNoLockAndChangesNothing) {
  GraphRecord graph;
  fill(graph, 5);
  const std::uint64_t stamp = graph.vectors.change_stamp.load();
  const SlotView before = view(graph.vectors);
  {
    // With the store lock held elsewhere, an empty notice still completes: a
    // notice that took the lock would block here.
    std::unique_lock store(graph.vectors.lock);
    std::unique_lock slot(graph.vectors.ann_lock);
    // Seeded with an error string so a nullopt result proves the worker really ran apply_change.
    IndexError result = std::string("not run");
    std::thread worker([&] { result = vector_plugin(graph).apply_change(graph, IndexChange{}); });
    worker.join();
    EXPECT_EQ(result, std::nullopt);
  }
  const SlotView after = view(graph.vectors);
  // Neither the stamp nor the slot moved for the empty notice.
  EXPECT_EQ(graph.vectors.change_stamp.load(), stamp);
  EXPECT_EQ(after.entry_ids, before.entry_ids);
  EXPECT_EQ(after.deleted, 0u);
  EXPECT_EQ(stored(graph.vectors), 5u);
}

// Rebuild only replaces an existing index; with none, whether never built or dropped by the
// threshold, the slot's bookkeeping stays as it was.
TEST(IndexVector, RebuildWithoutIndexDoesNothing) {
  struct Row {
    const char* name;
    int vectors;
    bool build_then_discard;
  };
  const Row rows[] = {
      {"never built, empty store", 0, false},
      {"never built, vectors stored", 5, false},
      {"discarded by the threshold", 40, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GraphRecord graph;
    for (int k = 0; k < r.vectors; ++k) graph.vectors.put_vector(id_of(k), vec(k));
    if (r.build_then_discard) {
      ASSERT_TRUE(graph.vectors.create_index());
      IndexChange change;
      for (int k = 0; k < 12; ++k) change.removed_ids.push_back(id_of(k));
      vector_plugin(graph).apply_change(graph, change);
      ASSERT_FALSE(view(graph.vectors).has_index);
    }
    const SlotView before = view(graph.vectors);
    EXPECT_EQ(vector_plugin(graph).rebuild(graph), std::nullopt);
    const SlotView after = view(graph.vectors);
    EXPECT_FALSE(after.has_index);
    EXPECT_EQ(after.entry_ids, before.entry_ids);
    EXPECT_EQ(after.deleted, before.deleted);
    EXPECT_EQ(after.dimension, before.dimension);
  }
}

// 40 built, 5 removed (500 is under 1200, so the index stays), one added: the rebuild numbers 40 -
// 5 + 1 = 36 entries densely and clears deleted.
TEST(IndexVector, RebuildReplacesAPresentIndex) {
  GraphRecord graph;
  fill(graph, 40);
  IndexChange change;
  for (int k = 0; k < 5; ++k) change.removed_ids.push_back(id_of(k));
  vector_plugin(graph).apply_change(graph, change);
  graph.vectors.put_vector("late", vec(41));
  EXPECT_EQ(view(graph.vectors).deleted, 5u);
  EXPECT_EQ(vector_plugin(graph).rebuild(graph), std::nullopt);
  expect_fresh_build(graph.vectors, 4);
  EXPECT_EQ(view(graph.vectors).entry_ids.size(), 36u);
  EXPECT_EQ(view(graph.vectors).positions, 36u);
}

// Removing all three entries keeps the index, since 3 entries are under the 32-entry threshold
// floor; the rebuild then depends on the one vector left, if any.
TEST(IndexVector, RebuildResetsTheSlotWhenNoVectorIsUsable) {
  struct Row {
    const char* name;
    std::size_t dim;  // of the one vector left; 0: no vector left
    bool index_after;
    std::uint64_t dimension_after;
  };
  const Row rows[] = {
      {"empty store", 0, false, 0},
      {"first vector of 4097 elements", 4097, false, 0},
      {"first vector of 4096 elements", 4096, true, 4096},
      {"first vector of 1 element", 1, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GraphRecord graph;
    fill(graph, 3);
    IndexChange all{{id_of(0), id_of(1), id_of(2)}};
    vector_plugin(graph).apply_change(graph, all);
    // A dim of 0 stores nothing; otherwise one vector of that many elements.
    if (r.dim) graph.vectors.put_vector("only", vec(1, r.dim));
    ASSERT_TRUE(view(graph.vectors).has_index);
    EXPECT_EQ(vector_plugin(graph).rebuild(graph), std::nullopt);
    const SlotView v = view(graph.vectors);
    EXPECT_EQ(v.has_index, r.index_after);
    EXPECT_EQ(v.dimension, r.dimension_after);
    // A vector of 4096 or 1 element yields a fresh index of that dimension; none, or 4097
    // elements, resets the slot to empty with dimension 0.
    if (r.index_after) {
      expect_fresh_build(graph.vectors, r.dim);
    } else {
      EXPECT_TRUE(v.entry_ids.empty());
      EXPECT_EQ(v.positions, 0u);
      EXPECT_EQ(v.deleted, 0u);
      EXPECT_EQ(v.vector_count, 0u);
    }
  }
}

// create_index reports false with no vectors, an empty vector, or one over 4096 elements, leaving
// dimension 0; otherwise it builds at the vectors' length.
TEST(IndexVector, CreateIndexBuildsTheFirstIndex) {
  struct Row {
    const char* name;
    int vectors;
    std::size_t dim;
    bool created;
  };
  const Row rows[] = {
      {"no vectors", 0, 4, false},
      {"three vectors", 3, 4, true},
      {"one long vector", 1, 4096, true},
      {"one over-long vector", 1, 4097, false},
      {"one empty vector", 1, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GraphRecord graph;
    for (int k = 0; k < r.vectors; ++k) graph.vectors.put_vector(id_of(k), vec(k, r.dim));
    EXPECT_EQ(graph.vectors.create_index(), r.created);
    if (r.created) expect_fresh_build(graph.vectors, r.dim);
    else EXPECT_EQ(view(graph.vectors).dimension, 0u);
  }
}

TEST(IndexVector, PutVectorReplacesAndTheIndexSeesItAtTheNextBuild) {
  GraphRecord graph;
  // A second put under the same id replaces the first, so one vector is stored and it holds
  // vec(2).
  graph.vectors.put_vector("a", vec(1));
  graph.vectors.put_vector("a", vec(2));
  EXPECT_EQ(stored(graph.vectors), 1u);
  {
    std::shared_lock store(graph.vectors.lock);
    EXPECT_EQ(graph.vectors.vectors.at("a"), vec(2));
  }
  ASSERT_TRUE(graph.vectors.create_index());
  graph.vectors.put_vector("b", vec(3));
  // The index built while only "a" existed does not see "b" until the rebuild below.
  EXPECT_EQ(view(graph.vectors).entry_ids, std::vector<std::string>{"a"});
  vector_plugin(graph).rebuild(graph);
  expect_fresh_build(graph.vectors, 4);
}

// Label, property and noop plugins take the same removal notice and rebuild without touching the
// vector store or its deleted list.
TEST(IndexVector, OtherBuiltinsIgnoreChangeNotices) {
  GraphRecord graph;
  fill(graph, 3);
  for (std::size_t k = 0; k < 3; ++k) {
    IndexPlugin& plugin = *graph.indexes.builtins()[k];
    EXPECT_EQ(plugin.apply_change(graph, {{id_of(0), id_of(1)}}), std::nullopt) << k;
    EXPECT_EQ(plugin.rebuild(graph), std::nullopt) << k;
  }
  EXPECT_EQ(stored(graph.vectors), 3u);
  EXPECT_EQ(view(graph.vectors).deleted, 0u);
}

}  // namespace
