// orvane.numeric: the module definition and its codec entries.
#include <Python.h>

#include <string>

#include "binding/binding.hpp"
#include "protocol/method.hpp"

namespace {

constexpr const char* kFrameParams[] = {"frame"};
constexpr ov::py::Signature kCanonicalSig{"_canonical_request_body", kFrameParams, 1};

PyObject* canonical_request_body(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* frame = nullptr;
    if (!ov::py::bind(kCanonicalSig, args, kwargs, &frame)) return nullptr;
    std::string_view bytes;
    if (!ov::py::arg_bytes(frame, "frame", bytes)) return nullptr;
    std::string out, error;
    bool ok = false;
    {
      ov::py::Unlocked unlocked;  // `bytes` objects are immutable; the caller keeps `frame` alive
      ok = ov::protocol::canonical_request_body(bytes, out, error);
    }
    if (!ok) return ov::py::raise(PyExc_ValueError, error);
    return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
  });
}

PyMethodDef kCanonicalDef = {"_canonical_request_body", reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&canonical_request_body)),
                             METH_VARARGS | METH_KEYWORDS, "_canonical_request_body(frame)\n--\n\n"};

PyObject* function(PyMethodDef* def, PyObject* module) {
  PyObject* modname = PyUnicode_FromString("numeric");
  if (!modname) return nullptr;
  PyObject* f = PyCFunction_NewEx(def, module, modname);
  Py_DECREF(modname);
  return f;
}

int numeric_exec(PyObject* module) {
  using ov::py::add_public;
  const bool ok =
      add_public(module, "__sql_source_codec__", PyUnicode_FromString("ov/sql-source/v1")) &&
      add_public(module, "__sql_source_limits__", Py_BuildValue("(iii)", 16777216, 1000000, 64)) &&
      add_public(module, "__method_body_codec__", PyUnicode_FromString(ov::protocol::kMethodBodyCodec.data())) &&
      add_public(module, "_canonical_request_body", function(&kCanonicalDef, module));
  return ok ? 0 : -1;
}

PyModuleDef_Slot numeric_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&numeric_exec)},
    {0, nullptr},
};

PyModuleDef numeric_def = {
    PyModuleDef_HEAD_INIT, "numeric", "The `orvane.numeric` extension module.", 0, nullptr, numeric_slots,
    nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_numeric(void) { return PyModuleDef_Init(&numeric_def); }
