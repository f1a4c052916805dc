// The nested-sequence boundary: Python values in, NumericArray out, and back.
#include "numeric/py/boundary.hpp"

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

#include "binding/binding.hpp"
#include "numeric/kernels/shape.hpp"

namespace ov::num::py {

namespace {

constexpr const char* kTextOrMapping = "numeric input cannot be text, bytes, or a mapping";
constexpr const char* kNotReal = "numeric input must contain only real numbers and sequences";
constexpr const char* kRagged = "numeric input must be rectangular";
constexpr const char* kShapeOverflow = "numeric input shape overflows the element limit";

// collections.abc.<name>, looked up once per process (kept for its lifetime).
PyObject* abc_class(const char* name, PyObject*& cache) {
  if (cache) return cache;
  PyObject* module = PyImport_ImportModule("collections.abc");
  if (!module) return nullptr;
  cache = PyObject_GetAttrString(module, name);
  Py_DECREF(module);
  return cache;
}

// isinstance(obj, collections.abc.<name>); a failing test is reported through
// the unraisable-exception hook and answers false.
bool abc_instance(PyObject* obj, const char* name, PyObject*& cache) {
  PyObject* cls = abc_class(name, cache);
  int r = cls ? PyObject_IsInstance(obj, cls) : -1;
  if (r < 0) {
    PyErr_WriteUnraisable(obj);
    return false;
  }
  return r == 1;
}

PyObject* g_mapping = nullptr;
PyObject* g_sequence = nullptr;

// Types that can never be text, mappings or scalars-with-odd-conversions; the
// exact builtins skip the abstract-class tests.
bool exact_number(PyObject* o) { return PyFloat_CheckExact(o) || PyLong_CheckExact(o) || PyBool_Check(o); }
bool exact_list_or_tuple(PyObject* o) { return PyList_CheckExact(o) || PyTuple_CheckExact(o); }

std::string limit_text(const char* what, std::size_t limit) {
  return std::string(what) + " the " + std::to_string(limit) + "-element limit";
}

struct Walk {
  std::vector<double> data;
  std::vector<std::size_t> extents;
  std::uint64_t product = 1;
  bool scalar_seen = false;
};

// Length of a sequence through the interpreter's protocol (-1 with an exception).
Py_ssize_t seq_length(PyObject* o) {
  if (PyList_CheckExact(o)) return PyList_Size(o);
  if (PyTuple_CheckExact(o)) return PyTuple_Size(o);
  return PySequence_Size(o);
}

// Item k as a new reference (nullptr with an exception).
PyObject* seq_item(PyObject* o, Py_ssize_t k) {
  if (PyList_CheckExact(o)) {
    PyObject* item = PyList_GetItem(o, k);  // raises IndexError if the list shrank meanwhile
    Py_XINCREF(item);
    return item;
  }
  if (PyTuple_CheckExact(o)) {
    PyObject* item = PyTuple_GetItem(o, k);
    Py_XINCREF(item);
    return item;
  }
  return PySequence_GetItem(o, k);
}

bool visit(PyObject* o, std::size_t depth, Walk& w) {
  if (PyFloat_CheckExact(o)) {
    // The common scalar: what the general path below does for it, without its tests.
    if (depth != w.extents.size()) return fail_value(kRagged);
    w.data.push_back(PyFloat_AsDouble(o));
    w.scalar_seen = true;
    return true;
  }
  if (is_text_bytes_or_mapping(o)) return fail_value(kTextOrMapping);
  if (!exact_list_or_tuple(o)) {
    const double v = PyFloat_AsDouble(o);
    if (!(v == -1.0 && PyErr_Occurred())) {
      if (depth != w.extents.size()) return fail_value(kRagged);
      w.data.push_back(v);
      w.scalar_seen = true;
      return true;
    }
    PyErr_Clear();
  }
  if (depth >= kRankLimit) return fail_value("numeric input exceeds the rank-" + std::to_string(kRankLimit) + " limit");
  if (!is_sequence(o)) return fail_value(kNotReal);
  const Py_ssize_t n = seq_length(o);
  if (n < 0) return false;
  const auto len = static_cast<std::size_t>(n);
  if (depth == w.extents.size()) {
    if (w.scalar_seen) return fail_value(kRagged);
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(w.product, static_cast<std::uint64_t>(len), &product)) return fail_value(kShapeOverflow);
    if (product > kElementLimit) return fail_value(limit_text("numeric input exceeds", kElementLimit));
    w.product = product;
    w.extents.push_back(len);
    w.data.reserve(static_cast<std::size_t>(product));
  } else if (w.extents[depth] != len) {
    return fail_value(kRagged);
  }
  const bool list = PyList_CheckExact(o);
  for (Py_ssize_t k = 0; k < n; ++k) {
    if (list) {
      // An exact float item runs no Python code, so the borrowed reference
      // stays valid while it is read.
      PyObject* borrowed = PyList_GetItem(o, k);  // raises IndexError if the list shrank meanwhile
      if (!borrowed) return false;
      if (PyFloat_CheckExact(borrowed)) {
        if (depth + 1 != w.extents.size()) return fail_value(kRagged);
        w.data.push_back(PyFloat_AsDouble(borrowed));
        w.scalar_seen = true;
        continue;
      }
    }
    PyObject* item = seq_item(o, k);
    if (!item) return false;
    const bool ok = visit(item, depth + 1, w);
    Py_DECREF(item);
    if (!ok) return false;
  }
  return true;
}

PyObject* py_scalar(double v) { return PyFloat_FromDouble(v); }
PyObject* py_scalar(unsigned char v) { return PyBool_FromLong(v ? 1 : 0); }
PyObject* py_scalar(std::int64_t v) { return PyLong_FromLongLong(static_cast<long long>(v)); }

// Float objects are immutable, so a run of elements with the same bits can share
// one object: `last` holds the most recent one (borrowed from the list it went into).
struct FloatReuse {
  std::uint64_t bits = 0;
  PyObject* obj = nullptr;
};

template <class T>
PyObject* scalar_item(const T*& next, FloatReuse&) { return py_scalar(*next++); }

PyObject* scalar_item(const double*& next, FloatReuse& last) {
  const auto bits = std::bit_cast<std::uint64_t>(*next++);
  if (last.obj && bits == last.bits) {
    Py_INCREF(last.obj);
    return last.obj;
  }
  PyObject* obj = PyFloat_FromDouble(std::bit_cast<double>(bits));
  if (obj) {
    last.bits = bits;
    last.obj = obj;
  }
  return obj;
}

template <class T>
PyObject* build(const std::vector<std::size_t>& shape, std::size_t depth, const T*& next, FloatReuse& last) {
  if (depth == shape.size()) return scalar_item(next, last);
  const std::size_t n = shape[depth];
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(n));
  if (!list) return nullptr;
  if (depth + 1 == shape.size()) {
    for (std::size_t k = 0; k < n; ++k) {
      PyObject* item = scalar_item(next, last);
      if (!item) {
        Py_DECREF(list);
        return nullptr;
      }
      PyList_SetItem(list, static_cast<Py_ssize_t>(k), item);  // steals `item`
    }
    return list;
  }
  for (std::size_t k = 0; k < n; ++k) {
    PyObject* item = build(shape, depth + 1, next, last);
    if (!item) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SetItem(list, static_cast<Py_ssize_t>(k), item);  // steals `item`
  }
  return list;
}

