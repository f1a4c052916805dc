// The seeded generator of the numeric toolkit and its drawing primitives, and
// the sampling kernels built on them (normal, uniform, integers, choice and
// permutation indices).
//
// Every drawing call builds its own SeededGenerator from an explicit 64-bit
// seed: the ChaCha20 keystream (64-bit block counter, 64-bit stream number 0)
// keyed by the PCG32 expansion of the seed. The word sequence, and every recipe
// that turns words into values, is fixed bit for bit, so a sample can always be
// reproduced from its seed on any platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// The eight key words (state words 4..11) for a 64-bit seed (PCG32 expansion).
std::array<std::uint32_t, 8> expand_seed(std::uint64_t seed);

// The ChaCha block function with 20 rounds: `out` = rounds(in) + in, word by word.
void chacha20_block(const std::array<std::uint32_t, 16>& in, std::array<std::uint32_t, 16>& out);

class SeededGenerator {
 public:
  explicit SeededGenerator(std::uint64_t seed);

  std::uint32_t next_word32();
  std::uint64_t next_word64();  // first word is the low half

  double draw_unit();       // [0, 1): (w >> 11) * 2^-53
  double draw_open_unit();  // (0, 1): [1, 2) from the top 52 bits, minus (1 - 2^-53)

  // Integer in [0, n) from 64-bit draws (widening multiply with rejection); n >= 1.
  std::uint64_t draw_below(std::uint64_t n);
  // Integer in [lo, hi] from 32-bit draws; lo <= hi.
  std::uint32_t draw_inclusive32(std::uint32_t lo, std::uint32_t hi);

  // One standard normal deviate (Ziggurat, 256 layers).
  double standard_normal();

 private:
  void refill();

  std::array<std::uint32_t, 16> state_{};  // counter words 12/13 hold the next block's counter
  std::array<std::uint32_t, 64> buffer_{};
  std::size_t index_ = 64;  // next unread word of buffer_
};

// Uniform floats in [low, high) for finite low < high. Callers check that
// high - low is finite; the constructor throws std::runtime_error (the abort
// path, an internal fault) when it is not.
class FloatRange {
 public:
  FloatRange(double low, double high);
  double draw(SeededGenerator& g) const;
  double low() const { return low_; }
  double scale() const { return scale_; }

 private:
  double low_;
  double scale_;
};

// `amount` distinct indices below `length` (amount <= length <= 2^32 - 1), in
// the order the chosen method (Floyd, in-place, rejection) produces them.
std::vector<std::uint32_t> sample_indices(SeededGenerator& g, std::uint32_t length, std::uint32_t amount);

// The Ziggurat tables (257 entries each).
const double* ziggurat_x();
const double* ziggurat_f();

// ---- sampling kernels ----------------------------------------------------------

inline constexpr std::uint64_t kSampleLimit = 1'000'000;

Result<std::vector<double>> sample_normal(double loc, double scale, std::uint64_t size, std::uint64_t seed);
Result<std::vector<double>> sample_uniform(double low, double high, std::uint64_t size, std::uint64_t seed);
Result<std::vector<std::int64_t>> sample_integers(std::int64_t low, std::int64_t high, std::uint64_t size,
                                                  std::uint64_t seed);

// The population and output-size limits of choice_indices, checked before the
// weights are converted.
std::optional<NumericError> choice_limits(std::uint64_t population, std::uint64_t size);
// choice_indices once the weights (nullptr for none) have been converted.
Result<std::vector<std::int64_t>> sample_choice(std::uint64_t population, std::uint64_t size, bool replace,
                                                const std::vector<double>* weights, std::uint64_t seed);
Result<std::vector<std::int64_t>> sample_permutation(std::uint64_t population, std::uint64_t seed);

}  // namespace ov::num
