// Entry points of the matrix products, solvers and inverses: dot, matmul,
// solve, lstsq, inv, det, matrix_power, cholesky. All but dot run their kernel
// with the interpreter lock released.
#include <cstdint>
#include <vector>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/linalg.hpp"
#include "numeric/py/boundary.hpp"
#include "numeric/py/entry_helpers.hpp"

namespace ov::num::py {

namespace {

// Binds the arguments of the linear-algebra functions, converts them with to_matrix or to_vector,
// runs the kernel, and converts its result or raises its failure through finish. matrix_vector
// serves solve and lstsq, which return a vector as a list of floats. inv, det and cholesky go
// through one_matrix, while dot, matmul and matrix_power spell the same steps out inline.
constexpr const char* kAB[] = {"a", "b"};
constexpr const char* kA[] = {"a"};
constexpr const char* kAP[] = {"a", "p"};

constexpr ov::py::Signature kDot{"dot", kAB, 2};
constexpr ov::py::Signature kMatmul{"matmul", kAB, 2};
constexpr ov::py::Signature kSolve{"solve", kAB, 2};
constexpr ov::py::Signature kLstsq{"lstsq", kAB, 2};
constexpr ov::py::Signature kInv{"inv", kA, 1};
constexpr ov::py::Signature kDet{"det", kA, 1};
constexpr ov::py::Signature kMatrixPower{"matrix_power", kAP, 2};
constexpr ov::py::Signature kCholesky{"cholesky", kA, 1};

// matrix, then vector; the kernel runs without the lock.
template <class Kernel>
PyObject* matrix_vector(const ov::py::Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(sig, args, kwargs, argv)) return nullptr;
    Array a;
    std::vector<double> b;
    // Both conversions finish while the lock is still held; the kernel then works only on a and b.
    if (!to_matrix(argv[0], a) || !to_vector(argv[1], b)) return nullptr;
    auto r = released([&] { return kernel(a, b); });
    return finish(r, [](const std::vector<double>& x) { return list_of_floats(x); });
  });
}

}  // namespace

PyObject* fn_dot(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kDot, args, kwargs, argv)) return nullptr;
    std::vector<double> a, b;
    if (!to_vector(argv[0], a) || !to_vector(argv[1], b)) return nullptr;
    // dot takes two vectors and runs its kernel with the lock held; finish converts the result or
    // raises.
    return finish(ov::num::dot(a, b));
  });
}

PyObject* fn_matmul(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kMatmul, args, kwargs, argv)) return nullptr;
    Array a, b;
    if (!to_matrix(argv[0], a) || !to_matrix(argv[1], b)) return nullptr;
    // Both arguments must pass to_matrix; the product comes back through finish's array
    // conversion.
    auto r = released([&] { return ov::num::matmul(a, b); });
    return finish(r);
  });
}

PyObject* fn_solve(PyObject*, PyObject* args, PyObject* kwargs) {
  // The lambda turns the kernel call into one callable that the template can invoke as kernel(a,
  // b).
  return matrix_vector(kSolve, args, kwargs,
                       [](const Array& a, const std::vector<double>& b) { return ov::num::solve(a, b); });
}

PyObject* fn_lstsq(PyObject*, PyObject* args, PyObject* kwargs) {
  return matrix_vector(kLstsq, args, kwargs,
                       [](const Array& a, const std::vector<double>& b) { return ov::num::lstsq(a, b); });
}

PyObject* fn_inv(PyObject*, PyObject* args, PyObject* kwargs) {
  return one_matrix(kInv, args, kwargs, [](const Array& a) { return ov::num::inv(a); });
}

PyObject* fn_det(PyObject*, PyObject* args, PyObject* kwargs) {
  // det goes through finish's default conversion, as inv and cholesky do.
  return one_matrix(kDet, args, kwargs, [](const Array& a) { return ov::num::det(a); });
}

PyObject* fn_cholesky(PyObject*, PyObject* args, PyObject* kwargs) {
  return one_matrix(kCholesky, args, kwargs, [](const Array& a) { return ov::num::cholesky(a); });
}

PyObject* fn_matrix_power(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kMatrixPower, args, kwargs, argv)) return nullptr;
    std::int64_t p = 0;
    // p is a signed 64-bit integer read before the matrix, so a bad p fails without converting a;
    // what a negative p does is left to the kernel.
    if (!ov::py::arg_i64(argv[1], "p", p)) return nullptr;
    Array a;
    if (!to_matrix(argv[0], a)) return nullptr;
    auto r = released([&] { return ov::num::matrix_power(a, p); });
    return finish(r);
  });
}

}  // namespace ov::num::py
