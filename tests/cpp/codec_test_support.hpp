// Helpers shared by the codec tests: MessagePack built by hand, and the round
// trip bytes -> buffered value -> canonical tree -> canonical bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/codec.hpp"
#include "msgpack/reader.hpp"
#include "msgpack/value.hpp"
#include "msgpack/writer.hpp"

namespace ov::codec::testing {

// ---- building input

// Bytes from hexadecimal text; blanks are ignored ("82 a1 61").
inline std::string H(std::string_view hex) {
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  int hi = -1;
  for (char c : hex) {
    const int v = nib(c);
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// Lowercase hexadecimal of bytes, two digits per byte, separated by blanks.
inline std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Canonical encodings of single values, for composing inputs.
inline std::string S(std::string_view s) { ov::mp::Writer w; w.str(s); return w.out; }
inline std::string B(std::string_view s) { ov::mp::Writer w; w.bin(s); return w.out; }
inline std::string U(std::uint64_t v) { ov::mp::Writer w; w.uint(v); return w.out; }
inline std::string I(std::int64_t v) { ov::mp::Writer w; w.sint(v); return w.out; }
inline std::string M(std::uint64_t n) { ov::mp::Writer w; w.map_header(n); return w.out; }
inline std::string A(std::uint64_t n) { ov::mp::Writer w; w.array_header(n); return w.out; }
inline std::string F64(double v) { ov::mp::Writer w; w.f64(v); return w.out; }
inline std::string F32(float v) { ov::mp::Writer w; w.f32(v); return w.out; }
inline const std::string kNil = H("c0");
inline const std::string kTrue = H("c3");
inline const std::string kFalse = H("c2");

// `item` repeated `n` times.
inline std::string repeat(const std::string& item, std::size_t n) {
  std::string out;
  out.reserve(item.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += item;
  return out;
}
// An array of the given element encodings.
inline std::string arr(std::initializer_list<std::string> items) {
  std::string out = A(items.size());
  for (const auto& x : items) out += x;
  return out;
}
// A map of the given key and value encodings.
inline std::string map(std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string out = M(entries.size());
  for (const auto& [k, v] : entries) out += k + v;
  return out;
}
// An array of text elements.
inline std::string texts(std::initializer_list<std::string_view> items) {
  std::string out = A(items.size());
  for (auto x : items) out += S(x);
  return out;
}

// ---- running the codec

// Either the canonical bytes written back, or the decode error text.
struct Outcome {
  bool ok = false;
  std::string bytes;  // when ok
  std::string error;  // when not ok

  // "ok: <hex>" or "error: <text>", which reads well in a failed expectation.
  std::string show() const { return ok ? "ok: " + hex(bytes) : "error: " + error; }
};

// Decodes `input` as one buffered value (the whole input, depth budget 1024),
// reads it as `t` and writes the tree back. `prepare` may look at or change the
// buffered value and the decode context before the value is read.
inline Outcome run(const Type& t, std::string_view input,
                   const std::function<void(ov::mp::Value&, Ctx&)>& prepare = {}) {
  ov::mp::Reader r(input);
  ov::mp::Err e;
  ov::mp::Value v;
  Outcome o;
  if (!ov::mp::decode_value(r, v, e)) {
    o.error = "decoder: " + e.text;
    return o;
  }
  if (r.remaining() != 0) {
    o.error = "test input has trailing bytes";
    return o;
  }
  Ctx c;
  if (prepare) prepare(v, c);
  Node n;
  if (!read(t, v, n, c)) {
    o.error = c.err.text;
    return o;
  }
  ov::mp::Writer w;
  write(w, n);
  if (w.failed) {
    o.error = "write failed";
    return o;
  }
  o.ok = true;
  o.bytes = std::move(w.out);
  return o;
}

// What a case expects: the written bytes (`ok`), or an error text.
struct Want {
  bool ok;
  std::string text;  // bytes when ok, the error text otherwise
  std::string show() const { return ok ? "ok: " + hex(text) : "error: " + text; }
};
inline Want ok(std::string bytes) { return {true, std::move(bytes)}; }
inline Want err(std::string text) { return {false, std::move(text)}; }

struct Case {
  std::string name;
  std::string input;
  Want want;
};

inline void check(const Type& t, const Case& c) {
  const Outcome o = run(t, c.input);
  EXPECT_EQ(o.show(), c.want.show()) << c.name << "\n  input: " << hex(c.input);
}
inline void check_all(const Type& t, std::initializer_list<Case> cases) {
  for (const Case& c : cases) check(t, c);
}

// Type builders for test-only declarations.
constexpr Type record_type(const Record& r) { return Type{.k = K::Record, .rec = &r}; }
constexpr Type enum_type(const Enum& e) { return Type{.k = K::Enum, .enm = &e}; }

}  // namespace ov::codec::testing
