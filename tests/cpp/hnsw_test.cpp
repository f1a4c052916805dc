/*
 * Checks HnswIndex against RefIndex, a plain reimplementation of the same insertion, layer search
 * and neighbour selection. Both are built from identical data and compared through Snapshots of
 * entry point, top level, ids, levels and every per-layer list. Further tests pin the selection
 * heuristic, result order and edge cases of search, list budgets, recall against brute force, the
 * reuse of epoch marks across a counter wrap, and the margins of the cosine estimates.
 * HnswIndexTestAccess, a friend of HnswIndex, sets its private epoch counters and marks and
 * exposes its estimate routines. Most checks repeat under every kernel set, and KernelGuard
 * restores the previous set on scope exit.
 */
#include "engine/ann/hnsw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hnsw_test_support.hpp"

namespace ov::ann {

// Test access to HnswIndex's epoch counters (a friend of the class).
struct HnswIndexTestAccess {
  // Sets the epochs the next insert starts from directly, so a test can place them just below the
  // wrap without first performing that many inserts.
  static void start_epochs(HnswIndex& ix, std::uint16_t mark, std::uint32_t select) {
    ix.mark_epoch_ = mark;
    ix.select_epoch_ = select;
  }
  // Leaves every node's marks as an earlier cycle of epochs could have: visited
  // by the search of epoch `mark` (with a bogus distance), accepted by and near
  // (at a bogus distance) the selection of epoch `select`.
  static void leave_old_marks(HnswIndex& ix, std::uint16_t mark, std::uint32_t select) {
    // For the two metrics the wrap test uses, squared L2 and cosine, no real distance is negative.
    // A stale mark that was trusted would therefore feed a wrong value into the build and change
    // the graph.
    std::fill(ix.marks_.begin(), ix.marks_.end(), mark);
    std::fill(ix.mark_dists_.begin(), ix.mark_dists_.end(), -1.0f);
    std::fill(ix.select_marks_.begin(), ix.select_marks_.end(),
              detail::SelectMark{select << 6, select << 6, -1.0f});
  }
  static std::uint16_t mark_epoch(const HnswIndex& ix) { return ix.mark_epoch_; }
  // The estimates of the distance from q to `node`, from the node's floats and
  // from its codes, with the margins they promise.
  struct Estimates {
    float from_floats, from_codes;
    double float_margin, code_margin;
  };
  // The query norm is computed once and shared by the float estimate and the query coding.
  // code_query must run before estimate_from_codes, which reads the coded query it fills. Each
  // estimate covers only the single node passed as a one-element array.
  static Estimates estimates(const HnswIndex& ix, const std::vector<float>& q, std::uint32_t node) {
    Estimates e{};
    const float q_norm = ix.query_norm(q.data());
    ix.estimate_distances(q.data(), q_norm, &node, 1, &e.from_floats);
    detail::CodedQuery coded;
    ix.code_query(q.data(), q_norm, coded);
    ix.estimate_from_codes(coded, &node, 1, &e.from_codes);
    e.float_margin = ix.estimate_margin_;
    e.code_margin = ix.code_margin(coded);
    return e;
  }
  static std::uint32_t select_epoch(const HnswIndex& ix) { return ix.select_epoch_; }
};

namespace {

using namespace hnsw_testing;

// ---------------------------------------------------------------- reference index

// The index as the document describes it, built from plain containers with
// linear scans, no batching, no reuse of memory. HnswIndex must build the same
// graph bit for bit.
class RefIndex {
 public:
  RefIndex(std::size_t dim, Metric metric) : dim_(dim), metric_(metric) {}

  // Follows the described insertion. The level comes from ref_level(id) alone, and the first node
  // becomes the entry point with no links. A greedy walk descends the layers above the new node's
  // level, and every shared layer gets a search with ef 200, a neighbour selection and back links.
  // Node numbers are insertion positions, and they must match HnswIndex's for the snapshots to
  // compare.
  bool insert(std::uint64_t id, const Vec& v) {
    if (v.size() != dim_) return false;
    const std::size_t level = ref_level(id);
    const std::uint64_t n = nodes_.size();
    nodes_.push_back(Node{v, id, std::vector<std::vector<std::uint64_t>>(level + 1)});
    if (!entry_) {
      entry_ = n;
      top_ = level;
      return true;
    }
    std::uint64_t ep = *entry_;
    // Layers above the new node's level only move the entry point, one greedy walk per layer, from
    // the top down to level + 1.
    for (std::size_t l = top_; l > level; --l) ep = greedy(v, ep, l);
    // Counting down with l-- > 0 from min(top, level) + 1 visits min(top, level) through 0
    // inclusive without wrapping the unsigned counter; with a minimum of 2 the layers are 2, 1, 0.
    for (std::size_t l = std::min(top_, level) + 1; l-- > 0;) {
      const std::vector<RefCand> w = layer_search(v, ep, l, 200);
      // These budgets must equal HnswIndex::kM0 and kM, or the snapshots could not match.
      const std::size_t budget = l == 0 ? 32 : 16;
      nodes_[n].lists[l] = select(w, budget);
      for (std::uint64_t e : nodes_[n].lists[l]) {
        auto& list = nodes_[e].lists[l];
        // The back link is appended first. A list pushed over its budget is then reselected from
        // distances to its owner e, so the new node itself may be dropped and links need not be
        // symmetric.
        list.push_back(n);
        if (list.size() > budget) {
          std::vector<RefCand> cands;
          for (std::uint64_t x : list) cands.push_back({x, nodes_[x].id, dist(nodes_[e].v, nodes_[x].v)});
          list = select(cands, budget);
        }
      }
      // The next layer starts from the nearest result under ref_less; w is never empty because it
      // begins with ep and is trimmed only above ef.
      ep = std::min_element(w.begin(), w.end(), ref_less)->node;
    }
    // Only a strictly higher level takes over the entry point; a new node at the current top level
    // leaves the old entry in place.
    if (level > top_) {
      entry_ = n;
      top_ = level;
    }
    return true;
  }

