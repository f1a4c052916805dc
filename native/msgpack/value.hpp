// The buffered self-describing value: what a MessagePack value is held as until
// the type that reads it is known (the params of a request wait for their
// operation's name). It keeps the integer marker width, because keys and tags
// count as indexes only in the 8-bit and 64-bit unsigned forms.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "msgpack/error.hpp"
#include "msgpack/reader.hpp"

namespace ov::mp {

// Exact conversions between the bits of a 32-bit float and a double. The
// hardware conversions set a NaN's quiet bit; these keep a signalling NaN and
// its payload, so a 32-bit float read and written again keeps every bit.
constexpr double f32_bits_to_double(std::uint32_t bits) {
  if ((bits & 0x7f800000u) != 0x7f800000u || (bits & 0x007fffffu) == 0)
    return static_cast<double>(std::bit_cast<float>(bits));
  const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
  return std::bit_cast<double>(sign | 0x7ff0000000000000ull | static_cast<std::uint64_t>(bits & 0x007fffffu) << 29);
}
// The 32-bit float nearest `d`, rounding to nearest-even: a finite value past the single range
// saturates to the largest single or, from halfway to 2^128 on, to infinity (never an
// out-of-range cast); a NaN keeps its sign, its quiet bit and the top of its payload (a
// signalling NaN whose kept payload would be empty becomes quiet, never infinite).
constexpr std::uint32_t double_to_f32_bits(double d) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  if ((bits & 0x7ff0000000000000ull) != 0x7ff0000000000000ull) {
    const double mag = d < 0 ? -d : d;
    if (mag >= 0x1.ffffffp127) return sign | 0x7f800000u;
    if (mag > 0x1.fffffep127) return sign | 0x7f7fffffu;
    return std::bit_cast<std::uint32_t>(static_cast<float>(d));
  }
  if ((bits & 0x000fffffffffffffull) == 0) return sign | 0x7f800000u;
  std::uint32_t mantissa = static_cast<std::uint32_t>((bits & 0x000fffffffffffffull) >> 29);
  if (mantissa == 0) mantissa = 0x00400000u;
  return sign | 0x7f800000u | mantissa;
}

struct Value {
  enum Kind : std::uint8_t {
    Bool, U8, U16, U32, U64, I8, I16, I32, I64, F32, F64, Char,
    String, Str, ByteBuf, Bytes, None, Some, Unit, Newtype, Seq, Map
  };
  Kind kind = Unit;
  bool b = false;
  bool from_str = false;     // Bytes that arrived as a str holding invalid UTF-8
  bool packed = false;       // a Seq kept undecoded: see `decode_value`
  std::uint64_t u = 0;   // unsigned kinds; also the code point of Char
  std::int64_t i = 0;    // signed kinds
  double f = 0;          // F32 (widened exactly) and F64
  std::string_view s;    // text (String, Str) or bytes (ByteBuf, Bytes); a packed Seq's elements; borrowed from the input
  std::vector<Value> items;  // Seq elements (none while packed); Map keys and values interleaved; Some/Newtype content

  bool is_text() const { return kind == String || kind == Str; }
  bool is_bytes() const { return kind == ByteBuf || kind == Bytes; }
  bool is_unsigned() const { return kind >= U8 && kind <= U64; }
  bool is_signed() const { return kind >= I8 && kind <= I64; }
  bool is_int() const { return kind >= U8 && kind <= I64; }
  bool is_float() const { return kind == F32 || kind == F64; }
  bool is_nil() const { return kind == Unit || kind == None; }
  std::size_t map_len() const { return items.size() / 2; }
  // The element count of a Seq, packed or not.
  std::size_t seq_len() const { return packed ? static_cast<std::size_t>(u) : items.size(); }
};

// The words for a buffered value in a decode error.
Unexpected unexpected(const Value& v);

// Reads one complete value from the stream (nesting spends the reader's budget).
// Reservations are capped by the bytes left in the input, so a header that
// promises more than the input holds costs no large allocation.
//
// A non-empty array whose elements are all scalars or empty containers (a list
// of numbers, texts or bytes, say) is checked and kept packed: `s` holds its
// elements' bytes and `u` their count, and no element is buffered until a
// reader takes it (`for_each_item`, or `unpack` for readers that index). Such
// a list costs no memory per element, whatever its length.
bool decode_value(Reader& r, Value& out, Err& e);

// Checks one complete value as `decode_value` does (same refusals, same depth
// budget) without keeping anything: for values whose only fate is to be refused
// or dropped.
bool skip_value(Reader& r, Err& e);

// Decodes the next element of a packed list's bytes (checked when the list was
// packed) into `v`, which may hold an earlier element: everything a reader
// looks at is set anew.
void decode_item(Reader& r, Value& v);

// Turns a packed Seq into one holding its elements (nothing else changes).
void unpack(Value& v);

// Calls `visit(Value&)` on each element of a Seq in order, until it returns
// false; a packed Seq hands out its elements one at a time, decoded into one
// reused value. Returns whether every visit returned true.
template <class F>
bool for_each_item(Value& v, F&& visit) {
  if (!v.packed) {
    for (Value& x : v.items)
      if (!visit(x)) return false;
    return true;
  }
  Reader r(v.s);
  Value x;
  for (std::uint64_t k = 0; k < v.u; ++k) {
    decode_item(r, x);
    if (!visit(x)) return false;
  }
  return true;
}

// An integer of any width as an unsigned 64-bit value; false when negative or not an integer.
bool int_as_u64(const Value& v, std::uint64_t& out);
// An integer of any width as signed 64-bit; false when it does not fit or is not an integer.
bool int_as_i64(const Value& v, std::int64_t& out);
// The index form of a key or tag: only positive fixint/uint 8 and uint 64.
inline bool index_form(const Value& v) { return v.kind == Value::U8 || v.kind == Value::U64; }

}  // namespace ov::mp
