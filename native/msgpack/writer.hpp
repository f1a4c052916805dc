// The canonical MessagePack writer: smallest integer forms, 64-bit floats as 0xcb,
// text as str, byte payloads as bin, shortest headers. A count that does not fit
// its 32-bit header marks the write as failed instead of writing a wrong header;
// running out of memory surfaces as std::bad_alloc, which entry points catch.
//
// A writer may carry a cap on the bytes it holds (a capped sink): every write
// (a marker with its fixed-width value, a length header, a payload) is taken
// whole when it fits within the cap and refused whole otherwise, which marks the
// writer failed and `over_cap`; after the first refusal nothing more is
// appended. So a writer whose cap is n accepts output of exactly n bytes and
// fails at n + 1.
//
// A counting writer (`Writer::counting(limit)`) is the same capped sink that
// keeps only the count: it takes and refuses writes exactly as a writer capped
// at `limit` would, but appends nothing, so measuring a large value costs no
// buffer. `size()` is the count of bytes taken. It rides on the cap check:
// its `cap` stays 0, so every non-empty write leaves the fast path for the
// cold one, which counts instead of failing; the ordinary writer's fast path
// is the same single comparison as without counting.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgpack/byte_order.hpp"

namespace ov::mp {

// The canonical encodings of a number, stored at `q` (room for 9 bytes); each
// returns the end of what it stored. Integers take their smallest form, floats
// their own width.
inline char* put_uint(char* q, std::uint64_t v) {
  if (v <= 0x7f) { *q = static_cast<char>(v); return q + 1; }
  if (v <= 0xff) { q[0] = static_cast<char>(0xcc); q[1] = static_cast<char>(v); return q + 2; }
  if (v <= 0xffff) { q[0] = static_cast<char>(0xcd); store_be16(q + 1, static_cast<std::uint16_t>(v)); return q + 3; }
  if (v <= 0xffffffffu) { q[0] = static_cast<char>(0xce); store_be32(q + 1, static_cast<std::uint32_t>(v)); return q + 5; }
  q[0] = static_cast<char>(0xcf);
  store_be64(q + 1, v);
  return q + 9;
}
inline char* put_sint(char* q, std::int64_t v) {
  if (v >= 0) return put_uint(q, static_cast<std::uint64_t>(v));
  const auto u = static_cast<std::uint64_t>(v);
  if (v >= -32) { *q = static_cast<char>(u); return q + 1; }
  if (v >= -128) { q[0] = static_cast<char>(0xd0); q[1] = static_cast<char>(u); return q + 2; }
  if (v >= -32768) { q[0] = static_cast<char>(0xd1); store_be16(q + 1, static_cast<std::uint16_t>(u)); return q + 3; }
  if (v >= INT32_MIN) { q[0] = static_cast<char>(0xd2); store_be32(q + 1, static_cast<std::uint32_t>(u)); return q + 5; }
  q[0] = static_cast<char>(0xd3);
  store_be64(q + 1, u);
  return q + 9;
}
inline char* put_f32_bits(char* q, std::uint32_t bits) {
  q[0] = static_cast<char>(0xca);
  store_be32(q + 1, bits);
  return q + 5;
}
inline char* put_f64_bits(char* q, std::uint64_t bits) {
  q[0] = static_cast<char>(0xcb);
  store_be64(q + 1, bits);
  return q + 9;
}

class Writer {
 public:
  std::string out;
  bool failed = false;
  bool over_cap = false;  // the failure was the cap's refusal (not a count too large for a header)
  std::size_t cap = SIZE_MAX;

  Writer() = default;
  explicit Writer(std::size_t cap_bytes) : cap(cap_bytes) {}

  // A writer that counts the bytes it would hold, at most `limit`, and stores none.
  static Writer counting(std::size_t limit) {
    Writer w(0);
    w.counting_ = true;
    w.limit_ = limit;
    return w;
  }

  // The bytes taken so far: held in `out`, or counted.
  std::size_t size() const { return counting_ ? counted_ : out.size(); }

  void nil() { if (room(1)) byte(0xc0); }
  void boolean(bool v) { if (room(1)) byte(v ? 0xc3 : 0xc2); }
  void uint(std::uint64_t v) { fixed(put_uint, v); }
  void sint(std::int64_t v) { fixed(put_sint, v); }
  void f32(float v) { f32_bits(std::bit_cast<std::uint32_t>(v)); }
  void f32_bits(std::uint32_t bits) { fixed(put_f32_bits, bits); }
  void f64(double v) { fixed(put_f64_bits, std::bit_cast<std::uint64_t>(v)); }
  void str(std::string_view s) { if (header(s.size(), 0xa0, 31, 0xd9, 0xda, 0xdb)) raw(s); }
  void bin(std::string_view s) { if (header(s.size(), 0, 0, 0xc4, 0xc5, 0xc6)) raw(s); }
  void array_header(std::uint64_t n) { header(n, 0x90, 15, 0, 0xdc, 0xdd); }
  void map_header(std::uint64_t n) { header(n, 0x80, 15, 0, 0xde, 0xdf); }
  void raw(std::string_view s) { if (room(s.size())) out.append(s); }

 private:
  bool counting_ = false;
  std::size_t counted_ = 0, limit_ = 0;

  // Whether `n` more bytes are to be appended now. False when the writer has
  // failed, when the cap refuses them (failing the writer), and when a counting
  // writer has counted them instead.
  bool room(std::size_t n) {
    if (failed) return false;
    if (n <= cap - out.size()) [[likely]] return true;
    return take_or_refuse(n);
  }
  [[gnu::noinline, gnu::cold]] bool take_or_refuse(std::size_t n) {
    if (counting_ && n <= limit_ - counted_) counted_ += n;
    else failed = over_cap = true;
    return false;
  }
  void byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
  // One number in its canonical encoding, taken whole or refused whole.
  template <class V>
  void fixed(char* (*put)(char*, V), V v) {
    char buf[9];
    const auto n = static_cast<std::size_t>(put(buf, v) - buf);
    if (room(n)) out.append(buf, n);
  }
  // One append of the `n` bytes (1, 2 or 4), not one per byte.
  void be(std::uint64_t v, unsigned n) {
    char buf[4];
    if (n == 1) buf[0] = static_cast<char>(v);
    else if (n == 2) store_be16(buf, static_cast<std::uint16_t>(v));
    else store_be32(buf, static_cast<std::uint32_t>(v));
    out.append(buf, n);
  }
  // fix form up to `fix_max` (when fix != 0), then the 8-bit (when m8 != 0), 16-bit and 32-bit forms.
  // Returns whether the writer may go on (the payload of a str or bin follows): after a header
  // that was appended, or counted.
  bool header(std::uint64_t n, std::uint8_t fix, std::uint64_t fix_max, std::uint8_t m8, std::uint8_t m16, std::uint8_t m32) {
    if (fix && n <= fix_max) {
      if (!room(1)) return !failed;
      byte(static_cast<std::uint8_t>(fix | n));
    } else if (m8 && n <= 0xff) {
      if (!room(2)) return !failed;
      byte(m8);
      be(n, 1);
    } else if (n <= 0xffff) {
      if (!room(3)) return !failed;
      byte(m16);
      be(n, 2);
    } else if (n <= 0xffffffffu) {
      if (!room(5)) return !failed;
      byte(m32);
      be(n, 4);
    } else {
      failed = true;
      return false;
    }
    return true;
  }
};

}  // namespace ov::mp