template <class T>
PyObject* to_python_impl(const std::vector<std::size_t>& shape, const std::vector<T>& data) {
  // An array without elements still yields one (empty) list per index of the
  // axes before its first zero extent; those are bounded like elements.
  if (data.empty()) {
    std::size_t lists = 1;
    for (std::size_t extent : shape) {
      if (extent == 0) break;
      if (__builtin_mul_overflow(lists, extent, &lists) || lists > kElementLimit)
        return raise_value(limit_text("numeric output exceeds", kElementLimit));
    }
  }
  std::size_t count = 1;
  for (std::size_t extent : shape) count *= extent;
  if (count != data.size()) throw std::logic_error("array data does not match its shape");
  const T* next = data.data();
  FloatReuse last;
  return build(shape, 0, next, last);
}

template <class T>
PyObject* flat_list(const std::vector<T>& v) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(v.size()));
  if (!list) return nullptr;
  for (std::size_t k = 0; k < v.size(); ++k) {
    PyObject* item = py_scalar(v[k]);
    if (!item) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SetItem(list, static_cast<Py_ssize_t>(k), item);
  }
  return list;
}

}  // namespace

bool is_text_bytes_or_mapping(PyObject* obj) {
  if (PyUnicode_Check(obj) || PyBytes_Check(obj) || PyByteArray_Check(obj) || PyDict_Check(obj)) return true;
  if (exact_number(obj) || exact_list_or_tuple(obj)) return false;
  return abc_instance(obj, "Mapping", g_mapping);
}

