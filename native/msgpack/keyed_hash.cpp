/*
 * Keyed 64-bit hashing of text for the current process. SipHasher13 keeps four state words,
 * compresses input in 8-byte little-endian blocks with one round each, buffers a partial block in
 * tail_, and finishes with three more rounds. One process-wide key is drawn once on first use.
 * keyed_hash hashes a single text, and KeyedHasher feeds several parts, each prefixed by its
 * length.
 */
#include "msgpack/keyed_hash.hpp"

#include <chrono>
#include <cstring>
#include <random>

#include <openssl/rand.h>

namespace ov::mp {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }

// Reads n bytes (n at most 8) as a little-endian word, byte i landing at bits 8i; the unread high
// bytes stay zero.
std::uint64_t load_le64(const unsigned char* p, std::size_t n) noexcept {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{p[i]} << (8 * i);
  return m;
}

struct ProcessKey {
  std::uint64_t k0, k1;
};

// 16 bytes from OpenSSL's generator; else from std::random_device; else, so
// that a machine without a random source still starts, from the clocks and
// from addresses that vary between runs (a weaker key, never a failure).
ProcessKey draw_key() noexcept {
  unsigned char bytes[16];
  // Bytes 0-7 become k0 and bytes 8-15 become k1.
  if (RAND_bytes(bytes, sizeof bytes) == 1) return {load_le64(bytes, 8), load_le64(bytes + 8, 8)};
  try {
    std::random_device source;
    const auto word = [&source] { return (std::uint64_t{source()} << 32) | source(); };
    const std::uint64_t k0 = word();
    return {k0, word()};
  } catch (...) {
  }
  const int local = 0;
  const std::uint64_t varying[] = {
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
      reinterpret_cast<std::uintptr_t>(&local), reinterpret_cast<std::uintptr_t>(&draw_key)};
  const std::string_view seed(reinterpret_cast<const char*>(varying), sizeof varying);
  // Hashing the same seed under two different keys gives the two key words.
  return {siphash13(seed, 0, 0), siphash13(seed, 0, 1)};
}

const ProcessKey& process_key() noexcept {
  // A function-local static is initialized once, even when several threads race, so every caller
  // in the process sees the same key.
  static const ProcessKey key = draw_key();
  return key;
}

}  // namespace

void SipHasher13::round() noexcept {
  v0_ += v1_; v1_ = rotl(v1_, 13); v1_ ^= v0_; v0_ = rotl(v0_, 32);
  v2_ += v3_; v3_ = rotl(v3_, 16); v3_ ^= v2_;
  v0_ += v3_; v3_ = rotl(v3_, 21); v3_ ^= v0_;
  v2_ += v1_; v1_ = rotl(v1_, 17); v1_ ^= v2_; v2_ = rotl(v2_, 32);
}

void SipHasher13::compress(std::uint64_t m) noexcept {
  v3_ ^= m;
  round();
  v0_ ^= m;
}

void SipHasher13::write(std::string_view data) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  length_ += n;
  // After writing "abc" and then "defghij", the first call leaves 3 bytes in tail_, the second
  // adds 5, compresses that block, and keeps "ij" as the new tail.
  if (tail_len_ != 0) {  // complete the pending block first
    while (n > 0 && tail_len_ < 8) {
      tail_[tail_len_++] = *p++;
      --n;
    }
    if (tail_len_ < 8) return;
    compress(load_le64(tail_, 8));
    tail_len_ = 0;
  }
  for (; n >= 8; p += 8, n -= 8) compress(load_le64(p, 8));
  std::memcpy(tail_, p, n);
  tail_len_ = n;
}

std::uint64_t SipHasher13::finish() noexcept {
  // The final block carries the total length modulo 256 in its top byte and the 0 to 7 tail bytes
  // below it: 11 bytes written give top byte 0x0b over the 3 tail bytes.
  const std::uint64_t b = (std::uint64_t{length_ & 0xff} << 56) | load_le64(tail_, tail_len_);
  compress(b);
  v2_ ^= 0xff;
  round();
  round();
  round();
  return v0_ ^ v1_ ^ v2_ ^ v3_;
}

std::uint64_t siphash13(std::string_view data, std::uint64_t k0, std::uint64_t k1) noexcept {
  SipHasher13 h(k0, k1);
  h.write(data);
  return h.finish();
}

std::uint64_t keyed_hash(std::string_view text) noexcept {
  const ProcessKey& key = process_key();
  return siphash13(text, key.k0, key.k1);
}

KeyedHasher::KeyedHasher() noexcept : h_(process_key().k0, process_key().k1) {}

void KeyedHasher::part(std::string_view text) noexcept {
  unsigned char length[8];
  // Each part is preceded by its length as 8 little-endian bytes, so the parts ("ab","c") and
  // ("a","bc") feed different byte streams.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(std::uint64_t{text.size()} >> (8 * i));
  h_.write({reinterpret_cast<const char*>(length), 8});
  h_.write(text);
}

}  // namespace ov::mp
