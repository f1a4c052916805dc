// Conversions between row-major arrays and Eigen matrices, for the kernels
// that use Eigen. Kept out of the public kernel headers so that only those
// translation units pay for Eigen.
#pragma once

#include <Eigen/Dense>

#include "numeric/array.hpp"

namespace ov::num {

using Matrix = Eigen::MatrixXd;
using RowMajorMap = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;

// A matrix from a two-dimensional array.
inline Matrix to_eigen(const Array& a) {
  return RowMajorMap(a.data.data(), static_cast<Eigen::Index>(a.shape[0]), static_cast<Eigen::Index>(a.shape[1]));
}

// A row-major array from a matrix.
inline Array from_eigen(const Matrix& m) {
  Array out;
  out.shape = {static_cast<std::size_t>(m.rows()), static_cast<std::size_t>(m.cols())};
  out.data.resize(static_cast<std::size_t>(m.size()));
  for (Eigen::Index i = 0; i < m.rows(); ++i)
    for (Eigen::Index j = 0; j < m.cols(); ++j) out.data[static_cast<std::size_t>(i * m.cols() + j)] = m(i, j);
  return out;
}

}  // namespace ov::num
