// Entry points of the shape and joining operations.
#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/shape.hpp"
#include "numeric/py/arguments.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

using ov::py::Signature;

constexpr const char* kReshape[] = {"a", "shape"};
constexpr const char* kJoinAxis[] = {"arrays", "axis"};
constexpr const char* kArrays[] = {"arrays"};
constexpr const char* kDiff[] = {"a", "n", "axis"};
constexpr const char* kIsclose[] = {"a", "b", "rtol", "atol", "equal_nan"};

// The counts line up with the defaults below: axis, n, rtol, atol and equal_nan are optional and
// start from fixed values, while reshape and isclose need both leading arguments.
constexpr Signature kReshapeSig{"reshape", kReshape, 2};
constexpr Signature kStackSig{"stack", kJoinAxis, 1};
constexpr Signature kConcatenateSig{"concatenate", kJoinAxis, 1};
constexpr Signature kVstackSig{"vstack", kArrays, 1};
constexpr Signature kDiffSig{"diff", kDiff, 1};
constexpr Signature kIscloseSig{"isclose", kIsclose, 2};

// Shared path of stack and concatenate: axis defaults to 0 and goes to the kernel as a raw signed
// value, with no check_axis call here, unlike diff.
template <class Kernel>
PyObject* join_along(const Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(sig, args, kwargs, slots)) return nullptr;
  std::int64_t axis = 0;
  if (slots[1] && !ov::py::arg_i64(slots[1], "axis", axis)) return nullptr;
  std::vector<Array> arrays;
  if (!arrays_from_sequence(slots[0], arrays)) return nullptr;
  return finish(kernel(arrays, axis));
}

}  // namespace

bool arrays_from_sequence(PyObject* obj, std::vector<Array>& out) {
  // Non-sequences are rejected before any size is asked for.
  if (!is_sequence(obj)) return fail_value("expected a sequence of numeric sequences");
  const Py_ssize_t n = PySequence_Size(obj);
  // PySequence_Size returns -1 on failure with the Python error already set, so returning false
  // just propagates that error.
  if (n < 0) return false;
  // An empty sequence is refused with the same message for stack, concatenate and vstack.
  if (n == 0) return fail_value("need at least one array to stack");
  // out is cleared first so a reused vector holds only this call's arrays; if a conversion fails
  // part-way, it keeps the arrays converted so far.
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t k = 0; k < n; ++k) {
    // PySequence_GetItem returns a new reference, which is released right after conversion whether
    // or not the conversion succeeded.
    PyObject* item = PySequence_GetItem(obj, k);
    if (!item) return false;
    Array a;
    const bool ok = to_array(item, a);
    Py_DECREF(item);
    if (!ok) return false;
    out.push_back(std::move(a));
  }
  return true;
}

PyObject* fn_reshape(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(kReshapeSig, args, kwargs, slots)) return nullptr;
  Array a;
  if (!to_array(slots[0], a)) return nullptr;
  std::vector<std::size_t> shape;
  if (!parse_shape(slots[1], shape)) return nullptr;
  return finish(reshape(std::move(a), std::move(shape)));
}

PyObject* fn_stack(PyObject*, PyObject* args, PyObject* kwargs) { return join_along(kStackSig, args, kwargs, stack); }

PyObject* fn_concatenate(PyObject*, PyObject* args, PyObject* kwargs) {
  return join_along(kConcatenateSig, args, kwargs, concatenate);
}

PyObject* fn_vstack(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* arrays_obj = nullptr;
  // vstack binds a single parameter, so one pointer serves as the slot array.
  if (!ov::py::bind(kVstackSig, args, kwargs, &arrays_obj)) return nullptr;
  std::vector<Array> arrays;
  if (!arrays_from_sequence(arrays_obj, arrays)) return nullptr;
  return finish(vstack(std::move(arrays)));
}

PyObject* fn_diff(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[3] = {};
  if (!ov::py::bind(kDiffSig, args, kwargs, slots)) return nullptr;
  // n defaults to the first difference and axis to the last axis.
  std::int64_t n = 1, axis = -1;
  if (slots[1] && !ov::py::arg_i64(slots[1], "n", n)) return nullptr;
  if (slots[2] && !ov::py::arg_i64(slots[2], "axis", axis)) return nullptr;
  // Negative n is rejected before the array is converted; after this check, the cast to unsigned
  // cannot wrap.
  if (n < 0) return raise_value("diff order must be non-negative");
  Array a;
  if (!to_array(slots[0], a)) return nullptr;
  std::optional<std::size_t> k;
  // axis always holds a value here, so k is dereferenced directly once check_axis succeeds.
  if (!check_axis(axis, a.shape.size(), k)) return nullptr;
  return to_python(diff(std::move(a), static_cast<std::uint64_t>(n), *k));
}

PyObject* fn_isclose(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[5] = {};
  if (!ov::py::bind(kIscloseSig, args, kwargs, slots)) return nullptr;
  double rtol = 1e-05, atol = 1e-08;
  bool equal_nan = false;
  if (slots[2] && !ov::py::arg_real(slots[2], "rtol", rtol)) return nullptr;
  if (slots[3] && !ov::py::arg_real(slots[3], "atol", atol)) return nullptr;
  if (slots[4] && !ov::py::arg_bool(slots[4], "equal_nan", equal_nan)) return nullptr;
  Array a, b;
  // Because || short-circuits, b is not converted when a fails.
  if (!to_array(slots[0], a) || !to_array(slots[1], b)) return nullptr;
  return finish(isclose(a, b, rtol, atol, equal_nan));
}

}  // namespace ov::num::py
