// What the numeric kernel tests share: the value of a result expected to
// succeed, and a matrix from its shape and row-major data.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num::testing {

// The value of `r`; a failure is reported (and std::get then throws).
template <class T>
const T& ok(const Result<T>& r) {
  if (const auto* e = std::get_if<NumericError>(&r)) ADD_FAILURE() << "unexpected failure: " << e->message;
  return std::get<T>(r);
}

// A `rows` x `cols` matrix of row-major `data`.
inline Array mat(std::size_t rows, std::size_t cols, std::vector<double> data) {
  return Array{{rows, cols}, std::move(data)};
}

}  // namespace ov::num::testing
