// Entry points of the decompositions, eigenproblems and norms: qr, svd,
// svdvals, pinv, eigh, eigsh (lock released around the kernel), norm and
// norm_ord (lock held).
#include <cstdint>
#include <vector>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/decompositions.hpp"
#include "numeric/py/boundary.hpp"
#include "numeric/py/entry_helpers.hpp"

namespace ov::num::py {

namespace {

// Binds one matrix, plus a second argument for eigsh and norm_ord, converts it, runs the matching
// kernel and turns its result into Python values. Factor sets come back as tuples built field by
// field with build_tuple, vectors as lists of floats, and matrices through to_python. norm and
// norm_ord take a vector rather than a matrix and return a float directly.
constexpr const char* kA[] = {"a"};
constexpr const char* kAK[] = {"a", "k"};
constexpr const char* kAOrd[] = {"a", "ord"};

constexpr ov::py::Signature kQr{"qr", kA, 1};
constexpr ov::py::Signature kSvd{"svd", kA, 1};
constexpr ov::py::Signature kSvdvals{"svdvals", kA, 1};
constexpr ov::py::Signature kPinv{"pinv", kA, 1};
constexpr ov::py::Signature kEigh{"eigh", kA, 1};
constexpr ov::py::Signature kEigsh{"eigsh", kAK, 2};
constexpr ov::py::Signature kNorm{"norm", kA, 1};
constexpr ov::py::Signature kNormOrd{"norm_ord", kAOrd, 2};

// Shared by eigh and eigsh: a pair (w, v), with w as a list of floats and v as a nested list; if w
// fails, v is never converted.
PyObject* eigen_pairs(const EigenPairs& e) {
  return build_tuple([&] { return list_of_floats(e.w); }, [&] { return to_python(e.v); });
}

}  // namespace

PyObject* fn_qr(PyObject*, PyObject* args, PyObject* kwargs) {
  return one_matrix(kQr, args, kwargs, [](const Array& a) { return ov::num::qr(a); }, [](const QrFactors& f) {
    return build_tuple([&] { return to_python(f.q); }, [&] { return to_python(f.r); });
  });
}

PyObject* fn_svd(PyObject*, PyObject* args, PyObject* kwargs) {
  // The result is (u, s, vt), and only the singular values s are flattened to a list of floats.
  return one_matrix(kSvd, args, kwargs, [](const Array& a) { return ov::num::svd(a); }, [](const SvdFactors& f) {
    return build_tuple([&] { return to_python(f.u); }, [&] { return list_of_floats(f.s); },
                       [&] { return to_python(f.vt); });
  });
}

PyObject* fn_svdvals(PyObject*, PyObject* args, PyObject* kwargs) {
  return one_matrix(kSvdvals, args, kwargs, [](const Array& a) { return ov::num::svdvals(a); },
                    [](const std::vector<double>& s) { return list_of_floats(s); });
}

PyObject* fn_pinv(PyObject*, PyObject* args, PyObject* kwargs) {
  // No converter is given, so finish's own conversion for arrays is used.
  return one_matrix(kPinv, args, kwargs, [](const Array& a) { return ov::num::pinv(a); });
}

PyObject* fn_eigh(PyObject*, PyObject* args, PyObject* kwargs) {
  return one_matrix(kEigh, args, kwargs, [](const Array& a) { return ov::num::eigh(a); }, eigen_pairs);
}

PyObject* fn_eigsh(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kEigsh, args, kwargs, argv)) return nullptr;
    std::uint64_t k = 0;
    // k is read as an unsigned 64-bit value before the matrix is converted, so a bad k fails
    // without copying a.
    if (!ov::py::arg_u64(argv[1], "k", k)) return nullptr;
    Array a;
    if (!to_matrix(argv[0], a)) return nullptr;
    // This entry needs a second argument, so it spells out the bind, convert, release and finish
    // steps of one_matrix inline.
    auto r = released([&] { return ov::num::eigsh(a, k); });
    return finish(r, eigen_pairs);
  });
}

PyObject* fn_norm(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[1];
    if (!ov::py::bind(kNorm, args, kwargs, argv)) return nullptr;
    std::vector<double> a;
    if (!to_vector(argv[0], a)) return nullptr;
    // The kernel's double goes straight to a float object, with no failure path through finish.
    return PyFloat_FromDouble(ov::num::norm(a));
  });
}

PyObject* fn_norm_ord(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kNormOrd, args, kwargs, argv)) return nullptr;
    double ord = 0.0;
    if (!ov::py::arg_real(argv[1], "ord", ord)) return nullptr;
    std::vector<double> a;
    if (!to_vector(argv[0], a)) return nullptr;
    return PyFloat_FromDouble(ov::num::norm_ord(a, ord));
  });
}

}  // namespace ov::num::py
