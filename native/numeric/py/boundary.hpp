// The shared nested-sequence boundary of orvane.numeric: every Python entry
// point of the toolkit (elementwise, constructors, shape, sorting, reductions,
// linear algebra, decompositions, statistics, sampling, clustering) converts its
// array arguments and builds its results through this header, and maps kernel
// failures to Python exceptions with `raise_numeric`.
//
// Conventions: every `bool` function returns false with a Python exception set
// (and true otherwise); every `PyObject*` function returns a new reference, or
// nullptr with a Python exception set. All must be called with the interpreter
// lock held. Refusals are ValueError with the fixed texts below and carry no
// note; errors raised by the interpreter's sequence protocol pass unchanged.
//
// Scalar argument conversions (real, signed/unsigned 64-bit, strict bool) live
// in binding/binding.hpp (`ov::py::arg_real`, `arg_i64`, `arg_u64`, `arg_bool`).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num::py {

// The limits (ov::num::kRankLimit = 8, ov::num::kElementLimit = 1,000,000) are in numeric/array.hpp.

// ---- input -----------------------------------------------------------------

// Input conversion: any Python object to an Array of rank 0..8 and at most
// 1,000,000 elements ("numeric input ..." refusals). A bare number gives rank 0.
bool to_array(PyObject* obj, Array& out);

// One-dimensional expectation: the input conversion, then rank 1
// ("expected a one-dimensional numeric sequence"). [] gives an empty vector.
bool to_vector(PyObject* obj, std::vector<double>& out);

// Two-dimensional expectation: the input conversion, then rank 2
// ("expected a two-dimensional numeric sequence"); out.shape == {rows, cols},
// out.data row-major. [[], []] gives 2 x 0; [] is refused.
bool to_matrix(PyObject* obj, Array& out);

// Axis check: an absent axis gives an absent result (whole array); otherwise
// the normalised axis in [0, ndim), or ValueError
// "axis {} is out of bounds for array of dimension {}" (axis as given).
bool check_axis(std::optional<std::int64_t> axis, std::size_t ndim, std::optional<std::size_t>& out);

// The boundary's classification of Python objects, for entry points that read
// a sequence argument themselves (where_'s condition, shapes, lists of arrays).
// Both report a failing isinstance test through sys.unraisablehook and answer false.
bool is_text_bytes_or_mapping(PyObject* obj);  // str/bytes/bytearray (+subclasses), dict, abc.Mapping
bool is_sequence(PyObject* obj);               // list/tuple (+subclasses) or abc.Sequence

// ---- output ----------------------------------------------------------------

// Output conversion: rank 0 gives a bare float / bool / int, otherwise nested
// lists (an extent of 0 gives an empty list at that level). NaN, infinities and
// signed zeros are preserved.
PyObject* to_python(const Array& a);
PyObject* to_python(const BoolArray& a);
PyObject* to_python(const IndexArray& a);

// Flat conveniences: a one-dimensional list.
PyObject* list_of_floats(const std::vector<double>& v);
PyObject* list_of_ints(const std::vector<std::int64_t>& v);
PyObject* list_of_bools(const std::vector<unsigned char>& v);

// ---- failures --------------------------------------------------------------

// The process-wide `numeric.LinAlgError` class (base Exception), created on
// first use. Borrowed reference; nullptr with the abort exception set if the
// interpreter refuses to create it.
PyObject* linalg_error_type();

// Raises a kernel failure: LinAlg as LinAlgError, every other kind as
// ValueError, with the message as the single argument. Always returns nullptr.
PyObject* raise_numeric(const NumericError& err);

// Raises ValueError with `message` (a direct refusal). Always returns nullptr
// (or false through the bool overload below).
PyObject* raise_value(std::string_view message);
inline bool fail_value(std::string_view message) {
  raise_value(message);
  return false;
}

// Finishes a call from a kernel result: converts the value with `convert`
// (a callable returning a new reference) or raises the failure.
template <class T, class Convert>
PyObject* finish(const Result<T>& r, Convert&& convert) {
  if (const auto* err = std::get_if<NumericError>(&r)) return raise_numeric(*err);
  return std::forward<Convert>(convert)(std::get<T>(r));
}
// Same, for results that `to_python` converts (Array, BoolArray, IndexArray)
// and for double (a Python float).
template <class T>
PyObject* finish(const Result<T>& r) {
  return finish(r, [](const T& v) -> PyObject* {
    if constexpr (std::is_same_v<T, double>) return PyFloat_FromDouble(v);
    else return to_python(v);
  });
}

}  // namespace ov::num::py
