/*
 * Implements the argument binder and the strict conversions declared in the binding header. bind
 * sorts positional and keyword arguments into slots, and the arg_ converters then turn each slot
 * into a C++ value. Every failure leaves a Python exception set, usually with a note naming the
 * parameter added by add_note_processing, and returns false. raise builds an exception from UTF-8
 * text, raise_abort uses the process-wide abort type, and add_public registers module attributes
 * in __all__. The views filled by arg_str and arg_bytes borrow the argument object's buffer.
 */
#include "binding/binding.hpp"

#include <string>
#include <vector>

namespace ov::py {

namespace {

// Joins names in single quotes: ['a'] gives 'a', ['a','b'] gives 'a' and 'b', and ['a','b','c']
// gives 'a', 'b', and 'c'. An empty list gives an empty string.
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

// Sets TypeError and returns false, so each binder failure is a single return statement.
bool type_error(const std::string& text) {
  raise(PyExc_TypeError, text);
  return false;
}

}  // namespace

// Each slot ends holding a borrowed reference or nullptr. Keyword-only slots are never required,
// so a caller must test them with absent_or_none. On false, out may be partly filled.
bool bind(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** out) {
  const std::string fn = std::string(sig.name) + "()";
  const std::size_t npos = sig.positional.size();
  const std::size_t nslots = npos + sig.keyword_only.size();
  // Clearing first lets an empty slot mean "not given", and lets the duplicate check below detect
  // a keyword that repeats a positional argument.
  for (std::size_t k = 0; k < nslots; ++k) out[k] = nullptr;
  const Py_ssize_t given = args ? PyTuple_Size(args) : 0;
  if (given < 0) return false;
  if (static_cast<std::size_t>(given) > npos) {
    const char* verb = given == 1 ? "was" : "were";
    // With npos 3 and required 1, four arguments give "f() takes from 1 to 3 positional arguments
    // but 4 were given". When required equals npos, the message names a single count instead.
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
      // A key that is not a str and a str key that cannot be encoded as UTF-8 both end as the same
      // TypeError. The clear drops any encoding error first.
      const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, nullptr) : nullptr;
      if (!name) {
        PyErr_Clear();
        return type_error(fn + " keywords must be strings");
      }
      std::size_t slot = nslots;
      // The scan covers positional names too, so a positional parameter may also be passed by
      // keyword. If names repeat, the last match wins.
      for (std::size_t k = 0; k < nslots; ++k) {
        const char* pname = k < npos ? sig.positional[k] : sig.keyword_only[k - npos];
        if (std::string_view(pname) == name) slot = k;
      }
      if (slot == nslots) return type_error(fn + " got an unexpected keyword argument '" + name + "'");
      // Catches a keyword naming a slot already filled positionally, such as f(1, x=2) where x is
      // the first parameter.
      if (out[slot]) return type_error(fn + " got multiple values for argument '" + name + "'");
      out[slot] = value;
    }
  }
  std::vector<const char*> missing;
  // Runs after keywords are placed, so a required parameter given by keyword counts as present.
  // Only the first `required` positional slots are checked.
  for (std::size_t k = 0; k < sig.required; ++k)
    if (!out[k]) missing.push_back(sig.positional[k]);
  if (!missing.empty())
    return type_error(fn + " missing " + std::to_string(missing.size()) + " required positional " +
                      (missing.size() == 1 ? "argument" : "arguments") + ": " + quoted_list(missing));
  return true;
}

PyObject* raise(PyObject* type, std::string_view message) {
  // The explicit length keeps embedded NUL bytes, and the "replace" handler turns invalid UTF-8
  // into replacement characters instead of failing. If decoding still fails, its own error stays
  // set. Returns nullptr so entry points can return it directly.
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  return nullptr;
}

void add_note_processing(const char* param) {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  // The pending exception is taken out so the add_note call runs with no error set. Normalizing
  // makes value an exception instance even when only a type and raw value were pending.
  PyErr_Fetch(&type, &value, &tb);
  PyErr_NormalizeException(&type, &value, &tb);
  if (value) {
    PyObject* r = PyObject_CallMethod(value, "add_note", "s", (std::string("while processing '") + param + "'").c_str());
    // A failure to add the note is dropped, so the caller sees the original exception restored
    // below. With no exception pending, all three are null and none is set afterwards.
    if (r) Py_DECREF(r);
    else PyErr_Clear();
  }
  PyErr_Restore(type, value, tb);
}

