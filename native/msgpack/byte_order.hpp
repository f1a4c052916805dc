// Big-endian loads and stores of 2, 4 and 8 bytes: MessagePack's byte order
// for lengths, counts and numbers.
#pragma once

#include <cstdint>
#include <cstring>

namespace ov::mp {

inline std::uint16_t load_be16(const void* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return __builtin_bswap16(v);
}
inline std::uint32_t load_be32(const void* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline std::uint64_t load_be64(const void* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void store_be16(void* q, std::uint16_t v) { v = __builtin_bswap16(v); std::memcpy(q, &v, 2); }
inline void store_be32(void* q, std::uint32_t v) { v = __builtin_bswap32(v); std::memcpy(q, &v, 4); }
inline void store_be64(void* q, std::uint64_t v) { v = __builtin_bswap64(v); std::memcpy(q, &v, 8); }

}  // namespace ov::mp
