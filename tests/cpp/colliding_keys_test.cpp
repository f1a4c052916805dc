// The hash tables over texts a caller chooses stay exact when the texts share
// the standard library's string hash: every distinct key is kept, every repeat
// found, and refusals come in the order of arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"
#include "colliding_texts.hpp"
#include "engine/core/graph.hpp"
#include "engine/core/sharded_map.hpp"
#include "protocol/ingest/source.hpp"
#include "roundtrip.hpp"

namespace {

using namespace ov::codec::testing;

// A map of the given keys in the given order, each with the value `value`.
std::string map_of(const std::vector<std::string>& keys, const std::string& value) {
  std::string out = M(keys.size());
  for (const std::string& k : keys) out += S(k) + value;
  return out;
}

TEST(CollidingKeys, StrictJsonMapsKeepDistinctKeysAndFindRepeats) {
  const std::vector<std::string> keys = ov::test::colliding_texts(8);  // 256 keys
  std::vector<std::string> reversed(keys.rbegin(), keys.rend());
  std::vector<std::string> repeated = reversed;
  repeated.insert(repeated.begin() + 200, keys[17]);  // a repeat among the colliding keys
  // The keys in ascending byte order, as every map is written.
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  const std::string bad_value = B("x");
  // The first fault in arrival order decides: a bad value before the repeat, or the repeat before a bad value.
  std::string bad_first = M(repeated.size()), repeat_first = M(repeated.size());
  for (std::size_t k = 0; k < repeated.size(); ++k) {
    bad_first += S(repeated[k]) + (k == 150 ? bad_value : U(1));
    repeat_first += S(repeated[k]) + (k == 250 ? bad_value : U(1));
  }
  check_all(ov::codec::t_json, {
      {"256 colliding keys", map_of(reversed, U(1)), ok(map_of(sorted, U(1)))},
      {"one of them twice", map_of(repeated, U(1)), err("duplicate MessagePack map key")},
      {"a bad value before the repeat", bad_first,
       err("invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys")},
      {"the repeat before a bad value", repeat_first, err("duplicate MessagePack map key")},
  });
}

// ---- source ingestion: the identity sets of records, relationships, live ids and withdrawals

using ov::test::Entries;

// The hex of an array of element hex.
std::string array_hex(const std::vector<std::string>& items) {
  std::string out = ov::test::header(false, items.size());
  for (const std::string& x : items) out += x;
  return out;
}

std::string entity_hex(const std::string& id) {
  return ov::test::m({ov::test::s("stream"), ov::test::s("orders"), ov::test::s("record_id"), ov::test::s(id)});
}

TEST(CollidingKeys, SourceIngestionIdentitySetsKeepDistinctIdsAndFindRepeats) {
  using ov::test::s;
  const std::vector<std::string> ids = ov::test::colliding_texts(7);  // 128 record ids
  const Entries provenance{{{"connector", s("crm")}, {"adapter_kind", s("mcp")}, {"server", s("srv")},
                            {"tool", s("list")}, {"tool_schema_sha256", s(std::string(64, 'a'))},
                            {"source_uri", s("crm://o")}}};
  const auto record = [&](const std::string& id) {
    return Entries{{{"stream", s("orders")}, {"record_id", s(id)}, {"mapping_reference", s("map")},
                    {"payload", ov::test::m({s("a"), "01"})}, {"provenance", provenance.map()}}}
        .map();
  };
  const auto relationship = [&](const std::string& from, const std::string& to) {
    return Entries{{{"source", entity_hex(from)}, {"target", entity_hex(to)}, {"relation_reference", s("rel")},
                    {"provenance", provenance.map()}}}
        .map();
  };
  // Every id a record and a live id; relationships from each id to the next and back.
  std::vector<std::string> records, live, relationships;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    records.push_back(record(ids[k]));
    live.push_back(entity_hex(ids[k]));
    if (k > 0) {
      relationships.push_back(relationship(ids[k - 1], ids[k]));
      relationships.push_back(relationship(ids[k], ids[k - 1]));
    }
  }
  const auto batch = [&](const std::vector<std::string>& r, const std::vector<std::string>& rel,
                         const std::vector<std::string>& l) {
    return Entries{{{"connector", s("crm")}, {"mode", s("reconcile")}, {"strict_schema", "c2"},
                    {"records", array_hex(r)}, {"relationships", array_hex(rel)},
                    {"provider_checkpoint", ov::test::m({s("stream"), s("orders"), s("position"), "01"})},
                    {"expected_previous_checkpoint", "c0"}, {"authoritative_live_ids", array_hex(l)},
                    {"empty_authoritative_approval", "c0"}, {"withdrawals", "90"}}}
        .map();
  };
  const auto with = [](std::vector<std::string> v, std::size_t at, const std::string& item) {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), item);
    return v;
  };
  const auto without = [](std::vector<std::string> v, std::size_t at) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
    return v;
  };
  const std::string accepted = batch(records, relationships, live);
  ov::test::check(ov::protocol::ingest::t_source_ingestion_batch, {
      {accepted, accepted},
      {batch(with(records, 100, records[3]), relationships, live),
       ov::test::err("source ingestion batch contains a duplicate source identity")},
      {batch(records, with(relationships, 200, relationships[5]), live),
       ov::test::err("source ingestion batch contains duplicate relationship endpoints")},
      {batch(records, relationships, with(live, 90, live[64])), ov::test::err("authoritative live ids must be unique")},
      {batch(records, relationships, without(live, 77)),
       ov::test::err("every reconciled source record must be in authoritative_live_ids")},
      {batch(without(records, 77), relationships, without(live, 77)),
       ov::test::err("reconciled relationship endpoints must be authoritative live ids")},
  });
}