  // Best-first search. c holds candidates still to expand and w the best ef found, both ordered by
  // ref_less (distance, then id, then node). A neighbour joins both sets only if w has room or it
  // precedes w's worst, and w is then trimmed back to ef.
  std::vector<RefCand> layer_search(const Vec& q, std::uint64_t ep, std::size_t l, std::size_t ef) const {
    struct Less {
      bool operator()(const RefCand& a, const RefCand& b) const { return ref_less(a, b); }
    };
    std::set<std::uint64_t> visited{ep};
    const RefCand first{ep, nodes_[ep].id, dist(q, nodes_[ep].v)};
    std::set<RefCand, Less> c{first}, w{first};  // both ordered nearest first
    while (!c.empty()) {
      const RefCand cur = *c.begin();
      c.erase(c.begin());
      // The stop test compares distances only, with a strict <, so a candidate tied with w's worst
      // is still expanded.
      if (w.size() >= ef && std::prev(w.end())->dist < cur.dist) break;
      for (std::uint64_t e : nodes_[cur.node].lists[l]) {
        // Each node is measured at most once per search; ep is marked before the loop starts.
        if (!visited.insert(e).second) continue;
        const RefCand cand{e, nodes_[e].id, dist(q, nodes_[e].v)};
        if (w.size() < ef || ref_less(cand, *std::prev(w.end()))) {
          c.insert(cand);
          w.insert(cand);
          if (w.size() > ef) w.erase(std::prev(w.end()));
        }
      }
    }
    return std::vector<RefCand>(w.begin(), w.end());
  }

  // Greedy descent on one layer. Among the current node's neighbours it moves to the one with the
  // smallest distance, ties going to the smaller external id, but only if that beats the current
  // node; it stops when no neighbour improves. Equal distance with equal id never moves, so node
  // numbers are not consulted.
  std::uint64_t greedy(const Vec& q, std::uint64_t ep, std::size_t l) const {
    std::uint64_t best = ep;
    float best_d = dist(q, nodes_[ep].v);
    while (true) {
      std::uint64_t next = best;
      float next_d = best_d;
      for (std::uint64_t e : nodes_[best].lists[l]) {
        const float d = dist(q, nodes_[e].v);
        if (d < next_d || (d == next_d && nodes_[e].id < nodes_[next].id)) {
          next = e;
          next_d = d;
        }
      }
      if (next == best) return best;
      best = next;
      best_d = next_d;
    }
  }

  // Heuristic selection. Candidates are sorted by ref_less, and while the budget has room each one
  // is kept only if its distance to the base is strictly smaller than its distance to every node
  // already kept; the others go to discarded. Remaining room is then filled from discarded in
  // sorted order. Candidates reached after the budget is full land in neither list. Taking cands
  // by value lets the sort leave the caller's vector untouched.
  std::vector<std::uint64_t> select(std::vector<RefCand> cands, std::size_t budget) const {
    std::sort(cands.begin(), cands.end(), ref_less);
    std::vector<std::uint64_t> selected, discarded;
    for (const RefCand& e : cands) {
      if (selected.size() >= budget) break;
      bool ok = true;
      for (std::uint64_t s : selected) {
        // Written as a negation, so an equal distance or a NaN on either side rejects the
        // candidate.
        if (!(e.dist < dist(nodes_[e.node].v, nodes_[s].v))) ok = false;
      }
      (ok ? selected : discarded).push_back(e.node);
    }
    for (std::size_t i = 0; i < discarded.size() && selected.size() < budget; ++i) {
      selected.push_back(discarded[i]);
    }
    return selected;
  }

  float dist(const Vec& a, const Vec& b) const { return ref_distance(metric_, a, b); }

  struct Node {
    Vec v;
    std::uint64_t id;
    // lists[l] is the neighbour list on layer l, for l from 0 to the node's level; its size is
    // level + 1, which snapshot reads back as the level.
    std::vector<std::vector<std::uint64_t>> lists;
  };
  std::size_t dim_;
  Metric metric_;
  std::vector<Node> nodes_;
  // Empty until the first insert; top_ carries no meaning before then.
  std::optional<std::uint64_t> entry_;
  std::size_t top_ = 0;
};

// ---------------------------------------------------------------- graph snapshots

struct Snapshot {
  // Everything the construction decides: entry point, top level, and for each node its external
  // id, level and per-layer neighbour lists. Two equal Snapshots therefore mean the same graph.
  std::optional<std::uint64_t> entry;
  std::size_t top = 0;
  std::vector<std::uint64_t> ids;
  std::vector<std::size_t> levels;
  std::vector<std::vector<std::vector<std::uint64_t>>> lists;
  bool operator==(const Snapshot&) const = default;
};

// Reads nodes in index order; value() on external_id and level relies on every n below size()
// having both. Neighbour lists are widened from 32-bit to 64-bit entries so they compare with
// RefIndex's.
Snapshot snapshot(const HnswIndex& ix) {
  Snapshot s;
  s.entry = ix.entry_point();
  s.top = ix.top_level();
  for (std::uint64_t n = 0; n < ix.size(); ++n) {
    s.ids.push_back(ix.external_id(n).value());
    s.levels.push_back(ix.level(n).value());
    std::vector<std::vector<std::uint64_t>> per_layer;
    for (std::size_t l = 0; l <= s.levels.back(); ++l) {
      auto nb = ix.neighbours(n, l);
      per_layer.emplace_back(nb.begin(), nb.end());
    }
    s.lists.push_back(std::move(per_layer));
  }
  return s;
}

Snapshot snapshot(const RefIndex& ix) {
  Snapshot s;
  s.entry = ix.entry_;
  s.top = ix.top_;
  for (const auto& node : ix.nodes_) {
    s.ids.push_back(node.id);
    s.levels.push_back(node.lists.size() - 1);
    s.lists.push_back(node.lists);
  }
  return s;
}

// First difference between two snapshots, for a readable failure.
std::string first_difference(const Snapshot& a, const Snapshot& b) {
  // The checks follow Snapshot's member order. Levels are compared before lists, so both nodes
  // have the same number of layers when their lists are compared. Equal snapshots yield none.
  if (a.entry != b.entry) return "entry point";
  if (a.top != b.top) return "top level";
  if (a.ids.size() != b.ids.size()) return "node count";
  for (std::size_t n = 0; n < a.ids.size(); ++n) {
    if (a.ids[n] != b.ids[n]) return "id of node " + std::to_string(n);
    if (a.levels[n] != b.levels[n]) return "level of node " + std::to_string(n);
    for (std::size_t l = 0; l < a.lists[n].size(); ++l) {
      if (a.lists[n][l] != b.lists[n][l]) {
        return "list of node " + std::to_string(n) + " on layer " + std::to_string(l);
      }
    }
  }
  return "none";
}

// ---------------------------------------------------------------- data

std::vector<Vec> gaussian(std::size_t count, std::size_t dim, std::uint32_t seed) {
  // The same seed gives the same vectors within one build. std::normal_distribution's output is
  // not fixed across standard libraries, which does not matter here because the tests compare two
  // indexes built in the same run, not recorded values.
  std::mt19937 rng(seed);
  std::normal_distribution<float> nd(0.0f, 1.0f);
  std::vector<Vec> out(count, Vec(dim));
  for (auto& v : out) {
    for (auto& x : v) x = nd(rng);
  }
  return out;
}

// Small integer coordinates: many duplicate vectors and many equal distances.
std::vector<Vec> grid(std::size_t count, std::size_t dim, std::uint32_t seed) {
  // Coordinates in -2..2 give only 5^dim distinct points, for instance 125 in three dimensions, so
  // 2000 points repeat each one about sixteen times.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(-2, 2);
  std::vector<Vec> out(count, Vec(dim));
  for (auto& v : out) {
    for (auto& x : v) x = static_cast<float>(coord(rng));
  }
  return out;
}

// Clustered points: dense hubs, so that lists overflow and get rebuilt often.
std::vector<Vec> clustered(std::size_t count, std::size_t dim, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> nd(0.0f, 1.0f);
  // Eight centres scaled by 10 against noise of 0.1. Point i belongs to centre i % 8, so the
  // clusters interleave in insertion order and each grows by one every eight inserts.
  std::vector<Vec> centres = gaussian(8, dim, seed + 1);
  std::vector<Vec> out(count, Vec(dim));
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < dim; ++j) out[i][j] = 10.0f * centres[i % 8][j] + 0.1f * nd(rng);
  }
  return out;
}

