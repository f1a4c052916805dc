#include "engine/core/bloom.hpp"

#include <mutex>

namespace ov::engine {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) noexcept {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

std::uint64_t load_le64(const unsigned char* p, std::size_t n) noexcept {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{p[i]} << (8 * i);
  return m;
}

// Hashes a byte stream given in several writes without gathering it into one buffer.
class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0, std::uint64_t k1) noexcept
      : s_{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
           k1 ^ 0x7465646279746573ULL} {}

  void write(std::string_view data) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    length_ += n;
    while (n > 0) {
      if (tail_len_ == 0 && n >= 8) {
        s_.compress(load_le64(p, 8));
        p += 8;
        n -= 8;
        continue;
      }
      tail_[tail_len_++] = *p++;
      --n;
      if (tail_len_ == 8) {
        s_.compress(load_le64(tail_, 8));
        tail_len_ = 0;
      }
    }
  }

  std::uint64_t finish() noexcept {
    const std::uint64_t b = (std::uint64_t{length_ & 0xff} << 56) | load_le64(tail_, tail_len_);
    s_.compress(b);
    s_.v2 ^= 0xff;
    s_.round();
    s_.round();
    s_.round();
    return s_.v0 ^ s_.v1 ^ s_.v2 ^ s_.v3;
  }

 private:
  SipState s_;
  unsigned char tail_[8] = {};
  std::size_t tail_len_ = 0;
  std::uint64_t length_ = 0;
};

constexpr std::string_view kTerminator{"\xff", 1};

std::string_view le64_bytes(std::uint64_t v, char (&buf)[8]) noexcept {
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<char>(v >> (8 * i));
  return {buf, 8};
}

}  // namespace

std::uint64_t siphash13(std::string_view data, std::uint64_t k0, std::uint64_t k1) noexcept {
  SipHasher13 h(k0, k1);
  h.write(data);
  return h.finish();
}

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
  return h.finish() | 1;
}

std::array<std::uint64_t, NodeBloomFilter::kProbes> NodeBloomFilter::probes(std::string_view id) {
  const std::uint64_t a = h1(id);
  const std::uint64_t b = h2(id, a);
  std::array<std::uint64_t, kProbes> out{};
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
  if (index >= kWords) return 0;
  std::shared_lock guard(lock_);
  return words_[index].load(std::memory_order_relaxed);
}

}  // namespace ov::engine