// ---- the engine's text maps: node ids, graph names

TEST(CollidingKeys, EngineMapsKeepEveryNodeAndGraph) {
  const std::vector<std::string> ids = ov::test::colliding_texts(8);  // 256 ids
  std::string stranger = ids[0];
  stranger[0] ^= 1;

  ov::engine::GraphRecord graph;
  for (const std::string& id : ids) graph.add_node(id, id);
  graph.add_node(ids[9], "again");  // last write wins, the count stays
  EXPECT_EQ(graph.node_count(), ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) {
    ASSERT_TRUE(graph.contains(ids[k])) << k;
    ASSERT_NE(graph.blob(ids[k]), nullptr) << k;
    EXPECT_EQ(*graph.blob(ids[k]), k == 9 ? "again" : ids[k]) << k;
  }
  EXPECT_FALSE(graph.contains(stranger));
  EXPECT_EQ(graph.blob(stranger), nullptr);

  ov::engine::ShardedMap<std::size_t> map;
  for (std::size_t k = 0; k < ids.size(); ++k) map.put(ids[k], k);
  EXPECT_EQ(map.size(), ids.size());
  std::size_t visited = 0;
  map.for_each([&](const std::string& key, std::size_t k) {
    EXPECT_EQ(key, ids[k]);
    ++visited;
  });
  EXPECT_EQ(visited, ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(map.get(ids[k]), k);
  EXPECT_FALSE(map.contains(stranger));

  ov::engine::GraphRegistry registry;
  std::unique_lock lock(registry.lock);
  for (std::size_t k = 0; k < 32; ++k) {
    ASSERT_EQ(registry.create(ids[k], 2, "incarnation:local:1", 0), std::nullopt) << k;
  }
  for (std::size_t k = 0; k < 32; ++k) {
    ASSERT_NE(registry.find(ids[k]), nullptr) << k;
    EXPECT_EQ(registry.find(ids[k])->name, ids[k]);
    EXPECT_EQ(registry.create(ids[k], 2, "incarnation:local:2", 0),
              "INVALID_ARGUMENT: Graph '" + ids[k] + "' already exists");
  }
  EXPECT_EQ(registry.find(ids[32]), nullptr);
}

}  // namespace
