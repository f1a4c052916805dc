// The numeric boundary: nested Python sequences to arrays and back, with an
// embedded interpreter. The input is a small program that builds one Python
// value (see build_value); its first byte picks the conversion (to_array,
// to_vector or to_matrix).
//
// Properties, besides the sanitizers' own:
//  - a refusal is ValueError with one of the boundary's fixed texts, or the
//    exception that a sequence or number of the input raised itself
//    (FuzzError, or IndexError from a sequence whose length lies);
//  - an accepted value has rank <= 8, at most 1,000,000 elements and data
//    matching its shape; converted back to Python and read again it gives the
//    same shape and the same bits;
//  - the conversion's heap growth stays within kHeapPerInputByte times the input
//    plus twice the element limit's 8 MB (the element buffer is reserved again
//    as each new axis multiplies the count: old and new live during the move)
//    and kHeapAllowance.
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "numeric/py/boundary.hpp"

namespace {

using ov::num::Array;

PyObject* g_ns = nullptr;  // the helper classes below, by name

constexpr const char* kHelpers = R"(
import collections.abc

class FuzzError(Exception):
    pass

class AsFloat:
    def __init__(self, v): self.v = v
    def __float__(self): return self.v

class Refuses:
    def __float__(self): raise FuzzError("no float")

class Seq(collections.abc.Sequence):
    # A sequence that is not a list or tuple; `lie` is added to its length.
    def __init__(self, items, lie): self.items, self.lie = items, lie
    def __len__(self): return max(0, len(self.items) + self.lie)
    def __getitem__(self, k): return self.items[k]

class Shrinking(list):
    # A list subclass that loses its last item on every read.
    def __getitem__(self, k):
        v = list.__getitem__(self, k)
        if len(self): self.pop()
        return v

class Mapping(collections.abc.Mapping):
    def __getitem__(self, k): raise KeyError(k)
    def __len__(self): return 0
    def __iter__(self): return iter(())
)";

PyObject* helper(const char* name) { return PyDict_GetItemString(g_ns, name); }  // borrowed

