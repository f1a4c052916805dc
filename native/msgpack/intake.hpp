// Structural walk of untrusted MessagePack: reads only markers and lengths,
// allocates nothing, recursion bounded by the maximum depth, visits bounded by
// the item budget. Run it before any decoder allocates for the input.
#pragma once

#include <cstdint>
#include <span>

namespace ov::mp {

struct WalkLimits {
  std::uint64_t max_depth = 64;
  std::uint64_t items = 1'000'000;
};

// Reads a big-endian unsigned integer of `width` (1, 2 or 4) bytes at `pos` and
// advances `pos`. Fails, leaving `pos` unchanged, when the bytes are not all there
// or the width is unsupported.
bool msgpack_read_be_len(std::span<const std::uint8_t> in, std::uint64_t& pos, unsigned width,
                         std::uint64_t& out) noexcept;

// Walks exactly one value at `pos` (which has depth `depth`); on success `pos`
// stands just behind it. Every visited value costs one unit of `budget`. On
// failure `pos` and `budget` carry no meaning.
bool msgpack_skip_value(std::span<const std::uint8_t> in, std::uint64_t& pos, std::uint64_t depth,
                        std::uint64_t& budget, std::uint64_t max_depth) noexcept;

// Walks `count` consecutive values, each at `depth + 1`. A count larger than the
// remaining bytes or the remaining budget fails before any value is read.
bool msgpack_skip_values(std::span<const std::uint8_t> in, std::uint64_t& pos, std::uint64_t count,
                         std::uint64_t depth, std::uint64_t& budget, std::uint64_t max_depth) noexcept;

// One value from position 0 at depth 0 under the default WalkLimits, with no
// trailing bytes after it.
bool msgpack_walk_whole(std::span<const std::uint8_t> in) noexcept;

}  // namespace ov::mp