// ---------------------------------------------------------------- insert

TEST(HnswIndex, FirstInsertBecomesEntryPointWithoutLinks) {
  // At each level the lone node is the entry point at its own level, has an empty list on every
  // one of its layers, and keeps the vector inserted.
  for (std::size_t level : {0u, 1u, 3u}) {
    const std::uint64_t id = id_with_level(level);
    HnswIndex ix(3, Metric::Cosine);
    EXPECT_FALSE(ix.entry_point().has_value());
    EXPECT_EQ(ix.size(), 0u);
    ASSERT_TRUE(ix.insert(id, Vec{1, 2, 3}));
    EXPECT_EQ(ix.size(), 1u);
    EXPECT_EQ(ix.entry_point(), std::optional<std::uint64_t>(0));
    EXPECT_EQ(ix.top_level(), level);
    EXPECT_EQ(ix.level(0), level);
    for (std::size_t l = 0; l <= level; ++l) EXPECT_TRUE(ix.neighbours(0, l).empty()) << l;
    const auto v = ix.vector(0);
    EXPECT_EQ(Vec(v.begin(), v.end()), (Vec{1, 2, 3}));
  }
}

TEST(HnswIndex, SecondInsertLinksBothWaysAndHigherLevelTakesOver) {
  // Node 1, at level 2, takes over the entry point. Layers 1 and 2 hold only node 1, so its lists
  // there stay empty, while layer 0 links both ways.
  const std::uint64_t low = id_with_level(0), high = id_with_level(2);
  HnswIndex ix(2, Metric::SquaredL2);
  ASSERT_TRUE(ix.insert(low, Vec{0, 0}));
  ASSERT_TRUE(ix.insert(high, Vec{1, 0}));
  EXPECT_EQ(ix.entry_point(), std::optional<std::uint64_t>(1));
  EXPECT_EQ(ix.top_level(), 2u);
  EXPECT_EQ(std::vector<std::uint32_t>(ix.neighbours(0, 0).begin(), ix.neighbours(0, 0).end()),
            std::vector<std::uint32_t>{1});
  EXPECT_EQ(std::vector<std::uint32_t>(ix.neighbours(1, 0).begin(), ix.neighbours(1, 0).end()),
            std::vector<std::uint32_t>{0});
  EXPECT_TRUE(ix.neighbours(1, 1).empty());
  EXPECT_TRUE(ix.neighbours(1, 2).empty());
  EXPECT_TRUE(ix.neighbours(0, 1).empty());  // above node 0's level
}

TEST(HnswIndex, WrongLengthIsRefusedAndChangesNothing) {
  const std::size_t dim = 5;
  // Prefills of 0, 1 and 60 cover an empty index, a lone entry point and a built graph. The
  // refused id would have level 3, so an insert that wrongly went ahead would raise the top level
  // and show in the snapshot.
  for (std::size_t prefill : {0u, 1u, 60u}) {
    HnswIndex ix(dim, Metric::Cosine);
    const auto data = gaussian(prefill, dim, 3);
    for (std::size_t i = 0; i < prefill; ++i) ASSERT_TRUE(ix.insert(i, data[i]));
    const Snapshot before = snapshot(ix);
    for (std::size_t len : {std::size_t{0}, dim - 1, dim + 1, 2 * dim}) {
      EXPECT_FALSE(ix.insert(id_with_level(3), Vec(len, 1.0f))) << "prefill " << prefill << " length " << len;
      EXPECT_EQ(ix.size(), prefill);
      EXPECT_TRUE(snapshot(ix) == before) << first_difference(snapshot(ix), before);
    }
    // And the index still takes a correct vector afterwards.
    EXPECT_TRUE(ix.insert(999, Vec(dim, 1.0f)));
    EXPECT_EQ(ix.size(), prefill + 1);
  }
}

// Ids are not unique keys: inserting each id twice gives two nodes. Because the level depends on
// the id alone, the second copy gets the same level as the first.
TEST(HnswIndex, ReinsertedIdGivesSecondNodeWithSameLevel) {
  const std::uint64_t ids[] = {0, 7, id_with_level(1), id_with_level(2), id_with_level(3), ~std::uint64_t{0}};
  HnswIndex ix(4, Metric::SquaredL2);
  const auto data = gaussian(2 * std::size(ids), 4, 11);
  std::size_t at = 0;
  for (std::uint64_t id : ids) ASSERT_TRUE(ix.insert(id, data[at++]));
  for (std::uint64_t id : ids) ASSERT_TRUE(ix.insert(id, data[at++]));
  ASSERT_EQ(ix.size(), 2 * std::size(ids));
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    const std::size_t second = i + std::size(ids);
    EXPECT_EQ(ix.external_id(i), ix.external_id(second));
    EXPECT_EQ(ix.level(i), ix.level(second)) << ids[i];
    EXPECT_EQ(ix.level(i), ref_level(ids[i])) << ids[i];
  }
}

