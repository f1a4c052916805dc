// Householder QR through Eigen (blocked factorisation, blocked application of
// the reflections to form the thin q).
#include <Eigen/Dense>

#include <cmath>
#include <cstddef>

#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

void householder_qr(std::size_t m, std::size_t n, const double* a, int exponent, double* q, double* r) {
  using Matrix = Eigen::MatrixXd;
  using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const auto mi = static_cast<Eigen::Index>(m);
  const auto ni = static_cast<Eigen::Index>(n);
  const Eigen::Index ki = mi < ni ? mi : ni;
  Matrix A = Eigen::Map<const RowMajor>(a, mi, ni);
  if (exponent != 0) A = A.unaryExpr([exponent](double x) { return std::ldexp(x, -exponent); });
  Eigen::HouseholderQR<Eigen::Ref<Matrix>> dec(A);  // factorises A in place
  Eigen::Map<RowMajor> R(r, ki, ni);
  R = dec.matrixQR().topRows(ki).triangularView<Eigen::Upper>();
  if (exponent != 0) R = R.unaryExpr([exponent](double x) { return std::ldexp(x, exponent); });
  Matrix Q = Matrix::Identity(mi, ki);
  Q.applyOnTheLeft(dec.householderQ());
  // A non-negative diagonal: negate row i of r together with column i of q.
  for (Eigen::Index i = 0; i < ki; ++i) {
    if (std::signbit(R(i, i))) {
      R.row(i) *= -1.0;
      Q.col(i) *= -1.0;
    }
  }
  Eigen::Map<RowMajor>(q, mi, ki) = Q;
}

}  // namespace ov::num::OV_DENSE_NS
