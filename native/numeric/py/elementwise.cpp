// Entry points of the elementwise functions.
#include <limits>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/elementwise.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

using ov::py::Signature;

// Binds the arguments of the elementwise functions and converts them to one-dimensional vectors;
// nan_to_num instead takes an array of any shape. Each entry runs a kernel and returns the result
// as a list. vector_map serves the one-argument maps, and vector_pair serves the two-vector
// kernels whose result goes through finish. where_ reads its condition through read_condition
// before its two value vectors.
constexpr const char* kA[] = {"a"};
constexpr const char* kAB[] = {"a", "b"};
constexpr const char* kClip[] = {"a", "lo", "hi"};
constexpr const char* kWhere[] = {"cond", "a", "b"};
constexpr const char* kNanToNum[] = {"a", "nan", "posinf", "neginf"};

constexpr Signature kExp{"exp", kA, 1};
constexpr Signature kLog{"log", kA, 1};
constexpr Signature kSqrt{"sqrt", kA, 1};
constexpr Signature kTanh{"tanh", kA, 1};
constexpr Signature kAbsolute{"absolute", kA, 1};
constexpr Signature kIsnan{"isnan", kA, 1};
constexpr Signature kCumsum{"cumsum", kA, 1};
constexpr Signature kCumprod{"cumprod", kA, 1};
constexpr Signature kClipSig{"clip", kClip, 3};
constexpr Signature kMaximum{"maximum", kAB, 2};
constexpr Signature kMinimum{"minimum", kAB, 2};
constexpr Signature kWhereSig{"where_", kWhere, 3};
constexpr Signature kNanToNumSig{"nan_to_num", kNanToNum, 1};

// One vector in, one list out.
template <class Map>
PyObject* vector_map(const Signature& sig, PyObject* args, PyObject* kwargs, Map map) {
  PyObject* a_obj = nullptr;
  if (!ov::py::bind(sig, args, kwargs, &a_obj)) return nullptr;
  std::vector<double> a;
  if (!to_vector(a_obj, a)) return nullptr;
  const auto out = map(a);
  // The result type picks the list builder at compile time: a vector of unsigned char, as from
  // map_isnan, becomes a list of bools, and anything else a list of floats.
  if constexpr (std::is_same_v<std::decay_t<decltype(out)>, std::vector<unsigned char>>) return list_of_bools(out);
  else return list_of_floats(out);
}

// Two vectors in, one list out (or a shape mismatch).
template <class Kernel>
PyObject* vector_pair(const Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(sig, args, kwargs, slots)) return nullptr;
  std::vector<double> a, b;
  if (!to_vector(slots[0], a) || !to_vector(slots[1], b)) return nullptr;
  // finish turns a kernel failure into a raised error and only builds the list on success.
  return finish(kernel(a, b), list_of_floats);
}

// The condition of where_: a sequence of at most 1,000,000 strict booleans.
bool read_condition(PyObject* obj, std::vector<unsigned char>& out) {
  // Text and bytes are themselves sequences, so they are refused before the sequence check;
  // otherwise "ab" would be read item by item.
  if (is_text_bytes_or_mapping(obj)) return fail_value("condition cannot be text, bytes, or a mapping");
  if (!is_sequence(obj)) return fail_value("condition must be a one-dimensional sequence");
  const Py_ssize_t n = PySequence_Size(obj);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) > kElementLimit)
    return fail_value("condition exceeds the " + std::to_string(kElementLimit) + "-element limit");
  // Every slot starts at 0 and is overwritten once. On failure the vector keeps a partial fill,
  // and the caller returns null.
  out.assign(static_cast<std::size_t>(n), 0);
  for (Py_ssize_t k = 0; k < n; ++k) {
    PyObject* item = PySequence_GetItem(obj, k);
    if (!item) return false;
    bool value = false;
    // Items that are sequences are refused, so [[True]] fails. arg_bool's own error is cleared, so
    // every bad item gets the same message.
    bool ok = !is_text_bytes_or_mapping(item) && !is_sequence(item);
    if (ok && !ov::py::arg_bool(item, "cond", value)) {
      PyErr_Clear();
      ok = false;
    }
    Py_DECREF(item);
    if (!ok) return fail_value("condition must contain only boolean scalars");
    out[static_cast<std::size_t>(k)] = value ? 1 : 0;
  }
  return true;
}

}  // namespace

PyObject* fn_exp(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kExp, args, kwargs, map_exp); }
PyObject* fn_log(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kLog, args, kwargs, map_log); }
PyObject* fn_sqrt(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kSqrt, args, kwargs, map_sqrt); }
PyObject* fn_tanh(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kTanh, args, kwargs, map_tanh); }
PyObject* fn_absolute(PyObject*, PyObject* args, PyObject* kwargs) {
  return vector_map(kAbsolute, args, kwargs, map_absolute);
}
PyObject* fn_isnan(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kIsnan, args, kwargs, map_isnan); }
PyObject* fn_cumsum(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kCumsum, args, kwargs, cumsum); }
PyObject* fn_cumprod(PyObject*, PyObject* args, PyObject* kwargs) { return vector_map(kCumprod, args, kwargs, cumprod); }

PyObject* fn_clip(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[3] = {};
  if (!ov::py::bind(kClipSig, args, kwargs, slots)) return nullptr;
  double lo = 0, hi = 0;
  // lo and hi are read before a, so a bad bound fails before the vector is converted.
  if (!ov::py::arg_real(slots[1], "lo", lo) || !ov::py::arg_real(slots[2], "hi", hi)) return nullptr;
  std::vector<double> a;
  if (!to_vector(slots[0], a)) return nullptr;
  return list_of_floats(clip(a, lo, hi));
}

PyObject* fn_maximum(PyObject*, PyObject* args, PyObject* kwargs) { return vector_pair(kMaximum, args, kwargs, maximum); }
PyObject* fn_minimum(PyObject*, PyObject* args, PyObject* kwargs) { return vector_pair(kMinimum, args, kwargs, minimum); }

PyObject* fn_where_(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[3] = {};
  if (!ov::py::bind(kWhereSig, args, kwargs, slots)) return nullptr;
  std::vector<unsigned char> cond;
  // The condition is read before a and b; finish then raises the kernel's failure or builds the
  // list.
  if (!read_condition(slots[0], cond)) return nullptr;
  std::vector<double> a, b;
  if (!to_vector(slots[1], a) || !to_vector(slots[2], b)) return nullptr;
  return finish(where(cond, a, b), list_of_floats);
}

PyObject* fn_nan_to_num(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[4] = {};
  if (!ov::py::bind(kNanToNumSig, args, kwargs, slots)) return nullptr;
  double nan = 0.0;
  // Defaults: NaN becomes 0.0, +inf the largest finite double and -inf its negative. Each default
  // is replaced only when its slot is given.
  double posinf = std::numeric_limits<double>::max();
  double neginf = -std::numeric_limits<double>::max();
  if (slots[1] && !ov::py::arg_real(slots[1], "nan", nan)) return nullptr;
  if (slots[2] && !ov::py::arg_real(slots[2], "posinf", posinf)) return nullptr;
  if (slots[3] && !ov::py::arg_real(slots[3], "neginf", neginf)) return nullptr;
  Array a;
  // Unlike the other entries here, a is read with to_array, so nested input keeps its shape and
  // comes back through to_python.
  if (!to_array(slots[0], a)) return nullptr;
  return to_python(nan_to_num(std::move(a), nan, posinf, neginf));
}

}  // namespace ov::num::py