TEST(HnswIndex, ListsNeverExceedTheirBudgets) {
  struct Case {
    const char* name;
    std::vector<Vec> data;
    Metric metric;
  };
  // Clustered data, a small integer grid and 600 copies of one vector stress overflow and ties;
  // ids repeat modulo 1500.
  const Case cases[] = {
      {"clustered l2", clustered(3000, 8, 5), Metric::SquaredL2},
      {"clustered cosine", clustered(3000, 8, 6), Metric::Cosine},
      {"integer grid, duplicates", grid(2000, 3, 7), Metric::SquaredL2},
      {"one repeated vector", std::vector<Vec>(600, Vec{1, 2}), Metric::NegativeDot},
  };
  // Lengths of every list after every insert: none above its budget.
  auto within_budgets = [](const HnswIndex& ix) {
    for (std::uint64_t n = 0; n < ix.size(); ++n) {
      for (std::size_t l = 0; l <= *ix.level(n); ++l) {
        if (ix.neighbours(n, l).size() > (l == 0 ? HnswIndex::kM0 : HnswIndex::kM)) return false;
      }
    }
    return true;
  };
  for (const Case& c : cases) {
    HnswIndex ix(c.data[0].size(), c.metric);
    for (std::size_t i = 0; i < c.data.size(); ++i) {
      // Budgets are checked after every insert, not only at the end, since a later reselection
      // could hide an earlier overflow.
      ASSERT_TRUE(ix.insert(i % 1500, c.data[i])) << c.name;
      ASSERT_TRUE(within_budgets(ix)) << c.name << " after insert " << i;
    }
    std::size_t full0 = 0, full_upper = 0;
    for (std::uint64_t n = 0; n < ix.size(); ++n) {
      for (std::size_t l = 0; l <= *ix.level(n); ++l) {
        const auto nb = ix.neighbours(n, l);
        const std::size_t budget = l == 0 ? HnswIndex::kM0 : HnswIndex::kM;
        // Counting full lists shows that the budgets were actually reached on both kinds of layer.
        full0 += l == 0 && nb.size() == budget;
        full_upper += l > 0 && nb.size() == budget;
        std::set<std::uint32_t> seen;
        for (std::uint32_t e : nb) {
          // Every link names an existing node, never the node itself, appears once, and points to
          // a node that has layer l.
          EXPECT_LT(e, ix.size()) << c.name;
          EXPECT_NE(e, n) << c.name << ": self link";
          EXPECT_TRUE(seen.insert(e).second) << c.name << ": duplicate link";
          EXPECT_GE(*ix.level(e), l) << c.name << ": link to a node without layer " << l;
        }
      }
    }
    // The budgets were reached, so overflowing lists were rebuilt.
    EXPECT_GT(full0, 0u) << c.name;
    EXPECT_GT(full_upper, 0u) << c.name;
  }
}

TEST(HnswIndex, MatchesStraightforwardConstruction) {
  struct Case {
    const char* name;
    Metric metric;
    std::vector<Vec> data;
    std::uint64_t id_mod;  // ids repeat modulo this
  };
  // Every 37th vector gets one NaN element and every 29th is all zeros, bringing NaN distances and
  // cosine's zero-vector case into the comparison.
  std::vector<Vec> with_nan = gaussian(300, 5, 21);
  for (std::size_t i = 0; i < with_nan.size(); i += 37) with_nan[i][i % 5] = kNaN;
  std::vector<Vec> with_zero = gaussian(300, 6, 22);
  for (std::size_t i = 0; i < with_zero.size(); i += 29) with_zero[i] = Vec(6, 0.0f);
  // Ids come from a multiplicative hash modulo id_mod. With 97 or 50, ids repeat, so ties fall to
  // node numbers; with 2^30, the odd multiplier keeps every id distinct.
  const Case cases[] = {
      {"l2 gaussian dim 13", Metric::SquaredL2, gaussian(400, 13, 1), 1u << 30},
      {"cosine gaussian dim 13", Metric::Cosine, gaussian(400, 13, 2), 1u << 30},
      {"negative dot gaussian dim 9", Metric::NegativeDot, gaussian(400, 9, 3), 1u << 30},
      {"l2 integer grid dim 3, repeated ids", Metric::SquaredL2, grid(500, 3, 4), 97},
      {"cosine integer grid dim 4", Metric::Cosine, grid(450, 4, 5), 1u << 30},
      {"negative dot integer grid dim 2", Metric::NegativeDot, grid(400, 2, 6), 50},
      {"cosine clustered dim 16", Metric::Cosine, clustered(450, 16, 7), 1u << 30},
      {"l2 with NaN elements", Metric::SquaredL2, with_nan, 1u << 30},
      {"cosine with zero vectors", Metric::Cosine, with_zero, 1u << 30},
      {"l2 dim 1", Metric::SquaredL2, grid(300, 1, 8), 1u << 30},
      {"cosine clustered dim 7", Metric::Cosine, clustered(400, 7, 9), 1u << 30},
      {"negative dot clustered dim 20", Metric::NegativeDot, clustered(400, 20, 10), 1u << 30},
      {"cosine gaussian dim 128", Metric::Cosine, gaussian(300, 128, 11), 1u << 30},
  };
  for (const Case& c : cases) {
    // The reference is built once per case; HnswIndex is rebuilt under each kernel set and must
    // match it exactly.
    RefIndex ref(c.data[0].size(), c.metric);
    for (std::size_t i = 0; i < c.data.size(); ++i) {
      ASSERT_TRUE(ref.insert((i * 2654435761u) % c.id_mod, c.data[i])) << c.name;
    }
    const Snapshot want = snapshot(ref);
    for (HnswKernels ks : kKernelSets) {
      KernelGuard guard(ks);
      HnswIndex ix(c.data[0].size(), c.metric);
      for (std::size_t i = 0; i < c.data.size(); ++i) {
        ASSERT_TRUE(ix.insert((i * 2654435761u) % c.id_mod, c.data[i])) << c.name;
      }
      const Snapshot got = snapshot(ix);
      EXPECT_TRUE(got == want) << c.name << " (" << kernel_name(ks) << "): first difference: "
                               << first_difference(got, want);
    }
  }
}

