// Matrix products, solvers and inverses: dot, matmul, solve, lstsq, inv, det,
// matrix_power and cholesky over row-major `Array` matrices ({rows, cols}).
//
// The LU factorisation (partial pivoting, first largest pivot, reciprocal
// multipliers), the triangular solves and the Cholesky factorisation are
// written out by the toolkit because their arithmetic is part of its contract
// (the cubic ones, blocked but bit for bit the step-by-step loops, in
// variant/factor.cpp; see dense_routines.hpp); the general matrix products come
// from Eigen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num {

// LU factorisation of a square n x n matrix with partial pivoting: `m` holds
// the unit lower factor's multipliers below the diagonal and U on and above it,
// `swaps` the row exchanges (k, r) in the order they were made. Never refuses.
struct LuFactors {
  std::size_t n = 0;
  std::vector<double> m;  // row-major n x n
  std::vector<std::pair<std::size_t, std::size_t>> swaps;
};
LuFactors lu_factor(const Array& a);
// Solves in place for one right-hand side; false ("Singular matrix") when a
// diagonal element of U is exactly zero.
bool lu_solve(const LuFactors& lu, double* x);

// The element limit on a matmul product.
inline constexpr std::size_t kProductLimit = 1'000'000;

Result<double> dot(const std::vector<double>& a, const std::vector<double>& b);
Result<Array> matmul(const Array& a, const Array& b);
Result<std::vector<double>> solve(const Array& a, const std::vector<double>& b);
Result<std::vector<double>> lstsq(const Array& a, const std::vector<double>& b);
Result<Array> inv(const Array& a);
Result<double> det(const Array& a);
Result<Array> matrix_power(const Array& a, std::int64_t p);
Result<Array> cholesky(const Array& a);

}  // namespace ov::num
