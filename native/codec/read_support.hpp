// Reading helpers shared by the record and the enumeration readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Lists read straight from their packed bytes (read_packed.cpp). Each takes
// exactly the elements the general reader takes, with the same output, and
// returns false at the first element it does not take: the caller then reads
// the list by the general path, which refuses that element as always.
//
// The elements of a packed list of numbers of kind `elem` (an integer or float
// kind), written as a canonical array.
bool packed_numbers(K elem, const Value& list, ov::mp::Writer& w);
// The elements of a packed list as the plain text reader takes them.
bool packed_texts(const Value& list, std::vector<std::string_view>& texts);

}  // namespace ov::codec::detail
