// The SQL-source batch codec's two Python entries of `orvane.numeric`:
// `_prepare_sql_source_batch(input)` and
// `_canonical_sql_source_json(input, *, raw_json=False)`. The module registers
// them, after the constants `__sql_source_codec__` and `__sql_source_limits__`.
#pragma once

#include <Python.h>

namespace ov::num::py {

PyObject* prepare_sql_source_batch(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* canonical_sql_source_json(PyObject* module, PyObject* args, PyObject* kwargs);

extern PyMethodDef kPrepareSqlSourceBatchDef;
extern PyMethodDef kCanonicalSqlSourceJsonDef;

}  // namespace ov::num::py
