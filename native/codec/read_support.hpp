// Reading helpers shared by the record and the enumeration readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/codec.hpp"

namespace ov::codec::detail {

inline std::string with_number(std::string_view a, std::uint64_t n, std::string_view b = {}) {
  std::string s(a);
  s += std::to_string(n);
  s += b;
  return s;
}

// An index key or tag: positive fixint, uint 8 or uint 64; in the byte-stream
// intake an unsigned integer of any width.
inline bool index_key(const Value& v, const Ctx& c) { return index_form(v) || (c.stream && v.is_unsigned()); }

void stream_bytes_as_list(Value& v, std::size_t take, const Ctx& c);

std::string leftover_elements(std::size_t total, std::size_t taken, const Ctx& c);

}  // namespace ov::codec::detail
