/*
 * Computes the process-wide shard count once; for example, 6 processors give 4 × 6 = 24, rounded
 * up to 32.
 */
#include "engine/core/sharded_map.hpp"

#include <bit>
#include <thread>

namespace ov::engine {

std::size_t shard_count() {
  static const std::size_t count = [] {
    const unsigned cpus = std::thread::hardware_concurrency();
    return cpus == 0 ? std::size_t{4} : std::bit_ceil(std::size_t{4} * cpus);
  }();
  return count;
}

}  // namespace ov::engine
