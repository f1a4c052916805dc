// Entry points of the axis reductions: sum, mean, prod, amax, amin, argmax, argmin.
#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/reductions.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

using ov::py::Signature;

// Shared by all seven reductions: only a is required, and axis and keepdims are optional.
constexpr const char* kReduce[] = {"a", "axis", "keepdims"};

constexpr Signature kSumSig{"sum", kReduce, 1};
constexpr Signature kMeanSig{"mean", kReduce, 1};
constexpr Signature kProdSig{"prod", kReduce, 1};
constexpr Signature kAmaxSig{"amax", kReduce, 1};
constexpr Signature kAminSig{"amin", kReduce, 1};
constexpr Signature kArgmaxSig{"argmax", kReduce, 1};
constexpr Signature kArgminSig{"argmin", kReduce, 1};

// The reduction calling convention: bind, axis (None = whole array), keepdims
// (strict bool), the input, then the axis check; then the kernel and the result.
template <class Kernel>
PyObject* reduction(const Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  // Zero-initialised so that an omitted axis or keepdims leaves its slot null.
  PyObject* slots[3] = {};
  if (!ov::py::bind(sig, args, kwargs, slots)) return nullptr;
  // Stays empty when axis is omitted or None; an empty axis reaches check_axis, and then the
  // kernel, as an empty k.
  std::optional<std::int64_t> axis;
  if (!ov::py::absent_or_none(slots[1])) {
    std::int64_t v = 0;
    if (!ov::py::arg_i64(slots[1], "axis", v)) return nullptr;
    axis = v;
  }
  bool keepdims = false;
  if (slots[2] && !ov::py::arg_bool(slots[2], "keepdims", keepdims)) return nullptr;
  Array a;
  // The input is converted only after axis and keepdims parse, so a bad keyword is reported before
  // any array conversion.
  if (!to_array(slots[0], a)) return nullptr;
  std::optional<std::size_t> k;
  // check_axis needs the rank of the converted array, which is why it runs after to_array.
  if (!check_axis(axis, a.shape.size(), k)) return nullptr;
  auto result = kernel(a, k, keepdims);
  // Chosen at compile time from the kernel's return type: an Array goes straight to to_python, and
  // any other result type goes through finish.
  if constexpr (std::is_same_v<decltype(result), Array>) return to_python(result);
  else return finish(result);
}

}  // namespace

// Each entry only pairs its signature with a kernel; all the parsing lives in reduction.
PyObject* fn_sum(PyObject*, PyObject* args, PyObject* kwargs) { return reduction(kSumSig, args, kwargs, reduce_sum); }
PyObject* fn_mean(PyObject*, PyObject* args, PyObject* kwargs) { return reduction(kMeanSig, args, kwargs, reduce_mean); }
PyObject* fn_prod(PyObject*, PyObject* args, PyObject* kwargs) { return reduction(kProdSig, args, kwargs, reduce_prod); }
PyObject* fn_amax(PyObject*, PyObject* args, PyObject* kwargs) { return reduction(kAmaxSig, args, kwargs, reduce_amax); }
PyObject* fn_amin(PyObject*, PyObject* args, PyObject* kwargs) { return reduction(kAminSig, args, kwargs, reduce_amin); }
PyObject* fn_argmax(PyObject*, PyObject* args, PyObject* kwargs) {
  return reduction(kArgmaxSig, args, kwargs, reduce_argmax);
}
PyObject* fn_argmin(PyObject*, PyObject* args, PyObject* kwargs) {
  return reduction(kArgminSig, args, kwargs, reduce_argmin);
}

}  // namespace ov::num::py
