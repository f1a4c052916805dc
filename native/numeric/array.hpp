// The numeric toolkit's value types: a dense row-major array of doubles with
// its shape, and the failure value every kernel returns instead of a result.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace ov::num {

struct Array {
  std::vector<std::size_t> shape;  // empty for a scalar (0-d array)
  std::vector<double> data;        // row-major, product(shape) elements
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
