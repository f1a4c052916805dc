// Entry points of the array constructors, and the shape parser.
#include <optional>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/constructors.hpp"
#include "numeric/py/arguments.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

using ov::py::Signature;

// Converts the interpreter's arguments for the array constructors into native calls, and converts
// their results back. Each entry binds its slots under a Signature made from one of these name
// lists, then reads scalars with the arg_ helpers or a shape with parse_shape, and runs a kernel.
// to_python converts the result; finish either converts it or raises the kernel's failure. The
// first failing step raises and returns null, and no later argument is read. arange and linspace
// go through a RangePlan, which range_list expands into a flat list of floats.
constexpr const char* kShape[] = {"shape"};
constexpr const char* kFull[] = {"shape", "fill_value"};
constexpr const char* kEye[] = {"n", "m", "k"};
constexpr const char* kArange[] = {"start", "stop", "step"};
constexpr const char* kLinspace[] = {"start", "stop", "num", "endpoint"};
constexpr const char* kA[] = {"a"};
constexpr const char* kDiag[] = {"a", "k"};
constexpr const char* kFillDiagonal[] = {"a", "value"};

// Each entry below reads the slots up to this count without a null check and tests later slots
// before use, so this count and that code must change together.
constexpr Signature kZerosSig{"zeros", kShape, 1};
constexpr Signature kOnesSig{"ones", kShape, 1};
constexpr Signature kEmptySig{"empty", kShape, 1};
constexpr Signature kFullSig{"full", kFull, 2};
constexpr Signature kEyeSig{"eye", kEye, 1};
constexpr Signature kArangeSig{"arange", kArange, 1};
constexpr Signature kLinspaceSig{"linspace", kLinspace, 2};
constexpr Signature kArraySig{"array", kA, 1};
constexpr Signature kAsarraySig{"asarray", kA, 1};
constexpr Signature kDiagSig{"diag", kDiag, 1};
constexpr Signature kFillDiagonalSig{"fill_diagonal", kFillDiagonal, 2};

// The interpreter's 64-bit integer conversion, without raising.
bool quiet_i64(PyObject* obj, std::int64_t& out) {
  // PyNumber_Index accepts ints, bools and objects with __index__, but not floats. An integer
  // beyond 64 bits fails at the conversion below instead, and either error is cleared.
  PyObject* index = PyNumber_Index(obj);
  if (!index) {
    PyErr_Clear();
    return false;
  }
  const long long v = PyLong_AsLongLong(index);
  Py_DECREF(index);
  // -1 is also a valid result, so only a pending error marks a failure.
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  out = static_cast<std::int64_t>(v);
  return true;
}

// Serves zeros, ones and empty. empty is also passed 0.0, so its result equals that of zeros.
PyObject* filled_entry(const Signature& sig, PyObject* args, PyObject* kwargs, double value) {
  PyObject* shape_obj = nullptr;
  if (!ov::py::bind(sig, args, kwargs, &shape_obj)) return nullptr;
  std::vector<std::size_t> shape;
  if (!parse_shape(shape_obj, shape)) return nullptr;
  return to_python(filled(shape, value));
}

// The elements of an arange / linspace straight into a list of floats.
PyObject* range_list(const RangePlan& plan) {
  // The new list holds plan.count empty slots, and each is filled once; dropping the list after a
  // failed item releases only the items already stored.
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(plan.count));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < plan.count; ++i) {
    PyObject* item = PyFloat_FromDouble(plan.value(i));
    if (!item) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);  // steals `item`
  }
  return list;
}

// array and asarray both come here: the argument is converted to an Array, which checks it, and
// then straight back, giving the canonical nested-list form.
PyObject* normalised(const Signature& sig, PyObject* args, PyObject* kwargs) {
  PyObject* a_obj = nullptr;
  if (!ov::py::bind(sig, args, kwargs, &a_obj)) return nullptr;
  Array a;
  if (!to_array(a_obj, a)) return nullptr;
  return to_python(a);
}

}  // namespace

// A bare integer gives one dimension, so 5 becomes [5]. A sequence gives one dimension per entry,
// so (3, 4) gives a running product of 1, 3, 12 and out [3, 4]. An empty sequence gives an empty
// shape.
bool parse_shape(PyObject* obj, std::vector<std::size_t>& out) {
  std::vector<std::int64_t> entries;
  std::int64_t single = 0;
  if (quiet_i64(obj, single)) {
    entries.push_back(single);
  } else {
    // A scalar that failed quiet_i64, such as 2.5 or 2**70, lands here and, not being a sequence,
    // gets this message.
    if (!is_sequence(obj)) return fail_value("shape must be an integer or a sequence of integers");
    const Py_ssize_t n = PySequence_Size(obj);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) > kRankLimit)
      return fail_value("shape exceeds the rank-" + std::to_string(kRankLimit) + " limit");
    for (Py_ssize_t k = 0; k < n; ++k) {
      PyObject* item = PySequence_GetItem(obj, k);
      if (!item) return false;
      std::int64_t v = 0;
      const bool ok = quiet_i64(item, v);
      Py_DECREF(item);
      if (!ok) return fail_value("shape entries must be integers");
      entries.push_back(v);
    }
  }
  // A zero entry pins the product at 0, so (0, 10**12) passes both checks below. Negatives are
  // rejected before the cast, which would otherwise wrap them to huge unsigned values.
  std::uint64_t product = 1;
  // If a later entry fails, out keeps the entries accepted before it; callers then return null
  // without reading it.
  out.clear();
  for (std::int64_t v : entries) {
    if (v < 0) return fail_value("shape entries must be non-negative");
    if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(v), &product))
      return fail_value("shape overflows the element limit");
    if (product > kElementLimit) return fail_value("shape exceeds the " + std::to_string(kElementLimit) + "-element limit");
    out.push_back(static_cast<std::size_t>(v));
  }
  return true;
}