namespace {

// TypeError "'{type}' object is not an instance of '{target}'" noting the parameter.
bool not_an_instance(PyObject* o, const char* target, const char* param) {
  std::string text;
  // None gets its own wording, without the word "object".
  if (o == Py_None) {
    text = std::string("'None' is not an instance of '") + target + "'";
  } else {
    PyObject* qual = PyType_GetQualName(Py_TYPE(o));
    const char* name = qual ? PyUnicode_AsUTF8AndSize(qual, nullptr) : nullptr;
    text = std::string("'") + (name ? name : "?") + "' object is not an instance of '" + target + "'";
    Py_XDECREF(qual);
    // Clears any error from looking up the type's name before the TypeError is raised. An
    // unreadable name shows as "?".
    PyErr_Clear();
  }
  raise(PyExc_TypeError, text);
  add_note_processing(param);
  return false;
}

}  // namespace

bool arg_real(PyObject* o, const char* param, double& out) {
  const double v = PyFloat_AsDouble(o);
  // -1.0 is both a real value and the failure marker, so the pending error decides which it is.
  if (v == -1.0 && PyErr_Occurred()) {
    add_note_processing(param);
    return false;
  }
  out = v;
  return true;
}

bool arg_i64(PyObject* o, const char* param, std::int64_t& out) {
  // The index protocol refuses floats and other non-integers with TypeError. Ints, bools and types
  // with __index__ pass.
  PyObject* index = PyNumber_Index(o);
  if (!index) {
    add_note_processing(param);
    return false;
  }
  const long long v = PyLong_AsLongLong(index);
  Py_DECREF(index);
  // An out-of-range value gives -1 with OverflowError set. A genuine -1 has no error pending.
  if (v == -1 && PyErr_Occurred()) {
    add_note_processing(param);
    return false;
  }
  out = static_cast<std::int64_t>(v);
  return true;
}

bool arg_u64(PyObject* o, const char* param, std::uint64_t& out) {
  PyObject* index = PyNumber_Index(o);
  if (!index) {
    add_note_processing(param);
    return false;
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(index);
  Py_DECREF(index);
  // Negative values and values above 2^64-1 fail here with OverflowError. Otherwise the all-ones
  // result is the valid value 2^64-1.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    add_note_processing(param);
    return false;
  }
  out = static_cast<std::uint64_t>(v);
  return true;
}

namespace {

// A NumPy boolean scalar: its type's module is "numpy" and its name "bool_" or "bool".
bool is_numpy_bool(PyObject* o) {
  PyTypeObject* type = Py_TYPE(o);
  // The cheap name test runs first, so __module__ is looked up only for types named bool_ or bool.
  PyObject* name = PyType_GetName(type);
  if (!name) {
    PyErr_Clear();
    return false;
  }
  const bool name_ok = PyUnicode_CompareWithASCIIString(name, "bool_") == 0 ||
                       PyUnicode_CompareWithASCIIString(name, "bool") == 0;
  Py_DECREF(name);
  if (!name_ok) return false;
  PyObject* module = PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__");
  if (!module) {
    PyErr_Clear();
    return false;
  }
  const bool ok = PyUnicode_Check(module) && PyUnicode_CompareWithASCIIString(module, "numpy") == 0;
  Py_DECREF(module);
  return ok;
}

}  // namespace

bool arg_bool(PyObject* o, const char* param, bool& out) {
  if (PyBool_Check(o)) {
    out = o == Py_True;
    return true;
  }
  // Python bools are handled above. For a NumPy bool, __bool__ must itself return a real bool; any
  // other result falls through to the TypeError below.
  if (o != Py_None && is_numpy_bool(o)) {
    PyObject* r = PyObject_CallMethod(o, "__bool__", nullptr);
    if (!r) {
      add_note_processing(param);
      return false;
    }
    const bool is_bool = PyBool_Check(r);
    const bool value = r == Py_True;
    Py_DECREF(r);
    if (is_bool) {
      out = value;
      return true;
    }
  }
  return not_an_instance(o, "bool", param);
}

