// SipHash-1-3, and the keyed hash of every hash table over texts a caller
// chooses.
//
// An unkeyed hash lets a caller pick many texts with one hash value (for the
// standard library's string hash, whole families of them, whatever seed is
// mixed into its result), and a hash table over such texts does quadratic
// work. The keyed hash is SipHash-1-3 over the whole text under a 128-bit key
// drawn once per process from the system's random source: without the key,
// texts that share a value cannot be found. Its values differ from process to
// process, so nothing may depend on them or on the order in which a table
// built with them is iterated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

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

// SipHash-1-3 of `text` under the process key.
std::uint64_t keyed_hash(std::string_view text) noexcept;

// The keyed hash of a sequence of texts taken as one value: each part is
// preceded by its length (8 bytes, little-endian), so ("ab", "c") and
// ("a", "bc") are different inputs.
class KeyedHasher {
 public:
  KeyedHasher() noexcept;
  void part(std::string_view text) noexcept;
  std::uint64_t finish() noexcept { return h_.finish(); }

 private:
  SipHasher13 h_;
};

// The hash functor of hash tables keyed by texts a caller chooses: a text (any
// type that converts to std::string_view, so a table of std::string finds a
// view without a copy), or a pair whose members are texts or such pairs again,
// hashed as the framed sequence of its texts in order.
//
// The call operators are deliberately not noexcept: libstdc++ then keeps each
// element's hash beside it, so a rehash or a walk along a bucket compares
// stored hashes instead of hashing the neighbours' keys again.
struct KeyedTextHash {
  using is_transparent = void;

  std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(keyed_hash(text)); }

  template <class A, class B>
  std::size_t operator()(const std::pair<A, B>& parts) const {
    KeyedHasher h;
    feed(h, parts);
    return static_cast<std::size_t>(h.finish());
  }

 private:
  static void feed(KeyedHasher& h, std::string_view text) noexcept { h.part(text); }
  template <class A, class B>
  static void feed(KeyedHasher& h, const std::pair<A, B>& parts) noexcept {
    feed(h, parts.first);
    feed(h, parts.second);
  }
};

}  // namespace ov::mp
