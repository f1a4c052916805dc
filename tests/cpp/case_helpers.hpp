// Small builders and checks that several request-operation tests share, over
// the compact-hex cases of roundtrip.hpp.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace ov::test {

// `n` copies of `x`, one after the other.
inline std::string repeat(const std::string& x, std::size_t n) {
  std::string out;
  out.reserve(x.size() * n);
  for (std::size_t k = 0; k < n; ++k) out += x;
  return out;
}

// An array of `n` copies of `item`, its header in the smallest form.
inline std::string list(std::size_t n, const std::string& item) { return header(false, n) + repeat(item, n); }

// A one-entry map: `key` as str and the `value` hex.
inline std::string one(const std::string& key, const std::string& value) { return "81" + s(key) + value; }

// A digest of 32 equal bytes in its one wire form: d9 40 and 64 lowercase hex digits.
inline std::string digest(char nibble) { return s(std::string(64, nibble)); }

// The first `n` entries.
inline Entries first(const Entries& e, std::size_t n) {
  return Entries{{e.items.begin(), e.items.begin() + static_cast<std::ptrdiff_t>(n)}};
}

// The map form of `e` with one more entry, `name` again.
inline std::string twice(const Entries& e, const std::string& name, const std::string& value) {
  Entries out = e;
  out.items.emplace_back(name, value);
  return out.map();
}

// Cases read as request method bodies ({"method": name, "params": ...}).
inline void check_methods(std::initializer_list<Case> cases) { check(ov::protocol::t_method, cases); }

}  // namespace ov::test
