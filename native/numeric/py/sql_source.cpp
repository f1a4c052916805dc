// `_prepare_sql_source_batch` and `_canonical_sql_source_json`: bind the
// arguments, gate the input size with the interpreter lock held, do the work in
// place with the lock released, and build the results once it is held again.
#include "numeric/py/sql_source.hpp"

#include <string>
#include <string_view>

#include "binding/binding.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::num::py {

namespace sql = ov::protocol::sql_source;

namespace {

constexpr const char* kInputParams[] = {"input"};
constexpr const char* kJsonKeywords[] = {"raw_json"};
constexpr ov::py::Signature kPrepareSig{"_prepare_sql_source_batch", kInputParams, 1};
// raw_json is given as a keyword list rather than as a positional parameter, and lands in slots[1]
// after input.
constexpr ov::py::Signature kJsonSig{"_canonical_sql_source_json", kInputParams, 1, kJsonKeywords};

// Each helper returns a new reference, or null with a Python error set on failure.
PyObject* bytes_of(std::string_view s) { return PyBytes_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())); }
PyObject* str_of(std::string_view s) { return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())); }

}  // namespace

PyObject* prepare_sql_source_batch(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* input = nullptr;
    if (!ov::py::bind(kPrepareSig, args, kwargs, &input)) return nullptr;
    std::string_view bytes;
    if (!ov::py::arg_bytes(input, "input", bytes)) return nullptr;
    // The size limit is checked before the lock is released, so oversized input never reaches the
    // parser.
    if (bytes.size() > sql::kInputLimit) return ov::py::raise(PyExc_ValueError, sql::kInputTooLarge);
    // prepared and error are filled while the lock is released, and they are read only after the
    // lock is retaken at the closing brace.
    sql::PreparedBatch prepared;
    std::string error;
    bool ok = false;
    {
      ov::py::Unlocked unlocked;  // `bytes` objects are immutable; the caller keeps `input` alive
      ok = sql::prepare_batch(bytes, prepared, error);
    }
    // The parser's message text becomes the ValueError message.
    if (!ok) return ov::py::raise(PyExc_ValueError, error);
    // All five objects are built before the tuple so that one check covers every allocation.
    PyObject* items[5] = {bytes_of(prepared.batch), str_of(prepared.descriptor_digest),
                          str_of(prepared.mapping_digest), str_of(prepared.batch_digest),
                          bytes_of(prepared.request_body)};
    PyObject* tuple = PyTuple_New(5);
    bool built = tuple != nullptr;
    // built stays true only if the tuple and every item were created.
    for (PyObject* item : items) built = built && item != nullptr;
    if (!built) {
      // Py_XDECREF skips null entries, so this releases exactly the objects that were created.
      for (PyObject* item : items) Py_XDECREF(item);
      Py_XDECREF(tuple);
      return nullptr;
    }
    // Reached only with no nulls, so every tuple slot gets a value, in the order batch bytes,
    // three digests, then request body.
    for (Py_ssize_t k = 0; k < 5; ++k) PyTuple_SetItem(tuple, k, items[k]);  // steals each reference
    return tuple;
  });
}

PyObject* canonical_sql_source_json(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* slots[2] = {nullptr, nullptr};
    if (!ov::py::bind(kJsonSig, args, kwargs, slots)) return nullptr;
    std::string_view bytes;
    if (!ov::py::arg_bytes(slots[0], "input", bytes)) return nullptr;
    bool raw_json = false;
    if (slots[1] && !ov::py::arg_bool(slots[1], "raw_json", raw_json)) return nullptr;
    // raw_json is parsed before the size gate, so a bad raw_json is reported even for oversized
    // input.
    if (bytes.size() > sql::kInputLimit) return ov::py::raise(PyExc_ValueError, sql::kInputTooLarge);
    std::string out, error;
    bool ok = false;
    {
      ov::py::Unlocked unlocked;
      ok = sql::canonical_json(bytes, raw_json, out, error);
    }
    if (!ok) return ov::py::raise(PyExc_ValueError, error);
    // The canonical JSON text is returned as bytes, not as a str.
    return bytes_of(out);
  });
}

// The keyword-taking function is cast through void* to fit the PyCFunction slot, and METH_KEYWORDS
// makes CPython pass kwargs; the docstring's first line and its -- separator form CPython's text
// signature.
PyMethodDef kPrepareSqlSourceBatchDef = {
    "_prepare_sql_source_batch", reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&prepare_sql_source_batch)),
    METH_VARARGS | METH_KEYWORDS,
    "_prepare_sql_source_batch(input)\n--\n\n"
    "Reads one SQL-source batch from MessagePack bytes, validates it and returns the 5-tuple "
    "(canonical batch bytes, source-descriptor digest, mapping-descriptor digest, batch digest, "
    "canonical SqlSourceBatch request body); the digests are 64 lowercase hexadecimal characters."};

PyMethodDef kCanonicalSqlSourceJsonDef = {
    "_canonical_sql_source_json", reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&canonical_sql_source_json)),
    METH_VARARGS | METH_KEYWORDS,
    "_canonical_sql_source_json(input, *, raw_json=False)\n--\n\n"
    "Returns the canonical JSON text (bytes) of a JSON document given as JSON text (raw_json=True) "
    "or as one JSON-compatible MessagePack value."};

}  // namespace ov::num::py