struct Cursor {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool more() const { return p < end; }
  std::uint8_t byte() { return p < end ? *p++ : 0; }
  std::uint64_t bytes(int n) {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) v = (v << 8) | byte();
    return v;
  }
  double real() {
    const std::uint64_t bits = bytes(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
};

PyObject* call(const char* name, PyObject* args) {  // steals `args`
  if (!args) return nullptr;
  PyObject* r = PyObject_CallObject(helper(name), args);
  Py_DECREF(args);
  return r;
}

// One open container: its items, and how it closes.
struct Open {
  PyObject* items;  // a list
  std::uint8_t kind;  // 0 list, 1 tuple, 2 Seq, 3 Shrinking
  int lie;
};

PyObject* close(const Open& o) {
  switch (o.kind) {
    case 1: return PyList_AsTuple(o.items);
    case 2: return call("Seq", Py_BuildValue("(Oi)", o.items, o.lie));
    case 3: return call("Shrinking", Py_BuildValue("(O)", o.items));
    default: Py_INCREF(o.items); return o.items;
  }
}

// Builds the value: one opcode byte at a time, containers up to 32 deep.
PyObject* build_value(Cursor& c) {
  std::vector<Open> stack;
  stack.push_back({PyList_New(0), 0, 0});
  auto finish_top = [&]() -> bool {
    Open o = stack.back();
    stack.pop_back();
    PyObject* v = close(o);
    Py_DECREF(o.items);
    if (!v) return false;
    const int r = PyList_Append(stack.back().items, v);
    Py_DECREF(v);
    return r == 0;
  };
  bool ok = true;
  while (ok && c.more()) {
    const std::uint8_t op = c.byte();
    PyObject* item = nullptr;
    switch (op % 18) {
      case 0: item = PyFloat_FromDouble(c.real()); break;
      case 1: item = PyLong_FromLong(static_cast<std::int8_t>(c.byte())); break;
      case 2: {  // a large integer: +-2**k
        const std::uint8_t k = c.byte();
        PyObject* one = PyLong_FromLong(k & 1 ? -1 : 1);
        PyObject* shift = PyLong_FromLong(k * 9);
        item = one && shift ? PyNumber_Lshift(one, shift) : nullptr;
        Py_XDECREF(one);
        Py_XDECREF(shift);
        break;
      }
      case 3: item = PyBool_FromLong(c.byte() & 1); break;
      case 4: item = Py_None; Py_INCREF(item); break;
      case 5: item = PyUnicode_FromString("1.5"); break;
      case 6: item = PyBytes_FromString("1"); break;
      case 7: item = PyDict_New(); break;
      case 8: case 9: case 10: case 11:
        if (stack.size() < 32) stack.push_back({PyList_New(0), static_cast<std::uint8_t>(op % 18 - 8), static_cast<int>(c.byte() % 5) - 2});
        continue;
      case 12:
        if (stack.size() > 1) ok = finish_top();
        continue;
      case 13: {  // the last item of the open container, 1 to 256 times in all (nested, up to the limits)
        PyObject* items = stack.back().items;
        const Py_ssize_t n = PyList_Size(items);
        const std::uint64_t times = std::uint64_t{c.byte()} + 1;
        if (n == 0) continue;
        PyObject* last = PyList_GetItem(items, n - 1);
        Py_INCREF(last);
        for (std::uint64_t k = 1; ok && k < times; ++k) ok = PyList_Append(items, last) == 0;
        Py_DECREF(last);
        continue;
      }
      case 14: item = call("AsFloat", Py_BuildValue("(d)", c.real())); break;
      case 15: item = call("Refuses", PyTuple_New(0)); break;
      case 16: item = PyComplex_FromDoubles(1.0, 1.0); break;
      default: item = call("Mapping", PyTuple_New(0)); break;
    }
    if (!item) { ok = false; break; }
    ok = PyList_Append(stack.back().items, item) == 0;
    Py_DECREF(item);
  }
  while (ok && stack.size() > 1) ok = finish_top();
  PyObject* result = nullptr;
  if (ok && PyList_Size(stack[0].items) > 0) {
    result = PyList_GetItem(stack[0].items, 0);
    Py_INCREF(result);
  }
  for (const Open& o : stack) Py_DECREF(o.items);
  if (!ok) ov::fuzz::fail("building the Python value failed");
  return result;
}

bool allowed_refusal() {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  PyErr_NormalizeException(&type, &value, &tb);
  bool ok = false;
  std::string text;
  if (value) {
    PyObject* s = PyObject_Str(value);
    if (s) {
      Py_ssize_t n = 0;
      const char* u = PyUnicode_AsUTF8AndSize(s, &n);
      if (u) text.assign(u, static_cast<std::size_t>(n));
      Py_DECREF(s);
    }
  }
  PyErr_Clear();
  if (type == PyExc_ValueError) {
    static const char* const kTexts[] = {
        "numeric input cannot be text, bytes, or a mapping",
        "numeric input must contain only real numbers and sequences",
        "numeric input must be rectangular",
        "numeric input shape overflows the element limit",
        "numeric input exceeds the rank-8 limit",
        "numeric input exceeds the 1000000-element limit",
        "expected a one-dimensional numeric sequence",
        "expected a two-dimensional numeric sequence",
    };
    for (const char* t : kTexts) ok = ok || text == t;
  } else if (type == PyExc_IndexError) {
    ok = true;  // a Seq whose length is larger than its items
  } else if (type && PyObject_IsSubclass(type, helper("FuzzError")) == 1) {
    ok = true;
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(tb);
  if (!ok) ov::fuzz::fail("refusal is not one of the boundary's own", text);
  return ok;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PYTHONMALLOC", "malloc", 1);  // every object through malloc, so ASan sees it
  Py_InitializeEx(0);
  g_ns = PyDict_New();
  PyDict_SetItemString(g_ns, "__builtins__", PyEval_GetBuiltins());
  PyObject* code = Py_CompileString(kHelpers, "<fuzz helpers>", Py_file_input);
  PyObject* r = code ? PyEval_EvalCode(code, g_ns, g_ns) : nullptr;
  Py_XDECREF(code);
  if (!r) {
    PyErr_Print();
    std::abort();
  }
  Py_DECREF(r);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Cursor c{data + 1, data + size};
  const int mode = data[0] % 3;
  PyObject* value = build_value(c);
  if (!value) return 0;
  Array a;
  bool ok = false;
  {
    ov::fuzz::AllocWatch watch;
    if (mode == 0) {
      ok = ov::num::py::to_array(value, a);
    } else if (mode == 1) {
      ok = ov::num::py::to_vector(value, a.data);
      if (ok) a.shape = {a.data.size()};
    } else {
      ok = ov::num::py::to_matrix(value, a);
    }
    watch.check(size, ov::fuzz::kHeapPerInputByte, 2 * 8'000'000 + ov::fuzz::kHeapAllowance, "numeric boundary: heap growth");
  }
  Py_DECREF(value);
  if (!ok) {
    allowed_refusal();
    return 0;
  }
  if (PyErr_Occurred()) ov::fuzz::fail("success with an exception set");
  std::size_t count = 1;
  for (std::size_t e : a.shape) count *= e;
  if (a.shape.size() > ov::num::kRankLimit || count > ov::num::kElementLimit || count != a.data.size())
    ov::fuzz::fail("array outside the limits or not matching its shape");
  PyObject* back = ov::num::py::to_python(a);
  if (!back) ov::fuzz::fail("an accepted array does not convert back");
  Array again;
  const bool read_again = ov::num::py::to_array(back, again);
  Py_DECREF(back);
  if (!read_again) ov::fuzz::fail("converted array refused");
  if (again.shape != a.shape || !same_bits(again.data, a.data)) ov::fuzz::fail("round trip changed the array");
  return 0;
}
