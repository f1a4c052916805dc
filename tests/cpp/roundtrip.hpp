// Compact-hex cases over the codec test support: input and expected output are
// written as unbroken hexadecimal, errors as "error: " and the text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>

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
