#include "msgpack/intake.hpp"

namespace ov::mp {
namespace {

// Bytes left after `pos`; zero when `pos` already stands at or past the end.
std::uint64_t remaining(std::span<const std::uint8_t> in, std::uint64_t pos) noexcept {
  const std::uint64_t size = in.size();
  return pos < size ? size - pos : 0;
}

// Advances `pos` over a run of `n` bytes that must end within the input.
bool skip_bytes(std::span<const std::uint8_t> in, std::uint64_t& pos, std::uint64_t n) noexcept {
  if (pos > in.size() || n > remaining(in, pos)) return false;
  pos += n;
  return true;
}

// Reads a `width`-byte length, then skips that many bytes plus `extra` (the type byte of an ext).
bool skip_sized(std::span<const std::uint8_t> in, std::uint64_t& pos, unsigned width,
                std::uint64_t extra) noexcept {
  std::uint64_t len = 0;
  return msgpack_read_be_len(in, pos, width, len) && skip_bytes(in, pos, len + extra);
}

}  // namespace

bool msgpack_read_be_len(std::span<const std::uint8_t> in, std::uint64_t& pos, unsigned width,
                         std::uint64_t& out) noexcept {
  if ((width != 1 && width != 2 && width != 4) || pos > in.size() || width > remaining(in, pos))
    return false;
  std::uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) value = value << 8 | in[pos + i];
  pos += width;
  out = value;
  return true;
}

bool msgpack_skip_values(std::span<const std::uint8_t> in, std::uint64_t& pos, std::uint64_t count,
                         std::uint64_t depth, std::uint64_t& budget, std::uint64_t max_depth) noexcept {
  // Every value needs at least its marker byte and one unit of budget.
  if (count > remaining(in, pos) || count > budget) return false;
  if (count == 0) return true;
  if (depth == UINT64_MAX) return false;  // the elements would lie beyond any representable depth
  for (std::uint64_t i = 0; i < count; ++i)
    if (!msgpack_skip_value(in, pos, depth + 1, budget, max_depth)) return false;
  return true;
}

bool msgpack_skip_value(std::span<const std::uint8_t> in, std::uint64_t& pos, std::uint64_t depth,
                        std::uint64_t& budget, std::uint64_t max_depth) noexcept {
  if (depth > max_depth || budget == 0) return false;
  --budget;
  if (pos >= in.size()) return false;
  const std::uint8_t m = in[pos++];

  if (m <= 0x7f || m >= 0xe0) return true;                      // positive / negative fixint
  if (m >= 0xa0 && m <= 0xbf) return skip_bytes(in, pos, m & 0x1f);  // fixstr
  if (m >= 0x90 && m <= 0x9f) return msgpack_skip_values(in, pos, m & 0x0f, depth, budget, max_depth);
  if (m >= 0x80 && m <= 0x8f)
    return msgpack_skip_values(in, pos, 2u * (m & 0x0f), depth, budget, max_depth);

  std::uint64_t n = 0;
  switch (m) {
    case 0xc0: case 0xc2: case 0xc3: return true;  // nil, false, true
    case 0xc1: return false;                       // never used
    case 0xd9: case 0xc4: return skip_sized(in, pos, 1, 0);  // str 8, bin 8
    case 0xda: case 0xc5: return skip_sized(in, pos, 2, 0);  // str 16, bin 16
    case 0xdb: case 0xc6: return skip_sized(in, pos, 4, 0);  // str 32, bin 32
    case 0xc7: return skip_sized(in, pos, 1, 1);             // ext 8: type byte + data
    case 0xc8: return skip_sized(in, pos, 2, 1);             // ext 16
    case 0xc9: return skip_sized(in, pos, 4, 1);             // ext 32
    case 0xcc: case 0xd0: return skip_bytes(in, pos, 1);     // uint 8, int 8
    case 0xcd: case 0xd1: return skip_bytes(in, pos, 2);     // uint 16, int 16
    case 0xd4: return skip_bytes(in, pos, 2);                // fixext 1
    case 0xd5: return skip_bytes(in, pos, 3);                // fixext 2
    case 0xca: case 0xce: case 0xd2: return skip_bytes(in, pos, 4);  // float 32, uint 32, int 32
    case 0xd6: return skip_bytes(in, pos, 5);                // fixext 4
    case 0xcb: case 0xcf: case 0xd3: return skip_bytes(in, pos, 8);  // float 64, uint 64, int 64
    case 0xd7: return skip_bytes(in, pos, 9);                // fixext 8
    case 0xd8: return skip_bytes(in, pos, 17);               // fixext 16
    case 0xdc: case 0xdd:                                    // array 16, array 32
      return msgpack_read_be_len(in, pos, m == 0xdc ? 2 : 4, n) &&
             msgpack_skip_values(in, pos, n, depth, budget, max_depth);
    case 0xde: case 0xdf:                                    // map 16, map 32
      return msgpack_read_be_len(in, pos, m == 0xde ? 2 : 4, n) &&
             msgpack_skip_values(in, pos, 2 * n, depth, budget, max_depth);
  }
  return false;  // unreachable: every marker is dispatched above
}

bool msgpack_walk_whole(std::span<const std::uint8_t> in) noexcept {
  const WalkLimits limits;
  std::uint64_t pos = 0;
  std::uint64_t budget = limits.items;
  return msgpack_skip_value(in, pos, 0, budget, limits.max_depth) && pos == in.size();
}

}  // namespace ov::mp
