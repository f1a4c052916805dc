// Decode errors and the words that describe an unexpected value.
//
// Every reader of the protocol reports a failed decode as one error text. The
// texts are part of the wire contract, so they are built here, in one place, and
// only on the error path: the success path formats nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov::mp {

// The error value of every reader: the finished text. Readers return `false`
// after filling it; the first failure wins and travels up unchanged.
struct Err {
  std::string text;
  bool set = false;

  // Always returns false so that `return e.fail(...)` reads naturally.
  bool fail(std::string t) {
    text = std::move(t);
    set = true;
    return false;
  }
};

// What a reader was given instead of what it expected.
struct Unexpected {
  enum Kind : std::uint8_t {
    Bool, Unsigned, Signed, Float, Char, Str, Bytes, Unit, Option, Newtype,
    Seq, Map, Enum, UnitVariant, NewtypeVariant, TupleVariant, StructVariant, Other
  };
  Kind kind = Unit;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string_view s;  // text of Str (valid UTF-8) or Other

  static Unexpected of(Kind k) { Unexpected x; x.kind = k; return x; }
  static Unexpected boolean(bool v) { Unexpected x; x.kind = Bool; x.b = v; return x; }
  static Unexpected unsigned_(std::uint64_t v) { Unexpected x; x.kind = Unsigned; x.u = v; return x; }
  static Unexpected signed_(std::int64_t v) { Unexpected x; x.kind = Signed; x.i = v; return x; }
  static Unexpected float_(double v) { Unexpected x; x.kind = Float; x.f = v; return x; }
  static Unexpected str(std::string_view v) { Unexpected x; x.kind = Str; x.s = v; return x; }
  static Unexpected other(std::string_view v) { Unexpected x; x.kind = Other; x.s = v; return x; }
};

void append_unexpected(std::string& out, const Unexpected& u);
std::string describe(const Unexpected& u);

// "invalid type: {}, expected {}"
std::string invalid_type(const Unexpected& u, std::string_view expected);
// "invalid value: {}, expected {}"
std::string invalid_value(const Unexpected& u, std::string_view expected);
// "invalid length {}, expected {}"
std::string invalid_length(std::uint64_t n, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
// "unknown field `{}`, expected {}" (names listed) or ", there are no fields".
std::string unknown_field(std::string_view key, std::span<const std::string_view> names);
// "unknown variant `{}`, expected {}" (names listed) or ", there are no variants".
std::string unknown_variant(std::string_view key, std::span<const std::string_view> names);
// One name: `a`; two: `a` or `b`; more: one of `a`, `b`, `c`.
void append_name_list(std::string& out, std::span<const std::string_view> names);
// "{n} elements in sequence" / "1 element in sequence" (and "in map").
std::string elements_in(std::uint64_t n, std::string_view what);
// "{text} with {n} elements" / "with 1 element".
std::string with_elements(std::string_view text, std::uint64_t n);

// The stream decoder's own failures.
inline constexpr std::string_view kMarkerEof = "IO error while reading marker: failed to fill whole buffer";
inline constexpr std::string_view kDataEof = "IO error while reading data: failed to fill whole buffer";
inline constexpr std::string_view kPayloadEof = "IO error while reading data: unexpected end of file";
inline constexpr std::string_view kDepthLimit = "depth limit exceeded";

// The name of a marker byte as error texts print it, e.g. FixStr(1), Reserved.
std::string marker_name(std::uint8_t marker);
std::string wrong_marker(std::uint8_t marker);
// "string found to be invalid utf8: {}" for the given bytes (which must be invalid).
std::string invalid_utf8(std::string_view bytes);

}  // namespace ov::mp