bool arg_str(PyObject* o, const char* param, std::string_view& out) {
  if (!PyUnicode_Check(o)) return not_an_instance(o, "str", param);
  Py_ssize_t len = 0;
  // The view points into the str object's UTF-8 buffer and stays valid only while o lives. A str
  // holding lone surrogates fails here with the encoding error.
  const char* data = PyUnicode_AsUTF8AndSize(o, &len);
  if (!data) {
    add_note_processing(param);
    return false;
  }
  out = std::string_view(data, static_cast<std::size_t>(len));
  return true;
}

bool arg_opt_str(PyObject* o, const char* param, std::optional<std::string>& out) {
  // Reset first, so an absent or None argument leaves out empty. The value is copied so it
  // outlives the argument.
  out.reset();
  if (!o || o == Py_None) return true;
  std::string_view s;
  if (!arg_str(o, param, s)) return false;
  out.emplace(s);
  return true;
}

bool arg_byte_sequence(PyObject* o, const char* param, std::string& out) {
  // bytes and bytearray are copied whole. str is tested before the general sequence path because a
  // str is itself a sequence.
  if (PyBytes_Check(o)) {
    char* data = nullptr;
    Py_ssize_t len = 0;
    if (PyBytes_AsStringAndSize(o, &data, &len) < 0) return false;
    out.assign(data, static_cast<std::size_t>(len));
    return true;
  }
  if (PyByteArray_Check(o)) {
    out.assign(PyByteArray_AsString(o), static_cast<std::size_t>(PyByteArray_Size(o)));
    return true;
  }
  if (PyUnicode_Check(o)) {
    raise(PyExc_TypeError, "a 'str' cannot be taken as a byte sequence");
    add_note_processing(param);
    return false;
  }
  if (!PySequence_Check(o)) return not_an_instance(o, "bytes", param);
  const Py_ssize_t n = PySequence_Size(o);
  if (n < 0) {
    add_note_processing(param);
    return false;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t k = 0; k < n; ++k) {
    PyObject* item = PySequence_GetItem(o, k);
    if (!item) {
      add_note_processing(param);
      return false;
    }
    // bool is an int subtype, so True is taken as 1. A value too large for long comes back as -1
    // with OverflowError set.
    const long v = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
    const bool is_int = PyLong_Check(item);
    Py_DECREF(item);
    if (!is_int) {
      raise(PyExc_TypeError, "a byte sequence holds integers only");
      add_note_processing(param);
      return false;
    }
    if (v < 0 || v > 255) {
      // An overflow and a plain out-of-range value, such as [1, 300] or [-1], both become the same
      // OverflowError. Any other pending error is kept.
      if (!PyErr_Occurred() || PyErr_ExceptionMatches(PyExc_OverflowError)) {
        PyErr_Clear();
        raise(PyExc_OverflowError, "byte must be in range(0, 256)");
      }
      add_note_processing(param);
      return false;
    }
    out.push_back(static_cast<char>(v));
  }
  return true;
}

bool arg_bytes(PyObject* o, const char* param, std::string_view& out) {
  // Subclasses of bytes pass the check. The view borrows the object's buffer and lives only as
  // long as o.
  if (!PyBytes_Check(o)) return not_an_instance(o, "bytes", param);
  char* data = nullptr;
  Py_ssize_t len = 0;
  if (PyBytes_AsStringAndSize(o, &data, &len) < 0) return false;
  out = std::string_view(data, static_cast<std::size_t>(len));
  return true;
}

PyObject* abort_type() {
  // Created once per process and kept for its lifetime.
  static PyObject* type = PyErr_NewException("orvane.PanicException", PyExc_BaseException, nullptr);
  return type;
}

PyObject* raise_abort(const char* message) {
  // If creating the abort type failed, SystemError is raised instead.
  PyObject* t = abort_type();
  return raise(t ? t : PyExc_SystemError, message);
}

// The reference to value is released on every path, including failure. A module without __all__
// first gets a new empty list. PyModule_AddObjectRef does not steal, so the local references to
// the list and the name are released at the end.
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
