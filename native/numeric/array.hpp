// The numeric toolkit's value types: a dense row-major array of doubles with
// its shape, and the failure value every kernel returns instead of a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ov::num {

// Every array that crosses the boundary has at most 8 extents and at most
// 1,000,000 elements.
inline constexpr std::size_t kRankLimit = 8;
inline constexpr std::size_t kElementLimit = 1'000'000;

struct Array {
  std::vector<std::size_t> shape;  // empty for a scalar (0-d array)
  std::vector<double> data;        // row-major, product(shape) elements
};

// Results may also carry booleans (0/1) or signed 64-bit integers (positions),
// with the same shape rules.
struct BoolArray {
  std::vector<std::size_t> shape;
  std::vector<unsigned char> data;
};

struct IndexArray {
  std::vector<std::size_t> shape;
  std::vector<std::int64_t> data;
};

// LinAlg raises LinAlgError; the other kinds raise ValueError.
enum class ErrKind { LinAlg, Value, Limit, Sampling };

struct NumericError {
  ErrKind kind;
  std::string message;
};

NumericError value_error(std::string message);
NumericError linalg_error(std::string message);

template <class T>
using Result = std::variant<T, NumericError>;

}  // namespace ov::num