TEST(HnswIndex, EqualInsertsBuildEqualGraphs) {
  const auto data = clustered(1500, 12, 9);
  auto build = [&](HnswIndex& ix) {
    for (std::size_t i = 0; i < data.size(); ++i) ix.insert(i % 1000, data[i]);
  };
  HnswIndex a(12, Metric::Cosine), b(12, Metric::Cosine), c(12, Metric::Cosine);
  build(a);
  build(b);
  // c is built on a new thread, so nothing left in this thread's working memory by building a and
  // b can influence it.
  std::thread other([&] { build(c); });  // fresh thread-local working memory
  other.join();
  const Snapshot sa = snapshot(a);
  EXPECT_TRUE(sa == snapshot(b)) << first_difference(sa, snapshot(b));
  EXPECT_TRUE(sa == snapshot(c)) << first_difference(sa, snapshot(c));
  // A different insertion order gives a different graph (the comparison above
  // is not vacuous).
  HnswIndex d(12, Metric::Cosine);
  for (std::size_t i = data.size(); i-- > 0;) d.insert(i % 1000, data[i]);
  EXPECT_FALSE(sa == snapshot(d));
}

// ---------------------------------------------------------------- selection

TEST(HnswSelect, HeuristicWithDiscardedFillUp) {
  // Squared L2 in the plane, base at the origin.
  HnswIndex ix(2, Metric::SquaredL2);
  const Vec pts[] = {
      {1, 0},    // 0: distance 1
      {1.5f, 0}, // 1: distance 2.25, but 0.25 from node 0: discarded
      {0, 2},    // 2: distance 4, 5 from node 0: kept
      {0.5f, 1}, // 3: distance 1.25, exactly 1.25 from node 0 too: discarded (strict)
      {-3, 0},   // 4: distance 9, 16 from 0, 13 from 2: kept
  };
  for (std::uint64_t i = 0; i < std::size(pts); ++i) ASSERT_TRUE(ix.insert(100 + i, pts[i]));
  const Vec base = {0, 0};
  std::vector<Candidate> cands;
  for (std::uint64_t i : {4u, 1u, 3u, 0u, 2u}) {  // any order: selection sorts first
    cands.push_back({i, 100 + i, hnsw_distance(Metric::SquaredL2, base, pts[i])});
  }
  struct Case {
    std::size_t budget;
    std::vector<std::uint64_t> want;
  };
  // Budget 0 yields nothing. Budget 9, above the five candidates, yields all five: three kept by
  // the heuristic, then nodes 3 and 1 from the discarded, in that order because 1.25 sorts before
  // 2.25.
  const Case cases[] = {
      {0, {}},
      {1, {0}},
      {2, {0, 2}},
      {3, {0, 2, 4}},
      {4, {0, 2, 4, 3}},      // fill-up from the discarded, nearest first
      {5, {0, 2, 4, 3, 1}},
      {9, {0, 2, 4, 3, 1}},
  };
  for (const Case& c : cases) {
    // out starts non-empty, so the cases show that select_neighbors replaces its contents.
    std::vector<std::uint64_t> out = {77};
    ASSERT_TRUE(ix.select_neighbors(cands, c.budget, out));
    EXPECT_EQ(out, c.want) << "budget " << c.budget;
  }
  // A candidate naming no node of the index, or a node with another external
  // id, is refused.
  std::vector<std::uint64_t> out;
  // Node 5 does not exist, since only nodes 0 to 4 were inserted; in the second set, node 1's
  // external id is 101, not 100.
  const Candidate no_node[] = {{0, 100, 1.0f}, {5, 105, 2.0f}};
  EXPECT_FALSE(ix.select_neighbors(no_node, 3, out));
  // A refused call leaves out empty.
  EXPECT_TRUE(out.empty());
  const Candidate other_id[] = {{0, 100, 1.0f}, {1, 100, 2.0f}};
  EXPECT_FALSE(ix.select_neighbors(other_id, 3, out));
  EXPECT_TRUE(out.empty());
}

TEST(HnswSelect, NaNDistanceRejectsAndSortsLast) {
  HnswIndex ix(1, Metric::SquaredL2);
  for (float x : {1.0f, 2.0f, 10.0f}) ASSERT_TRUE(ix.insert(0, Vec{x}));
  // Node 1 carries a NaN distance: sorted after node 2, then rejected against node 0.
  const Candidate cands[] = {{0, 0, 1.0f}, {1, 0, kNaN}, {2, 0, 100.0f}};
  std::vector<std::uint64_t> out;
  ASSERT_TRUE(ix.select_neighbors(cands, 2, out));
  // Node 2: 100 < dist(10, 1) = 81 fails, so discarded; node 1 (NaN) discarded.
  EXPECT_EQ(out, (std::vector<std::uint64_t>{0, 2}));
  // Budget 3 fills up from both discarded nodes in sorted order, with the NaN last.
  ASSERT_TRUE(ix.select_neighbors(cands, 3, out));
  EXPECT_EQ(out, (std::vector<std::uint64_t>{0, 2, 1}));
}