bool is_sequence(PyObject* obj) {
  if (PyList_Check(obj) || PyTuple_Check(obj)) return true;
  if (exact_number(obj)) return false;
  return abc_instance(obj, "Sequence", g_sequence);
}

bool to_array(PyObject* obj, Array& out) {
  Walk w;
  if (!visit(obj, 0, w)) return false;
  out.shape = std::move(w.extents);
  out.data = std::move(w.data);
  return true;
}

bool to_vector(PyObject* obj, std::vector<double>& out) {
  Array a;
  if (!to_array(obj, a)) return false;
  if (a.shape.size() != 1) return fail_value("expected a one-dimensional numeric sequence");
  out = std::move(a.data);
  return true;
}

bool to_matrix(PyObject* obj, Array& out) {
  Array a;
  if (!to_array(obj, a)) return false;
  if (a.shape.size() != 2) return fail_value("expected a two-dimensional numeric sequence");
  out = std::move(a);
  return true;
}

bool check_axis(std::optional<std::int64_t> axis, std::size_t ndim, std::optional<std::size_t>& out) {
  out.reset();
  if (!axis) return true;
  const Result<std::size_t> normalized = normalize_axis(*axis, ndim);
  if (const auto* err = std::get_if<NumericError>(&normalized)) return fail_value(err->message);
  out = std::get<std::size_t>(normalized);
  return true;
}

PyObject* to_python(const Array& a) { return to_python_impl(a.shape, a.data); }
PyObject* to_python(const BoolArray& a) { return to_python_impl(a.shape, a.data); }
PyObject* to_python(const IndexArray& a) { return to_python_impl(a.shape, a.data); }

PyObject* list_of_floats(const std::vector<double>& v) { return flat_list(v); }
PyObject* list_of_ints(const std::vector<std::int64_t>& v) { return flat_list(v); }
PyObject* list_of_bools(const std::vector<unsigned char>& v) { return flat_list(v); }

PyObject* raise_value(std::string_view message) { return ov::py::raise(PyExc_ValueError, message); }

PyObject* linalg_error_type() {
  // Process-wide once-cell. A thread that finds it empty waits on the guard
  // without the interpreter lock; the one thread that runs the initialiser
  // re-acquires the lock to create the class.
  static std::atomic<PyObject*> cell{nullptr};
  static std::once_flag once;
  if (PyObject* type = cell.load(std::memory_order_acquire)) return type;
  bool failed = false;
  PyThreadState* saved = PyEval_SaveThread();
  try {
    std::call_once(once, [] {
      PyGILState_STATE gil = PyGILState_Ensure();
      PyObject* type = PyErr_NewException("numeric.LinAlgError", PyExc_Exception, nullptr);
      if (!type) PyErr_Clear();
      else cell.store(type, std::memory_order_release);
      PyGILState_Release(gil);
      if (!type) throw std::runtime_error("Failed to initialize new exception type.");  // leaves the guard unset
    });
  } catch (const std::exception&) {
    failed = true;
  }
  PyEval_RestoreThread(saved);
  if (failed) return ov::py::raise_abort("Failed to initialize new exception type.");
  return cell.load(std::memory_order_acquire);
}

PyObject* raise_numeric(const NumericError& err) {
  PyObject* type = PyExc_ValueError;
  if (err.kind == ErrKind::LinAlg) {
    type = linalg_error_type();
    if (!type) return nullptr;
  }
  return ov::py::raise(type, err.message);
}

}  // namespace ov::num::py
