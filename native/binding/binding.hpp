// The Python binding layer over the limited API: argument binding with the
// module's own texts, strict argument conversions, release of the interpreter
// lock, and the guard that turns every internal failure into a Python exception.
#pragma once

#include <Python.h>

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <span>
#include <string_view>

namespace ov::py {

// The parameters of one function, read by the argument binder.
struct Signature {
  const char* name;                          // shown as "name()"
  std::span<const char* const> positional;   // in order; the first `required` are required
  std::size_t required;
  std::span<const char* const> keyword_only{};
};

// Fills `out` (positional then keyword-only slots, borrowed references, nullptr
// when absent). Raises TypeError with the binder's texts and returns false.
bool bind(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** out);

// Strict `bytes` (or subclass) extraction; TypeError noting the parameter otherwise.
bool arg_bytes(PyObject* o, const char* param, std::string_view& out);

// Raises `type` with the whole message (embedded NUL characters included).
PyObject* raise(PyObject* type, std::string_view message);

// Strict `str` extraction (UTF-8); TypeError noting the parameter otherwise.
bool arg_str(PyObject* o, const char* param, std::string_view& out);
// `str`, or None / left out (nullptr) for an absent value.
bool arg_opt_str(PyObject* o, const char* param, std::optional<std::string>& out);
// A byte string from bytes, bytearray, or a sequence of integers 0..255; a str is refused.
bool arg_byte_sequence(PyObject* o, const char* param, std::string& out);

// Scalar argument conversions. On failure the interpreter's own exception
// (TypeError, OverflowError, ...) is kept and gains the note
// "while processing '{param}'". None is refused by each of them; a caller whose
// parameter takes its default for None tests for it first.
//  - real: the interpreter's float conversion (float, int, bool, __float__, __index__).
bool arg_real(PyObject* o, const char* param, double& out);
//  - signed / unsigned 64-bit: the index protocol, then a range check
//    (a non-integer is TypeError; out of range, or negative for unsigned, OverflowError).
bool arg_i64(PyObject* o, const char* param, std::int64_t& out);
bool arg_u64(PyObject* o, const char* param, std::uint64_t& out);
//  - strict bool: exactly True / False, or a NumPy bool scalar (converted by its
//    __bool__); everything else TypeError "'{type}' object is not an instance of 'bool'".
bool arg_bool(PyObject* o, const char* param, bool& out);

// True when a parameter was left out (nullptr) or given as None.
inline bool absent_or_none(PyObject* o) { return o == nullptr || o == Py_None; }

// Adds "while processing '{param}'" to the exception being raised, if possible.
void add_note_processing(const char* param);

// The exception type every entry point raises for an internal failure; derived
// from BaseException so that broad `except Exception` blocks do not swallow it.
PyObject* abort_type();
PyObject* raise_abort(const char* message);

// Releases the interpreter lock for the lifetime of the object (if `release`:
// for work too short to let another thread run, keeping the lock is cheaper).
class Unlocked {
 public:
  explicit Unlocked(bool release = true) : state_(release ? PyEval_SaveThread() : nullptr) {}
  ~Unlocked() {
    if (state_) PyEval_RestoreThread(state_);
  }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;

 private:
  PyThreadState* state_;
};

// Runs an entry point's body and converts anything it throws: memory exhaustion
// becomes MemoryError, every other failure the abort exception.
template <class F>
PyObject* guard(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& ex) {
    return raise_abort(ex.what());
  } catch (...) {
    return raise_abort("internal failure");
  }
}

// Adds `value` as attribute `name` and appends the name to the module's `__all__`.
// Steals the reference to `value`.
bool add_public(PyObject* module, const char* name, PyObject* value);

}  // namespace ov::py
