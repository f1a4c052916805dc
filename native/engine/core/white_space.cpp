#include "engine/core/white_space.hpp"

#include <cstdint>

namespace ov::engine {
namespace {

// The code point of the well-formed UTF-8 sequence starting at `s[i]`, with its
// length; length 0 for a malformed sequence.
struct Decoded {
  char32_t cp;
  std::size_t len;
};

Decoded decode_at(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xe0) == 0xc0) { len = 2; cp = b0 & 0x1f; min = 0x80; }
  else if ((b0 & 0xf0) == 0xe0) { len = 3; cp = b0 & 0x0f; min = 0x800; }
  else if ((b0 & 0xf8) == 0xf0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else return {0, 0};
  if (s.size() - i < len) return {0, 0};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xc0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {0, 0};
  return {cp, len};
}

// Length of the well-formed sequence that ends exactly at `end` (exclusive)
// and decodes to a White_Space code point, or 0.
std::size_t white_space_ending_at(std::string_view s, std::size_t end) noexcept {
  // White_Space code points are at most 3 bytes long in UTF-8.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    const std::size_t start = end - len;
    const auto b = static_cast<std::uint8_t>(s[start]);
    if (len < 3 && (b & 0xc0) == 0x80) continue;  // continuation byte: look further back
    const Decoded d = decode_at(s, start);
    return (d.len == len && is_unicode_white_space(d.cp)) ? len : 0;
  }
  return 0;
}

}  // namespace

bool is_unicode_white_space(char32_t c) noexcept {
  switch (c) {
    case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20:
    case 0x85: case 0xa0: case 0x1680:
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
    case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200a:
    case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim_unicode_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (d.len == 0 || !is_unicode_white_space(d.cp)) break;
    begin += d.len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t len = white_space_ending_at(text, end);
    if (len == 0 || end - len < begin) break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

}  // namespace ov::engine
