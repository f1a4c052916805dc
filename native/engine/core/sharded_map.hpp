// A hash map from text keys to values, split into shards that each carry a
// reader-writer lock, so that lookups of different keys rarely contend.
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

namespace ov::engine {

// The shard count of every sharded map: 4 × online processors rounded up to a
// power of two (4 when the count cannot be read); computed once per process.
std::size_t shard_count();

// A hash of text keys with a seed of its own drawn from the process's random source.
struct SeededHash {
  using is_transparent = void;
  std::uint64_t seed;
  SeededHash();
  std::size_t operator()(std::string_view s) const noexcept;
};

struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

template <class V>
using TextMap = std::unordered_map<std::string, V, SeededHash, KeyEqual>;

template <class V>
class ShardedMap {
 public:
  ShardedMap() : shards_(shard_count()) {}

  std::optional<V> get(std::string_view key) const {
    const Shard& s = shard(key);
    std::shared_lock lock(s.mutex);
    auto it = s.map.find(key);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }
  bool contains(std::string_view key) const {
    const Shard& s = shard(key);
    std::shared_lock lock(s.mutex);
    return s.map.find(key) != s.map.end();
  }
  // Inserts or replaces; the replaced value is released outside the shard lock.
  void put(std::string_view key, V value) {
    Shard& s = shard(key);
    std::unique_lock lock(s.mutex);
    auto it = s.map.find(key);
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
    TextMap<V> map;
  };
  Shard& shard(std::string_view key) { return shards_[pick_(key) & (shards_.size() - 1)]; }
  const Shard& shard(std::string_view key) const { return shards_[pick_(key) & (shards_.size() - 1)]; }

  SeededHash pick_;
  std::vector<Shard> shards_;
};

}  // namespace ov::engine
