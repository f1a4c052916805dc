// Engine refusals become the exceptions of the package's client module: the
// text is split into a known code and a message, and the class named for the
// code is looked up in `orvane.client`, imported once per process at the
// first refusal. Without that module or class the refusal is a RuntimeError.
#include <array>
#include <string_view>

#include "binding/binding.hpp"
#include "engine/core/refusal.hpp"
#include "engine/py/instance.hpp"

namespace ov::engine::py {

namespace {

// The client module, imported at the first refusal of the process. A failed
// import is remembered and not tried again.
PyObject* client_module() {
  enum State { NotTried, Importing, Done };
  static State state = NotTried;  // guarded by the interpreter lock
  static PyObject* module = nullptr;
  if (state == Done) return module;
  const bool first = state == NotTried;
  state = Importing;
  PyObject* m = PyImport_ImportModule("orvane.client");  // may let other threads run meanwhile
  if (!m) PyErr_Clear();
  if (first) {
    module = m;
    state = Done;
  } else {
    Py_XDECREF(m);  // the first importer records the outcome
  }
  return first ? module : m ? module : nullptr;
}

PyObject* client_class(const char* name) {
  PyObject* module = client_module();
  if (!module) return nullptr;
  PyObject* cls = PyObject_GetAttrString(module, name);
  if (!cls) {
    PyErr_Clear();
    return nullptr;
  }
  if (!PyType_Check(cls)) {
    Py_DECREF(cls);
    return nullptr;
  }
  return cls;
}

}  // namespace

PyObject* raise_refusal(const std::string& refusal) {
  const Refusal s = split_refusal(refusal);
  PyObject* cls = client_class(s.code == "RESULT_TOO_LARGE" ? "ResultTooLargeError" : "EngineResponseError");
  if (!cls) {
    const std::string text = s.message ? s.code + ": " + *s.message : s.code;
    return ov::py::raise(PyExc_RuntimeError, text);
  }
  PyObject* code = PyUnicode_FromStringAndSize(s.code.data(), static_cast<Py_ssize_t>(s.code.size()));
  PyObject* message = s.message ? PyUnicode_DecodeUTF8(s.message->data(), static_cast<Py_ssize_t>(s.message->size()), "replace")
                                 : Py_NewRef(Py_None);
  PyObject* error = code && message ? PyObject_CallFunctionObjArgs(cls, code, message, nullptr) : nullptr;
  Py_XDECREF(code);
  Py_XDECREF(message);
  Py_DECREF(cls);
  if (!error) return nullptr;  // the class's constructor raised: that is what the caller sees
  if (PyExceptionInstance_Check(error)) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error)), error);
  else PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
  Py_DECREF(error);
  return nullptr;
}

}  // namespace ov::engine::py
