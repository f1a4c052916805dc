#include "engine/core/sharded_map.hpp"

#include <bit>
#include <functional>
#include <random>
#include <thread>

namespace ov::engine {

std::size_t shard_count() {
  static const std::size_t count = [] {
    const unsigned cpus = std::thread::hardware_concurrency();
    return cpus == 0 ? std::size_t{4} : std::bit_ceil(std::size_t{4} * cpus);
  }();
  return count;
}

SeededHash::SeededHash() {
  std::random_device source;
  seed = (std::uint64_t{source()} << 32) | source();
}

std::size_t SeededHash::operator()(std::string_view s) const noexcept {
  // Mix the seed into the standard string hash so each map orders its keys differently.
  std::uint64_t h = std::hash<std::string_view>{}(s) ^ seed;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

}  // namespace ov::engine
