// orvane.engine: module definition (multi-phase initialisation, limited API).
#include <Python.h>

namespace {

int engine_exec(PyObject* /*module*/) { return 0; }

PyModuleDef_Slot engine_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&engine_exec)},
    {0, nullptr},
};

PyModuleDef engine_def = {
    PyModuleDef_HEAD_INIT,
    "orvane.engine",                                // m_name
    "Embedded in-memory property-graph engine.",    // m_doc
    0,                                              // m_size
    nullptr,                                        // m_methods
    engine_slots,                                   // m_slots
    nullptr,                                        // m_traverse
    nullptr,                                        // m_clear
    nullptr,                                        // m_free
};

}  // namespace

PyMODINIT_FUNC PyInit_engine(void) { return PyModuleDef_Init(&engine_def); }
