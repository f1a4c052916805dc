// Entry points of var and std: the reduction calling convention (axis,
// keepdims) plus ddof; the interpreter lock is held throughout.
#include <cmath>
#include <cstdint>
#include <optional>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/reductions.hpp"
#include "numeric/kernels/variance.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

constexpr const char* kParams[] = {"a", "axis", "ddof", "keepdims"};
constexpr ov::py::Signature kVar{"var", kParams, 1};
constexpr ov::py::Signature kStd{"std", kParams, 1};

// root chooses std over var: the same variance is computed and then square-rooted element by
// element.
PyObject* variance_entry(const ov::py::Signature& sig, bool root, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[4];
    if (!ov::py::bind(sig, args, kwargs, argv)) return nullptr;
    std::optional<std::int64_t> axis;
    if (!ov::py::absent_or_none(argv[1])) {
      std::int64_t v = 0;
      if (!ov::py::arg_i64(argv[1], "axis", v)) return nullptr;
      axis = v;
    }
    std::uint64_t ddof = 0;
    // ddof is read as an unsigned value and defaults to 0.
    if (argv[2] && !ov::py::arg_u64(argv[2], "ddof", ddof)) return nullptr;
    bool keepdims = false;
    if (argv[3] && !ov::py::arg_bool(argv[3], "keepdims", keepdims)) return nullptr;
    Array a;
    if (!to_array(argv[0], a)) return nullptr;
    std::optional<std::size_t> k;
    if (!check_axis(axis, a.shape.size(), k)) return nullptr;
    Array out;
    // An empty k means the whole array, giving one value; its shape is all ones at the input's
    // rank under keepdims, and empty otherwise, so a 2x3 input gives shape [1, 1] or [].
    if (!k) {
      double r = variance_all(a, ddof);
      if (root) r = std::sqrt(r);
      out.shape.assign(keepdims ? a.shape.size() : 0, 1);
      out.data = {r};
    } else {
      // With an axis, the root is taken after the per-axis variances are computed, and keepdims is
      // then applied to the rooted result through restore_reduced_axis at k.
      out = variance_along_axis(a, *k, ddof);
      if (root)
        for (auto& v : out.data) v = std::sqrt(v);
      if (keepdims) out = restore_reduced_axis(std::move(out), *k);
    }
    // Both branches end in one Array, so a single to_python call produces the result.
    return to_python(out);
  });
}

}  // namespace

PyObject* fn_var(PyObject*, PyObject* args, PyObject* kwargs) { return variance_entry(kVar, false, args, kwargs); }

PyObject* fn_std(PyObject*, PyObject* args, PyObject* kwargs) { return variance_entry(kStd, true, args, kwargs); }

}  // namespace ov::num::py
