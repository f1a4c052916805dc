// Compact-hex cases over the codec test support: input and expected output are
// written as unbroken hexadecimal, errors as "error: " and the text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec_test_support.hpp"

namespace ov::test {

inline std::string compact_hex(std::string_view bytes) {
  std::string h = ov::codec::testing::hex(bytes);
  h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
  return h;
}

// Reads hex-encoded MessagePack as `t` and writes it back: the output in hex, or "error: " and the text.
inline std::string roundtrip(const ov::codec::Type& t, const std::string& in_hex) {
  const auto o = ov::codec::testing::run(t, ov::codec::testing::H(in_hex));
  return o.ok ? compact_hex(o.bytes) : "error: " + o.error;
}

// The hex of a text in its canonical str form.
inline std::string s(const std::string& text) { return compact_hex(ov::codec::testing::S(text)); }
// The hex of bytes (a text's UTF-8, say) in their canonical bin form.
inline std::string b(const std::string& bytes) { return compact_hex(ov::codec::testing::B(bytes)); }
// A 64-bit float as written, in hex: 0xcb and its eight big-endian bytes.
inline std::string d(double x) { return compact_hex(ov::codec::testing::F64(x)); }

// The hex of a map (`map`) or array header of `n` entries, in its smallest form.
inline std::string header(bool map, std::size_t n) {
  return compact_hex(map ? ov::codec::testing::M(n) : ov::codec::testing::A(n));
}
// A map from alternating key and value hex; an array of element hex.
inline std::string m(std::initializer_list<std::string> kv) {
  std::string out = header(true, kv.size() / 2);
  for (const std::string& x : kv) out += x;
  return out;
}
inline std::string a(std::initializer_list<std::string> items) {
  std::string out = header(false, items.size());
  for (const std::string& x : items) out += x;
  return out;
}
inline std::string err(const std::string& text) { return "error: " + text; }

// The hex of a canonical method body: {"method": name, "params": params}.
inline std::string method_body(const std::string& name, const std::string& params) {
  return "82" + s("method") + s(name) + s("params") + params;
}

// A semantic digest, "sha256:" and 64 lowercase hexadecimal digits, all `digit`.
inline std::string dg(char digit) { return s("sha256:" + std::string(64, digit)); }

// The params of an operation whose single field is `request`.
inline std::string request_params(const std::string& request) { return "81" + s("request") + request; }

// A record's entries (field name, value hex) in the order given; edits keep that order.
struct Entries {
  std::vector<std::pair<std::string, std::string>> items;

  Entries with(const std::string& name, const std::string& value) const {
    Entries e = *this;
    for (auto& [k, v] : e.items)
      if (k == name) { v = value; return e; }
    e.items.emplace_back(name, value);
    return e;
  }
  Entries without(const std::string& name) const {
    Entries e;
    for (const auto& kv : items)
      if (kv.first != name) e.items.push_back(kv);
    return e;
  }
  Entries reversed() const { return Entries{{items.rbegin(), items.rend()}}; }
  // The map form (keys as str) and the sequence form; `values(n)`: the first n values.
  std::string map() const {
    std::string out = header(true, items.size());
    for (const auto& [k, v] : items) out += s(k) + v;
    return out;
  }
  std::string seq() const { return header(false, items.size()) + values(items.size()); }
  // The map form keyed by field index (positive fixints, fewer than 128 fields).
  std::string by_index() const {
    std::string out = header(true, items.size());
    for (std::size_t k = 0; k < items.size(); ++k)
      out += std::string(1, "0123456789abcdef"[k / 16]) + "0123456789abcdef"[k % 16] + items[k].second;
    return out;
  }
  // The map form with the key of `name` spelled as `key_hex` (an index key, say).
  std::string keyed(const std::string& name, const std::string& key_hex) const {
    std::string out = header(true, items.size());
    for (const auto& [k, v] : items) out += (k == name ? key_hex : s(k)) + v;
    return out;
  }
  // The sequence form followed by `extra_count` surplus values (`extra`, hex).
  std::string seq_plus(const std::string& extra, std::size_t extra_count) const {
    return header(false, items.size() + extra_count) + values(items.size()) + extra;
  }
  // The expected part of an unknown-field message: one of `a`, `b`, ...
  std::string names() const {
    std::string out = "one of ";
    for (std::size_t k = 0; k < items.size(); ++k) out += (k ? ", `" : "`") + items[k].first + "`";
    return out;
  }
  std::string values(std::size_t n) const {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += items[k].second;
    return out;
  }
};

struct Case {
  std::string in;
  std::string out;
};

// One case: the output for `in`; an accepted output, read again, must be
// written back unchanged (canonical output is a fixed point).
inline void check_case(const ov::codec::Type& t, const Case& c) {
  EXPECT_EQ(roundtrip(t, c.in), c.out) << c.in.substr(0, 200);
  if (c.out.rfind("error:", 0) != 0) {
    EXPECT_EQ(roundtrip(t, c.out), c.out) << "read again: " << c.out.substr(0, 200);
  }
}

inline void check(const ov::codec::Type& t, std::span<const Case> cases) {
  for (const Case& c : cases) check_case(t, c);
}
inline void check(const ov::codec::Type& t, std::initializer_list<Case> cases) {
  for (const Case& c : cases) check_case(t, c);
}

}  // namespace ov::test
