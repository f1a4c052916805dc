// Texts that share libstdc++'s std::hash<std::string_view> (64-bit
// _Hash_bytes), for tests of the hash tables over texts a caller chooses.
//
// _Hash_bytes folds each 8-byte block b into the state as
// h = (h ^ mix(b)) * M, with M odd and mix(x) = shift_mix(x * M) * M,
// shift_mix(v) = v ^ (v >> 47), both invertible. Flipping the top bit of h
// before a multiplication by an odd number flips only the top bit of the
// product, so two consecutive blocks whose mix() both have the top bit flipped
// leave h as it was. A block b and its partner b' (mix(b') = mix(b) ^ 2^63)
// thus give a 16-byte unit with two spellings, "bb" and "b'b'", and k units
// give 2^k texts of one length with one hash, whatever seed is mixed in.
// A partner is b plus one of two fixed constants (mod 2^64), which add 0x71
// or 0x8e to the top byte: the partner of a printable block is never printable
// itself, so blocks are drawn printable until the partner is ASCII (control
// characters allowed, NUL not).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

inline std::uint64_t std_hash_mix(std::uint64_t x) {
  constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ULL;
  x *= kMul;
  x ^= x >> 47;
  return x * kMul;
}

inline std::uint64_t std_hash_unmix(std::uint64_t y) {
  constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ULL;
  std::uint64_t inverse = kMul;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  y *= inverse;
  y ^= y >> 47;  // shift_mix is its own inverse
  return y * inverse;
}

inline std::string le64_text(std::uint64_t v) {
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// `count` pairs of 8-byte ASCII blocks (printable, partner) whose mixes differ
// in the top bit only; deterministic.
inline std::vector<std::pair<std::string, std::string>> partner_blocks(int count) {
  std::vector<std::pair<std::string, std::string>> out;
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  while (static_cast<int>(out.size()) < count) {
    std::uint64_t b = 0;
    for (int i = 0; i < 8; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      b |= (0x21 + (state >> 33) % 94) << (8 * i);
    }
    const std::uint64_t partner = std_hash_unmix(std_hash_mix(b) ^ (std::uint64_t{1} << 63));
    bool ascii = true;
    for (int i = 0; i < 8; ++i) {
      const auto byte = (partner >> (8 * i)) & 0xff;
      ascii = ascii && byte != 0 && byte < 0x80;
    }
    if (ascii) out.emplace_back(le64_text(b), le64_text(partner));
  }
  return out;
}

// The 2^units texts of `units` 16-byte units, in the order of their bit masks.
inline std::vector<std::string> colliding_texts(int units) {
  const auto blocks = partner_blocks(units);
  std::vector<std::string> out;
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << units); ++mask) {
    std::string text;
    for (int u = 0; u < units; ++u) {
      const std::string& block = (mask >> u & 1) ? blocks[u].second : blocks[u].first;
      text += block;
      text += block;
    }
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace ov::test
