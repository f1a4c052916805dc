// The symmetric eigen-decomposition through Eigen: Householder
// tridiagonalisation of the lower triangle, then implicit symmetric QR with
// the Wilkinson shift, accumulating the eigenvectors.
#include <Eigen/Dense>

#include <cstddef>

#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

bool symmetric_eigen(std::size_t n, const double* a, double* w, double* v) {
  using Matrix = Eigen::MatrixXd;
  using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const auto ni = static_cast<Eigen::Index>(n);
  const Matrix S = Eigen::Map<const RowMajor>(a, ni, ni);
  Eigen::SelfAdjointEigenSolver<Matrix> es(S, Eigen::ComputeEigenvectors);  // reads the lower triangle
  if (es.info() != Eigen::Success) return false;
  Eigen::Map<Eigen::VectorXd>(w, ni) = es.eigenvalues();
  Eigen::Map<Matrix>(v, ni, ni) = es.eigenvectors();
  return true;
}

}  // namespace ov::num::OV_DENSE_NS
