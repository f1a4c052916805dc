// The per-graph bloom filter over node ids: 628,224 bits, 7 probes, bits only set.
//
// Ids are hashed with SipHash-1-3 under zero keys. h1 = H(id ‖ 0xFF);
// h2 = H(le64(0xEBC0DE) ‖ le64(h1) ‖ id ‖ 0xFF) | 1; probe i is
// (h1 + i·h2) mod kBits in wrapping 64-bit arithmetic. Inserts OR bits into
// atomic words under the shared lock; no operation takes the lock exclusively.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string_view>

namespace ov::engine {

class NodeBloomFilter {
 public:
  static constexpr std::size_t kWords = 9816;
  static constexpr std::uint64_t kBits = kWords * 64;
  static constexpr std::uint32_t kProbes = 7;

  NodeBloomFilter();  // all bits clear; allocates kWords zeroed words
  NodeBloomFilter(const NodeBloomFilter&) = delete;
  NodeBloomFilter& operator=(const NodeBloomFilter&) = delete;

  void insert(std::string_view id);              // sets the id's bits under the shared lock
  bool contains(std::string_view id) const;      // false: certainly never inserted
  // The bit positions of an id, in probe order.
  static std::array<std::uint64_t, kProbes> probes(std::string_view id);

  // The two hashes behind the probes; h2 is always odd.
  static std::uint64_t h1(std::string_view id);
  static std::uint64_t h2(std::string_view id, std::uint64_t h1);

  // The current value of word `index` (bit p lives in word p / 64 at bit p % 64);
  // 0 for an index past the last word. For diagnostics and tests.
  std::uint64_t word(std::size_t index) const;

 private:
  mutable std::shared_mutex lock_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
};

}  // namespace ov::engine