TEST(HnswSelect, MatchesStraightforwardWalk) {
  // Many candidates and budgets: the selection must equal the plain walk (the
  // reference index's), whatever batching it uses internally.
  struct Case {
    const char* name;
    Metric metric;
    std::vector<Vec> data;
  };
  const Case cases[] = {
      {"cosine gaussian", Metric::Cosine, gaussian(260, 24, 41)},
      {"cosine clustered", Metric::Cosine, clustered(260, 24, 42)},
      {"l2 grid", Metric::SquaredL2, grid(260, 3, 43)},
      {"negative dot gaussian", Metric::NegativeDot, gaussian(260, 9, 44)},
  };
  // Budgets and candidate counts sit around 16, 32 and 64 and above the number of candidates, so
  // boundaries at those sizes are crossed both within and beyond the candidate count.
  const std::size_t budgets[] = {0, 1, 2, 7, 16, 17, 32, 33, 64, 300};
  const std::size_t sizes[] = {1, 2, 15, 16, 17, 33, 40, 200, 259};
  for (const Case& c : cases) {
    RefIndex ref(c.data[0].size(), c.metric);
    HnswIndex ix(c.data[0].size(), c.metric);
    for (std::size_t i = 0; i < c.data.size(); ++i) {
      ASSERT_TRUE(ref.insert(i, c.data[i]));
      ASSERT_TRUE(ix.insert(i, c.data[i]));
    }
    // Distances are measured from the last vector, which is itself indexed. Both indexes hold the
    // same vectors, so RefIndex::select measures node-to-node distances on identical data.
    const Vec& base = c.data.back();
    for (std::size_t size : sizes) {
      // Candidates: the first `size` nodes, distances from the base.
      std::vector<Candidate> cands;
      std::vector<RefCand> ref_cands;
      for (std::uint64_t n = 0; n < size; ++n) {
        const float d = ref_distance(c.metric, base, c.data[n]);
        cands.push_back({n, n, d});
        ref_cands.push_back({n, n, d});
      }
      for (std::size_t budget : budgets) {
        const auto want = ref.select(ref_cands, budget);
        for (HnswKernels ks : kKernelSets) {
          KernelGuard guard(ks);
          std::vector<std::uint64_t> got;
          ASSERT_TRUE(ix.select_neighbors(cands, budget, got));
          EXPECT_EQ(got, want) << c.name << " " << kernel_name(ks) << " size " << size << " budget " << budget;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- search

TEST(HnswSearch, EqualDistancesOrderByIdThenNode) {
  // Eight points at squared distance 1 from the origin, ids shuffled and repeated.
  HnswIndex ix(4, Metric::SquaredL2);
  const Vec pts[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                     {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1}};
  // The expected order breaks ties first by id, then by node: the two id-10 nodes come out as 1
  // before 3. The far point lies at 4 · 3² = 36.
  const std::uint64_t ids[] = {30, 10, 20, 10, 5, 30, 20, 1};
  for (std::size_t i = 0; i < 8; ++i) ASSERT_TRUE(ix.insert(ids[i], pts[i]));
  ASSERT_TRUE(ix.insert(0, Vec{3, 3, 3, 3}));  // farther away
  const auto got = ix.search(Vec{0, 0, 0, 0}, 9, 16);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> want = {
      {1, 7}, {5, 4}, {10, 1}, {10, 3}, {20, 2}, {20, 6}, {30, 0}, {30, 5}, {0, 8}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].id, want[i].first) << i;
    EXPECT_EQ(got[i].node, want[i].second) << i;
    EXPECT_EQ(got[i].distance, i < 8 ? 1.0f : 36.0f) << i;
  }
}

TEST(HnswSearch, DistancesAreBitExactForEveryMetricAndLength) {
  // The search computes several distances at once; each must equal the plain
  // computation, for lengths around every block size and for every kernel set.
  const std::size_t dims[] = {1, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 33};
  const Metric metrics[] = {Metric::SquaredL2, Metric::Cosine, Metric::NegativeDot};
  for (HnswKernels ks : kKernelSets) {
    KernelGuard guard(ks);
    for (std::size_t dim : dims) {
      for (Metric m : metrics) {
        HnswIndex ix(dim, m);
        const auto data = gaussian(150, dim, static_cast<std::uint32_t>(dim));
        for (std::size_t i = 0; i < data.size(); ++i) ASSERT_TRUE(ix.insert(i, data[i]));
        const auto queries = gaussian(5, dim, 1000 + static_cast<std::uint32_t>(dim));
        for (const Vec& q : queries) {
          // k and ef equal the node count, so the results cover the whole index. Each distance
          // must equal ref_distance bit for bit, and the list must rise strictly under
          // candidate_less.
          const auto got = ix.search(q, 150, 150);
          ASSERT_FALSE(got.empty());
          for (std::size_t i = 0; i < got.size(); ++i) {
            const auto v = ix.vector(got[i].node);
            EXPECT_EQ(bits(got[i].distance), bits(ref_distance(m, q, Vec(v.begin(), v.end()))))
                << kernel_name(ks) << " dim " << dim << " metric " << int(m);
            // Nodes were inserted with id i, so id equals node.
            EXPECT_EQ(got[i].id, got[i].node);
            if (i > 0) {
              EXPECT_TRUE(candidate_less(got[i - 1], got[i]));
            }
          }
        }
      }
    }
  }
}

TEST(HnswSearch, SmallIndexReturnsEverythingInOrder) {
  const auto data = grid(60, 3, 12);
  HnswIndex ix(3, Metric::SquaredL2);
  // Ids i % 7 repeat eight or nine times each, so many equal distances are ordered by id and node.
  // With ef 100 above the 60 nodes, the search must reproduce the full sorted brute-force list.
  for (std::size_t i = 0; i < data.size(); ++i) ASSERT_TRUE(ix.insert(i % 7, data[i]));
  const Vec q = {0.5f, -1, 0};
  std::vector<Candidate> brute;
  for (std::size_t i = 0; i < data.size(); ++i) brute.push_back({i, i % 7, ref_l2(q, data[i])});
  std::sort(brute.begin(), brute.end(), candidate_less);
  const auto got = ix.search(q, 100, 100);
  ASSERT_EQ(got.size(), brute.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].node, brute[i].node) << i;
    EXPECT_EQ(got[i].id, brute[i].id) << i;
  }
  const auto top5 = ix.search(q, 5, 1);  // ef below k is raised to k
  ASSERT_EQ(top5.size(), 5u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(candidate_less(top5[i - 1], top5[i])) << i;
}

TEST(HnswSearch, DegenerateRequestsGiveNothing) {
  HnswIndex empty(3, Metric::Cosine);
  EXPECT_TRUE(empty.search(Vec{1, 2, 3}, 5, 10).empty());
  HnswIndex ix(3, Metric::Cosine);
  ASSERT_TRUE(ix.insert(1, Vec{1, 2, 3}));
  struct Case {
    Vec q;
    std::size_t k, ef;
  };
  // A k of 0, a query shorter or longer than dim, and an empty query all give empty results.
  const Case cases[] = {{{1, 2, 3}, 0, 10}, {{1, 2}, 5, 10}, {{1, 2, 3, 4}, 5, 10}, {{}, 1, 1}};
  for (const Case& c : cases) EXPECT_TRUE(ix.search(c.q, c.k, c.ef).empty()) << c.q.size() << " " << c.k;
  const auto huge = ix.search(Vec{1, 2, 3}, ~std::size_t{0}, ~std::size_t{0});  // no table of that size
  ASSERT_EQ(huge.size(), 1u);
  // Even ef 0 finds the lone node, at the cosine distance of a vector to itself.
  const auto one = ix.search(Vec{1, 2, 3}, 5, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].id, 1u);
  EXPECT_EQ(one[0].distance, hnsw_distance(Metric::Cosine, Vec{1, 2, 3}, Vec{1, 2, 3}));
}

TEST(HnswSearch, ZeroDimensionalVectors) {
  // Every vector is empty: all distances are equal, so the order is by id, then node.
  struct Case {
    Metric metric;
    float distance;
  };
  const Case cases[] = {{Metric::SquaredL2, 0.0f}, {Metric::Cosine, 1.0f}, {Metric::NegativeDot, -0.0f}};
  for (const Case& c : cases) {
    HnswIndex ix(0, c.metric);
    // Ids run from 100 down to 51, so the three smallest, 51, 52 and 53, belong to the last three
    // nodes inserted. Their distances are 0 for squared L2, 1 for cosine (zero vectors) and -0.0
    // for negative dot.
    for (std::uint64_t i = 0; i < 50; ++i) ASSERT_TRUE(ix.insert(100 - i, Vec{}));
    // A one-element vector is refused by a zero-dimensional index.
    EXPECT_FALSE(ix.insert(7, Vec{1.0f}));
    const auto got = ix.search(Vec{}, 3, 60);
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(got[i].id, 51 + i) << int(c.metric);
      EXPECT_EQ(bits(got[i].distance), bits(c.distance)) << int(c.metric);
    }
  }
}

