// Small helpers of the linear-algebra, statistics, sampling and clustering
// entry points: running a kernel without the interpreter lock, and building
// result tuples.
#pragma once

#include <Python.h>

#include <cstddef>
#include <utility>

#include "binding/binding.hpp"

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

}  // namespace ov::num::py