PyObject* fn_zeros(PyObject*, PyObject* args, PyObject* kwargs) { return filled_entry(kZerosSig, args, kwargs, 0.0); }
PyObject* fn_ones(PyObject*, PyObject* args, PyObject* kwargs) { return filled_entry(kOnesSig, args, kwargs, 1.0); }
PyObject* fn_empty(PyObject*, PyObject* args, PyObject* kwargs) { return filled_entry(kEmptySig, args, kwargs, 0.0); }

PyObject* fn_full(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(kFullSig, args, kwargs, slots)) return nullptr;
  double value = 0;
  // fill_value is read before the shape, so when both are bad, the fill_value error is the one
  // raised.
  if (!ov::py::arg_real(slots[1], "fill_value", value)) return nullptr;
  std::vector<std::size_t> shape;
  if (!parse_shape(slots[0], shape)) return nullptr;
  return to_python(filled(shape, value));
}

PyObject* fn_eye(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[3] = {};
  if (!ov::py::bind(kEyeSig, args, kwargs, slots)) return nullptr;
  std::int64_t n = 0, k = 0;
  std::optional<std::int64_t> m;
  if (!ov::py::arg_i64(slots[0], "n", n)) return nullptr;
  // A missing m and an explicit None both leave m empty, which eye receives as nullopt; k stays 0
  // unless given.
  if (!ov::py::absent_or_none(slots[1])) {
    std::int64_t v = 0;
    if (!ov::py::arg_i64(slots[1], "m", v)) return nullptr;
    m = v;
  }
  if (slots[2] && !ov::py::arg_i64(slots[2], "k", k)) return nullptr;
  return finish(eye(n, m, k));
}

PyObject* fn_diag(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(kDiagSig, args, kwargs, slots)) return nullptr;
  std::int64_t k = 0;
  if (slots[1] && !ov::py::arg_i64(slots[1], "k", k)) return nullptr;
  Array a;
  if (!to_array(slots[0], a)) return nullptr;
  return finish(diag(a, k));
}

PyObject* fn_arange(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[3] = {};
  if (!ov::py::bind(kArangeSig, args, kwargs, slots)) return nullptr;
  double start = 0, step = 1.0;
  std::optional<double> stop;
  if (!ov::py::arg_real(slots[0], "start", start)) return nullptr;
  // Called with one argument, stop stays empty and that single value sits in start when
  // arange_plan receives it.
  if (!ov::py::absent_or_none(slots[1])) {
    double v = 0;
    if (!ov::py::arg_real(slots[1], "stop", v)) return nullptr;
    stop = v;
  }
  if (slots[2] && !ov::py::arg_real(slots[2], "step", step)) return nullptr;
  return finish(arange_plan(start, stop, step), range_list);
}

PyObject* fn_linspace(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[4] = {};
  if (!ov::py::bind(kLinspaceSig, args, kwargs, slots)) return nullptr;
  double start = 0, stop = 0;
  std::int64_t num = 50;
  bool endpoint = true;
  if (!ov::py::arg_real(slots[0], "start", start) || !ov::py::arg_real(slots[1], "stop", stop)) return nullptr;
  if (slots[2] && !ov::py::arg_i64(slots[2], "num", num)) return nullptr;
  if (slots[3] && !ov::py::arg_bool(slots[3], "endpoint", endpoint)) return nullptr;
  return finish(linspace_plan(start, stop, num, endpoint), range_list);
}

PyObject* fn_array(PyObject*, PyObject* args, PyObject* kwargs) { return normalised(kArraySig, args, kwargs); }
PyObject* fn_asarray(PyObject*, PyObject* args, PyObject* kwargs) { return normalised(kAsarraySig, args, kwargs); }

PyObject* fn_fill_diagonal(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(kFillDiagonalSig, args, kwargs, slots)) return nullptr;
  double value = 0;
  if (!ov::py::arg_real(slots[1], "value", value)) return nullptr;
  Array a;
  if (!to_array(slots[0], a)) return nullptr;
  return finish(fill_diagonal(std::move(a), value));
}

}  // namespace ov::num::py