TEST(HnswSearch, RecallAgainstBruteForce) {
  struct Case {
    Metric metric;
    double min_recall;
  };
  const Case cases[] = {{Metric::Cosine, 0.95}, {Metric::SquaredL2, 0.95}, {Metric::NegativeDot, 0.95}};
  // 2000 Gaussian points in 32 dimensions, 100 queries, k 10 and ef 64. Recall is the share of the
  // brute-force top 10 found among the 10 returned, over all queries, and must reach 0.95 for each
  // metric.
  const std::size_t n = 2000, dim = 32, k = 10, ef = 64;
  const auto data = gaussian(n, dim, 31);
  const auto queries = gaussian(100, dim, 32);
  for (const Case& c : cases) {
    HnswIndex ix(dim, c.metric);
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(ix.insert(i, data[i]));
    std::size_t hits = 0;
    for (const Vec& q : queries) {
      std::vector<Candidate> brute;
      for (std::size_t i = 0; i < n; ++i) brute.push_back({i, i, ref_distance(c.metric, q, data[i])});
      std::partial_sort(brute.begin(), brute.begin() + k, brute.end(), candidate_less);
      const auto got = ix.search(q, k, ef);
      ASSERT_EQ(got.size(), k);
      for (std::size_t i = 0; i < k; ++i) {
        // A returned node counts once if it appears anywhere in the brute-force top k; order is
        // ignored.
        for (std::size_t j = 0; j < k; ++j) hits += got[i].node == brute[j].node;
      }
    }
    const double recall = static_cast<double>(hits) / static_cast<double>(k * queries.size());
    EXPECT_GE(recall, c.min_recall) << "metric " << int(c.metric);
    // RecordProperty stores the measured recall in gtest's output report.
    RecordProperty("recall_metric_" + std::to_string(int(c.metric)), std::to_string(recall));
  }
}

// ---------------------------------------------------------------- epoch wrap

// The insert's visit marks (15-bit epochs) and selection marks (26-bit epochs)
// take a new epoch instead of clearing, and reset every mark when the epoch
// wraps. Midway through building one index, its epochs are moved to the last
// before the wrap and every node is left marked with the first epoch after it
// (as an earlier cycle of epochs could have left it); the next insert wraps both
// counters, and the index must build the same graph as one built plainly.
TEST(HnswInsert, EpochWrapBuildsTheSameGraph) {
  constexpr std::size_t kDim = 32, kNodes = 300, kBeforeWrap = 100;
  // 0x7FFF is the largest 15-bit epoch and 2^26 - 1 the largest 26-bit one, so the first insert
  // after the switch wraps both counters.
  constexpr std::uint16_t kLastMark = 0x7FFF;
  constexpr std::uint32_t kLastSelect = (std::uint32_t{1} << 26) - 1;
  std::mt19937 rng(7);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<Vec> data(kNodes, Vec(kDim));
  for (Vec& v : data) {
    for (float& x : v) x = gauss(rng);
  }
  for (Metric m : {Metric::SquaredL2, Metric::Cosine}) {
    HnswIndex plain(kDim, m), wrapped(kDim, m);
    for (std::size_t i = 0; i < kNodes; ++i) {
      // The switch happens before insert 100, after the wrapped index has already built part of
      // its graph with real marks.
      if (i == kBeforeWrap) {
        HnswIndexTestAccess::start_epochs(wrapped, kLastMark, kLastSelect);
        HnswIndexTestAccess::leave_old_marks(wrapped, 1, 1);
      }
      ASSERT_TRUE(plain.insert(i, data[i]));
      ASSERT_TRUE(wrapped.insert(i, data[i]));
    }
    // Both counters wrapped (every insert after the first takes at least one
    // epoch of each) and went on from 1.
    EXPECT_LT(HnswIndexTestAccess::mark_epoch(wrapped), kLastMark);
    // 200 inserts follow the wrap, each taking at least one epoch of each kind, so both counters
    // must end below their last value and at or above 200.
    EXPECT_GE(HnswIndexTestAccess::mark_epoch(wrapped), kNodes - kBeforeWrap);
    EXPECT_LT(HnswIndexTestAccess::select_epoch(wrapped), kLastSelect);
    EXPECT_GE(HnswIndexTestAccess::select_epoch(wrapped), kNodes - kBeforeWrap);
    ASSERT_EQ(wrapped.size(), plain.size());
    ASSERT_EQ(wrapped.entry_point(), plain.entry_point());
    for (std::uint64_t n = 0; n < kNodes; ++n) {
      const std::size_t top = *plain.level(n);
      ASSERT_EQ(wrapped.level(n), top);
      for (std::size_t l = 0; l <= top; ++l) {
        const auto a = plain.neighbours(n, l), b = wrapped.neighbours(n, l);
        EXPECT_EQ(std::vector<std::uint32_t>(b.begin(), b.end()), std::vector<std::uint32_t>(a.begin(), a.end()))
            << "metric " << int(m) << " node " << n << " layer " << l;
      }
    }
  }
}

