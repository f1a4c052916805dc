// Text helpers whose output must match Rust's standard library byte for byte:
// UTF-8 validation and its error texts, lossy decoding, `{:?}` quoting of
// strings and `{}` display of floats. All functions are pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::mp {

// Where and how a byte string stops being UTF-8, as Rust's core::str::Utf8Error.
struct Utf8Error {
  std::size_t valid_up_to;  // bytes before the first bad sequence are valid
  std::uint8_t error_len;   // 1..3: length of the invalid sequence; 0 = input ends inside a sequence
  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// Validates like core::str::from_utf8: nullopt when the whole input is valid.
std::optional<Utf8Error> validate_utf8(std::string_view bytes) noexcept;
inline bool is_utf8(std::string_view b) noexcept { return !validate_utf8(b); }

// "invalid utf-8 sequence of {n} bytes from index {i}" or
// "incomplete utf-8 byte sequence from index {i}".
std::string utf8_error_text(const Utf8Error& e);

// Like String::from_utf8_lossy: each maximal invalid subpart becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Appends `utf8` as Rust's `{:?}` writes a str: in double quotes, with `"`, `\`,
// \t, \r, \n and NUL backslash-escaped, Grapheme_Extend and non-printable chars
// written as \u{hex}, everything else verbatim. Expects valid UTF-8; a malformed
// sequence is written as U+FFFD.
void append_debug_quoted(std::string& out, std::string_view utf8);

// Appends `v` as Rust's `{}` displays an f64 (shortest round-trip digits, never
// an exponent), followed by ".0" when that has no '.'. NaN, inf and -inf are
// written as "NaN", "inf" and "-inf".
void append_float(std::string& out, double v);

// The shortest round-trip decimal digits of a positive finite double, and the
// position of the decimal point: value = 0.d1d2..dk x 10^point.
struct ShortestDigits {
  std::string digits;
  long point;
};
ShortestDigits shortest_digits(double positive_finite);

// The code point of the well-formed UTF-8 sequence starting at `s[i]`, with its
// length in bytes; length 0 for a malformed or cut sequence.
struct Utf8CodePoint {
  char32_t cp;
  std::size_t len;
};
Utf8CodePoint decode_utf8_at(std::string_view s, std::size_t i) noexcept;

// True for the 25 code points of the Unicode White_Space property.
bool is_unicode_white_space(char32_t c) noexcept;

// `text` without White_Space code points at either end. Bytes that are not
// well-formed UTF-8 are never white space, so trimming stops at them.
std::string_view trim_unicode_white_space(std::string_view text) noexcept;

// The character classes behind append_debug_quoted, per the build's Unicode data.
bool is_printable(char32_t c) noexcept;
bool is_grapheme_extend(char32_t c) noexcept;

}  // namespace ov::mp
