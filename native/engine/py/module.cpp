// orvane.engine: the module definition. Its execution step adds the 26 classes
// and `__engine__`, each appended to `__all__` in order.
#include <Python.h>

#include "binding/binding.hpp"
#include "engine/py/instance.hpp"

namespace {

using namespace ov::engine::py;

// Returns a new reference for add_public to take. A null type, meaning creation failed with the
// exception set, passes through as nullptr.
PyObject* type_ref(PyTypeObject* t) {
  if (!t) return nullptr;
  return Py_NewRef(reinterpret_cast<PyObject*>(t));
}

int engine_exec(PyObject* module) {
  PyObject* done = ov::py::guard([&]() -> PyObject* {
           // Engine is added first, then each handle class in kHandles order, then the name
           // marker. The first failure stops the rest with the exception set.
           if (!ov::py::add_public(module, "Engine", type_ref(engine_type()))) return nullptr;
           for (std::size_t k = 0; k < handle_count(); ++k)
             if (!ov::py::add_public(module, handle_class_name(k), type_ref(handle_type(k)))) return nullptr;
           if (!ov::py::add_public(module, "__engine__", PyUnicode_FromString("ov-pyengine"))) return nullptr;
           Py_RETURN_NONE;
         });
  // guard gives nullptr on failure, which fails module execution with -1; on success it gives a
  // new reference to None, released below.
  if (!done) return -1;
  Py_DECREF(done);
  return 0;
}

PyModuleDef_Slot engine_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&engine_exec)},
    {0, nullptr},
};

PyModuleDef engine_def = {
    PyModuleDef_HEAD_INIT, "engine", "", 0, nullptr, engine_slots, nullptr, nullptr, nullptr,
};

}  // namespace

// Multi-phase initialisation: PyModuleDef_Init only returns the definition, and engine_exec runs
// when the module is executed.
PyMODINIT_FUNC PyInit_engine(void) { return PyModuleDef_Init(&engine_def); }
