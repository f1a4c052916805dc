/*
 * Implements the node-id bloom filter: probes derives seven bit positions from two SipHash-1-3
 * hashes, insert ORs them into atomic words, and contains checks that every one is set. Both
 * operations take only the shared lock, and fetch_or keeps concurrent inserts from losing bits.
 */
#include "engine/core/bloom.hpp"

#include <mutex>

#include "msgpack/keyed_hash.hpp"

namespace ov::engine {
namespace {

using ov::mp::SipHasher13;

constexpr std::string_view kTerminator{"\xff", 1};

// Little-endian whatever the host, e.g. 1 becomes 01 00 00 00 00 00 00 00, so the hashes are the
// same on every platform.
std::string_view le64_bytes(std::uint64_t v, char (&buf)[8]) noexcept {
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<char>(v >> (8 * i));
  return {buf, 8};
}

}  // namespace

NodeBloomFilter::NodeBloomFilter() : words_(std::make_unique<std::atomic<std::uint64_t>[]>(kWords)) {
  for (std::size_t i = 0; i < kWords; ++i) words_[i].store(0, std::memory_order_relaxed);
}

std::uint64_t NodeBloomFilter::h1(std::string_view id) {
  SipHasher13 h(0, 0);
  h.write(id);
  h.write(kTerminator);
  return h.finish();
}

std::uint64_t NodeBloomFilter::h2(std::string_view id, std::uint64_t h1) {
  char salt[8];
  char first[8];
  SipHasher13 h(0, 0);
  h.write(le64_bytes(0xEBC0DEULL, salt));
  h.write(le64_bytes(h1, first));
  h.write(id);
  h.write(kTerminator);
  // Setting the low bit makes the probe step odd, and so never zero.
  return h.finish() | 1;
}

std::array<std::uint64_t, NodeBloomFilter::kProbes> NodeBloomFilter::probes(std::string_view id) {
  const std::uint64_t a = h1(id);
  const std::uint64_t b = h2(id, a);
  std::array<std::uint64_t, kProbes> out{};
  // e.g. with a = 5 and b = 3, probe 2 is (5 + 6) % kBits = 11.
  for (std::uint32_t i = 0; i < kProbes; ++i) out[i] = (a + std::uint64_t{i} * b) % kBits;  // wraps mod 2^64
  return out;
}

void NodeBloomFilter::insert(std::string_view id) {
  const auto ps = probes(id);
  std::shared_lock guard(lock_);
  for (const std::uint64_t p : ps) {
    words_[p / 64].fetch_or(std::uint64_t{1} << (p % 64), std::memory_order_relaxed);
  }
}

bool NodeBloomFilter::contains(std::string_view id) const {
  const auto ps = probes(id);
  std::shared_lock guard(lock_);
  for (const std::uint64_t p : ps) {
    if ((words_[p / 64].load(std::memory_order_relaxed) & (std::uint64_t{1} << (p % 64))) == 0) return false;
  }
  return true;
}

std::uint64_t NodeBloomFilter::word(std::size_t index) const {
  // The bound is checked before the word is read, so an index past the end returns 0 instead of
  // reading outside the array.
  if (index >= kWords) return 0;
  std::shared_lock guard(lock_);
  return words_[index].load(std::memory_order_relaxed);
}

}  // namespace ov::engine
