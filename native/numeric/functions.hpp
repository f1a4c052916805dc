// The 70 numerical functions of the module, as Python entry points
// (module, positional tuple, keyword dict). Registered in this order.
#pragma once

#include <Python.h>

namespace ov::num::py {

// Each entry expands through whichever macro is passed as X, so declarations and any other
// per-function table come from this one list and stay in step with it. A name keeps its trailing
// underscore, so where_ becomes fn_where_.
#define OV_NUMERIC_FUNCTIONS(X)                                                                          \
  X(sum) X(prod) X(mean) X(var) X(std) X(amin) X(amax) X(argmin) X(argmax) X(argsort) X(cumsum)           \
  X(cumprod) X(percentile) X(quantile) X(sqrt) X(log) X(exp) X(absolute) X(tanh) X(clip) X(nan_to_num)    \
  X(isnan) X(maximum) X(minimum) X(where_) X(norm) X(norm_ord) X(best_cosine_prototype) X(dot) X(matmul) \
  X(solve) X(svdvals) X(svd) X(eigh) X(eigsh) X(pinv) X(lstsq) X(qr) X(cholesky) X(det) X(inv)            \
  X(matrix_power) X(spearmanr) X(ks_2samp) X(norm_ppf) X(norm_pdf) X(kmeans) X(normal) X(uniform)        \
  X(integers) X(choice_indices) X(permutation_indices) X(zeros) X(ones) X(empty) X(full) X(eye) X(arange) \
  X(linspace) X(array) X(asarray) X(isclose) X(concatenate) X(reshape) X(stack) X(vstack) X(diag)         \
  X(fill_diagonal) X(diff) X(sort)

// Declares one function fn_<name> for each entry, with the CPython keyword-call signature of
// module, positional tuple and keyword dict; X(sum), for example, yields fn_sum.
#define OV_DECLARE(name) PyObject* fn_##name(PyObject* module, PyObject* args, PyObject* kwargs);
// Expands the list once; the short macro name is undefined right after, so it does not leak to
// files that include this header.
OV_NUMERIC_FUNCTIONS(OV_DECLARE)
#undef OV_DECLARE

}  // namespace ov::num::py
