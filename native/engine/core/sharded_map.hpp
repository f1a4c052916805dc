// A hash map from text keys to values, split into shards that each carry a
// reader-writer lock, so that lookups of different keys rarely contend.
//
// Keys (node ids, graph names, labels, property values, agent ids, role names)
// are chosen by callers, so every text map of the engine hashes them with the
// keyed hash (SipHash-1-3 under the process key): no caller can make many keys
// share a bucket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "msgpack/keyed_hash.hpp"

namespace ov::engine {

// The shard count of every sharded map: 4 × online processors rounded up to a
// power of two (4 when the count cannot be read); computed once per process.
std::size_t shard_count();

using TextHash = ov::mp::KeyedTextHash;

struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, KeyEqual>;

// A key whose keyed hash is already computed: a sharded map picks the shard
// from it, and the shard's map finds the key without hashing the text again.
struct HashedKey {
  std::string_view text;
  std::uint64_t hash;  // ov::mp::keyed_hash(text)
};

struct ShardHash : TextHash {
  using TextHash::operator();
  std::size_t operator()(const HashedKey& key) const noexcept { return static_cast<std::size_t>(key.hash); }
};

struct ShardKeyEqual : KeyEqual {
  using KeyEqual::operator();
  bool operator()(const HashedKey& a, std::string_view b) const noexcept { return a.text == b; }
  bool operator()(std::string_view a, const HashedKey& b) const noexcept { return a == b.text; }
};

template <class V>
class ShardedMap {
 public:
  ShardedMap() : shards_(shard_count()) {}

  std::optional<V> get(std::string_view key) const {
    const HashedKey k = hashed(key);
    const Shard& s = shard(k);
    std::shared_lock lock(s.mutex);
    auto it = s.map.find(k);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }
  bool contains(std::string_view key) const {
    const HashedKey k = hashed(key);
    const Shard& s = shard(k);
    std::shared_lock lock(s.mutex);
    return s.map.find(k) != s.map.end();
  }
  // Inserts or replaces; the replaced value is released outside the shard lock.
  void put(std::string_view key, V value) {
    const HashedKey k = hashed(key);
    Shard& s = shard(k);
    std::unique_lock lock(s.mutex);
    auto it = s.map.find(k);
    if (it == s.map.end()) {
      s.map.emplace(std::string(key), std::move(value));
      return;
    }
    std::swap(it->second, value);
    lock.unlock();
  }
  // Visits every entry, one shard at a time under that shard's shared lock.
  template <class F>
  void for_each(F&& visit) const {
    for (const Shard& s : shards_) {
      std::shared_lock lock(s.mutex);
      for (const auto& [k, v] : s.map) visit(k, v);
    }
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
      std::shared_lock lock(s.mutex);
      n += s.map.size();
    }
    return n;
  }

 private:
  struct Shard {
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, V, ShardHash, ShardKeyEqual> map;
  };
  static HashedKey hashed(std::string_view key) { return {key, ov::mp::keyed_hash(key)}; }
  // The shard is picked from the upper half of the hash; the shard's map takes
  // the bucket from the whole hash, so one shard's keys still spread over its
  // buckets.
  Shard& shard(const HashedKey& k) { return shards_[(k.hash >> 32) & (shards_.size() - 1)]; }
  const Shard& shard(const HashedKey& k) const { return shards_[(k.hash >> 32) & (shards_.size() - 1)]; }

  std::vector<Shard> shards_;
};

}  // namespace ov::engine
