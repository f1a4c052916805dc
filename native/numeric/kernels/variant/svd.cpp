// The bidiagonal divide-and-conquer SVD through Eigen, and the product that
// forms the pseudo-inverse from it.
#include <Eigen/Dense>
#include <Eigen/SVD>

#include <cstddef>

#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

bool svd(std::size_t m, std::size_t n, const double* a, bool vectors, double* s, double* u, double* v) {
  using Matrix = Eigen::MatrixXd;
  using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const auto mi = static_cast<Eigen::Index>(m);
  const auto ni = static_cast<Eigen::Index>(n);
  const Eigen::Index ki = mi < ni ? mi : ni;
  const Matrix A = Eigen::Map<const RowMajor>(a, mi, ni);
  const unsigned options = vectors ? (Eigen::ComputeThinU | Eigen::ComputeThinV) : 0u;
  Eigen::BDCSVD<Matrix> dec(A, options);
  if (dec.info() != Eigen::Success) return false;
  Eigen::Map<Eigen::VectorXd>(s, ki) = dec.singularValues();
  if (vectors) {
    Eigen::Map<Matrix>(u, mi, ki) = dec.matrixU();
    Eigen::Map<Matrix>(v, ni, ki) = dec.matrixV();
  }
  return true;
}

void pinv_product(std::size_t m, std::size_t n, std::size_t k, const double* u, const double* inv, const double* v,
                  double* out) {
  using Matrix = Eigen::MatrixXd;
  const auto mi = static_cast<Eigen::Index>(m);
  const auto ni = static_cast<Eigen::Index>(n);
  const auto ki = static_cast<Eigen::Index>(k);
  const Matrix scaled_u = Eigen::Map<const Matrix>(u, mi, ki) * Eigen::Map<const Eigen::VectorXd>(inv, ki).asDiagonal();
  const Matrix vm = Eigen::Map<const Matrix>(v, ni, ki);
  // The product goes to a matrix of Eigen's own (aligned) before the copy out:
  // how Eigen splits a small product between vector and scalar code, which
  // round differently once multiply-adds are fused, follows the alignment of
  // the destination, and the result must not depend on where `out` lies.
  Matrix product(mi, ni);
  product.noalias() = scaled_u * vm.transpose();
  // The m x n product, column-major, is the n x m result row-major.
  Eigen::Map<Matrix>(out, mi, ni) = product;
}

}  // namespace ov::num::OV_DENSE_NS
