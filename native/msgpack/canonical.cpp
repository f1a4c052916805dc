#include "msgpack/canonical.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace ov::mp {
namespace {

using u128 = unsigned __int128;

// Longest spelling: "-" and the 39 digits of 2^127.
constexpr std::size_t kI128TextMax = 40;

// Writes the decimal spelling of `v` into the end of `buf` and returns it.
std::string_view format_into(char (&buf)[kI128TextMax], __int128 v) noexcept {
  const bool negative = v < 0;
  u128 mag = negative ? u128{0} - static_cast<u128>(v) : static_cast<u128>(v);
  char* p = buf + kI128TextMax;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag != 0);
  if (negative) *--p = '-';
  return {p, static_cast<std::size_t>(buf + kI128TextMax - p)};
}

constexpr std::array<bool, 256> kIdentifierByte = [] {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (unsigned char c : std::string_view("#-./:@_")) t[c] = true;
  return t;
}();

// True when every byte is below 0x80, testing eight bytes at a time.
bool all_ascii(std::string_view text) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080'8080'8080'8080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

}  // namespace

std::string format_i128(__int128 v) {
  char buf[kI128TextMax];
  return std::string(format_into(buf, v));
}

std::optional<__int128> check_canonical_integer(std::string_view text) noexcept {
  // Parse: an optional single sign, then one or more ASCII digits, in range.
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) return std::nullopt;
  const u128 limit = (u128{1} << 127) - (negative ? 0 : 1);  // largest magnitude allowed
  u128 mag = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (mag > (limit - d) / 10) return std::nullopt;
    mag = mag * 10 + d;
  }
  const __int128 value = negative ? static_cast<__int128>(u128{0} - mag) : static_cast<__int128>(mag);
  // Canonical only when the formatter writes back exactly the input.
  char buf[kI128TextMax];
  if (format_into(buf, value) != text) return std::nullopt;
  return value;
}

std::optional<std::string> check_canonical_identifier(std::string_view text, std::size_t limit,
                                                      std::string_view label) {
  if (text.empty() || text.size() > limit) {
    std::string msg(label);
    msg += " must contain 1..=";
    msg += std::to_string(limit);
    msg += " bytes";
    return msg;
  }
  bool ok = all_ascii(text);
  for (std::size_t i = 0; ok && i < text.size(); ++i) ok = kIdentifierByte[static_cast<unsigned char>(text[i])];
  if (ok) return std::nullopt;
  std::string msg(label);
  msg += " must use the canonical ASCII identifier alphabet";
  return msg;
}

}  // namespace ov::mp
