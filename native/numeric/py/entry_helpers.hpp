// Small helpers of the linear-algebra, statistics, sampling and clustering
// entry points: running a kernel without the interpreter lock, building result
// tuples, and the whole call of an entry point that takes one matrix.
#pragma once

#include <Python.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "binding/binding.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

// Runs `kernel` with the interpreter lock released and returns its result. The
// kernel must touch only owned buffers (every input copied by the boundary).
// The lock is taken back before anything is returned or thrown.
template <class F>
auto released(F&& kernel) {
  ov::py::Unlocked unlocked;
  return std::forward<F>(kernel)();
}

// A tuple built from the callables' results, in order (each returns a new
// reference or nullptr with an exception set; no later callable runs after a
// failure). Returns a new reference or nullptr.
template <class... Make>
PyObject* build_tuple(Make&&... make) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(sizeof...(Make)));
  if (!tuple) return nullptr;
  Py_ssize_t k = 0;
  bool ok = true;
  auto put = [&](auto&& m) {
    if (!ok) return;
    PyObject* item = m();
    if (!item) {
      ok = false;
      return;
    }
    PyTuple_SetItem(tuple, k++, item);  // steals `item`
  };
  (put(std::forward<Make>(make)), ...);
  if (!ok) {
    Py_DECREF(tuple);
    return nullptr;
  }
  return tuple;
}

// An entry point whose one argument is a matrix: binds it under `sig`, runs
// `kernel` on it without the lock, and converts its result with `convert` (a
// callable returning a new reference; none: the conversion of `finish` for
// arrays and doubles) or raises the kernel's failure.
template <class Kernel, class Convert = std::nullptr_t>
PyObject* one_matrix(const ov::py::Signature& sig, PyObject* args, PyObject* kwargs, Kernel kernel,
                     Convert convert = nullptr) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[1];
    if (!ov::py::bind(sig, args, kwargs, argv)) return nullptr;
    Array a;
    if (!to_matrix(argv[0], a)) return nullptr;
    auto r = released([&] { return kernel(a); });
    if constexpr (std::is_null_pointer_v<Convert>) return finish(r);
    else return finish(r, convert);
  });
}

}  // namespace ov::num::py