// Cosine indexes settle most comparisons from estimates (fast dot products of the
// floats, and of 8-bit codes), which must lie within the margins they promise of
// the exact distances, or the graph would change. Families of vectors that strain
// the bound: many small elements around a few large ones (the codes' residual),
// sums that cancel, near-duplicates and opposites (distances near 0 and 2), wide
// exponent ranges, and norms near the edges where estimates must give way.
TEST(HnswEstimate, EstimatesStayWithinTheirMargins) {
  std::mt19937 rng(11);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  using Family = Vec (*)(std::mt19937&, std::size_t, const Vec&);
  // The distribution is static because the families are captureless lambdas converted to plain
  // Family function pointers, which cannot capture a local.
  static std::normal_distribution<float> g(0.0f, 1.0f);
  const std::pair<const char*, Family> families[] = {
      {"gaussian", [](std::mt19937& r, std::size_t n, const Vec&) {
         Vec v(n);
         for (float& x : v) x = g(r);
         return v;
       }},
      {"few large among many small", [](std::mt19937& r, std::size_t n, const Vec&) {
         Vec v(n);
         for (float& x : v) x = 0.01f * g(r);
         for (std::size_t i = 0; i < n; i += 29) v[i] = 3.0f * g(r);
         return v;
       }},
      {"near duplicate of the query", [](std::mt19937& r, std::size_t, const Vec& q) {
         Vec v = q;
         for (float& x : v) x *= 1.0f + 1e-4f * g(r);
         return v;
       }},
      {"opposite of the query", [](std::mt19937& r, std::size_t, const Vec& q) {
         Vec v = q;
         for (float& x : v) x = -x * (1.0f + 1e-3f * g(r));
         return v;
       }},
      {"cancelling products", [](std::mt19937& r, std::size_t, const Vec& q) {
         // Orthogonal to the query up to rounding: large terms of both signs.
         Vec v(q.size());
         // For each pair of elements, the products q[i]·q[i+1]·1000 and -q[i+1]·q[i]·1000 cancel
         // up to rounding. With an odd dimension the last element stays 0, and the noise on v[0]
         // keeps the vector from being exactly orthogonal.
         for (std::size_t i = 0; i + 1 < q.size(); i += 2) {
           v[i] = q[i + 1] * 1000.0f;
           v[i + 1] = -q[i] * 1000.0f;
         }
         v[0] += 1e-3f * g(r);
         return v;
       }},
      {"wide exponents", [](std::mt19937& r, std::size_t n, const Vec&) {
         std::uniform_int_distribution<int> e(-30, 30);
         Vec v(n);
         for (float& x : v) x = std::ldexp(g(r), e(r));
         return v;
       }},
      {"tiny norm", [](std::mt19937& r, std::size_t n, const Vec&) {
         Vec v(n);
         for (float& x : v) x = 1e-13f * g(r);
         return v;
       }},
      {"huge norm", [](std::mt19937& r, std::size_t n, const Vec&) {
         Vec v(n);
         for (float& x : v) x = 1e12f * g(r);
         return v;
       }},
  };
  for (HnswKernels ks : kKernelSets) {
    KernelGuard guard(ks);
    for (std::size_t dim : {1u, 7u, 37u, 128u, 300u}) {
      for (const auto& [name, make] : families) {
        HnswIndex ix(dim, Metric::Cosine);
        std::vector<Vec> queries, nodes;
        for (int k = 0; k < 20; ++k) {
          Vec q(dim);
          // Queries span scales 2^-5 to 2^5, since integer division by 4 turns -20..20 into -5..5.
          for (float& x : q) x = std::ldexp(gauss(rng), exponent(rng) / 4);
          queries.push_back(q);
          nodes.push_back(make(rng, dim, q));
          ASSERT_TRUE(ix.insert(static_cast<std::uint64_t>(k), nodes.back()));
        }
        std::size_t estimated = 0;
        for (std::uint32_t node = 0; node < nodes.size(); ++node) {
          // Each node is checked against its own query and the next node's, wrapping at the end,
          // so each node gives up to four estimates.
          for (const Vec& q : {queries[node], queries[(node + 1) % queries.size()]}) {
            const double exact = hnsw_distance(Metric::Cosine, q, nodes[node]);
            const auto e = HnswIndexTestAccess::estimates(ix, q, node);
            const std::string where = std::string(kernel_name(ks)) + " dim " + std::to_string(dim) + " " +
                                      name + " node " + std::to_string(node);
            // A NaN estimate is one the index withheld; only the estimates actually given are held
            // to their margins.
            if (!std::isnan(e.from_floats)) {
              ++estimated;
              EXPECT_LE(std::fabs(e.from_floats - exact), e.float_margin) << where << " (floats)";
            }
            if (!std::isnan(e.from_codes)) {
              ++estimated;
              EXPECT_LE(std::fabs(e.from_codes - exact), e.code_margin) << where << " (codes)";
            }
          }
        }
        // The margins are no blanket: Gaussian vectors get estimates, and tight ones.
        if (std::string(name) == "gaussian") {
          // For Gaussian data no estimate may be withheld: 20 nodes times two queries times two
          // estimates gives 80.
          EXPECT_EQ(estimated, 4 * nodes.size()) << kernel_name(ks) << " dim " << dim;
          // The code margin for the first node must also be below 0.1, so the bound is not met
          // merely by being loose.
          EXPECT_LT(HnswIndexTestAccess::estimates(ix, queries[0], 0).code_margin, 0.1);
        }
      }
    }
  }
}

TEST(HnswEstimate, CodeEstimatesAreExactIntegerSumsUnderEveryKernelSet) {
  // The code estimates add integers, so every kernel set must give the same bits,
  // whatever the dimension's remainder against the vector widths; and the widest
  // codes at the largest coded dimension must not overflow their sums: a vector
  // against itself is at distance 0, against its opposite at 2.
  std::mt19937 rng(7);
  std::normal_distribution<float> gauss;
  for (std::size_t dim : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 128u, 300u, 1024u}) {
    HnswIndex ix(dim, Metric::Cosine);
    // Nodes 0 and 1 are constant vectors of opposite sign, so the codes of node 0 against itself
    // and against node 1 must give exactly 0 and 2 at every dimension up to 1024.
    std::vector<Vec> nodes = {Vec(dim, 1.0f), Vec(dim, -1.0f)};
    for (int k = 0; k < 6; ++k) {
      Vec v(dim);
      for (float& x : v) x = gauss(rng);
      nodes.push_back(v);
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) ASSERT_TRUE(ix.insert(k, nodes[k]));
    for (const Vec& q : nodes) {
      for (std::uint32_t node = 0; node < nodes.size(); ++node) {
        float want = 0.0f;
        for (HnswKernels ks : kKernelSets) {
          KernelGuard guard(ks);
          const float got = HnswIndexTestAccess::estimates(ix, q, node).from_codes;
          // The first kernel set's result is the reference that the others must match bit for bit.
          if (ks == kKernelSets[0]) want = got;
          EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
              << "dim " << dim << " node " << node << " " << kernel_name(ks);
        }
      }
    }
    // The exact-value checks run under Best.
    KernelGuard guard(HnswKernels::Best);
    EXPECT_EQ(HnswIndexTestAccess::estimates(ix, nodes[0], 0).from_codes, 0.0f) << "dim " << dim;
    EXPECT_EQ(HnswIndexTestAccess::estimates(ix, nodes[0], 1).from_codes, 2.0f) << "dim " << dim;
  }
}

}  // namespace
}  // namespace ov::ann
