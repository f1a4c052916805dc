// The symmetric eigen-decomposition: the steps of Eigen's
// SelfAdjointEigenSolver (scaling, Householder tridiagonalisation of the lower
// triangle, implicit symmetric QR with the Wilkinson shift, selection sort of
// the eigenvalues) with two changes in how the eigenvector matrix is formed:
//  - the orthogonal factor of the tridiagonalisation is accumulated from the
//    reflections by blocks (matrix products) instead of one reflection at a
//    time;
//  - the plane rotations of the QR sweeps are recorded and applied to the
//    eigenvector matrix a band of rows at a time, a batch of rotations per
//    band. A rotation mixes two columns row by row, so each row sees the same
//    operations in the same order as when every rotation sweeps whole columns;
//    only the traffic through memory changes.
#include <Eigen/Dense>

#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

namespace {

#if defined(__GNUC__) || defined(__clang__)
#if defined(__AVX__)
typedef double RotVec __attribute__((vector_size(32)));
#else
typedef double RotVec __attribute__((vector_size(16)));
#endif
#else
typedef double RotVec;
#endif
constexpr std::size_t kRotLanes = sizeof(RotVec) / sizeof(double);
constexpr std::size_t kBandVectors = 4;
constexpr std::size_t kBand = kBandVectors * kRotLanes;  // rows per band
constexpr std::size_t kBatch = 8192;                     // rotations per batch

// Q <- Q G(k, k+1): columns k and k+1 of the column-major n x n matrix become
// x c + y t and y c - x t (t = -s of the Givens rotation), as Eigen's
// applyOnTheRight does; the identity rotation is skipped, as there.
struct Rotation {
  std::size_t k;
  double c;
  double t;
};

class RotationBatch {
 public:
  // Takes over the column-major n x n matrix q until finish(), keeping it in
  // bands of kBand rows, each band column after column (zero rows pad the last
  // band), so that a chain of rotations walks through contiguous memory.
  RotationBatch(double* q, std::size_t n)
      : q_(q), n_(n), bands_((n + kBand - 1) / kBand), store_(bands_ * n * kBand, 0.0) {
    rotations_.reserve(kBatch);
    chains_.reserve(kBatch + 1);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t r = 0; r < n; ++r) store_[(r / kBand) * n * kBand + k * kBand + r % kBand] = q[k * n + r];
  }

  void add(std::size_t k, double c, double s) {
    const double t = -s;
    if (c == 1.0 && t == 0.0) return;
    rotations_.push_back(Rotation{k, c, t});
    if (rotations_.size() == kBatch) flush();
  }

  // Applies what is pending and writes the matrix back.
  void finish() {
    flush();
    for (std::size_t k = 0; k < n_; ++k)
      for (std::size_t r = 0; r < n_; ++r) q_[k * n_ + r] = store_[(r / kBand) * n_ * kBand + k * kBand + r % kBand];
  }

 private:
  void flush() {
    const std::size_t count = rotations_.size();
    if (count == 0) return;
    const Rotation* rot = rotations_.data();
    // A sweep's rotations act on columns (k, k+1), (k+1, k+2), ...: along such
    // a chain the shared column stays in registers.
    chains_.clear();
    for (std::size_t i = 0; i < count; ++i)
      if (i == 0 || rot[i].k != rot[i - 1].k + 1) chains_.push_back(i);
    chains_.push_back(count);
    for (std::size_t b = 0; b < bands_; ++b) {
      double* band = store_.data() + b * n_ * kBand;
      for (std::size_t ch = 0; ch + 1 < chains_.size(); ++ch) {
        const std::size_t first = chains_[ch];
        const std::size_t last = chains_[ch + 1];
        const double* src = band + rot[first].k * kBand;
        RotVec x0, x1, x2, x3;
        std::memcpy(&x0, src, sizeof(RotVec));
        std::memcpy(&x1, src + kRotLanes, sizeof(RotVec));
        std::memcpy(&x2, src + 2 * kRotLanes, sizeof(RotVec));
        std::memcpy(&x3, src + 3 * kRotLanes, sizeof(RotVec));
        for (std::size_t i = first; i < last; ++i) {
          double* xc = band + rot[i].k * kBand;
          const double* yc = xc + kBand;
          RotVec y0, y1, y2, y3;
          std::memcpy(&y0, yc, sizeof(RotVec));
          std::memcpy(&y1, yc + kRotLanes, sizeof(RotVec));
          std::memcpy(&y2, yc + 2 * kRotLanes, sizeof(RotVec));
          std::memcpy(&y3, yc + 3 * kRotLanes, sizeof(RotVec));
          const double c = rot[i].c;
          const double t = rot[i].t;
          const RotVec a0 = x0 * c + y0 * t, b0 = y0 * c - x0 * t;
          const RotVec a1 = x1 * c + y1 * t, b1 = y1 * c - x1 * t;
          const RotVec a2 = x2 * c + y2 * t, b2 = y2 * c - x2 * t;
          const RotVec a3 = x3 * c + y3 * t, b3 = y3 * c - x3 * t;
          std::memcpy(xc, &a0, sizeof(RotVec));
          std::memcpy(xc + kRotLanes, &a1, sizeof(RotVec));
          std::memcpy(xc + 2 * kRotLanes, &a2, sizeof(RotVec));
          std::memcpy(xc + 3 * kRotLanes, &a3, sizeof(RotVec));
          x0 = b0;
          x1 = b1;
          x2 = b2;
          x3 = b3;
        }
        double* dst = band + (rot[last - 1].k + 1) * kBand;
        std::memcpy(dst, &x0, sizeof(RotVec));
        std::memcpy(dst + kRotLanes, &x1, sizeof(RotVec));
        std::memcpy(dst + 2 * kRotLanes, &x2, sizeof(RotVec));
        std::memcpy(dst + 3 * kRotLanes, &x3, sizeof(RotVec));
      }
    }
    rotations_.clear();
  }

