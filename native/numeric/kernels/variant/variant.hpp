// The entries of one build of the cubic dense kernels (see
// ../dense_routines.hpp for what each computes). Every source of this directory
// is compiled once per build with OV_DENSE_NS naming the build's namespace and
// OV_DENSE_NAME its short name; everything else a source defines has internal
// linkage, so the builds share no symbol.
#pragma once

#include <cstddef>

#if !defined(OV_DENSE_NS) || !defined(OV_DENSE_NAME)
#error "variant sources are compiled with OV_DENSE_NS and OV_DENSE_NAME defined"
#endif

namespace ov::num::OV_DENSE_NS {

void lu_factor(std::size_t n, double* m, std::size_t* pivot);
void lu_inverse(std::size_t n, const double* lu, const std::size_t* pivot, double* x);
bool cholesky(std::size_t n, double* m);
void householder_qr(std::size_t m, std::size_t n, const double* a, int exponent, double* q, double* r);
bool svd(std::size_t m, std::size_t n, const double* a, bool vectors, double* s, double* u, double* v);
void pinv_product(std::size_t m, std::size_t n, std::size_t k, const double* u, const double* inv, const double* v,
                  double* out);
bool symmetric_eigen(std::size_t n, const double* a, double* w, double* v);

}  // namespace ov::num::OV_DENSE_NS
