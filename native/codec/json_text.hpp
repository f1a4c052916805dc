// JSON text: the one strict reader and the one canonical writer of the system.
//
// Reading follows RFC 8259 strictly: exactly one value, surrounded only by the
// four white-space characters (space, tab, line feed, carriage return); strings
// of valid UTF-8 without raw control characters, with the standard escapes and
// paired surrogates only; numbers in the JSON grammar (no leading zeros, no "+",
// no bare "." or exponent); a key repeated inside one object is refused; at most
// `max_open` arrays and objects are open at once (the next one is refused).
//
// Numbers: without fraction and exponent a number is an unsigned 64-bit integer
// when it is non-negative and fits, a signed 64-bit integer when it is negative
// and fits, otherwise a 64-bit float; with a fraction or an exponent it is a
// 64-bit float, correctly rounded. Two cases are decided here:
// - "-0" (and "-0" with any fraction or exponent) is the float -0.0: the sign
//   that the integer kinds cannot hold is kept, as a float keeps it;
// - a magnitude too small for a float ("1e-400") rounds to 0.0 (or -0.0), as
//   IEEE rounding does; only a magnitude too large ("1e400") is refused.
//
// The canonical text of a value: compact, no white space; null, true, false;
// integers in decimal; floats in the shortest digits that read back to the same
// double, always with a fraction or an exponent (see append_float); strings with
// `"` and `\` escaped, 0x08, 0x09, 0x0A, 0x0C, 0x0D as \b \t \n \f \r, the other
// bytes below 0x20 as \u00xx (lowercase hex), every other character as its UTF-8
// bytes; arrays in order; object members in ascending byte order of their keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "codec/node.hpp"

namespace ov::codec::json_text {

inline constexpr std::uint32_t kMaxOpen = 127;

// Why and where a JSON text was refused.
struct Fault {
  std::string what;
  std::size_t line = 0;    // 1-based; 0 when the fault has no position
  std::size_t column = 0;  // 1-based byte column within the line
  // "{what} at line {line} column {column}", or `what` alone without a position.
  std::string text() const;
};

// Reads `text` as one JSON document into a JSON value tree: Nil, Bool, UInt,
// SInt, F64, Str, Arr and Map nodes (Map keys unique and in ascending byte
// order). Texts that needed unescaping are kept in `arena`; the others point
// into `text`. Returns false with `fault` filled.
bool parse(std::string_view text, Node& out, std::deque<std::string>& arena, Fault& fault,
           std::uint32_t max_open = kMaxOpen);

enum class Canonical : std::uint8_t {
  Ok,
  Invalid,  // not one JSON document by the rules above (a repeated key included)
  TooDeep,  // a value enclosed by more than `max_depth` arrays and objects
  TooLong,  // the canonical text would exceed `max_bytes`
};

struct Limits {
  std::uint32_t max_open = kMaxOpen;
  std::uint32_t max_depth = UINT32_MAX;
  std::size_t max_bytes = SIZE_MAX;
};

// The canonical text of a JSON text, written straight from the reader without a
// value tree: memory stays proportional to the text. The checks decide in this
// order: Invalid, then TooDeep, then TooLong (a text that breaks several rules
// gets the earliest). `out` is filled only on Ok; `fault` describes Invalid.
Canonical canonicalize(std::string_view text, std::string& out, const Limits& limits = {},
                       Fault* fault = nullptr);

// The canonical text of a JSON value tree (Map nodes keep their keys in
// ascending byte order, as every reader of JSON values builds them): TooDeep
// first, then TooLong. `out` is filled only on Ok.
Canonical canonical_of(const Node& value, std::string& out, const Limits& limits = {});

// The length of the canonical text of a JSON value tree, counted without
// building it (the same rules as canonical_of); once the count passes `cap`
// (less than SIZE_MAX) it stops and the result is some number above `cap`.
std::size_t canonical_size(const Node& value, std::size_t cap = SIZE_MAX - 1);

// True when no value of the tree is enclosed by more than `max_depth` arrays and
// objects (the document itself is at depth 0).
bool within_depth(const Node& value, std::uint32_t max_depth);

// Parts of the canonical text, for writers that lay out their own documents.
void append_string(std::string& out, std::string_view utf8);
void append_uint(std::string& out, std::uint64_t v);
void append_sint(std::string& out, std::int64_t v);
// Shortest round-trip digits d1..dk with the decimal point after position p
// (value = 0.d1..dk x 10^p), laid out as:
//   k <= p <= 16     digits, p - k zeros, ".0"          1e2 -> 100.0
//   0 < p < k        digits with "." after p of them    1.5
//   -5 < p <= 0      "0.", -p zeros, digits             1e-5 -> 0.00001
//   otherwise        d1[.d2..dk]e{p-1}                  1e16, 1.5e-7, 1e300
// with "-" in front of a negative value; 0.0 and -0.0 as "0.0" and "-0.0".
// Non-finite values have no JSON text; callers never pass them.
void append_float(std::string& out, double v);

}  // namespace ov::codec::json_text
