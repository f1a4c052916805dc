// SipHash-1-3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ov::mp {

// SipHash-1-3 (one compression round per 8-byte block, three finalisation
// rounds) of a byte stream given in several writes, without gathering it into
// one buffer.
class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0, std::uint64_t k1) noexcept
      : v0_(k0 ^ 0x736f6d6570736575ULL), v1_(k1 ^ 0x646f72616e646f6dULL), v2_(k0 ^ 0x6c7967656e657261ULL),
        v3_(k1 ^ 0x7465646279746573ULL) {}

  void write(std::string_view data) noexcept;
  // The hash of everything written; call once.
  std::uint64_t finish() noexcept;

 private:
  void round() noexcept;
  void compress(std::uint64_t m) noexcept;

  std::uint64_t v0_, v1_, v2_, v3_;
  unsigned char tail_[8] = {};
  std::size_t tail_len_ = 0;
  std::uint64_t length_ = 0;
};

// SipHash-1-3 of `data` under the keys (k0, k1).
std::uint64_t siphash13(std::string_view data, std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;

}  // namespace ov::mp