  double* q_;
  std::size_t n_;
  std::size_t bands_;
  std::vector<double> store_;
  std::vector<Rotation> rotations_;
  std::vector<std::size_t> chains_;
};

// One Francis implicit QR step with the Wilkinson shift on the unreduced block
// [start, end] of the tridiagonal (Eigen's tridiagonal_qr_step), recording its
// rotations.
void tridiagonal_qr_step(double* diag, double* subdiag, Eigen::Index start, Eigen::Index end, RotationBatch& batch) {
  const double td = (diag[end - 1] - diag[end]) * 0.5;
  const double e = subdiag[end - 1];
  double mu = diag[end];
  if (td == 0.0) {
    mu -= Eigen::numext::abs(e);
  } else if (e != 0.0) {
    const double e2 = Eigen::numext::abs2(e);
    const double h = Eigen::numext::hypot(td, e);
    if (e2 == 0.0)
      mu -= e / ((td + (td > 0.0 ? h : -h)) / e);
    else
      mu -= e2 / (td + (td > 0.0 ? h : -h));
  }
  double x = diag[start] - mu;
  double z = subdiag[start];
  for (Eigen::Index k = start; k < end && z != 0.0; ++k) {
    Eigen::JacobiRotation<double> rot;
    rot.makeGivens(x, z);
    const double c = rot.c();
    const double s = rot.s();
    const double sdk = s * diag[k] + c * subdiag[k];
    const double dkp1 = s * subdiag[k] + c * diag[k + 1];
    diag[k] = c * (c * diag[k] - s * subdiag[k]) - s * (c * subdiag[k] - s * diag[k + 1]);
    diag[k + 1] = s * sdk + c * dkp1;
    subdiag[k] = c * sdk - s * dkp1;
    if (k > start) subdiag[k - 1] = c * subdiag[k - 1] - s * z;
    x = subdiag[k];
    if (k < end - 1) {
      z = -s * subdiag[k + 1];
      subdiag[k + 1] = c * subdiag[k + 1];
    }
    batch.add(static_cast<std::size_t>(k), c, s);
  }
}

}  // namespace

bool symmetric_eigen(std::size_t n, const double* a, double* w, double* v) {
  using Matrix = Eigen::MatrixXd;
  using Vector = Eigen::VectorXd;
  using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const auto ni = static_cast<Eigen::Index>(n);
  if (n == 1) {
    w[0] = a[0];
    v[0] = 1.0;
    return true;
  }
  // All arithmetic runs on Eigen's own (aligned) storage: how Eigen splits an
  // operation between vector and scalar code, which round differently once
  // multiply-adds are fused, follows the alignment of the data, and the result
  // must not depend on where the caller's buffers lie. w and v receive copies.
  // The lower triangle, mapped into [-1, 1].
  Matrix mat = Eigen::Map<const RowMajor>(a, ni, ni).triangularView<Eigen::Lower>();
  double scale = mat.cwiseAbs().maxCoeff();
  if (scale == 0.0) scale = 1.0;
  mat.triangularView<Eigen::Lower>() /= scale;
  Vector hcoeffs(ni - 1);
  Eigen::internal::tridiagonalization_inplace(mat, hcoeffs);
  Vector diag = mat.diagonal();
  Vector subdiag = mat.diagonal<-1>();
  Matrix q = Eigen::HouseholderSequence<Matrix, Vector>(mat, hcoeffs).setLength(ni - 1).setShift(1);

  // Implicit symmetric QR: zero the negligible off-diagonal elements, then one
  // step on the last unreduced block, until the matrix is diagonal.
  constexpr Eigen::Index kMaxIterations = 30;  // per row, as Eigen allows
  const double consider_as_zero = std::numeric_limits<double>::min();
  const double precision_inv = 1.0 / std::numeric_limits<double>::epsilon();
  RotationBatch batch(q.data(), n);
  Eigen::Index end = ni - 1;
  Eigen::Index start = 0;
  Eigen::Index iter = 0;
  while (end > 0) {
    for (Eigen::Index i = start; i < end; ++i) {
      if (Eigen::numext::abs(subdiag[i]) < consider_as_zero) {
        subdiag[i] = 0.0;
      } else {
        // |e_i| <= epsilon * sqrt(|d_i| + |d_i+1|), scaled against underflow.
        const double scaled = precision_inv * subdiag[i];
        if (scaled * scaled <= (Eigen::numext::abs(diag[i]) + Eigen::numext::abs(diag[i + 1]))) subdiag[i] = 0.0;
      }
    }
    while (end > 0 && subdiag[end - 1] == 0.0) end--;
    if (end <= 0) break;
    iter++;
    if (iter > kMaxIterations * ni) break;
    start = end - 1;
    while (start > 0 && subdiag[start - 1] != 0.0) start--;
    tridiagonal_qr_step(diag.data(), subdiag.data(), start, end, batch);
  }
  batch.finish();
  if (iter > kMaxIterations * ni) return false;

  // Ascending order by selection, as Eigen leaves them.
  for (Eigen::Index i = 0; i < ni - 1; ++i) {
    Eigen::Index k = 0;
    diag.segment(i, ni - i).minCoeff(&k);
    if (k > 0) {
      std::swap(diag[i], diag[k + i]);
      q.col(i).swap(q.col(k + i));
    }
  }
  diag *= scale;
  Eigen::Map<Vector>(w, ni) = diag;
  Eigen::Map<Matrix>(v, ni, ni) = q;
  return true;
}

}  // namespace ov::num::OV_DENSE_NS
