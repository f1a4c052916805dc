#include "binding/binding.hpp"

#include <string>
#include <vector>

namespace ov::py {

namespace {

std::string quoted_list(const std::vector<const char*>& names) {
  std::string s;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k) s += names.size() == 2 ? " and " : (k + 1 == names.size() ? ", and " : ", ");
    s += '\'';
    s += names[k];
    s += '\'';
  }
  return s;
}

bool type_error(const std::string& text) {
  raise(PyExc_TypeError, text);
  return false;
}

}  // namespace

bool bind(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** out) {
  const std::string fn = std::string(sig.name) + "()";
  const std::size_t npos = sig.positional.size();
  const std::size_t nslots = npos + sig.keyword_only.size();
  for (std::size_t k = 0; k < nslots; ++k) out[k] = nullptr;
  const Py_ssize_t given = args ? PyTuple_Size(args) : 0;
  if (given < 0) return false;
  if (static_cast<std::size_t>(given) > npos) {
    const char* verb = given == 1 ? "was" : "were";
    if (sig.required == npos)
      return type_error(fn + " takes " + std::to_string(npos) + " positional arguments but " + std::to_string(given) + " " + verb + " given");
    return type_error(fn + " takes from " + std::to_string(sig.required) + " to " + std::to_string(npos) +
                      " positional arguments but " + std::to_string(given) + " " + verb + " given");
  }
  for (Py_ssize_t k = 0; k < given; ++k) out[k] = PyTuple_GetItem(args, k);
  if (kwargs) {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, nullptr) : nullptr;
      if (!name) {
        PyErr_Clear();
        return type_error(fn + " keywords must be strings");
      }
      std::size_t slot = nslots;
      for (std::size_t k = 0; k < nslots; ++k) {
        const char* pname = k < npos ? sig.positional[k] : sig.keyword_only[k - npos];
        if (std::string_view(pname) == name) slot = k;
      }
      if (slot == nslots) return type_error(fn + " got an unexpected keyword argument '" + name + "'");
      if (out[slot]) return type_error(fn + " got multiple values for argument '" + name + "'");
      out[slot] = value;
    }
  }
  std::vector<const char*> missing;
  for (std::size_t k = 0; k < sig.required; ++k)
    if (!out[k]) missing.push_back(sig.positional[k]);
  if (!missing.empty())
    return type_error(fn + " missing " + std::to_string(missing.size()) + " required positional " +
                      (missing.size() == 1 ? "argument" : "arguments") + ": " + quoted_list(missing));
  return true;
}

PyObject* raise(PyObject* type, std::string_view message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  return nullptr;
}

void add_note_processing(const char* param) {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  PyErr_NormalizeException(&type, &value, &tb);
  if (value) {
    PyObject* r = PyObject_CallMethod(value, "add_note", "s", (std::string("while processing '") + param + "'").c_str());
    if (r) Py_DECREF(r);
    else PyErr_Clear();
  }
  PyErr_Restore(type, value, tb);
}

bool arg_bytes(PyObject* o, const char* param, std::string_view& out) {
  if (PyBytes_Check(o)) {
    char* data = nullptr;
    Py_ssize_t len = 0;
    if (PyBytes_AsStringAndSize(o, &data, &len) < 0) return false;
    out = std::string_view(data, static_cast<std::size_t>(len));
    return true;
  }
  if (o == Py_None) {
    raise(PyExc_TypeError, "'None' is not an instance of 'bytes'");
  } else {
    PyObject* qual = PyType_GetQualName(Py_TYPE(o));
    const char* name = qual ? PyUnicode_AsUTF8AndSize(qual, nullptr) : nullptr;
    const std::string text = std::string("'") + (name ? name : "?") + "' object is not an instance of 'bytes'";
    Py_XDECREF(qual);
    PyErr_Clear();
    raise(PyExc_TypeError, text);
  }
  add_note_processing(param);
  return false;
}

PyObject* abort_type() {
  // Created once per process and kept for its lifetime.
  static PyObject* type = PyErr_NewException("orvane.PanicException", PyExc_BaseException, nullptr);
  return type;
}

PyObject* raise_abort(const char* message) {
  PyObject* t = abort_type();
  return raise(t ? t : PyExc_SystemError, message);
}

bool add_public(PyObject* module, const char* name, PyObject* value) {
  if (!value) return false;
  PyObject* all = PyObject_GetAttrString(module, "__all__");
  if (!all) {
    PyErr_Clear();
    all = PyList_New(0);
    if (!all || PyModule_AddObjectRef(module, "__all__", all) < 0) {
      Py_XDECREF(all);
      Py_DECREF(value);
      return false;
    }
  }
  PyObject* pyname = PyUnicode_FromString(name);
  const bool ok = pyname && PyList_Append(all, pyname) == 0 && PyModule_AddObjectRef(module, name, value) == 0;
  Py_XDECREF(pyname);
  Py_DECREF(all);
  Py_DECREF(value);
  return ok;
}

}  // namespace ov::py
