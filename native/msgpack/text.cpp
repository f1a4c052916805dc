#include "msgpack/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

namespace ov::mp {
namespace {

// kNonPrintable and kGraphemeExtend, generated at build time from the UCD.
#include "unicode_tables.inc"

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One multi-byte sequence: a valid char of `len` bytes, or an invalid prefix of
// `len` bytes (0 when the input ends inside an otherwise valid prefix).
struct Sequence {
  std::size_t len;
  bool ok;
};

// Checks the sequence at p[0] (a byte >= 0x80) against Rust's rules: the lead
// byte fixes the width and the allowed range of the second byte, which rules out
// overlong forms, surrogates and code points past U+10FFFF in one comparison.
inline Sequence check_sequence(const unsigned char* p, std::size_t avail) noexcept {
  const unsigned char b0 = p[0];
  std::size_t width;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    width = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    width = 3;
    if (b0 == 0xE0) lo = 0xA0;       // below U+0800 would be overlong
    else if (b0 == 0xED) hi = 0x9F;  // U+D800..U+DFFF are surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    width = 4;
    if (b0 == 0xF0) lo = 0x90;       // below U+10000 would be overlong
    else if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return {1, false};  // continuation byte, C0/C1 or F5..FF
  }
  for (std::size_t k = 1; k < width; ++k) {
    if (k >= avail) return {0, false};
    const unsigned char b = p[k];
    if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return {k, false};
  }
  return {width, true};
}

inline char32_t decode(const unsigned char* p, std::size_t len) noexcept {
  static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = p[0] & kLeadMask[len];
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (p[k] & 0x3F);
  return c;
}

template <std::size_t N>
bool in_ranges(const std::uint32_t (&table)[N][2], char32_t c) noexcept {
  // First range whose end is >= c; c is in the table when that range starts <= c.
  const auto* it = std::lower_bound(std::begin(table), std::end(table), static_cast<std::uint32_t>(c),
                                    [](const std::uint32_t(&r)[2], std::uint32_t v) { return r[1] < v; });
  return it != std::end(table) && (*it)[0] <= c;
}

void append_unicode_escape(std::string& out, char32_t c) {
  char hex[8];
  const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16);
  out += "\\u{";
  out.append(hex, r.ptr);
  out += '}';
}

}  // namespace

std::optional<Utf8Error> validate_utf8(std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      // ASCII run: skip 32 bytes, then eight, at a time while no high bit is set.
      while (n - i >= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) break;
        i += 32;
      }
      while (n - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
      }
      while (i < n && p[i] < 0x80) ++i;
      continue;
    }
    const Sequence s = check_sequence(p + i, n - i);
    if (!s.ok) return Utf8Error{i, static_cast<std::uint8_t>(s.len)};
    i += s.len;
  }
  return std::nullopt;
}

std::string utf8_error_text(const Utf8Error& e) {
  if (e.error_len == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(e.valid_up_to);
  return "invalid utf-8 sequence of " + std::to_string(e.error_len) + " bytes from index " +
         std::to_string(e.valid_up_to);
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (;;) {
    const auto err = validate_utf8(bytes);
    if (!err) break;
    out.append(bytes.substr(0, err->valid_up_to));
    out.append(kReplacement);
    if (err->error_len == 0) return out;  // the truncated tail is one subpart
    bytes.remove_prefix(err->valid_up_to + err->error_len);
  }
  out.append(bytes);
  return out;
}

bool is_printable(char32_t c) noexcept {
  if (c < 0x7F) return c >= 0x20;
  return !in_ranges(kNonPrintable, c);
}

bool is_grapheme_extend(char32_t c) noexcept { return c >= 0x300 && in_ranges(kGraphemeExtend, c); }

void append_debug_quoted(std::string& out, std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  out += '"';
  std::size_t i = 0, verbatim = 0;  // utf8[verbatim, i) is pending, to be copied as is
  while (i < n) {
    const unsigned char b = p[i];
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      ++i;
      continue;
    }
    std::size_t len = 1;
    char32_t c = b;
    bool malformed = false;
    if (b >= 0x80) {
      const Sequence s = check_sequence(p + i, n - i);
      malformed = !s.ok;
      len = s.ok ? s.len : s.len ? s.len : n - i;
      if (s.ok) c = decode(p + i, len);
    }
    const char* short_escape = nullptr;
    switch (c) {
      case '\0': short_escape = "\\0"; break;
      case '\t': short_escape = "\\t"; break;
      case '\r': short_escape = "\\r"; break;
      case '\n': short_escape = "\\n"; break;
      case '\\': short_escape = "\\\\"; break;
      case '"': short_escape = "\\\""; break;
      default: break;
    }
    if (!malformed && !short_escape && !is_grapheme_extend(c) && is_printable(c)) {
      i += len;
      continue;
    }
    out.append(utf8.substr(verbatim, i - verbatim));
    if (malformed) out.append(kReplacement);
    else if (short_escape) out += short_escape;
    else append_unicode_escape(out, c);
    i += len;
    verbatim = i;
  }
  out.append(utf8.substr(verbatim));
  out += '"';
}

ShortestDigits shortest_digits(double v) {
  // std::to_chars gives the shortest round-trip digits as d[.ddd]e±XX.
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(r.ptr - sci));
  const std::size_t e = s.find('e');
  ShortestDigits out{std::string(1, s[0]), 0};
  if (e > 1) out.digits.append(s.substr(2, e - 2));
  int exp = 0;
  const char* exp_begin = sci + e + 1 + (s[e + 1] == '+');
  std::from_chars(exp_begin, r.ptr, exp);
  out.point = exp + 1L;
  return out;
}

void append_float(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::signbit(v)) out += '-';  // Display keeps the sign of -0.0 too
  v = std::fabs(v);
  if (std::isinf(v)) {
    out += "inf";
    return;
  }
  if (v == 0) {
    out += "0.0";
    return;
  }
  const auto [digits, point] = shortest_digits(v);
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
}

// ---- Unicode White_Space
Utf8CodePoint decode_utf8_at(std::string_view s, std::size_t i) noexcept {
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

namespace {

// Length of the well-formed sequence that ends exactly at `end` (exclusive)
// and decodes to a White_Space code point, or 0.
std::size_t white_space_ending_at(std::string_view s, std::size_t end) noexcept {
  // White_Space code points are at most 3 bytes long in UTF-8.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    const std::size_t start = end - len;
    const auto b = static_cast<std::uint8_t>(s[start]);
    if (len < 3 && (b & 0xc0) == 0x80) continue;  // continuation byte: look further back
    const Utf8CodePoint d = decode_utf8_at(s, start);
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
    const Utf8CodePoint d = decode_utf8_at(text, begin);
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

}  // namespace ov::mp
