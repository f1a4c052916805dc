// Entry points of the statistical tests and distributions: ks_2samp,
// norm_pdf, norm_ppf, spearmanr (interpreter lock held).
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/stats.hpp"
#include "numeric/py/boundary.hpp"
#include "numeric/py/entry_helpers.hpp"

namespace ov::num::py {

namespace {

constexpr const char* kAB[] = {"a", "b"};
constexpr const char* kPdf[] = {"x", "loc", "scale"};
constexpr const char* kPpf[] = {"q", "loc", "scale"};

// Both samples are required by ks_2samp and spearmanr, while the normal functions require only
// their first argument.
constexpr ov::py::Signature kKs{"ks_2samp", kAB, 2};
constexpr ov::py::Signature kSpearman{"spearmanr", kAB, 2};
constexpr ov::py::Signature kNormPdf{"norm_pdf", kPdf, 1};
constexpr ov::py::Signature kNormPpf{"norm_ppf", kPpf, 1};

// Each tuple element comes from its own callable passed to build_tuple, in pair order: first, then
// second.
PyObject* pair_of_floats(const std::pair<double, double>& p) {
  return build_tuple([&] { return PyFloat_FromDouble(p.first); }, [&] { return PyFloat_FromDouble(p.second); });
}

template <class Kernel>
PyObject* two_samples(const ov::py::Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(sig, args, kwargs, argv)) return nullptr;
    std::vector<double> a, b;
    // Both samples are converted before the kernel runs; if a fails, b is not converted.
    if (!to_vector(argv[0], a) || !to_vector(argv[1], b)) return nullptr;
    // The kernel's pair result goes through finish with pair_of_floats as its converter, which
    // gives a Python 2-tuple.
    return finish(kernel(a, b), pair_of_floats);
  });
}

// x (or q), then loc and scale when given.
template <class Kernel>
PyObject* normal_function(const ov::py::Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[3];
    if (!ov::py::bind(sig, args, kwargs, argv)) return nullptr;
    double x = 0.0;
    double loc = 0.0;
    // loc 0 and scale 1 give the standard normal when both are omitted, so norm_pdf(0.5) reaches
    // the kernel as (0.5, 0.0, 1.0).
    double scale = 1.0;
    // The error name comes from the signature, so it reads x for norm_pdf and q for norm_ppf.
    if (!ov::py::arg_real(argv[0], sig.positional[0], x)) return nullptr;
    if (argv[1] && !ov::py::arg_real(argv[1], "loc", loc)) return nullptr;
    if (argv[2] && !ov::py::arg_real(argv[2], "scale", scale)) return nullptr;
    return finish(kernel(x, loc, scale));
  });
}

}  // namespace

// The lambda adapts the kernel to the call shape that two_samples uses, kernel(a, b).
PyObject* fn_ks_2samp(PyObject*, PyObject* args, PyObject* kwargs) {
  return two_samples(kKs, args, kwargs,
                     [](const std::vector<double>& a, const std::vector<double>& b) { return ov::num::ks_2samp(a, b); });
}

PyObject* fn_spearmanr(PyObject*, PyObject* args, PyObject* kwargs) {
  return two_samples(kSpearman, args, kwargs, [](const std::vector<double>& a, const std::vector<double>& b) {
    return ov::num::spearmanr(a, b);
  });
}

// The same adaptation applies to the normal functions, which call the kernel as kernel(x, loc,
// scale).
PyObject* fn_norm_pdf(PyObject*, PyObject* args, PyObject* kwargs) {
  return normal_function(kNormPdf, args, kwargs,
                         [](double x, double loc, double scale) { return ov::num::norm_pdf(x, loc, scale); });
}

PyObject* fn_norm_ppf(PyObject*, PyObject* args, PyObject* kwargs) {
  return normal_function(kNormPpf, args, kwargs,
                         [](double q, double loc, double scale) { return ov::num::norm_ppf(q, loc, scale); });
}

}  // namespace ov::num::py
